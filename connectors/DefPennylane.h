/*
 * Maps the firm API's answers onto structs whose member names double as the JSON keys, so renaming
 * a member changes what is matched. Clients, fiscal years and balance rows each have a row type,
 * an array alias and a page type that wraps the array with paging counters. The externs at the end
 * are shared between the client that fetches and the module that reads, and need one definition
 * elsewhere.
 */
#pragma once
// The records the Pennylane firm API answers with (field names are its JSON keys) and the
// unit-wide results of the Pennylane client, read by its data module.
#include "platform/rtl/TypeInfo.h"

#include <QString>
#include <cstdint>
#include <vector>

struct StructDossierPennylane {
    QString activity_nomenclature;
    QString address;
    QString billing_company_name;
    QString city;
    // An identifier kept as text, so it is compared as a string and never needs to fit an integer
    // type.
    QString id;
    QString name;
    QString postal_code;
    QString siren;
    ZEL_RECORD(StructDossierPennylane, "DefPennylane", ZEL_FIELD(activity_nomenclature), ZEL_FIELD(address),
               ZEL_FIELD(billing_company_name), ZEL_FIELD(city), ZEL_FIELD(id), ZEL_FIELD(name), ZEL_FIELD(postal_code),
               ZEL_FIELD(siren))
};

// Dates as "yyyy-mm-dd".
struct StructExercicePennylane {
    QString start;
    QString finish;
    ZEL_RECORD(StructExercicePennylane, "DefPennylane", ZEL_FIELD(start), ZEL_FIELD(finish))
};

// Amounts as texts with "." as decimal separator.
struct StructBalancePennylane {
    QString number;
    QString formatted_number;
    QString label;
    // Both amounts need converting before any sum, with "." as separator whatever the system
    // locale: "150.50" less "40.00" gives 110.50.
    QString debits;
    QString credits;
    ZEL_RECORD(StructBalancePennylane, "DefPennylane", ZEL_FIELD(number), ZEL_FIELD(formatted_number), ZEL_FIELD(label),
               ZEL_FIELD(debits), ZEL_FIELD(credits))
};

using ArrayListeDossierPennylane = std::vector<StructDossierPennylane>;
using ArrayListeExerciePennylane = std::vector<StructExercicePennylane>;
using ArrayListeBalancePennylane = std::vector<StructBalancePennylane>;

// One page of an answer.
#define ZEL_PAGE_PENNYLANE(Nom, Tableau)                                                                  \
    struct Nom {                                                                                          \
        Tableau items;                                                                                    \
        std::int32_t total_pages = 0;                                                                     \
        std::int32_t current_page = 0;                                                                    \
        std::int32_t per_page = 0;                                                                        \
        std::int32_t total_items = 0;                                                                     \
        ZEL_RECORD(Nom, "DefPennylane", ZEL_FIELD(items), ZEL_FIELD(total_pages), ZEL_FIELD(current_page), \
                   ZEL_FIELD(per_page), ZEL_FIELD(total_items))                                           \
    };
// The three page types differ only in their name and the type of items. With total_items 45 and
// per_page 20, total_pages is 3 and the last page holds 5 rows, so a full read goes on until
// current_page reaches total_pages.
ZEL_PAGE_PENNYLANE(StructListeDossierPennylane, ArrayListeDossierPennylane)
ZEL_PAGE_PENNYLANE(StructListExercicesPennylane, ArrayListeExerciePennylane)
ZEL_PAGE_PENNYLANE(StructListBalancesPennylane, ArrayListeBalancePennylane)
#undef ZEL_PAGE_PENNYLANE

extern ArrayListeDossierPennylane TabClientsPennylane;
extern StructDossierPennylane DossierPennylane;
// This and BalancesPennylane are whole page structs: the rows are reached through items, whereas
// TabClientsPennylane is a bare array.
extern StructListExercicesPennylane ExercicesPennylane;
extern StructListBalancesPennylane BalancesPennylane;
