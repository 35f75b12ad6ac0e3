// The stamps panel as a real widget on the offscreen platform, driven by real mouse and key
// events, with a host double standing in for the main window.
#include "core/Workspace.h"
#include "output/Naming.h"
#include "tests/support/QtApp.h"
#include "ui/preview/PreviewPanel.h"
#include "ui/preview/PreviewPanelHost.h"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <memory>
#include <string>
#include <vector>

using namespace tilvane;

namespace {

/// Stands in for the main window: does what the window does with each request, in the
/// simplest way, and records the calls.
class HostDouble : public ui::PreviewPanelHost {
  public:
    struct Call {
        std::string kind;
        int i = -1;
        QString text;
        int selectedAtCall = -1;
        core::Rotations turn = core::Rotations::rotNone;
    };

    explicit HostDouble(core::Workspace& ws) : ws_(ws) {}
    void setPanel(ui::PreviewPanel* panel) { panel_ = panel; }

    void previewStampReleased(int i) override {
        ws_.doc.selected = i;
        record("released", i);
    }
    void previewNameCommitted(int i, const QString& typed) override {
        output::CommitSplitName(ws_, i, typed);
        record("named", i).text = typed;
    }
    void previewTurnStamp(int i, core::Rotations newTurn) override {
        ws_.doc.Splits[i].rotate = newTurn;
        record("turned", i).turn = newTurn;
        // As the window does: the refresh lays the panel out inside the button's click.
        panel_->drawPreview();
    }
    void previewDoubleClicked(int i) override { record("double", i); }
    void previewMenuRequested(int i, const QPoint&) override {
        if (i >= 0)
            ws_.doc.selected = i;
        record("menu", i);
    }
    bool previewInfoAllowed() const override { return infoAllowed; }

    std::vector<Call> calls;
    bool infoAllowed = true;

    std::vector<Call> callsOf(const std::string& kind) const {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.kind == kind)
                out.push_back(c);
        return out;
    }

  private:
    Call& record(const char* kind, int i) {
        calls.push_back({kind, i, {}, ws_.doc.selected, {}});
        return calls.back();
    }
    core::Workspace& ws_;
    ui::PreviewPanel* panel_ = nullptr;
};

const detect::RGB32 kColours[] = {{40, 40, 200}, {40, 200, 40}, {200, 40, 40}, {200, 200, 40}};

/// A 1060 x 720 window holding the panel at x = 350, 702 x 720 (a 700-pixel paint box), with
/// four stamps whose previews are 200, 200, 200 and 100 wide: three in row 1 at x = 16, 232,
/// 448, the fourth in row 2 at (16, 325). Split 0 is selected.
class PreviewPanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tilvane::testing::EnsureQtApp();
        ASSERT_TRUE(output_.isValid());
        ws.settings.OutputFolder = output_.path() + QLatin1Char('/');
        ws.settings.FileFormat = 0;
        for (int i = 0; i < 4; ++i)
            addStamp(i == 3 ? 100 : 200, kColours[i]);
        ws.doc.selected = 0;

        window = std::make_unique<QWidget>();
        window->resize(1060, 720);
        panel = new ui::PreviewPanel(ws.doc, ws.settings, window.get(), window.get());
        panel->setGeometry(350, 0, 702, 720);
        host.setPanel(panel);
        panel->setHost(&host);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        refresh();
    }

    void addStamp(int previewWidth, detect::RGB32 colour) {
        const int i = static_cast<int>(ws.doc.Splits.size());
        core::StampFrame f;
        f.filename = QStringLiteral("page_%1.jpg").arg(i + 1);
        f.nameinfo = core::FileNameResult::fnAvailable;
        f.ScanDPI = 300;
        f.method = core::kMethodDetected;
        ws.doc.Splits.push_back(f);
        ws.doc.PreviewImages.push_back(
            std::make_unique<detect::Bitmap24>(previewWidth, 250, colour));
        auto stamp = std::make_unique<core::StampBitmap>(previewWidth * 4, 1000);
        stamp->OutWidth = previewWidth * 4;
        stamp->OutHeight = 1000;
        ws.doc.StampBitmaps.push_back(std::move(stamp));
    }

    /// What the window does after the split list changed shape.
    void refresh() {
        panel->resetPreviewControls();
        panel->drawPreview();
    }

    QWidget* box() const { return panel->stampsCanvas(); }
    /// A point on stamp i's thumbnail, in paint-box coordinates.
    QPoint onStamp(int i) const { return panel->cellRects()[i].topLeft() + QPoint(60, 100); }
    /// Puts the pointer on paint-box point `p`: the platform's cursor (which the panel's timer
    /// reads) and a move event delivered at once.
    void pointAt(QPoint p) const {
        QCursor::setPos(box()->mapToGlobal(p));
        QTest::mouseMove(box(), p);
    }
    QImage painted() const { return box()->grab().toImage(); }
    static QColor rgb(detect::RGB32 c) { return QColor(c.R, c.G, c.B); }
    bool buttonsOn(int i) const {
        const QToolButton* b = panel->turnLeftButton();
        return !b->isHidden() && !panel->turnRightButton()->isHidden() &&
               b->property("tag").toInt() == i &&
               b->geometry() == ui::TurnLeftButtonRect(panel->cellRects()[i]) &&
               panel->turnRightButton()->geometry() ==
                   ui::TurnRightButtonRect(panel->cellRects()[i]);
    }
    QString popupText(const char* name) const {
        return panel->infoPopup()->findChild<QLabel*>(QString::fromUtf8(name))->text();
    }

    QTemporaryDir output_;
    core::Workspace ws;
    HostDouble host{ws};
    std::unique_ptr<QWidget> window;
    ui::PreviewPanel* panel = nullptr;
};

} // namespace

TEST_F(PreviewPanelTest, LayoutGivesEveryStampItsCellNameAndStatus) {
    EXPECT_EQ(panel->objectName(), QStringLiteral("previewPanel"));
    EXPECT_EQ(box()->objectName(), QStringLiteral("stampsCanvas"));
    EXPECT_EQ(box()->width(), 700);
    const QRect expected[] = {ui::CellRect({16, 16, 200}), ui::CellRect({232, 16, 200}),
                              ui::CellRect({448, 16, 200}), ui::CellRect({16, 325, 120})};
    ASSERT_EQ(panel->cellRects().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(panel->cellRects()[i], expected[i]) << i;
        QLineEdit* edit = panel->nameEdit(i);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), ws.doc.Splits[i].filename);
        EXPECT_EQ(edit->property("tag").toInt(), i);
        EXPECT_FALSE(edit->hasFrame());
        EXPECT_EQ(panel->statusLabel(i)->text(), QStringLiteral("filename available"));
        EXPECT_EQ(panel->statusLabel(i)->palette().color(QPalette::WindowText),
                  QColor(0x33, 0x33, 0x66));
    }
    EXPECT_EQ(panel->nameEdit(3)->geometry(), QRect(35, 325 + 253, 102, 16));
    EXPECT_EQ(panel->nameEdit(0)->palette().color(QPalette::Base), QColor(0xE0, 0xE7, 0xF0));
    EXPECT_EQ(panel->nameEdit(1)->palette().color(QPalette::Base), QColor(Qt::white));
    // The selected stamp gets the buttons from the layout.
    EXPECT_TRUE(buttonsOn(0));

    // Children the window put on the panel survive a reset.
    auto* placeholder = new QLabel(QStringLiteral("placeholder"), panel);
    placeholder->setProperty("tag", 0);
    ws.doc.DeleteSplit(2);
    refresh();
    EXPECT_EQ(placeholder->parent(), panel);
    EXPECT_EQ(panel->cellRects().size(), 3u);
    EXPECT_EQ(panel->nameEdit(2)->text(), QStringLiteral("page_4.jpg"));
    EXPECT_EQ(panel->nameEdit(3), nullptr);
}

TEST_F(PreviewPanelTest, AMissingPreviewLeavesAnEmptyCellAndPaintsTheOthers) {
    ws.doc.PreviewImages[1].reset(); // extraction failed
    ws.doc.PreviewImages.resize(3);  // split 3 was never extracted
    ws.doc.StampBitmaps[1].reset();
    ws.doc.StampBitmaps.resize(3);
    refresh();
    // Widths 200, 120, 200, 120: the empty cells keep the minimum width.
    EXPECT_EQ(panel->cellRects()[1], ui::CellRect({232, 16, 120}));
    EXPECT_EQ(panel->cellRects()[3], ui::CellRect({16, 325, 120}));

    const QImage image = painted();
    EXPECT_EQ(image.pixelColor(onStamp(0)), rgb(kColours[0]));
    EXPECT_EQ(image.pixelColor(onStamp(2)), rgb(kColours[2]));
    EXPECT_EQ(image.pixelColor(onStamp(1)), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(onStamp(3)), QColor(Qt::white));
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(panel->nameEdit(i), nullptr) << i;
        EXPECT_FALSE(panel->nameEdit(i)->isHidden()) << i;
    }

    // The popup over a stamp without an extracted stamp bitmap reads nothing from it.
    pointAt(onStamp(3));
    ASSERT_TRUE(panel->infoPopup()->isVisible());
    EXPECT_EQ(popupText("fileNameLabel"), QStringLiteral("page_4.jpg"));
    EXPECT_EQ(popupText("dimensionsLabel"), QStringLiteral("unknown"));
}

TEST_F(PreviewPanelTest, HoverBringsTheTurnButtonsAndThePopup) {
    pointAt(onStamp(2));
    EXPECT_EQ(panel->hoverIndex(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return buttonsOn(2); }, 2000));
    EXPECT_EQ(panel->hoverIndex(), -1);

    QFrame* popup = panel->infoPopup();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->parentWidget(), window.get());
    EXPECT_EQ(popup->size(), QSize(335, 225));
    // Cell 2 starts at x = 447 of the paint box, x = 797 of the window: the popup ends one
    // pixel left of it, one pixel above its top.
    EXPECT_EQ(popup->pos(), QPoint(797 - 335 - 1, 15));
    EXPECT_EQ(popupText("fileNameLabel"), QStringLiteral("page_3.jpg"));
    EXPECT_EQ(popupText("nameStatusLabel"), QStringLiteral("filename available, can save"));
    EXPECT_EQ(popupText("dimensionsLabel"), QStringLiteral("800 X 1000 pixels (300 DPI)"));
    EXPECT_EQ(popupText("rotationLabel"), QStringLiteral("none"));
    EXPECT_EQ(popupText("flipLabel"), QStringLiteral("none"));
    EXPECT_TRUE(popup->findChild<QLabel*>(QStringLiteral("methodLabel"))->isHidden());

    // Over no stamp the popup goes; the buttons stay where they were.
    pointAt(QPoint(600, 500));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(buttonsOn(2));

    // With the popup not allowed, hovering still brings the buttons.
    host.infoAllowed = false;
    pointAt(onStamp(3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return buttonsOn(3); }, 2000));
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(PreviewPanelTest, ThePopupGoesWhenThePointerIsOverItOrLeftOfThePanel) {
    pointAt(onStamp(1));
    QFrame* popup = panel->infoPopup();
    ASSERT_TRUE(popup->isVisible());
    QCursor::setPos(popup->mapToGlobal(popup->rect().center()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->isVisible(); }, 2000));

    pointAt(onStamp(1));
    ASSERT_TRUE(popup->isVisible());
    QCursor::setPos(window->mapToGlobal(QPoint(20, 700))); // over the page half
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->isVisible(); }, 2000));
}

TEST_F(PreviewPanelTest, TurnButtonsTurnTheHoveredStampAndSurviveTheirOwnClick) {
    ws.doc.Splits[2].fliphorz = true;
    pointAt(onStamp(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return buttonsOn(2); }, 2000));
    const QPointer<QToolButton> left = panel->turnLeftButton();

    const core::Rotations cycle[] = {core::Rotations::rotLeft, core::Rotations::rot180,
                                     core::Rotations::rotRight, core::Rotations::rotNone};
    for (const core::Rotations expected : cycle) {
        QTest::mouseClick(left, Qt::LeftButton);
        ASSERT_FALSE(left.isNull());
        ASSERT_FALSE(host.calls.empty());
        EXPECT_EQ(host.calls.back().kind, "turned");
        EXPECT_EQ(host.calls.back().i, 2);
        EXPECT_EQ(host.calls.back().turn, expected);
        // The layout inside the click put the buttons on the selected stamp; the next tick
        // brings them back to the stamp that was turned.
        ASSERT_TRUE(QTest::qWaitFor([&] { return buttonsOn(2); }, 2000));
    }
    EXPECT_EQ(ws.doc.Splits[2].rotate, core::Rotations::rotNone);
    EXPECT_TRUE(ws.doc.Splits[2].fliphorz);
    EXPECT_FALSE(ws.doc.Splits[2].flipvert);

    QTest::mouseClick(panel->turnRightButton(), Qt::LeftButton);
    EXPECT_EQ(ws.doc.Splits[2].rotate, core::Rotations::rotRight);
    EXPECT_EQ(host.callsOf("turned").size(), 5u);
    EXPECT_EQ(ws.doc.Splits[0].rotate, core::Rotations::rotNone);
}

TEST_F(PreviewPanelTest, AnOpenPopupFollowsATurnASaveAndARenameAtOnce) {
    pointAt(onStamp(2));
    QFrame* popup = panel->infoPopup();
    ASSERT_TRUE(popup->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return buttonsOn(2); }, 2000));
    EXPECT_EQ(popupText("rotationLabel"), QStringLiteral("none"));

    // No mouse move between the change and the look at the popup.
    QTest::mouseClick(panel->turnLeftButton(), Qt::LeftButton);
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popupText("rotationLabel"), QStringLiteral("left by 90°"));

    // A save, then a rename, refresh the window as it does (its drawGui colours the fields).
    ws.doc.Splits[2].nameinfo = core::FileNameResult::fnSaved;
    panel->colorFileNameEdits();
    EXPECT_EQ(popupText("nameStatusLabel"), QStringLiteral("image saved to disc"));
    ws.doc.Splits[2].filename = QStringLiteral("renamed_7.jpg");
    panel->colorFileNameEdits();
    EXPECT_EQ(popupText("fileNameLabel"), QStringLiteral("renamed_7.jpg"));
}

TEST_F(PreviewPanelTest, ReleaseSelectsFocusesAndColours) {
    QTest::mouseClick(box(), Qt::LeftButton, Qt::NoModifier, onStamp(3));
    ASSERT_EQ(host.callsOf("released").size(), 1u);
    EXPECT_EQ(host.calls.back().i, 3);
    EXPECT_EQ(ws.doc.selected, 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->nameEdit(3)->hasFocus(); }, 1000));
    EXPECT_EQ(panel->nameEdit(3)->palette().color(QPalette::Base), QColor(0xE0, 0xE7, 0xF0));
    EXPECT_EQ(panel->nameEdit(0)->palette().color(QPalette::Base), QColor(Qt::white));

    // The frame moved: beside the narrow thumbnail of stamp 3 the fill shows, where stamp 0's
    // frame was it is white again.
    const QImage image = painted();
    const QRect cell3 = panel->cellRects()[3];
    EXPECT_EQ(image.pixelColor(cell3.left() + 110, cell3.top() + 100), QColor(0xE0, 0xE7, 0xF0));
    EXPECT_EQ(image.pixelColor(cell3.left() + 60, cell3.top() + 100), rgb(kColours[3]));
    EXPECT_EQ(image.pixelColor(10, 100), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(7, 325 + 100), QColor(0x2B, 0x57, 0x9A)); // the frame of cell 3

    // A release over no stamp selects nothing.
    QTest::mouseClick(box(), Qt::LeftButton, Qt::NoModifier, QPoint(600, 500));
    EXPECT_EQ(host.callsOf("released").size(), 1u);

    // A double click opens the zoom of the stamp under the pointer.
    QTest::mouseDClick(box(), Qt::LeftButton, Qt::NoModifier, onStamp(1));
    QTest::mouseRelease(box(), Qt::LeftButton, Qt::NoModifier, onStamp(1));
    ASSERT_EQ(host.callsOf("double").size(), 1u);
    EXPECT_EQ(host.callsOf("double").front().i, 1);
    EXPECT_EQ(ws.doc.selected, 1);
}

TEST_F(PreviewPanelTest, ARightPressSelectsTheStampUnderThePointerBeforeTheMenu) {
    const auto rightClick = [&](QPoint p) {
        QTest::mousePress(box(), Qt::RightButton, Qt::NoModifier, p);
        // The platform opens the menu on the press; QTest does not send the event itself.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, p, box()->mapToGlobal(p));
        QApplication::sendEvent(box(), &menu);
    };
    rightClick(onStamp(2));
    ASSERT_EQ(host.callsOf("menu").size(), 1u);
    EXPECT_EQ(host.callsOf("menu")[0].i, 2);
    EXPECT_EQ(host.callsOf("menu")[0].selectedAtCall, 2);
    EXPECT_EQ(panel->nameEdit(2)->palette().color(QPalette::Base), QColor(0xE0, 0xE7, 0xF0));
    QTest::mouseRelease(box(), Qt::RightButton, Qt::NoModifier, onStamp(2));

    // Over no stamp the menu still opens, on the selection as it is.
    rightClick(QPoint(600, 500));
    ASSERT_EQ(host.callsOf("menu").size(), 2u);
    EXPECT_EQ(host.callsOf("menu")[1].i, -1);
    EXPECT_EQ(ws.doc.selected, 2);
}

TEST_F(PreviewPanelTest, NameFieldsCommitOnEnterReleaseAndOnLeaving) {
    QLineEdit* edit1 = panel->nameEdit(1);
    QTest::mouseClick(edit1, Qt::LeftButton);
    ASSERT_TRUE(edit1->hasFocus());
    edit1->selectAll();
    QTest::keyClicks(edit1, QStringLiteral("front"));
    QTest::keyPress(edit1, Qt::Key_Return);
    EXPECT_TRUE(host.callsOf("named").empty()); // the press alone commits nothing
    QTest::keyRelease(edit1, Qt::Key_Return);
    ASSERT_EQ(host.callsOf("named").size(), 1u);
    EXPECT_EQ(host.calls.back().i, 1);
    EXPECT_EQ(host.calls.back().text, QStringLiteral("front"));
    EXPECT_EQ(ws.doc.Splits[1].filename, QStringLiteral("front.jpg"));
    EXPECT_EQ(edit1->text(), QStringLiteral("front.jpg"));
    EXPECT_TRUE(ws.doc.Splits[1].changed);

    // An invalid name, committed by leaving the field for another one.
    QLineEdit* edit2 = panel->nameEdit(2);
    QTest::mouseClick(edit2, Qt::LeftButton);
    edit2->selectAll();
    QTest::keyClicks(edit2, QStringLiteral("a:b"));
    // A layout while typing keeps the typed text.
    panel->drawPreview();
    EXPECT_EQ(edit2->text(), QStringLiteral("a:b"));
    QTest::mouseClick(panel->nameEdit(0), Qt::LeftButton);
    ASSERT_EQ(host.callsOf("named").size(), 3u); // field 1 lost the focus earlier, field 2 now
    EXPECT_EQ(host.calls.back().i, 2);
    EXPECT_EQ(ws.doc.Splits[2].filename, QStringLiteral("a:b.jpg"));
    EXPECT_EQ(panel->statusLabel(2)->text(), QStringLiteral("filename invalid!"));

    // The window commits the focused field before its own operations.
    QLineEdit* edit0 = panel->nameEdit(0);
    edit0->selectAll();
    QTest::keyClicks(edit0, QStringLiteral("back.png"));
    EXPECT_TRUE(panel->commitFileNameEdit());
    EXPECT_EQ(ws.doc.Splits[0].filename, QStringLiteral("back.png.jpg"));
}

TEST_F(PreviewPanelTest, AFieldWhoseSplitIsGoneIsDroppedNotCommitted) {
    QLineEdit* edit3 = panel->nameEdit(3);
    QTest::mouseClick(edit3, Qt::LeftButton);
    edit3->selectAll();
    QTest::keyClicks(edit3, QStringLiteral("lost"));
    const std::vector<QString> before = {ws.doc.Splits[0].filename, ws.doc.Splits[1].filename,
                                         ws.doc.Splits[2].filename};
    ws.doc.DeleteSplit(0);
    // Even a layout without a reset drops the field that has no split any more.
    panel->drawPreview();
    EXPECT_EQ(panel->nameEdit(3), nullptr);
    EXPECT_FALSE(panel->commitFileNameEdit());
    panel->resetPreviewControls();
    panel->drawPreview();
    EXPECT_TRUE(host.callsOf("named").empty());
    EXPECT_EQ(ws.doc.Splits[0].filename, before[1]);
    EXPECT_EQ(ws.doc.Splits[1].filename, before[2]);
    EXPECT_EQ(ws.doc.Splits[2].filename, QStringLiteral("page_4.jpg"));
}

TEST_F(PreviewPanelTest, WheelScrollsOneStepPerNotchAndAClickOnThePageScrollsToTheStamp) {
    for (int i = 0; i < 8; ++i)
        addStamp(200, kColours[i % 4]);
    refresh();
    QScrollBar* bar = panel->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    ASSERT_EQ(bar->value(), 0);
    const auto wheel = [&](int delta) {
        const QPoint p = onStamp(0);
        QWheelEvent e(p, box()->mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(box(), &e);
    };
    wheel(-120); // towards the user: down
    EXPECT_EQ(bar->value(), bar->singleStep());
    wheel(-60);
    EXPECT_EQ(bar->value(), bar->singleStep());
    wheel(-60); // two half notches make one
    EXPECT_EQ(bar->value(), 2 * bar->singleStep());
    wheel(120);
    EXPECT_EQ(bar->value(), bar->singleStep());

    panel->scrollToSplit(3);
    const int rowTop = panel->cellRects()[3].top();
    EXPECT_EQ(rowTop, 325);
    EXPECT_EQ(bar->value(), rowTop - 16);
    EXPECT_TRUE(buttonsOn(3));
    // A layout keeps the scroll position.
    panel->drawPreview();
    EXPECT_EQ(bar->value(), rowTop - 16);
}
