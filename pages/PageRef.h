#pragma once
#include <QString>
namespace tilvane::pages {
struct PageRef { QString path; int index = 0; int count = 1; };
bool operator==(const PageRef&, const PageRef&);
QString PageLabel(const PageRef& ref);
}
