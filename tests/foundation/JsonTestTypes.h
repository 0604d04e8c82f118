/*
 * Declares the sample types that the JSON converters are tried on, each registered with run-time
 * type information by a ZEL_ macro placed beside or inside it. Annotations passed to those macros
 * carry the JSON names, the mapped enum texts and the identifier or version marks. The types build
 * on one another: TClient extends TPersonne, TCommande reaches clients through several kinds of
 * pointer, and TLot mixes plain values with owned objects. A member and its ZEL_FIELD entry have
 * to be changed together, since the macro list is what names the fields.
 */
#pragma once
// Records and classes declared for the JSON converters' tests, in a unit "Ventes".
#include "foundation/GlobalJson.h"
#include "platform/rtl/Generics.h"

#include <QUuid>

namespace Ventes {

// The mapping library's attributes are described by short and qualified name as text, so these
// tests need none of its types.
inline rtl::TAnnotation AureliusID() { return rtl::TAnnotation("ID", "Aurelius.Mapping.Attributes.ID"); }
inline rtl::TAnnotation AureliusVersion() { return rtl::TAnnotation("Version", "Aurelius.Mapping.Attributes.Version"); }
inline rtl::TAnnotation AureliusVersionAttribute()
{
    return rtl::TAnnotation("VersionAttribute", "Aurelius.Mapping.Attributes.VersionAttribute");
}
// The texts go by position: with {"A", "B"}, "A" belongs to ordinal 0 and "B" to ordinal 1.
inline rtl::TAnnotation AureliusEnumeration(const QStringList &mapped)
{
    return rtl::TAnnotation("Enumeration", "Aurelius.Mapping.Attributes.Enumeration", {{"FMappedValues", mapped}});
}

// This enum has no annotation, which makes it the plain case beside the annotated ones below.
enum class TStatut : std::uint8_t { stActif, stInactif, stSuspendu };
ZEL_ENUM(TStatut, "Ventes", stActif, stInactif, stSuspendu)

// Mapped texts for the first two values only.
enum class TCategorie : std::uint8_t { catA, catB, catC };
// catC has ordinal 2 while the list ends at index 1, so it tests a value without a mapped text.
// The parentheses around the annotations keep their commas from splitting the macro's arguments.
ZEL_ENUM_ANNOTATED(TCategorie, "Ventes",
                   (JSONEnumeration(TTypeEnumerationJSON::Valeur_Aurelius), AureliusEnumeration({"A", "B"})), catA,
                   catB, catC)

// The mapping library's annotation alone chooses the mapped texts.
enum class TCategorieAuto : std::uint8_t { caUn, caDeux };
ZEL_ENUM_ANNOTATED(TCategorieAuto, "Ventes", (AureliusEnumeration({"U", "D"})), caUn, caDeux)

// An explicit Nom_Enum wins over the mapped texts.
enum class TCategorieNom : std::uint8_t { cnUn, cnDeux };
ZEL_ENUM_ANNOTATED(TCategorieNom, "Ventes",
                   (JSONEnumeration(TTypeEnumerationJSON::Nom_Enum), AureliusEnumeration({"U", "D"})), cnUn, cnDeux)

struct TAdresse {
    QString FRue;
    std::int32_t CodePostal = 0;
    // The defaulted comparison covers both fields, and also lets whole vectors of addresses be
    // compared.
    friend bool operator==(const TAdresse &, const TAdresse &) = default;
    ZEL_RECORD(TAdresse, "Ventes", ZEL_FIELD(FRue), ZEL_FIELD(CodePostal))
};

// A record with an empty field list, for the edge case where there is nothing to write or read.
struct TVideRecord {
    ZEL_RECORD(TVideRecord, "Ventes")
};

// One field of every kind the rules name.
struct TValeurs {
    std::int8_t I8 = 0;
    std::uint8_t U8 = 0;
    std::int16_t I16 = 0;
    std::uint16_t U16 = 0;
    std::int32_t I32 = 0;
    std::uint32_t U32 = 0;
    std::int64_t I64 = 0;
    std::uint64_t U64 = 0;
    float Simple = 0;
    double Reel = 0;
    long double Etendu = 0;
    rtl::Currency Montant;
    QString Texte;
    bool Drapeau = false;
    TStatut Statut = TStatut::stActif;
    TCategorie Categorie = TCategorie::catA;
    QUuid Guid;
    // Reel, Date and MaDate are all double in C++, so the type alone cannot tell a date from a
    // number. The field list therefore passes explicit type information for Date and MaDate
    // through ZEL_FIELD_T.
    double Date = 0;     // TDateTime
    double MaDate = 0;   // a floating type declared apart from the date types
    rtl::Nullable<std::int64_t> Compte;
    std::vector<std::int32_t> Liste;
    // The braces zero the three elements; without them a default-initialised record would hold
    // indeterminate values here.
    std::array<std::int32_t, 3> Fixe{};
    TAdresse Adresse;
    QChar Lettre;
    void *Pointeur = nullptr;
    ZEL_RECORD(TValeurs, "Ventes", ZEL_FIELD(I8), ZEL_FIELD(U8), ZEL_FIELD(I16), ZEL_FIELD(U16), ZEL_FIELD(I32),
               ZEL_FIELD(U32), ZEL_FIELD(I64), ZEL_FIELD(U64), ZEL_FIELD(Simple), ZEL_FIELD(Reel), ZEL_FIELD(Etendu),
               ZEL_FIELD(Montant), ZEL_FIELD(Texte), ZEL_FIELD(Drapeau), ZEL_FIELD(Statut), ZEL_FIELD(Categorie),
               ZEL_FIELD(Guid), ZEL_FIELD_T(Date, rtl::TypeInfoTDateTime()),
               ZEL_FIELD_T(MaDate, rtl::detail::NamedFloatType("TMaDate", rtl::TFloatType::Double)),
               ZEL_FIELD(Compte), ZEL_FIELD(Liste), ZEL_FIELD(Fixe), ZEL_FIELD(Adresse), ZEL_FIELD(Lettre),
               ZEL_FIELD(Pointeur))
};

class TPersonne {
public:
    // The virtual destructor lets a derived object, such as a TClient, be deleted through a
    // TPersonne pointer, and makes its dynamic type available.
    virtual ~TPersonne() = default;
    QString FNom;
    ZEL_CLASS(TPersonne, "Ventes", void, ZEL_FIELD(FNom))
};

class TClient : public TPersonne {
public:
    QString Fichier;
    QString FCode;
    QString FAlias;
    TStatut FStatut = TStatut::stActif;
    // A default other than zero lets a test tell an untouched field from one that was set to 0.
    std::int32_t FAge = 18; // the constructor's value
    // The third argument names the registered base class, where TPersonne has void. FCode gets a
    // JSON name that differs from its member name.
    ZEL_CLASS(TClient, "Ventes", TPersonne, ZEL_FIELD(Fichier), ZEL_FIELD(FCode, JSONNom("code_client")),
              ZEL_FIELD(FAlias, JSONNom("")), ZEL_FIELD(FStatut), ZEL_FIELD(FAge))
};

class TClientPro : public TClient {
public:
    QString FSiret;
    ZEL_CLASS(TClientPro, "Ventes", TClient, ZEL_FIELD(FSiret))
};

// The identifier and version fields carry no annotation here, unlike those of TEntite, so only
// names and types can mark them.
class TTableIDClient {
public:
    virtual ~TTableIDClient() = default;
    std::int64_t FID = 0;
    std::int32_t FVersion = 0;
    QString FNom;
    ZEL_CLASS(TTableIDClient, "Ventes", void, ZEL_FIELD(FID), ZEL_FIELD(FVersion), ZEL_FIELD(FNom))
};

class TEntite {
public:
    virtual ~TEntite() = default;
    std::int64_t FIdent = 0;
    std::int32_t FRevision = 0;
    std::int32_t FRevision2 = 0;
    std::int32_t FMasque = 0;
    QString FLibelle;
    // FMasque combines a version mark with JSONIgnore, so two rules meet on one field. FLibelle
    // takes its name from rtl::JsonNameAttribute instead of JSONNom.
    ZEL_CLASS(TEntite, "Ventes", void, ZEL_FIELD(FIdent, AureliusID()), ZEL_FIELD(FRevision, AureliusVersion()),
              ZEL_FIELD(FRevision2, AureliusVersionAttribute()), ZEL_FIELD(FMasque, AureliusVersion(), JSONIgnore()),
              ZEL_FIELD(FLibelle, rtl::JsonNameAttribute("libelle")))
};

class TVide {
public:
    virtual ~TVide() = default;
    ZEL_CLASS(TVide, "Ventes", void)
};

class TClients : public rtl::TObjectList<TClient> {
public:
    ZEL_CLASS(TClients, "Ventes", rtl::TObjectList<TClient>)
};

class TCommande {
public:
    virtual ~TCommande() = default;
    // These two are shared pointers so that both can refer to one client, which the unique
    // pointers below cannot do.
    std::shared_ptr<TClient> FClient;
    std::shared_ptr<TClient> FMemeClient;
    std::unique_ptr<TClient> FSansClient;
    // The declared type is the base class, but the object held may be a TClient, so declared and
    // actual type can differ.
    std::unique_ptr<TPersonne> FPersonne;
    std::unique_ptr<TVide> FVide;
    std::unique_ptr<rtl::TObjectList<TClient>> FClients;
    rtl::Proxy<TClient> FProxy;
    rtl::Nullable<std::int32_t> FQuantite;
    ZEL_CLASS(TCommande, "Ventes", void, ZEL_FIELD(FClient), ZEL_FIELD(FMemeClient), ZEL_FIELD(FSansClient),
              ZEL_FIELD(FPersonne), ZEL_FIELD(FVide), ZEL_FIELD(FClients), ZEL_FIELD(FProxy), ZEL_FIELD(FQuantite))
};

class TAvecEntiers {
public:
    virtual ~TAvecEntiers() = default;
    std::unique_ptr<rtl::TList<std::int32_t>> FEntiers;
    ZEL_CLASS(TAvecEntiers, "Ventes", void, ZEL_FIELD(FEntiers))
};

// A tree whose children point back to their parent, through a list.
class TNoeud {
public:
    virtual ~TNoeud() = default;
    QString FNom;
    // A plain pointer that owns nothing: nodes are owned downwards through FEnfants. Following
    // both fields leads from a child back to its parent, which is a cycle.
    TNoeud *FParent = nullptr;
    std::unique_ptr<rtl::TObjectList<TNoeud>> FEnfants;
    ZEL_CLASS(TNoeud, "Ventes", void, ZEL_FIELD(FNom), ZEL_FIELD(FParent), ZEL_FIELD(FEnfants))
};

class TSansCreate {
public:
    // Declaring this constructor removes the implicit default one, so an instance cannot be made
    // without an argument.
    explicit TSansCreate(int) {}
    virtual ~TSansCreate() = default;
    QString FNom;
    ZEL_CLASS(TSansCreate, "Ventes", void, ZEL_FIELD(FNom))
};

// Named like a list of a type nobody declared.
class TListeInconnue : public rtl::TObjectList<TClient> {
public:
    // The registered name and the C++ base disagree on the element type: the elements really are
    // TClient. The final empty parentheses are the annotation list.
    ZEL_CLASS_ANNOTATED(TListeInconnue, "TList<Inconnu.TTruc>", "Ventes", rtl::TObjectList<TClient>, ())
};

// Named with "TList<" inside another word.
class TMaListe : public rtl::TObjectList<TClient> {
public:
    // The registered base is void although the C++ class derives from a list, so the type
    // information does not reveal that ancestry.
    ZEL_CLASS_ANNOTATED(TMaListe, "MaTList<Ventes.TClient>", "Ventes", void, ())
};

// Counts its live instances, to show what the reader frees.
class TCompte {
public:
    // Being static inline, this is one counter for the whole program, even when several source
    // files include the header.
    static inline int Vivants = 0;
    TCompte() { ++Vivants; }
    virtual ~TCompte() { --Vivants; }
    QString FNom;
    TStatut FStatut = TStatut::stActif;
    // The destructor does not delete this object, so one reached only through here stays counted
    // in Vivants until something else deletes it.
    TCompte *FAutre = nullptr;
    ZEL_CLASS(TCompte, "Ventes", void, ZEL_FIELD(FNom), ZEL_FIELD(FStatut), ZEL_FIELD(FAutre))
};

// The unique pointers make this record impossible to copy; it has to be moved or passed by
// reference.
struct TLot {
    std::vector<TAdresse> FAdresses;
    std::vector<std::unique_ptr<TClient>> FClients;
    rtl::Proxy<TClient> FProxy;
    std::unique_ptr<rtl::TObjectList<TCompte>> FComptes;
    ZEL_RECORD(TLot, "Ventes", ZEL_FIELD(FAdresses), ZEL_FIELD(FClients), ZEL_FIELD(FProxy), ZEL_FIELD(FComptes))
};

} // namespace Ventes

// GoogleTest finds PrintTo through the namespace of the argument's type. QString lives in the
// global namespace, so this function must stay outside Ventes.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }
