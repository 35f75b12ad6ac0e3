// The hand-over between two real processes of the single-instance probe.

#include "core/HandOverMessage.h"
#include "ui/SingleInstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <csignal>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using tilvane::ui::SingleInstance;

namespace {

// Generous bounds for a loaded CI machine; they only end a test that would otherwise hang.
constexpr int kWaitMs = 20000;

QByteArray Header(quint32 length) {
    QByteArray header(4, '\0');
    qToBigEndian(length, header.data());
    return header;
}

/// The address of the socket file `path`; the path must fit.
sockaddr_un SocketAddress(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    EXPECT_LT(static_cast<size_t>(name.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, name.constData(),
                std::min(static_cast<size_t>(name.size()), sizeof(address.sun_path) - 1));
    return address;
}

class SingleInstanceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(runtime_.isValid());
        // The probes inherit these: their socket lives in this test's own folder, away from
        // any real instance of the user.
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
        qputenv("TMPDIR", runtime_.path().toLocal8Bit());
        serverName_ = SingleInstance::defaultServerName();
        ASSERT_TRUE(serverName_.startsWith(runtime_.path()));
    }

    void TearDown() override {
        for (auto& p : running_) {
            p->closeWriteChannel();
            if (!p->waitForFinished(kWaitMs))
                p->kill();
            p->waitForFinished(kWaitMs);
        }
    }

    enum class EventLoop { Runs, Hangs };

    /// Starts a probe that stays running and waits for its "listening" line.
    QProcess* startFirst(const QStringList& args = {}, EventLoop loop = EventLoop::Runs) {
        auto p = std::make_unique<QProcess>();
        if (loop == EventLoop::Hangs) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("SINGLE_INSTANCE_PROBE_FROZEN"), QStringLiteral("1"));
            p->setProcessEnvironment(environment);
        }
        p->start(QStringLiteral(TILVANE_SINGLE_INSTANCE_PROBE), args);
        EXPECT_TRUE(p->waitForStarted(kWaitMs));
        running_.push_back(std::move(p));
        QProcess* first = running_.back().get();
        EXPECT_EQ(nextLine(*first), QStringLiteral("running ") + args.value(0));
        EXPECT_EQ(nextLine(*first), QStringLiteral("listening"));
        return first;
    }

    /// Starts a probe as a second start; finishSecond() collects it.
    static std::unique_ptr<QProcess> startSecond(const QStringList& args) {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(TILVANE_SINGLE_INSTANCE_PROBE), args);
        p->closeWriteChannel(); // a probe that runs as a first instance ends at once
        return p;
    }
    /// Waits for a second start to end; returns its output.
    static QString finishSecond(QProcess& p, int* exitCode = nullptr) {
        EXPECT_TRUE(p.waitForFinished(kWaitMs));
        if (exitCode)
            *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    /// Runs a probe to its end; returns its output.
    static QString runSecond(const QStringList& args, int* exitCode = nullptr) {
        return finishSecond(*startSecond(args), exitCode);
    }

    static QByteArray nextRawLine(QProcess& p) {
        while (!p.canReadLine())
            if (!p.waitForReadyRead(kWaitMs))
                return "<no line>";
        return p.readLine().chopped(1);
    }
    static QString nextLine(QProcess& p) { return QString::fromUtf8(nextRawLine(p)); }

    /// Connects to the first instance as a raw client.
    std::unique_ptr<QLocalSocket> connectRaw() const {
        auto s = std::make_unique<QLocalSocket>();
        s->connectToServer(serverName_);
        EXPECT_TRUE(s->waitForConnected(kWaitMs));
        return s;
    }

    /// Sends bytes and waits until the listener closes the connection; returns its answer.
    std::pair<bool, QByteArray> sendRaw(const QByteArray& bytes) const {
        auto s = connectRaw();
        s->write(bytes);
        s->waitForBytesWritten(kWaitMs);
        QByteArray answer;
        while (s->state() == QLocalSocket::ConnectedState && s->waitForReadyRead(kWaitMs))
            answer += s->readAll();
        answer += s->readAll();
        return {s->state() != QLocalSocket::ConnectedState, answer};
    }

    QTemporaryDir runtime_;
    QString serverName_;
    std::vector<std::unique_ptr<QProcess>> running_;
};

TEST_F(SingleInstanceTest, PathIsHandedOverAndTheSecondStartEnds) {
    QProcess* first = startFirst();
    const QString path = QStringLiteral("/scans/") + QChar(1041) + QStringLiteral(" page 1.jpg");
    int exitCode = -1;
    EXPECT_EQ(runSecond({path}, &exitCode), QStringLiteral("handed over\n"));
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(nextLine(*first), QStringLiteral("open ") + path);
    // A path that differs from a start word only in letter case is a path.
    EXPECT_EQ(runSecond({QStringLiteral("Debug")}), QStringLiteral("handed over\n"));
    EXPECT_EQ(nextLine(*first), QStringLiteral("open Debug"));

    // A name from an old disk (a Latin-1 byte) behind a byte order mark arrives byte for
    // byte. The shell passes the bytes, which QProcess would re-encode.
    const QByteArray raw = "/scans/\xEF\xBB\xBF"
                           "caf\xE9.jpg";
    QProcess second;
    second.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"),
                  QStringLiteral("exec \"$0\" \"$(printf '/scans/\\357\\273\\277caf\\351.jpg')\""),
                  QStringLiteral(TILVANE_SINGLE_INSTANCE_PROBE)});
    second.closeWriteChannel();
    ASSERT_TRUE(second.waitForFinished(kWaitMs));
    EXPECT_EQ(second.readAllStandardOutput(), QByteArray("handed over\n"));
    EXPECT_EQ(nextRawLine(*first), "open " + raw);
}

TEST_F(SingleInstanceTest, StartWordsEndTheSecondStartWithoutTellingTheFirst) {
    QProcess* first = startFirst({QStringLiteral("debug")});
    for (const QStringList& args :
         {QStringList{QStringLiteral("debug")}, QStringList{QStringLiteral("saveas")},
          QStringList{QStringLiteral("uninstall")}, QStringList{}}) {
        int exitCode = -1;
        EXPECT_EQ(runSecond(args, &exitCode), QStringLiteral("handed over\n"))
            << args.value(0).toStdString();
        EXPECT_EQ(exitCode, 0);
    }
    // Every second start above was answered before it ended, so had any of them been passed
    // on, it would come before this path.
    EXPECT_EQ(runSecond({QStringLiteral("/a.jpg")}), QStringLiteral("handed over\n"));
    EXPECT_EQ(nextLine(*first), QStringLiteral("open /a.jpg"));
}

TEST_F(SingleInstanceTest, SeveralPagesAreHandedOverInOrderAcrossMessages) {
    QProcess* first = startFirst();
    // Enough long paths that they need more than one message; they arrive all, in order.
    // (Not so many that the first start's printed lines fill the pipe before they are read.)
    QStringList paths;
    const QString folder = QStringLiteral("/album/") + QString(1000, QLatin1Char('f'));
    for (int i = 1; i <= 40; ++i)
        paths << folder + QStringLiteral("/page%1.jpg").arg(i);
    ASSERT_GT(tilvane::core::FrameHandOvers(paths).size(), 1);
    EXPECT_EQ(runSecond(paths), QStringLiteral("handed over\n"));
    for (const QString& path : paths)
        EXPECT_EQ(nextLine(*first), QStringLiteral("open ") + path);
}

TEST_F(SingleInstanceTest, MalformedMessagesAreDroppedAndSilentClientsTimedOut) {
    QProcess* first = startFirst();
    // Holds a connection without sending anything while the other clients are served.
    auto silent = connectRaw();

    const QByteArray oversized(tilvane::core::kMaxHandOverBytes + 1, 'x');
    const QByteArray cases[] = {
        Header(static_cast<quint32>(oversized.size())) + oversized,
        Header(0xFFFFFFFFu),               // a length nobody should allocate
        Header(4) + QByteArray("a\0\0b", 4), // paths are never empty
    };
    for (const QByteArray& bytes : cases) {
        const auto [closed, answer] = sendRaw(bytes);
        EXPECT_TRUE(closed);
        EXPECT_TRUE(answer.isEmpty());
    }
    // A well-formed empty message is answered but opens nothing.
    const auto [closed, answer] = sendRaw(Header(0));
    EXPECT_TRUE(closed);
    EXPECT_EQ(answer, QByteArray(1, '\x06'));
    // The largest allowed message still arrives.
    const QString longest =
        QStringLiteral("/") + QString(tilvane::core::kMaxHandOverBytes - 1, QLatin1Char('p'));
    EXPECT_EQ(runSecond({longest}), QStringLiteral("handed over\n"));
    EXPECT_EQ(nextLine(*first), QStringLiteral("open ") + longest);

    EXPECT_TRUE(silent->state() != QLocalSocket::ConnectedState ||
                silent->waitForDisconnected(kWaitMs));
}

TEST_F(SingleInstanceTest, SocketLeftByACrashedInstanceDoesNotBlockTheNextStart) {
    QProcess* first = startFirst();
    first->kill();
    ASSERT_TRUE(first->waitForFinished(kWaitMs));
    ASSERT_TRUE(QFileInfo::exists(serverName_)); // nothing removed the socket file

    QProcess* second = startFirst({QStringLiteral("/p.jpg")});
    EXPECT_EQ(runSecond({QStringLiteral("/q.jpg")}), QStringLiteral("handed over\n"));
    EXPECT_EQ(nextLine(*second), QStringLiteral("open /q.jpg"));
}

// The socket file admits only its owner; the listener checks the peer's user id as well.
// With the file opened up to everyone, a client of another user reaches that check.
TEST_F(SingleInstanceTest, ConnectionsOfAnotherUserAreDropped) {
    if (geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    QProcess* first = startFirst();
    ASSERT_EQ(chmod(QFile::encodeName(runtime_.path()).constData(), 01777), 0);
    ASSERT_EQ(chmod(QFile::encodeName(serverName_).constData(), 0777), 0);

    const sockaddr_un address = SocketAddress(serverName_);
    const QByteArray frame = Header(6) + QByteArray("/x.jpg");

    // The child uses only async-signal-safe calls: it runs after fork() in a threaded process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(3);
        // The listener may drop the connection before the frame is written: that is a
        // refusal too, not a reason to die of SIGPIPE.
        signal(SIGPIPE, SIG_IGN);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            _exit(4);
        if (write(fd, frame.constData(), static_cast<size_t>(frame.size())) != frame.size())
            _exit(0);
        char answer = 0;
        _exit(read(fd, &answer, 1) == 1 ? 1 : 0); // an answer means the path was taken
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    EXPECT_EQ(runSecond({QStringLiteral("/mine.jpg")}), QStringLiteral("handed over\n"));
    EXPECT_EQ(nextLine(*first), QStringLiteral("open /mine.jpg"));
}

// An instance whose event loop hangs still has its connections accepted (the system queues
// them) but never answers. A second start, with a path or a start word, must neither run as
// an instance beside it nor end as if the path had been taken.
TEST_F(SingleInstanceTest, AnInstanceThatDoesNotAnswerIsReportedAndNoSecondOneRuns) {
    startFirst({}, EventLoop::Hangs);
    const QStringList startArguments[] = {{QStringLiteral("/p.jpg")},
                                          {QStringLiteral("debug")},
                                          {QStringLiteral("saveas")},
                                          {QStringLiteral("uninstall")},
                                          {}};
    // All at once: each waits kClientTimeoutMs for its answer; a hang must not pass.
    QElapsedTimer elapsed;
    elapsed.start();
    std::vector<std::unique_ptr<QProcess>> seconds;
    for (const QStringList& args : startArguments)
        seconds.push_back(startSecond(args));
    for (size_t i = 0; i < seconds.size(); ++i) {
        int exitCode = 0;
        EXPECT_EQ(finishSecond(*seconds[i], &exitCode), QStringLiteral("not responding\n"))
            << startArguments[i].value(0).toStdString();
        EXPECT_EQ(exitCode, 1);
    }
    EXPECT_LT(elapsed.elapsed(), 10000);

    // Connections it never takes fill its queue at last: a start then cannot even connect,
    // yet the instance is still there.
    std::vector<std::unique_ptr<QLocalSocket>> queued;
    while (queued.size() < 500 &&
           (queued.empty() || queued.back()->state() == QLocalSocket::ConnectedState)) {
        queued.push_back(std::make_unique<QLocalSocket>());
        queued.back()->connectToServer(serverName_);
    }
    ASSERT_EQ(queued.back()->state(), QLocalSocket::ConnectingState);
    int exitCode = 0;
    EXPECT_EQ(runSecond({QStringLiteral("/q.jpg")}, &exitCode), QStringLiteral("not responding\n"));
    EXPECT_EQ(exitCode, 1);
}

// Nobody listens: no socket file, or one left behind that nobody accepts on.
TEST_F(SingleInstanceTest, NoListenerMeansNothingIsForwarded) {
    for (const bool staleFile : {false, true}) {
        if (staleFile) {
            // Bound but never listened on, as the file of an instance that was killed.
            const sockaddr_un address = SocketAddress(serverName_);
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
            close(fd);
        }
        ASSERT_EQ(QFileInfo::exists(serverName_), staleFile);
        SingleInstance instance;
        EXPECT_EQ(instance.forwardToRunning(QStringLiteral("/x.jpg")),
                  SingleInstance::HandOverResult::NoInstance);
        EXPECT_EQ(instance.forwardToRunning(QString()), SingleInstance::HandOverResult::NoInstance);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
