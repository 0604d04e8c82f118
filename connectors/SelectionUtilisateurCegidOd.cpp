/*
 * Shows a list of users in a modal grid and hands back the id of the row picked.
 * ChoisirUtilisateurCegidOd copies the caller's list into the shared ListeUtilisateursSelection,
 * FormShow builds the rows from it, and the answer is read from the grid's current row, not from
 * the list. The shared list must therefore be filled before the form is shown; it is emptied once
 * the id has been read.
 */
#include "connectors/SelectionUtilisateurCegidOd.h"

#include "controls/Outils.h"
#include "controls/OutilsTableau.h"
#include "controls/VivuRivizo.h"
#include "foundation/GlobalFenetres.h"
#include "foundation/GlobalTraces.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/StdCtrls.h"

#include <array>
#include <memory>
#include <utility>

using namespace vcl;

ArrayListeUtilisateurs ListeUtilisateursSelection;

namespace {

// Widths in grid column order; the headers and the column count in the constructor must change
// along with them.
constexpr std::array<int, 3> Largeurs = {34, 188, 78};

// The static is built on first call, so a runner can be installed whatever the order in which
// units initialise. An empty runner means ShowModal.
TSelectionUtilisateurModale &Modale()
{
    static TSelectionUtilisateurModale runner;
    return runner;
}

} // namespace

TFicheSelectionUtilisateurCegidOd::TFicheSelectionUtilisateurCegidOd(rtl::TComponent *owner) : TForm(owner)
{
    RegisterControlsClasses();
    RegisterTableauSaisieClasses();
    TMethodTable methods;
    methods.Add<TNotifyEvent>(QStringLiteral("FormShow"), [this](TControl *) { FormShow(); });
    methods.Add<TNotifyEvent>(QStringLiteral("TableauDblClick"), [this](TControl *) { TableauDblClick(); });
    ReadFormResource(this, QStringLiteral("SelectionUtilisateurCegidOd"), methods);
    Label9 = FormComponent<TLabel>(this, QStringLiteral("Label9"));
    Tableau = FormComponent<TTableauSaisie>(this, QStringLiteral("Tableau"));
    FondBouton = FormComponent<TFond>(this, QStringLiteral("FondBouton"));
    BoutonValider = FormComponent<TPersoButton>(this, QStringLiteral("BoutonValider"));
    BoutonAnnuler = FormComponent<TPersoButton>(this, QStringLiteral("BoutonAnnuler"));

    // The grid's columns, which a form file does not carry.
    TTableauSaisie *t = Tableau;
    t->BeginUpdate();
    t->SetColCount(3);
    t->SetFixedCols(0);
    t->SetLeftCol(0);
    t->SetRowCount(1);
    t->SetFixedRows(1);
    t->SetDefaultRowHeight(24);
    t->SetOptions(t->Options() | tms::goRowSelect);
    t->SetScrollBars(tms::ssVertical);
    const std::array<const char *, 3> entetes = {"Id", "Nom", "Identifiant"};
    for (int c = 0; c < 3; ++c) {
        t->SetColWidths(c, Largeurs[std::size_t(c)]);
        t->Columns(c).Header = QString::fromUtf8(entetes[std::size_t(c)]);
        t->SetCells(c, 0, t->Columns(c).Header);
        t->Columns(c).ReadOnly = true;
    }
    t->EndUpdate();
}

void TFicheSelectionUtilisateurCegidOd::FormShow()
{
    TTableauSaisie *t = Tableau;
    t->BeginUpdate();
    // Starts again from no data rows, so a second showing does not list the users twice.
    DefinirNombreLignes(t, 0, true);
    for (const StructUser &u : ListeUtilisateursSelection) {
        // Each user goes after the last data row and above any footer: with one header, two users
        // and no footer, RowCount is 3 and the new row is 3.
        const int row = t->RowCount() - t->FixedFooters();
        t->InsertRows(row, 1);
        EcrireCellule(t, 0, row, u.id);
        EcrireCellule(t, 1, row, u.name);
        EcrireCellule(t, 2, row, u.logon);
    }
    // Filling the cells must not count as an edit by the user.
    t->SetModified(false);
    if (ListeUtilisateursSelection.empty())
        DefinirNombreLignes(t, 0, true);
    t->EndUpdate();
    if (t->IsDataRow(t->FirstDataRow()))
        t->FocusCell(1, t->FirstDataRow());
}

void TFicheSelectionUtilisateurCegidOd::TableauDblClick()
{
    // A double click with no data row current, as in an empty grid, leaves the dialog open.
    if (Tableau->IsDataRow(Tableau->Row()))
        SetModalResult(mrOk);
}

bool ChoisirUtilisateurCegidOd(int AideContexte, const ArrayListeUtilisateurs &Utilisateurs, QString &Id)
{
    EcrireLog(QStringLiteral("ChoisirUtilisateurCegidOd - Deb"));
    TFicheSelectionUtilisateurCegidOd *creee = nullptr;
    CreerFiche(creee, AideContexte, true);
    // Owns the form from here on, so it is freed on every return.
    std::unique_ptr<TFicheSelectionUtilisateurCegidOd> fiche(creee);
    ListeUtilisateursSelection = Utilisateurs;
    if (TCustomForm *active = RecupererFicheActive(); active && active != fiche.get())
        CentrerFiche(fiche.get(), active);
    // Column 0 holds the id the caller wants, not what the user reads.
    fiche->Tableau->HideColumn(0);
    fiche->Tableau->SetColumnSize(tms::TColumnSize{true, 1});
    const TModalResult reponse = Modale() ? Modale()(*fiche) : fiche->ShowModal();
    bool resultat = false;
    Id.clear();
    // OK alone is not enough: without a current data row the result stays false and Id stays
    // empty.
    if (reponse == mrOk && fiche->Tableau->IsDataRow(fiche->Tableau->Row())) {
        Id = LireCellule(fiche->Tableau, 0, fiche->Tableau->Row());
        resultat = true;
    }
    ListeUtilisateursSelection.clear();
    EcrireLog(QStringLiteral("ChoisirUtilisateurCegidOd - Fin"));
    return resultat;
}

TSelectionUtilisateurModale DefinirSelectionUtilisateurModale(TSelectionUtilisateurModale Runner)
{
    // Hands back the former runner, so that a caller can restore it afterwards.
    return std::exchange(Modale(), std::move(Runner));
}
