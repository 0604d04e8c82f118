// Toasts over a private session bus, served by a small notification service of the test.
#include "installer/GlobalMiseAJourManager.h"
#include "installer/NotificationsBureau.h"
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
    struct Toast {
        QString titre, texte;
        QStringList actions;
    };
    QList<Toast> montres;
    QList<uint> fermes;

public slots:
    uint Notify(const QString &, uint, const QString &, const QString &titre, const QString &texte, const QStringList &actions,
                const QVariantMap &, int)
    {
        montres << Toast{titre, texte, actions};
        return uint(montres.size());
    }
    void CloseNotification(uint id) { fermes << id; }
};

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
        ASSERT_TRUE(daemon->waitForReadyRead(10000));
        qputenv("DBUS_SESSION_BUS_ADDRESS", daemon->readLine().trimmed());
    }
    static void TearDownTestSuite()
    {
        daemon->kill();
        daemon->waitForFinished();
        delete daemon;
    }
    static inline QProcess *daemon = nullptr;
};

class TManagerToasts : public TGlobalMAJManager {
public:
    using TGlobalMAJManager::SetEtatMAJ;
};

TEST_F(BusPrive, ToastsReplaceEachOtherAndAClickRunsTheirStep)
{
    EXPECT_FALSE(TCentreNotifications::ServiceDisponible());
    ServiceNotifications service;
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
    ASSERT_TRUE(TCentreNotifications::ServiceDisponible());

    RecordingUiServices ui;
    rtl::ScopedUiServices actifs(ui);
    auto manager = TGlobalMAJManager::New<TManagerToasts>();
    manager->NotificationUtilisateur(QStringLiteral("Premier"), QStringLiteral("FinDeploiement"));
    manager->NotificationUtilisateur(QStringLiteral("Ligne 1\r\nLigne 2"), QStringLiteral("FinTelecharge"));
    ASSERT_EQ(service.montres.size(), 2);
    EXPECT_EQ(service.montres[1].texte, QStringLiteral("Ligne 1\nLigne 2"));
    EXPECT_EQ(service.montres[1].actions.value(0), QStringLiteral("default"));
    // The earlier toast is withdrawn.
    ASSERT_TRUE(Attendre([&] { return !service.fermes.isEmpty(); }));
    EXPECT_EQ(service.fermes, QList<uint>{1});

    // A click on the download's toast starts the deployment, which is not ready: a beep.
    manager->SetEtatMAJ(TEtatMAJManager::emmTermine);
    QDBusMessage clic = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                  QStringLiteral("org.freedesktop.Notifications"),
                                                  QStringLiteral("ActionInvoked"));
    clic << uint(2) << QStringLiteral("default");
    bus.send(clic);
    ASSERT_TRUE(Attendre([&] { return !ui.Calls().isEmpty(); }));
    EXPECT_EQ(ui.Calls()[0].kind, RecordingUiServices::Kind::Beep);

    // With toasts turned off nothing is shown.
    manager->InfosMAJ().AfficherNotifications = false;
    manager->NotificationUtilisateur(QStringLiteral("Caché"), QStringLiteral("FinDeploiement"));
    EXPECT_EQ(service.montres.size(), 2);
}

} // namespace

#include "test_notificationsbureau.moc"
