#pragma once

#include "output/JpegEncoder.h"
#include "tests/support/pagegen/AlbumPageGenerator.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>

namespace tilvane::bench {

/// Selects the offscreen platform and points HOME, XDG_CONFIG_HOME and XDG_STATE_HOME into
/// `home`, so that the benchmark's window neither shows nor touches the user's settings. Call
/// before the QApplication is created.
inline void UseOffscreenHome(const QTemporaryDir& home) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    // A recovery record of the user's own window would greet the benchmark with a question.
    qputenv("XDG_STATE_HOME", (home.path() + QStringLiteral("/state")).toUtf8());
}

/// Writes the large page of the window benchmarks, a synthetic A4 album page at 600 DPI
/// with 30 stamps, as "a4-600dpi.jpg" (quality 90) into `folder`. Returns its path, or an
/// empty string after printing why it could not be written. The page's memory is given back
/// before returning.
inline QString WriteA4AlbumPage(const QString& folder) {
    pagegen::AlbumPageOptions options;
    options.width = 4960;
    options.height = 7016;
    options.dpi = 600;
    options.stampCount = 30;
    QByteArray jpeg;
    {
        const pagegen::AlbumPage page = pagegen::GenerateAlbumPage(options);
        QString reason;
        if (!output::EncodeJpeg(page.bitmap, 90, 600, &jpeg, &reason)) {
            std::fprintf(stderr, "cannot encode the page: %s\n", qPrintable(reason));
            return {};
        }
    }
    const QString path = QDir(folder).filePath(QStringLiteral("a4-600dpi.jpg"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return {};
    }
    return path;
}

} // namespace tilvane::bench
