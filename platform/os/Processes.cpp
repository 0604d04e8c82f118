/*
 * Builds a picture of running processes from text files and links under /proc, and starts or kills
 * processes through POSIX calls. Nothing is cached: each query opens /proc again, so a process can
 * end between two reads of the same entry, and a failed read simply yields an empty value. A
 * started child is handed to a detached thread that collects its exit status into a state block
 * shared with the spawning call, which may wait on that block or return at once.
 */
#include "platform/os/Processes.h"

#include "platform/rtl/LastError.h"
#include "platform/rtl/MainThread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <system_error>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace os {

namespace {

QByteArray procFile(TProcessId pid, const char *name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Fields of /proc/<pid>/stat after the command name, which may itself hold blanks and ")".
QList<QByteArray> statFields(TProcessId pid)
{
    // Cutting at the last ")" keeps a hostile name from shifting the fields: "42 (a) b) S 1 42 42"
    // gives "S", "1", "42", "42", so index 0 is the state, 1 the parent and 3 the session.
    const QByteArray stat = procFile(pid, "stat");
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return {};
    return stat.mid(close + 2).split(' ');
}

// No fields means that stat could not be read, which counts as gone. A zombie still has its /proc
// folder, so the folder's existence alone would not do.
bool isZombieOrGone(TProcessId pid)
{
    const QList<QByteArray> fields = statFields(pid);
    return fields.isEmpty() || fields[0] == "Z" || fields[0] == "X";
}

QString fileName(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

void addName(QStringList &names, const QString &name)
{
    if (!name.isEmpty() && !names.contains(name))
        names << name;
}

} // namespace

QString ProcessExePath(TProcessId pid)
{
    const QString link = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    if (link.isEmpty())
        return {};
    static const QString deleted = QStringLiteral(" (deleted)");
    return link.endsWith(deleted) ? link.chopped(deleted.size()) : link;
}

std::uint32_t ProcessSession(TProcessId pid)
{
    bool ok = false;
    const std::uint32_t audit = procFile(pid, "sessionid").trimmed().toUInt(&ok);
    // An audit id of 0xFFFFFFFF is the kernel's mark for "not set"; that value, 0 and an
    // unreadable file all fall through to the session field of stat.
    if (ok && audit != 0 && audit != 0xFFFFFFFFu)
        return audit;
    const QList<QByteArray> fields = statFields(pid);
    // state, ppid, pgrp, session
    return fields.size() > 3 ? fields[3].toUInt() : 0;
}

std::uint32_t CurrentSession() { return ProcessSession(getpid()); }

QList<TProcessEntry> ProcessSnapshot()
{
    QList<TProcessEntry> entries;
    // In the order of the ids, so that "the last match" means the same on every call.
    QList<TProcessId> pids;
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const TProcessId pid = name.toLongLong(&ok);
        // Entries of /proc that are not numbers, such as "self" or "meminfo", fail the conversion
        // and are skipped.
        if (ok)
            pids << pid;
    }
    std::sort(pids.begin(), pids.end());
    for (const TProcessId pid : std::as_const(pids)) {
        if (isZombieOrGone(pid))
            continue;
        TProcessEntry entry;
        entry.Pid = pid;
        entry.ExePath = ProcessExePath(pid);
        const QByteArray cmdline = procFile(pid, "cmdline");
        // The arguments in cmdline are separated by zero bytes, so the text up to the first one is
        // the program name as the caller passed it.
        const QString first = QFile::decodeName(cmdline.left(cmdline.indexOf('\0')));
        entry.ExeName = fileName(entry.ExePath.isEmpty() ? first : entry.ExePath);
        addName(entry.Names, entry.ExeName);
        // The later of the two separators wins: for "C:\app\tool.exe" the positions are -1 and 6,
        // so the name starts at 7, "tool.exe".
        addName(entry.Names, first.mid(std::max(first.lastIndexOf(u'/'), first.lastIndexOf(u'\\')) + 1));
        addName(entry.Names, QString::fromLocal8Bit(procFile(pid, "comm")).trimmed());
        const QList<QByteArray> fields = statFields(pid);
        entry.ParentPid = fields.size() > 1 ? fields[1].toLongLong() : 0;
        entry.Session = ProcessSession(pid);
        entries << entry;
    }
    return entries;
}

bool ProcessExists(TProcessId pid) { return pid > 0 && !isZombieOrGone(pid); }

bool KillProcess(TProcessId pid)
{
    // kill() gives 0 and negative ids a wider meaning: 0 signals the caller's own process group
    // and -1 every process it may signal. They must never reach the call.
    if (pid <= 0) {
        rtl::SetLastError(rtl::ERROR_INVALID_PARAMETER);
        return false;
    }
    if (::kill(static_cast<pid_t>(pid), SIGKILL) != 0) {
        rtl::SetLastErrorFromErrno(errno);
        return false;
    }
    return true;
}

namespace {

// Shared by the spawning call and the reaping thread. ExitCode is a plain int, so it may be read
// only after Done has been seen true; the atomic store publishes it.
struct TChildState {
    std::atomic<bool> Done{false};
    int ExitCode = 0;
    bool Unreaped = false;  // no background thread could be started for it
};

void collect(pid_t pid, TChildState &state)
{
    int status = 0;
    // A signal handled by this thread can interrupt the wait before the child has ended, hence the
    // retry on EINTR.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child that calls exit(3) gives 3; one ended by SIGKILL (9) gives 128 + 9 = 137, as shells
    // report it.
    state.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    // Done is set after ExitCode and before the wake-up, so a woken waiter finds both in place.
    state.Done = true;
    rtl::WakeWaiters();
}

// The child's end is collected by a thread of its own, so a child that nobody waits for
// never stays a zombie and a waiting main thread keeps serving its call queue.
std::shared_ptr<TChildState> reapInBackground(pid_t pid)
{
    auto state = std::make_shared<TChildState>();
    try {
        // The thread holds its own reference to the state, since SpawnProcess may time out and
        // return long before the child ends.
        std::thread([pid, state] { collect(pid, *state); }).detach();
    } catch (const std::system_error &) {
        state->Unreaped = true;  // a caller that waits without limit collects it itself
    }
    return state;
}

} // namespace

TProcessId SpawnProcess(const QString &program, const QStringList &arguments, const TSpawnOptions &options,
                        int *exitCode)
{
    if (program.isEmpty()) {
        rtl::SetLastError(rtl::ERROR_FILE_NOT_FOUND);
        return 0;
    }
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(program));
    for (const QString &argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    // The pointers lead into the buffers of storage, which must stay alive and unchanged until the
    // spawn call returns. The closing null marks the end of the vector.
    std::vector<char *> argv;
    for (QByteArray &item : storage)
        argv.push_back(item.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These actions run in the child, in this order, before the program is loaded. A relative
    // program path holding "/" is therefore resolved from the working folder given in the options,
    // not from the caller's.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    const QByteArray folder = QFile::encodeName(options.WorkingFolder);
    if (!folder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.constData());

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // Blocked and ignored signals survive an exec, so without the empty mask and the default
    // actions the child would inherit whatever the caller had set.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // Group 0 means a new group whose id is the child's own, so a signal sent to the caller's
    // group, such as Ctrl+C in a terminal, does not reach the child.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const bool searchPath = !program.contains(u'/');
    const int rc = searchPath ? posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ)
                              : posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The spawn calls return the error number instead of setting errno, so rc is what must be
    // translated.
    if (rc != 0) {
        rtl::SetLastErrorFromErrno(rc);
        return 0;
    }
    const std::shared_ptr<TChildState> state = reapInBackground(pid);
    // With no reaping thread nobody else would ever set Done, so an unlimited wait collects the
    // child on the calling thread before it gets to the wait below.
    if (options.WaitMs < 0 && state->Unreaped)
        collect(pid, *state);
    if (options.WaitMs != 0) {
        // A time-out does not end the child: the id is still returned and only the exit code
        // becomes -1. Once the wait has succeeded the child is already reaped, and the system may
        // give its id to another process.
        const bool ended = rtl::WaitUntil([&] { return state->Done.load(); }, std::chrono::milliseconds(options.WaitMs));
        if (exitCode)
            *exitCode = ended ? state->ExitCode : -1;
    }
    return pid;
}

} // namespace os
