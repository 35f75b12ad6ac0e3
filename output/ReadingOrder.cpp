/*
 * Ranks the splits in reading order, sorts them by rank and names them, either after the page name
 * or after text the user typed. RenameAndReorder runs the same ordering and then replaces its
 * names with ones built from the typed text.
 */
#include "ReadingOrder.h"

#include "detect/RoundToInt.h"
#include "output/BaseFileName.h"
#include "output/OutputFormat.h"
#include "output/SplitNames.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace tilvane::output {

using detect::RoundToInt;

namespace {

// A split becomes the candidate only when its Left is strictly below the best so far, so the first
// of several equal Lefts keeps the win.
constexpr std::int32_t kNoCandidateLeft = 10000000;
} // namespace

void OrderAndNameSplits(core::Workspace& ws) {
    auto& splits = ws.doc.Splits;
    const int n = static_cast<int>(splits.size());
    for (auto& s : splits) {
        // Each edge is rounded on its own, so the size can change: centre X 10 and width 5 give
        // Left round(7.5) = 8 and Right round(12.5) = 12, four pixels wide.
        s.area.Left = RoundToInt(s.centerpt.X - s.width / 2);
        s.area.Top = RoundToInt(s.centerpt.Y - s.height / 2);
        s.area.Right = RoundToInt(s.centerpt.X + s.width / 2);
        s.area.Bottom = RoundToInt(s.centerpt.Y + s.height / 2);
        s.order = 0;
    }

    // A split is blocked when any unranked centre lies strictly above its top edge, which is
    // the same as the highest unranked centre lying above it.
    for (int c = 1;; ++c) {
        // Each pass ranks at most one split, with c counting up from 1. Once every split has a
        // rank, no candidate is found and the loop stops.
        long double highest = std::numeric_limits<long double>::infinity();
        for (const auto& s : splits) {
            if (s.order == 0)
                highest = std::min(highest, s.centerpt.Y);
        }
        int best = -1;
        std::int32_t bestLeft = kNoCandidateLeft;
        for (int j = 0; j < n; ++j) {
            const auto& s = splits[j];
            if (s.order != 0 || highest < static_cast<long double>(s.area.Top))
                continue;
            if (s.area.Left < bestLeft) {
                best = j;
                bestLeft = s.area.Left;
            }
        }
        if (best < 0)
            break;
        splits[best].order = c;
    }

    // Exchange sort over the whole list; the per-split arrays are exchanged alongside.
    for (int d = 0; d < n; ++d) {
        for (int j = 0; j < n; ++j) {
            if (splits[d].order < splits[j].order)
                ws.doc.SwapSplits(d, j);
        }
    }

    for (int j = 0; j < n; ++j) {
        // Names follow the sorted positions, so the first split in reading order gets number 1.
        splits[j].filename = AutomaticSplitName(ws.doc.PageName, j + 1, ws.settings.FileFormat);
        CheckFileName(ws, j);
    }
}

bool RenameAndReorder(core::Workspace& ws, core::EngineHost& host, const QString& boxText,
                      bool fromBox) {
    const QString text = boxText.trimmed();
    if (ws.doc.Splits.empty() || text.isEmpty() || (fromBox && !ws.doc.fnamechanged))
        return false;
    ws.doc.PageName = text + QStringLiteral(".jpg");
    if (!host.confirm(QStringLiteral("Do you want to rename all stamps to \"") + text +
                      QStringLiteral("_X\"?")))
        return false;
    OrderAndNameSplits(ws);
    const QString extension = FormatExtension(ws.settings.FileFormat);
    for (int i = 0; i < static_cast<int>(ws.doc.Splits.size()); ++i) {
        ws.doc.Splits[i].filename = text + QLatin1Char('_') + QString::number(i + 1) + extension;
        CheckFileName(ws, i);
    }
    // Cleared so that further calls from the box return false until the box is typed in again.
    ws.doc.fnamechanged = false;
    return true;
}

} // namespace tilvane::output
