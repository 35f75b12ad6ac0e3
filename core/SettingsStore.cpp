#include "core/SettingsStore.h"

#include "core/FileName.h"
#include "core/Folders.h"
#include "core/IniFile.h"
#include "core/IniText.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace tilvane::core {

namespace {

const QString kParameters = QStringLiteral("Parameters");
const QString kCalibration = QStringLiteral("Calibration");
const QString kOptions = QStringLiteral("Options");

// A scanner picked for the tutorial must not replace the user's own choice in the file.
const QString kTutorialScanner = QStringLiteral("TUTORIAL VIRTUAL SCANNER");

constexpr int kMinValueSize = 3;
constexpr int kMaxValueSize = 9;
constexpr int kMinNextValue = 1;
constexpr int kMaxNextValue = 999'999'999;

QString SettingsPath(const QString& dataFolder, const QString& name) {
    QString folder = dataFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + name;
}

QString MainFile(const QString& dataFolder) {
    return SettingsPath(dataFolder, QStringLiteral("Tilvane.ini"));
}

QString BaseNameFile(const QString& dataFolder) {
    return SettingsPath(dataFolder, QStringLiteral("Tilvane_BaseName.ini"));
}

QString DamagedCopy(const QString& dataFolder) {
    return MainFile(dataFolder) + QStringLiteral(".damaged");
}

/// What keeps the settings file from being read whole, in plain words; empty when nothing
/// does. Beyond what IniFile checks: only the three sections this program writes, each once,
/// since keys under any other header (a misspelt one) would be lost without a word.
QString SettingsDamage(const IniFile& ini) {
    if (ini.reading() == IniFile::Reading::Damaged)
        return ini.damage();
    QStringList seen;
    for (const QString& name : ini.sectionNames()) {
        const bool known = name.compare(kParameters, Qt::CaseInsensitive) == 0 ||
                           name.compare(kCalibration, Qt::CaseInsensitive) == 0 ||
                           name.compare(kOptions, Qt::CaseInsensitive) == 0;
        if (!known)
            return QStringLiteral("it holds an unknown section [%1]").arg(name);
        if (seen.contains(name, Qt::CaseInsensitive))
            return QStringLiteral("it holds the section [%1] twice").arg(name);
        seen << name;
    }
    return {};
}

/// Moves the damaged settings file to Tilvane.ini.damaged, replacing an older copy. On
/// failure returns false with the system's reason.
bool KeepDamaged(const QString& dataFolder, QString* reason) {
    if (std::rename(EncodeFileName(MainFile(dataFolder)).constData(),
                    EncodeFileName(DamagedCopy(dataFolder)).constData()) == 0)
        return true;
    *reason = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

double ReadHundredths(const IniFile& ini, const QString& key, double def) {
    const int stored =
        ini.readInteger(kCalibration, key, static_cast<int>(std::nearbyint(def * 100.0)));
    return stored / 100.0;
}

/// Round(value × 100), ties to even; values that do not fit an integer are clamped so that a
/// corrupted value in memory still writes a readable file.
int ToHundredths(double value) {
    const long double scaled = std::nearbyint(static_cast<long double>(value) * 100.0L);
    if (std::isnan(scaled))
        return 0;
    if (scaled >= static_cast<long double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (scaled <= static_cast<long double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(scaled);
}

} // namespace

// An empty data folder means "keep no settings" (tests and tools that run without a home):
// loading gives the defaults, saving writes nothing and reports success.

/// An integer setting that its dialog or command-line option limits: a value the dialog could
/// not have stored (a hand-edited or damaged file) reads as the default.
int ReadInRange(const IniFile& ini, const QString& section, const QString& key, int def, int min,
                int max) {
    const int value = ini.readInteger(section, key, def);
    return value >= min && value <= max ? value : def;
}

SettingsReading LoadSettings(Settings& settings, const QString& dataFolder) {
    const IniFile ini(dataFolder.isEmpty() ? QString() : MainFile(dataFolder));
    SettingsReading reading;
    reading.damage = SettingsDamage(ini);
    reading.reset = !reading.damage.isEmpty();
    LoadSettings(settings, reading.reset ? IniFile(QString()) : ini);
    return reading;
}

SettingsReading LoadSettingsKeepingDamaged(Settings& settings, const QString& dataFolder) {
    SettingsReading reading = LoadSettings(settings, dataFolder);
    if (!reading.reset)
        return reading;
    const QString file = DisplayFileName(MainFile(dataFolder));
    QString reason;
    if (KeepDamaged(dataFolder, &reason)) {
        reading.keptCopy = DamagedCopy(dataFolder);
        reading.message = QStringLiteral("The settings could not be read (%1) and were reset to "
                                         "their defaults. The old settings file is kept as %2.")
                              .arg(reading.damage, DisplayFileName(reading.keptCopy));
    } else {
        reading.message = QStringLiteral("The settings could not be read (%1) and were reset to "
                                         "their defaults. The settings file %2 could not be "
                                         "moved aside (%3); it is left as it is and will not "
                                         "be written over.")
                              .arg(reading.damage, file, reason);
    }
    return reading;
}

void LoadSettings(Settings& settings, const IniFile& ini) {
    const Settings d; // the defaults of every key

    settings.ScanDPI = ini.readInteger(kParameters, QStringLiteral("ScanDPI"), d.ScanDPI);
    settings.DefaultScanner =
        ini.readString(kParameters, QStringLiteral("DefaultScanner"), d.DefaultScanner);
    // Anything but the feeder's value scans the glass, as before the key existed.
    settings.ScanSource =
        ini.readString(kParameters, QStringLiteral("ScanSource"), d.ScanSource) == kScanSourceFeeder
            ? kScanSourceFeeder
            : kScanSourceFlatbed;
    // An empty stored folder would mean the file-system root once a separator is added; the
    // pictures folder is the sounder reading.
    // Blanks around it are dropped as the folder picker drops them (an escaped blank would
    // otherwise survive one reading and not the next).
    const QString folder =
        DecodeIniText(ini.readString(kParameters, QStringLiteral("OutputFolder"), QString()))
            .trimmed();
    settings.OutputFolder = folder.isEmpty() ? MyPicturesFolder() : WithTrailingSeparator(folder);
    settings.ShowHintsOnStartup =
        ini.readBool(kParameters, QStringLiteral("ShowHintsOnStartup"), d.ShowHintsOnStartup);
    settings.ShowHints = ini.readBool(kParameters, QStringLiteral("ShowHints"), d.ShowHints);
    settings.AutoSplit = ini.readBool(kParameters, QStringLiteral("AutoSplit"), d.AutoSplit);
    settings.InfoPopup = ini.readBool(kOptions, QStringLiteral("InfoPopup"), d.InfoPopup);
    settings.ShowNumber = ini.readBool(kOptions, QStringLiteral("ShowNumber"), d.ShowNumber);
    settings.RecommendVideos =
        ini.readBool(kOptions, QStringLiteral("RecommendVideos"), d.RecommendVideos);
    settings.ExpertMode = ini.readBool(kParameters, QStringLiteral("ExpertMode"), d.ExpertMode);
    settings.ProcessCount =
        ini.readInteger(kParameters, QStringLiteral("ProcessCount"), d.ProcessCount);
    // The step is one of the four the menu offers.
    settings.ShrinkExpandRatio =
        ini.readInteger(kParameters, QStringLiteral("ShrinkExpandRatio"), d.ShrinkExpandRatio);
    if (settings.ShrinkExpandRatio != 2 && settings.ShrinkExpandRatio != 5 &&
        settings.ShrinkExpandRatio != 10 && settings.ShrinkExpandRatio != 15)
        settings.ShrinkExpandRatio = d.ShrinkExpandRatio;
    settings.Corner = ReadHundredths(ini, QStringLiteral("Corner"), d.Corner);
    settings.NoCorner = ReadHundredths(ini, QStringLiteral("NoCorner"), d.NoCorner);
    settings.Angle = ini.readInteger(kCalibration, QStringLiteral("Angle"), d.Angle);
    settings.AutoExpand = ReadHundredths(ini, QStringLiteral("AutoExpand"), d.AutoExpand);
    settings.JPGQuality = ReadInRange(ini, kCalibration, QStringLiteral("JPGQuality"), d.JPGQuality,
                                      kMinJpgQuality, kMaxJpgQuality);
    settings.FileFormat = ReadInRange(ini, kParameters, QStringLiteral("FileFormat"), d.FileFormat,
                                      static_cast<int>(StampFileFormat::sffJPEG),
                                      static_cast<int>(StampFileFormat::sffGIF));
    settings.PresPanelShown =
        ini.readBool(kOptions, QStringLiteral("PresPanelShown"), d.PresPanelShown);
    settings.ClipEdges = ini.readBool(kOptions, QStringLiteral("ClipEdges"), d.ClipEdges);
    settings.EnhancedDetection =
        ini.readBool(kOptions, QStringLiteral("EnhancedDetection"), d.EnhancedDetection);
    settings.WriteManifest =
        ini.readBool(kOptions, QStringLiteral("WriteManifest"), d.WriteManifest);
}

bool SaveSettings(const Settings& s, const QString& dataFolder) {
    if (dataFolder.isEmpty())
        return true;
    ForceFolder(dataFolder);
    IniFile ini(MainFile(dataFolder));
    if (!SettingsDamage(ini).isEmpty()) {
        QString reason;
        if (!KeepDamaged(dataFolder, &reason))
            return false;
        ini = IniFile(MainFile(dataFolder));
    }
    StoreSettings(s, ini);
    return ini.save();
}

void StoreSettings(const Settings& s, IniFile& ini) {

    ini.writeInteger(kParameters, QStringLiteral("ScanDPI"), s.ScanDPI);
    ini.writeString(kParameters, QStringLiteral("OutputFolder"), EncodeIniText(s.OutputFolder));
    if (s.DefaultScanner != kTutorialScanner)
        ini.writeString(kParameters, QStringLiteral("DefaultScanner"), s.DefaultScanner);
    ini.writeString(kParameters, QStringLiteral("ScanSource"), s.ScanSource);
    ini.writeBool(kParameters, QStringLiteral("AutoSplit"), s.AutoSplit);
    ini.writeInteger(kCalibration, QStringLiteral("AutoExpand"), ToHundredths(s.AutoExpand));
    ini.writeInteger(kCalibration, QStringLiteral("Corner"), ToHundredths(s.Corner));
    ini.writeInteger(kCalibration, QStringLiteral("NoCorner"), ToHundredths(s.NoCorner));
    ini.writeInteger(kCalibration, QStringLiteral("Angle"), s.Angle);
    ini.writeInteger(kCalibration, QStringLiteral("JPGQuality"), s.JPGQuality);
    ini.writeBool(kOptions, QStringLiteral("InfoPopup"), s.InfoPopup);
    ini.writeBool(kOptions, QStringLiteral("ShowNumber"), s.ShowNumber);
    ini.writeBool(kOptions, QStringLiteral("RecommendVideos"), s.RecommendVideos);
    ini.writeInteger(kParameters, QStringLiteral("FileFormat"), s.FileFormat);
    ini.writeBool(kParameters, QStringLiteral("ShowHintsOnStartup"), s.ShowHintsOnStartup);
    ini.writeBool(kParameters, QStringLiteral("ShowHints"), s.ShowHints);
    ini.writeBool(kParameters, QStringLiteral("ExpertMode"), s.ExpertMode);
    ini.writeInteger(kParameters, QStringLiteral("ProcessCount"), s.ProcessCount);
    ini.writeInteger(kParameters, QStringLiteral("ShrinkExpandRatio"), s.ShrinkExpandRatio);
    ini.writeBool(kOptions, QStringLiteral("PresPanelShown"), s.PresPanelShown);
    ini.writeBool(kOptions, QStringLiteral("ClipEdges"), s.ClipEdges);
    ini.writeBool(kOptions, QStringLiteral("EnhancedDetection"), s.EnhancedDetection);
    ini.writeBool(kOptions, QStringLiteral("WriteManifest"), s.WriteManifest);
}

void LoadBaseNameSettings(BaseNameSettings& names, const QString& dataFolder) {
    const BaseNameSettings d;
    const IniFile ini(dataFolder.isEmpty() ? QString() : BaseNameFile(dataFolder));
    names.NameBase = DecodeIniText(
        ini.readString(kParameters, QStringLiteral("NameBase"), EncodeIniText(d.NameBase)));
    // Both as far as the base file name dialog's fields go; the digit count sizes every scan
    // name, so a hand-edited value beyond it must not build huge or negative paddings.
    names.NextValue = ReadInRange(ini, kParameters, QStringLiteral("NextValue"), d.NextValue,
                                  kMinNextValue, kMaxNextValue);
    names.ValueSize = ReadInRange(ini, kParameters, QStringLiteral("ValueSize"), d.ValueSize,
                                  kMinValueSize, kMaxValueSize);
}

bool SaveBaseNameSettings(const BaseNameSettings& names, const QString& dataFolder) {
    if (dataFolder.isEmpty())
        return true;
    ForceFolder(dataFolder);
    IniFile ini(BaseNameFile(dataFolder));
    ini.writeString(kParameters, QStringLiteral("NameBase"), EncodeIniText(names.NameBase));
    ini.writeInteger(kParameters, QStringLiteral("NextValue"), names.NextValue);
    ini.writeInteger(kParameters, QStringLiteral("ValueSize"), names.ValueSize);
    return ini.save();
}

} // namespace tilvane::core
