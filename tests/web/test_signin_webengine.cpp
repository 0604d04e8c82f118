// The sign-in flows through the real WebEngine window, against the fake provider over
// HTTPS (trusted through the sandbox's NSS store).
#include "platform/net/webengine/WebEngineBrowser.h"
#include "platform/os/ProtectedData.h"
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
using Fault = zeltest::FakeOAuthProvider::Fault;

// Makes the WebEngine window the sign-in's browser for the scope. A window still open
// after a minute is closed and the test fails, instead of hanging the suite.
class ScopedWebEngine {
public:
    ScopedWebEngine()
    {
        EXPECT_EQ(net::WebEngineUnusableReason(), "");
        net::TEmbeddedBrowserEngine engine = net::WebEngineBrowserEngine();
        auto inner = engine.Create;
        engine.Create = [this, inner](const QString &cache) {
            Folders << cache;
            fWatchdog.start();
            return inner(cache);
        };
        fWatchdog.setSingleShot(true);
        fWatchdog.setInterval(60000);
        QObject::connect(&fWatchdog, &QTimer::timeout, [this] {
            if (QWidget *window = QApplication::activeModalWidget()) {
                TimedOut = true;
                window->close();
            }
        });
        fPrevious = net::SetEmbeddedBrowserEngine(engine);
    }
    ~ScopedWebEngine()
    {
        net::SetEmbeddedBrowserEngine(fPrevious);
        EXPECT_FALSE(TimedOut) << "a sign-in window stayed open";
    }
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
        fAuth.OAuth2Option().ClientId = QString::fromStdString(fProvider.ClientId);
        fAuth.OAuth2Option().ClientSecret = QString::fromStdString(fProvider.ClientSecret);
        fAuth.OAuth2Option().Scopes = QStringList{"openid", "offline access"};
        fAuth.RequeteAuthent().URL = fProvider.AuthorizeUrl();
        fAuth.RequeteToken().URL = fProvider.TokenUrl();
        fAuth.CallBackID = fProvider.CallbackUrl();
        fAuth.NomRepertoireCache = QStringLiteral("OAuthWebEngine");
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
        fSeen.clear();
        fProvider.Server().ClearRequests();
        fAuth.OAuth2Option().TypeJeton = row.type;
        fAuth.OAuth2Option().ModePKCE = row.pkce;
        fAuth.RequeteAuthent().Method = row.authorizeMethod;
        fAuth.RequeteAuthent().Headers.Clear();
        fAuth.RequeteAuthent().Headers.Add("X-Zel-Test=row " + QString::fromLatin1(row.name));
        fProvider.Mode = row.answer;

        const TWebReponseAuthent reply = fAuth.AfficherAuthentification();
        EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('|').toStdString();
        ASSERT_TRUE(reply.AuthentificationReussie);
        EXPECT_TRUE(fProvider.Issued(reply.AccessToken.toStdString())) << reply.AccessToken.toStdString();
        EXPECT_EQ(reply.ExpiresIn, 3600);

        // The authorization request left as asked, its method, body and headers included.
        std::vector<zeltest::RecordedRequest> authorize;
        for (const auto &request : fProvider.Server().Requests())
            if (request.path == "/authorize")
                authorize.push_back(request);
        ASSERT_EQ(authorize.size(), 1u);
        EXPECT_EQ(authorize[0].method, row.authorizeMethod);
        EXPECT_EQ(authorize[0].Header("X-Zel-Test"), std::string("row ") + row.name);
        if (std::string(row.authorizeMethod) == "POST") {
            EXPECT_NE(authorize[0].body.find("state=" + fAuth.StateSend().toStdString()), std::string::npos);
        }

        // The hook saw the provider's answer come to the callback: by a redirect, or posted
        // with its fields.
        const QStringList atCallback = SeenAt(fProvider.CallbackUrl());
        ASSERT_EQ(atCallback.size(), 1) << fSeen.join('\n').toStdString();
        if (row.answer == Answer::FormPost) {
            EXPECT_TRUE(atCallback[0].startsWith("POST ")) << atCallback[0].toStdString();
            EXPECT_TRUE(atCallback[0].endsWith("&state=" + fAuth.StateSend())) << atCallback[0].toStdString();
            EXPECT_TRUE(atCallback[0].contains(" code=code-")) << atCallback[0].toStdString();
        } else if (row.answer == Answer::Fragment) {
            EXPECT_TRUE(atCallback[0].contains("#access_token=" + reply.AccessToken)) << atCallback[0].toStdString();
        } else {
            EXPECT_TRUE(atCallback[0].contains("?code=code-")) << atCallback[0].toStdString();
        }
    }
    EXPECT_EQ(fWebEngine.Folders.size(), std::size(rows));
}

} // namespace
