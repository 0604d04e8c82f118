#pragma once
// The library's data-entry grid and the routines with which forms fill and read any grid of
// the string-grid family.
//
// TTableauSaisie is the component pack's column grid with the suite's row operations (add,
// insert, duplicate, delete, delete unchecked rows, move, empty), category rows, the house
// look with DPI-sized glyphs, owner-drawn cell buttons and badges, keyboard shortcuts, a
// checked paste, the calculator on amount cells, a text search, and info bubbles attached
// to cells. Every refusal is a message box and a false result; nothing raises.
//
// The cell routines take real column and row indexes; "data rows" lie between the fixed
// rows at the top and the fixed footer rows at the bottom. A cell object is attached with
// its ownership (owned: freed with the cell; borrowed: only forgotten).
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/tms/AdvGrid.h"
#include "platform/vcl/Forms.h"

#include <QList>
#include <functional>
#include <memory>

// --- cells

void EcrireCellule(tms::TAdvStringGrid *Grille, int ACol, int ARow, const QString &Texte);
QString LireCellule(tms::TAdvStringGrid *Grille, int ACol, int ARow);
void EcrireMontantCellule(tms::TAdvStringGrid *Grille, int ACol, int ARow, rtl::Currency Montant, bool Signe);
// The text without thousand separators read as an amount; 0 when it is none.
rtl::Currency LireMontantCellule(tms::TAdvStringGrid *Grille, int ACol, int ARow);
// A data check box column takes its CheckTrue or CheckFalse text, another column the
// cell's check-box state.
void EcrireCocheCellule(tms::TAdvStringGrid *Grille, int ACol, int ARow, bool Etat);
bool LireCocheCellule(tms::TAdvStringGrid *Grille, int ACol, int ARow);
void EcrireObjetCellule(tms::TAdvStringGrid *Grille, int ACol, int ARow, tms::TCellObject Objet);
void *LireObjetCellule(tms::TAdvStringGrid *Grille, int ACol, int ARow);
// Frees an owned object (forgets a borrowed one) and clears the link; true when there was one.
bool LibererObjetCellule(tms::TAdvStringGrid *Grille, int ACol, int ARow);
bool LibererObjetsLigne(tms::TAdvStringGrid *Grille, int ARow);
// Every row, fixed rows included.
bool LibererObjetsGrille(tms::TAdvStringGrid *Grille);

// --- rows

int NombreLignesSaisie(tms::TAdvStringGrid *Grille);
// Exactly Nombre data rows, added or removed just before the fixed footers; with Vider the
// first Nombre data rows are emptied.
void DefinirNombreLignes(tms::TAdvStringGrid *Grille, int Nombre, bool Vider);
void SelectionnerLigne(tms::TAdvStringGrid *Grille, int ACol, int ARow, bool EnHaut);
// One empty data row, current at the first non-fixed column.
void ReinitialiserGrille(tms::TAdvStringGrid *Grille, bool Renumeroter);
int AjouterLigneGrille(tms::TAdvStringGrid *Grille, bool Renumeroter);
// Rows at the end (above a visible floating footer); the index of the first, -1 without grid.
int AjouterLignesGrille(tms::TAdvStringGrid *Grille, int ACol, int Nombre, bool Renumeroter);
// Asks first; fewer than Minimum data rows left: the selected rows are emptied instead.
bool SupprimerLignesSelectionnees(tms::TAdvStringGrid *Grille, int ColonneObjet, bool Renumeroter, int Minimum);
void NumeroterLignes(tms::TAdvStringGrid *Grille, int ACol);
// Rows 0 to JusquA; -1: all rows.
int HauteurLignes(tms::TAdvStringGrid *Grille, int JusquA);

// --- value formats

QString MontantEnTexteFormat(rtl::Currency Montant, const QString &Format, bool Signe);
// Whole units with thousand separators, "+" before a positive amount with Signe.
QString MontantEnTexte(rtl::Currency Montant, bool Signe);
QString DateEnTexte(rtl::TDateTime Date);

// --- glyphs and bubbles

// The resource Nom (+ "_BMP" unless it ends so) into Bitmap; EResNotFound when missing.
void ChargerGlyphe(const QString &Nom, vcl::TBitmap *Bitmap);

// A bubble the grid shows below a cell while the mouse is over it.
class TInfoBulle : public vcl::THintWindow {
public:
    using vcl::THintWindow::THintWindow;
    bool Affichee() const { return fAffichee; }
    void SetAffichee(bool v) { fAffichee = v; }

private:
    bool fAffichee = false;
};
void ChangerVisibilite(TInfoBulle *InfoBulle, bool Visible);

struct TInfoBulleCellule {
    TInfoBulle *fInfoBulle = nullptr; // not owned
    int fCol = 0;
    int fRow = 0;
};

class TListInfoBulleCellule {
public:
    void Add(TInfoBulle *bulle, int col, int row) { fItems.append(TInfoBulleCellule{bulle, col, row}); }
    int Count() const { return int(fItems.size()); }
    TInfoBulleCellule *Items(int i) { return &fItems[i]; }
    TInfoBulleCellule *GetInfoBulleCelluleByColRow(int ACol, int ARow);
    void ToutMasquer();
    // A bubble that goes is forgotten.
    void Remove(const rtl::TComponent *bulle);

private:
    QList<TInfoBulleCellule> fItems;
};

// --- the entry grid

enum TPersoGridLook : std::uint8_t {
    glStandard, glSoft, glClassic, glTMS, glXP, glListView, glVista, glWin7, glOffice2007, glCustom, glPerso,
};
enum TLookBitButtonTableauSaisie : std::uint8_t { lbBleu, lbClassic, lbTransparent, lbGhostPrimary };
enum TTypeLigneCategorie : std::uint8_t {
    tlHorsCategorie, tlCategorie, tlCategorieDetaillee, tlDetail, tlDetailMasque,
};

// Attached (owned) as the object of column 0 of a row.
struct StructSaisieLigne {
    std::int32_t Index = 0;
    TTypeLigneCategorie Type = tlHorsCategorie;
};
using PStructSaisieLigne = StructSaisieLigne *;

class TTableauSaisie;
using TOnAfficherLigneParDefaut = std::function<void(TTableauSaisie *Sender, int ARow)>;
using TOnDupliquerLigne = TOnAfficherLigneParDefaut;
using TOnSupprimerLigne = TOnAfficherLigneParDefaut;
using TOnInsererLigne = TOnAfficherLigneParDefaut;
using TGetRowTypeEvent = std::function<void(TTableauSaisie *Sender, int ARow, TTypeLigneCategorie &Type)>;
using TChangeRowTypeEvent = std::function<void(TTableauSaisie *Sender, int ARow, TTypeLigneCategorie Type)>;
using TOnDrawButton =
    std::function<void(TTableauSaisie *Sender, int ACol, int ARow, vcl::TRect ARect, tms::TCellButtonState AState)>;
enum TScrollBarKind : std::uint8_t { sbHorizontal, sbVertical };
using TScrollMessageEvent = std::function<void(TTableauSaisie *Sender, TScrollBarKind Sens, const vcl::TMessage &Message)>;
using TButtonMessageEvent = std::function<void(TTableauSaisie *Sender, const vcl::TMessage &Message)>;
using TIsPastilleEvent = std::function<void(TTableauSaisie *Sender, int ACol, int ARow, bool &IsPastille,
                                            QString &Texte, vcl::TColor &CouleurTexte, vcl::TColor &CouleurBordure)>;

class TTableauSaisie : public tms::TAdvColumnGrid {
public:
    explicit TTableauSaisie(rtl::TComponent *owner = nullptr);
    ~TTableauSaisie() override;

    int IndexAutoNumberCol() const { return fIndexAutoNumberCol; }
    void SetIndexAutoNumberCol(int v) { fIndexAutoNumberCol = v; }
    // The platform's looks plus glPerso, the house look.
    TPersoGridLook Look() const { return fPersoLook; }
    virtual void SetLook(TPersoGridLook look);
    void SetLook(tms::TGridLook look) override { SetLook(TPersoGridLook(look)); }
    TLookBitButtonTableauSaisie LookBitButton() const { return fLookBitButton; }
    void SetLookBitButton(TLookBitButtonTableauSaisie v);
    vcl::TColor SelectionRectangleColor() const { return Appearance().SelectionRectangleColor; }
    void SetSelectionRectangleColor(vcl::TColor c);
    vcl::TColor FloatingFooterFontColor() const { return fFloatingFooterFontColor; }
    void SetFloatingFooterFontColor(vcl::TColor c) { fFloatingFooterFontColor = c; }
    bool HotKeyAddRow() const { return fHotKeyAddRow; }
    void SetHotKeyAddRow(bool v) { fHotKeyAddRow = v; }
    bool HotKeyDeleteRow() const { return fHotKeyDeleteRow; }
    void SetHotKeyDeleteRow(bool v) { fHotKeyDeleteRow = v; }
    bool ShowEmptyCornerFixedCells() const { return fShowEmptyCornerFixedCells; }
    void SetShowEmptyCornerFixedCells(bool v);
    // The keyboard shortcuts are on.
    bool InternalMessage() const { return FInternalMessage; }
    void SetInternalMessage(bool v) { FInternalMessage = v; }

    TOnAfficherLigneParDefaut OnAfficherLigneParDefaut;
    TOnAfficherLigneParDefaut OnAfficherLigneCategeorieParDefaut;
    TOnDupliquerLigne OnDupliquerLigne;
    TOnSupprimerLigne OnSupprimerLigne;
    TOnInsererLigne OnInsererLigne;
    std::function<void(TTableauSaisie *Sender)> OnModifierLigne;
    TGetRowTypeEvent OnGetRowType;
    TChangeRowTypeEvent OnChangeRowType;
    TOnDrawButton OnDrawButton;
    TScrollMessageEvent OnScrollEvent;
    TButtonMessageEvent OnLeftButtonDown;
    TIsPastilleEvent OnIsPastille;

    // --- row operations (ACol -1 keeps the current column); true when done
    bool AjouterLigne(int ACol, bool AffMsg, int NbLigne = 1);
    bool InsererLigne(int ACol, bool AffMsg, int NbLigne = 1, bool ApresLigne = false);
    bool InsererCategorie(int ACol, bool AffMsg, int NbLigne = 1, bool ApresLigne = false);
    bool DupliquerLigne(int ACol, bool AffMsg);
    bool SupprimerLigne(bool AfficherMessage);
    bool SupprimerLigneNonActif(int AColCoche);
    bool ViderTableau(int ACol, bool AfficherMessage);
    bool DeplacerLigne(int Sens);

    bool ActiverTableauTout(int AColCoche, bool Etat);
    void ActiverLigne(int ARow, bool Etat);
    void InitialiserLigneActif(int ARow, bool Etat);
    bool ActiverTableauFocus(TTableauSaisie *&TableauEnCours);
    bool DesactiverTableauFocus(TTableauSaisie *&TableauEnCours);
    void InitialiserTableauFocus(bool Actif);
    void InitialiserColonneFocus();
    int AjouterCompteurIndex() { return FCompteurIndex++; }
    int SoustraireCompteurIndex() { return --FCompteurIndex; }
    StructSaisieLigne *CreerStructSaisieLigne(int ARow, int Index);
    void LibererStructSaisieLigne();
    // The row's whole index (0 without a record).
    std::int32_t RecupererIndexSaisieLigne(int ARow) const;
    TTypeLigneCategorie GetTypeLigneCategorie(int ARow);
    void SetTypeLigneCategorie(int ARow, TTypeLigneCategorie Type);
    // Frozen: column 0 hidden; then the warning too.
    bool VerifierTableauFige();
    bool TableauSansMouvement() const;
    void RedimentionnerColonne(int ACol, int Taille);
    bool Rechercher(const QString &ATexte, bool CaseSensitive, bool IgnorerAccent, bool SurlignerResultat);
    bool RechercherSuivant();
    bool RechercherPrecedent();
    void SurlignerTexte(const QString &ATexte, bool CaseSensitive);
    void SupprimerSurlignage();
    void AfficherInfoBulle(TInfoBulle *AInfoBulle, int ACol, int ARow);
    TListInfoBulleCellule &ListInfoBulleCellule() { return *FListInfoBulleCellule; }
    // A copy of the grid, child of AParent, owned by the application.
    TTableauSaisie *DupliquerTableauSaisie(vcl::TWinControl *AParent, bool MasquerDesign);
    void DoAfficherLigneParDefaut(int ARow);
    void DoAfficherLigneCategorieParDefaut(int ARow);

    QString SearchCache() const { return FSearchCache; }
    tms::TFindParams SearchParams() const { return FFindParams; }
    int ScaleValueM() const { return FScaleValueM; }
    int ScaleValueD() const { return FScaleValueD; }

    void Loaded() override;
    void ChangeScale(int m, int d, bool isDpiChange) override;
    void Dispatch(vcl::TMessage &message) override;
    void Notification(rtl::TComponent *component, rtl::TOperation operation) override;

protected:
    void Paint() override;
    void DrawCell(vcl::TCanvas &canvas, int col, int row, vcl::TRect rect, tms::TGridDrawState state) override;
    void DrawCellButton(vcl::TCanvas &canvas, int col, int row, vcl::TRect rect, const QString &caption,
                        tms::TCellButtonState state) override;
    void SelectionChanged() override;
    void DoButtonClick(int col, int row) override;
    void ComboDropDown(int col, int row) override;
    vcl::TCursor GetCellCursor(int col, int row, vcl::TPoint p) override;
    void GetCellColor(int col, int row, tms::TGridDrawState state, vcl::TBrush &brush, vcl::TFont &font) override;
    void GetCellBorder(int col, int row, vcl::TPen &pen, tms::TCellBorders &borders) override;
    void GetCellEditor(int col, int row, tms::TEditorType &editor) override;
    void SelectFirstRow() override;
    void DoAddRowOnPaste(int row) override;
    void RowMoved(int fromRow, int toRow) override;
    void MouseMove(vcl::TShiftState shift, int x, int y) override;
    void KeyDown(vcl::WORD &key, vcl::TShiftState shift) override;

private:
    // The common end of every operation that changes rows; `body` gives the row that
    // becomes current.
    bool OperationLignes(int ACol, const std::function<int()> &body);
    bool Question(const QString &texte) const;
    // NbLigne rows inserted at `position` (read inside the update), then `remplir` with the first.
    bool InsererLignes(int ACol, bool AffMsg, const QString &question, int NbLigne,
                       const std::function<int()> &position, const std::function<void(int)> &remplir);
    int PositionInsertion(bool ApresLigne) const;
    void CollerVerifie(vcl::WORD &key);
    void Calculatrice();
    void SignalerDefilement();
    bool EstLigneCategorie(int ARow);
    void RemoveDataRow(int ARow);

    int fIndexAutoNumberCol = -1;
    TPersoGridLook fPersoLook = glClassic;
    TLookBitButtonTableauSaisie fLookBitButton = lbBleu;
    vcl::TColor fFloatingFooterFontColor = vcl::clWindowText;
    bool fHotKeyAddRow = false;
    bool fHotKeyDeleteRow = false;
    bool fShowEmptyCornerFixedCells = true;
    bool FInternalMessage = true;
    std::int32_t FCompteurIndex = 0;
    int FScaleValueM = 1;
    int FScaleValueD = 1;
    tms::TFindParams FFindParams;
    QString FSearchCache;
    std::unique_ptr<TListInfoBulleCellule> FListInfoBulleCellule;
};

// The entry grid's published properties for form files; once.
void RegisterTableauSaisieClasses();
