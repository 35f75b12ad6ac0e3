/*
 * Builds and reads the hand-over messages: paths encoded with EncodeFileName, joined by NUL bytes
 * and preceded by a 4-byte big-endian payload length. HandOverReader fills one buffer first up to
 * the header, then up to the announced payload, with wanted() capping each step, and splits the
 * payload into paths.
 */
#include "core/HandOverMessage.h"

#include "core/FileName.h"

#include <QtEndian>

namespace tilvane::core {

QByteArray FrameHandOver(const QString& path) {
    QByteArray payload = EncodeFileName(path);
    if (payload.size() > kMaxHandOverBytes)
        payload.clear();
    QByteArray frame(kHandOverHeaderBytes, '\0');
    qToBigEndian(static_cast<quint32>(payload.size()), frame.data());
    return frame + payload;
}

QList<QByteArray> FrameHandOvers(const QStringList& paths) {
    QList<QByteArray> frames;
    QByteArray payload;
    const auto flush = [&] {
        if (payload.isEmpty())
            return;
        QByteArray frame(kHandOverHeaderBytes, '\0');
        qToBigEndian(static_cast<quint32>(payload.size()), frame.data());
        frames << frame + payload;
        payload.clear();
    };
    for (const QString& path : paths) {
        const QByteArray bytes = EncodeFileName(path);
        // An empty name is skipped because the reader refuses a payload holding an empty part.
        if (bytes.isEmpty() || bytes.size() > kMaxHandOverBytes)
            continue;
        // Flush when the NUL and the next name would overflow: 32760 bytes held plus 1 plus 10
        // exceeds 32768.
        if (!payload.isEmpty() && payload.size() + 1 + bytes.size() > kMaxHandOverBytes)
            flush();
        if (!payload.isEmpty())
            payload += '\0';
        payload += bytes;
    }
    flush();
    return frames;
}

qint64 HandOverReader::wanted() const {
    if (state_ != State::Incomplete)
        return 0;
    // With a 10-byte payload announced and 6 bytes held, this gives 4 + 10 - 6 = 8.
    return (expected_ < 0 ? kHandOverHeaderBytes : kHandOverHeaderBytes + expected_) -
           buffer_.size();
}

HandOverReader::State HandOverReader::take(QByteArrayView bytes) {
    while (state_ == State::Incomplete && !bytes.isEmpty()) {
        const qint64 n = std::min<qint64>(wanted(), bytes.size());
        buffer_.append(bytes.first(n));
        bytes = bytes.sliced(n);
        // wanted() stops the first chunk at exactly 4 bytes, so the header is checked at that
        // point.
        if (expected_ < 0 && buffer_.size() == kHandOverHeaderBytes) {
            const quint32 length = qFromBigEndian<quint32>(buffer_.constData());
            if (length > kMaxHandOverBytes) {
                state_ = State::Refused;
                break;
            }
            expected_ = length;
        }
        if (expected_ >= 0 && buffer_.size() == kHandOverHeaderBytes + expected_) {
            // The bytes are a name as the file system has it; a leading byte order mark is
            // part of the name, not a mark to drop.
            const QByteArray payload = buffer_.sliced(kHandOverHeaderBytes);
            state_ = State::Complete;
            if (!payload.isEmpty()) {
                for (const QByteArray& part : payload.split('\0')) {
                    // One empty part refuses the whole message and drops the paths already
                    // decoded.
                    if (part.isEmpty()) {
                        state_ = State::Refused;
                        paths_.clear();
                        break;
                    }
                    paths_ << DecodeFileName(part);
                }
            }
        }
    }
    return state_;
}

} // namespace tilvane::core
