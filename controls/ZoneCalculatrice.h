#pragma once
// The calculator popup of the amount fields: a small modal form whose formula starts with
// the current amount; the formula is evaluated as the user works and its result, as shown,
// is returned when the user validates.
#include "platform/rtl/Currency.h"
#include "platform/vcl/Forms.h"

#include <functional>

class TPersoEdit;
class TPersoButton;
class TZoneTexte;
class TFond;
namespace vcl {
class TLabel;
}

class TFicheZoneCalculatrice : public vcl::TForm {
public:
    explicit TFicheZoneCalculatrice(rtl::TComponent *owner = nullptr);

    // Whole-number result (else two decimals shown and returned).
    bool Arrondi() const { return FArrondi; }
    void SetArrondi(bool v);

    // Evaluates the formula into the result zone and gives it; an empty formula gives 0.
    // A formula the parser refuses: the field gets the focus, the warning shows, the zone
    // keeps its last good result and 0 is returned.
    rtl::Currency CalculerResultat();

    vcl::TLabel *Label56 = nullptr;
    TPersoEdit *FormuleCalcul = nullptr;
    vcl::TLabel *Label57 = nullptr;
    TZoneTexte *Resultat = nullptr;
    TFond *FondBouton = nullptr;
    TFond *Fond2 = nullptr;
    TPersoButton *Valider = nullptr;
    TPersoButton *Annuler = nullptr;

private:
    void FormShow();
    void FormuleCalculExit();
    void FormuleCalculKeyPress(QChar &key);
    void ValiderClick();
    bool FArrondi = false;
};

// Shows the form modally and gives its modal result: ShowModal, unless tests put their own
// in place to work the form. Returns the former runner; an empty one restores ShowModal.
using TCalculatriceModale = std::function<vcl::TModalResult(TFicheZoneCalculatrice &fiche)>;
TCalculatriceModale SetCalculatriceModale(TCalculatriceModale runner);

// Opens the calculator on Montant; true with the validated result in Montant, false (Montant
// unchanged) when cancelled.
bool AfficherCalculatrice(rtl::Currency &Montant, bool Arrondi, int AideContextuelle);
