#include "core/ActivityLog.h"

#include <gtest/gtest.h>

using namespace tilvane::core;

TEST(ActivityLog, LineStartsWithTwoDigit24HourTime) {
    EXPECT_EQ(FormatLogLine(QTime(9, 5, 59), QStringLiteral("Image scanned")),
              QStringLiteral("[09:05] Image scanned"));
    EXPECT_EQ(FormatLogLine(QTime(23, 59), QStringLiteral("x")), QStringLiteral("[23:59] x"));
    EXPECT_EQ(FormatLogLine(QTime(0, 0), QString()), QStringLiteral("[00:00] "));
    // Placeholders in the text are not expanded.
    EXPECT_EQ(FormatLogLine(QTime(13, 7), QStringLiteral("File opened: /a/%1.jpg")),
              QStringLiteral("[13:07] File opened: /a/%1.jpg"));
    EXPECT_EQ(FormatLogLine(QTime(), QStringLiteral("x")), QStringLiteral("[--:--] x"));
}
