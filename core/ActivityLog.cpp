/*
 * Builds a log line by chaining QString::arg calls that pad the hour and minute to two zero-filled
 * decimal digits.
 */
#include "core/ActivityLog.h"

namespace tilvane::core {

QString FormatLogLine(const QTime& now, const QString& text) {
    if (!now.isValid())
        return QStringLiteral("[--:--] ") + text;
    return QStringLiteral("[%1:%2] %3")
        .arg(now.hour(), 2, 10, QLatin1Char('0'))
        .arg(now.minute(), 2, 10, QLatin1Char('0'))
        .arg(text);
}

} // namespace tilvane::core
