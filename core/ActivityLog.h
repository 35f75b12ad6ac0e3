#pragma once

#include <QString>
#include <QTime>

namespace tilvane::core {

/// One line of the activity log: "[hh:nn] text", hours on the 24-hour clock, both with two
/// digits. An invalid time gives "[--:--] text" rather than an empty stamp.
QString FormatLogLine(const QTime& now, const QString& text);

} // namespace tilvane::core
