#pragma once

namespace tilvane::ui {

/// Marks the window busy with a page for the length of a scope.
class BusyScope {
  public:
    explicit BusyScope(int& counter) : counter_(counter) { ++counter_; }
    ~BusyScope() { --counter_; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

  private:
    int& counter_;
};

} // namespace tilvane::ui
