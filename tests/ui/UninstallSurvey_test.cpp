/*
 * Exercises the uninstall survey by clicking and typing into it while it runs modally. Survey::run
 * hands a step function to ModalSteps, which runs it once showUninstall() has shown the form and
 * rejects the form afterwards if the steps left it open. For the fixture's lifetime, OpenedUrls is
 * the https handler of QDesktopServices, so each feedback address the survey opens is recorded
 * instead of going to a browser. SetUp sets TILVANE_WEBSITE, and every expected address starts
 * with that value.
 */
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/QtApp.h"
#include "ui/uninstall/UninstallSurvey.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>

using namespace tilvane;

/// Takes the addresses the survey opens instead of a browser.
class OpenedUrls : public QObject {
    Q_OBJECT
  public:
    // QDesktopServices calls the handler by the slot name "take", so that slot must keep its name
    // and its QUrl parameter.
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "take"); }
    // Unregisters the handler, so a later test never calls into a destroyed object.
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QStringList urls;
  public slots:
    // toEncoded keeps the percent-encoding, so the tests compare the exact address sent, such as
    // %C3%A9 for é.
    void take(const QUrl& url) { urls << QString::fromLatin1(url.toEncoded()); }
};

namespace {

/// Runs `steps` on the survey once it is shown modally, then returns what it submitted.
struct Survey {
    ui::UninstallSurvey form;
    QPlainTextEdit* details() {
        return form.findChild<QPlainTextEdit*>(QStringLiteral("detailsEdit"));
    }
    QString left() {
        return form.findChild<QLabel*>(QStringLiteral("charactersLeftLabel"))->text();
    }
    // Clicks the reasonButton whose number is given, at (5, 5) from its top-left corner rather
    // than at its centre.
    void choose(int reason) {
        QTest::mouseClick(
            form.findChild<QAbstractButton*>(QStringLiteral("reasonButton%1").arg(reason)),
            Qt::LeftButton, {}, QPoint(5, 5));
    }
    // ASCII characters go in as key clicks. Any other character is sent as a key event with
    // Qt::Key_unknown that carries only the text.
    void type(const QString& text) {
        details()->setFocus();
        for (const QChar c : text) {
            if (c.unicode() < 0x80)
                QTest::keyClick(details(), c.toLatin1());
            else // a letter of a keyboard layout that QTest has no key for
                QTest::sendKeyEvent(QTest::Click, details(), Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
        }
    }
    void proceed() {
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("proceedButton")),
                          Qt::LeftButton);
    }
    // steps is captured by reference, which is safe because ModalSteps runs it while
    // showUninstall() is still blocking. session.ran() fails the test if the steps were never
    // reached.
    void run(const std::function<void()>& steps) {
        tilvane::testing::ModalSteps session(form, [this, &steps] {
            steps();
            if (form.isVisible()) // left open on purpose by some steps
                form.reject();
        });
        form.showUninstall();
        EXPECT_TRUE(session.ran());
    }
};

} // namespace

class UninstallSurvey : public ::testing::Test {
  protected:
    void SetUp() override {
        tilvane::testing::EnsureQtApp();
        qputenv("TILVANE_WEBSITE", "https://www.tilvane.example/");
    }
    OpenedUrls opened;
};

// With no reason chosen, the details box shows a placeholder and Proceed only warns. The form
// stays open and no address is opened.
TEST_F(UninstallSurvey, NoReasonWarnsAndSubmitsNothing) {
    tilvane::testing::MessageBoxAnswerer boxes;
    Survey s;
    bool stillOpen = false;
    s.run([&] {
        EXPECT_EQ(s.details()->toPlainText(), QStringLiteral("[Choose an answer above first]"));
        s.proceed();
        stillOpen = s.form.isVisible();
    });
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Please select a reason. Thank you.")});
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(opened.urls.isEmpty());
}

// Choosing reason 3 fills the details box with a prompt that must not be sent. The address then
// carries only c=3 and the e-mail with its surrounding spaces trimmed.
TEST_F(UninstallSurvey, AReasonWithoutTypingSendsNoTextAndNeverThePrompt) {
    Survey s;
    s.run([&] {
        s.choose(3);
        EXPECT_TRUE(s.details()->toPlainText().startsWith(QStringLiteral("[How much would you")));
        s.form.findChild<QLineEdit*>(QStringLiteral("emailEdit"))
            ->setText(QStringLiteral(" me@x.example "));
        s.proceed();
    });
    EXPECT_FALSE(s.form.isVisible());
    EXPECT_EQ(opened.urls, QStringList{QStringLiteral(
                               "https://www.tilvane.example/feedback.php?c=3&e=me@x.example")});
}

// A line break counts as two characters against a limit of 300: 10 + 2 + 10 = 22 typed, and 300 -
// 22 = 278 left. Changing the reason to 6 keeps the typed text. In the address, spaces become '+',
// the break becomes %0D%0A and é becomes its UTF-8 bytes %C3%A9.
TEST_F(UninstallSurvey, TypedTextSurvivesAnotherReasonAndIsSentAsUtf8) {
    Survey s;
    s.run([&] {
        s.choose(1);
        s.type(QStringLiteral("ten chars!"));
        QTest::keyClick(s.details(), Qt::Key_Return);
        s.type(QStringLiteral("dix carac\u00e9"));
        EXPECT_EQ(s.left(), QStringLiteral("278 characters left"));
        s.choose(6);
        EXPECT_EQ(s.details()->toPlainText(), QStringLiteral("ten chars!\ndix carac\u00e9"));
        EXPECT_EQ(s.left(), QStringLiteral("278 characters left"));
        s.proceed();
    });
    EXPECT_EQ(opened.urls,
              QStringList{QStringLiteral("https://www.tilvane.example/feedback.php?c=6&e=&t=ten+"
                                         "chars!%0D%0Adix+carac%C3%A9")});
}

// 299 characters leave one free. Return would need two, so it is refused. 'b' fills the last
// place, and 'c' is refused.
TEST_F(UninstallSurvey, TheDetailsStopAtTheLimit) {
    Survey s;
    s.run([&] {
        s.choose(0);
        s.type(QString(299, QLatin1Char('a')));
        QTest::keyClick(s.details(), Qt::Key_Return); // would need two
        s.type(QStringLiteral("bc"));
        EXPECT_EQ(s.details()->toPlainText(), QString(299, QLatin1Char('a')) + QLatin1Char('b'));
        EXPECT_EQ(s.left(), QStringLiteral("0 characters left"));
    });
}

#include "UninstallSurvey_test.moc"
