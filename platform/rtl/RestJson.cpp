/*
 * Converts objects to JSON and back by walking their type descriptions. On the way out, a Writer
 * goes from an object to its fields and their values, and returns to the object step for nested
 * classes while it tracks the objects still being written. On the way in, RestJsonToObject creates
 * the object, then ReadFields and Read fill it in place and call RestJsonToObject again for class
 * fields. Both directions take their keys from RestJsonKey and their number format from
 * JsonNumberSettings, so a change to either must suit both. RaiseMismatch turns a JSON value of
 * the wrong kind into EConvertError.
 */
#include "platform/rtl/RestJson.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Numbers.h"

#include <cmath>

namespace rtl {

const TFormatSettings &JsonNumberSettings()
{
    // Built once, on first use, and shared from then on; C++ makes the initialisation of a local
    // static thread-safe.
    static const TFormatSettings settings = [] {
        TFormatSettings s = TFormatSettings::Invariant();
        s.DecimalSeparator = u'.';
        return s;
    }();
    return settings;
}

namespace {

const TFormatSettings &Dot() { return JsonNumberSettings(); }

// Dates share the Float kind with plain numbers, so the type's name is what tells them apart. A
// date type under another name would be converted as a number.
bool IsDate(const TTypeInfo *type)
{
    return type->Name == u"TDateTime" || type->Name == u"TDate" || type->Name == u"TTime";
}

// The field is null when the mismatch concerns a whole object rather than one of its fields; the
// message then ends without a name.
[[noreturn]] void RaiseMismatch(const TField *field)
{
    throw EConvertError(QStringLiteral("Valeur JSON incompatible avec le champ %1").arg(field ? field->Name : QString()));
}

// Holds the state of one conversion: RestObjectToJson makes a new Writer for each call, so the
// ancestor list starts empty.
class Writer {
public:
    TJSONValue Object(TObjectRef object)
    {
        if (!object)
            return TJSONValue::Null();
        // A reference back to an object being written would never end.
        for (const void *a : fAncestors)
            if (a == object.Object)
                return TJSONValue::Null();
        // The list holds just the path from the root to the current object, hence the pop
        // afterwards. An object referenced by two sibling fields is therefore written in full
        // twice, while a reference back up the path becomes null.
        fAncestors.push_back(object.Object);
        TJSONValue json = Fields(object.Object, object.Class);
        fAncestors.pop_back();
        return json;
    }

private:
    // Serves both classes and records. Records come here directly and are not put on the ancestor
    // list, since they are held by value and cannot contain themselves.
    TJSONValue Fields(void *value, const TTypeInfo *type)
    {
        TJSONValue json = TJSONValue::Object();
        for (const TFieldSlot &slot : FieldsOf(type, value))
            json.AddPair(RestJsonKey(slot.Field->Name), Value(slot.Address, slot.Field->Type));
        return json;
    }

    TJSONValue Value(void *value, const TTypeInfo *type)
    {
        switch (type->Kind) {
        case TTypeKind::Integer: return TJSONValue::Number(GetOrdinal(type, value));
        case TTypeKind::Int64:
            // The two signs are read through different pointer types; an unsigned value above
            // 9223372036854775807 would otherwise come out negative.
            return type->Unsigned ? TJSONValue::Number(*static_cast<const quint64 *>(value))
                                  : TJSONValue::Number(qint64(*static_cast<const qint64 *>(value)));
        case TTypeKind::Float: {
            const double number = double(GetFloat(type, value));
            if (IsDate(type))
                return TJSONValue::String(DateToISO8601(number, true));
            // JSON has no notation for infinity or NaN, so these become null, which Read later
            // skips.
            return std::isfinite(number) ? TJSONValue::Number(FloatToStr(number, Dot())) : TJSONValue::Null();
        }
        // Goes from the scaled integer straight to text, without a detour through double that
        // could round the amount.
        case TTypeKind::Currency: return TJSONValue::Number(CurrToStr(Currency::FromRaw(type->GetScaled(value)), Dot()));
        case TTypeKind::String: return TJSONValue::String(*static_cast<const QString *>(value));
        case TTypeKind::WChar: return TJSONValue::String(QString(*static_cast<const QChar *>(value)));
        case TTypeKind::Enumeration: {
            const qint64 ordinal = GetOrdinal(type, value);
            if (type->IsEnumBoolean())
                return TJSONValue::Bool(ordinal != 0);
            // An ordinal outside the name list gives an empty string instead of an index beyond
            // the list.
            return TJSONValue::String(ordinal >= 0 && ordinal < type->EnumNames.size() ? type->EnumNames[int(ordinal)] : QString());
        }
        case TTypeKind::DynArray:
        case TTypeKind::StaticArray: {
            // A static array lies inline, so element i is found at i times the element size; a
            // dynamic array is reached through its type's own operations.
            const bool isStatic = type->Kind == TTypeKind::StaticArray;
            const int count = isStatic ? type->ElementCount : type->ArrayOps.Length(value);
            TJSONValue array = TJSONValue::Array();
            for (int i = 0; i < count; ++i)
                array.Add(Value(isStatic ? static_cast<char *>(value) + std::ptrdiff_t(i) * type->ElementSize
                                         : type->ArrayOps.Element(value, i),
                                type->ElementType));
            return array;
        }
        case TTypeKind::Record:
            if (type->IsGUID())
                return TJSONValue::String(static_cast<const QUuid *>(value)->toString(QUuid::WithBraces).toUpper());
            return Fields(value, type);
        // Back through Object, so that nested references get the null and cycle checks.
        case TTypeKind::Class: return Object(type->RefOps.Get(value));
        default: return TJSONValue::Null();
        }
    }

    std::vector<const void *> fAncestors;
};

void Read(const TJSONValue &json, const TTypeInfo *type, void *address, const TField *field);

// Looks up the JSON by the type's fields rather than the reverse, so unknown keys go unnoticed and
// a missing key leaves its field as it was.
void ReadFields(const TJSONValue &json, const TTypeInfo *type, void *value)
{
    if (!json.IsObject())
        RaiseMismatch(nullptr);
    for (const TFieldSlot &slot : FieldsOf(type, value))
        if (const TJSONValue *item = json.Get(RestJsonKey(slot.Field->Name)))
            Read(*item, slot.Field->Type, slot.Address, slot.Field);
}

void Read(const TJSONValue &json, const TTypeInfo *type, void *address, const TField *field)
{
    // Tested before the kind, so null is accepted for every type and leaves the present value
    // alone.
    if (json.IsNull())
        return;
    switch (type->Kind) {
    case TTypeKind::Integer:
    case TTypeKind::Int64:
        if (!json.IsNumber())
            RaiseMismatch(field);
        StoreJsonWholeNumber(json.Text(), type, address);
        return;
    case TTypeKind::Float:
        // A date is accepted as ISO text or as a plain number; the number is stored unchanged as
        // the date's floating-point value.
        if (IsDate(type) && json.IsString())
            SetFloat(type, address, ISO8601ToDate(json.Text(), true));
        else if (json.IsNumber())
            SetFloat(type, address, StrToFloat(json.Text(), Dot()));
        else
            RaiseMismatch(field);
        return;
    case TTypeKind::Currency:
        if (!json.IsNumber())
            RaiseMismatch(field);
        type->SetScaled(address, StrToCurr(json.Text(), Dot()).Raw);
        return;
    case TTypeKind::String:
        if (!json.IsString())
            RaiseMismatch(field);
        *static_cast<QString *>(address) = json.Text();
        return;
    case TTypeKind::WChar:
        if (!json.IsString() || json.Text().size() != 1)
            RaiseMismatch(field);
        *static_cast<QChar *>(address) = json.Text()[0];
        return;
    case TTypeKind::Enumeration: {
        if (type->IsEnumBoolean() && json.IsBool()) {
            SetOrdinal(type, address, json.IsTrue() ? 1 : 0);
            return;
        }
        // A JSON value that is not a string takes the same -1 as an unknown name, so both end in
        // the mismatch below. Boolean types also get here when the JSON holds a string, which must
        // then be one of their names.
        const qsizetype ordinal = json.IsString() ? type->EnumNames.indexOf(json.Text()) : -1;
        if (ordinal < 0)
            RaiseMismatch(field);
        SetOrdinal(type, address, ordinal);
        return;
    }
    case TTypeKind::DynArray:
        if (!json.IsArray())
            RaiseMismatch(field);
        // The array gets its final length first, because the loop writes into the elements in
        // place.
        type->ArrayOps.Reset(address, json.Count());
        for (int i = 0; i < json.Count(); ++i)
            Read(json.Item(i), type->ElementType, type->ArrayOps.Element(address, i), field);
        return;
    case TTypeKind::Record:
        if (type->IsGUID()) {
            // QUuid::fromString returns the null GUID for text it cannot parse, so a null result
            // is accepted only if the text spells that GUID out.
            const QUuid guid = json.IsString() ? QUuid::fromString(json.Text()) : QUuid();
            if (guid.isNull() && json.Text() != u"{00000000-0000-0000-0000-000000000000}")
                throw EConvertError(texts::InvalidGUID.arg(json.Text()));
            *static_cast<QUuid *>(address) = guid;
            return;
        }
        ReadFields(json, type, address);
        return;
    case TTypeKind::Class: {
        // A raw reference belongs to someone else; an object of ours would have no owner.
        if (type->RefOps.Storage == TRefStorage::Raw)
            return;
        // The new object is filled completely before the field is touched: if a nested value
        // raises, the field still has its former reference. Release then passes ownership to the
        // field.
        TOwnedObject object = RestJsonToObject(type, json);
        type->RefOps.Set(address, object.Release());
        return;
    }
    default: return;
    }
}

} // namespace

QString RestJsonKey(const QString &fieldName)
{
    // The test is for a capital F alone, whatever follows it: "FName" gives "name", but "Format"
    // gives "ormat". A field called just "F" gives an empty key, hence the check before the first
    // letter is changed.
    QString key = fieldName.startsWith(u'F') ? fieldName.mid(1) : fieldName;
    if (!key.isEmpty())
        key[0] = key[0].toLower();
    return key;
}

TJSONValue RestObjectToJson(TObjectRef object) { return Writer().Object(object); }

QString RestObjectToJsonString(TObjectRef object) { return RestObjectToJson(object).ToJSON(); }

TOwnedObject RestJsonToObject(const TTypeInfo *cls, const TJSONValue &json)
{
    cls = cls->ClassType();
    if (!json.IsObject())
        RaiseMismatch(nullptr);
    // Without a creation function there is no object to fill, so this is refused before anything
    // is read.
    if (!cls->ClassOps.Create)
        throw EConvertError(QStringLiteral("La classe %1 n'a pas de constructeur sans paramètre").arg(cls->Name));
    TOwnedObject object(cls->ClassOps.Create(), cls);
    // Filled after construction, so that fields absent from the JSON keep what the constructor
    // gave them.
    ReadFields(json, cls, object.Get());
    return object;
}

void RestJsonNotJson(const QString &text)
{
    // Quotes at most the first 80 characters, to keep the message short when the text is a long
    // one.
    throw EConvertError(QStringLiteral("Texte JSON incorrect : %1").arg(text.left(80)));
}

// Text without a "." is parsed as an integer, so large values stay exact: 9007199254740993 would
// become 9007199254740992 if it went through a double. Text with a "." takes the floating-point
// path. The value is stored only after its range check.
void StoreJsonWholeNumber(const QString &text, const TTypeInfo *type, void *address)
{
    const bool is64 = type->Kind == TTypeKind::Int64;
    long double min = 0, max = 0;
    if (is64) {
        min = type->Unsigned ? 0.0L : -9223372036854775808.0L;
        max = type->Unsigned ? 18446744073709551615.0L : 9223372036854775807.0L;
    } else {
        // Indexed by OrdType, so the order must match that enumeration: entry 1, for example,
        // allows 0 to 255.
        static const long double mins[] = {-128, 0, -32768, 0, -2147483648.0L, 0};
        static const long double maxs[] = {127, 255, 32767, 65535, 2147483647, 4294967295.0L};
        min = mins[int(type->OrdType)];
        max = maxs[int(type->OrdType)];
    }
    auto raise = [&] { throw EConvertError(texts::InvalidInteger.arg(text)); };
    if (text.contains(u'.')) {
        double d;
        if (!TryStrToFloat(text, d, Dot()))
            raise();
        // Truncation comes before the range check: for 0 to 255, 255.9 is stored as 255 and 256.2
        // is refused. -0.5 becomes zero, which an unsigned type accepts too.
        const long double t = std::trunc(static_cast<long double>(d));
        // Written as a negated test so that a NaN, for which both comparisons are false, would be
        // refused as well.
        if (!(t >= min && t <= max))
            raise();
        if (is64 && type->Unsigned)
            *static_cast<quint64 *>(address) = quint64(t);
        else if (is64)
            *static_cast<qint64 *>(address) = qint64(t);
        else
            SetOrdinal(type, address, qint64(t));
        return;
    }
    if (type->Unsigned) {
        std::uint64_t u;
        if (!TryStrToUInt64(text, u) || static_cast<long double>(u) > max)
            raise();
        // Below 64 bits the value is at most 4294967295 here, so the cast to qint64 cannot change
        // it.
        if (is64)
            *static_cast<quint64 *>(address) = u;
        else
            SetOrdinal(type, address, qint64(u));
        return;
    }
    std::int64_t s;
    if (!TryStrToInt64(text, s) || static_cast<long double>(s) < min || static_cast<long double>(s) > max)
        raise();
    if (is64)
        *static_cast<qint64 *>(address) = s;
    else
        SetOrdinal(type, address, s);
}

} // namespace rtl
