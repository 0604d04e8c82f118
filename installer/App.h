#pragma once
// The installer's wizard window: the installation page (folder, desktop shortcut, progress),
// the options page (proxy settings), and the final page (start the suite); BtInstaller's
// Tag carries the page's mode (0 install, 1 cancel, 2 finish). The program's main form in
// the wizard and SILENT modes. Main thread only.
#include "platform/vcl/Forms.h"

#include <functional>

class TFond;
class TFondImage;
class TZoneTexte;
class TPersoButton;
class TPersoButtonStyler;
class TPersoCheckLabel;
namespace vcl {
class TAdvSmoothProgressBar;
class TImage;
class TPngImageList;
} // namespace vcl

class TFicheApp : public vcl::TForm {
public:
    explicit TFicheApp(rtl::TComponent *owner = nullptr);
    ~TFicheApp() override;

    TFondImage *FondImageZEL = nullptr;
    TFond *FondVoletGauche = nullptr;
    vcl::TImage *ImageConseil = nullptr;
    vcl::TImage *LogoZEL = nullptr;
    TFond *FondLogiciel = nullptr;
    TFond *FondBouton = nullptr;
    TPersoButton *BtInstaller = nullptr;
    TPersoButton *BtAvance = nullptr;
    TFond *FondHaut = nullptr;
    TPersoButton *FermerBarre = nullptr;
    TPersoButton *ReduireBarre = nullptr;
    TFond *FondTitre = nullptr;
    TZoneTexte *LblNomLogiciel = nullptr;
    TFond *FondTermine = nullptr;
    TZoneTexte *LibTermine = nullptr;
    TPersoCheckLabel *ChoixExecuter = nullptr;
    TZoneTexte *LibExecuter = nullptr;
    TZoneTexte *LibIcone = nullptr;
    TFond *FondInstall = nullptr;
    TFond *FondConfig = nullptr;
    TPersoCheckLabel *ChoixRaccourci = nullptr;
    TZoneTexte *lblRepertoireInstallation = nullptr;
    TPersoButton *btnModifierEmplacement = nullptr;
    TFond *FondProgression = nullptr;
    TFond *FondProgressInstall = nullptr;
    vcl::TAdvSmoothProgressBar *ProgressInstall = nullptr;
    TZoneTexte *LibProgress = nullptr;
    TZoneTexte *LblDossiers = nullptr;
    TFond *FondParametres = nullptr;
    TFond *FondOptions = nullptr;
    TZoneTexte *LblProxy = nullptr;
    TPersoButton *BtnProxy = nullptr;
    TZoneTexte *LblParametres = nullptr;
    TPersoButtonStyler *BoutonInstallerStyler = nullptr;
    TPersoButtonStyler *BoutonProxyStyler = nullptr;
    vcl::TPngImageList *PngImageListLogoConseil = nullptr;

    // The handlers the form file binds.
    void FormCreate();
    void FicheAppMouseMove(vcl::TShiftState Shift);
    void FermerBarreClick();
    void ReduireBarreClick();
    void LogoZELClick();
    void btnModifierEmplacementClick();
    void BtAvanceClick();
    void BtnProxyClick();
    void BtInstallerClick();

    void AfficherRepertoireInstallation();
    // The installation page in input state (Etat) or running, or the final page once the
    // manager is done.
    void ActiverSaisieFiche(bool Etat);
    void AfficherProgression();

protected:
    void CreateParams(vcl::TCreateParams &params) override;
};

// The wizard while it exists, else null.
extern TFicheApp *FicheApp;

// The proxy settings dialog that the options page opens, without a profile; true when the
// user confirmed. The dialog's unit fills it at start-up; without one the button does
// nothing.
using TDialogueProxy = std::function<bool()>;
void DefinirDialogueProxy(TDialogueProxy Dialogue);

// The suite's program started at the end: visible, not awaited, in its own folder. Tests
// record it.
using TLancementSuite = std::function<void(const QString &exe, const QString &dossier)>;
void DefinirLancementSuite(TLancementSuite Lancement);
void LancerSuiteInstallee();

// Step 9 of the program's start, after InitialiserInstallation: the look-and-feel data
// module and the wizard, in SILENT mode the checks, the installation and the silent loop,
// then the application's own loop until it terminates. The process's exit status: 1 when
// the last installation of the run failed, else 0.
int ExecuterModeFenetre();

void RegisterAppClasses();
