// The Cegid On Demand connector against a loopback service: the token by refresh grant or
// browser sign-in (its reply as JSON under "SaasAdminToken", the consumer secret in the
// posted form only), the e-mail read from a JWT made here, 0, 1 or 2 users with the real
// picker form, folder passwords hashed here, the error reply's box, and a full import of one
// folder published in ParamsPlug.MaliaisonPlug.
#include "connectors/DMConnexionPLugCegidOd.h"
#include "connectors/GeneralCegidOd.h"
#include "connectors/GeneralPlugs.h"
#include "connectors/GlobalWebClientStandard.h"
#include "connectors/SelectionUtilisateurCegidOd.h"
#include "controls/OutilsTableau.h"
#include "controls/VivuRivizo.h"
#include "foundation/GlobalFichierZEL.h"
#include "foundation/GlobalRegistre.h"
#include "foundation/GlobalTypes.h"
#include "platform/rtl/Numbers.h"
#include "tests/support/fake_api_server.h"
#include "tests/support/qstring_printer.h"
#include "tests/connectors/connecteur_web.h"
#include "tests/web/debug_trace.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <atomic>

namespace {

using zeltest::FakeApiServer;

// The token path is served at the root of the fake, while the service paths below get "/api" put
// before them when their routes are registered.
const std::string Token = "/Passport/OAuth/token";
const std::string Compteur = "/Comptabilite/CustomerReadAccessWebService/GetCustomerCount";
const std::string Users = "/SystemInfo/UserReadAccessBasicWebService/GetUsersByEmail";
const std::string Dossiers = "/SystemInfo/DossierReadAccessWebService/GetListDossierForUserWithApplicationProtect";
const std::string Reference = "/SystemInfo/DossierReadAccessWebService/GetDossierAnnuaryReference";
// This is a prefix: its closing slash matters, because Routes appends three method names to it.
const std::string Annuaire = "/SalesAdministration/AnnuaryReadAccessBasicWebService/";
const std::string Annees = "/Comptabilite/FiscalYearWebService/GetAllFiscalYear";
const std::string Balance = "/Comptabilite/EntryGeneralAccountBalanceReportWebService/GetGeneralsAccountsPeriodicBalanceReport";
// The fake compares the posted consumer secret with this text, so the two sides must agree or a
// refresh is refused and fSecretPoste stays false.
const char *Secret = "Qm7TvW2xLp9RkN4sHc8YbJ3fGd6ZaE1uXo5VtI0yPqM";

std::string B64url(const std::string &texte)
{
    // JSON Web Tokens use the URL alphabet of Base64 without the trailing "=" signs, hence both
    // options.
    return QByteArray::fromStdString(texte).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
}
// A JWT whose payload names the user's e-mail as the service does.
std::string Jwt(const std::string &email, int n)
{
    // The number n makes two tokens for the same e-mail differ, so that one can be revoked and the
    // next accepted. The e-mail is pasted into the JSON as it is and must hold no quote or
    // backslash. The third part is fixed text, not a signature.
    return B64url(R"({"alg":"none"})") + "." +
           B64url(R"({"n":)" + std::to_string(n) + R"(,"http://schemas.example//email/customerId":")" + email + R"("})") + ".sig";
}
// What the service stores for a folder password: the first eight characters in upper case.
std::string Hash(const char *motDePasse)
{
    // "Global99" is hashed as "GLOBAL99", and a short one such as "zz" as "ZZ". The digest is
    // computed here without the connector's own function, so that the tests compare two separate
    // computations.
    return QCryptographicHash::hash(QByteArray(motDePasse).left(8).toUpper(), QCryptographicHash::Sha256).toBase64().toStdString();
}

// Tests write amounts with a point, and the swap turns "500.5" into "500,5" before the conversion.
rtl::Currency C(const char *texte) { return rtl::StrToCurr(QString::fromLatin1(texte).replace(u'.', u',')); }

// Joins the connector to a fake HTTPS service whose replies come from the fields below, so a test
// changes a field and then calls the connector. Access and refresh tokens live in two sets that
// Revoquer and OublierRefresh empty separately. Handlers may run on the server's threads, which is
// why those sets are locked and the request counters are atomic. The two dialogs are replaced by
// lambdas that answer from fChoixPicker and fMotsDePasse.
class CegidOd : public ConnecteurWebTest {
protected:
    void SetUp() override
    {
        ConnecteurWebTest::SetUp();
        // This must follow the base SetUp, which replaces ParamsPlug with a new structure and
        // would wipe the flag and the years added below.
        ParamsPlug.ModeCegidOd = true;
        // The newest year comes first, so index 0 is 2023, the year N of the tests, and index 4 is
        // 2019.
        for (int an = 2023; an >= 2019; --an) {
            StructExercice e;
            e.DateDebut = QStringLiteral("01/01/%1").arg(an);
            e.DateFin = QStringLiteral("31/12/%1").arg(an);
            e.Duree = 12;
            ParamsPlug.TabExercices.push_back(e);
        }
        // The token address is the bare root and the service address adds "/api", matching the two
        // kinds of routes. The callback host is the same server, so the redirect after the sign-in
        // also ends on the fake.
        qputenv("ZEL_CEGIDOD_ADMIN_URL", fApi.BaseUrl().toLocal8Bit());
        qputenv("ZEL_CEGIDOD_API_URL", (fApi.BaseUrl() + "/api").toLocal8Bit());
        qputenv("ZEL_OAUTH_CALLBACK_HOST", fApi.Server().HostPort().toLocal8Bit());
        ParamsPlug.TabExercicesZEL = ParamsPlug.TabExercices;
        // This list is global and would otherwise still hold the folders of the previous test.
        ListeDossiersCegidOd.clear();
        fAncienPicker = DefinirSelectionUtilisateurModale([this](TFicheSelectionUtilisateurCegidOd &f) {
            f.Show();
            // The form handles its pending events before the rows and the hidden column are read
            // from its table.
            QCoreApplication::processEvents();
            ++fPickers;
            fLignesPicker = f.Tableau->DataRowCount();
            fColonne0Visible = !f.Tableau->IsHiddenColumn(0);
            if (fChoixPicker < 0)
                return vcl::TModalResult(vcl::mrCancel);
            // The choice counts from zero below the header rows: with users U1 and U2, a choice of
            // 1 focuses the row of U2.
            f.Tableau->FocusCell(1, f.Tableau->FirstDataRow() + fChoixPicker);
            // "VALIDER" as the user clicks it: its modal result closes the form.
            f.BoutonValider->Click();
            return f.ModalResult();
        });
        // One call counts as one opening of the dialog, however many passwords it tries. The
        // entries go in order to the connector's own check, and the first one accepted is handed
        // back. When none passes, or the list is empty, the answer is false, as when the user
        // gives up.
        fAncienneSaisie = DefinirSaisieMotDePasse(
            [this](int, QString &mdp, int, bool, const QString &, const TProcCtrlMotDePasse &controle) {
                ++fSaisies;
                for (const QString &essai : fMotsDePasse)
                    if (controle(essai)) {
                        mdp = essai;
                        return true;
                    }
                return false;
            });
        Routes();
    }
    void TearDown() override
    {
        // Both replacements capture this fixture, so the former ones must be back before it is
        // destroyed.
        DefinirSelectionUtilisateurModale(fAncienPicker);
        DefinirSaisieMotDePasse(fAncienneSaisie);
        LibererGeneralCegidOd();
        ConnecteurWebTest::TearDown();
        for (const char *v : {"ZEL_CEGIDOD_ADMIN_URL", "ZEL_CEGIDOD_API_URL", "ZEL_OAUTH_CALLBACK_HOST"})
            qunsetenv(v);
    }

    std::string NouveauJeton(bool &avecRefresh, std::string &refresh)
    {
        // The lock is taken here and std::mutex is not recursive, so callers must not already hold
        // fVerrouFaux. The counter numbers both tokens of a pair: the first issue gives "rf-1",
        // the second "rf-2". Earlier tokens stay accepted until a test clears them.
        std::lock_guard verrou(fVerrouFaux);
        const int n = ++fEmis;
        const std::string acces = Jwt(fEmail, n);
        fValides.insert(acces);
        refresh = "rf-" + std::to_string(n);
        fRefresh.insert(refresh);
        avecRefresh = true;
        return acces;
    }

    void Routes()
    {
        // One address serves two exchanges, told apart by grant_type: a refresh is answered with
        // JSON directly, and the browser's form with a redirect that carries the JSON.
        fApi.Server().On("POST", Token, [this](const httplib::Request &q, httplib::Response &r) {
            bool avecRefresh = false;
            std::string refresh;
            if (q.get_param_value("grant_type") == "refresh_token") {
                ++fRefreshDemandes;
                bool connu = false;
                {
                    // The inner block releases the lock before NouveauJeton takes it again;
                    // holding it longer would deadlock.
                    std::lock_guard verrou(fVerrouFaux);
                    // A refresh needs a token issued here and the right consumer secret. The token
                    // is not used up, so it can serve again until OublierRefresh.
                    connu = fRefresh.count(q.get_param_value("refresh_token")) && q.get_param_value("consumer_secret") == Secret;
                }
                if (!connu) {
                    // A 400 with invalid_grant is the standard OAuth answer to a refresh token
                    // that is no longer accepted.
                    r.status = 400;
                    r.set_content(R"({"error":"invalid_grant"})", "application/json");
                    return;
                }
                const std::string acces = NouveauJeton(avecRefresh, refresh);
                r.set_content(R"({"access_token":")" + acces + R"(","token_type":"bearer","expires_in":3600,"refresh_token":")" +
                                  refresh + R"("})",
                              "application/json");
                return;
            }
            // The browser's sign-in: the form, not the address, carries the consumer.
            ++fConnexions;
            // The target includes any query string, so comparing it with the bare path shows that
            // nothing was added to the address.
            fAdresseConnexion = q.target;
            // get_param_value reads query and form parameters alike, so this check proves the
            // values only; fAdresseConnexion proves that they were not in the address.
            fSecretPoste = q.get_param_value("consumer_secret") == Secret && q.get_param_value("grant_type") == "client_credentials" &&
                           q.get_param_value("vendor_name") == "ZEL" && q.get_param_value("response_type") == "token";
            const std::string acces = NouveauJeton(avecRefresh, refresh);
            // Passing the three values in one arg call keeps a percent sign inside one of them
            // from being taken as a placeholder. The state is echoed from the request, so that the
            // reply can be matched with the sign-in that asked for it.
            const QString json = QStringLiteral(R"({"access_token":"%1","refresh_token":"%2","state":"%3"})")
                                     .arg(QString::fromStdString(acces), QString::fromStdString(refresh),
                                          QString::fromStdString(q.get_param_value("state")));
            // The JSON travels as a single query parameter, so its quotes, braces and commas are
            // percent-encoded.
            r.set_redirect(q.get_param_value("redirect_uri") + "?SaasAdminToken=" +
                           QUrl::toPercentEncoding(json).toStdString());
        });
        fApi.Server().On("GET", "/callback_oauth/Cegidod-OAuth2",
                         [](const httplib::Request &, httplib::Response &r) { r.set_content("ok", "text/plain"); });
        Servir(Compteur, [](const httplib::Request &, int &) { return std::string("12"); });
        Servir(Users, [this](const httplib::Request &q, int &) {
            fEmailDemande = q.get_param_value("email");
            std::string u;
            // The loop numbers users from 1: two users give U1 and U2, and zero gives an empty
            // array, which is still a valid reply.
            for (int i = 1; i <= fNombreUsers; ++i)
                u += std::string(i > 1 ? "," : "") + R"({"id":"U)" + std::to_string(i) + R"(","name":"Nom )" + std::to_string(i) +
                     R"(","logon":"l)" + std::to_string(i) + R"("})";
            return R"({"Users":[)" + u + "]}";
        });
        Servir(Dossiers, [this](const httplib::Request &q, int &) {
            fUserDemande = q.get_param_value("userId");
            // The total stays 3 whatever fDossiers holds, so a test with four folders shows that
            // the list follows the array and not this number.
            return R"({"dossiers":[)" + fDossiers + R"(],"total":3})";
        });
        Servir(Reference, [this](const httplib::Request &q, int &) {
            // The folder is named by a JSON header rather than by a parameter, so it is kept for
            // the test to compare.
            fEnteteReference = q.get_header_value("CegidExpert-DossierConnect");
            return std::string(R"({"NoDossier":"D1","Description":"Delta SA","PersonId":"P9","LegalStatus":"SA","SIREN":"123456789","NIC":"00012","CodeNAF":"6920Z"})");
        });
        Servir(Annuaire + "GetAnnuaryListOfContacts", [](const httplib::Request &, int &) {
            // The main contact comes second on purpose: taking the first entry would give Autre
            // instead of Duval.
            return std::string(R"({"contacts":[{"Main":false,"AnnuaryContactIdentification":{"FirstName":"Zoé","LastName":"Autre"}},
                                               {"Main":true,"AnnuaryContactIdentification":{"FirstName":"Anne","LastName":"Duval"}}]})");
        });
        Servir(Annuaire + "GetAnnuaryLegalAddressInformation", [](const httplib::Request &, int &) {
            return std::string(R"({"Address1":"2 place Vieille","Address2":"Bât. B","ZipCode":"39100","City":"Dole"})");
        });
        Servir(Annuaire + "GetAnnuaryCommunicationInformation", [](const httplib::Request &, int &) {
            return std::string(R"({"Phone1":"0384000000","Phone2":"0600000000","Email":"contact@delta.test"})");
        });
        // Status and body are read at each request, so a test can change them between two calls.
        Servir(Annees, [this](const httplib::Request &, int &status) {
            status = fStatutAnnees;
            return fAnnees;
        });
        // Servir registers GET routes, so this POST route has to repeat the token check itself.
        fApi.Route("POST", "/api" + Balance, [this](const httplib::Request &q, int &status) {
            if (!Accepte(q)) {
                status = 401;
                return std::string("{}");
            }
            fCorpsBalance.push_back(q.body);
            fEntetesBalance.push_back(q.get_header_value("CegidExpert-DossierConnect"));
            const QJsonObject corps = QJsonDocument::fromJson(QByteArray::fromStdString(q.body)).object();
            // The year code in the body selects the reply: FY2023 has two accounts, FY2022 has
            // one, and another code gets an empty report with status 200.
            const std::string an = corps.value("FiscalYear").toString().toStdString();
            if (an == "FY2023")
                return std::string(R"({"generalsAccountsBalanceReport":[{"Id":"411000","Description":"Clients","Debit":500.5,"Credit":100},
                                                                         {"Id":"706000","Description":"Ventes","Debit":0,"Credit":400.5}]})");
            if (an == "FY2022")
                return std::string(R"({"generalsAccountsBalanceReport":[{"Id":"411000","Description":"Clients","Debit":90,"Credit":30}]})");
            return std::string(R"({"generalsAccountsBalanceReport":[]})");
        });
    }
    bool Accepte(const httplib::Request &q)
    {
        const std::string auth = q.get_header_value("Authorization");
        std::lock_guard verrou(fVerrouFaux);
        // The prefix is tested first because substr(7) throws on a shorter string; 7 is the length
        // of "Bearer " with its space.
        return auth.rfind("Bearer ", 0) == 0 && fValides.count(auth.substr(7));
    }
    void Servir(const std::string &chemin, FakeApiServer::JsonHandler reponse)
    {
        // The handler is captured by copy since the route outlives this call. The token is checked
        // before the handler runs, so a refused request leaves the recorded fields unchanged.
        fApi.Route("GET", "/api" + chemin, [this, reponse](const httplib::Request &q, int &status) {
            if (!Accepte(q)) {
                status = 401;
                return std::string(R"({"message":"Non autorisé"})");
            }
            return reponse(q, status);
        });
    }
    // Access tokens are dropped but refresh tokens are kept: the next service call gets a 401 and
    // a refresh can still succeed.
    void Revoquer()
    {
        std::lock_guard verrou(fVerrouFaux);
        fValides.clear();
    }
    // Used with Revoquer, this leaves the connector no accepted token of either kind, so a new
    // browser sign-in is the way left.
    void OublierRefresh()
    {
        std::lock_guard verrou(fVerrouFaux);
        fRefresh.clear();
    }
    // The start is month then day: Annee(2023, "01-03") gives FY2023 from 2023-01-03 to
    // 2023-12-31. The end is fixed at 31 December.
    static std::string Annee(int a, const char *debut = "01-01")
    {
        return R"({"Id":"FY)" + std::to_string(a) + R"(","DateStart":")" + std::to_string(a) + "-" + debut +
               R"(T00:00:00","DateEnd":")" + std::to_string(a) + R"(-12-31T00:00:00","StateComptable":"Ouvert"})";
    }

    FakeApiServer fApi{zeltest::LoopbackServer::Mode::Https};
    std::mutex fVerrouFaux;
    std::set<std::string> fValides, fRefresh;
    int fEmis = 0;
    std::string fEmail = "a@b.fr";
    std::atomic<int> fConnexions{0}, fRefreshDemandes{0};
    std::string fAdresseConnexion;
    bool fSecretPoste = false;
    int fNombreUsers = 1;
    std::string fEmailDemande, fUserDemande, fEnteteReference;
    // The default folder has the global flag set but an empty hash, a combination that opens
    // without asking for a password.
    std::string fDossiers = R"({"NoDossier":"D1","Description":"Delta SA","DossierRight":{"isGlobalPassword":"X","hashedGlobalPassword":""}})";
    std::string fAnnees = "[" + Annee(2023) + "," + Annee(2022) + "," + Annee(2021) + "]";
    int fStatutAnnees = 200;
    std::vector<std::string> fCorpsBalance, fEntetesBalance;
    // A row count of -1 means that the picker has not opened yet, and a negative choice makes it
    // cancel.
    int fPickers = 0, fLignesPicker = -1, fChoixPicker = 0, fSaisies = 0;
    bool fColonne0Visible = true;
    QStringList fMotsDePasse;

private:
    TSelectionUtilisateurModale fAncienPicker;
    TSaisieMotDePasse fAncienneSaisie;
};

TEST_F(CegidOd, BrowserSignInReadsTheJsonReplyAndTheUserFromTheToken)
{
    ScopedDebugTrace trace(QStringLiteral("Cegidodtrace"));
    ASSERT_TRUE(RecupererJetonCegidOdValide());
    EXPECT_EQ(fConnexions, 1);
    EXPECT_TRUE(fSecretPoste);
    // The address the browser shows carries no secret; neither does any trace line.
    EXPECT_EQ(fAdresseConnexion, Token);
    for (const QString &r : fEngine.Log().Requests)
        EXPECT_FALSE(r.contains(QLatin1String(Secret))) << r.toStdString();
    const QString traces = ScopedDebugTrace::AllTraces();
    // Finding this line first proves that tracing was on; otherwise the absence of the secret
    // would show nothing.
    EXPECT_TRUE(traces.contains(QStringLiteral("GetJetonCegidOd - Fin")));
    EXPECT_FALSE(traces.contains(QLatin1String(Secret)));
    EXPECT_EQ(ParamsPlug.LoginCegidOd, QStringLiteral("a@b.fr"));
    EXPECT_EQ(fEmailDemande, "a@b.fr");
    EXPECT_EQ(ParamsPlug.IdUtilisateurCegidOd, QStringLiteral("U1"));
    EXPECT_EQ(ParamsPlug.RefresJetonCegidOd, QStringLiteral("rf-1"));
    // With a single user for the e-mail, the id is taken without opening the picker.
    EXPECT_EQ(fPickers, 0);
    EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('|').toStdString();

    // Login, user id and both tokens are kept for the current user.
    const QString jeton = ParamsPlug.JetonCegidOd;
    // The token and user id are emptied in memory so that the values checked next must come from
    // what the sign-in stored.
    ParamsPlug.JetonCegidOd.clear();
    ParamsPlug.IdUtilisateurCegidOd.clear();
    LireJetonsPlug(QStringLiteral("CegidOd"));
    EXPECT_EQ(ParamsPlug.JetonCegidOd, jeton);
    EXPECT_EQ(ParamsPlug.IdUtilisateurCegidOd, QStringLiteral("U1"));
    EXPECT_EQ(ParamsPlug.LoginCegidOd, QStringLiteral("a@b.fr"));
}

TEST_F(CegidOd, ARejectedTokenIsRefreshedAndARejectedRefreshOpensTheBrowser)
{
    // Signs in once to have a valid pair of tokens; the counts below start from this one
    // connection.
    ASSERT_TRUE(GetJetonCegidOd(QString()));
    ASSERT_EQ(fConnexions, 1);
    TWebClientStandard *client = &WebClientStandard();

    // The access token is refused but "rf-1" is still known, so one refresh is sent and brings
    // "rf-2" without another browser sign-in.
    Revoquer();
    ASSERT_TRUE(RecupererJetonCegidOdValide());
    EXPECT_EQ(fRefreshDemandes, 1);
    EXPECT_EQ(fConnexions, 1);
    EXPECT_EQ(ParamsPlug.RefresJetonCegidOd, QStringLiteral("rf-2"));

    // Now the refresh is sent too, which takes its count to 2, but it is refused, and the browser
    // opens for the second time.
    Revoquer();
    OublierRefresh();
    ASSERT_TRUE(RecupererJetonCegidOdValide());
    EXPECT_EQ(fRefreshDemandes, 2);
    EXPECT_EQ(fConnexions, 2);
    // The failed refresh kept the shared client that this caller still holds.
    EXPECT_EQ(&WebClientStandard(), client);
    EXPECT_TRUE(TestConnexion());
    // A text that is not a complete token gives an empty e-mail.
    EXPECT_EQ(EmailDepuisJetonCegidOd(QStringLiteral("a.b")), QString());
}

TEST_F(CegidOd, UsersOfTheEmailNoneOneOrPicked)
{
    ASSERT_TRUE(GetJetonCegidOd(QString()));
    // A known former id is stored first, so that "kept as it was" can be told from "erased".
    EcrireIdUtilisateurCegidOd(QStringLiteral("CegidOd"), QStringLiteral("ANCIEN"));
    // Each call opens the registry again and reads what was really written, not a value in memory.
    // A missing key gives an empty text.
    const auto idStocke = [] {
        TPersoRegistry r;
        r.SetRootKey(os::HKEY_CURRENT_USER);
        QString id;
        if (r.OpenKeyReadOnly(QStringLiteral("\\Software\\ZEL\\CegidOd")))
            r.LireChaine(QStringLiteral("Id"), id, QString());
        return id;
    };
    // The rows depend on their order because they share the stored id: ANCIEN survives the first
    // row, U1 then U2 replace it, and the cancelled last row must still find the U2 of the row
    // before.
    const struct {
        int users, choix;
        const char *id, *stocke;
        int pickers;
        bool avertissement;
    } cas[] = {
        {0, 0, "", "ANCIEN", 0, true},
        {1, 0, "U1", "U1", 0, false},
        {2, 1, "U2", "U2", 1, false},
        {2, -1, "", "U2", 1, false}, // cancelled: empty id, stored value kept
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(testing::Message() << c.users << " " << c.choix);
        // Boxes and picker openings are reset so that each row is judged on its own.
        fRecorder.Clear();
        fPickers = 0;
        fNombreUsers = c.users;
        fChoixPicker = c.choix;
        EXPECT_EQ(GetUserId(QStringLiteral("a+b@c.fr")), QLatin1String(c.id));
        EXPECT_EQ(fEmailDemande, "a+b@c.fr");
        EXPECT_EQ(fPickers, c.pickers);
        EXPECT_EQ(idStocke(), QLatin1String(c.stocke));
        EXPECT_EQ(Boxes(), c.avertissement ? QStringList{"Votre login n'est associé à aucun utilisateur !\r\n\r\nContactez CEGID On Demand."}
                                           : QStringList());
        // The row count and column state are checked just where the picker opened, since otherwise
        // they hold values from an earlier row or the defaults. Column 0 must be hidden from the
        // user.
        if (c.pickers) {
            EXPECT_EQ(fLignesPicker, 2);
            EXPECT_FALSE(fColonne0Visible);
        }
    }
}

TEST_F(CegidOd, FolderPasswordsAreCheckedOnTheirFirstEightCharacters)
{
    ASSERT_TRUE(GetJetonCegidOd(QString()));
    // Each folder shows one way of being protected: global flag with an empty hash, global hash, a
    // hash of its own for the application, listed after another program's entry that must be
    // skipped, and a hash present while the flag is "-".
    fDossiers = R"({"NoDossier":"LIBRE","DossierRight":{"isGlobalPassword":"X","hashedGlobalPassword":""}},)"
                R"({"NoDossier":"GLOBAL","DossierRight":{"isGlobalPassword":"X","hashedGlobalPassword":")" + Hash("Global99") + R"("}},)"
                R"({"NoDossier":"APPLI","DossierRight":{"isGlobalPassword":"-","hashedGlobalPassword":""},)"
                R"("DossierApplicationProtect":[{"exeName":"AUTRE","hashedPassword":"x"},{"exeName":"eDOZ5","hashedPassword":")" + Hash("secret12") + R"("}]},)"
                R"({"NoDossier":"SANSHASH","DossierRight":{"isGlobalPassword":"-","hashedGlobalPassword":")" + Hash("zz") + R"("}})";
    ASSERT_TRUE(GetListDossiersForUser());
    EXPECT_EQ(fUserDemande, "U1");
    // Four folders are kept although the reply announces a total of 3.
    ASSERT_EQ(ListeDossiersCegidOd.size(), 4u);
    // "global99" becomes "GLOBAL99" and matches. "SECRET12 et la suite" is cut to "SECRET12" and
    // matches as well, while "secret1" has seven characters and gives another digest. An unknown
    // folder is refused without opening the dialog.
    const struct {
        const char *dossier;
        QStringList saisis;
        bool attendu;
        int saisies;
    } cas[] = {
        {"LIBRE", {}, true, 0},
        {"GLOBAL", {"global99"}, true, 1},
        {"GLOBAL", {"autre"}, false, 1},
        {"APPLI", {"SECRET12 et la suite"}, true, 1},
        {"APPLI", {"secret1"}, false, 1},
        {"SANSHASH", {}, true, 0}, // "-" without an application entry asks nothing
        {"INCONNU", {}, false, 0},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.dossier);
        fSaisies = 0;
        fMotsDePasse = c.saisis;
        ParamsPlug.CodeClient = QLatin1String(c.dossier);
        EXPECT_EQ(TesterDossieravecMotdePasse(), c.attendu);
        EXPECT_EQ(fSaisies, c.saisies);
    }
    // The connector's function must cut and raise the case itself: "secret12xyz" has to give the
    // same digest as "SECRET12".
    EXPECT_EQ(HashMotDePasseCegidOd(QStringLiteral("secret12xyz")), QString::fromStdString(Hash("SECRET12")));
}

TEST_F(CegidOd, ErrorRepliesShowTheServiceMessage)
{
    ASSERT_TRUE(GetJetonCegidOd(QString()));
    // The years route alone now fails, since the sign-in above needs the other replies to work.
    fStatutAnnees = 500;
    fAnnees = R"({"message":"  Dossier verrouillé ","exceptionMessage":"Lock","exceptionType":"X"})";
    ParamsPlug.CodeClient = QStringLiteral("D1");
    EXPECT_FALSE(GetListExercices(true));
    const QStringList boxes = Boxes();
    // Two boxes are expected in this order: the service's error, then the notice that no year was
    // found.
    ASSERT_EQ(boxes.size(), 2);
    // The message loses its outer spaces, and the exception message follows on its own line. The
    // comparison stops at "Activez", so the rest of the advice is not checked.
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("«\r\nInternal Server Error\r\n\r\nDossier verrouillé\r\nLock\r\n»\r\n\r\nActivez")))
        << boxes[0].toStdString();
    EXPECT_EQ(boxes[1], QStringLiteral("Aucun exercice n’a été trouvé pour cette période."));
    EXPECT_EQ(fRecorder.Boxes()[0].caption, QStringLiteral("CEGID On Demand"));

    // Three years, none ending on N: no slot filled.
    fRecorder.Clear();
    // The service answers normally here, but both years end after 2023, the newest of the client
    // file, so the notice comes alone without an error box.
    fStatutAnnees = 200;
    fAnnees = "[" + Annee(2025) + "," + Annee(2024) + "]";
    EXPECT_FALSE(GetListExercices(false));
    EXPECT_EQ(Boxes(), QStringList{"Aucun exercice n’a été trouvé pour cette période."});
}

TEST_F(CegidOd, FullImportOfTheLinkedFolder)
{
    // The folder code is already linked, and SelectionExercice is expected to take it over as
    // CodeClient.
    ParamsPlug.LiaisonComptaCodeDossier = QStringLiteral("D1");
    // The client file's year N starts on the 1st; the service's on the 3rd of the month.
    fAnnees = "[" + Annee(2023, "01-03") + "," + Annee(2022) + "," + Annee(2021) + "]";
    TDataModuleConnexionPlugCegidOd module;
    ASSERT_TRUE(module.SelectionExercice(QString()));
    EXPECT_EQ(ParamsPlug.CodeClient, QStringLiteral("D1"));
    ASSERT_EQ(ParamsPlug.ListeExercicesPlug.size(), 3u);
    // The reply lists the newest year first and the plug's list holds the oldest first, so FY2021
    // is at index 0. Dates change from 2023-01-03 to 03/01/2023.
    EXPECT_EQ(ParamsPlug.ListeExercicesPlug[0].CodeExercice, QStringLiteral("FY2021"));
    EXPECT_EQ(ParamsPlug.ListeExercicesPlug[2].DateDebut, QStringLiteral("03/01/2023"));

    ParamsPlug.ContinuerTraitement = false;
    ASSERT_TRUE(module.SelectionClient(false));
    ASSERT_TRUE(ParamsPlug.MaliaisonPlug);
    // The module and ParamsPlug must share one object, not hold two equal copies.
    EXPECT_EQ(ParamsPlug.MaliaisonPlug.get(), module.MaLiaisonPlug.get());
    const TLiaisonPlug &l = *ParamsPlug.MaliaisonPlug;
    const StructDescriptionPlug &d = l.Description();
    EXPECT_EQ(d.CodeDossier, QStringLiteral("D1"));
    EXPECT_EQ(d.RaisonSociale, QStringLiteral("Delta SA"));
    // The number joins the SIREN 123456789 and the NIC 00012 of the reference reply.
    EXPECT_EQ(d.Siret, QStringLiteral("12345678900012"));
    EXPECT_EQ(d.NomResponsable, QStringLiteral("Duval"));
    EXPECT_EQ(d.PrenomResponsable, QStringLiteral("Anne"));
    EXPECT_EQ(d.Adresse2, QStringLiteral("Bât. B"));
    EXPECT_EQ(d.Portable, QStringLiteral("0600000000"));
    EXPECT_EQ(fEnteteReference, R"({"dossierConnect":"D1"})");
    // Year N took the service's code and exact dates.
    ASSERT_GE(ParamsPlug.TabExercices.size(), 1u);
    EXPECT_EQ(ParamsPlug.TabExercices[0].CodeExercice, QStringLiteral("FY2023"));
    EXPECT_EQ(ParamsPlug.TabExercices[0].DateDebut, QStringLiteral("03/01/2023"));

    // At least the balances of N and N-1 must have been asked for; the assertion also guards the
    // indexing below and prints the boxes when it fails.
    ASSERT_GE(fCorpsBalance.size(), 2u) << Boxes().join(u'|').toStdString();
    // The body is compared as text, so the order of its keys counts. The start is the service's 3
    // January and not the client file's 1 January.
    EXPECT_EQ(fCorpsBalance[0], R"({"FiscalYear":"FY2023","QualifPiece":"N","DateStart":"2023-01-03","DateEnd":"2023-12-31",)"
                                R"("GeneralAccountStart":"1","GeneralAccountEnd":"8"})");
    EXPECT_EQ(fEntetesBalance[0], R"({"dossierConnect":"D1"})");
    ASSERT_TRUE(l.TabBalance());
    ASSERT_EQ(l.TabBalance()->Count(), 2);
    const TCompteBalancePlug &clients = *(*l.TabBalance())[0];
    EXPECT_EQ(clients.Compte(), QStringLiteral("411000"));
    // Year N keeps both sides as received, 500.5 and 100. The year before is kept as a net
    // balance: 90 in debit less 30 in credit gives a debit of 60.
    EXPECT_EQ(clients.CumulDebitN(), C("500.5"));
    EXPECT_EQ(clients.CumulCreditN(), C("100"));
    EXPECT_EQ(clients.SoldeDebitN_1(), C("60"));
    EXPECT_EQ((*l.TabBalance())[1]->CumulCreditN(), C("400.5"));
    EXPECT_EQ(ParamsPlug.LiaisonComptaCodeDossier, QStringLiteral("D1"));
    // Years N-2 to N-4 have no code on the service or no account: tried, not done.
    EXPECT_EQ(Boxes(), QStringList{"Aucune donnée comptable n’a été trouvée pour cette période."});
}

TEST_F(CegidOd, MonthlyImportWithAKnownCodeAsksNoYears)
{
    // The module starts without a period: it is set afterwards.
    TDataModuleConnexionPlugCegidOd module;
    // With the folder and the code of year N both set by hand, the import has what it needs to ask
    // for the balance directly.
    ParamsPlug.CodeClient = QStringLiteral("D1");
    ParamsPlug.TabExercices[0].CodeExercice = QStringLiteral("FY2023");
    ParamsPlug.LiaisonComptaDateDeb = rtl::EncodeDate(2023, 1, 1);
    ParamsPlug.LiaisonComptaDateFin = rtl::EncodeDate(2023, 3, 31);
    std::shared_ptr<TLiaisonPlug> lplug;
    ASSERT_TRUE(module.SynchroniserDossier(lplug, true, true, false));
    // The request count is zero because the known year code makes the list of years needless.
    EXPECT_EQ(fApi.RequestCount("/api" + Annees), 0u);
    // A single balance request means that the year before was not fetched in this mode.
    ASSERT_EQ(fCorpsBalance.size(), 1u);
    EXPECT_EQ(fCorpsBalance[0], R"({"FiscalYear":"FY2023","QualifPiece":"N","DateStart":"2023-01-01","DateEnd":"2023-03-31",)"
                                R"("GeneralAccountStart":"1","GeneralAccountEnd":"8"})");
    ASSERT_TRUE(lplug && lplug->TabBalance());
    // For 411000 the reply's 500.5 in debit less 100 in credit leaves the 400.5 checked below.
    EXPECT_EQ(lplug->TabBalance()->Count(), 2);
    // A period is kept as its balance, netted on one side.
    EXPECT_EQ((*lplug->TabBalance())[0]->CumulDebitN(), C("400.5"));
}

TEST_F(CegidOd, ReconnectHookAndFactory)
{
    // The installation must come before the factory call, which relies on it to build this
    // connector's module. The unique_ptr then owns the result.
    InstallerConnecteurCegidOd();
    std::unique_ptr<TDataModuleConnexionPlug> m(FabriquerModulePlug(TModulePlug::CegidOd));
    EXPECT_NE(dynamic_cast<TDataModuleConnexionPlugCegidOd *>(m.get()), nullptr);
}

} // namespace
