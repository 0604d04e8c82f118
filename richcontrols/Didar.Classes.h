#pragma once
// The value types and text routines the whole control library shares: the typed value of a
// grid cell and its per-cell options, the cell address carried by window messages, the data
// types of edit atoms and columns, the padding record, the value list of drop-downs and the
// process-wide colour list, the loose parsers that read what users type, and the markup-to-
// text routines.
//
// Conversions read the process's format settings at the moment of the call.
// Main thread only (the colour list is created on first use without a lock).
#include "platform/rtl/Component.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Messages.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Geometry.h"

#include <QString>
#include <bit>
#include <cstdint>
#include <initializer_list>

enum TAtomDataType : std::uint8_t {
    dtText, dtHtml, dtPassword, dtUrl, dtImage, dtPicture, dtInteger, dtColor, dtGlyph,
    dtProgressBar, dtFloat, dtCurrency, dtDate, dtRate, dtBool, dtRowNumber,
};
constexpr int AtomDataTypeCount = dtRowNumber + 1;

enum TZELValueType : std::uint8_t { vtNull, vtInteger, vtFloat, vtBoolean, vtString, vtHtml, vtPointer, vtObject };

// A set of a small enumeration in one byte, bit n standing for ordinal n.
template <class E> class TByteSet {
public:
    constexpr TByteSet() = default;
    constexpr TByteSet(std::initializer_list<E> members)
    {
        for (E e : members)
            fBits |= Bit(e);
    }
    static constexpr TByteSet FromBits(std::uint8_t bits)
    {
        TByteSet s;
        s.fBits = bits;
        return s;
    }
    constexpr std::uint8_t Bits() const { return fBits; }
    constexpr bool Contains(E e) const { return fBits & Bit(e); }
    constexpr bool IsEmpty() const { return fBits == 0; }
    constexpr void Include(E e) { fBits |= Bit(e); }
    constexpr void Exclude(E e) { fBits &= std::uint8_t(~Bit(e)); }
    constexpr void Set(E e, bool on) { on ? Include(e) : Exclude(e); }
    friend constexpr bool operator==(TByteSet, TByteSet) = default;

private:
    static constexpr std::uint8_t Bit(E e) { return std::uint8_t(1u << unsigned(e)); }
    std::uint8_t fBits = 0;
};

enum TZELCellFlag : std::uint8_t { cfReadOnly, cfPreventEdit, cfWinBtn, cfShowDecimal, cfCellColor, cfCellFontColor, cfTotaled };
using TZELCellFlags = TByteSet<TZELCellFlag>;

// Scoped: the masked edit's input checks already have a `ciNone`.
enum class TCellIndicator : std::uint8_t { ciNone, ciError, ciWarning, ciComment, ciComment2, ciComment3, ciModified, ciValidated };

enum TCellBorder : std::uint8_t { cbTop, cbLeft, cbRight, cbBottom };
using TCellBorders = TByteSet<TCellBorder>;

enum TColumnPopupType : std::uint8_t {
    cpFixedCellsRClick, cpFixedCellsLClick, cpNormalCellsRClick, cpNormalCellsLClick, cpAllCellsRClick, cpAllCellsLClick,
};

enum TDTSelectorMode : std::uint8_t { smDay, smMonth };

enum TXStartOfWeek : std::uint8_t { sowDefault, sowSunday, sowMonday };

// The vocabulary that column and grid properties carry; this unit gives it no behaviour.
enum TZELCellType : std::uint8_t {
    ctNone, ctBitmap, ctIcon, ctImageList, ctCheckBox, ctDataCheckBox, ctRotated, ctDataImage, ctNode, ctRadio,
    ctEmpty, ctImages, ctPicture, ctFilePicture, ctValue, ctProgress, ctComment, ctButton, ctBitButton,
    ctVirtCheckBox, ctRowCheckBox, ctProgressPie, ctSummary, ctRangeIndicator, ctXPProgress, ctInterface,
    ctScrollbar, ctRadioButton, ctBalloon, ctShape, ctRating, ctTriStateCheckBox, ctExpand, ctDataPicture,
    ctVirtButton, ctToggleSwitch,
};

enum TEditorType : std::uint8_t {
    edNone, edNormal, edSpinEdit, edComboEdit, edComboList, edEditBtn, edCheckBox, edDateEdit, edDateEditUpDown,
    edTimeEdit, edButton, edDataCheckBox, edNumeric, edPositiveNumeric, edFloat, edCapital, edMixedCase,
    edPassword, edUnitEditBtn, edLowerCase, edUpperCase, edFloatSpinEdit, edTimeSpinEdit, edDateSpinEdit,
    edNumericEditBtn, edFloatEditBtn, edCustom, edRichEdit, edDateTimeEdit, edValidChars, edTrackbarDropDown,
    edMemoDropDown, edCalculatorDropDown, edTimePickerDropDown, edDetailDropDown, edGridDropDown,
    edColorPickerDropDown, edImagePickerDropDown, edAdvGridDropDown, edControlDropDown, edPositiveFloat,
    edNumericUnitEditBtn, edFloatUnitEditBtn, edMaskEditBtn,
};

enum TSortStyle : std::uint8_t {
    ssAutomatic, ssAlphabetic, ssNumeric, ssDate, ssAlphaNoCase, ssAlphaCase, ssShortDateEU, ssShortDateUS,
    ssCustom, ssFinancial, ssAnsiAlphaCase, ssAnsiAlphaNoCase, ssRaw, ssHTML, ssImages, ssCheckBox, ssDateTime,
    ssTime, ssAlphaNumeric, ssAlphaNumericNoCase, ssNatural, ssVarDate,
};

// Marks a text as library markup: a TZELValue made from it is vtHtml, not vtString.
struct THtml {
    QString Codes;
};

// The typed value of a grid cell. Conversions never raise: a value that does not read as
// the asked type gives that type's zero. Texts are read and written with the process's
// format settings at the moment of the call.
class TZELValue {
public:
    TZELValue() = default;
    TZELValue(int value) { SetPayload(vtInteger, std::uint32_t(value)); }
    TZELValue(bool value) { SetPayload(vtBoolean, value ? 1u : 0u); }
    TZELValue(double value) { SetPayload(vtFloat, std::bit_cast<std::uint64_t>(value)); }
    TZELValue(float value) : TZELValue(double(value)) {}
    TZELValue(const QString &value) : fType(vtString), fStr(value) {}
    // Without these a literal would pick the Boolean conversion.
    TZELValue(const char *value) : TZELValue(QString::fromUtf8(value)) {}
    TZELValue(const char16_t *value) : TZELValue(QString::fromUtf16(value)) {}
    TZELValue(const THtml &value) : fType(vtHtml), fStr(value.Codes) {}
    // Other pointers would silently become Booleans: use FromObject or FromPointer.
    template <class T> TZELValue(T *) = delete;
    // A reference the value does not own: vtObject compares and reads it, vtPointer only
    // carries it.
    static TZELValue FromObject(const void *object);
    static TZELValue FromPointer(const void *pointer);

    TZELValueType Type() const { return fType; }

    int AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;
    QString AsString() const;
    // The markup of a vtHtml value as stored; AsString otherwise.
    QString AsRawString() const;
    // AsFloat x 10,000 rounded ties to even; a NaN gives 0, a value beyond the range the
    // nearest end of the range.
    rtl::Currency AsCurrency() const;
    // The reference of vtPointer and vtObject, the integer of vtInteger, else 0.
    std::int64_t AsInt64() const;
    // Null, a zero number, False, an empty text or a nil object; a pointer is never empty.
    bool IsEmpty() const;

    explicit operator int() const { return AsInteger(); }
    explicit operator bool() const { return AsBoolean(); }
    explicit operator double() const { return AsFloat(); }
    explicit operator QString() const { return AsString(); }
    explicit operator rtl::Currency() const { return AsCurrency(); }

    // Numbers move by one, a Boolean becomes True (False); other kinds are left alone.
    TZELValue &operator++();
    TZELValue operator++(int);
    TZELValue &operator--();
    TZELValue operator--(int);

    // Different kinds are never equal; nor are two pointers, nor a NaN with anything.
    // Texts and markups compare their plain texts, with case.
    friend bool operator==(const TZELValue &a, const TZELValue &b);

    // The current kind's zero (0, 0.0, False, empty text, nil); null and pointer values are
    // left as they are.
    void Clear();

private:
    void SetPayload(TZELValueType type, std::uint64_t bits)
    {
        fType = type;
        fPayload = bits;
    }
    int Int() const { return int(std::uint32_t(fPayload)); }
    double Dbl() const { return std::bit_cast<double>(fPayload); }
    bool Bool() const { return (fPayload & 0xFF) != 0; }

    TZELValueType fType = vtNull;
    QString fStr;
    // Shared by the integer, float, Boolean and reference kinds.
    std::uint64_t fPayload = 0;
};

// The options kept beside each value of a grid row. Zero-filled: no colours, no flags,
// no indicator, dtText, ctNone.
struct TZELCellData {
    vcl::TColor fColor = vcl::TColor(0);
    vcl::TColor fFontColor = vcl::TColor(0);
    TZELCellFlags Flags;
    // A block the row frees with the cell; not owned by this record.
    void *OwnsPtr = nullptr;
    TCellIndicator Indicator = TCellIndicator::ciNone;
    TAtomDataType DataType = dtText;
    TZELCellType CellType = ctNone;
    QString Comment;
    QString FormatStr;

    // clNone and clDefault remove the cell colour and leave the stored one.
    void SetCellColor(vcl::TColor value);
    void SetWinBtn(bool value) { Flags.Set(cfWinBtn, value); }
    void SetShowDecimal(bool value) { Flags.Set(cfShowDecimal, value); }
    void SetEditable(bool value) { Flags.Set(cfPreventEdit, !value); }
    void SetReadOnly(bool value) { Flags.Set(cfReadOnly, value); }
    bool HasCellColor() const { return Flags.Contains(cfCellColor); }
    bool WinBtn() const { return Flags.Contains(cfWinBtn); }
    bool ShowDecimal() const { return Flags.Contains(cfShowDecimal); }
    bool Editable() const { return !Flags.Contains(cfPreventEdit); }
    bool ReadOnly() const { return Flags.Contains(cfReadOnly); }
};

// One atom of one grid cell. As one 64-bit value: bits 0-15 the id, 16-31 the column,
// 32-63 the row. In a window message: WParam = (ID << 16) | (Col as 16 unsigned bits),
// LParam = Row.
struct TGridCoords {
    std::uint16_t ID = 0;
    std::int16_t Col = 0;
    std::int32_t Row = 0;

    static constexpr TGridCoords Init(std::int16_t col, std::int32_t row, std::uint16_t id) { return {id, col, row}; }
    // ID from the high word of WParam, Col from its low word, Row from the low 32 bits of LParam.
    static TGridCoords FromMessage(const rtl::TMessage &message);
    static constexpr TGridCoords FromInt64(std::uint64_t v)
    {
        return {std::uint16_t(v), std::int16_t(std::uint16_t(v >> 16)), std::int32_t(std::uint32_t(v >> 32))};
    }
    constexpr std::uint64_t AsInt64() const
    {
        return std::uint64_t(ID) | std::uint64_t(std::uint16_t(Col)) << 16 | std::uint64_t(std::uint32_t(Row)) << 32;
    }
    constexpr std::uint32_t WParam() const { return std::uint32_t(ID) << 16 | std::uint16_t(Col); }
    // LParam = Row, sign-extended.
    bool PostMsg(rtl::HWND window, rtl::UINT msg) const;
    rtl::LRESULT SendMsg(rtl::HWND window, rtl::UINT msg) const;
    friend constexpr bool operator==(const TGridCoords &, const TGridCoords &) = default;
};

// gsDefault: the library's icon font; gsSymbol and gsEmoji: the symbol and emoji fonts.
enum TGlyphSet : std::uint8_t { gsDefault, gsSymbol, gsEmoji };

struct TPadd {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    static constexpr TPadd Create(int left, int top, int right, int bottom) { return {left, top, right, bottom}; }
    void Assign(int value) { Left = Top = Right = Bottom = value; }
    void Assign(int horz, int vert)
    {
        Left = Right = horz;
        Top = Bottom = vert;
    }
    void Assign(int left, int top, int right, int bottom) { *this = {left, top, right, bottom}; }
    int Width() const { return Left + Right; }
    int Height() const { return Top + Bottom; }
    // Moves the rectangle's sides inwards by the four values.
    void AssignTo(vcl::TRect &rc) const
    {
        rc.Left += Left;
        rc.Top += Top;
        rc.Right -= Right;
        rc.Bottom -= Bottom;
    }
    friend constexpr bool operator==(const TPadd &, const TPadd &) = default;
};

// The values of a drop-down: lines «ident=description» or bare descriptions. A bare line
// answers its index when asked by position, and a running counter when looked up by ident
// (see TryGet).
class TDropDownList : public rtl::TComponent {
public:
    explicit TDropDownList(rtl::TComponent *owner = nullptr);
    ~TDropDownList() override;

    TAtomDataType DataType() const { return fDataType; }
    void SetDataType(TAtomDataType value) { fDataType = value; }
    // -1: the owner's width.
    int DropDownWidth() const { return fDropDownWidth; }
    void SetDropDownWidth(int value) { fDropDownWidth = value; }
    QString NullText() const { return fNullText; }
    void SetNullText(const QString &value) { fNullText = value; }
    rtl::TStrings &Items() { return fItems; }
    const rtl::TStrings &Items() const { return fItems; }
    // Copies the lines; the list keeps its own.
    void SetItems(const rtl::TStrings &value);

    // The new line's index.
    int Add(const QString &value);
    int Add(int id, const QString &text);
    void Clear();
    int Count() const;

    // The description of the item with that ident; false (result untouched) when none.
    bool TryGet(QString &result, int ident) const;
    // The ident of the first item whose description begins with `text`, without case.
    bool TryGet(int &result, const QString &text) const;
    // The first index whose ident is `ident`, -1 when none.
    int GetIndex(int ident) const;
    // Empty, or the null text without regard to ASCII case.
    bool IsNull(const QString &text) const;

    // The line's name read as an integer (-1 when it is none), or the index of a bare line.
    // An index outside the list raises the string list's index error.
    int GetIdent(int index) const;
    // The text after the first separator, leading blanks removed, or the whole bare line.
    QString getDesc(int index) const;
    // Both rewrite one line and ignore an index outside the list.
    void setIdent(int index, int value);
    void setDesc(int index, const QString &value);

private:
    TAtomDataType fDataType = dtInteger;
    rtl::TStringList fItems;
    int fDropDownWidth = -1;
    QString fNullText = QStringLiteral(".../...");
};

// aMin below the range, aMax above it, else the value.
int ClampInt(int aMin, int aValue, int aMax);

// The integer made of the text's "+", "-" and digit characters; 0 when that is no integer
// («1 234» is 1234, «-12.5» is -125, «+-3» is 0).
int ParseIntLoose(const QString &text);

// A float from a text that accepts either decimal separator and drops the thousand
// separator. `decimalSep` #0 means the format settings' one.
double ParseFloatLoose(const QString &text, QChar decimalSep = QChar(0));

// Colour texts of the library's markup and values:
//   "#RRGGBB" is read as a hexadecimal number into the TColor unchanged, so its low byte
//   is red: «#0000FF» is red and «#FF0000» blue (unlike web colours, which vcl's
//   StringToColor reads red first);
//   a text starting with a letter is the identifier "cl" + text («red», «btnface»), 0 when
//   unknown; anything else is an integer; clNone when empty or unreadable.
vcl::TColor TextToColor(const QString &text);

// `text` with `chars` written over it from the 1-based `pos` on, one for one, never past
// its end; unchanged when pos < 1 or either text is empty.
QString OverwriteChars(const QString &text, const QString &chars, int pos);
inline QString OverwriteAt(const QString &text, const QString &chars, int pos)
{
    return OverwriteChars(text, chars, pos);
}

// The amount in a typed text such as «1 234,50 €»: blanks, no-break spaces, the thousand
// separator and the currency string's characters are dropped and the rest read with the
// format settings; 0 when the text holds no number.
rtl::Currency ParseCurrencyText(const QString &text);

// The date in `format`; a date below 1 (no date) shows as its mask, every character but
// the date separator a blank («  /  /    »).
QString FormatDateBlank(rtl::TDateTime date, const QString &format);
QString FormatDateBlank(rtl::TDateTime date, const QString &format, const rtl::TFormatSettings &settings);

// The colour's identifier (clRed) when it has one, else "$" and 8 hexadecimal digits.
QString ColorToText(vcl::TColor color);

// The first occurrence of `text` in the null-terminated `str`, the letters A to Z matched
// without regard to case and every other character exactly; null for an empty text, a
// null or empty string, or no occurrence.
const QChar *FindTextNoCase(const QChar *str, const QString &text);

// The plain text of library markup: tags dropped (<br> and <hr> become CR LF), the six
// entities &nbsp; &#160; &lt; &gt; &quot; &apos; &amp; decoded, other control characters
// dropped. Never longer than the markup.
QString HtmlToPlainText(const QString &text);

// Whether the text holds a tag («<b», «</b», «<!») or an entity («&amp;», «&#12;»).
bool ContainsMarkup(const QString &text);

// 1 = Sunday ... 7 = Saturday; sowDefault: the locale's first day (QLocale's default, which
// tests may set).
int FirstDayOfWeek(TXStartOfWeek start);

// The identifier of a data type ("dtCurrency").
QString DataTypeName(TAtomDataType type);

// Makes the value list readable from form files (DataType, DropDownWidth, Items, NullText)
// and the data types' identifiers known. Idempotent.
void RegisterDidarClasses();

// The process-wide list of colour names («255=clRed», data type dtColor), built on first
// use from the platform's colour table, in its order.
TDropDownList &ColorDropDownList();
