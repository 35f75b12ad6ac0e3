#pragma once

#include "core/ByteSource.h"
#include "core/DecodePage.h"
#include "core/PageFormat.h"
#include "core/Workspace.h"
#include "detect/Bitmap24.h"

#include <QString>

#include <functional>

namespace tilvane::core {

class EngineHost;
class InputFile;

/// How an attempt to open a page ended.
enum class LoadResult {
    Loaded,       ///< the page is in the document and was processed
    Declined,     ///< the user kept the unsaved stamps; nothing changed
    CannotOpen,   ///< the file could not be opened for reading; the caller reports it
    CannotDecode, ///< the contents are not a readable image; already reported
};

/// Runs the detection run and everything else a newly arrived page needs.
using ProcessPageFn = std::function<void()>;

/// Whether a page to be processed under `settings` has the standard detector's maps built
/// while it is decoded: only when that detector will run.
MapsWhileDecoding MapsWhileDecodingFor(const Settings& settings);

/// Opens a page file: asks before unsaved stamps are dropped, picks the loader by the file
/// extension and loads. `reason` receives the system's explanation for CannotOpen.
LoadResult OpenImageFile(Workspace& ws, EngineHost& host, const QString& path,
                         const ProcessPageFn& processPage, QString* reason = nullptr);

/// The shared loader sequence for a file: clears the document, opens the file (regular files
/// only), reads the resolution, decodes into a new 24-bit page, names the page after the path
/// and processes it. The progress display is open for the whole call and closed on every way
/// out. `reason` receives the system's explanation for CannotOpen and the plain one for
/// CannotDecode (which is also the second line of the error shown; the decoder's detail
/// goes to the log). `admit` is handed to the decoder (see AdmitPageFn).
LoadResult LoadPageFile(Workspace& ws, EngineHost& host, const QString& path,
                        const ProcessPageFn& processPage, QString* reason = nullptr,
                        const AdmitPageFn& admit = {});

/// The resolution a page file's loader gives the page, from the file open for it: 96 for a
/// BMP file, otherwise what ReadImageDPI reads, 96 when it reads nothing.
int PageFileDPI(InputFile& file, PageLoader loader);

/// The end of the loader sequence for a page decoded beforehand (a page of a multi-page
/// file, a page decoded on another thread): clears the document, drops the old page and, when
/// `decoded` is Ok, takes its bitmap and profile with `dpi` as PageDPI and `pageName` as
/// PageName and processes it, as LoadPageFile does after its decode. A failed `decoded`
/// gives CannotOpen (its reason in `reason`, for the caller to report) or CannotDecode
/// (logged with `path` and shown, as LoadPageFile does). `path` names the file in the log.
LoadResult LoadDecodedPage(Workspace& ws, EngineHost& host, DecodedPage decoded, int dpi,
                           const QString& pageName, const QString& path,
                           const ProcessPageFn& processPage, QString* reason = nullptr);

/// Takes a scanned bitmap as the new page. The caller sets PageDPI to the scan resolution
/// first and passes the page name of the base-name scheme.
void LoadBMP(Workspace& ws, EngineHost& host, detect::Bitmap24 bitmap, const QString& pageName,
             const ProcessPageFn& processPage);

} // namespace tilvane::core
