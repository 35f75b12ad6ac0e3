#pragma once

#include "core/ByteSource.h"
#include "core/DecodePage.h"

#include <QString>

namespace tilvane::pages {

/// The resolution PDF pages are drawn at. The PDF binding in use does not say at which
/// resolution a page's images are stored, so every page is drawn at a scanner's usual one.
inline constexpr int kPdfDpi = 300;

/// The pages of the PDF at `path`, at most `limit`; 0 when it cannot be opened or read, or is
/// locked by a password.
int CountPdfPages(const QString& path, int limit);

/// Page `index` (0-based) of the PDF at `path` drawn at kPdfDpi with antialiasing, as a
/// decoded page. The page's size in pixels is checked against Bitmap24's limits and then
/// offered to `admit` before anything of its size is allocated: a page beyond the limits is
/// refused (TooLarge or TooLong), never drawn at a lower resolution. A damaged file, a file
/// that is not a PDF and a file locked by a password fail with plain words in `reason` and
/// the library's words in `detail`. Each call opens its own document, so calls may run on
/// several threads at once.
core::DecodedPage RenderPdfPage(const QString& path, int index, const core::AdmitPageFn& admit);

} // namespace tilvane::pages
