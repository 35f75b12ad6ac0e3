/*
 * Builds the one-line JSON object that describes a page, from the page's PageDocument and, for
 * --frame-at, the points that were framed or missed. Page-level keys come first, then one object
 * per split in the order of doc.Splits, then the frame-at extras and any error. The local point()
 * helper turns every coordinate pair into a two-element array of doubles.
 */
#include "PageJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tilvane::app {

namespace {

// QJsonValue holds only double, so each long double coordinate is narrowed before it goes into the
// [x, y] array.
QJsonArray point(long double x, long double y) {
    return QJsonArray{static_cast<double>(x), static_cast<double>(y)};
}

} // namespace

QByteArray PageJson(const QString& path, const core::PageDocument& doc, const QString& error,
                    const FramePoints* points, PageInFile inFile) {
    QJsonObject page;
    page.insert(QStringLiteral("page"), path);
    // number is 0 for a file of one page, so these two keys appear only for pages of files with
    // several.
    if (inFile.number > 0) {
        page.insert(QStringLiteral("pageInFile"), inFile.number);
        page.insert(QStringLiteral("pagesInFile"), inFile.count);
    }
    page.insert(QStringLiteral("width"), doc.PageWidth);
    page.insert(QStringLiteral("height"), doc.PageHeight);
    page.insert(QStringLiteral("dpi"), doc.PageDPI);
    QJsonArray splits;
    std::size_t index = 0;
    for (const core::StampFrame& f : doc.Splits) {
        QJsonObject s;
        s.insert(QStringLiteral("name"), f.filename);
        s.insert(QStringLiteral("center"), point(f.centerpt.X, f.centerpt.Y));
        s.insert(QStringLiteral("width"), static_cast<double>(f.width));
        s.insert(QStringLiteral("height"), static_cast<double>(f.height));
        s.insert(QStringLiteral("angle"), static_cast<double>(f.rotangle));
        QJsonArray corners;
        for (const auto& c : f.rotpts)
            corners.append(point(c.X, c.Y));
        s.insert(QStringLiteral("corners"), corners);
        // found[i] belongs to the i-th split. A split whose index lies past the end of found gets
        // no "at" key, and nothing is read beyond the vector.
        if (points && index < points->found.size())
            s.insert(QStringLiteral("at"), point(points->found[index].X, points->found[index].Y));
        ++index;
        splits.append(s);
    }
    page.insert(QStringLiteral("splits"), splits);
    // Whenever points is given, "notFound" is written, even as an empty array, so a --frame-at
    // result always carries the key.
    if (points) {
        QJsonArray missed;
        for (const detect::PointF& p : points->missed)
            missed.append(point(p.X, p.Y));
        page.insert(QStringLiteral("notFound"), missed);
    }
    if (!error.isEmpty())
        page.insert(QStringLiteral("error"), error);
    return QJsonDocument(page).toJson(QJsonDocument::Compact);
}

} // namespace tilvane::app
