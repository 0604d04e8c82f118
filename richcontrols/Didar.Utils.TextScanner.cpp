/*
 * Moves one cursor through borrowed text and leaves what it read in Token and Value. The peeking
 * methods classify what stands at Cur, and the readers consume it and answer a kind. Init drops
 * the text, so it has to come before SetText. ReadToken stops in front of a number without
 * consuming it, which lets ReadValue pass the same position on to ReadInt.
 */
#include "richcontrols/Didar.Utils.TextScanner.h"

#include "platform/rtl/Numbers.h"
#include "richcontrols/Didar.Utils.h"

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsHexDigit(char16_t c) { return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
// Tests one UTF-16 unit, so a letter stored as a surrogate pair does not count.
bool IsLetter(char16_t c) { return c != 0 && QChar(c).isLetter(); }
bool IsIdentStart(char16_t c) { return IsLetter(c) || c == u'_'; }

} // namespace

void TTextScanner::Init()
{
    fText = {};
    Cur = Start = Stop = 0;
    Token.clear();
    Value = 0;
    Builder.emplace(512);
}

void TTextScanner::Done()
{
    Builder.reset();
    Token.clear();
}

void TTextScanner::SetText(QStringView text)
{
    fText = text;
    Start = Cur = 0;
    Stop = text.size();
}

char16_t TTextScanner::Peek(qsizetype offset) const
{
    const qsizetype i = Cur + offset;
    // A real NUL in the text also reads as 0, so callers that must tell it from the end compare
    // Cur with Stop.
    return i >= Start && i < Stop ? fText[i].unicode() : char16_t(0);
}

bool TTextScanner::SkipBlanks()
{
    while (Cur < Stop && fText[Cur].unicode() <= 32)
        ++Cur;
    return Cur < Stop;
}

bool TTextScanner::SkipControls()
{
    while (Cur < Stop && fText[Cur].unicode() < 32)
        ++Cur;
    return Cur < Stop;
}

bool TTextScanner::SkipPast(char16_t ch)
{
    while (Cur < Stop && fText[Cur].unicode() != ch)
        ++Cur;
    if (Cur >= Stop)
        return false;
    ++Cur;
    return true;
}

QString TTextScanner::ReadUntil(char16_t ch, bool consume)
{
    const qsizetype from = Cur;
    while (Cur < Stop && fText[Cur].unicode() != ch)
        ++Cur;
    // Stepping before the copy is what puts `ch` into the result: "ab;c" read to ";" gives "ab;"
    // with consume, else "ab" with Cur left on ";".
    if (consume && Cur < Stop)
        ++Cur;
    return fText.mid(from, Cur - from).toString();
}

int TTextScanner::PeekKind()
{
    const char16_t c = Peek();
    const char16_t next = Peek(1);
    switch (c) {
    case u'"': case u'\'':
        return tkQuote;
    case u'+': case u'-':
        return IsDigit(next) ? tkNumber : tkOther;
    case u',': case u':': case u';':
        return tkSep;
    case u'/':
        // This moves Cur and overwrites Token, so the answer no longer describes what stands at
        // Cur; peek again before reading.
        if (next == u'/')
            SkipComment();
        return tkOther;
    case u'<':
        if (IsIdentStart(next))
            return tkTag;
        return next == u'/' ? tkEndTag : tkOther;
    case u'{':
        return tkBrace;
    default:
        if (IsDigit(c))
            return tkNumber;
        return IsIdentStart(c) ? tkIdent : tkOther;
    }
}

bool TTextScanner::SkipComment()
{
    const qsizetype from = Cur;
    if (Peek() == u'{') {
        // The opening brace is counted by the loop itself: "{a{b}c}" takes depth through 1, 2, 1,
        // 0. An unclosed block runs to the end and still answers true.
        int depth = 0;
        while (Cur < Stop) {
            const char16_t c = fText[Cur++].unicode();
            if (c == u'{')
                ++depth;
            else if (c == u'}' && --depth == 0)
                break;
        }
        Token = fText.mid(from, Cur - from).toString();
        return true;
    }
    if (Peek() == u'/' && Peek(1) == u'/') {
        while (Cur < Stop && fText[Cur] != u'\r' && fText[Cur] != u'\n')
            ++Cur;
        // Copied before the blanks are skipped, so Token holds the comment alone.
        Token = fText.mid(from, Cur - from).toString();
        SkipBlanks();
        return true;
    }
    return false;
}

bool TTextScanner::ReadIdent()
{
    SkipBlanks();
    const qsizetype from = Cur;
    while (Cur < Stop && (IsIdentStart(fText[Cur].unicode()) || fText[Cur] == u'.'))
        ++Cur;
    Token = fText.mid(from, Cur - from).toString();
    return Cur > from;
}

int TTextScanner::ReadInt(int defaultValue)
{
    SkipBlanks();
    bool hex = false;
    if (Peek() == u'#' || Peek() == u'@') {
        // The marker has to be examined before Cur leaves it. It stays consumed even when the
        // default is returned.
        hex = Peek() == u'#';
        ++Cur;
        if (Cur >= Stop)
            return defaultValue;
    }
    QString digits;
    if (Peek() == u'+' || Peek() == u'-')
        digits += QChar(fText[Cur++]);
    // The sign goes before the "$" prefix: "#-1F" is converted as "-$1F", which is -31.
    if (hex)
        digits += u'$';
    const qsizetype first = Cur;
    while (Cur < Stop && (hex ? IsHexDigit(fText[Cur].unicode()) : IsDigit(fText[Cur].unicode())))
        ++Cur;
    if (Cur == first)
        return defaultValue;
    digits += fText.mid(first, Cur - first);
    int result = defaultValue;
    // Digits that do not fit are consumed all the same, so scanning goes on behind them.
    if (!rtl::TryStrToInt(digits, result))
        result = defaultValue;
    // At 144 DPI "12p" gives 18. The default put in for a number that does not fit is scaled too.
    if (Peek() == u'p' || Peek() == u'P') {
        ++Cur;
        result = ScaleToDpi(result);
    }
    return result;
}

int TTextScanner::ReadToken()
{
    Token.clear();
    if (Builder)
        Builder->Clear();
    if (!SkipBlanks())
        return tkEnd;
    const char16_t c = Peek();
    if (c == u'"' || c == u'\'') {
        ++Cur;
        QString text;
        while (Cur < Stop) {
            const QChar ch = fText[Cur++];
            if (ch != c) {
                text += ch;
                continue;
            }
            // A quote followed by the same quote is text, so 'it''s' gives it's; the other kind of
            // quote needs no doubling. A string without a closing quote runs to the end.
            if (Peek() != c)
                break;
            text += ch; // a doubled quote
            ++Cur;
        }
        Token = text;
        return kQuoted;
    }
    // Returns before Cur moves, because ReadInt needs the marker or sign. A sign with no digit
    // behind it also ends here.
    if (c == u'#' || c == u'+' || c == u'-' || c == u'@' || IsDigit(c))
        return tkEnd;
    const qsizetype from = Cur;
    if (IsIdentStart(c)) {
        while (Cur < Stop && (IsIdentStart(fText[Cur].unicode()) || IsDigit(fText[Cur].unicode())))
            ++Cur;
    } else if (c == u',' || c == u':' || c == u';') {
        ++Cur;
        Value = c;
        return tkSep;
    } else {
        // Only a space or ">" ends the word, so a tab or line break stays inside it. At ">" itself
        // Token is empty and Cur does not move, so a loop has to step over it.
        while (Cur < Stop && fText[Cur] != u' ' && fText[Cur] != u'>')
            ++Cur;
    }
    Token = fText.mid(from, Cur - from).toString();
    return tkIdent;
}

int TTextScanner::ReadValue()
{
    const int kind = ReadToken();
    if (kind != tkEnd)
        return kind;
    // The end of the text arrives here too and answers tkNumber with Value 0; loops need AtEnd to
    // stop.
    Value = ReadInt(0);
    return tkNumber;
}

int TTextScanner::ReadValueIf(char16_t ch)
{
    SkipBlanks();
    return Peek() == ch && Cur < Stop ? ReadValue() : 0;
}

int TTextScanner::ReadValueIfIn(char16_t ch1, char16_t ch2)
{
    SkipBlanks();
    return Cur < Stop && (Peek() == ch1 || Peek() == ch2) ? ReadValue() : 0;
}

bool TTextScanner::ReadText()
{
    QString text;
    while (Cur < Stop) {
        const char16_t c = fText[Cur].unicode();
        if (c < 32)
            break;
        if (c == u'<') {
            const char16_t next = Peek(1);
            if (next == u'/' || IsIdentStart(next))
                break;
            // Skips the first "<" of a pair while c still holds one to append, so "a<<b" gives
            // "a<b" and the letter behind it starts no tag.
            if (next == u'<')
                ++Cur;
        }
        text += QChar(c);
        ++Cur;
    }
    Token = text;
    return !text.isEmpty();
}
