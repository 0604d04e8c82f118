/*
 * Talks to the desktop over the session bus in two independent ways: method calls to the
 * notification service for toasts, and a broadcast signal for launcher progress. Montrer keeps the
 * id returned by the service with the toast's name, and ActionInvoquee uses that id to recognise a
 * click and pass the name to the callback. The launcher class remembers the last values sent, so
 * that repeated refreshes stay silent.
 */
#include "installer/NotificationsBureau.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QVariantMap>

namespace {
const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Chemin = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

TCentreNotifications::TCentreNotifications(std::function<void(const QString &)> AuClic) : FAuClic(std::move(AuClic))
{
    // The slot's parameter types must match the signal's arguments, an unsigned id and a string,
    // because this connection is resolved by text at run time.
    QDBusConnection::sessionBus().connect(Service, Chemin, Service, QStringLiteral("ActionInvoked"), this,
                                          SLOT(ActionInvoquee(uint, QString)));
}

bool TCentreNotifications::ServiceDisponible()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // The order matters: interface() is null without a connection, so it is tested before use.
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(Service).value();
}

bool TCentreNotifications::Montrer(const QString &Nom, const QString &Texte, const QString &Titre)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Zero stands for no toast. The id is cleared before the new request, so if that fails, a late
    // click on the old toast matches nothing.
    if (FIdCourant != 0) {
        QDBusMessage fermer = QDBusMessage::createMethodCall(Service, Chemin, Service, QStringLiteral("CloseNotification"));
        fermer << FIdCourant;
        bus.call(fermer, QDBus::NoBlock);
        FIdCourant = 0;
    }
    // The zero id asks for a new toast instead of a replacement, and -1 leaves the display time to
    // the service.
    QDBusMessage notifier = QDBusMessage::createMethodCall(Service, Chemin, Service, QStringLiteral("Notify"));
    // The "default" action is what a click on the toast itself invokes.
    notifier << Titre << uint(0) << QString() << Titre << QString(Texte).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
             << QStringList{QStringLiteral("default"), Titre} << QVariantMap{} << int(-1);
    // Waits up to two seconds, since the id in the answer is needed to recognise clicks.
    const QDBusReply<uint> reponse = bus.call(notifier, QDBus::Block, 2000);
    if (!reponse.isValid())
        return false;
    FIdCourant = reponse.value();
    FNomCourant = Nom;
    return true;
}

TProgressionLanceur::TProgressionLanceur(const QString &FichierBureau)
    : FUri(QStringLiteral("application://") + FichierBureau),
      FChemin(QStringLiteral("/com/canonical/unity/launcherentry/%1").arg(qHash(FichierBureau)))
{
}

void TProgressionLanceur::Afficher(bool Visible, double Progression)
{
    if (!Visible)
        Progression = 0;
    // qFuzzyCompare is unsuitable near zero, so both sides are shifted by 1: 0 against 0.5
    // compares 1 with 1.5. FEnvoye lets the first call through even when it equals the initial
    // values.
    if (FEnvoye && Visible == FVisible && qFuzzyCompare(1 + Progression, 1 + FProgression))
        return;
    QDBusMessage signal = QDBusMessage::createSignal(FChemin, QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                     QStringLiteral("Update"));
    signal << FUri << QVariantMap{{QStringLiteral("progress"), Progression}, {QStringLiteral("progress-visible"), Visible}};
    // Without a session bus nothing shows it, and nothing else depends on it.
    if (!QDBusConnection::sessionBus().send(signal))
        return;
    // Recorded after a successful send, so a failed one is tried again at the next call with the
    // same values.
    FEnvoye = true;
    FVisible = Visible;
    FProgression = Progression;
}

void TCentreNotifications::ActionInvoquee(uint Id, const QString &Action)
{
    if (Id == FIdCourant && Action == QLatin1String("default") && FAuClic)
        FAuClic(FNomCourant);
}
