#pragma once

#include "detect/Bitmap24.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tilvane::pagegen {

/// An item as drawn: the turned rectangle of its outer edge (paper and perforation teeth) in
/// page pixels, centre, size, and angle in degrees (positive is clockwise on the screen).
struct TrueItem {
    double cx = 0;
    double cy = 0;
    double width = 0;
    double height = 0;
    double angle = 0;
};

/// The kinds of album pages the enhanced detector is measured on.
enum class Scenario {
    Backgrounds,    ///< twelve stamps on white, cream, grey, coloured or black paper
    WhiteOnWhite,   ///< white-margined pale stamps on white paper
    Tiny,           ///< thirty stamps of 12 to 16 mm
    Touching,       ///< rows of stamps with gaps of 0, 1 or 2 page pixels between them
    Many,           ///< thirty-five stamps of about 20 mm
    Stockbook,      ///< black page, clear strips with haze and edge lines, paper slips
    BusyPaper,      ///< textured coloured paper, uneven light, gutter shadow, scanner-edge bar
    Tilted,         ///< stamps turned by up to 30 degrees either way
    Blocks,         ///< blocks of unseparated stamps (one item each) beside single stamps
    SouvenirSheets, ///< souvenir sheets (one item each) beside single stamps
    TouchingGrid,   ///< sets in rows and grids, neighbours 0 to 2 pixels apart or overlapping
    WhiteMargins,   ///< wide white-margined stamps on white to grey-white paper, saved as JPEG
    PaleSheets,     ///< souvenir sheets of pale paper with wide blank margins beside stamps
    TexturedLeaf,   ///< a textured cream leaf on the white scanner bed, its edge in view
    GlossyPhotos,   ///< photographs under long diagonal bands of glare
    PhonePhoto,     ///< a phone photo of a stockbook page: perspective, vignetting, cut stamps
};

inline constexpr Scenario kAllScenarios[] = {
    Scenario::Backgrounds, Scenario::WhiteOnWhite,   Scenario::Tiny,         Scenario::Touching,
    Scenario::Many,        Scenario::Stockbook,      Scenario::BusyPaper,    Scenario::Tilted,
    Scenario::Blocks,      Scenario::SouvenirSheets, Scenario::TouchingGrid, Scenario::WhiteMargins,
    Scenario::PaleSheets,  Scenario::TexturedLeaf,   Scenario::GlossyPhotos, Scenario::PhonePhoto};

const char* ScenarioName(Scenario scenario);

struct ScenarioPage {
    detect::Bitmap24 bitmap;
    std::vector<TrueItem> items; ///< what a detector should find, and nothing else
};

/// An A4 page of the scenario at `dpi` (100 to 600), the same for the same arguments.
///
/// A phone photo's true items are where the stamps land in the photo: the corners of each
/// stamp are mapped through the camera's perspective, the quadrilateral is cut to the photo
/// (a stamp at its edge counts only as far as it is seen; one cut to less than about half is
/// left out of the picture), and the item is the rectangle of least area around what
/// remains. Perspective of up to 10 degrees bends a rectangle only slightly, so that
/// rectangle is what a person would draw around the stamp.
ScenarioPage GenerateScenarioPage(Scenario scenario, int dpi, std::uint32_t seed);

/// A page of 80 x 80 mm at `dpi` with one perforated stamp of 30 x 36 mm at its centre,
/// turned by `angle` degrees (positive is clockwise on the screen).
ScenarioPage GenerateSingleStampPage(int dpi, double angle, detect::RGB32 background,
                                     std::uint32_t seed);

} // namespace tilvane::pagegen
