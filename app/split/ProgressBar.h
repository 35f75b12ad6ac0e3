#pragma once

#include <cstdio>

namespace tilvane::app {

/// A one-line progress bar on standard error, drawn only when standard error is a terminal.
class ProgressBar {
  public:
    explicit ProgressBar(int total);
    ~ProgressBar();
    void update(int done);
    /// Clears the bar before other text is printed on standard error.
    void clear();

  private:
    int total_;
    bool enabled_;
    bool drawn_ = false;
};

} // namespace tilvane::app
