// The PDF module: draws PDF pages with poppler. Loaded by pages/PdfPages.cpp when a PDF is met.
#include "core/InputFile.h"
#include "pages/PdfModule.h"
#include "pages/PdfPages.h"

#include <poppler-qt6.h>

#include <QFile>
#include <QImage>

#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>

namespace tilvane::pages {

namespace {

using core::DecodedPage;
using core::DecodeFailure;
using core::DecodeStatus;

// What the library said last on this thread, for the log; the library prints nothing.
thread_local QString tLibraryMessage;

// The library's message sink: it keeps only the newest message, in the slot of the thread the sink
// runs on.
void keepLibraryMessage(const QString& message, const QVariant&) {
    tLibraryMessage = message;
}

void takeLibraryMessages() {
    static std::once_flag once;
    // The sink is installed once per process, but the slot is cleared on every open, so a failure
    // reports only what the library said since then.
    std::call_once(once, [] { Poppler::setDebugErrorFunction(keepLibraryMessage, QVariant()); });
    tLibraryMessage.clear();
}

/// An open PDF: the file (regular files only, without blocking) and the document read through
/// it, so that any name reaches its file whatever bytes it holds.
struct OpenPdf {
    // Declared first so it is destroyed last, outliving the device that reads its descriptor and
    // the document that reads the device.
    core::InputFile file;
    QFile device;
    std::unique_ptr<Poppler::Document> document;

    ~OpenPdf() { document.reset(); } // before the device it reads from
};

DecodedPage failed(DecodeStatus status, DecodeFailure kind, const QString& reason,
                   const QString& detail) {
    DecodedPage page;
    page.status = status;
    page.failure = kind;
    page.reason = reason;
    page.detail = detail.isEmpty() ? reason : detail;
    return page;
}

/// Opens the PDF; on failure says why in `failure`.
bool openPdf(const QString& path, OpenPdf* pdf, DecodedPage* failure) {
    takeLibraryMessages();
    QString reason;
    if (!pdf->file.open(path, &reason)) {
        *failure = failed(DecodeStatus::CannotOpen, DecodeFailure::Damaged, reason, reason);
        return false;
    }
    // An empty file is refused as Empty before the library sees it.
    if (pdf->file.size() == 0) {
        *failure = failed(DecodeStatus::CannotDecode, DecodeFailure::Empty,
                          core::PlainDecodeReason(DecodeFailure::Empty), QString());
        return false;
    }
    // A PDF names itself within its first kilobyte; anything else is no PDF at all.
    char head[1024];
    // The view covers only the n bytes read, so a short file is searched only as far as it goes.
    // "%PDF-" is accepted anywhere in that window, not just at offset 0.
    const std::int64_t n = pdf->file.readAt(0, head, sizeof head);
    if (!QByteArrayView(head, static_cast<qsizetype>(n)).contains("%PDF-")) {
        *failure = failed(DecodeStatus::CannotDecode, DecodeFailure::NotAnImage,
                          QStringLiteral("the file is not a PDF file"), QString());
        return false;
    }
    // The device reads the descriptor that is already open instead of reopening the path, and
    // DontCloseHandle means the device never closes it.
    if (!pdf->device.open(pdf->file.descriptor(), QIODevice::ReadOnly,
                          QFileDevice::DontCloseHandle)) {
        *failure = failed(DecodeStatus::CannotOpen, DecodeFailure::Damaged,
                          pdf->device.errorString(), QString());
        return false;
    }
    // A null document means the library could not parse the file; its last message becomes the
    // detail.
    pdf->document = Poppler::Document::load(&pdf->device);
    if (!pdf->document) {
        *failure = failed(DecodeStatus::CannotDecode, DecodeFailure::Damaged,
                          QStringLiteral("the PDF file is damaged"), tLibraryMessage);
        return false;
    }
    if (pdf->document->isLocked()) {
        *failure = failed(DecodeStatus::CannotDecode, DecodeFailure::Unsupported,
                          QStringLiteral("the PDF file is locked with a password"), QString());
        return false;
    }
    return true;
}

inline std::uint8_t overWhite(unsigned c, unsigned a) {
    // c already carries the factor a, so adding white's share 255 - a blends it: c = 64 and a =
    // 128 give 191. Rounding can push the sum past 255, hence the clamp.
    const unsigned v = c + 255 - a; // premultiplied colour over white
    return static_cast<std::uint8_t>(v > 255 ? 255 : v);
}

/// The drawn page as a 24-bit bitmap, converted row by row from the drawing itself.
detect::Bitmap24 toBitmap(const QImage& image) {
    detect::Bitmap24 bitmap(image.width(), image.height());
    // Format_RGB32, including any image converted below, takes the last branch and is copied
    // without blending, as its alpha byte is always 0xFF.
    const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
    const bool straight = image.format() == QImage::Format_ARGB32;
    for (int y = 0; y < image.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        detect::RGB32* dst = bitmap.row(y);
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = src[x];
            unsigned r = qRed(p), g = qGreen(p), b = qBlue(p);
            const unsigned a = qAlpha(p);
            if (straight) {
                // Straight alpha is premultiplied first so both ARGB formats share one blend: r =
                // 200 and a = 51 give 40, and then 40 + 204 = 244.
                r = r * a / 255;
                g = g * a / 255;
                b = b * a / 255;
            }
            if (premultiplied || straight)
                dst[x] = {overWhite(b, a), overWhite(g, a), overWhite(r, a)};
            else
                dst[x] = {static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(g),
                          static_cast<std::uint8_t>(r)};
        }
    }
    return bitmap;
}

DecodedPage renderPage(const QString& path, int index, const core::AdmitPageFn& admit) {
    OpenPdf pdf;
    DecodedPage failure;
    if (!openPdf(path, &pdf, &failure))
        return failure;
    const int pages = pdf.document->numPages();
    if (pages < 1)
        return failed(DecodeStatus::CannotDecode, DecodeFailure::Damaged,
                      QStringLiteral("the PDF file is damaged"),
                      tLibraryMessage.isEmpty() ? QStringLiteral("no pages") : tLibraryMessage);
    std::unique_ptr<Poppler::Page> page;
    // An out-of-range index, negative included, never reaches the library; the failure names the
    // page 1-based, so index 4 reads "no page 5".
    if (index >= 0 && index < pages)
        page = pdf.document->page(index);
    if (!page)
        return failed(DecodeStatus::CannotDecode, DecodeFailure::Damaged,
                      QStringLiteral("the PDF file has no page %1").arg(index + 1),
                      tLibraryMessage);

    // The size is checked before anything is drawn: a page's box may claim any size.
    const QSizeF points = page->pageSizeF();
    // Points are 1/72 inch, so at 300 DPI a point is about 4.17 pixels: an A4 page of 595 x 842
    // points becomes 2479 x 3508.
    const double scale = kPdfDpi / 72.0;
    // Rounded as the library sizes its drawing.
    const double w = std::floor(points.width() * scale + 0.5);
    const double h = std::floor(points.height() * scale + 0.5);
    // The test is negated so that a NaN size, for which every comparison is false, is refused too.
    if (!(w >= 1 && h >= 1))
        return failed(
            DecodeStatus::CannotDecode, DecodeFailure::Damaged,
            QStringLiteral("the PDF page has no size"),
            QStringLiteral("page size %1 x %2 points").arg(points.width()).arg(points.height()));
    // Clamping before the cast keeps an enormous or infinite claimed size within int64 range; the
    // detail still reports the unclamped w and h.
    const double limit = 4.0 * detect::Bitmap24::kMaxSide;
    const auto width = static_cast<std::int64_t>(std::min(w, limit));
    const auto height = static_cast<std::int64_t>(std::min(h, limit));
    if (!detect::Bitmap24::sizeAllowed(width, height)) {
        const DecodeFailure kind = core::OversizeFailure(width, height);
        return failed(
            DecodeStatus::CannotDecode, kind,
            core::PlainDecodeReason(kind) + QStringLiteral(" at %1 DPI").arg(kPdfDpi),
            QStringLiteral("PDF page of %1 x %2 pixels at %3 DPI").arg(w).arg(h).arg(kPdfDpi));
    }
    // The drawing holds four bytes a pixel besides the page.
    if (admit && !admit(static_cast<int>(width), static_cast<int>(height), width * height * 4))
        return failed(DecodeStatus::CannotDecode, DecodeFailure::NotAdmitted,
                      core::PlainDecodeReason(DecodeFailure::NotAdmitted),
                      QStringLiteral("the page was not admitted"));

    pdf.document->setRenderHint(Poppler::Document::Antialiasing);
    pdf.document->setRenderHint(Poppler::Document::TextAntialiasing);
    QImage image = page->renderToImage(kPdfDpi, kPdfDpi);
    if (image.isNull())
        return failed(DecodeStatus::CannotDecode, DecodeFailure::Damaged,
                      QStringLiteral("the PDF page cannot be drawn"), tLibraryMessage);
    // The drawing may come out a pixel off the size checked; never larger than the limits.
    if (!detect::Bitmap24::sizeAllowed(image.width(), image.height()) ||
        std::int64_t{image.width()} * image.height() > (width + 2) * (height + 2))
        return failed(
            DecodeStatus::CannotDecode, DecodeFailure::Damaged,
            QStringLiteral("the PDF page cannot be drawn"),
            QStringLiteral("drawn as %1 x %2 pixels").arg(image.width()).arg(image.height()));
    // Other formats are converted to RGB32 so that toBitmap can read every row as 32-bit pixels.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32 &&
        image.format() != QImage::Format_ARGB32_Premultiplied)
        image = std::move(image).convertToFormat(QImage::Format_RGB32);

    DecodedPage decoded;
    // status becomes Ok only once the bitmap is built; a bad_alloc while building it is reported
    // by renderPdfPage as OutOfMemory.
    decoded.bitmap = toBitmap(image);
    decoded.status = DecodeStatus::Ok;
    return decoded;
}

int countPdfPages(const QString& path, int limit) {
    OpenPdf pdf;
    DecodedPage failure;
    try {
        if (!openPdf(path, &pdf, &failure))
            return 0;
        // Clamped to the caller's limit: a PDF of 20000 pages counts as 10000 under
        // kMaxPagesPerFile, and a negative count reads 0.
        return std::clamp(pdf.document->numPages(), 0, limit);
    } catch (const std::exception&) {
        return 0;
    }
}

// Exceptions end here, before the module's caller: out of memory becomes OutOfMemory, and any
// other std::exception becomes Damaged with its text as detail.
core::DecodedPage renderPdfPage(const QString& path, int index, const core::AdmitPageFn& admit) {
    try {
        return renderPage(path, index, admit);
    } catch (const std::bad_alloc&) {
        return failed(DecodeStatus::CannotDecode, DecodeFailure::OutOfMemory,
                      core::PlainDecodeReason(DecodeFailure::OutOfMemory),
                      QStringLiteral("memory allocation failed"));
    } catch (const std::exception& e) {
        return failed(DecodeStatus::CannotDecode, DecodeFailure::Damaged,
                      QStringLiteral("the PDF file is damaged"), QString::fromLocal8Bit(e.what()));
    }
}

const PdfModule kModule{kPdfModuleAbi, countPdfPages, renderPdfPage};

} // namespace

} // namespace tilvane::pages

// extern "C" keeps the name unmangled so dlsym finds it under kPdfModuleEntry, and default
// visibility exports it from the module.
extern "C" __attribute__((visibility("default"))) const tilvane::pages::PdfModule*
tilvane_pdf_module() {
    return &tilvane::pages::kModule;
}
