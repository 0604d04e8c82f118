#pragma once
// The MyUnisoft connector: the firm's societies to pick from, the society's fiscal years
// aligned on the client file's, and the import of its description with the balances of up
// to five years (or the balance of one period), all through the MyUnisoft API client.
//
// InstallerConnecteurMyUnisoft registers the module with the common layer and gives the
// client picker's "Se Reconnecter" its forced sign-in; the calling application runs it at
// start-up.
#include "connectors/DataModuleConnexionPlug.h"
#include "connectors/GeneralMyUnisoft.h"

#include <QString>
#include <memory>

class TDataModuleConnexionPlugMyUnisoft : public TDataModuleConnexionPlug {
public:
    using TDataModuleConnexionPlug::TDataModuleConnexionPlug;

    // --- The base's slots.
    bool LireInfos(bool ImportMensuel, bool AvecDonneesComptables, bool ImportFEC) override;
    void AffecterDescription(StructDescriptionPlug &Description, bool ModeListe) override;
    void AlimenterTabBalanceLiaison(std::int16_t Exercice) override;
    bool RecupererListeClients(rtl::TStringList &ListeDossiersClients, bool DossiersAExclure) override;
    bool SelectionExercice(const QString &DateN) override;
    bool SelectionClient(bool ModeGED) override;
    bool RecupererTabClients(rtl::TStringList &ListeDossiersClients, ArrayDossierPlug &TabClients) override;
    // The token checked first, then LireInfos under the splash; LPlug takes a copy.
    bool SynchroniserDossier(std::shared_ptr<TLiaisonPlug> &LPlug, bool DepuisRecherche, bool AvecDonneesComptables,
                             bool ImportFEC) override;
    using TDataModuleConnexionPlug::SynchroniserDossier;
    bool LireDossierClient(const QString &CodeClient, std::shared_ptr<TLiaisonPlug> &Liaison) override;

    // --- The connector's own operations.
    bool RecupererDossierClientMyUnisoft(const QString &CodeClient);
    void AffecterTabExercicesMyUnisoft(bool Liaison);
    // -2 description only, -1 the monthly period, 0 to 4 the years N to N-4.
    void AlimenterLiaisonMyUnisoft(std::int16_t Exercice);

private:
    void AffecterExercicesListesMyUnisoft(int Indice, const StructExerciceMyUnisoft &Exercice);
    void AffecterExerciceMyUnisoft(int Indice, const StructExerciceMyUnisoft &Exercice);
};

// Registers the module's factory and the picker's reconnection; idempotent.
void InstallerConnecteurMyUnisoft();
