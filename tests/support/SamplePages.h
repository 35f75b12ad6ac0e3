#pragma once

#include <QString>

namespace tilvane::testing {

/// Path of the project's sample page 1 or 2 (stamps1.jpg, stamps2.jpg).
inline QString SamplePage(int number) {
    return QStringLiteral(TILVANE_SAMPLES_DIR) + QStringLiteral("/stamps%1.jpg").arg(number);
}

} // namespace tilvane::testing
