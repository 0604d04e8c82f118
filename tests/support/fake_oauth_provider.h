#pragma once
// A loopback OAuth2 provider (HTTPS, the test authority's certificate): authorization with
// state and PKCE, answers by query, fragment or form post, the token endpoint (code and
// refresh grants; form, JSON or query parameters; credentials in the body or a Basic
// header), user information, revocation, a logout page, and the faults a provider makes.
#include "tests/support/loopback_http.h"

#include <QJsonObject>
#include <QString>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace zeltest {

class FakeOAuthProvider {
public:
    enum class Answer { Query, Fragment, FormPost };
    enum class Fault { None, AccessDenied, WrongState, ErrorCodeOnly, TokenStatus400, TokenStatus500, TokenNotJson };

    FakeOAuthProvider();

    QString AuthorizeUrl() const { return fServer.Url("/authorize"); }
    QString TokenUrl() const { return fServer.Url("/token"); }
    QString UserInfoUrl() const { return fServer.Url("/userinfo"); }
    QString RevokeUrl() const { return fServer.Url("/revoke"); }
    QString LogoutUrl() const { return fServer.Url("/logout"); }
    QString LogoutDoneUrl() const { return fServer.Url("/logged-out"); }
    QString CallbackUrl() const { return fServer.Url("/cb"); }

    std::string ClientId = "client-1";
    std::string ClientSecret = "s3cret";
    Answer Mode = Answer::Query;
    Fault Faults = Fault::None;
    int ExpiresIn = 3600;
    // Accepts the access tokens it issued and not yet revoked.
    bool UserInfoAccepts = true;

    // The maker's provider parameters that point a token client at this provider: PKCE
    // S256, state on, the secret in the token request's body, its tokens under registryKey.
    QJsonObject ProviderParams(const QString &registryKey, const QString &scopes) const;

    // Serves the authorization page and the token endpoint under these paths as well.
    void ServeAlso(const std::string &authorizePath, const std::string &tokenPath);

    // A JWT (unsigned) whose payload carries the claims given, as JSON members.
    static std::string Jwt(const std::string &payloadJson);

    std::string LastState() const;
    std::string LastChallenge() const;
    std::string LastChallengeMethod() const;
    std::vector<std::string> Revoked() const;
    bool Issued(const std::string &accessToken) const;
    LoopbackServer &Server() { return fServer; }

private:
    void Authorize(const httplib::Request &req, httplib::Response &res);
    void Token(const httplib::Request &req, httplib::Response &res);
    std::map<std::string, std::string> Params(const httplib::Request &req) const;
    std::string NewTokens(bool withRefresh);

    LoopbackServer fServer{LoopbackServer::Mode::Https};
    mutable std::mutex fLock;
    std::string fState, fChallenge, fChallengeMethod, fRedirect;
    std::map<std::string, std::string> fCodes;  // code -> redirect_uri
    std::set<std::string> fAccess, fRefresh;
    std::vector<std::string> fRevoked;
    int fCounter = 0;
};

// Checks a PKCE verifier against a challenge (plain or S256).
bool PkceMatches(const std::string &verifier, const std::string &challenge, const std::string &method);

} // namespace zeltest
