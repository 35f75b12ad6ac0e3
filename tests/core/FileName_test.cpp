/*
 * Tests the conversion between raw file-name bytes and Qt text. DecodeFileName keeps valid UTF-8
 * as characters and turns each other byte into one escape unit, and EncodeFileName restores the
 * exact bytes. RecoverFileName gives back the on-disk bytes of a name that a file dialog showed
 * with replacement characters, and DisplayFileName shows escapes as that character. InputFile must
 * refuse anything that is not a regular file before opening it, and must open a name holding a
 * byte that is not UTF-8.
 */
#include "core/FileName.h"
#include "core/FileSystem.h"
#include "core/InputFile.h"

#include "core/ReadImageDPI.h"
#include <QFile>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tilvane::core;

namespace {

// Builds the unit the tests expect for a byte that cannot be read as UTF-8: 0xDC00 plus the byte,
// so 0xE9 becomes U+DCE9.
QString Escaped(unsigned char byte) {
    return QString(QChar(static_cast<char16_t>(0xDC00 + byte)));
}

} // namespace

TEST(FileName, BytesThatAreNotUtf8SurviveTheWayThroughAText) {
    // Each pair must convert both ways, bytes to text and text back to the same bytes; a sequence
    // that has the form of UTF-8 but is not allowed (overlong, a surrogate, above U+10FFFF, cut
    // short) is escaped byte by byte.
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"page.jpg", QStringLiteral("page.jpg")},
        {"caf\xC3\xA9", QStringLiteral("caf") + QChar(0xE9)},            // UTF-8
        {"caf\xE9", QStringLiteral("caf") + Escaped(0xE9)},              // Latin-1
        {"\xF0\x9F\x98\x80", QString::fromUtf8("\xF0\x9F\x98\x80")},     // beyond 16 bits
        {"\xC0\xAF", Escaped(0xC0) + Escaped(0xAF)},                     // overlong "/"
        {"\xED\xA0\x80", Escaped(0xED) + Escaped(0xA0) + Escaped(0x80)}, // a surrogate
        {"\xF4\x90\x80\x80", Escaped(0xF4) + Escaped(0x90) + Escaped(0x80) + Escaped(0x80)},
        {"a\xE2\x82", QStringLiteral("a") + Escaped(0xE2) + Escaped(0x82)}, // cut short
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(DecodeFileName(c.bytes), c.text);
        EXPECT_EQ(EncodeFileName(c.text), c.bytes);
    }
    // The fixed seed makes a failing round repeat; names are 0 to 11 bytes long and about half
    // their bytes lie in 0x80 to 0xFF, so broken sequences are frequent.
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes(static_cast<qsizetype>(random() % 12), '\0');
        for (char& b : bytes)
            b = static_cast<char>(random() % 2 ? 0x80 + random() % 128 : random() % 256);
        // ASSERT stops at the first failing round instead of printing up to 2000 failures.
        ASSERT_EQ(EncodeFileName(DecodeFileName(bytes)), bytes) << bytes.toHex().toStdString();
    }
    // A lone surrogate that stands for no byte has no bytes of its own.
    EXPECT_EQ(EncodeFileName(QString(QChar(0xD800))), QByteArray("\xEF\xBF\xBD"));
}

TEST(InputFile, NamesThatAreNoRegularFileAreRefusedWithoutWaiting) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pipe = dir.filePath(QStringLiteral("page.jpg"));
    // The pipe carries an image extension, so only the kind of file can make the open fail.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Opening a pipe for reading waits for a writer: this would hang without the check.
    const struct {
        QString path;
        const char* reason;
    } cases[] = {
        {pipe, "not a regular file (a named pipe)"},
        {QStringLiteral("/dev/zero"), "not a regular file (a device)"},
        {dir.path(), "not a regular file (a folder)"},
        {dir.filePath(QStringLiteral("missing.jpg")), "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        InputFile file;
        QString reason;
        EXPECT_FALSE(file.open(c.path, &reason));
        EXPECT_EQ(reason, QString::fromLatin1(c.reason));
        EXPECT_EQ(ReadImageDPI(c.path), std::nullopt);
    }

    // A name with a Latin-1 byte opens the file of that name.
    const QByteArray latin1 = QFile::encodeName(dir.path()) + "/p\xE4ge.jpg";
    const int fd = ::open(latin1.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "\xFF\xD8", 2), 2);
    ::close(fd);
    InputFile file;
    QString reason;
    // The text holds an escape unit for 0xE4, and the open succeeds only if that unit becomes the
    // single byte on disk again.
    ASSERT_TRUE(file.open(DecodeFileName(latin1), &reason)) << reason.toStdString();
    EXPECT_EQ(file.size(), 2);
}

TEST(FileName, ANameFromAFileDialogGetsItsBytesBack) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray root = EncodeFileName(dir.path());
    ASSERT_EQ(::mkdir((root + "/caf\xE9").constData(), 0700), 0);
    const int fd = ::open((root + "/caf\xE9/p\xFF.jpg").constData(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // Both bytes are invalid UTF-8, so both folders show as "a" followed by the same replacement
    // character.
    for (const char* twin : {"/a\xE9", "/a\xE8"}) // two names that look alike
        ASSERT_EQ(::mkdir((root + twin).constData(), 0700), 0);

    const QString shown = QString(QChar::ReplacementCharacter);
    const QString base = dir.path();
    const struct {
        QString fromDialog;
        QByteArray bytes;
    } cases[] = {
        {base + "/caf" + shown + "/p" + shown + ".jpg", root + "/caf\xE9/p\xFF.jpg"},
        // A name typed for saving stays as typed; its folder gets its bytes back.
        {base + "/caf" + shown + "/new" + shown + ".jpg", root + "/caf\xE9/new\xEF\xBF\xBD.jpg"},
        {base + "/caf" + shown, root + "/caf\xE9"},
        // Two entries look the same: no guess.
        {base + "/a" + shown, root + "/a\xEF\xBF\xBD"},
        {base + "/plain.jpg", root + "/plain.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        EXPECT_EQ(EncodeFileName(RecoverFileName(c.fromDialog)), c.bytes);
    }
    // The valid é stays as it is, while the escaped 0xE9 is shown as the replacement character.
    EXPECT_EQ(DisplayFileName(DecodeFileName("caf\xE9 \xC3\xA9")),
              QStringLiteral("caf") + shown + QStringLiteral(" ") + QChar(0xE9));
}
