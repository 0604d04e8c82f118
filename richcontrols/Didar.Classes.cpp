/*
 * Holds the lines behind a drop-down choice and converts cell values between numbers, text,
 * markup, colours and dates. A list is kept as plain lines, either id, separator and text or bare
 * text, and lookups split the line afresh, so there is no index to keep in step with edits. A cell
 * value carries a type tag beside its payload bits or string, and its As methods convert when
 * asked, sending HTML through HtmlToPlainText first. The number parsers answer zero for unreadable
 * text instead of raising. Several conversions read the shared format settings at call time, so
 * the same text can give another number once those change.
 */
#include "richcontrols/Didar.Classes.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/RegularExpressions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/FormReader.h"

#include <QLocale>
#include <charconv>
#include <climits>
#include <cmath>
#include <memory>

namespace {

// Name and value of a line split at its first separator; -1 when it has none.
qsizetype SeparatorOf(const rtl::TStrings &items, const QString &line)
{
    // Later separators stay in the value: with "=" as separator, "5=a=b" splits into "5" and
    // "a=b". A line that begins with the separator gives 0, which is a named line with an empty
    // name, so callers test for sep >= 0.
    return line.indexOf(items.NameValueSeparator);
}

// A name that is not an integer gives -1, the same answer as a line really named "-1".
int NameAsIdent(const QString &name)
{
    int v = 0;
    return rtl::TryStrToInt(name, v) ? v : -1;
}

} // namespace

TDropDownList::TDropDownList(rtl::TComponent *owner) : rtl::TComponent(owner) {}

TDropDownList::~TDropDownList() = default;

void TDropDownList::SetItems(const rtl::TStrings &value) { fItems.Assign(value); }

int TDropDownList::Add(const QString &value) { return fItems.Add(value); }

// Builds a named line. An id already present is not looked for, and TryGet and GetIndex then find
// the earlier line.
int TDropDownList::Add(int id, const QString &text)
{
    return fItems.Add(QString::number(id) + fItems.NameValueSeparator + text);
}

void TDropDownList::Clear() { fItems.Clear(); }

int TDropDownList::Count() const { return fItems.Count(); }

// Bare lines at the top count from 0, so "a", "b" answer to 0 and 1. The first match wins, and
// result is left untouched when nothing matches.
bool TDropDownList::TryGet(QString &result, int ident) const
{
    // Bare lines carry a counter that a named line resets, so «5=a» followed by a bare
    // line gives that line 5, shadowed by the named one, and the next one 6.
    int counter = 0;
    for (int i = 0; i < fItems.Count(); ++i) {
        const QString line = fItems.Get(i);
        const qsizetype sep = SeparatorOf(fItems, line);
        if (sep >= 0) {
            // A name that is not a number sets the counter to -1, so the second bare line after it
            // answers to 0.
            counter = NameAsIdent(line.left(sep));
            if (counter == ident) {
                result = line.mid(sep + 1);
                return true;
            }
        } else if (counter == ident) {
            result = line;
            return true;
        } else {
            ++counter;
        }
    }
    return false;
}

// Reverse lookup by the start of the value, ignoring case: "ap" finds "3=Apple" and gives 3. The
// first match wins, so the order of the lines decides between "Apple" and "Apricot". An empty text
// matches the first line.
bool TDropDownList::TryGet(int &result, const QString &text) const
{
    for (int i = 0; i < fItems.Count(); ++i) {
        const QString line = fItems.Get(i);
        const qsizetype sep = SeparatorOf(fItems, line);
        const QStringView value = sep >= 0 ? QStringView(line).mid(sep + 1) : QStringView();
        if (value.size() >= text.size() && value.left(text.size()).compare(text, Qt::CaseInsensitive) == 0) {
            result = sep >= 0 ? NameAsIdent(line.left(sep)) : -1;
            return true;
        }
    }
    return false;
}

// Searches by the ident GetIdent reports, where a bare line counts as its own index, not by the
// running counter of TryGet.
int TDropDownList::GetIndex(int ident) const
{
    for (int i = 0; i < fItems.Count(); ++i)
        if (GetIdent(i) == ident)
            return i;
    return -1;
}

// The list's null text stands for no value just as an empty text does, whatever its letter case.
bool TDropDownList::IsNull(const QString &text) const
{
    return text.isEmpty() || rtl::SameText(text, fNullText);
}

// The index goes to the list unchecked, unlike in setIdent and setDesc, so callers pass one below
// Count.
int TDropDownList::GetIdent(int index) const
{
    const QString line = fItems.Get(index);
    const qsizetype sep = SeparatorOf(fItems, line);
    return sep >= 0 ? NameAsIdent(line.left(sep)) : index;
}

// Leading blanks are trimmed from the value of a named line, so "5= a" reads "a"; a bare line
// comes back whole.
QString TDropDownList::getDesc(int index) const
{
    const QString line = fItems.Get(index);
    const qsizetype sep = SeparatorOf(fItems, line);
    return sep >= 0 ? rtl::TrimLeft(line.mid(sep + 1)) : line;
}

void TDropDownList::setIdent(int index, int value)
{
    if (index < 0 || index >= fItems.Count())
        return;
    const QString line = fItems.Get(index);
    const qsizetype sep = SeparatorOf(fItems, line);
    // mid(sep) starts at the separator itself, so the description is carried over unchanged. A
    // bare line "b" given 7 becomes the named line "7=b".
    fItems.Put(index, sep >= 0 ? QString::number(value) + line.mid(sep)
                               : QString::number(value) + fItems.NameValueSeparator + line);
}

void TDropDownList::setDesc(int index, const QString &value)
{
    if (index < 0 || index >= fItems.Count())
        return;
    const QString line = fItems.Get(index);
    const qsizetype sep = SeparatorOf(fItems, line);
    // left(sep + 1) keeps the name with its separator. A bare line turns into a named one numbered
    // from 1: at index 2 it becomes "3=" and the new text.
    fItems.Put(index, sep >= 0 ? line.left(sep + 1) + value
                               : QString::number(index + 1) + fItems.NameValueSeparator + value);
}

// The lower bound is tested first. With aMin above aMax, a value under aMin gives aMin and every
// other value gives aMax.
int ClampInt(int aMin, int aValue, int aMax)
{
    if (aValue < aMin)
        return aMin;
    if (aValue > aMax)
        return aMax;
    return aValue;
}

// Drops everything but signs and digits before parsing: "1 234 kg" gives 1234 and "12.5" gives
// 125. Signs are kept wherever they stand, so "3-4" does not parse and gives 0.
int ParseIntLoose(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text)
        if (c == u'+' || c == u'-' || (c >= u'0' && c <= u'9'))
            kept += c;
    int v = 0;
    return rtl::TryStrToInt(kept, v) ? v : 0;
}

// Like ParseIntLoose, but points and commas count as decimal marks unless they are the thousand
// separator, which is dropped. With a comma for thousands and a point for decimals, "1,234.5" is
// read as 1234.5. Letters go too, so an exponent is lost: "1e5" becomes 15. Two decimal marks
// leave a text that does not parse, hence 0.
double ParseFloatLoose(const QString &text, QChar decimalSep)
{
    if (text.isEmpty())
        return 0;
    const rtl::TFormatSettings &fs = rtl::FormatSettings();
    if (decimalSep.isNull())
        decimalSep = fs.DecimalSeparator;
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text) {
        if ((c == u'.' || c == u',') && c != fs.ThousandSeparator)
            kept += decimalSep;
        else if (c == u'+' || c == u'-' || (c >= u'0' && c <= u'9'))
            kept += c;
    }
    double v = 0;
    return rtl::TryStrToFloat(kept, v) ? v : 0;
}

vcl::TColor TextToColor(const QString &text)
{
    if (text.isEmpty())
        return vcl::clNone;
    const QChar first = text.front();
    int v = 0;
    // The digits after "#" are read as one hexadecimal number in the order they stand, with no
    // swapping of colour channels: "#FF" is 255.
    if (first == u'#')
        return rtl::TryStrToInt(u'$' + text.mid(1), v) ? vcl::TColor(v) : vcl::clNone;
    // A leading letter means a colour name without its prefix: "Red" is looked up as "clRed". An
    // unknown name gives colour 0, while unreadable numbers give clNone.
    if ((first >= u'A' && first <= u'Z') || (first >= u'a' && first <= u'z'))
        return vcl::IdentToColor(QStringLiteral("cl") + text, v) ? vcl::TColor(v) : vcl::TColor(0);
    return rtl::TryStrToInt(text, v) ? vcl::TColor(v) : vcl::clNone;
}

// Overtypes in place from the one-based pos and never lengthens the text: "abcdef" with "XY" at 3
// gives "abXYef", at 6 "abcdeX". A pos below 1 changes nothing.
QString OverwriteChars(const QString &text, const QString &chars, int pos)
{
    if (pos < 1 || text.isEmpty() || chars.isEmpty())
        return text;
    QString result = text;
    for (qsizetype i = 0; i < chars.size() && pos - 1 + i < result.size(); ++i)
        result[pos - 1 + i] = chars[i];
    return result;
}

// Built on the first call and kept until the program ends. Callers share one changeable list, so
// an edit made through the reference shows everywhere.
TDropDownList &ColorDropDownList()
{
    static const std::unique_ptr<TDropDownList> list = [] {
        auto ddl = std::make_unique<TDropDownList>();
        ddl->SetDataType(dtColor);
        vcl::GetColorValues([&](const QString &ident) {
            int color = 0;
            // Names that resolve to no colour value are left out. The number becomes the line's
            // id, so TryGet on a colour finds its name.
            if (vcl::IdentToColor(ident, color))
                ddl->Add(color, ident);
        });
        return ddl;
    }();
    return *list;
}

// --- cell values

namespace {

// Shortest text that reads back as the same double, with the settings' decimal separator.
QString ShortestFloatText(double value)
{
    // Infinities and NaN have no digits to shorten, so they take the library's own text.
    if (!std::isfinite(value))
        return rtl::FloatToStr(value);
    char buffer[64];
    // Without a precision argument to_chars picks the shortest round-trip form, fixed or with an
    // exponent, which fits well within 64 characters. It ignores the locale and writes a point,
    // hence the replacement below.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    QString text = QString::fromLatin1(buffer, end - buffer);
    text.replace(u'.', rtl::FormatSettings().DecimalSeparator);
    return text;
}

// Toward zero, within the integer range; a NaN gives 0.
int TruncToInt(double value)
{
    // NaN has to be caught first, because it fails both range comparisons and would reach the
    // cast. Casting a double outside the int range is undefined, so those values are pinned to the
    // nearest limit before it.
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT_MAX;
    if (value <= -2147483648.0)
        return INT_MIN;
    return int(value);
}

// Strict, unlike ParseIntLoose: "12 kg" gives 0 here, not 12.
int TextAsInteger(const QString &text)
{
    int v = 0;
    return rtl::TryStrToInt(text, v) ? v : 0;
}

} // namespace

// Keeps the bare address and takes no ownership; the object must be kept alive elsewhere for as
// long as the address is used.
TZELValue TZELValue::FromObject(const void *object)
{
    TZELValue v;
    v.SetPayload(vtObject, std::uint64_t(reinterpret_cast<std::uintptr_t>(object)));
    return v;
}

// Stored like an object but read differently: apart from AsInt64, the conversions treat a pointer
// as zero, false or an empty text.
TZELValue TZELValue::FromPointer(const void *pointer)
{
    TZELValue v;
    v.SetPayload(vtPointer, std::uint64_t(reinterpret_cast<std::uintptr_t>(pointer)));
    return v;
}

// A float 3.7 gives 3, and floats beyond the range stop at its limits. An object gives the low 32
// bits of its address, so AsInt64 is the one to use for getting the address back.
int TZELValue::AsInteger() const
{
    switch (fType) {
    case vtInteger: return Int();
    case vtFloat: return TruncToInt(Dbl());
    case vtBoolean: return Bool() ? 1 : 0;
    case vtString: return TextAsInteger(fStr);
    case vtHtml: return TextAsInteger(HtmlToPlainText(fStr));
    case vtObject: return int(std::uint32_t(fPayload));
    case vtNull:
    case vtPointer: break;
    }
    return 0;
}

// Text is parsed loosely here and strictly in AsInteger: "12 kg" is 12 as a float and 0 as an
// integer.
double TZELValue::AsFloat() const
{
    switch (fType) {
    case vtInteger: return Int();
    case vtFloat: return Dbl();
    case vtBoolean: return Bool() ? 1 : 0;
    case vtString: return ParseFloatLoose(fStr);
    case vtHtml: return ParseFloatLoose(HtmlToPlainText(fStr));
    case vtNull:
    case vtPointer:
    case vtObject: break;
    }
    return 0;
}

// For text, exactly "1" is true; "true" or "01" is false. This mirrors AsString, which writes a
// boolean as "1" or "0".
bool TZELValue::AsBoolean() const
{
    switch (fType) {
    case vtInteger: return Int() != 0;
    case vtFloat: return Dbl() != 0;
    case vtBoolean: return Bool();
    case vtString: return fStr == u"1";
    case vtHtml: return HtmlToPlainText(fStr) == u"1";
    case vtObject: return fPayload != 0;
    case vtNull:
    case vtPointer: break;
    }
    return false;
}

QString TZELValue::AsString() const
{
    switch (fType) {
    case vtInteger: return QString::number(Int());
    case vtFloat: return ShortestFloatText(Dbl());
    case vtBoolean: return Bool() ? QStringLiteral("1") : QStringLiteral("0");
    case vtString: return fStr;
    case vtHtml: return HtmlToPlainText(fStr);
    // Eight hexadecimal digits hold the low 32 bits, so two objects may share a text on a 64-bit
    // system.
    case vtObject: return rtl::IntToHex(int(std::uint32_t(fPayload)), 8);
    case vtNull:
    case vtPointer: break;
    }
    return {};
}

// Gives an HTML value with its tags; the other types read as in AsString.
QString TZELValue::AsRawString() const
{
    return fType == vtHtml ? fStr : AsString();
}

rtl::Currency TZELValue::AsCurrency() const
{
    const double v = AsFloat();
    // NaN is handled before the range check, since v < 0 is false for it and it would end up as
    // the maximum. Amounts too large for the type saturate by their sign.
    if (std::isnan(v))
        return {};
    rtl::Currency c;
    if (rtl::Currency::TryFromDouble(v, c))
        return c;
    return v < 0 ? rtl::Currency::Min() : rtl::Currency::Max();
}

// Does no conversion from floats, booleans or text; those give 0.
std::int64_t TZELValue::AsInt64() const
{
    switch (fType) {
    case vtPointer:
    case vtObject: return std::int64_t(fPayload);
    case vtInteger: return Int();
    default: return 0;
    }
}

// Looks at what is stored, not at what is shown: the HTML "<b></b>" is not empty although its
// plain text is. A pointer counts as filled even when nil.
bool TZELValue::IsEmpty() const
{
    switch (fType) {
    case vtNull: return true;
    case vtInteger: return Int() == 0;
    case vtFloat: return Dbl() == 0;
    case vtBoolean: return !Bool();
    case vtString:
    case vtHtml: return fStr.isEmpty();
    case vtObject: return fPayload == 0;
    case vtPointer: return false;
    }
    return false;
}

// Steps a number by one and sets a boolean to true, however often it is repeated. Other types stay
// as they are.
TZELValue &TZELValue::operator++()
{
    switch (fType) {
    case vtInteger: fPayload = std::uint32_t(fPayload) + 1u; break; // wraps, as the integer did
    // The payload holds the bits of the double, so the sum is worked out as a double and stored
    // back as bits.
    case vtFloat: fPayload = std::bit_cast<std::uint64_t>(Dbl() + 1.0); break;
    case vtBoolean: fPayload = 1; break;
    default: break;
    }
    return *this;
}

TZELValue TZELValue::operator++(int)
{
    TZELValue before = *this;
    ++*this;
    return before;
}

// The mirror of ++: a boolean becomes false and stays so.
TZELValue &TZELValue::operator--()
{
    switch (fType) {
    case vtInteger: fPayload = std::uint32_t(fPayload) - 1u; break;
    case vtFloat: fPayload = std::bit_cast<std::uint64_t>(Dbl() - 1.0); break;
    case vtBoolean: fPayload = 0; break;
    default: break;
    }
    return *this;
}

TZELValue TZELValue::operator--(int)
{
    TZELValue before = *this;
    --*this;
    return before;
}

// Types must agree first, so integer 1 differs from float 1.0. HTML is compared by its plain text,
// which makes "<b>a</b>" equal to "a" held as HTML. A pointer equals nothing, not even its own
// copy, and neither does a NaN.
bool operator==(const TZELValue &a, const TZELValue &b)
{
    if (a.fType != b.fType)
        return false;
    switch (a.fType) {
    case vtNull: return true;
    case vtInteger: return a.Int() == b.Int();
    case vtFloat: return a.Dbl() == b.Dbl();
    case vtBoolean: return a.Bool() == b.Bool();
    case vtString:
    case vtHtml: return a.AsString() == b.AsString();
    case vtObject: return a.fPayload == b.fPayload;
    case vtPointer: return false;
    }
    return false;
}

// Empties the value but keeps its type, so a cleared integer is still an integer, not null. A
// pointer keeps its address.
void TZELValue::Clear()
{
    switch (fType) {
    case vtInteger:
    case vtFloat:
    case vtBoolean:
    case vtObject: fPayload = 0; break; // 0, +0.0, False and nil alike
    case vtString:
    case vtHtml: fStr.clear(); break;
    case vtNull:
    case vtPointer: break;
    }
}

void TZELCellData::SetCellColor(vcl::TColor value)
{
    // These two colours mean no colour of the cell's own. The old fColor stays behind, so the flag
    // decides whether it counts.
    if (value == vcl::clNone || value == vcl::clDefault) {
        Flags.Exclude(cfCellColor);
        return;
    }
    fColor = value;
    Flags.Include(cfCellColor);
}

TGridCoords TGridCoords::FromMessage(const rtl::TMessage &message)
{
    // The high word of WParam is read unsigned and the low word signed, so a low word of 0xFFFF
    // comes out as -1. LParam gives 32 signed bits, the row that PostMsg and SendMsg put there.
    return {std::uint16_t(message.WParam >> 16), std::int16_t(std::uint16_t(message.WParam)),
            std::int32_t(std::uint32_t(std::uintptr_t(message.LParam)))};
}

// The coordinates travel inside the message as numbers, so this object may be gone by the time the
// queued message is handled.
bool TGridCoords::PostMsg(rtl::HWND window, rtl::UINT msg) const
{
    return rtl::PostMessage(window, msg, WParam(), rtl::LPARAM(Row));
}

// Waits for the window to handle the message and returns its answer, where PostMsg just queues it.
rtl::LRESULT TGridCoords::SendMsg(rtl::HWND window, rtl::UINT msg) const
{
    return rtl::SendMessage(window, msg, WParam(), rtl::LPARAM(Row));
}

// --- texts

rtl::Currency ParseCurrencyText(const QString &text)
{
    // Only a gate: a text without any digit, blank, point or comma holds no amount.
    static const rtl::TRegEx number(QStringLiteral("[\\d\\s\\x{202F}.]*[.,]?\\d{0,2}"));
    if (!number.Match(text, 0, true).Success)
        return {};
    // With a comma for thousands and "$" as currency string, "$ 1,234.50" is reduced to "1234.50".
    // The characters go wherever they stand, not just at the ends.
    const rtl::TFormatSettings &fs = rtl::FormatSettings();
    // Every character of the currency string stands for itself, escaped: a "]" or "-" in
    // the settings cannot change the class.
    const rtl::TRegEx dropped(QStringLiteral("[ \\x{A0}\\x{202F}") + rtl::TRegEx::Escape(QString(fs.ThousandSeparator))
                              + rtl::TRegEx::Escape(fs.CurrencyString) + u']');
    rtl::Currency value;
    return rtl::TryStrToCurr(dropped.Replace(text, QString()), value) ? value : rtl::Currency();
}

QString FormatDateBlank(rtl::TDateTime date, const QString &format)
{
    return FormatDateBlank(date, format, rtl::FormatSettings());
}

QString FormatDateBlank(rtl::TDateTime date, const QString &format, const rtl::TFormatSettings &settings)
{
    // A value no calendar holds (a NaN, past the year 9999) shows as no date rather than
    // raising in the middle of a paint.
    bool isDate = true;
    QString text;
    try {
        text = rtl::FormatDateTime(format, date, settings);
    } catch (const rtl::EInvalidOp &) {
        // Day 0 is formatted merely to get a text of the usual shape, which is blanked below.
        text = rtl::FormatDateTime(format, 0, settings);
        isDate = false;
    }
    // Values below 1 count as no date, a bare time such as 0.5 included. Blanking all but the
    // separators keeps the width: day 0 as "30/12/1899" becomes two blanks, "/", two blanks, "/"
    // and four blanks.
    if (!isDate || date < 1) {
        const QChar sep = settings.DateSeparator;
        for (QChar &c : text)
            if (c != sep)
                c = u' ';
    }
    return text;
}

QString ColorToText(vcl::TColor color)
{
    QString ident;
    if (vcl::ColorToIdent(int(color), ident))
        return ident;
    // Colours without a name get "$" and eight digits, such as "$00123456", which TextToColor
    // reads as a number.
    return u'$' + rtl::IntToHex(int(color), 8);
}

// Returns a place inside str, not a copy, so it is valid as long as str is. An empty search text
// finds nothing.
const QChar *FindTextNoCase(const QChar *str, const QString &text)
{
    if (!str || str->isNull() || text.isEmpty())
        return nullptr;
    // Folds a to z alone; accented and other letters must match exactly.
    const auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
    for (const QChar *p = str; !p->isNull(); ++p) {
        qsizetype i = 0;
        // The null test on p[i] stops the comparison at the end of str, which has no known length.
        while (i < text.size() && !p[i].isNull() && fold(p[i].unicode()) == fold(text[i].unicode()))
            ++i;
        if (i == text.size())
            return p;
    }
    return nullptr;
}

namespace {

// Plain ASCII ranges, since tag and entity names are ASCII; an accented letter after "<" opens no
// tag.
bool IsAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool IsHexDigit(QChar c) { return IsAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// The name includes the ampersand and the semicolon, so no entry is the beginning of another and
// their order does not matter.
struct TEntity {
    QStringView name;
    QChar value;
};
constexpr TEntity kEntities[] = {
    {u"&nbsp;", u' '}, {u"&#160;", u' '}, {u"&lt;", u'<'},   {u"&gt;", u'>'},
    {u"&quot;", u'"'}, {u"&apos;", u'\''}, {u"&amp;", u'&'},
};

} // namespace

// Works in one pass and does not look at its own output again, so "&amp;lt;" becomes "&lt;" and
// not "<".
QString HtmlToPlainText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text.at(i);
        // A "<" followed by something else, as in "a < b", is ordinary text and is kept.
        if (c == u'<' && i + 1 < n && (text.at(i + 1) == u'/' || text.at(i + 1) == u'_' || IsAsciiLetter(text.at(i + 1)))) {
            if (text.at(i + 1) != u'/' && i + 2 < n) {
                const QStringView two = QStringView(text).mid(i + 1, 2);
                // Two letters are compared, so "<br>", "<BR/>" and "<hr width=1>" all break the
                // line. Closing tags were ruled out above.
                if (two.compare(u"BR", Qt::CaseInsensitive) == 0 || two.compare(u"HR", Qt::CaseInsensitive) == 0)
                    out += QStringLiteral("\r\n");
            }
            const qsizetype close = text.indexOf(u'>', i + 1);
            // A tag without ">" swallows the rest of the text: "a<b" gives "a".
            i = close < 0 ? n : close + 1;
            continue;
        }
        if (c == u'&') {
            bool decoded = false;
            for (const TEntity &e : kEntities) {
                if (QStringView(text).mid(i, e.name.size()).compare(e.name, Qt::CaseInsensitive) == 0) {
                    out += e.value;
                    i += e.name.size();
                    decoded = true;
                    break;
                }
            }
            if (decoded)
                continue;
        }
        // Control characters are dropped, tabs and line ends of the source included, so line
        // breaks in the result come from BR and HR tags. An ampersand that starts no known entity
        // is kept as it is.
        if (c.unicode() >= 32)
            out += c;
        ++i;
    }
    return out;
}

// Looks for the form of a tag or an entity, not for known names: "&foo;" counts as markup although
// HtmlToPlainText leaves it alone.
bool ContainsMarkup(const QString &text)
{
    const qsizetype n = text.size();
    if (n < 3)
        return false;
    // The last two characters start nothing: «a<b» holds no tag.
    for (qsizetype i = 0; i + 2 < n; ++i) {
        const QChar c = text.at(i), next = text.at(i + 1);
        if (c == u'<') {
            if (next == u'!' || IsAsciiLetter(next))
                return true;
            if (next == u'/' && IsAsciiLetter(text.at(i + 2)))
                return true;
        } else if (c == u'&') {
            qsizetype j = i + 1;
            if (IsAsciiLetter(next)) {
                while (j < n && (IsAsciiLetter(text.at(j)) || IsAsciiDigit(text.at(j))))
                    ++j;
                // The semicolon is required, so "R&D costs" is plain text.
                if (j < n && text.at(j) == u';')
                    return true;
            } else if (next == u'#') {
                const QChar kind = text.at(i + 2);
                if (IsAsciiDigit(kind) || kind == u'x' || kind == u'X') {
                    // Starts behind "&#" and the character just tested. Hexadecimal digits are
                    // accepted after either form, as in "&#160;" and "&#x41;".
                    j = i + 3;
                    while (j < n && IsHexDigit(text.at(j)))
                        ++j;
                    if (j < n && text.at(j) == u';')
                        return true;
                }
            }
        }
    }
    return false;
}

// Sunday and Monday are fixed choices; the default follows the application's locale. There Qt's
// Sunday 7 becomes 7 % 7 + 1 = 1 and its Saturday 6 becomes 7.
int FirstDayOfWeek(TXStartOfWeek start)
{
    switch (start) {
    case sowSunday: return 1;
    case sowMonday: return 2;
    case sowDefault: break;
    }
    // Qt counts Monday 1 ... Sunday 7; ours is Sunday 1 ... Saturday 7.
    return int(QLocale().firstDayOfWeek()) % 7 + 1;
}

namespace {
// Serves both DataTypeName and the registration of the enum's names, so a new data type needs its
// row here.
constexpr vcl::TIdentMapEntry kDataTypes[] = {
    {dtText, "dtText"},       {dtHtml, "dtHtml"},       {dtPassword, "dtPassword"}, {dtUrl, "dtUrl"},
    {dtImage, "dtImage"},     {dtPicture, "dtPicture"}, {dtInteger, "dtInteger"},   {dtColor, "dtColor"},
    {dtGlyph, "dtGlyph"},     {dtProgressBar, "dtProgressBar"}, {dtFloat, "dtFloat"}, {dtCurrency, "dtCurrency"},
    {dtDate, "dtDate"},       {dtRate, "dtRate"},       {dtBool, "dtBool"},         {dtRowNumber, "dtRowNumber"},
};
} // namespace

QString DataTypeName(TAtomDataType type)
{
    QString name;
    vcl::IntToIdent(int(type), name, kDataTypes);
    return name;
}

void RegisterDidarClasses()
{
    // Makes repeated calls harmless. The flag has no lock, so calls must not overlap on different
    // threads.
    static bool done = false;
    if (done)
        return;
    done = true;
    // Stops the build when the number of rows and the number of data types differ; it does not
    // notice a type listed twice.
    static_assert(std::size(kDataTypes) == AtomDataTypeCount);
    vcl::RegisterEnumIdents<TAtomDataType>(kDataTypes);
    vcl::RegisterClass<TDropDownList>(QStringLiteral("TDropDownList"));
    using L = TDropDownList;
    // Items has no setter: the getter hands out the component's own list, to be filled in place
    // and not replaced or freed.
    vcl::TPublish<L>("TDropDownList")
        .Property("DataType", &L::DataType, &L::SetDataType)
        .Property("DropDownWidth", &L::DropDownWidth, &L::SetDropDownWidth)
        .Property("NullText", &L::NullText, &L::SetNullText)
        .Property<rtl::TStrings *>("Items", [](L &l) { return &l.Items(); }, nullptr);
}
