/*
 * Checks how provider parameters are obtained: the base URL of the service, the key, the request
 * signature, the service's clock and the reading of the answer. The FauxService tests run the
 * whole path against a fake service on the loopback: a time request, the clock offset drawn from
 * it, a signed list request, then deciphering. The other tests take these steps singly. The clock
 * offset, application code and command line are shared by the whole program, so the fixture and
 * the tests reset what they change.
 */
#include "web/GlobalFournisseurParams.h"

#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalIdentiteApp.h"
#include "foundation/GlobalTraces.h"
#include "foundation/GlobalTypes.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/Codec.h"
#include "platform/rtl/DateTime.h"
#include "tests/support/fake_provider_params.h"
#include "tests/support/loopback_http.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/sandbox.h"
#include "web/GlobalWeb.h"
#include "web/TwofishTexte.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <atomic>
#include <gtest/gtest.h>

using zeltest::LoopbackServer;
using zeltest::RecordedRequest;

namespace {

const QString GuidCompta = QStringLiteral("{42FDE5EF-632E-445C-97E4-75426B80D0E2}"); // row "ZCPT"
using Service = zeltest::FakeProviderParamsService;
const std::string CheminHeure = Service::TimestampPath;
const std::string CheminListe = Service::ListPath;
constexpr std::int64_t HeureServeur = Service::ServerTime;

QString Chiffrer(const QByteArray &clair) { return Service::Encrypt(clair); }

// Sets an environment variable for the length of a block. The destructor removes the variable and
// does not bring back an earlier value, so it suits variables that are otherwise unset.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const QByteArray &value) : fName(name) { qputenv(name, value); }
    ~ScopedEnv() { qunsetenv(fName); }

private:
    // The pointer is kept, not a copy of the text, so the name must outlive the object; a string
    // literal does.
    const char *fName;
};

// The provider-parameter service on the loopback, reached through the "local" switch.
class FauxService : public ::testing::Test {
protected:
    // The code ZCPT is what makes requests carry GuidCompta. The clock offset outlives a test, so
    // it is cleared here and again in TearDown. The default list answer "{}" yields no list, so a
    // test that wants parameters must set its own.
    void SetUp() override
    {
        fCodeSauve = IdentiteApplication().CodeApplication;
        IdentiteApplication().CodeApplication = QStringLiteral("ZCPT");
        ReinitialiserDecalageHorloge();
        ReponseListe(200, "{}");
    }
    void TearDown() override
    {
        ReinitialiserDecalageHorloge();
        IdentiteApplication().CodeApplication = fCodeSauve;
    }
    void ReponseHeure(int status, const QString &corps) { fService.AnswerTimestamp(status, corps); }
    void ReponseListe(int status, const std::string &corps) { fService.AnswerList(status, corps); }
    // Every request the service got carried the application and a valid signature.
    void VerifierSignatures()
    {
        for (const RecordedRequest &r : fServeur.Requests()) {
            EXPECT_EQ(QString::fromStdString(r.Header("Tevno-Application")), GuidCompta);
            EXPECT_EQ(QString::fromStdString(r.Header("Tevno-Signature")), Service::ExpectedSignature(r)) << r.target;
        }
    }
    static rtl::ScopedClock Horloge(std::int64_t unix)
    {
        return rtl::ScopedClock(QDateTime::fromSecsSinceEpoch(unix, Qt::UTC));
    }

    Service fService;
    // Refers into fService and must stay declared after it, because members are initialised in
    // order of declaration.
    LoopbackServer &fServeur = fService.Server();
    QString fCodeSauve;
};

} // namespace

// A switch starts with "-" or "/", its name ignores case, and its value follows "=" or ":" or is
// the next argument. A value that matches no known server, such as "DEV" in capitals, leads to the
// production address.
TEST(FournisseurParams, ServiceBaseFromTheCommandLine)
{
    struct Row {
        QStringList args;
        QString base;
    } rows[] = {
        {{}, "https://api.tevno.fr/"},
        {{"-serveur_api_tevno=PROD"}, "https://api.tevno.fr/"},
        {{"/serveur_api_tevno", "dev"}, "https://api-recette.tevno.fr/dev/"},
        {{"/serveur_api_tevno:dev"}, "https://api-recette.tevno.fr/dev/"},
        {{"-SERVEUR_API_TEVNO=test"}, "https://api-recette.tevno.fr/test/"},
        {{"x", "-serveur_api_tevno=preprod"}, "https://api-recette.tevno.fr/preprod/"},
        {{"-serveur_api_tevno=DEV"}, "https://api.tevno.fr/"}, // values compare with case
        {{"-serveur_api_tevno=local"}, "http://127.0.0.1:8080/"},
        {{"serveur_api_tevno=dev"}, "https://api.tevno.fr/"}, // not a switch
    };
    for (const Row &row : rows) {
        rtl::Application().SetArguments(row.args);
        EXPECT_EQ(RecupererUrlServeurApi(), row.base) << row.args.join(' ').toStdString();
    }
    {
        // The variable gives host and path only; the scheme and the closing slash are added. The
        // block ends its effect before the arguments are reset.
        ScopedEnv hote("ZEL_API_TEVNO_HOTE", "params.example/base");
        rtl::Application().SetArguments({});
        EXPECT_EQ(RecupererUrlServeurApi(), "https://params.example/base/");
    }
    rtl::Application().Reset();
}

TEST(FournisseurParams, KeyIsBuiltAtRunTimeAndIsASetting)
{
    const QString cle = RecupererCleFournisseurParams();
    EXPECT_EQ(cle.toUtf8().size(), 40);
    // Not in the clear anywhere in the program.
    QFile programme(QStringLiteral("/proc/self/exe"));
    // Opens the running executable itself, so a literal holding the key in any code linked into
    // this program makes the search below succeed and the test fail.
    ASSERT_TRUE(programme.open(QIODevice::ReadOnly));
    EXPECT_FALSE(programme.readAll().contains(cle.toUtf8()));

    ScopedEnv reglage("ZEL_FOURNISSEUR_PARAMS_CLE", "une autre clé");
    EXPECT_EQ(RecupererCleFournisseurParams(), QStringLiteral("une autre clé"));
}

// The signed message is the GUID, the method in capitals, the URL, the body and the timestamp in
// decimal, with no separators. The second row shows the encodings: the é of the URL is the single
// byte E9, whereas the key is taken in UTF-8 and the body goes in byte for byte. An empty GUID
// adds nothing.
TEST(FournisseurParams, SignatureIsHmacSha256OfTheRequest)
{
    struct Row {
        QString key, guid, method, url;
        QByteArray body;
        std::int64_t ts;
        QByteArray message; // what is signed, in bytes
    } rows[] = {
        {"k", "{G}", "get", "https://h/a?b=1", "", 1700000000, "{G}GEThttps://h/a?b=1" "1700000000"},
        {"clé", "", "POST", "https://h/caf\u00e9", "{\"a\":\"\xc3\xa9\"}", -5,
         "POSThttps://h/caf\xe9{\"a\":\"\xc3\xa9\"}-5"},
    };
    for (const Row &row : rows) {
        const QByteArray expected =
            QMessageAuthenticationCode::hash(row.message, row.key.toUtf8(), QCryptographicHash::Sha256).toHex();
        EXPECT_EQ(CalculerSignature(row.key, row.guid, row.ts, row.method, row.url, row.body),
                  QString::fromLatin1(expected))
            << row.url.toStdString();
    }
}

TEST_F(FauxService, ParametersComeSignedWithTheServiceClockAndDeciphered)
{
    // The local clock runs 500 seconds ahead of the service, so the two times cannot be confused
    // in the checks. The time request carries HeureServeur + 500, as no offset is known yet; the
    // list requests that follow carry HeureServeur.
    const auto horloge = Horloge(HeureServeur + 500);
    // Covers each kind of value: plain, enciphered, empty, undecipherable, number, boolean and
    // object. The empty string, the undecipherable value and the object are dropped from the list;
    // the others become name=value lines.
    ReponseListe(200, "{\"client_id\":\"abc\",\"client_secret\":\"$Crypt:" + Chiffrer("s3cr\xe9t").toStdString() +
                          "\",\"vide\":\"\",\"illisible\":\"$Crypt:pas du base64!\",\"port\":8443,"
                          "\"pkce\":true,\"objet\":{\"x\":1}}");

    const QString urlApi = QStringLiteral("https://api.fournisseur.example/v1?a=b&c=d");
    for (int appel = 0; appel < 2; ++appel) {
        const auto liste = RecupererListeParamsFournisseur(urlApi);
        ASSERT_TRUE(liste);
        EXPECT_EQ(liste->Text(), rtl::TStringList(QStringList{"client_id=abc", "client_secret=s3cr\u00e9t", "port=8443",
                                                              "pkce=true"})
                                     .Text());
    }
    // The clock was asked once; the list requests carry the service's time.
    EXPECT_EQ(fServeur.RequestCount(CheminHeure), 1u);
    EXPECT_EQ(fServeur.RequestCount(CheminListe), 2u);
    const RecordedRequest liste = fServeur.LastRequest();
    EXPECT_EQ(liste.Header("Tevno-Timestamp"), std::to_string(HeureServeur));
    // The provider's URL is percent-encoded as a whole, so its own "?", "&" and "=" do not split
    // the query.
    EXPECT_EQ(liste.target, CheminListe + "?UrlApi=https%3A%2F%2Fapi.fournisseur.example%2Fv1%3Fa%3Db%26c%3Dd");
    EXPECT_EQ(fServeur.Requests().front().Header("Tevno-Timestamp"), std::to_string(HeureServeur + 500));
    VerifierSignatures();
}

// Two calls per row show whether the offset was kept: one time request means that it was, two that
// the second call had to ask again. Without a usable time the local clock is returned. A time one
// second behind is used in both calls but not kept.
TEST_F(FauxService, ClockOffsetIsKeptOnlyWhenMeasured)
{
    const std::int64_t maintenant = HeureServeur + 500;
    struct Row {
        const char *cas;
        int status;
        QString corps;
        std::int64_t attendu;
        size_t demandes; // of the time, over two calls
    } rows[] = {
        {"measured", 200, Chiffrer(QByteArray::number(HeureServeur)), HeureServeur, 1},
        {"refused", 503, Chiffrer(QByteArray::number(HeureServeur)), maintenant, 2},
        {"not deciphered", 200, "%%%", maintenant, 2},
        {"not a number", 200, Chiffrer("midi"), maintenant, 2},
        {"zero", 200, Chiffrer("0"), maintenant, 2},
        {"offset of exactly 1", 200, Chiffrer(QByteArray::number(maintenant - 1)), maintenant - 1, 2},
    };
    const auto horloge = Horloge(maintenant);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.cas);
        // Without this, the offset measured in the first row would be reused by the rows after it,
        // which would then send no time request.
        ReinitialiserDecalageHorloge();
        fServeur.ClearRequests();
        ReponseHeure(row.status, row.corps);
        EXPECT_EQ(RecupererTimestampServeur(), row.attendu);
        EXPECT_EQ(RecupererTimestampServeur(), row.attendu);
        EXPECT_EQ(fServeur.RequestCount(CheminHeure), row.demandes);
        VerifierSignatures();
    }
}

TEST_F(FauxService, UnreadableTimeIsNotedInTheTraceWithoutTheKey)
{
    // The debug trace on: an INI beside the program, the trace under the sandbox's documents.
    const QString bin = zeltest::SandboxRoot() + QStringLiteral("/fournisseur/bin/");
    const QString documents = zeltest::SandboxRoot() + QStringLiteral("/fournisseur/Documents");
    QDir().mkpath(bin);
    ScopedEnv dossier("ZEL_DOCUMENTS_DIR", documents.toLocal8Bit());
    // The link gives the program a second name in a folder where the test may write, so the INI
    // beside it does not touch the real program folder. The application information is then
    // rebuilt and the cached folder dropped, in order to take in the new name and
    // ZEL_DOCUMENTS_DIR.
    QFile::link(QCoreApplication::applicationFilePath(), bin + "TraceApp");
    rtl::Application().SetExeName(bin + "TraceApp");
    InitialiserInfosApplication();
    ViderCacheRepertoireDonnees();
    QFile ini(bin + "Traceapp.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Param]\r\nDebug=1\r\n");
    ini.close();
    // Confirms that the INI was found and read; with debug mode off there would be no trace to
    // search.
    ASSERT_TRUE(ModeDebugActif());

    // "midi" deciphers correctly but is not a number, so it reaches the step that notes an
    // unreadable time. The list is still expected, because the request goes on with the local
    // time.
    ReponseHeure(200, Chiffrer("midi"));
    ReponseListe(200, "{\"a\":\"b\"}");
    EXPECT_TRUE(RecupererListeParamsFournisseur(QStringLiteral("https://x")));

    QByteArray trace;
    // Reads every file under the folder, so the test does not depend on the name or place of the
    // trace file.
    for (QDirIterator it(documents, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        trace += f.readAll();
    }
    // This must hold for the next check to mean anything: an empty trace would not contain the key
    // either.
    EXPECT_TRUE(trace.contains("get_timestamp")) << trace.constData();
    EXPECT_FALSE(trace.contains(RecupererCleFournisseurParams().toUtf8()));

    rtl::Application().Reset();
    InitialiserInfosApplication();
    ViderCacheRepertoireDonnees();
}

// The answers are a refusal with a valid body, an empty object, an array, a bare string and
// truncated JSON. Each gives a null list, not an empty one.
TEST_F(FauxService, NoUsableAnswerGivesNoList)
{
    const std::pair<int, std::string> reponses[] = {
        {404, "{\"a\":\"b\"}"}, {200, "{}"}, {200, "[{\"a\":\"b\"}]"}, {200, "\"a\""}, {200, "{\"a\":"},
    };
    for (const auto &[status, corps] : reponses) {
        ReponseListe(status, corps);
        EXPECT_FALSE(RecupererListeParamsFournisseur(QStringLiteral("https://x")).get()) << corps;
    }
    VerifierSignatures();
}

TEST_F(FauxService, UnreachableServiceGivesLocalTimeAndNoList)
{
    // Points the "local" server at a port on which nothing listens, so that both requests fail to
    // connect.
    qputenv("ZEL_API_TEVNO_LOCAL", QByteArray("127.0.0.1:") + QByteArray::number(zeltest::FreeLoopbackPort()));
    const auto horloge = Horloge(HeureServeur);
    EXPECT_EQ(RecupererTimestampServeur(), HeureServeur);
    EXPECT_FALSE(RecupererListeParamsFournisseur(QStringLiteral("https://x")).get());
}

// An application code with no GUID leaves out the application header, and the signature is
// computed with an empty GUID in its place. The URL passed to SignerRequete must be the one then
// fetched, since it is part of the signed message.
TEST(FournisseurParams, ApplicationOutsideTheCatalogueSignsWithoutGuid)
{
    const QString saved = IdentiteApplication().CodeApplication;
    IdentiteApplication().CodeApplication = QStringLiteral("INCONNU");
    LoopbackServer serveur;
    serveur.On("GET", "/x", [](const httplib::Request &, httplib::Response &res) { res.set_content("", "text/plain"); });
    TWebClient client;
    SignerRequete(client, 12, QStringLiteral("GET"), serveur.Url("/x"), QByteArray());
    client.Get(serveur.Url("/x"));
    const RecordedRequest r = serveur.LastRequest();
    EXPECT_FALSE(r.HasHeader("Tevno-Application"));
    EXPECT_EQ(r.Header("Tevno-Timestamp"), "12");
    EXPECT_EQ(QString::fromStdString(r.Header("Tevno-Signature")),
              CalculerSignature(RecupererCleFournisseurParams(), QString(), 12, "GET", serveur.Url("/x"), {}));
    IdentiteApplication().CodeApplication = saved;
}

// In Windows-1252 "é" and "€" are one byte each, E9 and 80. The euro sign tells this code page
// from Latin-1, where 80 is a control character. Text that is not Base64 and an empty password
// both give an empty string.
TEST(FournisseurParams, DecipheredBytesReadInWindows1252)
{
    const QString mdp = QStringLiteral("secret");
    const QString texte = *ChiffrerTexteTwofish(mdp, rtl::AnsiEncode(QStringLiteral("Café 5 €")), QByteArray(8, 'n'));
    EXPECT_EQ(DechiffrerTwofish(mdp, texte), QStringLiteral("Café 5 €"));
    EXPECT_EQ(DechiffrerTwofish(mdp, QStringLiteral("pas du base64!")), QString());
    EXPECT_EQ(DechiffrerTwofish(QString(), texte), QString());
}

// A null is found and gives an empty text, while an object, an array, a missing name or an index
// past the end is not found. Numbers keep their spelling, so 1.50 stays "1.50".
TEST(FournisseurParams, PlainValuesReadAtAPath)
{
    const auto doc = rtl::TJSONValue::Parse(
        QStringView(u"{\"a\":{\"s\":\"t\",\"n\":1.50,\"b\":false,\"z\":null,\"l\":[\"x\",{\"y\":\"w\"}]}}"));
    ASSERT_TRUE(doc.has_value());
    struct Row {
        QString path;
        bool found;
        QString text;
    } rows[] = {
        {"a.s", true, "t"},   {"a.n", true, "1.50"}, {"a.b", true, "false"}, {"a.z", true, ""},
        {"a.l[0]", true, "x"}, {"a.l[1].y", true, "w"}, {"a", false, ""},     {"a.l", false, ""},
        {"a.absent", false, ""}, {"a.l[5]", false, ""},
    };
    for (const Row &row : rows) {
        // A starting value other than empty shows that a failed read clears the text and does not
        // leave the old one in place.
        QString text = QStringLiteral("avant");
        EXPECT_EQ(EssayerLireChaineJson(&*doc, row.path, text), row.found) << row.path.toStdString();
        EXPECT_EQ(text, row.text) << row.path.toStdString();
    }
    QString text = QStringLiteral("avant");
    EXPECT_FALSE(EssayerLireChaineJson(nullptr, QStringLiteral("a"), text));
    EXPECT_TRUE(text.isEmpty());
}
