// Regular expressions over PCRE2: matches in UTF-16 texts, empty matches, replacement,
// escapes, and a pattern PCRE refuses.
#include "platform/rtl/RegularExpressions.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

using rtl::TRegEx;

TEST(RegEx, FirstMatchAndFirstNonEmptyMatch)
{
    // The texts are UTF-16 because a lone surrogate half has no valid UTF-8 form. Index and length
    // count code units. With notEmpty the search goes on past empty matches: \d* on ab123 then
    // finds 123 at 2 instead of nothing at 0.
    const struct {
        const char16_t *pattern, *text;
        bool notEmpty;
        bool success;
        qsizetype index, length;
    } cases[] = {
        {u"\\d+", u"ab123c45", false, true, 2, 3},
        {u"\\d*", u"ab123", false, true, 0, 0}, // an empty match at the start counts
        {u"\\d*", u"ab123", true, true, 2, 3},
        {u"\\d*", u"abc", true, false, 0, 0},
        {u"\\s", u"a\u00A0b", false, true, 1, 1},  // Unicode white space
        {u"\\d", u"\u0663", false, true, 0, 1},     // an Arabic-Indic digit
        {u"é+", u"café\U0001F600éé", false, true, 3, 1},
        {u".", u"\U0001F600", false, true, 0, 2},   // one character, two code units
        {u"b", u"a\xD800" u"b", false, true, 2, 1},     // a lone surrogate half does not stop the search
    };
    for (const auto &c : cases) {
        const QString pattern = QString::fromUtf16(c.pattern), text = QString::fromUtf16(c.text);
        SCOPED_TRACE(pattern.toStdString() + " in " + text.toStdString());
        const TRegEx::TMatch m = TRegEx(pattern).Match(text, 0, c.notEmpty);
        EXPECT_EQ(m.Success, c.success);
        if (c.success) {
            EXPECT_EQ(m.Index, c.index);
            EXPECT_EQ(m.Length, c.length);
        }
    }
    // The index is counted from the start of the text, not from the offset: searching 1a2 from 1
    // gives 2.
    const TRegEx digits(QStringLiteral("\\d"));
    EXPECT_EQ(digits.Match(QStringLiteral("1a2"), 1).Index, 2) << "searched from the start given";
    EXPECT_FALSE(digits.Match(QStringLiteral("1"), 5).Success) << "a start past the end finds nothing";
    EXPECT_FALSE(digits.Match(QStringLiteral("1"), -1).Success);
}

TEST(RegEx, ReplaceEveryMatch)
{
    // x* matches emptily at 0, 1 and 2 in ab, hence three dashes around two letters. A surrogate
    // pair has only its two ends, as a dash at 1 would split the character.
    const struct {
        const char16_t *pattern, *text, *replacement, *expected;
    } cases[] = {
        {u"[ \\x{A0}]", u"1 234\u00A0567", u"", u"1234567"},
        {u"a", u"banana", u"o", u"bonono"},
        {u"x*", u"ab", u"-", u"-a-b-"},             // empty matches between every character
        {u"x*", u"\U0001F600", u"-", u"-\U0001F600-"}, // never inside a pair
        {u"\\d", u"a1b2", u"$0", u"a$0b$0"},         // the replacement is literal
        {u"z", u"abc", u"y", u"abc"},
        {u"z", u"", u"y", u""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TRegEx(QString::fromUtf16(c.pattern)).Replace(QString::fromUtf16(c.text), QString::fromUtf16(c.replacement)),
                  QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.pattern).toStdString() << " in " << QString::fromUtf16(c.text).toStdString();
}

TEST(RegEx, EscapedTextStandsForItselfInAClass)
{
    // Unescaped, a-z would be a range that takes the b, and [:digit:] could be read as a class
    // that takes the 5. Only b5 may remain, so the class must match each character of the set and
    // neither of those two.
    for (const char16_t *chars : {u"]", u"\\", u"^", u"a-z", u"[:digit:]", u"\U0001F600", u"€$."}) {
        const QString set = QString::fromUtf16(chars);
        const TRegEx cls(u'[' + TRegEx::Escape(set) + u']');
        EXPECT_EQ(cls.Replace(set + QStringLiteral("b5"), QString()), QStringLiteral("b5")) << set.toStdString();
    }
    // Only the letter yields an escape, 61 being its hexadecimal code.
    EXPECT_EQ(TRegEx::Escape(QStringLiteral("a\xD800")), QStringLiteral("\\x{61}")) << "no escape for half a pair";
}

TEST(RegEx, APatternPcreRefusesRaises)
{
    // Caught by hand because the message matters too. The missing parenthesis is noticed at the
    // end, offset 3, which the message counts from one as 4.
    try {
        TRegEx bad(QStringLiteral("(ab"));
        FAIL() << "no exception";
    } catch (const rtl::EArgumentException &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Expression régulière incorrecte à la position 4"))) << e.what();
    }
}
