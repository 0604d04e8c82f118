#pragma once
// The Sage Coala connector's data module: it attaches to the Coala client running in the
// user's session (found among the processes, started when none runs, its loopback port read
// from the TCP owner table, then waited on until a user is signed in), lists the Coala
// folders, reads a folder's fiscal years and fills the import result: description, years
// N-1 to N-4, one balance per year or a monthly period, and for the forecasting
// application the schedules of existing loans, leases and fixed assets.
#include "connectors/DataModuleConnexionPlug.h"
#include "platform/os/Processes.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

class TDataModuleConnexionPlugCOALA : public TDataModuleConnexionPlug {
public:
    // Forgets the attached process (not the port).
    explicit TDataModuleConnexionPlugCOALA(rtl::TComponent *AOwner = nullptr);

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
    // The base's reader of one client: RecupererDossierClientCOALA.
    bool LireDossierClient(const QString &CodeClient, std::shared_ptr<TLiaisonPlug> &Liaison) override;

    // Attached to the client and a user signed in; MessageErreur says why not.
    bool VerifierLiaisonCoala(QString &MessageErreur);
    bool RecupererDossierClientCOALA(const QString &CodeClient, std::shared_ptr<TLiaisonPlug> &LPlug);
    void AffecterTabExercicesCOALA();
    // -2 description only, -1 monthly balance, 0..4 year N..N-4.
    void AlimenterLiaisonCOALA(std::int16_t Exercice);
    // The name of ParamsPlug.CodeClient's folder; empty when Coala has no such folder.
    QString RecupererNomDossier();
};

// The client process of the current session (by the configured executable's name), 0 when none.
std::uint32_t RechercherPIDCoala();
// The first loopback listening port of pid (or of its descendants, then pid), 0 when none.
int RecupererPortSelonPid(std::int64_t Pid, bool AvecDescendants);
// Every descendant of pid, depth first in snapshot order; a process is listed once even when
// reused ids make the parent links loop.
QList<std::int64_t> ListerProcessusDescendants(std::int64_t Pid);
// The same over a given snapshot.
QList<std::int64_t> ListerProcessusDescendants(std::int64_t Pid, const QList<os::TProcessEntry> &Instantane);
// "dd/mm/yyyy..." by position; rtl::EConvertError for any other shape.
rtl::TDateTime DateCoalaVersDate(const QString &Texte);
// The FormeJuridique code of a Coala legal-form label (exact match); false when unknown.
bool FormeJuridiqueCoala(const QString &Libelle, std::int16_t &Code);

// The attachment's clock: a 32-bit millisecond tick and a sleep. Tests give their own so
// that the 30 and 60 second waits pass in a moment. Returns the former clock; an empty
// member restores the system's.
struct THorlogeCoala {
    std::function<std::uint32_t()> Tick;
    std::function<void(std::uint32_t)> Sleep;
};
THorlogeCoala DefinirHorlogeCoala(THorlogeCoala Horloge);

// Registers the module's factory with the common layer (idempotent); the calling
// application runs it at start-up.
void InstallerConnecteurCOALA();
