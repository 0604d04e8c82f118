#pragma once
// What the update manager, its threads, the deployer and the updater program exchange
// about one product: its state, its installed configurations and one delivery
// (TMiseAJour) made of files (TFichierMAJ). Deliveries travel as JSON through the REST
// object converter: every field, under its name less the leading "F" with a lower-case
// first letter ("FURL_CDN" gives "uRL_CDN"), enumerations by name, dates as ISO 8601 texts
// marked UTC.
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Thread.h"
#include "platform/rtl/TypeInfo.h"

#include <QString>
#include <QUuid>
#include <cstdint>
#include <memory>
#include <vector>

enum class TEtatMiseAJour : std::uint8_t {
    emPasDeMAJ, emMAJDispo, emMAJEnCours, emMAJOk, emEchecMAJ, emEchecAutre, emEchecVerrou, emEchecAccesCanal,
    emPasInstalle, emRecuperationAFaire, emRecuperationEnCours, emRecuperationAnnule, emMAJCommunDispo,
    emTelechargementFichiersEnCours, emMAJPrete, emPasDeGUID, emDesinstallationEnCours, emDesinstallationTemine,
    emLogicielNonDisponible, emServiceSurcharge, emMAJSuspendue
};
ZEL_ENUM(TEtatMiseAJour, "DefGestionMAJ", emPasDeMAJ, emMAJDispo, emMAJEnCours, emMAJOk, emEchecMAJ, emEchecAutre,
         emEchecVerrou, emEchecAccesCanal, emPasInstalle, emRecuperationAFaire, emRecuperationEnCours,
         emRecuperationAnnule, emMAJCommunDispo, emTelechargementFichiersEnCours, emMAJPrete, emPasDeGUID,
         emDesinstallationEnCours, emDesinstallationTemine, emLogicielNonDisponible, emServiceSurcharge, emMAJSuspendue)

enum class TEtatFichier : std::uint8_t { efATelecharger, efEnTelechargement, efADeployer, efASupprimer, efARestaurer, efDeployé, efErreur };
ZEL_ENUM(TEtatFichier, "DefGestionMAJ", efATelecharger, efEnTelechargement, efADeployer, efASupprimer, efARestaurer,
         efDeployé, efErreur)

enum class TEtatMAJManager : std::uint8_t {
    emmEnAttente, emmRechercheEnCours, emmPretATelecharger, emmTelechargementEnCours, emmPretADeployer,
    emmDeploiementEnCours, emmDeploiementExterneEnCours, emmTermine, emmTermineEnEchec
};
ZEL_ENUM(TEtatMAJManager, "DefGestionMAJ", emmEnAttente, emmRechercheEnCours, emmPretATelecharger,
         emmTelechargementEnCours, emmPretADeployer, emmDeploiementEnCours, emmDeploiementExterneEnCours, emmTermine,
         emmTermineEnEchec)

enum class TTypeTraitement : std::uint8_t { ttMAJ, ttInstallation };
ZEL_ENUM(TTypeTraitement, "DefGestionMAJ", ttMAJ, ttInstallation)

enum class TErreurDeploiement : std::uint8_t { edDeploiementOk, edVerrou };
ZEL_ENUM(TErreurDeploiement, "DefGestionMAJ", edDeploiementOk, edVerrou)

enum class TActionFermeture : std::uint8_t { afReduire, afFermer };
ZEL_ENUM(TActionFermeture, "DefGestionMAJ", afReduire, afFermer)

// One list of configuration numbers per product (the install and uninstall queues).
using TTableauBufferInstall = std::vector<std::vector<std::int32_t>>;

// The common-files product, recognised everywhere by this identifier.
inline const QString GUIDCommun = QStringLiteral("{52DEBBE4-56F0-4FB8-9718-6467712330A7}");
// A GUID in registry form: upper-case digits between braces; empty for the null GUID.
QString GUIDVersTexte(const QUuid &guid);
bool EstProduitCommun(const QUuid &guid);

// Texts and sizes of a delivery come from the server.
// A control character (CR, LF, ...) in a name could forge a journal line or a file name.
bool ContientCaracteresControle(const QString &Texte);
// The text with each control character written as "\xHH", for the journal.
QString EchapperCaracteresControle(const QString &Texte);
// The largest size a file, a chunk or a whole delivery may declare: every computation on
// sizes then stays far from 64-bit overflow.
inline constexpr std::int64_t TailleLivraisonMax = std::int64_t(1) << 50;
// Empty when every size of the delivery is within 0 .. TailleLivraisonMax (the total too),
// else the French reason naming the first file at fault.
class TMiseAJour;
QString VerifierTaillesLivraison(const TMiseAJour &MiseAJour);

// One file or folder of a delivery.
class TFichierMAJ {
public:
    TFichierMAJ() = default;
    TFichierMAJ(std::int32_t AIDFchier, std::int32_t AIDVersion, const QString &ANom, const QString &ADestination,
                const QString &AEmplacementActuel);
    virtual ~TFichierMAJ() = default;

    std::int32_t IdFichier() const { return FIdFichier; }
    void SetIdFichier(std::int32_t v) { FIdFichier = v; }
    std::int32_t IdVersion() const { return FIdVersion; }
    void SetIdVersion(std::int32_t v) { FIdVersion = v; }
    // A name ending with "\" is a folder entry.
    const QString &Nom() const { return FNom; }
    void SetNom(const QString &v) { FNom = v; }
    const QString &Destination() const { return FDestination; }
    void SetDestination(const QString &v) { FDestination = v; }
    const QString &EmplacementActuel() const { return FEmplacementActuel; }
    void SetEmplacementActuel(const QString &v) { FEmplacementActuel = v; }
    TEtatFichier EtatFichier() const { return FEtatFichier; }
    void SetEtatFichier(TEtatFichier v) { FEtatFichier = v; }
    const QString &CleControle() const { return FCleControle; }
    void SetCleControle(const QString &v) { FCleControle = v; }
    std::int64_t TailleFichier() const { return FTailleFichier; }
    void SetTailleFichier(std::int64_t v) { FTailleFichier = v; }
    std::int64_t TailleMorceaux() const { return FTailleMorceaux; }
    void SetTailleMorceaux(std::int64_t v) { FTailleMorceaux = v; }
    const QString &FichierTemp() const { return FFichierTemp; }
    void SetFichierTemp(const QString &v) { FFichierTemp = v; }
    rtl::TDateTime DatePublication() const { return FDatePublication; }
    void SetDatePublication(rtl::TDateTime v) { FDatePublication = v; }
    const QString &URL_CDN() const { return FURL_CDN; }
    void SetURL_CDN(const QString &v) { FURL_CDN = v; }

    bool EstRepertoire() const;
    // FichierTemp with its first ADossierSource (any case) replaced by ADossierSource,
    // a separator and ADossierBackup.
    QString EmplacementBackup(const QString &ADossierSource, const QString &ADossierBackup) const;

private:
    std::int32_t FIdFichier = 0;
    std::int32_t FIdVersion = 0;
    QString FNom;
    QString FDestination;
    QString FEmplacementActuel;
    TEtatFichier FEtatFichier = TEtatFichier::efATelecharger;
    QString FCleControle;
    std::int64_t FTailleFichier = 0;
    std::int64_t FTailleMorceaux = 0;
    QString FFichierTemp;
    rtl::TDateTime FDatePublication = 0;
    QString FURL_CDN;

public:
    ZEL_CLASS(TFichierMAJ, "DefGestionMAJ", void, ZEL_FIELD(FIdFichier), ZEL_FIELD(FIdVersion), ZEL_FIELD(FNom),
              ZEL_FIELD(FDestination), ZEL_FIELD(FEmplacementActuel), ZEL_FIELD(FEtatFichier), ZEL_FIELD(FCleControle),
              ZEL_FIELD(FTailleFichier), ZEL_FIELD(FTailleMorceaux), ZEL_FIELD(FFichierTemp),
              ZEL_FIELD_T(FDatePublication, rtl::TypeInfoTDateTime()), ZEL_FIELD(FURL_CDN))
};

// One delivery of one product; it owns its files.
class TMiseAJour {
public:
    TMiseAJour() = default;
    virtual ~TMiseAJour();
    TMiseAJour(const TMiseAJour &) = delete;
    TMiseAJour &operator=(const TMiseAJour &) = delete;

    // Takes the file over; the size cache is computed again on the next read.
    void Add(std::unique_ptr<TFichierMAJ> AFichier);
    int FichierCount() const { return int(FListeFichierMAJ.size()); }
    // Raises "Indice de liste hors limite : <index>" outside 0..FichierCount-1.
    TFichierMAJ *FichierMAJ(int Index) const;

    const QString &CodeAppCourt() const { return FCodeAppli; }
    void SetCodeAppCourt(const QString &v) { FCodeAppli = v; }
    std::int64_t NumLivraison() const { return FNumLivraison; }
    void SetNumLivraison(std::int64_t v) { FNumLivraison = v; }
    const QString &FichierIni() const { return FFichierIni; }
    void SetFichierIni(const QString &v) { FFichierIni = v; }
    const QString &NomAppli() const { return FNomAppli; }
    void SetNomAppli(const QString &v) { FNomAppli = v; }
    const QString &FichierIniCommun() const { return FFichierIniCommun; }
    void SetFichierIniCommun(const QString &v) { FFichierIniCommun = v; }
    std::int64_t NumLivraisonCommun() const { return FNumLivraisonCommun; }
    void SetNumLivraisonCommun(std::int64_t v) { FNumLivraisonCommun = v; }
    std::int64_t NumLivraisonOFFLine() const { return FNumLivraisonOFFLine; }
    void SetNumLivraisonOFFLine(std::int64_t v) { FNumLivraisonOFFLine = v; }
    std::int16_t ModeInstall() const { return FModeInstall; }
    void SetModeInstall(std::int16_t v) { FModeInstall = v; }
    const QString &FichierDat() const { return FFichierDat; }
    void SetFichierDat(const QString &v) { FFichierDat = v; }
    TTypeTraitement TypeTraitement() const { return FTypeTraitement; }
    void SetTypeTraitement(TTypeTraitement v) { FTypeTraitement = v; }
    const QString &FichierRedir() const { return FFichierRedir; }
    void SetFichierRedir(const QString &v) { FFichierRedir = v; }
    const QString &CheminExe() const { return FCheminExe; }
    void SetCheminExe(const QString &v) { FCheminExe = v; }
    // The sum of the files' sizes, cached while it is not 0.
    std::int64_t TailleTotale();
    rtl::TDateTime DateVersion() const { return FDateVersion; }
    void SetDateVersion(rtl::TDateTime v) { FDateVersion = v; }
    const QString &NomVersion() const { return FNumVersion; }
    void SetNomVersion(const QString &v) { FNumVersion = v; }
    const QString &NomVersionCommun() const { return FNumVersionCommun; }
    void SetNomVersionCommun(const QString &v) { FNumVersionCommun = v; }

    QString ToJson() const;
    // A new delivery from JSON text; none for an empty text or null. rtl::EConvertError
    // for any other text that is not a JSON object of a delivery, and for a delivery whose
    // texts written into INI files hold a control character (TexteLivraisonRefuse).
    static std::unique_ptr<TMiseAJour> FromJson(const QString &Value);
    // The same delivery as FromJson(ToJson()) gives, without the text in between: dates
    // kept to the millisecond as the JSON form keeps them, the same refusal of control
    // characters.
    std::unique_ptr<TMiseAJour> Copie() const;

private:
    std::vector<std::unique_ptr<TFichierMAJ>> FListeFichierMAJ;
    QString FCodeAppli;
    std::int64_t FNumLivraison = 0;
    QString FFichierIni;
    QString FNomAppli;
    QString FFichierIniCommun;
    std::int64_t FNumLivraisonCommun = 0;
    std::int64_t FNumLivraisonOFFLine = 0;
    std::int16_t FModeInstall = 0;
    QString FFichierDat;
    TTypeTraitement FTypeTraitement = TTypeTraitement::ttMAJ;
    QString FFichierRedir;
    QString FCheminExe;
    std::int64_t FTailleTotale = 0;
    rtl::TDateTime FDateVersion = 0;
    QString FNumVersion;
    QString FNumVersionCommun;

public:
    ZEL_CLASS(TMiseAJour, "DefGestionMAJ", void, ZEL_FIELD(FListeFichierMAJ), ZEL_FIELD(FCodeAppli),
              ZEL_FIELD(FNumLivraison), ZEL_FIELD(FFichierIni), ZEL_FIELD(FNomAppli), ZEL_FIELD(FFichierIniCommun),
              ZEL_FIELD(FNumLivraisonCommun), ZEL_FIELD(FNumLivraisonOFFLine), ZEL_FIELD(FModeInstall),
              ZEL_FIELD(FFichierDat), ZEL_FIELD(FTypeTraitement), ZEL_FIELD(FFichierRedir), ZEL_FIELD(FCheminExe),
              ZEL_FIELD(FTailleTotale), ZEL_FIELD_T(FDateVersion, rtl::TypeInfoTDateTime()), ZEL_FIELD(FNumVersion),
              ZEL_FIELD(FNumVersionCommun))
};

// The JSON key of the first of the delivery's texts that end up as INI values (its code,
// names, version names and INI and manifest paths) holding a line break or another control
// character, which would add lines of its own to those files; empty when none does.
QString TexteLivraisonRefuse(const TMiseAJour &MiseAJour);

// Writes ToJson to the file (ANSI, no byte-order mark), replacing it whole.
void EnregistrerMiseAJour(const TMiseAJour &MiseAJour, const QString &NomFichier);
// The delivery of the file; none for an empty or null text. Raises
// "Immpossible de trouver le fichier : <path>" when the file does not exist.
std::unique_ptr<TMiseAJour> ChargerMiseAJour(const QString &NomFichier);

// One installed (or requested) configuration of a product.
struct StructInfoConfig {
    QString RepertoireLogiciel;
    QString RepertoireApplication;
    QString RepertoireApplicationCommun;
    rtl::TDateTime DateDernier = 0;
    std::int32_t VersionEnCours = 0;         // 0: not installed
    QString NomVersionEnCours;
    QString NomFichierINI;
    QString NomFichierINICommun;
    std::int32_t VersionEnCoursCommun = -1;  // -1: unknown
    QString NomVersionEnCoursCommun;
    std::int32_t VersionOFFLineEnCours = 0;
    std::int16_t ModeInstallation = 0;       // 2: takes the common files
    QString NomFichierDAT;
    bool NecessiteDroitAdmin = false;
    bool InstallAuto = false;
    bool ADesinstaller = false;
    std::int32_t IdentConfig = 0;
};
using ArrayStructInfoConfig = std::vector<StructInfoConfig>;

// One product of the manager; it owns its delivery.
struct StructInfoMAJ {
    TEtatMiseAJour EtatInfoMAJ = TEtatMiseAJour::emPasDeMAJ;
    QString CodeApplication;
    QString CodeAppCourt;
    QString NomApplication;
    QUuid GUIDApp;
    std::unique_ptr<TMiseAJour> MiseAJour;
    std::int32_t IdxFichierEnCoursDL = 0;
    std::int32_t AvancementFichierEnCoursDL = 0;
    ArrayStructInfoConfig Configurations;
    QString CanalDistribution;
    bool ForcerMAJExterne = false;
    std::int32_t NumLivraisonCible = 0;      // 0: the newest
};
using ArrayStructInfoMAJ = std::vector<StructInfoMAJ>;

// The manager's products, shared with its worker threads. Whoever changes a state, a
// delivery, a version or a progress value while a thread may run holds Verrou, and the main
// thread holds it to read them; no one holds it across a request or a synchronised call.
struct TProduitsMAJ {
    ArrayStructInfoMAJ Produits;
    mutable rtl::TCriticalSection Verrou;
};
