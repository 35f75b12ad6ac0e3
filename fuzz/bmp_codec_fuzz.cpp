// The BMP codec alone. A decoded image has the size its header states; written again and
// read back it gives the same pixels.
#include "core/BmpCodec.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/HeaderSize.h"

#include <QByteArray>

namespace {
// At most 2^18 = 262144 pixels, for example 512×512.
constexpr std::int64_t kMaxFuzzPixels = 1 << 18;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tilvane;
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    core::MemorySource in(bytes);
    detect::Bitmap24 image;
    core::DecodeError error;
    // The callback admits only images within the cap, so a larger header ends in failure rather
    // than a large image.
    const bool ok = core::DecodeBmp(in, &image, &error, [](int w, int h, std::int64_t) {
        return std::int64_t{w} * h <= kMaxFuzzPixels;
    });
    if (!ok) {
        FUZZ_CHECK(image.isEmpty() && !error.detail.isEmpty(),
                   "a failure leaves no pixels and says why");
        return 0;
    }
    // The header is read from the raw input, apart from the decoder, so the size check does not
    // depend on the decoder's own reading.
    const auto header = fuzz::BmpSize(fuzz::HeaderBytes(data, size));
    FUZZ_CHECK(header && header->first == image.width() && header->second == image.height(),
               "the image has the size its header states");

    const QByteArray written = core::EncodeBmp(image);
    detect::Bitmap24 again;
    QString reason;
    // The encoded bytes are decoded again without a size callback.
    FUZZ_CHECK(core::DecodeBmp(written, &again, &reason), "a written BMP reads back");
    FUZZ_CHECK(again == image, "a written BMP gives the same pixels");
    return 0;
}
