#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPainterPath>

class QPainter;

namespace tilvane::core {
struct PageDocument;
}

namespace tilvane::ui {

/// Colours of the page view.
inline const QColor kSelectedColour{0x2B, 0x57, 0x9A};
inline const QColor kOutlineColour{0x44, 0x44, 0x44};
inline const QColor kDiagonalInner{0xF0, 0xE7, 0xE0};
/// Dashed outline of a split that needs a look (here and around its preview).
inline const QColor kCheckColour{0xE0, 0x7A, 0x00};

/// Draws splits over the scaled page: a 5-pixel outline in the split's colour with a 1-pixel
/// white line in its middle (dashed, and orange unless selected, for a split that needs a
/// look), the marker of a turned or flipped split, and optionally the
/// split's number as an outlined glyph.
class SplitPainter {
  public:
    SplitPainter();

    /// The colour of split `nr`: the selected colour for the selected split, else the
    /// outline grey (`outline`) or white.
    static QColor frameColor(const core::PageDocument& doc, int nr, bool outline);

    /// Draws split `nr` (nothing when it is not below the number of splits). `rx` is the
    /// page-to-view scale, `imageHeight` the height of the scaled page.
    void drawFrame(QPainter& p, const core::PageDocument& doc, int nr, long double rx,
                   int imageHeight, bool showNumber);
    void drawFrameMarks(QPainter& p, const core::PageDocument& doc, int nr, bool numbers,
                        long double rx, int imageHeight, bool showNumber);

  private:
    /// A number's glyphs and the stroke around them, at the origin (baseline at y = 0).
    struct NumberGlyphs {
        QPainterPath glyphs;
        QPainterPath outline;
    };
    const NumberGlyphs& numberPath(int number);

    QFont numberFont_;
    QFont markerFont_;
    QHash<int, NumberGlyphs> numberPaths_; ///< by number
};

} // namespace tilvane::ui
