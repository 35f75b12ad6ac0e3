/*
 * Converts a split's pixel geometry into millimetres and text. StampDPI chooses the resolution,
 * and MeasureStamp scales the centre and the sides by it through PixelsToMillimetres. The other
 * functions turn size, angle and quarter turn into the values that are written out.
 */
#include "StampMeasure.h"

#include <cmath>

namespace tilvane::output {

int StampDPI(const core::StampFrame& frame, int pageDPI) {
    if (frame.ScanDPI > 0)
        return frame.ScanDPI;
    return pageDPI > 0 ? pageDPI : 96;
}

double PixelsToMillimetres(long double pixels, int dpi) {
    if (dpi <= 0)
        return 0;
    // Scaling by 254/(dpi*10) is 25.4/dpi in long double, so 300 pixels at 300 dpi give 25.4 mm.
    return static_cast<double>(pixels * 254 / (static_cast<long double>(dpi) * 10));
}

StampMillimetres MeasureStamp(const core::StampFrame& frame, int pageDPI) {
    const int dpi = StampDPI(frame, pageDPI);
    return {PixelsToMillimetres(frame.centerpt.X, dpi), PixelsToMillimetres(frame.centerpt.Y, dpi),
            PixelsToMillimetres(frame.width, dpi), PixelsToMillimetres(frame.height, dpi)};
}

QString FormatMillimetres(double mm) {
    // "-0.0" would read as a sign error in a list of sizes.
    QString text = QString::number(mm, 'f', 1);
    if (text == QStringLiteral("-0.0"))
        text = QStringLiteral("0.0");
    return text;
}

QString StampSizeText(const core::StampFrame& frame, int pageDPI) {
    const StampMillimetres mm = MeasureStamp(frame, pageDPI);
    // A quarter turn exchanges the sides, so a 24.5 by 30.0 split turned left reads "30.0 x 24.5
    // mm".
    const bool quarter =
        frame.rotate == core::Rotations::rotLeft || frame.rotate == core::Rotations::rotRight;
    const double w = quarter ? mm.height : mm.width;
    const double h = quarter ? mm.width : mm.height;
    return FormatMillimetres(w) + QStringLiteral(" x ") + FormatMillimetres(h) +
           QStringLiteral(" mm");
}

double SignedAngle(const core::StampFrame& frame) {
    // fmod keeps the sign of rotangle, which gives (-360, 360); the two shifts fold that into
    // (-180, 180], so 270 becomes -90 and -180 becomes 180.
    double a = std::fmod(static_cast<double>(frame.rotangle), 360.0);
    if (a <= -180)
        a += 360;
    if (a > 180)
        a -= 360;
    return a;
}

int TurnDegrees(core::Rotations rotate) {
    switch (rotate) {
    case core::Rotations::rotRight:
        return 90;
    case core::Rotations::rotLeft:
        return 270;
    case core::Rotations::rot180:
        return 180;
    case core::Rotations::rotNone:
        break;
    }
    return 0;
}

} // namespace tilvane::output
