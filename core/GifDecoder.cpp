/*
 * Decodes the first image of a GIF with giflib into a 24-bit page. Records before the image are
 * walked, and the transparent index of the latest graphics control block is kept. The frame's rows
 * are then read, in four interlace passes when the frame is interlaced, into a canvas that covers
 * both the logical screen and the frame. The area around the frame is painted white. GifReader
 * lets giflib pull bytes from a ByteSource at a moving offset. The QByteArray overload wraps bytes
 * in memory and passes back only the library's text.
 */
#include "GifDecoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace tilvane::core {

namespace {

struct GifReader {
    ByteSource* in = nullptr;
    std::int64_t pos = 0;
};

int gifRead(GifFileType* gif, GifByteType* into, int count) {
    auto* r = static_cast<GifReader*>(gif->UserData);
    if (count <= 0)
        return 0;
    // Returns what the source gave, which near the end of the file may be fewer bytes than
    // `count`.
    const std::int64_t n = r->in->readAt(r->pos, into, count);
    r->pos += n;
    return static_cast<int>(n);
}

struct GifCloser {
    void operator()(GifFileType* g) const {
        int err = 0;
        // DGifCloseFile frees the handle, and its error code is ignored.
        DGifCloseFile(g, &err);
    }
};

QString gifReason(int code) {
    const char* text = GifErrorString(code);
    // GifErrorString may return null for a code it does not know; the number is shown instead.
    return text ? QString::fromLatin1(text) : QStringLiteral("GIF error %1").arg(code);
}

// Read failures become EndsEarly and memory failures OutOfMemory. Every other giflib code counts
// as Damaged.
bool gifFailure(DecodeError* error, int code) {
    DecodeFailure kind = DecodeFailure::Damaged;
    if (code == D_GIF_ERR_READ_FAILED)
        kind = DecodeFailure::EndsEarly;
    else if (code == D_GIF_ERR_NOT_ENOUGH_MEM)
        kind = DecodeFailure::OutOfMemory;
    return error->fail(kind, gifReason(code));
}

constexpr detect::RGB32 kWhite{255, 255, 255};

} // namespace

bool DecodeGif(ByteSource& in, detect::Bitmap24* out, DecodeError* error,
               const AdmitPageFn& admit) {
    *out = detect::Bitmap24();
    GifReader reader;
    reader.in = &in;
    int openError = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, gifRead, &openError));
    if (!gif)
        return gifFailure(error, openError);
    // gif->Error holds the code giflib set on its last failed call.
    auto fail = [&]() { return gifFailure(error, gif->Error); };

    int transparent = NO_TRANSPARENT_COLOR;
    // Extensions and unknown records before the first image are skipped. A terminator before any
    // image means the file holds none.
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR)
            return fail();
        if (record == TERMINATE_RECORD_TYPE)
            return error->fail(DecodeFailure::Damaged, QStringLiteral("GIF file holds no image"));
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR)
                return fail();
            // block[0] is the length of the block's data. A graphics control block needs at least
            // four bytes to carry the transparent index.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                GraphicsControlBlock gcb;
                if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK)
                    transparent = gcb.TransparentColor;
            }
            // The extension's remaining sub-blocks must be read until giflib returns a null block,
            // before the next record can be read.
            while (block) {
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR)
                    return fail();
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
            return fail();
        break;
    }

    const GifImageDesc& frame = gif->Image;
    const std::int64_t left = frame.Left;
    const std::int64_t top = frame.Top;
    const std::int64_t fw = frame.Width;
    const std::int64_t fh = frame.Height;
    // The canvas grows past the logical screen when the frame sticks out. For example, a 100 x 100
    // screen with a 50 x 50 frame at (80, 0) gives a 130 x 100 canvas.
    const std::int64_t canvasW = std::max<std::int64_t>(gif->SWidth, left + fw);
    const std::int64_t canvasH = std::max<std::int64_t>(gif->SHeight, top + fh);
    // A zero-sized frame or canvas is Damaged. A canvas that sizeAllowed refuses becomes TooLarge
    // or TooLong through OversizeFailure.
    if (fw <= 0 || fh <= 0 || canvasW <= 0 || canvasH <= 0 ||
        !detect::Bitmap24::sizeAllowed(canvasW, canvasH))
        return error->fail(
            fw <= 0 || fh <= 0 || canvasW <= 0 || canvasH <= 0 ? DecodeFailure::Damaged
                                                               : OversizeFailure(canvasW, canvasH),
            QStringLiteral("GIF image size %1 x %2 not supported").arg(canvasW).arg(canvasH));
    // The frame's local colour table takes precedence over the global one.
    const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!map || !map->Colors || map->ColorCount <= 0)
        return error->fail(DecodeFailure::Damaged, QStringLiteral("GIF image has no colour table"));
    // The admission check sees the canvas size, with 0 as its third argument, before the bitmap is
    // allocated.
    if (admit && !admit(static_cast<int>(canvasW), static_cast<int>(canvasH), 0))
        return error->fail(DecodeFailure::NotAdmitted, QStringLiteral("the page was not admitted"));
    // Indices the table does not cover come out black rather than read past it.
    std::array<detect::RGB32, 256> palette{};
    // At most 256 entries are copied, one for each possible pixel index.
    for (int i = 0; i < std::min(map->ColorCount, 256); ++i)
        palette[static_cast<std::size_t>(i)] = {map->Colors[i].Blue, map->Colors[i].Green,
                                                map->Colors[i].Red};
    // The transparent index shows as white, the same colour as the page around the frame.
    if (transparent >= 0 && transparent < 256)
        palette[static_cast<std::size_t>(transparent)] = kWhite;

    // The canvas is painted white around the frame only once the frame has decoded, so a
    // header that claims a large screen costs nothing when its data soon runs out.
    detect::Bitmap24 bitmap(static_cast<int>(canvasW), static_cast<int>(canvasH));
    std::vector<GifPixelType> line(static_cast<std::size_t>(fw));
    auto putRow = [&](std::int64_t frameRow) {
        detect::RGB32* row = bitmap.row(static_cast<int>(top + frameRow));
        for (std::int64_t x = 0; x < fw; ++x)
            row[left + x] = palette[line[static_cast<std::size_t>(x)]];
    };
    if (frame.Interlace) {
        // The passes take rows 0, 8, 16 and so on, then 4, 12 and so on, then 2, 6, 10 and so on,
        // then the odd rows. For 10 rows the order is 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
        static constexpr int kStart[4] = {0, 4, 2, 1};
        static constexpr int kStep[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass) {
            for (std::int64_t y = kStart[pass]; y < fh; y += kStep[pass]) {
                if (DGifGetLine(gif.get(), line.data(), static_cast<int>(fw)) == GIF_ERROR)
                    return fail();
                putRow(y);
            }
        }
    } else {
        for (std::int64_t y = 0; y < fh; ++y) {
            if (DGifGetLine(gif.get(), line.data(), static_cast<int>(fw)) == GIF_ERROR)
                return fail();
            putRow(y);
        }
    }
    // Only the area outside the frame is filled here; putRow has already written the frame's own
    // pixels.
    for (std::int64_t y = 0; y < canvasH; ++y) {
        detect::RGB32* row = bitmap.row(static_cast<int>(y));
        if (y < top || y >= top + fh) {
            std::fill(row, row + canvasW, kWhite);
        } else {
            std::fill(row, row + left, kWhite);
            std::fill(row + left + fw, row + canvasW, kWhite);
        }
    }
    *out = std::move(bitmap);
    // `out` is replaced only on success. It was emptied at the start, so any failure leaves it
    // empty.
    return true;
}

// A wrapper with no admission check. `reason` gets the library's detail, not the plain words, and
// is set only on failure.
bool DecodeGif(const QByteArray& bytes, detect::Bitmap24* out, QString* reason) {
    MemorySource in(bytes);
    DecodeError error;
    const bool ok = DecodeGif(in, out, &error, {});
    if (!ok)
        *reason = error.detail;
    return ok;
}

} // namespace tilvane::core
