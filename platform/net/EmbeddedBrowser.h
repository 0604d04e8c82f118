#pragma once
// The embedded browser that sign-in windows hold, reached through one narrow interface so
// that sign-ins run against a scripted navigator in tests. A browser lives in a modal
// window: RunModal shows it and returns the result given to Close.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace net {

// The modal results of a sign-in window (the VCL's numbers).
enum : int { BrowserResultNone = 0, BrowserResultOk = 1, BrowserResultCancel = 2, BrowserResultAbort = 3,
             BrowserResultRetry = 4 };

class IEmbeddedBrowser {
public:
    // Headers as "name: value" texts. The hook may change URL, method and body.
    using TBeforeRequest = std::function<void(QString &url, QString &method, const QStringList &headers,
                                              QByteArray &body)>;
    using TNavigationComplete = std::function<void(const QString &url)>;
    using TReady = std::function<void()>;

    virtual ~IEmbeddedBrowser() = default;

    // Ready fires once the browser can navigate; before-request for every request it is about
    // to send, redirects included; navigation-complete with the URL reached (fragment kept).
    virtual void SetOnReady(TReady handler) = 0;
    virtual void SetOnBeforeRequest(TBeforeRequest handler) = 0;
    virtual void SetOnNavigationComplete(TNavigationComplete handler) = 0;

    virtual void Navigate(const QString &url) = 0;
    // headers: "name:value\r\n" lines.
    virtual void Navigate(const QString &url, const QString &method, const QByteArray &body,
                          const QString &headers) = 0;
    virtual void ClearCacheAndCookies() = 0;
    // The engine's version ("major.minor.build.patch"); empty when it cannot run.
    virtual QString Version() const = 0;

    virtual int RunModal(const QString &caption, int width, int height) = 0;
    virtual void Close(int result) = 0;
};

// Makes a browser whose profile (cache, cookies) lives in cacheFolder.
using TEmbeddedBrowserFactory = std::function<std::unique_ptr<IEmbeddedBrowser>(const QString &cacheFolder)>;

// The engine the program uses: its library (named in messages), its version, its factory.
struct TEmbeddedBrowserEngine {
    QString Library;
    QString Version;
    TEmbeddedBrowserFactory Create; // empty: the engine is missing
};

// Sets the engine; returns the previous one.
TEmbeddedBrowserEngine SetEmbeddedBrowserEngine(TEmbeddedBrowserEngine engine);
TEmbeddedBrowserEngine EmbeddedBrowserEngine();
// How the program looks for its engine again once the user says it is installed: the probe
// sets the engine when it finds one usable.
using TEmbeddedBrowserProbe = std::function<void()>;
// Sets the probe (empty: none); returns the previous one.
TEmbeddedBrowserProbe SetEmbeddedBrowserProbe(TEmbeddedBrowserProbe probe);
// Runs the probe, when there is one.
void RecheckEmbeddedBrowser();

// Null when there is no engine.
std::unique_ptr<IEmbeddedBrowser> CreateEmbeddedBrowser(const QString &cacheFolder);

// "major.minor.build.patch" of 86.0.616 or later; exactly four parts, non-numbers as 0.
bool EmbeddedBrowserCompatible(const QString &version);

} // namespace net
