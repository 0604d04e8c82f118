/*
 * Cancelling the folder picker must end the COALA year selection with false, with no message box
 * and no request for the years.
 */
#include "connectors/DMConnexionPLugCOALA.h"

#include "connectors/SelectionListeExclusion.h"
#include "platform/vcl/Forms.h"
#include "tests/connectors/pont_coala.h"
#include "tests/support/qstring_printer.h"

namespace {

using coalatest::CoalaTest;

TEST_F(CoalaTest, ClosingTheFolderPickerChoosesNothing)
{
    QJsonObject reponses{{"_listeDossiers", "Dupont SA#DOS1;Martin#dos2"}};
    fLances.push_back(Demarrer(Installer(coalatest::Client, Script(1, reponses))));
    ParamsPlug.CoalaEmplacementExecutable = fDossier + u'/' + coalatest::Client;
    ParamsPlug.CoalaUtiliserListeDossiers = 1;
    TDataModuleConnexionPlugCOALA *m = Module();
    ASSERT_NE(m, nullptr);

    // No folder linked to the client file: the picker is shown, and closed.
    int montre = 0;
    // The handler captures the local counter by reference, so the former handler is put back
    // before the checks and before montre goes out of scope. Returning mrCancel without touching
    // the form is the same as a user closing it.
    const TSelectionListeExclusionModale ancien = DefinirSelectionListeExclusionModale([&](TFicheSelectionListeExclusion &) {
        ++montre;
        return vcl::mrCancel;
    });
    EXPECT_FALSE(m->SelectionExercice(QString()));
    DefinirSelectionListeExclusionModale(ancien);
    EXPECT_EQ(montre, 1);
    // Choosing nothing is not an error: the flag stays set.
    EXPECT_TRUE(ParamsPlug.ContinuerTraitement);
    EXPECT_FALSE(Journal().join(u'\n').contains(QStringLiteral("_listeExercices"))) << "no folder, no years asked";
    EXPECT_TRUE(fUi.Boxes().isEmpty());
}

} // namespace
