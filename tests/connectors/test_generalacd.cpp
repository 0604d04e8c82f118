/*
 * Checks the version test on the ACD library and the client that talks to the ACD worker process
 * over a pipe. The first group hands library fixtures to VerifierVersionDllACD and looks at the
 * result, the global flag, the recorded path and the message boxes. The second starts a fake
 * worker whose mode decides how it answers, sends it requests with CallWorker and ends it with
 * StopWorker. The pipe, the process record, the answer time limit and the library folder are
 * globals, so the tests put them back or stop the worker before the next one starts.
 */
#include "connectors/GeneralACD.h"
#include "connectors/GeneralACDWorkerClient.h"

#include "connectors/GeneralPlugs.h"
#include "platform/os/Processes.h"
#include "platform/rtl/UiServices.h"
#include "tests/connectors/connecteur_factice.h"
#include "tests/support/qstring_printer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QTemporaryDir>
#include <chrono>

namespace {

// The fixture folder is a string literal given by the build and joined to "/" at compile time;
// "acd_v1_0" gives the path of acd_v1_0.dll in it.
QString PeAcd(const char *nom) { return QStringLiteral(ZEL_ACD_PE_FIXTURES "/") + QLatin1String(nom) + ".dll"; }

const QString MessageVersion = QStringLiteral(
    "Vous devez récupérer la version ACD correspondant à la version de nos logiciels !\r\nVeuillez contacter le SAV ACD.");

// Adds nothing to the base fixture; it gives these tests their own suite name.
class VersionDllACD : public ConnecteursTest {};

// Only the 1.0 fixture passes; the 1.2 one is refused like the 2.0 one. Each is tried with and
// without the message, and the box is the one thing that differs.
TEST_F(VersionDllACD, OnlyVersionOneZeroPassesAndOthersWarnWhenAsked)
{
    struct Cas {
        const char *fichier;
        bool attendu;
    };
    for (const Cas &cas : {Cas{"acd_v1_0", true}, Cas{"acd_v1_2", false}, Cas{"acd_v2_0", false}}) {
        SCOPED_TRACE(cas.fichier);
        for (bool message : {false, true}) {
            fUi.Clear();
            EXPECT_EQ(VerifierVersionDllACD(PeAcd(cas.fichier), message), cas.attendu);
            EXPECT_EQ(VersionDllACDValide, cas.attendu);
            // The path is recorded for refused libraries too.
            EXPECT_EQ(ParamsPlug.CheminDllPlugACD, PeAcd(cas.fichier));
            const auto boites = fUi.Boxes();
            if (cas.attendu || !message) {
                EXPECT_TRUE(boites.isEmpty());
            } else {
                ASSERT_EQ(boites.size(), 1);
                EXPECT_EQ(boites[0].text, MessageVersion);
            }
        }
    }
}

// A library that is not there is no wrong version: the call returns false, yet the flag becomes
// true and no box appears although one was asked for.
TEST_F(VersionDllACD, MissingLibraryFailsSilentlyAndKeepsTheValidFlag)
{
    // Lowers the flag first, so that the true expected below must have been set by the second
    // call.
    VerifierVersionDllACD(PeAcd("acd_v2_0"), false);
    ASSERT_FALSE(VersionDllACDValide);
    EXPECT_FALSE(VerifierVersionDllACD(QDir::temp().filePath(QStringLiteral("absente.dll")), true));
    EXPECT_TRUE(VersionDllACDValide);
    EXPECT_TRUE(fUi.Boxes().isEmpty());
}

TEST_F(VersionDllACD, EmptyPathUsesTheLibraryFolderOrTheBareName)
{
    const QString ancien = RepertoireDllACD;
    RepertoireDllACD.clear();
    EXPECT_EQ(CheminDllACDParDefaut(), QStringLiteral("acdliaisonzel.dll"));

    QTemporaryDir dossier;
    // Copied under the name that the default path looks for.
    ASSERT_TRUE(QFile::copy(PeAcd("acd_v1_0"), dossier.filePath(QStringLiteral("acdliaisonzel.dll"))));
    RepertoireDllACD = dossier.path();
    EXPECT_TRUE(VerifierVersionDllACD(QString(), false));
    EXPECT_EQ(ParamsPlug.CheminDllPlugACD, dossier.path() + QStringLiteral("/acdliaisonzel.dll"));
    RepertoireDllACD = ancien;
}

// Goes through SetModePlug rather than calling the check itself, so it proves that
// InstallerVerificationACD connected the two.
TEST_F(VersionDllACD, ActivatingAcdRunsTheInstalledCheck)
{
    InstallerVerificationACD();
    const QString ancien = RepertoireDllACD;
    QTemporaryDir dossier;
    ASSERT_TRUE(QFile::copy(PeAcd("acd_v1_2"), dossier.filePath(QStringLiteral("acdliaisonzel.dll"))));
    RepertoireDllACD = dossier.path();
    // Raised beforehand: finding it false shows that the check ran and refused the 1.2 library.
    VersionDllACDValide = true;
    ParamsPlug.PlugActif = IndicePlugDepuisCode(QStringLiteral("ACD"));
    SetModePlug();
    EXPECT_TRUE(ParamsPlug.ModeACD);
    EXPECT_FALSE(VersionDllACDValide);
    EXPECT_EQ(ParamsPlug.CheminDllPlugACD, dossier.filePath(QStringLiteral("acdliaisonzel.dll")));
    // The mode switch asks for no message.
    EXPECT_TRUE(fUi.Boxes().isEmpty());
    RepertoireDllACD = ancien;
}

// ---------------------------------------------------------------- worker client

// A pipe served by this process and the fake worker on it, as an implementation that
// starts the worker would leave them.
class WorkerACD : public ::testing::Test {
protected:
    void SetUp() override
    {
        fDelai = DelaiReponseWorkerACD();
        // 5 seconds at most for an answer, so that a stuck worker fails the test instead of
        // blocking it.
        DefinirDelaiReponseWorkerACD(5000);
    }
    void TearDown() override
    {
        // Also runs after tests that have already stopped their worker, since a second stop does
        // nothing more.
        StopWorker();
        DefinirDelaiReponseWorkerACD(fDelai);
    }

    // Creates the pipe before starting the worker, which gets its name as an argument and must
    // find it there. The process id and the counter make the name unique between test processes
    // and between starts.
    void Demarrer(const char *mode)
    {
        static int numero = 0;
        const QString nom = QStringLiteral("WorkerACD_%1_%2").arg(QCoreApplication::applicationPid()).arg(++numero);
        PipeWorkerACD = CreerPipeServeur(nom, 65536);
        ASSERT_NE(PipeWorkerACD, PIPE_INVALIDE);
        ProcessusWorkerACD.ProcessId =
            os::SpawnProcess(QStringLiteral(ZEL_FAKE_ACD_WORKER_EXE), {nom, QLatin1String(mode)});
        ASSERT_GT(ProcessusWorkerACD.ProcessId, 0);
        WorkerACDDemarre = true;
    }

    // Checks every 10 ms until the process is gone or the time is up. The steady clock is not
    // affected by changes to the system time.
    static bool FiniAvant(os::TProcessId pid, int ms)
    {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (os::ProcessExists(pid)) {
            if (std::chrono::steady_clock::now() > limite)
                return false;
            QThread::msleep(10);
        }
        return true;
    }

    int fDelai = 0;
};

TEST_F(WorkerACD, WithoutAPipeTheCallFailsWithTheConnectionError)
{
    // Filled beforehand to show that a failed call empties the result.
    QString resultat = QStringLiteral("ancien"), erreur;
    EXPECT_FALSE(CallWorker(QStringLiteral("Dossiers"), nullptr, resultat, erreur));
    EXPECT_EQ(erreur, ErreurConnexionWorkerACD);
    EXPECT_TRUE(resultat.isEmpty());
}

TEST_F(WorkerACD, RequestCarriesTheFunctionAndItsParametersInAscii)
{
    Demarrer("echo");
    QString resultat, erreur;
    ASSERT_TRUE(CallWorker(QStringLiteral("Liste"), nullptr, resultat, erreur)) << erreur.toStdString();
    // Without parameters "params" is an empty string; with a list, as below, it is an object.
    EXPECT_EQ(resultat, QStringLiteral("{\"function\":\"Liste\",\"params\":\"\"}"));
    EXPECT_TRUE(erreur.isEmpty());

    // A second call on the same worker: it connects again for it.
    rtl::TStringList params;
    params.Add(QStringLiteral("A=1"));
    params.Add(QStringLiteral("B=x=é"));
    ASSERT_TRUE(CallWorker(QStringLiteral("Société"), &params, resultat, erreur)) << erreur.toStdString();
    EXPECT_EQ(resultat, QStringLiteral("{\"function\":\"Soci\\u00E9t\\u00E9\",\"params\":{\"A\":\"1\",\"B\":\"x=\\u00E9\"}}"));
}

// Each mode gets a fresh worker, stopped at the end of the row.
TEST_F(WorkerACD, AnswersThatAreNotASuccessGiveTheirMessage)
{
    struct Cas {
        const char *mode;
        QString erreur;
    };
    const Cas cas[] = {
        {"code42", QStringLiteral("42")},
        {"message", QStringLiteral("Dossier inconnu")},
        {"tableau", ErreurReponseWorkerACD},
        {"texte", ErreurReponseWorkerACD},
        // No readable "success": a failure for the caller, never an exception.
        {"sanssucces", ErreurReponseWorkerACD},
        {"ferme", ErreurLectureWorkerACD},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.mode);
        Demarrer(c.mode);
        QString resultat, erreur;
        // Starts true, so that false must come from the call.
        bool reponse = true;
        EXPECT_NO_THROW(reponse = CallWorker(QStringLiteral("Balance"), nullptr, resultat, erreur));
        EXPECT_FALSE(reponse);
        EXPECT_EQ(erreur, c.erreur);
        EXPECT_TRUE(resultat.isEmpty());
        StopWorker();
    }
}

TEST_F(WorkerACD, SilentWorkerEndsTheWaitAtItsBoundAndIsKilledOnStop)
{
    Demarrer("silence");
    DefinirDelaiReponseWorkerACD(300);
    QString resultat, erreur;
    const auto debut = std::chrono::steady_clock::now();
    EXPECT_FALSE(CallWorker(QStringLiteral("Balance"), nullptr, resultat, erreur));
    EXPECT_EQ(erreur, ErreurDelaiWorkerACD);
    // Below the 5 seconds set by SetUp, so passing shows that the 300 ms limit was the one
    // applied.
    EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(3));

    // Copied because StopWorker sets the recorded id to 0. The silent worker is still running
    // here, so the stop has to end it.
    const os::TProcessId pid = ProcessusWorkerACD.ProcessId;
    ASSERT_TRUE(os::ProcessExists(pid));
    StopWorker();
    EXPECT_EQ(PipeWorkerACD, PIPE_INVALIDE);
    EXPECT_FALSE(WorkerACDDemarre);
    EXPECT_TRUE(FiniAvant(pid, 2000));
}

TEST_F(WorkerACD, StopAsksTheWorkerToQuitAndTwiceDoesNothingMore)
{
    Demarrer("echo");
    const os::TProcessId pid = ProcessusWorkerACD.ProcessId;
    StopWorker();
    EXPECT_EQ(PipeWorkerACD, PIPE_INVALIDE);
    EXPECT_FALSE(WorkerACDDemarre);
    EXPECT_EQ(ProcessusWorkerACD.ProcessId, 0);
    EXPECT_TRUE(FiniAvant(pid, 2000));
    StopWorker();
    EXPECT_EQ(PipeWorkerACD, PIPE_INVALIDE);
    QString resultat, erreur;
    EXPECT_FALSE(CallWorker(QStringLiteral("Liste"), nullptr, resultat, erreur));
    EXPECT_EQ(erreur, ErreurConnexionWorkerACD);
}

} // namespace
