/*
 * Models the API's answers as structs, from small code-and-label records up to the client file,
 * which embeds several of them. Embedded records are held by value, so a missing part shows up as
 * empty strings, zeros and false flags rather than as a null. Around the client file stand the
 * fiscal years, the balance rows, the general ledger lines and the lines of an accounting export.
 * The client code leaves its results in the shared lists at the end, and readers take them from
 * there. Since a later call can replace a list's contents, pointers and references into its
 * elements must not be kept across calls.
 */
#pragma once
// The records of the ACD dOdede Expert API (JSON keys are the field names, matched without
// regard to case) and the unit-wide lists its client fills, one of each per process.
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/TypeInfo.h"

#include <QString>
#include <cstdint>
#include <vector>

struct StructTitredOdede {
    QString Code;
    QString Libelle;
    QString LibelleLong;
    // Two independent flags rather than one choice: both are false in a default-built record, so a
    // reader has to allow for neither being set.
    bool PersonneMorale = false;
    bool PersonnePhysique = false;
    ZEL_RECORD(StructTitredOdede, "DefdOdede", ZEL_FIELD(Code), ZEL_FIELD(Libelle), ZEL_FIELD(LibelleLong), ZEL_FIELD(PersonneMorale), ZEL_FIELD(PersonnePhysique))
};

struct StructGenredOdede {
    QString Code;
    QString Libelle;
    // The seven flags are independent, so the type lets one record carry several of them, and code
    // should test each flag it needs instead of stopping at the first.
    bool Banque = false;
    bool Client = false;
    bool Conseil = false;
    bool Fournisseur = false;
    bool OGA = false;
    bool SIE = false;
    bool SousTraitant = false;
    std::int32_t IdVueIged = 0;
    ZEL_RECORD(StructGenredOdede, "DefdOdede", ZEL_FIELD(Code), ZEL_FIELD(Libelle), ZEL_FIELD(Banque), ZEL_FIELD(Client), ZEL_FIELD(Conseil), ZEL_FIELD(Fournisseur), ZEL_FIELD(OGA), ZEL_FIELD(SIE), ZEL_FIELD(SousTraitant), ZEL_FIELD(IdVueIged))
};

// Embedded in the client file as Societe. It repeats many of the client file's own fields, such as
// name, address, e-mail and SIRET, so code must be clear which of the two levels it reads.
struct StructSocietedOdede {
    QString Code;
    // A full title record, not just a code: the label is at hand without a lookup.
    StructTitredOdede Titre;
    QString Nom;
    QString Adresse1;
    QString Adresse2;
    QString Adresse3;
    QString CodePostal;
    QString Ville;
    QString Responsable;
    QString Telephone1;
    QString Telephone2;
    QString Fax;
    QString Email;
    QString Web;
    QString Memo;
    QString CodeNAF;
    QString CodeJuridique;
    QString SIRET;
    QString NUMRC;
    QString NumeroTVA;
    ZEL_RECORD(StructSocietedOdede, "DefdOdede", ZEL_FIELD(Code), ZEL_FIELD(Titre), ZEL_FIELD(Nom), ZEL_FIELD(Adresse1), ZEL_FIELD(Adresse2), ZEL_FIELD(Adresse3), ZEL_FIELD(CodePostal), ZEL_FIELD(Ville), ZEL_FIELD(Responsable), ZEL_FIELD(Telephone1), ZEL_FIELD(Telephone2), ZEL_FIELD(Fax), ZEL_FIELD(Email), ZEL_FIELD(Web), ZEL_FIELD(Memo), ZEL_FIELD(CodeNAF), ZEL_FIELD(CodeJuridique), ZEL_FIELD(SIRET), ZEL_FIELD(NUMRC), ZEL_FIELD(NumeroTVA))
};

// Present in the client file even when no billing address was given, so check that its fields are
// filled before preferring it to the main address.
struct StructAdrFactdOdede {
    QString Nom;
    StructTitredOdede Titre;
    QString Adresse1;
    QString Adresse2;
    QString Adresse3;
    QString CodePostal;
    QString Ville;
    QString CodePays;
    QString NumeroTVAIntracom;
    ZEL_RECORD(StructAdrFactdOdede, "DefdOdede", ZEL_FIELD(Nom), ZEL_FIELD(Titre), ZEL_FIELD(Adresse1), ZEL_FIELD(Adresse2), ZEL_FIELD(Adresse3), ZEL_FIELD(CodePostal), ZEL_FIELD(Ville), ZEL_FIELD(CodePays), ZEL_FIELD(NumeroTVAIntracom))
};

// A code with its label, used for the Service of a correspondent.
struct StructCorrespondantCriteredOdede {
    QString Code;
    QString Libelle;
    ZEL_RECORD(StructCorrespondantCriteredOdede, "DefdOdede", ZEL_FIELD(Code), ZEL_FIELD(Libelle))
};

// One contact of a client file. A client file holds any number of these in its Correspondants
// vector.
struct StructCorrespondantdOdede {
    std::int32_t Id = 0;
    QString Code;
    StructCorrespondantCriteredOdede Service;
    StructTitredOdede Titre;
    QString Nom;
    QString Prenom;
    QString Telephone1;
    QString Telephone2;
    QString Gsm;
    QString Fax;
    QString Email;
    QString Adresse1;
    QString Adresse2;
    QString Adresse3;
    QString CodePostal;
    QString Ville;
    QString CodePays;
    QString Memo;
    // Text, like Date1 and Date2 below, and so in whatever form the answer used; parse it before
    // comparing or sorting.
    QString DateNaissance;
    QString DepartementNaissance;
    QString VilleNaissance;
    QString NomMarital;
    QString UrlWeb;
    double Chiffre1 = 0;
    double Chiffre2 = 0;
    // The numbered members stay separate rather than forming arrays because each name is itself a
    // JSON key.
    QString Texte1;
    QString Texte2;
    QString Texte3;
    QString Texte4;
    QString Liste1;
    QString Liste2;
    QString Liste3;
    QString Liste4;
    QString Date1;
    QString Date2;
    QString NumeroIdentificationFiscal;
    ZEL_RECORD(StructCorrespondantdOdede, "DefdOdede", ZEL_FIELD(Id), ZEL_FIELD(Code), ZEL_FIELD(Service), ZEL_FIELD(Titre), ZEL_FIELD(Nom), ZEL_FIELD(Prenom), ZEL_FIELD(Telephone1), ZEL_FIELD(Telephone2), ZEL_FIELD(Gsm), ZEL_FIELD(Fax), ZEL_FIELD(Email), ZEL_FIELD(Adresse1), ZEL_FIELD(Adresse2), ZEL_FIELD(Adresse3), ZEL_FIELD(CodePostal), ZEL_FIELD(Ville), ZEL_FIELD(CodePays), ZEL_FIELD(Memo), ZEL_FIELD(DateNaissance), ZEL_FIELD(DepartementNaissance), ZEL_FIELD(VilleNaissance), ZEL_FIELD(NomMarital), ZEL_FIELD(UrlWeb), ZEL_FIELD(Chiffre1), ZEL_FIELD(Chiffre2), ZEL_FIELD(Texte1), ZEL_FIELD(Texte2), ZEL_FIELD(Texte3), ZEL_FIELD(Texte4), ZEL_FIELD(Liste1), ZEL_FIELD(Liste2), ZEL_FIELD(Liste3), ZEL_FIELD(Liste4), ZEL_FIELD(Date1), ZEL_FIELD(Date2), ZEL_FIELD(NumeroIdentificationFiscal))
};

// The largest record, and the one the import works from. The address, title and activity fields
// found here belong to the client file itself; Societe and AdresseFacturation carry their own
// copies.
struct StructDossierdOdede {
    QString Code;
    // Numeric identifier beside the text Code above. The two are not interchangeable, and 0 is
    // also the value of a default-built record.
    std::int32_t Id = 0;
    QString CodePaie;
    QString CodeCompta;
    // False is the default as well, so it does not prove that the answer described a natural
    // person.
    bool Morale = false;
    QString CodeGesCom;
    StructSocietedOdede Societe;
    StructTitredOdede Titre;
    StructGenredOdede Genre;
    QString Nom;
    QString Prenom;
    QString Adresse1;
    QString Adresse2;
    QString Adresse3;
    QString Ville;
    QString CodePostal;
    QString CodePays;
    QString CodeRegion;
    QString Telephone1;
    QString Mobile;
    QString Fax;
    QString Email;
    QString Web;
    QString Memo1;
    QString Memo2;
    QString Memo3;
    // Has its own Titre, separate from the client file's, so the two can differ.
    StructAdrFactdOdede AdresseFacturation;
    QString CodeActivite;
    QString CodeNAF;
    QString CodeFormeJuridique;
    // A SIRET is fourteen digits, the first nine being the SIREN: 12345678900012 belongs to
    // company 123456789. There is no separate SIREN member, so it has to be cut from here after
    // checking the length.
    QString SIRET;
    QString NUMRC;
    QString NumeroTVAIntracom;
    QString NumeroCompteTiers;
    QString CodeTarif;
    QString CodeTvaClient;
    QString PeriodiciteReglement;
    // The payment terms are spread over this and the following members, with numbers, flags and
    // texts mixed. A delay of 0 with false flags is also what a file without terms looks like.
    std::int32_t DelaiReglement = 0;
    bool ReglementFindemois = false;
    QString JourFindemois;
    std::int32_t NombreEcheanceReglement = 0;
    bool ReglementDecadaire = false;
    QString JourFacturationAuto;
    QString CodeReglement;
    QString Collectif;
    // These dates are text and can be empty, for instance a DateSortie for a client who has not
    // left, so test for that before parsing.
    QString DateEntree;
    QString DateSortie;
    QString MotifSortie;
    QString CodeVentilationClient;
    QString CodeGroupe;
    QString CodeCollaborateurCreateur;
    QString CodeCollaborateurModifie;
    QString DateCreat;
    QString DateModif;
    QString RegimeImposition;
    QString RegimeFiscal;
    QString TypeRegimeFiscal;
    QString NumeroFRP;
    QString CodeCDI;
    QString INSP;
    bool SortieScissionFusion = false;
    QString NumeroAdherentOGA;
    QString DateOGA;
    QString NumeroAgrementOGA;
    QString RegimeTva;
    QString Qualite;
    QString DateHeureModif;
    // A double, so a fraction such as 2.5 is kept.
    double NombrePart = 0;
    QString CodeINSEE;
    QString NomMarital;
    QString DepartementNaissance;
    QString CommuneNaissance;
    QString CodeINSEENaissance;
    QString DateNaissance;
    QString CodePaysNaissance;
    // An integer although the name reads like a flag; test it as a number and do not assume that 1
    // is the only nonzero value.
    std::int32_t ArretActivite = 0;
    QString TypeIntegrationFiscale;
    QString Tenue;
    QString DepenseRecette;
    QString IntegrationFiscale;
    // This and the four members after it are bare numeric identifiers with no name or address
    // alongside. 0 is the default, so treat it as not supplied before using one for a lookup.
    std::int32_t AdrIdPrescripteur = 0;
    std::int32_t AdrIdSocieteMere = 0;
    std::int32_t AdrIdSIE = 0;
    std::int32_t AdrIdConseil = 0;
    std::int32_t AdrIdOGA = 0;
    QString Origine;
    // Held by value, so copying a client file, for example from ListeDossiersdOdede into
    // DossierdOdede, duplicates these entries too. A later change to one copy does not reach the
    // other.
    std::vector<StructCorrespondantdOdede> Correspondants;
    // The list follows the declaration order above. Keeping it that way makes a forgotten member
    // easier to spot in so long a line.
    ZEL_RECORD(StructDossierdOdede, "DefdOdede", ZEL_FIELD(Code), ZEL_FIELD(Id), ZEL_FIELD(CodePaie), ZEL_FIELD(CodeCompta), ZEL_FIELD(Morale), ZEL_FIELD(CodeGesCom), ZEL_FIELD(Societe), ZEL_FIELD(Titre), ZEL_FIELD(Genre), ZEL_FIELD(Nom), ZEL_FIELD(Prenom), ZEL_FIELD(Adresse1), ZEL_FIELD(Adresse2), ZEL_FIELD(Adresse3), ZEL_FIELD(Ville), ZEL_FIELD(CodePostal), ZEL_FIELD(CodePays), ZEL_FIELD(CodeRegion), ZEL_FIELD(Telephone1), ZEL_FIELD(Mobile), ZEL_FIELD(Fax), ZEL_FIELD(Email), ZEL_FIELD(Web), ZEL_FIELD(Memo1), ZEL_FIELD(Memo2), ZEL_FIELD(Memo3), ZEL_FIELD(AdresseFacturation), ZEL_FIELD(CodeActivite), ZEL_FIELD(CodeNAF), ZEL_FIELD(CodeFormeJuridique), ZEL_FIELD(SIRET), ZEL_FIELD(NUMRC), ZEL_FIELD(NumeroTVAIntracom), ZEL_FIELD(NumeroCompteTiers), ZEL_FIELD(CodeTarif), ZEL_FIELD(CodeTvaClient), ZEL_FIELD(PeriodiciteReglement), ZEL_FIELD(DelaiReglement), ZEL_FIELD(ReglementFindemois), ZEL_FIELD(JourFindemois), ZEL_FIELD(NombreEcheanceReglement), ZEL_FIELD(ReglementDecadaire), ZEL_FIELD(JourFacturationAuto), ZEL_FIELD(CodeReglement), ZEL_FIELD(Collectif), ZEL_FIELD(DateEntree), ZEL_FIELD(DateSortie), ZEL_FIELD(MotifSortie), ZEL_FIELD(CodeVentilationClient), ZEL_FIELD(CodeGroupe), ZEL_FIELD(CodeCollaborateurCreateur), ZEL_FIELD(CodeCollaborateurModifie), ZEL_FIELD(DateCreat), ZEL_FIELD(DateModif), ZEL_FIELD(RegimeImposition), ZEL_FIELD(RegimeFiscal), ZEL_FIELD(TypeRegimeFiscal), ZEL_FIELD(NumeroFRP), ZEL_FIELD(CodeCDI), ZEL_FIELD(INSP), ZEL_FIELD(SortieScissionFusion), ZEL_FIELD(NumeroAdherentOGA), ZEL_FIELD(DateOGA), ZEL_FIELD(NumeroAgrementOGA), ZEL_FIELD(RegimeTva), ZEL_FIELD(Qualite), ZEL_FIELD(DateHeureModif), ZEL_FIELD(NombrePart), ZEL_FIELD(CodeINSEE), ZEL_FIELD(NomMarital), ZEL_FIELD(DepartementNaissance), ZEL_FIELD(CommuneNaissance), ZEL_FIELD(CodeINSEENaissance), ZEL_FIELD(DateNaissance), ZEL_FIELD(CodePaysNaissance), ZEL_FIELD(ArretActivite), ZEL_FIELD(TypeIntegrationFiscale), ZEL_FIELD(Tenue), ZEL_FIELD(DepenseRecette), ZEL_FIELD(IntegrationFiscale), ZEL_FIELD(AdrIdPrescripteur), ZEL_FIELD(AdrIdSocieteMere), ZEL_FIELD(AdrIdSIE), ZEL_FIELD(AdrIdConseil), ZEL_FIELD(AdrIdOGA), ZEL_FIELD(Origine), ZEL_FIELD(Correspondants))
};

// A default-built record, with empty code and dates, can stand in ListeExercicesdOdede as an empty
// slot. Readers therefore check an entry before parsing its dates or counting it as a year.
struct StructExercicedOdede {
    QString Code;
    QString DateDebut;
    QString DateFin;
    // Both flags are false in an empty slot, so a false Cloture alone does not show that an open
    // year exists.
    bool Cloture = false;
    bool Courant = false;
    // A code in text form, not a link to another record: reaching that year means searching the
    // list, with a possible miss.
    QString CodePrecedent;
    QString DateCloture;
    ZEL_RECORD(StructExercicedOdede, "DefdOdede", ZEL_FIELD(Code), ZEL_FIELD(DateDebut), ZEL_FIELD(DateFin), ZEL_FIELD(Cloture), ZEL_FIELD(Courant), ZEL_FIELD(CodePrecedent), ZEL_FIELD(DateCloture))
};

// One account row. The rows of all three groups share this type and one list, so sorting that list
// by Code would mix the groups.
struct StructBalancedOdede {
    QString Code;
    QString Lib;
    rtl::Currency Deb;
    rtl::Currency Cre;
    // Stored next to the two columns, not computed from them. Code that changes Deb or Cre has to
    // bring this into line itself.
    rtl::Currency Solde;
    QString RegEc;
    QString CptCptCol;
    ZEL_RECORD(StructBalancedOdede, "DefdOdede", ZEL_FIELD(Code), ZEL_FIELD(Lib), ZEL_FIELD(Deb), ZEL_FIELD(Cre), ZEL_FIELD(Solde), ZEL_FIELD(RegEc), ZEL_FIELD(CptCptCol))
};

// The analytic part of a ledger line, with up to three section codes sharing one debit, one credit
// and one quantity.
struct StructGrandLivreAnalytique {
    rtl::Currency Debit;
    rtl::Currency Credit;
    rtl::Currency Quantite;
    QString Section1;
    QString Section2;
    QString Section3;
    ZEL_RECORD(StructGrandLivreAnalytique, "DefdOdede", ZEL_FIELD(Debit), ZEL_FIELD(Credit), ZEL_FIELD(Quantite), ZEL_FIELD(Section1), ZEL_FIELD(Section2), ZEL_FIELD(Section3))
};

struct StructGrandLivredOdede {
    QString Cpt;
    QString LibCpt;
    QString Jnl;
    // A real date-time, so it is listed with ZEL_FIELD_T and its type information. Annee, Mois and
    // Jour below hold text of their own, and nothing here keeps them in step with it.
    rtl::TDateTime DteEcr = 0;
    QString Piece;
    QString LibEcr;
    // The amounts in DebOrg and CreOrg can be added up directly, whereas DebE and CreE below are
    // text and must be converted first.
    rtl::Currency DebOrg;
    rtl::Currency CreOrg;
    QString DebE;
    QString CreE;
    QString LetN;
    bool LetNP1 = false;
    QString Rev;
    QString Annee;
    QString Mois;
    QString Jour;
    QString Monnaie;
    QString ISOMonnaie;
    rtl::Currency TxChge;
    QString TypeReg;
    rtl::Currency Qte;
    QString Unite;
    rtl::Currency ReferenceGed;
    // One record by value, not a list: a ledger line holds a single analytic part, which reads as
    // zero amounts and empty sections when nothing was supplied.
    StructGrandLivreAnalytique Analytique;
    ZEL_RECORD(StructGrandLivredOdede, "DefdOdede", ZEL_FIELD(Cpt), ZEL_FIELD(LibCpt), ZEL_FIELD(Jnl), ZEL_FIELD_T(DteEcr, rtl::TypeInfoTDateTime()), ZEL_FIELD(Piece), ZEL_FIELD(LibEcr), ZEL_FIELD(DebOrg), ZEL_FIELD(CreOrg), ZEL_FIELD(DebE), ZEL_FIELD(CreE), ZEL_FIELD(LetN), ZEL_FIELD(LetNP1), ZEL_FIELD(Rev), ZEL_FIELD(Annee), ZEL_FIELD(Mois), ZEL_FIELD(Jour), ZEL_FIELD(Monnaie), ZEL_FIELD(ISOMonnaie), ZEL_FIELD(TxChge), ZEL_FIELD(TypeReg), ZEL_FIELD(Qte), ZEL_FIELD(Unite), ZEL_FIELD(ReferenceGed), ZEL_FIELD(Analytique))
};

// One line of the French FEC export, its eighteen fields in the order of that format's columns,
// with CodeDevise in the place of the currency column. The capital D in the type name matters, as
// C++ names are case-sensitive.
struct StructEcritureDOdede {
    QString JournalCode;
    QString JournalLib;
    QString EcritureNum;
    // The only parsed date of the record; PieceDate, DateLet and ValidDate stay text, so comparing
    // them with this one needs a conversion.
    rtl::TDateTime EcritureDate = 0;
    QString CompteNum;
    QString CompteLib;
    QString CompAuxNum;
    QString CompAuxLib;
    QString PieceRef;
    QString PieceDate;
    QString EcritureLib;
    // Debit and Credit are text here, unlike the Currency amounts of the balance and ledger
    // records, so convert them before totalling or checking that an entry balances.
    QString Debit;
    QString Credit;
    QString EcritureLet;
    QString DateLet;
    QString ValidDate;
    QString Montantdevise;
    QString CodeDevise;
    ZEL_RECORD(StructEcritureDOdede, "DefdOdede", ZEL_FIELD(JournalCode), ZEL_FIELD(JournalLib), ZEL_FIELD(EcritureNum), ZEL_FIELD_T(EcritureDate, rtl::TypeInfoTDateTime()), ZEL_FIELD(CompteNum), ZEL_FIELD(CompteLib), ZEL_FIELD(CompAuxNum), ZEL_FIELD(CompAuxLib), ZEL_FIELD(PieceRef), ZEL_FIELD(PieceDate), ZEL_FIELD(EcritureLib), ZEL_FIELD(Debit), ZEL_FIELD(Credit), ZEL_FIELD(EcritureLet), ZEL_FIELD(DateLet), ZEL_FIELD(ValidDate), ZEL_FIELD(Montantdevise), ZEL_FIELD(CodeDevise))
};

// Has the same two members as StructCorrespondantCriteredOdede but is a distinct type, so neither
// can be assigned to the other.
struct StructFormeJuridiquedOdede {
    QString Code;
    QString Libelle;
    ZEL_RECORD(StructFormeJuridiquedOdede, "DefdOdede", ZEL_FIELD(Code), ZEL_FIELD(Libelle))
};

using StructureListeDossierdOdede = std::vector<StructDossierdOdede>;
using StructureListeExercicedOdede = std::vector<StructExercicedOdede>;
using StructureListeBalancedOdede = std::vector<StructBalancedOdede>;
using ArrayStructGrandLivreDOdede = std::vector<StructGrandLivredOdede>;
using ArrayStructEcritureDOdede = std::vector<StructEcritureDOdede>;
using ArrayStructFormeJuridiquedOdede = std::vector<StructFormeJuridiquedOdede>;

// The firm's client files.
extern StructureListeDossierdOdede ListeDossiersdOdede;
// The client file being imported.
extern StructDossierdOdede DossierdOdede;
// Its fiscal years as GetListExercicesdOdede arranged them (empty slots included).
extern StructureListeExercicedOdede ListeExercicesdOdede;
// The last balance: general accounts, then customers, then suppliers.
extern StructureListeBalancedOdede ListeBalancesdOdede;
// The last general ledger, in the same order.
extern ArrayStructGrandLivreDOdede GrandLivredOdede;
// The lines of the last FEC text.
extern ArrayStructEcritureDOdede ListeEcrituresdOdede;
// Reference list of codes and labels. The client file has only CodeFormeJuridique, so its label
// has to be searched for here, and the search must cope with an empty list or an unknown code.
extern ArrayStructFormeJuridiquedOdede ListeFormesJuridiquesdOdede;
