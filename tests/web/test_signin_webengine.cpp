// The sign-in flows through the real WebEngine window, against the fake provider over
// HTTPS (trusted through the sandbox's NSS store).
#include "platform/net/webengine/WebEngineBrowser.h"
#include "platform/os/ProtectedData.h"
#include "tests/support/qstring_printer.h"
#include "tests/web/token_client_fixture.h"
#include "web/GlobalWeb.OAuth.h"

#include <QApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QWidget>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

namespace {

using Answer = zeltest::FakeOAuthProvider::Answer;

// Makes the WebEngine window the sign-in's browser for the scope. A window still open
// after a minute is closed and the test fails, instead of hanging the suite.
class ScopedWebEngine {
public:
    ScopedWebEngine()
    {
        // An empty reason means WebEngine can run here; otherwise the text of the reason appears
        // in the failure.
        EXPECT_EQ(net::WebEngineUnusableReason(), "");
        net::TEmbeddedBrowserEngine engine = net::WebEngineBrowserEngine();
        // Copied before Create is replaced, so the wrapper below can still call the real creator.
        auto inner = engine.Create;
        // Each window created adds its folder to the list and starts the minute afresh, so a test
        // that opens several windows gets a full minute for each one.
        engine.Create = [this, inner](const QString &cache) {
            Folders << cache;
            fWatchdog.start();
            return inner(cache);
        };
        fWatchdog.setSingleShot(true);
        fWatchdog.setInterval(60000);
        // Nothing stops the timer when a window closes. If it fires later with no modal window up,
        // it does nothing and the test does not fail.
        QObject::connect(&fWatchdog, &QTimer::timeout, [this] {
            if (QWidget *window = QApplication::activeModalWidget()) {
                TimedOut = true;
                window->close();
            }
        });
        // From here on, code that asks for the embedded browser gets the wrapped engine, until the
        // destructor puts the former one back.
        fPrevious = net::SetEmbeddedBrowserEngine(engine);
    }
    ~ScopedWebEngine()
    {
        net::SetEmbeddedBrowserEngine(fPrevious);
        // The failure is reported here and not in the timer, after the closed window has let the
        // test run to its end.
        EXPECT_FALSE(TimedOut) << "a sign-in window stayed open";
    }
    // One entry per window created, which tests use to count the windows as well as to know their
    // folders.
    QStringList Folders;
    bool TimedOut = false;

private:
    QTimer fWatchdog;
    net::TEmbeddedBrowserEngine fPrevious;
};

class WebEngineSignIn : public OAuthFixture {
protected:
    void SetUp() override
    {
        PrepareSignIn(fAuth, QStringLiteral("OAuthWebEngine"));
        // The hook only records, as "METHOD url body", and leaves its arguments alone, so the
        // navigation goes on unchanged.
        fAuth.OnBeforeNavigate = [this](TWebAuthent &, QString &url, QString &method, rtl::TStrings &,
                                        QByteArray &body) { fSeen << method + u' ' + url + u' ' + QString::fromUtf8(body); };
    }
    QStringList SeenAt(const QString &url) const
    {
        QStringList lines;
        for (const QString &line : fSeen)
            if (QUrl(line.section(u' ', 1, 1)).adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment) == QUrl(url))
                lines << line;
        return lines;
    }

    ScopedWebEngine fWebEngine;
    TWebAuthent fAuth;
    QStringList fSeen;
};

TEST_F(WebEngineSignIn, EveryAnswerFormSignsInThroughTheWindow)
{
    using T = TTypeIdentificationOAuth2;
    // The rows pair each grant type with a way for the answer to come back: in the query, in a
    // posted form or in the fragment. The last one also sends the authorization request itself by
    // POST.
    struct Row {
        const char *name;
        T type;
        TWebModePKCE pkce;
        Answer answer;
        const char *authorizeMethod;
    } rows[] = {
        {"code, query", T::CodeGrant, TWebModePKCE::pkceBasic, Answer::Query, "GET"},
        {"PKCE S256, query", T::CodeWithPKCE, TWebModePKCE::pkceSHA256, Answer::Query, "GET"},
        {"code, form post", T::CodeGrant, TWebModePKCE::pkceBasic, Answer::FormPost, "GET"},
        {"implicit, fragment", T::ImpliciteGrant, TWebModePKCE::pkceBasic, Answer::Fragment, "GET"},
        {"posted request, headers", T::CodeWithPKCE, TWebModePKCE::pkceSHA256, Answer::FormPost, "POST"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one fixture, so the log and the provider's requests are emptied to leave
        // only this row's traffic for the counts below.
        fSeen.clear();
        fProvider.Server().ClearRequests();
        fAuth.OAuth2Option().TypeJeton = row.type;
        fAuth.OAuth2Option().ModePKCE = row.pkce;
        fAuth.RequeteAuthent().Method = row.authorizeMethod;
        fAuth.RequeteAuthent().Headers.Clear();
        // Headers are added as name=value lines. Putting the row's name in the value shows that
        // the header received belongs to this row.
        fAuth.RequeteAuthent().Headers.Add("X-Zel-Test=row " + QString::fromLatin1(row.name));
        fProvider.Mode = row.answer;

        const TWebReponseAuthent reply = fAuth.AfficherAuthentification();
        ExpectSignedIn(reply);
        // ExpectSignedIn has already reported the failure; the checks below need a completed
        // sign-in, so the next row is tried instead.
        if (!reply.AuthentificationReussie)
            continue;

        // The authorization request left as asked, its method, body and headers included.
        std::vector<zeltest::RecordedRequest> authorize;
        for (const auto &request : fProvider.Server().Requests())
            if (request.path == "/authorize")
                authorize.push_back(request);
        // Stops the test when the count is wrong, since the lines below index the first element.
        ASSERT_EQ(authorize.size(), 1u);
        EXPECT_EQ(authorize[0].method, row.authorizeMethod);
        EXPECT_EQ(authorize[0].Header("X-Zel-Test"), std::string("row ") + row.name);
        // A posted request carries its parameters in the body, so the state is looked for there.
        if (std::string(row.authorizeMethod) == "POST") {
            EXPECT_NE(authorize[0].body.find("state=" + fAuth.StateSend().toStdString()), std::string::npos);
        }

        // The hook saw the provider's answer come to the callback: by a redirect, or posted
        // with its fields.
        const QStringList atCallback = SeenAt(fProvider.CallbackUrl());
        ASSERT_EQ(atCallback.size(), 1) << fSeen.join('\n').toStdString();
        // The space before "code=" separates address and body in the log line, so the code must be
        // the first posted field, and the state must be the last.
        if (row.answer == Answer::FormPost) {
            EXPECT_TRUE(atCallback[0].startsWith("POST ")) << atCallback[0].toStdString();
            EXPECT_TRUE(atCallback[0].endsWith("&state=" + fAuth.StateSend())) << atCallback[0].toStdString();
            EXPECT_TRUE(atCallback[0].contains(" code=code-")) << atCallback[0].toStdString();
        } else if (row.answer == Answer::Fragment) {
            // A fragment is not sent to a server, so the token can only be seen in the address the
            // hook receives.
            EXPECT_TRUE(atCallback[0].contains("#access_token=" + reply.AccessToken)) << atCallback[0].toStdString();
        } else {
            EXPECT_TRUE(atCallback[0].contains("?code=code-")) << atCallback[0].toStdString();
        }
    }
    // Each row opened exactly one window.
    EXPECT_EQ(fWebEngine.Folders.size(), std::size(rows));
}

TEST_F(WebEngineSignIn, ProviderFaultsAndTheUserClosingTheWindowGiveNothing)
{
    // The answers come posted, through the page's script.
    fProvider.Mode = Answer::FormPost;
    ExpectProviderFaultsRefused(fAuth);

    // A provider page that waits for the user, who closes the window.
    fProvider.Server().On("GET", "/authorize", [](const httplib::Request &, httplib::Response &res) {
        res.set_content("<html><body>Identifiant :</body></html>", "text/html");
    });
    // Replaces the recording hook. The close is queued with a zero timer, so it happens once the
    // hook has returned and the event loop runs again, as a user's click would.
    fAuth.OnBeforeNavigate = [](TWebAuthent &, QString &url, QString &, rtl::TStrings &, QByteArray &) {
        if (url.contains("/authorize"))
            QTimer::singleShot(0, [] {
                if (QWidget *window = QApplication::activeModalWidget())
                    window->close();
            });
    };
    const TWebReponseAuthent reply = fAuth.AfficherAuthentification();
    EXPECT_FALSE(reply.AuthentificationReussie);
    EXPECT_TRUE(reply.ReponseComplete.isEmpty());
    // Closing the window is the user's choice, so no message box may follow it.
    EXPECT_TRUE(Boxes().isEmpty());
}

class WebEngineTokenClient : public TokenClient {
protected:
    // Installed while the fixture is built, before the test body creates its client, so the
    // client's sign-in finds this engine.
    ScopedWebEngine fWebEngine;
};

TEST_F(WebEngineTokenClient, SignsInThroughTheWindowAndKeepsTheTokensProtected)
{
    TClientTest client;
    // The first client has no stored tokens yet, so this call must open the window.
    ASSERT_TRUE(client.ConnectUser("https://api.faux.example/v1", true));
    EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('|').toStdString();
    ASSERT_TRUE(fProvider.Issued(client.AccessToken().toStdString()));
    // The token client uses PKCE with the SHA-256 challenge.
    EXPECT_EQ(fProvider.LastChallengeMethod(), "S256");
    ASSERT_EQ(fWebEngine.Folders.size(), 1);
    for (const QString &name : {QStringLiteral("access_token"), QStringLiteral("refresh_token")}) {
        // The stored text is Base64 around the protected bytes; it is decoded first so that the
        // checks look at the bytes themselves.
        const QByteArray bytes = QByteArray::fromBase64(Stored(name).toLatin1());
        EXPECT_TRUE(os::IsProtectedData(bytes)) << name.toStdString();
        // Holding the token in clear would mean that it was stored without encryption.
        EXPECT_FALSE(bytes.contains(client.AccessToken().toUtf8()));
    }

    // Read back by another client: no window, the user information accepts the token.
    fProvider.Server().ClearRequests();
    TClientTest other;
    ASSERT_TRUE(other.ConnectUser("https://api.faux.example/v1", false));
    EXPECT_EQ(other.AccessToken(), client.AccessToken());
    EXPECT_EQ(other.RefreshToken(), client.RefreshToken());
    EXPECT_EQ(fProvider.Server().RequestCount("/userinfo"), 1u);
    EXPECT_EQ(fProvider.Server().RequestCount("/authorize"), 0u);
    // Still the single window of the first client.
    EXPECT_EQ(fWebEngine.Folders.size(), 1);
}

// The adapter on its own, against a page server of the test's making.
class WebEngineAdapter : public ::testing::Test {
protected:
    // What one run of a window left behind. Result stays at -1 when no browser could be created,
    // so it cannot pass for an Ok or a Cancel.
    struct Session {
        QStringList Requests;  // what the before-request hook saw: "METHOD url body"
        QStringList Completed;
        int Result = -1;
    };
    // Runs one window on the folder: `start` once ready; `done` on each completed
    // navigation, closing the window with Ok when it answers true.
    Session Run(const QString &folder, const std::function<void(net::IEmbeddedBrowser &)> &start,
                const std::function<bool(const QString &)> &done, bool clear = false,
                const std::function<void(QString &)> &rewrite = {})
    {
        // Declared before the browser and so destroyed after it: the callbacks below write to it
        // by reference.
        Session session;
        const std::unique_ptr<net::IEmbeddedBrowser> browser = net::CreateEmbeddedBrowser(folder);
        if (!browser) {
            ADD_FAILURE() << "no browser";
            return session;
        }
        // Clearing comes before the window runs, so the first request already leaves without the
        // old cookies and cache.
        if (clear)
            browser->ClearCacheAndCookies();
        net::IEmbeddedBrowser &b = *browser;
        b.SetOnReady([&] { start(b); });
        // The address is recorded before rewrite changes it: Requests shows what the page asked
        // for, Completed where the browser ended up.
        b.SetOnBeforeRequest([&](QString &url, QString &method, const QStringList &, QByteArray &body) {
            session.Requests << method + u' ' + url + u' ' + QString::fromUtf8(body);
            if (rewrite)
                rewrite(url);
        });
        // When done answers false the window stays open, and the test must then close it some
        // other way or the watchdog will.
        b.SetOnNavigationComplete([&](const QString &url) {
            session.Completed << url;
            if (done(url))
                b.Close(net::BrowserResultOk);
        });
        // Blocks until the window closes; the callbacks above run during this call.
        session.Result = b.RunModal("Essai", 500, 400);
        return session;
    }
    // Each test names its own folder, so cookies and cache pass between runs only where a test
    // reuses its folder on purpose.
    QString Folder(const QString &name) const { return zeltest::SandboxRoot() + "/tmp/" + name; }
    // Compares the path alone, so host, port and query do not matter.
    static bool At(const QString &url, const char *path) { return QUrl(url).path() == QLatin1String(path); }

    ScopedWebEngine fWebEngine;
    zeltest::LoopbackServer fServer{zeltest::LoopbackServer::Mode::Https};
};

TEST_F(WebEngineAdapter, RedirectsPassTheHookWhichMayMoveThem)
{
    // /start redirects to /from?x=1, which the hook moves to /to?x=1. The query shows that the
    // rest of the address is kept.
    fServer.On("GET", "/start", [this](const httplib::Request &, httplib::Response &res) {
        res.status = 302;
        res.set_header("Location", fServer.Url("/from?x=1").toStdString());
    });
    for (const char *path : {"/from", "/to"})
        fServer.On("GET", path, [](const httplib::Request &req, httplib::Response &res) {
            res.set_content("<html><body>" + req.path + "</body></html>", "text/html");
        });
    const Session session = Run(
        Folder("redirect"), [&](net::IEmbeddedBrowser &b) { b.Navigate(fServer.Url("/start")); },
        [](const QString &url) { return At(url, "/to"); }, false,
        [](QString &url) { url.replace("/from?", "/to?"); });
    EXPECT_EQ(session.Result, net::BrowserResultOk);
    // Two entries only: the moved address does not come back through the hook. Each ends with a
    // space because the body is empty.
    EXPECT_EQ(session.Requests, (QStringList{"GET " + fServer.Url("/start") + " ", "GET " + fServer.Url("/from?x=1") + " "}));
    EXPECT_EQ(session.Completed, QStringList{fServer.Url("/to?x=1")});
    // The redirect's target was changed before it left, so the server never received the original
    // one.
    EXPECT_EQ(fServer.RequestCount("/from"), 0u);
    EXPECT_EQ(fServer.RequestCount("/to"), 1u);
}

TEST_F(WebEngineAdapter, PostedFormsReachTheHookWithTheirFields)
{
    // The handler keeps its own copy of the page, since the server calls it after this helper has
    // returned.
    const auto page = [](const std::string &html) {
        return [html](const httplib::Request &, httplib::Response &res) { res.set_content(html, "text/html; charset=utf-8"); };
    };
    // The field's value is a+b&c once the HTML is read. The form must encode it as a%2Bb%26c, and
    // "é s" as %C3%A9+s: a plus for the space, UTF-8 bytes for the accent.
    fServer.On("GET", "/script", page(R"H(<html><body onload="document.forms[0].submit()"><form method="post" action="/land">
        <input type="hidden" name="code" value="a+b&amp;c"/><input type="hidden" name="state" value="é s"/></form></body></html>)H"));
    // Submitted by a click on the button, so the button's own name and value belong in the body,
    // after the hidden field.
    fServer.On("GET", "/button", page(R"H(<html><body onload="document.getElementById('go').click()"><form method="post" action="/land">
        <input type="hidden" name="code" value="1"/><button id="go" name="choice" value="yes">OK</button></form></body></html>)H"));
    fServer.On("GET", "/multipart", page(R"H(<html><body onload="document.forms[0].submit()"><form method="post" action="/land" enctype="multipart/form-data">
        <input type="hidden" name="code" value="1"/></form></body></html>)H"));
    fServer.On("POST", "/land", page("<html><body>merci</body></html>"));
    // hookBody is compared in full, while serverBody is only searched for, because the multipart
    // boundary changes from one request to the next.
    struct Row { const char *start; const char *hookBody; const char *serverBody; } rows[] = {
        {"/script", "code=a%2Bb%26c&state=%C3%A9+s", "code=a%2Bb%26c&state=%C3%A9+s"},
        {"/button", "code=1&choice=yes", "code=1&choice=yes"},
        // Not a plain form: it leaves as the page sends it, without its fields in the hook.
        {"/multipart", "", "multipart/form-data; boundary="},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.start);
        fServer.ClearRequests();
        const Session session = Run(
            Folder("forms"), [&](net::IEmbeddedBrowser &b) { b.Navigate(fServer.Url(row.start)); },
            [](const QString &url) { return At(url, "/land"); });
        EXPECT_EQ(session.Result, net::BrowserResultOk);
        ASSERT_EQ(session.Requests.size(), 2) << session.Requests.join('\n').toStdString();
        // Entry 0 is the GET of the page holding the form; entry 1 is the post it makes.
        EXPECT_EQ(session.Requests[1], "POST " + fServer.Url("/land") + " " + row.hookBody);
        ASSERT_EQ(fServer.RequestCount("/land"), 1u);
        // The content type is put before the body so that one search serves the three rows: the
        // multipart row is recognised by its header, the others by their fields.
        std::string sent;
        for (const auto &request : fServer.Requests())
            if (request.path == "/land")
                sent = request.Header("Content-Type") + " " + request.body;
        EXPECT_NE(sent.find(row.serverBody), std::string::npos) << sent;
    }
}

TEST_F(WebEngineAdapter, CookiesStayUntilCleared)
{
    fServer.On("GET", "/set", [](const httplib::Request &, httplib::Response &res) {
        // Max-Age makes the cookie persistent. Without it the cookie would belong to the browser
        // session and need not be on disk for the next window.
        res.set_header("Set-Cookie", "session=s1; Max-Age=3600; Secure; Path=/");
        res.set_content("<html>set</html>", "text/html");
    });
    fServer.On("GET", "/echo", [](const httplib::Request &, httplib::Response &res) {
        res.set_content("<html>echo</html>", "text/html");
    });
    const QString folder = Folder("cookies");
    auto visit = [&](const char *path, bool clear) {
        fServer.ClearRequests();
        Run(folder, [&](net::IEmbeddedBrowser &b) { b.Navigate(fServer.Url(path)); },
            [](const QString &) { return true; }, clear);
        return fServer.Requests().empty() ? std::string("<none>") : fServer.Requests().front().Header("Cookie");
    };
    visit("/set", false);
    // Kept on disk for the next window on the same folder, until a window clears them.
    EXPECT_EQ(visit("/echo", false), "session=s1");
    EXPECT_EQ(visit("/echo", true), "");
    // The clearing of the previous visit lasts: /echo sets no cookie, so there is still none to
    // send.
    EXPECT_EQ(visit("/echo", false), "");
}

TEST_F(WebEngineAdapter, CachedPagesServeTheNextWindowsUntilCleared)
{
    fServer.On("GET", "/cached", [](const httplib::Request &, httplib::Response &res) {
        // Lets the browser answer from its cache for an hour without asking the server again, so
        // the server's count shows which visits fetched the page.
        res.set_header("Cache-Control", "max-age=3600");
        res.set_content("<html>cached</html>", "text/html");
    });
    const QString folder = Folder("cache");
    // The requests are not cleared between visits, so the number returned is the total since the
    // start of the test.
    auto visit = [&](bool clear) {
        Run(folder, [&](net::IEmbeddedBrowser &b) { b.Navigate(fServer.Url("/cached")); },
            [](const QString &url) { return At(url, "/cached"); }, clear);
        return fServer.RequestCount("/cached");
    };
    // The first visit fetches the page and the second is served from the cache: 1, 1. Clearing
    // forces a fetch, which fills the cache again for the fourth visit: 2, 2. The last clearing
    // gives 3.
    struct Row { bool clear; size_t fetched; } rows[] = {{false, 1}, {false, 1}, {true, 2}, {false, 2}, {true, 3}};
    for (const Row &row : rows)
        EXPECT_EQ(visit(row.clear), row.fetched) << "cleared " << row.clear;
}

TEST_F(WebEngineAdapter, CertificateErrorsAreRefused)
{
    // A second HTTPS server, whose certificate the browser must refuse, unlike that of fServer.
    zeltest::LoopbackServer rogue(zeltest::LoopbackServer::Mode::HttpsRogue);
    rogue.On("GET", "/", [](const httplib::Request &, httplib::Response &res) { res.set_content("rogue", "text/html"); });
    const Session session = Run(
        Folder("rogue"), [&](net::IEmbeddedBrowser &b) { b.Navigate(rogue.Url("/")); },
        [](const QString &) { return true; });
    // A refused load is still reported as completed, and that is what closes the window here. The
    // proof of the refusal is the server's empty list below.
    EXPECT_EQ(session.Result, net::BrowserResultOk);
    EXPECT_EQ(session.Requests.size(), 1);
    EXPECT_TRUE(rogue.Requests().empty());
}

TEST_F(WebEngineAdapter, VersionProfileFolderAndWindow)
{
    const net::TEmbeddedBrowserEngine engine = net::WebEngineBrowserEngine();
    EXPECT_EQ(engine.Library, "libQt6WebEngineCore.so.6");
    EXPECT_EQ(engine.Version, QString::fromLatin1(qWebEngineChromiumVersion()));
    // Three dots, so four numbers, as in a full Chromium version.
    EXPECT_EQ(engine.Version.count('.'), 3);
    EXPECT_TRUE(net::EmbeddedBrowserCompatible(engine.Version)) << engine.Version.toStdString();

    fServer.On("GET", "/page", [](const httplib::Request &, httplib::Response &res) {
        res.set_header("Set-Cookie", "k=v; Max-Age=3600; Secure");
        res.set_content("<html><body style=\"margin:0;background:#1e90ff\">page</body></html>", "text/html");
    });
    QString caption;
    QSize size;
    QImage shot;
    const QString folder = Folder("profile");
    const Session session = Run(
        folder, [&](net::IEmbeddedBrowser &b) { b.Navigate(fServer.Url("/page")); },
        [&](const QString &) {
            QWidget *window = QApplication::activeModalWidget();
            // With no window to inspect, true ends the run at once; the checks on the caption and
            // the image then fail instead of the test waiting.
            if (!window)
                return true;
            caption = window->windowTitle();
            size = window->size();
            // The page is painted a moment after its load completes.
            QTimer::singleShot(300, window, [window, &shot] {
                shot = window->grab().toImage();
                // Setting this variable to a path saves the picture for a look by eye; the checks
                // do not depend on it.
                if (!qEnvironmentVariableIsEmpty("ZEL_SCREENSHOT"))
                    shot.save(qEnvironmentVariable("ZEL_SCREENSHOT"));
                window->close();
            });
            // Keeps the window open for the timer above, which closes it itself; hence the Cancel
            // result below.
            return false;
        });
    EXPECT_EQ(session.Result, net::BrowserResultCancel);
    EXPECT_EQ(caption, "Essai");
    EXPECT_EQ(size, QSize(500, 400));
    ASSERT_FALSE(shot.isNull());
    // Half way across and three quarters down, far from the word at the top left, so the pixel
    // must have the page's background colour #1e90ff.
    EXPECT_EQ(QColor(shot.pixel(shot.width() / 2, shot.height() * 3 / 4)), QColor(0x1e, 0x90, 0xff));

    // The profile lives in the folder, which only its owner can open.
    const QFileInfo info(folder);
    // The mask keeps only the group's and the others' bits; none may be left, whatever the owner
    // has.
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                    QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
    // Counts hidden files and subfolders' files too. At least one shows that the profile was
    // really written in this folder.
    int files = 0;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext(); it.next())
        ++files;
    EXPECT_GT(files, 0);
}

} // namespace

namespace {

TEST(WebEngineInstallation, AMissingHelperLeavesTheEngineNamedUntilARecheckFindsIt)
{
    // Engine and probe are global, so both are kept to be put back for the tests that follow.
    const net::TEmbeddedBrowserEngine former = net::EmbeddedBrowserEngine();
    const net::TEmbeddedBrowserProbe formerProbe = net::SetEmbeddedBrowserProbe({});
    // An empty value is later taken as "was not set", and the variable is then removed rather than
    // set to an empty text.
    const QByteArray helper = qgetenv("QTWEBENGINE_PROCESS_PATH");
    // A path that does not exist plays the part of a helper process that is not installed.
    qputenv("QTWEBENGINE_PROCESS_PATH", "/nonexistent/QtWebEngineProcess");
    // The checks in this test are EXPECTs, which do not stop it, so the lines at the end that
    // restore the environment, the probe and the engine run even after a failed check.
    EXPECT_FALSE(net::UseWebEngineBrowser());
    net::TEmbeddedBrowserEngine engine = net::EmbeddedBrowserEngine();
    // known but unable to start: the sign-in asks for the installation, not for a library
    EXPECT_EQ(engine.Library, "libQt6WebEngineCore.so.6");
    EXPECT_EQ(engine.Version, QString::fromLatin1(qWebEngineChromiumVersion()));
    // An empty Create is how the engine says that it cannot start, while its library and version
    // stay filled in.
    EXPECT_FALSE(engine.Create);
    net::RecheckEmbeddedBrowser(); // still missing
    EXPECT_FALSE(net::EmbeddedBrowserEngine().Create);
    // installed: the recheck takes it
    if (helper.isEmpty())
        qunsetenv("QTWEBENGINE_PROCESS_PATH");
    else
        qputenv("QTWEBENGINE_PROCESS_PATH", helper);
    // Nothing but the environment has changed since the failed recheck, so a usable Create can
    // only come from looking for the helper again.
    net::RecheckEmbeddedBrowser();
    EXPECT_TRUE(net::EmbeddedBrowserEngine().Create);
    net::SetEmbeddedBrowserProbe(formerProbe);
    net::SetEmbeddedBrowserEngine(former);
}

} // namespace
