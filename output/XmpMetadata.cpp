/*
 * Builds an XMP packet from a StampRecord with exiv2, holding one process-wide mutex for the whole
 * call. The one-time set-up and namespace registration happen inside that lock, and the exit
 * handler takes the same lock before it tears the toolkit down. Any failure, whether a nonzero
 * result from encode or an exception, gives an empty array and sets `reason` when one is given.
 */
#include "XmpMetadata.h"

#include <exiv2/exiv2.hpp>

#include <cstdlib>
#include <mutex>
#include <string>

namespace tilvane::output {

namespace {

/// exiv2's XMP toolkit and its namespace registry are process-wide.
std::mutex& ExivMutex() {
    static std::mutex m;
    return m;
}

void InitialiseOnce() {
    static std::once_flag once;
    // This runs only from XmpPacket, which already holds the mutex, so setting up cannot overlap a
    // packet being built.
    std::call_once(once, [] {
        Exiv2::XmpParser::initialize();
        Exiv2::XmpProperties::registerNs(kStampXmpNamespace, "tilvane");
        // The toolkit and the registered namespace are given back before the library's own
        // statics go at exit; left to them, the namespace's strings are lost.
        std::atexit([] {
            // Taking the same mutex keeps termination from running while a packet is being
            // encoded.
            std::lock_guard<std::mutex> lock(ExivMutex());
            Exiv2::XmpParser::terminate();
        });
    });
}

std::string Utf8(const QString& s) {
    // toStdString gives UTF-8, which is what exiv2 stores in XMP text.
    return s.toStdString();
}

std::string Number(double v, int decimals) {
    QString text = QString::number(v, 'f', decimals);
    // The text is negative zero when every character besides the sign and the point is '0': -0.04
    // at one decimal gives "-0.0", four characters with two zeros, so the sign is dropped.
    if (text.startsWith(QLatin1Char('-')) && text.count(QLatin1Char('0')) == text.size() - 2)
        text.remove(0, 1); // "-0.0"
    return text.toStdString();
}

} // namespace

QByteArray XmpPacket(const StampRecord& r, QString* reason) {
    std::lock_guard<std::mutex> lock(ExivMutex());
    try {
        InitialiseOnce();
        Exiv2::XmpData xmp;
        const std::string when = Utf8(IsoDateTime(r.written));
        xmp["Xmp.xmp.CreatorTool"] = "Tilvane";
        xmp["Xmp.xmp.CreateDate"] = when;
        xmp["Xmp.xmp.MetadataDate"] = when;
        xmp["Xmp.dc.source"] = Utf8(r.page);
        if (!r.description.isEmpty()) {
            // A language alternative cannot be set through operator[], so it is added with its
            // key.
            Exiv2::LangAltValue description;
            description.value_["x-default"] = Utf8(r.description);
            xmp.add(Exiv2::XmpKey("Xmp.dc.description"), &description);
        }
        xmp["Xmp.tilvane.SourcePage"] = Utf8(r.page);
        xmp["Xmp.tilvane.PageNumber"] = std::to_string(r.pageNumber);
        xmp["Xmp.tilvane.CentreXmm"] = Number(r.mm.centreX, 1);
        xmp["Xmp.tilvane.CentreYmm"] = Number(r.mm.centreY, 1);
        xmp["Xmp.tilvane.WidthMm"] = Number(r.mm.width, 1);
        xmp["Xmp.tilvane.HeightMm"] = Number(r.mm.height, 1);
        xmp["Xmp.tilvane.AngleDegrees"] = Number(r.angle, 2);
        xmp["Xmp.tilvane.TurnDegrees"] = std::to_string(r.turn);
        // Flags are stored as the text "True" or "False".
        xmp["Xmp.tilvane.FlipHorizontal"] = r.flipHorizontal ? "True" : "False";
        xmp["Xmp.tilvane.FlipVertical"] = r.flipVertical ? "True" : "False";
        xmp["Xmp.tilvane.DPI"] = std::to_string(r.dpi);
        std::string packet;
        // Any nonzero result from encode counts as failure; the packet has no wrapper and no
        // padding.
        if (Exiv2::XmpParser::encode(packet, xmp,
                                     Exiv2::XmpParser::useCompactFormat |
                                         Exiv2::XmpParser::omitPacketWrapper) != 0) {
            if (reason)
                *reason = QStringLiteral("the metadata could not be encoded");
            return {};
        }
        return QByteArray::fromStdString(packet);
    } catch (const std::exception& e) {
        if (reason)
            *reason = QString::fromLocal8Bit(e.what());
    }
    return {};
}

} // namespace tilvane::output
