#pragma once

#include <atomic>
#include <climits>
#include <condition_variable>
#include <mutex>

namespace tilvane::detect {

/// How far a decoder that writes a page's rows top to bottom has got, for threads that work
/// on the rows already written while it goes on. The decoder publishes, the others wait.
class RowsReady {
  public:
    /// Rows 0 .. rows - 1 are written. Wakes a waiter only once what it waits for is in, so
    /// a row at a time costs an atomic store and a load.
    void publish(int rows);
    /// The decode failed: no more rows come; every waiter returns false.
    void fail();
    /// Blocks until rows 0 .. rows - 1 are written (true) or the decode failed (false).
    bool waitFor(int rows) const;

  private:
    std::atomic<int> rows_{0};
    std::atomic<bool> failed_{false};
    /// The fewest rows a waiter waits for; INT_MAX when none waits.
    mutable std::atomic<int> wanted_{INT_MAX};
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
};

} // namespace tilvane::detect
