#pragma once
// The UI services that the library calls from any mode: message boxes, the open-file and
// folder pickers, the beep and the URL opener. One process-wide current service: silent
// until the program installs the Qt one; tests install a scripted double.
#include <QString>
#include <QList>
#include <QPair>
#include <QStringList>

namespace rtl {

// Message-box flags and answers, with the system's numbers.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_TYPEMASK = 0xF,

    MB_ICONHAND = 0x10,
    MB_ICONERROR = 0x10,
    MB_ICONSTOP = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONWARNING = 0x30,
    MB_ICONASTERISK = 0x40,
    MB_ICONINFORMATION = 0x40,
    MB_ICONMASK = 0xF0,

    MB_DEFBUTTON1 = 0x000,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_DEFMASK = 0xF00,

    MB_APPLMODAL = 0x0000,
    MB_SYSTEMMODAL = 0x1000,
    MB_TASKMODAL = 0x2000,
    MB_RTLREADING = 0x100000,
    MB_SETFOREGROUND = 0x10000,
    MB_TOPMOST = 0x40000,
};

enum : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

// The answers of the box's buttons, left to right, for the button part of `flags`.
QList<int> MessageBoxButtons(unsigned flags);
// The answer of the first button (OK, Yes, Abort or Retry).
int FirstButtonAnswer(unsigned flags);
// The answer of the default button that MB_DEFBUTTONn names (the first when out of range).
int DefaultButtonAnswer(unsigned flags);
// What closing the box answers: Cancel when there is a Cancel button, OK for a lone OK,
// else 0 (the box cannot be closed without a choice).
int CloseAnswer(unsigned flags);

struct TOpenFileRequest {
    QString Title;        // empty: the picker's own caption
    QString InitialDir;
    QString FileName;     // proposed name
    QString DefaultExt;   // without its dot
    QString Filter;       // "Caption|*.a;*.b|Caption|*.c", the runtime's form
    int FilterIndex = 1;  // 1-based
};

// The (caption, patterns) pairs of a filter text; a missing pattern reads as "*".
QList<QPair<QString, QStringList>> ParseFileFilter(const QString &filter);

class IUiServices {
public:
    virtual ~IUiServices() = default;
    // The button code of the answer (IDOK ...).
    virtual int MessageBox(const QString &text, const QString &caption, unsigned flags) = 0;
    // True with the chosen path in `fileName` when the user confirms.
    virtual bool PickOpenFile(const TOpenFileRequest &request, QString &fileName) = 0;
    // True with the chosen folder in `folder` when the user confirms; `folder` unchanged
    // otherwise.
    virtual bool PickFolder(QString &folder, const QString &title) = 0;
    // `type` is a message-box icon flag (MB_OK for the default sound).
    virtual void Beep(unsigned type) = 0;
    virtual bool OpenUrl(const QString &url) = 0;
};

// VERYSILENT: nothing is shown, a box answers its first button, pickers answer nothing.
class TSilentUiServices : public IUiServices {
public:
    int MessageBox(const QString &text, const QString &caption, unsigned flags) override;
    bool PickOpenFile(const TOpenFileRequest &request, QString &fileName) override;
    bool PickFolder(QString &folder, const QString &title) override;
    void Beep(unsigned type) override;
    bool OpenUrl(const QString &url) override;
};

// The current service (the silent one unless another was installed). Any thread.
IUiServices &UiServices();
// Installs `services` (not owned; null: the silent one) and returns the former one.
IUiServices *SetUiServices(IUiServices *services);

// Installs a service for its lifetime.
class ScopedUiServices {
public:
    explicit ScopedUiServices(IUiServices &services) : fFormer(SetUiServices(&services)) {}
    ~ScopedUiServices() { SetUiServices(fFormer); }
    ScopedUiServices(const ScopedUiServices &) = delete;
    ScopedUiServices &operator=(const ScopedUiServices &) = delete;

private:
    IUiServices *fFormer;
};

} // namespace rtl
