// The window that ends uncleanly, for the crash recovery test: opens a page ("file PATH": a
// page file; "scan PATH": the file's pixels handed over as a scanned page; "queue FOLDER": a
// folder of pages, the first saved with Ctrl+Enter into OUT_FOLDER), edits its splits
// through the window's own commands and real events, waits until the recovery record on disk
// holds exactly those splits, prints the document as a record on one line starting with
// "RECORDED " and sleeps until it is killed.
#include "core/DecodePage.h"
#include "core/PageFormat.h"
#include "core/RecoveryRecord.h"
#include "core/RecoveryStore.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/MouseDrag.h"
#include "ui/commands/MainMenus.h"
#include "ui/commands/SplitHistory.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/pageview/PageView.h"
#include "ui/preview/PreviewPanel.h"
#include "ui/progress/ProgressWindow.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QThread>

#include <cmath>
#include <cstdio>

using namespace tilvane;

namespace {

int Fail(const char* what) {
    std::fprintf(stderr, "crash_recovery_child: %s\n", what);
    return 2;
}

/// The record on disk holds the document's page and splits exactly.
bool RecordMatches(const core::PageDocument& doc, bool withQueue) {
    const std::optional<QByteArray> bytes = core::ReadRecordFile(core::StateFolder());
    if (!bytes)
        return false;
    const std::optional<core::RecoveryRecord> record = core::ParseRecoveryRecord(*bytes);
    if (!record || record->queue.has_value() != withQueue ||
        record->page.splits.size() != doc.Splits.size() ||
        record->page.selected != doc.selected || record->page.pageName != doc.PageName ||
        record->page.layoutChanged != doc.LayoutChanged)
        return false;
    for (std::size_t i = 0; i < doc.Splits.size(); ++i)
        if (!ui::SameRecord(record->page.splits[i], doc.Splits[i]))
            return false;
    return true;
}

QPoint ToView(const ui::PageView& view, detect::PointF p) {
    return {static_cast<int>(std::nearbyint(p.X * view.rx())),
            static_cast<int>(std::nearbyint(p.Y * view.rx()))};
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3)
        return Fail("usage: crash_recovery_child file|scan|queue PATH");
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString path = QString::fromLocal8Bit(argv[2]);

    tilvane::testing::MessageBoxAnswerer boxes;
    ui::MainWindow window(QStringList{QStringLiteral("tilvane")});
    ui::ProgressWindow progressWindow(&window);
    window.attachProgressWindow(&progressWindow);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowExposed(&window) || !QTest::qWaitForWindowActive(&window))
        return Fail("the window was not shown");
    if (mode == QStringLiteral("queue")) {
        window.workspace().settings.OutputFolder = qEnvironmentVariable("OUT_FOLDER");
        window.openPages({path});
        if (window.pageQueue().size() < 3 || window.pageQueue().current() != 0)
            return Fail("the folder did not make a stack of pages");
        window.pageView()->setFocus();
        QTest::keyClick(window.pageView(), Qt::Key_Return, Qt::ControlModifier);
        if (window.pageQueue().current() != 1)
            return Fail("Ctrl+Enter did not move on");
    } else if (mode == QStringLiteral("scan")) {
        core::DecodedPage page = core::DecodePageFile(path, core::LoaderFor(path));
        if (page.status != core::DecodeStatus::Ok)
            return Fail("the page could not be decoded");
        window.acceptScannedPage(std::move(page.bitmap), 400);
    } else if (window.openImageFile(path) != core::LoadResult::Loaded) {
        return Fail("the page could not be opened");
    }
    core::PageDocument& doc = window.workspace().doc;
    if (doc.Splits.size() < 5)
        return Fail("the page has too few splits");
    QTest::qWait(50);

    ui::MainMenus& menus = window.menus();
    auto select = [&](int i) {
        doc.selected = i;
        window.drawGui();
        window.validateControls();
    };
    // Split 0: moved by a drag on the page view, then turned right.
    select(0);
    ui::PageView* view = window.pageView();
    const QPoint start = ToView(*view, doc.Splits[0].centerpt);
    tilvane::testing::Drag(
        view, {start, start + QPoint(3, 1), start + QPoint(7, 5), start + QPoint(9, 6)});
    menus.turnRightAction->trigger();
    // Split 1: mirrored both ways.
    select(1);
    menus.flipHorizontalAction->trigger();
    menus.flipVerticalAction->trigger();
    // Split 2: turned by 180 degrees and shrunk by the expert command.
    select(2);
    menus.turn180Action->trigger();
    menus.shrinkAction->trigger();
    // Split 3: renamed in its name field in the stamps panel.
    window.drawPreview();
    QTest::qWait(20);
    QLineEdit* name = window.previewPanel()->nameEdit(3);
    if (!name)
        return Fail("no name field for split 3");
    QTest::mouseClick(name, Qt::LeftButton);
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("renamed stamp"));
    QTest::keyClick(name, Qt::Key_Return);
    // Split 4: deleted, the question answered Yes.
    boxes.answers = {QMessageBox::Yes};
    select(4);
    menus.deleteAction->trigger();
    // The selection ends on split 1.
    select(1);

    if (!QTest::qWaitFor([&] { return RecordMatches(doc, mode == QStringLiteral("queue")); },
                         30000))
        return Fail("the record on disk never matched the document");
    const core::RecoveryRecord record{core::CaptureRecordedPage(doc, path, QString()),
                                      std::nullopt};
    std::printf("RECORDED %s\n", core::SerializeRecoveryRecord(record).constData());
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}
