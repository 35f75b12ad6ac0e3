#pragma once

#include <QByteArray>

namespace tilvane::output {

/// What a stamp file carries besides its pixels and resolution. Both parts are written as
/// they are, in every format that has a place for them; GIF has none.
struct EmbeddedMetadata {
    QByteArray iccProfile; ///< the page's colour profile, byte for byte; empty for none
    QByteArray xmpPacket;  ///< an XMP packet (UTF-8 XML, see XmpMetadata); empty for none
};

/// The XMP packet's identifier in a JPEG APP1 segment, with its terminating zero.
inline constexpr char kJpegXmpIdentifier[] = "http://ns.adobe.com/xap/1.0/";
/// The PNG iTXt keyword that holds an XMP packet.
inline constexpr char kPngXmpKeyword[] = "XML:com.adobe.xmp";

} // namespace tilvane::output
