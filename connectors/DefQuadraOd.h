/*
 * Maps the web service's replies onto structs for client files, fiscal years, balance rows and
 * accounting entries. Client files and entries arrive in pages, so each has an envelope with
 * paging counters around a Data array. The shared objects at the end follow that split, with a
 * page object and a separate plain list for each of these two, while years and balance rows have
 * just a list. Amounts are held as Currency, most dates as text, and a member must be both
 * declared and listed in ZEL_RECORD.
 */
#pragma once
// The records the Quadra On Demand web service answers with (names matched without regard
// to case) and the process-wide tables holding the last replies, read by its data module.
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/TypeInfo.h"

#include <QString>
#include <cstdint>
#include <vector>

struct StructDossierQuadraOd {
    // Codes, postal code and phone numbers are text so that leading zeros survive, as in the
    // postal code 01000. The first nine digits of a Siret are the company's SIREN.
    QString CodeDossier, RaisonSociale, FormeJuridique, CodeActivite, Activite, CodeNAF, Siret, CodeResponsable,
        NomPrenomResponsable, CiviliteResponsable, FonctionResponsable, Adresse, Complement, CodePostal, Ville, Pays,
        Telephone, Portable, Telecopie, Email, MissionPrincipale, TypeSociete;
    ZEL_RECORD(StructDossierQuadraOd, "DefQuadraOd", ZEL_FIELD(CodeDossier), ZEL_FIELD(RaisonSociale),
               ZEL_FIELD(FormeJuridique), ZEL_FIELD(CodeActivite), ZEL_FIELD(Activite), ZEL_FIELD(CodeNAF),
               ZEL_FIELD(Siret), ZEL_FIELD(CodeResponsable), ZEL_FIELD(NomPrenomResponsable),
               ZEL_FIELD(CiviliteResponsable), ZEL_FIELD(FonctionResponsable), ZEL_FIELD(Adresse),
               ZEL_FIELD(Complement), ZEL_FIELD(CodePostal), ZEL_FIELD(Ville), ZEL_FIELD(Pays), ZEL_FIELD(Telephone),
               ZEL_FIELD(Portable), ZEL_FIELD(Telecopie), ZEL_FIELD(Email), ZEL_FIELD(MissionPrincipale),
               ZEL_FIELD(TypeSociete))
};
using ArrayListeDossierQuadraOd = std::vector<StructDossierQuadraOd>;

// Data has the same type as ListeDossiersQuadraOd, so the rows of successive pages can be appended
// there. NbPage and NbElement start at 0, which makes a default-built page look like an empty
// result.
struct StructureListeDossierQuadraOd {
    std::int32_t Page = 0;
    std::int32_t NbPage = 0;
    std::int32_t NbElement = 0;
    ArrayListeDossierQuadraOd Data;
    ZEL_RECORD(StructureListeDossierQuadraOd, "DefQuadraOd", ZEL_FIELD(Page), ZEL_FIELD(NbPage), ZEL_FIELD(NbElement),
               ZEL_FIELD(Data))
};

// Dates as "yyyy-mm-dd" in their first ten characters.
struct StructExerciceQuadraOd {
    // Starts at 0, so a 0 here does not show whether the reply gave a value.
    std::int32_t indice = 0;
    QString LibelEx, DatDebEx, DatFinEx;
    ZEL_RECORD(StructExerciceQuadraOd, "DefQuadraOd", ZEL_FIELD(indice), ZEL_FIELD(LibelEx), ZEL_FIELD(DatDebEx),
               ZEL_FIELD(DatFinEx))
};
using ArrayListeExerciceQuadraOd = std::vector<StructExerciceQuadraOd>;

struct StructBalanceQuadraOd {
    QString Numero, Intitule;
    // Solde is stored as received, not computed, so nothing here forces it to equal Debit less
    // Credit. Solde_N1 and Solde_N2 come without debit and credit columns of their own.
    rtl::Currency Debit, Credit, Solde, Solde_N1, Solde_N2;
    ZEL_RECORD(StructBalanceQuadraOd, "DefQuadraOd", ZEL_FIELD(Numero), ZEL_FIELD(Intitule), ZEL_FIELD(Debit),
               ZEL_FIELD(Credit), ZEL_FIELD(Solde), ZEL_FIELD(Solde_N1), ZEL_FIELD(Solde_N2))
};
using ArrayListeBalanceQuadraOd = std::vector<StructBalanceQuadraOd>;

// Down to Montantdevise the fields carry the column names of the French FEC accounting export, in
// its order; those after it go beyond that format, apart from the currency code.
struct StructEcritureQuadraOd {
    QString JournalCode, JournalLib, EcritureNum, EcritureDate, CompteNum, CompteLib, CompAuxNum, CompAuxLib, PieceRef,
        PieceDate, EcritureLib;
    rtl::Currency Debit, Credit;
    QString EcritureLet, DateLet, ValidDate;
    rtl::Currency Montantdevise;
    QString CodeDevise, CompteContrepartie;
    // Separate from Debit and Credit above; code that sums entries has to pick one pair and keep
    // to it.
    rtl::Currency MontantSaisiDebit, MontantSaisiCredit;
    // Quantities are doubles, unlike the Currency amounts, so comparing sums of them for exact
    // equality is unreliable.
    double Quantite = 0, Quantite2 = 0;
    QString DateRapproBancaire, GUID36, TypeLigne, Lot_Id;
    std::int32_t NumLettrage = 0;
    QString Lettrage_Id, ModePaiement, EcheanceSimple;
    // The one date here that is not text. It is listed through ZEL_FIELD_T, which passes the
    // date-time type information explicitly; the text dates use plain ZEL_FIELD.
    rtl::TDateTime DateSysSaisie = 0;
    std::int32_t Folio = 0, LigneFolio = 0, NumLigne = 0;
    ZEL_RECORD(StructEcritureQuadraOd, "DefQuadraOd", ZEL_FIELD(JournalCode), ZEL_FIELD(JournalLib),
               ZEL_FIELD(EcritureNum), ZEL_FIELD(EcritureDate), ZEL_FIELD(CompteNum), ZEL_FIELD(CompteLib),
               ZEL_FIELD(CompAuxNum), ZEL_FIELD(CompAuxLib), ZEL_FIELD(PieceRef), ZEL_FIELD(PieceDate),
               ZEL_FIELD(EcritureLib), ZEL_FIELD(Debit), ZEL_FIELD(Credit), ZEL_FIELD(EcritureLet), ZEL_FIELD(DateLet),
               ZEL_FIELD(ValidDate), ZEL_FIELD(Montantdevise), ZEL_FIELD(CodeDevise), ZEL_FIELD(CompteContrepartie),
               ZEL_FIELD(MontantSaisiDebit), ZEL_FIELD(MontantSaisiCredit), ZEL_FIELD(Quantite), ZEL_FIELD(Quantite2),
               ZEL_FIELD(DateRapproBancaire), ZEL_FIELD(GUID36), ZEL_FIELD(TypeLigne), ZEL_FIELD(Lot_Id),
               ZEL_FIELD(NumLettrage), ZEL_FIELD(Lettrage_Id), ZEL_FIELD(ModePaiement), ZEL_FIELD(EcheanceSimple),
               ZEL_FIELD_T(DateSysSaisie, rtl::TypeInfoTDateTime()), ZEL_FIELD(Folio), ZEL_FIELD(LigneFolio),
               ZEL_FIELD(NumLigne))
};
using ArrayStructEcritureQuadraOd = std::vector<StructEcritureQuadraOd>;

// Same counters as the client-file envelope but a distinct type, so paging code written for one
// does not accept the other unless it is a template.
struct StructListeEcrituresQuadraOD {
    std::int32_t Page = 0;
    std::int32_t NbPage = 0;
    std::int32_t NbElement = 0;
    ArrayStructEcritureQuadraOd Data;
    ZEL_RECORD(StructListeEcrituresQuadraOD, "DefQuadraOd", ZEL_FIELD(Page), ZEL_FIELD(NbPage), ZEL_FIELD(NbElement),
               ZEL_FIELD(Data))
};

// The last replies; one connector operation runs at a time, so no lock.
extern StructureListeDossierQuadraOd PageDossiersQuadraOd;
// A plain list beside the page object above: filling one does not change the other, and rows left
// from an earlier read stay until the list is cleared or assigned.
extern ArrayListeDossierQuadraOd ListeDossiersQuadraOd;
extern StructDossierQuadraOd DossierQuadraOd;
extern ArrayListeExerciceQuadraOd ListeExercicesQuadraOd;
extern ArrayListeBalanceQuadraOd ListeBalanceQuadraOd;
extern StructListeEcrituresQuadraOD PageEcrituresQuadraOd;
// Same arrangement as for the client files: the page object carries the counters, this list only
// the rows.
extern ArrayStructEcritureQuadraOd ListeEcrituresQuadraOd;
