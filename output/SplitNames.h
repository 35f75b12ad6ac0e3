#pragma once

#include "core/PageDocument.h"
#include "core/StampFrame.h"
#include "core/Workspace.h"

#include <QString>

#include <optional>
#include <utility>

namespace tilvane::output {

/// Checks the file name of split `i` and stores the result in its `nameinfo`:
/// `fnInvalid` for an index outside the list or a name failing IsValidFileName, `fnTaken`
/// when OutputFolder + filename exists on disk (a symbolic link counts, even one that leads
/// nowhere), else `fnAvailable`.
core::FileNameResult CheckFileName(core::Workspace& ws, int i);

/// Gives split `i` the first automatic name not used by another split, trying position
/// n (the list size) first and jumping ahead by the number of clashes; then sets
/// `directory` to the page's folder and checks the name. An index outside the list does
/// nothing.
void NameNewSplit(core::Workspace& ws, int i);

/// A unique automatic name for an existing split (used for duplicates); same as NameNewSplit.
void RenameSplitUnique(core::Workspace& ws, int i);

/// Prepares a record just appended to the list: order 0, no quarter turn, no flips, a unique
/// automatic name with its folder and check, `changed` false, `ScanDPI` = the page's DPI,
/// `method` 0. Geometry is left to the caller. An index outside the list does nothing.
void InitSplit(core::Workspace& ws, int index);

/// Result of committing a typed name: the name as stored and whether it differed from the
/// previous one (an appended extension counts as a difference).
struct CommittedName {
    QString text;
    bool differs = false;
};

/// Commits the text typed for split `i`: trims it, appends the format extension unless the
/// name already ends in one the format accepts (".JPG"/"JPEG", ".TIF"/"TIFF", ".PNG",
/// ".GIF", compared upper-cased on the last four characters), stores it, marks the split
/// changed when the name differs, and re-checks the name of a changed split. An index
/// outside the list changes nothing and returns the trimmed text with differs false.
CommittedName CommitSplitName(core::Workspace& ws, int i, const QString& typed);

/// Switches the output format: stores it in the settings, gives every split's name the new
/// extension (ChangeExtension; names without "." keep none) and re-checks every name.
void ChangeOutputFormat(core::Workspace& ws, int newFormat);

/// Advances the base-name counter once per page: does nothing when the page already
/// advanced it; otherwise NextValue + 1 (saturating at INT_MAX), marks the page and writes
/// the base-name settings file. The file is not written when the workspace has no data
/// folder. Returns false only when writing the file failed.
bool AdvanceCounter(core::Workspace& ws);

/// The first pair (i, j), i != j, of splits whose names are equal after upper-casing,
/// scanning i then j from 0; nothing when all names differ.
std::optional<std::pair<int, int>> FindDuplicateName(const core::PageDocument& doc);

} // namespace tilvane::output
