#pragma once

// Test PDFs made with Qt's own PDF writer. Needs QtGui; the writer wants a QGuiApplication,
// which EnsureGuiApp makes on the offscreen platform.

#include "detect/Bitmap24.h"

#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <functional>
#include <vector>

namespace tilvane::testing {

inline void EnsureGuiApp() {
    if (QGuiApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "tilvane-tests";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(argc, argv); // lives until the process ends
}

inline QImage ToQImage(const detect::Bitmap24& bitmap) {
    QImage image(bitmap.width(), bitmap.height(), QImage::Format_RGB888);
    for (int y = 0; y < bitmap.height(); ++y) {
        uchar* line = image.scanLine(y);
        const detect::RGB32* row = bitmap.row(y);
        for (int x = 0; x < bitmap.width(); ++x) {
            line[3 * x] = row[x].R;
            line[3 * x + 1] = row[x].G;
            line[3 * x + 2] = row[x].B;
        }
    }
    return image;
}

/// One page of a test PDF: its size in inches and what is drawn on it, in points (1/72 inch)
/// from the top left.
struct PdfPage {
    double widthInches = 1;
    double heightInches = 1;
    std::function<void(QPainter&)> draw;
};

/// Writes the pages as a PDF; false when the writer fails.
inline bool WritePdf(const QString& path, const std::vector<PdfPage>& pages) {
    EnsureGuiApp();
    QPdfWriter writer(path);
    writer.setResolution(72);
    auto sizeOf = [](const PdfPage& p) {
        return QPageSize(QSizeF(p.widthInches, p.heightInches), QPageSize::Inch, QString(),
                         QPageSize::ExactMatch);
    };
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(sizeOf(pages.front()));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            writer.setPageSize(sizeOf(pages[i]));
            if (!writer.newPage())
                return false;
        }
        if (pages[i].draw)
            pages[i].draw(painter);
    }
    return painter.end();
}

/// A page of the size of `image` at `dpi`, the image filling it.
inline PdfPage ImagePage(const QImage& image, int dpi) {
    PdfPage page;
    page.widthInches = double(image.width()) / dpi;
    page.heightInches = double(image.height()) / dpi;
    page.draw = [image, page](QPainter& p) {
        p.drawImage(QRectF(0, 0, page.widthInches * 72, page.heightInches * 72), image);
    };
    return page;
}

} // namespace tilvane::testing
