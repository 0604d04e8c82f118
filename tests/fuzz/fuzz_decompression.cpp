// The zlib stream reader: damaged streams and streams that inflate beyond the bound are
// refused; what it gives back compresses and inflates to itself.
#include "foundation/GlobalFichierZEL.h"
#include "platform/rtl/Streams.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    DefinirLimiteDecompression(1 << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    rtl::TMemoryStream source(zelfuzz::Bytes(data, size)), result;
    try {
        DecompresserFlux(source, result);
    } catch (const EZDecompressionError &) {
        zelfuzz::Check(result.Size() <= LimiteDecompression(), "no more than the bound is written");
        return 0;
    }
    zelfuzz::Check(source.Position() <= source.Size(), "the source is left inside itself");
    rtl::TMemoryStream compressed, again;
    CompresserFlux(result, compressed, 1);
    compressed.SetPosition(0);
    DecompresserFlux(compressed, again);
    zelfuzz::Check(again.Memory() == result.Memory(), "inflated data round-trips");
    return 0;
}
