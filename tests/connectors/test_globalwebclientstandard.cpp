/*
 * Exercises the single shared web client against a local fake server, reading back the last
 * request to see which headers, body and URL really went out. WebClientStandard() hands out the
 * same instance until LibererWebClientStandard() drops it, so the content type, added headers and
 * time-out set by one call carry over to the next. The connector flags in ParamsPlug steer that
 * client, which is why the tests choose a connector first and release the client when they need a
 * fresh one.
 */
#include "connectors/GlobalWebClientStandard.h"

#include "connectors/GlobalLiaisonPlugs.h"
#include "tests/support/fake_api_server.h"
#include "tests/support/qstring_printer.h"
#include "tests/web/debug_trace.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using zeltest::FakeApiServer;
using Fault = FakeApiServer::Fault;

// Both the client and ParamsPlug are global, so the fixture releases the one and restores the
// other around each test. Two canned answers serve all the tests: a folder list holding "D1" and a
// plain ok for the posts.
class WebClientStandardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Taken before a test touches the flags, because Mode() overwrites ten of them.
        fSauve = ParamsPlug;
        // A client left from earlier code would keep the content type it was created with, so each
        // test begins without one.
        LibererWebClientStandard();
        fApi.Json("GET", "/dossiers", R"({"dossiers":[{"code":"D1"}]})");
        fApi.Json("POST", "/balance", R"({"ok":true})");
    }
    void TearDown() override
    {
        LibererWebClientStandard();
        ParamsPlug = fSauve;
    }
    // Turns on exactly one connector flag and clears the nine others. With nullptr no member
    // pointer compares equal, so all ten end up false, which is the "no connector" row of the
    // content type test.
    static void Mode(bool StructParamsPlug::*mode)
    {
        for (bool StructParamsPlug::*m :
             {&StructParamsPlug::ModeACD, &StructParamsPlug::ModeQUADRA, &StructParamsPlug::ModePGI,
              &StructParamsPlug::ModeCOALA, &StructParamsPlug::ModeFULLL, &StructParamsPlug::ModeQuadraOd,
              &StructParamsPlug::ModeCegidOd, &StructParamsPlug::ModeMyUnisoft, &StructParamsPlug::ModedOdede,
              &StructParamsPlug::ModePennylane})
            ParamsPlug.*m = m == mode;
    }

    FakeApiServer fApi;
    StructParamsPlug fSauve;
};

TEST_F(WebClientStandardTest, ContentTypeComesFromTheConnectorActiveAtCreation)
{
    const QString form = QStringLiteral("application/x-www-form-urlencoded"), json = QStringLiteral("application/json");
    struct Row {
        bool StructParamsPlug::*mode;
        QString type;
    } rows[] = {{&StructParamsPlug::ModePennylane, form}, {&StructParamsPlug::ModeQuadraOd, form},
                {&StructParamsPlug::ModeMyUnisoft, json}, {&StructParamsPlug::ModeCegidOd, json},
                {&StructParamsPlug::ModedOdede, json},    {nullptr, form}};
    for (const Row &r : rows) {
        Mode(r.mode);
        // The release has to come between Mode() and the first use: the type is settled when the
        // instance is created, and the previous row's client would otherwise answer with its own
        // type.
        LibererWebClientStandard();
        EXPECT_EQ(WebClientStandard().DefaultContentType(), r.type);
        // The instance keeps its type until it is released.
        Mode(&StructParamsPlug::ModeMyUnisoft);
        EXPECT_EQ(WebClientStandard().DefaultContentType(), r.type);
        auto reponse = WebClientStandard().Get(fApi.Url("/dossiers"));
        EXPECT_EQ(reponse->StatusCode, 200);
        // Reads the header as the server received it, since DefaultContentType() alone would not
        // show that the value is sent.
        EXPECT_EQ(QString::fromStdString(fApi.LastRequest().Header("Content-Type")), r.type);
    }
    LibererWebClientStandard();
    // Asking whether an instance exists must not create one, so this holds right after the
    // release.
    EXPECT_FALSE(WebClientStandardExiste());
}

TEST_F(WebClientStandardTest, HeadersStayForLaterRequests)
{
    Mode(&StructParamsPlug::ModePennylane);
    WebClientStandard().SetHeaders(); // not Quadra On Demand: nothing
    WebClientStandard().PostAvecContent(fApi.Url("/balance"), "{}");
    // Passes when Accept is absent and also when it carries another value; only "application/json"
    // is excluded here.
    EXPECT_FALSE(fApi.LastRequest().HasHeader("Accept") && fApi.LastRequest().Header("Accept") == "application/json");
    EXPECT_TRUE(WebClientStandard().ClientWeb().CustomHeader("Accept").isEmpty());

    // The client made under Pennylane is kept on purpose: SetHeaders() looks at the connector
    // active at the time of the call, not at the one active at creation.
    Mode(&StructParamsPlug::ModeQuadraOd);
    WebClientStandard().SetHeaders();
    WebClientStandard().SetHeadersdOdede("cnx-1", "uuid-2");
    // The headers are set once and two posts follow, so the second round shows that sending does
    // not use them up.
    for (int i = 0; i < 2; ++i) {
        WebClientStandard().PostAvecContent(fApi.Url("/balance"), "{}");
        const auto r = fApi.LastRequest();
        EXPECT_EQ(r.Header("Accept"), "application/json");
        EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(r.Header("CNX"), "cnx-1");
        EXPECT_EQ(r.Header("UUID"), "uuid-2");
        EXPECT_EQ(r.body, "{}");
    }
    // A new instance starts without them.
    LibererWebClientStandard();
    WebClientStandard().Get(fApi.Url("/dossiers"));
    EXPECT_FALSE(fApi.LastRequest().HasHeader("CNX"));
}

TEST_F(WebClientStandardTest, FolderCodeIsSentAsAJsonStringAndLineBreaksAreRefused)
{
    struct Row {
        QString code;
        bool accepte;
        std::string entete; // as the server gets it
    } rows[] = {
        {"", true, R"({"dossierConnect":""})"},
        {"D042", true, R"({"dossierConnect":"D042"})"},
        {"A\"B\\C", true, R"({"dossierConnect":"A\"B\\C"})"},
        {"Société", true, R"({"dossierConnect":"Soci\u00E9t\u00E9"})"},
        {"x\ty", true, R"({"dossierConnect":"x\ty"})"},
        {"D1\r\nX-Injecte: 1", false, ""},
        {"D1\nX-Injecte: 1", false, ""},
        {"D1\r", false, ""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.code.toStdString());
        // A valid folder is set before each row, so that a refused code has something to clear.
        // Without it the check for an absent header would pass even if a refusal left the old
        // folder in place.
        ASSERT_TRUE(SetDossierConnectCegid("précédent"));
        EXPECT_EQ(SetDossierConnectCegid(r.code), r.accepte);
        WebClientStandard().Get(fApi.Url("/dossiers"));
        const auto q = fApi.LastRequest();
        EXPECT_FALSE(q.HasHeader("X-Injecte"));
        if (!r.accepte) {
            // Not the former folder either: the next call must not reach another folder.
            EXPECT_FALSE(q.HasHeader("CegidExpert-DossierConnect"));
            continue;
        }
        EXPECT_EQ(q.Header("CegidExpert-DossierConnect"), r.entete);
        // Parsing the header back must give the original code, which proves the escaping loses
        // nothing, quotes and backslashes included.
        const QJsonObject objet = QJsonDocument::fromJson(QByteArray::fromStdString(q.Header("CegidExpert-DossierConnect"))).object();
        EXPECT_EQ(objet.value("dossierConnect").toString(), r.code);
    }
}

TEST_F(WebClientStandardTest, TimeOutsAndTheFaultsOfTheServer)
{
    auto &client = WebClientStandard();
    // An arbitrary value that differs from both expected ones, so the 180000 below can only come
    // from ResponseTimeDebut().
    client.ClientWeb().SetResponseTimeout(1234);
    ResponseTimeDebut();
    EXPECT_EQ(client.ClientWeb().ResponseTimeout(), 180000);
    ResponseTimeFin();
    // ResponseTimeFin() sets 60000 and does not bring back the 1234 in force before
    // ResponseTimeDebut().
    EXPECT_EQ(client.ClientWeb().ResponseTimeout(), 60000);

    struct Row {
        const char *quoi;
        Fault fault;
        int timeoutMs;
        // The expected StatusCode: -1 stands for a request that got no complete answer, either cut
        // midway or timed out, while a 503 is passed through as received.
        int status;
    } rows[] = {
        {"status", Fault::StatusCode(503), 5000, 503},
        {"cut", Fault::CutMidway(), 5000, -1},
        {"delay beyond the time-out", Fault::DelayBy(std::chrono::milliseconds(1600)), 150, -1},
        {"delay within the time-out", Fault::DelayBy(std::chrono::milliseconds(50)), 5000, 200},
        {"not JSON", Fault::NotJsonBody(), 5000, 200},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.quoi);
        fApi.Inject("/dossiers", r.fault);
        // Set for every row because the client is shared: the 150 ms of the third row would
        // otherwise still apply to the rows after it. There the server waits 1600 ms, far beyond
        // the limit, so the outcome does not hang on a close race.
        client.ClientWeb().SetResponseTimeout(r.timeoutMs);
        const auto reponse = client.Get(fApi.Url("/dossiers"));
        EXPECT_EQ(reponse->StatusCode, r.status);
        if (r.status == -1) {
            EXPECT_FALSE(reponse->StatusMessage.isEmpty());
        }
        const QString corps = reponse->Body.Text();
        if (r.fault.kind == Fault::Kind::NotJson) {
            // A body that is not JSON still counts as a successful request with status 200; it is
            // up to the caller to find that it does not parse.
            EXPECT_TRUE(QJsonDocument::fromJson(corps.toUtf8()).isNull()) << corps.toStdString();
        }
        if (r.status == 200 && r.fault.kind == Fault::Kind::Delay) {
            EXPECT_TRUE(corps.contains("D1"));
        }
        // Other paths answer normally.
        EXPECT_EQ(client.PostAvecContent(fApi.Url("/balance"), "{}")->StatusCode, 200);
        // Lifts the fault so the next row starts from a server that answers normally.
        fApi.ClearFaults();
    }
    // A lower bound of five, one per row, so further requests to the same path would not fail the
    // test.
    EXPECT_GE(fApi.RequestCount("/dossiers"), std::size(rows));
}

TEST_F(WebClientStandardTest, EveryRequestIsTracedWithItsUrl)
{
    ScopedDebugTrace trace(QStringLiteral("TraceConnecteurs"));
    ASSERT_TRUE(ModeDebugActif());
    rtl::TStringList params;
    params.Add(QStringLiteral("exercice=2024 N"));
    // The space in "2024 N" becomes a plus sign, while the equals sign between name and value
    // stays as it is.
    const QString url = TWebClientStandard::GenererURL_AvecParam(fApi.Url("/dossiers"), &params, true);
    EXPECT_EQ(url, fApi.Url("/dossiers") + "?exercice=2024+N");
    WebClientStandard().Get(url);
    EXPECT_TRUE(ScopedDebugTrace::AllTraces().contains("TWebClientStandard.Get : " + url))
        << ScopedDebugTrace::AllTraces().toStdString();
}

} // namespace
