// Kills the deploying process at random points and checks that no configuration is ever
// left broken: after each kill every file holds its old or its new content, and the next
// run completes the deployment.
#include "foundation/GlobalFichierZEL.h"
#include "installer/DefGestionMAJ.h"
#include "installer/DeployerMAJ.h"
#include "platform/rtl/IniFiles.h"
#include "tests/installer/livraison_fixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <random>
#include <thread>

using namespace zeltest;

namespace {

const QUuid Produit = QUuid::fromString(QStringLiteral("{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}"));
// The binaries are f0.bin to f23.bin. The INI comes on top, so a finished deployment counts 25 in
// etat(), and complet() expects the manifest to state 26.
constexpr int NbFichiers = 24;
constexpr int NbEssais = 100;

// Pads a version tag to a length that depends on the index: 49152 bytes for file 0, 51383 for file
// 23. The tag differs between versions, so old and new never compare equal, and a truncated file
// matches neither.
QByteArray contenu(const char *version, int i)
{
    QByteArray octets = QByteArray(version) + QByteArray::number(i) + u8':';
    return octets.leftJustified(48 * 1024 + i * 97, char('a' + i % 26));
}

// Couleur exists only here, Delai only in the new text and Serveur in both, so a merge can be
// recognised: Couleur survives, Serveur changes, Delai appears.
const QByteArray IniAncien("[Options]\r\nCouleur=rouge\r\nServeur=ancien\r\n");
const QByteArray IniNouveau("[Options]\r\nServeur=nouveau\r\nDelai=30\r\n");

// The installed configuration before the update, and the downloaded delivery with its job.
struct Configuration {
    Livraison livraison{QStringLiteral("fiabilite")};
    QString tache;

    Configuration()
    {
        for (int i = 0; i < NbFichiers; ++i)
            livraison.Ajouter({QStringLiteral("f%1.bin").arg(i), contenu("ancien", i), contenu("nouveau", i)});
        livraison.Ajouter({QStringLiteral("ZCPT.ini"), IniAncien, IniNouveau});
        tache = livraison.EcrireTache(Produit, 0);
    }

    // Removing the manifest matters as much as rewriting the files: one left by an earlier run
    // would let complet() accept a resumed run that wrote none. Each delivered file needs an old
    // content here, since it is dereferenced unchecked.
    void remettreAncien()
    {
        for (const FichierLivre &f : livraison.fichiers)
            Ecrire(livraison.Installe(f.nom), *f.ancien);
        QFile::remove(livraison.maj->FichierDat());
    }

    // Returns with the process still running and owned by the caller. Waiting for the start makes
    // processId() usable for the kill.
    std::unique_ptr<QProcess> lancer()
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(QStringLiteral(ZEL_FAKE_UPDATER_EXE),
                 {QStringLiteral("/Fichier=") + tache, QStringLiteral("/Journal=") + livraison.racine + u'/'});
        p->waitForStarted();
        return p;
    }

    // A time-out of 60 seconds, a crash and a non-zero exit code all count as failure.
    bool executer()
    {
        auto p = lancer();
        return p->waitForFinished(60000) && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
    }

    // The next run, in this process: the same job, read back from its files.
    bool reprendre() const
    {
        rtl::TMemIniFile ini(tache);
        const auto maj = ChargerMiseAJour(ini.ReadString(QStringLiteral("MAJ0"), QStringLiteral("FichierMAJ"), QString()));
        TMetteurAJour metteur(QStringLiteral("Compta"), Produit, 0, QString());
        TErreurDeploiement erreur = TErreurDeploiement::edDeploiementOk;
        // The test on maj comes first, so a job that could not be loaded gives false before the
        // pointer is used.
        return maj && metteur.EffectuerMiseAJour(maj.get(), livraison.source + u'/', false, erreur);
    }

    // Each file holds exactly its old or its new content; the user's INI key is never lost.
    // Returns the number of new files, or -1 for a broken configuration.
    int etat() const
    {
        int nouveaux = 0;
        for (int i = 0; i < NbFichiers; ++i) {
            const QByteArray c = Lire(livraison.Installe(QStringLiteral("f%1.bin").arg(i)));
            if (c == contenu("nouveau", i))
                ++nouveaux;
            else if (c != contenu("ancien", i))
                return -1;
        }
        // The INI is judged by its keys and not by its bytes, because the deployed file is a merge
        // that equals neither source text.
        rtl::TMemIniFile ini(livraison.Installe(QStringLiteral("ZCPT.ini")));
        const QString serveur = ini.ReadString(QStringLiteral("Options"), QStringLiteral("Serveur"), QString());
        if (ini.ReadString(QStringLiteral("Options"), QStringLiteral("Couleur"), QString()) != QLatin1String("rouge"))
            return -1;
        // The new server without the new delay is a half-written merge, hence broken. With three
        // new binaries, an old INI gives 3 and a merged one gives 4.
        if (serveur == QLatin1String("nouveau"))
            return ini.ReadString(QStringLiteral("Options"), QStringLiteral("Delai"), QString()) == QLatin1String("30")
                       ? nouveaux + 1 : -1;
        return serveur == QLatin1String("ancien") ? nouveaux : -1;
    }

    bool complet() const
    {
        TFichierInfos dat;
        const bool manifeste = QFileInfo(livraison.maj->FichierDat()).isFile() && dat.OuvrirFichier(livraison.maj->FichierDat()) &&
                               dat.Fic().ReadInteger(QStringLiteral("Fichier"), QStringLiteral("NbFichier"), 0) == NbFichiers + 2;
        dat.FermerFichier();
        return manifeste && etat() == NbFichiers + 1;
    }
};

TEST(FiabiliteDeploiement, KilledAtRandomPointsNoConfigurationIsBroken)
{
    Configuration config;
    // One whole run gives the span over which the kill points are drawn.
    QElapsedTimer chrono;
    chrono.start();
    ASSERT_TRUE(config.executer());
    // The floor of 20 ms keeps a range to draw from when the whole run is very short.
    const qint64 duree = std::max<qint64>(chrono.elapsed(), 20);
    ASSERT_TRUE(config.complet());

    // A printed seed can be given back through ZEL_GRAINE. The draw repeats, but its range follows
    // the duration measured this time, so the kill points are close rather than identical.
    const unsigned graine = qEnvironmentVariableIsSet("ZEL_GRAINE") ? qEnvironmentVariableIntValue("ZEL_GRAINE")
                                                                    : std::random_device{}();
    std::printf("graine %u, durée d'un déploiement %lld ms\n", graine, static_cast<long long>(duree));
    std::mt19937 aleatoire(graine);
    // Microseconds, for finer kill points than the millisecond clock: a run of 20 ms gives 0 to
    // 20000.
    std::uniform_int_distribution<qint64> point(0, duree * 1000);

    int casses = 0, interrompus = 0, partiels = 0;
    for (int essai = 0; essai < NbEssais; ++essai) {
        config.remettreAncien();
        auto p = config.lancer();
        std::this_thread::sleep_for(std::chrono::microseconds(point(aleatoire)));
        if (p->state() == QProcess::Running) {
            ::kill(pid_t(p->processId()), SIGKILL);
            ++interrompus;
        }
        p->waitForFinished();
        // The state must be read before reprendre(), which replaces the files left by the kill.
        const int avant = config.etat();
        // 0 means nothing was replaced and 25 means everything was. Only 1 to 24 shows a kill that
        // fell among the replacements.
        partiels += avant > 0 && avant < NbFichiers + 1;
        const bool repris = config.reprendre() && config.complet();
        if (avant < 0 || !repris) {
            ++casses;
            ADD_FAILURE() << "essai " << essai << " : état après l'arrêt " << avant << ", reprise " << repris;
        }
    }
    std::printf("configurations cassées : %d sur %d (%d déploiements interrompus, %d en cours de remplacement)\n",
                casses, NbEssais, interrompus, partiels);
    EXPECT_EQ(casses, 0);
}

} // namespace
