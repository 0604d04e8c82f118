#pragma once
// The value types and text routines the whole control library shares: the data types of
// edit atoms and columns, the padding record, the value list of drop-downs and the
// process-wide colour list, and the loose parsers that read what users type.
//
// Conversions read the process's format settings at the moment of the call.
// Main thread only (the colour list is created on first use without a lock).
#include "platform/rtl/Component.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Geometry.h"

#include <QString>
#include <cstdint>

enum TAtomDataType : std::uint8_t {
    dtText, dtHtml, dtPassword, dtUrl, dtImage, dtPicture, dtInteger, dtColor, dtGlyph,
    dtProgressBar, dtFloat, dtCurrency, dtDate, dtRate, dtBool, dtRowNumber,
};
constexpr int AtomDataTypeCount = dtRowNumber + 1;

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

// The process-wide list of colour names («255=clRed», data type dtColor), built on first
// use from the platform's colour table, in its order.
TDropDownList &ColorDropDownList();
