/*
 * Decodes one page into a 24-bit bitmap. It first refuses files over kMaxPageFileBytes and files
 * whose first bytes are not the loader's signature. It then runs the loader's decoder through a
 * source that notes reads past the end, and turns exceptions and failed decodes into a
 * DecodeFailure with plain words and log detail. On success it attaches the page's ICC profile.
 * JPEG and PNG decoders may build the detection maps alongside, and those maps are kept only if
 * their sweep ran. DecodePageFile and DecodePageBytes only wrap a file or a byte array and call
 * DecodePageSource with its defaults.
 */
#include "DecodePage.h"

#include "core/BmpCodec.h"
#include "core/GifDecoder.h"
#include "core/InputFile.h"
#include "core/JpegDecoder.h"
#include "core/PngDecoder.h"
#include "core/ReadIccProfile.h"
#include "core/TiffDecoder.h"

#include <cstring>
#include <exception>
#include <new>

namespace tilvane::core {

namespace {

// One known format: the loader that reads it, its name for messages, and a test on the head of the
// file, where n is how many bytes were actually read.
struct Signature {
    PageLoader loader;
    const char* format;
    bool (*matches)(const unsigned char* head, std::int64_t n);
};

// False when fewer than `length` bytes were read, so a short file cannot match on bytes it does
// not have.
bool startsWith(const unsigned char* head, std::int64_t n, const char* signature,
                std::int64_t length) {
    return n >= length && std::memcmp(head, signature, static_cast<std::size_t>(length)) == 0;
}

// The signatures of different formats begin with different first bytes, so at most one format
// matches a given head.
const Signature kSignatures[] = {
    {PageLoader::LoadJPG, "JPEG",
     [](const unsigned char* h, std::int64_t n) { return startsWith(h, n, "\xFF\xD8", 2); }},
    {PageLoader::LoadPNG, "PNG",
     [](const unsigned char* h, std::int64_t n) {
         // Eight bytes, the full size of the head that HasSignature reads, so this is the longest
         // signature tested.
         return startsWith(h, n, "\x89PNG\r\n\x1A\n", 8);
     }},
    // Classic and big TIFF in either byte order.
    {PageLoader::LoadTIF, "TIFF",
     [](const unsigned char* h, std::int64_t n) {
         return startsWith(h, n, "II*\0", 4) || startsWith(h, n, "MM\0*", 4) ||
                startsWith(h, n, "II+\0", 4) || startsWith(h, n, "MM\0+", 4);
     }},
    {PageLoader::LoadGIF, "GIF",
     [](const unsigned char* h, std::int64_t n) { return startsWith(h, n, "GIF", 3); }},
    {PageLoader::LoadBMPFile, "BMP",
     [](const unsigned char* h, std::int64_t n) { return startsWith(h, n, "BM", 2); }},
};

// A loader with no entry in the table gets the first (JPEG) one.
const Signature& signatureOf(PageLoader loader) {
    for (const Signature& s : kSignatures)
        if (s.loader == loader)
            return s;
    return kSignatures[0];
}

/// True when the first bytes of `in` are the signature of the loader's format; otherwise says
/// whether the file is empty, another image format or none at all.
bool HasSignature(ByteSource& in, PageLoader loader, DecodedPage* page) {
    // The head is zero-filled, and startsWith checks n as well, so bytes past what readAt returned
    // are never compared as file data.
    unsigned char head[8] = {};
    const std::int64_t n = in.readAt(0, head, sizeof head);
    const Signature& wanted = signatureOf(loader);
    if (wanted.matches(head, n))
        return true;
    // Not one byte at the start means an empty file. This is reported as Empty with the same text
    // for the user and the log.
    if (n == 0) {
        page->failure = DecodeFailure::Empty;
        page->reason = PlainDecodeReason(page->failure);
        page->detail = page->reason;
        return false;
    }
    page->failure = DecodeFailure::NotAnImage;
    page->reason = PlainDecodeReason(page->failure);
    // The log names the expected format. The user's text stays generic unless another known
    // signature matches below.
    page->detail = QStringLiteral("not a %1 file").arg(QLatin1String(wanted.format));
    // If another format's signature fits, the failure becomes OtherFormat and names both formats.
    // For example, PNG bytes loaded as JPEG give "the file is a PNG image, not a JPEG image as its
    // name says".
    for (const Signature& other : kSignatures) {
        if (other.matches(head, n)) {
            page->failure = DecodeFailure::OtherFormat;
            page->reason = QStringLiteral("the file is a %1 image, not a %2 image as its name says")
                               .arg(QLatin1String(other.format), QLatin1String(wanted.format));
            page->detail = page->reason;
        }
    }
    return false;
}

/// Passes reads through and notes whether a decoder asked for bytes beyond the end: a decode
/// that fails after that failed because the file ends early, whatever the library called it.
/// It hands out no memory mapping, so every read is seen.
class WatchedSource : public ByteSource {
  public:
    explicit WatchedSource(ByteSource& in) : in_(in) {}
    std::int64_t size() const override { return in_.size(); }
    // Any read of a positive count that comes back short sets the flag: a decoder asked for bytes
    // the file does not have.
    std::int64_t readAt(std::int64_t offset, void* into, std::int64_t count) override {
        const std::int64_t n = in_.readAt(offset, into, count);
        if (count > 0 && n < count)
            pastEnd_ = true;
        return n;
    }
    bool pastEnd() const { return pastEnd_; }

  private:
    ByteSource& in_;
    bool pastEnd_ = false;
};

} // namespace

DecodedPage DecodePageSource(ByteSource& source, PageLoader loader, const AdmitPageFn& admit,
                             int tiffPage, MapsWhileDecoding maps) {
    DecodedPage page;
    // Maps built alongside read the page until they are stopped, so they go first.
    std::shared_ptr<detect::MapsDuringDecode> early;
    // Every failure after the signature check goes through here. It releases the early maps and
    // drops any partly decoded bitmap, so a failed page carries no pixels.
    auto refuse = [&](DecodeFailure kind, const QString& detail) {
        early.reset();
        page.bitmap = detect::Bitmap24();
        page.status = DecodeStatus::CannotDecode;
        page.failure = kind;
        page.reason = PlainDecodeReason(kind);
        page.detail = detail;
        return page;
    };
    // This check runs before any byte is read. The limit is 2^31 and the test is strict, so a file
    // of exactly 2 GiB passes.
    if (source.size() > kMaxPageFileBytes)
        return refuse(DecodeFailure::FileTooLarge, PlainDecodeReason(DecodeFailure::FileTooLarge));
    // HasSignature has already filled failure, reason and detail. Status keeps its default
    // CannotDecode, so this return reports a failure.
    if (!HasSignature(source, loader, &page))
        return page;
    // Decoders read through the wrapper so that a later vague failure can be reclassified as
    // EndsEarly.
    WatchedSource in(source);
    DecodeError error;
    TiffPageInfo tiffInfo;
    bool ok = false;
    try {
        // Maps are built during the decode only when asked, only for JPEG and PNG, and only with
        // more than one map thread. Otherwise `early` stays null and the decoders get nullptr.
        if (maps == MapsWhileDecoding::Build &&
            (loader == PageLoader::LoadJPG || loader == PageLoader::LoadPNG) &&
            detect::DefaultMapThreads() > 1)
            early = std::make_shared<detect::MapsDuringDecode>();
        switch (loader) {
        case PageLoader::LoadJPG:
            ok = DecodeJpeg(in, &page.bitmap, &error, admit, early.get());
            break;
        case PageLoader::LoadPNG:
            ok = DecodePng(in, &page.bitmap, &error, admit, early.get());
            break;
        case PageLoader::LoadTIF:
            ok = DecodeTiff(in, &page.bitmap, &error, admit, tiffPage, &tiffInfo);
            page.directoryDpi = tiffInfo.dpi;
            break;
        case PageLoader::LoadGIF:
            ok = DecodeGif(in, &page.bitmap, &error, admit);
            break;
        case PageLoader::LoadBMPFile:
            ok = DecodeBmp(in, &page.bitmap, &error, admit);
            break;
        }
    } catch (const std::bad_alloc&) {
        // The size check keeps allocations within the page limit; the machine may still
        // not have that much memory free.
        return refuse(DecodeFailure::OutOfMemory, QStringLiteral("memory allocation failed"));
    } catch (const std::exception& e) {
        // Any other exception from a decoder counts as damage, and its message is kept for the
        // log.
        return refuse(DecodeFailure::Damaged, QString::fromLocal8Bit(e.what()));
    }
    // A decoder that reports success but leaves an empty bitmap is treated as damaged. This keeps
    // the rule that an Ok page has pixels.
    if (ok && page.bitmap.isEmpty())
        return refuse(DecodeFailure::Damaged, QStringLiteral("the decoder gave an empty image"));
    if (!ok) {
        // The library's own kind stands unless it said only Damaged and some read ran short. For
        // example, a file cut off mid-image that the library calls corrupt becomes EndsEarly.
        if (error.kind == DecodeFailure::Damaged && in.pastEnd())
            error.kind = DecodeFailure::EndsEarly;
        return refuse(error.kind, error.detail);
    }
    try {
        // For a later TIFF page the profile comes from the directory the decoder read. For page 0
        // and the other formats, ReadIccProfile reads the profile from the original source, not
        // the watched one.
        if (loader == PageLoader::LoadTIF && tiffPage > 0) {
            // The reader of profiles looks at the first image only; a later page's profile
            // came with its directory.
            QString why;
            if (tiffInfo.iccTooLarge)
                page.iccDropped = QStringLiteral("the profile is larger than 4 MiB");
            else if (!tiffInfo.iccProfile.isEmpty() && !IccProfileUsable(tiffInfo.iccProfile, &why))
                page.iccDropped = why;
            else
                page.iccProfile = std::move(tiffInfo.iccProfile);
        } else {
            IccProfileRead icc = ReadIccProfile(source, loader);
            page.iccProfile = std::move(icc.profile);
            page.iccDropped = std::move(icc.dropped);
        }
    } catch (const std::bad_alloc&) {
        // Running out of memory for the profile keeps the decoded page and only notes why the
        // profile was dropped.
        page.iccDropped = QStringLiteral("not enough memory for the profile");
    }
    page.status = DecodeStatus::Ok;
    // The maps go with the page only when sweeping() reports true. Otherwise they are released
    // when this function returns.
    if (early && early->sweeping())
        page.maps = std::move(early);
    return page;
}

// Uses the defaults: no admission check, TIFF page 0 and no maps built during the decode.
DecodedPage DecodePageBytes(const QByteArray& bytes, PageLoader loader) {
    MemorySource in(bytes);
    return DecodePageSource(in, loader);
}

DecodedPage DecodePageFile(const QString& path, PageLoader loader) {
    InputFile file;
    DecodedPage page;
    // Failing to open the file is the only way to get CannotOpen. `reason` holds the text
    // InputFile::open gave, and the log gets the same.
    if (!file.open(path, &page.reason)) {
        page.status = DecodeStatus::CannotOpen;
        page.detail = page.reason;
        return page;
    }
    return DecodePageSource(file, loader);
}

} // namespace tilvane::core
