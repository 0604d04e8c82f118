/*
 * Carries messages between processes over Unix-domain stream sockets behind a handle interface
 * that reports Windows error codes. A server is created on a name, waits for a client, exchanges
 * data and disconnects before waiting for the next; a client opens the same name and shares the
 * read and write functions. Handles are the descriptors themselves, registered in two maps under
 * one mutex that is not held while waiting or transferring. A message ends where its sender shuts
 * down its writing side, so one connection carries one message each way.
 */
#include "platform/os/Pipes.h"

#include "platform/os/SpecialFolders.h"
#include "platform/rtl/LastError.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <set>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace os {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kProbeMs = 100;
constexpr int kConnectMs = 2000;
constexpr qsizetype kMaxMessage = 16 * 1024 * 1024;
const QString kLocalPrefix = QStringLiteral("//./pipe/");

std::atomic<int> gIdleTimeout{5000};

// One listening socket with at most one accepted client; -1 in Client means nobody is connected.
// Device and Inode are those of the socket file as bound, for PipeCloseServer to compare.
struct TServer {
    QString Path;
    dev_t Device = 0;
    ino_t Inode = 0;
    int LockFd = -1;
    int Client = -1;
    Clock::time_point ConnectedAt;
};

// Guards both maps below. The mutex is not recursive, so code holding it must call dataFd, not
// lockedDataFd.
std::mutex gMutex;
std::map<TPipeHandle, TServer> gServers;
std::set<TPipeHandle> gClients;

bool fail(rtl::DWORD code)
{
    rtl::SetLastError(code);
    return false;
}

bool failErrno(int err)
{
    rtl::SetLastErrorFromErrno(err);
    return false;
}

// A folder that we own, that is no link and that nobody else may enter.
bool ensurePrivateFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    if (lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    // Mode 0755 leaves 0055 after the mask, so the folder is tightened to 0700; 0700 leaves 0 and
    // needs no change.
    return (st.st_mode & 0077) == 0 || chmod(native.constData(), 0700) == 0;
}

bool fillAddress(const QString &path, sockaddr_un &address)
{
    const QByteArray native = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    // The name must leave room for the terminating NUL, which the zeroed structure supplies: with
    // Linux's 108-byte sun_path, 107 bytes fit and 108 are refused.
    if (native.isEmpty() || native.size() >= static_cast<qsizetype>(sizeof(address.sun_path)))
        return false;
    memcpy(address.sun_path, native.constData(), native.size());
    return true;
}

int newSocket() { return socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0); }

// Blocking connect bounded by SO_SNDTIMEO (a listener with a full backlog makes it wait).
int connectTo(const QString &path, int timeoutMs, int &err)
{
    sockaddr_un address;
    if (!fillAddress(path, address)) {
        err = ENAMETOOLONG;
        return -1;
    }
    const int fd = newSocket();
    if (fd < 0) {
        err = errno;
        return -1;
    }
    // 2000 ms becomes 2 seconds and 0 microseconds, 100 ms becomes 0 and 100000. A zero time-out
    // would mean no limit.
    timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    while (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        if (errno == EINTR)
            continue;
        err = errno;
        close(fd);
        return -1;
    }
    // Switched only after connecting, since the send time-out bounds connect just on a blocking
    // socket; from here on, transfers must return EAGAIN so that awaitPeer does the waiting.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

int remainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Never negative, because poll takes a negative time-out as waiting for ever.
    return left > 0 ? static_cast<int>(left) : 0;
}

// poll() for `events`, restarted after signals; 0 on time-out.
int waitFor(int fd, short events, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pollfd p{fd, events, 0};
        const int rc = poll(&p, 1, remainingMs(deadline));
        if (rc < 0 && errno == EINTR)
            continue;
        return rc < 0 ? -1 : rc;
    }
}

// A whole message within twice the idle time-out: a peer that trickles a byte now and then
// stays within the idle time-out and must not hold its reader for ever.
Clock::time_point messageDeadline() { return Clock::now() + 2 * std::chrono::milliseconds(gIdleTimeout.load()); }

// After a transfer that would block: waits for the peer within the idle time-out and the
// message's deadline. False with the last error set on a real failure (errno of the
// transfer) or on time-out.
bool awaitPeer(int fd, short events, Clock::time_point deadline)
{
    // Reads the errno of the failed transfer, so no other system call may come between the two.
    if (errno != EAGAIN && errno != EWOULDBLOCK)
        return failErrno(errno);
    // With the default idle time-out of 5000 ms the message deadline is 10000 ms: a wait that
    // starts after 8000 ms gets the remaining 2000, not 5000.
    const int rc = waitFor(fd, events, std::min(gIdleTimeout.load(), remainingMs(deadline)));
    if (rc == 0)
        return fail(rtl::WAIT_TIMEOUT);
    return rc > 0 || failErrno(errno);
}

bool peerAllowed(int fd)
{
    ucred cred{};
    socklen_t size = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0)
        return false;
    return cred.uid == geteuid() || cred.uid == 0;
}

// The descriptor that carries data for a handle: a server's client, or the client itself.
int dataFd(TPipeHandle handle, TServer **server = nullptr)
{
    const auto it = gServers.find(handle);
    if (it != gServers.end()) {
        if (server)
            *server = &it->second;
        if (it->second.Client < 0) {
            rtl::SetLastError(rtl::ERROR_PIPE_NOT_CONNECTED);
            return -1;
        }
        return it->second.Client;
    }
    if (gClients.count(handle))
        return static_cast<int>(handle);
    rtl::SetLastError(rtl::ERROR_INVALID_HANDLE);
    return -1;
}

int lockedDataFd(TPipeHandle handle)
{
    std::lock_guard lock(gMutex);
    return dataFd(handle);
}

// Neither waits nor consumes data. A peer that only shut down its writing side shows as readable
// with a zero-length read, which the hang-up flags alone would miss.
bool peerHasClosed(int fd)
{
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0)
        return false;
    if (p.revents & (POLLHUP | POLLERR))
        return true;
    char byte;
    return (p.revents & POLLIN) && recv(fd, &byte, 1, MSG_PEEK) == 0;
}

} // namespace

int PipeIdleTimeout() { return gIdleTimeout; }
void SetPipeIdleTimeout(int milliseconds) { gIdleTimeout = milliseconds; }

QString PipeFolder()
{
    // The runtime folder counts only when it is an absolute path that we own, closed to group and
    // others. Both ends must arrive at the same base to meet under a local name.
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    struct stat st {};
    if (base.isEmpty() || !base.startsWith(u'/') || stat(QFile::encodeName(base).constData(), &st) != 0
        || st.st_uid != geteuid() || (st.st_mode & 0077) != 0)
        base = SpecialFolder(TSpecialFolder::Temp);
    if (base.isEmpty())
        return {};
    const QString folder = base + QStringLiteral("/zel-pipes");
    return ensurePrivateFolder(folder) ? folder : QString();
}

QString PipeSocketPath(const QString &name)
{
    QString path;
    // The local prefix itself begins with two slashes, so it is tested first. "//./pipe/abc" and
    // plain "abc" both become "abc" in PipeFolder; "//run/x/abc" is a full name and loses one
    // slash, giving "/run/x/abc".
    if (name.startsWith(kLocalPrefix) || !name.startsWith(QLatin1String("//"))) {
        const QString local = name.startsWith(kLocalPrefix) ? name.mid(kLocalPrefix.size()) : name;
        if (local.isEmpty() || local.contains(u'/') || local.contains(QChar(0)) || local == u"." || local == u"..") {
            rtl::SetLastError(rtl::ERROR_INVALID_NAME);
            return {};
        }
        const QString folder = PipeFolder();
        if (folder.isEmpty()) {
            rtl::SetLastError(rtl::ERROR_PATH_NOT_FOUND);
            return {};
        }
        path = folder + u'/' + local;
    } else {
        path = name.mid(1);
    }
    sockaddr_un address;
    if (!fillAddress(path, address)) {
        rtl::SetLastError(rtl::ERROR_INVALID_NAME);
        return {};
    }
    return path;
}

// The inverse of the full-name case in PipeSocketPath: "/run/x/abc" becomes "//run/x/abc", which
// resolves without consulting PipeFolder again.
QString PipeFullName(const QString &name)
{
    const QString path = PipeSocketPath(name);
    return path.isEmpty() ? QString() : u'/' + path;
}

TPipeHandle PipeCreateServer(const QString &name, int bufferSize)
{
    const QString path = PipeSocketPath(name);
    if (path.isEmpty())
        return INVALID_PIPE_HANDLE;
    const QByteArray native = QFile::encodeName(path);

    // Held for the server's life: a second server learns at once that the name is taken,
    // and two servers starting together cannot both find the same socket stale.
    const int lockFd = open((native + ".lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // The kernel drops the lock when its descriptor closes, so a crashed server does not leave the
    // name taken.
    if (lockFd >= 0 && flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        close(lockFd);
        fail(rtl::ERROR_ALREADY_EXISTS);
        return INVALID_PIPE_HANDLE;
    }
    // Later failures must release the lock, or this process would keep the name blocked.
    auto giveUp = [&](rtl::DWORD code) {
        if (lockFd >= 0)
            close(lockFd);
        fail(code);
        return INVALID_PIPE_HANDLE;
    };

    struct stat st {};
    if (lstat(native.constData(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode))
            return giveUp(rtl::ERROR_ACCESS_DENIED);
        int err = 0;
        // A socket file outlives a server that died, so only a short connect shows whether someone
        // listens.
        const int probe = connectTo(path, kProbeMs, err);
        if (probe >= 0) {
            close(probe);
            return giveUp(rtl::ERROR_ALREADY_EXISTS);
        }
        // A listener too busy to answer is alive: only a refused connection means stale.
        if (err == ECONNREFUSED)
            unlink(native.constData());
        else if (err == EACCES || err == EPERM)
            return giveUp(rtl::ERROR_ACCESS_DENIED);
        else if (err != ENOENT)
            return giveUp(rtl::ERROR_ALREADY_EXISTS);
    }

    sockaddr_un address;
    fillAddress(path, address);
    const int fd = newSocket();
    if (fd < 0)
        return giveUp(rtl::WindowsCodeFromErrno(errno));
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        const int err = errno;
        close(fd);
        return giveUp(err == EADDRINUSE ? rtl::ERROR_ALREADY_EXISTS : rtl::WindowsCodeFromErrno(err));
    }
    // Until listen runs, connects are refused, so the 0600 mode is in place before a first client
    // can get in. The lstat fetches the identity stored below.
    if (chmod(native.constData(), 0600) != 0 || listen(fd, 16) != 0 || lstat(native.constData(), &st) != 0) {
        const int err = errno;
        unlink(native.constData());
        close(fd);
        return giveUp(rtl::WindowsCodeFromErrno(err));
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    if (bufferSize > 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof bufferSize);

    std::lock_guard lock(gMutex);
    TServer &server = gServers[fd];
    server.Path = path;
    server.Device = st.st_dev;
    server.Inode = st.st_ino;
    server.LockFd = lockFd;
    rtl::SetLastError(rtl::ERROR_SUCCESS);
    return fd;
}

bool PipeWaitForClient(TPipeHandle handle, int timeoutMs)
{
    {
        std::lock_guard lock(gMutex);
        const auto it = gServers.find(handle);
        if (it == gServers.end())
            return fail(rtl::ERROR_INVALID_HANDLE);
        // A client still connected is kept and counts as success; PipeDisconnect must come first
        // to get a new one.
        if (it->second.Client >= 0)
            return true;
    }
    const int listener = static_cast<int>(handle);
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        // Tried before the deadline is looked at, so a time-out of 0, or a negative one, still
        // picks up a client already queued.
        const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client >= 0) {
            if (!peerAllowed(client)) {
                close(client);
                continue;
            }
            std::lock_guard lock(gMutex);
            // Looked up again because the mutex was free during the wait and the server may have
            // been closed meanwhile.
            const auto it = gServers.find(handle);
            if (it == gServers.end()) {
                close(client);
                return fail(rtl::ERROR_INVALID_HANDLE);
            }
            it->second.Client = client;
            it->second.ConnectedAt = Clock::now();
            return true;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return failErrno(errno);
        const int left = remainingMs(deadline);
        if (left == 0 || waitFor(listener, POLLIN, left) == 0)
            return fail(rtl::WAIT_TIMEOUT);
    }
}

bool PipeDisconnect(TPipeHandle handle)
{
    std::lock_guard lock(gMutex);
    const auto it = gServers.find(handle);
    if (it == gServers.end())
        return fail(rtl::ERROR_INVALID_HANDLE);
    if (it->second.Client >= 0) {
        close(it->second.Client);
        it->second.Client = -1;
    }
    return true;
}

bool PipeCloseServer(TPipeHandle handle)
{
    std::lock_guard lock(gMutex);
    const auto it = gServers.find(handle);
    if (it == gServers.end())
        return fail(rtl::ERROR_INVALID_HANDLE);
    TServer &server = it->second;
    if (server.Client >= 0)
        close(server.Client);
    // Remove only our own socket: a later server may have bound the name again.
    const QByteArray native = QFile::encodeName(server.Path);
    struct stat st {};
    if (lstat(native.constData(), &st) == 0 && st.st_dev == server.Device && st.st_ino == server.Inode)
        unlink(native.constData());
    // Released only after the socket file is dealt with, so that the next server to take the lock
    // does not lose its fresh socket here. The lock file itself stays.
    if (server.LockFd >= 0)
        close(server.LockFd);
    // Erased before the listener closes, because the kernel may give the same number to a new
    // server at once.
    gServers.erase(it);
    return close(static_cast<int>(handle)) == 0 || failErrno(errno);
}

TPipeHandle PipeOpenClient(const QString &name)
{
    const QString path = PipeSocketPath(name);
    if (path.isEmpty())
        return INVALID_PIPE_HANDLE;
    int err = 0;
    const int fd = connectTo(path, kConnectMs, err);
    if (fd < 0) {
        switch (err) {
        // A refused connection means a socket file with nobody listening, which to the caller is
        // the same as no pipe.
        case ENOENT:
        case ECONNREFUSED: fail(rtl::ERROR_FILE_NOT_FOUND); break;
        // connect reports the expired send time-out as EAGAIN: a server exists, but its queue
        // stayed full for kConnectMs.
        case EAGAIN:
        case EINPROGRESS:
        case ETIMEDOUT: fail(rtl::ERROR_PIPE_BUSY); break;
        default: failErrno(err);
        }
        return INVALID_PIPE_HANDLE;
    }
    std::lock_guard lock(gMutex);
    gClients.insert(fd);
    rtl::SetLastError(rtl::ERROR_SUCCESS);
    return fd;
}

bool PipeCloseClient(TPipeHandle handle)
{
    std::lock_guard lock(gMutex);
    if (!gClients.erase(handle))
        return fail(rtl::ERROR_INVALID_HANDLE);
    return close(static_cast<int>(handle)) == 0 || failErrno(errno);
}

// When this returns 0 the last error tells why: ERROR_SUCCESS for nothing yet, ERROR_BROKEN_PIPE
// for a peer that has closed, WAIT_TIMEOUT for a server whose client connected longer ago than the
// idle time-out.
std::uint32_t PipeBytesAvailable(TPipeHandle handle)
{
    std::lock_guard lock(gMutex);
    TServer *server = nullptr;
    const int fd = dataFd(handle, &server);
    if (fd < 0)
        return 0;
    int count = 0;
    if (ioctl(fd, FIONREAD, &count) != 0) {
        failErrno(errno);
        return 0;
    }
    if (count > 0) {
        rtl::SetLastError(rtl::ERROR_SUCCESS);
        return static_cast<std::uint32_t>(count);
    }
    if (peerHasClosed(fd))
        rtl::SetLastError(rtl::ERROR_BROKEN_PIPE);
    else if (server && Clock::now() - server->ConnectedAt > std::chrono::milliseconds(gIdleTimeout.load()))
        rtl::SetLastError(rtl::WAIT_TIMEOUT);
    else
        rtl::SetLastError(rtl::ERROR_SUCCESS);
    return 0;
}

// Returns success only once the sender has shut down its side. On failure `message` keeps its old
// value, and what was received up to then is lost.
bool PipeReadMessage(TPipeHandle handle, QByteArray &message)
{
    const int fd = lockedDataFd(handle);
    if (fd < 0)
        return false;
    int count = 0;
    if (ioctl(fd, FIONREAD, &count) != 0)
        return failErrno(errno);
    // Does not wait for a first byte; an empty buffer gives ERROR_NO_DATA whether the peer is slow
    // or gone.
    if (count == 0)
        return fail(rtl::ERROR_NO_DATA);
    QByteArray data;
    char buffer[16384];
    const Clock::time_point deadline = messageDeadline();
    for (;;) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            data.append(buffer, n);
            if (data.size() > kMaxMessage)
                return fail(rtl::ERROR_MORE_DATA);
            continue;
        }
        if (n == 0)
            break;
        if (errno == EINTR)
            continue;
        if (!awaitPeer(fd, POLLIN, deadline))
            return false;
    }
    message = data;
    rtl::SetLastError(rtl::ERROR_SUCCESS);
    return true;
}

// An empty message sends no bytes and only closes the writing side. Afterwards a reply can still
// be read, but another non-empty write on this connection fails.
bool PipeWriteMessage(TPipeHandle handle, const QByteArray &message)
{
    const int fd = lockedDataFd(handle);
    if (fd < 0)
        return false;
    qsizetype sent = 0;
    const Clock::time_point deadline = messageDeadline();
    while (sent < message.size()) {
        // MSG_NOSIGNAL turns a closed peer into EPIPE instead of a SIGPIPE, which by default would
        // end the process.
        const ssize_t n = send(fd, message.constData() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A send of nothing sets no errno, so it is made to look like a full buffer for awaitPeer.
        if (n == 0)
            errno = EAGAIN;
        if (!awaitPeer(fd, POLLOUT, deadline))
            return false;
    }
    // The end of our direction marks the end of the message for the reader.
    shutdown(fd, SHUT_WR);
    rtl::SetLastError(rtl::ERROR_SUCCESS);
    return true;
}

bool PipeServerProcessId(TPipeHandle handle, std::uint32_t &pid)
{
    std::lock_guard lock(gMutex);
    if (gServers.count(handle)) {
        pid = static_cast<std::uint32_t>(getpid());
        return true;
    }
    if (!gClients.count(handle))
        return fail(rtl::ERROR_INVALID_HANDLE);
    // On a client's socket the kernel holds the identity recorded when the server called listen,
    // so the server need not answer anything.
    ucred cred{};
    socklen_t size = sizeof cred;
    if (getsockopt(static_cast<int>(handle), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0)
        return failErrno(errno);
    pid = static_cast<std::uint32_t>(cred.pid);
    return true;
}

} // namespace os
