#include "DecodePage.h"

#include "core/BmpCodec.h"
#include "core/GifDecoder.h"
#include "core/JpegDecoder.h"
#include "core/PngDecoder.h"
#include "core/TiffDecoder.h"

#include <QFile>

#include <exception>
#include <new>

namespace tilvane::core {

TDecodedPage DecodePageBytes(const QByteArray& bytes, TPageLoader loader) {
    TDecodedPage page;
    bool ok = false;
    try {
        switch (loader) {
        case TPageLoader::LoadJPG:
            ok = DecodeJpeg(bytes, &page.bitmap, &page.reason);
            break;
        case TPageLoader::LoadPNG:
            ok = DecodePng(bytes, &page.bitmap, &page.reason);
            break;
        case TPageLoader::LoadTIF:
            ok = DecodeTiff(bytes, &page.bitmap, &page.reason);
            break;
        case TPageLoader::LoadGIF:
            ok = DecodeGif(bytes, &page.bitmap, &page.reason);
            break;
        case TPageLoader::LoadBMPFile:
            ok = DecodeBmp(bytes, &page.bitmap, &page.reason);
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

TDecodedPage DecodePageFile(const QString& path, TPageLoader loader) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        TDecodedPage page;
        page.status = TDecodeStatus::CannotOpen;
        page.reason = file.errorString();
        return page;
    }
    if (file.size() > kMaxPageFileBytes) {
        TDecodedPage page;
        page.reason = QStringLiteral("the file is larger than 2 GiB");
        return page;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        TDecodedPage page;
        page.reason = file.errorString();
        return page;
    }
    return DecodePageBytes(bytes, loader);
}

} // namespace tilvane::core
