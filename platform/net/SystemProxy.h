#pragma once
// The proxy that the system names for web traffic: the *_proxy environment first, then
// libproxy (desktop settings, PAC). Tests replace the source.
#include <QString>
#include <functional>

namespace net {

// Fills proxy with "host:port", or leaves it empty for direct connections; false when the
// system settings cannot be read.
using TSystemProxySource = std::function<bool(QString &proxy)>;

bool ReadSystemProxy(QString &proxy);
// An empty source puts the default one back.
void SetSystemProxySource(TSystemProxySource source);
bool DefaultSystemProxy(QString &proxy);

// "http://user:secret@host:8080/" -> "host:8080": scheme, credentials and path removed.
QString ReduceProxyUrl(const QString &url);

} // namespace net
