/*
 * Starts, lists and kills real child processes and checks them through /proc, exit codes and the
 * files the children write. The tests run a peer program, often copied into the sandbox under a
 * chosen name, whose first argument picks what it does. What the peer recorded, or what
 * ProcessSnapshot reports, is then compared with the path and arguments it was given. Children
 * that only sleep must be killed by the test that started them, and waitGone confirms that they
 * are gone. Two tests start a child directly with fork or posix_spawn and therefore collect it
 * themselves with waitpid.
 */
#include "platform/os/Processes.h"

#include "platform/rtl/LastError.h"
#include "platform/rtl/MainThread.h"
#include "tests/support/program_copies.h"
#include "tests/support/qstring_printer.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace os;
using zeltest::CopyPeer;
using zeltest::ReadLines;

namespace {

// The default of 30 seconds is far longer than the checks take, so the process is still there when
// a test looks at it.
TProcessId sleeper(const QString &program, int ms = 30000)
{
    return SpawnProcess(program, {"sleep", QString::number(ms)});
}

bool waitGone(TProcessId pid)
{
    // A dead child keeps its /proc entry until its parent reaps it, so this turns true only once
    // the process has ended and has been reaped.
    return rtl::WaitUntil([&] { return !QFile::exists(QStringLiteral("/proc/%1").arg(pid)); },
                          std::chrono::milliseconds(5000));
}

} // namespace

TEST(Processes, StartsTheProgramWithItsArgumentsInItsFolder)
{
    const QString program = CopyPeer("Program Files/ZEL Suite", "zel peer");
    const QString folder = zeltest::SandboxRoot() + "/dossier de travail";
    QDir().mkpath(folder);
    const QString out = zeltest::SandboxRoot() + "/record.txt";
    TSpawnOptions options;
    options.WorkingFolder = folder;
    // Waits for the child to end without a limit, because the record file and the exit code are
    // read right after the call.
    options.WaitMs = -1;
    int code = -1;
    // A space, an empty string, a quote, a command substitution and a wildcard would all be
    // changed by a shell, so they must arrive as they were given.
    const TProcessId pid =
        SpawnProcess(program, {"record", out, "two words", "", R"(a"b)", "$(id)", "*"}, options, &code);
    ASSERT_NE(pid, 0);
    EXPECT_EQ(code, 0);
    // The peer records its working folder and its own path first, then the arguments that follow
    // the mode and the output file.
    EXPECT_EQ(ReadLines(out), (QStringList{folder, program, "two words", "", R"(a"b)", "$(id)", "*"}));
}

TEST(Processes, ChildrenGetANewGroupAndOnlyTheStandardDescriptors)
{
    const QString program = CopyPeer("fds", "peer");
    const int leaked = open("/dev/zero", O_RDONLY);  // without close-on-exec
    // A lower number would mean that a standard descriptor was free and got reused, and the list
    // below could not show a leak.
    ASSERT_GE(leaked, 3);
    const QString out = zeltest::SandboxRoot() + "/fds.txt";
    TSpawnOptions options;
    options.WaitMs = -1;
    ASSERT_NE(SpawnProcess(program, {"fds", out}, options), 0);
    close(leaked);
    QStringList descriptors;
    for (const QString &line : ReadLines(out)) {
        // Each line is a number, a space and a target. Only the first space splits it, so a target
        // with spaces stays whole.
        const QString fd = line.section(u' ', 0, 0), target = line.section(u' ', 1);
        if (!(target.startsWith("/proc/") && target.endsWith("/fd")))  // the listing's own folder
            descriptors << fd;
        if (fd == "0") {
            EXPECT_EQ(target, "/dev/null");
        }
    }
    EXPECT_EQ(descriptors, (QStringList{"0", "1", "2"}));

    const TProcessId pid = sleeper(program);
    ASSERT_NE(pid, 0);
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    ASSERT_TRUE(stat.open(QIODevice::ReadOnly));
    // The program name stands in parentheses and may hold spaces, so the split starts after the
    // last one. From "4711 (peer) S 4000 4711 ..." the fields are S, 4000 and 4711: state, parent
    // and group, which puts the group at index 2.
    const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
    EXPECT_EQ(fields.value(2).toLongLong(), pid);  // its own process group
    EXPECT_EQ(getpgid(static_cast<pid_t>(pid)), static_cast<pid_t>(pid));
    EXPECT_TRUE(KillProcess(pid));
    EXPECT_TRUE(waitGone(pid));
}

TEST(Processes, FailuresToStartGiveZero)
{
    // Cleared first so that the error read below can only come from this start.
    rtl::SetLastError(0);
    EXPECT_EQ(SpawnProcess(zeltest::SandboxRoot() + "/absent program", {}), 0);
    EXPECT_EQ(rtl::GetLastError(), rtl::ERROR_FILE_NOT_FOUND);
    TSpawnOptions options;
    options.WorkingFolder = zeltest::SandboxRoot() + "/no such folder";
    // The program exists here, so the 0 is due to the missing working folder alone.
    EXPECT_EQ(SpawnProcess(zeltest::PeerProgram(), {"sleep", "0"}, options), 0);
    EXPECT_EQ(SpawnProcess("", {}), 0);
}

TEST(Processes, WaitingGivesTheExitCodeOrMinusOneWhileItRuns)
{
    TSpawnOptions options;
    options.WaitMs = -1;
    // Starts at a value other than 64, so a call that left it untouched would fail the check.
    int code = 0;
    EXPECT_NE(SpawnProcess(zeltest::PeerProgram(), {"unknown mode"}, options, &code), 0);
    EXPECT_EQ(code, 64);
    // The 50 ms run out long before the 30 second sleep does, so the call comes back with the
    // child still running and code goes from 64 to -1.
    options.WaitMs = 50;
    const TProcessId pid = SpawnProcess(zeltest::PeerProgram(), {"sleep", "30000"}, options, &code);
    EXPECT_EQ(code, -1);
    EXPECT_TRUE(ProcessExists(pid));
    KillProcess(pid);
    EXPECT_TRUE(waitGone(pid));
}

TEST(Processes, TheSnapshotShowsExecutablesAndEndedChildrenLeaveNoZombie)
{
    const QString program = CopyPeer("snap shot", "Outil ZEL");
    const TProcessId pid = sleeper(program);
    ASSERT_NE(pid, 0);
    bool seen = false;
    for (const TProcessEntry &entry : ProcessSnapshot()) {
        if (entry.Pid != pid)
            continue;
        seen = true;
        EXPECT_EQ(entry.ExePath, program);
        EXPECT_EQ(entry.ExeName, "Outil ZEL");
        EXPECT_EQ(entry.Session, CurrentSession());
    }
    EXPECT_TRUE(seen);

    // Sessions tell processes apart: one that leads its own session is in another,
    // unless the login's audit session (kept across setsid) names them both.
    int ready[2];
    // The pipe tells the parent that setsid has run. Without it the session could be read before
    // the child had changed it.
    ASSERT_EQ(pipe(ready), 0);
    const pid_t leader = fork();
    ASSERT_GE(leader, 0);
    if (leader == 0) {
        // setsid returns the new session's id, which is the caller's pid. It fails for a group
        // leader, but a child fresh from fork is not one.
        const char done = setsid() == getpid() ? 1 : 0;
        (void)!write(ready[1], &done, 1);
        // Stays alive so that its session can still be read, until the SIGKILL below.
        pause();
        _exit(0);
    }
    // Closed before reading: if the child died without writing, read would otherwise block for
    // good on the parent's own write end.
    close(ready[1]);
    char done = 0;
    EXPECT_EQ(read(ready[0], &done, 1), 1);
    close(ready[0]);
    EXPECT_EQ(done, 1);
    QFile audit("/proc/self/sessionid");
    bool auditSet = false;
    if (audit.open(QIODevice::ReadOnly)) {
        // Text that is not a number clears auditSet, and 0 or all bits set also count as no audit
        // session.
        const std::uint32_t id = audit.readAll().trimmed().toUInt(&auditSet);
        auditSet = auditSet && id != 0 && id != 0xFFFFFFFFu;
    }
    EXPECT_EQ(ProcessSession(leader), auditSet ? CurrentSession() : std::uint32_t(leader));
    kill(leader, SIGKILL);
    waitpid(leader, nullptr, 0);

    // A replaced program file still names the process by its path.
    ASSERT_TRUE(QFile::remove(program));
    EXPECT_EQ(ProcessExePath(pid), program);

    EXPECT_TRUE(KillProcess(pid));
    EXPECT_TRUE(waitGone(pid));  // reaped, not a zombie
    EXPECT_FALSE(ProcessExists(pid));
    // SpawnProcess gives 0 on failure, and to kill() a 0 means the caller's whole process group,
    // so it has to be refused.
    EXPECT_FALSE(KillProcess(0));
}

TEST(Processes, TheSnapshotKnowsParentsAndTheNamesOfAWindowsCommandLine)
{
    // As Wine shows a program: its own name only in its first argument, a Windows path.
    const QByteArray program = QFile::encodeName(CopyPeer("wine names", "wine64-preloader"));
    std::string premier = "C:\\Program Files\\Sage\\core.exe";
    std::string mode = "sleep", duree = "30000";
    char *argv[] = {premier.data(), mode.data(), duree.data(), nullptr};
    pid_t pid = 0;
    // posix_spawn takes the file to run apart from argv, so the first argument can name a
    // different program from the one that runs.
    ASSERT_EQ(posix_spawn(&pid, program.constData(), nullptr, nullptr, argv, environ), 0);
    bool seen = false;
    for (const TProcessEntry &entry : ProcessSnapshot()) {
        if (entry.Pid != pid)
            continue;
        seen = true;
        EXPECT_EQ(entry.ParentPid, getpid());
        // ExeName follows the file that really runs, while Names also holds the last part of the
        // Windows path.
        EXPECT_EQ(entry.ExeName, "wine64-preloader");
        // The kernel's name is cut at 15 characters.
        EXPECT_EQ(entry.Names, (QStringList{"wine64-preloader", "core.exe", "wine64-preloade"}));
    }
    EXPECT_TRUE(seen);
    KillProcess(pid);
    int status = 0;
    waitpid(pid, &status, 0);
}
