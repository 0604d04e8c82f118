/*
 * Runs HTTP requests synchronously over one reused libcurl handle per client, and decodes text
 * bodies by their charset. Execute makes a Transfer for each round, PrepareHandle sets the handle
 * up from scratch and points the callbacks at that Transfer, and curl then feeds OnHeader, OnWrite
 * and OnProgress. When OnWrite or OnProgress stops a transfer, it leaves a flag or a stored
 * exception that Execute reads before curl's own result code. A proxy challenge may start another
 * round with credentials or a better scheme. Because successive calls share the handle and
 * fProxyAuth, a client must run one request at a time.
 */
#include "platform/net/HttpClient.h"
#include "platform/rtl/Codec.h"

#include <QStringDecoder>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <curl/curl.h>
#include <exception>
#include <iconv.h>
#include <mutex>

namespace net {

namespace {

using Clock = std::chrono::steady_clock;

std::mutex gCABundleLock;
QString gCABundle = qEnvironmentVariable("ZEL_CA_BUNDLE");

void GlobalInit()
{
    static std::once_flag once;
    // The result is kept, so after a failed initialisation every later client throws too instead
    // of going on with an unusable library.
    static CURLcode result = CURLE_OK;
    std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (result != CURLE_OK) {
        rtl::SetLastError(ERROR_WINHTTP_SHUTDOWN);
        throw ENetHTTPClientException(QStringLiteral("La bibliothèque réseau n'a pas pu être initialisée"),
                                      ERROR_WINHTTP_SHUTDOWN);
    }
}

// A header line must never carry a line break: it would start a header of its own.
QByteArray HeaderLine(const THTTPHeader &header)
{
    QByteArray value = header.Value.toUtf8();
    value.replace('\r', ' ').replace('\n', ' ');
    return header.Name.toUtf8() + ": " + value;
}

// Blanks, controls and non-ASCII characters are not valid in a URL: they travel
// percent-encoded (their UTF-8 bytes) rather than failing the request.
QByteArray WireURL(const QString &url)
{
    static const char *const hex = "0123456789ABCDEF";
    QByteArray out;
    for (const char ch : url.toUtf8()) {
        const auto c = static_cast<unsigned char>(ch);
        // A blank goes out as %20 and é, bytes C3 A9, as %C3%A9. The percent sign itself passes
        // unchanged, so a URL that is already encoded is not encoded twice.
        if (c <= 0x20 || c >= 0x7F) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

bool SameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

struct Failure {
    rtl::DWORD code;
    const char *text;
};

// Execute comes here last, once its own flags and any usable answer are ruled out, so stops
// recorded by the callbacks are not mapped. Codes without a case fall to the internal error, for
// which Execute adds curl's own text.
Failure MapCurlError(CURLcode rc)
{
    switch (rc) {
    case CURLE_OPERATION_TIMEDOUT:
        return {ERROR_WINHTTP_TIMEOUT, "Le délai d'attente de l'opération est dépassé"};
    case CURLE_URL_MALFORMAT:
        return {ERROR_WINHTTP_INVALID_URL, "L'URL n'est pas valide"};
    case CURLE_UNSUPPORTED_PROTOCOL:
        return {ERROR_WINHTTP_UNRECOGNIZED_SCHEME, "Le protocole de l'URL n'est pas pris en charge"};
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return {ERROR_WINHTTP_NAME_NOT_RESOLVED, "Le nom du serveur n'a pas pu être résolu"};
    case CURLE_LOGIN_DENIED:
        return {ERROR_WINHTTP_LOGIN_FAILURE, "Identifiants refusés"};
    case CURLE_COULDNT_CONNECT:
        return {ERROR_WINHTTP_CANNOT_CONNECT, "Impossible de se connecter au serveur"};
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return {ERROR_WINHTTP_CONNECTION_ERROR, "La connexion avec le serveur a été interrompue"};
    case CURLE_SSL_CERTPROBLEM:
        return {ERROR_WINHTTP_CLIENT_AUTH_CERT_NEEDED, "Un certificat client est requis"};
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return {ERROR_WINHTTP_SECURE_FAILURE, "Le certificat du serveur n'est pas valide"};
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_BAD_CONTENT_ENCODING:
        return {ERROR_WINHTTP_INVALID_SERVER_RESPONSE, "La réponse du serveur n'est pas valide"};
    default:
        return {ERROR_WINHTTP_INTERNAL_ERROR, "Erreur réseau"};
    }
}

QString ProxyReason(int code)
{
    switch (code) {
    case 401: return QStringLiteral("Unauthorized");
    case 403: return QStringLiteral("Forbidden");
    case 407: return QStringLiteral("Proxy Authentication Required");
    default: return QStringLiteral("Proxy Error");
    }
}

// The schemes of the proxy's challenge, as curl's mask; 0 when it named none we know.
long OfferedProxyAuth(const THTTPResponse &response)
{
    long mask = 0;
    for (const auto &h : response.Headers) {
        if (!SameName(h.Name, QStringLiteral("Proxy-Authenticate")))
            continue;
        // The scheme is the first word: the headers NTLM and Basic realm="x" together give
        // CURLAUTH_NTLM | CURLAUTH_BASIC, from which curl chooses.
        const QString scheme = h.Value.section(u' ', 0, 0).toLower();
        if (scheme == u"basic")
            mask |= long(CURLAUTH_BASIC);
        else if (scheme == u"digest")
            mask |= long(CURLAUTH_DIGEST);
        else if (scheme == u"ntlm")
            mask |= long(CURLAUTH_NTLM);
        else if (scheme == u"negotiate")
            mask |= long(CURLAUTH_NEGOTIATE);
    }
    return mask;
}

[[noreturn]] void ThrowRequestError(rtl::DWORD code, const QString &text, bool aborted = false)
{
    rtl::SetLastError(code);
    throw ENetHTTPRequestException(text, code, aborted);
}

QString ParamOf(const QString &contentType, const QString &param)
{
    const auto parts = contentType.split(u';');
    // Part 0 is the media type, so the search starts at 1. From text/html; charset="utf-8" the
    // parameter charset yields utf-8 without its quotes.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString part = parts[i].trimmed();
        const qsizetype eq = part.indexOf(u'=');
        if (eq > 0 && SameName(part.left(eq).trimmed(), param)) {
            QString value = part.mid(eq + 1).trimmed();
            if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
                value = value.mid(1, value.size() - 2);
            return value;
        }
    }
    return {};
}

// ok is false only when iconv does not know the charset; bad bytes still count as success, with
// replacement characters in the text.
QString DecodeWithIconv(const QByteArray &bytes, const QByteArray &charset, bool &ok)
{
    ok = false;
    iconv_t cd = iconv_open("UTF-8", charset.constData());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    QByteArray out;
    out.resize(bytes.size() * 4 + 16);
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char *dst = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        // On failure iconv has already moved the pointers past what it converted, so the loop can
        // skip one byte and resume right there. On success the whole input is consumed.
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) != size_t(-1))
            break;
        if (errno == E2BIG)
            break; // cannot happen with four bytes per input byte
        // An invalid or truncated sequence: show it as a replacement character, go on.
        ++in;
        --inLeft;
        if (outLeft >= 3) {
            memcpy(dst, "\xEF\xBF\xBD", 3);
            dst += 3;
            outLeft -= 3;
        }
    }
    iconv_close(cd);
    out.truncate(dst - out.data());
    ok = true;
    return QString::fromUtf8(out);
}

} // namespace

// An unknown charset is not an error: an empty name means UTF-8, other names go to Qt's decoders
// and then to iconv, and a name neither knows falls back to UTF-8.
QString DecodeCharset(const QByteArray &bytes, const QString &charset)
{
    const QByteArray name = charset.trimmed().toLower().toLatin1();
    if (name.isEmpty() || name == "utf-8" || name == "utf8")
        return QStringDecoder(QStringConverter::Utf8).decode(bytes);
    if (name == "windows-1252" || name == "cp1252")
        return rtl::AnsiDecode(bytes); // the code page of the suite's own files
    if (auto known = QStringConverter::encodingForName(name.constData()))
        return QStringDecoder(*known).decode(bytes);
    bool ok = false;
    QString text = DecodeWithIconv(bytes, name, ok);
    return ok ? text : QStringDecoder(QStringConverter::Utf8).decode(bytes);
}

QString THTTPResponse::HeaderValue(const QString &name) const
{
    // Searching from the end makes the last of repeated headers win. An absent header and an empty
    // one both give an empty string.
    for (qsizetype i = Headers.size() - 1; i >= 0; --i)
        if (SameName(Headers[i].Name, name))
            return Headers[i].Value;
    return {};
}

QString THTTPResponse::ContentType() const
{
    return HeaderValue(QStringLiteral("Content-Type")).section(u';', 0, 0).trimmed();
}

QString THTTPResponse::Charset() const
{
    return ParamOf(HeaderValue(QStringLiteral("Content-Type")), QStringLiteral("charset"));
}

QString THTTPResponse::BodyAsText() const { return DecodeCharset(Body, Charset()); }

// The state of one transfer, shared with the curl callbacks.
struct THTTPClient::Transfer {
    explicit Transfer(THTTPClient *owner) : client(owner) {}
    THTTPClient *client;
    // Null means the body is gathered in response.Body; otherwise the sink gets it and Body stays
    // empty.
    THTTPSink *sink = nullptr;
    THTTPResponse response;
    curl_slist *headers = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};
    // An exception caught in OnWrite waits here until curl_easy_perform has returned, as it must
    // not unwind through C code.
    std::exception_ptr error;
    bool userAbort = false;
    bool tooLarge = false;
    bool timedOut = false;
    bool mayAnswerChallenge = false; // a 407 body is then not the final body
    bool discardBody = false;
    // Tells a full set of headers from a connection cut in the middle of them; when curl reports
    // an error, Execute accepts a refusal only with this set.
    bool headersComplete = false;
    bool lengthKnown = false;
    qint64 contentLength = -1;
    qint64 received = 0;
    curl_off_t lastDown = -1;
    curl_off_t lastUp = -1;
    Clock::time_point lastActivity = Clock::now();

    ~Transfer()
    {
        // The handle outlives this transfer: it must not keep pointers into it.
        CURL *curl = static_cast<CURL *>(client->fCurl);
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, nullptr);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, nullptr);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, nullptr);
        curl_slist_free_all(headers);
    }

    // Each status line starts a new answer: after a redirect or an interim 100, what was noted of
    // the previous one must go, so the caller sees only the last status and headers. Resetting
    // lengthKnown makes OnWrite ask for the new length.
    void StartResponse(int code, const QString &text)
    {
        response.StatusCode = code;
        response.StatusText = text;
        response.Headers.clear();
        response.HasBody = false;
        if (!sink)
            response.Body.clear();
        received = 0;
        lengthKnown = false;
        contentLength = -1;
    }

    static size_t OnHeader(char *data, size_t size, size_t count, void *user)
    {
        auto *t = static_cast<Transfer *>(user);
        const size_t n = size * count;
        const QByteArray line = QByteArray(data, qsizetype(n)).trimmed();
        if (line.startsWith("HTTP/")) {
            const QList<QByteArray> parts = line.split(' ');
            const int code = parts.size() > 1 ? parts[1].toInt() : 0;
            // HTTP/1.1 404 Not Found has its second space at index 12, so the text is Not Found;
            // HTTP/1.1 200 has no second space, which gives -1 and an empty text.
            const qsizetype reasonAt = line.indexOf(' ', line.indexOf(' ') + 1);
            t->StartResponse(code, reasonAt > 0 ? QString::fromUtf8(line.mid(reasonAt + 1)) : QString());
            t->discardBody = false;
            t->headersComplete = false;
        } else if (line.isEmpty()) {
            t->headersComplete = true;
            // A proxy challenge we can answer is not the final body.
            t->discardBody = t->response.StatusCode == 407 && t->mayAnswerChallenge;
        } else {
            // Only the first colon splits, so a Location value keeps the colons of its URL; a line
            // with no name before the colon is dropped.
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                t->response.Headers.append({QString::fromUtf8(line.left(colon).trimmed()),
                                            QString::fromUtf8(line.mid(colon + 1).trimmed())});
        }
        return n;
    }

    // Any return other than n makes curl stop with an error, so each early return of 0 first
    // records its cause for Execute.
    static size_t OnWrite(char *data, size_t size, size_t count, void *user)
    {
        auto *t = static_cast<Transfer *>(user);
        const size_t n = size * count;
        // Claiming the bytes as taken lets curl finish the challenge normally and keep the
        // connection for the next round.
        if (t->discardBody)
            return n;
        try {
            // The length is known only once the headers are in, hence the question at the first
            // block; curl gives -1 when none was announced. Up to 536870912 bytes are reserved
            // ahead; a longer body just grows by appending.
            if (!t->lengthKnown) {
                curl_off_t length = -1;
                curl_easy_getinfo(t->client->fCurl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
                t->contentLength = length;
                t->lengthKnown = true;
                // Trust the announced length only as far as a sane reservation goes.
                if (!t->sink && length > 0 && length <= (qint64(512) << 20))
                    t->response.Body.reserve(qsizetype(length));
            }
            t->response.HasBody = true;
            // Tested before the block is handed on, so one answer never gives the sink more than
            // the limit: with a limit of 100 and 90 received, a block of 10 passes and one of 11
            // stops the transfer.
            if (t->received + qint64(n) > t->client->fMaxBodySize) {
                t->tooLarge = true;
                return 0;
            }
            t->received += qint64(n);
            if (t->sink)
                t->sink->Write(data, qsizetype(n));
            else
                t->response.Body.append(data, qsizetype(n));
            if (t->client->fOnReceiveData) {
                bool abort = false;
                t->client->fOnReceiveData(t->contentLength, t->received, abort);
                if (abort) {
                    t->userAbort = true;
                    return 0;
                }
            }
        } catch (...) {
            t->error = std::current_exception();
            return 0;
        }
        return n;
    }

    // curl also calls this while nothing moves, which is what lets a cancel or a silent server be
    // noticed. A non-zero return aborts the transfer.
    static int OnProgress(void *user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up)
    {
        auto *t = static_cast<Transfer *>(user);
        if (t->client->fAbortCheck && t->client->fAbortCheck()) {
            t->userAbort = true;
            return 1;
        }
        const auto now = Clock::now();
        curl_off_t ready = 0;
        curl_easy_getinfo(t->client->fCurl, CURLINFO_PRETRANSFER_TIME_T, &ready);
        // Until the connection is up, the connection time-out is the one that counts.
        if (ready == 0 || down != t->lastDown || up != t->lastUp) {
            t->lastDown = down;
            t->lastUp = up;
            t->lastActivity = now;
            return 0;
        }
        // The limit bounds silence, not total time: at 30000, a server sending something every 20
        // seconds can go on for an hour, while more than 30 seconds without a byte either way end
        // it. Zero or less turns the check off.
        const int limit = t->client->fResponseTimeout;
        if (limit > 0 && now - t->lastActivity > std::chrono::milliseconds(limit)) {
            t->timedOut = true;
            return 1;
        }
        return 0;
    }
};

THTTPClient::THTTPClient()
{
    GlobalInit();
    fCurl = curl_easy_init();
    if (!fCurl) {
        rtl::SetLastError(ERROR_WINHTTP_INTERNAL_ERROR);
        throw ENetHTTPClientException(QStringLiteral("Le client HTTP n'a pas pu être créé"),
                                      ERROR_WINHTTP_INTERNAL_ERROR);
    }
    // A script (or a test) that cannot wait a minute on a silent server shortens both.
    bool reglage = false;
    const int delai = qEnvironmentVariableIntValue("ZEL_HTTP_TIMEOUT_MS", &reglage);
    // reglage is false for an unset or non-numeric variable, so those cases, like zero and
    // negative values, leave the time-outs as they were.
    if (reglage && delai > 0)
        fConnectionTimeout = fResponseTimeout = delai;
}

THTTPClient::~THTTPClient() { curl_easy_cleanup(static_cast<CURL *>(fCurl)); }

QString THTTPClient::CustomHeader(const QString &name) const
{
    for (const auto &h : fCustomHeaders)
        if (SameName(h.Name, name))
            return h.Value;
    return {};
}

bool THTTPClient::HasCustomHeader(const QString &name) const
{
    for (const auto &h : fCustomHeaders)
        if (SameName(h.Name, name))
            return true;
    return false;
}

// An empty value removes the header, and a new value keeps the spelling of the name first given.
// Leaving the loop at once also matters after removeAt, which has shifted the later indexes.
void THTTPClient::SetCustomHeader(const QString &name, const QString &value)
{
    for (qsizetype i = 0; i < fCustomHeaders.size(); ++i) {
        if (SameName(fCustomHeaders[i].Name, name)) {
            if (value.isEmpty())
                fCustomHeaders.removeAt(i);
            else
                fCustomHeaders[i].Value = value;
            return;
        }
    }
    if (!value.isEmpty())
        fCustomHeaders.append({name, value});
}

QString THTTPClient::CABundle()
{
    std::lock_guard lock(gCABundleLock);
    return gCABundle;
}

void THTTPClient::SetCABundle(const QString &path)
{
    std::lock_guard lock(gCABundleLock);
    gCABundle = path;
}

// Every option is set again because the reset drops them all. curl copies the strings it is given,
// which is why temporaries are fine, but not the post body, the header list or the error buffer: t
// and request must outlive curl_easy_perform.
void THTTPClient::PrepareHandle(Transfer &t, const THTTPRequest &request, const QString &proxyUser,
                                const QString &proxyPassword, long proxyAuth)
{
    CURL *curl = static_cast<CURL *>(fCurl);
    curl_easy_reset(curl); // keeps the open connections and the DNS cache
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, t.errorText);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_URL, WireURL(request.URL).constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // What came over verified TLS must not be handed on from a plain-text redirect.
    const bool secure = request.URL.startsWith(u"https:", Qt::CaseInsensitive);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 256L * 1024L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, fUserAgent.toUtf8().constData());
    // Zero selects curl's built-in connection limit, not an endless wait.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(fConnectionTimeout > 0 ? fConnectionTimeout : 0));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray bundle = CABundle().toLocal8Bit();
    if (!bundle.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, bundle.constData());
        curl_easy_setopt(curl, CURLOPT_PROXY_CAINFO, bundle.constData());
    }

    if (fProxy.Host.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_PROXY, ""); // direct, whatever the environment says
    } else {
        // The scheme is kept for callers; the proxy itself is spoken to in plain HTTP.
        curl_easy_setopt(curl, CURLOPT_PROXY, fProxy.Host.toUtf8().constData());
        curl_easy_setopt(curl, CURLOPT_PROXYPORT, long(fProxy.Port));
        curl_easy_setopt(curl, CURLOPT_PROXYTYPE, long(CURLPROXY_HTTP));
        // An empty list overrides a no_proxy variable, so no host bypasses the configured proxy.
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
        // Without this the lines of the proxy's CONNECT answer would reach OnHeader and pass for
        // those of the server; the code of a refused tunnel is read with CURLINFO_HTTP_CONNECTCODE
        // instead.
        curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        if (!proxyUser.isEmpty()) {
            curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxyUser.toUtf8().constData());
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxyPassword.toUtf8().constData());
            curl_easy_setopt(curl, CURLOPT_PROXYAUTH, proxyAuth != 0 ? proxyAuth : long(CURLAUTH_ANY));
        }
    }

    const QByteArray &method = request.Method;
    // POST, PUT and other verbs send a body even when it is empty, announced with length 0; DELETE
    // sends one only when there is something in it. The comparison is case-sensitive.
    const bool sendsBody = method != "GET" && method != "HEAD" && (method != "DELETE" || !request.Body.isEmpty());
    if (method == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else {
        if (method != "POST")
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.constData());
        if (sendsBody) {
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.Body.constData());
            // The size is given because the body may hold zero bytes, at which curl would
            // otherwise stop counting.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.Body.size()));
        }
    }

    bool hasContentType = false;
    auto add = [&](const THTTPHeader &h) {
        hasContentType = hasContentType || SameName(h.Name, QStringLiteral("Content-Type"));
        t.headers = curl_slist_append(t.headers, HeaderLine(h).constData());
    };
    // A request header replaces the client's header of the same name instead of being sent beside
    // it.
    for (const auto &h : fCustomHeaders) {
        bool overridden = false;
        for (const auto &r : request.Headers)
            overridden = overridden || SameName(r.Name, h.Name);
        if (!overridden)
            add(h);
    }
    for (const auto &h : request.Headers)
        add(h);
    // A name with nothing after the colon removes curl's own header, here Expect: 100-continue,
    // which could hold back a large body while waiting for the server.
    t.headers = curl_slist_append(t.headers, "Expect:");
    if (sendsBody && !hasContentType)
        t.headers = curl_slist_append(t.headers, "Content-Type:"); // no guessed form type
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, t.headers);

    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Transfer::OnWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    // Progress calls are off by default; without this line neither the cancel check nor the
    // silence limit would run.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
}

THTTPResponse THTTPClient::Execute(const THTTPRequest &request, THTTPSink *sink)
{
    CURL *curl = static_cast<CURL *>(fCurl);
    QString user = fProxy.UserName, password = fProxy.Password;
    bool asked = false;
    // Three rounds at most: in round 2 mayAnswerChallenge is false, so no branch can continue and
    // the loop ends by a return or a throw. Each round has a fresh Transfer, so flags do not leak
    // from one to the next.
    for (int round = 0;; ++round) {
        Transfer t{this};
        t.sink = sink;
        const bool lastRound = round == 2;
        // Once the callback has been asked, a second 407 is final, so wrong credentials do not
        // cause endless prompts.
        t.mayAnswerChallenge = !fProxy.Host.isEmpty() && !lastRound && !asked && (fOnProxyCredentials || !user.isEmpty());
        PrepareHandle(t, request, user, password, fProxyAuth);
        const CURLcode rc = curl_easy_perform(curl);
        // These checks precede any look at rc, because curl reports such stops only as a write or
        // callback failure.
        if (t.error)
            std::rethrow_exception(t.error);
        if (t.userAbort)
            ThrowRequestError(ERROR_WINHTTP_OPERATION_CANCELLED, QStringLiteral("Opération annulée"), true);
        if (t.tooLarge)
            ThrowRequestError(ERROR_WINHTTP_INVALID_SERVER_RESPONSE,
                              QStringLiteral("La réponse du serveur dépasse la taille attendue"), true);
        if (t.timedOut)
            ThrowRequestError(ERROR_WINHTTP_TIMEOUT, QStringLiteral("Le délai d'attente de l'opération est dépassé"));
        long connectCode = 0;
        curl_easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &connectCode);
        // connectCode is 0 when no tunnel was tried and 200 when it opened; only a failed transfer
        // with 300 or more is taken as the proxy's refusal.
        const bool tunnelRefused = rc != CURLE_OK && connectCode >= 300;
        // A peer that refuses often closes at once, before reading what we sent: the
        // refusal is its answer, not a broken connection.
        const bool answered = rc == CURLE_OK || (t.headersComplete && t.response.StatusCode >= 400);
        // The 407 may answer the CONNECT of an https request or the plain http request itself; the
        // first shows only in connectCode.
        const bool challenged = connectCode == 407 || (answered && t.response.StatusCode == 407);
        if (challenged && t.mayAnswerChallenge) {
            // Probing for the scheme costs a request that some proxies cut short: answer
            // the scheme the proxy offered, when it said.
            const long offered = OfferedProxyAuth(t.response);
            // Traced with stored credentials, fProxyAuth 0 and a proxy offering Basic: round 0
            // sees a new scheme and retries; if round 1 is refused with the same offer,
            // betterScheme is false and the 407 goes to the caller.
            const bool betterScheme = offered != 0 && offered != fProxyAuth;
            if (offered != 0)
                fProxyAuth = offered;
            if (user.isEmpty() && fOnProxyCredentials) {
                asked = true;
                if (fOnProxyCredentials(user, password) && !user.isEmpty())
                    continue;
                user.clear();
            } else if (!user.isEmpty() && betterScheme) {
                continue;
            }
        }
        if (tunnelRefused) {
            // The proxy's answer to the tunnel stands for the answer of the server.
            t.response.StatusCode = int(connectCode);
            t.response.StatusText = ProxyReason(int(connectCode));
            t.response.Headers.clear();
            return std::move(t.response);
        }
        if (answered)
            return std::move(t.response);
        const Failure failure = MapCurlError(rc);
        QString text = QString::fromUtf8(failure.text);
        const QString detail = QString::fromUtf8(t.errorText).trimmed();
        // curl's detail is added for these two codes alone; other failures keep the fixed text.
        if (failure.code == ERROR_WINHTTP_INTERNAL_ERROR || failure.code == ERROR_WINHTTP_SECURE_FAILURE)
            text += detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(detail);
        ThrowRequestError(failure.code, text);
    }
}

} // namespace net
