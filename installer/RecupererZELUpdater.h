#pragma once
// The fetch of the updater program into the download folder: the server answers 204 when
// the copy there is current (by its MD5), else 200 with the program. Only an HTTPS answer
// (certificates verified by the web client) is kept, since the program may run elevated.
#include "installer/ThreadMiseAJour.h"
#include "platform/rtl/Thread.h"

#include <QString>
#include <cstdint>
#include <memory>

class TWebResponse;

// The download folder's "ZELUpdater.exe" for k = 0, else "ZELUpdater-<k>.exe".
QString NomFichierZELUpdater(const QString &Dossier, int k);
// The first name of that sequence that does not exist or that may be written (a copy still
// running may not: the next name is taken).
QString NomLibreZELUpdater(const QString &Dossier);
// The copy of the updater program that is started: `Chemin` read once into a fresh private
// folder beside it ("Lancement-" and a random part; those of earlier launches go after an
// hour), kept only when the MD5 of the bytes written is `MD5`. Its path, or empty.
QString PreparerLancementZELUpdater(const QString &Chemin, const QString &MD5);

class TRecupererZELUpdaterThread : public TThreadWebMiseAJour {
public:
    static constexpr qint64 TailleMaxZELUpdater = qint64(256) << 20;
    // Created suspended; the lock is the manager's, shared so that it outlives either side.
    TRecupererZELUpdaterThread(TProduitsMAJ &InfosProduits, const QString &DossierTelechargement,
                               std::shared_ptr<rtl::TCriticalSection> Lock, const QString &CanalDistribution);
    ~TRecupererZELUpdaterThread() override;

    const QString &CheminZELUpdater() const { return FCheminZELUpdater; }
    bool FichierOK() const { return FFichierOK; }
    // The MD5 that the server vouched for: of the program it sent (200), or the one the
    // request named as current (204). The copy that runs is checked against it.
    const QString &MD5ZELUpdater() const { return FMD5ZELUpdater; }
    // Why the fetch left no copy ready, in French; empty after a success.
    const QString &RaisonEchec() const { return FRaisonEchec; }

protected:
    void Execute() override;

private:
    void TelechargerZELUpdater();
    bool EnregistrerZELUpdater(TWebResponse &Reponse);

    QString FDossierTelechargement;
    QString FCheminZELUpdater;
    QString FCanalDistribution;
    bool FFichierOK = false;
    std::shared_ptr<rtl::TCriticalSection> FLock;
    QString FMD5ZELUpdater;
    QString FMD5Demande;
    QString FRaisonEchec;
};
