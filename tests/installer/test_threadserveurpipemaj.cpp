/*
 * Runs a real pipe server thread and sends it messages, from this process or from a peer program.
 * Each message goes through the access function to the manager, whose recording version keeps the
 * text, and a form refresh follows. Delivery is asynchronous, so the tests wait for the expected
 * state before they compare anything. The access function and the idle timeout are shared by the
 * whole process, so TearDown puts both back.
 */
#include "installer/ThreadServeurPipeMAJ.h"

#include "platform/os/Pipes.h"
#include "platform/rtl/MainThread.h"
#include "tests/installer/attendre.h"
#include "tests/installer/manager_enregistreur.h"
#include "tests/support/peer_process.h"
#include "tests/support/pipe_waits.h"
#include "tests/support/qstring_printer.h"

#include <QCoreApplication>
#include <QStringList>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace std::chrono_literals;

namespace {

// A served pipe whose messages land in `recus`, with the count of form refreshes.
class ServeurPipe : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the server starts, so that the first message already finds a manager.
        DefinirAccesMAJManager([this] { return manager.get(); });
        nom = QStringLiteral("Pipe_ZELSuiteTest%1").arg(QCoreApplication::applicationPid());
        serveur = std::make_unique<TThreadServeurPipeMAJ>(nom);
        serveur->SetUpdateForms([this] { ++rafraichissements; });
        serveur->Start();
        // Start returns before the pipe exists. Without this wait the first message could be sent
        // to a name nobody listens on.
        ASSERT_TRUE(zeltest::Attendre([this] { return zeltest::PipeListening(nom); }, 5s));
    }
    void TearDown() override
    {
        // The server goes first: while it lives it may still call the access function, which
        // captures this fixture.
        serveur.reset();
        DefinirAccesMAJManager(nullptr);
        os::SetPipeIdleTimeout(5000);
    }

    bool attendreMessages(qsizetype n, std::chrono::milliseconds delai = 10s)
    {
        return zeltest::Attendre([&] { return recus.size() >= n; }, delai);
    }

    QString nom;
    // Declared before serveur, so it is destroyed after it. The reference recus points into this
    // object, so a test must not replace the manager while using recus.
    std::unique_ptr<zeltest::TManagerEnregistreur> manager = TGlobalMAJManager::New<zeltest::TManagerEnregistreur>();
    QStringList &recus = manager->messages;
    int rafraichissements = 0;
    std::unique_ptr<TThreadServeurPipeMAJ> serveur;
};

TEST_F(ServeurPipe, DeliversEachMessageOnTheMainThreadThenRefreshes)
{
    ASSERT_TRUE(EnvoyerMessagePipe(nom, QStringLiteral("INSTALL?un")));
    ASSERT_TRUE(EnvoyerMessagePipe(nom, QStringLiteral("UNINSTALL?deux é")));
    ASSERT_TRUE(attendreMessages(2));
    EXPECT_EQ(recus, (QStringList{QStringLiteral("INSTALL?un"), QStringLiteral("UNINSTALL?deux é")}));
    // One refresh for each message, not one for a batch.
    EXPECT_EQ(rafraichissements, 2);
    EXPECT_EQ(serveur->NomServeurPipe(), nom);
}

TEST_F(ServeurPipe, MessageInTwoWritesIsReadWhole)
{
    // The peer writes the two parts separately with a pause between them. The server must keep
    // reading to the end of the message instead of delivering the first part alone.
    auto pair = zeltest::StartPeer({QStringLiteral("split"), NomCompletPipe(nom), QStringLiteral("INSTALL?debut"),
                                    QStringLiteral("&fin"), QStringLiteral("300")});
    ASSERT_TRUE(attendreMessages(1));
    EXPECT_EQ(recus.value(0), QStringLiteral("INSTALL?debut&fin"));
    EXPECT_EQ(zeltest::FinishPeer(*pair), 0);
}

TEST_F(ServeurPipe, SilentClientTimesOutAndLaterResultsStillArrive)
{
    // The limits are staggered: the server drops an idle client after 300, the test waits 1500 ms,
    // and the silent client holds on for 2500. The message can arrive in time only if the timeout
    // works.
    os::SetPipeIdleTimeout(300);
    auto muet = zeltest::StartPeer({QStringLiteral("silent"), NomCompletPipe(nom), QStringLiteral("2500")});
    // The silent client is first in the server's queue.
    ASSERT_EQ(zeltest::ReadPeerLine(*muet), "connected");
    ASSERT_TRUE(EnvoyerMessagePipe(nom, QStringLiteral("INSTALL?apres")));
    // Well before the silent client gives up by itself.
    ASSERT_TRUE(attendreMessages(1, 1500ms));
    EXPECT_EQ(recus, QStringList{QStringLiteral("INSTALL?apres")});
    EXPECT_EQ(zeltest::FinishPeer(*muet), 0);
}

TEST_F(ServeurPipe, SecondServerOnTheSameNameEndsAtOnce)
{
    TThreadServeurPipeMAJ second(nom);
    second.Start();
    // Nobody asks the second server to stop; it has to end by itself because the name is taken.
    ASSERT_TRUE(zeltest::Attendre([&] { return second.Finished(); }, 5s));
    // The first server still answers.
    ASSERT_TRUE(EnvoyerMessagePipe(nom, QStringLiteral("INSTALL?toujours")));
    ASSERT_TRUE(attendreMessages(1));
}

TEST_F(ServeurPipe, MessagesGoToTheManagerOfTheMoment)
{
    auto autre = TGlobalMAJManager::New<zeltest::TManagerEnregistreur>();
    // Replaced while the server is running, so the server must ask for the manager at each message
    // and not keep an earlier pointer.
    DefinirAccesMAJManager([&] { return autre.get(); });
    ASSERT_TRUE(EnvoyerMessagePipe(nom, QStringLiteral("INSTALL?nouveau")));
    ASSERT_TRUE(zeltest::Attendre([&] { return !autre->messages.isEmpty(); }));
    EXPECT_TRUE(recus.isEmpty());
    // Without a manager the message is dropped, and the server goes on.
    int demandes = 0;
    DefinirAccesMAJManager([&]() -> TGlobalMAJManager * {
        ++demandes;
        return nullptr;
    });
    ASSERT_TRUE(EnvoyerMessagePipe(nom, QStringLiteral("INSTALL?perdu")));
    // The counter shows that the lost message has been handled. Restoring the manager earlier
    // could let it be delivered after all.
    ASSERT_TRUE(zeltest::Attendre([&] { return demandes > 0; }));
    DefinirAccesMAJManager([&] { return autre.get(); });
    ASSERT_TRUE(EnvoyerMessagePipe(nom, QStringLiteral("INSTALL?suivant")));
    // Two messages, the first and the last: the dropped one was not kept for later.
    ASSERT_TRUE(zeltest::Attendre([&] { return autre->messages.size() == 2; }));
    EXPECT_EQ(autre->messages.last(), QStringLiteral("INSTALL?suivant"));
}

} // namespace
