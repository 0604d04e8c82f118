// A later Cegid Quadratus selection over real forms: the pick dialog over the connector's
// kept client table, its RECHARGER button reading the CPTA tree again into that table, and
// the import of the client picked there, questions answered as a user would.
#include "connectors/DMConnexionPlugQuadra.h"
#include "connectors/SelectionListeExclusion.h"
#include "controls/OutilsTableau.h"
#include "controls/VivuRivizo.h"
#include "platform/rtl/Numbers.h"
#include "platform/vcl/Caret.h"
#include "platform/vcl/Forms.h"
#include "tests/connectors/arbre_quadratus.h"
#include "tests/connectors/selection_scriptee.h"
#include "tests/support/qstring_printer.h"

#include <QCoreApplication>
#include <functional>

using namespace vcl;

namespace {

// The second pass picks up events posted while those of the first were being handled, such as
// repaints or updates queued by a click.
void Pump()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Reads the grid from first to last data row, both included, so a code's position in the result
// plus FirstDataRow gives its grid row; the reload test relies on this to find the row to click.
QStringList Codes(TFicheSelectionListeExclusion &f)
{
    QStringList codes;
    for (int r = f.Tableau->FirstDataRow(); r <= f.Tableau->LastDataRow(); ++r)
        codes << LireCellule(f.Tableau, ColCode, r);
    return codes;
}

class SelectionQuadratus : public quadratus::ArbreQuadratus {
protected:
    void SetUp() override
    {
        ArbreQuadratus::SetUp();
        // The script is still empty at this point and each test assigns it later, so the hook has
        // to work on the member itself and not on a copy. The former hook is kept for TearDown.
        fAncienne = DefinirSelectionListeExclusionModale(zeltest::SelectionScriptee(script));
    }
    // Undoes SetUp in reverse. The hook goes first because it refers to this fixture's script,
    // then the forms and the caret, and the pump lets their last events run before the base
    // fixture takes its tree down.
    void TearDown() override
    {
        DefinirSelectionListeExclusionModale(fAncienne);
        ResetForms();
        ResetCaret();
        Pump();
        ArbreQuadratus::TearDown();
    }

    zeltest::TScriptSelection script;
    TSelectionListeExclusionModale fAncienne;
};

} // namespace

TEST_F(SelectionQuadratus, ReloadThenPickImportsTheChosenClient)
{
    ApplicationCourante(1);
    TDataModuleConnexionPlugQuadra *q = Quadra();
    ASSERT_NE(q, nullptr);
    ParamsPlug.UtiliserListeDossiers = 1;
    // Makes this a later selection, the kind that opens the dialog and asks questions; a first
    // pass would import BETA directly.
    ParamsPlug.ContinuerTraitement = true;
    ParamsPlug.CodeClient = QStringLiteral("BETA");
    AnneesDuDossier(2023);
    // A table kept from an earlier selection: the dialog opens on it.
    StrucDossierPlug ancien;
    ancien.Code = QStringLiteral("ANCIEN");
    TabDossiersQuadra = {ancien};

    QStringList avant, apres;
    QString legende;
    // Runs inside SelectionClient, while the dialog is open. It only records what it sees in
    // locals captured by reference, and the checks follow once the dialog has closed.
    script = [&](TFicheSelectionListeExclusion &f) {
        avant = Codes(f);
        legende = f.BoutonChangementSite->Caption();
        f.BoutonChangementSite->Click();
        // The grid is read again only after the pending events have run, so that it shows the
        // reloaded table.
        Pump();
        apres = Codes(f);
        const int ligne = f.Tableau->FirstDataRow() + int(apres.indexOf(QStringLiteral("ALPHA")));
        f.Tableau->FocusCell(ColCode, ligne);
        f.BoutonValider->Click();
    };
    // Accounting data: yes; history: no; the missing 2020 year: OK; the description: yes.
    for (int r : {rtl::IDYES, rtl::IDNO, rtl::IDOK, rtl::IDYES})
        fUi.QueueAnswer(r);

    ASSERT_TRUE(q->SelectionClient(false));

    EXPECT_EQ(avant, QStringList{"ANCIEN"});
    EXPECT_EQ(legende, QStringLiteral("RECHARGER"));
    ASSERT_TRUE(apres.contains(QStringLiteral("ALPHA")));
    // The reload replaces the kept table: the old entry is gone, not merged with the clients found
    // on disk.
    EXPECT_FALSE(apres.contains(QStringLiteral("ANCIEN")));
    EXPECT_FALSE(apres.contains(QStringLiteral("VIDE")));
    // The reload went into the connector's own table, names and towns read from the bases.
    const auto alpha = std::find_if(TabDossiersQuadra.begin(), TabDossiersQuadra.end(),
                                    [](const StrucDossierPlug &d) { return d.Code == QStringLiteral("ALPHA"); });
    ASSERT_NE(alpha, TabDossiersQuadra.end());
    EXPECT_EQ(alpha->Nom, QStringLiteral("Alpha SARL"));
    EXPECT_EQ(alpha->Ville, QStringLiteral("Besançon"));

    EXPECT_EQ(ParamsPlug.CodeClient, QStringLiteral("ALPHA"));
    const std::shared_ptr<TLiaisonPlug> &l = ParamsPlug.MaliaisonPlug;
    ASSERT_TRUE(l);
    EXPECT_EQ(l->Description().RaisonSociale, QStringLiteral("Alpha SARL"));
    ASSERT_TRUE(l->TabBalance());
    QStringList comptes;
    for (int i = 0; i < l->TabBalance()->Count(); ++i)
        comptes << (*l->TabBalance())[i]->Compte();
    // Declining the history does not limit the import to 2023: 445000 is present although its
    // amounts belong to 2022 alone, and 512000, at index 3, has its 200 debit in year 1.
    EXPECT_EQ(comptes, (QStringList{"401000", "411000", "445000", "512000", "706000"}));
    EXPECT_EQ((*l->TabBalance())[3]->Debit(1), rtl::StrToCurr(QStringLiteral("200")));
    EXPECT_EQ(ParamsPlug.LiaisonComptaCodeDossier, QStringLiteral("ALPHA"));

    QStringList textes;
    for (const auto &b : fUi.Boxes())
        textes << b.text;
    // Exactly four boxes, one per queued answer; on failure the joined texts show which question
    // was added or lost.
    ASSERT_EQ(textes.size(), 4) << textes.join(u'|').toStdString();
    EXPECT_EQ(textes[0], QStringLiteral("Voulez-vous récupérer les données comptables ?"));
    EXPECT_TRUE(textes[1].startsWith(QStringLiteral("Voulez-vous récupérer l'historique ?")));
    EXPECT_TRUE(textes[2].contains(QStringLiteral("01/01/2020 au 31/12/2020")));
    EXPECT_EQ(textes[3], QStringLiteral("Voulez-vous récupérer la description ?"));
}

TEST_F(SelectionQuadratus, ACancelledPickImportsNothing)
{
    ApplicationCourante(1);
    TDataModuleConnexionPlugQuadra *q = Quadra();
    ParamsPlug.ContinuerTraitement = true;
    ParamsPlug.CodeClient = QStringLiteral("BETA");
    StrucDossierPlug alpha;
    alpha.Code = QStringLiteral("ALPHA");
    // The table holds a client other than the current one, so a cancel wrongly taken as a pick
    // would show up as ALPHA in CodeClient.
    TabDossiersQuadra = {alpha};
    script = [&](TFicheSelectionListeExclusion &f) { f.BoutonAnnuler->Click(); };
    EXPECT_FALSE(q->SelectionClient(false));
    EXPECT_FALSE(ParamsPlug.MaliaisonPlug);
    EXPECT_EQ(ParamsPlug.CodeClient, QStringLiteral("BETA"));
    // The questions come after the pick, so a cancelled dialog must raise none; no answer is
    // queued for them.
    EXPECT_TRUE(fUi.Boxes().isEmpty());
}
