/*
 * Fills, resizes, edits and paints data-entry grids. The free functions work on a grid passed by
 * pointer and accept null; the grid class builds on them and adds confirmed row operations, row
 * categories, search, cell bubbles, a custom look and keyboard shortcuts. Inserting, duplicating
 * and deleting rows goes through OperationLignes, which suspends footer totals, runs the change,
 * then renumbers and moves the focus to the row the change returned. Row indices count the fixed
 * rows and the footer, so data rows run from FirstDataRow to LastDataRow. Per-row records live as
 * objects in column 0 and vanish with their row.
 */
#include "controls/OutilsTableau.h"

#include "controls/GlobalStyle.h"
#include "controls/ZoneCalculatrice.h"
#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalFenetres.h"
#include "foundation/GlobalTextes.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/UiServices.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/DrawText.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/GdiPlus.h"
#include "platform/vcl/Geometry.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <vector>

using vcl::TColor;
using vcl::TPoint;
using vcl::TRect;

namespace {

const QString kAucuneLigne = QStringLiteral("Aucune ligne sélectionnée !");
const QString kDecocher = QStringLiteral("Vous devez décocher au moins une ligne !");
const QString kFige = QStringLiteral("Impossible : le tableau est figé !");
const QString kNonModifiable = QStringLiteral("Ce champ n'est pas modifiable !");
const QString kNonCalculable = QStringLiteral("Ce champ n'est pas calculable !");

// A TColor holds blue, green, red from the high byte down, so this is red A0, green A0, blue A4: a
// grey with a slight blue cast.
constexpr TColor kGrisInactif = TColor(0xA4A0A0);

bool IsColumnGrid(const tms::TAdvStringGrid *grid) { return dynamic_cast<const tms::TAdvColumnGrid *>(grid); }

// Looks at the keyboard modifiers only; mouse-button flags in the same set do not count.
bool NoModifiers(vcl::TShiftState shift)
{
    return !(shift & (vcl::ssShift | vcl::ssCtrl | vcl::ssAlt));
}

} // namespace

// --- cells

void EcrireCellule(tms::TAdvStringGrid *Grille, int ACol, int ARow, const QString &Texte)
{
    if (Grille)
        Grille->SetCells(ACol, ARow, Texte);
}

QString LireCellule(tms::TAdvStringGrid *Grille, int ACol, int ARow)
{
    return Grille ? Grille->Cells(ACol, ARow) : QString();
}

// The amount is written without decimals, so 12.30 reads back through LireMontantCellule as 12.
void EcrireMontantCellule(tms::TAdvStringGrid *Grille, int ACol, int ARow, rtl::Currency Montant, bool Signe)
{
    EcrireCellule(Grille, ACol, ARow, MontantEnTexte(Montant, Signe));
}

rtl::Currency LireMontantCellule(tms::TAdvStringGrid *Grille, int ACol, int ARow)
{
    // The separators written by EcrireMontantCellule are removed before parsing; a null grid or
    // text that is no number gives zero.
    return TexteVersMontant(SupprimerSeparateurMilliers(LireCellule(Grille, ACol, ARow)), rtl::Currency());
}

void EcrireCocheCellule(tms::TAdvStringGrid *Grille, int ACol, int ARow, bool Etat)
{
    if (!Grille || !Grille->ValidCell(ACol, ARow))
        return;
    // A tick has two storage forms. A column grid keeps a real check box in the cell, unless the
    // column's editor is edDataCheckBox; in that case, and in a plain grid, the tick is the cell's
    // text, CheckTrue or CheckFalse. LireCocheCellule must choose by the same test, or it would
    // read the form that was not written.
    const tms::TGridColumnItem &column = Grille->Column(ACol);
    if (IsColumnGrid(Grille) && column.EditorType != tms::edDataCheckBox)
        Grille->SetCheckBoxState(ACol, ARow, Etat);
    else
        Grille->SetCells(ACol, ARow, Etat ? column.CheckTrue : column.CheckFalse);
}

bool LireCocheCellule(tms::TAdvStringGrid *Grille, int ACol, int ARow)
{
    if (!Grille || !Grille->ValidCell(ACol, ARow))
        return false;
    const tms::TGridColumnItem &column = Grille->Column(ACol);
    if (IsColumnGrid(Grille) && column.EditorType != tms::edDataCheckBox) {
        bool state = false;
        // GetCheckBoxState returns false where the cell has no box, so a missing box reads as
        // unticked.
        return Grille->GetCheckBoxState(ACol, ARow, state) && state;
    }
    // Any text other than CheckTrue, an empty cell included, counts as unticked.
    return Grille->Cells(ACol, ARow) == column.CheckTrue;
}

// Ownership travels with the TCellObject, which is why it is moved into the grid and not copied.
void EcrireObjetCellule(tms::TAdvStringGrid *Grille, int ACol, int ARow, tms::TCellObject Objet)
{
    if (Grille)
        Grille->SetObjects(ACol, ARow, std::move(Objet));
}

void *LireObjetCellule(tms::TAdvStringGrid *Grille, int ACol, int ARow)
{
    return Grille ? Grille->Objects(ACol, ARow) : nullptr;
}

bool LibererObjetCellule(tms::TAdvStringGrid *Grille, int ACol, int ARow)
{
    return Grille && Grille->ReleaseObject(ACol, ARow);
}

bool LibererObjetsLigne(tms::TAdvStringGrid *Grille, int ARow)
{
    if (!Grille)
        return false;
    bool any = false;
    // The release stands on the left of the || on purpose: with the flag first, short-circuiting
    // would stop releasing after the first success.
    for (int col = 0; col < Grille->ColCount(); ++col)
        any = LibererObjetCellule(Grille, col, ARow) || any;
    return any;
}

bool LibererObjetsGrille(tms::TAdvStringGrid *Grille)
{
    if (!Grille)
        return false;
    bool any = false;
    // As in LibererObjetsLigne, the call comes before the flag so that no row is skipped. Fixed
    // rows and the footer are visited too.
    for (int row = 0; row < Grille->RowCount(); ++row)
        any = LibererObjetsLigne(Grille, row) || any;
    return any;
}

// --- rows

int NombreLignesSaisie(tms::TAdvStringGrid *Grille)
{
    // Counts data rows only: 6 rows with 1 fixed row and 1 footer give 4.
    return Grille ? Grille->RowCount() - Grille->FixedRows() - Grille->FixedFooters() : 0;
}

void DefinirNombreLignes(tms::TAdvStringGrid *Grille, int Nombre, bool Vider)
{
    if (!Grille)
        return;
    Nombre = std::max(0, Nombre);
    // Rows are added or removed just above the footers. With 5 rows, 1 fixed and 1 footer (3 data
    // rows), asking for 5 gives 5+1+1-5 = 2, inserted at index 4; asking for 1 gives -2, which
    // removes 2 rows from index 4-2 = 2 and leaves row 1 and the footer.
    const int difference = Nombre + Grille->FixedRows() + Grille->FixedFooters() - Grille->RowCount();
    const int footers = Grille->RowCount() - Grille->FixedFooters();
    if (difference > 0)
        Grille->InsertRows(footers, difference);
    else if (difference < 0)
        Grille->RemoveRows(footers + difference, -difference);
    // Empties every data row that remains, the ones that were there before included, not just the
    // new ones.
    if (Vider && Nombre > 0)
        Grille->ClearRows(Grille->FirstDataRow(), Nombre);
}

void SelectionnerLigne(tms::TAdvStringGrid *Grille, int ACol, int ARow, bool EnHaut)
{
    if (!Grille || NombreLignesSaisie(Grille) <= 0)
        return;
    // Read before FocusCell, which changes the current row; the test at the end needs the old
    // value.
    const int oldRow = Grille->Row();
    Grille->FocusCell(ACol, ARow);
    if (EnHaut)
        Grille->SetTopRow(ARow);
    else
        Grille->ScrollInView(ACol, ARow);
    // RowChanged is called here only when the row really moved, so selecting the current row again
    // triggers nothing from this function.
    if (oldRow != Grille->Row())
        Grille->RowChanged(oldRow, Grille->Row());
}

void ReinitialiserGrille(tms::TAdvStringGrid *Grille, bool Renumeroter)
{
    if (!Grille)
        return;
    Grille->BeginUpdate();
    // Reduces the table to a single data row without clearing, then empties that row, so the grid
    // never ends up without an entry row.
    DefinirNombreLignes(Grille, 1, false);
    Grille->ClearRows(Grille->FirstDataRow(), 1);
    Grille->RowChanged(Grille->Row(), 1);
    if (Renumeroter)
        Grille->AutoNumberCol(0);
    // The view is scrolled back to the first free column before the focus goes to the first entry
    // cell.
    Grille->SetLeftCol(Grille->FixedCols());
    Grille->FocusCell(Grille->FixedCols(), Grille->FirstDataRow());
    Grille->EndUpdate();
}

int AjouterLigneGrille(tms::TAdvStringGrid *Grille, bool Renumeroter)
{
    if (!Grille)
        return -1;
    // The new row is selected in the column the user is already in.
    return AjouterLignesGrille(Grille, Grille->Col(), 1, Renumeroter);
}

int AjouterLignesGrille(tms::TAdvStringGrid *Grille, int ACol, int Nombre, bool Renumeroter)
{
    if (!Grille)
        return -1;
    // The cell editor is closed before rows move, so that it does not stay open over a row whose
    // index changes.
    Grille->HideInplaceEdit();
    Grille->BeginUpdate();
    // A visible floating footer is the last row, so the insertion point is above it: with 5 rows
    // the index is 4 with the footer and 5 without. This index, the first new row, is also the
    // return value.
    const int index = Grille->RowCount() - (Grille->FloatingFooter().Visible ? 1 : 0);
    Grille->InsertRows(index, Nombre);
    Grille->SetModified(true);
    SelectionnerLigne(Grille, ACol, index, false);
    if (Renumeroter)
        Grille->AutoNumberCol(0);
    Grille->EndUpdate();
    return index;
}

// Returns true only when the user confirmed and the grid was changed. Minimum is the number of
// data rows that must remain.
bool SupprimerLignesSelectionnees(tms::TAdvStringGrid *Grille, int ColonneObjet, bool Renumeroter, int Minimum)
{
    if (!Grille || NombreLignesSaisie(Grille) <= 0 || Grille->SelectedRowCount() <= 0)
        return false;
    Grille->HideInplaceEdit();
    std::vector<int> rows;
    // The indices are copied before the dialog and before any removal, since removing rows alters
    // the selection. Fixed rows and footers are filtered out.
    for (int i = 0; i < Grille->SelectedRowCount(); ++i)
        if (Grille->IsDataRow(Grille->SelectedRow(i)))
            rows.push_back(Grille->SelectedRow(i));
    if (rows.empty())
        return false;
    const int n = int(rows.size());
    const QString question =
        n == 1 ? QStringLiteral("Cette ligne va être supprimée.\r\nVoulez-vous continuer ?")
               : QStringLiteral("Ces %1 lignes vont être supprimées.\r\nVoulez-vous continuer ?").arg(n);
    // Every answer but yes leaves the grid untouched; BeginUpdate comes after this point so that
    // no early return can leave the grid locked.
    if (PoserQuestion(question, true, true) != rtl::IDYES)
        return false;
    Grille->BeginUpdate();
    int target = rows.front();
    // With 3 data rows and 2 selected, 1 would remain: a Minimum of 1 lets them be removed, a
    // Minimum of 2 has them emptied and the row count stays at 3.
    if (NombreLignesSaisie(Grille) - n < Minimum) {
        // The minimum is kept: what the user selected is emptied instead.
        for (int row : rows)
            Grille->ClearRows(row, 1);
    } else {
        // Objects are released while the indices still point to the right rows. Only ColonneObjet
        // is handled here, so objects kept in other columns are not released by this loop.
        for (int row : rows)
            LibererObjetCellule(Grille, ColonneObjet, row);
        // Going from the last row to the first keeps the remaining indices valid, because a
        // removal shifts only the rows below it. This counts on the selection being listed in
        // ascending order.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            Grille->RemoveRows(*it, 1);
        // When the tail of the table went, the focus falls back to the new last row.
        if (target > Grille->LastDataRow())
            target = Grille->LastDataRow();
    }
    // With a Minimum of 0 no data row may be left, and then there is nothing to focus.
    if (Grille->IsDataRow(target))
        Grille->FocusCell(Grille->Col(), target);
    Grille->SetModified(true);
    if (Renumeroter)
        Grille->AutoNumberCol(0);
    Grille->EndUpdate();
    return true;
}

void NumeroterLignes(tms::TAdvStringGrid *Grille, int ACol)
{
    if (Grille)
        Grille->AutoNumberCol(ACol);
}

// Adds up heights from row 0, fixed rows included, up to and including JusquA. A negative JusquA
// means every row, footer included, and an index past the end is cut to the last row.
int HauteurLignes(tms::TAdvStringGrid *Grille, int JusquA)
{
    if (!Grille)
        return 0;
    const int last = JusquA < 0 ? Grille->RowCount() - 1 : std::min(JusquA, Grille->RowCount() - 1);
    int height = 0;
    for (int row = 0; row <= last; ++row)
        height += Grille->RowHeights(row);
    return height;
}

// --- value formats

QString MontantEnTexteFormat(rtl::Currency Montant, const QString &Format, bool Signe)
{
    const QString texte = rtl::FormatCurr(Format, Montant);
    // Only amounts strictly above zero get the plus sign; zero stays bare and a negative amount is
    // left as the format wrote it.
    return Signe && Montant > rtl::Currency() ? QLatin1Char('+') + texte : texte;
}

QString MontantEnTexte(rtl::Currency Montant, bool Signe)
{
    return MontantEnTexteFormat(Montant, QStringLiteral(",0"), Signe);
}

QString DateEnTexte(rtl::TDateTime Date) { return rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), Date); }

// --- glyphs and bubbles

void ChargerGlyphe(const QString &Nom, vcl::TBitmap *Bitmap)
{
    if (Nom.isEmpty() || !Bitmap)
        return;
    // Accepts the name with or without its ending: "Expand96" and "Expand96_BMP" load the same
    // resource.
    const QString name = Nom.endsWith(QLatin1String("_BMP")) ? Nom : Nom + QStringLiteral("_BMP");
    Bitmap->LoadFromResourceName(name);
}

// The Affichee flag and the real visibility are changed together, because MouseMove trusts the
// flag to decide whether a bubble still has to be shown or hidden.
void ChangerVisibilite(TInfoBulle *InfoBulle, bool Visible)
{
    if (!InfoBulle)
        return;
    InfoBulle->SetAffichee(Visible);
    InfoBulle->SetVisible(Visible);
}

// Returns the first entry for the cell, or null. The pointer leads into the list itself, so it
// must not be kept across an Add or a Remove.
TInfoBulleCellule *TListInfoBulleCellule::GetInfoBulleCelluleByColRow(int ACol, int ARow)
{
    for (TInfoBulleCellule &item : fItems)
        if (item.fCol == ACol && item.fRow == ARow)
            return &item;
    return nullptr;
}

void TListInfoBulleCellule::ToutMasquer()
{
    for (TInfoBulleCellule &item : fItems)
        ChangerVisibilite(item.fInfoBulle, false);
}

void TListInfoBulleCellule::Remove(const rtl::TComponent *bulle)
{
    // Drops every entry for the bubble, as one bubble may be attached to several cells. Only
    // addresses are compared; the bubble is not used.
    fItems.removeIf([bulle](const TInfoBulleCellule &item) {
        return static_cast<const rtl::TComponent *>(item.fInfoBulle) == bulle;
    });
}

// --- the entry grid

TTableauSaisie::TTableauSaisie(rtl::TComponent *owner)
    : TAdvColumnGrid(owner), FListInfoBulleCellule(std::make_unique<TListInfoBulleCellule>())
{
    SetDefaultRowHeight(24);
    FilterDropDown().CheckedText = QStringLiteral("Coché");
    FilterDropDown().UnCheckedText = QStringLiteral("Décoché");
    FilterDropDown().AllText = QStringLiteral("(Tous)");
    tms::TSearchFooter &search = SearchFooter();
    search.FindNextCaption = QStringLiteral("Suivant");
    search.FindPrevCaption = QStringLiteral("Précédent");
    search.HighLightCaption = QStringLiteral("Surligner");
    search.HintClose = QStringLiteral("Fermer");
    search.HintFindNext = QStringLiteral("Occurence suivante");
    search.HintFindPrev = QStringLiteral("Occurence précédente");
    search.HintHighlight = QStringLiteral("Mettre en surbrillance les occurences");
    search.MatchCaseCaption = QStringLiteral("Sensible à la casse");
}

TTableauSaisie::~TTableauSaisie()
{
    // Bubbles are not owned and may outlive the grid, so each one is told to stop notifying it;
    // otherwise it would later call a destroyed object.
    for (int i = 0; i < FListInfoBulleCellule->Count(); ++i)
        if (TInfoBulle *bulle = FListInfoBulleCellule->Items(i)->fInfoBulle)
            bulle->RemoveFreeNotification(this);
    // Notification tests this pointer, so a removal that arrives from here on is ignored.
    FListInfoBulleCellule.reset();
    // no exit handler runs while the grid goes
    OnExit = nullptr;
}

void TTableauSaisie::SetLookBitButton(TLookBitButtonTableauSaisie v)
{
    if (v == fLookBitButton)
        return;
    fLookBitButton = v;
    Invalidate();
}

void TTableauSaisie::SetSelectionRectangleColor(TColor c)
{
    Appearance().SelectionRectangleColor = c;
    Invalidate();
}

void TTableauSaisie::SetShowEmptyCornerFixedCells(bool v)
{
    if (v == fShowEmptyCornerFixedCells)
        return;
    fShowEmptyCornerFixedCells = v;
    Invalidate();
}

void TTableauSaisie::Notification(rtl::TComponent *component, rtl::TOperation operation)
{
    TAdvColumnGrid::Notification(component, operation);
    // the bubble's own part is already gone: compared as a component
    if (operation == rtl::opRemove && FListInfoBulleCellule)
        FListInfoBulleCellule->Remove(component);
}

// Only an explicit yes counts; closing the dialog is a refusal.
bool TTableauSaisie::Question(const QString &texte) const
{
    return PoserQuestion(texte, false, true) == rtl::IDYES;
}

// Common frame for the operations that change rows. The body makes the change and returns the row
// to go to; an index that is no data row leaves the focus where it is. An ACol of -1 keeps the
// current column, any other value scrolls back to the left and moves to that column. The result is
// true unless the body throws.
bool TTableauSaisie::OperationLignes(int ACol, const std::function<int()> &body)
{
    HideInplaceEdit();
    BeginUpdate();
    // Totals are switched off so that the body can add or remove many rows without recalculating
    // at each step; they are computed once afterwards.
    FloatingFooter().CalculationEnabled = false;
    int target = -1;
    try {
        target = body();
    } catch (...) {
        // A handler called from the body may throw. Calculation and painting are restored before
        // the exception goes on, or the grid would stay frozen with its totals off.
        FloatingFooter().CalculationEnabled = true;
        CalcAllFooters();
        EndUpdate();
        throw;
    }
    FloatingFooter().CalculationEnabled = true;
    CalcAllFooters();
    EndUpdate();
    // Raised after EndUpdate, so the handler sees the final rows and totals. The automatic
    // numbering comes just after it, so numbers may still be the old ones at this point.
    if (OnModifierLigne)
        OnModifierLigne(this);
    if (fIndexAutoNumberCol >= 0)
        AutoNumberCol(fIndexAutoNumberCol);
    Resize();
    SetModified(true);
    int col = Col();
    if (ACol != -1) {
        SetLeftCol(FixedCols());
        col = ACol;
    }
    if (IsDataRow(target)) {
        // The row under the focus may have a new content with the same index, for example after
        // inserting above row 3 while on row 3. Moving there would be no change of row, so
        // RowChanged is called directly.
        if (target == Row()) {
            RowChanged(target, target);
        } else {
            GotoCell(col, target);
        }
        // Needed mainly for the case above, where RowChanged leaves the column untouched.
        if (col != Col())
            FocusCell(col, target);
    }
    if (CanFocus())
        SetFocus();
    return true;
}

void TTableauSaisie::DoAfficherLigneParDefaut(int ARow)
{
    if (OnAfficherLigneParDefaut)
        OnAfficherLigneParDefaut(this, ARow);
}

void TTableauSaisie::DoAfficherLigneCategorieParDefaut(int ARow)
{
    if (OnAfficherLigneCategeorieParDefaut)
        OnAfficherLigneCategeorieParDefaut(this, ARow);
}

// Shared by the three ways of adding rows. The position is asked for only after the confirmation
// and inside the locked update, then the rows are inserted, and only then does remplir get the
// index of the first one, so its handlers always find rows that exist.
bool TTableauSaisie::InsererLignes(int ACol, bool AffMsg, const QString &question, int NbLigne,
                                   const std::function<int()> &position, const std::function<void(int)> &remplir)
{
    // A count of zero or less is refused before any question is put to the user.
    if (NbLigne <= 0 || (AffMsg && !Question(question)))
        return false;
    return OperationLignes(ACol, [&] {
        const int first = position();
        InsertRows(first, NbLigne);
        remplir(first);
        return first;
    });
}

int TTableauSaisie::PositionInsertion(bool ApresLigne) const
{
    // With data rows 1 to 3 and the focus on row 3, inserting after gives 4, just below the last
    // data row and above a footer. With the focus on fixed row 0, inserting before gives 0, raised
    // to 1. New rows therefore cannot land among the fixed rows or under the footer.
    return std::clamp(Row() + (ApresLigne ? 1 : 0), FirstDataRow(), LastDataRow() + 1);
}

// Adds below the last data row whatever the current row is; only OnAfficherLigneParDefaut is
// raised, not OnInsererLigne.
bool TTableauSaisie::AjouterLigne(int ACol, bool AffMsg, int NbLigne)
{
    return InsererLignes(
        ACol, AffMsg, QStringLiteral("Voulez-vous ajouter une nouvelle ligne ?"), NbLigne,
        [this] { return LastDataRow() + 1; },
        [&](int first) {
            for (int row = first; row < first + NbLigne; ++row)
                DoAfficherLigneParDefaut(row);
        });
}

bool TTableauSaisie::InsererLigne(int ACol, bool AffMsg, int NbLigne, bool ApresLigne)
{
    return InsererLignes(
        ACol, AffMsg, QStringLiteral("Voulez-vous insérer une nouvelle ligne ?"), NbLigne,
        [&] { return PositionInsertion(ApresLigne); },
        [&](int first) {
            // OnInsererLigne runs for all the new rows before the first default content is
            // written, so defaults can rely on what that handler set up for the whole group.
            for (int row = first; row < first + NbLigne; ++row)
                if (OnInsererLigne)
                    OnInsererLigne(this, row);
            for (int row = first; row < first + NbLigne; ++row)
                DoAfficherLigneParDefaut(row);
        });
}

// Same placement as InsererLigne, but the rows get the category defaults and OnInsererLigne is not
// raised.
bool TTableauSaisie::InsererCategorie(int ACol, bool AffMsg, int NbLigne, bool ApresLigne)
{
    return InsererLignes(
        ACol, AffMsg, QStringLiteral("Voulez-vous insérer une nouvelle catégorie ?"), NbLigne,
        [&] { return PositionInsertion(ApresLigne); },
        [&](int first) {
            for (int row = first; row < first + NbLigne; ++row)
                DoAfficherLigneCategorieParDefaut(row);
        });
}

bool TTableauSaisie::DupliquerLigne(int ACol, bool AffMsg)
{
    if (!IsDataRow(Row()) || (AffMsg && !Question(QStringLiteral("Voulez-vous dupliquer cette ligne ?"))))
        return false;
    // Only an empty row is inserted under the current one; copying the content is the job of
    // OnDupliquerLigne, which receives the index of the new row. The source is the row just above
    // it.
    return OperationLignes(ACol, [&] {
        const int row = Row() + 1;
        InsertRows(row, 1);
        if (OnDupliquerLigne)
            OnDupliquerLigne(this, row);
        return row;
    });
}

// Releases the objects of every column first, as they can no longer be reached by this index once
// the row is gone.
void TTableauSaisie::RemoveDataRow(int ARow)
{
    LibererObjetsLigne(this, ARow);
    RemoveRows(ARow, 1);
}

// Deletes the selected data rows but always leaves one, reset to its defaults, so the user keeps a
// row to type in.
bool TTableauSaisie::SupprimerLigne(bool AfficherMessage)
{
    std::vector<int> rows;
    for (int i = 0; i < SelectedRowCount(); ++i)
        if (IsDataRow(SelectedRow(i)))
            rows.push_back(SelectedRow(i));
    // This warning appears even when AfficherMessage is false; that flag governs the confirmation
    // only.
    if (rows.empty()) {
        AfficherAvertissement(kAucuneLigne);
        return false;
    }
    const int n = int(rows.size());
    if (AfficherMessage) {
        const QString texte =
            n == 1 ? QStringLiteral("Vous allez supprimer cette ligne.\r\nVoulez-vous continuer ?")
                   : QStringLiteral("Vous allez supprimer ces %1 lignes.\r\nVoulez-vous continuer ?").arg(n);
        if (!Question(texte))
            return false;
    }
    return OperationLignes(-1, [&] {
        const int first = FirstDataRow();
        // The only data row is not removed: the deletion event is raised for it, then it gets its
        // default content again.
        if (DataRowCount() == 1) {
            if (OnSupprimerLigne)
                OnSupprimerLigne(this, first);
            DoAfficherLigneParDefaut(first);
            return first;
        }
        // Everything is selected: the first row stays and is reset, the others go.
        // OnSupprimerLigne is raised for the rows that go, not for the one that stays.
        if (n == DataRowCount()) {
            // Only the rows that go lose their objects: the first row and the fixed rows
            // keep theirs.
            for (int row = first + 1; row <= LastDataRow(); ++row)
                if (OnSupprimerLigne)
                    OnSupprimerLigne(this, row);
            while (DataRowCount() > 1)
                RemoveDataRow(LastDataRow());
            DoAfficherLigneParDefaut(first);
            return first;
        }
        // All events are raised before the first removal, so each handler receives an index that
        // still matches its row and can read the cells.
        for (int row : rows)
            if (OnSupprimerLigne)
                OnSupprimerLigne(this, row);
        // From the bottom up, so that the indices still to be handled do not shift.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            RemoveDataRow(*it);
        // Removing rows 4 and 5 out of 1 to 5 leaves 3 as the last row, so min(4, 3) = 3 gets the
        // focus. Removing 2 and 3 gives min(2, 3) = 2, the row that moved up.
        return std::min(rows.front(), LastDataRow());
    });
}

// Removes the rows whose box in AColCoche is unticked, after a question that cannot be skipped.
// OnSupprimerLigne is not raised on this path.
bool TTableauSaisie::SupprimerLigneNonActif(int AColCoche)
{
    int unchecked = 0;
    for (int row = FirstDataRow(); row <= LastDataRow(); ++row)
        unchecked += !LireCocheCellule(this, AColCoche, row);
    if (unchecked == 0) {
        AfficherAvertissement(kDecocher);
        return false;
    }
    if (!Question(QStringLiteral("Vous allez supprimer les lignes non actives.\r\nVoulez-vous continuer ?")))
        return false;
    return OperationLignes(-1, [&] {
        int row = FirstDataRow();
        while (row <= LastDataRow()) {
            bool state = false;
            // An edDataCheckBox column has a tick in every row by its type; elsewhere the cell is
            // asked. Rows without a box, such as headings, are kept, although the count above
            // takes them as unticked.
            const bool hasBox = Column(AColCoche).EditorType == tms::edDataCheckBox ||
                                GetCheckBoxState(AColCoche, row, state);
            if (!hasBox || LireCocheCellule(this, AColCoche, row)) {
                ++row;
                continue;
            }
            // The last remaining row is reset and kept. The break matters: the row is still
            // unticked, and without it the loop would come back to it forever.
            if (DataRowCount() == 1) {
                DoAfficherLigneParDefaut(row);
                break;
            }
            // The index is not advanced, because the next row has just moved up into this
            // position.
            RemoveDataRow(row);
        }
        return LastDataRow();
    });
}

bool TTableauSaisie::ViderTableau(int ACol, bool AfficherMessage)
{
    if (AfficherMessage &&
        !Question(QStringLiteral("Vous allez vider toutes les lignes de ce tableau.\r\nVoulez-vous continuer ?")))
        return false;
    return OperationLignes(ACol, [&] {
        // Removes from the bottom, which leaves the first data row in place to be reset.
        // OnSupprimerLigne is not raised.
        while (DataRowCount() > 1)
            RemoveDataRow(LastDataRow());
        DoAfficherLigneParDefaut(FirstDataRow());
        return FirstDataRow();
    });
}

// Moves the current row by Sens, -1 up or 1 down. Refused when the grid has no goRowMoving option
// or when either end is not a data row, so a row cannot slip into the header or past the footer.
bool TTableauSaisie::DeplacerLigne(int Sens)
{
    if (!Options().testFlag(tms::goRowMoving))
        return false;
    const int from = Row();
    const int to = from + Sens;
    if (!IsDataRow(from) || !IsDataRow(to))
        return false;
    if (!MoveRowChecked(from, to))
        return false;
    SetModified(true);
    return true;
}

void TTableauSaisie::RowMoved(int fromRow, int toRow)
{
    TAdvColumnGrid::RowMoved(fromRow, toRow);
    // Numbers are redone before OnModifierLigne here, so the handler already sees the new order in
    // the numbered column.
    if (fIndexAutoNumberCol >= 0)
        AutoNumberCol(fIndexAutoNumberCol);
    if (OnModifierLigne)
        OnModifierLigne(this);
    SetModified(true);
    // Read before FocusCell replaces it, to know whether RowChanged has to be called.
    const int oldRow = Row();
    FocusCell(Col(), toRow);
    ScrollInView(Col(), toRow);
    if (oldRow != toRow)
        RowChanged(oldRow, toRow);
    // The grid takes the keyboard focus only inside a visible, active form, so a move made by code
    // does not pull the user away from another window.
    vcl::TCustomForm *form = vcl::GetParentForm(this);
    if (form && form->Visible() && form->Active() && CanFocus())
        SetFocus();
}

bool TTableauSaisie::EstLigneCategorie(int ARow)
{
    const TTypeLigneCategorie type = GetTypeLigneCategorie(ARow);
    return type == tlCategorie || type == tlCategorieDetaillee;
}

// Sets every box of the column to Etat and returns whether at least one changed. Category rows,
// cells without a box and boxes already in that state are left alone.
bool TTableauSaisie::ActiverTableauTout(int AColCoche, bool Etat)
{
    bool changed = false;
    for (int row = FirstDataRow(); row <= LastDataRow(); ++row) {
        bool state = false;
        if (EstLigneCategorie(row) || !GetCheckBoxState(AColCoche, row, state) || state == Etat)
            continue;
        SetCheckBoxState(AColCoche, row, Etat);
        changed = true;
    }
    return changed;
}

void TTableauSaisie::ActiverLigne(int ARow, bool Etat)
{
    BeginUpdate();
    // Only the text colour shows the state; totals are then computed again inside the same locked
    // update.
    InitialiserLigneActif(ARow, Etat);
    CalcAllFooters();
    EndUpdate();
}

// Colours the free columns only; fixed columns keep their own font colour.
void TTableauSaisie::InitialiserLigneActif(int ARow, bool Etat)
{
    for (int col = FixedCols(); col < ColCount(); ++col)
        SetFontColors(col, ARow, Etat ? vcl::clWindowText : kGrisInactif);
}

void TTableauSaisie::InitialiserTableauFocus(bool Actif)
{
    // An open editor would stay visible in a table that no longer looks active, so it is closed
    // first.
    if (!Actif)
        HideInplaceEdit();
    tms::TGridAppearance &a = Appearance();
    a.ActiveCellShow = Actif;
    a.ShowSelection = Actif;
    a.SelectionRectangle = Actif;
    Invalidate();
}

// TableauEnCours is a variable the caller shares between several tables. Only this table is made
// to look active; the one that held the variable before keeps its look until its own
// DesactiverTableauFocus call.
bool TTableauSaisie::ActiverTableauFocus(TTableauSaisie *&TableauEnCours)
{
    if (TableauEnCours == this)
        return false;
    InitialiserTableauFocus(true);
    TableauEnCours = this;
    return true;
}

// Refused while the grid itself still has the keyboard focus. The shared variable is cleared
// whatever table it names, so the table being left must be handled before ActiverTableauFocus is
// called on the next one.
bool TTableauSaisie::DesactiverTableauFocus(TTableauSaisie *&TableauEnCours)
{
    if (vcl::Screen().ActiveControl() == this)
        return false;
    InitialiserTableauFocus(false);
    TableauEnCours = nullptr;
    return true;
}

// Goes to the first cell that can be edited, row by row and then left to right. Rows merged in
// column 0 and hidden rows are passed over; if no cell qualifies, the focus does not move.
void TTableauSaisie::InitialiserColonneFocus()
{
    for (int row = FirstDataRow(); row <= LastDataRow(); ++row) {
        if (IsMergedCell(0, row) || IsHiddenRow(row))
            continue;
        for (int col = FixedCols(); col < ColCount(); ++col) {
            if (Column(col).ReadOnly || IsHiddenColumn(col) || ReadOnly(col, row))
                continue;
            GotoCell(col, row);
            return;
        }
    }
}

// Reuses the record of the row when there is one, which changes Index but keeps Type. The grid
// owns a new record; callers get a borrowed pointer that is valid as long as the object stays in
// the cell.
StructSaisieLigne *TTableauSaisie::CreerStructSaisieLigne(int ARow, int Index)
{
    StructSaisieLigne *record = ObjectAs<StructSaisieLigne>(0, ARow);
    if (!record) {
        auto made = std::make_unique<StructSaisieLigne>();
        // The raw pointer is taken before the ownership moves to the grid. If SetObjects refuses,
        // the record is gone with the temporary, so null is returned and the pointer is not used.
        record = made.get();
        if (!SetObjects(0, ARow, tms::TCellObject::Owned(std::move(made))))
            return nullptr;
    }
    record->Index = Index;
    return record;
}

void TTableauSaisie::LibererStructSaisieLigne()
{
    // Releases only the rows where such a record is found in column 0.
    for (int row = FirstDataRow(); row <= LastDataRow(); ++row)
        if (ObjectAs<StructSaisieLigne>(0, row))
            ReleaseObject(0, row);
}

// A result of 0 may mean no record or a record whose Index is 0, as SetTypeLigneCategorie creates.
std::int32_t TTableauSaisie::RecupererIndexSaisieLigne(int ARow) const
{
    const StructSaisieLigne *record = ObjectAs<StructSaisieLigne>(0, ARow);
    return record ? record->Index : 0;
}

TTypeLigneCategorie TTableauSaisie::GetTypeLigneCategorie(int ARow)
{
    // The preset value is what a handler that assigns nothing will give.
    TTypeLigneCategorie type = tlHorsCategorie;
    // A handler replaces the stored record completely, and SetTypeLigneCategorie does the same
    // with OnChangeRowType. Set both or neither: with only one of them, types would be written in
    // one place and read in another.
    if (OnGetRowType) {
        OnGetRowType(this, ARow, type);
        return type;
    }
    const StructSaisieLigne *record = ObjectAs<StructSaisieLigne>(0, ARow);
    return record ? record->Type : tlHorsCategorie;
}

void TTableauSaisie::SetTypeLigneCategorie(int ARow, TTypeLigneCategorie Type)
{
    if (OnChangeRowType) {
        OnChangeRowType(this, ARow, Type);
        return;
    }
    StructSaisieLigne *record = ObjectAs<StructSaisieLigne>(0, ARow);
    // The record is made on first use, with Index 0.
    if (!record)
        record = CreerStructSaisieLigne(ARow, 0);
    if (record)
        record->Type = Type;
}

// A hidden column 0 is the mark of a frozen table. Returns true after warning the user, so callers
// stop on true.
bool TTableauSaisie::VerifierTableauFige()
{
    if (!IsHiddenColumn(0))
        return false;
    AfficherAvertissement(kFige);
    return true;
}

// True when no visible free cell holds anything but blanks or zero; a table without data rows is
// true as well. Check boxes and hidden rows or columns do not count.
bool TTableauSaisie::TableauSansMouvement() const
{
    for (int row = FirstDataRow(); row <= LastDataRow(); ++row) {
        if (IsHiddenRow(row))
            continue;
        for (int col = FixedCols(); col < ColCount(); ++col) {
            if (IsHiddenColumn(col) || HasCheckBox(col, row))
                continue;
            const QString text = rtl::Trim(Cells(col, row));
            if (text.isEmpty())
                continue;
            double value = 0;
            // "0" passes, while "5" or a word means the table is in use.
            if (!TexteVersReel(SupprimerSeparateurMilliers(text), value) || value != 0)
                return false;
        }
    }
    return true;
}

void TTableauSaisie::RedimentionnerColonne(int ACol, int Taille)
{
    // Taille is given unscaled and follows the ratio kept by ChangeScale: with 144 over 96, a
    // width of 100 becomes 150.
    SetColWidths(ACol, vcl::MulDiv(Taille, FScaleValueM, FScaleValueD));
}

bool TTableauSaisie::Rechercher(const QString &ATexte, bool CaseSensitive, bool IgnorerAccent, bool SurlignerResultat)
{
    // The text and the options are kept for RechercherSuivant and RechercherPrecedent, which take
    // no argument, so this call has to come first.
    FSearchCache = ATexte;
    FFindParams = tms::TFindParams(tms::fnDirectionLeftRight | tms::fnAutoGoto | tms::fnIgnoreHTMLTags);
    if (CaseSensitive)
        FFindParams |= tms::fnMatchCase;
    if (IgnorerAccent)
        FFindParams |= tms::fnIgnoreAccents;
    const TPoint found = FindFirst(ATexte, FFindParams);
    // Highlighting is done whether or not a match was found; a negative X is the sign that none
    // was.
    if (SurlignerResultat)
        SurlignerTexte(ATexte, CaseSensitive);
    return found.X >= 0;
}

bool TTableauSaisie::RechercherSuivant()
{
    // The backward flag may remain from RechercherPrecedent, since both share the same options.
    // The search starts from the current cell.
    FFindParams &= ~tms::TFindParams(tms::fnBackward);
    return Find(TPoint{Col(), Row()}, FSearchCache, FFindParams).X >= 0;
}

bool TTableauSaisie::RechercherPrecedent()
{
    FFindParams |= tms::fnBackward;
    return Find(TPoint{Col(), Row()}, FSearchCache, FFindParams).X >= 0;
}

void TTableauSaisie::SurlignerTexte(const QString &ATexte, bool CaseSensitive)
{
    HilightInGrid(ATexte, CaseSensitive);
    Invalidate();
}

void TTableauSaisie::SupprimerSurlignage()
{
    UnHilightInGrid();
    Invalidate();
}

// Only attaches the bubble to the cell; MouseMove shows it when the pointer gets there. The grid
// does not own it and asks to be notified of its destruction, so that Notification can drop the
// entry.
void TTableauSaisie::AfficherInfoBulle(TInfoBulle *AInfoBulle, int ACol, int ARow)
{
    if (!AInfoBulle)
        return;
    AInfoBulle->FreeNotification(this);
    FListInfoBulleCellule->Add(AInfoBulle, ACol, ARow);
}

// Builds a second grid with the same layout, texts, cell properties and comments. The application
// object owns it, so it does not disappear with this grid. Cell objects are not copied, hence
// neither are the row records of column 0.
TTableauSaisie *TTableauSaisie::DupliquerTableauSaisie(vcl::TWinControl *AParent, bool MasquerDesign)
{
    auto *copie = new TTableauSaisie(&rtl::Application());
    copie->SetParent(AParent);
    copie->SetVisible(true);
    // the footer row is one of the rows counted
    copie->SetFloatingFooterVisible(FloatingFooter().Visible);
    copie->SetColCount(ColCount());
    copie->SetRowCount(RowCount());
    copie->SetFixedCols(FixedCols());
    copie->SetFixedRows(FixedRows());
    copie->SetAlwaysShowFixedRow(AlwaysShowFixedRow());
    for (int col = 0; col < ColCount(); ++col)
        copie->Column(col) = Column(col);
    copie->Appearance().FixedFont.SetStyle(copie->Appearance().FixedFont.Style() & ~vcl::TFontStyles(vcl::fsBold));
    // SetLook applies its colours and fonts only in design state, so the copy enters that state
    // just for the call. With MasquerDesign false it stays there.
    copie->SetComponentState(copie->ComponentState() | rtl::csDesigning);
    copie->SetLook(fPersoLook);
    if (MasquerDesign)
        copie->SetComponentState(copie->ComponentState() & ~rtl::TComponentState(rtl::csDesigning));
    for (int col = 0; col < ColCount(); ++col) {
        if (IsHiddenColumn(col))
            copie->HideColumn(col);
        copie->SetColWidths(col, ColWidths(col));
    }
    // This is the only event handler set explicitly on the copy.
    copie->OnFloatFooterCalc = OnFloatFooterCalc;
    for (int row = 0; row < RowCount(); ++row)
        for (int col = 0; col < ColCount(); ++col) {
            copie->SetCells(col, row, Cells(col, row));
            copie->SetCellProperties(col, row, CellProperties(col, row));
            if (HasComment(col, row))
                copie->SetComment(col, row, Comment(col, row));
            else
                copie->RemoveComment(col, row);
        }
    return copie;
}

// The named looks are passed to the base; glPerso starts from the standard look and styles it
// here.
void TTableauSaisie::SetLook(TPersoGridLook look)
{
    if (look != glPerso) {
        // The value is converted by number, so the looks shared with tms::TGridLook must keep the
        // same values in both enumerations.
        TAdvColumnGrid::SetLook(tms::TGridLook(look));
        fPersoLook = look;
        return;
    }
    // The base look goes first, as the settings that follow are meant to replace its own.
    TAdvColumnGrid::SetLook(tms::glStandard);
    tms::TGridAppearance &a = Appearance();
    if (HasState(rtl::csDesigning)) {
        // the settings a form stores
        a.Bands.Active = true;
        a.Bands.PrimaryColor = TColor(16053490);
        a.Bands.SecondaryColor = vcl::clWhite;
        a.ShowFocusRect = false;
        a.ShowLongHints = true;
        SetOptions(Options() | tms::goFixedVertLine | tms::goVertLine | tms::goRangeSelect | tms::goEditing);
        SetParentFont(true);
        a.SelectionRectangle = true;
        SetShowHint(true);
        // Tables of one or two columns do not mark the active cell.
        a.ActiveCellShow = ColCount() > 2;
        SetFloatFormat(QStringLiteral("%.2f"));
        FloatingFooter().CalculateHiddenRows = true;
        Font().SetName(QStringLiteral("Calibri"));
        Font().SetSize(10);
        // SetSize has just set the height for 10 points, so the scaling comes after it; in the
        // other order it would be overwritten.
        Font().SetHeight(vcl::MulDiv(Font().Height(), FScaleValueM, FScaleValueD));
        Font().SetColor(TColor(4406582));
        a.ActiveCellColor = TColor(10065300);
        a.ActiveCellFontColor = vcl::clWhite;
        a.FixedColor = TColor(13290441);
        a.FixedFont.SetColor(vcl::clBlack);
        a.CommentColor = TColor(13290441);
        a.DisabledFontColor = vcl::clSilver;
        FloatingFooter().BorderColor = TColor(15000804);
        FloatingFooter().Color = vcl::clWhite;
        a.FixedGridLineColor = TColor(12500925);
        a.GridLineColor = TColor(15000804);
        a.SelectionColor = vcl::clWhite;
        a.SelectionTextColor = TColor(4406582);
        a.SelectionRectangleColor = TColor(9397760);
        fFloatingFooterFontColor = TColor(13606400);
        for (int col = 0; col < ColCount(); ++col) {
            tms::TGridColumnItem &column = Column(col);
            column.Font.Assign(Font());
            // Assign copies the colour along with the rest of the font, so the column's own header
            // colour is saved and put back.
            const TColor headerColor = column.HeaderFont.Color();
            column.HeaderFont.Assign(a.FixedFont);
            column.HeaderFont.SetColor(headerColor);
            column.BorderColor = a.GridLineColor;
            // These column borders are also what GetCellBorder uses to draw the footer row.
            column.BorderWidth = 0;
            column.Borders = tms::TCellBorders(tms::cbRight);
        }
        a.ControlLook.NodeColor = TColor(12762813);
        a.VerticalCenter = true;
        SearchFooter().Font.Assign(Font());
        SearchFooter().Font.SetColor(vcl::clBlack);
        SearchFooter().Color = vcl::clWhite;
    }
    // From here on the code runs in design state and at run time alike.
    tms::TControlLook &look2 = a.ControlLook;
    look2.ControlStyle = tms::csGlyph;
    const int dpi = RecupererResolution();
    // Picks the glyph set for the screen: 96 dpi takes "96", 120 up to 143 takes "120", 144 and
    // above takes "144".
    const QString suffixe = dpi >= 144 ? QStringLiteral("144") : dpi < 120 ? QStringLiteral("96") : QStringLiteral("120");
    ChargerGlyphe(QStringLiteral("Coche_plein") + suffixe, &look2.CheckedGlyph);
    ChargerGlyphe(QStringLiteral("Coche_vide") + suffixe, &look2.UnCheckedGlyph);
    ChargerGlyphe(QStringLiteral("Radio_on") + suffixe, &look2.RadioOnGlyph);
    ChargerGlyphe(QStringLiteral("Radio_off") + suffixe, &look2.RadioOffGlyph);
    ChargerGlyphe(QStringLiteral("Contract") + suffixe, &look2.NodeOpenGlyph);
    ChargerGlyphe(QStringLiteral("Expand") + suffixe, &look2.NodeClosedGlyph);
    look2.CheckSize = 13;
    look2.RadioSize = 13;
    // The combo colours belong to the whole grid, so one combo column is enough to set them and
    // the loop stops there.
    for (int col = 0; col < ColCount(); ++col)
        if (Column(col).EditorType == tms::edComboEdit || Column(col).EditorType == tms::edComboList) {
            look2.ComboButtonColor = vcl::clWhite;
            look2.ComboButtonTextColor = TColor(4406582);
            look2.ComboBorderColor = TColor(13290441);
            break;
        }
    fPersoLook = glPerso;
    Invalidate();
}

void TTableauSaisie::Loaded()
{
    TAdvColumnGrid::Loaded();
    // the glyphs are loaded at run time
    if (fPersoLook == glPerso)
        SetLook(glPerso);
}

void TTableauSaisie::ChangeScale(int m, int d, bool isDpiChange)
{
    // the base scales every row, the fixed ones and the footer included
    TAdvColumnGrid::ChangeScale(m, d, isDpiChange);
    // A zero divisor would break every later MulDiv, so the previous ratio is kept.
    if (d == 0)
        return;
    // Kept for RedimentionnerColonne and SetLook, which scale by it later.
    FScaleValueM = m;
    FScaleValueD = d;
    SearchFooter().Font.SetHeight(vcl::MulDiv(SearchFooter().Font.Height(), m, d));
}

void TTableauSaisie::Dispatch(vcl::TMessage &message)
{
    // The base handles the message first, so the handlers see the grid after the click or the
    // scroll.
    TAdvColumnGrid::Dispatch(message);
    switch (message.Msg) {
    case vcl::WM_LBUTTONDOWN:
        if (OnLeftButtonDown)
            OnLeftButtonDown(this, message);
        break;
    case vcl::WM_HSCROLL:
    case vcl::WM_VSCROLL:
        if (OnScrollEvent)
            OnScrollEvent(this, message.Msg == vcl::WM_HSCROLL ? sbHorizontal : sbVertical, message);
        break;
    default: break;
    }
}

// Raises OnScrollEvent without a real scroll message, for moves made by the keyboard or by code.
// It runs on each selection change and each editor request, so handlers must accept calls where
// nothing has scrolled.
void TTableauSaisie::SignalerDefilement()
{
    if (!OnScrollEvent)
        return;
    const tms::TScrollStyle bars = ScrollBars();
    if (bars == tms::ssHorizontal || bars == tms::ssBoth) {
        // Laid out like a Windows scroll message: the code in the low word, the position in the
        // high word. The position is a column index here and a row index below, not pixels.
        vcl::TMessage m{vcl::WM_HSCROLL, vcl::WPARAM(vcl::SB_THUMBTRACK | (LeftCol() << 16)), 0, 0};
        OnScrollEvent(this, sbHorizontal, m);
    }
    if (bars == tms::ssVertical || bars == tms::ssBoth) {
        vcl::TMessage m{vcl::WM_VSCROLL, vcl::WPARAM(vcl::SB_THUMBTRACK | (TopRow() << 16)), 0, 0};
        OnScrollEvent(this, sbVertical, m);
    }
}

void TTableauSaisie::Paint() { TAdvColumnGrid::Paint(); }

void TTableauSaisie::SelectionChanged()
{
    TAdvColumnGrid::SelectionChanged();
    SignalerDefilement();
}

void TTableauSaisie::GetCellEditor(int col, int row, tms::TEditorType &editor)
{
    TAdvColumnGrid::GetCellEditor(col, row, editor);
    SignalerDefilement();
}

void TTableauSaisie::DoButtonClick(int col, int row) { TAdvColumnGrid::DoButtonClick(col, row); }

void TTableauSaisie::ComboDropDown(int col, int row)
{
    TAdvColumnGrid::ComboDropDown(col, row);
    vcl::TComboBox *combo = ComboEditor();
    // There may be no combo editor, or the cell may be out of view with an empty rectangle.
    if (!combo || CellRect(col, row).IsEmpty())
        return;
    vcl::TBrush brush;
    vcl::TFont font;
    // Asks for the colour the cell is painted with, so the open list keeps the same text colour;
    // the brush is needed only for the call.
    GetCellColor(col, row, {}, brush, font);
    combo->Font().SetColor(font.Color());
}

vcl::TCursor TTableauSaisie::GetCellCursor(int col, int row, TPoint p)
{
    // The hand shows only over the rectangle of an enabled button, not over the whole cell.
    if (std::optional<tms::TCellButton> button = CellButton(col, row); button && button->Enabled) {
        const TRect r = ButtonRect(col, row, CellRect(col, row));
        if (r.Contains(p))
            return vcl::crHandPoint;
    }
    return TAdvColumnGrid::GetCellCursor(col, row, p);
}

void TTableauSaisie::GetCellColor(int col, int row, tms::TGridDrawState state, vcl::TBrush &brush, vcl::TFont &font)
{
    TAdvColumnGrid::GetCellColor(col, row, state, brush, font);
    // Free cells and the other looks keep the base's colours; only fixed cells in glPerso are
    // changed below.
    if (fPersoLook != glPerso || !IsFixedCell(col, row))
        return;
    const tms::TGridAppearance &a = Appearance();
    if (col == 0 && row == 0) {
        // The corner takes the fixed colour when it has text or when fShowEmptyCornerFixedCells is
        // false; an empty corner with that flag set takes the grid's background.
        brush.SetColor(!Cells(0, 0).isEmpty() || !fShowEmptyCornerFixedCells ? a.FixedColor : Color());
    } else if (col < FixedCols() && IsDataRow(row)) {
        // Fixed columns follow the bands of the data rows. Where the column's cell in row 0 is
        // merged, the alternation is reversed: row 2 is secondary normally and primary in that
        // case.
        const tms::TGridBands &bands = a.Bands;
        if (!Column(col).ShowBands || !bands.Active)
            brush.SetColor(bands.PrimaryColor);
        else if (IsMergedCell(col, 0))
            brush.SetColor(row % 2 == 1 ? bands.SecondaryColor : bands.PrimaryColor);
        else
            brush.SetColor(row % 2 == 0 ? bands.SecondaryColor : bands.PrimaryColor);
    }
    // A cell with its own font colour keeps it. Otherwise the header and the current row use the
    // fixed font's colour, the other rows the grid's.
    const tms::TCellProperties props = CellProperties(col, row);
    if (props.FontColor == vcl::clNone)
        font.SetColor(row == Row() || row < FixedRows() ? a.FixedFont.Color() : Font().Color());
}

void TTableauSaisie::GetCellBorder(int col, int row, vcl::TPen &pen, tms::TCellBorders &borders)
{
    TAdvColumnGrid::GetCellBorder(col, row, pen, borders);
    // Limited to the visible footer, which is the last row, and to run time.
    if (fPersoLook != glPerso || HasState(rtl::csDesigning) || !FloatingFooter().Visible || row != RowCount() - 1)
        return;
    const tms::TGridColumnItem &column = Column(col);
    borders = column.Borders;
    // Under an empty total the line takes the footer's background colour and so does not show.
    pen.SetColor(Cells(col, row).isEmpty() ? FloatingFooter().Color : column.BorderColor);
    pen.SetWidth(column.BorderWidth);
}

void TTableauSaisie::DrawCell(vcl::TCanvas &canvas, int col, int row, TRect rect, tms::TGridDrawState state)
{
    if (fPersoLook == glPerso && OnIsPastille) {
        bool pastille = false;
        // The handler receives the cell's text and default colours and may change them; nothing is
        // drawn as a pill unless it sets pastille.
        QString texte = Cells(col, row);
        TColor couleurTexte = TColor(7762026);
        TColor couleurBordure = TColor(10131348);
        OnIsPastille(this, col, row, pastille, texte, couleurTexte, couleurBordure);
        if (pastille) {
            // The selected flag is taken out so that the cell around the pill keeps its normal
            // background.
            GetCellColor(col, row, state & ~tms::TGridDrawState(tms::gdSelected), canvas.Brush(), canvas.Font());
            canvas.Brush().SetStyle(vcl::bsSolid);
            canvas.FillRect(rect);
            // The pill is 4 pixels smaller on each side. A cell 24 high gives a pill 16 high, and
            // corner ellipses of 16 by 16 turn its ends into half circles.
            TRect pill = rect.Inflated(-4, -4);
            canvas.Brush().SetColor(vcl::clWhite);
            canvas.Pen().SetColor(couleurBordure);
            canvas.Pen().SetWidth(1);
            canvas.Pen().SetStyle(vcl::psSolid);
            canvas.RoundRect(pill.Left, pill.Top, pill.Right, pill.Bottom, pill.Height(), pill.Height());
            TRect text = pill.Inflated(-2, -2);
            canvas.Brush().SetStyle(vcl::bsClear);
            canvas.Font().SetColor(couleurTexte);
            canvas.TextRect(text, texte, vcl::DT_CENTER | vcl::DT_VCENTER | vcl::DT_SINGLELINE | vcl::DT_NOCLIP);
            // The base drawing is skipped for a pill, so the focus frame has to be drawn here.
            if (state.testFlag(tms::gdFocused) && IsDataRow(row) && !IsFixedCell(col, row))
                canvas.DrawFocusRect(rect);
            return;
        }
    }
    TAdvColumnGrid::DrawCell(canvas, col, row, rect, state);
}

void TTableauSaisie::DrawCellButton(vcl::TCanvas &canvas, int col, int row, TRect rect, const QString &caption,
                                    tms::TCellButtonState state)
{
    // The handler takes over the whole drawing. It gets the cell found under the middle of the
    // button's rectangle, the search starting from the indices received.
    if (OnDrawButton) {
        int c = col, r = row;
        MouseToCell(rect.Left + rect.Width() / 2, rect.Top + rect.Height() / 2, c, r);
        OnDrawButton(this, c, r, rect, state);
        return;
    }
    if (fPersoLook != glPerso) {
        TAdvColumnGrid::DrawCellButton(canvas, col, row, rect, caption, state);
        return;
    }
    // Where the table gives no brush, the cell's own stays.
    vcl::TBrush &brush = canvas.Brush();
    vcl::TPen &pen = canvas.Pen();
    brush.SetStyle(vcl::bsSolid);
    pen.SetStyle(vcl::psSolid);
    pen.SetWidth(1);
    const bool hot = state == tms::cbsHot || state == tms::cbsDown;
    const TColor gris = TColor(11316396);
    switch (fLookBitButton) {
    case lbBleu:
        brush.SetColor(state == tms::cbsDisabled ? gris : TColor(13606400));
        pen.SetColor(state == tms::cbsDisabled ? gris : hot ? TColor(2252017) : TColor(13606400));
        break;
    case lbClassic:
        if (state == tms::cbsNormal) {
            pen.SetColor(TColor(13027014));
        } else {
            brush.SetColor(state == tms::cbsDisabled ? gris : TColor(15003644));
            pen.SetColor(state == tms::cbsDisabled ? gris : TColor(2252017));
        }
        break;
    case lbTransparent: pen.SetStyle(vcl::psClear); break;
    case lbGhostPrimary:
        pen.SetStyle(vcl::psClear);
        if (state == tms::cbsNormal)
            brush.SetColor(vcl::clWhite);
        else if (state == tms::cbsHot)
            brush.SetColor(TColor(16444645));
        else if (state == tms::cbsDisabled)
            brush.SetColor(gris);
        break;
    }
    canvas.Rectangle(rect);
    if (caption.isEmpty())
        return;
    canvas.Brush().SetStyle(vcl::bsClear);
    TRect text = rect;
    // The caption is placed 4 pixels under the top edge and not centred vertically. DT_NOPREFIX
    // shows an & as it is.
    text.Top += 4;
    canvas.TextRect(text, caption, vcl::DT_CENTER | vcl::DT_SINGLELINE | vcl::DT_NOPREFIX);
}

// After the base has chosen a row, the focus moves to the first visible row that has at least one
// editable cell. That cell only qualifies the row: the current column is kept.
void TTableauSaisie::SelectFirstRow()
{
    TAdvColumnGrid::SelectFirstRow();
    for (int row = FirstDataRow(); row <= LastDataRow(); ++row) {
        if (IsHiddenRow(row))
            continue;
        for (int col = FixedCols(); col < ColCount(); ++col)
            if (!IsHiddenColumn(col) && !Column(col).ReadOnly && !ReadOnly(col, row)) {
                FocusCell(Col(), row);
                return;
            }
    }
}

void TTableauSaisie::DoAddRowOnPaste(int row)
{
    TAdvColumnGrid::DoAddRowOnPaste(row);
    if (fIndexAutoNumberCol >= 0)
        AutoNumberCol(fIndexAutoNumberCol);
    DoAfficherLigneParDefaut(row);
    // The grid grows to the height of all its rows, so pasted rows show without scrolling.
    SetClientHeight(HauteurLignes(this, -1));
}

void TTableauSaisie::MouseMove(vcl::TShiftState shift, int x, int y)
{
    TAdvColumnGrid::MouseMove(shift, x, y);
    int col = -1, row = -1;
    // Outside every cell no bubble may stay open.
    if (!MouseToCell(x, y, col, row)) {
        FListInfoBulleCellule->ToutMasquer();
        return;
    }
    for (int i = 0; i < FListInfoBulleCellule->Count(); ++i) {
        TInfoBulleCellule *item = FListInfoBulleCellule->Items(i);
        TInfoBulle *bulle = item->fInfoBulle;
        if (!bulle)
            continue;
        if (item->fCol != col || item->fRow != row) {
            if (bulle->Affichee())
                ChangerVisibilite(bulle, false);
            continue;
        }
        // Already shown for this cell: activating it at every pixel of movement would make it
        // flicker.
        if (bulle->Affichee())
            continue;
        const TRect cell = CellRect(col, row);
        // The bubble opens one pixel under the cell, aligned on its left edge, with its own width
        // and a fixed height of 100.
        const TPoint at = ClientToScreen(TPoint{cell.Left, cell.Bottom + 1});
        bulle->SetAffichee(true);
        bulle->ActivateHint(TRect{at.X, at.Y, at.X + bulle->Width(), at.Y + 100}, QString());
    }
}

// Handles the table's shortcuts before the base sees the key. Setting key to 0 marks it as used,
// and this is done even when the action was refused, so that the base does not act on it as well.
void TTableauSaisie::KeyDown(vcl::WORD &key, vcl::TShiftState shift)
{
    if (!FInternalMessage) {
        TAdvColumnGrid::KeyDown(key, shift);
        return;
    }
    // Ctrl with Alt is excluded because Windows reports AltGr that way, and AltGr is used to type
    // characters.
    const bool ctrl = shift.testFlag(vcl::ssCtrl) && !shift.testFlag(vcl::ssAlt);
    const bool plain = NoModifiers(shift);
    if (ctrl && (key == vcl::VK_UP || key == vcl::VK_DOWN)) {
        DeplacerLigne(key == vcl::VK_UP ? -1 : 1);
        key = 0;
        return;
    }
    // In edit mode Insert and Delete belong to the cell editor, so the row shortcuts apply only
    // outside it. The new row goes above the current one, after a question.
    if (plain && key == vcl::VK_INSERT && !EditMode() && fHotKeyAddRow) {
        if (!VerifierTableauFige())
            InsererLigne(Col(), true, 1, false);
        key = 0;
        return;
    }
    if (plain && key == vcl::VK_DELETE && !EditMode() && fHotKeyDeleteRow) {
        if (!VerifierTableauFige())
            SupprimerLigne(true);
        key = 0;
        return;
    }
    // Down on the last data row offers to add another; on the other rows it moves as usual. Shift
    // is accepted too.
    if (key == vcl::VK_DOWN && (plain || shift == vcl::TShiftState(vcl::ssShift)) && fHotKeyAddRow &&
        Row() == LastDataRow()) {
        if (!VerifierTableauFige())
            AjouterLigne(Col(), true, 1);
        key = 0;
        return;
    }
    if (ctrl && key == 'V') {
        // CollerVerifie clears the key itself.
        CollerVerifie(key);
        return;
    }
    if (plain && key == vcl::VK_F7) {
        Calculatrice();
        key = 0;
        return;
    }
    TAdvColumnGrid::KeyDown(key, shift);
}

namespace {

// Whether one pasted text fits an editor type. A positive column takes numbers above 0
// only, decimal ones included.
bool CollageAccepte(tms::TEditorType type, const QString &texte)
{
    double valeur = 0;
    switch (type) {
    case tms::edNormal:
    case tms::edRichEdit:
    case tms::edCapital:
    case tms::edMixedCase:
    case tms::edLowerCase:
    case tms::edUpperCase: return true;
    case tms::edNumeric:
    case tms::edFloat: return TexteVersReel(texte, valeur);
    case tms::edPositiveNumeric:
    // Zero is refused as well as negative numbers.
    case tms::edPositiveFloat: return TexteVersReel(texte, valeur) && valeur > 0;
    // Lists, check boxes, dates and the other editors take no checked paste.
    default: return false;
    }
}

} // namespace

void TTableauSaisie::CollerVerifie(vcl::WORD &key)
{
    // Cleared before any test, so that a refused paste is not carried out by the base after all.
    key = 0;
    const QString brut = vcl::Clipboard().AsText();
    if (brut.isEmpty())
        return;
    const int col = Col(), row = Row();
    // Only a plain cell in a column without an input mask can be the starting point.
    if (CellTypes(col, row) != tms::ctEmpty || !Column(col).EditMask.isEmpty())
        return;
    // Spreadsheets end the copied text with a line break; trimming it avoids checking one empty
    // line too many.
    const QString texte = rtl::Trim(brut);
    // Every cell a multi-line paste fills is checked against its own column.
    const QStringList lignes = texte.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // Nothing is pasted until everything has passed: one refused text cancels the whole paste
    // without a message. Pasting "5", tab, "7" from column 2 checks 5 against column 2 and 7
    // against column 3. Texts beyond the last column are not checked.
    for (const QString &ligne : lignes) {
        const QStringList cellules = ligne.split(QLatin1Char('\t'));
        for (int i = 0; i < cellules.size(); ++i) {
            const int c = col + i;
            if (c >= ColCount())
                break;
            if (!CollageAccepte(Column(c).EditorType, rtl::Trim(cellules[i])))
                return;
        }
    }
    if (PasteText(texte))
        SetModified(true);
}

// Opens the calculator on the current cell's amount, provided the cell can be edited and its
// column takes numbers; otherwise a warning says why not.
void TTableauSaisie::Calculatrice()
{
    const int col = Col(), row = Row();
    if (!IsEditableCell(col, row)) {
        AfficherAvertissement(kNonModifiable);
        return;
    }
    switch (Column(col).EditorType) {
    case tms::edNumeric:
    case tms::edPositiveNumeric:
    case tms::edFloat:
    case tms::edPositiveFloat:
    case tms::edNumericEditBtn:
    case tms::edFloatEditBtn: break;
    default: AfficherAvertissement(kNonCalculable); return;
    }
    const rtl::Currency avant = LireMontantCellule(this, col, row);
    rtl::Currency montant = avant;
    // Cancelling or keeping the same amount writes nothing, so the table is not marked as
    // modified.
    if (!AfficherCalculatrice(montant, true, 0) || montant == avant)
        return;
    EcrireMontantCellule(this, col, row, montant, false);
    SetModified(true);
    // The changed area is given in cells, both corners included: a single cell has equal corners.
    CellsChanged(TRect{col, row, col, row});
}

void RegisterTableauSaisieClasses()
{
    static bool done = false;
    // A second call returns at once, so nothing is registered twice.
    if (done)
        return;
    done = true;
    // These identifiers are the words form files contain; a value missing here could not be read
    // from a form by name.
    static constexpr vcl::TIdentMapEntry kLooks[] = {
        {glStandard, "glStandard"}, {glSoft, "glSoft"},     {glClassic, "glClassic"}, {glTMS, "glTMS"},
        {glXP, "glXP"},             {glListView, "glListView"}, {glVista, "glVista"}, {glWin7, "glWin7"},
        {glOffice2007, "glOffice2007"}, {glCustom, "glCustom"}, {glPerso, "glPerso"}};
    static constexpr vcl::TIdentMapEntry kButtons[] = {
        {lbBleu, "lbBleu"}, {lbClassic, "lbClassic"}, {lbTransparent, "lbTransparent"}, {lbGhostPrimary, "lbGhostPrimary"}};
    vcl::RegisterEnumIdents<TPersoGridLook>(kLooks);
    vcl::RegisterEnumIdents<TLookBitButtonTableauSaisie>(kButtons);
    using T = TTableauSaisie;
    // The quoted names must match those stored in form files exactly, spelling included, so
    // renaming a member must not change its string.
    vcl::TPublish<T>("TTableauSaisie")
        .Property("IndexAutoNumberCol", &T::IndexAutoNumberCol, &T::SetIndexAutoNumberCol)
        .Property<TPersoGridLook>("Look", [](T &g) { return g.Look(); }, [](T &g, TPersoGridLook v) { g.SetLook(v); })
        .Property("LookBitButton", &T::LookBitButton, &T::SetLookBitButton)
        .Property("SelectionRectangleColor", &T::SelectionRectangleColor, &T::SetSelectionRectangleColor)
        .Property("FloatingFooterFontColor", &T::FloatingFooterFontColor, &T::SetFloatingFooterFontColor)
        .Property("HotKeyAddRow", &T::HotKeyAddRow, &T::SetHotKeyAddRow)
        .Property("HotKeyDeleteRow", &T::HotKeyDeleteRow, &T::SetHotKeyDeleteRow)
        .Property("ShowEmptyCornerFixedCells", &T::ShowEmptyCornerFixedCells, &T::SetShowEmptyCornerFixedCells)
        .Event("OnAfficherLigneParDefaut", &T::OnAfficherLigneParDefaut)
        .Event("OnAfficherLigneCategeorieParDefaut", &T::OnAfficherLigneCategeorieParDefaut)
        .Event("OnDupliquerLigne", &T::OnDupliquerLigne)
        .Event("OnSupprimerLigne", &T::OnSupprimerLigne)
        .Event("OnInsererLigne", &T::OnInsererLigne)
        .Event("OnModifierLigne", &T::OnModifierLigne)
        .Event("OnGetRowType", &T::OnGetRowType)
        .Event("OnChangeRowType", &T::OnChangeRowType)
        .Event("OnDrawButton", &T::OnDrawButton)
        .Event("OnScrollEvent", &T::OnScrollEvent)
        .Event("OnLeftButtonDown", &T::OnLeftButtonDown)
        .Event("OnIsPastille", &T::OnIsPastille);
    vcl::RegisterClass<TTableauSaisie>(QStringLiteral("TTableauSaisie"));
}
