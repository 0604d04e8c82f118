/*
 * Shows the installer's window and drives the installation from it. The constructor binds the
 * handlers by name, reads the form resource and fetches the components; FormCreate then loads the
 * choices held in StructInfos, which the handlers update. One main button installs, cancels or
 * finishes according to its Tag, and ActiverSaisieFiche sets that Tag along with the matching
 * panels. ExecuterModeFenetre creates the form, runs the silent or interactive path and turns the
 * outcome into the exit code.
 */
#include "installer/App.h"

#include "controls/DMParametrageInterfaceZEL.h"
#include "controls/Outils.h"
#include "controls/ValeursControles.h"
#include "controls/VivuRivizo.h"
#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalFenetres.h"
#include "foundation/GlobalProcessus.h"
#include "installer/General.h"
#include "installer/MiseAJourManager.h"
#include "installer/ProgressionSimple.h"
#include "platform/tms/AdvSmoothProgressBar.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Resources.h"
#include "platform/vcl/WinApi.h"

#include <QFileInfo>

#if __has_include("installer/ParamsProxy.h")
#include "installer/ParamsProxy.h"
// Defined only when the header is found at build time. Without it DialogueProxy starts empty, and
// BtnProxyClick does nothing until DefinirDialogueProxy supplies a dialogue.
#define ZEL_AVEC_PARAMS_PROXY 1
#endif

using namespace vcl;

// Set by the first form constructed and cleared by that same form's destructor; a second form
// leaves it alone.
TFicheApp *FicheApp = nullptr;

namespace {

// Stored as the Tag of BtInstaller, which is how BtInstallerClick knows what a click means.
enum TModeBouton : int { mbInstaller = 0, mbAnnuler = 1, mbTerminer = 2 };

TDialogueProxy &DialogueProxy()
{
#ifdef ZEL_AVEC_PARAMS_PROXY
    static TDialogueProxy dialogue = [] { return AfficherParametresProxy(nullptr); };
#else
    static TDialogueProxy dialogue;
#endif
    return dialogue;
}

// Empty by default, in which case LancerSuiteInstallee starts the program itself through
// LancerProgramme.
TLancementSuite &LancementSuite()
{
    static TLancementSuite lancement;
    return lancement;
}

bool InstallationTerminee()
{
    // No manager exists before an installation starts, and that counts as not finished.
    const TMAJManager *manager = MAJManagerExistant();
    return manager && manager->EtatMAJ() == TEtatMAJManager::emmTermine;
}

} // namespace

void DefinirDialogueProxy(TDialogueProxy Dialogue) { DialogueProxy() = std::move(Dialogue); }

void DefinirLancementSuite(TLancementSuite Lancement) { LancementSuite() = std::move(Lancement); }

void LancerSuiteInstallee()
{
    const QString exe = StructInfos.CheminExeZELSuite;
    const QString dossier = QFileInfo(exe).absolutePath();
    if (LancementSuite())
        LancementSuite()(exe, dossier);
    else
        LancerProgramme(exe, QString(), true, false, dossier);
}

void RegisterAppClasses()
{
    RegisterProgressionSimpleClasses();
}

TFicheApp::TFicheApp(rtl::TComponent *owner) : TForm(owner)
{
    RegisterAppClasses();
    TMethodTable methods;
    // Wraps a handler without parameters as a notify event under its resource name, dropping the
    // sender. The table has to be complete before ReadFormResource receives it.
    auto simple = [&methods](const char *nom, void (TFicheApp::*handler)(), TFicheApp *self) {
        methods.Add<TNotifyEvent>(QString::fromLatin1(nom), [self, handler](TControl *) { (self->*handler)(); });
    };
    simple("FormCreate", &TFicheApp::FormCreate, this);
    simple("FermerBarreClick", &TFicheApp::FermerBarreClick, this);
    simple("ReduireBarreClick", &TFicheApp::ReduireBarreClick, this);
    simple("LogoZELClick", &TFicheApp::LogoZELClick, this);
    simple("btnModifierEmplacementClick", &TFicheApp::btnModifierEmplacementClick, this);
    simple("BtAvanceClick", &TFicheApp::BtAvanceClick, this);
    simple("BtnProxyClick", &TFicheApp::BtnProxyClick, this);
    simple("BtInstallerClick", &TFicheApp::BtInstallerClick, this);
    methods.Add<TMouseMoveEvent>(QStringLiteral("FicheAppMouseMove"),
                                 [this](TControl *, TShiftState shift, int, int) { FicheAppMouseMove(shift); });
    ReadFormResource(this, QStringLiteral("App"), methods);
    // The class asked for is deduced from the field's own declaration, so changing a field's type
    // in the header changes the request here too.
    auto take = [this](auto *&field, const char *nom) {
        field = FormComponent<std::remove_pointer_t<std::remove_reference_t<decltype(field)>>>(this, QString::fromLatin1(nom));
    };
    take(FondImageZEL, "FondImageZEL");
    take(FondVoletGauche, "FondVoletGauche");
    take(ImageConseil, "ImageConseil");
    take(LogoZEL, "LogoZEL");
    take(FondLogiciel, "FondLogiciel");
    take(FondBouton, "FondBouton");
    take(BtInstaller, "BtInstaller");
    take(BtAvance, "BtAvance");
    take(FondHaut, "FondHaut");
    take(FermerBarre, "FermerBarre");
    take(ReduireBarre, "ReduireBarre");
    take(FondTitre, "FondTitre");
    take(LblNomLogiciel, "LblNomLogiciel");
    take(FondTermine, "FondTermine");
    take(LibTermine, "LibTermine");
    take(ChoixExecuter, "ChoixExecuter");
    take(LibExecuter, "LibExecuter");
    take(LibIcone, "LibIcone");
    take(FondInstall, "FondInstall");
    take(FondConfig, "FondConfig");
    take(ChoixRaccourci, "ChoixRaccourci");
    take(lblRepertoireInstallation, "lblRepertoireInstallation");
    take(btnModifierEmplacement, "btnModifierEmplacement");
    take(FondProgression, "FondProgression");
    take(FondProgressInstall, "FondProgressInstall");
    take(ProgressInstall, "ProgressInstall");
    take(LibProgress, "LibProgress");
    take(LblDossiers, "LblDossiers");
    take(FondParametres, "FondParametres");
    take(FondOptions, "FondOptions");
    take(LblProxy, "LblProxy");
    take(BtnProxy, "BtnProxy");
    take(LblParametres, "LblParametres");
    take(BoutonInstallerStyler, "BoutonInstallerStyler");
    take(BoutonProxyStyler, "BoutonProxyStyler");
    take(PngImageListLogoConseil, "PngImageListLogoConseil");
    // the list's pictures are resources named after it
    for (int i = 0; i < 100; ++i) {
        // Two digits, zero-filled: 7 gives "PngImageListLogoConseil_07". The loop stops at the
        // first missing name, so the pictures must be numbered from 00 without a gap, and 99 is
        // the last one considered.
        const QString nom = QStringLiteral("PngImageListLogoConseil_%1").arg(i, 2, 10, QLatin1Char('0'));
        if (!ResourceExists(nom))
            break;
        PngImageListLogoConseil->AddPng(LoadResource(nom), nom);
    }
    if (!FicheApp)
        FicheApp = this;
}

TFicheApp::~TFicheApp()
{
    if (FicheApp == this)
        FicheApp = nullptr;
}

void TFicheApp::CreateParams(TCreateParams &params)
{
    // The base class fills the parameters first; the borderless settings are then applied on top
    // of them.
    TForm::CreateParams(params);
    ParametresFenetreSansCadre(params);
}

void TFicheApp::FormCreate()
{
    if (PngImageListLogoConseil->Count() > 0)
        ImageConseil->Picture()->SetGraphic(&PngImageListLogoConseil->Item(0)->Png());
    // Also brings the panels and the main button to their starting state, through
    // ActiverSaisieFiche(true).
    AfficherRepertoireInstallation();
    EcrireCocheControle(ChoixRaccourci, StructInfos.ChoixRaccourci, false);
    EcrireCocheControle(ChoixExecuter, StructInfos.ChoixExecuter, false);
    if (!StructInfos.InfosParams.Silent)
        SetVisible(true);
}

void TFicheApp::FicheAppMouseMove(TShiftState Shift) { DeplacerFicheSansBordure(this, Shift); }

void TFicheApp::FermerBarreClick() { Close(); }

// As the title bar's button would: the window system minimises it and says so back.
void TFicheApp::ReduireBarreClick() { Perform(WM_SYSCOMMAND, SC_MINIMIZE); }

void TFicheApp::LogoZELClick() { OuvrirPageProduitSuite(); }

void TFicheApp::btnModifierEmplacementClick()
{
    // The chooser works on a copy, so a refused choice leaves StructInfos and the display as they
    // were.
    QString dossier = StructInfos.CheminInstallation;
    if (!ChoisirRepertoire(dossier, QString()))
        return;
    StructInfos.CheminInstallation = dossier;
    AfficherRepertoireInstallation();
}

void TFicheApp::AfficherRepertoireInstallation()
{
    EcrireValeurControle(lblRepertoireInstallation, StructInfos.CheminInstallation);
    ActiverSaisieFiche(true);
}

void TFicheApp::BtAvanceClick()
{
    // The panel's visibility is the only record of which page is showing, so the same button goes
    // there and back. The main button is hidden on the options page, so an installation cannot be
    // started from it.
    const bool versOptions = !FondParametres->Visible();
    FondParametres->SetVisible(versOptions);
    FondInstall->SetVisible(!versOptions);
    BtInstaller->SetVisible(!versOptions);
    BtAvance->SetCaption(versOptions ? QStringLiteral("Retour") : QStringLiteral("Options avancées"));
}

void TFicheApp::BtnProxyClick()
{
    if (DialogueProxy())
        DialogueProxy()();
}

void TFicheApp::BtInstallerClick()
{
    switch (BtInstaller->Tag()) {
    case mbInstaller:
        ValiderControleActif(true);
        StructInfos.ChoixRaccourci = LireCocheControle(ChoixRaccourci);
        // Returning here leaves the Tag at mbInstaller, so the user can correct the problem and
        // click again.
        if (!VerifierPrerequisInstallation())
            return;
        // Done before the launch, so the button already means cancel when the work begins.
        ActiverSaisieFiche(false);
        ProgressInstall->SetPosition(0);
        LancerInstallation();
        break;
    case mbAnnuler:
        // Freeing the manager stops its threads; nothing is deployed before every file
        // has arrived, so the folder stays as it was.
        LibererMAJManager();
        ActiverSaisieFiche(true);
        break;
    case mbTerminer:
        ValiderControleActif(true);
        StructInfos.ChoixExecuter = LireCocheControle(ChoixExecuter);
        if (!StructInfos.CheminExeZELSuite.isEmpty() && StructInfos.ChoixExecuter)
            LancerSuiteInstallee();
        // Ends the loop in ExecuterModeFenetre, which then works out the exit code.
        rtl::Application().Terminate();
        break;
    default: break;
    }
}

// A finished installation wins over Etat: the closing page appears whichever value is passed.
// Otherwise true means ready to install, with the inputs enabled and the progress hidden, and
// false means running, with the inputs locked and the button set to cancel.
void TFicheApp::ActiverSaisieFiche(bool Etat)
{
    FondParametres->SetVisible(false);
    if (InstallationTerminee()) {
        FondInstall->SetVisible(false);
        FondTermine->SetVisible(true);
        // The shortcut label is shown only if the shortcut box is ticked.
        LibIcone->SetVisible(LireCocheControle(ChoixRaccourci));
        BtInstaller->SetCaption(QStringLiteral("TERMINER"));
        BtInstaller->SetTag(mbTerminer);
        BtInstaller->SetVisible(true);
        BtAvance->SetVisible(false);
        return;
    }
    FondTermine->SetVisible(false);
    FondInstall->SetVisible(true);
    BtInstaller->SetVisible(true);
    // The options page may have left "Retour" on this button; since that page was closed above,
    // the caption has to go back with it.
    BtAvance->SetCaption(QStringLiteral("Options avancées"));
    btnModifierEmplacement->SetEnabled(Etat);
    ChoixRaccourci->SetEnabled(Etat);
    BtAvance->SetEnabled(Etat);
    FondProgression->SetVisible(!Etat);
    BtInstaller->SetCaption(Etat ? QStringLiteral("INSTALLER") : QStringLiteral("ANNULER"));
    // Caption and Tag must change together: the click handler reads only the Tag, so a mismatch
    // would make the button do something other than what it says.
    BtInstaller->SetTag(Etat ? mbInstaller : mbAnnuler);
}

void TFicheApp::AfficherProgression()
{
    AfficherProgressionInstallation(LibProgress, ProgressInstall, this);
}

int ExecuterModeFenetre()
{
    rtl::TApplication &application = rtl::Application();
    // the data module's stylers and lists are the form library's classes
    RegisterAppClasses();
    // Owned by the application object, so no pointer is kept here.
    new TDataModuleParametrageInterfaceZEL(&application);
    TFicheApp *fiche = nullptr;
    CreateForm(fiche);
    // After a silent run the loop below is still reached, but it handles messages only if the
    // application has not been terminated. A failed check skips the launch and falls through to
    // that same loop.
    if (StructInfos.InfosParams.Silent) {
        if (VerifierPrerequisInstallation()) {
            LancerInstallation();
            BoucleMessagesSilencieuse();
        } else {
            // The wizard that the failed check brought up goes on as a wizard.
            StructInfos.InfosParams.Silent = false;
        }
    }
    while (!application.Terminated()) {
        // The try sits inside the loop, so an exception from one message is reported and the next
        // message is still handled.
        try {
            application.HandleMessage();
        } catch (const std::exception &E) {
            application.HandleException(E);
        }
    }
    // Only iiEchec gives 1; every other outcome, including a wizard closed before installing
    // unless that is recorded as iiEchec, gives 0.
    return IssueInstallation() == TIssueInstallation::iiEchec ? 1 : 0;
}
