#include "TiffDecoder.h"

#include "core/ReadIccProfile.h"
#include "core/TiffSupport.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

namespace tilvane::core {

namespace {

// libtiff's own allocations (strip and tile buffers) are capped so a hostile header
// cannot ask for more than a legitimate page of our size could need.
constexpr tmsize_t kMaxTiffAllocation = tmsize_t{1} << 30;

struct TiffReader {
    ByteSource* in = nullptr;
    toff_t size = 0;
    toff_t pos = 0;
    tiffsupport::FirstError message;
};

tmsize_t tiffRead(thandle_t h, void* into, tmsize_t count) {
    auto* r = static_cast<TiffReader*>(h);
    if (count <= 0)
        return 0;
    // A read at or past the end still goes to the source, which notes that the file ended
    // before libtiff had what it asked for; a position beyond any file reads as nothing.
    if (r->pos > static_cast<toff_t>(INT64_MAX))
        return 0;
    const std::int64_t n = r->in->readAt(static_cast<std::int64_t>(r->pos), into, count);
    r->pos += static_cast<toff_t>(n);
    return static_cast<tmsize_t>(n);
}

tmsize_t tiffNoWrite(thandle_t, void*, tmsize_t) {
    return 0;
}

toff_t tiffSeek(thandle_t h, toff_t offset, int whence) {
    auto* r = static_cast<TiffReader*>(h);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = r->pos;
    else if (whence == SEEK_END)
        base = r->size;
    // libtiff passes negative relative offsets as wrapped unsigned values.
    r->pos = base + offset;
    return r->pos;
}

int tiffClose(thandle_t) {
    return 0;
}

toff_t tiffSize(thandle_t h) {
    return static_cast<TiffReader*>(h)->size;
}

// Bytes in memory are handed to libtiff as a mapping; a file is read piece by piece.
int tiffMap(thandle_t h, void** base, toff_t* size) {
    auto* r = static_cast<TiffReader*>(h);
    const unsigned char* memory = r->in->memory();
    if (!memory)
        return 0;
    *base = const_cast<unsigned char*>(memory);
    *size = r->size;
    return 1;
}

void tiffUnmap(thandle_t, void*, toff_t) {}

inline std::uint8_t overWhitePremultiplied(unsigned c, unsigned a) {
    // libtiff hands out alpha premultiplied: over white that is c + (255 - a).
    const unsigned v = c + 255 - a;
    return static_cast<std::uint8_t>(v > 255 ? 255 : v);
}

/// True for the layout scanners and our own writer use: 8-bit RGB, interleaved, in strips,
/// rows top to bottom, no extra samples.
bool isPlainRgb(TIFF* tif) {
    std::uint16_t photometric = 0, spp = 0, bps = 0, planar = 0, orientation = 0, extra = 0;
    std::uint16_t* extraTypes = nullptr;
    return TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) && photometric == PHOTOMETRIC_RGB &&
           TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp) && spp == 3 &&
           TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps) && bps == 8 &&
           TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar) &&
           planar == PLANARCONFIG_CONTIG &&
           TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation) &&
           orientation == ORIENTATION_TOPLEFT &&
           TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extra, &extraTypes) && extra == 0 &&
           !TIFFIsTiled(tif);
}

/// Reads a plain RGB image strip by strip straight into B, G, R rows; the general path
/// below goes through a 32-bit raster and is several times slower.
bool readPlainRgb(TIFF* tif, detect::Bitmap24* bitmap) {
    const auto width = static_cast<std::size_t>(bitmap->width());
    const auto height = static_cast<std::uint32_t>(bitmap->height());
    std::uint32_t rowsPerStrip = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::clamp<std::uint32_t>(rowsPerStrip, 1, height);
    const tmsize_t stripSize = TIFFStripSize(tif);
    const std::size_t rowBytes = width * 3;
    if (stripSize <= 0 || static_cast<std::size_t>(stripSize) < rowBytes * rowsPerStrip)
        return false;
    std::unique_ptr<unsigned char[]> strip(new unsigned char[static_cast<std::size_t>(stripSize)]);
    for (std::uint32_t first = 0; first < height; first += rowsPerStrip) {
        const std::uint32_t rows = std::min(rowsPerStrip, height - first);
        const tmsize_t got =
            TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, first, 0), strip.get(), stripSize);
        if (got < 0 || static_cast<std::size_t>(got) < rowBytes * rows)
            return false;
        for (std::uint32_t r = 0; r < rows; ++r) {
            const unsigned char* src = strip.get() + rowBytes * r;
            detect::RGB32* dst = bitmap->row(static_cast<int>(first + r));
            for (std::size_t x = 0; x < width; ++x, src += 3)
                dst[x] = {src[2], src[1], src[0]};
        }
    }
    return true;
}

/// A reduced-resolution copy of another image (a thumbnail), which is not a page of its own.
bool isReducedImage(TIFF* tif) {
    std::uint32_t subfileType = 0;
    return TIFFGetField(tif, TIFFTAG_SUBFILETYPE, &subfileType) &&
           (subfileType & FILETYPE_REDUCEDIMAGE) != 0;
}

/// Moves on from the first directory to page `page` (see CountTiffPages).
bool readDirectoryOfPage(TIFF* tif, int page) {
    for (int seen = 0; seen < page;) {
        if (!TIFFReadDirectory(tif))
            return false;
        if (!isReducedImage(tif))
            ++seen;
    }
    return true;
}

int directoryDpi(TIFF* tif) {
    float x = 0;
    float y = 0;
    std::uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (unit != RESUNIT_INCH && unit != RESUNIT_CENTIMETER)
        return 0;
    if (!TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x))
        x = 0;
    if (!TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y))
        y = 0;
    double dpi = std::max<double>(x, y);
    if (unit == RESUNIT_CENTIMETER)
        dpi *= 2.54;
    // NaN and absurd values from a damaged directory say nothing.
    if (!(dpi >= 1 && dpi <= 100000))
        return 0;
    return static_cast<int>(dpi + 0.5);
}

/// Opens `in` for libtiff with the program's limits and error handling; `mode` as for
/// TIFFClientOpen.
tiffsupport::HandlePtr openTiff(TiffReader& reader, ByteSource& in, const char* mode,
                                DecodeError* error) {
    reader.in = &in;
    reader.size = static_cast<toff_t>(in.size());
    tiffsupport::OptionsPtr options(TIFFOpenOptionsAlloc());
    if (!options) {
        error->fail(DecodeFailure::OutOfMemory, QStringLiteral("cannot create the TIFF reader"));
        return nullptr;
    }
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxTiffAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), tiffsupport::KeepFirstError, &reader.message);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), tiffsupport::IgnoreWarning, nullptr);
    return tiffsupport::HandlePtr(TIFFClientOpenExt("page", mode, &reader, tiffRead, tiffNoWrite,
                                                    tiffSeek, tiffClose, tiffSize, tiffMap,
                                                    tiffUnmap, options.get()));
}

} // namespace

int CountTiffPages(ByteSource& in, int limit) {
    TiffReader reader;
    DecodeError error;
    // "D": the strip and tile tables are not loaded, so counting reads the directories alone.
    tiffsupport::HandlePtr tif = openTiff(reader, in, "rD", &error);
    if (!tif)
        return 0;
    int pages = 1;
    while (pages < limit && TIFFReadDirectory(tif.get()))
        if (!isReducedImage(tif.get()))
            ++pages;
    return pages;
}

bool DecodeTiff(ByteSource& in, detect::Bitmap24* out, DecodeError* error, const AdmitPageFn& admit,
                int page, TiffPageInfo* info) {
    *out = detect::Bitmap24();
    TiffReader reader;

    // libtiff's words say little about the cause; a failure after a read past the end is
    // told apart by the caller.
    auto failure = [&](const QString& fallback) {
        return error->fail(DecodeFailure::Damaged, !reader.message.empty()
                                                       ? QString::fromLocal8Bit(reader.message.text)
                                                       : fallback);
    };

    tiffsupport::HandlePtr tif = openTiff(reader, in, "r", error);
    if (!tif)
        return error->kind == DecodeFailure::OutOfMemory
                   ? false
                   : failure(QStringLiteral("not a TIFF file"));
    if (page > 0 && !readDirectoryOfPage(tif.get(), page))
        return failure(QStringLiteral("the TIFF file has no image %1").arg(page + 1));
    if (info) {
        info->dpi = directoryDpi(tif.get());
        std::uint32_t iccBytes = 0;
        void* icc = nullptr;
        if (page > 0 && TIFFGetField(tif.get(), TIFFTAG_ICCPROFILE, &iccBytes, &icc) && icc &&
            iccBytes > 0) {
            if (iccBytes > static_cast<std::uint64_t>(kMaxIccProfileBytes))
                info->iccTooLarge = true;
            else
                info->iccProfile =
                    QByteArray(static_cast<const char*>(icc), static_cast<qsizetype>(iccBytes));
        }
    }

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    const bool hasSize = TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width) &&
                         TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height) && width != 0 &&
                         height != 0;
    if (!hasSize || !detect::Bitmap24::sizeAllowed(width, height))
        return error->fail(
            hasSize ? OversizeFailure(width, height) : DecodeFailure::Damaged,
            QStringLiteral("TIFF image size %1 x %2 not supported").arg(width).arg(height));
    char emsg[1024] = {};
    if (!TIFFRGBAImageOK(tif.get(), emsg))
        return error->fail(DecodeFailure::Unsupported, QString::fromLocal8Bit(emsg));
    if (admit && !admit(static_cast<int>(width), static_cast<int>(height), 0))
        return error->fail(DecodeFailure::NotAdmitted, QStringLiteral("the page was not admitted"));
    if (isPlainRgb(tif.get())) {
        detect::Bitmap24 bitmap(static_cast<int>(width), static_cast<int>(height));
        if (!readPlainRgb(tif.get(), &bitmap))
            return failure(QStringLiteral("cannot read the TIFF image data"));
        *out = std::move(bitmap);
        return true;
    }
    const std::size_t pixels = std::size_t{width} * height;
    std::unique_ptr<std::uint32_t[]> raster(new std::uint32_t[pixels]);
    if (!TIFFReadRGBAImageOriented(tif.get(), width, height, raster.get(), ORIENTATION_TOPLEFT, 1))
        return failure(QStringLiteral("cannot read the TIFF image data"));

    detect::Bitmap24 bitmap(static_cast<int>(width), static_cast<int>(height));
    const std::uint32_t* src = raster.get();
    for (std::uint32_t y = 0; y < height; ++y) {
        detect::RGB32* row = bitmap.row(static_cast<int>(y));
        for (std::uint32_t x = 0; x < width; ++x, ++src) {
            const std::uint32_t p = *src;
            const unsigned a = TIFFGetA(p);
            row[x].R = overWhitePremultiplied(TIFFGetR(p), a);
            row[x].G = overWhitePremultiplied(TIFFGetG(p), a);
            row[x].B = overWhitePremultiplied(TIFFGetB(p), a);
        }
    }
    *out = std::move(bitmap);
    return true;
}

bool DecodeTiff(const QByteArray& bytes, detect::Bitmap24* out, QString* reason) {
    MemorySource in(bytes);
    DecodeError error;
    const bool ok = DecodeTiff(in, out, &error, {});
    if (!ok)
        *reason = error.detail;
    return ok;
}

} // namespace tilvane::core
