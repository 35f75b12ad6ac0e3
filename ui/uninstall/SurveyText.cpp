/*
 * Text rules for the uninstall survey: measuring and clipping the details by their sent length,
 * the counter caption, and building the feedback address with form-encoded values.
 */
#include "SurveyText.h"

namespace tilvane::ui {

int SurveyTextLength(const QString& text) {
    // QString::size counts UTF-16 units, so a surrogate pair already counts as 2, and each "\n"
    // adds one more. For example, "ab\ncd" gives 5 + 1 = 6.
    return static_cast<int>(text.size() + text.count(QLatin1Char('\n')));
}

QString ClipSurveyText(const QString& text, int limit) {
    int used = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        const QChar c = text.at(end);
        const bool pair =
            c.isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate();
        // The costs match SurveyTextLength. For example, with limit 3, "ab\nc" stops before the
        // break and returns "ab".
        const int cost = c == QLatin1Char('\n') || pair ? 2 : 1;
        if (used + cost > limit)
            break;
        used += cost;
        end += pair ? 2 : 1;
    }
    return text.left(end);
}

QString CharactersLeftCaption(const QString& text) {
    return QString::number(kSurveyTextLimit - SurveyTextLength(text)) +
           QStringLiteral(" characters left");
}

QByteArray EncodeQueryValue(const QString& text) {
    QString lines = text;
    // CRLF is folded first so that it does not become two breaks. After these three replacements
    // every break is one CRLF, and it is sent as "%0D%0A"; "a b\n" encodes to "a+b%0D%0A".
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    static constexpr char kHex[] = "0123456789ABCDEF";
    QByteArray out;
    for (const char ch : lines.toUtf8()) {
        const auto b = static_cast<unsigned char>(ch);
        const bool plain = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') ||
                           (b >= '0' && b <= '9') || QByteArrayView("!$'()*-._@").contains(ch);
        if (plain) {
            out += ch;
        } else if (b == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        }
    }
    return out;
}

QString FeedbackUrl(const QString& site, int reason, const QString& email,
                    const std::optional<QString>& details) {
    QString url = site;
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    url += QStringLiteral("feedback.php?c=") + QString::number(reason) + QStringLiteral("&e=") +
           QString::fromLatin1(EncodeQueryValue(email.trimmed()));
    if (details)
        url += QStringLiteral("&t=") + QString::fromLatin1(EncodeQueryValue(*details));
    return url;
}

} // namespace tilvane::ui
