#pragma once
// The Quadra On Demand connector's data module: the client and its fiscal years picked
// through the web-service client (GeneralQuadraOd.h), then the description, the years N..N-4
// and either their trial balances (or one monthly period) or their FEC entry files.
//
// InstallerConnecteurQuadraOd registers the module with the common layer and the picker's
// "Se Reconnecter" sign-in; the calling application runs it at start-up.
#include "connectors/DataModuleConnexionPlug.h"
#include "connectors/DefQuadraOd.h"

#include <QString>
#include <memory>

class TDataModuleConnexionPlugQuadraOd : public TDataModuleConnexionPlug {
public:
    using TDataModuleConnexionPlug::TDataModuleConnexionPlug;

    bool LireInfos(bool ImportMensuel, bool AvecDonneesComptables, bool ImportFEC) override;
    void AffecterDescription(StructDescriptionPlug &Description, bool ModeListe) override;
    void AlimenterTabBalanceLiaison(std::int16_t Exercice) override;
    bool RecupererListeClients(rtl::TStringList &ListeDossiersClients, bool DossiersAExclure) override;
    bool SelectionExercice(const QString &DateN) override;
    bool SelectionClient(bool ModeGED) override;
    bool RecupererTabClients(rtl::TStringList &ListeDossiersClients, ArrayDossierPlug &TabClients) override;
    bool RecuperationFECAvecSplash() override;
    bool SynchroniserDossier(std::shared_ptr<TLiaisonPlug> &LPlug, bool DepuisRecherche, bool AvecDonneesComptables,
                             bool ImportFEC) override;
    using TDataModuleConnexionPlug::SynchroniserDossier;
    // The base's RecupererDossierClient: the description of that client into MaLiaisonPlug.
    bool LireDossierClient(const QString &CodeClient, std::shared_ptr<TLiaisonPlug> &Liaison) override;

    bool RecuperationFEC(bool AAvecSplash);
    bool RecupererDossierClientQuadraOd(const QString &CodeClient);
    void AffecterTabExercicesQuadraOd(bool Liaison);
    void AlimenterLiaisonQuadraOd(std::int16_t Exercice);
    void AlimenterFECLiaisonQuadraOd(std::int16_t Exercice);

private:
    void AffecterExercicesListesQuadraOd(int Indice, const StructExerciceQuadraOd &Exercice);
    void AffecterExerciceQuadraOd(int Indice, const StructExerciceQuadraOd &Exercice);
    std::unique_ptr<TLigneFEC> ConvertirEcritureEnLigneFEC(const StructEcritureQuadraOd &Ecriture) const;
};

// Registers the module's factory and the picker's reconnection; idempotent.
void InstallerConnecteurQuadraOd();
