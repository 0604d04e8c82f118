/*
 * Holds the process-wide browser engine and the probe that can replace it, both behind one mutex.
 * Callers get copies, and the stored functions run after the lock is released, so a probe may call
 * the setters without deadlocking on the non-recursive mutex.
 */
#include "platform/net/EmbeddedBrowser.h"

#include <mutex>

namespace net {

namespace {
std::mutex gLock;
TEmbeddedBrowserEngine &engine()
{
    // Until an engine is set, Create is empty, so CreateEmbeddedBrowser returns null.
    static TEmbeddedBrowserEngine value{QStringLiteral("libQt6WebEngineCore.so.6"), QString(), {}};
    return value;
}
TEmbeddedBrowserProbe &probe()
{
    static TEmbeddedBrowserProbe value;
    return value;
}
} // namespace

TEmbeddedBrowserProbe SetEmbeddedBrowserProbe(TEmbeddedBrowserProbe value)
{
    std::lock_guard lock(gLock);
    std::swap(probe(), value);
    return value;
}

void RecheckEmbeddedBrowser()
{
    TEmbeddedBrowserProbe current;
    {
        std::lock_guard lock(gLock);
        current = probe();
    }
    // run outside the lock: the probe sets the engine (and may set itself again)
    if (current)
        current();
}

TEmbeddedBrowserEngine SetEmbeddedBrowserEngine(TEmbeddedBrowserEngine value)
{
    std::lock_guard lock(gLock);
    std::swap(engine(), value);
    return value;
}

TEmbeddedBrowserEngine EmbeddedBrowserEngine()
{
    std::lock_guard lock(gLock);
    return engine();
}

std::unique_ptr<IEmbeddedBrowser> CreateEmbeddedBrowser(const QString &cacheFolder)
{
    const TEmbeddedBrowserEngine current = EmbeddedBrowserEngine();
    return current.Create ? current.Create(cacheFolder) : nullptr;
}

bool EmbeddedBrowserCompatible(const QString &version)
{
    const QStringList parts = version.split(u'.');
    if (version.isEmpty() || parts.size() != 4)
        return false;
    const int major = parts[0].toInt();
    const int minor = parts[1].toInt();
    const int build = parts[2].toInt();
    return major > 86 || (major == 86 && minor > 0) || (major == 86 && minor == 0 && build >= 616);
}

} // namespace net
