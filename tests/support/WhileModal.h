#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QTest>
#include <QTimer>

#include <functional>

namespace tilvane::testing {

/// Runs `steps` from inside the modal loop of `dialog` once the dialog is shown; call it
/// right before the call that runs the dialog. The steps are expected to close the dialog;
/// when they do not, it is rejected after a while and the test fails instead of hanging.
inline void WhileModal(QDialog& dialog, std::function<void()> steps) {
    QTimer::singleShot(0, &dialog, [&dialog, steps = std::move(steps)] {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        steps();
        if (!QTest::qWaitFor([&dialog] { return !dialog.isVisible(); }, 5000)) {
            ADD_FAILURE() << "the dialog was left open";
            dialog.reject();
        }
    });
}

} // namespace tilvane::testing
