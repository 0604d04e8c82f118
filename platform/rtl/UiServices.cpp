/*
 * Maps message-box flags to button answers, splits file filter texts and keeps the current UI
 * service in an atomic pointer. The answer functions all work from the button list of
 * MessageBoxButtons, so a change there reaches each of them. SetUiServices swaps the pointer and
 * hands back the former service, which ScopedUiServices puts back later.
 */
#include "platform/rtl/UiServices.h"

#include <atomic>

namespace rtl {

QList<int> MessageBoxButtons(unsigned flags)
{
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    default:
        return {IDOK};
    }
}

int FirstButtonAnswer(unsigned flags)
{
    return MessageBoxButtons(flags).first();
}

int DefaultButtonAnswer(unsigned flags)
{
    const QList<int> buttons = MessageBoxButtons(flags);
    // MB_DEFBUTTON2 is 0x100, so the shift gives index 1, which is IDNO for MB_YESNO.
    // MB_DEFBUTTON3 gives index 2, past the end of that list, and falls back to IDYES.
    const int index = int((flags & MB_DEFMASK) >> 8);
    return index < buttons.size() ? buttons.at(index) : buttons.first();
}

int CloseAnswer(unsigned flags)
{
    const QList<int> buttons = MessageBoxButtons(flags);
    if (buttons.contains(IDCANCEL))
        return IDCANCEL;
    return buttons == QList<int>{IDOK} ? IDOK : 0;
}

QList<QPair<QString, QStringList>> ParseFileFilter(const QString &filter)
{
    QList<QPair<QString, QStringList>> result;
    if (filter.isEmpty())
        return result;
    const QStringList parts = filter.split(u'|');
    // Captions sit at even places and their patterns follow, so "Text|*.txt;*.log|All" gives Text
    // with two patterns and All with "*".
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString caption = parts.at(i);
        QStringList patterns;
        if (i + 1 < parts.size())
            for (const QString &p : parts.at(i + 1).split(u';', Qt::SkipEmptyParts))
                patterns << p.trimmed();
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        result.append({caption, patterns});
    }
    return result;
}

int TSilentUiServices::MessageBox(const QString &, const QString &, unsigned flags)
{
    return FirstButtonAnswer(flags);
}

bool TSilentUiServices::PickOpenFile(const TOpenFileRequest &, QString &)
{
    return false;
}

bool TSilentUiServices::PickFolder(QString &, const QString &)
{
    return false;
}

void TSilentUiServices::Beep(unsigned) {}

bool TSilentUiServices::OpenUrl(const QString &)
{
    return false;
}

namespace {
TSilentUiServices gSilent;
std::atomic<IUiServices *> gCurrent{&gSilent};
} // namespace

IUiServices &UiServices()
{
    return *gCurrent.load();
}

IUiServices *SetUiServices(IUiServices *services)
{
    // Null is replaced before the swap, so the stored pointer can be dereferenced in UiServices
    // without a test.
    IUiServices *former = gCurrent.exchange(services ? services : &gSilent);
    return former;
}

} // namespace rtl
