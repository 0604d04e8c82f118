/*
 * Runs an update manager against a local fake server and lets a test look at what it did. The
 * builders make products and deliveries that share an install-order index, which is how a product
 * and its delivery get the same GUID. The fixture points the global server address and journal at
 * the test's own before a manager is made. Executer then hands the products over, starts the
 * search and pumps events until the state settles. The manager's overrides count calls and record
 * progress, to be read afterwards.
 */
#pragma once
// The manager under test (notifications off, deployment recorded), products of the
// catalogue, the fake update server, and waits that pump the event loop.
#include "foundation/GlobalFichiersDossiers.h"
#include "foundation/GlobalTypes.h"
#include "installer/DefJournalMAJ.h"
#include "installer/GlobalMAJ.h"
#include "installer/GlobalMiseAJourManager.h"
#include "platform/rtl/Codec.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "tests/support/fake_update_server.h"
#include "tests/support/sandbox.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <mutex>

class ManagerDeTest : public TGlobalMAJManager {
public:
    explicit ManagerDeTest(ArrayStructInfoMAJ produits) : fInitiaux(std::move(produits)) {}
    // Threads stop here, not in the base destructor: by then the counters below would be destroyed
    // and virtual calls would no longer reach these overrides.
    ~ManagerDeTest() override { ArreterThreads(); }

    // Moves the list out, so a manager can load its products just once; a second call would hand
    // over a moved-from list.
    void ChargerProduits() override { InfosProduits() = std::move(fInitiaux); }
    void ActualiserAffichage() override
    {
        // Throws before any counter changes, and only while some product is in
        // emRecuperationEnCours, so refreshes in other states still succeed.
        if (LeverPendantRecherche)
            for (const StructInfoMAJ &p : InfosProduits())
                if (p.EtatInfoMAJ == TEtatMiseAJour::emRecuperationEnCours)
                    throw rtl::Exception("affichage en panne");
        // What a display does: read the shared products under their lock.
        std::lock_guard verrou(Produits().Verrou);
        for (const StructInfoMAJ &p : InfosProduits())
            if (p.MiseAJour)
                Lu += p.MiseAJour->FichierCount() + p.AvancementFichierEnCoursDL;
        // Keeps changes only: progress seen as 0, 0, 40, 40, 100 is stored as 0, 40, 100. The
        // empty tests come first because [0] and back() need an element.
        if (!InfosProduits().empty() && (Avancements.empty() || Avancements.back() != InfosProduits()[0].AvancementFichierEnCoursDL))
            Avancements.push_back(InfosProduits()[0].AvancementFichierEnCoursDL);
        ++Affichages;
    }
    void ApresToutTermine() override { ++ToutTermine; }
    void AfficherNotification(const QString &, const QString &nom) override { Notifications << nom; }
    void DeployerMisesAJour() override { ++Deploiements; }
    using TGlobalMAJManager::SetEtatMAJ;

    int Affichages = 0;
    long long Lu = 0;
    std::vector<int> Avancements; // the first product's progress, as the display saw it
    int ToutTermine = 0;
    bool LeverPendantRecherche = false; // a display that fails ends the search thread
    int Deploiements = 0;
    QStringList Notifications;

private:
    ArrayStructInfoMAJ fInitiaux;
};

inline StructInfoConfig Config(int version, short mode = 0, int versionCommun = -1)
{
    StructInfoConfig c;
    c.VersionEnCours = version;
    c.ModeInstallation = mode;
    c.VersionEnCoursCommun = versionCommun;
    return c;
}

// A product of the install order (index 2 and on), or the common files (index 1).
inline StructInfoMAJ Produit(int ordre, std::vector<StructInfoConfig> configs)
{
    StructInfoMAJ p;
    p.EtatInfoMAJ = TEtatMiseAJour::emRecuperationAFaire;
    p.CodeAppCourt = OrdreInstallation()[std::size_t(ordre)];
    if (ordre == 1) {
        p.CodeApplication = "Commun";
        p.GUIDApp = QUuid::fromString(GUIDCommun);
    } else {
        // The code must be one the lookup knows, since its result is used directly as an index.
        const TInfosApplication &app = ListeApplications()[std::size_t(RecupererIndiceApplication(p.CodeAppCourt))];
        p.CodeApplication = app.NomInterne;
        p.GUIDApp = QUuid::fromString(app.GUIDProduit);
    }
    p.CanalDistribution = "PROD";
    p.Configurations = std::move(configs);
    return p;
}

// Must choose GUIDs the same way as Produit, or the server's delivery would not match the product.
inline QString GuidDe(int ordre)
{
    return ordre == 1 ? GUIDCommun
                      : ListeApplications()[std::size_t(RecupererIndiceApplication(OrdreInstallation()[std::size_t(ordre)]))].GUIDProduit;
}

inline zeltest::FakeFile Fichier(int id, const QString &nom, const QByteArray &contenu, qint64 morceau = 0,
                                 const QString &destination = "<EXE>", bool cdn = false)
{
    zeltest::FakeFile f;
    f.IdFichier = id;
    f.Nom = nom;
    f.Destination = destination;
    f.Contenu = contenu;
    f.TailleMorceaux = morceau;
    f.ViaCDN = cdn;
    return f;
}

inline zeltest::FakeDelivery Livraison(int ordre, qint64 num, std::vector<zeltest::FakeFile> fichiers)
{
    zeltest::FakeDelivery d;
    d.Guid = GuidDe(ordre);
    d.NumLivraison = num;
    d.NomVersion = "V" + QString::number(num);
    d.Fichiers = std::move(fichiers);
    return d;
}

// Moves even from named arguments, so a caller's variable is left moved-from. Argument order is
// kept: the first product is the one whose progress is recorded.
template <class... P> ArrayStructInfoMAJ Liste(P &&...produits)
{
    ArrayStructInfoMAJ liste;
    (liste.push_back(std::move(produits)), ...);
    return liste;
}

inline bool EtatStable(TEtatMAJManager e)
{
    return e == TEtatMAJManager::emmPretADeployer || e == TEtatMAJManager::emmTermine ||
           e == TEtatMAJManager::emmTermineEnEchec || e == TEtatMAJManager::emmEnAttente;
}

// The condition is tested before the deadline, so it gets at least one try even with ms at 0.
template <class Pred> bool Attendre(Pred pred, int ms = 20000)
{
    QDeadlineTimer fin(ms);
    while (!pred()) {
        if (fin.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

class MAJManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        serveur.AddChannel("PROD");
        URLServeurMAJ = serveur.BaseUrl();
        FichierJournal = zeltest::SandboxRoot() + "/journaux/" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log";
        // A journal or download folder left by an earlier run or test would otherwise mix with
        // this one's results.
        QFile::remove(FichierJournal);
        QDir(RecupererRepertoireTemp() + "MAJZEL").removeRecursively();
    }

    // Searches, downloads when there is something, and returns once the manager rests.
    std::unique_ptr<ManagerDeTest> Executer(ArrayStructInfoMAJ produits, const QString &horsLigne = QString())
    {
        auto m = TGlobalMAJManager::New<ManagerDeTest>(std::move(produits));
        m->SetDossierInstallOffLine(horsLigne);
        m->StartRechercheMAJ();
        // emmEnAttente also counts as stable, so waiting for a stable state alone could end before
        // the search has begun; the first wait sees the manager leave it. A timeout marks the test
        // failed but still returns the manager.
        EXPECT_TRUE(Attendre([&] { return m->EtatMAJ() != TEtatMAJManager::emmEnAttente; }));
        EXPECT_TRUE(Attendre([&] { return EtatStable(m->EtatMAJ()); }));
        return m;
    }

    QString Journal() const { return rtl::AnsiDecode(rtl::ReadWholeFile(FichierJournal)); }

    // Outlives a manager held in the test body, whose threads therefore stop before the server
    // goes away.
    zeltest::FakeUpdateServer serveur;
};

inline TEtatMiseAJour EtatDe(ManagerDeTest &m, int i) { return m.InfosProduits()[std::size_t(i)].EtatInfoMAJ; }
