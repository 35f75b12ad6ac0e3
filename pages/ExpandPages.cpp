/*
 * Turns the paths the user gave into page references, one per page. A folder is replaced by its
 * page files in order. Each file is counted by what it is: a PDF through the PDF module, a TIFF by
 * reading its directories, and anything else as one page.
 */
#include "ExpandPages.h"

#include "core/FileName.h"
#include "core/InputFile.h"
#include "core/PageFormat.h"
#include "core/TiffDecoder.h"
#include "pages/DecodePageRef.h"
#include "pages/PageFiles.h"
#include "pages/PdfPages.h"

#include <sys/stat.h>

namespace tilvane::pages {

namespace {

int pagesInFile(const QString& path) {
    if (IsPdfName(path))
        return CountPdfPages(path, kMaxPagesPerFile);
    if (core::LoaderFor(path) != core::PageLoader::LoadTIF)
        return 1;
    core::InputFile file;
    QString reason;
    if (!file.open(path, &reason))
        return 1;
    return core::CountTiffPages(file, kMaxPagesPerFile);
}

void expandFile(const QString& path, std::vector<PageRef>* refs) {
    // A count below 1, as from an unreadable PDF, still yields one reference with count 1, so the
    // file is listed and fails only when loaded.
    const int count = std::max(1, pagesInFile(path));
    for (int i = 0; i < count; ++i)
        refs->push_back(PageRef{path, i, count});
}

bool isFolder(const QString& path) {
    struct stat st {};
    return stat(core::EncodeFileName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

std::vector<PageRef> ExpandPagePaths(const QStringList& paths) {
    std::vector<PageRef> refs;
    for (const QString& path : paths) {
        if (isFolder(path)) {
            for (const QString& file : PageFilesInFolder(path))
                expandFile(file, &refs);
        } else {
            expandFile(path, &refs);
        }
    }
    return refs;
}

} // namespace tilvane::pages
