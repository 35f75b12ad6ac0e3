#pragma once

// Shared by the tests of what a saved stamp carries: a synthetic colour profile, a 150 DPI
// page of stamps with its splits, and readers of a written file's profile that use the codec
// libraries themselves.

#include "core/Workspace.h"
#include "detect/SplitGeometry.h"
#include "output/Naming.h"
#include "output/Splitter.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio> // jpeglib.h needs FILE first
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <cstring>
#include <memory>

namespace tilvane::testing {

/// An ICC profile for RGB data of `size` bytes (at least 160): a header that agrees with its
/// length, one tag spanning the rest, and a byte pattern that tells its chunks apart.
inline QByteArray RgbProfile(int size, const char* colourSpace = "RGB ") {
    QByteArray p(size, '\0');
    auto put32 = [&p](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            p[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
    };
    put32(0, static_cast<std::uint32_t>(size));
    std::memcpy(p.data() + 4, "lcms", 4);
    put32(8, 0x02100000);
    std::memcpy(p.data() + 12, "mntr", 4);
    std::memcpy(p.data() + 16, colourSpace, 4);
    std::memcpy(p.data() + 20, "XYZ ", 4);
    std::memcpy(p.data() + 36, "acsp", 4);
    // D50 as the connection space's white, as the format asks.
    put32(68, 0x0000F6D6);
    put32(72, 0x00010000);
    put32(76, 0x0000D32D);
    put32(128, 1);
    std::memcpy(p.data() + 132, "zzzz", 4); // a private tag: no reader interprets it
    put32(136, 144);
    put32(140, static_cast<std::uint32_t>(size - 144));
    for (int i = 144; i < size; ++i)
        p[i] = static_cast<char>((i * 7 + i / 65519) & 0xFF);
    return p;
}

/// Gives the workspace a 150 DPI page of `count` coloured stamps in a row, each split named
/// after `pageName` and extracted at preview size, as after detection.
inline void MakeStampPage(core::Workspace& ws, core::EngineHost& host, int count,
                          const QString& pageName) {
    core::PageDocument& doc = ws.doc;
    doc.ClearSplits();
    doc.PageBitmap = detect::Bitmap24(120 * count, 160, {250, 250, 250});
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 120 * count; ++x)
            doc.PageBitmap.setPixel(x, y,
                                    {static_cast<std::uint8_t>(x % 256),
                                     static_cast<std::uint8_t>(y + 40),
                                     static_cast<std::uint8_t>((x / 120) * 50)});
    doc.PageWidth = doc.PageBitmap.width();
    doc.PageHeight = doc.PageBitmap.height();
    doc.PageDPI = 150;
    doc.PageName = pageName;
    for (int i = 0; i < count; ++i) {
        doc.Splits.emplace_back();
        output::InitSplit(ws, i);
        core::StampFrame& f = doc.Splits[i];
        f.centerpt = {120.0L * i + 60, 80};
        f.width = 100;
        f.height = 140;
        detect::UpdateCorners(f);
    }
    output::OrderAndNameSplits(ws);
    output::DrawSplits(ws, host, false, -1);
}

inline QByteArray ReadFileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/// The profile of a JPEG file as libjpeg joins it; empty when there is none.
inline QByteArray JpegProfile(const QString& path) {
    const QByteArray bytes = ReadFileBytes(path);
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    JOCTET* data = nullptr;
    unsigned int length = 0;
    QByteArray profile;
    if (jpeg_read_icc_profile(&cinfo, &data, &length)) {
        profile = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
        std::free(data);
    }
    jpeg_destroy_decompress(&cinfo);
    return profile;
}

/// The profile of a PNG file as libpng reads it; empty when there is none.
inline QByteArray PngProfile(const QString& path) {
    const QByteArray bytes = ReadFileBytes(path);
    struct Reader {
        const QByteArray* bytes;
        qsizetype pos = 0;
    } reader{&bytes};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    QByteArray profile;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &reader, [](png_structp p, png_bytep into, png_size_t n) {
            auto* r = static_cast<Reader*>(png_get_io_ptr(p));
            if (r->pos + static_cast<qsizetype>(n) > r->bytes->size())
                png_error(p, "short");
            std::memcpy(into, r->bytes->constData() + r->pos, n);
            r->pos += static_cast<qsizetype>(n);
        });
        png_read_info(png, info);
        png_charp name = nullptr;
        int compression = 0;
        png_bytep data = nullptr;
        png_uint_32 length = 0;
        if (png_get_iCCP(png, info, &name, &compression, &data, &length))
            profile = QByteArray(reinterpret_cast<const char*>(data),
                                 static_cast<qsizetype>(length));
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return profile;
}

/// The profile of a TIFF file's first image as libtiff reads it; empty when there is none.
inline QByteArray TiffProfile(const QString& path) {
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tif)
        return {};
    std::uint32_t length = 0;
    void* data = nullptr;
    QByteArray profile;
    if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &length, &data))
        profile = QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(length));
    TIFFClose(tif);
    return profile;
}

} // namespace tilvane::testing
