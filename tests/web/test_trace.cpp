/*
 * Checks that a client with its trace switched on logs its requests with the secrets masked.
 * Requests go to a loopback server while a scoped trace is active, and the collected text is then
 * searched for what must and must not appear. The expected lines have the form "class.method :
 * URL", so the class name comes from the ClassName override.
 */
#include "web/GlobalWeb.h"
#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalIdentiteApp.h"
#include "foundation/GlobalTraces.h"
#include "platform/rtl/Application.h"
#include "tests/support/loopback_http.h"
#include "tests/support/sandbox.h"
#include "tests/web/debug_trace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The connectors' clients switch the trace on.
class TClientTrace : public TWebClient {
public:
    // The trace is chosen per client, so the subclass turns it on in its constructor, before any
    // request.
    TClientTrace() { SetAvecLog(true); }
    QString ClassName() const override { return QStringLiteral("TClientTrace"); }
};

} // namespace

TEST(WebTrace, OneLinePerRequestWithoutSecrets)
{
    ScopedDebugTrace trace(QStringLiteral("TraceWeb"));
    ASSERT_TRUE(ModeDebugActif());

    zeltest::LoopbackServer server;
    server.On("*", "/api", [](const httplib::Request &, httplib::Response &res) { res.set_content("{}", "application/json"); });
    {
        TClientTrace client;
        client.SetCredential("jean", "s3cret-basic");
        client.SetDebutURL(server.Url("/"));
        // One secret and one harmless parameter: only the value of access_token becomes "***",
        // while page=2 stays readable.
        const rtl::TStringList params(QStringList{"access_token=jeton-secret", "page=2"});
        EXPECT_EQ(client.Get("api", &params)->StatusCode, 200);
        EXPECT_EQ(client.PostAvecContent("api", "{\"password\":\"p\"}")->StatusCode, 200);
        rtl::TMemoryStream memory;
        EXPECT_TRUE(client.TelechargerFichierVersStream("api?client_secret=cs-secret", &memory));
        TWebClient silent; // the base class writes nothing
        silent.Get(server.Url("/api?silence=1"));
    }
    const QString log = ScopedDebugTrace::AllTraces();
    EXPECT_TRUE(log.contains("TClientTrace.Get : " + server.Url("/api?access_token=***&page=2"))) << log.toStdString();
    EXPECT_TRUE(log.contains("TClientTrace.PostAvecContent : " + server.Url("/api"))) << log.toStdString();
    EXPECT_TRUE(log.contains("TClientTrace.TelechargerFichierVersStream : " + server.Url("/api?client_secret=***")));
    // "Basic " would show that the Authorization header had been logged, and "silence" that the
    // base class client had written its URL.
    for (const char *secret : {"jeton-secret", "s3cret-basic", "cs-secret", "Basic ", "silence"})
        EXPECT_FALSE(log.contains(secret)) << secret;
}
