/*
 * Keeps the descriptions of SOAP interfaces and types in one process-wide registry. Descriptions
 * are built first, with the free functions at the end and the by-name lookups that allow
 * adjustments, and then handed to the registry. From there on the registry works under its lock
 * and gives out copies, so changing a description afterwards has no effect until it is registered
 * again.
 */
#include "web/RegistreSoap.h"

#include <stdexcept>

namespace {

// Being noreturn, it lets the lookups below end without a return value: an unknown name raises
// std::logic_error instead of yielding a reference to nothing.
[[noreturn]] void Inconnu(const char *quoi, const QString &nom, const QString &dans)
{
    throw std::logic_error(QStringLiteral("%1 %2 inconnu dans %3").arg(QLatin1String(quoi), nom, dans).toStdString());
}

} // namespace

TProprieteSoap &TTypeSoap::Propriete(const QString &nom)
{
    for (TProprieteSoap &p : Proprietes) {
        if (p.Nom == nom)
            return p;
    }
    Inconnu("propriété", nom, Nom);
}

void TTypeSoap::NommerValeur(const QString &valeur, const QString &externe)
{
    const qsizetype i = Valeurs.indexOf(valeur);
    if (i < 0)
        Inconnu("valeur", valeur, Nom);
    // The external name is tied to the position in Valeurs, so reordering Valeurs afterwards would
    // pair it with another value.
    ValeursExternes[i] = externe;
}

TParametreSoap &TOperationSoap::Parametre(const QString &nom)
{
    for (TParametreSoap &p : Parametres) {
        if (p.Nom == nom)
            return p;
    }
    Inconnu("paramètre", nom, Nom);
}

TOperationSoap &TInterfaceSoap::Operation(const QString &nom)
{
    for (TOperationSoap &op : Operations) {
        if (op.Nom == nom)
            return op;
    }
    Inconnu("opération", nom, Nom);
}

// Unlike Operation, an unknown name gives null here. The pointer refers into Operations and lasts
// only while that list is unchanged.
const TOperationSoap *TInterfaceSoap::TrouverOperation(const QString &nom) const
{
    for (const TOperationSoap &op : Operations) {
        if (op.Nom == nom)
            return &op;
    }
    return nullptr;
}

QString TInterfaceSoap::ActionOperation(const QString &nomOperation) const
{
    // Works on a copy because replace edits in place; the template must survive for the next
    // operation. "urn:x#%operationName%" with "Lire" gives "urn:x#Lire".
    return QString(ActionSoap).replace(QStringLiteral("%operationName%"), nomOperation);
}

void TRegistreSoap::EnregistrerInterface(TInterfaceSoap info)
{
    std::lock_guard verrou(fVerrou);
    for (TInterfaceSoap &i : fInterfaces) {
        if (i.Nom == info.Nom) {
            i = std::move(info);
            return;
        }
    }
    fInterfaces.append(std::move(info));
}

void TRegistreSoap::EnregistrerType(TTypeSoap info)
{
    std::lock_guard verrou(fVerrou);
    for (TTypeSoap &t : fTypes) {
        // The key is Espace plus NomXml, not Nom; a second registration takes the place of the
        // first in the list.
        if (t.Espace == info.Espace && t.NomXml == info.NomXml) {
            t = std::move(info);
            return;
        }
    }
    fTypes.append(std::move(info));
}

std::optional<TInterfaceSoap> TRegistreSoap::Interface(const QString &nom) const
{
    std::lock_guard verrou(fVerrou);
    for (const TInterfaceSoap &i : fInterfaces) {
        if (i.Nom == nom)
            return i;
    }
    return std::nullopt;
}

std::optional<TTypeSoap> TRegistreSoap::Type(const QString &espace, const QString &nomXml) const
{
    std::lock_guard verrou(fVerrou);
    for (const TTypeSoap &t : fTypes) {
        if (t.Espace == espace && t.NomXml == nomXml)
            return t;
    }
    return std::nullopt;
}

QList<TInterfaceSoap> TRegistreSoap::Interfaces() const
{
    std::lock_guard verrou(fVerrou);
    return fInterfaces;
}

QList<TTypeSoap> TRegistreSoap::Types(const QString &espace) const
{
    std::lock_guard verrou(fVerrou);
    QList<TTypeSoap> out;
    for (const TTypeSoap &t : fTypes) {
        if (t.Espace == espace)
            out.append(t);
    }
    return out;
}

QList<TProprieteSoap> TRegistreSoap::ToutesProprietes(const QString &espace, const QString &nom) const
{
    std::lock_guard verrou(fVerrou);
    QList<TProprieteSoap> out;
    QString courant = nom;
    // Bases are looked up by declared name; a cycle cannot outlast the number of types.
    for (qsizetype pas = 0; pas <= fTypes.size(); ++pas) {
        const TTypeSoap *trouve = nullptr;
        for (const TTypeSoap &t : fTypes) {
            // Without a break, the last class in the list wins when several share this Nom under
            // different NomXml.
            if (t.Espace == espace && t.Nom == courant && t.Genre == TGenreTypeSoap::Classe)
                trouve = &t;
        }
        // Reached at the root, or when a name is not a class of this espace; an unknown starting
        // name gives an empty list.
        if (!trouve)
            break;
        // Prepending puts inherited properties first: for C based on B based on A, the result is
        // A's, B's, then C's.
        out = trouve->Proprietes + out;
        courant = trouve->Base;
    }
    return out;
}

TRegistreSoap &RegistreSoap()
{
    // Built on the first call, so code running during static initialisation can already register.
    static TRegistreSoap registre;
    return registre;
}

TTypeSoap NouveauTypeSoap(const QString &nom, TGenreTypeSoap genre, const QString &base)
{
    TTypeSoap t;
    // NomXml starts equal to Nom; a different one must be set before EnregistrerType, which uses
    // it as key.
    t.Nom = t.NomXml = nom;
    t.Genre = genre;
    t.Base = base;
    return t;
}

TProprieteSoap NouvelleProprieteSoap(const QString &nom, const QString &type, TOptionPropriete option)
{
    TProprieteSoap p;
    p.Nom = nom;
    p.Type = type;
    p.Option = option;
    return p;
}

TParametreSoap NouveauParametreSoap(const QString &nom, const QString &type)
{
    TParametreSoap p;
    p.Nom = nom;
    p.Type = type;
    return p;
}

QStringList SeparerValeursEnum(const char *liste)
{
    // "A, B,,C" gives A, B and C.
    QStringList valeurs = QString::fromLatin1(liste).split(u',', Qt::SkipEmptyParts);
    for (QString &v : valeurs)
        v = v.trimmed();
    return valeurs;
}
