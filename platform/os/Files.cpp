#include "platform/os/Files.h"

#include "platform/os/Md5.h"
#include "platform/rtl/LastError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <condition_variable>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unistd.h>

namespace os {

namespace {

bool fail() { return rtl::SetLastErrorFromErrno(errno), false; }

// The system's form of a path. A path holding a NUL would silently name a shorter one,
// so it is refused as a bad name.
bool native(const QString &path, QByteArray &out)
{
    if (path.contains(QChar(0)))
        return rtl::SetLastError(rtl::ERROR_INVALID_NAME), false;
    out = QFile::encodeName(path);
    return true;
}

// Closes a descriptor on every path without changing errno.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd()
    {
        if (fd >= 0) {
            const int saved = errno;
            ::close(fd);
            errno = saved;
        }
    }
};

// The wait of a worker fed by a stream of small jobs: with nothing to do it first naps a
// little, so that the next jobs of the stream find it without their producer waking it,
// and sleeps until woken (`asleep` set) only once a nap found nothing.
template <typename Ready>
void NapThenSleep(std::condition_variable &wake, std::unique_lock<std::mutex> &guard, bool &asleep, Ready ready)
{
    if (ready() || wake.wait_for(guard, std::chrono::milliseconds(2), ready))
        return;
    asleep = true;
    wake.wait(guard, ready);
    asleep = false;
}

// Starts writing files' data to disk, so that a later flush of the file system finds
// little left to write. Starting it means handing every page to the disk, work that a
// download or a copy need not wait for: a thread of its own does it. A few files at most
// wait their turn, each on a descriptor of its own; past that, or without the thread, the
// caller does it.
class TWriteback {
public:
    static TWriteback &Instance()
    {
        // Never destroyed: a worker parked at exit, or absent in a forked child, must not
        // be joined. The kernel closes what is left.
        static TWriteback *const instance = new TWriteback;
        return *instance;
    }

    void Start(int fd) { Give(::fcntl(fd, F_DUPFD_CLOEXEC, 0), fd); }

    // Takes `own`, a descriptor of the caller's file that it no longer needs, and closes it
    // once done; `fd` is used when `own` could not be made.
    void Give(int own, int fd)
    {
        {
            std::lock_guard guard(fLock);
            if (own >= 0 && fRunning && fWaiting.size() < kMaxWaiting) {
                // A napping worker comes back for it by itself: the writer does not wait
                // for a wake-up per file.
                if (fAsleep || fWaiting.size() >= kMaxWaiting / 2)
                    fWake.notify_one();
                fWaiting.push_back(own);
                ++fPending;
                return;
            }
        }
        // The caller does it.
        ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        if (own >= 0)
            ::close(own);
    }

    // Waits until every descriptor handed over so far is closed: none of them is then open
    // for writing on a file that gets another name, or is started as a program.
    void WaitIdle()
    {
        std::unique_lock guard(fLock);
        if (fPending > 0)
            fWake.notify_one();
        fIdle.wait(guard, [this] { return fPending == 0; });
    }

private:
    static constexpr std::size_t kMaxWaiting = 16;

    TWriteback()
    {
        try {
            std::thread([this] {
                ::pthread_setname_np(::pthread_self(), "ZELWriteback");
                Run();
            }).detach();
            fRunning = true;
        } catch (const std::system_error &) {
        }
    }

    [[noreturn]] void Run()
    {
        for (;;) {
            int fd;
            {
                std::unique_lock guard(fLock);
                NapThenSleep(fWake, guard, fAsleep, [this] { return !fWaiting.empty(); });
                fd = fWaiting.front();
                fWaiting.pop_front();
            }
            ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
            ::close(fd);
            std::lock_guard guard(fLock);
            if (--fPending == 0)
                fIdle.notify_all();
        }
    }

    std::mutex fLock;
    std::condition_variable fWake, fIdle;
    std::deque<int> fWaiting;
    std::size_t fPending = 0; // handed over and not closed yet
    bool fRunning = false;
    bool fAsleep = false; // waiting to be woken, not napping
};

void startWriteback(int fd)
{
    const int saved = errno;
    TWriteback::Instance().Start(fd);
    errno = saved;
}

// The same for a descriptor the caller is done with: no copy of it to make and close.
void startWritebackAndClose(int fd)
{
    const int saved = errno;
    TWriteback::Instance().Give(fd, fd);
    errno = saved;
}

// Copies from the current positions to the end of `in`, or only `expected` bytes when it
// is known (the caller then checks that the source still has that size); `copied` counts
// the bytes written.
// The process's file-creation mask, read once and without changing it: umask() sets it
// for every thread while it is read.
mode_t creationMask()
{
    static const mode_t mask = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray &line : status.readAll().split('\n'))
                if (line.startsWith("Umask:")) {
                    bool ok = false;
                    const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
                    if (ok)
                        return mode_t(value & 0777);
                }
        return mode_t(0777);  // unknown: every mode is set explicitly
    }();
    return mask;
}

// Replaces what follows `base` in `name` by six unpredictable letters or digits (as mkostemp).
void nextUniqueName(QByteArray &name, qsizetype base)
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::uint64_t state = [] {
        std::uint64_t seed = 0;
        if (::getrandom(&seed, sizeof seed, 0) != sizeof seed)
            seed = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^ std::uint64_t(::gettid());
        return seed;
    }();
    // splitmix64: every call a fresh, well-mixed value from the random seed.
    state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    name.truncate(base);
    for (int i = 0; i < 6; ++i, z /= 62)
        name.append(kLetters[z % 62]);
}

// Creates a file that did not exist, named `name` followed by six unpredictable letters
// or digits, with exactly `mode`: a caller that knows the final mode need not change it
// afterwards.
int createUnique(QByteArray &name, mode_t mode)
{
    const qsizetype base = name.size();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        nextUniqueName(name, base);
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd >= 0 && (mode & creationMask()) != 0 && ::fchmod(fd, mode) != 0) {
            const int saved = errno;
            ::unlink(name.constData());
            ::close(fd);
            errno = saved;
            return -1;
        }
        return fd;
    }
    errno = EEXIST;
    return -1;
}

bool copyBytes(int in, int out, qint64 expected = -1, qint64 *copied = nullptr)
{
    qint64 total = 0;
    const auto done = [&] {
        if (copied)
            *copied = total;
        return true;
    };
    // In the kernel when it can, without a round trip of every byte through this process.
    for (;;) {
        if (expected >= 0 && total >= expected)
            return done();
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (n == 0)
            return done();
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
                return false;
            break;
        }
        total += n;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0)
            return done();
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (ssize_t written = 0; written < n;) {
            const ssize_t w = ::write(out, buffer + written, n - written);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            written += w;
        }
        total += n;
    }
}

// Deletes every entry of the open folder `dirFd`, then nothing else.
bool emptyFolder(int dirFd)
{
    const int listFd = ::dup(dirFd);
    if (listFd < 0)
        return false;
    DIR *dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return false;
    }
    bool ok = true;
    while (dirent *e = ::readdir(dir)) {
        const char *name = e->d_name;
        if (qstrcmp(name, ".") == 0 || qstrcmp(name, "..") == 0)
            continue;
        struct stat st {};
        if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            break;
        }
        if (S_ISDIR(st.st_mode)) {
            Fd child(::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (child.fd < 0 || !emptyFolder(child.fd) || ::unlinkat(dirFd, name, AT_REMOVEDIR) != 0) {
                ok = false;
                break;
            }
        } else if (::unlinkat(dirFd, name, 0) != 0) {
            ok = false;
            break;
        }
    }
    const int saved = errno;
    ::closedir(dir);
    errno = saved;
    return ok;
}

void listInto(const QString &base, const QString &relative, const QRegularExpression &mask, TEntryKind kind,
              bool recursive, bool fullPaths, QStringList &out)
{
    const QString folder = relative.isEmpty() ? base : base + u'/' + relative;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return;
    QStringList subFolders;
    while (dirent *e = ::readdir(dir)) {
        if (qstrcmp(e->d_name, ".") == 0 || qstrcmp(e->d_name, "..") == 0)
            continue;
        const QString name = QFile::decodeName(e->d_name);
        struct stat st {};
        if (::fstatat(::dirfd(dir), e->d_name, &st, 0) != 0 &&
            ::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const bool isFolder = S_ISDIR(st.st_mode);
        const QString rel = relative.isEmpty() ? name : relative + u'/' + name;
        if (isFolder == (kind == TEntryKind::Folders) && mask.match(name).hasMatch())
            out << (fullPaths ? base + u'/' + rel : rel);
        struct stat lst {};
        if (recursive && isFolder && ::fstatat(::dirfd(dir), e->d_name, &lst, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISDIR(lst.st_mode))
            subFolders << rel;
    }
    ::closedir(dir);
    for (const QString &sub : subFolders)
        listInto(base, sub, mask, kind, recursive, fullPaths, out);
}

QRegularExpression maskExpression(QString mask)
{
    if (mask.isEmpty() || mask == QLatin1String("*.*"))
        mask = QStringLiteral("*");
    // "name.*" also matches "name", as Windows does.
    const bool optionalExtension = mask.size() > 2 && mask.endsWith(QLatin1String(".*"));
    if (optionalExtension)
        mask.chop(2);
    QString pattern;
    for (const QChar c : mask) {
        if (c == u'*')
            pattern += QStringLiteral(".*");
        else if (c == u'?')
            pattern += u'.';
        else
            pattern += QRegularExpression::escape(QString(c));
    }
    if (optionalExtension)
        pattern += QStringLiteral("(\\..*)?");
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                              QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
}

QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

// The sums of the files this process received, by file, with what their descriptor said
// of them once complete: a copy of one of them that is still in that state need not read
// it through MD5 again.
struct TArrival {
    off_t size;
    timespec modified, changed;
    QString md5;
};

bool sameTime(const timespec &a, const timespec &b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool unchanged(const struct stat &st, const TArrival &a)
{
    return st.st_size == a.size && sameTime(st.st_mtim, a.modified) && sameTime(st.st_ctim, a.changed);
}

class TArrivals {
public:
    static TArrivals &Instance()
    {
        static TArrivals instance;
        return instance;
    }
    void Remember(const struct stat &st, const QString &md5)
    {
        std::lock_guard guard(fLock);
        fKnown[{st.st_dev, st.st_ino}] = TArrival{st.st_size, st.st_mtim, st.st_ctim, md5};
    }
    bool Known(const struct stat &st, QString &md5)
    {
        std::lock_guard guard(fLock);
        const auto it = fKnown.find({st.st_dev, st.st_ino});
        if (it == fKnown.end() || !unchanged(st, it->second))
            return false;
        md5 = it->second.md5;
        return true;
    }

private:
    struct TIdentityHash {
        std::size_t operator()(const std::pair<dev_t, ino_t> &id) const noexcept
        {
            return std::hash<ino_t>()(id.second) ^ (std::hash<dev_t>()(id.first) * 0x9e3779b97f4a7c15ull);
        }
    };
    std::mutex fLock;
    // Looked up by hash: a run remembers tens of thousands of files.
    std::unordered_map<std::pair<dev_t, ino_t>, TArrival, TIdentityHash> fKnown;
};

// Sums the files as they arrive on a thread of its own, so that receiving the next bytes
// does not wait for the sum of the last ones. What waits is bounded: a writer stops while
// more than kMaxQueued bytes are still to be summed.
} // namespace

struct TSumState {
    TMd5 sum;
    int pending = 0; // jobs queued and not done yet
    qint64 summedHere = 0; // bytes its writer summed itself
    QString md5;
};

namespace {

class TSummer {
public:
    static TSummer &Instance()
    {
        // Never destroyed, as TWriteback.
        static TSummer *const instance = new TSummer;
        return *instance;
    }

    // Queues a copy of the bytes. The first bytes of a file are summed by the caller: for a
    // file of a few KiB, handing them over and waking the thread costs more than the sum.
    // Past that the sum (about 2 us per KiB) would hold up the next request.
    void Add(const std::shared_ptr<TSumState> &state, const char *data, qsizetype size)
    {
        if (size <= 0)
            return;
        std::unique_lock guard(fLock);
        if (state->pending == 0 && state->summedHere + size <= kSummedHere) {
            // Nothing of this file waits: the thread does not touch its sum.
            state->summedHere += size;
            guard.unlock();
            state->sum.Update(data, size);
            return;
        }
        if (fQueued >= kMaxQueued && !fJobs.empty())
            fWake.notify_one();
        fRoom.wait(guard, [this] { return fQueued < kMaxQueued || fJobs.empty(); });
        Queue(guard, {state, QByteArray(data, size), {}, false, false});
    }
    // After the last piece; `remember`: the file to remember the sum for, once it is made.
    void Finish(const std::shared_ptr<TSumState> &state, const struct stat *remember)
    {
        std::unique_lock guard(fLock);
        TJob job{state, QByteArray(), {}, true, remember != nullptr};
        if (remember)
            job.identity = *remember;
        if (state->pending == 0) {
            // All summed already: only the digest to make.
            guard.unlock();
            Run(job);
            return;
        }
        Queue(guard, std::move(job));
    }
    // Waits until the file's sum is made.
    QString Wait(const std::shared_ptr<TSumState> &state)
    {
        std::unique_lock guard(fLock);
        if (state->pending > 0)
            fWake.notify_one();
        fDone.wait(guard, [&] { return state->pending == 0; });
        return state->md5;
    }
    // Waits until everything queued so far is summed and remembered.
    void WaitQueued()
    {
        std::unique_lock guard(fLock);
        const quint64 last = fQueuedCount;
        if (fDoneCount < last)
            fWake.notify_one();
        fDone.wait(guard, [&] { return fDoneCount >= last; });
    }

private:
    static constexpr qint64 kMaxQueued = qint64(8) << 20;
    static constexpr qint64 kSummedHere = 4 * 1024;
    struct TJob {
        std::shared_ptr<TSumState> state;
        QByteArray bytes;
        struct stat identity;
        bool end;
        bool remember;
    };

    TSummer()
    {
        try {
            std::thread([this] {
                ::pthread_setname_np(::pthread_self(), "ZELSum");
                for (;;) {
                    std::unique_lock guard(fLock);
                    NapThenSleep(fWake, guard, fAsleep, [this] { return !fJobs.empty(); });
                    TJob job = std::move(fJobs.front());
                    fJobs.pop_front();
                    fQueued -= job.bytes.size();
                    fRoom.notify_all();
                    guard.unlock();
                    Run(job);
                    guard.lock();
                    Done(job);
                }
            }).detach();
            fRunning = true;
        } catch (const std::system_error &) {
        }
    }

    void Queue(std::unique_lock<std::mutex> &guard, TJob job)
    {
        ++job.state->pending;
        ++fQueuedCount;
        if (!fRunning) {
            // No thread: done at once, by the caller.
            guard.unlock();
            Run(job);
            guard.lock();
            Done(job);
            return;
        }
        fQueued += job.bytes.size();
        fJobs.push_back(std::move(job));
        // A napping thread comes back for it by itself.
        if (fAsleep || fQueued >= kMaxQueued / 2)
            fWake.notify_one();
    }

    // One thread at a time per state: the summing thread, or the caller without it.
    static void Run(TJob &job)
    {
        TSumState &state = *job.state;
        if (!job.end) {
            state.sum.Update(job.bytes);
            return;
        }
        if (state.md5.isEmpty())
            state.md5 = state.sum.HexDigest();
        if (job.remember)
            TArrivals::Instance().Remember(job.identity, state.md5);
    }

    void Done(TJob &job)
    {
        --job.state->pending;
        ++fDoneCount;
        fDone.notify_all();
    }

    std::mutex fLock;
    std::condition_variable fWake, fRoom, fDone;
    std::deque<TJob> fJobs;
    qint64 fQueued = 0;
    quint64 fQueuedCount = 0, fDoneCount = 0;
    bool fRunning = false;
    bool fAsleep = false; // waiting to be woken, not napping
};

bool sameState(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && sameTime(a.st_mtim, b.st_mtim) &&
           sameTime(a.st_ctim, b.st_ctim);
}

enum class TKnownCopy { Copied, StartAgain, Failed };

// Copies a file received by this process whose sum is known, when it stays unchanged all
// along; otherwise both descriptors go back to the start of an empty copy.
TKnownCopy copyKnown(int in, int out, const struct stat &before)
{
    // The copy is fresh: what was written is what it holds.
    struct stat after {};
    qint64 written = -1;
    if (copyBytes(in, out, before.st_size, &written) && ::fstat(in, &after) == 0 && sameState(before, after) &&
        written == before.st_size)
        return TKnownCopy::Copied;
    const bool reset = ::ftruncate(out, 0) == 0 && ::lseek(out, 0, SEEK_SET) == 0 && ::lseek(in, 0, SEEK_SET) == 0;
    return reset ? TKnownCopy::StartAgain : TKnownCopy::Failed;
}

std::atomic<bool> emptyPathLinks{true};

// Gives the file open on `fd` the name `name`. By the descriptor itself where this process
// may (AT_EMPTY_PATH needs CAP_DAC_READ_SEARCH on most kernels), else by its /proc entry,
// which costs a walk through /proc for every file.
int linkDescriptor(int fd, const char *name)
{
    if (emptyPathLinks.load(std::memory_order_relaxed)) {
        if (::linkat(fd, "", AT_FDCWD, name, AT_EMPTY_PATH) == 0)
            return 0;
        // ENOENT is both a refusal and a missing folder: the /proc way tells them apart.
        if (errno != ENOENT && errno != EPERM)
            return -1;
    }
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    const int linked = ::linkat(AT_FDCWD, self, AT_FDCWD, name, AT_SYMLINK_FOLLOW);
    if (linked == 0)
        emptyPathLinks.store(false, std::memory_order_relaxed);
    return linked;
}

// Gives a file this process received, unchanged since and writable by its owner only, a
// second name beginning with `name` instead of copying its bytes: the new name holds the
// very bytes that were summed as they arrived, and they are written to disk once. False,
// with nothing left behind, when that cannot be done (another file system, another owner,
// other names, a change); the caller then copies.
bool linkArrival(int fd, const struct stat &before, QByteArray name, QString &staged)
{
    if (before.st_uid != ::geteuid() || before.st_nlink != 1 || (before.st_mode & 07022) != 0)
        return false;
    // The arrival's own descriptor, open for writing, is closed by the writeback thread: a
    // program installed under the new name could not be started while it is open.
    TWriteback::Instance().WaitIdle();
    // The inode behind the descriptor, not whatever the source's name leads to by now.
    const qsizetype base = name.size();
    bool linked = false;
    for (int attempt = 0; attempt < 1000 && !linked; ++attempt) {
        nextUniqueName(name, base);
        linked = linkDescriptor(fd, name.constData()) == 0;
        if (!linked && errno != EEXIST)
            return false;
    }
    if (!linked)
        return false;
    // The link itself changes the inode's change time; its size, content time and names must not.
    struct stat after {};
    if (::fstat(fd, &after) != 0 || after.st_size != before.st_size || !sameTime(after.st_mtim, before.st_mtim) ||
        after.st_nlink != 2) {
        ::unlink(name.constData());
        return false;
    }
    staged = QFile::decodeName(name);
    return true;
}

} // namespace

bool StageCopyKeepingDates(const QString &source, const QString &target, QString &staged)
{
    QByteArray sourceName, finalName;
    if (!native(source, sourceName) || !native(target, finalName))
        return false;
    Fd in(::open(sourceName.constData(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0)
        return fail();
    struct stat st {};
    if (::fstat(in.fd, &st) != 0)
        return fail();
    if (S_ISDIR(st.st_mode))
        return rtl::SetLastError(rtl::ERROR_ACCESS_DENIED), false;
    QByteArray tmpName = finalName + ".zelcopy.XXXXXX";
    Fd out(::mkostemp(tmpName.data(), O_CLOEXEC));
    if (out.fd < 0 && errno == ENOENT)  // the target's folder is missing
        return rtl::SetLastError(rtl::ERROR_PATH_NOT_FOUND), false;
    if (out.fd < 0)
        return fail();
    const timespec times[2] = {st.st_atim, st.st_mtim};
    if (!copyBytes(in.fd, out.fd) || ::fchmod(out.fd, st.st_mode & 07777) != 0 || ::futimens(out.fd, times) != 0) {
        const int saved = errno;
        ::unlink(tmpName.constData());
        errno = saved;
        return fail();
    }
    startWriteback(out.fd);
    staged = QFile::decodeName(tmpName);
    return true;
}

bool StageCheckedCopy(const QString &source, const QString &target, QString &staged, qint64 &size, QString &md5,
                      bool writeback, bool shareArrived)
{
    QByteArray sourceName, finalName;
    if (!native(source, sourceName) || !native(target, finalName))
        return false;
    // O_NONBLOCK: a FIFO planted in place of the file must not hold the deployment.
    Fd in(::open(sourceName.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (in.fd < 0)
        return errno == ELOOP ? (rtl::SetLastError(rtl::ERROR_ACCESS_DENIED), false) : fail();
    struct stat st {};
    if (::fstat(in.fd, &st) != 0)
        return fail();
    if (!S_ISREG(st.st_mode))
        return rtl::SetLastError(rtl::ERROR_ACCESS_DENIED), false;
    QString known;
    TSummer::Instance().WaitQueued();
    const bool arrived = TArrivals::Instance().Known(st, known);
    QByteArray tmpName = finalName + ".zelcopy.";
    if (arrived && shareArrived && linkArrival(in.fd, st, tmpName, staged)) {
        size = st.st_size;
        md5 = known;
        return true;
    }
    Fd out(createUnique(tmpName, SafeInstalledMode(st.st_mode)));
    if (out.fd < 0 && errno == ENOENT)
        return rtl::SetLastError(rtl::ERROR_PATH_NOT_FOUND), false;
    if (out.fd < 0)
        return fail();
    TMd5 sum;
    qint64 total = 0;
    bool ok = true;
    bool summed = true;
    if (arrived) {
        const TKnownCopy copy = copyKnown(in.fd, out.fd, st);
        summed = copy == TKnownCopy::StartAgain;
        ok = copy != TKnownCopy::Failed;
        if (copy == TKnownCopy::Copied)
            total = st.st_size;
        else
            known.clear();
    }
    char buffer[65536];
    while (ok && summed) {
        const ssize_t n = ::read(in.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        sum.Update(buffer, n);
        total += n;
        for (ssize_t done = 0; ok && done < n;) {
            const ssize_t w = ::write(out.fd, buffer + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            ok = w > 0;
            done += ok ? w : 0;
        }
    }
    const timespec times[2] = {st.st_atim, st.st_mtim};
    if (!ok || ::futimens(out.fd, times) != 0) {
        const int saved = errno;
        ::unlink(tmpName.constData());
        errno = saved;
        return fail();
    }
    if (writeback)
        startWriteback(out.fd);
    staged = QFile::decodeName(tmpName);
    size = total;
    md5 = known.isEmpty() ? sum.HexDigest() : known;
    return true;
}

namespace {
std::atomic<bool> unnamedArrivals{true};
}

void AllowUnnamedArrivals(bool allow) { unnamedArrivals.store(allow, std::memory_order_relaxed); }

TArrivingFile::TArrivingFile() = default;
TArrivingFile::~TArrivingFile() { Abandon(); }

bool TArrivingFile::Open(const QString &target, const QString &staging)
{
    Abandon();
    QByteArray folder;
    if (!native(target, fTarget) || !native(staging, folder))
        return false;
    // Made with the mode it keeps once in place.
    fFd = -1;
    fUnnamed = false;
    fTemporary.clear();
    // Without a name until it is whole: no folder changes before the file appears in place.
    const qsizetype slash = fTarget.lastIndexOf('/');
    if (slash > 0 && unnamedArrivals.load(std::memory_order_relaxed)) {
        fFd = ::open(fTarget.left(slash).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
        if (fFd >= 0 && (0644 & creationMask()) != 0 && ::fchmod(fFd, 0644) != 0) {
            ::close(fFd);
            fFd = -1;
        }
        fUnnamed = fFd >= 0;
    }
    if (fFd < 0 && !folder.isEmpty()) {
        const QByteArray name = folder + "/" + fTarget.mid(fTarget.lastIndexOf('/') + 1) + ".zelpart.";
        fTemporary = name;
        fFd = createUnique(fTemporary, 0644);
        if (fFd < 0 && errno == ENOENT && (::mkdir(folder.constData(), 0700) == 0 || errno == EEXIST)) {
            fTemporary = name;
            fFd = createUnique(fTemporary, 0644);
        }
    }
    if (fFd < 0) {
        // Beside the target, where it is sure to be on the same file system.
        fTemporary = fTarget + ".zelpart.";
        fFd = createUnique(fTemporary, 0644);
    }
    if (fFd < 0)
        return fail();
    fSize = 0;
    fCommitted = false;
    fFinishQueued = false;
    fMd5.clear();
    fSum = std::make_shared<TSumState>();
    return true;
}

bool TArrivingFile::Write(const char *data, qsizetype size)
{
    if (fFd < 0 || fCommitted)
        return rtl::SetLastError(rtl::ERROR_INVALID_HANDLE), false;
    for (qsizetype done = 0; done < size;) {
        const ssize_t w = ::write(fFd, data + done, size_t(size - done));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return rtl::SetLastErrorFromErrno(w < 0 ? errno : EIO), false;
        done += w;
    }
    TSummer::Instance().Add(fSum, data, size);
    fSize += size;
    return true;
}

QString TArrivingFile::Md5()
{
    if (fSum && fMd5.isEmpty()) {
        if (!fFinishQueued) {
            TSummer::Instance().Finish(fSum, nullptr);
            fFinishQueued = true;
        }
        fMd5 = TSummer::Instance().Wait(fSum);
    }
    return fMd5;
}

bool TArrivingFile::Commit()
{
    if (fFd < 0 || fCommitted)
        return rtl::SetLastError(rtl::ERROR_INVALID_HANDLE), false;
    if (fUnnamed) {
        if (!NameUnnamed()) {
            const int saved = errno;
            Abandon();
            errno = saved;
            return fail();
        }
        fCommitted = true;
        return true;
    }
    if (::rename(fTemporary.constData(), fTarget.constData()) != 0 && (errno != EXDEV || !MoveBesideTarget())) {
        const int saved = errno;
        Abandon();
        errno = saved;
        return fail();
    }
    fCommitted = true;
    // Written back once this object lets the file go (Abandon), on the descriptor it holds.
    return true;
}

// The unnamed file gets the target's name: at once when there is none yet, else under a
// temporary name renamed over the old file, so that the target is always whole.
bool TArrivingFile::NameUnnamed()
{
    if (linkDescriptor(fFd, fTarget.constData()) == 0)
        return true;
    if (errno != EEXIST)
        return MoveBesideTarget(); // no /proc: its bytes are copied
    QByteArray beside = fTarget + ".zelpart.";
    const qsizetype base = beside.size();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        nextUniqueName(beside, base);
        if (linkDescriptor(fFd, beside.constData()) == 0) {
            if (::rename(beside.constData(), fTarget.constData()) == 0)
                return true;
            const int saved = errno;
            ::unlink(beside.constData());
            errno = saved;
            return false;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// The staging folder lies on another file system after all (or the unnamed file cannot be
// linked): the bytes go into a temporary beside the target, which is then renamed over it.
bool TArrivingFile::MoveBesideTarget()
{
    QByteArray beside = fTarget + ".zelpart.";
    const int fd = createUnique(beside, 0644);
    if (fd < 0)
        return false;
    if (::lseek(fFd, 0, SEEK_SET) != 0 || !copyBytes(fFd, fd) || ::rename(beside.constData(), fTarget.constData()) != 0) {
        const int saved = errno;
        ::unlink(beside.constData());
        ::close(fd);
        errno = saved;
        return false;
    }
    if (!fUnnamed)
        ::unlink(fTemporary.constData());
    ::close(fFd);
    fFd = fd;
    fTemporary = beside;
    fUnnamed = false;
    return true;
}

void TArrivingFile::RememberDigest()
{
    struct stat st {};
    if (!fCommitted || fFd < 0 || ::fstat(fFd, &st) != 0 || !S_ISREG(st.st_mode))
        return;
    if (!fMd5.isEmpty()) {
        TArrivals::Instance().Remember(st, fMd5);
        return;
    }
    // Remembered by the summing thread once the sum is made; the next checked copy waits for it.
    TSummer::Instance().Finish(fSum, &st);
    fFinishQueued = true;
}

void TArrivingFile::Abandon()
{
    if (fFd < 0)
        return;
    const int saved = errno;
    if (fCommitted) {
        startWritebackAndClose(fFd);
    } else {
        if (!fUnnamed)
            ::unlink(fTemporary.constData());
        ::close(fFd);
    }
    fFd = -1;
    errno = saved;
}

bool SyncFileSystemOf(const QString &path)
{
    QByteArray name;
    if (!native(path, name))
        return false;
    Fd fd(::open(name.constData(), O_RDONLY | O_CLOEXEC));
    if (fd.fd < 0)
        return fail();
    return ::syncfs(fd.fd) == 0 || fail();
}

bool CommitStaged(const QString &staged, const QString &target)
{
    QByteArray stagedName, finalName;
    if (!native(staged, stagedName) || !native(target, finalName))
        return false;
    if (::rename(stagedName.constData(), finalName.constData()) != 0) {
        const int saved = errno;
        ::unlink(stagedName.constData());
        errno = saved;
        return fail();
    }
    return true;
}

bool ReplaceFileUnflushed(const QString &target, const QByteArray &bytes)
{
    QByteArray finalName;
    if (!native(target, finalName))
        return false;
    QByteArray tmpName = finalName + ".zelcopy.XXXXXX";
    Fd out(::mkostemp(tmpName.data(), O_CLOEXEC));
    if (out.fd < 0)
        return fail();
    bool ok = ::fchmod(out.fd, 0644) == 0;
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const ssize_t w = ::write(out.fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (w < 0 && errno == EINTR)
            continue;
        ok = w > 0;
        done += w > 0 ? w : 0;
    }
    if (!ok) {
        const int saved = errno;
        ::unlink(tmpName.constData());
        errno = saved;
        return fail();
    }
    startWriteback(out.fd);
    return CommitStaged(QFile::decodeName(tmpName), target);
}

bool CopyFileKeepingDates(const QString &source, const QString &target)
{
    QString staged;
    if (!StageCopyKeepingDates(source, target, staged))
        return false;
    QByteArray stagedName;
    native(staged, stagedName);
    Fd out(::open(stagedName.constData(), O_RDONLY | O_CLOEXEC));
    if (out.fd < 0 || ::fsync(out.fd) != 0) {
        const int saved = errno;
        ::unlink(stagedName.constData());
        errno = saved;
        return fail();
    }
    return CommitStaged(staged, target);
}

bool WriteAll(int fd, const QByteArray &bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += n;
    }
    return true;
}

bool TKnownFolders::Make(const QString &folder)
{
    if (fKnown.contains(folder))
        return true;
    // The folder itself by mkdir, so that "made" means that no one had made it before.
    const QByteArray name = QFile::encodeName(folder);
    bool made = ::mkdir(name.constData(), 0777) == 0;
    if (!made && errno == ENOENT && QDir().mkpath(QFileInfo(folder).absolutePath()))
        made = ::mkdir(name.constData(), 0777) == 0;
    if (!made && !QFileInfo(folder).isDir())
        return rtl::SetLastError(rtl::ERROR_PATH_NOT_FOUND), false;
    fKnown.insert(folder);
    if (made)
        fMade.insert(folder);
    return true;
}

bool MoveToTrash(const QString &path)
{
    QByteArray name;
    if (!native(path, name))
        return false;
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return rtl::SetLastError(rtl::ERROR_FILE_NOT_FOUND), false;
    if (QFile::moveToTrash(path))
        return true;
    return rtl::SetLastError(rtl::ERROR_ACCESS_DENIED), false;
}

bool RemoveTree(const QString &folder)
{
    // A trailing "/" would make lstat follow a link given as the folder.
    QByteArray name;
    if (!native(withoutTrailingSlash(folder), name))
        return false;
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0)
        return fail();
    if (!S_ISDIR(st.st_mode))
        return ::unlink(name.constData()) == 0 || fail();
    Fd dir(::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir.fd < 0 || !emptyFolder(dir.fd) || ::rmdir(name.constData()) != 0)
        return fail();
    return true;
}

bool MatchesMask(const QString &name, const QString &mask) { return maskExpression(mask).match(name).hasMatch(); }

bool ListEntries(const QString &folder, const QString &mask, TEntryKind kind, bool recursive, bool fullPaths,
                 QStringList &out)
{
    const QString base = withoutTrailingSlash(folder);
    QByteArray name;
    if (!native(base, name))
        return false;
    DIR *probe = ::opendir(name.constData());
    if (!probe)
        return fail();
    ::closedir(probe);
    listInto(base, QString(), maskExpression(mask), kind, recursive, fullPaths, out);
    return true;
}

bool ModificationTime(const QString &path, QDateTime &instant)
{
    QByteArray name;
    if (!native(path, name))
        return false;
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return fail();
    instant = QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
    return true;
}

bool CreateNewFile(const QString &path, int mode)
{
    QByteArray name;
    if (!native(path, name))
        return false;
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return fail();
    ::close(fd);
    return true;
}

bool RestrictToOwner(const QString &path)
{
    QByteArray name;
    if (!native(path, name))
        return false;
    Fd fd(::open(name.constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (fd.fd < 0)
        return fail();
    struct stat st {};
    if (::fstat(fd.fd, &st) != 0)
        return fail();
    if (!S_ISREG(st.st_mode))
        return rtl::SetLastError(rtl::ERROR_ACCESS_DENIED), false;
    return ::fchmod(fd.fd, st.st_mode & 0600) == 0 || fail();
}

bool DeleteFile(const QString &path)
{
    QByteArray name;
    return native(path, name) && (::unlink(name.constData()) == 0 || fail());
}

bool RenameFile(const QString &from, const QString &to)
{
    QByteArray fromName, toName;
    return native(from, fromName) && native(to, toName) && (::rename(fromName.constData(), toName.constData()) == 0 || fail());
}

} // namespace os
