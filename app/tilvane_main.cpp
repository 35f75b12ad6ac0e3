#include "ui/TfrmTilvane.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tilvane::ui::TfrmTilvane window;
    window.show();
    return app.exec();
}
