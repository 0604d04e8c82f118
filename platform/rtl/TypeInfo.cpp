/*
 * Keeps the process-wide registry of type descriptions, builds the descriptions of the built-in
 * types, and reads and writes values through a description. A description is filled once,
 * registered, and then handed out by the same pointer, so the class walks can compare descriptions
 * by address. Registration takes the registry's lock exclusively, while look-ups share it. The
 * field walks go from a class to its parents and convert the object's address at each step,
 * because a parent part may lie at another offset.
 */
#include "platform/rtl/TypeInfo.h"

#include <QHash>
#include <cstring>
#include <shared_mutex>
#include <typeindex>
#include <unordered_map>

namespace rtl {

TAnnotation::TAnnotation(QString className, QString qualifiedClassName, std::vector<std::pair<QString, QVariant>> values)
    : fClassName(std::move(className)), fQualifiedClassName(std::move(qualifiedClassName)), fValues(std::move(values))
{
}

// Names match exactly, case included, and the first of equal names wins.
QVariant TAnnotation::Value(QStringView name) const
{
    for (const auto &[n, v] : fValues)
        if (n == name)
            return v;
    return QVariant();
}

TAnnotation JsonNameAttribute(const QString &name)
{
    return TAnnotation(QStringLiteral("JsonNameAttribute"), QStringLiteral("REST.Json.Types.JsonNameAttribute"),
                       {{QStringLiteral("Value"), name}});
}

// --- registry ------------------------------------------------------------------------------

namespace {

// The pointers are not owned: a registered description must live as long as the process.
struct Registry {
    std::shared_mutex lock;
    QHash<QString, const TTypeInfo *> byName;
    std::unordered_map<std::type_index, const TTypeInfo *> byCpp;
};

// Built on first use, because ZEL_CLASS registers its classes from static initialisers that may
// run before those of this unit.
Registry &TheRegistry()
{
    static Registry registry;
    return registry;
}

} // namespace

namespace detail {

// Recursive, since filling one description asks for those of its parent and fields, which take the
// same lock on the same thread.
std::recursive_mutex &DescriptionLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// The first description registered under a name stays; a later one with that name is reachable
// only through its own pointer.
void Register(const TTypeInfo *type)
{
    Registry &r = TheRegistry();
    std::unique_lock lock(r.lock);
    // Reference variants share their class's name; the class itself is the one to find.
    if (!type->Target && !r.byName.contains(type->QualifiedName))
        r.byName.insert(type->QualifiedName, type);
    // Lets ActualOf go from an object's dynamic type to its description. Reference variants are
    // left out, as they carry no class operations.
    if (type->Kind == TTypeKind::Class && !type->Target && type->ClassOps.CppType)
        r.byCpp.emplace(std::type_index(*type->ClassOps.CppType), type);
}

void SetNames(TTypeInfo &ti, TTypeKind kind, const QString &name, const QString &unit)
{
    ti.Kind = kind;
    ti.Name = name;
    ti.UnitName = unit;
    // "System" and "Integer" give "System.Integer"; without a unit the bare name serves.
    ti.QualifiedName = unit.isEmpty() ? name : unit + u'.' + name;
}

// Takes the enumerators as source text: "Red, Green = 1" gives Red and Green. An explicit value is
// dropped, so a name's position is its ordinal. Empty parts, as after a trailing comma, add
// nothing.
QStringList SplitEnumIdentifiers(const char *list)
{
    QStringList names;
    for (const QString &part : QString::fromUtf8(list).split(u',')) {
        QString id = part.trimmed();
        const qsizetype eq = id.indexOf(u'=');
        if (eq >= 0)
            id = id.left(eq).trimmed();
        if (!id.isEmpty())
            names.append(id);
    }
    return names;
}

const TTypeInfo *IntegerType(TOrdType ord)
{
    static TTypeInfo types[6];
    static std::once_flag once;
    std::call_once(once, [] {
        // Both tables follow the order of TOrdType, which indexes them. Signed and unsigned
        // alternate there, hence the odd test below: position 3 is Word, 2 bytes, unsigned.
        static const char *const names[6] = {"ShortInt", "Byte", "SmallInt", "Word", "Integer", "Cardinal"};
        static const int sizes[6] = {1, 1, 2, 2, 4, 4};
        for (int i = 0; i < 6; ++i) {
            SetNames(types[i], TTypeKind::Integer, QString::fromLatin1(names[i]), QStringLiteral("System"));
            types[i].OrdType = TOrdType(i);
            types[i].Size = sizes[i];
            types[i].Unsigned = i % 2 == 1;
            Register(&types[i]);
            types[i].Ready = true;
        }
    });
    return &types[int(ord)];
}

namespace {

// Concurrent first callers wait in call_once until the description is filled and registered. The
// fills ask for no other description, so DescriptionLock is not needed.
template <class Fill> const TTypeInfo *Simple(TTypeInfo &ti, std::once_flag &once, Fill fill)
{
    std::call_once(once, [&] {
        fill(ti);
        Register(&ti);
        ti.Ready = true;
    });
    return &ti;
}

} // namespace

// Each expansion declares its own statics and returns, so it must be the last statement of its
// scope.
#define ZEL_SIMPLE_TYPE(body)                                                                   \
    static TTypeInfo ti;                                                                        \
    static std::once_flag once;                                                                 \
    return Simple(ti, once, [&](TTypeInfo &t) { body; })

const TTypeInfo *Int64Type(bool isUnsigned)
{
    // The block gives UInt64 its own `ti` and `once`, apart from those of Int64 below.
    if (isUnsigned) {
        ZEL_SIMPLE_TYPE(SetNames(t, TTypeKind::Int64, QStringLiteral("UInt64"), QStringLiteral("System")); t.Size = 8;
                        t.Unsigned = true);
    }
    ZEL_SIMPLE_TYPE(SetNames(t, TTypeKind::Int64, QStringLiteral("Int64"), QStringLiteral("System")); t.Size = 8);
}

const TTypeInfo *CurrencyType()
{
    // The accessors pass the scaled integer itself, with no floating-point step: 12.5 travels as
    // 125000.
    ZEL_SIMPLE_TYPE(SetNames(t, TTypeKind::Currency, QStringLiteral("Currency"), QStringLiteral("System")); t.Size = 8;
                    t.GetScaled = [](const void *v) { return qint64(static_cast<const Currency *>(v)->Raw); };
                    t.SetScaled = [](void *v, qint64 raw) { static_cast<Currency *>(v)->Raw = raw; });
}

const TTypeInfo *BooleanType()
{
    // The parentheses around the braced list keep its comma from splitting the macro argument.
    ZEL_SIMPLE_TYPE(SetNames(t, TTypeKind::Enumeration, QStringLiteral("Boolean"), QStringLiteral("System")); t.Size = 1;
                    t.Unsigned = true; t.EnumNames = QStringList({QStringLiteral("False"), QStringLiteral("True")});
                    t.MinValue = 0; t.MaxValue = 1);
}

const TTypeInfo *StringType()
{
    ZEL_SIMPLE_TYPE(SetNames(t, TTypeKind::String, QStringLiteral("string"), QStringLiteral("System")));
}

const TTypeInfo *CharType()
{
    ZEL_SIMPLE_TYPE(SetNames(t, TTypeKind::WChar, QStringLiteral("Char"), QStringLiteral("System")); t.Size = 2);
}

const TTypeInfo *GUIDType()
{
    ZEL_SIMPLE_TYPE(SetNames(t, TTypeKind::Record, QStringLiteral("TGUID"), QStringLiteral("System"));
                    t.Size = int(sizeof(QUuid)));
}

const TTypeInfo *VariantType()
{
    ZEL_SIMPLE_TYPE(SetNames(t, TTypeKind::Variant, QStringLiteral("Variant"), QStringLiteral("System")));
}

const TTypeInfo *PointerType()
{
    ZEL_SIMPLE_TYPE(SetNames(t, TTypeKind::Pointer, QStringLiteral("Pointer"), QStringLiteral("System")));
}

const TTypeInfo *NamedFloatType(const char *name, TFloatType storage)
{
    static std::mutex lock;
    static std::unordered_map<std::string, std::unique_ptr<TTypeInfo>> types;
    std::lock_guard guard(lock);
    // The key is the name plus a storage digit, such as "TDateTime1" for Double, so one name with
    // two storages gives two descriptions. The map holds pointers, so an address handed out stays
    // valid as it grows.
    std::unique_ptr<TTypeInfo> &slot = types[std::string(name) + char('0' + int(storage))];
    if (!slot) {
        slot = std::make_unique<TTypeInfo>();
        SetNames(*slot, TTypeKind::Float, QString::fromUtf8(name), QStringLiteral("System"));
        slot->FloatType = storage;
        Register(slot.get());
        slot->Ready = true;
    }
    return slot.get();
}

#undef ZEL_SIMPLE_TYPE

} // namespace detail

const TTypeInfo *detail::TypeOf<float>::Get() { return NamedFloatType("Single", TFloatType::Single); }
const TTypeInfo *detail::TypeOf<double>::Get() { return NamedFloatType("Double", TFloatType::Double); }
const TTypeInfo *detail::TypeOf<long double>::Get() { return NamedFloatType("Extended", TFloatType::Extended); }

// Finds only what has been registered so far: a built-in type appears once something has asked for
// its description.
const TTypeInfo *FindType(QStringView qualifiedName)
{
    Registry &r = TheRegistry();
    std::shared_lock lock(r.lock);
    return r.byName.value(qualifiedName.toString(), nullptr);
}

// Matches the exact type, not its ancestors; for an undescribed descendant the result is null and
// ActualOf falls back to the declared class.
const TTypeInfo *FindType(const std::type_info &cppType)
{
    Registry &r = TheRegistry();
    std::shared_lock lock(r.lock);
    auto it = r.byCpp.find(std::type_index(cppType));
    return it == r.byCpp.end() ? nullptr : it->second;
}

// --- value access ----------------------------------------------------------------------------

qint64 GetOrdinal(const TTypeInfo *type, const void *value)
{
    // Signedness decides the widening: the byte 0xFF reads as 255 when unsigned and as -1
    // otherwise.
    const bool isUnsigned = type->Unsigned;
    switch (type->Size) {
    case 1: return isUnsigned ? qint64(*static_cast<const std::uint8_t *>(value)) : qint64(*static_cast<const std::int8_t *>(value));
    case 2: return isUnsigned ? qint64(*static_cast<const std::uint16_t *>(value)) : qint64(*static_cast<const std::int16_t *>(value));
    case 4: return isUnsigned ? qint64(*static_cast<const std::uint32_t *>(value)) : qint64(*static_cast<const std::int32_t *>(value));
    // A UInt64 above the signed maximum comes out negative, with its bits unchanged.
    default: return *static_cast<const std::int64_t *>(value);
    }
}

// Keeps the low bits without a range check: 300 stored in a Byte becomes 44. Unsigned stores serve
// signed types too, as the bits are the same.
void SetOrdinal(const TTypeInfo *type, void *value, qint64 ordinal)
{
    switch (type->Size) {
    case 1: *static_cast<std::uint8_t *>(value) = std::uint8_t(ordinal); return;
    case 2: *static_cast<std::uint16_t *>(value) = std::uint16_t(ordinal); return;
    case 4: *static_cast<std::uint32_t *>(value) = std::uint32_t(ordinal); return;
    default: *static_cast<std::int64_t *>(value) = ordinal; return;
    }
}

long double GetFloat(const TTypeInfo *type, const void *value)
{
    switch (type->FloatType) {
    case TFloatType::Single: return *static_cast<const float *>(value);
    case TFloatType::Double: return *static_cast<const double *>(value);
    case TFloatType::Extended: return *static_cast<const long double *>(value);
    }
    return 0;
}

void SetFloat(const TTypeInfo *type, void *value, long double number)
{
    switch (type->FloatType) {
    case TFloatType::Single: *static_cast<float *>(value) = float(number); return;
    case TFloatType::Double: *static_cast<double *>(value) = double(number); return;
    case TFloatType::Extended: *static_cast<long double *>(value) = number; return;
    }
}

std::vector<TFieldPath> AllFields(const TTypeInfo *type)
{
    std::vector<TFieldPath> out;
    int depth = 0;
    for (const TTypeInfo *t = type; t; t = t->Parent, ++depth)
        for (const TField &f : t->Fields)
            out.push_back({&f, depth});
    return out;
}

// `path` must come from AllFields of the same `type`. The field's accessor casts to the declaring
// class, so the address is first converted by each class's own ToParent, Depth times.
void *AddressOf(const TTypeInfo *type, void *value, const TFieldPath &path)
{
    const TTypeInfo *t = type;
    for (int i = 0; i < path.Depth; ++i) {
        value = t->ClassOps.ToParent(value);
        t = t->Parent;
    }
    return path.Field->AddressIn(value);
}

std::vector<TFieldSlot> FieldsOf(const TTypeInfo *type, void *value)
{
    std::vector<TFieldSlot> out;
    for (const TTypeInfo *t = type; t; t = t->Parent) {
        for (const TField &f : t->Fields)
            out.push_back({&f, f.AddressIn(value)});
        // A class without a parent has no ToParent to call.
        if (t->Parent)
            value = t->ClassOps.ToParent(value);
    }
    return out;
}

// Recognises lists by their short name. Both tests are needed: the match is case-sensitive, and
// "TObjectList<" does not contain "TList<".
const TTypeInfo *ListClassOf(const TTypeInfo *cls)
{
    for (const TTypeInfo *t = cls; t; t = t->Parent)
        if (t->Name.contains(u"TObjectList<") || t->Name.contains(u"TList<"))
            return t;
    return nullptr;
}

// `to` must be `from` or one of its ancestors, given as the class's own description and not a
// reference variant, since the walk stops on an equal address.
void *UpcastTo(const TTypeInfo *from, const TTypeInfo *to, void *object)
{
    for (const TTypeInfo *t = from; t && t != to; t = t->Parent)
        object = t->ClassOps.ToParent(object);
    return object;
}

TOwnedObject &TOwnedObject::operator=(TOwnedObject &&other) noexcept
{
    // Without this test, self-assignment would destroy the held object. The exchange empties
    // `other`, so one owner remains.
    if (this != &other) {
        Reset();
        fRef = std::exchange(other.fRef, {});
    }
    return *this;
}

// Destroy deletes the object as the held class, so the address must be that of this class.
// Clearing the reference makes a second Reset, or the destructor after it, do nothing.
void TOwnedObject::Reset()
{
    if (fRef.Object && fRef.Class && fRef.Class->ClassOps.Destroy)
        fRef.Class->ClassOps.Destroy(fRef.Object);
    fRef = {};
}

} // namespace rtl
