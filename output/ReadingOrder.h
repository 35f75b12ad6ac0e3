#pragma once

#include "core/EngineHost.h"
#include "core/Workspace.h"

#include <QString>

namespace tilvane::output {

/// Puts the splits into reading order and names them automatically.
///
/// Each split gets its whole-pixel `area` (centre -/+ half the size, rounded ties-to-even)
/// and a rank: repeatedly the unranked, unblocked split with the smallest area.Left wins
/// (the lower index on equal Left). A split is blocked while some unranked split has its
/// centre Y strictly above the split's area.Top, so a row is read left to right before the
/// next row starts. The list is then sorted by rank, with the stamp bitmaps and preview
/// images travelling with their splits; a split left unranked (rank 0) sorts first. Finally
/// split j is named "<page base name>_<j+1><ext>" and its name checked. `changed` keeps its
/// value.
void OrderAndNameSplits(core::Workspace& ws);

/// Renames every split after the text of the base-name box ("Rename && reorder").
///
/// Does nothing unless there is a split, the trimmed text is not empty and, when called
/// from the box (`fromBox`), the box was typed in (`fnamechanged`). Sets the page name to
/// text + ".jpg", then asks: Do you want to rename all stamps to "<text>_X"? On No the page
/// name stays changed and nothing else happens. On Yes the splits are ordered, named
/// "<text>_<i+1><ext>" (the full text, dots included) and checked, and `fnamechanged` is
/// cleared. Returns true when the splits were renamed (the views then need a refresh).
bool RenameAndReorder(core::Workspace& ws, core::EngineHost& host, const QString& boxText,
                      bool fromBox);

} // namespace tilvane::output
