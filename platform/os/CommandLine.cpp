/*
 * Splits a command line into arguments and quotes arguments so that the split gives them back. The
 * splitter makes one pass, with a quoted state that lasts within an argument; the quoting side
 * mirrors its backslash and quote rules, so a change to either must be matched in the other.
 */
#include "platform/os/CommandLine.h"

#include <algorithm>

namespace os {

namespace {
bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }
} // namespace

QStringList SplitCommandLine(const QString &commandLine)
{
    QStringList arguments;
    const qsizetype n = commandLine.size();
    qsizetype i = 0;
    while (true) {
        while (i < n && isBlank(commandLine[i]))
            ++i;
        if (i >= n)
            break;
        QString argument;
        bool quoted = false;
        // A quoted part may start or end mid-argument, and an unclosed one runs to the end of the
        // text.
        while (i < n && (quoted || !isBlank(commandLine[i]))) {
            const QChar c = commandLine[i];
            if (c == u'\\') {
                qsizetype count = 0;
                while (i < n && commandLine[i] == u'\\') {
                    ++count;
                    ++i;
                }
                if (i < n && commandLine[i] == u'"') {
                    // Three backslashes and a quote give one backslash and a literal quote. Two
                    // give one backslash, and the quote is left for the next round to open or
                    // close a part.
                    argument += QString(count / 2, u'\\');
                    if (count % 2 == 1) {
                        argument += u'"';
                        ++i;
                    }
                } else {
                    argument += QString(count, u'\\');
                }
            } else if (c == u'"') {
                if (quoted && i + 1 < n && commandLine[i + 1] == u'"') {
                    argument += u'"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                argument += c;
                ++i;
            }
        }
        // Appended even when empty, so a bare pair of quotes yields an empty argument.
        arguments << argument;
    }
    return arguments;
}

namespace {

// Between double quotes; a quote inside is written `\"` or, as the suite's own command lines
// write it, `""`. Backslashes before a quote, or before the closing one, are doubled.
QString quoted(const QString &argument, bool doubledQuotes)
{
    QString quoted = QStringLiteral("\"");
    // Backslashes are held back until the next character shows whether they must be doubled.
    qsizetype backslashes = 0;
    for (const QChar c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        if (c == u'"')
            quoted += doubledQuotes ? QString(backslashes * 2, u'\\') + u'"' : QString(backslashes * 2 + 1, u'\\');
        else
            quoted += QString(backslashes, u'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted += QString(backslashes * 2, u'\\');
    quoted += u'"';
    return quoted;
}

} // namespace

QString QuoteCommandLineArgument(const QString &argument)
{
    // Backslashes alone need no quoting, because the splitter keeps them literal when no quote
    // follows. An empty argument does, or it would vanish.
    const bool plain = !argument.isEmpty()
        && std::none_of(argument.begin(), argument.end(), [](QChar c) { return isBlank(c) || c == u'"'; });
    return plain ? argument : quoted(argument, false);
}

QString QuoteCommandLineValue(const QString &value) { return quoted(value, true); }

QString JoinCommandLine(const QStringList &arguments)
{
    QStringList items;
    for (const QString &argument : arguments)
        items << QuoteCommandLineArgument(argument);
    return items.join(u' ');
}

} // namespace os
