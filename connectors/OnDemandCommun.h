#pragma once
// What the Quadra On Demand and Cegid On Demand connectors share: their settings, the
// reading of a reply, the main thread for their dialogs, and in their data modules the
// link built year by year (the reading under the splash and the publication are
// ImportPlugWeb.h's and ImportConnecteurWeb.h's).
#include "connectors/DataModuleConnexionPlug.h"
#include "connectors/ImportPlugWeb.h"
#include "foundation/GlobalJson.h"
#include "foundation/GlobalTraces.h"
#include "web/GlobalWeb.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// The OAuth2 client id of both browser sign-ins (ZEL_ONDEMAND_CLIENT_ID).
QString ClientIdOnDemand();
// A base address without its trailing "/".
QString AdresseSansBarre(QString Adresse);
// The body of a reply without its last line break.
QString CorpsReponse(const TWebResponse &Reponse);
// The call on the main thread, the calling worker waiting for it.
void SurFilPrincipal(const std::function<void()> &Appel);
// "yyyy-mm-dd..." as a date; false when it does not read.
bool DateISOLue(const QString &Texte, rtl::TDateTime &Date);

// Cible zeroed, then read from the JSON text; false (Cible zeroed) when a value does not convert.
template <class T> bool LireReponseJson(const QString &Texte, T &Cible, const QString &Routine)
{
    Cible = T();
    try {
        JsonVersRecord(Texte, Cible);
        return true;
    } catch (const std::exception &e) {
        EcrireLog(Routine + QStringLiteral(" - réponse illisible : ") + QString::fromUtf8(e.what()));
        Cible = T();
        return false;
    }
}

// --- The data modules.

// The module's link made (with ParamsPlug's years and the description of -2) or, for an
// earlier year, given the accounts of that year's balance; then the balance of Exercice
// (-1 and up) through the module's AlimenterTabBalanceLiaison.
void AlimenterLiaisonOnDemand(TDataModuleConnexionPlug &Module, std::int16_t Exercice, int NombreComptes,
                              const QStringList &Comptes);

// One year's accounts (number, label, debit and credit) merged into the link.
template <class T>
void AjouterBalanceOnDemand(TLiaisonPlug *Liaison, std::int16_t Exercice, const std::vector<T> &Balance,
                            QString T::*Compte, QString T::*Libelle, rtl::Currency T::*Debit, rtl::Currency T::*Credit)
{
    std::vector<TCompteBalancePlugRef> liste;
    for (const T &b : Balance)
        liste.push_back(CompteExercice(b.*Compte, b.*Libelle, Exercice, b.*Debit, b.*Credit));
    if (Liaison)
        Liaison->AjouterExercice(Exercice, liste);
}
