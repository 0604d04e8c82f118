/*
 * Specialises document files for parameters: its own extension, compressed writing, no copy before
 * a save. Creation empties and holds a file through TenirFichier without recording its name.
 */
#include "foundation/GlobalFichierParams.h"

#include <QFileInfo>

TFichierInfosParams::TFichierInfosParams(rtl::TComponent *AOwner) : TFichierInfos(AOwner)
{
    FVersionFichierApplication = 1;
    FExtDossier = QStringLiteral("lzel");
    FExtModele.clear();
    FExtAncienModele.clear();
    FEcrireZIP = true;
    FSauvegarderAvantEnregistrement = false;
}

void TFichierInfosParams::CreerFichier(const QString &Fichier, std::uint16_t Mode)
{
    TenirFichier(Fichier, Mode, true);
}

bool TFichierInfosParams::CreerFichierComplet(const QString &Fichier, bool NouveauDossier)
{
    // Both refusals come before FermerFichier, so a refused call leaves the open file held.
    if ((!NouveauDossier && VerifierFichierOuvert()) || QFileInfo::exists(Fichier))
        return false;
    FermerFichier();
    CreerFichier(Fichier);
    return true;
}

void TFichierInfosParams::FermerFichier() { SetFicStream(nullptr); }
