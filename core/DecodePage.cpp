#include "DecodePage.h"

#include "core/BmpCodec.h"
#include "core/GifDecoder.h"
#include "core/InputFile.h"
#include "core/JpegDecoder.h"
#include "core/PngDecoder.h"
#include "core/TiffDecoder.h"

#include <cstring>
#include <exception>
#include <new>

namespace tilvane::core {

namespace {

/// True when the first bytes of `in` are the signature of the loader's format.
bool HasSignature(ByteSource& in, PageLoader loader, QString* reason) {
    unsigned char head[8] = {};
    const std::int64_t n = in.readAt(0, head, sizeof head);
    auto starts = [&](const char* signature, std::int64_t length) {
        return n >= length && std::memcmp(head, signature, static_cast<std::size_t>(length)) == 0;
    };
    bool ok = false;
    const char* format = "JPEG";
    switch (loader) {
    case PageLoader::LoadJPG:
        ok = starts("\xFF\xD8", 2);
        break;
    case PageLoader::LoadPNG:
        ok = starts("\x89PNG\r\n\x1A\n", 8);
        format = "PNG";
        break;
    case PageLoader::LoadTIF:
        // Classic and big TIFF in either byte order.
        ok = starts("II*\0", 4) || starts("MM\0*", 4) || starts("II+\0", 4) || starts("MM\0+", 4);
        format = "TIFF";
        break;
    case PageLoader::LoadGIF:
        ok = starts("GIF", 3);
        format = "GIF";
        break;
    case PageLoader::LoadBMPFile:
        ok = starts("BM", 2);
        format = "BMP";
        break;
    }
    if (!ok)
        *reason = n == 0 ? QStringLiteral("the file is empty")
                         : QStringLiteral("not a %1 file").arg(QLatin1String(format));
    return ok;
}

} // namespace

DecodedPage DecodePageSource(ByteSource& in, PageLoader loader, const AdmitPageFn& admit) {
    DecodedPage page;
    if (in.size() > kMaxPageFileBytes) {
        page.reason = QStringLiteral("the file is larger than 2 GiB");
        return page;
    }
    if (!HasSignature(in, loader, &page.reason))
        return page;
    bool ok = false;
    try {
        switch (loader) {
        case PageLoader::LoadJPG:
            ok = DecodeJpeg(in, &page.bitmap, &page.reason, admit);
            break;
        case PageLoader::LoadPNG:
            ok = DecodePng(in, &page.bitmap, &page.reason, admit);
            break;
        case PageLoader::LoadTIF:
            ok = DecodeTiff(in, &page.bitmap, &page.reason, admit);
            break;
        case PageLoader::LoadGIF:
            ok = DecodeGif(in, &page.bitmap, &page.reason, admit);
            break;
        case PageLoader::LoadBMPFile:
            ok = DecodeBmp(in, &page.bitmap, &page.reason, admit);
            break;
        }
    } catch (const std::bad_alloc&) {
        // The size check keeps allocations within the page limit; the machine may still
        // not have that much memory free.
        page.bitmap = detect::Bitmap24();
        page.reason = QStringLiteral("not enough memory to decode the image");
        ok = false;
    } catch (const std::exception& e) {
        page.bitmap = detect::Bitmap24();
        page.reason = QString::fromLocal8Bit(e.what());
        ok = false;
    }
    if (ok && page.bitmap.isEmpty()) {
        ok = false;
        page.reason = QStringLiteral("the image is empty");
    }
    page.status = ok ? DecodeStatus::Ok : DecodeStatus::CannotDecode;
    return page;
}

DecodedPage DecodePageBytes(const QByteArray& bytes, PageLoader loader) {
    MemorySource in(bytes);
    return DecodePageSource(in, loader);
}

DecodedPage DecodePageFile(const QString& path, PageLoader loader) {
    InputFile file;
    DecodedPage page;
    if (!file.open(path, &page.reason)) {
        page.status = DecodeStatus::CannotOpen;
        return page;
    }
    return DecodePageSource(file, loader);
}

} // namespace tilvane::core
