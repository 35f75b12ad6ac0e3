/*
 * Draws a 30-cell bar and a done/total count on standard error. It redraws the same line by
 * starting with a carriage return. clear() erases the line, also on destruction, but only after
 * something was drawn.
 */
#include "ProgressBar.h"

#include <unistd.h>

namespace tilvane::app {

ProgressBar::ProgressBar(int total) : total_(total), enabled_(isatty(STDERR_FILENO) == 1) {}

ProgressBar::~ProgressBar() {
    clear();
}

void ProgressBar::update(int done) {
    if (!enabled_ || total_ <= 0)
        return;
    constexpr int kWidth = 30;
    // With 7 of 20 pages done, 7 * 30 / 20 = 10 cells are filled.
    const int filled = done * kWidth / total_;
    char bar[kWidth + 1];
    for (int i = 0; i < kWidth; ++i)
        bar[i] = i < filled ? '#' : '.';
    bar[kWidth] = '\0';
    std::fprintf(stderr, "\r[%s] %d/%d pages", bar, done, total_);
    std::fflush(stderr);
    drawn_ = true;
}

void ProgressBar::clear() {
    if (!drawn_)
        return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    drawn_ = false;
}

} // namespace tilvane::app
