#pragma once

#include <QString>

namespace tilvane::pages {

/// The order people sort page names in: runs of digits compare by their value ("page2"
/// before "page10"), everything else without regard to case. Names equal in that order
/// (`Page1` and `page1`, `p01` and `p1`) are ordered by their plain text, so the order is
/// total and the same on every run.
bool NaturalLess(const QString& a, const QString& b);

} // namespace tilvane::pages
