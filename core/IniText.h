#pragma once

#include <QString>

namespace tilvane::core {

/// Escapes a text for an INI value: every UTF-16 code unit of 730 or above, every control
/// character below 32 and "*" itself becomes "*", its value in decimal, "*"; every other code
/// unit is kept as it is. The result is plain ASCII as long as the input below 730 is, holds no
/// line end, and DecodeIniText(EncodeIniText(s)) == s for every text s.
QString EncodeIniText(const QString& text);

/// Reverses EncodeIniText. At a "*", up to six following characters are taken and cut before
/// the next "*" among them; that text must be a decimal number of 0 to 65535 followed by the
/// closing "*", and the code unit of that value replaces the escape.
///
/// Malformed escape (no closing "*", an empty number, a character other than a digit, a value
/// above 65535): this program never writes one, so the rest of the text from that "*" on is
/// kept exactly as it stands and decoding stops. That keeps a hand-edited or foreign value
/// readable (a folder name holding a literal "*" survives the round trip) and never reads
/// past the end of the text.
QString DecodeIniText(const QString& text);

} // namespace tilvane::core
