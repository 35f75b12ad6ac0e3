/*
 * Builds page references with Qt's file classes: each path, or each file of a folder, becomes one
 * reference with index 0 and count 1. A reference is decoded straight through the loader its path
 * selects.
 */
#include "pages/DecodePageRef.h"
#include "pages/ExpandPages.h"
#include "core/PageFormat.h"
#include "core/ReadImageDPI.h"
#include <QDir>
#include <QFileInfo>
namespace tilvane::pages {
bool operator==(const PageRef& a, const PageRef& b) { return a.path == b.path && a.index == b.index && a.count == b.count; }
QString PageLabel(const PageRef& r) { QString n = QFileInfo(r.path).fileName(); return r.count > 1 ? QStringLiteral("page %1 of %2").arg(r.index + 1).arg(n) : n; }
std::vector<PageRef> ExpandPagePaths(const QStringList& paths) {
  std::vector<PageRef> out;
  for (const QString& p : paths) {
    // A folder gives all its files, of any extension, sorted by name, as absolute paths.
    if (QFileInfo(p).isDir()) { for (const QFileInfo& f : QDir(p).entryInfoList(QDir::Files, QDir::Name)) out.push_back({f.absoluteFilePath()}); }
    else out.push_back({p});
  }
  return out;
}
DecodedPageRef DecodePageRef(const PageRef& ref, const core::AdmitPageFn&) {
  DecodedPageRef r; r.page = core::DecodePageFile(ref.path, core::LoaderFor(ref.path)); r.dpi = core::ReadImageDPI(ref.path).value_or(0); return r;
}
// A page of a multi-page file gets a 1-based suffix: index 2 of "a.tif" gives "a.tif_p3".
QString PageRefName(const PageRef& ref) { return ref.count > 1 ? ref.path + QStringLiteral("_p%1").arg(ref.index + 1) : ref.path; }
}
