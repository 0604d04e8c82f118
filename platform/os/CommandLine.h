#pragma once
// One command-line text to an argument vector and back, by the rules of the Windows C
// runtime: blanks (space, tab) separate arguments outside double quotes; a double quote
// opens or closes a quoted part; inside a quoted part "" is one literal quote; 2n
// backslashes before a quote give n backslashes (the quote keeps its meaning), 2n+1 give n
// backslashes and a literal quote; other backslashes are literal. The programs of the suite
// hand each other command lines in this form, and no shell ever reads them.
#include <QString>
#include <QStringList>

namespace os {

QStringList SplitCommandLine(const QString &commandLine);

// The argument as one item of a command line that SplitCommandLine reads back unchanged.
QString QuoteCommandLineArgument(const QString &argument);
// The same, always between double quotes and with inner quotes doubled (the suite's form):
// the value of a "/Switch=" that SplitCommandLine reads back as one argument whatever
// quotes and backslashes the value holds.
QString QuoteCommandLineValue(const QString &value);
QString JoinCommandLine(const QStringList &arguments);

} // namespace os
