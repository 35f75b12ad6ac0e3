#include "core/IniText.h"

#include <gtest/gtest.h>

using namespace tilvane::core;

namespace {

QString U(char16_t unit) {
    return QString(QChar(unit));
}

struct EscapeCase {
    QString plain;
    QString stored;
};

TEST(IniText, EncodeEscapesUnitsFrom730AndDecodeRestoresThem) {
    const EscapeCase cases[] = {
        {QString(), QString()},
        {QStringLiteral("C:/Album/"), QStringLiteral("C:/Album/")},
        {QStringLiteral("/home/u/") + U(1041) + QStringLiteral("/"),
         QStringLiteral("/home/u/*1041*/")},
        {U(729) + U(233) + U(127), U(729) + U(233) + U(127)}, // below 730: stored as they are
        {U(730), QStringLiteral("*730*")},
        {U(0xFFFF), QStringLiteral("*65535*")},
        {U(1041) + U(1042), QStringLiteral("*1041**1042*")},
        {QString::fromUtf8("\xF0\x9F\x98\x80"),
         QStringLiteral("*55357**56832*")}, // a surrogate pair
        // A star is escaped as well, or a folder named "*65*" would come back as "A".
        {QStringLiteral("/x/*65*/"), QStringLiteral("/x/*42*65*42*/")},
        {QStringLiteral("*"), QStringLiteral("*42*")},
        // A line end in a value would end the line; "*10*" read from a file must come back.
        {QStringLiteral("a\nb\r"), QStringLiteral("a*10*b*13*")},
    };
    for (const EscapeCase& c : cases) {
        EXPECT_EQ(EncodeIniText(c.plain), c.stored) << c.plain.toStdString();
        EXPECT_EQ(DecodeIniText(c.stored), c.plain) << c.stored.toStdString();
    }
}

TEST(IniText, DecodeReadsEscapesThisProgramNeverWrites) {
    EXPECT_EQ(DecodeIniText(QStringLiteral("x*65*y")), QStringLiteral("xAy"));
    // Six digits with the closing star right after them still form one escape.
    EXPECT_EQ(DecodeIniText(QStringLiteral("x*000065*y")), QStringLiteral("xAy"));
}

TEST(IniText, MalformedEscapeKeepsTheRestAsItStands) {
    const EscapeCase cases[] = {
        {QStringLiteral("*"), QStringLiteral("*")},
        {QStringLiteral("a*"), QStringLiteral("a*")},
        {QStringLiteral("a*12"), QStringLiteral("a*12")},   // no closing star
        {QStringLiteral("**"), QStringLiteral("**")},       // empty number
        {QStringLiteral("*12a*"), QStringLiteral("*12a*")}, // not a digit
        {QStringLiteral("*-1*"), QStringLiteral("*-1*")},
        {QStringLiteral("*65536*"), QStringLiteral("*65536*")}, // above 65535
        {QStringLiteral("*999999*"), QStringLiteral("*999999*")},
        {QStringLiteral("*1234567*"), QStringLiteral("*1234567*")},   // seven digits
        {QStringLiteral("/a*b*1041*"), QStringLiteral("/a*b*1041*")}, // nothing after is decoded
    };
    for (const EscapeCase& c : cases)
        EXPECT_EQ(DecodeIniText(c.stored), c.plain) << c.stored.toStdString();
    // Escapes before the malformed one are decoded.
    EXPECT_EQ(DecodeIniText(QStringLiteral("*1041*/x*")), U(1041) + QStringLiteral("/x*"));
}

} // namespace
