#pragma once
// Type descriptions: the run-time type information that the JSON converters walk. A record
// or class declares its fields once, inside its body, with ZEL_RECORD or ZEL_CLASS; an
// enumeration with ZEL_ENUM beside it. Built-in types, QString, QUuid (the GUID record),
// std::vector (dynamic arrays), std::array (static arrays), the Nullable and Proxy
// wrappers and the generic lists of Generics.h are described here.
//
// Names follow the Delphi spelling the converters' rules test: "Integer", "Int64",
// "Double", "Extended", "Boolean", "string", "TGUID", "TDateTime", and generic instances
// named with their argument's qualified name, as "TObjectList<Ventes.TClient>".
//
// Object references held by a value: `std::unique_ptr<T>` (owned), `std::shared_ptr<T>`
// (shared) or `T*` (a reference owned elsewhere, which readers never overwrite with an
// object of their own). An object's actual class is found from its C++ dynamic type when
// that class is described.
#include "platform/rtl/Currency.h"

#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace rtl {

enum class TTypeKind : std::uint8_t {
    Unknown, Integer, Int64, Float, Currency, String, Char, WChar, Enumeration, Set,
    Record, Class, StaticArray, DynArray, Variant, Interface, Pointer, Method, ClassRef
};
// Storage of an Integer-kind value.
enum class TOrdType : std::uint8_t { SByte, UByte, SWord, UWord, SLong, ULong };
enum class TFloatType : std::uint8_t { Single, Double, Extended };

// An annotation (attribute) on a field or a type: its class name, its qualified class name
// and its stored values by name.
class TAnnotation {
public:
    TAnnotation(QString className, QString qualifiedClassName, std::vector<std::pair<QString, QVariant>> values = {});
    const QString &ClassName() const { return fClassName; }
    const QString &QualifiedClassName() const { return fQualifiedClassName; }
    // An invalid QVariant when the annotation holds no value of that name.
    QVariant Value(QStringView name) const;
    const std::vector<std::pair<QString, QVariant>> &Values() const { return fValues; }

private:
    QString fClassName;
    QString fQualifiedClassName;
    std::vector<std::pair<QString, QVariant>> fValues;
};
using TAnnotations = std::vector<TAnnotation>;

// The name annotation of the REST JSON library: its value "Value" is the JSON key.
TAnnotation JsonNameAttribute(const QString &name);

struct TTypeInfo;

// An object with the description of its actual class; `Object` is the object's address as
// that class.
struct TObjectRef {
    void *Object = nullptr;
    const TTypeInfo *Class = nullptr;
    explicit operator bool() const { return Object != nullptr; }
};

struct TField {
    QString Name;
    const TTypeInfo *Type = nullptr;
    const TTypeInfo *DeclaringType = nullptr;
    TAnnotations Annotations;
    // Address of the field inside a value of the declaring type.
    void *(*AddressIn)(void *owner) = nullptr;
};

// How a variable holding an object reference stores it.
enum class TRefStorage : std::uint8_t { Raw, Unique, Shared, ContainerOwned };

struct TClassOps {
    const std::type_info *CppType = nullptr;
    void *(*Create)() = nullptr; // nullptr: no constructor without parameters
    void (*Destroy)(void *object) = nullptr;
    void *(*ToParent)(void *object) = nullptr;
    TObjectRef (*Actual)(void *object) = nullptr;
};

struct TRefOps {
    TRefStorage Storage = TRefStorage::Raw;
    TObjectRef (*Get)(const void *variable) = nullptr;
    // Stores a new object of the described class; the variable takes it over (a Raw
    // variable only where its owner says so: the reader's top-level target).
    void (*Set)(void *variable, void *object) = nullptr;
};

struct TDynArrayOps {
    int (*Length)(const void *array) = nullptr;
    // Releases the current elements and makes `length` zero or empty ones.
    void (*Reset)(void *array, int length) = nullptr;
    void *(*Element)(void *array, int index) = nullptr;
};

// Access to the items of a generic list class, given the object as that list class.
struct TListOps {
    int (*Count)(const void *list) = nullptr;
    void *(*Slot)(void *list, int index) = nullptr;
    void *(*Append)(void *list) = nullptr; // appends a zero or empty item, gives its address
    void (*RemoveLast)(void *list) = nullptr;
    void (*SetOwnsObjects)(void *list, bool owns) = nullptr; // nullptr: no such property
    const TTypeInfo *SlotType = nullptr; // how an item is stored
};

struct TTypeInfo {
    TTypeKind Kind = TTypeKind::Unknown;
    QString Name;          // short name as declared
    QString UnitName;
    QString QualifiedName; // unit and name
    int Size = 0;          // bytes of a value (ordinals)

    TOrdType OrdType = TOrdType::SLong;   // Integer
    bool Unsigned = false;                // Int64, and ordinals of enumerations
    TFloatType FloatType = TFloatType::Double;

    QStringList EnumNames; // identifier of each ordinal from 0
    int MinValue = 0;
    int MaxValue = -1;
    TAnnotations Annotations; // of the type itself

    std::vector<TField> Fields;      // records and classes: own fields in declaration order
    const TTypeInfo *Parent = nullptr; // classes

    const TTypeInfo *ElementType = nullptr; // arrays
    int ElementCount = 0;                   // static arrays
    int ElementSize = 0;                    // static arrays

    const TTypeInfo *Target = nullptr; // a reference variant: the class it refers to
    TClassOps ClassOps;
    TRefOps RefOps;
    TDynArrayOps ArrayOps;
    const TListOps *ListOps = nullptr; // the generic list classes themselves

    qint64 (*GetScaled)(const void *value) = nullptr;   // Currency: value x 10,000
    void (*SetScaled)(void *value, qint64 scaled) = nullptr;

    // The class a class-kind type describes (itself, or the target of a reference variant).
    const TTypeInfo *ClassType() const { return Target ? Target : this; }
    bool IsEnumBoolean() const { return Kind == TTypeKind::Enumeration && Name == u"Boolean"; }
    bool IsGUID() const { return Kind == TTypeKind::Record && QualifiedName == u"System.TGUID"; }

    std::atomic<bool> Ready{false};
    bool Building = false;
};

// Ordinal and floating access by the description's storage.
qint64 GetOrdinal(const TTypeInfo *type, const void *value);
void SetOrdinal(const TTypeInfo *type, void *value, qint64 ordinal);
long double GetFloat(const TTypeInfo *type, const void *value);
void SetFloat(const TTypeInfo *type, void *value, long double number);

// Fields in the converters' order: the class's own, then its parent's, and so on. Each
// comes with the address of the value in the object (given as `type`).
struct TFieldSlot {
    const TField *Field;
    void *Address;
};
std::vector<TFieldSlot> FieldsOf(const TTypeInfo *type, void *value);
// The same fields without addresses, with the number of parent steps from `type` to the
// declaring class (for `AddressOf`).
struct TFieldPath {
    const TField *Field;
    int Depth;
};
std::vector<TFieldPath> AllFields(const TTypeInfo *type);
void *AddressOf(const TTypeInfo *type, void *value, const TFieldPath &path);

// The class itself or its nearest ancestor that is a generic list class; nullptr when none.
const TTypeInfo *ListClassOf(const TTypeInfo *cls);
// `object` (as `from`) seen as its ancestor `to`.
void *UpcastTo(const TTypeInfo *from, const TTypeInfo *to, void *object);

// The description registered under a qualified name, or by C++ dynamic type.
const TTypeInfo *FindType(QStringView qualifiedName);
const TTypeInfo *FindType(const std::type_info &cppType);

// An object created through a class description, freed with it.
class TOwnedObject {
public:
    TOwnedObject() = default;
    TOwnedObject(void *object, const TTypeInfo *cls) : fRef{object, cls} {}
    TOwnedObject(TOwnedObject &&other) noexcept : fRef(std::exchange(other.fRef, {})) {}
    TOwnedObject &operator=(TOwnedObject &&other) noexcept;
    ~TOwnedObject() { Reset(); }
    void *Get() const { return fRef.Object; }
    const TTypeInfo *Class() const { return fRef.Class; }
    explicit operator bool() const { return fRef.Object != nullptr; }
    void *Release() { return std::exchange(fRef, {}).Object; }
    void Reset();

private:
    TObjectRef fRef;
};

// --- the wrappers of the mapping library --------------------------------------------------

template <class T> struct Nullable {
    bool FHasValue = false;
    T FValue{};

    Nullable() = default;
    Nullable(T value) : FHasValue(true), FValue(std::move(value)) {}
    bool HasValue() const { return FHasValue; }
    bool IsNull() const { return !FHasValue; }
    const T &Value() const { return FValue; }
    friend bool operator==(const Nullable &a, const Nullable &b)
    {
        return a.FHasValue == b.FHasValue && (!a.FHasValue || a.FValue == b.FValue);
    }
};

// A lazily loaded object of class T, owned by the proxy.
template <class T> struct Proxy {
    bool FLoaded = false;
    std::unique_ptr<T> FValue;
};

// --- descriptions -----------------------------------------------------------------------

template <class T> const TTypeInfo *TypeInfoOf();

namespace detail {

std::recursive_mutex &DescriptionLock();
void Register(const TTypeInfo *type);
void SetNames(TTypeInfo &ti, TTypeKind kind, const QString &name, const QString &unit);
QStringList SplitEnumIdentifiers(const char *list);

// Builds T's description once: `fill` sets the names first, then whatever may refer back
// to T (a recursive use during the build gets the description being built).
template <class Tag, class Fill> const TTypeInfo *Describe(Fill fill)
{
    static TTypeInfo ti;
    if (!ti.Ready.load(std::memory_order_acquire)) {
        std::lock_guard lock(DescriptionLock());
        if (!ti.Ready.load(std::memory_order_relaxed) && !ti.Building) {
            ti.Building = true;
            fill(ti);
            Register(&ti);
            ti.Ready.store(true, std::memory_order_release);
        }
    }
    return &ti;
}

template <class T> struct ClassTag {};
template <class T> struct OwnedTag {};

template <class T, class = void> struct IsDescribed : std::false_type {};
template <class T>
struct IsDescribed<T, std::void_t<decltype(ZelTypeInfo(static_cast<T *>(nullptr)))>> : std::true_type {};

template <class T, class = void> struct IsDescribedClass : std::false_type {};
template <class T>
struct IsDescribedClass<T, std::void_t<decltype(ZelIsClass(static_cast<T *>(nullptr)))>>
    : decltype(ZelIsClass(static_cast<T *>(nullptr))) {};

template <auto Member> struct MemberTraits;
template <class Owner, class M, M Owner::*Member> struct MemberTraits<Member> {
    using OwnerType = Owner;
    using Type = M;
    static void *Address(void *owner) { return &(static_cast<Owner *>(owner)->*Member); }
};

template <auto Member>
TField MakeField(const QString &name, const TTypeInfo *type, TAnnotations annotations)
{
    using Traits = MemberTraits<Member>;
    TField f;
    f.Name = name;
    f.Type = type ? type : TypeInfoOf<typename Traits::Type>();
    f.Annotations = std::move(annotations);
    f.AddressIn = &Traits::Address;
    return f;
}

template <class T> TObjectRef ActualOf(void *object)
{
    T *p = static_cast<T *>(object);
    if constexpr (std::is_polymorphic_v<T>) {
        // Most objects are of the declared class itself: no registry look-up for them.
        if (typeid(*p) == typeid(T))
            return {p, TypeInfoOf<T>()};
        if (const TTypeInfo *actual = FindType(typeid(*p)))
            return {dynamic_cast<void *>(p), actual};
    }
    return {p, TypeInfoOf<T>()};
}

template <class T> TObjectRef RawGet(const void *variable)
{
    T *p = *static_cast<T *const *>(variable);
    return p ? ActualOf<T>(p) : TObjectRef{};
}

template <class T, class Parent>
const TTypeInfo *DescribeClass(const QString &name, const QString &unit, const TAnnotations &annotations,
                               std::vector<TField> (*fields)(), const TListOps *listOps = nullptr)
{
    return Describe<ClassTag<T>>([&](TTypeInfo &ti) {
        SetNames(ti, TTypeKind::Class, name, unit);
        ti.Annotations = annotations;
        ti.ClassOps.CppType = &typeid(T);
        if constexpr (std::is_default_constructible_v<T>)
            ti.ClassOps.Create = [] { return static_cast<void *>(new T()); };
        ti.ClassOps.Destroy = [](void *o) { delete static_cast<T *>(o); };
        ti.ClassOps.Actual = &ActualOf<T>;
        if constexpr (!std::is_void_v<Parent>) {
            static_assert(std::is_base_of_v<Parent, T>);
            ti.Parent = TypeInfoOf<Parent>();
            ti.ClassOps.ToParent = [](void *o) { return static_cast<void *>(static_cast<Parent *>(static_cast<T *>(o))); };
        }
        ti.RefOps.Storage = TRefStorage::Raw;
        ti.RefOps.Get = &RawGet<T>;
        ti.RefOps.Set = [](void *v, void *o) { *static_cast<T **>(v) = static_cast<T *>(o); };
        ti.ListOps = listOps;
        ti.Fields = fields();
        for (TField &f : ti.Fields)
            f.DeclaringType = &ti;
    });
}

template <class T>
const TTypeInfo *DescribeRecord(const QString &name, const QString &unit, std::vector<TField> (*fields)())
{
    return Describe<T>([&](TTypeInfo &ti) {
        SetNames(ti, TTypeKind::Record, name, unit);
        ti.Size = int(sizeof(T));
        ti.Fields = fields();
        for (TField &f : ti.Fields)
            f.DeclaringType = &ti;
    });
}

template <class T>
const TTypeInfo *DescribeEnum(const QString &name, const QString &unit, const char *identifiers,
                              const TAnnotations &annotations)
{
    return Describe<T>([&](TTypeInfo &ti) {
        SetNames(ti, TTypeKind::Enumeration, name, unit);
        ti.Size = int(sizeof(T));
        ti.Unsigned = std::is_unsigned_v<std::underlying_type_t<T>>;
        ti.EnumNames = SplitEnumIdentifiers(identifiers);
        ti.MinValue = 0;
        ti.MaxValue = int(ti.EnumNames.size()) - 1;
        ti.Annotations = annotations;
    });
}

// A reference variable to T of another storage than `T*`.
template <class Tag, class T>
const TTypeInfo *DescribeReference(TRefStorage storage, TObjectRef (*get)(const void *), void (*set)(void *, void *))
{
    return Describe<Tag>([&](TTypeInfo &ti) {
        const TTypeInfo *cls = TypeInfoOf<T>();
        SetNames(ti, TTypeKind::Class, cls->Name, cls->UnitName);
        ti.Target = cls;
        ti.RefOps = {storage, get, set};
    });
}

template <class T> const TTypeInfo *OwnedReference()
{
    return DescribeReference<OwnedTag<T>, T>(
        TRefStorage::ContainerOwned, &RawGet<T>,
        [](void *v, void *o) { *static_cast<T **>(v) = static_cast<T *>(o); });
}

template <class T> struct TypeOf {
    static const TTypeInfo *Get()
    {
        if constexpr (IsDescribed<T>::value) {
            return ZelTypeInfo(static_cast<T *>(nullptr));
        } else {
            static_assert(IsDescribed<T>::value, "type without description: use ZEL_RECORD, ZEL_CLASS or ZEL_ENUM");
            return nullptr;
        }
    }
};

const TTypeInfo *IntegerType(TOrdType ord);
const TTypeInfo *CurrencyType();
const TTypeInfo *Int64Type(bool isUnsigned);
const TTypeInfo *BooleanType();
const TTypeInfo *StringType();
const TTypeInfo *CharType();
const TTypeInfo *GUIDType();
const TTypeInfo *VariantType();
const TTypeInfo *PointerType();

template <> struct TypeOf<std::int8_t> { static const TTypeInfo *Get() { return IntegerType(TOrdType::SByte); } };
template <> struct TypeOf<std::uint8_t> { static const TTypeInfo *Get() { return IntegerType(TOrdType::UByte); } };
template <> struct TypeOf<std::int16_t> { static const TTypeInfo *Get() { return IntegerType(TOrdType::SWord); } };
template <> struct TypeOf<std::uint16_t> { static const TTypeInfo *Get() { return IntegerType(TOrdType::UWord); } };
template <> struct TypeOf<std::int32_t> { static const TTypeInfo *Get() { return IntegerType(TOrdType::SLong); } };
template <> struct TypeOf<std::uint32_t> { static const TTypeInfo *Get() { return IntegerType(TOrdType::ULong); } };
template <> struct TypeOf<std::int64_t> { static const TTypeInfo *Get() { return Int64Type(false); } };
template <> struct TypeOf<std::uint64_t> { static const TTypeInfo *Get() { return Int64Type(true); } };
template <> struct TypeOf<long long> { static const TTypeInfo *Get() { return Int64Type(false); } };
template <> struct TypeOf<unsigned long long> { static const TTypeInfo *Get() { return Int64Type(true); } };
template <> struct TypeOf<float> { static const TTypeInfo *Get(); };
template <> struct TypeOf<double> { static const TTypeInfo *Get(); };
template <> struct TypeOf<long double> { static const TTypeInfo *Get(); };
template <> struct TypeOf<Currency> { static const TTypeInfo *Get() { return CurrencyType(); } };
template <> struct TypeOf<bool> { static const TTypeInfo *Get() { return BooleanType(); } };
template <> struct TypeOf<QString> { static const TTypeInfo *Get() { return StringType(); } };
template <> struct TypeOf<QChar> { static const TTypeInfo *Get() { return CharType(); } };
template <> struct TypeOf<QUuid> { static const TTypeInfo *Get() { return GUIDType(); } };
template <> struct TypeOf<QVariant> { static const TTypeInfo *Get() { return VariantType(); } };
template <> struct TypeOf<void *> { static const TTypeInfo *Get() { return PointerType(); } };

template <class T> struct TypeOf<T *> {
    static const TTypeInfo *Get()
    {
        static_assert(IsDescribedClass<T>::value, "a pointer field must refer to a described class");
        return TypeInfoOf<T>();
    }
};

// An owning smart pointer to T (std::unique_ptr or std::shared_ptr).
template <class Ptr, class T, TRefStorage Storage> struct SmartReference {
    static const TTypeInfo *Get()
    {
        return DescribeReference<Ptr, T>(
            Storage,
            [](const void *v) {
                T *p = static_cast<const Ptr *>(v)->get();
                return p ? ActualOf<T>(p) : TObjectRef{};
            },
            [](void *v, void *o) { static_cast<Ptr *>(v)->reset(static_cast<T *>(o)); });
    }
};
template <class T> struct TypeOf<std::unique_ptr<T>> : SmartReference<std::unique_ptr<T>, T, TRefStorage::Unique> {};
template <class T> struct TypeOf<std::shared_ptr<T>> : SmartReference<std::shared_ptr<T>, T, TRefStorage::Shared> {};

template <class E> struct TypeOf<std::vector<E>> {
    static_assert(!std::is_same_v<E, bool>, "std::vector<bool> has no element addresses");
    static const TTypeInfo *Get()
    {
        return Describe<std::vector<E>>([](TTypeInfo &ti) {
            const TTypeInfo *element = TypeInfoOf<E>();
            SetNames(ti, TTypeKind::DynArray, QStringLiteral("TArray<") + element->QualifiedName + u'>', QStringLiteral("System"));
            ti.ElementType = element;
            ti.ArrayOps.Length = [](const void *a) { return int(static_cast<const std::vector<E> *>(a)->size()); };
            ti.ArrayOps.Reset = [](void *a, int n) {
                auto *v = static_cast<std::vector<E> *>(a);
                v->clear();
                v->resize(std::size_t(n));
            };
            ti.ArrayOps.Element = [](void *a, int i) -> void * { return &(*static_cast<std::vector<E> *>(a))[std::size_t(i)]; };
        });
    }
};

template <class E, std::size_t N> struct TypeOf<std::array<E, N>> {
    static const TTypeInfo *Get()
    {
        return Describe<std::array<E, N>>([](TTypeInfo &ti) {
            const TTypeInfo *element = TypeInfoOf<E>();
            SetNames(ti, TTypeKind::StaticArray,
                     QStringLiteral("array[0..%1] of %2").arg(qsizetype(N) - 1).arg(element->Name), QStringLiteral("System"));
            ti.ElementType = element;
            ti.ElementCount = int(N);
            ti.ElementSize = int(sizeof(E));
        });
    }
};

// The mapping library's wrappers: a record of a Boolean flag and a value, named after the
// value's type ("Nullable<System.Int64>", "Proxy<Ventes.TClient>").
template <class W, auto Flag, auto Value> const TTypeInfo *DescribeWrapper(const char *word, const char *flagName)
{
    return Describe<W>([&](TTypeInfo &ti) {
        const TTypeInfo *inner = TypeInfoOf<typename MemberTraits<Value>::Type>();
        SetNames(ti, TTypeKind::Record, QString::fromLatin1(word) + u'<' + inner->QualifiedName + u'>', QStringLiteral("Types"));
        ti.Size = int(sizeof(W));
        ti.Fields = {MakeField<Flag>(QString::fromLatin1(flagName), nullptr, {}),
                     MakeField<Value>(QStringLiteral("FValue"), inner, {})};
        for (TField &f : ti.Fields)
            f.DeclaringType = &ti;
    });
}

template <class T> struct TypeOf<Nullable<T>> {
    static_assert(!IsDescribedClass<T>::value, "Nullable holds values; objects go in a Proxy");
    static const TTypeInfo *Get()
    {
        return DescribeWrapper<Nullable<T>, &Nullable<T>::FHasValue, &Nullable<T>::FValue>("Nullable", "FHasValue");
    }
};

template <class T> struct TypeOf<Proxy<T>> {
    static const TTypeInfo *Get()
    {
        return DescribeWrapper<Proxy<T>, &Proxy<T>::FLoaded, &Proxy<T>::FValue>("Proxy", "FLoaded");
    }
};

// Floating types that Delphi declares apart (TDateTime, TDate, TTime) share a C++ type
// with double; a field names them explicitly with ZEL_FIELD_T.
const TTypeInfo *NamedFloatType(const char *name, TFloatType storage);

} // namespace detail

template <class T> const TTypeInfo *TypeInfoOf() { return detail::TypeOf<std::remove_cv_t<T>>::Get(); }

namespace detail {
template <class T> struct IsObjectVariable : std::false_type {};
template <class T> struct IsObjectVariable<T *> : std::bool_constant<!std::is_void_v<T>> {};
template <class T, class D> struct IsObjectVariable<std::unique_ptr<T, D>> : std::true_type {};
template <class T> struct IsObjectVariable<std::shared_ptr<T>> : std::true_type {};
} // namespace detail

// A value that writers read at its own address. A variable holding an object is not one:
// its address is the variable's, and the object is written through a pointer overload.
template <class T> concept WrittenInPlace = !detail::IsObjectVariable<std::remove_cv_t<T>>::value;

inline const TTypeInfo *TypeInfoTDateTime() { return detail::NamedFloatType("TDateTime", TFloatType::Double); }
inline const TTypeInfo *TypeInfoTDate() { return detail::NamedFloatType("TDate", TFloatType::Double); }
inline const TTypeInfo *TypeInfoTTime() { return detail::NamedFloatType("TTime", TFloatType::Double); }

} // namespace rtl

// Inside a record's body: its unit (for the qualified name) and its fields in order.
#define ZEL_RECORD(T, Unit, ...)                                                                 \
    using ZelSelf = T;                                                                           \
    friend constexpr std::false_type ZelIsClass(T *) { return {}; }                              \
    friend const ::rtl::TTypeInfo *ZelTypeInfo(T *)                                              \
    {                                                                                            \
        return ::rtl::detail::DescribeRecord<T>(QStringLiteral(#T), QStringLiteral(Unit),        \
                                                [] { return std::vector<::rtl::TField>{__VA_ARGS__}; }); \
    }

// Inside a class's body: its unit, its parent (void for none), its own fields in order.
#define ZEL_CLASS(T, Unit, Parent, ...) ZEL_CLASS_ANNOTATED(T, #T, Unit, Parent, (), __VA_ARGS__)

// The same with the class name given as text and annotations of the class in parentheses.
#define ZEL_CLASS_ANNOTATED(T, Name, Unit, Parent, Annotations, ...)                             \
    using ZelSelf = T;                                                                           \
    friend constexpr std::true_type ZelIsClass(T *) { return {}; }                               \
    friend const ::rtl::TTypeInfo *ZelTypeInfo(T *)                                              \
    {                                                                                            \
        return ::rtl::detail::DescribeClass<T, Parent>(                                         \
            QStringLiteral(Name), QStringLiteral(Unit), ::rtl::TAnnotations{ZEL_UNPAREN Annotations}, \
            [] { return std::vector<::rtl::TField>{__VA_ARGS__}; });                             \
    }                                                                                            \
    /* described before main, so that objects of this class are known by their dynamic type */ \
    static inline const ::rtl::TTypeInfo *const ZelDescribed = ZelTypeInfo(static_cast<T *>(nullptr));

// One field; annotations may follow.
#define ZEL_FIELD(member, ...) \
    ::rtl::detail::MakeField<&ZelSelf::member>(QStringLiteral(#member), nullptr, ::rtl::TAnnotations{__VA_ARGS__})
// One field whose type description is given (TDateTime and the other named doubles).
#define ZEL_FIELD_T(member, type, ...) \
    ::rtl::detail::MakeField<&ZelSelf::member>(QStringLiteral(#member), type, ::rtl::TAnnotations{__VA_ARGS__})

// Beside an enumeration (values 0, 1, ... in order), in its namespace.
#define ZEL_ENUM(T, Unit, ...) ZEL_ENUM_ANNOTATED(T, Unit, (), __VA_ARGS__)
#define ZEL_ENUM_ANNOTATED(T, Unit, Annotations, ...)                                            \
    inline const ::rtl::TTypeInfo *ZelTypeInfo(T *)                                              \
    {                                                                                            \
        return ::rtl::detail::DescribeEnum<T>(QStringLiteral(#T), QStringLiteral(Unit), #__VA_ARGS__, \
                                              ::rtl::TAnnotations{ZEL_UNPAREN Annotations});     \
    }

#define ZEL_UNPAREN(...) __VA_ARGS__
