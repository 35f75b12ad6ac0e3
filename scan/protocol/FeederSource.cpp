/*
 * Picks the word a device uses for its document feeder, preferring a feeder that scans one side.
 * It also turns what sane_start reported for a sheet into a SheetStart, checking a good start
 * first, then cancellation, then no documents.
 */
#include "FeederSource.h"

#include <QRegularExpression>

namespace tilvane::scan {

bool IsFeederSource(const QString& source) {
    static const QRegularExpression feeder(QStringLiteral("\\b(adf|feeder)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    return feeder.match(source).hasMatch();
}

QString FeederSourceOf(const QStringList& sources) {
    QString both;
    for (const QString& s : sources) {
        if (!IsFeederSource(s))
            continue;
        // A feeder word that names neither duplex nor back ends the search at once: from "ADF
        // Duplex", "ADF Front" the result is "ADF Front".
        if (!s.contains(QStringLiteral("duplex"), Qt::CaseInsensitive) &&
            !s.contains(QStringLiteral("back"), Qt::CaseInsensitive))
            return s;
        if (both.isEmpty())
            both = s;
    }
    return both;
}

SheetStart ClassifySheetStart(bool good, bool noDocs, bool cancelled, int sheetsRead) {
    if (good)
        return SheetStart::Read;
    if (cancelled)
        return SheetStart::Cancelled;
    // No documents before any sheet was read means the feeder was empty; after one or more, the
    // stack has ended.
    if (noDocs)
        return sheetsRead > 0 ? SheetStart::EndOfStack : SheetStart::Empty;
    return SheetStart::Failed;
}

} // namespace tilvane::scan
