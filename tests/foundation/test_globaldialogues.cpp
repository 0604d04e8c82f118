/*
 * Checks the dialog helpers and the exception catcher without opening a window. A recording
 * service replaces the real user interface: tests queue the answers it should give, call the
 * helpers, then read back the boxes and picker calls it stored. Answers have to be queued before
 * the call that uses them. The application object is shared by all tests, so its title is set
 * before each one and its state is reset afterwards.
 */
#include "foundation/GlobalDialogues.h"

#include "platform/rtl/Application.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/RecordingUiServices.h"

#include <QDir>
#include <gtest/gtest.h>

using zeltest::RecordingUiServices;

namespace {

class Dialogues : public ::testing::Test {
protected:
    void SetUp() override { rtl::Application().SetTitle(QStringLiteral("ZEL Suite Install")); }
    void TearDown() override { rtl::Application().Reset(); }
    RecordingUiServices ui;
    // Declared after ui because it refers to it: members are destroyed in reverse order, so the
    // substitution ends while the recorder still exists.
    rtl::ScopedUiServices scoped{ui};
};

} // namespace

TEST_F(Dialogues, EachKindHasItsFlagsAndTheApplicationsTitle)
{
    AfficherErreur("e");
    AfficherErreurDetail("d", "Exception");
    AfficherAvertissement("w");
    AfficherAvertissementTitre("Titre", "wt");
    AvertirSurControle(nullptr, "c");
    AfficherInformation("i");
    AfficherInformationTitre("Info", "it");
    PoserQuestion("q");
    PoserQuestionTitre("Q", "qc", true, true);

    // The flags are Windows message box values, an icon plus a button set: 16 is error, 48
    // warning, 64 information and 32 question. So 36 is 32 + 4 for Yes/No, and 35 is 32 + 3 for
    // Yes/No/Cancel.
    struct Row {
        const char *text, *caption;
        unsigned flags;
    } expected[] = {
        {"e", "ZEL Suite Install", 16},         {"d", "ZEL Suite Install [Exception]", 16},
        {"w", "ZEL Suite Install", 48},         {"wt", "Titre", 48},
        {"c", "ZEL Suite Install", 48},         {"i", "ZEL Suite Install", 64},
        {"it", "Info", 64},                     {"q", "ZEL Suite Install", 36},
        {"qc", "Q", 35},
    };
    const auto boxes = ui.Boxes();
    // Stops on a wrong count, so that the loop cannot index past the end of the expected table.
    ASSERT_EQ(boxes.size(), int(std::size(expected)));
    for (int i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].text, expected[i].text);
        EXPECT_EQ(boxes[i].caption, expected[i].caption) << i;
        EXPECT_EQ(boxes[i].flags, expected[i].flags) << i;
    }
}

TEST_F(Dialogues, QuestionsReturnTheButtonCode)
{
    ui.QueueAnswer(rtl::IDNO);
    ui.QueueAnswer(rtl::IDCANCEL);  // the user closed the box
    EXPECT_EQ(PoserQuestion("Continuer ?"), rtl::IDNO);
    EXPECT_EQ(PoserQuestionTitre("T", "Enregistrer ?", false, true), rtl::IDCANCEL);
    // Both queued answers were used up in order by the calls above, so this question gets the
    // recorder's default, Yes.
    EXPECT_EQ(PoserQuestion("Unscripted"), rtl::IDYES);
}

TEST_F(Dialogues, PickersKeepTheValueWhenCancelled)
{
    // The pickers take this variable by reference as both starting value and result; the return
    // value alone tells whether the user chose something.
    QString dossier = "/home/user/start";
    ui.QueueFolder(std::nullopt);
    EXPECT_FALSE(ChoisirRepertoire(dossier, "Choisir"));
    EXPECT_EQ(dossier, "/home/user/start");
    ui.QueueFolder(QStringLiteral("/chosen"));
    EXPECT_TRUE(ChoisirRepertoire(dossier, "Choisir"));
    EXPECT_EQ(dossier, "/chosen");

    QString fichier = "a.zcp";
    ui.QueueFile(std::nullopt);
    EXPECT_FALSE(ChoisirFichier("relative/dir", fichier, "zcp", "ZEL Comptabilité (*.zcp)|*.zcp", ""));
    EXPECT_EQ(fichier, "a.zcp");
    ui.QueueFile(QStringLiteral("/x/b.zcp"));
    EXPECT_TRUE(ChoisirFichier("/x", fichier, "zcp", "", "Mon titre"));
    EXPECT_EQ(fichier, "/x/b.zcp");

    const auto calls = ui.Calls();
    // Cancelled pickers are recorded too, so calls 0 and 1 are the folder pickers, 2 and 3 the
    // file pickers.
    ASSERT_EQ(calls.size(), 4);
    EXPECT_EQ(calls[0].caption, "Choisir");
    EXPECT_EQ(calls[0].folder, "/home/user/start");
    EXPECT_EQ(calls[2].request.Title, "Ouvrir un fichier");
    // A relative starting folder is made absolute from the current directory: in /work it becomes
    // /work/relative/dir.
    EXPECT_EQ(calls[2].request.InitialDir, QDir::current().absoluteFilePath("relative/dir"));
    EXPECT_EQ(calls[2].request.FileName, "a.zcp");
    EXPECT_EQ(calls[2].request.DefaultExt, "zcp");
    EXPECT_EQ(calls[2].request.Filter, "ZEL Comptabilité (*.zcp)|*.zcp");
    EXPECT_EQ(calls[3].request.Title, "Mon titre");
}

TEST_F(Dialogues, TheCatcherShowsTheInnermostNonEmptyMessage)
{
    InstallerGestionnaireExceptions();
    InstallerGestionnaireExceptions();  // once is enough; twice changes nothing
    // The generic parameters keep each exception's own type when it is thrown.
    // std::throw_with_nested attaches the exception being handled, so it must run inside the catch
    // block.
    auto raise = [](auto inner, auto outer) {
        try {
            try {
                throw inner;
            } catch (...) {
                std::throw_with_nested(outer);
            }
        } catch (const std::exception &e) {
            rtl::Application().HandleException(e);
        }
    };
    raise(rtl::EConvertError("cause"), rtl::Exception("outer"));
    raise(rtl::EConvertError(""), rtl::Exception("outer kept"));
    // Nothing is nested here, so the exception's own message is shown.
    try {
        throw rtl::EInOutError("plain");
    } catch (const std::exception &e) {
        rtl::Application().HandleException(e);
    }
    // Three levels show that the search goes on to the end of the chain: stopping one level down
    // would give "middle" instead of "deepest".
    try {
        try {
            try {
                throw rtl::Exception("deepest");
            } catch (...) {
                std::throw_with_nested(rtl::Exception("middle"));
            }
        } catch (...) {
            std::throw_with_nested(rtl::Exception("top"));
        }
    } catch (const std::exception &e) {
        rtl::Application().HandleException(e);
    }

    const auto boxes = ui.Boxes();
    ASSERT_EQ(boxes.size(), 4);
    const char *texts[] = {"cause", "outer kept", "plain", "deepest"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(boxes[i].text, texts[i]);
        EXPECT_EQ(boxes[i].caption, "ZEL Suite Install [Exception]");
        EXPECT_EQ(boxes[i].flags, 16u);
    }
    int catchers = 0;
    // The catcher is a component of the application, so counting components of its type shows that
    // the second installation added none.
    for (int i = 0; i < rtl::Application().ComponentCount(); ++i)
        catchers += dynamic_cast<TPersoExceptionCatcher *>(rtl::Application().Components(i)) != nullptr;
    EXPECT_EQ(catchers, 1);
}
