#include "web/GlobalWeb.h"
#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalIdentiteApp.h"
#include "foundation/GlobalTraces.h"
#include "platform/rtl/Application.h"
#include "tests/support/loopback_http.h"
#include "tests/support/sandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The connectors' clients switch the trace on.
class TClientTrace : public TWebClient {
public:
    TClientTrace() { SetAvecLog(true); }
    QString ClassName() const override { return QStringLiteral("TClientTrace"); }
};

QString TousLesLogs()
{
    QString text;
    const QDir folder(RecupererRepertoireLogs());
    for (const QString &name : folder.entryList(QDir::Files)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromLatin1(file.readAll());
    }
    return text;
}

} // namespace

TEST(WebTrace, OneLinePerRequestWithoutSecrets)
{
    const QString bin = zeltest::SandboxRoot() + "/trace/bin/";
    QDir().mkpath(bin);
    qputenv("ZEL_DOCUMENTS_DIR", (zeltest::SandboxRoot() + "/trace/Documents").toLocal8Bit());
    QFile::link(QCoreApplication::applicationFilePath(), bin + "TraceWeb");
    rtl::Application().SetExeName(bin + "TraceWeb");
    InitialiserInfosApplication();
    ViderCacheRepertoireDonnees();
    QFile ini(bin + "Traceweb.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Param]\r\nDebug=1\r\n");
    ini.close();
    ASSERT_TRUE(ModeDebugActif());

    zeltest::LoopbackServer server;
    server.On("*", "/api", [](const httplib::Request &, httplib::Response &res) { res.set_content("{}", "application/json"); });
    {
        TClientTrace client;
        client.SetCredential("jean", "s3cret-basic");
        client.SetDebutURL(server.Url("/"));
        const rtl::TStringList params(QStringList{"access_token=jeton-secret", "page=2"});
        EXPECT_EQ(client.Get("api", &params)->StatusCode, 200);
        EXPECT_EQ(client.PostAvecContent("api", "{\"password\":\"p\"}")->StatusCode, 200);
        rtl::TMemoryStream memory;
        EXPECT_TRUE(client.TelechargerFichierVersStream("api?client_secret=cs-secret", &memory));
        TWebClient silent; // the base class writes nothing
        silent.Get(server.Url("/api?silence=1"));
    }
    const QString log = TousLesLogs();
    EXPECT_TRUE(log.contains("TClientTrace.Get : " + server.Url("/api?access_token=***&page=2"))) << log.toStdString();
    EXPECT_TRUE(log.contains("TClientTrace.PostAvecContent : " + server.Url("/api"))) << log.toStdString();
    EXPECT_TRUE(log.contains("TClientTrace.TelechargerFichierVersStream : " + server.Url("/api?client_secret=***")));
    for (const char *secret : {"jeton-secret", "s3cret-basic", "cs-secret", "Basic ", "silence"})
        EXPECT_FALSE(log.contains(secret)) << secret;

    qunsetenv("ZEL_DOCUMENTS_DIR");
    rtl::Application().Reset();
    InitialiserInfosApplication();
    ViderCacheRepertoireDonnees();
}
