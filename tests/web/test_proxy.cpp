/*
 * Checks how proxy settings are chosen and how they spread. TWebClient::Init takes them from an
 * explicit address, from the system or from neither, and stores them for the whole process;
 * clients created later copy them. Most tests replace the system source with a fixed answer, then
 * compare the global getters with what a client really uses. Others go through a running tinyproxy
 * or create clients in several threads while Init is being called.
 */
#include "web/GlobalWeb.h"
#include "platform/net/SystemProxy.h"
#include "tests/support/loopback_http.h"
#include "tests/support/tinyproxy.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using zeltest::LoopbackServer;

namespace {

// Puts the process back to "no proxy" and the default system source after each test.
class Proxy : public ::testing::Test {
protected:
    void TearDown() override
    {
        net::SetSystemProxySource({});
        // The sixth argument switches the proxy off, so the settings of one test do not reach the
        // clients of the next.
        TWebClient().Init("", "", "", "", "", false, true);
    }

    // The lambda captures by value because the installed source is called after this function has
    // returned. With ok set to false the source reports failure although it has filled in a text.
    static void SystemSays(const QString &text, bool ok = true)
    {
        net::SetSystemProxySource([=](QString &proxy) {
            proxy = text;
            return ok;
        });
    }
};

// Clears the proxy variables so that the machine's own configuration cannot change the result, and
// restores them at the end.
class EnvironmentScope {
public:
    EnvironmentScope()
    {
        for (const char *name : kNames) {
            fSaved.append(qgetenv(name));
            qunsetenv(name);
        }
    }
    ~EnvironmentScope()
    {
        // A null value marks a variable that was not set; it is unset again, not put back as an
        // empty one.
        for (int i = 0; i < int(std::size(kNames)); ++i)
            fSaved[i].isNull() ? qunsetenv(kNames[i]) : qputenv(kNames[i], fSaved[i]);
    }

private:
    // fSaved is filled in this order, and the destructor pairs the two by index.
    static constexpr const char *kNames[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"};
    QList<QByteArray> fSaved;
};

} // namespace

TEST_F(Proxy, SettingsFollowTheAddressOrTheSystem)
{
    // The fields up to avecProxy go into Init, system and systemOk feed the system source, and the
    // rest is expected. "proxy:443" gives the scheme https, while "https=p2:8443" keeps http.
    // "proxy:abc" falls back to port 80, and "proxy" without a colon leaves the server and user
    // empty.
    struct Row {
        const char *name;
        QString address, user, password;
        bool avecProxy;
        QString system; // null: the system is not asked
        bool systemOk;
        // Can be true while server is empty: the proxy is then active but has no address.
        bool actif;
        QString server;
        int port;
        QString scheme, expectedUser;
    } rows[] = {
        {"explicit", "proxy:3128", "u", "p", true, {}, true, true, "proxy", 3128, "http", "u"},
        {"port 443", "proxy:443", "", "", true, {}, true, true, "proxy", 443, "https", ""},
        {"port not a number", "proxy:abc", "u", "", true, {}, true, true, "proxy", 80, "http", "u"},
        {"no colon", "proxy", "u", "p", true, {}, true, true, "", 80, "http", ""},
        {"proxy off", "proxy:3128", "u", "p", false, {}, true, false, "", 80, "http", ""},
        {"system list", "", "u", "", true, "http=p1:8080 https=p2:8443", true, true, "p1", 8080, "http", "u"},
        {"system https only", "", "", "", true, "https=p2:8443", true, true, "p2", 8443, "http", ""},
        {"system plain", "", "", "", true, "p:8080", true, true, "p", 8080, "http", ""},
        {"system with scheme", "", "", "", true, "http://p:3128", true, true, "p", 3128, "http", ""},
        {"system port not a number", "", "u", "", true, "p:abc", true, true, "", 80, "http", "u"},
        {"system direct", "", "", "", true, "", true, true, "", 80, "http", ""},
        {"system unreadable", "", "u", "p", true, "p:1", false, false, "", 80, "http", ""},
    };
    for (const auto &row : rows) {
        // For rows that must not ask the system, the source answers "never:1", so an unwanted
        // query would show up as the server "never".
        SystemSays(row.system.isNull() ? QStringLiteral("never:1") : row.system, row.systemOk);
        TWebClient client;
        client.Init("App", "1.0", row.address, row.user, row.password, row.avecProxy, true);
        EXPECT_EQ(GetProxyActif(), row.actif) << row.name;
        EXPECT_EQ(GetProxyServeur(), row.server) << row.name;
        EXPECT_EQ(GetProxyPort(), QString::number(row.port)) << row.name;
        EXPECT_EQ(GetProxyUtilisateur(), row.expectedUser) << row.name;
        // Without a server the address is empty, although the port still reads 80.
        EXPECT_EQ(GetProxyAdresse(), row.server.isEmpty() ? QString() : row.server + ":" + QString::number(row.port))
            << row.name;
        // The global getters and the client's own copy have to agree, so both are checked.
        const net::TProxySettings &applied = client.ClientWeb().Proxy();
        EXPECT_EQ(applied.Host, row.server) << row.name;
        EXPECT_EQ(applied.Port, row.port) << row.name;
        EXPECT_EQ(applied.Scheme, row.scheme) << row.name;
        EXPECT_EQ(applied.UserName, row.expectedUser) << row.name;
    }
}

TEST_F(Proxy, NewClientsCopyTheSettings)
{
    SystemSays("sys:9000");
    TWebClient first;
    first.Init("App", "1", "proxy:3128", "u", "secret", true, true);
    TWebClient later;
    EXPECT_EQ(later.ClientWeb().Proxy(), first.ClientWeb().Proxy());
    QString user, password;
    // Hands out the credentials of the last Init.
    EXPECT_TRUE(FournirIdentifiantsProxy(user, password));
    EXPECT_EQ(user, "u");
    EXPECT_EQ(password, "secret");

    // Active with no server: every new client asks the system again.
    first.Init("App", "1", "", "", "", true, true);
    EXPECT_EQ(GetProxyAdresse(), "sys:9000");
    SystemSays("autre:9001");
    TWebClient again;
    EXPECT_EQ(again.ClientWeb().Proxy().Host, "sys"); // copied as an explicit address
    // An address without a colon leaves the proxy active with no server, which is the state where
    // a new client turns to the system.
    first.Init("App", "1", "sanscolon", "", "", true, true);
    TWebClient asksSystem;
    EXPECT_EQ(asksSystem.ClientWeb().Proxy().Host, "autre");
}

TEST_F(Proxy, SystemSourceReadsEnvironmentThenLibproxy)
{
    EnvironmentScope environment;
    // Starts with a value so that the check below proves it is overwritten, not merely left empty.
    QString proxy = "stale";
    EXPECT_TRUE(net::DefaultSystemProxy(proxy));
    EXPECT_EQ(proxy, ""); // nothing configured: direct

    qputenv("https_proxy", "https://h2:8443");
    // Both variables are set and http_proxy wins. The scheme, the credentials and the final slash
    // are cut, leaving "h1:3128".
    qputenv("http_proxy", "http://jean:secret@h1:3128/");
    EXPECT_TRUE(net::DefaultSystemProxy(proxy));
    EXPECT_EQ(proxy, "h1:3128");
    // With http_proxy gone, the value of https_proxy is used.
    qunsetenv("http_proxy");
    EXPECT_TRUE(net::DefaultSystemProxy(proxy));
    EXPECT_EQ(proxy, "h2:8443");

    struct Row {
        QString in, out;
    } rows[] = {{"http://h:8080/", "h:8080"}, {"h:8080", "h:8080"}, {"u:p@h:1", "h:1"}, {"https://h:2/pac", "h:2"}};
    for (const auto &row : rows)
        EXPECT_EQ(net::ReduceProxyUrl(row.in), row.out) << row.in.toStdString();
    // The scheme prefix is removed even before a name=value entry. In the list on the next line
    // the http entry is picked although ftp comes first.
    EXPECT_EQ(NettoyerChaineProxy("http://x=1"), "x=1");
    EXPECT_EQ(NettoyerChaineProxy("ftp=f:21 http=h:80 https=s:443"), "h:80");
}

TEST_F(Proxy, ChallengeThenSuccessThroughTinyproxy)
{
    LoopbackServer server;
    LoopbackServer tls(LoopbackServer::Mode::Https);
    for (auto *s : {&server, &tls})
        s->On("*", "/p", [](const httplib::Request &req, httplib::Response &res) { res.set_content("passé:" + req.body, "text/plain"); });
    zeltest::TinyProxy proxy("jean", "s3cret");
    const QString saved = net::THTTPClient::CABundle();
    net::THTTPClient::SetCABundle(QString::fromStdString(zeltest::TestCertificates::Get().CAFile));

    TWebClient client;
    client.Init("App", "1", proxy.Address(), "", "", true, true);
    auto refused = client.Get(server.Url("/p"));
    EXPECT_EQ(refused->StatusCode, 407);
    EXPECT_EQ(client.PostAvecContent(tls.Url("/p"), "x")->StatusCode, 407);
    // Both refusals came from the proxy; neither server saw a request.
    EXPECT_EQ(server.RequestCount("/p") + tls.RequestCount("/p"), 0u);

    client.Init("App", "1", proxy.Address(), "jean", "s3cret", true, true);
    auto plain = client.PostAvecContent(server.Url("/p"), "corps");
    EXPECT_EQ(plain->StatusCode, 200);
    // The handler sends no line break; the CRLF at the end is added on the client side when the
    // body is read as text.
    EXPECT_EQ(plain->Body.Text(), "passé:corps\r\n");
    // A client created afterwards copies proxy and credentials, tunnels included.
    TWebClient later;
    auto tunneled = later.PostAvecContent(tls.Url("/p"), "tls");
    EXPECT_EQ(tunneled->StatusCode, 200);
    EXPECT_EQ(tunneled->Body.Text(), "passé:tls\r\n");
    // The CONNECT entry confirms that the HTTPS request went through a tunnel in the proxy and not
    // around it.
    EXPECT_TRUE(proxy.Log().contains("CONNECT"));
    net::THTTPClient::SetCABundle(saved);
}

TEST_F(Proxy, ClientsCreatedWhileTheMainThreadReinitialises)
{
    // Init publishes only these two sets during the test, and they differ in every field. A client
    // that equals neither has copied a mixture of both.
    const net::TProxySettings a{"proxy-a", 1111, "ua", "pa", "http"};
    const net::TProxySettings b{"proxy-b", 443, "ub", "pb", "https"};
    TWebClient shared;
    // Done before the threads start, so no worker can see settings left from earlier.
    shared.Init("App", "1", "proxy-a:1111", "ua", "pa", true, true);
    std::atomic<bool> stop{false};
    std::atomic<int> created{0}, mixed{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            while (!stop) {
                TWebClient client;
                const auto &seen = client.ClientWeb().Proxy();
                if (!(seen == a) && !(seen == b))
                    ++mixed;
                ++created;
            }
        });
    }
    // Runs until there have been 400 calls to Init and 400 new clients, so that neither side
    // finishes before the other has really worked.
    for (int i = 0; created < 400 || i < 400; ++i) {
        if (i % 2)
            shared.Init("App", "1", "proxy-a:1111", "ua", "pa", true, true);
        else
            shared.Init("App", "1", "proxy-b:443", "ub", "pb", true, true);
    }
    // The workers loop until this is set, so the joins would never return without it.
    stop = true;
    for (auto &w : workers)
        w.join();
    EXPECT_EQ(mixed, 0);
    EXPECT_GE(created, 400);
}

TEST_F(Proxy, SharedClientIsOneAndItsInitReachesLaterClients)
{
    TWebClient &shared = SharedWebClient();
    EXPECT_EQ(&shared, &SharedWebClient());
    shared.Init("ZELSInstall", "1.2.3.4", "relais:8080", "u", "p", true, true);
    TWebClient worker;
    // The extra parentheses are required: the macro would otherwise split its arguments at the
    // commas inside the braces.
    EXPECT_EQ(worker.ClientWeb().Proxy(), (net::TProxySettings{"relais", 8080, "u", "p", "http"}));
    // The application name is put in upper case after the "ZEL/" prefix and followed by the
    // version.
    EXPECT_EQ(shared.ClientWeb().UserAgent(), "ZEL/ZELSINSTALL 1.2.3.4");
}
