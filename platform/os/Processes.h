#pragma once
// The running processes as /proc shows them, and programs started from an argument vector
// (never through a shell). Routines that fail leave the thread's last error set.
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace os {

using TProcessId = std::int64_t;

struct TProcessEntry {
    TProcessId Pid = 0;
    QString ExePath;   // the executable's full path; empty when it cannot be read (another user's process)
    QString ExeName;   // its file name; else the file name of the process's first argument
    std::uint32_t Session = 0;
    TProcessId ParentPid = 0;
    // Every name the process goes by, without duplicates: the executable's file name, the
    // last part of its first argument split at "/" and at "\" (a program run by Wine
    // carries its Windows path there) and its kernel name (cut at 15 characters).
    QStringList Names;
};

// Every live process (zombies are left out).
QList<TProcessEntry> ProcessSnapshot();
bool ProcessExists(TProcessId pid);
// Empty when the link cannot be read; " (deleted)" of a replaced file is dropped.
QString ProcessExePath(TProcessId pid);
// The login session (the audit session when the system keeps one, else the process
// session); never 0 for a live process.
std::uint32_t ProcessSession(TProcessId pid);
std::uint32_t CurrentSession();

struct TSpawnOptions {
    QString WorkingFolder;   // empty: the caller's
    // How long to wait for the end: 0 not at all, negative without limit, else at most
    // that many ms. The main thread's call queue keeps running meanwhile.
    int WaitMs = 0;
};

// Starts `program` with `arguments` in a new process group, standard input from /dev/null,
// no other descriptor than the standard output and error inherited. A program without "/"
// is looked up in PATH. The result is the new process's id, 0 when it could not start.
// Children that are not waited for are reaped in the background, so none stays a zombie.
// When waiting, `exitCode` (when given) receives the exit code, 128 + the signal that
// ended it, or -1 when it still runs.
TProcessId SpawnProcess(const QString &program, const QStringList &arguments, const TSpawnOptions &options = {},
                        int *exitCode = nullptr);

// SIGKILL: ends the process at once, like a forced termination.
bool KillProcess(TProcessId pid);

} // namespace os
