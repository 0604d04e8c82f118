// The JSON document model: parsing never crashes, and a parsed document written back
// parses to the same document.
#include "platform/rtl/JsonDom.h"
#include "tests/fuzz/FuzzInput.h"

using rtl::TJSONValue;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = zelfuzz::Bytes(data, size);
    // Invalid UTF-8 becomes U+FFFD in fromUtf8, so the two parses may see different input and may
    // disagree; each result is checked by itself, not against the other.
    const std::optional<TJSONValue> fromBytes = TJSONValue::Parse(QByteArrayView(bytes));
    const QString text = QString::fromUtf8(bytes);
    const std::optional<TJSONValue> fromText = TJSONValue::Parse(QStringView(text));
    for (const std::optional<TJSONValue> &doc : {fromBytes, fromText}) {
        if (!doc)
            continue;
        const QString written = doc->ToJSON();
        const std::optional<TJSONValue> again = TJSONValue::Parse(QStringView(written));
        zelfuzz::Check(again.has_value(), "written JSON parses");
        zelfuzz::Check(*again == *doc, "written JSON gives the same document");
        zelfuzz::Check(again->ToJSON() == written, "writing is stable");
        // Lookups run for faults alone and their results are dropped; the second path is the
        // input's own first 16 UTF-16 units.
        doc->FindValue(u"a.b[0]");
        doc->FindValue(text.left(16));
    }
    return 0;
}
