/*
 * Checks the application catalogue, its look-ups, and the rules that choose the install, data and
 * backup folders. The catalogue tests need no files, whereas the folder tests use a fixture that
 * points the registry and system folders into a private sandbox directory through environment
 * variables. Each folder test then builds a small tree of INI files and directories, and compares
 * the computed path with the expected one. Many steps depend on files left by earlier steps of the
 * same test, so their order matters. The running application's identity and the cached data folder
 * are process-wide and have to be cleared between tests.
 */
#include "foundation/GlobalAppQuorlin.h"

#include "foundation/GlobalFichiersDossiers.h"
#include "foundation/GlobalRegistre.h"
#include "foundation/GlobalTypes.h"
#include "platform/rtl/Application.h"
#include "tests/support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Creates missing parent folders first, since opening a file for writing does not. A failed ASSERT
// leaves only this helper, not the calling test. The file is flushed and closed when f goes out of
// scope, so the code under test sees the full content.
void ecrire(const QString &path, const QByteArray &content = QByteArray())
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

class Dossiers : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int n = 0;
        // The counter gives each test its own folder, appquorlin-1, appquorlin-2 and so on, so
        // files left by one test cannot affect another. Paths are appended directly to fBase,
        // which relies on its final slash.
        fBase = zeltest::SandboxRoot() + QStringLiteral("/appquorlin-%1/").arg(++n);
        // A variable added here must also be added to the list in TearDown, or it would leak into
        // later tests.
        qputenv("ZEL_REGISTRY_HKCU", (fBase + "HKCU.reg").toLocal8Bit());
        qputenv("ZEL_PROGRAM_FILES_DIR", (fBase + "Program Files").toLocal8Bit());
        qputenv("ZEL_COMMON_APPDATA_DIR", (fBase + "ProgramData").toLocal8Bit());
        qputenv("ZEL_LOCAL_APPDATA_DIR", (fBase + "Local").toLocal8Bit());
        qputenv("ZEL_WINDOWS_DIR", (fBase + "Windows").toLocal8Bit());
    }
    void TearDown() override
    {
        for (const char *v : {"ZEL_REGISTRY_HKCU", "ZEL_PROGRAM_FILES_DIR", "ZEL_COMMON_APPDATA_DIR",
                              "ZEL_LOCAL_APPDATA_DIR", "ZEL_WINDOWS_DIR"})
            qunsetenv(v);
        IdentiteApplication() = {};
        rtl::Application().Reset();
        // Without this, a later test could receive the data folder cached under this test's
        // directory.
        ViderCacheRepertoireDonnees();
    }
    QString fBase;
};

} // namespace

TEST(Catalogue, FixedRowsUniqueCodesAndTheInstallOrder)
{
    const auto &liste = ListeApplications();
    // These rows are pinned by index because look-ups return positions: "ZELS", for instance, must
    // be found at 20.
    EXPECT_EQ(liste[14].Code, "LZEL");
    EXPECT_EQ(liste[14].NomInterne, "LanceurZEL");
    EXPECT_EQ(liste[14].Libelle, "Lanceur ZEL");
    EXPECT_EQ(liste[14].GUIDProduit, "");
    EXPECT_EQ(liste[20].Code, "ZELS");
    EXPECT_EQ(liste[20].NomInterne, "ZELSuite");
    EXPECT_EQ(liste[20].Libelle, "ZEL Suite");
    EXPECT_EQ(liste[20].GUIDProduit, "{192382BD-69C2-4B08-97AA-E8A6DC50C7F7}");
    EXPECT_EQ(liste[21].Code, "ZELU");
    EXPECT_EQ(liste[21].NomInterne, "ZELUpdater");
    EXPECT_EQ(liste[21].Libelle, "ZEL Updater");
    EXPECT_EQ(liste[21].GUIDProduit, "{0EFF049E-27F4-486B-B133-1007688C0D6D}");

    // Sets drop duplicates, so comparing their sizes with the number of rows tests uniqueness.
    QSet<QString> codes, guids, extensions;
    for (const TInfosApplication &a : liste) {
        EXPECT_GE(a.Code.size(), 2);
        EXPECT_LE(a.Code.size(), 7);
        // Upper-casing makes two codes that differ only in case count as a duplicate, which
        // matters because one look-up ignores case.
        codes.insert(a.Code.toUpper());
        if (!a.GUIDProduit.isEmpty())
            guids.insert(a.GUIDProduit);
        if (!a.ExtensionDossier.isEmpty())
            extensions.insert(a.ExtensionDossier);
    }
    EXPECT_EQ(codes.size(), NombreApplications);
    // Exactly one row may add nothing to the GUID set, and exactly three may add nothing to the
    // extensions.
    EXPECT_EQ(guids.size(), NombreApplications - 1);
    EXPECT_EQ(extensions.size(), NombreApplications - 3);

    const auto &ordre = OrdreInstallation();
    EXPECT_EQ(ordre[0], "ZELS");
    EXPECT_EQ(ordre[1], "CZEL");
    // CZEL has a place in the install order but no catalogue row, which is why the loop below
    // starts at 2.
    EXPECT_EQ(RecupererIndiceApplication("CZEL"), -1);
    QSet<QString> produits;
    for (int i = 2; i < 14; ++i) {
        const int indice = RecupererIndiceApplication(ordre[i]);
        // This has to stop the test on failure, because the next line uses the value as an index.
        ASSERT_GE(indice, 0) << ordre[i].toStdString();
        EXPECT_FALSE(liste[indice].GUIDProduit.isEmpty());
        produits.insert(ordre[i]);
    }
    // Indices 2 to 13 make twelve entries; twelve distinct codes mean that none is repeated.
    EXPECT_EQ(produits.size(), 12);
}

TEST(Catalogue, LookUpsAndTheRunningApplication)
{
    // The two look-ups differ in case handling and in their answer for a missing code: the first
    // is exact and gives -1, the second ignores case and gives 0xFFFF. Callers must test for the
    // right one.
    EXPECT_EQ(RecupererIndiceApplication("ZELS"), 20);
    EXPECT_EQ(RecupererIndiceApplication("zels"), -1);
    EXPECT_EQ(RecupererIndiceCodeApplication("zels"), 20);
    EXPECT_EQ(RecupererIndiceCodeApplication("nope"), 0xFFFF);

    EXPECT_EQ(RecupererIndiceApplicationCourante(), 0xFFFF);
    EXPECT_EQ(RecupererExtensionDossier(-1), "");
    IdentiteApplication().CodeApplication = "zcpt";
    // The lower-case code still resolves to row 0, so the running application is found without
    // regard to case.
    EXPECT_EQ(RecupererIndiceApplicationCourante(), 0);
    EXPECT_TRUE(EstApplication(0));
    EXPECT_FALSE(EstApplication(1));
    // Indices outside the catalogue give false here, as does -1, although -1 means the running
    // application in the extension look-up below.
    EXPECT_FALSE(EstApplication(27));
    EXPECT_FALSE(EstApplication(-1));
    // With -1 the extension is that of the running application, here row 0 and therefore "zcp";
    // the filter below uses the same extension.
    EXPECT_EQ(RecupererExtensionDossier(-1), "zcp");
    EXPECT_EQ(RecupererExtensionDossier(1), "zrv");
    EXPECT_EQ(RecupererExtensionDossier(40), "");
    EXPECT_EQ(RecupererFiltreFichier("Dossiers"), "Dossiers (*.zcp)|*.zcp");
    // The key is the row's internal name plus a backslash: "ZELS" leads to row 20 and so to
    // "ZELSuite\\".
    EXPECT_EQ(RecupererCleApplication("ZELS"), "ZELSuite\\");
    EXPECT_EQ(RecupererCleApplication("zels"), "");
    // These tests have no fixture, so the identity must be cleared by hand.
    IdentiteApplication() = {};
}

TEST_F(Dossiers, AppExeIsWrittenOnlyWhenItDiffers)
{
    MettreAJourAppExe("ZELSuite");
    TPersoRegistry registre;
    ASSERT_TRUE(registre.OpenKeyReadOnly("\\Software\\ZEL\\ZELSuite"));
    EXPECT_EQ(registre.ReadString("AppExe"), RecupererRepertoireExe());
    const QString hive = qEnvironmentVariable("ZEL_REGISTRY_HKCU");
    const QDateTime avant = QFileInfo(hive).lastModified();
    // Despite its name, this holds the metadata change time. It would also expose a rewrite that
    // put the old modification time back.
    const auto inode = QFileInfo(hive).fileTime(QFile::FileMetadataChangeTime);
    MettreAJourAppExe("ZELSuite");
    EXPECT_EQ(QFileInfo(hive).lastModified(), avant);
    EXPECT_EQ(QFileInfo(hive).fileTime(QFile::FileMetadataChangeTime), inode) << "nothing was rewritten";
    EXPECT_EQ(RecupererRepertoireInstallation("ZELS"), RecupererRepertoireExe());
}

TEST_F(Dossiers, InstallFolderFallsBackToTheWindowsFolderIni)
{
    EXPECT_EQ(RecupererRepertoireInstallation("ZELS"), "");
    EXPECT_FALSE(SuiteInstallee());
    EXPECT_EQ(RecupererFichierIniWindows("ZELS"), fBase + "Windows/zelZELS.ini");
    // The file name is "zel", the code and ".ini", and the folder is read from RepertoireInstall.
    ecrire(fBase + "Windows/zelZELS.ini", "[Repertoire]\r\nRepertoireInstall=" + (fBase + "Suite/").toUtf8() + "\r\n");
    EXPECT_EQ(RecupererRepertoireInstallation("ZELS"), fBase + "Suite/");
    // Knowing the folder is not enough: the suite counts as installed only once ZELSuite.exe
    // exists there. An empty file will do, so presence is tested and not content.
    EXPECT_FALSE(SuiteInstallee());
    ecrire(fBase + "Suite/ZELSuite.exe");
    EXPECT_TRUE(SuiteInstallee());
}

TEST_F(Dossiers, DataFolderIsBesideTheProgramOrWhereTheIniRedirects)
{
    const QString rep = fBase + "Apps/ZELCompta/";
    QDir().mkpath(rep);
    // The first argument selects the program's own data folder with 0 and the shared one with 1.
    EXPECT_EQ(CalculerRepertoireDonnees(0, rep, "ZELCompta"), rep);
    EXPECT_EQ(RecupererModeRepertoireDonnees(rep, "ZELCompta"), 2);

    // The redirection names an INI file, and the data folder is the directory part of that path.
    // %USERNAME% is replaced by the current user's name along the way.
    ecrire(rep + "ZELCompta.ini", "[Repertoire]\r\nApplication=" + (fBase + "Data/%USERNAME%/ZELCompta.ini").toUtf8() + "\r\n");
    const QString attendu = fBase + "Data/" + GetNomUtilisateur() + "/";
    EXPECT_EQ(CalculerRepertoireDonnees(0, rep, "ZELCompta"), attendu);
    // Nothing in the test creates this directory, so the calculation itself must have done it.
    EXPECT_TRUE(QFileInfo(attendu).isDir());
    // The modes seen in these tests are 2 for data beside the program, 1 for an INI redirection
    // and 0 for a shared Commun folder.
    EXPECT_EQ(RecupererModeRepertoireDonnees(rep, "ZELCompta"), 1);
}

TEST_F(Dossiers, SharedDataFolderIsCommunUnlessItIsADevelopmentTree)
{
    const QString rep = fBase + "Install/ZELCompta/";
    QDir().mkpath(rep);
    EXPECT_FALSE(EstDispositionPartagee(rep));
    // The path is worked out from the parent folder even though Commun does not exist yet; only
    // the directory made next turns the layout into a shared one.
    EXPECT_EQ(RecupererRepertoireCommun(rep), fBase + "Install/Commun/");
    QDir().mkpath(fBase + "Install/Commun");
    EXPECT_TRUE(EstDispositionPartagee(rep));
    EXPECT_EQ(CalculerRepertoireDonnees(1, rep, "ZELCompta"), fBase + "Install/Commun/");
    EXPECT_EQ(RecupererModeRepertoireDonnees(rep, "ZELCompta"), 0);

    // This source file inside Commun marks a development tree, so shared data falls back to the
    // program's own folder.
    ecrire(fBase + "Install/Commun/Quorlin/GlobalAppQuorlin.cpp");
    EXPECT_FALSE(EstDispositionPartagee(rep));
    EXPECT_EQ(CalculerRepertoireDonnees(1, rep, "ZELCompta"), rep);
    EXPECT_FALSE(EstDispositionPartagee(fBase + "missing/"));
}

TEST_F(Dossiers, SharedDataInTheCommonApplicationData)
{
    const QString rep = fBase + "Apps/ZELPaie/";
    const QString partage = fBase + "ProgramData/ZEL/ZELPaie/ZELPaie.ini";
    ecrire(rep + "ZELPaie.ini", "[Repertoire]\r\nApplication=" + partage.toUtf8() + "\r\n");
    // The shared folder is the Commun sibling of the redirected folder: ProgramData/ZEL/ZELPaie/
    // gives ProgramData/ZEL/Commun/.
    EXPECT_EQ(CalculerRepertoireDonnees(1, rep, "ZELPaie"), fBase + "ProgramData/ZEL/Commun/");
    EXPECT_EQ(CalculerRepertoireDonnees(0, rep, "ZELPaie"), fBase + "ProgramData/ZEL/ZELPaie/");
}

TEST_F(Dossiers, VirtualStoreCopyIsReadWhenTheIniBesideTheProgramDoesNotRedirect)
{
    const QString rep = fBase + "Program Files/ZEL/ZELBilan/";
    const QString vs = RecupererDossierVirtualStore(rep);
    // The whole program path, with its leading slash, is appended to VirtualStore.
    EXPECT_EQ(vs, fBase + "Local/VirtualStore" + rep);
    // This INI points to its own folder, which does not count as a redirection, so the
    // virtual-store copy decides.
    ecrire(rep + "ZELBilan.ini", "[Repertoire]\r\nApplication=" + (rep + "ZELBilan.ini").toUtf8() + "\r\n");
    ecrire(vs + "ZELBilan.ini", "[Repertoire]\r\nApplication=" + (fBase + "Redirige/ZELBilan.ini").toUtf8() + "\r\n");
    EXPECT_EQ(CalculerRepertoireDonnees(0, rep, "ZELBilan"), fBase + "Redirige/");
    EXPECT_TRUE(QFileInfo::exists(vs + "ZELBilan.ini")) << "renamed to its old name and back";
    EXPECT_FALSE(QFileInfo::exists(vs + "oldZELBilan.ini"));

    // An INI beside the program that redirects keeps the virtual-store copy aside.
    ecrire(rep + "ZELBilan.ini", "[Repertoire]\r\nApplication=" + (fBase + "Ailleurs/ZELBilan.ini").toUtf8() + "\r\n");
    EXPECT_EQ(CalculerRepertoireDonnees(0, rep, "ZELBilan"), fBase + "Ailleurs/");
    // The copy now stays under its "old" name, whereas the previous calculation had put it back.
    EXPECT_TRUE(QFileInfo::exists(vs + "oldZELBilan.ini"));
}

TEST_F(Dossiers, CachedDataFolderAndBackupRoot)
{
    const QString premier = RecupererRepertoireDonnees();
    EXPECT_EQ(premier, RecupererRepertoireExe());
    // The second call has to return the same folder as the first, whose result is cached.
    EXPECT_EQ(RecupererRepertoireDonnees(), premier);
    IdentiteApplication().NomApplication = "ZELSuiteInstall";
    // The backup root is built from the temporary folder, "ZEL" and the application name set just
    // above.
    EXPECT_EQ(RecupererRepertoireSauvegarde(), RecupererRepertoireTemp() + "ZEL/ZELSuiteInstall/");
}
