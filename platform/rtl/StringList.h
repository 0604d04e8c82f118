#pragma once
// String lists: the abstract TStrings (text, delimited text, name=value pairs, files)
// and TStringList (optional sorting, duplicate rules, attached objects, change events).
#include "platform/rtl/Codec.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace rtl {

class TStream;

// Compares the way the runtime's AnsiCompareText / AnsiCompareStr did: by the user's
// (French) collation, so accented letters sort beside their base letter. Strings that
// differ only in case are equal for the case-blind form; the order is total.
int AnsiCompareText(const QString &a, const QString &b);
int AnsiCompareStr(const QString &a, const QString &b);
bool AnsiSameText(const QString &a, const QString &b);

// Calls `line` for each line of `text`: lines end at CR, LF or CR LF, and a final line
// break adds no empty line (the rule of TStrings::SetText).
template <class F>
void ForEachTextLine(QStringView text, F &&line)
{
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        line(text.sliced(start, end - start));
        if (end < n && text[end] == u'\r')
            ++end;
        if (end < n && text[end] == u'\n')
            ++end;
        start = end;
    }
}

class TStrings {
public:
    using TNotifyEvent = std::function<void(TStrings &sender)>;

    virtual ~TStrings() = default;

    virtual int Count() const = 0;
    virtual QString Get(int index) const = 0;
    virtual void Put(int index, const QString &s);
    virtual void *GetObject(int index) const;
    virtual void PutObject(int index, void *object);
    virtual int Add(const QString &s);
    virtual int AddObject(const QString &s, void *object);
    virtual void Insert(int index, const QString &s) = 0;
    virtual void InsertObject(int index, const QString &s, void *object);
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    virtual void Exchange(int index1, int index2);
    virtual void Move(int curIndex, int newIndex);
    virtual int IndexOf(const QString &s) const;
    int IndexOfName(const QString &name) const;
    int IndexOfObject(const void *object) const;

    QString Strings(int index) const { return Get(index); }
    void SetStrings(int index, const QString &s) { Put(index, s); }
    QString operator[](int index) const { return Get(index); }
    void *Objects(int index) const { return GetObject(index); }
    void SetObjects(int index, void *object) { PutObject(index, object); }

    // Name=value pairs, split at the first NameValueSeparator.
    QString Names(int index) const;
    QString Values(const QString &name) const;
    // An empty value deletes the pair, as the runtime did.
    void SetValues(const QString &name, const QString &value);
    QString ValueFromIndex(int index) const;
    void SetValueFromIndex(int index, const QString &value);

    QChar NameValueSeparator = u'=';
    QChar Delimiter = u',';
    QChar QuoteChar = u'"';
    // When false, blanks and control characters also separate items and are quoted.
    bool StrictDelimiter = false;
    QString LineBreak = QStringLiteral("\r\n");

    // Every string followed by LineBreak. Setting splits at CR, LF or CR LF; a final
    // line break adds no empty string.
    QString Text() const;
    void SetText(const QString &text);
    QString CommaText() const;
    void SetCommaText(const QString &text);
    QString DelimitedText() const;
    void SetDelimitedText(const QString &text);

    QStringList ToStringList() const;
    void AddStrings(const QStringList &strings);
    void AddStrings(const TStrings &strings);
    virtual void Assign(const TStrings &source);
    bool Equals(const TStrings &other) const;

    // Change notifications are held while an update is open and sent once at its end.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return fUpdateCount; }

    // Loading decodes by the byte-order mark (ANSI without one) unless an encoding is
    // given, and remembers the encoding, which saving without one then reuses. Saving
    // writes a byte-order mark for UTF encodings when WriteBOM is true; files are
    // replaced safely.
    void LoadFromFile(const QString &fileName, std::optional<TEncoding> encoding = std::nullopt);
    void LoadFromStream(TStream &stream, std::optional<TEncoding> encoding = std::nullopt);
    void SaveToFile(const QString &fileName, std::optional<TEncoding> encoding = std::nullopt) const;
    void SaveToStream(TStream &stream, std::optional<TEncoding> encoding = std::nullopt) const;
    TEncoding Encoding() const { return fEncoding; }
    bool WriteBOM = true;

protected:
    virtual void SetUpdateState(bool updating) {}
    virtual int CompareStrings(const QString &a, const QString &b) const { return AnsiCompareText(a, b); }
    [[noreturn]] void Error(const QString &format, int index) const;
    void CheckIndex(int index, int limit) const;

private:
    QString JoinDelimited(QChar delimiter, QChar quoteChar, bool strict) const;
    void SplitDelimited(const QString &text, QChar delimiter, QChar quoteChar, bool strict);

    int fUpdateCount = 0;
    TEncoding fEncoding = TEncoding::ANSI;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList : public TStrings {
public:
    using TStringListSortCompare = std::function<int(TStringList &list, int index1, int index2)>;

    TStringList() = default;
    explicit TStringList(const QStringList &strings) { AddStrings(strings); }
    TStringList(const TStringList &other) : TStrings() { Assign(other); }
    TStringList &operator=(const TStringList &other)
    {
        Assign(other);
        return *this;
    }

    int Count() const override { return int(fItems.size()); }
    QString Get(int index) const override;
    void Put(int index, const QString &s) override;
    void *GetObject(int index) const override;
    void PutObject(int index, void *object) override;
    int Add(const QString &s) override { return AddObject(s, nullptr); }
    int AddObject(const QString &s, void *object) override;
    void Insert(int index, const QString &s) override { InsertObject(index, s, nullptr); }
    void InsertObject(int index, const QString &s, void *object) override;
    void Delete(int index) override;
    void Clear() override;
    void Exchange(int index1, int index2) override;
    void Move(int curIndex, int newIndex) override;
    int IndexOf(const QString &s) const override;
    void Assign(const TStrings &source) override;

    // Binary search of a sorted list: true when found; `index` gets the match (the
    // first of equal strings when duplicates are accepted) or the insertion point.
    bool Find(const QString &s, int &index) const;
    virtual void Sort();
    void CustomSort(const TStringListSortCompare &compare);

    bool Sorted() const { return fSorted; }
    void SetSorted(bool sorted);
    TDuplicates Duplicates = dupIgnore;
    bool CaseSensitive() const { return fCaseSensitive; }
    void SetCaseSensitive(bool caseSensitive);

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    void SetUpdateState(bool updating) override;
    int CompareStrings(const QString &a, const QString &b) const override;
    virtual void Changed();
    virtual void Changing();

private:
    struct Item {
        QString string;
        void *object = nullptr;
    };
    void InsertItem(int index, const QString &s, void *object);

    QList<Item> fItems;
    bool fSorted = false;
    bool fCaseSensitive = false;
};

} // namespace rtl
