/*
 * Builds the record written with each stamp from the workspace's current page and one of its
 * splits. The StampMeasure helpers supply its size, angle, turn and DPI, and the remaining
 * functions give the time and the text forms the record is written with.
 */
#include "StampRecord.h"

#include <QFileInfo>

namespace tilvane::output {

StampRecord DescribeStamp(const core::Workspace& ws, int index, const QString& file,
                          const QDateTime& when) {
    // index must lie within ws.doc.Splits; it is cast and used here without a range check.
    const core::StampFrame& f = ws.doc.Splits[static_cast<std::size_t>(index)];
    StampRecord r;
    r.file = file;
    r.page = QFileInfo(ws.doc.PageName).fileName();
    r.pageNumber = 1; // pages are read from the first image of a file
    r.mm = MeasureStamp(f, ws.doc.PageDPI);
    r.angle = SignedAngle(f);
    r.turn = TurnDegrees(f.rotate);
    r.flipHorizontal = f.fliphorz;
    r.flipVertical = f.flipvert;
    r.dpi = StampDPI(f, ws.doc.PageDPI);
    // XML cannot hold the other control characters; a pasted one would cost the whole packet.
    for (const QChar c : f.description.left(core::kMaxDescriptionLength))
        if (c.unicode() >= 0x20 || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
            c == QLatin1Char('\r'))
            r.description += c;
    r.written = when;
    return r;
}

QDateTime WrittenNow() {
    bool ok = false;
    const qint64 epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&ok);
    if (ok && epoch >= 0)
        return QDateTime::fromSecsSinceEpoch(epoch, Qt::UTC);
    return QDateTime::currentDateTime();
}

QString FlipText(bool horizontal, bool vertical) {
    if (horizontal && vertical)
        return QStringLiteral("horizontal and vertical");
    if (horizontal)
        return QStringLiteral("horizontal");
    if (vertical)
        return QStringLiteral("vertical");
    return QStringLiteral("none");
}

QString IsoDateTime(const QDateTime& when) {
    // ISODate text of a local time carries no offset; converting the time to a fixed offset equal
    // to its own makes the offset appear.
    return when.toOffsetFromUtc(when.offsetFromUtc()).toString(Qt::ISODate);
}

} // namespace tilvane::output
