#include "detect/enhanced/StampAtPoint.h"

#include "detect/enhanced/GridDetection.h"
#include "detect/enhanced/PageBackground.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace tilvane::detect::enhanced {

namespace {

/// The window is this many typical stamp sides wide: a stamp at its centre then leaves the
/// detector enough page around it to tell the background, and its outline stays well inside.
constexpr double kWindowSides = 4.0;
/// A window narrower than this searches too few cells to be worth it.
constexpr int kMinWindow = 256;

struct Window {
    int x = 0, y = 0, width = 0, height = 0;
};

/// A square of `side` centred on `at`, moved inside the page where it fits and clipped where
/// it does not; its corner on the whole page's cell grid of `k`, its sides whole cells except
/// where the page ends.
Window WindowAround(PointF at, long long side, int pageWidth, int pageHeight, int k) {
    const auto place = [k](long double centre, long long length, int extent, int& start,
                           int& size) {
        length = (length + k - 1) / k * k;
        if (length >= extent) {
            start = 0;
            size = extent;
            return;
        }
        const long long s = std::llround(centre - static_cast<long double>(length) / 2);
        start = static_cast<int>(std::clamp<long long>(s, 0, extent - length) / k * k);
        size = static_cast<int>(std::min<long long>(length, extent - start));
    };
    Window w;
    place(at.X, side, pageWidth, w.x, w.width);
    place(at.Y, side, pageHeight, w.y, w.height);
    return w;
}

Bitmap24 CopyWindow(const Bitmap24& page, const Window& w) {
    Bitmap24 out(w.width, w.height);
    for (int y = 0; y < w.height; ++y)
        std::memcpy(out.row(y), page.row(w.y + y) + w.x, out.rowBytes());
    return out;
}

/// Whether the shape reaches an edge of the window that lies inside the page (where the item
/// may go on beyond what the detector saw).
bool CutByWindow(const SplitShape& shape, const Window& w, int pageWidth, int pageHeight) {
    long double left = std::numeric_limits<long double>::max(), top = left;
    long double right = std::numeric_limits<long double>::lowest(), bottom = right;
    for (const PointF& c : shape.rotpts) {
        left = std::min(left, c.X);
        right = std::max(right, c.X);
        top = std::min(top, c.Y);
        bottom = std::max(bottom, c.Y);
    }
    constexpr long double kNear = 2;
    return (w.x > 0 && left < kNear) || (w.y > 0 && top < kNear) ||
           (w.x + w.width < pageWidth && right > w.width - 1 - kNear) ||
           (w.y + w.height < pageHeight && bottom > w.height - 1 - kNear);
}

void Translate(SplitShape& shape, long double dx, long double dy) {
    shape.centerpt.X += dx;
    shape.centerpt.Y += dy;
    for (PointF& c : shape.rotpts) {
        c.X += dx;
        c.Y += dy;
    }
}

} // namespace

bool ShapeContains(const SplitShape& shape, PointF p) {
    const PointF q = RotatePoint(shape.centerpt, p, -shape.rotangle);
    return std::fabs(q.X - shape.centerpt.X) <= shape.width / 2 &&
           std::fabs(q.Y - shape.centerpt.Y) <= shape.height / 2;
}

std::optional<SplitShape> FindStampAt(const Bitmap24& page, PointF at, double typicalSide) {
    const int pageWidth = page.width(), pageHeight = page.height();
    if (page.isEmpty() || !(at.X >= 0 && at.Y >= 0 && at.X < pageWidth && at.Y < pageHeight))
        return std::nullopt;
    UseOneThread();
    // The background is judged on the whole page, as a whole-page search judges it: a window
    // filled mostly by stockbook strips or a textured leaf would take them for the background.
    const WorkingGrid pageGrid = ChooseWorkingGrid(pageWidth, pageHeight);
    if (pageGrid.width < kMinGridSide || pageGrid.height < kMinGridSide)
        return std::nullopt;
    const int k = pageGrid.k;
    const cv::Mat pageSamples = SampleCells(page, pageGrid);
    const BackgroundModel pageBackground = EstimateBackground(pageSamples);

    long long side = kMinWindow;
    if (std::isfinite(typicalSide) && typicalSide * kWindowSides > kMinWindow)
        side = std::llround(std::min(typicalSide * kWindowSides, 1e9));
    for (;;) {
        const Window w = WindowAround(at, side, pageWidth, pageHeight, k);
        const bool wholePage = w.width == pageWidth && w.height == pageHeight;
        std::vector<SplitShape> shapes;
        if (wholePage) {
            shapes = DetectOnGrid(page, pageGrid, pageSamples, pageBackground, {});
        } else {
            const WorkingGrid grid = GridOfCells(w.width, w.height, k, pageGrid.pageLonger);
            if (grid.width >= kMinGridSide && grid.height >= kMinGridSide) {
                const cv::Rect cells(w.x / k, w.y / k, grid.width, grid.height);
                BackgroundModel background = pageBackground;
                background.colour = pageBackground.colour(cells).clone();
                shapes = DetectOnGrid(CopyWindow(page, w), grid, pageSamples(cells).clone(),
                                      background, {});
            }
        }
        const PointF inside{at.X - w.x, at.Y - w.y};
        std::optional<SplitShape> best;
        for (const SplitShape& shape : shapes) {
            if (!ShapeContains(shape, inside) || CutByWindow(shape, w, pageWidth, pageHeight))
                continue;
            if (!best || shape.width * shape.height < best->width * best->height)
                best = shape;
        }
        if (best) {
            Translate(*best, w.x, w.y);
            return best;
        }
        if (wholePage)
            return std::nullopt;
        side *= 2;
    }
}

} // namespace tilvane::detect::enhanced
