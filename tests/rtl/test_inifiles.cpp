/*
 * Checks two INI classes that share an interface but not their rules. TMemIniFile parses a text
 * once, changes it in memory and writes it out on UpdateFile, whereas TIniFile goes to the disk
 * for its reads and writes, so its tests compare file bytes straight after a call. The in-memory
 * class is also run through thousands of pseudo-random changes side by side with NaiveIni, a
 * simple model that must give the same answers. Tests that touch files build their paths with
 * Sandbox and mostly fill them with Put.
 */
#include "platform/rtl/Codec.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/StringList.h"
#include "tests/support/sandbox.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace rtl;

namespace {

QString Sandbox(const QString &name) { return zeltest::SandboxRoot() + "/" + name; }

void Put(const QString &path, const QByteArray &bytes) { SafeSaveFile(path, bytes); }

// GetStrings gives the whole document line by line, including the blank line that closes each
// section.
QStringList Lines(TMemIniFile &ini)
{
    TStringList list;
    ini.GetStrings(list);
    return list.ToStringList();
}

} // namespace

TEST(MemIniFile, ParsesByTheDocumentRules)
{
    // ZEL_TEST_DATA is a string literal joined to the file name by the preprocessor, so it must
    // stay a literal.
    TMemIniFile ini(ZEL_TEST_DATA "/mem.ini");
    const struct {
        const char *section, *key, *value;
    } rows[] = {
        {"Param", "Debug", "1"},    // trimmed; the repeated [param] is ignored
        {"PARAM", "debug", "1"},    // names are case-blind
        {"Param", "Empty", ""},     // present and empty: not the default
        {"Param", "Extra", "dflt"}, // only in the repeated section
        {"Param", "just text", "dflt"},
        {"Other", "Key", "first"},
        {"Spaced", "a", "=b"},
        {"", "orphan", "dflt"},
        {"Missing", "Key", "dflt"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(ini.ReadString(row.section, row.key, "dflt"), row.value) << row.section << "/" << row.key;

    // Both $ and 0x introduce hexadecimal: $1F is 16 + 15 = 31. Text that is not wholly a number,
    // such as 12a, gives the default, and so does an empty value, although ReadString returns that
    // one as present.
    const struct {
        const char *key;
        int value;
    } integers[] = {{"Debug", 1}, {"Hex", 31}, {"CHex", 16}, {"Bad", -99}, {"Neg", -7}, {"Empty", -99}, {"None", -99}};
    for (const auto &row : integers)
        EXPECT_EQ(ini.ReadInteger("Param", row.key, -99), row.value) << row.key;
    // A number other than zero is true, here 31. Bad cannot be read as a number, so it is asked
    // with both defaults to show that the default comes back and not a fixed answer.
    EXPECT_TRUE(ini.ReadBool("Param", "Hex", false));
    EXPECT_FALSE(ini.ReadBool("Param", "Bad", false));
    EXPECT_TRUE(ini.ReadBool("Param", "Bad", true));

    // A line is cut at its first equals sign, so "a==b" has key a and value "=b". A line without
    // one is kept in the text but is not a key, which is why "just text" shows here and not in
    // ReadSection below.
    EXPECT_EQ(Lines(ini), (QStringList{"[Param]", "Debug=1", "Empty=", "Hex=$1F", "CHex=0x10", "Bad=12a", "Neg=-7",
                                       "just text", "", "[Other]", "Key=first", "", "[Spaced]", "a==b", ""}));
    TStringList keys;
    ini.ReadSection("param", keys);
    EXPECT_EQ(keys.ToStringList(), (QStringList{"Debug", "Empty", "Hex", "CHex", "Bad", "Neg"}));
    // The same list is used again without being cleared: each of these reads replaces its
    // contents.
    ini.ReadSections(keys);
    EXPECT_EQ(keys.ToStringList(), (QStringList{"Param", "Other", "Spaced"}));
    ini.ReadSectionValues("Other", keys);
    EXPECT_EQ(keys.ToStringList(), (QStringList{"Key=first"}));
    EXPECT_TRUE(ini.ValueExists("param", "EMPTY"));
    EXPECT_FALSE(ini.ValueExists("Param", "just text"));
}

TEST(MemIniFile, WritesInPlaceAndInOrder)
{
    TMemIniFile ini;
    ini.WriteString("A", "k", "1");
    ini.WriteString("B", "x", "y");
    // Erasing b drops the section whole; the next write makes B anew at the end. Deleting its last
    // key, by contrast, leaves the empty section in place.
    ini.EraseSection("b");
    ini.WriteString("B", "z", "");
    ini.DeleteKey("B", "z");
    EXPECT_TRUE(ini.SectionExists("b")); // an empty section is still there
    // Line ends are CRLF, and an empty section still gets its closing blank line.
    EXPECT_EQ(ini.Text(), "[A]\r\nk=1\r\n\r\n[B]\r\n\r\n");

    ini.WriteString("A", "n", "2");
    // The line keeps its place but takes the caller's spelling of the key, so k=1 becomes K=3. The
    // section header keeps its first spelling, [A].
    ini.WriteString("a", "K", "3"); // replaced where it stands
    ini.WriteInteger("C", "i", -5);
    ini.WriteBool("C", "b", true);
    ini.WriteBool("C", "f", false);
    EXPECT_EQ(Lines(ini), (QStringList{"[A]", "K=3", "n=2", "", "[B]", "", "[C]", "i=-5", "b=1", "f=0", ""}));

    // Repeated keys: the first is read and deleted, then the next one shows.
    ini.SetText("[S]\nk=1\nk=2\n");
    // Lookups stop at the first match, and DeleteKey takes away that one line only, uncovering
    // k=2.
    EXPECT_EQ(ini.ReadString("S", "k", ""), "1");
    ini.DeleteKey("S", "K");
    EXPECT_EQ(ini.ReadString("S", "k", ""), "2");
    ini.Clear();
    EXPECT_FALSE(ini.SectionExists("S"));
}

// A plain list of sections and lines, changed the obvious way, as the oracle for long runs
// of removals.
struct NaiveIni {
    // One line of a section. Without an equals sign hasValue is false and key holds the entire
    // text.
    struct Line {
        QString key, value;
        bool hasValue;
    };
    struct Section {
        QString name;
        QList<Line> lines;
    };
    // In document order. Write adds a section only when Find has failed, so names stay unique
    // without regard to case.
    QList<Section> sections;

    // The pointer leads into the sections list, so it must not be used after a section is added or
    // removed.
    Section *Find(const QString &name)
    {
        for (Section &s : sections)
            if (s.name.compare(name, Qt::CaseInsensitive) == 0)
                return &s;
        return nullptr;
    }
    // Lines without a value are passed over, so text such as "plain line" can never be read,
    // replaced or deleted as a key. The first match wins, which settles what repeated keys mean.
    static qsizetype FindLine(const Section &s, const QString &key)
    {
        for (qsizetype i = 0; i < s.lines.size(); ++i)
            if (s.lines[i].hasValue && s.lines[i].key.compare(key, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    // The fallback must be the same text as the default the long test passes to ReadString, or
    // absent keys would look like differences.
    QString Read(const QString &section, const QString &key)
    {
        const Section *s = Find(section);
        const qsizetype i = s ? FindLine(*s, key) : -1;
        return i >= 0 ? s->lines[i].value : QStringLiteral("dflt");
    }
    void Write(const QString &section, const QString &key, const QString &value)
    {
        Section *s = Find(section);
        if (!s) {
            sections.append(Section{section, {}});
            // Find gave null, so s has to point at the section just added before its lines are
            // searched.
            s = &sections.last();
        }
        const qsizetype i = FindLine(*s, key);
        // Replacing the whole line also takes over the new spelling of the key, as TMemIniFile
        // does.
        if (i >= 0)
            s->lines[i] = Line{key, value, true};
        else
            s->lines.append(Line{key, value, true});
    }
    // Removes one line at most. A section left without lines stays, so SectionExists and Find keep
    // agreeing.
    void Delete(const QString &section, const QString &key)
    {
        Section *s = Find(section);
        const qsizetype i = s ? FindLine(*s, key) : -1;
        if (i >= 0)
            s->lines.removeAt(i);
    }
    void Erase(const QString &section)
    {
        for (qsizetype i = 0; i < sections.size(); ++i)
            if (sections[i].name.compare(section, Qt::CaseInsensitive) == 0) {
                // Returning at once matters: the removal shifts the later sections down, and the
                // loop index would skip one.
                sections.removeAt(i);
                return;
            }
    }
    // Must match TMemIniFile::Text byte for byte: CRLF ends and a blank line after each section,
    // empty ones included.
    QString Text() const
    {
        QString text;
        for (const Section &s : sections) {
            text += "[" + s.name + "]\r\n";
            for (const Line &l : s.lines)
                text += (l.hasValue ? l.key + "=" + l.value : l.key) + "\r\n";
            text += "\r\n";
        }
        return text;
    }
};

TEST(MemIniFile, LongRunsOfRemovalsKeepOrderAndRepeatedKeys)
{
    // Few names, so that keys repeat, come back after removal and sections are erased and
    // made again many times over, across every compaction of the lists.
    QString start;
    NaiveIni model;
    for (int s = 0; s < 6; ++s) {
        start += QStringLiteral("[S%1]\n").arg(s);
        model.sections.append(NaiveIni::Section{QStringLiteral("S%1").arg(s), {}});
        for (int k = 0; k < 40; ++k) {
            // 40 lines share 13 names, so k0 occurs four times and the others three times. Values
            // differ so that a mix-up of repeated keys shows: in S2 the key k2 has 202, 215 and
            // 228.
            const QString key = QStringLiteral("k%1").arg(k % 13), value = QString::number(s * 100 + k);
            start += key + "=" + value + "\n";
            // Appended directly, because Write would replace the earlier line of the same name
            // instead of repeating it.
            model.sections.last().lines.append(NaiveIni::Line{key, value, true});
            if (k % 9 == 0) {
                start += "plain line\n";
                model.sections.last().lines.append(NaiveIni::Line{"plain line", QString(), false});
            }
        }
    }
    TMemIniFile ini;
    ini.SetText(start);
    // Both sides must start out equal; otherwise a parsing difference would be reported as a fault
    // of some later step.
    ASSERT_EQ(ini.Text(), model.Text());

    // A fixed seed makes each run take the same steps, so a step number in a failure message can
    // be reproduced.
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t n) {
        // Unsigned arithmetic wraps by definition, so the sequence is the same everywhere. The
        // upper 16 bits are used because the low bits of such a generator repeat after short
        // periods.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int step = 0; step < 4000; ++step) {
        // Eight section names against the six in the starting text: S6 and S7 are absent until a
        // write makes them. The letter case varies as well, to exercise matching on the way.
        const QString section = QStringLiteral("%1%2").arg(next(2) ? "S" : "s").arg(next(8));
        const QString key = QStringLiteral("%1%2").arg(next(2) ? "k" : "K").arg(next(13));
        // Of 20 values, 12 delete, 6 write and 1 erases a section; 19 changes nothing and just
        // reads. Deletions outnumber writes so that lists shrink and empty out.
        const std::uint32_t op = next(20);
        if (op < 12) {
            ini.DeleteKey(section, key);
            model.Delete(section, key);
        } else if (op < 18) {
            ini.WriteString(section, key, QString::number(step));
            model.Write(section, key, QString::number(step));
        } else if (op < 19) {
            ini.EraseSection(section);
            model.Erase(section);
        }
        // Asks for the very key just touched, so an error stops the run at the step that caused
        // it.
        ASSERT_EQ(ini.ReadString(section, key, "dflt"), model.Read(section, key)) << step;
        ASSERT_EQ(ini.SectionExists(section), model.Find(section) != nullptr) << step;
        // Comparing the full text is costlier, so it is done on every fiftieth step. It catches
        // what single reads miss: the order of lines, repeated keys further down and plain lines.
        if (step % 50 == 0) {
            ASSERT_EQ(ini.Text(), model.Text()) << step;
        }
    }
    EXPECT_EQ(ini.Text(), model.Text());
    TStringList sections;
    ini.ReadSections(sections);
    QStringList names;
    for (const NaiveIni::Section &s : model.sections)
        names.append(s.name);
    EXPECT_EQ(sections.ToStringList(), names);
    // Splitting leaves an empty piece after the last CRLF, which GetStrings does not have. Keeping
    // as many pieces as there are line ends drops it: "[A]", CRLF, CRLF splits into three and two
    // are kept.
    EXPECT_EQ(Lines(ini), model.Text().split("\r\n").mid(0, model.Text().count("\r\n")));

    // A text set afterwards starts from nothing erased.
    ini.SetText("[A]\nx=1\nx=2\n");
    ini.DeleteKey("A", "x");
    EXPECT_EQ(ini.Text(), "[A]\r\nx=2\r\n\r\n");
}

TEST(MemIniFile, NamesMatchWithoutCaseBeyondLatin1)
{
    const struct {
        const char *written, *read;
        bool same;
    } rows[] = {
        {"Société", "SOCIÉTÉ", true},
        {"Œuvre", "œUVRE", true},
        {"µ", "Μ", true},           // the micro sign folds to the Greek letter
        {"\u212A", "k", true},      // Kelvin sign
        {"Äb€x", "äB€X", true},     // a code point beyond Latin-1 after folded letters
        {"Äb€x", "äB€Y", false},
        {"ab", "abc", false},
        {"Straße", "STRASSE", false}, // no full folding
    };
    for (const auto &row : rows) {
        TMemIniFile ini;
        // The name serves as both section and key, so each row tests the two lookups at once.
        ini.WriteString(QString::fromUtf8(row.written), QString::fromUtf8(row.written), "v");
        const QString read = QString::fromUtf8(row.read);
        EXPECT_EQ(ini.ReadString(read, read, "dflt"), row.same ? "v" : "dflt") << row.written << " / " << row.read;
        EXPECT_EQ(ini.SectionExists(read), row.same) << row.read;
        // Deletion must follow the same matching as reading: the key is gone when the names match
        // and untouched when they don't.
        ini.DeleteKey(read, read);
        EXPECT_EQ(ini.ValueExists(QString::fromUtf8(row.written), QString::fromUtf8(row.written)), !row.same);
    }
}

TEST(MemIniFile, BinaryValuesAreHexPairs)
{
    TMemIniFile ini;
    // The length is given because the first byte is zero and would otherwise end the text.
    TMemoryStream source(QByteArray("\x00\x0A\xFF", 3));
    // Writing starts at the stream's position, so the first byte is left out and 0AFF results.
    source.SetPosition(1);
    ini.WriteBinaryStream("S", "b", source);
    EXPECT_EQ(ini.ReadString("S", "b", ""), "0AFF");

    // Decoding stops at the first pair that is not hexadecimal: 0a and 1b are read, ZZ ends it and
    // the valid 33 after it is not reached.
    ini.WriteString("S", "partial", "0a1bZZ33");
    TMemoryStream target(QByteArray("xy"));
    target.SetPosition(2);
    // The result is the number of bytes decoded. They go in at the current position, after "xy",
    // and the position is then back at 2, ready to read them.
    EXPECT_EQ(ini.ReadBinaryStream("S", "partial", target), 2);
    EXPECT_EQ(target.Position(), 2);
    EXPECT_EQ(target.Memory(), QByteArray("xy\x0A\x1B"));
    EXPECT_EQ(ini.ReadBinaryStream("S", "absent", target), 0);
    EXPECT_EQ(target.Size(), 4);
}

TEST(MemIniFile, FileRoundTripKeepsTheEncoding)
{
    const QString path = Sandbox("doc.ini");
    {
        TMemIniFile ini(path); // missing: empty
        ini.WriteString("Société", "Clé", "Été €");
        ini.UpdateFile();
    }
    // A new file is written in one byte per character, with 0x80 for the euro sign as in
    // Windows-1252.
    EXPECT_EQ(ReadWholeFile(path), QByteArray("[Soci\xE9t\xE9]\r\nCl\xE9=\xC9t\xE9 \x80\r\n\r\n"));

    // The encoding found on loading is kept for UpdateFile; the single-byte one could not hold the
    // Japanese text added below.
    Put(path, EncodeText("[S]\nk=é\n", TEncoding::UTF8, true));
    TMemIniFile ini(path);
    EXPECT_EQ(ini.Encoding(), TEncoding::UTF8);
    EXPECT_EQ(ini.ReadString("s", "K", ""), "é");
    ini.WriteString("S", "j", "日本");
    ini.UpdateFile();
    EXPECT_EQ(ReadWholeFile(path), EncodeText("[S]\r\nk=é\r\nj=日本\r\n\r\n", TEncoding::UTF8, true));

    // With true the contents are loaded again from the new name. No such file exists, so the old
    // section must be gone.
    ini.Rename(Sandbox("absent.ini"), true);
    EXPECT_FALSE(ini.SectionExists("S"));
}

TEST(IniFile, ReadsByTheProfileRules)
{
    const QString path = Sandbox("profile.ini");
    // Covers lines before a section, a commented-out key, blanks around key and value, and a
    // repeated section, whose keys stay hidden. Quotes come off only as a matching pair, so the
    // half-open one stays in the value.
    Put(path, "; header comment\r\n"
              "top=ignored\r\n"
              "[Repertoire]\r\n"
              "  Application =  \"C:\\Data\\App.ini\"  \r\n"
              ";Debug=1\r\n"
              "Single='quoted'\r\n"
              "Half=\"open\r\n"
              "no equals here\r\n"
              "Empty=\r\n"
              "[REPERTOIRE]\r\n"
              "Application=second\r\n"
              "Later=hidden\r\n");
    TIniFile ini(path);
    const struct {
        const char *section, *key, *value;
    } rows[] = {
        {"repertoire", "APPLICATION", "C:\\Data\\App.ini"},
        {"Repertoire", "Single", "quoted"},
        {"Repertoire", "Half", "\"open"},
        {"Repertoire", "Debug", "dflt"},
        {"Repertoire", "no equals here", "dflt"},
        {"Repertoire", "Empty", ""},
        {"Repertoire", "Later", "dflt"},
        {"", "top", "dflt"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(ini.ReadString(row.section, row.key, "dflt"), row.value) << row.key;

    TStringList list;
    ini.ReadSections(list);
    EXPECT_EQ(list.ToStringList(), (QStringList{"Repertoire"}));
    ini.ReadSectionValues("Repertoire", list);
    EXPECT_EQ(list.ToStringList(), (QStringList{"Application=C:\\Data\\App.ini", "Single=quoted", "Half=\"open", "Empty="}));
    EXPECT_TRUE(ini.ValueExists("Repertoire", "empty"));

    // Every read goes back to the disk.
    Put(path, "[Param]\nDebug=0x1\n");
    EXPECT_EQ(ini.ReadInteger("Param", "Debug", 0), 1);
    // With the file gone the default returns, which a cached value would not allow.
    QFile::remove(path);
    EXPECT_EQ(ini.ReadInteger("Param", "Debug", 0), 0);
}

TEST(IniFile, WritesKeepTheRestOfTheFile)
{
    const QString path = Sandbox("write.ini");
    Put(path, "; keep me\r\n[A]\r\nx = 1\r\n\r\n[B]\r\ny=2\r\n");
    TIniFile ini(path);
    // The whole line is rewritten, so the blanks in "x = 1" go and the caller's X is taken.
    ini.WriteString("a", "X", "10");
    ini.WriteString("A", "new", "v");
    ini.WriteString("C", "z", "3");
    ini.DeleteKey("B", "y");
    ini.WriteBool("B", "flag", true);
    // The new key goes before the blank line that ends [A], and a blank line is put ahead of the
    // added [C]. Unlike TMemIniFile, none follows the last section.
    EXPECT_EQ(ReadWholeFile(path), "; keep me\r\n[A]\r\nX=10\r\nnew=v\r\n\r\n[B]\r\nflag=1\r\n\r\n[C]\r\nz=3\r\n");
    ini.EraseSection("b");
    EXPECT_FALSE(ini.SectionExists("B"));
    EXPECT_EQ(ini.ReadString("C", "z", ""), "3");

    TIniFile fresh(Sandbox("fresh.ini"));
    fresh.WriteString("S", "k", "é");
    EXPECT_EQ(ReadWholeFile(fresh.FileName()), "[S]\r\nk=\xE9\r\n");

    // A Unicode profile stays Unicode.
    TIniFile unicode(Sandbox("unicode.ini"));
    // The object exists before its file does; this works because reads go to the disk when asked.
    Put(unicode.FileName(), EncodeText("[S]\r\nk=日本\r\n", TEncoding::Unicode, true));
    EXPECT_EQ(unicode.ReadString("s", "K", ""), "日本");
    unicode.WriteString("S", "j", "é");
    EXPECT_EQ(ReadWholeFile(unicode.FileName()), EncodeText("[S]\r\nk=日本\r\nj=é\r\n", TEncoding::Unicode, true));

    TIniFile nowhere(Sandbox("no/such/folder.ini"));
    // Caught by hand, not with a throw macro, so that the message can be compared too.
    try {
        nowhere.WriteString("S", "k", "v");
        ADD_FAILURE() << "no error";
    } catch (const EIniFileException &e) {
        EXPECT_EQ(e.Message(), "Impossible d'écrire dans " + nowhere.FileName());
    }
}
