#pragma once
// The maker's provider-parameter service on the loopback, reached through the "local"
// switch of the command line: its time route (the server's time, encrypted) and its list
// route (the parameters of a provider as JSON), each replaceable, and the request
// signature as the service checks it. The switch and its address are set for the
// object's life.
#include "tests/support/loopback_http.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <mutex>

namespace zeltest {

class FakeProviderParamsService {
public:
    static constexpr std::int64_t ServerTime = 1700000000;
    static constexpr const char *TimestampPath = "/api/fournisseur_params/get_timestamp";
    static constexpr const char *ListPath = "/api/fournisseur_params/Fournisseur/RecupererListeParamsFromURL";

    FakeProviderParamsService();
    ~FakeProviderParamsService();
    FakeProviderParamsService(const FakeProviderParamsService &) = delete;
    FakeProviderParamsService &operator=(const FakeProviderParamsService &) = delete;

    // The list route answers these parameters (an empty object at first).
    void SetParams(const QJsonObject &params);
    // One parameter; a null value removes it.
    void Param(const QString &name, const QString &value);
    // Fixed answers in place of the default ones.
    void AnswerTimestamp(int status, const QString &body) { Answer(TimestampPath, status, body.toStdString()); }
    void AnswerList(int status, const std::string &body) { Answer(ListPath, status, body); }
    void Answer(const std::string &path, int status, const std::string &body);

    // The text as the service encrypts it with the shared key.
    static QString Encrypt(const QByteArray &plain);
    // The signature a request must carry, computed apart from the code under test.
    static QString ExpectedSignature(const RecordedRequest &request);

    LoopbackServer &Server() { return fServer; }

private:
    LoopbackServer fServer;
    std::mutex fLock;
    QJsonObject fParams;
};

} // namespace zeltest
