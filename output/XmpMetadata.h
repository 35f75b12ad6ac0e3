#pragma once

#include "output/StampRecord.h"

#include <QByteArray>
#include <QString>

namespace tilvane::output {

/// The namespace of the stamp's own XMP properties, prefix "tilvane".
inline constexpr char kStampXmpNamespace[] = "http://ns.tilvane.example/stamp/1.0/";

/// An XMP packet (UTF-8, compact, without padding or wrapper) describing a written stamp:
/// xmp:CreatorTool "Tilvane", xmp:CreateDate and xmp:MetadataDate (the time written),
/// dc:source (the page's file name), dc:description (x-default, only when there is one), and
/// in the stamp namespace SourcePage, PageNumber, CentreXmm, CentreYmm, WidthMm, HeightMm
/// (one decimal), AngleDegrees (two decimals, positive clockwise), TurnDegrees (clockwise),
/// FlipHorizontal, FlipVertical (True/False) and DPI. Made with exiv2, which is not safe for
/// use from several threads at once; calls are serialised here. Empty with `reason` set
/// when exiv2 fails.
QByteArray XmpPacket(const StampRecord& record, QString* reason = nullptr);

} // namespace tilvane::output
