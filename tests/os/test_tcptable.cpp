/*
 * Checks the TCP table reader against sockets that the test process opens itself, so the expected
 * rows are known whatever else runs on the machine. Socket() makes the listeners and hands back
 * the ports the kernel picked; the test then adds one loopback connection. The table is read with
 * two owner filters that must attribute these rows to this process and with a third that must not.
 * The sockets have to stay open until the last read.
 */
#include "platform/os/TcpTable.h"

#include "tests/support/qstring_printer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A socket of this process bound to address:0 (listening when asked); its port.
int Socket(std::uint32_t address, bool listening, int &port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Zero initialisation leaves sin_port at 0, which makes bind pick a free port, so parallel
    // runs cannot collide.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(address);
    socklen_t length = sizeof a;
    EXPECT_EQ(::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    if (listening) {
        EXPECT_EQ(::listen(s, 4), 0);
    }
    // Overwrites the address with the one really bound; the port is in network order, hence ntohs.
    EXPECT_EQ(::getsockname(s, reinterpret_cast<sockaddr *>(&a), &length), 0);
    port = ntohs(a.sin_port);
    return s;
}

TEST(TcpTable, RowsCarryAddressesPortsAndTheirOwnerInSortedOrder)
{
    int p1 = 0, p2 = 0, p3 = 0;
    const int loopback1 = Socket(INADDR_LOOPBACK, true, p1);
    const int loopback2 = Socket(INADDR_LOOPBACK, true, p2);
    const int partout = Socket(INADDR_ANY, true, p3);
    // A connection to the first: its two ends have a remote address.
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in cible{};
    cible.sin_family = AF_INET;
    cible.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    cible.sin_port = htons(std::uint16_t(p1));
    // The kernel completes the handshake through the listener's backlog, so connect returns
    // although this single thread never calls accept.
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr *>(&cible), sizeof cible), 0);

    for (const std::int64_t proprietaire : {std::int64_t(0), std::int64_t(getpid())}) {
        QList<os::TTcpRowOwnerPid> rows;
        ASSERT_EQ(os::ExtendedTcpTableOwnerPid(rows, true, proprietaire), 0);
        QList<os::TTcpRowOwnerPid> miens;
        for (const os::TTcpRowOwnerPid &r : rows)
            if (r.OwningPid == getpid())
                miens << r;
        // Three listeners and the client's end (the accepted end waits in the backlog, owned by none).
        ASSERT_GE(miens.size(), 4);
        // Pairs compare by address first and then by port; equal neighbours are allowed, as
        // connections can share a local endpoint.
        for (qsizetype i = 1; i < rows.size(); ++i)
            EXPECT_LE(std::make_pair(rows[i - 1].LocalAddr, rows[i - 1].LocalPort),
                      std::make_pair(rows[i].LocalAddr, rows[i].LocalPort));
        int ecoute = 0, connecte = 0;
        for (const os::TTcpRowOwnerPid &r : miens) {
            if (r.LocalPort == p1 || r.LocalPort == p2) {
                ++ecoute;
                EXPECT_EQ(r.LocalAddress(), QStringLiteral("127.0.0.1"));
                EXPECT_EQ(r.RemoteAddr, 0u);
                EXPECT_EQ(r.State, 10);
            } else if (r.LocalPort == p3) {
                ++ecoute;
                EXPECT_EQ(r.LocalAddress(), QStringLiteral("0.0.0.0"));
            } else if (r.RemotePort == p1) {
                // The client's own port is picked by the kernel and not recorded, so its row is
                // recognised by the remote port.
                ++connecte;
                EXPECT_EQ(r.RemoteAddress(), QStringLiteral("127.0.0.1"));
            }
        }
        EXPECT_EQ(ecoute, 3);
        EXPECT_EQ(connecte, 1);
    }
    // Another process's filter leaves these rows without owner.
    QList<os::TTcpRowOwnerPid> autres;
    ASSERT_EQ(os::ExtendedTcpTableOwnerPid(autres, false, 1), 0);
    for (const os::TTcpRowOwnerPid &r : autres)
        EXPECT_NE(r.OwningPid, getpid());
    for (const int s : {client, loopback1, loopback2, partout})
        ::close(s);
}

} // namespace
