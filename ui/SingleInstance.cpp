#include "ui/SingleInstance.h"

#include "core/HandOverMessage.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

#include <memory>

namespace tilvane::ui {

namespace {

constexpr char kAnswer = 0x06;

/// True when the process at the other end of `socket` runs as this user.
bool PeerIsSameUser(const QLocalSocket& socket) {
    const qintptr fd = socket.socketDescriptor();
    if (fd < 0)
        return false;
    ucred cred{};
    socklen_t size = sizeof(cred);
    if (getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 ||
        size != sizeof(cred))
        return false;
    return cred.uid == getuid();
}

} // namespace

SingleInstance::SingleInstance(QObject* parent) : SingleInstance(defaultServerName(), parent) {}

SingleInstance::SingleInstance(const QString& serverName, QObject* parent)
    : QObject(parent), serverName_(serverName) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultServerName() {
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/tilvane-") + QString::number(getuid());
}

SingleInstance::HandOverResult SingleInstance::send(const QByteArray& message) const {
    const QDeadlineTimer deadline(kClientTimeoutMs);
    const auto remainingMs = [&deadline] { return static_cast<int>(deadline.remainingTime()); };
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(remainingMs())) {
        // Refused or no socket file: nobody listens. Still connecting after the whole wait: a
        // listener is there, but the connections it has not taken fill its queue.
        const bool queueFull = socket.state() == QLocalSocket::ConnectingState;
        socket.abort();
        return queueFull ? HandOverResult::NotResponding : HandOverResult::NoInstance;
    }
    // A socket of that name owned by someone else is not our instance: tell it nothing.
    if (!PeerIsSameUser(socket)) {
        socket.abort();
        return HandOverResult::NoInstance;
    }
    socket.write(message);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(remainingMs()))
            break;
    // Waiting for the answer keeps this process alive until the path has been taken. An
    // instance that dropped the connection without an answer counts as not responding too.
    bool answered = false;
    if (socket.bytesAvailable() > 0 || socket.waitForReadyRead(remainingMs()))
        answered = socket.read(1) == QByteArray(1, kAnswer);
    socket.abort();
    return answered ? HandOverResult::HandedOver : HandOverResult::NotResponding;
}

SingleInstance::HandOverResult SingleInstance::forwardToRunning(const QString& pathOrEmpty) {
    return send(core::FrameHandOver(pathOrEmpty));
}

SingleInstance::HandOverResult SingleInstance::forwardToRunning(const QStringList& paths) {
    const QList<QByteArray> frames = core::FrameHandOvers(paths);
    if (frames.isEmpty())
        return send(core::FrameHandOver(QString()));
    HandOverResult result = HandOverResult::NoInstance;
    for (const QByteArray& frame : frames) {
        result = send(frame);
        if (result != HandOverResult::HandedOver)
            break;
    }
    return result;
}

bool SingleInstance::isListening() const {
    return server_ != nullptr && server_->isListening();
}

bool SingleInstance::listen() {
    if (isListening())
        return true;
    if (!server_) {
        server_ = new QLocalServer(this);
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptPending);
    }
    if (server_->listen(serverName_))
        return true;
    if (server_->serverError() != QAbstractSocket::AddressInUseError)
        return false;
    // Another instance listens already, answering or not: its socket file stays.
    if (send(core::FrameHandOver(QString())) != HandOverResult::NoInstance)
        return false;
    // Left behind by an instance that did not end normally.
    QLocalServer::removeServer(serverName_);
    return server_->listen(serverName_);
}

void SingleInstance::acceptPending() {
    while (server_->hasPendingConnections()) {
        QLocalSocket* socket = server_->nextPendingConnection();
        if (connections_ >= kMaxConnections || !PeerIsSameUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        serve(socket);
    }
}

void SingleInstance::serve(QLocalSocket* socket) {
    ++connections_;
    connect(socket, &QObject::destroyed, this, [this] { --connections_; });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);

    // A client that connects and then says nothing must not hold the connection forever.
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    timer->start(kServerTimeoutMs);

    auto reader = std::make_shared<core::HandOverReader>();
    auto done = std::make_shared<bool>(false);
    auto readSome = [this, socket, reader, done] {
        if (*done)
            return; // one message per connection; anything after it is ignored
        // Never read more than the message can hold: a bound on memory, whatever is sent.
        while (reader->state() == core::HandOverReader::State::Incomplete &&
               socket->bytesAvailable() > 0)
            reader->take(socket->read(reader->wanted()));
        switch (reader->state()) {
        case core::HandOverReader::State::Incomplete:
            return;
        case core::HandOverReader::State::Refused:
            *done = true;
            socket->abort();
            socket->deleteLater();
            return;
        case core::HandOverReader::State::Complete:
            break;
        }
        *done = true;
        socket->write(QByteArray(1, kAnswer));
        socket->disconnectFromServer();
        const QStringList paths = reader->paths();
        if (!paths.isEmpty())
            QMetaObject::invokeMethod(
                this, [this, paths] { emit openFilesRequested(paths); }, Qt::QueuedConnection);
    };
    connect(socket, &QLocalSocket::readyRead, socket, readSome);
    if (socket->bytesAvailable() > 0)
        readSome();
}

} // namespace tilvane::ui
