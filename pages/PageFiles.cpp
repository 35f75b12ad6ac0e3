/*
 * Recognises page files by their extension and lists the page files of one folder through opendir
 * and readdir. Each name keeps its bytes and is decoded only for matching and sorting. The
 * directory handle is held by a unique_ptr with DirCloser, so it is closed on every return.
 */
#include "PageFiles.h"

#include "core/FileName.h"
#include "pages/NaturalOrder.h"

#include <algorithm>
#include <memory>

#include <dirent.h>
#include <sys/stat.h>

namespace tilvane::pages {

namespace {

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

} // namespace

bool IsPageFileName(const QString& path) {
    static const char* const kExtensions[] = {"jpg", "jpeg", "jpe",  "bmp", "png",
                                              "gif", "tif",  "tiff", "pdf"};
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A slash after the last dot means the dot belongs to a folder, as in "scans.v2/page", which
    // then has no extension.
    if (dot < 0 || path.indexOf(QLatin1Char('/'), dot) >= 0)
        return false;
    const QStringView extension = QStringView(path).mid(dot + 1);
    return std::any_of(std::begin(kExtensions), std::end(kExtensions), [&](const char* e) {
        return extension.compare(QLatin1String(e), Qt::CaseInsensitive) == 0;
    });
}

QStringList PageFilesInFolder(const QString& folder) {
    QString prefix = folder;
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    const QByteArray encodedFolder = core::EncodeFileName(prefix);
    std::unique_ptr<DIR, DirCloser> dir(opendir(encodedFolder.constData()));
    if (!dir)
        return {};
    QStringList names;
    while (const dirent* entry = readdir(dir.get())) {
        if (entry->d_name[0] == '.')
            continue; // hidden, and "." and ".."
        const QString name = core::DecodeFileName(QByteArray(entry->d_name));
        if (!IsPageFileName(name))
            continue;
        // Only links and entries of unknown type cost a stat, which follows links; a folder or
        // other special entry is dropped at once.
        if (entry->d_type != DT_REG) {
            if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
                continue;
            struct stat st {};
            const QByteArray full = encodedFolder + entry->d_name;
            if (stat(full.constData(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
        }
        names << name;
    }
    // Sorting bare names before the prefix is added keeps the shared folder out of every
    // comparison.
    std::sort(names.begin(), names.end(), NaturalLess);
    for (QString& name : names)
        name.prepend(prefix);
    return names;
}

} // namespace tilvane::pages
