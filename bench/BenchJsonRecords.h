/*
 * Plain data classes whose fields are listed by macros for the rtl's type information, so that
 * generic code can find them by class. A delivery reaches its file records through one owned list
 * pointer. A field added to a class has to join its macro list too, and for TFichier also
 * operator==.
 */
#pragma once
// The records of the JSON benchmark: a delivery holding an object list of file records.
#include "platform/rtl/Generics.h"
#include "platform/rtl/TypeInfo.h"

#include <QUuid>

namespace Bench {

enum class TEtatFichier : std::uint8_t { efATelecharger, efEnTelechargement, efADeployer, efASupprimer, efErreur };
ZEL_ENUM(TEtatFichier, "Bench", efATelecharger, efEnTelechargement, efADeployer, efASupprimer, efErreur)

class TFichier {
public:
    virtual ~TFichier() = default;
    QString FNom;
    QString FDestination;
    QString FCleControle;
    std::int64_t FTailleFichier = 0;
    std::int64_t FTailleMorceaux = 0;
    QUuid FIdentifiant;
    double FDatePublication = 0; // TDateTime
    TEtatFichier FEtatFichier = TEtatFichier::efATelecharger;
    rtl::Nullable<std::int64_t> FIdParent;

    // The date is compared as a double with no tolerance, so a date that comes back rounded makes
    // two records differ.
    bool operator==(const TFichier &o) const
    {
        return FNom == o.FNom && FDestination == o.FDestination && FCleControle == o.FCleControle &&
               FTailleFichier == o.FTailleFichier && FTailleMorceaux == o.FTailleMorceaux &&
               FIdentifiant == o.FIdentifiant && FDatePublication == o.FDatePublication &&
               FEtatFichier == o.FEtatFichier && FIdParent == o.FIdParent;
    }

    // The date's type is named by hand, since its C++ type says no more than double.
    ZEL_CLASS(TFichier, "Bench", void, ZEL_FIELD(FNom), ZEL_FIELD(FDestination), ZEL_FIELD(FCleControle),
              ZEL_FIELD(FTailleFichier), ZEL_FIELD(FTailleMorceaux), ZEL_FIELD(FIdentifiant),
              ZEL_FIELD_T(FDatePublication, rtl::TypeInfoTDateTime()), ZEL_FIELD(FEtatFichier), ZEL_FIELD(FIdParent))
};

class TLivraison {
public:
    virtual ~TLivraison() = default;
    QString FCodeAppli;
    std::int64_t FNumLivraison = 0;
    // Null until a list is assigned.
    std::unique_ptr<rtl::TObjectList<TFichier>> FFichiers;
    ZEL_CLASS(TLivraison, "Bench", void, ZEL_FIELD(FCodeAppli), ZEL_FIELD(FNumLivraison), ZEL_FIELD(FFichiers))
};

} // namespace Bench
