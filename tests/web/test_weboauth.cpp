/*
 * Exercises the OAuth sign-in code, from its text helpers up to whole sign-ins against a fake
 * provider. The flow tests share a fixture that holds one prepared TWebAuthent, a scripted browser
 * engine that logs what it is asked to do, and a list of the message boxes shown. A test changes
 * the settings first, then either runs a complete sign-in or builds the request and feeds
 * navigation events by hand. Building comes first in the manual tests, because it draws the state
 * and verifier the answer belongs to. Results are read from the reply object, the boxes and the
 * logs.
 */
#include "web/GlobalWeb.OAuth.h"

#include "tests/support/expect_raises.h"
#include "tests/web/oauth_fixture.h"

#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>
#include <set>

namespace {

using Answer = zeltest::FakeOAuthProvider::Answer;
using Fault = zeltest::FakeOAuthProvider::Fault;

TEST(OAuthHelpers, Rfc7636VectorAndVerifierShape)
{
    // This pair is the worked example of RFC 7636. The 32-byte SHA-256 digest gives 43 characters
    // of URL-safe Base64, with no '=' padding at the end.
    EXPECT_EQ(oauth::CodeChallengeS256("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    std::set<QString> seen;
    // Both start outside the expected range, so the first verifier replaces them.
    int shortest = 1000, longest = 0;
    for (int i = 0; i < 400; ++i) {
        const QString verifier = oauth::NouveauCodeVerifier();
        shortest = std::min<int>(shortest, verifier.size());
        longest = std::max<int>(longest, verifier.size());
        for (QChar c : verifier)
            ASSERT_TRUE(c.isLetterOrNumber() || QStringLiteral("-._~").contains(c)) << verifier.toStdString();
        seen.insert(verifier);
    }
    // RFC 7636 allows 43 to 128 characters; the generator is held to 127 at most.
    EXPECT_GE(shortest, 43);
    EXPECT_LE(longest, 127);
    // A set drops duplicates, so 400 entries mean that no two draws gave the same verifier.
    EXPECT_EQ(seen.size(), 400u);
}

TEST(OAuthHelpers, ParametersAreMatchedByWholeName)
{
    // Each row holds a trap. "error_code=42" ends in "code=42" but must not answer for "code";
    // "CODE" does answer, as case is ignored. "%2B" decodes to a plus while a bare "+" becomes a
    // space, so the two must not be decoded in the wrong order. A fragment after the query is cut
    // off, and a name without "=" gives an empty value.
    struct Row { const char *params, *name, *expected; } rows[] = {
        {"?error_code=42&code=real", "code", "real"},
        {"?error_code=42", "code", ""},
        {"?session_state=abc&state=xyz", "state", "xyz"},
        {"#access_token=a%2Bb&expires_in=x", "access_token", "a+b"},
        {"?CODE=up", "code", "up"},
        {"msg=un+deux%20trois", "msg", "un deux trois"},
        {"?code=c#frag", "code", "c"},
        {"?code", "code", ""},
    };
    for (const Row &row : rows)
        EXPECT_EQ(oauth::ExtraireValeurParametreURL(row.params, row.name), QString::fromUtf8(row.expected)) << row.params;
}

TEST(OAuthHelpers, JsonAndParameterConversions)
{
    // The pairs keep the order of the JSON text, where a QJsonObject would sort them as code, n,
    // o, state. The number loses nothing, the nested object stays compact JSON, and the values are
    // not percent-encoded.
    EXPECT_EQ(oauth::ConvertirJsonEnParams(R"({"code":"c1","state":"s","n":3,"o":{"a":1}})"),
              "code=c1&state=s&n=3&o={\"a\":1}");
    // Unreadable JSON gives an empty string, not an exception.
    EXPECT_EQ(oauth::ConvertirJsonEnParams("not json"), "");
    rtl::TStringList params(QStringList{"code=a\"b", QString::fromUtf8("name=é\n")});
    EXPECT_EQ(oauth::ConvertirParamsEnJson(params), "{\"code\":\"a\\\"b\",\"name\":\"\\u00e9\\u000a\"}");
}

class OAuthFlow : public OAuthFixture {
protected:
    void SetUp() override
    {
        // The name given here comes back as the last part of the browser's cache folder.
        PrepareSignIn(fAuth, QStringLiteral("OAuthTest"));
    }
    TWebAuthent fAuth;
};

TEST_F(OAuthFlow, AuthorizationRequestCarriesStateChallengeAndScopes)
{
    QString sentUrl, sentMethod;
    QByteArray sentBody;
    // The handler sees the request just as it is about to leave. It captures locals by reference
    // and stays set on fAuth, which outlives the test body, so fAuth must not build another
    // request once the body has ended.
    fAuth.OnBeforeAuthentRequest = [&](TWebAuthent &, QString &url, QString &method, rtl::TStrings &, QByteArray &body) {
        sentUrl = url;
        sentMethod = method;
        sentBody = body;
    };
    fAuth.OAuth2Option().TypeJeton = TTypeIdentificationOAuth2::CodeWithPKCE;
    fAuth.OAuth2Option().ModePKCE = TWebModePKCE::pkceSHA256;
    fAuth.ConstruireRequeteAuthent();
    EXPECT_EQ(sentMethod, "GET");
    EXPECT_TRUE(sentBody.isEmpty());
    // Scopes are joined with "+" and come last. The raw text is compared because QUrlQuery does
    // not turn "+" into a space.
    EXPECT_TRUE(sentUrl.endsWith("&scope=openid+offline+access")) << sentUrl.toStdString();
    const QUrlQuery query(QUrl(sentUrl).query());
    EXPECT_EQ(query.queryItemValue("client_id"), "client-1");
    EXPECT_EQ(query.queryItemValue("response_type"), "code");
    EXPECT_EQ(query.queryItemValue("redirect_uri", QUrl::FullyDecoded), fProvider.CallbackUrl());
    const QString state = query.queryItemValue("state");
    // Fifty ASCII letters and digits need no escaping in a URL, so the value in the query can be
    // compared directly with the one kept for checking the answer.
    EXPECT_EQ(state.size(), 50);
    EXPECT_EQ(state, fAuth.StateSend());
    // isLetterOrNumber alone would also accept letters such as é, hence the limit of 128.
    for (QChar c : state)
        EXPECT_TRUE(c.isLetterOrNumber() && c.unicode() < 128);
    // The challenge is recomputed from the verifier the object kept: the request shows the hash,
    // and the verifier stays back for the token request.
    EXPECT_EQ(query.queryItemValue("code_challenge"), oauth::CodeChallengeS256(fAuth.CodeVerifier()));
    EXPECT_EQ(query.queryItemValue("code_challenge_method"), "S256");

    // A second request draws a new state and verifier.
    const QString firstVerifier = fAuth.CodeVerifier();
    fAuth.ConstruireRequeteAuthent();
    EXPECT_NE(fAuth.StateSend(), state);
    EXPECT_NE(fAuth.CodeVerifier(), firstVerifier);

    // Posted: the parameters move to a form body; without state none is sent.
    fAuth.RequeteAuthent().Method = "POST";
    fAuth.OAuth2Option().AvecState = false;
    fAuth.OAuth2Option().Scopes.clear();
    fAuth.ConstruireRequeteAuthent();
    EXPECT_EQ(sentUrl, fProvider.AuthorizeUrl());
    EXPECT_FALSE(sentBody.startsWith('?'));
    // With the list of scopes cleared the parameter is still sent, with an empty value.
    EXPECT_TRUE(sentBody.endsWith("&scope=")) << sentBody.toStdString();
    EXPECT_FALSE(sentBody.contains("state="));
    // The state of the previous request is erased and not left behind.
    EXPECT_TRUE(fAuth.StateSend().isEmpty());
}

// One sign-in to try: the first five settings go to the client and the provider, and
// challengeMethod is what the provider should then have recorded, empty when no method was sent.
struct FlowRow {
    const char *name;
    TTypeIdentificationOAuth2 type;
    TWebModePKCE pkce;
    Answer answer;
    TWebRequeteSendUrlParamsIn tokenIn;
    TWebSendCredentialMethod credentials;
    const char *challengeMethod;
};

TEST_F(OAuthFlow, EveryGrantAndAnswerFormSignsIn)
{
    using T = TTypeIdentificationOAuth2;
    using S = TWebRequeteSendUrlParamsIn;
    using C = TWebSendCredentialMethod;
    // Every row fills all the settings because the same fAuth serves the whole loop and would
    // otherwise keep those of the row before. "PKCE plain" expects no method although a challenge
    // is sent, plain being the default in RFC 7636 when the method is absent.
    const FlowRow rows[] = {
        {"code, query, form", T::CodeGrant, TWebModePKCE::pkceBasic, Answer::Query, S::BodyAsURLEncoded, C::SecretInPost, ""},
        {"code, JSON body, basic", T::CodeGrant, TWebModePKCE::pkceBasic, Answer::Query, S::BodyAsJSON, C::SecretInBasicHeader, ""},
        {"code, URL params", T::CodeGrant, TWebModePKCE::pkceBasic, Answer::Query, S::URL, C::SecretInPost, ""},
        {"PKCE S256", T::CodeWithPKCE, TWebModePKCE::pkceSHA256, Answer::Query, S::BodyAsURLEncoded, C::SecretInPost, "S256"},
        {"PKCE plain", T::CodeWithPKCE, TWebModePKCE::pkceBasic, Answer::Query, S::BodyAsURLEncoded, C::SecretInPost, ""},
        {"code, form post", T::CodeGrant, TWebModePKCE::pkceBasic, Answer::FormPost, S::BodyAsURLEncoded, C::SecretInPost, ""},
        {"implicit, fragment", T::ImpliciteGrant, TWebModePKCE::pkceBasic, Answer::Fragment, S::BodyAsURLEncoded, C::SecretInPost, ""},
    };
    for (const FlowRow &row : rows) {
        SCOPED_TRACE(row.name);
        fAuth.OAuth2Option().TypeJeton = row.type;
        fAuth.OAuth2Option().ModePKCE = row.pkce;
        fAuth.OAuth2Option().SendCredentialMethod = row.credentials;
        fAuth.RequeteToken().SendUrlParamsIn = row.tokenIn;
        fProvider.Mode = row.answer;
        const TWebReponseAuthent reply = fAuth.AfficherAuthentification();
        ExpectSignedIn(reply);
        EXPECT_EQ(fProvider.LastChallengeMethod(), row.challengeMethod);
        // In plain mode the challenge is the verifier itself, so the two must be equal.
        if (row.type == T::CodeWithPKCE && row.pkce == TWebModePKCE::pkceBasic) {
            EXPECT_EQ(QString::fromStdString(fProvider.LastChallenge()), fAuth.CodeVerifier());
        }
        // The implicit grant gets its token in the fragment, without a call to the token endpoint.
        // The other grants end with that call, so their complete reply is the endpoint's JSON and
        // starts with a brace.
        if (row.type != T::ImpliciteGrant) {
            EXPECT_FALSE(reply.RefreshToken.isEmpty());
            EXPECT_EQ(reply.TokenType, "Bearer");
            EXPECT_TRUE(reply.ReponseComplete.startsWith('{'));
        }
    }
    EXPECT_EQ(fEngine.Log().Caption, "Authentification ...");
    EXPECT_GE(fEngine.Log().Cleared, 1);
    EXPECT_TRUE(fEngine.Log().CacheFolder.endsWith("/OAuthTest"));
}

// The cases live in the shared helper; this test supplies the prepared client they run on.
TEST_F(OAuthFlow, ProviderFaultsShowTheirBoxAndGiveAnEmptyResult) { ExpectProviderFaultsRefused(fAuth); }

TEST_F(OAuthFlow, MissingSettingsAreReportedInTheResult)
{
    // Each row spoils one setting of an otherwise complete client. A URL of two spaces counts as
    // missing. The third row sets no grant type yet expects the "code" text, so that grant is the
    // default.
    struct Row { std::function<void(TWebAuthent &)> change; const char *text; } rows[] = {
        {[](TWebAuthent &a) { a.RequeteAuthent().URL = "  "; }, "error=UrlAuthentification est obligatoire"},
        {[](TWebAuthent &a) { a.CallBackID = ""; }, "error=CallBackID est obligatoire"},
        {[](TWebAuthent &a) { a.RequeteToken().URL = ""; },
         "error=L'Url de verification du token est obligatoire en mode d'authentification \"code\"."},
        {[](TWebAuthent &a) { a.RequeteToken().URL = ""; a.OAuth2Option().TypeJeton = TTypeIdentificationOAuth2::CodeWithPKCE; },
         "error=L'Url de verification du token est obligatoire en mode d'authentification \"PKCE\"."},
    };
    for (const Row &row : rows) {
        // A new object for each row keeps one row's change out of the next.
        TWebAuthent auth;
        auth.RequeteAuthent().URL = fProvider.AuthorizeUrl();
        auth.RequeteToken().URL = fProvider.TokenUrl();
        auth.CallBackID = fProvider.CallbackUrl();
        row.change(auth);
        EXPECT_EQ(auth.AfficherAuthentification().ReponseComplete, row.text);
    }
    // Missing settings are found before the browser is asked for anything, and they are reported
    // as "error=" text in the reply, without a message box.
    EXPECT_TRUE(Boxes().isEmpty());
    EXPECT_TRUE(fEngine.Log().Requests.isEmpty());
}

TEST_F(OAuthFlow, OnlyTheCallbackItselfIsRead)
{
    fAuth.CallBackID = "https://app.example/cb";
    // Without a state check, a refusal below can come only from comparing addresses, and the
    // accepted answers need no state.
    fAuth.OAuth2Option().AvecState = false;
    fAuth.OAuth2Option().TypeJeton = TTypeIdentificationOAuth2::ImpliciteGrant;
    fAuth.ConstruireRequeteAuthent();
    // Each address differs from the callback in one part: a longer host, a longer path, another
    // scheme, another port, and a user name before "@" that hides the real host.
    for (const char *lookalike : {"https://app.example.org/cb#access_token=stolen", "https://app.example/cb-evil#access_token=stolen",
                                  "http://app.example/cb#access_token=stolen", "https://app.example:8443/cb#access_token=stolen",
                                  "https://app.example@evil.test/cb#access_token=stolen"}) {
        fAuth.DoNavigateComplete(lookalike);
        QString url = lookalike, method = "POST";
        QByteArray body = "access_token=posted";
        // The same address is tried as a posted answer, the other way a reply can arrive.
        fAuth.DoBeforeRequest(url, method, {}, body);
        // Landing with nothing after the address would bring out the posted body, had the call
        // above kept it.
        fAuth.DoNavigateComplete("https://app.example.org/cb");
    }
    // The callback repeated with nothing after it leaves the window open.
    fAuth.DoNavigateComplete("https://app.example/cb");
    EXPECT_TRUE(Boxes().isEmpty());
    EXPECT_TRUE(fAuth.ReponseAuthent().ReponseComplete.isEmpty());

    // Scheme and host match whatever their case. An expires_in that is not a number gives 0 and
    // does not spoil the sign-in.
    fAuth.DoNavigateComplete("HTTPS://APP.EXAMPLE/cb#access_token=abc&expires_in=x");
    EXPECT_TRUE(fAuth.ReponseAuthent().AuthentificationReussie);
    EXPECT_EQ(fAuth.ReponseAuthent().AccessToken, "abc");
    EXPECT_EQ(fAuth.ReponseAuthent().ExpiresIn, 0);

    // A posted answer is read though the landing URL carries nothing.
    fAuth.ConstruireRequeteAuthent();
    QString url = "https://app.example/cb", method = "POST";
    QByteArray body = "access_token=p%2Bq%26r&token_type=Bearer";
    // The post is seen first and remembered, and the landing that follows delivers it, so these
    // two calls must stay in this order.
    fAuth.DoBeforeRequest(url, method, {"Content-Type: application/x-www-form-urlencoded"}, body);
    fAuth.DoNavigateComplete("https://app.example/cb");
    // Pairs are split before decoding. Decoded first, "%26" would become "&" and cut the token to
    // "p+q".
    EXPECT_EQ(fAuth.ReponseAuthent().AccessToken, "p+q&r");
    // The complete reply holds decoded values, so splitting it again at "&" would not give back
    // the same token.
    EXPECT_EQ(fAuth.ReponseAuthent().ReponseComplete, "access_token=p+q&r&token_type=Bearer");
}

TEST_F(OAuthFlow, AnswerInAJsonParameter)
{
    fAuth.CallBackID = "https://app.example/cb";
    fAuth.CleReponseEnJSON = "result";
    fAuth.OAuth2Option().TypeJeton = TTypeIdentificationOAuth2::ImpliciteGrant;
    fAuth.ConstruireRequeteAuthent();
    // The state travels inside the JSON with the token. It is read after the request is built,
    // since each request draws a new one.
    const QString json = QStringLiteral("{\"access_token\":\"j1\",\"state\":\"%1\"}").arg(fAuth.StateSend());
    fAuth.DoNavigateComplete("https://app.example/cb?result=" + QString::fromLatin1(QUrl::toPercentEncoding(json)));
    EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('|').toStdString();
    EXPECT_EQ(fAuth.ReponseAuthent().AccessToken, "j1");
}

TEST_F(OAuthFlow, RefreshGivesNewTokensOrNothing)
{
    fProvider.Mode = Answer::Query;
    const TWebReponseAuthent first = fAuth.AfficherAuthentification();
    ASSERT_TRUE(first.AuthentificationReussie);

    // The refresh goes straight to the token endpoint with the token passed in, and success brings
    // an access token the provider knows as its own.
    const TWebReponseAuthent refreshed = fAuth.RafraichirToken(first.RefreshToken);
    EXPECT_TRUE(refreshed.AuthentificationReussie);
    EXPECT_NE(refreshed.AccessToken, first.AccessToken);
    EXPECT_TRUE(fProvider.Issued(refreshed.AccessToken.toStdString()));
    EXPECT_EQ(fProvider.Server().LastRequest().body.find("grant_type=refresh_token") != std::string::npos, true);

    // The old refresh token was spent: 400, nothing.
    TWebReponseAuthent refused = fAuth.RafraichirToken(first.RefreshToken);
    EXPECT_FALSE(refused.AuthentificationReussie);
    EXPECT_TRUE(refused.ReponseComplete.isEmpty());

    // 200 that is not JSON: nothing either, not the earlier reply with its tokens.
    fProvider.Faults = Fault::TokenNotJson;
    // The token used here comes from the successful refresh and is unspent, so the failure is due
    // to the reply alone.
    refused = fAuth.RafraichirToken(refreshed.RefreshToken);
    EXPECT_FALSE(refused.AuthentificationReussie);
    EXPECT_TRUE(refused.AccessToken.isEmpty());
    EXPECT_TRUE(refused.RefreshToken.isEmpty());
    EXPECT_TRUE(refused.ReponseComplete.isEmpty());
    EXPECT_TRUE(Boxes().isEmpty());
}

TEST_F(OAuthFlow, LogoutEndsAtItsUrl)
{
    // A logout without its URL raises an exception, unlike a sign-in, which reports missing
    // settings in its reply.
    EXPECT_TRUE(RaisesWithMessage<rtl::Exception>([&] { fAuth.Logout(true); }, "L'URL de Logout est obligatoire"));
    fAuth.RequeteLogOut = fProvider.LogoutUrl();
    fAuth.CallBackURLLogOut = fProvider.LogoutDoneUrl();
    fAuth.NettoyerCacheEtCookies = false;
    TWebResponse *answer = fAuth.Logout(true);
    ASSERT_NE(answer, nullptr);
    // The response body holds what followed the logout callback's address, query mark included.
    EXPECT_EQ(answer->Body.Text().trimmed(), "?bye=1");
    EXPECT_EQ(fEngine.Log().Cleared, 1);

    // The logout page does not lead to this address. The result is then a null pointer, which a
    // caller must test before reading the body.
    fAuth.CallBackURLLogOut = fProvider.Server().Url("/never");
    EXPECT_EQ(fAuth.Logout(false), nullptr);
}

} // namespace

namespace {

TEST(EmbeddedBrowserVersion, FromEightySixZeroSixSixteenOn)
{
    struct Row { const char *version; bool ok; } rows[] = {{"86.0.616.0", true}, {"86.0.615.99", false}, {"86.1.0.0", true},
                                                           {"87.0.0.0", true},   {"86.0.616", false},    {"", false},
                                                           {"86.0.x.0", false}};
    for (const Row &row : rows)
        EXPECT_EQ(net::EmbeddedBrowserCompatible(row.version), row.ok) << row.version;
}

TEST_F(OAuthFlow, WithoutAnEngineARequiredBrowserIsReported)
{
    // An engine with a name and no functions stands for a missing library. The call hands back the
    // previous engine, which has to be restored because the setting reaches beyond this test.
    const net::TEmbeddedBrowserEngine scripted = net::SetEmbeddedBrowserEngine({"libQt6WebEngineCore.so.6", {}, {}});
    fAuth.AuthentAvecEdgeObligatoire = true;
    const TWebReponseAuthent reply = fAuth.AfficherAuthentification();
    net::SetEmbeddedBrowserEngine(scripted);
    EXPECT_FALSE(reply.AuthentificationReussie);
    EXPECT_TRUE(reply.ReponseComplete.isEmpty());
    // The engine's name goes into the message. This failure shows a box and leaves the reply
    // empty.
    EXPECT_EQ(Boxes(), QStringList{"La DLL libQt6WebEngineCore.so.6 n'est pas présente sur votre système.\r\n"
                                   "L'authentification ne peut se faire."});
}

TEST_F(OAuthFlow, TheBrowserProfileFolderIsPrivate)
{
    ASSERT_TRUE(fAuth.AfficherAuthentification().AuthentificationReussie);
    const QFileInfo folder(fEngine.Log().CacheFolder);
    EXPECT_TRUE(folder.isDir());
    // The mask keeps the group and other bits, so an empty result means that nobody but the owner
    // has access. A browser profile can hold session cookies.
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
}

} // namespace
