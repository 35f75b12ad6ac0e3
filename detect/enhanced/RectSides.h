#pragma once

#include <opencv2/core.hpp>

#include <array>
#include <cmath>

// The four sides of an item's turned rectangle, walked outwards by the margin and pale-paper
// searches, and the rectangle grown by how far each side moved.
namespace tilvane::detect::enhanced {

/// One side of a rectangle: from the centre `distance` along `normal`, running `half` either
/// way along `along`.
struct Side {
    cv::Point2d normal, along;
    double distance, half;
};

/// The sides in the order right, left, bottom, top of the upright rectangle (its own axes).
inline std::array<Side, 4> SidesOf(const cv::RotatedRect& rect) {
    const double angle = rect.angle * CV_PI / 180.0;
    const cv::Point2d ux(std::cos(angle), std::sin(angle)), uy(-std::sin(angle), std::cos(angle));
    const double hw = rect.size.width / 2, hh = rect.size.height / 2;
    return {Side{ux, uy, hw, hh}, Side{-ux, uy, hw, hh}, Side{uy, ux, hh, hw},
            Side{-uy, ux, hh, hw}};
}

/// `rect` with each side moved out by `grow[i]` pixels, in the order of SidesOf.
inline cv::RotatedRect GrownBy(const cv::RotatedRect& rect, const double (&grow)[4]) {
    const std::array<Side, 4> sides = SidesOf(rect);
    const cv::Point2d shift =
        sides[0].normal * ((grow[0] - grow[1]) / 2) + sides[2].normal * ((grow[2] - grow[3]) / 2);
    return cv::RotatedRect(cv::Point2f(static_cast<float>(rect.center.x + shift.x),
                                       static_cast<float>(rect.center.y + shift.y)),
                           cv::Size2f(static_cast<float>(rect.size.width + grow[0] + grow[1]),
                                      static_cast<float>(rect.size.height + grow[2] + grow[3])),
                           rect.angle);
}

/// std::floor for the coordinates met here; without SSE4.1 std::floor is a library call,
/// which would cost most of the time of the walks along the lines.
inline int FloorToInt(double v) {
    const int t = static_cast<int>(v);
    return t - (v < t);
}

} // namespace tilvane::detect::enhanced
