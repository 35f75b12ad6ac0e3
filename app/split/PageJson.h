#pragma once

#include "core/PageDocument.h"

#include <QByteArray>
#include <QString>

namespace tilvane::app {

/// One line of JSON for a page: path, size, dpi and every split with its name, centre, size,
/// angle and four corners (top-left, top-right, bottom-left, bottom-right). Numbers are
/// printed in the shortest form that reads back as the same double. A non-empty `error`
/// is added as "error" for a page that could not be read.
QByteArray PageJson(const QString& path, const core::PageDocument& doc, const QString& error);

} // namespace tilvane::app
