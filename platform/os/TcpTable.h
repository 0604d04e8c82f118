#pragma once
// The IPv4 TCP sockets of the machine with the process that owns each, as /proc shows them:
// the rows of /proc/net/tcp, their socket inodes matched to the descriptors under
// /proc/<pid>/fd. A socket of a process whose descriptors cannot be read (another user's)
// has owner 0.
#include <QList>
#include <QString>
#include <cstdint>

namespace os {

struct TTcpRowOwnerPid {
    std::uint32_t LocalAddr = 0;   // host byte order: 127.0.0.1 is 0x7F000001
    std::uint16_t LocalPort = 0;
    std::uint32_t RemoteAddr = 0;
    std::uint16_t RemotePort = 0;
    int State = 0;                 // the kernel's state number (10: listening)
    std::int64_t OwningPid = 0;

    QString LocalAddress() const;  // dotted text
    QString RemoteAddress() const;
};

// The table in Rows: 0 when it was read, else the Windows error number of the failure (also
// left as the thread's last error). Sorted: by local address, local port, remote address, remote port;
// otherwise in the kernel's order.
// With OwnerOf, only that process's descriptors are read (the others' rows have owner 0):
// much cheaper on a busy machine when one process's sockets are looked for.
int ExtendedTcpTableOwnerPid(QList<TTcpRowOwnerPid> &Rows, bool Sorted, std::int64_t OwnerOf = 0);

// "a.b.c.d" of an address in host byte order.
QString Ipv4Text(std::uint32_t Address);

} // namespace os
