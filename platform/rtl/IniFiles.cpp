#include "platform/rtl/IniFiles.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/StringList.h"

#include <QFileInfo>
#include <limits>

namespace rtl {

namespace {

bool IsBlank(QChar c) { return c.unicode() <= 32; }

// The runtime's Trim family: blanks and control characters, not every Unicode space.
QString TrimLeftBlanks(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    return s.mid(i);
}

QString TrimRightBlanks(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && IsBlank(s[n - 1]))
        --n;
    return s.left(n);
}

QString TrimBlanks(const QString &s) { return TrimLeftBlanks(TrimRightBlanks(s)); }

QString Folded(const QString &name) { return name.toCaseFolded(); }

QStringList SplitLines(const QString &text)
{
    TStringList lines;
    lines.SetText(text);
    return lines.ToStringList();
}

QString JoinLines(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

} // namespace

bool TryIniToInt(const QString &text, int &value)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    bool hex = false;
    if (i < n && text[i] == u'$') {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    if (i == n)
        return false;
    std::uint64_t magnitude = 0;
    const std::uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    for (; i < n; ++i) {
        const int d = HexDigit(text[i]);
        if (d < 0 || (!hex && d > 9))
            return false;
        magnitude = magnitude * (hex ? 16 : 10) + std::uint64_t(d);
        if (magnitude > limit)
            return false;
    }
    // Hexadecimal spans the 32 bits and wraps, as the runtime's Val did.
    const auto bits = std::uint32_t(negative ? (~magnitude + 1) : magnitude);
    value = std::int32_t(bits);
    return true;
}

// ---------------------------------------------------------------- TCustomIniFile

int TCustomIniFile::ReadInteger(const QString &section, const QString &ident, int defaultValue)
{
    int value = 0;
    return TryIniToInt(ReadString(section, ident, QString()), value) ? value : defaultValue;
}

void TCustomIniFile::WriteInteger(const QString &section, const QString &ident, int value)
{
    WriteString(section, ident, QString::number(value));
}

bool TCustomIniFile::ReadBool(const QString &section, const QString &ident, bool defaultValue)
{
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const QString &section, const QString &ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

int TCustomIniFile::ReadBinaryStream(const QString &section, const QString &name, TStream &value)
{
    const QString text = ReadString(section, name, QString());
    QByteArray bytes;
    bytes.reserve(text.size() / 2);
    for (qsizetype i = 0; i + 1 < text.size(); i += 2) {
        const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0)
            break;
        bytes.append(char(hi << 4 | lo));
    }
    if (bytes.isEmpty())
        return 0;
    const std::int64_t position = value.Position();
    value.WriteBytes(bytes);
    value.SetPosition(position);
    return int(bytes.size());
}

void TCustomIniFile::WriteBinaryStream(const QString &section, const QString &name, TStream &value)
{
    WriteString(section, name, QString::fromLatin1(value.ReadAll().toHex().toUpper()));
}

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
    // Backwards, so that the first of repeated keys is the one found.
    for (int i = int(lines.size()) - 1; i >= 0; --i)
        if (lines[i].hasValue)
            index.insert(Folded(lines[i].key), i);
}

TMemIniFile::TMemIniFile(const QString &fileName, TEncoding encoding) : TCustomIniFile(fileName), fEncoding(encoding)
{
    if (!fileName.isEmpty())
        LoadFile();
}

void TMemIniFile::LoadFile()
{
    if (!QFileInfo::exists(fFileName)) {
        Clear();
        return;
    }
    TEncoding found = fEncoding;
    const QString text = DecodeText(ReadWholeFile(fFileName), fEncoding, &found);
    fEncoding = found;
    SetText(text);
}

TMemIniFile::Section *TMemIniFile::Find(const QString &section)
{
    const int i = fIndex.value(Folded(section), -1);
    return i >= 0 ? &fSections[i] : nullptr;
}

const TMemIniFile::Line *TMemIniFile::FindLine(const QString &section, const QString &ident)
{
    const Section *s = Find(section);
    if (!s)
        return nullptr;
    const int i = s->index.value(Folded(ident), -1);
    return i >= 0 ? &s->lines[i] : nullptr;
}

QString TMemIniFile::ReadString(const QString &section, const QString &ident, const QString &defaultValue)
{
    const Line *line = FindLine(section, ident);
    return line ? line->value : defaultValue;
}

void TMemIniFile::WriteString(const QString &section, const QString &ident, const QString &value)
{
    Section *s = Find(section);
    if (!s) {
        fIndex.insert(Folded(section), int(fSections.size()));
        fSections.append(Section{section, {}, {}});
        s = &fSections.last();
    }
    const QString key = Folded(ident);
    const int i = s->index.value(key, -1);
    if (i >= 0) {
        s->lines[i].key = ident;
        s->lines[i].value = value;
    } else {
        s->index.insert(key, int(s->lines.size()));
        s->lines.append(Line{ident, value, true});
    }
}

void TMemIniFile::ReadSection(const QString &section, TStrings &keys)
{
    keys.BeginUpdate();
    keys.Clear();
    if (const Section *s = Find(section))
        for (const Line &line : s->lines)
            if (line.hasValue)
                keys.Add(line.key);
    keys.EndUpdate();
}

void TMemIniFile::ReadSections(TStrings &sections)
{
    sections.BeginUpdate();
    sections.Clear();
    for (const Section &s : fSections)
        sections.Add(s.name);
    sections.EndUpdate();
}

void TMemIniFile::ReadSectionValues(const QString &section, TStrings &values)
{
    values.BeginUpdate();
    values.Clear();
    if (const Section *s = Find(section))
        for (const Line &line : s->lines)
            if (line.hasValue)
                values.Add(line.key + u'=' + line.value);
    values.EndUpdate();
}

bool TMemIniFile::SectionExists(const QString &section) { return Find(section) != nullptr; }

bool TMemIniFile::ValueExists(const QString &section, const QString &ident) { return FindLine(section, ident); }

void TMemIniFile::EraseSection(const QString &section)
{
    const int i = fIndex.value(Folded(section), -1);
    if (i < 0)
        return;
    fSections.removeAt(i);
    fIndex.clear();
    for (int j = 0; j < fSections.size(); ++j)
        fIndex.insert(Folded(fSections[j].name), j);
}

void TMemIniFile::DeleteKey(const QString &section, const QString &ident)
{
    Section *s = Find(section);
    if (!s)
        return;
    const int i = s->index.value(Folded(ident), -1);
    if (i < 0)
        return;
    s->lines.removeAt(i);
    s->Reindex();
}

void TMemIniFile::UpdateFile()
{
    if (fFileName.isEmpty())
        return;
    SafeSaveFile(fFileName, EncodeText(Text(), fEncoding, fEncoding != TEncoding::ANSI));
}

void TMemIniFile::Clear()
{
    fSections.clear();
    fIndex.clear();
}

void TMemIniFile::GetStrings(TStrings &list) const
{
    list.BeginUpdate();
    list.Clear();
    for (const Section &s : fSections) {
        list.Add(u'[' + s.name + u']');
        for (const Line &line : s.lines)
            list.Add(line.hasValue ? line.key + u'=' + line.value : line.key);
        list.Add(QString());
    }
    list.EndUpdate();
}

QString TMemIniFile::Text() const
{
    TStringList list;
    GetStrings(list);
    return list.Text();
}

void TMemIniFile::SetStrings(const TStrings &list) { SetLines(list.ToStringList()); }

void TMemIniFile::SetText(const QString &text) { SetLines(SplitLines(text)); }

void TMemIniFile::SetLines(const QStringList &lines)
{
    Clear();
    Section *current = nullptr;
    for (const QString &raw : lines) {
        const QString line = TrimBlanks(raw);
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            const QString name = TrimBlanks(line.mid(1, line.size() - 2));
            if (fIndex.contains(Folded(name))) {
                current = nullptr; // a repeated section is read once
            } else {
                fIndex.insert(Folded(name), int(fSections.size()));
                fSections.append(Section{name, {}, {}});
                current = &fSections.last();
            }
            continue;
        }
        if (!current)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            current->lines.append(Line{line, QString(), false});
        else
            current->lines.append(Line{TrimRightBlanks(line.left(eq)), TrimLeftBlanks(line.mid(eq + 1)), true});
    }
    for (Section &s : fSections)
        s.Reindex();
}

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

    explicit ProfileFile(const QString &path) : fileName(path)
    {
        if (!QFileInfo::exists(path))
            return;
        lines = SplitLines(DecodeText(ReadWholeFile(path, fmOpenRead | fmShareDenyNone), TEncoding::ANSI, &encoding));
        for (int i = 0; i < lines.size(); ++i) {
            const QString line = TrimBlanks(lines[i]);
            const qsizetype close = line.indexOf(u']');
            if (!line.startsWith(u'[') || close < 0)
                continue;
            if (!sections.isEmpty())
                sections.last().end = i;
            sections.append(Section{TrimBlanks(line.mid(1, close - 1)), i, int(lines.size())});
        }
    }

    int FindSection(const QString &name) const
    {
        for (int i = 0; i < sections.size(); ++i)
            if (AnsiSameText(sections[i].name, name))
                return i;
        return -1;
    }

    QList<Key> Keys(int section) const
    {
        QList<Key> keys;
        if (section < 0)
            return keys;
        for (int i = sections[section].header + 1; i < sections[section].end; ++i) {
            const QString line = TrimBlanks(lines[i]);
            const qsizetype eq = line.indexOf(u'=');
            if (line.startsWith(u';') || eq < 0)
                continue;
            QString value = TrimBlanks(line.mid(eq + 1));
            if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
                value = value.mid(1, value.size() - 2);
            keys.append(Key{TrimBlanks(line.left(eq)), value, i});
        }
        return keys;
    }

    const Key *FindKey(const QList<Key> &keys, const QString &name) const
    {
        for (const Key &key : keys)
            if (AnsiSameText(key.name, name))
                return &key;
        return nullptr;
    }

    void Save() const
    {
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
        if (!file.lines.isEmpty() && !TrimBlanks(file.lines.last()).isEmpty())
            file.lines.append(QString());
        file.lines.append(u'[' + section + u']');
        file.lines.append(line);
    } else {
        const QList<ProfileFile::Key> keys = file.Keys(s);
        if (const ProfileFile::Key *key = file.FindKey(keys, ident)) {
            file.lines[key->line] = line;
        } else {
            // After the section's last non-blank line, so the blank line before the next
            // section stays where it was.
            int at = file.sections[s].end;
            while (at > file.sections[s].header + 1 && TrimBlanks(file.lines[at - 1]).isEmpty())
                --at;
            file.lines.insert(at, line);
        }
    }
    file.Save();
}

void TIniFile::ReadSection(const QString &section, TStrings &keys)
{
    const ProfileFile file(fFileName);
    keys.BeginUpdate();
    keys.Clear();
    for (const ProfileFile::Key &key : file.Keys(file.FindSection(section)))
        keys.Add(key.name);
    keys.EndUpdate();
}

void TIniFile::ReadSections(TStrings &sections)
{
    const ProfileFile file(fFileName);
    sections.BeginUpdate();
    sections.Clear();
    for (int i = 0; i < file.sections.size(); ++i)
        if (file.FindSection(file.sections[i].name) == i)
            sections.Add(file.sections[i].name);
    sections.EndUpdate();
}

void TIniFile::ReadSectionValues(const QString &section, TStrings &values)
{
    const ProfileFile file(fFileName);
    const QList<ProfileFile::Key> keys = file.Keys(file.FindSection(section));
    values.BeginUpdate();
    values.Clear();
    for (const ProfileFile::Key &key : keys) {
        if (file.FindKey(keys, key.name) == &key)
            values.Add(key.name + u'=' + key.value);
    }
    values.EndUpdate();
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
    for (int i = int(file.sections.size()) - 1; i >= 0; --i) {
        if (!AnsiSameText(file.sections[i].name, section))
            continue;
        const ProfileFile::Section &s = file.sections[i];
        file.lines.erase(file.lines.begin() + s.header, file.lines.begin() + s.end);
        changed = true;
    }
    if (changed)
        file.Save();
}

void TIniFile::DeleteKey(const QString &section, const QString &ident)
{
    ProfileFile file(fFileName);
    const QList<ProfileFile::Key> keys = file.Keys(file.FindSection(section));
    if (const ProfileFile::Key *key = file.FindKey(keys, ident)) {
        file.lines.removeAt(key->line);
        file.Save();
    }
}

} // namespace rtl
