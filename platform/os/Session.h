#pragma once
// Who runs this process and how: rights, remote session, debugger.
#include <QString>

namespace os {

// Effective uid 0: the rights an elevated Windows process has.
bool IsEffectiveRoot();
// Root, or the user is a member of "sudo" or "wheel" (in the group database, whether or
// not this process carries the group): who may elevate.
bool IsInAdministratorsGroup();
// A session reached over the network: systemd's record of the session says so, or the
// process was started from an SSH connection.
bool IsRemoteSession();
// A tracer (debugger, strace) is attached to this process.
bool IsDebuggerAttached();

} // namespace os
