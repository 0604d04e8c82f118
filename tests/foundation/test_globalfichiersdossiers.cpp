/*
 * Checks the file and folder helpers against a real file system, inside a sandbox that is emptied
 * for the folder a test asks for. Path builders are compared as plain strings, while copies,
 * deletions, locks and checksums are judged by their result, the files left behind and the last
 * error code. Message boxes go to a recorder installed by the fixture, so a test can count
 * warnings and read their text. Some helpers signal failure by returning false and leaving an
 * error code, others by throwing, and both ways are covered.
 */
#include "foundation/GlobalFichiersDossiers.h"

#include "platform/rtl/Application.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/LastError.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Streams.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/expect_raises.h"
#include "tests/support/sandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The returned path ends with a slash, so callers can append a file name directly. Asking twice
// for the same name wipes the first content.
QString dossier(const QString &name)
{
    const QString path = zeltest::SandboxRoot() + "/fichiers/" + name + "/";
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

// Missing parent folders are created first, so a nested name such as sub/unins001.EXE needs no
// other preparation.
void ecrire(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Sorted because the order in which a directory is listed depends on the file system.
QStringList contenu(rtl::TStringList &liste)
{
    QStringList out;
    for (int i = 0; i < liste.Count(); ++i)
        out << liste[i];
    out.sort();
    return out;
}

class Fichiers : public ::testing::Test {
protected:
    // The application object is global, so the title set here is undone by the Reset in TearDown.
    void SetUp() override { rtl::Application().SetTitle("ZEL Suite Install"); }
    void TearDown() override { rtl::Application().Reset(); }
    zeltest::RecordingUiServices ui;
    rtl::ScopedUiServices scoped{ui};
};

} // namespace

TEST(Chemins, NamesAndPathsAreBuiltAsTheRoutinesSay)
{
    // Empty input stays empty: adding a slash would turn it into the root folder.
    EXPECT_EQ(AjouterAntiSlash(""), "");
    EXPECT_EQ(AjouterAntiSlash("/"), "/");
    EXPECT_EQ(AjouterAntiSlash("/opt/ZEL"), "/opt/ZEL/");
    EXPECT_EQ(AjouterPointExtension(""), "");
    EXPECT_EQ(AjouterPointExtension("ini"), ".ini");
    EXPECT_EQ(AjouterPointExtension(".ini"), ".ini");
    EXPECT_EQ(ConstruireNomFichier("/d", "App", "ini"), "/d/App.ini");
    EXPECT_EQ(ConstruireNomFichier("/d/", "App", ".ini"), "/d/App.ini");
    EXPECT_EQ(ConstruireNomFichier("", "App", ""), "App");
    EXPECT_EQ(ConstruireChemin("/a", "ZEL/logs"), "/a/ZEL/logs");
    EXPECT_EQ(SupprimerExtension("abc"), "abc");
    // Just the last extension goes, so a name with several dots keeps the others.
    EXPECT_EQ(SupprimerExtension("a.b.c"), "a.b");
    EXPECT_EQ(ExtraireNomSansExtension("x.txt"), "x");
    EXPECT_EQ(ExtensionMajuscule("/d.x/file.lzel"), "LZEL");
    // The dot belongs to the folder, not to the file, so there is no extension.
    EXPECT_EQ(ExtensionMajuscule("/d.x/file"), "");
    EXPECT_EQ(AjouterSuffixeFichier("a.txt", "_X"), "a_X.txt");
    EXPECT_EQ(AjouterSuffixeFichier("/d.x/a", "_X"), "/d.x/a_X");
}

TEST(Chemins, TemporaryNamesAreUnpredictableAbsentAndPrivate)
{
    const QString a = NomFichierTemporaire("ZEL_");
    const QString b = NomFichierTemporaire("ZEL_");
    const QString temp = RecupererRepertoireTemp();
    ASSERT_FALSE(temp.isEmpty());
    EXPECT_TRUE(temp.endsWith('/'));
    EXPECT_TRUE(a.startsWith(temp + "ZEL_"));
    EXPECT_NE(a, b);
    // The call gives a name and creates no file; creating it is left to the caller.
    EXPECT_FALSE(QFileInfo::exists(a));
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(temp).constData(), &st), 0);
    // Read, write and search for the owner and nothing for others, checked on the folder itself.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());
}

TEST_F(Fichiers, ListingAppendsAndWarnsOnABadFolder)
{
    const QString d = dossier("liste");
    ecrire(d + "unins000.exe", "x");
    ecrire(d + "sub/unins001.EXE", "x");
    ecrire(d + "other.exe", "x");
    rtl::TStringList liste;
    liste.Add("déjà là");
    // The pattern ignores case, since unins*.exe also finds unins001.EXE. With these flags the
    // subfolder is searched, names come back relative to the folder, and the item already in the
    // list stays.
    EXPECT_TRUE(ListerFichiers(d, liste, "unins*.exe", true, false, true));
    EXPECT_EQ(contenu(liste), QStringList({"déjà là", "sub/unins001.EXE", "unins000.exe"}));

    rtl::TStringList dossiers;
    EXPECT_TRUE(ListerRepertoires(d, dossiers, "*", false, true, false));
    // Here the names come back with the full path, unlike in the call above.
    EXPECT_EQ(contenu(dossiers), QStringList({d + "sub"}));
    rtl::TStringList vide;
    EXPECT_FALSE(ListerFichiers(d, vide, "*.none", true, true, true));
    EXPECT_TRUE(ui.Boxes().isEmpty()) << "an empty result is no error";

    EXPECT_FALSE(ListerFichiers(d + "missing", vide, "*", false, false, true));
    ASSERT_EQ(ui.Boxes().size(), 1);
    EXPECT_EQ(ui.Boxes()[0].text, "Répertoire incorrect !");
    EXPECT_EQ(ui.Boxes()[0].flags, 48u);
    // The same bad folder with the last flag false still returns false but shows no box, so the
    // count stays at one.
    EXPECT_FALSE(ListerFichiers(d + "missing", vide, "*", false, false, false));
    EXPECT_EQ(ui.Boxes().size(), 1);
}

TEST_F(Fichiers, CopyDeleteAndTildeCopies)
{
    const QString d = dossier("copie");
    ecrire(d + "a.txt", "contenu");
    // Both missing target levels are created, and the extension is given without its dot.
    EXPECT_TRUE(CopierFichierVersRepertoire(d, d + "cible/profond", "a", "txt"));
    EXPECT_EQ(TailleFichier(d + "cible/profond/a.txt"), 7);
    // The copy keeps the source's date instead of taking the time of copying.
    EXPECT_EQ(DateFichier(d + "a.txt"), DateFichier(d + "cible/profond/a.txt"));
    EXPECT_FALSE(CopierFichier(d + "absent.txt", d + "b.txt"));
    EXPECT_EQ(rtl::GetLastError(), rtl::ERROR_FILE_NOT_FOUND);

    // A missing source counts as success, so saving a file for the first time needs no special
    // case.
    EXPECT_TRUE(SauvegarderFichierTilde(d + "absent.txt", true));
    EXPECT_FALSE(QFileInfo::exists(d + "absent.txt~"));
    ecrire(d + "a.txt~", "ancienne copie");
    EXPECT_TRUE(SauvegarderFichierTilde(d + "a.txt", false));
    // The older copy held 14 bytes and the new content 7, so the size proves that it was replaced.
    EXPECT_EQ(TailleFichier(d + "a.txt~"), 7);
    // With true the original goes away and only the tilde copy is left, as in a move.
    EXPECT_TRUE(SauvegarderFichierTilde(d + "a.txt", true));
    EXPECT_FALSE(QFileInfo::exists(d + "a.txt"));
    EXPECT_EQ(TailleFichier(d + "a.txt~"), 7);

    EXPECT_TRUE(SupprimerFichier(d + "a.txt~", false));
    EXPECT_FALSE(SupprimerFichier(d + "a.txt~", false));
    EXPECT_EQ(rtl::GetLastError(), rtl::ERROR_FILE_NOT_FOUND);
    ecrire(d + "corbeille.txt", "à garder");
    EXPECT_TRUE(SupprimerFichier(d + "corbeille.txt", true));
    // The deleted file must turn up in the desktop trash under XDG_DATA_HOME, which has to be set
    // in the environment.
    EXPECT_TRUE(QFileInfo::exists(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files/corbeille.txt"));

    // The folder still holds profond/a.txt, so the removal has to be recursive.
    EXPECT_TRUE(SupprimerRepertoire(d + "cible"));
    EXPECT_FALSE(QFileInfo::exists(d + "cible"));
    EXPECT_FALSE(SupprimerRepertoire(d + "cible"));
    EXPECT_EQ(rtl::GetLastError(), rtl::ERROR_PATH_NOT_FOUND);
    // A date has no spare value to signal failure, so a missing path throws instead of leaving an
    // error code.
    EXPECT_THROW(DateFichier(d + "cible"), rtl::EInOutError);
    EXPECT_TRUE(RaisesWithMessage<rtl::EInOutError>([&] { DateFichier(d + "x"); }, "Lecture imposible de : " + d + "x"));
}

TEST_F(Fichiers, FailuresLeaveTheWindowsCodeOfTheirCause)
{
    const QString d = dossier("erreurs");
    ecrire(d + "a.txt", "x");
    // A single name of 300 characters exceeds the 255 bytes that common Linux file systems allow.
    const QString tropLong = d + QString(300, 'n') + "/b.txt";
    // Read as a C string this would end at a.txt, an existing file; the calls must refuse it
    // rather than act on that file.
    const QString avecNul = d + "a.txt" + QChar(0) + "suite";
    struct Row {
        const char *what;
        std::function<bool()> call;
        rtl::DWORD code;
    } rows[] = {
        {"copy to a name too long", [&] { return CopierFichier(d + "a.txt", tropLong); }, rtl::ERROR_BUFFER_OVERFLOW},
        {"delete a folder name too long", [&] { return SupprimerRepertoire(tropLong); }, rtl::ERROR_BUFFER_OVERFLOW},
        {"copy to a missing folder", [&] { return CopierFichier(d + "a.txt", d + "x/y/b.txt"); }, rtl::ERROR_PATH_NOT_FOUND},
        {"delete a name with a NUL", [&] { return SupprimerFichier(avecNul, false); }, rtl::ERROR_INVALID_NAME},
        {"copy over a name with a NUL", [&] { return CopierFichier(d + "a.txt", avecNul); }, rtl::ERROR_INVALID_NAME},
        {"delete a folder with a NUL", [&] { return SupprimerRepertoire(d + QChar(0)); }, rtl::ERROR_INVALID_NAME},
    };
    for (const Row &r : rows) {
        // Cleared before the call so that a code left by the previous row cannot pass for this
        // one.
        rtl::SetLastError(0);
        EXPECT_FALSE(r.call()) << r.what;
        EXPECT_EQ(rtl::GetLastError(), r.code) << r.what;
    }
    EXPECT_TRUE(QFileInfo::exists(d + "a.txt")) << "a NUL never shortens the path to a real file";
    EXPECT_TRUE(QFileInfo::exists(d));
}

TEST_F(Fichiers, LockedAndInUseWarnings)
{
    const QString d = dossier("verrou");
    ecrire(d + "doc.zcp", "x");
    EXPECT_FALSE(VerifierDossierVerrouille(d + "doc.zcp", true));
    // Without write permission the file counts as locked; the mode is put back further down
    // because the next part opens it for writing.
    chmod(QFile::encodeName(d + "doc.zcp").constData(), 0444);
    EXPECT_TRUE(VerifierDossierVerrouille(d + "doc.zcp", true));
    EXPECT_FALSE(VerifierDossierVerrouille(d + "absent.zcp", true));
    // A single box: neither the writable file nor the missing one gave a warning.
    ASSERT_EQ(ui.Boxes().size(), 1);
    EXPECT_EQ(ui.Boxes()[0].text, "ATTENTION ! Le dossier \"doc.zcp\" est verrouillé.\r\n"
                                  "Vous ne pourrez pas enregistrer vos modifications !");
    chmod(QFile::encodeName(d + "doc.zcp").constData(), 0644);
    ui.Clear();

    EXPECT_TRUE(AvertirFichierUtilise(d + "doc.zcp", true));
    EXPECT_FALSE(AvertirFichierUtilise(d + "absent.zcp", true));
    {
        // Stands for another program holding the file; the inner block ends its hold.
        rtl::TFileStream autre(d + "doc.zcp", rtl::fmOpenReadWrite | rtl::fmShareDenyWrite);
        // The third argument names a file the caller itself has open. The answer is still false,
        // but no box appears.
        EXPECT_FALSE(AvertirFichierUtilise(d + "doc.zcp", true, d + "doc.zcp"));
        EXPECT_TRUE(ui.Boxes().isEmpty()) << "the caller's own file is not reported";
        EXPECT_FALSE(AvertirFichierUtilise(d + "doc.zcp", true));
    }
    ASSERT_EQ(ui.Boxes().size(), 1);
    EXPECT_EQ(ui.Boxes()[0].text,
              "ATTENTION ! Le fichier \"" + d + "doc.zcp\" est peut-être déjà en cours d'utilisation !");
    // True again once the other handle is closed, so true means that the file can be used.
    EXPECT_TRUE(AvertirFichierUtilise(d + "doc.zcp", true));
}

TEST(Md5, FilesAndStreamsOverManyBlocks)
{
    const QString d = dossier("md5");
    // A million bytes make exactly 15625 blocks of 64, so the padding has to go into a block of
    // its own.
    ecrire(d + "million.bin", QByteArray(1000000, 'a'));
    EXPECT_EQ(CalculerMD5Fichier(d + "million.bin"), "7707d6ae4e027c70eea2a935c2296f21");
    EXPECT_THROW(CalculerMD5Fichier(d + "absent.bin"), rtl::EFOpenError);

    rtl::TMemoryStream flux(QByteArray("xxmessage digest"));
    // The sum starts at the current position: the two leading x are skipped and just "message
    // digest" is hashed.
    flux.SetPosition(2);
    EXPECT_EQ(CalculerMD5Flux(&flux), "f96b697d7cb7938d525a2f31aaf161d0");
    EXPECT_EQ(flux.Position(), flux.Size());
    EXPECT_EQ(CalculerMD5Flux(nullptr), "");
}

TEST(VerifierFichier, SizeAndSumMustBothMatch)
{
    const QString d = dossier("verif");
    ecrire(d + "a.bin", "a");
    const QString sum = "0cc175b9c0f1b6a831c399e269772661";
    struct Row {
        QString file;
        // Signed, so that a negative size can be given and refused.
        std::int64_t size;
        QString md5;
        bool ok;
    } rows[] = {
        {d + "a.bin", 1, sum, true},
        {d + "a.bin", 1, sum.toUpper(), false},  // compared exactly
        {d + "a.bin", 2, sum, false},
        {d + "absent.bin", 0, "", true},          // size 0: a deletion entry
        {d + "absent.bin", 1, sum, false},
        {d + "a.bin", -1, sum, false},            // a negative size is refused
    };
    for (const Row &r : rows)
        EXPECT_EQ(VerifierFichier(r.file, r.size, r.md5), r.ok) << r.size << " " << r.md5.toStdString();
}

TEST(TailleFichier, SizesAreSixtyFourBit)
{
    const QString d = dossier("grand");
    const QString f = d + "sparse.bin";
    ecrire(f, "");
    // 3221225472 bytes, above the signed 32-bit maximum of 2147483647. truncate extends the file
    // without writing that much data.
    const std::int64_t three = 3LL * 1024 * 1024 * 1024;
    ASSERT_EQ(truncate(QFile::encodeName(f).constData(), three), 0);
    EXPECT_EQ(TailleFichier(f), three);
    EXPECT_EQ(TailleFichier(d + "absent"), 0);
    // The size minus 2^32 is -1073741824, which is what the real size would become in a signed
    // 32-bit integer.
    EXPECT_FALSE(VerifierFichier(f, three - (1LL << 32), ""));
}

TEST(Dossiers, SystemFoldersComeFromTheSpecialFoldersTable)
{
    const QString root = qEnvironmentVariable("ZEL_SYSTEM_ROOT");
    EXPECT_EQ(RecupererRepertoireWindows(), root + "/etc");
    EXPECT_EQ(RecupererRepertoireSysteme(), root + "/usr/lib");
    EXPECT_EQ(RecupererRepertoireSpecial(0x26), root + "/opt");
    EXPECT_EQ(RecupererRepertoireSpecial(5), qEnvironmentVariable("HOME") + "/Documents");
    // 150 characters do not fit in the 144, and the result is empty rather than a cut path.
    qputenv("ZEL_WINDOWS_DIR", QByteArray(150, 'w'));
    EXPECT_EQ(RecupererRepertoireWindows(), "") << "the 144-character buffer is kept";
    // The environment belongs to the process, so leaving the variable set would affect later
    // calls.
    qunsetenv("ZEL_WINDOWS_DIR");
    EXPECT_EQ(RecupererRepertoireExe(), QFileInfo(QCoreApplication::applicationFilePath()).absolutePath() + "/");
    EXPECT_FALSE(GetNomUtilisateur().isEmpty());
}
