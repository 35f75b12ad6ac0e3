#pragma once

#include <QMainWindow>

namespace tilvane::ui {

/// The main window.
class TfrmTilvane : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmTilvane(QWidget* parent = nullptr);
};

} // namespace tilvane::ui
