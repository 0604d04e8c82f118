// The stand-ins for the updater program and the uninstaller, run as real processes, report
// over the manager's pipe.
#include "installer/DeployerMAJ.h"
#include "installer/ProtocoleCommGestionMAJ.h"
#include "installer/ThreadServeurPipeMAJ.h"
#include "foundation/GlobalProcessus.h"
#include "platform/os/Pipes.h"
#include "platform/rtl/IniFiles.h"
#include "tests/installer/attendre.h"
#include "tests/installer/manager_enregistreur.h"
#include "tests/installer/livraison_fixture.h"
#include "tests/support/pipe_waits.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

using namespace zeltest;
using namespace std::chrono_literals;

namespace {

// Goes into the task file and the uninstaller's configuration list, and must come back unchanged
// in the messages.
const QUuid Produit = QUuid::fromString(QStringLiteral("{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}"));

// Runs a pipe server in this process and starts separate programs that connect to it. What they
// send ends up in the recording manager's list, which the tests poll and decode.
class ProgrammesExternes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the server starts, so a message cannot arrive while there is no manager to
        // take it.
        DefinirAccesMAJManager([this] { return manager.get(); });
        // The process id keeps test programs running at the same time from sharing a pipe.
        nom = QStringLiteral("Pipe_ZELSuiteExt%1").arg(QCoreApplication::applicationPid());
        serveur = std::make_unique<TThreadServeurPipeMAJ>(nom);
        serveur->Start();
        // A program started before the pipe listens could find nothing to connect to.
        ASSERT_TRUE(Attendre([this] { return zeltest::PipeListening(nom); }, 5s));
    }
    void TearDown() override
    {
        // The server goes first, while the manager can still be reached; the accessor captures
        // this fixture and must not outlive it.
        serveur.reset();
        DefinirAccesMAJManager(nullptr);
        qunsetenv("ZEL_FAKE_UPDATER");
        qunsetenv("ZEL_FAKE_UNINSTALL");
    }

    int lancerUpdater(const QString &fichierTache, const QString &journal)
    {
        QProcess p;
        p.start(QStringLiteral(ZEL_FAKE_UPDATER_EXE), {QStringLiteral("/Fichier=") + fichierTache,
                                                       QStringLiteral("/NomCanalComm=") + NomCompletPipe(nom),
                                                       QStringLiteral("/Journal=") + journal});
        // The server's hand-off needs the main thread while the program waits for it.
        Attendre([&] { return p.state() == QProcess::NotRunning; }, 20s);
        return p.exitCode();
    }

    QString nom;
    std::unique_ptr<TManagerEnregistreur> manager = TGlobalMAJManager::New<TManagerEnregistreur>();
    // A reference into the manager, so it must be declared after it. The server comes last and is
    // therefore destroyed first.
    QStringList &recus = manager->messages;
    std::unique_ptr<TThreadServeurPipeMAJ> serveur;
};

TEST_F(ProgrammesExternes, UpdaterDeploysAndItsResultCrossesTheSocket)
{
    // Both modes must lead to the same result, so they share every check.
    for (const char *mode : {"ok", "deux"}) {
        // Otherwise the first mode's message would end the second wait at once and be decoded
        // again.
        recus.clear();
        qputenv("ZEL_FAKE_UPDATER", mode);
        Livraison l(QStringLiteral("updater"));
        l.Ajouter({QStringLiteral("ZCPT.exe"), QByteArray("ancien"), QByteArray("nouveau")});
        EXPECT_EQ(lancerUpdater(l.EcrireTache(Produit, 3), l.racine + u'/'), 0) << mode;
        // The program's exit does not guarantee that its message has been handed over yet, hence a
        // separate wait.
        ASSERT_TRUE(Attendre([&] { return !recus.isEmpty(); })) << mode;
        l.VerifierContenus(true);
        QUuid guid;
        std::int32_t config, version, commun, offline, erreur;
        // Starts as the opposite of the expected value, so a decoder that leaves it untouched is
        // noticed. The locked case below starts from true for the same reason.
        bool succes = false;
        ASSERT_TRUE(DecoderMessageInstall(recus[0], guid, config, version, commun, offline, succes, erreur)) << mode;
        EXPECT_EQ(guid, Produit);
        EXPECT_EQ(config, 3);
        EXPECT_EQ(version, 57);
        EXPECT_TRUE(succes);
        // Its journal lines go to the folder it was given.
        EXPECT_FALSE(QDir(l.racine).entryList({QStringLiteral("*.log")}).isEmpty());
    }
}

TEST_F(ProgrammesExternes, UpdaterReportsALockedFailure)
{
    qputenv("ZEL_FAKE_UPDATER", "verrou");
    Livraison l(QStringLiteral("verrou"));
    l.Ajouter({QStringLiteral("ZCPT.exe"), QByteArray("ancien"), QByteArray("nouveau")});
    // A failed deployment ends with exit code 1 but must still send its message, which carries the
    // error number.
    EXPECT_EQ(lancerUpdater(l.EcrireTache(Produit, 3), l.racine + u'/'), 1);
    ASSERT_TRUE(Attendre([&] { return !recus.isEmpty(); }));
    l.VerifierContenus(false);
    QUuid guid;
    std::int32_t config, version, commun, offline, erreur;
    bool succes = true;
    ASSERT_TRUE(DecoderMessageInstall(recus[0], guid, config, version, commun, offline, succes, erreur));
    EXPECT_FALSE(succes);
    EXPECT_EQ(erreur, 1);
}

TEST_F(ProgrammesExternes, UninstallerRemovesWhatTheManifestListsAndReports)
{
    Livraison l(QStringLiteral("desinstallation"));
    // No former content is given, so both files are new to the installation.
    l.Ajouter({QStringLiteral("ZCPT.exe"), std::nullopt, QByteArray("programme")});
    l.Ajouter({QStringLiteral("aide/guide.txt"), std::nullopt, QByteArray("guide")});
    TMetteurAJour metteur(QStringLiteral("Compta"), Produit, 0, QString());
    // This deployment runs inside the test with a sender that does nothing, so the only message
    // recorded later is the uninstaller's.
    metteur.SetEnvoiMessagePipe([](const QString &) {});
    TErreurDeploiement erreur;
    ASSERT_TRUE(metteur.EffectuerMiseAJour(l.maj.get(), l.source, false, erreur));
    // Added after the deployment, so the manifest does not list it and the uninstaller has to
    // leave it alone.
    const QString autre = l.Installe(QStringLiteral("document-utilisateur.txt"));
    Ecrire(autre, "à garder");

    const QString configs = QStringLiteral("(Fichier=\"%1\";GUID=%2;IdentConfig=0;)|").arg(l.maj->FichierDat(), GUIDVersTexte(Produit));
    LancerProgramme(QStringLiteral(ZEL_FAKE_UNINSTALL_EXE),
                    QStringLiteral("/SILENT /NomCanalComm=") + NomCompletPipe(nom) + QStringLiteral(" /Configs=") + configs);
    // The program is not waited for, so the arrival of its message is the signal that the files
    // can be checked.
    ASSERT_TRUE(Attendre([&] { return !recus.isEmpty(); }));
    QUuid guid;
    std::int32_t config = -1;
    bool succes = false;
    ASSERT_TRUE(DecoderMessageUninstall(recus[0], guid, config, succes));
    EXPECT_EQ(guid, Produit);
    EXPECT_EQ(config, 0);
    EXPECT_TRUE(succes);
    EXPECT_FALSE(QFileInfo::exists(l.Installe(QStringLiteral("ZCPT.exe"))));
    // The subfolder must disappear with its only file, guide.txt.
    EXPECT_FALSE(QFileInfo::exists(l.Installe(QStringLiteral("aide"))));
    EXPECT_FALSE(QFileInfo::exists(l.maj->FichierDat()));
    EXPECT_EQ(Lire(autre), QByteArray("à garder"));
}

} // namespace
