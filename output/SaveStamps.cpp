#include "SaveStamps.h"

#include "core/FileSystem.h"
#include "core/Folders.h"
#include "core/SettingsStore.h"
#include "output/EncodeImage.h"
#include "output/Manifest.h"
#include "output/Naming.h"
#include "output/SinglePhotoPath.h"
#include "output/Splitter.h"
#include "output/WriteFileAtomically.h"
#include "output/XmpMetadata.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace tilvane::output {

namespace {

using core::FileNameResult;

/// Once a stamp is encoded its full-size bitmap is of no further use; a page of 30 stamps at
/// 600 DPI would otherwise keep some hundred megabytes after "Save all". What stays is the
/// preview (drawn from the full-size image), with the stamp's own size.
void KeepPreviewSizedStamp(core::PageDocument& doc, int index) {
    const auto i = static_cast<std::size_t>(index);
    if (i >= doc.StampBitmaps.size() || i >= doc.PreviewImages.size() || !doc.StampBitmaps[i] ||
        !doc.PreviewImages[i])
        return;
    const core::StampBitmap& full = *doc.StampBitmaps[i];
    const detect::Bitmap24& preview = *doc.PreviewImages[i];
    if (full.byteCount() <= preview.byteCount())
        return; // a small stamp is its own preview or smaller
    try {
        auto small = std::make_unique<core::StampBitmap>(preview.width(), preview.height());
        std::memcpy(small->bits(), preview.bits(), preview.byteCount());
        small->OutWidth = full.OutWidth;
        small->OutHeight = full.OutHeight;
        doc.StampBitmaps[i] = std::move(small);
    } catch (const std::bad_alloc&) {
        doc.StampBitmaps[i].reset(); // the preview still shows the stamp
    }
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
    core::PageDocument& doc = ws.doc;
    if (index < 0 || index >= static_cast<int>(doc.Splits.size()))
        return false;
    // A name that was free when the user (or the command line) decided must still be free
    // when the file lands; one that was taken, or saved by us before, may be replaced. The
    // name check is taken before the extraction below checks it again.
    if (path.isEmpty())
        replace = doc.Splits[index].nameinfo == FileNameResult::fnAvailable ? Replace::Never
                                                                            : Replace::Allowed;
    QString reason;
    // A failed extraction leaves the preview-sized stamp in place: it must never be written
    // as if it were the stamp.
    const bool extracted = Split(ws, host, index, AntiAlias::aaResample, false, &reason);
    core::StampFrame& frame = doc.Splits[index];

    const QString target =
        path.isEmpty() ? core::WithTrailingSeparator(ws.settings.OutputFolder) + frame.filename
                       : path;
    QByteArray bytes;
    bool ok = extracted;
    StampRecord record =
        DescribeStamp(ws, index, QFileInfo(target).fileName(), WrittenNow());
    EmbeddedMetadata meta;
    if (ok && ws.settings.StampMetadata) {
        meta.iccProfile = doc.PageIccProfile;
        QString xmpFailure;
        meta.xmpPacket = XmpPacket(record, &xmpFailure);
        if (meta.xmpPacket.isEmpty())
            host.log(QStringLiteral("No metadata in ") + target + QStringLiteral(": ") +
                     xmpFailure);
    }
    if (ok)
        ok = EncodeImage(*doc.StampBitmaps[index],
                         static_cast<core::StampFileFormat>(ws.settings.FileFormat),
                         ws.settings.JPGQuality, frame.ScanDPI, &bytes, &reason, meta);
    if (extracted)
        KeepPreviewSizedStamp(doc, index);
    if (ok)
        ok = WriteFileAtomically(target, bytes, &reason, replace, run);
    if (!ok) {
        frame.nameinfo = FileNameResult::fnInvalid;
        const QString text = QStringLiteral("Could not save the stamp ") + target +
                             QStringLiteral(" (") + reason + QStringLiteral(")!");
        host.error(text);
        host.log(text);
        return false;
    }
    frame.nameinfo = FileNameResult::fnSaved;
    frame.changed = false;
    --remaining;
    AdvanceCounter(ws);
    if (written)
        *written = std::move(record);
    return true;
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
                      const SelectSplitFn& selectInvalid) {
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
    for (int i = 0; i < count; ++i) {
        if (doc.Splits[i].nameinfo == FileNameResult::fnSavedSeparately) {
            --remaining;
            continue;
        }
        host.progressSet(static_cast<int>(std::nearbyint(100.0 * i / count)),
                         QStringLiteral("Saving ") + doc.Splits[i].filename);
        StampRecord record;
        if (SaveStamp(ws, host, i, remaining, QString(), Replace::Allowed, &written, &record))
            RecordInManifest(ws, host, record, &manifestWarned);
    }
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
