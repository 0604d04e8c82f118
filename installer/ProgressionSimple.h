#pragma once
// The small progress window of SILENT mode, and what both installer windows share: the
// progress display that follows the update manager, the drag of a borderless window by its
// background, and the click on the suite's logo. Main thread only.
#include "platform/vcl/Forms.h"

#include <functional>

class TFond;
class TFondImage;
class TZoneTexte;
namespace vcl {
class TAdvSmoothProgressBar;
class TImage;
} // namespace vcl

class TFicheProgressionSimple : public vcl::TForm {
public:
    explicit TFicheProgressionSimple(rtl::TComponent *owner = nullptr);
    ~TFicheProgressionSimple() override;

    TFondImage *FondImageZEL = nullptr;
    TFond *FondVoletGauche = nullptr;
    vcl::TImage *LogoZEL = nullptr;
    TFond *FondLogiciel = nullptr;
    TFond *FondTitre = nullptr;
    TZoneTexte *LblNomLogiciel = nullptr;
    TFond *FondProgression = nullptr;
    TZoneTexte *LibProgress = nullptr;
    TFond *FondProgressInstall = nullptr;
    vcl::TAdvSmoothProgressBar *ProgressInstall = nullptr;

    void ActualiserProgression();
    void FormMouseMove(vcl::TShiftState Shift);
    void LogoZELClick();

protected:
    void CreateParams(vcl::TCreateParams &params) override;
};

// The SILENT window while it exists, else null.
extern TFicheProgressionSimple *FicheProgressionSimple;

// Creates the window (the active control's edit committed first) and shows it without
// waiting.
void AfficherProgressionSimple(int HelpContext);
// Frees the window, if any.
void LibererProgressionSimple();

// The label by the manager's state, then the bar's maximum and position from its
// CalculerProgression; the window is repainted. Nothing without a manager.
void AfficherProgressionInstallation(TZoneTexte *Libelle, vcl::TAdvSmoothProgressBar *Barre, vcl::TCustomForm *Fiche);

// A borderless window follows the mouse from its background while the left button is held:
// the capture goes and the window gets the move command (0xF012).
void DeplacerFicheSansBordure(vcl::TCustomForm *Fiche, vcl::TShiftState Shift);
// Where that command goes; tests record it. Null puts the window's own handling back.
using TCommandeFiche = std::function<void(vcl::TCustomForm *fiche, unsigned commande)>;
void DefinirCommandeFiche(TCommandeFiche Commande);

// The suite's product page, opened with the shell.
void OuvrirPageProduitSuite();

// The window style of both windows: a pop-up without the dialog frame.
void ParametresFenetreSansCadre(vcl::TCreateParams &Params);

void RegisterProgressionSimpleClasses();
