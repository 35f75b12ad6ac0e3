#pragma once

namespace tilvane::core {
class EngineHost;
struct PageDocument;
struct Settings;
} // namespace tilvane::core

namespace tilvane::ui {

class ScanService;

/// The three ways of starting a scan.
enum class ScanTrigger {
    ScanButton,    ///< the toolbar's Scan button and F5
    ChooseScanner, ///< "Choose scanner/DPI"
    DefaultScan,   ///< "Scan with default scanner"
};

enum class ScanRoute { None, Dialog, Instant };

/// Which way a trigger goes: the Scan button scans at once when a device is remembered and
/// the resolution is at least 100 DPI, otherwise it opens the dialog; "Choose scanner/DPI"
/// always opens the dialog; "Scan with default scanner" always scans at once.
ScanRoute RouteScan(ScanTrigger trigger, const core::Settings& settings);

/// Starts a scan: asks before unsaved stamps are dropped (No: nothing happens, route None),
/// then calls the service the way RouteScan says. Returns the route taken.
ScanRoute StartScan(ScanTrigger trigger, const core::PageDocument& doc,
                    const core::Settings& settings, core::EngineHost& host, ScanService& scanner);

} // namespace tilvane::ui
