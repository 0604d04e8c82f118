/*
 * Shows message boxes and file, folder and colour dialogs through Qt and turns their results into
 * the answers the rtl layer expects. The open-file and folder services fill a request and pass it
 * to the shared dialog provider, which builds the QFileDialog. Dialogs take their parent from
 * ownerWindow(), and the callers' values change only when the user accepts. The application class
 * also stops exceptions from leaving event handlers through Qt.
 */
#include "platform/vcl/QtUiServices.h"
#include "platform/vcl/Dialogs.h"

#include "platform/rtl/Application.h"
#include "platform/vcl/WidgetBackend.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace vcl {

namespace {

// One row ties an rtl answer to its Qt button and caption. The table is read both ways: by answer
// to build a box, by button to translate the click.
struct TButtonInfo {
    int answer;
    QMessageBox::StandardButton button;
    const char16_t *text;
};

// French texts, as the system's boxes show them on the suite's machines.
constexpr TButtonInfo kButtons[] = {
    {rtl::IDOK, QMessageBox::Ok, u"OK"},
    {rtl::IDCANCEL, QMessageBox::Cancel, u"Annuler"},
    {rtl::IDABORT, QMessageBox::Abort, u"Abandonner"},
    {rtl::IDRETRY, QMessageBox::Retry, u"Réessayer"},
    {rtl::IDIGNORE, QMessageBox::Ignore, u"Ignorer"},
    {rtl::IDYES, QMessageBox::Yes, u"Oui"},
    {rtl::IDNO, QMessageBox::No, u"Non"},
};

const TButtonInfo &buttonInfo(int answer)
{
    for (const TButtonInfo &b : kButtons)
        if (b.answer == answer)
            return b;
    // An answer without a row is shown as OK.
    return kButtons[0];
}

QMessageBox::Icon iconOf(unsigned flags)
{
    // The mask removes the button and option bits, so only the icon choice is compared.
    switch (flags & rtl::MB_ICONMASK) {
    case rtl::MB_ICONERROR: return QMessageBox::Critical;
    case rtl::MB_ICONQUESTION: return QMessageBox::Question;
    case rtl::MB_ICONWARNING: return QMessageBox::Warning;
    case rtl::MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// The owner: the modal window that is up, else the active form's (a modal form is the
// active one), else the active window.
QWidget *ownerWindow()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *form = DialogOwnerWindow())
        return form;
    // This can be null, in which case the dialog opens without a parent.
    return QApplication::activeWindow();
}

QString filterText(const QString &caption, const QStringList &patterns)
{
    // A caption that already shows its patterns ("Textes (*.txt)") is used as it is.
    if (caption.trimmed().endsWith(u')'))
        return caption;
    // QFileDialog reads the patterns from the parentheses, separated by spaces: "Images" with
    // *.png and *.bmp becomes "Images (*.png *.bmp)".
    return caption + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

} // namespace

int TQtUiServices::MessageBox(const QString &text, const QString &caption, unsigned flags)
{
    // Created without buttons; the ones the flags ask for are added below in the order of the
    // answers.
    QMessageBox box(iconOf(flags), caption, text, QMessageBox::NoButton, ownerWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (flags & rtl::MB_RTLREADING)
        box.setLayoutDirection(Qt::RightToLeft);
    const QList<int> answers = rtl::MessageBoxButtons(flags);
    for (int answer : answers) {
        const TButtonInfo &info = buttonInfo(answer);
        // Added as a standard button so that standardButton() can identify it after the click;
        // only its caption is replaced.
        box.addButton(info.button)->setText(QString::fromUtf16(info.text));
    }
    box.setDefaultButton(buttonInfo(rtl::DefaultButtonAnswer(flags)).button);
    const int closeAnswer = rtl::CloseAnswer(flags);
    // A close answer of 0 means that closing stands for none of the buttons, so no escape button
    // is set.
    if (closeAnswer != 0)
        box.setEscapeButton(buttonInfo(closeAnswer).button);
    box.exec();
    // Null when the box ended without a button; NoButton then matches no row and the fallback at
    // the end decides.
    QAbstractButton *clicked = box.clickedButton();
    const QMessageBox::StandardButton chosen = clicked ? box.standardButton(clicked) : QMessageBox::NoButton;
    for (const TButtonInfo &b : kButtons)
        if (b.button == chosen && answers.contains(b.answer))
            return b.answer;
    // Without a close answer the first button's answer is returned, so the flags must yield at
    // least one answer.
    return closeAnswer != 0 ? closeAnswer : answers.first();
}

bool TQtUiServices::PickOpenFile(const rtl::TOpenFileRequest &request, QString &fileName)
{
    // Mode and Options are not set here and keep the defaults of TFileDialogRequest.
    TFileDialogRequest dialog;
    dialog.Title = request.Title;
    dialog.InitialDir = request.InitialDir;
    dialog.FileName = request.FileName;
    dialog.DefaultExt = request.DefaultExt;
    dialog.Filter = request.Filter;
    dialog.FilterIndex = request.FilterIndex;
    // On cancel fileName stays as it was. The filter the user picked is not passed back, as the
    // request is const.
    if (!QtDialogProvider().ExecuteFileDialog(dialog))
        return false;
    fileName = dialog.FileName;
    return true;
}

bool TQtUiServices::PickFolder(QString &folder, const QString &title)
{
    TFolderBrowseRequest request;
    request.Title = title;
    // The folder passed in is where browsing starts, and it is overwritten only when the user
    // accepts.
    request.StartPath = folder;
    request.AllowNewFolder = true;
    return QtDialogProvider().BrowseForFolder(request, folder);
}

// The type is ignored; each call makes the same sound.
void TQtUiServices::Beep(unsigned) { QApplication::beep(); }

bool TQtUiServices::OpenUrl(const QString &url) { return QDesktopServices::openUrl(QUrl(url)); }

TQtUiServices &QtUiServices()
{
    // Created on the first call and kept until the program exits, so a pointer handed to
    // rtl::SetUiServices stays valid.
    static TQtUiServices services;
    return services;
}

bool TZelApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Must run inside the catch block, while the exception is still the current one. Returning
        // false then tells Qt that the event was not handled.
        rtl::HandleCurrentException();
        return false;
    }
}

} // namespace vcl

// --- the dialog provider of Dialogs.h

namespace vcl {

namespace {

class TQtDialogProvider : public IDialogProvider {
public:
    bool ExecuteFileDialog(TFileDialogRequest &request) override
    {
        QFileDialog dialog(ownerWindow(), request.Title, request.InitialDir);
        // Qt's own dialog is a widget, so the size grip, hidden-file filter and other settings
        // below act on it directly.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        const TOpenOptions o = request.Options;
        if (request.Mode == fdmSave) {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            // The meaning is reversed: Qt's option turns the question off, while ofOverwritePrompt
            // turns it on.
            dialog.setOption(QFileDialog::DontConfirmOverwrite, !o.testFlag(ofOverwritePrompt));
        } else {
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            // Multiple selection is tested first and already demands existing files; without
            // either flag a new name may be typed.
            dialog.setFileMode(o.testFlag(ofAllowMultiSelect) ? QFileDialog::ExistingFiles
                               : o.testFlag(ofFileMustExist)  ? QFileDialog::ExistingFile
                                                              : QFileDialog::AnyFile);
        }
        if (o.testFlag(ofForceShowHidden))
            dialog.setFilter(dialog.filter() | QDir::Hidden);
        dialog.setSizeGripEnabled(o.testFlag(ofEnableSizing));
        if (!request.DefaultExt.isEmpty())
            dialog.setDefaultSuffix(request.DefaultExt);
        QStringList filters;
        for (const auto &[caption, patterns] : rtl::ParseFileFilter(request.Filter))
            filters << filterText(caption, patterns);
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            // FilterIndex counts from 1. With three filters, 2 selects filters.at(1), while 0 or 5
            // falls back to the first.
            const int index = request.FilterIndex >= 1 && request.FilterIndex <= filters.size() ? request.FilterIndex : 1;
            dialog.selectNameFilter(filters.at(index - 1));
        }
        if (!request.FileName.isEmpty())
            dialog.selectFile(request.FileName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        request.FileName = dialog.selectedFiles().first();
        // Converted back to counting from 1. Without filters indexOf gives -1 and the index stays
        // unchanged; of two equal filter texts the first is reported.
        if (const int chosen = int(filters.indexOf(dialog.selectedNameFilter())); chosen >= 0)
            request.FilterIndex = chosen + 1;
        return true;
    }

    bool BrowseForFolder(const TFolderBrowseRequest &request, QString &folder) override
    {
        QFileDialog dialog(ownerWindow(), request.Title, request.StartPath);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // a read-only model offers no new-folder button
        dialog.setOption(QFileDialog::ReadOnly, !request.AllowNewFolder);
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Sélectionner"));
        if (request.Place) {
            // The dialog is not shown yet, so it is sized first; otherwise Place would compute a
            // position from a size that is not final.
            dialog.adjustSize();
            const TPoint at = request.Place({dialog.width(), dialog.height()});
            dialog.move(at.X, at.Y);
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        folder = dialog.selectedFiles().first();
        return true;
    }
};

} // namespace

// The control argument is unused; the parent comes from ownerWindow(). Cancelling returns an
// invalid colour, and color then keeps its value.
bool QtPickColor(TColor &color, TWinControl *)
{
    const QColor chosen = QColorDialog::getColor(ToQColor(color), ownerWindow());
    if (!chosen.isValid())
        return false;
    color = FromQColor(chosen);
    return true;
}

IDialogProvider &QtDialogProvider()
{
    // One provider serves all callers; it has no fields, and each call builds its own dialog.
    static TQtDialogProvider provider;
    return provider;
}

} // namespace vcl
