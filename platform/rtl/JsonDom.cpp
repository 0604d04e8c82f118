/*
 * Turns JSON text into trees of TJSONValue and back into compact text. Writing goes through
 * TJSONWriter, which reserves the longest possible length of a token in the output string, fills
 * it through raw pointers, and leaves the string longer than its text until Finish trims it.
 * Parsing is recursive descent over UTF-16 code units, with the children of containers still open
 * kept on shared stacks; a failure gives no value, without a position or message. An object holds
 * names and items in two parallel lists, so entry i of one belongs to entry i of the other.
 */
#include "platform/rtl/JsonDom.h"

#include "platform/rtl/StrUtils.h"

#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <charconv>
#include <iterator>

namespace rtl {

// The text is stored unchecked and later written without quotes, so the caller must pass a
// well-formed JSON number. Keeping text instead of a double preserves every digit and the original
// spelling, such as "1.50".
TJSONValue TJSONValue::Number(QString text)
{
    TJSONValue v(TJSONKind::Number);
    v.fText = std::move(text);
    return v;
}

TJSONValue TJSONValue::Number(qint64 value) { return Number(QString::number(value)); }
TJSONValue TJSONValue::Number(quint64 value) { return Number(QString::number(value)); }

TJSONValue TJSONValue::String(QString text)
{
    TJSONValue v(TJSONKind::String);
    v.fText = std::move(text);
    return v;
}

// Arrays and objects give an empty string, as an empty JSON string does, and null gives the same
// text as the string "null"; where the difference matters, test the kind as well.
QString TJSONValue::Value() const
{
    switch (fKind) {
    case TJSONKind::Null: return QStringLiteral("null");
    case TJSONKind::False: return QStringLiteral("false");
    case TJSONKind::True: return QStringLiteral("true");
    case TJSONKind::Number:
    case TJSONKind::String: return fText;
    case TJSONKind::Array:
    case TJSONKind::Object: break;
    }
    return QString();
}

// For arrays: adding to an object this way would leave an item without a name and break the
// pairing that Get relies on. The returned reference points into the item list and may dangle
// after the next addition.
TJSONValue &TJSONValue::Add(TJSONValue value)
{
    fItems.push_back(std::move(value));
    return fItems.back();
}

// Duplicate names are not looked for: both pairs are kept and written, and Get finds the earlier
// one.
TJSONValue &TJSONValue::AddPair(QString name, TJSONValue value)
{
    fNames.push_back(std::move(name));
    fItems.push_back(std::move(value));
    return fItems.back();
}

// The count must not be negative, since the conversion to std::size_t would make it enormous.
void TJSONValue::Reserve(int count)
{
    fItems.reserve(std::size_t(count));
    if (fKind == TJSONKind::Object)
        fNames.reserve(std::size_t(count));
}

// A linear scan, sensitive to case, that returns the first match. A null result means either a
// missing name or a value that is not an object; a member holding JSON null gives a non-null
// pointer.
const TJSONValue *TJSONValue::Get(QStringView name) const
{
    if (fKind != TJSONKind::Object)
        return nullptr;
    for (std::size_t i = 0; i < fNames.size(); ++i)
        if (fNames[i] == name)
            return &fItems[i];
    return nullptr;
}

// Follows names separated by "." and array indexes in brackets. For "items[1].id" it gets "items",
// takes element 1, skips the dot after "]" and gets "id". An empty path gives this value itself. A
// name containing "." or "[" cannot be reached, because both characters end a name here.
const TJSONValue *TJSONValue::FindValue(QStringView path) const
{
    const TJSONValue *current = this;
    qsizetype pos = 0;
    const qsizetype len = path.size();
    while (pos < len && current) {
        if (path[pos] == u'[') {
            const qsizetype close = path.indexOf(u']', pos + 1);
            if (close < 0 || !current->IsArray())
                return nullptr;
            bool ok = false;
            const qlonglong index = path.mid(pos + 1, close - pos - 1).toLongLong(&ok);
            // Compared as a 64-bit number before the cast to int below, so a huge index is refused
            // and not cut down to a small valid one.
            if (!ok || index < 0 || index >= current->Count())
                return nullptr;
            current = &current->Item(int(index));
            pos = close + 1;
            if (pos < len && path[pos] == u'.')
                ++pos;
            continue;
        }
        qsizetype end = pos;
        while (end < len && path[end] != u'.' && path[end] != u'[')
            ++end;
        // Get returns null for a missing name or a non-object, which ends the loop and becomes the
        // result.
        current = current->Get(path.mid(pos, end - pos));
        pos = end;
        if (pos < len && path[pos] == u'.')
            ++pos;
    }
    return current;
}

// Structural comparison: numbers are equal only when spelled alike, so 1 and 1.0 differ, and
// objects with the same pairs in another order differ too.
bool operator==(const TJSONValue &a, const TJSONValue &b)
{
    return a.fKind == b.fKind && a.fText == b.fText && a.fNames == b.fNames && a.fItems == b.fItems;
}

// --- writing -------------------------------------------------------------------------

TJSONWriter::TJSONWriter(QString &out) : fOut(out) {}

// Makes room for `count` more units and renews the pointers, which a resize can leave dangling.
// With 100 units used, a capacity of 120 and a count of 50, 150 are needed and the string becomes
// 240 long.
void TJSONWriter::Grow(qsizetype count)
{
    // Before the first growth there are no pointers yet, so the text already in the string counts
    // as used and new output is appended to it.
    const qsizetype used = fData ? fPos - fData : fOut.size();
    const qsizetype needed = used + count;
    // The string's own room first; beyond it, twice as much, so that long texts are moved a
    // few times only.
    fOut.resize(needed <= fOut.capacity() ? fOut.capacity() : std::max(needed, 2 * fOut.capacity()));
    fData = reinterpret_cast<char16_t *>(fOut.data());
    fPos = fData + used;
    fEnd = fData + fOut.size();
}

// Cuts off the unused tail that Grow added. Clearing the pointers makes a second call harmless and
// lets later writing start again from the string's real size.
void TJSONWriter::Finish()
{
    if (!fData)
        return;
    fOut.resize(fPos - fData);
    fData = fPos = fEnd = nullptr;
}

// The extra unit reserved is for a comma before the value.
void TJSONWriter::Literal(const char16_t *word, qsizetype length)
{
    char16_t *p = Separate(Room(length + 1));
    for (qsizetype i = 0; i < length; ++i)
        *p++ = word[i];
    fPos = p;
    // A complete value has been written, so a following sibling needs a comma first. Key and Open
    // clear this flag, because what follows them takes none.
    fComma = true;
}

void TJSONWriter::Number(QStringView text)
{
    char16_t *p = Separate(Room(text.size() + 1));
    const QChar *src = text.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        *p++ = src[i].unicode();
    fPos = p;
    fComma = true;
}

namespace {

// The buffer exceeds the longest 64-bit result, which is 20 characters. std::to_chars adds no
// terminating zero and ignores the locale, so the digits are copied up to the returned end.
template <class Integer> char16_t *PutInteger(char16_t *p, Integer value)
{
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    for (const char *d = digits; d != end; ++d)
        *p++ = char16_t(*d);
    return p;
}

// Writes `text` quoted and escaped at `p`, which has room for six units per character
// and the two quotes.
char16_t *PutString(char16_t *p, QStringView text)
{
    static const char16_t hex[] = u"0123456789ABCDEF";
    *p++ = u'"';
    const char16_t *src = reinterpret_cast<const char16_t *>(text.data());
    const char16_t *const end = src + text.size();
    for (; src != end; ++src) {
#ifdef __SSE2__
        // Eight characters at a time while none needs an escape: as signed 16-bit
        // numbers, those from 0x8000 up fall below 32 too.
        while (end - src >= 8) {
            // Flags the units that the scalar test below would escape: under 32, over 127, quote
            // and backslash. The two tests must agree, since a unit missed here is copied out
            // unescaped.
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src));
            const __m128i escaped = _mm_or_si128(
                _mm_or_si128(_mm_cmplt_epi16(v, _mm_set1_epi16(32)), _mm_cmpgt_epi16(v, _mm_set1_epi16(127))),
                _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('"')), _mm_cmpeq_epi16(v, _mm_set1_epi16('\\'))));
            const int mask = _mm_movemask_epi8(escaped);
            // All eight units are stored before the mask is examined. When some need escaping, the
            // surplus lies within the room of six units per remaining character and is overwritten
            // by what follows.
            _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v);
            if (mask == 0) {
                src += 8;
                p += 8;
                continue;
            }
            // The byte mask has two bits for each 16-bit unit, hence the halving. For ab"cdefg the
            // lowest set bit is 4, so two plain units are kept and src stops at the quote, which
            // the code below escapes.
            const int plain = __builtin_ctz(unsigned(mask)) / 2;
            src += plain;
            p += plain;
            break;
        }
        // The vector loop may have consumed the text exactly, and reading *src would then go past
        // its end.
        if (src == end)
            break;
#endif
        const char16_t c = *src;
        if (c >= 32 && c <= 127 && c != u'"' && c != u'\\') {
            *p++ = c;
            continue;
        }
        *p++ = u'\\';
        switch (c) {
        case u'"': *p++ = u'"'; break;
        case u'\\': *p++ = u'\\'; break;
        case 8: *p++ = u'b'; break;
        case 9: *p++ = u't'; break;
        case 10: *p++ = u'n'; break;
        case 12: *p++ = u'f'; break;
        case 13: *p++ = u'r'; break;
        default:
            *p++ = u'u';
            *p++ = hex[(c >> 12) & 15];
            *p++ = hex[(c >> 8) & 15];
            *p++ = hex[(c >> 4) & 15];
            *p++ = hex[c & 15];
        }
    }
    *p++ = u'"';
    return p;
}

} // namespace

void TJSONWriter::Number(qint64 value)
{
    // 21 units hold a comma and the longest number: 20 characters both for -9223372036854775808
    // and for 18446744073709551615.
    fPos = PutInteger(Separate(Room(21)), value);
    fComma = true;
}

void TJSONWriter::Number(quint64 value)
{
    fPos = PutInteger(Separate(Room(21)), value);
    fComma = true;
}

void TJSONWriter::String(QStringView text)
{
    fPos = PutString(Separate(Room(6 * text.size() + 3)), text);
    fComma = true;
}

// Reserves one unit more than String, for the colon. Clearing fComma keeps a comma from coming
// between the colon and the member's value.
void TJSONWriter::Key(QStringView name)
{
    char16_t *p = PutString(Separate(Room(6 * name.size() + 4)), name);
    *p++ = u':';
    fPos = p;
    fComma = false;
}

// The bracket itself may need a comma before it, as in [1,[; clearing the flag then leaves the
// first child without one.
void TJSONWriter::Open(char16_t bracket)
{
    char16_t *p = Separate(Room(2));
    *p++ = bracket;
    fPos = p;
    fComma = false;
}

// Goes straight to Room without Separate, so that no comma lands before the closing bracket. The
// finished container then counts as a value for whatever follows it.
void TJSONWriter::Close(char16_t bracket)
{
    *Room(1) = bracket;
    ++fPos;
    fComma = true;
}

// Calls itself for each child, so the call stack grows with the nesting of the tree. Number text
// goes out exactly as stored, which lets a parsed number keep its spelling.
void TJSONWriter::Value(const TJSONValue &value)
{
    switch (value.Kind()) {
    case TJSONKind::Null: Null(); return;
    case TJSONKind::False: Bool(false); return;
    case TJSONKind::True: Bool(true); return;
    case TJSONKind::Number: Number(QStringView(value.Text())); return;
    case TJSONKind::String: String(value.Text()); return;
    case TJSONKind::Array:
        BeginArray();
        for (int i = 0; i < value.Count(); ++i)
            Value(value.Item(i));
        EndArray();
        return;
    case TJSONKind::Object:
        BeginObject();
        for (int i = 0; i < value.Count(); ++i) {
            Key(value.Name(i));
            Value(value.Item(i));
        }
        EndObject();
        return;
    }
}

void WriteJSONString(QString &out, QStringView text) { TJSONWriter(out).String(text); }

// Appends to the text already in `out`.
void TJSONValue::WriteTo(QString &out) const { TJSONWriter(out).Value(*this); }

QString TJSONValue::ToJSON() const
{
    QString out;
    WriteTo(out);
    return out;
}

// Stores a value in the innermost open container or, with none open, makes it the root, replacing
// any earlier one. Only the innermost container grows, so the item lists of its ancestors are not
// moved and the pointers in fOpen stay valid. fKey is copied and not cleared, so each object
// member needs its key set beforehand.
TJSONValue &TJSONBuilder::Put(TJSONValue value)
{
    if (fOpen.empty()) {
        fRoot = std::move(value);
        return *fRoot;
    }
    TJSONValue &container = *fOpen.back();
    return container.IsObject() ? container.AddPair(fKey, std::move(value)) : container.Add(std::move(value));
}

// --- parsing ---------------------------------------------------------------------------

namespace {

// The first character from `p` that ends a plain run of a JSON string: a quote, a backslash
// or a control character; `end` when none does.
const char16_t *PlainRunEnd(const char16_t *p, const char16_t *end)
{
#ifdef __SSE2__
    // Masking with 0xFFE0 leaves zero exactly for units below 32, treating them as unsigned.
    // Unlike the writer's test, this lets characters above 127 pass as plain, since JSON text may
    // contain them unescaped.
    while (end - p >= 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i stop = _mm_or_si128(
            _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xFFE0))), _mm_setzero_si128()),
            _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('"')), _mm_cmpeq_epi16(v, _mm_set1_epi16('\\'))));
        if (const int mask = _mm_movemask_epi8(stop))
            return p + __builtin_ctz(unsigned(mask)) / 2;
        p += 8;
    }
#endif
    while (p < end && *p != u'"' && *p != u'\\' && *p >= 32)
        ++p;
    return p;
}

} // namespace

// Each parse method starts at the first character of its item and, on success, leaves fPos just
// past the last. On failure it returns false with fPos and the output in no defined state, which
// is acceptable because the failure passes up through all callers to Run. The source text must
// outlive the parse but not the result, which holds its own strings.
class TJSONParser {
public:
    TJSONParser(QStringView text, int maxDepth)
        : fPos(reinterpret_cast<const char16_t *>(text.data())), fEnd(fPos + text.size()), fMaxDepth(maxDepth)
    {
    }

    std::optional<TJSONValue> Run()
    {
        TJSONValue result;
        SkipBlanks();
        if (!ParseValue(result, 0))
            return std::nullopt;
        SkipBlanks();
        // Exactly one value is allowed: anything but blanks after it, as in "1 2", fails the
        // parse.
        if (fPos != fEnd)
            return std::nullopt;
        return result;
    }

private:
    void SkipBlanks()
    {
        while (fPos < fEnd && (*fPos == u' ' || *fPos == u'\t' || *fPos == u'\n' || *fPos == u'\r'))
            ++fPos;
    }

    // What follows the word is left to the caller: in "truex" the word matches, and the "x" is
    // then refused as neither a separator nor the end of the text.
    bool Literal(const char16_t *word, qsizetype n)
    {
        if (fEnd - fPos < n)
            return false;
        for (qsizetype i = 0; i < n; ++i)
            if (fPos[i] != word[i])
                return false;
        fPos += n;
        return true;
    }

    // `depth` counts the containers around this value. With a limit of 1, [1] parses while [[1]]
    // fails, and the limit also bounds the recursion.
    bool ParseValue(TJSONValue &out, int depth)
    {
        if (fPos >= fEnd)
            return false;
        switch (*fPos) {
        case u'{': return ParseObject(out, depth + 1);
        case u'[': return ParseArray(out, depth + 1);
        case u'"': out.fKind = TJSONKind::String; return ParseString(out.fText);
        case u't': out.fKind = TJSONKind::True; return Literal(u"true", 4);
        case u'f': out.fKind = TJSONKind::False; return Literal(u"false", 5);
        case u'n': out.fKind = TJSONKind::Null; return Literal(u"null", 4);
        // Any other character ends up here too and is refused for not being a digit; this is also
        // how the comma in [1,] leads to failure.
        default: return ParseNumber(out);
        }
    }

    static bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

    bool ParseNumber(TJSONValue &out)
    {
        const char16_t *start = fPos;
        if (fPos < fEnd && *fPos == u'-')
            ++fPos;
        if (fPos >= fEnd || !IsDigit(*fPos))
            return false;
        // A leading zero stands alone: for "01" the number ends after the 0, and the caller then
        // fails on the 1.
        if (*fPos == u'0')
            ++fPos;
        else
            while (fPos < fEnd && IsDigit(*fPos))
                ++fPos;
        if (fPos < fEnd && *fPos == u'.') {
            ++fPos;
            if (fPos >= fEnd || !IsDigit(*fPos))
                return false;
            while (fPos < fEnd && IsDigit(*fPos))
                ++fPos;
        }
        if (fPos < fEnd && (*fPos == u'e' || *fPos == u'E')) {
            ++fPos;
            if (fPos < fEnd && (*fPos == u'+' || *fPos == u'-'))
                ++fPos;
            if (fPos >= fEnd || !IsDigit(*fPos))
                return false;
            while (fPos < fEnd && IsDigit(*fPos))
                ++fPos;
        }
        out.fKind = TJSONKind::Number;
        out.fText = QString(reinterpret_cast<const QChar *>(start), fPos - start);
        return true;
    }

    // Lone surrogates from \u escapes are kept as code units, as UTF-16 strings allow.
    bool ParseString(QString &out)
    {
        ++fPos; // opening quote
        const char16_t *runStart = fPos;
        fPos = PlainRunEnd(fPos, fEnd);
        // The common case, a string without escapes, is copied in one piece.
        if (fPos < fEnd && *fPos == u'"') {
            out = QString(reinterpret_cast<const QChar *>(runStart), fPos - runStart);
            ++fPos;
            return true;
        }
        // Escapes only shorten the text: room for all up to the closing quote, found as
        // the decoding below will find it.
        const char16_t *close = fPos;
        // Steps over the character after each backslash, so that an escaped quote does not count
        // as the closing one.
        while (close < fEnd && *close != u'"') {
            if (*close == u'\\' && ++close == fEnd)
                break;
            ++close;
        }
        if (close >= fEnd)
            return false;
        // An upper bound that lets the decoding write through `w` without checks: an escape takes
        // at least two units and yields one. For a\nb the string gets four units and is cut to
        // three at the closing quote.
        out.resize(close - runStart);
        char16_t *const begin = reinterpret_cast<char16_t *>(out.data());
        char16_t *w = std::copy(runStart, fPos, begin);
        while (fPos < fEnd) {
            const char16_t c = *fPos;
            if (c == u'"') {
                ++fPos;
                out.resize(w - begin);
                return true;
            }
            // Control characters must be written as escapes; a raw line break inside a string
            // fails the parse.
            if (c < 32)
                return false;
            if (c != u'\\') {
                const char16_t *run = fPos;
                fPos = PlainRunEnd(fPos, fEnd);
                w = std::copy(run, fPos, w);
                continue;
            }
            if (++fPos >= fEnd)
                return false;
            switch (*fPos) {
            case u'"': *w++ = u'"'; break;
            case u'\\': *w++ = u'\\'; break;
            case u'/': *w++ = u'/'; break;
            case u'b': *w++ = 8; break;
            case u'f': *w++ = 12; break;
            case u'n': *w++ = 10; break;
            case u'r': *w++ = 13; break;
            case u't': *w++ = 9; break;
            case u'u': {
                // fPos is on the "u", so five units must remain: the letter and its four digits.
                if (fEnd - fPos < 5)
                    return false;
                int code = 0;
                for (int i = 1; i <= 4; ++i) {
                    const int h = HexDigitValue(fPos[i]);
                    if (h < 0)
                        return false;
                    code = code * 16 + h;
                }
                *w++ = char16_t(code);
                // Moves to the last hexadecimal digit; the common step after the switch then
                // passes it.
                fPos += 4;
                break;
            }
            default: return false;
            }
            ++fPos;
        }
        return false;
    }

    // Children are parsed onto a shared stack and moved once into a vector of their exact
    // size: containers then cost one allocation each.
    bool ParseArray(TJSONValue &out, int depth)
    {
        if (depth > fMaxDepth)
            return false;
        out.fKind = TJSONKind::Array;
        ++fPos;
        SkipBlanks();
        if (fPos < fEnd && *fPos == u']') {
            ++fPos;
            return true;
        }
        // Values below `base` belong to the enclosing containers. In [1,[2,3],4] the inner array
        // starts with base 1, and Take removes 2 and 3 before the inner array is itself pushed
        // above the 1.
        const std::size_t base = fValues.size();
        for (;;) {
            SkipBlanks();
            // Parsed into a local and pushed afterwards, because nested containers push onto the
            // same stack meanwhile and may reallocate it.
            TJSONValue item;
            if (!ParseValue(item, depth))
                return Unwind(base, base);
            fValues.push_back(std::move(item));
            SkipBlanks();
            if (fPos >= fEnd)
                return Unwind(base, base);
            if (*fPos == u',') {
                ++fPos;
                continue;
            }
            if (*fPos == u']') {
                ++fPos;
                Take(out, base, 0);
                return true;
            }
            return Unwind(base, base);
        }
    }

    bool ParseObject(TJSONValue &out, int depth)
    {
        if (depth > fMaxDepth)
            return false;
        out.fKind = TJSONKind::Object;
        ++fPos;
        SkipBlanks();
        if (fPos < fEnd && *fPos == u'}') {
            ++fPos;
            return true;
        }
        const std::size_t base = fValues.size();
        // Names need their own base, since a name is pushed before its value is parsed. In
        // {"a":{"b":1}} the inner object starts with one name below it and no values.
        const std::size_t nameBase = fNames.size();
        for (;;) {
            SkipBlanks();
            // Checked after a comma as well, so a trailing comma before the closing brace is
            // refused.
            if (fPos >= fEnd || *fPos != u'"')
                return Unwind(base, nameBase);
            QString name;
            if (!ParseKey(name))
                return Unwind(base, nameBase);
            fNames.push_back(std::move(name));
            SkipBlanks();
            if (fPos >= fEnd || *fPos != u':')
                return Unwind(base, nameBase);
            ++fPos;
            SkipBlanks();
            TJSONValue item;
            if (!ParseValue(item, depth))
                return Unwind(base, nameBase);
            fValues.push_back(std::move(item));
            SkipBlanks();
            if (fPos >= fEnd)
                return Unwind(base, nameBase);
            if (*fPos == u',') {
                ++fPos;
                continue;
            }
            if (*fPos == u'}') {
                ++fPos;
                Take(out, base, nameBase);
                return true;
            }
            return Unwind(base, nameBase);
        }
    }

    // Moves everything above the bases into `out` and shrinks the stacks back to what the
    // enclosing containers own. An object has pushed one name per value, so its two lists come out
    // equally long. For arrays `nameBase` is not used.
    void Take(TJSONValue &out, std::size_t base, std::size_t nameBase)
    {
        out.fItems.assign(std::make_move_iterator(fValues.begin() + std::ptrdiff_t(base)), std::make_move_iterator(fValues.end()));
        fValues.resize(base);
        if (out.fKind == TJSONKind::Object) {
            out.fNames.assign(std::make_move_iterator(fNames.begin() + std::ptrdiff_t(nameBase)),
                              std::make_move_iterator(fNames.end()));
            fNames.resize(nameBase);
        }
    }

    // The result is false in every case, so a failing method can drop its children and report the
    // failure in one statement.
    bool Unwind(std::size_t base, std::size_t nameBase)
    {
        fValues.resize(base);
        fNames.resize(nameBase);
        return false;
    }

    // Keys repeat from object to object: plain ones share one string per spelling.
    bool ParseKey(QString &out)
    {
        const char16_t *start = fPos + 1;
        const char16_t *p = PlainRunEnd(start, fEnd);
        // Keys with escapes, unterminated keys and those over 64 units take the ordinary route.
        // fPos has not moved yet and is still on the opening quote, where ParseString expects it.
        if (p >= fEnd || *p != u'"' || p - start > 64)
            return ParseString(out);
        const QStringView view(start, p - start);
        auto it = fKeys.constFind(view);
        if (it != fKeys.constEnd()) {
            out = it.value();
        } else {
            out = view.toString();
            // The cap limits the table's memory; later new spellings simply get strings of their
            // own. The view used as the key remains valid because the stored QString shares the
            // same character buffer and keeps it alive after `out` is moved away.
            if (fKeys.size() < 4096)
                fKeys.insert(QStringView(out), out);
        }
        fPos = p + 1;
        return true;
    }

    const char16_t *fPos;
    const char16_t *fEnd;
    int fMaxDepth;
    std::vector<TJSONValue> fValues;
    std::vector<QString> fNames;
    QHash<QStringView, QString> fKeys; // views into the stored strings themselves
};

std::optional<TJSONValue> TJSONValue::Parse(QStringView text, int maxDepth)
{
    return TJSONParser(text, maxDepth).Run();
}

std::optional<TJSONValue> TJSONValue::Parse(QByteArrayView utf8, int maxDepth)
{
    // Stateless makes a sequence cut off at the end of the input an error, where a stateful
    // decoder would wait for more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString is what performs the decoding, so it has to come before the error
    // check.
    const QString text = decoder.decode(utf8);
    if (decoder.hasError())
        return std::nullopt;
    return Parse(QStringView(text), maxDepth);
}

} // namespace rtl
