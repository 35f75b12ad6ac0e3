/*
 * Writes each scanned sheet as a PNG in the state folder on a one-thread pool, and reports each
 * result through `kept`. `keep` names the file on the calling thread and hands the pixels to a
 * queued task. The task makes the folder, encodes the sheet, writes it atomically and posts the
 * outcome to this object's thread. With a single worker, files are written and reported in the
 * order `keep` was called. `RemoveSheets` and `IsSheetFile` look only at the folder and need no
 * instance.
 */
#include "SheetKeeper.h"

#include "core/Folders.h"
#include "core/RecoveryStore.h"
#include "output/PngEncoder.h"
#include "output/WriteFileAtomically.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <memory>
#include <utility>

namespace tilvane::ui {

SheetKeeper::SheetKeeper(QObject* parent) : QObject(parent) {
    pool_.setMaxThreadCount(1); // in order, one sheet in hand at a time
}

SheetKeeper::~SheetKeeper() {
    // Queued tasks capture `this` and post back to it, so none may still be running once the
    // object is gone.
    pool_.waitForDone();
}

bool SheetKeeper::IsSheetFile(const QString& path) {
    static const QRegularExpression pattern(QStringLiteral("^sheet-[0-9]+\\.png$"));
    return pattern.match(QFileInfo(path).fileName()).hasMatch();
}

void SheetKeeper::RemoveSheets(const QStringList& keep) {
    const QDir folder(core::StateFolder());
    for (const QString& name :
         folder.entryList({QStringLiteral("sheet-*.png")}, QDir::Files | QDir::NoSymLinks)) {
        const QString path = folder.filePath(name);
        // The glob is looser than IsSheetFile's pattern (it also takes "sheet-a.png"), so each
        // name is checked again. `keep` is compared with full paths built by filePath.
        if (IsSheetFile(name) && !keep.contains(path))
            QFile::remove(path);
    }
}

// For example, at 1234 ms with `next_` becoming 7, the name is "sheet-1234007.png". The modulo and
// padding always give a three-digit suffix.
void SheetKeeper::keep(detect::Bitmap24 sheet, int dpi) {
    // Milliseconds and a running number: unique in this folder, and in the order of arrival.
    const QString path = core::StateFolder() +
                         QStringLiteral("sheet-%1%2.png")
                             .arg(QDateTime::currentMSecsSinceEpoch())
                             .arg(++next_ % 1000, 3, 10, QLatin1Char('0'));
    // The sheet moves into a shared pointer, so the task captures a pointer and not the pixels.
    auto page = std::make_shared<detect::Bitmap24>(std::move(sheet));
    pool_.start([this, page, dpi, path] {
        QString reason;
        QByteArray png;
        bool written = core::ForceFolder(core::StateFolder());
        if (!written)
            reason = QStringLiteral("the folder %1 cannot be made").arg(core::StateFolder());
        // This short-circuits. If the folder fails, nothing is encoded and `reason` keeps the
        // folder message; otherwise the first failing step fills it in.
        written = written && output::EncodePng(*page, dpi, &png, &reason) &&
                  output::WriteFileAtomically(path, png, &reason);
        const QString keptPath = written ? path : QString();
        // With `this` as the context, the lambda runs on this object's thread, and that is where
        // `kept` is emitted.
        QMetaObject::invokeMethod(
            this, [this, keptPath, dpi, reason] { emit kept(keptPath, dpi, reason); },
            Qt::QueuedConnection);
    });
}

} // namespace tilvane::ui
