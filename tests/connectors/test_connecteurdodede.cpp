// The ACD dOdede Expert connector against its loopback fake over HTTPS (the test
// authority): the address rules, the session and its registry mirror, opening the client
// file, the fiscal years (200 and 204), the three account types, the FEC text parser, a full
// import of balances or of FEC files, and the per-year FEC export.
#include "connectors/DMConnexionPlugdOdede.h"

#include "connectors/GeneraldOdede.h"
#include "connectors/GeneralPlugs.h"
#include "connectors/GlobalLiaisonPlug.h"
#include "connectors/GlobalWebClientStandard.h"
#include "connectors/ParamsConnexionDOdede.h"
#include "platform/net/HttpClient.h"
#include "platform/rtl/Codec.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "tests/connectors/connecteur_identifiants.h"
#include "tests/support/fake_api_server.h"
#include "tests/support/qstring_printer.h"
#include "tests/web/debug_trace.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <atomic>
#include <map>

namespace {

// The fixed start of the tests' clock. Horloge adds fMinutes to it, so session ageing is driven by
// the test and not by real time.
const QString Maintenant = QStringLiteral("2026-06-01T10:00:00");
// Eighteen names in the same order as the values LigneFEC writes; the two must change together.
// The pipe-separated header of FecTextParser is made from this string too.
const char *Entete = "JournalCode\tJournalLib\tEcritureNum\tEcritureDate\tCompteNum\tCompteLib\tCompAuxNum\tCompAuxLib\t"
                     "PieceRef\tPieceDate\tEcritureLib\tDebit\tCredit\tEcritureLet\tDateLet\tValidDate\tMontantdevise\t"
                     "Idevise";

// A FEC line of 18 tab-separated columns.
std::string LigneFEC(const std::string &date, const std::string &compte, const std::string &debit,
                     const std::string &credit, char sep = '\t')
{
    // The date fills three columns (EcritureDate, PieceDate, ValidDate), so a bad date makes all
    // three bad. Debit and credit stand at indexes 11 and 12, and the last column is the currency.
    const std::string cols[] = {"VT", "Ventes", "1", date, compte, "Clients", "", "", "F1", date, "Facture",
                                debit, credit, "", "", date, "", "EUR"};
    std::string l;
    // The separator goes before each column but the first, which is recognised by its address
    // because other columns are empty too. Eighteen columns give seventeen separators, and empty
    // columns keep their place.
    for (const std::string &c : cols)
        l += (l.empty() && &c == &cols[0] ? "" : std::string(1, sep)) + c;
    return l;
}

// Fixture that runs the connector against an HTTPS fake holding a small server state: the last
// session issued, the open client file, and switches that make one route misbehave. Tests set the
// switches, call the connector, then check its results, the requests recorded and the boxes shown.
class DOdedeTest : public ConnecteurIdentifiantsTest {
protected:
    void SetUp() override
    {
        ConnecteursTest::SetUp();
        // The fake's certificate is signed by the test authority, so the client needs this bundle
        // before its first request. TearDown clears it again.
        net::THTTPClient::SetCABundle(QString::fromStdString(zeltest::TestCertificates::Get().CAFile));
        InstallerConnecteurdOdede();
        Activer("DOdede");
        // The path must stay /cnx/api, the prefix under which Routes registers its handlers.
        ParamsPlug.NomServeurdOdede = fApi.BaseUrl() + QStringLiteral("/cnx/api");
        fModule = dynamic_cast<TDataModuleConnexionPlugdOdede *>(DataModuleConnexionPlugdOdede);
        // The login box as it signs in: the typed password, then the session saved.
        fAncienneSaisie = DefinirSaisieConnexionDOdede([this] {
            // Counted before the password is looked at, so a cancelled box counts as well as a
            // successful one.
            ++fSaisies;
            // An empty password plays the user closing the box.
            if (fMotDePasse.isEmpty())
                return false;
            ParamsPlug.LoginDOdede = QStringLiteral("expert");
            ParamsPlug.MdpDOdede = fMotDePasse;
            // One refused attempt ends the box with false, so a wrong password cannot loop for
            // ever in a test.
            if (!GetJetondOdede(false))
                return false;
            // Later checks read the session back from the registry, so it has to be written once
            // the sign-in has succeeded.
            EcrireJetondOdede();
            return true;
        });
        Routes();
    }
    void TearDown() override
    {
        // The replaced callback captures this fixture, so the former one is put back before the
        // fixture goes away.
        DefinirSaisieConnexionDOdede(fAncienneSaisie);
        net::THTTPClient::SetCABundle(QString());
        ConnecteurIdentifiantsTest::TearDown();
    }

    static std::string V1(const std::string &r) { return "/cnx/api/v1/" + r; }

    // Registers the fake service. Handlers read the fixture's fields when a request comes in, so a
    // test can change a switch after SetUp and see it in the next answer.
    void Routes()
    {
        // Registered directly and not through json below, since no session exists yet when signing
        // in.
        fApi.Route("POST", V1("authentification"), [this](const httplib::Request &q, int &status) {
            const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(q.body)).object();
            if (o.value("MotDePasse").toString() != QStringLiteral("secret")) {
                status = 401;
                // Both Message and the errors list are filled because the connector joins them in
                // its box.
                return std::string(R"({"ErrorCode":"401","Message":"Identifiants incorrects","errors":["login"]})");
            }
            // Each sign-in issues a new number (uuid-1, then uuid-2) and replaces the former
            // session, which the other routes refuse from then on.
            fSession = "uuid-" + std::to_string(++fSessions);
            // The lifetime is sent as text, in minutes; the session test expects it back as the
            // number 60.
            return R"({"UUID":")" + fSession + R"(","VariablesSession":{"SESSION_TIMEOUT":"60"}})";
        });
        // Wraps a handler with the session check shared by all the routes below. The handler is
        // captured by value because it is called long after Routes has returned.
        auto json = [this](const std::string &chemin, std::function<std::string(const httplib::Request &, int &)> f,
                           const char *methode = "GET", const std::string &version = "v1") {
            fApi.Route(methode, "/cnx/api/" + version + "/" + chemin, [this, f](const httplib::Request &q, int &status) {
                // The empty test matters before any sign-in: a request without the header reads as
                // an empty string, which would equal the still empty fSession and be let through.
                if (q.get_header_value("UUID") != fSession || fSession.empty()) {
                    status = 401;
                    return std::string(R"({"Message":"Session inconnue"})");
                }
                return f(q, status);
            });
        };
        // Tells which client file is open, so the connector can avoid opening the same one twice.
        // The code is empty until a file has been opened.
        json("sessions/dossier", [this](const httplib::Request &, int &) { return R"({"Code":")" + fCourant + "\"}"; });
        json("sessions/dossier",
             [this](const httplib::Request &q, int &status) {
                 // The body is a bare JSON string and not an object, so it is put between brackets
                 // to be read as an array: "D1" becomes ["D1"] and its first element is taken.
                 const std::string code = QJsonDocument::fromJson("[" + QByteArray::fromStdString(q.body) + "]")
                                              .array()
                                              .at(0)
                                              .toString()
                                              .toStdString();
                 // Only D1 can be opened, even though D2 is listed below. The refusal is plain
                 // text, not JSON, and fCourant keeps its former value.
                 if (code != "D1") {
                     status = 404;
                     return std::string("Dossier inconnu");
                 }
                 fCourant = code;
                 return std::string();
             },
             "POST", "v2");
        json("dossiers", [](const httplib::Request &, int &) {
            return std::string(R"([{"Code":"D1","Nom":"Menuiserie Roux","SIRET":"111"},{"Code":"D2","Nom":"Atelier","SIRET":"222"}])");
        });
        // The legal form is in lower case here and in upper case in formes_juridiques. The full
        // import expects the label, so the lookup has to ignore case.
        json("dossiers/D1", [](const httplib::Request &, int &) {
            return std::string(R"({"Code":"D1","Id":4,"Nom":"Menuiserie Roux","SIRET":"111","CodeFormeJuridique":"sarl",)"
                               R"("Titre":{"Libelle":"Monsieur"},"Societe":{"Responsable":"Paul Roux"},"Ville":"Nantes",)"
                               R"("CodePostal":"44000","Adresse1":"3 quai Ouest","Mobile":"0600","Morale":true})");
        });
        json("formes_juridiques", [](const httplib::Request &, int &) {
            return std::string(R"([{"Code":"SARL","Libelle":"Société à responsabilité limitée"}])");
        });
        json("exercices", [this](const httplib::Request &, int &status) {
            // 204 is answered before the open file is checked: it means a client without fiscal
            // years, not an error.
            if (fExercices204) {
                status = 204;
                return std::string();
            }
            // Reading the years without first opening the client file fails, which makes the order
            // of the connector's calls part of what is tested.
            if (fCourant != "D1") {
                status = 409;
                return std::string(R"({"Message":"Aucun dossier ouvert"})");
            }
            std::string a = "[";
            // Newest year first, seven in all. The connector is expected to reverse them.
            for (int an = 2024; an >= 2018; --an) {
                // One year may end three months late, another a day early.
                const std::string fin = an == fAnneeDecalee  ? std::to_string(an + 1) + "-03-31"
                                        : an == fFinAvancee ? std::to_string(an) + "-12-30"
                                                            : std::to_string(an) + "-12-31";
                // With fAnneeDecalee at 2021, that year becomes E2021, from 2021-01-01 to
                // 2022-03-31. The size test leaves out the comma before the first element, when
                // only the bracket is there.
                a += (a.size() > 1 ? "," : "") + std::string(R"({"Code":"E)") + std::to_string(an) + R"(","DateDebut":")" +
                     std::to_string(an) + R"(-01-01T00:00:00","DateFin":")" + fin + R"(T00:00:00"})";
            }
            return a + "]";
        });
        // Each account type gets a balance route and a ledger route, answering one account or one
        // entry so that totals are easy to follow.
        for (const char *type : {"generaux", "clients", "fournisseurs"}) {
            const std::string t = type;
            json("compta/balance/" + t,
                 [this, t](const httplib::Request &q, int &status) {
                     // Keeps only the last body for each type; a test that needs the number of
                     // calls uses Requetes.
                     fCorps[t] = q.body;
                     if (t == fTypeEnEchec) {
                         status = 500;
                         return std::string(R"({"Message":"Panne"})");
                     }
                     // The debit is the last two digits of the year asked for, so an amount shows
                     // which year it came from: "2023-01-01" gives 23. With the fixed credit of
                     // 1.5, the net balance for 2023 is 21.5.
                     const std::string an = QJsonDocument::fromJson(QByteArray::fromStdString(q.body))
                                                .object()
                                                .value("DateDebut")
                                                .toString()
                                                .mid(2, 2)
                                                .toStdString();
                     // Third-party codes come without the 410 and 400 prefixes, which the
                     // connector has to add.
                     const std::string code = t == "generaux" ? "512000" : t == "clients" ? "C0001" : "F0001";
                     return R"([{"Code":")" + code + R"(","Lib":")" + t + R"(","Deb":)" + an + R"(,"Cre":1.5}])";
                 },
                 "POST");
            json("compta/grandlivre/" + t,
                 [t](const httplib::Request &q, int &) {
                     // The single entry is dated on the first day of the period asked for, so it
                     // always falls inside it.
                     const std::string debut =
                         QJsonDocument::fromJson(QByteArray::fromStdString(q.body)).object().value("DateDebut").toString().toStdString();
                     const std::string code = t == "generaux" ? "512000" : t == "clients" ? "C0001" : "F0001";
                     // The amount is given both as a number (DebOrg) and as text with a decimal
                     // comma (DebE). The FEC import test expects the text form, "10,00".
                     return R"([{"Cpt":")" + code + R"(","LibCpt":")" + t + R"(","Jnl":"BQ","DteEcr":")" + debut +
                            R"(T00:00:00","Piece":"P1","LibEcr":"Ecriture","DebOrg":10,"CreOrg":0,"DebE":"10,00","CreE":"0,00"}])";
                 },
                 "POST");
        }
        json("compta/fec",
             [this](const httplib::Request &q, int &) {
                 const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(q.body)).object();
                 // The request has 2023-01-01 where the FEC has 20230101, so the dashes are
                 // removed.
                 const std::string debut = o.value("DateDebut").toString().remove('-').toStdString();
                 // Two lines that balance at 100,00, under one header, so an exported file is
                 // expected to hold two lines.
                 return std::string(Entete) + "\r\n" + LigneFEC(debut, "411000", "100,00", "") + "\r\n" +
                        LigneFEC(debut, "706000", "", "100,00") + "\r\n";
             },
             "POST");
    }

    std::vector<zeltest::RecordedRequest> Requetes(const std::string &chemin) const { return RequetesDe(fApi, chemin); }
    QStringList Textes() const
    {
        QStringList t;
        for (const auto &b : fUi.Boxes())
            t << b.text;
        return t;
    }
    // Signs in through the real path, then clears the login count, the boxes and the recorded
    // requests, so that the figures a test checks come from its own calls. The password stays set,
    // so a later login would succeed.
    void Connecter()
    {
        fMotDePasse = QStringLiteral("secret");
        ASSERT_TRUE(VerifierJetondOdede());
        fSaisies = 0;
        fUi.Clear();
        fApi.Server().ClearRequests();
    }
    // With fMinutes at 59 the time is 10:59:00.
    QDateTime Horloge() const { return QDateTime::fromString(Maintenant, Qt::ISODate).addSecs(60LL * fMinutes.load()); }

    zeltest::FakeApiServer fApi{zeltest::LoopbackServer::Mode::Https};
    // The replaced clock calls Horloge when asked for the time, so changing fMinutes moves the
    // time without installing anything again.
    rtl::ScopedClock fHorloge{[this] { return Horloge(); }};
    TDataModuleConnexionPlugdOdede *fModule = nullptr;
    TSaisieConnexionDOdede fAncienneSaisie;
    QString fMotDePasse;
    std::atomic<int> fSaisies{0};
    std::atomic<int> fMinutes{0};
    int fSessions = 0;
    std::string fSession;
    // Code of the client file open on the fake, changed only by a successful opening.
    std::string fCourant;
    bool fExercices204 = false;
    // Year whose end is moved to 31 March of the next one. Zero matches none of the years 2018 to
    // 2024, so nothing is moved by default; fFinAvancee works the same way.
    int fAnneeDecalee = 0;
    int fFinAvancee = 0;
    // Account type whose balance answers 500. An empty value matches no type; the ledger routes do
    // not look at it.
    std::string fTypeEnEchec;
    std::map<std::string, std::string> fCorps;
};

TEST_F(DOdedeTest, AddressRules)
{
    // Each row fills either url or message. The scheme may be left out or written in capitals, a
    // final slash is dropped and a port is kept. Plain http is refused even for the local machine,
    // and so is a path with a segment too many.
    struct Cas {
        const char *adresse;
        const char *url;     // empty when refused
        const char *message; // the start of the refusal
    } cas[] = {
        {"h.example/ref/api", "https://h.example/ref/api/v1/dossiers", ""},
        {"https://h.example/ref/api/", "https://h.example/ref/api/v1/dossiers", ""},
        {"HTTPS://h.example:8443/ref/api", "https://h.example:8443/ref/api/v1/dossiers", ""},
        {"http://h.example/ref/api", "", "L'adresse du serveur dOdede Expert commence par « http:// »"},
        {"http://127.0.0.1:8080/ref/api", "", "L'adresse du serveur dOdede Expert commence par « http:// »"},
        {"https://h.example/ref/api/plus", "", "URL paramétrée dans ZELSuite invalide."},
        {"https://autre.example/h.example/ref/api", "", "URL paramétrée dans ZELSuite invalide."},
        {"h.example//api", "", "Référence de connexion non renseignée !\r\nOuvrez les options de plug"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.adresse);
        ParamsPlug.NomServeurdOdede = QString::fromUtf8(c.adresse);
        try {
            EXPECT_EQ(ConstruireURLdOdede(QStringLiteral("dossiers")), QString::fromUtf8(c.url));
            // Reached only when an address was accepted, so a row that expects a refusal fails
            // here; the catch branch makes the opposite check.
            EXPECT_STREQ(c.message, "");
        } catch (const rtl::Exception &e) {
            EXPECT_STREQ(c.url, "");
            // Only the start is compared because the message goes on after it.
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(c.message))) << e.Message().toStdString();
        }
    }
    ParamsPlug.NomServeurdOdede.clear();
    qputenv("ZEL_DODEDE_HOTE", "prod.example");
    // Without a configured address the host comes from the environment variable. The second
    // argument goes before the resource and the third replaces the default v1.
    EXPECT_EQ(ConstruireURLdOdede(QStringLiteral("balance"), QStringLiteral("compta"), QStringLiteral("v2")),
              QStringLiteral("https://prod.example/cnx/api/v2/compta/balance"));
    // The variable belongs to the whole process, so it is removed before the next tests.
    qunsetenv("ZEL_DODEDE_HOTE");

    // The password is never posted to a plain address.
    ParamsPlug.NomServeurdOdede = QStringLiteral("http://") + fApi.Server().HostPort() + QStringLiteral("/cnx/api");
    ParamsPlug.MdpDOdede = QStringLiteral("secret");
    EXPECT_FALSE(GetJetondOdede(false));
    // The address is refused before any connection, and the failure shows as one box and a false
    // result instead of an exception.
    EXPECT_TRUE(fApi.Requests().empty());
    ASSERT_EQ(fUi.Boxes().size(), 1);
}

TEST_F(DOdedeTest, SessionIsSignedInMirroredAndValidForItsLifetime)
{
    // A refused password shows the service's error; the box's loop gives up here.
    fMotDePasse = QStringLiteral("faux");
    // A single wrong attempt: the service answers 401, the box gives up, and the check returns
    // false without stopping the whole process, as ContinuerTraitement remains true.
    EXPECT_FALSE(VerifierJetondOdede());
    EXPECT_TRUE(ParamsPlug.ContinuerTraitement);
    ASSERT_EQ(fUi.Boxes().size(), 1);
    EXPECT_TRUE(fUi.Boxes()[0].text.contains(QStringLiteral("Identifiants incorrects\r\nlogin")));
    EXPECT_TRUE(fUi.Boxes()[0].text.endsWith(QStringLiteral("si le problème persiste contactez dOdede.")));

    fMotDePasse = QStringLiteral("secret");
    fSaisies = 0;
    ASSERT_TRUE(VerifierJetondOdede());
    EXPECT_EQ(fSaisies, 1);
    EXPECT_EQ(ParamsPlug.IdentSessionDOdede, QStringLiteral("uuid-1"));
    EXPECT_EQ(ParamsPlug.DureeJetonDOdede, 60);
    const auto auth = Requetes(V1("authentification"));
    ASSERT_FALSE(auth.empty());
    // The whole body is compared, so the key names and their order count. No session header goes
    // with it.
    EXPECT_EQ(auth.back().body, R"({"Identifiant":"expert","MotDePasse":"secret"})");
    EXPECT_FALSE(auth.back().HasHeader("UUID"));

    // Every check reloads the session from the registry: what is in memory does not count.
    ParamsPlug.IdentSessionDOdede = QStringLiteral("oublie");
    // The limit is exclusive: signed in at 10:00 for 60 minutes, the session still holds at 10:59
    // and has ended at 11:00.
    struct Cas {
        int minutes;
        bool valide;
    } cas[] = {{0, true}, {59, true}, {60, false}};
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.minutes);
        fMinutes = c.minutes;
        fSaisies = 0;
        fMotDePasse.clear(); // a needed login is cancelled
        EXPECT_EQ(VerifierJetondOdede(), c.valide);
        // A valid session opens no box; the expired one opens it once, and the empty password
        // cancels it.
        EXPECT_EQ(fSaisies, c.valide ? 0 : 1);
    }
    // The overwritten value is gone and the stored one is back, even after the cancelled login.
    EXPECT_EQ(ParamsPlug.IdentSessionDOdede, QStringLiteral("uuid-1"));
    EXPECT_EQ(ParamsPlug.LoginDOdede, QStringLiteral("expert"));
}

TEST_F(DOdedeTest, LoginBoxSignsInThroughTheConnector)
{
    // Installing an empty pair returns the one in place, which is how the test gets at the
    // functions the login box uses. The pair is put back below before the connector is used
    // normally.
    const TConnexionDOdede installee = DefinirConnexionDOdede({});
    ASSERT_TRUE(installee.GetJetondOdede && installee.EcrireJetondOdede);
    ParamsPlug.LoginDOdede = QStringLiteral("expert");
    ParamsPlug.MdpDOdede = QStringLiteral("secret");
    EXPECT_TRUE(installee.GetJetondOdede(false));
    installee.EcrireJetondOdede();
    DefinirConnexionDOdede(installee);
    fMotDePasse.clear();
    EXPECT_TRUE(VerifierJetondOdede()); // the stored session, no dialog
    EXPECT_EQ(fSaisies, 0);
}

TEST_F(DOdedeTest, ClientFileIsOpenedOnceThenYearsAreRead)
{
    Connecter();
    // With true, all seven years come back, with no alignment on the fiscal years set in
    // ParamsPlug.
    ASSERT_TRUE(GetListExercicesdOdede(QStringLiteral("D1"), true));
    EXPECT_EQ(Requetes("/cnx/api/v2/sessions/dossier").size(), 1u);
    ASSERT_EQ(ListeExercicesdOdede.size(), 7u);
    EXPECT_EQ(ListeExercicesdOdede[0].Code, QStringLiteral("E2018")); // reversed
    EXPECT_EQ(ListeExercicesdOdede[6].Code, QStringLiteral("E2024"));

    // Five slots aligned on year N ending 31/12/2023: the 2024 year is passed over.
    ASSERT_TRUE(GetListExercicesdOdede(QStringLiteral("D1"), false));
    EXPECT_EQ(Requetes("/cnx/api/v2/sessions/dossier").size(), 1u); // already the current one
    ASSERT_EQ(ListeExercicesdOdede.size(), 5u);
    EXPECT_EQ(ListeExercicesdOdede[4].Code, QStringLiteral("E2023"));
    EXPECT_EQ(ListeExercicesdOdede[0].Code, QStringLiteral("E2019"));
    EXPECT_EQ(ParamsPlug.NombreExercicePlug, 5);

    // No year of the fake ends on 30 June, so there is nothing to align on: the call fails and
    // sets the flag.
    ParamsPlug.TabExercices[0].DateFin = QStringLiteral("30/06/2023");
    EXPECT_FALSE(GetListExercicesdOdede(QStringLiteral("D1"), false));
    EXPECT_TRUE(ParamsPlug.TabExerciceVideQuadraOd);

    fExercices204 = true;
    // No years at all is a success with an empty list, unlike the failed alignment just above.
    EXPECT_TRUE(GetListExercicesdOdede(QStringLiteral("D1"), false));
    EXPECT_TRUE(ListeExercicesdOdede.empty());
    EXPECT_EQ(ParamsPlug.NombreExercicePlug, 0);

    // A client file the service does not open: its answer in a box.
    EXPECT_FALSE(ChangerLeDossierCourant(QStringLiteral("D9")));
    EXPECT_EQ(fUi.Boxes().back().caption, QStringLiteral("dOdede Expert"));
    EXPECT_EQ(fUi.Boxes().back().text, QStringLiteral("\"Dossier inconnu\"\r\n\r\nRelancez le traitement, si le problème "
                                                      "persiste contactez dOdede."));
}

TEST_F(DOdedeTest, BalanceReadsTheThreeAccountTypesWithTheirPrefixes)
{
    Connecter();
    ASSERT_TRUE(GetBalancesdOdede(QStringLiteral("D1"), rtl::EncodeDate(2023, 1, 1), rtl::EncodeDate(2023, 12, 31)));
    // The range runs from the type's letter to the same letter followed by z's, to take in the
    // codes that start with it. The start and end dates are those passed by the caller.
    EXPECT_EQ(fCorps["clients"],
              R"({"CptDebut":"C","CptFin":"Czzzzzzzzzzzz","DateDebut":"2023-01-01","DateFin":"2023-12-31","RecupererANouveau":true})");
    EXPECT_EQ(fCorps["fournisseurs"].rfind(R"({"CptDebut":"F","CptFin":"Fzzzzzzzzzzzz",)", 0), 0u);
    ASSERT_EQ(ListeBalancesdOdede.size(), 3u);
    EXPECT_EQ(ListeBalancesdOdede[0].Code, QStringLiteral("512000"));
    // General accounts keep their code, clients get 410 and suppliers 400. The list follows the
    // order general, clients, suppliers.
    EXPECT_EQ(ListeBalancesdOdede[1].Code, QStringLiteral("410C0001"));
    EXPECT_EQ(ListeBalancesdOdede[2].Code, QStringLiteral("400F0001"));
    // Raw currency values count ten-thousandths, so 15000 is 1.5.
    EXPECT_EQ(ListeBalancesdOdede[2].Cre, rtl::Currency::FromRaw(15000));
    for (const auto &q : fApi.Requests())
        EXPECT_EQ(q.Header("UUID"), "uuid-1");

    // One failing type is enough for the whole balance to be reported as failed, even if the
    // others answer.
    fTypeEnEchec = "clients";
    EXPECT_FALSE(GetBalancesdOdede(QStringLiteral("D1"), rtl::EncodeDate(2023, 1, 1), rtl::EncodeDate(2023, 12, 31)));

    ASSERT_TRUE(GetGrandLivreDOdede(QStringLiteral("D1"), rtl::EncodeDate(2023, 1, 1), rtl::EncodeDate(2023, 12, 31)));
    ASSERT_EQ(GrandLivredOdede.size(), 3u);
    EXPECT_EQ(GrandLivredOdede[1].Cpt, QStringLiteral("410C0001"));
    // The service sends a date with a time part, 2023-01-01T00:00:00, which must come out as the
    // plain day.
    EXPECT_EQ(GrandLivredOdede[0].DteEcr, rtl::EncodeDate(2023, 1, 1));
}

TEST_F(DOdedeTest, FecTextParser)
{
    const rtl::TDateTime debut = rtl::EncodeDate(2023, 1, 1), fin = rtl::EncodeDate(2023, 12, 31);
    const std::string entete = Entete;
    std::string entetePipe = entete;
    std::replace(entetePipe.begin(), entetePipe.end(), '\t', '|');
    struct Cas {
        const char *quoi;
        QByteArray texte;
        bool reponse;
        int lignes;
        QString debit;      // of the first line
        QString message;    // the box, when one shows
    } cas[] = {
        {"tab", QByteArray::fromStdString(entete + "\r\n" + LigneFEC("20230115", "411000", "12,50", "") + "\r\n"), true,
         1, QStringLiteral("12,50"), {}},
        {"vertical bar, LF, day/month/year date",
         QByteArray::fromStdString(entetePipe + "\n" + LigneFEC("15/01/2023", "411000", "", "3,00", '|') + "\n" +
                                   LigneFEC("20230116", "706000", "", "3,00", '|')),
         true, 2, QStringLiteral("0,00"), {}},
        {"UTF-8 BOM", "\xEF\xBB\xBF" + QByteArray::fromStdString(entete + "\r\n" + LigneFEC("20230115", "411000", "1", "")),
         true, 1, QStringLiteral("1"), {}},
        {"no Debit column",
         QByteArray::fromStdString("JournalCode\tJournalLib\tEcritureNum\tEcritureDate\tCompteNum\tCompteLib\tA\tB\tC\tD\tE\t"
                                   "Montant\tSens\tF\tG\tH\tI\tJ\r\n" +
                                   LigneFEC("20230115", "411000", "5", "D")),
         true, 1, QString(), {}},
        {"header only", QByteArray::fromStdString(entete + "\r\n"), false, 0, {},
         QStringLiteral("Aucune écriture comptable pour la période du 01/01/2023 au 31/12/2023")},
        {"short line", QByteArray::fromStdString(entete + "\r\n" + LigneFEC("20230115", "411000", "1", "") + "\r\nVT\tVentes\r\n"),
         false, 0, {}, QStringLiteral("Le format du FEC dOdede est invalide à la ligne 2")},
        {"bad date", QByteArray::fromStdString(entete + "\r\n" + LigneFEC("2023-13-45", "411000", "1", "")), false, 0, {},
         QStringLiteral("Le format du FEC dOdede est invalide à la ligne 1")},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.quoi);
        fUi.Clear();
        EXPECT_EQ(ChargerEcrituresFECdOdede(c.texte, debut, fin), c.reponse);
        // This stops the test before the first element is read from a list of the wrong size. For
        // the short line it also checks that the good line before it is not kept.
        ASSERT_EQ(int(ListeEcrituresdOdede.size()), c.lignes);
        if (c.lignes > 0) {
            EXPECT_EQ(ListeEcrituresdOdede[0].Debit, c.debit);
            // 20230115 and 15/01/2023 must both give this day.
            EXPECT_EQ(ListeEcrituresdOdede[0].EcritureDate, rtl::EncodeDate(2023, 1, 15));
            EXPECT_EQ(ListeEcrituresdOdede[0].CompteNum, QStringLiteral("411000"));
            EXPECT_EQ(ListeEcrituresdOdede[0].CodeDevise, QStringLiteral("EUR"));
        }
        if (c.message.isEmpty()) {
            EXPECT_TRUE(fUi.Boxes().isEmpty());
        } else {
            ASSERT_EQ(fUi.Boxes().size(), 1);
            EXPECT_EQ(fUi.Boxes()[0].text, c.message);
            EXPECT_EQ(fUi.Boxes()[0].caption, QStringLiteral("dOdede Expert - Erreur récupération du FEC"));
        }
    }

    // Without a byte-order mark the text is in the ANSI code page.
    const QByteArray ansi = QByteArray::fromStdString(entete + "\r\n") + rtl::AnsiEncode(QStringLiteral("VT\tVentes élève\t1\t20230115\t411000\tClients\t\t\tF1\t20230115\tFacture\t1\t\t\t\t\t\tEUR"));
    ASSERT_TRUE(ChargerEcrituresFECdOdede(ansi, debut, fin));
    // The accented letters tell the encodings apart; plain ASCII would read the same either way.
    EXPECT_EQ(ListeEcrituresdOdede[0].JournalLib, QStringLiteral("Ventes élève"));
}

TEST_F(DOdedeTest, FullImportOfBalances)
{
    Connecter();
    ParamsPlug.CodeClient = QStringLiteral("D1");
    ParamsPlug.ChoixHistoriquesCompta = true;
    // Runs the whole chain for the client file in CodeClient: description, years, then balances.
    // Box texts are printed on failure because they usually hold the reason.
    ASSERT_TRUE(fModule->SelectionClient(false)) << Textes().join('\n').toStdString();
    EXPECT_TRUE(fUi.Boxes().isEmpty()) << Textes().join('\n').toStdString();
    const std::shared_ptr<TLiaisonPlug> &l = ParamsPlug.MaliaisonPlug;
    ASSERT_TRUE(l && l->TabBalance());
    EXPECT_EQ(l->Description().RaisonSociale, QStringLiteral("Menuiserie Roux"));
    EXPECT_EQ(l->Description().FormeJuridiqueComplet, QStringLiteral("Société à responsabilité limitée"));
    EXPECT_EQ(l->Description().NomResponsable, QStringLiteral("Paul Roux"));
    EXPECT_EQ(l->Description().CiviliteResponsable, QStringLiteral("Monsieur"));
    EXPECT_EQ(ParamsPlug.LiaisonComptaCodeDossier, QStringLiteral("D1"));
    EXPECT_EQ(ParamsPlug.SiretQuadraOd, QStringLiteral("111"));
    // One call for each of the five aligned years, and the ledger is not used in this mode.
    EXPECT_EQ(Requetes(V1("compta/balance/generaux")).size(), 5u);
    EXPECT_TRUE(Requetes(V1("compta/grandlivre/generaux")).empty());
    const TListeBalancePlug &b = *l->TabBalance();
    // The same three accounts come back each year and are merged: one entry per account with a
    // column per year, not fifteen entries.
    ASSERT_EQ(b.Count(), 3);
    const TCompteBalancePlug &clients = *b[b.IndexOf("410C0001")];
    // Year N is 2023, so the debit is 23 and the credit 1.5, kept apart for this year.
    EXPECT_EQ(clients.CumulDebitN(), rtl::Currency::FromInt(23));
    EXPECT_EQ(clients.CumulCreditN(), rtl::Currency::FromRaw(15000));
    // Earlier years are kept as their net balance.
    EXPECT_EQ(clients.SoldeDebitN_4(), rtl::Currency::FromRaw(175000));
    EXPECT_EQ(clients.SoldeDebitN_2(), rtl::Currency::FromRaw(195000));
}

TEST_F(DOdedeTest, FullImportOfFecFilesFromTheLedger)
{
    Connecter();
    ParamsPlug.CodeClient = QStringLiteral("D1");
    ParamsPlug.ACDdodedeTypeImport = TTypeImportDonnees::tidFEC;
    // The import type is set first, then the mode is applied and the global module read again,
    // since fModule was taken in SetUp under the former setting.
    SetModePlug();
    fModule = dynamic_cast<TDataModuleConnexionPlugdOdede *>(DataModuleConnexionPlugdOdede);
    ASSERT_TRUE(fModule->SelectionClient(false)) << Textes().join('\n').toStdString();
    EXPECT_TRUE(Requetes(V1("compta/balance/generaux")).empty());
    EXPECT_EQ(Requetes(V1("compta/grandlivre/clients")).size(), 5u);
    const std::shared_ptr<TLiaisonPlug> &l = ParamsPlug.MaliaisonPlug;
    ASSERT_TRUE(l);
    // One file per year, built from the three ledger types; the first one is year N, numbered 0.
    ASSERT_EQ(l->TabFichierFEC().size(), 5u);
    const TFichierFEC &n = *l->TabFichierFEC()[0];
    EXPECT_EQ(n.Exercice(), 0);
    ASSERT_EQ(n.Lignes().size(), 3u);
    // The ledger was read general accounts first, but 400F0001 sorts before 410C0001 and 512000.
    EXPECT_EQ(n.Lignes()[0]->CompteNum(), QStringLiteral("400F0001")); // sorted by account
    EXPECT_EQ(n.Lignes()[0]->Debit(), QStringLiteral("10,00"));
    EXPECT_EQ(n.Lignes()[0]->JournalCode(), QStringLiteral("BQ"));
}

TEST_F(DOdedeTest, YearWithUnknownDatesStopsTheImportWithAWarning)
{
    Connecter();
    ParamsPlug.CodeClient = QStringLiteral("D1");
    fAnneeDecalee = 2021;
    // The import still returns true: the warning and the partial data are the result, not a
    // failure.
    ASSERT_TRUE(fModule->SelectionClient(false));
    EXPECT_EQ(Textes(), QStringList{QStringLiteral("Il y a une incohérence dans les dates d'exercices. Les données ne "
                                                   "peuvent pas être importées.")});
    // 2021, now ending on 31 March 2022, is N-2. Nothing is asked for it or for the older years.
    EXPECT_EQ(Requetes(V1("compta/balance/generaux")).size(), 2u); // N and N-1 read, then the loop stops
    const TListeBalancePlug &b = *ParamsPlug.MaliaisonPlug->TabBalance();
    ASSERT_EQ(b.Count(), 3);
    const TCompteBalancePlug &clients = *b[b.IndexOf("410C0001")];
    // What was read before the stop is kept: 2022 gives 22 less 1.5, or 20.5. N-2 stays at zero.
    EXPECT_EQ(clients.SoldeDebitN_1(), rtl::Currency::FromRaw(205000));
    EXPECT_EQ(clients.SoldeDebitN_2(), rtl::Currency());
}

TEST_F(DOdedeTest, FecExportGivesNoFileForAYearDodedeDoesNotKnow)
{
    Connecter();
    ParamsPlug.LiaisonComptaCodeDossier = QStringLiteral("D1");
    // N-1 of the client file ends a day early in dOdede.
    fFinAvancee = 2022;
    // Unlike the balance import, the export passes over the year that does not match and goes on
    // with the older ones, so four files remain out of five.
    ASSERT_TRUE(fModule->RecuperationFEC(false));
    const std::shared_ptr<TLiaisonPlug> &l = ParamsPlug.MaliaisonPlug;
    ASSERT_TRUE(l);
    ASSERT_EQ(l->TabFichierFEC().size(), 4u);
    for (const auto &f : l->TabFichierFEC()) {
        // Exercice counts back from N, so 1 is 2022, the year left out. The other files keep their
        // own number.
        EXPECT_NE(f->Exercice(), 1);
        EXPECT_EQ(f->Lignes().size(), 2u);
    }
    // The year left out is not even requested.
    EXPECT_EQ(Requetes(V1("compta/fec")).size(), 4u);
    ASSERT_EQ(fUi.Boxes().size(), 1);
    EXPECT_EQ(fUi.Boxes()[0].caption, QStringLiteral("dOdede Expert - Incohérence dates exercices"));
    EXPECT_TRUE(fUi.Boxes()[0].text.startsWith(QStringLiteral("Incohérence entre les dates de l'exercice Dodede :\r\n01/01/2022 / 30/12/2022")))
        << fUi.Boxes()[0].text.toStdString();
    EXPECT_TRUE(fUi.Boxes()[0].text.contains(QStringLiteral("Veuillez vérifier les dates de l'exercice 2022 dans")))
        << fUi.Boxes()[0].text.toStdString();

    // In background mode nothing shows: the problem comes back with the result.
    fUi.Clear();
    ParamsPlug.RecuperationArrierePlan = true;
    // Drops the result held from the first run so that the second starts from nothing.
    fModule->MaLiaisonPlug.reset();
    ASSERT_TRUE(fModule->RecuperationFEC(false));
    EXPECT_TRUE(fUi.Boxes().isEmpty());
    // The message that would have been a box is stored with the result, once.
    ASSERT_EQ(ParamsPlug.MaliaisonPlug->TabErreurRecupFEC().size(), 1);
    EXPECT_TRUE(ParamsPlug.MaliaisonPlug->TabErreurRecupFEC()[0].startsWith(QStringLiteral("Incohérence")));
}

TEST_F(DOdedeTest, NeitherPasswordNorSessionReachTheTrace)
{
    ScopedDebugTrace trace(QStringLiteral("TraceDOdede"));
    // If tracing were off, the checks for missing text below would pass without proving anything.
    ASSERT_TRUE(ModeDebugActif());
    ApplicationCourante(4);
    fMotDePasse = QStringLiteral("secret");
    ASSERT_TRUE(VerifierJetondOdede());
    ASSERT_TRUE(GetListeDossiersdOdede());
    const QString traces = ScopedDebugTrace::AllTraces();
    // Shows that the calls did write to the trace, which gives the two absence checks their
    // meaning.
    EXPECT_TRUE(traces.contains(QStringLiteral("GetListeDossiersdOdede - Fin")));
    EXPECT_FALSE(traces.contains(QStringLiteral("secret")));
    // uuid-1 is the session issued by the first sign-in on this fake.
    EXPECT_FALSE(traces.contains(QStringLiteral("uuid-1")));
}

} // namespace

namespace {

// For a period shorter than the year with the FEC import on, the balance is computed from ledger
// entries, and neither the balance routes nor the client description are called.
TEST_F(DOdedeTest, MonthlyPeriodWithFecTakesTheBalanceFromTheLedger)
{
    Connecter();
    ParamsPlug.CodeClient = QStringLiteral("D1");
    ParamsPlug.ImportFECPlug = true;
    ParamsPlug.LiaisonComptaDateDeb = rtl::EncodeDate(2023, 1, 1);
    ParamsPlug.LiaisonComptaDateFin = rtl::EncodeDate(2023, 3, 31);
    std::shared_ptr<TLiaisonPlug> lplug;
    ASSERT_TRUE(fModule->SynchroniserDossier(lplug, true, true, true));
    const auto ledger = Requetes(V1("compta/grandlivre/generaux"));
    // One period gives one request per account type, not one for each of the five years.
    ASSERT_EQ(ledger.size(), 1u);
    EXPECT_NE(ledger[0].body.find(R"("DateFin":"2023-03-31")"), std::string::npos);
    EXPECT_TRUE(Requetes(V1("compta/balance/generaux")).empty());
    EXPECT_TRUE(Requetes(V1("dossiers/D1")).empty());
    ASSERT_TRUE(lplug && lplug->TabBalance());
    // The ledger serves only to build the balance; no FEC file is attached to the result.
    EXPECT_TRUE(lplug->TabFichierFEC().empty());
    const TListeBalancePlug &b = *lplug->TabBalance();
    ASSERT_EQ(b.Count(), 3);
    // 10 is the amount of the ledger entry. The balance route would have given 23, so the figure
    // itself shows the source.
    EXPECT_EQ(b[b.IndexOf("512000")]->CumulDebitN(), rtl::Currency::FromInt(10));
}

} // namespace
