// The INI container and the document values read from it: a document's bytes (compressed
// or not, any byte-order mark) loaded as the documents are, every key read by every value
// family, and the text written back loading to the same text.
#include "foundation/GlobalFichierZEL.h"
#include "platform/rtl/Codec.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "tests/fuzz/FuzzInput.h"

#include <array>

namespace {

// Reads one key as every kind of value, whatever its text really holds. The results are ignored:
// the point is that no reader crashes or throws on unsuitable text.
void ReadEveryFamily(TFichierApp &doc, const QString &section, const QString &key)
{
    QString text;
    doc.LireChaineSection(section, key, text, QString());
    doc.LireMemoSection(section, key, text, QString());
    std::int16_t index = 0;
    doc.LireIndex(section, key, index, 0);
    doc.LireOption(section, key, index, 0);
    // Fixed-size targets go through a span, so a reader must stop at its length however many
    // values the text lists.
    std::array<std::int16_t, 4> options{};
    doc.LireOption(section, key, std::span<std::int16_t>(options), -1);
    ArraySmallInt optionList;
    doc.LireOption(key, optionList, -1, 0);
    rtl::Currency amount;
    doc.LireMontant(section, key, amount, rtl::Currency());
    ArrayCurrency amounts;
    doc.LireMontant(section, key, amounts, 3, rtl::Currency(), true);
    double real = 0;
    doc.LireTaux(section, key, real, 0);
    doc.LireNombre(section, key, real, 0);
    std::array<double, 3> reals{};
    doc.LireNombre(section, key, std::span<double>(reals), -1);
    std::int32_t number = 0;
    doc.LireNombre(section, key, number, 0);
    ArrayLongInt numbers;
    doc.LireTabNombre(section, key, numbers, -1);
    doc.LireTemps(section, key, number, 0);
    doc.LireCouleur(section, key, number, 0);
    bool flag = false;
    doc.LireCoche(section, key, flag, false);
    doc.LireEtat(section, key, flag, false);
    ArrayBoolean flags;
    doc.LireCoche(section, key, flags, -1, false);
    rtl::TDateTime date{};
    doc.LireDate(section, key, date, rtl::TDateTime{});
    doc.LireDateTime(section, key, date, rtl::TDateTime{});
    // LireGuid takes no section argument, so the current section has to be set first.
    doc.SetSection(section);
    QUuid guid;
    doc.LireGuid(key, guid);
    // Only a decompression error is an accepted outcome here; any other exception leaves the
    // function and stops the run.
    try {
        doc.LireTexteSection(section, key, text, QString());
    } catch (const EZDecompressionError &) {
    }
    try {
        std::unique_ptr<rtl::TMemoryStream> picture;
        doc.LireDessin(section, key, picture);
    } catch (const EZDecompressionError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Caps inflated data at 1048576 bytes, so that a tiny input cannot use up the memory.
    // libFuzzer calls this once, before the first input.
    DefinirLimiteDecompression(1 << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QByteArray bytes = zelfuzz::Bytes(data, size);
    // 'x' is 0x78, the usual first byte of a zlib stream. Plain text that begins with x takes this
    // path too and is dropped when it does not inflate.
    if (!bytes.isEmpty() && bytes.front() == 'x') {
        rtl::TMemoryStream source(bytes), inflated;
        try {
            DecompresserFlux(source, inflated);
        } catch (const EZDecompressionError &) {
            return 0;
        }
        bytes = inflated.Memory();
    }
    TFichierApp doc;
    doc.SetText(rtl::DecodeText(bytes, rtl::TEncoding::ANSI));
    // Taken before any key is read, so the readers cannot influence the text compared at the end.
    const QString written = doc.Text();
    rtl::TStringList sections, keys;
    doc.ReadSections(sections);
    // The limits keep one input to at most 16 * 32 = 512 calls of ReadEveryFamily.
    for (int s = 0; s < sections.Count() && s < 16; ++s) {
        doc.ReadSection(sections[s], keys);
        for (int k = 0; k < keys.Count() && k < 32; ++k)
            ReadEveryFamily(doc, sections[s], keys[k]);
    }
    // Compares with the written text and not with the input bytes, since the first load may
    // normalise them; from then on the text must stay the same.
    TFichierApp again;
    again.SetText(written);
    zelfuzz::Check(again.Text() == written, "a document's text loads to the same text");
    return 0;
}
