/*
 * Simulates photographing a flat page. CameraView builds a homography that maps page pixels to
 * photo pixels for a tilted, rolled and zoomed camera. WarpPage inverts it to sample the page
 * bilinearly for each photo pixel, then scales the result by a lighting factor. ClipToImage,
 * PolygonArea and MinAreaRectangle turn a warped item outline into the part seen in the photo and
 * the least-area turned rectangle around it.
 */
#include "tests/support/pagegen/PhotoWarp.h"

#include "tests/support/pagegen/StampPainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tilvane::pagegen {

using detect::Bitmap24;
using detect::RGB32;

Homography Homography::inverse() const {
    const auto& a = m;
    // Cofactors of the first row; the inverse is the adjugate divided by the determinant.
    const double c0 = a[4] * a[8] - a[5] * a[7], c1 = a[5] * a[6] - a[3] * a[8],
                 c2 = a[3] * a[7] - a[4] * a[6];
    const double det = a[0] * c0 + a[1] * c1 + a[2] * c2;
    Homography r;
    r.m = {c0 / det, (a[2] * a[7] - a[1] * a[8]) / det, (a[1] * a[5] - a[2] * a[4]) / det,
           c1 / det, (a[0] * a[8] - a[2] * a[6]) / det, (a[2] * a[3] - a[0] * a[5]) / det,
           c2 / det, (a[1] * a[6] - a[0] * a[7]) / det, (a[0] * a[4] - a[1] * a[3]) / det};
    return r;
}

Homography CameraView(int pageW, int pageH, int imageW, int imageH, double tiltX, double tiltY,
                      double roll, double zoom) {
    const double rad = std::numbers::pi / 180;
    const double ax = tiltX * rad, ay = tiltY * rad, az = roll * rad;
    // Rotation of the page in camera space: about x, then y, then the optical axis.
    const double cx = std::cos(ax), sx = std::sin(ax), cy = std::cos(ay), sy = std::sin(ay),
                 cz = std::cos(az), sz = std::sin(az);
    const double rx[3][3] = {{1, 0, 0}, {0, cx, -sx}, {0, sx, cx}};
    const double ry[3][3] = {{cy, 0, sy}, {0, 1, 0}, {-sy, 0, cy}};
    const double rz[3][3] = {{cz, -sz, 0}, {sz, cz, 0}, {0, 0, 1}};
    double ryx[3][3] = {}, r[3][3] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                ryx[i][j] += ry[i][k] * rx[k][j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                r[i][j] += rz[i][k] * ryx[k][j];
    // For a 4000 x 3000 photo the diagonal is 5000, so f = 4000. With zoom 2, distance = 2000, and
    // page units at the centre appear twice as large.
    const double f = 0.8 * std::hypot(imageW, imageH);
    const double distance = f / zoom; // page units: its centre appears `zoom` times enlarged
    const double px = imageW / 2.0, py = imageH / 2.0, ox = pageW / 2.0, oy = pageH / 2.0;
    // Camera point of page pixel (u, v): r * (u - ox, v - oy, 0) + (0, 0, distance); the
    // photo point is f * (X / Z, Y / Z) + (px, py).
    Homography h;
    // Page points have z = 0, so only the first two columns of the rotation matter. Together with
    // the translation that puts the page centre at distance along the axis, they form the 3 x 3
    // matrix [c0 c1 t].
    const double c0[3] = {r[0][0], r[1][0], r[2][0]}, c1[3] = {r[0][1], r[1][1], r[2][1]};
    const double t[3] = {-ox * c0[0] - oy * c1[0], -ox * c0[1] - oy * c1[1],
                         -ox * c0[2] - oy * c1[2] + distance};
    for (int j = 0; j < 3; ++j) {
        const double col[3] = {j == 0   ? c0[0]
                               : j == 1 ? c1[0]
                                        : t[0],
                               j == 0   ? c0[1]
                               : j == 1 ? c1[1]
                                        : t[1],
                               j == 0   ? c0[2]
                               : j == 1 ? c1[2]
                                        : t[2]};
        // Each column is multiplied by the intrinsic matrix with focal length f and principal
        // point (px, py), giving the homography's columns.
        h.m[static_cast<std::size_t>(j)] = f * col[0] + px * col[2];
        h.m[static_cast<std::size_t>(3 + j)] = f * col[1] + py * col[2];
        h.m[static_cast<std::size_t>(6 + j)] = col[2];
    }
    return h;
}

void WarpPage(const Bitmap24& page, const Homography& view, RGB32 outside,
              const std::function<double(double, double)>& light, Bitmap24& image) {
    const Homography back = view.inverse();
    const int pw = page.width(), ph = page.height();
    for (int y = 0; y < image.height(); ++y) {
        RGB32* row = image.row(y);
        for (int x = 0; x < image.width(); ++x) {
            // Sampling at pixel centres and subtracting 0.5 puts page pixel centres on whole
            // numbers for the bilinear lookup.
            const Point2 p = back.map({x + 0.5, y + 0.5});
            const double u = p.x - 0.5, v = p.y - 0.5;
            double b = outside.B, g = outside.G, r = outside.R;
            // Bilinear sampling needs the neighbour at iu + 1 and iv + 1, so points in the last
            // half pixel of the page get the outside colour.
            if (u >= 0 && v >= 0 && u < pw - 1 && v < ph - 1) {
                const int iu = static_cast<int>(u), iv = static_cast<int>(v);
                const double tu = u - iu, tv = v - iv;
                const RGB32 *top = page.row(iv) + iu, *bottom = page.row(iv + 1) + iu;
                auto mix = [&](auto channel) {
                    return (channel(top[0]) * (1 - tu) + channel(top[1]) * tu) * (1 - tv) +
                           (channel(bottom[0]) * (1 - tu) + channel(bottom[1]) * tu) * tv;
                };
                b = mix([](RGB32 c) { return static_cast<double>(c.B); });
                g = mix([](RGB32 c) { return static_cast<double>(c.G); });
                r = mix([](RGB32 c) { return static_cast<double>(c.R); });
            }
            const double f = light(x, y);
            // Inline: this runs for every pixel of a photo of up to 35 million.
            auto byte = [](double v) {
                // Adding 0.5 before truncating rounds to nearest; the clamp absorbs light factors
                // that overshoot 255.
                return static_cast<std::uint8_t>(std::clamp(v + 0.5, 0.0, 255.0));
            };
            row[x] = RGB32{byte(b * f), byte(g * f), byte(r * f)};
        }
    }
}

std::vector<Point2> ClipToImage(const std::vector<Point2>& poly, double w, double h) {
    std::vector<Point2> out = poly;
    // One half plane at a time: inside(p) >= 0, and the crossing of an edge with its border.
    auto clip = [&out](auto inside) {
        std::vector<Point2> next;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const Point2 a = out[i], b = out[(i + 1) % out.size()];
            const double da = inside(a), db = inside(b);
            if (da >= 0)
                next.push_back(a);
            if ((da >= 0) != (db >= 0)) {
                // An edge from x = -10 to x = 30 gives t = -10 / (-10 - 30) = 0.25 against the
                // left border, crossing at x = 0. Vertices exactly on a border count as inside.
                const double t = da / (da - db);
                next.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
            }
        }
        out = std::move(next);
    };
    clip([](Point2 p) { return p.x; });
    clip([w](Point2 p) { return w - p.x; });
    clip([](Point2 p) { return p.y; });
    clip([h](Point2 p) { return h - p.y; });
    return out;
}

// Fewer than three points give 0, because their terms cancel.
double PolygonArea(const std::vector<Point2>& poly) {
    double a = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const Point2 u = poly[i], v = poly[(i + 1) % poly.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return std::fabs(a) / 2;
}

TrueItem MinAreaRectangle(const std::vector<Point2>& poly) {
    TrueItem best;
    double bestArea = -1;
    // The least rectangle around a convex polygon has a side along one of its edges.
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const Point2 a = poly[i], b = poly[(i + 1) % poly.size()];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        if (len < 1e-9)
            continue;
        const double ux = (b.x - a.x) / len, uy = (b.y - a.y) / len; // along, then across
        double lo = 1e300, hi = -1e300, lo2 = 1e300, hi2 = -1e300;
        for (const Point2& p : poly) {
            const double s = p.x * ux + p.y * uy, t = -p.x * uy + p.y * ux;
            lo = std::min(lo, s), hi = std::max(hi, s), lo2 = std::min(lo2, t),
            hi2 = std::max(hi2, t);
        }
        const double area = (hi - lo) * (hi2 - lo2);
        // Only a strictly smaller area replaces the best, so on ties the first edge wins.
        if (bestArea >= 0 && area >= bestArea)
            continue;
        bestArea = area;
        const double ms = (lo + hi) / 2, mt = (lo2 + hi2) / 2;
        double angle = std::atan2(uy, ux) * 180 / std::numbers::pi;
        double w = hi - lo, h = hi2 - lo2;
        // The same rectangle turned by quarter turns: keep the angle in (-45, 45].
        while (angle > 45)
            angle -= 90, std::swap(w, h);
        while (angle <= -45)
            angle += 90, std::swap(w, h);
        // The midpoint in edge coordinates is rotated back into page coordinates.
        best = TrueItem{ms * ux - mt * uy, ms * uy + mt * ux, w, h, angle};
    }
    return best;
}

} // namespace tilvane::pagegen
