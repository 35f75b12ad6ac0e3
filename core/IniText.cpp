#include "core/IniText.h"

#include <algorithm>

namespace tilvane::core {

namespace {

constexpr char16_t kEscape = u'*';
constexpr int kFirstEscaped = 730;
constexpr int kMaxEscapeDigits = 6;

/// Reads the escape that starts with the "*" at `star`. Returns the number of characters it
/// spans (digits + 2) and the decoded unit, or 0 when the escape is malformed.
qsizetype ReadEscape(const QString& text, qsizetype star, char16_t& unit) {
    const qsizetype first = star + 1;
    const qsizetype window = std::min<qsizetype>(kMaxEscapeDigits, text.size() - first);
    qsizetype digits = 0;
    while (digits < window && text.at(first + digits) != QChar(kEscape))
        ++digits;
    // The closing star follows the digits: inside the window, or right after six digits.
    const qsizetype close = first + digits;
    if (digits == 0 || close >= text.size() || text.at(close) != QChar(kEscape))
        return 0;
    int value = 0;
    for (qsizetype k = first; k < close; ++k) {
        const char16_t c = text.at(k).unicode();
        if (c < u'0' || c > u'9')
            return 0;
        value = value * 10 + (c - u'0'); // at most six digits: no overflow
    }
    if (value > 0xFFFF)
        return 0;
    unit = static_cast<char16_t>(value);
    return digits + 2;
}

} // namespace

QString EncodeIniText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // "*" itself is escaped too: kept as it is, a name such as "*65*" would read back as
        // "A". So are control characters: a line end cannot stand in a value as it is.
        if (c.unicode() >= kFirstEscaped || c.unicode() == kEscape || c.unicode() < 32) {
            out += QLatin1Char('*');
            out += QString::number(c.unicode());
            out += QLatin1Char('*');
        } else {
            out += c;
        }
    }
    return out;
}

QString DecodeIniText(const QString& text) {
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c != QChar(kEscape)) {
            out += c;
            ++i;
            continue;
        }
        char16_t unit = 0;
        const qsizetype span = ReadEscape(text, i, unit);
        if (span == 0) {
            out += QStringView(text).mid(i);
            break;
        }
        out += QChar(unit);
        i += span;
    }
    return out;
}

} // namespace tilvane::core
