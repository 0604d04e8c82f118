// The excluded-folders dialog worked through its modal seam over real forms: the search
// without accents or case (and without the town for Quadra On Demand), ticks kept across
// searches over a few thousand folders, the result of each job, the typed client and its
// refusal of an excluded code, IGNORER, the typed exclusion list, the reconnect hooks, the
// code hint, and the catalogue's editors reaching the dialog.
#include "connectors/GlobalListeConnecteurs.h"
#include "connectors/SelectionListeExclusion.h"
#include "controls/OutilsTableau.h"
#include "controls/ValeursControles.h"
#include "controls/VivuRivizo.Edit.h"
#include "controls/VivuRivizo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Caret.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/connectors/connecteur_factice.h"
#include "tests/connectors/selection_scriptee.h"

#include <QCoreApplication>
#include <functional>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

// The second pass handles what the handlers of the first pass posted and may have left pending.
void Pump()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Builds one folder from UTF-8 texts. Town and SIRET may be left out and are then empty.
StrucDossierPlug Dossier(const char *code, const char *nom, const char *ville = "", const char *siret = "")
{
    StrucDossierPlug d;
    d.Code = QString::fromUtf8(code);
    d.Nom = QString::fromUtf8(nom);
    d.Ville = QString::fromUtf8(ville);
    d.Siret = QString::fromUtf8(siret);
    return d;
}

// n folders "D0000".. with a name and a town each.
ArrayDossierPlug Milliers(int n)
{
    ArrayDossierPlug t;
    for (int i = 0; i < n; ++i) {
        StrucDossierPlug d;
        // Padded to four digits, so 7 gives "D0007"; from 10000 on the codes would grow to five
        // digits.
        d.Code = QStringLiteral("D%1").arg(i, 4, 10, QChar(u'0'));
        d.Nom = QStringLiteral("Société %1").arg(i);
        // Even numbers are in Nîmes and odd ones in Lyon, so a search by town shows half of the
        // folders.
        d.Ville = i % 2 ? QStringLiteral("Lyon") : QStringLiteral("Nîmes");
        t.push_back(d);
    }
    return t;
}

// Turns the list into a Qt list, so that a whole list, order included, is compared in one check.
QStringList Liste(const rtl::TStringList &l) { return l.ToStringList(); }

// A module whose folder list is scripted.
class ModuleDossiers : public ConnecteurFactice {
public:
    using ConnecteurFactice::ConnecteurFactice;
    // One table shared by all instances, because a test has no hold on the modules its factories
    // create. It outlives the test, which is why the teardown clears it.
    static ArrayDossierPlug &Table()
    {
        static ArrayDossierPlug t;
        return t;
    }
    // Gives a single dummy entry and succeeds whatever the flag; the folders that the tests check
    // come from RecupererTabClients.
    bool RecupererListeClients(rtl::TStringList &Liste, bool) override
    {
        Liste.Add(QStringLiteral("x"));
        return true;
    }
    // Copies the scripted table out and reports failure when it is empty, so a test has to fill
    // the table before it expects a reload to work.
    bool RecupererTabClients(rtl::TStringList &, ArrayDossierPlug &TabClients) override
    {
        TabClients = Table();
        return !TabClients.empty();
    }
};

// Replaces the dialog's modal run by a function of the test's own. A test assigns script, calls
// one of the Afficher functions, and script then works the real form and closes it through its
// buttons.
class SelectionTest : public ConnecteursTest {
protected:
    void SetUp() override
    {
        ConnecteursTest::SetUp();
        // Both connectors that may go without folder lists use them here.
        ParamsPlug.CoalaUtiliserListeDossiers = 1;
        ParamsPlug.CegidQuadratusUtiliserListeDossiers = 1;
        // Starts as true; the test on cancelling sets it to false to see the dialog turn it back
        // on.
        ParamsPlug.ContinuerTraitement = true;
        // The former seam is kept for the teardown. At this point script is still empty, so a test
        // must assign it before it opens the dialog.
        formerModal = DefinirSelectionListeExclusionModale(zeltest::SelectionScriptee(script));
    }
    void TearDown() override
    {
        // The seam, hooks and shared table outlive a test, and some of the hooks capture its local
        // variables, so they are all put back before the forms and the base set-up go.
        DefinirSelectionListeExclusionModale(formerModal);
        for (int i = 0; i < NombreModulesPlug; ++i)
            DefinirReconnexionPlug(TModulePlug(i), nullptr);
        DefinirTableClientsQuadratus(nullptr);
        DefinirSaisieListeExclusion(nullptr);
        DefinirSelectionDossiersAExclure(nullptr);
        ModuleDossiers::Table().clear();
        ResetForms();
        ResetCaret();
        Pump();
        ConnecteursTest::TearDown();
    }

    // Codes of the rows on view, in grid order. Rows filtered out by a search are missing, which
    // is how the tests see what a search shows.
    static QStringList Codes(TFicheSelectionListeExclusion &f)
    {
        QStringList codes;
        for (int r = f.Tableau->FirstDataRow(); r <= f.Tableau->LastDataRow(); ++r)
            codes << LireCellule(f.Tableau, ColCode, r);
        return codes;
    }
    // Row of a code among those on view, or -1 when it is absent or filtered out. The comparison
    // is exact: "d2999" would not find the row "D2999".
    static int Ligne(TFicheSelectionListeExclusion &f, const QString &code)
    {
        for (int r = f.Tableau->FirstDataRow(); r <= f.Tableau->LastDataRow(); ++r)
            if (LireCellule(f.Tableau, ColCode, r) == code)
                return r;
        return -1;
    }
    // Writes the search text as a user's entry would change it, then lets pending events run so
    // that the grid can be read straight afterwards.
    static void Chercher(TFicheSelectionListeExclusion &f, const QString &texte)
    {
        EcrireValeurControle(f.CritereRecherche, texte);
        Pump();
    }
    // Ticks a folder that has to be on view at that moment. A failed ASSERT leaves only this
    // helper: the calling script goes on, with the failure recorded.
    static void Cocher(TFicheSelectionListeExclusion &f, const QString &code, bool etat)
    {
        const int r = Ligne(f, code);
        // Row 0 holds the headers, so a data row is at least 1; the -1 of a code that isn't shown
        // fails here as well.
        ASSERT_GE(r, 1) << code.toStdString() << " is not shown";
        f.Tableau->SetCheckBoxState(ColSelection, r, etat);
    }
    // A click as the mouse makes it: false when the handler aborted it.
    static bool Cliquer(TPersoButton *b)
    {
        try {
            b->Click();
        } catch (const rtl::EAbort &) {
            // Only EAbort counts as a refusal. Any other exception goes through and fails the
            // test.
            return false;
        }
        return true;
    }
    // The folder's row becomes current and the dialog is validated.
    static void Choisir(TFicheSelectionListeExclusion &f, const QString &code)
    {
        const int r = Ligne(f, code);
        ASSERT_GE(r, 1);
        // The dialog takes the current row as the pick, so the cell has to be moved before the
        // click.
        f.Tableau->GotoCell(ColCode, r);
        EXPECT_TRUE(Cliquer(f.BoutonValider));
    }
    static void Activer(const char *code) { ConnecteursTest::Activer(code); }

    // What the test does in the dialog. Tests that open it several times assign it again before
    // each opening, and its captures must still be alive when the dialog runs.
    std::function<void(TFicheSelectionListeExclusion &)> script;
    TSelectionListeExclusionModale formerModal;
};

} // namespace

// Each row activates a connector, searches, notes the codes on view and cancels, so the table of
// folders serves all rows unchanged.
TEST_F(SelectionTest, SearchIgnoresAccentsAndCaseAndSkipsTheTownForQuadraOnDemand)
{
    // "é" is found in A1 by ETUDE, in B2 by Café, in é4 by the code and in C3 only by the town
    // Évreux, so C3 drops out when the town isn't searched. F5 has no e in any field and shows
    // that the filter does leave rows out.
    const ArrayDossierPlug dossiers = {
        Dossier("A1", "ETUDE DURAND", "Paris"), Dossier("B2", "Café Noël", "Lyon"),
        Dossier("C3", "SARL Martin", "Évreux"), Dossier("é4", "Bar", "Lyon"),
        Dossier("F5", "Bistrot", "Nancy"),
    };
    struct Row {
        const char *connecteur;
        const char *critere;
        QStringList attendus;
    } rows[] = {
        {"COALA", "", {"A1", "B2", "C3", "é4", "F5"}},
        {"COALA", "é", {"A1", "B2", "C3", "é4"}}, // code, name, capital E, town
        {"COALA", "  NOEL ", {"B2"}},
        {"COALA", "evreux", {"C3"}},
        {"COALA", "E4", {"é4"}},
        {"QUADRAOD", "é", {"A1", "B2", "é4"}}, // no town with Quadra On Demand
        {"QUADRAOD", "evreux", {}},
        {"COALA", "zzz", {}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.connecteur) + " / " + r.critere);
        Activer(r.connecteur);
        QStringList montres;
        bool valider = true;
        script = [&](TFicheSelectionListeExclusion &f) {
            Chercher(f, QString::fromUtf8(r.critere));
            montres = Codes(f);
            // Read before the form is cancelled: with no row on view, as for "zzz", the button
            // must be disabled.
            valider = f.BoutonValider->Enabled();
            f.BoutonAnnuler->Click();
        };
        QString code;
        // The script cancels in each row, so false is the right answer here and code isn't used.
        EXPECT_FALSE(AfficherSelectionClient(1002, dossiers, code));
        EXPECT_EQ(montres, r.attendus);
        EXPECT_EQ(valider, !r.attendus.isEmpty()) << "nothing shown: nothing to validate";
    }
}

// The ticks must belong to the folders and not to the rows on view, since each search changes
// which rows the grid shows.
TEST_F(SelectionTest, TicksSurviveSearchesOverThousandsOfFolders)
{
    Activer("COALA");
    const ArrayDossierPlug dossiers = Milliers(3000);
    // The list mixes what the dialog has to cope with: a plain match, a code in another case, a
    // code unknown to the folders and one that will be unticked.
    rtl::TStringList liste;
    liste.Add(QStringLiteral("D0007"));
    liste.Add(QStringLiteral("d2999")); // the list's own case
    liste.Add(QStringLiteral("AUTRE")); // not in the software's list: kept
    liste.Add(QStringLiteral("D0100"));
    int lignesFiltrees = -1;
    bool cocheeAuDepart = false;
    script = [&](TFicheSelectionListeExclusion &f) {
        EXPECT_EQ(f.Tableau->DataRowCount(), 3000);
        EXPECT_EQ(f.Caption(), QStringLiteral("Sélection des dossiers à exclure"));
        EXPECT_TRUE(f.Tableau->IsHiddenColumn(ColVille)) << "Sage Coala shows no town here";
        EXPECT_EQ(f.Tableau->CellRect(ColSelection, 1).Left, 0) << "the tick column is in view";
        bool etat = false;
        // Two conditions at once: the cell has a tick box, and the box is ticked. The list holds
        // "d2999", so a true here also shows that codes are matched without regard to case.
        cocheeAuDepart = f.Tableau->GetCheckBoxState(ColSelection, Ligne(f, "D2999"), etat) && etat;
        Cocher(f, "D0042", true);
        // Removes a folder that the caller had excluded, then leaves it out of view, so the
        // removal has to survive the searches just as the new ticks do.
        Cocher(f, "D0100", false);
        // The ticked rows go out of view, others get ticked meanwhile.
        Chercher(f, QStringLiteral("Société 12"));
        lignesFiltrees = f.Tableau->DataRowCount();
        // D1200 is on view because its name, "Société 1200", contains the search text.
        Cocher(f, "D1200", true);
        Chercher(f, QStringLiteral("nimes"));
        // D0008 has an even number, so its town is Nîmes and the search without the accent shows
        // it.
        Cocher(f, "D0008", true);
        Chercher(f, QString());
        Cliquer(f.BoutonValider);
    };
    ASSERT_TRUE(AfficherSelectionDossiersAExclure(1002, dossiers, liste));
    EXPECT_TRUE(cocheeAuDepart);
    EXPECT_EQ(lignesFiltrees, 111); // 12, 120-129, 1200-1299
    // The caller's entries keep their place and spelling, "d2999" included, and D0100 is gone. The
    // new ones follow in the order they were ticked, which is why D0008 comes after D1200.
    EXPECT_EQ(Liste(liste), (QStringList{"D0007", "d2999", "AUTRE", "D0042", "D1200", "D0008"}));

    // With an online connector active, the ticks survive a search all the same.
    Activer("MyUnisoft");
    rtl::TStringList enLigne;
    script = [&](TFicheSelectionListeExclusion &f) {
        Cocher(f, "D0005", true);
        // Only D0007 matches among the twenty folders, so the ticked D0005 leaves the grid and
        // comes back with the empty search.
        Chercher(f, QStringLiteral("Société 7"));
        Chercher(f, QString());
        Cliquer(f.BoutonValider);
    };
    ASSERT_TRUE(AfficherSelectionDossiersAExclure(1002, Milliers(20), enLigne));
    EXPECT_EQ(Liste(enLigne), QStringList{"D0005"});
    Activer("COALA");

    // Cancelled: the caller's list stays as it was.
    script = [&](TFicheSelectionListeExclusion &f) {
        Cocher(f, "D0001", true);
        Chercher(f, QStringLiteral("1"));
        f.BoutonAnnuler->Click();
    };
    rtl::TStringList avant;
    // A copy made before the call, since the dialog works on liste itself and a later comparison
    // needs the former content.
    avant.AddStrings(Liste(liste));
    EXPECT_FALSE(AfficherSelectionDossiersAExclure(1002, dossiers, liste));
    EXPECT_EQ(Liste(liste), Liste(avant));
}

// Each row picks one folder and checks the code returned, the columns shown and what the pick
// leaves in ParamsPlug.
TEST_F(SelectionTest, ClientPickGivesTheChosenRowAndLeavesOutTheExcluded)
{
    const ArrayDossierPlug dossiers = {
        Dossier("A1", "Alpha", "Paris", "111"), Dossier("B2", "Bravo", "Lyon", "222"),
        Dossier("C3", "Charlie", "Metz", "333"),
    };
    struct Row {
        // exclus goes into the active slot before the dialog opens. "b2" hides the folder B2 for
        // QUADRA, so the case doesn't matter there, while the two online connectors still show the
        // B2 they are told to exclude.
        const char *connecteur;
        const char *exclus; // the active slot's exclusions
        QStringList montres;
        const char *choix;
        const char *entete3;
        // The header and the visibility are checked apart: for QUADRAOD the column is headed
        // "Siret" and yet hidden.
        bool villeCachee;
        const char *siret; // SiretQuadraOd after the pick
    } rows[] = {
        {"QUADRA", "b2", {"A1", "C3"}, "C3", "Ville", false, ""},
        {"COALA", "", {"A1", "B2", "C3"}, "B2", "Ville", true, ""},
        // The online connectors leave nothing out and show the SIRET.
        {"QUADRAOD", "B2", {"A1", "B2", "C3"}, "B2", "Siret", true, "222"},
        {"MyUnisoft", "B2", {"A1", "B2", "C3"}, "A1", "Siret", false, ""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.connecteur);
        Activer(r.connecteur);
        ParamsPlug.TabPlugs[ParamsPlug.PlugActif].DossiersExclus = QString::fromUtf8(r.exclus);
        // Emptied for each row, so the "222" of the QUADRAOD pick can't be left over for the
        // MyUnisoft row, which expects nothing.
        ParamsPlug.SiretQuadraOd.clear();
        // A link is put in place before each pick, so that the null pointer checked at the end
        // proves the dialog dropped it.
        DataModuleConnexionPlug->MaLiaisonPlug = std::make_shared<TLiaisonPlug>(StructDescriptionPlug());
        QStringList montres;
        QString entete;
        bool villeCachee = false, selCachee = false;
        script = [&](TFicheSelectionListeExclusion &f) {
            EXPECT_EQ(f.Caption(), QStringLiteral("Recherche d'un client"));
            montres = Codes(f);
            // Row 0 is the header row, and ColVille is the column that carries either the town or
            // the SIRET.
            entete = f.Tableau->Cells(ColVille, 0);
            villeCachee = f.Tableau->IsHiddenColumn(ColVille);
            // A single client is picked by its row, so the tick column has no use here and must be
            // hidden.
            selCachee = f.Tableau->IsHiddenColumn(ColSelection);
            Choisir(f, QString::fromUtf8(r.choix));
        };
        QString code;
        ASSERT_TRUE(AfficherSelectionClient(1002, dossiers, code));
        EXPECT_EQ(montres, r.montres);
        EXPECT_EQ(code, QString::fromUtf8(r.choix));
        EXPECT_EQ(entete, QString::fromUtf8(r.entete3));
        EXPECT_EQ(villeCachee, r.villeCachee);
        EXPECT_TRUE(selCachee);
        EXPECT_EQ(ParamsPlug.SiretQuadraOd, QString::fromUtf8(r.siret));
        const auto it = std::find_if(dossiers.begin(), dossiers.end(),
                                     [&](const StrucDossierPlug &d) { return d.Code == code; });
        // An ASSERT, because the line below reads through the iterator and must not do so at the
        // end of the table.
        ASSERT_NE(it, dossiers.end());
        EXPECT_EQ(ParamsPlug.NomDossierPlug, it->Nom);
        EXPECT_FALSE(DataModuleConnexionPlug->MaLiaisonPlug) << "the base module's queries are closed";
    }
}

// With an empty table or a connector without lists, the dialog turns into a plain code entry. The
// typed code is still checked against the exclusions of the active slot.
TEST_F(SelectionTest, TypedClientWhenNoListAndExcludedCodesRefused)
{
    // Sage Coala with an empty folder table: a code is typed.
    Activer("COALA");
    ParamsPlug.TabPlugs[ParamsPlug.PlugActif].DossiersExclus = QStringLiteral("X9,Y8");
    // Each flag starts at the opposite of what is expected, so a script that never ran would fail
    // the checks.
    bool grille = true, refus = true, avantSaisie = true, apresSaisie = false;
    QString libelle;
    int hauteur = 0;
    script = [&](TFicheSelectionListeExclusion &f) {
        grille = f.Tableau->Visible();
        libelle = f.LblCritereRecherche->Caption();
        hauteur = f.ClientHeight();
        avantSaisie = f.BoutonValider->Enabled();
        // Typed in lower case against the excluded "X9": the button becomes enabled because
        // something is typed, and the refusal comes only on the click.
        Chercher(f, QStringLiteral("x9"));
        apresSaisie = f.BoutonValider->Enabled();
        // Cliquer returns false when the handler aborts, so refus is true if the click was
        // stopped. The form is then still open, and the same script can go on with another code.
        refus = !Cliquer(f.BoutonValider);
        EXPECT_EQ(f.ModalResult(), mrNone) << "the dialog stays open";
        Chercher(f, QStringLiteral(" K7 "));
        QChar entree(u'\r');
        // The key handler is called directly with a carriage return. It validates the dialog,
        // which makes the call below return true with "K7", and sets the key to zero through the
        // reference.
        f.CritereRecherche->OnKeyPress(f.CritereRecherche, entree);
        EXPECT_EQ(entree, QChar()) << "Enter is swallowed";
    };
    QString code;
    ASSERT_TRUE(AfficherSelectionClient(1002, {}, code));
    EXPECT_FALSE(grille);
    EXPECT_EQ(libelle, QStringLiteral("Code"));
    // 350 - 276 leaves a client height of 74 for the edit and the buttons.
    EXPECT_EQ(hauteur, 350 - 276) << "the form loses the grid's height";
    EXPECT_FALSE(avantSaisie);
    EXPECT_TRUE(apresSaisie);
    EXPECT_TRUE(refus);
    ASSERT_FALSE(fUi.Boxes().isEmpty());
    EXPECT_EQ(fUi.Boxes().first().text, QStringLiteral("Ce code est exclus de la liste des dossiers autorisés !"));
    EXPECT_EQ(code, QStringLiteral("K7"));
    // There is no folder to take a name from, so the typed code serves as the name too.
    EXPECT_EQ(ParamsPlug.NomDossierPlug, QStringLiteral("K7"));

    // Without folder lists (Cegid PGI Expert never has them), a code is typed; Fulll
    // always shows its list.
    ParamsPlug.CoalaUtiliserListeDossiers = 0;
    for (const char *c : {"PGI", "COALA", "FULLL"}) {
        SCOPED_TRACE(c);
        Activer(c);
        script = [&](TFicheSelectionListeExclusion &f) {
            grille = f.Tableau->Visible();
            f.BoutonAnnuler->Click();
        };
        // A folder is passed this time, so a hidden grid can only come from the connector's way of
        // working and not from an empty table.
        EXPECT_FALSE(AfficherSelectionClient(1002, {Dossier("A1", "Alpha")}, code));
        EXPECT_EQ(grille, std::string(c) == "FULLL");
    }
}

// Leaving the dialog without a pick must let the import go on, whichever caption the button
// carries and whichever modal result it gives.
TEST_F(SelectionTest, CancelOrIgnoreLetsTheImportGoOn)
{
    struct Row {
        const char *cas;
        int application; // catalogue row of the running application
        // The button reads IGNORER only for application 3 with this flag off. With the flag
        // already on, the same application gets ANNULER and mrCancel.
        bool continuer;  // ContinuerTraitement before
        const char *bouton;
        TModalResult resultat;
    } rows[] = {
        {"another application", 3, false, "IGNORER", mrIgnore},
        {"the suite", 20, false, "ANNULER", mrCancel},
        {"already going on", 3, true, "ANNULER", mrCancel},
    };
    Activer("PGI");
    for (const Row &r : rows) {
        SCOPED_TRACE(r.cas);
        // The application and the flag are set before the dialog opens, since both decide what the
        // cancel button says and does.
        ApplicationCourante(r.application);
        ParamsPlug.ContinuerTraitement = r.continuer;
        QString libelle;
        TModalResult resultat = mrNone;
        script = [&](TFicheSelectionListeExclusion &f) {
            libelle = f.BoutonAnnuler->Caption();
            f.BoutonAnnuler->Click();
            // Read inside the script right after the click, while the form still exists.
            resultat = f.ModalResult();
        };
        // A text that the dialog would have no reason to write, so any change to code on a cancel
        // shows up below.
        QString code = QStringLiteral("inchangé");
        EXPECT_FALSE(AfficherSelectionClient(1002, {Dossier("A1", "Alpha")}, code));
        EXPECT_EQ(libelle, QString::fromUtf8(r.bouton));
        EXPECT_EQ(resultat, r.resultat);
        EXPECT_EQ(code, QStringLiteral("inchangé"));
        // Two of the rows start from false, so for them this shows that the cancel itself switched
        // the flag on.
        EXPECT_TRUE(ParamsPlug.ContinuerTraitement);
    }
}

// Here the codes are typed rather than ticked: the grid shows the list alone, the edit is the
// source for adding, and the rows selected in the grid are what gets deleted.
TEST_F(SelectionTest, TypedExclusionListAddsRefusesDuplicatesAndDeletes)
{
    Activer("COALA");
    rtl::TStringList liste;
    liste.AddStrings({"A1", "B2", "C3"});
    QStringList montres;
    bool ajouterVisible = false, seulCode = false;
    script = [&](TFicheSelectionListeExclusion &f) {
        EXPECT_EQ(f.Caption(), QStringLiteral("Saisie des dossiers à exclure"));
        ajouterVisible = f.Ajouter->Visible() && f.Supprimer->Visible();
        // The code is the only one of the four columns left on view, since a typed code has no
        // name, town or tick.
        seulCode = f.Tableau->IsHiddenColumn(ColSelection) && f.Tableau->IsHiddenColumn(ColNom) &&
                   f.Tableau->IsHiddenColumn(ColVille) && !f.Tableau->IsHiddenColumn(ColCode);
        Chercher(f, QStringLiteral("D4"));
        f.Ajouter->Click();
        Chercher(f, QStringLiteral("b2")); // already there, whatever the case
        f.Ajouter->Click();
        Chercher(f, QString());
        f.Ajouter->Click(); // nothing typed: nothing added
        // A click on a row copies its code into the edit.
        f.Tableau->GotoCell(ColCode, Ligne(f, "B2"));
        // The click handler is called directly, after the move to B2 has made it the current row;
        // the handler copies the code of that row.
        f.Tableau->OnClick(f.Tableau);
        EXPECT_EQ(f.CritereRecherche->Text(), QStringLiteral("B2"));
        // Deleting asks for a confirmation, so the answer has to be waiting before the click.
        fUi.QueueAnswer(rtl::IDYES);
        f.Supprimer->Click();
        montres = Codes(f);
        // Checked after the deletion: the dialog can still be validated while rows remain.
        EXPECT_TRUE(f.BoutonValider->Enabled());
        Cliquer(f.BoutonValider);
    };
    ASSERT_TRUE(AfficherSaisieListeExclusion(1002, {}, liste));
    EXPECT_TRUE(ajouterVisible);
    EXPECT_TRUE(seulCode);
    EXPECT_EQ(montres, (QStringList{"A1", "C3", "D4"}));
    EXPECT_EQ(Liste(liste), (QStringList{"A1", "C3", "D4"}));
    QStringList textes;
    for (const auto &b : fUi.Boxes())
        textes << b.text;
    // Looks through the texts of all the boxes, because the order in which they came up doesn't
    // matter here.
    EXPECT_TRUE(textes.contains(QStringLiteral("Ce dossier est déjà dans la liste !")));

    // Every row deleted: the list empties.
    script = [&](TFicheSelectionListeExclusion &f) {
        // Data rows start at 1, so this selects the three rows left by the first part, A1, C3 and
        // D4, and a single confirmation covers them all.
        f.Tableau->SelectRows(1, f.Tableau->DataRowCount());
        fUi.QueueAnswer(rtl::IDYES);
        f.Supprimer->Click();
        montres = Codes(f);
        Cliquer(f.BoutonValider);
    };
    ASSERT_TRUE(AfficherSaisieListeExclusion(1002, {}, liste));
    // An empty grid can still be validated, and it must empty the caller's list instead of leaving
    // the former codes in it.
    EXPECT_TRUE(montres.isEmpty());
    EXPECT_EQ(liste.Count(), 0);
}

// The button calls the module's reconnect hook. On success the folders are read again from the
// module and the new token stays; on failure both the folders on view and the former token are
// kept.
TEST_F(SelectionTest, ReconnectReplacesTheFoldersOrKeepsTheFormerToken)
{
    for (int i = 0; i < NombreModulesPlug; ++i)
        DefinirFabriqueModulePlug(TModulePlug(i), [i] { return new ModuleDossiers(TModulePlug(i)); });
    const ArrayDossierPlug depart = {Dossier("A1", "Alpha"), Dossier("B2", "Bravo")};
    // None of these codes is in depart, so the codes on view tell at once whether the list was
    // reloaded.
    ModuleDossiers::Table() = {Dossier("N1", "Nouveau"), Dossier("N2", "Autre")};
    struct Row {
        const char *connecteur;
        TModulePlug module;
        // A pointer to member lets one loop set and read a different token field for each
        // connector; Pennylane has null here, so its token checks are skipped.
        QString StructParamsPlug::*jeton; // null: no token kept
        bool reussite;
        const char *legende;
        QStringList apres;
    } rows[] = {
        {"QUADRAOD", TModulePlug::QuadraOd, &StructParamsPlug::JetonQuadraOd, false, "Se Reconnecter", {"A1", "B2"}},
        {"QUADRAOD", TModulePlug::QuadraOd, &StructParamsPlug::JetonQuadraOd, true, "Se Reconnecter", {"N1", "N2"}},
        {"CEGIDOD", TModulePlug::CegidOd, &StructParamsPlug::JetonCegidOd, true, "Se Reconnecter", {"N1", "N2"}},
        {"MyUnisoft", TModulePlug::MyUnisoft, &StructParamsPlug::JetonMyUnisoft, false, "Se Reconnecter", {"A1", "B2"}},
        {"Pennylane", TModulePlug::Pennylane, nullptr, true, "SE RECONNECTER", {"N1", "N2"}},
        {"Pennylane", TModulePlug::Pennylane, nullptr, false, "SE RECONNECTER", {"A1", "B2"}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.connecteur) + (r.reussite ? " ok" : " refused"));
        Activer(r.connecteur);
        if (r.jeton)
            ParamsPlug.*r.jeton = QStringLiteral("ancien");
        int appels = 0;
        // Stands for the sign-in. A refused one empties the token, so finding "ancien" afterwards
        // means that the dialog put it back and didn't merely leave it alone.
        DefinirReconnexionPlug(r.module, [&] {
            ++appels;
            if (r.jeton)
                ParamsPlug.*r.jeton = r.reussite ? QStringLiteral("nouveau") : QString();
            return r.reussite;
        });
        QStringList apres;
        QString legende, jetonEnCours;
        bool visible = false;
        script = [&](TFicheSelectionListeExclusion &f) {
            visible = f.BoutonChangementSite->Visible();
            legende = f.BoutonChangementSite->Caption();
            f.BoutonChangementSite->Click();
            apres = Codes(f);
            // The form's own copy is read as well as ParamsPlug, because the two have to agree
            // after a success and after a refusal.
            jetonEnCours = f.JetonEnCours;
            f.BoutonAnnuler->Click();
        };
        QString code;
        AfficherSelectionClient(1002, depart, code);
        // One click gives one sign-in: neither opening the dialog nor reloading the folders may
        // ask again.
        EXPECT_EQ(appels, 1);
        EXPECT_TRUE(visible);
        EXPECT_EQ(legende, QString::fromUtf8(r.legende));
        EXPECT_EQ(apres, r.apres);
        if (r.jeton) {
            EXPECT_EQ(ParamsPlug.*r.jeton, r.reussite ? "nouveau" : "ancien");
            EXPECT_EQ(jetonEnCours, r.reussite ? "nouveau" : "ancien");
        }
        // The hook refers to appels and r, which end with this turn of the loop, so it is removed
        // before they go.
        DefinirReconnexionPlug(r.module, nullptr);
    }

    // Cegid Quadratus reloads without a sign-in, into its own client table.
    Activer("QUADRA");
    ArrayDossierPlug tableQuadratus = {Dossier("VIEUX", "Ancien")};
    // The lambda returns a reference, so the reload writes into the table of this test. The old
    // entry "VIEUX" must be replaced, not joined by the new ones.
    DefinirTableClientsQuadratus([&]() -> ArrayDossierPlug & { return tableQuadratus; });
    QStringList apres;
    QString legende;
    script = [&](TFicheSelectionListeExclusion &f) {
        legende = f.BoutonChangementSite->Caption();
        f.BoutonChangementSite->Click();
        apres = Codes(f);
        f.BoutonAnnuler->Click();
    };
    QString code;
    AfficherSelectionClient(1002, depart, code);
    EXPECT_EQ(legende, QStringLiteral("RECHARGER"));
    EXPECT_EQ(apres, (QStringList{"N1", "N2"}));
    // The size is asserted first, because the next line reads the first entry.
    ASSERT_EQ(tableQuadratus.size(), 2u);
    EXPECT_EQ(tableQuadratus[0].Code, QStringLiteral("N1"));

    // Connectors without a reconnection have no button.
    for (const char *c : {"PGI", "COALA", "FULLL"}) {
        SCOPED_TRACE(c);
        Activer(c);
        // Starts as true, so the final check fails if the script doesn't run.
        bool visible = true;
        script = [&](TFicheSelectionListeExclusion &f) {
            visible = f.BoutonChangementSite->Visible();
            f.BoutonAnnuler->Click();
        };
        AfficherSelectionClient(1002, depart, code);
        EXPECT_FALSE(visible);
    }
}

// A code too wide for its column is given in full as a hint, while a short code and the name
// column get none. The widths of the visible columns must add up to the grid's client width.
TEST_F(SelectionTest, LongCodesGetTheirHintAndTheNameColumnFillsTheGrid)
{
    Activer("MyUnisoft");
    const QString longCode = QStringLiteral("CODE-DOSSIER-TRES-LONG-0001");
    QString indice, indiceCourt, indiceNom;
    int largeurs = 0, client = 0;
    script = [&](TFicheSelectionListeExclusion &f) {
        TTableauSaisie *t = f.Tableau;
        // Asks the grid for the hint of one cell, as hovering over it would. The message is
        // handled before Perform returns, so the local info can be passed by address and its text
        // read straight after.
        const auto hint = [&](int col, int row) {
            THintInfo info;
            info.HintControl = t;
            const TRect cell = t->CellRect(col, row);
            // Two pixels inside the cell's top left corner, so the point falls in the cell and not
            // on its border.
            info.CursorPos = TPoint{cell.Left + 2, cell.Top + 2};
            // A filled text to start from, so an empty result means that the grid cleared the hint
            // and not that the message was ignored.
            info.HintStr = QStringLiteral("avant");
            t->Perform(CM_HINTSHOW, 0, LPARAM(&info));
            return info.HintStr;
        };
        indice = hint(ColCode, Ligne(f, longCode));
        indiceCourt = hint(ColCode, Ligne(f, "A1"));
        indiceNom = hint(ColNom, Ligne(f, longCode));
        for (int c = 0; c < t->ColCount(); ++c)
            if (!t->IsHiddenColumn(c))
                largeurs += t->ColWidths(c);
        client = t->ClientWidth();
        f.BoutonAnnuler->Click();
    };
    QString code;
    AfficherSelectionClient(1002, {Dossier("A1", "Alpha"), Dossier(longCode.toUtf8().constData(), "Long")}, code);
    EXPECT_EQ(indice, longCode);
    EXPECT_TRUE(indiceCourt.isEmpty());
    EXPECT_TRUE(indiceNom.isEmpty());
    EXPECT_EQ(largeurs, client) << "the stretched column takes what the others leave";
}

// Goes through a connector of the catalogue instead of calling the dialog's own function, so the
// whole way from the connector to the form and back is covered.
TEST_F(SelectionTest, CatalogueEditorsOpenTheDialog)
{
    // Connects the catalogue's editors to the dialog; without it the call below would have no
    // dialog to open. The teardown sets both hooks back to null.
    InstallerSelectionListeExclusion();
    Activer("COALA");
    script = [&](TFicheSelectionListeExclusion &f) {
        EXPECT_EQ(Codes(f), (QStringList{"A1", "B2"})) << "the catalogue gives the list sorted";
        Chercher(f, QStringLiteral("C3"));
        f.Ajouter->Click();
        Cliquer(f.BoutonValider);
    };
    // The code gives the catalogue row, the row gives the GUID and the GUID gives the connector.
    const auto connecteur = CreerConnecteur(GuidDepuisIndicePlug(IndicePlugDepuisCode("COALA")));
    ASSERT_TRUE(connecteur);
    // The text "B2,A1" reaches the grid as A1 and B2, the script adds C3, and the result comes
    // back as one text joined by commas.
    EXPECT_EQ(connecteur->AfficherListeDossiersAExclure(QStringLiteral("B2,A1")), QStringLiteral("A1,B2,C3"));
}
