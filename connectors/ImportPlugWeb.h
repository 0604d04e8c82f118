#pragma once
// What the MyUnisoft and ACD dOdede Expert modules share in an import: the reading under
// the splash, one account of a year's balance, and the publication of the result.
#include "connectors/DataModuleConnexionPlug.h"

#include <QString>
#include <cstdint>
#include <memory>

// The module's LireInfos under the splash (the monthly period when ParamsPlug gives one);
// on success LPlug is a copy of the module's link. A failed or aborted reading answers
// false, its message shown when it raised.
bool LireInfosSousSplash(TDataModuleConnexionPlug &Module, std::shared_ptr<TLiaisonPlug> &LPlug,
                         bool AvecDonneesComptables, bool ImportFEC, const QString &Classe);

// One account with its debit and credit in the columns of that year (-1 and 0 N's cumul,
// 1 to 4 N-1 to N-4; none for another value).
TCompteBalancePlugRef CompteExercice(const QString &Compte, const QString &Libelle, std::int16_t Exercice,
                                     rtl::Currency Debit, rtl::Currency Credit);

// LPlug (not null) becomes the module's and ParamsPlug's result, with or without its
// description as ParamsPlug.AvecDescription says: empty rows dropped without a monthly
// period, balance sorted, the client code taken from it. LPlug is released.
void PublierLiaison(TDataModuleConnexionPlug &Module, std::shared_ptr<TLiaisonPlug> &LPlug, const QString &Classe);
