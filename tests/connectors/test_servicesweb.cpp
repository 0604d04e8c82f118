// What the web connectors take from the web access: the token-keeping client signing in
// through the maker's provider parameters and the browser, its navigation hook, and the
// bearer token on every call to a connector's API.
#include "connectors/GlobalLiaisonPlugs.h"
#include "tests/support/fake_api_server.h"
#include "tests/support/fake_provider_params.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/sandbox.h"
#include "tests/web/oauth_fixture.h"
#include "web/GlobalWeb.OAuth.h"
#include "web/GlobalWeb.OAuth2.h"

#include <QJsonObject>

namespace {

// A connector's client as the web connectors build theirs: it watches the sign-in
// browser's navigations for a value the provider puts in an address.
class TClientConnecteur : public TWebClient_OAuth2 {
public:
    TClientConnecteur() : TWebClient_OAuth2(QStringLiteral("Connecteur")) {}
    QStringList Navigations;

protected:
    void BeforeNavigateAuthentification(TWebAuthent &sender, QString &url, QString &method, rtl::TStrings &headers,
                                        QByteArray &content) override
    {
        Navigations << url;
        TWebClient_OAuth2::BeforeNavigateAuthentification(sender, url, method, headers, content);
    }
};

class ServicesWeb : public OAuthFixture {
protected:
    void SetUp() override
    {
        static int compteur = 0;
        const QString dossier = zeltest::SandboxRoot() + QStringLiteral("/services-%1").arg(++compteur);
        qputenv("ZEL_REGISTRY_HKCU", (dossier + "/HKCU.reg").toLocal8Bit());
        qputenv("ZEL_PROTECTED_DATA_KEY", (dossier + "/cle/protected-data.key").toLocal8Bit());
        fParams.SetParams(fProvider.ProviderParams("Connecteur", "openid"));
        fApi.Route("GET", "/v1/companies", [this](const httplib::Request &q, int &status) {
            const std::string auth = q.get_header_value("Authorization");
            const bool ok = auth.rfind("Bearer ", 0) == 0 && fProvider.Issued(auth.substr(7));
            status = ok ? 200 : 401;
            return ok ? std::string(R"({"companies":[{"id":123}]})") : std::string(R"({"error":"unauthorized"})");
        });
    }
    void TearDown() override
    {
        qunsetenv("ZEL_REGISTRY_HKCU");
        qunsetenv("ZEL_PROTECTED_DATA_KEY");
    }

    zeltest::FakeProviderParamsService fParams;
    zeltest::FakeApiServer fApi{zeltest::LoopbackServer::Mode::Https};
};

TEST_F(ServicesWeb, SignInThenEveryCallCarriesTheBearerToken)
{
    TClientConnecteur client;
    ASSERT_TRUE(client.ConnectUser(fApi.Url("/v1"), true)) << Boxes().join('|').toStdString();
    EXPECT_TRUE(Boxes().isEmpty());
    EXPECT_EQ(client.GetValeurFournisseurParams("ClientId"), QString::fromStdString(fProvider.ClientId));
    EXPECT_TRUE(client.GetValeurFournisseurParams("Absent").isEmpty());
    // The hook saw the authorization page first.
    ASSERT_FALSE(client.Navigations.isEmpty());
    EXPECT_TRUE(client.Navigations.front().startsWith(fProvider.AuthorizeUrl())) << client.Navigations.front().toStdString();

    client.SetDebutURL(fApi.Url("/v1"));
    for (int appel = 0; appel < 2; ++appel) {
        const auto reponse = client.Get("/companies");
        EXPECT_EQ(reponse->StatusCode, 200);
        EXPECT_TRUE(reponse->Body.Text().contains("\"id\":123"));
    }
    EXPECT_EQ(fApi.RequestCount("/v1/companies"), 2u);

    // The client keeps its own token on every request: a bearer set by hand does not stay.
    client.SetCredentialWithToken("perime");
    EXPECT_EQ(client.Get("/companies")->StatusCode, 200);
    // The API's refusal reaches the connector as its status.
    fApi.Inject("/v1/companies", zeltest::FakeApiServer::Fault::StatusCode(401));
    EXPECT_EQ(client.Get("/companies")->StatusCode, 401);
    // A server cut answers -1 with a message rather than raising.
    fApi.Inject("/v1/companies", zeltest::FakeApiServer::Fault::CutMidway());
    const auto coupe = client.Get("/companies");
    EXPECT_EQ(coupe->StatusCode, -1);
    EXPECT_FALSE(coupe->StatusMessage.isEmpty());
}

TEST_F(ServicesWeb, WithoutTheBrowserNoSignIn)
{
    TClientConnecteur client;
    EXPECT_FALSE(client.ConnectUser(fApi.Url("/v1"), false));
    EXPECT_TRUE(client.Navigations.isEmpty());
    EXPECT_TRUE(client.AccessToken().isEmpty());
    EXPECT_EQ(fApi.RequestCount("/v1/companies"), 0u);
}

} // namespace
