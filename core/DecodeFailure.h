#pragma once

#include <QString>

#include <cstdint>

namespace tilvane::core {

/// Why a page could not be decoded, in the few kinds a user can act on. The decoders pick the
/// kind; the libraries' own words stay in DecodeError::detail, for the activity log.
enum class DecodeFailure {
    Damaged,      ///< the contents are wrong in a way none of the others names
    Empty,        ///< the file has no bytes
    EndsEarly,    ///< the data stops before the image is complete
    TooLarge,     ///< the image has more pixels than a page may have (Bitmap24::kMaxPixels)
    TooLong,      ///< a side of the image is longer than a page's may be (Bitmap24::kMaxSide)
    FileTooLarge, ///< the file is beyond kMaxPageFileBytes
    NotAnImage,   ///< no known image format at all
    OtherFormat,  ///< an image of another format than the file name says
    Unsupported,  ///< a valid image of a kind the decoder does not read
    TooManyScans, ///< a progressive JPEG whose scans would cost far more than a normal one
    OutOfMemory,  ///< the machine had not enough memory free
    NotAdmitted,  ///< the caller's admission check refused the page
};

/// A failed decode: the kind and the library's explanation, for the log.
struct DecodeError {
    DecodeFailure kind = DecodeFailure::Damaged;
    QString detail;

    /// Sets both and returns false, for `return error->fail(...)`.
    bool fail(DecodeFailure failure, const QString& text) {
        kind = failure;
        detail = text;
        return false;
    }
};

/// TooLarge or TooLong for a size that Bitmap24::sizeAllowed refuses.
DecodeFailure OversizeFailure(std::int64_t width, std::int64_t height);

/// The kind in plain words, for the second line of the load error box and the command line.
QString PlainDecodeReason(DecodeFailure kind);

} // namespace tilvane::core
