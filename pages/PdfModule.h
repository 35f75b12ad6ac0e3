#pragma once

#include "core/DecodePage.h"

#include <QString>

namespace tilvane::pages {

/// What the PDF module offers. PDF pages are drawn by a library that brings a graphics stack
/// with it; it lives in a module of its own, loaded the first time a PDF is met, so that a
/// run without PDFs (the command line above all) neither loads nor maps any of it.
struct PdfModule {
    int abiVersion;
    /// See CountPdfPages.
    int (*countPages)(const QString& path, int limit);
    /// See RenderPdfPage.
    core::DecodedPage (*renderPage)(const QString& path, int index, const core::AdmitPageFn& admit);
};

/// Raised whenever PdfModule or the types it passes change.
inline constexpr int kPdfModuleAbi = 1;

/// The module's entry point: extern "C" const PdfModule* tilvane_pdf_module().
inline constexpr char kPdfModuleEntry[] = "tilvane_pdf_module";

} // namespace tilvane::pages
