// The page decoder entry point with each of the five loaders (the first input byte picks
// one). A decoded page must have exactly the size its header states, within the limits, and
// must have been admitted at that size; a failure must leave no pixels and give a reason.
#include "core/DecodePage.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/HeaderSize.h"

#include <QByteArray>

namespace {
// Small pages keep the run at thousands of inputs a second; the size checks are the same.
constexpr std::int64_t kMaxFuzzPixels = 1 << 18;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tilvane;
    if (size < 1)
        return 0;
    const auto loader = static_cast<core::PageLoader>(data[0] % 5);
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data + 1),
                                                     static_cast<qsizetype>(size - 1));
    core::MemorySource in(bytes);
    int asked = 0;
    int admittedWidth = 0, admittedHeight = 0;
    const core::DecodedPage page =
        core::DecodePageSource(in, loader, [&](int w, int h, std::int64_t) {
            ++asked;
            admittedWidth = w;
            admittedHeight = h;
            FUZZ_CHECK(detect::Bitmap24::sizeAllowed(w, h) && w > 0 && h > 0,
                       "a page is admitted only within the limits");
            return std::int64_t{w} * h <= kMaxFuzzPixels;
        });
    if (page.status != core::DecodeStatus::Ok) {
        FUZZ_CHECK(page.status == core::DecodeStatus::CannotDecode, "bytes never fail to open");
        FUZZ_CHECK(page.bitmap.isEmpty(), "a failed decode leaves no pixels");
        FUZZ_CHECK(!page.reason.isEmpty(), "a failed decode says why");
        return 0;
    }
    const int w = page.bitmap.width(), h = page.bitmap.height();
    FUZZ_CHECK(asked == 1, "a decoded page was admitted once");
    FUZZ_CHECK(w == admittedWidth && h == admittedHeight, "the page has its admitted size");
    FUZZ_CHECK(detect::Bitmap24::sizeAllowed(w, h), "the page is within the limits");
    const auto header = fuzz::HeaderSize(loader, data + 1, size - 1);
    if (header)
        FUZZ_CHECK(header->first == w && header->second == h,
                   "the page has the size its header states");
    return 0;
}
