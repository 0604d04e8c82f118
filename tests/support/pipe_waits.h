#pragma once
// Waiting on a pipe's end for the peer's first bytes, as the pipe-server thread polls.
#include "platform/os/Pipes.h"
#include "platform/rtl/LastError.h"

#include <QElapsedTimer>
#include <QFile>
#include <thread>

namespace zeltest {

// Whether the pipe's socket accepts connections: its file appears at bind, before listen,
// and a client in between is refused. Read from the kernel's list, so that no probing
// client holds the server.
inline bool PipeListening(const QString &name)
{
    const QByteArray path = QFile::encodeName(os::PipeSocketPath(name));
    QFile table(QStringLiteral("/proc/net/unix"));
    if (path.isEmpty() || !table.open(QIODevice::ReadOnly))
        return false;
    constexpr unsigned kAcceptsConnections = 0x10000;
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 8 && line.endsWith(' ' + path) && (fields[3].toUInt(nullptr, 16) & kAcceptsConnections))
            return true;
    }
    return false;
}

// The bytes waiting once some came; 0 (with the pipe's last error) when the peer went,
// fell silent too long or nothing came within `timeoutMs`.
inline std::uint32_t WaitForPipeBytes(os::TPipeHandle handle, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (const std::uint32_t n = os::PipeBytesAvailable(handle))
            return n;
        if (rtl::GetLastError() != rtl::ERROR_SUCCESS)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

} // namespace zeltest
