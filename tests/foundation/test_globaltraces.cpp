/*
 * Checks the trace writer from the debug switch to the bytes in the log file, along with the purge
 * of old logs and the masking of secrets. The banner belongs to the first line a process writes,
 * so writing tests fork a child with a fixed clock, and the parent then finds the file by the
 * child's pid. The fixture gives each test its own program and documents folders and resets the
 * application state afterwards.
 */
#include "foundation/GlobalTraces.h"

#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalIdentiteApp.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/sandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Fixes both the prefix of the lines, "05/03/2024 14:07:09", and the date part of the log name,
// 20240305. Changing it means changing those literals too.
const QDateTime kMaintenant(QDate(2024, 3, 5), QTime(14, 7, 9));

// Points the process-wide application name and the documents variable at private folders. Tests
// first set the switch with interrupteur, then write through dansUnProcessus and read back with
// lignes.
class Traces : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Static, because the fixture object is rebuilt for each test while the folder number has
        // to keep rising within the run.
        static int n = 0;
        fBin = zeltest::SandboxRoot() + QStringLiteral("/traces-%1/bin/").arg(++n);
        fDocuments = zeltest::SandboxRoot() + QStringLiteral("/traces-%1/Documents").arg(n);
        QDir().mkpath(fBin);
        qputenv("ZEL_DOCUMENTS_DIR", fDocuments.toLocal8Bit());
        // The program is this test binary under another name, so that its version is ours.
        QFile::link(QCoreApplication::applicationFilePath(), fBin + "TraceApp");
        rtl::Application().SetExeName(fBin + "TraceApp");
        // Both calls come after the name and the variable are set; run earlier, they would leave
        // the application data of the previous test in place.
        InitialiserInfosApplication();
        ViderCacheRepertoireDonnees();
    }
    void TearDown() override
    {
        // The variable and the name are global to the process, so they are undone before the
        // application data is computed again for whatever test follows.
        qunsetenv("ZEL_DOCUMENTS_DIR");
        rtl::Application().Reset();
        InitialiserInfosApplication();
        ViderCacheRepertoireDonnees();
    }
    void interrupteur(const QByteArray &valeur)
    {
        // The INI is named "Traceapp", not "TraceApp" like the program; the log files use the same
        // form. The distinction matters on a case-sensitive file system. The file closes when this
        // method returns, so a child started next reads the complete content.
        QFile ini(fBin + "Traceapp.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Param]\r\nDebug=" + valeur + "\r\n");
    }
    // Writes in a fresh process, whose first line carries the banner; returns its pid.
    template <typename Corps>
    pid_t dansUnProcessus(Corps corps)
    {
        // The child gets a copy of the fixture, and nothing it changes in memory comes back. Its
        // results reach the parent through files and the exit status alone, so a body must throw
        // to report a failure; a gtest expectation failing in the child would go unnoticed.
        const pid_t pid = fork();
        if (pid == 0) {
            rtl::ScopedClock horloge(kMaintenant);
            try {
                corps();
            } catch (...) {
                _exit(1);
            }
            // _exit skips the exit handlers and buffers copied from the parent, which would
            // otherwise run or be flushed twice.
            _exit(0);
        }
        int statut = 0;
        // Waiting here means the log is complete before the caller reads it, and collects the
        // child so that no zombie remains.
        waitpid(pid, &statut, 0);
        EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0);
        return pid;
    }
    QStringList lignes(pid_t pid)
    {
        QFile f(fDocuments + QStringLiteral("/ZEL/logs/Traceapp_20240305_%1.log").arg(pid));
        // A missing file gives one marker line, which makes a comparison fail with a readable
        // message instead of an empty list.
        if (!f.open(QIODevice::ReadOnly))
            return {"<absent>"};
        QStringList out = QString::fromLatin1(f.readAll()).split("\r\n");
        // Splitting after the last CR LF leaves an empty piece. Taking it off checks that ending
        // and keeps the line counts exact.
        EXPECT_EQ(out.takeLast(), "") << "every line ends with CR LF";
        return out;
    }
    QString fBin, fDocuments;
};

} // namespace

TEST_F(Traces, OffWritesNothingAnywhere)
{
    const QByteArray valeurs[] = {"0", "abc", ""};
    // No INI exists yet, since the loop below writes the first one. This covers a missing file,
    // and the loop covers zero, text that is no number and an empty value.
    dansUnProcessus([] { EcrireLog("sans INI"); });
    for (const QByteArray &v : valeurs) {
        interrupteur(v);
        EXPECT_FALSE(ModeDebugActif()) << v.constData();
        dansUnProcessus([] { EcrireLigneLog("L", "rien"); });
    }
    EXPECT_FALSE(QFileInfo::exists(fDocuments + "/ZEL")) << "no folder, no file, no banner";
}

TEST_F(Traces, FirstLineOfAProcessCarriesTheBanner)
{
    interrupteur("1");
    EXPECT_TRUE(ModeDebugActif());
    const pid_t premier = dansUnProcessus([] {
        EcrireLog("première ligne");
        EcrireLigneLog("Libellé", "texte é");
        EcrireLigneLog("", "sans libellé");
        EcrireLogSection("Téléchargement", "début");
    });
    const QString date = "05/03/2024 14:07:09 - ";
    // The two banner lines come first. An empty label drops the " : " as well, and a section
    // writes its heading in capitals, accents included, before its own labelled line.
    const QStringList attendu = {
        date + "======= VERSION EXE =======",
        date + fBin + "TraceApp : " + ZEL_PROJECT_VERSION + " : du " + DateFichierExe(),
        date + "première ligne",
        date + "Libellé : texte é",
        date + "sans libellé",
        date + "======= TÉLÉCHARGEMENT =======",
        date + "Téléchargement : début",
    };
    EXPECT_EQ(lignes(premier), attendu);

    // Another process of the same application writes its own file.
    const pid_t second = dansUnProcessus([] { EcrireLog("autre"); });
    EXPECT_NE(premier, second);
    // Two banner lines and one text, so the second process started its own file with its own
    // banner.
    EXPECT_EQ(lignes(second).size(), 3);

    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(fDocuments + "/ZEL/logs").constData(), &st), 0);
    // The mask keeps the permission bits alone; both folders must be closed to everybody but their
    // owner.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(QFile::encodeName(fDocuments + "/ZEL").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(Traces, TheSwitchIsReadAgainForEveryLine)
{
    interrupteur("1");
    // The child rewrites the INI between writes, so a switch cached at the first line would let
    // "b" through. The value -2 counts as on.
    const pid_t pid = dansUnProcessus([this] {
        EcrireLog("a");
        interrupteur("0");
        EcrireLog("b");
        interrupteur("-2");
        EcrireLog("c");
    });
    const QStringList vues = lignes(pid);
    // Two banner lines, then "a" and "c". Turning the trace off and on again does not repeat the
    // banner.
    ASSERT_EQ(vues.size(), 4);
    EXPECT_TRUE(vues[2].endsWith(" - a"));
    EXPECT_TRUE(vues[3].endsWith(" - c"));
}

TEST_F(Traces, AFolderThatCannotBeMadeRaisesAnInputOutputError)
{
    interrupteur("1");
    QDir().mkpath(fDocuments);
    QFile(fDocuments + "/ZEL").open(QIODevice::WriteOnly);  // a file where the folder goes
    dansUnProcessus([] {
        int erreurs = 0;
        // The second call would hang if the first had kept the lock.
        for (const char *texte : {"x", "y"}) {
            try {
                EcrireLog(texte);
            } catch (const rtl::EInOutError &) {
                ++erreurs;
            }
        }
        // Ends the child with status 1, which the parent's check in dansUnProcessus picks up.
        if (erreurs != 2)
            throw erreurs;
    });
}

TEST_F(Traces, LinesAreWrittenInTheAnsiCodePage)
{
    interrupteur("1");
    const pid_t pid = dansUnProcessus([] { EcrireLog("é"); });
    QFile f(fDocuments + QStringLiteral("/ZEL/logs/Traceapp_20240305_%1.log").arg(pid));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Reads raw bytes, because é must be the single byte E9; in UTF-8 it would take two, C3 A9.
    EXPECT_TRUE(f.readAll().endsWith(" - \xE9\r\n"));
}

TEST_F(Traces, PurgeDeletesOnlyThisApplicationsFilesOlderThan31Days)
{
    const QString logs = fDocuments + "/ZEL/logs/";
    QDir().mkpath(logs);
    const qint64 jour = 86400;
    const qint64 maintenant = QDateTime::currentSecsSinceEpoch();
    // The age in seconds is applied to the file times, and that decides: the second and third
    // names carry January 2024 dates and still stay. A file aged 31 days and one minute is kept
    // while 32 days and one minute is deleted, so part of a day beyond 31 does not count.
    struct Row {
        const char *nom;
        qint64 age;
        bool reste;
    } rows[] = {
        {"Traceapp_20240101_1.log", 32 * jour + 60, false},
        {"Traceapp_20240102_2.log", 31 * jour + 60, true},
        {"Traceapp_20240103_3.log", 0, true},
        {"AutreApp_20240101_4.log", 60 * jour, true},
        {"Traceapp_20240101_5.txt", 60 * jour, true},
    };
    for (const Row &r : rows) {
        const QString f = logs + r.nom;
        QFile(f).open(QIODevice::WriteOnly);
        // Sets access and modification times alike.
        const timespec t[2] = {{maintenant - r.age, 0}, {maintenant - r.age, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(f).constData(), t, 0), 0);
    }
    QDir().mkpath(logs + "Traceapp_sub.log");
    InitialiserTraces();
    for (const Row &r : rows)
        EXPECT_EQ(QFileInfo::exists(logs + r.nom), r.reste) << r.nom;
    EXPECT_TRUE(QFileInfo(logs + "Traceapp_sub.log").isDir());

    qputenv("ZEL_DOCUMENTS_DIR", (fDocuments + "/absent").toLocal8Bit());
    PurgerLogs();  // a missing folder is no error
}

TEST(MasquerSecrets, TokensPasswordsAndKeysNeverReachTheTrace)
{
    // Names are matched whole, so zipcode, barcode, keyword, monkey and token_type keep their
    // values. A masked value ends at its delimiter, and an escaped quote inside a JSON string does
    // not end it. In a URL, the password before the @ is hidden but the user name stays; a port
    // followed by a path with an @ is not taken for one.
    const std::pair<QString, QString> rows[] = {
        {"https://api.example/token?grant_type=refresh_token&refresh_token=abc.def&client_id=zel",
         "https://api.example/token?grant_type=refresh_token&refresh_token=***&client_id=zel"},
        {"code=XYZ&code_verifier=v1&redirect_uri=http://127.0.0.1", "code=***&code_verifier=***&redirect_uri=http://127.0.0.1"},
        {"{\"access_token\":\"eyJ\\\"x\",\"expires_in\":3600,\"Password\" : \"p\"}",
         "{\"access_token\":\"***\",\"expires_in\":3600,\"Password\" : \"***\"}"},
        {"<soap:password>s3cret</soap:password><user>u</user>", "<soap:password>***</soap:password><user>u</user>"},
        {"Authorization: Bearer abc123", "Authorization: ***"},
        {"en-tête Bearer abc.def-ghi== envoyé", "en-tête Bearer *** envoyé"},
        {"zipcode=75001&barcode=1 token_type=bearer", "zipcode=75001&barcode=1 token_type=bearer"},
        {"Téléchargement de ZELSuite.exe terminé", "Téléchargement de ZELSuite.exe terminé"},
        {"proxy http://jean:s3cret@h1:3128/ actif", "proxy http://jean:***@h1:3128/ actif"},
        {"http://h1:3128/a@b mailto:x@y.fr", "http://h1:3128/a@b mailto:x@y.fr"},
        {"https://cb.example/#access_token=abc&state=s", "https://cb.example/#access_token=***&state=s"},
        {"oauth_token=t1&oauth_signature=s1&oauth_token_secret=ts&oauth_nonce=n",
         "oauth_token=***&oauth_signature=***&oauth_token_secret=***&oauth_nonce=n"},
        {"?key=AIza123&keyword=x&monkey=y", "?key=***&keyword=x&monkey=y"},
    };
    for (const auto &[in, out] : rows)
        EXPECT_EQ(MasquerSecrets(in), out) << in.toStdString();
}

TEST_F(Traces, WrittenLinesAreMasked)
{
    interrupteur("1");
    // Puts one secret in the label and one in the text, so masking just one of the two parts would
    // fail.
    const pid_t pid = dansUnProcessus([] { EcrireLigneLog("GET https://x.example/?access_token=t0k", "mdp=motsecret"); });
    const QStringList vues = lignes(pid);
    ASSERT_EQ(vues.size(), 3);
    EXPECT_TRUE(vues[2].endsWith(" - GET https://x.example/?access_token=*** : mdp=***")) << vues[2].toStdString();
}
