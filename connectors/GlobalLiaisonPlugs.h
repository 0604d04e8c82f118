#pragma once
// The connectors' process-wide settings and state record, its smaller records, the
// constant table of the twelve connector slots (index -1 to 10, -1 being "none") and the
// look-ups between connector code, slot and GUID.
//
// ParamsPlug has no lock: the main thread and the one splash worker never use it at once.
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/OffsetArray.h"
#include "platform/rtl/TypeInfo.h"

#include <QString>
#include <QUuid>
#include <cstdint>
#include <memory>
#include <vector>

class TLiaisonPlug;

// Stored as 0 and 1.
enum class TTypeImportDonnees : std::uint8_t { tidBalance, tidFEC };

// One fiscal year; dates as "DD/MM/YYYY" text.
struct StructExercice {
    QString CodeExercice;
    QString DateDebut;
    QString DateFin;
    std::int32_t Duree = 0; // months
    QString Etat;
    QString CodeSociete;
    friend bool operator==(const StructExercice &, const StructExercice &) = default;
};
// Index 0 is N, 1 is N-1 and so on.
using ArrayExercice = std::vector<StructExercice>;

// The description of a client file.
struct StructDescriptionPlug {
    QString CodeDossier;
    QString FormeJuridiqueComplet;
    QString RaisonSociale;
    QString Activite;
    QString CodeNAF;
    std::int16_t FormeJuridique = 0;
    std::int16_t RegimeImposition = 0;
    std::int16_t SecteurActivite = 0;
    std::int16_t StatutDirigeant = 0;
    QString CiviliteResponsable;
    QString NomResponsable;
    QString PrenomResponsable;
    QString FonctionResponsable;
    QString Adresse1;
    QString Adresse2;
    QString CodePostal;
    QString Ville;
    QString Telephone;
    QString Portable;
    QString Telecopie;
    QString Email;
    std::int16_t LiaisonCompta = 0; // slot of the connector the description came from
    QString NomDossierGED;
    QString Siret;
    friend bool operator==(const StructDescriptionPlug &, const StructDescriptionPlug &) = default;
    ZEL_RECORD(StructDescriptionPlug, "GlobalLiaisonPlugs", ZEL_FIELD(CodeDossier), ZEL_FIELD(FormeJuridiqueComplet),
               ZEL_FIELD(RaisonSociale), ZEL_FIELD(Activite), ZEL_FIELD(CodeNAF), ZEL_FIELD(FormeJuridique),
               ZEL_FIELD(RegimeImposition), ZEL_FIELD(SecteurActivite), ZEL_FIELD(StatutDirigeant),
               ZEL_FIELD(CiviliteResponsable), ZEL_FIELD(NomResponsable), ZEL_FIELD(PrenomResponsable),
               ZEL_FIELD(FonctionResponsable), ZEL_FIELD(Adresse1), ZEL_FIELD(Adresse2), ZEL_FIELD(CodePostal),
               ZEL_FIELD(Ville), ZEL_FIELD(Telephone), ZEL_FIELD(Portable), ZEL_FIELD(Telecopie), ZEL_FIELD(Email),
               ZEL_FIELD(LiaisonCompta), ZEL_FIELD(NomDossierGED), ZEL_FIELD(Siret))
};

// One client in a pick list.
struct StrucDossierPlug {
    QString Code;
    QString Nom;
    QString Ville;
    QString Siret;
    bool IsProtected = false;
    friend bool operator==(const StrucDossierPlug &, const StrucDossierPlug &) = default;
};
using ArrayDossierPlug = std::vector<StrucDossierPlug>;

// The error reply of a web API.
struct StructErreur {
    QString ErrorCode;
    QString Message;
    std::vector<QString> errors;
};

struct StructCabinetLiaisonCompta {
    QString CodeCabinet;
    QString CodeCollaborateur;
    QString MotDePasseCrypte;
    QString CodeDossier;
    QString CheminDossier;
    QString Config;
};

struct StructLiaisonComptaDossier {
    QString CodeDossier;
    QString RaisosnSociale;
    QString Siret;
};
using ArrayStructLiaisonComptaDossier = std::vector<StructLiaisonComptaDossier>;

struct StructLiaisonComptaDossierPermanent {
    QString CodeDossier, RaisonSociale, Activite, FormeJuridique, RegimeImposition, RegimeDeclaratif, StatutDirigeant,
        CiviliteResponsable, NomResponsable, PrenomResponsable, TelPortable, Adresse1, Adresse2, CodePostal, Ville,
        Telephone, Fax, Email, NAF, Siret, FRP, Effectif, AssujetiTVA, DateDebExercice, DureeExercice,
        DateClotureExercice, DateClotureExerciceN_1, DureeExerciceN_1, DateClotureExerciceN_2, DureeExerciceN_2,
        DateClotureExerciceN_3, DureeExerciceN_3, DateClotureExerciceN_4, DureeExerciceN_4;
};

// A loan schedule line and an existing loan.
struct StructDetailContenu {
    QString Libelle;
    rtl::Currency Capital;
    rtl::Currency Interet;
    rtl::Currency FraisPeriode;
    QString DateDerniereEcheance;
    QString Periodicite;
    QString DateEntree;
    QString DatePremiereEcheance;
};
struct StructEmpruntExistantPlug {
    QString Compte;
    QString Libelle;
    std::vector<std::vector<StructDetailContenu>> DetailContenu;
    rtl::Currency CapitalRestantDu;
    std::vector<rtl::Currency> Capital;
    std::vector<std::vector<rtl::Currency>> EcheancierCapital;
    std::vector<rtl::Currency> Interet;
    std::vector<std::vector<rtl::Currency>> EcheancierInteret;
};

// A lease line and an existing lease.
struct StructDetailContenuCB {
    QString Libelle;
    rtl::Currency Montant;
    QString DateDerniereEcheance;
    QString Periodicite;
    QString DateContrat;
    QString DatePremiereEcheance;
    rtl::Currency MontantAssurance;
};
struct StructCreditBailExistantPlug {
    QString Compte;
    QString Libelle;
    std::vector<std::vector<StructDetailContenuCB>> DetailContenuCB;
    std::vector<rtl::Currency> Loyer;
    std::vector<std::vector<rtl::Currency>> EcheancierLoyer;
};

// A fixed asset.
struct StructDetailContenuImmo {
    rtl::Currency Montant;
    QString DateEntree;
};
struct StructImmoExistantPlug {
    QString Compte;
    QString Libelle;
    std::vector<rtl::Currency> Montant;
    std::vector<StructDetailContenuImmo> DetailContenuImmo;
};

// A user identity; the connectors neither read nor write it.
struct StructParamConnexion {
    std::int16_t Civilite = 0;
    QString Prenom;
    QString Nom;
    QString EMail;
    QString MotDePasse;
};

// One connector slot.
struct StructPlug {
    QString Code;
    QString Libelle;
    QString DossiersExclus; // comma-separated client codes left out of pick lists
    bool Actif = false;
    std::int16_t Version = 0;
    QString URLModeOperatoire;
    QUuid ConnecteurGuid;
    std::int32_t ConnecteurIndiceTri = 0;
    QString ConnecteurLibelle;
    bool ConnecteurImportBalance = false;
    bool ConnecteurImportFec = false;
    bool ConnecteurViaOrvane = false;
    QString ConnecteurLogo;
    bool ConnecteurActif = false; // the "Actif" switch of the settings file
    friend bool operator==(const StructPlug &, const StructPlug &) = default;
};

inline constexpr int PremierPlug = -1;
inline constexpr int DernierPlug = 10;
using ArrayPlug = rtl::TOffsetArray<StructPlug, PremierPlug, DernierPlug>;

struct StructParamsPlug {
    QString CheminDllPlugs;
    QString CheminFichiersParametrage;
    QString CheminRedirectionParamCommun;
    QString NomDossiersZEL;
    QString NomHistoriqueDossiers;
    ArrayPlug TabPlugs;
    bool UtiliserLanceur = false;
    std::int16_t PlugActif = 0;
    std::int16_t UtiliserListeDossiers = 0;
    QString MotDePasse;
    QString CegidPGIServeur;
    QString CegidPGILogin;
    QString CegidPGIMotDePasse;
    QString CegidPGIListeDossiersExclus;
    QString CegidQuadratusRepertoireCPTA;
    std::int16_t CegidQuadratusUtiliserListeDossiers = 0;
    QString CegidQuadratusListeDossiersExclus;
    QString CoalaEmplacementExecutable;
    std::int16_t CoalaUtiliserListeDossiers = 0;
    QString CoalaListeDossiersExclus;
    std::int16_t PlugVersion = 0;
    bool MasquerParamPlug = false;
    QString DateFormateeVersionDll;
    std::int32_t ProcessIDCoala = 0;
    QString CodeClient;
    QString NomBase;
    std::int32_t Exercice = 0;
    QString CodeSociete;
    ArrayExercice TabExercices;
    bool ModeACD = false;
    bool ModeQUADRA = false;
    bool ModePGI = false;
    bool ModeCOALA = false;
    bool ModeFULLL = false;
    bool PoserQuestionParMois = false;
    StructDescriptionPlug DescriptionAvantSunchro;
    bool ImportBalancePlug = false;
    bool ImportFECPlug = false;
    QString LiaisonComptaCodeDossier;
    rtl::TDateTime LiaisonComptaDateDeb = 0;
    rtl::TDateTime LiaisonComptaDateFin = 0;
    ArrayDossierPlug TabDossiersPlug;
    ArrayExercice TabExercicesZEL;
    QString FicBalanceACD;
    bool PaniereACD = false;
    ArrayStructLiaisonComptaDossier TabLiaisonComptaDossiersACD;
    StructCabinetLiaisonCompta CabinetLiaisonCompta;
    StructLiaisonComptaDossierPermanent DossierPermanentLiaisonCompta;
    std::shared_ptr<TLiaisonPlug> MaliaisonPlug;
    QString RepertoirePaniereLiaisonCompta;
    bool ChoixHistoriquesCompta = false;
    bool ModeMettreAjourMoisPresents = false;
    QString JetonQuadraOd;
    QString DateJetonQuadraOd;
    bool ModeQuadraOd = false;
    QString SiretQuadraOd;
    bool TabExerciceVideQuadraOd = false;
    TTypeImportDonnees QuadraOnDemandTypeImport = TTypeImportDonnees::tidBalance;
    QString CheminBaseQUADRAEnCours;
    TTypeImportDonnees TypeImportDonness = TTypeImportDonnees::tidBalance;
    QString NomDossierPlug;
    std::int16_t ImportDossierViergePlug = 0;
    std::int32_t NombreExercicePlug = 0;
    ArrayExercice ListeExercicesPlug;
    bool ContinuerTraitement = false;
    bool QuestionnaireApplicationsLiees = false;
    QString CheminDllPlugACD;
    QString JetonCegidOd;
    QString RefresJetonCegidOd;
    QString ScopeCegidOd;
    QString UrlServeurCegidOd;
    bool ModeCegidOd = false;
    QString LoginCegidOd;
    QString IdUtilisateurCegidOd;
    QString JetonOauth2;
    QString RefreshJetonOauth2;
    std::int16_t FormeJuridique = 0;
    std::int16_t RegimeImposition = 0;
    bool ImportSituation = false;
    rtl::TDateTime DateFinSituation = 0;
    std::vector<StructEmpruntExistantPlug> TabEmpruntExistantCoala;
    std::vector<StructCreditBailExistantPlug> TabCreditBailExistantCoala;
    std::vector<StructImmoExistantPlug> TabImmoExistantCoala;
    bool AvecDescription = false;
    bool ModeMyUnisoft = false;
    QString JetonMyUnisoft;
    QString ExpirationJetonMyUnisoft;
    QString LoginMyUnisoft;
    bool TabExerciceVideMyUnisoft = false;
    bool ModedOdede = false;
    QString NomServeurdOdede;
    QString LoginDOdede;
    QString MdpDOdede;
    QString IdentSessionDOdede;
    rtl::TDateTime DateHeureJetondOdede = 0;
    std::int32_t DureeJetonDOdede = 0;
    bool RecuperationArrierePlan = false;
    TTypeImportDonnees ACDdodedeTypeImport = TTypeImportDonnees::tidBalance;
    bool ModePennylane = false;
    QString JetonPennylane;
    QString RefreshJetonPennylane;
    std::int32_t ExpirationPennylane = 0;
    rtl::TDateTime DateHeureJetonPennylane = 0;
    bool VisibiliteConnecteurFulll = false;
    bool VisibiliteConnecteurSageCoala = false;
    bool VisibiliteConnecteurACDDodede = false;
    bool VisibiliteConnecteurCegidPGIExpert = false;
    bool VisibiliteConnecteurCegidQuadratus = false;
    bool VisibiliteConnecteurQuadraOnDemand = false;
    bool VisibiliteConnecteurCegidOnDemand = false;
    bool VisibiliteConnecteurPennylane = false;
    bool VisibiliteConnecteurMyUnisoft = false;
    bool VisibiliteConnecteurACDComptaExpert = false;
};

// The settings and state record; zero at start.
extern StructParamsPlug ParamsPlug;
// The record in use, set by the calling application (normally to &ParamsPlug); null at start.
extern StructParamsPlug *ParamsPlugActif;
// The constant slot table; ParamsPlug.TabPlugs carries the same codes and GUIDs.
extern const ArrayPlug TabPlugsDefaut;
// The last error reply decoded by a web API client.
extern StructErreur ErreurPlug;
// Put for "[groupe_dossier]"; set by the calling application.
extern QString GroupeDossier;
extern StructParamConnexion ParamConnexion;

// The slot of a connector code, compared without regard to case; -1 (no connector) for an
// empty or unknown code.
std::int16_t IndicePlugDepuisCode(const QString &Code);
// The same between two trace lines.
std::int16_t RecupererIndicePlug(const QString &Code);
// The first slot whose GUID is Guid, -1 when none; the empty GUID gives -1.
std::int16_t IndicePlugDepuisGuid(const QUuid &Guid);
// The GUID of a slot; the empty GUID outside -1..10.
QUuid GuidDepuisIndicePlug(std::int16_t Indice);
std::int16_t RecupererPlugActif();
