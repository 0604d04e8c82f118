/*
 * Prepares calls to the update API and answers two local questions: the default install folder and
 * the suite's settings key. VerifierAccesCanal shows the whole path: a fresh client gets the
 * token, version header and body bound from AjouterEntetesAPIMAJ, queries the address built on
 * URLServeurMAJ, and the HTTP status becomes a TResultatAccesCanal. URLServeurMAJ has to be filled
 * before any of these requests.
 */
#include "installer/GlobalMAJ.h"

#include "foundation/GlobalFichiersDossiers.h"
#include "foundation/GlobalTypes.h"
#include "foundation/GlobalXor.h"
#include "platform/os/SpecialFolders.h"
#include "web/GlobalWeb.h"

#include <QDir>
#include <QFileInfo>
#include <array>

QString URLServeurMAJ;

namespace {

// The built-in token is kept scrambled, as the shipped program keeps it; ZEL_TOKEN_MAJ
// replaces it without a rebuild.
constexpr char TokenParDefaut[] = "ZELMAJ-2c7f1d9b3e5a4860b1f2c3d4e5f60718";
constexpr std::array<char, 16> CleToken = {'\x5a', '\x13', '\x7e', '\x21', '\x09', '\x4c', '\x66', '\x38',
                                           '\x12', '\x55', '\x2b', '\x70', '\x0f', '\x44', '\x1d', '\x63'};
static_assert(sizeof(TokenParDefaut) - 1 <= 40, "the API token holds at most 40 characters");

// XORs byte i with key byte i % 16, so byte 16 meets CleToken[0] again. The loop stops before the
// literal's terminating NUL, and unused places among the 40 stay zero.
constexpr std::array<char, 40> Brouiller()
{
    std::array<char, 40> bytes{};
    for (std::size_t i = 0; i + 1 < sizeof(TokenParDefaut); ++i)
        bytes[i] = char(TokenParDefaut[i] ^ CleToken[i % CleToken.size()]);
    return bytes;
}
constexpr std::array<char, 40> TokenStocke = Brouiller();

// The parent is found by appending ".." and letting cleanPath fold it: "D:/Apps/ZEL" becomes
// "D:/Apps/ZEL/..", then "D:/Apps", and a separator is added.
QString ParentComplet(const QString &Dossier)
{
    return AjouterAntiSlash(QDir::cleanPath(QFileInfo(AjouterAntiSlash(Dossier) + QStringLiteral("..")).absoluteFilePath()));
}

} // namespace

QString URLOperationMAJ(const QString &Operation) { return URLServeurMAJ + QStringLiteral("/api/maj_logiciel/") + Operation; }

QString RecupererTokenMAJ()
{
    const QString reglage = qEnvironmentVariable("ZEL_TOKEN_MAJ");
    if (!reglage.isEmpty())
        return reglage.left(40);
    // Only the token's own length is passed on; the zero padding up to 40 would otherwise decode
    // into extra characters after it.
    const QByteArray stocke(TokenStocke.data(), qsizetype(sizeof(TokenParDefaut) - 1));
    return DechiffrerXorEnTexte(stocke, QByteArray(CleToken.data(), qsizetype(CleToken.size())));
}

void AjouterEntetesAPIMAJ(TWebClient &Client)
{
    Client.SetCustomHeaderValue(QStringLiteral("Token-ZEL"), RecupererTokenMAJ());
    Client.SetCustomHeaderValue(QStringLiteral("VersionAPIMAJLogiciel"), QStringLiteral("2"));
    Client.ClientWeb().SetMaxBodySize(TailleMaxReponseAPIMAJ);
}

void VerifierAccesCanal(const QString &Canal, const QString &CodeAcces, bool AccesManuel, TResultatAccesCanal &Resultat)
{
    // Set before the request because the default branch below assigns nothing: an unlisted status
    // keeps this value.
    Resultat = TResultatAccesCanal::racIndetermine;
    try {
        rtl::TStringList params;
        params.Add(QStringLiteral("canal=") + Canal);
        params.Add(QStringLiteral("codeaccescanal=") + (CodeAcces.isEmpty() ? QStringLiteral("vide") : CodeAcces));
        params.Add(QStringLiteral("accesmanuel=") + (AccesManuel ? QStringLiteral("1") : QStringLiteral("0")));
        TWebClient client;
        AjouterEntetesAPIMAJ(client);
        const std::unique_ptr<TWebResponse> reponse = client.Get(URLOperationMAJ(QStringLiteral("AccesCanal")), &params, false);
        switch (reponse->StatusCode) {
        case 200: Resultat = TResultatAccesCanal::racAccesAutorise; break;
        case 401: Resultat = TResultatAccesCanal::racCodeAccesFaux; break;
        case 404: Resultat = TResultatAccesCanal::racCanalInconnu; break;
        case 204: Resultat = TResultatAccesCanal::racServiceSurcharge; break;
        case 400:
        case 500:
        case -1: Resultat = TResultatAccesCanal::racErreurConnexion; break;
        default: break;
        }
    } catch (...) {
        Resultat = TResultatAccesCanal::racIndetermine;
    }
}

bool EstDansProgramFiles(const QString &Chemin)
{
    const QString programFiles = os::SpecialFolder(os::TSpecialFolder::ProgramFiles);
    // The empty test matters: left(0) of any path equals an empty string, so without it every
    // folder would count as lying in Program Files.
    return !programFiles.isEmpty() && Chemin.left(programFiles.size()).compare(programFiles, Qt::CaseInsensitive) == 0;
}

QString RepertoireInstallationDefaut(const QString &Dossier, bool Garder, const QString &Dossier2)
{
    // The system drive is never empty here, so the default is always an absolute folder.
    QString result = AjouterAntiSlash(os::SpecialFolder(os::TSpecialFolder::SystemDrive)) + QStringLiteral("ZEL");
    // With "D:/Apps/ZEL", Garder gives that folder and otherwise its parent, "D:/Apps". Dossier2
    // is looked at only when Dossier is empty or under Program Files.
    if (!Dossier.isEmpty() && !EstDansProgramFiles(Dossier))
        result = Garder ? AjouterAntiSlash(Dossier) : ParentComplet(Dossier);
    else if (!Dossier2.isEmpty())
        result = ParentComplet(Dossier2);
    return result;
}

QString CleParamsSuite()
{
    return QStringLiteral("\\Software\\ZEL\\") + ListeApplications()[IndiceZELSuite].NomInterne + QStringLiteral("\\Params\\");
}
