#pragma once
// The client of the ACD dOdede Expert API of the accounting firm: the sign-in by login and
// password giving a session (token, time of sign-in, lifetime in minutes) mirrored in the
// user's registry, the client files and legal forms, the session's current client file, its
// fiscal years, its balance and general ledger for the three account types, and its FEC
// export read line by line. Results go into the lists of DefdOdede.
//
// The configured address (ParamsPlug.NomServeurdOdede) must be an https one: the password
// is posted to it. An empty address is the production service, whose host is the setting
// ZEL_DODEDE_HOTE.
#include "connectors/DefdOdede.h"

#include <QByteArray>
#include <QString>
#include <functional>

class TWebResponse;

// The full request address; rtl::Exception with the French message for an address that
// does not read, lacks its connection reference or is not https.
QString ConstruireURLdOdede(const QString &Ressource, const QString &SousChemin = QString(),
                            const QString &Version = QString());
void TraiterErreurdOdede(const TWebResponse &Reponse, const QString &Contexte, bool Afficher);

bool GetJetondOdede(bool ReinitialiserJeton);
// A valid session, the login asked when there is none.
bool VerifierJetondOdede();
void EcrireJetondOdede();
void LireJetondOdede();

// What asks the login when the session has lapsed: AfficherParamsConnexionDOdede (help
// context 1002) unless tests put their own. True once signed in.
using TSaisieConnexionDOdede = std::function<bool()>;
TSaisieConnexionDOdede DefinirSaisieConnexionDOdede(TSaisieConnexionDOdede Saisie);

bool GetListeDossiersdOdede();
bool GetDossierdOdede(const QString &Code);
bool GetFormeJuridiquesdOdede();
QString RecupererLibelleFormeJuridiquedOdede(const QString &Code);
bool ChangerLeDossierCourant(const QString &Code);
bool GetListExercicesdOdede(const QString &Code, bool Tous);
bool GetBalancesdOdede(const QString &Code, rtl::TDateTime DateDebut, rtl::TDateTime DateFin);
bool GetGrandLivreDOdede(const QString &Code, rtl::TDateTime DateDebut, rtl::TDateTime DateFin);
// Neither checks the session nor opens the client file: its callers do.
bool GetFECdOdede(const QString &Code, rtl::TDateTime DateDebut, rtl::TDateTime DateFin);
// The FEC text (byte-order mark, else the ANSI code page) into ListeEcrituresdOdede. A text
// without entries, or a line that does not read, is reported and answers false with the
// list empty: never part of the entries taken for all of them.
bool ChargerEcrituresFECdOdede(const QByteArray &Texte, rtl::TDateTime DateDebut, rtl::TDateTime DateFin);

// Installs the sign-in and the session saving behind the dOdede login box; idempotent.
void InstallerConnexionDOdede();
