#pragma once
// The JSON document model of the runtime: a value tree whose objects keep their pairs in
// the order of the text (duplicate names included; look-ups find the first), whose numbers
// keep the text they were read from, and whose parser never raises.
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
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

} // namespace rtl
