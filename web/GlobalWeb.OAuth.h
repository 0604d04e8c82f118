#pragma once
// Interactive OAuth2 sign-in (TWebAuthent) in a modal window holding an embedded browser:
// the authorization request (state, PKCE plain or S256), the redirect to the callback URL
// read from the URL's query or fragment or from a posted body, the state check, the code
// exchanged at the token endpoint, the refresh without a window, and a provider's logout
// page. Main thread only.
//
// Settings: ZEL_OAUTH_CALLBACK_HOST, the host of the service serving the callback base;
// ZEL_LIEN_WEBENGINE and ZEL_LIEN_WEBENGINE_PROCESSUS, the pages of the two packages that
// make up the embedded browser's runtime; ZEL_LIEN_FICHE_PRATIQUE, the first value of
// LienFichePratique (none when unset).
#include "platform/net/EmbeddedBrowser.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ExtCtrls.h"
#include "web/GlobalWeb.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

enum class TTypeIdentificationOAuth2 { CodeGrant, ImpliciteGrant, CodeWithPKCE };
enum class TWebModePKCE { pkceBasic, pkceSHA256 };
enum class TWebSendCredentialMethod { SecretInPost, SecretInBasicHeader };
enum class TWebRequeteSendUrlParamsIn { URL, BodyAsURLEncoded, BodyAsJSON };

class TWebRequete {
public:
    TWebRequete() = default;
    virtual ~TWebRequete() = default;
    TWebRequete(const TWebRequete &other) { Assign(other); }
    TWebRequete &operator=(const TWebRequete &other) { Assign(other); return *this; }
    void Assign(const TWebRequete &source);

    QString URL;
    rtl::TStringList UrlParams;
    QString Method = QStringLiteral("GET");
    rtl::TStringList Headers;
    TWebRequeteSendUrlParamsIn SendUrlParamsIn = TWebRequeteSendUrlParamsIn::URL;
};

// The authorization request.
class TWebRequeteAuthent : public TWebRequete {
public:
    TWebRequeteAuthent() { SendUrlParamsIn = TWebRequeteSendUrlParamsIn::BodyAsURLEncoded; }
};

// The token request.
class TWebRequeteTokenOauth : public TWebRequete {
public:
    TWebRequeteTokenOauth()
    {
        Method = QStringLiteral("POST");
        SendUrlParamsIn = TWebRequeteSendUrlParamsIn::BodyAsURLEncoded;
    }
};

struct TWebOAuth2Option {
    QString ClientId;
    QString ClientSecret;
    TWebSendCredentialMethod SendCredentialMethod = TWebSendCredentialMethod::SecretInPost;
    QStringList Scopes;
    TTypeIdentificationOAuth2 TypeJeton = TTypeIdentificationOAuth2::CodeGrant;
    TWebModePKCE ModePKCE = TWebModePKCE::pkceBasic;
    bool AvecState = true;
};

struct TWebReponseAuthent {
    bool AuthentificationReussie = false;
    QString AccessToken;
    QString TokenType;
    QString RefreshToken;
    qint32 ExpiresIn = 0;
    QString Scope;
    QString IdToken;
    QString ReponseComplete;

private:
    friend class TWebAuthent;
    bool FResponseInContent = false;
};

// Sender, URL, method, headers (name=value), body; URL, method and body may be changed.
using TOnBeforeNavigate = std::function<void(class TWebAuthent &sender, QString &url, QString &method,
                                             rtl::TStrings &headers, QByteArray &content)>;

class TWebAuthent {
public:
    TWebAuthent();
    virtual ~TWebAuthent();
    TWebAuthent(const TWebAuthent &) = delete;
    TWebAuthent &operator=(const TWebAuthent &) = delete;

    TWebReponseAuthent AfficherAuthentification();
    TWebReponseAuthent RafraichirToken(const QString &refreshToken);
    // The logout answer (owned here) when the logout page reached its end, else null.
    // Raises when RequeteLogOut is empty.
    TWebResponse *Logout(bool nettoyerCache);
    // The browser profile folder: <local app data>/<NomRepertoireCache>/WebView/.
    QString RecupererRepertoireCache() const;
    void FermerFenetre(int modalResult);
    // The modal window asking the user to install the embedded browser's runtime; its modal
    // result, mrRetry when the user says it is installed (mrNone without a graphical
    // application: nothing can be shown).
    int AfficherInstallationEdge();

    // The redirect URI sent with the requests.
    QString ConstruireUrlCallBack() const;

    TWebOAuth2Option &OAuth2Option() { return fOAuth2Option; }
    void SetOAuth2Option(const TWebOAuth2Option &value) { fOAuth2Option = value; }
    TWebRequeteAuthent &RequeteAuthent() { return fRequeteAuthent; }
    void SetRequeteAuthent(const TWebRequeteAuthent &value) { fRequeteAuthent = value; }
    TWebRequeteTokenOauth &RequeteToken() { return fRequeteToken; }
    const TWebReponseAuthent &ReponseAuthent() const { return fReponseAuthent; }
    QString RequeteLogOut;
    QString CallBackURLLogOut;
    TWebResponse &ReponseLogOut() { return *fReponseLogOut; }
    bool AuthentAvecEdgeObligatoire = false;
    QString CallBackID;
    QString CleReponseEnJSON;
    bool NettoyerCacheEtCookies = true;
    QString NomRepertoireCache;
    QString TitreFenetre;
    TOnBeforeNavigate OnBeforeAuthentRequest;
    TOnBeforeNavigate OnBeforeNavigate;
    int FormWidth = 600;
    int FormHeight = 600;
    QString LienFichePratique;
    // A click on a link of the installation window; unset, a web link opens in the
    // user's browser.
    vcl::TLinkLabel::TLinkClickEvent OnClickCallBackClickLien;

    // The state and code verifier of the last authorization request (tests read them).
    QString StateSend() const { return fStateSend; }
    QString CodeVerifier() const { return fCodeVerifier; }

    // Browser events, as the sign-in window reports them.
    void ConstruireRequeteAuthent();
    void DoBeforeRequest(QString &url, QString &method, const QStringList &headers, QByteArray &body);
    void DoNavigateComplete(const QString &url);

private:
    bool ExecuterFenetre(const std::function<void()> &demarrer);
    bool EchangerCode(const QString &code);
    std::unique_ptr<TWebResponse> EnvoyerRequeteToken(TWebClient &client, const QString &url,
                                                      const rtl::TStrings &params,
                                                      TWebRequeteSendUrlParamsIn sendIn);
    bool CorrespondAuCallBack(const QString &url, const QString &callBack, QString &suite) const;

    std::unique_ptr<net::IEmbeddedBrowser> fBrowser;
    QString fStateSend;
    QString fCodeVerifier;
    TWebOAuth2Option fOAuth2Option;
    TWebRequeteAuthent fRequeteAuthent;
    TWebRequeteTokenOauth fRequeteToken;
    TWebReponseAuthent fReponseAuthent;
    std::unique_ptr<TWebResponse> fReponseLogOut;
    QString fToken;
    QString fCorpsPoste; // the posted answer as it came, not decoded
    bool fNettoyerApresLogout = false;
};

// Helpers of the sign-in, public for the token client and for tests.
namespace oauth {
// A random text of `length` characters of `alphabet`, from the system's cryptographic source.
QString TexteAleatoire(const QString &alphabet, int length);
// 43 to 127 characters of the unreserved set.
QString NouveauCodeVerifier();
// base64url without padding of the SHA-256 of the verifier's UTF-8 bytes.
QString CodeChallengeS256(const QString &verifier);
// Percent-decoding over UTF-8; "+" read as a blank when asked.
QString DecoderURL(const QString &text, bool plusEnBlanc);
// The value of the parameter named exactly `name` (case ignored) in "a=1&b=2" (a leading
// "?" or "#" is skipped), URL-decoded; empty when absent.
QString ExtraireValeurParametreURL(const QString &params, const QString &name, bool decode = true);
// A JSON object's members as name=value pairs joined by "&", in document order.
QString ConvertirJsonEnParams(const QString &json);
// A JSON object with one string member per name=value line.
QString ConvertirParamsEnJson(const rtl::TStrings &params);
} // namespace oauth
