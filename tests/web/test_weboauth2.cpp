/*
 * Exercises the client that keeps a user signed in to a web API: it signs in through the browser,
 * stores the tokens protected, and later reuses, refreshes or revokes them. The fixture supplies a
 * fake provider, editable settings and the stored values, so a second client object in a test
 * stands for another run of the program. Connecting tries the stored token first, then a refresh,
 * then the sign-in window if the second argument of ConnectUser allows it. Tests steer that path
 * by making the provider reject tokens, shorten their life or answer wrongly, and count the
 * requests it received.
 */
#include "web/GlobalWeb.OAuth2.h"

#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalIdentiteApp.h"
#include "foundation/GlobalTraces.h"
#include "platform/os/ProtectedData.h"
#include "platform/os/Registry.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/DateTime.h"
#include "tests/support/expect_raises.h"
#include "tests/support/sandbox.h"
#include "tests/web/debug_trace.h"
#include "tests/web/token_client_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>
#include <cstring>

namespace {

using Fault = zeltest::FakeOAuthProvider::Fault;

TEST_F(TokenClient, SignsInOnceAndKeepsTheTokensProtected)
{
    TClientTest client;
    // True allows the sign-in window, which is needed here because nothing is stored yet.
    ASSERT_TRUE(client.ConnectUser("https://api.faux.example/v1", true));
    EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('|').toStdString();
    EXPECT_TRUE(fProvider.Issued(client.AccessToken().toStdString()));
    EXPECT_EQ(client.GetCustomHeaderValue("Authorization"), "Bearer " + client.AccessToken());
    EXPECT_EQ(fProvider.LastChallengeMethod(), "S256");

    // Stored protected: Base64 of a tagged value that does not hold the token's text.
    for (const QString name : {"access_token", "refresh_token", "id_token"}) {
        // The tag sits on the raw bytes, so the Base64 layer has to come off before the test for
        // protection.
        const QByteArray bytes = QByteArray::fromBase64(Stored(name).toLatin1());
        EXPECT_TRUE(os::IsProtectedData(bytes)) << name.toStdString();
        EXPECT_FALSE(Stored(name).contains(client.AccessToken()));
    }
    // 3600 s less a minute, as local time.
    const double minutes = (client.TokenExpiresAt() - rtl::Now()) * 24 * 60;
    // Times are counted in days, hence the factor 24 * 60. 3600 s is 60 minutes, less one of
    // margin gives 59, and 0.1 leaves six seconds for the test to run.
    EXPECT_NEAR(minutes, 59, 0.1);

    // Another client (another run) shares the sign-in: the user information accepts it.
    fProvider.Server().ClearRequests();
    TClientTest other;
    EXPECT_TRUE(other.ConnectUser("https://api.faux.example/v1", false));
    EXPECT_EQ(other.AccessToken(), client.AccessToken());
    // One question to the user-information endpoint is enough to accept the stored token, and the
    // token endpoint is left alone.
    EXPECT_EQ(fProvider.Server().RequestCount("/userinfo"), 1u);
    EXPECT_EQ(TokenRequests(), 0u);
    EXPECT_TRUE(other.AccessTokenEstValid());
    EXPECT_TRUE(other.RefreshTokenEstValid());
    EXPECT_EQ(other.RecupererInfosToken("email"), "u1@example.test");
    EXPECT_EQ(other.RecupererInfosToken("alg"), "none"); // the header is searched first
    EXPECT_EQ(other.RecupererInfosToken("absent"), "");
}

TEST_F(TokenClient, ARejectedOrExpiredTokenIsRefreshed)
{
    TClientTest client;
    ASSERT_TRUE(client.ConnectUser("u", true));
    const QString first = client.AccessToken();

    // The stored token has not expired, but the provider now turns it down, which must lead to a
    // refresh without a window.
    fProvider.UserInfoAccepts = false;
    TClientTest rejected;
    EXPECT_TRUE(rejected.ConnectUser("u", false));
    EXPECT_NE(rejected.AccessToken(), first);
    // One request exchanged the code at sign-in, the other made the refresh.
    EXPECT_EQ(TokenRequests(), 2u);

    // Without a user-information endpoint an unexpired token is simply used.
    Param("UserInfoEndPoint", QString());
    fProvider.Server().ClearRequests();
    TClientTest trusted;
    EXPECT_TRUE(trusted.ConnectUser("u", false));
    EXPECT_EQ(fProvider.Server().Requests().size(), 0u);

    // A reply without expires_in expires a minute ago: the next connection refreshes.
    fProvider.ExpiresIn = -1;
    TClientTest expiring;
    ASSERT_TRUE(expiring.ConnectUser("u", false)); // still valid from before
    // Rejecting the token and restoring the endpoint are both needed to force a refresh, because
    // an unexpired token with no endpoint to ask would simply be used again.
    fProvider.UserInfoAccepts = false;
    Param("UserInfoEndPoint", fProvider.UserInfoUrl());
    ASSERT_TRUE(expiring.ConnectUser("u", false)); // refreshed; the new one lacks expires_in
    // The connection succeeded, yet the token already counts as expired: a lifetime of 0 less the
    // minute of margin lies in the past.
    EXPECT_FALSE(expiring.AccessTokenEstValid());
    fProvider.Server().ClearRequests();
    TClientTest next;
    EXPECT_TRUE(next.ConnectUser("u", false));
    // Expiry is checked first, so an expired token goes straight to the refresh without asking the
    // user-information endpoint.
    EXPECT_EQ(fProvider.Server().RequestCount("/userinfo"), 0u);
    EXPECT_EQ(TokenRequests(), 1u);
}

TEST_F(TokenClient, RefusedRefreshes)
{
    TClientTest client;
    ASSERT_TRUE(client.ConnectUser("u", true));
    const QString stored = Stored("refresh_token");
    // Rejecting the access token makes each connection below depend on the refresh.
    fProvider.UserInfoAccepts = false;

    // 200 that is not JSON: nothing shown, nothing signed out.
    fProvider.Faults = Fault::TokenNotJson;
    TClientTest notJson;
    EXPECT_FALSE(notJson.ConnectUser("u", false));
    EXPECT_TRUE(Boxes().isEmpty());
    // A failed refresh leaves the stored token as it was and revokes nothing, so a later
    // connection can still try it.
    EXPECT_EQ(Stored("refresh_token"), stored);
    EXPECT_TRUE(fProvider.Revoked().empty());

    // 400: the same; with the sign-in window allowed, the user signs in again.
    fProvider.Faults = Fault::TokenStatus400;
    TClientTest refused;
    EXPECT_FALSE(refused.ConnectUser("u", false));
    fProvider.Faults = Fault::None;
    fProvider.UserInfoAccepts = true;
    fProvider.Faults = Fault::None;
    TClientTest again;
    fProvider.UserInfoAccepts = false;
    EXPECT_TRUE(again.ConnectUser("u", true));
    EXPECT_NE(Stored("refresh_token"), stored);
}

TEST_F(TokenClient, AFailedSignInWithATextSignsOutAndShowsIt)
{
    TClientTest client;
    ASSERT_TRUE(client.ConnectUser("u", true));
    // A sign-in that cannot start reports its text: signed out, revoked, shown.
    Param("AutoriseEndPoint", QString());
    // Together these close the two earlier ways in: the stored token is rejected and its refresh
    // gets a 400. That leaves the window, which cannot open without its URL.
    fProvider.UserInfoAccepts = false;
    fProvider.Faults = Fault::TokenStatus400;
    TClientTest failing;
    EXPECT_FALSE(failing.ConnectUser("u", true));
    EXPECT_EQ(Boxes(), QStringList{"error=UrlAuthentification est obligatoire"});
    EXPECT_EQ(Stored("access_token"), "");
    EXPECT_EQ(Stored("refresh_token"), "");
    // The expiry goes with the tokens; left behind, it would describe a token that is no longer
    // stored.
    EXPECT_FALSE(HasExpiry());
    // One revocation for the access token and one for the refresh token.
    EXPECT_EQ(fProvider.Revoked().size(), 2u);
}

TEST_F(TokenClient, DisconnectRevokesBothAndClearsTheCacheFolder)
{
    TClientTest client;
    ASSERT_TRUE(client.ConnectUser("u", true));
    // Both tokens are copied now because disconnecting erases them from the client.
    const std::string access = client.AccessToken().toStdString();
    const std::string refresh = client.RefreshToken().toStdString();
    const QString cache = client.CreerWebAuthent()->RecupererRepertoireCache();
    // A subfolder makes the cache non-empty, so the removal has to be recursive to succeed.
    ASSERT_TRUE(QDir().mkpath(cache + "/Default"));

    client.DisconnectUser();
    // The access token is revoked first, then the refresh token, each sent with its kind.
    EXPECT_EQ(fProvider.Revoked(), (std::vector<std::string>{"access_token:" + access, "refresh_token:" + refresh}));
    EXPECT_FALSE(QFileInfo::exists(cache));
    EXPECT_EQ(Stored("access_token"), "");
    EXPECT_FALSE(HasExpiry());
    EXPECT_EQ(client.GetCustomHeaderValue("Authorization"), "");
    EXPECT_FALSE(client.AccessTokenEstValid());

    // With a logout page the browser goes there instead.
    ASSERT_TRUE(client.ConnectUser("u", true));
    Param("LogOutEndPoint", fProvider.LogoutUrl());
    Param("LogOutCallBackURL", fProvider.LogoutDoneUrl());
    // The stored tokens are enough here, so the window is not allowed.
    ASSERT_TRUE(client.ConnectUser("u", false));
    // Pages completed by the earlier sign-ins are forgotten, which leaves the logout page alone in
    // the list.
    fEngine.Log().Completed.clear();
    client.DisconnectUser();
    EXPECT_EQ(fEngine.Log().Completed, QStringList{fProvider.Server().Url("/logged-out?bye=1")});
    // The logout page does not replace the revocation: two from the first disconnection and two
    // from this one make four.
    EXPECT_EQ(fProvider.Revoked().size(), 4u);
}

TEST_F(TokenClient, EarlierPlainValuesStillRead)
{
    TClientTest client;
    ASSERT_TRUE(client.ConnectUser("u", true));
    // Base64 of the bare token in 76-character lines, as earlier versions wrote it.
    const QString refresh = client.RefreshToken();
    QString lines = QString::fromLatin1(refresh.toUtf8().toBase64());
    // The step is 78 because each break adds two characters. The first goes in at 76 and fills 76
    // and 77, the next line runs from 78 to 153, and the second break goes in at 154.
    for (int at = 76; at < lines.size(); at += 78)
        lines.insert(at, "\r\n");
    // A token too short to need a break would leave the reading of split lines untested.
    ASSERT_GT(lines.size(), 80);
    Store("refresh_token", lines);
    TClientTest reader;
    // The settings are loaded before the tokens.
    ASSERT_TRUE(reader.Charger());
    EXPECT_TRUE(reader.ChargerJetons());
    EXPECT_EQ(reader.RefreshToken(), refresh);
}

TEST_F(TokenClient, ProviderParameterFaults)
{
    // A name made of a space counts as no name.
    TWebClient_OAuth2 unnamed(" ");
    EXPECT_TRUE(RaisesWithMessage<rtl::Exception>(
        [&] { unnamed.ConnectUser("u", true); },
        "Impossible d'initialiser le client Web Oauth 2, le nom du fournisseur d'API, n'a pas été initialiser."));

    TClientTest client;
    Param("SendCredentialMethod", QString());
    EXPECT_TRUE(RaisesWithMessage<rtl::Exception>(
        [&] { client.ConnectUser("u", true); },
        "GlobalEnum.TEnumHelper : La valeur \"\" de l'énumeration \"TWebSendCredentialMethod\" n'a pas été trouvée."));
    // The first fault is repaired so that the next call gets as far as the second one.
    Param("SendCredentialMethod", "SecretInPost");
    // Booleans are read by their exact name: "True" is known, "true" is not.
    Param("AvecState", "true");
    EXPECT_TRUE(RaisesWithMessage<rtl::Exception>(
        [&] { client.ConnectUser("u", true); },
        "GlobalEnum.TEnumHelper : La valeur \"true\" de l'énumeration \"Boolean\" n'a pas été trouvée."));
    // AvecState still holds its bad value, so this message also shows that the registry key is
    // checked before that setting is read.
    Param("CleRegistre", QString());
    EXPECT_TRUE(RaisesWithMessage<rtl::Exception>([&] { client.ConnectUser("u", true); },
                                                  "La clé de registre pour Faux n'a été pas définie."));
    // With no settings at all the general message appears, ahead of those about a single setting.
    fService.SetParams(QJsonObject());
    EXPECT_TRUE(RaisesWithMessage<rtl::Exception>(
        [&] { client.ConnectUser("u", true); },
        "Connection à Faux impossible, impossible de lire les paramètres de la fonctionnalités."));
    // Disconnecting reads the settings too, and fails in the same way without them.
    EXPECT_TRUE(RaisesWithMessage<rtl::Exception>(
        [&] { client.DisconnectUser(); },
        "Connection à Faux impossible, impossible de lire les paramètres de la fonctionnalités."));
}

TEST(TokenClaims, JwtClaimsAndEnumerationNames)
{
    // The example of RFC 7519 (exp 1300819380, long past).
    const QString rfc = "eyJ0eXAiOiJKV1QiLA0KICJhbGciOiJIUzI1NiJ9."
                        "eyJpc3MiOiJqb2UiLA0KICJleHAiOjEzMDA4MTkzODAsDQogImh0dHA6Ly9leGFtcGxlLmNvbS9pc19yb290Ijp0cnVlfQ."
                        "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
    // Claims come back as text whatever their JSON type. The number keeps all ten digits, with no
    // exponent, and the boolean becomes "true".
    EXPECT_EQ(TWebClient_OAuth2::LireInfoJeton(rfc, "exp"), "1300819380");
    EXPECT_EQ(TWebClient_OAuth2::LireInfoJeton(rfc, "iss"), "joe");
    // The name is looked up whole; its dots and slashes do not form a path.
    EXPECT_EQ(TWebClient_OAuth2::LireInfoJeton(rfc, "http://example.com/is_root"), "true");
    // A token that is not a readable JWT gives an empty claim and no exception, since a provider
    // may issue opaque tokens.
    EXPECT_EQ(TWebClient_OAuth2::LireInfoJeton("opaque-token", "exp"), "");
    EXPECT_EQ(TWebClient_OAuth2::LireInfoJeton("a.b", "exp"), "");

    EXPECT_EQ(TEnumHelper::TypeIdentification("ImpliciteGrant"), TTypeIdentificationOAuth2::ImpliciteGrant);
    EXPECT_EQ(TEnumHelper::ModePKCE("pkceBasic"), TWebModePKCE::pkceBasic);
    EXPECT_TRUE(TEnumHelper::Booleen("True"));
    EXPECT_EQ(TEnumHelper::Nom(TWebSendCredentialMethod::SecretInBasicHeader), "SecretInBasicHeader");
    // Names must match exactly, case included; an unknown one raises and does not fall back to a
    // default.
    EXPECT_THROW(TEnumHelper::ModePKCE("PKCEBASIC"), rtl::Exception);
}

TEST_F(TokenClient, RefreshTokenValidityFollowsItsExpClaim)
{
    TClientTest client;
    ASSERT_TRUE(client.ConnectUser("u", true));
    EXPECT_TRUE(client.RefreshTokenEstValid());
    // Three tokens that give no future expiry: one expired in 2011, one without an exp claim and
    // one that is not a JWT. All count as not valid, so a false result does not prove that the
    // provider would refuse the token.
    for (const std::string &refresh : {zeltest::FakeOAuthProvider::Jwt(R"({"exp":1300819380})"),
                                       zeltest::FakeOAuthProvider::Jwt(R"({"sub":"x"})"), std::string("opaque")}) {
        // The value is written in the form the client stores, protected and then Base64. The same
        // client object gives a new answer afterwards, so the check reads the store and not a copy
        // in memory.
        Store("refresh_token", QString::fromLatin1(os::ProtectData(QByteArray::fromStdString(refresh)).toBase64()));
        EXPECT_FALSE(client.RefreshTokenEstValid()) << refresh;
    }
}

TEST_F(TokenClient, ExpiryHoldsAcrossTheAutumnClockChange)
{
    // Paris, 25 October 2026: 03:00 summer time becomes 02:00 winter time at 01:00 UTC.
    const QDateTime signIn = QDateTime(QDate(2026, 10, 25), QTime(0, 50), Qt::UTC);
    {
        // The block ends this clock before validAt sets its own. Sign-in is at 02:50 Paris summer
        // time.
        rtl::ScopedClock clock(signIn);
        TClientTest client;
        ASSERT_TRUE(client.ConnectUser("u", true)); // 3600 s: expires 01:49 UTC
    }
    // A new client at each moment has only the stored expiry to go by.
    auto validAt = [](int hour, int minute) {
        rtl::ScopedClock clock(QDateTime(QDate(2026, 10, 25), QTime(hour, minute), Qt::UTC));
        TClientTest client;
        return client.Charger() && client.AccessTokenEstValid();
    };
    // 01:30 UTC reads 02:30 on a Paris clock, earlier than the 02:50 of the sign-in, although 40
    // minutes have passed.
    EXPECT_TRUE(validAt(1, 30));
    // One minute after the 01:49 UTC expiry.
    EXPECT_FALSE(validAt(1, 50));
    // Wall-clock arithmetic would keep it an hour longer (03:49 local is 02:49 UTC).
    EXPECT_FALSE(validAt(2, 30));
}

} // namespace

namespace {

TEST_F(TokenClient, AnExpiredTokenIsRenewedBeforeARequestGoesOut)
{
    // The endpoint returns the Authorization header it received, so the body shows which token
    // really went out.
    fProvider.Server().On("GET", "/api/items", [](const httplib::Request &req, httplib::Response &res) {
        res.set_content(req.get_header_value("Authorization"), "text/plain");
    });
    TClientTest client;
    fProvider.ExpiresIn = 30; // already past its minute of margin
    ASSERT_TRUE(client.ConnectUser("u", true));
    // Kept for comparison, because the request below replaces the client's token.
    const QString expired = client.AccessToken();
    // The renewed token needs a normal life, or it too would count as expired at the last check.
    fProvider.ExpiresIn = 3600;
    const auto answer = client.Get(fProvider.Server().Url("/api/items"));
    EXPECT_NE(client.AccessToken(), expired);
    // The single answer carries the new token, so the renewal came before the request was sent.
    EXPECT_EQ(answer->Body.Text().trimmed(), "Bearer " + client.AccessToken());
    EXPECT_TRUE(client.AccessTokenEstValid());
}

TEST_F(TokenClient, TokensNeverReachTheTrace)
{
    ScopedDebugTrace trace(QStringLiteral("TraceOAuth"));
    // With debug mode off nothing would be traced, and the checks for absent secrets would pass
    // without proving anything.
    ASSERT_TRUE(ModeDebugActif());

    TClientTest client;
    ASSERT_TRUE(client.ConnectUser("u", true));
    // Copied before the disconnection clears them, to be searched for in the trace at the end.
    const QString access = client.AccessToken();
    const QString refresh = client.RefreshToken();
    // The revocation refused with a body that echoes the token.
    fProvider.Server().On("POST", "/revoke", [](const httplib::Request &req, httplib::Response &res) {
        res.status = 400;
        // Echoing the token puts it in the error reply, where tracing the body as received would
        // reveal it.
        res.set_content("{\"error\":\"invalid_request\",\"token\":\"" + req.get_param_value("token") + "\"}",
                        "application/json");
    });
    client.DisconnectUser();
    // A wrong state traces the URL, with its code.
    fProvider.Faults = Fault::WrongState;
    EXPECT_FALSE(client.ConnectUser("u", true));

    const QString log = ScopedDebugTrace::AllTraces();
    // These two texts show that both failures were really traced, which gives the absence checks
    // below their meaning.
    EXPECT_TRUE(log.contains("TWebClientAPI_OAuth2.RevokeToken")) << log.toStdString();
    EXPECT_TRUE(log.contains("State différent de celui envoyé")) << log.toStdString();
    EXPECT_FALSE(log.contains("code-")) << log.toStdString();
    // The tokens come from the first sign-in; the client secret belongs to the provider's settings
    // and must stay out of the trace as well.
    for (const QString &secret : {access, refresh, QString::fromStdString(fProvider.ClientSecret)})
        EXPECT_FALSE(log.contains(secret)) << secret.toStdString();
}

} // namespace
