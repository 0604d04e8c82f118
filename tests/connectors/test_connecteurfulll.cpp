// The Fulll connector against its loopback fake: the OAuth2 sign-in through the scripted
// browser (the company caught on the way), the X-Company header, paged companies and
// accounts, the folding of auxiliary accounts, and full imports into ParamsPlug.
#include "connectors/ApiFulll.h"
#include "connectors/DMConnexionPlugFULLL.h"
#include "connectors/GeneralPlugs.h"
#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalFichiersDossiers.h"
#include "foundation/GlobalTypes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/support/fake_api_server.h"
#include "tests/support/fake_provider_params.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/sandbox.h"
#include "tests/connectors/connecteur_web.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <atomic>
#include <set>

using DefFulll::ArrayListeBalanceSituation;
using DefFulll::DossierFulll;
using DefFulll::StructDossier;
using DefFulll::TabBalancesFulll;
using DefFulll::TabClientsFulll;
using DefFulll::TabExercicesFulll;

namespace {

// The bodies the fake answers with.
const char *const Exercices = R"({"exercices":[
  {"code":"EX2023","datestart":"01/01/2023","dateend":"31/12/2023","closed":"0"},
  {"code":"EX2021","datestart":"01/01/2021","dateend":"31/12/2021","closed":"1"},
  {"code":"EX2022","datestart":"1/1/2022","dateend":"31/12/2022","closed":"1"}]})";
// The 401000 collective of these accounts has no row of its own in Sommes, so an import has to
// create it from collective_number and collective_label.
const char *const Fournisseurs1 = R"({"pages":2,"_embedded":{"accounts":[
  {"id":1,"number":"FOUR1","label":"Four 1","type":"F","collective_number":"401000","collective_label":"Fournisseurs"},
  {"id":2,"number":"FOUR2","label":"Four 2","type":"F","collective_number":"401000","collective_label":"Fournisseurs"}]}})";
// FOUR3 has no row in Sommes. It adds no amount to 401000, so only the number of account requests
// shows that this second page was read.
const char *const Fournisseurs2 = R"({"pages":2,"_embedded":{"accounts":[
  {"id":3,"number":"FOUR3","label":"Four 3","type":"F","collective_number":"401000","collective_label":"Fournisseurs"}]}})";
// No "pages": one page.
const char *const Clients = R"({"_embedded":{"accounts":[
  {"id":4,"number":"CLI1","label":"Client 1","type":"C","collective_number":"411000","collective_label":"Clients"},
  {"id":5,"number":"411000","label":"Clients","type":"C","collective_number":"411000","collective_label":"Clients"}]}})";
// Each balance is credit minus debit: FOUR1 gives 110.5 - 10 = 100.5. The collective 411000 has
// its own row besides its customer CLI1, while 401000 has none, so both ways of folding are
// exercised by one body.
const char *const Sommes = R"({"sums":[
  {"account":"FOUR1","label":"Four 1","type":"F","debit":10,"credit":110.5,"balance":100.5},
  {"account":"FOUR2","label":"Four 2","type":"F","debit":0,"credit":50,"balance":50},
  {"account":"CLI1","label":"Client 1","type":"C","debit":300,"credit":100,"balance":-200},
  {"account":"411000","label":"Clients collectif","type":"C","debit":20,"credit":0,"balance":-20},
  {"account":"606000","label":"Achats","type":"G","debit":160.5,"credit":0,"balance":-160.5}]})";

// Builds one company as JSON. The texts are inserted without escaping, so code and nom must hold
// no quote or backslash. Only id 123 gets "vip":true, which lets a test tell that the protected
// flag came from the chosen company.
std::string Societe(int id, const char *code, const char *nom)
{
    return std::string(R"({"id":)") + std::to_string(id) + R"(,"corporate_name":")" + nom + R"(","file_number":")" +
           code + R"(","vip":)" + (id == 123 ? "true" : "false") +
           R"(,"siret":"12345678900011","address":{"address":"1 rue Haute","first_additional_address":"Bât. B",)"
           R"("zip_code":"75001","city":"Paris"}})";
}

// Percent-encoding leaves plain ASCII, so reading the bytes back as Latin-1 loses nothing, even
// for accented UTF-8 input.
QString Enc(const std::string &v) { return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(v))); }

// Fixture that runs the connector against two loopback servers: fProvider for the sign-in and fApi
// for the Fulll pages and JSON. The routes read the members below at each request, so a test
// changes an answer by setting a member, then checks the message boxes, the recorded requests and
// the global ParamsPlug.
class ConnecteurFulll : public ConnecteurWebTest {
protected:
    void SetUp() override
    {
        ConnecteurWebTest::SetUp();

        // The provider's stock parameters are loaded first, then two addresses are replaced so
        // that the browser starts on the fake company page instead of going straight to the
        // provider.
        fParams.SetParams(fProvider.ProviderParams("Fulll", "openid"));
        fParams.Param("CompanyIdCallBack", fApi.Url("/fulll/"));
        fParams.Param("AutoriseEndPoint", fApi.Url("/fulll/api/oauth2/authorize"));
        Routes();

        // The path is kept in a member because EcrireIni rewrites this file during a test and
        // TearDown removes it.
        fIni = ConstruireNomFichier(CalculerRepertoireDonnees(1), QStringLiteral("Commun"), QStringLiteral("ini"));
        // The address is written without a final slash; LireUrlServeur is expected to add it.
        EcrireIni(QStringLiteral("[Plug]\r\nUrlServeurFulll=") + fApi.Url("/fulll") + QStringLiteral("\r\n"));
        InstallerConnecteurFULLL();
    }
    // The connector keeps its state in globals that outlive the fixture, so whatever a test filled
    // is emptied here, or the next test would start with this one's companies, years and balances.
    // The modules are destroyed before their factory is withdrawn and the API object is released.
    void TearDown() override
    {
        DestroyModulesPlug();
        DefinirFabriqueModulePlug(TModulePlug::FULLL, nullptr);
        LibererApiFulll();
        TabClientsFulll.clear();
        TabExercicesFulll.clear();
        TabBalancesFulll.clear();
        DossierFulll = StructDossier();
        QFile::remove(fIni);
        ConnecteurWebTest::TearDown();
    }

    // Replaces the whole file, so keys written earlier are gone after a second call. A failed
    // ASSERT_TRUE leaves only this helper: the failure is recorded, but the calling test goes on.
    void EcrireIni(const QString &texte)
    {
        QFile f(fIni);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texte.toUtf8());
    }

    // Registers a GET route that answers 401 unless Autorise accepts the request; reponse is not
    // called in that case. The handler outlives this call, so it holds its own copy of reponse,
    // which may itself change the status.
    void Protege(const std::string &chemin, std::function<std::string(const httplib::Request &, int &)> reponse)
    {
        fApi.Route("GET", chemin, [this, reponse](const httplib::Request &q, int &status) {
            if (!Autorise(q)) {
                status = 401;
                return std::string(R"({"error":"unauthorized"})");
            }
            return reponse(q, status);
        });
    }

    // The handlers capture the fixture and look at its members when a request comes in, not when
    // the route is registered. That is why tests can set fPage2, fSautHorloge or fSommes after
    // SetUp.
    void Routes()
    {
        // Fulll's own page, where the user picks a company, before the provider's.
        fApi.Server().On("GET", "/fulll/api/oauth2/authorize", [this](const httplib::Request &q, httplib::Response &r) {
            // The parameters arrive decoded, so they are encoded again one by one; otherwise a
            // value such as a return address with its own & or = would break the rebuilt query.
            QString query;
            for (const auto &[nom, valeur] : q.params)
                query += (query.isEmpty() ? "" : "&") + Enc(nom) + u'=' + Enc(valeur);
            // Two redirects in a row. A request without company_id comes back to this same address
            // as ?company_id=123&x=1&..., standing for the user's pick. That second request has
            // the parameter and goes on to the provider. The x=1 makes sure something follows the
            // id, so reading it has to stop at the &.
            r.status = 302;
            const QString suite = q.has_param("company_id")
                                      ? fProvider.AuthorizeUrl() + u'?' + query
                                      : fApi.Url("/fulll/api/oauth2/authorize?company_id=") +
                                            QString::fromStdString(fSocieteChoisie) + QStringLiteral("&x=1&") + query;
            r.set_header("Location", suite.toStdString());
        });
        // Serves one company per page and announces three pages each time, so the chosen company
        // 123 is found only by a caller that goes past page 1. The page parameter is required:
        // std::stoi throws on an empty text.
        Protege("/fulll/cred/v1/access/companies.json", [this](const httplib::Request &q, int &) {
            const int page = std::stoi(q.get_param_value("page"));
            std::string items = page == 1 ? Societe(100, "DOS1", "Société Un")
                                : page == 2 ? Societe(123, "DOS2", "Société Deux")
                                            : Societe(300, "DOS3", "Société Trois");
            // The token lapses while the last company page is being served. This page is still
            // answered, because Protege checked the token beforehand; the requests that follow are
            // the ones to meet the lapse.
            if (page == 3 && fSautHorloge)
                Perimer(q, 7200);
            return R"({"metadata":{"pagination":{"total_pages":3}},"items":[)" + items + "]}";
        });
        Protege("/fulll/accounting/v1/fiscal_years", [](const httplib::Request &, int &) { return std::string(Exercices); });
        // Class F gets the suppliers in two pages; any other class gets the single customer page.
        // Both failure settings touch supplier page 2 only, so page 1 has already been read when
        // the trouble comes.
        Protege("/fulll/accounting/v1/accounts", [this](const httplib::Request &q, int &status) {
            const bool fournisseurs = q.get_param_value("account_class") == "F";
            const int page = std::stoi(q.get_param_value("page"));
            // Tested before fPage2Vide, so a status other than 200 wins when both are set.
            if (fournisseurs && page == 2 && fPage2 != 200) {
                status = fPage2;
                return std::string(R"({"error":"panne"})");
            }
            // The status stays that of a success and "pages" still says 2: only the missing
            // accounts reveal that the list is incomplete.
            if (fournisseurs && page == 2 && fPage2Vide)
                return std::string(R"({"pages":2,"_embedded":{"accounts":[]}})");
            return std::string(fournisseurs ? (page == 1 ? Fournisseurs1 : Fournisseurs2) : Clients);
        });
        // The same sums come back whatever year or period is asked, so tests check the period in
        // the recorded request, not in the amounts.
        Protege("/fulll/accounting/v1/balances", [this](const httplib::Request &, int &) { return fSommes; });
    }

    // Compares the path without its query and returns copies in the order of the fake's record, so
    // pages can be checked by position.
    std::vector<zeltest::RecordedRequest> Requetes(const std::string &chemin) const
    {
        std::vector<zeltest::RecordedRequest> liste;
        for (const auto &r : fApi.Requests())
            if (r.path == chemin)
                liste.push_back(r);
        return liste;
    }
    // Fills the application's global StructExercice, not the one of the same name in DefFulll. The
    // length is fixed at 12, so the helper suits twelve-month years only.
    static void Exercice(ArrayExercice &t, const char *debut, const char *fin)
    {
        ::StructExercice e;
        e.DateDebut = QString::fromLatin1(debut);
        e.DateFin = QString::fromLatin1(fin);
        e.Duree = 12;
        t.push_back(e);
    }
    // Selects the connector by its code, lets SetModePlug act on that choice, then returns the
    // global module. The dynamic_cast gives null when no module of this type is there, hence the
    // ASSERT_NE in the callers. InstallerConnecteurFULLL must have run, which SetUp sees to.
    static TDataModuleConnexionPlugFULLL *Activer()
    {
        ParamsPlug.PlugActif = IndicePlugDepuisCode(QStringLiteral("FULLL"));
        SetModePlug();
        return dynamic_cast<TDataModuleConnexionPlugFULLL *>(DataModuleConnexionPlugFULLL);
    }
    // The client file of a full import: years N and N-1, code DOS2, no pick.
    static void DossierClient()
    {
        // Year N goes in first: the import test expects EX2023 at index 0 of the result.
        Exercice(ParamsPlug.TabExercicesZEL, "01/01/2023", "31/12/2023");
        Exercice(ParamsPlug.TabExercicesZEL, "01/01/2022", "31/12/2022");
        ParamsPlug.TabExercices = ParamsPlug.TabExercicesZEL;
        ParamsPlug.CodeClient = QStringLiteral("DOS2");
        ParamsPlug.ContinuerTraitement = false;
    }

    zeltest::FakeProviderParamsService fParams;
    zeltest::FakeApiServer fApi{zeltest::LoopbackServer::Mode::Https};
    // Goes into the redirect as it stands, so it must need no encoding.
    std::string fSocieteChoisie = "123";
    std::string fSommes = Sommes;
    // Status of supplier page 2; 200 serves the normal page, any other value goes out with an
    // error body.
    std::atomic<int> fPage2{200};
    std::atomic<bool> fPage2Vide{false};
    // When set, serving company page 3 makes the token of that request lapse.
    std::atomic<bool> fSautHorloge{false};
    QString fIni;
};

TEST_F(ConnecteurFulll, TheCompanyChosenWhileSigningInIsTakenWithoutThePickDialog)
{
    TDataModuleConnexionPlugFULLL *module = Activer();
    ASSERT_NE(module, nullptr);
    // This one call covers the sign-in, the company list and the fiscal years. On failure, the
    // text of the message boxes is printed, as it tells the cause.
    ASSERT_TRUE(module->SelectionExercice(QStringLiteral("31/12/2023"))) << Boxes().join('|').toStdString();
    EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('|').toStdString();
    // The browser went through Fulll's company page, whose address gave the company.
    EXPECT_EQ(ApiFulll().CompanyId(), 123u);
    // The address carried only the id 123; the code DOS2 comes from the matching entry of the
    // company list, on its second page.
    EXPECT_EQ(ParamsPlug.CodeClient, "DOS2");
    EXPECT_TRUE(DossierProtegePlug);

    // Three pages of companies, asked without a company; the years for company 123.
    const auto pages = Requetes("/fulll/cred/v1/access/companies.json");
    // Fatal on a wrong count, because the loop indexes three entries.
    ASSERT_EQ(pages.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(pages[std::size_t(i)].target.find("&max_per_page=1000&page=" + std::to_string(i + 1)), std::string::npos)
            << pages[std::size_t(i)].target;
        EXPECT_NE(pages[std::size_t(i)].target.find("expand=corporate_name%2Cfile_number%2Cvip%2Csiret%2Caddress"),
                  std::string::npos);
        EXPECT_FALSE(pages[std::size_t(i)].HasHeader("X-Company"));
    }
    EXPECT_EQ(TabClientsFulll.size(), 3u);
    const auto annees = Requetes("/fulll/accounting/v1/fiscal_years");
    ASSERT_EQ(annees.size(), 1u);
    EXPECT_EQ(annees[0].Header("X-Company"), "123");

    // The years in date order, their dates written back in full.
    ASSERT_EQ(ParamsPlug.ListeExercicesPlug.size(), 3u);
    // The fake sends 2023, 2021, 2022, and writes the start of EX2022 as 1/1/2022, so this table
    // checks both the sorting and the padding to 01/01/2022.
    const QStringList attendus[] = {{"EX2021", "01/01/2021", "31/12/2021"},
                                    {"EX2022", "01/01/2022", "31/12/2022"},
                                    {"EX2023", "01/01/2023", "31/12/2023"}};
    for (std::size_t i = 0; i < 3; ++i) {
        const ::StructExercice &e = ParamsPlug.ListeExercicesPlug[i];
        EXPECT_EQ(QStringList({e.CodeExercice, e.DateDebut, e.DateFin}), attendus[i]);
        // The fake's answer has no length field, so the 12 months are not copied from it.
        EXPECT_EQ(e.Duree, 12);
    }
}

TEST_F(ConnecteurFulll, TheSignInHookReadsTheCompanyOnlyFromFulllsOwnPage)
{
    // The using-declaration makes the hook public in this local class, so it can be called with
    // chosen addresses and no browser.
    class Api : public TApiFulll {
    public:
        using TApiFulll::BeforeNavigateAuthentification;
    } api;
    // Without stored tokens and without the window: only the provider's parameters load.
    EXPECT_FALSE(api.ConnectUser(TApiFulll::LireUrlServeur(), false));
    const QString page = fApi.Url("/fulll/api/oauth2/authorize");
    // avant is the id set before the call and apres the id expected after it. Starting from 7
    // tells two outcomes apart: 7 means the address was ignored, 0 means company_id was found but
    // was not a number. The value 18446744073709551615 is the largest 64-bit unsigned integer, so
    // a signed or 32-bit reading would fail. In the last row only the scheme and the parameter
    // stay in lower case.
    const struct {
        QString url;
        std::uint64_t avant, apres;
    } lignes[] = {
        {page + "?company_id=123", 7, 123},
        {page + "?company_id=123&x=1", 7, 123},
        {page + "?a=b&company_id=18446744073709551615", 7, 18446744073709551615u},
        {page + "?company_id=abc&x=1", 7, 0},
        {page + "?x=1", 7, 7},                                            // no company
        {fProvider.AuthorizeUrl() + "?company_id=123", 7, 7},             // another page
        {page.toUpper().replace("HTTPS", "https") + "?company_id=5", 7, 7}, // the prefix's case counts
    };
    for (const auto &l : lignes) {
        SCOPED_TRACE(l.url.toStdString());
        // One api object serves all the rows, so the id is set again each time; otherwise the 0
        // left by the abc row would spoil the next one.
        api.SetCompanyId(l.avant);
        QString url = l.url, methode = "GET";
        rtl::TStringList entetes;
        QByteArray corps;
        TWebAuthent auth;
        api.BeforeNavigateAuthentification(auth, url, methode, entetes, corps);
        EXPECT_EQ(api.CompanyId(), l.apres);
    }
}

TEST_F(ConnecteurFulll, TheBaseAddressComesFromCommunIni)
{
    // Cleared first, so that the index found afterwards can only have been set by LireUrlServeur.
    ParamsPlug.PlugActif = 0;
    EXPECT_EQ(TApiFulll::LireUrlServeur(), fApi.Url("/fulll/"));
    EXPECT_TRUE(ParamsPlug.ModeFULLL);
    EXPECT_EQ(ParamsPlug.PlugActif, IndicePlugDepuisCode("FULLL"));

    // The first call switched both on; they are reset to show that the second call leaves them
    // alone.
    ParamsPlug.ModeFULLL = false;
    ParamsPlug.PlugActif = 0;
    // The new file lacks UrlServeurFulll, so the address now comes from the environment variable.
    // It gets its final slash too, but does not turn the FULLL mode on.
    EcrireIni("[Plug]\r\nAutre=1\r\n");
    qputenv("ZEL_FULLL_URL", "https://fulll.example.test/api");
    EXPECT_EQ(TApiFulll::LireUrlServeur(), "https://fulll.example.test/api/");
    // The environment belongs to the whole process, so the variable is removed before later tests
    // can read it.
    qunsetenv("ZEL_FULLL_URL");
    EXPECT_FALSE(ParamsPlug.ModeFULLL);
    EXPECT_EQ(ParamsPlug.PlugActif, 0);
}

TEST_F(ConnecteurFulll, AFullImportFoldsTheAuxiliaryAccountsIntoTheirCollectives)
{
    ASSERT_NE(Activer(), nullptr);
    DossierClient();
    ASSERT_TRUE(DataModuleConnexionPlugFULLL->SelectionClient(false)) << Boxes().join('|').toStdString();
    // Year N-1 has no Fulll year with the same date texts ("1/1/2022"): it is not asked.
    EXPECT_EQ(Boxes(), QStringList{"Aucune donnée comptable n’a été trouvée pour cette période."});
    const auto balances = Requetes("/fulll/accounting/v1/balances");
    ASSERT_EQ(balances.size(), 1u);
    EXPECT_NE(balances[0].target.find("mode=date&exercice=EX2023&excluded_book_types=S"), std::string::npos)
        << balances[0].target;
    // The /accounting/ filter covers years, accounts and balances but leaves out the company list,
    // which is asked before a company is set.
    for (const auto &r : fApi.Requests()) {
        if (r.path.find("/accounting/") != std::string::npos) {
            EXPECT_EQ(r.Header("X-Company"), "123") << r.target;
        }
    }
    // Both supplier pages were read, then the customers' single page.
    EXPECT_EQ(Requetes("/fulll/accounting/v1/accounts").size(), 3u);

    const std::shared_ptr<TLiaisonPlug> liaison = ParamsPlug.MaliaisonPlug;
    ASSERT_TRUE(liaison);
    // These fields come from the company entry of id 123; Adresse2 is its
    // first_additional_address.
    EXPECT_EQ(liaison->Description().CodeDossier, "DOS2");
    EXPECT_EQ(liaison->Description().RaisonSociale, "Société Deux");
    EXPECT_EQ(liaison->Description().Siret, "12345678900011");
    EXPECT_EQ(liaison->Description().Adresse2, "Bât. B");
    EXPECT_EQ(liaison->Description().Ville, "Paris");
    EXPECT_EQ(ParamsPlug.LiaisonComptaCodeDossier, "DOS2");
    EXPECT_EQ(liaison->TabExercices()[0].CodeExercice, "EX2023");

    const TListeBalancePlugRef &b = liaison->TabBalance();
    ASSERT_TRUE(b);
    QStringList comptes;
    for (const auto &c : *b)
        comptes << c->Compte();
    // The auxiliary accounts are gone; 401000 was made with the collective label, and the
    // collective's own row 411000 kept its amounts and took its customer's.
    EXPECT_EQ(comptes, QStringList({"401000", "411000", "606000"}));
    // Returns debit then credit of year N for an account that must be present in the list.
    const auto montants = [&](const char *compte) {
        const auto &c = (*b)[b->IndexOf(QLatin1String(compte))];
        return std::make_pair(c->CumulDebitN().ToDouble(), c->CumulCreditN().ToDouble());
    };
    EXPECT_EQ((*b)[b->IndexOf("401000")]->Libelle(), "Fournisseurs");
    // Debits and credits are added separately, without netting: FOUR1 and FOUR2 give 10 + 0 = 10
    // and 110.5 + 50 = 160.5. The halves are exact in binary, so comparing doubles for equality
    // holds.
    EXPECT_EQ(montants("401000"), std::make_pair(10.0, 160.5));
    // The collective's own 20 and 0 plus CLI1's 300 and 100 make 320 and 100.
    EXPECT_EQ(montants("411000"), std::make_pair(320.0, 100.0));
    // A general account, in neither auxiliary list, so its amounts pass through unchanged.
    EXPECT_EQ(montants("606000"), std::make_pair(160.5, 0.0));
}

TEST_F(ConnecteurFulll, AnAccountPageThatFailsFailsTheImport)
{
    // A refused page and a page that comes back empty: neither leaves a balance folded with
    // part of the accounts.
    const struct {
        int status;
        bool vide;
        QString boite;
    } lignes[] = {
        {500, false, "\"Internal Server Error\"\r\n\r\nRelancez le traitement, si le problème persiste contactez FULLL."},
        {200, true, "\"Erreur de récupération des comptes\"\r\n\r\nRelancez le traitement, si le problème persiste "
                    "contactez FULLL."},
    };
    for (const auto &l : lignes) {
        SCOPED_TRACE(l.status);
        // Boxes, requests and result of the previous row are dropped, so each row is judged on its
        // own import.
        fRecorder.Clear();
        fApi.Server().ClearRequests();
        ParamsPlug.MaliaisonPlug.reset();
        fPage2 = l.status;
        fPage2Vide = l.vide;
        ASSERT_NE(Activer(), nullptr);
        DossierClient();
        EXPECT_FALSE(DataModuleConnexionPlugFULLL->SelectionClient(false));
        // Two boxes in this order: the cause met while reading the accounts, then the failure of
        // the balances that depend on them. For the 500 row the first box shows the HTTP reason
        // phrase, not the fake's JSON error.
        EXPECT_EQ(Boxes(), QStringList({l.boite, "\"Erreur de récupération des balances\"\r\n\r\nRelancez le "
                                                 "traitement, si le problème persiste contactez FULLL."}));
        // The accounts are read before the balances, so a failure there means the balances are
        // never asked.
        EXPECT_EQ(Requetes("/fulll/accounting/v1/balances").size(), 0u);
        EXPECT_FALSE(ParamsPlug.MaliaisonPlug);
        EXPECT_TRUE(TabBalancesFulll.empty());
    }
}

TEST_F(ConnecteurFulll, ATokenThatLapsesMidImportIsRenewedAndTheImportGoesOn)
{
    ASSERT_NE(Activer(), nullptr);
    DossierClient();
    // The fixture's clock replaces the real one until the end of the test, so the jump of 7200
    // seconds is seen at once, without waiting.
    const rtl::ScopedClock horloge([this] { return Horloge(); });
    fSautHorloge = true;
    ASSERT_TRUE(DataModuleConnexionPlugFULLL->SelectionClient(false)) << Boxes().join('|').toStdString();
    ASSERT_TRUE(ParamsPlug.MaliaisonPlug);
    // The same three accounts as in an import without a lapse: 401000, 411000 and 606000.
    EXPECT_EQ(ParamsPlug.MaliaisonPlug->TabBalance()->Count(), 3);
    // One sign-in window; the lapsed token was renewed by its refresh token, and no request
    // after the jump carried the old one (the fake refuses it).
    EXPECT_EQ(fEngine.Log().Completed.size(), 1);
    // One token request for the sign-in and at least one for the renewal; the lower bound allows
    // for further renewals.
    EXPECT_GE(fProvider.Server().RequestCount("/token"), 2u);
    for (const auto &r : Requetes("/fulll/accounting/v1/balances"))
        EXPECT_FALSE(Perime(r.Header("Authorization")));
}

TEST_F(ConnecteurFulll, AMonthlyPeriodIsSentAsMonthSlashYearWhateverTheLocale)
{
    ASSERT_NE(Activer(), nullptr);
    // Only the date separator differs from the current settings, and the scoped object restores
    // them afterwards. A period written with the locale's separator would go out as 01-2024
    // instead of 01/2024.
    rtl::TFormatSettings reglages = rtl::FormatSettings();
    reglages.DateSeparator = u'-';
    const rtl::ScopedFormatSettings locale(reglages);
    ParamsPlug.CodeClient = QStringLiteral("DOS2");
    ParamsPlug.LiaisonComptaCodeDossier = QStringLiteral("DOS2");
    // The days are dropped from the request: 1 January to 31 March 2024 becomes periodstart
    // 01/2024 and periodend 03/2024, with the slash encoded as %2F.
    ParamsPlug.LiaisonComptaDateDeb = rtl::EncodeDate(2024, 1, 1);
    ParamsPlug.LiaisonComptaDateFin = rtl::EncodeDate(2024, 3, 31);
    std::shared_ptr<TLiaisonPlug> lplug;
    // Activer has already checked the module's type with its dynamic_cast, so a static_cast is
    // enough here.
    auto *module = static_cast<TDataModuleConnexionPlugFULLL *>(DataModuleConnexionPlugFULLL);
    ASSERT_TRUE(module->SynchroniserDossier(lplug, true, true));
    const auto balances = Requetes("/fulll/accounting/v1/balances");
    ASSERT_EQ(balances.size(), 1u);
    EXPECT_NE(balances[0].target.find("mode=date&periodstart=01%2F2024&periodend=03%2F2024&excluded_book_types=S"),
              std::string::npos)
        << balances[0].target;
    ASSERT_TRUE(lplug);
    EXPECT_EQ(lplug->TabBalance()->Count(), 3);

    // An empty balance for the period: the warning, and no result.
    fSommes = R"({"sums":[]})";
    // The boxes of the first synchronisation are dropped, so the list below holds only the second
    // one's warning.
    fRecorder.Clear();
    EXPECT_FALSE(module->SynchroniserDossier(lplug, true, true));
    EXPECT_EQ(Boxes(), QStringList{"Aucune donnée comptable n’a été trouvée pour cette période."});
}

// Needs no fixture or server: both functions are static and work on data held in memory.
TEST(FulllCalculs, NettingAndSortingOfYears)
{
    ArrayListeBalanceSituation lignes(3);
    lignes[0].Credit = 100, lignes[0].Debit = 40, lignes[0].Balance = 60;
    lignes[1].Credit = 50, lignes[1].Debit = 50;
    lignes[2].Credit = 5, lignes[2].Debit = 25;
    // The smaller side is taken off both: 100/40 becomes 60/0, 50/50 becomes 0/0, and 5/25 becomes
    // 0/20, so one side at most stays above zero. The balance of the first line stays at 60.
    TApiFulll::CompenserDebitCredit(lignes);
    EXPECT_EQ(std::make_pair(lignes[0].Credit, lignes[0].Debit), std::make_pair(60.0, 0.0));
    EXPECT_EQ(lignes[0].Balance, 60.0);
    EXPECT_EQ(std::make_pair(lignes[1].Credit, lignes[1].Debit), std::make_pair(0.0, 0.0));
    EXPECT_EQ(std::make_pair(lignes[2].Credit, lignes[2].Debit), std::make_pair(0.0, 20.0));

    const auto annee = [](const char *code, const char *debut, const char *fin) {
        DefFulll::StructExercice e;
        e.Name = code, e.Debut = debut, e.Fin = fin;
        return e;
    };
    // Given in reverse order. A1 and A2 start on the same day, so their end decides: 31/12/2021
    // comes before 30/06/2022. Compared as text, 30/06/2022 would come first, so the ends have to
    // be compared as dates.
    TabExercicesFulll = {annee("C", "01/01/2023", "31/12/2023"), annee("B", "01/01/2022", "31/12/2022"),
                         annee("A2", "01/01/2021", "30/06/2022"), annee("A1", "01/01/2021", "31/12/2021")};
    TApiFulll::TrierExercices();
    QStringList codes;
    for (const auto &e : TabExercicesFulll)
        codes << e.Name;
    EXPECT_EQ(codes, QStringList({"A1", "A2", "B", "C"}));
    // The sort works on the global array, and this test has no TearDown to empty it.
    TabExercicesFulll.clear();
}

} // namespace
