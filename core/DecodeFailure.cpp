/*
 * Turns a refused page size into the failure kind it stands for, and turns each failure kind into
 * the plain words the user sees. DecodePageSource uses these words for DecodedPage::reason.
 */
#include "core/DecodeFailure.h"

#include "detect/Bitmap24.h"

namespace tilvane::core {

// Only a size that Bitmap24::sizeAllowed refused should come here. A pixel count over kMaxPixels
// means TooLarge. Any other refusal must come from a side, so it is TooLong. The sizes come in as
// 64-bit values, so the product of two int-range sides cannot overflow.
DecodeFailure OversizeFailure(std::int64_t width, std::int64_t height) {
    return width * height > detect::Bitmap24::kMaxPixels ? DecodeFailure::TooLarge
                                                         : DecodeFailure::TooLong;
}

QString PlainDecodeReason(DecodeFailure kind) {
    switch (kind) {
    case DecodeFailure::Empty:
        return QStringLiteral("the file is empty");
    case DecodeFailure::EndsEarly:
        return QStringLiteral("the file ends early");
    case DecodeFailure::TooLarge:
        return QStringLiteral("the image is larger than 150 million pixels");
    case DecodeFailure::TooLong:
        return QStringLiteral("the image is wider or taller than 65535 pixels");
    case DecodeFailure::FileTooLarge:
        return QStringLiteral("the file is larger than 2 GiB");
    case DecodeFailure::NotAnImage:
        return QStringLiteral("not a JPEG, PNG, TIFF, GIF or BMP file");
    case DecodeFailure::OtherFormat:
        return QStringLiteral("the file holds another kind of image than its name says");
    case DecodeFailure::Unsupported:
        return QStringLiteral("the image is of a kind that cannot be read");
    case DecodeFailure::TooManyScans:
        return QStringLiteral("the JPEG image is built up in too many passes to read in "
                              "reasonable time");
    case DecodeFailure::OutOfMemory:
        return QStringLiteral("there is not enough memory to read the image");
    case DecodeFailure::NotAdmitted:
        return QStringLiteral("the page was not admitted");
    case DecodeFailure::Damaged:
        // Damaged has no case of its own. It falls out of the switch to the final return, as does
        // any value the switch does not name, so every input gets a text.
        break;
    }
    return QStringLiteral("the file is damaged");
}

} // namespace tilvane::core
