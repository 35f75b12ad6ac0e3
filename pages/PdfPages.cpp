/*
 * Finds the PDF module at run time and forwards counting and drawing to it. The first call of
 * either function tries the candidate paths in order and keeps the first module whose ABI version
 * matches, or else the reasons none did. Every later call reuses that outcome, so a missing module
 * is sought only once.
 */
#include "PdfPages.h"

#include "pages/PdfModule.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <dlfcn.h>

#include <mutex>

namespace tilvane::pages {

namespace {

/// Where the module may be: beside the program (the build tree's programs), where an
/// installation puts it, and where this build made it (tests, benchmarks).
QStringList moduleCandidates() {
    // /proc/self/exe resolves to the running program, so the first candidate is found wherever the
    // program is started from.
    const QDir programDir(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath());
    return {programDir.filePath(QStringLiteral(TILVANE_PDF_MODULE_NAME)),
            QDir::cleanPath(programDir.filePath(QStringLiteral(TILVANE_PDF_MODULE_FROM_BIN))),
            QStringLiteral(TILVANE_PDF_MODULE_BUILT)};
}

struct LoadedModule {
    const PdfModule* module = nullptr;
    QString failure; ///< why there is none, for the log
};

/// Loads the module once per process; it stays loaded.
const LoadedModule& pdfModule() {
    static LoadedModule loaded;
    static std::once_flag once;
    std::call_once(once, [] {
        QStringList tried;
        for (const QString& path : moduleCandidates()) {
            if (!QFileInfo(path).isFile())
                continue;
            // RTLD_NOW makes unresolved symbols fail here, with dlerror's text logged, rather than
            // at a later call; RTLD_LOCAL keeps the module's library out of the program's global
            // symbol lookup.
            void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                tried << QString::fromLocal8Bit(::dlerror());
                continue;
            }
            using Entry = const PdfModule* (*)();
            const auto entry = reinterpret_cast<Entry>(::dlsym(handle, kPdfModuleEntry));
            const PdfModule* module = entry ? entry() : nullptr;
            if (module && module->abiVersion == kPdfModuleAbi) {
                loaded.module = module;
                return;
            }
            // Reached when the entry point is absent or reports another ABI version; the handle is
            // closed and the next candidate is tried.
            tried << path + QStringLiteral(": not a PDF module of this version");
            ::dlclose(handle);
        }
        loaded.failure = tried.isEmpty()
                             ? QStringLiteral("%1 not found").arg(TILVANE_PDF_MODULE_NAME)
                             : tried.join(QStringLiteral("; "));
    });
    return loaded;
}

} // namespace

int CountPdfPages(const QString& path, int limit) {
    const LoadedModule& loaded = pdfModule();
    // Without a module the count is 0, which the page expansion turns into one page whose drawing
    // fails with the message below.
    return loaded.module ? loaded.module->countPages(path, limit) : 0;
}

core::DecodedPage RenderPdfPage(const QString& path, int index, const core::AdmitPageFn& admit) {
    const LoadedModule& loaded = pdfModule();
    if (loaded.module)
        return loaded.module->renderPage(path, index, admit);
    core::DecodedPage page;
    page.status = core::DecodeStatus::CannotDecode;
    page.failure = core::DecodeFailure::Unsupported;
    page.reason = QStringLiteral("PDF pages cannot be read: the PDF part of Tilvane is missing");
    page.detail = loaded.failure;
    return page;
}

} // namespace tilvane::pages
