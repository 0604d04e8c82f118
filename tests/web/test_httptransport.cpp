/*
 * Runs THTTPClient against servers started inside the test: headers, URL encoding, redirects, TLS
 * trust, failures, size limits, progress, cancellation and proxy authentication. The usual path is
 * to register a handler, call Execute, then check both the response and what the server recorded.
 * Transport failures arrive as ENetHTTPRequestException with a WinHTTP number, while HTTP statuses
 * such as 407 come back as normal responses. The CA bundle is static state shared by the clients,
 * so tests change it through a scope object that puts it back.
 */
#include "platform/net/HttpClient.h"
#include "tests/support/loopback_http.h"
#include "tests/support/tinyproxy.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <gtest/gtest.h>

using namespace net;
using zeltest::LoopbackServer;
using zeltest::RawTcpServer;

namespace {

THTTPRequest Get(const QString &url) { return THTTPRequest{"GET", url, {}, {}}; }

// The bundle belongs to the class, not to one client, so a change would leak into later tests. The
// constructor keeps the value it found and the destructor puts it back, also when an assertion or
// FAIL leaves the test early.
class CABundleScope {
public:
    explicit CABundleScope(const std::string &file) : fSaved(THTTPClient::CABundle())
    {
        THTTPClient::SetCABundle(QString::fromStdString(file));
    }
    ~CABundleScope() { THTTPClient::SetCABundle(fSaved); }

private:
    QString fSaved;
};

} // namespace

TEST(HttpTransport, CustomHeadersStayAndRequestHeadersWin)
{
    LoopbackServer server;
    server.On("*", "/echo", [](const httplib::Request &, httplib::Response &res) { res.set_content("ok", "text/plain"); });
    THTTPClient client;
    client.SetUserAgent("ZEL/TEST 1");
    client.SetCustomHeader("X-Kept", "un");
    // Collides on purpose with the Content-Type of the POST below, where the request's own header
    // has to win.
    client.SetCustomHeader("Content-Type", "text/plain");
    // Written out unchanged, this value would end its line at the CRLF and the server would parse
    // X-Evil as a header of its own.
    client.SetCustomHeader("X-Injected", "a\r\nX-Evil: 1");

    client.Execute(Get(server.Url("/echo")));
    client.Execute(THTTPRequest{"POST", server.Url("/echo"), "body", {{"Content-Type", "application/json"}}});
    // An empty value removes the header, and the different case shows that names are matched
    // without regard to case.
    client.SetCustomHeader("x-kept", "");
    client.Execute(Get(server.Url("/echo")));

    const auto requests = server.Requests();
    // The size is asserted, not just expected, because the indexes below would read past the end
    // if a request were missing.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].Header("User-Agent"), "ZEL/TEST 1");
    EXPECT_EQ(requests[0].Header("X-Kept"), "un");
    EXPECT_FALSE(requests[0].HasHeader("X-Evil"));
    EXPECT_EQ(requests[1].Header("X-Kept"), "un");
    EXPECT_EQ(requests[1].Header("Content-Type"), "application/json");
    // One occurrence means the custom value was replaced, not sent alongside the request's value.
    EXPECT_EQ(requests[1].headers.count("Content-Type"), 1u);
    EXPECT_EQ(requests[1].body, "body");
    EXPECT_FALSE(requests[2].HasHeader("X-Kept"));
}

TEST(HttpTransport, InvalidUrlCharactersTravelEncoded)
{
    LoopbackServer server;
    server.On("GET", "/a b/é", [](const httplib::Request &, httplib::Response &res) { res.set_content("ok", "text/plain"); });
    THTTPClient client;
    // The URL mixes raw characters with an escape that is already there. The space becomes %20 and
    // é becomes its UTF-8 bytes %C3%A9, but %41 must stay as it is: neither decoded to A nor
    // encoded again to %2541.
    EXPECT_EQ(client.Execute(Get(server.Url("/a b/é?n m=1&x=%41"))).StatusCode, 200);
    EXPECT_EQ(server.LastRequest().target, "/a%20b/%C3%A9?n%20m=1&x=%41");
}

TEST(HttpTransport, RedirectsAreFollowedWithoutTheCredentials)
{
    // Two servers give two kinds of redirect: /ici stays on the first one, /ailleurs leads from
    // the first to the other.
    LoopbackServer first, other;
    first.On("GET", "/ici", [&](const httplib::Request &, httplib::Response &res) { res.set_redirect("/la"); });
    first.On("GET", "/la", [](const httplib::Request &, httplib::Response &res) { res.set_content("la", "text/plain"); });
    first.On("GET", "/ailleurs", [&](const httplib::Request &, httplib::Response &res) {
        res.set_redirect(other.Url("/x").toStdString());
    });
    other.On("GET", "/x", [](const httplib::Request &, httplib::Response &res) { res.set_content("x", "text/plain"); });
    THTTPClient client;
    client.SetCustomHeader("Authorization", "Bearer jeton");

    auto response = client.Execute(Get(first.Url("/ici")));
    EXPECT_EQ(response.StatusCode, 200);
    EXPECT_EQ(response.Body, "la");
    // The last request is the one for /la, after the redirect, so the header survives a hop within
    // the same server.
    EXPECT_EQ(first.LastRequest().Header("Authorization"), "Bearer jeton");

    response = client.Execute(Get(first.Url("/ailleurs")));
    EXPECT_EQ(response.Body, "x");
    EXPECT_EQ(response.HeaderValue("Location"), ""); // the headers are the last answer's
    // Here the hop changed servers, and the custom Authorization header must not go along.
    EXPECT_FALSE(other.LastRequest().HasHeader("Authorization"));
}

TEST(HttpTransport, AnHttpsRequestIsNeverRedirectedToPlainHttp)
{
    LoopbackServer tls(LoopbackServer::Mode::Https), plain;
    tls.On("GET", "/updater", [&](const httplib::Request &, httplib::Response &res) {
        res.set_redirect(plain.Url("/updater").toStdString());
    });
    plain.On("GET", "/updater", [](const httplib::Request &, httplib::Response &res) { res.set_content("plain", "text/plain"); });
    // Without the test authority the handshake itself would fail, and the throw below would pass
    // without any redirect having been seen.
    CABundleScope scope(zeltest::TestCertificates::Get().CAFile);
    THTTPClient client;
    EXPECT_THROW(client.Execute(Get(tls.Url("/updater"))), ENetHTTPRequestException);
    // The exception alone does not prove that the plain server was left alone; its request count
    // does.
    EXPECT_EQ(plain.RequestCount("/updater"), 0u);
}

TEST(HttpTransport, EveryMethodCarriesItsBody)
{
    LoopbackServer server;
    server.On("*", "/m", [](const httplib::Request &req, httplib::Response &res) {
        res.set_content(req.method + ":" + req.body, "text/plain");
    });
    THTTPClient client;
    for (const char *method : {"GET", "POST", "PUT", "PATCH", "DELETE"}) {
        // GET goes out without a body, so the expected echo is just "GET:"; the others give for
        // example "PUT:corps".
        const QByteArray body = QByteArray(method) == "GET" ? QByteArray() : QByteArray("corps");
        const auto response = client.Execute(THTTPRequest{method, server.Url("/m"), body, {}});
        EXPECT_EQ(response.StatusCode, 200) << method;
        EXPECT_EQ(response.Body, QByteArray(method) + ":" + body) << method;
    }
    // The handler sets "HEAD:" as content here too, but an answer to HEAD carries no body, so the
    // client must finish without waiting for one.
    const auto head = client.Execute(THTTPRequest{"HEAD", server.Url("/m"), {}, {}});
    EXPECT_EQ(head.StatusCode, 200);
    EXPECT_TRUE(head.Body.isEmpty());
}

TEST(HttpTransport, HttpsTrustsOnlyTheConfiguredAuthority)
{
    const auto &certs = zeltest::TestCertificates::Get();
    LoopbackServer good(LoopbackServer::Mode::Https);
    LoopbackServer rogue(LoopbackServer::Mode::HttpsRogue);
    for (auto *s : {&good, &rogue})
        s->On("GET", "/x", [](const httplib::Request &, httplib::Response &res) { res.set_content("tls", "text/plain"); });

    THTTPClient client;
    {
        // The system store does not know the test authority.
        CABundleScope scope("");
        EXPECT_THROW(client.Execute(Get(good.Url("/x"))), ENetHTTPRequestException);
    }
    // The client built before the bundle changed now succeeds, so the bundle is not fixed when a
    // client is constructed.
    CABundleScope scope(certs.CAFile);
    EXPECT_EQ(client.Execute(Get(good.Url("/x"))).Body, "tls");
    try {
        client.Execute(Get(rogue.Url("/x")));
        FAIL() << "a certificate the authority did not sign was accepted";
    } catch (const ENetHTTPRequestException &e) {
        EXPECT_EQ(e.Code(), ERROR_WINHTTP_SECURE_FAILURE);
        // The same number must also be readable through GetLastError, not only from the exception.
        EXPECT_EQ(rtl::GetLastError(), ERROR_WINHTTP_SECURE_FAILURE);
    }
}

TEST(HttpTransport, FailuresCarryTheirWinHttpNumbers)
{
    const int closedPort = zeltest::FreeLoopbackPort();
    // Reads the request and then sends nothing until the server is stopped, so only the client's
    // own response timeout can end the exchange.
    RawTcpServer silent([](int s, RawTcpServer &server) {
        RawTcpServer::ReadRequestHead(s);
        server.WaitForStop();
    });
    // Returns after reading the request without sending a single byte, not even a status line.
    RawTcpServer hangsUp([](int s, RawTcpServer &) { RawTcpServer::ReadRequestHead(s); });
    // Announces 100 bytes but sends 11, so a body cut short has to be reported as an error and not
    // returned as a complete answer.
    RawTcpServer truncates([](int s, RawTcpServer &) {
        RawTcpServer::ReadRequestHead(s);
        RawTcpServer::Send(s, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly a part");
    });
    // Each row pairs a URL with the number its failure must carry. The last two are refused for
    // the URL itself: a bracket that is never closed, and a scheme that is not HTTP.
    struct Row {
        QString url;
        rtl::DWORD code;
    } rows[] = {
        {QStringLiteral("http://127.0.0.1:%1/").arg(closedPort), ERROR_WINHTTP_CANNOT_CONNECT},
        {silent.Url("/"), ERROR_WINHTTP_TIMEOUT},
        {hangsUp.Url("/"), ERROR_WINHTTP_CONNECTION_ERROR},
        {truncates.Url("/"), ERROR_WINHTTP_CONNECTION_ERROR},
        {QStringLiteral("http://[::1"), ERROR_WINHTTP_INVALID_URL},
        {QStringLiteral("ftp://127.0.0.1/"), ERROR_WINHTTP_UNRECOGNIZED_SCHEME},
    };
    THTTPClient client;
    // In milliseconds; it keeps the row with the silent server short.
    client.SetResponseTimeout(500);
    for (const auto &row : rows) {
        try {
            client.Execute(Get(row.url));
            ADD_FAILURE() << row.url.toStdString() << " did not fail";
        } catch (const ENetHTTPRequestException &e) {
            EXPECT_EQ(e.Code(), row.code) << row.url.toStdString() << ": " << e.what();
            // Aborted separates these ordinary failures from a transfer ended by a callback or by
            // the size bound.
            EXPECT_FALSE(e.Aborted());
        }
    }
}

TEST(HttpTransport, BodiesBeyondTheBoundEndTheTransfer)
{
    LoopbackServer server;
    server.On("GET", "/gros", [](const httplib::Request &, httplib::Response &res) {
        res.set_content(std::string(200000, 'g'), "application/octet-stream");
    });
    THTTPClient client;
    EXPECT_EQ(client.MaxBodySize(), THTTPClient::DefaultMaxBodySize);
    // The bound is inclusive: 200000 bytes pass with a bound of 200000 and fail with 199999.
    client.SetMaxBodySize(200000);
    EXPECT_EQ(client.Execute(Get(server.Url("/gros"))).Body.size(), 200000);
    client.SetMaxBodySize(199999);
    try {
        client.Execute(Get(server.Url("/gros")));
        ADD_FAILURE() << "an answer beyond the bound was taken";
    } catch (const ENetHTTPRequestException &e) {
        EXPECT_EQ(e.Code(), ERROR_WINHTTP_INVALID_SERVER_RESPONSE) << e.what();
        EXPECT_TRUE(e.Aborted()) << "not tried again";
    }
    // One request for each Execute: the refused answer did not cause a second attempt.
    EXPECT_EQ(server.Requests().size(), 2u);
}

TEST(HttpTransport, ReceiveEventSeesProgressAndCanAbort)
{
    LoopbackServer server;
    // 3 << 20 is 3145728 bytes, three times the abort threshold in the callback, which leaves room
    // to stop in the middle.
    const std::string payload(3 << 20, 'z');
    server.On("GET", "/big", [&](const httplib::Request &, httplib::Response &res) {
        res.set_content(payload, "application/octet-stream");
    });
    THTTPClient client;
    qint64 lastRead = 0, length = 0;
    int calls = 0;
    client.SetReceiveDataCallback([&](qint64 contentLength, qint64 read, bool &abort) {
        ++calls;
        length = contentLength;
        EXPECT_GE(read, lastRead);
        lastRead = read;
        // Stays false until 1048576 bytes have been read, so the first calls let the transfer go
        // on.
        abort = read >= (1 << 20);
    });
    try {
        client.Execute(Get(server.Url("/big")));
        FAIL() << "the abort was ignored";
    } catch (const ENetHTTPRequestException &e) {
        EXPECT_TRUE(e.Aborted());
        EXPECT_EQ(e.Code(), ERROR_WINHTTP_OPERATION_CANCELLED);
    }
    EXPECT_EQ(length, qint64(payload.size()));
    EXPECT_GE(lastRead, 1 << 20);
    // Fewer bytes than the whole payload shows that the transfer really stopped, not that the
    // error came after a full download.
    EXPECT_LT(lastRead, qint64(payload.size()));
    EXPECT_GT(calls, 1);
}

TEST(HttpTransport, ProxyChallengeIsAnsweredThroughTheCallback)
{
    LoopbackServer server;
    LoopbackServer tls(LoopbackServer::Mode::Https);
    for (auto *s : {&server, &tls})
        s->On("POST", "/p", [](const httplib::Request &req, httplib::Response &res) { res.set_content(req.body, "text/plain"); });
    zeltest::TinyProxy proxy("user", "s3cret");
    CABundleScope scope(zeltest::TestCertificates::Get().CAFile);

    THTTPClient client;
    client.SetProxy({"127.0.0.1", proxy.Port(), {}, {}, "http"});
    const THTTPRequest post{"POST", server.Url("/p"), "corps", {}};
    // No credentials and no callback yet: the 407 is handed back as a response, not thrown. The
    // HTTPS request on the next line gets the same status although it needs a tunnel first.
    EXPECT_EQ(client.Execute(post).StatusCode, 407);
    EXPECT_EQ(client.Execute(THTTPRequest{"POST", tls.Url("/p"), "corps", {}}).StatusCode, 407);

    int asked = 0;
    client.SetProxyCredentialCallback([&](QString &user, QString &password) {
        ++asked;
        user = "user";
        password = "s3cret";
        return true;
    });
    auto response = client.Execute(post);
    EXPECT_EQ(response.StatusCode, 200);
    // The handler echoes the body, so this shows that the POST content arrived whole through the
    // authenticated proxy.
    EXPECT_EQ(response.Body, "corps");
    response = client.Execute(THTTPRequest{"POST", tls.Url("/p"), "corps", {}});
    EXPECT_EQ(response.StatusCode, 200);
    EXPECT_EQ(response.Body, "corps");
    // At least once for the plain request and once for the tunnel.
    EXPECT_GE(asked, 2);

    // tinyproxy answers wrong credentials with 401, for a tunnel as for a plain request.
    client.SetProxyCredentialCallback([](QString &user, QString &password) {
        user = "user";
        password = "faux";
        return true;
    });
    EXPECT_EQ(client.Execute(post).StatusCode, 401);
    EXPECT_EQ(client.Execute(THTTPRequest{"POST", tls.Url("/p"), "corps", {}}).StatusCode, 401);
    // Only the authenticated POST got through; those answered with 407 or 401 ended at the proxy.
    // The same holds for the TLS server.
    EXPECT_EQ(server.RequestCount("/p"), 1u);
    EXPECT_EQ(tls.RequestCount("/p"), 1u);
}

TEST(HttpTransport, BodyTextFollowsTheDeclaredCharset)
{
    // Every character here also exists in ISO-8859-1, so toLatin1 below loses nothing.
    const QString text = QStringLiteral("Clé été ½");
    EXPECT_EQ(DecodeCharset(text.toUtf8(), ""), text);
    // The UTF-8 byte order mark is dropped and does not show up as a character in the text.
    EXPECT_EQ(DecodeCharset("\xEF\xBB\xBF" + text.toUtf8(), "UTF-8"), text);
    EXPECT_EQ(DecodeCharset(text.toLatin1(), "ISO-8859-1"), text);
    // In ISO-8859-1 these two bytes are control codes, so the result proves that windows-1252 is
    // decoded as a charset of its own.
    EXPECT_EQ(DecodeCharset("\x80 \x9C", "windows-1252"), QStringLiteral("€ œ"));
    // An unknown name falls back to UTF-8, where the byte FF is invalid and turns into the
    // replacement character.
    EXPECT_EQ(DecodeCharset("ok\xFF", "unknown-charset"), QStringLiteral("ok\uFFFD"));

    THTTPResponse response;
    // The lower-case name and the quoted value are deliberate: the lookup ignores case, and the
    // quotes are not part of the charset.
    response.Headers = {{"content-type", "text/plain; charset=\"windows-1252\""}};
    response.Body = "\x80";
    EXPECT_EQ(response.ContentType(), "text/plain");
    EXPECT_EQ(response.Charset(), "windows-1252");
    EXPECT_EQ(response.BodyAsText(), QStringLiteral("€"));
}

TEST(HttpTransport, AbortCheckEndsARequestStillWaitingForItsAnswer)
{
    LoopbackServer server;
    std::atomic<bool> fin{false};
    server.On("GET", "/lent", [&](const httplib::Request &, httplib::Response &res) {
        // Up to 200 waits of 50 ms, about 10 seconds, which is longer than the 5 seconds allowed
        // below. A client that sat out the answer would therefore fail the test.
        for (int i = 0; i < 200 && !fin; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        res.set_content("tard", "text/plain");
    });
    THTTPClient client;
    const auto debut = std::chrono::steady_clock::now();
    client.SetAbortCheck([&] { return std::chrono::steady_clock::now() - debut > std::chrono::milliseconds(200); });
    try {
        client.Execute(Get(server.Url("/lent")));
        ADD_FAILURE() << "the request waited for its answer";
    } catch (const ENetHTTPRequestException &e) {
        EXPECT_EQ(e.Code(), ERROR_WINHTTP_OPERATION_CANCELLED) << e.what();
        EXPECT_TRUE(e.Aborted());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(5));
    // Set before the second request, whose handler then skips the wait and answers at once.
    fin = true;
    // without a check, or with one that says no, the answer comes
    client.SetAbortCheck([] { return false; });
    EXPECT_EQ(client.Execute(Get(server.Url("/lent"))).Body, "tard");
}
