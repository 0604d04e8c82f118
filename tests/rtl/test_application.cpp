/*
 * Drives the application object returned by Application(): its name, title and arguments, its
 * switch lookups, its exception reporting, and the terminate, shutdown and reset cycle. The tests
 * all change that one shared object, so the fixture resets it after each of them. Message boxes go
 * to a recorder, which lets the tests read back what would have been displayed.
 */
#include "platform/rtl/Application.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Thread.h"
#include "platform/rtl/UiServices.h"
#include "tests/support/RecordingUiServices.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <thread>

using namespace rtl;

namespace {

class ApplicationTest : public ::testing::Test {
protected:
    // GoogleTest runs this even when an ASSERT ends the test body early, so the object is reset
    // after a failed test too.
    void TearDown() override { Application().Reset(); }
};

} // namespace

TEST_F(ApplicationTest, ProgramFileTitleAndArguments)
{
    TApplication &app = Application();
    // Without settings: this very process.
    EXPECT_EQ(app.ExeName(), QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    EXPECT_EQ(app.Arguments(), QCoreApplication::arguments().mid(1));
    EXPECT_EQ(app.ParamStr(0), app.ExeName());

    // The title is the file name without its last extension, with the first letter kept as it is
    // and the rest in lower case: Mon.Outil.exe gives Mon.outil, and zelsuite gains no capital.
    const struct {
        const char *exe;
        const char *title;
    } titles[] = {
        {"/opt/zel/ZELSuiteInstall", "Zelsuiteinstall"},
        {"/opt/zel/zelsuite.exe", "zelsuite"},
        {"/opt/zel/Mon.Outil.exe", "Mon.outil"},
        {"/opt/zel/x", "x"},
    };
    for (const auto &row : titles) {
        app.SetExeName(row.exe);
        EXPECT_EQ(app.Title(), row.title) << row.exe;
    }
    app.SetTitle("ZEL Suite Install");
    EXPECT_EQ(app.Title(), "ZEL Suite Install");

    app.SetArguments({"-SILENT", "DIR=x"});
    // Two arguments make 0 to 2 the valid indexes, 0 being the program; an index outside them
    // gives an empty string instead of raising.
    EXPECT_EQ(app.ParamCount(), 2);
    EXPECT_EQ(app.ParamStr(2), "DIR=x");
    EXPECT_EQ(app.ParamStr(3), "");
    EXPECT_EQ(app.ParamStr(-1), "");
}

TEST_F(ApplicationTest, FlagSwitches)
{
    TApplication &app = Application();
    // One switch character is taken off before comparing, so --x answers to the name -x and a lone
    // - to the empty name.
    app.SetArguments({"/perso", "-ADMIN", "preprod", "-test=1", "--x", "-"});
    const struct {
        const char *name;
        bool ignoreCase;
        bool found;
    } rows[] = {
        {"PERSO", true, true},   {"perso", false, true},  {"PERSO", false, false},
        {"admin", true, true},   {"PREPROD", true, false}, // no switch character
        {"TEST", true, false},   // followed by a value
        {"-x", true, true},      {"", true, true},        {"QUIT", true, false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(app.FindCmdLineSwitch(row.name, row.ignoreCase), row.found) << row.name;
    EXPECT_FALSE(app.FindCmdLineSwitch("perso", true, "-")); // only '-' accepted here
}

TEST_F(ApplicationTest, ValueSwitches)
{
    TApplication &app = Application();
    // For the name DIR=, the argument -DIR=:C:/ZEL leaves :C:/ZEL, and dropping one colon gives
    // C:/ZEL. In -PROXYSRV:proxy:8080 the second colon stays for the same reason.
    app.SetArguments({"-serveur=https://maj.example/", "/canal", "beta", "-canalkey", "-SILENT", "-DIR=:C:/ZEL",
                      "-dir=second", "-PROXYSRV:proxy:8080", "-last"});
    const struct {
        const char *name;
        bool found;
        const char *value;
    } rows[] = {
        {"serveur=", true, "https://maj.example/"},
        {"canal", true, "beta"},     // the next argument
        {"canalkey", true, ""},      // the next one is a switch itself
        {"DIR=", true, "C:/ZEL"},    // one ':' after the name is skipped; the first match wins
        {"proxysrv", true, "proxy:8080"},
        {"last", true, ""},          // nothing follows
        {"absent", false, "untouched"},
    };
    for (const auto &row : rows) {
        // Preset so that the absent row shows a failed lookup leaving the caller's value alone.
        QString value = "untouched";
        EXPECT_EQ(app.FindCmdLineSwitch(row.name, value), row.found) << row.name;
        EXPECT_EQ(value, row.value) << row.name;
    }
    QString value;
    EXPECT_FALSE(app.FindCmdLineSwitch("Dir=", value, false)); // case matters when asked
    EXPECT_TRUE(app.FindCmdLineSwitch("canal", value, true, clstValueAppended));
    EXPECT_EQ(value, ""); // the next argument is not taken without clstValueNextParam
}

TEST_F(ApplicationTest, ExceptionsReachTheHookOrAnErrorBox)
{
    TApplication &app = Application();
    zeltest::RecordingUiServices ui;
    ScopedUiServices scoped(ui);
    app.SetTitle("ZEL Suite Install");

    // Without a hook: an error box captioned with the title, the text ending with a stop.
    app.HandleException(EInvalidOperation("Fichier introuvable"));
    app.HandleException(EInvalidOperation("Déjà terminé."));
    app.HandleException(std::runtime_error("Quoi ?"));
    app.HandleException(EAbort(texts::OperationAborted)); // silent
    const auto boxes = ui.Boxes();
    // Four exceptions give three boxes, as EAbort opens none. ASSERT is needed because the next
    // lines index the list.
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_EQ(boxes[0].text, "Fichier introuvable.");
    EXPECT_EQ(boxes[0].caption, "ZEL Suite Install");
    EXPECT_EQ(boxes[0].flags, unsigned(MB_OK | MB_ICONSTOP));
    EXPECT_EQ(boxes[1].text, "Déjà terminé.");
    EXPECT_EQ(boxes[2].text, "Quoi ?");

    // With a hook, queued calls that raise reach it on the main thread; a failing hook is
    // contained.
    QStringList seen;
    app.OnException = [&](const std::exception &e) {
        seen << QString::fromUtf8(e.what());
        if (seen.size() == 2)
            throw std::runtime_error("hook failed");
    };
    // Joining before ProcessMessages means both calls are already queued, in this order, when the
    // main thread runs them.
    std::thread([] {
        TThread::Queue(nullptr, [] { throw EConvertError("un"); });
        TThread::Queue(nullptr, [] { throw EConvertError("deux"); });
    }).join();
    app.ProcessMessages();
    EXPECT_EQ(seen, QStringList({"un", "deux"}));
    // The count has not moved: the hook takes the place of the box, and its own exception opens
    // none either.
    EXPECT_EQ(ui.Boxes().size(), 3);
}

TEST_F(ApplicationTest, TerminateShutdownAndReset)
{
    TApplication &app = Application();
    EXPECT_FALSE(app.Terminated());
    app.Terminate();
    EXPECT_TRUE(app.Terminated());

    // Components owned by the application go at its shutdown, knowing it.
    struct TModule : TComponent {
        using TComponent::TComponent;
        // Must be set before Shutdown, because the destructor writes through it without a null
        // check. The flag lives outside the module, which is gone when the flag is read.
        bool *sawDestroying = nullptr;
        ~TModule() override { *sawDestroying = HasState(csDestroying); }
    };
    bool sawDestroying = false;
    auto *module = new TModule(&app);
    module->sawDestroying = &sawDestroying;
    app.Shutdown();
    EXPECT_EQ(app.ComponentCount(), 0);
    EXPECT_TRUE(sawDestroying);
    EXPECT_TRUE(app.HasState(csDestroying));

    // Shutdown leaves the application object itself usable but marked csDestroying; Reset clears
    // both that state and the terminated flag.
    app.Reset();
    EXPECT_FALSE(app.Terminated());
    EXPECT_FALSE(app.HasState(csDestroying));
    EXPECT_TRUE(ApplicationExists());
}
