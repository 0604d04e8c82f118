/*
 * Checks the file name edit and the folder edit against a scripted dialog provider, so no real
 * dialog opens except in the last test. The fixture swaps the provider in for each test. A click
 * or key message on an edit then builds a request, the fake stores it and answers, and the test
 * compares the stored request, the edit's text and the events it raised. Placement and validation
 * are checked directly, with plain values. The last test runs the Qt provider itself, with a timer
 * that plays the user.
 */
#include "controls/Didar.ZELDirectoryEdit.h"
#include "controls/Didar.ZELFileNameEdit.h"
#include "platform/vcl/Caret.h"
#include "platform/vcl/Dialogs.h"
#include "tests/controls/controls_support.h"
#include "tests/support/sandbox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vcl;
using namespace controlstest;

namespace {

// Records every dialog and answers as scripted.
class FakeDialogs : public IDialogProvider {
public:
    // The request is copied before the answer is written into it, so a test sees exactly what the
    // edit sent, even for a cancelled dialog. On a cancel the request goes back untouched.
    bool ExecuteFileDialog(TFileDialogRequest &request) override
    {
        files.push_back(request);
        if (!confirm)
            return false;
        request.FileName = chosen;
        request.FilterIndex = chosenFilter;
        return true;
    }
    // The steps run in a fixed order: record, ask for the placement, then fail, cancel or answer.
    // A test can therefore read the request and the position whatever the outcome is.
    bool BrowseForFolder(const TFolderBrowseRequest &request, QString &folder) override
    {
        folders.push_back(request);
        // The placement callback is optional. It gets the size of the dialog and returns its
        // corner, which a test reads from placed.
        if (request.Place)
            placed = request.Place(dialogSize);
        if (fail)
            throw std::runtime_error("browser failed");
        if (!confirm)
            return false;
        folder = chosen;
        return true;
    }
    std::vector<TFileDialogRequest> files;
    std::vector<TFolderBrowseRequest> folders;
    bool confirm = true;
    bool fail = false;
    // One answer serves both kinds of dialog: a file name for the file edit, a folder for the
    // folder edit.
    QString chosen;
    int chosenFilter = 1;
    TSize dialogSize{400, 300};
    TPoint placed;
};

class PathEditTest : public FormFixture {
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        // The provider is shared by the whole program, so the one it replaces is kept for
        // TearDown.
        former = SetDialogProvider(&dialogs);
    }
    void TearDown() override
    {
        // The fake is a member of the fixture and dies with it. The former provider must be back
        // before that, or the program would keep a pointer to a destroyed object.
        SetDialogProvider(former);
        FormFixture::TearDown();
        ResetCaret();
    }
    FakeDialogs dialogs;
    IDialogProvider *former = nullptr;
};

TEST_F(PathEditTest, FileEditStartsWithItsPictureAndTheConstructionValues)
{
    auto *e = Place<TZELFileNameEdit>(10, 10, 200, 24);
    EXPECT_EQ(e->FilterIndex(), 0);
    EXPECT_TRUE(e->DialogOptions() == TOpenOptions());
    EXPECT_EQ(e->DialogKind(), fdOpen);
    EXPECT_EQ(e->AffichageSuffixe(), asImage);
    EXPECT_TRUE(e->HasResourceImage());
    auto *d = Place<TZELDirectoryEdit>(10, 40, 200, 24);
    EXPECT_EQ(d->BrowseDialogText(), QStringLiteral("Select Directory"));
    EXPECT_FALSE(d->AllowNewFolder());
    EXPECT_TRUE(d->HasResourceImage());

    // a form file that names neither leaves the construction values
    auto *read = new TForm();
    // The form text names one property per edit, each with a value other than the constructed one.
    // The other properties must come through the reading unchanged.
    ReadFormText(read, QStringLiteral("object F: TForm\n  object E: TZELFileNameEdit\n    DialogKind = fdSave\n"
                                      "  end\n  object D: TZELDirectoryEdit\n    AllowNewFolder = True\n  end\nend\n"));
    auto *fe = dynamic_cast<TZELFileNameEdit *>(read->FindComponent(QStringLiteral("E")));
    auto *de = dynamic_cast<TZELDirectoryEdit *>(read->FindComponent(QStringLiteral("D")));
    ASSERT_NE(fe, nullptr);
    ASSERT_NE(de, nullptr);
    EXPECT_EQ(fe->DialogKind(), fdSave);
    EXPECT_EQ(fe->FilterIndex(), 0);
    EXPECT_TRUE(fe->DialogOptions() == TOpenOptions());
    EXPECT_TRUE(de->AllowNewFolder());
    EXPECT_EQ(de->BrowseDialogText(), QStringLiteral("Select Directory"));
    // This form is not the fixture's own, so the test frees it, and its two components go with it.
    delete read;
}

// Each row gives the edit one dialog kind and checks the mode and the picture flag it turns into.
// The other settings must arrive the same way for all four kinds.
TEST_F(PathEditTest, EachKindOpensItsDialogWithTheEditsSettings)
{
    struct Row {
        TFileDialogKind kind;
        TFileDialogMode mode;
        bool pictures;
    };
    for (const Row r : {Row{fdOpen, fdmOpen, false}, Row{fdSave, fdmSave, false}, Row{fdOpenPicture, fdmOpen, true},
                        Row{fdSavePicture, fdmSave, true}}) {
        // Emptied on each pass, so that files[0] below is the request of this row and not that of
        // an earlier one.
        dialogs.files.clear();
        auto *e = Place<TZELFileNameEdit>(10, 10, 200, 24);
        e->SetDialogKind(r.kind);
        e->SetText(QStringLiteral("/données/balance/"));
        e->SetDefaultExt(QStringLiteral("txt"));
        e->SetInitialDir(QStringLiteral("/données"));
        e->SetDialogTitle(QStringLiteral("Choisir"));
        e->SetDialogOptions(ofFileMustExist | ofHideReadOnly);
        // The picture kinds get no filter here, because the request is expected to carry
        // GraphicFilter() for them.
        if (!r.pictures)
            e->SetFilter(QStringLiteral("Textes|*.txt|Tous|*.*"));
        e->SetFilterIndex(2);
        dialogs.confirm = false;
        e->ClickButton();
        ASSERT_EQ(dialogs.files.size(), 1u);
        // A reference into the vector: it holds only as long as no further dialog is recorded, so
        // this pass must not click again after it.
        const TFileDialogRequest &q = dialogs.files[0];
        EXPECT_EQ(q.Mode, r.mode);
        EXPECT_EQ(q.Pictures, r.pictures);
        EXPECT_EQ(q.FileName, QStringLiteral("/données/balance")); // without its trailing delimiter
        EXPECT_EQ(q.DefaultExt, QStringLiteral("txt"));
        EXPECT_EQ(q.InitialDir, QStringLiteral("/données"));
        EXPECT_EQ(q.Title, QStringLiteral("Choisir"));
        EXPECT_TRUE(q.Options == (ofFileMustExist | ofHideReadOnly));
        EXPECT_EQ(q.Filter, r.pictures ? GraphicFilter() : QStringLiteral("Textes|*.txt|Tous|*.*"));
        EXPECT_EQ(q.FilterIndex, 2);
        EXPECT_EQ(e->Text(), QStringLiteral("/données/balance/")); // cancelled: unchanged
        delete e;
    }
}

// Two clicks in a row: the first is confirmed and changes the edit, the second is cancelled and
// shows what the edit kept from the first.
TEST_F(PathEditTest, AConfirmedFileBecomesTheTextAndTheChosenFilterStays)
{
    auto *e = Place<TZELFileNameEdit>(10, 10, 200, 24);
    e->SetFilter(QStringLiteral("Textes|*.txt|Tous|*.*"));
    e->SetFilterIndex(1);
    std::vector<bool> exits;
    e->OnDialogExit = [&](TControl *, bool ok) { exits.push_back(ok); };
    dialogs.chosen = QStringLiteral("/tmp/fec.csv");
    // Differs from the index 1 set above, so the 2 read afterwards can only come from the dialog's
    // answer.
    dialogs.chosenFilter = 2;
    e->ClickButton();
    EXPECT_EQ(e->FileName(), QStringLiteral("/tmp/fec.csv"));
    EXPECT_EQ(e->FilterIndex(), 2);
    dialogs.confirm = false;
    e->ClickButton();
    EXPECT_EQ(dialogs.files.back().FilterIndex, 2); // the next opening starts on the chosen filter
    EXPECT_EQ(dialogs.files.back().FileName, QStringLiteral("/tmp/fec.csv"));
    EXPECT_EQ(e->FileName(), QStringLiteral("/tmp/fec.csv"));
    // The exit event is raised once per click, with true for the confirmed dialog and false for
    // the cancelled one.
    EXPECT_EQ(exits, (std::vector<bool>{true, false}));
}

TEST_F(PathEditTest, TheButtonTheImageAndF4OpenTheDialogOnce)
{
    dialogs.confirm = false;
    auto *e = Place<TZELFileNameEdit>(10, 10, 200, 24);
    auto *d = Place<TZELDirectoryEdit>(10, 40, 200, 24);
    ShowForm();
    // the image's (or button's) release, posted by the styled edit
    e->Perform(WM_ZELEDIT_BUTTONCLICK);
    d->Perform(WM_ZELEDIT_BUTTONCLICK);
    // The counts run on through the whole test, so each expectation is the previous number plus
    // what the last message should have opened.
    EXPECT_EQ(dialogs.files.size(), 1u);
    EXPECT_EQ(dialogs.folders.size(), 1u);
    // F3 with a button shown: the base's button action, bound to the dialog
    e->SetShowButton(true);
    e->Perform(WM_KEYDOWN, VK_F3);
    EXPECT_EQ(dialogs.files.size(), 2u);

    // the file edit opens on F4's release only
    e->Perform(WM_KEYDOWN, VK_F4);
    // Still 2 after the press. Opening on both press and release would show the dialog twice for
    // one keystroke.
    EXPECT_EQ(dialogs.files.size(), 2u);
    e->Perform(WM_KEYUP, VK_F4);
    EXPECT_EQ(dialogs.files.size(), 3u);
    e->Perform(WM_KEYUP, 'A');
    EXPECT_EQ(dialogs.files.size(), 3u);

    // the folder edit opens on F4's press; its release opens nothing more, and a release
    // whose press went elsewhere opens it
    d->Perform(WM_KEYDOWN, VK_F4);
    EXPECT_EQ(dialogs.folders.size(), 2u);
    // This release belongs to the press above, which has already opened the browser. It is used up
    // here, so the next release, with no press before it, counts as a new request and brings the
    // total to 3.
    d->Perform(WM_KEYUP, VK_F4);
    EXPECT_EQ(dialogs.folders.size(), 2u);
    d->Perform(WM_KEYUP, VK_F4);
    EXPECT_EQ(dialogs.folders.size(), 3u);
    // every key-up gives the edit the focus
    e->SetFocus();
    // The focus is on the other edit first, so finding it here proves that the key-up moved it. A
    // key other than F4 is enough.
    d->Perform(WM_KEYUP, 'A');
    Pump();
    EXPECT_TRUE(d->Focused());
}

TEST_F(PathEditTest, FolderBrowserStartsOnTheTextOrTheCurrentFolder)
{
    auto *d = Place<TZELDirectoryEdit>(10, 10, 200, 24);
    d->SetBrowseDialogText(QStringLiteral("Sélectionner le répertoire CPTA"));
    d->SetAllowNewFolder(true);
    std::vector<std::pair<QString, bool>> closes;
    d->OnDialogClose = [&](TControl *, QString &path, bool ok) { closes.push_back({path, ok}); };
    dialogs.confirm = false;
    d->ClickButton();
    ASSERT_EQ(dialogs.folders.size(), 1u);
    // The text is still empty, so the browser starts in the current folder of the process.
    EXPECT_EQ(dialogs.folders[0].StartPath, QDir::currentPath());
    EXPECT_EQ(dialogs.folders[0].Title, QStringLiteral("Sélectionner le répertoire CPTA"));
    EXPECT_TRUE(dialogs.folders[0].AllowNewFolder);
    EXPECT_EQ(dialogs.folders[0].Owner, form);
    // The close event is raised on a cancel too, with an empty path and false. A handler has to
    // look at the flag before it uses the path.
    EXPECT_EQ(closes.back(), (std::pair<QString, bool>{QString(), false}));

    d->SetText(QStringLiteral("/compta"));
    // The handler gets the start path by reference and may change it: the text "/compta" becomes
    // "/compta/2024" in the request.
    d->OnShowDirectoryDialog = [](TControl *, QString &path) { path += QStringLiteral("/2024"); };
    dialogs.confirm = true;
    dialogs.chosen = QStringLiteral("/compta/2025");
    d->ClickButton();
    EXPECT_EQ(dialogs.folders.back().StartPath, QStringLiteral("/compta/2024"));
    EXPECT_EQ(d->Text(), QStringLiteral("/compta/2025"));
    EXPECT_EQ(closes.back(), (std::pair<QString, bool>{QStringLiteral("/compta/2025"), true}));

    // a handler may correct the chosen folder; a failing browser chooses nothing
    d->OnDialogClose = [](TControl *, QString &path, bool) { path = QStringLiteral("/ailleurs"); };
    d->ClickButton();
    // The provider still answers "/compta/2025". The text takes what the handler left in path, so
    // the handler has to run before the text gets its final value.
    EXPECT_EQ(d->Text(), QStringLiteral("/ailleurs"));
    // The fake now throws. ClickButton must catch this itself, since an exception leaving it would
    // fail the test.
    dialogs.fail = true;
    d->ClickButton();
    EXPECT_EQ(d->Text(), QStringLiteral("/ailleurs"));
}

TEST_F(PathEditTest, TheBrowserGoesUnderTheEditInsideTheWorkArea)
{
    const TRect work = Rect(0, 0, 1600, 1000);
    struct Row {
        TRect edit;
        TPoint expected;
    };
    // The dialog is 400 by 300. From 1300 it would reach 1700, past 1600, so its left edge becomes
    // 1300 - 400 = 900. An edit ending at 699 gives a lower end of 999, which still fits, while
    // 700 gives exactly 1000 and counts as too low. Both rows that are too low expect the same
    // top, 476, wherever the edit ends.
    const Row rows[] = {
        {Rect(100, 100, 300, 124), {100, 124}},
        {Rect(1300, 100, 1500, 124), {900, 124}},    // would cross the right edge
        {Rect(100, 700, 300, 724), {100, 1000 - 300 - 224}}, // would end below the bottom
        {Rect(100, 676, 300, 699), {100, 699}},      // ends 1 pixel above the bottom
        {Rect(100, 677, 300, 700), {100, 1000 - 300 - 224}}, // ends on the bottom
    };
    for (const Row &r : rows)
        EXPECT_EQ(PlacerNavigateurDossier(r.edit, {400, 300}, work), r.expected) << r.edit.Left << "," << r.edit.Top;

    // the edit's own rectangle on the screen goes to the provider's placement
    auto *d = Place<TZELDirectoryEdit>(10, 10, 200, 24);
    ShowForm();
    d->ClickButton();
    // The edit is at 10, 10 and is 24 high, so the dialog belongs 24 pixels below its corner. This
    // is the plain case of the first row, so it needs room for 400 by 300 pixels on the screen.
    const TPoint corner = form->ClientToScreen({10, 10});
    EXPECT_EQ(dialogs.placed.X, corner.X);
    EXPECT_EQ(dialogs.placed.Y, corner.Y + 24);
}

// Each value goes through both validators: a file passes only for the file edit, a folder only for
// the folder edit, an absent path for neither, and an empty value for both.
TEST_F(PathEditTest, ValidatorsAcceptExistingPathsOrNothing)
{
    const QString folder = zeltest::SandboxRoot() + QStringLiteral("/chemins");
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/fec.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    auto *e = Place<TZELFileNameEdit>(10, 10, 200, 24);
    auto *d = Place<TZELDirectoryEdit>(10, 40, 200, 24);
    struct Row {
        QString value;
        bool file, folder;
    };
    const Row rows[] = {
        {QString(), true, true},
        {folder + QStringLiteral("/fec.txt"), true, false},
        {folder, false, true},
        {folder + QStringLiteral("/absent"), false, false},
    };
    for (const Row &r : rows) {
        // The flag starts as the opposite of the expected answer, so a validator that never writes
        // it fails on every row.
        bool valid = !r.file;
        e->ValidateValue(r.value, valid);
        EXPECT_EQ(valid, r.file) << qPrintable(r.value);
        valid = !r.folder;
        d->ValidateValue(r.value, valid);
        EXPECT_EQ(valid, r.folder) << qPrintable(r.value);
    }
    d->SetText(folder);
    EXPECT_TRUE(d->IsValidDirectory());
    d->SetText(QString());
    // Stricter than the validator: an empty value is accepted as an entry, but it is not a valid
    // directory.
    EXPECT_FALSE(d->IsValidDirectory());
}

TEST_F(PathEditTest, QtDialogsConvertTheFilterAndGiveBackTheChosenOne)
{
    const QString folder = zeltest::SandboxRoot() + QStringLiteral("/dialogue");
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/balance.csv"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QStringList shownFilters;
    // ExecuteFileDialog returns only once the dialog is closed, so nothing after the call could
    // operate it. The timer fires inside the dialog's own event loop and does it from there.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // The dialog may not be up yet at a given tick. The timer then keeps running and looks
        // again 10 ms later.
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped first, so that a later tick cannot operate the dialog a second time while it is
        // closing.
        poll.stop();
        shownFilters = dialog->nameFilters();
        // Entry 1 of a list counted from 0 is the second filter, which the request must report as
        // FilterIndex 2, counted from 1.
        dialog->selectNameFilter(shownFilters.value(1));
        dialog->selectFile(folder + QStringLiteral("/balance.csv"));
        // Called by name because accept is protected in QFileDialog, and queued so that the dialog
        // closes only after this handler has returned.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    poll.start();
    TFileDialogRequest request;
    // Names and masks alternate between bars, and a semicolon separates the masks of one filter.
    // Qt wants each pair as one entry with spaces between the masks, so "Fichiers CSV|*.csv;*.tsv"
    // becomes "Fichiers CSV (*.csv *.tsv)".
    request.Filter = QStringLiteral("Textes|*.txt|Fichiers CSV|*.csv;*.tsv");
    request.FilterIndex = 1;
    request.InitialDir = folder;
    ASSERT_TRUE(QtDialogProvider().ExecuteFileDialog(request));
    EXPECT_EQ(shownFilters, (QStringList{QStringLiteral("Textes (*.txt)"), QStringLiteral("Fichiers CSV (*.csv *.tsv)")}));
    EXPECT_EQ(request.FilterIndex, 2);
    EXPECT_EQ(request.FileName, folder + QStringLiteral("/balance.csv"));
}

} // namespace
