/*
 * Keeps the process-wide application object and the two flags that describe its end. Title,
 * program path and arguments are worked out from /proc when asked for, unless a setter has
 * replaced them, and the switch searches build on those arguments. Message pumping alternates
 * between Qt's events and the calls queued for the main thread. Exceptions from a catch block pass
 * through HandleCurrentException to HandleException, which picks the hook or the error box.
 */
#include "platform/rtl/Application.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MainThread.h"
#include "platform/rtl/UiServices.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <atomic>

namespace {
Q_LOGGING_CATEGORY(lcApplication, "zel.rtl.application")
}

namespace rtl {

namespace {

// Kept outside the object because ApplicationExists reads it after the object is gone.
std::atomic<bool> gDestroyed{false};
std::atomic<bool> gTerminated{false};

QString ExceptionText(const std::exception &error)
{
    if (auto *e = dynamic_cast<const Exception *>(&error))
        return e->Message();
    return QString::fromUtf8(error.what());
}

QStringList ProcessArguments()
{
    QFile file(QStringLiteral("/proc/self/cmdline"));
    if (!file.open(QIODevice::ReadOnly))
        return QCoreApplication::instance() ? QCoreApplication::arguments().mid(1) : QStringList();
    QList<QByteArray> raw = file.readAll().split('\0');
    // Only one empty piece is removed. "prog\0-a\0\0" splits into prog, -a and two empty texts,
    // the first of which is a real empty argument.
    if (!raw.isEmpty() && raw.last().isEmpty())
        raw.removeLast(); // the text ends with a NUL
    QStringList result;
    for (qsizetype i = 1; i < raw.size(); ++i)
        result << QString::fromLocal8Bit(raw.at(i));
    return result;
}

} // namespace

TApplication::TApplication() = default;

TApplication::~TApplication()
{
    gDestroyed = true;
}

QString TApplication::Title() const
{
    // The flag decides rather than an empty fTitle, so a program can set an empty title. The
    // default for /opt/ZelSetup.bin is "Zelsetup".
    if (fTitleSet)
        return fTitle;
    const QString name = QFileInfo(ExeName()).completeBaseName();
    return name.left(1) + name.mid(1).toLower();
}

void TApplication::SetTitle(const QString &title)
{
    fTitle = title;
    fTitleSet = true;
}

QString TApplication::ExeName() const
{
    if (!fExeName.isEmpty())
        return fExeName;
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

void TApplication::SetExeName(const QString &path)
{
    fExeName = path;
}

QStringList TApplication::Arguments() const
{
    return fArgumentsSet ? fArguments : ProcessArguments();
}

void TApplication::SetArguments(const QStringList &arguments)
{
    fArguments = arguments;
    fArgumentsSet = true;
}

int TApplication::ParamCount() const
{
    return int(Arguments().size());
}

QString TApplication::ParamStr(int index) const
{
    if (index == 0)
        return ExeName();
    const QStringList args = Arguments();
    return index > 0 && index <= args.size() ? args.at(index - 1) : QString();
}

bool TApplication::FindCmdLineSwitch(const QString &name, bool ignoreCase, const QString &switchChars) const
{
    const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // Just one leading character is cut off, so "--help" leaves "-help" and does not match "help".
    for (const QString &arg : Arguments())
        if (!arg.isEmpty() && switchChars.contains(arg.at(0)) && arg.mid(1).compare(name, cs) == 0)
            return true;
    return false;
}

bool TApplication::FindCmdLineSwitch(const QString &name, QString &value, bool ignoreCase, unsigned types,
                                     const QString &switchChars) const
{
    const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const QStringList args = Arguments();
    auto isSwitch = [&](const QString &arg) { return !arg.isEmpty() && switchChars.contains(arg.at(0)); };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (!isSwitch(arg))
            continue;
        const QString rest = arg.mid(1);
        const bool exact = rest.compare(name, cs) == 0;
        // An exact match counts whatever `types` says; a longer one needs clstValueAppended. A
        // prefix is enough then, so looking for "o" also stops at "-out" and gives "ut".
        if (!exact && !((types & clstValueAppended) && rest.startsWith(name, cs)))
            continue;
        QString appended = rest.mid(name.size());
        if (appended.startsWith(u':'))
            appended.remove(0, 1);
        // "-out:dir" gives "dir" here. "-out" and "-out:" have nothing appended and go on to the
        // next argument when clstValueNextParam is set.
        if (!appended.isEmpty() || !(types & clstValueNextParam)) {
            value = appended;
        } else if (i + 1 < args.size() && !isSwitch(args.at(i + 1))) {
            value = args.at(i + 1);
        } else {
            // The switch is there without a value: the answer is still true, with an empty text.
            // When no switch matches, `value` is left untouched.
            value.clear();
        }
        return true;
    }
    return false;
}

void TApplication::Terminate()
{
    // Set before the loop is told to end, so code that runs after the loop already sees
    // Terminated.
    gTerminated = true;
    // Ends a running Qt loop; does nothing when none runs.
    if (QCoreApplication::instance())
        QCoreApplication::exit(0);
}

bool TApplication::Terminated() const
{
    return gTerminated;
}

void TApplication::ProcessMessages()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    CheckSynchronize();
}

void TApplication::HandleMessage()
{
    // A true answer skips the wait, so the caller gets control back without blocking for a further
    // event.
    if (CheckSynchronize())
        return;
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    CheckSynchronize();
}

void TApplication::HandleException(const std::exception &error)
{
    if (dynamic_cast<const EAbort *>(&error))
        return;
    // Exceptions thrown by the hook or the error box are logged here instead of travelling on into
    // the message loop.
    try {
        if (OnException)
            OnException(error);
        else
            ShowException(error);
    } catch (const std::exception &e) {
        // The handler itself failed: nothing is left to show it, so it is traced.
        qCWarning(lcApplication) << "exception handler failed:" << ExceptionText(e) << "while handling"
                                 << ExceptionText(error);
    } catch (...) {
        qCWarning(lcApplication) << "exception handler failed while handling" << ExceptionText(error);
    }
}

void TApplication::ShowException(const std::exception &error)
{
    QString text = ExceptionText(error);
    // A sentence gets its full stop; a text ending in punctuation is left as it is.
    if (!text.isEmpty() && text.back().isLetterOrNumber())
        text += u'.';
    UiServices().MessageBox(text, Title(), MB_OK | MB_ICONSTOP);
}

void TApplication::Shutdown()
{
    // Comes first so that the components can see csDestroying while they are being freed.
    Destroying();
    DestroyComponents();
}

void TApplication::Reset()
{
    DestroyComponents();
    // Clears the csDestroying that an earlier Shutdown left behind.
    SetComponentState({});
    fTitle.clear();
    fTitleSet = false;
    fExeName.clear();
    fArguments.clear();
    fArgumentsSet = false;
    gTerminated = false;
    fMainForm = nullptr;
    OnException = nullptr;
}

TApplication &Application()
{
    static TApplication application;
    return application;
}

bool ApplicationExists()
{
    // Also true before the first call of Application(), since only the destructor sets the flag.
    return !gDestroyed;
}

void HandleCurrentException()
{
    try {
        // Rethrowing recovers the type of the exception being handled. Outside a catch block there
        // is none, and this would end the program through std::terminate.
        throw;
    } catch (const std::exception &e) {
        Application().HandleException(e);
    } catch (...) {
        Application().HandleException(Exception(QStringLiteral("Exception inconnue")));
    }
}

} // namespace rtl
