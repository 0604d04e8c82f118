#pragma once
// The HTTP transport over libcurl: one easy handle per client, custom headers kept between
// requests, a user agent, proxy settings whose credentials are asked through a callback on
// a proxy challenge, a receive-progress event with an abort flag, connection and response
// time-outs, and failures carrying the WinHTTP numbers that the callers test.
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/LastError.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace net {

// The WinHTTP error numbers that a failed request leaves in the last error.
enum : rtl::DWORD {
    ERROR_WINHTTP_TIMEOUT = 12002,
    ERROR_WINHTTP_INTERNAL_ERROR = 12004,
    ERROR_WINHTTP_INVALID_URL = 12005,
    ERROR_WINHTTP_UNRECOGNIZED_SCHEME = 12006,
    ERROR_WINHTTP_NAME_NOT_RESOLVED = 12007,
    ERROR_WINHTTP_SHUTDOWN = 12012,
    ERROR_WINHTTP_LOGIN_FAILURE = 12015,
    ERROR_WINHTTP_OPERATION_CANCELLED = 12017,
    ERROR_WINHTTP_CANNOT_CONNECT = 12029,
    ERROR_WINHTTP_CONNECTION_ERROR = 12030,
    ERROR_WINHTTP_CLIENT_AUTH_CERT_NEEDED = 12044,
    ERROR_WINHTTP_INVALID_SERVER_RESPONSE = 12152,
    ERROR_WINHTTP_SECURE_FAILURE = 12175,
};

// A network failure; `Code` is the WinHTTP number, also left in rtl::GetLastError().
class ENetException : public rtl::Exception {
public:
    ENetException(const QString &message, rtl::DWORD code) : rtl::Exception(message), fCode(code) {}
    rtl::DWORD Code() const { return fCode; }
    QString ClassName() const override { return QStringLiteral("ENetException"); }

private:
    rtl::DWORD fCode;
};

// The transport could not be set up (library missing, handle not created).
class ENetHTTPClientException : public ENetException {
public:
    using ENetException::ENetException;
    QString ClassName() const override { return QStringLiteral("ENetHTTPClientException"); }
};

// The request failed on the way: no connection, time-out, reset, truncated answer, abort.
class ENetHTTPRequestException : public ENetException {
public:
    ENetHTTPRequestException(const QString &message, rtl::DWORD code, bool aborted = false)
        : ENetException(message, code), fAborted(aborted) {}
    // True when the receive event asked to stop: the caller must not try again.
    bool Aborted() const { return fAborted; }
    QString ClassName() const override { return QStringLiteral("ENetHTTPRequestException"); }

private:
    bool fAborted;
};

struct TProxySettings {
    QString Host; // empty: direct connections
    int Port = 80;
    QString UserName;
    QString Password;
    QString Scheme = QStringLiteral("http");
    bool operator==(const TProxySettings &) const = default;
};

struct THTTPHeader {
    QString Name;
    QString Value;
};

// Where a response body goes when it is not kept in memory. Write may throw to stop.
class THTTPSink {
public:
    virtual ~THTTPSink() = default;
    virtual void Write(const char *data, qsizetype size) = 0;
};

struct THTTPRequest {
    QByteArray Method = "GET";
    QString URL;
    QByteArray Body;
    // Headers of this request only; they win over the custom headers of the same name.
    QList<THTTPHeader> Headers;
};

class THTTPResponse {
public:
    int StatusCode = 0;
    QString StatusText;
    // In the order received; a repeated name appears once per occurrence.
    QList<THTTPHeader> Headers;
    // The body, unless a sink took it.
    QByteArray Body;
    bool HasBody = false;

    QString HeaderValue(const QString &name) const; // the last one of that name
    QString ContentType() const;                    // the media type without parameters
    QString Charset() const;                        // the declared charset, empty when none
    // The body decoded with the declared charset, UTF-8 when none is declared.
    QString BodyAsText() const;
};

// Decodes bytes in a named charset (UTF-8 when empty or unknown).
QString DecodeCharset(const QByteArray &bytes, const QString &charset);

class THTTPClient {
public:
    // contentLength is -1 when the answer does not say; setting abort stops the transfer.
    using TReceiveDataEvent = std::function<void(qint64 contentLength, qint64 readCount, bool &abort)>;
    // Asked on a proxy challenge; returns false when it has nothing to give.
    using TProxyCredentialEvent = std::function<bool(QString &userName, QString &password)>;

    THTTPClient();
    ~THTTPClient();
    THTTPClient(const THTTPClient &) = delete;
    THTTPClient &operator=(const THTTPClient &) = delete;

    QString UserAgent() const { return fUserAgent; }
    void SetUserAgent(const QString &value) { fUserAgent = value; }

    // Custom headers go with every later request; an empty value removes the header.
    QString CustomHeader(const QString &name) const;
    bool HasCustomHeader(const QString &name) const;
    void SetCustomHeader(const QString &name, const QString &value);
    const QList<THTTPHeader> &CustomHeaders() const { return fCustomHeaders; }

    const TProxySettings &Proxy() const { return fProxy; }
    void SetProxy(const TProxySettings &value) { fProxy = value; }
    void SetProxyCredentialCallback(TProxyCredentialEvent callback) { fOnProxyCredentials = std::move(callback); }
    void SetReceiveDataCallback(TReceiveDataEvent callback) { fOnReceiveData = std::move(callback); }
    // Asked while a transfer runs, bytes or not (waiting for an answer included): true ends
    // it as a user abort. Called on the transfer's thread.
    void SetAbortCheck(std::function<bool()> check) { fAbortCheck = std::move(check); }

    // Milliseconds; the response time-out is the longest wait for the next bytes.
    int ConnectionTimeout() const { return fConnectionTimeout; }
    void SetConnectionTimeout(int ms) { fConnectionTimeout = ms; }
    int ResponseTimeout() const { return fResponseTimeout; }
    void SetResponseTimeout(int ms) { fResponseTimeout = ms; }

    // The largest body a response may carry, in bytes (DefaultMaxBodySize at start): a
    // longer one ends the transfer with ERROR_WINHTTP_INVALID_SERVER_RESPONSE, not retried.
    static constexpr qint64 DefaultMaxBodySize = qint64(1) << 30;
    qint64 MaxBodySize() const { return fMaxBodySize; }
    void SetMaxBodySize(qint64 bytes) { fMaxBodySize = bytes < 0 ? 0 : bytes; }

    // Sends the request; the body goes to sink when given. Network failures raise
    // ENetHTTPRequestException; an exception thrown by the sink or the events passes through.
    THTTPResponse Execute(const THTTPRequest &request, THTTPSink *sink = nullptr);

    // The certificate authorities trusted for HTTPS, process-wide: a PEM file, or empty
    // for the system store. Read at start from ZEL_CA_BUNDLE. Verification is always on.
    static QString CABundle();
    static void SetCABundle(const QString &path);

private:
    struct Transfer;
    void PrepareHandle(Transfer &transfer, const THTTPRequest &request, const QString &proxyUser,
                       const QString &proxyPassword, long proxyAuth);

    void *fCurl = nullptr;
    QString fUserAgent;
    QList<THTTPHeader> fCustomHeaders;
    TProxySettings fProxy;
    TProxyCredentialEvent fOnProxyCredentials;
    TReceiveDataEvent fOnReceiveData;
    std::function<bool()> fAbortCheck;
    long fProxyAuth = 0; // the schemes the proxy offered; 0: any, found by probing
    int fConnectionTimeout = 60000;
    int fResponseTimeout = 60000;
    qint64 fMaxBodySize = DefaultMaxBodySize;
};

} // namespace net
