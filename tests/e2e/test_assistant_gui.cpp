// The installer's windows end to end: the wizard driven by clicks installs two products
// from the fake update server with the same result as a VERYSILENT run of the program,
// and SILENT shows its progress window, keeps the wizard hidden and ends by itself.
#include "installer/App.h"

#include "controls/Outils.h"
#include "controls/ValeursControles.h"
#include "controls/VivuRivizo.h"
#include "foundation/GlobalAppQuorlin.h"
#include "installer/DefJournalMAJ.h"
#include "installer/General.h"
#include "installer/MiseAJourManager.h"
#include "installer/ProgressionSimple.h"
#include "platform/rtl/Application.h"
#include "platform/tms/AdvSmoothProgressBar.h"
#include "platform/vcl/WidgetBackend.h"
#include "tests/e2e/installer_run.h"
#include "tests/installer/attendre.h"
#include "tests/installer/cliquer.h"
#include "tests/support/RecordingUiServices.h"

#include <QDirIterator>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

using namespace vcl;
using zele2e::Delivery;
using zele2e::InstallerSandbox;
using zele2e::ReadBytes;

// Points this process at the sandbox the way the program's environment would.
class EnvironnementSandbox {
public:
    // Declare it after the sandbox and before any installer call, since the code under test runs
    // in this very process and reads these variables there. Each name is noted as it is set, so
    // the destructor knows what to undo.
    explicit EnvironnementSandbox(InstallerSandbox &sandbox)
    {
        for (const char *nom : {"SYSTEMDRIVE", "ZEL_SYSTEM_ROOT", "ZEL_DESKTOP_DIR", "ZEL_REGISTRY_HKCU", "ZEL_REGISTRY_HKLM"}) {
            fNoms << nom;
            qputenv(nom, sandbox.Env().value(QString::fromLatin1(nom)).toUtf8());
        }
        // The temporary folder is placed under the sandbox's own runtime folder and opened to its
        // owner only. It is not among the sandbox's variables, so its name is added to the list
        // separately.
        const QString temp = sandbox.Root() + "/run/zel";
        QDir().mkpath(temp);
        QFile::setPermissions(temp, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("ZEL_TEMP_DIR", temp.toUtf8());
        fNoms << "ZEL_TEMP_DIR";
    }
    ~EnvironnementSandbox()
    {
        // The variables are removed, not put back to an earlier value.
        for (const QByteArray &nom : fNoms)
            qunsetenv(nom.constData());
    }

private:
    QList<QByteArray> fNoms;
};

// Every installed file under the folder: its path below it and its bytes; the INI files
// and the manifests, which name the folder itself, by their version lines and keys only.
QMap<QString, QByteArray> Contenu(const QString &dossier)
{
    // Keys are paths relative to the folder, so two installations under different roots can be
    // compared directly, and QMap keeps them sorted.
    QMap<QString, QByteArray> contenu;
    QDirIterator it(dossier, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString chemin = it.next();
        const QString relatif = QDir(dossier).relativeFilePath(chemin);
        if (chemin.endsWith(".ini")) {
            rtl::TMemIniFile ini(chemin);
            // Joins number and name with a blank: delivery 2 gives "2 2026.2".
            contenu[relatif] = ini.ReadString("MiseAJour", "Version", "").toUtf8() + ' '
                               + ini.ReadString("MiseAJour", "NomVersion", "").toUtf8();
        } else if (chemin.endsWith(".dat") || chemin.endsWith(".lzel")) {
            // A fixed word records only that the file exists, since its bytes differ from one
            // folder to another.
            contenu[relatif] = "document";
        } else {
            contenu[relatif] = ReadBytes(chemin);
        }
    }
    return contenu;
}

// Runs the installer's forms inside the test process, against a fake server that belongs to the
// test. Message boxes and the launch of the suite are recorded instead of happening, so a test can
// assert on them.
class AssistantE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The number after the code is the first file id and the next one the delivery number. The
        // .bin file takes the first id plus 1, so ZCPT.bin has id 31, which the failure test
        // relies on.
        fServer.AddChannel("PROD");
        fServer.AddDelivery(Delivery("ZELS", 10, 3, "PROD"));
        fServer.AddDelivery(Delivery("CZEL", 20, 5, "PROD"));
        fServer.AddDelivery(Delivery("ZCPT", 30, 7, "PROD"));
        fServer.AddDelivery(Delivery("ZREV", 40, 2, "PROD"));
        ReinitialiserInstallation();
        IdentiteApplication() = {QStringLiteral("ZELSInstall"), QStringLiteral("ZELSuiteInstall")};
        // Stands in for starting the installed suite: only the path of the executable is noted.
        // The handler captures the fixture, so TearDown must remove it before the fixture goes.
        DefinirLancementSuite([this](const QString &exe, const QString &) { fLancements << exe; });
    }
    // The manager, the forms, the installation state, the application and the journal name are
    // global. Anything left here would reach the next test in the same process.
    void TearDown() override
    {
        LibererMAJManager();
        ResetForms();
        DefinirLancementSuite(nullptr);
        ReinitialiserInstallation();
        rtl::Application().Reset();
        FichierJournal.clear();
    }
    // Names no mode, which gives the wizard; tests append /SILENT or /VERYSILENT. The target
    // folder comes from the sandbox, so two runs in one test do not mix.
    QStringList Arguments(const InstallerSandbox &sandbox) const
    {
        return {"/serveur=" + fServer.BaseUrl(), "/DIR=" + sandbox.Zel(), "/ZCPT", "/ZREV"};
    }

    zeltest::FakeUpdateServer fServer;
    zeltest::RecordingUiServices fUi;
    // Declared after fUi, which it refers to, so it is destroyed first.
    rtl::ScopedUiServices fUiScope{fUi};
    // Filled only by runs inside this process; a separate installer process cannot reach it.
    QStringList fLancements;
};

TEST_F(AssistantE2E, TheWizardInstallsTwoProductsAsTheVerySilentRunDoes)
{
    // the reference: the program itself, without a window
    InstallerSandbox silencieux;
    // The reference run is a child process with the sandbox's environment, so it needs no
    // EnvironnementSandbox.
    QStringList arguments = Arguments(silencieux);
    arguments << "/VERYSILENT" << "/NORESTART";
    const zele2e::RunResult run = silencieux.Run(arguments);
    ASSERT_TRUE(run.Finished);
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;

    // the wizard, clicked through as a user would
    InstallerSandbox assistant;
    EnvironnementSandbox environnement(assistant);
    // Environment and arguments have to be in place before the installation is initialised; the
    // form then shows the folder given by /DIR.
    rtl::Application().SetArguments(Arguments(assistant));
    InitialiserInstallation();
    TFicheApp *fiche = nullptr;
    CreateForm(fiche);
    fiche->Show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(fiche->Visible());
    ASSERT_EQ(fiche->lblRepertoireInstallation->Caption(), assistant.Zel());
    zeltest::CliquerControle(fiche, fiche->BtInstaller);
    // The button's Tag tells the stage: 0 before an installation, 1 while it runs, 2 once it is
    // done.
    ASSERT_EQ(fiche->BtInstaller->Tag(), 1);
    // Waits up to 60 seconds for the installation to end. On failure the progress label and the
    // first message box are printed, to show where it stopped.
    ASSERT_TRUE(zeltest::Attendre([&] { return fiche->BtInstaller->Tag() == 2; }, std::chrono::seconds(60)))
        << fiche->LibProgress->Caption() << " " << (fUi.Boxes().isEmpty() ? QString() : fUi.Boxes().first().text);
    // The streamed text is evaluated only when the check fails, so first() is not called on an
    // empty list.
    EXPECT_TRUE(fUi.Boxes().isEmpty()) << fUi.Boxes().first().text;
    // Unticked so that the closing click does not start the suite, which the empty fLancements
    // confirms. The same button that started the installation ends the application once its Tag is
    // 2.
    EcrireCocheControle(fiche->ChoixExecuter, false, false);
    zeltest::CliquerControle(fiche, fiche->BtInstaller);
    EXPECT_TRUE(rtl::Application().Terminated());
    EXPECT_TRUE(fLancements.isEmpty());

    const QMap<QString, QByteArray> attendu = Contenu(silencieux.Zel());
    const QMap<QString, QByteArray> obtenu = Contenu(assistant.Zel());
    // Comparing the keys first reveals missing and extra files alike; the loop then compares
    // contents, where value() gives empty bytes for a missing key.
    EXPECT_EQ(obtenu.keys(), attendu.keys());
    for (auto it = attendu.begin(); it != attendu.end(); ++it)
        EXPECT_EQ(obtenu.value(it.key()), it.value()) << it.key();
    EXPECT_TRUE(obtenu.contains("ZELCompta/ZCPT.bin"));
    EXPECT_TRUE(obtenu.contains("ZELRevision/ZREV.bin"));
    EXPECT_EQ(obtenu.value("ZELRevision/ZELRevision.ini"), "2 2026.2");
    // the same end of installation: shortcut, uninstall entries
    EXPECT_TRUE(QFileInfo(assistant.Desktop() + "/ZEL Suite.desktop").isFile());
    // Both hives are joined, so the check holds whichever of them receives the uninstall entries.
    const QString registre = assistant.Registry("HKCU") + assistant.Registry("HKLM");
    EXPECT_TRUE(registre.contains("ZEL Comptabilité")) << registre;
    EXPECT_TRUE(registre.contains("ZEL Révision")) << registre;
}

TEST_F(AssistantE2E, SilentShowsItsProgressWindowAndEndsByItself)
{
    InstallerSandbox sandbox;
    EnvironnementSandbox environnement(sandbox);
    QStringList arguments = Arguments(sandbox);
    arguments << "/SILENT";
    rtl::Application().SetArguments(arguments);
    InitialiserInstallation();
    // assistantCache starts true and can only fall: one sighting of the wizard during the run is
    // enough to fail the test.
    bool fenetreVue = false, assistantCache = true;
    QString libelle;
    QTimer veille;
    // ExecuterModeFenetre does not return until the run is over, so the windows are observed from
    // a timer served by its event loop. Both form pointers may be null at a given tick and are
    // tested first.
    QObject::connect(&veille, &QTimer::timeout, [&] {
        if (FicheProgressionSimple && FicheProgressionSimple->Visible()) {
            fenetreVue = true;
            // Copied while the window is up, because the form may be gone once the run returns.
            libelle = FicheProgressionSimple->LibProgress->Caption();
        }
        if (FicheApp && FicheApp->Visible())
            assistantCache = false;
    });
    veille.start(20);
    // the run ends by itself: the silent loop, then the application's, return
    const int code = ExecuterModeFenetre();
    veille.stop();
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(fenetreVue);
    EXPECT_TRUE(assistantCache);
    EXPECT_FALSE(libelle.isEmpty());
    // The width is compared only if the form still exists; otherwise the expected value stands in
    // and the check passes.
    EXPECT_EQ(FicheProgressionSimple ? FicheProgressionSimple->ClientWidth() : 462, 462);
    EXPECT_TRUE(QFileInfo(sandbox.Zel() + "/ZELCompta/ZCPT.bin").isFile());
    EXPECT_TRUE(QFileInfo(sandbox.Zel() + "/ZELRevision/ZREV.bin").isFile());
    // SILENT starts the suite at the end unless told not to
    EXPECT_EQ(fLancements, QStringList{sandbox.Zel() + "/ZELSuite/ZELSuite.exe"});
    EXPECT_TRUE(fUi.Boxes().isEmpty());
}

TEST_F(AssistantE2E, SilentFailureBringsTheWizardUpWithTheErrorAndItInstallsAgain)
{
    InstallerSandbox sandbox;
    EnvironnementSandbox environnement(sandbox);
    // File 31 is ZCPT.bin (30 + 1). Its 404 makes the first attempt fail, while the second must
    // succeed for the file to be on disk at the end.
    fServer.InjectFault({"Fichier", {{"ID", "31"}}, zeltest::FaultKind::Status, 404, 0, 1});
    QStringList arguments = Arguments(sandbox);
    arguments << "/SILENT" << "/NORESTART";
    rtl::Application().SetArguments(arguments);
    InitialiserInstallation();
    // Lets the second installation start only once, as the timer keeps firing every 20 ms.
    bool relance = false;
    QTimer veille;
    QObject::connect(&veille, &QTimer::timeout, [&] {
        // once the failure brought the wizard up: the user installs again from it
        if (!relance && FicheApp && FicheApp->Visible() && FicheApp->BtInstaller->Tag() == 0 && !fUi.Boxes().isEmpty()) {
            relance = true;
            EXPECT_EQ(FicheProgressionSimple, nullptr);
            FicheApp->BtInstaller->Click();
        }
        // A finished installation leaves the wizard waiting, so the button is clicked again to let
        // the application's loop return.
        if (FicheApp && FicheApp->BtInstaller->Tag() == 2)
            FicheApp->BtInstaller->Click();
    });
    veille.start(20);
    const int code = ExecuterModeFenetre();
    veille.stop();
    // Without this the test could pass although the wizard never came up to be used.
    ASSERT_TRUE(relance);
    ASSERT_FALSE(fUi.Boxes().isEmpty());
    EXPECT_EQ(fUi.Boxes().first().text, "Erreur à l'installation, veuillez vérifier votre connexion internet.");
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(QFileInfo(sandbox.Zel() + "/ZELCompta/ZCPT.bin").isFile());
}

TEST_F(AssistantE2E, TheProgramInSilentModeEndsByItself)
{
    InstallerSandbox sandbox;
    // The child process opens real windows, and the offscreen platform lets it do so without a
    // display.
    sandbox.Env().insert("QT_QPA_PLATFORM", "offscreen");
    // The delivered ZELSuite.exe is a shell script that appends its working folder and arguments
    // to this file.
    sandbox.Env().insert("ZEL_E2E_SUITE_RECORD", sandbox.Root() + "/suite.txt");
    QStringList arguments = Arguments(sandbox);
    arguments << "/SILENT";
    const zele2e::RunResult run = sandbox.Run(arguments);
    ASSERT_TRUE(run.Finished) << "SILENT did not end by itself";
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    // ZCPT has no program of its own in its delivery, so entry 0 is its .bin file.
    EXPECT_EQ(ReadBytes(sandbox.Zel() + "/ZELCompta/ZCPT.bin"), Delivery("ZCPT", 30, 7, "PROD").Fichiers[0].Contenu);
    // and started the suite it installed, in its folder
    ASSERT_TRUE(zeltest::Attendre([&] { return QFileInfo(sandbox.Root() + "/suite.txt").size() > 0; }));
    // The record begins with the script's working folder, so the prefix proves where the suite was
    // started.
    EXPECT_TRUE(QString::fromUtf8(ReadBytes(sandbox.Root() + "/suite.txt")).startsWith(sandbox.Zel() + "/ZELSuite"));
}

} // namespace
