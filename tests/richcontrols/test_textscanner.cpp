// The text scanner: each operation on a table of texts, the ends of the text included.
#include "richcontrols/Didar.Utils.TextScanner.h"
#include "richcontrols/Didar.Utils.h"

#include <gtest/gtest.h>

namespace {

// Runs the text scanner over short literal texts and checks what each read returns, what it leaves
// in Token and Value, and where the cursor stops. Scan ties one scanner to one text: its
// constructor calls Init before SetText, its destructor calls Done, and Rest gives the text from
// Cur on, so a test sees how much was consumed. The text member is declared before the scanner, so
// it is built first and destroyed last. Most tests loop over a table of cases with a fresh Scan
// for each, while the others make successive calls on one scanner, where order matters.
struct Scan {
    QString text;
    TTextScanner s;
    explicit Scan(const QString &t) : text(t)
    {
        s.Init();
        s.SetText(text);
    }
    ~Scan() { s.Done(); }
    QString Rest() const { return s.Text().mid(s.Cur).toString(); }
};

} // namespace

TEST(TextScannerTest, ReadInt)
{
    struct Case {
        const char16_t *text;
        int dpi;
        int expected;
        // A failed read can still consume input: "#zz" gives the default but leaves "zz", and the
        // overlong number is passed over entirely, while "abc" stays untouched.
        const char16_t *rest;
    } cases[] = {
        {u"20p", 96, 20, u""},      {u"20p", 144, 30, u""},   {u"20P x", 120, 25, u" x"},
        {u"#ff", 96, 255, u""},     {u"#FF>", 96, 255, u">"}, {u"#-1a", 96, -26, u""},
        {u"@12", 96, 12, u""},      {u"  -7,", 96, -7, u","}, {u"+3", 96, 3, u""},
        {u"abc", 96, -1, u"abc"},   {u"#", 96, -1, u""},      {u"@", 96, -1, u""},
        {u"#zz", 96, -1, u"zz"},    {u"-", 96, -1, u""},      {u"", 96, -1, u""},
        {u"99999999999", 96, -1, u""}, {u"12ab", 96, 12, u"ab"}, {u"p", 96, -1, u"p"},
    };
    for (const Case &c : cases) {
        // The metrics are shared state that ReadInt uses for the p suffix, so they are set again
        // for each row: 20p gives 20 * 144 / 96 = 30 at 144 dpi and 20 * 120 / 96 = 25 at 120.
        ResetDpiMetrics();
        UpdateDpiMetrics(c.dpi, 96, true);
        Scan sc(QString::fromUtf16(c.text));
        EXPECT_EQ(sc.s.ReadInt(-1), c.expected) << sc.text.toStdString() << " at " << c.dpi;
        EXPECT_EQ(sc.Rest(), QString::fromUtf16(c.rest)) << sc.text.toStdString();
    }
    // Later tests need unscaled metrics: "-3p" is expected to read as -3 further down.
    ResetDpiMetrics();
}

TEST(TextScannerTest, ReadTokenAndReadValue)
{
    struct Case {
        const char16_t *text;
        // 2 is a quoted string, 3 a bare word, 5 a separator whose character code goes to Value,
        // and 0 means no token, either at the end or before a number, which is left unread.
        int kind;
        const char16_t *token;
        int value;
        const char16_t *rest;
    } cases[] = {
        {u"'it''s' x", 2, u"it's", 0, u" x"},
        {u"\"a b\"", 2, u"a b", 0, u""},
        {u"'open", 2, u"open", 0, u""}, // an unclosed quote runs to the end
        {u"''''", 2, u"'", 0, u""},
        {u"width=10", 3, u"width", 0, u"=10"},
        {u"=10 x", 3, u"=10", 0, u" x"},
        {u"a_1.b", 3, u"a_1", 0, u".b"},
        {u"été>", 3, u"été", 0, u">"},
        {u"x/y>z", 3, u"x", 0, u"/y>z"},
        {u"/y>z", 3, u"/y", 0, u">z"},
        {u">", 3, u"", 0, u">"}, // an empty bare word: nothing moves
        {u"  ;x", 5, u"", ';', u"x"},
        {u":", 5, u"", ':', u""},
        {u"12", 0, u"", 0, u"12"},
        {u"#1", 0, u"", 0, u"#1"},
        {u"-", 0, u"", 0, u"-"},
        {u"   ", 0, u"", 0, u""},
        {u"", 0, u"", 0, u""},
    };
    for (const Case &c : cases) {
        Scan sc(QString::fromUtf16(c.text));
        // A stale token shows that ReadToken clears Token even when it returns 0.
        sc.s.Token = QStringLiteral("old");
        EXPECT_EQ(sc.s.ReadToken(), c.kind) << sc.text.toStdString();
        EXPECT_EQ(sc.s.Token, QString::fromUtf16(c.token)) << sc.text.toStdString();
        if (c.kind == 5) {
            EXPECT_EQ(sc.s.Value, c.value) << sc.text.toStdString();
        }
        EXPECT_EQ(sc.Rest(), QString::fromUtf16(c.rest)) << sc.text.toStdString();
    }

    struct ValueCase {
        const char16_t *text;
        // Kind 4 is a number. Empty text also gives 4, with value 0, so the kind alone does not
        // reveal the end of the text.
        int kind, value;
    } values[] = {{u" 42 ", 4, 42}, {u"#10", 4, 16}, {u"-3p", 4, -3}, {u"", 4, 0}, {u"abc", 3, 0}};
    for (const ValueCase &c : values) {
        Scan sc(QString::fromUtf16(c.text));
        EXPECT_EQ(sc.s.ReadValue(), c.kind) << sc.text.toStdString();
        if (c.kind == 4) {
            EXPECT_EQ(sc.s.Value, c.value) << sc.text.toStdString();
        }
    }

    // These calls share one cursor, so their order matters. The tested character is not consumed
    // beforehand: it is read as part of the value, so ':' comes back as a separator and the 7
    // waits for the next call.
    Scan sc(QStringLiteral(" =5 :7 x"));
    EXPECT_EQ(sc.s.ReadValueIf(u':'), 0) << "not at ':'";
    EXPECT_EQ(sc.s.ReadValueIf(u'='), 3) << "'=' stays part of the value: a bare word";
    EXPECT_EQ(sc.s.Token, QStringLiteral("=5"));
    EXPECT_EQ(sc.s.ReadValueIfIn(u',', u':'), 5);
    EXPECT_EQ(sc.s.Value, ':');
    EXPECT_EQ(sc.s.ReadValueIfIn(u',', u':'), 0);
    EXPECT_EQ(sc.s.ReadValue(), 4);
    EXPECT_EQ(sc.s.Value, 7);
    EXPECT_EQ(sc.s.ReadValueIfIn(u'x', u'y'), 3);
    EXPECT_EQ(sc.s.ReadValueIf(u'x'), 0) << "at the end";
}

TEST(TextScannerTest, PeekKindLooksAheadWithinTheText)
{
    struct Case {
        const char16_t *text;
        int kind;
        // Peeking leaves the cursor in place except at a line comment, which is skipped with the
        // blanks after it. That row still reports 2, although "b" on its own would be 3.
        const char16_t *rest;
    } cases[] = {
        {u"\"a", 8, u"\"a"}, {u"'", 8, u"'"},     {u"+1", 4, u"+1"},   {u"-x", 2, u"-x"},
        {u"-", 2, u"-"},     {u",", 5, u","},     {u";", 5, u";"},     {u":", 5, u":"},
        {u"7", 4, u"7"},     {u"<b>", 6, u"<b>"}, {u"<_", 6, u"<_"},   {u"</b>", 7, u"</b>"},
        {u"<", 2, u"<"},     {u"<<", 2, u"<<"},   {u"<1", 2, u"<1"},   {u"a", 3, u"a"},
        {u"_", 3, u"_"},     {u"{", 1, u"{"},     {u"/", 2, u"/"},     {u"/x", 2, u"/x"},
        {u"// c\r\n  b", 2, u"b"}, {u"//", 2, u""}, {u"=", 2, u"="},   {u"", 2, u""},
    };
    for (const Case &c : cases) {
        Scan sc(QString::fromUtf16(c.text));
        EXPECT_EQ(sc.s.PeekKind(), c.kind) << sc.text.toStdString();
        EXPECT_EQ(sc.Rest(), QString::fromUtf16(c.rest)) << sc.text.toStdString();
    }
}

TEST(TextScannerTest, SkippingAndReadingUpToACharacter)
{
    {
        // Braces nest: the first '}' only closes the inner pair, so the comment runs to the
        // second.
        Scan sc(QStringLiteral("{a{b}c}d"));
        EXPECT_TRUE(sc.s.SkipComment());
        EXPECT_EQ(sc.s.Token, QStringLiteral("{a{b}c}"));
        EXPECT_EQ(sc.Rest(), QStringLiteral("d"));
    }
    {
        Scan sc(QStringLiteral("{a{b}")); // unclosed: to the end
        EXPECT_TRUE(sc.s.SkipComment());
        EXPECT_TRUE(sc.s.AtEnd());
    }
    {
        Scan sc(QStringLiteral("// note\n\t x"));
        EXPECT_TRUE(sc.s.SkipComment());
        EXPECT_EQ(sc.s.Token, QStringLiteral("// note"));
        // Token leaves out the line break, yet the cursor passes it and the blanks that follow.
        EXPECT_EQ(sc.Rest(), QStringLiteral("x"));
    }
    for (const char16_t *none : {u"x", u"/", u""}) {
        Scan sc(QString::fromUtf16(none));
        EXPECT_FALSE(sc.s.SkipComment()) << sc.text.toStdString();
        EXPECT_EQ(sc.s.Cur, 0);
    }
    {
        Scan sc(QStringLiteral(" \t\x01 x"));
        // True does not mean that the cursor moved: it is still at 0 here.
        EXPECT_TRUE(sc.s.SkipControls()) << "stops at the blank";
        EXPECT_EQ(sc.s.Cur, 0);
        // Blanks include control characters, so this single call passes the space, the tab, \x01
        // and the second space.
        EXPECT_TRUE(sc.s.SkipBlanks());
        EXPECT_EQ(sc.Rest(), QStringLiteral("x"));
        EXPECT_TRUE(sc.s.SkipPast(u'x'));
        EXPECT_FALSE(sc.s.SkipBlanks());
        EXPECT_FALSE(sc.s.SkipPast(u'x'));
    }
    {
        Scan sc(QStringLiteral("\x02\x1f y"));
        EXPECT_TRUE(sc.s.SkipControls());
        EXPECT_EQ(sc.Rest(), QStringLiteral(" y"));
    }
    {
        Scan sc(QStringLiteral("ab=cd=ef"));
        EXPECT_EQ(sc.s.ReadUntil(u'=', false), QStringLiteral("ab"));
        // The cursor already stands on '=', so the inclusive read returns just that character.
        EXPECT_EQ(sc.s.ReadUntil(u'=', true), QStringLiteral("="));
        EXPECT_EQ(sc.s.ReadUntil(u'=', true), QStringLiteral("cd="));
        // With no '=' left, the remainder is returned, and the next call gives an empty string.
        EXPECT_EQ(sc.s.ReadUntil(u'=', true), QStringLiteral("ef"));
        EXPECT_EQ(sc.s.ReadUntil(u'=', true), QString());
        EXPECT_FALSE(sc.s.SkipPast(u'='));
    }
    {
        Scan sc(QStringLiteral("  font.name2 x"));
        EXPECT_TRUE(sc.s.ReadIdent());
        // Identifiers here take dots but stop at digits, unlike ReadToken's bare words, which take
        // "a_1" and stop at the dot.
        EXPECT_EQ(sc.s.Token, QStringLiteral("font.name"));
        EXPECT_EQ(sc.Rest(), QStringLiteral("2 x"));
        EXPECT_FALSE(sc.s.ReadIdent());
        // A failed read empties Token instead of keeping "font.name".
        EXPECT_EQ(sc.s.Token, QString());
    }
}

TEST(TextScannerTest, ReadTextStopsBeforeTagsAndControls)
{
    struct Case {
        const char16_t *text;
        bool read;
        // In "a<<b<i>" the doubled '<' becomes one literal '<', and reading stops at "<i", which
        // opens a tag. A '<' before a blank or at the end is plain text.
        const char16_t *token;
        const char16_t *rest;
    } cases[] = {
        {u"a<<b<i>", true, u"a<b", u"<i>"},
        {u"x</b>", true, u"x", u"</b>"},
        {u"1 < 2 <_t", true, u"1 < 2 ", u"<_t"},
        {u"a\r\nb", true, u"a", u"\r\nb"},
        {u"end<", true, u"end<", u""},
        {u"<<", true, u"<", u""},
        {u"<b>", false, u"", u"<b>"},
        {u"\tx", false, u"", u"\tx"},
        {u"", false, u"", u""},
    };
    for (const Case &c : cases) {
        Scan sc(QString::fromUtf16(c.text));
        EXPECT_EQ(sc.s.ReadText(), c.read) << sc.text.toStdString();
        EXPECT_EQ(sc.s.Token, QString::fromUtf16(c.token)) << sc.text.toStdString();
        EXPECT_EQ(sc.Rest(), QString::fromUtf16(c.rest)) << sc.text.toStdString();
    }
}

TEST(TextScannerTest, InitAndDoneManageTheBuilder)
{
    TTextScanner s;
    s.Init();
    ASSERT_TRUE(s.Builder.has_value());
    EXPECT_GE(s.Builder->Capacity(), 512);
    EXPECT_TRUE(s.AtEnd()) << "no text yet";
    // Between Init and SetText the scanner acts as if at the end of an empty text, so reads return
    // 0.
    EXPECT_EQ(s.ReadToken(), 0);
    EXPECT_EQ(s.Peek(), 0);
    s.Token = QStringLiteral("t");
    s.Done();
    EXPECT_FALSE(s.Builder.has_value());
    EXPECT_TRUE(s.Token.isEmpty());
}
