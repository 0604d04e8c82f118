#pragma once
// The application object: title, program file, arguments, command-line switches, the
// terminated and destroying states, message pumping and the application-wide exception
// hook. One per process, reached through Application(); it owns the components created
// with it as owner (data modules, the exception catcher) and frees them at Shutdown.
#include "platform/rtl/Component.h"

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

namespace rtl {

enum TCmdLineSwitchType : unsigned {
    clstValueNextParam = 1u << 0, // "-name value"
    clstValueAppended = 1u << 1,  // "-namevalue" and "-name:value"
};

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // Before the program sets one: the program file's name without its extension, first
    // letter as it is, the others in lower case.
    QString Title() const;
    void SetTitle(const QString &title);

    // The program file's full path (from /proc/self/exe unless set).
    QString ExeName() const;
    void SetExeName(const QString &path);

    // The arguments after the program path, as the process got them.
    QStringList Arguments() const;
    void SetArguments(const QStringList &arguments);
    int ParamCount() const;
    // 0 is the program file; beyond ParamCount, an empty text.
    QString ParamStr(int index) const;

    // A switch is an argument whose first character is one of `switchChars` and whose rest
    // equals `name` (without regard to case when `ignoreCase`).
    bool FindCmdLineSwitch(const QString &name, bool ignoreCase = true,
                           const QString &switchChars = QStringLiteral("-/")) const;
    // The value form: the first argument whose rest begins with `name`. With
    // clstValueAppended, the value is what follows the name (one ':' right after it is
    // skipped); when nothing follows and clstValueNextParam is set, it is the next argument
    // unless that one is itself a switch.
    bool FindCmdLineSwitch(const QString &name, QString &value, bool ignoreCase = true,
                           unsigned types = clstValueNextParam | clstValueAppended,
                           const QString &switchChars = QStringLiteral("-/")) const;

    void Terminate();
    bool Terminated() const;

    // Runs the waiting Qt events and the main thread's queued calls.
    void ProcessMessages();
    // Waits for the next event (or queued call) and handles it, then the rest waiting.
    void HandleMessage();

    // Hands an exception that reached the message loop to OnException; without a hook it
    // is shown in an error box through the UI services. EAbort is silent.
    void HandleException(const std::exception &error);
    std::function<void(const std::exception &)> OnException;
    // The error box of the default handler: the message, with a full stop added after a
    // final letter or digit.
    void ShowException(const std::exception &error);

    // The main form, set by the forms layer; opaque here.
    void *MainForm() const { return fMainForm; }
    void SetMainForm(void *form) { fMainForm = form; }

    // Frees the owned components with csDestroying set; called once at the program's end.
    void Shutdown();
    // Back to the state of a fresh process (tests).
    void Reset();

private:
    QString fTitle;
    bool fTitleSet = false;
    QString fExeName;
    QStringList fArguments;
    bool fArgumentsSet = false;
    void *fMainForm = nullptr;
};

TApplication &Application();
// False once the application object has been destroyed at the process's end.
bool ApplicationExists();

// For catch (...) blocks: hands the exception being handled to the application.
void HandleCurrentException();

} // namespace rtl
