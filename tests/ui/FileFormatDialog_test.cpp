/*
 * Tests the dialog that edits the file format and JPEG quality of saved stamps. Each test hands
 * `ModalSteps` the checks and clicks to make while `execute()` runs the dialog. `execute()` loads
 * the given `Settings` into the list and slider, and returns a `FileFormatChoice` on OK or nothing
 * on Cancel. `shown()` gathers the visible state into one tuple so each expectation compares it at
 * once.
 */
#include "core/Settings.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/QtApp.h"
#include "ui/dialogs/FileFormatDialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>

using tilvane::core::Settings;
using tilvane::testing::ModalSteps;
using tilvane::ui::FileFormatChoice;

namespace {

// Only the two fields the dialog reads are set; the rest keep `Settings` defaults.
Settings WithFormat(int fileFormat, int jpgQuality) {
    Settings s;
    s.FileFormat = fileFormat;
    s.JPGQuality = jpgQuality;
    return s;
}

} // namespace

class FileFormatDialog : public ::testing::Test {
  protected:
    // First member: the application must exist before the dialog member is made.
    bool appReady = (tilvane::testing::EnsureQtApp(), true);

    /// What the dialog shows: list index, slider, label, quality panel visible.
    std::tuple<int, int, QString, bool> shown() const {
        // Order: list index, slider value, label text, quality panel visibility. The label is
        // expected to always equal the slider value as text.
        return {dialog.formatCombo()->currentIndex(), dialog.qualitySlider()->value(),
                dialog.qualityLabel()->text(), dialog.qualityPanel()->isVisible()};
    }

    tilvane::ui::FileFormatDialog dialog;
};

TEST_F(FileFormatDialog, ShowsTheCurrentSettingsAndCancelReturnsNothing) {
    struct Case {
        int fileFormat, jpgQuality;
        int index, slider;
        bool qualityShown;
    };
    // Index 0 (JPEG) is the only format that shows the quality panel. Format 7 and -1 are out of
    // the list's range and are shown as JPEG. Quality is clamped into 20..100, so 5 shows as 20
    // and 400 as 100.
    const Case cases[] = {
        {2, 55, 2, 55, false},   {0, 100, 0, 100, true}, {1, 20, 1, 20, false},
        {7, 5, 0, 20, true}, // hand-edited values: JPEG, as the engine writes them
        {-1, 400, 0, 100, true},
    };
    // The same dialog object serves every case, so each `execute()` must reload its controls from
    // the settings it is given.
    for (const Case& c : cases) {
        ModalSteps steps(dialog, [&] {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Set file format of saved stamps"));
            EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("headingLabel"))->text(),
                      QStringLiteral("File format parameters"));
            EXPECT_EQ(shown(),
                      std::make_tuple(c.index, c.slider, QString::number(c.slider), c.qualityShown))
                << c.fileFormat << " " << c.jpgQuality;
            QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        });
        EXPECT_FALSE(dialog.execute(WithFormat(c.fileFormat, c.jpgQuality)).has_value());
    }
}

// Starts from TIFF (1) at quality 60. Later steps test the slider's bounds, the Defaults button,
// and that OK returns what is shown.
TEST_F(FileFormatDialog, QualityFollowsTheListAndSliderAndOkReturnsTheChoice) {
    ModalSteps steps(dialog, [&] {
        QStringList items;
        for (int i = 0; i < dialog.formatCombo()->count(); ++i)
            items << dialog.formatCombo()->itemText(i);
        EXPECT_EQ(items, QStringList({"JPEG", "TIFF", "PNG", "GIF"}));
        EXPECT_EQ(shown(), std::make_tuple(1, 60, QStringLiteral("60"), false));

        // Moving up from TIFF at index 1 selects JPEG at index 0. The panel appears and the slider
        // keeps 60.
        QTest::keyClick(dialog.formatCombo(), Qt::Key_Up); // TIFF -> JPEG
        EXPECT_EQ(shown(), std::make_tuple(0, 60, QStringLiteral("60"), true));
        QTest::keyClick(dialog.qualitySlider(), Qt::Key_Right);
        EXPECT_EQ(dialog.qualityLabel()->text(), QStringLiteral("61"));
        // End moves the slider to its top, and a further Right stays there, so 100 is the upper
        // bound.
        QTest::keyClick(dialog.qualitySlider(), Qt::Key_End);
        QTest::keyClick(dialog.qualitySlider(), Qt::Key_Right);
        EXPECT_EQ(dialog.qualityLabel()->text(), QStringLiteral("100"));
        // Likewise Home then Left stay at 20, the lower bound.
        QTest::keyClick(dialog.qualitySlider(), Qt::Key_Home);
        QTest::keyClick(dialog.qualitySlider(), Qt::Key_Left);
        EXPECT_EQ(dialog.qualityLabel()->text(), QStringLiteral("20"));

        QTest::keyClick(dialog.formatCombo(), Qt::Key_End); // GIF
        EXPECT_EQ(shown(), std::make_tuple(3, 20, QStringLiteral("20"), false));
        // Defaults resets to JPEG at quality 80, even though GIF was selected.
        QTest::mouseClick(dialog.defaultsButton(), Qt::LeftButton);
        EXPECT_EQ(shown(), std::make_tuple(0, 80, QStringLiteral("80"), true));
        // Two steps down from JPEG (0) reach PNG (2). The quality of 80 is still returned although
        // the panel is hidden for PNG.
        QTest::keyClick(dialog.formatCombo(), Qt::Key_Down); // PNG keeps the slider's value
        QTest::keyClick(dialog.formatCombo(), Qt::Key_Down);
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    });
    const std::optional<FileFormatChoice> choice = dialog.execute(WithFormat(1, 60));
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->FileFormat, 2);
    EXPECT_EQ(choice->JPGQuality, 80);
}
