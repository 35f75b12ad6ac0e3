#pragma once

#include "core/ByteSource.h"
#include "core/DecodePage.h"
#include "core/PageLoader.h"
#include "pages/PageRef.h"

#include <QString>

namespace tilvane::pages {

/// A decoded page and the resolution it takes.
struct DecodedPageRef {
    core::DecodedPage page;
    /// On Ok the page's DPI, with the loader's default (96) already applied where the file
    /// says nothing; 0 when the page could not be decoded.
    int dpi = 0;
};

/// Decodes the page `ref` names. A one-page image file gives exactly what the window's
/// loader gives for it (the decoder picked by the extension, PageFileDPI). Page `index` of a
/// TIFF of several pages is decoded from its own directory, with its own resolution (96
/// when it gives none) and colour profile. A page of a PDF (by the extension ".pdf", of any
/// number of pages) is drawn at kPdfDpi, which is its DPI. `admit` is asked before anything of
/// page size is allocated. `maps` asks a one-page file for the detection maps built during
/// its decode (see core::MapsWhileDecoding). Safe on any thread: nothing is shared between
/// calls.
DecodedPageRef DecodePageRef(const PageRef& ref, const core::AdmitPageFn& admit = {},
                             core::MapsWhileDecoding maps = core::MapsWhileDecoding::No);

/// Loads the page `ref` names into `ws` as the loader does: a one-page image file through
/// core::LoadPageFile; any other page (of a file of several, or of a PDF, which has no loader
/// of its own) decoded with DecodePageRef and taken with core::LoadDecodedPage under its
/// PageRefName. The results and `reason` are the loader's.
core::LoadResult LoadPageRef(core::Workspace& ws, core::EngineHost& host, const PageRef& ref,
                             const core::ProcessPageFn& processPage, QString* reason = nullptr,
                             const core::AdmitPageFn& admit = {});

/// The page name (PageDocument::PageName) of a page opened from `ref`: the path, as the
/// loader names a page file, for a one-page file. A page of a file of several gets "_p" and
/// its 1-based number after the file's base name (what the stamp names start with):
/// "/album/spain.pdf" page 3 is "/album/spain_p3.pdf", so its stamps are spain_p3_1.jpg and on.
QString PageRefName(const PageRef& ref);

/// True when the path names a PDF file by its extension (".pdf" in any case).
bool IsPdfName(const QString& path);

} // namespace tilvane::pages
