#pragma once
// The download thread: fetches the files of every product whose search found a delivery
// into the download folder (from the content-delivery address in one request, or in
// numbered chunks), keeps a file already there when its size and MD5 match, or copies the
// files from an offline source folder after checking them.
#include "installer/ThreadMiseAJour.h"
#include "platform/os/Files.h"

#include <QSet>
#include <QString>
#include <chrono>
#include <cstdint>

class TTelechargeMAJThread : public TThreadWebMiseAJour {
public:
    // Suspended; the manager frees it.
    TTelechargeMAJThread(TProduitsMAJ &InfosProduits, const QString &DossierOFFLine, const QString &DossierCible,
                         bool UtiliserTemp);
    ~TTelechargeMAJThread() override;

    // <folder>/<code>/ + the destination less its "<" and ">" + the name.
    static QString CheminFichierTemp(const QString &Code, const QString &Nom, const QString &Dossier,
                                     const QString &Destination);
    // <folder>/<code>/ + the destination after its first ">" + the name (the offline layout).
    static QString CheminFichierSource(const QString &Code, const QString &Nom, const QString &Dossier,
                                       const QString &Destination);
    // False when a server's destination or name would lead out of its folder ("..", a
    // drive, a network path).
    static bool CheminLivraisonAccepte(const QString &Destination, const QString &Nom);
    // Creation and access times now, last-write time the date in 2-second steps; a date of
    // 0 leaves the last-write time alone. Nothing for a missing file.
    static void AppliquerDatesFichier(const QString &Chemin, rtl::TDateTime Date);
    // Creates the target's folder when missing, then copies.
    static bool CopierAvecDossiers(const QString &Source, const QString &Cible);
    // The journal detail of an offline source that fails its check.
    static QString DetailErreurSource(const TFichierMAJ &Fichier, const QString &Source);

protected:
    void Execute() override;

private:
    void TelechargerTout();
    void TelechargerFichiersProduit(int Index);
    void CopierFichiersOffLine(int Index);
    // The product's codes and delivery, which no one else changes while the thread runs.
    TMiseAJour *LireProduit(int Index, QString &Code, QString &CodeCourt) const;
    // Steps shared by both: the path, its folder (made, in Dossier) and empty files. False
    // when the file is settled (or failed) and the caller moves on.
    bool PreparerFichier(int Index, TFichierMAJ &Fichier, const QString &Code, const QString &CodeCourt, bool Source,
                         QString &Dossier);
    // Streams the file into Arrivee; EchecEcriture says that the bytes could not be written.
    bool TelechargerContenu(int Index, TFichierMAJ &Fichier, os::TArrivingFile &Arrivee, bool &EchecEcriture);
    void ChangerEtatFichier(TFichierMAJ &Fichier, TEtatFichier Etat);
    void ChangerAvancement(int Index, std::int32_t Valeur);
    // False only when no file can be at Chemin: its folder Dossier is one this run made,
    // and this run has not written that file yet.
    bool PeutExister(const QString &Dossier, const QString &Chemin) const;
    void NoterEcrit(const QString &Dossier, const QString &Chemin);

    QString FDossierCible;
    bool FUtiliserTemp;
    QString FRacineCible; // FDossierCible cleaned, with its "/"; empty without one
    QString FAttente;     // where a named temporary waits
    rtl::TCriticalSection FLock;
    int FAvancementFichierEnCoursDL = -1; // product whose progress a content download moves
    std::int64_t FTailleAttendue = 0;      // the declared size of the content being fetched
    bool FTropRecu = false;                // it sent more than that
    std::chrono::steady_clock::time_point FDernierRafraichissement; // across files: a refresh waits for the main thread
    os::TKnownFolders FDossiersConnus;      // the download folders made or found, each made once
    QSet<QString> FEcrits;                  // the files this run put in folders it made
};
