#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tilvane::core {

/// An INI file held in memory and changed key by key with the rules of the private-profile
/// files: sections in square brackets, one key=value per line, section and key names compared
/// without regard to letter case, the first matching section and key win. Writing a key
/// replaces its line, or adds it after the last entry of its section, or adds the section at
/// the end of the file. Lines that are neither a section nor a key are kept as they are and
/// ignored on reading.
///
/// The file is read once by the constructor (UTF-8, "\n" or "\r\n" line ends). A missing
/// file, one that cannot be read or one larger than kMaxFileBytes reads as empty, so every key
/// gives its default; writing then starts a new file. save() replaces the file atomically.
class IniFile {
  public:
    static constexpr qint64 kMaxFileBytes = 1024 * 1024;

    explicit IniFile(const QString& path);
    /// A file with no path whose text is `bytes`, as the constructor would have read it.
    static IniFile fromBytes(const QByteArray& bytes);

    const QString& path() const { return path_; }

    /// The value of the key with surrounding blanks removed, or `def` when the key is missing.
    QString readString(const QString& section, const QString& key, const QString& def) const;
    /// A decimal 32-bit integer (optional sign); anything else, or a missing key, gives `def`.
    int readInteger(const QString& section, const QString& key, int def) const;
    /// True for any integer other than 0; a missing or non-integer value gives `def`.
    bool readBool(const QString& section, const QString& key, bool def) const;

    /// Sets the key in memory. A value is one line: CR and LF in it become blanks.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    /// Writes 1 or 0.
    void writeBool(const QString& section, const QString& key, bool value);

    /// Writes the lines to a temporary file in the same folder and renames it over the file.
    /// False when that failed; the file on disk is then unchanged.
    bool save() const;

    /// The file's lines as they would be saved (for tests and diagnostics).
    const QStringList& lines() const { return lines_; }
    /// The bytes save() writes.
    QByteArray toBytes() const;

  private:
    struct Range {
        qsizetype header = -1; ///< index of the "[section]" line, -1 when missing
        qsizetype end = -1;    ///< index after the section's last line
    };
    Range findSection(const QString& section) const;
    qsizetype findKey(const Range& range, const QString& key) const;
    void parse(const QByteArray& bytes);

    QString path_;
    QStringList lines_;
};

} // namespace tilvane::core
