/*
 * Builds the product's help and share addresses from one base site. ProductWebSite reads an
 * override from the environment, falls back to the built-in address and always ends the result
 * with "/", so the relative paths appended by the other functions join without a double or missing
 * slash.
 */
#include "ProductSite.h"

#include <QByteArray>
#include <QUrl>

namespace tilvane::core {

QString ProductWebSite() {
    // qgetenv gives an empty array when the variable is unset, so an unset variable and one set to
    // empty both use the built-in address.
    QString site = QString::fromUtf8(qgetenv("TILVANE_WEBSITE"));
    if (site.isEmpty())
        site = QStringLiteral("https://www.tilvane.example/");
    if (!site.endsWith(QLatin1Char('/')))
        site += QLatin1Char('/');
    return site;
}

QString UnicodeFileNamesHelpUrl() {
    return ProductWebSite() + QStringLiteral("help/?tutorials_7_Open_unicode_files");
}

QString TutorialsUrl() {
    return ProductWebSite() + QStringLiteral("help/");
}

QString ShareUrl(ShareNetwork network) {
    // The whole address is percent-encoded so that it travels as a single query value; each "/"
    // becomes %2F.
    const QString site = QString::fromLatin1(QUrl::toPercentEncoding(ProductWebSite()));
    switch (network) {
    case ShareNetwork::snFacebook:
        return QStringLiteral("https://www.facebook.com/sharer/sharer.php?u=") + site;
    case ShareNetwork::snTwitter:
        return QStringLiteral("https://twitter.com/home?status=Scan%20stamps%20with%20Tilvane%20-"
                              "%20finish%20scanning%20your%20stamp%20collection%20quickly!%0A") +
               site;
    case ShareNetwork::snGooglePlus:
        return QStringLiteral("https://plus.google.com/share?url=") + site;
    }
    // Reached only for a value outside the enumerators.
    return ProductWebSite();
}

} // namespace tilvane::core
