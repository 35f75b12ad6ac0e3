// The settings reader. Any text survives DecodeIniText(EncodeIniText(text)); every setting
// read from any file is within what its dialog or option allows; and settings read, written
// and read again are the settings read first.
#include "core/IniFile.h"
#include "core/IniText.h"
#include "core/SettingsStore.h"
#include "fuzz/FuzzCheck.h"

#include <QByteArray>
#include <QString>

namespace {

using tilvane::core::Settings;

// Only the fields named here are compared.
bool same(const Settings& a, const Settings& b) {
    return a.ScanDPI == b.ScanDPI && a.OutputFolder == b.OutputFolder &&
           a.DefaultScanner == b.DefaultScanner && a.AutoSplit == b.AutoSplit &&
           a.AutoExpand == b.AutoExpand && a.Corner == b.Corner && a.NoCorner == b.NoCorner &&
           a.Angle == b.Angle && a.JPGQuality == b.JPGQuality && a.InfoPopup == b.InfoPopup &&
           a.ShowNumber == b.ShowNumber && a.RecommendVideos == b.RecommendVideos &&
           a.FileFormat == b.FileFormat && a.ShowHintsOnStartup == b.ShowHintsOnStartup &&
           a.ShowHints == b.ShowHints && a.ExpertMode == b.ExpertMode &&
           a.ProcessCount == b.ProcessCount && a.ShrinkExpandRatio == b.ShrinkExpandRatio &&
           a.PresPanelShown == b.PresPanelShown && a.ClipEdges == b.ClipEdges;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tilvane::core;
    // The input as UTF-16 code units, lone surrogates included.
    QString text;
    // Byte pairs form little-endian code units, and a final odd byte is dropped; 0x3D 0xD8 gives
    // U+D83D, a lone high surrogate.
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text += QChar(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    FUZZ_CHECK(DecodeIniText(EncodeIniText(text)) == text, "escaped text reads back unchanged");

    // The same input is then read again as a whole INI file, so one input serves both checks.
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Settings first;
    LoadSettings(first, IniFile::fromBytes(bytes));
    FUZZ_CHECK(first.JPGQuality >= kMinJpgQuality && first.JPGQuality <= kMaxJpgQuality,
               "the quality is one the format dialog allows");
    FUZZ_CHECK(first.FileFormat >= 0 && first.FileFormat <= 3, "the format is one of the four");
    FUZZ_CHECK(first.ShrinkExpandRatio == 2 || first.ShrinkExpandRatio == 5 ||
                   first.ShrinkExpandRatio == 10 || first.ShrinkExpandRatio == 15,
               "the shrink step is one the menu offers");
    FUZZ_CHECK(first.OutputFolder.endsWith(QLatin1Char('/')), "the folder ends with a separator");

    // Writing starts from an empty file, so the reread file holds only what StoreSettings wrote.
    IniFile written = IniFile::fromBytes(QByteArray());
    StoreSettings(first, written);
    const IniFile reread = IniFile::fromBytes(written.toBytes());
    FUZZ_CHECK(reread.reading() == IniFile::Reading::Whole,
               "a file the program writes is never taken for a damaged one");
    Settings second;
    // The second settings start from defaults just as the first did, so any difference comes from
    // the written file.
    LoadSettings(second, reread);
    FUZZ_CHECK(same(first, second), "settings written and read again are unchanged");
    return 0;
}
