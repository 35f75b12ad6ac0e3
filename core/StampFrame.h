#pragma once

#include "detect/Bitmap24.h"
#include "detect/SplitGeometry.h"

#include <QString>

#include <cstdint>

namespace tilvane::core {

using detect::PointF;

/// Quarter turn applied to a split's image when it is extracted.
enum class Rotations : std::uint8_t { rotNone = 0, rotRight = 1, rotLeft = 2, rot180 = 3 };

/// State of a split's output file name.
enum class FileNameResult : std::uint8_t {
    fnUnknown = 0,
    fnAvailable = 1,
    fnTaken = 2,
    fnInvalid = 3,
    fnSaved = 4,
    fnSavedSeparately = 5,
};

/// Why a detected split needs a look before its stamp is trusted, as bits: a split can have
/// several reasons. None once the user has edited it or marked it as checked.
enum class CheckReason : std::uint8_t {
    None = 0,
    PageEdge = 1,      ///< touches or crosses the page edge
    Overlap = 2,       ///< overlaps another split by more than 5 % of the smaller one
    AspectRatio = 4,   ///< one side more than four times the other
    SmallArea = 8,     ///< less than a third of the page's median split area
    LargeArea = 16,    ///< more than three times the page's median split area
    Disagreement = 32, ///< the standard detector frames the stamp differently, or not at all
};

constexpr CheckReason operator|(CheckReason a, CheckReason b) {
    return static_cast<CheckReason>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool HasReason(CheckReason set, CheckReason r) {
    return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(r)) != 0;
}

/// Whole-pixel box of a split, filled by the reading-order step.
struct PixelRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
};

/// How a split came to be: found by detection, or drawn by hand / created otherwise.
inline constexpr std::int32_t kMethodDetected = 99;
inline constexpr std::int32_t kMethodManual = 0;

/// One split (one stamp on the page). The geometry lives in the base; `rotpts` must be
/// recomputed with detect::UpdateCorners after every change of centre, size or angle.
struct StampFrame : detect::SplitShape {
    PixelRect area;
    std::int32_t order = 0;
    Rotations rotate = Rotations::rotNone;
    bool fliphorz = false;
    bool flipvert = false;
    QString filename;  ///< output file name without folder, with extension
    QString directory; ///< folder of the page name when the split was named automatically
    bool changed = false;
    FileNameResult nameinfo = FileNameResult::fnUnknown;
    std::int32_t ScanDPI = 0;
    std::int32_t method = 0;
    CheckReason check = CheckReason::None; ///< set after detection, cleared by an edit
    QString description; ///< the user's note on the stamp (catalogue number, country, ...)
};

/// A description is a short note; longer text is cut to this many characters where it is
/// typed, read back or written, so that it fits one JPEG metadata segment with room to spare.
inline constexpr int kMaxDescriptionLength = 2000;

/// An extracted stamp: a 24-bit bitmap plus the split's rounded size at extraction time
/// (before preview scaling and before a quarter turn exchanges the sides).
struct StampBitmap : detect::Bitmap24 {
    using detect::Bitmap24::Bitmap24;
    std::int32_t OutWidth = 0;
    std::int32_t OutHeight = 0;
};

} // namespace tilvane::core
