/*
 * Brings the updater program in the download folder up to date from a background thread. The
 * request carries the MD5 of the copy at the base name, and the answer decides what follows: 204
 * keeps that copy, 200 writes the received program under the first usable name. The outcome is
 * left in the path, the size, the success flag and the reason for a failure. The shared lock
 * covers the choice of the name and the writing of the file, but not the request.
 */
#include "installer/RecupererZELUpdater.h"

#include "foundation/GlobalFichiersDossiers.h"
#include "foundation/GlobalVersionsFichiers.h"
#include "installer/DeployerMAJ.h"
#include "installer/GlobalMAJ.h"
#include "platform/rtl/StringList.h"
#include "web/GlobalWeb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <mutex>

QString NomFichierZELUpdater(const QString &Dossier, int k)
{
    return ConstruireNomFichier(Dossier, k == 0 ? QStringLiteral("ZELUpdater") : QStringLiteral("ZELUpdater-%1").arg(k),
                                QStringLiteral("exe"));
}

QString NomLibreZELUpdater(const QString &Dossier)
{
    // No upper bound is needed: the search ends at the latest at the first number without a file.
    // With "ZELUpdater.exe" running and no "ZELUpdater-1.exe", the second name is returned.
    for (int k = 0;; ++k) {
        const QString nom = NomFichierZELUpdater(Dossier, k);
        try {
            if (!QFileInfo::exists(nom) || (!FichierProgrammeEnCours(nom) && VerifierDroitEcriture(nom)))
                return nom;
        } catch (const std::exception &) {
            return nom;  // gone between the two tests
        }
    }
}

TRecupererZELUpdaterThread::TRecupererZELUpdaterThread(TProduitsMAJ &InfosProduits, const QString &DossierTelechargement,
                                                       std::shared_ptr<rtl::TCriticalSection> Lock,
                                                       const QString &CanalDistribution)
    : TThreadWebMiseAJour(InfosProduits, QString()), FDossierTelechargement(DossierTelechargement),
      FCheminZELUpdater(NomFichierZELUpdater(DossierTelechargement, 0)), FCanalDistribution(CanalDistribution),
      FLock(std::move(Lock))
{
}

// The wait belongs in this destructor: Execute uses this class's own fields, which are gone by the
// time the base destructor runs.
TRecupererZELUpdaterThread::~TRecupererZELUpdaterThread() { TerminateAndWait(); }

void TRecupererZELUpdaterThread::Execute()
{
    NameThreadForDebugging(QStringLiteral("RecupererZELUpdater"));
    TelechargerZELUpdater();
    AppelerUpdateForm();
}

void TRecupererZELUpdaterThread::TelechargerZELUpdater()
{
    // The program may run elevated: it is taken only from a server whose certificate the
    // client verified.
    if (!URLServeurMAJ.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        FRaisonEchec = QStringLiteral("Le serveur %1 n'est pas en HTTPS : ZELUpdater, qui peut s'exécuter en administrateur, "
                                      "n'est récupéré que d'un serveur HTTPS ou des sources OFFLine (DIRSOURCE).")
                           .arg(URLServeurMAJ);
        return;
    }
    // The path is still the base name here, so numbered copies are not compared. "vide" takes the
    // place of the digest when there is no file.
    const QString md5 = QFileInfo(FCheminZELUpdater).isFile() ? CalculerMD5Fichier(FCheminZELUpdater) : QStringLiteral("vide");
    rtl::TStringList params;
    params.Add(QStringLiteral("md5=") + md5);
    params.Add(QStringLiteral("canal=") + FCanalDistribution);
    AppelerUpdateForm();
    std::unique_ptr<TWebResponse> reponse = GetWebClient().Get(URLOperationMAJ(QStringLiteral("ZELUpdater")), &params, false);
    FFichierOK = reponse && EnregistrerZELUpdater(*reponse);
    // A precise reason already set by EnregistrerZELUpdater is kept; the general one covers a
    // missing answer or a status such as 500.
    if (!FFichierOK && FRaisonEchec.isEmpty())
        FRaisonEchec = !reponse ? QStringLiteral("Pas de réponse du serveur.")
                                : QStringLiteral("Réponse %1 du serveur : %2").arg(reponse->StatusCode).arg(reponse->StatusMessage);
}

bool TRecupererZELUpdaterThread::EnregistrerZELUpdater(TWebResponse &Reponse)
{
    if (Reponse.StatusCode == 204) {
        // No body comes with 204, so the size is that of the file on disk. A missing or empty copy
        // turns the answer into a failure.
        FTailleZELUpdater = TailleFichier(FCheminZELUpdater);
        if (FTailleZELUpdater <= 0)
            FRaisonEchec = QStringLiteral("Le serveur dit à jour une copie absente : %1").arg(FCheminZELUpdater);
        return FTailleZELUpdater > 0;
    }
    if (Reponse.StatusCode != 200)
        return false;
    // Held until the return, so that another holder of this lock cannot pick the same name between
    // the choice and the creation.
    std::lock_guard verrou(*FLock);
    FCheminZELUpdater = NomLibreZELUpdater(FDossierTelechargement);
    // The old copy must go first, because NewOnly refuses to open an existing file.
    if (QFileInfo::exists(FCheminZELUpdater))
        SupprimerFichier(FCheminZELUpdater, false);
    QDir().mkpath(QFileInfo(FCheminZELUpdater).absolutePath());
    // Created new and owner-only: nobody else may swap the program before it runs.
    QFile fichier(FCheminZELUpdater);
    if (!fichier.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        FRaisonEchec = QStringLiteral("Impossible de créer %1 : %2").arg(FCheminZELUpdater, fichier.errorString());
        return false;
    }
    const QByteArray &corps = Reponse.ContentStream.Memory();
    // The flush brings out errors on buffered bytes while the file can still be removed and the
    // failure reported.
    if (fichier.write(corps) != corps.size() || !fichier.flush()) {
        FRaisonEchec = QStringLiteral("Impossible d'écrire %1 : %2").arg(FCheminZELUpdater, fichier.errorString());
        fichier.remove();
        return false;
    }
    fichier.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    fichier.close();
    FTailleZELUpdater = corps.size();
    return FTailleZELUpdater > 0;
}
