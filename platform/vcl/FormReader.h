#pragma once
// The form-file reader: builds a component tree from a form file (FormFile.h) through the
// published properties of each class.
//
// Published properties are a class's Q_PROPERTY list (through `MetaObject()`), plus the
// tables registered with `TPublish<T>` for classes that declare none of their own. Names
// match without regard to case. Property types the reader knows:
//  - integers, Boolean (True/False), floating numbers, QString, QStringList (a list of
//    strings, also as "X.Strings"), QByteArray (binary data);
//  - enumerations and sets: moc's Q_ENUM/Q_FLAG, or identifiers registered with
//    `RegisterEnumIdents` for plain C++ enums and QFlags;
//  - integer types with identifiers (TColor, TCursor: IdentMaps.h);
//  - `T*` of a registered class: a persistent sub-object ("Font.Style"), a collection
//    (`<item ... end>`), or, for components, a reference by name resolved after reading
//    ("Images = Module.ImageList" reaches another root by its name);
//  - events: an identifier naming a method of the table the caller passes, whose value
//    has the property's type;
//  - types with a reader of their own (`RegisterPropertyReader`: pictures, string lists).
//
// Reading a root: the root and each created component get csLoading and csReading;
// children are created by their registered class with the root as owner (controls get
// the enclosing control as parent); properties are written in file order (an omitted one
// keeps its constructor value); then references are fixed up, `Loaded` runs once per
// component in creation order (root first), and a scaled form written at another
// PixelsPerInch than its current one is scaled once to it. On any error the components
// created by this read are deleted and rtl::EReadError is raised. Main thread only.
#include "platform/rtl/Component.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/FormFile.h"
#include "platform/vcl/IdentMaps.h"

#include <QHash>
#include <QList>
#include <QMetaEnum>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <functional>
#include <span>
#include <type_traits>


namespace vcl {

// --- published properties

struct TPublishedProperty {
    QString Name;
    QMetaType Type;
    std::function<QVariant(rtl::TPersistent *)> Get;
    // Null for a read-only property.
    std::function<bool(rtl::TPersistent *, const QVariant &)> Set;
    // A moc-described enumeration or set; invalid otherwise.
    QMetaEnum Enum;
};

// The published properties of an object: its registered tables (most derived class
// first), then its Q_PROPERTY list.
QList<TPublishedProperty> PublishedProperties(rtl::TPersistent *object);
// One of them by name (any case), or false.
bool FindPublishedProperty(rtl::TPersistent *object, QStringView name, TPublishedProperty &property);

// Writes a published property of an integral kind (integers, Boolean, enumerations, sets,
// TColor), for code that styles classes it does not know: false when the object has no
// such property, it is read-only, or it is not integral.
bool WritePublishedOrdinal(rtl::TPersistent *object, QStringView name, qint64 value);
// The persistent sub-object a published pointer property holds ("Appearance"), or null.
rtl::TPersistent *PublishedObject(rtl::TPersistent *object, QStringView name);

namespace detail {
void AddPublished(const char *className, bool (*is)(rtl::TPersistent *), TPublishedProperty property);
// Events show in dumps as set or not.
void AddEventType(QMetaType type, bool (*isSet)(const QVariant &));
template <class T> bool Is(rtl::TPersistent *o) { return dynamic_cast<T *>(o) != nullptr; }
template <class T> T &As(rtl::TPersistent *o) { return *dynamic_cast<T *>(o); }
} // namespace detail

// Lets dumps show whether an event of type E (a std::function) is set.
template <class E> void RegisterEventType()
{
    detail::AddEventType(QMetaType::fromType<E>(), [](const QVariant &v) { return bool(v.value<E>()); });
}

// Publishes properties of T from outside its declaration (for classes without Q_GADGET).
// A name may be dotted ("Margins.Left") to reach into a plain member object.
template <class T> class TPublish {
public:
    explicit TPublish(const char *className) : fClass(className) {}

    template <class V, class G, class S> TPublish &Property(const char *name, G get, S set)
    {
        TPublishedProperty p;
        p.Name = QString::fromLatin1(name);
        p.Type = QMetaType::fromType<V>();
        p.Get = [get](rtl::TPersistent *o) { return QVariant::fromValue<V>(std::invoke(get, detail::As<T>(o))); };
        if constexpr (!std::is_null_pointer_v<S>)
            p.Set = [set](rtl::TPersistent *o, const QVariant &v) {
                if (v.metaType() != QMetaType::fromType<V>())
                    return false;
                std::invoke(set, detail::As<T>(o), v.value<V>());
                return true;
            };
        detail::AddPublished(fClass, &detail::Is<T>, std::move(p));
        return *this;
    }
    // Getter and setter members of T or of its bases.
    template <class V, class B1, class S, class B2>
        requires std::is_base_of_v<B1, T> && std::is_base_of_v<B2, T>
    TPublish &Property(const char *name, V (B1::*get)() const, void (B2::*set)(S))
    {
        using Value = std::remove_cvref_t<V>;
        return Property<Value>(name, [get](T &o) { return Value((o.*get)()); }, [set](T &o, Value v) { (o.*set)(v); });
    }
    // A persistent sub-object that T holds ("Font").
    template <class P> TPublish &Object(const char *name, P &(T::*get)())
    {
        return Property<P *>(name, [get](T &o) { return &(o.*get)(); }, nullptr);
    }
    // An event: a std::function member of T.
    template <class E> TPublish &Event(const char *name, E T::*member)
    {
        RegisterEventType<E>();
        return Property<E>(name, [member](T &o) { return o.*member; }, [member](T &o, E e) { o.*member = std::move(e); });
    }

private:
    const char *fClass;
};

// --- classes

using TComponentFactory = std::function<rtl::TComponent *(rtl::TComponent *owner)>;

namespace detail {
struct TPointerOps {
    // The persistent a `T*` QVariant holds (null when it holds none).
    rtl::TPersistent *(*ToPersistent)(const QVariant &value) = nullptr;
    // `component` as a `T*` QVariant, or an invalid one when it is no T.
    QVariant (*FromComponent)(rtl::TComponent *component) = nullptr;
    bool IsComponent = false;
    bool IsCollection = false;
};
void AddPointerType(QMetaType pointerType, TPointerOps ops);
void AddClass(const QString &name, TComponentFactory factory);
bool IsCollectionPersistent(rtl::TPersistent *object);
} // namespace detail

// Lets properties of type `T*` be read: sub-objects, collections, references.
template <class T> void RegisterPointerType()
{
    static_assert(std::is_base_of_v<rtl::TPersistent, T>);
    detail::TPointerOps ops;
    ops.ToPersistent = [](const QVariant &v) -> rtl::TPersistent * { return v.value<T *>(); };
    ops.FromComponent = [](rtl::TComponent *c) -> QVariant {
        if constexpr (std::is_base_of_v<rtl::TComponent, T>) {
            if (T *t = dynamic_cast<T *>(c))
                return QVariant::fromValue<T *>(t);
        }
        return {};
    };
    ops.IsComponent = std::is_base_of_v<rtl::TComponent, T>;
    detail::AddPointerType(QMetaType::fromType<T *>(), ops);
}

// Makes T creatable by form files under `name` (and registers `T*`). Abstract classes
// and classes without an owner constructor are registered as pointer types only.
template <class T> void RegisterClass(const QString &name)
{
    RegisterPointerType<T>();
    if constexpr (std::is_base_of_v<rtl::TComponent, T> && !std::is_abstract_v<T> &&
                  std::is_constructible_v<T, rtl::TComponent *>)
        detail::AddClass(name, [](rtl::TComponent *owner) -> rtl::TComponent * { return new T(owner); });
}
bool IsClassRegistered(const QString &name);

// --- value types

// Identifiers of a plain enumeration (values) or of a set (each entry a bit).
void RegisterEnumIdents(QMetaType type, std::span<const TIdentMapEntry> idents, bool isSet);
template <class E> void RegisterEnumIdents(std::span<const TIdentMapEntry> idents)
{
    RegisterEnumIdents(QMetaType::fromType<E>(), idents, false);
}
template <class F> void RegisterSetIdents(std::span<const TIdentMapEntry> idents)
{
    RegisterEnumIdents(QMetaType::fromType<F>(), idents, true);
}

// A reader for values of `type` (the property's current value, the rest of a dotted
// path, and the file's value); it raises rtl::EReadError for what it cannot take.
using TPropertyReader = std::function<void(const QVariant &current, const QString &subPath, const TFormValue &value)>;
void RegisterPropertyReader(QMetaType type, TPropertyReader reader);

// --- older property names

class TFiler {
public:
    // `reader` takes the value of a property the class no longer publishes (or reads
    // another way); it is asked before the published properties.
    void DefineProperty(const QString &name, std::function<void(const TFormValue &)> reader);
    // Properties of the other platform that this one has no use for: read and dropped.
    void IgnoreProperties(std::span<const char *const> names);
    const std::function<void(const TFormValue &)> *Find(QStringView name) const;

private:
    QList<std::pair<QString, std::function<void(const TFormValue &)>>> fProperties;
};

// Implemented by classes that still read property names of older form files.
class IDefineProperties {
public:
    virtual ~IDefineProperties() = default;
    virtual void DefineProperties(TFiler &filer) = 0;
};

// --- events

// The methods a form file's events name, each a handler of the event's exact type.
class TMethodTable {
public:
    template <class E> void Add(const QString &name, E handler) { fMethods.insert(name.toLower(), QVariant::fromValue<E>(std::move(handler))); }
    QVariant Find(const QString &name) const { return fMethods.value(name.toLower()); }

private:
    QHash<QString, QVariant> fMethods;
};

// --- reading

void ReadForm(rtl::TComponent *root, const TFormObject &tree, const TMethodTable &methods = {});
void ReadFormText(rtl::TComponent *root, const QString &text, const TMethodTable &methods = {});
// The form file ":/forms/<name>.dfm" (any case) of the program's resources.
void ReadFormResource(rtl::TComponent *root, const QString &name, const TMethodTable &methods = {});

class TCustomForm;
// What a form's constructor does with its form file: reads ":/forms/<name>.dfm", then
// runs the form's OnCreate (bound by the file or set before), as the platform does once
// the form is built.
void InitForm(TCustomForm *form, const QString &name, const TMethodTable &methods = {});

// Roots that references of other roots may name ("Module.Component"); every root read
// becomes one until it is destroyed. References waiting for a root are fixed up when it
// is read or registered; one that names a component of the wrong class is dropped and
// raises rtl::EReadError there, after the others are fixed up.
void RegisterGlobalComponent(rtl::TComponent *root);
void UnregisterGlobalComponent(rtl::TComponent *root);
rtl::TComponent *FindGlobalComponent(const QString &name);
// References still waiting for their root (diagnostics and tests).
int PendingFixupCount();

namespace detail {
[[noreturn]] void MissingComponent(rtl::TComponent *root, const QString &name, bool wrongClass);
}

// The owned component of that name as T; rtl::EReadError when it is missing or of
// another class (a form's fields bound after reading).
template <class T> T *FormComponent(rtl::TComponent *root, const QString &name)
{
    rtl::TComponent *c = root->FindComponent(name);
    T *t = dynamic_cast<T *>(c);
    if (!t)
        detail::MissingComponent(root, name, c != nullptr);
    return t;
}

// Every published property of the root and of the components it owns, one per line
// ("Panel1.Font.Size = 10"), sub-objects and collection items included; events show
// whether they are set. Two reads of one file give the same dump.
QString DumpComponent(rtl::TComponent *root);

} // namespace vcl

Q_DECLARE_METATYPE(rtl::TStrings *)
