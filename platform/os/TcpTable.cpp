/*
 * Lists the IPv4 TCP sockets by joining two views of /proc on the socket inode. The kernel's table
 * gives the addresses, the state and the inode of each socket; the descriptor links of the
 * processes give a map from inode to process id. Lines that do not parse are left out, while a
 * socket without a known holder keeps its row.
 */
#include "platform/os/TcpTable.h"

#include "platform/rtl/LastError.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <tuple>

namespace os {

namespace {

// Every socket inode to the first process (in id order) that holds it.
QHash<quint64, std::int64_t> socketOwners(std::int64_t only)
{
    QHash<quint64, std::int64_t> owners;
    QList<std::int64_t> pids;
    if (only > 0)
        pids << only;
    else
        for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool ok = false;
            const std::int64_t pid = name.toLongLong(&ok);
            if (ok)
                pids << pid;
        }
    // Sorting makes the choice for a shared socket repeatable: when a parent and its forked child
    // hold the same inode, the lower id gets it.
    std::sort(pids.begin(), pids.end());
    static const QString prefix = QStringLiteral("socket:[");
    for (const std::int64_t pid : std::as_const(pids)) {
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        // These links point to no real file, and Qt lists such broken links only with
        // QDir::System. An unreadable folder gives an empty list and adds no owner.
        for (const QString &fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
            const QString target = QFile::symLinkTarget(fds.filePath(fd));
            // symLinkTarget makes the text absolute: the socket name follows the last "/".
            const QString link = target.mid(target.lastIndexOf(u'/') + 1);
            if (!link.startsWith(prefix) || !link.endsWith(u']'))
                continue;
            bool ok = false;
            // The text between the brackets: "socket:[34567]" gives 34567.
            const quint64 inode = link.mid(prefix.size(), link.size() - prefix.size() - 1).toULongLong(&ok);
            if (ok && !owners.contains(inode))
                owners.insert(inode, pid);
        }
    }
    return owners;
}

// "0100007F:1F90": the address as the kernel stores it (network order read as a native word).
bool parseEndpoint(const QByteArray &text, std::uint32_t &address, std::uint16_t &port)
{
    const QList<QByteArray> parts = text.split(':');
    if (parts.size() != 2 || parts[0].size() != 8)
        return false;
    bool okAddress = false, okPort = false;
    const std::uint32_t raw = parts[0].toUInt(&okAddress, 16);
    const uint p = parts[1].toUInt(&okPort, 16);
    if (!okAddress || !okPort || p > 0xFFFF)
        return false;
    address = ntohl(raw);
    port = static_cast<std::uint16_t>(p);
    return true;
}

} // namespace

QString Ipv4Text(std::uint32_t Address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(Address >> 24)
        .arg((Address >> 16) & 0xFF)
        .arg((Address >> 8) & 0xFF)
        .arg(Address & 0xFF);
}

QString TTcpRowOwnerPid::LocalAddress() const { return Ipv4Text(LocalAddr); }
QString TTcpRowOwnerPid::RemoteAddress() const { return Ipv4Text(RemoteAddr); }

int ExtendedTcpTableOwnerPid(QList<TTcpRowOwnerPid> &Rows, bool Sorted, std::int64_t OwnerOf)
{
    Rows.clear();
    QFile file(QStringLiteral("/proc/net/tcp"));
    if (!file.open(QIODevice::ReadOnly)) {
        return int(rtl::SetLastErrorFromErrno(errno != 0 ? errno : ENOENT));
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The descriptors are read after the table, so a socket closed in between keeps its row with
    // owner 0.
    const QHash<quint64, std::int64_t> owners = socketOwners(OwnerOf);
    // "sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode ..."
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        if (fields.size() < 10)
            continue;
        TTcpRowOwnerPid row;
        bool okState = false, okInode = false;
        row.State = fields[3].toInt(&okState, 16);
        const quint64 inode = fields[9].toULongLong(&okInode);
        if (!okState || !okInode || !parseEndpoint(fields[1], row.LocalAddr, row.LocalPort)
            || !parseEndpoint(fields[2], row.RemoteAddr, row.RemotePort))
            continue;
        row.OwningPid = owners.value(inode, 0);
        Rows << row;
    }
    if (Sorted)
        std::stable_sort(Rows.begin(), Rows.end(), [](const TTcpRowOwnerPid &a, const TTcpRowOwnerPid &b) {
            return std::tie(a.LocalAddr, a.LocalPort, a.RemoteAddr, a.RemotePort)
                 < std::tie(b.LocalAddr, b.LocalPort, b.RemoteAddr, b.RemotePort);
        });
    return 0;
}

} // namespace os
