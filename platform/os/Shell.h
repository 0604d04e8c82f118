#pragma once
// The shell's "open" and "runas" verbs. A program is run from its argument vector; any
// other file or an address goes to the desktop's opener. Elevation runs the elevation
// command in front of the program. Both commands are command lines read by
// SplitCommandLine, so tests can put recording fakes in their place.
#include "platform/os/Processes.h"

#include <QString>
#include <QStringList>

namespace os {

// ZEL_ELEVATION_COMMAND when set, else "pkexec".
QStringList ElevationCommand();
// ZEL_OPEN_COMMAND when set, else "xdg-open".
QStringList OpenerCommand();

// A regular file that we may execute.
bool IsExecutableFile(const QString &path);

// Starts `file` without waiting: a program with `arguments` (behind the elevation command
// when `elevated`), anything else through the opener (arguments are then ignored; elevated
// opens run the opener behind the elevation command). The new process's id, 0 on failure
// (a local file that does not exist runs nothing).
TProcessId ShellExecute(const QString &file, const QStringList &arguments, bool elevated);

// The shell's result codes of an open: above 32 on success.
enum : int {
    SE_ERR_FNF = 2,
    SE_ERR_PNF = 3,
    SE_ERR_ACCESSDENIED = 5,
    SE_ERR_NOASSOC = 31,
    SE_OPEN_OK = 42,
};

// Opens a file or an address with the opener. A local file that does not exist gives
// SE_ERR_FNF without running anything. The opener's answer is awaited for two seconds at
// most (an opener that keeps running has started the viewer).
int ShellOpenDocument(const QString &fileOrAddress);

} // namespace os
