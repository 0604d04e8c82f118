/*
 * Plays a browser's part without drawing or running scripts: each step sends one libcurl request,
 * then follows a redirect, posts a form that submits itself, or settles on the page. Navigate does
 * all this before it returns, so the handlers must be set beforehand. ScopedScriptedEngine
 * installs a factory whose browsers write to one shared log, which the test reads, and puts the
 * previous engine back at the end.
 */
#include "tests/support/scripted_browser.h"

#include <QRegularExpression>
#include <QUrl>
#include <curl/curl.h>

namespace zeltest {

namespace {

struct Answer {
    // Stays 0 when the transfer fails.
    long status = 0;
    QString location;
    QByteArray body;
};

// libcurl may call this several times for one body, hence the append. Returning fewer bytes than
// received would make it abort the transfer.
size_t collect(char *data, size_t size, size_t count, void *target)
{
    static_cast<QByteArray *>(target)->append(data, qsizetype(size * count));
    return size * count;
}

Answer fetch(const QString &url, const QString &method, const QByteArray &body, const QStringList &headers,
             const QString &caFile)
{
    Answer answer;
    CURL *curl = curl_easy_init();
    // A fragment is never sent to a server: "/p#x" is requested as "/p". The caller's URL keeps
    // it.
    const QByteArray u = QUrl(url).adjusted(QUrl::RemoveFragment).toEncoded();
    const QByteArray ca = caFile.toLocal8Bit();
    const QByteArray m = method.toLatin1();
    curl_slist *list = nullptr;
    for (const QString &h : headers)
        list = curl_slist_append(list, h.toUtf8().constData());
    curl_easy_setopt(curl, CURLOPT_URL, u.constData());
    curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, m.constData());
    // A POST with an empty body still goes through here, so that it is sent with a length of 0.
    // libcurl does not copy the body, which must stay alive until the request is done.
    if (!body.isEmpty() || method != u"GET") {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    // Redirects are not followed here, so that Navigate can call its hooks for each one. libcurl
    // gives the target as an absolute URL in memory owned by the handle, hence the copy before
    // cleanup.
    if (curl_easy_perform(curl) == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
        char *location = nullptr;
        curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
        if (location)
            answer.location = QString::fromUtf8(location);
    }
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    return answer;
}

} // namespace

void ScriptedBrowser::Navigate(const QString &start, const QString &startMethod, const QByteArray &startBody,
                               const QString &headerText)
{
    QString url = start;
    QString method = startMethod;
    QByteArray body = startBody;
    QStringList headers = headerText.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Twenty requests at most, which ends a redirect loop. A Close from a handler stops the next
    // request, not the step under way.
    for (int hop = 0; hop < 20 && !fClosed; ++hop) {
        if (fBefore)
            fBefore(url, method, headers, body);
        fLog->Requests << method + u' ' + url;
        const Answer answer = fetch(url, method, body, headers, fCAFile);
        if (answer.status >= 300 && answer.status < 400 && !answer.location.isEmpty()) {
            // The fragment of a Location is the page's own, as browsers keep it.
            url = answer.location;
            // The next request starts afresh: a POST answered by a 302 to /b becomes a plain GET
            // of /b.
            method = QStringLiteral("GET");
            body.clear();
            headers.clear();
            continue;
        }
        // Matches only this attribute order, with double quotes and the whole form on one line, as
        // "." stops at a line break.
        static const QRegularExpression form(QStringLiteral("<form method=\"post\" action=\"([^\"]*)\">(.*)</form>"));
        const auto match = form.match(QString::fromUtf8(answer.body));
        // A form without "submit()" is left waiting for a user, so its page counts as settled.
        if (match.hasMatch() && answer.body.contains("submit()")) {
            // The auto-posting form: what the page's script does once loaded.
            if (fComplete)
                fComplete(url);
            static const QRegularExpression input(QStringLiteral("name=\"([^\"]*)\" value=\"([^\"]*)\""));
            QStringList fields;
            for (auto it = input.globalMatch(match.captured(2)); it.hasNext();) {
                const auto field = it.next();
                // Encoding keeps separators inside values apart from those between fields: name
                // "code" with value "a&b" gives code=a%26b.
                fields << QString::fromLatin1(QUrl::toPercentEncoding(field.captured(1))) + u'='
                              + QString::fromLatin1(QUrl::toPercentEncoding(field.captured(2)));
            }
            url = match.captured(1);
            method = QStringLiteral("POST");
            body = fields.join(u'&').toUtf8();
            headers = {QStringLiteral("Content-Type: application/x-www-form-urlencoded")};
            continue;
        }
        // Only the settled page enters the log; a self-posting page reaches the handler alone.
        fLog->Completed << url;
        if (fComplete)
            fComplete(url);
        return;
    }
}

// There is no window and no waiting: the ready handler does its work inside the call, and the
// result is Cancel unless Close has set another.
int ScriptedBrowser::RunModal(const QString &caption, int, int)
{
    fLog->Caption = caption;
    if (fReady)
        fReady();
    return fResult;
}

ScopedScriptedEngine::ScopedScriptedEngine(const QString &caFile)
{
    // A copy of the shared pointer, so the factory and its browsers keep the log alive without
    // referring to this object.
    auto log = fLog;
    fPrevious = net::SetEmbeddedBrowserEngine(
        {QStringLiteral("libQt6WebEngineCore.so.6"), QStringLiteral("108.0.5359.220"),
         [log, caFile](const QString &cache) {
             log->CacheFolder = cache;
             return std::make_unique<ScriptedBrowser>(log, caFile);
         }});
}

// Nested scopes must end in reverse order, or an inner engine would be put back.
ScopedScriptedEngine::~ScopedScriptedEngine() { net::SetEmbeddedBrowserEngine(fPrevious); }

} // namespace zeltest
