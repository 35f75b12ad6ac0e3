#include "PageLoader.h"

#include "core/DecodePage.h"
#include "core/EngineHost.h"
#include "core/InputFile.h"
#include "core/PageFormat.h"
#include "core/ReadImageDPI.h"

#include <utility>

namespace tilvane::core {

namespace {

/// Closes the progress display on every way out of a loader.
class ProgressGuard {
  public:
    explicit ProgressGuard(EngineHost& host) : host_(host) {}
    ~ProgressGuard() { host_.progressDone(); }
    ProgressGuard(const ProgressGuard&) = delete;
    ProgressGuard& operator=(const ProgressGuard&) = delete;

  private:
    EngineHost& host_;
};

/// Takes a decoded page into the emptied document, or reports why there is none.
LoadResult TakeDecodedPage(Workspace& ws, EngineHost& host, DecodedPage decoded,
                           const QString& pageName, const QString& path,
                           const ProcessPageFn& processPage, QString* reason) {
    PageDocument& doc = ws.doc;
    if (reason)
        *reason = decoded.reason;
    if (decoded.status != DecodeStatus::Ok) {
        // The user reads why in plain words; the library's own words go to the log.
        host.log(QStringLiteral("Cannot load ") + path + QStringLiteral(": ") + decoded.detail);
        host.error(QStringLiteral("Error during load, cannot open file!\n") + decoded.reason);
        return LoadResult::CannotDecode;
    }
    doc.PageBitmap = std::move(decoded.bitmap);
    // The maps built during the decode are for this page's first detection run only; on
    // every way out they are stopped and dropped.
    doc.PageMaps = std::move(decoded.maps);
    struct DropMaps {
        PageDocument& doc;
        ~DropMaps() { doc.PageMaps.reset(); }
    } dropMaps{doc};
    doc.PageIccProfile = std::move(decoded.iccProfile);
    if (!decoded.iccDropped.isEmpty())
        host.log(QStringLiteral("Colour profile of ") + path + QStringLiteral(" dropped: ") +
                 decoded.iccDropped);

    host.progressSet(20, QStringLiteral("Creating object map"));
    doc.fnamechanged = false;
    doc.PageName = pageName;
    if (processPage)
        processPage();
    host.log(QStringLiteral("File opened: ") + path);
    return LoadResult::Loaded;
}

} // namespace

LoadResult OpenImageFile(Workspace& ws, EngineHost& host, const QString& path,
                         const ProcessPageFn& processPage, QString* reason) {
    if (!ConfirmUnsaved(ws.doc, host))
        return LoadResult::Declined;
    return LoadPageFile(ws, host, path, processPage, reason, {});
}

LoadResult LoadPageFile(Workspace& ws, EngineHost& host, const QString& path,
                        const ProcessPageFn& processPage, QString* reason,
                        const AdmitPageFn& admit) {
    PageDocument& doc = ws.doc;
    const PageLoader loader = LoaderFor(path);
    if (loader == PageLoader::LoadBMPFile)
        doc.PageDPI = 96;

    doc.ClearSplits();
    doc.selected = -1;
    host.progressInit();
    ProgressGuard closeProgress(host);
    host.progressSet(0, FirstProgressText(loader));

    // The file is opened once, for the resolution and the pixels: a name that is not a
    // regular file is refused here, before anything waits on it.
    InputFile file;
    QString openFailure;
    const bool opened = file.open(path, &openFailure);
    if (opened)
        doc.PageDPI = PageFileDPI(file, loader);

    // The old page goes before decoding, so a failed load leaves an empty document.
    host.pageReplacing();
    doc.PageBitmap = detect::Bitmap24();
    doc.PageIccProfile.clear();
    doc.PageWidth = 0;
    doc.PageHeight = 0;

    if (!opened) {
        if (reason)
            *reason = openFailure;
        return LoadResult::CannotOpen;
    }
    const MapsWhileDecoding maps =
        processPage ? MapsWhileDecodingFor(ws.settings) : MapsWhileDecoding::No;
    return TakeDecodedPage(ws, host, DecodePageSource(file, loader, admit, 0, maps), path, path,
                           processPage, reason);
}

MapsWhileDecoding MapsWhileDecodingFor(const Settings& settings) {
    return settings.AutoSplit && !settings.EnhancedDetection ? MapsWhileDecoding::Build
                                                             : MapsWhileDecoding::No;
}

int PageFileDPI(InputFile& file, PageLoader loader) {
    if (loader == PageLoader::LoadBMPFile)
        return 96;
    return ReadImageDPI(file).value_or(96);
}

LoadResult LoadDecodedPage(Workspace& ws, EngineHost& host, DecodedPage decoded, int dpi,
                           const QString& pageName, const QString& path,
                           const ProcessPageFn& processPage, QString* reason) {
    PageDocument& doc = ws.doc;
    doc.ClearSplits();
    doc.selected = -1;
    host.progressInit();
    ProgressGuard closeProgress(host);
    host.progressSet(0, QStringLiteral("Loading page..."));
    if (decoded.status == DecodeStatus::Ok)
        doc.PageDPI = dpi;
    host.pageReplacing();
    doc.PageBitmap = detect::Bitmap24();
    doc.PageIccProfile.clear();
    doc.PageWidth = 0;
    doc.PageHeight = 0;
    if (decoded.status == DecodeStatus::CannotOpen) {
        if (reason)
            *reason = decoded.reason;
        return LoadResult::CannotOpen;
    }
    return TakeDecodedPage(ws, host, std::move(decoded), pageName, path, processPage, reason);
}

void LoadBMP(Workspace& ws, EngineHost& host, detect::Bitmap24 bitmap, const QString& pageName,
             const ProcessPageFn& processPage) {
    PageDocument& doc = ws.doc;
    // The detection run opens the progress display itself; it is closed here as for files.
    ProgressGuard closeProgress(host);
    doc.ClearSplits();
    doc.selected = -1;
    host.pageReplacing();
    doc.PageBitmap = std::move(bitmap);
    doc.PageIccProfile.clear(); // a scan arrives as plain pixels
    doc.PageName = pageName;
    if (processPage)
        processPage();
    host.log(QStringLiteral("Image scanned"));
}

} // namespace tilvane::core
