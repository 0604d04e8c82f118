// The update manager's deployment step, its results and its uninstallation step, with the
// stand-ins for the updater program and the uninstaller as real processes.
#include "installer/GlobalMiseAJourManager.h"

#include "foundation/GlobalFichierZEL.h"
#include "installer/DeployerMAJ.h"
#include "installer/ProtocoleCommGestionMAJ.h"
#include "installer/ThreadServeurPipeMAJ.h"
#include "platform/os/Pipes.h"
#include "platform/rtl/IniFiles.h"
#include "tests/installer/attendre.h"
#include "tests/installer/livraison_fixture.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/program_copies.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace zeltest;
using namespace std::chrono_literals;

namespace {

const QUuid Produit = QUuid::fromString(QStringLiteral("{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}"));
const QUuid Autre = QUuid::fromString(QStringLiteral("{1B2C3D4E-5F60-4172-8394-B5C6D7E8F9A0}"));

// The manager under test, with its protected steps opened to the tests. It keeps notifications as
// text instead of showing them, and can count the uninstallation starts without carrying them out.
class TManagerTest : public TGlobalMAJManager {
public:
    using TGlobalMAJManager::DeployerMisesAJour;
    using TGlobalMAJManager::SetEtatMAJ;
    using TGlobalMAJManager::CreerFiles;

    QStringList toasts;
    int desinstallations = 0;
    bool compterDesinstallations = false;

    bool NotificationsSupportee() override { return true; }

protected:
    // Keeps "name|text" for comparison and reports the notification as shown. The third argument
    // is not recorded.
    bool MontrerNotification(const QString &Nom, const QString &Texte, const QString &) override
    {
        toasts << Nom + u'|' + Texte;
        return true;
    }
public:
    // Counts the call, then runs the real step unless compterDesinstallations is set. The timer
    // test sets it because it has no uninstaller to start.
    void LancerDesinstallation() override
    {
        ++desinstallations;
        if (!compterDesinstallations)
            TGlobalMAJManager::LancerDesinstallation();
    }
};

// A product whose update is downloaded and ready. Its delivery and configurations are left for the
// test to add.
StructInfoMAJ produit(const QUuid &guid, const QString &code)
{
    StructInfoMAJ p;
    p.GUIDApp = guid;
    p.CodeApplication = p.CodeAppCourt = code;
    p.NomApplication = QStringLiteral("Compta");
    p.EtatInfoMAJ = TEtatMiseAJour::emMAJPrete;
    return p;
}

// A configuration installed in the delivery's program folder.
StructInfoConfig configuration(const Livraison &l, std::int32_t numero, std::int32_t version)
{
    // Both program folders end with a slash here, while l.app has none. The INI path matters most:
    // whether that file can be written decides between deploying in this process and calling the
    // updater.
    StructInfoConfig c;
    c.IdentConfig = numero;
    c.VersionEnCours = version;
    c.RepertoireLogiciel = c.RepertoireApplication = l.app + u'/';
    c.RepertoireApplicationCommun = l.racine + QStringLiteral("/Commun/");
    c.NomFichierINI = l.app + QStringLiteral("/ZCPT.ini");
    c.NomFichierDAT = l.app + QStringLiteral("/uninstall.dat");
    return c;
}

// Holds one manager per test and makes it the one that the rest of the code reaches. Tests build a
// delivery with livraison, turn its paths into placeholders with marqueurs, move it into a product
// and hand that over with ajouter.
class Deploiement : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = TGlobalMAJManager::New<TManagerTest>();
        manager->DelaiRapportZELUpdater = 20000;
        // The hook reads the pointer when it is called, so it must be removed before the manager
        // goes; TearDown does it in that order.
        DefinirAccesMAJManager([this] { return manager.get(); });
    }
    void TearDown() override
    {
        DefinirAccesMAJManager(nullptr);
        manager.reset();
        qunsetenv("ZEL_ELEVATION_COMMAND");
        qunsetenv("ZEL_FAKE_UPDATER");
        qunsetenv("ZEL_FAKE_UNINSTALL_LOG");
    }

    // The product's delivery, its destinations under the program-folder placeholder.
    std::unique_ptr<Livraison> livraison(const QString &cas)
    {
        // The delivery's files are placed in the manager's own download folder, where a finished
        // download would have left them. Its path is passed without the closing slash.
        auto l = std::make_unique<Livraison>(cas, sansBarre(manager->DossierTelechargement()));
        // Left empty, so that the INI and manifest paths a test finds in use can only come from
        // the configuration.
        l->maj->SetFichierIni(QString());
        l->maj->SetFichierDat(QString());
        return l;
    }
    static QString sansBarre(QString s)
    {
        if (s.endsWith(u'/'))
            s.chop(1);
        return s;
    }
    // Replaces the program folder by its placeholder, once in lower case and once in capitals, so
    // both spellings are exercised. It covers the files already added: call it after the last
    // Ajouter and before l->maj is moved away.
    static void marqueurs(Livraison &l)
    {
        for (int i = 0; i < l.maj->FichierCount(); ++i) {
            TFichierMAJ &f = *l.maj->FichierMAJ(i);
            f.SetDestination(QString(f.Destination()).replace(l.app, QStringLiteral("<exe>")));
            f.SetEmplacementActuel(QString(f.EmplacementActuel()).replace(l.app, QStringLiteral("<EXE>")));
        }
    }
    // Taken by value and moved in, since the product owns its delivery. The queues are rebuilt
    // afterwards because the list has changed.
    void ajouter(StructInfoMAJ p)
    {
        manager->InfosProduits().push_back(std::move(p));
        manager->CreerFiles();
    }

    // The updater copy comes from the offline source: the stand-in under its own name.
    QString sourceOffLine()
    {
        const QString dossier = SandboxRoot() + QStringLiteral("/offline");
        QDir().mkpath(dossier);
        // QFile::copy does not overwrite, so a copy left by an earlier test has to go first.
        QFile::remove(dossier + QStringLiteral("/ZELUpdater.exe"));
        QFile::copy(QStringLiteral(ZEL_FAKE_UPDATER_EXE), dossier + QStringLiteral("/ZELUpdater.exe"));
        // The manager starts this file as a program, hence the execute right.
        QFile::setPermissions(dossier + QStringLiteral("/ZELUpdater.exe"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return dossier;
    }

    RecordingUiServices ui;
    // Declared after ui, which it refers to, and so destroyed before it.
    rtl::ScopedUiServices uiActifs{ui};
    std::unique_ptr<TManagerTest> manager;
};

// The simple path: the INI can be written, so DeployerMisesAJour does the work itself and has
// finished when it returns. That is why nothing is waited for here.
TEST_F(Deploiement, WritableConfigurationIsDeployedInThisProcess)
{
    auto l = livraison(QStringLiteral("interne"));
    l->Ajouter({QStringLiteral("ZCPT.exe"), QByteArray("ancien"), QByteArray("nouveau")});
    // The installed INI and the delivered one hold different keys. The user's Perso must survive
    // the update, which replacing the file would lose.
    l->Ajouter({QStringLiteral("ZCPT.ini"), QByteArray("[Options]\r\nPerso=1\r\n"), QByteArray("[Options]\r\nServeur=b\r\n")});
    marqueurs(*l);
    StructInfoMAJ p = produit(Produit, QStringLiteral("ZCPT"));
    p.Configurations.push_back(configuration(*l, 0, 50));
    // Moves the delivery into the product. From here l serves for its paths only, and l->maj is
    // null.
    p.MiseAJour = std::move(l->maj);
    ajouter(std::move(p));
    manager->SetEtatMAJ(TEtatMAJManager::emmPretADeployer);
    manager->DeployerMisesAJour();

    EXPECT_EQ(Lire(l->Installe(QStringLiteral("ZCPT.exe"))), QByteArray("nouveau"));
    rtl::TMemIniFile ini(l->Installe(QStringLiteral("ZCPT.ini")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Options"), QStringLiteral("Perso"), QString()), QStringLiteral("1"));
    // The delivery's number, 57, is written to the INI as the installed version and replaces the
    // 50 held by the configuration in memory.
    EXPECT_EQ(ini.ReadString(QStringLiteral("MiseAJour"), QStringLiteral("Version"), QString()), QStringLiteral("57"));
    EXPECT_TRUE(QFileInfo(l->Installe(QStringLiteral("uninstall.dat"))).isFile());
    const StructInfoMAJ &apres = manager->InfosProduits()[0];
    EXPECT_EQ(apres.Configurations[0].VersionEnCours, 57);
    EXPECT_EQ(apres.EtatInfoMAJ, TEtatMiseAJour::emMAJOk);
    EXPECT_EQ(manager->EtatMAJ(), TEtatMAJManager::emmTermine);
    EXPECT_EQ(manager->toasts, QStringList{QStringLiteral("MAJManager.FinDeploiement|Installation(s) terminée(s).")});
    // No job file: nothing went outside.
    EXPECT_TRUE(QDir(manager->DossierTelechargement()).entryList({QStringLiteral("MiseAJour-*.ini")}).isEmpty());
}

// The outside path: an INI that cannot be written makes the manager write a job file, start the
// updater through the elevation command and wait for its report on the pipe.
TEST_F(Deploiement, ReadOnlyIniSendsTheDeploymentToTheElevatedUpdater)
{
    auto l = livraison(QStringLiteral("externe"));
    l->Ajouter({QStringLiteral("ZCPT.exe"), QByteArray("ancien"), QByteArray("nouveau")});
    marqueurs(*l);
    Ecrire(l->Installe(QStringLiteral("ZCPT.ini")), "[Options]\r\n");
    // No write bit: read-only even for root.
    QFile::setPermissions(l->Installe(QStringLiteral("ZCPT.ini")), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    StructInfoMAJ p = produit(Produit, QStringLiteral("ZCPT"));
    // A number other than 0, so that finding 4 in the job file proves it was carried over and is
    // not a default.
    p.Configurations.push_back(configuration(*l, 4, 50));
    p.MiseAJour = std::move(l->maj);
    ajouter(std::move(p));

    manager->SetDossierInstallOffLine(sourceOffLine());
    const QString journalElevation = SandboxRoot() + QStringLiteral("/elevation.log");
    QFile::remove(journalElevation);
    // The peer program plays the elevation prompt: it notes the command line in the log that is
    // read at the end, and the updater runs behind it.
    qputenv("ZEL_ELEVATION_COMMAND", (PeerProgram() + QStringLiteral(" elevate ") + journalElevation).toLocal8Bit());
    manager->SetEtatMAJ(TEtatMAJManager::emmPretADeployer);
    manager->DeployerMisesAJour();
    // The call returns while the updater is still working; the result comes later, through the
    // pipe.
    EXPECT_EQ(manager->EtatMAJ(), TEtatMAJManager::emmDeploiementExterneEnCours);

    // The job file with its one entry and the delivery file beside it.
    const QStringList taches = QDir(manager->DossierTelechargement()).entryList({QStringLiteral("MiseAJour-*.ini")});
    // Must stop the test when it fails, as taches[0] is read below.
    ASSERT_EQ(taches.size(), 1);
    rtl::TMemIniFile tache(manager->DossierTelechargement() + taches[0]);
    EXPECT_EQ(tache.ReadString(QStringLiteral("Description"), QStringLiteral("NbMAJ"), QString()), QStringLiteral("1"));
    EXPECT_EQ(tache.ReadString(QStringLiteral("MAJ0"), QStringLiteral("GUID"), QString()), GUIDVersTexte(Produit));
    EXPECT_EQ(tache.ReadString(QStringLiteral("MAJ0"), QStringLiteral("IdentConfig"), QString()), QStringLiteral("4"));
    EXPECT_EQ(tache.ReadString(QStringLiteral("MAJ0"), QStringLiteral("Source"), QString()), manager->DossierTelechargement());
    EXPECT_EQ(tache.ReadString(QStringLiteral("MAJ0"), QStringLiteral("CodeAppli"), QString()), QStringLiteral("ZCPT"));
    const auto livre = ChargerMiseAJour(tache.ReadString(QStringLiteral("MAJ0"), QStringLiteral("FichierMAJ"), QString()));
    ASSERT_TRUE(livre);
    // The updater is given no configuration to resolve "<exe>" with, so the delivery in the job
    // file has to hold the real folder already.
    EXPECT_EQ(CheminLivraison(livre->FichierMAJ(0)->Destination()), l->app);

    ASSERT_TRUE(Attendre([&] { return manager->EtatMAJ() == TEtatMAJManager::emmTermine; }, 20s));
    EXPECT_EQ(Lire(l->Installe(QStringLiteral("ZCPT.exe"))), QByteArray("nouveau"));
    EXPECT_EQ(manager->InfosProduits()[0].Configurations[0].VersionEnCours, 57);
    // The updater ran behind the elevation command, with the job and the pipe.
    const QString elevation = QString::fromUtf8(Lire(journalElevation));
    EXPECT_TRUE(elevation.contains(manager->CheminZELUpdater())) << elevation.toStdString();
    EXPECT_TRUE(elevation.contains(QStringLiteral("/Fichier=") + manager->DossierTelechargement() + taches[0]));
    EXPECT_TRUE(elevation.contains(QStringLiteral("/NomCanalComm=") + NomCompletPipe(manager->GetNomServeurPipe())));
}

// The updater does its work but sends no report. The manager must give up after
// DelaiRapportZELUpdater and not stay in the external state for good.
TEST_F(Deploiement, SilentUpdaterEndsTheStepFailedAfterTheReportTimeOut)
{
    auto l = livraison(QStringLiteral("muet"));
    l->Ajouter({QStringLiteral("ZCPT.exe"), QByteArray("ancien"), QByteArray("nouveau")});
    marqueurs(*l);
    StructInfoMAJ p = produit(Produit, QStringLiteral("ZCPT"));
    p.ForcerMAJExterne = true;  // writable, but sent to the updater all the same, with "open"
    p.Configurations.push_back(configuration(*l, 0, 50));
    p.MiseAJour = std::move(l->maj);
    ajouter(std::move(p));
    manager->SetDossierInstallOffLine(sourceOffLine());
    // Shortened from the fixture's 20000 ms, so that the failure falls well inside the ten seconds
    // allowed below.
    manager->DelaiRapportZELUpdater = 1500;
    qputenv("ZEL_FAKE_UPDATER", "silence");
    qputenv("ZEL_ELEVATION_COMMAND", "false");  // an elevation would fail the test
    manager->SetEtatMAJ(TEtatMAJManager::emmPretADeployer);
    manager->DeployerMisesAJour();
    EXPECT_EQ(manager->EtatMAJ(), TEtatMAJManager::emmDeploiementExterneEnCours);
    ASSERT_TRUE(Attendre([&] { return manager->EtatMAJ() == TEtatMAJManager::emmTermineEnEchec; }, 10s));
    // The updater goes on by itself after the time-out: on a loaded machine it may still be copying.
    EXPECT_TRUE(Attendre([&] { return Lire(l->Installe(QStringLiteral("ZCPT.exe"))) == "nouveau"; }, 10s))
        << "deployed, never reported";
}

// The offline folder is there but holds no updater. The step fails inside the call, with no wait
// for a report that could not come.
TEST_F(Deploiement, MissingUpdaterCopyEndsTheStepFailedAtOnce)
{
    auto l = livraison(QStringLiteral("sansupdater"));
    l->Ajouter({QStringLiteral("ZCPT.exe"), QByteArray("ancien"), QByteArray("nouveau")});
    marqueurs(*l);
    StructInfoMAJ p = produit(Produit, QStringLiteral("ZCPT"));
    p.ForcerMAJExterne = true;
    p.Configurations.push_back(configuration(*l, 0, 50));
    p.MiseAJour = std::move(l->maj);
    ajouter(std::move(p));
    const QString vide = SandboxRoot() + QStringLiteral("/offline-vide");
    QDir().mkpath(vide);
    manager->SetDossierInstallOffLine(vide);
    manager->SetEtatMAJ(TEtatMAJManager::emmPretADeployer);
    manager->DeployerMisesAJour();
    EXPECT_EQ(manager->EtatMAJ(), TEtatMAJManager::emmTermineEnEchec);
    ASSERT_FALSE(ui.Boxes().isEmpty());
    EXPECT_EQ(ui.Boxes().last().text, QStringLiteral("Les sources d'installations OFFLine ne contiennent pas ZELUpdater.exe."));
    // Confirms that the installed file still has its old content: failing to start the updater
    // must leave the program as it was.
    l->VerifierContenus(false);
}

// Replacing the common files means closing this program, so the user is asked first. On "no" the
// update stays ready to deploy and can be offered again.
TEST_F(Deploiement, SelfUpdateAnsweredNoStartsNothing)
{
    // The common files always go through the updater, which replaces this program.
    auto l = livraison(QStringLiteral("commun"));
    l->maj->SetCodeAppCourt(QStringLiteral("CZEL"));
    l->Ajouter({QStringLiteral("commun.dll"), QByteArray("ancien"), QByteArray("nouveau")});
    marqueurs(*l);
    StructInfoMAJ p = produit(QUuid::fromString(GUIDCommun), QStringLiteral("CZEL"));
    p.ForcerMAJExterne = true;
    p.Configurations.push_back(configuration(*l, 0, 50));
    p.MiseAJour = std::move(l->maj);
    ajouter(std::move(p));
    manager->SetDossierInstallOffLine(sourceOffLine());
    // Queued before the call, because the question is asked and answered within
    // DeployerMisesAJour.
    ui.QueueAnswer(rtl::IDNO);
    manager->SetEtatMAJ(TEtatMAJManager::emmPretADeployer);
    manager->DeployerMisesAJour();
    EXPECT_EQ(manager->EtatMAJ(), TEtatMAJManager::emmPretADeployer);
    ASSERT_EQ(ui.Boxes().size(), 1);
    EXPECT_EQ(ui.Boxes()[0].text, QStringLiteral("Voulez-vous fermer et installer les mises à jour de ZEL Suite ?"));
    // No path to an updater copy: the question comes before the updater is fetched, so a refusal
    // leaves nothing to tidy up.
    EXPECT_TRUE(manager->CheminZELUpdater().isEmpty());
    // Builds the line a "yes" would use. It asks for the suite to be restarted and names the
    // journal, but gives no pipe, since this program will not be there to listen.
    const QString ligne = manager->LigneCommandeZELUpdater(QStringLiteral("/t/j.ini"), true);
    EXPECT_TRUE(ligne.startsWith(QStringLiteral("/Fichier=\"/t/j.ini\" /ZELSuite=\"")));
    EXPECT_TRUE(ligne.contains(QStringLiteral("\" /RedemarrerZELSuite /Journal=\"")));
    EXPECT_FALSE(ligne.contains(QStringLiteral("NomCanalComm")));
}

// Feeds the updater's messages in by hand to follow the bookkeeping alone. A product counts as
// done only when its last configuration has reached the delivery's number, and the step ends with
// the last product.
TEST_F(Deploiement, InstallResultsAlignConfigurationsAndFinishTheStep)
{
    StructInfoMAJ p = produit(Produit, QStringLiteral("ZCPT"));
    p.MiseAJour = std::make_unique<TMiseAJour>();
    p.MiseAJour->SetNumLivraison(57);
    StructInfoConfig c1, c2;
    c1.IdentConfig = 1;
    c1.VersionEnCours = 50;
    c2.IdentConfig = 2;
    c2.VersionEnCours = 50;
    // The second configuration has a common number of its own, 9, to see what a report without one
    // does to it.
    c2.ModeInstallation = 2;
    c2.VersionEnCoursCommun = 9;
    p.Configurations = {c1, c2};
    ajouter(std::move(p));
    manager->SetEtatMAJ(TEtatMAJManager::emmDeploiementExterneEnCours);

    // A report for a product the manager does not hold must change nothing.
    manager->MessageMAJExterne(ConstruireMessageInstall(Autre, 1, 57, 0, 0, true, 0));  // unknown product
    EXPECT_EQ(manager->InfosProduits()[0].EtatInfoMAJ, TEtatMiseAJour::emMAJPrete);
    manager->MessageMAJExterne(ConstruireMessageInstall(Produit, 2, 57, 0, 0, true, 0));
    // Configuration 2 is now at 57 while configuration 1 is still at 50, so the product is only
    // under way.
    EXPECT_EQ(manager->InfosProduits()[0].EtatInfoMAJ, TEtatMiseAJour::emMAJEnCours);  // configuration 1 behind
    // The report carries zeros for the common part, and the configuration's 9 becomes -1, the
    // "none" value.
    EXPECT_EQ(manager->InfosProduits()[0].Configurations[1].VersionEnCoursCommun, -1);
    EXPECT_EQ(manager->EtatMAJ(), TEtatMAJManager::emmDeploiementExterneEnCours);
    // Text that is no install report is passed over without an error, and the step carries on.
    manager->MessageMAJExterne(QStringLiteral("autre chose"));
    // An empty common number does not make the mode-2 configuration differ.
    manager->MessageMAJExterne(ConstruireMessageInstall(Produit, 1, 57, 0, 0, true, 0));
    EXPECT_EQ(manager->InfosProduits()[0].EtatInfoMAJ, TEtatMiseAJour::emMAJOk);
    EXPECT_EQ(manager->EtatMAJ(), TEtatMAJManager::emmTermine);
    EXPECT_EQ(manager->toasts, QStringList{QStringLiteral("MAJManager.FinDeploiement|Installation(s) terminée(s).")});
}

// A failed report whose last argument is 1 means that files were locked, which has a state of its
// own, emEchecVerrou. The user gets both a notification and a message box.
TEST_F(Deploiement, LockedFailureOfAnInstallationIsReported)
{
    StructInfoMAJ p = produit(Produit, QStringLiteral("ZCPT"));
    p.MiseAJour = std::make_unique<TMiseAJour>();
    p.MiseAJour->SetNumLivraison(57);
    p.MiseAJour->SetTypeTraitement(TTypeTraitement::ttInstallation);
    StructInfoConfig c;
    c.IdentConfig = 0;
    p.Configurations = {c};
    ajouter(std::move(p));
    manager->MessageMAJExterne(ConstruireMessageInstall(Produit, 0, 57, 0, 0, false, 1));
    EXPECT_EQ(manager->InfosProduits()[0].EtatInfoMAJ, TEtatMiseAJour::emEchecVerrou);
    EXPECT_EQ(manager->toasts,
              QStringList{QStringLiteral("MAJManager.FinDeploiementErreur|Installation(s) terminée(s) en erreur.\r\n"
                                         "Cliquez ici pour consulter le journal")});
    ASSERT_EQ(ui.Boxes().size(), 1);
    EXPECT_EQ(ui.Boxes()[0].text, QStringLiteral("Installation(s) terminée(s) en erreur.\r\nContactez votre administrateur"));
}

// Installs one product for real, then removes it together with a second one that was not
// installed. One start of the uninstaller must serve both, and the failure of one must not hide
// the success of the other.
TEST_F(Deploiement, UninstallationThroughTheUninstaller)
{
    // Two products to remove: one uninstaller start with both entries.
    auto l = livraison(QStringLiteral("desinstallation"));
    // livraison() emptied this path. TMetteurAJour is used directly here, with no configuration to
    // supply it, so it is set again; the uninstaller later reads this manifest.
    l->maj->SetFichierDat(l->app + QStringLiteral("/uninstall.dat"));
    l->Ajouter({QStringLiteral("ZCPT.exe"), std::nullopt, QByteArray("programme")});
    TMetteurAJour metteur(QStringLiteral("Compta"), Produit, 3, QString());
    // No pipe is open during this preparation, so the progress messages are dropped.
    metteur.SetEnvoiMessagePipe([](const QString &) {});
    TErreurDeploiement erreur;
    ASSERT_TRUE(metteur.EffectuerMiseAJour(l->maj.get(), l->source, false, erreur));
    // Put in place after the installation, as a program of its own in the product's folder, where
    // the manager will look for it.
    QFile::copy(QStringLiteral(ZEL_FAKE_UNINSTALL_EXE), l->Installe(QStringLiteral("uninstall.exe")));
    QFile::setPermissions(l->Installe(QStringLiteral("uninstall.exe")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString journal = SandboxRoot() + QStringLiteral("/desinstalleur.log");
    QFile::remove(journal);
    qputenv("ZEL_FAKE_UNINSTALL_LOG", journal.toLocal8Bit());

    StructInfoMAJ p = produit(Produit, QStringLiteral("ZCPT"));
    p.EtatInfoMAJ = TEtatMiseAJour::emDesinstallationEnCours;
    StructInfoConfig c = configuration(*l, 3, 57);
    c.ADesinstaller = true;
    p.Configurations = {c};
    ajouter(std::move(p));
    StructInfoMAJ q = produit(Autre, QStringLiteral("ZPAI"));
    q.EtatInfoMAJ = TEtatMiseAJour::emDesinstallationEnCours;
    StructInfoConfig d = configuration(*l, 5, 57);
    // Nothing was installed in this folder, which is what makes the second removal fail.
    d.RepertoireApplication = l->racine + QStringLiteral("/paie/");
    d.ADesinstaller = true;
    q.Configurations = {d};
    ajouter(std::move(q));

    manager->LancerDesinstallation();
    // The step ends as emmTermine although one product failed. The failure shows in that product's
    // own state and in the last notification.
    ASSERT_TRUE(Attendre([&] { return manager->EtatMAJ() == TEtatMAJManager::emmTermine; }, 20s));
    EXPECT_FALSE(QFileInfo::exists(l->Installe(QStringLiteral("ZCPT.exe"))));
    // A configuration that was removed leaves the product's list, so afterwards there is no entry
    // 0 to read here.
    EXPECT_TRUE(manager->InfosProduits()[0].Configurations.empty());
    EXPECT_EQ(manager->InfosProduits()[0].EtatInfoMAJ, TEtatMiseAJour::emDesinstallationTemine);
    // The second product's manifest does not exist: its uninstallation failed.
    EXPECT_EQ(manager->InfosProduits()[1].EtatInfoMAJ, TEtatMiseAJour::emEchecMAJ);
    const QStringList args = QString::fromUtf8(Lire(journal)).split(u'\n', Qt::SkipEmptyParts);
    // Three arguments in total show a single start: a second one would have added its own lines to
    // the log.
    ASSERT_EQ(args.size(), 3);
    EXPECT_EQ(args[0], QStringLiteral("/SILENT"));
    // Two bars for the two products' entries, carried by the one /Configs argument.
    EXPECT_EQ(args[2].count(u'|'), 2);
    EXPECT_TRUE(args[2].startsWith(QStringLiteral("/Configs=(Fichier=") + l->app + QStringLiteral("/uninstall.dat;GUID=")));
    EXPECT_TRUE(manager->toasts.last().startsWith(QStringLiteral("MAJManager.FinDesinstallErreur|")));
    EXPECT_TRUE(LignesJournal().filter(QStringLiteral(";-1;ZCPT;3;Désinstallation")).size() == 1);
}

// Follows the two queues and the delayed start they share. A configuration sits in one queue at
// most, and the start waits for a free manager.
TEST_F(Deploiement, QueuesAndTheirTimer)
{
    StructInfoMAJ p = produit(Produit, QStringLiteral("ZCPT"));
    p.EtatInfoMAJ = TEtatMiseAJour::emMAJOk;
    StructInfoConfig c;
    c.IdentConfig = 7;
    p.Configurations = {c};
    ajouter(std::move(p));
    // Makes the override count only, so a tick has no real uninstallation to launch.
    manager->compterDesinstallations = true;

    EXPECT_TRUE(manager->AjouterFileDesinstallation(QStringLiteral("ZCPT"), 7, false, false));
    EXPECT_TRUE(manager->PresentFileDesinstall(QStringLiteral("ZCPT"), 7));
    EXPECT_EQ(manager->InfosProduits()[0].EtatInfoMAJ, TEtatMiseAJour::emDesinstallationEnCours);
    // Queuing the installation of a configuration queued for removal only cancels the removal.
    EXPECT_TRUE(manager->AjouterFileInstallation(QStringLiteral("ZCPT"), 7, QStringLiteral("/opt"), false, false));
    EXPECT_FALSE(manager->PresentFileDesinstall(QStringLiteral("ZCPT"), 7));
    EXPECT_FALSE(manager->PresentFileInstall(QStringLiteral("ZCPT"), 7));
    EXPECT_FALSE(manager->InfosProduits()[0].Configurations[0].ADesinstaller);
    // A configuration number the product does not have is refused and queues nothing.
    EXPECT_FALSE(manager->AjouterFileDesinstallation(QStringLiteral("ZCPT"), 99, false, false));

    // The tick waits while a download runs, then comes once, a second after the last call.
    manager->SetEtatMAJ(TEtatMAJManager::emmTelechargementEnCours);
    EXPECT_TRUE(manager->AjouterFileDesinstallation(QStringLiteral("ZCPT"), 7, false, true));
    // Half as long again as the one-second delay: had the download not held the tick back, it
    // would have come by now.
    Attendre([] { return false; }, 1500ms);
    EXPECT_EQ(manager->desinstallations, 0);
    manager->SetEtatMAJ(TEtatMAJManager::emmTermine);
    QElapsedTimer chrono;
    chrono.start();
    ASSERT_TRUE(Attendre([&] { return manager->desinstallations > 0; }, 3s));
    // One second for the tick and half a second of margin.
    EXPECT_LE(chrono.elapsed(), 1500);
    // Longer than one period, so a timer that repeated itself would raise the count to 2.
    Attendre([] { return false; }, 1200ms);
    EXPECT_EQ(manager->desinstallations, 1);
}

} // namespace
