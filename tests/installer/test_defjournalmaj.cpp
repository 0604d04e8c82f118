/*
 * Checks the installer's journal: the layout of a line, the choice of the monthly file, and what
 * happens when the file is shared, moved, deleted or cannot be created. The tests write with
 * EcrireJournal and read the result back from disk through Lignes. The path lives in the global
 * FichierJournal: empty, it is filled in on the next line written, then kept. Tests that set it
 * therefore clear it at the end, or the following one would write to their file.
 */
#include "installer/DefJournalMAJ.h"
#include "platform/rtl/Codec.h"
#include "platform/rtl/Streams.h"
#include "tests/support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// Splits the file at its CR LF ends. The last pair is cut off first, as it would otherwise yield
// an empty extra line and upset the counts in the tests.
QStringList Lignes(const QString &fichier)
{
    QString texte = rtl::AnsiDecode(rtl::ReadWholeFile(fichier));
    EXPECT_TRUE(texte.endsWith("\r\n"));
    texte.chop(2);
    return texte.split("\r\n");
}

} // namespace

TEST(DefJournalMAJ, LineFormat)
{
    // The fields are date, kind of operation, outcome (-1 for success, 0 for failure), product
    // code, configuration and text. Milliseconds are padded, so 7 is written 007. A semicolon in
    // the text is not escaped, as "a;b" shows; a reader must take everything after the fifth one
    // as text.
    const rtl::TDateTime date = rtl::EncodeDateTime(2026, 1, 31, 23, 59, 58, 7);
    EXPECT_EQ(FormaterLigneJournal(ojTelechargement, true, "ZCPT", -1, "Mise à jour prête", date),
              u"2026/01/31-23:59:58:007;1;-1;ZCPT;-1;Mise à jour prête");
    EXPECT_EQ(FormaterLigneJournal(ojDeploiement, false, "ZREV", 12, "a;b", date), u"2026/01/31-23:59:58:007;2;0;ZREV;12;a;b");
}

TEST(DefJournalMAJ, MonthFileChosenOnFirstLineAndKept)
{
    // An empty path makes the first line choose the file, from the month the clock gives then.
    FichierJournal.clear();
    {
        rtl::ScopedClock horloge([] { return QDateTime(QDate(2026, 1, 31), QTime(23, 59, 0)); });
        QFile::remove(FichierJournalMois()); // the data folder outlives the sandbox
        EcrireJournal(ojRecherche, true, "ZCPT", -1, "premier");
    }
    EXPECT_EQ(QFileInfo(FichierJournal).fileName(), u"2026-01.log");
    EXPECT_TRUE(FichierJournal.contains("/Journaux/"));
    {
        // The clock is now in February, yet the line goes to the January file, because the path
        // has already been chosen.
        rtl::ScopedClock horloge([] { return QDateTime(QDate(2026, 2, 1), QTime(0, 0, 1)); });
        EcrireJournal(ojRecherche, false, "ZCPT", -1, "ligne 1 é\r\nligne 2");
    }
    const QStringList lignes = Lignes(FichierJournal);
    // Two entries but three lines: a line break inside a text is written as it is, and the
    // continuation carries no date or fields.
    ASSERT_EQ(lignes.size(), 3);
    EXPECT_EQ(lignes[0], u"2026/01/31-23:59:00:000;0;-1;ZCPT;-1;premier");
    EXPECT_EQ(lignes[1], u"2026/02/01-00:00:01:000;0;0;ZCPT;-1;ligne 1 é");
    EXPECT_EQ(lignes[2], u"ligne 2");
    // ANSI on disk: "é" is one byte.
    EXPECT_TRUE(rtl::ReadWholeFile(FichierJournal).contains("ligne 1 \xe9\r\n"));
    FichierJournal.clear();
}

TEST(DefJournalMAJ, UnwritableFolderLosesTheLineSilently)
{
    // An ordinary file stands where a folder is needed, so "Journaux" cannot be created under it,
    // even by root. Losing the line must not stop the installation.
    const QString bloque = zeltest::SandboxRoot() + "/fichier-ordinaire";
    QFile f(bloque);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    FichierJournal = bloque + "/Journaux/j.log";
    EXPECT_NO_THROW(EcrireJournal(ojRecherche, true, "ZCPT", -1, "perdue"));
    EXPECT_FALSE(QFileInfo::exists(FichierJournal));
    FichierJournal.clear();
}

TEST(DefJournalMAJ, ConcurrentLinesNeverInterleave)
{
    FichierJournal = zeltest::SandboxRoot() + "/concurrent/j.log";
    const QString longue(2000, u'x');
    std::vector<std::thread> threads;
    // The thread number is captured by value because the loop changes it while threads start. The
    // rest is shared by reference and outlives them thanks to the joins below.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i)
                EcrireJournal(ojTelechargement, true, QString::number(t), i, longue);
        });
    for (auto &t : threads)
        t.join();
    const QStringList lignes = Lignes(FichierJournal);
    // 4 threads of 50 lines. Two lines run together would show as a wrong count of lines or of
    // semicolons, as a whole one has exactly five.
    ASSERT_EQ(lignes.size(), 200);
    for (const QString &l : lignes)
        EXPECT_TRUE(l.endsWith(";" + longue) && l.count(u';') == 5) << l.left(60).toStdString();
    FichierJournal.clear();
}

// The journal stays open between lines, yet every line goes to the file that the path names
// at that moment: the chosen file changed, the file deleted, or moved aside by a rotation.
TEST(DefJournalMAJ, EachLineGoesToTheFileThePathNamesNow)
{
    const QString dossier = zeltest::SandboxRoot() + "/rotation";
    const QString premier = dossier + "/a.log", second = dossier + "/b.log", ancien = dossier + "/a.log.1";
    // Clears what an earlier run may have left, as old lines would spoil the counts at the end.
    QDir(dossier).removeRecursively();
    FichierJournal = premier;
    EcrireJournal(ojRecherche, true, "ZCPT", -1, "un");
    // Moves the file while the journal may still hold it open. Writing through the old handle
    // would put "deux" in a.log.1, which must end with "un" alone.
    ASSERT_TRUE(QFile::rename(premier, ancien));
    EcrireJournal(ojRecherche, true, "ZCPT", -1, "deux");
    FichierJournal = second;
    EcrireJournal(ojRecherche, true, "ZCPT", -1, "trois");
    FichierJournal = premier;
    ASSERT_TRUE(QFile::remove(premier));
    // The deleted file is created anew by "quatre", and "cinq" joins it. "deux" went with the
    // deleted file, so it appears in none of the three.
    EcrireJournal(ojRecherche, true, "ZCPT", -1, "quatre");
    EcrireJournal(ojRecherche, true, "ZCPT", -1, "cinq");

    const struct {
        QString fichier;
        QStringList fins;
    } attendus[] = {{ancien, {";un"}}, {second, {";trois"}}, {premier, {";quatre", ";cinq"}}};
    for (const auto &a : attendus) {
        const QStringList lignes = Lignes(a.fichier);
        ASSERT_EQ(lignes.size(), a.fins.size()) << a.fichier.toStdString();
        for (int i = 0; i < lignes.size(); ++i)
            EXPECT_TRUE(lignes[i].endsWith(a.fins[i])) << lignes[i].toStdString();
    }
    FichierJournal.clear();
}

// Another process (the updater program) appends to the same journal between two lines of
// this one: each line stays whole and in order, nothing is written over.
TEST(DefJournalMAJ, LinesOfAnotherWriterStayBetweenOurs)
{
    FichierJournal = zeltest::SandboxRoot() + "/partage/j.log";
    QFile::remove(FichierJournal);
    EcrireJournal(ojDeploiement, true, "ZCPT", 1, "avant");
    {
        QFile autre(FichierJournal);
        ASSERT_TRUE(autre.open(QIODevice::WriteOnly | QIODevice::Append));
        // The other writer's file closes at the end of this block, so its line is on disk before
        // "après" is appended.
        autre.write("ligne de l'autre programme\r\n");
    }
    EcrireJournal(ojDeploiement, true, "ZCPT", 1, "après");
    const QStringList lignes = Lignes(FichierJournal);
    ASSERT_EQ(lignes.size(), 3);
    EXPECT_TRUE(lignes[0].endsWith(";avant"));
    EXPECT_EQ(lignes[1], u"ligne de l'autre programme");
    EXPECT_TRUE(lignes[2].endsWith(u";après"));
    FichierJournal.clear();
}
