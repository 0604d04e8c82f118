/*
 * Signs a user in to one OAuth2-protected API and keeps that sign-in usable from one request to
 * the next. ConnectUser loads the provider's parameters, then tries the stored tokens, a refresh
 * and finally the login window. A successful answer goes through AppliquerReponseAuthent, which
 * keeps the tokens in memory and in the registry and sets the Bearer header. Requests sent through
 * the base class come back to NotifierAvantEnvoi, which rereads the registry and signs in again
 * once the access token has run out. The provider parameters must be loaded first: while
 * fCleRegistre is empty, no token is read or renewed.
 */
#include "web/GlobalWeb.OAuth2.h"

#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalJson.h"
#include "foundation/GlobalTraces.h"
#include "platform/os/ProtectedData.h"
#include "platform/os/Registry.h"
#include "platform/rtl/JsonDom.h"
#include "web/GlobalFournisseurParams.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <cstring>

namespace {

// Scans the table in order and compares with case, so "codegrant" does not match "CodeGrant". An
// unknown or empty name throws, which means that a provider parameter left blank stops
// CreerWebAuthent instead of falling back on a default.
template <typename E, size_t N>
E valeurEnum(const QString &name, const char *typeName, const std::pair<E, const char *> (&table)[N])
{
    for (const auto &[value, text] : table)
        if (name == QLatin1String(text))
            return value;
    throw rtl::Exception(
        QStringLiteral("GlobalEnum.TEnumHelper : La valeur \"%1\" de l'énumeration \"%2\" n'a pas été trouvée.")
            .arg(name, QLatin1String(typeName)));
}

// The reverse lookup does not throw: a value that the table lacks gives a null string. A new
// enumerator therefore needs its own row in the table to be readable and writable by name.
template <typename E, size_t N> QString nomEnum(E value, const std::pair<E, const char *> (&table)[N])
{
    for (const auto &[v, text] : table)
        if (v == value)
            return QLatin1String(text);
    return {};
}

// These texts are matched against the provider parameters, so changing one here makes the existing
// parameters unreadable.
const std::pair<TTypeIdentificationOAuth2, const char *> kTypes[] = {
    {TTypeIdentificationOAuth2::CodeGrant, "CodeGrant"},
    {TTypeIdentificationOAuth2::ImpliciteGrant, "ImpliciteGrant"},
    {TTypeIdentificationOAuth2::CodeWithPKCE, "CodeWithPKCE"}};
const std::pair<TWebSendCredentialMethod, const char *> kEnvois[] = {
    {TWebSendCredentialMethod::SecretInPost, "SecretInPost"},
    {TWebSendCredentialMethod::SecretInBasicHeader, "SecretInBasicHeader"}};
const std::pair<TWebModePKCE, const char *> kModes[] = {{TWebModePKCE::pkceBasic, "pkceBasic"},
                                                        {TWebModePKCE::pkceSHA256, "pkceSHA256"}};
// Booleans are spelled with a capital as well: "true" or "1" would throw in valeurEnum.
const std::pair<bool, const char *> kBooleens[] = {{false, "False"}, {true, "True"}};

QString lireJeton(const QString &stored)
{
    // An absent or erased token stays empty and never reaches the decoder or UnprotectData.
    if (stored.isEmpty())
        return {};
    // Line breaks and other non-alphabet characters are skipped by the decoder.
    const QByteArray bytes = QByteArray::fromBase64(stored.toLatin1());
    QByteArray plain;
    if (os::UnprotectData(bytes, plain))
        return QString::fromUtf8(plain);
    // Written before protection: the token's own bytes.
    return QString::fromUtf8(bytes);
}

// Gives an empty string alike for text that does not parse, for JSON that is not an object and for
// a missing key. A string member comes back without its quotes, other kinds as their JSON text:
// {"exp":1700000000} read with "exp" gives "1700000000", which RefreshTokenEstValid can then
// convert to a number.
QString lireValeurJsonTexte(const QString &key, const QString &json)
{
    const auto value = rtl::TJSONValue::Parse(QStringView(json));
    if (!value || !value->IsObject())
        return {};
    const rtl::TJSONValue *member = value->Get(key);
    if (!member)
        return {};
    return member->IsString() ? member->Text() : member->ToJSON();
}

} // namespace

TTypeIdentificationOAuth2 TEnumHelper::TypeIdentification(const QString &name)
{
    return valeurEnum(name, "TTypeIdentificationOAuth2", kTypes);
}
TWebSendCredentialMethod TEnumHelper::SendCredentialMethod(const QString &name)
{
    return valeurEnum(name, "TWebSendCredentialMethod", kEnvois);
}
TWebModePKCE TEnumHelper::ModePKCE(const QString &name) { return valeurEnum(name, "TWebModePKCE", kModes); }
bool TEnumHelper::Booleen(const QString &name) { return valeurEnum(name, "Boolean", kBooleens); }
QString TEnumHelper::Nom(TTypeIdentificationOAuth2 value) { return nomEnum(value, kTypes); }
QString TEnumHelper::Nom(TWebSendCredentialMethod value) { return nomEnum(value, kEnvois); }
QString TEnumHelper::Nom(TWebModePKCE value) { return nomEnum(value, kModes); }
QString TEnumHelper::Nom(bool value) { return nomEnum(value, kBooleens); }

TWebClient_OAuth2::TWebClient_OAuth2(const QString &nomFournisseurAPI) : fNomFournisseurAPI(nomFournisseurAPI) {}

TWebClient_OAuth2::~TWebClient_OAuth2() = default;

// The key depends on fCleRegistre, which ChargerParamsFournisseur fills; called earlier, this
// gives only the parent path.
QString TWebClient_OAuth2::cleJetons() const { return QStringLiteral("\\Software\\ZEL\\") + fCleRegistre; }

// The comparison is strict: an expiry equal to the present instant counts as passed.
bool TWebClient_OAuth2::apresMaintenant(rtl::TDateTime localValue)
{
    // Compared as instants: wall-clock times jump an hour at the daylight-saving changes.
    return rtl::LocalToUniversal(localValue) > rtl::NowUTC();
}

// Before ChargerParamsFournisseur has run there is no list, and the answer is an empty string, as
// for a parameter left blank.
QString TWebClient_OAuth2::GetValeurFournisseurParams(const QString &nomValeur) const
{
    return fListeFournisseurParams ? fListeFournisseurParams->Values(nomValeur) : QString();
}

// Succeeds only when the provider has a name, at least one parameter and a non-empty CleRegistre.
// With leverException each of these failures throws its own message; without it, the result is
// simply false.
bool TWebClient_OAuth2::ChargerParamsFournisseur(const QString &url, bool leverException)
{
    if (fNomFournisseurAPI.trimmed().isEmpty()) {
        if (leverException)
            throw rtl::Exception(QStringLiteral("Impossible d'initialiser le client Web Oauth 2, le nom du fournisseur "
                                                "d'API, n'a pas été initialiser."));
        return false;
    }
    // Kept so that NotifierAvantEnvoi can call ConnectUser again later with the same address.
    fURL_API = url;
    fListeFournisseurParams = RecupererListeParamsFournisseur(url);
    if (fListeFournisseurParams && fListeFournisseurParams->Count() > 0) {
        fCleRegistre = fListeFournisseurParams->Values(QStringLiteral("CleRegistre"));
        if (fCleRegistre.isEmpty() && leverException)
            throw rtl::Exception(
                QStringLiteral("La clé de registre pour %1 n'a été pas définie.").arg(fNomFournisseurAPI));
        return !fCleRegistre.isEmpty();
    }
    if (leverException)
        throw rtl::Exception(
            QStringLiteral("Connection à %1 impossible, impossible de lire les paramètres de la fonctionnalités.")
                .arg(fNomFournisseurAPI));
    return false;
}

// Builds a fresh authenticator from the loaded parameters at each call. It throws when they are
// not loaded, and also when TypeJeton, SendCredentialMethod, ModePKCE or AvecState holds a name
// that TEnumHelper does not know.
std::unique_ptr<TWebAuthent> TWebClient_OAuth2::CreerWebAuthent()
{
    if (!fListeFournisseurParams || fListeFournisseurParams->Count() == 0)
        throw rtl::Exception(
            QStringLiteral("Connection à %1 impossible, impossible de lire les paramètres de la fonctionnalités.")
                .arg(fNomFournisseurAPI));
    auto auth = std::make_unique<TWebAuthent>();
    auth->NettoyerCacheEtCookies = fNettoyer;
    auth->NomRepertoireCache = QStringLiteral("ZEL");
    auth->AuthentAvecEdgeObligatoire = true;
    TWebOAuth2Option &option = auth->OAuth2Option();
    option.ClientId = GetValeurFournisseurParams(QStringLiteral("ClientId"));
    option.ClientSecret = GetValeurFournisseurParams(QStringLiteral("ClientSecret"));
    option.TypeJeton = TEnumHelper::TypeIdentification(GetValeurFournisseurParams(QStringLiteral("TypeJeton")));
    option.SendCredentialMethod =
        TEnumHelper::SendCredentialMethod(GetValeurFournisseurParams(QStringLiteral("SendCredentialMethod")));
    option.ModePKCE = TEnumHelper::ModePKCE(GetValeurFournisseurParams(QStringLiteral("ModePKCE")));
    option.AvecState = TEnumHelper::Booleen(GetValeurFournisseurParams(QStringLiteral("AvecState")));
    // The list turns the single parameter text into separate scopes.
    rtl::TStringList scopes;
    scopes.SetText(GetValeurFournisseurParams(QStringLiteral("Scopes")));
    option.Scopes = scopes.ToStringList();
    auth->RequeteAuthent().URL = GetValeurFournisseurParams(QStringLiteral("AutoriseEndPoint"));
    auth->RequeteToken().URL = GetValeurFournisseurParams(QStringLiteral("TokenEndPoint"));
    auth->CallBackID = GetValeurFournisseurParams(QStringLiteral("CallBackId"));
    // The handler captures this client, so the authenticator must not outlive it; ConnectUser and
    // DisconnectUser keep it in a local variable.
    auth->OnBeforeNavigate = [this](TWebAuthent &sender, QString &url, QString &method, rtl::TStrings &headers,
                                    QByteArray &content) {
        BeforeNavigateAuthentification(sender, url, method, headers, content);
    };
    return auth;
}

// Tries the cheapest way first: the stored access token, then the refresh token, then the login
// window if the caller allows it. A false result means that no way worked, while missing provider
// parameters throw.
bool TWebClient_OAuth2::ConnectUser(const QString &urlAPI, bool afficherMireSiTokensNonValides)
{
    if (!ChargerParamsFournisseur(urlAPI, true))
        return false;
    auto auth = CreerWebAuthent();
    bool result = false;
    // The user-information check below goes out through this client's own hook.
    const bool enCours = fConnexionEnCours;
    // While this is set, NotifierAvantEnvoi returns early; otherwise the Get below could start
    // ConnectUser again from inside itself. The former value is put back at the end rather than
    // false, so a nested call leaves the outer one's mark in place.
    fConnexionEnCours = true;
    if (ChargerJetons() && !fRefreshToken.isEmpty()) {
        bool tokenBon = false;
        // A token past its expiry skips the server check and goes straight to the refresh.
        if (apresMaintenant(fTokenExpiresAt)) {
            SetCredentialWithToken(fAccessToken);
            const QString userInfo = GetValeurFournisseurParams(QStringLiteral("UserInfoEndPoint"));
            // Without a user-information endpoint the expiry alone decides. With one, any status
            // but 200, including the -1 of a network error, leads to a refresh.
            tokenBon = userInfo.isEmpty() || Get(userInfo)->StatusCode == 200;
        }
        if (tokenBon)
            result = true;
        else
            result = AppliquerReponseAuthent(auth->RafraichirToken(fRefreshToken));
    }
    if (!result && afficherMireSiTokensNonValides)
        result = AppliquerReponseAuthent(auth->AfficherAuthentification());
    fConnexionEnCours = enCours;
    return result;
}

// The one place where an authentication answer becomes the client's state, for a refresh as for
// the login window. A failure that carries a full response signs the user out and shows it; a
// failure without one leaves the stored tokens as they were.
bool TWebClient_OAuth2::AppliquerReponseAuthent(const TWebReponseAuthent &reponse)
{
    if (reponse.AuthentificationReussie) {
        fAccessToken = reponse.AccessToken;
        fRefreshToken = reponse.RefreshToken;
        fIdToken = reponse.IdToken;
        // The expiry is set a minute early, so that a token is renewed before the server refuses
        // it: an ExpiresIn of 3600 gives an expiry 3540 seconds from now. The sum is made in UTC
        // and only the result is turned into local time, the form that apresMaintenant expects.
        fTokenExpiresAt = rtl::UniversalToLocal(rtl::IncSecond(rtl::NowUTC(), std::int64_t(reponse.ExpiresIn) - 60));
        EnregistrerJetons();
        SetCredentialWithToken(fAccessToken);
        return true;
    }
    if (!reponse.ReponseComplete.isEmpty()) {
        DisconnectUser();
        AfficherErreur(reponse.ReponseComplete);
    }
    return false;
}

// Runs before each attempt that Envoyer makes. A renewal here sets the new Bearer header on the
// client before the request leaves, so the request in hand already uses it.
void TWebClient_OAuth2::NotifierAvantEnvoi(const QString &method, const QString &url, const QByteArray &body)
{
    TWebClient::NotifierAvantEnvoi(method, url, body);
    if (fConnexionEnCours || fCleRegistre.isEmpty())
        return;
    // Reloaded each time because another client or process may have renewed or erased the tokens
    // since.
    ChargerJetons();
    // An expiry of 0 means unknown and starts no renewal. Both tokens must be present, so a user
    // who has signed out does not meet the login window at each request.
    if (fTokenExpiresAt != 0 && !apresMaintenant(fTokenExpiresAt) && !fAccessToken.isEmpty()
        && !fRefreshToken.isEmpty())
        ConnectUser(fURL_API, true);
}

// Returns true when both tokens are present, whatever their expiry. If the key cannot be opened,
// the tokens in memory and the header stay untouched; if it opens but a token is empty, the
// Authorization header is blanked.
bool TWebClient_OAuth2::ChargerJetons()
{
    os::TRegistry registry(os::KEY_READ);
    registry.SetRootKey(os::HKEY_CURRENT_USER);
    if (fCleRegistre.isEmpty() || !registry.OpenKeyReadOnly(cleJetons()))
        return false;
    fAccessToken = lireJeton(registry.ReadString(QStringLiteral("access_token")));
    fRefreshToken = lireJeton(registry.ReadString(QStringLiteral("refresh_token")));
    fIdToken = lireJeton(registry.ReadString(QStringLiteral("id_token")));
    fTokenExpiresAt = 0;
    // The expiry is stored as the eight bytes of the date value, low byte first. Another registry
    // type or size leaves it at 0, the mark for unknown.
    if (registry.GetDataType(QStringLiteral("expire_at")) == os::rdBinary) {
        const QByteArray bytes = registry.ReadBinaryData(QStringLiteral("expire_at"));
        if (bytes.size() == 8) {
            const quint64 bits = qFromLittleEndian<quint64>(bytes.constData());
            std::memcpy(&fTokenExpiresAt, &bits, sizeof bits);
        }
    }
    const bool result = !fAccessToken.isEmpty() && !fRefreshToken.isEmpty();
    if (result)
        SetCredentialWithToken(fAccessToken);
    else
        SetCustomHeaderValue(QStringLiteral("Authorization"), QString());
    return result;
}

// Creates the key if needed. If it cannot be opened, nothing is raised and the tokens live only in
// memory. ProtectText is undone by lireJeton when they are read back.
void TWebClient_OAuth2::EnregistrerJetons()
{
    os::TRegistry registry;
    registry.SetRootKey(os::HKEY_CURRENT_USER);
    if (!registry.OpenKey(cleJetons(), true))
        return;
    registry.WriteString(QStringLiteral("access_token"), os::ProtectText(fAccessToken));
    registry.WriteString(QStringLiteral("refresh_token"), os::ProtectText(fRefreshToken));
    registry.WriteString(QStringLiteral("id_token"), os::ProtectText(fIdToken));
    // No value is written for an unknown expiry; ChargerJetons finds none and goes back to 0.
    if (fTokenExpiresAt == 0) {
        registry.DeleteValue(QStringLiteral("expire_at"));
    } else {
        quint64 bits = 0;
        std::memcpy(&bits, &fTokenExpiresAt, sizeof bits);
        QByteArray bytes(8, '\0');
        qToLittleEndian(bits, bytes.data());
        registry.WriteBinaryData(QStringLiteral("expire_at"), bytes);
    }
}

// Works on the key it is given, not on this client's own, and leaves the tokens in memory alone. A
// missing key is not created. The empty strings are read back by lireJeton as no token.
void TWebClient_OAuth2::EffacerJetons(const QString &cle)
{
    os::TRegistry registry;
    registry.SetRootKey(os::HKEY_CURRENT_USER);
    if (!registry.OpenKey(cle, false))
        return;
    registry.WriteString(QStringLiteral("access_token"), QString());
    registry.WriteString(QStringLiteral("refresh_token"), QString());
    registry.WriteString(QStringLiteral("id_token"), QString());
    registry.DeleteValue(QStringLiteral("expire_at"));
}

// The order matters: the logout and the revocations come while the tokens are still in memory, and
// only then are they cleared and the empty values saved over the stored ones. The provider
// parameters must be loaded, as CreerWebAuthent throws without them.
void TWebClient_OAuth2::DisconnectUser()
{
    {
        // The inner block releases the authenticator before the revocation calls begin.
        auto auth = CreerWebAuthent();
        const QString logout = GetValeurFournisseurParams(QStringLiteral("LogOutEndPoint"));
        if (!logout.isEmpty()) {
            auth->RequeteLogOut = logout;
            auth->CallBackURLLogOut = GetValeurFournisseurParams(QStringLiteral("LogOutCallBackURL"));
            auth->Logout(true);
        } else {
            const QString cache = auth->RecupererRepertoireCache();
            // Without a logout address, the local session is dropped by deleting the browser cache
            // folder. A symbolic link is left alone, so the folder it points to is not emptied.
            if (QFileInfo(cache).isDir() && !QFileInfo(cache).isSymLink())
                QDir(cache).removeRecursively();
        }
    }
    RevokeToken(TJeton::Access);
    RevokeToken(TJeton::Refresh);
    fAccessToken.clear();
    fRefreshToken.clear();
    fIdToken.clear();
    fTokenExpiresAt = 0;
    EnregistrerJetons();
    DelCredential();
}

// Does nothing when the provider has no revocation endpoint or the token is empty. A refusal by
// the server is only logged, so DisconnectUser still goes on to clear the tokens.
void TWebClient_OAuth2::RevokeToken(TJeton which)
{
    const QString endPoint = GetValeurFournisseurParams(QStringLiteral("RevokeEnpoint"));
    const QString token = which == TJeton::Access ? fAccessToken : fRefreshToken;
    if (endPoint.isEmpty() || token.isEmpty())
        return;
    // A plain client is used so that this call neither carries the user's Bearer header nor passes
    // through NotifierAvantEnvoi.
    TWebClient client;
    rtl::TStringList params;
    const QString clientId = GetValeurFournisseurParams(QStringLiteral("ClientId"));
    const QString secret = GetValeurFournisseurParams(QStringLiteral("ClientSecret"));
    // The client's identity goes either in the Basic header or in the form, as the provider asks,
    // but not in both.
    if (GetValeurFournisseurParams(QStringLiteral("SendCredentialMethod")) == u"SecretInBasicHeader") {
        client.SetCredential(clientId, secret);
    } else {
        if (!clientId.isEmpty())
            params.Add(QStringLiteral("client_id=") + clientId);
        if (!secret.isEmpty())
            params.Add(QStringLiteral("client_secret=") + secret);
    }
    params.Add(QStringLiteral("token=") + token);
    params.Add(QStringLiteral("token_type_hint=")
               + (which == TJeton::Access ? QStringLiteral("access_token") : QStringLiteral("refresh_token")));
    const auto response = client.Post(endPoint, params);
    if (response->StatusCode >= 400) {
        QString body = response->Body.Text().trimmed();
        EcrireLogSection(QStringLiteral("TWebClientAPI_OAuth2.RevokeToken"),
                         QStringLiteral("Le RevokeToken de %1 à renvoyer l'erreur suivante %2 - %3")
                             .arg(fNomFournisseurAPI)
                             .arg(response->StatusCode)
                             .arg(body));
    }
}

// Does nothing here; a derived class overrides it to change the address, method, headers or
// content before the authenticator navigates.
void TWebClient_OAuth2::BeforeNavigateAuthentification(TWebAuthent &, QString &, QString &, rtl::TStrings &,
                                                       QByteArray &)
{
}

// Judged from the registry and the clock alone, without asking the server; an unknown expiry
// counts as not valid.
bool TWebClient_OAuth2::AccessTokenEstValid()
{
    return ChargerJetons() && fTokenExpiresAt > 0 && !fAccessToken.isEmpty() && apresMaintenant(fTokenExpiresAt);
}

// Relies on the "exp" claim, so a refresh token that is not a JWT is reported as not valid
// although the server might accept it. ConnectUser does not consult this method and tries the
// refresh anyway.
bool TWebClient_OAuth2::RefreshTokenEstValid()
{
    if (!ChargerJetons())
        return false;
    bool ok = false;
    const qint64 exp = LireInfoJeton(fRefreshToken, QStringLiteral("exp")).toLongLong(&ok);
    if (!ok || exp == 0)
        return false;
    // "exp" counts seconds since 1970 in UTC; the second argument keeps the result in UTC, to
    // match NowUTC.
    return rtl::UnixToDateTime(exp, true) > rtl::NowUTC();
}

// Looks in the access, refresh and identity tokens in that order, and the first non-empty value
// wins. It uses the tokens in memory and does not reload them.
QString TWebClient_OAuth2::RecupererInfosToken(const QString &jsonKey)
{
    for (const QString &token : {fAccessToken, fRefreshToken, fIdToken}) {
        const QString value = LireInfoJeton(token, jsonKey);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

// A JWT is header.payload.signature, and only the first two parts are read. A token without a dot
// has a single part and gives an empty string.
QString TWebClient_OAuth2::LireInfoJeton(const QString &token, const QString &key)
{
    if (token.isEmpty())
        return {};
    const QStringList parts = token.split(u'.');
    if (parts.size() < 2)
        return {};
    auto decode = [](const QString &part) {
        // JWT parts use the URL alphabet of Base64, with "-" and "_", and come without padding,
        // which the Qt decoder accepts.
        return QString::fromUtf8(QByteArray::fromBase64(part.toLatin1(), QByteArray::Base64UrlEncoding));
    };
    const QString fromHeader = lireValeurJsonTexte(key, decode(parts[0]));
    return fromHeader.isEmpty() ? lireValeurJsonTexte(key, decode(parts[1])) : fromHeader;
}
