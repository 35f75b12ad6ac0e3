#pragma once

#include <QList>

namespace tilvane::ui {

/// The pages of the hints panel, in the order of the panel's notebook.
enum class HintPage {
    hpImproveScan,
    hpAddSplit,
    hpRotateSplit,
    hpRealign,
    hpBrowseFolder,
    hpHotkeys,
    hpSamples,
};

constexpr int kHintPageCount = 7;

/// The hints page to open when the window is first shown, or -1 for none. A first start
/// (no page processed yet) shows how to load the sample pages; later starts show the page
/// `randomPage` (0 to kHintPageCount - 1, drawn by the caller).
int StartupHintPage(bool showOnStartup, int processCount, int randomPage);

/// True when the page just processed is the first one ever: the hints panel opens on
/// "improve accuracy" and the troubleshooter bar is offered.
bool IsFirstPageEver(int processCount);

/// The page after `page`, back to the first after the last.
int NextHintPage(int page);

/// The advice page for the trouble chosen in the troubleshooter's list (-1 = none chosen):
/// the page of the same index, or -1 when there is nothing to show.
int TroubleAdvicePage(int chosenTrouble, int adviceCount);

/// True while the user is new enough to be told where the troubleshooter can be reopened.
bool TellsWhereTroubleshooterIs(int processCount);

/// The heights the troubleshooter bar takes, one per step, when it slides open (8, 16, ...,
/// 64) or closed (64, 56, ..., 8; the bar is hidden after the last).
QList<int> TroubleBarSlide(bool open);

} // namespace tilvane::ui
