/*
 * Checks what the application reports about itself: name, title, switches and program date, as
 * worked out from the state of rtl::Application(). A fixture test sets that state through
 * demarrer, which ends by recomputing the cached information, and TearDown puts the blank state
 * back for the tests that follow.
 */
#include "foundation/GlobalIdentiteApp.h"

#include "foundation/GlobalTypes.h"
#include "platform/rtl/Application.h"
#include "tests/support/sandbox.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class Identite : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The reset has to come first: initialising before it would cache the name and switches of
        // the test that just ended.
        rtl::Application().Reset();
        InitialiserInfosApplication();
    }
    // A program file of that name, as the application object would see it at start-up.
    void demarrer(const QString &programme, const QStringList &arguments, bool creer = true)
    {
        const QString chemin = zeltest::SandboxRoot() + "/bin/" + programme;
        QDir().mkpath(zeltest::SandboxRoot() + "/bin");
        // Without creer the path is set but no file is made. Files stay in the shared bin folder,
        // so a name used as missing must not be created by another test.
        if (creer)
            QFile(chemin).open(QIODevice::WriteOnly);
        rtl::Application().Reset();
        rtl::Application().SetExeName(chemin);
        rtl::Application().SetArguments(arguments);
        InitialiserInfosApplication();
    }
};

} // namespace

TEST_F(Identite, TheNameComesFromTheProgramFileAndTheCatalogue)
{
    // Catalogue names match whatever their case. Others keep their first letter and have the rest
    // lowered: MonProgramme gives Monprogramme, zELSuiteInstall gives zelsuiteinstall.
    const std::pair<const char *, const char *> rows[] = {
        {"zelupdater", "ZELUpdater"}, {"ZELSUITE.exe", "ZELSuite"}, {"LanceurZel", "LanceurZEL"},
        {"MonProgramme.exe", "Monprogramme"}, {"zELSuiteInstall", "zelsuiteinstall"},
    };
    for (auto [programme, nom] : rows) {
        demarrer(programme, {});
        EXPECT_EQ(RecupererNomApplication(), nom) << programme;
    }
    // The cached name ignores a title set later; the title itself follows it.
    demarrer("zelupdater", {});
    rtl::Application().SetTitle("ZEL Suite Install");
    EXPECT_EQ(RecupererNomApplication(), "ZELUpdater");
    EXPECT_EQ(RecupererTitreApplication(), "ZEL Suite Install");
    rtl::Application().SetTitle("zelsuite");
    EXPECT_EQ(RecupererTitreApplication(), "ZELSuite");
    FinaliserInfosApplication();
    EXPECT_EQ(RecupererNomApplication(), "");
}

TEST_F(Identite, SwitchesNeedADashOrASlashAndNoValue)
{
    // ADMIN lacks its dash and -PREPROD=1 carries a value, so neither counts. The second start
    // shows that a switch seen earlier does not linger.
    demarrer("app", {"/perso", "ADMIN", "-PREPROD=1", "-comparaisonrefcalcul"});
    EXPECT_TRUE(ParamPerso());
    EXPECT_FALSE(ParamAdmin());
    EXPECT_FALSE(ParamPreprod());
    EXPECT_TRUE(ParamComparaisonRefCalcul());
    demarrer("app", {"-Admin", "/PREPROD"});
    EXPECT_TRUE(ParamAdmin());
    EXPECT_TRUE(ParamPreprod());
    EXPECT_FALSE(ParamPerso());
}

TEST_F(Identite, ProgramDateIsTheShortDateOrEmpty)
{
    demarrer("present", {});
    EXPECT_EQ(DateFichierExe().size(), 10);  // dd/mm/yyyy
    demarrer("absent", {}, false);
    EXPECT_EQ(DateFichierExe(), "");
}

TEST(IdentiteDeclaree, EmptyUntilTheMainBlockSetsIt)
{
    EXPECT_EQ(IdentiteApplication().CodeApplication, "");
    EXPECT_EQ(IdentiteApplication().NomApplication, "");
}
