/*
 * Tests the uninstall survey's text helpers: FeedbackUrl, which builds the feedback address from a
 * reason number, an email and optional details, and the functions that count, caption and clip
 * survey text against kSurveyTextLimit.
 */
#include "ui/uninstall/SurveyText.h"

#include <gtest/gtest.h>

using namespace tilvane::ui;

TEST(SurveyText, FeedbackUrl) {
    const QString site = QStringLiteral("https://www.tilvane.example/");
    struct Case {
        int reason;
        QString email;
        std::optional<QString> details;
        QString expected;
    };
    // Per the cases, the email is trimmed and a plus sign in it encoded, spaces in the details
    // become plus signs, other reserved and non-ASCII characters are percent-encoded, a line break
    // becomes two encoded characters, and the t parameter appears only when details are given
    // while e is present even when empty.
    const Case cases[] = {
        {3, QString(), std::nullopt, site + QStringLiteral("feedback.php?c=3&e=")},
        {0, QStringLiteral("  ann@mail.example "), QStringLiteral("too slow"),
         site + QStringLiteral("feedback.php?c=0&e=ann@mail.example&t=too+slow")},
        {6, QString(), QStringLiteral("timbre é"),
         site + QStringLiteral("feedback.php?c=6&e=&t=timbre+%C3%A9")},
        {4, QString(), QStringLiteral("line one\nline two"),
         site + QStringLiteral("feedback.php?c=4&e=&t=line+one%0D%0Aline+two")},
        {7, QStringLiteral("a+b@x.example"), QStringLiteral("!$'()*-._ & = # / % ? ~"),
         site + QStringLiteral("feedback.php?c=7&e=a%2Bb@x.example&t=!$'()*-._+%26+%3D+%23+%2F+%25+"
                               "%3F+%7E")},
        {1, QString(), QStringLiteral("Марка 郵便"),
         site + QStringLiteral(
                    "feedback.php?c=1&e=&t=%D0%9C%D0%B0%D1%80%D0%BA%D0%B0+%E9%83%B5%E4%BE%BF")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FeedbackUrl(site, c.reason, c.email, c.details), c.expected)
            << c.expected.toStdString();
}

TEST(SurveyText, LineBreaksCountTwoAgainstTheLimit) {
    const QString twoLines =
        QString(10, QLatin1Char('a')) + QLatin1Char('\n') + QString(10, QLatin1Char('b'));
    // Ten letters, a break counted as two and ten letters make 22, leaving 278 of the 300 shown
    // for empty text.
    EXPECT_EQ(SurveyTextLength(twoLines), 22);
    EXPECT_EQ(CharactersLeftCaption(twoLines), QStringLiteral("278 characters left"));
    EXPECT_EQ(CharactersLeftCaption(QString()), QStringLiteral("300 characters left"));

    struct Case {
        QString text;
        qsizetype keptChars;
    };
    const QString full(300, QLatin1Char('x'));
    const QString pair = QString::fromUtf8("\xF0\x9F\x93\xAE"); // one letter, two UTF-16 units
    // Clipping keeps the longest prefix that stays within the limit: a break needing two units
    // where only one is left is dropped, leaving 299; a trailing z that would reach 301 goes, also
    // leaving 299; a surrogate pair is kept or dropped whole, giving 300 or 299.
    const Case cases[] = {
        {full, 300},
        {full + QLatin1Char('y'), 300},
        {QString(299, QLatin1Char('x')) + QLatin1Char('\n'), 299}, // the break needs two
        {QString(298, QLatin1Char('x')) + QLatin1Char('\n') + QLatin1Char('z'), 299},
        {QString(299, QLatin1Char('x')) + pair, 299}, // never half a pair
        {QString(298, QLatin1Char('x')) + pair, 300},
    };
    for (const Case& c : cases) {
        const QString clipped = ClipSurveyText(c.text);
        EXPECT_EQ(clipped.size(), c.keptChars);
        EXPECT_LE(SurveyTextLength(clipped), kSurveyTextLimit);
        EXPECT_TRUE(c.text.startsWith(clipped));
    }
}
