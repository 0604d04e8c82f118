// The Cegid PGI Expert connector through its pick dialog: a typed code whose database is
// not on the server brings the dialog back, a code found reads its years, and a later
// selection imports the typed client.
#include "connectors/DMConnexionPLugPGI.h"

#include "connectors/DefPGI.h"
#include "connectors/SelectionListeExclusion.h"
#include "controls/ValeursControles.h"
#include "controls/VivuRivizo.Edit.h"
#include "controls/VivuRivizo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Caret.h"
#include "platform/vcl/Forms.h"
#include "tests/connectors/pgi_fixtures.h"
#include "tests/connectors/selection_scriptee.h"
#include "tests/support/qstring_printer.h"

#include <QCoreApplication>
#include <deque>

namespace {

using namespace pgitest;

// Each time the dialog opens it takes the next code, typed and validated; none left cancels.
class SelectionPGI : public ConnecteurPGI {
protected:
    void SetUp() override
    {
        ConnecteurPGI::SetUp();
        // True means a later pass, in which the selection goes through the dialog instead of
        // taking the client file's code directly.
        ParamsPlug.ContinuerTraitement = true;
        fScript = [this](TFicheSelectionListeExclusion &f) {
            ++fOuvertures;
            // Cancelling when no code is left also keeps a dialog that is brought back from
            // looping for ever.
            if (fCodes.empty()) {
                f.BoutonAnnuler->Click();
                return;
            }
            EcrireValeurControle(f.CritereRecherche, fCodes.front());
            fCodes.pop_front();
            // Pending events are delivered before validation, so that whatever the typed text
            // triggers has already happened when the button is clicked.
            QCoreApplication::processEvents();
            try {
                // Validation may raise EAbort, the silent exception that stops an action; it is
                // caught here so that it does not leave the script and end the test.
                f.BoutonValider->Click();
            } catch (const rtl::EAbort &) {
            }
        };
        fAncienneModale = DefinirSelectionListeExclusionModale(zeltest::SelectionScriptee(fScript));
    }
    void TearDown() override
    {
        // The former handler goes back first, and the forms and caret are reset before the base
        // fixture is torn down.
        DefinirSelectionListeExclusionModale(fAncienneModale);
        vcl::ResetForms();
        vcl::ResetCaret();
        QCoreApplication::processEvents();
        ConnecteurPGI::TearDown();
    }

    zeltest::TScriptSelection fScript;
    std::deque<QString> fCodes;
    int fOuvertures = 0;
    TSelectionListeExclusionModale fAncienneModale;
};

TEST_F(SelectionPGI, AbsentDatabaseBringsTheDialogBackThenTheYearsAreRead)
{
    ASSERT_EQ(ParamsPlug.UtiliserListeDossiers, 0);
    // "044" has no database, so the first opening ends in a warning and the dialog returns; the
    // second opening takes "DB042". That makes two openings and one message.
    fCodes = {QStringLiteral("044"), QStringLiteral("DB042")};
    EXPECT_TRUE(fModule->SelectionExercice(QString()));
    EXPECT_EQ(fOuvertures, 2);
    EXPECT_EQ(Avertissements(), QStringList{QStringLiteral("Le dossier 044 n'est pas présent !")});
    EXPECT_EQ(ParamsPlug.NomBase, QStringLiteral("DB042"));
    EXPECT_TRUE(ParamsPlug.ChoixHistoriquesCompta);
    ASSERT_EQ(TabListeExercicesPGI.size(), 7u);
    EXPECT_EQ(TabListeExercicesPGI[0].DateDebut, QStringLiteral("01/01/2023"));

    // Both codes have been used up, so the next opening is cancelled at once and the selection
    // returns false.
    fOuvertures = 0;
    EXPECT_FALSE(fModule->SelectionExercice(QString()));
    EXPECT_EQ(fOuvertures, 1);
}

TEST_F(SelectionPGI, LaterSelectionImportsTheTypedClient)
{
    // An application with accounting data says yes to the data and to the description.
    ApplicationCourante(2);
    // Answers are used in the order of the questions: the accounting data first, then the
    // description.
    fUi.QueueAnswer(rtl::IDYES);
    fUi.QueueAnswer(rtl::IDYES);
    // A different client is set beforehand, so finding "042" afterwards proves that the typed code
    // replaced it.
    ParamsPlug.CodeClient = QStringLiteral("043");
    fCodes = {QStringLiteral("042")};
    ASSERT_TRUE(fModule->SelectionClient(false));
    EXPECT_EQ(ParamsPlug.CodeClient, QStringLiteral("042"));
    ASSERT_TRUE(ParamsPlug.MaliaisonPlug);
    EXPECT_EQ(ParamsPlug.MaliaisonPlug->Description().RaisonSociale, QStringLiteral("Boulangerie Éloïse"));
    const TCompteBalancePlug *banque = Compte(*ParamsPlug.MaliaisonPlug, "512000");
    ASSERT_NE(banque, nullptr);
    EXPECT_EQ(banque->CumulDebitN(), C("100,1"));
    // The second year is imported too, as 500 in debit less 200 in credit.
    EXPECT_EQ(banque->SoldeDebitN_1(), C("300"));
    EXPECT_TRUE(ParamsPlug.ImportBalancePlug);
    EXPECT_EQ(ParamsPlug.DossierPermanentLiaisonCompta.CodeDossier, QStringLiteral("042"));
    EXPECT_EQ(Avertissements(), (QStringList{QStringLiteral("Voulez-vous récupérer les données comptables ?"),
                                             QStringLiteral("Voulez-vous récupérer la description ?")}));

    // The suite itself takes the description alone.
    fUi.Clear();
    // No answer is queued this time, because no question is expected: the description comes
    // without asking and the balance is left out.
    ApplicationCourante(IndiceZELSuite);
    fCodes = {QStringLiteral("043")};
    ASSERT_TRUE(fModule->SelectionClient(false));
    ASSERT_TRUE(ParamsPlug.MaliaisonPlug);
    EXPECT_EQ(ParamsPlug.MaliaisonPlug->Description().RaisonSociale, QStringLiteral("Garage du Pont"));
    EXPECT_FALSE(ParamsPlug.ImportBalancePlug);
    EXPECT_TRUE(fUi.Boxes().isEmpty());
}

} // namespace
