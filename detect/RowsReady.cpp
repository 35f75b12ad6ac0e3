#include "detect/RowsReady.h"

#include <algorithm>

namespace tilvane::detect {

// A waiter stores what it wants before it looks at the rows, the decoder stores the rows
// before it looks at what is wanted (both sequentially consistent), so at least one of the
// two sees the other's store and no wake-up is lost.

void RowsReady::publish(int rows) {
    rows_.store(rows);
    if (rows >= wanted_.load()) {
        std::lock_guard lock(mutex_);
        wanted_.store(INT_MAX);
        changed_.notify_all();
    }
}

void RowsReady::fail() {
    std::lock_guard lock(mutex_);
    failed_.store(true);
    changed_.notify_all();
}

bool RowsReady::waitFor(int rows) const {
    if (rows_.load() >= rows)
        return true;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] {
        wanted_.store(std::min(wanted_.load(), rows));
        return rows_.load() >= rows || failed_.load();
    });
    return rows_.load() >= rows;
}

} // namespace tilvane::detect
