#pragma once

#include <QString>

namespace tilvane::pages {

/// One page of a page file: the whole file for an image file, one image of a multi-page
/// TIFF or one page of a PDF.
struct PageRef {
    QString path;  ///< the file, as the user named it (see core::DecodeFileName)
    int index = 0; ///< 0-based page inside the file
    int count = 1; ///< pages in the file
};

bool operator==(const PageRef& a, const PageRef& b);

/// The page as the user reads it, by its file name without the folder: "stamps1.jpg" for a
/// one-page file, "page 3 of album.pdf" (1-based) for a page of a file of several.
QString PageLabel(const PageRef& ref);

} // namespace tilvane::pages
