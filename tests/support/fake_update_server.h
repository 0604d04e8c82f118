#pragma once
// A fake update server on 127.0.0.1 (its own thread): channels and deliveries per product
// GUID and channel, file sizes and MD5s computed from the scenario's bytes, content
// delivery on the same server, a log of the API requests, and faults injected per request.
// It checks the API token (the program's own default unless told otherwise) and version 2.
#include "tests/support/loopback_http.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zeltest {

struct FakeFile {
    int IdFichier = 0;
    int IdVersion = 1;
    QString Nom;
    QString Destination;
    QByteArray Contenu;
    qint64 TailleMorceaux = 0; // chunk size; 0 with ViaCDN false is sent as 0
    bool ViaCDN = false;       // "uRL_CDN" points at this server's /cdn/<id>
    double DatePublication = 0;
    std::optional<qint64> TailleDeclaree; // the size the delivery announces, when not the content's
    bool Repertoire() const { return Nom.endsWith(u'\\'); }
};

struct FakeDelivery {
    QString Guid; // registry form with braces
    QString Canal = QStringLiteral("PROD");
    qint64 NumLivraison = 0;
    QString NomVersion;
    qint64 NumLivraisonOFFLine = 0;
    std::vector<FakeFile> Fichiers;
};

enum class FaultKind {
    Status,           // answers Status with an empty body
    CloseWithoutBody, // sends the head, then closes before the body
    Delay,            // waits DelayMs, then answers normally
    NotJsonObject,    // 200 with "[1,2,3]"
    NotJson,          // 200 with text that is not JSON
    EmptyBody,        // 200 with nothing
    NullBody,         // 200 with "null"
    CorruptByte,      // the normal body with its first byte changed
    CutShort,         // announces the whole length, sends half, closes
    Hold,             // waits until ReleaseHeld (DelayMs at most), then answers normally
};

struct Fault {
    std::string Operation; // "AccesCanal", "InfoMAJ", "Fichier", "cdn"
    std::map<std::string, std::string> Params; // all must match (cdn: "ID")
    FaultKind Kind = FaultKind::Status;
    int Status = 500;
    int DelayMs = 0;
    int Times = -1; // -1: every matching request
};

struct FakeRequest {
    std::string Operation;
    std::map<std::string, std::string> Params;
    std::string Token;
    std::string Version;
};

class FakeUpdateServer {
public:
    explicit FakeUpdateServer(QString token = QString());
    ~FakeUpdateServer();

    // Access code empty: the channel takes "vide".
    void AddChannel(const QString &canal, const QString &codeAcces = QString());
    void AddDelivery(FakeDelivery delivery);
    void InjectFault(Fault fault);
    // Lets the requests held by a Hold fault go on.
    void ReleaseHeld();
    void ClearFaults();

    QString BaseUrl() const { return fServer.BaseUrl(); }
    int Port() const { return fServer.Port(); }

    std::vector<FakeRequest> Requests(const std::string &operation = std::string()) const;
    int Count(const std::string &operation) const { return int(Requests(operation).size()); }
    void ClearRequests();

    // The delivery's JSON as the server sends it.
    QString DeliveryJson(const FakeDelivery &delivery) const;
    // The offline source layout: <folder>/<code>.json and the files under <folder>/<code>/.
    void WriteOfflineSource(const QString &folder, const QString &codeApplication, const FakeDelivery &delivery) const;
    static QString Md5Hex(const QByteArray &bytes);

private:
    // Declared before the server: its threads may still wait on them while it stops.
    std::mutex fHoldLock;
    std::condition_variable fHoldCv;
    bool fReleased = false;
    bool fStopping = false;

    void Handle(const std::string &operation, const httplib::Request &req, httplib::Response &res);
    std::optional<Fault> TakeFault(const std::string &operation, const std::map<std::string, std::string> &params);
    void Answer(const std::string &operation, const std::map<std::string, std::string> &params, httplib::Response &res);
    const FakeFile *FindFile(int id) const;
    QString Checksum(const QByteArray &bytes) const;

    LoopbackServer fServer;
    std::string fToken;
    mutable std::mutex fLock;
    std::map<QString, QString> fChannels;
    std::vector<FakeDelivery> fDeliveries;
    // The InfoMAJ answer of each delivery, made when it is added.
    std::vector<std::string> fDeliveryJson;
    // Where the first file of each number lies (delivery, file).
    std::unordered_map<int, std::pair<std::size_t, std::size_t>> fFileIndex;
    std::vector<Fault> fFaults;
    std::vector<FakeRequest> fLog;
    // A real server keeps its checksums: hashing every content again on each request
    // would charge the server's work to the client being measured.
    mutable std::mutex fChecksumLock;
    mutable QHash<QByteArray, QString> fChecksums;
};

} // namespace zeltest
