/*
 * Drives the base filename dialog as a user would. Each test builds a ModalSteps whose lambda does
 * the typing and clicking while execute() shows the dialog, then checks what execute() returned,
 * what it wrote back into the settings it was given and what reached the settings folder. The
 * fixture gives every test a fresh temporary folder and a ScriptedHost. The host's answers list
 * scripts replies to the dialog's questions, and its questions list records them. Stored reads the
 * saved settings back, so a test can compare them with the ones in memory.
 */
#include "core/SettingsStore.h"
#include "output/BaseFileName.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/QtApp.h"
#include "tests/support/ScriptedHost.h"
#include "ui/dialogs/BaseNameDialog.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using tilvane::core::BaseNameSettings;
using tilvane::testing::ModalSteps;
using tilvane::ui::BaseNameDialog;

namespace {

// Compared whole with what the host was asked when OK is pressed with a lower next value, so any
// change to the dialog's wording fails the lowering test.
const QString kLowerQuestion =
    QStringLiteral("Are you sure you want to decrease the next value? It may cause filename "
                   "conflicts overwriting previously scanned photos.");

/// Replaces the text of a field by typing, as a user would: select all, then the keys.
void Retype(QWidget* field, const QString& text) {
    // Ctrl+A selects the whole text first so the typed keys replace it rather than being inserted
    // at the cursor; spin boxes take the same keys.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

BaseNameSettings Stored(const QString& folder) {
    BaseNameSettings names;
    // A marker name set before loading: if loading leaves the field as it was, the marker stays
    // and Same() fails instead of matching by chance.
    names.NameBase = QStringLiteral("unread");
    tilvane::core::LoadBaseNameSettings(names, folder);
    return names;
}

// Only the three fields the dialog edits take part in the comparison.
bool Same(const BaseNameSettings& a, const BaseNameSettings& b) {
    return a.NameBase == b.NameBase && a.NextValue == b.NextValue && a.ValueSize == b.ValueSize;
}

} // namespace

class BaseFilenameDialog : public ::testing::Test {
  protected:
    // First member: the application must exist before the dialog member is made.
    bool appReady = (tilvane::testing::EnsureQtApp(), true);
    QTemporaryDir dir;
    // A path under the temporary folder that the test never creates, so an ini file found there
    // can only have been written by the dialog.
    QString folder = dir.path() + QStringLiteral("/settings/");
    tilvane::testing::ScriptedHost host;
    // Declared after host, so it is destroyed before the host it was built with.
    BaseNameDialog dialog{host};

    // The file whose absence shows that cancelling, or refusing the question, stored nothing.
    QString iniPath() const { return folder + QStringLiteral("Tilvane_BaseName.ini"); }
};

TEST_F(BaseFilenameDialog, PreviewFollowsEveryKeystrokeAndOkStoresTheTrimmedFields) {
    BaseNameSettings names; // ST, 1, 5
    ModalSteps steps(dialog, [&] {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Base Filename settings"));
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("headingLabel"))->text(),
                  QStringLiteral("Base filename settings"));
        EXPECT_TRUE(dialog.previewEdit()->isReadOnly());
        EXPECT_EQ(dialog.previewEdit()->text(), QStringLiteral("ST00001"));

        QStringList previews;
        // Each character is typed on its own so the preview can be read after every key. The space
        // typed first and last shows as nothing, so the preview uses the trimmed base: " " gives
        // "00001", and the trailing space leaves "Album00001" twice.
        QTest::keyClick(dialog.baseTextEdit(), Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : QStringLiteral(" Album ")) {
            QTest::keyClicks(dialog.baseTextEdit(), QString(c));
            previews << dialog.previewEdit()->text();
        }
        // Three digits cut the preview from "Album00001" to "Album001". Typing "1" then "12" into
        // the next value gives "Album001" and "Album012", ten previews in all.
        Retype(dialog.digitsSpin(), QStringLiteral("3"));
        previews << dialog.previewEdit()->text();
        QTest::keyClick(dialog.nextValueSpin(), Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : QStringLiteral("12")) {
            QTest::keyClicks(dialog.nextValueSpin(), QString(c));
            previews << dialog.previewEdit()->text();
        }
        EXPECT_EQ(previews,
                  QStringList({"00001", "A00001", "Al00001", "Alb00001", "Albu00001", "Album00001",
                               "Album00001", "Album001", "Album001", "Album012"}));
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    });
    // True only for an OK that closed the dialog; the stored values are read back from the folder
    // afterwards.
    ASSERT_TRUE(dialog.execute(names, folder));

    EXPECT_TRUE(host.questions.isEmpty()); // a higher next value needs no question
    EXPECT_EQ(names.NameBase, QStringLiteral("Album"));
    EXPECT_EQ(names.ValueSize, 3);
    EXPECT_EQ(names.NextValue, 12);
    EXPECT_TRUE(Same(Stored(folder), names));
    // The name that would be used for the next saved photo: base, value padded to ValueSize
    // digits, then ".jpg".
    EXPECT_EQ(tilvane::output::GetBaseFileName(names), QStringLiteral("Album012.jpg"));
}

TEST_F(BaseFilenameDialog, LoweringTheNextValueAsksAndNoKeepsTheDialogOpen) {
    // Leading and trailing spaces in the stored base: the field shows them trimmed.
    BaseNameSettings names{QStringLiteral("  ST "), 50, 4};
    const BaseNameSettings before = names;
    ModalSteps steps(dialog, [&] {
        EXPECT_EQ(dialog.baseTextEdit()->text(), QStringLiteral("ST"));
        Retype(dialog.nextValueSpin(), QStringLiteral("49"));
        // The answer is queued before the click because the question is asked while the click is
        // handled; No keeps the dialog open with nothing written.
        host.answers = {false};
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        EXPECT_EQ(host.questions, QStringList{kLowerQuestion});
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(Same(names, before));
        EXPECT_FALSE(QFile::exists(iniPath()));

        // The second OK asks again, and Yes closes the dialog; that makes two questions in all.
        host.answers = {true};
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(dialog.execute(names, folder));
    EXPECT_EQ(host.questions.size(), 2);
    EXPECT_EQ(names.NextValue, 49);
    EXPECT_EQ(names.NameBase, QStringLiteral("ST"));
    EXPECT_TRUE(Same(Stored(folder), names));

    // The remembered value is the one of this showing: keeping 49 asks nothing.
    ModalSteps again(dialog, [&] { QTest::mouseClick(dialog.okButton(), Qt::LeftButton); });
    EXPECT_TRUE(dialog.execute(names, folder));
    EXPECT_EQ(host.questions.size(), 2);
}

TEST_F(BaseFilenameDialog, CancelAndEscapeStoreNothing) {
    // Runs the Cancel button and the Escape key through the same checks.
    for (const bool escape : {false, true}) {
        BaseNameSettings names{QStringLiteral("ST"), 7, 5};
        ModalSteps steps(dialog, [&] {
            Retype(dialog.baseTextEdit(), QStringLiteral("Other"));
            Retype(dialog.nextValueSpin(), QStringLiteral("3"));
            if (escape)
                QTest::keyClick(dialog.nextValueSpin(), Qt::Key_Escape);
            else
                QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        });
        EXPECT_FALSE(dialog.execute(names, folder)) << escape;
        EXPECT_TRUE(Same(names, BaseNameSettings{QStringLiteral("ST"), 7, 5})) << escape;
        // Lowering the next value from 7 to 3 asks nothing here, because the question comes only
        // from OK.
        EXPECT_TRUE(host.questions.isEmpty()) << escape;
        EXPECT_FALSE(QFile::exists(iniPath())) << escape;
    }
}

TEST_F(BaseFilenameDialog, SpinBoxesStayInTheirRanges) {
    // Hand-edited settings beyond the ranges show the nearest value the field can hold.
    BaseNameSettings names{QStringLiteral("ST"), 1500000000, 3};
    ModalSteps steps(dialog, [&] {
        // A stored 1500000000 is shown clamped to the box's maximum.
        EXPECT_EQ(dialog.nextValueSpin()->value(), 999999999);
        EXPECT_EQ(dialog.previewEdit()->text(), QStringLiteral("ST999"));
        struct Case {
            QSpinBox* box;
            QString typed;
            // The arrow key pressed at a range end leaves the value there: digits stay between 3
            // and 9 and the next value between 1 and 999999999.
            Qt::Key step; // pressed after typing; Qt::Key_unknown for none
            int expected;
        };
        const Case cases[] = {
            {dialog.digitsSpin(), QStringLiteral("9"), Qt::Key_Up, 9},
            {dialog.digitsSpin(), QStringLiteral("3"), Qt::Key_Down, 3},
            {dialog.nextValueSpin(), QStringLiteral("999999999"), Qt::Key_Up, 999999999},
            {dialog.nextValueSpin(), QStringLiteral("1"), Qt::Key_Down, 1},
            {dialog.nextValueSpin(), QStringLiteral("1234567890"), Qt::Key_unknown, 123456789},
        };
        for (const Case& c : cases) {
            Retype(c.box, c.typed);
            if (c.step != Qt::Key_unknown)
                QTest::keyClick(c.box, c.step);
            EXPECT_EQ(c.box->value(), c.expected)
                << c.box->objectName().toStdString() << " " << c.typed.toStdString();
        }
        // The preview shows three digits from the last case's value, as the digits box was left at
        // 3.
        EXPECT_EQ(dialog.previewEdit()->text(), QStringLiteral("ST123"));
        QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    });
    EXPECT_FALSE(dialog.execute(names, folder));
}
