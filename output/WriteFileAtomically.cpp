#include "WriteFileAtomically.h"

#include <QSaveFile>

namespace tilvane::output {

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* reason) {
    QSaveFile file(path);
    // Writing in place when no temporary file can be made would lose the atomicity.
    file.setDirectWriteFallback(false);
    auto failed = [&]() {
        if (reason)
            *reason = file.errorString();
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return failed();
    if (file.write(bytes) != bytes.size())
        return failed();
    if (!file.commit()) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    return true;
}

} // namespace tilvane::output
