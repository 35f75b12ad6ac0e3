#pragma once

#include <QString>

namespace tilvane::core {

/// The product web site that help pages are opened from, ending with "/". It is one
/// configurable address: the environment variable TILVANE_WEBSITE overrides the built-in one.
QString ProductWebSite();

/// The help page about opening files with non-Latin names.
QString UnicodeFileNamesHelpUrl();

} // namespace tilvane::core
