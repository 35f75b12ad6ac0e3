/*
 * Turns the tilvane-split arguments into SplitOptions, or into a message and an exit status
 * (usageError for 2, SplitUsage for --help). The arguments are walked once, left to right. Words
 * that are not options are pages, and after "--" every word is a page. An option takes its value
 * either as --name=value or from the next argument. The first error ends parsing with no options.
 * Repeating an option keeps its last value, except --frame-at, which collects its points.
 */
#include "SplitOptions.h"

#include <cmath>

namespace tilvane::app {

namespace {

// The numbers are the fileFormat codes of SplitOptions. Matching is case-insensitive, so "JPEG"
// and "jpg" both give 0.
std::optional<int> formatFromWord(const QString& word) {
    const QString w = word.toLower();
    if (w == QLatin1String("jpg") || w == QLatin1String("jpeg"))
        return 0;
    if (w == QLatin1String("tif") || w == QLatin1String("tiff"))
        return 1;
    if (w == QLatin1String("png"))
        return 2;
    if (w == QLatin1String("gif"))
        return 3;
    return std::nullopt;
}

/// "X,Y" as two finite numbers that are not negative.
std::optional<std::pair<double, double>> pointFromText(const QString& text) {
    // "12,5,3" gives three parts and is refused. "12, 5" is accepted because each part is trimmed.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return std::nullopt;
    bool okX = false, okY = false;
    const double x = parts[0].trimmed().toDouble(&okX);
    const double y = parts[1].trimmed().toDouble(&okY);
    // isfinite rejects any infinity or NaN the conversion may return. Negative coordinates fall
    // outside the page and are refused as well.
    if (!okX || !okY || !std::isfinite(x) || !std::isfinite(y) || x < 0 || y < 0)
        return std::nullopt;
    return std::pair{x, y};
}

ParsedArguments usageError(const QString& text) {
    ParsedArguments result;
    // The message ends with a newline, so it can be printed as it is.
    result.message = QStringLiteral("tilvane-split: ") + text +
                     QStringLiteral("\nTry 'tilvane-split --help' for more information.\n");
    result.exitStatus = 2;
    return result;
}

} // namespace

QString SplitUsage() {
    return QStringLiteral(
        "Usage: tilvane-split [options] PAGE...\n"
        "Finds the stamps on every scanned album page and writes each stamp as its own file,\n"
        "named PAGE_1, PAGE_2, ... in reading order. A PAGE may also be a folder (its page\n"
        "files, in name order), a TIFF of several images or a PDF (each image or page is a\n"
        "page of its own, drawn at 300 DPI for a PDF; page 3 of one is named PAGE_p3).\n"
        "\n"
        "Options:\n"
        "  --output DIR      folder the stamps are written to (default: the current folder)\n"
        "  --format FORMAT   jpg, tif, png or gif (default: the format chosen in Tilvane)\n"
        "  --quality N       JPEG quality, 20 to 100 (default: the quality chosen in Tilvane)\n"
        "  --detector NAME   standard or enhanced (default: standard); enhanced also finds\n"
        "                    small, touching and tilted stamps and stamps in stockbook strips,\n"
        "                    and fits each rectangle closely, turned with its stamp\n"
        "  --detect-only     find the stamps but write no files\n"
        "  --json            print one JSON object per page on standard output\n"
        "  --frame-at X,Y    frame only the stamp around page pixel X,Y (repeatable); prints\n"
        "                    the JSON of --detect-only with each frame's point as \"at\" and\n"
        "                    the points where no stamp was found as \"notFound\"\n"
        "  --jobs N          pages processed in parallel (default: the number of cores)\n"
        "  --memory MIB      page memory that parallel pages may use together; a page waits\n"
        "                    until it fits (default: half the physical memory)\n"
        "  --overwrite       replace stamp files that already exist (default: report them as\n"
        "                    taken and leave them alone)\n"
        "  --manifest        add a row per written stamp to stamps.csv in the output folder\n"
        "  --help            show this text\n"
        "\n"
        "Exit status: 0 when every page and stamp succeeded, 1 when any failed, 2 on wrong "
        "usage.\n");
}

ParsedArguments ParseSplitArguments(const QStringList& arguments, const QString& currentFolder,
                                    int cores) {
    SplitOptions options;
    options.outputFolder = currentFolder;
    // A core count of 0 or less still leaves one job.
    options.jobs = cores > 0 ? cores : 1;
    bool onlyPages = false;

    for (int i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (onlyPages || !arg.startsWith(QLatin1String("--"))) {
            // A lone "-" would slip past the single-dash check below, which needs more than one
            // character. It is refused here, even after "--".
            if (arg == QLatin1String("-"))
                return usageError(
                    QStringLiteral("reading a page from standard input is not supported"));
            // Outside "--" mode, a word such as "-o" is an error; after "--", the same word is
            // taken as a page.
            if (!onlyPages && arg.startsWith(QLatin1Char('-')) && arg.size() > 1)
                return usageError(QStringLiteral("unknown option ") + arg);
            options.pages << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            onlyPages = true;
            continue;
        }
        QString name = arg;
        QString value;
        bool hasValue = false;
        // "--output=/tmp" splits into the name "--output" and the value "/tmp". "--output=" counts
        // as having an empty value, which --output then refuses.
        if (const qsizetype eq = arg.indexOf(QLatin1Char('=')); eq > 0) {
            name = arg.left(eq);
            value = arg.mid(eq + 1);
            hasValue = true;
        }
        const bool needsValue =
            name == QLatin1String("--output") || name == QLatin1String("--format") ||
            name == QLatin1String("--quality") || name == QLatin1String("--jobs") ||
            name == QLatin1String("--memory") || name == QLatin1String("--detector") ||
            name == QLatin1String("--frame-at");
        // The next argument is taken whatever it looks like, so in "--output --json" the folder is
        // "--json".
        if (needsValue && !hasValue) {
            if (i + 1 >= arguments.size())
                return usageError(name + QStringLiteral(" needs a value"));
            value = arguments[++i];
        } else if (!needsValue && hasValue) {
            return usageError(name + QStringLiteral(" takes no value"));
        }

        // Returns at once with status 0 and no options. Arguments after --help are never checked,
        // while an error earlier in the list has already ended parsing.
        if (name == QLatin1String("--help")) {
            ParsedArguments result;
            result.message = SplitUsage();
            return result;
        } else if (name == QLatin1String("--output")) {
            if (value.isEmpty())
                return usageError(QStringLiteral("--output needs a folder"));
            // The trailing slash keeps the invariant of SplitOptions::outputFolder: stamp paths
            // are built by appending a file name to this folder, so "out" becomes "out/".
            options.outputFolder =
                value.endsWith(QLatin1Char('/')) ? value : value + QLatin1Char('/');
        } else if (name == QLatin1String("--format")) {
            options.fileFormat = formatFromWord(value);
            if (!options.fileFormat)
                return usageError(QStringLiteral("unknown format '") + value +
                                  QStringLiteral("' (use jpg, tif, png or gif)"));
        } else if (name == QLatin1String("--quality")) {
            bool ok = false;
            const int q = value.toInt(&ok);
            if (!ok || q < 20 || q > 100)
                return usageError(QStringLiteral("--quality must be a number from 20 to 100"));
            options.jpgQuality = q;
        } else if (name == QLatin1String("--jobs")) {
            bool ok = false;
            const int n = value.toInt(&ok);
            if (!ok || n < 1 || n > 256)
                return usageError(QStringLiteral("--jobs must be a number from 1 to 256"));
            options.jobs = n;
        } else if (name == QLatin1String("--memory")) {
            bool ok = false;
            const qint64 mib = value.toLongLong(&ok);
            // The limit of 2^30 MiB keeps mib << 20 within 2^50, far inside qint64. For example,
            // 512 gives 536870912 bytes.
            if (!ok || mib < 1 || mib > (qint64{1} << 30))
                return usageError(QStringLiteral("--memory must be a number of MiB, at least 1"));
            options.memoryBytes = mib << 20;
        } else if (name == QLatin1String("--detector")) {
            if (value == QLatin1String("standard"))
                options.enhancedDetection = false;
            else if (value == QLatin1String("enhanced"))
                options.enhancedDetection = true;
            else
                return usageError(QStringLiteral("unknown detector '") + value +
                                  QStringLiteral("' (use standard or enhanced)"));
        } else if (name == QLatin1String("--frame-at")) {
            const auto point = pointFromText(value);
            if (!point)
                return usageError(QStringLiteral("--frame-at needs X,Y in page pixels, not '") +
                                  value + QLatin1Char('\''));
            options.frameAt.push_back(*point);
            // Each --frame-at adds one point and also switches on detect-only and JSON output, so
            // the page is never written.
            options.detectOnly = true;
            options.json = true;
        } else if (name == QLatin1String("--detect-only")) {
            options.detectOnly = true;
        } else if (name == QLatin1String("--json")) {
            options.json = true;
        } else if (name == QLatin1String("--overwrite")) {
            options.overwrite = true;
        } else if (name == QLatin1String("--manifest")) {
            options.manifest = true;
        } else {
            return usageError(QStringLiteral("unknown option ") + name);
        }
    }
    // Reached only without --help, so a run of options with no page is a usage error.
    if (options.pages.isEmpty())
        return usageError(QStringLiteral("no page given"));
    ParsedArguments result;
    // options is set only on success, with an empty message and exit status 0.
    result.options = std::move(options);
    return result;
}

} // namespace tilvane::app
