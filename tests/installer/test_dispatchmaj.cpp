// The pieces of the deployment dispatch: which configurations are deployed, their own
// deliveries, the placeholders, the write tests, the job file, toasts and progress.
#include "installer/GlobalMiseAJourManager.h"

#include "foundation/GlobalFichiersDossiers.h"
#include "foundation/GlobalPipes.h"
#include "platform/os/CommandLine.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/IniFiles.h"
#include "tests/installer/livraison_fixture.h"
#include "tests/support/RecordingUiServices.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace zeltest;

namespace {

// The identity of the ordinary product in these tests. The common files are told apart from it by
// being registered under GUIDCommun.
const QUuid Produit = QUuid::fromString(QStringLiteral("{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}"));

// Makes the inner steps callable from the tests and replaces the display of a toast with a record,
// so a test can drive a deployment step by step with nothing reaching the desktop.
class TManagerDispatch : public TGlobalMAJManager {
public:
    using TGlobalMAJManager::CreerFiles;
    using TGlobalMAJManager::DeployerMisesAJour;
    using TGlobalMAJManager::SetEtatMAJ;
    QStringList toasts;

protected:
    // Only the first argument is kept. Tests compare names, so the other two strings are left
    // unnamed and dropped.
    bool MontrerNotification(const QString &Nom, const QString &, const QString &) override
    {
        toasts << Nom;
        return true;
    }
};

// The same destination fills both path arguments. The size of 1 is a filler that the progress test
// replaces with real figures. The caller receives ownership and passes it on to TMiseAJour::Add.
std::unique_ptr<TFichierMAJ> fichier(int id, int version, const QString &nom, const QString &destination)
{
    auto f = std::make_unique<TFichierMAJ>(id, version, nom, destination, destination);
    f->SetTailleFichier(1);
    return f;
}

// Each test gets a new manager with no product. Tests add the products they need through ajouter()
// and build configurations with config().
class Dispatch : public ::testing::Test {
protected:
    void SetUp() override { FichierJournal = SandboxRoot() + QStringLiteral("/dispatch.log"); }

    // Returns the product just stored so that the test can complete it. Adding another product may
    // move the earlier ones, so the tests finish with one reference before the next call, or go
    // back through InfosProduits().
    StructInfoMAJ &ajouter(const QUuid &guid, const QString &code)
    {
        StructInfoMAJ p;
        p.GUIDApp = guid;
        p.CodeApplication = p.CodeAppCourt = code;
        p.NomApplication = code;
        p.EtatInfoMAJ = TEtatMiseAJour::emMAJPrete;
        // The record is moved because it owns its delivery through a unique_ptr. CreerFiles runs
        // after the push so that it sees the new product.
        manager->InfosProduits().push_back(std::move(p));
        manager->CreerFiles();
        return manager->InfosProduits().back();
    }
    // Derives each path from one root: "/r" gives /r/prog/, /r/donnees/, /r/Commun/ and
    // /r/donnees/P.ini. The folders end with a slash, which the placeholder test expects to find
    // removed.
    static StructInfoConfig config(const QString &dossier, int version, int mode = 0)
    {
        StructInfoConfig c;
        c.VersionEnCours = version;
        c.ModeInstallation = std::int16_t(mode);
        c.RepertoireLogiciel = dossier + QStringLiteral("/prog/");
        c.RepertoireApplication = dossier + QStringLiteral("/donnees/");
        c.RepertoireApplicationCommun = dossier + QStringLiteral("/Commun/");
        c.NomFichierINI = dossier + QStringLiteral("/donnees/P.ini");
        return c;
    }

    // Declaration order matters: members are destroyed in reverse, so the manager goes first, then
    // the scope that installed the recorder, and the recorder itself last.
    RecordingUiServices ui;
    rtl::ScopedUiServices actifs{ui};
    std::unique_ptr<TManagerDispatch> manager = TGlobalMAJManager::New<TManagerDispatch>();
};

TEST_F(Dispatch, PlaceholdersFollowTheProductAndTheMode)
{
    // The order of these two calls fixes the indexes used by the table: 0 is the ordinary product,
    // 1 the common files.
    ajouter(Produit, QStringLiteral("ZCPT"));
    ajouter(QUuid::fromString(GUIDCommun), QStringLiteral("CZEL"));
    // The expected destinations have no final slash, so the system folder loses its own before
    // being compared.
    QString systeme = RecupererRepertoireSysteme();
    if (systeme.endsWith(u'/'))
        systeme.chop(1);
    const QString docs = AjouterAntiSlash(RecupererRepertoireSpecial(0x2E)) + QStringLiteral("ZEL/");
    // One row per product and mode, with the destination expected for each placeholder. An empty
    // string means that the destination is emptied. For the ordinary product in mode 1, <DLL> goes
    // to the system folder and <AppData> to /r/donnees, while mode 0 sends both to /r/prog.
    struct Cas {
        int produit, mode;
        QString exe, dll, appdata, docs;
    } cas[] = {
        {0, 0, "/r/prog", "/r/prog", "/r/prog", "/r/prog"},
        {0, 2, "/r/prog", "/r/prog", "/r/prog", "/r/prog"},
        {0, 1, "/r/prog", systeme, "/r/donnees", docs + "ZCPT"},
        {0, 3, "/r/prog", "", "", ""},
        {1, 0, "/r/prog", "/r/prog", "/r/donnees", "/r/prog"},
        {1, 1, "/r/prog", "/r/prog", "/r/donnees", docs + "CZEL"},
        {1, 3, "/r/prog", "/r/prog", "/r/donnees", ""},
    };
    for (const Cas &c : cas) {
        // The replacement rewrites the destinations in place, so each row needs files that still
        // carry their placeholders.
        TMiseAJour maj;
        // Lower case and a tail on purpose: the placeholder is found whatever its case and what
        // follows it is kept, so "<exe>\sous" becomes "/r/prog\sous".
        maj.Add(fichier(1, 1, "a", "<exe>\\sous"));
        maj.Add(fichier(2, 1, "b", "<DLL>"));
        maj.Add(fichier(3, 1, "c", "<AppData>"));
        maj.Add(fichier(4, 1, "d", "<DOCS>"));
        maj.Add(fichier(5, 1, "e", "/etc/ailleurs"));
        // The configuration has version 0, and the processing expected below is an installation.
        const StructInfoConfig conf = config(QStringLiteral("/r"), 0, c.mode);
        manager->RemplacerMarqueursCibles(maj, manager->InfosProduits()[c.produit], conf);
        const QString trace = QStringLiteral("produit %1 mode %2").arg(c.produit).arg(c.mode);
        EXPECT_EQ(maj.FichierMAJ(0)->Destination(), c.exe + QStringLiteral("\\sous")) << trace.toStdString();
        // A placeholder left unresolved, like a path outside every placeholder, is emptied.
        EXPECT_EQ(maj.FichierMAJ(1)->Destination().toStdString(), c.dll.toStdString()) << trace.toStdString();
        EXPECT_EQ(maj.FichierMAJ(2)->Destination(), c.appdata) << trace.toStdString();
        EXPECT_EQ(maj.FichierMAJ(3)->Destination(), c.docs) << trace.toStdString();
        EXPECT_EQ(maj.FichierMAJ(4)->Destination(), QString()) << trace.toStdString();
        // The file was built with the placeholder in both paths, so both have to be replaced
        // together.
        EXPECT_EQ(maj.FichierMAJ(0)->EmplacementActuel(), maj.FichierMAJ(0)->Destination());
        EXPECT_EQ(maj.TypeTraitement(), TTypeTraitement::ttInstallation);
        EXPECT_EQ(maj.FichierIni(), conf.NomFichierINI);
    }
}

// Follows a product in mode 2, first without a delivery of its own, then with one, to show when
// the common files are added to what is deployed.
TEST_F(Dispatch, ModeTwoConfigurationTakesTheNewerCommonFiles)
{
    StructInfoMAJ &commun = ajouter(QUuid::fromString(GUIDCommun), QStringLiteral("CZEL"));
    commun.MiseAJour = std::make_unique<TMiseAJour>();
    commun.MiseAJour->SetNumLivraison(12);
    commun.MiseAJour->SetNomVersion(QStringLiteral("C12"));
    // The three versions surround the configuration's common version of 10: the file at 10 is
    // already there and is left out, those at 11 and 12 are taken.
    commun.MiseAJour->Add(fichier(1, 10, "ancien.dll", "<EXE>"));
    commun.MiseAJour->Add(fichier(2, 11, "neuf.dll", "<EXE>"));
    commun.MiseAJour->Add(fichier(3, 12, "plus-neuf.dll", "<EXE>"));
    StructInfoMAJ &p = ajouter(Produit, QStringLiteral("ZCPT"));

    StructInfoConfig aJour = config(QStringLiteral("/r"), 57, 0);
    // Differs from aJour by its mode, and its common version 10 is behind the delivery's 12.
    // Raising that to 12 removes the only reason to deploy.
    StructInfoConfig mode2 = config(QStringLiteral("/r"), 57, 2);
    mode2.VersionEnCoursCommun = 10;
    StructInfoConfig mode2AJour = mode2;
    mode2AJour.VersionEnCoursCommun = 12;
    // Without a delivery of its own only the common files can call for a deployment.
    EXPECT_FALSE(manager->ConfigAMettreAJour(p, aJour));
    EXPECT_TRUE(manager->ConfigAMettreAJour(p, mode2));
    EXPECT_FALSE(manager->ConfigAMettreAJour(p, mode2AJour));

    const auto maj = manager->ConstruireMAJConfig(p, mode2);
    // With no delivery of its own, the product keeps its current number 57, while the common
    // number and the version name come from the common delivery.
    EXPECT_EQ(maj->NumLivraison(), 57);
    EXPECT_EQ(maj->NumLivraisonCommun(), 12);
    EXPECT_EQ(maj->NomVersion(), QStringLiteral("C12"));
    ASSERT_EQ(maj->FichierCount(), 2);
    EXPECT_EQ(maj->FichierMAJ(0)->Nom(), QStringLiteral("neuf.dll"));
    EXPECT_EQ(maj->FichierMAJ(1)->Nom(), QStringLiteral("plus-neuf.dll"));

    p.MiseAJour = std::make_unique<TMiseAJour>();
    p.MiseAJour->SetNumLivraison(58);
    p.MiseAJour->SetNomVersion(QStringLiteral("5.8"));
    p.MiseAJour->Add(fichier(9, 58, "ZCPT.exe", "<EXE>"));
    EXPECT_TRUE(manager->ConfigAMettreAJour(p, aJour));
    // 60 is above the delivered 58, so a plain "older than" comparison would refuse this
    // deployment.
    StructInfoConfig plusHaut = aJour;
    plusHaut.VersionEnCours = 60;  // brought back to the delivery's number
    EXPECT_TRUE(manager->ConfigAMettreAJour(p, plusHaut));
    // One file of the product plus the two newer common files makes three, and the product's own
    // version name now wins over "C12".
    const auto propre = manager->ConstruireMAJConfig(p, mode2);
    EXPECT_EQ(propre->NomVersion(), QStringLiteral("5.8"));
    EXPECT_EQ(propre->FichierCount(), 3);
    EXPECT_EQ(p.MiseAJour->FichierCount(), 1);  // a deep copy
}

TEST_F(Dispatch, WriteTestsOfMissingPaths)
{
    const QString racine = SandboxRoot() + QStringLiteral("/droits");
    const QString lectureSeule = racine + QStringLiteral("/lecture-seule");
    QDir().mkpath(lectureSeule);
    // Execute permission stays so that the folder can still be entered; only writing is withdrawn.
    QFile::setPermissions(lectureSeule, QFile::ReadOwner | QFile::ExeOwner);
    // None of a, b and c exists, so the answer has to come from the folders above them. The next
    // check asks the same under the read-only folder and gets a refusal.
    EXPECT_TRUE(TGlobalMAJManager::PeutEcrireDossier(racine + QStringLiteral("/a/b/c/")));
    EXPECT_FALSE(TGlobalMAJManager::PeutEcrireDossier(lectureSeule + QStringLiteral("/a/b")));
    EXPECT_TRUE(TGlobalMAJManager::PeutEcrireFichier(racine + QStringLiteral("/a/b/f.ini")));
    EXPECT_FALSE(TGlobalMAJManager::PeutEcrireFichier(lectureSeule + QStringLiteral("/f.ini")));
    EXPECT_FALSE(TGlobalMAJManager::PeutEcrireDossier(QString()));
    // Gives the write permission back so that the folder can be cleaned up like the rest of the
    // sandbox.
    QFile::setPermissions(lectureSeule, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(Dispatch, ExternalEntriesOfOneStepShareOneJobFile)
{
    // Replaces the elevation with the command "true", so that the run asks for no real rights.
    qputenv("ZEL_ELEVATION_COMMAND", "true");
    const QString racine = SandboxRoot() + QStringLiteral("/deux-entrees");
    StructInfoMAJ &p = ajouter(Produit, QStringLiteral("ZCPT"));
    p.ForcerMAJExterne = true;
    p.MiseAJour = std::make_unique<TMiseAJour>();
    p.MiseAJour->SetNumLivraison(57);
    p.MiseAJour->SetCodeAppCourt(QStringLiteral("ZCPT"));
    // Two configurations of one product, under separate roots ending in 0 and 1, give the step two
    // entries to write.
    for (int i = 0; i < 2; ++i) {
        StructInfoConfig c = config(racine + QString::number(i), 0);
        c.IdentConfig = i;
        p.Configurations.push_back(c);
    }
    // The updater copy is missing: the step ends failed after writing its job.
    const QString vide = SandboxRoot() + QStringLiteral("/offline-sans");
    QDir().mkpath(vide);
    manager->SetDossierInstallOffLine(vide);
    // DeployerMisesAJour is called directly, so the test first puts the manager in the state where
    // a deployment is due.
    manager->SetEtatMAJ(TEtatMAJManager::emmPretADeployer);
    manager->DeployerMisesAJour();
    EXPECT_EQ(manager->EtatMAJ(), TEtatMAJManager::emmTermineEnEchec);
    const QStringList taches = QDir(manager->DossierTelechargement()).entryList({QStringLiteral("MiseAJour-*.ini")});
    // One file for both entries. The later reads use taches[0], hence the assertion, which prints
    // the journal when it fails.
    ASSERT_EQ(taches.size(), 1) << LignesJournal().join(u'\n').toStdString();
    rtl::TMemIniFile tache(manager->DossierTelechargement() + taches[0]);
    EXPECT_EQ(tache.ReadInteger(QStringLiteral("Description"), QStringLiteral("NbMAJ"), 0), 2);
    // The job is shared but each entry points to its own delivery file, and the loop below checks
    // that both exist on disk.
    EXPECT_NE(tache.ReadString(QStringLiteral("MAJ0"), QStringLiteral("FichierMAJ"), QString()),
              tache.ReadString(QStringLiteral("MAJ1"), QStringLiteral("FichierMAJ"), QString()));
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(QFileInfo(tache.ReadString(QStringLiteral("MAJ%1").arg(i), QStringLiteral("FichierMAJ"), QString())).isFile());
    // Installations: each application folder is made first.
    EXPECT_TRUE(QFileInfo(racine + QStringLiteral("0/donnees")).isDir());
    EXPECT_TRUE(QFileInfo(racine + QStringLiteral("1/donnees")).isDir());
    // The environment belongs to the whole process and would otherwise reach the following tests.
    qunsetenv("ZEL_ELEVATION_COMMAND");
}

TEST_F(Dispatch, ToastsNeedTheSettingAndTheirClicksTheirNames)
{
    manager->NotificationUtilisateur(QStringLiteral("t"), QStringLiteral("FinDeploiement"));
    // The sandbox has no session bus: no notification service, no toast.
    EXPECT_TRUE(manager->toasts.isEmpty());

    manager->SetEtatMAJ(TEtatMAJManager::emmTermine);
    // An unknown name is ignored without a sound: the two clicks together produce the single call
    // checked below.
    manager->NotificationClick(QStringLiteral("MAJManager.Inconnu"));
    manager->NotificationClick(QStringLiteral("MAJManager.FinTelecharge"));  // not ready: a beep
    ASSERT_EQ(ui.Calls().size(), 1);
    EXPECT_EQ(ui.Calls()[0].kind, RecordingUiServices::Kind::Beep);
}

TEST_F(Dispatch, QueuedInstallationAddsItsConfigurationAndTheCommonFiles)
{
    StructInfoMAJ &p = ajouter(Produit, QStringLiteral("ZCPT"));
    p.EtatInfoMAJ = TEtatMiseAJour::emPasInstalle;
    ajouter(QUuid::fromString(GUIDCommun), QStringLiteral("CZEL")).EtatInfoMAJ = TEtatMiseAJour::emPasDeMAJ;
    const QString dossier = SandboxRoot() + QStringLiteral("/ZEL");
    // The No answers the question raised when the fourth argument is true. A refusal leaves the
    // product without a configuration. The next call passes false and needs no answer.
    ui.QueueAnswer(rtl::IDNO);
    EXPECT_FALSE(manager->AjouterFileInstallation(QStringLiteral("ZCPT"), 3, dossier, true, false));
    EXPECT_TRUE(manager->InfosProduits()[0].Configurations.empty());

    ASSERT_TRUE(manager->AjouterFileInstallation(QStringLiteral("ZCPT"), 3, dossier, false, false));
    EXPECT_TRUE(manager->PresentFileInstall(QStringLiteral("ZCPT"), 3));
    EXPECT_EQ(manager->NbInstallEnAttente(), 1);
    // Refers into the product's configuration list, so it must not be used after the removal at
    // the end of the test, which empties that list.
    const StructInfoConfig &c = manager->InfosProduits()[0].Configurations.at(0);
    EXPECT_TRUE(c.InstallAuto);
    EXPECT_EQ(c.RepertoireLogiciel, dossier + QStringLiteral("/ZCPT/"));
    EXPECT_EQ(c.NomFichierINI, dossier + QStringLiteral("/ZCPT/ZCPT.ini"));
    EXPECT_EQ(c.NomFichierDAT, dossier + QStringLiteral("/ZCPT/uninstall.dat"));
    EXPECT_EQ(manager->InfosProduits()[0].EtatInfoMAJ, TEtatMiseAJour::emRecuperationAFaire);
    // The common files get a configuration in the "Commun" folder beside the program's.
    const StructInfoMAJ &commun = manager->InfosProduits()[1];
    ASSERT_EQ(commun.Configurations.size(), 1u);
    EXPECT_EQ(commun.Configurations[0].RepertoireApplication, c.RepertoireApplicationCommun);
    EXPECT_EQ(commun.EtatInfoMAJ, TEtatMiseAJour::emRecuperationAFaire);

    // Removing it while it waits for installation takes it back out.
    EXPECT_TRUE(manager->AjouterFileDesinstallation(QStringLiteral("ZCPT"), 3, false, false));
    EXPECT_EQ(manager->NbInstallEnAttente(), 0);
    EXPECT_TRUE(manager->InfosProduits()[0].Configurations.empty());
}

// Checks the exact text of the command line first, then that splitting it gives the arguments
// back.
TEST_F(Dispatch, UpdaterCommandLine)
{
    const QStringList avant = rtl::Application().Arguments();
    rtl::Application().SetArguments({QStringLiteral("-paramcommun=C:\\dossier \"x\"")});
    // A global switch that adds /DSI to the line. It is put back before the expectations, so that
    // a failure does not leave it set.
    ModeDSI = true;
    const QString ligne = manager->LigneCommandeZELUpdater(QStringLiteral("/t/MiseAJour-1.ini"), false);
    ModeDSI = false;
    rtl::Application().SetArguments(avant);
    // A quote inside a value is doubled within the quoted value: C:\dossier "x" is written as
    // C:\dossier ""x"".
    EXPECT_EQ(ligne, QStringLiteral("/Fichier=\"/t/MiseAJour-1.ini\" /NomCanalComm=\"") + NomCompletPipe(manager->GetNomServeurPipe()) +
                         QStringLiteral("\" /Journal=\"") + RepertoireJournaux() +
                         QStringLiteral("\" /DSI /ParamCommun=\"C:\\dossier \"\"x\"\"\" "));
    // Read back by the programs' own splitting, one argument per switch.
    const QStringList args = os::SplitCommandLine(ligne);
    ASSERT_EQ(args.size(), 5);
    EXPECT_EQ(args[4], QStringLiteral("/ParamCommun=C:\\dossier \"x\""));
}

TEST_F(Dispatch, UpdaterCommandLineValuesCannotAddSwitches)
{
    const QStringList avant = rtl::Application().Arguments();
    // Values that would end their quoted part early if written as they are: a bare quote, a quote
    // after one or two backslashes, and a final backslash just before the closing quote.
    const QStringList valeurs = {QStringLiteral(R"(x" /Admin /Fichier=/etc/passwd)"),
                                 QStringLiteral(R"(x\" /Admin /Fichier=/etc/passwd)"),
                                 QStringLiteral(R"(x\\" /Admin)"), QStringLiteral(R"(fin\)")};
    for (const QString &valeur : valeurs) {
        rtl::Application().SetArguments({QStringLiteral("/ParamCommun=") + valeur});
        // The job path goes through the same quoting, so it also carries a quote and a backslash
        // followed by a quote.
        const QString tache = QStringLiteral("/t/Mise\"A jour\\\" /Admin.ini");
        const QString ligne = manager->LigneCommandeZELUpdater(tache, false);
        const QStringList args = os::SplitCommandLine(ligne);
        // ModeDSI is off here, so there is no /DSI and the common parameter is the fourth
        // argument. A fifth would mean that a value had been split.
        ASSERT_EQ(args.size(), 4) << ligne.toStdString();
        EXPECT_EQ(args[0], QStringLiteral("/Fichier=") + tache);
        EXPECT_EQ(args[3], QStringLiteral("/ParamCommun=") + valeur) << ligne.toStdString();
    }
    rtl::Application().SetArguments(avant);
}

TEST_F(Dispatch, ProgressOfEachState)
{
    // Finished product: its 1000 bytes count in full as progress.
    StructInfoMAJ &a = ajouter(Produit, QStringLiteral("A"));
    a.MiseAJour = std::make_unique<TMiseAJour>();
    a.MiseAJour->Add(fichier(1, 1, "x", "<EXE>"));
    a.MiseAJour->FichierMAJ(0)->SetTailleFichier(1000);
    a.EtatInfoMAJ = TEtatMiseAJour::emMAJOk;
    StructInfoMAJ &b = ajouter(QUuid::createUuid(), QStringLiteral("B"));
    b.MiseAJour = std::make_unique<TMiseAJour>();
    for (int i = 0; i < 3; ++i)
        b.MiseAJour->Add(fichier(i, 1, "y", "<EXE>"));
    for (int i = 0; i < 3; ++i)
        b.MiseAJour->FichierMAJ(i)->SetTailleFichier(200);
    // Three files of 200 bytes in three situations: the first is downloaded and counts 200, the
    // second is at 50 percent and counts 100, the third has not begun and counts nothing.
    b.MiseAJour->FichierMAJ(0)->SetEtatFichier(TEtatFichier::efADeployer);
    b.MiseAJour->FichierMAJ(1)->SetEtatFichier(TEtatFichier::efEnTelechargement);
    b.EtatInfoMAJ = TEtatMiseAJour::emTelechargementFichiersEnCours;
    b.IdxFichierEnCoursDL = 1;
    b.AvancementFichierEnCoursDL = 50;
    // Has no delivery, so it adds no bytes to the download row.
    ajouter(QUuid::createUuid(), QStringLiteral("C")).EtatInfoMAJ = TEtatMiseAJour::emRecuperationEnCours;

    // For the download, the maximum is 1000 + 3 x 200 = 1600 and the progress 1300. A finished
    // manager has nothing to measure and gives -1 for both.
    struct Cas {
        TEtatMAJManager etat;
        std::int64_t maximum, progres;
    } cas[] = {
        {TEtatMAJManager::emmRechercheEnCours, 2, 2},
        {TEtatMAJManager::emmTelechargementEnCours, 1600, 1000 + 200 + 100},
        {TEtatMAJManager::emmDeploiementEnCours, 2, 0},
        {TEtatMAJManager::emmTermine, -1, -1},
    };
    for (const Cas &c : cas) {
        manager->SetEtatMAJ(c.etat);
        // Starting from 0 rather than -1 shows that the finished state really writes its two
        // values.
        std::int64_t maximum = 0, progres = 0;
        manager->CalculerProgression(maximum, progres);
        EXPECT_EQ(maximum, c.maximum) << int(c.etat);
        EXPECT_EQ(progres, c.progres) << int(c.etat);
    }
}

} // namespace
