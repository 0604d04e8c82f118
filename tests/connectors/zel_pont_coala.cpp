// A stand-in for the Sage Coala client and its local bridge, copied under the names the
// connector looks for. Everything it needs sits beside the copy:
//   pont-coala.json   the script: {"adresse": "127.0.0.1" (or "0.0.0.0"),
//                     "loginApres": N (the N-th "_login" is the first answered),
//                     "login": "name", "reponses": {"command text": "answer"},
//                     "statuts": {"command text": status}}; an unknown command gets "?"
//   pont-coala.log    every command received, one a line (written by the bridge)
//   pont-coala.port   the port it listens on, rewritten after each restart
//   pont-coala.pid    its process id
// SIGUSR1 makes it listen on a new port; it ends by itself after two minutes. Copied as "EspaceExpertClient.exe" it is the
// launcher instead: it starts "core.exe" from its folder and ends.
#include "platform/os/Processes.h"
#include "tests/support/loopback_http.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <chrono>
#include <csignal>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<bool> gRedemarrer{false};

void surSignal(int) { gRedemarrer = true; }

void ecrire(const QString &chemin, const QByteArray &contenu, bool ajouter = false)
{
    QFile f(chemin);
    if (f.open(ajouter ? QIODevice::Append : (QIODevice::WriteOnly | QIODevice::Truncate)))
        f.write(contenu);
}

class Pont {
public:
    explicit Pont(const QString &dossier) : fDossier(dossier)
    {
        QFile f(dossier + "/pont-coala.json");
        if (f.open(QIODevice::ReadOnly))
            fScript = QJsonDocument::fromJson(f.readAll()).object();
    }

    void Ecouter()
    {
        // The new server first, so that the new port cannot be the old one.
        auto serveur = std::make_unique<zeltest::LoopbackServer>(
            zeltest::LoopbackServer::Mode::Http, fScript.value("adresse").toString("127.0.0.1").toStdString());
        serveur->On("POST", "/coalarequest", [this](const httplib::Request &req, httplib::Response &res) {
            Repondre(req, res);
        });
        std::swap(fServeur, serveur);
        serveur.reset();
        // Written whole, then renamed: a reader never sees half a number.
        ecrire(fDossier + "/pont-coala.port.tmp", QByteArray::number(fServeur->Port()));
        QFile::remove(fDossier + "/pont-coala.port");
        QFile::rename(fDossier + "/pont-coala.port.tmp", fDossier + "/pont-coala.port");
    }

private:
    void Repondre(const httplib::Request &req, httplib::Response &res)
    {
        std::lock_guard verrou(fVerrou);
        const QString commande = QString::fromLatin1(req.body.data(), qsizetype(req.body.size()));
        ecrire(fDossier + "/pont-coala.log", commande.toUtf8() + '\n', true);
        QString reponse = QStringLiteral("?");
        if (commande == u"_login") {
            reponse = ++fLogins >= fScript.value("loginApres").toInt(1) ? fScript.value("login").toString() : QString();
        } else if (commande == u"verifierCle") {
            reponse = QStringLiteral("OK");
        } else {
            const QJsonObject reponses = fScript.value("reponses").toObject();
            if (reponses.contains(commande))
                reponse = reponses.value(commande).toString();
        }
        res.status = fScript.value("statuts").toObject().value(commande).toInt(200);
        res.set_content(reponse.toUtf8().toStdString(), "text/plain");
    }

    QString fDossier;
    QJsonObject fScript;
    std::unique_ptr<zeltest::LoopbackServer> fServeur;
    std::mutex fVerrou;
    int fLogins = 0;
};

} // namespace

int main(int, char **)
{
    const QFileInfo moi(os::ProcessExePath(getpid()));
    const QString dossier = moi.absolutePath();
    if (moi.fileName().compare(QStringLiteral("EspaceExpertClient.exe"), Qt::CaseInsensitive) == 0) {
        os::TSpawnOptions options;
        options.WorkingFolder = dossier;
        return os::SpawnProcess(dossier + "/core.exe", {}, options) != 0 ? 0 : 1;
    }
    std::signal(SIGUSR1, surSignal);
    ecrire(dossier + "/pont-coala.pid", QByteArray::number(qint64(getpid())));
    Pont pont(dossier);
    pont.Ecouter();
    // A test that died leaves no bridge behind for long.
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < fin) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (gRedemarrer.exchange(false))
            pont.Ecouter();
    }
    return 0;
}
