/*
 * Sends the program's HTTP requests and holds the proxy settings that its clients share. Each verb
 * of TWebClient hands Envoyer a function that builds its request; Envoyer sends it, fills a
 * TWebResponse and tries again when the connection was cut. Network errors become a status of -1
 * with a message, not an exception, whereas downloads bypass Envoyer and let them through. The
 * proxy settings live in gProxy under gProxyLock: ConfigurerProxy rewrites them for the process,
 * then copies them into its own client's connection. A client must pass through DefinirApplication
 * before its first request, or Envoyer answers with status 1000 and sends nothing.
 */
#include "web/GlobalWeb.h"
#include "web/IdentiteMachine.h"

#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalTraces.h"
#include "foundation/GlobalTypes.h"
#include "foundation/GlobalVersionsFichiers.h"
#include "platform/net/SystemProxy.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/Codec.h"
#include "platform/rtl/MainThread.h"
#include "platform/rtl/StrUtils.h"

#include <botan/base64.h>
#include <botan/hash.h>
#include <botan/hex.h>
#include <botan/mac.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QScreen>
#include <QTemporaryFile>
#include <QSysInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// ------------------------------------------------------------ services of the foundation

// The program's own version, read from its file once per program path.
QString VersionCompleteProgramme()
{
    // The lock covers the reading of the file too, so two threads creating clients at once read it
    // only once.
    static std::mutex lock;
    static QString path, version;
    const QString exe = rtl::Application().ExeName();
    std::lock_guard guard(lock);
    if (exe != path) {
        path = exe;
        version = RecupererVersionFichier(exe, true);
    }
    return version;
}

// Boxes belong to the main thread: a worker hands them over and goes on.
void SurThreadPrincipal(std::function<void()> call)
{
    // On the main thread the box is shown before this returns; on a worker the call is only
    // queued, and the worker cannot know when it is shown.
    if (rtl::IsMainThread())
        call();
    else
        rtl::QueueOnMainThread(std::move(call));
}

void MontrerAvertissement(const QString &text)
{
    // The text is captured by copy, since a queued call may run after the caller's string is gone.
    SurThreadPrincipal([text] { AfficherAvertissement(text); });
}

void MontrerErreur(const QString &text)
{
    SurThreadPrincipal([text] { AfficherErreur(text); });
}

// ------------------------------------------------------------ texts

const QString kTexteNonInitialise = QStringLiteral("Bibliothèque non initialisée");
const QString kTexteProxy407 =
    QStringLiteral("Votre accès à Internet utilise un serveur Proxy, vous devez renseigner les éléments de "
                   "connexion !\r\nDans le menu \"Mises à jour\" de ZEL Suite, cliquez sur l'onglet \"Général\".");
const QString kTexteProxySysteme =
    QStringLiteral("ATTENTION ! Problème de récupération des paramètres du proxy !\r\nLes mises à jour risquent "
                   "de ne pas fonctionner.\r\nMerci de vérifier les paramètres.");
const QString kFermeParServeur = QStringLiteral("Connexion fermé par le serveur");

// ------------------------------------------------------------ process-wide proxy

struct TProxyProcessus {
    // Set from the avecProxy argument, and taken back when the system settings cannot be read. It
    // can be true with an empty serveur, when the system settings yielded no address.
    bool actif = false;
    QString serveur;
    // This default remains when an address gives no readable port.
    int port = 80;
    QString utilisateur;
    QString motDePasse;
};

// One lock covers each whole step: a Create from its reading of the settings to the end
// of its ConfigurerProxy, an Init through its ConfigurerProxy. Recursive, as Create's
// Init runs inside it.
std::recursive_mutex gProxyLock;
// Read and written only under gProxyLock. It reflects the last ConfigurerProxy of any client in
// the process.
TProxyProcessus gProxy;

// Clears the proxy credentials at exit. Its object is defined after gProxy and gProxyLock, and
// statics of one source file are destroyed in reverse order, so both still exist when this
// destructor runs.
struct TFinalisation {
    ~TFinalisation()
    {
        std::lock_guard lock(gProxyLock);
        gProxy.serveur.clear();
        gProxy.utilisateur.clear();
        gProxy.motDePasse.clear();
    }
} gFinalisation;

// ------------------------------------------------------------ encodings

QString Encoder(const QString &value, const char *kept, bool plusForBlank)
{
    static const char *const hex = "0123456789ABCDEF";
    // Escapes are made per UTF-8 byte, not per character: "é" becomes "%C3%A9".
    const QByteArray bytes = value.toUtf8();
    QString out;
    // Worst case: each byte becomes three characters.
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // The test for 0 is needed because strchr also finds the terminator of its list, which
        // would let a null byte through unescaped. Bytes from 0x80 up are always escaped.
        if (alnum || (c != 0 && c < 0x80 && std::strchr(kept, c))) {
            out += QChar(c);
        } else if (c == ' ' && plusForBlank) {
            out += u'+';
        } else {
            out += u'%';
            out += QChar(hex[c >> 4]);
            out += QChar(hex[c & 15]);
        }
    }
    return out;
}

// ------------------------------------------------------------ digests

QString HexDigest(const char *algorithm, const QByteArray &bytes)
{
    // Throws if the Botan build lacks the algorithm. The false given to hex_encode asks for
    // lower-case digits.
    auto hash = Botan::HashFunction::create_or_throw(algorithm);
    hash->update(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    return QString::fromStdString(Botan::hex_encode(hash->final(), false));
}

// Returns the raw MAC in Base64, the form in which OAuth 1.0 expects its signature.
QString HmacSha1Base64(const QByteArray &key, const QByteArray &message)
{
    auto mac = Botan::MessageAuthenticationCode::create_or_throw("HMAC(SHA-1)");
    mac->set_key(reinterpret_cast<const uint8_t *>(key.constData()), size_t(key.size()));
    mac->update(reinterpret_cast<const uint8_t *>(message.constData()), size_t(message.size()));
    return QString::fromStdString(Botan::base64_encode(mac->final()));
}

// ------------------------------------------------------------ request bodies

// Text bodies go in the ANSI code page, unless the content type asks for UTF-8 or is
// JSON, whose text must be UTF-8: ANSI would turn non-Latin text into "?".
QByteArray EncoderContenu(const QString &content, const QString &contentType)
{
    const QString type = contentType.toLower();
    // Only the part before the first semicolon names the media type: "application/json; charset=x"
    // is still taken as JSON, and "application/problem+json" matches by its suffix.
    const QString media = type.section(u';', 0, 0).trimmed();
    const bool utf8 = type.contains(QStringLiteral("charset=utf-8")) || type.contains(QStringLiteral("charset=\"utf-8\""))
                      || media == u"application/json" || media.endsWith(QStringLiteral("+json"));
    return utf8 ? content.toUtf8() : rtl::AnsiEncode(content);
}

// Gives the user a plain message for the known codes; for the others, the error's own text passes
// through unchanged. The two codes that share kFermeParServeur are those TraiterErreurReseau may
// try again.
QString MessageErreurReseau(rtl::DWORD code, const QString &own)
{
    switch (code) {
    case net::ERROR_WINHTTP_TIMEOUT: return QStringLiteral("Délai de connexion dépassé !");
    case net::ERROR_WINHTTP_INVALID_URL: return QStringLiteral("Pas de connexion !");
    case net::ERROR_WINHTTP_NAME_NOT_RESOLVED: return QStringLiteral("Pas de connexion internet !");
    case net::ERROR_WINHTTP_SHUTDOWN: return QStringLiteral("Fonction WinHTTP non active !");
    case net::ERROR_WINHTTP_LOGIN_FAILURE: return QStringLiteral("Identifiants erronés !\r\nMerci de vérifier votre saisie.");
    case net::ERROR_WINHTTP_OPERATION_CANCELLED: return kFermeParServeur;
    case net::ERROR_WINHTTP_CANNOT_CONNECT: return QStringLiteral("Le serveur d'identification ne répond pas !");
    case net::ERROR_WINHTTP_CONNECTION_ERROR: return kFermeParServeur;
    case net::ERROR_WINHTTP_CLIENT_AUTH_CERT_NEEDED: return QStringLiteral("Identifiants obligatoires !");
    default: return own;
    }
}


// The sink of a download: the caller's stream.
class TSinkFlux : public net::THTTPSink {
public:
    // Only a reference is kept, so the stream must live until the download ends.
    explicit TSinkFlux(rtl::TStream &stream) : fStream(stream) {}
    void Write(const char *data, qsizetype size) override { fStream.WriteBuffer(data, size); }

private:
    rtl::TStream &fStream;
};

class TSinkFichier : public net::THTTPSink {
public:
    explicit TSinkFichier(QFile &file) : fFile(file) {}
    void Write(const char *data, qsizetype size) override
    {
        // A short write, as on a full disk, must stop the transfer: otherwise a truncated file
        // could take the place of the destination. errno is saved first, before building the
        // exception can change it.
        if (fFile.write(data, size) != size) {
            rtl::SetLastErrorFromErrno(errno);
            throw rtl::EWriteError(rtl::texts::WriteError);
        }
    }

private:
    QFile &fFile;
};

// ------------------------------------------------------------ statistics

QString TypeProcesseur()
{
    // Turns Qt's architecture names into those sent with the statistics. "arm64" is tested before
    // the "arm" prefix, which would match it too; an architecture not listed goes out under Qt's
    // name.
    const QString arch = QSysInfo::currentCpuArchitecture();
    if (arch == u"x86_64")
        return QStringLiteral("IntelX64");
    if (arch == u"i386")
        return QStringLiteral("IntelX86");
    if (arch == u"arm64")
        return QStringLiteral("ARM64");
    if (arch.startsWith(QStringLiteral("arm")))
        return QStringLiteral("ARM32");
    return arch;
}

// The kernel's "major.minor.build" numbers (from "6.1.0-18-amd64").
QStringList NumerosVersionSysteme()
{
    QStringList numbers;
    QString current;
    // The added blank ends the last number: without it, "10.0.22631" would lose its build, as a
    // number is stored only when a non-digit follows.
    for (const QChar c : QSysInfo::kernelVersion() + u' ') {
        if (c.isDigit()) {
            current += c;
            continue;
        }
        if (!current.isEmpty())
            numbers << current;
        current.clear();
        // Stops at the first character that is neither digit nor dot, or once three numbers are
        // found: "6.1.0-18-amd64" gives 6, 1 and 0, and the 18 is not reached.
        if (c != u'.' || numbers.size() >= 3)
            break;
    }
    // Callers read indexes 0 to 2 without checking, so a short version such as "6.1" is filled up
    // to 6, 1, 0.
    while (numbers.size() < 3)
        numbers << QStringLiteral("0");
    return numbers;
}

} // namespace

// ============================================================ TWebResponse

TWebResponse::TWebResponse() = default;

// Tells a header sent with an empty value from one not sent at all, which GetHeaderValue cannot
// do.
bool TWebResponse::ContainsHeader(const QString &name) const { return Headers.IndexOfName(name) >= 0; }

QString TWebResponse::GetHeaderValue(const QString &name) const { return Headers.Values(name); }

void LibererWebResponse(std::unique_ptr<TWebResponse> &response) { response.reset(); }

// ============================================================ proxy

bool GetProxyActif()
{
    std::lock_guard lock(gProxyLock);
    return gProxy.actif;
}

QString GetProxyAdresse()
{
    std::lock_guard lock(gProxyLock);
    // An empty result means that no server is known, whatever the port. Passed back to
    // ConfigurerProxy with the proxy active, it makes the system settings be read again.
    return gProxy.serveur.isEmpty() ? QString() : QStringLiteral("%1:%2").arg(gProxy.serveur).arg(gProxy.port);
}

QString GetProxyServeur()
{
    std::lock_guard lock(gProxyLock);
    return gProxy.serveur;
}

QString GetProxyPort()
{
    std::lock_guard lock(gProxyLock);
    return QString::number(gProxy.port);
}

QString GetProxyUtilisateur()
{
    std::lock_guard lock(gProxyLock);
    return gProxy.utilisateur;
}

QString GetProxyMotDePasse()
{
    std::lock_guard lock(gProxyLock);
    return gProxy.motDePasse;
}

// Registered as a callback by each client, so credentials changed by another client are picked up
// when the proxy asks for them. Both are copied under one lock, which keeps them a matching pair;
// false means that there are none to offer.
bool FournirIdentifiantsProxy(QString &utilisateur, QString &motDePasse)
{
    std::lock_guard lock(gProxyLock);
    utilisateur = gProxy.utilisateur;
    motDePasse = gProxy.motDePasse;
    return !utilisateur.isEmpty() || !motDePasse.isEmpty();
}

QString NettoyerChaineProxy(const QString &texte)
{
    QString text = texte;
    const qsizetype scheme = text.indexOf(QStringLiteral("://"));
    if (scheme >= 0)
        text = text.mid(scheme + 3);
    // The entry for http is preferred, and the https one is tried only when it is missing. "http="
    // cannot match inside "https=", because of the "s".
    for (const QString &prefix : {QStringLiteral("http="), QStringLiteral("https=")}) {
        const qsizetype at = text.indexOf(prefix);
        if (at >= 0) {
            text = text.mid(at + prefix.size());
            const qsizetype blank = text.indexOf(u' ');
            if (blank >= 0)
                text.truncate(blank);
            break;
        }
    }
    return text;
}

// True means that the settings could be read, not that a proxy was found. When no number follows
// the last colon, both outputs keep the values the caller gave them.
bool LireProxySysteme(QString &serveur, int &port)
{
    QString liste;
    if (!net::ReadSystemProxy(liste))
        return false;
    const QString cleaned = NettoyerChaineProxy(liste);
    const qsizetype lastColon = cleaned.lastIndexOf(u':');
    if (lastColon >= 0) {
        bool ok = false;
        const int value = cleaned.mid(lastColon + 1).toInt(&ok);
        if (ok) {
            serveur = cleaned.left(cleaned.indexOf(u':'));
            port = value;
        }
    }
    return true;
}

// ============================================================ encodings

QString EncoderValeurURL(const QString &valeur, bool encoderCaracteresSpeciaux)
{
    // Both forms write a blank as "+"; the flag only shortens the list of characters left as they
    // are. "a@b c" gives "a%40b+c" with it and "a@b+c" without.
    return encoderCaracteresSpeciaux ? Encoder(valeur, "*-._", true) : Encoder(valeur, "@!$'()*-._", true);
}

// Used for the OAuth1 signature, where a blank must be "%20" and not "+", and where "*" and "@"
// are escaped too.
QString EncoderURL(const QString &valeur) { return Encoder(valeur, "-._", false); }

QString HoteServiceStatistiques()
{
    // The environment variable redirects the statistics; AjouterEntetesStatistiques compares
    // addresses with the same result, so the headers follow the change.
    const QString host = qEnvironmentVariable("ZEL_STATS_HOST");
    return host.isEmpty() ? QStringLiteral("statistiques.zel-suite.fr") : host;
}

// 96 dots per inch is 100%, so 120 gives "125%". The division drops the remainder: 100 gives
// "104%".
QString FormaterZoomEcran(int pixelsParPouce) { return QStringLiteral("%1%").arg(pixelsParPouce * 100 / 96); }

// The trace's one masker serves URLs too, so both keep the same list of secret names.
QString MasquerSecretsURL(const QString &url) { return MasquerSecrets(url); }

// ============================================================ TWebClient

struct TWebClient::TRequete {
    // One attempt's request. Its headers go out with this request only, unlike the custom headers,
    // which stay on the client from one call to the next.
    QByteArray method;
    QString url;
    QByteArray body;
    QList<net::THTTPHeader> headers;
};

// Builds the connection without application name or proxy settings; the default constructor goes
// on from here with Init.
TWebClient::TWebClient(TCreationSansInit) : fClientWeb(std::make_unique<net::THTTPClient>())
{
    fClientWeb->SetUserAgent(QStringLiteral("ZEL"));
    fClientWeb->SetProxyCredentialCallback(&FournirIdentifiantsProxy);
}

TWebClient::TWebClient() : TWebClient(TCreationSansInit{})
{
    // Held over all the getters and Init, so that no other thread can change the proxy between
    // reading it and writing it back. The getters lock again in the same thread, which needs a
    // recursive mutex.
    std::lock_guard lock(gProxyLock);
    Init(IdentiteApplication().CodeApplication, VersionCompleteProgramme(), GetProxyAdresse(), GetProxyUtilisateur(),
         GetProxyMotDePasse(), GetProxyActif(), true);
}

TWebClient::~TWebClient() = default;

// The two steps differ when repeated: DefinirApplication ignores a name already set, while
// ConfigurerProxy applies the proxy anew each time.
void TWebClient::Init(const QString &webApp, const QString &version, const QString &proxyAddr,
                      const QString &proxyUser, const QString &proxyPwd, bool avecProxy, bool silencieux)
{
    DefinirApplication(webApp, version);
    ConfigurerProxy(proxyAddr, proxyUser, proxyPwd, avecProxy, silencieux);
}

// An empty address with avecProxy means the system's proxy. The result goes to the whole process
// through gProxy, but only this client's connection is set here; clients that already exist keep
// the server they were given.
void TWebClient::ConfigurerProxy(const QString &proxyAddr, const QString &proxyUser, const QString &proxyPwd,
                                 bool avecProxy, bool silencieux)
{
    bool lectureEchouee = false;
    {
        std::lock_guard lock(gProxyLock);
        // Starting from a blank structure drops the former server and credentials and returns the
        // port to 80. With avecProxy false, this blank server is what the connection receives.
        gProxy = TProxyProcessus{};
        gProxy.actif = avecProxy;
        if (avecProxy) {
            if (proxyAddr.isEmpty()) {
                // Reading may succeed without giving an address; serveur then stays empty and the
                // port stays 80.
                if (LireProxySysteme(gProxy.serveur, gProxy.port)) {
                    if (!proxyUser.isEmpty() || !proxyPwd.isEmpty()) {
                        gProxy.utilisateur = proxyUser;
                        gProxy.motDePasse = proxyPwd;
                    }
                } else {
                    gProxy.actif = false;
                    lectureEchouee = true;
                }
            } else if (const qsizetype colon = proxyAddr.indexOf(u':'); colon >= 0) {
                gProxy.serveur = proxyAddr.left(colon);
                bool ok = false;
                const int port = proxyAddr.mid(colon + 1).toInt(&ok);
                // Text after the colon that is not a number falls back on 80: "proxy.local:abc"
                // gives proxy.local and 80.
                gProxy.port = ok ? port : 80;
                gProxy.utilisateur = proxyUser;
                gProxy.motDePasse = proxyPwd;
            }
        }
        // The scheme used to speak to the proxy is deduced from the port: 443 means https, any
        // other http.
        const QString scheme = gProxy.port == 443 ? QStringLiteral("https") : QStringLiteral("http");
        fClientWeb->SetProxy({gProxy.serveur, gProxy.port, gProxy.utilisateur, gProxy.motDePasse, scheme});
    }
    // Shown once the lock is released: a box must not hold every other client back.
    if (lectureEchouee && !silencieux)
        MontrerErreur(kTexteProxySysteme);
}

// A second call with the same name, in any case, changes nothing, not even the version. For "Maj"
// and "12.3.1", the agent is "ZEL/MAJ 12.3.1", fWebAppName is "maj" and fWebAppVersion is cut at
// the first dot to "12".
void TWebClient::DefinirApplication(const QString &name, const QString &version)
{
    if (fInitialized && name.compare(fWebAppName, Qt::CaseInsensitive) == 0)
        return;
    fWebAppName = name.toLower();
    fWebAppVersion = version.trimmed();
    fInitialized = true;
    QString agent = QStringLiteral("ZEL");
    if (!name.isEmpty())
        agent += u'/' + name.toUpper();
    if (!version.isEmpty()) {
        agent += u' ' + version;
        const qsizetype dot = fWebAppVersion.indexOf(u'.');
        if (dot >= 0)
            fWebAppVersion = fWebAppVersion.left(dot).trimmed();
    }
    fClientWeb->SetUserAgent(agent);
}

// Basic and Bearer credentials share the Authorization header, so setting one replaces the other,
// and both turn OAuth1 signing off. For Basic, "user:pass" gives "Basic dXNlcjpwYXNz".
void TWebClient::SetCredential(const QString &userName, const QString &password)
{
    fOAuth1Authentification = false;
    const QByteArray pair = (userName + u':' + password).toUtf8();
    SetCustomHeaderValue(QStringLiteral("Authorization"), QStringLiteral("Basic ") + QString::fromLatin1(pair.toBase64()));
}

void TWebClient::SetCredentialWithToken(const QString &token)
{
    fOAuth1Authentification = false;
    SetCustomHeaderValue(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
}

// Only stores the keys and the flag. The signature is computed at each sending, and only Get looks
// at the flag.
void TWebClient::SetCredentialOAuth1(const QString &consumerKey, const QString &consumerSecret)
{
    fOAuth1Authentification = true;
    fOAuth1ConsumerKey = consumerKey;
    fOAuth1ConsumerSecret = consumerSecret;
}

void TWebClient::DelCredential()
{
    fOAuth1Authentification = false;
    SetCustomHeaderValue(QStringLiteral("Authorization"), QString());
}

QString TWebClient::GetCustomHeaderValue(const QString &name) const { return fClientWeb->CustomHeader(name); }

void TWebClient::SetCustomHeaderValue(const QString &name, const QString &value)
{
    fClientWeb->SetCustomHeader(name, value);
}

// An empty handler detaches the callback from the connection. A handler that sets abort stops the
// transfer, and TraiterErreurReseau then does not start it again.
void TWebClient::SetOnReceiveData(TReceiveDataEvent handler)
{
    fOnReceiveData = std::move(handler);
    if (!fOnReceiveData) {
        fClientWeb->SetReceiveDataCallback({});
        return;
    }
    fClientWeb->SetReceiveDataCallback([this](qint64 length, qint64 read, bool &abort) {
        // Tested again because the handler may have been replaced by an empty one since the
        // callback was set.
        if (fOnReceiveData)
            fOnReceiveData(*this, length, read, abort);
    });
}

// Only the first "=" separates name and value, and only the value is encoded. For "u" with the
// items "x=1 2" and "y", the result is "u?x=1+2&y"; if the address already has a "?", the first
// item is joined with "&" too. Without items the address comes back unchanged.
QString TWebClient::ConstruireURLAvecParams(const QString &url, const rtl::TStrings *params, bool encode)
{
    if (!params || params->Count() == 0)
        return url;
    QString result = url;
    const bool hasQuery = url.contains(u'?');
    for (int i = 0; i < params->Count(); ++i) {
        const QString item = params->Get(i);
        result += (i == 0 && !hasQuery) ? u'?' : u'&';
        const qsizetype eq = item.indexOf(u'=');
        if (eq < 0)
            result += item;
        else
            result += item.left(eq) + u'=' + EncoderValeurURL(item.mid(eq + 1), encode);
    }
    return result;
}

// Adds the OAuth1 fields to the caller's list, then the signature. The signature must come last,
// since it covers the fields already in the list and cannot cover itself.
void TWebClient::SignerOAuth1(const QString &url, rtl::TStrings &params) const
{
    const QString timestamp = QString::number(QDateTime::currentSecsSinceEpoch());
    const quint32 random = QRandomGenerator::system()->bounded(2147483647u);
    // The nonce has to differ between requests of the same second, hence the random number hashed
    // with the timestamp.
    const QString nonce = HexDigest("MD5", (timestamp + QString::number(random)).toUtf8());
    params.Add(QStringLiteral("oauth_consumer_key=") + fOAuth1ConsumerKey);
    params.Add(QStringLiteral("oauth_nonce=") + nonce);
    params.Add(QStringLiteral("oauth_signature_method=HMAC-SHA1"));
    params.Add(QStringLiteral("oauth_timestamp=") + timestamp);
    params.Add(QStringLiteral("oauth_version=1.0"));
    params.Add(QStringLiteral("oauth_signature=") + CalculerSignatureOAuth1(url, params));
}

QString TWebClient::CalculerSignatureOAuth1(const QString &url, const rtl::TStrings &params) const
{
    rtl::TStringList items;
    items.Assign(params);
    QString base = url;
    // Parameters already in the address are signed with the others, and the address itself is
    // signed without its query.
    if (const qsizetype query = base.indexOf(u'?'); query >= 0) {
        for (const QString &item : base.mid(query + 1).split(u'&'))
            items.Add(item);
        base.truncate(query);
    }
    // The server rebuilds the same text from what it receives, so the order must not depend on how
    // the caller listed the items.
    items.Sort();
    QString joined;
    for (int i = 0; i < items.Count(); ++i) {
        const QString item = items[i];
        const qsizetype eq = item.indexOf(u'=');
        const QString name = eq < 0 ? item : item.left(eq);
        const QString value = eq < 0 ? QString() : item.mid(eq + 1);
        joined += u'&' + EncoderURL(name) + u'=' + EncoderURL(value);
    }
    // Each item was added with a leading "&"; the first one is surplus. On an empty text this does
    // nothing.
    joined.remove(0, 1);
    // The pairs are encoded a second time as a whole, as OAuth 1.0 requires. The verb is fixed, so
    // this signature fits GET requests only.
    const QString signatureBase = QStringLiteral("GET&") + EncoderURL(base) + u'&' + EncoderURL(joined);
    // The key is the consumer secret, "&" and the token secret; there is no token secret here, but
    // the "&" must remain.
    return HmacSha1Base64((fOAuth1ConsumerSecret + u'&').toUtf8(), signatureBase.toUtf8());
}

// Status -1 stands until an answer arrives; 1000 marks a client that DefinirApplication has not
// yet prepared.
std::unique_ptr<TWebResponse> TWebClient::PreparerReponse()
{
    auto response = std::make_unique<TWebResponse>();
    if (fInitialized) {
        response->StatusCode = -1;
    } else {
        response->StatusCode = 1000;
        response->StatusMessage = kTexteNonInitialise;
    }
    return response;
}

void TWebClient::RemplirReponse(TWebResponse &response, const net::THTTPResponse &answer)
{
    for (const auto &header : answer.Headers) {
        const QString line = header.Name + u'=' + header.Value;
        // A header received several times keeps only its last value, in the place of the first.
        const int index = response.Headers.IndexOfName(header.Name);
        if (index >= 0)
            response.Headers.Put(index, line);
        else
            response.Headers.Add(line);
    }
    const QString contentType = answer.HeaderValue(QStringLiteral("Content-Type"));
    if (answer.HasBody) {
        // This type carries bytes written as pairs of hexadecimal digits, so "4142" is stored as
        // the two bytes 0x41 and 0x42. The type is compared whole, so one followed by a charset is
        // not decoded.
        if (contentType == u"application/hexa-stream")
            response.ContentStream.WriteBytes(rtl::HexPairsToBytes(QString::fromLatin1(answer.Body)));
        else
            response.ContentStream.WriteBytes(answer.Body);
        // Writing leaves the position at the end; a reader would find nothing without this.
        response.ContentStream.SetPosition(0);
    }
    // Binary answers are left out of Body and are read from ContentStream.
    if (contentType != u"application/octet-stream")
        response.Body.SetText(answer.BodyAsText());
    response.StatusMessage = answer.StatusText;
    response.StatusCode = answer.StatusCode;
    // The proxy wants credentials: the user is told, and the response still goes back to the
    // caller with its 407.
    if (answer.StatusCode == 407)
        MontrerAvertissement(kTexteProxy407);
}

// Records the failure in the response and tells Envoyer whether to send again. Only a connection
// cut by the other side qualifies, and tentative counts failures: after the first and second it is
// 1 and 2 and a new attempt follows, after the third it is 3 and the error stands.
bool TWebClient::TraiterErreurReseau(TWebResponse &response, const net::ENetException &error, int &tentative)
{
    ++tentative;
    response.StatusCode = -1;
    const rtl::DWORD code = error.Code();
    response.StatusMessage = MessageErreurReseau(code, error.Message());
    // A transfer that the receive event stopped is not tried again.
    const auto *request = dynamic_cast<const net::ENetHTTPRequestException *>(&error);
    // An error of another class carries no such mark and counts as not aborted.
    const bool aborted = request && request->Aborted();
    const bool closed = code == net::ERROR_WINHTTP_OPERATION_CANCELLED || code == net::ERROR_WINHTTP_CONNECTION_ERROR;
    return closed && !aborted && tentative < 3;
}

// Called by Envoyer before each attempt, so a handler may run up to three times for one call.
// TWebClient_OAuth2 overrides it to renew its tokens.
void TWebClient::NotifierAvantEnvoi(const QString &method, const QString &url, const QByteArray &body)
{
    if (fOnBeforeSendRequest)
        fOnBeforeSendRequest(*this, method, url, body);
}

void TWebClient::AjouterEntetesStatistiques(const QString &url)
{
    // The machine's description is added only when the full address, with fDebutURL in front,
    // begins with the statistics host over https.
    if (!(fDebutURL + url).startsWith(QStringLiteral("https://") + HoteServiceStatistiques()))
        return;
    const QStringList version = NumerosVersionSysteme();
    auto set = [this](const char *name, const QString &value) { SetCustomHeaderValue(QString::fromLatin1(name), value); };
    QString osName = QSysInfo::kernelType();
    // Indexing an empty string is not allowed, hence the test; "linux" becomes "Linux".
    if (!osName.isEmpty())
        osName[0] = osName[0].toUpper();
    set("user-os.name", osName);
    set("user-os.major", version[0]);
    set("user-os.minor", version[1]);
    set("user-os.build", version[2]);
    set("user-os.server", QStringLiteral("False"));
    set("user-os.cpu_type", TypeProcesseur());
    // A program without a graphical application has no screens to ask for: it reports 0 monitors
    // and no resolution.
    const auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    const QList<QScreen *> screens = gui ? QGuiApplication::screens() : QList<QScreen *>();
    set("user-os.nb_monitor", QString::number(screens.size()));
    // No active form is known at this level: the primary monitor is the reference.
    if (QScreen *screen = gui ? QGuiApplication::primaryScreen() : nullptr) {
        // Qt gives sizes in logical pixels; the ratio turns them back into real ones, so 1920x1080
        // at a ratio of 2 is reported as 3840x2160.
        const QSize pixels = screen->size() * screen->devicePixelRatio();
        set("user-os.current_resolution", QStringLiteral("%1x%2").arg(pixels.width()).arg(pixels.height()));
        set("user-os.current_x_resolution", QString::number(pixels.width()));
        set("user-os.current_y_resolution", QString::number(pixels.height()));
        set("user-os.current_zoom", FormaterZoomEcran(int(screen->logicalDotsPerInch())));
    }
    const QString machine = MachineGuid();
    // Left out when unknown: the hash of an empty text would be the same for all such machines and
    // count them as one.
    if (!machine.isEmpty())
        set("user-os.unique_machine_id_hashed", HexDigest("SHA-512", machine.toUtf8()));
    set("user-os.unique_user_id_hashed", HexDigest("SHA-512", UserIdentity().toUtf8()));
}

void TWebClient::Tracer(const QString &label, const QString &url) const
{
    // ClassName is virtual, so a derived client traces under its own name. Secrets are masked
    // before the address reaches the log.
    if (fAvecLog)
        EcrireLog(ClassName() + label + MasquerSecretsURL(url));
}

// The common path of all verbs. Only network exceptions are turned into a status; whatever else
// preparer or the hook throws goes on to the caller.
std::unique_ptr<TWebResponse> TWebClient::Envoyer(const QString &url, const QString &label,
                                                  const std::function<TRequete()> &preparer)
{
    auto response = PreparerReponse();
    if (!fInitialized)
        return response;
    AjouterEntetesStatistiques(url);
    int tentative = 0;
    for (;;) {
        // Built anew for each attempt: an OAuth1 request needs a fresh nonce and timestamp, and
        // the multipart stream must be read again from its start.
        const TRequete requete = preparer();
        Tracer(label, requete.url);
        // Comes after the request is built but before Execute, so a hook can still change the
        // client's custom headers, such as Authorization, for this sending.
        NotifierAvantEnvoi(QString::fromLatin1(requete.method), requete.url, requete.body);
        try {
            const net::THTTPResponse answer =
                fClientWeb->Execute(net::THTTPRequest{requete.method, requete.url, requete.body, requete.headers});
            RemplirReponse(*response, answer);
            return response;
        } catch (const net::ENetException &error) {
            if (!TraiterErreurReseau(*response, error, tentative))
                return response;
        }
    }
}

std::unique_ptr<TWebResponse> TWebClient::Get(const QString &url, const rtl::TStrings *urlParams,
                                              bool encodeSpecialChars)
{
    return Envoyer(url, QStringLiteral(".Get : "), [&] {
        // Custom headers stay on the client, so each verb sets the content type again; otherwise a
        // Get after a form Post would keep the form's type.
        SetCustomHeaderValue(QStringLiteral("Content-Type"), fDefaultContentType);
        QString full = fDebutURL + url;
        if (fOAuth1Authentification) {
            // Signed in a copy: the caller's list stays as it was, and a second attempt does not
            // pile new OAuth1 fields on the former ones.
            rtl::TStringList signedParams;
            if (urlParams)
                signedParams.Assign(*urlParams);
            SignerOAuth1(full, signedParams);
            full = ConstruireURLAvecParams(full, &signedParams, encodeSpecialChars);
        } else {
            full = ConstruireURLAvecParams(full, urlParams, encodeSpecialChars);
        }
        return TRequete{"GET", full, {}, {}};
    });
}

std::unique_ptr<TWebResponse> TWebClient::Head(const QString &url, const rtl::TStrings *urlParams,
                                               bool encodeSpecialChars)
{
    return Envoyer(url, QStringLiteral(".Head : "), [&] {
        SetCustomHeaderValue(QStringLiteral("Content-Type"), fDefaultContentType);
        return TRequete{"HEAD", ConstruireURLAvecParams(fDebutURL + url, urlParams, encodeSpecialChars), {}, {}};
    });
}

std::unique_ptr<TWebResponse> TWebClient::Delete(const QString &url, const rtl::TStrings *urlParams)
{
    return Envoyer(url, QStringLiteral(".Delete : "), [&] {
        SetCustomHeaderValue(QStringLiteral("Content-Type"), fDefaultContentType);
        // There is no encoding choice here: values take the form that leaves characters such as
        // "@" and "!" as they are.
        return TRequete{"DELETE", ConstruireURLAvecParams(fDebutURL + url, urlParams, false), {}, {}};
    });
}

std::unique_ptr<TWebResponse> TWebClient::Post(const QString &url, const rtl::TStrings &textParams,
                                               bool encodeSpecialChars)
{
    Q_UNUSED(encodeSpecialChars); // form values always take the default encoding
    return Envoyer(url, QStringLiteral(".Post : "), [&] {
        SetCustomHeaderValue(QStringLiteral("Content-Type"), QStringLiteral("application/x-www-form-urlencoded; charset=utf-8"));
        // The query builder also serves for the form: "a=1" and "b=x y" give "?a=1&b=x+y", and the
        // leading "?" is then removed. An empty list gives an empty body.
        QString form = ConstruireURLAvecParams(QString(), &textParams, false);
        if (form.startsWith(u'?'))
            form.remove(0, 1);
        return TRequete{"POST", fDebutURL + url, form.toUtf8(), {}};
    });
}

std::unique_ptr<TWebResponse> TWebClient::Post(const QString &url, net::TMultipartFormData &params,
                                               const rtl::TStrings *urlParams, bool multiPartMixed,
                                               bool encodeSpecialChars)
{
    return Envoyer(url, QStringLiteral(".Post_MultipartFormData : "), [&] {
        // The client's own content type is blanked because this request carries its own, whose
        // boundary must match the body.
        SetCustomHeaderValue(QStringLiteral("Content-Type"), QString());
        QString mime = params.MimeTypeHeader();
        if (multiPartMixed)
            mime.replace(QStringLiteral("multipart/form-data"), QStringLiteral("multipart/mixed"));
        rtl::TStream &stream = params.Stream();
        // The stream may have been read already, by an earlier attempt for instance; without the
        // rewind the body would be empty or cut.
        stream.SetPosition(0);
        return TRequete{"POST", ConstruireURLAvecParams(fDebutURL + url, urlParams, encodeSpecialChars),
                        stream.ReadAll(), {{QStringLiteral("Content-Type"), mime}}};
    });
}

std::unique_ptr<TWebResponse> TWebClient::PostAvecContent(const QString &url, const QString &content)
{
    return Envoyer(url, QStringLiteral(".PostAvecContent : "), [&] {
        SetCustomHeaderValue(QStringLiteral("Content-Type"), fDefaultContentType);
        // fDefaultContentType is both sent and used to choose the body's encoding, so it must be
        // set before the call. Put and Patch work the same way.
        return TRequete{"POST", fDebutURL + url, EncoderContenu(content, fDefaultContentType), {}};
    });
}

std::unique_ptr<TWebResponse> TWebClient::PutAvecContent(const QString &url, const QString &content)
{
    return Envoyer(url, QStringLiteral(".PutAvecContent : "), [&] {
        SetCustomHeaderValue(QStringLiteral("Content-Type"), fDefaultContentType);
        return TRequete{"PUT", fDebutURL + url, EncoderContenu(content, fDefaultContentType), {}};
    });
}

std::unique_ptr<TWebResponse> TWebClient::PatchAvecContent(const QString &url, const QString &content)
{
    return Envoyer(url, QStringLiteral(".PatchAvecContent : "), [&] {
        SetCustomHeaderValue(QStringLiteral("Content-Type"), fDefaultContentType);
        return TRequete{"PATCH", fDebutURL + url, EncoderContenu(content, fDefaultContentType), {}};
    });
}

// Calls Execute directly, so a download is not tried again, does not pass through
// NotifierAvantEnvoi and lets network exceptions reach the caller. Any status but 200 gives false.
bool TWebClient::Telecharger(const QString &url, net::THTTPSink &sink)
{
    Tracer(QStringLiteral(".TelechargerFichierVersStream : "), fDebutURL + url);
    return fClientWeb->Execute(net::THTTPRequest{"GET", fDebutURL + url, {}, {}}, &sink).StatusCode == 200;
}

bool TWebClient::TelechargerFichierVersStream(const QString &url, rtl::TStream *stream)
{
    AjouterEntetesStatistiques(url);
    // Without a stream there is nowhere to write, and no request is sent.
    if (!stream)
        return false;
    TSinkFlux sink(*stream);
    return Telecharger(url, sink);
}

bool TWebClient::TelechargerFichier(const QString &url, const QString &fichierDestination)
{
    AjouterEntetesStatistiques(url);
    // Received beside the destination, which only a complete 200 answer replaces: nothing
    // half-written, and no whole file held in memory.
    QTemporaryFile part(fichierDestination + QStringLiteral(".XXXXXX.part"));
    if (!part.open()) {
        // No room beside it: received in memory, and saving says why once there is a file.
        rtl::TMemoryStream memory;
        TSinkFlux sink(memory);
        if (!Telecharger(url, sink))
            return false;
        // The destination is touched only after a complete 200 answer on this path as well.
        memory.SaveToFile(fichierDestination);
        return true;
    }
    TSinkFichier sink(part);
    if (!Telecharger(url, sink))
        return false;
    // QTemporaryFile creates its file for the owner alone; the finished file must be readable by
    // others, as an ordinary one would be.
    part.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // The flush comes first, so that buffered bytes are in the file before it takes its final
    // name. The part file lies in the destination's folder, so rename stays on one file system and
    // replaces an existing file in one step.
    if (!part.flush() || ::rename(QFile::encodeName(part.fileName()).constData(),
                                  QFile::encodeName(fichierDestination).constData()) != 0) {
        rtl::SetLastErrorFromErrno(errno);
        throw rtl::EFCreateError(rtl::texts::FCreateError.arg(fichierDestination, part.errorString()));
    }
    // Up to here, a return or an exception deletes the part file. After the rename its old name no
    // longer belongs to this object, so the destructor must not remove it.
    part.setAutoRemove(false);
    return true;
}

// Created at the first call, with the proxy settings of that moment. Its custom headers and
// credentials are shared by its callers: what one sets stays for the next.
TWebClient &SharedWebClient()
{
    static std::unique_ptr<TWebClient> client;
    if (!client)
        client = std::make_unique<TWebClient>();
    return *client;
}
