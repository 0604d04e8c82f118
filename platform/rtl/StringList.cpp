/*
 * Keeps ordered lists of strings, each with an optional object pointer, and converts them to and
 * from plain text, delimited text, name/value lines and encoded files. TStrings builds these
 * operations on a few primitives such as Get, Count, Insert and Delete; TStringList stores the
 * items in fItems and adds sorting, duplicate handling and change events. While a list is sorted
 * its order must follow CompareStrings, because Find searches by halving. Bulk operations run
 * between BeginUpdate and EndUpdate, so that listeners hear of one change instead of one per line.
 */
#include "platform/rtl/StringList.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <numeric>

namespace rtl {

namespace {

int Sign(int c) { return c < 0 ? -1 : c > 0 ? 1 : 0; }

// One collator per thread: ICU collators are not meant to be shared while in use.
const QCollator &Collator(bool caseSensitive)
{
    // The locale is fixed rather than taken from the system, so the sort order does not shift with
    // the user's settings.
    thread_local const QCollator blind = [] {
        QCollator c(QLocale(QLocale::French, QLocale::France));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    thread_local const QCollator exact = [] {
        QCollator c(QLocale(QLocale::French, QLocale::France));
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    return caseSensitive ? exact : blind;
}

// NUL is left out here; JoinDelimited tests for it separately because it needs quotes in strict
// mode too.
bool IsBlank(QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; }

} // namespace

// Returns 0 exactly when the texts match without regard to case, even if the collator calls other
// pairs equal. Find and the duplicate check take that 0 to mean "same string".
int AnsiCompareText(const QString &a, const QString &b)
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    if (folded == 0)
        return 0;
    const int c = Collator(false).compare(a, b);
    // The collation ignores some characters; the folded order then keeps equality exact.
    return c != 0 ? Sign(c) : Sign(folded);
}

int AnsiCompareStr(const QString &a, const QString &b)
{
    const int binary = a.compare(b);
    if (binary == 0)
        return 0;
    const int c = Collator(true).compare(a, b);
    return c != 0 ? Sign(c) : Sign(binary);
}

bool AnsiSameText(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// ---------------------------------------------------------------- TStrings

void TStrings::Error(const QString &format, int index) const
{
    // The index is filled in only when the message has a place for it, since QString::arg warns
    // when no marker is left.
    throw EStringListError(format.contains(QLatin1String("%1")) ? format.arg(index) : format);
}

// The limit is exclusive: reading passes Count(), while inserting passes Count() + 1 so that the
// position just after the last item is accepted.
void TStrings::CheckIndex(int index, int limit) const
{
    if (index < 0 || index >= limit)
        Error(texts::ListIndexError, index);
}

// Generic replacement for lists that have only Delete and Insert. The object is fetched before the
// delete, which would lose it, and is put back with the new string.
void TStrings::Put(int index, const QString &s)
{
    BeginUpdate();
    void *object = GetObject(index);
    Delete(index);
    InsertObject(index, s, object);
    EndUpdate();
}

// A list that stores no objects can keep these two defaults: reads give null and writes are
// dropped.
void *TStrings::GetObject(int index) const { return nullptr; }

void TStrings::PutObject(int index, void *object) {}

int TStrings::Add(const QString &s)
{
    const int index = Count();
    Insert(index, s);
    return index;
}

int TStrings::AddObject(const QString &s, void *object)
{
    const int index = Add(s);
    PutObject(index, object);
    return index;
}

void TStrings::InsertObject(int index, const QString &s, void *object)
{
    Insert(index, s);
    PutObject(index, object);
}

// The first item's string and object are saved before they are overwritten. Put leaves the count
// unchanged, so index2 still names the same item afterwards.
void TStrings::Exchange(int index1, int index2)
{
    BeginUpdate();
    const QString s1 = Get(index1);
    void *o1 = GetObject(index1);
    Put(index1, Get(index2));
    PutObject(index1, GetObject(index2));
    Put(index2, s1);
    PutObject(index2, o1);
    EndUpdate();
}

// The new index is the item's final place, counted after its removal: moving 0 to 2 in A, B, C
// leaves B, C, then inserts at 2 and gives B, C, A.
void TStrings::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    BeginUpdate();
    const QString s = Get(curIndex);
    void *object = GetObject(curIndex);
    Delete(curIndex);
    InsertObject(newIndex, s, object);
    EndUpdate();
}

int TStrings::IndexOf(const QString &s) const
{
    for (int i = 0; i < Count(); ++i)
        if (CompareStrings(Get(i), s) == 0)
            return i;
    return -1;
}

// Finds the first line whose part before the first separator matches under CompareStrings, so the
// list's case rule applies to names too. Lines without a separator are skipped.
int TStrings::IndexOfName(const QString &name) const
{
    for (int i = 0; i < Count(); ++i) {
        const QString s = Get(i);
        const qsizetype p = s.indexOf(NameValueSeparator);
        if (p >= 0 && CompareStrings(s.left(p), name) == 0)
            return i;
    }
    return -1;
}

// Compares addresses only; passing null finds the first item that has no object.
int TStrings::IndexOfObject(const void *object) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetObject(i) == object)
            return i;
    return -1;
}

QString TStrings::Names(int index) const
{
    const QString s = Get(index);
    const qsizetype p = s.indexOf(NameValueSeparator);
    return p >= 0 ? s.left(p) : QString();
}

// Only the first separator splits the line: with '=' as separator, "a=b=c" has the name "a" and
// the value "b=c".
QString TStrings::ValueFromIndex(int index) const
{
    const QString s = Get(index);
    const qsizetype p = s.indexOf(NameValueSeparator);
    return p >= 0 ? s.mid(p + 1) : QString();
}

QString TStrings::Values(const QString &name) const
{
    const int i = IndexOfName(name);
    return i >= 0 ? ValueFromIndex(i) : QString();
}

// An empty value removes the line, so a name is never stored here with nothing after it. Only the
// first line with that name is touched. Replacing goes through Put, which a sorted TStringList
// refuses.
void TStrings::SetValues(const QString &name, const QString &value)
{
    const int i = IndexOfName(name);
    if (value.isEmpty()) {
        if (i >= 0)
            Delete(i);
    } else if (i < 0) {
        Add(name + NameValueSeparator + value);
    } else {
        Put(i, name + NameValueSeparator + value);
    }
}

void TStrings::SetValueFromIndex(int index, const QString &value)
{
    // A negative index means "no such line yet": a value is added under an empty name, and an
    // empty value does nothing.
    if (index < 0) {
        if (!value.isEmpty())
            Add(NameValueSeparator + value);
        return;
    }
    if (value.isEmpty())
        Delete(index);
    else
        Put(index, Names(index) + NameValueSeparator + value);
}

// Each line, the last one included, ends with LineBreak. An empty list thus gives an empty text,
// while a list holding one empty string gives a single line break.
QString TStrings::Text() const
{
    QString text;
    for (int i = 0; i < Count(); ++i) {
        text += Get(i);
        text += LineBreak;
    }
    return text;
}

void TStrings::SetText(const QString &text)
{
    BeginUpdate();
    Clear();
    ForEachTextLine(text, [this](QStringView line) { Add(line.toString()); });
    EndUpdate();
}

QString TStrings::JoinDelimited(QChar delimiter, QChar quoteChar, bool strict) const
{
    // A lone empty item is written as a pair of quotes; otherwise it would read back as an empty
    // list.
    if (Count() == 1 && Get(0).isEmpty())
        return QString(2, quoteChar);
    QString result;
    for (int i = 0; i < Count(); ++i) {
        QString s = Get(i);
        const bool quote = std::any_of(s.cbegin(), s.cend(), [&](QChar c) {
            return c.unicode() == 0 || c == quoteChar || c == delimiter || (!strict && IsBlank(c));
        });
        // Inner quotes are doubled before the outer ones go on. With comma and double quote, the
        // items a b and c"d become "a b","c""d" when not strict; in strict mode the blank alone
        // would not call for quotes.
        if (quote)
            s = quoteChar + s.replace(quoteChar, QString(2, quoteChar)) + quoteChar;
        if (i > 0)
            result += delimiter;
        result += s;
    }
    return result;
}

// Reverses JoinDelimited. When not strict, blanks around items are dropped and also separate
// unquoted items, so a b gives two items. For example a, "b,c", gives a, then b,c, then an empty
// item for the closing delimiter.
void TStrings::SplitDelimited(const QString &text, QChar delimiter, QChar quoteChar, bool strict)
{
    BeginUpdate();
    Clear();
    const qsizetype n = text.size();
    qsizetype p = 0;
    // An unquoted NUL ends an item as a blank does, and is skipped with the blanks.
    auto skipBlanks = [&] {
        if (!strict)
            while (p < n && text[p].unicode() <= 32)
                ++p;
    };
    skipBlanks();
    while (p < n) {
        QString s;
        if (text[p] == quoteChar) {
            ++p;
            // Delimiters and blanks are plain text inside quotes, and a doubled quote stands for
            // one. Without a closing quote the item runs to the end of the text.
            while (p < n) {
                if (text[p] == quoteChar) {
                    if (p + 1 < n && text[p + 1] == quoteChar) {
                        s += quoteChar;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                s += text[p++];
            }
        } else {
            const qsizetype from = p;
            while (p < n && text[p] != delimiter && (strict || text[p].unicode() > 32))
                ++p;
            s = text.mid(from, p - from);
        }
        Add(s);
        skipBlanks();
        if (p < n && text[p] == delimiter) {
            // A delimiter that is the last character still announces one more item, which the
            // outer loop would miss because it stops at the end of the text.
            if (p + 1 == n)
                Add(QString());
            ++p;
            skipBlanks();
        }
    }
    EndUpdate();
}

QString TStrings::DelimitedText() const { return JoinDelimited(Delimiter, QuoteChar, StrictDelimiter); }

void TStrings::SetDelimitedText(const QString &text) { SplitDelimited(text, Delimiter, QuoteChar, StrictDelimiter); }

// The comma form ignores the list's own Delimiter, QuoteChar and StrictDelimiter, so it reads back
// the same whatever those are set to.
QString TStrings::CommaText() const { return JoinDelimited(u',', u'"', false); }

void TStrings::SetCommaText(const QString &text) { SplitDelimited(text, u',', u'"', false); }

QStringList TStrings::ToStringList() const
{
    QStringList list;
    list.reserve(Count());
    for (int i = 0; i < Count(); ++i)
        list.append(Get(i));
    return list;
}

void TStrings::AddStrings(const QStringList &strings)
{
    BeginUpdate();
    for (const QString &s : strings)
        Add(s);
    EndUpdate();
}

void TStrings::AddStrings(const TStrings &strings)
{
    BeginUpdate();
    for (int i = 0; i < strings.Count(); ++i)
        AddObject(strings.Get(i), strings.GetObject(i));
    EndUpdate();
}

void TStrings::Assign(const TStrings &source)
{
    // Without this test, assigning a list to itself would clear the very lines about to be copied.
    if (&source == this)
        return;
    BeginUpdate();
    NameValueSeparator = source.NameValueSeparator;
    Delimiter = source.Delimiter;
    QuoteChar = source.QuoteChar;
    StrictDelimiter = source.StrictDelimiter;
    LineBreak = source.LineBreak;
    Clear();
    AddStrings(source);
    EndUpdate();
}

// Compares strings exactly, whatever the list's case rule, and leaves objects out.
bool TStrings::Equals(const TStrings &other) const
{
    if (Count() != other.Count())
        return false;
    for (int i = 0; i < Count(); ++i)
        if (Get(i) != other.Get(i))
            return false;
    return true;
}

void TStrings::BeginUpdate()
{
    // The state is announced before the count goes up, and EndUpdate lowers the count before
    // announcing. Changing and Changed stay silent while the count is above zero, so the other
    // order would lose both events. Nested pairs announce only at the outermost level.
    if (fUpdateCount == 0)
        SetUpdateState(true);
    ++fUpdateCount;
}

void TStrings::EndUpdate()
{
    if (fUpdateCount > 0 && --fUpdateCount == 0)
        SetUpdateState(false);
}

void TStrings::LoadFromFile(const QString &fileName, std::optional<TEncoding> encoding)
{
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(stream, encoding);
}

void TStrings::LoadFromStream(TStream &stream, std::optional<TEncoding> encoding)
{
    const QByteArray bytes = stream.ReadAll();
    TEncoding found = encoding.value_or(TEncoding::ANSI);
    // A given encoding is applied as it stands; otherwise DecodeText reports the one it used.
    // Either is kept in fEncoding, so a later save without an encoding writes the same one.
    const QString text = encoding ? DecodeAs(bytes, *encoding) : DecodeText(bytes, TEncoding::ANSI, &found);
    fEncoding = found;
    SetText(text);
}

void TStrings::SaveToStream(TStream &stream, std::optional<TEncoding> encoding) const
{
    const TEncoding e = encoding.value_or(fEncoding);
    stream.WriteBytes(EncodeText(Text(), e, WriteBOM));
}

void TStrings::SaveToFile(const QString &fileName, std::optional<TEncoding> encoding) const
{
    const TEncoding e = encoding.value_or(fEncoding);
    SafeSaveFile(fileName, EncodeText(Text(), e, WriteBOM));
}

// ---------------------------------------------------------------- TStringList

QString TStringList::Get(int index) const
{
    CheckIndex(index, Count());
    return fItems[index].string;
}

void TStringList::Put(int index, const QString &s)
{
    // Replacing a string in place could break the order Find depends on. PutObject has no such
    // test, since objects play no part in the order.
    if (fSorted)
        Error(texts::SortedListError, 0);
    CheckIndex(index, Count());
    Changing();
    fItems[index].string = s;
    Changed();
}

void *TStringList::GetObject(int index) const
{
    CheckIndex(index, Count());
    return fItems[index].object;
}

void TStringList::PutObject(int index, void *object)
{
    CheckIndex(index, Count());
    Changing();
    fItems[index].object = object;
    Changed();
}

// When sorted, Find supplies the place to insert. For a string already present, dupIgnore returns
// the existing index and drops the new object, dupError raises, and dupAccept inserts before the
// first equal item. An unsorted list appends and never looks at Duplicates.
int TStringList::AddObject(const QString &s, void *object)
{
    int index = Count();
    if (fSorted && Find(s, index)) {
        if (Duplicates == dupIgnore)
            return index;
        if (Duplicates == dupError)
            Error(texts::DuplicateString, 0);
    }
    InsertItem(index, s, object);
    return index;
}

void TStringList::InsertObject(int index, const QString &s, void *object)
{
    if (fSorted)
        Error(texts::SortedListError, 0);
    CheckIndex(index, Count() + 1);
    InsertItem(index, s, object);
}

// Checks neither range nor order; callers must have settled both.
void TStringList::InsertItem(int index, const QString &s, void *object)
{
    Changing();
    fItems.insert(index, Item{s, object});
    Changed();
}

void TStringList::Delete(int index)
{
    CheckIndex(index, Count());
    Changing();
    fItems.removeAt(index);
    Changed();
}

void TStringList::Clear()
{
    if (fItems.isEmpty())
        return;
    Changing();
    fItems.clear();
    Changed();
}

// Swaps string and object together under one pair of events, without the Put calls of the
// inherited version.
void TStringList::Exchange(int index1, int index2)
{
    CheckIndex(index1, Count());
    CheckIndex(index2, Count());
    Changing();
    fItems.swapItemsAt(index1, index2);
    Changed();
}

void TStringList::Move(int curIndex, int newIndex)
{
    if (fSorted)
        Error(texts::SortedListError, 0);
    if (curIndex == newIndex)
        return;
    CheckIndex(curIndex, Count());
    CheckIndex(newIndex, Count());
    Changing();
    fItems.move(curIndex, newIndex);
    Changed();
}

int TStringList::IndexOf(const QString &s) const
{
    if (!fSorted)
        return TStrings::IndexOf(s);
    int index = -1;
    // On a miss Find leaves the insertion point in index, which must not be returned as a match.
    return Find(s, index) ? index : -1;
}

void TStringList::Assign(const TStrings &source)
{
    if (&source == this)
        return;
    const auto *list = dynamic_cast<const TStringList *>(&source);
    BeginUpdate();
    if (list) {
        // The list is emptied before the flags change, so no sort is needed, and the lines then
        // arrive under the source's rules. A source of another class leaves this list's own flags
        // in force.
        Clear();
        fSorted = list->fSorted;
        fCaseSensitive = list->fCaseSensitive;
        Duplicates = list->Duplicates;
    }
    TStrings::Assign(source);
    EndUpdate();
}

// Needs items sorted by CompareStrings. On a miss, index is where the string belongs: b in a, c
// gives 1. With dupAccept the search goes on leftwards after a match, so b in a, b, b, c matches
// at 1, then rules out 0 and returns 1, the first b.
bool TStringList::Find(const QString &s, int &index) const
{
    bool found = false;
    int lo = 0, hi = Count() - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = CompareStrings(fItems[mid].string, s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                // With hi already at mid - 1, this ends the loop at once and leaves index on the
                // match.
                if (Duplicates != dupAccept)
                    lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

void TStringList::CustomSort(const TStringListSortCompare &compare)
{
    if (Count() < 2)
        return;
    Changing();
    // Positions are sorted rather than items, so the comparison can read the list by index while
    // nothing in it moves. For c, a, b the order becomes 1, 2, 0. The comparison must not alter
    // the list; equal items keep their relative order.
    QList<int> order(Count());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
    QList<Item> sorted;
    sorted.reserve(order.size());
    for (int i : order)
        sorted.append(fItems[i]);
    fItems = std::move(sorted);
    Changed();
}

void TStringList::Sort()
{
    CustomSort([](TStringList &list, int a, int b) {
        return list.CompareStrings(list.fItems[a].string, list.fItems[b].string);
    });
}

void TStringList::SetSorted(bool sorted)
{
    if (sorted == fSorted)
        return;
    // Sorting comes before the flag, so a handler called at the start of the sort does not find
    // the list marked sorted while its items are not. Turning the flag off leaves the order as it
    // is.
    if (sorted)
        Sort();
    fSorted = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive)
{
    if (caseSensitive == fCaseSensitive)
        return;
    // Set before sorting because CompareStrings reads it; a sorted list left in the old order
    // would mislead Find.
    fCaseSensitive = caseSensitive;
    if (fSorted)
        Sort();
}

int TStringList::CompareStrings(const QString &a, const QString &b) const
{
    return fCaseSensitive ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

void TStringList::SetUpdateState(bool updating)
{
    if (updating)
        Changing();
    else
        Changed();
}

// Silent inside an update; the outermost EndUpdate calls it again once the count is back to zero.
void TStringList::Changed()
{
    if (UpdateCount() == 0 && OnChange)
        OnChange(*this);
}

void TStringList::Changing()
{
    if (UpdateCount() == 0 && OnChanging)
        OnChanging(*this);
}

} // namespace rtl
