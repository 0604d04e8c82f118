#pragma once
// TTextScanner: the small scanner the markup reader and the glyph descriptions of atoms
// are built on. It works in place on a text that the caller owns and keeps alive for the
// scan. Positions are indices into that text (Start 0, Stop one past the last character)
// and every look at a character checks them, so no read goes past either end.
//
// A "blank" is a character with code 32 or less. Letters are Unicode letters; digits are
// the ASCII digits only.
#include "platform/rtl/StringBuilder.h"

#include <QString>
#include <QStringView>
#include <optional>

struct TTextScanner {
    // Kinds that PeekKind and ReadToken answer.
    enum : int {
        tkEnd = 0,     // ReadToken: the end, or a number starts here
        tkBrace = 1,   // "{"
        tkOther = 2,   // anything else; ReadToken: a quoted string
        tkIdent = 3,   // a letter or "_"; ReadToken: an identifier or a bare word
        tkNumber = 4,  // a digit, or a sign before one
        tkSep = 5,     // ",", ":" or ";"
        tkTag = 6,     // "<" before a letter or "_"
        tkEndTag = 7,  // "</"
        tkQuote = 8,   // a double or single quotation mark
    };
    static constexpr int kQuoted = tkOther;

    qsizetype Cur = 0;
    qsizetype Start = 0;
    qsizetype Stop = 0;
    QString Token;
    int Value = 0;
    std::optional<rtl::TStringBuilder> Builder;

    // No text; the builder made with room for 512 characters.
    void Init();
    // The builder freed, Token cleared.
    void Done();
    // Scans `text` from its first character; `text` must outlive the scan.
    void SetText(QStringView text);

    QStringView Text() const { return fText; }
    bool AtEnd() const { return Cur >= Stop; }
    // The character at Cur + offset, or 0 outside the text.
    char16_t Peek(qsizetype offset = 0) const;

    // Over blanks; true when a character is left.
    bool SkipBlanks();
    // Over characters below 32; true when a character is left.
    bool SkipControls();
    // To the next `ch` and over it: true; false (at the end) when there is none.
    bool SkipPast(char16_t ch);
    // From Cur up to the next `ch` or the end; with `consume` a found `ch` is stepped over
    // and ends the result.
    QString ReadUntil(char16_t ch, bool consume);
    // The kind of what starts at Cur (see the enumeration), without moving, except that a
    // "//" comment is skipped (and 2 answered). At the end: 2, as for any other character.
    int PeekKind();
    // At "{": a block up to its matching "}" (nested braces counted), the brace included;
    // at "//": to the end of the line, then the blanks. Token holds what was skipped;
    // false when Cur is at neither.
    bool SkipComment();
    // After the blanks: letters, "_" and "." into Token; true when one was read.
    bool ReadIdent();
    // After the blanks: "#" for hexadecimal, "@" for decimal (skipped), an optional sign,
    // the digits; `defaultValue` when no number was read or it does not fit. A "P" or "p"
    // right behind the number is consumed and makes the result ScaleToDpi of it.
    int ReadInt(int defaultValue);
    // After the blanks: 0 at the end or where a number starts (nothing moves); a quoted
    // string into Token (a doubled quote is one quote): 2; an identifier of letters,
    // digits and "_": 3; ",", ":" or ";" stepped over into Value: 5; otherwise a bare word
    // up to a blank (code 32) or ">": 3.
    int ReadToken();
    // ReadToken, and where it answers 0 a number (ReadInt, default 0) into Value: 4.
    int ReadValue();
    // After the blanks, ReadValue when the character there is `ch` (which stays part of the
    // value), else 0.
    int ReadValueIf(char16_t ch);
    int ReadValueIfIn(char16_t ch1, char16_t ch2);
    // Markup text into Token, up to "<" before "/", a letter or "_", or a character below
    // 32; "<<" gives one "<", any other "<" is kept. True when something was collected.
    bool ReadText();

private:
    QStringView fText;
};
