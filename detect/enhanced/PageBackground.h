#pragma once

#include "detect/Bitmap24.h"

#include <opencv2/core.hpp>

#include <cstdlib>
#include <vector>

namespace tilvane::detect::enhanced {

/// The coarse grid the enhanced detector reasons on: each working cell stands for a block of
/// `k` x `k` page pixels, cell (x, y) covering page columns [x k, x k + k) and rows
/// [y k, y k + k). Page pixels beyond the last whole block belong to no cell.
struct WorkingGrid {
    int k = 1;
    int width = 0;
    int height = 0;
    /// The longer side of the whole page, page pixels, which sets the sizes the detector
    /// expects (smallest stamp, margins, teeth): the page's own, or that of the page a window
    /// was cut from, so that a window is searched as the whole page is.
    int pageLonger = 0;
    /// The cell column of each page column and the cell row of each page row, those beyond
    /// the last whole block taken as the last cell: the walks along page lines look these
    /// up instead of dividing.
    std::vector<int> columnCell, rowCell;

    int cellX(int x) const { return columnCell[static_cast<std::size_t>(x)]; }
    int cellY(int y) const { return rowCell[static_cast<std::size_t>(y)]; }
};

/// A grid of about a thousand cells along the longer page side (A4 at 100 DPI or finer):
/// k = 1 up to 1999 page pixels, 2 up to 2999, and so on.
WorkingGrid ChooseWorkingGrid(int pageWidth, int pageHeight);

/// The grid of cell size `k` over a page of `pageWidth` x `pageHeight`, its sizes taken from a
/// page whose longer side is `pageLonger`.
WorkingGrid GridOfCells(int pageWidth, int pageHeight, int k, int pageLonger);

/// What the page's background looks like: its expected colour per working cell (CV_8UC3,
/// B G R, following uneven lighting and shadows), its dominant colour, and the L1 distance
/// over B, G and R above which a single page pixel counts as something on the page.
struct BackgroundModel {
    cv::Mat colour;
    RGB32 dominant{};
    int threshold = 0;

    /// True when page pixel `p` in working cell (cx, cy) differs from the background.
    bool foreground(RGB32 p, int cx, int cy) const {
        const std::uint8_t* b = colour.ptr<std::uint8_t>(cy) + 3 * cx;
        return std::abs(p.B - b[0]) + std::abs(p.G - b[1]) + std::abs(p.R - b[2]) > threshold;
    }
};

/// The expected background of page columns [xa, xb) of a page row in working-cell row
/// `cellRow`, three bytes (B, G, R) per pixel as in a page row, so that the row is compared
/// with it in one flat walk. Written into `buffer`; the result points at column xa.
const std::uint8_t* ExpectedSpan(const BackgroundModel& background, const WorkingGrid& grid,
                                 int cellRow, int xa, int xb, std::vector<std::uint8_t>& buffer);

/// One page pixel per working cell, the one at the cell's centre (CV_8UC3). Single pixels
/// keep the page's own noise, which sets the threshold.
/// With `into`, the samples are written into its memory (reallocated when its size differs),
/// and the result shares it.
cv::Mat SampleCells(const Bitmap24& page, const WorkingGrid& grid, cv::Mat* into = nullptr);

/// Estimates the background from the cell samples: the dominant colour, then per region of
/// about 1/36 of the longer side the median of the samples that look like that colour under
/// other lighting (or, on dark pages, lie near it), regions without enough of them filled from
/// their neighbours, and the whole smoothly stretched over the grid.
/// With `colourInto`, the model's colour per cell is written into its memory as SampleCells
/// does.
BackgroundModel EstimateBackground(const cv::Mat& samples, cv::Mat* colourInto = nullptr);

/// Counts per working cell the page pixels that match the background (CV_16U). A cell with
/// fewer than k of them holds no complete background row or column, so a gap of one page
/// pixel between two stamps keeps the cells it crosses apart.
/// With `into`, as SampleCells.
cv::Mat CountBackgroundPixels(const Bitmap24& page, const WorkingGrid& grid,
                              const BackgroundModel& background, cv::Mat* into = nullptr);

} // namespace tilvane::detect::enhanced
