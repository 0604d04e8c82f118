#pragma once
// The Sage Coala connector's tests: real bridge processes (copies of zel_pont_coala) in a
// folder of the sandbox, and a clock whose sleeps advance it at once, so that a wait of
// 30 s costs a few real milliseconds while each sleep still gives the processes a moment.
#include "connectors/DMConnexionPLugCOALA.h"
#include "connectors/GeneralCOALA.h"
#include "platform/os/Processes.h"
#include "tests/connectors/connecteur_factice.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <thread>

namespace coalatest {

const QString Lanceur = QStringLiteral("EspaceExpertClient.exe");
const QString Client = QStringLiteral("core.exe");

class CoalaTest : public ConnecteursTest {
protected:
    void SetUp() override
    {
        ConnecteursTest::SetUp();
        InstallerConnecteurCOALA();
        FinaliserGeneralCOALA();
        PortCoala = 0;
        fDossier = zeltest::SandboxRoot() + "/coala-" +
                   QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir(fDossier).removeRecursively();
        QDir().mkpath(fDossier);
        DefinirHorlogeCoala({[this] { return fMaintenant.load(); },
                             [this](std::uint32_t ms) {
                                 fAttentes.push_back(ms);
                                 if (AvantAttente)
                                     AvantAttente(ms);
                                 fMaintenant += ms;
                                 std::this_thread::sleep_for(std::chrono::milliseconds(std::min<std::uint32_t>(ms / 50, 20)));
                             }});
    }
    void TearDown() override
    {
        DefinirHorlogeCoala({});
        Arreter();
        FinaliserGeneralCOALA();
        PortCoala = 0;
        ConnecteursTest::TearDown();
    }

    // The bridge copied under that name with its script; its path.
    QString Installer(const QString &Nom, const QJsonObject &Script)
    {
        const QString chemin = fDossier + u'/' + Nom;
        QFile::remove(chemin);
        EXPECT_TRUE(QFile::copy(QStringLiteral(ZEL_PONT_COALA_EXE), chemin));
        QFile::setPermissions(chemin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile f(fDossier + "/pont-coala.json");
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(Script).toJson());
        return chemin;
    }
    QString Lire(const char *Fichier) const
    {
        QFile f(fDossier + u'/' + QLatin1String(Fichier));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    int PortEcrit() const { return Lire("pont-coala.port").toInt(); }
    std::int64_t PidEcrit() const { return Lire("pont-coala.pid").toLongLong(); }
    QStringList Journal() const { return Lire("pont-coala.log").split(u'\n', Qt::SkipEmptyParts); }
    // Waits for the bridge to listen (its port file), at most 10 s.
    bool AttendrePort(int Ancien = 0) const
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000) {
            const int port = PortEcrit();
            if (port != 0 && port != Ancien)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    bool AttendreFichier(const char *Fichier) const
    {
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(fDossier + u'/' + QLatin1String(Fichier)) && t.elapsed() < 10000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return QFile::exists(fDossier + u'/' + QLatin1String(Fichier));
    }
    // Starts the copy as the user would have, and waits until it listens.
    std::int64_t Demarrer(const QString &Chemin)
    {
        os::TSpawnOptions options;
        options.WorkingFolder = fDossier;
        const std::int64_t pid = os::SpawnProcess(Chemin, {}, options);
        EXPECT_NE(pid, 0);
        EXPECT_TRUE(AttendrePort());
        return pid;
    }
    void Tuer(std::int64_t Pid)
    {
        if (Pid <= 0)
            return;
        os::KillProcess(Pid);
        QElapsedTimer t;
        t.start();
        while (os::ProcessExists(Pid) && t.elapsed() < 10000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Every bridge this test started (or made its launcher start).
    void Arreter()
    {
        for (const std::int64_t pid : fLances)
            Tuer(pid);
        Tuer(PidEcrit());
    }
    static QJsonObject Script(int LoginApres, const QJsonObject &Reponses = {}, const char *Adresse = "127.0.0.1")
    {
        return QJsonObject{{"adresse", Adresse}, {"loginApres", LoginApres}, {"login", "jdupont"}, {"reponses", Reponses}};
    }
    std::vector<std::uint32_t> Attentes(std::uint32_t Ms) const
    {
        std::vector<std::uint32_t> a;
        for (const std::uint32_t x : fAttentes)
            if (x == Ms)
                a.push_back(x);
        return a;
    }
    TDataModuleConnexionPlugCOALA *Module()
    {
        ParamsPlug.PlugActif = IndicePlugDepuisCode(QStringLiteral("COALA"));
        SetModePlug();
        auto *m = dynamic_cast<TDataModuleConnexionPlugCOALA *>(ModulePlug(TModulePlug::COALA));
        EXPECT_NE(m, nullptr);
        return m;
    }

    QString fDossier;
    std::atomic<std::uint32_t> fMaintenant{0xFFFFF000u}; // close to the wrap of the counter
    std::vector<std::uint32_t> fAttentes;
    std::function<void(std::uint32_t)> AvantAttente;
    std::vector<std::int64_t> fLances;
};

} // namespace coalatest
