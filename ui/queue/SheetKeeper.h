#pragma once

#include "detect/Bitmap24.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>

namespace tilvane::ui {

/// Keeps the sheets of a document feeder as PNG files in the state folder, so that a stack of
/// fifty sheets costs disk, not memory, and survives a crash with the stack. Each sheet is
/// encoded and written on a thread of its own, one after the other, and reported in the order
/// the sheets came.
class SheetKeeper : public QObject {
    Q_OBJECT
  public:
    explicit SheetKeeper(QObject* parent = nullptr);
    /// Waits for the sheets still being written.
    ~SheetKeeper() override;

    /// Starts writing `sheet`; `kept` follows on the window's thread.
    void keep(detect::Bitmap24 sheet, int dpi);

    /// True for the name of a kept sheet ("sheet-<number>.png").
    static bool IsSheetFile(const QString& path);
    /// Removes kept sheets of the state folder, all of them or all but `keep`.
    static void RemoveSheets(const QStringList& keep = {});

  signals:
    /// The sheet scanned at `dpi` is on disk at `path`; or it could not be written (`path`
    /// empty, `reason`).
    void kept(const QString& path, int dpi, const QString& reason);

  private:
    QThreadPool pool_;
    qint64 next_ = 0;
};

} // namespace tilvane::ui
