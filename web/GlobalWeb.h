#pragma once
// The one HTTP client of the system (TWebClient) and its responses, the process-wide
// proxy settings that every new client copies, and the shared client.
//
// A network failure never raises out of a request: the response says it (status -1 and a
// French message). Any other exception reaches the caller. Downloads let network failures
// through. A client is used by one thread at a time; events run on the sending thread.
#include "platform/net/HttpClient.h"
#include "platform/net/MultipartFormData.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Streams.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class TWebResponse {
public:
    TWebResponse();
    virtual ~TWebResponse() = default;

    // -1 when no answer came; 1000 when the client was not initialised.
    int StatusCode = 0;
    QString StatusMessage;
    // name=value lines, names compared without regard to case.
    rtl::TStringList Headers;
    // The body as text lines; empty for "application/octet-stream".
    rtl::TStringList Body;
    // The raw body, or the bytes of an "application/hexa-stream" body.
    rtl::TMemoryStream ContentStream;

    bool ContainsHeader(const QString &name) const;
    QString GetHeaderValue(const QString &name) const;
};

// Frees a response; accepts an empty pointer.
void LibererWebResponse(std::unique_ptr<TWebResponse> &response);

// The process-wide proxy settings.
bool GetProxyActif();
QString GetProxyAdresse(); // "server:port", empty when there is no server
QString GetProxyServeur();
QString GetProxyPort();
QString GetProxyUtilisateur();
QString GetProxyMotDePasse();

// The transport's proxy credential callback: the process-wide user and password.
bool FournirIdentifiantsProxy(QString &utilisateur, QString &motDePasse);

// The system proxy as server and port; false when the system settings cannot be read.
bool LireProxySysteme(QString &serveur, int &port);
// Drops a scheme and keeps the first entry of a per-protocol list ("http=h:1 https=h:2").
QString NettoyerChaineProxy(const QString &texte);

// The three URL encodings, over UTF-8 with upper-case hexadecimal digits.
// form (true): letters, digits and * - . _ kept; default (false): also @ ! $ ' ( ).
// Both turn a blank into "+".
QString EncoderValeurURL(const QString &valeur, bool encoderCaracteresSpeciaux);
// The OAuth 1.0 form: letters, digits and - . _ kept, a blank as %20.
QString EncoderURL(const QString &valeur);

// The host of the usage-statistics service (setting ZEL_STATS_HOST).
QString HoteServiceStatistiques();
// "%d%%" of the truncated ppi / 96 x 100.
QString FormaterZoomEcran(int pixelsParPouce);
// A URL with the values of secret query parameters replaced, for trace lines.
QString MasquerSecretsURL(const QString &url);

class TWebClient {
public:
    using TBeforeSendRequest =
        std::function<void(TWebClient &sender, const QString &method, const QString &url, const QByteArray &body)>;
    using TReceiveDataEvent =
        std::function<void(TWebClient &sender, qint64 contentLength, qint64 readCount, bool &abort)>;

    // Ready to use: runs Init with the application's identity and the current proxy.
    TWebClient();
    virtual ~TWebClient();
    TWebClient(const TWebClient &) = delete;
    TWebClient &operator=(const TWebClient &) = delete;

    void Init(const QString &webApp, const QString &version, const QString &proxyAddr, const QString &proxyUser,
              const QString &proxyPwd, bool avecProxy, bool silencieux);

    virtual void SetCredential(const QString &userName, const QString &password);
    virtual void SetCredentialWithToken(const QString &token);
    virtual void SetCredentialOAuth1(const QString &consumerKey, const QString &consumerSecret);
    void DelCredential();

    // Custom headers go with every later request of this client; an empty value removes.
    QString GetCustomHeaderValue(const QString &name) const;
    void SetCustomHeaderValue(const QString &name, const QString &value);

    std::unique_ptr<TWebResponse> Get(const QString &url, const rtl::TStrings *urlParams = nullptr,
                                      bool encodeSpecialChars = true);
    std::unique_ptr<TWebResponse> Head(const QString &url, const rtl::TStrings *urlParams = nullptr,
                                       bool encodeSpecialChars = true);
    std::unique_ptr<TWebResponse> Delete(const QString &url, const rtl::TStrings *urlParams = nullptr);
    // Form values always take the default URL encoding, whatever encodeSpecialChars says.
    std::unique_ptr<TWebResponse> Post(const QString &url, const rtl::TStrings &textParams,
                                       bool encodeSpecialChars = true);
    std::unique_ptr<TWebResponse> Post(const QString &url, net::TMultipartFormData &params,
                                       const rtl::TStrings *urlParams = nullptr, bool multiPartMixed = false,
                                       bool encodeSpecialChars = true);
    std::unique_ptr<TWebResponse> PostAvecContent(const QString &url, const QString &content);
    std::unique_ptr<TWebResponse> PutAvecContent(const QString &url, const QString &content);
    std::unique_ptr<TWebResponse> PatchAvecContent(const QString &url, const QString &content);

    // True when the answer is 200; the body goes into stream (false when stream is null).
    // Network failures raise (net::ENetException).
    bool TelechargerFichierVersStream(const QString &url, rtl::TStream *stream);
    // True when the answer is 200; only then is the file written.
    bool TelechargerFichier(const QString &url, const QString &fichierDestination);

    // URL with "?"/"&" name=value items; values encoded as EncoderValeurURL says.
    static QString ConstruireURLAvecParams(const QString &url, const rtl::TStrings *params, bool encode);

    bool Initialized() const { return fInitialized; }
    QString DefaultContentType() const { return fDefaultContentType; }
    void SetDefaultContentType(const QString &value) { fDefaultContentType = value; }
    QString DebutURL() const { return fDebutURL; }
    void SetDebutURL(const QString &value) { fDebutURL = value; }
    QString WebAppName() const { return fWebAppName; }
    void SetWebAppName(const QString &value) { fWebAppName = value; }
    QString WebAppVersion() const { return fWebAppVersion; }
    void SetWebAppVersion(const QString &value) { fWebAppVersion = value; }
    const TBeforeSendRequest &OnBeforeSendRequest() const { return fOnBeforeSendRequest; }
    void SetOnBeforeSendRequest(TBeforeSendRequest handler) { fOnBeforeSendRequest = std::move(handler); }
    const TReceiveDataEvent &OnReceiveData() const { return fOnReceiveData; }
    void SetOnReceiveData(TReceiveDataEvent handler);

    // The transport, for a header of its own or its response time-out.
    net::THTTPClient &ClientWeb() { return *fClientWeb; }

    virtual QString ClassName() const { return QStringLiteral("TWebClient"); }

    // The OAuth 1.0 parameters and signature added to a GET's parameter list.
    void SignerOAuth1(const QString &url, rtl::TStrings &params) const;
    QString CalculerSignatureOAuth1(const QString &url, const rtl::TStrings &params) const;

protected:
    struct TCreationSansInit {};
    // For subclasses that initialise the client themselves: nothing is sent until then.
    explicit TWebClient(TCreationSansInit);

    virtual std::unique_ptr<TWebResponse> PreparerReponse();
    virtual void RemplirReponse(TWebResponse &response, const net::THTTPResponse &answer);
    // Says whether to try again; tentative counts the failed attempts.
    virtual bool TraiterErreurReseau(TWebResponse &response, const net::ENetException &error, int &tentative);
    virtual void DefinirApplication(const QString &name, const QString &version);
    virtual void NotifierAvantEnvoi(const QString &method, const QString &url, const QByteArray &body);
    void AjouterEntetesStatistiques(const QString &url);

    bool AvecLog() const { return fAvecLog; }
    void SetAvecLog(bool value) { fAvecLog = value; }

private:
    struct TRequete;
    void ConfigurerProxy(const QString &proxyAddr, const QString &proxyUser, const QString &proxyPwd, bool avecProxy,
                         bool silencieux);
    std::unique_ptr<TWebResponse> Envoyer(const QString &url, const QString &label, const std::function<TRequete()> &preparer);
    void Tracer(const QString &label, const QString &url) const;
    bool Telecharger(const QString &url, net::THTTPSink &sink);

    QString fWebAppName;
    QString fWebAppVersion;
    std::unique_ptr<net::THTTPClient> fClientWeb;
    QString fDefaultContentType = QStringLiteral("application/x-www-form-urlencoded");
    bool fInitialized = false;
    bool fAvecLog = false;
    QString fDebutURL;
    bool fOAuth1Authentification = false;
    QString fOAuth1ConsumerKey;
    QString fOAuth1ConsumerSecret;
    TBeforeSendRequest fOnBeforeSendRequest;
    TReceiveDataEvent fOnReceiveData;
};

// The process-wide client, created on first use; main thread only.
TWebClient &SharedWebClient();
