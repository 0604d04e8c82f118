#pragma once
// Access to the update API: its base address, the two headers of every request, the
// channel check, and the default install folder and the suite's settings key.
#include "platform/rtl/StringList.h"

#include <QString>
#include <cstdint>

class TWebClient;

// Base address of the update server without a trailing "/"; written once at start-up,
// before any worker thread.
extern QString URLServeurMAJ;
// URLServeurMAJ + "/api/maj_logiciel/" + the operation.
QString URLOperationMAJ(const QString &Operation);

// The API token: the setting ZEL_TOKEN_MAJ, else the built-in value (at most 40
// characters). The fake update server of the tests takes the same default.
QString RecupererTokenMAJ();
// "Token-ZEL" and "VersionAPIMAJLogiciel" ("2") on the client, for all its requests.
// The update API's answers are small: a body beyond this bound ends its transfer.
constexpr qint64 TailleMaxReponseAPIMAJ = qint64(64) << 20;
// The API's headers, and the bound on its answers' bodies.
void AjouterEntetesAPIMAJ(TWebClient &Client);

enum class TResultatAccesCanal : std::uint8_t {
    racIndetermine, racAccesAutorise, racCanalInconnu, racCodeAccesFaux, racErreurConnexion, racServiceSurcharge
};

// "AccesCanal" with its own client; never raises (an exception or an unlisted status
// gives racIndetermine). An empty access code travels as "vide".
void VerifierAccesCanal(const QString &Canal, const QString &CodeAcces, bool AccesManuel, TResultatAccesCanal &Resultat);

// True when the path begins with the Program Files folder (any case), so a folder whose
// name only begins with it counts too.
bool EstDansProgramFiles(const QString &Chemin);
// The system drive's "ZEL" folder, unless Dossier (kept, or its parent without Garder)
// lies outside Program Files, or else Dossier2's parent.
QString RepertoireInstallationDefaut(const QString &Dossier, bool Garder, const QString &Dossier2);
// "\Software\ZEL\ZELSuite\Params\" under the current user.
QString CleParamsSuite();
