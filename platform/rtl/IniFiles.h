#pragma once
// INI containers: TMemIniFile holds a whole INI text in memory with the ordering and
// parsing rules the suite's document files depend on; TIniFile reads and writes an INI
// file on disk at each call, with the parsing rules of the Windows profile functions.
// Section and key names are compared without regard to case.
#include "platform/rtl/Codec.h"

#include <QHash>
#include <QList>
#include <QString>

namespace rtl {

class TStream;
class TStrings;

// A section or key name as written, hashed and compared without regard to case, so that
// lookups make no folded copy.
struct TCaseBlindName {
    QString name;
};
bool operator==(const TCaseBlindName &a, const TCaseBlindName &b);
size_t qHash(const TCaseBlindName &key, size_t seed = 0);

class TCustomIniFile {
public:
    explicit TCustomIniFile(const QString &fileName) : fFileName(fileName) {}
    virtual ~TCustomIniFile() = default;

    const QString &FileName() const { return fFileName; }

    virtual QString ReadString(const QString &section, const QString &ident, const QString &defaultValue) = 0;
    virtual void WriteString(const QString &section, const QString &ident, const QString &value) = 0;
    // Decimal, or hexadecimal after "$" or "0x"; anything else (empty included) gives
    // the default.
    virtual int ReadInteger(const QString &section, const QString &ident, int defaultValue);
    virtual void WriteInteger(const QString &section, const QString &ident, int value);
    // An integer read: any non-zero integer is true. Written "1" or "0".
    virtual bool ReadBool(const QString &section, const QString &ident, bool defaultValue);
    virtual void WriteBool(const QString &section, const QString &ident, bool value);
    // Appends to `value` the bytes of the value's hexadecimal pairs, up to the first pair
    // that is not hexadecimal; the stream's position is put back. Returns the count.
    virtual int ReadBinaryStream(const QString &section, const QString &name, TStream &value);
    // The bytes from the stream's position to its end, as upper-case hexadecimal.
    virtual void WriteBinaryStream(const QString &section, const QString &name, TStream &value);

    // The list is emptied first. ReadSection gives the keys, ReadSectionValues the
    // key=value lines of one section, ReadSections the section names, in file order.
    virtual void ReadSection(const QString &section, TStrings &keys) = 0;
    virtual void ReadSections(TStrings &sections) = 0;
    virtual void ReadSectionValues(const QString &section, TStrings &values) = 0;
    virtual bool SectionExists(const QString &section) = 0;
    virtual bool ValueExists(const QString &section, const QString &ident);
    virtual void EraseSection(const QString &section) = 0;
    virtual void DeleteKey(const QString &section, const QString &ident) = 0;
    virtual void UpdateFile() = 0;

protected:
    QString fFileName;
};

// In memory. Sections and keys keep their order; writing an existing key replaces its
// value in place, a new key goes at the end of its section, a new section at the end.
// Loading (SetStrings, the constructor, Rename with reload): lines are trimmed; empty
// lines, ';' lines and lines before the first section are skipped; a repeated section's
// lines are ignored; "key = value" is split at the first "="; a line without "=" is kept
// and written back but reads as no key.
class TMemIniFile : public TCustomIniFile {
public:
    // Reads the file when it exists (by its byte-order mark, else `encoding`).
    explicit TMemIniFile(const QString &fileName = QString(), TEncoding encoding = TEncoding::ANSI);

    QString ReadString(const QString &section, const QString &ident, const QString &defaultValue) override;
    void WriteString(const QString &section, const QString &ident, const QString &value) override;
    void ReadSection(const QString &section, TStrings &keys) override;
    void ReadSections(TStrings &sections) override;
    void ReadSectionValues(const QString &section, TStrings &values) override;
    // True for a section present in the text, even when it holds no key.
    bool SectionExists(const QString &section) override;
    bool ValueExists(const QString &section, const QString &ident) override;
    void EraseSection(const QString &section) override;
    void DeleteKey(const QString &section, const QString &ident) override;
    // Writes GetStrings to FileName in Encoding (a byte-order mark for UTF encodings),
    // replacing the file safely. Does nothing without a file name.
    void UpdateFile() override;

    void Clear();
    // Each section as "[name]", its lines, then an empty line.
    void GetStrings(TStrings &list) const;
    void SetStrings(const TStrings &list);
    QString Text() const; // GetStrings joined, every line ending with CR LF
    void SetText(const QString &text);
    // Changes the file name; reloads from the new file (emptied when it is missing).
    void Rename(const QString &fileName, bool reload);

    TEncoding Encoding() const { return fEncoding; }
    void SetEncoding(TEncoding encoding) { fEncoding = encoding; }

private:
    // Removals leave erased entries that the next compaction drops, once they are half
    // of their list: deleting every key or section one by one stays linear.
    struct Line {
        QString key;   // for a line without "=", the whole line
        QString value;
        bool hasValue = true;
        bool erased = false;
        int next = -1; // the next line repeating this key
    };
    struct Section {
        QString name;
        QList<Line> lines;
        QHash<TCaseBlindName, int> index; // key -> first line with that key
        int erasedLines = 0;
        bool erased = false;
        void Reindex();
        void RemoveLine(QHash<TCaseBlindName, int>::iterator found); // `found` in `index`
        void Compact();
    };
    Section *Find(const QString &section);
    const Line *FindLine(const QString &section, const QString &ident);
    void LoadFile();
    void SetLines(const QStringList &lines);
    void AddLine(QStringView raw, Section *&current);

    QList<Section> fSections;
    QHash<TCaseBlindName, int> fIndex; // section name -> position
    int fErasedSections = 0;
    TEncoding fEncoding;
};

// On disk: every read parses the file afresh and every write rewrites it at once
// (through a safely replaced file; other lines, comments included, are kept). Reading
// follows the Windows profile rules: lines and names trimmed, ';' lines are comments,
// lines without "=" ignored, a value between matching quotes ("..." or '...') loses
// them, the first of repeated sections or keys counts. A missing file reads as empty.
// A write that cannot be made raises EIniFileException.
class TIniFile : public TCustomIniFile {
public:
    explicit TIniFile(const QString &fileName) : TCustomIniFile(fileName) {}

    QString ReadString(const QString &section, const QString &ident, const QString &defaultValue) override;
    void WriteString(const QString &section, const QString &ident, const QString &value) override;
    void ReadSection(const QString &section, TStrings &keys) override;
    void ReadSections(TStrings &sections) override;
    void ReadSectionValues(const QString &section, TStrings &values) override;
    bool SectionExists(const QString &section) override;
    void EraseSection(const QString &section) override;
    void DeleteKey(const QString &section, const QString &ident) override;
    void UpdateFile() override {}
};

} // namespace rtl
