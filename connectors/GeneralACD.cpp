/*
 * Decides whether the ACD link library on disk carries the one version accepted here, and leaves
 * the outcome in shared state. The check settles the path, publishes it in
 * ParamsPlug.CheminDllPlugACD even when no file is there, then compares version texts.
 * RepertoireDllACD must be set before a check that relies on the default path.
 */
#include "connectors/GeneralACD.h"

#include "connectors/GeneralPlugs.h"
#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalFichiersDossiers.h"
#include "foundation/GlobalTraces.h"
#include "foundation/GlobalVersionsFichiers.h"

#include <QFileInfo>

QString RepertoireDllACD;
bool VersionDllACDValide = true;
ArrayStructLiaisonComptaDossier TabDossiersACD;

namespace {

const QString Trace = QStringLiteral("GeneralACD - VerifierVersionDllACD - ");
const QString VersionAttendue = QStringLiteral("1");

} // namespace

QString CheminDllACDParDefaut() { return ConstruireChemin(RepertoireDllACD, QStringLiteral("acdliaisonzel.dll")); }

bool VerifierVersionDllACD(const QString &Chemin, bool AfficherMessage)
{
    EcrireLog(Trace + QStringLiteral("Deb"));
    VersionDllACDValide = true;
    const QString chemin = Chemin.isEmpty() ? CheminDllACDParDefaut() : Chemin;
    ParamsPlug.CheminDllPlugACD = chemin;
    EcrireLog(Trace + QStringLiteral("CheminCompletDLL = ") + chemin);
    EcrireLog(Trace + QStringLiteral("VersionDllACD attendue = ") + VersionAttendue);
    bool resultat = false;
    if (QFileInfo(chemin).isFile()) {
        const QString version = RecupererVersionFichier(chemin, false);
        EcrireLog(Trace + QStringLiteral("versionDllACDRecupere = ") + version);
        resultat = version == VersionAttendue;
        // A missing file also answers false, but without a warning and with VersionDllACDValide
        // left true; the flag turns false only for a file that exists with another version.
        if (!resultat) {
            VersionDllACDValide = false;
            if (AfficherMessage)
                AfficherAvertissement(
                    QStringLiteral("Vous devez récupérer la version ACD correspondant à la version de nos logiciels !") +
                    QStringLiteral("\r\nVeuillez contacter le SAV ACD."));
        }
    }
    EcrireLog(Trace + QStringLiteral("Fin"));
    return resultat;
}

void InstallerVerificationACD()
{
    // The empty path is resolved at each run of the check, so a later change of RepertoireDllACD
    // is followed.
    DefinirVerificationVersionDllACD([] { VerifierVersionDllACD(QString(), false); });
}
