// Extraction of any split geometry from a small page: any corners (inside the page, beyond
// it or crossed), any size, quarter turn, flips and sampling. A stamp that is made has the
// size the geometry gives (sides exchanged by a quarter turn, the preview size when only the
// preview is made), and its preview the preview size of the stamp.
#include "core/Workspace.h"
#include "fuzz/FuzzCheck.h"
#include "output/Splitter.h"
#include "tests/support/ExtractionPage.h"

#include <QString>

#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tilvane;
    using output::AntiAlias;
    fuzz::InputReader in(data, size);
    static core::Workspace ws = [] {
        core::Workspace w;
        w.settings.OutputFolder = QStringLiteral("/nonexistent-tilvane-fuzz/");
        return w;
    }();
    static tilvane::testing::QuietHost host;

    const int pw = in.range(1, 64), ph = in.range(1, 64);
    detect::Bitmap24 page(pw, ph);
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x)
            page.setPixel(x, y, {in.byte(), in.byte(), in.byte()});
    tilvane::testing::PutExtractionPage(ws, std::move(page), 1);
    ws.doc.Splits[0].filename = QStringLiteral("stamp.jpg");

    output::StampCorners c;
    int* coords[] = {&c.X0, &c.Y0, &c.X1, &c.Y1, &c.X2, &c.Y2, &c.X3, &c.Y3};
    for (int* v : coords)
        *v = in.range(-300, 300);
    // Up to 200 a side keeps the run quick; the arithmetic is the same for larger stamps.
    const int width = in.range(-2, 200);
    const int height = in.range(-2, 200);
    const std::uint8_t flags = in.byte();
    const auto rotate = static_cast<core::Rotations>(flags & 3);
    const auto sampling = static_cast<AntiAlias>((flags >> 2) % 3);
    const bool thumb = (flags & 0x20) != 0;

    const bool made = output::ExtractStamp(ws, host, c, 0, width, height, flags & 0x40,
                                           flags & 0x80, rotate, sampling, thumb);
    if (width <= 0 || height <= 0) {
        FUZZ_CHECK(!made, "no stamp of a size below one pixel");
        return 0;
    }
    int w = width, h = height;
    if (thumb) {
        const output::PreviewDims p = output::PreviewSize(width, height);
        w = p.width;
        h = p.height;
    }
    if (w <= 0 || h <= 0) {
        FUZZ_CHECK(!made, "no stamp when the preview size comes out empty");
        return 0;
    }
    FUZZ_CHECK(made, "a stamp of positive size is made");
    if (rotate == core::Rotations::rotLeft || rotate == core::Rotations::rotRight)
        std::swap(w, h);
    const core::StampBitmap& stamp = *ws.doc.StampBitmaps.at(0);
    FUZZ_CHECK(stamp.width() == w && stamp.height() == h, "the stamp has the size of its geometry");
    FUZZ_CHECK(stamp.OutWidth == width && stamp.OutHeight == height, "the stamp keeps its size");
    const output::PreviewDims p = output::PreviewSize(w, h);
    const detect::Bitmap24& preview = *ws.doc.PreviewImages.at(0);
    FUZZ_CHECK(preview.width() == p.width && preview.height() == p.height,
               "the preview has the preview size");
    return 0;
}
