#pragma once

#include "core/EngineHost.h"
#include "core/Workspace.h"

#include <QString>

class QPrinter;

namespace tilvane::ui {

/// Prints every stamp of the page at its true size (its pixels at its DPI, 1:1 on paper) with
/// its file name below it, laid out by output::LayOutForPrint over the printer's printable
/// area, as many per sheet as fit. Each stamp is extracted at full size for the paper and
/// brought back to preview size after it is drawn. False with a reason when the printer
/// cannot be started or a stamp cannot be made.
bool PrintStamps(core::Workspace& ws, core::EngineHost& host, QPrinter& printer,
                 QString* reason);

} // namespace tilvane::ui
