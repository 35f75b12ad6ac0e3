#pragma once

#include "scan/wia/WiaAutomation.h"

namespace tilvane::scan::wia {

/// The automation layer of a system without WIA: nothing can be created.
class NoWiaAutomation : public IWiaAutomation {
  public:
    std::unique_ptr<IWiaDeviceManager> CreateDeviceManager() override {
        throw WiaError("Windows Image Acquisition is not available on this system");
    }
    std::unique_ptr<IWiaCommonDialog> CreateCommonDialog() override {
        throw WiaError("Windows Image Acquisition is not available on this system");
    }
};

} // namespace tilvane::scan::wia
