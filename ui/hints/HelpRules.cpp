/*
 * Holds the hints panels' decision rules as plain functions over counts and indices, plus the
 * heights of the troubleshooter bar's slide.
 */
#include "HelpRules.h"

namespace tilvane::ui {

namespace {
constexpr int kBarHeight = 64;
constexpr int kBarStep = 8;
} // namespace

// Returns -1 when hints are off, the samples page when processCount is 0, and otherwise
// randomPage, or 0 if it is outside the hint pages.
int StartupHintPage(bool showOnStartup, int processCount, int randomPage) {
    if (!showOnStartup)
        return -1;
    if (processCount == 0)
        return static_cast<int>(HintPage::hpSamples);
    if (randomPage < 0 || randomPage >= kHintPageCount)
        return 0;
    return randomPage;
}

bool IsFirstPageEver(int processCount) {
    return processCount == 1;
}

int NextHintPage(int page) {
    // The page after the last one wraps to 0, and any negative page also restarts at 0.
    return page + 1 >= kHintPageCount || page < 0 ? 0 : page + 1;
}

int TroubleAdvicePage(int chosenTrouble, int adviceCount) {
    // A choice outside 0..adviceCount-1 gives -1.
    return chosenTrouble >= 0 && chosenTrouble < adviceCount ? chosenTrouble : -1;
}

bool TellsWhereTroubleshooterIs(int processCount) {
    return processCount <= 10;
}

// Opening gives 8, 16, ... 64 and closing 64, 56, ... 8, eight steps either way.
QList<int> TroubleBarSlide(bool open) {
    QList<int> heights;
    for (int h = kBarStep; h <= kBarHeight; h += kBarStep)
        heights << (open ? h : kBarHeight + kBarStep - h);
    return heights;
}

} // namespace tilvane::ui
