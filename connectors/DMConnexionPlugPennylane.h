#pragma once
// The Pennylane connector's data module: the pick of a Pennylane company, its fiscal years
// into the settings record, and the import of its description and of its trial balances
// (fiscal years N to N-4, or one monthly period). Every exchange goes through
// GeneralPennylane.
#include "connectors/DataModuleConnexionPlug.h"
#include "connectors/DefPennylane.h"

class TDataModuleConnexionPlugPennylane : public TDataModuleConnexionPlug {
public:
    explicit TDataModuleConnexionPlugPennylane(rtl::TComponent *AOwner = nullptr);

    bool LireInfos(bool ImportMensuel, bool AvecDonneesComptables, bool ImportFEC) override;
    void AffecterDescription(StructDescriptionPlug &Description, bool ModeListe) override;
    void AlimenterTabBalanceLiaison(std::int16_t Exercice) override;
    bool RecupererListeClients(rtl::TStringList &ListeDossiersClients, bool DossiersAExclure) override;
    bool SelectionExercice(const QString &DateN) override;
    bool SelectionClient(bool ModeGED) override;
    bool RecupererTabClients(rtl::TStringList &ListeDossiersClients, ArrayDossierPlug &TabClients) override;
    bool SynchroniserDossier(std::shared_ptr<TLiaisonPlug> &LPlug, bool DepuisRecherche, bool AvecDonneesComptables,
                             bool ImportFEC) override;
    bool LireDossierClient(const QString &CodeClient, std::shared_ptr<TLiaisonPlug> &Liaison) override;
    using TDataModuleConnexionPlug::SynchroniserDossier;

    bool SynchroniserDossier(std::shared_ptr<TLiaisonPlug> &LPlug, bool DepuisRecherche, bool AvecDonneesComptables);
    bool RecupererDossierClientPennylane(const QString &CodeClient);
    // -2 the description only, -1 the monthly period, 0 to 4 the fiscal years N to N-4.
    void AlimenterLiaisonPennylane(std::int16_t Exercice);
    void AffecterExercicesListesPennylane(int Indice, const StructExercicePennylane &Exercice);
    void AffecterTabExercicesPennylane(bool AvecLiaison);
    void AffecterExercicePennylane(int Indice, const StructExercicePennylane &Exercice);
};

// Registers the module's factory and the picker's "SE RECONNECTER" sign-in with the common
// layer; the calling application runs it at start-up. Idempotent.
void InstallerConnecteurPennylane();
