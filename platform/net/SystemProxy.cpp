#include "platform/net/SystemProxy.h"

#include <mutex>
#include <proxy.h>

namespace net {

namespace {

std::mutex gSourceLock;
TSystemProxySource gSource;

// libproxy needs a destination to choose for; any outside web address serves.
constexpr const char *kProbeUrl = "http://www.example.com/";

} // namespace

QString ReduceProxyUrl(const QString &url)
{
    QString text = url.trimmed();
    const qsizetype scheme = text.indexOf(QStringLiteral("://"));
    if (scheme >= 0)
        text = text.mid(scheme + 3);
    const qsizetype slash = text.indexOf(u'/');
    if (slash >= 0)
        text.truncate(slash);
    const qsizetype at = text.lastIndexOf(u'@');
    if (at >= 0)
        text = text.mid(at + 1);
    return text;
}

bool DefaultSystemProxy(QString &proxy)
{
    proxy.clear();
    for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
        const QString value = qEnvironmentVariable(name).trimmed();
        if (!value.isEmpty()) {
            proxy = ReduceProxyUrl(value);
            return true;
        }
    }
    pxProxyFactory *factory = px_proxy_factory_new();
    if (!factory)
        return false;
    char **proxies = px_proxy_factory_get_proxies(factory, kProbeUrl);
    const bool ok = proxies != nullptr;
    for (int i = 0; proxies && proxies[i]; ++i) {
        const QString entry = QString::fromUtf8(proxies[i]);
        if (entry.startsWith(QStringLiteral("direct://")))
            break;
        // Only a web proxy will do; SOCKS is not something the callers can use.
        if (entry.startsWith(QStringLiteral("http://")) || entry.startsWith(QStringLiteral("https://"))) {
            proxy = ReduceProxyUrl(entry);
            break;
        }
    }
    if (proxies)
        px_proxy_factory_free_proxies(proxies);
    px_proxy_factory_free(factory);
    return ok;
}

bool ReadSystemProxy(QString &proxy)
{
    TSystemProxySource source;
    {
        std::lock_guard lock(gSourceLock);
        source = gSource;
    }
    return source ? source(proxy) : DefaultSystemProxy(proxy);
}

void SetSystemProxySource(TSystemProxySource source)
{
    std::lock_guard lock(gSourceLock);
    gSource = std::move(source);
}

} // namespace net
