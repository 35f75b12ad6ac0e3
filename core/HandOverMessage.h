#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace tilvane::core {

/// The message a second start hands to the running instance over the single-instance
/// channel: a 4-byte big-endian length, then that many bytes of page paths as the file
/// system names them (EncodeFileName: UTF-8, with the bytes of a name that is not UTF-8 kept),
/// separated by NUL bytes, which no path holds; none for "just checking". Messages above
/// kMaxHandOverBytes and payloads with an empty path (two NULs in a row, or one at either
/// end) are refused.
inline constexpr qint64 kMaxHandOverBytes = 32 * 1024;
inline constexpr qint64 kHandOverHeaderBytes = 4;

/// The message for `path`; an empty payload when the path's bytes are longer than the limit
/// (the listener would refuse it).
QByteArray FrameHandOver(const QString& path);

/// The messages for `paths`, in order, as few as the limit allows; a path too long for any
/// message is left out.
QList<QByteArray> FrameHandOvers(const QStringList& paths);

/// Reads one message as its bytes arrive in pieces of any size, holding at most the header
/// and the payload the header announces.
class HandOverReader {
  public:
    enum class State {
        Incomplete, ///< more bytes are needed
        Complete,   ///< the message is in; path() holds it
        Refused,    ///< too long or holding a NUL; the connection should be dropped
    };

    /// How many more bytes the message can take: read no more than this from the socket.
    qint64 wanted() const;
    /// Takes the next bytes; anything beyond wanted() is ignored. Once the message is
    /// complete or refused, further bytes change nothing.
    State take(QByteArrayView bytes);
    State state() const { return state_; }
    /// The first path of a complete message (empty for "just checking").
    QString path() const { return paths_.isEmpty() ? QString() : paths_.front(); }
    /// Every path of a complete message, in order.
    const QStringList& paths() const { return paths_; }
    /// Bytes held so far; never more than the header and the largest payload.
    qint64 held() const { return buffer_.size(); }

  private:
    QByteArray buffer_;
    qint64 expected_ = -1; ///< payload length once the header is in
    State state_ = State::Incomplete;
    QStringList paths_;
};

} // namespace tilvane::core
