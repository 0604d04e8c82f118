/*
 * Stands in for the parameter service over loopback HTTP. Construction points the process at it
 * through an environment variable and a command-line switch, then registers a time route and a
 * list route. Tests change fParams, which the list route reads under fLock on each request, or put
 * a fixed answer on a route. ExpectedSignature works from a recorded request alone, so it needs no
 * instance.
 */
#include "tests/support/fake_provider_params.h"

#include "platform/rtl/Application.h"
#include "web/GlobalFournisseurParams.h"
#include "web/TwofishTexte.h"

#include <QJsonDocument>
#include <QMessageAuthenticationCode>

namespace zeltest {

FakeProviderParamsService::FakeProviderParamsService()
{
    qputenv("ZEL_API_TEVNO_LOCAL", fServer.HostPort().toLatin1());
    rtl::Application().SetArguments({QStringLiteral("-serveur_api_tevno=local")});
    AnswerTimestamp(200, Encrypt(QByteArray::number(qint64(ServerTime))));
    fServer.On("GET", ListPath, [this](const httplib::Request &, httplib::Response &res) {
        std::lock_guard lock(fLock);
        res.set_content(QJsonDocument(fParams).toJson().toStdString(), "application/json");
    });
}

FakeProviderParamsService::~FakeProviderParamsService()
{
    // Undoes both global settings, so a later test in the same process does not inherit them.
    rtl::Application().Reset();
    qunsetenv("ZEL_API_TEVNO_LOCAL");
}

void FakeProviderParamsService::SetParams(const QJsonObject &params)
{
    std::lock_guard lock(fLock);
    fParams = params;
}

void FakeProviderParamsService::Param(const QString &name, const QString &value)
{
    std::lock_guard lock(fLock);
    // Null and empty differ here: QString() removes the entry, while an empty non-null string is
    // stored and served.
    if (value.isNull())
        fParams.remove(name);
    else
        fParams[name] = value;
}

void FakeProviderParamsService::Answer(const std::string &path, int status, const std::string &body)
{
    // Captures by copy, because the handler runs after this call's arguments are gone.
    fServer.On("GET", path, [=](const httplib::Request &, httplib::Response &res) {
        res.status = status;
        res.set_content(body, "application/json");
    });
}

QString FakeProviderParamsService::Encrypt(const QByteArray &plain)
{
    return *ChiffrerTexteTwofish(RecupererCleFournisseurParams(), plain, QByteArray::fromHex("0011223344556677"));
}

QString FakeProviderParamsService::ExpectedSignature(const RecordedRequest &r)
{
    QMessageAuthenticationCode hmac(QCryptographicHash::Sha256, RecupererCleFournisseurParams().toUtf8());
    // The parts are joined with no separator, in this order: application, method, URL, body,
    // timestamp. Any other order gives another HMAC.
    hmac.addData(QByteArray::fromStdString(r.Header("Tevno-Application") + r.method + "http://" + r.Header("Host") +
                                           r.target + r.body + r.Header("Tevno-Timestamp")));
    return QString::fromLatin1(hmac.result().toHex());
}

} // namespace zeltest
