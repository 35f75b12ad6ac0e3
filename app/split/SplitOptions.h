#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tilvane::app {

/// What the command line asked for.
struct SplitOptions {
    QStringList pages;
    QString outputFolder;          ///< ends with "/"
    std::optional<int> fileFormat; ///< 0 JPEG, 1 TIFF, 2 PNG, 3 GIF; else the user's setting
    std::optional<int> jpgQuality; ///< 20 to 100; else the user's setting
    bool detectOnly = false;
    bool enhancedDetection = false; ///< --detector enhanced; the user's setting is not used
    bool json = false;
    /// --frame-at X,Y (page pixels, in the order given): instead of detecting the page, the
    /// stamp around each point is framed; implies --detect-only and --json.
    std::vector<std::pair<double, double>> frameAt;
    bool overwrite = false;
    bool manifest = false; ///< --manifest: a row per written stamp in the folder's stamps.csv
    int jobs = 1;
    /// Page memory that parallel pages may have in flight, in bytes; else half the physical
    /// memory (see PageBudget).
    std::optional<std::int64_t> memoryBytes;
};

/// The outcome of reading the arguments: options, or the text to print and the exit status
/// (0 for --help, 2 for wrong usage).
struct ParsedArguments {
    std::optional<SplitOptions> options;
    QString message;
    int exitStatus = 0;
};

/// Reads the arguments (without the program name). `currentFolder` is the default output
/// folder; `cores` the default number of parallel pages.
ParsedArguments ParseSplitArguments(const QStringList& arguments, const QString& currentFolder,
                                    int cores);

/// The --help text.
QString SplitUsage();

} // namespace tilvane::app
