/*
 * Reads, edits and writes desktop entry files while keeping the lines it does not edit. Load
 * stores each line's text with its group and key, lookups go through find, and SetValue replaces
 * or inserts a single line, so comments, order and unknown keys survive until Save joins the texts
 * again. Two layers of quoting are kept apart: values are escaped for the file by SetValue and
 * Value, while ExecLine and SplitExecLine handle the quoting of arguments inside a command.
 */
#include "platform/os/DesktopEntry.h"

#include <QFile>
#include <QSaveFile>

namespace os {

namespace {

// Only the first leading blank needs the escape: once it is written as \s, the blanks after it are
// no longer at the start and survive the trim in Value.
QString escapeValue(const QString &value)
{
    QString out;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\r': out += QLatin1String("\\r"); break;
        default: out += c;
        }
    }
    // A leading blank would be taken for the separator's.
    if (out.startsWith(u' '))
        out = QLatin1String("\\s") + out.mid(1);
    return out;
}

// Each backslash is consumed together with its successor, so an escaped backslash followed by n
// gives a backslash and an n, not a line break. Unknown escapes and a lone final backslash are
// kept as they are.
QString unescapeValue(const QString &value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i].unicode()) {
        case 's': out += u' '; break;
        case 'n': out += u'\n'; break;
        case 't': out += u'\t'; break;
        case 'r': out += u'\r'; break;
        case '\\': out += u'\\'; break;
        default: out += u'\\'; out += value[i];
        }
    }
    return out;
}

// A percent sign starts a field code in Exec, so a literal one is doubled: 50% becomes 50%% and
// needs no quotes. The item a$b becomes "a\$b"; if the line then goes through SetValue, that
// backslash is doubled once more in the file.
QString quoteExecItem(const QString &item)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString body = item;
    body.replace(u'%', QLatin1String("%%"));
    const bool needsQuotes = body.isEmpty() || std::any_of(body.begin(), body.end(), [](QChar c) {
                                 return reserved.contains(c);
                             });
    if (!needsQuotes)
        return body;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : body) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    return quoted + u'"';
}

} // namespace

// Earlier content is dropped first, so a failed open leaves the entry empty. Lines before the
// first header get an empty group, and carriage returns are removed, so a later Save writes plain
// line feeds.
bool TDesktopEntry::Load(const QString &path)
{
    fLines.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString group;
    for (QString text : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (text.endsWith(u'\r'))
            text.chop(1);
        TLine line{group, QString(), text};
        const QString trimmed = text.trimmed();
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            group = trimmed.mid(1, trimmed.size() - 2);
            // The header belongs to the group it opens, which lets SetValue find a group that has
            // no keys yet.
            line.Group = group;
        } else if (!trimmed.startsWith(u'#') && trimmed.contains(u'=')) {
            // The first equals sign ends the key, so later ones stay in the value. Comments and
            // blank lines keep an empty key.
            line.Key = text.left(text.indexOf(u'=')).trimmed();
        }
        fLines << line;
    }
    // Splitting a text that ends in a line feed leaves an empty last piece; ToText ends each line
    // itself, so keeping it would add a blank line on every load and save.
    while (!fLines.isEmpty() && fLines.last().Text.isEmpty())
        fLines.removeLast();
    return true;
}

// The match is exact, case included. When a key is repeated in a group, the first one is what
// Value reads, SetValue replaces and RemoveKey removes.
int TDesktopEntry::find(const QString &group, const QString &key) const
{
    for (int i = 0; i < fLines.size(); ++i) {
        if (fLines[i].Group == group && fLines[i].Key == key)
            return i;
    }
    return -1;
}

bool TDesktopEntry::HasKey(const QString &key, const QString &group) const { return find(group, key) >= 0; }

QString TDesktopEntry::Value(const QString &key, const QString &group) const
{
    const int i = find(group, key);
    if (i < 0)
        return {};
    const QString &text = fLines[i].Text;
    // Trimming comes before unescaping, so a leading blank stored as \s is not lost.
    return unescapeValue(text.mid(text.indexOf(u'=') + 1).trimmed());
}

void TDesktopEntry::SetValue(const QString &key, const QString &value, const QString &group)
{
    TLine line{group, key, key + u'=' + escapeValue(value)};
    const int i = find(group, key);
    if (i >= 0) {
        fLines[i] = line;
        return;
    }
    // After the group's last key; the group is created (the main group first) when missing.
    int last = -1;
    // Blank lines and comments do not move the insertion point. With [A], X=1, an empty line and
    // [B], last is 1 and the new key goes in at index 2, ahead of the empty line.
    bool hasGroup = false;
    for (int j = 0; j < fLines.size(); ++j) {
        if (fLines[j].Group != group)
            continue;
        hasGroup = true;
        if (!fLines[j].Key.isEmpty() || fLines[j].Text.trimmed().startsWith(u'['))
            last = j;
    }
    if (!hasGroup) {
        TLine header{group, QString(), u'[' + group + u']'};
        if (group == MainGroup) {
            fLines.insert(0, header);
            fLines.insert(1, line);
        } else {
            fLines << header << line;
        }
        return;
    }
    fLines.insert(last + 1, line);
}

void TDesktopEntry::RemoveKey(const QString &key, const QString &group)
{
    const int i = find(group, key);
    if (i >= 0)
        fLines.removeAt(i);
}

QString TDesktopEntry::ToText() const
{
    QString text;
    for (const TLine &line : fLines)
        text += line.Text + u'\n';
    return text;
}

bool TDesktopEntry::Save(const QString &path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The write goes to a temporary file that replaces the target only on commit. A failed write
    // makes commit return false, so its result is not tested here.
    file.write(ToText().toUtf8());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                        | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                        | QFileDevice::ExeOther);
    return file.commit();
}

QString TDesktopEntry::ExecLine(const QString &program, const QStringList &arguments)
{
    QStringList items{quoteExecItem(program)};
    for (const QString &argument : arguments)
        items << quoteExecItem(argument);
    return items.join(u' ');
}

// Undoes ExecLine. A backslash escapes the next character only inside quotes; outside them it is
// literal.
QStringList TDesktopEntry::SplitExecLine(const QString &exec)
{
    QStringList items;
    QString item;
    bool inItem = false, quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == u'\\' && i + 1 < exec.size())
                item += exec[++i];
            else if (c == u'"')
                quoted = false;
            else
                item += c;
        } else if (c == u'"') {
            // Marking the item as begun here keeps an empty quoted argument, which adds no
            // characters.
            quoted = inItem = true;
        } else if (c == u' ' || c == u'\t') {
            if (inItem)
                items << item;
            item.clear();
            inItem = false;
        } else {
            item += c;
            inItem = true;
        }
    }
    if (inItem)
        items << item;
    // Done after splitting, so doubled percent signs become single ones while field codes such as
    // %U stay in the items.
    for (QString &each : items)
        each.replace(QLatin1String("%%"), QLatin1String("%"));
    return items;
}

} // namespace os
