// The debug map viewer: shows the maps and masks of the last detection run on the page view
// (only in debug mode).
#include "MainWindow.h"

#include "detect/ClusterObjects.h"
#include "detect/SplitFitting.h"
#include "output/Naming.h"
#include "output/Splitter.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/progress/ProgressWindow.h"
#include "ui/debug/DebugMaps.h"
#include "ui/pageview/PageView.h"
#include "ui/preview/PreviewPanel.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tilvane::ui {

void MainWindow::buildDebugControls(QWidget* toolbar) {
    cbDebug_ = new QComboBox(toolbar);
    cbDebug_->setObjectName(QStringLiteral("cbDebug"));
    for (const DebugMapEntry& entry : DebugMapEntries())
        cbDebug_->addItem(entry.text);
    cbDebug_->setCurrentIndex(-1);
    cbDebug_->setGeometry(620, 4, 200, 24);
    cbDebug_->hide();
    connect(cbDebug_, &QComboBox::activated, this, &MainWindow::cbDebugChange);
    btnCluster_ = new QPushButton(QStringLiteral("cluster"), toolbar);
    btnCluster_->setObjectName(QStringLiteral("Button9"));
    btnCluster_->setGeometry(620, 32, 80, 24);
    btnCluster_->hide();
    connect(btnCluster_, &QPushButton::clicked, this, &MainWindow::Button9Click);
}

void MainWindow::cbDebugChange(int index) {
    const detect::MapArray* map = DebugMap(detection_, index);
    if (!map)
        return;
    imUser_->showDebugImage(
        ShowMapArray(detection_.Visual, *map, DebugMapEntries().at(index).scale));
}

void MainWindow::mnuDebug3Click() {
    imUser_->showDebugImage(ShowMapArray(detection_.Visual, detection_.Visual.mask_background4, 1));
}

void MainWindow::Button9Click() {
    detect::VisualMaps& visual = detection_.Visual;
    if (visual.rwidth <= 0 || ws_.doc.PageWidth <= 0)
        return; // no detection run yet: nothing to cluster
    const detect::Clusters clusters =
        detect::ClusterObjects(visual, visual.mask_color, detection_.TakenMap);
    Log(QString::number(clusters.size()));
    mLog_->show();
    core::PageDocument& doc = ws_.doc;
    doc.selected = 0;
    for (const detect::Cluster& cluster : clusters) {
        doc.Splits.emplace_back();
        const int index = static_cast<int>(doc.Splits.size()) - 1;
        output::InitSplit(ws_, index);
        static_cast<detect::SplitShape&>(doc.Splits[index]) =
            detect::ShapeFromCluster(cluster, visual.invratio);
    }
    if (doc.Splits.empty())
        doc.selected = -1;
    imUser_->clearDebugImage();
    DrawGUI();
    output::DrawSplits(ws_, *host_, false, -1);
    host_->progressDone();
    DrawPreview();
    ValidateControls();
}

} // namespace tilvane::ui
