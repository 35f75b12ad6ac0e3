#include "output/OrderedWork.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tilvane::output {

namespace {

/// The shared state of one run: which item starts next, which are done, what is in hand.
struct Run {
    std::mutex mutex;
    std::condition_variable changed;
    int next = 0;           ///< the next item to start
    int finished = 0;       ///< items finished (0 .. finished - 1)
    std::int64_t held = 0;  ///< bytes of the items in hand
    bool stop = false;      ///< the caller gave up: start nothing more
    std::vector<char> done; ///< work over, per item
    std::vector<std::int64_t> sizes;
};

} // namespace

void RunInOrder(int count, const OrderedWorkLimits& limits,
                const std::function<std::int64_t(int)>& bytes, const std::function<void(int)>& work,
                const std::function<void(int)>& finish) {
    if (count <= 0)
        return;
    const int threads = std::min(limits.threads, count);
    if (threads <= 1) {
        for (int i = 0; i < count; ++i) {
            work(i);
            finish(i);
        }
        return;
    }

    Run run;
    run.done.assign(static_cast<std::size_t>(count), 0);
    run.sizes.assign(static_cast<std::size_t>(count), 0);
    for (int i = 0; i < count; ++i)
        run.sizes[static_cast<std::size_t>(i)] = std::max<std::int64_t>(0, bytes(i));

    auto worker = [&] {
        for (;;) {
            int i = 0;
            {
                std::unique_lock lock(run.mutex);
                // Items start in order; one waits while the items in hand are as many as the
                // threads allow past the one being finished, or while its memory does not fit.
                run.changed.wait(lock, [&] {
                    if (run.stop || run.next >= count)
                        return true;
                    const std::int64_t size = run.sizes[static_cast<std::size_t>(run.next)];
                    const bool none = run.next == run.finished;
                    return none ||
                           (run.next - run.finished <= threads && run.held + size <= limits.bytes);
                });
                if (run.stop || run.next >= count)
                    return;
                i = run.next++;
                run.held += run.sizes[static_cast<std::size_t>(i)];
            }
            work(i);
            {
                std::lock_guard lock(run.mutex);
                run.done[static_cast<std::size_t>(i)] = 1;
            }
            run.changed.notify_all();
        }
    };

    std::vector<std::thread> pool;
    try {
        for (int t = 0; t < threads; ++t)
            pool.emplace_back(worker);
    } catch (const std::system_error&) {
        // Fewer threads than asked for still finish the run; none at all is handled below.
    }
    auto stopAndJoin = [&] {
        {
            std::lock_guard lock(run.mutex);
            run.stop = true;
        }
        run.changed.notify_all();
        for (std::thread& t : pool)
            t.join();
    };
    if (pool.empty()) {
        for (int i = 0; i < count; ++i) {
            work(i);
            finish(i);
        }
        return;
    }
    try {
        for (int i = 0; i < count; ++i) {
            {
                std::unique_lock lock(run.mutex);
                run.changed.wait(lock, [&] { return run.done[static_cast<std::size_t>(i)] != 0; });
            }
            finish(i);
            {
                std::lock_guard lock(run.mutex);
                ++run.finished;
                run.held -= run.sizes[static_cast<std::size_t>(i)];
            }
            run.changed.notify_all();
        }
    } catch (...) {
        stopAndJoin();
        throw;
    }
    stopAndJoin();
}

int DefaultStampThreads() {
    // TILVANE_STAMP_THREADS sets the number (1 saves one stamp at a time, as a benchmark's
    // baseline or on a machine shared with other work).
    if (const char* env = std::getenv("TILVANE_STAMP_THREADS")) {
        const int n = std::atoi(env);
        if (n >= 1)
            return std::min(n, 64);
    }
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

} // namespace tilvane::output
