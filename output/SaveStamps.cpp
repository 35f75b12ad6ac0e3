#include "SaveStamps.h"

#include "core/FileSystem.h"
#include "core/GTools.h"
#include "core/SettingsStore.h"
#include "output/EncodeImage.h"
#include "output/Naming.h"
#include "output/Splitter.h"
#include "output/WriteFileAtomically.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace tilvane::output {

namespace {

using core::TFileNameResult;

bool endsWithAny(const QString& path, std::initializer_list<const char*> endings) {
    const QString tail = path.right(4).toUpper();
    for (const char* e : endings)
        if (tail == QLatin1String(e))
            return true;
    return false;
}

} // namespace

bool SaveStamp(core::Workspace& ws, core::EngineHost& host, int index, int& remaining,
               const QString& path, TReplace replace) {
    core::PageDocument& doc = ws.doc;
    if (index < 0 || index >= static_cast<int>(doc.Splits.size()))
        return false;
    // A name that was free when the user (or the command line) decided must still be free
    // when the file lands; one that was taken, or saved by us before, may be replaced. The
    // name check is taken before the extraction below checks it again.
    if (path.isEmpty())
        replace = doc.Splits[index].nameinfo == TFileNameResult::fnAvailable ? TReplace::Never
                                                                             : TReplace::Allowed;
    Split(ws, host, index, TASAntiAlias::aaResample, false);
    core::TFrame& frame = doc.Splits[index];

    const QString target =
        path.isEmpty() ? core::WithTrailingSeparator(ws.settings.OutputFolder) + frame.filename
                       : path;
    QString reason;
    QByteArray bytes;
    const core::TASBitmap* stamp =
        index < static_cast<int>(doc.StampBitmaps.size()) ? doc.StampBitmaps[index].get() : nullptr;
    bool ok = stamp != nullptr && !stamp->isEmpty();
    if (!ok)
        reason = QStringLiteral("the stamp has no image");
    if (ok)
        ok = EncodeImage(*stamp, static_cast<core::TFileFormat>(ws.settings.FileFormat),
                         ws.settings.JPGQuality, frame.ScanDPI, &bytes, &reason);
    if (ok)
        ok = WriteFileAtomically(target, bytes, &reason, replace);
    if (!ok) {
        frame.nameinfo = TFileNameResult::fnInvalid;
        QString text =
            QStringLiteral("Could not save the stamp ") + frame.filename + QLatin1Char('!');
        host.error(text);
        if (!reason.isEmpty())
            text += QStringLiteral(" (") + reason + QLatin1Char(')');
        host.log(text);
        return false;
    }
    frame.nameinfo = TFileNameResult::fnSaved;
    frame.changed = false;
    --remaining;
    AdvanceCounter(ws);
    return true;
}

TSaveAllResult SaveAll(core::Workspace& ws, core::EngineHost& host,
                       const SelectSplitFn& selectInvalid) {
    core::PageDocument& doc = ws.doc;
    core::SaveBaseNameSettings(ws.baseNames, ws.dataFolder);
    if (doc.Splits.empty())
        return TSaveAllResult::NothingToSave;

    if (const auto pair = FindDuplicateName(doc)) {
        const QString question = QStringLiteral("The file name \"") +
                                 doc.Splits[pair->first].filename +
                                 QStringLiteral("\" is given to more than one stamp. Save anyway?");
        if (!host.confirm(question))
            return TSaveAllResult::Declined;
    }

    int taken = 0;
    int invalid = 0;
    for (const core::TFrame& f : doc.Splits) {
        taken += f.nameinfo == TFileNameResult::fnTaken;
        invalid += f.nameinfo == TFileNameResult::fnInvalid;
    }
    if (invalid > 0) {
        host.warn(QString::number(invalid) +
                  QStringLiteral(" stamp(s) have an invalid file name. Please correct the "
                                 "marked names before saving."));
        for (int i = 0; i < static_cast<int>(doc.Splits.size()); ++i) {
            if (doc.Splits[i].nameinfo != TFileNameResult::fnInvalid)
                continue;
            doc.selected = i;
            if (selectInvalid)
                selectInvalid(i);
        }
        return TSaveAllResult::InvalidNames;
    }
    if (taken >= 2 &&
        !host.confirm(QString::number(taken) +
                      QStringLiteral(" files already exist in the target folder.\nDo you want to "
                                     "overwrite them?")))
        return TSaveAllResult::Declined;
    if (taken == 1 && !host.confirm(QStringLiteral("1 file already exists in the target folder.\n"
                                                   "Do you want to overwrite it?")))
        return TSaveAllResult::Declined;

    const int count = static_cast<int>(doc.StampBitmaps.size());
    int remaining = count;
    host.progressInit();
    for (int i = 0; i < count; ++i) {
        if (doc.Splits[i].nameinfo == TFileNameResult::fnSavedSeparately) {
            --remaining;
            continue;
        }
        host.progressSet(static_cast<int>(std::nearbyint(100.0 * i / count)),
                         QStringLiteral("Saving ") + doc.Splits[i].filename);
        SaveStamp(ws, host, i, remaining);
    }
    const bool complete = remaining == 0;
    if (complete) {
        host.log(QStringLiteral("All stamps saved to ") + ws.settings.OutputFolder);
        core::SaveSettings(ws.settings, ws.dataFolder);
        AdvanceCounter(ws);
    }
    host.progressDone();
    return complete ? TSaveAllResult::Saved : TSaveAllResult::SomeFailed;
}

bool SaveSinglePhotoAs(core::Workspace& ws, core::EngineHost& host, const QString& chosenPath) {
    core::PageDocument& doc = ws.doc;
    if (!doc.SelectionValid() || chosenPath.isEmpty())
        return false;
    QString path = chosenPath;
    const int format = ws.settings.FileFormat;
    if (format == static_cast<int>(core::TFileFormat::sffTIFF) &&
        !endsWithAny(path, {".TIF", "TIFF"}))
        path += QStringLiteral(".tif");
    else if (format == static_cast<int>(core::TFileFormat::sffJPEG) &&
             !endsWithAny(path, {".JPG", "JPEG"}))
        path += QStringLiteral(".jpg");
    const bool exists = core::EntryExists(path);
    if (exists &&
        !host.confirm(QStringLiteral("1 file already exists with this name.\nDo you want to "
                                     "overwrite it?")))
        return false;
    int counter = 1;
    const int index = doc.selected;
    SaveStamp(ws, host, index, counter, path, exists ? TReplace::Allowed : TReplace::Never);
    if (counter != 0)
        return false;
    core::TFrame& frame = doc.Splits[index];
    frame.nameinfo = TFileNameResult::fnSavedSeparately;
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
        EncodeImage(doc.PageBitmap, core::TFileFormat::sffJPEG, ws.settings.JPGQuality, doc.PageDPI,
                    &bytes, &reason) &&
        WriteFileAtomically(path, bytes, &reason, exists ? TReplace::Allowed : TReplace::Never);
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
