// The command-line splitter: any text splits, and the arguments joined again split back
// to themselves.
#include "platform/os/CommandLine.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QStringList arguments = os::SplitCommandLine(zelfuzz::Text(data, size));
    zelfuzz::Check(os::SplitCommandLine(os::JoinCommandLine(arguments)) == arguments, "joined arguments split back");
    // Each line of the input as one argument, however it is quoted.
    const QStringList lines = zelfuzz::Text(data, size).split(u'\n');
    zelfuzz::Check(os::SplitCommandLine(os::JoinCommandLine(lines)) == lines, "any argument survives quoting");
    return 0;
}
