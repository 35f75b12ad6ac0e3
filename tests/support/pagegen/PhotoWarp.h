#pragma once

#include "detect/Bitmap24.h"
#include "tests/support/pagegen/ScenarioPages.h"

#include <array>
#include <functional>
#include <vector>

namespace tilvane::pagegen {

struct Point2 {
    double x = 0, y = 0;
};

/// A projective map of the plane: (x, y) -> (m0 x + m1 y + m2, m3 x + m4 y + m5) / (m6 x + m7 y +
/// m8).
struct Homography {
    std::array<double, 9> m{1, 0, 0, 0, 1, 0, 0, 0, 1};

    Point2 map(Point2 p) const {
        const double w = m[6] * p.x + m[7] * p.y + m[8];
        return {(m[0] * p.x + m[1] * p.y + m[2]) / w, (m[3] * p.x + m[4] * p.y + m[5]) / w};
    }
    Homography inverse() const;
};

/// How a camera held above a flat page of `pageW` x `pageH` pixels sees it in a photo of
/// `imageW` x `imageH`: turned by `tiltX` degrees about the page's horizontal axis and `tiltY`
/// about its vertical one, by `roll` degrees in the photo's plane, with the page's centre at
/// the photo's centre magnified `zoom` times there. The focal length is that of a phone's
/// main camera (about 0.8 of the photo's diagonal).
Homography CameraView(int pageW, int pageH, int imageW, int imageH, double tiltX, double tiltY,
                      double roll, double zoom);

/// Fills `image` by looking up every pixel's place on `page` through the inverse of `view`
/// (bilinear), `outside` where it falls off the page, times light(x, y) of the photo.
void WarpPage(const detect::Bitmap24& page, const Homography& view, detect::RGB32 outside,
              const std::function<double(double, double)>& light, detect::Bitmap24& image);

/// The part of the convex polygon `poly` inside [0, w] x [0, h].
std::vector<Point2> ClipToImage(const std::vector<Point2>& poly, double w, double h);

double PolygonArea(const std::vector<Point2>& poly);

/// The rectangle of least area around the convex polygon `poly` as an item (angle in
/// (-45, 45] degrees, clockwise on the screen).
TrueItem MinAreaRectangle(const std::vector<Point2>& poly);

} // namespace tilvane::pagegen
