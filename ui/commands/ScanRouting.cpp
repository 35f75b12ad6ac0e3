/*
 * Decides how a scan request is carried out and starts it. RouteScan maps each trigger to the
 * dialog or an instant scan, and StartScan first asks about unsaved stamps, then calls the
 * matching ScanService method.
 */
#include "ScanRouting.h"

#include "core/PageDocument.h"
#include "core/Settings.h"
#include "ui/commands/ScanService.h"

namespace tilvane::ui {

ScanRoute RouteScan(ScanTrigger trigger, const core::Settings& settings) {
    switch (trigger) {
    case ScanTrigger::ScanButton:
        // Example: a remembered device at ScanDPI 300 scans at once, while an empty device name or
        // ScanDPI 75 opens the dialog.
        return !settings.DefaultScanner.isEmpty() && settings.ScanDPI >= 100 ? ScanRoute::Instant
                                                                             : ScanRoute::Dialog;
    case ScanTrigger::ChooseScanner:
        return ScanRoute::Dialog;
    case ScanTrigger::DefaultScan:
        return ScanRoute::Instant;
    }
    // Reached only for a trigger value outside the three enumerators.
    return ScanRoute::None;
}

ScanRoute StartScan(ScanTrigger trigger, const core::PageDocument& doc,
                     const core::Settings& settings, core::EngineHost& host, ScanService& scanner) {
    if (!core::ConfirmUnsaved(doc, host))
        return ScanRoute::None;
    const ScanRoute route = RouteScan(trigger, settings);
    if (route == ScanRoute::Instant)
        scanner.instantScan();
    else if (route == ScanRoute::Dialog)
        scanner.scan();
    return route;
}

} // namespace tilvane::ui
