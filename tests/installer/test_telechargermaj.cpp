/*
 * Checks the static helpers of the download thread one by one, without starting a thread or a
 * server. Two tests work on path strings alone: where a delivered file is stored or found, and
 * which destination and name pairs are accepted. The other two use real files in the sandbox,
 * changing them step by step so that each call meets a different state. The order of steps inside
 * those tests therefore matters.
 */
#include "installer/TelechargerMAJ.h"
#include "platform/rtl/LastError.h"
#include "tests/support/fake_update_server.h"
#include "tests/support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(TelechargerMAJ, DownloadAndSourceLayouts)
{
    // The marker <EXE> becomes a folder named EXE in the download layout but vanishes from the
    // source layout. For "<EXE>\Aide" that leaves the backslash behind it, hence the double slash
    // in "/src/ZCPT//Aide/a.chm". A name ending in a backslash stands for a folder and keeps its
    // final slash.
    const struct { const char *destination; const char *nom; const char *temp; const char *source; } cas[] = {
        {"<EXE>\\Aide", "a.chm", "/dl/ZCPT/EXE/Aide/a.chm", "/src/ZCPT//Aide/a.chm"},
        {"<EXE>", "b.exe", "/dl/ZCPT/EXE/b.exe", "/src/ZCPT/b.exe"},
        {"", "c.ini", "/dl/ZCPT/c.ini", "/src/ZCPT/c.ini"},
        {"Modeles", "Lettres\\", "/dl/ZCPT/Modeles/Lettres/", "/src/ZCPT/Modeles/Lettres/"},
    };
    for (const auto &c : cas) {
        EXPECT_EQ(TTelechargeMAJThread::CheminFichierTemp("ZCPT", c.nom, "/dl", c.destination), QString::fromUtf8(c.temp));
        EXPECT_EQ(TTelechargeMAJThread::CheminFichierSource("ZCPT", c.nom, "/src/", c.destination), QString::fromUtf8(c.source));
    }
}

TEST(TelechargerMAJ, ServerPathsThatLeaveTheirFolderAreRefused)
{
    // Destination and name are judged together, with both slash styles. Parent steps, drive
    // letters, share paths and absolute names are refused wherever they appear. "a..b.exe" passes
    // because its dots are part of a name and not a path component of their own.
    const struct { const char *destination; const char *nom; bool accepte; } cas[] = {
        {"<EXE>\\Aide", "a.chm", true},
        {"<APPDATA>", "Sous\\b.ini", true},
        {"<EXE>\\..\\..", "a.exe", false},
        {"<EXE>", "..\\a.exe", false},
        {"..", "a.exe", false},
        {"<EXE>\\Aide", "x/../../a.exe", false},
        {"C:\\Windows", "a.exe", false},
        {"<EXE>\\\\\\\\serveur\\partage", "a.exe", false},
        {"\\\\serveur\\partage", "a.exe", false},
        {"<EXE>", "/etc/passwd", false},
        {"<EXE>", "D:a.exe", false},
        {"<EXE>", "a..b.exe", true},
    };
    for (const auto &c : cas)
        EXPECT_EQ(TTelechargeMAJThread::CheminLivraisonAccepte(c.destination, c.nom), c.accepte) << c.destination << " " << c.nom;
}

TEST(TelechargerMAJ, SourceCheckDetails)
{
    const QString dossier = zeltest::SandboxRoot() + "/details";
    QDir().mkpath(dossier);
    const QString source = dossier + "/b.bin";
    TFichierMAJ f(1, 1, "b.bin", "<EXE>", "");
    // The expected size is 4 and the expected sum is that of "BBBB". The file then goes from
    // absent, to 3 bytes, to the right 4 bytes, so each call gets past one more check.
    f.SetTailleFichier(4);
    f.SetCleControle(zeltest::FakeUpdateServer::Md5Hex("BBBB"));
    EXPECT_EQ(TTelechargeMAJThread::DetailErreurSource(f, source), "\r\nLe fichier source (" + source + ") n'existe pas.");
    QFile fichier(source);
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    fichier.write("BBB");
    fichier.close();
    EXPECT_EQ(TTelechargeMAJThread::DetailErreurSource(f, source),
              "\r\nTaille du fichier source (" + source + ") fausse. Attendue : 4 Trouvée : 3");
    // Truncate empties the three bytes first, so the file ends up with exactly four.
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly | QIODevice::Truncate));
    fichier.write("BBBB");
    fichier.close();
    // Existence, size and sum all agree now, so no specific cause is left to report.
    EXPECT_EQ(TTelechargeMAJThread::DetailErreurSource(f, source), u"\r\nErreur inconnue.");
    f.SetCleControle(f.CleControle().toUpper()); // compared exactly
    EXPECT_TRUE(TTelechargeMAJThread::DetailErreurSource(f, source).startsWith("\r\nHash du fichier source (" + source + ") faux. Attendu : "));
}

TEST(TelechargerMAJ, FileDatesAndCopies)
{
    const QString dossier = zeltest::SandboxRoot() + "/dates";
    QDir().mkpath(dossier);
    const QString chemin = dossier + "/f.bin";
    QFile fichier(chemin);
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    fichier.write("x");
    fichier.close();

    // Odd seconds fall to the even second below, as a DOS time keeps them.
    TTelechargeMAJThread::AppliquerDatesFichier(chemin, rtl::EncodeDateTime(2025, 6, 15, 13, 5, 7, 900));
    // 13:05:07.900 becomes 13:05:06: the milliseconds are dropped and the odd second is rounded
    // down.
    EXPECT_EQ(QFileInfo(chemin).lastModified(), QDateTime(QDate(2025, 6, 15), QTime(13, 5, 6)));
    const QDateTime avant = QFileInfo(chemin).lastModified();
    // A date of 0 means no date, and the file keeps the one it has.
    TTelechargeMAJThread::AppliquerDatesFichier(chemin, 0);
    EXPECT_EQ(QFileInfo(chemin).lastModified(), avant);
    // A missing file is neither an error nor created by the attempt to date it.
    EXPECT_NO_THROW(TTelechargeMAJThread::AppliquerDatesFichier(dossier + "/absent", 45000));
    EXPECT_FALSE(QFileInfo::exists(dossier + "/absent"));

    // None of a, b or c exists yet; the copy has to make all three levels.
    EXPECT_TRUE(TTelechargeMAJThread::CopierAvecDossiers(chemin, dossier + "/a/b/c/f.bin"));
    EXPECT_TRUE(QFileInfo::exists(dossier + "/a/b/c/f.bin"));
    EXPECT_FALSE(TTelechargeMAJThread::CopierAvecDossiers(dossier + "/absent", dossier + "/a/g.bin"));
    // Read directly after the failing call, before another one can replace the code.
    EXPECT_EQ(rtl::GetLastError(), rtl::ERROR_FILE_NOT_FOUND);
    // A folder that cannot be made: a file stands in its way.
    EXPECT_FALSE(TTelechargeMAJThread::CopierAvecDossiers(chemin, chemin + "/dessous/f.bin"));
}
