#pragma once
// The Cegid On Demand connector's data module: the folder picked and its password checked
// through the web-service client (GeneralCegidOd.h), then the description, the years
// N..N-4 with the service's codes, and their trial balances or one monthly period.
//
// InstallerConnecteurCegidOd registers the module with the common layer and the picker's
// "Se Reconnecter" sign-in; the calling application runs it at start-up.
#include "connectors/DataModuleConnexionPlug.h"
#include "connectors/DefCegidOd.h"

#include <QString>
#include <memory>

class TDataModuleConnexionPlugCegidOd : public TDataModuleConnexionPlug {
public:
    using TDataModuleConnexionPlug::TDataModuleConnexionPlug;

    bool LireInfos(bool ImportMensuel, bool AvecDonneesComptables, bool ImportFEC) override;
    void AffecterDescription(StructDescriptionPlug &Description, bool ModeListe) override;
    void AlimenterTabBalanceLiaison(std::int16_t Exercice) override;
    bool RecupererListeClients(rtl::TStringList &ListeDossiersClients, bool DossiersAExclure) override;
    bool SelectionExercice(const QString &DateN) override;
    bool SelectionClient(bool ModeGED) override;
    bool RecupererTabClients(rtl::TStringList &ListeDossiersClients, ArrayDossierPlug &TabClients) override;
    bool SynchroniserDossier(std::shared_ptr<TLiaisonPlug> &LPlug, bool DepuisRecherche, bool AvecDonneesComptables,
                             bool ImportFEC) override;
    using TDataModuleConnexionPlug::SynchroniserDossier;
    bool LireDossierClient(const QString &CodeClient, std::shared_ptr<TLiaisonPlug> &Liaison) override;

    bool RecupererDossierClientCegidOd(const QString &CodeClient);
    void AffecterListeExercicesCegidOd();
    void RecupererLesCodeExerciceCegidOd();
    void AffecterTabExercicesCegidOd(bool Liaison);
    void AlimenterLiaisonCegidOd(std::int16_t Exercice);

private:
    void AffecterExercicesListesCegidOd(int Indice, const StructExerciceCegidOd &Exercice);
    void AffecterExerciceCegidOd(int Indice, const StructExerciceCegidOd &Exercice);
};

// Registers the module's factory and the picker's reconnection; idempotent.
void InstallerConnecteurCegidOd();
