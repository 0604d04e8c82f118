// The Pennylane connector against its loopback fake: the PKCE S256 sign-in in the scripted
// browser, the token kept until it expires, paged companies, years and trial balance, a
// failing page, and full imports into ParamsPlug.
#include "connectors/DMConnexionPlugPennylane.h"
#include "connectors/GeneralPennylane.h"
#include "connectors/GeneralPlugs.h"
#include "connectors/GlobalWebClientStandard.h"
#include "connectors/SelectionListeExclusion.h"
#include "foundation/GlobalTypes.h"
#include "platform/rtl/DateTime.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/sandbox.h"
#include "tests/web/debug_trace.h"
#include "tests/connectors/connecteur_web.h"

#include <QUrlQuery>
#include <atomic>
#include <set>

namespace {

// Root of the data routes; a company's years and balance are found under it by the company's code.
const QString Annuaire = QStringLiteral("/api/external/firm/v1/companies");

// 1,200 lines for 2024 (three pages of 500), two lines for every other year.
int LignesDeLAnnee(const std::string &debut) { return debut.rfind("2024-", 0) == 0 ? 1200 : 2; }

// Builds balance line i, counted from 0, of the year that debut starts with. In 2024 the accounts
// run from 4100000 to 4101199; another year has 7060000 and 6010000.
std::string Ligne(const std::string &debut, int i)
{
    const bool n = debut.rfind("2024-", 0) == 0;
    const std::string compte = n ? "4" + std::to_string(100000 + i) : (i == 0 ? "7060000" : "6010000");
    // In 2024 the first line has 1234.5 and the rest 10.25. Elsewhere account 6010000 carries its
    // year, such as 2023.75, so a year stored in the wrong column shows.
    const std::string debit = n && i == 0 ? "1234.5" : n ? "10.25" : (i == 0 ? "0" : debut.substr(0, 4) + ".75");
    const std::string credit = !n && i == 0 ? "500.5" : "0";
    // number is cut to three digits, so the 2024 accounts from 4100000 to 4100999 share "410";
    // formatted_number is what tells them apart.
    return R"({"number":")" + compte.substr(0, 3) + R"(","formatted_number":")" + compte + R"(","label":"Compte )" +
           compte + R"(","debits":")" + debit + R"(","credits":")" + credit + R"("})";
}

// Wraps the items in the paging fields. The reader has to go by total_pages, since the year pages
// hold fewer items than the per_page they announce.
std::string Page(const std::string &items, int page, int total, int par, int nombre)
{
    return R"({"items":[)" + items + R"(],"total_pages":)" + std::to_string(total) + R"(,"current_page":)" +
           std::to_string(page) + R"(,"per_page":)" + std::to_string(par) + R"(,"total_items":)" +
           std::to_string(nombre) + "}";
}

// Signs in through a scripted browser and serves authorization, token and data from one fake
// server. Connector data lives in globals, so SetUp and TearDown have to leave them as they would
// be for a first test.
class ConnecteurPennylane : public ConnecteurWebTest {
protected:
    void SetUp() override
    {
        ConnecteurWebTest::SetUp();
        qputenv("ZEL_PENNYLANE_URL", fProvider.Server().BaseUrl().toLocal8Bit());
        // Brings the redirect after the sign-in back to the same fake, which answers it in Routes.
        qputenv("ZEL_OAUTH_CALLBACK_HOST", fProvider.Server().HostPort().toLocal8Bit());
        // The connector's own client, as its settings give it by default.
        fProvider.ClientId = ClientIdPennylane().toStdString();
        fProvider.ClientSecret = ClientSecretPennylane().toStdString();
        fProvider.ServeAlso("/oauth/authorize", "/oauth/token");
        Routes();

        InstallerConnecteurPennylane();
        // The index is looked up by code once the connector is installed, and SetModePlug then
        // acts on the connector it designates.
        ParamsPlug.PlugActif = IndicePlugDepuisCode(QStringLiteral("Pennylane"));
        SetModePlug();
    }
    void TearDown() override
    {
        // The modules go first, while the web client and the tables reset below still exist.
        DestroyModulesPlug();
        // Null removes the factory and, on the next line, the reconnect function, so neither
        // outlives this fixture.
        DefinirFabriqueModulePlug(TModulePlug::Pennylane, nullptr);
        DefinirReconnexionPlug(TModulePlug::Pennylane, nullptr);
        LibererWebClientStandard();
        TabClientsPennylane.clear();
        DossierPennylane = StructDossierPennylane();
        ExercicesPennylane = StructListExercicesPennylane();
        BalancesPennylane = StructListBalancesPennylane();
        qunsetenv("ZEL_PENNYLANE_URL");
        qunsetenv("ZEL_OAUTH_CALLBACK_HOST");
        ConnecteurWebTest::TearDown();
    }

    // Registers a GET route that checks the token before its answer is computed. With a refused
    // token the answer isn't run at all, so its side effects, such as the clock jump, don't happen
    // either.
    void Api(const std::string &chemin, std::function<std::string(const httplib::Request &, int &)> reponse)
    {
        // The answer is captured by copy because the route is called long after Api has returned.
        fProvider.Server().On("GET", chemin, [this, reponse](const httplib::Request &q, httplib::Response &r) {
            int status = 200;
            // The comma expression sets the status and yields the refusal's body in one go;
            // otherwise the answer may change the status itself.
            const std::string corps = Autorise(q) ? reponse(q, status) : (status = 401, R"({"message":"Unauthorized"})");
            r.status = status;
            r.set_content(corps, "application/json");
        });
    }

    void Routes()
    {
        // Registered without the token check, since the browser arrives here before a token has
        // been handed out.
        fProvider.Server().On("GET", "/callback_oauth/Pennylane-OAuth2", [](const httplib::Request &, httplib::Response &r) {
            r.set_content("<html>ok</html>", "text/html");
        });
        // 2,500 companies by the thousand: page 2 starts at P1001 and page 3 stops at P2500. The
        // code used by the imports is thus out of reach for a reader that stops at page 1.
        Api(Annuaire.toStdString(), [](const httplib::Request &q, int &) {
            // std::stoi throws on an empty text, so the connector has to send a page number from
            // the first request on.
            const int page = std::stoi(q.get_param_value("page"));
            std::string items;
            for (int i = (page - 1) * 1000 + 1; i <= std::min(2500, page * 1000); ++i)
                items += (items.empty() ? "" : ",") + std::string(R"({"id":"P)") + std::to_string(i) +
                         R"(","name":"Société )" + std::to_string(i) +
                         R"(","siren":"552100554","address":"3 quai Ouest","postal_code":"69002","city":"Lyon",)"
                         R"("activity_nomenclature":"6920Z","billing_company_name":"Nom commercial"})";
            return Page(items, page, 3, 1000, 2500);
        });
        Api((Annuaire + "/P1001/fiscal_years").toStdString(), [](const httplib::Request &q, int &) {
            // Seven years on two pages, out of order.
            const int page = std::stoi(q.get_param_value("page"));
            // 2024, the client file's year N, is on the second page, so both must be read and
            // sorted before the years can be aligned.
            const std::vector<int> annees = page == 1 ? std::vector<int>{2021, 2019, 2023, 2020, 2022}
                                                      : std::vector<int>{2025, 2024};
            std::string items;
            for (int a : annees)
                items += std::string(items.empty() ? "" : ",") + R"({"start":")" + std::to_string(a) + R"(-01-01","finish":")" +
                         std::to_string(a) + R"(-12-31"})";
            return Page(items, page, 2, 10, 7);
        });
        Api((Annuaire + "/P1001/trial_balance").toStdString(), [this](const httplib::Request &q, int &status) {
            const std::string debut = q.get_param_value("period_start");
            const int page = std::stoi(q.get_param_value("page"));
            const int nombre = LignesDeLAnnee(debut);
            // Rounds up: 1,200 lines give (1200 + 499) / 500 = 3 pages, two lines give one.
            const int pages = (nombre + 499) / 500;
            // Just 2024 has a second page, so the failure strikes year N. The message ends with a
            // space that the box must not show.
            if (page == 2 && fEchecPage2) {
                status = 500;
                return std::string(R"({"message":"Serveur indisponible ","errors":["trial_balance timeout"]})");
            }
            // Page 2 has passed the token check and is still delivered. The jump of 10,800 seconds
            // exceeds the token's 3,600, so page 3 needs a new one.
            if (page == 2 && fSautHorloge)
                Perimer(q, 3 * 3600);
            std::string items;
            for (int i = (page - 1) * 500; i < std::min(nombre, page * 500); ++i)
                items += (items.empty() ? "" : ",") + Ligne(debut, i);
            return Page(items, page, pages, 500, nombre);
        });
    }
    // Matches the end of the path, without the query. The company list's own path can serve as the
    // ending because years and balances end differently.
    std::vector<zeltest::RecordedRequest> Requetes(const QString &fin)
    {
        std::vector<zeltest::RecordedRequest> liste;
        for (const auto &r : fProvider.Server().Requests())
            if (QString::fromStdString(r.path).endsWith(fin))
                liste.push_back(r);
        return liste;
    }
    // Gives the client file a single year, 2024, as year N; the older years of an import come from
    // the fake.
    static void AnneeN()
    {
        StructExercice n;
        n.DateDebut = QStringLiteral("01/01/2024");
        n.DateFin = QStringLiteral("31/12/2024");
        n.Duree = 12;
        ParamsPlug.TabExercicesZEL = {n};
        ParamsPlug.TabExercices = {n};
        ParamsPlug.CodeClient = QStringLiteral("P1001");
        ParamsPlug.ContinuerTraitement = false;
    }
    static TDataModuleConnexionPlug &Module() { return *DataModuleConnexionPlugPennylane; }
    // Counts since the fixture was set up, so a test with several sign-ins compares two readings.
    int SignIns() { return int(fEngine.Log().Completed.size()); }

    std::atomic<bool> fEchecPage2{false};
    std::atomic<bool> fSautHorloge{false};
};

TEST_F(ConnecteurPennylane, SignsInWithPkceS256AndKeepsTheTokenForTheUser)
{
    // The verifier and challenge of RFC 7636, appendix B.
    const QString verifier = QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
    EXPECT_EQ(oauth::CodeChallengeS256(verifier), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    // Checks the fake's own verification with the same known pair, so that its acceptance of the
    // sign-in below means something.
    EXPECT_TRUE(zeltest::PkceMatches(verifier.toStdString(), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM", "S256"));

    ASSERT_TRUE(GetJetonPennylane(false)) << Boxes().join('|').toStdString();
    EXPECT_TRUE(Boxes().isEmpty());
    // The provider saw an S256 challenge and took the verifier at its token endpoint.
    EXPECT_EQ(fProvider.LastChallengeMethod(), "S256");
    ASSERT_EQ(Requetes("/oauth/authorize").size(), 1u);
    // The recorded target is a path with its query; the made-up host just lets QUrl parse it.
    const QUrlQuery autorisation(QUrl(QString::fromStdString("https://h" + Requetes("/oauth/authorize")[0].target)));
    EXPECT_EQ(autorisation.queryItemValue("client_id"), "Rt8vB2nWq5Xk-Lc3Zh7Mp0Ys9Fd4Gj6Tu1Ka8Ee5Wo2");
    EXPECT_EQ(autorisation.queryItemValue("redirect_uri", QUrl::FullyDecoded),
              "https://" + fProvider.Server().HostPort() + "/callback_oauth/Pennylane-OAuth2");
    // Scopes are separated by a space, which may travel as a plus sign, so the split accepts both.
    EXPECT_EQ(autorisation.queryItemValue("scope", QUrl::FullyDecoded).split(QRegularExpression("[ +]")),
              QStringList({"companies:readonly", "fiscal_years:readonly", "trial_balance:readonly"}));
    EXPECT_GE(fEngine.Log().Cleared, 1);
    EXPECT_EQ(fEngine.Log().Caption, ParamsPlug.TabPlugs[ParamsPlug.PlugActif].Libelle);

    const QString jeton = ParamsPlug.JetonPennylane;
    EXPECT_TRUE(fProvider.Issued(jeton.toStdString()));
    EXPECT_EQ(ParamsPlug.JetonOauth2, jeton);
    EXPECT_EQ(ParamsPlug.ExpirationPennylane, 3600);
    // Read back for the user as the connector becomes active again.
    const double date = ParamsPlug.DateHeureJetonPennylane;
    // The three values are cleared so that what is compared afterwards was really read back from
    // storage.
    ParamsPlug.JetonPennylane.clear();
    ParamsPlug.ExpirationPennylane = 0;
    ParamsPlug.DateHeureJetonPennylane = 0;
    LireJetonsPlug(QStringLiteral("Pennylane"));
    EXPECT_EQ(ParamsPlug.JetonPennylane, jeton);
    EXPECT_EQ(ParamsPlug.ExpirationPennylane, 3600);
    // Compared exactly, so storing the date must not round it: the token's end is computed from
    // this value.
    EXPECT_EQ(ParamsPlug.DateHeureJetonPennylane, date);

    // The picker's reconnect signs in anew; refused, it keeps the former token.
    const TReconnexionPlug reconnecter = DefinirReconnexionPlug(TModulePlug::Pennylane, nullptr);
    // Taking the function leaves null in the registry, as TearDown does anyway, so it isn't put
    // back.
    ASSERT_TRUE(reconnecter);
    ASSERT_TRUE(reconnecter());
    // The reconnect signs in although the first token is still within its lifetime.
    EXPECT_NE(ParamsPlug.JetonPennylane, jeton);
    const QString second = ParamsPlug.JetonPennylane;
    fProvider.Faults = zeltest::FakeOAuthProvider::Fault::AccessDenied;
    EXPECT_FALSE(reconnecter());
    EXPECT_EQ(ParamsPlug.JetonPennylane, second);
    // After the refusal the request header must carry the kept token too, or the next call would
    // go out without a valid one.
    EXPECT_EQ(WebClientStandard().GetCustomHeaderValue("Authorization"), "Bearer " + second);
}

TEST_F(ConnecteurPennylane, TheOAuth2ClientIsASetting)
{
    // The provider knows another client: the defaults are refused, the settings taken.
    fProvider.ClientId = "client-du-cabinet";
    fProvider.ClientSecret = "secret-du-cabinet";
    // The connector still presents its default client, which the provider no longer knows, and no
    // token may be left behind.
    EXPECT_FALSE(GetJetonPennylane(false));
    EXPECT_TRUE(ParamsPlug.JetonPennylane.isEmpty());
    // The connector is already installed, so this also shows that the settings are read at
    // sign-in.
    qputenv("ZEL_PENNYLANE_CLIENT_ID", "client-du-cabinet");
    qputenv("ZEL_PENNYLANE_CLIENT_SECRET", "secret-du-cabinet");
    // Removes the refusal's boxes, so the text printed on a failure below belongs to the second
    // attempt.
    fRecorder.Clear();
    EXPECT_TRUE(GetJetonPennylane(false)) << Boxes().join('|').toStdString();
    // TearDown doesn't remove these two variables. The check above is an EXPECT, so this cleanup
    // is reached even when it fails.
    qunsetenv("ZEL_PENNYLANE_CLIENT_ID");
    qunsetenv("ZEL_PENNYLANE_CLIENT_SECRET");
    EXPECT_TRUE(fProvider.Issued(ParamsPlug.JetonPennylane.toStdString()));
}

TEST_F(ConnecteurPennylane, NeitherTheClientSecretNorTheTokenReachTheTrace)
{
    const ScopedDebugTrace trace(QStringLiteral("ZelTracePennylane"));
    ASSERT_TRUE(GetJetonPennylane(false));
    ASSERT_TRUE(GetListeDossiersPennylane(1));
    const QString texte = ScopedDebugTrace::AllTraces();
    // The two lines expected in the trace show that it was written up to the third page; without
    // them the checks for absence would prove nothing.
    EXPECT_TRUE(texte.contains("GetJetonPennylane - Debut"));
    EXPECT_TRUE(texte.contains("GetListeDossiersPennylane - Fin Page 3"));
    EXPECT_FALSE(texte.contains(ClientSecretPennylane()));
    EXPECT_FALSE(texte.contains(ParamsPlug.JetonPennylane));
}

TEST_F(ConnecteurPennylane, ATokenIsReusedUntilItsLifetimeHasPassed)
{
    const rtl::TDateTime emis = rtl::EncodeDateTime(2024, 3, 1, 10, 0, 0, 0);
    // The issue time is 10:00 and the lifetime is in seconds, so 7,200 ends at 12:00. One
    // millisecond before, the token is reused; at 12:00:00.000 exactly it is replaced, so the
    // limit itself counts as expired.
    const struct {
        int heure, minute, seconde, ms;
        std::int32_t expiration;
        bool nouvelleConnexion;
    } lignes[] = {
        {11, 59, 59, 999, 7200, false},
        {12, 0, 0, 0, 7200, true},
        {10, 0, 1, 0, 0, true}, // no lifetime: never reused
    };
    for (const auto &l : lignes) {
        SCOPED_TRACE(l.heure * 100 + l.minute);
        ParamsPlug.JetonPennylane = QStringLiteral("jeton-stocke");
        ParamsPlug.ExpirationPennylane = l.expiration;
        ParamsPlug.DateHeureJetonPennylane = emis;
        const int avant = SignIns();
        {
            // The clock is held for this block alone, so it is back to the former one before the
            // next case starts.
            const rtl::ScopedClock horloge(rtl::DateTimeToQDateTime(
                rtl::EncodeDateTime(2024, 3, 1, l.heure, l.minute, l.seconde, l.ms)));
            EXPECT_TRUE(VerifierJetonPennylane());
        }
        EXPECT_EQ(SignIns() - avant, l.nouvelleConnexion ? 1 : 0);
        // Compares two truth values: the stored token must be there exactly when no sign-in was
        // expected.
        EXPECT_EQ(ParamsPlug.JetonPennylane == "jeton-stocke", !l.nouvelleConnexion);
    }
}

TEST_F(ConnecteurPennylane, CompaniesYearsAndTrialBalanceAreReadPageByPage)
{
    // One call starting at page 1 follows the pages to the last one.
    ASSERT_TRUE(GetListeDossiersPennylane(1));
    const auto pages = Requetes(Annuaire);
    ASSERT_EQ(pages.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(pages[std::size_t(i)].target.find("?page=" + std::to_string(i + 1) + "&per_page=1000"),
                  std::string::npos);
    EXPECT_EQ(TabClientsPennylane.size(), 2500u);
    // Found in lower case, so the search ignores case.
    EXPECT_TRUE(GetDossierPennylane("p1001"));
    EXPECT_EQ(DossierPennylane.name, "Société 1001");
    EXPECT_FALSE(GetDossierPennylane("P9999"));

    // The five years ending at the client file's closing date and before.
    AnneeN();
    ASSERT_TRUE(GetExercicesPennylane("P1001", false));
    EXPECT_EQ(Requetes("/fiscal_years").size(), 2u);
    QStringList fins;
    // Sorted oldest first. 2025 lies after year N and 2019 is the sixth year back, so both are
    // left out of the five.
    for (const auto &e : ExercicesPennylane.items)
        fins << e.finish;
    EXPECT_EQ(fins, QStringList({"2020-12-31", "2021-12-31", "2022-12-31", "2023-12-31", "2024-12-31"}));
    EXPECT_EQ(ParamsPlug.NombreExercicePlug, 5);
    EXPECT_FALSE(ParamsPlug.TabExerciceVideQuadraOd);
    // With true nothing is aligned or cut: the seven years run from 2019 to 2025, still sorted.
    ASSERT_TRUE(GetExercicesPennylane("P1001", true));
    EXPECT_EQ(ExercicesPennylane.items.front().start, "2019-01-01");
    EXPECT_EQ(ExercicesPennylane.items.back().start, "2025-01-01");
    // No year of the fake ends in 2030, so there is nothing to align on and the table is emptied.
    ParamsPlug.TabExercices[0].DateFin = QStringLiteral("31/12/2030");
    EXPECT_FALSE(GetExercicesPennylane("P1001", false));
    EXPECT_TRUE(ExercicesPennylane.items.empty());
    EXPECT_TRUE(ParamsPlug.TabExerciceVideQuadraOd);
    ASSERT_EQ(fRecorder.Boxes().size(), 1);
    EXPECT_EQ(fRecorder.Boxes()[0].caption, "Pennylane");
    EXPECT_EQ(fRecorder.Boxes()[0].text, "Aucun exercice n’a été trouvé pour cette période.");

    // 1,200 lines in three pages of 500, in page order.
    ASSERT_TRUE(GetBalancePennylane("P1001", "01/01/2024", "31/12/2024", 1));
    const auto balances = Requetes("/trial_balance");
    ASSERT_EQ(balances.size(), 3u);
    // The dates go out as midnight UTC with their colons percent-encoded, and page 3 is the last.
    EXPECT_NE(balances[2].target.find("period_start=2024-01-01T00%3A00%3A00.000Z&period_end=2024-12-31T00%3A00%3A00.000Z"
                                      "&page=3&per_page=500"),
              std::string::npos)
        << balances[2].target;
    ASSERT_EQ(BalancesPennylane.items.size(), 1200u);
    EXPECT_EQ(BalancesPennylane.items[0].formatted_number, "4100000");
    EXPECT_EQ(BalancesPennylane.items[1199].formatted_number, "4101199");
}

TEST_F(ConnecteurPennylane, AFullImportBringsFiveYearsKeyedByFormattedNumber)
{
    AnneeN();
    ParamsPlug.ChoixHistoriquesCompta = true;
    ASSERT_TRUE(Module().SelectionClient(false)) << Boxes().join('|').toStdString();
    EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('|').toStdString();
    // Year 2024 takes three pages, and 2023 to 2020 take one each.
    EXPECT_EQ(Requetes("/trial_balance").size(), 3u + 4u);

    const std::shared_ptr<TLiaisonPlug> liaison = ParamsPlug.MaliaisonPlug;
    ASSERT_TRUE(liaison);
    EXPECT_EQ(liaison->Description().CodeDossier, "P1001");
    // The description takes the company's name, not its billing_company_name.
    EXPECT_EQ(liaison->Description().RaisonSociale, "Société 1001");
    EXPECT_EQ(liaison->Description().Siret, "552100554");
    EXPECT_EQ(liaison->Description().CodeNAF, "6920Z");
    EXPECT_EQ(liaison->Description().Ville, "Lyon");
    EXPECT_EQ(ParamsPlug.LiaisonComptaCodeDossier, "P1001");
    QStringList annees;
    for (const auto &e : liaison->TabExercices())
        annees << e.DateFin;
    EXPECT_EQ(annees, QStringList({"31/12/2024", "31/12/2023", "31/12/2022", "31/12/2021", "31/12/2020"}));

    const TListeBalancePlugRef &b = liaison->TabBalance();
    ASSERT_TRUE(b);
    // 1,200 accounts of 2024 plus the two that the four older years share: a year adds amounts to
    // an existing account, not a second line.
    EXPECT_EQ(b->Count(), 1202);
    // "1234.5" whatever the locale's separator; the key is formatted_number, not number.
    EXPECT_EQ((*b)[b->IndexOf("4100000")]->CumulDebitN(), rtl::Currency::FromRaw(12345000));
    EXPECT_EQ(b->IndexOf("410"), -1);
    const auto &charges = (*b)[b->IndexOf("6010000")];
    // Amounts ending in .75 or .5 are exact in binary, so comparing doubles for equality holds
    // here.
    EXPECT_EQ(charges->SoldeDebitN_1().ToDouble(), 2023.75);
    EXPECT_EQ(charges->SoldeDebitN_4().ToDouble(), 2020.75);
    EXPECT_EQ((*b)[b->IndexOf("7060000")]->SoldeCreditN_2().ToDouble(), 500.5);
}

TEST_F(ConnecteurPennylane, AMonthlyPeriodRunsFromTheStartOfYearNToItsEnd)
{
    AnneeN();
    ParamsPlug.LiaisonComptaDateDeb = rtl::EncodeDate(2024, 1, 1);
    ParamsPlug.LiaisonComptaDateFin = rtl::EncodeDate(2024, 3, 31);
    std::shared_ptr<TLiaisonPlug> lplug;
    // Module returns the base type; SynchroniserDossier is called through the connector's own.
    auto &module = static_cast<TDataModuleConnexionPlugPennylane &>(Module());
    ASSERT_TRUE(module.SynchroniserDossier(lplug, true, true)) << Boxes().join('|').toStdString();
    const auto balances = Requetes("/trial_balance");
    ASSERT_FALSE(balances.empty());
    // The end is the period's 31 March, not the closing date of the year, 31 December.
    EXPECT_NE(balances[0].target.find("period_start=2024-01-01T00%3A00%3A00.000Z&period_end=2024-03-31T00%3A00%3A00.000Z"),
              std::string::npos)
        << balances[0].target;
    ASSERT_TRUE(lplug);
    // The period's cumul, debit and credit netted.
    EXPECT_EQ((*lplug->TabBalance())[lplug->TabBalance()->IndexOf("4100000")]->CumulDebitN().ToDouble(), 1234.5);
}

TEST_F(ConnecteurPennylane, AFailingSecondPageFailsTheImport)
{
    AnneeN();
    fEchecPage2 = true;
    EXPECT_FALSE(Module().SelectionClient(false));
    EXPECT_FALSE(ParamsPlug.MaliaisonPlug);
    // The 500 lines of the good first page are thrown away, so a partial balance can't pass for a
    // complete one.
    EXPECT_TRUE(BalancesPennylane.items.empty());
    // Page 3 is never asked for.
    EXPECT_EQ(Requetes("/trial_balance").size(), 2u);
    const auto boites = fRecorder.Boxes();
    // The server's error comes first, then the notice that the period has no data.
    ASSERT_EQ(boites.size(), 2);
    // The box puts together the HTTP reason, the message without its trailing space and the entry
    // of the errors list.
    EXPECT_EQ(boites[0].text, "\"Internal Server Error\r\n\r\nServeur indisponible\r\ntrial_balance timeout\"\r\n\r\n"
                              "Relancez le traitement, si le problème persiste veuillez contacter notre assistance pour "
                              "diagnostic.");
    EXPECT_TRUE(boites[0].caption.endsWith(" [Pennylane]")) << boites[0].caption.toStdString();
    EXPECT_EQ(boites[1].text, "Aucune donnée comptable n’a été trouvée pour cette période.");
}

TEST_F(ConnecteurPennylane, ATokenThatExpiresMidImportIsRenewedBeforeTheNextPage)
{
    AnneeN();
    // The connector follows the fixture's clock, so the jump made during page 2 reaches it before
    // it asks for page 3.
    const rtl::ScopedClock horloge([this] { return Horloge(); });
    fSautHorloge = true;
    ASSERT_TRUE(Module().SelectionClient(false)) << Boxes().join('|').toStdString();
    // One sign-in before the import and one after the jump, from the reading worker.
    EXPECT_EQ(SignIns(), 2);
    ASSERT_TRUE(ParamsPlug.MaliaisonPlug);
    // ChoixHistoriquesCompta isn't set here, unlike in the five-year import, so year N alone is
    // read: 1,200 accounts, none lost or doubled by the renewal.
    EXPECT_EQ(ParamsPlug.MaliaisonPlug->TabBalance()->Count(), 1200);
    const auto balances = Requetes("/trial_balance");
    ASSERT_EQ(balances.size(), 3u);
    // Three requests for three pages: the token was replaced before page 3 was sent, not after a
    // refusal.
    EXPECT_FALSE(Perime(balances[2].Header("Authorization")));
}

} // namespace
