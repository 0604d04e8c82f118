/*
 * Drives the named-pipe calls from both ends and checks connection counts, message encoding and
 * the refusal to write to an unexpected server. In the first two tests server and client share one
 * thread, so a client opens or sends first and the server accepts the connection afterwards. The
 * third test puts the server in a peer process, whose printed lines and exit code tell what
 * arrived. Pipe names carry the process id, which keeps parallel runs apart.
 */
#include "foundation/GlobalPipes.h"

#include "platform/os/Pipes.h"
#include "platform/rtl/LastError.h"
#include "tests/support/peer_process.h"
#include "tests/support/pipe_waits.h"
#include "tests/support/qstring_printer.h"

#include <gtest/gtest.h>

#include <unistd.h>

using zeltest::FinishPeer;
using zeltest::ReadPeerLine;
using zeltest::StartPeer;
using zeltest::WaitForPipeBytes;

namespace {

QString uniqueName(const char *what) { return QStringLiteral("Pipe_%1_%2").arg(QLatin1String(what)).arg(getpid()); }

} // namespace

TEST(GlobalPipes, TheConnectionTableCountsClientsAndForgetsClosedServers)
{
    const QString name = uniqueName("table");
    const THandlePipe server = CreerPipeServeur(name, 2048);
    ASSERT_NE(server, PIPE_INVALIDE);
    EXPECT_EQ(NombreClientsPipe(server), 0);

    const THandlePipe client = OuvrirPipeClient("//./pipe/" + name);
    ASSERT_NE(client, PIPE_INVALIDE);
    ASSERT_TRUE(AttendreConnexionPipe(server, 1000));
    EXPECT_EQ(NombreClientsPipe(server), 1);
    EXPECT_TRUE(AttendreConnexionPipe(server, 0));  // already connected: counted as well
    EXPECT_EQ(NombreClientsPipe(server), 2);
    // Two successful waits brought the count to 2, so two disconnects are needed to reach 0: 2, 1,
    // 0.
    EXPECT_TRUE(DeconnecterPipe(server));
    EXPECT_EQ(NombreClientsPipe(server), 1);
    EXPECT_TRUE(DeconnecterPipe(server));
    EXPECT_EQ(NombreClientsPipe(server), 0);
    EXPECT_TRUE(DeconnecterPipe(server));
    EXPECT_EQ(NombreClientsPipe(server), 0);  // never below 0
    EXPECT_TRUE(FermerPipeClient(client));

    // The only client is closed and disconnected by now, so this wait can only run out its 50 ms.
    EXPECT_FALSE(AttendreConnexionPipe(server, 50));
    EXPECT_EQ(rtl::GetLastError(), rtl::WAIT_TIMEOUT);
    EXPECT_TRUE(FermerPipeServeur(server));
    // A closed server answers -1, which tells it apart from an open one with 0 clients.
    EXPECT_EQ(NombreClientsPipe(server), -1);
    EXPECT_FALSE(FermerPipeServeur(PIPE_INVALIDE));
    EXPECT_FALSE(FermerPipeServeur(0));
    EXPECT_FALSE(EcrireMessagePipe(PIPE_INVALIDE, "x"));
    EXPECT_EQ(rtl::GetLastError(), rtl::ERROR_INVALID_HANDLE);
}

TEST(GlobalPipes, TextsTravelInTheAnsiCodePage)
{
    const QString name = uniqueName("ansi");
    const THandlePipe server = CreerPipeServeur(name, 2048);
    ASSERT_NE(server, PIPE_INVALIDE);
    const QString text = QStringLiteral("INSTALL?Erreur=Opération réussie à 100 € & plus");
    ASSERT_TRUE(EnvoyerMessagePipe(NomCompletPipe(name), text));
    ASSERT_TRUE(AttendreConnexionPipe(server, 1000));
    ASSERT_GT(WaitForPipeBytes(server), 0u);
    QByteArray bytes;
    ASSERT_TRUE(os::PipeReadMessage(server, bytes));
    // Read one layer below LireMessagePipe to see the raw bytes: é is the single byte E9, à is E0
    // and € is 80, as in Windows-1252. UTF-8 would take two or three bytes for each.
    EXPECT_EQ(bytes, QByteArray("INSTALL?Erreur=Op\xe9ration r\xe9ussie \xe0 100 \x80 & plus"));
    DeconnecterPipe(server);

    // The bare name works like the full one above. The expected server is this very process, so
    // its own pid lets the message through.
    ASSERT_TRUE(EnvoyerMessagePipe(name, text, static_cast<std::uint32_t>(getpid())));
    ASSERT_TRUE(AttendreConnexionPipe(server, 1000));
    ASSERT_GT(WaitForPipeBytes(server), 0u);
    QString message;
    ASSERT_TRUE(LireMessagePipe(server, message));
    EXPECT_EQ(message, text);
    FermerPipeServeur(server);
}

TEST(GlobalPipes, SendingToAnotherServerThanExpectedWritesNothing)
{
    const QString name = uniqueName("pid");
    auto server = StartPeer({"serve", name, "5000"});
    ASSERT_EQ(ReadPeerLine(*server), "ready");
    const auto pid = static_cast<std::uint32_t>(server->processId());

    // The pipe exists but belongs to pid, not pid + 1: the send fails and the peer reports that no
    // message came.
    EXPECT_FALSE(EnvoyerMessagePipe(name, "INSTALL?Succes=-1", pid + 1));
    EXPECT_EQ(ReadPeerLine(*server), "nothing 232");
    EXPECT_EQ(FinishPeer(*server), 1);

    server = StartPeer({"serve", name, "5000"});
    ASSERT_EQ(ReadPeerLine(*server), "ready");
    EXPECT_TRUE(EnvoyerMessagePipe(name, "INSTALL?Succes=-1", static_cast<std::uint32_t>(server->processId())));
    EXPECT_EQ(ReadPeerLine(*server), "message INSTALL?Succes=-1");
    EXPECT_EQ(FinishPeer(*server), 0);

    // The peer has ended and its pipe with it, so the name is no longer found.
    EXPECT_FALSE(EnvoyerMessagePipe(name, "personne"));
    EXPECT_EQ(rtl::GetLastError(), rtl::ERROR_FILE_NOT_FOUND);
}
