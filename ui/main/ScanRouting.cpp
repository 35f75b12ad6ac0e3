/*
 * Decides how a scan request is carried out and starts it. RouteScan maps the trigger and the
 * scanner settings to a route; StartScan first asks ConfirmUnsaved about the current page, then
 * calls the matching ScanService method and returns the route taken.
 */
#include "ScanRouting.h"

#include "core/PageDocument.h"
#include "core/Settings.h"
#include "ui/main/ScanService.h"

namespace tilvane::ui {

TScanRoute RouteScan(TScanTrigger trigger, const core::Settings& settings) {
    switch (trigger) {
    case TScanTrigger::ScanButton:
        // Scans at once only when a default scanner is set and its DPI is at least 100; for
        // example, DPI 75 or an empty scanner name opens the dialog.
        return !settings.DefaultScanner.isEmpty() && settings.ScanDPI >= 100 ? TScanRoute::Instant
                                                                             : TScanRoute::Dialog;
    case TScanTrigger::ChooseScanner:
        return TScanRoute::Dialog;
    case TScanTrigger::DefaultScan:
        return TScanRoute::Instant;
    }
    // Reached only for a trigger value outside the three cases.
    return TScanRoute::None;
}

TScanRoute StartScan(TScanTrigger trigger, const core::PageDocument& doc,
                     const core::Settings& settings, core::EngineHost& host, ScanService& scanner) {
    // A declined confirmation returns None without scanning.
    if (!core::ConfirmUnsaved(doc, host))
        return TScanRoute::None;
    const TScanRoute route = RouteScan(trigger, settings);
    if (route == TScanRoute::Instant)
        scanner.InstantScan();
    else if (route == TScanRoute::Dialog)
        scanner.Scan();
    return route;
}

} // namespace tilvane::ui
