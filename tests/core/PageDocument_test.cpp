/*
 * Tests that PageDocument keeps its splits, stamp bitmaps and preview images aligned by index when
 * splits are deleted, swapped or cleared. Deleting or clearing drops the selection, and
 * HasUnsavedStamps follows the changed flags of the splits.
 */
#include "core/PageDocument.h"

#include <gtest/gtest.h>

using namespace tilvane;

namespace {

/// A document with `n` splits whose stamp and preview carry the split's number as width,
/// so that it can be seen which entries travelled together.
core::PageDocument withSplits(int n) {
    core::PageDocument doc;
    for (int i = 0; i < n; ++i) {
        doc.Splits.emplace_back();
        doc.Splits.back().order = i + 1;
        doc.StampBitmaps.push_back(std::make_unique<core::StampBitmap>(i + 1, 1));
        doc.PreviewImages.push_back(std::make_unique<detect::Bitmap24>(i + 1, 1));
    }
    // A valid selection is set so the tests can see it dropped.
    doc.selected = 0;
    return doc;
}

} // namespace

TEST(PageDocument, DeletingASplitMovesItsNeighboursWithTheirStamps) {
    struct Case {
        int deleted;
        std::vector<int> remaining; // orders (= stamp widths) left, in list order
    };
    // Deleting index 2 leaves orders 1 and 2, index 0 leaves 2 and 3, and index 1 leaves 1 and 3.
    const Case cases[] = {{2, {1, 2}}, {0, {2, 3}}, {1, {1, 3}}};
    for (const Case& c : cases) {
        core::PageDocument doc = withSplits(3);
        doc.DeleteSplit(c.deleted);
        ASSERT_EQ(doc.Splits.size(), 2u);
        ASSERT_EQ(doc.StampBitmaps.size(), 2u);
        ASSERT_EQ(doc.PreviewImages.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(doc.Splits[i].order, c.remaining[i]);
            EXPECT_EQ(doc.StampBitmaps[i]->width(), c.remaining[i]);
            EXPECT_EQ(doc.PreviewImages[i]->width(), c.remaining[i]);
        }
        EXPECT_EQ(doc.selected, -1);
        EXPECT_FALSE(doc.SelectionValid());
    }
}

TEST(PageDocument, ShortStampArraysStayAlignedAndNeverGrowPastTheList) {
    core::PageDocument doc = withSplits(3);
    // With one stamp and one preview left, the swap must fill the gaps with null entries up to the
    // list length and move the stamp of order 1 to index 2.
    doc.StampBitmaps.resize(1); // splits 1 and 2 not extracted yet
    doc.PreviewImages.resize(1);
    doc.SwapSplits(0, 2);
    EXPECT_EQ(doc.Splits[0].order, 3);
    ASSERT_EQ(doc.StampBitmaps.size(), 3u);
    EXPECT_EQ(doc.StampBitmaps[0], nullptr);
    EXPECT_EQ(doc.StampBitmaps[2]->width(), 1);

    // Deleting the last split shrinks the stamp array along with the list.
    doc.DeleteSplit(2);
    EXPECT_EQ(doc.StampBitmaps.size(), 2u);
    doc.DeleteSplit(5); // outside the list: nothing happens
    EXPECT_EQ(doc.Splits.size(), 2u);
}

TEST(PageDocument, ClearingDropsSplitsStampsAndPreviews) {
    core::PageDocument doc = withSplits(4);
    EXPECT_TRUE(doc.SelectionValid());
    EXPECT_FALSE(doc.HasUnsavedStamps());
    // Marking one split as changed is enough for HasUnsavedStamps.
    doc.Splits[3].changed = true;
    EXPECT_TRUE(doc.HasUnsavedStamps());
    doc.ClearSplits();
    EXPECT_TRUE(doc.Splits.empty());
    EXPECT_TRUE(doc.StampBitmaps.empty());
    EXPECT_TRUE(doc.PreviewImages.empty());
    EXPECT_FALSE(doc.SelectionValid());
}
