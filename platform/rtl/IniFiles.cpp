/*
 * Stores settings as INI text in two ways, under shared helpers that turn integers, Booleans and
 * bytes into strings for ReadString and WriteString. TMemIniFile parses the text once into
 * sections and lines, finds them through case-blind hash indexes, and touches the disk again only
 * in UpdateFile or on a reload. TIniFile keeps no parsed state: each call reads the file into a
 * ProfileFile, and a change edits its lines and saves at once. The in-memory form drops comments
 * and blank lines, while TIniFile keeps the lines it does not edit.
 */
#include "platform/rtl/IniFiles.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/StringList.h"

#include <QFileInfo>
#include <QVarLengthArray>
#include <algorithm>
#include <limits>

namespace rtl {

namespace {


// The name folded into `buffer`, or into `slow` when it holds more than Latin-1. Nearly
// every name is Latin-1: folded without the Unicode tables (the micro sign, which folds to
// a Greek letter, and the rest of Unicode go through them).
constexpr bool NeedsUnicodeFolding(char16_t c) { return c >= 0x100 || c == 0xB5; }

// Capitals lie 32 below their small letters here: 0xC9 (É) becomes 0xE9 (é). 0xD7 is the
// multiplication sign, which sits among the capitals but has no small form.
constexpr char16_t FoldLatin1(char16_t c)
{
    const bool upper = (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
    return upper ? char16_t(c + 32) : c;
}

// The view points into `buffer` or `slow`, so the caller must keep both alive while using it. A
// single character that needs the Unicode tables sends the whole name through `slow`.
QStringView FoldedView(const QString &name, QVarLengthArray<char16_t, 128> &buffer, QString &slow)
{
    buffer.resize(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (NeedsUnicodeFolding(c)) {
            slow = name.toCaseFolded();
            return slow;
        }
        buffer[i] = FoldLatin1(c);
    }
    return QStringView(buffer.constData(), buffer.size());
}

QStringList SplitLines(const QString &text)
{
    QStringList lines;
    ForEachTextLine(text, [&](QStringView line) { lines.append(line.toString()); });
    return lines;
}

// The last line gets its CR LF too: "a" and "b" give "a\r\nb\r\n", and no lines give an empty
// text.
QString JoinLines(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

// Removes the erased items, keeping the order; gives each old position's new one.
template <class T>
QList<int> DropErased(QList<T> &items)
{
    // With item 1 of four erased, the result is 0, -1, 1, 2. Callers use it to renumber the
    // positions they hold, so none of those may refer to an erased item.
    QList<int> moved(items.size(), -1);
    int kept = 0;
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].erased)
            continue;
        moved[i] = kept;
        // Avoids moving an item onto itself while nothing has been dropped yet.
        if (kept != i)
            items[kept] = std::move(items[i]);
        ++kept;
    }
    items.resize(kept);
    return moved;
}

// Replaces a caller's list with one change notification.
void Fill(TStrings &list, const QStringList &items)
{
    list.BeginUpdate();
    list.Clear();
    list.AddStrings(items);
    list.EndUpdate();
}

} // namespace

bool operator==(const TCaseBlindName &a, const TCaseBlindName &b)
{
    // Folded as they are compared, so that names differing early (the other keys met on
    // the way to a hash slot) cost little.
    const qsizetype size = std::min(a.name.size(), b.name.size());
    const QChar *pa = a.name.constData(), *pb = b.name.constData();
    qsizetype i = 0;
    for (; i < size; ++i) {
        const char16_t ca = pa[i].unicode(), cb = pb[i].unicode();
        if (NeedsUnicodeFolding(ca) || NeedsUnicodeFolding(cb))
            break;
        if (FoldLatin1(ca) != FoldLatin1(cb))
            return false;
    }
    // Everything compared so far matched and the lengths agree, so the names are equal. A
    // differing length, or a character outside the quick folding, leaves the answer to the full
    // folding below.
    if (i == size && a.name.size() == b.name.size())
        return true;
    QVarLengthArray<char16_t, 128> bufferA, bufferB;
    QString slowA, slowB;
    return FoldedView(a.name, bufferA, slowA) == FoldedView(b.name, bufferB, slowB);
}

// Hashes the same folded form that operator== compares, because names that are equal must have
// equal hashes.
size_t qHash(const TCaseBlindName &key, size_t seed)
{
    QVarLengthArray<char16_t, 128> buffer;
    QString slow;
    return qHash(FoldedView(key.name, buffer, slow), seed);
}

// ---------------------------------------------------------------- TCustomIniFile

int TCustomIniFile::ReadInteger(const QString &section, const QString &ident, int defaultValue)
{
    // A text that TryStrToInt rejects gives the default, so a malformed value is not reported as
    // an error.
    int value = 0;
    return TryStrToInt(ReadString(section, ident, QString()), value) ? value : defaultValue;
}

void TCustomIniFile::WriteInteger(const QString &section, const QString &ident, int value)
{
    WriteString(section, ident, QString::number(value));
}

// Any integer other than 0 counts as true, so "2" is true; a text that is not an integer gives the
// default.
bool TCustomIniFile::ReadBool(const QString &section, const QString &ident, bool defaultValue)
{
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const QString &section, const QString &ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Writes at the stream's current position and then returns to it, so the caller can read the bytes
// straight away. With no bytes the stream is left untouched and the result is 0.
int TCustomIniFile::ReadBinaryStream(const QString &section, const QString &name, TStream &value)
{
    const QByteArray bytes = HexPairsToBytes(ReadString(section, name, QString()));
    if (bytes.isEmpty())
        return 0;
    const std::int64_t position = value.Position();
    value.WriteBytes(bytes);
    value.SetPosition(position);
    return int(bytes.size());
}

// Two upper-case hex digits for each byte: 0x0A 0xFF is stored as "0AFF".
void TCustomIniFile::WriteBinaryStream(const QString &section, const QString &name, TStream &value)
{
    WriteString(section, name, QString::fromLatin1(value.ReadAll().toHex().toUpper()));
}

// Collects all the section's keys to look for one; TMemIniFile replaces this with an index lookup.
bool TCustomIniFile::ValueExists(const QString &section, const QString &ident)
{
    TStringList keys;
    ReadSection(section, keys);
    return keys.IndexOf(ident) >= 0;
}

// ---------------------------------------------------------------- TMemIniFile

void TMemIniFile::Section::Reindex()
{
    index.clear();
    // Backwards, so that the first of repeated keys is the one found and each repeat
    // links to the next.
    for (int i = int(lines.size()) - 1; i >= 0; --i) {
        Line &line = lines[i];
        if (!line.hasValue || line.erased)
            continue;
        const TCaseBlindName key{line.key};
        const auto found = index.find(key);
        if (found == index.end()) {
            line.next = -1;
            index.insert(key, i);
        } else {
            line.next = *found;
            *found = i;
        }
    }
}

// `found` must be a valid entry of this section's index. The line is only marked as erased, so
// that the positions of the other lines stay right.
void TMemIniFile::Section::RemoveLine(QHash<TCaseBlindName, int>::iterator found)
{
    Line &line = lines[*found];
    if (line.next >= 0)
        *found = line.next; // a repeat of the key now shows
    else
        index.erase(found);
    // Must come after `next` has been read above. Clearing hasValue is what lets the key listings
    // skip erased lines without testing `erased`.
    line = Line{QString(), QString(), false, true, -1};
    // Compacts once more than half the lines are erased, which spreads the cost over many
    // deletions: with 4 lines, the third removal triggers it.
    if (++erasedLines * 2 > lines.size())
        Compact();
}

void TMemIniFile::Section::Compact()
{
    // Only the first line of a key is ever removed, so links and the index point at kept
    // lines: renumbered, not rebuilt.
    const QList<int> moved = DropErased(lines);
    for (Line &line : lines)
        if (line.next >= 0)
            line.next = moved[line.next];
    // Changes only the hash's values; its keys, and so its layout, stay the same.
    for (int &position : index)
        position = moved[position];
    erasedLines = 0;
}

// `encoding` is a starting assumption that loading may replace. Without a file name the object
// starts empty and lives in memory only.
TMemIniFile::TMemIniFile(const QString &fileName, TEncoding encoding) : TCustomIniFile(fileName), fEncoding(encoding)
{
    if (!fileName.isEmpty())
        LoadFile();
}

void TMemIniFile::LoadFile()
{
    // A file that does not exist counts as an empty document, not as an error.
    if (!QFileInfo::exists(fFileName)) {
        Clear();
        return;
    }
    TEncoding found = fEncoding;
    const QString text = DecodeText(ReadWholeFile(fFileName), fEncoding, &found);
    // Remembers the encoding DecodeText reported, so that UpdateFile writes the file back in it.
    fEncoding = found;
    SetText(text);
}

// The pointer leads into fSections and is valid only until a section is added or the list is
// compacted.
TMemIniFile::Section *TMemIniFile::Find(const QString &section)
{
    const int i = fIndex.value(TCaseBlindName{section}, -1);
    return i >= 0 ? &fSections[i] : nullptr;
}

// For a repeated key this gives the first line that is still present, as the index points there.
const TMemIniFile::Line *TMemIniFile::FindLine(const QString &section, const QString &ident)
{
    const Section *s = Find(section);
    if (!s)
        return nullptr;
    const int i = s->index.value(TCaseBlindName{ident}, -1);
    return i >= 0 ? &s->lines[i] : nullptr;
}

QString TMemIniFile::ReadString(const QString &section, const QString &ident, const QString &defaultValue)
{
    const Line *line = FindLine(section, ident);
    // A key that is present with an empty value returns the empty text, not the default.
    return line ? line->value : defaultValue;
}

void TMemIniFile::WriteString(const QString &section, const QString &ident, const QString &value)
{
    Section *s = Find(section);
    if (!s) {
        // The size before the append is the new section's position, so the index entry has to be
        // made first. The same holds for the new line below.
        fIndex.insert(TCaseBlindName{section}, int(fSections.size()));
        fSections.append(Section{section, {}, {}});
        s = &fSections.last();
    }
    const TCaseBlindName key{ident};
    const int i = s->index.value(key, -1);
    if (i >= 0) {
        // The key takes the spelling of the latest write. The index keeps the old spelling, which
        // is harmless since lookups ignore case.
        s->lines[i].key = ident;
        s->lines[i].value = value;
    } else {
        s->index.insert(key, int(s->lines.size()));
        s->lines.append(Line{ident, value, true});
    }
}

void TMemIniFile::ReadSection(const QString &section, TStrings &keys)
{
    QStringList items;
    if (const Section *s = Find(section))
        for (const Line &line : s->lines)
            if (line.hasValue)
                items.append(line.key);
    Fill(keys, items);
}

void TMemIniFile::ReadSections(TStrings &sections)
{
    QStringList items;
    for (const Section &s : fSections)
        if (!s.erased)
            items.append(s.name);
    Fill(sections, items);
}

void TMemIniFile::ReadSectionValues(const QString &section, TStrings &values)
{
    QStringList items;
    if (const Section *s = Find(section))
        for (const Line &line : s->lines)
            if (line.hasValue)
                items.append(line.key + u'=' + line.value);
    Fill(values, items);
}

bool TMemIniFile::SectionExists(const QString &section) { return Find(section) != nullptr; }

bool TMemIniFile::ValueExists(const QString &section, const QString &ident) { return FindLine(section, ident); }

void TMemIniFile::EraseSection(const QString &section)
{
    const auto found = fIndex.find(TCaseBlindName{section});
    if (found == fIndex.end())
        return;
    const int i = *found;
    fIndex.erase(found);
    // The slot is emptied but stays in place, so the positions in fIndex remain right. It is
    // really removed only when more than half the sections are erased, and the index is renumbered
    // then.
    fSections[i] = Section{};
    fSections[i].erased = true;
    if (++fErasedSections * 2 <= fSections.size())
        return;
    const QList<int> moved = DropErased(fSections);
    for (int &position : fIndex)
        position = moved[position];
    fErasedSections = 0;
}

// Removes one line only: with "A=1" and "A=2", A reads as 2 afterwards, and a second call removes
// that too.
void TMemIniFile::DeleteKey(const QString &section, const QString &ident)
{
    Section *s = Find(section);
    if (!s)
        return;
    const auto found = s->index.find(TCaseBlindName{ident});
    if (found != s->index.end())
        s->RemoveLine(found);
}

// The only method here that writes the document to disk; until it is called, changes exist in
// memory alone.
void TMemIniFile::UpdateFile()
{
    if (fFileName.isEmpty())
        return;
    SafeSaveFile(fFileName, EncodeText(Text(), fEncoding, fEncoding != TEncoding::ANSI));
}

// The sections, their index and the erased count describe one another and must be reset together.
void TMemIniFile::Clear()
{
    fSections.clear();
    fIndex.clear();
    fErasedSections = 0;
}

// Each section is followed by an empty line. Text() produces the same layout separately, so a
// change to one must be made in the other.
void TMemIniFile::GetStrings(TStrings &list) const
{
    QStringList items;
    for (const Section &s : fSections) {
        if (s.erased)
            continue;
        items.append(u'[' + s.name + u']');
        for (const Line &line : s.lines)
            if (!line.erased)
                items.append(line.hasValue ? line.key + u'=' + line.value : line.key);
        items.append(QString());
    }
    Fill(list, items);
}

QString TMemIniFile::Text() const
{
    // GetStrings's lines, each followed by CR LF, built in one buffer: documents run to
    // megabytes.
    qsizetype size = 0;
    // An upper bound: 6 covers the two brackets, the CR LF and the blank line's CR LF; 3 covers
    // '=' and CR LF, although lines without a value have no '='.
    for (const Section &s : fSections) {
        size += s.name.size() + 6;
        for (const Line &line : s.lines)
            size += line.key.size() + line.value.size() + 3;
    }
    QString text;
    text.reserve(size);
    for (const Section &s : fSections) {
        if (s.erased)
            continue;
        text += u'[';
        text += s.name;
        text += QLatin1String("]\r\n");
        for (const Line &line : s.lines) {
            if (line.erased)
                continue;
            text += line.key;
            if (line.hasValue) {
                text += u'=';
                text += line.value;
            }
            text += QLatin1String("\r\n");
        }
        text += QLatin1String("\r\n");
    }
    return text;
}

void TMemIniFile::SetStrings(const TStrings &list) { SetLines(list.ToStringList()); }

void TMemIniFile::SetText(const QString &text)
{
    Clear();
    Section *current = nullptr;
    ForEachTextLine(text, [&](QStringView raw) { AddLine(raw, current); });
    // AddLine does not fill the key indexes, so lookups find no keys until this has run for each
    // section.
    for (Section &s : fSections)
        s.Reindex();
}

void TMemIniFile::SetLines(const QStringList &lines)
{
    Clear();
    Section *current = nullptr;
    for (const QString &raw : lines)
        AddLine(raw, current);
    for (Section &s : fSections)
        s.Reindex();
}

void TMemIniFile::AddLine(QStringView raw, Section *&current)
{
    const QStringView line = TrimView(raw);
    if (line.isEmpty() || line.startsWith(u';'))
        return;
    // Here the ']' must end the line: "[a] x" is kept as an ordinary line without a value.
    if (line.startsWith(u'[') && line.endsWith(u']')) {
        const QString name = TrimView(line.sliced(1, line.size() - 2)).toString();
        const TCaseBlindName folded{name};
        if (fIndex.contains(folded)) {
            current = nullptr; // a repeated section is read once
        } else {
            fIndex.insert(folded, int(fSections.size()));
            fSections.append(Section{name, {}, {}});
            // Taken after the append, which may have moved the sections. Lines go to this section
            // until the next header.
            current = &fSections.last();
        }
        return;
    }
    // Drops the lines before the first header and those under a repeated one.
    if (!current)
        return;
    // Splits at the first '=', so "a=b=c" has the key "a" and the value "b=c". A line without '='
    // cannot be looked up but is still written back.
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        current->lines.append(Line{line.toString(), QString(), false});
    else
        current->lines.append(Line{TrimView(line.first(eq)).toString(),
                                   TrimView(line.sliced(eq + 1)).toString(), true});
}

// Without a reload the contents stay as they are, and the next UpdateFile writes them under the
// new name.
void TMemIniFile::Rename(const QString &fileName, bool reload)
{
    fFileName = fileName;
    if (reload)
        LoadFile();
}

// ---------------------------------------------------------------- TIniFile

namespace {

// One parse of the file on disk, with line numbers so that writes keep everything else.
struct ProfileFile {
    // Positions in `lines` as they were parsed. Inserting or removing lines does not update them,
    // so each writer makes its edit and saves without looking anything up again.
    struct Section {
        QString name;
        int header = 0; // line of "[name]"
        int end = 0;    // one past its last line
    };
    struct Key {
        QString name;
        QString value;
        int line = 0;
    };

    QString fileName;
    TEncoding encoding = TEncoding::ANSI;
    QStringList lines;
    QList<Section> sections;

    // A missing file gives no lines and no sections, and a later write starts from that.
    explicit ProfileFile(const QString &path) : fileName(path)
    {
        if (!QFileInfo::exists(path))
            return;
        lines = SplitLines(DecodeText(ReadWholeFile(path, fmOpenRead | fmShareDenyNone), TEncoding::ANSI, &encoding));
        for (int i = 0; i < lines.size(); ++i) {
            const QString line = Trim(lines[i]);
            // The first ']' closes the name and the rest of the line is ignored, so "[a] x" opens
            // section "a".
            const qsizetype close = line.indexOf(u']');
            if (!line.startsWith(u'[') || close < 0)
                continue;
            if (!sections.isEmpty())
                sections.last().end = i;
            sections.append(Section{Trim(line.mid(1, close - 1)), i, int(lines.size())});
        }
    }

    int FindSection(const QString &name) const
    {
        for (int i = 0; i < sections.size(); ++i)
            if (AnsiSameText(sections[i].name, name))
                return i;
        return -1;
    }

    // Accepts the -1 of FindSection and returns no keys, so the two calls can be chained without a
    // test.
    QList<Key> Keys(int section) const
    {
        QList<Key> keys;
        if (section < 0)
            return keys;
        for (int i = sections[section].header + 1; i < sections[section].end; ++i) {
            const QString line = Trim(lines[i]);
            const qsizetype eq = line.indexOf(u'=');
            if (line.startsWith(u';') || eq < 0)
                continue;
            QString value = Trim(line.mid(eq + 1));
            // Removes one matching pair of quotes, which TMemIniFile leaves in the value. The
            // length test keeps a lone quote character from being taken for a pair.
            if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
                value = value.mid(1, value.size() - 2);
            keys.append(Key{Trim(line.left(eq)), value, i});
        }
        return keys;
    }

    // The result points into `keys`, so callers keep that list in a named variable for as long as
    // they use the key.
    const Key *FindKey(const QList<Key> &keys, const QString &name) const
    {
        for (const Key &key : keys)
            if (AnsiSameText(key.name, name))
                return &key;
        return nullptr;
    }

    void Save() const
    {
        // Callers see a failed save as an INI error naming the file; exceptions other than stream
        // errors pass through unchanged.
        try {
            SafeSaveFile(fileName, EncodeText(JoinLines(lines), encoding, encoding != TEncoding::ANSI));
        } catch (const EStreamError &) {
            throw EIniFileException(texts::IniFileWriteError.arg(fileName));
        }
    }
};

} // namespace

QString TIniFile::ReadString(const QString &section, const QString &ident, const QString &defaultValue)
{
    const ProfileFile file(fFileName);
    const QList<ProfileFile::Key> keys = file.Keys(file.FindSection(section));
    const ProfileFile::Key *key = file.FindKey(keys, ident);
    return key ? key->value : defaultValue;
}

void TIniFile::WriteString(const QString &section, const QString &ident, const QString &value)
{
    ProfileFile file(fFileName);
    const QString line = ident + u'=' + value;
    const int s = file.FindSection(section);
    if (s < 0) {
        // Separates the new section from the text above with one blank line, unless the file is
        // empty or already ends in one.
        if (!file.lines.isEmpty() && !Trim(file.lines.last()).isEmpty())
            file.lines.append(QString());
        file.lines.append(u'[' + section + u']');
        file.lines.append(line);
    } else {
        const QList<ProfileFile::Key> keys = file.Keys(s);
        if (const ProfileFile::Key *key = file.FindKey(keys, ident)) {
            // Replaces the whole line, so the key's spelling and any spacing or quotes follow this
            // call and not the old line.
            file.lines[key->line] = line;
        } else {
            // After the section's last non-blank line, so the blank line before the next
            // section stays where it was.
            int at = file.sections[s].end;
            while (at > file.sections[s].header + 1 && Trim(file.lines[at - 1]).isEmpty())
                --at;
            file.lines.insert(at, line);
        }
    }
    file.Save();
}

void TIniFile::ReadSection(const QString &section, TStrings &keys)
{
    const ProfileFile file(fFileName);
    QStringList items;
    for (const ProfileFile::Key &key : file.Keys(file.FindSection(section)))
        items.append(key.name);
    Fill(keys, items);
}

void TIniFile::ReadSections(TStrings &sections)
{
    const ProfileFile file(fFileName);
    QStringList items;
    for (int i = 0; i < file.sections.size(); ++i)
        if (file.FindSection(file.sections[i].name) == i)
            items.append(file.sections[i].name);
    Fill(sections, items);
}

void TIniFile::ReadSectionValues(const QString &section, TStrings &values)
{
    const ProfileFile file(fFileName);
    const QList<ProfileFile::Key> keys = file.Keys(file.FindSection(section));
    QStringList items;
    for (const ProfileFile::Key &key : keys)
        if (file.FindKey(keys, key.name) == &key)
            items.append(key.name + u'=' + key.value);
    Fill(values, items);
}

bool TIniFile::SectionExists(const QString &section)
{
    const ProfileFile file(fFileName);
    return file.FindSection(section) >= 0;
}

void TIniFile::EraseSection(const QString &section)
{
    ProfileFile file(fFileName);
    bool changed = false;
    // Removes every section of that name. Going from last to first keeps the line positions of the
    // earlier sections right while later lines disappear.
    for (int i = int(file.sections.size()) - 1; i >= 0; --i) {
        if (!AnsiSameText(file.sections[i].name, section))
            continue;
        const ProfileFile::Section &s = file.sections[i];
        file.lines.erase(file.lines.begin() + s.header, file.lines.begin() + s.end);
        changed = true;
    }
    // The file is not rewritten when nothing matched.
    if (changed)
        file.Save();
}

void TIniFile::DeleteKey(const QString &section, const QString &ident)
{
    ProfileFile file(fFileName);
    const QList<ProfileFile::Key> keys = file.Keys(file.FindSection(section));
    if (const ProfileFile::Key *key = file.FindKey(keys, ident)) {
        // Removes the first matching line only, so a repeat of the key further down becomes the
        // one that is read.
        file.lines.removeAt(key->line);
        file.Save();
    }
}

} // namespace rtl
