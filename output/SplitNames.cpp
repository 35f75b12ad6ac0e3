/*
 * Keeps the file names of a page's splits consistent. Automatic names are chosen to avoid clashes
 * with other splits, and typed names get the output format's extension. Each name change is
 * followed by CheckFileName, which records in the split's nameinfo whether the name is invalid,
 * taken in the output folder or available. AdvanceCounter and FindDuplicateName serve the save
 * paths; the counter moves at most once per page through the document's CounterAdvanced flag.
 */
#include "SplitNames.h"

#include "core/FileSystem.h"
#include "core/SettingsStore.h"
#include "output/BaseFileName.h"
#include "output/OutputFormat.h"

#include <QStringList>

#include <climits>

namespace tilvane::output {

using core::FileNameResult;

namespace {
bool ValidIndex(const core::PageDocument& doc, int i) {
    return i >= 0 && i < static_cast<int>(doc.Splits.size());
}
} // namespace

FileNameResult CheckFileName(core::Workspace& ws, int i) {
    if (!ValidIndex(ws.doc, i))
        return FileNameResult::fnInvalid;
    core::StampFrame& split = ws.doc.Splits[i];
    // fnInvalid covers a name failing IsValidFileName; the disk is consulted only for a valid
    // name.
    FileNameResult result = FileNameResult::fnInvalid;
    if (IsValidFileName(split.filename)) {
        result = core::EntryExists(ws.settings.OutputFolder + split.filename)
                     ? FileNameResult::fnTaken
                     : FileNameResult::fnAvailable;
    }
    split.nameinfo = result;
    return result;
}

void NameNewSplit(core::Workspace& ws, int i) {
    auto& splits = ws.doc.Splits;
    if (!ValidIndex(ws.doc, i))
        return;
    const int n = static_cast<int>(splits.size());
    // Starting at the list size, c clashes skip k ahead by c: with 3 splits, trying 3 when one
    // other split already holds that name (case-insensitively) moves on to 4.
    int k = n;
    for (;;) {
        splits[i].filename = AutomaticSplitName(ws.doc.PageName, k, ws.settings.FileFormat);
        const QString upper = splits[i].filename.toUpper();
        int clashes = 0;
        for (int j = 0; j < n; ++j) {
            if (j != i && splits[j].filename.toUpper() == upper)
                ++clashes;
        }
        if (clashes == 0)
            break;
        k += clashes;
    }
    // The folder and the name check come after the loop, once the final name is fixed.
    splits[i].directory = PageFolder(ws.doc.PageName);
    CheckFileName(ws, i);
}

void RenameSplitUnique(core::Workspace& ws, int i) {
    NameNewSplit(ws, i);
}

void InitSplit(core::Workspace& ws, int index) {
    if (!ValidIndex(ws.doc, index))
        return;
    core::StampFrame& split = ws.doc.Splits[index];
    split.order = 0;
    split.rotate = core::Rotations::rotNone;
    split.fliphorz = false;
    split.flipvert = false;
    NameNewSplit(ws, index);
    // Cleared after naming, so a fresh split counts as unchanged even though NameNewSplit gave it
    // a name.
    split.changed = false;
    split.ScanDPI = ws.doc.PageDPI;
    split.method = core::kMethodManual;
}

CommittedName CommitSplitName(core::Workspace& ws, int i, const QString& typed) {
    CommittedName result;
    result.text = typed.trimmed();
    if (!ValidIndex(ws.doc, i))
        return result;
    core::StampFrame& split = ws.doc.Splits[i];
    // Compared before any extension is added; a missing extension then forces differs to true even
    // when the trimmed text equals the stored name.
    result.differs = result.text != split.filename;
    const QString tail = result.text.right(4).toUpper();
    if (!AcceptedEndings(ws.settings.FileFormat).contains(tail)) {
        result.text += FormatExtension(ws.settings.FileFormat);
        result.differs = true;
    }
    split.filename = result.text;
    if (result.differs)
        split.changed = true;
    // A split already marked changed is re-checked even when the typed name is the same; an
    // unchanged split keeps its old nameinfo.
    if (split.changed)
        CheckFileName(ws, i);
    return result;
}

void ChangeOutputFormat(core::Workspace& ws, int newFormat) {
    ws.settings.FileFormat = newFormat;
    const QString word = FormatExtensionWord(newFormat);
    for (int i = 0; i < static_cast<int>(ws.doc.Splits.size()); ++i) {
        auto& split = ws.doc.Splits[i];
        // Every name is re-checked because the new extension can make a taken name available or
        // the reverse.
        split.filename = ChangeExtension(split.filename, word);
        CheckFileName(ws, i);
    }
}

bool AdvanceCounter(core::Workspace& ws) {
    if (ws.doc.CounterAdvanced)
        return true;
    // Saturates instead of overflowing; the page is still marked as advanced at INT_MAX.
    if (ws.baseNames.NextValue < INT_MAX)
        ++ws.baseNames.NextValue;
    ws.doc.CounterAdvanced = true;
    // Without a data folder there is nowhere to write, and that counts as success.
    if (ws.dataFolder.isEmpty())
        return true;
    return core::SaveBaseNameSettings(ws.baseNames, ws.dataFolder);
}

std::optional<std::pair<int, int>> FindDuplicateName(const core::PageDocument& doc) {
    QStringList upper;
    upper.reserve(static_cast<qsizetype>(doc.Splits.size()));
    for (const auto& split : doc.Splits)
        upper << split.filename.toUpper();
    const int n = static_cast<int>(upper.size());
    for (int i = 0; i < n; ++i) {
        // The first i with any match is returned, and its j is always greater: an equal name at a
        // lower j would have been found when i was that j.
        for (int j = 0; j < n; ++j) {
            if (j != i && upper[i] == upper[j])
                return std::make_pair(i, j);
        }
    }
    return std::nullopt;
}

} // namespace tilvane::output
