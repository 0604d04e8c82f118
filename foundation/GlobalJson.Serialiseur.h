#pragma once
// Records and objects to JSON without per-type code: every member is found through its
// type description (platform/rtl/TypeInfo.h) and written by a fixed rule per kind of value.
// The annotations, key and skip rules, enumeration, date and GUID texts defined here are
// shared with the reader (GlobalJson.DeSerialiseur.h).
#include "platform/rtl/DateTime.h"
#include "platform/rtl/JsonDom.h"
#include "platform/rtl/TypeInfo.h"

#include <QString>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

enum class TFormatDateJSON { ISO8601, ISO8601_AvecFuseauHoraire, Unix, Concatener };
enum class TTypeEnumerationJSON { Nom_Enum, Valeur_Aurelius };

// The field is neither written nor read.
rtl::TAnnotation JSONIgnore();
// The JSON key of the field.
rtl::TAnnotation JSONNom(const QString &nom);
// On an enumeration type: how its values are written and read.
rtl::TAnnotation JSONEnumeration(TTypeEnumerationJSON type);

// The first JSONNom or JsonNameAttribute with a text; else the field's name, less a
// leading "F" for fields declared by a class.
QString NomJSONChamp(const rtl::TField &field);
// Whether the field is left out, given the identity and version flags.
bool ChampAIgnorer(const rtl::TField &field, bool ignorerID, bool ignorerVersion);

// The text of an enumeration value (empty for a negative ordinal) and back (-1: not found).
QString TexteEnumeration(const rtl::TTypeInfo *type, int ordinal);
int ValeurEnumeration(const rtl::TTypeInfo *type, const QString &text);

QString DateVersTexteJSON(rtl::TDateTime date, TFormatDateJSON format);
// Raises the date or number parser's EConvertError when the text does not read.
rtl::TDateTime TexteJSONVersDate(const QString &text, TFormatDateJSON format);

// The GUID text of the converters: 32 upper-case hexadecimal digits in 8-4-4-4-12 groups.
QString GUIDVersTexteJSON(const QUuid &guid);

// What the writer and the reader share: their three settings, and per type the plan of its
// fields under those settings.
class TReglagesJSON {
public:
    TFormatDateJSON FormatDateJSON() const { return fFormatDateJSON; }
    void SetFormatDateJSON(TFormatDateJSON format) { fFormatDateJSON = format; }
    bool Ignorer_ID_Table_Aurelius() const { return fIgnorer_ID_Table_Aurelius; }
    void SetIgnorer_ID_Table_Aurelius(bool value);
    bool Ignorer_Version_Table_Aurelius() const { return fIgnorer_Version_Table_Aurelius; }
    void SetIgnorer_Version_Table_Aurelius(bool value);

protected:
    explicit TReglagesJSON(bool ignorer) : fIgnorer_ID_Table_Aurelius(ignorer), fIgnorer_Version_Table_Aurelius(ignorer) {}
    ~TReglagesJSON() = default;
    TReglagesJSON(const TReglagesJSON &) = delete;
    TReglagesJSON &operator=(const TReglagesJSON &) = delete;

    struct FieldPlan {
        rtl::TFieldPath Path;
        QString Key;
        bool Skip;
        // A Nullable or Proxy whose element type is known: its flag and value fields.
        const rtl::TField *WrapperFlag;
        const rtl::TField *WrapperValue;
        // No earlier field has the same key, letter case aside.
        bool FirstOfKey;
    };
    using Plan = std::vector<FieldPlan>;
    const Plan &PlanFor(const rtl::TTypeInfo *type);

    TFormatDateJSON fFormatDateJSON = TFormatDateJSON::ISO8601;
    bool fIgnorer_ID_Table_Aurelius;
    bool fIgnorer_Version_Table_Aurelius;

private:
    std::unordered_map<const rtl::TTypeInfo *, Plan> fPlans;
};

class TJsonSerialiseur : public TReglagesJSON {
public:
    // Identity and version fields are left out unless told otherwise.
    TJsonSerialiseur() : TReglagesJSON(true) {}

    // The value described by `type`: for a class type `element` is the object itself (as
    // that class), for every other kind the value's address. Nothing when no JSON results.
    // Raises "TJSONSerialiseur : ..." for a generic list it cannot write.
    std::optional<rtl::TJSONValue> ElementVersJSON(const void *element, const rtl::TTypeInfo *type);
    // The same as compact JSON text; empty when nothing results.
    QString ElementVersJSONString(const void *element, const rtl::TTypeInfo *type);
    std::optional<rtl::TJSONValue> ObjetVersJSON(rtl::TObjectRef object);
    QString ObjetVersJSONString(rtl::TObjectRef object);

    template <class T>
        requires rtl::WrittenInPlace<T>
    std::optional<rtl::TJSONValue> ElementVersJSON(const T &value)
    {
        return ElementVersJSON(&value, rtl::TypeInfoOf<T>());
    }
    template <class T>
        requires rtl::WrittenInPlace<T>
    QString ElementVersJSONString(const T &value)
    {
        return ElementVersJSONString(&value, rtl::TypeInfoOf<T>());
    }
    // An object, described by its actual class; nothing for a null pointer.
    template <class T> std::optional<rtl::TJSONValue> ObjetVersJSON(const T *object)
    {
        return ObjetVersJSON(ObjectRef(object));
    }
    template <class T> QString ObjetVersJSONString(const T *object) { return ObjetVersJSONString(ObjectRef(object)); }

private:
    template <class T> static rtl::TObjectRef ObjectRef(const T *object)
    {
        return object ? rtl::TypeInfoOf<T>()->ClassOps.Actual(const_cast<T *>(object)) : rtl::TObjectRef{};
    }

    // The walk over the values, writing text (rtl::TJSONWriter) or building a document
    // (rtl::TJSONBuilder) through the same calls.
    template <class Out> class Ecriture;
    template <class Walk> QString Texte(Walk walk);

    // What the walk would otherwise work out from a type's names for each value.
    struct Regle {
        bool Enveloppe = false;                     // a Nullable or a Proxy
        const rtl::TTypeInfo *ClasseListe = nullptr; // classes: as in ListClassOf
        QStringList Textes;                         // enumerations: the text of each ordinal
    };
    const Regle &RegleDe(const rtl::TTypeInfo *type);
    std::unordered_map<const rtl::TTypeInfo *, Regle> fRegles;

    // Objects met during the current conversion.
    std::unordered_set<const void *> fElementsSerialises;
    // Objects whose members are being written: a reference back to one of them would never
    // end, even where the visited set was emptied (list items).
    std::vector<const void *> fAncestors;
};

namespace GlobalJsonDetail {
// Shared by the writer and the reader.
bool IsDateType(const rtl::TTypeInfo *type);
// A record type named "Nullable<...>" or "Proxy<...>", also after a unit prefix.
bool IsGenericOf(const rtl::TTypeInfo *type, QStringView word);
// The element type named between the first "<" and the final ">", or nullptr.
const rtl::TTypeInfo *GenericElementType(const rtl::TTypeInfo *type);
bool EqualsAsciiNoCase(QStringView a, QStringView b);
} // namespace GlobalJsonDetail
