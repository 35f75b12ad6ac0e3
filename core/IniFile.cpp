#include "core/IniFile.h"

#include "core/FileName.h"
#include "core/FileSystem.h"
#include "core/InputFile.h"

#include <QSaveFile>

#include <cerrno>

#include <sys/stat.h>

namespace tilvane::core {

namespace {

/// The name of a "[name]" line, or a null string when the line is no section header.
QString SectionName(const QString& line) {
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return {};
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return {};
    const QString name = t.mid(1, close - 1).trimmed();
    return name.isNull() ? QStringLiteral("") : name;
}

bool IsSectionHeader(const QString& line) {
    return !SectionName(line).isNull();
}

/// Splits "key=value" at the first "="; false for a line without one.
bool SplitEntry(const QString& line, QString* key, QString* value) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    if (key)
        *key = line.left(eq).trimmed();
    if (value) {
        // A value is one line: a carriage return inside it reads as the blank the writer
        // would put there.
        *value = line.mid(eq + 1).trimmed();
        value->replace(QLatin1Char('\r'), QLatin1Char(' '));
    }
    return true;
}

bool SameName(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

} // namespace

IniFile::IniFile(const QString& path) : path_(path) {
    if (path_.isEmpty())
        return;
    // A dangling link counts as missing as well: there is nothing behind it to lose.
    struct stat st {};
    if (::stat(EncodeFileName(path_).constData(), &st) != 0 && errno == ENOENT)
        return;
    // Regular files only: a settings name that is a pipe must not hang the start.
    InputFile file;
    QString reason;
    if (!file.open(path_, &reason)) {
        setDamage(QStringLiteral("it cannot be read (%1)").arg(reason));
        return;
    }
    if (file.size() > kMaxFileBytes) {
        setDamage(QStringLiteral("it is larger than 1 MiB"));
        return;
    }
    // The size was taken when the file was opened; growth since then is not read.
    QByteArray bytes(file.size(), Qt::Uninitialized);
    const qint64 read = file.readAt(0, bytes.data(), bytes.size());
    if (read != bytes.size()) {
        setDamage(QStringLiteral("it could not be read to its end"));
        return;
    }
    parse(bytes);
}

IniFile IniFile::fromBytes(const QByteArray& bytes) {
    IniFile ini{QString()};
    if (bytes.size() <= kMaxFileBytes)
        ini.parse(bytes);
    else
        ini.setDamage(QStringLiteral("it is larger than 1 MiB"));
    return ini;
}

void IniFile::setDamage(const QString& damage) {
    reading_ = Reading::Damaged;
    damage_ = damage;
}

void IniFile::checkLines() {
    reading_ = Reading::Whole;
    bool inSection = false;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const QString t = lines_.at(i).trimmed();
        const QString number = QString::number(i + 1);
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
            continue;
        if (t.startsWith(QLatin1Char('['))) {
            // "[name]" and nothing else: a header cut short or run into other text is one
            // whose keys would be read into the wrong section.
            if (!t.endsWith(QLatin1Char(']')) || t.indexOf(QLatin1Char(']')) != t.size() - 1 ||
                SectionName(t).isEmpty()) {
                setDamage(QStringLiteral("line %1 is a damaged section header").arg(number));
                return;
            }
            inSection = true;
            continue;
        }
        QString key;
        if (!SplitEntry(t, &key, nullptr) || key.isEmpty()) {
            setDamage(QStringLiteral("line %1 is not a setting").arg(number));
            return;
        }
        if (!inSection) {
            setDamage(QStringLiteral("line %1 stands before any section").arg(number));
            return;
        }
    }
}

QStringList IniFile::sectionNames() const {
    QStringList names;
    for (const QString& line : lines_) {
        const QString name = SectionName(line);
        if (!name.isNull())
            names << name;
    }
    return names;
}

void IniFile::parse(const QByteArray& bytes) {
    // Values such as folder names are bytes on this system; a byte that is not UTF-8 must
    // come back as itself when the file is written again.
    QString text = DecodeFileName(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    lines_ = text.split(QLatin1Char('\n'));
    // A final line end leaves one empty piece that is not a line of the file.
    if (!lines_.isEmpty() && lines_.last().isEmpty())
        lines_.removeLast();
    for (QString& line : lines_)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    checkLines();
}

IniFile::Range IniFile::findSection(const QString& section) const {
    Range r;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const QString name = SectionName(lines_.at(i));
        if (!name.isNull() && SameName(name, section)) {
            r.header = i;
            break;
        }
    }
    if (r.header < 0)
        return r;
    r.end = r.header + 1;
    while (r.end < lines_.size() && !IsSectionHeader(lines_.at(r.end)))
        ++r.end;
    return r;
}

qsizetype IniFile::findKey(const Range& range, const QString& key) const {
    if (range.header < 0)
        return -1;
    QString name;
    for (qsizetype i = range.header + 1; i < range.end; ++i)
        if (SplitEntry(lines_.at(i), &name, nullptr) && SameName(name, key))
            return i;
    return -1;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    const qsizetype i = findKey(findSection(section), key);
    if (i < 0)
        return def;
    QString value;
    SplitEntry(lines_.at(i), nullptr, &value);
    return value;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const {
    const qsizetype i = findKey(findSection(section), key);
    if (i < 0)
        return def;
    QString value;
    SplitEntry(lines_.at(i), nullptr, &value);
    // Plain decimal only: no hexadecimal prefixes, no exponents, no trailing text.
    for (qsizetype k = 0; k < value.size(); ++k) {
        const QChar c = value.at(k);
        const bool sign = k == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+'));
        if (!sign && (c < QLatin1Char('0') || c > QLatin1Char('9')))
            return def;
    }
    bool ok = false;
    const int result = value.toInt(&ok, 10);
    return ok ? result : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const {
    // Any integer other than 0 is true; the default passes through the integer reading.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    QString oneLine = value;
    oneLine.replace(QLatin1Char('\r'), QLatin1Char(' '));
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString entry = key + QLatin1Char('=') + oneLine;

    const Range range = findSection(section);
    if (range.header < 0) {
        lines_.append(QLatin1Char('[') + section + QLatin1Char(']'));
        lines_.append(entry);
        return;
    }
    const qsizetype existing = findKey(range, key);
    if (existing >= 0) {
        lines_[existing] = entry;
        return;
    }
    // After the last non-blank line of the section, so that blank lines separating it from
    // the next section stay where they are.
    qsizetype at = range.end;
    while (at > range.header + 1 && lines_.at(at - 1).trimmed().isEmpty())
        --at;
    lines_.insert(at, entry);
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QByteArray IniFile::toBytes() const {
    QByteArray bytes;
    for (const QString& line : lines_) {
        bytes += EncodeFileName(line);
        bytes += '\n';
    }
    return bytes;
}

bool IniFile::save() const {
    IgnoreFileSizeSignal();
    QSaveFile file(path_);
    file.setDirectWriteFallback(false);
    // Unbuffered, so that a short write (disk full, file-size limit) shows in write()'s
    // result: a buffered QSaveFile can lose it while flushing and still commit.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray bytes = toBytes();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace tilvane::core
