#include "SaveStamps.h"

#include "core/FileSystem.h"
#include "detect/RoundToInt.h"
#include "core/Folders.h"
#include "core/SettingsStore.h"
#include "output/EncodeImage.h"
#include "output/Manifest.h"
#include "output/Naming.h"
#include "output/OrderedWork.h"
#include "output/SinglePhotoPath.h"
#include "output/Splitter.h"
#include "output/StampExtraction.h"
#include "output/WriteFileAtomically.h"
#include "output/XmpMetadata.h"

#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <vector>

namespace tilvane::output {

namespace {

using core::FileNameResult;

/// Once a stamp is encoded its full-size bitmap is of no further use; a page of 30 stamps at
/// 600 DPI would otherwise keep some hundred megabytes after "Save all". What stays is the
/// preview (drawn from the full-size image), with the stamp's own size.
void KeepPreviewSizedStamp(StampSlots& bitmaps) {
    if (!bitmaps.stamp || !bitmaps.preview)
        return;
    const core::StampBitmap& full = *bitmaps.stamp;
    const detect::Bitmap24& preview = *bitmaps.preview;
    if (full.byteCount() <= preview.byteCount())
        return; // a small stamp is its own preview or smaller
    try {
        auto small = std::make_unique<core::StampBitmap>(preview.width(), preview.height());
        std::memcpy(small->bits(), preview.bits(), preview.byteCount());
        small->OutWidth = full.OutWidth;
        small->OutHeight = full.OutHeight;
        bitmaps.stamp = std::move(small);
    } catch (const std::bad_alloc&) {
        bitmaps.stamp.reset(); // the preview still shows the stamp
    }
}

/// One stamp on its way from the page to its file. Made on the document's thread
/// (PrepareStamp), cut out and encoded on any thread (CutAndEncode, which reads only the page
/// and this record), and written and reported on the document's thread (FinishStamp).
struct StampWrite {
    int index = -1;
    QString target;
    Replace replace = Replace::Allowed;
    StampRecord record;
    EmbeddedMetadata meta;
    QString metadataLog; ///< the log line when no XMP packet could be made
    // The split's geometry as Split() rounds it.
    StampCorners corners;
    int width = 0, height = 0;
    bool flipHorz = false, flipVert = false;
    core::Rotations rotate = core::Rotations::rotNone;
    core::StampFileFormat format{};
    int quality = 0;
    int dpi = 0;
    std::chrono::steady_clock::time_point started;
    // What the cut and the encoding gave.
    StampSlots bitmaps;
    CutNotes notes;
    bool cut = false;
    bool encoded = false;
    QByteArray bytes;
    QString reason;
};

/// Everything of stamp `index` that is decided before it is cut out; false for an index
/// outside the list.
bool PrepareStamp(core::Workspace& ws, int index, const QString& path, Replace replace,
                  StampWrite& w) {
    using detect::RoundToInt;
    core::PageDocument& doc = ws.doc;
    if (index < 0 || index >= static_cast<int>(doc.Splits.size()))
        return false;
    // A name that was free when the user (or the command line) decided must still be free
    // when the file lands; one that was taken, or saved by us before, may be replaced. The
    // name check is taken before the extraction checks it again.
    if (path.isEmpty())
        replace = doc.Splits[index].nameinfo == FileNameResult::fnAvailable ? Replace::Never
                                                                            : Replace::Allowed;
    const core::StampFrame& f = doc.Splits[index];
    w.index = index;
    w.replace = replace;
    w.target = path.isEmpty()
                   ? core::WithTrailingSeparator(ws.settings.OutputFolder) + f.filename
                   : path;
    w.record = DescribeStamp(ws, index, QFileInfo(w.target).fileName(), WrittenNow());
    if (ws.settings.StampMetadata) {
        w.meta.iccProfile = doc.PageIccProfile;
        QString xmpFailure;
        w.meta.xmpPacket = XmpPacket(w.record, &xmpFailure);
        if (w.meta.xmpPacket.isEmpty())
            w.metadataLog =
                QStringLiteral("No metadata in ") + w.target + QStringLiteral(": ") + xmpFailure;
    }
    w.corners.X0 = RoundToInt(f.rotpts[0].X);
    w.corners.Y0 = RoundToInt(f.rotpts[0].Y);
    w.corners.X1 = RoundToInt(f.rotpts[1].X);
    w.corners.Y1 = RoundToInt(f.rotpts[1].Y);
    w.corners.X2 = RoundToInt(f.rotpts[2].X);
    w.corners.Y2 = RoundToInt(f.rotpts[2].Y);
    w.corners.X3 = RoundToInt(f.rotpts[3].X);
    w.corners.Y3 = RoundToInt(f.rotpts[3].Y);
    w.width = RoundToInt(f.width);
    w.height = RoundToInt(f.height);
    w.flipHorz = f.fliphorz;
    w.flipVert = f.flipvert;
    w.rotate = f.rotate;
    w.format = static_cast<core::StampFileFormat>(ws.settings.FileFormat);
    w.quality = ws.settings.JPGQuality;
    w.dpi = f.ScanDPI;
    return true;
}

/// The memory a stamp holds while it is in hand: its full-size bitmap and about as much again
/// for its encoding.
std::int64_t StampBytes(const StampWrite& w) {
    return std::int64_t{std::max(0, w.width)} * std::max(0, w.height) * 3 * 2;
}

/// Cuts the stamp out of the page at full size with interpolation and encodes it; keeps only
/// a preview-sized stamp afterwards. Touches nothing but `w` and reads the page.
void CutAndEncode(const detect::Bitmap24& page, StampWrite& w) noexcept {
    w.started = std::chrono::steady_clock::now();
    try {
        // A failed extraction leaves the preview-sized stamp in place: it must never be
        // written as if it were the stamp.
        w.cut = CutStamp(page, w.corners, w.index, w.width, w.height, w.flipHorz, w.flipVert,
                         w.rotate, AntiAlias::aaResample, false, w.bitmaps, w.notes);
        if (!w.cut) {
            w.reason = w.notes.reason;
            return;
        }
        w.encoded = EncodeImage(*w.bitmaps.stamp, w.format, w.quality, w.dpi, &w.bytes, &w.reason,
                                w.meta);
        KeepPreviewSizedStamp(w.bitmaps);
    } catch (const std::bad_alloc&) {
        w.encoded = false;
        w.reason = QStringLiteral("there is not enough memory for the stamp");
    } catch (const std::exception& e) {
        // Reported as the stamp's failure on the document's thread, not lost with the worker.
        w.encoded = false;
        w.reason = QString::fromLocal8Bit(e.what());
    }
}

/// Puts the stamp into the document, writes its file and reports, as SaveStamp does.
bool FinishStamp(core::Workspace& ws, core::EngineHost& host, StampWrite& w, int& remaining,
                 WrittenFiles* run, StampRecord* written) {
    core::PageDocument& doc = ws.doc;
    QString placeFailure;
    const bool placed =
        PlaceStamp(ws, host, w.index, w.cut, w.bitmaps, w.notes, w.started, &placeFailure);
    if (w.cut && !placed)
        w.reason = placeFailure;
    core::StampFrame& frame = doc.Splits[static_cast<std::size_t>(w.index)];
    if (placed && !w.metadataLog.isEmpty())
        host.log(w.metadataLog);
    bool ok = placed && w.encoded;
    if (ok)
        ok = WriteFileAtomically(w.target, w.bytes, &w.reason, w.replace, run);
    w.bytes.clear();
    if (!ok) {
        frame.nameinfo = FileNameResult::fnInvalid;
        const QString text = QStringLiteral("Could not save the stamp ") + w.target +
                             QStringLiteral(" (") + w.reason + QStringLiteral(")!");
        host.error(text);
        host.log(text);
        return false;
    }
    frame.nameinfo = FileNameResult::fnSaved;
    frame.changed = false;
    --remaining;
    AdvanceCounter(ws);
    if (written)
        *written = std::move(w.record);
    return true;
}

/// The pictures folder is the output folder of a fresh account, which may not have one yet;
/// only that default is made, never a folder the user chose.
void MakeDefaultOutputFolder(core::Workspace& ws, core::EngineHost& host) {
    const QString folder = core::WithTrailingSeparator(ws.settings.OutputFolder);
    if (folder != core::MyPicturesFolder() || QFileInfo(folder).isDir())
        return;
    if (core::ForceFolder(folder))
        host.log(QStringLiteral("Output folder created: ") + folder);
}

} // namespace

bool SaveStamp(core::Workspace& ws, core::EngineHost& host, int index, int& remaining,
               const QString& path, Replace replace, WrittenFiles* run, StampRecord* written) {
    StampWrite w;
    if (!PrepareStamp(ws, index, path, replace, w))
        return false;
    TakeSlots(ws.doc, index, w.bitmaps);
    CutAndEncode(ws.doc.PageBitmap, w);
    return FinishStamp(ws, host, w, remaining, run, written);
}

void SaveStamps(core::Workspace& ws, core::EngineHost& host, const std::vector<int>& indices,
                int& remaining, WrittenFiles* run, const StampThreads& limits,
                const std::function<void(int index)>& before,
                const std::function<void(int index, bool saved, StampRecord& record)>& after) {
    core::PageDocument& doc = ws.doc;
    std::vector<StampWrite> writes(indices.size());
    std::vector<char> valid(indices.size(), 0);
    for (std::size_t k = 0; k < indices.size(); ++k)
        valid[k] = PrepareStamp(ws, indices[k], QString(), Replace::Allowed, writes[k]);
    // The old bitmaps leave the document before any thread reads them; each goes back with
    // its stamp.
    for (std::size_t k = 0; k < indices.size(); ++k)
        if (valid[k])
            TakeSlots(doc, indices[k], writes[k].bitmaps);

    OrderedWorkLimits order;
    order.threads = limits.threads > 0 ? limits.threads : DefaultStampThreads();
    order.bytes = limits.bytes >= 0 ? limits.bytes
                                    : static_cast<std::int64_t>(doc.PageBitmap.byteCount());
    const detect::Bitmap24& page = doc.PageBitmap;
    RunInOrder(
        static_cast<int>(indices.size()), order,
        [&](int k) { return valid[static_cast<std::size_t>(k)] ? StampBytes(writes[static_cast<std::size_t>(k)]) : 0; },
        [&](int k) {
            if (valid[static_cast<std::size_t>(k)])
                CutAndEncode(page, writes[static_cast<std::size_t>(k)]);
        },
        [&](int k) {
            const int index = indices[static_cast<std::size_t>(k)];
            if (before)
                before(index);
            StampWrite& w = writes[static_cast<std::size_t>(k)];
            StampRecord record;
            const bool saved = valid[static_cast<std::size_t>(k)] &&
                               FinishStamp(ws, host, w, remaining, run, &record);
            w = StampWrite{}; // its memory goes now, not at the end of the page
            if (after)
                after(index, saved, record);
        });
}

void RecordInManifest(const core::Workspace& ws, core::EngineHost& host,
                      const StampRecord& record, bool* warned) {
    if (!ws.settings.WriteManifest)
        return;
    QString reason;
    if (AppendManifestRow(ws.settings.OutputFolder, record, &reason))
        return;
    const QString text = QStringLiteral("Could not add ") + record.file +
                         QStringLiteral(" to the list ") +
                         QString::fromLatin1(kManifestFileName) + QStringLiteral(" (") + reason +
                         QStringLiteral(")");
    host.log(text);
    if (!*warned) {
        *warned = true;
        host.warn(text + QStringLiteral(". The stamps themselves are saved."));
    }
}

SaveAllResult SaveAll(core::Workspace& ws, core::EngineHost& host,
                      const SelectSplitFn& selectInvalid, const StampThreads& threads) {
    core::PageDocument& doc = ws.doc;
    core::SaveBaseNameSettings(ws.baseNames, ws.dataFolder);
    if (doc.Splits.empty())
        return SaveAllResult::NothingToSave;

    if (const auto pair = FindDuplicateName(doc)) {
        const QString question = QStringLiteral("The file name \"") +
                                 doc.Splits[pair->first].filename +
                                 QStringLiteral("\" is given to more than one stamp. Save anyway?");
        if (!host.confirm(question))
            return SaveAllResult::Declined;
    }

    int taken = 0;
    int invalid = 0;
    for (const core::StampFrame& f : doc.Splits) {
        taken += f.nameinfo == FileNameResult::fnTaken;
        invalid += f.nameinfo == FileNameResult::fnInvalid;
    }
    if (invalid > 0) {
        host.warn(QString::number(invalid) +
                  QStringLiteral(" stamp(s) have an invalid file name. Please correct the "
                                 "marked names before saving."));
        for (int i = 0; i < static_cast<int>(doc.Splits.size()); ++i) {
            if (doc.Splits[i].nameinfo != FileNameResult::fnInvalid)
                continue;
            doc.selected = i;
            if (selectInvalid)
                selectInvalid(i);
        }
        return SaveAllResult::InvalidNames;
    }
    if (taken >= 2 &&
        !host.confirm(QString::number(taken) +
                      QStringLiteral(" files already exist in the target folder.\nDo you want to "
                                     "overwrite them?")))
        return SaveAllResult::Declined;
    if (taken == 1 && !host.confirm(QStringLiteral("1 file already exists in the target folder.\n"
                                                   "Do you want to overwrite it?")))
        return SaveAllResult::Declined;

    MakeDefaultOutputFolder(ws, host);
    // Every split is a stamp to write, whether or not a stamp image was made for it before.
    const int count = static_cast<int>(doc.Splits.size());
    int remaining = count;
    // Stamps that share a name (the user said to save anyway) replace each other in turn;
    // a file of that name from elsewhere is still never replaced without the question.
    WrittenFiles written;
    bool manifestWarned = false;
    host.progressInit();
    std::vector<int> indices;
    for (int i = 0; i < count; ++i) {
        if (doc.Splits[i].nameinfo == FileNameResult::fnSavedSeparately)
            --remaining;
        else
            indices.push_back(i);
    }
    SaveStamps(
        ws, host, indices, remaining, &written, threads,
        [&](int i) {
            host.progressSet(static_cast<int>(std::nearbyint(100.0 * i / count)),
                             QStringLiteral("Saving ") + doc.Splits[i].filename);
        },
        [&](int, bool saved, StampRecord& record) {
            if (saved)
                RecordInManifest(ws, host, record, &manifestWarned);
        });
    const bool complete = remaining == 0;
    if (complete) {
        host.log(QStringLiteral("All stamps saved to ") + ws.settings.OutputFolder);
        core::SaveSettings(ws.settings, ws.dataFolder);
        AdvanceCounter(ws);
    }
    host.progressDone();
    return complete ? SaveAllResult::Saved : SaveAllResult::SomeFailed;
}

bool SaveSinglePhotoAs(core::Workspace& ws, core::EngineHost& host, const QString& chosenPath) {
    core::PageDocument& doc = ws.doc;
    if (!doc.SelectionValid() || chosenPath.isEmpty())
        return false;
    const QString path = SinglePhotoPath(chosenPath, ws.settings.FileFormat);
    if (path.isEmpty()) {
        host.warn(QStringLiteral("The file name is empty. Please type a name for the stamp."));
        return false;
    }
    const bool exists = core::EntryExists(path);
    if (exists &&
        !host.confirm(QStringLiteral("1 file already exists with this name.\nDo you want to "
                                     "overwrite it?")))
        return false;
    int counter = 1;
    const int index = doc.selected;
    SaveStamp(ws, host, index, counter, path, exists ? Replace::Allowed : Replace::Never);
    if (counter != 0)
        return false;
    core::StampFrame& frame = doc.Splits[index];
    frame.nameinfo = FileNameResult::fnSavedSeparately;
    frame.filename = QFileInfo(path).fileName();
    frame.changed = false;
    return true;
}

QString ProposedScanPath(const core::Workspace& ws, const QString& baseNameText) {
    return core::WithTrailingSeparator(ws.settings.OutputFolder) + baseNameText.trimmed() +
           QStringLiteral(".jpg");
}

bool SaveScannedImage(core::Workspace& ws, core::EngineHost& host, const QString& path) {
    const core::PageDocument& doc = ws.doc;
    if (doc.PageWidth <= 0 || doc.PageBitmap.isEmpty() || path.isEmpty())
        return false;
    const bool exists = core::EntryExists(path);
    if (exists && !host.confirm(QStringLiteral("Target filename already exists. Overwrite?")))
        return false;
    QByteArray bytes;
    QString reason;
    const bool ok =
        EncodeImage(doc.PageBitmap, core::StampFileFormat::sffJPEG, ws.settings.JPGQuality,
                    doc.PageDPI, &bytes, &reason) &&
        WriteFileAtomically(path, bytes, &reason, exists ? Replace::Allowed : Replace::Never);
    if (!ok) {
        host.error(QStringLiteral("Could not save the scanned image to ") + path +
                   QStringLiteral(": ") + reason);
        return false;
    }
    host.log(QStringLiteral("Scanned image saved"));
    return true;
}

void SetOutputFolder(core::Workspace& ws, core::EngineHost& host, const QString& folder) {
    ws.settings.OutputFolder = core::WithTrailingSeparator(folder.trimmed());
    host.log(QStringLiteral("Output folder changed to ") + ws.settings.OutputFolder);
    for (int i = 0; i < static_cast<int>(ws.doc.Splits.size()); ++i)
        CheckFileName(ws, i);
}

void SetFileFormat(core::Workspace& ws, int fileFormat, int jpgQuality) {
    ws.settings.JPGQuality = jpgQuality;
    ChangeOutputFormat(ws, fileFormat);
}

} // namespace tilvane::output
