/*
 * Checks the UI services at three levels: the pure functions that turn message box flags into
 * answers, the parser of file filters, and the service that UiServices() returns. The last test
 * swaps in a recording service for one scope, scripts its answers, calls it through UiServices(),
 * then reads the log once the former service is back.
 */
#include "platform/rtl/UiServices.h"
#include "tests/support/RecordingUiServices.h"

#include <gtest/gtest.h>

using namespace rtl;

TEST(UiServices, ButtonAnswersPerBoxKind)
{
    // The close answer is IDCANCEL where the box has a Cancel button, IDOK for a lone OK, and 0
    // where closing matches no button, as for MB_YESNO.
    const struct {
        unsigned flags;
        QList<int> buttons;
        int defaultAnswer;
        int closeAnswer;
    } rows[] = {
        {MB_OK | MB_ICONERROR, {IDOK}, IDOK, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE, 0},
        {MB_YESNOCANCEL | MB_ICONQUESTION, {IDYES, IDNO, IDCANCEL}, IDYES, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO, 0},
        {MB_RETRYCANCEL | MB_DEFBUTTON3, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL}, // out of range
    };
    TSilentUiServices silent;
    for (const auto &row : rows) {
        EXPECT_EQ(MessageBoxButtons(row.flags), row.buttons) << row.flags;
        EXPECT_EQ(DefaultButtonAnswer(row.flags), row.defaultAnswer) << row.flags;
        EXPECT_EQ(CloseAnswer(row.flags), row.closeAnswer) << row.flags;
        // VERYSILENT answers the first button whatever the default.
        EXPECT_EQ(silent.MessageBox("t", "c", row.flags), row.buttons.first()) << row.flags;
    }
    // The silent pickers must return false and leave the caller's variable as it was, so both
    // start with a value that would show a change.
    QString folder = "/home/u";
    QString file = "keep";
    EXPECT_FALSE(silent.PickFolder(folder, "Choisir"));
    EXPECT_FALSE(silent.PickOpenFile({}, file));
    EXPECT_EQ(folder, "/home/u");
    EXPECT_EQ(file, "keep");
}

TEST(UiServices, FilterTextsSplitIntoCaptionsAndPatterns)
{
    using Pairs = QList<QPair<QString, QStringList>>;
    EXPECT_EQ(ParseFileFilter("Fichiers ZEL|*.zel;*.lzel|Tous|*.*"),
              Pairs({{"Fichiers ZEL", {"*.zel", "*.lzel"}}, {"Tous", {"*.*"}}}));
    // A caption without a pattern gets "*", while an empty filter gives no pair at all.
    EXPECT_EQ(ParseFileFilter("Sans motif"), Pairs({{"Sans motif", {"*"}}}));
    EXPECT_EQ(ParseFileFilter(""), Pairs());
}

TEST(UiServices, CurrentServiceIsSwappableAndScriptable)
{
    IUiServices *before = &UiServices();
    zeltest::RecordingUiServices ui;
    {
        ScopedUiServices scoped(ui);
        ui.QueueAnswer(IDNO);
        // Picker answers are used in order: the nullopt cancels the first PickFolder and "/start"
        // stays, then the second call gets "/srv/zel".
        ui.QueueFolder(std::nullopt);
        ui.QueueFolder(QString("/srv/zel"));
        ui.QueueFile(QString("/srv/zel/a.lzel"));
        EXPECT_EQ(UiServices().MessageBox("Continuer ?", "ZEL", MB_YESNO | MB_ICONQUESTION), IDNO);
        EXPECT_EQ(UiServices().MessageBox("Encore ?", "ZEL", MB_YESNOCANCEL), IDYES); // unscripted
        QString folder = "/start";
        EXPECT_FALSE(UiServices().PickFolder(folder, "Dossier"));
        EXPECT_EQ(folder, "/start");
        EXPECT_TRUE(UiServices().PickFolder(folder, "Dossier"));
        EXPECT_EQ(folder, "/srv/zel");
        TOpenFileRequest request;
        request.Filter = "Paramètres|*.lzel";
        request.InitialDir = "/srv";
        QString file;
        EXPECT_TRUE(UiServices().PickOpenFile(request, file));
        EXPECT_EQ(file, "/srv/zel/a.lzel");
        UiServices().Beep(MB_OK);
        EXPECT_TRUE(UiServices().OpenUrl("https://zel.example/aide"));
    }
    EXPECT_EQ(&UiServices(), before);

    const auto calls = ui.Calls();
    // An assertion, not an expectation: the indexes below need all seven entries, which are boxes
    // 0 and 1, folders 2 and 3, file 4, beep 5 and URL 6.
    ASSERT_EQ(calls.size(), 7);
    EXPECT_EQ(calls[0].text, "Continuer ?");
    EXPECT_EQ(calls[0].caption, "ZEL");
    EXPECT_EQ(calls[0].flags, unsigned(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(calls[2].folder, "/start");
    EXPECT_EQ(calls[4].request.Filter, "Paramètres|*.lzel");
    EXPECT_EQ(calls[5].kind, zeltest::RecordingUiServices::Kind::Beep);
    EXPECT_EQ(calls[6].text, "https://zel.example/aide");
}
