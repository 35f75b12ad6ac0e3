#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace tilvane::ui {

/// Hands a second start's page path over to the instance that already runs.
///
/// The channel is a local socket that only the same user can reach: the socket file is
/// created with user-only access, and both ends check the peer's user id through the
/// socket's credentials, so a path is never sent to, nor accepted from, another user.
///
/// Message: core/HandOverMessage (a length, then the path's bytes; empty for "just
/// checking"). The listener answers every well-formed message with one byte and closes the
/// connection. Refused messages, other users' connections and clients that do not deliver
/// their message within kServerTimeoutMs are dropped.
///
/// A starting instance calls forwardToRunning() first. HandedOver: the caller ends.
/// NotResponding: an instance is there but did not answer in time (its event loop is
/// stuck); the caller tells the user and ends without a window of its own, since two
/// windows would work on the same settings. NoInstance: it runs as a normal instance and
/// calls listen() when its main window is first shown; an instance still starting up is
/// therefore never found, and a second start during that time runs as an instance of its
/// own.
class SingleInstance : public QObject {
    Q_OBJECT
  public:
    static constexpr int kServerTimeoutMs = 3000;
    static constexpr int kClientTimeoutMs = 3000;
    static constexpr int kMaxConnections = 16;

    enum class HandOverResult {
        NoInstance,   ///< nobody listens: no socket file, or one nobody accepts on
        HandedOver,   ///< an instance of this user answered
        NotResponding ///< an instance was reached but gave no answer within kClientTimeoutMs
    };

    /// Uses defaultServerName().
    explicit SingleInstance(QObject* parent = nullptr);
    SingleInstance(const QString& serverName, QObject* parent);
    ~SingleInstance() override;

    /// "tilvane-" + the user id, in XDG_RUNTIME_DIR when that folder exists, else in the
    /// temporary folder (TMPDIR).
    static QString defaultServerName();
    const QString& serverName() const { return serverName_; }

    /// Connects to a running instance of the same user and sends `pathOrEmpty` (pass an
    /// empty text when there is nothing to hand over: the running instance is then not told
    /// anything). A path longer than the message limit is not sent, since the listener would
    /// drop it; the instance still answers. A path sent to an instance that did not answer
    /// stays in its socket and is opened should that instance recover. Waits at most
    /// kClientTimeoutMs in all.
    HandOverResult forwardToRunning(const QString& pathOrEmpty);
    /// The same for several paths, in as few messages as the limit allows, in order; an empty
    /// list only checks. Ends at the first message not handed over and returns its result.
    HandOverResult forwardToRunning(const QStringList& paths);

    /// Starts listening. A socket file left by an instance that ended abnormally is removed
    /// when nobody accepts connections on it. False when another instance already listens
    /// (answering or not) or the socket cannot be created; the caller then simply runs
    /// without receiving hand-overs.
    bool listen();
    bool isListening() const;

  signals:
    /// The paths of one message of a second start. Emitted from the event loop after the
    /// connection has been answered, never from inside the socket's own signal handlers.
    void openFilesRequested(const QStringList& paths);

  private:
    void acceptPending();
    void serve(QLocalSocket* socket);
    /// Sends one framed message and waits for the answer.
    HandOverResult send(const QByteArray& message) const;

    QString serverName_;
    QLocalServer* server_ = nullptr;
    int connections_ = 0;
};

} // namespace tilvane::ui
