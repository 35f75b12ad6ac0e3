/*
 * Tests for NaturalLess, a comparison of names. Runs of digits compare by numeric value at any
 * length, the rest compares without case, and ties fall back to the plain text. A fixed list
 * sorted from many shuffles must always come out in the same order.
 */
#include "pages/NaturalOrder.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using tilvane::pages::NaturalLess;

TEST(NaturalOrder, ComparesRunsOfDigitsByValueAndTheRestWithoutCase) {
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    // Each case gives a, b and whether a < b is expected. Both orders of a pair are listed where
    // the answer should flip.
    const Case cases[] = {
        {"page2", "page10", true},
        {"page10", "page2", false},
        {"page9.jpg", "page09.jpg", false}, // same value: the plain text decides, "0" < "9"
        {"page09.jpg", "page9.jpg", true},
        {"Page1", "page2", true},
        {"page2", "Page10", true},
        {"PAGE3", "page3", true}, // equal without case: "P" < "p"
        {"page3", "PAGE3", false},
        {"a", "B", true},
        {"B", "a", false},
        {"page", "page1", true},
        {"page1", "page", false},
        {"x1y10", "x1y9", false},
        {"x2y1", "x10y1", true},
        {"scan 1 (2)", "scan 1 (10)", true},
        {"99999999999999999999998", "99999999999999999999999", true}, // beyond 64 bits
        {"100000000000000000000000", "99999999999999999999999", false},
        {"0", "00", true}, // equal values: the plain text decides
        {"00", "0", false},
        {"", "a", true},
        {"a", "", false},
        {"", "", false},
        {"same", "same", false},
        {"1a", "a1", true}, // "1" < "a" by character
    };
    for (const Case& c : cases)
        EXPECT_EQ(NaturalLess(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.less)
            << c.a << " < " << c.b;
}

TEST(NaturalOrder, SortsAnyShuffleOfAlbumPagesTheSameWay) {
    // Album 1 and album 1 interleave because case is ignored. album 10 follows album 2 by value.
    // page001 precedes page1 by the plain-text tie-break.
    const QStringList sorted = {
        QStringLiteral("Album 1 page 1.jpg"),  QStringLiteral("album 1 page 2.jpg"),
        QStringLiteral("Album 1 page 10.jpg"), QStringLiteral("album 2 page 1.jpg"),
        QStringLiteral("album 10 page 1.jpg"), QStringLiteral("page001.tif"),
        QStringLiteral("page1.tif"),           QStringLiteral("page2.tif"),
        QStringLiteral("page10.pdf"),
    };
    // A fixed seed repeats the same 20 shuffles on every run.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        QStringList names = sorted;
        std::shuffle(names.begin(), names.end(), random);
        // The same result from every shuffle requires a total order, so no two of these names may
        // compare equal.
        std::sort(names.begin(), names.end(), NaturalLess);
        EXPECT_EQ(names, sorted);
    }
}
