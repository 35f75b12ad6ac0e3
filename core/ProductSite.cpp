#include "ProductSite.h"

#include <QByteArray>

namespace tilvane::core {

QString ProductWebSite() {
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

} // namespace tilvane::core
