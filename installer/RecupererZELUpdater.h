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

class TRecupererZELUpdaterThread : public TThreadWebMiseAJour {
public:
    // Created suspended; the lock is the manager's, shared so that it outlives either side.
    TRecupererZELUpdaterThread(TProduitsMAJ &InfosProduits, const QString &DossierTelechargement,
                               std::shared_ptr<rtl::TCriticalSection> Lock, const QString &CanalDistribution);
    ~TRecupererZELUpdaterThread() override;

    const QString &CheminZELUpdater() const { return FCheminZELUpdater; }
    bool FichierOK() const { return FFichierOK; }
    // The size of the copy that the fetch left ready; checked again before it runs.
    std::int64_t TailleZELUpdater() const { return FTailleZELUpdater; }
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
    std::int64_t FTailleZELUpdater = 0;
    QString FRaisonEchec;
};
