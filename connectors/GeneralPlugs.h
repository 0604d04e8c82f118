#pragma once
// What every connector shares: switching the active connector (mode flags, data modules,
// stored tokens), the questions before an import, the hand-over of the calling
// application's fiscal years, exclusion lists, the client-file path taken from the command
// line, the connectors' "Actif" switches, the per-user token registry, and small date and
// text helpers. All of it works on ParamsPlug; main thread unless said otherwise.
#include "connectors/DataModuleConnexionPlug.h"
#include "connectors/GlobalLiaisonPlugs.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StringList.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

// --- Modules and mode.
// Makes a connector's data module; its unit registers it. Null until then: that connector
// gets no module.
using TFabriqueModulePlug = std::function<TDataModuleConnexionPlug *()>;
TFabriqueModulePlug DefinirFabriqueModulePlug(TModulePlug Module, TFabriqueModulePlug Fabrique);
// A new module of that connector from its factory, owned by the caller; null without one.
TDataModuleConnexionPlug *FabriquerModulePlug(TModulePlug Module);
// The version check of the ACD link library, registered by that connector's unit.
using TVerificationVersionACD = std::function<void()>;
TVerificationVersionACD DefinirVerificationVersionDllACD(TVerificationVersionACD Verification);

void SetModePlug();
void AffecterModePlug(std::int16_t Indice);
void CreerModulesPlug();
void DestroyModulesPlug();
void FermerRequetesPlug();
void EcrireParamsPlug();

// --- Questions, by the running application's catalogue row.
bool ApplicationAvecDonneesComptables();
bool ApplicationAvecHistorique();
bool ApplicationAvecFEC();
bool ImportSituationActif();
bool ConnecteurAvecFEC();
void DemanderDonneesComptables();
void VerifierChoixHistorique(bool AvecDonneesComptables);

// --- Fiscal years and client file.
void AffecterExercices();
void ViderListeExercicesPlug();
void ViderTabExercicesPlug();
// A folder code from the outside product that names no folder outside its parent: no "/",
// no "\" and no "..".
bool CodeDossierSur(const QString &CodeDossier);
void DeterminerFichierDossier(const QString &CodeDossier, bool DemanderOuvrir);
bool VerifierCodeDossier(QString &Code, const ArrayDossierPlug &TabClients);

// --- Exclusion lists and connector switches (ParamsPlugActif must be set for the first two).
bool ChargerListeDossiersExclus(rtl::TStringList &Liste);
void RetirerDossiersExclus(rtl::TStringList *Liste);
bool ConnecteurDansFichierParams();
void LireEtatsConnecteurs();

// --- Web tokens under "\Software\ZEL\<Name>" of the current user.
// Stores the tokens of a sign-in; the values of the key it does not write are removed, so
// nothing of a former sign-in outlives it. A call with no token to store (a failed or
// cancelled sign-in) changes nothing and answers false.
bool EcrireJetonsPlug(const QString &Name, const QString &Jeton, const QString &JetonOAuth2,
                      const QString &RefreshOAuth2);
void LireJetonsPlug(const QString &Name);

// --- Helpers.
// "yyyy-mm-dd..." to a date at midnight; rtl::EConvertError for a non-numeric part.
rtl::TDateTime DateISOVersDateTime(const QString &Texte);
QString DateTimeVersDateISO(rtl::TDateTime Date);
bool DateFinExerciceTrouvee(bool &Trouve, rtl::TDateTime A, rtl::TDateTime B);
QString ExtraireTexteEntre(const QString &Texte, const QString &Debut, const QString &Fin);
// "dd/mm/yyyy", '/' and ',' over the process's settings.
rtl::TFormatSettings FormatSettingsFR();
bool CommenceParUnDe(const QString &Texte, const QStringList &Prefixes);
// A connector's setting: the environment variable Nom, or Defaut when it is unset or empty.
QString ReglageConnecteur(const char *Nom, const QString &Defaut);
