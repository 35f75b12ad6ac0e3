#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tilvane::core {

/// File names on Linux are bytes; most are UTF-8, but names from old disks and other systems
/// may hold bytes that are not. These two functions carry any name through a QString without
/// losing a byte: a byte that is not part of a valid UTF-8 sequence becomes the lone
/// surrogate U+DC00 + byte (U+DC80 to U+DCFF), which no valid text holds, and goes back to
/// that byte on the way out.
///
/// EncodeFileName(DecodeFileName(b)) == b for every byte string b. Names of valid UTF-8
/// give the same text as QString::fromUtf8. Every file the engine opens, creates, renames or
/// looks at by name goes through EncodeFileName; names that come from outside as bytes (the
/// command line) come in through DecodeFileName.
QString DecodeFileName(const QByteArray& bytes);

/// The bytes of a name. Text is written as UTF-8; a lone surrogate U+DC80 to U+DCFF is the
/// byte it stands for; any other lone surrogate (no name decoded here holds one) becomes
/// U+FFFD.
QByteArray EncodeFileName(const QString& name);

/// The program's arguments as their bytes gave them (program name first): taken from argv
/// rather than from QCoreApplication, which replaces bytes that are not UTF-8.
QStringList DecodeArguments(int argc, char** argv);

/// A name decoded by DecodeFileName, fit for showing: each byte that was not UTF-8 is shown
/// as U+FFFD. Never use the result to reach the file.
QString DisplayFileName(const QString& name);

} // namespace tilvane::core
