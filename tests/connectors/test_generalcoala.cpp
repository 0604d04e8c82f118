/*
 * Runs the COALA routines against a small HTTP server in the test process that plays the bridge. A
 * test fills a table of answers or a function, calls a routine and then checks both the command
 * text the bridge received and what the routine made of the answer. The cases go from single
 * values and lists to errors and refused arguments, then to the loan, lease and fixed asset
 * schedules built from many dated commands. The module's state, its port and the ParamsPlug record
 * are shared, so answers, HTTP status and year N have to be set before the call that uses them.
 */
#include "connectors/GeneralCOALA.h"

#include "platform/rtl/Numbers.h"
#include "tests/connectors/connecteur_factice.h"
#include "tests/support/loopback_http.h"
#include "tests/support/qstring_printer.h"
#include "tests/web/debug_trace.h"

#include <functional>
#include <map>

namespace {

// Takes amounts with a decimal comma, as in "1200,5".
rtl::Currency C(const char *texte) { return rtl::StrToCurr(QString::fromLatin1(texte)); }

// A bridge in the test process: each command's answer comes from the table (or the
// function), "?" otherwise; every command is kept.
class GeneralCoala : public ConnecteursTest {
protected:
    void SetUp() override
    {
        ConnecteursTest::SetUp();
        // Drops what the module may still hold from an earlier test, before the new server exists.
        FinaliserGeneralCOALA();
        fPont.On("POST", "/coalarequest", [this](const httplib::Request &req, httplib::Response &res) {
            const QString commande = QString::fromLatin1(req.body.data(), qsizetype(req.body.size()));
            QString reponse = QStringLiteral("?");
            // The table goes first, then the function, then "?". An exact command can thus be
            // given its own answer while the function handles the rest.
            if (const auto it = Reponses.find(commande); it != Reponses.end())
                reponse = it->second;
            else if (Repondre)
                reponse = Repondre(commande);
            // Applied to every answer, so a test that sets 500 turns all later commands into
            // errors until it sets 200 again.
            res.status = Statut;
            res.set_content(reponse.toLatin1().toStdString(), "text/plain");
        });
        // The port is known once the server exists; from here on the module's commands reach it.
        PortCoala = fPont.Port();
    }
    void TearDown() override
    {
        FinaliserGeneralCOALA();
        PortCoala = 0;
        ConnecteursTest::TearDown();
    }
    // Returns the commands in order of arrival, since the start of the test or the last
    // ClearRequests(). Reading them also checks the path, method and content type of each request.
    QStringList Commandes() const
    {
        QStringList c;
        for (const zeltest::RecordedRequest &r : fPont.Requests()) {
            EXPECT_EQ(r.path, "/coalarequest");
            EXPECT_EQ(r.method, "POST");
            EXPECT_EQ(r.Header("Content-Type"), "text/plain");
            c << QString::fromLatin1(r.body.data(), qsizetype(r.body.size()));
        }
        return c;
    }
    // Year N of the calling application.
    static void AnneeN(const char *Debut, int Duree)
    {
        // Five years are allocated but only the first gets a start and a length: the schedules
        // work out the later years from it.
        ParamsPlug.TabExercicesZEL.assign(5, StructExercice());
        ParamsPlug.TabExercicesZEL[0].DateDebut = QLatin1String(Debut);
        ParamsPlug.TabExercicesZEL[0].Duree = Duree;
    }

    std::map<QString, QString> Reponses;
    std::function<QString(const QString &)> Repondre;
    int Statut = 200;
    // Declared last, so it is destroyed first, before the table, function and status that its
    // handler reads.
    zeltest::LoopbackServer fPont;
};

// One row per case: the routine, the bridge's raw answer, the exact command expected and the value
// returned. The account comes before the dates in the calls but last in the commands. Every dot in
// an amount becomes a comma, so "1.000.2" gives "1,000,2"; an attribute is what precedes "#", and
// is empty when there is none.
TEST_F(GeneralCoala, EachRoutineSendsItsCommandAndReadsItsAnswer)
{
    const struct {
        const char *nom;
        std::function<QString()> appel;
        const char *reponse;
        const char *commande;
        const char *resultat;
    } cas[] = {
        {"login: a lone question mark is a name (its line ends)", [] { return GetLogin(); }, "?", "_login", "?\r\n"},
        {"login error", [] { return GetLogin(); }, "ERREUR ole : pas de session", "_login", ""},
        {"attribute", [] { return GetAttributDossier("F1", "\"Siret\""); }, "123 456#x", "_attributDossier F1 \"Siret\"",
         "123 456"},
        {"attribute ?", [] { return GetAttributDossier("F1", "\"Siret\""); }, "?#", "_attributDossier F1 \"Siret\"", ""},
        {"attribute -", [] { return GetAttributDossier("F1", "\"Siret\""); }, "-#", "_attributDossier F1 \"Siret\"", ""},
        {"attribute without #", [] { return GetAttributDossier("F1", "\"Ville\""); }, "Paris",
         "_attributDossier F1 \"Ville\"", ""},
        {"label", [] { return GetLibelleCompte("F1", "401000", "31/12/2024"); }, "Fournisseurs\r\nDivers",
         "_libelle F1 31/12/2024 401000", "FournisseursDivers"},
        {"debit balance", [] { return GetDebitCompte("F1", "401000", "01/01/2024", "31/12/2024", true); }, "1234.50",
         "_inputCompte soldeDebit F1 01/01/2024 31/12/2024 401000", "1234,50"},
        {"debit movements", [] { return GetDebitCompte("F1", "401000", "01/01/2024", "31/12/2024", false); }, "7",
         "_inputCompte masseDebit F1 01/01/2024 31/12/2024 401000", "7"},
        {"credit balance", [] { return GetCreditCompte("F1", "401000", "01/01/2024", "31/12/2024", true); }, "0.5",
         "_inputCompte soldeCredit F1 01/01/2024 31/12/2024 401000", "0,5"},
        {"credit movements", [] { return GetCreditCompte("F1", "401000", "01/01/2024", "31/12/2024", false); },
         "1.000.2", "_inputCompte masseCredit F1 01/01/2024 31/12/2024 401000", "1,000,2"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        fPont.ClearRequests();
        // Only the expected command is in the table; a command with any other text gets "?", so a
        // wrong one also shows in the result.
        Reponses = {{QLatin1String(c.commande), QLatin1String(c.reponse)}};
        EXPECT_EQ(c.appel(), QLatin1String(c.resultat));
        const QStringList envoyees = Commandes();
        ASSERT_FALSE(envoyees.isEmpty());
        EXPECT_EQ(envoyees.last(), QLatin1String(c.commande));
        if (QLatin1String(c.commande) == u"_login") {
            EXPECT_EQ(envoyees, (QStringList{"verifierCle", "_login"})) << "the key is checked first";
        }
    }
    // The last answer is kept as it was received, with a line end added and its dots unchanged.
    EXPECT_EQ(DerniereReponseCoala, QStringLiteral("1.000.2\r\n"));
}

// An empty argument still travels as "" in quotes, so the command keeps its six parts and the
// final 1 stays in its place.
TEST_F(GeneralCoala, AccountListSendsSixPartsAndReadsRecords)
{
    Reponses = {{"_listeComptesXNew F 01/01/2024 31/12/2024 \"\" 1", "401000;411000\r\n512000"}};
    rtl::TStringList liste;
    EXPECT_TRUE(GetListeComptes("F", "01/01/2024", "31/12/2024", liste, 1));
    EXPECT_EQ(Commandes().last().split(u' ').size(), 6);
    // Semicolons and line breaks both separate records.
    EXPECT_EQ(liste.ToStringList(), (QStringList{"401000", "411000", "512000"}));

    // An answer without records gives false, as does an HTTP error below, which also leaves the
    // list empty.
    Reponses = {{"_listeComptesXNew G 01/01/2024 31/12/2024 \"\" 1", ""}};
    rtl::TStringList vide;
    EXPECT_FALSE(GetListeComptes("G", "01/01/2024", "31/12/2024", vide, 1));
    Statut = 500;
    rtl::TStringList erreur;
    EXPECT_FALSE(GetListeComptes("F", "01/01/2024", "31/12/2024", erreur, 1));
    EXPECT_EQ(erreur.Count(), 0);
}

TEST_F(GeneralCoala, FolderListKeepsPositionsNamesAndCodes)
{
    // More entries than the answer has, so that both reuse and cutting can be seen. The three
    // records leave an array of 3, and the space before "#" is removed from "Dupont ".
    TabListeDossiersCoala = {{"ancien", "A"}, {"ancien", "B"}, {"ancien", "C"}, {"ancien", "D"}};
    // Second record empty: its entry stays; the array ends one past the last record.
    Reponses = {{"_listeDossiers", "Dupont #D1;;#D3"}};
    ASSERT_TRUE(GetListeDossiers());
    ASSERT_EQ(TabListeDossiersCoala.size(), 3u);
    EXPECT_EQ(TabListeDossiersCoala[0].CoalaName, QStringLiteral("Dupont"));
    EXPECT_EQ(TabListeDossiersCoala[0].CoalaCode, QStringLiteral("D1"));
    // Storing the first record cut the array to one entry: the second is a new, empty one.
    EXPECT_EQ(TabListeDossiersCoala[1].CoalaCode, QString());
    EXPECT_EQ(TabListeDossiersCoala[2].CoalaName, QString());
    EXPECT_EQ(TabListeDossiersCoala[2].CoalaCode, QStringLiteral("D3"));

    TabListeDossiersCoala.clear();
    // A quoted record may hold the separator; line breaks separate records too.
    Reponses = {{"_listeDossiers", "\"Martin; fils#M1\"\r\nDurand#D2"}};
    ASSERT_TRUE(GetListeDossiers());
    ASSERT_FALSE(TabListeDossiersCoala.empty());
    EXPECT_EQ(TabListeDossiersCoala[0].CoalaName, QStringLiteral("Martin; fils"));
    EXPECT_EQ(TabListeDossiersCoala[0].CoalaCode, QStringLiteral("M1"));
    EXPECT_EQ(TabListeDossiersCoala.back().CoalaCode, QStringLiteral("D2"));

    Reponses = {{"_listeDossiers", ""}};
    EXPECT_FALSE(GetListeDossiers());
    // The list read just before is still there, although the call returned false.
    EXPECT_EQ(TabListeDossiersCoala.back().CoalaName, QStringLiteral("Durand")) << "an answer without records leaves the list";
}

TEST_F(GeneralCoala, FiscalYearsAndTheirErrorBox)
{
    Reponses = {{"_listeExercices F", "2023#01/01/2023#31/12/2023;2022#01/01/2022#31/12/2022"}};
    rtl::TStringList liste;
    EXPECT_TRUE(GetListeExercices("F", liste));
    EXPECT_EQ(liste.ToStringList(), (QStringList{"2023#01/01/2023#31/12/2023", "2022#01/01/2022#31/12/2022"}));
    // The number of years is also left in the settings record.
    EXPECT_EQ(ParamsPlug.NombreExercicePlug, 2);
    EXPECT_TRUE(fUi.Boxes().isEmpty());

    Statut = 503;
    // On an HTTP error the box appears only when ContinuerTraitement is false; the call fails in
    // both cases.
    for (const bool continuer : {false, true}) {
        fUi.Clear();
        ParamsPlug.ContinuerTraitement = continuer;
        rtl::TStringList l;
        EXPECT_FALSE(GetListeExercices("F", l));
        EXPECT_EQ(fUi.Boxes().size(), continuer ? 0 : 1);
        if (!continuer) {
            EXPECT_EQ(fUi.Boxes()[0].text, QStringLiteral("Service Unavailable"));
            EXPECT_TRUE(fUi.Boxes()[0].caption.endsWith(QStringLiteral(" [ Erreur 503]"))) << fUi.Boxes()[0].caption;
        }
    }
    // Checked after the pass without a box: the error text is kept even when nothing is shown.
    EXPECT_EQ(DerniereErreurCoala, QStringLiteral("Service Unavailable"));
}

// Only a "V", with the blanks around it ignored, means unprotected. Another answer, an HTTP error
// or a bridge that does not answer all count as protected.
TEST_F(GeneralCoala, ProtectedUnlessTheBridgeSaysV)
{
    Reponses = {{"_VerificationMotDePasseDossier F", " V \r\n"}, {"_VerificationMotDePasseDossier G", "F"}};
    EXPECT_FALSE(DossierProtegeMDP("F"));
    EXPECT_TRUE(DossierProtegeMDP("G"));
    Statut = 500;
    EXPECT_TRUE(DossierProtegeMDP("F"));
    Statut = 200;
    // A port with no server behind it, so the connection itself fails.
    PortCoala = zeltest::FreeLoopbackPort();
    EXPECT_TRUE(DossierProtegeMDP("F")) << "an unreachable bridge";
}

// Spaces separate the parts of a command, so a code such as "F 1" would shift those after it. Each
// routine must then return its failure value without sending anything, which the empty command
// list proves.
TEST_F(GeneralCoala, ArgumentsThatWouldChangeTheCommandAreNeverSent)
{
    // Captures the module's debug trace, to check that the refusal of the dated time is logged.
    ScopedDebugTrace trace(QStringLiteral("ZELCoala"));
    // A space, a tab, a line break, a no-break space and a zero-width space.
    const QString refuses[] = {"F 1", "F\t1", QStringLiteral("F\n1"), QStringLiteral("F\u00A01"), QStringLiteral("F\u200B1")};
    for (const QString &code : refuses) {
        SCOPED_TRACE(code.toStdString());
        rtl::TStringList liste;
        EXPECT_EQ(GetAttributDossier(code, "\"Siret\""), QString());
        EXPECT_FALSE(GetListeComptes(code, "01/01/2024", "31/12/2024", liste, 1));
        EXPECT_EQ(GetDebitCompte("F", code, "01/01/2024", "31/12/2024", true), QString());
        EXPECT_TRUE(DossierProtegeMDP(code));
    }
    // A date that carries a time would split the command too.
    EXPECT_EQ(GetLibelleCompte("F", "401000", "31/12/2024 10:00:00"), QString());
    EXPECT_TRUE(Commandes().isEmpty());
    EXPECT_TRUE(ScopedDebugTrace::AllTraces().contains(QStringLiteral("GetLibelleCompte - ERREUR argument refusé")));

    // Inside a resource path the codes may hold no quote, parenthesis or slash.
    AnneeN("01/01/2024", 12);
    // The bridge would answer 100 to anything, so the tables below stay empty because of the
    // refusal and not for lack of data.
    Repondre = [](const QString &) { return QStringLiteral("100"); };
    for (const char *code : {"F'", "F)", "F(", "a/b", "a\\b", "F\""}) {
        GetDonneesExistantImmos(QLatin1String(code), "2154", "Matériel");
        GetDonneesExistantImmos("F", QLatin1String(code), "Matériel");
        GetDonneesExistantEmprunt(QLatin1String(code), "1641", "Emprunt");
        GetDonneesExistantCreditBails("F", QLatin1String(code), "Bail");
    }
    EXPECT_TRUE(Commandes().isEmpty());
    EXPECT_TRUE(ParamsPlug.TabImmoExistantCoala.empty());
    EXPECT_TRUE(ParamsPlug.TabEmpruntExistantCoala.empty());
    EXPECT_TRUE(ParamsPlug.TabCreditBailExistantCoala.empty());
    // Accented letters, hyphen, underscore and dot are still accepted under the rule for resource
    // paths.
    EXPECT_TRUE(ArgumentCoalaSur("Société-01_é.A", true));
}

// "?" and "-" mean no value only when they are the whole answer: "--" and "?" followed by a line
// end are kept, which is why a login of "?" comes back as a name. The error words are found
// anywhere and in any letter case.
TEST_F(GeneralCoala, AnswerCheck)
{
    const std::pair<const char *, const char *> cas[] = {
        {"?", ""}, {"-", ""}, {"erreur OLE 12", ""}, {"x Erreur Ole", ""}, {"?\r\n", "?\r\n"}, {"--", "--"}, {"Nom", "Nom"}};
    for (const auto &[reponse, attendu] : cas)
        EXPECT_EQ(ValiderReponseCoala(QString::fromUtf8(reponse)), QString::fromUtf8(attendu)) << reponse;
}

// Codes 0 to 4 stand for a step of 1, 2, 3, 6 and 12 months; other codes give no month. The step
// runs both ways from the first instalment's month: with 11 and a step of 3 the months are 2, 5, 8
// and 11.
TEST_F(GeneralCoala, InstalmentMonths)
{
    // code, first instalment's month → the months that are instalment months.
    const struct {
        int code, premier;
        std::vector<int> mois;
    } cas[] = {
        {0, 5, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {1, 3, {1, 3, 5, 7, 9, 11}},
        {1, 12, {2, 4, 6, 8, 10, 12}},
        {2, 11, {2, 5, 8, 11}},
        {3, 9, {3, 9}},
        {4, 7, {7}},
        {5, 1, {}},
        {-1, 1, {}},
    };
    for (const auto &c : cas) {
        std::vector<int> vus;
        for (int m = 1; m <= 12; ++m)
            if (EstMoisEcheance(m, c.premier, c.code))
                vus.push_back(m);
        EXPECT_EQ(vus, c.mois) << c.code << " " << c.premier;
    }
}

// The month date is the last word of the command.
QString DateDe(const QString &Commande) { return Commande.section(u' ', -1); }

// Follows four loans through a first year of 15 months and four years of 12. Only loans A and D
// count: B has the lease word for its period and the first instalment of C precedes its start.
TEST_F(GeneralCoala, LoanScheduleCountsOnlyTheRowsOfTheirMonths)
{
    AnneeN("01/10/2023", 15); // N from 01/10/2023 to 31/12/2024
    const QString chemin = "_listeSData F /sdata/coala/dossiers('F')/immos/comptes('1641')/";
    QStringList dates;
    Repondre = [&](const QString &commande) -> QString {
        // Asked for the day before year N starts. The two amounts are added: 1000,50 + 200 =
        // 1200,50.
        if (commande.startsWith(chemin + "emprunts/matrix('cap')"))
            return DateDe(commande) == u"30/09/2023" ? QStringLiteral("1000,50;200") : QStringLiteral("?");
        // Every other command is one month of the schedule; its date is noted for the checks at
        // the end.
        dates << DateDe(commande);
        // Quarterly from November 2023 to the end of 2025; a monthly row with the lease word;
        // a row whose first instalment is before its start.
        return QStringLiteral(
                   "Prêt A#100#10,5#1#30/11/2025#Trimestrielle#01/10/2023#15/11/2023;"
                   "Prêt B#999#9#0#31/12/2030#Mensuel#01/01/2023#01/01/2023;"
                   "Prêt C#555#5#0#31/12/2030#Mensuelle#01/06/2023#01/05/2023;"
                   "Prêt D#abc#1#0#31/12/2030#Mensuelle#01/01/2023#01/01/2023;;");
    };
    GetDonneesExistantEmprunt("F", "1641", "Emprunts");
    ASSERT_EQ(ParamsPlug.TabEmpruntExistantCoala.size(), 1u);
    const StructEmpruntExistantPlug &e = ParamsPlug.TabEmpruntExistantCoala[0];
    EXPECT_EQ(e.Compte, QStringLiteral("1641"));
    EXPECT_EQ(e.Libelle, QStringLiteral("Emprunts"));
    EXPECT_EQ(e.CapitalRestantDu, C("1200,5"));
    ASSERT_EQ(e.EcheancierCapital.size(), 5u);
    EXPECT_EQ(e.EcheancierCapital[0].size(), 15u);
    for (std::size_t k = 1; k < 5; ++k)
        EXPECT_EQ(e.EcheancierCapital[k].size(), 12u);
    // Year 0 runs October 2023 to December 2024: instalments in Nov 23, Feb, May, Aug, Nov 24.
    // D counts every month with a capital of 0 (unreadable) and an interest of 1.
    for (int m = 0; m < 15; ++m) {
        // Month 0 is October 2023, so 1, 4, 7, 10 and 13 are the five instalment months of loan A.
        const bool echeance = m == 1 || m == 4 || m == 7 || m == 10 || m == 13;
        EXPECT_EQ(e.EcheancierCapital[0][std::size_t(m)], echeance ? C("100") : C("0")) << m;
        // The interest adds two fields of the record: 10,5 + 1 for A, plus 1 for D, makes 12,5. In
        // the other months only D's 1 is left.
        EXPECT_EQ(e.EcheancierInteret[0][std::size_t(m)], echeance ? C("12,5") : C("1")) << m;
    }
    // Five instalments of 100.
    EXPECT_EQ(e.Capital[0], C("500"));
    // Years 1 to 4 start 12 months apart from N's start: year 1 (October 2024 to September
    // 2025) overlaps N and holds Nov 24, Feb, May, Aug 25; year 2 Nov 25, the last one.
    EXPECT_EQ(e.Capital[1], C("400"));
    EXPECT_EQ(e.Capital[2], C("100"));
    // Twelve months of D at 1, plus A's single instalment of 11,5.
    EXPECT_EQ(e.Interet[2], C("23,5"));
    EXPECT_EQ(e.Capital[3], C("0"));
    EXPECT_EQ(e.Interet[3], C("12"));
    // One command per month: 15 for year N and 12 for each of the next four years.
    EXPECT_EQ(dates.size(), 15 + 48);
    EXPECT_EQ(dates.first(), QStringLiteral("31/10/2023"));
    // The last day of the month is worked out from the calendar: 2024 is a leap year.
    EXPECT_EQ(dates[4], QStringLiteral("29/02/2024"));
    EXPECT_EQ(dates.last(), QStringLiteral("30/09/2028"));
    EXPECT_TRUE(e.DetailContenu.empty());

    // Nothing repaid in five years: no record, whatever is still due.
    ParamsPlug.TabEmpruntExistantCoala.clear();
    // 5000 is still due, but every month answers "?", so no instalment is found.
    Repondre = [&](const QString &commande) {
        return commande.contains("matrix('cap')") ? QStringLiteral("5000") : QStringLiteral("?");
    };
    GetDonneesExistantEmprunt("F", "1641", "Emprunts");
    EXPECT_TRUE(ParamsPlug.TabEmpruntExistantCoala.empty());
}

TEST_F(GeneralCoala, LeaseAndFixedAssetSchedules)
{
    AnneeN("01/01/2024", 12);
    Repondre = [&](const QString &commande) -> QString {
        // The rent of an instalment adds the third and the last number of the record: 300 + 20 =
        // 320. The period is half-yearly from March 2024 and ends on 31/03/2025, a month that
        // still counts.
        if (commande.contains("creditsbails/"))
            return QStringLiteral("Bail#300#31/03/2025#Semestriel#01/01/2024#15/03/2024#20;"
                                  "Autre#50#31/12/2030#Mensuelle#01/01/2024#01/01/2024#0");
        // Only the first year end has assets. The row whose date cannot be read is left out, so
        // 1000 + 30 gives 1030.
        if (commande.contains("immos/matrix('pcg.AmEco;DateEntree')?sortie=faux"))
            return DateDe(commande) == u"31/12/2024" ? QStringLiteral("1000#01/02/2020;250#pas une date;30#05/05/2021")
                                                     : QStringLiteral("?");
        return QStringLiteral("?");
    };
    GetDonneesExistantCreditBails("F", "6122", "Crédit-bail");
    ASSERT_EQ(ParamsPlug.TabCreditBailExistantCoala.size(), 1u);
    const StructCreditBailExistantPlug &b = ParamsPlug.TabCreditBailExistantCoala[0];
    // March and September 2024, March 2025; the loan word "Mensuelle" does not count.
    EXPECT_EQ(b.EcheancierLoyer[0][2], C("320"));
    EXPECT_EQ(b.EcheancierLoyer[0][8], C("320"));
    // Two rents of 320 in 2024; 2025 has only the one of March.
    EXPECT_EQ(b.Loyer[0], C("640"));
    EXPECT_EQ(b.Loyer[1], C("320"));
    EXPECT_EQ(b.Loyer[2], C("0"));

    GetDonneesExistantImmos("F", "2154", "Matériel");
    ASSERT_EQ(ParamsPlug.TabImmoExistantCoala.size(), 1u);
    EXPECT_EQ(ParamsPlug.TabImmoExistantCoala[0].Montant,
              (std::vector<rtl::Currency>{C("1030"), C("0"), C("0"), C("0"), C("0")}));
    QStringList dates;
    // Keeps the asset commands alone, since the lease commands sent earlier are in the same list.
    for (const QString &c : Commandes())
        if (c.contains("sortie=faux"))
            dates << DateDe(c);
    // One command per year, dated at its end, unlike the monthly ones of the loans.
    EXPECT_EQ(dates, (QStringList{"31/12/2024", "31/12/2025", "31/12/2026", "31/12/2027", "31/12/2028"}));
}

} // namespace
