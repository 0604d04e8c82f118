#pragma once
// FEC files in memory: one entry line (TLigneFEC, the 18 columns of the French standard
// file of accounting entries and three of the calling application) and one file of one
// fiscal year (TFichierFEC) with its ordering, paging, totals and JSON form.
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/RestJson.h"
#include "platform/rtl/TypeInfo.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

// A read-write property over the field F<Name>.
#define ZEL_FEC_PROPRIETE(Type, Name)                                                            \
    const Type &Name() const { return F##Name; }                                                 \
    void Set##Name(const Type &Value) { F##Name = Value; }

class TLigneFEC {
public:
    ZEL_FEC_PROPRIETE(QString, JournalCode)
    ZEL_FEC_PROPRIETE(QString, JournalLib)
    ZEL_FEC_PROPRIETE(QString, EcritureNum)
    ZEL_FEC_PROPRIETE(rtl::TDateTime, EcritureDate)
    ZEL_FEC_PROPRIETE(QString, CompteNum)
    ZEL_FEC_PROPRIETE(QString, CompteLib)
    ZEL_FEC_PROPRIETE(QString, CompAuxNum)
    ZEL_FEC_PROPRIETE(QString, CompAuxLib)
    ZEL_FEC_PROPRIETE(QString, PieceRef)
    ZEL_FEC_PROPRIETE(QString, PieceDate)
    ZEL_FEC_PROPRIETE(QString, EcritureLib)
    ZEL_FEC_PROPRIETE(QString, Debit)
    ZEL_FEC_PROPRIETE(QString, Credit)
    ZEL_FEC_PROPRIETE(QString, EcritureLet)
    ZEL_FEC_PROPRIETE(QString, DateLet)
    ZEL_FEC_PROPRIETE(QString, ValidDate)
    ZEL_FEC_PROPRIETE(QString, Montantdevise)
    ZEL_FEC_PROPRIETE(QString, Idevise)
    ZEL_FEC_PROPRIETE(QString, TauxEvolution)
    ZEL_FEC_PROPRIETE(QString, DebitBudget)
    ZEL_FEC_PROPRIETE(QString, CreditBudget)
    ZEL_FEC_PROPRIETE(std::int32_t, NumLigneFichierPlat)

    // The 18 FEC columns of the source; the three extra columns and the line number stay.
    void Copier(const TLigneFEC &LigneSourceFEC);
    QString ToJson() const;
    // The 17 text FEC columns without leading and trailing blanks and control characters.
    void TrimColonnes();

    // The order of TFichierFEC.Lignes: CompteNum by code unit, then EcritureDate (equal to
    // the millisecond counts as equal).
    static bool Avant(const TLigneFEC &A, const TLigneFEC &B);

private:
    QString FJournalCode, FJournalLib, FEcritureNum;
    rtl::TDateTime FEcritureDate = 0;
    QString FCompteNum, FCompteLib, FCompAuxNum, FCompAuxLib, FPieceRef, FPieceDate, FEcritureLib, FDebit, FCredit,
        FEcritureLet, FDateLet, FValidDate, FMontantdevise, FIdevise, FTauxEvolution, FDebitBudget, FCreditBudget;
    std::int32_t FNumLigneFichierPlat = 0;

public:
    ZEL_CLASS(TLigneFEC, "GlobalFichierFEC", void, ZEL_FIELD(FJournalCode), ZEL_FIELD(FJournalLib),
              ZEL_FIELD(FEcritureNum), ZEL_FIELD_T(FEcritureDate, rtl::TypeInfoTDateTime()), ZEL_FIELD(FCompteNum),
              ZEL_FIELD(FCompteLib), ZEL_FIELD(FCompAuxNum), ZEL_FIELD(FCompAuxLib), ZEL_FIELD(FPieceRef),
              ZEL_FIELD(FPieceDate), ZEL_FIELD(FEcritureLib), ZEL_FIELD(FDebit), ZEL_FIELD(FCredit),
              ZEL_FIELD(FEcritureLet), ZEL_FIELD(FDateLet), ZEL_FIELD(FValidDate), ZEL_FIELD(FMontantdevise),
              ZEL_FIELD(FIdevise), ZEL_FIELD(FTauxEvolution), ZEL_FIELD(FDebitBudget), ZEL_FIELD(FCreditBudget),
              ZEL_FIELD(FNumLigneFichierPlat))
};

// Owns its lines.
using TListeLignesFEC = std::vector<std::unique_ptr<TLigneFEC>>;

class TFichierFEC {
public:
    TFichierFEC() = default;
    TFichierFEC(const TFichierFEC &) = delete;
    TFichierFEC &operator=(const TFichierFEC &) = delete;

    ZEL_FEC_PROPRIETE(std::int16_t, Exercice)
    ZEL_FEC_PROPRIETE(bool, lu)
    ZEL_FEC_PROPRIETE(QString, FichierCompletPlat)
    ZEL_FEC_PROPRIETE(std::int32_t, PageEnCours)
    ZEL_FEC_PROPRIETE(rtl::Currency, TotalCredit)
    ZEL_FEC_PROPRIETE(rtl::Currency, TotalDebit)
    TListeLignesFEC &Lignes() { return FLignes; }
    const TListeLignesFEC &Lignes() const { return FLignes; }

    // The name after the last path separator ("/" or "\") of FichierCompletPlat.
    QString FichierPlat() const;
    // Pages of TaillePageFEC lines; 0 for no line.
    std::int32_t NbPages() const;

    // Appends a line taken over by the file.
    TLigneFEC &AjouterLigne(std::unique_ptr<TLigneFEC> Ligne);
    // Sorts Lignes in their order (stable).
    void TrierLignes();
    // Every line released, spare room returned, lu False.
    void Vider();
    // Lignes emptied, then a copy (TLigneFEC::Copier) of each source line, in order.
    void CopierLignes(const TListeLignesFEC &ATabLigneSource);
    void TrimLignes();

    // Fields and lines as JSON; dates ISO 8601 in UTC.
    QString ToJson() const;
    // A new file; EConvertError for a text that is not such JSON.
    static std::unique_ptr<TFichierFEC> FromJson(const QString &Value);

    // The lines of a flat file less its header line (0 for an empty file). The file is read
    // in the ANSI code page unless a byte-order mark says otherwise, 4096 characters at a
    // time. EFOpenError when it cannot be opened.
    static std::int32_t NbLignes(const QString &AFilename);

private:
    std::int16_t FExercice = 0;
    TListeLignesFEC FLignes;
    bool Flu = false;
    QString FFichierCompletPlat;
    std::int32_t FPageEnCours = 0;
    rtl::Currency FTotalCredit;
    rtl::Currency FTotalDebit;

public:
    ZEL_CLASS(TFichierFEC, "GlobalFichierFEC", void, ZEL_FIELD(FExercice), ZEL_FIELD(FLignes), ZEL_FIELD(Flu),
              ZEL_FIELD(FFichierCompletPlat), ZEL_FIELD(FPageEnCours), ZEL_FIELD(FTotalCredit),
              ZEL_FIELD(FTotalDebit))
};

#undef ZEL_FEC_PROPRIETE

// Lines per page: 10000 for the application of catalogue row 0, else no paging.
std::int32_t TaillePageFEC();
// "yyyymmdd" read at fixed positions as that day at 00:00; EConvertError for a part that is
// not a number or a date that does not exist.
rtl::TDateTime DateFECVersDateTime(const QString &Texte);
