/*
 * Lays a seeded set of stamps on a plain page. A grid shaped by the page's aspect ratio gives each
 * stamp a cell. Each stamp gets a random size and offset inside its cell, is drawn, and is
 * recorded as ground truth. Noise is added over the whole page last.
 */
#include "tests/support/pagegen/AlbumPageGenerator.h"
#include "tests/support/pagegen/StampPainter.h"

#include <algorithm>
#include <cmath>

namespace tilvane::pagegen {

using detect::Bitmap24;
using detect::RGB32;

AlbumPage GenerateAlbumPage(const AlbumPageOptions& opt) {
    AlbumPage out;
    out.bitmap = Bitmap24(opt.width, opt.height, opt.background);
    Random rnd(0x51A3B00ULL ^ (static_cast<std::uint64_t>(opt.seed) * 0x100000001B3ULL));
    const int n = std::max(0, opt.stampCount);
    if (n > 0 && opt.width > 0 && opt.height > 0) {
        const double aspect = static_cast<double>(opt.width) / opt.height;
        // Columns follow the page shape: 12 stamps on 2480 x 3508 give ceil(sqrt(12 x 0.707)) =
        // ceil(2.91) = 3 columns, and then (12 + 2) / 3 = 4 rows.
        const int cols = std::max(1, static_cast<int>(std::ceil(std::sqrt(n * aspect))));
        const int rows = (n + cols - 1) / cols;
        const int cellW = opt.width / cols, cellH = opt.height / rows;
        for (int k = 0; k < n; ++k) {
            const int cx = (k % cols) * cellW, cy = (k / cols) * cellH;
            TrueStamp s;
            s.width = static_cast<int>(cellW * (0.5 + 0.2 * rnd.unit()));
            s.height = static_cast<int>(cellH * (0.5 + 0.2 * rnd.unit()));
            // At least an eighth of the cell stays free on every side.
            const int freeX = cellW - s.width - cellW / 4, freeY = cellH - s.height - cellH / 4;
            s.x = cx + cellW / 8 + rnd.range(0, std::max(0, freeX));
            s.y = cy + cellH / 8 + rnd.range(0, std::max(0, freeY));
            DrawStamp(out.bitmap, s,
                      StampStyle{static_cast<double>(opt.dpi), opt.perforations, opt.background},
                      rnd);
            out.stamps.push_back(s);
        }
    }
    // Noise goes on after every stamp is drawn, so it covers the paper and the stamps alike.
    AddNoise(out.bitmap, opt.noise, rnd);
    return out;
}

} // namespace tilvane::pagegen
