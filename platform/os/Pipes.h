#pragma once
// Named pipes over AF_UNIX stream sockets. A local name maps to a socket in the user's
// private (0700) pipe folder; a name beginning with "//" is the absolute path after its
// first "/", so a process of another user (the elevated updater) can be handed the full
// name of a user's pipe (PipeFullName).
//
// Server ends are owner-only (socket 0600) and accept only peers whose uid is the
// server's or root's; any other peer is dropped at once and does not count as a client.
// A message is everything the writer sends in one PipeWriteMessage: the writer's
// direction is closed after it, and the reader reads to that end, however many pieces
// it arrives in. Waits for a silent or stuck peer are bounded by the idle time-out.
// Failures leave the thread's last error (Windows numbering) set.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace os {

using TPipeHandle = std::intptr_t;
inline constexpr TPipeHandle INVALID_PIPE_HANDLE = -1;

// The private folder of local pipes, created on demand; empty when none is safely ours.
QString PipeFolder();
// The socket path of a pipe name; empty (last error ERROR_INVALID_NAME) for a local name
// holding "/" or naming "." or "..", or a path too long for a socket.
QString PipeSocketPath(const QString &name);
// The name under which any process of the machine reaches that pipe: "//" + the path's
// rest after its leading "/".
QString PipeFullName(const QString &name);

// -1 with ERROR_ALREADY_EXISTS when a server already serves the name (one that holds its
// lock, or one that answers within 100 ms). A socket left by a server that died is removed
// and bound again.
TPipeHandle PipeCreateServer(const QString &name, int bufferSize);
// True once an accepted client is connected (at once when one already is); false with
// WAIT_TIMEOUT when none came within `timeoutMs`.
bool PipeWaitForClient(TPipeHandle server, int timeoutMs);
// Drops the connected client, if any.
bool PipeDisconnect(TPipeHandle server);
bool PipeCloseServer(TPipeHandle server);

// -1 on failure: ERROR_FILE_NOT_FOUND when nobody serves the name, ERROR_PIPE_BUSY when
// the server did not take the connection in time.
TPipeHandle PipeOpenClient(const QString &name);
bool PipeCloseClient(TPipeHandle client);

// Bytes waiting on a client or a server handle (the server's client). 0 also on error;
// then the last error tells: ERROR_BROKEN_PIPE when the peer has gone with nothing left,
// WAIT_TIMEOUT when a server's client has stayed silent past the idle time-out,
// ERROR_PIPE_NOT_CONNECTED or ERROR_INVALID_HANDLE; ERROR_SUCCESS when simply nothing
// waits yet.
std::uint32_t PipeBytesAvailable(TPipeHandle handle);
// False with ERROR_NO_DATA when nothing waits. Otherwise reads the peer's whole message;
// false with WAIT_TIMEOUT when the peer falls silent before its end, or has not ended it
// within twice the idle time-out.
bool PipeReadMessage(TPipeHandle handle, QByteArray &message);
bool PipeWriteMessage(TPipeHandle handle, const QByteArray &message);
// A client handle: the id of the process that created the server; a server handle: ours.
bool PipeServerProcessId(TPipeHandle handle, std::uint32_t &pid);

// The bound on waiting for a silent peer (ms, 5000 at start).
int PipeIdleTimeout();
void SetPipeIdleTimeout(int milliseconds);

} // namespace os
