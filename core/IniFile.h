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
/// The file is read once by the constructor ("\n" or "\r\n" line ends). Its text keeps
/// every byte: UTF-8 is read as such and a byte that is not UTF-8 is carried as
/// DecodeFileName carries it in a file name, and written back as that byte. A missing file,
/// one that cannot be read or one larger than kMaxFileBytes reads as empty, so every key
/// gives its default; writing then starts a new file. save() replaces the file atomically.
class IniFile {
  public:
    static constexpr qint64 kMaxFileBytes = 1024 * 1024;

    /// How the file was found.
    enum class Reading {
        Missing, ///< no path, or no file of that name: the first start
        Whole,   ///< every line read and understood
        Damaged, ///< there, but not readable whole; damage() says why
    };

    explicit IniFile(const QString& path);
    /// A file with no path whose text is `bytes`, as the constructor would have read it.
    static IniFile fromBytes(const QByteArray& bytes);

    const QString& path() const { return path_; }

    /// Whole means every line is blank, a comment (";" or "#" first), a "[section]" header
    /// with nothing after its "]", or a key=value entry under a section header: what this
    /// class writes, and what a careful hand edit leaves. Anything else, a file that cannot be
    /// read or one larger than kMaxFileBytes is Damaged (the readers still give what they
    /// find, or the defaults).
    Reading reading() const { return reading_; }
    /// What is wrong with a Damaged file, in plain words ("line 3 is not a setting").
    const QString& damage() const { return damage_; }
    /// The names of the section headers, in the order of the file.
    QStringList sectionNames() const;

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
    void checkLines();
    void setDamage(const QString& damage);

    QString path_;
    QStringList lines_;
    Reading reading_ = Reading::Missing;
    QString damage_;
};

} // namespace tilvane::core
