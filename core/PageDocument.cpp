/*
 * Keeps the split list and its per-split stamp and preview arrays in step while splits are
 * deleted, swapped or cleared, and asks before unsaved stamps are dropped. The arrays may trail
 * Splits during extraction, so each edit checks their size before indexing.
 */
#include "PageDocument.h"

#include "core/EngineHost.h"

#include <algorithm>
#include <utility>

namespace tilvane::core {

void PageDocument::FreeStampBitmaps() {
    StampBitmaps.clear();
    PreviewImages.clear();
}

void PageDocument::ClearSplits() {
    Splits.clear();
    FreeStampBitmaps();
}

bool PageDocument::SelectionValid() const {
    return selected >= 0 && selected < static_cast<int>(Splits.size());
}

bool PageDocument::HasUnsavedStamps() const {
    return std::any_of(Splits.begin(), Splits.end(), [](const StampFrame& f) { return f.changed; });
}

void PageDocument::DeleteSplit(int k) {
    if (k < 0 || k >= static_cast<int>(Splits.size()))
        return;
    Splits.erase(Splits.begin() + k);
    if (k < static_cast<int>(StampBitmaps.size()))
        StampBitmaps.erase(StampBitmaps.begin() + k);
    if (k < static_cast<int>(PreviewImages.size()))
        PreviewImages.erase(PreviewImages.begin() + k);
    // Splits after k have moved down one place, so the old selection no longer points where it
    // did.
    selected = -1;
}

void PageDocument::SwapSplits(int a, int b) {
    if (a == b)
        return;
    std::swap(Splits[a], Splits[b]);
    // Example: a = 1, b = 4 with three stamp bitmaps: need is 5 and the array holds index 1, so it
    // grows to 5 with null entries and the swap moves that stamp to index 4; with one bitmap
    // neither index is extracted and nothing moves.
    const auto need = static_cast<std::size_t>(std::max(a, b)) + 1;
    // Keep the per-split arrays aligned with the list even when they are still short.
    if (StampBitmaps.size() < need &&
        (StampBitmaps.size() > static_cast<std::size_t>(std::min(a, b))))
        StampBitmaps.resize(need);
    if (PreviewImages.size() < need &&
        (PreviewImages.size() > static_cast<std::size_t>(std::min(a, b))))
        PreviewImages.resize(need);
    if (StampBitmaps.size() >= need)
        std::swap(StampBitmaps[a], StampBitmaps[b]);
    if (PreviewImages.size() >= need)
        std::swap(PreviewImages[a], PreviewImages[b]);
}

bool ConfirmUnsaved(const PageDocument& doc, EngineHost& host) {
    if (!doc.HasUnsavedStamps())
        return true;
    return host.confirm(QStringLiteral("There are unsaved stamps, are you sure to proceed?"));
}

} // namespace tilvane::core
