// The grid's tab-separated clipboard text: any text reads without a fault into lines that
// are never empty, and the lines read, written back with the grid's quoting, read again
// as the same lines (a line of one empty field excepted: written, it is an empty line,
// which a paste skips).
#include "richcontrols/Didar.ZELGrid.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

QString Write(const std::vector<QStringList> &lines)
{
    QString text;
    for (const QStringList &fields : lines) {
        for (qsizetype k = 0; k < fields.size(); ++k) {
            if (k > 0)
                text += u'\t';
            text += TZELGrid::QuoteClipboardField(fields[k]);
        }
        text += QStringLiteral("\r\n");
    }
    return text;
}

void RoundTrip(const QString &text)
{
    std::vector<QStringList> lines = TZELGrid::ParseClipboardText(text);
    qsizetype fields = 0;
    for (const QStringList &line : lines) {
        zelfuzz::Check(!line.isEmpty(), "a line has at least one field");
        fields += line.size();
    }
    zelfuzz::Check(fields <= text.size() + 1, "no more fields than characters");
    std::erase_if(lines, [](const QStringList &line) { return line.size() == 1 && line.front().isEmpty(); });
    zelfuzz::Check(TZELGrid::ParseClipboardText(Write(lines)) == lines, "written lines read back the same");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    RoundTrip(zelfuzz::Text(data, size));
    return 0;
}
