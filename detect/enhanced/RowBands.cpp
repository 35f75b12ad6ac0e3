/*
 * Cuts per-row passes into bands of rows, or steps into single items, and runs them as numbered
 * tasks on helper threads plus the caller. A shared atomic counter hands each task to exactly one
 * thread as it becomes free. The first exception is kept under a mutex and rethrown only after
 * every helper has joined.
 */
#include "detect/enhanced/RowBands.h"

#include "detect/MapSweep.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tilvane::detect::enhanced {

namespace {

/// Runs `task(t)` for t in [0, tasks), in order of t, on up to `threads` threads (the caller's
/// among them), each taking the next task when it is free.
void RunTasks(int tasks, int threads, const std::function<void(int task)>& task) {
    if (tasks <= 0)
        return;
    if (threads <= 1 || tasks == 1) {
        for (int t = 0; t < tasks; ++t)
            task(t);
        return;
    }
    std::atomic<int> next{0};
    std::mutex mutex;
    std::exception_ptr failure;
    auto work = [&] {
        for (;;) {
            const int t = next.fetch_add(1);
            if (t >= tasks)
                return;
            try {
                task(t);
            } catch (...) {
                // Pushing the counter to the end stops every thread from taking new tasks; tasks
                // already running still finish.
                next.store(tasks);
                std::lock_guard lock(mutex);
                if (!failure)
                    failure = std::current_exception();
                return;
            }
        }
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < std::min(threads, tasks); ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break; // the threads started, the caller's among them, take every task
        }
    }
    // The caller takes tasks too, so the work finishes even if no helper thread could start.
    work();
    for (std::thread& t : helpers)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
}

int BandsFor(int rows, long long pixelsPerRow, int threads) {
    if (threads <= 1 || rows < 2)
        return 1;
    // For example, 1000 rows of 1000 pixels give 4 bands' worth; with 8 threads min(16, 4) gives 4
    // bands, clamped to at most one row each.
    const long long worth = static_cast<long long>(rows) * pixelsPerRow / kMinPixelsPerBand;
    return static_cast<int>(
        std::clamp<long long>(std::min<long long>(2LL * threads, worth), 1, rows));
}

} // namespace

void ForEachRowBand(int rows, long long pixelsPerRow,
                    const std::function<void(int first, int end)>& body) {
    rows = std::max(0, rows);
    const int threads = DefaultMapThreads();
    const int bands = BandsFor(rows, pixelsPerRow, threads);
    auto firstRow = [&](int band) {
        // The product is taken in long long so it cannot overflow. Bands tile the rows exactly: 10
        // rows in 4 bands start at 0, 2, 5 and 7, and the last ends at 10.
        return static_cast<int>(static_cast<long long>(rows) * band / bands);
    };
    RunTasks(rows > 0 ? bands : 0, threads,
             [&](int band) { body(firstRow(band), firstRow(band + 1)); });
}

void ForEachItem(int count, const std::function<void(int i)>& body) {
    RunTasks(count, DefaultMapThreads(), body);
}

} // namespace tilvane::detect::enhanced
