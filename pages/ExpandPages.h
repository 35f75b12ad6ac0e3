#pragma once

#include "pages/PageRef.h"

#include <QStringList>

#include <vector>

namespace tilvane::pages {

/// Files of more pages than this give only their first this many.
inline constexpr int kMaxPagesPerFile = 10000;

/// The pages the paths hold, in the paths' order: a folder gives the pages of its page
/// files (PageFilesInFolder, natural order), a TIFF of several images one page per image
/// (CountTiffPages, reading directories only), a PDF (by its extension) one page per page,
/// any other path one page. A file that cannot be opened or counted gives one page of
/// count 1, whose load fails later with the usual message: expanding never fails.
/// Opens every TIFF and PDF to count its pages, so it belongs off the UI thread.
std::vector<PageRef> ExpandPagePaths(const QStringList& paths);

} // namespace tilvane::pages
