#pragma once

#include <QString>

namespace tilvane::output {

/// True when stamps can be written into `folder` (its bytes as EncodeFileName gives them):
/// it exists, is a folder (or a link to one) and this process may create files in it.
/// Otherwise false, with one sentence in `reason` that names the folder and says what is
/// wrong.
bool CheckOutputFolder(const QString& folder, QString* reason);

} // namespace tilvane::output
