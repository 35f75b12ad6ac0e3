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
bool HasSignature(ByteSource& in, TPageLoader loader, QString* reason) {
    unsigned char head[8] = {};
    const std::int64_t n = in.readAt(0, head, sizeof head);
    auto starts = [&](const char* signature, std::int64_t length) {
        return n >= length && std::memcmp(head, signature, static_cast<std::size_t>(length)) == 0;
    };
    bool ok = false;
    const char* format = "JPEG";
    switch (loader) {
    case TPageLoader::LoadJPG:
        ok = starts("\xFF\xD8", 2);
        break;
    case TPageLoader::LoadPNG:
        ok = starts("\x89PNG\r\n\x1A\n", 8);
        format = "PNG";
        break;
    case TPageLoader::LoadTIF:
        // Classic and big TIFF in either byte order.
        ok = starts("II*\0", 4) || starts("MM\0*", 4) || starts("II+\0", 4) || starts("MM\0+", 4);
        format = "TIFF";
        break;
    case TPageLoader::LoadGIF:
        ok = starts("GIF", 3);
        format = "GIF";
        break;
    case TPageLoader::LoadBMPFile:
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

TDecodedPage DecodePageSource(ByteSource& in, TPageLoader loader, const AdmitPageFn& admit) {
    TDecodedPage page;
    if (in.size() > kMaxPageFileBytes) {
        page.reason = QStringLiteral("the file is larger than 2 GiB");
        return page;
    }
    if (!HasSignature(in, loader, &page.reason))
        return page;
    bool ok = false;
    try {
        switch (loader) {
        case TPageLoader::LoadJPG:
            ok = DecodeJpeg(in, &page.bitmap, &page.reason, admit);
            break;
        case TPageLoader::LoadPNG:
            ok = DecodePng(in, &page.bitmap, &page.reason, admit);
            break;
        case TPageLoader::LoadTIF:
            ok = DecodeTiff(in, &page.bitmap, &page.reason, admit);
            break;
        case TPageLoader::LoadGIF:
            ok = DecodeGif(in, &page.bitmap, &page.reason, admit);
            break;
        case TPageLoader::LoadBMPFile:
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
    page.status = ok ? TDecodeStatus::Ok : TDecodeStatus::CannotDecode;
    return page;
}

TDecodedPage DecodePageBytes(const QByteArray& bytes, TPageLoader loader) {
    MemorySource in(bytes);
    return DecodePageSource(in, loader);
}

TDecodedPage DecodePageFile(const QString& path, TPageLoader loader) {
    InputFile file;
    TDecodedPage page;
    if (!file.open(path, &page.reason)) {
        page.status = TDecodeStatus::CannotOpen;
        return page;
    }
    return DecodePageSource(file, loader);
}

} // namespace tilvane::core
