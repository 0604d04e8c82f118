/*
 * Exercises a whole installation without its window: the command line is read into the global
 * StructInfos, the prerequisites are checked, the update manager gets its products from the
 * selection, and the end of the run writes shortcuts, settings and the exit code. These steps
 * share process-wide state: StructInfos, the application object, the journal path, the environment
 * and the single manager. The fixtures therefore reset it around each test. Order counts:
 * arguments are set before they are read, and an existing manager must be freed before a new
 * selection can reach its products.
 */
#include "installer/General.h"

#include "foundation/GlobalFichierZEL.h"
#include "foundation/GlobalFichierParams.h"
#include "foundation/GlobalFichiersDossiers.h"
#include "foundation/GlobalProcessus.h"
#include "installer/DefJournalMAJ.h"
#include "installer/GlobalMAJ.h"
#include "installer/MiseAJourManager.h"
#include "platform/os/Registry.h"
#include "platform/os/SpecialFolders.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/MainThread.h"
#include "platform/rtl/Thread.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/fake_update_server.h"
#include "tests/support/program_copies.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// Each test reads its own command line into a fresh record, under its own folders.
class InstallTest : public ::testing::Test {
protected:
    // Redirects Program Files, the system drive, the desktop and the user registry into the
    // temporary folder, so that a test touches none of the real ones. This comes before any
    // reading of the command line, which already replaces macros such as {sd} with these folders.
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        qputenv("ZEL_PROGRAM_FILES_DIR", (fDir.path() + "/opt").toUtf8());
        qputenv("SYSTEMDRIVE", (fDir.path() + "/drive").toUtf8());
        qputenv("ZEL_DESKTOP_DIR", (fDir.path() + "/Bureau").toUtf8());
        qputenv("ZEL_REGISTRY_HKCU", (fDir.path() + "/HKCU.reg").toUtf8());
        FichierJournal = fDir.path() + "/journal.log";
        ReinitialiserInstallation();
    }
    // Undoes the process-wide state, even when a test stopped early. ZEL_PROXYMDP is set by a
    // single test but is cleared here for that reason.
    void TearDown() override
    {
        ReinitialiserInstallation();
        rtl::Application().Reset();
        FichierJournal.clear();
        for (const char *nom : {"ZEL_PROGRAM_FILES_DIR", "SYSTEMDRIVE", "ZEL_DESKTOP_DIR", "ZEL_REGISTRY_HKCU", "ZEL_PROXYMDP"})
            qunsetenv(nom);
    }
    // Each call starts a fresh record: a switch from an earlier call in the same test does not
    // survive into the next.
    static void Lire(const QStringList &arguments)
    {
        rtl::Application().SetArguments(arguments);
        LireLigneCommande();
    }
    // Reads the journal as Latin-1, so accented messages compare correctly. A journal that does
    // not exist yet reads as empty.
    QString Journal() const
    {
        QFile f(FichierJournal);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    // Root of each path the test uses, deleted with its contents when the fixture is destroyed.
    QTemporaryDir fDir;
};

TEST_F(InstallTest, SwitchesTakeEitherPrefixAnyCaseAndTheFirstValue)
{
    // One long line covers several rules at once: the first -CANAL wins over the second and over
    // /preview, the colon before "secret" is dropped, only the first {sd} is replaced, and
    // /REDUIRESUITE wins over /FERMERSUITE.
    Lire({"/serveur=http://h:1//", "-CANAL=beta", "-canal=alpha", "/preview", "/canalkey=:secret", "/dir=/x/{sd}/{sd}",
          "/NoIcons", "-NORESTART", "/verysilent", "/zcpt", "/ZREV", "/Zcpt", "/inconnu", "/REDUIRESUITE", "/FERMERSUITE",
          "/PROXYSRV=", "p:3128", "/NOPROXY"});
    const StructInfosParams &p = StructInfos.InfosParams;
    EXPECT_EQ(p.Serveur, "http://h:1/");  // one "/" removed
    EXPECT_EQ(p.CanalDistribution, "BETA");
    EXPECT_EQ(p.CanalKey, "secret");
    EXPECT_EQ(p.RepInstall, "/x/" + fDir.path() + "/drive/{sd}");
    EXPECT_TRUE(p.NoIcons);
    EXPECT_TRUE(p.NoRestart);
    EXPECT_TRUE(p.VerySilent);
    // /verysilent does not also set the milder mode, so code that reads Silent alone will not see
    // it.
    EXPECT_FALSE(p.Silent);
    // Product codes are put in upper case and kept once: /zcpt and /Zcpt give a single entry.
    // /inconnu is not a product and adds none.
    EXPECT_EQ(p.TabCodeLogiciel, QStringList({"ZCPT", "ZREV"}));
    EXPECT_EQ(p.ActionFermeture, std::uint8_t(TActionFermeture::afReduire));
    EXPECT_EQ(p.PrxyServeur, "p:3128");  // the value in the next argument
    EXPECT_FALSE(p.PrxyActif);
}

TEST_F(InstallTest, ServerAndChannelDefaults)
{
    // The rows with two switches show the precedence, whatever their order: an explicit server
    // first, then preprod, test, dev and local. In the last row the argument after "/serveur=" is
    // itself a switch, so it is not taken as the value.
    struct Cas {
        QStringList arguments;
        QString serveur;
        QString canal;
    } cas[] = {
        {{}, ServeurProduction(), "PROD"},
        {{"/preview"}, ServeurProduction(), "PREVIEW"},
        {{"/test", "/dev"}, ServeurTestBase() + "test/", "PROD"},
        {{"/dev", "/local"}, ServeurTestBase() + "dev/", "PROD"},
        {{"/local"}, ServeurLocal(), "PROD"},
        {{"/preprod", "/test"}, ServeurTestBase() + "preprod/", "PROD"},
        {{"/serveur=http://a", "/preprod"}, "http://a", "PROD"},
        {{"/serveur="}, "", "PROD"},  // nothing follows: empty, as given
        {{"/serveur=", "/VERYSILENT"}, "", "PROD"},
    };
    for (const Cas &c : cas) {
        Lire(c.arguments);
        EXPECT_EQ(StructInfos.InfosParams.Serveur, c.serveur) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(StructInfos.InfosParams.CanalDistribution, c.canal) << c.arguments.join(' ').toStdString();
    }
}

// /NOZELSUITE alone would leave nothing to install, so it is ignored until a product or /ALL comes
// with it.
TEST_F(InstallTest, NoZelSuiteNeedsAProductAndFermerSuiteAlone)
{
    Lire({"/NOZELSUITE"});
    EXPECT_FALSE(StructInfos.InfosParams.NoZELSuite);
    Lire({"/NOZELSUITE", "/ZTVA"});
    EXPECT_TRUE(StructInfos.InfosParams.NoZELSuite);
    Lire({"/NOZELSUITE", "/ALL"});
    EXPECT_TRUE(StructInfos.InfosParams.NoZELSuite);
    Lire({"/FERMERSUITE"});
    EXPECT_EQ(StructInfos.InfosParams.ActionFermeture, std::uint8_t(TActionFermeture::afFermer));
    // With neither switch the record holds a separate "not given" value, so that an absent choice
    // differs from both actions.
    Lire({});
    EXPECT_EQ(StructInfos.InfosParams.ActionFermeture, ActionFermetureNonDonnee);
}

TEST_F(InstallTest, ProxyPasswordFromTheEnvironmentWhenNotOnTheCommandLine)
{
    qputenv("ZEL_PROXYMDP", "envsecret");
    Lire({});
    EXPECT_EQ(StructInfos.InfosParams.PrxyMotPasse, "envsecret");
    // The environment variable is still set here, which shows that the command line wins.
    Lire({"/PROXYMDP=cmd"});
    EXPECT_EQ(StructInfos.InfosParams.PrxyMotPasse, "cmd");
}

// Unlike the switches, macros are case-sensitive: {PF} is left as it stands.
TEST_F(InstallTest, MacrosReplaceTheFirstOccurrenceOnly)
{
    const QString pf = os::SpecialFolder(os::TSpecialFolder::ProgramFiles);
    EXPECT_EQ(RemplacerMacrosDossier("{pf}/a/{pf}"), pf + "/a/{pf}");
    EXPECT_EQ(RemplacerMacrosDossier("{PF}/a"), "{PF}/a");
    EXPECT_EQ(RemplacerMacrosDossier("{sd}/ZEL"), fDir.path() + "/drive/ZEL");
}

TEST_F(InstallTest, InstallFolderUnderProgramFilesFallsBackToTheSystemDrive)
{
    // The reading keeps the folder as asked. It is InitialiserInstallation that refuses Program
    // Files and chooses ZEL on the system drive.
    Lire({"/DIR={pf}/ZEL"});
    EXPECT_EQ(StructInfos.InfosParams.RepInstall, fDir.path() + "/opt/ZEL");
    InitialiserInstallation();
    EXPECT_EQ(StructInfos.CheminInstallation, fDir.path() + "/drive/ZEL");
    // Initialising also moves the journal into the manager's download folder, so the path given in
    // SetUp no longer applies after this call.
    EXPECT_TRUE(FichierJournal.endsWith("/Journal-ZELSuiteInstall.log")) << FichierJournal.toStdString();
    EXPECT_TRUE(FichierJournal.startsWith(GetMAJManager()->DossierTelechargement()));

    // A folder outside Program Files is kept. /NOICONS clears the shortcut choice and leaves the
    // choice to run the program set.
    rtl::Application().SetArguments({"/DIR=" + fDir.path() + "/ailleurs", "/NOICONS"});
    InitialiserInstallation();
    EXPECT_EQ(StructInfos.CheminInstallation, fDir.path() + "/ailleurs");
    EXPECT_FALSE(StructInfos.ChoixRaccourci);
    EXPECT_TRUE(StructInfos.ChoixExecuter);
}

// Reduces a list to its codes, in order, so that selection and sorting can be compared in one
// line.
QStringList Codes(const ArrayStructInfosLogiciel &liste)
{
    QStringList codes;
    for (const StructInfosLogiciel &l : liste)
        codes << l.Code;
    return codes;
}

TEST_F(InstallTest, SelectionAndInstallOrder)
{
    Lire({"/ZTRE", "/ZCPT"});
    ConstruireListeLogiciels();
    // The selection does not follow the command line: ZTRE was given first but comes after ZCPT.
    // The suite and the common files are added at the end, without being asked for.
    EXPECT_EQ(Codes(StructInfos.ListeLogiciels), QStringList({"ZCPT", "ZTRE", "ZELS", "CZEL"}));
    // Sorting moves the suite and the common files to the front, so they are handled before the
    // programs.
    EXPECT_EQ(Codes(TrierListeLogicielAMAJ()), QStringList({"ZELS", "CZEL", "ZCPT", "ZTRE"}));
    const StructInfosLogiciel &commun = StructInfos.ListeLogiciels.last();
    EXPECT_EQ(commun.CodeApp, "Commun");
    EXPECT_EQ(commun.Lib, "Fichiers communs ZEL");
    EXPECT_EQ(commun.ClasseID, GUIDCommun);
    EXPECT_EQ(commun.OrdreMAJ, 1);

    Lire({"/NOZELSUITE", "/ZPAI"});
    ConstruireListeLogiciels();
    EXPECT_EQ(Codes(StructInfos.ListeLogiciels), QStringList({"ZPAI", "CZEL"}));

    Lire({"/ALL", "/NOZELSUITE"});
    ConstruireListeLogiciels();
    // /ALL keeps the suite in spite of /NOZELSUITE, as the sorted list shows. That list has 14
    // codes for 28 entries.
    EXPECT_EQ(StructInfos.ListeLogiciels.size(), 28);  // 27 rows and the common files
    EXPECT_EQ(Codes(TrierListeLogicielAMAJ()), QStringList({"ZELS", "CZEL", "ZCPT", "ZREV", "ZLIA", "ZPAI", "ZIMM", "ZTVA",
                                                           "ZBIL", "ZAUD", "ZJUR", "ZTRE", "ZGED", "ZCAC"}));
    // The position counts from 0 and the code is compared without regard to case: ZCAC, the last
    // of the 14, gives 13. A code with no place in the order gives -1.
    EXPECT_EQ(RecupererOrdreInstallation("zcac"), 13);
    EXPECT_EQ(RecupererOrdreInstallation("ZPREV"), -1);
}

TEST_F(InstallTest, ManagerProductsFollowTheSelection)
{
    Lire({"/ZCPT", "/DIR=" + fDir.path() + "/zel"});
    InitialiserInstallation();
    // The manager of the start-up knows no selection yet; the installation's start makes
    // a new one.
    EXPECT_TRUE(GetMAJManager()->InfosProduits().empty());
    // GetMAJManager returns the existing manager if there is one, so the old one must be freed for
    // the selection to be taken into account.
    LibererMAJManager();
    TMAJManager *manager = GetMAJManager();
    const ArrayStructInfoMAJ &produits = manager->InfosProduits();
    ASSERT_EQ(produits.size(), 3u);
    // The products follow the sorted order: suite, common files, then ZCPT.
    EXPECT_EQ(produits[0].CodeAppCourt, "ZELS");
    EXPECT_EQ(produits[0].EtatInfoMAJ, TEtatMiseAJour::emPasInstalle);
    EXPECT_EQ(produits[1].CodeApplication, "Commun");
    EXPECT_EQ(produits[1].EtatInfoMAJ, TEtatMiseAJour::emRecuperationAFaire);
    // The common files already have their configuration, in the Commun folder under the chosen
    // one, when the manager is created. FinTest relies on this.
    ASSERT_EQ(produits[1].Configurations.size(), 1u);
    EXPECT_EQ(produits[1].Configurations[0].RepertoireApplication, fDir.path() + "/zel/Commun/");
    EXPECT_EQ(produits[1].Configurations[0].NomFichierINI, fDir.path() + "/zel/Commun/Commun.ini");
    EXPECT_EQ(produits[2].CodeApplication, "ZELCompta");
    EXPECT_EQ(produits[2].GUIDApp, QUuid::fromString(QStringLiteral("{42FDE5EF-632E-445C-97E4-75426B80D0E2}")));
    EXPECT_TRUE(manager->InfosMAJ().Automatisation_Install);
    EXPECT_FALSE(manager->InfosMAJ().AfficherNotifications);
    EXPECT_FALSE(manager->InfosMAJ().ControlerCommunExiste);

    // Freed and created again; freeing twice is harmless.
    LibererMAJManager();
    LibererMAJManager();
    EXPECT_EQ(MAJManagerExistant(), nullptr);
    // Entry 0 of the selection is ZCPT, which is the last product of the manager. An empty
    // identifier is accepted and only marks the product, while malformed text below makes the
    // creation throw.
    StructInfos.ListeLogiciels[0].ClasseID.clear();
    EXPECT_EQ(GetMAJManager()->InfosProduits().back().EtatInfoMAJ, TEtatMiseAJour::emPasDeGUID);
    LibererMAJManager();
    StructInfos.ListeLogiciels[0].ClasseID = "pas un GUID";
    EXPECT_ANY_THROW(GetMAJManager());
}

// Adds a local update server and a recorder for message boxes, so that the checks can be run
// against chosen answers from both sides.
class ChecksTest : public InstallTest {
protected:
    // The base SetUp comes first because it prepares the folders. PROD is open, while BETA needs
    // the key "cle", which the wrong-key case depends on.
    void SetUp() override
    {
        InstallTest::SetUp();
        fServer.AddChannel("PROD");
        fServer.AddChannel("BETA", "cle");
    }
    // Goes through the whole start of a run, so each call reads its arguments afresh. The server
    // is appended last, and since the first value wins, a /serveur in the given arguments would
    // take precedence.
    bool Verifier(QStringList arguments)
    {
        arguments << "/serveur=" + fServer.BaseUrl();
        rtl::Application().SetArguments(arguments);
        InitialiserInstallation();
        return VerifierPrerequisInstallation();
    }
    zeltest::FakeUpdateServer fServer;
    // Declared before fScoped so that the recorder outlives the scope that installs it.
    zeltest::RecordingUiServices fUi;
    rtl::ScopedUiServices fScoped{fUi};
};

TEST_F(ChecksTest, EachFailingCheckIsJournaledAndShownOutsideVerySilent)
{
    const QString zel = fDir.path() + "/zel";
    // The text is written as in the journal, on one line with " - " between the message and its
    // advice. The box shows the same text with a line break there.
    struct Cas {
        QStringList arguments;
        QString texte;  // as journaled
        unsigned icone;
    } cas[] = {
        {{"/DIRSOURCE=" + fDir.path() + "/absent", "/DIR=" + zel},
         "Le répertoire d'installation OFFLine " + fDir.path() + "/absent n'existe pas. - Vérifiez le paramètre d'exécution DIRSOURCE",
         rtl::MB_ICONERROR},
        {{"/canal=gamma", "/DIR=" + zel}, "Le canal GAMMA n'existe pas. - Vérifiez le paramètre d'exécution CANAL", rtl::MB_ICONERROR},
        {{"/canal=beta", "/canalkey=faux", "/DIR=" + zel},
         "La clé d'accès renseignée pour le canal BETA n'est pas correcte. - Vérifiez le paramètre d'exécution CANALKEY",
         rtl::MB_ICONERROR},
    };
    for (const Cas &c : cas) {
        // Boxes and journal are emptied for each row, so that a message from the previous one
        // cannot satisfy the expectations.
        fUi.Clear();
        QFile::remove(FichierJournal);
        EXPECT_FALSE(Verifier(c.arguments)) << c.texte.toStdString();
        EXPECT_TRUE(Journal().contains(";2;0;ZELSuiteInstall;-1;" + c.texte)) << Journal().toStdString();
        ASSERT_EQ(fUi.Boxes().size(), 1) << c.texte.toStdString();
        EXPECT_EQ(fUi.Boxes()[0].text, QString(c.texte).replace(" - ", "\r\n"));
        EXPECT_EQ(fUi.Boxes()[0].flags & rtl::MB_ICONMASK, c.icone);
    }
    // An offline source that exists: no channel check at all.
    fServer.ClearRequests();
    QDir().mkpath(fDir.path() + "/source");
    EXPECT_TRUE(Verifier({"/VERYSILENT", "/DIRSOURCE=" + fDir.path() + "/source", "/DIR=" + zel}));
    EXPECT_EQ(fServer.Count("AccesCanal"), 0);
    EXPECT_TRUE(QFileInfo(zel).isDir());
}

TEST_F(ChecksTest, OverloadedServiceWarnsAndUnreachableServerFails)
{
    // A 204 answer to the channel request stands for the overloaded service. The installation is
    // refused all the same, but with a warning icon instead of an error.
    fServer.InjectFault({"AccesCanal", {}, zeltest::FaultKind::Status, 204});
    rtl::Application().SetArguments({"/serveur=" + fServer.BaseUrl(), "/DIR=" + fDir.path() + "/zel"});
    InitialiserInstallation();
    const bool resultat = VerifierPrerequisInstallation();
    EXPECT_FALSE(resultat);
    ASSERT_EQ(fUi.Boxes().size(), 1);
    EXPECT_EQ(fUi.Boxes()[0].flags & rtl::MB_ICONMASK, unsigned(rtl::MB_ICONWARNING));

    fUi.Clear();
    // Nothing is expected to listen on port 1 of the local machine, so the connection fails at
    // once without leaving it.
    rtl::Application().SetArguments({"/serveur=http://127.0.0.1:1", "/VERYSILENT", "/DIR=" + fDir.path() + "/zel"});
    InitialiserInstallation();
    EXPECT_FALSE(VerifierPrerequisInstallation());
    EXPECT_TRUE(fUi.Boxes().isEmpty());  // VERYSILENT: the journal only
    EXPECT_TRUE(Journal().contains("Erreur de connexion à Internet, vérifiez vos paramètres!"));
}

TEST_F(ChecksTest, FolderChecks)
{
    // The folder under Program Files is dropped for the system drive's, which passes.
    EXPECT_TRUE(Verifier({"/VERYSILENT", "/DIR=" + fDir.path() + "/opt/x"}));
    EXPECT_TRUE(QFileInfo(fDir.path() + "/drive/ZEL").isDir());
    // Written straight into the record, after the initialisation, because that step would replace
    // a folder under Program Files before the check could see it.
    StructInfos.CheminInstallation = fDir.path() + "/opt/x";
    EXPECT_FALSE(VerifierPrerequisInstallation());
    EXPECT_TRUE(Journal().contains("Installation non autorisée sous " + fDir.path() + "/opt"));
    // Spaces only count as no folder at all.
    StructInfos.CheminInstallation = "  ";
    EXPECT_FALSE(VerifierPrerequisInstallation());
    EXPECT_TRUE(Journal().contains("Veuillez renseigner un chemin d'installation"));

    // A plain file where the folder should be: it cannot be created.
    QFile bloquant(fDir.path() + "/fichier");
    ASSERT_TRUE(bloquant.open(QIODevice::WriteOnly));
    bloquant.close();
    StructInfos.CheminInstallation = fDir.path() + "/fichier/zel";
    EXPECT_FALSE(VerifierPrerequisInstallation());
    EXPECT_TRUE(Journal().contains("Vous n'avez pas les droits d'installation dans " + fDir.path()
                                   + "/fichier/zel - Contactez votre administrateur"));
}

TEST_F(ChecksTest, OverwriteQuestionOutsideVerySilentOnly)
{
    const QString zel = fDir.path() + "/zel";
    QDir().mkpath(zel + "/ZELSuite");
    // An empty file is enough: the suite's program only has to exist for the folder to count as
    // already installed.
    QFile exe(zel + "/ZELSuite/ZELSuite.exe");
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.close();
    EXPECT_TRUE(Verifier({"/VERYSILENT", "/DIR=" + zel}));
    EXPECT_TRUE(fUi.Boxes().isEmpty());

    // The answer is queued before the call, since the box is answered while the check is running.
    fUi.QueueAnswer(rtl::IDNO);
    EXPECT_FALSE(Verifier({"/DIR=" + zel}));
    // One box in total, which also confirms that the earlier silent run asked nothing.
    ASSERT_EQ(fUi.Boxes().size(), 1);
    EXPECT_EQ(fUi.Boxes()[0].caption, "Assistant d'installation");
    EXPECT_EQ(fUi.Boxes()[0].text, "Le dossier " + zel + "/ZELSuite existe déjà.\r\nVoulez-vous écraser son contenu?");
    fUi.QueueAnswer(rtl::IDYES);
    EXPECT_TRUE(Verifier({"/DIR=" + zel}));
}

// ----- end of the installation -----

class FinTest : public InstallTest {
protected:
    // A manager whose products are installed under zel/, as the deployment leaves them.
    TMAJManager &Installe(const QStringList &arguments)
    {
        // Stands in for the deployment: starts an installation, then marks each product as updated
        // and gives it the folders and file names a real one would have. The returned manager
        // belongs to the global holder and lasts until it is freed, which the next call to this
        // helper does.
        rtl::Application().SetArguments(arguments + QStringList{"/DIR=" + Zel(), "/NORESTART", "/VERYSILENT"});
        InitialiserInstallation();
        LibererMAJManager();
        TMAJManager &manager = *GetMAJManager();
        QDir().mkpath(Zel() + "/Commun");
        for (StructInfoMAJ &produit : manager.InfosProduits()) {
            produit.EtatInfoMAJ = TEtatMiseAJour::emMAJOk;
            // The common files received their configuration when the manager was created; a second
            // one would be a duplicate.
            if (!produit.Configurations.empty())
                continue;
            StructInfoConfig config;
            config.RepertoireLogiciel = config.RepertoireApplication = Zel() + "/" + produit.CodeApplication + "/";
            config.NomFichierINI = config.RepertoireLogiciel + produit.CodeApplication + ".ini";
            config.NomFichierDAT = config.RepertoireLogiciel + "uninstall.dat";
            QDir().mkpath(config.RepertoireLogiciel);
            produit.Configurations.push_back(config);
        }
        return manager;
    }
    QString Zel() const { return fDir.path() + "/zel"; }
    // The assertion ends this helper only, not the test that called it.
    static void Ecrire(const QString &chemin, const QByteArray &contenu)
    {
        QDir().mkpath(QFileInfo(chemin).path());
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenu);
    }
};

TEST_F(FinTest, SuiteShortcutIniParameterFileProfilesAndClosingAction)
{
    TMAJManager &manager = Installe({"/canal=BETA", "/canalkey=k1", "/ZCPT", "/FERMERSUITE", "/serveur=http://127.0.0.1:9"});
    const QString suite = Zel() + "/ZELSuite/";
    Ecrire(suite + "ZELSuite.exe", "#!/bin/sh\n");
    // An uninstall file with a value already in it, closed before the end of the installation
    // needs it. The test reads it again later to see that the shortcut was added and the name
    // kept.
    TFichierInfos dat;
    dat.CreerFichier(suite + "uninstall.dat");
    dat.Fic().WriteString("Logiciel", "Nom", "ZEL Suite");
    dat.EcrireFichier(true);
    dat.FermerFichier();

    // Everything checked below comes from this one call, which also asks the application to end.
    TerminerInstallation(manager);
    EXPECT_EQ(IssueInstallation(), TIssueInstallation::iiReussie);
    EXPECT_EQ(StructInfos.CheminExeZELSuite, suite + "ZELSuite.exe");
    EXPECT_TRUE(rtl::Application().Terminated());

    const QString raccourci = fDir.path() + "/Bureau/ZEL Suite.desktop";
    ASSERT_TRUE(QFileInfo::exists(raccourci));
    rtl::TMemIniFile desktop(raccourci);
    EXPECT_EQ(desktop.ReadString("Desktop Entry", "Path", ""), Zel() + "/ZELSuite");
    TFichierInfos relu;
    ASSERT_TRUE(relu.OuvrirFichier(suite + "uninstall.dat"));
    EXPECT_EQ(relu.Fic().ReadString("Logiciel", "RaccourciApplication", ""), raccourci);
    EXPECT_EQ(relu.Fic().ReadString("Logiciel", "Nom", ""), "ZEL Suite");
    relu.FermerFichier();

    rtl::TMemIniFile ini(suite + "ZELSuite.ini");
    EXPECT_EQ(ini.ReadString("MiseAJour", "LienServeur", ""), "http://127.0.0.1:9");
    EXPECT_FALSE(ini.ValueExists("MiseAJour", "DossierInstallOffLine"));

    // The channel and its key go into a separate parameter file. The PROD case in the next test
    // writes no such file.
    TFichierInfosParams lzel;
    ASSERT_TRUE(lzel.OuvrirFichier(suite + "ZELSuite.lzel"));
    EXPECT_EQ(lzel.Fic().ReadString("Param", "Canal", ""), "BETA");
    EXPECT_EQ(lzel.Fic().ReadString("Param", "CanalKey", ""), "k1");
    lzel.FermerFichier();

    rtl::TMemIniFile profils(suite + "Profils.ini");
    // One profile describes the whole installation, with each program's code leading to its
    // folder: ZCPT to zel/ZELCompta/. The suite that reads the profile is not listed in it.
    EXPECT_EQ(profils.ReadInteger("ParamApp", "NbParamEmplacementExe", 0), 1);
    EXPECT_EQ(profils.ReadString("ParamEmplacementExe0", "Titre", ""), "Automatique");
    EXPECT_EQ(profils.ReadString("ParamEmplacementExe0", "RepertoireDefaut", ""), Zel() + "/");
    EXPECT_EQ(profils.ReadString("ParamEmplacementExe0", "ZCPT", ""), Zel() + "/ZELCompta/");
    EXPECT_FALSE(profils.ValueExists("ParamEmplacementExe0", "ZELS"));

    rtl::TMemIniFile commun(Zel() + "/Commun/Commun.ini");
    EXPECT_EQ(commun.ReadString("MiseAJour", "CanalUtilise", ""), "BETA");
    // The proxy stays active as long as /NOPROXY is absent, even when no proxy server is given.
    EXPECT_EQ(commun.ReadString("Proxy", "ProxyActif", ""), "1");

    os::TRegistry registre;
    ASSERT_TRUE(registre.OpenKeyReadOnly(CleParamsSuite()));
    EXPECT_EQ(registre.ReadInteger("ActionFermeture"), 1);

    // A second installation rewrites the "Automatique" profile in place, and a later
    // "REDUIRESUITE" turns the value back to 0.
    ReinitialiserInstallation();
    // The first run left the application terminated and its choices recorded, so both are cleared
    // before a second installation in the same folders.
    rtl::Application().Reset();
    TerminerInstallation(Installe({"/ZTVA", "/REDUIRESUITE"}));
    rtl::TMemIniFile profils2(suite + "Profils.ini");
    EXPECT_EQ(profils2.ReadInteger("ParamApp", "NbParamEmplacementExe", 0), 1);
    EXPECT_EQ(profils2.ReadString("ParamEmplacementExe0", "ZTVA", ""), Zel() + "/ZELTVA/");
    // The key is opened again so that the value is read as the second run left it.
    ASSERT_TRUE(registre.OpenKeyReadOnly(CleParamsSuite()));
    EXPECT_EQ(registre.ReadInteger("ActionFermeture"), 0);
}

TEST_F(FinTest, ProdChannelNoZelSuiteAndScrambledProxyPassword)
{
    TMAJManager &manager = Installe({"/NOZELSUITE", "/ZCPT", "/PROXYSRV=proxy.local:3128", "/PROXYUTI=jo", "/PROXYMDP=s3cr3t"});
    // The suite's program is present on disk, so the absence of its shortcut, profile and
    // parameter file can only come from /NOZELSUITE.
    Ecrire(Zel() + "/ZELSuite/ZELSuite.exe", "x");
    TerminerInstallation(manager);
    EXPECT_TRUE(StructInfos.CheminExeZELSuite.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(fDir.path() + "/Bureau/ZEL Suite.desktop"));
    EXPECT_FALSE(QFileInfo::exists(Zel() + "/ZELSuite/ZELSuite.lzel"));
    EXPECT_FALSE(QFileInfo::exists(Zel() + "/ZELSuite/Profils.ini"));
    rtl::TMemIniFile commun(Zel() + "/Commun/Commun.ini");
    // PROD is the default channel and is not written down.
    EXPECT_FALSE(commun.ValueExists("MiseAJour", "CanalUtilise"));
    EXPECT_EQ(commun.ReadString("Proxy", "ProxyServeur", ""), "proxy.local:3128");
    EXPECT_EQ(commun.ReadString("Proxy", "ProxyUtilisateur", ""), "jo");
    // The stored password must differ from the one typed, yet give it back through
    // DebrouillerTexte.
    const QString mdp = commun.ReadString("Proxy", "ProxyMDP", "");
    EXPECT_NE(mdp, "s3cr3t");
    EXPECT_EQ(DebrouillerTexte(mdp), "s3cr3t");
    os::TRegistry registre;
    // Either outcome is accepted: no key at all, or a key without this value. The value is looked
    // up only if the key opened.
    EXPECT_FALSE(registre.OpenKeyReadOnly(CleParamsSuite()) && registre.ValueExists("ActionFermeture"));
}

TEST_F(FinTest, FailedProductMakesTheRunFail)
{
    TMAJManager &manager = Installe({"/ZCPT"});
    // Installe marked each product as updated; turning one into a failure is enough to fail the
    // whole run and give a non-zero exit code.
    manager.InfosProduits().back().EtatInfoMAJ = TEtatMiseAJour::emEchecMAJ;
    TerminerInstallation(manager);
    EXPECT_EQ(IssueInstallation(), TIssueInstallation::iiEchec);
    EXPECT_NE(CodeSortieInstallation(), 0);
}

TEST_F(FinTest, FormerLauncherSettingsAndFilesAreCarriedOver)
{
    const QString lanceur = fDir.path() + "/lanceur";
    // The launcher keeps its data beside its program.
    Ecrire(lanceur + "/LanceurZEL.ini",
           "[Repertoire]\r\nFichierParamCabinet=/srv/cabinet\r\n[MiseAJour]\r\nAutoriserMAJ=0\r\n"
           "[Fichier]\r\nIniLectureSeule=0\r\n[ParamApp]\r\nNbParamEmplacementExe=1\r\n"
           "[ParamEmplacementExe1]\r\nTitre=R\xe9seau\r\nZTVA=/srv/apps/ZELTVA\r\n");
    // Sits beside the launcher's settings and must end up, with the same contents, in the common
    // files folder.
    Ecrire(lanceur + "/ParamCabinet.ini", "cabinet");
    TMAJManager &manager = Installe({"/DIRLANCEUR=" + lanceur});
    TerminerInstallation(manager);

    const QString suite = Zel() + "/ZELSuite/";
    rtl::TMemIniFile ini(suite + "ZELSuite.ini");
    EXPECT_EQ(ini.ReadString("Repertoire", "FichierParamCabinet", ""), "/srv/cabinet");
    EXPECT_EQ(ini.ReadString("MiseAJour", "AutoriserMAJ", ""), "0");
    // Only settings that differ from their default are carried over.
    EXPECT_FALSE(ini.ValueExists("Fichier", "IniLectureSeule"));  // equal to its default
    rtl::TMemIniFile profils(suite + "Profils.ini");
    // The old file has a count of 1 but its single section is numbered 1, the default location
    // having no section. The new count includes both, hence 2, and number 0 receives the title
    // "Par défaut".
    EXPECT_EQ(profils.ReadInteger("ParamApp", "NbParamEmplacementExe", 0), 2);
    EXPECT_EQ(profils.ReadString("ParamEmplacementExe0", "Titre", ""), "Par défaut");
    EXPECT_EQ(profils.ReadString("ParamEmplacementExe1", "Titre", ""), "Réseau");
    EXPECT_EQ(profils.ReadString("ParamEmplacementExe1", "ZTVA", ""), "/srv/apps/ZELTVA");
    // The old section has no default folder. It is deduced from the program's path:
    // /srv/apps/ZELTVA gives /srv/apps/.
    EXPECT_EQ(profils.ReadString("ParamEmplacementExe1", "RepertoireDefaut", ""), "/srv/apps/");
    QFile copie(Zel() + "/Commun/ParamCabinet.ini");
    ASSERT_TRUE(copie.open(QIODevice::ReadOnly));
    EXPECT_EQ(copie.readAll(), "cabinet");
}

TEST_F(FinTest, FormerLauncherIsStoppedAndItsUninstallerRunElevatedWithoutAQuestion)
{
    // Without administrator rights the uninstaller is not started, so there would be nothing to
    // observe.
    if (!EstAdministrateur() && !EstGroupeAdministrateurs())
        GTEST_SKIP() << "the former uninstaller is run only by an administrator";
    const QString dossier = zeltest::SandboxRoot() + "/ancien lanceur";
    const QString lanceur = zeltest::CopyPeer("ancien lanceur", "LanceurZEL.exe");
    const QString autre = zeltest::CopyPeer("autre lanceur", "LanceurZEL.exe");  // same name, other path
    const QString desinstalleur = zeltest::CopyPeer("ancien lanceur", "unins000.exe");
    const QString elevations = fDir.path() + "/elevations.log";
    // The elevation is replaced by the test program, which writes the command it receives to a log
    // instead of asking for rights.
    qputenv("ZEL_ELEVATION_COMMAND", (zeltest::PeerProgram() + " elevate " + elevations).toLocal8Bit());
    // Both programs sleep far longer than the test lasts, so one that disappears was stopped and
    // did not simply finish.
    const std::uint32_t pidLanceur = LancerProgramme(lanceur, "sleep 30000");
    const std::uint32_t pidAutre = LancerProgramme(autre, "sleep 30000");
    ASSERT_NE(pidLanceur, 0u);
    ASSERT_NE(pidAutre, 0u);
    zeltest::RecordingUiServices ui;
    rtl::ScopedUiServices scoped{ui};

    TerminerInstallation(Installe({"/DIRLANCEUR=" + dossier}));
    // Programs stop and start on their own time, so the test waits up to five seconds for each
    // effect. The second launcher shares the name but not the folder, and must still be running.
    EXPECT_TRUE(rtl::WaitUntil([&] { return !ProcessusExiste(pidLanceur); }, std::chrono::milliseconds(5000)));
    EXPECT_TRUE(ProcessusExiste(pidAutre));
    ASSERT_TRUE(rtl::WaitUntil([&] { return QFileInfo(elevations).size() > 0; }, std::chrono::milliseconds(5000)));
    // The first three lines hold the program, its silent switch and the end of the arguments, so
    // the uninstaller received nothing else.
    EXPECT_EQ(zeltest::ReadLines(elevations).mid(0, 3), (QStringList{desinstalleur, "/VERYSILENT", "--"}));
    EXPECT_TRUE(ui.Calls().isEmpty());
    ::kill(static_cast<pid_t>(pidLanceur), SIGKILL);
    ::kill(static_cast<pid_t>(pidAutre), SIGKILL);
    // TearDown does not clear this variable.
    qunsetenv("ZEL_ELEVATION_COMMAND");
}

TEST_F(InstallTest, SilentLoopJournalsExceptionsAndGoesOn)
{
    // This handler writes the exception to the journal and lets the loop continue, in contrast to
    // the silent run tested further down, which ends.
    rtl::Application().OnException = JournaliserExceptionSilencieuse;
    bool suivant = false;
    // The three messages run in the order queued: the first throws, the second proves that the
    // loop survived it, and the third ends the loop.
    rtl::QueueOnMainThread([] { throw rtl::Exception(QStringLiteral("Échec d'un message")); });
    rtl::QueueOnMainThread([&] { suivant = true; });
    rtl::QueueOnMainThread([] { rtl::Application().Terminate(); });
    BoucleMessagesSilencieuse();
    EXPECT_TRUE(suivant);
    EXPECT_TRUE(Journal().contains(";2;0;ZELSuite;-1;Échec d'un message")) << Journal();
    rtl::Application().OnException = nullptr;
}

// In the silent modes nobody can decide whether going on is safe: an exception escaping a
// message, a thread's work or a thread's end handler is journaled and ends the run failed.
class ThreadQuiEchoue : public rtl::TThread {
public:
    // Created suspended, so that a test can set OnTerminate before calling Start.
    explicit ThreadQuiEchoue(bool dansExecute) : TThread(true), fDansExecute(dansExecute) {}

protected:
    // Returns normally when the failure is meant to come from the end handler instead.
    void Execute() override
    {
        if (fDansExecute)
            throw rtl::Exception(QStringLiteral("Échec du thread"));
    }

private:
    bool fDansExecute;
};

TEST_F(InstallTest, SilentRunEndsFailedOnAnExceptionFromAnyHandlerOrThread)
{
    enum class Source { Message, Execute, FinDeThread };
    for (const Source source : {Source::Message, Source::Execute, Source::FinDeThread}) {
        SCOPED_TRACE(int(source));
        // The three sources share one process, so the record, the application and the journal are
        // cleared before each pass. A leftover failure would hide a source that is not handled.
        ReinitialiserInstallation();
        rtl::Application().Reset();
        QFile::remove(FichierJournal);
        Lire({"/VERYSILENT"});
        // Puts the handling of exceptions in place. The test installs no handler itself, and
        // removes this one at the end.
        PreparerExecutionSilencieuse();
        std::unique_ptr<ThreadQuiEchoue> thread;
        switch (source) {
        case Source::Message:
            rtl::QueueOnMainThread([] { throw rtl::Exception(QStringLiteral("Échec d'un message")); });
            break;
        case Source::Execute:
            thread = std::make_unique<ThreadQuiEchoue>(true);
            thread->Start();
            break;
        case Source::FinDeThread:
            thread = std::make_unique<ThreadQuiEchoue>(false);
            // Set before Start, since the thread has nothing to do and may end immediately.
            thread->OnTerminate = [](rtl::TThread *) { throw rtl::Exception(QStringLiteral("Échec de la fin")); };
            thread->Start();
            break;
        }
        // Only a safety net: the run must end on its own.
        bool secours = false;
        QTimer::singleShot(10000, [&] {
            secours = true;
            rtl::Application().Terminate();
        });
        BoucleMessagesSilencieuse();
        EXPECT_FALSE(secours);
        const QString texte = source == Source::Message ? "Échec d'un message"
                              : source == Source::Execute ? "Échec du thread"
                                                          : "Échec de la fin";
        EXPECT_TRUE(Journal().contains(";2;0;ZELSuite;-1;" + texte)) << Journal();
        // The same text must reach both the journal and the recorded reason, with exit code 1.
        EXPECT_EQ(IssueInstallation(), TIssueInstallation::iiEchec);
        EXPECT_EQ(CodeSortieInstallation(), 1);
        EXPECT_EQ(RaisonEchecInstallation(), texte);
        // The thread must be finished before its object is destroyed at the end of the pass.
        // Pending events are then processed so that none runs into the next one.
        if (thread)
            thread->WaitFor();
        QCoreApplication::processEvents();
    }
    rtl::Application().OnException = nullptr;
}

TEST_F(InstallTest, RelativeInstallFolderAndUnknownSwitches)
{
    // Mixes near misses with valid switches: a code with two letters swapped and a known switch
    // with one letter too many are reported as typed, while "valeur" has no prefix and is not.
    Lire({"/DIR=a/../b/ZEL", "/ZCPT", "/zcpt", "-ZCTP", "/SERVEUR=http://h", "/VERYSILENT", "valeur", "/DIRSOURCEX"});
    // A relative folder is resolved against the current one and simplified, so a/../b/ZEL becomes
    // b/ZEL.
    EXPECT_EQ(StructInfos.InfosParams.RepInstall, QDir::current().absolutePath() + "/b/ZEL");
    EXPECT_EQ(ParametresInconnus(), (QStringList{"-ZCTP", "/DIRSOURCEX"}));
    // A new reading also empties the list of unknown switches.
    Lire({"/DIR=/abs/ZEL"});
    EXPECT_EQ(StructInfos.InfosParams.RepInstall, "/abs/ZEL");
    EXPECT_TRUE(ParametresInconnus().isEmpty());
}

TEST(Brouillage, RoundTripsAnyText)
{
    // Covers empty text, a single character, and characters outside Latin-1, including one that
    // takes two QChar units.
    for (const QString &texte : {QString(), QStringLiteral("a"), QStringLiteral("mot de passe é€ 😀")})
        EXPECT_EQ(DebrouillerTexte(BrouillerTexte(texte)), texte);
    // The round trip alone would also succeed if neither function changed anything.
    EXPECT_NE(BrouillerTexte("abc"), "abc");
}

} // namespace
