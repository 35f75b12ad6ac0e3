/*
 * Builds the stamp manifest's CSV rows and appends them to the manifest file in an output folder.
 * ManifestRow puts thirteen fields in the order of ManifestHeader. AppendManifestRow adds one row
 * per call under an exclusive lock, with the header first when the file is empty.
 */
#include "Manifest.h"

#include "core/FileName.h"
#include "core/FileSystem.h"

#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tilvane::output {

namespace {

// Quotes a field only when it holds a comma, a quote, CR or LF, and doubles each quote inside it:
// a"b,c becomes "a""b,c".
QString Field(const QString& text) {
    static const QString kSpecial = QStringLiteral(",\"\r\n");
    bool quote = false;
    for (const QChar c : text)
        quote = quote || kSpecial.contains(c);
    if (!quote)
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Fixed-point text with `decimals` places. A value that rounds to zero loses its minus sign, so
// -0.04 at one place gives 0.0, not -0.0.
QString Number(double v, int decimals) {
    QString text = QString::number(v, 'f', decimals);
    bool zero = true;
    for (const QChar c : text)
        zero = zero && (c == QLatin1Char('0') || c == QLatin1Char('.') || c == QLatin1Char('-'));
    return zero ? text.remove(QLatin1Char('-')) : text;
}

/// Closes a descriptor on every way out; the lock goes with it.
struct FdOwner {
    int fd = -1;
    ~FdOwner() {
        if (fd >= 0)
            ::close(fd);
    }
};

// The reason is optional: with a null pointer the caller only gets false back.
bool Fail(QString* reason, int error) {
    if (reason)
        *reason = core::SystemErrorText(error);
    return false;
}

} // namespace

QByteArray ManifestHeader() {
    return QByteArrayLiteral("file,page,page number,centre x (mm),centre y (mm),width (mm),"
                             "height (mm),angle (degrees),turn (degrees),flips,dpi,description,"
                             "written at\r\n");
}

QByteArray ManifestRow(const StampRecord& r) {
    const QStringList fields = {
        Field(r.file),
        Field(r.page),
        QString::number(r.pageNumber),
        Number(r.mm.centreX, 1),
        Number(r.mm.centreY, 1),
        Number(r.mm.width, 1),
        Number(r.mm.height, 1),
        Number(r.angle, 2),
        QString::number(r.turn),
        Field(FlipText(r.flipHorizontal, r.flipVertical)),
        QString::number(r.dpi),
        Field(r.description),
        IsoDateTime(r.written),
    };
    return (fields.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8();
}

bool AppendManifestRow(const QString& folder, const StampRecord& record, QString* reason) {
    const QByteArray row = ManifestRow(record);
    const QByteArray path = core::EncodeFileName(QDir(folder).filePath(
        QString::fromLatin1(kManifestFileName)));
    FdOwner file;
    file.fd = ::open(path.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                     0666);
    if (file.fd < 0)
        return Fail(reason, errno);
    // A flock interrupted by a signal is retried; any other error gives up.
    while (::flock(file.fd, LOCK_EX) != 0) {
        if (errno != EINTR)
            return Fail(reason, errno);
    }
    struct stat st {};
    if (::fstat(file.fd, &st) != 0)
        return Fail(reason, errno);
    // Anything but a regular file is refused with EINVAL.
    if (!S_ISREG(st.st_mode))
        return Fail(reason, EINVAL);
    // Under the lock the size is final: the header goes with the first row, and a row left
    // unended by a writer that died gets its line end, so the new row starts a line.
    QByteArray bytes;
    if (st.st_size == 0) {
        bytes = ManifestHeader();
    } else {
        char last = '\n';
        // If the last byte cannot be read, `last` keeps its line feed and no line end is
        // prepended.
        if (::pread(file.fd, &last, 1, st.st_size - 1) == 1 && last != '\n')
            bytes = QByteArrayLiteral("\r\n");
    }
    bytes += row;
    const ssize_t written = ::write(file.fd, bytes.constData(), static_cast<size_t>(bytes.size()));
    if (written == static_cast<ssize_t>(bytes.size()))
        return true;
    // A short write sets no errno, so it is reported as a full disk.
    const int error = written < 0 ? errno : ENOSPC;
    // Cutting back to the size seen under the lock removes the partial row, along with any line
    // end or header written with it; a failed cut is ignored.
    if (written > 0 && ::ftruncate(file.fd, st.st_size) != 0) {
        // Nothing more can be done; the next append ends the partial row.
    }
    return Fail(reason, error);
}

} // namespace tilvane::output
