/*
 * Drives the real modal dialogs behind QtUiServices (message box, folder picker, open picker) and
 * checks both what they show and what they answer. Each service call blocks until its dialog
 * closes, so a test first arms whenModal with an action and then makes the call. The action runs
 * inside the dialog's event loop, copies what it needs into captured locals and closes the dialog;
 * the checks follow once the call has returned. Arming after the call would leave the dialog open
 * with nobody to close it.
 */
#include "platform/vcl/QtUiServices.h"

#include "tests/support/sandbox.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using vcl::QtUiServices;

namespace {

// Runs `act` on the modal dialog of type T as soon as it is up (polling, not sleeping).
template <typename T>
void whenModal(std::function<void(T *)> act)
{
    // On the heap because whenModal returns before the dialog exists; the tick that finds the
    // dialog also disposes of the timer.
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // Stopped before act runs, since act may spin the event loop and a further tick would
            // act on the same dialog twice. deleteLater, not delete: this lambda is still running
            // from the timer's own signal.
            timer->stop();
            timer->deleteLater();
            act(dialog);
        }
    });
    timer->start();
}

// Compares the whole label exactly and gives null when no button matches.
QPushButton *buttonWithText(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *b : box->buttons())
        if (b->text() == text)
            return qobject_cast<QPushButton *>(b);
    return nullptr;
}

} // namespace

TEST(QtUiServices, ARealBoxAnswersTheClickedButton)
{
    QString caption, text;
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString defaultButton;
    whenModal<QMessageBox>([&](QMessageBox *box) {
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        for (QAbstractButton *b : box->buttons())
            buttons << b->text();
        defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        // The click closes the box and ends the blocking call below, so the box is read before it.
        QTest::mouseClick(buttonWithText(box, "Non"), Qt::LeftButton);
    });
    // MB_DEFBUTTON2 counts in the order yes, no, cancel, so the second button, "Non", is the
    // default.
    const int answer = QtUiServices().MessageBox("Voulez-vous continuer ?", "ZEL Suite Install",
                                                 rtl::MB_ICONQUESTION | rtl::MB_YESNOCANCEL | rtl::MB_DEFBUTTON2);
    EXPECT_EQ(answer, rtl::IDNO);
    EXPECT_EQ(caption, "ZEL Suite Install");
    EXPECT_EQ(text, "Voulez-vous continuer ?");
    EXPECT_EQ(icon, QMessageBox::Question);
    // Sorted so that the check does not depend on the order in which the box lists its buttons.
    buttons.sort();
    EXPECT_EQ(buttons, QStringList({"Annuler", "Non", "Oui"}));
    EXPECT_EQ(defaultButton, "Non");
}

TEST(QtUiServices, EscapeCancelsAndAnOkBoxAnswersOk)
{
    whenModal<QMessageBox>([](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(QtUiServices().MessageBox("?", "T", rtl::MB_ICONQUESTION | rtl::MB_YESNOCANCEL), rtl::IDCANCEL);

    QMessageBox::Icon icon = QMessageBox::NoIcon;
    whenModal<QMessageBox>([&](QMessageBox *box) {
        icon = box->icon();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    // With OK alone there is no cancel to report, so Escape answers IDOK.
    EXPECT_EQ(QtUiServices().MessageBox("Erreur", "T", rtl::MB_ICONERROR | rtl::MB_OK), rtl::IDOK);
    EXPECT_EQ(icon, QMessageBox::Critical);
}

TEST(QtUiServices, FolderPickerConfirmsWithSelectionnerOrKeepsTheFolder)
{
    const QString start = zeltest::SandboxRoot() + "/picker";
    QDir().mkpath(start + "/Choisi");
    QString acceptText;
    whenModal<QFileDialog>([&](QFileDialog *dialog) {
        acceptText = dialog->labelText(QFileDialog::Accept);
        dialog->setDirectory(start + "/Choisi");
        dialog->selectFile(start + "/Choisi");
        static_cast<QDialog *>(dialog)->accept();  // QFileDialog::accept checks the choice
    });
    // Goes in as the starting folder and comes out as the choice; a rejected dialog must leave it
    // as it was.
    QString folder = start;
    ASSERT_TRUE(QtUiServices().PickFolder(folder, "Dossier d'installation"));
    EXPECT_EQ(acceptText, "Sélectionner");
    // Canonical paths, so a symbolic link in the sandbox path does not make equal folders differ.
    EXPECT_EQ(QDir(folder).canonicalPath(), QDir(start + "/Choisi").canonicalPath());

    whenModal<QFileDialog>([](QFileDialog *dialog) { dialog->reject(); });
    folder = start;
    EXPECT_FALSE(QtUiServices().PickFolder(folder, "Dossier"));
    EXPECT_EQ(folder, start);
}

TEST(QtUiServices, OpenPickerTakesTheRuntimesFilterForm)
{
    const QString start = zeltest::SandboxRoot() + "/open";
    QDir().mkpath(start);
    QStringList filters;
    QString title, selectedFilter;
    whenModal<QFileDialog>([&](QFileDialog *dialog) {
        filters = dialog->nameFilters();
        title = dialog->windowTitle();
        selectedFilter = dialog->selectedNameFilter();
        dialog->selectFile(start + "/nouveau");
        static_cast<QDialog *>(dialog)->accept();  // QFileDialog::accept checks the choice
    });
    rtl::TOpenFileRequest request;
    request.Title = "Ouvrir un fichier";
    request.InitialDir = start;
    request.DefaultExt = "zcp";
    // Bar-separated pairs of description and pattern: four fields make two filters. The index
    // counts from 1, so 2 selects "Tous". A description that already shows its pattern is kept;
    // "Tous" becomes "Tous (*.*)".
    request.Filter = "ZEL Comptabilité (*.zcp)|*.zcp|Tous|*.*";
    request.FilterIndex = 2;
    QString file;
    ASSERT_TRUE(QtUiServices().PickOpenFile(request, file));
    EXPECT_EQ(title, "Ouvrir un fichier");
    EXPECT_EQ(filters, QStringList({"ZEL Comptabilité (*.zcp)", "Tous (*.*)"}));
    EXPECT_EQ(selectedFilter, "Tous (*.*)");
    // The name was given without an extension, so DefaultExt completes it, even with the *.*
    // filter selected. The test creates no such file: a missing one is accepted.
    EXPECT_EQ(file, start + "/nouveau.zcp");
}

TEST(QtUiServices, ABoxOverAModalWindowBelongsToItAndKeepsItDisabled)
{
    QWidget main;
    main.show();
    QDialog form(&main);
    form.setModal(true);
    form.show();
    // The box is expected to take the active modal window as its parent, so the form must have
    // that role before the call.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() == &form; }));
    QWidget *owner = nullptr;
    bool formBlocked = false;
    whenModal<QMessageBox>([&](QMessageBox *box) {
        owner = box->parentWidget();
        // The box is now the modal window: input to the form under it is blocked.
        formBlocked = QApplication::activeModalWidget() == box;
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_EQ(QtUiServices().MessageBox("Attention", "T", rtl::MB_ICONWARNING | rtl::MB_OK), rtl::IDOK);
    EXPECT_EQ(owner, &form);
    EXPECT_TRUE(formBlocked);
    EXPECT_EQ(QApplication::activeModalWidget(), &form) << "the form is modal again once the box is gone";
}
