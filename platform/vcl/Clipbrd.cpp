/*
 * Passes text between the program and a replaceable clipboard store, turning CR LF line ends into
 * line feeds on the way out and back into CR LF on the way in. The clipboard object keeps the last
 * text put, in both forms; while the store still returns the plain form, reading gives the
 * original back unchanged. Clearing or changing the store forgets that pair.
 */
#include "platform/vcl/Clipbrd.h"

namespace vcl {

namespace {

QString ToDesktop(const QString &text)
{
    const qsizetype n = text.size();
    const QChar *s = text.constData();
    qsizetype from = text.indexOf(u'\r');
    if (from < 0)
        return text;
    // One pass: whole runs between the pairs are copied at once (a grid's copy is megabytes).
    QString t;
    t.reserve(n);
    qsizetype start = 0;
    for (qsizetype i = from; i + 1 < n; ++i)
        if (s[i] == u'\r' && s[i + 1] == u'\n') {
            // The carriage return of a pair is left out and its line feed starts the next run; a
            // lone carriage return stays in its run.
            t.append(s + start, i - start);
            start = i + 1;
        }
    t.append(s + start, n - start);
    return t;
}

// Every line feed not already after a carriage return gets one.
QString ToWindows(const QString &text)
{
    QString t;
    t.reserve(text.size() + text.count(u'\n'));
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r'))
            t += u'\r';
        t += text[i];
    }
    return t;
}

} // namespace

IClipboardStore &TClipboard::Store() const
{
    return fStore ? *fStore : DesktopClipboard();
}

IClipboardStore *TClipboard::SetStore(IClipboardStore *store)
{
    IClipboardStore *former = fStore;
    fStore = store;
    fPut.clear();
    fPutPlain.clear();
    return former;
}

QString TClipboard::AsText() const
{
    const QString text = Store().Text();
    if (!fPut.isNull() && text == fPutPlain)
        return fPut;
    return ToWindows(text);
}

void TClipboard::SetAsText(const QString &text)
{
    // A null fPut means that nothing was put, so null text is kept as an empty, non-null string.
    fPut = text.isNull() ? QStringLiteral("") : text;
    fPutPlain = ToDesktop(fPut);
    Store().SetText(fPutPlain);
}

bool TClipboard::HasFormat(unsigned format) const
{
    if (format != CF_TEXT && format != CF_OEMTEXT && format != CF_UNICODETEXT)
        return false;
    return Store().HasText();
}

void TClipboard::Clear()
{
    fPut.clear();
    fPutPlain.clear();
    Store().Clear();
}

TClipboard &Clipboard()
{
    static TClipboard clipboard;
    return clipboard;
}

} // namespace vcl
