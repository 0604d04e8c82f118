#pragma once
// The excluded-folders dialog of the connectors, in its three jobs: picking the client to
// import from a connector's folder list (the active connector's exclusions left out, or a
// typed code when the connector gives no list), ticking in the accounting software's list
// the folders to exclude, and typing the excluded codes one by one. The search ignores
// accents and letter case; ticks of rows that a search hides are kept.
//
// The "Se Reconnecter" / "RECHARGER" button signs in again (or reloads) through a hook that
// each connector's unit installs; without one the folders stay as they are.
#include "connectors/DataModuleConnexionPlug.h"
#include "connectors/GlobalLiaisonPlugs.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Forms.h"

#include <QString>
#include <functional>
#include <memory>

class TFond;
class TPersoEdit;
class TPersoButton;
class TTableauSaisie;
namespace vcl {
class TLabel;
}

// Column indexes of the grid.
enum : int { ColSelection = 0, ColCode = 1, ColNom = 2, ColVille = 3 };

class TFicheSelectionListeExclusion : public vcl::TForm {
public:
    explicit TFicheSelectionListeExclusion(rtl::TComponent *owner = nullptr);
    ~TFicheSelectionListeExclusion() override;

    // The sign-in token of the active online connector when the dialog opened.
    QString JetonEnCours;
    // The excluded codes being edited (in the two exclusion jobs, the caller's list, which
    // takes the result on validation), or, when picking a client, the codes left out.
    rtl::TStringList *ListeDossiersExclus = nullptr;

    // Whether a folder of the table has that code, compared without regard to case.
    bool CodeExiste(const QString &Code) const;

    const ArrayDossierPlug &TabClients() const { return FTabClients; }
    bool ModeExclusion() const { return FModeExclusion; }
    bool ModeSaisieExclusion() const { return FModeSaisieExclusion; }
    bool ModeSaisieSelection() const { return FModeSaisieSelection; }

    TFond *BarreOutil = nullptr;
    vcl::TLabel *LblCritereRecherche = nullptr;
    TPersoEdit *CritereRecherche = nullptr;
    TPersoButton *Ajouter = nullptr;
    TPersoButton *Supprimer = nullptr;
    TPersoButton *BoutonChangementSite = nullptr;
    TTableauSaisie *Tableau = nullptr;
    TFond *FondBouton = nullptr;
    TFond *Fond2 = nullptr;
    TPersoButton *BoutonValider = nullptr;
    TPersoButton *BoutonAnnuler = nullptr;

private:
    friend bool AfficherSelectionClient(int AideContexte, const ArrayDossierPlug &Clients, QString &Code);
    friend bool AfficherSelectionDossiersAExclure(int AideContexte, const ArrayDossierPlug &Clients,
                                                  rtl::TStringList &Liste);
    friend bool AfficherSaisieListeExclusion(int AideContexte, const ArrayDossierPlug &Clients,
                                             rtl::TStringList &Liste);

    void FormCreate();
    void FormShow();
    void CritereRechercheChange();
    void CritereRechercheKeyPress(QChar &Key);
    void AjouterClick();
    void SupprimerClick();
    void TableauClick();
    void TableauDblClick();
    void TableauGridHint(int ACol, int ARow, QString &Hint);
    void BoutonValiderClick();
    void BoutonChangementSiteClick();

    void RemplirTableau();
    void MettreAJourListeExclus(bool Final);
    // RemplirTableau with the rows rebuilt.
    void Reconstruire();
    // The grid's geometry and columns, which a form file does not carry.
    void PreparerTableau();
    // The connector's module reads its folders again into Table; false when it could not.
    bool RelireDossiers(TModulePlug Module, ArrayDossierPlug &Table, bool AvecSplash);

    ArrayDossierPlug FTabClients;
    bool FModeExclusion = false;
    bool FModeSaisieExclusion = false;
    bool FModeSaisieSelection = false;
    bool Raz = false;
    // The list being edited: the client pick's own, or a copy of the caller's that goes
    // back to the caller only when the dialog is validated.
    std::unique_ptr<rtl::TStringList> FListePropre;
    rtl::TStringList *Copier(const rtl::TStringList &Liste);
    void Rendre(rtl::TStringList &Liste) const;
};

// --- The three jobs. Each opens the dialog modally with the help context (1002 from every
// caller), centred over the active form.

// The code of the chosen client (or the typed one); false when cancelled or ignored, which
// also sets ParamsPlug.ContinuerTraitement.
bool AfficherSelectionClient(int AideContexte, const ArrayDossierPlug &Clients, QString &Code);
// The caller's list, edited by the ticks; true when validated (a cancelled dialog leaves the
// list as it was).
bool AfficherSelectionDossiersAExclure(int AideContexte, const ArrayDossierPlug &Clients, rtl::TStringList &Liste);
// The caller's list, edited in place by typed codes; the folder table is not read.
bool AfficherSaisieListeExclusion(int AideContexte, const ArrayDossierPlug &Clients, rtl::TStringList &Liste);

// Puts the two exclusion jobs behind the catalogue's exclusion editors; idempotent. The
// calling application runs it at start-up.
void InstallerSelectionListeExclusion();

// Shows the dialog modally and gives its modal result: ShowModal, unless tests put their
// own runner in place to work the form. Returns the former runner; empty restores ShowModal.
using TSelectionListeExclusionModale = std::function<vcl::TModalResult(TFicheSelectionListeExclusion &Fiche)>;
TSelectionListeExclusionModale DefinirSelectionListeExclusionModale(TSelectionListeExclusionModale Modale);

// --- What the reconnect button runs per connector, installed by that connector's unit.
// A forced new sign-in (Quadra On Demand, Cegid On Demand, MyUnisoft, Pennylane): true when
// the user is signed in again. Cegid Quadratus needs no sign-in: its reload runs at once.
using TReconnexionPlug = std::function<bool()>;
TReconnexionPlug DefinirReconnexionPlug(TModulePlug Module, TReconnexionPlug Reconnexion);
// The Cegid Quadratus connector's own client table, which its reload fills; without one the
// dialog keeps the reloaded folders to itself.
using TTableClientsPlug = std::function<ArrayDossierPlug &()>;
TTableClientsPlug DefinirTableClientsQuadratus(TTableClientsPlug Table);
