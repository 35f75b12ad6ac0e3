/*
 * Compares page references field by field, and labels a page by the text after the last slash,
 * which is the whole path when there is no slash.
 */
#include "PageRef.h"

namespace tilvane::pages {

bool operator==(const PageRef& a, const PageRef& b) {
    return a.path == b.path && a.index == b.index && a.count == b.count;
}

QString PageLabel(const PageRef& ref) {
    const QString name = ref.path.mid(ref.path.lastIndexOf(QLatin1Char('/')) + 1);
    if (ref.count <= 1)
        return name;
    return QStringLiteral("page %1 of %2").arg(ref.index + 1).arg(name);
}

} // namespace tilvane::pages
