/*
 * Picks the encoder for a stamp file format. Any exception from the encoders is kept inside and
 * turned into a reason string with a false result.
 */
#include "EncodeImage.h"

#include "output/GifEncoder.h"
#include "output/JpegEncoder.h"
#include "output/PngEncoder.h"
#include "output/TiffEncoder.h"

#include <exception>
#include <new>

namespace tilvane::output {

bool EncodeImage(const detect::Bitmap24& bitmap, core::StampFileFormat format, int jpgQuality,
                 int dpi, QByteArray* out, QString* reason, const EmbeddedMetadata& meta) {
    try {
        switch (format) {
        case core::StampFileFormat::sffTIFF:
            return EncodeTiff(bitmap, dpi, out, reason, &meta);
        case core::StampFileFormat::sffPNG:
            return EncodePng(bitmap, dpi, out, reason, &meta);
        case core::StampFileFormat::sffGIF:
            return EncodeGif(bitmap, out, reason);
        case core::StampFileFormat::sffJPEG:
            // JPEG leaves the switch, so a format value outside the enumeration also reaches the
            // JPEG encoder below.
            break;
        }
        return EncodeJpeg(bitmap, jpgQuality, dpi, out, reason, &meta);
    } catch (const std::bad_alloc&) {
        *reason = QStringLiteral("not enough memory to encode the image");
    } catch (const std::exception& e) {
        *reason = QString::fromLocal8Bit(e.what());
    }
    // After an exception, clearing out drops any bytes an encoder wrote before it threw.
    out->clear();
    return false;
}

} // namespace tilvane::output
