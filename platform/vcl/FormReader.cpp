/*
 * Fills a live component from a parsed form tree, creating its children on the way, and can print
 * the result as text. Registries keyed by type say which properties an object publishes, how
 * classes are made and how names map to values; registration has to come before reading. A
 * property is looked up by name, its value converted to the property's type and then set.
 * References to other components are noted during the walk and resolved once the tree has been
 * read; those without a target wait in a process-wide list that is retried whenever a root is
 * registered. A failure during the walk destroys the components created so far.
 */
#include "platform/vcl/FormReader.h"

#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Collections.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StandardClasses.h"

#include <QDir>
#include <QFile>
#include <QMetaProperty>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>

namespace vcl {

namespace {

// Is plays two parts: it tells whether an object has these properties, and its address identifies
// the table when further properties are added. ClassName takes no part in either.
struct TPublishedTable {
    const char *ClassName;
    bool (*Is)(rtl::TPersistent *);
    QList<TPublishedProperty> Properties;
};

// Names for enumeration and set types that have no Qt enumerator. In a set the value of an entry
// must be a bit mask, not an ordinal, because Convert joins the values with OR.
struct TEnumIdents {
    QList<TIdentMapEntry> Idents;
    bool IsSet = false;
};

// Type-keyed maps use the exact QMetaType id, so a property of type T* finds an entry made for T*
// and not one made for a base class pointer.
struct Registry {
    QList<TPublishedTable> tables;
    QHash<int, detail::TPointerOps> pointers;        // QMetaType id of T*
    QHash<QString, TComponentFactory> classes;       // lower-case class name
    QHash<int, TEnumIdents> enums;                   // QMetaType id
    QHash<int, TPropertyReader> readers;             // QMetaType id
    QHash<int, bool (*)(const QVariant &)> events;   // QMetaType id
};

// Built on first use, so registrations made during static initialisation find it ready whatever
// the order of the source files.
Registry &TheRegistry()
{
    static Registry registry;
    return registry;
}

// Runs the registration once per process. RegisterStandardClasses must not call anything that
// leads back here, such as PublishedProperties or IsClassRegistered, since a nested call_once on
// the same flag would wait for itself.
void EnsureStandardClasses()
{
    static std::once_flag once;
    std::call_once(once, [] { RegisterStandardClasses(); });
}

// The markers stand for component, property path, line and reason, in that order.
const QString kPropertyError = QStringLiteral("Erreur de lecture de %1.%2 à la ligne %3 : %4");
const QString kObjectError = QStringLiteral("Erreur de lecture de %1 à la ligne %2 : %3");
const QString kNoProperty = QStringLiteral("la propriété n'existe pas");
const QString kReadOnly = QStringLiteral("la propriété est en lecture seule");
const QString kBadValue = QStringLiteral("valeur %1 incorrecte");
const QString kNoMethod = QStringLiteral("méthode %1 introuvable");
const QString kNoClass = QStringLiteral("classe %1 introuvable");
const QString kNoInherited = QStringLiteral("composant hérité %1 introuvable");
const QString kNoReference = QStringLiteral("composant %1 introuvable");
const QString kUnsupported = QStringLiteral("type de propriété %1 non pris en charge");

// Positions and sizes a form file may give: the 16-bit range of window coordinates, so that
// the geometry's sums and scalings of them stay far from overflow.
constexpr qint64 kMinCoordinate = -32768;
constexpr qint64 kMaxCoordinate = 32767;

// Judges by the last part of the name, so "Margins.Left" counts as Left. The name alone decides,
// which puts the Size of a font under the same limits as the Size of a control.
bool IsCoordinate(QStringView name)
{
    static const char *const names[] = {"Left", "Top", "Width", "Height", "ClientWidth", "ClientHeight", "Right", "Bottom",
                                        "MinWidth", "MinHeight", "MaxWidth", "MaxHeight", "Size", "BorderWidth", "ItemHeight"};
    const QStringView last = name.mid(name.lastIndexOf(u'.') + 1);
    for (const char *n : names)
        if (last.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A problem with one value: the caller adds where it happened.
struct TValueError {
    QString What;
};

QString ComponentLabel(rtl::TComponent *c)
{
    return c->Name().isEmpty() ? c->ClassName() : c->Name();
}

// An integral value stored in a type of that many bytes (enumerations, sets, TColor).
QVariant MakeIntegral(QMetaType type, qint64 value)
{
    // Keeps the low bytes without a range check: 300 stored in one byte becomes 44. A type of
    // another size gives an invalid variant, which callers can test for.
    const qsizetype size = type.sizeOf();
    if (size != 1 && size != 2 && size != 4 && size != 8)
        return {};
    unsigned char bytes[8] = {};
    std::memcpy(bytes, &value, std::size_t(size)); // little-endian: the low bytes first
    return QVariant(type, bytes);
}

// The counterpart of MakeIntegral. It goes by size alone and sign-extends, so a byte FF comes back
// as -1; an unsupported size gives 0.
qint64 ReadIntegral(const QVariant &v)
{
    const qsizetype size = v.metaType().sizeOf();
    qint64 value = 0;
    if (size == 1)
        value = *static_cast<const qint8 *>(v.constData());
    else if (size == 2)
        value = *static_cast<const qint16 *>(v.constData());
    else if (size == 4)
        value = *static_cast<const qint32 *>(v.constData());
    else if (size == 8)
        value = *static_cast<const qint64 *>(v.constData());
    return value;
}

// Sets min and max when it returns true and leaves them alone otherwise. Int accepts values up to
// the unsigned maximum, so that 4294967295 and -1 can both denote the same 32 bits; Convert folds
// them together.
bool IsIntegerType(QMetaType t, qint64 &min, qint64 &max)
{
    switch (t.id()) {
    case QMetaType::Int: min = std::numeric_limits<qint32>::min(); max = std::numeric_limits<quint32>::max(); return true;
    case QMetaType::UInt: min = 0; max = std::numeric_limits<quint32>::max(); return true;
    case QMetaType::Short: min = -32768; max = 32767; return true;
    case QMetaType::UShort: min = 0; max = 65535; return true;
    case QMetaType::SChar: case QMetaType::Char: min = -128; max = 127; return true;
    case QMetaType::UChar: min = 0; max = 255; return true;
    case QMetaType::LongLong: case QMetaType::Long: case QMetaType::ULongLong: case QMetaType::ULong:
        min = std::numeric_limits<qint64>::min(); max = std::numeric_limits<qint64>::max(); return true;
    default: return false;
    }
}

bool SameIdent(QStringView a, const char *b)
{
    return a.compare(QLatin1StringView(b), Qt::CaseInsensitive) == 0;
}

// A Qt enumerator takes precedence: when the property has one, the registered names are not
// consulted. An unknown name throws.
qint64 EnumValue(const TPublishedProperty &p, const QString &ident)
{
    if (p.Enum.isValid()) {
        for (int i = 0; i < p.Enum.keyCount(); ++i)
            if (SameIdent(ident, p.Enum.key(i)))
                return p.Enum.value(i);
    } else if (auto it = TheRegistry().enums.constFind(p.Type.id()); it != TheRegistry().enums.constEnd()) {
        for (const TIdentMapEntry &e : it->Idents)
            if (SameIdent(ident, e.Name))
                return e.Value;
    }
    throw TValueError{kBadValue.arg(ident)};
}

bool IsSetType(const TPublishedProperty &p)
{
    if (p.Enum.isValid())
        return p.Enum.isFlag();
    auto it = TheRegistry().enums.constFind(p.Type.id());
    return it != TheRegistry().enums.constEnd() && it->IsSet;
}

bool IsEnumType(const TPublishedProperty &p)
{
    return p.Enum.isValid() || TheRegistry().enums.contains(p.Type.id());
}

// The result points into the hash, so it must not be kept across a later registration. Null means
// the type was not registered as an object pointer.
const detail::TPointerOps *PointerOps(QMetaType t)
{
    auto it = TheRegistry().pointers.constFind(t.id());
    return it == TheRegistry().pointers.constEnd() ? nullptr : &*it;
}

// QVariant copies the value found at the address it is given, so it needs the address of a null
// pointer, not the null pointer itself.
QVariant NullPointer(QMetaType t)
{
    void *null = nullptr;
    return QVariant(t, &null);
}

// The QVariant of the property's type that the file's value stands for.
QVariant Convert(const TPublishedProperty &p, const TFormValue &v, const TMethodTable &methods)
{
    const QMetaType t = p.Type;
    const auto bad = [&]() -> TValueError { return TValueError{kBadValue.arg(v.ToText())}; };
    // The order of the tests matters. Types with named values come first, then plain integers,
    // then the basic Qt types; an identifier is taken as nil or as a method name when none of
    // these has claimed the type.
    if (IsEnumType(p)) {
        if (IsSetType(p)) {
            if (!v.IsSet())
                throw bad();
            // Names are joined bit by bit: [fsBold, fsItalic] is 1 | 2 = 3, and an empty set is 0.
            qint64 bits = 0;
            for (const QString &name : std::get<TFormSet>(v.Data).Names)
                bits |= EnumValue(p, name);
            return MakeIntegral(t, bits);
        }
        // A plain enumeration takes a name; a number is refused even if it matches an enumerator.
        if (!v.IsIdent())
            throw bad();
        return MakeIntegral(t, EnumValue(p, std::get<TFormIdent>(v.Data).Name));
    }
    // Types that accept both names and numbers. Either 32-bit reading of a number is allowed and
    // gives the same bits: 4294967295 ends up as -1.
    if (TIdentToInt identToInt = FindIdentToInt(t)) {
        int n = 0;
        if (v.IsIdent()) {
            if (!identToInt(std::get<TFormIdent>(v.Data).Name, n))
                throw bad();
        } else if (v.IsInteger()) {
            const qint64 big = std::get<qint64>(v.Data);
            if (big < std::numeric_limits<qint32>::min() || big > std::numeric_limits<quint32>::max())
                throw bad();
            n = qint32(quint32(big));
        } else {
            throw bad();
        }
        return MakeIntegral(t, n);
    }
    qint64 min = 0, max = 0;
    if (IsIntegerType(t, min, max)) {
        // The range is checked on the full 64-bit value, before anything is narrowed.
        if (!v.IsInteger() || std::get<qint64>(v.Data) < min || std::get<qint64>(v.Data) > max)
            throw bad();
        qint64 n = std::get<qint64>(v.Data);
        if (t.id() == QMetaType::Int)
            n = qint32(quint32(n)); // $FFFFFFFF reads as -1
        // The variant starts as qint64 and is converted so that the setter receives the property's
        // own type.
        QVariant out(n);
        out.convert(t);
        return out;
    }
    switch (t.id()) {
    case QMetaType::Bool:
        if (v.IsIdent()) {
            const QString &name = std::get<TFormIdent>(v.Data).Name;
            if (name.compare(u"True", Qt::CaseInsensitive) == 0)
                return true;
            if (name.compare(u"False", Qt::CaseInsensitive) == 0)
                return false;
        }
        throw bad();
    case QMetaType::Double:
    case QMetaType::Float: {
        // A whole number in the file is an integer value, so it has to be accepted here beside the
        // floats.
        double d = 0;
        if (v.IsFloat())
            d = std::get<double>(v.Data);
        else if (v.IsInteger())
            d = double(std::get<qint64>(v.Data));
        else
            throw bad();
        QVariant out(d);
        out.convert(t);
        return out;
    }
    case QMetaType::QString:
        if (!v.IsString())
            throw bad();
        return std::get<QString>(v.Data);
    case QMetaType::QChar:
        if (!v.IsString() || std::get<QString>(v.Data).size() != 1)
            throw bad();
        return QVariant::fromValue(std::get<QString>(v.Data).front());
    case QMetaType::QStringList: {
        if (!v.IsList())
            throw bad();
        QStringList list;
        // One element that is not a string rejects the whole list, and the message shows the list,
        // not the element.
        for (const TFormValue &item : std::get<TFormList>(v.Data)) {
            if (!item.IsString())
                throw bad();
            list.append(std::get<QString>(item.Data));
        }
        return list;
    }
    case QMetaType::QByteArray:
        if (!v.IsBinary())
            throw bad();
        return std::get<QByteArray>(v.Data);
    default:
        break;
    }
    if (v.IsIdent()) {
        const QString &name = std::get<TFormIdent>(v.Data).Name;
        // A registered pointer type gets a typed null; for other types, such as events, a
        // default-constructed value serves as nil.
        if (name.compare(u"nil", Qt::CaseInsensitive) == 0)
            return PointerOps(t) ? NullPointer(t) : QVariant(t);
        const QVariant method = methods.Find(name);
        if (!method.isValid())
            throw TValueError{kNoMethod.arg(name)};
        // The types must match exactly. A method with another signature is refused here, not
        // converted.
        if (method.metaType() != t)
            throw bad();
        return method;
    }
    // Reached when the type matched no case above and the value is not an identifier.
    throw TValueError{kUnsupported.arg(QString::fromLatin1(t.name()))};
}

class TFixupWatcher;

// A reference waiting for its target. It holds the path as text instead of a pointer to the
// sub-object, so ApplyFixup finds whatever object is there at the time. The component pointers are
// not owned.
struct TFixup {
    rtl::TComponent *Component = nullptr; // whose property (path) takes the reference
    QString Path;
    QString Module; // empty: the reading root, then any global root
    QString Target;
    int Line = 0;
    rtl::TComponent *Root = nullptr;
};

// State shared by the forms of the process: the named roots that references can reach, and the
// references still without a target. Neither list owns its components, so both rely on the watcher
// to remove the dead ones.
struct TGlobals {
    QList<rtl::TComponent *> roots;
    QList<TFixup> pending;
    TFixupWatcher *watcher = nullptr;
};

TGlobals &Globals()
{
    static TGlobals globals;
    return globals;
}

// Drops the waiting references and global roots of components being destroyed.
class TFixupWatcher : public rtl::TComponent {
public:
    void Notification(rtl::TComponent *component, rtl::TOperation operation) override
    {
        // Insertions are of no interest; removal has to clear the lists at once, before a later
        // lookup follows a dangling pointer.
        if (operation != rtl::opRemove)
            return;
        TGlobals &g = Globals();
        g.roots.removeAll(component);
        // An entry goes when either the component that would receive the reference or the root
        // used to resolve it is destroyed.
        g.pending.removeIf([component](const TFixup &f) { return f.Component == component || f.Root == component; });
    }
};

TFixupWatcher *Watcher()
{
    TGlobals &g = Globals();
    if (!g.watcher)
        g.watcher = new TFixupWatcher(); // lives as long as the process
    return g.watcher;
}

// The state of a single ReadForm call. Loaded holds the components being read, including the root
// and inherited ones; Created holds just those made by this call, which are the ones to destroy on
// failure.
struct TReadContext {
    rtl::TComponent *Root = nullptr;
    const TMethodTable *Methods = nullptr;
    QList<rtl::TComponent *> Created;
    QList<rtl::TComponent *> Loaded;
    QList<TFixup> Fixups;
    // Stays 0 when the file gives no value, and ReadForm then does not rescale. With 96 here and a
    // form at 144, ChangeScale is called with 144 and 96.
    int FilePixelsPerInch = 0;
};

// Design-time records of the form files that have no effect at run time.
bool IsDesignOnly(QStringView name)
{
    // Compared with the full property name as written, so a dotted path ending in one of these
    // names is still read.
    static const char *const names[] = {"DesignSize", "ExplicitLeft", "ExplicitTop", "ExplicitWidth",
                                        "ExplicitHeight", "TextHeight", "OldCreateOrder", "DesignerMasterStyle"};
    for (const char *n : names)
        if (SameIdent(name, n))
            return true;
    return false;
}

// Declared ahead because Apply and ReadItems call each other: an item's property can itself be a
// collection.
void ReadItems(TCollection *collection, const TFormCollection &items, rtl::TComponent *component, TReadContext &ctx);

// Writes one property (a dotted path from `object`, which `component` holds). A reference
// to a component is recorded under `fullPath` (from `component`), or refused without one.
void Apply(rtl::TPersistent *object, rtl::TComponent *component, QString path, const TFormValue &value, TReadContext &ctx,
           const QString &fullPath)
{
    // A registered table may publish a dotted name itself ("Margins.Left").
    TPublishedProperty p;
    // What is left of the path after the property that was found; empty when the whole path
    // matched.
    QString rest;
    if (auto *definer = dynamic_cast<IDefineProperties *>(object)) {
        // Properties the object defines itself come first, so they take precedence over a
        // published property of the same name. The filer is filled afresh for every property read.
        TFiler filer;
        definer->DefineProperties(filer);
        if (const auto *reader = filer.Find(path)) {
            (*reader)(value);
            return;
        }
    }
    // The whole path is tried before its first part. For "Font.Size" the lookup normally falls
    // back to "Font" and leaves "Size" in rest.
    if (!FindPublishedProperty(object, path, p)) {
        const qsizetype dot = path.indexOf(u'.');
        if (dot < 0 || !FindPublishedProperty(object, QStringView(path).left(dot), p))
            throw TValueError{kNoProperty};
        rest = path.mid(dot + 1);
    }
    // A reader registered for the type takes over completely. It is given the property's current
    // value and the remaining path and works on that object, so the property needs no setter.
    if (auto it = TheRegistry().readers.constFind(p.Type.id()); it != TheRegistry().readers.constEnd()) {
        (*it)(p.Get(object), rest, value);
        return;
    }
    if (p.Type.id() == QMetaType::QStringList && rest.compare(u"Strings", Qt::CaseInsensitive) == 0)
        rest.clear(); // a string list as the platform wrote it
    const detail::TPointerOps *ops = PointerOps(p.Type);
    if (!rest.isEmpty()) {
        // Paths lead through owned sub-objects such as a font, not through another component. If
        // ops is null so is sub, so the test below stops before it reads IsComponent.
        rtl::TPersistent *sub = ops ? ops->ToPersistent(p.Get(object)) : nullptr;
        if (!sub || ops->IsComponent)
            throw TValueError{kNoProperty};
        // The component and the full path are passed on unchanged, so that messages and recorded
        // references still start from the component.
        Apply(sub, component, rest, value, ctx, fullPath);
        return;
    }
    if (ops && value.IsCollection()) {
        // Items are read into the existing collection, so no setter is needed here either.
        auto *collection = dynamic_cast<TCollection *>(ops->ToPersistent(p.Get(object)));
        if (!collection)
            throw TValueError{kBadValue.arg(value.ToText())};
        ReadItems(collection, std::get<TFormCollection>(value.Data), component, ctx);
        return;
    }
    // A reference to a component is postponed, since its target may come later in the file. The
    // name nil needs no target and goes on to Convert.
    if (ops && ops->IsComponent && value.IsIdent() &&
        std::get<TFormIdent>(value.Data).Name.compare(u"nil", Qt::CaseInsensitive) != 0) {
        if (!p.Set)
            throw TValueError{kReadOnly};
        if (fullPath.isEmpty())
            throw TValueError{kUnsupported.arg(QStringLiteral("référence dans une collection"))};
        // Split at the last dot: "Data.Query1" gives module Data and target Query1, while "Edit1"
        // leaves the module empty.
        const QString name = std::get<TFormIdent>(value.Data).Name;
        const qsizetype dot = name.lastIndexOf(u'.');
        // Fixed up once every component of the file exists; the path is walked again then.
        ctx.Fixups.append({component, fullPath, dot < 0 ? QString() : name.left(dot), name.mid(dot + 1), value.Line, ctx.Root});
        return;
    }
    if (!p.Set)
        throw TValueError{kReadOnly};
    // Checked before the conversion because the property's own type may be wider: -40000 fits an
    // int but is refused as a position.
    if (value.IsInteger() && IsCoordinate(p.Name) &&
        (std::get<qint64>(value.Data) < kMinCoordinate || std::get<qint64>(value.Data) > kMaxCoordinate))
        throw TValueError{kBadValue.arg(value.ToText())};
    const QVariant converted = Convert(p, value, *ctx.Methods);
    // A setter that returns false is reported like a value that could not be converted.
    if (!p.Set(object, converted))
        throw TValueError{kBadValue.arg(value.ToText())};
}

// Sets one property, or records the reference it names for later.
void ReadProperty(rtl::TPersistent *object, rtl::TComponent *component, const TFormProperty &prop, TReadContext &ctx,
                  const QString &pathPrefix)
{
    // Adds the place to errors that lack one. An EReadError already carries its position and
    // passes unchanged; its handler must stay ahead of the general one, or the message would be
    // wrapped a second time. Exceptions raised by a setter get the line of the property.
    try {
        Apply(object, component, prop.Name, prop.Value, ctx, pathPrefix + prop.Name);
    } catch (const TValueError &e) {
        throw rtl::EReadError(kPropertyError.arg(ComponentLabel(component), pathPrefix + prop.Name).arg(prop.Line).arg(e.What));
    } catch (const rtl::EReadError &) {
        throw;
    } catch (const rtl::Exception &e) {
        throw rtl::EReadError(kPropertyError.arg(ComponentLabel(component), pathPrefix + prop.Name).arg(prop.Line).arg(e.Message()));
    }
}

void ReadItems(TCollection *collection, const TFormCollection &items, rtl::TComponent *component, TReadContext &ctx)
{
    // Must be matched by EndUpdate on both ways out, which is why the catch-all below calls it
    // before passing the error on.
    collection->BeginUpdate();
    try {
        // The items in the file replace those already present; they are not merged.
        collection->Clear();
        for (const TFormItem &item : items) {
            TCollectionItem *target = collection->Add();
            for (const TFormProperty &prop : item.Properties) {
                // Reports the line of the item's own property. Other exceptions pass through to
                // ReadProperty, which gives the line of the collection.
                try {
                    // no path leads back to an item, so it takes no references
                    Apply(target, component, prop.Name, prop.Value, ctx, QString());
                } catch (const TValueError &e) {
                    throw rtl::EReadError(kPropertyError.arg(ComponentLabel(component), prop.Name).arg(prop.Line).arg(e.What));
                }
            }
        }
    } catch (...) {
        collection->EndUpdate();
        throw;
    }
    collection->EndUpdate();
}

void ReadBody(rtl::TComponent *component, const TFormObject &node, TWinControl *parent, TReadContext &ctx);

void ReadChild(const TFormObject &node, TWinControl *parent, TReadContext &ctx)
{
    rtl::TComponent *child = nullptr;
    // An inherited node describes a component that must already exist under the root; it is looked
    // up by name and modified. Object and inline nodes both create a new one.
    if (node.Kind == TFormObjectKind::Inherited) {
        child = ctx.Root->FindComponent(node.Name);
        if (!child)
            throw rtl::EReadError(kObjectError.arg(node.Name).arg(node.Line).arg(kNoInherited.arg(node.Name)));
        child->BeginReading();
    } else {
        auto it = TheRegistry().classes.constFind(node.ClassName.toLower());
        if (it == TheRegistry().classes.constEnd())
            throw rtl::EReadError(kObjectError.arg(node.Name.isEmpty() ? node.ClassName : node.Name).arg(node.Line)
                                      .arg(kNoClass.arg(node.ClassName)));
        // The factory is given the root, not the enclosing component, so nested children can be
        // found from the root by name.
        child = (*it)(ctx.Root);
        // Recorded before the next step that can throw, so a failure from here on still destroys
        // it.
        ctx.Created.append(child);
        child->BeginReading();
        try {
            // A name may be rejected by the component; the message then gets the line of the
            // child, not that of the root.
            if (!node.Name.isEmpty())
                child->SetName(node.Name);
        } catch (const rtl::Exception &e) {
            throw rtl::EReadError(kObjectError.arg(node.Name).arg(node.Line).arg(e.Message()));
        }
    }
    ctx.Loaded.append(child);
    auto *control = dynamic_cast<TControl *>(child);
    // The parent is set before the properties are read, so positions and sizes go to a control
    // that is already in place. An inherited control that sits in the right parent is left alone.
    if (control && parent && control->Parent() != parent)
        control->SetParent(parent);
    auto *window = dynamic_cast<TWinControl *>(child);
    // A child that cannot contain controls passes on the parent it was given, so controls nested
    // below it end up in the nearest window.
    ReadBody(child, node, window ? window : parent, ctx);
}

void ReadBody(rtl::TComponent *component, const TFormObject &node, TWinControl *parent, TReadContext &ctx)
{
    // Properties come before children, so a container is set up by the time its contents are
    // created.
    for (const TFormProperty &prop : node.Properties) {
        if (IsDesignOnly(prop.Name))
            continue;
        // On the root this is the resolution the file was written for. It is kept for the scaling
        // at the end of ReadForm and not set as a property; values from 1 to 9600 are accepted.
        if (component == ctx.Root && prop.Name.compare(u"PixelsPerInch", Qt::CaseInsensitive) == 0) {
            if (!prop.Value.IsInteger() || std::get<qint64>(prop.Value.Data) <= 0 || std::get<qint64>(prop.Value.Data) > 9600)
                throw rtl::EReadError(kPropertyError.arg(ComponentLabel(component), prop.Name).arg(prop.Line)
                                          .arg(kBadValue.arg(prop.Value.ToText())));
            ctx.FilePixelsPerInch = int(std::get<qint64>(prop.Value.Data));
            continue;
        }
        ReadProperty(component, component, prop, ctx, QString());
    }
    for (const TFormObject &child : node.Children)
        ReadChild(child, parent, ctx);
}

// Returns null when the target does not exist yet. A plain name is sought among the root's
// components, then as the root itself, then among the global roots, so a local component hides a
// form of the same name.
rtl::TComponent *ResolveTarget(const TFixup &f)
{
    if (!f.Module.isEmpty()) {
        rtl::TComponent *module = FindGlobalComponent(f.Module);
        // The form being read is registered at the very end, so a reference that names its own
        // module would not find it among the global roots.
        if (!module && f.Root && f.Root->Name().compare(f.Module, Qt::CaseInsensitive) == 0)
            module = f.Root;
        return module ? module->FindComponent(f.Target) : nullptr;
    }
    if (f.Root) {
        if (rtl::TComponent *local = f.Root->FindComponent(f.Target))
            return local;
        if (f.Root->Name().compare(f.Target, Qt::CaseInsensitive) == 0)
            return f.Root;
    }
    return FindGlobalComponent(f.Target);
}

// Walks the path again and stores the reference; EReadError for a target of another class.
void ApplyFixup(const TFixup &f, rtl::TComponent *target)
{
    // Follows the same rule as Apply, whole path first and then its first part. If the path no
    // longer leads to an object, the reference is dropped without an error.
    rtl::TPersistent *object = f.Component;
    QString path = f.Path;
    TPublishedProperty p;
    while (!FindPublishedProperty(object, path, p)) {
        const qsizetype dot = path.indexOf(u'.');
        TPublishedProperty step;
        if (dot < 0 || !FindPublishedProperty(object, QStringView(path).left(dot), step))
            return;
        const detail::TPointerOps *ops = PointerOps(step.Type);
        object = ops ? ops->ToPersistent(step.Get(object)) : nullptr;
        if (!object)
            return;
        path = path.mid(dot + 1);
    }
    const detail::TPointerOps *ops = PointerOps(p.Type);
    // A target of the wrong class is expected to show up as an invalid variant, which raises the
    // error below.
    const QVariant ref = ops ? ops->FromComponent(target) : QVariant();
    if (!ref.isValid() || !p.Set(object, ref))
        throw rtl::EReadError(kPropertyError.arg(ComponentLabel(f.Component), f.Path).arg(f.Line)
                                  .arg(kBadValue.arg(f.Module.isEmpty() ? f.Target : f.Module + u'.' + f.Target)));
}

// Asks for notice of the destruction of both components an entry points to; without it the pending
// list would keep dangling pointers.
void WatchPending(const TFixup &f)
{
    f.Component->FreeNotification(Watcher());
    if (f.Root)
        f.Root->FreeNotification(Watcher());
}

void RetryPending()
{
    TGlobals &g = Globals();
    QList<TFixup> waiting;
    // The list is emptied first because entries still without a target are appended to it again
    // inside the loop, and appending to a list while walking it would invalidate the iteration.
    waiting.swap(g.pending);
    // The first error is kept and thrown after the loop. A reference that failed is not put back,
    // so it is reported once and not on every later registration.
    std::optional<rtl::EReadError> first;
    for (const TFixup &f : waiting) {
        rtl::TComponent *target = ResolveTarget(f);
        if (!target) {
            g.pending.append(f);
            continue;
        }
        // one bad reference must not cost the others theirs
        try {
            ApplyFixup(f, target);
        } catch (const rtl::EReadError &e) {
            if (!first)
                first = e;
        }
    }
    if (first)
        throw *first;
}

} // namespace

// --- registries

namespace detail {

void AddPublished(const char *className, bool (*is)(rtl::TPersistent *), TPublishedProperty property)
{
    auto &tables = TheRegistry().tables;
    // One table is kept per Is function; further properties of the same class join it instead of
    // making a second table.
    for (TPublishedTable &t : tables)
        if (t.Is == is) {
            t.Properties.append(std::move(property));
            return;
        }
    tables.append({className, is, {std::move(property)}});
}

void AddEventType(QMetaType type, bool (*isSet)(const QVariant &))
{
    // The function tells whether a handler is assigned; the dump uses it to print an event without
    // knowing its type.
    TheRegistry().events.insert(type.id(), isSet);
}

void AddPointerType(QMetaType pointerType, TPointerOps ops)
{
    TheRegistry().pointers.insert(pointerType.id(), ops);
}

void AddClass(const QString &name, TComponentFactory factory)
{
    // Stored in lower case, so lookups must lower the name too. Registering a name again replaces
    // its factory.
    TheRegistry().classes.insert(name.toLower(), std::move(factory));
}

// Ends in a throw whichever message is chosen.
void MissingComponent(rtl::TComponent *root, const QString &name, bool wrongClass)
{
    throw rtl::EReadError(wrongClass ? QStringLiteral("Le composant %1 de %2 n'est pas de la classe attendue").arg(name, ComponentLabel(root))
                                     : QStringLiteral("Composant %1 introuvable dans %2").arg(name, ComponentLabel(root)));
}

} // namespace detail

bool IsClassRegistered(const QString &name)
{
    EnsureStandardClasses();
    return TheRegistry().classes.contains(name.toLower());
}

void RegisterEnumIdents(QMetaType type, std::span<const TIdentMapEntry> idents, bool isSet)
{
    TEnumIdents e;
    e.Idents = QList<TIdentMapEntry>(idents.begin(), idents.end());
    e.IsSet = isSet;
    TheRegistry().enums.insert(type.id(), e);
}

void RegisterPropertyReader(QMetaType type, TPropertyReader reader)
{
    TheRegistry().readers.insert(type.id(), std::move(reader));
}

// Builds the list anew on each call: registered tables from the latest to the earliest, then the
// Qt properties. A name can occur more than once, and the first occurrence counts in
// FindPublishedProperty, so a later table hides an earlier one and both hide a Q_PROPERTY.
QList<TPublishedProperty> PublishedProperties(rtl::TPersistent *object)
{
    EnsureStandardClasses();
    QList<TPublishedProperty> out;
    const auto &tables = TheRegistry().tables;
    for (auto it = tables.crbegin(); it != tables.crend(); ++it)
        if (it->Is(object))
            out.append(it->Properties);
    const QMetaObject *meta = object->MetaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty mp = meta->property(i);
        TPublishedProperty p;
        p.Name = QString::fromLatin1(mp.name());
        p.Type = mp.metaType();
        // Qt receives the TPersistent pointer as the address of the whole object, so TPersistent
        // has to be the first base of a class that publishes properties this way.
        p.Get = [mp](rtl::TPersistent *o) { return mp.readOnGadget(o); };
        // A read-only property keeps an empty Set, which is what callers test before writing.
        if (mp.isWritable())
            p.Set = [mp](rtl::TPersistent *o, const QVariant &v) { return mp.writeOnGadget(o, v); };
        if (mp.isEnumType())
            p.Enum = mp.enumerator();
        out.append(std::move(p));
    }
    return out;
}

// Leaves the output untouched when nothing matches. The list is a fresh copy, so moving an entry
// out of it does not disturb the registry.
bool FindPublishedProperty(rtl::TPersistent *object, QStringView name, TPublishedProperty &property)
{
    for (TPublishedProperty &p : PublishedProperties(object))
        if (name.compare(p.Name, Qt::CaseInsensitive) == 0) {
            property = std::move(p);
            return true;
        }
    return false;
}

namespace {

bool IsIntegral(const TPublishedProperty &p)
{
    qint64 min = 0, max = 0;
    return p.Type == QMetaType::fromType<bool>() || IsIntegerType(p.Type, min, max) ||
           p.Type.flags().testFlag(QMetaType::IsEnumeration) || IsEnumType(p);
}

} // namespace

// Sets a property from a plain number and answers false where form reading would throw: no object,
// no such property, no setter or a type that is not integral. Numbers are not checked against the
// type's range, and for a Boolean a value other than 0 means true.
bool WritePublishedOrdinal(rtl::TPersistent *object, QStringView name, qint64 value)
{
    TPublishedProperty p;
    if (!object || !FindPublishedProperty(object, name, p) || !p.Set || !IsIntegral(p))
        return false;
    const QVariant v = p.Type == QMetaType::fromType<bool>() ? QVariant(value != 0) : MakeIntegral(p.Type, value);
    return v.isValid() && p.Set(object, v);
}

// Gives the object behind a pointer property, or null if the property is missing, is not a
// registered pointer type or is nil.
rtl::TPersistent *PublishedObject(rtl::TPersistent *object, QStringView name)
{
    TPublishedProperty p;
    if (!object || !FindPublishedProperty(object, name, p) || !p.Get)
        return nullptr;
    const detail::TPointerOps *ops = PointerOps(p.Type);
    return ops ? ops->ToPersistent(p.Get(object)) : nullptr;
}

void TFiler::DefineProperty(const QString &name, std::function<void(const TFormValue &)> reader)
{
    fProperties.append({name, std::move(reader)});
}

void TFiler::IgnoreProperties(std::span<const char *const> names)
{
    // The empty reader makes Apply treat these names as handled, so a file that contains them is
    // read without an unknown property error.
    for (const char *name : names)
        DefineProperty(QString::fromLatin1(name), [](const TFormValue &) {});
}

// The first definition of a name wins. The pointer is good while the filer lives and nothing more
// is defined in it; Apply uses it at once.
const std::function<void(const TFormValue &)> *TFiler::Find(QStringView name) const
{
    for (const auto &[n, reader] : fProperties)
        if (name.compare(n, Qt::CaseInsensitive) == 0)
            return &reader;
    return nullptr;
}

// --- reading

void ReadForm(rtl::TComponent *root, const TFormObject &tree, const TMethodTable &methods)
{
    EnsureStandardClasses();
    TReadContext ctx;
    ctx.Root = root;
    ctx.Methods = &methods;
    // Covers everything that can be undone. The root belongs to the caller: it is not destroyed on
    // failure and keeps the properties set so far.
    try {
        root->BeginReading();
        ctx.Loaded.append(root);
        if (!tree.Name.isEmpty() && root->Name().compare(tree.Name, Qt::CaseInsensitive) != 0)
            root->SetName(tree.Name);
        ReadBody(root, tree, dynamic_cast<TWinControl *>(root), ctx);
        // Reading ends for the whole tree before the first reference is stored, so setters of
        // references see components that are out of the reading state.
        for (rtl::TComponent *c : ctx.Loaded)
            c->EndReading();
        QList<TFixup> unresolved;
        for (const TFixup &f : ctx.Fixups) {
            // A target that is not found is no error at this point, as it may belong to a form
            // read later; a target of the wrong class is.
            if (rtl::TComponent *target = ResolveTarget(f))
                ApplyFixup(f, target);
            else
                unresolved.append(f);
        }
        ctx.Fixups = unresolved;
    } catch (...) {
        for (rtl::TComponent *c : ctx.Loaded)
            c->EndReading();
        // Newest first, so nested components go before the ones that contain them.
        for (qsizetype i = ctx.Created.size() - 1; i >= 0; --i) {
            rtl::TComponent *doomed = ctx.Created[i];
            rtl::FreeAndNil(doomed);
        }
        // Throws the current exception again to sort it by type: an EReadError keeps its message,
        // another rtl exception gets the root's name and line, and foreign exceptions pass as they
        // are.
        try {
            throw;
        } catch (const rtl::EReadError &) {
            throw;
        } catch (const rtl::Exception &e) {
            throw rtl::EReadError(kObjectError.arg(ComponentLabel(root)).arg(tree.Line).arg(e.Message()));
        }
    }
    // From here on nothing is rolled back. References are put on the pending list after the tree
    // was read successfully, so a failed read leaves none behind.
    for (const TFixup &f : ctx.Fixups) {
        WatchPending(f);
        Globals().pending.append(f);
    }
    // Runs after the references within the file have been set, so a component can use them in its
    // Loaded method.
    for (rtl::TComponent *c : ctx.Loaded)
        c->Loaded();
    // Sizes in the file are for its PixelsPerInch: brought once to the form's current DPI.
    if (auto *form = dynamic_cast<TCustomForm *>(root); form && form->Scaled() && ctx.FilePixelsPerInch > 0 &&
                                                        ctx.FilePixelsPerInch != form->CurrentPPI())
        form->ChangeScale(form->CurrentPPI(), ctx.FilePixelsPerInch, false);
    // Also retries the waiting references, including those just added. An error thrown here can
    // therefore concern a form that was read earlier.
    RegisterGlobalComponent(root);
}

void ReadFormText(rtl::TComponent *root, const QString &text, const TMethodTable &methods)
{
    ReadForm(root, ParseFormText(text), methods);
}

void ReadFormResource(rtl::TComponent *root, const QString &name, const TMethodTable &methods)
{
    QFile file(QStringLiteral(":/forms/") + name + QStringLiteral(".dfm"));
    // The exact name is tried first, and the folder is listed if that fails. Without a match the
    // file name stays as it was and opening it raises the error below.
    if (!file.exists()) {
        // resource names are case-blind, as the platform's were
        const QStringList entries = QDir(QStringLiteral(":/forms")).entryList(QDir::Files);
        for (const QString &entry : entries)
            if (entry.compare(name + QStringLiteral(".dfm"), Qt::CaseInsensitive) == 0)
                file.setFileName(QStringLiteral(":/forms/") + entry);
    }
    if (!file.open(QIODevice::ReadOnly))
        throw rtl::EReadError(QStringLiteral("Ressource %1 introuvable").arg(name));
    ReadForm(root, ParseFormData(file.readAll()), methods);
}

void InitForm(TCustomForm *form, const QString &name, const TMethodTable &methods)
{
    // OnCreate comes after reading, scaling and registration; if any of these throws, it is not
    // called.
    ReadFormResource(form, name, methods);
    if (form->OnCreate)
        form->OnCreate(form);
}

void RegisterGlobalComponent(rtl::TComponent *root)
{
    TGlobals &g = Globals();
    // Registering the same root twice adds no second entry, but the waiting references are retried
    // either way.
    if (!g.roots.contains(root)) {
        g.roots.append(root);
        root->FreeNotification(Watcher());
    }
    RetryPending();
}

void UnregisterGlobalComponent(rtl::TComponent *root)
{
    // Takes the root out of name lookups. Its own waiting references remain pending until they are
    // resolved or the component is destroyed.
    Globals().roots.removeAll(root);
}

rtl::TComponent *FindGlobalComponent(const QString &name)
{
    // Without this check an empty name would match the first unnamed root.
    if (name.isEmpty())
        return nullptr;
    for (rtl::TComponent *c : Globals().roots)
        if (c->Name().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

int PendingFixupCount()
{
    return int(Globals().pending.size());
}

// --- dump

namespace {

// Tests types in much the same order as Convert, so a value is shown in the form in which a file
// would name it. An unreadable value prints as a question mark.
QString ValueText(const TPublishedProperty &p, const QVariant &v)
{
    if (!v.isValid())
        return QStringLiteral("?");
    if (IsEnumType(p)) {
        const qint64 n = ReadIntegral(v);
        QStringList names;
        const auto add = [&](qint64 value, const char *key) {
            // In a set a constant is listed if all of its bits are present, and a zero constant is
            // left out: 5 prints as [fsBold, fsUnderline].
            if (IsSetType(p) ? (value && (n & value) == value) : n == value)
                names.append(QString::fromLatin1(key));
        };
        if (p.Enum.isValid())
            for (int i = 0; i < p.Enum.keyCount(); ++i)
                add(p.Enum.value(i), p.Enum.key(i));
        else
            for (const TIdentMapEntry &e : TheRegistry().enums.value(p.Type.id()).Idents)
                add(e.Value, e.Name);
        // Where several names share a value the first is shown; a value without a name prints as a
        // number.
        return IsSetType(p) ? u'[' + names.join(QStringLiteral(", ")) + u']' : names.value(0, QString::number(n));
    }
    if (TIntToIdent intToIdent = FindIntToIdent(p.Type)) {
        const int n = int(ReadIntegral(v));
        QString ident;
        return intToIdent(n, ident) ? ident : QString::number(n);
    }
    // A component is printed by owner and name and not entered, so references that form a circle
    // do no harm.
    if (const detail::TPointerOps *ops = PointerOps(p.Type); ops && ops->IsComponent) {
        auto *c = dynamic_cast<rtl::TComponent *>(ops->ToPersistent(v));
        if (!c)
            return QStringLiteral("nil");
        return c->Owner() ? ComponentLabel(c->Owner()) + u'.' + ComponentLabel(c) : ComponentLabel(c);
    }
    switch (v.metaType().id()) {
    case QMetaType::QString: return u'\'' + v.toString() + u'\'';
    case QMetaType::QStringList: return u'(' + v.toStringList().join(QStringLiteral(", ")) + u')';
    case QMetaType::QByteArray: return QString::fromLatin1(v.toByteArray().toHex());
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: break;
    }
    if (auto isSet = TheRegistry().events.value(p.Type.id()))
        return isSet(v) ? QStringLiteral("(méthode)") : QStringLiteral("nil");
    if (v.canConvert<QString>())
        return v.toString();
    return u'<' + QString::fromLatin1(p.Type.name()) + u'>';
}

void DumpObject(rtl::TPersistent *object, const QString &prefix, QStringList &lines, int depth)
{
    // Sub-objects can lead back to one another; the limit on depth ends such a chain.
    if (depth > 8)
        return;
    for (const TPublishedProperty &p : PublishedProperties(object)) {
        const QVariant v = p.Get(object);
        const detail::TPointerOps *ops = PointerOps(p.Type);
        if (ops && !ops->IsComponent) {
            rtl::TPersistent *sub = ops->ToPersistent(v);
            if (!sub) {
                lines.append(prefix + p.Name + QStringLiteral(" = nil"));
            } else if (auto *collection = dynamic_cast<TCollection *>(sub)) {
                // The count gets a line of its own, so an empty collection still shows up; items
                // follow under an index, as in "Columns[0].".
                lines.append(prefix + p.Name + QStringLiteral(".Count = ") + QString::number(collection->Count()));
                for (int i = 0; i < collection->Count(); ++i)
                    DumpObject(collection->Items(i), prefix + p.Name + QStringLiteral("[%1].").arg(i), lines, depth + 1);
            } else {
                DumpObject(sub, prefix + p.Name + u'.', lines, depth + 1);
            }
            continue;
        }
        // Comes after the sub-object branch, so it applies as long as this type is not registered
        // there as a plain object pointer.
        if (p.Type == QMetaType::fromType<rtl::TStrings *>()) {
            auto *strings = v.value<rtl::TStrings *>();
            lines.append(prefix + p.Name + QStringLiteral(" = (") + (strings ? strings->ToStringList().join(QStringLiteral(", ")) : QString()) + u')');
            continue;
        }
        lines.append(prefix + p.Name + QStringLiteral(" = ") + ValueText(p, v));
    }
}

void DumpTree(rtl::TComponent *c, QStringList &lines, int depth)
{
    // Properties start again at depth 0: nesting of sub-objects and nesting of components are
    // limited separately. The component is printed before the limit is tested, so the last level
    // appears without its children.
    DumpObject(c, ComponentLabel(c) + u'.', lines, 0);
    if (depth > 8)
        return;
    for (int i = 0; i < c->ComponentCount(); ++i)
        DumpTree(c->Components(i), lines, depth + 1);
}

} // namespace

QString DumpComponent(rtl::TComponent *root)
{
    QStringList lines;
    DumpTree(root, lines, 0);
    return lines.join(u'\n');
}

} // namespace vcl
