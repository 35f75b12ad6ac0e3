#pragma once

#include "core/ByteSource.h"
#include "core/DecodeFailure.h"
#include "core/PageFormat.h"
#include "detect/Bitmap24.h"
#include "detect/MapsDuringDecode.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace tilvane::core {

enum class DecodeStatus {
    Ok,
    CannotOpen,   ///< the file cannot be opened for reading (missing, unreadable)
    CannotDecode, ///< the contents are wrong: truncated, corrupt, empty, beyond the limits
};

/// A decoded page: on Ok a non-empty 24-bit bitmap, otherwise an empty one and why. `reason`
/// is for the user: the system's text for CannotOpen, plain words for CannotDecode (never a
/// library's message). `detail` is for the activity log: what the library said.
struct DecodedPage {
    DecodeStatus status = DecodeStatus::CannotDecode;
    detect::Bitmap24 bitmap;
    DecodeFailure failure = DecodeFailure::Damaged;
    QString reason;
    QString detail;
    QByteArray iccProfile; ///< the page's embedded colour profile on Ok, when one is kept
    QString iccDropped;    ///< on Ok, why a profile in the file was not kept (for the log)
    /// On Ok, for a TIFF: the resolution its image's directory gives (see TiffPageInfo::dpi),
    /// 0 when it gives none. 0 for the other formats, whose resolution ReadImageDPI reads.
    int directoryDpi = 0;
    /// On Ok, when asked for: the standard detector's maps of the page, built while it was
    /// decoded (see MapsDuringDecode); BuildMaps takes them when it gets this page.
    std::shared_ptr<detect::MapsDuringDecode> maps;
};

/// Whether a decode builds the detection maps of the page alongside (see DecodedPage::maps).
/// Only a decoder that writes the rows in order does (a JPEG of one scan, a PNG that is not
/// interlaced), and only with more than one map thread; any other page is decoded as it
/// always was and its maps are built afterwards.
enum class MapsWhileDecoding { No, Build };

/// Files beyond this size are refused before reading.
inline constexpr qint64 kMaxPageFileBytes = qint64{1} << 31;

/// Decodes a page with the loader's decoder (the loader, not the contents, picks the decoder,
/// so a PNG named page.jpg fails as a JPEG would). The first bytes must be the format's
/// signature; otherwise nothing more is read. `admit`, when given, is asked once the header
/// has given the page size and before the page is allocated. Never returns CannotOpen.
/// A decoded page also carries its embedded ICC profile (see ReadIccProfile); a profile that
/// cannot be kept never fails the page.
/// `tiffPage` picks the image of a multi-page TIFF (see CountTiffPages); the other formats
/// have one image and ignore it.
DecodedPage DecodePageSource(ByteSource& in, PageLoader loader, const AdmitPageFn& admit = {},
                             int tiffPage = 0, MapsWhileDecoding maps = MapsWhileDecoding::No);

/// Opens the file at `path` (regular files only, see InputFile) and decodes it from the file.
DecodedPage DecodePageFile(const QString& path, PageLoader loader);

/// Decodes bytes already in memory.
DecodedPage DecodePageBytes(const QByteArray& bytes, PageLoader loader);

} // namespace tilvane::core
