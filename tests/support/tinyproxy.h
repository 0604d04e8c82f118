#pragma once
// A real tinyproxy on a free loopback port, with Basic authentication when a user is
// given; stopped (by its own process id) when the object goes.
#include <QProcess>
#include <QString>
#include <memory>

namespace zeltest {

class TinyProxy {
public:
    TinyProxy(const QString &user, const QString &password);
    ~TinyProxy();
    TinyProxy(const TinyProxy &) = delete;
    TinyProxy &operator=(const TinyProxy &) = delete;

    int Port() const { return fPort; }
    QString Address() const { return QStringLiteral("127.0.0.1:%1").arg(fPort); }
    // What the proxy wrote to its log (one line per connection, among others).
    QString Log() const;

private:
    QString fFolder;
    int fPort = 0;
    std::unique_ptr<QProcess> fProcess;
};

} // namespace zeltest
