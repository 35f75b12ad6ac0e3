#pragma once

#include "core/PageDocument.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace tilvane::app {

/// The points of `tilvane-split --frame-at`: `found[i]` is the point split i was framed
/// around; `missed` are the points where no stamp was found.
struct FramePoints {
    std::vector<detect::PointF> found;
    std::vector<detect::PointF> missed;
};

/// Which page of a file of several pages a page is: `number` 1-based, 0 for a file of one.
struct PageInFile {
    int number = 0;
    int count = 1;
};

/// One line of JSON for a page: path, size, dpi and every split with its name, centre, size,
/// angle and four corners (top-left, top-right, bottom-left, bottom-right). Numbers are
/// printed in the shortest form that reads back as the same double. A non-empty `error`
/// is added as "error" for a page that could not be read. With `points`, each split has its
/// point as "at" and the missed points are listed as "notFound". A page of a file of several
/// pages (a TIFF or a PDF) also has its 1-based number in the file as "pageInFile" and the
/// file's number of pages as "pagesInFile"; "page" is the file's path in every case.
QByteArray PageJson(const QString& path, const core::PageDocument& doc, const QString& error,
                    const FramePoints* points = nullptr, PageInFile inFile = {});

} // namespace tilvane::app
