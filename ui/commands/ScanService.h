#pragma once

namespace tilvane::ui {

/// The scanner side as the main window uses it. The scanning module implements it; the
/// window only decides which of the two ways a request takes.
class ScanService {
  public:
    virtual ~ScanService() = default;
    /// Opens the scan dialog (device, quality and resolution, then the scan).
    virtual void scan() = 0;
    /// Scans at once with the remembered device and resolution, without the dialog.
    virtual void instantScan() = 0;
};

} // namespace tilvane::ui
