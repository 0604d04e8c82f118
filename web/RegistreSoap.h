#pragma once
// What a SOAP client needs to know of a service, without the SOAP runtime: the data
// classes (TRemotable descendants with their properties in order), enumerations, arrays and
// text types of its messages, and its interfaces with their operations, kept in one
// process-wide registry with the names they take on the wire (namespace, XML names,
// external names, item element names, SOAP action). Service units declare their types with
// the macros below and register them from the library's start-up call
// (EnregistrerDeclarationsSoap, web/DeclarationsSoap.h).
#include <QList>
#include <QString>
#include <QStringList>
#include <QDateTime>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <vector>

// Base of the data objects of messages. An object owns what its properties hold.
class TRemotable {
public:
    virtual ~TRemotable() = default;
    virtual QString ClassName() const { return QStringLiteral("TRemotable"); }
};

// An XML Schema date-time; a null value is nil.
class TXSDateTime {
public:
    TXSDateTime() = default;
    explicit TXSDateTime(QDateTime valeur) : fValeur(std::move(valeur)) {}
    const QDateTime &AsDateTime() const { return fValeur; }
    bool IsNull() const { return fValeur.isNull(); }

private:
    QDateTime fValeur;
};

// ----------------------------------------------------------------- type names

// The SOAP name of a C++ type of a message: the XML Schema names of the value types, the
// declared name of the service's own types (given by the declaration macros).
inline QString NomTypeSoap(const QString *) { return QStringLiteral("string"); }
inline QString NomTypeSoap(const std::int32_t *) { return QStringLiteral("int"); }
inline QString NomTypeSoap(const std::uint32_t *) { return QStringLiteral("unsignedInt"); }
inline QString NomTypeSoap(const std::int64_t *) { return QStringLiteral("long"); }
inline QString NomTypeSoap(const double *) { return QStringLiteral("double"); }
inline QString NomTypeSoap(const bool *) { return QStringLiteral("boolean"); }
inline QString NomTypeSoap(const TXSDateTime *) { return QStringLiteral("dateTime"); }
template <class T> QString NomTypeSoap(const std::unique_ptr<T> *)
{
    return NomTypeSoap(static_cast<const T *>(nullptr));
}
template <class T> QString NomTypeSoap() { return NomTypeSoap(static_cast<const T *>(nullptr)); }
template <> inline QString NomTypeSoap<void>() { return QString(); }

// Objects are passed by pointer and returned owned; everything else by value.
template <class T> using TParamSoap = std::conditional_t<std::is_base_of_v<TRemotable, T>, const T *, const T &>;
template <class T> using TResultatSoap = std::conditional_t<std::is_base_of_v<TRemotable, T>, std::unique_ptr<T>, T>;

// ----------------------------------------------------------------- descriptions

enum class TOptionPropriete {
    Toujours,    // always written
    Optionnelle, // written only once set; a received element sets it
    Nillable,    // may be sent as null
};

struct TProprieteSoap {
    QString Nom;
    QString Type;
    TOptionPropriete Option = TOptionPropriete::Toujours;
    QString NomExterne; // on the wire; the name itself when empty
    QString NomItem;    // item element name of an array property
};

enum class TGenreTypeSoap { Classe, Enumeration, Tableau, Texte };

struct TTypeSoap {
    QString Nom;    // the declared name
    QString NomXml; // the registered XML type name
    QString Espace; // namespace
    TGenreTypeSoap Genre = TGenreTypeSoap::Classe;
    QString Base;                     // classes
    QList<TProprieteSoap> Proprietes; // classes: own properties, in order
    QString TypeElement;              // arrays
    QStringList Valeurs;              // enumerations, in order
    QStringList ValeursExternes;      // enumerations: on the wire, same order

    // Fail loudly on a name the declaration does not have: registration data is build data.
    TProprieteSoap &Propriete(const QString &nom);
    void NommerValeur(const QString &valeur, const QString &externe);
};

struct TParametreSoap {
    QString Nom;
    QString Type;
    QString NomExterne;
    QString NomItem;
};

struct TOperationSoap {
    QString Nom;
    QList<TParametreSoap> Parametres;
    QString TypeResultat; // empty: no result
    QString NomRetour;
    bool RetourOptionnel = false;
    QString NomItemRetour;

    TParametreSoap &Parametre(const QString &nom);
};

enum class TStyleInvocation { ParDefaut, Document };

struct TInterfaceSoap {
    QString Nom;
    QString Espace;
    QString Encodage;   // empty: the runtime's default
    QString ActionSoap; // with "%operationName%" for the operation's name
    TStyleInvocation Style = TStyleInvocation::ParDefaut;
    QList<TOperationSoap> Operations; // in declaration order

    TOperationSoap &Operation(const QString &nom);
    const TOperationSoap *TrouverOperation(const QString &nom) const;
    QString ActionOperation(const QString &nomOperation) const;
};

// ----------------------------------------------------------------- the registry

class TRegistreSoap {
public:
    // A later registration of the same interface, or of the same XML name in the same
    // namespace, replaces the earlier one.
    void EnregistrerInterface(TInterfaceSoap info);
    void EnregistrerType(TTypeSoap info);

    std::optional<TInterfaceSoap> Interface(const QString &nom) const;
    std::optional<TTypeSoap> Type(const QString &espace, const QString &nomXml) const;
    QList<TInterfaceSoap> Interfaces() const;
    QList<TTypeSoap> Types(const QString &espace) const;
    // The properties of a registered class, its bases' first; empty for an unknown one.
    QList<TProprieteSoap> ToutesProprietes(const QString &espace, const QString &nom) const;

private:
    mutable std::mutex fVerrou;
    QList<TInterfaceSoap> fInterfaces;
    QList<TTypeSoap> fTypes;
};

TRegistreSoap &RegistreSoap();

TTypeSoap NouveauTypeSoap(const QString &nom, TGenreTypeSoap genre, const QString &base = QString());
TProprieteSoap NouvelleProprieteSoap(const QString &nom, const QString &type, TOptionPropriete option);
TParametreSoap NouveauParametreSoap(const QString &nom, const QString &type);

// Descriptions of declared types, ready to register in a namespace under their own name.
QStringList SeparerValeursEnum(const char *liste);
template <class C> TTypeSoap TypeClasseSoap(const QString &espace)
{
    TTypeSoap t = C::InfoClasse();
    t.Espace = espace;
    return t;
}
template <class E> TTypeSoap TypeEnumSoap(const QString &espace)
{
    TTypeSoap t = NouveauTypeSoap(NomTypeSoap<E>(), TGenreTypeSoap::Enumeration);
    t.Espace = espace;
    t.Valeurs = t.ValeursExternes = ValeursEnumSoap(static_cast<const E *>(nullptr));
    return t;
}
template <class A> TTypeSoap TypeTableauSoap(const QString &espace)
{
    TTypeSoap t = NouveauTypeSoap(NomTypeSoap<A>(), TGenreTypeSoap::Tableau);
    t.Espace = espace;
    t.TypeElement = NomTypeSoap<typename A::value_type>();
    return t;
}
template <class T> TTypeSoap TypeTexteSoap(const QString &espace)
{
    TTypeSoap t = NouveauTypeSoap(NomTypeSoap<T>(), TGenreTypeSoap::Texte);
    t.Espace = espace;
    return t;
}

// ----------------------------------------------------------------- declaration macros
//
// SOAP_ENUM(Name, values...)           an enum class and its values' names
// SOAP_TEXTE(Name)                     a text type of its own name
// SOAP_TABLEAU(Name, Element)          an ordered sequence (std::unique_ptr<C> for objects)
// SOAP_CLASSE(Name, Base, PROPS)       PROPS(X) lists X(Type, Name, Option) in order; each
//                                      property gets GetName, SetName (which sets the
//                                      flag of an optional one) and Name_Specified
// SOAP_INTERFACE(Name, OPS)            OPS(X) lists X(Result, Name, (Type, param)...);
//                                      Result void for none

#define SOAP_ENUM(NOM_, ...)                                                                                           \
    enum class NOM_ { __VA_ARGS__ };                                                                                   \
    inline QString NomTypeSoap(const NOM_ *) { return QStringLiteral(#NOM_); }                                         \
    inline QStringList ValeursEnumSoap(const NOM_ *) { return SeparerValeursEnum(#__VA_ARGS__); }

#define SOAP_TEXTE(NOM_)                                                                                               \
    struct NOM_ {                                                                                                      \
        QString Texte;                                                                                                 \
    };                                                                                                                 \
    inline QString NomTypeSoap(const NOM_ *) { return QStringLiteral(#NOM_); }

#define SOAP_TABLEAU(NOM_, ELEMENT_)                                                                                   \
    struct NOM_ : std::vector<ELEMENT_> {                                                                              \
        using std::vector<ELEMENT_>::vector;                                                                           \
    };                                                                                                                 \
    inline QString NomTypeSoap(const NOM_ *) { return QStringLiteral(#NOM_); }

#define SOAP_PROPRIETE_DECL(TYPE_, NOM_, OPTION_)                                                                      \
public:                                                                                                                \
    const TYPE_ &Get##NOM_() const { return F##NOM_; }                                                                 \
    TYPE_ &Get##NOM_() { return F##NOM_; }                                                                             \
    void Set##NOM_(TYPE_ valeur)                                                                                       \
    {                                                                                                                  \
        F##NOM_ = std::move(valeur);                                                                                   \
        F##NOM_##_Specified = true;                                                                                    \
    }                                                                                                                  \
    bool NOM_##_Specified() const { return F##NOM_##_Specified; }                                                      \
                                                                                                                       \
private:                                                                                                               \
    TYPE_ F##NOM_{};                                                                                                   \
    bool F##NOM_##_Specified = false;

#define SOAP_PROPRIETE_INFO(TYPE_, NOM_, OPTION_)                                                                      \
    info.Proprietes.append(                                                                                            \
        NouvelleProprieteSoap(QStringLiteral(#NOM_), NomTypeSoap<TYPE_>(), TOptionPropriete::OPTION_));

#define SOAP_CLASSE(NOM_, BASE_, PROPRIETES)                                                                           \
    class NOM_ : public BASE_ {                                                                                        \
    public:                                                                                                            \
        QString ClassName() const override { return QStringLiteral(#NOM_); }                                           \
        static TTypeSoap InfoClasse()                                                                                  \
        {                                                                                                              \
            TTypeSoap info = NouveauTypeSoap(QStringLiteral(#NOM_), TGenreTypeSoap::Classe, QStringLiteral(#BASE_));   \
            PROPRIETES(SOAP_PROPRIETE_INFO)                                                                            \
            return info;                                                                                               \
        }                                                                                                              \
        PROPRIETES(SOAP_PROPRIETE_DECL)                                                                                \
    };                                                                                                                 \
    inline QString NomTypeSoap(const NOM_ *) { return QStringLiteral(#NOM_); }

#define SOAP_VIRGULE() ,
#define SOAP_RIEN()
#define SOAP_FE_1(M, S, a) M(a)
#define SOAP_FE_2(M, S, a, ...) M(a) S() SOAP_FE_1(M, S, __VA_ARGS__)
#define SOAP_FE_3(M, S, a, ...) M(a) S() SOAP_FE_2(M, S, __VA_ARGS__)
#define SOAP_FE_4(M, S, a, ...) M(a) S() SOAP_FE_3(M, S, __VA_ARGS__)
#define SOAP_FE_5(M, S, a, ...) M(a) S() SOAP_FE_4(M, S, __VA_ARGS__)
#define SOAP_FE_6(M, S, a, ...) M(a) S() SOAP_FE_5(M, S, __VA_ARGS__)
#define SOAP_FE_7(M, S, a, ...) M(a) S() SOAP_FE_6(M, S, __VA_ARGS__)
#define SOAP_FE_8(M, S, a, ...) M(a) S() SOAP_FE_7(M, S, __VA_ARGS__)
#define SOAP_FE_9(M, S, a, ...) M(a) S() SOAP_FE_8(M, S, __VA_ARGS__)
#define SOAP_CHOISIR(_1, _2, _3, _4, _5, _6, _7, _8, _9, NOM, ...) NOM
#define SOAP_POUR_CHAQUE(M, S, ...)                                                                                    \
    SOAP_CHOISIR(__VA_ARGS__, SOAP_FE_9, SOAP_FE_8, SOAP_FE_7, SOAP_FE_6, SOAP_FE_5, SOAP_FE_4, SOAP_FE_3, SOAP_FE_2,  \
                 SOAP_FE_1)                                                                                            \
    (M, S, __VA_ARGS__)

#define SOAP_PARAM_DECL_(TYPE_, NOMP_) TParamSoap<TYPE_> NOMP_
#define SOAP_PARAM_DECL(p) SOAP_PARAM_DECL_ p
#define SOAP_PARAM_INFO_(TYPE_, NOMP_)                                                                                 \
    op.Parametres.append(NouveauParametreSoap(QStringLiteral(#NOMP_), NomTypeSoap<TYPE_>()));
#define SOAP_PARAM_INFO(p) SOAP_PARAM_INFO_ p

#define SOAP_OPERATION_DECL(RESULTAT_, NOM_, ...)                                                                      \
    virtual TResultatSoap<RESULTAT_> NOM_(SOAP_POUR_CHAQUE(SOAP_PARAM_DECL, SOAP_VIRGULE, __VA_ARGS__)) = 0;
#define SOAP_OPERATION_INFO(RESULTAT_, NOM_, ...)                                                                      \
    {                                                                                                                  \
        TOperationSoap op;                                                                                             \
        op.Nom = QStringLiteral(#NOM_);                                                                                \
        op.TypeResultat = NomTypeSoap<RESULTAT_>();                                                                    \
        SOAP_POUR_CHAQUE(SOAP_PARAM_INFO, SOAP_RIEN, __VA_ARGS__)                                                      \
        info.Operations.append(op);                                                                                    \
    }

#define SOAP_INTERFACE(NOM_, OPERATIONS)                                                                               \
    class NOM_ {                                                                                                       \
    public:                                                                                                            \
        virtual ~NOM_() = default;                                                                                     \
        OPERATIONS(SOAP_OPERATION_DECL)                                                                                \
        static TInterfaceSoap InfoInterface()                                                                          \
        {                                                                                                              \
            TInterfaceSoap info;                                                                                       \
            info.Nom = QStringLiteral(#NOM_);                                                                          \
            OPERATIONS(SOAP_OPERATION_INFO)                                                                            \
            return info;                                                                                               \
        }                                                                                                              \
    };
