#include "TfrmTilvane.h"

namespace tilvane::ui {

TfrmTilvane::TfrmTilvane(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmTilvane"));
    setWindowTitle(QStringLiteral("RAD RAD"));
}

} // namespace tilvane::ui
