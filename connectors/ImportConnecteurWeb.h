#pragma once
// The steps the full import of the web connectors' modules (Fulll, Pennylane) shares: the
// accounting-data choice, the reading under the splash, and the publication of the link.
#include "connectors/DataModuleConnexionPlug.h"

#include <QString>
#include <memory>

// The client of a full import: without the pick, ParamsPlug.CodeClient; with it, the
// module's pick list and the pick dialog. The monthly period is dropped unless the same
// client is picked again. False when the pick list fails or the dialog is cancelled.
bool ChoisirClientImport(TDataModuleConnexionPlug &Module, bool Choix, ArrayDossierPlug &TabClients, QString &Code);

// Without the pick, the calling application decides; with it, never for the suite, else
// the user is asked.
void ChoisirDonneesComptablesImport(bool Choix);

// The module's LireInfos under the splash (the monthly period when ParamsPlug gives one);
// on success LPlug is a copy of the module's link, null when it has none. A failed or
// aborted reading answers false.
bool LireSousSplash(TDataModuleConnexionPlug &Module, std::shared_ptr<TLiaisonPlug> &LPlug, bool AvecDonneesComptables);

// The end of a full import that answered Resultat: the link handed back becomes the
// module's and ParamsPlug's (empty rows dropped without a monthly period, the description
// kept without the pick or for the suite, else asked). Without a link: the information
// box, and false. Classe prefixes the trace lines.
bool PublierImport(TDataModuleConnexionPlug &Module, std::shared_ptr<TLiaisonPlug> &LPlug, bool Choix, bool Resultat,
                   const QString &Classe);
