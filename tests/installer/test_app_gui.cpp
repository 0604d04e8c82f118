// The wizard stepped through on the offscreen platform, against the fake update server:
// its pages, its buttons' modes, a cancel in the middle of a download, the checks' refusal,
// the final page and its end, and the drag by the background.
#include "installer/App.h"

#include "controls/Outils.h"
#include "controls/ValeursControles.h"
#include "controls/VivuRivizo.h"
#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalTypes.h"
#include "installer/DefJournalMAJ.h"
#include "installer/General.h"
#include "installer/MiseAJourManager.h"
#include "installer/ProgressionSimple.h"
#include "platform/os/SpecialFolders.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/IniFiles.h"
#include "platform/tms/AdvSmoothProgressBar.h"
#include "platform/vcl/WidgetBackend.h"
#include "platform/vcl/WinApi.h"
#include "tests/installer/attendre.h"
#include "tests/installer/cliquer.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/fake_update_server.h"
#include "tests/support/qstring_printer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

using namespace vcl;

// The common files' code CZEL is answered from GUIDCommun, outside the application table. Other
// codes are looked up by index with no check here, so pass only codes that ListeApplications()
// holds.
QString GuidOf(const QString &code)
{
    return code == QStringLiteral("CZEL") ? GUIDCommun : ListeApplications()[RecupererIndiceApplication(code)].GUIDProduit;
}

// Builds the delivery that the fake server offers for one product. Files take premierId and
// premierId + 1, so two deliveries need first numbers at least two apart: 10, 20 and 30 in SetUp
// give the ids 10 and 11, then 21, then 31.
zeltest::FakeDelivery Livraison(const QString &code, int premierId)
{
    zeltest::FakeDelivery d;
    d.Guid = GuidOf(code);
    d.NumLivraison = 3;
    d.NomVersion = QStringLiteral("2026.3");
    // The suite's own delivery alone carries ZELSuite.exe, the program whose start the final
    // page's test expects. The other products have just their .bin file.
    if (code == QStringLiteral("ZELS"))
        d.Fichiers.push_back({premierId, 3, QStringLiteral("ZELSuite.exe"), QStringLiteral("<EXE>"), QByteArray("#!/bin/sh\n"), 4096, false, 0, {}});
    // The fill letter follows the first id, so contents differ between products: 10 gives 'k', 20
    // gives 'u', and 30 % 26 = 4 gives 'e'.
    d.Fichiers.push_back({premierId + 1, 3, code + QStringLiteral(".bin"), QStringLiteral("<EXE>"),
                          QByteArray(20000, char('a' + premierId % 26)), 4096, false, 0, {}});
    return d;
}

// Gives a test its own folders and registry files, a fake server with three deliveries, and
// recorders in place of the message boxes, the suite's start, the window commands and the proxy
// dialogue. SetUp prepares the surroundings; the test then calls Ouvrir with its command line,
// which creates the form.
class AssistantTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must hold before the variables are set: an invalid temporary folder has an empty path,
        // and "/opt" or "/drive" would then name places on the real machine. A failure here skips
        // the test body, but TearDown still runs.
        ASSERT_TRUE(fDir.isValid());
        qputenv("ZEL_PROGRAM_FILES_DIR", (fDir.path() + "/opt").toUtf8());
        qputenv("SYSTEMDRIVE", (fDir.path() + "/drive").toUtf8());
        qputenv("ZEL_DESKTOP_DIR", (fDir.path() + "/Bureau").toUtf8());
        qputenv("ZEL_REGISTRY_HKCU", (fDir.path() + "/HKCU.reg").toUtf8());
        qputenv("ZEL_REGISTRY_HKLM", (fDir.path() + "/HKLM.reg").toUtf8());
        // a download folder of its own: files an earlier test fetched would not travel again
        QDir().mkpath(fDir.path() + "/temp");
        QFile::setPermissions(fDir.path() + "/temp", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("ZEL_TEMP_DIR", (fDir.path() + "/temp").toUtf8());
        // Called before and after a test, because the installation's state, StructInfos among it,
        // is global and would otherwise pass from one test to the next.
        ReinitialiserInstallation();
        fServer.AddChannel("PROD");
        fServer.AddDelivery(Livraison("ZELS", 10));
        fServer.AddDelivery(Livraison("CZEL", 20));
        fServer.AddDelivery(Livraison("ZCPT", 30));
        IdentiteApplication() = {QStringLiteral("ZELSInstall"), QStringLiteral("ZELSuiteInstall")};
        // The three hooks below capture this fixture, so TearDown must take them away before it is
        // destroyed. An entry here reads "program|folder", the form the tests compare with.
        DefinirLancementSuite([this](const QString &exe, const QString &dossier) { fLancements << exe + u'|' + dossier; });
        // Records the command instead of carrying it out: the drag test needs to know which form
        // asked for which command, not to move a window.
        DefinirCommandeFiche([this](TCustomForm *fiche, unsigned commande) { fCommandes << qMakePair(fiche, commande); });
        DefinirDialogueProxy([this] {
            ++fDialoguesProxy;
            return true;
        });
    }
    // Takes things down from the form outwards: the form goes first, while the manager, the hooks
    // and the recorded UI services it may still use exist. Deleting a null fFiche is harmless, so
    // a SetUp that stopped early is covered.
    void TearDown() override
    {
        delete fFiche;
        LibererMAJManager();
        ResetForms();
        DefinirLancementSuite(nullptr);
        DefinirCommandeFiche(nullptr);
        DefinirDialogueProxy(nullptr);
        ReinitialiserInstallation();
        rtl::Application().Reset();
        // The journal keeps the path it chose on its first line. Without this the next test would
        // go on writing to the file picked during this one.
        FichierJournal.clear();
        // Environment variables belong to the whole process, and these name a folder that
        // disappears with fDir.
        for (const char *nom : {"ZEL_PROGRAM_FILES_DIR", "SYSTEMDRIVE", "ZEL_DESKTOP_DIR", "ZEL_REGISTRY_HKCU", "ZEL_REGISTRY_HKLM",
                                 "ZEL_TEMP_DIR"})
            qunsetenv(nom);
    }

    // The program's start up to the wizard, on this command line.
    void Ouvrir(QStringList arguments)
    {
        // The server's address goes in front of the test's own switches, so that the installer
        // talks to the fake server whichever arguments the test gives.
        arguments.prepend("/serveur=" + fServer.BaseUrl());
        rtl::Application().SetArguments(arguments);
        // Comes after SetArguments and before CreateForm: the switches have to be in place when
        // the installation is initialised, and the form shows what results from it, such as the
        // folder and the check boxes.
        InitialiserInstallation();
        CreateForm(fFiche);
        // The form is reached both through the global FicheApp and through the fixture's pointer;
        // the two must be the same object, as TearDown deletes it through the second.
        ASSERT_EQ(FicheApp, fFiche);
    }

    void Cliquer(TControl *controle) { zeltest::CliquerControle(fFiche, controle); }

    // Returns as soon as the condition holds, so the thirty seconds are spent only when a test is
    // about to fail.
    bool Attendre(const std::function<bool()> &pret) { return zeltest::Attendre(pret, std::chrono::seconds(30)); }

    // The folder the wizard proposes by default: "ZEL" on the system drive, which SetUp has moved
    // under the temporary folder.
    QString Zel() const { return fDir.path() + "/drive/ZEL"; }

    // What the form's client area shows at a point of one of its controls.
    QColor Pixel(TControl *controle, int x, int y)
    {
        // Grabs the whole client area and finds the control's point in it by way of screen
        // coordinates. With the client origin at (100, 50) and a button at (20, 300) in it, point
        // (6, 15) of the button is (126, 365) on screen and (26, 315) in the image.
        const QImage image = ClientWidgetOf(fFiche)->grab().toImage();
        const TPoint point = controle->ClientToScreen({x, y});
        const TPoint origine = fFiche->ClientOrigin();
        return image.pixelColor(point.X - origine.X, point.Y - origine.Y);
    }

    QTemporaryDir fDir;
    zeltest::FakeUpdateServer fServer;
    zeltest::RecordingUiServices fUi;
    // Declared after fUi, which it refers to: members are built in this order and destroyed in
    // reverse, so the recorder outlives its installation as the active service.
    rtl::ScopedUiServices fUiScope{fUi};
    // Owned by the fixture: set by Ouvrir, deleted in TearDown. It stays null in a test that has
    // not opened the wizard.
    TFicheApp *fFiche = nullptr;
    QStringList fLancements;
    QList<QPair<TCustomForm *, unsigned>> fCommandes;
    int fDialoguesProxy = 0;
};

// Follows one complete installation. The main button's Tag is its mode and changes with its
// caption: 0 for INSTALLER, 1 for ANNULER, 2 for TERMINER. The other tests wait on that Tag, so
// these values are relied on throughout the fixture.
TEST_F(AssistantTest, EveryPageSteppedThroughToTheFinalPage)
{
    Ouvrir({"/ZCPT"});
    fFiche->Show();
    // Lets the events that Show queued be handled before the page's state and pixels are read.
    QCoreApplication::processEvents();

    // the installation page, in its input state
    EXPECT_TRUE(fFiche->Visible());
    EXPECT_EQ(fFiche->Caption(), "Installation de ZEL Suite");
    EXPECT_EQ(fFiche->BorderStyle(), bsNone);
    EXPECT_TRUE(fFiche->FondInstall->Visible());
    EXPECT_FALSE(fFiche->FondParametres->Visible());
    EXPECT_FALSE(fFiche->FondTermine->Visible());
    EXPECT_FALSE(fFiche->FondProgression->Visible());
    EXPECT_EQ(fFiche->BtInstaller->Caption(), "INSTALLER");
    EXPECT_EQ(fFiche->BtInstaller->Tag(), 0);
    // No folder was given on the command line, so the label must show the default one.
    EXPECT_EQ(fFiche->lblRepertoireInstallation->Caption(), Zel());
    EXPECT_EQ(fFiche->LblDossiers->Caption(), "Emplacement de l'installation");
    EXPECT_TRUE(LireCocheControle(fFiche->ChoixRaccourci));
    EXPECT_FALSE(fFiche->ImageConseil->Picture()->Graphic() == nullptr) << "the advice picture";
    // the install button is painted in its styler's colour, not left blank
    EXPECT_EQ(Pixel(fFiche->BtInstaller, 6, fFiche->BtInstaller->Height() / 2), QColor(0x00, 0x4C, 0x6B));

    // the options page and back
    Cliquer(fFiche->BtAvance);
    EXPECT_TRUE(fFiche->FondParametres->Visible());
    EXPECT_FALSE(fFiche->FondInstall->Visible());
    // The install button is hidden on the options page, so an installation cannot be started from
    // there. BtAvance serves both ways and changes its caption to match.
    EXPECT_FALSE(fFiche->BtInstaller->Visible());
    EXPECT_EQ(fFiche->BtAvance->Caption(), "Retour");
    EXPECT_EQ(fFiche->BtnProxy->Caption(), "PROXY");
    EXPECT_EQ(fFiche->BtnProxy->Hint(), "Paramétrer le proxy");
    Cliquer(fFiche->BtnProxy);
    EXPECT_EQ(fDialoguesProxy, 1);
    Cliquer(fFiche->BtAvance);
    EXPECT_TRUE(fFiche->FondInstall->Visible());
    EXPECT_TRUE(fFiche->BtInstaller->Visible());
    EXPECT_EQ(fFiche->BtAvance->Caption(), "Options avancées");

    // running: input off, progress shown, the button cancels
    Cliquer(fFiche->BtInstaller);
    // Read straight after the click, without waiting for the download: the running state has to be
    // in force at once, or a second click would start another installation instead of cancelling.
    EXPECT_EQ(fFiche->BtInstaller->Caption(), "ANNULER");
    EXPECT_EQ(fFiche->BtInstaller->Tag(), 1);
    EXPECT_TRUE(fFiche->FondProgression->Visible());
    EXPECT_FALSE(fFiche->btnModifierEmplacement->Enabled());
    EXPECT_FALSE(fFiche->BtAvance->Enabled());
    EXPECT_FALSE(fFiche->ChoixRaccourci->Enabled());

    // the final page
    ASSERT_TRUE(Attendre([&] { return fFiche->BtInstaller->Tag() == 2; })) << fFiche->LibProgress->Caption();
    EXPECT_EQ(fFiche->BtInstaller->Caption(), "TERMINER");
    EXPECT_TRUE(fFiche->FondTermine->Visible());
    EXPECT_FALSE(fFiche->FondInstall->Visible());
    EXPECT_FALSE(fFiche->BtAvance->Visible());
    EXPECT_TRUE(fFiche->LibIcone->Visible());
    EXPECT_EQ(fFiche->LibProgress->Caption(), "Finalisation de l'installation ...");
    // The delivery gives "<EXE>" as the file's destination; for ZCPT that becomes the ZELCompta
    // folder under the installation folder.
    EXPECT_TRUE(QFileInfo(Zel() + "/ZELCompta/ZCPT.bin").isFile());
    EXPECT_TRUE(QFileInfo(fDir.path() + "/Bureau/ZEL Suite.desktop").isFile());
    // Reaching the final page does not end the program. That is left to the TERMINER click below.
    EXPECT_FALSE(rtl::Application().Terminated());

    // TERMINER with the start box checked starts the suite in its folder, then the end
    EcrireCocheControle(fFiche->ChoixExecuter, true, false);
    Cliquer(fFiche->BtInstaller);
    EXPECT_EQ(fLancements, QStringList{Zel() + "/ZELSuite/ZELSuite.exe|" + Zel() + "/ZELSuite"});
    EXPECT_TRUE(rtl::Application().Terminated());
}

// The counterpart of the full run: /NOICONS clears the shortcut box and /NORESTART the start box,
// and both choices must still hold on the final page.
TEST_F(AssistantTest, WithoutShortcutOrStartTheFinalPageHidesTheIconLineAndStartsNothing)
{
    Ouvrir({"/ZCPT", "/NOICONS", "/NORESTART"});
    fFiche->Show();
    EXPECT_FALSE(LireCocheControle(fFiche->ChoixRaccourci));
    EXPECT_FALSE(LireCocheControle(fFiche->ChoixExecuter));
    // Calls the control's Click directly, where other tests send the click through the form with
    // Cliquer.
    fFiche->BtInstaller->Click();
    ASSERT_TRUE(Attendre([&] { return fFiche->BtInstaller->Tag() == 2; }));
    EXPECT_FALSE(fFiche->LibIcone->Visible());
    EXPECT_FALSE(QFileInfo::exists(fDir.path() + "/Bureau/ZEL Suite.desktop"));
    // With the start box clear, TERMINER still ends the application but records no launch.
    fFiche->BtInstaller->Click();
    EXPECT_TRUE(fLancements.isEmpty());
    EXPECT_TRUE(rtl::Application().Terminated());
}

TEST_F(AssistantTest, CancelDuringTheDownloadGivesBackTheInputPageAndDeploysNothing)
{
    // Set before the wizard opens, so that the first file request is already caught. The server
    // then holds its answer for 120000 ms.
    fServer.InjectFault({"Fichier", {}, zeltest::FaultKind::Hold, 0, 120000});
    Ouvrir({"/ZCPT"});
    fFiche->Show();
    Cliquer(fFiche->BtInstaller);
    // Both conditions are needed: the manager's state may change before a request has reached the
    // server, and the cancel must strike one that is really in flight. If the wait fails, the
    // state, the request counts and the first message box are printed to show how far it got.
    ASSERT_TRUE(Attendre([&] {
        TMAJManager *m = MAJManagerExistant();
        return m && m->EtatMAJ() == TEtatMAJManager::emmTelechargementEnCours && fServer.Count("Fichier") > 0;
    })) << int(MAJManagerExistant() ? MAJManagerExistant()->EtatMAJ() : TEtatMAJManager::emmEnAttente) << " "
        << fServer.Count("Fichier") << " " << fServer.Count("InfoMAJ") << " " << fServer.Count("AccesCanal") << " " << fUi.Boxes().size()
        << (fUi.Boxes().isEmpty() ? QString() : fUi.Boxes().first().text);
    EXPECT_EQ(fFiche->LibProgress->Caption(), "Téléchargement des fichiers ...");

    // the chunk still held: the cancel does not wait for the server's answer (two minutes)
    QElapsedTimer annulation;
    annulation.start();
    Cliquer(fFiche->BtInstaller);
    // Fifteen seconds leaves room for a slow machine and is still far below the two minutes of the
    // hold, so a cancel that waited for the answer could not pass.
    EXPECT_LT(annulation.elapsed(), 15000);
    // Released only after the time has been measured; earlier, the answer itself could have ended
    // the wait.
    fServer.ReleaseHeld();
    // The cancel discards the manager before the click returns, so the next attempt begins with a
    // new one.
    EXPECT_EQ(MAJManagerExistant(), nullptr);
    EXPECT_EQ(fFiche->BtInstaller->Caption(), "INSTALLER");
    EXPECT_EQ(fFiche->BtInstaller->Tag(), 0);
    EXPECT_TRUE(fFiche->btnModifierEmplacement->Enabled());
    EXPECT_TRUE(fFiche->BtAvance->Enabled());
    EXPECT_FALSE(fFiche->FondProgression->Visible());
    EXPECT_EQ(fFiche->lblRepertoireInstallation->Caption(), Zel());
    // nothing of any product reached the folder, and nothing comes later
    zeltest::Attendre([] { return false; }, std::chrono::milliseconds(300));
    // Checked after 300 ms of waiting on a condition that is never true, which leaves time for a
    // late copy to show itself. On failure the folder's contents are printed.
    EXPECT_FALSE(QFileInfo::exists(Zel() + "/ZELCompta")) << QDir(Zel()).entryList().join(',');
    EXPECT_FALSE(QFileInfo::exists(Zel() + "/ZELSuite"));

    // and it installs at the next attempt
    fServer.ClearFaults();
    // Uses the same form again: the cancel must have left nothing that blocks a second
    // installation.
    Cliquer(fFiche->BtInstaller);
    ASSERT_TRUE(Attendre([&] { return fFiche->BtInstaller->Tag() == 2; }));
    EXPECT_TRUE(QFileInfo(Zel() + "/ZELCompta/ZCPT.bin").isFile());
}

// The refusal comes at the install click, not in the picker: the forbidden folder is first
// accepted and displayed, then INSTALLER reports it and stays in its input mode.
TEST_F(AssistantTest, AFolderUnderProgramFilesIsTakenByThePickerAndRefusedAtInstall)
{
    Ouvrir({"/ZCPT"});
    fFiche->Show();
    // Resolves to the folder that SetUp named in ZEL_PROGRAM_FILES_DIR, so the real program folder
    // is not touched.
    const QString programFiles = os::SpecialFolder(os::TSpecialFolder::ProgramFiles);
    const QString choisi = programFiles + "/ZEL";
    QDir().mkpath(choisi);
    // An empty optional plays the user closing the picker without a choice.
    fUi.QueueFolder(std::nullopt);
    Cliquer(fFiche->btnModifierEmplacement);
    EXPECT_EQ(fFiche->lblRepertoireInstallation->Caption(), Zel()) << "a cancelled picker changes nothing";
    fUi.QueueFolder(choisi);
    Cliquer(fFiche->btnModifierEmplacement);
    // The choice must reach both the global that the installation works from and the label the
    // user reads; if they differed, the files would go somewhere other than shown.
    EXPECT_EQ(StructInfos.CheminInstallation, choisi);
    EXPECT_EQ(fFiche->lblRepertoireInstallation->Caption(), choisi);

    // Empties the recorder, so that the single box expected below can only come from the install
    // click.
    fUi.Clear();
    Cliquer(fFiche->BtInstaller);
    const QList<zeltest::RecordingUiServices::Call> boites = fUi.Boxes();
    ASSERT_EQ(boites.size(), 1);
    EXPECT_EQ(boites[0].text, "Installation non autorisée sous " + programFiles);
    EXPECT_EQ(fFiche->BtInstaller->Tag(), 0);
    // No manager at all and a manager still waiting are both accepted as "nothing was started".
    EXPECT_EQ(MAJManagerExistant() ? MAJManagerExistant()->EtatMAJ() : TEtatMAJManager::emmEnAttente,
              TEtatMAJManager::emmEnAttente);
    EXPECT_FALSE(fFiche->FondProgression->Visible());
}

TEST_F(AssistantTest, AFailedDownloadReportsAndGivesBackTheInputPage)
{
    // The file requests are answered 404 while the requests before them succeed, so the failure
    // falls in the download itself.
    fServer.InjectFault({"Fichier", {}, zeltest::FaultKind::Status, 404});
    Ouvrir({"/ZCPT"});
    fFiche->Show();
    fFiche->BtInstaller->Click();
    // The download's failure arrives later than the click. Once its box is recorded, the page must
    // already be back in input mode, which the checks below read without another wait.
    ASSERT_TRUE(Attendre([&] { return !fUi.Boxes().isEmpty(); }));
    EXPECT_EQ(fUi.Boxes().last().text, "Erreur à l'installation, veuillez vérifier votre connexion internet.");
    EXPECT_EQ(fFiche->BtInstaller->Tag(), 0);
    EXPECT_EQ(fFiche->BtInstaller->Caption(), "INSTALLER");
    EXPECT_TRUE(fFiche->btnModifierEmplacement->Enabled());
    EXPECT_FALSE(QFileInfo::exists(Zel() + "/ZELCompta/ZCPT.bin"));
}

TEST_F(AssistantTest, DraggedByItsBackgroundAndSideStripButNotByItsButtons)
{
    Ouvrir({"/ZCPT"});
    fFiche->Show();
    // The native window handle exists only once the form has been shown, hence Show before this
    // line.
    QWindow *fenetre = FrameWidgetOf(fFiche)->windowHandle();
    // Presses near the control's corner, moves by (5, 3) with the button down and releases. True
    // means that the first command recorded was SC_DRAGMOVE for this form; the list is emptied
    // first so that an earlier drag does not count.
    auto glisser = [&](TControl *controle) {
        fCommandes.clear();
        const TPoint depart = controle->ClientToScreen({4, 4});
        const TPoint o = fFiche->ClientOrigin();
        // Mouse events are sent in window coordinates. The form has no border, so its client
        // origin is also the window's corner and one subtraction is enough.
        const QPoint p(depart.X - o.X, depart.Y - o.Y);
        QTest::mousePress(fenetre, Qt::LeftButton, {}, p);
        QTest::mouseMove(fenetre, p + QPoint(5, 3));
        QTest::mouseRelease(fenetre, Qt::LeftButton, {}, p + QPoint(5, 3));
        QCoreApplication::processEvents();
        return !fCommandes.isEmpty() && fCommandes.first().first == fFiche && fCommandes.first().second == SC_DRAGMOVE;
    };
    EXPECT_TRUE(glisser(fFiche->FondVoletGauche));
    EXPECT_TRUE(glisser(fFiche->FondTitre));
    EXPECT_TRUE(glisser(fFiche->FondInstall));
    // (the picker that the press on "Modifier" opens answers nothing)
    EXPECT_FALSE(glisser(fFiche->btnModifierEmplacement));
    EXPECT_FALSE(glisser(fFiche->BtAvance));
    EXPECT_FALSE(glisser(fFiche->LogoZEL));
    // that click opened the suite's product page
    QStringList pages;
    for (const zeltest::RecordingUiServices::Call &c : fUi.Calls())
        if (c.kind == zeltest::RecordingUiServices::Kind::OpenUrl)
            pages << c.text;
    // Exactly one page: the logo's click opened it, and none of the other presses did.
    EXPECT_EQ(pages, QStringList{ListeApplications()[IndiceZELSuite].LienProduit});
    // a move without a button held starts nothing
    fCommandes.clear();
    // Two moves to different points, so that at least one is a real change of position.
    QTest::mouseMove(fenetre, QPoint(60, 200));
    QTest::mouseMove(fenetre, QPoint(70, 210));
    QCoreApplication::processEvents();
    EXPECT_TRUE(fCommandes.isEmpty());
}

TEST_F(AssistantTest, FermerClosesTheApplicationAndReduireMinimises)
{
    Ouvrir({"/ZCPT"});
    fFiche->Show();
    // on a window system the window is mapped some time after it is shown
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FrameWidgetOf(fFiche)->windowHandle()));
    int clics = 0;
    const TNotifyEvent reduire = fFiche->ReduireBarre->OnClick;
    // Wraps the form's own handler, copied just before, to count the clicks and still run it. A
    // failure then tells a click that missed the button from a window that did not minimise.
    fFiche->ReduireBarre->OnClick = [&](TControl *c) { ++clics; reduire(c); };
    Cliquer(fFiche->ReduireBarre);
    EXPECT_EQ(clics, 1);
    // a window system tells the change back when it has made it
    EXPECT_TRUE(zeltest::Attendre([&] { return fFiche->WindowState() == wsMinimized; }, std::chrono::seconds(5)))
        << int(fFiche->WindowState());
    // Brings the window back before the next click, which has to land on a displayed button.
    fFiche->SetWindowState(wsNormal);
    Cliquer(fFiche->FermerBarre);
    EXPECT_TRUE(rtl::Application().Terminated());
}

TEST(ProgressionBar, ShowsItsValueAsAPercentageOfItsRange)
{
    // A new bar starts at 0. The percentage is position over maximum, so 1000 of 4000 gives 25.
    TAdvSmoothProgressBar barre;
    EXPECT_EQ(barre.ValueText(), "0%");
    barre.SetMaximum(4000);
    barre.SetPosition(1000);
    EXPECT_EQ(barre.ValueText(), "25%");
    // 999 / 4000 is 24.975 %, which shows as 25 % without decimals.
    barre.SetPosition(999);
    EXPECT_EQ(barre.ValueText(), "25%");  // rounded as printf does
    // A position past the maximum is held at the maximum: 5000 becomes 4000, hence 100 %.
    barre.SetPosition(5000);
    EXPECT_EQ(barre.Position(), 4000);
    EXPECT_EQ(barre.ValueText(), "100%");
    // a refused maximum leaves the bar as it was
    EXPECT_ANY_THROW(barre.SetMaximum(0));
    EXPECT_EQ(barre.Maximum(), 4000);
    // In this mode the position itself is formatted, not its share of the range.
    barre.SetValueType(vtAbsolute);
    barre.SetValueFormat("%.1f Mo sur %d");
    EXPECT_EQ(barre.ValueText(), "4000.0 Mo sur %d");  // one value only; the rest is text
}

// The format text may come with anything in it, so one floating conversion is filled in and
// whatever else looks like a conversion is kept as text.
TEST(ProgressionBar, FormatsTakeOneFloatingValue)
{
    // Rows worth noting: 99.5 is an exact tie and rounds to the even 100; 1.005 is stored slightly
    // below its written value, hence "1.00"; "%%" gives one percent sign; "%s%n" has no floating
    // conversion and comes back unchanged; a second "%.0f" stays as written.
    struct Cas {
        const char *format;
        double valeur;
        const char *attendu;
    } cas[] = {
        {"%.0f%%", 42.4, "42%"}, {"%.0f%%", 99.5, "100%"}, {"%.2f", 1.005, "1.00"}, {"%f", 0.5, "0.500000"},
        {"%%%.0f", 3, "%3"},     {"%s%n", 1, "%s%n"},      {"%.0f %.0f", 7, "7 %.0f"}, {"100%", 1, "100%"},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(FormatFloatValue(c.format, c.valeur), c.attendu) << c.format;
}

} // namespace
