/*
 * Plays an OAuth 2 provider on a loopback server. An authorize request leaves a code and its PKCE
 * challenge in memory, the token request checks both and gives out access and refresh tokens, and
 * userinfo and revoke consult or remove those tokens. Requests share this state under fLock, which
 * each handler takes itself. Faults, answer mode and token lifetime are settings that change the
 * replies.
 */
#include "tests/support/fake_oauth_provider.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

namespace zeltest {

namespace {
std::string b64url(const QByteArray &bytes)
{
    // JWT and PKCE both require the URL-safe alphabet without "=" padding; with padding, a correct
    // S256 challenge would not compare equal.
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
}
std::string enc(const std::string &value)
{
    return QUrl::toPercentEncoding(QString::fromStdString(value)).toStdString();
}
} // namespace

// With S256 the challenge is the encoded SHA-256 of the verifier. An empty method compares the two
// texts directly, and any other method name fails.
bool PkceMatches(const std::string &verifier, const std::string &challenge, const std::string &method)
{
    if (method == "S256")
        return b64url(QCryptographicHash::hash(QByteArray::fromStdString(verifier), QCryptographicHash::Sha256))
               == challenge;
    return method.empty() && verifier == challenge;
}

QJsonObject FakeOAuthProvider::ProviderParams(const QString &registryKey, const QString &scopes) const
{
    return QJsonObject{{"CleRegistre", registryKey},
                       {"ClientId", QString::fromStdString(ClientId)},
                       {"ClientSecret", QString::fromStdString(ClientSecret)},
                       {"TypeJeton", "CodeWithPKCE"},
                       {"SendCredentialMethod", "SecretInPost"},
                       {"ModePKCE", "pkceSHA256"},
                       {"AvecState", "True"},
                       {"Scopes", scopes},
                       {"AutoriseEndPoint", AuthorizeUrl()},
                       {"TokenEndPoint", TokenUrl()},
                       {"CallBackId", CallbackUrl()},
                       {"UserInfoEndPoint", UserInfoUrl()},
                       {"RevokeEnpoint", RevokeUrl()}};
}

std::string FakeOAuthProvider::Jwt(const std::string &payloadJson)
{
    // The final dot ends an empty signature part, which goes with "alg":"none"; a reader that
    // splits the token still finds three parts.
    return b64url(R"({"alg":"none","typ":"JWT"})") + "." + b64url(QByteArray::fromStdString(payloadJson)) + ".";
}

FakeOAuthProvider::FakeOAuthProvider()
{
    fServer.On("*", "/authorize", [this](const httplib::Request &q, httplib::Response &r) { Authorize(q, r); });
    fServer.On("POST", "/token", [this](const httplib::Request &q, httplib::Response &r) { Token(q, r); });
    fServer.On("GET", "/userinfo", [this](const httplib::Request &q, httplib::Response &r) {
        const std::string auth = q.get_header_value("Authorization");
        // "Bearer " is 7 characters long, hence substr(7). Issued takes fLock itself, so this
        // handler does not hold it.
        const bool ok = UserInfoAccepts && auth.rfind("Bearer ", 0) == 0 && Issued(auth.substr(7));
        r.status = ok ? 200 : 401;
        r.set_content(ok ? R"({"sub":"u1"})" : R"({"error":"invalid_token"})", "application/json");
    });
    fServer.On("POST", "/revoke", [this](const httplib::Request &q, httplib::Response &r) {
        const auto p = Params(q);
        std::lock_guard lock(fLock);
        const std::string token = p.count("token") ? p.at("token") : "";
        // Logged as "hint:token" when the request gives a hint, otherwise as the token alone. A
        // token that is unknown or absent is logged too and still gets a 200.
        fRevoked.push_back(p.count("token_type_hint") ? p.at("token_type_hint") + ":" + token : token);
        // Removed from both sets whatever the hint says, so a wrong hint still revokes.
        fAccess.erase(token);
        fRefresh.erase(token);
        r.set_content("", "text/plain");
    });
    fServer.On("*", "/cb", [](const httplib::Request &, httplib::Response &r) {
        r.set_content("<html><body>ok</body></html>", "text/html");
    });
    fServer.On("GET", "/logout", [this](const httplib::Request &, httplib::Response &r) {
        r.status = 302;
        r.set_header("Location", fServer.Url("/logged-out?bye=1").toStdString());
    });
    fServer.On("GET", "/logged-out", [](const httplib::Request &, httplib::Response &r) {
        r.set_content("<html>bye</html>", "text/html");
    });
}

void FakeOAuthProvider::ServeAlso(const std::string &authorizePath, const std::string &tokenPath)
{
    // The extra paths share the state of the standard ones: a code obtained on one authorize path
    // can be exchanged on either token path.
    fServer.On("*", authorizePath, [this](const httplib::Request &q, httplib::Response &r) { Authorize(q, r); });
    fServer.On("POST", tokenPath, [this](const httplib::Request &q, httplib::Response &r) { Token(q, r); });
}

std::map<std::string, std::string> FakeOAuthProvider::Params(const httplib::Request &req) const
{
    std::map<std::string, std::string> params;
    for (const auto &[name, value] : req.params)
        params[name] = value;
    // JSON fields are added after the query and form ones and replace those of the same name.
    // Values that are not strings, such as numbers, become empty texts, because toString()
    // converts nothing.
    if (req.get_header_value("Content-Type").rfind("application/json", 0) == 0) {
        const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
        for (auto it = object.begin(); it != object.end(); ++it)
            params[it.key().toStdString()] = it.value().toString().toStdString();
    }
    return params;
}

void FakeOAuthProvider::Authorize(const httplib::Request &req, httplib::Response &res)
{
    auto p = Params(req);
    std::lock_guard lock(fLock);
    // Stored before the client check, so the accessors report even a refused request. Only the
    // latest challenge is kept: a code has to be exchanged before another authorize request
    // replaces it.
    fState = p["state"];
    fChallenge = p["code_challenge"];
    fChallengeMethod = p.count("code_challenge_method") ? p["code_challenge_method"] : "";
    fRedirect = p["redirect_uri"];
    if (p["client_id"] != ClientId) {
        res.status = 400;
        res.set_content("unknown client", "text/plain");
        return;
    }
    std::vector<std::pair<std::string, std::string>> answer;
    // With WrongState a state goes back even if the client sent none.
    const std::string state = Faults == Fault::WrongState ? "another-state" : fState;
    if (Faults == Fault::AccessDenied) {
        answer = {{"error", "access_denied"}};
    } else if (Faults == Fault::ErrorCodeOnly) {
        answer = {{"error_code", "42"}};
    } else if (p["response_type"] == "token") {
        // The implicit flow: the access token is in the redirect itself and no code is created.
        const std::string access = "acc-" + std::to_string(++fCounter);
        fAccess.insert(access);
        answer = {{"access_token", access}, {"token_type", "Bearer"}, {"expires_in", std::to_string(ExpiresIn)}};
    } else {
        const std::string code = "code-" + std::to_string(++fCounter);
        // The redirect URI is kept with the code, as the token request must repeat it exactly.
        fCodes[code] = fRedirect;
        answer = {{"code", code}};
    }
    // Errors carry the state too, so the client can match a refusal to its request.
    if (!state.empty())
        answer.push_back({"state", state});

    if (Mode == Answer::FormPost) {
        // The page posts itself to the redirect URI on load, so the answer travels in a form body
        // and not in the URL.
        std::string form = "<html><body onload=\"document.forms[0].submit()\"><form method=\"post\" action=\"" + fRedirect
                           + "\">";
        for (const auto &[name, value] : answer)
            form += "<input type=\"hidden\" name=\"" + name + "\" value=\"" + value + "\"/>";
        res.set_content(form + "</form></body></html>", "text/html");
        return;
    }
    std::string text;
    for (const auto &[name, value] : answer)
        text += (text.empty() ? "" : "&") + name + "=" + enc(value);
    res.status = 302;
    // For example, a first code request with state "abc" in query mode ends in
    // "?code=code-1&state=abc".
    res.set_header("Location", fRedirect + (Mode == Answer::Fragment ? "#" : "?") + text);
}

// The caller must hold fLock, since the counter and both token sets change here. Codes and tokens
// share the counter, so the first exchange after "code-1" gives "acc-2".
std::string FakeOAuthProvider::NewTokens(bool withRefresh)
{
    const std::string access = "acc-" + std::to_string(++fCounter);
    fAccess.insert(access);
    QJsonObject reply{{"access_token", QString::fromStdString(access)}, {"token_type", "Bearer"},
                      {"scope", "openid"}, {"id_token", QString::fromStdString(Jwt(R"({"email":"u1@example.test"})"))}};
    // A negative lifetime leaves the field out, for clients that must cope without it. Zero is
    // still sent.
    if (ExpiresIn >= 0)
        reply["expires_in"] = ExpiresIn;
    if (withRefresh) {
        // The counter in the payload keeps refresh tokens distinct; without it all would encode to
        // the same text and the set would hold just one.
        const std::string refresh = Jwt(R"({"exp":4102444800,"n":)" + std::to_string(fCounter) + "}");
        fRefresh.insert(refresh);
        reply["refresh_token"] = QString::fromStdString(refresh);
    }
    return QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString();
}

void FakeOAuthProvider::Token(const httplib::Request &req, httplib::Response &res)
{
    auto p = Params(req);
    std::lock_guard lock(fLock);
    auto refuse = [&](int status, const std::string &error) {
        res.status = status;
        res.set_content("{\"error\":\"" + error + "\"}", "application/json");
    };
    // Injected faults come before any check, so they use up neither a code nor a refresh token.
    if (Faults == Fault::TokenStatus500)
        return refuse(500, "server_error");
    if (Faults == Fault::TokenStatus400)
        return refuse(400, "invalid_grant");
    if (Faults == Fault::TokenNotJson) {
        res.set_content("<html>maintenance</html>", "text/html");
        return;
    }
    std::string id = p["client_id"], secret = p["client_secret"];
    const std::string basic = req.get_header_value("Authorization");
    // A Basic header replaces the credentials of the body. The pair is split at its first colon,
    // so the secret may contain others.
    if (basic.rfind("Basic ", 0) == 0) {
        const QByteArray pair = QByteArray::fromBase64(QByteArray::fromStdString(basic.substr(6)));
        id = pair.left(pair.indexOf(':')).toStdString();
        secret = pair.mid(pair.indexOf(':') + 1).toStdString();
    }
    if (id != ClientId || secret != ClientSecret)
        return refuse(401, "invalid_client");
    if (p["grant_type"] == "authorization_code") {
        const auto code = fCodes.find(p["code"]);
        if (code == fCodes.end() || code->second != p["redirect_uri"])
            return refuse(400, "invalid_grant");
        // Without a challenge in the authorize request, no verifier is asked for.
        if (!fChallenge.empty() && !PkceMatches(p["code_verifier"], fChallenge, fChallengeMethod))
            return refuse(400, "invalid_grant");
        // A code works once. It is erased only after all checks pass, so a refused exchange can be
        // tried again with the right values.
        fCodes.erase(code);
        res.set_content(NewTokens(true), "application/json");
    } else if (p["grant_type"] == "refresh_token") {
        if (!fRefresh.count(p["refresh_token"]))
            return refuse(400, "invalid_grant");
        // Refresh tokens rotate: the one presented is dropped and the reply brings a new one, so
        // using the old one again gives invalid_grant.
        fRefresh.erase(p["refresh_token"]);
        res.set_content(NewTokens(true), "application/json");
    } else {
        refuse(400, "unsupported_grant_type");
    }
}

std::string FakeOAuthProvider::LastState() const { std::lock_guard l(fLock); return fState; }
std::string FakeOAuthProvider::LastChallenge() const { std::lock_guard l(fLock); return fChallenge; }
std::string FakeOAuthProvider::LastChallengeMethod() const { std::lock_guard l(fLock); return fChallengeMethod; }
std::vector<std::string> FakeOAuthProvider::Revoked() const { std::lock_guard l(fLock); return fRevoked; }
// True until the token is revoked. The announced lifetime is not enforced here, so a token past
// its expires_in still counts.
bool FakeOAuthProvider::Issued(const std::string &token) const { std::lock_guard l(fLock); return fAccess.count(token) > 0; }

} // namespace zeltest
