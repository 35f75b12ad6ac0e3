/*
 * Makes the pixels of one stamp in three steps so that the cutting can leave the document's
 * thread. TakeSlots lends a split's old bitmaps, and CutStamp samples the page into them without
 * touching the document or the host. PlaceStamp, back on the document's thread, reports the cut's
 * messages and then either stores the result or returns the old bitmaps. ExtractStamp runs the
 * three in order on one thread, and failure reasons travel as plain text in CutNotes.
 */
#include "output/StampExtraction.h"

#include "output/AreaAverageScale.h"
#include "output/SplitNames.h"
#include "output/StampSampling.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace tilvane::output {

using core::Rotations;
using core::StampBitmap;
using detect::Bitmap24;
using namespace sampling;

PreviewDims PreviewSize(int width, int height) {
    PreviewDims dims;
    if (width <= 0 || height <= 0)
        return dims;
    // Example: 3000 x 500 gives wide 1500, over 700, so the preview is 700 wide and Round(700 /
    // 1500 * 250) = 117 high; 1000 x 500 gives 500 x 250.
    const long double wide = std::nearbyint(static_cast<long double>(width) * 250 / height);
    if (wide > 700) {
        dims.width = 700;
        dims.height = static_cast<int>(std::nearbyint(700 / wide * 250));
    } else {
        dims.width = static_cast<int>(wide);
        dims.height = 250;
    }
    return dims;
}

bool CutStamp(const Bitmap24& page, const StampCorners& corners, int nr, int width, int height,
              bool flipHorz, bool flipVert, Rotations rotate, AntiAlias antiAlias, bool thumbOnly,
              StampSlots& bitmaps, CutNotes& notes) {
    auto fail = [&notes](const char* why) {
        notes.reason = QString::fromLatin1(why);
        return false;
    };

    // The quarter turn becomes flags and an exchange of the output axes.
    bool flipH = flipHorz;
    bool flipV = flipVert;
    bool exchange = false;
    switch (rotate) {
    case Rotations::rot180:
        flipH = !flipH;
        flipV = !flipV;
        break;
    // A quarter turn is an axis exchange plus one mirror; the mirror chosen tells right from left.
    case Rotations::rotRight:
        exchange = true;
        flipV = !flipV;
        break;
    case Rotations::rotLeft:
        exchange = true;
        flipH = !flipH;
        break;
    case Rotations::rotNone:
        break;
    }

    // The box [left, left + bw) x [top, top + bh); a degenerate box still holds the pixel
    // at its origin so that sampling always has something to read.
    const i64 left = std::min(corners.X0, corners.X2);
    const i64 top = std::min(corners.Y0, corners.Y1);
    // Example: X0 10, X2 12, X1 110 and X3 108 give left 10 and width 100; equal X values give
    // width 1 rather than 0.
    const i64 bw = std::max<i64>(1, std::max<i64>(corners.X1, corners.X3) - left);
    const i64 bh = std::max<i64>(1, std::max<i64>(corners.Y2, corners.Y3) - top);
    // x3 and y1 are not needed: the steps below come only from the edges 0-1, 0-2 and 2-3.
    const i64 x0 = corners.X0 - left, x1 = corners.X1 - left, x2 = corners.X2 - left;
    const i64 y0 = corners.Y0 - top, y2 = corners.Y2 - top, y3 = corners.Y3 - top;

    constexpr const char* kNoSize = "the stamp is too small: its size rounds to 0 pixels";
    // Checked on the requested size first and again after preview scaling, which can round a side
    // to 0.
    if (width <= 0 || height <= 0)
        return fail(kNoSize);
    int w = width;
    int h = height;
    if (thumbOnly) {
        const PreviewDims p = PreviewSize(w, h);
        w = p.width;
        h = p.height;
    }
    if (w <= 0 || h <= 0)
        return fail(kNoSize);
    // Checked before any allocation below.
    if (!Bitmap24::sizeAllowed(w, h))
        return fail("the stamp is larger than the largest image allowed");

    // Steps per output pixel, formed in extended precision and kept as doubles.
    const double A = static_cast<double>(static_cast<long double>(x1 - x0) / w);
    const double B = static_cast<double>(static_cast<long double>(x2 - x0) / h);
    const double C = static_cast<double>(static_cast<long double>(y3 - y2) / w);
    const double D = static_cast<double>(static_cast<long double>(y2 - y0) / h);
    if (exchange)
        std::swap(w, h);

    Scratch& scratch = ThreadScratch();
    Source src;
    // Only the part of the box that lies on the page is read; the rest samples as white.
    const Window wx = ReachableWindow(left, bw, page.width());
    const Window wy = ReachableWindow(top, bh, page.height());
    static const std::uint8_t whitePixel[3] = {kWhite, kWhite, kWhite};
    try {
        PrepareSource(page, left, top, wx, wy, scratch, src);
    } catch (const std::bad_alloc&) {
        notes.messages << QStringLiteral("scanline 1 fault at ") + QString::number(left + wx.lo) +
                              QLatin1Char('/') + QString::number(top + wy.lo);
        // When the source cannot be prepared, it falls back to one white pixel and the cut goes
        // on; the fault is only passed on as a message.
        src = Source{whitePixel, 0, 0, 0, 0, 0};
    }

    // The old stamp and preview are replaced; when one already has the new size its memory
    // is written over instead of being freed and allocated again, which spares the page
    // faults of fresh memory on every edit of an unchanged size.
    std::unique_ptr<StampBitmap> stamp;
    // With another size, the old stamp stays in bitmaps.stamp until the end, so an allocation
    // failure below still leaves it there for PlaceStamp to return.
    if (bitmaps.stamp && bitmaps.stamp->width() == w && bitmaps.stamp->height() == h)
        stamp = std::move(bitmaps.stamp);
    try {
        if (!stamp)
            stamp = std::make_unique<StampBitmap>(w, h);
        // The three per-column tables are sized to the output width after any axis exchange.
        Fit(scratch.tx, static_cast<std::size_t>(w));
        Fit(scratch.ty, static_cast<std::size_t>(w));
        Fit(scratch.rowOffsets, static_cast<std::size_t>(w));
    } catch (const std::bad_alloc&) {
        notes.messages << QStringLiteral("scanline 2 fault at #") + QString::number(nr) +
                              QStringLiteral(", ") + QString::number(x0) + QLatin1Char('/') +
                              QString::number(y0);
        return fail("there is not enough memory for the stamp");
    }
    // The stamp records the split's requested size, not the preview size it may have been cut at.
    stamp->OutWidth = width;
    stamp->OutHeight = height;

    // A split straight from detection walks the box in whole pixels; any upright split
    // samples whole source columns and rows.
    if (A == 1.0 && B == 0.0 && C == 0.0 && D == 1.0)
        FillUnitSteps(*stamp, src, x0, y0, exchange, flipH, flipV, antiAlias, scratch.rowOffsets);
    else if (B == 0.0 && C == 0.0)
        FillUprightSteps(*stamp, src, scratch, A, D, x0, y0, exchange, flipH, flipV, antiAlias);
    else
        FillWalk(*stamp, src, scratch, A, B, C, D, x0, y0, exchange, flipH, flipV, antiAlias);

    try {
        // When the stamp already has the preview's size and an old preview of that size exists,
        // its bytes are copied over; otherwise a new preview is area-averaged.
        const PreviewDims pd = PreviewSize(w, h);
        std::unique_ptr<Bitmap24>& preview = bitmaps.preview;
        if (pd.width == w && pd.height == h && preview && preview->width() == w &&
            preview->height() == h)
            std::memcpy(preview->bits(), stamp->bits(), stamp->byteCount());
        else
            preview = std::make_unique<Bitmap24>(AreaAverageScale(*stamp, pd.width, pd.height));
    } catch (const std::bad_alloc&) {
        return fail("there is not enough memory for the stamp");
    }
    // Set last, so the caller sees a new stamp only on success.
    bitmaps.stamp = std::move(stamp);
    return true;
}

void TakeSlots(core::PageDocument& doc, int nr, StampSlots& bitmaps) {
    const auto slot = static_cast<std::size_t>(nr);
    // Slots beyond the arrays stay empty, and CutStamp then allocates fresh bitmaps.
    if (slot < doc.StampBitmaps.size())
        bitmaps.stamp = std::move(doc.StampBitmaps[slot]);
    if (slot < doc.PreviewImages.size())
        bitmaps.preview = std::move(doc.PreviewImages[slot]);
}

bool PlaceStamp(core::Workspace& ws, core::EngineHost& host, int nr, bool cut, StampSlots& bitmaps,
                const CutNotes& notes, std::chrono::steady_clock::time_point started,
                QString* reason) {
    core::PageDocument& doc = ws.doc;
    // Messages are forwarded on success too, since a source fault still yields a stamp.
    for (const QString& m : notes.messages)
        host.message(m);
    const auto slot = static_cast<std::size_t>(nr);
    if (!cut) {
        // What was taken goes back: a failed extraction leaves the old stamp.
        if (bitmaps.stamp && slot < doc.StampBitmaps.size())
            doc.StampBitmaps[slot] = std::move(bitmaps.stamp);
        if (bitmaps.preview && slot < doc.PreviewImages.size())
            doc.PreviewImages[slot] = std::move(bitmaps.preview);
        if (reason)
            *reason = notes.reason;
        return false;
    }
    try {
        // Growing happens only after a successful cut, so a failed cut leaves the arrays' length
        // as it was.
        const auto need = slot + 1;
        if (doc.StampBitmaps.size() < need)
            doc.StampBitmaps.resize(need);
        if (doc.PreviewImages.size() < need)
            doc.PreviewImages.resize(need);
    } catch (const std::bad_alloc&) {
        // Only reached when the arrays had to grow, so there were no old bitmaps to put back.
        if (reason)
            *reason = QStringLiteral("there is not enough memory for the stamp");
        return false;
    }
    doc.StampBitmaps[slot] = std::move(bitmaps.stamp);
    doc.PreviewImages[slot] = std::move(bitmaps.preview);

    // Each successful cut marks the split changed and refreshes its nameinfo from the disk.
    doc.Splits[slot].changed = true;
    CheckFileName(ws, nr);

    // The time spans from `started` to now, so it includes whatever happened between the cut and
    // the placing.
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    host.debugLog(QStringLiteral("split time: ") + QString::number(elapsed.count()) +
                  QStringLiteral("ms"));
    return true;
}

bool ExtractStamp(core::Workspace& ws, core::EngineHost& host, const StampCorners& corners, int nr,
                  int width, int height, bool flipHorz, bool flipVert, Rotations rotate,
                  AntiAlias antiAlias, bool thumbOnly, QString* reason) {
    const auto started = std::chrono::steady_clock::now();
    core::PageDocument& doc = ws.doc;
    // PlaceStamp indexes Splits without a check, so the index is validated here first.
    if (nr < 0 || nr >= static_cast<int>(doc.Splits.size())) {
        if (reason)
            *reason = QStringLiteral("there is no such stamp");
        return false;
    }
    StampSlots bitmaps;
    TakeSlots(doc, nr, bitmaps);
    CutNotes notes;
    const bool cut = CutStamp(doc.PageBitmap, corners, nr, width, height, flipHorz, flipVert,
                              rotate, antiAlias, thumbOnly, bitmaps, notes);
    return PlaceStamp(ws, host, nr, cut, bitmaps, notes, started, reason);
}

} // namespace tilvane::output
