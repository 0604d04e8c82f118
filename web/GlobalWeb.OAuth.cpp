/*
 * Signs a user in through OAuth 2 in an embedded browser window, renews tokens and runs the logout
 * page. AfficherAuthentification checks the settings, then ExecuterFenetre runs a modal browser
 * that calls ConstruireRequeteAuthent once it is ready. While pages load, DoBeforeRequest keeps a
 * body posted to the callback address, and DoNavigateComplete recognises that address, reads the
 * reply and, in the code modes, has EchangerCode trade the code for tokens. These steps share
 * fReponseAuthent, fStateSend, fCodeVerifier and fCorpsPoste, so one object handles one sign-in at
 * a time. The oauth functions at the top are stateless helpers for random text, PKCE, URL
 * parameters and JSON.
 */
#include "web/GlobalWeb.OAuth.h"

#include "controls/DMParametrageInterfaceZEL.h"
#include "controls/Outils.h"
#include "controls/VivuRivizo.CheckBox.h"
#include "controls/VivuRivizo.h"
#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalJson.h"
#include "foundation/GlobalTraces.h"
#include "platform/os/SpecialFolders.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/JsonDom.h"

#include <botan/hash.h>
#include <botan/system_rng.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace oauth {

// The alphabet must hold 1 to 256 characters: an empty one divides by zero, and a longer one makes
// the limit 0, so no byte is ever accepted.
QString TexteAleatoire(const QString &alphabet, int length)
{
    Botan::System_RNG rng;
    const int n = int(alphabet.size());
    // Bytes at or above the last whole multiple of n are redrawn, so no character is favoured.
    const int limit = 256 - 256 % n;
    QString text;
    text.reserve(length);
    while (text.size() < length) {
        // With 62 characters the limit is 256 - 8 = 248: bytes 0 to 247 give each character four
        // chances, and 248 to 255 are drawn again.
        uint8_t byte = 0;
        rng.randomize(&byte, 1);
        if (byte < limit)
            text += alphabet[byte % n];
    }
    return text;
}

// PKCE requires a verifier of 43 to 128 characters from this alphabet of 66. The length is itself
// random, from 43 to 127.
QString NouveauCodeVerifier()
{
    static const QString kAlphabet =
        QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-._~");
    Botan::System_RNG rng;
    // 128 only gets the loop started; the 0x7F mask keeps the draw within 0 to 127, so one pass is
    // enough.
    int n = 128;
    while (n > 127) {
        uint8_t byte = 0;
        rng.randomize(&byte, 1);
        n = byte & 0x7F;
    }
    // Draws too short for PKCE are shifted up by 43: 0 becomes 43 and 42 becomes 85, while 43 and
    // above are used as they are.
    return TexteAleatoire(kAlphabet, n > 42 ? n : n + 43);
}

QString CodeChallengeS256(const QString &verifier)
{
    auto hash = Botan::HashFunction::create_or_throw("SHA-256");
    const QByteArray bytes = verifier.toUtf8();
    hash->update(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    const auto digest = hash->final();
    // PKCE wants the URL-safe Base64 alphabet without "=" padding. The 32 bytes of the digest give
    // 43 characters.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest.data()), qsizetype(digest.size()))
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString DecoderURL(const QString &text, bool plusEnBlanc)
{
    QByteArray bytes = text.toUtf8();
    // Plus signs must become blanks before percent-decoding; afterwards a real plus sent as "%2B"
    // could no longer be told apart. "a+b%2Bc" gives "a b+c".
    if (plusEnBlanc)
        bytes.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

// Returns the value of the first parameter with this name, ignoring case. A missing parameter and
// an empty one both give an empty string. The text is split before decoding, so in
// "?code=a%26b&state=x" the code is "a&b" and the encoded ampersand does not cut it.
QString ExtraireValeurParametreURL(const QString &params, const QString &name, bool decode)
{
    QStringView rest(params);
    if (rest.startsWith(u'?') || rest.startsWith(u'#'))
        rest = rest.mid(1);
    // Whole names only: "code" must not be read out of "error_code=" or "session_state=".
    for (QStringView item : rest.split(u'&')) {
        const qsizetype equal = item.indexOf(u'=');
        // An item without an equals sign has no value and is passed over, even if its text is the
        // name sought.
        if (equal < 0)
            continue;
        if (item.left(equal).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        QString value = item.mid(equal + 1).toString();
        // A fragment after a query ends the value.
        const qsizetype hash = value.indexOf(u'#');
        // For example "code=abc#top" gives "abc".
        if (hash >= 0)
            value.truncate(hash);
        return decode ? DecoderURL(value, true) : value;
    }
    return {};
}

// Flattens a JSON object into parameter text: {"a":"x","n":5} gives "a=x&n=5". Values are not
// percent-encoded, so the result must be read with decoding off. Text that does not parse, or is
// not an object, gives an empty string.
QString ConvertirJsonEnParams(const QString &json)
{
    const auto value = rtl::TJSONValue::Parse(QStringView(json));
    if (!value || !value->IsObject())
        return {};
    QStringList pairs;
    for (int i = 0; i < value->Count(); ++i) {
        const rtl::TJSONValue &item = value->Item(i);
        // Strings go in without their quotes; other kinds of value keep their JSON spelling.
        pairs << value->Name(i) + u'=' + (item.IsString() ? item.Text() : item.ToJSON());
    }
    return pairs.join(u'&');
}

// Writes each parameter as a JSON string, numbers included: expires=300 becomes "expires":"300".
// No parameters give "{}".
QString ConvertirParamsEnJson(const rtl::TStrings &params)
{
    auto escape = [](const QString &text) {
        QString out;
        for (QChar c : text) {
            if (c == u'"')
                out += QStringLiteral("\\\"");
            else if (c == u'\\')
                out += QStringLiteral("\\\\");
            else if (c.unicode() < 32 || c.unicode() > 127)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
            else
                out += c;
        }
        return out;
    };
    QStringList members;
    for (int i = 0; i < params.Count(); ++i)
        members << u'"' + escape(params.Names(i)) + QStringLiteral("\":\"") + escape(params.ValueFromIndex(i)) + u'"';
    return u'{' + members.join(u',') + u'}';
}

} // namespace oauth

namespace {

// Letters and digits only: they need no percent-encoding, so the state comes back from the server
// exactly as sent and can be compared as text.
const QString kCaractereState = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

// The environment variable replaces the built-in host; unset or empty, it has no effect.
QString hoteCallBack()
{
    const QString host = qEnvironmentVariable("ZEL_OAUTH_CALLBACK_HOST");
    return host.isEmpty() ? QStringLiteral("api.tevno.fr") : host;
}

QString texteCorps(const TWebResponse &response)
{
    QString text = response.Body.Text();
    // Only one trailing line break is dropped; others stay part of the text.
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    return text;
}

// The six members of a token reply.
void lireReponseToken(const QString &body, TWebReponseAuthent &reponse)
{
    reponse.AccessToken = LireChaineJson(QStringLiteral("access_token"), body, QString());
    reponse.TokenType = LireChaineJson(QStringLiteral("token_type"), body, QString());
    reponse.RefreshToken = LireChaineJson(QStringLiteral("refresh_token"), body, QString());
    // A lifetime that raises an rtl::Exception when read counts as 0, so a bad expires_in does not
    // lose the tokens of an otherwise usable reply.
    try {
        reponse.ExpiresIn = LireEntierJson(QStringLiteral("expires_in"), body, 0);
    } catch (const rtl::Exception &) {
        reponse.ExpiresIn = 0;
    }
    reponse.Scope = LireChaineJson(QStringLiteral("scope"), body, QString());
    reponse.IdToken = LireChaineJson(QStringLiteral("id_token"), body, QString());
}

QString nomProgramme()
{
    // Qt can only give the program's path once an application object exists; before that the path
    // is read from the /proc link. The name keeps inner dots: "app.v2.bin" gives "app.v2".
    const QString path = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                      : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return QFileInfo(path).completeBaseName();
}

} // namespace

// Copies field by field, so a field added to TWebRequete has to be added here too.
void TWebRequete::Assign(const TWebRequete &source)
{
    if (&source == this)
        return;
    URL = source.URL;
    UrlParams.Assign(source.UrlParams);
    Method = source.Method;
    Headers.Assign(source.Headers);
    SendUrlParamsIn = source.SendUrlParamsIn;
}

// The logout response exists from the start because DoBeforeRequest and DoNavigateComplete write
// to it without testing for null.
TWebAuthent::TWebAuthent()
    : LienFichePratique(qEnvironmentVariable("ZEL_LIEN_FICHE_PRATIQUE")),
      fReponseLogOut(std::make_unique<TWebResponse>())
{
}

TWebAuthent::~TWebAuthent() = default;

// CallBackID is either a complete https address, used as it stands, or an identifier: "abc" gives
// a path ending in "/callback_oauth/abc". This result is sent as redirect_uri in both the sign-in
// and the token request and is compared with the visited pages, so these uses must keep sharing
// this method.
QString TWebAuthent::ConstruireUrlCallBack() const
{
    if (CallBackID.startsWith(QStringLiteral("https://")))
        return CallBackID;
    return QStringLiteral("https://") + hoteCallBack() + QStringLiteral("/callback_oauth/") + CallBackID;
}

// The program's name is the default folder, so programs with different names do not share a
// browser profile.
QString TWebAuthent::RecupererRepertoireCache() const
{
    return os::SpecialFolder(os::TSpecialFolder::Temp) + u'/'
           + (NomRepertoireCache.isEmpty() ? nomProgramme() : NomRepertoireCache);
}

// Only asks the window to close with this result. The browser object itself is released by
// ExecuterFenetre after its modal run returns.
void TWebAuthent::FermerFenetre(int modalResult)
{
    if (fBrowser)
        fBrowser->Close(modalResult);
}

bool TWebAuthent::CorrespondAuCallBack(const QString &url, const QString &callBack, QString &suite) const
{
    // Scheme, host, port and path must be the callback's own: a text prefix would let
    // "https://host.example.org" or "https://host/cb-evil" pass for "https://host/cb".
    const QUrl attendu(callBack);
    const QUrl recu(url);
    if (!attendu.isValid() || !recu.isValid() || attendu.host().isEmpty())
        return false;
    // An empty path and "/" count as the same page. Ports are compared as written, so an explicit
    // ":443" does not match an address without a port, and an address carrying user information is
    // refused.
    auto chemin = [](const QUrl &u) { return u.path().isEmpty() ? QStringLiteral("/") : u.path(); };
    if (recu.scheme().compare(attendu.scheme(), Qt::CaseInsensitive) != 0
        || recu.host().compare(attendu.host(), Qt::CaseInsensitive) != 0
        || recu.port(-1) != attendu.port(-1) || !recu.userInfo().isEmpty() || chemin(recu) != chemin(attendu))
        return false;
    const qsizetype start = url.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    suite = start < 0 ? QString() : url.mid(start);
    return true;
}

// Builds the sign-in request and sends the browser to it. State and verifier are drawn anew for
// each attempt and kept for the reply. Parameters and headers are changed on copies, so the
// configured request can serve again.
void TWebAuthent::ConstruireRequeteAuthent()
{
    // Also drops the FResponseInContent mark of an earlier attempt, which would make
    // DoNavigateComplete read an old posted body instead of the new address.
    fReponseAuthent = TWebReponseAuthent();
    QString method = fRequeteAuthent.Method;
    // With AvecState off the expected value is empty, and DoNavigateComplete then accepts only a
    // reply whose state is absent or empty.
    fStateSend = fOAuth2Option.AvecState ? oauth::TexteAleatoire(kCaractereState, 50) : QString();
    fCodeVerifier = fOAuth2Option.TypeJeton == TTypeIdentificationOAuth2::CodeWithPKCE ? oauth::NouveauCodeVerifier()
                                                                                       : QString();
    rtl::TStringList headers;
    headers.Assign(fRequeteAuthent.Headers);
    rtl::TStringList params;
    params.Assign(fRequeteAuthent.UrlParams);
    if (!fOAuth2Option.ClientId.isEmpty())
        params.SetValues(QStringLiteral("client_id"), fOAuth2Option.ClientId);
    params.SetValues(QStringLiteral("response_type"),
                     fOAuth2Option.TypeJeton == TTypeIdentificationOAuth2::ImpliciteGrant ? QStringLiteral("token")
                                                                                          : QStringLiteral("code"));
    params.SetValues(QStringLiteral("redirect_uri"), ConstruireUrlCallBack());
    params.SetValues(QStringLiteral("state"), fStateSend);
    // In SHA-256 mode only the hash travels now, and EchangerCode reveals the verifier later.
    // Otherwise the verifier itself is the challenge; no method is named because PKCE then assumes
    // "plain".
    if (fOAuth2Option.TypeJeton == TTypeIdentificationOAuth2::CodeWithPKCE) {
        if (fOAuth2Option.ModePKCE == TWebModePKCE::pkceSHA256) {
            params.SetValues(QStringLiteral("code_challenge"), oauth::CodeChallengeS256(fCodeVerifier));
            params.SetValues(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
        } else {
            params.SetValues(QStringLiteral("code_challenge"), fCodeVerifier);
        }
    }
    // Scopes are encoded one by one and joined afterwards, so the plus signs stay separators:
    // scopes a and b give "a+b".
    QStringList scopes;
    for (const QString &scope : fOAuth2Option.Scopes)
        scopes << EncoderValeurURL(scope, false);
    const QString scopeText = scopes.join(u'+');

    QString url;
    QString body;
    // Parameters go in the body only for a method other than GET whose setting is not URL. Both
    // body settings give a form-encoded body here; BodyAsJSON matters only for the token request.
    if (method != u"GET" && fRequeteAuthent.SendUrlParamsIn != TWebRequeteSendUrlParamsIn::URL) {
        url = fRequeteAuthent.URL;
        body = TWebClient::ConstruireURLAvecParams(QString(), &params, false);
        if (body.startsWith(u'?'))
            body.remove(0, 1);
        // The leading "&" relies on a parameter standing before it, which response_type and
        // redirect_uri, set above, provide.
        body += QStringLiteral("&scope=") + scopeText;
        headers.SetValues(QStringLiteral("content-type"), QStringLiteral("application/x-www-form-urlencoded"));
    } else {
        url = TWebClient::ConstruireURLAvecParams(fRequeteAuthent.URL, &params, false) + QStringLiteral("&scope=")
              + scopeText;
    }
    if (OnBeforeAuthentRequest) {
        // The body is read back as UTF-8 after the handler, so a handler that changes it must
        // leave UTF-8 text.
        QByteArray content = body.toUtf8();
        OnBeforeAuthentRequest(*this, url, method, headers, content);
        body = QString::fromUtf8(content);
    }
    if (!fBrowser)
        return;
    // A GET without body or headers takes the simple form of Navigate. Otherwise headers are
    // passed as one text, a "name:value" line each, ended by CR LF.
    if (method != u"GET" || !body.isEmpty() || headers.Count() > 0) {
        QString headerText;
        for (int i = 0; i < headers.Count(); ++i)
            headerText += headers.Names(i) + u':' + headers.ValueFromIndex(i) + QStringLiteral("\r\n");
        fBrowser->Navigate(url, method, body.toUtf8(), headerText);
    } else {
        fBrowser->Navigate(url);
    }
}

// Runs before the page is requested, the one moment a posted body can be seen. It only stores the
// data; the reply is judged when DoNavigateComplete is called for the same address.
void TWebAuthent::DoBeforeRequest(QString &url, QString &method, const QStringList &headers, QByteArray &body)
{
    rtl::TStringList headerList;
    for (const QString &line : headers) {
        const qsizetype colon = line.indexOf(u':');
        // Turns "Accept: text/html" into "Accept=text/html", the name=value form in which string
        // lists look up names. A line without a colon is kept whole.
        headerList.Add(colon < 0 ? line : line.left(colon).trimmed() + u'=' + line.mid(colon + 1).trimmed());
    }
    if (OnBeforeNavigate)
        OnBeforeNavigate(*this, url, method, headerList, body);
    if (body.isEmpty())
        return;
    QString suite;
    if (!CallBackID.isEmpty() && CorrespondAuCallBack(url, ConstruireUrlCallBack(), suite)) {
        fReponseAuthent.FResponseInContent = true;
        // The raw body is kept for reading the parameters; the decoded copy in ReponseComplete is
        // the readable form of the reply.
        fCorpsPoste = QString::fromUtf8(body);
        fReponseAuthent.ReponseComplete = oauth::DecoderURL(fCorpsPoste, true);
    } else if (!CallBackURLLogOut.isEmpty() && CorrespondAuCallBack(url, CallBackURLLogOut, suite)) {
        fReponseLogOut->Body.SetText(QString::fromUtf8(body));
        fReponseLogOut->Headers.Assign(headerList);
    }
}

// Decides what a loaded page means. Pages that match neither callback are ignored, so the user can
// move through the server's own pages.
void TWebAuthent::DoNavigateComplete(const QString &url)
{
    // The success test further down looks at AccessToken, so it must reflect this page alone and
    // not an earlier one.
    fReponseAuthent.AccessToken.clear();
    QString suite;
    if (!CallBackID.isEmpty() && CorrespondAuCallBack(url, ConstruireUrlCallBack(), suite)) {
        // The callback page with neither parameters nor a posted body carries no answer, so the
        // window stays open.
        if (suite.isEmpty() && !fReponseAuthent.FResponseInContent)
            return;
        if (!fReponseAuthent.FResponseInContent)
            fReponseAuthent.ReponseComplete = suite;
        // Values are decoded once, from the text as it came: decoding a posted body whole
        // and then each value again would turn "%2B" into a blank and "%26" into a split.
        QString source = fReponseAuthent.FResponseInContent ? fCorpsPoste : suite;
        bool decoder = true;
        // Here one parameter holds the whole reply as a JSON object. Its value is decoded as it is
        // extracted, so the members taken from it must not be decoded again.
        if (!CleReponseEnJSON.isEmpty()) {
            fReponseAuthent.ReponseComplete =
                oauth::ConvertirJsonEnParams(oauth::ExtraireValeurParametreURL(source, CleReponseEnJSON));
            source = fReponseAuthent.ReponseComplete;
            decoder = false;
        }
        auto param = [&](const char *name) {
            return oauth::ExtraireValeurParametreURL(source, QString::fromLatin1(name), decoder);
        };
        // Errors are handled before the state, so the server's own message is shown even when its
        // error reply carries no state.
        const QString erreur = param("error");
        if (!erreur.isEmpty()) {
            const QString description = param("error_description");
            const QString message =
                description.isEmpty()
                    ? erreur
                    : QStringLiteral("Erreur: %1\r\nDescription erreur: %2").arg(erreur, description);
            AfficherErreur(QStringLiteral("L'erreur suivante a été renvoyée par le serveur d'authentification :\r\n")
                           + message);
            FermerFenetre(net::BrowserResultAbort);
            return;
        }
        if (param("state") != fStateSend) {
            // The address can carry a code or tokens, so it goes through MasquerSecretsURL before
            // it is logged.
            EcrireLog(QStringLiteral("TWebAuthent.DoNavigateComplete : State différent de celui envoyé : ")
                      + MasquerSecretsURL(url));
            AfficherErreur(QStringLiteral("La réponse ne semble pas venir du même serveur."));
            FermerFenetre(net::BrowserResultAbort);
            return;
        }
        // In implicit mode the tokens are in the reply itself. In the code modes the reply holds a
        // code, and EchangerCode fills in fReponseAuthent.
        if (fOAuth2Option.TypeJeton == TTypeIdentificationOAuth2::ImpliciteGrant) {
            fReponseAuthent.AccessToken = param("access_token");
            fReponseAuthent.TokenType = param("token_type");
            fReponseAuthent.RefreshToken = param("refresh_token");
            bool ok = false;
            const int expires = param("expires_in").toInt(&ok);
            // A missing or non-numeric lifetime counts as 0.
            fReponseAuthent.ExpiresIn = ok ? expires : 0;
            fReponseAuthent.Scope = param("scope");
            fReponseAuthent.IdToken = param("id_token");
        } else {
            const QString code = param("code");
            if (!code.isEmpty()) {
                fToken = code;
                EchangerCode(code);
            }
        }
        if (!fReponseAuthent.AccessToken.isEmpty()) {
            fReponseAuthent.AuthentificationReussie = true;
            FermerFenetre(net::BrowserResultOk);
        } else {
            AfficherErreur(QStringLiteral("Le token renvoyé par le serveur est vide."));
            FermerFenetre(net::BrowserResultAbort);
        }
        return;
    }
    if (!CallBackURLLogOut.isEmpty() && CorrespondAuCallBack(url, CallBackURLLogOut, suite)) {
        FermerFenetre(net::BrowserResultOk);
        // A body stored by DoBeforeRequest has priority; without one, the query or fragment of the
        // address becomes the logout response's text.
        if (fReponseLogOut->Body.Text().trimmed().isEmpty())
            fReponseLogOut->Body.SetText(suite);
    }
}

// Sends a POST in each of the three modes; the setting only decides where the parameters go. The
// caller owns the response.
std::unique_ptr<TWebResponse> TWebAuthent::EnvoyerRequeteToken(TWebClient &client, const QString &url,
                                                               const rtl::TStrings &params,
                                                               TWebRequeteSendUrlParamsIn sendIn)
{
    switch (sendIn) {
    case TWebRequeteSendUrlParamsIn::BodyAsJSON:
        client.SetDefaultContentType(QStringLiteral("application/json"));
        return client.PostAvecContent(url, oauth::ConvertirParamsEnJson(params));
    case TWebRequeteSendUrlParamsIn::BodyAsURLEncoded:
        return client.Post(url, params);
    case TWebRequeteSendUrlParamsIn::URL:
        break;
    }
    // The parameters are already in the address, so the body is sent without any.
    rtl::TStringList none;
    return client.Post(TWebClient::ConstruireURLAvecParams(url, &params, false), none);
}

// Succeeds only on status 200 with a body that starts with "{". It fills in the tokens but leaves
// AuthentificationReussie to DoNavigateComplete. On failure it shows a message and closes the
// window with Abort.
bool TWebAuthent::EchangerCode(const QString &code)
{
    TWebClient client;
    rtl::TStringList params;
    params.Add(QStringLiteral("grant_type=authorization_code"));
    params.Add(QStringLiteral("code=") + code);
    // OAuth requires the same redirect_uri as in the sign-in request, or the server refuses the
    // code.
    params.Add(QStringLiteral("redirect_uri=") + ConstruireUrlCallBack());
    if (fOAuth2Option.TypeJeton == TTypeIdentificationOAuth2::CodeWithPKCE)
        params.Add(QStringLiteral("code_verifier=") + fCodeVerifier);
    // The client's identity travels either in the Basic header or among the parameters, not both.
    // Empty values are left out of the parameters.
    if (fOAuth2Option.SendCredentialMethod == TWebSendCredentialMethod::SecretInBasicHeader) {
        client.SetCredential(fOAuth2Option.ClientId, fOAuth2Option.ClientSecret);
    } else {
        if (!fOAuth2Option.ClientId.isEmpty())
            params.Add(QStringLiteral("client_id=") + fOAuth2Option.ClientId);
        if (!fOAuth2Option.ClientSecret.isEmpty())
            params.Add(QStringLiteral("client_secret=") + fOAuth2Option.ClientSecret);
    }
    params.AddStrings(fRequeteToken.UrlParams);
    for (int i = 0; i < fRequeteToken.Headers.Count(); ++i)
        if (!fRequeteToken.Headers.Names(i).isEmpty())
            client.SetCustomHeaderValue(fRequeteToken.Headers.Names(i), fRequeteToken.Headers.ValueFromIndex(i));
    const auto response = EnvoyerRequeteToken(client, fRequeteToken.URL, params, fRequeteToken.SendUrlParamsIn);
    if (response->StatusCode == 200) {
        const QString body = texteCorps(*response);
        if (body.startsWith(u'{')) {
            lireReponseToken(body, fReponseAuthent);
            fReponseAuthent.ReponseComplete = body;
            return true;
        }
        AfficherErreur(QStringLiteral("La réponse reçue ne vient pas du serveur."));
    } else {
        AfficherErreur(QStringLiteral("Erreur renvoyée par le serveur : ") + response->StatusMessage);
    }
    FermerFenetre(net::BrowserResultAbort);
    return false;
}

// Runs one modal browser session for both sign-in and logout, and returns true only if it ended
// with Ok. The caller's first navigation is passed in as demarrer because it has to wait until the
// browser is ready.
bool TWebAuthent::ExecuterFenetre(const std::function<void()> &demarrer)
{
    const QString cache = RecupererRepertoireCache();
    // The profile holds cookies and cached sign-in pages: the user's own.
    QDir().mkpath(cache);
    QFile::setPermissions(cache, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    fBrowser = net::CreateEmbeddedBrowser(cache);
    if (!fBrowser)
        return false;
    if (NettoyerCacheEtCookies)
        fBrowser->ClearCacheAndCookies();
    // The handlers must be in place before RunModal, since navigation takes place during that
    // call. They capture this object, and the browser is released before the method returns.
    fBrowser->SetOnReady(demarrer);
    fBrowser->SetOnBeforeRequest(
        [this](QString &url, QString &method, const QStringList &headers, QByteArray &body) {
            DoBeforeRequest(url, method, headers, body);
        });
    fBrowser->SetOnNavigationComplete([this](const QString &url) { DoNavigateComplete(url); });
    const QString caption = TitreFenetre.isEmpty() ? QStringLiteral("Authentification ...") : TitreFenetre;
    const int result = fBrowser->RunModal(caption, FormWidth, FormHeight);
    if (result == net::BrowserResultOk && fNettoyerApresLogout)
        fBrowser->ClearCacheAndCookies();
    fBrowser.reset();
    return result == net::BrowserResultOk;
}

// Returns a filled response only after a successful sign-in. A missing setting is reported as
// "error=..." in ReponseComplete without opening a window, and a closed or aborted window gives an
// empty response.
TWebReponseAuthent TWebAuthent::AfficherAuthentification()
{
    TWebReponseAuthent result;
    // A retry after the installation window starts over (a loop: the user may retry at will).
    while (AuthentAvecEdgeObligatoire) {
        const net::TEmbeddedBrowserEngine engine = net::EmbeddedBrowserEngine();
        // no version: the engine's library is not in this program at all
        if (!engine.Create && engine.Version.isEmpty()) {
            AfficherErreur(QStringLiteral("La DLL ") + engine.Library
                           + QStringLiteral(" n'est pas présente sur votre système.") + QStringLiteral("\r\n")
                           + QStringLiteral("L'authentification ne peut se faire."));
            return result;
        }
        if (engine.Create && net::EmbeddedBrowserCompatible(engine.Version))
            break;
        if (AfficherInstallationEdge() != vcl::mrRetry)
            return result;
        // The engine is looked for again, so the next pass can see what the user has just
        // installed.
        net::RecheckEmbeddedBrowser();
    }
    if (fRequeteAuthent.URL.trimmed().isEmpty()) {
        result.ReponseComplete = QStringLiteral("error=UrlAuthentification est obligatoire");
        return result;
    }
    if (CallBackID.trimmed().isEmpty()) {
        result.ReponseComplete = QStringLiteral("error=CallBackID est obligatoire");
        return result;
    }
    // Implicit mode is not tested here: its token arrives with the callback, so it needs no token
    // address.
    if (fRequeteToken.URL.trimmed().isEmpty()) {
        if (fOAuth2Option.TypeJeton == TTypeIdentificationOAuth2::CodeGrant) {
            result.ReponseComplete = QStringLiteral(
                "error=L'Url de verification du token est obligatoire en mode d'authentification \"code\".");
            return result;
        }
        if (fOAuth2Option.TypeJeton == TTypeIdentificationOAuth2::CodeWithPKCE) {
            result.ReponseComplete = QStringLiteral(
                "error=L'Url de verification du token est obligatoire en mode d'authentification \"PKCE\".");
            return result;
        }
    }
    if (ExecuterFenetre([this] { ConstruireRequeteAuthent(); }))
        result = fReponseAuthent;
    return result;
}

// Renews the tokens without a window or message; any failure gives an empty response.
TWebReponseAuthent TWebAuthent::RafraichirToken(const QString &refreshToken)
{
    // Cleared first, so after a failed renewal the stored response no longer counts as signed in.
    fReponseAuthent.AuthentificationReussie = false;
    TWebClient client;
    rtl::TStringList params;
    params.Add(QStringLiteral("grant_type=refresh_token"));
    params.Add(QStringLiteral("refresh_token=") + refreshToken);
    if (!fOAuth2Option.ClientId.isEmpty()) {
        if (fOAuth2Option.SendCredentialMethod == TWebSendCredentialMethod::SecretInBasicHeader) {
            client.SetCredential(fOAuth2Option.ClientId, fOAuth2Option.ClientSecret);
        } else {
            params.Add(QStringLiteral("client_id=") + fOAuth2Option.ClientId);
            if (!fOAuth2Option.ClientSecret.isEmpty())
                params.Add(QStringLiteral("client_secret=") + fOAuth2Option.ClientSecret);
        }
    }
    const auto response = EnvoyerRequeteToken(client, fRequeteToken.URL, params, fRequeteToken.SendUrlParamsIn);
    if (response->StatusCode != 200)
        return {};
    const QString body = texteCorps(*response);
    // A reply that is not JSON gives nothing: handing back what an earlier sign-in left
    // here would show its raw reply, tokens included, in the caller's error box.
    if (!body.startsWith(u'{'))
        return {};
    // Starting from a new object keeps values of the earlier sign-in out. OAuth lets a server omit
    // the refresh token here, so a caller should keep its old one when RefreshToken comes back
    // empty.
    TWebReponseAuthent reponse;
    lireReponseToken(body, reponse);
    reponse.AuthentificationReussie = true;
    fReponseAuthent = reponse;
    return fReponseAuthent;
}

// The returned response belongs to this object: do not delete it, and expect the next logout to
// reuse it. Null means the window did not end with Ok, which DoNavigateComplete gives when
// CallBackURLLogOut is reached.
TWebResponse *TWebAuthent::Logout(bool nettoyerCache)
{
    if (RequeteLogOut.trimmed().isEmpty())
        throw rtl::Exception(QStringLiteral("L'URL de Logout est obligatoire"));
    // ExecuterFenetre reads this flag once the window has closed. It is reset below so that a
    // later sign-in does not lose its cookies.
    fNettoyerApresLogout = nettoyerCache;
    const bool ok = ExecuterFenetre([this] {
        if (fBrowser)
            fBrowser->Navigate(RequeteLogOut);
    });
    fNettoyerApresLogout = false;
    return ok ? fReponseLogOut.get() : nullptr;
}

namespace {

QString lienReglage(const char *name, const char *defaut)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString::fromLatin1(defaut) : value;
}

// An anchor to `link` showing the link itself, escaped for the link label's markup.
QString ancre(const QString &link)
{
    QString escaped = link;
    // The ampersand must come first; done later, it would turn the "&lt;" made for "<" into
    // "&amp;lt;".
    escaped.replace(u'&', QStringLiteral("&amp;"));
    escaped.replace(u'<', QStringLiteral("&lt;"));
    escaped.replace(u'>', QStringLiteral("&gt;"));
    escaped.replace(u'"', QStringLiteral("&quot;"));
    return QStringLiteral("<a href=\"") + escaped + QStringLiteral("\">") + escaped + QStringLiteral("</a>");
}

// A captionless panel of `form` keeping its one child centred on its height.
TFond *fondCentreVerticalement(vcl::TForm &form, const QString &name, vcl::TAlign align)
{
    auto *fond = new TFond(&form);
    fond->SetName(name);
    fond->SetParent(&form);
    fond->SetAlign(align);
    fond->SetCaption(QString());
    fond->SetAlignCenter(true);
    fond->SetAlignCenterType(acVert);
    return fond;
}

} // namespace

// Tells the user what to install and returns the window's modal result. Only mrRetry, set by the
// button, makes AfficherAuthentification check the engine again.
int TWebAuthent::AfficherInstallationEdge()
{
    // a windowless run (VERYSILENT) cannot ask anything
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return vcl::mrNone;
    // the runtime here is Qt WebEngine: its library and the helper process it starts
    const QString lienNavigateur =
        lienReglage("ZEL_LIEN_WEBENGINE", "https://packages.debian.org/bookworm/libqt6webenginecore6");
    const QString lienProcessus =
        lienReglage("ZEL_LIEN_WEBENGINE_PROCESSUS", "https://packages.debian.org/bookworm/libqt6webenginecore6-bin");

    auto form = std::make_unique<vcl::TForm>(&rtl::Application());
    const int ppi = form->PixelsPerInch();
    // Sizes are given for 96 dots per inch: 800 becomes 1200 on a screen at 144.
    const auto scaled = [ppi](int value) { return vcl::MulDiv(value, ppi, 96); };
    form->Font().SetName(QStringLiteral("Calibri"));
    form->Font().SetSize(scaled(10));
    form->SetBorderStyle(vcl::bsDialog);
    form->SetPosition(vcl::poMainFormCenter);
    form->SetWidth(scaled(800));
    form->SetHeight(scaled(350));
    form->SetCaption(TitreFenetre.isEmpty() ? QStringLiteral("Authentification ...") : TitreFenetre);

    auto *bas = fondCentreVerticalement(*form, QStringLiteral("FondBouton"), vcl::alBottom);
    bas->Margins().SetBounds(scaled(12), scaled(12), scaled(12), scaled(12));
    bas->SetAlignWithMargins(true);

    auto *bouton = new TPersoButton(form.get());
    bouton->SetName(QStringLiteral("BoutonInstalle"));
    bouton->SetParent(bas);
    bouton->SetCaption(QStringLiteral("   Je l'ai installé   "));
    bouton->Appearance().SetCaptionUpperCase(true);
    // Without the shared interface module the button loses its images and style but still works.
    if (TDataModuleParametrageInterfaceZEL *module = DataModuleParametrageInterfaceZEL()) {
        bouton->SetImages(module->PngImageListBoutonDeBase);
        bouton->SetStyler(dynamic_cast<TPersoButtonStyler *>(module->FindComponent(QStringLiteral("StylerBouton"))));
    }
    bouton->Appearance().SetImageIndexLeft(0);
    bouton->SetAutoSizeWidth(true);
    bouton->SetHeight(scaled(29));
    bouton->SetModalResult(vcl::mrRetry);
    bas->SetAutoSizeHeight(true);

    auto *fond = fondCentreVerticalement(*form, QStringLiteral("FondTexte"), vcl::alClient);
    fond->Font().SetSize(scaled(13));

    QString texte = QStringLiteral("Pour l'authentification, il est nécessaire d'installer : ") + QStringLiteral("\r\n\r\n")
                    + QStringLiteral("•  Qt WebEngine : ") + ancre(lienNavigateur) + QStringLiteral("\r\n\r\n")
                    + QStringLiteral("•  Processus QtWebEngineProcess : ") + ancre(lienProcessus) + QStringLiteral("\r\n")
                    + QStringLiteral("(droits administrateurs nécessaires)") + QStringLiteral("\r\n\r\n\r\n");
    if (!LienFichePratique.isEmpty())
        texte += QStringLiteral("Pour plus d'informations : ") + ancre(LienFichePratique);
    auto *liens = new vcl::TLinkLabel(form.get());
    liens->SetName(QStringLiteral("LabelLiens"));
    liens->SetParent(fond);
    liens->SetCaption(texte);
    // A handler set by the program replaces the default action entirely; without one, only links
    // of URL type are opened.
    liens->OnLinkClick = [this](vcl::TLinkLabel *sender, const QString &link, vcl::TSysLinkType type) {
        if (OnClickCallBackClickLien)
            OnClickCallBackClickLien(sender, link, type);
        else if (type == vcl::sltURL)
            OpenUrlInBrowser(link);
    };

    return form->ShowModal();
}
