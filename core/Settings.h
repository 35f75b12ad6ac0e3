#pragma once

#include <QString>

namespace tilvane::core {

/// Output formats of saved stamps, as stored in the `FileFormat` key.
enum class StampFileFormat : int { sffJPEG = 0, sffTIFF = 1, sffPNG = 2, sffGIF = 3 };

/// The values of the `ScanSource` key, as the scan dialog's "Source" list shows them.
inline const QString kScanSourceFlatbed = QStringLiteral("Flatbed");
inline const QString kScanSourceFeeder = QStringLiteral("Document feeder");

/// The user's settings from Tilvane.ini, with their defaults.
struct Settings {
    int ScanDPI = -1;
    QString OutputFolder;        ///< always ends with a separator once loaded
    QString DefaultScanner;
    /// Where the scanner takes the paper from: kScanSourceFlatbed or kScanSourceFeeder (every
    /// sheet of the device's document feeder, where it has one).
    QString ScanSource = kScanSourceFlatbed;
    bool AutoSplit = true;
    double AutoExpand = 0.50;    ///< stored in hundredths
    double Corner = 0.75;        ///< stored in hundredths
    double NoCorner = 0.35;      ///< stored in hundredths
    int Angle = 8;
    int JPGQuality = 80;
    bool InfoPopup = true;
    bool ShowNumber = true;
    bool RecommendVideos = true;
    int FileFormat = 0;          ///< StampFileFormat as stored
    bool ShowHintsOnStartup = true;
    bool ShowHints = true;
    bool ExpertMode = false;
    int ProcessCount = 0;
    int ShrinkExpandRatio = 10;
    bool PresPanelShown = false;
    bool ClipEdges = false;
    bool EnhancedDetection = false; ///< the enhanced detector instead of the standard one
    bool WriteManifest = true; ///< "Save all" appends a row per stamp to stamps.csv

    // Set from the command line for this run only; never stored.
    bool DebugMode = false;
    bool SaveIndividually = false;
    /// Colour profile and XMP in every stamp; off only where a run measures their cost.
    bool StampMetadata = true;
};

/// The base-name scheme of scanned pages, from Tilvane_BaseName.ini.
struct BaseNameSettings {
    QString NameBase = QStringLiteral("ST");
    int NextValue = 1;
    int ValueSize = 5;
};

} // namespace tilvane::core
