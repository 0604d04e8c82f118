/*
 * Starts a copied program next to a stale gdiplus11.dll and looks at what is left on disk. After
 * an ordinary QProcess run the library has to be gone; after a run through runTraced it has to be
 * there still. Both expect exit code 0, so keeping the library does not count as a failure of the
 * program.
 */
#include "tests/support/program_copies.h"

#include <QFile>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

using zeltest::CopyPeer;

namespace {

QString withStaleLibrary(const QString &folder)
{
    const QString program = CopyPeer(folder, "ZELSuite");
    QFile library(QFileInfo(program).absolutePath() + "/gdiplus11.dll");
    library.open(QIODevice::WriteOnly);
    library.write("MZ");
    return program;
}

// Runs the program's start-up clean-up with a tracer attached (as a debugger would be);
// -1 when this system does not let us trace.
int runTraced(const QString &program)
{
    int go[2];
    if (pipe(go) != 0)
        return -1;
    const QByteArray path = QFile::encodeName(program);
    // The leak checker of sanitised builds refuses to run under a tracer.
    qputenv("ASAN_OPTIONS", qgetenv("ASAN_OPTIONS") + ":detect_leaks=0");
    // The pipe holds the child at its read until the parent has tried to attach; otherwise the
    // program could finish its clean-up before the tracer is there.
    const pid_t child = fork();
    if (child == 0) {
        char byte;
        close(go[1]);
        if (read(go[0], &byte, 1) != 1)
            _exit(98);
        execl(path.constData(), path.constData(), "gdiplus", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(go[0]);
    // Seizing neither stops the child nor makes its exec raise SIGTRAP, which the loop below would
    // hand on as a fatal signal. The byte is sent even when seizing fails, so that the child goes
    // on and can be reaped.
    const bool traced = ptrace(PTRACE_SEIZE, child, nullptr, nullptr) == 0;
    (void)!write(go[1], "g", 1);
    close(go[1]);
    int status = 0;
    // A traced child that stops on a signal stays stopped until it is continued, here with that
    // same signal passed on.
    while (waitpid(child, &status, 0) == child && WIFSTOPPED(status))
        ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void *>(static_cast<long>(WSTOPSIG(status))));
    if (!traced)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(GlobalGDIPlus, TheStaleLibraryBesideTheProgramIsRemovedUnlessADebuggerIsAttached)
{
    const QString program = withStaleLibrary("gdi plus/libre");
    const QString library = QFileInfo(program).absolutePath() + "/gdiplus11.dll";
    QProcess run;
    run.start(program, {"gdiplus"});
    ASSERT_TRUE(run.waitForFinished(10000));
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(library));

    // Nothing to remove: nothing happens.
    run.start(program, {"gdiplus"});
    ASSERT_TRUE(run.waitForFinished(10000));
    EXPECT_EQ(run.exitCode(), 0);

    const QString traced = withStaleLibrary("gdi plus/debogue");
    const int code = runTraced(traced);
    if (code == -1)
        GTEST_SKIP() << "tracing is not allowed here";
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(QFile::exists(QFileInfo(traced).absolutePath() + "/gdiplus11.dll"));
}
