#pragma once
#include "pages/PageRef.h"
#include <QStringList>
#include <vector>
namespace tilvane::pages {
std::vector<PageRef> ExpandPagePaths(const QStringList& paths);
}
