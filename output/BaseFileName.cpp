/*
 * Builds and checks file names for scanned pages, stamp splits and output files, as plain string
 * work on QString. Page paths are split at their last "/" or "\", so Windows and POSIX paths are
 * treated alike. GetBaseFileName uses PadLeft to give page numbers a fixed width.
 */
#include "BaseFileName.h"

#include "output/OutputFormat.h"

#include <algorithm>

namespace tilvane::output {

namespace {
constexpr int kMaxValueSize = 255;

// Each lastIndexOf gives -1 when its separator is absent, so a name without separators gives -1.
// Callers add 1 and get 0: the whole name for the base name, and "" for the folder.
qsizetype LastSeparator(const QString& path) {
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}
} // namespace

// Example: "42" with size 5 and fill '0' gives "00042", while "123456" with size 5 gives "12345".
// Any size of 0 or less gives "".
QString PadLeft(const QString& text, int size, QChar fill) {
    if (size <= 0)
        return QString();
    QString padded = text;
    if (padded.size() < size)
        padded.prepend(QString(size - padded.size(), fill));
    if (padded.size() > size)
        padded.truncate(size);
    return padded;
}

QString GetBaseFileName(const core::BaseNameSettings& names) {
    const int size = std::min(names.ValueSize, kMaxValueSize);
    return names.NameBase.trimmed() + PadLeft(QString::number(names.NextValue), size, u'0') +
           QStringLiteral(".jpg");
}

QString PageBaseName(const QString& pageName) {
    QString name = pageName.mid(LastSeparator(pageName) + 1);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return name;
}

QString PageFolder(const QString& pageName) {
    return pageName.left(LastSeparator(pageName) + 1);
}

QString AutomaticSplitName(const QString& pageName, int k, int fileFormat) {
    return PageBaseName(pageName) + QLatin1Char('_') + QString::number(k) +
           FormatExtension(fileFormat);
}

bool IsValidFileName(const QString& name) {
    if (name.isEmpty())
        return false;
    static const QString forbidden = QStringLiteral("\"*/:<>?\\|");
    return std::none_of(name.begin(), name.end(),
                        [](QChar c) { return forbidden.contains(c); });
}

QString ChangeExtension(const QString& name, const QString& extension) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return name;
    // "scan.tif" with "jpg" gives "scan.jpg"; the dot is kept from the name.
    return name.left(dot + 1) + extension;
}

} // namespace tilvane::output
