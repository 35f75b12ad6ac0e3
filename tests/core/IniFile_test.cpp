/*
 * Tests IniFile against files written byte for byte. A write replaces a key's line or adds the key
 * to its section; a read matches names regardless of case and takes the first match. Numbers and
 * booleans fall back to the default on anything that is not a strict decimal. Saving keeps every
 * value on one line, an oversized file reads as empty, and a missing folder is not created. The
 * fixture gives each test its own temporary folder with raw read and write helpers.
 */
#include "core/IniFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tilvane::core;

namespace {

class IniFileTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString path() const { return dir_.path() + QStringLiteral("/test.ini"); }

    // The QFile is closed when it goes out of scope, so the bytes are on disk before the IniFile
    // under test opens the path.
    void writeRaw(const QByteArray& bytes) const {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray readRaw() const {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
};

// The comment, the line without "=", the blank line and the spacing of untouched lines must
// survive. B keeps its place but is rewritten as "B=20", "new" goes right after the section's last
// key, and an unknown section is added at the end.
TEST_F(IniFileTest, WritingAKeyReplacesItsLineOrAppendsToItsSectionOrAddsTheSection) {
    writeRaw("; settings\n"
             "[One]\n"
             "a=1\n"
             "garbage line\n"
             "b = 2\n"
             "\n"
             "[Two]\n"
             "c=3\n");
    IniFile ini(path());
    ini.writeInteger(QStringLiteral("one"), QStringLiteral("B"), 20); // names ignore case
    ini.writeString(QStringLiteral("One"), QStringLiteral("new"), QStringLiteral("x"));
    ini.writeBool(QStringLiteral("Three"), QStringLiteral("d"), true);
    ini.writeBool(QStringLiteral("Two"), QStringLiteral("e"), false);
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(readRaw(), QByteArray("; settings\n"
                                    "[One]\n"
                                    "a=1\n"
                                    "garbage line\n"
                                    "B=20\n"
                                    "new=x\n"
                                    "\n"
                                    "[Two]\n"
                                    "c=3\n"
                                    "e=0\n"
                                    "[Three]\n"
                                    "d=1\n"));
}

// The file starts with a UTF-8 byte order mark and uses CRLF line ends; "[broken" has no closing
// bracket, so the lines under it still belong to Params.
TEST_F(IniFileTest, ReadingIgnoresCaseBlanksAndGarbageAndTakesTheFirstMatch) {
    writeRaw("\xEF\xBB\xBF"
             "key=outside any section\r\n"
             "[ Params ]\r\n"
             "no equals sign\r\n"
             "[broken\r\n"
             "  Name  =  some value  \r\n"
             "name=second\r\n"
             "[params]\r\n"
             "Later=1\r\n");
    const IniFile ini(path());
    EXPECT_EQ(ini.readString(QStringLiteral("PARAMS"), QStringLiteral("name"), QStringLiteral("d")),
              QStringLiteral("some value"));
    // The key at the top lies outside every section, so it is not found in Params.
    EXPECT_EQ(ini.readString(QStringLiteral("Params"), QStringLiteral("key"), QStringLiteral("d")),
              QStringLiteral("d"));
    // The first section of that name is the one read.
    EXPECT_EQ(ini.readInteger(QStringLiteral("Params"), QStringLiteral("Later"), 7), 7);
}

TEST_F(IniFileTest, IntegersAreDecimal32BitAndAnythingElseGivesTheDefault) {
    struct Case {
        const char* stored;
        int expected;
    };
    // Only an optional sign and decimal digits in the 32-bit range, with blanks around them, are
    // read; hex, fractions, exponents, overflow and inner blanks all give the default 99.
    const Case cases[] = {
        {"12", 12},
        {" 7 ", 7},
        {"-1", -1},
        {"+5", 5},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", 99},
        {"-2147483649", 99},
        {"99999999999999999999", 99},
        {"abc", 99},
        {"12abc", 99},
        {"0x10", 99},
        {"$10", 99},
        {"1e3", 99},
        {"1.5", 99},
        {"", 99},
        {"-", 99},
        {"1 2", 99},
    };
    // One key per case, named k0, k1 and so on in array order, so the second loop can find each
    // key again by counting.
    QByteArray file = "[S]\n";
    int k = 0;
    for (const Case& c : cases)
        file += "k" + QByteArray::number(k++) + "=" + c.stored + "\n";
    writeRaw(file);
    const IniFile ini(path());
    k = 0;
    for (const Case& c : cases)
        EXPECT_EQ(ini.readInteger(QStringLiteral("S"), QStringLiteral("k%1").arg(k++), 99),
                  c.expected)
            << c.stored;
}

TEST_F(IniFileTest, BooleansAreTrueForEveryIntegerButZero) {
    writeRaw("[S]\nzero=0\ntwo=2\nminus=-1\nword=yes\n");
    const IniFile ini(path());
    EXPECT_FALSE(ini.readBool(QStringLiteral("S"), QStringLiteral("zero"), true));
    EXPECT_TRUE(ini.readBool(QStringLiteral("S"), QStringLiteral("two"), false));
    EXPECT_TRUE(ini.readBool(QStringLiteral("S"), QStringLiteral("minus"), false));
    // A value that is no integer gives the default, so "yes" reads as whatever default is passed.
    EXPECT_TRUE(ini.readBool(QStringLiteral("S"), QStringLiteral("word"), true));
    EXPECT_FALSE(ini.readBool(QStringLiteral("S"), QStringLiteral("word"), false));
    EXPECT_FALSE(ini.readBool(QStringLiteral("S"), QStringLiteral("missing"), false));
}

TEST_F(IniFileTest, AValueStaysOnOneLine) {
    IniFile ini(path());
    ini.writeString(QStringLiteral("S"), QStringLiteral("a"), QStringLiteral("x\n[S]\nb=1\r"));
    ASSERT_TRUE(ini.save());
    const IniFile back(path());
    // Only "[S]" and the single a= line remain: the line ends in the value started no new section
    // or key.
    EXPECT_EQ(back.lines().size(), 2);
    EXPECT_EQ(back.readInteger(QStringLiteral("S"), QStringLiteral("b"), -5), -5);
}

TEST_F(IniFileTest, AnOversizedFileReadsAsEmpty) {
    QByteArray big = "[S]\nk=5\n";
    // The key comes first, yet the whole file is ignored once it is longer than kMaxFileBytes.
    big += QByteArray(IniFile::kMaxFileBytes, ';');
    writeRaw(big);
    const IniFile ini(path());
    EXPECT_TRUE(ini.lines().isEmpty());
    EXPECT_EQ(ini.readInteger(QStringLiteral("S"), QStringLiteral("k"), 1), 1);
}

TEST_F(IniFileTest, SavingIntoAMissingFolderFailsWithoutCreatingAnything) {
    IniFile ini(dir_.path() + QStringLiteral("/missing/test.ini"));
    ini.writeInteger(QStringLiteral("S"), QStringLiteral("k"), 1);
    EXPECT_FALSE(ini.save());
    // save must not create the missing folder.
    EXPECT_FALSE(QFile::exists(dir_.path() + QStringLiteral("/missing")));
}

} // namespace
