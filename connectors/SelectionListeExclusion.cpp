/*
 * One form serves three jobs: picking a client, ticking the folders to exclude, and typing
 * excluded codes. The mode flags, FTabClients and ListeDossiersExclus must be set before the form
 * is shown, because FormShow fills the grid from them. RemplirTableau turns the clients into rows,
 * and MettreAJourListeExclus carries ticks or typed codes back into the list. The exclusion jobs
 * work on a private copy that Rendre writes to the caller's list after mrOk. Hooks installed from
 * outside supply the reconnections, the Quadratus table and, if wanted, another way to run the
 * form.
 */
#include "connectors/SelectionListeExclusion.h"

#include "connectors/GeneralPlugs.h"
#include "connectors/GlobalListeConnecteurs.h"
#include "connectors/GlobalSplash.h"
#include "controls/Outils.h"
#include "controls/OutilsTableau.h"
#include "controls/ValeursControles.h"
#include "controls/VivuRivizo.Edit.h"
#include "controls/VivuRivizo.h"
#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalFenetres.h"
#include "foundation/GlobalTextes.h"
#include "foundation/GlobalTraces.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/StdCtrls.h"

#include <QHash>
#include <QSet>
#include <array>
#include <utility>

using namespace vcl;

namespace {

// The catalogue row of the suite itself.
constexpr int IndiceZELSuite = 20;
// Designed widths of the four columns.
constexpr std::array<int, 4> LargeursColonnes = {40, 67, 175, 120};
// The name column is stretched unless a job chooses another one.
constexpr int ColonneEtireeDefaut = ColNom;

TSelectionListeExclusionModale &Modale()
{
    // Empty until DefinirSelectionListeExclusionModale sets it; Montrer then falls back on
    // ShowModal.
    static TSelectionListeExclusionModale runner;
    return runner;
}

// The reconnections are indexed by the numeric value of TModulePlug, so NombreModulesPlug must
// stay above its highest value. An entry may be empty, and so may the table function: test before
// calling.
struct Crochets {
    std::array<TReconnexionPlug, NombreModulesPlug> reconnexions;
    TTableClientsPlug tableQuadratus;
};
Crochets &LesCrochets()
{
    static Crochets crochets;
    return crochets;
}

// Gives a reference into the shared array, with no bounds check on the module.
const TReconnexionPlug &Reconnexion(TModulePlug Module) { return LesCrochets().reconnexions[std::size_t(Module)]; }

// The active connector, by the mode flags of ParamsPlug.
bool QuadraOd() { return ParamsPlug.ModeQuadraOd; }
bool CegidOd() { return ParamsPlug.ModeCegidOd; }
bool MyUnisoft() { return ParamsPlug.ModeMyUnisoft; }
bool Fulll() { return ParamsPlug.ModeFULLL; }
bool Coala() { return ParamsPlug.ModeCOALA; }
bool Quadratus() { return ParamsPlug.ModeQUADRA; }
bool PGI() { return ParamsPlug.ModePGI; }
bool Pennylane() { return ParamsPlug.ModePennylane; }
// The online connectors whose sign-in token the dialog keeps.
bool ConnecteurEnLigneAvecJeton() { return QuadraOd() || CegidOd() || MyUnisoft(); }

// The search form of a text: accents removed, lower case.
QString FormeRecherche(const QString &Texte) { return SupprimerAccents(Texte).toLower(); }

// How the list compares its codes.
QString Cle(const rtl::TStringList &Liste, const QString &Code)
{
    // A list that ignores case is compared in lower case, so "AB12" and "ab12" share one key.
    // Comparisons with the exclusion list go through this function, so that they follow the list's
    // own rule.
    return Liste.CaseSensitive() ? Code : Code.toLower();
}

// Two entries with the same key become one here, so the set can be smaller than the list.
QSet<QString> ClesListe(const rtl::TStringList &Liste)
{
    QSet<QString> cles;
    for (int i = 0; i < Liste.Count(); ++i)
        cles.insert(Cle(Liste, Liste[i]));
    return cles;
}

// Opens the form as every job does: created with the help context, centred over the active
// form, shown modally; the form goes with the pointer.
std::unique_ptr<TFicheSelectionListeExclusion> CreerFicheSelection(int AideContexte)
{
    // CreerFiche fills a plain pointer, which the unique_ptr then takes over. The job functions
    // keep it until they return, so they can still read the controls after the dialog has closed.
    TFicheSelectionListeExclusion *creee = nullptr;
    CreerFiche(creee, AideContexte, true);
    std::unique_ptr<TFicheSelectionListeExclusion> fiche(creee);
    if (TCustomForm *active = RecupererFicheActive(); active && active != fiche.get())
        CentrerFiche(fiche.get(), active);
    return fiche;
}

TModalResult Montrer(TFicheSelectionListeExclusion &Fiche)
{
    // The runner, when set, replaces the modal loop and its answer is taken as the modal result.
    return Modale() ? Modale()(Fiche) : Fiche.ShowModal();
}

} // namespace

// ====================================================================== the form

TFicheSelectionListeExclusion::TFicheSelectionListeExclusion(rtl::TComponent *owner) : TForm(owner)
{
    // Registration and the handler table precede the reading of the form; the lookups by name need
    // the controls it creates.
    RegisterControlsClasses();
    RegisterPersoEditClasses();
    RegisterTableauSaisieClasses();
    TMethodTable methods;
    methods.Add<TNotifyEvent>(QStringLiteral("FormCreate"), [this](TControl *) { FormCreate(); });
    methods.Add<TNotifyEvent>(QStringLiteral("FormDestroy"), [](TControl *) {});
    methods.Add<TNotifyEvent>(QStringLiteral("FormShow"), [this](TControl *) { FormShow(); });
    methods.Add<TNotifyEvent>(QStringLiteral("CritereRechercheChange"),
                              [this](TControl *) { CritereRechercheChange(); });
    methods.Add<TKeyPressEvent>(QStringLiteral("CritereRechercheKeyPress"),
                                [this](TControl *, QChar &key) { CritereRechercheKeyPress(key); });
    methods.Add<TNotifyEvent>(QStringLiteral("AjouterClick"), [this](TControl *) { AjouterClick(); });
    methods.Add<TNotifyEvent>(QStringLiteral("SupprimerClick"), [this](TControl *) { SupprimerClick(); });
    methods.Add<TNotifyEvent>(QStringLiteral("TableauClick"), [this](TControl *) { TableauClick(); });
    methods.Add<TNotifyEvent>(QStringLiteral("TableauDblClick"), [this](TControl *) { TableauDblClick(); });
    methods.Add<TNotifyEvent>(QStringLiteral("BoutonValiderClick"), [this](TControl *) { BoutonValiderClick(); });
    methods.Add<TNotifyEvent>(QStringLiteral("BoutonChangementSiteClick"),
                              [this](TControl *) { BoutonChangementSiteClick(); });
    ReadFormResource(this, QStringLiteral("SelectionListeExclusion"), methods);
    BarreOutil = FormComponent<TFond>(this, QStringLiteral("BarreOutil"));
    LblCritereRecherche = FormComponent<TLabel>(this, QStringLiteral("LblCritereRecherche"));
    CritereRecherche = FormComponent<TPersoEdit>(this, QStringLiteral("CritereRecherche"));
    Ajouter = FormComponent<TPersoButton>(this, QStringLiteral("Ajouter"));
    Supprimer = FormComponent<TPersoButton>(this, QStringLiteral("Supprimer"));
    BoutonChangementSite = FormComponent<TPersoButton>(this, QStringLiteral("BoutonChangementSite"));
    Tableau = FormComponent<TTableauSaisie>(this, QStringLiteral("Tableau"));
    FondBouton = FormComponent<TFond>(this, QStringLiteral("FondBouton"));
    Fond2 = FormComponent<TFond>(this, QStringLiteral("Fond2"));
    BoutonValider = FormComponent<TPersoButton>(this, QStringLiteral("BoutonValider"));
    BoutonAnnuler = FormComponent<TPersoButton>(this, QStringLiteral("BoutonAnnuler"));
    // Comes last because it works on Tableau, which is null until the lookup above.
    PreparerTableau();
}

TFicheSelectionListeExclusion::~TFicheSelectionListeExclusion() = default;

void TFicheSelectionListeExclusion::PreparerTableau()
{
    // Leaves the grid with its header row alone; data rows arrive with RemplirTableau.
    TTableauSaisie *t = Tableau;
    t->BeginUpdate();
    t->SetColCount(4);
    t->SetFixedCols(0);
    // The view starts at the first column now that none is fixed.
    t->SetLeftCol(0);
    t->SetRowCount(1);
    t->SetFixedRows(1);
    t->SetDefaultRowHeight(24);
    t->SetOptions(t->Options() | tms::goRowSelect);
    t->SetScrollBars(tms::ssVertical);
    t->Appearance().Bands.Active = true;
    const std::array<const char *, 4> entetes = {"Sél.", "Code", "Nom", "Ville"};
    for (int c = 0; c < 4; ++c) {
        // One pass sets width, title and access for a column. Only the tick column can be edited,
        // so codes and names cannot be changed in the grid.
        t->SetColWidths(c, LargeursColonnes[std::size_t(c)]);
        t->Columns(c).Header = QString::fromUtf8(entetes[std::size_t(c)]);
        t->SetCells(c, 0, t->Columns(c).Header);
        t->Columns(c).ReadOnly = c != ColSelection;
    }
    t->EndUpdate();
    t->SetColumnSize(tms::TColumnSize{true, ColonneEtireeDefaut});
    // The lambda keeps a pointer to this form, so the grid must not outlive it.
    t->OnGridHint = [this](tms::TAdvStringGrid *, int col, int row, QString &hint) { TableauGridHint(col, row, hint); };
    t->SetShowHint(true);
}

rtl::TStringList *TFicheSelectionListeExclusion::Copier(const rtl::TStringList &Liste)
{
    // The form owns the copy, and a second call destroys the first one. The case rule is copied
    // too, so Cle builds the same keys as it would for the caller's list.
    FListePropre = std::make_unique<rtl::TStringList>();
    FListePropre->SetCaseSensitive(Liste.CaseSensitive());
    FListePropre->AddStrings(Liste.ToStringList());
    return FListePropre.get();
}

void TFicheSelectionListeExclusion::Rendre(rtl::TStringList &Liste) const
{
    // Needs a list made by Copier beforehand. Clearing first makes removed codes disappear from
    // the caller's list as well.
    Liste.Clear();
    Liste.AddStrings(FListePropre->ToStringList());
}

bool TFicheSelectionListeExclusion::CodeExiste(const QString &Code) const
{
    // Case is ignored here whatever the exclusion list's own setting, so "a1" is found when "A1"
    // is present.
    for (const StrucDossierPlug &d : FTabClients)
        if (d.Code.compare(Code, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TFicheSelectionListeExclusion::FormCreate()
{
    // Outside the suite, and as long as the user has not already chosen to go on, the cancel
    // button reads "IGNORER" and answers mrIgnore. AfficherSelectionClient treats that answer like
    // mrCancel.
    if (ParamsPlug.ContinuerTraitement || EstApplication(IndiceZELSuite))
        return;
    BoutonAnnuler->SetCaption(QStringLiteral("IGNORER"));
    BoutonAnnuler->SetModalResult(mrIgnore);
}

void TFicheSelectionListeExclusion::FormShow()
{
    // For the three online connectors the current token is remembered, so that
    // BoutonChangementSiteClick can put it back after a failed reconnection. The tests form a
    // chain, so the first active mode decides.
    if (QuadraOd()) {
        JetonEnCours = ParamsPlug.JetonQuadraOd;
        BoutonChangementSite->SetHint(QStringLiteral("Se reconnecter à Quadra On Demand ou changer d'utilisateur"));
    } else if (CegidOd()) {
        JetonEnCours = ParamsPlug.JetonCegidOd;
        BoutonChangementSite->SetHint(QStringLiteral("Se reconnecter à Cegid On Demand ou changer d'utilisateur"));
    } else if (MyUnisoft()) {
        JetonEnCours = ParamsPlug.JetonMyUnisoft;
        BoutonChangementSite->SetHint(QStringLiteral("Se reconnecter à My Unisoft ou changer d'utilisateur"));
    } else if (Fulll()) {
        BoutonChangementSite->SetHint(QStringLiteral("Changer d'utilisateur"));
    } else if (Quadratus()) {
        BoutonChangementSite->SetHint(QStringLiteral("Recharger la liste des Clients Quadra"));
    } else if (Pennylane()) {
        BoutonChangementSite->SetHint(
            QStringLiteral("Se reconnecter à Pennylane ou changer d'utilisateur ou de cabinet"));
    }
    // The first fill waits for the show because the job functions set flags and clients after the
    // form has been created.
    Reconstruire();
    BoutonChangementSite->SetVisible(QuadraOd() || CegidOd() || Quadratus() || MyUnisoft() || Pennylane());
}

void TFicheSelectionListeExclusion::Reconstruire()
{
    // Raz makes RemplirTableau empty the grid before filling it. It is reset afterwards, so that a
    // later direct call keeps the rows in place.
    Raz = true;
    RemplirTableau();
    Raz = false;
}

// Fills the grid from FTabClients. With Raz set it starts from an empty grid; without it, the
// typed exclusion mode keeps its rows and merely counts them again.
void TFicheSelectionListeExclusion::RemplirTableau()
{
    // The ticks of the rows shown so far survive the rebuild. The online connectors skip
    // this when a client is picked (no ticks there), but never while ticks are edited.
    if (!ConnecteurEnLigneAvecJeton() || FModeExclusion)
        MettreAJourListeExclus(false);

    TTableauSaisie *t = Tableau;
    t->BeginUpdate();
    // The rows go only now, after their ticks have been copied to the list; the other way round,
    // the ticks would be lost.
    if (Raz)
        DefinirNombreLignes(t, 0, false);
    // These connectors show the Siret in the fourth column, so both the column's title and its
    // header cell change.
    if (QuadraOd() || MyUnisoft()) {
        t->Columns(ColVille).Header = QStringLiteral("Siret");
        t->SetCells(ColVille, 0, t->Columns(ColVille).Header);
    }

    // In the typed exclusion mode the field holds a code to add, not a filter, so the criterion
    // stays empty and every folder passes.
    QString critere;
    if (!FModeSaisieExclusion)
        critere = FormeRecherche(LireTexteControle(CritereRecherche));
    const bool avecVille = !QuadraOd();
    const bool siret = QuadraOd() || MyUnisoft();
    // The keys are gathered once, so each row's tick costs one lookup. They are read after the
    // list was brought up to date, so ticks made a moment ago are included.
    const QSet<QString> exclus = FModeExclusion && !FModeSaisieExclusion && ListeDossiersExclus
                                     ? ClesListe(*ListeDossiersExclus)
                                     : QSet<QString>();

    // Holds positions in FTabClients rather than copies of the folders.
    std::vector<std::size_t> passants;
    passants.reserve(FTabClients.size());
    for (std::size_t i = 0; i < FTabClients.size(); ++i) {
        const StrucDossierPlug &d = FTabClients[i];
        // Accents and case do not count on either side: the criterion "hele" finds a client named
        // "Hélène". An empty criterion lets everything through.
        if (critere.isEmpty() || FormeRecherche(d.Code).contains(critere) || FormeRecherche(d.Nom).contains(critere) ||
            (avecVille && FormeRecherche(d.Ville).contains(critere)))
            passants.push_back(i);
    }

    int compte = 0;
    if (FModeSaisieExclusion) {
        for (std::size_t i : passants) {
            if (Raz) {
                // New rows go above the footers, at the end of the data.
                const int row = t->RowCount() - t->FixedFooters();
                t->InsertRows(row, 1);
                EcrireObjetCellule(t, ColCode, row,
                                   tms::TCellObject::Owned(std::make_unique<StrucDossierPlug>(FTabClients[i])));
                EcrireCellule(t, ColCode, row, FTabClients[i].Code);
            }
            // With no filter, folder i sits on row i + 1, below the header. The bound matters
            // after a deletion: with three folders and two rows left, RowCount is 3, so rows 1 and
            // 2 are counted and row 3 is not read.
            const int row = int(i) + 1;
            if (row < t->RowCount() && !LireCellule(t, ColCode, row).isEmpty())
                ++compte;
        }
    } else {
        // The rows go in at once; a few thousand folders are filled in one pass.
        int row = t->RowCount() - t->FixedFooters();
        // All rows are inserted in one call, then filled by the loop. An empty result inserts
        // none, and the check on compte handles that case.
        t->InsertRows(row, int(passants.size()));
        for (std::size_t i : passants) {
            const StrucDossierPlug &d = FTabClients[i];
            // The tick column gets its boxes only when folders are being excluded; the box starts
            // ticked if the code's key is in the list.
            if (FModeExclusion)
                t->AddCheckBox(ColSelection, row, exclus.contains(ListeDossiersExclus ? Cle(*ListeDossiersExclus, d.Code)
                                                                                      : d.Code));
            // Each row carries its own copy: the table moves when it grows or is reloaded.
            EcrireObjetCellule(t, ColCode, row, tms::TCellObject::Owned(std::make_unique<StrucDossierPlug>(d)));
            EcrireCellule(t, ColCode, row, d.Code);
            EcrireCellule(t, ColNom, row, d.Nom);
            // The cell follows the header chosen above: Siret for two connectors, town for the
            // others.
            EcrireCellule(t, ColVille, row, siret ? d.Siret : d.Ville);
            ++compte;
            ++row;
        }
    }

    // Filling the grid must not count as a change made by the user.
    t->SetModified(false);
    // A typed client code needs some text, and a list to pick from needs at least one row. The
    // typed exclusion mode leaves the button alone, so an emptied list can still be validated.
    if (FModeSaisieSelection)
        // A typed code: nothing to validate until one is typed.
        BoutonValider->SetEnabled(!LireTexteControle(CritereRecherche).isEmpty());
    else if (!FModeSaisieExclusion)
        BoutonValider->SetEnabled(compte > 0);
    if (compte == 0)
        DefinirNombreLignes(t, 0, false);
    t->EndUpdate();

    // This runs at each fill, so the title set here replaces the one given when the form was
    // prepared.
    if (Fulll()) {
        SetCaption(QStringLiteral("Sélection d'un dossier"));
        BoutonChangementSite->SetCaption(QStringLiteral("SE RECONNECTER"));
    } else if (Quadratus()) {
        BoutonChangementSite->SetCaption(QStringLiteral("RECHARGER"));
    } else if (Pennylane()) {
        BoutonChangementSite->SetCaption(QStringLiteral("SE RECONNECTER"));
    }
}

// Brings the list in line with the visible rows, leaving alone the codes a filter hides. With A
// and B in the list, B shown unticked and C shown ticked, B is removed and C added: the list
// becomes A, C.
void TFicheSelectionListeExclusion::MettreAJourListeExclus(bool Final)
{
    if (!ListeDossiersExclus)
        return;
    rtl::TStringList &liste = *ListeDossiersExclus;
    TTableauSaisie *t = Tableau;
    QSet<QString> vus, retires;
    QStringList ajouts;
    // Kept current during the loop, so a code ticked on two rows is appended once.
    QSet<QString> presents = ClesListe(liste);
    for (int row = t->FirstDataRow(); row <= t->LastDataRow(); ++row) {
        const QString code = LireCellule(t, ColCode, row);
        if (code.isEmpty())
            continue;
        const QString cle = Cle(liste, code);
        vus.insert(cle);
        // In the typed exclusion mode there are no boxes: having a row is what makes a code
        // excluded.
        bool coche = FModeSaisieExclusion;
        if (!FModeSaisieExclusion) {
            coche = LireCocheCellule(t, ColSelection, row);
            // An unticked row matters only if its code was in the list; otherwise there is nothing
            // to remove.
            if (!coche && presents.contains(cle)) {
                retires.insert(cle);
                presents.remove(cle);
            }
        }
        if (coche && !presents.contains(cle)) {
            ajouts.append(code);
            presents.insert(cle);
            retires.remove(cle);
        }
    }
    // In the typed mode the rows show the whole list, so a code with no row was deleted by the
    // user. This is left to the final call; during editing, missing rows remove nothing.
    if (Final && FModeSaisieExclusion)
        for (int i = 0; i < liste.Count(); ++i)
            if (!vus.contains(Cle(liste, liste[i])))
                retires.insert(Cle(liste, liste[i]));
    // With no difference, the list is not rewritten.
    if (retires.isEmpty() && ajouts.isEmpty())
        return;
    // Rebuilt in one pass: the kept codes keep their order, the new ones follow.
    QStringList gardes;
    for (int i = 0; i < liste.Count(); ++i)
        if (!retires.contains(Cle(liste, liste[i])))
            gardes.append(liste[i]);
    liste.Clear();
    liste.AddStrings(gardes);
    liste.AddStrings(ajouts);
}

void TFicheSelectionListeExclusion::CritereRechercheChange()
{
    // One field, three uses: a code to validate only switches the button; a code to exclude leaves
    // the rows in place; a search rebuilds them from the filter.
    if (FModeSaisieSelection)
        BoutonValider->SetEnabled(!LireTexteControle(CritereRecherche).isEmpty());
    else if (FModeSaisieExclusion)
        RemplirTableau();
    else
        Reconstruire();
}

void TFicheSelectionListeExclusion::CritereRechercheKeyPress(QChar &Key)
{
    // Enter validates in the typed client mode only; elsewhere the key goes on unchanged.
    if (!FModeSaisieSelection || Key != QChar(u'\r'))
        return;
    Key = QChar();
    // An empty code has disabled the button, and Enter must not get around that.
    if (BoutonValider->Enabled())
        BoutonValider->Click();
}

void TFicheSelectionListeExclusion::AjouterClick()
{
    const QString code = LireTexteControle(CritereRecherche);
    if (code.isEmpty())
        return;
    // The check comes before any change, so a refused code leaves both the table and the grid as
    // they were.
    if (CodeExiste(code)) {
        AfficherAvertissement(QStringLiteral("Ce dossier est déjà dans la liste !"));
        return;
    }
    StrucDossierPlug dossier;
    dossier.Code = code;
    FTabClients.push_back(dossier);
    // The row is added by hand because RemplirTableau, called without Raz, inserts none in this
    // mode; it then only refreshes the count.
    const int row = AjouterLignesGrille(Tableau, ColCode, 1, false);
    EcrireObjetCellule(Tableau, ColCode, row, tms::TCellObject::Owned(std::make_unique<StrucDossierPlug>(dossier)));
    EcrireCellule(Tableau, ColCode, row, code);
    RemplirTableau();
}

void TFicheSelectionListeExclusion::SupprimerClick()
{
    // Only grid rows are removed here. The codes leave the exclusion list when the dialog is
    // validated, through MettreAJourListeExclus(true).
    SupprimerLignesSelectionnees(Tableau, ColCode, false, 0);
    RemplirTableau();
    // The field takes the code of the row now selected, as after a click.
    TableauClick();
}

void TFicheSelectionListeExclusion::TableauClick()
{
    // Puts the chosen code in the entry field; a click on the header or on an empty grid changes
    // nothing.
    if (FModeSaisieExclusion && Tableau->IsDataRow(Tableau->Row()))
        EcrireValeurControle(CritereRecherche, LireCellule(Tableau, ColCode, Tableau->Row()));
}

void TFicheSelectionListeExclusion::TableauDblClick()
{
    // Only a folder's row picks it (not the header, not an empty grid).
    if (!FModeExclusion && Tableau->IsDataRow(Tableau->Row()) && BoutonValider->Enabled())
        SetModalResult(mrOk);
}

void TFicheSelectionListeExclusion::TableauGridHint(int ACol, int ARow, QString &Hint)
{
    // Cleared first, so no hint appears for the other columns, the header or a code that fits.
    Hint.clear();
    if (ACol != ColCode || !Tableau->IsDataRow(ARow))
        return;
    // The full folder is read from the object attached to the code cell; a row without one gets no
    // hint.
    const auto *dossier = Tableau->ObjectAs<StrucDossierPlug>(ColCode, ARow);
    if (!dossier)
        return;
    TCanvas &canvas = Tableau->Canvas();
    // Text width depends on the canvas font, so the grid's font is set before measuring.
    canvas.Font().Assign(Tableau->Font());
    // Five pixels are kept as a margin: in a column 67 wide, a code of 63 pixels gets a hint and
    // one of 62 does not.
    if (canvas.TextWidth(dossier->Code) > Tableau->ColWidths(ColCode) - 5)
        Hint = dossier->Code;
}

void TFicheSelectionListeExclusion::BoutonValiderClick()
{
    // Only a typed code needs this check: in the picking list, excluded clients were left out
    // before the form was shown.
    if (!FModeSaisieSelection || !ListeDossiersExclus)
        return;
    const QString code = LireTexteControle(CritereRecherche);
    if (ClesListe(*ListeDossiersExclus).contains(Cle(*ListeDossiersExclus, code))) {
        AfficherInformation(QStringLiteral("Ce code est exclus de la liste des dossiers autorisés !"));
        // The click goes no further: the dialog stays open.
        throw rtl::EAbort(QString());
    }
}

bool TFicheSelectionListeExclusion::RelireDossiers(TModulePlug Module, ArrayDossierPlug &Table, bool AvecSplash)
{
    // Without a module the table is left as it was and the answer is false.
    TDataModuleConnexionPlug *module = ModulePlug(Module);
    if (!module) {
        EcrireLog(QStringLiteral("TFicheSelectionListeExclusion.BoutonChangementSiteClick - aucun module"));
        return false;
    }
    bool lue = false;
    // The folders are read only if the list of clients was, since they are built from it.
    // Everything is captured by reference, so the lambda must have finished before this method
    // returns.
    const auto lire = [&] {
        rtl::TStringList liste;
        lue = module->RecupererListeClients(liste, false) && module->RecupererTabClients(liste, Table);
    };
    if (AvecSplash)
        ExecuterAvecSplash(lire, 2);
    else
        lire();
    return lue;
}

void TFicheSelectionListeExclusion::BoutonChangementSiteClick()
{
    EcrireLog(QStringLiteral("TFicheSelectionListeExclusion.BoutonChangementSiteClick - Deb"));
    // The pointer to member names the token's field in ParamsPlug, which lets one loop serve the
    // three online connectors.
    struct EnLigne {
        bool actif;
        TModulePlug module;
        QString StructParamsPlug::*jeton;
    };
    const EnLigne enLigne[] = {
        {QuadraOd(), TModulePlug::QuadraOd, &StructParamsPlug::JetonQuadraOd},
        {CegidOd(), TModulePlug::CegidOd, &StructParamsPlug::JetonCegidOd},
        {MyUnisoft(), TModulePlug::MyUnisoft, &StructParamsPlug::JetonMyUnisoft},
    };
    bool traite = false;
    for (const EnLigne &c : enLigne) {
        if (!c.actif)
            continue;
        // Set even when the reconnection then fails, so that the Quadratus and Pennylane branches
        // are skipped.
        traite = true;
        const TReconnexionPlug &reconnecter = Reconnexion(c.module);
        // A connector with no reconnection installed is handled like a failed sign-in.
        if (reconnecter && reconnecter()) {
            FTabClients.clear();
            RelireDossiers(c.module, FTabClients, false);
            // An empty token does not replace the remembered one, which remains available for a
            // later failure.
            if (!(ParamsPlug.*c.jeton).isEmpty())
                JetonEnCours = ParamsPlug.*c.jeton;
        } else {
            // A failed sign-in leaves the rows and the former token.
            ParamsPlug.*c.jeton = JetonEnCours;
        }
        break;
    }
    if (!traite && Quadratus()) {
        ArrayDossierPlug locale;
        // The installed function gives access to a table kept elsewhere, and clearing and reading
        // then change that table itself. Without it a local one is used. Either way the form works
        // on its own copy.
        ArrayDossierPlug &table = LesCrochets().tableQuadratus ? LesCrochets().tableQuadratus() : locale;
        table.clear();
        RelireDossiers(TModulePlug::Quadra, table, true);
        FTabClients = table;
    } else if (!traite && Pennylane()) {
        // The reading follows a successful reconnection only; otherwise the folders held by the
        // form are kept.
        const TReconnexionPlug &reconnecter = Reconnexion(TModulePlug::Pennylane);
        if (reconnecter && reconnecter())
            RelireDossiers(TModulePlug::Pennylane, FTabClients, true);
    }
    // With no folder at hand the grid is not rebuilt, so the rows already shown stay.
    if (!FTabClients.empty())
        Reconstruire();
    EcrireLog(QStringLiteral("TFicheSelectionListeExclusion.BoutonChangementSiteClick - Fin"));
}

// ====================================================================== the three jobs

bool AfficherSelectionClient(int AideContexte, const ArrayDossierPlug &Clients, QString &Code)
{
    EcrireLog(QStringLiteral("AfficherSelectionClient - Deb"));
    const auto fiche = CreerFicheSelection(AideContexte);
    // The list belongs to the form and is filled here, not copied from the caller; this job gives
    // no list back.
    fiche->FListePropre = std::make_unique<rtl::TStringList>();
    fiche->ListeDossiersExclus = fiche->FListePropre.get();
    // The three online connectors start with an empty list, so none of their clients is filtered
    // out below.
    if (!ConnecteurEnLigneAvecJeton())
        ChargerListeDossiersExclus(*fiche->ListeDossiersExclus);
    const QSet<QString> exclus = ClesListe(*fiche->ListeDossiersExclus);
    // Excluded clients are dropped before the form shows, so they cannot be found by a search
    // either.
    for (const StrucDossierPlug &d : Clients)
        if (!exclus.contains(Cle(*fiche->ListeDossiersExclus, d.Code)))
            fiche->FTabClients.push_back(d);
    fiche->FModeExclusion = false;
    fiche->FModeSaisieExclusion = false;
    fiche->SetCaption(QStringLiteral("Recherche d'un client"));
    // A code is typed when folder lists are switched off, except for FULLL, or when PGI or COALA
    // supplied no client. The test looks at the clients received, before exclusions: if all of
    // them are excluded, the list is still used and is empty.
    fiche->FModeSaisieSelection = (ParamsPlug.UtiliserListeDossiers == 0 && !Fulll()) ||
                                  ((PGI() || Coala()) && Clients.empty());

    TTableauSaisie *t = fiche->Tableau;
    if (fiche->FModeSaisieSelection) {
        fiche->LblCritereRecherche->SetCaption(QStringLiteral("Code"));
        // The height is read first, then the form shrinks by that much once the grid is hidden.
        const int hauteur = t->Height();
        t->SetVisible(false);
        fiche->SetClientHeight(fiche->ClientHeight() - hauteur);
    } else {
        // Picking one client needs no tick, so that column goes; the connector then decides which
        // others stay.
        t->HideColumn(ColSelection);
        if (QuadraOd() || Fulll() || Coala()) {
            t->SetColWidths(ColNom, LargeursColonnes[ColNom]);
            t->SetColumnSize(tms::TColumnSize{true, ColCode});
            t->HideColumn(ColVille);
        } else if (CegidOd()) {
            t->SetColWidths(ColNom, LargeursColonnes[ColNom]);
            t->SetColumnSize(tms::TColumnSize{true, ColSelection});
            t->HideColumn(ColVille);
        } else if (MyUnisoft()) {
            t->SetColumnSize(tms::TColumnSize{true, ColNom});
        }
    }

    bool resultat = false;
    // FormShow fills the grid during this call, so the settings above have to be complete by now.
    const TModalResult reponse = Montrer(*fiche);
    if (reponse == mrOk) {
        if (fiche->FModeSaisieSelection) {
            Code = LireTexteControle(fiche->CritereRecherche);
            // A typed code comes with no name, so the code stands in for it.
            ParamsPlug.NomDossierPlug = Code;
        } else {
            FermerRequetesPlug();
            const int row = t->Row();
            Code = LireCellule(t, ColCode, row);
            // RemplirTableau put the Siret in the ColVille cells for this connector, so it is read
            // from there.
            if (QuadraOd())
                ParamsPlug.SiretQuadraOd = LireCellule(t, ColVille, row);
            ParamsPlug.NomDossierPlug = LireCellule(t, ColNom, row);
        }
        resultat = true;
    }
    // Cancelling lets the processing go on without a client. FormCreate reads the same flag, so a
    // later form keeps its ordinary cancel button.
    if (reponse == mrCancel || reponse == mrIgnore)
        ParamsPlug.ContinuerTraitement = true;
    EcrireLog(QStringLiteral("AfficherSelectionClient - Fin"));
    return resultat;
}

bool AfficherSelectionDossiersAExclure(int AideContexte, const ArrayDossierPlug &Clients, rtl::TStringList &Liste)
{
    const auto fiche = CreerFicheSelection(AideContexte);
    // All clients are shown, including those already excluded, because each needs a box that can
    // be unticked.
    fiche->FTabClients = Clients;
    fiche->ListeDossiersExclus = fiche->Copier(Liste);
    fiche->FModeExclusion = true;
    fiche->FModeSaisieExclusion = false;
    fiche->SetCaption(QStringLiteral("Sélection des dossiers à exclure"));
    if (Coala() || CegidOd() || MyUnisoft()) {
        fiche->Tableau->SetColumnSize(tms::TColumnSize{true, ColNom});
        fiche->Tableau->HideColumn(ColVille);
    }
    // Any answer but mrOk leaves the caller's list untouched, since only the copy was edited.
    if (Montrer(*fiche) != mrOk)
        return false;
    // The ticks of the rows on screen are collected one last time. With false, codes that have no
    // row stay excluded, for instance one that a search is hiding.
    fiche->MettreAJourListeExclus(false);
    fiche->Rendre(Liste);
    return true;
}

bool AfficherSaisieListeExclusion(int AideContexte, const ArrayDossierPlug &, rtl::TStringList &Liste)
{
    const auto fiche = CreerFicheSelection(AideContexte);
    // The rows come from the list itself, so the clients received are not used.
    fiche->ListeDossiersExclus = fiche->Copier(Liste);
    EcrireLigneLog(QStringLiteral("AfficherSaisieListeExclusion - ListeDossiersExclus"), Liste.DelimitedText());
    for (int i = 0; i < Liste.Count(); ++i) {
        StrucDossierPlug dossier;
        dossier.Code = Liste[i];
        fiche->FTabClients.push_back(dossier);
    }
    // Both flags are needed: the first marks an exclusion job, the second says that rows, not
    // ticks, make up the list.
    fiche->FModeExclusion = true;
    fiche->FModeSaisieExclusion = true;
    fiche->SetCaption(QStringLiteral("Saisie des dossiers à exclure"));
    fiche->LblCritereRecherche->SetCaption(QStringLiteral("Code"));
    fiche->Ajouter->SetVisible(true);
    fiche->Supprimer->SetVisible(true);
    TTableauSaisie *t = fiche->Tableau;
    t->SetColWidths(ColNom, LargeursColonnes[ColNom]);
    t->SetColumnSize(tms::TColumnSize{true, ColSelection});
    // Only the code column remains, as a typed entry has neither name nor town.
    t->HideColumn(ColSelection);
    t->HideColumn(ColNom);
    t->HideColumn(ColVille);
    // The grid is filled again when the form shows. Each rebuild empties it first, so the rows are
    // not doubled.
    fiche->Reconstruire();
    if (Montrer(*fiche) != mrOk)
        return false;
    // True makes deleted rows count: a code that no longer has a row leaves the list.
    fiche->MettreAJourListeExclus(true);
    fiche->Rendre(Liste);
    return true;
}

void InstallerSelectionListeExclusion()
{
    // The two exclusion jobs are handed over as functions, so their callers need not know this
    // form. AfficherSelectionClient is not registered here.
    DefinirSaisieListeExclusion(AfficherSaisieListeExclusion);
    DefinirSelectionDossiersAExclure(AfficherSelectionDossiersAExclure);
}

TSelectionListeExclusionModale DefinirSelectionListeExclusionModale(TSelectionListeExclusionModale Runner)
{
    // Giving back the former runner lets a caller put it back afterwards; an empty one restores
    // ShowModal.
    return std::exchange(Modale(), std::move(Runner));
}

TReconnexionPlug DefinirReconnexionPlug(TModulePlug Module, TReconnexionPlug Reconnexion)
{
    // Replaces the entry of one module and leaves the others. An empty function removes the
    // reconnection.
    return std::exchange(LesCrochets().reconnexions[std::size_t(Module)], std::move(Reconnexion));
}

TTableClientsPlug DefinirTableClientsQuadratus(TTableClientsPlug Table)
{
    // The table this function gives access to must outlive the call, as the reload clears it and
    // fills it in place.
    return std::exchange(LesCrochets().tableQuadratus, std::move(Table));
}
