#pragma once
// What the Quadra On Demand and Cegid On Demand connectors share: their settings, the
// reading of a reply, the main thread for their dialogs, and in their data modules the
// reading under the splash, the link built year by year and its publication.
#include "connectors/DataModuleConnexionPlug.h"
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
// The environment's value of that setting, or the default.
QString ReglageOnDemand(const char *Nom, const QString &Defaut);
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

// The module's LireInfos under the splash (the monthly period when ParamsPlug gives one),
// its former link dropped from the module only; on success LPlug is a copy of the new one.
bool LireInfosSousSplash(TDataModuleConnexionPlug &Module, std::shared_ptr<TLiaisonPlug> &LPlug,
                         bool AvecDonneesComptables, bool ImportFEC);

// The end of SelectionClient when the import answered Resultat: the link handed back
// becomes the module's and ParamsPlug's (empty rows dropped without a monthly period, the
// description kept on the first pass or for the suite, else asked), and its folder code the
// linked one (also the permanent file's when AvecDossierPermanent). Without a link: the
// information box, and false.
bool PublierImportOnDemand(TDataModuleConnexionPlug &Module, std::shared_ptr<TLiaisonPlug> &LPlug, bool Premier,
                           bool Resultat, const QString &Classe, bool AvecDossierPermanent);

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
    for (const T &b : Balance) {
        auto compte = std::make_shared<TCompteBalancePlug>(b.*Compte);
        compte->SetLibelle(b.*Libelle);
        if (Exercice >= -1 && Exercice <= 4) {
            compte->Debit(Exercice) = b.*Debit;
            compte->Credit(Exercice) = b.*Credit;
        }
        liste.push_back(compte);
    }
    if (Liaison)
        Liaison->AjouterExercice(Exercice, liste);
}
