#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tilvane::ui {

/// Longest text the survey's details box takes, a line break counting as two characters.
constexpr int kSurveyTextLimit = 300;

/// Length of the details text as it is sent: every line break counts as two characters
/// (it travels as carriage return and line feed).
int SurveyTextLength(const QString& text);

/// The longest beginning of `text` whose SurveyTextLength is at most `limit`; a surrogate
/// pair is never cut in half.
QString ClipSurveyText(const QString& text, int limit = kSurveyTextLimit);

/// The counter under the details box: "<limit - length> characters left".
QString CharactersLeftCaption(const QString& text);

/// A text as a query value: ASCII letters and digits and ! $ ' ( ) * - . _ @ stay, a blank
/// becomes "+", every other character becomes "%XX" for each byte of its UTF-8 form. Line
/// breaks are sent as carriage return and line feed.
QByteArray EncodeQueryValue(const QString& text);

/// The feedback page of the product site with the answer: c = reason index, e = e-mail
/// (without surrounding blanks), and t = the details only when the user wrote some.
QString FeedbackUrl(const QString& site, int reason, const QString& email,
                    const std::optional<QString>& details);

} // namespace tilvane::ui
