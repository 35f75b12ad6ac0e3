#pragma once

#include <QString>

namespace tilvane::core {

/// The folder of the sample pages (stamps1.jpg, stamps2.jpg), ending with "/": "samples"
/// beside the program in a build folder, or "share/tilvane/samples" of the installation the
/// program's "bin" folder belongs to. When neither exists, the folder beside the program
/// (so that the load error names a place).
QString SampleFolder(const QString& programFolder);

} // namespace tilvane::core
