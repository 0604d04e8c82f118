// The text format of display and footer formats: whatever the format and however few the
// arguments, it never crashes, raises or reads past them, and its result stays bounded.
#include "platform/rtl/Format.h"
#include "tests/fuzz/FuzzInput.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses how many of the mixed arguments are given.
    const std::vector<rtl::TFormatArg> all = {12, -3.5, "texte", 7, 1e300, -2147483648LL};
    const std::size_t given = data[0] % (all.size() + 1);
    const QString format = QString::fromUtf8(zelfuzz::Bytes(data + 1, size - 1));
    const std::span<const rtl::TFormatArg> args(all.data(), given);
    const QString text = rtl::Format(format, args, rtl::TFormatSettings::French());
    // Each directive adds at most one capped width or a 330-digit float text.
    zelfuzz::Check(text.size() <= (format.size() + 1) * (rtl::FormatMaxWidth + 400), "bounded result");
    return 0;
}
