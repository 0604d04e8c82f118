/*
 * Exercises the named pipes, which are Unix sockets in a private folder, from both ends. Clients
 * and servers run either in the test itself or in peer processes, whose printed lines and exit
 * codes tell what the other side saw. A server's usual round is to wait for a client, wait for
 * bytes, read the message and disconnect before taking the next client. Failures are told apart by
 * the last-error value, and time limits are checked with generous upper bounds. The fixture at the
 * end needs root, because it starts peers under other user ids.
 */
#include "platform/os/Pipes.h"

#include "platform/rtl/LastError.h"
#include "tests/support/peer_process.h"
#include "tests/support/pipe_waits.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/sandbox.h"
#include "tests/support/unprivileged.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace os;
using zeltest::FinishPeer;
using zeltest::ReadPeerLine;
using zeltest::StartPeer;
using zeltest::WaitForPipeBytes;

namespace {

// The process id keeps test programs running at the same time from meeting on one name.
QString uniqueName(const char *what) { return QStringLiteral("t-%1-%2").arg(QLatin1String(what)).arg(getpid()); }

// A client of ours reaches `server` under `name`.
bool reachable(TPipeHandle server, const QString &name)
{
    // The client connects before the server waits, so one thread can play both ends: the
    // connection stays pending until PipeWaitForClient picks it up.
    const TPipeHandle client = PipeOpenClient(name);
    const bool connected = client != INVALID_PIPE_HANDLE && PipeWaitForClient(server, 1000);
    PipeCloseClient(client);
    // Dropping the client leaves the server itself open, so the caller can go on using it.
    PipeDisconnect(server);
    return connected;
}

// Changes the idle time-out for one scope. The destructor puts the old value back even when a
// failed ASSERT leaves the test early, so later tests don't inherit the short limit.
struct IdleTimeout {
    explicit IdleTimeout(int ms) : fSaved(PipeIdleTimeout()) { SetPipeIdleTimeout(ms); }
    ~IdleTimeout() { SetPipeIdleTimeout(fSaved); }
    int fSaved;
};

} // namespace

TEST(Pipes, LocalPipesLiveInAPrivateFolderAndAreOwnerOnly)
{
    const QString name = uniqueName("mode");
    const TPipeHandle server = PipeCreateServer(name, 2048);
    ASSERT_NE(server, INVALID_PIPE_HANDLE);
    struct stat folder {}, socketFile {};
    ASSERT_EQ(stat(QFile::encodeName(PipeFolder()).constData(), &folder), 0);
    ASSERT_EQ(stat(QFile::encodeName(PipeSocketPath(name)).constData(), &socketFile), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_TRUE(S_ISSOCK(socketFile.st_mode));
    EXPECT_EQ(socketFile.st_mode & 0777, 0600u);
    // The short name, the "//./pipe/" form and the full name must all lead to one socket path. The
    // full name is that path with one more slash in front, so /dir/x becomes //dir/x.
    EXPECT_EQ(PipeSocketPath("//./pipe/" + name), PipeSocketPath(name));
    EXPECT_EQ(PipeFullName(name), "/" + PipeSocketPath(name));
    EXPECT_EQ(PipeSocketPath(PipeFullName(name)), PipeSocketPath(name));
    EXPECT_TRUE(PipeCloseServer(server));
    // Closing the server also removes its socket file.
    EXPECT_FALSE(QFile::exists(PipeSocketPath(name)));
}

TEST(Pipes, NamesThatWouldLeaveTheFolderAreRefused)
{
    // Besides separators, dots and the empty name, the list holds 200-character names, which can't
    // fit the 108 bytes Linux gives a socket address path. The last one shows that the full-name
    // form has the same limit.
    for (const QString &name : {QString("a/b"), QString(".."), QString("."), QString(""), QString("//./pipe/../x"),
                                QString(200, u'n'), QString("//") + QString(200, u'p')}) {
        // Cleared in each round, so the error checked below can't be left over from the name
        // before.
        rtl::SetLastError(0);
        EXPECT_TRUE(PipeSocketPath(name).isEmpty()) << name;
        EXPECT_EQ(rtl::GetLastError(), rtl::ERROR_INVALID_NAME) << name;
        EXPECT_EQ(PipeCreateServer(name, 64), INVALID_PIPE_HANDLE) << name;
    }
}

TEST(Pipes, ASecondServerOnAServedNameGetsAlreadyExists)
{
    const QString name = uniqueName("twice");
    const TPipeHandle first = PipeCreateServer(name, 2048);
    ASSERT_NE(first, INVALID_PIPE_HANDLE);

    rtl::SetLastError(0);
    EXPECT_EQ(PipeCreateServer(name, 2048), INVALID_PIPE_HANDLE);
    EXPECT_EQ(rtl::GetLastError(), rtl::ERROR_ALREADY_EXISTS);

    // Another process is refused in the same way and the first server still serves.
    auto peer = StartPeer({"serve", name, "100"});
    // 183 is the number of ERROR_ALREADY_EXISTS, the same error the attempt in this process got.
    EXPECT_EQ(ReadPeerLine(*peer), "error 183");
    EXPECT_EQ(FinishPeer(*peer), 3);
    // Neither refused attempt may have removed or replaced the first server's socket file; a
    // client that still gets through proves it.
    EXPECT_TRUE(reachable(first, name));
    PipeCloseServer(first);
}

TEST(Pipes, WaitingWithoutAClientTimesOut)
{
    const TPipeHandle server = PipeCreateServer(uniqueName("timeout"), 2048);
    ASSERT_NE(server, INVALID_PIPE_HANDLE);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(PipeWaitForClient(server, 150));
    EXPECT_EQ(rtl::GetLastError(), rtl::WAIT_TIMEOUT);
    // The lower bound leaves 10 ms of slack for timer rounding below the 150 ms asked for.
    EXPECT_GE(timer.elapsed(), 140);
    EXPECT_LT(timer.elapsed(), 2000);
    PipeCloseServer(server);
}

TEST(Pipes, TheSocketOfAServerThatDiedIsTakenOver)
{
    const QString name = uniqueName("stale");
    auto peer = StartPeer({"serve", name, "60000"});
    ASSERT_EQ(ReadPeerLine(*peer), "ready");
    // A killed process can't clean up, so its socket file stays with nobody listening. Waiting for
    // its end matters: while it lived, the name would still count as served.
    peer->kill();
    peer->waitForFinished();
    ASSERT_TRUE(QFile::exists(PipeSocketPath(name)));  // left behind

    const TPipeHandle server = PipeCreateServer(name, 2048);
    ASSERT_NE(server, INVALID_PIPE_HANDLE);
    EXPECT_TRUE(reachable(server, name));
    PipeCloseServer(server);
}

TEST(Pipes, AMessageSentInPiecesIsReadWhole)
{
    const QString name = uniqueName("split");
    const TPipeHandle server = PipeCreateServer(name, 2048);
    ASSERT_NE(server, INVALID_PIPE_HANDLE);
    auto peer = StartPeer({"split", name, "INSTALL?GUIDProduit={X}&Ident", "Config=3&Succes=-1", "300"});
    ASSERT_TRUE(PipeWaitForClient(server, 5000));
    ASSERT_GT(WaitForPipeBytes(server), 0u);
    QByteArray message;
    ASSERT_TRUE(PipeReadMessage(server, message));
    // The two pieces must be joined with nothing between them, hence "IdentConfig=3".
    EXPECT_EQ(message, "INSTALL?GUIDProduit={X}&IdentConfig=3&Succes=-1");
    EXPECT_EQ(FinishPeer(*peer), 0);
    PipeCloseServer(server);
}

TEST(Pipes, ClientsArrivingTogetherAreServedOneAfterTheOther)
{
    const QString name = uniqueName("queue");
    const TPipeHandle server = PipeCreateServer(name, 2048);
    ASSERT_NE(server, INVALID_PIPE_HANDLE);
    std::vector<std::unique_ptr<QProcess>> clients;
    for (int i = 0; i < 4; ++i)
        clients.push_back(StartPeer({"send", name, QStringLiteral("message %1").arg(i)}));
    QStringList received;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(PipeWaitForClient(server, 5000));
        ASSERT_GT(WaitForPipeBytes(server), 0u);
        QByteArray message;
        ASSERT_TRUE(PipeReadMessage(server, message));
        received << QString::fromLatin1(message);
        // The current client has to be let go before the next waiting one can be served.
        PipeDisconnect(server);
    }
    for (auto &client : clients)
        EXPECT_EQ(FinishPeer(*client), 0);
    // The four processes reach the socket in no fixed order, so the messages are sorted before
    // comparing.
    received.sort();
    EXPECT_EQ(received, (QStringList{"message 0", "message 1", "message 2", "message 3"}));
    PipeCloseServer(server);
}

TEST(Pipes, ASilentClientDoesNotHoldTheServer)
{
    const IdleTimeout idle(200);
    const QString name = uniqueName("silent");
    const TPipeHandle server = PipeCreateServer(name, 2048);
    ASSERT_NE(server, INVALID_PIPE_HANDLE);

    // Connected and saying nothing: reported once the idle time-out has passed.
    auto quiet = StartPeer({"silent", name, "5000"});
    ASSERT_TRUE(PipeWaitForClient(server, 5000));
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(WaitForPipeBytes(server), 0u);
    EXPECT_EQ(rtl::GetLastError(), rtl::WAIT_TIMEOUT);
    EXPECT_LT(timer.elapsed(), 2000);
    QByteArray message;
    // With no byte waiting, a read fails with ERROR_NO_DATA instead of a time-out. This is why the
    // other tests call WaitForPipeBytes before PipeReadMessage.
    EXPECT_FALSE(PipeReadMessage(server, message));
    EXPECT_EQ(rtl::GetLastError(), rtl::ERROR_NO_DATA);
    PipeDisconnect(server);
    quiet->kill();
    quiet->waitForFinished();

    // Falling silent in the middle of a message: the read gives up, it does not cut it.
    auto stalled = StartPeer({"split", name, "INSTALL?a=1", "&b=2", "5000"});
    // The first piece has arrived once bytes are reported, so the time-out below concerns the
    // missing rest of the message.
    ASSERT_TRUE(PipeWaitForClient(server, 5000));
    ASSERT_GT(WaitForPipeBytes(server), 0u);
    timer.restart();
    EXPECT_FALSE(PipeReadMessage(server, message));
    EXPECT_EQ(rtl::GetLastError(), rtl::WAIT_TIMEOUT);
    EXPECT_LT(timer.elapsed(), 2000);
    stalled->kill();
    stalled->waitForFinished();

    // A client that leaves without a word is reported gone.
    auto gone = StartPeer({"silent", name, "0"});
    // No PipeDisconnect comes before this wait: after a read that timed out, the server must be
    // able to take the next client as it is.
    ASSERT_TRUE(PipeWaitForClient(server, 5000));
    // Waiting for the peer to exit first makes sure the connection has ended, so the result is
    // ERROR_BROKEN_PIPE and not a time-out.
    EXPECT_EQ(FinishPeer(*gone), 0);
    EXPECT_EQ(WaitForPipeBytes(server), 0u);
    EXPECT_EQ(rtl::GetLastError(), rtl::ERROR_BROKEN_PIPE);
    PipeCloseServer(server);
}

TEST(Pipes, AClientTricklingBytesDoesNotHoldTheReader)
{
    // One byte every 100 ms stays within an idle time-out of 200 ms; the whole message
    // would take 3 s.
    const IdleTimeout idle(200);
    const QString name = uniqueName("trickle");
    const TPipeHandle server = PipeCreateServer(name, 2048);
    ASSERT_NE(server, INVALID_PIPE_HANDLE);
    const QByteArray chemin = QFile::encodeName(PipeSocketPath(name));
    // Shared between the test thread, which sets it, and the client thread, which polls it before
    // each byte.
    std::atomic<bool> fin{false};
    // Uses a raw socket because PipeWriteMessage sends a whole message, while this client must
    // send single bytes with pauses.
    std::thread client([&] {
        sockaddr_un adresse{};
        adresse.sun_family = AF_UNIX;
        // The copy leaves out the terminating zero; the zero-initialised address supplies it.
        memcpy(adresse.sun_path, chemin.constData(), size_t(chemin.size()));
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (connect(fd, reinterpret_cast<sockaddr *>(&adresse), sizeof adresse) == 0)
            for (int i = 0; i < 30 && !fin; ++i) {
                if (write(fd, "x", 1) != 1)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        close(fd);
    });
    ASSERT_TRUE(PipeWaitForClient(server, 5000));
    ASSERT_GT(WaitForPipeBytes(server), 0u);
    QElapsedTimer timer;
    timer.start();
    QByteArray message;
    // Each 100 ms gap is shorter than the 200 ms limit, so a limit restarted by every byte would
    // let this read run for the full 3 s. It has to be bounded as a whole to end within 2 s.
    EXPECT_FALSE(PipeReadMessage(server, message));
    EXPECT_EQ(rtl::GetLastError(), rtl::WAIT_TIMEOUT);
    EXPECT_LT(timer.elapsed(), 2000);
    // Ends the sending loop early, so the join waits for about one more pause at most.
    fin = true;
    client.join();
    PipeCloseServer(server);
}

TEST(Pipes, ClientsLearnTheServersProcessAndCanBeAnswered)
{
    const QString name = uniqueName("pid");
    auto peer = StartPeer({"serve", name, "5000"});
    ASSERT_EQ(ReadPeerLine(*peer), "ready");
    const TPipeHandle client = PipeOpenClient(name);
    ASSERT_NE(client, INVALID_PIPE_HANDLE);
    std::uint32_t pid = 0;
    ASSERT_TRUE(PipeServerProcessId(client, pid));
    // The server is a separate process, so its id can't be confused with the test's own.
    EXPECT_EQ(pid, static_cast<std::uint32_t>(peer->processId()));
    EXPECT_TRUE(PipeWriteMessage(client, "bonjour"));
    EXPECT_EQ(ReadPeerLine(*peer), "message bonjour");
    EXPECT_TRUE(PipeCloseClient(client));
    EXPECT_EQ(FinishPeer(*peer), 0);

    rtl::SetLastError(0);
    // Once the serving process has ended, the name counts as not found.
    EXPECT_EQ(PipeOpenClient(name), INVALID_PIPE_HANDLE);
    EXPECT_EQ(rtl::GetLastError(), rtl::ERROR_FILE_NOT_FOUND);
}

TEST(Pipes, RequestAndAnswerOnOneConnection)
{
    const QString name = uniqueName("answer");
    const TPipeHandle server = PipeCreateServer(name, 2048);
    ASSERT_NE(server, INVALID_PIPE_HANDLE);
    const TPipeHandle client = PipeOpenClient(name);
    ASSERT_TRUE(PipeWaitForClient(server, 1000));
    ASSERT_TRUE(PipeWriteMessage(client, "question"));
    ASSERT_GT(WaitForPipeBytes(server), 0u);
    QByteArray received;
    ASSERT_TRUE(PipeReadMessage(server, received));
    EXPECT_EQ(received, "question");
    // The answer is far larger than the 2048 given when the server was created. It is written
    // before the client reads anything, as both ends run in this thread, so the write must not
    // depend on a reader making progress.
    ASSERT_TRUE(PipeWriteMessage(server, QByteArray(100000, 'r')));
    ASSERT_GT(WaitForPipeBytes(client), 0u);
    ASSERT_TRUE(PipeReadMessage(client, received));
    EXPECT_EQ(received.size(), 100000);
    PipeCloseClient(client);
    PipeCloseServer(server);

    EXPECT_FALSE(PipeWriteMessage(INVALID_PIPE_HANDLE, "x"));
    EXPECT_EQ(rtl::GetLastError(), rtl::ERROR_INVALID_HANDLE);
    EXPECT_FALSE(PipeWriteMessage(server, "x"));  // closed
}

// A server of one unprivileged user, in a folder of its own, at a full name.
class PipePeers : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root to act as other users";
        // Gives each test a folder of its own, so servers of different tests never share a socket
        // path.
        static int counter = 0;
        const QString folder = zeltest::SandboxRoot() + QStringLiteral("/nobody-pipes-%1").arg(++counter);
        QDir().mkpath(folder);
        zeltest::OpenForUnprivileged(folder);
        ASSERT_EQ(chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
        // With mode 0700 and owner 65534, ordinary permissions let only that user into the folder;
        // root and holders of CAP_DAC_OVERRIDE pass regardless.
        chmod(QFile::encodeName(folder).constData(), 0700);
        fName = "/" + folder + "/server";
        fServer = StartPeer({"serve", fName, "1500"}, asUser(65534));
        // The "ready" line means the server is listening, so the tests may connect straight away.
        ASSERT_EQ(ReadPeerLine(*fServer), "ready");
    }
    // Builds the setpriv command line under which a peer is started with the given user and group
    // id and without root's extra groups.
    static QStringList asUser(int uid, bool dacOverride = false)
    {
        QStringList prefix{"setpriv", QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(uid),
                           "--clear-groups"};
        // A process that isn't root loses its capabilities on exec unless they are ambient, and an
        // ambient capability must be inheritable too, hence both options.
        if (dacOverride)
            prefix << "--inh-caps=+dac_override" << "--ambient-caps=+dac_override";
        return prefix;
    }
    QString fName;
    std::unique_ptr<QProcess> fServer;
};

TEST_F(PipePeers, ARootClientIsAccepted)
{
    // This client runs in the test process, thus as root, and the server running as 65534 must
    // accept it although the user ids differ.
    const TPipeHandle client = PipeOpenClient(fName);
    ASSERT_NE(client, INVALID_PIPE_HANDLE);
    EXPECT_TRUE(PipeWriteMessage(client, "INSTALL?Succes=-1"));
    PipeCloseClient(client);
    EXPECT_EQ(ReadPeerLine(*fServer), "message INSTALL?Succes=-1");
    EXPECT_EQ(FinishPeer(*fServer), 0);
}

TEST_F(PipePeers, AClientOfAnotherUserIsRefusedEvenWhenItCanOpenTheSocket)
{
    // The client may pass every file permission: only the server's uid check can stop it.
    auto caps = StartPeer({"caps"}, asUser(65533, true));
    const QString capEff = ReadPeerLine(*caps);
    FinishPeer(*caps);
    bool ok = false;
    const qulonglong bits = capEff.toULongLong(&ok, 16);
    ASSERT_TRUE(ok) << capEff;
    // CAP_DAC_OVERRIDE is capability number 1, so its mask is 2. Without this check the folder's
    // mode alone could stop the client, and the test would pass without reaching the uid check.
    ASSERT_TRUE(bits & (1ull << 1)) << "cap_dac_override missing: " << capEff;

    auto client = StartPeer({"send", fName, "INSTALL?Succes=-1"}, asUser(65533, true));
    // The connection itself succeeds; the refusal happens on the server's side afterwards.
    EXPECT_EQ(ReadPeerLine(*client), "connected");
    FinishPeer(*client);
    // 258 is the number of WAIT_TIMEOUT: the server never counts the foreign client as arrived and
    // goes on waiting until its time runs out.
    EXPECT_EQ(ReadPeerLine(*fServer), "error 258");
    EXPECT_EQ(FinishPeer(*fServer), 2);
}

TEST_F(PipePeers, AClientOfTheServersOwnUserIsAccepted)
{
    // No extra capability is needed here, because 65534 owns the folder.
    auto client = StartPeer({"send", fName, "same-user"}, asUser(65534));
    EXPECT_EQ(ReadPeerLine(*client), "connected");
    EXPECT_EQ(FinishPeer(*client), 0);
    EXPECT_EQ(ReadPeerLine(*fServer), "message same-user");
    EXPECT_EQ(FinishPeer(*fServer), 0);
}
