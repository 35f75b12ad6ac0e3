#include "detect/enhanced/Glare.h"

#include <opencv2/imgproc.hpp>

#include <climits>
#include <cmath>

namespace tilvane::detect::enhanced {

namespace {

/// The weakest and strongest glare looked for: below, the washed colour stays within the
/// threshold of the page; above, every colour is washed nearly to white and paper cannot be
/// told from glare.
constexpr double kMinWash = 0.05;
constexpr double kMaxWash = 0.75;
/// Below this sum of B, G and R the page is dark: grey strips, card and the room around a
/// photographed page are its colour washed out as well, and glare cannot be told from them.
constexpr int kDarkSum = 180;

} // namespace

bool WashedBackground(const std::uint8_t* p, const std::uint8_t* b, int threshold) {
    // The g that brings the washed background nearest to p (least squares over the channels).
    double num = 0, den = 0;
    for (int c = 0; c < 3; ++c) {
        const double room = 255 - b[c];
        num += (p[c] - b[c]) * room;
        den += room * room;
    }
    if (den < 1)
        return false;
    const double g = num / den;
    if (g < kMinWash || g > kMaxWash)
        return false;
    double off = 0;
    for (int c = 0; c < 3; ++c)
        off += std::fabs(p[c] - (b[c] + (255 - b[c]) * g));
    return off <= threshold;
}

bool RemoveGlare(cv::Mat& items, const cv::Mat& samples, const BackgroundModel& background,
                 const std::vector<std::vector<cv::Point>>& contours,
                 const std::vector<bool>& misShapen) {
    if (background.dominant.B + background.dominant.G + background.dominant.R < kDarkSum)
        return false;
    bool removed = false;
    cv::Mat inside;
    for (std::size_t i = 0; i < contours.size(); ++i) {
        if (!misShapen[i])
            continue;
        const cv::Rect box = cv::boundingRect(contours[i]);
        inside.create(box.size(), CV_8U);
        inside.setTo(0);
        cv::drawContours(inside, contours, static_cast<int>(i), cv::Scalar(255), cv::FILLED,
                         cv::LINE_8, cv::noArray(), INT_MAX, -box.tl());
        for (int y = 0; y < box.height; ++y) {
            const std::uint8_t* in = inside.ptr<std::uint8_t>(y);
            std::uint8_t* cell = items.ptr<std::uint8_t>(box.y + y) + box.x;
            const std::uint8_t* p = samples.ptr<std::uint8_t>(box.y + y) + 3 * box.x;
            const std::uint8_t* b = background.colour.ptr<std::uint8_t>(box.y + y) + 3 * box.x;
            for (int x = 0; x < box.width; ++x, p += 3, b += 3)
                if (in[x] && cell[x] && WashedBackground(p, b, background.threshold)) {
                    cell[x] = 0;
                    removed = true;
                }
        }
    }
    return removed;
}

} // namespace tilvane::detect::enhanced
