#pragma once
// An embedded browser for tests: it follows a page's redirects with libcurl, submits the
// auto-posting forms providers answer with, and calls the same hooks a real engine does
// (before every request, redirects included; navigation complete with the final URL, its
// fragment kept). RunModal fires "ready" and returns once the page is settled or closed.
#include "platform/net/EmbeddedBrowser.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace zeltest {

struct ScriptedBrowserLog {
    QStringList Requests;      // "METHOD url" of every request sent
    QStringList Completed;     // URLs of completed navigations
    int Cleared = 0;           // cache and cookie clearings
    QString CacheFolder;
    QString Caption;
};

class ScriptedBrowser : public net::IEmbeddedBrowser {
public:
    ScriptedBrowser(std::shared_ptr<ScriptedBrowserLog> log, const QString &caFile) : fLog(std::move(log)), fCAFile(caFile) {}

    void SetOnReady(TReady handler) override { fReady = std::move(handler); }
    void SetOnBeforeRequest(TBeforeRequest handler) override { fBefore = std::move(handler); }
    void SetOnNavigationComplete(TNavigationComplete handler) override { fComplete = std::move(handler); }
    void Navigate(const QString &url) override { Navigate(url, QStringLiteral("GET"), {}, {}); }
    void Navigate(const QString &url, const QString &method, const QByteArray &body, const QString &headers) override;
    void ClearCacheAndCookies() override { ++fLog->Cleared; }
    QString Version() const override { return QStringLiteral("108.0.5359.220"); }
    int RunModal(const QString &caption, int width, int height) override;
    void Close(int result) override { fResult = result; fClosed = true; }

private:
    std::shared_ptr<ScriptedBrowserLog> fLog;
    QString fCAFile;
    TReady fReady;
    TBeforeRequest fBefore;
    TNavigationComplete fComplete;
    int fResult = net::BrowserResultCancel;
    bool fClosed = false;
};

// Installs the scripted engine for the scope; the log is shared by every browser it makes.
class ScopedScriptedEngine {
public:
    explicit ScopedScriptedEngine(const QString &caFile);
    ~ScopedScriptedEngine();
    ScriptedBrowserLog &Log() { return *fLog; }

private:
    std::shared_ptr<ScriptedBrowserLog> fLog = std::make_shared<ScriptedBrowserLog>();
    net::TEmbeddedBrowserEngine fPrevious;
};

} // namespace zeltest
