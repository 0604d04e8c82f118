/*
 * Exercises the connector layer: switching the active connector, the questions put to the user
 * before an import, the choice of the client file and the storage of sign-in tokens. The fixture
 * tests work through shared global state: they fill ParamsPlug, pick an application row or a
 * connector, queue answers in fUi where a box is expected, then call the function and read the
 * globals back. Since a global keeps its value when nothing writes it, many checks first plant a
 * value that differs from the expected one. Registry and files live in a separate folder for each
 * fixture test, so token keys do not carry over.
 */
#include "connectors/GeneralPlugs.h"

#include "connectors/GlobalFichierDossiersZEL.h"
#include "connectors/GlobalListeConnecteurs.h"
#include "foundation/GlobalRegistre.h"
#include "platform/os/Registry.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "tests/connectors/connecteur_factice.h"
#include "tests/support/qstring_printer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class GeneralPlugs : public ConnecteursTest {
protected:
    // The base fixture is set up first, then both variables are pointed into the new folder. This
    // has to happen before the test body opens a TPersoRegistry, because the helpers below and the
    // token functions are meant to work on this test's own registry file.
    void SetUp() override
    {
        ConnecteursTest::SetUp();
        // GoogleTest builds a new fixture object for each test, so the counter must be static to
        // survive: the first test gets general-1, the next one general-2.
        static int n = 0;
        fDossier = zeltest::SandboxRoot() + QStringLiteral("/general-%1").arg(++n);
        QDir().mkpath(fDossier);
        qputenv("ZEL_REGISTRY_HKCU", (fDossier + "/HKCU.reg").toLocal8Bit());
        qputenv("ZEL_PROTECTED_DATA_KEY", (fDossier + "/cle/protected-data.key").toLocal8Bit());
    }
    void TearDown() override
    {
        // Unset again so that a later test with another fixture does not inherit a registry path
        // in this test's folder. The base fixture is torn down last, in the reverse order of
        // SetUp.
        qunsetenv("ZEL_REGISTRY_HKCU");
        qunsetenv("ZEL_PROTECTED_DATA_KEY");
        ConnecteursTest::TearDown();
    }
    // The values of a token key as stored (protected ones as their stored text).
    static std::map<QString, QString> Cle(const QString &nom)
    {
        std::map<QString, QString> valeurs;
        TPersoRegistry r;
        // A missing key gives an empty map, the same as a key without values. Callers that expect
        // a given number of values therefore also prove that the key was written.
        if (!r.OpenKeyReadOnly(QStringLiteral("\\Software\\ZEL\\") + nom))
            return valeurs;
        // A value that is not a string is shown as its type number in angle brackets. It still
        // counts in the size of the map, but its content is not compared.
        for (const QString &v : r.GetValueNames())
            valeurs[v] = r.GetDataType(v) == os::rdString ? r.ReadString(v) : QStringLiteral("<%1>").arg(r.GetDataType(v));
        return valeurs;
    }
    static void Ecrire(const QString &nom, const QString &valeur, const QString &cle)
    {
        TPersoRegistry r;
        // ASSERT_TRUE needs a function returning void. On failure it leaves this helper and not
        // the calling test, which then goes on without the value having been written.
        ASSERT_TRUE(r.OpenKey(QStringLiteral("\\Software\\ZEL\\") + cle, true));
        r.WriteString(nom, valeur);
    }

    QString fDossier;
};

TEST_F(GeneralPlugs, SetModePlugSwitchesFlagsModulesAndListMode)
{
    // The two list modes and the two import types are given values that differ from the 1 and
    // tidBalance of most rows below. A row showing 3, 2 or tidFEC thus proves that the switch
    // copied the connector's own setting.
    ParamsPlug.CoalaUtiliserListeDossiers = 3;
    ParamsPlug.CegidQuadratusUtiliserListeDossiers = 2;
    ParamsPlug.ACDdodedeTypeImport = TTypeImportDonnees::tidFEC;
    ParamsPlug.QuadraOnDemandTypeImport = TTypeImportDonnees::tidFEC;
    // Each row gives a connector code and the state expected after switching to it. A null flag
    // means that no mode flag may be set, as for AGIRIS and the empty code, which still get the
    // base module and list mode 1.
    const struct {
        const char *code;
        bool StructParamsPlug::*flag;
        int liste;
        TTypeImportDonnees type;
        bool module;
    } cas[] = {
        {"COALA", &StructParamsPlug::ModeCOALA, 3, TTypeImportDonnees::tidBalance, true},
        {"QUADRA", &StructParamsPlug::ModeQUADRA, 2, TTypeImportDonnees::tidBalance, true},
        {"PGI", &StructParamsPlug::ModePGI, 0, TTypeImportDonnees::tidBalance, true},
        {"FULLL", &StructParamsPlug::ModeFULLL, 1, TTypeImportDonnees::tidBalance, true},
        {"QUADRAOD", &StructParamsPlug::ModeQuadraOd, 1, TTypeImportDonnees::tidFEC, true},
        {"CEGIDOD", &StructParamsPlug::ModeCegidOd, 1, TTypeImportDonnees::tidBalance, true},
        {"MyUnisoft", &StructParamsPlug::ModeMyUnisoft, 1, TTypeImportDonnees::tidBalance, true},
        {"DOdede", &StructParamsPlug::ModedOdede, 1, TTypeImportDonnees::tidFEC, true},
        {"Pennylane", &StructParamsPlug::ModePennylane, 1, TTypeImportDonnees::tidBalance, true},
        {"ACD", &StructParamsPlug::ModeACD, 1, TTypeImportDonnees::tidBalance, false},
        {"AGIRIS", nullptr, 1, TTypeImportDonnees::tidBalance, false},
        {"", nullptr, 1, TTypeImportDonnees::tidBalance, false},
    };
    // The mode flags that must exclude one another. A new connector with a flag of its own needs
    // an entry here as well as a row above, otherwise a flag left on by an earlier switch goes
    // unnoticed.
    const bool StructParamsPlug::*tous[] = {
        &StructParamsPlug::ModeACD,      &StructParamsPlug::ModeQUADRA,   &StructParamsPlug::ModePGI,
        &StructParamsPlug::ModeCOALA,    &StructParamsPlug::ModeFULLL,    &StructParamsPlug::ModeQuadraOd,
        &StructParamsPlug::ModeCegidOd,  &StructParamsPlug::ModeMyUnisoft, &StructParamsPlug::ModedOdede,
        &StructParamsPlug::ModePennylane};
    // The rows run in sequence without a reset in between, so each one also checks that the switch
    // undoes the previous connector. After COALA, for example, the QUADRA row needs ModeCOALA back
    // to false and the list mode moved from 3 to 2.
    for (const auto &c : cas) {
        SCOPED_TRACE(c.code);
        ConnecteurFactice *module = Activer(c.code);
        // Exactly one comparison is true for a row with a flag, and none for a null flag, since a
        // null member pointer equals no real member.
        for (const auto flag : tous)
            EXPECT_EQ(ParamsPlug.*flag, flag == c.flag);
        EXPECT_EQ(ParamsPlug.UtiliserListeDossiers, c.liste);
        EXPECT_EQ(ParamsPlug.TypeImportDonness, c.type);
        ASSERT_NE(DataModuleConnexionPlug, nullptr);
        EXPECT_EQ(module != nullptr, c.module);
        // The former connector's module went with the switch: one module at most lives.
        EXPECT_EQ(ConnecteurFactice::Vivants(), c.module ? 1 : 0);
        if (module) {
            TModulePlug attendu;
            // The module returned by Activer must belong to the mode that PremierModePlug derives
            // from the flags, which ties the flags and the created module together.
            ASSERT_TRUE(PremierModePlug(attendu));
            EXPECT_EQ(module->Module, attendu);
        }
    }
    // Only the ACD connector runs the check of its link library.
    EXPECT_EQ(fVerificationsACD, 1);
    DestroyModulesPlug();
    EXPECT_EQ(DataModuleConnexionPlug, nullptr);
    EXPECT_EQ(ConnecteurFactice::Vivants(), 0);
}

// A connector whose factory is null still gets the base connection module, only no module of its
// own. Calling CreerModulesPlug again while Pennylane is active must keep both existing objects:
// other code may hold these pointers, and the live count stays at 1.
TEST_F(GeneralPlugs, AConnectorWithoutFactoryGetsNoModuleAndCreationIsIdempotent)
{
    DefinirFabriqueModulePlug(TModulePlug::FULLL, nullptr);
    EXPECT_EQ(Activer("FULLL"), nullptr);
    EXPECT_NE(DataModuleConnexionPlug, nullptr);
    ConnecteurFactice *pennylane = Activer("Pennylane");
    ASSERT_NE(pennylane, nullptr);
    TDataModuleConnexionPlug *base = DataModuleConnexionPlug;
    CreerModulesPlug();
    EXPECT_EQ(DataModuleConnexionPlug, base);
    EXPECT_EQ(DataModuleConnexionPlugPennylane, pennylane);
    EXPECT_EQ(ConnecteurFactice::Vivants(), 1);
}

// Whether a question is asked depends on the application row, and which import follows from a Yes
// depends on both row and connector. Row 3 imports nothing and row 20 takes the balance, both
// without asking, so the queued No has no effect on row 20.
TEST_F(GeneralPlugs, QuestionsBeforeAnImportByApplicationRow)
{
    // row, connector, import type, answer → balance, FEC, boxes asked
    const struct {
        int ligne;
        const char *code;
        TTypeImportDonnees type;
        int reponse;
        bool balance, fec;
        int questions;
    } cas[] = {
        {3, "QUADRAOD", TTypeImportDonnees::tidFEC, rtl::IDYES, false, false, 0},
        {20, "QUADRAOD", TTypeImportDonnees::tidFEC, rtl::IDNO, true, false, 0},
        {1, "QUADRAOD", TTypeImportDonnees::tidFEC, rtl::IDYES, false, true, 1},
        {1, "QUADRAOD", TTypeImportDonnees::tidBalance, rtl::IDYES, true, false, 1},
        {1, "FULLL", TTypeImportDonnees::tidFEC, rtl::IDYES, true, false, 1},
        {6, "DOdede", TTypeImportDonnees::tidFEC, rtl::IDYES, true, false, 1}, // row 6 has no FEC
        {0, "DOdede", TTypeImportDonnees::tidFEC, rtl::IDNO, false, false, 1},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(testing::Message() << c.ligne << " " << c.code);
        ApplicationCourante(c.ligne);
        // Set before Activer, because the switch derives TypeImportDonness from these settings.
        // Changing them afterwards would leave the type of the previous row in force.
        ParamsPlug.QuadraOnDemandTypeImport = ParamsPlug.ACDdodedeTypeImport = c.type;
        Activer(c.code);
        // Both flags start as true, so each false in the table shows that
        // DemanderDonneesComptables cleared the flag, including on No and on rows without a
        // question.
        ParamsPlug.ImportBalancePlug = ParamsPlug.ImportFECPlug = true;
        // Clearing fUi in each round makes the box count below apply to this row alone.
        fUi.Clear();
        fUi.QueueAnswer(c.reponse);
        DemanderDonneesComptables();
        EXPECT_EQ(ParamsPlug.ImportBalancePlug, c.balance);
        EXPECT_EQ(ParamsPlug.ImportFECPlug, c.fec);
        ASSERT_EQ(fUi.Boxes().size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(fUi.Boxes()[0].text, QStringLiteral("Voulez-vous récupérer les données comptables ?"));
        }
    }
}

// Rows 0 and 1 ask and follow the answer. Without accounting data, or on row 2, the choice becomes
// false with no box, even though a Yes is waiting in the queue.
TEST_F(GeneralPlugs, HistoryIsAskedOnlyOfTheApplicationsThatKeepIt)
{
    const struct {
        int ligne;
        bool donnees;
        int reponse;
        bool attendu;
        int questions;
    } cas[] = {
        {0, true, rtl::IDYES, true, 1}, {1, true, rtl::IDNO, false, 1}, {1, false, rtl::IDYES, false, 0},
        {2, true, rtl::IDYES, false, 0},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.ligne);
        ApplicationCourante(c.ligne);
        // With both import flags off, the argument given to VerifierChoixHistorique is the only
        // sign of accounting data in these rows.
        ParamsPlug.ImportBalancePlug = ParamsPlug.ImportFECPlug = false;
        // Starts as the opposite of the expected result, so the function has to write the choice
        // even when it asks nothing.
        ParamsPlug.ChoixHistoriquesCompta = !c.attendu;
        fUi.Clear();
        fUi.QueueAnswer(c.reponse);
        VerifierChoixHistorique(c.donnees);
        EXPECT_EQ(ParamsPlug.ChoixHistoriquesCompta, c.attendu);
        ASSERT_EQ(fUi.Boxes().size(), c.questions);
        if (c.questions) {
            EXPECT_TRUE(fUi.Boxes()[0].text.startsWith(QStringLiteral("Voulez-vous récupérer l'historique ?\nSi vos")));
        }
    }
}

TEST_F(GeneralPlugs, FiscalYearsHandedOverWithRowSixReadingN1First)
{
    ParamsPlug.TabExercicesZEL = {{"", "", "", 0, "", ""}, {"", "01/01/2022", "31/12/2022", 12, "", ""}};
    // Starting from two entries, the table must be brought to five and entry 1 must come back
    // blank.
    ViderTabExercicesPlug(); // row 6 reads entry 1, which must stay while 1..4 are emptied
    EXPECT_EQ(ParamsPlug.TabExercicesZEL.size(), 5u);
    EXPECT_EQ(ParamsPlug.TabExercicesZEL[1], StructExercice());

    ParamsPlug.TabExercicesZEL[1] = {"", "01/01/2022", "31/12/2022", 12, "", ""};
    ApplicationCourante(6);
    // Entry 0 is blank and entry 1 holds 2022, so on row 6 the permanent file receives the dates
    // and the 12 months of entry 1. The duration arrives there as text.
    AffecterExercices();
    EXPECT_EQ(ParamsPlug.TabExercices, ParamsPlug.TabExercicesZEL);
    EXPECT_EQ(ParamsPlug.DossierPermanentLiaisonCompta.DateDebExercice, QStringLiteral("01/01/2022"));
    EXPECT_EQ(ParamsPlug.DossierPermanentLiaisonCompta.DateClotureExercice, QStringLiteral("31/12/2022"));
    EXPECT_EQ(ParamsPlug.DossierPermanentLiaisonCompta.DureeExercice, QStringLiteral("12"));

    // Once entry 0 is filled it wins on row 6 too: the 18 months from 01/07/2023 to 31/12/2024
    // replace the 2022 year, although entry 1 still holds it.
    ParamsPlug.TabExercicesZEL[0] = {"", "01/07/2023", "31/12/2024", 18, "", ""};
    AffecterExercices();
    EXPECT_EQ(ParamsPlug.DossierPermanentLiaisonCompta.DateDebExercice, QStringLiteral("01/07/2023"));
    EXPECT_EQ(ParamsPlug.DossierPermanentLiaisonCompta.DureeExercice, QStringLiteral("18"));

    // Row 1 has no such fallback. Entry 1 still holds 2022, yet a blank entry 0 gives an empty
    // start date and a duration of "0", which also shows that the former values are overwritten.
    ApplicationCourante(1);
    ParamsPlug.TabExercicesZEL[0] = StructExercice();
    AffecterExercices();
    EXPECT_EQ(ParamsPlug.DossierPermanentLiaisonCompta.DateDebExercice, QString());
    EXPECT_EQ(ParamsPlug.DossierPermanentLiaisonCompta.DureeExercice, QStringLiteral("0"));

    // The list is resized to NombreExercicePlug, from one entry to three. Clearing blanks the
    // first four fields of an entry but keeps the last two, here Clos and S1.
    ParamsPlug.NombreExercicePlug = 3;
    ParamsPlug.ListeExercicesPlug = {{"C", "01/01/2020", "31/12/2020", 12, "Clos", "S1"}};
    ViderListeExercicesPlug();
    ASSERT_EQ(ParamsPlug.ListeExercicesPlug.size(), 3u);
    // The extra parentheses are needed because the preprocessor would take the commas inside the
    // braces as separators between macro arguments.
    EXPECT_EQ(ParamsPlug.ListeExercicesPlug[0], (StructExercice{"", "", "", 0, "Clos", "S1"}));
}

TEST_F(GeneralPlugs, FolderCodesThatLeaveTheirFolderAreRefused)
{
    ApplicationCourante(1);
    const QString ext = ListeApplications()[1].ExtensionDossier;
    ASSERT_FALSE(ext.isEmpty());
    const QString racine = fDossier + "/Clients";
    GroupeDossier = QStringLiteral("G1");
    // The placeholders are written in mixed case here and in capitals in the next test, and both
    // spellings must be replaced. For the code ABC-12 the folder becomes Clients/G1/ABC-12.
    rtl::Application().SetArguments({QStringLiteral("/REPERTOIRE_DEFAUT=") + racine + "/[Groupe_Dossier]/[code_dossier]"});
    const struct {
        QString code;
        bool accepte;
    } cas[] = {
        {"ABC-12", true},   {"Dupont et fils", true}, {"../../etc", false}, {"..", false},
        {"a/b", false},     {"/tmp/x", false},       {"a\\b", false},      {"x..y", false},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.code.toStdString());
        EXPECT_EQ(CodeDossierSur(c.code), c.accepte);
        // The planted path shows that a refused code empties CheminDossier. Otherwise the caller
        // would go on with the client file chosen before.
        ParamsPlug.CabinetLiaisonCompta.CheminDossier = QStringLiteral("ancien");
        DeterminerFichierDossier(c.code, false);
        if (c.accepte) {
            const QString dossier = racine + "/G1/" + c.code + "/";
            EXPECT_EQ(ParamsPlug.CabinetLiaisonCompta.CheminDossier, dossier + c.code + "." + ext);
            // Nothing in the test makes this folder, so an accepted code must have had it created
            // along with its parents.
            EXPECT_TRUE(QFileInfo(dossier).isDir());
        } else {
            EXPECT_EQ(ParamsPlug.CabinetLiaisonCompta.CheminDossier, QString());
        }
    }
    // Nothing was made anywhere but under the clients' folders.
    QStringList faits = QDir(racine + "/G1").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    faits.sort();
    EXPECT_EQ(faits, (QStringList{"ABC-12", "Dupont et fils"}));
    // From Clients/G1, the code ../../etc would climb two levels and land in fDossier/etc, which
    // is why that place is checked.
    EXPECT_FALSE(QFileInfo::exists(fDossier + "/etc"));
    EXPECT_FALSE(QFileInfo::exists(racine + "/x"));
    // GroupeDossier is a global outside ParamsPlug and is emptied here so that the group G1 does
    // not reach later tests.
    GroupeDossier.clear();
}

TEST_F(GeneralPlugs, ClientFileFromTheDefaultFolderSwitch)
{
    ApplicationCourante(1);
    const QString ext = ListeApplications()[1].ExtensionDossier;
    const QString dossier = fDossier + "/Defaut/";
    // Without a placeholder nothing is replaced and no path is chosen; no switch, none either.
    rtl::Application().SetArguments({QStringLiteral("REPERTOIRE_DEFAUT=") + dossier});
    DeterminerFichierDossier(QStringLiteral("C1"), true);
    EXPECT_EQ(ParamsPlug.CabinetLiaisonCompta.CheminDossier, QString());
    rtl::Application().SetArguments({});
    DeterminerFichierDossier(QStringLiteral("C1"), true);
    EXPECT_EQ(ParamsPlug.CabinetLiaisonCompta.CheminDossier, QString());

    // An existing folder holding one document: the question names it, Yes opens it.
    rtl::Application().SetArguments({QStringLiteral("/REPERTOIRE_DEFAUT=") + dossier + "[CODE_DOSSIER]"});
    QDir().mkpath(dossier + "C1");
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement. Only Ancien has the application's extension, so notes.txt must not count as a
    // second document.
    QFile(dossier + "C1/Ancien." + ext).open(QIODevice::WriteOnly);
    QFile(dossier + "C1/notes.txt").open(QIODevice::WriteOnly);
    fUi.QueueAnswer(rtl::IDYES);
    DeterminerFichierDossier(QStringLiteral("C1"), true);
    ASSERT_EQ(fUi.Boxes().size(), 1);
    EXPECT_EQ(fUi.Boxes()[0].text, QStringLiteral("Voulez-vous ouvrir le dossier Ancien.") + ext + " existant ?");
    EXPECT_EQ(ParamsPlug.CabinetLiaisonCompta.CheminDossier, dossier + "C1/Ancien." + ext);
    // No: a new document named after the code.
    fUi.Clear();
    // After a No, the path is built from folder, code and extension, giving C1/C1 plus the
    // extension. The existing Ancien is left aside.
    fUi.QueueAnswer(rtl::IDNO);
    DeterminerFichierDossier(QStringLiteral("C1"), true);
    EXPECT_EQ(ParamsPlug.CabinetLiaisonCompta.CheminDossier, dossier + "C1/C1." + ext);
    // Several: the open dialog in that folder.
    QFile(dossier + "C1/Autre." + ext).open(QIODevice::WriteOnly);
    // With Ancien and Autre both present the box can no longer name one file, so its text changes
    // and a Yes leads on to the file dialog. The answer feeds the box and the queued file feeds
    // the dialog.
    fUi.Clear();
    fUi.QueueAnswer(rtl::IDYES);
    fUi.QueueFile(dossier + "C1/Autre." + ext);
    DeterminerFichierDossier(QStringLiteral("C1"), true);
    // Calls keeps boxes and dialogs together in the order they appeared, so it also proves that
    // the question came before the dialog.
    ASSERT_EQ(fUi.Calls().size(), 2);
    EXPECT_EQ(fUi.Calls()[0].text, QStringLiteral("Voulez-vous ouvrir un dossier existant ?"));
    EXPECT_EQ(fUi.Calls()[1].request.Title, QStringLiteral("Ouvrir un dossier"));
    EXPECT_EQ(fUi.Calls()[1].request.DefaultExt, ext);
    EXPECT_EQ(ParamsPlug.CabinetLiaisonCompta.CheminDossier, dossier + "C1/Autre." + ext);
}

// VerifierCodeDossier changes the code passed to it, and its result does not say whether the code
// was found. An unknown code returns true with the code emptied and a message shown, while an
// empty client list returns false. Callers have to look at both the result and the code.
TEST_F(GeneralPlugs, UnknownFolderCodesAreReportedAndFulllMatchesOnNames)
{
    const ArrayDossierPlug clients = {{"C1", "Dupont", "Lyon", "", false}, {"42", "Martin SA", "Nice", "", false}};
    QString code = QStringLiteral("C1");
    EXPECT_TRUE(VerifierCodeDossier(code, clients));
    EXPECT_EQ(code, QStringLiteral("C1"));

    // In Fulll mode the search uses the name held in CabinetLiaisonCompta and ignores the code
    // passed in: C1 goes in, Martin SA is found by name, and its code 42 comes out.
    ParamsPlug.ModeFULLL = true;
    ParamsPlug.CabinetLiaisonCompta.CodeDossier = QStringLiteral("Martin SA");
    EXPECT_TRUE(VerifierCodeDossier(code, clients));
    EXPECT_EQ(code, QStringLiteral("42"));

    ParamsPlug.ModeFULLL = false;
    // The code variable still holds 42, which is in the list, but the linked code ZZ decides. It
    // is ZZ that the message names, and the variable ends up empty.
    ParamsPlug.LiaisonComptaCodeDossier = QStringLiteral("ZZ");
    EXPECT_TRUE(VerifierCodeDossier(code, clients));
    EXPECT_EQ(code, QString());
    ASSERT_EQ(fUi.Boxes().size(), 1);
    EXPECT_EQ(fUi.Boxes()[0].text, QStringLiteral("Le code dossier ZZ n'a pas été trouvé."));
    code = QStringLiteral("ZZ");
    EXPECT_FALSE(VerifierCodeDossier(code, {}));
}

TEST_F(GeneralPlugs, ExclusionListsOfTheActiveSlot)
{
    ParamsPlug.PlugActif = 5;
    rtl::TStringList liste;
    EXPECT_FALSE(ChargerListeDossiersExclus(liste));
    // The list is comma-separated text with quotes around entries that contain a comma. It yields
    // four entries: the quoted B,2 stays whole and the empty one between two commas is kept.
    ParamsPlug.TabPlugs[5].DossiersExclus = QStringLiteral("A1,\"B,2\",,c3");
    ASSERT_TRUE(ChargerListeDossiersExclus(liste));
    EXPECT_EQ(liste.ToStringList(), (QStringList{"A1", "B,2", "", "c3"}));

    rtl::TStringList clients;
    clients.AddStrings(QStringList{"a1", "X", "B,2", "C3", "c3", "A1"});
    // Each exclusion removes one client: A1 takes a1, B,2 takes itself and c3 takes C3. The later
    // c3 and A1 remain because their exclusions are already used up, and the empty entry matches
    // nothing.
    RetirerDossiersExclus(&clients);
    // The first occurrence of each, without regard to case.
    EXPECT_EQ(clients.ToStringList(), (QStringList{"X", "c3", "A1"}));
    // A null list must be accepted without effect. There is nothing to compare, so the check is
    // that the call returns.
    RetirerDossiersExclus(nullptr);
}

TEST_F(GeneralPlugs, ConnectorSwitchesFromTheParameterFile)
{
    ParamsPlug.NomDossiersZEL = fDossier + "/Parametrage/Dossiers.lzel";
    // Every slot starts switched on, so the false values below prove that reading without a
    // parameter file turns the connectors off instead of leaving them as they were.
    for (int i = PremierPlug; i <= DernierPlug; ++i)
        ParamsPlug.TabPlugs[i].ConnecteurActif = true;
    LireEtatsConnecteurs();
    for (const QUuid &guid : GuidsSectionsConnecteurs)
        EXPECT_FALSE(ParamsPlug.TabPlugs[IndicePlugDepuisGuid(guid)].ConnecteurActif);
    EXPECT_FALSE(ConnecteurDansFichierParams());

    // A file written with Pennylane and Fulll switched on.
    for (const QUuid &guid : GuidsSectionsConnecteurs) {
        const auto connecteur = CreerConnecteur(guid);
        connecteur->SetActif(IndicePlugDepuisGuid(guid) == 10 || IndicePlugDepuisGuid(guid) == 5);
        ListeConnecteurs.Add(connecteur);
    }
    // The same folder as in NomDossiersZEL above, so the file written here is the one read back.
    ParamsPlug.CheminFichiersParametrage = fDossier + "/Parametrage";
    EcrireFichierParamsPlug(ParamsPlug);
    // Emptying the list before reading ensures that the two active connectors come from the file
    // and not from the objects just added.
    ListeConnecteurs.Vider();
    LireEtatsConnecteurs();
    for (const QUuid &guid : GuidsSectionsConnecteurs) {
        const int slot = IndicePlugDepuisGuid(guid);
        EXPECT_EQ(ParamsPlug.TabPlugs[slot].ConnecteurActif, slot == 10 || slot == 5) << slot;
    }
    EXPECT_TRUE(ConnecteurDansFichierParams());
}

// EcrireJetonsPlug takes the token as an argument but the refresh token, expiry and date from
// ParamsPlug, and it replaces the whole key. A full sign-in stores four values; one with an empty
// refresh token, zero expiry and zero date stores just Jeton, so nothing of the previous user is
// mixed with the new token.
TEST_F(GeneralPlugs, ASignInReplacesEveryTokenValueOfItsKey)
{
    ParamsPlug.PlugActif = IndicePlugDepuisCode(QStringLiteral("Pennylane"));
    AffecterModePlug(ParamsPlug.PlugActif);
    ParamsPlug.ExpirationPennylane = 7200;
    ParamsPlug.RefreshJetonPennylane = QStringLiteral("refresh-A");
    ParamsPlug.DateHeureJetonPennylane = 45000.5;
    ASSERT_TRUE(EcrireJetonsPlug(QStringLiteral("Pennylane"), QStringLiteral("jeton-A"), QString(), QString()));
    auto stocke = Cle(QStringLiteral("Pennylane"));
    EXPECT_EQ(stocke.size(), 4u);
    // Tokens are never stored as they are.
    EXPECT_NE(stocke[QStringLiteral("Jeton")], QStringLiteral("jeton-A"));
    EXPECT_NE(stocke[QStringLiteral("RefreshJeton")], QStringLiteral("refresh-A"));
    EXPECT_FALSE(stocke[QStringLiteral("Jeton")].contains(QStringLiteral("jeton-A")));

    // The next user's sign-in brings no refresh token, expiry or date: none of A's stays.
    ParamsPlug.ExpirationPennylane = 0;
    ParamsPlug.RefreshJetonPennylane.clear();
    ParamsPlug.DateHeureJetonPennylane = 0;
    ASSERT_TRUE(EcrireJetonsPlug(QStringLiteral("Pennylane"), QStringLiteral("jeton-B"), QString(), QString()));
    stocke = Cle(QStringLiteral("Pennylane"));
    EXPECT_EQ(stocke.size(), 1u);
    EXPECT_TRUE(stocke.count(QStringLiteral("Jeton")));

    // All four fields get leftovers first. When the key exists, a value missing from it resets its
    // field to empty or zero, so the old refresh token cannot stay in memory beside jeton-B.
    ParamsPlug.JetonPennylane = ParamsPlug.RefreshJetonPennylane = QStringLiteral("avant");
    ParamsPlug.ExpirationPennylane = 99;
    ParamsPlug.DateHeureJetonPennylane = 1;
    LireJetonsPlug(QStringLiteral("Pennylane"));
    EXPECT_EQ(ParamsPlug.JetonPennylane, QStringLiteral("jeton-B"));
    EXPECT_EQ(ParamsPlug.RefreshJetonPennylane, QString());
    EXPECT_EQ(ParamsPlug.ExpirationPennylane, 0);
    EXPECT_EQ(ParamsPlug.DateHeureJetonPennylane, 0.0);

    // A failed or cancelled sign-in (no token) changes nothing.
    ParamsPlug.RefreshJetonPennylane = QStringLiteral("refresh-C");
    // For Pennylane the first token argument decides: when it is empty the call returns false,
    // even though another argument is filled. The comparison covers the stored text too, so the
    // earlier token must still be there unchanged.
    EXPECT_FALSE(EcrireJetonsPlug(QStringLiteral("Pennylane"), QString(), QString(), QStringLiteral("r")));
    EXPECT_EQ(Cle(QStringLiteral("Pennylane")), stocke);
}

TEST_F(GeneralPlugs, TokensOfEachConnectorRoundTrip)
{
    // Cegid On Demand: login and id plain, the two browser tokens protected.
    AffecterModePlug(IndicePlugDepuisCode(QStringLiteral("CEGIDOD")));
    ParamsPlug.LoginCegidOd = QStringLiteral("a@b.fr");
    ParamsPlug.IdUtilisateurCegidOd = QStringLiteral("U1");
    // Cegid On Demand is the reverse of Pennylane: the first token argument is empty and the two
    // browser tokens carry the sign-in. The key name CegidOd is also spelled differently from the
    // connector code CEGIDOD.
    ASSERT_TRUE(EcrireJetonsPlug(QStringLiteral("CegidOd"), QString(), QStringLiteral("acces"), QStringLiteral("rafraichir")));
    auto stocke = Cle(QStringLiteral("CegidOd"));
    EXPECT_EQ(stocke[QStringLiteral("Login")], QStringLiteral("a@b.fr"));
    EXPECT_EQ(stocke[QStringLiteral("Id")], QStringLiteral("U1"));
    EXPECT_NE(stocke[QStringLiteral("Jeton")], QStringLiteral("acces"));
    ParamsPlug.LoginCegidOd.clear();
    ParamsPlug.IdUtilisateurCegidOd.clear();
    LireJetonsPlug(QStringLiteral("CegidOd"));
    EXPECT_EQ(ParamsPlug.LoginCegidOd, QStringLiteral("a@b.fr"));
    EXPECT_EQ(ParamsPlug.IdUtilisateurCegidOd, QStringLiteral("U1"));
    EXPECT_EQ(ParamsPlug.JetonCegidOd, QStringLiteral("acces"));
    EXPECT_EQ(ParamsPlug.RefresJetonCegidOd, QStringLiteral("rafraichir"));

    // Quadra On Demand with its own token and date; MyUnisoft with its expiry.
    AffecterModePlug(IndicePlugDepuisCode(QStringLiteral("QUADRAOD")));
    ParamsPlug.DateJetonQuadraOd = QStringLiteral("27/12/2026 08:00:00");
    ASSERT_TRUE(EcrireJetonsPlug(QStringLiteral("QuadraOd"), QStringLiteral("q-jeton"), QString(), QString()));
    // Cleared between writing and reading, so the date compared below can only come from the
    // registry.
    ParamsPlug.DateJetonQuadraOd.clear();
    LireJetonsPlug(QStringLiteral("QuadraOd"));
    EXPECT_EQ(ParamsPlug.JetonQuadraOd, QStringLiteral("q-jeton"));
    EXPECT_EQ(ParamsPlug.DateJetonQuadraOd, QStringLiteral("27/12/2026 08:00:00"));

    AffecterModePlug(IndicePlugDepuisCode(QStringLiteral("MyUnisoft")));
    ParamsPlug.ExpirationJetonMyUnisoft = QStringLiteral("3600");
    ASSERT_TRUE(EcrireJetonsPlug(QStringLiteral("MyUnisoft"), QStringLiteral("m-jeton"), QString(), QString()));
    // A value written in plain text by an older version still reads; a missing key leaves
    // the fields as they were.
    Ecrire(QStringLiteral("jeton"), QStringLiteral("ancien-en-clair"), QStringLiteral("MyUnisoft"));
    ParamsPlug.ExpirationJetonMyUnisoft.clear();
    LireJetonsPlug(QStringLiteral("MyUnisoft"));
    EXPECT_EQ(ParamsPlug.JetonMyUnisoft, QStringLiteral("ancien-en-clair"));
    EXPECT_EQ(ParamsPlug.ExpirationJetonMyUnisoft, QStringLiteral("3600"));
    AffecterModePlug(IndicePlugDepuisCode(QStringLiteral("Pennylane")));
    // This test has its own registry file and never signs in to Pennylane, so the key is absent
    // and the field keeps its value. An existing key without the value would have emptied it, as
    // the previous test shows.
    ParamsPlug.JetonPennylane = QStringLiteral("garde");
    LireJetonsPlug(QStringLiteral("Pennylane"));
    EXPECT_EQ(ParamsPlug.JetonPennylane, QStringLiteral("garde"));
}

// Uses plain TEST because these helpers take their input as arguments and need neither the
// registry nor the fake user interface.
TEST(HelpersPlugs, TextAndDateHelpers)
{
    const struct {
        QString texte, debut, fin, attendu;
    } extraits[] = {
        {"a.b.c", ".", ".", "b."},
        {"<t>valeur</t>", "<t>", "<", "valeur<"},
        {"x=1;y=2", "y=", ";", "2"},
        {"abc", "z", "c", ""},
        {"k:v", ":", ";", ":v"}, // a one-character start marker stays in the text
    };
    for (const auto &e : extraits)
        EXPECT_EQ(ExtraireTexteEntre(e.texte, e.debut, e.fin), e.attendu) << e.texte.toStdString();

    // The time after the T is dropped, so the result is midnight of that day. A month that is not
    // a number raises EConvertError instead of giving a default date.
    EXPECT_EQ(DateISOVersDateTime(QStringLiteral("2024-02-29T10:11:12Z")), rtl::EncodeDate(2024, 2, 29));
    EXPECT_THROW(DateISOVersDateTime(QStringLiteral("2024-XX-01")), rtl::EConvertError);
    // The fraction 0.75 stands for 18:00 and is cut off, not rounded up to the next day.
    EXPECT_EQ(DateTimeVersDateISO(rtl::EncodeDate(2023, 1, 5) + 0.75), QStringLiteral("2023-01-05"));

    bool trouve = false;
    EXPECT_FALSE(DateFinExerciceTrouvee(trouve, 1, 2));
    EXPECT_FALSE(trouve);
    // Equal numbers set the flag passed by reference. Once set, it makes later calls return true
    // even for 1 and 2, so a caller must reset it before starting a new search.
    EXPECT_TRUE(DateFinExerciceTrouvee(trouve, 3, 3));
    EXPECT_TRUE(DateFinExerciceTrouvee(trouve, 1, 2)); // latched
    EXPECT_TRUE(trouve);

    EXPECT_TRUE(CommenceParUnDe(QStringLiteral("411Dupont"), {"401", "411"}));
    // The prefix comparison ignores case, and an empty prefix list matches nothing.
    EXPECT_TRUE(CommenceParUnDe(QStringLiteral("fdupont"), {"FD"}));
    EXPECT_FALSE(CommenceParUnDe(QStringLiteral("512"), {}));

    const rtl::TFormatSettings fr = FormatSettingsFR();
    EXPECT_EQ(fr.ShortDateFormat, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(fr.DateSeparator, u'/');
    EXPECT_EQ(fr.DecimalSeparator, u',');
}

} // namespace
