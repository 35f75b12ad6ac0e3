// The band machinery of the enhanced detector's passes: every row and item is visited once
// whatever the threads, and a failure on any thread reaches the caller.

#include "detect/enhanced/RowBands.h"
#include "tests/support/MapThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

using namespace tilvane::detect::enhanced;

namespace {

TEST(RowBands, EveryRowOnceInBandsOfConsecutiveRows) {
    struct Case {
        int rows;
        long long pixelsPerRow;
        bool split; ///< into several bands when there are several threads
    };
    // No rows, one, too little work for a second band, and pages split into several bands
    // of uneven lengths.
    const Case cases[] = {{0, 1'000'000, false},
                          {1, 1'000'000, false},
                          {100, 100, false},
                          {7, 1'000'000, true},
                          {1169, 7440, true}};
    for (const char* threads : {"1", "2", "3"}) {
        const tilvane::testing::MapThreads scope(threads);
        for (const Case& c : cases) {
            const std::string what = std::to_string(c.rows) + " rows on " + threads + " threads";
            std::vector<std::atomic<int>> visits(static_cast<std::size_t>(c.rows));
            std::mutex mutex;
            std::vector<std::pair<int, int>> bands;
            ForEachRowBand(c.rows, c.pixelsPerRow, [&](int first, int end) {
                {
                    std::lock_guard lock(mutex);
                    bands.emplace_back(first, end);
                }
                for (int y = first; y < end; ++y)
                    ++visits[static_cast<std::size_t>(y)];
            });
            for (int y = 0; y < c.rows; ++y)
                EXPECT_EQ(visits[static_cast<std::size_t>(y)], 1) << what << ", row " << y;
            for (auto [first, end] : bands)
                EXPECT_LT(first, end) << what;
            if (c.split && std::string(threads) != "1")
                EXPECT_GT(bands.size(), 1u) << what;
            else
                EXPECT_LE(bands.size(), 1u) << what;
        }
    }
}

TEST(RowBands, EveryItemOnce) {
    for (const char* threads : {"1", "2", "3"}) {
        const tilvane::testing::MapThreads scope(threads);
        std::vector<std::atomic<int>> visits(500);
        ForEachItem(500, [&](int i) { ++visits[static_cast<std::size_t>(i)]; });
        for (int i = 0; i < 500; ++i)
            EXPECT_EQ(visits[static_cast<std::size_t>(i)], 1) << threads << " threads, item " << i;
    }
}

TEST(RowBands, AFailureOnAnyThreadReachesTheCaller) {
    for (const char* threads : {"1", "2", "3"}) {
        const tilvane::testing::MapThreads scope(threads);
        // The last band and the last item, which a helper thread may take.
        EXPECT_THROW(ForEachRowBand(1000, 1'000'000,
                                    [](int, int end) {
                                        if (end == 1000)
                                            throw std::bad_alloc();
                                    }),
                     std::bad_alloc)
            << threads << " threads";
        EXPECT_THROW(ForEachItem(100,
                                 [](int i) {
                                     if (i == 99)
                                         throw std::bad_alloc();
                                 }),
                     std::bad_alloc)
            << threads << " threads";
    }
}

} // namespace
