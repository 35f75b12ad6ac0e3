// The debug map viewer: shows the maps and masks of the last detection run on the page view
// (only in debug mode).
#include "MainWindow.h"

#include "detect/ClusterObjects.h"
#include "detect/SplitFitting.h"
#include "output/Naming.h"
#include "output/Splitter.h"
#include "ui/debug/DebugMaps.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/pageview/PageView.h"
#include "ui/preview/PreviewPanel.h"
#include "ui/progress/ProgressWindow.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tilvane::ui {

// Both debug controls are created hidden at fixed toolbar positions. The combo starts with no
// current item, and it lists the entries in DebugMapEntries order, so a combo index is also an
// entry index.
void MainWindow::buildDebugControls(QWidget* toolbar) {
    debugMapCombo_ = new QComboBox(toolbar);
    debugMapCombo_->setObjectName(QStringLiteral("debugMapCombo"));
    for (const DebugMapEntry& entry : DebugMapEntries())
        debugMapCombo_->addItem(entry.text);
    debugMapCombo_->setCurrentIndex(-1);
    debugMapCombo_->setGeometry(620, 4, 200, 24);
    debugMapCombo_->hide();
    connect(debugMapCombo_, &QComboBox::activated, this, &MainWindow::onDebugMapChanged);
    clusterButton_ = new QPushButton(QStringLiteral("cluster"), toolbar);
    clusterButton_->setObjectName(QStringLiteral("clusterButton"));
    clusterButton_->setGeometry(620, 32, 80, 24);
    clusterButton_->hide();
    connect(clusterButton_, &QPushButton::clicked, this, &MainWindow::onClusterClicked);
}

void MainWindow::onDebugMapChanged(int index) {
    // A std::monostate result means this index has no map to show, and the view is left as it is.
    const DebugMapRef map = DebugMap(detection_, index);
    if (std::holds_alternative<std::monostate>(map))
        return;
    // Each entry carries its own scale for turning the map into an image.
    pageView_->showDebugImage(
        ShowMapArray(detection_.Visual, map, DebugMapEntries().at(index).scale));
}

void MainWindow::onDebugBackgroundTriggered() {
    pageView_->showDebugImage(
        ShowMapArray(detection_.Visual, detection_.Visual.mask_background4, 1));
}

void MainWindow::onClusterClicked() {
    detect::VisualMaps& visual = detection_.Visual;
    // rwidth and PageWidth stay at zero or below until a page has been detected.
    if (visual.rwidth <= 0 || ws_.doc.PageWidth <= 0)
        return; // no detection run yet: nothing to cluster
    const detect::Clusters clusters =
        detect::ClusterObjects(visual, visual.mask_color, detection_.TakenMap);
    log(QString::number(clusters.size()));
    activityLog_->show();
    core::PageDocument& doc = ws_.doc;
    // The selection starts at 0 and falls back to -1 when no cluster was found.
    doc.selected = 0;
    for (const detect::Cluster& cluster : clusters) {
        doc.Splits.emplace_back();
        const int index = static_cast<int>(doc.Splits.size()) - 1;
        output::InitSplit(ws_, index);
        // Only the SplitShape part is overwritten with the cluster's shape; the rest of what
        // InitSplit set up is kept.
        static_cast<detect::SplitShape&>(doc.Splits[index]) =
            detect::ShapeFromCluster(cluster, visual.invratio);
    }
    if (doc.Splits.empty())
        doc.selected = -1;
    pageView_->clearDebugImage();
    drawGui();
    output::DrawSplits(ws_, *host_, false, -1);
    host_->progressDone();
    drawPreview();
    validateControls();
}

} // namespace tilvane::ui
