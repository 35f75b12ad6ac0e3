#pragma once

#include "core/StampFrame.h"
#include "detect/Bitmap24.h"
#include "detect/MapsDuringDecode.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace tilvane::core {

class EngineHost;

/// The one page being worked on and its splits. `StampBitmaps` and `PreviewImages` are
/// indexed like `Splits`; they may be shorter while splits are extracted one after the
/// other, never longer. A null entry means "not extracted".
struct PageDocument {
    detect::Bitmap24 PageBitmap; ///< empty when no page is loaded
    /// While a freshly decoded page is processed: its maps, built during the decode, for the
    /// detection run to take (see MapsDuringDecode). Declared after the page, so that it
    /// stops reading the page before the page goes.
    std::shared_ptr<detect::MapsDuringDecode> PageMaps;
    int PageDPI = 96;
    QByteArray PageIccProfile; ///< the page file's colour profile, copied into every stamp
    QString PageName;  ///< path of the opened file, or the base name of a scan
    int PageWidth = 0; ///< > 0 exactly when a page has been processed
    int PageHeight = 0;
    std::vector<StampFrame> Splits;
    std::vector<std::unique_ptr<StampBitmap>> StampBitmaps;
    std::vector<std::unique_ptr<detect::Bitmap24>> PreviewImages;
    int selected = -1;
    bool fnamechanged = false;
    bool LayoutChanged = false;
    bool CounterAdvanced = false;

    /// Frees every stamp bitmap and preview image and empties both arrays.
    void FreeStampBitmaps();
    /// Empties the split list together with its stamps and previews.
    void ClearSplits();
    /// True when `selected` is a valid split index.
    bool SelectionValid() const;
    /// True when some split holds a stamp image that has not been written.
    bool HasUnsavedStamps() const;
    /// Removes split k with its stamp and preview; the selection becomes -1.
    void DeleteSplit(int k);
    /// Exchanges two splits together with their stamps and previews.
    void SwapSplits(int a, int b);
};

/// True when nothing unsaved would be lost; otherwise asks "There are unsaved stamps, are you
/// sure to proceed?" and returns true only for Yes. An empty split list never asks.
bool ConfirmUnsaved(const PageDocument& doc, EngineHost& host);

} // namespace tilvane::core
