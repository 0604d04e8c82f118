// Toasts over a private session bus, served by a small notification service of the test.
#include "installer/GlobalMiseAJourManager.h"
#include "installer/NotificationsBureau.h"
#include "foundation/GlobalTypes.h"
#include <QCoreApplication>
#include "tests/installer/attendre.h"
#include "tests/support/RecordingUiServices.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QProcess>
#include <QVariantMap>
#include <gtest/gtest.h>

using namespace zeltest;

namespace {

// The freedesktop service as far as the manager uses it.
class ServiceNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Only the fields the assertions read; the other Notify arguments are dropped.
    struct Toast {
        QString titre, texte;
        QStringList actions;
    };
    // Toasts in order of arrival. Nothing is ever removed, so the toast with id n is montres[n -
    // 1].
    QList<Toast> montres;
    QList<uint> fermes;

public slots:
    // The argument types give the method its D-Bus signature, susssasa{sv}i, so they must stay in
    // this order for callers of the standard interface to reach the slot.
    uint Notify(const QString &, uint, const QString &, const QString &titre, const QString &texte, const QStringList &actions,
                const QVariantMap &, int)
    {
        montres << Toast{titre, texte, actions};
        // The size after the append serves as id: 1 for the first toast, 2 for the second. It is
        // never 0, which the notification specification does not allow as an id.
        return uint(montres.size());
    }
    void CloseNotification(uint id) { fermes << id; }
};

// What a dock hears of the launcher-entry signal.
class Dock : public QObject {
    Q_OBJECT
public:
    // One received update, with the two properties already taken out of the map.
    struct Etat {
        QString uri;
        double progression;
        bool visible;
    };
    QList<Etat> recus;

public slots:
    void Update(const QString &uri, const QVariantMap &proprietes)
    {
        // A missing property reads as 0.0 or false, so an update without them looks like a hidden
        // bar at zero.
        recus << Etat{uri, proprietes.value(QStringLiteral("progress")).toDouble(),
                      proprietes.value(QStringLiteral("progress-visible")).toBool()};
    }
};

// One bus daemon serves all tests of the suite, because Qt keeps a single shared session bus
// connection per process and would not follow a new address later.
class BusPrive : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Before the first use of the session bus in this program.
        daemon = new QProcess;
        // Its socket in the sandbox: the session configuration would leave it in /tmp.
        daemon->start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                     QStringLiteral("--address=unix:tmpdir=") + QDir::tempPath(),
                                                     QStringLiteral("--print-address=1")});
        // The daemon prints its address once it has a socket, so this wait also tells that clients
        // can connect.
        ASSERT_TRUE(daemon->waitForReadyRead(10000));
        // The printed line ends in a newline, which must not become part of the address.
        qputenv("DBUS_SESSION_BUS_ADDRESS", daemon->readLine().trimmed());
    }
    static void TearDownTestSuite()
    {
        daemon->kill();
        // Reaps the process first, since deleting a QProcess that still runs warns and blocks.
        daemon->waitForFinished();
        delete daemon;
    }
    static inline QProcess *daemon = nullptr;
};

// Makes SetEtatMAJ callable from the tests, so they can set a state without running a real update.
class TManagerToasts : public TGlobalMAJManager {
public:
    using TGlobalMAJManager::SetEtatMAJ;
};

TEST_F(BusPrive, ToastsReplaceEachOtherAndAClickRunsTheirStep)
{
    // Must come before registerService below: the name has no owner on the fresh bus yet.
    EXPECT_FALSE(TCentreNotifications::ServiceDisponible());
    ServiceNotifications service;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is exported before the name is claimed, so whoever sees the service can already
    // call it.
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
    ASSERT_TRUE(TCentreNotifications::ServiceDisponible());

    RecordingUiServices ui;
    // Declared after ui and before manager: destruction runs in reverse, so the manager goes first
    // and ui outlives both.
    rtl::ScopedUiServices actifs(ui);
    auto manager = TGlobalMAJManager::New<TManagerToasts>();
    manager->NotificationUtilisateur(QStringLiteral("Premier"), QStringLiteral("FinDeploiement"));
    manager->NotificationUtilisateur(QStringLiteral("Ligne 1\r\nLigne 2"), QStringLiteral("FinTelecharge"));
    ASSERT_EQ(service.montres.size(), 2);
    // Titled with the suite's caption, not the running program's title.
    EXPECT_EQ(service.montres[0].titre, ListeApplications()[IndiceZELSuite].Libelle);
    EXPECT_EQ(service.montres[1].texte, QStringLiteral("Ligne 1\nLigne 2"));
    EXPECT_EQ(service.montres[1].actions.value(0), QStringLiteral("default"));
    // The earlier toast is withdrawn.
    ASSERT_TRUE(Attendre([&] { return !service.fermes.isEmpty(); }));
    // 1 is the id Notify returned for the first toast; the second stays open.
    EXPECT_EQ(service.fermes, QList<uint>{1});

    // A click on the download's toast starts the deployment, which is not ready: a beep.
    manager->SetEtatMAJ(TEtatMAJManager::emmTermine);
    QDBusMessage clic = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                  QStringLiteral("org.freedesktop.Notifications"),
                                                  QStringLiteral("ActionInvoked"));
    // The id must be a uint to match the signal's signature, and 2 is the toast still shown.
    // "default" is the action key checked above, which stands for a click on the toast itself.
    clic << uint(2) << QStringLiteral("default");
    bus.send(clic);
    ASSERT_TRUE(Attendre([&] { return !ui.Calls().isEmpty(); }));
    EXPECT_EQ(ui.Calls()[0].kind, RecordingUiServices::Kind::Beep);

    // With toasts turned off nothing is shown.
    manager->InfosMAJ().AfficherNotifications = false;
    manager->NotificationUtilisateur(QStringLiteral("Caché"), QStringLiteral("FinDeploiement"));
    EXPECT_EQ(service.montres.size(), 2);
}

TEST_F(BusPrive, TaskbarProgressFollowsTheManagerOnTheSuitesLauncher)
{
    Dock dock;
    // A peer of its own, as a dock is.
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("dock"));
    ASSERT_TRUE(bus.isConnected());
    // Empty service and path match any sender and any object, so only the interface and signal
    // name filter.
    ASSERT_TRUE(bus.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"),
                            &dock, SLOT(Update(QString, QVariantMap))));
    auto manager = TGlobalMAJManager::New<TManagerToasts>();
    // Only index 2 is being fetched and only index 0 is up to date, so search and deployment give
    // different progress values from the same list.
    for (int i = 0; i < 5; ++i) {
        StructInfoMAJ produit;
        produit.EtatInfoMAJ = i == 2   ? TEtatMiseAJour::emRecuperationEnCours
                              : i == 0 ? TEtatMiseAJour::emMAJOk
                                       : TEtatMiseAJour::emPasDeMAJ;
        manager->InfosProduits().push_back(std::move(produit));
    }
    struct Pas {
        TEtatMAJManager etat;
        bool visible;
        double progression;
    } pas[] = {
        {TEtatMAJManager::emmRechercheEnCours, true, 0.5},  // the third of five products
        {TEtatMAJManager::emmRechercheEnCours, true, 0.5},  // unchanged: nothing sent
        {TEtatMAJManager::emmDeploiementEnCours, true, 0.0}, // the first one deployed
        {TEtatMAJManager::emmTermine, false, 0.0},
    };
    // Each step sets the state and then refreshes the display, the call after which an update is
    // expected if something changed.
    for (const Pas &p : pas) {
        manager->SetEtatMAJ(p.etat);
        manager->ActualiserAffichage();
    }
    ASSERT_TRUE(Attendre([&] { return dock.recus.size() >= 3; }));
    // Delivers whatever is still queued, so that a surplus fourth update would fail the exact
    // count below.
    QCoreApplication::processEvents();
    ASSERT_EQ(dock.recus.size(), 3);
    // Maps each received update to its step. Step 1 repeats step 0 and sends nothing, so the
    // second update, k = 1, is compared with pas[2], the deployment at 0.0.
    const int attendus[] = {0, 2, 3};
    for (int k = 0; k < 3; ++k) {
        const Pas &p = pas[attendus[k]];
        EXPECT_EQ(dock.recus[k].uri, "application://ZEL Suite.desktop") << k;
        EXPECT_EQ(dock.recus[k].visible, p.visible) << k;
        EXPECT_DOUBLE_EQ(dock.recus[k].progression, p.progression) << k;
    }
    manager.reset();
    // Qt keeps a named connection until it is removed by name; otherwise a later connectToBus with
    // "dock" would get this one back.
    QDBusConnection::disconnectFromBus(QStringLiteral("dock"));
}

} // namespace

#include "test_notificationsbureau.moc"
