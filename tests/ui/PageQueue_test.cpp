// A stack of pages driven through the real window: a folder opened, Ctrl+Enter from page to
// page with a damaged page in the middle, the strip, the next page prepared on the other
// core and dropped when the detector changes, several pages on the command line.
#include "core/DecodePage.h"
#include "core/PageFormat.h"
#include "core/StampFrame.h"
#include "output/BaseFileName.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/QtApp.h"
#include "tests/support/SamplePages.h"
#include "tests/support/TempHome.h"
#include "ui/commands/MainMenus.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/pageview/PageView.h"
#include "ui/progress/ProgressWindow.h"
#include "ui/queue/PagePrefetcher.h"
#include "ui/queue/PageStrip.h"
#include "ui/queue/PageStripModel.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <utility>

using namespace tilvane;
using tilvane::testing::MessageBoxAnswerer;

namespace {

constexpr int kWaitMs = 120000;

struct Started {
    explicit Started(QStringList arguments = {QStringLiteral("tilvane")})
        : window(arguments), progressWindow(&window) {
        window.attachProgressWindow(&progressWindow);
        window.show();
    }
    ui::MainWindow window;
    ui::ProgressWindow progressWindow;
};

class PageQueue : public ::testing::Test {
  protected:
    void SetUp() override {
        tilvane::testing::EnsureQtApp();
        home.skipFirstRunHelp();
    }
    /// A folder of pages named in the order they should come: the samples, and a file that
    /// is not an image where `damaged` says.
    QString folderOf(const std::vector<int>& samples) {
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const QString name = pages.filePath(QStringLiteral("page%1.jpg").arg(i + 1));
            if (samples[i] == 0) {
                QFile file(name);
                EXPECT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("\xFF\xD8\xFF not really a JPEG");
            } else {
                EXPECT_TRUE(QFile::copy(tilvane::testing::SamplePage(samples[i]), name));
            }
        }
        return pages.path();
    }
    static void ctrlEnter(ui::MainWindow& window, bool shift = false) {
        window.pageView()->setFocus();
        QTest::keyClick(window.pageView(), Qt::Key_Return,
                        shift ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
    }
    QStringList written(const QString& pattern) const {
        return QDir(out.path()).entryList({pattern}, QDir::Files, QDir::Name);
    }

    tilvane::testing::TempHome home;
    QTemporaryDir pages;
    QTemporaryDir out;
};

} // namespace

TEST_F(PageQueue, CtrlEnterGoesThroughAFolderPastADamagedPage) {
    const QString folder = folderOf({2, 0, 1, 0});
    MessageBoxAnswerer boxes;
    Started app;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window));
    core::Workspace& ws = app.window.workspace();
    ws.settings.OutputFolder = out.path() + QStringLiteral("/");
    app.window.openPages({folder});

    const ui::PageQueue& queue = app.window.pageQueue();
    ASSERT_EQ(queue.size(), 4);
    EXPECT_EQ(queue.current(), 0);
    EXPECT_TRUE(ws.doc.PageName.endsWith(QStringLiteral("page1.jpg")));
    const int firstStamps = static_cast<int>(ws.doc.Splits.size());
    ASSERT_GT(firstStamps, 0);
    ui::PageStrip* strip = app.window.pageStrip();
    EXPECT_TRUE(strip->isVisible());
    EXPECT_EQ(strip->list()->model()->rowCount(), 4);
    EXPECT_TRUE(app.window.findChild<QToolButton*>(QStringLiteral("saveNextButton"))->isVisible());

    // Page 1 saved; page 2 cannot be read and is passed over with its reason; page 3 opens.
    ctrlEnter(app.window);
    EXPECT_EQ(written(QStringLiteral("page1_*.jpg")).size(), firstStamps);
    EXPECT_EQ(queue.at(0).state, ui::QueuedPageState::Saved);
    EXPECT_EQ(queue.at(0).stamps, firstStamps);
    EXPECT_EQ(queue.at(1).state, ui::QueuedPageState::Failed);
    EXPECT_FALSE(queue.at(1).reason.isEmpty());
    EXPECT_TRUE(strip->list()
                    ->model()
                    ->index(1, 0)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .contains(queue.at(1).reason));
    EXPECT_EQ(queue.current(), 2);
    EXPECT_TRUE(ws.doc.PageName.endsWith(QStringLiteral("page3.jpg")));
    const int thirdStamps = static_cast<int>(ws.doc.Splits.size());
    ASSERT_GT(thirdStamps, 0);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();

    // The last good page: saved; the page after it cannot be read either, so the saved page
    // stays in view and the summary follows.
    ctrlEnter(app.window);
    EXPECT_EQ(written(QStringLiteral("page3_*.jpg")).size(), thirdStamps);
    EXPECT_EQ(queue.at(3).state, ui::QueuedPageState::Failed);
    EXPECT_TRUE(ws.doc.PageName.endsWith(QStringLiteral("page3.jpg")));
    EXPECT_EQ(static_cast<int>(ws.doc.Splits.size()), thirdStamps);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts.front(),
              ui::QueueSummary(queue, ws.settings.OutputFolder));
    EXPECT_TRUE(boxes.texts.front().contains(
        QStringLiteral("2 pages and %1 stamps saved").arg(firstStamps + thirdStamps)));
    EXPECT_TRUE(boxes.texts.front().contains(QStringLiteral("2 could not be opened")));
}

// The next page is read and detected while the user works; moving on takes it as it is. A
// change of detector drops it, and the page is found with the new one.
TEST_F(PageQueue, ThePreparedPageIsTakenAndDroppedWhenTheDetectorChanges) {
    const QString folder = folderOf({1, 2, 1});
    MessageBoxAnswerer boxes;
    Started app;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window));
    core::Workspace& ws = app.window.workspace();
    app.window.openPages({folder});
    const ui::PageQueue& queue = app.window.pageQueue();
    ui::PagePrefetcher* prefetcher = app.window.prefetcher();
    const auto keyOf = [&](int i) { return ui::PrefetchKey::Of(queue.at(i).ref, ws.settings); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return prefetcher->holds(keyOf(1)); }, kWaitMs));
    // Its thumbnail reaches the strip once it is ready.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return app.window.pageStrip()->model().hasThumbnail(1); }, kWaitMs));

    ctrlEnter(app.window, true); // skip
    EXPECT_EQ(queue.at(0).state, ui::QueuedPageState::Skipped);
    EXPECT_EQ(queue.current(), 1);
    EXPECT_TRUE(written(QStringLiteral("*")).isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return prefetcher->holds(keyOf(2)); }, kWaitMs));
    const ui::PrefetchKey standardKey = keyOf(2);

    boxes.answers = {QMessageBox::Yes}; // the open page's stamps are found again
    app.window.menus().enhancedDetectionAction->trigger();
    ASSERT_TRUE(ws.settings.EnhancedDetection);
    EXPECT_FALSE(prefetcher->holds(standardKey));
    EXPECT_TRUE(prefetcher->holds(keyOf(2)));

    ctrlEnter(app.window, true);
    ASSERT_EQ(queue.current(), 2);
    // The frames are the enhanced detector's: none is grown by the standard margins, so the
    // same page opened alone with the enhanced detector gives the same frames.
    const std::vector<core::StampFrame> fromQueue = ws.doc.Splits;
    boxes.answers = {QMessageBox::Yes};
    ASSERT_EQ(app.window.openImageFile(tilvane::testing::SamplePage(1)),
              core::LoadResult::Loaded);
    ASSERT_EQ(ws.doc.Splits.size(), fromQueue.size());
    for (std::size_t i = 0; i < fromQueue.size(); ++i)
        EXPECT_EQ(ws.doc.Splits[i].rotpts[0].X, fromQueue[i].rotpts[0].X) << i;
}

TEST_F(PageQueue, OnePageKeepsTheWindowAsItWasAndSeveralOnTheCommandLineMakeAStack) {
    const QString folder = folderOf({1, 2});
    MessageBoxAnswerer boxes;
    {
        Started app;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window));
        app.window.openPages({pages.filePath(QStringLiteral("page2.jpg"))});
        EXPECT_EQ(app.window.pageQueue().size(), 0);
        EXPECT_FALSE(app.window.pageStrip()->isVisible());
        EXPECT_FALSE(
            app.window.findChild<QToolButton*>(QStringLiteral("saveNextButton"))->isVisible());
        EXPECT_FALSE(app.window.menus().saveNextAction->isVisible());
    }
    boxes.answers = {QMessageBox::Yes};
    Started app({QStringLiteral("tilvane"), pages.filePath(QStringLiteral("page2.jpg")),
                 pages.filePath(QStringLiteral("page1.jpg"))});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.window.pageQueue().size() == 2; }, kWaitMs));
    EXPECT_EQ(app.window.pageQueue().current(), 0);
    EXPECT_TRUE(app.window.workspace().doc.PageName.endsWith(QStringLiteral("page2.jpg")));
    EXPECT_TRUE(app.window.pageStrip()->isVisible());
    // A click on the other page in the strip opens it.
    QListView* list = app.window.pageStrip()->list();
    const QRect second = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(app.window.pageQueue().current(), 1);
    EXPECT_TRUE(app.window.workspace().doc.PageName.endsWith(QStringLiteral("page1.jpg")));
    EXPECT_EQ(app.window.pageQueue().at(0).state, ui::QueuedPageState::Waiting);
}

// The sheets of a document feeder become a stack of pages kept in the state folder, each named
// by the base-name counter as it stands when the sheet opens; a close that does not keep the
// stack removes them.
TEST_F(PageQueue, FeederSheetsMakeAStackNamedByTheCounter) {
    MessageBoxAnswerer boxes;
    Started app;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window));
    core::Workspace& ws = app.window.workspace();
    ws.settings.OutputFolder = out.path() + QStringLiteral("/");
    for (int sample : {1, 2, 1}) {
        core::DecodedPage page = core::DecodePageFile(tilvane::testing::SamplePage(sample),
                                                      core::PageLoader::LoadJPG);
        ASSERT_EQ(page.status, core::DecodeStatus::Ok);
        app.window.acceptFeederSheet(std::move(page.bitmap), 300);
    }
    const ui::PageQueue& queue = app.window.pageQueue();
    ASSERT_TRUE(QTest::qWaitFor([&] { return queue.size() == 3 && queue.current() == 0; },
                                kWaitMs));
    QStringList sheets;
    for (const ui::QueuedPage& page : queue.pages()) {
        EXPECT_EQ(page.sheetDpi, 300);
        EXPECT_TRUE(QFile::exists(page.ref.path));
        sheets << page.ref.path;
    }
    EXPECT_EQ(ws.doc.PageDPI, 300);
    const QString firstName = ws.doc.PageName;
    const int firstStamps = static_cast<int>(ws.doc.Splits.size());
    ASSERT_GT(firstStamps, 0);
    EXPECT_TRUE(ws.doc.Splits[0].filename.startsWith(output::PageBaseName(firstName)));

    ctrlEnter(app.window);
    ASSERT_EQ(queue.current(), 1);
    const QString secondName = ws.doc.PageName;
    EXPECT_NE(secondName, firstName); // the counter moved on with the save
    EXPECT_EQ(written(output::PageBaseName(firstName) + QStringLiteral("_*.jpg")).size(),
              firstStamps);
    EXPECT_EQ(secondName, output::GetBaseFileName(ws.baseNames));

    boxes.answers = {QMessageBox::Yes, QMessageBox::No}; // drop the stamps; do not keep
    EXPECT_TRUE(app.window.close());
    for (const QString& sheet : sheets)
        EXPECT_FALSE(QFile::exists(sheet)) << sheet.toStdString();
}
