#pragma once

#include <sane/sane.h>

#include <QString>

namespace tilvane::scan {

/// Why a device did not open, in words for the user: "The scanner is in use by another
/// program." for a busy device, and so on; the library's own text for the rarer statuses.
QString DeviceOpenReason(SANE_Status status);

} // namespace tilvane::scan
