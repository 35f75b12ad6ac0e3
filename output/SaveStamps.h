#pragma once

#include "core/EngineHost.h"
#include "core/Workspace.h"
#include "output/StampRecord.h"
#include "output/WriteFileAtomically.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace tilvane::output {

/// Writes stamp `index`: extracts it again at full size with interpolation, encodes it in the
/// output format (with the split's ScanDPI as its resolution) and writes it to `path`, or to
/// the output folder under the split's name when `path` is empty. The file is written under
/// a temporary name and renamed into place, so a failure leaves any existing file as it
/// was. Once encoded, the full-size image is dropped and the split keeps a preview-sized
/// stamp. Success marks the split saved, clears `changed`, decreases `remaining` and
/// advances the base-name counter. A failure (no full-size stamp could be made, encoding
/// or writing failed) writes nothing, marks the name invalid and is reported once, as an
/// error and in the log, with the target path and the reason: "Could not save the stamp
/// <path> (<reason>)!".
/// In the output folder a name found free by the last name check is never replaced (a file
/// or link that appeared since makes the write fail); a taken or saved one is. For `path`,
/// `replace` says which. With `run`, a file written earlier in the same run (a stamp of the
/// same name) is replaced like a taken name, and the file written is added to `run`.
/// Unless settings.StampMetadata is off, the file carries the page's colour profile and an
/// XMP packet of the stamp's record (see XmpMetadata); a packet exiv2 cannot make is left
/// out with a line in the log, the stamp is written all the same. `written` receives the
/// record of a stamp that was written.
bool SaveStamp(core::Workspace& ws, core::EngineHost& host, int index, int& remaining,
               const QString& path = QString(), Replace replace = Replace::Allowed,
               WrittenFiles* run = nullptr, StampRecord* written = nullptr);

/// How many stamps of a page are cut out and encoded at once.
struct StampThreads {
    int threads = 0;         ///< worker threads; 0 for DefaultStampThreads(), 1 for none
    std::int64_t bytes = -1; ///< memory of the stamps in hand together; < 0 for the page's size
};

/// Writes the stamps `indices` into the output folder under their names, with the same
/// files, marks, counters and host calls in the same order as SaveStamp(ws, host, i,
/// remaining, QString(), Replace::Allowed, run, &record) for each in turn, but cuts out and
/// encodes the next stamps on `limits.threads` worker threads while each is written. The
/// stamps in hand hold at most `limits.bytes` together (a larger one runs alone). On the
/// calling thread, in order: `before(i)` before the host hears of stamp i, and
/// `after(i, saved, record)` once it is written or has failed.
void SaveStamps(core::Workspace& ws, core::EngineHost& host, const std::vector<int>& indices,
                int& remaining, WrittenFiles* run, const StampThreads& limits,
                const std::function<void(int index)>& before,
                const std::function<void(int index, bool saved, StampRecord& record)>& after);

/// Appends the row of a written stamp to the manifest of the output folder (see Manifest)
/// when settings.WriteManifest is on. A failure is logged, and reported as a warning once per
/// run (`warned` tracks that); the stamp stays saved.
void RecordInManifest(const core::Workspace& ws, core::EngineHost& host,
                      const StampRecord& record, bool* warned);

/// How a "Save all" run ended.
enum class SaveAllResult {
    Saved,         ///< every stamp written or skipped as saved separately
    SomeFailed,    ///< at least one stamp could not be written (each was reported)
    Declined,      ///< the user answered No to the duplicate or the overwrite question
    InvalidNames,  ///< some names are invalid; nothing was written
    NothingToSave, ///< the page has no stamps
};

/// Called for every split with an invalid name, in index order, after it became selected.
using SelectSplitFn = std::function<void(int index)>;

/// Writes the stamp of every split into the output folder, after the duplicate, invalid-name
/// and overwrite checks; a split whose stamp cannot be made is a failure like a stamp that
/// cannot be written. The pictures folder, when it is the output folder and missing, is
/// created first. Each stamp written is appended to the manifest (RecordInManifest).
/// On full success logs the completion, writes the settings and advances
/// the base-name counter.
/// The stamps are cut out and encoded on `threads` (see SaveStamps).
SaveAllResult SaveAll(core::Workspace& ws, core::EngineHost& host,
                      const SelectSplitFn& selectInvalid = {}, const StampThreads& threads = {});

/// "Save single photo as...": `chosenPath` is what the save dialog returned; the format's
/// extension is appended when missing (SinglePhotoPath). An empty name is refused with a
/// warning and writes nothing. Asks before overwriting.
bool SaveSinglePhotoAs(core::Workspace& ws, core::EngineHost& host, const QString& chosenPath);

/// "Save scanned image in JPG": writes the whole page at the JPEG quality with PageDPI as
/// density to `path`, unchanged. Asks before overwriting an existing file.
bool SaveScannedImage(core::Workspace& ws, core::EngineHost& host, const QString& path);

/// The proposed path of "Save scanned image in JPG": output folder + base-name text + ".jpg".
QString ProposedScanPath(const core::Workspace& ws, const QString& baseNameText);

/// The output folder picker's result: trims, appends a separator, logs the change and
/// re-checks every split's name against the new folder.
void SetOutputFolder(core::Workspace& ws, core::EngineHost& host, const QString& folder);

/// The file format dialog's OK: stores format and quality and changes every split's
/// extension to the new format.
void SetFileFormat(core::Workspace& ws, int fileFormat, int jpgQuality);

} // namespace tilvane::output
