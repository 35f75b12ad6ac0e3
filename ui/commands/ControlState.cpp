/*
 * Derives what each main-window control shows from three inputs: the page document, the settings,
 * and whether a new split is being drawn. ComputeControlState reads only these and touches no
 * widget, so the rules can be tested with plain tables. DefaultScanCaption builds the caption of
 * the default-scan menu item from the chosen scanner and its DPI.
 */
#include "ControlState.h"

#include "core/PageDocument.h"
#include "core/Settings.h"
#include "output/BaseFileName.h"

namespace tilvane::ui {

ControlState ComputeControlState(const core::PageDocument& doc, const core::Settings& settings,
                                 bool addMode) {
    ControlState s;
    // A page counts as loaded only when its width is positive. A zero width means no page, which
    // shows the placeholders and disables the page commands.
    const bool loaded = doc.PageWidth > 0;
    const bool hasSplits = !doc.Splits.empty();
    const bool selection = doc.SelectionValid();

    s.placeholders = !loaded;
    s.expertItems = settings.ExpertMode;
    s.expertCaption = settings.ExpertMode ? QStringLiteral("<Stop expert mode>")
                                          : QStringLiteral("<Show expert menu>");
    // With a page loaded, exactly one of the two add-stamp buttons is on, chosen by addMode.
    // Without a page, both are off.
    s.addStampButton = loaded && !addMode;
    s.addStampActiveButton = loaded && addMode;
    s.deleteStampButton = selection;
    s.saveAllButton = hasSplits;
    s.pageCommands = loaded;
    s.selectionCommands = selection;
    s.showNumber = settings.ShowNumber;
    s.infoPopup = settings.InfoPopup;
    s.saveSeparatelyVisible = settings.SaveIndividually;
    // All three conditions must hold: a selected split, at least one split, and the setting. The
    // visibility flag depends on the setting alone, so the item can be visible but disabled.
    s.saveSeparatelyEnabled = selection && hasSplits && settings.SaveIndividually;
    s.bevel = loaded;
    s.baseNameReadOnly = !loaded;
    s.baseNameControls = loaded;
    s.baseName = output::PageBaseName(doc.PageName);
    s.detectionOffBar = !settings.AutoSplit;
    // Reuses saveAllButton, which is true only when splits exist. The panel therefore appears only
    // for a loaded page with zero splits.
    s.noStampsPanel = loaded && !s.saveAllButton;
    if (loaded) {
        // For example, a 1200 by 1600 page with LayoutChanged set gives "1200 x 1600 (CHANGED)".
        s.dims = QString::number(doc.PageWidth) + QStringLiteral(" x ") +
                 QString::number(doc.PageHeight);
        if (doc.LayoutChanged)
            s.dims += QStringLiteral(" (CHANGED)");
    } else {
        s.dims = QStringLiteral("(scan or open file to start)");
    }
    // For example, scanner "S" at 300 DPI gives "Scan with S @ 300DPI (hotkey = F5)". An empty
    // scanner name selects the choose-scanner hint instead.
    s.scanHint = settings.DefaultScanner.isEmpty()
                     ? QStringLiteral("Choose scanner device and scan (hotkey = F5)")
                     : QStringLiteral("Scan with ") + settings.DefaultScanner +
                           QStringLiteral(" @ ") + QString::number(settings.ScanDPI) +
                           QStringLiteral("DPI (hotkey = F5)");
    return s;
}

QString DefaultScanCaption(const core::Settings& settings) {
    if (settings.DefaultScanner.isEmpty())
        return QStringLiteral("Scan with default device");
    return QStringLiteral("Scan with ") + settings.DefaultScanner + QStringLiteral(" @ ") +
           QString::number(settings.ScanDPI) + QStringLiteral("DPI");
}

} // namespace tilvane::ui
