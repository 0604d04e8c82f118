#include "installer/DefJournalMAJ.h"
#include "platform/rtl/Codec.h"
#include "platform/rtl/Streams.h"
#include "tests/support/sandbox.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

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
    const rtl::TDateTime date = rtl::EncodeDateTime(2026, 1, 31, 23, 59, 58, 7);
    EXPECT_EQ(FormaterLigneJournal(ojTelechargement, true, "ZCPT", -1, "Mise à jour prête", date),
              u"2026/01/31-23:59:58:007;1;-1;ZCPT;-1;Mise à jour prête");
    EXPECT_EQ(FormaterLigneJournal(ojDeploiement, false, "ZREV", 12, "a;b", date), u"2026/01/31-23:59:58:007;2;0;ZREV;12;a;b");
}

TEST(DefJournalMAJ, MonthFileChosenOnFirstLineAndKept)
{
    FichierJournal.clear();
    {
        rtl::ScopedClock horloge([] { return QDateTime(QDate(2026, 1, 31), QTime(23, 59, 0)); });
        QFile::remove(FichierJournalMois()); // the data folder outlives the sandbox
        EcrireJournal(ojRecherche, true, "ZCPT", -1, "premier");
    }
    EXPECT_EQ(QFileInfo(FichierJournal).fileName(), u"2026-01.log");
    EXPECT_TRUE(FichierJournal.contains("/Journaux/"));
    {
        rtl::ScopedClock horloge([] { return QDateTime(QDate(2026, 2, 1), QTime(0, 0, 1)); });
        EcrireJournal(ojRecherche, false, "ZCPT", -1, "ligne 1 é\r\nligne 2");
    }
    const QStringList lignes = Lignes(FichierJournal);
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
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i)
                EcrireJournal(ojTelechargement, true, QString::number(t), i, longue);
        });
    for (auto &t : threads)
        t.join();
    const QStringList lignes = Lignes(FichierJournal);
    ASSERT_EQ(lignes.size(), 200);
    for (const QString &l : lignes)
        EXPECT_TRUE(l.endsWith(";" + longue) && l.count(u';') == 5) << l.left(60).toStdString();
    FichierJournal.clear();
}
