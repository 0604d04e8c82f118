/*
 * Gives each token-client test its own registry file and key file by pointing two environment
 * variables into a numbered sandbox folder before the test body runs. Tests set the provider's
 * parameters through the fake service, drive the client's steps through TClientTest, then check
 * the outcome through static helpers that open the registry afresh on each call.
 */
#pragma once
// The token client's fixture: a provider-parameters service, the registry and the key file
// in a fresh folder of the sandbox per test, on top of the sign-in fixture.
#include "web/GlobalWeb.OAuth2.h"

#include "platform/os/Registry.h"
#include "platform/rtl/Application.h"
#include "tests/support/fake_provider_params.h"
#include "tests/support/sandbox.h"
#include "tests/web/oauth_fixture.h"

namespace {

// The last part repeats the provider name that SetUp passes to ProviderParams, so the two change
// together.
const QString Cle = QStringLiteral("\\Software\\ZEL\\FauxFournisseur");

// Exposes the protected steps the tests drive.
class TClientTest : public TWebClient_OAuth2 {
public:
    TClientTest() : TWebClient_OAuth2(QStringLiteral("Faux")) {}
    using TWebClient_OAuth2::ChargerJetons;
    using TWebClient_OAuth2::CreerWebAuthent;
    // The provider's parameters only, without signing in.
    bool Charger() { return ChargerParamsFournisseur(QStringLiteral("u"), true); }
};

class TokenClient : public OAuthFixture {
protected:
    void SetUp() override
    {
        // Static because each test gets a new fixture object: the count goes on, giving oauth2-1,
        // oauth2-2 and so on within one process.
        static int counter = 0;
        const QString folder = zeltest::SandboxRoot() + QStringLiteral("/oauth2-%1").arg(++counter);
        qputenv("ZEL_REGISTRY_HKCU", (folder + "/HKCU.reg").toLocal8Bit());
        qputenv("ZEL_PROTECTED_DATA_KEY", (folder + "/key/protected-data.key").toLocal8Bit());
        fService.SetParams(fProvider.ProviderParams("FauxFournisseur", "openid\r\noffline_access"));
    }
    void TearDown() override
    {
        for (const char *name : {"ZEL_REGISTRY_HKCU", "ZEL_PROTECTED_DATA_KEY"})
            qunsetenv(name);
    }
    void Param(const QString &name, const QString &value) { fService.Param(name, value); }
    // A key that cannot be opened reads as "<no key>", so a test can tell it from an empty value.
    static QString Stored(const QString &name)
    {
        os::TRegistry registry;
        registry.SetRootKey(os::HKEY_CURRENT_USER);
        return registry.OpenKeyReadOnly(Cle) ? registry.ReadString(name) : QString("<no key>");
    }
    static bool HasExpiry()
    {
        os::TRegistry registry;
        registry.SetRootKey(os::HKEY_CURRENT_USER);
        return registry.OpenKeyReadOnly(Cle) && registry.ValueExists("expire_at");
    }
    static void Store(const QString &name, const QString &value)
    {
        os::TRegistry registry;
        registry.SetRootKey(os::HKEY_CURRENT_USER);
        // A failed ASSERT returns from Store only; the calling test is marked as failed but runs
        // on.
        ASSERT_TRUE(registry.OpenKey(Cle, true));
        registry.WriteString(name, value);
    }
    size_t TokenRequests() { return fProvider.Server().RequestCount("/token"); }

    zeltest::FakeProviderParamsService fService;
};

} // namespace
