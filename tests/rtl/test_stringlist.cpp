/*
 * Exercises TStringList through its public calls and compares whole lists, so that a wrong order
 * or a stray empty string shows at once. Each test builds its own lists and needs nothing from the
 * others. Sorted lists are filled after their rules are set, errors are turned into their message
 * text, and the text and encoding tests run tables of input and expected lines through one reused
 * list. The encoding test also writes a file under the sandbox root and reads it back.
 */
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/StringList.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

using namespace rtl;

namespace {

// The rules are set before AddStrings because they act as each string goes in.
QStringList Sorted(const QStringList &input, TDuplicates duplicates, bool caseSensitive = false)
{
    TStringList list;
    list.SetSorted(true);
    list.SetCaseSensitive(caseSensitive);
    list.Duplicates = duplicates;
    list.AddStrings(input);
    return list.ToStringList();
}

// Only EStringListError becomes text; another exception type escapes and fails the test. A call
// that throws nothing yields "(no error)", which matches none of the expected messages.
template <typename F>
QString ErrorOf(F &&f)
{
    try {
        f();
    } catch (const EStringListError &e) {
        return e.Message();
    }
    return QStringLiteral("(no error)");
}

} // namespace

TEST(StringList, SortedListsFollowTheDuplicateRule)
{
    const QStringList input = {"b", "A", "a", "c", "B"};
    // The first spelling stays: "a" meets "A" and "B" meets "b", and both latecomers are dropped.
    EXPECT_EQ(Sorted(input, dupIgnore), (QStringList{"A", "b", "c"}));
    // An accepted duplicate goes in ahead of its equal: "a" arrives after "A" but ends up before
    // it.
    EXPECT_EQ(Sorted(input, dupAccept), (QStringList{"a", "A", "B", "b", "c"}));
    // Case only breaks ties here, lower case first. Plain code order would put "A" and "B" before
    // "a".
    EXPECT_EQ(Sorted(input, dupIgnore, true), (QStringList{"a", "A", "b", "B", "c"}));
    EXPECT_EQ(ErrorOf([&] { Sorted(input, dupError); }), "Liste de chaînes n'autorise pas de doublons");

    // Accented letters sort beside their base letter, case aside.
    EXPECT_EQ(Sorted({"f", "Eb", "éa", "ea", "d", "Z", "zz"}, dupAccept),
              (QStringList{"d", "ea", "éa", "Eb", "f", "Z", "zz"}));

    TStringList list;
    list.SetSorted(true);
    list.AddStrings({"b", "d"});
    // Starts at -1 to show that Find sets the index even when it returns false: "c" belongs at 1,
    // between "b" and "d".
    int index = -1;
    EXPECT_FALSE(list.Find("c", index));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(list.Find("D", index));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(list.IndexOf("B"), 0);
    EXPECT_EQ(list.Add("C"), 1); // the insertion point is returned
    EXPECT_EQ(list.Add("c"), 1); // ignored duplicate: the existing index
    EXPECT_EQ(list.ToStringList(), (QStringList{"b", "C", "d"}));
}

TEST(StringList, ErrorsLeaveTheListUnchanged)
{
    // With two strings, Get accepts 0 to 1, while Insert also accepts 2, the position just past
    // the end.
    TStringList list({"x", "y"});
    EXPECT_EQ(ErrorOf([&] { list.Get(2); }), "Index de liste hors limites (2)");
    EXPECT_EQ(ErrorOf([&] { list.Delete(-1); }), "Index de liste hors limites (-1)");
    EXPECT_EQ(ErrorOf([&] { list.Insert(3, "z"); }), "Index de liste hors limites (3)");
    list.Insert(2, "z"); // at the end is allowed
    list.SetSorted(true);
    const QString sortedError = "Opération non autorisée sur une liste de chaînes triée";
    // Calls that name a position could break the order, so a sorted list refuses them; the final
    // comparison shows that none took partial effect.
    EXPECT_EQ(ErrorOf([&] { list.Insert(0, "a"); }), sortedError);
    EXPECT_EQ(ErrorOf([&] { list.SetStrings(0, "a"); }), sortedError);
    EXPECT_EQ(ErrorOf([&] { list.Move(0, 2); }), sortedError);
    EXPECT_EQ(list.ToStringList(), (QStringList{"x", "y", "z"}));
}

TEST(StringList, TextSplitsAtEveryLineBreak)
{
    // "\r\n" counts as one break, but "\r\r" and "\n\r" are two. A break ends a line rather than
    // opening another, so "a\nb\n" has two lines and "\r\n" alone has one empty line.
    const struct {
        QString text;
        QStringList lines;
    } rows[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"a\n\r", {"a", ""}},
        {"  a \r\n\r\n", {"  a ", ""}},
    };
    TStringList list;
    for (const auto &row : rows) {
        list.SetText(row.text);
        EXPECT_EQ(list.ToStringList(), row.lines) << row.text.toStdString();
    }
    list.SetText("a\nb");
    // Text ends every line with "\r\n", the last included, whatever breaks were read.
    EXPECT_EQ(list.Text(), "a\r\nb\r\n");
}

TEST(StringList, DelimitedTextQuotesWhatWouldSplit)
{
    TStringList list({"a", "b c", "d\"e", "", "f,g"});
    // Blanks, quotes and commas force quoting, and an inner quote is doubled. An empty string
    // among others stays bare, since the commas around it already mark it.
    EXPECT_EQ(list.CommaText(), "a,\"b c\",\"d\"\"e\",,\"f,g\"");
    list.SetCommaText(list.CommaText());
    EXPECT_EQ(list.ToStringList(), (QStringList{"a", "b c", "d\"e", "", "f,g"}));

    // Without StrictDelimiter blanks separate too, and those around an item vanish. A trailing
    // comma adds an empty item, and an unclosed quote runs to the end of the text. The NUL rows
    // pass a length because fromUtf16 would otherwise stop at the first NUL.
    const struct {
        QString text;
        QStringList items;
    } rows[] = {
        {"a, \"b c\",,d", {"a", "b c", "", "d"}},
        {"a b", {"a", "b"}},
        {"  a  ", {"a"}},
        {"a,", {"a", ""}},
        {"\"x\"\"y\"", {"x\"y"}},
        {"\"open", {"open"}},
        {"\"\"", {""}},
        // NUL unquoted is a blank; quoted it is kept
        {QString::fromUtf16(u"a\0b", 3), {"a", "b"}},
        {QString::fromUtf16(u"\0", 1), {}},
        {QString::fromUtf16(u"a,\0,b\0", 7), {"a", "", "b"}},
        {QString::fromUtf16(u"\"x\0y\"", 5), {QString::fromUtf16(u"x\0y", 3)}},
    };
    for (const auto &row : rows) {
        list.SetCommaText(row.text);
        EXPECT_EQ(list.ToStringList(), row.items) << row.text.toStdString();
    }
    list.SetCommaText("");
    EXPECT_EQ(list.Count(), 0);
    // A lone empty string is written as two quotes; an empty text would read back as no items at
    // all.
    list.Add("");
    EXPECT_EQ(list.CommaText(), "\"\"");
    const QStringList withNul = {QString::fromUtf16(u"\0", 1), QString::fromUtf16(u"a\0", 2)};
    TStringList nul(withNul);
    list.SetCommaText(nul.CommaText());
    EXPECT_EQ(list.ToStringList(), withNul);

    // In strict mode only ';' splits: " c" keeps its blank, the final ';' yields an empty item,
    // and writing adds no quotes around "a b".
    list.Delimiter = u';';
    list.StrictDelimiter = true;
    list.SetDelimitedText("a b; c;");
    EXPECT_EQ(list.ToStringList(), (QStringList{"a b", " c", ""}));
    EXPECT_EQ(list.DelimitedText(), "a b; c;");
}

TEST(StringList, NamesAndValues)
{
    // The first separator splits a line, so "B=2=3" has the value "2=3". Names are matched without
    // regard to case.
    TStringList list({"a=1", "B=2=3", "c", "=4"});
    EXPECT_EQ(list.Values("b"), "2=3");
    EXPECT_EQ(list.Names(1), "B");
    EXPECT_EQ(list.Names(2), "");
    EXPECT_EQ(list.ValueFromIndex(2), "");
    EXPECT_EQ(list.IndexOfName("A"), 0);
    EXPECT_EQ(list.IndexOfName("c"), -1);
    // Finds "=4" at 3 and passes over "c" at 2: a line without a separator is not a match for the
    // empty name.
    EXPECT_EQ(list.IndexOfName(""), 3);
    // SetValues rewrites the whole line, so "a=1" becomes "A=9" with the new spelling. An unknown
    // name is appended, and an empty value removes the line.
    list.SetValues("A", "9");
    list.SetValues("d", "5");
    list.SetValues("b", "");
    EXPECT_EQ(list.ToStringList(), (QStringList{"A=9", "c", "=4", "d=5"}));

    list.NameValueSeparator = u':';
    list.Add("x:y");
    EXPECT_EQ(list.Values("X"), "y");
}

TEST(StringList, ObjectsTravelWithTheirStrings)
{
    // The list stores bare pointers to these locals, which are declared first and so outlive it.
    int one = 1, two = 2, three = 3;
    TStringList list;
    list.AddObject("c", &three);
    list.AddObject("a", &one);
    list.AddObject("b", &two);
    // From c, a, b the exchange gives b, a, c; moving 0 to 2 then gives a, c, b.
    list.Exchange(0, 2);
    EXPECT_EQ(list.Objects(0), &two);
    list.Move(0, 2);
    EXPECT_EQ(list.ToStringList(), (QStringList{"a", "c", "b"}));
    EXPECT_EQ(list.Objects(2), &two);
    list.Sort();
    EXPECT_EQ(list.ToStringList(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(list.IndexOfObject(&three), 2);
    EXPECT_EQ(list.IndexOfObject(nullptr), -1);

    // The callback receives positions, not strings, and a negative result puts i first.
    // Subtracting i's number from j's therefore sorts downwards: 3, 2, 1.
    list.CustomSort([](TStringList &l, int i, int j) {
        return *static_cast<int *>(l.Objects(j)) - *static_cast<int *>(l.Objects(i));
    });
    EXPECT_EQ(list.ToStringList(), (QStringList{"c", "b", "a"}));

    TStringList copy;
    copy.Assign(list);
    EXPECT_TRUE(copy.Equals(list));
    // Assign copies the pointer itself, so both lists refer to the same int.
    EXPECT_EQ(copy.Objects(0), &three);
}

TEST(StringList, UpdatesBatchTheChangeEvents)
{
    TStringList list;
    int changing = 0, changed = 0;
    list.OnChanging = [&](TStrings &) { ++changing; };
    list.OnChange = [&](TStrings &) {
        // Each OnChanging must come before its OnChange, so it is exactly one ahead here.
        EXPECT_EQ(changing, changed + 1);
        ++changed;
    };
    list.Add("a");
    EXPECT_EQ(changed, 1);
    // Updates nest: the inner EndUpdate stays silent, and the outer one reports the additions and
    // the deletion as a single change.
    list.BeginUpdate();
    list.BeginUpdate();
    list.AddStrings({"b", "c"});
    list.Delete(0);
    list.EndUpdate();
    EXPECT_EQ(changed, 1);
    list.EndUpdate();
    EXPECT_EQ(changing, 2);
    EXPECT_EQ(changed, 2);
    list.SetText("x\ny"); // one Clear and two Adds, one notification
    EXPECT_EQ(changed, 3);
}

TEST(StringList, FilesKeepTheirEncoding)
{
    const QString path = zeltest::SandboxRoot() + "/list.txt";
    TStringList list({"été €", "Œuvre"});
    list.SaveToFile(path);
    // One byte per character and no mark: in Windows-1252 the euro sign is 80 and "Œ" is 8C.
    EXPECT_EQ(ReadWholeFile(path), QByteArray("\xE9t\xE9 \x80\r\n\x8Cuvre\r\n"));

    TStringList back;
    back.LoadFromFile(path);
    EXPECT_TRUE(back.Equals(list));
    EXPECT_EQ(back.Encoding(), TEncoding::ANSI);

    // The lengths are explicit because the UTF-16 rows contain zero bytes, where a plain C string
    // would end.
    const struct {
        QByteArray bytes;
        TEncoding encoding;
    } rows[] = {
        {QByteArray("\xEF\xBB\xBF\xC3\xA9t\xC3\xA9\r\nx", 11), TEncoding::UTF8},
        {QByteArray("\xFF\xFE\xE9\0t\0\xE9\0\n\0x\0", 12), TEncoding::Unicode},
        {QByteArray("\xFE\xFF\0\xE9\0t\0\xE9\0\n\0x", 12), TEncoding::BigEndianUnicode},
    };
    for (const auto &row : rows) {
        TMemoryStream stream(row.bytes);
        back.LoadFromStream(stream);
        EXPECT_EQ(back.ToStringList(), (QStringList{"été", "x"})) << int(row.encoding);
        EXPECT_EQ(back.Encoding(), row.encoding);
        TMemoryStream out;
        back.SaveToStream(out); // saved again as it came, with its mark
        EXPECT_TRUE(out.Memory().startsWith(Preamble(row.encoding)));
        TMemoryStream again(out.Memory());
        back.LoadFromStream(again);
        EXPECT_EQ(back.ToStringList(), (QStringList{"été", "x"}));
    }

    // A given encoding wins over the mark's absence; unmapped characters become '?'.
    TMemoryStream utf8(QByteArray("\xC3\xA9"));
    back.LoadFromStream(utf8, TEncoding::UTF8);
    EXPECT_EQ(back.Strings(0), "é");
    TMemoryStream out;
    TStringList({"日本 ok"}).SaveToStream(out, TEncoding::ANSI);
    EXPECT_EQ(out.Memory(), "?? ok\r\n");
}
