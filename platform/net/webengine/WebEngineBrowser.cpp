#include "platform/net/webengine/WebEngineBrowser.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPainter>
#include <QPointer>
#include <QRandomGenerator>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>
#include <QWebEngineCookieStore>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

namespace net {

namespace {

const QString kLibrary = QStringLiteral("libQt6WebEngineCore.so.6");

QString helperProcess()
{
    const QByteArray configured = qgetenv("QTWEBENGINE_PROCESS_PATH");
    if (!configured.isEmpty())
        return QString::fromLocal8Bit(configured);
    return QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/QtWebEngineProcess");
}

// Reports every form the page submits (method, and the fields of a plain posted form)
// before it leaves, then lets it go once the program has the report: WebEngine never
// shows a navigation's method or body. Runs in the page's own world, before the page's
// scripts, since a form's submit() fires no event. A button with its own action, method,
// encoding or target is left alone (submit() would forget them).
QString formScript(const QString &marker)
{
    return QStringLiteral(R"JS((function () {
  var marker = '%1';
  var say = console.log.bind(console);
  var nativeSubmit = HTMLFormElement.prototype.submit;
  var held = null;
  function ownTarget(submitter) {
    return submitter && ['formaction', 'formmethod', 'formenctype', 'formtarget'].some(function (name) {
      return submitter.hasAttribute(name); });
  }
  function hold(form, submitter) {
    var data = new FormData(form);
    if (submitter && submitter.name)
      data.append(submitter.name, submitter.value);
    var plain = form.method === 'post' && form.enctype === 'application/x-www-form-urlencoded';
    held = {form: form, submitter: submitter};
    say(marker + JSON.stringify({action: form.action, method: form.method.toUpperCase(),
                                 body: plain ? new URLSearchParams(data).toString() : ''}));
  }
  Object.defineProperty(window, marker, {value: function () {
    var form = held;
    held = null;
    if (!form)
      return;
    if (form.submitter && form.submitter.name) {
      var extra = document.createElement('input');
      extra.type = 'hidden';
      extra.name = form.submitter.name;
      extra.value = form.submitter.value;
      form.form.appendChild(extra);
    }
    nativeSubmit.call(form.form);
  }});
  HTMLFormElement.prototype.submit = function () { hold(this, null); };
  window.addEventListener('submit', function (event) {
    var form = event.target;
    if (event.defaultPrevented || !(form instanceof HTMLFormElement) || ownTarget(event.submitter))
      return;
    event.preventDefault();
    hold(form, event.submitter);
  });
})();)JS")
        .arg(marker);
}

constexpr int kCacheBytes = 16 * 1024 * 1024;

// One profile per folder for the life of the process: WebEngine 6.4 reads freed memory
// when a disk profile is deleted soon after use, and two profiles must not share a folder.
QWebEngineProfile *profileFor(const QString &folder)
{
    static QHash<QString, QWebEngineProfile *> profiles;
    QWebEngineProfile *&profile = profiles[folder];
    if (!profile) {
        const QByteArray name = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
        profile = new QWebEngineProfile(QStringLiteral("ZEL-") + QString::fromLatin1(name));
        profile->setPersistentStoragePath(folder + QStringLiteral("/Profile"));
        profile->setCachePath(folder + QStringLiteral("/Cache"));
        // The HTTP cache in memory: sign-in pages never reach the disk. Not NoCache: WebEngine
        // 6.4 then clears the cache and renews the network context once the clearing ends, a
        // moment later, cancelling the first navigation under way without a word to the page.
        // Each of these renews the context at once, before any page uses it.
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile->setHttpCacheMaximumSize(kCacheBytes);
    }
    return profile;
}

bool sameResource(const QUrl &a, const QUrl &b)
{
    return a.adjusted(QUrl::RemoveFragment) == b.adjusted(QUrl::RemoveFragment);
}

// The large sector ring shown while a page loads.
class ActivityRing : public QWidget {
public:
    explicit ActivityRing(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(64, 64);
        fTimer.setInterval(80);
        connect(&fTimer, &QTimer::timeout, this, [this] {
            fStep = (fStep + 1) % kSectors;
            update();
        });
    }
    void setSpinning(bool on)
    {
        setVisible(on);
        if (on) {
            raise();
            fTimer.start();
        } else {
            fTimer.stop();
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF ring = QRectF(rect()).adjusted(8, 8, -8, -8);
        QPen pen(QColor(0, 120, 215));
        pen.setWidthF(7);
        pen.setCapStyle(Qt::FlatCap);
        for (int i = 0; i < kSectors; ++i) {
            QColor colour = pen.color();
            colour.setAlphaF(0.15 + 0.85 * ((i + kSectors - fStep) % kSectors) / double(kSectors - 1));
            pen.setColor(colour);
            painter.setPen(pen);
            // Qt counts angles anticlockwise in sixteenths of a degree; the ring turns clockwise.
            painter.drawArc(ring, -i * 16 * 360 / kSectors, 16 * 360 / kSectors - 16 * 6);
        }
    }

private:
    static constexpr int kSectors = 12;
    QTimer fTimer;
    int fStep = 0;
};

class WebEngineBrowser;

class Interceptor : public QWebEngineUrlRequestInterceptor {
public:
    explicit Interceptor(WebEngineBrowser &owner) : fOwner(owner) {}
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    WebEngineBrowser &fOwner;
};

class Page : public QWebEnginePage {
public:
    Page(QWebEngineProfile *profile, WebEngineBrowser &owner) : QWebEnginePage(profile), fOwner(owner) {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                  const QString &source) override;

private:
    WebEngineBrowser &fOwner;
};

class WebEngineBrowser : public IEmbeddedBrowser {
public:
    explicit WebEngineBrowser(const QString &cacheFolder);
    ~WebEngineBrowser() override;

    void SetOnReady(TReady handler) override { fReady = std::move(handler); }
    void SetOnBeforeRequest(TBeforeRequest handler) override { fBefore = std::move(handler); }
    void SetOnNavigationComplete(TNavigationComplete handler) override { fComplete = std::move(handler); }
    void Navigate(const QString &url) override { Navigate(url, QStringLiteral("GET"), {}, {}); }
    void Navigate(const QString &url, const QString &method, const QByteArray &body, const QString &headers) override
    {
        Navigate(url, method, body, headers, true);
    }
    void Navigate(const QString &url, const QString &method, const QByteArray &body, const QString &headers,
                  bool hook);
    void ClearCacheAndCookies() override;
    QString Version() const override { return QString::fromLatin1(qWebEngineChromiumVersion()); }
    int RunModal(const QString &caption, int width, int height) override;
    void Close(int result) override;

    // From the page: a main-frame navigation about to start or to follow a redirect;
    // false cancels it.
    bool BeforeNavigation(const QUrl &url, QWebEnginePage::NavigationType type);
    bool FormReport(const QString &message);
    bool Closed() const { return fClosed; }

private:
    void LoadFinished();
    void PlaceOnReference();

    QString fMarker;
    QWebEngineProfile *fProfile = nullptr;
    std::unique_ptr<Interceptor> fInterceptor;
    Page *fPage = nullptr;
    QDialog *fWindow = nullptr;
    QWebEngineView *fView = nullptr;
    ActivityRing *fRing = nullptr;
    TReady fReady;
    TBeforeRequest fBefore;
    TNavigationComplete fComplete;
    bool fStarted = false; // about:blank loaded, ready given
    bool fClosed = false;
    int fResult = BrowserResultCancel;
    QUrl fOwnRequest;      // sent by Navigate, its hook already called
    bool fFormReported = false; // the form the script reported, its method and fields
    QString fFormMethod;
    QByteArray fFormBody;
};

void Interceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    // Nothing more leaves a closed window, whatever the page still asks for.
    if (fOwner.Closed())
        info.block(true);
}

bool Page::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (isMainFrame && !fOwner.BeforeNavigation(url, type))
        return false;
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

void Page::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                    const QString &source)
{
    // Our reports carry the answer, tokens included: never logged.
    if (!fOwner.FormReport(message))
        QWebEnginePage::javaScriptConsoleMessage(level, message, line, source);
}

WebEngineBrowser::WebEngineBrowser(const QString &cacheFolder)
{
    QByteArray random(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(random.begin(), random.end());
    fMarker = QStringLiteral("__zel_form_") + QString::fromLatin1(random.toHex());

    // The profile holds the user's cookies: the folder is the user's alone.
    const QString folder = QDir::cleanPath(cacheFolder);
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    fProfile = profileFor(folder);
    fInterceptor = std::make_unique<Interceptor>(*this);

    QWebEngineScript script;
    script.setName(QStringLiteral("zel-form-post"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(formScript(fMarker));
    fPage = new Page(fProfile, *this);
    fPage->setUrlRequestInterceptor(fInterceptor.get());
    fPage->scripts().insert(script);
    fPage->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    QObject::connect(fPage, &QWebEnginePage::certificateError, [](QWebEngineCertificateError error) {
        error.rejectCertificate();
    });

    fWindow = new QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                       | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(fWindow);
    layout->setContentsMargins(0, 0, 0, 0);
    fView = new QWebEngineView(fWindow);
    fView->setPage(fPage);
    fView->setContextMenuPolicy(Qt::NoContextMenu);
    layout->addWidget(fView);
    fRing = new ActivityRing(fWindow);
    fRing->hide();

    // A navigation we cancelled ends too, once the page already heads for the next one:
    // only the others complete.
    QObject::connect(fPage, &QWebEnginePage::loadingChanged, fWindow, [this](const QWebEngineLoadingInfo &info) {
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            if (fStarted && !fClosed)
                fRing->setSpinning(true);
            break;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            // Cancelled here (net::ERR_ABORTED): it never reached anything.
            if (info.errorDomain() == QWebEngineLoadingInfo::InternalErrorDomain && info.errorCode() == -3)
                break;
            LoadFinished();
            break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            LoadFinished();
            break;
        }
    });
}

WebEngineBrowser::~WebEngineBrowser()
{
    fClosed = true;
    fPage->setUrlRequestInterceptor(nullptr);
    delete fWindow;
    delete fPage;
}

void WebEngineBrowser::Navigate(const QString &start, const QString &startMethod, const QByteArray &startBody,
                                const QString &headerText, bool hook)
{
    if (fClosed)
        return;
    QString url = start;
    QString method = startMethod;
    QByteArray body = startBody;
    const QStringList headers = headerText.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    if (hook && fBefore)
        fBefore(url, method, headers, body);
    if (fClosed)
        return;
    // WebEngine sends GET and POST only.
    QWebEngineHttpRequest request(QUrl(url), method.compare(u"POST", Qt::CaseInsensitive) == 0
                                                 ? QWebEngineHttpRequest::Post
                                                 : QWebEngineHttpRequest::Get);
    if (request.method() == QWebEngineHttpRequest::Post)
        request.setPostData(body);
    for (const QString &line : headers) {
        const qsizetype colon = line.indexOf(u':');
        if (colon > 0)
            request.setHeader(line.left(colon).trimmed().toLatin1(), line.mid(colon + 1).trimmed().toUtf8());
    }
    fOwnRequest = request.url();
    fPage->load(request);
}

bool WebEngineBrowser::BeforeNavigation(const QUrl &target, QWebEnginePage::NavigationType type)
{
    if (fClosed)
        return false;
    if (target == QUrl(QStringLiteral("about:blank")))
        return true;
    if (type != QWebEnginePage::NavigationTypeRedirect && !fOwnRequest.isEmpty() && sameResource(target, fOwnRequest)) {
        fOwnRequest.clear();
        return true;
    }
    fOwnRequest.clear();
    QString method = QStringLiteral("GET");
    QByteArray body;
    QStringList headers;
    if (type == QWebEnginePage::NavigationTypeFormSubmitted && fFormReported) {
        method = fFormMethod;
        body = fFormBody;
        if (!body.isEmpty())
            headers << QStringLiteral("Content-Type: application/x-www-form-urlencoded");
    }
    fFormReported = false;
    fFormBody.clear();
    const QString original = target.toString(QUrl::FullyEncoded);
    QString url = original;
    const QString sentMethod = method;
    const QByteArray sentBody = body;
    if (fBefore)
        fBefore(url, method, headers, body);
    if (fClosed)
        return false;
    if (url == original && method == sentMethod && body == sentBody)
        return true;
    // A changed request leaves as a navigation of its own.
    QTimer::singleShot(0, fWindow, [this, url, method, body, headers] {
        Navigate(url, method, body, headers.join(QStringLiteral("\r\n")), false);
    });
    return false;
}

bool WebEngineBrowser::FormReport(const QString &message)
{
    if (!message.startsWith(fMarker))
        return false;
    const QJsonObject report = QJsonDocument::fromJson(message.mid(fMarker.size()).toUtf8()).object();
    fFormReported = true;
    fFormMethod = report.value(QStringLiteral("method")).toString();
    fFormBody = report.value(QStringLiteral("body")).toString().toUtf8();
    if (!fClosed)
        fPage->runJavaScript(QStringLiteral("window['%1']();").arg(fMarker), QWebEngineScript::MainWorld);
    return true;
}

void WebEngineBrowser::LoadFinished()
{
    if (fClosed)
        return;
    fRing->setSpinning(false);
    if (!fStarted) {
        fStarted = true;
        // Out of the engine's own load notification: a navigation started inside it may
        // never leave.
        QTimer::singleShot(0, fWindow, [this] {
            if (fReady && !fClosed)
                fReady();
        });
        return;
    }
    if (fComplete)
        fComplete(fPage->url().toString(QUrl::FullyEncoded));
}

void WebEngineBrowser::ClearCacheAndCookies()
{
    // A new cache size renews the network context at once, and the memory cache with it;
    // clearHttpCache would renew it only when its clearing ends, cancelling the navigation
    // then under way. Called with no navigation under way: before the window runs, or after.
    const int size = fProfile->httpCacheMaximumSize();
    fProfile->setHttpCacheMaximumSize(size == kCacheBytes ? kCacheBytes + 1 : kCacheBytes);
    fProfile->cookieStore()->deleteAllCookies();
    fProfile->clearAllVisitedLinks();
}

void WebEngineBrowser::PlaceOnReference()
{
    QWidget *reference = QApplication::activeWindow();
    if (!reference || reference == fWindow)
        return;
    const QRect bounds = reference->geometry();
    fWindow->move(bounds.left() + (bounds.width() - fWindow->width()) / 2,
                  bounds.top() + (bounds.height() - fWindow->height()) / 2);
}

int WebEngineBrowser::RunModal(const QString &caption, int width, int height)
{
    if (fClosed)
        return fResult;
    fWindow->setWindowTitle(caption);
    fWindow->resize(width, height);
    PlaceOnReference();
    fRing->move((width - fRing->width()) / 2, (height - fRing->height()) / 2);
    fRing->setSpinning(true);
    fStarted = false;
    fPage->load(QUrl(QStringLiteral("about:blank")));
    const QPointer<QDialog> window = fWindow;
    window->exec();
    fClosed = true;
    return fResult;
}

void WebEngineBrowser::Close(int result)
{
    fResult = result;
    fClosed = true;
    fRing->setSpinning(false);
    fPage->triggerAction(QWebEnginePage::Stop);
    if (fWindow->isVisible())
        fWindow->done(result);
}

} // namespace

void PrepareWebEngine() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

QString WebEngineUnusableReason()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return QStringLiteral("Le navigateur intégré demande une application graphique.");
    const QFileInfo helper(helperProcess());
    if (!helper.isFile() || !helper.isExecutable())
        return QStringLiteral("Le programme auxiliaire du navigateur intégré est introuvable : ") + helper.filePath();
    return {};
}

TEmbeddedBrowserEngine WebEngineBrowserEngine()
{
    TEmbeddedBrowserEngine engine{kLibrary, QString::fromLatin1(qWebEngineChromiumVersion()), {}};
    if (WebEngineUnusableReason().isEmpty())
        engine.Create = [](const QString &cacheFolder) { return CreateWebEngineBrowser(cacheFolder); };
    return engine;
}

namespace {
bool TakeWebEngineIfUsable()
{
    TEmbeddedBrowserEngine engine = WebEngineBrowserEngine();
    if (!engine.Create)
        return false;
    SetEmbeddedBrowserEngine(std::move(engine));
    return true;
}
} // namespace

bool UseWebEngineBrowser()
{
    // a helper process installed later (the sign-in offers to wait for it) is found again
    SetEmbeddedBrowserProbe([] { TakeWebEngineIfUsable(); });
    if (TakeWebEngineIfUsable())
        return true;
    // known but unable to start: the sign-in then asks for the installation
    SetEmbeddedBrowserEngine(WebEngineBrowserEngine());
    return false;
}

std::unique_ptr<IEmbeddedBrowser> CreateWebEngineBrowser(const QString &cacheFolder)
{
    return std::make_unique<WebEngineBrowser>(cacheFolder);
}

} // namespace net
