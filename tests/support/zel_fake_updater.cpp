// The test stand-in for the separate updater program. It takes the switches of the update
// manager's command line (one argument per switch), reads the job file and each entry's
// delivery file, deploys with the suite's own deployer and reports each entry over the
// pipe. ZEL_FAKE_UPDATER picks the behaviour:
//   ok (default)  deploys and reports
//   echec         reports a failure without deploying
//   verrou        reports a locked-file failure without deploying
//   silence       deploys and reports nothing
//   deux          deploys and writes each report in two writes, 300 ms apart
//   delai         waits 2 s, then as ok
// ZEL_FAKE_UPDATER_LOG, when set, receives its arguments, one a line.
#include "foundation/GlobalFichiersDossiers.h"
#include "foundation/GlobalPipes.h"
#include "installer/DefJournalMAJ.h"
#include "installer/DeployerMAJ.h"
#include "installer/ProtocoleCommGestionMAJ.h"
#include "tests/support/programmes_factices.h"
#include "platform/os/Pipes.h"
#include "platform/rtl/IniFiles.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QStringList>

#include <chrono>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A report in two writes on a raw connection, as a careless peer would send it.
void envoyerEnDeux(const QString &pipe, const QString &message)
{
    const QByteArray chemin = QFile::encodeName(os::PipeSocketPath(pipe));
    const QByteArray octets = message.toLatin1();
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    if (chemin.isEmpty() || chemin.size() >= qsizetype(sizeof adresse.sun_path))
        return;
    memcpy(adresse.sun_path, chemin.constData(), chemin.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    if (connect(fd, reinterpret_cast<sockaddr *>(&adresse), sizeof adresse) == 0) {
        const qsizetype moitie = octets.size() / 2;
        [[maybe_unused]] auto a = write(fd, octets.constData(), moitie);
        pause(300);
        [[maybe_unused]] auto b = write(fd, octets.constData() + moitie, octets.size() - moitie);
    }
    close(fd);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    zeltest::EnregistrerArguments("ZEL_FAKE_UPDATER_LOG", args);
    const QByteArray mode = qgetenv("ZEL_FAKE_UPDATER").isEmpty() ? QByteArray("ok") : qgetenv("ZEL_FAKE_UPDATER");
    if (mode == "delai")
        pause(2000);

    const QString journal = zeltest::ValeurSwitch(args, QStringLiteral("Journal"));
    if (!journal.isEmpty())
        FichierJournal = ConstruireNomFichier(journal, QDate::currentDate().toString(QStringLiteral("yyyy-MM")),
                                              QStringLiteral("log"));
    const QString pipe = zeltest::ValeurSwitch(args, QStringLiteral("NomCanalComm"));
    rtl::TMemIniFile tache(zeltest::ValeurSwitch(args, QStringLiteral("Fichier")));
    const int nb = tache.ReadInteger(QStringLiteral("Description"), QStringLiteral("NbMAJ"), 0);
    int echecs = 0;
    for (int i = 0; i < nb; ++i) {
        const QString section = QStringLiteral("MAJ%1").arg(i);
        const QUuid guid = QUuid::fromString(tache.ReadString(section, QStringLiteral("GUID"), QString()));
        const int config = tache.ReadInteger(section, QStringLiteral("IdentConfig"), -1);
        std::unique_ptr<TMiseAJour> maj;
        try {
            maj = ChargerMiseAJour(tache.ReadString(section, QStringLiteral("FichierMAJ"), QString()));
        } catch (const std::exception &) {
        }
        if (!maj) {
            ++echecs;
            continue;
        }
        if (mode == "echec" || mode == "verrou") {
            EnvoyerMessagePipe(pipe, ConstruireMessageInstall(guid, config, int(maj->NumLivraison()),
                                                              int(maj->NumLivraisonCommun()),
                                                              int(maj->NumLivraisonOFFLine()), false,
                                                              mode == "verrou" ? 1 : 0));
            ++echecs;
            continue;
        }
        TMetteurAJour metteur(tache.ReadString(section, QStringLiteral("NomAppli"), QString()), guid, config, pipe);
        if (mode == "silence")
            metteur.SetEnvoiMessagePipe([](const QString &) {});
        else if (mode == "deux")
            metteur.SetEnvoiMessagePipe([&pipe](const QString &m) { envoyerEnDeux(pipe, m); });
        TErreurDeploiement erreur = TErreurDeploiement::edDeploiementOk;
        if (!metteur.EffectuerMiseAJour(maj.get(), tache.ReadString(section, QStringLiteral("Source"), QString()), false,
                                        erreur))
            ++echecs;
    }
    return echecs == 0 ? 0 : 1;
}
