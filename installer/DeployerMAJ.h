#pragma once
// Deploys one downloaded delivery into one installed configuration: checks every file,
// backs up what it replaces, puts the new files in place (merging the product's INI key by
// key), gets past a program in use by keeping its file under "_AVANTMAJ", restores
// everything when a file fails, and on success writes the compressed ".dat" manifest, the
// uninstall entry (installations), the version keys of the INI files and the redirection
// INI. Every outcome is journaled and reported as an "INSTALL?" message.
//
// Files are replaced atomically (written beside the target, then renamed over it), so a
// deployment stopped at any point leaves each file with its old or its new content; a
// file whose backup cannot be made fails before it is touched.
#include "installer/DefGestionMAJ.h"
#include "platform/os/Files.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <cstdint>
#include <functional>

using TProcEnvoiMessage = std::function<void(const QString &Message)>;
// The copy that replaces a target; tests put a failing one in its place.
using TCopieFichier = std::function<bool(const QString &Source, const QString &Cible)>;

class TMetteurAJour {
public:
    TMetteurAJour(const QString &ANomProduit, const QUuid &AGUID, std::int32_t AIdentConfig,
                  const QString &ANomServeurPipe);

    // The result goes to the handler when set, else to the pipe (then a 500 ms pause).
    void SetEnvoiMessagePipe(TProcEnvoiMessage Value) { FEnvoiMessagePipe = std::move(Value); }
    // Every destination and current location must lie inside the folders of the delivery's
    // own configuration (those of its INI files and manifest, and for mode 1 the system and
    // shared documents folders); when not empty, these narrow that further. A file outside
    // fails the deployment before anything is touched. Relative paths and ".." parts are
    // always refused.
    void SetRacinesAutorisees(const QStringList &Value) { FRacinesAutorisees = Value; }
    void SetCopieFichier(TCopieFichier Value)
    {
        FCopieFichier = std::move(Value);
        FCopieParDefaut = false;
    }

    // False at once without a delivery. NettoyerSource deletes the downloaded files after a
    // success; ErreurDeploiement says why a deployment failed.
    bool EffectuerMiseAJour(TMiseAJour *MiseAJour, const QString &ADossierSource, bool NettoyerSource,
                            TErreurDeploiement &ErreurDeploiement);

private:
    bool VerifierFichiersMAJ(TMiseAJour &MiseAJour);
    bool VerifierChemins(TMiseAJour &MiseAJour);
    bool DeployerFichiers(TMiseAJour &MiseAJour, TErreurDeploiement &Erreur);
    void AbandonnerCopiesPreparees();
    bool CopierVersCible(const TFichierMAJ &Fichier, const QString &Cible);
    bool Sauvegarder(const QString &Actuel, const QString &Sauvegarde);
    bool Restaurer(const QString &Sauvegarde, const QString &Cible);
    bool DeployerFichier(TFichierMAJ &Fichier, bool EstIni, TErreurDeploiement &Erreur);
    // CibleAbsente: no file was found at Cible just before, so no program can be running from it.
    bool RemplacerFichier(const TFichierMAJ &Fichier, const QString &Cible, bool CibleAbsente, TErreurDeploiement &Erreur);
    // Flushes once each file system that the prepared copies lie on.
    void SynchroniserCibles() const;
    void RestaurerFichiers(TMiseAJour &MiseAJour);
    void SupprimerAnciensBackups();
    void SupprimerFichiersTemporaires(TMiseAJour &MiseAJour);
    void EcrireFichierDat(TMiseAJour &MiseAJour);
    void EcrireEntreeDesinstallation(TMiseAJour &MiseAJour, const QString &Cle, std::int64_t TailleKo);
    void EnvoyerResultat(TMiseAJour &MiseAJour, bool Succes, TErreurDeploiement Erreur);
    void Journal(const TMiseAJour &MiseAJour, bool Succes, const QString &Message);
    QString CheminBackup(const TFichierMAJ &Fichier) const;

    QString FDossierSource;
    QString FNomProduit;
    QUuid FGUIDProduit;
    std::int32_t FIdentConfig;
    QString FNomServeurPipe;
    TProcEnvoiMessage FEnvoiMessagePipe;
    QStringList FRacinesAutorisees;
    TCopieFichier FCopieFichier;
    bool FCopieParDefaut = true;
    // Each delivered file's checked content, written beside its target; what is installed.
    QHash<const TFichierMAJ *, QString> FCopiesPreparees;
    QStringList FDossiersCrees;  // made for those copies, removed when the deployment stops before a change
    os::TKnownFolders FDossiersConnus;  // the targets' folders, each made or found once
    // The size and MD5 of each backup as it was written: a backup changed since is not put back.
    QHash<QString, std::pair<qint64, QString>> FSauvegardes;
    QString FDossierBackup;  // the name of this call's backup folder
    QString FCodeAppCourt;
};

// Writes every "key=value" line of each section of Source into the same section of Cible,
// then saves Cible; keys found only in Cible stay.
void FusionnerIni(const QString &Source, const QString &Cible);
// [MiseAJour] "Version", "NomVersion" and "DateDernier" (today, short date form).
void EcrireVersionIni(const QString &FichierIni, std::int64_t Version, const QString &NomVersion);
// When the program and the INI lie in different folders, the INI named like the program
// gets [Repertoire] "Application" = FichierIni, and its path is returned; else empty.
QString EcrireIniRedirection(const QString &CheminExe, const QString &FichierIni);
// A running program's file: writing it fails with ETXTBSY, although renaming over it works.
bool FichierProgrammeEnCours(const QString &Chemin);
// The delivery's paths in this system's form ("\" of the server's texts as "/").
QString CheminLivraison(const QString &Chemin);
// Whether Chemin is absolute, free of ".." parts and, when Racines is not empty, inside one
// of them.
bool CheminAutorise(const QString &Chemin, const QStringList &Racines);
// The folders a delivery's files may go to: those of its INI files and manifest, and for
// mode 1 the system folder and the shared documents' "ZEL" folder. The file system's root
// is never one.
QStringList RacinesLivraison(const TMiseAJour &MiseAJour);
