/*
 * Writes described objects, records and arrays as JSON, and holds the rules for names,
 * enumerations, dates and GUIDs that the reader shares. TReglagesJSON works out a plan of fields
 * per type and TJsonSerialiseur a rule per type; both are cached. The nested Ecriture walks a
 * value recursively and sends each piece to its output, a TJSONWriter for text or a TJSONBuilder
 * for a tree, so both results follow the same path. The serialiser also holds the set of objects
 * already written and the stack of those being written, which stop repeats and cycles. Both are
 * reset when a walk starts, so one serialiser can run just one walk at a time.
 */
#include "foundation/GlobalJson.Serialiseur.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/RestJson.h"

#include <algorithm>
#include <cmath>

using namespace rtl;

namespace {

// Functions, not constants: annotations are built while descriptions register before main.
QString kJSONIgnore() { return QStringLiteral("GlobalJson.Serialiseur.JSONIgnore"); }
QString kJSONNom() { return QStringLiteral("GlobalJson.Serialiseur.JSONNom"); }
QString kJSONEnumeration() { return QStringLiteral("GlobalJson.Serialiseur.JSONEnumeration"); }
// The mapping annotations are recognised by these full names, compared as text; another spelling
// would simply not match.
QString kAureliusID() { return QStringLiteral("Aurelius.Mapping.Attributes.ID"); }
QString kAureliusVersion() { return QStringLiteral("Aurelius.Mapping.Attributes.Version"); }
QString kAureliusVersionAttribute() { return QStringLiteral("Aurelius.Mapping.Attributes.VersionAttribute"); }
QString kAureliusEnumeration() { return QStringLiteral("Aurelius.Mapping.Attributes.Enumeration"); }

// The enumeration mode of a type and its mapped texts (nullptr when none apply).
TTypeEnumerationJSON EnumerationMode(const TTypeInfo *type, QStringList &mapped, bool &hasMapped)
{
    // hasMapped tells that a list of texts was found, not that it has entries: an empty list still
    // sets it. The first annotation of each sort counts.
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
    // An explicit JSONEnumeration outranks the mapped texts, though these are still handed back.
    // Without it, a non-empty mapped list selects the mapped texts, and otherwise the
    // enumeration's own names are used.
    if (jsonEnum)
        return TTypeEnumerationJSON(jsonEnum->Value(u"TypeEnumerationJSON").toInt());
    return hasMapped && !mapped.isEmpty() ? TTypeEnumerationJSON::Valeur_Aurelius : TTypeEnumerationJSON::Nom_Enum;
}

QString FloatText(double value)
{
    const TFormatSettings &dot = JsonNumberSettings();
    QString text = std::fabs(value) >= 1.7976931348623151E308 ? FloatToStrF(value, TFloatFormat::ffGeneral, 17, 0, dot)
                                                              : FloatToStr(value, dot);
    // A whole value keeps the look of a decimal number: "3" becomes "3.0". A text with an exponent
    // is left alone, since ".0" after the exponent would not be valid JSON.
    if (!text.contains(u'.') && !text.contains(u'E'))
        text += QStringLiteral(".0");
    return text;
}

QString CurrencyText(qint64 scaled)
{
    const TFormatSettings &dot = JsonNumberSettings();
    QString text = CurrToStr(Currency::FromRaw(scaled), dot);
    // As in FloatText, "5" becomes "5.0"; no exponent is looked for here.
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
    // The mode is stored as an int, which EnumerationMode casts back, so both sides must agree on
    // the key "TypeEnumerationJSON".
    return TAnnotation(QStringLiteral("JSONEnumeration"), kJSONEnumeration(),
                       {{QStringLiteral("TypeEnumerationJSON"), int(type)}});
}

// Gives the key used for both writing and reading, so a change here alters what existing JSON
// texts match. A naming annotation comes first, then the field's own name.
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
        // The first naming annotation ends the search even when its name is empty; the field's own
        // name is then used.
        break;
    }
    // Fields of a class lose a leading capital F, so "FNom" gives "Nom"; fields of a record keep
    // their name whole.
    if (field.DeclaringType && field.DeclaringType->Kind == TTypeKind::Class && field.Name.startsWith(u'F'))
        return field.Name.mid(1);
    return field.Name;
}

// In types whose name starts with "TTableID", the identity and version fields are recognised by
// name, without an annotation. JSONIgnore applies whatever the two settings say.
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
    // Ordinals beyond the mapped list fall back on the enumeration's names: with two mapped texts,
    // ordinal 2 gives EnumNames[2]. Beyond both lists the result is empty.
    if (EnumerationMode(type, mapped, hasMapped) == TTypeEnumerationJSON::Valeur_Aurelius && hasMapped &&
        ordinal < mapped.size())
        return mapped[ordinal];
    return ordinal < type->EnumNames.size() ? type->EnumNames[ordinal] : QString();
}

// The comparison is exact, including case, and -1 means not found; the reader turns that into an
// exception. In mapped mode just the mapped texts are searched.
int ValeurEnumeration(const TTypeInfo *type, const QString &text)
{
    QStringList mapped;
    bool hasMapped;
    if (EnumerationMode(type, mapped, hasMapped) == TTypeEnumerationJSON::Valeur_Aurelius && hasMapped)
        return int(mapped.indexOf(text));
    // The names are indexed by the ordinal itself, so MinValue to MaxValue must lie within
    // EnumNames.
    for (int i = type->MinValue; i <= type->MaxValue; ++i)
        if (type->EnumNames[i] == text)
            return i;
    return -1;
}

QString DateVersTexteJSON(TDateTime date, TFormatDateJSON format)
{
    switch (format) {
    // The true and false flags here mirror those in TexteJSONVersDate; a format needs the same
    // flag both ways for a date to come back unchanged.
    case TFormatDateJSON::ISO8601: return DateToISO8601(date, true);
    case TFormatDateJSON::ISO8601_AvecFuseauHoraire: return DateToISO8601(date, false);
    case TFormatDateJSON::Unix: return QString::number(DateTimeToUnix(date, true));
    case TFormatDateJSON::Concatener: {
        Word y, m, d, h, n, s, ms;
        DecodeDateTime(date, y, m, d, h, n, s, ms);
        // Fourteen digits without separators, milliseconds dropped: 5 March 2024 at 07:08:09 gives
        // "20240305070809".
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
        // The pieces are cut at fixed positions: four digits of year from 0, then pairs at 4, 6,
        // 8, 10 and 12. In "20240305070809" the pair at 8 is the hour, 07. The milliseconds come
        // back as 0.
        return EncodeDateTime(StrToInt(text.mid(0, 4)), StrToInt(text.mid(4, 2)), StrToInt(text.mid(6, 2)),
                              StrToInt(text.mid(8, 2)), StrToInt(text.mid(10, 2)), StrToInt(text.mid(12, 2)), 0);
    }
    return 0;
}

namespace {

// 32 digits and 4 dashes. The buffers of this size have no room for a closing zero, so their
// length must be passed along with them.
constexpr qsizetype kGUIDLength = 36;

// The GUID text at `out`, without a Qt string in between: objects of a delivery list each
// carry one.
void PutGUID(char16_t *out, const QUuid &guid)
{
    static const char16_t hex[] = u"0123456789ABCDEF";
    // Digits go out from the highest down and keep their leading zeros: with 4 digits the shifts
    // are 12, 8, 4 and 0, so 0x1A gives "001A". The pointer is captured by reference, so each call
    // continues where the last one stopped.
    const auto put = [&out](std::uint64_t value, int digits) {
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
            *out++ = hex[(value >> shift) & 15];
    };
    put(guid.data1, 8);
    *out++ = u'-';
    put(guid.data2, 4);
    *out++ = u'-';
    put(guid.data3, 4);
    *out++ = u'-';
    // The dash after two bytes splits the last eight into groups of 4 and 12 digits.
    for (int i = 0; i < 8; ++i) {
        if (i == 2)
            *out++ = u'-';
        put(guid.data4[i], 2);
    }
}

} // namespace

QString GUIDVersTexteJSON(const QUuid &guid)
{
    char16_t text[kGUIDLength];
    PutGUID(text, guid);
    // The string copies the characters, so the local buffer need not outlive the call.
    return QString(reinterpret_cast<const QChar *>(text), kGUIDLength);
}

namespace GlobalJsonDetail {

// Dates are stored as floats and told apart by these three type names alone; a float type with
// another name is written and read as a number.
bool IsDateType(const TTypeInfo *type)
{
    return type->Kind == TTypeKind::Float && (type->Name == u"TDateTime" || type->Name == u"TDate" || type->Name == u"TTime");
}

bool IsGenericOf(const TTypeInfo *type, QStringView word)
{
    if (type->Kind != TTypeKind::Record)
        return false;
    // The word and "<", at the start or after a ".".
    const QStringView name(type->Name);
    // An occurrence inside a longer name is passed over and the search goes on: for "Proxy",
    // "Unit.Proxy<TX>" matches and "TProxy<TX>" does not.
    for (qsizetype at = name.indexOf(word); at >= 0; at = name.indexOf(word, at + 1)) {
        const qsizetype after = at + word.size();
        if ((at == 0 || name[at - 1] == u'.') && after < name.size() && name[after] == u'<')
            return true;
    }
    return false;
}

const TTypeInfo *GenericElementType(const TTypeInfo *type)
{
    // Taking the first "<" and the last ">" keeps a nested argument whole: "TList<Nullable<TX>>"
    // gives "Nullable<TX>".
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
    if (a == b) // the usual case, compared many at a time
        return true;
    // Just A to Z are folded, by adding 32 ("A" is 65, "a" is 97). Accented letters must be
    // identical, so "É" and "é" differ.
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
    // The cached plans hold skip decisions made with the old value, so they must be rebuilt.
    // References returned by PlanFor end here; do not change a setting during a walk.
    fPlans.clear();
}

void TReglagesJSON::SetIgnorer_Version_Table_Aurelius(bool value)
{
    fIgnorer_Version_Table_Aurelius = value;
    // Dropped for the same reason as above: Skip depends on this setting too.
    fPlans.clear();
}

// The plan is built at the first request for a type and kept until a setting changes. Callers hold
// the returned reference while nested types add plans of their own, so fPlans must be a container
// whose insertions leave references valid.
const TReglagesJSON::Plan &TReglagesJSON::PlanFor(const TTypeInfo *type)
{
    auto it = fPlans.find(type);
    if (it != fPlans.end())
        return it->second;
    Plan plan;
    for (const TFieldPath &path : AllFields(type)) {
        const TTypeInfo *t = path.Field->Type;
        // A wrapper must have exactly two fields, the flag first and the value second, because the
        // reader is given them by position.
        const bool wrapper = (IsGenericOf(t, u"Nullable") || IsGenericOf(t, u"Proxy")) && t->Fields.size() == 2 &&
                             GenericElementType(t) != nullptr;
        QString key = NomJSONChamp(*path.Field);
        // Compared without regard to case, as the reader does. A later field with the same key
        // stays in the plan and is still written, but is not the one that reading fills.
        const bool first =
            std::none_of(plan.begin(), plan.end(), [&](const FieldPlan &f) { return EqualsAsciiNoCase(f.Key, key); });
        plan.push_back({path, std::move(key),
                        ChampAIgnorer(*path.Field, fIgnorer_ID_Table_Aurelius, fIgnorer_Version_Table_Aurelius),
                        wrapper ? &t->Fields[0] : nullptr, wrapper ? &t->Fields[1] : nullptr, first});
    }
    return fPlans.emplace(type, std::move(plan)).first->second;
}

// --- TJsonSerialiseur ---------------------------------------------------------------------

// Each step writes one value and says so, or writes nothing and says so before any output:
// callers then put null in its place (pairs, arrays) or leave it out (list items).
template <class Out> class TJsonSerialiseur::Ecriture {
public:
    Ecriture(TJsonSerialiseur &owner, Out &out) : fOwner(owner), fOut(out)
    {
        owner.fElementsSerialises.clear();
        owner.fAncestors.clear();
    }

    bool Element(const void *element, const TTypeInfo *type)
    {
        if (type->Kind == TTypeKind::Class)
            return element && Objet(type->ClassType()->ClassOps.Actual(const_cast<void *>(element)));
        return Valeur(const_cast<void *>(element), type);
    }

    bool Objet(TObjectRef object)
    {
        if (!object)
            return false;
        // The set remembers the objects written so far, so that Champs can leave out repeats; the
        // stack holds just the chain from the root down to this object, to detect cycles.
        fOwner.fElementsSerialises.insert(object.Object);
        fOwner.fAncestors.push_back(object.Object);
        // The destructor removes the entry on each way out, exceptions included, so the stack
        // keeps step with the recursion.
        struct Pop {
            std::vector<const void *> &stack;
            ~Pop() { stack.pop_back(); }
        } pop{fOwner.fAncestors};
        // A class based on a list is written as a bare array of its items; fields it adds to the
        // list do not appear.
        if (const TTypeInfo *listClass = fOwner.RegleDe(object.Class).ClasseListe) {
            Liste(object, listClass);
            return true;
        }
        return Champs(object.Object, object.Class);
    }

private:
    bool IsAncestor(const void *object) const
    {
        for (const void *a : fOwner.fAncestors)
            if (a == object)
                return true;
        return false;
    }

    void OuNull(bool written)
    {
        if (!written)
            fOut.Null();
    }

    bool Valeur(void *value, const TTypeInfo *type)
    {
        switch (type->Kind) {
        case TTypeKind::Integer: fOut.Number(GetOrdinal(type, value)); return true;
        case TTypeKind::Int64:
            // Read as unsigned, since a value above 9223372036854775807 would otherwise come out
            // negative.
            if (type->Unsigned)
                fOut.Number(*static_cast<const quint64 *>(value));
            else
                fOut.Number(qint64(*static_cast<const qint64 *>(value)));
            return true;
        case TTypeKind::Float: {
            const double number = double(GetFloat(type, value));
            if (IsDateType(type)) {
                // A zero date counts as no date. On reading, null leaves the field as it was
                // rather than setting it to zero.
                if (number == 0)
                    fOut.Null();
                else
                    fOut.String(DateVersTexteJSON(number, fOwner.fFormatDateJSON));
            } else if (!std::isfinite(number)) {
                // NaN and infinities have no JSON number form.
                fOut.Null();
            } else {
                fOut.Number(QStringView(FloatText(number)));
            }
            return true;
        }
        case TTypeKind::Currency: fOut.Number(QStringView(CurrencyText(type->GetScaled(value)))); return true;
        case TTypeKind::String: fOut.String(*static_cast<const QString *>(value)); return true;
        case TTypeKind::Enumeration: {
            const qint64 ordinal = GetOrdinal(type, value);
            if (type->IsEnumBoolean()) {
                fOut.Bool(ordinal != 0);
            } else {
                static const QString none;
                const QStringList &texts = fOwner.RegleDe(type).Textes;
                // An ordinal outside the texts is written as an empty string, which the reader
                // skips for an enumeration. The static string lets both branches be references, so
                // no text is copied.
                fOut.String(ordinal >= 0 && ordinal < texts.size() ? texts[ordinal] : none);
            }
            return true;
        }
        case TTypeKind::StaticArray:
        case TTypeKind::DynArray: {
            const bool isStatic = type->Kind == TTypeKind::StaticArray;
            const int count = isStatic ? type->ElementCount : type->ArrayOps.Length(value);
            const TTypeInfo *elementType = type->ElementType;
            fOut.BeginArray();
            for (int i = 0; i < count; ++i) {
                // Elements of a static array lie ElementSize bytes apart: with 8 bytes, element 3
                // starts at offset 24. The index is widened before the multiplication so that a
                // large array does not overflow an int.
                void *element = isStatic ? static_cast<char *>(value) + std::ptrdiff_t(i) * type->ElementSize
                                         : type->ArrayOps.Element(value, i);
                // Positions are kept: an element without value stands as null.
                if (elementType->Kind == TTypeKind::Class) {
                    const TObjectRef ref = elementType->RefOps.Get(element);
                    // Just ancestors are refused here, so an object that occurs twice in an array
                    // is written twice. The order of the tests matters: Objet must not start on an
                    // ancestor, or the recursion would not end.
                    OuNull(ref && !IsAncestor(ref.Object) && Objet(ref));
                } else {
                    OuNull(Valeur(element, elementType));
                }
            }
            fOut.EndArray();
            return true;
        }
        case TTypeKind::Record: {
            if (type->IsGUID()) {
                const QUuid &guid = *static_cast<const QUuid *>(value);
                if (guid.isNull()) {
                    fOut.Null();
                } else {
                    char16_t text[kGUIDLength];
                    PutGUID(text, guid);
                    fOut.String(QStringView(text, kGUIDLength));
                }
                return true;
            }
            if (fOwner.RegleDe(type).Enveloppe) {
                // Fields: the flag (FHasValue or FLoaded), then FValue.
                const TField &flag = type->Fields[0];
                const TField &inner = type->Fields[1];
                // With the flag unset the inner value is not read at all.
                if (GetOrdinal(flag.Type, flag.AddressIn(value)) == 0) {
                    fOut.Null();
                    return true;
                }
                void *innerValue = inner.AddressIn(value);
                if (inner.Type->Kind == TTypeKind::Class) {
                    const TObjectRef ref = inner.Type->RefOps.Get(innerValue);
                    // A missing object or an ancestor gives false with nothing written yet, so the
                    // caller can put null in its place.
                    return ref && !IsAncestor(ref.Object) && Objet(ref);
                }
                return Valeur(innerValue, inner.Type);
            }
            return Champs(value, type);
        }
        case TTypeKind::Class: return Objet(type->RefOps.Get(value));
        default: return false;
        }
    }

    void Liste(TObjectRef object, const TTypeInfo *listClass)
    {
        const TTypeInfo *element = GenericElementType(listClass);
        if (!element)
            throw Exception(QStringLiteral("TJSONSerialiseur : Type générique enfant non trouvé"));
        // Both checks come before BeginArray, so an unsupported list raises before it has written
        // any output of its own. Lists of simple values or records are refused; dynamic arrays can
        // hold those.
        if (element->Kind != TTypeKind::Class)
            throw Exception(QStringLiteral("TJSONSerialiseur : Type non gérer dans un TList ou TObjectList"));
        fOut.BeginArray();
        if (listClass->ListOps) {
            const TListOps &ops = *listClass->ListOps;
            // The object may be of a class derived from the list, so its list part is located
            // before Count and Slot are used.
            void *list = UpcastTo(object.Class, listClass, object.Object);
            const int count = ops.Count(list);
            for (int i = 0; i < count; ++i) {
                const TObjectRef item = ops.SlotType->RefOps.Get(ops.Slot(list, i));
                // Missing items and ancestors are left out, so the JSON array can be shorter than
                // the list, unlike an array in Valeur, which keeps the positions with null.
                if (!item || IsAncestor(item.Object))
                    continue;
                // Each item is converted as on its own, with an empty visited set.
                fOwner.fElementsSerialises.clear();
                // Items that share an object therefore each write it in full. The ancestor stack
                // is not cleared and still stops cycles. An item without described fields returns
                // false and adds nothing.
                Objet(item);
            }
        }
        fOut.EndArray();
    }

    bool Champs(void *value, const TTypeInfo *type)
    {
        const Plan &plan = fOwner.PlanFor(type);
        // False must be returned before BeginObject, as the caller may then write null. A plan
        // whose fields are all skipped is not empty and gives "{}".
        if (plan.empty())
            return false;
        fOut.BeginObject();
        for (const FieldPlan &f : plan) {
            if (f.Skip)
                continue;
            void *address = AddressOf(type, value, f.Path);
            const TTypeInfo *fieldType = f.Path.Field->Type;
            if (fieldType->Kind == TTypeKind::Class) {
                const TObjectRef ref = fieldType->RefOps.Get(address);
                // Tested before the key goes out, because a key once written needs a value. A
                // repeated object or an ancestor loses its whole pair, while an unset reference
                // keeps its key with null.
                if (ref && (fOwner.fElementsSerialises.count(ref.Object) || IsAncestor(ref.Object)))
                    continue;
                fOut.Key(f.Key);
                OuNull(Objet(ref));
            } else {
                fOut.Key(f.Key);
                OuNull(Valeur(address, fieldType));
            }
        }
        fOut.EndObject();
        return true;
    }

    TJsonSerialiseur &fOwner;
    Out &fOut;
};

// Works out once per type what Ecriture would otherwise search for at each value: whether a record
// is a wrapper, which list class a class is based on, and the texts of an enumeration.
const TJsonSerialiseur::Regle &TJsonSerialiseur::RegleDe(const TTypeInfo *type)
{
    auto it = fRegles.find(type);
    if (it != fRegles.end())
        return it->second;
    Regle r;
    switch (type->Kind) {
    case TTypeKind::Record: r.Enveloppe = IsGenericOf(type, u"Nullable") || IsGenericOf(type, u"Proxy"); break;
    case TTypeKind::Class: r.ClasseListe = ListClassOf(type); break;
    case TTypeKind::Enumeration: {
        QStringList mapped;
        bool hasMapped;
        // Called just for the mapped list, whose length the loop below needs; TexteEnumeration
        // settles the mode itself.
        EnumerationMode(type, mapped, hasMapped);
        // Runs to the longer of the two lists: with three names and five mapped texts, five
        // entries are stored. Position i must stay the text of ordinal i, as Valeur indexes by
        // ordinal.
        for (qsizetype i = 0; i < type->EnumNames.size() || i < mapped.size(); ++i)
            r.Textes.append(TexteEnumeration(type, int(i)));
        break;
    }
    default: break;
    }
    return fRegles.emplace(type, std::move(r)).first->second;
}

// Runs one walk into a fresh string. The caller passes in which step to start from, so elements
// and objects share the set-up and the ending.
template <class Walk> QString TJsonSerialiseur::Texte(Walk walk)
{
    QString text;
    TJSONWriter out(text);
    Ecriture<TJSONWriter> ecriture(*this, out);
    walk(ecriture);
    // Finish comes before the string is trimmed and returned, so the writer has ended its output
    // by then.
    out.Finish();
    // The writer grows its room twice at a time: what is kept is given back.
    text.squeeze();
    return text;
}

std::optional<TJSONValue> TJsonSerialiseur::ElementVersJSON(const void *element, const TTypeInfo *type)
{
    TJSONBuilder out;
    // The step's true or false is not passed on; the caller sees just what Take returns.
    Ecriture<TJSONBuilder>(*this, out).Element(element, type);
    return out.Take();
}

QString TJsonSerialiseur::ElementVersJSONString(const void *element, const TTypeInfo *type)
{
    return Texte([&](Ecriture<TJSONWriter> &walk) { walk.Element(element, type); });
}

std::optional<TJSONValue> TJsonSerialiseur::ObjetVersJSON(TObjectRef object)
{
    TJSONBuilder out;
    Ecriture<TJSONBuilder>(*this, out).Objet(object);
    return out.Take();
}

QString TJsonSerialiseur::ObjetVersJSONString(TObjectRef object)
{
    // A walk that writes nothing, as for an empty reference, is not reported separately; the text
    // is what the writer leaves after Finish.
    return Texte([&](Ecriture<TJSONWriter> &walk) { walk.Objet(object); });
}
