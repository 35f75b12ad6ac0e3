#pragma once

#include <functional>

namespace tilvane::detect::enhanced {

/// Page pixels a band of a per-pixel pass gets at least: fewer do not pay for handing the
/// band to another thread.
inline constexpr long long kMinPixelsPerBand = 250'000;

/// Runs `body(first, end)` over rows [0, rows) cut into bands of consecutive rows, on up to
/// DefaultMapThreads() threads, the caller's among them (TILVANE_MAP_THREADS=1 runs every
/// band on the calling thread, in order). `pixelsPerRow` is the work of one row: a pass of
/// fewer than two bands' worth of pixels stays on the calling thread. There are up to twice
/// as many bands as threads, taken in order by whichever thread is free, so that a thread
/// slowed by other work on the machine (another page detected on the other core) leaves its
/// last band to the others.
///
/// Each band must write only its own outputs, so that the results are the same whatever the
/// threads (a pass that sums would keep a partial sum per band and add them in band order).
/// What a band throws is rethrown on the calling thread once every thread has stopped; the
/// bands not yet begun are then left undone.
void ForEachRowBand(int rows, long long pixelsPerRow,
                    const std::function<void(int first, int end)>& body);

/// Runs `body(i)` for i in [0, count) on the same threads, handing out one item at a time,
/// for steps over independent items whose sizes differ widely (the outlines of a page's
/// stamps). Each item must write only its own result. Failures as above.
void ForEachItem(int count, const std::function<void(int i)>& body);

} // namespace tilvane::detect::enhanced
