/*
 * Runs the process, shell, shortcut, association, rights and single-instance helpers against real
 * processes and files. Copies of a peer program stand in for applications: they sleep, or record
 * their folder, path and arguments in a sandbox file that the test reads back. Environment
 * variables redirect elevation, document opening and the registry hive to the sandbox, and have to
 * be set before the call under test. Programs started without waiting are observed by polling,
 * with a limit of five seconds.
 */
#include "foundation/GlobalProcessus.h"

#include "platform/os/CommandLine.h"
#include "platform/os/DesktopEntry.h"
#include "platform/os/Registry.h"
#include "platform/rtl/MainThread.h"
#include "tests/support/program_copies.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/unprivileged.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

using zeltest::CopyPeer;
using zeltest::ReadLines;

namespace {

QString sandbox(const QString &relative) { return zeltest::SandboxRoot() + u'/' + relative; }

// Stopping by name reaches every process of the machine: names of our own keep other runs out.
QString ownName(const char *stem, const char *suffix = "")
{
    return QStringLiteral("%1%2%3").arg(QLatin1String(stem)).arg(getpid()).arg(QLatin1String(suffix));
}

// Copies of the peer kept alive for a test; stopped at its end.
class Sleepers {
public:
    // Starts the program with a command line such as "sleep 30000" and remembers its pid for the
    // destructor. A result of 0 means that the launch failed, so callers assert on it before using
    // the pid.
    std::uint32_t Start(const QString &program, const QString &mode = QStringLiteral("sleep"))
    {
        const std::uint32_t pid = LancerProgramme(program, mode + QStringLiteral(" 30000"));
        fPids.push_back(pid);
        return pid;
    }
    ~Sleepers()
    {
        for (std::uint32_t pid : fPids)
            ::kill(static_cast<pid_t>(pid), SIGKILL);
    }

private:
    std::vector<std::uint32_t> fPids;
};

// A killed process does not vanish at once, so its absence is polled. The result is false if it
// still exists after five seconds.
bool waitGone(std::uint32_t pid)
{
    return rtl::WaitUntil([&] { return !ProcessusExiste(pid); }, std::chrono::milliseconds(5000));
}

// Size is tested as well as existence, because a file can be seen after its creation but before
// its first bytes are written.
bool waitFile(const QString &path)
{
    return rtl::WaitUntil([&] { return QFile::exists(path) && QFileInfo(path).size() > 0; },
                          std::chrono::milliseconds(5000));
}

// Sets an environment variable for the length of a scope. The destructor removes the variable and
// does not bring back an earlier value. Only the name's pointer is kept, so the name must outlive
// the object, as a string literal does.
struct ScopedEnv {
    ScopedEnv(const char *name, const QString &value) : fName(name) { qputenv(name, value.toLocal8Bit()); }
    ~ScopedEnv() { qunsetenv(fName); }
    const char *fName;
};

} // namespace

TEST(GlobalProcessus, ProgramsAreFoundByNameOrPathWithoutRegardToCase)
{
    Sleepers sleepers;
    const QString compta = ownName("ZELCompta", ".exe");
    const QString program = CopyPeer("Logiciels ZEL/Comptabilite", compta);
    const std::uint32_t pid = sleepers.Start(program);
    ASSERT_NE(pid, 0u);
    EXPECT_TRUE(ProcessusExiste(pid));

    // Three spellings have to find the same pid: the file name in lower case with ".EXE", the
    // whole path in upper case, and the exact file name.
    for (const QString &name : {compta.toLower().replace(".exe", ".EXE"), program.toUpper(), compta}) {
        std::uint32_t found = 0;
        EXPECT_TRUE(ProgrammeEnCours(name, found)) << name;
        EXPECT_EQ(found, pid) << name;
    }
    std::uint32_t found = 0;
    EXPECT_TRUE(ProgrammeEnCours(compta, found, SessionCourante()));
    // The name still matches, but the process runs in the current session and not in the next
    // number, so the session filter rejects it.
    EXPECT_FALSE(ProgrammeEnCours(compta, found, SessionCourante() + 1));
    // The start of a name is not enough; the whole file name has to match.
    EXPECT_FALSE(ProgrammeEnCours("ZELCompt", found));

    ::kill(static_cast<pid_t>(pid), SIGKILL);
    EXPECT_TRUE(waitGone(pid));
    EXPECT_FALSE(ProgrammeEnCours(compta, found));
}

TEST(GlobalProcessus, TheParametersReachTheProgramInTheFolderWithBlanks)
{
    // A decoy at the shorter path: a command line split at the blank would run it instead.
    const QString program = CopyPeer("Program Files/ZEL Suite", "ZELUpdater");
    const QString decoy = CopyPeer("", "Program");
    const QString out = sandbox("parametres.txt");
    const QString folder = sandbox("dossier courant");
    QDir().mkpath(folder);
    // Each argument tries another form of quoting: none, quotes around the whole, quotes opening
    // in the middle, and escaped quotes that must stay in the text. Thus /Configs="a b|c|" arrives
    // as /Configs=a b|c| and \"q\" arrives as "q".
    const QString parametres = QStringLiteral("record %1 /SILENT \"/NomCanalComm=Pipe ZEL\" /Configs=\"a b|c|\" \\\"q\\\"")
                                   .arg(os::QuoteCommandLineArgument(out));
    ASSERT_NE(LancerProgramme(program, parametres, false, true, folder), 0u);
    // Waited for: the record is complete on return.
    EXPECT_EQ(ReadLines(out), (QStringList{folder, program, "/SILENT", "/NomCanalComm=Pipe ZEL", "/Configs=a b|c|",
                                           "\"q\""}));
    // A program that does not exist gives pid 0 and no exception.
    EXPECT_EQ(LancerProgramme(sandbox("absent.exe"), ""), 0u);
}

TEST(GlobalProcessus, StoppingWithThePathCheckSparesTheOtherCopies)
{
    Sleepers sleepers;
    const QString outil = ownName("ZELOutil");
    const QString first = CopyPeer("Version A", outil);
    const QString second = CopyPeer("Version B", outil);
    const std::uint32_t a = sleepers.Start(first), b = sleepers.Start(second);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);

    // The folder is passed in lower case and the file name in upper case, so the path comparison
    // has to ignore case and yet tell "Version A" from "Version B".
    EXPECT_TRUE(TerminerProgramme(first.toLower().replace(outil.toLower(), outil.toUpper()), true));
    EXPECT_TRUE(waitGone(a));
    EXPECT_TRUE(ProcessusExiste(b));

    // Without the path check the name alone decides, which now reaches the copy in the other
    // folder.
    EXPECT_TRUE(TerminerProgramme(outil.toLower(), false));
    EXPECT_TRUE(waitGone(b));
    EXPECT_FALSE(TerminerProgramme(outil.toLower(), false));  // none left to stop
}

TEST(GlobalProcessus, AProcessWhosePathCannotBeReadIsNotStoppedByThePathCheck)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    const QString ferme = ownName("ZELFerme");
    const QString program = CopyPeer("ferme", ferme);
    // The copy is executed after the switch to user 65534, so that user needs access to its
    // folder.
    zeltest::OpenForUnprivileged(QFileInfo(program).absolutePath());
    // Runs as nobody and hides its /proc entries; a caller of the same user can still kill it.
    const auto hidden = zeltest::StartPeer({"undumpable", "30000"},
                                           {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"}, program);
    const auto pid = static_cast<std::uint32_t>(hidden->processId());
    // Until the peer says so, its path is still readable (or it is still setpriv).
    ASSERT_EQ(zeltest::ReadPeerLine(*hidden), "hidden");

    // The call is made as an unprivileged user because root could read the hidden path. With the
    // check on, an unreadable path counts as no match: nothing is stopped and the result is false.
    // The call by name below then stops the same process, which shows that the permission to kill
    // was there all along.
    const int withCheck = zeltest::AsUnprivileged([&] { return TerminerProgramme(program, true) ? 1 : 0; });
    EXPECT_EQ(withCheck, 0);
    EXPECT_TRUE(ProcessusExiste(pid));
    const int withoutCheck = zeltest::AsUnprivileged([&] { return TerminerProgramme(ferme, false) ? 1 : 0; });
    EXPECT_EQ(withoutCheck, 1);
    EXPECT_TRUE(hidden->waitForFinished(5000));
}

TEST(GlobalProcessus, ShellVerbsRunProgramsDirectlyOrBehindTheElevationCommand)
{
    const QString program = CopyPeer("Shell Verbs", "ZEL Desinstalleur");
    const QString log = sandbox("elevation.log");
    // The peer takes the place of the elevation command and logs what it is given. The log file
    // therefore exists only if a launch went through elevation.
    const ScopedEnv elevation("ZEL_ELEVATION_COMMAND", os::JoinCommandLine({zeltest::PeerProgram(), "elevate", log}));

    const QString plain = sandbox("open.txt");
    LancerShell(program, QStringLiteral("record \"%1\" /SILENT \"/Configs=x y|\"").arg(plain), false);
    ASSERT_TRUE(waitFile(plain));
    // The first recorded line is the working folder, which does not matter here, so mid(1) starts
    // at the program path.
    EXPECT_EQ(ReadLines(plain).mid(1), (QStringList{program, "/SILENT", "/Configs=x y|"}));
    EXPECT_FALSE(QFile::exists(log));

    const QString elevated = sandbox("runas.txt");
    LancerShell(program, QStringLiteral("record \"%1\" /VERYSILENT").arg(elevated), true);
    ASSERT_TRUE(waitFile(elevated));
    EXPECT_EQ(ReadLines(elevated).mid(1), (QStringList{program, "/VERYSILENT"}));
    // The command receives the program and its parameters already split, one per line: the quotes
    // around the record path are gone.
    EXPECT_EQ(ReadLines(log), (QStringList{program, "record", elevated, "/VERYSILENT", "--", ""}));
}

TEST(GlobalProcessus, DocumentsAndAddressesGoToTheOpener)
{
    const QString out = sandbox("opened.txt");
    // The opener is replaced by the peer in record mode. Its file holds the folder, the peer's
    // path and then the arguments, so value(2) below is the first argument the opener received.
    const ScopedEnv opener("ZEL_OPEN_COMMAND", os::JoinCommandLine({zeltest::PeerProgram(), "record", out}));
    const QString document = sandbox("Mes documents/facture 2024.pdf");
    QDir().mkpath(QFileInfo(document).absolutePath());
    QFile(document).open(QIODevice::WriteOnly);

    // Results above 32 mean success, as with ShellExecute.
    EXPECT_GT(OuvrirDocument(document), 32);
    EXPECT_EQ(ReadLines(out).value(2), document);
    EXPECT_GT(OuvrirDocument("https://example.com/aide?x=1&y=2"), 32);
    EXPECT_EQ(ReadLines(out).value(2), "https://example.com/aide?x=1&y=2");

    // A name that looks like an option reaches the opener as a path.
    const QString previous = QDir::currentPath();
    // The bare name "--manual" only resolves from inside its folder, so the current directory is
    // changed for this call and put back before the checks. The opener must get the absolute path,
    // which cannot be taken for an option because it starts with a slash.
    QDir::setCurrent(QFileInfo(document).absolutePath());
    QFile(QFileInfo(document).absolutePath() + "/--manual").open(QIODevice::WriteOnly);
    EXPECT_GT(OuvrirDocument("--manual"), 32);
    QDir::setCurrent(previous);
    EXPECT_EQ(ReadLines(out).value(2), QFileInfo(document).absolutePath() + "/--manual");

    // The record of the previous call is removed first; otherwise its presence would say nothing
    // about whether the opener ran again.
    QFile::remove(out);
    EXPECT_EQ(OuvrirDocument(sandbox("absent.pdf")), 2);
    EXPECT_FALSE(QFile::exists(out));  // nothing was run
}

TEST(GlobalProcessus, ShortcutsAreValidDesktopEntriesAndUpdatesKeepTheirSettings)
{
    const QString desktop = sandbox("Bureau");
    QDir().mkpath(desktop);
    const QString target = CopyPeer("Program Files/ZEL Suite", "ZEL Suite");

    // No shortcut named "Ancien ZEL" exists yet, so the file takes the new name. The parameter
    // holds a blank and a percent sign, both special in an Exec line: the blank needs quotes and a
    // literal % is written as %%.
    CreerRaccourci(target, "/profil \"Cabinet 100%\"", "ZEL Suite", desktop, "Ancien ZEL");
    const QString file = desktop + "/ZEL Suite.desktop";
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_TRUE(QFileInfo(file).isExecutable());
    QProcess validate;
    validate.start("desktop-file-validate", {file});
    ASSERT_TRUE(validate.waitForFinished(10000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();

    os::TDesktopEntry entry;
    ASSERT_TRUE(entry.Load(file));
    EXPECT_EQ(os::TDesktopEntry::SplitExecLine(entry.Value("Exec")), (QStringList{target, "/profil", "Cabinet 100%"}));
    EXPECT_EQ(entry.Value("Path"), QFileInfo(target).absolutePath());
    EXPECT_EQ(entry.Value("Name"), "ZEL Suite");

    // An existing shortcut under the former name is updated in place.
    const QString old = desktop + "/Ancien ZEL.desktop";
    QFile oldFile(old);
    ASSERT_TRUE(oldFile.open(QIODevice::WriteOnly));
    // The entry holds a comment, a translated name, an icon, a private key and a second group,
    // none of which the update may lose.
    oldFile.write("# maintenu par le cabinet\n[Desktop Entry]\nType=Application\nName=Ancien ZEL\nName[en]=Old ZEL\n"
                  "Icon=/opt/zel/icone.png\nExec=/opt/zel/ancien /vieux\nX-Cabinet=1\n\n[Desktop Action Aide]\nName=Aide\nExec=/opt/zel/aide\n");
    oldFile.close();
    const QString newTarget = CopyPeer("Nouvelle version", "ZEL Suite");
    // The file under the former name is updated although "ZEL Suite.desktop" from the first half
    // is there too. Only the program in Exec changes: the empty parameter string keeps the stored
    // /vieux, and the name stays "Ancien ZEL".
    CreerRaccourci(newTarget, "", "ZEL Suite", desktop, "Ancien ZEL");
    ASSERT_TRUE(entry.Load(old));
    EXPECT_EQ(os::TDesktopEntry::SplitExecLine(entry.Value("Exec")), (QStringList{newTarget, "/vieux"}));
    EXPECT_EQ(entry.Value("Icon"), "/opt/zel/icone.png");
    EXPECT_EQ(entry.Value("Name"), "Ancien ZEL");
    EXPECT_EQ(entry.Value("Name[en]"), "Old ZEL");
    EXPECT_EQ(entry.Value("X-Cabinet"), "1");
    EXPECT_EQ(entry.Value("Exec", "Desktop Action Aide"), "/opt/zel/aide");
    EXPECT_TRUE(entry.ToText().startsWith("# maintenu par le cabinet\n"));

    // A missing target folder is not created; the call raises.
    EXPECT_THROW(CreerRaccourci(target, "", "X", sandbox("pas de dossier"), ""), rtl::EOSError);
}

TEST(GlobalProcessus, AssociatingTwiceLeavesTheSameKeys)
{
    const ScopedEnv hive("ZEL_REGISTRY_HKCU", sandbox("assoc/HKCU.reg"));
    const QString exe = "/opt/ZEL Suite/ZELSuite";
    ASSERT_TRUE(AssocierExtension("ZEL.Dossier", ".zdos", exe));
    QFile hiveFile(sandbox("assoc/HKCU.reg"));
    ASSERT_TRUE(hiveFile.open(QIODevice::ReadOnly));
    // The whole hive file is kept as bytes, so a second association that added, reordered or
    // rewrote anything would show up.
    const QByteArray once = hiveFile.readAll();
    hiveFile.close();
    ASSERT_TRUE(AssocierExtension("ZEL.Dossier", ".zdos", exe));
    ASSERT_TRUE(hiveFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(hiveFile.readAll(), once);

    os::TRegistry reg(os::KEY_READ);
    reg.SetRootKey(os::HKEY_CURRENT_USER);
    const QString classes = "\\SOFTWARE\\Classes\\";
    ASSERT_TRUE(reg.OpenKeyReadOnly(classes + ".zdos"));
    EXPECT_EQ(reg.ReadString(""), "ZEL.Dossier");
    ASSERT_TRUE(reg.OpenKeyReadOnly(classes + "ZEL.Dossier"));
    EXPECT_EQ(reg.ReadString(""), "ZEL.Dossier");
    EXPECT_EQ(reg.GetValueNames().filter("URL Protocol", Qt::CaseInsensitive).size(), 1);
    ASSERT_TRUE(reg.OpenKeyReadOnly(classes + "ZEL.Dossier\\DefaultIcon"));
    EXPECT_EQ(reg.ReadString(""), exe);
    ASSERT_TRUE(reg.OpenKeyReadOnly(classes + "ZEL.Dossier\\shell\\open\\command"));
    // The program path is quoted because it contains a blank, and %1 is quoted so that a document
    // path with blanks stays one argument.
    EXPECT_EQ(reg.ReadString(""), "\"/opt/ZEL Suite/ZELSuite\" \"%1\"");
}

TEST(GlobalProcessus, AdministratorTests)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to change users";
    EXPECT_TRUE(EstAdministrateur());
    EXPECT_TRUE(EstGroupeAdministrateurs());
    // Both answers travel in one integer: bit 1 for administrator, bit 2 for the group. 0 means
    // neither.
    EXPECT_EQ(zeltest::AsUnprivileged([] { return (EstAdministrateur() ? 1 : 0) | (EstGroupeAdministrateurs() ? 2 : 0); }),
              0);
    const group *sudo = getgrnam("sudo");
    if (!sudo)
        GTEST_SKIP() << "no sudo group";
    // A member of sudo who is not elevated is in the group, not an administrator.
    const gid_t gid = sudo->gr_gid;
    // Giving up root cannot be undone, so it happens in a child that hands back its two answers as
    // the exit code.
    const pid_t child = fork();
    if (child == 0) {
        // The groups and the group id have to change before the user id, since the process loses
        // the right to change them once it is no longer root. Exit code 97 marks a failed setup
        // and cannot be confused with the answers 0 to 3.
        if (setgroups(1, &gid) != 0 || setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)
            _exit(97);
        // _exit ends the child without running the exit handlers and buffer flushes it inherited
        // from the test program.
        _exit((EstAdministrateur() ? 1 : 0) | (EstGroupeAdministrateurs() ? 2 : 0));
    }
    int status = 0;
    waitpid(child, &status, 0);
    // 2 is the group bit alone: member of the group, but not administrator.
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

TEST(GlobalProcessus, ACopyWithTheSameTitleFindsTheRunningOneAndBringsItForward)
{
    int activations = 0;
    DefinirActivationInstance([&] { ++activations; });
    const QString titre = QStringLiteral("ZEL Suite Install %1").arg(getpid());
    // This process is the first with the title, so the call returns true and makes it the instance
    // that later copies find. The pid in the title keeps parallel runs apart.
    ASSERT_TRUE(ActiverInstancePrecedente(titre));
    QProcess second;
    second.start(zeltest::PeerProgram(), {"instance", titre});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 1);  // it found us and should end
    // The notice from the second copy may be handled only after that copy has ended, so the count
    // is waited for.
    EXPECT_TRUE(rtl::WaitUntil([&] { return activations == 1; }, std::chrono::milliseconds(5000)));
    // The callback refers to the local counter, so it has to be removed before the test returns.
    DefinirActivationInstance(nullptr);
}

TEST(GlobalProcessus, ScreenSessionAndDebugger)
{
    // No screen in this program: a 32-bit screen, whose colour count needs 64 bits.
    EXPECT_EQ(ProfondeurCouleurs(), 32);
    EXPECT_EQ(NombreCouleurs(), 4294967296LL);
    EXPECT_FALSE(EcranPeuDeCouleurs());

    // Variables inherited from the shell that runs the tests would make a run over SSH look
    // remote, so they are cleared to get a local starting point.
    qunsetenv("XDG_SESSION_ID");
    qunsetenv("SSH_CLIENT");
    qunsetenv("SSH_CONNECTION");
    EXPECT_FALSE(EstSessionDistante());
    {
        const ScopedEnv ssh("SSH_CONNECTION", "192.0.2.7 52100 192.0.2.1 22");
        EXPECT_TRUE(EstSessionDistante());
    }
}
