#pragma once
// The connectors' settings in the client parameter file (one [Param] section of connector
// keys, one section per connector GUID) and the Cegid Quadratus exclusion file
// "DossiersExclus.quadra" of the CPTA folder. Both are saved as every document is: the
// new content beside the file, flushed, then renamed over it.
#include "connectors/GlobalLiaisonPlugs.h"
#include "foundation/GlobalFichierParams.h"

class TFichierInfosDossiersZEL : public TFichierInfosParams {
public:
    using TFichierInfosParams::TFichierInfosParams;

    void EcrireFichierDossiersLZEL(const StructParamsPlug &AParamsPlug);
    void EnregistrerFichierComplet(const StructParamsPlug &AParamsPlug, bool NouveauDossier);
    // The keys into the loaded content.
    void EcrireFichierComplet(const StructParamsPlug &AParamsPlug);

    using TFichierInfos::EcrireFichierComplet;
    using TFichierInfos::EnregistrerFichierComplet;
};

class TFichierInfosQuadra : public TFichierInfos {
public:
    explicit TFichierInfosQuadra(rtl::TComponent *AOwner = nullptr);
};

// The order in which the connector sections are written.
extern const QUuid GuidsSectionsConnecteurs[10];

// Writes ParamsPlug's connector settings into its parameter file NomDossiersZEL.
void EcrireFichierParamsPlug(const StructParamsPlug &AParamsPlug);
// The Quadratus exclusions (slot 4) into the CPTA folder's file; nothing is written for "*".
void EcrireDossiersExclusQuadra();
// Reads them back into slot 4; false for a missing or refused file.
bool LireDossiersExclusQuadra();
// The Quadratus exclusion file of the CPTA folder.
QString FichierDossiersExclusQuadra();

// A value stored protected for the current user (Base64 of the tagged bytes) and back; an
// untagged value is read as it stands, as older versions wrote it.
QString ProtegerValeurParametre(const QString &Valeur);
QString LireValeurParametreProtegee(const QString &Stockee);
