/*
 * Checks that an exception escaping a widget's event handler or a timer slot is caught by the
 * application, its message is shown in a message box, and events keep being delivered afterwards.
 * `EnsureTilvaneApp` makes one `TilvaneApplication` for the whole test binary. `Failing` throws
 * only on its first press. `MessageBoxAnswerer` records the text of each box shown while it lives.
 */
#include "tests/support/MessageBoxAnswerer.h"
#include "ui/TilvaneApplication.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <QWidget>

#include <stdexcept>

namespace {

void EnsureTilvaneApp() {
    if (QApplication::instance())
        return;
    // Static because the application keeps using `argc` and `argv` after its constructor returns,
    // so they must outlive this function.
    static int argc = 1;
    static char name[] = "tilvane-tests";
    static char* argv[] = {name, nullptr};
    // Made with `new` and never deleted, so it lasts for the whole run; later calls find it
    // through `instance()` and return early.
    new tilvane::ui::TilvaneApplication(argc, argv);
}

/// A widget whose press handler fails the first time.
class Failing : public QWidget {
  public:
    int presses = 0;

  protected:
    void mousePressEvent(QMouseEvent*) override {
        // Only the first press throws, so a count of 2 after two clicks shows the widget still
        // gets events after the failure.
        if (++presses == 1)
            throw std::runtime_error("The stamp could not be cut out");
    }
};

} // namespace

TEST(ErrorBoundary, AFailedHandlerShowsItsReasonAndTheProgramGoesOn) {
    EnsureTilvaneApp();
    tilvane::testing::MessageBoxAnswerer boxes;
    Failing widget;
    widget.resize(100, 100);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    QTest::mouseClick(&widget, Qt::LeftButton);
    QTest::mouseClick(&widget, Qt::LeftButton);
    EXPECT_EQ(widget.presses, 2);
    EXPECT_EQ(boxes.texts, QStringList({QStringLiteral("The stamp could not be cut out")}));

    // A slot run from the event loop is guarded the same way.
    bool after = false;
    // A `bad_alloc` is expected to appear as "Out of memory." rather than as its `what()` text.
    QTimer::singleShot(0, &widget, [] { throw std::bad_alloc(); });
    // This timer is due after the throwing one, so `after` turning true shows the event loop ran
    // on past the exception.
    QTimer::singleShot(20, &widget, [&] { after = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return after; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.texts.size() == 2; }, 5000));
    EXPECT_EQ(boxes.texts.back(), QStringLiteral("Out of memory."));
}
