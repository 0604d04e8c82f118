/*
 * Turns a JSON tree into values in memory, guided by run-time type descriptions. The public
 * entries parse text when needed, then hand values to JSONVersValeur, which picks a conversion by
 * JSON kind; arrays, lists and objects call back into it for their elements and fields. Matching
 * of keys to fields goes through the cached plans shared with the writer. New objects travel in a
 * TOwnedObject until a setter takes them over, so an exception on the way does not leave them
 * without an owner.
 */
#include "foundation/GlobalJson.DeSerialiseur.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/RestJson.h"

#include <cmath>
#include <limits>

using namespace rtl;
using namespace GlobalJsonDetail;

namespace {

const TFormatSettings &Dot() { return JsonNumberSettings(); }

[[noreturn]] void RaiseInvalidCast() { throw EInvalidCast(texts::InvalidCast); }

// The Extended form: a mantissa and a decimal exponent after the first "E".
long double ReadExtended(const QString &text)
{
    // "1.5E3" is split into 1.5 and 3 and gives 1.5 times 1000, so 1500. Just a capital E splits
    // the text; without one the whole text goes to StrToFloat.
    const qsizetype e = text.indexOf(u'E');
    if (e < 0)
        return StrToFloat(text, Dot());
    int exponent;
    if (!TryStrToInt(text.mid(e + 1), exponent))
        throw Exception(QStringLiteral("TJSONDeSerialiseur : Impossible de décoder l'exposant du type Extended"));
    return static_cast<long double>(StrToFloat(text.left(e), Dot())) * std::pow(10.0L, exponent);
}

bool IsHex(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

// The 36 characters of 8-4-4-4-12 hexadecimal groups.
bool IsGUIDBody(QStringView body)
{
    // The size is tested first, so the loop cannot index past the end of a shorter text.
    bool ok = body.size() == 36;
    for (qsizetype i = 0; ok && i < 36; ++i)
        ok = (i == 8 || i == 13 || i == 18 || i == 23) ? body[i] == u'-' : IsHex(body[i]);
    return ok;
}

QUuid ReadGUID(const QString &text)
{
    // The writer's form, without braces, is read as it stands.
    if (IsGUIDBody(text))
        return QUuid::fromString(text);
    // Each brace is added on its own, so a text with just one of them is accepted too.
    QString braced = text;
    if (!braced.startsWith(u'{'))
        braced.prepend(u'{');
    if (!braced.endsWith(u'}'))
        braced.append(u'}');
    // 36 characters and two braces make 38. An empty text has become "{}" by now, of size 2, and
    // raises.
    if (braced.size() != 38 || !IsGUIDBody(QStringView(braced).mid(1, 36)))
        throw EConvertError(texts::InvalidGUID.arg(braced));
    return QUuid::fromString(braced);
}

// A text where the target may take one: strings, single characters, variants.
void StoreText(const QString &text, const TTypeInfo *type, void *address)
{
    switch (type->Kind) {
    case TTypeKind::String: *static_cast<QString *>(address) = text; return;
    case TTypeKind::WChar:
    case TTypeKind::Char:
        if (text.size() != 1)
            RaiseInvalidCast();
        *static_cast<QChar *>(address) = text[0];
        return;
    case TTypeKind::Variant: *static_cast<QVariant *>(address) = text; return;
    default: RaiseInvalidCast();
    }
}

// The caller's head includes the "<". "TList<TX>" and "Unit.TList<TX>" match "TList<", while
// "TMyList<TX>" does not.
bool IsNamedGeneric(const QString &name, QStringView head)
{
    return name.startsWith(head) || name.contains(u'.' + head.toString());
}

} // namespace

TOwnedObject CreerObjetJSON(const TTypeInfo *cls)
{
    cls = cls->ClassType();
    if (!cls->ClassOps.Create)
        throw Exception(QStringLiteral("TJSONDeSerialiseur : La classe %1 n'a pas de méthode \"Create\" sans paramètre").arg(cls->Name));
    return TOwnedObject(cls->ClassOps.Create(), cls);
}

// False tells the caller that no value resulted. A null stores nothing, so a field keeps its
// content, while NewList removes the slot it had prepared.
bool TJSONDeSerialiseur::JSONVersValeur(const TJSONValue &json, const TTypeInfo *type, void *address)
{
    switch (json.Kind()) {
    case TJSONKind::Null: return false;
    case TJSONKind::True:
    case TJSONKind::False:
        // A boolean aimed at a string or variant becomes the word; an integer target raises in
        // StoreText.
        if (type->IsEnumBoolean())
            SetOrdinal(type, address, json.IsTrue() ? 1 : 0);
        else
            StoreText(json.IsTrue() ? QStringLiteral("true") : QStringLiteral("false"), type, address);
        return true;
    case TJSONKind::Number: return FromNumber(json.Text(), type, address);
    case TJSONKind::String: return FromString(json.Text(), type, address);
    case TJSONKind::Array: return FromArray(json, type, address);
    case TJSONKind::Object: return FromObject(json, type, address);
    }
    return false;
}

bool TJSONDeSerialiseur::FromNumber(const QString &text, const TTypeInfo *type, void *address)
{
    switch (type->Kind) {
    case TTypeKind::Integer:
    case TTypeKind::Int64: StoreJsonWholeNumber(text, type, address); return true;
    case TTypeKind::Currency: type->SetScaled(address, StrToCurr(text, Dot()).Raw); return true;
    case TTypeKind::Float:
        // Extended values may carry an exponent that ReadExtended applies itself in long double;
        // the other float types rely on StrToFloat.
        if (type->FloatType == TFloatType::Extended)
            SetFloat(type, address, ReadExtended(text));
        else
            SetFloat(type, address, StrToFloat(text, Dot()));
        return true;
    case TTypeKind::Enumeration:
    case TTypeKind::Record:
    case TTypeKind::Class:
    case TTypeKind::DynArray:
    case TTypeKind::StaticArray: RaiseInvalidCast();
    // Strings and variants receive the number's text as written. A single character takes it only
    // when it is one character long: 7 fits, 12 raises.
    default: StoreText(text, type, address); return true;
    }
}

bool TJSONDeSerialiseur::FromString(const QString &text, const TTypeInfo *type, void *address)
{
    switch (type->Kind) {
    case TTypeKind::String:
    case TTypeKind::Char:
    case TTypeKind::WChar: StoreText(text, type, address); return true;
    case TTypeKind::Enumeration: {
        if (type->IsEnumBoolean()) {
            // Every text other than "true", whatever its case, counts as false, including an empty
            // one.
            SetOrdinal(type, address, text.compare(u"true", Qt::CaseInsensitive) == 0 ? 1 : 0);
            return true;
        }
        // An empty text leaves the enumeration as it was, whereas an unknown one raises below.
        if (text.isEmpty())
            return false;
        const int ordinal = ValeurEnumeration(type, text);
        if (ordinal < 0)
            throw Exception(QStringLiteral("TJSONDeSerialiseur : La valeur de l'énuméré n'a pas été trouvé."));
        SetOrdinal(type, address, ordinal);
        return true;
    }
    case TTypeKind::Float:
        // Only the date types are read from text. Another float leaves the switch, so a quoted
        // "1.5" raises in StoreText.
        if (IsDateType(type)) {
            SetFloat(type, address, TexteJSONVersDate(text, fFormatDateJSON));
            return true;
        }
        break;
    case TTypeKind::Record:
        if (type->IsGUID()) {
            *static_cast<QUuid *>(address) = ReadGUID(text);
            return true;
        }
        break;
    default: break;
    }
    // For the kinds that get here, an empty text means no value. A variant keeps a non-empty text;
    // the others raise.
    if (text.isEmpty())
        return false;
    StoreText(text, type, address);
    return true;
}

bool TJSONDeSerialiseur::StoreObject(TOwnedObject object, const TTypeInfo *type, void *address)
{
    // A raw reference belongs to someone else: the new object is not ours to leave there.
    if (!object || type->RefOps.Storage == TRefStorage::Raw || !type->RefOps.Set)
        return false;
    // Release ends the ownership of the local holder at the moment the field's setter takes the
    // object.
    type->RefOps.Set(address, object.Release());
    return true;
}

// The list is filled while the local holder still owns it, so an element that raises does not leak
// it. A class that is not a list gives an empty result.
TOwnedObject TJSONDeSerialiseur::NewList(const TJSONValue &json, const TTypeInfo *cls)
{
    cls = cls->ClassType();
    TOwnedObject object = CreerObjetJSON(cls);
    const TTypeInfo *listClass = ListClassOf(cls);
    if (!listClass || !GenericElementType(listClass))
        return {};
    const bool objectList = IsNamedGeneric(listClass->Name, u"TObjectList<");
    if (!objectList && !IsNamedGeneric(listClass->Name, u"TList<"))
        throw Exception(QStringLiteral("Ce type générique n'est pas gérer par le serialiseur JSON"));
    if (!listClass->ListOps)
        return {};
    const TListOps &ops = *listClass->ListOps;
    // The class may descend from the list class, so the list operations need the address of the
    // list part, not that of the whole object.
    void *list = UpcastTo(cls, listClass, object.Get());
    // Ownership is switched on before the first item is appended, so the list is responsible for
    // its items from the start.
    if (objectList && ops.SetOwnsObjects)
        ops.SetOwnsObjects(list, true);
    for (int i = 0; i < json.Count(); ++i) {
        // The slot is appended before its value is known and taken out again when nothing results:
        // if a and b convert, [a, null, b] gives a list of two.
        void *slot = ops.Append(list);
        if (!JSONVersValeur(json.Item(i), ops.SlotType, slot))
            ops.RemoveLast(list);
    }
    return object;
}

bool TJSONDeSerialiseur::FromArray(const TJSONValue &json, const TTypeInfo *type, void *address)
{
    if (type->Kind == TTypeKind::DynArray) {
        // The array takes the JSON count at once and elements keep their positions. A null leaves
        // its element as Reset made it, unlike in a list, where it is dropped.
        type->ArrayOps.Reset(address, json.Count());
        for (int i = 0; i < json.Count(); ++i)
            JSONVersValeur(json.Item(i), type->ElementType, type->ArrayOps.Element(address, i));
        return true;
    }
    if (type->Kind == TTypeKind::Class && type->RefOps.Storage != TRefStorage::Raw)
        return StoreObject(NewList(json, type), type, address);
    return false;
}

bool TJSONDeSerialiseur::FromObject(const TJSONValue &json, const TTypeInfo *type, void *address)
{
    if (type->Kind == TTypeKind::Class) {
        // Refused before the object is created, so no constructor runs for an object that could
        // not be stored.
        if (type->RefOps.Storage == TRefStorage::Raw)
            return false;
        TOwnedObject object = CreerObjetJSON(type);
        FillFields(json, object.Class(), object.Get());
        return StoreObject(std::move(object), type, address);
    }
    FillFields(json, type, address);
    return true;
}

// The JSON pairs drive the loop, so a field without a pair is not touched. If two pairs carry the
// same key, the later one is applied last.
void TJSONDeSerialiseur::FillFields(const TJSONValue &json, const TTypeInfo *type, void *value)
{
    const Plan &plan = PlanFor(type);
    if (plan.empty())
        return;
    for (int i = 0; i < json.Count(); ++i) {
        const QString &key = json.Name(i);
        // Texts from the writer hold the fields in plan order: the pair's own position first.
        const FieldPlan *field = nullptr;
        const std::size_t at = std::size_t(i);
        // FirstOfKey keeps this shortcut in line with the search below: when two fields share a
        // key, the earlier one in the plan takes the pair.
        if (at < plan.size() && plan[at].FirstOfKey && EqualsAsciiNoCase(plan[at].Key, key))
            field = &plan[at];
        else
            for (const FieldPlan &f : plan)
                if (EqualsAsciiNoCase(f.Key, key)) {
                    field = &f;
                    break;
                }
        if (!field || field->Skip)
            continue;
        void *address = AddressOf(type, value, field->Path);
        const TJSONValue &item = json.Item(i);
        if (field->WrapperFlag) {
            // null empties the wrapper, as the writer writes an empty one.
            SetOrdinal(field->WrapperFlag->Type, field->WrapperFlag->AddressIn(address), item.IsNull() ? 0 : 1);
            // With null this call stores nothing: the inner value keeps its old content behind a
            // flag that now says empty.
            JSONVersValeur(item, field->WrapperValue->Type, field->WrapperValue->AddressIn(address));
            continue;
        }
        JSONVersValeur(item, field->Path.Field->Type, address);
    }
}

bool TJSONDeSerialiseur::JsonVersElement(const TJSONValue &json, void *parent, const TTypeInfo *type)
{
    if (!parent)
        return false;
    switch (type->Kind) {
    case TTypeKind::Class: {
        TOwnedObject object = JsonVersObjet(type, json);
        // Read before Release empties the holder. Set is called even without an object, so null or
        // an empty text clears the variable.
        const bool held = bool(object);
        type->RefOps.Set(parent, object.Release());
        return held;
    }
    case TTypeKind::DynArray:
        // Null and simple values raise here. An object passes but is not read, so the result then
        // depends on what the array already held.
        if (!json.IsArray() && !json.IsObject())
            RaiseInvalidCast();
        if (json.IsArray())
            FromArray(json, type, parent);
        return type->ArrayOps.Length(parent) > 0;
    case TTypeKind::Record:
        // Other JSON kinds still have a use for a record: a GUID is one and is read from a string.
        if (json.IsObject()) {
            FillFields(json, type, parent);
            return true;
        }
        return JSONVersValeur(json, type, parent);
    default: return JSONVersValeur(json, type, parent);
    }
}

bool TJSONDeSerialiseur::JsonVersElement(const QString &json, void *parent, const TTypeInfo *type)
{
    const std::optional<TJSONValue> parsed = TJSONValue::Parse(QStringView(json));
    return parsed && JsonVersElement(*parsed, parent, type);
}

// Stricter than JSONVersValeur: a number, a boolean or a non-empty string raises, while null and
// an empty string give an empty holder.
TOwnedObject TJSONDeSerialiseur::JsonVersObjet(const TTypeInfo *cls, const TJSONValue &json)
{
    switch (json.Kind()) {
    case TJSONKind::Object: {
        TOwnedObject object = CreerObjetJSON(cls);
        FillFields(json, object.Class(), object.Get());
        return object;
    }
    case TJSONKind::Array: return NewList(json, cls);
    case TJSONKind::Null: return {};
    case TJSONKind::String:
        if (json.Text().isEmpty())
            return {};
        RaiseInvalidCast();
    default: RaiseInvalidCast();
    }
    return {};
}

TOwnedObject TJSONDeSerialiseur::JsonVersObjet(const TTypeInfo *cls, const QString &json)
{
    const std::optional<TJSONValue> parsed = TJSONValue::Parse(QStringView(json));
    // The kind is tested here so that text holding a bare number gives an empty holder; the
    // overload called below would raise.
    if (!parsed || (!parsed->IsObject() && !parsed->IsArray()))
        return {};
    return JsonVersObjet(cls, *parsed);
}
