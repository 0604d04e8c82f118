#include "foundation/GlobalJson.Serialiseur.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/RestJson.h"

#include <cmath>

using namespace rtl;

namespace {

// Functions, not constants: annotations are built while descriptions register before main.
QString kJSONIgnore() { return QStringLiteral("GlobalJson.Serialiseur.JSONIgnore"); }
QString kJSONNom() { return QStringLiteral("GlobalJson.Serialiseur.JSONNom"); }
QString kJSONEnumeration() { return QStringLiteral("GlobalJson.Serialiseur.JSONEnumeration"); }
QString kAureliusID() { return QStringLiteral("Aurelius.Mapping.Attributes.ID"); }
QString kAureliusVersion() { return QStringLiteral("Aurelius.Mapping.Attributes.Version"); }
QString kAureliusVersionAttribute() { return QStringLiteral("Aurelius.Mapping.Attributes.VersionAttribute"); }
QString kAureliusEnumeration() { return QStringLiteral("Aurelius.Mapping.Attributes.Enumeration"); }

// The enumeration mode of a type and its mapped texts (nullptr when none apply).
TTypeEnumerationJSON EnumerationMode(const TTypeInfo *type, QStringList &mapped, bool &hasMapped)
{
    hasMapped = false;
    const TAnnotation *jsonEnum = nullptr;
    for (const TAnnotation &a : type->Annotations) {
        if (!jsonEnum && a.QualifiedClassName() == kJSONEnumeration())
            jsonEnum = &a;
        if (!hasMapped && a.ClassName() == u"Enumeration" && a.QualifiedClassName() == kAureliusEnumeration()) {
            const QVariant v = a.Value(u"FMappedValues");
            if (v.isValid()) {
                mapped = v.toStringList();
                hasMapped = true;
            }
        }
    }
    if (jsonEnum)
        return TTypeEnumerationJSON(jsonEnum->Value(u"TypeEnumerationJSON").toInt());
    return hasMapped && !mapped.isEmpty() ? TTypeEnumerationJSON::Valeur_Aurelius : TTypeEnumerationJSON::Nom_Enum;
}

QString FloatText(double value)
{
    const TFormatSettings &dot = JsonNumberSettings();
    QString text = std::fabs(value) >= 1.7976931348623151E308 ? FloatToStrF(value, TFloatFormat::ffGeneral, 17, 0, dot)
                                                              : FloatToStr(value, dot);
    if (!text.contains(u'.') && !text.contains(u'E'))
        text += QStringLiteral(".0");
    return text;
}

QString CurrencyText(qint64 scaled)
{
    const TFormatSettings &dot = JsonNumberSettings();
    QString text = CurrToStr(Currency::FromRaw(scaled), dot);
    if (!text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

TAnnotation JSONIgnore() { return TAnnotation(QStringLiteral("JSONIgnore"), kJSONIgnore()); }

TAnnotation JSONNom(const QString &nom)
{
    return TAnnotation(QStringLiteral("JSONNom"), kJSONNom(), {{QStringLiteral("Nom"), nom}});
}

TAnnotation JSONEnumeration(TTypeEnumerationJSON type)
{
    return TAnnotation(QStringLiteral("JSONEnumeration"), kJSONEnumeration(),
                       {{QStringLiteral("TypeEnumerationJSON"), int(type)}});
}

QString NomJSONChamp(const TField &field)
{
    for (const TAnnotation &a : field.Annotations) {
        QString key;
        if (a.QualifiedClassName() == kJSONNom())
            key = a.Value(u"Nom").toString();
        else if (a.ClassName() == u"JsonNameAttribute")
            key = a.Value(u"Value").toString();
        else
            continue;
        if (!key.isEmpty())
            return key;
        break;
    }
    if (field.DeclaringType && field.DeclaringType->Kind == TTypeKind::Class && field.Name.startsWith(u'F'))
        return field.Name.mid(1);
    return field.Name;
}

bool ChampAIgnorer(const TField &field, bool ignorerID, bool ignorerVersion)
{
    const bool tableID = field.DeclaringType && field.DeclaringType->Name.startsWith(u"TTableID");
    if (tableID && field.Name.compare(u"FID", Qt::CaseInsensitive) == 0 && ignorerID)
        return true;
    if (tableID && field.Name.compare(u"FVersion", Qt::CaseInsensitive) == 0 && ignorerVersion)
        return true;
    for (const TAnnotation &a : field.Annotations) {
        const QString &q = a.QualifiedClassName();
        if (q == kJSONIgnore())
            return true;
        if (ignorerID && q == kAureliusID())
            return true;
        if (ignorerVersion && (q == kAureliusVersion() || q == kAureliusVersionAttribute()))
            return true;
    }
    return false;
}

QString TexteEnumeration(const TTypeInfo *type, int ordinal)
{
    if (ordinal < 0)
        return QString();
    QStringList mapped;
    bool hasMapped;
    if (EnumerationMode(type, mapped, hasMapped) == TTypeEnumerationJSON::Valeur_Aurelius && hasMapped &&
        ordinal < mapped.size())
        return mapped[ordinal];
    return ordinal < type->EnumNames.size() ? type->EnumNames[ordinal] : QString();
}

int ValeurEnumeration(const TTypeInfo *type, const QString &text)
{
    QStringList mapped;
    bool hasMapped;
    if (EnumerationMode(type, mapped, hasMapped) == TTypeEnumerationJSON::Valeur_Aurelius && hasMapped)
        return int(mapped.indexOf(text));
    for (int i = type->MinValue; i <= type->MaxValue; ++i)
        if (type->EnumNames[i] == text)
            return i;
    return -1;
}

QString DateVersTexteJSON(TDateTime date, TFormatDateJSON format)
{
    switch (format) {
    case TFormatDateJSON::ISO8601: return DateToISO8601(date, true);
    case TFormatDateJSON::ISO8601_AvecFuseauHoraire: return DateToISO8601(date, false);
    case TFormatDateJSON::Unix: return QString::number(DateTimeToUnix(date, true));
    case TFormatDateJSON::Concatener: {
        Word y, m, d, h, n, s, ms;
        DecodeDateTime(date, y, m, d, h, n, s, ms);
        return QString::asprintf("%04d%02d%02d%02d%02d%02d", y, m, d, h, n, s);
    }
    }
    return QString();
}

TDateTime TexteJSONVersDate(const QString &text, TFormatDateJSON format)
{
    switch (format) {
    case TFormatDateJSON::ISO8601: return ISO8601ToDate(text, true);
    case TFormatDateJSON::ISO8601_AvecFuseauHoraire: return ISO8601ToDate(text, false);
    case TFormatDateJSON::Unix: return UnixToDateTime(StrToInt(text), true);
    case TFormatDateJSON::Concatener:
        return EncodeDateTime(StrToInt(text.mid(0, 4)), StrToInt(text.mid(4, 2)), StrToInt(text.mid(6, 2)),
                              StrToInt(text.mid(8, 2)), StrToInt(text.mid(10, 2)), StrToInt(text.mid(12, 2)), 0);
    }
    return 0;
}

QString GUIDVersTexteJSON(const QUuid &guid) { return guid.toString(QUuid::WithoutBraces).toUpper(); }

namespace GlobalJsonDetail {

bool IsDateType(const TTypeInfo *type)
{
    return type->Kind == TTypeKind::Float && (type->Name == u"TDateTime" || type->Name == u"TDate" || type->Name == u"TTime");
}

bool IsGenericOf(const TTypeInfo *type, QStringView word)
{
    if (type->Kind != TTypeKind::Record)
        return false;
    const QString head = word.toString() + u'<';
    return type->Name.startsWith(head) || type->Name.contains(u'.' + head);
}

const TTypeInfo *GenericElementType(const TTypeInfo *type)
{
    const qsizetype open = type->Name.indexOf(u'<');
    const qsizetype close = type->Name.lastIndexOf(u'>');
    if (open < 0 || close <= open)
        return nullptr;
    return FindType(QStringView(type->Name).mid(open + 1, close - open - 1));
}

bool EqualsAsciiNoCase(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x == y)
            continue;
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

} // namespace GlobalJsonDetail

using namespace GlobalJsonDetail;

// --- TReglagesJSON ----------------------------------------------------------------------------

void TReglagesJSON::SetIgnorer_ID_Table_Aurelius(bool value)
{
    fIgnorer_ID_Table_Aurelius = value;
    fPlans.clear();
}

void TReglagesJSON::SetIgnorer_Version_Table_Aurelius(bool value)
{
    fIgnorer_Version_Table_Aurelius = value;
    fPlans.clear();
}

const TReglagesJSON::Plan &TReglagesJSON::PlanFor(const TTypeInfo *type)
{
    auto it = fPlans.find(type);
    if (it != fPlans.end())
        return it->second;
    Plan plan;
    for (const TFieldPath &path : AllFields(type)) {
        const TTypeInfo *t = path.Field->Type;
        const bool wrapper = (IsGenericOf(t, u"Nullable") || IsGenericOf(t, u"Proxy")) && t->Fields.size() == 2 &&
                             GenericElementType(t) != nullptr;
        plan.push_back({path, NomJSONChamp(*path.Field),
                        ChampAIgnorer(*path.Field, fIgnorer_ID_Table_Aurelius, fIgnorer_Version_Table_Aurelius),
                        wrapper ? &t->Fields[0] : nullptr, wrapper ? &t->Fields[1] : nullptr});
    }
    return fPlans.emplace(type, std::move(plan)).first->second;
}

// --- TJsonSerialiseur ---------------------------------------------------------------------

void TJsonSerialiseur::Reset()
{
    fElementsSerialises.clear();
    fAncestors.clear();
}

std::optional<TJSONValue> TJsonSerialiseur::ElementVersJSON(const void *element, const TTypeInfo *type)
{
    Reset();
    if (type->Kind == TTypeKind::Class) {
        if (!element)
            return std::nullopt;
        return ObjectValue(type->ClassType()->ClassOps.Actual(const_cast<void *>(element)));
    }
    return ValeurVersJSON(const_cast<void *>(element), type);
}

QString TJsonSerialiseur::ElementVersJSONString(const void *element, const TTypeInfo *type)
{
    const std::optional<TJSONValue> json = ElementVersJSON(element, type);
    return json ? json->ToJSON() : QString();
}

std::optional<TJSONValue> TJsonSerialiseur::ObjetVersJSON(TObjectRef object)
{
    Reset();
    return ObjectValue(object);
}

QString TJsonSerialiseur::ObjetVersJSONString(TObjectRef object)
{
    const std::optional<TJSONValue> json = ObjetVersJSON(object);
    return json ? json->ToJSON() : QString();
}

bool TJsonSerialiseur::IsAncestor(const void *object) const
{
    for (const void *a : fAncestors)
        if (a == object)
            return true;
    return false;
}

std::optional<TJSONValue> TJsonSerialiseur::ValeurVersJSON(void *value, const TTypeInfo *type)
{
    switch (type->Kind) {
    case TTypeKind::Integer: return TJSONValue::Number(GetOrdinal(type, value));
    case TTypeKind::Int64:
        if (type->Unsigned)
            return TJSONValue::Number(*static_cast<const quint64 *>(value));
        return TJSONValue::Number(qint64(*static_cast<const qint64 *>(value)));
    case TTypeKind::Float: {
        const double number = double(GetFloat(type, value));
        if (IsDateType(type))
            return number == 0 ? TJSONValue::Null() : TJSONValue::String(DateVersTexteJSON(number, fFormatDateJSON));
        // NaN and infinities have no JSON number form.
        if (!std::isfinite(number))
            return TJSONValue::Null();
        return TJSONValue::Number(FloatText(number));
    }
    case TTypeKind::Currency: return TJSONValue::Number(CurrencyText(type->GetScaled(value)));
    case TTypeKind::String: return TJSONValue::String(*static_cast<const QString *>(value));
    case TTypeKind::Enumeration:
        if (type->IsEnumBoolean())
            return TJSONValue::Bool(GetOrdinal(type, value) != 0);
        return TJSONValue::String(TexteEnumeration(type, int(GetOrdinal(type, value))));
    case TTypeKind::StaticArray:
    case TTypeKind::DynArray: {
        const bool isStatic = type->Kind == TTypeKind::StaticArray;
        const int count = isStatic ? type->ElementCount : type->ArrayOps.Length(value);
        TJSONValue array = TJSONValue::Array();
        array.Reserve(count);
        for (int i = 0; i < count; ++i) {
            void *element = isStatic ? static_cast<char *>(value) + std::ptrdiff_t(i) * type->ElementSize
                                     : type->ArrayOps.Element(value, i);
            std::optional<TJSONValue> item;
            if (type->ElementType->Kind == TTypeKind::Class) {
                const TObjectRef ref = type->ElementType->RefOps.Get(element);
                if (ref && !IsAncestor(ref.Object))
                    item = ObjectValue(ref);
            } else {
                item = ValeurVersJSON(element, type->ElementType);
            }
            // Positions are kept: an element without value stands as null.
            array.Add(item ? std::move(*item) : TJSONValue::Null());
        }
        return array;
    }
    case TTypeKind::Record: {
        if (type->IsGUID()) {
            const QUuid &guid = *static_cast<const QUuid *>(value);
            return guid.isNull() ? TJSONValue::Null() : TJSONValue::String(GUIDVersTexteJSON(guid));
        }
        if (IsGenericOf(type, u"Nullable") || IsGenericOf(type, u"Proxy")) {
            // Fields: the flag (FHasValue or FLoaded), then FValue.
            const TField &flag = type->Fields[0];
            const TField &inner = type->Fields[1];
            if (GetOrdinal(flag.Type, flag.AddressIn(value)) == 0)
                return TJSONValue::Null();
            void *innerValue = inner.AddressIn(value);
            if (inner.Type->Kind == TTypeKind::Class) {
                const TObjectRef ref = inner.Type->RefOps.Get(innerValue);
                if (!ref || IsAncestor(ref.Object))
                    return std::nullopt;
                return ObjectValue(ref);
            }
            return ValeurVersJSON(innerValue, inner.Type);
        }
        return FieldsObject(value, type);
    }
    case TTypeKind::Class: return ObjectValue(type->RefOps.Get(value));
    default: return std::nullopt;
    }
}

std::optional<TJSONValue> TJsonSerialiseur::ObjectValue(TObjectRef object)
{
    if (!object)
        return std::nullopt;
    fElementsSerialises.insert(object.Object);
    fAncestors.push_back(object.Object);
    struct Pop {
        std::vector<const void *> &stack;
        ~Pop() { stack.pop_back(); }
    } pop{fAncestors};
    if (const TTypeInfo *listClass = ListClassOf(object.Class))
        return ListItems(object, listClass);
    return FieldsObject(object.Object, object.Class);
}

TJSONValue TJsonSerialiseur::ListItems(TObjectRef object, const TTypeInfo *listClass)
{
    const TTypeInfo *element = GenericElementType(listClass);
    if (!element)
        throw Exception(QStringLiteral("TJSONSerialiseur : Type générique enfant non trouvé"));
    if (element->Kind != TTypeKind::Class)
        throw Exception(QStringLiteral("TJSONSerialiseur : Type non gérer dans un TList ou TObjectList"));
    TJSONValue array = TJSONValue::Array();
    if (!listClass->ListOps)
        return array;
    const TListOps &ops = *listClass->ListOps;
    void *list = UpcastTo(object.Class, listClass, object.Object);
    const int count = ops.Count(list);
    array.Reserve(count);
    for (int i = 0; i < count; ++i) {
        const TObjectRef item = ops.SlotType->RefOps.Get(ops.Slot(list, i));
        if (!item || IsAncestor(item.Object))
            continue;
        // Each item is converted as on its own, with an empty visited set.
        fElementsSerialises.clear();
        if (std::optional<TJSONValue> json = ObjectValue(item))
            array.Add(std::move(*json));
    }
    return array;
}

std::optional<TJSONValue> TJsonSerialiseur::FieldsObject(void *value, const TTypeInfo *type)
{
    const Plan &plan = PlanFor(type);
    if (plan.empty())
        return std::nullopt;
    TJSONValue object = TJSONValue::Object();
    object.Reserve(int(plan.size()));
    for (const FieldPlan &f : plan) {
        if (f.Skip)
            continue;
        void *address = AddressOf(type, value, f.Path);
        const TTypeInfo *fieldType = f.Path.Field->Type;
        std::optional<TJSONValue> json;
        if (fieldType->Kind == TTypeKind::Class) {
            const TObjectRef ref = fieldType->RefOps.Get(address);
            if (ref && (fElementsSerialises.count(ref.Object) || IsAncestor(ref.Object)))
                continue;
            json = ObjectValue(ref);
        } else {
            json = ValeurVersJSON(address, fieldType);
        }
        object.AddPair(f.Key, json ? std::move(*json) : TJSONValue::Null());
    }
    return object;
}
