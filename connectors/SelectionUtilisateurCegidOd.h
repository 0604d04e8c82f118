#pragma once
// The modal picker shown when one e-mail address names several Cegid On Demand users: one
// row per user (id hidden, name, logon); "VALIDER" or a double click takes the current row.
#include "connectors/DefCegidOd.h"
#include "platform/vcl/Forms.h"

#include <QString>
#include <functional>

class TFond;
class TPersoButton;
class TTableauSaisie;
namespace vcl {
class TLabel;
}

class TFicheSelectionUtilisateurCegidOd : public vcl::TForm {
public:
    explicit TFicheSelectionUtilisateurCegidOd(rtl::TComponent *owner = nullptr);

    vcl::TLabel *Label9 = nullptr;
    TTableauSaisie *Tableau = nullptr;
    TFond *FondBouton = nullptr;
    TPersoButton *BoutonValider = nullptr;
    TPersoButton *BoutonAnnuler = nullptr;

    void FormShow();
    // "VALIDER" closes with OK through its modal result.
    void TableauDblClick();
};

// The users shown by the picker while it is open.
extern ArrayListeUtilisateurs ListeUtilisateursSelection;

// The chosen user's id in Id; false (Id empty) when cancelled. Main thread.
bool ChoisirUtilisateurCegidOd(int AideContexte, const ArrayListeUtilisateurs &Utilisateurs, QString &Id);

// How the picker is shown (tests script it); empty: ShowModal.
using TSelectionUtilisateurModale = std::function<vcl::TModalResult(TFicheSelectionUtilisateurCegidOd &Fiche)>;
TSelectionUtilisateurModale DefinirSelectionUtilisateurModale(TSelectionUtilisateurModale Modale);
