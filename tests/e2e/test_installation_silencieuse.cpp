// Whole VERYSILENT installations of the real program against the fake update server.
#include "foundation/GlobalFichierParams.h"
#include "tests/e2e/installer_run.h"
#include "tests/support/tinyproxy.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <thread>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using zele2e::Delivery;
using zele2e::InstallerSandbox;
using zele2e::ReadBytes;
using zele2e::ReadDocument;
using zele2e::RunResult;

// Runs the real installer as a child process against an in-process server, then inspects what it
// left on disk. SetUp publishes the same three deliveries on both channels. A test takes
// Arguments(), alters them if needed, passes them to the sandbox, and checks the exit code, the
// journal and the installed tree. GoogleTest builds a new fixture for each test, so faults,
// recorded requests and installed files do not pass from one test to the next.
class SilentInstall : public ::testing::Test {
protected:
    void SetUp() override
    {
        fServer.AddChannel("PROD");
        fServer.AddChannel("BETA");
        for (const QString &canal : {QStringLiteral("PROD"), QStringLiteral("BETA")}) {
            // The last number is the version that ExpectInstalled looks for in the product's INI.
            // The middle one ties in with the ID of the file requests: tests fault ID 31 to hit
            // ZCPT, published with 30, and use 40 to tell a newer delivery from these.
            fServer.AddDelivery(Delivery("ZELS", 10, 3, canal));
            fServer.AddDelivery(Delivery("CZEL", 20, 5, canal));
            fServer.AddDelivery(Delivery("ZCPT", 30, 7, canal));
        }
    }
    // Tests change one switch by matching its prefix, as in "^/DIR=.*", so each switch must stay a
    // single "/name=value" string.
    QStringList Arguments(const QString &canal = QStringLiteral("BETA")) const
    {
        return {"/serveur=" + fServer.BaseUrl(), "/VERYSILENT", "/NORESTART", "/canal=" + canal, "/DIR=" + fSandbox.Zel(),
                "/ZCPT"};
    }
    // An empty name gives the product's folder with its trailing slash, a form one test relies on
    // to match a journal line.
    QString Program(const QString &codeApp, const QString &name) const
    {
        return fSandbox.Zel() + "/" + codeApp + "/" + name;
    }
    // The bytes of the delivery's file of that name.
    QByteArray Expected(const QString &code, const QString &nom, qint64 numLivraison) const
    {
        // Builds the delivery again instead of asking the server, with 0 as its middle number and
        // always BETA. The check also serves PROD runs, so file contents must depend on neither of
        // the two. The range is a member of the temporary delivery, which therefore lives until
        // the loop ends.
        for (const zeltest::FakeFile &f : Delivery(code, 0, numLivraison, "BETA").Fichiers)
            if (f.Nom == nom)
                return f.Contenu;
        return QByteArray();
    }
    // codeApp names the folder and its INI, code names the delivery. For ("ZELCompta", "ZCPT", 7)
    // it compares ZELCompta/ZCPT.bin and ZELCompta/Aide/lisezmoi.txt with the delivery, wants
    // Version=7 in ZELCompta.ini, and wants ZCPT.bin named in uninstall.dat.
    void ExpectInstalled(const QString &codeApp, const QString &code, qint64 numLivraison) const
    {
        EXPECT_EQ(ReadBytes(Program(codeApp, code + ".bin")), Expected(code, code + ".bin", numLivraison)) << codeApp;
        EXPECT_EQ(ReadBytes(Program(codeApp, "Aide/lisezmoi.txt")), Expected(code, "lisezmoi.txt", numLivraison)) << codeApp;
        rtl::TMemIniFile ini(Program(codeApp, codeApp + ".ini"));
        EXPECT_EQ(ini.ReadString("MiseAJour", "Version", ""), QString::number(numLivraison)) << codeApp;
        if (code != "CZEL") { // the common files keep no manifest
            EXPECT_TRUE(ReadDocument(Program(codeApp, "uninstall.dat")).contains(code + ".bin")) << codeApp;
        }
    }

    zeltest::FakeUpdateServer fServer;
    InstallerSandbox fSandbox;
};

TEST_F(SilentInstall, InstallsTheSuiteTheCommonFilesAndAProduct)
{
    const RunResult run = fSandbox.Run(Arguments());
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;

    ExpectInstalled("ZELSuite", "ZELS", 3);
    ExpectInstalled("ZELCompta", "ZCPT", 7);
    ExpectInstalled("Commun", "CZEL", 5);
    EXPECT_TRUE(QFileInfo(Program("ZELSuite", "ZELSuite.exe")).isExecutable());

    // The uninstall entries of the products (the common files and the suite included).
    const QString registre = fSandbox.Registry("HKCU") + fSandbox.Registry("HKLM");
    EXPECT_TRUE(registre.contains("ZEL Comptabilité")) << registre;

    // The shortcut, recorded in the suite's manifest.
    const QString raccourci = fSandbox.Desktop() + "/ZEL Suite.desktop";
    // A .desktop file has the section and key layout of an INI, so the same reader serves for it.
    rtl::TMemIniFile desktop(raccourci);
    EXPECT_EQ(desktop.ReadString("Desktop Entry", "Path", ""), fSandbox.Zel() + "/ZELSuite");
    EXPECT_TRUE(desktop.ReadString("Desktop Entry", "Exec", "").contains("ZELSuite.exe"));
    EXPECT_TRUE(ReadDocument(Program("ZELSuite", "uninstall.dat")).contains("RaccourciApplication=" + raccourci));

    rtl::TMemIniFile suite(Program("ZELSuite", "ZELSuite.ini"));
    EXPECT_EQ(suite.ReadString("MiseAJour", "LienServeur", ""), fServer.BaseUrl());
    // The parameter file holds the channel because it is not PROD. No /canalkey was given, so no
    // key may be recorded either.
    TFichierInfosParams lzel;
    ASSERT_TRUE(lzel.OuvrirFichier(Program("ZELSuite", "ZELSuite.lzel")));
    EXPECT_EQ(lzel.Fic().ReadString("Param", "Canal", ""), "BETA");
    EXPECT_FALSE(lzel.Fic().ValueExists("Param", "CanalKey"));
    lzel.FermerFichier();
    rtl::TMemIniFile profils(Program("ZELSuite", "Profils.ini"));
    // The first installation creates profile number 0, which maps the product code to the folder
    // it was installed in.
    EXPECT_EQ(profils.ReadString("ParamEmplacementExe0", "Titre", ""), "Automatique");
    EXPECT_EQ(profils.ReadString("ParamEmplacementExe0", "ZCPT", ""), fSandbox.Zel() + "/ZELCompta/");
    rtl::TMemIniFile commun(Program("Commun", "Commun.ini"));
    EXPECT_EQ(commun.ReadString("MiseAJour", "CanalUtilise", ""), "BETA");
    // The value is expected to be 1 although this run is given no proxy switch.
    EXPECT_EQ(commun.ReadString("Proxy", "ProxyActif", ""), "1");

    const QString journal = fSandbox.Journal("BETA");
    EXPECT_FALSE(journal.isEmpty());
    // Matches a line beginning like "2026/01/31-09:05:07:123;2;-1;ZCPT;0;". The multiline option
    // lets the anchor match at the start of each line, not just of the journal. In the lines these
    // tests look for, the third field is -1 on success and 0 on failure.
    EXPECT_TRUE(QRegularExpression(R"(^\d{4}/\d\d/\d\d-\d\d:\d\d:\d\d:\d{3};2;-1;ZCPT;0;)", QRegularExpression::MultilineOption)
                    .match(journal)
                    .hasMatch())
        << journal;
    // Install order: the suite, the common files, then the product.
    std::vector<std::string> ordre;
    for (const zeltest::FakeRequest &r : fServer.Requests("InfoMAJ"))
        ordre.push_back(r.Params.at("logiciel"));
    // This must stop the test before the indexing below. It is a minimum because a product may be
    // asked for more than once, and only the first two positions are checked.
    ASSERT_GE(ordre.size(), 3u);
    EXPECT_EQ(QString::fromStdString(ordre[0]).toUpper(), zele2e::GuidOf("ZELS").toUpper());
    EXPECT_EQ(QString::fromStdString(ordre[1]).toUpper(), zele2e::GuidOf("CZEL").toUpper());
}

// The counterpart of the BETA run: PROD is the channel used when none is named, so neither the
// parameter file nor CanalUtilise may record it.
TEST_F(SilentInstall, ProdChannelWritesNoParameterFile)
{
    const RunResult run = fSandbox.Run(Arguments("PROD"));
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    ExpectInstalled("ZELCompta", "ZCPT", 7);
    EXPECT_FALSE(QFileInfo::exists(Program("ZELSuite", "ZELSuite.lzel")));
    rtl::TMemIniFile commun(Program("Commun", "Commun.ini"));
    EXPECT_FALSE(commun.ValueExists("MiseAJour", "CanalUtilise"));
}

TEST_F(SilentInstall, SecondRunRedeploysWithoutFetchingValidFilesAgain)
{
    ASSERT_EQ(fSandbox.Run(Arguments()).ExitCode, 0);
    // Published between the two runs, so that only ZCPT has something newer: version 8, with file
    // IDs from 40 up.
    fServer.AddDelivery(Delivery("ZCPT", 40, 8, "BETA"));
    // Forgets the first run's downloads, which would otherwise fail the check on IDs below.
    fServer.ClearRequests();
    const RunResult run = fSandbox.Run(Arguments());
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    ExpectInstalled("ZELCompta", "ZCPT", 8);
    ExpectInstalled("ZELSuite", "ZELS", 3);
    // Only the new delivery's files travel again.
    for (const zeltest::FakeRequest &r : fServer.Requests("Fichier"))
        EXPECT_GE(std::stoi(r.Params.at("ID")), 40) << r.Params.at("ID");
    // Without this, the loop above would also pass when no file at all was requested.
    EXPECT_GT(fServer.Count("Fichier"), 0);
    rtl::TMemIniFile profils(Program("ZELSuite", "Profils.ini"));
    // The second run must reuse the existing profile and not append another one for the same
    // folder.
    EXPECT_EQ(profils.ReadInteger("ParamApp", "NbParamEmplacementExe", 0), 1);
}

TEST_F(SilentInstall, FailedChunkDeploysNothingAndFails)
{
    // ID 31 belongs to the ZCPT delivery, so the suite and the common files can still be fetched.
    // The run must fail all the same, and without creating the shortcut.
    fServer.InjectFault({"Fichier", {{"ID", "31"}}, zeltest::FaultKind::Status, 404});
    const RunResult run = fSandbox.Run(Arguments());
    ASSERT_TRUE(run.Finished);
    EXPECT_NE(run.ExitCode, 0);
    EXPECT_FALSE(QFileInfo::exists(Program("ZELCompta", "ZCPT.bin")));
    EXPECT_FALSE(QFileInfo::exists(fSandbox.Desktop() + "/ZEL Suite.desktop"));
    EXPECT_TRUE(fSandbox.Journal("BETA").contains(";0;ZCPT;")) << fSandbox.Journal("BETA");
}

TEST_F(SilentInstall, RefusedChannelsAndAnAbsentServerEndWithTheirText)
{
    // The expected text is matched after the journal's fixed fields, and canal selects which
    // journal to read. The last case passes no /canal, so its line is looked for under PROD.
    struct Cas {
        QStringList arguments;
        QString canal;
        QString texte;
    } cas[] = {
        {{"/canal=GAMMA"}, "GAMMA", "Le canal GAMMA n'existe pas. - Vérifiez le paramètre d'exécution CANAL"},
        {{"/canal=BETA", "/canalkey=faux"}, "BETA",
         "La clé d'accès renseignée pour le canal BETA n'est pas correcte. - Vérifiez le paramètre d'exécution CANALKEY"},
        {{"/serveur=http://127.0.0.1:1"}, "PROD", "Erreur de connexion à Internet, vérifiez vos paramètres!"},
    };
    for (const Cas &c : cas) {
        // A sandbox for each case keeps one case's journal and folders from satisfying the checks
        // of the next.
        InstallerSandbox sandbox;
        QStringList arguments = c.arguments;
        // Only the connection case brings its own server. The others need the fixture's, which has
        // no GAMMA channel and has to be reachable to refuse.
        if (!arguments.join(' ').contains("serveur="))
            arguments << "/serveur=" + fServer.BaseUrl();
        arguments << "/VERYSILENT" << "/DIR=" + sandbox.Zel() << "/ZCPT";
        const RunResult run = sandbox.Run(arguments, 30000);
        ASSERT_TRUE(run.Finished) << c.texte;
        EXPECT_EQ(run.ExitCode, 1) << c.texte;
        EXPECT_TRUE(sandbox.Journal(c.canal).contains(";2;0;ZELSuiteInstall;-1;" + c.texte)) << sandbox.Journal(c.canal);
        EXPECT_FALSE(QFileInfo::exists(sandbox.Zel() + "/ZELCompta"));
    }
}

TEST_F(SilentInstall, ServerThatNeverAnswersEndsWithTheConnectionText)
{
    // Connections complete in the listening queue and nothing is ever read or written.
    const int muet = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(muet, 0);
    // The port stays 0, so the kernel picks a free one. getsockname() then writes it back into the
    // same structure, from which the URL below is built.
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t taille = sizeof adresse;
    ASSERT_EQ(::bind(muet, reinterpret_cast<sockaddr *>(&adresse), taille), 0);
    // accept() is never called: the kernel completes up to the backlog of connections by itself.
    // The client thus sees a successful connection followed by silence, which only its own
    // time-out can end.
    ASSERT_EQ(::listen(muet, 64), 0);
    ASSERT_EQ(::getsockname(muet, reinterpret_cast<sockaddr *>(&adresse), &taille), 0);
    // Far below the 30 seconds allowed for the run, so several attempts in a row still fit before
    // the run is judged stuck.
    fSandbox.Env().insert("ZEL_HTTP_TIMEOUT_MS", "300");
    QStringList arguments = Arguments("PROD");
    arguments.replaceInStrings(QRegularExpression("^/serveur=.*"),
                               "/serveur=http://127.0.0.1:" + QString::number(ntohs(adresse.sin_port)));
    const RunResult run = fSandbox.Run(arguments, 30000);
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(fSandbox.Journal("PROD").contains(";2;0;ZELSuiteInstall;-1;Erreur de connexion à Internet, vérifiez vos paramètres!"))
        << fSandbox.Journal("PROD");
    EXPECT_FALSE(QFileInfo::exists(fSandbox.Zel() + "/ZELCompta"));
    ::close(muet);
}

// Accepts every connection and closes it at once.
class ClosingServer {
public:
    // Binds to a port chosen by the kernel and reads it back. The thread starts last because it
    // uses fSocket, and listening must have begun before it accepts. It captures this, so the
    // object has to stay where it was built.
    ClosingServer()
    {
        fSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in adresse{};
        adresse.sin_family = AF_INET;
        adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t taille = sizeof adresse;
        ::bind(fSocket, reinterpret_cast<sockaddr *>(&adresse), taille);
        ::listen(fSocket, 64);
        ::getsockname(fSocket, reinterpret_cast<sockaddr *>(&adresse), &taille);
        fPort = ntohs(adresse.sin_port);
        fThread = std::thread([this] {
            for (;;) {
                // Blocks until a client comes or the destructor shuts the socket down. The error
                // then returned is the way out of the loop.
                const int client = ::accept(fSocket, nullptr, nullptr);
                if (client < 0)
                    return;
                ::close(client);
            }
        });
    }
    // The order matters. shutdown() wakes the blocked accept() and lets join() return. Closing the
    // descriptor before the join could leave the thread waiting, or let it use a number already
    // given to another file.
    ~ClosingServer()
    {
        ::shutdown(fSocket, SHUT_RDWR);
        fThread.join();
        ::close(fSocket);
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1").arg(fPort); }

private:
    int fSocket = -1;
    int fPort = 0;
    std::thread fThread;
};

// Every way a run can find nothing to install ends within the transport's time-out, with
// a journal line, a failed status and a line on standard error, and writes no INI into a
// folder that no delivery made.
TEST_F(SilentInstall, RunsThatInstallNothingEndFailedWithTheirJournalLine)
{
    // Declared before the table and alive for the whole loop, since the last case holds its
    // address.
    ClosingServer fermeur;
    struct Cas {
        const char *nom;
        // Injected in this order for the case. The pair on AccesCanal lets the first request
        // through with a delay of 0 ms, used once, then answers the later ones with 204 or 401.
        // The channel is thus accepted at first and lost during the search, which gives another
        // message than a refusal at the start.
        std::vector<zeltest::Fault> fautes;
        QStringList arguments; // replaces or adds to the usual ones
        QString canal;
        QString texte;
    } cas[] = {
        {"204 partout",
         {{"InfoMAJ", {}, zeltest::FaultKind::Status, 204}},
         {},
         "BETA",
         "Installation incomplète, logiciel(s) non installé(s) : ZELS, CZEL, ZCPT"},
        {"204 partout sans la suite",
         {{"InfoMAJ", {}, zeltest::FaultKind::Status, 204}},
         {"/NOZELSUITE"},
         "BETA",
         "Installation incomplète, logiciel(s) non installé(s) : CZEL, ZCPT"},
        {"204 au canal pendant la recherche",
         {{"AccesCanal", {}, zeltest::FaultKind::Delay, 0, 0, 1}, {"AccesCanal", {}, zeltest::FaultKind::Status, 204}},
         {},
         "BETA",
         "Erreur à l'installation, veuillez vérifier votre connexion internet."},
        {"canal refusé pendant la recherche",
         {{"AccesCanal", {}, zeltest::FaultKind::Delay, 0, 0, 1}, {"AccesCanal", {}, zeltest::FaultKind::Status, 401}},
         {},
         "BETA",
         "Erreur à l'installation, veuillez vérifier votre connexion internet."},
        {"source hors ligne vide", {}, {"/DIRSOURCE=<vide>"}, "BETA",
         "Aucune livraison trouvée dans le répertoire d'installation OFFLine <vide> - Vérifiez le paramètre d'exécution DIRSOURCE"},
        {"source hors ligne absente", {}, {"/DIRSOURCE=<absente>"}, "BETA",
         "Le répertoire d'installation OFFLine <absente> n'existe pas. - Vérifiez le paramètre d'exécution DIRSOURCE"},
        {"serveur qui ferme tout", {}, {"/serveur=" + fermeur.Url()}, "BETA",
         "Erreur de connexion à Internet, vérifiez vos paramètres!"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        InstallerSandbox sandbox;
        // The server is shared by all the cases, so the previous case's faults must go before the
        // new ones are injected.
        fServer.ClearFaults();
        for (const zeltest::Fault &f : c.fautes)
            fServer.InjectFault(f);
        // Both paths lie in this case's sandbox, which is why the table can only hold the marks
        // <vide> and <absente>. Only the first folder is created. The second must stay missing.
        const QString vide = sandbox.Root() + "/vide", absente = sandbox.Root() + "/absente";
        QDir().mkpath(vide);
        QStringList arguments = {"/serveur=" + fServer.BaseUrl(), "/VERYSILENT", "/NORESTART", "/canal=BETA",
                                 "/DIR=" + sandbox.Zel(), "/ZCPT"};
        // Taken by value because replace() edits the string in place, and the table is const here.
        for (QString a : c.arguments) {
            a.replace("<vide>", vide).replace("<absente>", absente);
            // A server address takes the place of the usual one, so that the command line carries
            // a single /serveur. Other switches are appended.
            if (a.startsWith("/serveur="))
                arguments.replaceInStrings(QRegularExpression("^/serveur=.*"), a);
            else
                arguments << a;
        }
        QString texte = c.texte;
        texte.replace("<vide>", vide).replace("<absente>", absente);
        sandbox.Env().insert("ZEL_HTTP_TIMEOUT_MS", "500");
        QElapsedTimer temps;
        temps.start();
        // Two limits apply: a run over 20 seconds is given up as hung, and one that ends after
        // more than 15 is still reported as too slow.
        const RunResult run = sandbox.Run(arguments, 20000);
        ASSERT_TRUE(run.Finished);
        EXPECT_LT(temps.elapsed(), 15000);
        EXPECT_EQ(run.ExitCode, 1) << run.Stderr;
        const QString journal = sandbox.Journal(c.canal);
        EXPECT_TRUE(journal.contains(";2;0;ZELSuiteInstall;-1;" + texte)) << journal;
        EXPECT_TRUE(run.Stderr.contains(texte)) << run.Stderr;
        EXPECT_TRUE(run.Stderr.contains("Journal-ZELSuiteInstall.log")) << run.Stderr;
        // A leftover INI would make the folder look like an installed product although no delivery
        // filled it.
        EXPECT_FALSE(QFileInfo::exists(sandbox.Zel() + "/ZELSuite/ZELSuite.ini"));
        EXPECT_FALSE(QFileInfo::exists(sandbox.Zel() + "/Commun/Commun.ini"));
        EXPECT_FALSE(QFileInfo::exists(sandbox.Desktop() + "/ZEL Suite.desktop"));
    }
}

TEST_F(SilentInstall, UpToDateSecondRunSucceedsAndAnUnknownSwitchIsNamed)
{
    ASSERT_EQ(fSandbox.Run(Arguments()).ExitCode, 0);
    // The same 204 on a fresh folder is a failed installation. Here the first run has installed
    // everything, so it means up to date and the run must succeed.
    fServer.InjectFault({"InfoMAJ", {}, zeltest::FaultKind::Status, 204});
    // /ZCTP comes in addition to the valid /ZCPT from Arguments(). The unknown switch must be
    // named on standard error without changing the exit code.
    const RunResult run = fSandbox.Run(Arguments() << "/ZCTP", 20000);
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr << fSandbox.Journal("BETA");
    EXPECT_TRUE(run.Stderr.contains("paramètre inconnu ignoré : /ZCTP")) << run.Stderr;
    EXPECT_TRUE(fSandbox.Journal("BETA").contains(";2;-1;ZELSuiteInstall;-1;Installation terminée"));
}

TEST_F(SilentInstall, RelativeInstallFolderIsTakenFromTheWorkingFolder)
{
    QStringList arguments = Arguments();
    // ExpectInstalled still looks under the sandbox's usual folder. The test passes only if the
    // relative path, ".." included, resolves to that same place.
    arguments.replaceInStrings(QRegularExpression("^/DIR=.*"), "/DIR=drive/../drive/ZEL");
    const RunResult run = fSandbox.Run(arguments);
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr << fSandbox.Journal("BETA");
    ExpectInstalled("ZELCompta", "ZCPT", 7);
}

TEST_F(SilentInstall, InstallFolderThatCannotBeCreated)
{
    // A regular file stands where a parent folder is needed. Creating a folder below it fails for
    // every user, whereas permission bits would not stop root.
    QFile bloquant(fSandbox.Root() + "/fichier");
    ASSERT_TRUE(bloquant.open(QIODevice::WriteOnly));
    bloquant.close();
    QStringList arguments = Arguments();
    arguments.replaceInStrings(QRegularExpression("^/DIR=.*"), "/DIR=" + fSandbox.Root() + "/fichier/ZEL");
    const RunResult run = fSandbox.Run(arguments);
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(fSandbox.Journal("BETA").contains("Vous n'avez pas les droits d'installation dans " + fSandbox.Root()
                                                  + "/fichier/ZEL - Contactez votre administrateur"));
}

TEST_F(SilentInstall, OfflineSourceNeedsNoServer)
{
    const QString source = fSandbox.Root() + "/source";
    // The subfolders carry the installed folder names, such as ZELCompta, and not the delivery
    // codes.
    fServer.WriteOfflineSource(source, "ZELSuite", Delivery("ZELS", 10, 3, "BETA"));
    fServer.WriteOfflineSource(source, "Commun", Delivery("CZEL", 20, 5, "BETA"));
    fServer.WriteOfflineSource(source, "ZELCompta", Delivery("ZCPT", 30, 7, "BETA"));
    fServer.ClearRequests();
    QStringList arguments = Arguments();
    // Nothing is expected to listen on this port, so a successful run shows that the files came
    // from the source folder.
    arguments.replaceInStrings(QRegularExpression("^/serveur=.*"), "/serveur=http://127.0.0.1:1");
    arguments << "/DIRSOURCE=" + source;
    const RunResult run = fSandbox.Run(arguments);
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr << fSandbox.Journal("BETA");
    ExpectInstalled("ZELCompta", "ZCPT", 7);
    rtl::TMemIniFile suite(Program("ZELSuite", "ZELSuite.ini"));
    EXPECT_EQ(suite.ReadString("MiseAJour", "DossierInstallOffLine", ""), source);
}

TEST_F(SilentInstall, ThroughAnAuthenticatingProxy)
{
    zeltest::TinyProxy proxy("jo", "s3cr3t");
    QStringList arguments = Arguments();
    arguments << "/PROXYSRV=" + proxy.Address() << "/PROXYUTI=jo";
    // The password goes through the environment while the user name goes on the command line, so
    // this also covers the variable as a source of the password.
    fSandbox.Env().insert("ZEL_PROXYMDP", "s3cr3t");
    const RunResult run = fSandbox.Run(arguments);
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr << fSandbox.Journal("BETA");
    ExpectInstalled("ZELCompta", "ZCPT", 7);
    // The installed files alone would not show which way they came. The proxy's log must name the
    // server's own address and path.
    EXPECT_TRUE(proxy.Log().contains(QStringLiteral("127.0.0.1:%1/api/maj_logiciel/InfoMAJ").arg(fServer.Port()))) << proxy.Log();
    rtl::TMemIniFile commun(Program("Commun", "Commun.ini"));
    EXPECT_EQ(commun.ReadString("Proxy", "ProxyServeur", ""), proxy.Address());
    EXPECT_EQ(commun.ReadString("Proxy", "ProxyUtilisateur", ""), "jo");
    // The password has to be stored for later runs, hence not empty, but its plain text must not
    // appear in the value.
    const QString mdp = commun.ReadString("Proxy", "ProxyMDP", "");
    EXPECT_FALSE(mdp.isEmpty());
    EXPECT_FALSE(mdp.contains("s3cr3t"));
}

TEST_F(SilentInstall, StartsTheSuiteUnlessNoRestart)
{
    const QString record = fSandbox.Root() + "/suite.log";
    fSandbox.Env().insert("ZEL_E2E_SUITE_RECORD", record);
    QStringList arguments = Arguments();
    // The switch is part of the usual arguments and would keep the suite from being started.
    arguments.removeAll("/NORESTART");
    const RunResult run = fSandbox.Run(arguments);
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    // The suite runs on its own; wait for what it records.
    QElapsedTimer temps;
    temps.start();
    // The loop gives up after 10 seconds. The comparison that follows then fails on the missing
    // record, so a suite that never starts is still reported.
    while (!QFileInfo::exists(record) && temps.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_EQ(QString::fromLocal8Bit(ReadBytes(record)).trimmed(), fSandbox.Zel() + "/ZELSuite");
}

TEST_F(SilentInstall, SecondCopyEndsAtOnceWhileTheFirstRunsWithItsPasswordHidden)
{
    // The first copy is held at its first delivery until the second has ended, however
    // slowly a loaded machine starts the second.
    fServer.InjectFault({"InfoMAJ", {}, zeltest::FaultKind::Hold, 0, 120000, 1});
    std::unique_ptr<QProcess> premier = fSandbox.Start(Arguments() << "/PROXYMDP=s3cr3t");
    ASSERT_TRUE(premier->waitForStarted(10000));
    // The first copy holds the probe once it asks for its first delivery.
    QElapsedTimer temps;
    temps.start();
    while (fServer.Count("InfoMAJ") == 0 && temps.elapsed() < 20000)
        QThread::msleep(10);
    ASSERT_GT(fServer.Count("InfoMAJ"), 0);
    // Other local users read the process list: the proxy password is not in it.
    const QByteArray ligne = ReadBytes(QStringLiteral("/proc/%1/cmdline").arg(premier->processId()));
    // Finding the switch's name proves that the right command line was read. Without it, an empty
    // read would satisfy the check for the missing password.
    EXPECT_TRUE(ligne.contains("PROXYMDP=")) << ligne.toStdString();
    EXPECT_FALSE(ligne.contains("s3cr3t")) << ligne.toStdString();
    // The second copy does not wait for the first: the first cannot end while it is held.
    const RunResult second = fSandbox.Run(Arguments(), 60000);
    ASSERT_TRUE(second.Finished);
    EXPECT_EQ(second.ExitCode, 0);
    // Together with the finished second copy, this shows that the second ended by itself and not
    // because the first had made room.
    EXPECT_EQ(premier->state(), QProcess::Running);
    // Must precede the wait below, or the first copy would stay blocked on its held answer.
    fServer.ReleaseHeld();
    ASSERT_TRUE(premier->waitForFinished(60000));
    EXPECT_EQ(premier->exitCode(), 0) << premier->readAllStandardError().toStdString()
                                      << fSandbox.Journal("BETA").toStdString();
    ExpectInstalled("ZELCompta", "ZCPT", 7);
}

TEST_F(SilentInstall, APasswordInTheNextArgumentIsHiddenWhole)
{
    // The value is a separate argument after the "=", so hiding only the text behind the switch
    // would miss it. The second form checks the dash prefix and lower case too.
    for (const QStringList &forme : {QStringList{"/PROXYMDP=", "s3cr3t"}, QStringList{"-proxymdp=", "s3cr3t"}}) {
        // Gives 1.5 seconds, once in each pass, during which the program is known to be running
        // and its command line can be read.
        fServer.InjectFault({"InfoMAJ", {}, zeltest::FaultKind::Delay, 0, 1500, 1});
        // The server's count keeps growing from one pass to the next, so the wait looks for a
        // change from this value and not for a non-zero count.
        const int avant = fServer.Count("InfoMAJ");
        std::unique_ptr<QProcess> programme = fSandbox.Start(Arguments() << forme);
        ASSERT_TRUE(programme->waitForStarted(10000));
        QElapsedTimer temps;
        temps.start();
        while (fServer.Count("InfoMAJ") == avant && temps.elapsed() < 20000)
            QThread::msleep(10);
        const QByteArray ligne = ReadBytes(QStringLiteral("/proc/%1/cmdline").arg(programme->processId()));
        // Left to finish: the server still holds its delayed answer.
        EXPECT_TRUE(programme->waitForFinished(60000));
        // Linux gives an empty command line for a process that has already ended, and the checks
        // below would then say nothing about hiding.
        ASSERT_FALSE(ligne.isEmpty());
        // Not a letter of it is left: its length is all that shows. (Fragments are not looked
        // for in the whole line: the sandbox's random folder names may hold them.)
        const QList<QByteArray> arguments = ligne.split('\0');
        // /proc separates the arguments with null bytes, so the split gives them back exactly and
        // the password is the element after its switch.
        const qsizetype cle = arguments.indexOf(forme[0].toLatin1());
        ASSERT_GE(cle, 0) << ligne.toStdString();
        ASSERT_LT(cle + 1, arguments.size()) << ligne.toStdString();
        // Six letters become six asterisks.
        EXPECT_EQ(arguments[cle + 1], QByteArray("******")) << ligne.toStdString();
        EXPECT_FALSE(ligne.contains("s3cr3t")) << ligne.toStdString();
    }
}

TEST_F(SilentInstall, APlantedTemporaryFolderIsReportedNotSilent)
{
    // Without the session's runtime folder, the shared temporary one is used, where
    // another user can plant "zel-<uid>" first: here, a link.
    fSandbox.Env().remove(QStringLiteral("XDG_RUNTIME_DIR"));
    const QString tmp = fSandbox.Root() + QStringLiteral("/tmp");
    // For user 1000 this is tmp/zel-1000. The link has to be in place before the program starts,
    // since the program must find the name already taken.
    const QString plante = tmp + QStringLiteral("/zel-%1").arg(geteuid());
    QDir().mkpath(fSandbox.Root() + QStringLiteral("/ailleurs"));
    ASSERT_EQ(symlink(QFile::encodeName(fSandbox.Root() + QStringLiteral("/ailleurs")).constData(),
                      QFile::encodeName(plante).constData()), 0);
    const RunResult run = fSandbox.Run(Arguments(), 30000);
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Stderr.contains(QStringLiteral("Le dossier temporaire privé %1 est refusé").arg(plante))) << run.Stderr;
    // The fragment stops just before the accented letter, so the match does not depend on how that
    // letter is encoded in the journal.
    EXPECT_TRUE(fSandbox.JournalDuMois().contains(QStringLiteral("Le dossier temporaire priv"))) << fSandbox.JournalDuMois();
    EXPECT_EQ(fServer.Count("InfoMAJ"), 0);
    // Shows that nothing was written through the link, even before the refusal was reported.
    EXPECT_TRUE(QDir(fSandbox.Root() + QStringLiteral("/ailleurs")).isEmpty());
}

TEST_F(SilentInstall, ReadOnlyConfigurationGoesThroughTheElevatedUpdater)
{
    // The product's INI without a write bit: the deployment needs the administrator.
    const QString ini = Program("ZELCompta", "ZELCompta.ini");
    QDir().mkpath(QFileInfo(ini).path());
    QFile fichier(ini);
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    // This key is in no delivery, so it can be in the final file only if the deployment merges the
    // INI and does not replace it.
    fichier.write("[Utilisateur]\r\nCle=gardee\r\n");
    fichier.close();
    QFile::setPermissions(ini, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);

    // The updater runs elevated only from verified HTTPS or from the offline source.
    const QString source = fSandbox.Root() + "/source";
    fServer.WriteOfflineSource(source, "ZELSuite", Delivery("ZELS", 10, 3, "BETA"));
    fServer.WriteOfflineSource(source, "Commun", Delivery("CZEL", 20, 5, "BETA"));
    fServer.WriteOfflineSource(source, "ZELCompta", Delivery("ZCPT", 30, 7, "BETA"));
    // The updater lies at the root of the source, beside the product folders, under the name the
    // installer looks for.
    ASSERT_TRUE(QFile::copy(ZEL_FAKE_UPDATER_EXE, source + "/ZELUpdater.exe"));
    const QString elevation = fSandbox.Root() + "/elevation.log";
    QFile script(fSandbox.Root() + "/elevation.sh");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script stands in for the elevation prompt. It logs the command it receives, runs it, and
    // only then creates the ".fin" file, so that file marks the end of the updater and not its
    // start.
    script.write("printf '%s\\n' \"$*\" >> \"" + elevation.toLocal8Bit() + "\"\n\"$@\"\ntouch \"" + elevation.toLocal8Bit()
                 + ".fin\"\n");
    script.close();
    fSandbox.Env().insert("ZEL_ELEVATION_COMMAND", "/bin/sh " + script.fileName());

    const RunResult run = fSandbox.Run(Arguments() << "/DIRSOURCE=" + source);
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr << fSandbox.Journal("BETA");
    const QString ligne = QString::fromLocal8Bit(ReadBytes(elevation));
    EXPECT_TRUE(ligne.contains("ZELUpdater.exe")) << ligne;
    EXPECT_TRUE(ligne.contains("/ZELSuite=")) << ligne;
    // Handing over counts as success for the installer, which may end before the files are in
    // place. That is why the installed files are not checked yet.
    EXPECT_TRUE(fSandbox.Journal("BETA").contains(";3;-1;ZELSuiteInstall;-1;Installation confiée à ZELUpdater"))
        << fSandbox.Journal("BETA");

    // The updater goes on alone after the installer has ended.
    QElapsedTimer temps;
    temps.start();
    // Reading the product folders before the mark appears could catch a deployment half done.
    while (!QFileInfo::exists(elevation + ".fin") && temps.elapsed() < 30000)
        QThread::msleep(20);
    ExpectInstalled("ZELCompta", "ZCPT", 7);
    ExpectInstalled("ZELSuite", "ZELS", 3);
    rtl::TMemIniFile merged(ini);
    EXPECT_EQ(merged.ReadString("Utilisateur", "Cle", ""), "gardee");  // the user's key survives the merge
}

TEST_F(SilentInstall, UnwritableFolderOverPlainHttpSaysWhyTheUpdaterWasNotFetched)
{
    const QString dossier = Program("ZELCompta", "");
    QDir().mkpath(dossier);
    // Without its write bits the folder refuses new files, which pushes the installer towards the
    // updater.
    QFile::setPermissions(dossier, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
    const QString elevation = fSandbox.Root() + "/elevation.log";
    // The elevation command only leaves a mark, so the absence of that file at the end proves that
    // nothing was started with it.
    fSandbox.Env().insert("ZEL_ELEVATION_COMMAND", "/usr/bin/touch " + elevation);
    const RunResult run = fSandbox.Run(Arguments(), 30000);
    // Restored before the first assertion that can leave the test, so the sandbox is not left with
    // a folder it cannot empty.
    QFile::setPermissions(dossier, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 1) << run.Stderr;
    const QString journal = fSandbox.Journal("BETA");
    const QStringList attendues = {
        ";3;0;ZELS;-1;Le dossier " + dossier + " n'est pas accessible en écriture : l'installation passe par ZELUpdater, en administrateur.",
        ";3;0;ZELS;-1;Erreur lors de la récupération de ZELUpdater. Le serveur " + fServer.BaseUrl() +
            " n'est pas en HTTPS : ZELUpdater, qui peut s'exécuter en administrateur, n'est récupéré que d'un serveur HTTPS "
            "ou des sources OFFLine (DIRSOURCE).",
        ";2;0;ZELSuiteInstall;-1;Erreur à l'installation, veuillez vérifier votre connexion internet.",
    };
    // Each line is searched from where the previous one was found, which also checks their order.
    // A missing line gives -1 and the maximum keeps the position: after a match at 120 the next
    // search still starts at 120.
    qsizetype position = 0;
    for (const QString &ligne : attendues) {
        const qsizetype trouve = journal.indexOf(ligne, position);
        EXPECT_GE(trouve, 0) << ligne << "\n" << journal;
        position = std::max<qsizetype>(position, trouve);
    }
    EXPECT_FALSE(QFileInfo::exists(elevation));
    EXPECT_TRUE(run.Stderr.contains("Erreur à l'installation")) << run.Stderr;
}

TEST_F(SilentInstall, WithoutVerySilentTheProgramWaitsInItsWizard)
{
    QStringList arguments = Arguments();
    arguments.removeAll("/VERYSILENT");
    // This Qt platform plugin needs no display, so the wizard can open on a machine without a
    // screen.
    fSandbox.Env().insert("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QProcess> process = fSandbox.Start(arguments);
    ASSERT_TRUE(process->waitForStarted(10000));
    // the wizard waits for its user: nothing is checked or installed meanwhile
    EXPECT_FALSE(process->waitForFinished(1500)) << process->readAllStandardError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(fSandbox.Zel()));
    EXPECT_TRUE(fServer.Requests("AccesCanal").empty());
    // Nobody will answer the wizard, so the process has to be ended here.
    process->kill();
    process->waitForFinished(5000);
}

TEST_F(SilentInstall, StartUpPurgesOnlyThisProgramsOldTraceFiles)
{
    const QString logs = fSandbox.Root() + "/documents/ZEL/logs";
    QDir().mkpath(logs);
    fSandbox.Env().insert("ZEL_DOCUMENTS_DIR", fSandbox.Root() + "/documents");
    // Named as the program names its traces: after its default title.
    struct Trace {
        // The first two names share the program's prefix and differ in age, and the third is as
        // old as the first but belongs to another program. Only the first may go, so age and name
        // are each tested alone.
        QString nom;
        int ageJours;
        bool reste;
    } traces[] = {
        {"Zelsuiteinstall_20260101_12.log", 40, false},
        {"Zelsuiteinstall_20261220_13.log", 7, true},
        {"AutreProgramme_20260101_14.log", 40, true},
    };
    for (const Trace &t : traces) {
        QFile f(logs + "/" + t.nom);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("trace\n");
        // The bytes must reach the file before its time is set. Written later, at closing, they
        // would bring the modification time back to now and the old trace would look fresh.
        f.flush();
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-t.ageJours), QFileDevice::FileModificationTime));
    }
    const RunResult run = fSandbox.Run(Arguments(), 20000);
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    for (const Trace &t : traces)
        EXPECT_EQ(QFileInfo::exists(logs + "/" + t.nom), t.reste) << t.nom;
}

TEST_F(SilentInstall, QuitEndsBeforeReadingTheOtherSwitches)
{
    // /QUIT comes after all the usual switches and must still win. The folder, the journal and the
    // channel request would each betray that one of the others had been acted on.
    const RunResult run = fSandbox.Run(Arguments() << "/QUIT", 20000);
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_FALSE(QFileInfo::exists(fSandbox.Zel()));
    EXPECT_TRUE(fSandbox.Journal("BETA").isEmpty());
    EXPECT_TRUE(fServer.Requests("AccesCanal").empty());
    // The program's folder is recorded first, as at every start.
    EXPECT_TRUE(fSandbox.Registry().contains("AppExe")) << fSandbox.Registry();
}

} // namespace
