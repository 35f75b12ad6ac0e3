// Recovery after an unclean end: a real window process killed with SIGKILL after edits, and
// the next window restoring its page and splits; the record's removal at a clean close and
// after a completed "Save all".
#include "core/DecodePage.h"
#include "core/PageFormat.h"
#include "core/RecoveryRecord.h"
#include "core/RecoveryStore.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/QtApp.h"
#include "tests/support/SamplePages.h"
#include "tests/support/TempHome.h"
#include "ui/commands/MainMenus.h"
#include "ui/commands/SplitHistory.h"
#include "ui/mainwindow/CrashRecovery.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/progress/ProgressWindow.h"
#include "ui/queue/PageQueue.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <csignal>
#include <utility>

#include <sys/types.h>

using namespace tilvane;
using tilvane::testing::MessageBoxAnswerer;

namespace {

// Only ends a test that would otherwise hang on a loaded machine.
constexpr int kWaitMs = 120000;

/// A main window with its progress window, shown as the program shows it.
struct Started {
    Started() : window(QStringList{QStringLiteral("tilvane")}), progressWindow(&window) {
        window.attachProgressWindow(&progressWindow);
        window.show();
    }
    ui::MainWindow window;
    ui::ProgressWindow progressWindow;
};

class CrashRecovery : public ::testing::Test {
  protected:
    void SetUp() override {
        tilvane::testing::EnsureQtApp();
        home.skipFirstRunHelp();
    }
    QString recordPath() const {
        return home.statePath() + QStringLiteral("/Tilvane/") + core::kRecoveryRecordFile;
    }
    bool recordOnDisk() const { return QFile::exists(recordPath()); }
    QStringList keptCopies() const {
        return QDir(home.statePath() + QStringLiteral("/Tilvane/"))
            .entryList({QStringLiteral("page-*.png")}, QDir::Files);
    }
    /// Writes a record of `page` as a window that ended uncleanly would have left it.
    void leaveRecord(const core::RecordedPage& page) const {
        QDir().mkpath(home.statePath() + QStringLiteral("/Tilvane"));
        QFile file(recordPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(core::SerializeRecoveryRecord(core::RecoveryRecord{page, std::nullopt}));
    }

    tilvane::testing::TempHome home;
};

/// Runs the child window with `arguments` until it prints the record of its edits, kills it
/// with SIGKILL and returns that record; nothing (after a failed expectation) otherwise.
std::optional<core::RecoveryRecord>
RecordOfKilledChild(const QStringList& arguments,
                    const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setProcessEnvironment(env);
    child.start(QStringLiteral(TILVANE_CRASH_RECOVERY_CHILD), arguments);
    EXPECT_TRUE(child.waitForStarted(kWaitMs));
    QByteArray line;
    while (!line.startsWith("RECORDED ") && child.state() == QProcess::Running) {
        if (!child.canReadLine())
            child.waitForReadyRead(1000);
        else
            line = child.readLine().trimmed();
    }
    EXPECT_TRUE(line.startsWith("RECORDED ")) << child.readAllStandardError().toStdString();
    if (!line.startsWith("RECORDED "))
        return std::nullopt;
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    EXPECT_TRUE(child.waitForFinished(kWaitMs));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    return core::ParseRecoveryRecord(line.mid(int(sizeof("RECORDED ")) - 1));
}

/// The document's page as a record holds it, for comparing two documents field by field.
void ExpectSameDocument(const core::PageDocument& doc, const core::RecordedPage& expected) {
    EXPECT_EQ(doc.PageName, expected.pageName);
    EXPECT_EQ(doc.PageDPI, expected.pageDPI);
    EXPECT_EQ(doc.PageWidth, expected.pageWidth);
    EXPECT_EQ(doc.PageHeight, expected.pageHeight);
    EXPECT_EQ(doc.selected, expected.selected);
    EXPECT_EQ(doc.LayoutChanged, expected.layoutChanged);
    EXPECT_EQ(doc.CounterAdvanced, expected.counterAdvanced);
    ASSERT_EQ(doc.Splits.size(), expected.splits.size());
    for (std::size_t i = 0; i < doc.Splits.size(); ++i)
        EXPECT_TRUE(ui::SameRecord(doc.Splits[i], expected.splits[i]))
            << "split " << i << ": restored "
            << core::SerializeRecoveryRecord({core::CaptureRecordedPage(doc, {}, {}), std::nullopt})
                   .toStdString();
    // Every split has its stamp again.
    ASSERT_EQ(doc.StampBitmaps.size(), doc.Splits.size());
    for (const auto& stamp : doc.StampBitmaps)
        EXPECT_TRUE(stamp != nullptr);
}

} // namespace

// The child edits through the window (a drag, turns, flips, the shrink command, a rename in
// the stamps panel, a deletion), waits for the record and is killed. The next window asks,
// and on Yes has the same page and splits without detecting again, and no undo history.
TEST_F(CrashRecovery, AWindowKilledAfterEditsComesBackAsItWas) {
    struct Case {
        const char* mode;
        bool keepsCopy; ///< a scanned page has no file; its copy is kept in the state folder
    };
    for (const Case& c : {Case{"file", false}, Case{"scan", true}}) {
        SCOPED_TRACE(c.mode);
        QDir(home.statePath()).removeRecursively();
        const std::optional<core::RecoveryRecord> edited = RecordOfKilledChild(
            {QString::fromLatin1(c.mode), tilvane::testing::SamplePage(1)});
        ASSERT_TRUE(edited.has_value());
        EXPECT_EQ(keptCopies().size(), c.keepsCopy ? 1 : 0);

        MessageBoxAnswerer boxes;
        boxes.answers = {QMessageBox::Yes};
        Started app;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window));
        EXPECT_EQ(boxes.texts, QStringList{ui::CrashRecovery::kQuestion});
        const core::PageDocument& doc = app.window.workspace().doc;
        ExpectSameDocument(doc, edited->page);
        EXPECT_EQ(app.window.undoStack().count(), 0);
        // What the child did, seen without the record format.
        ASSERT_GE(doc.Splits.size(), 4u);
        EXPECT_EQ(doc.Splits[0].rotate, core::Rotations::rotRight);
        EXPECT_TRUE(doc.Splits[1].fliphorz && doc.Splits[1].flipvert);
        EXPECT_EQ(doc.Splits[2].rotate, core::Rotations::rot180);
        EXPECT_TRUE(doc.Splits[3].filename.startsWith(QStringLiteral("renamed stamp")));
        EXPECT_TRUE(doc.LayoutChanged);
        EXPECT_EQ(doc.selected, 1);
        EXPECT_EQ(doc.PageDPI, c.keepsCopy ? 400 : 300);

        // The restored page is kept again: a further edit reaches the record.
        app.window.workspace().doc.selected = 0;
        app.window.menus().turnLeftAction->trigger();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const auto bytes =
                    core::ReadRecordFile(home.statePath() + QStringLiteral("/Tilvane/"));
                const auto record = bytes ? core::ParseRecoveryRecord(*bytes) : std::nullopt;
                return record && record->page.splits[0].rotate == core::Rotations::rotLeft;
            },
            kWaitMs));
        for (core::StampFrame& f : app.window.workspace().doc.Splits)
            f.changed = false;
        EXPECT_TRUE(app.window.close());
        EXPECT_FALSE(recordOnDisk());
        EXPECT_TRUE(keptCopies().isEmpty());
    }
}

// A stack of pages: the child saves its first page with Ctrl+Enter, edits the second and is
// killed. The next window has the stack again, with the first page saved, the second open
// with its edits and the third waiting; a clean close with pages left keeps the stack when
// the user says so, and the start after that offers to continue.
TEST_F(CrashRecovery, AStackOfPagesComesBackAfterAKillAndCanBeKeptAtClose) {
    QTemporaryDir pages;
    QTemporaryDir out;
    for (const auto& [name, sample] : {std::pair{"p1.jpg", 1}, {"p2.jpg", 1}, {"p3.jpg", 2}})
        ASSERT_TRUE(QFile::copy(tilvane::testing::SamplePage(sample), pages.filePath(name)));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OUT_FOLDER"), out.path() + QStringLiteral("/"));
    const std::optional<core::RecoveryRecord> edited =
        RecordOfKilledChild({QStringLiteral("queue"), pages.path()}, env);
    ASSERT_TRUE(edited.has_value());
    const int savedStamps =
        QDir(out.path()).entryList({QStringLiteral("p1_*.jpg")}, QDir::Files).size();
    EXPECT_GT(savedStamps, 0);

    MessageBoxAnswerer boxes;
    boxes.answers = {QMessageBox::Yes};
    {
        Started app;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window));
        EXPECT_EQ(boxes.texts, QStringList{ui::CrashRecovery::kQuestion});
        const ui::PageQueue& queue = app.window.pageQueue();
        ASSERT_EQ(queue.size(), 3);
        EXPECT_EQ(queue.at(0).state, ui::QueuedPageState::Saved);
        EXPECT_EQ(queue.at(0).stamps, savedStamps);
        EXPECT_EQ(queue.current(), 1);
        EXPECT_EQ(queue.at(2).state, ui::QueuedPageState::Waiting);
        ExpectSameDocument(app.window.workspace().doc, edited->page);

        // Closing with pages left: kept for the next start.
        boxes.texts.clear();
        boxes.answers = {QMessageBox::Yes, QMessageBox::Yes}; // unsaved stamps; keep the stack
        EXPECT_TRUE(app.window.close());
        ASSERT_EQ(boxes.texts.size(), 2);
        EXPECT_TRUE(boxes.texts[1].contains(QStringLiteral("Keep them for next time?")));
        EXPECT_TRUE(recordOnDisk());
    }
    boxes.texts.clear();
    boxes.answers = {QMessageBox::Yes};
    Started again;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again.window));
    EXPECT_EQ(boxes.texts, QStringList{ui::CrashRecovery::kKeptQuestion});
    EXPECT_EQ(again.window.pageQueue().current(), 1);
    ExpectSameDocument(again.window.workspace().doc, edited->page);
}

// A record that cannot or should not come back is removed, and the window starts empty.
TEST_F(CrashRecovery, ARecordThatIsNotRestoredIsRemoved) {
    QTemporaryDir pages;
    const QString gone = pages.filePath(QStringLiteral("gone.jpg"));
    core::RecordedPage page;
    page.sourcePath = tilvane::testing::SamplePage(1);
    page.pageName = page.sourcePath;
    page.pageWidth = 2480;
    page.pageHeight = 3508;
    struct Case {
        const char* what;
        QByteArray bytes; ///< empty: the record of `page` with `source`
        QString source;
        QMessageBox::StandardButton answer;
        QStringList texts;
    };
    const Case cases[] = {
        {"damaged",
         "{\"format\":\"tilvane-recovery\",\"version\":1,\"page\":{\"spl",
         {},
         QMessageBox::Yes,
         {}},
        {"unknown version",
         "{\"format\":\"tilvane-recovery\",\"version\":7,\"page\":{}}",
         {},
         QMessageBox::Yes,
         {}},
        {"answered No", {}, page.sourcePath, QMessageBox::No, {ui::CrashRecovery::kQuestion}},
        {"page file gone",
         {},
         gone,
         QMessageBox::Yes,
         {ui::CrashRecovery::kQuestion,
          QStringLiteral("The page cannot be restored: its file %1 is gone.").arg(gone)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.bytes.isEmpty()) {
            page.sourcePath = c.source;
            leaveRecord(page);
        } else {
            QDir().mkpath(home.statePath() + QStringLiteral("/Tilvane"));
            QFile file(recordPath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        MessageBoxAnswerer boxes;
        boxes.answers = {c.answer, QMessageBox::Ok};
        {
            Started app;
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window));
            EXPECT_EQ(boxes.texts, c.texts);
            EXPECT_EQ(app.window.workspace().doc.PageWidth, 0);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !recordOnDisk(); }, kWaitMs));
        }
    }
}

// A clean close removes the record; so does a completed "Save all", until the next edit.
TEST_F(CrashRecovery, CleanCloseAndCompletedSaveAllRemoveTheRecord) {
    QTemporaryDir out;
    MessageBoxAnswerer boxes;
    Started app;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window));
    core::Workspace& ws = app.window.workspace();
    ws.settings.OutputFolder = out.path() + QStringLiteral("/");
    ASSERT_EQ(app.window.openImageFile(tilvane::testing::SamplePage(2)), core::LoadResult::Loaded);
    ASSERT_FALSE(ws.doc.Splits.empty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return recordOnDisk(); }, kWaitMs));

    app.window.menus().saveAllAction->trigger();
    EXPECT_EQ(QDir(out.path()).entryList({QStringLiteral("*.jpg")}, QDir::Files).size(),
              static_cast<int>(ws.doc.Splits.size()))
        << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !recordOnDisk(); }, kWaitMs));
    // The controls brought up to date after the save do not bring it back; an edit does.
    QTest::qWait(3 * ui::CrashRecovery::kWriteIntervalMs);
    EXPECT_FALSE(recordOnDisk());
    ws.doc.selected = 0;
    app.window.menus().flipVerticalAction->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return recordOnDisk(); }, kWaitMs));

    boxes.answers = {QMessageBox::Yes}; // the flipped stamp is unsaved
    EXPECT_TRUE(app.window.close());
    EXPECT_FALSE(recordOnDisk());
}

// Only the first window of the user keeps a record: a second one beside it (a start that
// could not hand its page over) neither asks about the first one's record nor touches it.
TEST_F(CrashRecovery, ASecondWindowBesideTheFirstLeavesTheRecordAlone) {
    MessageBoxAnswerer boxes;
    Started first;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first.window));
    ASSERT_EQ(first.window.openImageFile(tilvane::testing::SamplePage(2)),
              core::LoadResult::Loaded);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recordOnDisk(); }, kWaitMs));
    const QByteArray before = [&] {
        QFile f(recordPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    {
        Started second;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&second.window));
        ASSERT_EQ(second.window.openImageFile(tilvane::testing::SamplePage(1)),
                  core::LoadResult::Loaded);
        QTest::qWait(3 * ui::CrashRecovery::kWriteIntervalMs);
        for (core::StampFrame& f : second.window.workspace().doc.Splits)
            f.changed = false;
        EXPECT_TRUE(second.window.close());
    }
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    QFile after(recordPath());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
    for (core::StampFrame& f : first.window.workspace().doc.Splits)
        f.changed = false;
}
