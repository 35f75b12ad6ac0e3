/*
 * Chooses how to decode a PageRef from its extension and page count. A PDF is rendered at kPdfDpi,
 * a TIFF with several pages is decoded from its own directory, and any other file is decoded whole
 * at the DPI the file gives. LoadPageRef hands one-page files that are not PDFs straight to
 * LoadPageFile and sends everything else through DecodePageRef under a name carrying its page
 * number.
 */
#include "DecodePageRef.h"

#include "core/InputFile.h"
#include "core/PageFormat.h"
#include "core/PageLoader.h"
#include "pages/PdfPages.h"

namespace tilvane::pages {

bool IsPdfName(const QString& path) {
    // Only the name is examined: "scan.PDF" counts, and the contents are not checked.
    return path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
}

DecodedPageRef DecodePageRef(const PageRef& ref, const core::AdmitPageFn& admit,
                             core::MapsWhileDecoding maps) {
    DecodedPageRef result;
    if (IsPdfName(ref.path)) {
        // A PDF is handled before any file is opened here, and it is never passed the `maps`
        // request.
        result.page = RenderPdfPage(ref.path, ref.index, admit);
        if (result.page.status == core::DecodeStatus::Ok)
            result.dpi = kPdfDpi;
        return result;
    }
    core::InputFile file;
    if (!file.open(ref.path, &result.page.reason)) {
        // `detail` is given the same text as `reason`.
        result.page.status = core::DecodeStatus::CannotOpen;
        result.page.detail = result.page.reason;
        return result;
    }
    const core::PageLoader loader = core::LoaderFor(ref.path);
    // Only a TIFF with more than one page takes the directory path; a one-page TIFF goes through
    // the general path below.
    if (loader == core::PageLoader::LoadTIF && ref.count > 1) {
        result.page = core::DecodePageSource(file, loader, admit, ref.index);
        if (result.page.status == core::DecodeStatus::Ok)
            result.dpi = result.page.directoryDpi > 0 ? result.page.directoryDpi : 96;
        return result;
    }
    // The file's DPI is read before the decode, and only this path passes `maps` on.
    const int dpi = core::PageFileDPI(file, loader);
    result.page = core::DecodePageSource(file, loader, admit, 0, maps);
    if (result.page.status == core::DecodeStatus::Ok)
        result.dpi = dpi;
    return result;
}

core::LoadResult LoadPageRef(core::Workspace& ws, core::EngineHost& host, const PageRef& ref,
                             const core::ProcessPageFn& processPage, QString* reason,
                             const core::AdmitPageFn& admit) {
    if (ref.count <= 1 && !IsPdfName(ref.path))
        return core::LoadPageFile(ws, host, ref.path, processPage, reason, admit);
    DecodedPageRef decoded = DecodePageRef(ref, admit);
    return core::LoadDecodedPage(ws, host, std::move(decoded.page), decoded.dpi, PageRefName(ref),
                                 ref.path, processPage, reason);
}

QString PageRefName(const PageRef& ref) {
    if (ref.count <= 1)
        return ref.path;
    // The stamp names take the file name up to its first dot (see PageBaseName).
    const qsizetype nameStart = ref.path.lastIndexOf(QLatin1Char('/')) + 1;
    // The number goes before the first dot of the file name: "/a/b.tar.gz", index 0, becomes
    // "/a/b_p1.tar.gz"; with no dot it is appended.
    qsizetype dot = ref.path.indexOf(QLatin1Char('.'), nameStart);
    if (dot < 0)
        dot = ref.path.size();
    QString name = ref.path;
    name.insert(dot, QStringLiteral("_p%1").arg(ref.index + 1));
    return name;
}

} // namespace tilvane::pages
