// The formula evaluator: every failure is an exception, and no infinity or NaN comes out.
#include "foundation/GlobalParser.h"
#include "tests/fuzz/FuzzInput.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString formula = zelfuzz::Text(data, size);
    TPersoParser parser;
    parser.AddConstant(QStringLiteral("TVA"), 20);
    try {
        zelfuzz::Check(std::isfinite(parser.Exec(formula)), "a finite result");
    } catch (const rtl::Exception &) {
    }
    try {
        parser.ExecDetail(formula);
    } catch (const rtl::Exception &) {
    }
    return 0;
}
