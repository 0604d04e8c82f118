/*
 * Checks the splitting of a command line into arguments and the two ways of quoting that must
 * survive it. The splitter is first pinned down against a table of lines. It then serves as the
 * judge for the others: whatever JoinCommandLine or QuoteCommandLineValue writes has to split back
 * into the original values.
 */
#include "platform/os/CommandLine.h"

#include "tests/support/qstring_printer.h"

#include <gtest/gtest.h>

using os::JoinCommandLine;
using os::QuoteCommandLineArgument;
using os::SplitCommandLine;

TEST(CommandLine, SplitsByTheWindowsRuntimeRules)
{
    struct Case {
        QString line;
        QStringList arguments;
    };
    // Backslashes count only in front of a quote: each pair becomes one, and an odd one left over
    // makes the quote literal. So x\\"y z" opens a quoted part and gives x\y z, while x\\\"y gives
    // x\"y. Shell characters such as ; $ and | have no meaning here, and only blanks outside
    // quotes separate.
    const Case cases[] = {
        {"", {}},
        {"  \t ", {}},
        {"a b\tc", {"a", "b", "c"}},
        {"  lead  and   trail  ", {"lead", "and", "trail"}},
        {R"("C:\Program Files\ZEL\a.exe" /x)", {R"(C:\Program Files\ZEL\a.exe)", "/x"}},
        {R"(/Configs="a b|c d|")", {"/Configs=a b|c d|"}},
        {R"(ab"c d"ef)", {"abc def"}},
        {R"("")", {""}},
        {R"(a "" b)", {"a", "", "b"}},
        {R"(\"quoted\")", {R"("quoted")"}},
        {R"("say \"hi\"")", {R"(say "hi")"}},
        {R"("in ""double"" quotes")", {R"(in "double" quotes)"}},
        {R"(a\\b c\d)", {R"(a\\b)", R"(c\d)"}},
        {R"(x\\"y z")", {R"(x\y z)"}},
        {R"(x\\\"y)", {R"(x\"y)"}},
        {R"("trailing\\" next)", {R"(trailing\)", "next"}},
        {R"("unclosed quote)", {"unclosed quote"}},
        {"é;$(rm -rf ~)&|`x`", {"é;$(rm", "-rf", "~)&|`x`"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplitCommandLine(c.line), c.arguments) << c.line.toStdString();
}

TEST(CommandLine, QuotedArgumentsSplitBackUnchanged)
{
    // A trailing backslash is the delicate case: once the argument is quoted, it would otherwise
    // escape the closing quote.
    const QStringList arguments = {"plain",       "",          "two words",       R"(ends\)",   R"(ends with\ )",
                                   R"(a"b)",      R"(a\"b)",   R"(\\server\share)", "tab\there", R"("")",
                                   "/NomCanalComm=//run/user/1000/zel-pipes/Pipe_ZELSuite42"};
    EXPECT_EQ(SplitCommandLine(JoinCommandLine(arguments)), arguments);
    EXPECT_EQ(QuoteCommandLineArgument("plain"), "plain");
    EXPECT_EQ(QuoteCommandLineArgument("two words"), R"("two words")");
    EXPECT_EQ(QuoteCommandLineArgument(""), R"("")");
}

TEST(CommandLine, QuotedSwitchValuesStayOneArgument)
{
    // Values that would end their quoted part early and add switches of their own.
    const QStringList valeurs = {"", "plain", "two words", R"(x" /Admin)", R"(x\" /Admin)", R"(x\\" /Admin)",
                                 R"(x"" /Admin ")", R"(ends\)", R"(ends\\)", R"(C:\dossier "x")", "\"", "\\"};
    for (const QString &valeur : valeurs) {
        const QString quoted = os::QuoteCommandLineValue(valeur);
        EXPECT_TRUE(quoted.startsWith(u'"') && quoted.endsWith(u'"')) << quoted.toStdString();
        // The value stands twice in the line, so a quote that closes too early in the first would
        // spill into the second and change the number of arguments.
        const QString ligne = "/Fichier=" + quoted + " /Journal=" + quoted + " ";
        EXPECT_EQ(SplitCommandLine(ligne), QStringList({"/Fichier=" + valeur, "/Journal=" + valeur})) << ligne.toStdString();
    }
    // Inner quotes doubled, as the suite's programs write them.
    EXPECT_EQ(os::QuoteCommandLineValue(R"(C:\dossier "x")"), R"("C:\dossier ""x""")");
}
