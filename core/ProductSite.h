#pragma once

#include <QString>

namespace tilvane::core {

/// The product web site that help pages are opened from, ending with "/". It is one
/// configurable address: the environment variable TILVANE_WEBSITE overrides the built-in one.
QString ProductWebSite();

/// The help page about opening files with non-Latin names.
QString UnicodeFileNamesHelpUrl();

/// The online tutorials page.
QString TutorialsUrl();

enum class ShareNetwork { snFacebook, snTwitter, snGooglePlus };

/// The share page of a social network for the product site. The short message goes with it
/// where the network takes one.
QString ShareUrl(ShareNetwork network);

} // namespace tilvane::core
