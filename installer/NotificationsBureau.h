#pragma once
// Desktop notifications over the freedesktop notification service on the session bus: one
// toast at a time, named; a click on a toast reports its name.
#include <QObject>
#include <QString>
#include <functional>

class TCentreNotifications : public QObject {
    Q_OBJECT
public:
    explicit TCentreNotifications(std::function<void(const QString &Nom)> AuClic);

    // Whether a notification service answers on the session bus.
    static bool ServiceDisponible();
    // Withdraws the earlier toast, then shows this one; false when the service refused it.
    bool Montrer(const QString &Nom, const QString &Texte, const QString &Titre);

private slots:
    void ActionInvoquee(uint Id, const QString &Action);

private:
    std::function<void(const QString &)> FAuClic;
    uint FIdCourant = 0;
    QString FNomCourant;
};
