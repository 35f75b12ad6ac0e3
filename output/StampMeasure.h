#pragma once

#include "core/StampFrame.h"

#include <QString>

namespace tilvane::output {

/// A split's place and size on the page in millimetres: the centre from the page's top-left
/// corner (x to the right, y downwards) and the sides of the unturned rectangle.
struct StampMillimetres {
    double centreX = 0;
    double centreY = 0;
    double width = 0;
    double height = 0;
};

/// The resolution a split's pixels have: its own ScanDPI when set, else the page's, else 96
/// (what a page without a resolution is taken to have).
int StampDPI(const core::StampFrame& frame, int pageDPI);

/// `pixels` at `dpi` in millimetres (25.4 to the inch); 0 for a DPI of 0 or less.
double PixelsToMillimetres(long double pixels, int dpi);

/// The split's centre and size in millimetres at StampDPI.
StampMillimetres MeasureStamp(const core::StampFrame& frame, int pageDPI);

/// A length in millimetres with one decimal and a point, whatever the locale: "24.5".
QString FormatMillimetres(double mm);

/// The stamp's size as it is saved, width first: the split's sides, exchanged by a quarter
/// turn, e.g. "24.5 x 30.0 mm".
QString StampSizeText(const core::StampFrame& frame, int pageDPI);

/// The split's angle in degrees in (-180, 180], positive clockwise on the screen.
double SignedAngle(const core::StampFrame& frame);

/// The quarter turn in degrees clockwise: 0, 90, 180 or 270.
int TurnDegrees(core::Rotations rotate);

} // namespace tilvane::output
