// The Quadra On Demand connector against a loopback service: the implicit-grant sign-in
// through the scripted browser and its ten-hour reuse, the POSTs with their values in the
// query, the paged client list and entries (a failing page fails the whole answer), the
// five year slots, the error rule's box, and full imports of one client (balances, and FEC
// files) published in ParamsPlug.MaliaisonPlug.
#include "connectors/DMConnexionPLugQuadraOd.h"
#include "connectors/GeneralPlugs.h"
#include "connectors/GeneralQuadraOd.h"
#include "connectors/GlobalWebClientStandard.h"
#include "foundation/GlobalTypes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Numbers.h"
#include "tests/support/fake_api_server.h"
#include "tests/support/qstring_printer.h"
#include "tests/connectors/connecteur_web.h"

#include <QDateTime>
#include <atomic>
#include <map>

namespace {

using zeltest::FakeApiServer;

// The same constants register the fake routes and filter the recorded requests in Envois, so a
// changed path must match what the connector sends on both counts.
const std::string Racine = "/QuadraODOpenPass";
const std::string Clients = Racine + "/api/v1/gi/clients";
const std::string Exercices = Racine + "/api/v1/comptabilite/exercices";
const std::string Balance = Racine + "/api/v1/comptabilite/balance";
const std::string Ecritures = Racine + "/api/v1/comptabilite/ecritures";
const std::string Authorize = Racine + "/OAuth/Authorize";
const QString AucunExercice = QStringLiteral("Aucun exercice n’a été trouvé pour cette période.");

// Amounts in the tests are written with a point, and the point is turned into a comma before
// StrToCurr reads them: "1200.5" is parsed as "1200,5".
rtl::Currency C(const char *texte) { return rtl::StrToCurr(QString::fromLatin1(texte).replace(u'.', u',')); }

// Builds one client object of the service's list. The two arguments are pasted in without JSON
// escaping, so they must hold no quote or backslash. The fixed fields are the ones the full import
// later looks for in the description, such as the Siret and "1 rue Haute".
std::string Client(const std::string &code, const std::string &nom)
{
    return R"({"CodeDossier":")" + code + R"(","RaisonSociale":")" + nom +
           R"(","Siret":"12345678900011","Ville":"Dole","Adresse":"1 rue Haute","FormeJuridique":"SARL","NomPrenomResponsable":"Jean Val"})";
}

// Fixture that plays the service. Routes() answers from the maps below, so a test sets its data
// there, calls the connector, then checks the global state, the boxes shown and the requests
// received. The application's own years run from 2023 down to 2019.
class QuadraOd : public ConnecteurWebTest {
protected:
    void SetUp() override
    {
        ConnecteurWebTest::SetUp();
        ParamsPlug.ModeQuadraOd = true;
        // Index 0 is year N (2023) and index 4 is 2019. The connector's own year lists run the
        // other way, with N in the last slot, so index 4 there is 2023.
        for (int an = 2023; an >= 2019; --an) {
            StructExercice e;
            e.DateDebut = QStringLiteral("01/01/%1").arg(an);
            e.DateFin = QStringLiteral("31/12/%1").arg(an);
            e.Duree = 12;
            ParamsPlug.TabExercices.push_back(e);
        }
        // Both variables are process-wide and point the connector and its OAuth callback at the
        // loopback server. They depend on its address, which is why they are set for each test and
        // removed in TearDown.
        qputenv("ZEL_QUADRAOD_URL", fApi.BaseUrl().toLocal8Bit());
        qputenv("ZEL_OAUTH_CALLBACK_HOST", fApi.Server().HostPort().toLocal8Bit());
        ListeDossiersQuadraOd.clear();
        ListeExercicesQuadraOd.clear();
        ListeEcrituresQuadraOd.clear();
        // The connector's clock is the real time plus fAvance seconds, so a test makes hours pass
        // by storing a number. The lambda holds this fixture's address and must not outlive it.
        rtl::SetClock([this] { return QDateTime::currentDateTime().addSecs(fAvance); });
        Routes();
    }
    void TearDown() override
    {
        // The clock goes back first because the installed lambda reads a member of this fixture.
        rtl::SetClock({});
        LibererGeneralQuadraOd();
        ConnecteurWebTest::TearDown();
        qunsetenv("ZEL_QUADRAOD_URL");
        qunsetenv("ZEL_OAUTH_CALLBACK_HOST");
    }

    // The service: the sign-in answers in the fragment; data requests want a bearer it issued.
    void Routes()
    {
        // Each visit gets a new numbered token, so "jeton-2" proves that a second sign-in took
        // place. The counter also rises when the sign-in is refused, because it is incremented
        // before that test.
        fApi.Server().On("GET", Authorize, [this](const httplib::Request &q, httplib::Response &r) {
            const std::string jeton = "jeton-" + std::to_string(++fConnexions);
            {
                // Requests are served outside the test's own flow, and Servir reads the same token
                // set, so both the set and the saved request are written under the lock.
                std::lock_guard verrou(fVerrouFaux);
                fJetons.insert(jeton);
                fDerniereAutorisation = q;
            }
            // A refusal also comes back through the redirect, with the error in the fragment and
            // the state echoed. The token just numbered is not handed out.
            if (fRefuserConnexion) {
                r.set_redirect(q.get_param_value("redirect_uri") + "#error=access_denied&state=" + q.get_param_value("state"));
                return;
            }
            r.set_redirect(q.get_param_value("redirect_uri") + "#access_token=" + jeton +
                           "&token_type=bearer&state=" + q.get_param_value("state"));
        });
        // A browser does not send the fragment to the server, so this page has nothing to read and
        // just has to load for the redirect to finish.
        fApi.Server().On("GET", "/callback_oauth/Quadra-OAuth2",
                         [](const httplib::Request &, httplib::Response &r) { r.set_content("ok", "text/plain"); });
        // A page absent from fPagesClients gives an empty body, not an error status. A test that
        // wants a failing page has to register its own route.
        Servir(Clients, [this](const httplib::Request &q, int &) {
            const std::string page = q.get_param_value("numeroPage");
            auto it = fPagesClients.find(page);
            return it == fPagesClients.end() ? std::string() : it->second;
        });
        Servir(Exercices, [this](const httplib::Request &, int &) { return fExercices; });
        // The hook runs before the answer is looked up, so whatever it changes is in place when
        // the connector goes on to its next request. The balance is chosen by start date alone,
        // and an unknown date gives an empty array, meaning a year without accounts.
        Servir(Balance, [this](const httplib::Request &q, int &) {
            if (fApresBalance)
                fApresBalance();
            auto it = fBalances.find(q.get_param_value("datedeb"));
            return it == fBalances.end() ? std::string("[]") : it->second;
        });
        // Entries are keyed by start date and page, as in "01/01/2023#2". The connector's first
        // request carries no numeroPage, so its absence counts as page 1. A missing key is a
        // failure here, unlike for balances, so a year without entries needs an explicit answer
        // with empty Data.
        Servir(Ecritures, [this](const httplib::Request &q, int &status) {
            const std::string cle = q.get_param_value("datedeb") + "#" +
                                    (q.has_param("numeroPage") ? q.get_param_value("numeroPage") : "1");
            auto it = fEcritures.find(cle);
            if (it == fEcritures.end()) {
                status = 500;
                return std::string(R"({"ErrorCode":"E42","Message":"  page absente  ","errors":["premier","second"]})");
            }
            return it->second;
        });
    }
    // Wraps a data handler with the bearer check, which reads the token after the seven characters
    // of "Bearer ". Issued tokens are never withdrawn, so the fake does not enforce the ten hours:
    // a new sign-in after that time comes from the connector's own clock.
    void Servir(const std::string &chemin, FakeApiServer::JsonHandler reponse)
    {
        fApi.Route("POST", chemin, [this, reponse](const httplib::Request &q, int &status) {
            const std::string auth = q.get_header_value("Authorization");
            bool connu = false;
            {
                // The lock covers the lookup alone and is released before the wrapped handler
                // runs.
                std::lock_guard verrou(fVerrouFaux);
                connu = auth.rfind("Bearer ", 0) == 0 && fJetons.count(auth.substr(7));
            }
            if (!connu) {
                status = 401;
                return std::string(R"({"ErrorCode":"401","Message":"Jeton inconnu","errors":[]})");
            }
            return reponse(q, status);
        });
    }

    // Returns the recorded requests for one exact path, in the order they were recorded. The path
    // excludes the query, which the tests compare through target.
    std::vector<zeltest::RecordedRequest> Envois(const std::string &chemin) const
    {
        std::vector<zeltest::RecordedRequest> r;
        for (const auto &q : fApi.Requests())
            if (q.path == chemin)
                r.push_back(q);
        return r;
    }

    FakeApiServer fApi{zeltest::LoopbackServer::Mode::Https};
    // Guards fJetons and fDerniereAutorisation.
    std::mutex fVerrouFaux;
    std::set<std::string> fJetons;
    httplib::Request fDerniereAutorisation;
    // Atomic because the handlers and the test body both use these three values while requests are
    // being served.
    std::atomic<int> fConnexions{0};
    std::atomic<bool> fRefuserConnexion{false};
    std::atomic<qint64> fAvance{0};
    // Keyed by numeroPage as text. The handlers read this map and the ones below without the lock,
    // so tests change them between connector calls, not during one.
    std::map<std::string, std::string> fPagesClients;
    std::string fExercices = "[]";
    std::map<std::string, std::string> fBalances;
    std::map<std::string, std::string> fEcritures;
    // Empty by default, in which case balances are answered directly.
    std::function<void()> fApresBalance;
};

TEST_F(QuadraOd, SignInTakesTheTokenFromTheFragmentAndReusesItForTenHours)
{
    ASSERT_TRUE(RecupererJetonQuadraOdValide());
    EXPECT_EQ(fConnexions, 1);
    EXPECT_EQ(ParamsPlug.JetonQuadraOd, QStringLiteral("jeton-1"));
    EXPECT_EQ(ParamsPlug.JetonOauth2, QStringLiteral("jeton-1"));
    EXPECT_FALSE(ParamsPlug.DateJetonQuadraOd.isEmpty());
    // What the connector sent to the authorization page. The redirect address must be https on the
    // loopback host, which is what the callback host variable set in SetUp decides.
    const httplib::Request &a = fDerniereAutorisation;
    EXPECT_EQ(a.get_param_value("client_id"), "c41be07d93a2f58e6b0d7c29e1f4a836");
    EXPECT_EQ(a.get_param_value("response_type"), "token");
    EXPECT_EQ(a.get_param_value("redirect_uri"),
              "https://" + fApi.Server().HostPort().toStdString() + "/callback_oauth/Quadra-OAuth2");
    EXPECT_TRUE(a.has_param("application_name"));
    EXPECT_TRUE(a.has_param("application_version"));
    EXPECT_EQ(fEngine.Log().Cleared, 1);
    EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('|').toStdString();

    // The token and its date are stored for the current user.
    ParamsPlug.JetonQuadraOd.clear();
    // With both fields emptied in memory, the value found after LireJetonsPlug can only come from
    // storage.
    ParamsPlug.DateJetonQuadraOd.clear();
    LireJetonsPlug(QStringLiteral("QuadraOd"));
    EXPECT_EQ(ParamsPlug.JetonQuadraOd, QStringLiteral("jeton-1"));

    // Reused below ten hours, signed in again at ten.
    const struct { qint64 secondes; int connexions; } cas[] = {{9 * 3600 + 59 * 60, 1}, {10 * 3600, 2}};
    for (const auto &c : cas) {
        SCOPED_TRACE(c.secondes);
        fAvance = c.secondes;
        ASSERT_TRUE(RecupererJetonQuadraOdValide());
        EXPECT_EQ(fConnexions, c.connexions);
    }
    EXPECT_EQ(ParamsPlug.JetonQuadraOd, QStringLiteral("jeton-2"));
}

TEST_F(QuadraOd, AFailedForcedSignInPutsThePreviousTokenBack)
{
    ASSERT_TRUE(GetJetonQuadraOd(false));
    fRefuserConnexion = true;
    // Passing true asks for a new sign-in although jeton-1 is still fresh. The service refuses it,
    // and the call must return false without losing the token that worked.
    EXPECT_FALSE(GetJetonQuadraOd(true));
    EXPECT_EQ(ParamsPlug.JetonQuadraOd, QStringLiteral("jeton-1"));
    fRecorder.Clear();
    // The restored bearer still opens the service.
    fPagesClients["1"] = R"({"Page":1,"NbPage":1,"Data":[)" + Client("C1", "Un") + "]}";
    EXPECT_TRUE(GetListeDossiersQuadraOd(1));
    EXPECT_EQ(Envois(Clients).back().Header("Authorization"), "Bearer jeton-1");
}

TEST_F(QuadraOd, ClientListReadsEveryPageWithItsQueryAndAnEmptyForm)
{
    fPagesClients["1"] = R"({"Page":1,"NbPage":3,"Data":[)" + Client("C1", "Un") + "]}";
    fPagesClients["2"] = R"({"Page":2,"NbPage":3,"Data":[)" + Client("C2", "Deux") + "]}";
    fPagesClients["3"] = R"({"Page":3,"NbPage":3,"Data":[)" + Client("C3", "Trois") + "]}";
    // No sign-in is made beforehand: the list call obtains jeton-1 by itself. NbPage in the
    // answers tells it to go on to page 3.
    ASSERT_TRUE(GetListeDossiersQuadraOd(1));
    QStringList codes;
    for (const auto &d : ListeDossiersQuadraOd)
        codes << d.CodeDossier;
    EXPECT_EQ(codes, (QStringList{"C1", "C2", "C3"}));
    const auto envois = Envois(Clients);
    ASSERT_EQ(envois.size(), 3u);
    for (std::size_t i = 0; i < envois.size(); ++i) {
        EXPECT_EQ(envois[i].method, "POST");
        // The whole target is compared, so the order of the parameters counts as well as their
        // values.
        EXPECT_EQ(envois[i].target, Clients + "?numeroPage=" + std::to_string(i + 1) + "&maxPage=20000&sortie=false");
        EXPECT_EQ(envois[i].body, "");
        EXPECT_EQ(envois[i].Header("Content-Type").rfind("application/x-www-form-urlencoded", 0), 0u);
        EXPECT_EQ(envois[i].Header("Authorization"), "Bearer jeton-1");
    }
    // The lookup ignores case, "c2" finding C2, and leaves the client it found in DossierQuadraOd.
    EXPECT_TRUE(GetDossierQuadraOd(QStringLiteral("c2")));
    EXPECT_EQ(DossierQuadraOd.RaisonSociale, QStringLiteral("Deux"));
    EXPECT_FALSE(GetDossierQuadraOd(QStringLiteral("C9")));

    // An empty first page leaves the list read before.
    fPagesClients["1"] = R"({"Page":1,"NbPage":1,"Data":[]})";
    EXPECT_TRUE(GetListeDossiersQuadraOd(1));
    EXPECT_EQ(ListeDossiersQuadraOd.size(), 3u);
    EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('|').toStdString();
}

TEST_F(QuadraOd, AFailingPageFailsTheListAndShowsTheServiceError)
{
    fPagesClients["1"] = R"({"Page":1,"NbPage":3,"Data":[)" + Client("C1", "Un") + "]}";
    fPagesClients["3"] = R"({"Page":3,"NbPage":3,"Data":[)" + Client("C3", "Trois") + "]}";
    // Takes the place of the fixture's client route for this test and makes no bearer check. Page
    // 2 fails while pages 1 and 3 would answer, so a connector that skipped the failure would end
    // with C1 and C3.
    fApi.Route("POST", Clients, [this](const httplib::Request &q, int &status) {
        if (q.get_param_value("numeroPage") == "2") {
            status = 500;
            return std::string(R"({"ErrorCode":"E1","Message":"  Erreur interne  ","errors":["premier","second"]})");
        }
        return fPagesClients[q.get_param_value("numeroPage")];
    });
    ASSERT_TRUE(GetJetonQuadraOd(false));
    EXPECT_FALSE(GetListeDossiersQuadraOd(1));
    // No partial list is left to pass for the whole one, and page 3 is not asked for.
    EXPECT_TRUE(ListeDossiersQuadraOd.empty());
    EXPECT_EQ(Envois(Clients).size(), 2u);
    ASSERT_EQ(fRecorder.Boxes().size(), 1);
    EXPECT_EQ(fRecorder.Boxes()[0].caption, QStringLiteral("QUADRA On Demand"));
    // The box gives the HTTP reason, then the service's message with its outer spaces trimmed,
    // then the first of the listed errors. ReponseQuadraOd keeps the same text without the HTTP
    // reason.
    EXPECT_TRUE(fRecorder.Boxes()[0].text.startsWith(
        QStringLiteral("«\r\nInternal Server Error\r\n\r\nErreur interne\r\npremier\r\n»\r\n\r\nActivez les logs")))
        << fRecorder.Boxes()[0].text.toStdString();
    EXPECT_FALSE(fRecorder.Boxes()[0].text.contains(QStringLiteral("second")));
    EXPECT_EQ(ReponseQuadraOd, QStringLiteral("Erreur interne\r\npremier"));
    EXPECT_EQ(ErreurPlug.ErrorCode, QStringLiteral("E1"));
}

TEST_F(QuadraOd, YearSlotsEndOnYearNOfTheApplication)
{
    const auto an = [](int a) {
        return R"({"indice":1,"LibelEx":")" + std::to_string(a) + R"(","DatDebEx":")" + std::to_string(a) +
               R"(-01-01T00:00:00","DatFinEx":")" + std::to_string(a) + R"(-12-31T00:00:00"})";
    };
    // The years arrive out of order and include one after N. N ends on 31/12/2023, so 2023 takes
    // slot 4, 2022 takes slot 3, 2024 is left out and slots 0 to 2 stay as blank entries.
    fExercices = "[" + an(2022) + "," + an(2024) + "," + an(2023) + "]";
    ASSERT_TRUE(GetExercicesQuadraOd(QStringLiteral("C1"), false));
    ASSERT_EQ(ListeExercicesQuadraOd.size(), 5u);
    EXPECT_EQ(ListeExercicesQuadraOd[4].LibelEx, QStringLiteral("2023"));
    EXPECT_EQ(ListeExercicesQuadraOd[3].LibelEx, QStringLiteral("2022"));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(ListeExercicesQuadraOd[std::size_t(i)].DatDebEx.isEmpty()) << i;
    EXPECT_EQ(ParamsPlug.NombreExercicePlug, 3);
    EXPECT_FALSE(ParamsPlug.TabExerciceVideQuadraOd);
    EXPECT_TRUE(Boxes().isEmpty());

    // All years, oldest first.
    ASSERT_TRUE(GetExercicesQuadraOd(QStringLiteral("C1"), true));
    // With true as the second argument there are no blank slots and 2024 is kept, so the list has
    // exactly the three years the service returned.
    QStringList ordre;
    for (const auto &e : ListeExercicesQuadraOd)
        ordre << e.LibelEx;
    EXPECT_EQ(ordre, (QStringList{"2022", "2023", "2024"}));

    // None ends on N: emptied, with the warning.
    ParamsPlug.TabExercices[0].DateFin = QStringLiteral("30/06/2023");
    // No service year ends on 30/06/2023, so the call fails even though the service answered
    // normally.
    EXPECT_FALSE(GetExercicesQuadraOd(QStringLiteral("C1"), false));
    EXPECT_TRUE(ListeExercicesQuadraOd.empty());
    EXPECT_TRUE(ParamsPlug.TabExerciceVideQuadraOd);
    EXPECT_EQ(Boxes(), QStringList{AucunExercice});
}

TEST_F(QuadraOd, EntriesPageFromTwoOnAndQueryValuesAreEncoded)
{
    fEcritures["01/01/2023#1"] =
        R"({"Page":1,"NbPage":2,"Data":[{"JournalCode":"VT","CompteNum":"411","Debit":10.5,"EcritureDate":"15/01/2023"}]})";
    fEcritures["01/01/2023#2"] = R"({"Page":2,"NbPage":2,"Data":[{"JournalCode":"AC","CompteNum":"401","Credit":3}]})";
    ASSERT_TRUE(GetEcrituresQuadraOd(QStringLiteral("A&B"), QStringLiteral("01/01/2023"), QStringLiteral("31/12/2023"), 1));
    ASSERT_EQ(ListeEcrituresQuadraOd.size(), 2u);
    EXPECT_EQ(ListeEcrituresQuadraOd[1].CompteNum, QStringLiteral("401"));
    const auto envois = Envois(Ecritures);
    ASSERT_EQ(envois.size(), 2u);
    // The ampersand in the client code must become %26, or the service would read "A" as the code
    // and "B" as another parameter. The first request has no page number, and the later one puts
    // it right after the client code.
    EXPECT_EQ(envois[0].target, Ecritures + "?numeroDossier=A%26B&datedeb=01%2F01%2F2023&datefin=31%2F12%2F2023");
    EXPECT_EQ(envois[1].target, Ecritures + "?numeroDossier=A%26B&numeroPage=2&datedeb=01%2F01%2F2023&datefin=31%2F12%2F2023");

    // A failing second page leaves no entries behind.
    fEcritures.erase("01/01/2023#2");
    fRecorder.Clear();
    // An empty end date drops the datefin parameter altogether instead of sending it blank, as the
    // last target below shows.
    EXPECT_FALSE(GetEcrituresQuadraOd(QStringLiteral("A&B"), QStringLiteral("01/01/2023"), QString(), 1));
    EXPECT_TRUE(ListeEcrituresQuadraOd.empty());
    EXPECT_EQ(Envois(Ecritures).back().target, Ecritures + "?numeroDossier=A%26B&numeroPage=2&datedeb=01%2F01%2F2023");
    EXPECT_EQ(fRecorder.Boxes().size(), 1);
}

// The client C1 linked to the open client file, five years on the service.
class QuadraOdImport : public QuadraOd {
protected:
    // The base SetUp comes first because it fills the application's years and registers the
    // routes. The data set here is read when a request arrives, so it can follow the registration.
    void SetUp() override
    {
        QuadraOd::SetUp();
        fPagesClients["1"] = R"({"Page":1,"NbPage":1,"Data":[)" + Client("C1", "Un SARL") + "," + Client("C2", "Deux") + "]}";
        std::string ans;
        // These dates have no time part, unlike those of the year slot test, so both forms are
        // read. The list runs from newest to oldest.
        for (int a = 2023; a >= 2019; --a)
            ans += std::string(ans.empty() ? "" : ",") + R"({"DatDebEx":")" + std::to_string(a) + R"(-01-01","DatFinEx":")" +
                   std::to_string(a) + R"(-12-31"})";
        fExercices = "[" + ans + "]";
        // Year N has an account with amounts on both sides, one with none and one with credit
        // alone. The 2022 balance adds 401000, which N lacks. The other three years have no entry
        // and answer with an empty array.
        fBalances["01/01/2023"] = R"([{"Numero":"411000","Intitule":"Clients","Debit":1200.5,"Credit":200},
                                      {"Numero":"512000","Intitule":"Banque","Debit":0,"Credit":0},
                                      {"Numero":"706000","Intitule":"Ventes","Debit":0,"Credit":1000.25}])";
        fBalances["01/01/2022"] = R"([{"Numero":"411000","Intitule":"Clients","Debit":800,"Credit":100},
                                      {"Numero":"401000","Intitule":"Fournisseurs","Debit":0,"Credit":50}])";
        ParamsPlug.LiaisonComptaCodeDossier = QStringLiteral("C1");
        ParamsPlug.ChoixHistoriquesCompta = true;
        module = std::make_unique<TDataModuleConnexionPlugQuadraOd>();
    }
    std::unique_ptr<TDataModuleConnexionPlugQuadraOd> module;
};

TEST_F(QuadraOdImport, FullBalanceImportSignsInAgainWhenTheTokenLapsesMidway)
{
    // CodeClient starts from the link made in SetUp and ends as C1. The years are then listed
    // oldest first, with 2023 at index 4.
    ASSERT_TRUE(module->SelectionExercice(QString()));
    EXPECT_EQ(ParamsPlug.CodeClient, QStringLiteral("C1"));
    ASSERT_EQ(ParamsPlug.ListeExercicesPlug.size(), 5u);
    EXPECT_EQ(ParamsPlug.ListeExercicesPlug[4].DateDebut, QStringLiteral("01/01/2023"));
    EXPECT_EQ(ParamsPlug.ListeExercicesPlug[4].Duree, 12);

    // Ten hours pass after the first balance: the next request opens the sign-in again.
    fApresBalance = [this] {
        // The test for zero makes the clock jump once, by 36001 seconds. Five balances are
        // requested, so the jump falls between the first and the second, and exactly two sign-ins
        // are expected.
        if (fAvance == 0)
            fAvance = 10 * 3600 + 1;
    };
    ParamsPlug.ContinuerTraitement = false;
    ASSERT_TRUE(module->SelectionClient(false));
    EXPECT_EQ(fConnexions, 2);

    ASSERT_TRUE(ParamsPlug.MaliaisonPlug);
    // The published link and the module's own are one object here, whereas the later FEC fetch
    // publishes a separate one.
    EXPECT_EQ(ParamsPlug.MaliaisonPlug.get(), module->MaLiaisonPlug.get());
    const TLiaisonPlug &l = *ParamsPlug.MaliaisonPlug;
    EXPECT_EQ(l.Description().CodeDossier, QStringLiteral("C1"));
    EXPECT_EQ(l.Description().RaisonSociale, QStringLiteral("Un SARL"));
    EXPECT_EQ(l.Description().NomResponsable, QStringLiteral("Jean Val"));
    EXPECT_EQ(l.Description().Adresse1, QStringLiteral("1 rue Haute"));
    EXPECT_EQ(ParamsPlug.SiretQuadraOd, QStringLiteral("12345678900011"));
    EXPECT_EQ(ParamsPlug.LiaisonComptaCodeDossier, QStringLiteral("C1"));
    ASSERT_TRUE(l.TabBalance());
    QStringList comptes;
    // Accounts are merged over the years and ordered by number: 401000 appears although it exists
    // in 2022 alone.
    for (const auto &c : *l.TabBalance())
        comptes << c->Compte();
    // 512000 has no amount in any year and goes.
    EXPECT_EQ(comptes, (QStringList{"401000", "411000", "706000"}));
    const TCompteBalancePlug &clients = *(*l.TabBalance())[1];
    // Year N keeps both sides, 1200.5 and 200. For 2022 the same account has 800 debit and 100
    // credit, which is stored as 700 debit and zero credit.
    EXPECT_EQ(clients.CumulDebitN(), C("1200.5"));
    EXPECT_EQ(clients.CumulCreditN(), C("200"));
    // Earlier years are kept as their balance.
    EXPECT_EQ(clients.SoldeDebitN_1(), C("700"));
    EXPECT_EQ(clients.SoldeCreditN_1(), C("0"));
    EXPECT_EQ((*l.TabBalance())[0]->SoldeCreditN_1(), C("50"));
    EXPECT_EQ((*l.TabBalance())[2]->CumulCreditN(), C("1000.25"));
    EXPECT_TRUE(ParamsPlug.ImportBalancePlug);
    // Five balances asked, each with its year's dates; the three years without accounts
    // still count as done.
    const auto envois = Envois(Balance);
    // Years are requested from N backwards, so the second request is 2022.
    ASSERT_EQ(envois.size(), 5u);
    EXPECT_EQ(envois[1].target, Balance + "?numeroDossier=C1&datedeb=01%2F01%2F2022&datefin=31%2F12%2F2022");
    EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('|').toStdString();
}

TEST_F(QuadraOdImport, YearDatesThatDoNotMatchStopTheImportWithTheDescription)
{
    // The service's year N ends on N's day but starts a month later.
    fExercices = R"([{"DatDebEx":"2023-02-01","DatFinEx":"2023-12-31"},{"DatDebEx":"2022-01-01","DatFinEx":"2022-12-31"}])";
    ParamsPlug.ChoixHistoriquesCompta = false;
    ParamsPlug.CodeClient = QStringLiteral("C1");
    // With both dates at -1 the import goes by financial years. The monthly test sets real dates
    // instead and gets a single period.
    ParamsPlug.LiaisonComptaDateDeb = ParamsPlug.LiaisonComptaDateFin = -1;
    std::shared_ptr<TLiaisonPlug> lplug;
    // The last two arguments choose the data, balances here and FEC entries in the FEC test. The
    // call returns true and gives a link holding the description, although no balance was
    // requested.
    ASSERT_TRUE(module->SynchroniserDossier(lplug, true, true, false));
    ASSERT_TRUE(lplug);
    EXPECT_EQ(lplug->Description().CodeDossier, QStringLiteral("C1"));
    EXPECT_EQ(Envois(Balance).size(), 0u);
    EXPECT_EQ(Boxes(), QStringList{"Il y a une incohérence dans les dates d'exercices. Les données ne peuvent pas être importées."});
}

TEST_F(QuadraOdImport, FecImportLeavesOutAYearWhosePageFailed)
{
    fEcritures["01/01/2023#1"] =
        R"({"Page":1,"NbPage":2,"Data":[{"JournalCode":"VT","CompteNum":"706","Credit":30,"EcritureDate":"20/01/2023"}]})";
    // The two pages of 2023 must end up in one file. Account 411 comes from page 2 but is expected
    // first, which shows that sorting happens across pages.
    fEcritures["01/01/2023#2"] =
        R"({"Page":2,"NbPage":2,"Data":[{"JournalCode":"VT","CompteNum":"411","Debit":30.5,"EcritureDate":"20/01/2023","CodeDevise":"EUR"}]})";
    // 2022: page 2 is missing.
    fEcritures["01/01/2022#1"] = R"({"Page":1,"NbPage":2,"Data":[{"CompteNum":"411","Debit":1}]})";
    for (int a = 2021; a >= 2019; --a)
        fEcritures["01/01/" + std::to_string(a) + "#1"] = R"({"Page":1,"NbPage":1,"Data":[]})";
    ParamsPlug.CodeClient = QStringLiteral("C1");
    ParamsPlug.LiaisonComptaDateDeb = ParamsPlug.LiaisonComptaDateFin = -1;
    std::shared_ptr<TLiaisonPlug> lplug;
    ASSERT_TRUE(module->SynchroniserDossier(lplug, true, false, true));
    ASSERT_TRUE(lplug);
    std::vector<int> exercices;
    for (const auto &f : lplug->TabFichierFEC())
        exercices.push_back(f->Exercice());
    // Numbers count back from N: 0 is 2023 and 1 is 2022, absent because its second page failed.
    // Years 2 to 4 answered without entries and still get an empty file.
    EXPECT_EQ(exercices, (std::vector<int>{0, 2, 3, 4}));
    const TFichierFEC &n = *lplug->TabFichierFEC()[0];
    ASSERT_EQ(n.Lignes().size(), 2u);
    // Sorted by account.
    EXPECT_EQ(n.Lignes()[0]->CompteNum(), QStringLiteral("411"));
    EXPECT_EQ(n.Lignes()[0]->Debit(), QStringLiteral("30,5"));
    EXPECT_EQ(n.Lignes()[0]->Idevise(), QStringLiteral("EUR"));
    EXPECT_EQ(n.Lignes()[0]->EcritureDate(), rtl::EncodeDate(2023, 1, 20));
    // Index 1 in the table is exercise 2, that is 2021, since 2022 left no file. Position and
    // exercise number differ once a year is missing.
    EXPECT_TRUE(lplug->TabFichierFEC()[1]->Lignes().empty());
    const QStringList boxes = Boxes();
    // The failed page of 2022 shows the service's error first, then a single no-data warning
    // follows.
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("page absente\r\npremier")));
    EXPECT_EQ(boxes[1], QStringLiteral("Aucune donnée comptable n’a été trouvée pour cette période."));
}

TEST_F(QuadraOdImport, MonthlyImportAsksOnePeriodBalance)
{
    ParamsPlug.CodeClient = QStringLiteral("C1");
    ParamsPlug.LiaisonComptaDateDeb = rtl::EncodeDate(2023, 1, 1);
    ParamsPlug.LiaisonComptaDateFin = rtl::EncodeDate(2023, 6, 30);
    std::shared_ptr<TLiaisonPlug> lplug;
    ASSERT_TRUE(module->SynchroniserDossier(lplug, true, true, false));
    ASSERT_TRUE(lplug && lplug->TabBalance());
    const auto envois = Envois(Balance);
    ASSERT_EQ(envois.size(), 1u);
    // The period's own dates go into the query, and the list of years is not requested. The fake
    // looks at the start date alone, so it answers with the full 2023 balance.
    EXPECT_EQ(envois[0].target, Balance + "?numeroDossier=C1&datedeb=01%2F01%2F2023&datefin=30%2F06%2F2023");
    EXPECT_EQ(Envois(Exercices).size(), 0u);
    // 512000 stays here in spite of its zero amounts, whereas the full import drops it. At index 0
    // is 411000, with 1200.5 debit less 200 credit, giving 1000.5.
    ASSERT_EQ(lplug->TabBalance()->Count(), 3);
    // A period is kept as its balance, netted on one side.
    EXPECT_EQ((*lplug->TabBalance())[0]->CumulDebitN(), C("1000.5"));

    // A period without accounts: no result, and the no-data warning.
    fBalances.clear();
    // Emptied so that the null check after the call shows that a failed import hands back no link.
    lplug.reset();
    EXPECT_FALSE(module->SynchroniserDossier(lplug, true, true, false));
    EXPECT_FALSE(lplug);
    EXPECT_EQ(Boxes(), QStringList{"Aucune donnée comptable n’a été trouvée pour cette période."});
}

TEST_F(QuadraOdImport, LaterFecFetchAnswersForTheLastYearAndKeepsTheOthers)
{
    fEcritures["01/01/2023#1"] = R"({"Page":1,"NbPage":1,"Data":[{"CompteNum":"411","Debit":1}]})";
    fEcritures["01/01/2022#1"] = R"({"Page":1,"NbPage":1,"Data":[{"CompteNum":"401","Credit":2}]})";
    fEcritures["01/01/2021#1"] = R"({"Page":1,"NbPage":1,"Data":[]})";
    fEcritures["01/01/2020#1"] = R"({"Page":1,"NbPage":1,"Data":[]})";
    // 2019, the last year with dates, fails.
    ParamsPlug.CodeClient = QStringLiteral("C1");
    // 2019 has no answer, so its request fails and the result is false, even though the four other
    // years were read and are published.
    EXPECT_FALSE(module->RecuperationFECAvecSplash());
    ASSERT_TRUE(ParamsPlug.MaliaisonPlug);
    // The fetched files are in a link of their own, distinct from the module's.
    EXPECT_NE(ParamsPlug.MaliaisonPlug.get(), module->MaLiaisonPlug.get());
    std::vector<int> exercices;
    for (const auto &f : ParamsPlug.MaliaisonPlug->TabFichierFEC())
        exercices.push_back(f->Exercice());
    EXPECT_EQ(exercices, (std::vector<int>{0, 1, 2, 3}));

    // Once 2019 answers, the same fetch starts over and succeeds.
    fEcritures["01/01/2019#1"] = R"({"Page":1,"NbPage":1,"Data":[]})";
    EXPECT_TRUE(module->RecuperationFECAvecSplash());
    // Five files and not nine: the four from the first attempt are replaced, not added to.
    EXPECT_EQ(ParamsPlug.MaliaisonPlug->TabFichierFEC().size(), 5u);
}

TEST_F(QuadraOdImport, ReconnectHookOfThePickerSignsInAgain)
{
    InstallerConnecteurQuadraOd();
    // The factory's result is owned by the caller, hence the unique_ptr. The cast checks that the
    // installed connector builds this module for the QuadraOd kind.
    std::unique_ptr<TDataModuleConnexionPlug> fabrique(FabriquerModulePlug(TModulePlug::QuadraOd));
    EXPECT_NE(dynamic_cast<TDataModuleConnexionPlugQuadraOd *>(fabrique.get()), nullptr);
    ASSERT_TRUE(GetJetonQuadraOd(false));
    // The token is only moments old, so the second sign-in is due to the true argument and not to
    // the ten-hour limit.
    ASSERT_TRUE(GetJetonQuadraOd(true));
    EXPECT_EQ(fConnexions, 2);
    EXPECT_EQ(ParamsPlug.JetonQuadraOd, QStringLiteral("jeton-2"));
}

} // namespace
