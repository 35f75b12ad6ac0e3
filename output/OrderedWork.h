#pragma once

#include <cstdint>
#include <functional>

namespace tilvane::output {

/// How many items an ordered run may have in hand at once.
struct OrderedWorkLimits {
    int threads = 1;        ///< worker threads; 1 or fewer runs everything on the caller
    std::int64_t bytes = 0; ///< memory the items in hand may hold together (see below)
};

/// Runs `work(i)` for i = 0 .. count - 1 on up to `limits.threads` worker threads and
/// `finish(i)` on the calling thread in the order of i, each finish after its work. An item
/// is in hand from the start of its work to the end of its finish; the items in hand are
/// never more than the threads plus one, and their `bytes(i)` together stay within
/// `limits.bytes`, except that an item is always started when no other is in hand (a single
/// item larger than the limit still runs, alone). Items start in the order of i. With one
/// thread, or when no thread can be started, work and finish alternate on the calling thread.
/// `work` must not throw; `finish` may, after which the items started are waited for.
void RunInOrder(int count, const OrderedWorkLimits& limits,
                const std::function<std::int64_t(int)>& bytes, const std::function<void(int)>& work,
                const std::function<void(int)>& finish);

/// The worker threads a page's stamps get by default: the machine's cores (at most 8), or
/// the number in the environment variable TILVANE_STAMP_THREADS.
int DefaultStampThreads();

} // namespace tilvane::output
