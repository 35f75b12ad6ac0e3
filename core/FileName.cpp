/*
 * Carries file names between bytes and QString without losing a byte. ValidSequence accepts only
 * well-formed, shortest-form UTF-8, and each byte it rejects becomes U+DC00 plus that byte.
 * EncodeFileName writes text back as UTF-8 with AppendUtf8 and turns those escapes back into their
 * bytes. DecodeArguments applies the decoding to argv. DisplayFileName is only for showing a name.
 */
#include "core/FileName.h"

#include <cstdint>

namespace tilvane::core {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// Bytes below 0x80 are always valid one-byte sequences, so an escape can only be 0x80 to 0xFF.
// That makes the escapes U+DC80 to U+DCFF.
bool IsEscapedByte(char16_t unit) {
    return unit >= 0xDC80 && unit <= 0xDCFF;
}

/// The length of the valid, shortest-form UTF-8 sequence at `p` (1 to 4) and its code
/// point, or 0 when the bytes there are not one.
int ValidSequence(const unsigned char* p, qsizetype left, char32_t& code) {
    const unsigned char b0 = p[0];
    if (b0 < 0x80) {
        code = b0;
        return 1;
    }
    int length = 0;
    char32_t min = 0;
    // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms. Lead bytes
    // from 0xF5 up would give values beyond U+10FFFF.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        code = b0 & 0x1F;
        min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        code = b0 & 0x0F;
        min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        code = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the name is not valid. Its lead byte is escaped alone and
    // the bytes after it are examined one by one.
    if (left < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, UTF-16 surrogates and values beyond U+10FFFF are not text.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

void AppendUtf8(QByteArray& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

QString DecodeFileName(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        char32_t code = 0;
        const int length = ValidSequence(p + i, n - i, code);
        if (length == 0) {
            // Only the lead byte is escaped and the scan goes on at the next byte, which may start
            // a valid sequence. For example, bytes 0xFF 0x41 give U+DCFF then "A".
            out += QChar(static_cast<char16_t>(kEscapeBase + p[i]));
            ++i;
            continue;
        }
        // Code points beyond U+FFFF take a UTF-16 pair. For example, U+1F600 gives 0xD83D then
        // 0xDE00.
        if (code >= 0x10000) {
            out += QChar(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            out += QChar(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            out += QChar(static_cast<char16_t>(code));
        }
        i += length;
    }
    return out;
}

QByteArray EncodeFileName(const QString& name) {
    QByteArray out;
    out.reserve(name.size());
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = name.at(i).unicode();
        // A valid pair is tested first, so a low surrogate that is part of a pair is never taken
        // for an escaped byte.
        if (QChar::isHighSurrogate(u) && i + 1 < n &&
            QChar::isLowSurrogate(name.at(i + 1).unicode())) {
            AppendUtf8(out, QChar::surrogateToUcs4(u, name.at(i + 1).unicode()));
            ++i;
        } else if (IsEscapedByte(u)) {
            // u - 0xDC00 is 0x80 to 0xFF here, the byte that was escaped.
            out += static_cast<char>(u - kEscapeBase);
        } else if (QChar::isSurrogate(u)) {
            // Other lone surrogates, such as U+DC41 or an unpaired high surrogate, have no UTF-8
            // form and are written as U+FFFD.
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

QStringList DecodeArguments(int argc, char** argv) {
    QStringList arguments;
    // QByteArray(argv[i]) takes the argument's bytes up to its terminating zero, with no
    // conversion by locale.
    for (int i = 0; i < argc; ++i)
        arguments << DecodeFileName(QByteArray(argv[i]));
    return arguments;
}

QString DisplayFileName(const QString& name) {
    QString shown = name;
    for (QChar& c : shown)
        if (IsEscapedByte(c.unicode()))
            c = QChar(QChar::ReplacementCharacter);
    return shown;
}

} // namespace tilvane::core
