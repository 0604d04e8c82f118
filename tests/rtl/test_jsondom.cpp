/*
 * Checks the JSON reader, tree and writer, largely by parsing UTF-16 or UTF-8 text and comparing
 * the tree or what ToJSON writes back. Parse reports bad input through an empty result instead of
 * an exception, so tests assert the result before looking inside. TJSONWriter is also driven
 * directly, and its output is read back by Parse for a long text. The two exhaustive tests move
 * one character through strings of several lengths, since reading and writing handle characters in
 * blocks.
 */
#include "platform/rtl/JsonDom.h"

#include <gtest/gtest.h>

using namespace rtl;

TEST(JsonDom, KeepsPairOrderDuplicatesAndNumberText)
{
    // Numbers stay as text, so 1.50 keeps its zero, -0 its sign, and the 23-digit value, too long
    // for 64 bits, loses nothing.
    const auto v = TJSONValue::Parse(QStringView(u"{\"b\":1.50,\"a\":-0,\"b\":2E+3,\"n\":12345678901234567890123}"));
    ASSERT_TRUE(v);
    ASSERT_EQ(v->Count(), 4);
    EXPECT_EQ(v->Name(0), u"b");
    EXPECT_EQ(v->Name(1), u"a");
    EXPECT_EQ(v->Get(u"b")->Text(), u"1.50"); // the first of two
    EXPECT_EQ(v->Item(2).Text(), u"2E+3");
    EXPECT_EQ(v->Get(u"n")->Text(), u"12345678901234567890123");
    EXPECT_EQ(v->ToJSON(), u"{\"b\":1.50,\"a\":-0,\"b\":2E+3,\"n\":12345678901234567890123}");
}

TEST(JsonDom, RefusesWithoutRaising)
{
    // Some of these look complete but are not: in "a\" the backslash escapes the closing quote, so
    // the string never ends. A raw tab inside a string is refused too, as are leading zeros and a
    // bare "1.".
    const char16_t *bad[] = {u"", u" ", u"{", u"[1,]", u"{\"a\" 1}", u"01", u"1.", u"-", u"[1] x",
                             u"\"a\tb\"", u"\"\\x\"", u"\"\\u12G4\"", u"tru", u"{'a':1}", u"[1,,2]", u"\"abc",
                             u"\"a\\\"", u"\"a\\", u"\"\\u00e9", u"[\"\\n\"", u"\"\\u00\""};
    for (const char16_t *text : bad)
        EXPECT_FALSE(TJSONValue::Parse(QStringView(text))) << QString::fromUtf16(text).toStdString();
}

TEST(JsonDom, DepthLimitIsExplicit)
{
    // The limit counts open brackets and is inclusive: 20 levels pass with 20 and fail with 19.
    const QString nested = QString(20, u'[') + QString(20, u']');
    EXPECT_TRUE(TJSONValue::Parse(QStringView(nested), 20));
    EXPECT_FALSE(TJSONValue::Parse(QStringView(nested), 19));
    // Run with the default limit. Without one, a parser that recurses for each bracket could
    // exhaust the stack here instead of returning.
    const QString deep = QString(100000, u'[');
    EXPECT_FALSE(TJSONValue::Parse(QStringView(deep)));
    const QString deepObjects = QString(100000, u'{');
    EXPECT_FALSE(TJSONValue::Parse(QStringView(deepObjects)));
}

TEST(JsonDom, StringsUnescapeAndWriteWithDelphiEscapes)
{
    const auto v = TJSONValue::Parse(QStringView(u"[\"\\u00e9\\n\\/\\\"\\\\\\b\\f\\r\\t\\u0001\\ud834\\udd1e\\ud800x\"]"));
    ASSERT_TRUE(v);
    const QString s = v->Item(0).Text();
    EXPECT_EQ(s, QString::fromUtf16(u"\u00e9\n/\"\\\b\f\r\t\u0001\U0001D11E") + QChar(0xD800) + QChar(u'x'));
    // Not the input again: the slash loses its backslash and hexadecimal digits come out in
    // capitals.
    EXPECT_EQ(v->ToJSON(), u"[\"\\u00E9\\n/\\\"\\\\\\b\\f\\r\\t\\u0001\\uD834\\uDD1E\\uD800x\"]");
    // DEL (127) is written as is, 128 is escaped.
    EXPECT_EQ(TJSONValue::String(QString(QChar(127)) + QChar(128)).ToJSON(), QStringLiteral("\"") + QChar(127) + QStringLiteral("\\u0080\""));
}

TEST(JsonDom, Utf8InputIsStrict)
{
    EXPECT_TRUE(TJSONValue::Parse(QByteArrayView("[\"\xc3\xa9\"]")));
    // 0xFF never occurs in UTF-8, and 0xC3 below needs a second byte but is followed by the quote.
    EXPECT_FALSE(TJSONValue::Parse(QByteArrayView("[\"\xff\"]")));
    EXPECT_FALSE(TJSONValue::Parse(QByteArrayView("[\"\xc3\"]")));
}

TEST(JsonDom, FindValueFollowsNamesAndIndexes)
{
    const auto v = TJSONValue::Parse(QStringView(
        u"{\"error\":{\"code\":\"E1\"},\"items\":[{\"id\":1},{\"id\":2}],\"Id\":3,\"m\":[[5,6]],\"a.b\":0}"));
    ASSERT_TRUE(v);
    // Dots step into names and brackets into arrays, one after the other: m[0][1] takes [5,6] and
    // then 6.
    const std::pair<const char16_t *, const char16_t *> rows[] = {
        {u"error.code", u"E1"}, {u"items[1].id", u"2"}, {u"items[0].id", u"1"}, {u"Id", u"3"}, {u"m[0][1]", u"6"},
    };
    for (auto [path, expected] : rows) {
        // Points into the tree held by v, so v must outlive it.
        const TJSONValue *found = v->FindValue(QStringView(path));
        ASSERT_TRUE(found) << QString::fromUtf16(path).toStdString();
        EXPECT_EQ(found->Value(), QString::fromUtf16(expected));
    }
    // Names are case-sensitive, so id misses Id. A dot always separates, so the pair named "a.b"
    // cannot be reached. A path going on past a string, or indexing an object, also ends in null.
    for (const char16_t *missing : {u"id", u"items[2].id", u"items[-1]", u"items[x]", u"error.code.x", u"error[0]", u"a.b"})
        EXPECT_EQ(v->FindValue(QStringView(missing)), nullptr) << QString::fromUtf16(missing).toStdString();
    // An empty path gives the very node it was asked on, hence the comparison of addresses.
    EXPECT_EQ(v->FindValue(u""), &*v);
}

TEST(JsonDom, ValueTexts)
{
    const auto v = TJSONValue::Parse(QStringView(u"[null,true,false,3600,\"x\",{},[]]"));
    ASSERT_TRUE(v);
    // Objects and arrays have no text of their own and give an empty string, while null gives the
    // word.
    const char16_t *expected[] = {u"null", u"true", u"false", u"3600", u"x", u"", u""};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(v->Item(i).Value(), QString::fromUtf16(expected[i]));
    TJSONValue copy = *v;
    EXPECT_EQ(copy, *v);
    // Changing the copy must leave the original alone; had they shared nodes, both would change
    // and still compare equal.
    copy.Item(0) = TJSONValue::Bool(true);
    EXPECT_FALSE(copy == *v);
}

TEST(JsonDom, EveryCharacterEscapedWhereverItStands)
{
    // Long runs are checked eight characters at a time: a character to escape must be
    // caught at every position of such a block, and in the tail after the last block.
    const std::pair<char16_t, const char16_t *> rows[] = {
        {u'"', u"\\\""},       {u'\\', u"\\\\"},     {8, u"\\b"},          {9, u"\\t"},         {10, u"\\n"},
        {12, u"\\f"},          {13, u"\\r"},         {0, u"\\u0000"},      {31, u"\\u001F"},    {127, u"\u007f"},
        {128, u"\\u0080"},     {0x7FFF, u"\\u7FFF"}, {0x8000, u"\\u8000"}, {0xFFFF, u"\\uFFFF"}, {u' ', u" "},
        {u'/', u"/"},
    };
    for (auto [c, escaped] : rows) {
        // 1 and 7 have a tail and no full block, 8 and 16 have blocks and no tail, and 9 and 23
        // have both, 23 being two blocks and 7 more.
        for (int length : {1, 7, 8, 9, 16, 23}) {
            for (int at = 0; at < length; ++at) {
                QString text(length, u'a');
                text[at] = QChar(c);
                // For length 9 and position 8 this is eight letters, the escape and nothing after
                // it: the character is the whole tail.
                const QString expected = u'"' + QString(at, u'a') + QString::fromUtf16(escaped) +
                                         QString(length - at - 1, u'a') + u'"';
                EXPECT_EQ(TJSONValue::String(text).ToJSON(), expected) << int(c) << " at " << at << " of " << length;
                const auto back = TJSONValue::Parse(QStringView(expected));
                ASSERT_TRUE(back) << int(c) << " at " << at << " of " << length;
                EXPECT_EQ(back->Text(), text) << int(c) << " at " << at << " of " << length;
            }
        }
    }
}

TEST(JsonDom, WriterPlacesSeparatorsAndAppends)
{
    // Starts with text, to show that the writer adds to the string and does not replace it.
    QString out = QStringLiteral("x=");
    {
        TJSONWriter w(out);
        w.BeginObject();
        w.Key(u"a");
        w.BeginArray();
        w.EndArray();
        w.Key(u"b\u00e9");
        w.BeginArray();
        // Written as a subtraction because 9223372036854775808 does not fit a signed 64-bit
        // literal, even with a minus in front.
        w.Number(qint64(-9223372036854775807LL - 1));
        w.Number(quint64(18446744073709551615ULL));
        // A number given as text goes out unchanged, so its exponent form is kept.
        w.Number(u"1.5E-3");
        w.Null();
        w.Bool(true);
        w.Bool(false);
        w.BeginObject();
        w.EndObject();
        w.String(u"");
        w.EndArray();
        w.Key(u"c");
        // A parsed tree is written in the middle of direct calls; the separators around it and
        // inside it must still come out right.
        w.Value(*TJSONValue::Parse(QStringView(u"{\"d\":[1,{\"e\":null}]}")));
        w.EndObject();
    }
    EXPECT_EQ(out, u"x={\"a\":[],\"b\\u00E9\":[-9223372036854775808,18446744073709551615,1.5E-3,null,true,false,{},\"\"],"
                   "\"c\":{\"d\":[1,{\"e\":null}]}}");

    // A long text grows the string several times; what was written stays.
    QString big;
    {
        TJSONWriter w(big);
        w.BeginArray();
        // The closing backslash makes each element need an escape as well as a separator, so
        // growth is tested with both.
        for (int i = 0; i < 20000; ++i)
            w.String(QStringLiteral("element %1 \\").arg(i));
        w.EndArray();
    }
    const auto parsed = TJSONValue::Parse(QStringView(big));
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->Count(), 20000);
    EXPECT_EQ(parsed->Item(12345).Text(), u"element 12345 \\");
}

TEST(JsonDom, RawCharactersReadWhereverTheyStand)
{
    // Plain runs are scanned eight characters at a time too: every position of a block,
    // before and after an escape, with the code units on either side of the limits.
    const char16_t plain[] = {0x20, 0x7F, 0x80, 0x7FFF, 0x8000, 0xFFDF, 0xFFE0, 0xFFFF, 0xD800, u'/'};
    // Unescaped control characters are refused up to 0x1F, just below the space that heads the
    // accepted ones. The zero is a real character here, as the length comes from the QString.
    const char16_t control[] = {0x00, 0x0A, 0x1F};
    // No escape, one after the run, and one before it. The last shifts the run within the text, so
    // the blocks are met from another starting point.
    const std::pair<const char16_t *, const char16_t *> sides[] = {{u"", u""}, {u"", u"\\n"}, {u"\\t", u""}};
    for (auto [before, after] : sides) {
        const QString head = QString::fromUtf16(before), tail = QString::fromUtf16(after);
        // What the escape in front decodes to, so that the expected text can be put together
        // without the parser under test.
        const QString decodedHead = head.isEmpty() ? QString() : QStringLiteral("\t");
        const QString decodedTail = tail.isEmpty() ? QString() : QStringLiteral("\n");
        for (int length : {1, 8, 9, 17}) {
            for (int at = 0; at < length; ++at) {
                for (char16_t c : plain) {
                    QString text(length, u'a');
                    text[at] = QChar(c);
                    const QString json = u'"' + head + text + tail + u'"';
                    const auto v = TJSONValue::Parse(QStringView(json));
                    ASSERT_TRUE(v) << int(c) << " at " << at << " of " << length;
                    EXPECT_EQ(v->Text(), decodedHead + text + decodedTail) << int(c) << " at " << at << " of " << length;
                }
                for (char16_t c : control) {
                    QString text(length, u'a');
                    text[at] = QChar(c);
                    EXPECT_FALSE(TJSONValue::Parse(QStringView(u'"' + head + text + tail + u'"')))
                        << int(c) << " at " << at << " of " << length;
                }
            }
        }
    }
}
