/*
 * Exercises the free functions that question the update server and choose the install folder, with
 * a fake loopback server and a sandbox folder in place of the real ones. Their inputs are
 * process-wide: the server URL is a global, while the token and the system folders can come from
 * environment variables. A test therefore sets them before the calls that depend on them.
 */
#include "installer/GlobalMAJ.h"
#include "tests/support/fake_update_server.h"
#include "tests/support/loopback_http.h"
#include "tests/support/sandbox.h"

#include <QDir>
#include <gtest/gtest.h>

using zeltest::Fault;
using zeltest::FaultKind;

TEST(GlobalMAJ, ChannelCheckAnswers)
{
    zeltest::FakeUpdateServer serveur;
    serveur.AddChannel("PROD");
    serveur.AddChannel("BETA", "secret");
    URLServeurMAJ = serveur.BaseUrl();

    const struct { const char *canal; const char *code; TResultatAccesCanal attendu; } cas[] = {
        {"PROD", "", TResultatAccesCanal::racAccesAutorise},
        {"BETA", "secret", TResultatAccesCanal::racAccesAutorise},
        {"BETA", "faux", TResultatAccesCanal::racCodeAccesFaux},
        {"INCONNU", "", TResultatAccesCanal::racCanalInconnu},
    };
    for (const auto &c : cas) {
        // Starting from racIndetermine, which no row expects, shows that the call really wrote its
        // answer into r.
        TResultatAccesCanal r = TResultatAccesCanal::racIndetermine;
        VerifierAccesCanal(c.canal, c.code, true, r);
        EXPECT_EQ(r, c.attendu) << c.canal << " " << c.code;
    }
    const auto requetes = serveur.Requests("AccesCanal");
    ASSERT_EQ(requetes.size(), 4u);
    // An empty access code travels as the word "vide" and a manual access as "1"; the automatic
    // calls further down send "0".
    EXPECT_EQ(requetes[0].Params.at("codeaccescanal"), "vide");
    EXPECT_EQ(requetes[0].Params.at("accesmanuel"), "1");
    EXPECT_EQ(requetes[0].Token, RecupererTokenMAJ().toStdString());
    EXPECT_EQ(requetes[0].Version, "2");

    // A 204 reads as an overloaded service, 400 and 500 as a connection error, while 403 and 418
    // leave the result undetermined.
    const struct { int statut; TResultatAccesCanal attendu; } statuts[] = {
        {204, TResultatAccesCanal::racServiceSurcharge}, {400, TResultatAccesCanal::racErreurConnexion},
        {500, TResultatAccesCanal::racErreurConnexion}, {403, TResultatAccesCanal::racIndetermine},
        {418, TResultatAccesCanal::racIndetermine}};
    for (const auto &s : statuts) {
        // Clearing first leaves a single fault in place, so the answer comes from this row's
        // status.
        serveur.ClearFaults();
        serveur.InjectFault({"AccesCanal", {}, FaultKind::Status, s.statut});
        TResultatAccesCanal r;
        VerifierAccesCanal("PROD", "", false, r);
        EXPECT_EQ(r, s.attendu) << s.statut;
    }
    EXPECT_EQ(serveur.Requests("AccesCanal").back().Params.at("accesmanuel"), "0");

    // No server at all: a connection error.
    URLServeurMAJ = "http://127.0.0.1:" + QString::number(zeltest::FreeLoopbackPort());
    TResultatAccesCanal r;
    VerifierAccesCanal("PROD", "", true, r);
    EXPECT_EQ(r, TResultatAccesCanal::racErreurConnexion);
}

TEST(GlobalMAJ, TokenIsASetting)
{
    const QString defaut = RecupererTokenMAJ();
    EXPECT_FALSE(defaut.isEmpty());
    EXPECT_LE(defaut.size(), 40);
    // The token is looked up again at each call: setting the variable changes the answer at once,
    // and removing it brings the default back.
    qputenv("ZEL_TOKEN_MAJ", "jeton-de-test");
    EXPECT_EQ(RecupererTokenMAJ(), u"jeton-de-test");
    qunsetenv("ZEL_TOKEN_MAJ");
    EXPECT_EQ(RecupererTokenMAJ(), defaut);
}

TEST(GlobalMAJ, DefaultInstallFolder)
{
    const QString racine = zeltest::SandboxRoot();
    qputenv("ZEL_PROGRAM_FILES_DIR", (racine + "/Program Files").toUtf8());
    qputenv("SYSTEMDRIVE", (racine + "/C").toUtf8());
    const QString pf = racine + "/Program Files";
    EXPECT_TRUE(EstDansProgramFiles(pf + "/ZEL/Compta"));
    EXPECT_TRUE(EstDansProgramFiles(racine + "/PROGRAM FILES (x86)/ZEL")); // its beginning is the folder
    EXPECT_FALSE(EstDansProgramFiles(racine + "/Programmes/ZEL"));

    // With garder the first folder is kept whole; without it the last level is dropped, so
    // .../ZEL/Compta/ gives .../ZEL/. A first folder that is empty or under Program Files is set
    // aside even with garder: the parent of dossier2 is then used, or ZEL on the system drive when
    // dossier2 is empty too.
    const struct { QString dossier; bool garder; QString dossier2; QString attendu; } cas[] = {
        {"", false, "", racine + "/C/ZEL"},
        {racine + "/Logiciels/ZEL/Compta", true, "", racine + "/Logiciels/ZEL/Compta/"},
        {racine + "/Logiciels/ZEL/Compta/", false, "", racine + "/Logiciels/ZEL/"},
        {pf + "/ZEL/Compta", true, "", racine + "/C/ZEL"},
        {pf + "/ZEL/Compta", true, racine + "/D/ZEL/Revision", racine + "/D/ZEL/"},
        {"", false, racine + "/D/ZEL/Revision", racine + "/D/ZEL/"},
    };
    for (const auto &c : cas)
        EXPECT_EQ(RepertoireInstallationDefaut(c.dossier, c.garder, c.dossier2), c.attendu) << c.dossier.toStdString();

    // Without SYSTEMDRIVE the default is still an absolute folder.
    qunsetenv("SYSTEMDRIVE");
    EXPECT_TRUE(QDir::isAbsolutePath(RepertoireInstallationDefaut("", false, "")));
    qunsetenv("ZEL_PROGRAM_FILES_DIR");

    EXPECT_EQ(CleParamsSuite(), u"\\Software\\ZEL\\ZELSuite\\Params\\");
}
