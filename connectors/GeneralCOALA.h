#pragma once
// The client side of the Sage Coala local bridge: the Coala client that runs on the user's
// machine listens on the IPv4 loopback, and every command is one plain-text POST to
// "/coalarequest" answered in plain text, records separated by ';' or line breaks and
// fields by '#'. Also the five-year schedules of existing loans, leases and fixed assets.
//
// The bridge defines no quoting: an argument holding a blank or a control character would
// split the command, and a quote, a parenthesis or a slash in a code placed inside a
// resource path would change that path. Such arguments are refused before anything is
// sent; the routine then gives its empty or false result.
//
// The globals are shared without a lock: one connector operation runs at a time.
#include "connectors/GlobalLiaisonPlugs.h"
#include "platform/rtl/StringList.h"
#include "web/GlobalWeb.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TWebClientCOALA : public TWebClient {
public:
    // Plain text by default, every request traced, never through a proxy (the bridge is on
    // the loopback).
    TWebClientCOALA();
    QString ClassName() const override { return QStringLiteral("TWebClientCOALA"); }
};

// The process-wide client, created on first use.
TWebClientCOALA &WebClientCOALA();
// Frees the client and clears the globals below, as the unit's finalisation does.
void FinaliserGeneralCOALA();

struct StructListeDossier {
    QString CoalaName;
    QString CoalaCode;
};
using ArrayListeDossier = std::vector<StructListeDossier>;

struct StructExerciceCoala {
    QString Exercice;
    QString DebutExercice; // "dd/mm/yyyy"
    QString FinExercice;
};
using ArrayListeExercicesCoala = std::vector<StructExerciceCoala>;

struct StructBalanceCoala {
    QString Compte;
};
using ArrayListeBalanceCoala = std::vector<StructBalanceCoala>;

// The bridge's port; 0 until the attachment found one.
extern std::int32_t PortCoala;
extern QString DerniereReponseCoala;
// The status message of the last answer whose status was not 200.
extern QString DerniereErreurCoala;
extern ArrayListeDossier TabListeDossiersCoala;
extern ArrayListeExercicesCoala TabListeExercicesCoala;
extern ArrayListeBalanceCoala TabListeBalanceCoala;

// Empty for "?", "-" and any answer holding "ERREUR OLE" (any case); else the answer.
QString ValiderReponseCoala(const QString &Reponse);
// Whether an argument can be sent: no blank, no control character, and inside a resource
// path (DansChemin) no quote, parenthesis or slash either.
bool ArgumentCoalaSur(const QString &Argument, bool DansChemin = false);

void VerifierCle();
// The signed-in user; empty on error.
QString GetLogin();
bool GetListeDossiers();
QString GetAttributDossier(const QString &Dossier, const QString &Attribut);
bool GetListeExercices(const QString &Dossier, rtl::TStringList &Liste);
bool GetListeComptes(const QString &Dossier, const QString &Debut, const QString &Fin, rtl::TStringList &Liste,
                     std::int16_t N);
QString GetLibelleCompte(const QString &Dossier, const QString &Compte, const QString &Fin);
// The amount as text with ',' as decimal separator; empty on error.
QString GetDebitCompte(const QString &Dossier, const QString &Compte, const QString &Debut, const QString &Fin,
                       bool Solde);
QString GetCreditCompte(const QString &Dossier, const QString &Compte, const QString &Debut, const QString &Fin,
                        bool Solde);
// False only when the bridge answers "V"; an unreachable bridge counts as protected.
bool DossierProtegeMDP(const QString &Dossier);
// The records of the answer to that command text; empty on error.
std::unique_ptr<rtl::TStringList> GetDonneesExistant(const QString &Commande);

// Periodicity codes 0 to 4: every 1, 2, 3, 6 or 12 months from the first instalment's month.
bool EstMoisEcheance(int Mois, int MoisPremiereEcheance, int CodePeriodicite);

// The schedules of one account over year N (entry 0 of ParamsPlug.TabExercicesZEL) and the
// four 12-month years after it, appended to ParamsPlug when their five-year sum is above 0.
// A failure of the web client raises to the caller.
void GetDonneesExistantEmprunt(const QString &Dossier, const QString &Compte, const QString &Libelle);
void GetDonneesExistantCreditBails(const QString &Dossier, const QString &Compte, const QString &Libelle);
void GetDonneesExistantImmos(const QString &Dossier, const QString &Compte, const QString &Libelle);
