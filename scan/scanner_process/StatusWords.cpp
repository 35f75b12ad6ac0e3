/*
 * Turns a SANE status from a failed device open into one sentence for the user, with fixed wording
 * for the common failures.
 */
#include "StatusWords.h"

namespace tilvane::scan {

QString DeviceOpenReason(SANE_Status status) {
    switch (status) {
    case SANE_STATUS_DEVICE_BUSY:
        return QStringLiteral("The scanner is in use by another program.");
    case SANE_STATUS_ACCESS_DENIED:
        return QStringLiteral("Access to the scanner was denied.");
    case SANE_STATUS_IO_ERROR:
        return QStringLiteral("The scanner does not answer: it may be switched off or "
                              "disconnected.");
    case SANE_STATUS_INVAL:
        return QStringLiteral("No scanner of this name is connected.");
    case SANE_STATUS_NO_MEM:
        return QStringLiteral("There was not enough memory to open the scanner.");
    case SANE_STATUS_COVER_OPEN:
        return QStringLiteral("The scanner's cover is open.");
    case SANE_STATUS_JAMMED:
        return QStringLiteral("The scanner's document feeder is jammed.");
    // Any other status uses the library's own text from sane_strstatus, with a full stop added so
    // it reads like the fixed sentences.
    default:
        return QString::fromLocal8Bit(sane_strstatus(status)) + QLatin1Char('.');
    }
}

} // namespace tilvane::scan
