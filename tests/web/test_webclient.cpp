/*
 * Exercises TWebClient and its helpers end to end: URL encoding, OAuth1 signing, request building,
 * response decoding, failures, downloads, proxy warnings, trace masking and multipart bodies.
 * LoopbackServer records parsed requests, while RawTcpServer plays servers that hang up, stay
 * silent or keep one connection open. Requests report network failures in the response, whereas
 * downloads raise them. The application identity, the proxy source and the UI services are shared
 * state, so the tests that change them put them back.
 */
#include "web/GlobalWeb.h"
#include "foundation/GlobalTypes.h"
#include "foundation/GlobalVersionsFichiers.h"
#include "platform/rtl/Application.h"
#include "platform/net/SystemProxy.h"
#include "platform/rtl/MainThread.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/loopback_http.h"
#include "tests/support/sandbox.h"

#include <QDir>
#include <QFile>
#include <future>
#include <gtest/gtest.h>
#include <thread>

using zeltest::LoopbackServer;
using zeltest::RawTcpServer;

namespace {

rtl::TStringList Liste(const QStringList &items) { return rtl::TStringList(items); }

// Answers every HTTP method on the path. The lambda captures by copy because it runs long after
// the references passed here may have ended.
void Repondre(LoopbackServer &server, const std::string &path, const std::string &body, const std::string &type)
{
    server.On("*", path, [=](const httplib::Request &, httplib::Response &res) { res.set_content(body, type); });
}

// A client whose application was never defined, as a subclass that defers Init leaves it.
class TClientNonInitialise : public TWebClient {
public:
    // The tag selects the constructor that skips Init, so the client stays uninitialised.
    TClientNonInitialise() : TWebClient(TCreationSansInit{}) {}
};

} // namespace

TEST(WebEncodings, ThreeEncodingsOverUtf8)
{
    // The three result columns are EncoderValeurURL with false, EncoderValeurURL with true, and
    // EncoderURL.
    struct Row {
        QString text, byDefault, form, oauth;
    } rows[] = {
        {"é~", "%C3%A9%7E", "%C3%A9%7E", "%C3%A9%7E"},
        {"*", "*", "*", "%2A"},
        {"@", "@", "%40", "%40"},
        {"a b", "a+b", "a+b", "a%20b"},
        {"!$'()", "!$'()", "%21%24%27%28%29", "%21%24%27%28%29"},
        {"Az09-._", "Az09-._", "Az09-._", "Az09-._"},
        {"&=+/?#", "%26%3D%2B%2F%3F%23", "%26%3D%2B%2F%3F%23", "%26%3D%2B%2F%3F%23"},
        {QString(QChar(0)), "%00", "%00", "%00"},
    };
    // With false, "@" and "!$'()" are left as they are; with true they are escaped. Both write a
    // space as "+" and keep "*", whereas EncoderURL, used for OAuth, writes "%20" and "%2A".
    // Escapes work on UTF-8 bytes, so "é" becomes the two escapes %C3%A9.
    for (const auto &row : rows) {
        EXPECT_EQ(EncoderValeurURL(row.text, false), row.byDefault) << row.text.toStdString();
        EXPECT_EQ(EncoderValeurURL(row.text, true), row.form) << row.text.toStdString();
        EXPECT_EQ(EncoderURL(row.text), row.oauth) << row.text.toStdString();
    }
}

TEST(WebEncodings, ParametersAppendedToUrl)
{
    // An item without "=" is appended as it stands. The first separator is "?" or, when the URL
    // already has a query as "api/x?z=0" does, "&".
    const auto params = Liste({"a=1", "b", "c=x y"});
    EXPECT_EQ(TWebClient::ConstruireURLAvecParams("api/x", &params, false), "api/x?a=1&b&c=x+y");
    EXPECT_EQ(TWebClient::ConstruireURLAvecParams("api/x?z=0", &params, true), "api/x?z=0&a=1&b&c=x+y");
    // An empty list and a null one both leave the URL unchanged, with no trailing "?".
    const rtl::TStringList empty;
    EXPECT_EQ(TWebClient::ConstruireURLAvecParams("api/x", &empty, true), "api/x");
    EXPECT_EQ(TWebClient::ConstruireURLAvecParams("api/x", nullptr, true), "api/x");
    // Only the value is encoded, and only after the first "=".
    const auto odd = Liste({"n m=a=b@", "x y"});
    EXPECT_EQ(TWebClient::ConstruireURLAvecParams("u", &odd, true), "u?n m=a%3Db%40&x y");
    EXPECT_EQ(TWebClient::ConstruireURLAvecParams("u", &odd, false), "u?n m=a%3Db@&x y");
}

TEST(WebOAuth1, SignatureBaseSortsItemsAndSignsWithSecret)
{
    // No token secret is set, so the signing key ends at its "&" separator.
    TWebClient client;
    client.SetCredentialOAuth1("ck", "cs");
    const auto params = Liste({"c=x y", "oauth_consumer_key=ck", "oauth_nonce=abc", "oauth_signature_method=HMAC-SHA1",
                               "oauth_timestamp=1700000000", "oauth_version=1.0"});
    // Computed independently: HMAC-SHA1 with key "cs&" over the RFC-style base string.
    EXPECT_EQ(client.CalculerSignatureOAuth1("https://api.example.com/v1/items?b=2&A=1", params),
              "oGgvEVHBu7laTn6fyz7tEZRmqqA=");

    // SignerOAuth1 extends the caller's list in place: one item of its own plus six OAuth items
    // make seven.
    rtl::TStringList signedParams = Liste({"q=1"});
    client.SignerOAuth1("https://api.example.com/v1/items", signedParams);
    ASSERT_EQ(signedParams.Count(), 7);
    // The signature comes last because it is computed over all the items before it.
    const QStringList names = {"q", "oauth_consumer_key", "oauth_nonce", "oauth_signature_method",
                               "oauth_timestamp", "oauth_version", "oauth_signature"};
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(signedParams.Names(i), names[i]);
    EXPECT_EQ(signedParams.Values("oauth_consumer_key"), "ck");
    // The nonce and the timestamp change on each call, so the signature cannot be compared with a
    // constant and is recomputed below from the same items.
    EXPECT_EQ(signedParams.Values("oauth_nonce").size(), 32);
    EXPECT_NEAR(signedParams.Values("oauth_timestamp").toLongLong(), QDateTime::currentSecsSinceEpoch(), 5);
    rtl::TStringList unsignedParams;
    unsignedParams.Assign(signedParams);
    // Index 6 is the signature itself, which must not take part in its own computation.
    unsignedParams.Delete(6);
    EXPECT_EQ(signedParams.Values("oauth_signature"),
              client.CalculerSignatureOAuth1("https://api.example.com/v1/items", unsignedParams));
}

TEST(WebClient, UserAgentFollowsTheApplication)
{
    // The application code belongs to the whole process, so it is saved here and put back before
    // the rest of the test.
    const QString saved = IdentiteApplication().CodeApplication;
    IdentiteApplication().CodeApplication = "ZELSInstall";
    const QString version = RecupererVersionFichier(rtl::Application().ExeName(), true);
    EXPECT_EQ(version.count(u'.'), 3);
    {
        // The constructor takes the code and version of the running application. The agent shows
        // the code in capitals, WebAppName in lower case, and WebAppVersion keeps only the part
        // before the first dot.
        TWebClient fresh;
        EXPECT_EQ(fresh.ClientWeb().UserAgent(), "ZEL/ZELSINSTALL " + version);
        EXPECT_EQ(fresh.WebAppName(), "zelsinstall");
        EXPECT_EQ(fresh.WebAppVersion(), version.section(u'.', 0, 0));
    }
    IdentiteApplication().CodeApplication = saved;

    TWebClient client;
    // The agent keeps the blanks around the version as given, yet the major version comes out as a
    // bare "1".
    client.Init("ZELSInstall", " 1.2.3.4 ", "", "", "", false, true);
    EXPECT_EQ(client.ClientWeb().UserAgent(), "ZEL/ZELSINSTALL  1.2.3.4 ");
    EXPECT_EQ(client.WebAppName(), "zelsinstall");
    EXPECT_EQ(client.WebAppVersion(), "1");
    client.Init("zelsinstall", "9.9", "", "", "", false, true);
    EXPECT_EQ(client.WebAppVersion(), "1");
    EXPECT_TRUE(client.ClientWeb().UserAgent().contains("1.2.3.4"));
    // An empty code is a different application: it clears the version and reduces the agent to
    // "ZEL". The next Init then takes its own code and version.
    client.Init("", "", "", "", "", false, true);
    EXPECT_EQ(client.ClientWeb().UserAgent(), "ZEL");
    EXPECT_EQ(client.WebAppVersion(), "");
    client.Init("Autre", "7", "", "", "", false, true);
    EXPECT_EQ(client.ClientWeb().UserAgent(), "ZEL/AUTRE 7");
    EXPECT_EQ(client.WebAppVersion(), "7");
}

TEST(WebClient, EveryMethodSendsWhatTheTableSays)
{
    LoopbackServer server;
    Repondre(server, "/api/r", "ok", "text/plain");
    TWebClient client;
    client.SetDebutURL(server.Url("/api/"));
    // The default type is also sent with requests that have no body, such as GET, HEAD and DELETE.
    client.SetDefaultContentType("application/json");
    const auto params = Liste({"p=a b", "q=@"});

    struct Expected {
        std::string method, target, contentType, body;
    };
    std::vector<Expected> expected;
    // Each call has already been sent when check runs; this only stores what the server should
    // have seen, for a comparison in the same order at the end. ASSERT_TRUE leaves the lambda and
    // not the test, so a null response adds no entry and the count check below notices a request
    // without one.
    auto check = [&](std::unique_ptr<TWebResponse> response, Expected e) {
        ASSERT_TRUE(response);
        EXPECT_EQ(response->StatusCode, 200) << e.method;
        expected.push_back(std::move(e));
    };
    // The last argument chooses the encoding of the values: with true "@" becomes %40, with false
    // it stays, as the next two requests show.
    check(client.Get("r", &params, true), {"GET", "/api/r?p=a+b&q=%40", "application/json", ""});
    check(client.Head("r", &params, false), {"HEAD", "/api/r?p=a+b&q=@", "application/json", ""});
    check(client.Delete("r", &params), {"DELETE", "/api/r?p=a+b&q=@", "application/json", ""});
    // A form post ignores the JSON default and brings its own type, with the items in the body: "é
    // &" becomes "%C3%A9+%26".
    check(client.Post("r", Liste({"k=é &", "v=@"}), true),
          {"POST", "/api/r", "application/x-www-form-urlencoded; charset=utf-8", "k=%C3%A9+%26&v=@"});
    check(client.PostAvecContent("r", "{\"n\":\"é€ж\"}"), {"POST", "/api/r", "application/json", "{\"n\":\"é€ж\"}"});
    check(client.PutAvecContent("r", "{}"), {"PUT", "/api/r", "application/json", "{}"});
    check(client.PatchAvecContent("r", "[]"), {"PATCH", "/api/r", "application/json", "[]"});
    // JSON went out as UTF-8 without naming a charset, but plain text without one is sent in the
    // Windows-1252 code page: "é€" is the two bytes E9 80. Adding charset=UTF-8 to the type
    // restores UTF-8.
    client.SetDefaultContentType("text/plain");
    check(client.PutAvecContent("r", "é€"), {"PUT", "/api/r", "text/plain", "\xE9\x80"});
    client.SetDefaultContentType("text/plain; charset=UTF-8");
    check(client.PutAvecContent("r", "é€"), {"PUT", "/api/r", "text/plain; charset=UTF-8", "é€"});

    net::TMultipartFormData form;
    form.AddField("champ", "valeur é");
    form.AddBytes("fichier", "\x01\x02", "a.bin");
    // The boundary belongs to this form, so it is read back to build the expected Content-Type.
    const std::string boundary = form.Boundary().toStdString();
    // With both flags set, the parameters go into the URL with "@" escaped, and the type is
    // multipart/mixed. The body must be the form's stream byte for byte.
    check(client.Post("r", form, &params, true, true),
          {"POST", "/api/r?p=a+b&q=%40", "multipart/mixed; boundary=" + boundary, form.Stream().ReadAll().toStdString()});

    // Requests are compared by position, so the counts must match before the loop indexes both
    // lists.
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(requests[i].method, expected[i].method) << i;
        EXPECT_EQ(requests[i].target, expected[i].target) << i;
        EXPECT_EQ(requests[i].Header("Content-Type"), expected[i].contentType) << i;
        EXPECT_EQ(requests[i].body, expected[i].body) << i;
    }
    // The multipart request's own type does not stay: the custom one was removed.
    EXPECT_EQ(client.GetCustomHeaderValue("Content-Type"), "");
    client.Get("r");
    EXPECT_EQ(server.LastRequest().Header("Content-Type"), "text/plain; charset=UTF-8");
}

TEST(WebClient, ResponseIsFilledByContentType)
{
    LoopbackServer server;
    // The explicit length keeps the leading zero byte, which would otherwise end the string, and
    // takes four bytes: 00 FF 0D 0A.
    Repondre(server, "/octet", std::string("\x00\xFF\r\nz", 4), "application/octet-stream");
    // Five hex digits make two bytes, 41 and 42 ("AB"), and the odd last digit is dropped. In the
    // next reply what follows the line end adds nothing either.
    Repondre(server, "/hexa", "41420", "application/hexa-stream");
    Repondre(server, "/hexa-lf", "4142\r\nzz", "application/hexa-stream");
    Repondre(server, "/ansi", "ligne \x80\r\nsuite", "text/plain; charset=windows-1252");
    Repondre(server, "/utf8", "été\nfin\n", "text/plain");
    // Two headers whose names differ only in case: the later value wins, and lookups ignore case.
    server.On("GET", "/headers", [](const httplib::Request &, httplib::Response &res) {
        res.status = 201;
        res.set_header("X-Double", "premier");
        res.set_header("x-double", "second");
        res.set_content("", "text/plain");
    });
    TWebClient client;

    // A binary reply goes to ContentStream only; the text lines in Body stay empty and the line
    // end inside the data is not altered.
    auto octet = client.Get(server.Url("/octet"));
    EXPECT_EQ(octet->Body.Count(), 0);
    EXPECT_EQ(octet->ContentStream.Memory(), QByteArray("\x00\xFF\r\nz", 4));
    EXPECT_EQ(octet->StatusMessage, "OK");

    auto hexa = client.Get(server.Url("/hexa"));
    EXPECT_EQ(hexa->ContentStream.Memory(), "AB");
    // A hex reply fills both members: the decoded bytes in the stream and the raw text in Body,
    // whose Text ends every line with CR LF.
    EXPECT_EQ(hexa->Body.Text(), "41420\r\n");
    EXPECT_EQ(client.Get(server.Url("/hexa-lf"))->ContentStream.Memory(), "AB");

    // Byte 80 is the euro sign in windows-1252, so this shows that the charset of the reply is
    // honoured. The next reply names none and is read as UTF-8, and its final line end does not
    // create a third, empty line.
    auto ansi = client.Get(server.Url("/ansi"));
    ASSERT_EQ(ansi->Body.Count(), 2);
    EXPECT_EQ(ansi->Body[0], QStringLiteral("ligne €"));
    EXPECT_EQ(client.Get(server.Url("/utf8"))->Body.ToStringList(), QStringList({"été", "fin"}));

    auto headers = client.Get(server.Url("/headers"));
    EXPECT_EQ(headers->StatusCode, 201);
    EXPECT_EQ(headers->StatusMessage, "Created");
    EXPECT_TRUE(headers->ContainsHeader("X-DOUBLE"));
    EXPECT_EQ(headers->GetHeaderValue("x-double"), "second");
    EXPECT_FALSE(headers->ContainsHeader("X-Absent"));
    EXPECT_EQ(headers->GetHeaderValue("X-Absent"), "");
}

TEST(WebClient, CredentialsAndCustomHeadersStayOnTheClient)
{
    LoopbackServer server;
    Repondre(server, "/c", "ok", "text/plain");
    TWebClient client;
    client.SetCustomHeaderValue("X-Reste", "1");
    // The password itself contains a colon and an accent: the pair is joined as "jean:mot:é" and
    // encoded as UTF-8 before Base64.
    client.SetCredential("jean", "mot:é");
    client.Get(server.Url("/c"));
    EXPECT_EQ(server.LastRequest().Header("Authorization"),
              "Basic " + QByteArray(QStringLiteral("jean:mot:é").toUtf8().toBase64()).toStdString());
    // OAuth1 signs through the URL and leaves the Authorization header alone, so the Basic
    // credential set earlier is still sent beside the signature.
    client.SetCredentialOAuth1("ck", "cs");
    client.Get(server.Url("/c"));
    EXPECT_NE(server.LastRequest().target.find("oauth_signature="), std::string::npos);
    EXPECT_EQ(server.LastRequest().Header("Authorization").rfind("Basic ", 0), 0u);
    // A token replaces both earlier credentials: the header becomes Bearer and the URL no longer
    // carries OAuth items.
    client.SetCredentialWithToken("jeton");
    client.Get(server.Url("/c"));
    EXPECT_EQ(server.LastRequest().Header("Authorization"), "Bearer jeton");
    EXPECT_EQ(server.LastRequest().target, "/c");
    // Only the credential goes away; the custom header set at the start is still sent.
    client.DelCredential();
    client.Get(server.Url("/c"));
    EXPECT_FALSE(server.LastRequest().HasHeader("Authorization"));
    EXPECT_EQ(server.LastRequest().Header("X-Reste"), "1");
}

TEST(WebClient, BeforeSendHookSeesTheFullRequest)
{
    LoopbackServer server;
    Repondre(server, "/h", "ok", "text/plain");
    TWebClient client;
    client.SetDebutURL(server.Url("/"));
    std::vector<std::tuple<QString, QString, QByteArray>> seen;
    // The hook receives the URL after the base and the parameters have been joined, and the body
    // as bytes, which is empty for a GET.
    client.SetOnBeforeSendRequest([&](TWebClient &sender, const QString &method, const QString &url, const QByteArray &body) {
        EXPECT_EQ(&sender, &client);
        seen.emplace_back(method, url, body);
    });
    const auto params = Liste({"a=1"});
    client.Get("h", &params);
    client.PostAvecContent("h", "corps");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_tuple(QString("GET"), server.Url("/h?a=1"), QByteArray()));
    EXPECT_EQ(seen[1], std::make_tuple(QString("POST"), server.Url("/h"), QByteArray("corps")));

    // Not a network failure: it reaches the caller and nothing is sent or retried.
    client.SetOnBeforeSendRequest([](TWebClient &, const QString &, const QString &, const QByteArray &) {
        throw rtl::EInvalidOperation("refusé");
    });
    // The two earlier requests are forgotten, so the count below concerns only the refused one.
    server.ClearRequests();
    EXPECT_THROW(client.Get("h"), rtl::EInvalidOperation);
    EXPECT_EQ(server.Requests().size(), 0u);
}

TEST(WebClient, NetworkFailuresEndInTheResponse)
{
    // Reads the request, then returns without a reply, which ends the connection.
    RawTcpServer closes([](int s, RawTcpServer &) { RawTcpServer::ReadRequestHead(s); });
    // Announces 50 bytes but sends the 5 of "court", so the connection ends in the middle of the
    // body.
    RawTcpServer truncates([](int s, RawTcpServer &) {
        RawTcpServer::ReadRequestHead(s);
        RawTcpServer::Send(s, "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\ncourt");
    });
    // Keeps the connection open without answering until the server stops, so only the client's own
    // timeout can end the request.
    RawTcpServer silent([](int s, RawTcpServer &server) {
        RawTcpServer::ReadRequestHead(s);
        server.WaitForStop();
    });
    // The attempts column is the number of connections the server saw: a closed or truncated reply
    // is tried three times in all, a timeout only once. Rows without a server have nothing to
    // count, and their 0 is not checked.
    struct Row {
        const char *name;
        QString url;
        RawTcpServer *server;
        QString message;
        int attempts;
    } rows[] = {
        {"closed", closes.Url("/"), &closes, "Connexion fermé par le serveur", 3},
        {"truncated", truncates.Url("/"), &truncates, "Connexion fermé par le serveur", 3},
        {"time-out", silent.Url("/"), &silent, "Délai de connexion dépassé !", 1},
        {"refused", QStringLiteral("http://127.0.0.1:%1/").arg(zeltest::FreeLoopbackPort()), nullptr,
         "Le serveur d'identification ne répond pas !", 0},
        {"invalid URL", "http://[::1", nullptr, "Pas de connexion !", 0},
    };
    for (const auto &row : rows) {
        TWebClient client;
        // The short timeout keeps the silent row well inside the five-second limit checked at the
        // end of the loop.
        client.ClientWeb().SetResponseTimeout(500);
        const auto started = std::chrono::steady_clock::now();
        auto response = client.Get(row.url);
        // Get must not throw on these failures: it returns a response whose status is -1 and whose
        // message explains the cause.
        ASSERT_TRUE(response) << row.name;
        EXPECT_EQ(response->StatusCode, -1) << row.name;
        EXPECT_EQ(response->StatusMessage, row.message) << row.name;
        if (row.server) {
            EXPECT_EQ(row.server->Connections(), row.attempts) << row.name;
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << row.name;
    }
}

TEST(WebClient, ClientNotInitialisedSendsNothing)
{
    // The server is reachable, so an empty request list shows that the client stopped by itself.
    // The caller gets status 1000, which lies outside the HTTP codes.
    LoopbackServer server;
    TClientNonInitialise client;
    EXPECT_FALSE(client.Initialized());
    auto response = client.Get(server.Url("/x"));
    EXPECT_EQ(response->StatusCode, 1000);
    EXPECT_EQ(response->StatusMessage, "Bibliothèque non initialisée");
    EXPECT_EQ(client.PostAvecContent(server.Url("/x"), "a")->StatusCode, 1000);
    EXPECT_TRUE(server.Requests().empty());
}

TEST(WebClient, RequestAbortedByTheUserIsNotRetried)
{
    LoopbackServer server;
    // 2 << 20 is 2,097,152 bytes, far beyond the 100,000 at which the event aborts, so the
    // transfer is still under way at that point.
    Repondre(server, "/big", std::string(2 << 20, 'x'), "application/octet-stream");
    TWebClient client;
    int events = 0;
    client.SetOnReceiveData([&](TWebClient &, qint64, qint64 read, bool &abort) {
        ++events;
        abort = read > 100000;
    });
    auto response = client.Get(server.Url("/big"));
    EXPECT_EQ(response->StatusCode, -1);
    // An abort gives the same status and message as a connection closed by the server, but it is
    // not retried: the server sees one request, where a closed connection is tried three times.
    EXPECT_EQ(response->StatusMessage, "Connexion fermé par le serveur");
    EXPECT_EQ(server.RequestCount("/big"), 1u);
    EXPECT_GT(events, 0);
}

TEST(WebClient, DownloadsWithProgressAbortAndFiles)
{
    LoopbackServer server;
    // 3 << 20 is 3,145,728 bytes, enough for the abort below to fall in the middle. The computed
    // pattern makes damaged or shifted data show up in the comparison.
    QByteArray payload(3 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < payload.size(); ++i)
        payload[i] = char(i * 7);
    Repondre(server, "/f.bin", payload.toStdString(), "application/octet-stream");
    TWebClient client;
    client.SetDebutURL(server.Url("/"));

    // Each event overwrites these values, so after the download they hold the last one: the
    // announced length and the total read, both equal to the payload size.
    qint64 lastRead = 0, announced = 0;
    client.SetOnReceiveData([&](TWebClient &, qint64 length, qint64 read, bool &) {
        announced = length;
        lastRead = read;
    });
    rtl::TMemoryStream memory;
    EXPECT_TRUE(client.TelechargerFichierVersStream("f.bin", &memory));
    EXPECT_EQ(memory.Memory(), payload);
    EXPECT_EQ(announced, payload.size());
    EXPECT_EQ(lastRead, payload.size());
    EXPECT_FALSE(client.TelechargerFichierVersStream("f.bin", nullptr));

    // Aborts once 1,048,576 bytes have been read, a third of the file.
    client.SetOnReceiveData([](TWebClient &, qint64, qint64 read, bool &abort) { abort = read >= (1 << 20); });
    rtl::TMemoryStream partial;
    // Unlike Get, an aborted download raises. The try block is used instead of EXPECT_THROW so
    // that Aborted() can be checked on the exception.
    try {
        client.TelechargerFichierVersStream("f.bin", &partial);
        FAIL() << "an aborted download must raise";
    } catch (const net::ENetHTTPRequestException &e) {
        EXPECT_TRUE(e.Aborted());
    }
    EXPECT_LT(partial.Size(), payload.size());
    // Removes the event, which would otherwise abort the file downloads that follow.
    client.SetOnReceiveData({});

    const QString folder = zeltest::SandboxRoot() + "/downloads";
    QDir().mkpath(folder);
    EXPECT_TRUE(client.TelechargerFichier("f.bin", folder + "/f.bin"));
    QFile file(folder + "/f.bin");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), payload);
    // The server has no such path, so the status is not a success: the result is false and no file
    // is created.
    EXPECT_FALSE(client.TelechargerFichier("absent.bin", folder + "/absent.bin"));
    EXPECT_FALSE(QFile::exists(folder + "/absent.bin"));
    // A missing folder only matters once there is something to write.
    EXPECT_FALSE(client.TelechargerFichier("absent.bin", folder + "/nulle-part/f.bin"));
    EXPECT_THROW(client.TelechargerFichier("f.bin", folder + "/nulle-part/f.bin"), rtl::EFCreateError);
    // A 404 leaves an existing file alone; a 200 replaces it whole.
    Repondre(server, "/petit.txt", "nouveau", "text/plain");
    // The old content has 24 characters and the new one 7, so a file overwritten without being cut
    // would keep part of the old text.
    QFile old(folder + "/petit.txt");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("ancien contenu plus long");
    old.close();
    EXPECT_FALSE(client.TelechargerFichier("absent.bin", folder + "/petit.txt"));
    EXPECT_TRUE(client.TelechargerFichier("petit.txt", folder + "/petit.txt"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "nouveau");

    // Network failures reach the caller of a download.
    client.SetDebutURL(QStringLiteral("http://127.0.0.1:%1/").arg(zeltest::FreeLoopbackPort()));
    EXPECT_THROW(client.TelechargerFichier("f.bin", folder + "/g.bin"), net::ENetHTTPRequestException);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"f.bin", "petit.txt"})); // no leftovers
}

// Many small files come one after the other: each must not cost a new connection, with
// or without a progress event and whatever the request.
TEST(WebClient, SuccessiveRequestsShareOneConnection)
{
    // One handler call serves one connection and loops until the client closes it, which
    // ReadRequestHead reports as an empty head. Content-Length tells the client where each body
    // ends without the connection having to close.
    RawTcpServer server([](int s, RawTcpServer &) {
        for (int n = 0;; ++n) {
            const std::string head = RawTcpServer::ReadRequestHead(s);
            if (head.empty())
                return;
            const std::string body = "fichier " + std::to_string(n);
            RawTcpServer::Send(s, "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                                      + std::to_string(body.size()) + "\r\n\r\n" + body);
        }
    });
    {
        TWebClient client;
        for (int n = 0; n < 6; ++n) {
            // Even rounds have a progress event and odd rounds have none, so both kinds of
            // download must reuse the connection.
            if (n % 2 == 0)
                client.SetOnReceiveData([](TWebClient &, qint64, qint64, bool &) {});
            rtl::TMemoryStream memory;
            EXPECT_TRUE(client.TelechargerFichierVersStream(server.Url("/cdn/" + QString::number(n)), &memory));
            client.SetOnReceiveData({});
            // The server counts from 0 for each connection, so "fichier 3" in round 3 also shows
            // that no new connection was opened along the way.
            EXPECT_EQ(memory.Memory(), "fichier " + QByteArray::number(n));
        }
        EXPECT_EQ(client.Get(server.Url("/api"))->StatusCode, 200);
    }
    // The seventh request, a plain Get, must have used the same connection as the six downloads.
    EXPECT_EQ(server.Connections(), 1);
}

namespace {

// Records, with each box, whether it came on the main thread.
class BoxesOnThreads : public zeltest::RecordingUiServices {
public:
    // Notes the thread first, then runs whileShowing as if the box were still open, and only then
    // lets the base class record the box.
    int MessageBox(const QString &text, const QString &caption, unsigned flags) override
    {
        onMainThread.push_back(rtl::IsMainThread());
        if (whileShowing)
            whileShowing();
        return RecordingUiServices::MessageBox(text, caption, flags);
    }
    std::vector<bool> onMainThread;
    // Optional: when it is empty, the box is only recorded.
    std::function<void()> whileShowing;
};

const QString kTexte407 = QStringLiteral(
    "Votre accès à Internet utilise un serveur Proxy, vous devez renseigner les éléments de connexion !\r\n"
    "Dans le menu \"Mises à jour\" de ZEL Suite, cliquez sur l'onglet \"Général\".");

} // namespace

TEST(WebClient, ProxyRefusalWarnsOnTheMainThread)
{
    LoopbackServer server;
    server.On("GET", "/407", [](const httplib::Request &, httplib::Response &res) {
        res.status = 407;
        res.set_content("refus", "text/html");
    });
    BoxesOnThreads boxes;
    // Declared after boxes so that it is destroyed first: the replacement services must not
    // outlive the object they refer to.
    rtl::ScopedUiServices scope(boxes);
    {
        TWebClient client;
        // The refusal is an ordinary response, with its status and body available to the caller in
        // addition to the warning.
        auto response = client.Get(server.Url("/407"));
        EXPECT_EQ(response->StatusCode, 407);
        EXPECT_EQ(response->Body.Text(), "refus\r\n");
    }
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text, kTexte407);
    EXPECT_TRUE(boxes.Boxes()[0].flags & rtl::MB_ICONWARNING);

    // From a worker: the response comes back at once, the box waits for the main thread.
    int status = 0;
    std::thread worker([&] {
        TWebClient client;
        status = client.Get(server.Url("/407"))->StatusCode;
    });
    // The join returns although nobody has answered a box, which shows that the worker does not
    // wait for it. It also makes status readable here without a lock.
    worker.join();
    EXPECT_EQ(status, 407);
    // Still one box: the second is queued for the main thread, which has been blocked in join.
    // WaitUntil then lets the main thread show it.
    EXPECT_EQ(boxes.Boxes().size(), 1);
    EXPECT_TRUE(rtl::WaitUntil([&] { return boxes.Boxes().size() == 2; }, std::chrono::seconds(5)));
    EXPECT_EQ(boxes.Boxes()[1].text, kTexte407);
    EXPECT_EQ(boxes.onMainThread, std::vector<bool>({true, true}));
}

TEST(WebClient, UnreadableSystemProxyShowsItsErrorOutsideTheLock)
{
    // Returning false stands for system proxy settings that cannot be read.
    net::SetSystemProxySource([](QString &) { return false; });
    BoxesOnThreads boxes;
    rtl::ScopedUiServices scope(boxes);
    bool otherThreadGotTheLock = false;
    // Another thread asks for the proxy state while the box is open. If Init still held the lock
    // at that moment, the answer would not come within two seconds and the flag would stay false.
    boxes.whileShowing = [&] {
        auto reader = std::async(std::launch::async, [] { return GetProxyActif(); });
        otherThreadGotTheLock = reader.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
    };
    TWebClient client;
    // The last argument silences the error box. The same call with false shows it, so the settings
    // are read again even though the application has not changed.
    client.Init("App", "1", "", "", "", true, true);
    EXPECT_TRUE(boxes.Boxes().isEmpty()); // silent
    client.Init("App", "1", "", "", "", true, false);
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("ATTENTION ! Problème de récupération des paramètres du proxy !\r\n"
                                                     "Les mises à jour risquent de ne pas fonctionner.\r\n"
                                                     "Merci de vérifier les paramètres."));
    EXPECT_TRUE(boxes.Boxes()[0].flags & rtl::MB_ICONERROR);
    EXPECT_TRUE(otherThreadGotTheLock);
    // After a failed read the proxy counts as inactive.
    EXPECT_FALSE(GetProxyActif());
    // The source and the proxy state are shared by the process, so the default source comes back
    // and a last Init without the system proxy resets the state for later tests.
    net::SetSystemProxySource({});
    client.Init("App", "1", "", "", "", false, true);
}

TEST(WebClient, SecretsAreMaskedInTraceUrls)
{
    // Parameter names are compared whole and without regard to case, and keep their spelling:
    // "Password" is masked, "tokenless" is not. A name without "=" has no value to hide,
    // oauth_nonce stays readable, and a password in the user part before "@" is masked as well.
    struct Row {
        QString in, out;
    } rows[] = {
        {"https://h/api?a=1&access_token=abc&b=2", "https://h/api?a=1&access_token=***&b=2"},
        {"https://h/t?client_secret=s&Password=p&code=c", "https://h/t?client_secret=***&Password=***&code=***"},
        {"https://h/x?oauth_signature=zz%3D&oauth_nonce=n", "https://h/x?oauth_signature=***&oauth_nonce=n"},
        {"https://jean:motdepasse@h:8080/p?q=1", "https://jean:***@h:8080/p?q=1"},
        {"https://h/p?tokenless=1&mdp", "https://h/p?tokenless=1&mdp"},
        // the access key of a distribution channel
        {"https://h/AccesCanal?canal=BETA&codeaccescanal=k1", "https://h/AccesCanal?canal=BETA&codeaccescanal=***"},
        {"https://h/sans", "https://h/sans"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(MasquerSecretsURL(row.in), row.out) << row.in.toStdString();
}

TEST(WebClient, MultipartBodyIsWhatAServerParses)
{
    LoopbackServer server;
    std::string parsed;
    // The server's own parser splits the body, so the format is judged by an independent reader
    // and not by the code that wrote it.
    server.On("POST", "/m", [&](const httplib::Request &req, httplib::Response &res) {
        for (const char *name : {"champ", "fichier", "doc"}) {
            const auto part = req.get_file_value(name);
            parsed += std::string(name) + "=" + part.content + "|" + part.filename + "|" + part.content_type + ";";
        }
        res.set_content("ok", "text/plain");
    });
    const QString path = zeltest::SandboxRoot() + "/piece.txt";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The content holds a line starting with "--", as a delimiter does. Only the form's full
    // boundary may end a part, so this text must arrive whole.
    file.write("contenu\r\n--pas une limite");
    file.close();

    net::TMultipartFormData form;
    form.AddField("champ", "valeur é");
    // The explicit length of 3 keeps the zero byte in the middle of the data.
    form.AddBytes("fichier", QByteArray("\x01\x00\x02", 3), "a.bin");
    // The part is named after the file without its folder, piece.txt, and is typed text/plain,
    // while bytes added directly get application/octet-stream.
    form.AddFile("doc", path);
    // A file that cannot be opened raises at once, and the form can still be posted with the parts
    // added before.
    EXPECT_THROW(form.AddFile("absent", path + ".absent"), rtl::EFOpenError);
    TWebClient client;
    EXPECT_EQ(client.Post(server.Url("/m"), form)->StatusCode, 200);
    // Each part reads "name=content|file name|type;". A simple field has neither file name nor
    // type, hence the "||" after "valeur é".
    EXPECT_EQ(parsed, std::string("champ=valeur é||;fichier=") + std::string("\x01\x00\x02", 3)
                          + "|a.bin|application/octet-stream;doc=contenu\r\n--pas une limite|piece.txt|text/plain;");
}
