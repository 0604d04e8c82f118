#pragma once
// The JSON document model of the runtime: a value tree whose objects keep their pairs in
// the order of the text (duplicate names included; look-ups find the first), whose numbers
// keep the text they were read from, and whose parser never raises.
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace rtl {

enum class TJSONKind : std::uint8_t { Null, False, True, Number, String, Array, Object };

class TJSONValue {
public:
    // Nesting deeper than this is refused by the parser rather than risk the stack.
    static constexpr int DefaultMaxDepth = 512;

    TJSONValue() = default; // null
    static TJSONValue Null() { return TJSONValue(); }
    static TJSONValue Bool(bool value) { return TJSONValue(value ? TJSONKind::True : TJSONKind::False); }
    // `text` must be a JSON number; it is written back exactly.
    static TJSONValue Number(QString text);
    static TJSONValue Number(int value) { return Number(qint64(value)); }
    static TJSONValue Number(qint64 value);
    static TJSONValue Number(quint64 value);
    static TJSONValue String(QString text);
    static TJSONValue Array() { return TJSONValue(TJSONKind::Array); }
    static TJSONValue Object() { return TJSONValue(TJSONKind::Object); }

    // Parses one JSON text (surrounding white space allowed); no value when the text is
    // not JSON or nests deeper than `maxDepth`. The bytes overload takes strict UTF-8.
    static std::optional<TJSONValue> Parse(QStringView text, int maxDepth = DefaultMaxDepth);
    static std::optional<TJSONValue> Parse(QByteArrayView utf8, int maxDepth = DefaultMaxDepth);

    TJSONKind Kind() const { return fKind; }
    bool IsNull() const { return fKind == TJSONKind::Null; }
    bool IsBool() const { return fKind == TJSONKind::True || fKind == TJSONKind::False; }
    bool IsTrue() const { return fKind == TJSONKind::True; }
    bool IsNumber() const { return fKind == TJSONKind::Number; }
    bool IsString() const { return fKind == TJSONKind::String; }
    bool IsArray() const { return fKind == TJSONKind::Array; }
    bool IsObject() const { return fKind == TJSONKind::Object; }

    // The content of a string (unescaped) or the text of a number as received.
    const QString &Text() const { return fText; }
    // The value as text: string content, number text, "true", "false", "null"; empty for
    // an object or an array.
    QString Value() const;

    // Elements of an array, or pair values of an object, in order.
    int Count() const { return int(fItems.size()); }
    const TJSONValue &Item(int index) const { return fItems[std::size_t(index)]; }
    TJSONValue &Item(int index) { return fItems[std::size_t(index)]; }
    // Name of the pair at `index` of an object.
    const QString &Name(int index) const { return fNames[std::size_t(index)]; }

    // Appends to an array; returns the stored element.
    TJSONValue &Add(TJSONValue value);
    // Appends a pair to an object (an existing pair of that name stays); returns its value.
    TJSONValue &AddPair(QString name, TJSONValue value);
    void Reserve(int count);

    // The first pair of that name (exact), or nothing.
    const TJSONValue *Get(QStringView name) const;
    // Member names separated by ".", "[n]" for element n of an array; the empty path gives
    // this value. Nothing when the path cannot be followed to its end.
    const TJSONValue *FindValue(QStringView path) const;

    // Compact text: no white space; '"', '\\', \b \t \n \f \r escaped, any other character
    // below 32 or above 127 as \u and four upper-case hexadecimal digits; '/' as is.
    QString ToJSON() const;
    void WriteTo(QString &out) const;

    friend bool operator==(const TJSONValue &a, const TJSONValue &b);

private:
    explicit TJSONValue(TJSONKind kind) : fKind(kind) {}
    friend class TJSONParser;

    TJSONKind fKind = TJSONKind::Null;
    QString fText;
    std::vector<TJSONValue> fItems;
    std::vector<QString> fNames;
};

// Appends `text` to `out` as a JSON string with the escapes of `ToJSON`.
void WriteJSONString(QString &out, QStringView text);

// Compact JSON text written as it goes, with the escapes of `ToJSON`, at the end of a
// string: no document is built. Commas and colons are placed by the writer; the caller
// keeps the calls balanced (a value after each `Key`, an end after each begin). The string
// holds spare room until `Finish` (or the destructor) and is not to be touched before.
class TJSONWriter {
public:
    explicit TJSONWriter(QString &out);
    ~TJSONWriter() { Finish(); }
    TJSONWriter(const TJSONWriter &) = delete;
    TJSONWriter &operator=(const TJSONWriter &) = delete;

    void Null() { Literal(u"null", 4); }
    void Bool(bool value) { value ? Literal(u"true", 4) : Literal(u"false", 5); }
    // `text` must be a JSON number.
    void Number(QStringView text);
    void Number(qint64 value);
    void Number(quint64 value);
    void String(QStringView text);
    void BeginArray() { Open(u'['); }
    void EndArray() { Close(u']'); }
    void BeginObject() { Open(u'{'); }
    void EndObject() { Close(u'}'); }
    // The name of the next pair of the open object.
    void Key(QStringView name);
    void Value(const TJSONValue &value);
    // Gives the string its written length.
    void Finish();

private:
    // Room for `count` more code units at the write position.
    char16_t *Room(qsizetype count)
    {
        if (fEnd - fPos < count)
            Grow(count);
        return fPos;
    }
    void Grow(qsizetype count);
    char16_t *Separate(char16_t *p)
    {
        if (fComma)
            *p++ = u',';
        return p;
    }
    void Literal(const char16_t *word, qsizetype length);
    void Open(char16_t bracket);
    void Close(char16_t bracket);

    QString &fOut;
    // The string's units while writing (its size then is its room); null before the
    // first write and after `Finish`.
    char16_t *fData = nullptr;
    char16_t *fPos = nullptr;
    char16_t *fEnd = nullptr;
    bool fComma = false; // a value precedes in the open container
};

// Builds a document from the calls of `TJSONWriter`, for callers that write both ways.
class TJSONBuilder {
public:
    void Null() { Put(TJSONValue()); }
    void Bool(bool value) { Put(TJSONValue::Bool(value)); }
    void Number(QStringView text) { Put(TJSONValue::Number(text.toString())); }
    void Number(qint64 value) { Put(TJSONValue::Number(value)); }
    void Number(quint64 value) { Put(TJSONValue::Number(value)); }
    void String(QString text) { Put(TJSONValue::String(std::move(text))); }
    void String(QStringView text) { String(text.toString()); }
    void BeginArray() { fOpen.push_back(&Put(TJSONValue::Array())); }
    void EndArray() { fOpen.pop_back(); }
    void BeginObject() { fOpen.push_back(&Put(TJSONValue::Object())); }
    void EndObject() { fOpen.pop_back(); }
    void Key(const QString &name) { fKey = name; }
    void Value(const TJSONValue &value) { Put(value); }
    // The value built; nothing when no call wrote one.
    std::optional<TJSONValue> Take() { return std::exchange(fRoot, std::nullopt); }

private:
    TJSONValue &Put(TJSONValue value);

    std::optional<TJSONValue> fRoot;
    // The containers being filled, innermost last: only the innermost grows, so the
    // addresses of the others hold.
    std::vector<TJSONValue *> fOpen;
    QString fKey;
};

} // namespace rtl
