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

// The progress that docks and task managers draw on a program's launcher: the launcher-entry
// signal of the session bus ("com.canonical.Unity.LauncherEntry"), keyed by the program's
// desktop file.
class TProgressionLanceur {
public:
    // The desktop file's name, such as "ZEL Suite.desktop".
    explicit TProgressionLanceur(const QString &FichierBureau);
    // Progress from 0 to 1; not visible hides it. Sent only when it changes.
    void Afficher(bool Visible, double Progression);
    const QString &Uri() const { return FUri; }

private:
    QString FUri;
    QString FChemin;
    bool FEnvoye = false;
    bool FVisible = false;
    double FProgression = 0;
};

// The suite's desktop file, which the end of the installation puts on the desktop.
inline const char *const FichierBureauSuite = "ZEL Suite.desktop";
