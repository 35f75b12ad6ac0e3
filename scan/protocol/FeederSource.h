#pragma once

#include <QString>
#include <QStringList>

namespace tilvane::scan {

/// Whether a word of a device's "source" list names its document feeder. Backends spell it
/// their own way ("Automatic Document Feeder", "ADF", "ADF Front", "ADF Duplex", "Document
/// Feeder"), so it is matched loosely: the word "ADF" or the word "feeder", letter case ignored.
bool IsFeederSource(const QString& source);

/// The device's own word for its feeder, to set as it is; empty when the list has none. A
/// feeder that scans one side is preferred to one that scans both (which would make two pages
/// of every sheet).
QString FeederSourceOf(const QStringList& sources);

/// How a sheet of a feeder scan starts, from what sane_start answered: the scanner process
/// and its tests share this one reading of the end of the stack.
enum class SheetStart {
    Read,       ///< a sheet is there: read it
    EndOfStack, ///< no more sheets after at least one: the scan is complete
    Empty,      ///< no sheet at all: the feeder is empty
    Cancelled,
    Failed,
};
/// `noDocs`: sane_start said there are no documents; `good`: it started; `cancelled`: it
/// was cancelled. `sheetsRead` sheets have been read before this start.
SheetStart ClassifySheetStart(bool good, bool noDocs, bool cancelled, int sheetsRead);

} // namespace tilvane::scan
