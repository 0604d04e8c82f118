#pragma once
// The UI services over Qt's standard dialogs: message boxes (QMessageBox) with the
// system's flags and answers and French button texts, the open-file and folder pickers
// (QFileDialog), the beep and the URL opener. Main thread only. The program installs it
// with rtl::SetUiServices(&vcl::QtUiServices()) unless it runs VERYSILENT.
#include "platform/rtl/UiServices.h"

#include <QApplication>

namespace vcl {

class TQtUiServices : public rtl::IUiServices {
public:
    // Application-modal, so every other window is disabled while it is up; it stays above
    // the application's top-most windows and focus returns where it was.
    int MessageBox(const QString &text, const QString &caption, unsigned flags) override;
    bool PickOpenFile(const rtl::TOpenFileRequest &request, QString &fileName) override;
    // The confirm button reads "Sélectionner"; only existing folders can be chosen.
    bool PickFolder(QString &folder, const QString &title) override;
    void Beep(unsigned type) override;
    bool OpenUrl(const QString &url) override;
};

// The process's Qt services.
TQtUiServices &QtUiServices();

// The program's application object: an exception that escapes an event handler is handed
// to rtl::Application().HandleException (the application-wide handler) and the program
// goes on, instead of unwinding through Qt.
class TZelApplication : public QApplication {
public:
    TZelApplication(int &argc, char **argv) : QApplication(argc, argv) {}
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace vcl
