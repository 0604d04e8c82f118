/*
 * Turns file bytes into QString and back for Windows-1252, UTF-8 and both UTF-16 byte orders. The
 * single-byte tables are built at compile time, each from the one before: kHigh fills the middle
 * of kDecode, and kEncode is kDecode inverted, so a change to kHigh reaches both directions.
 * DecodeText settles the encoding with DetectBOM and hands the untouched bytes to DecodeAs, which
 * matches the mark again to drop it. EncodeText works the other way, the mark first and then the
 * body.
 */
#include "platform/rtl/Codec.h"

#include <array>

namespace rtl {

namespace {

// 0x80..0x9F; the undefined bytes map to their own C1 code points.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr std::array<char16_t, 256> kDecode = [] {
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[b] = (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : char16_t(b);
    return table;
}();

// The byte of every UTF-16 code unit; 0 where the code page has none (U+0000, the one
// unit whose byte is 0, never reaches the table).
constexpr std::array<unsigned char, 0x10000> kEncode = [] {
    // Zero marks a unit without a byte, so the fill starts from zeros and skips byte 0. The
    // decoded values are all distinct, so no entry is overwritten: byte 0x80 decodes to 0x20AC,
    // hence entry 0x20AC holds 0x80.
    std::array<unsigned char, 0x10000> table{};
    for (int b = 1; b < 256; ++b)
        table[kDecode[b]] = static_cast<unsigned char>(b);
    return table;
}();

constexpr bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

QString DecodeUtf16(const char *data, qsizetype size, bool bigEndian)
{
    // A trailing odd byte is dropped: 5 bytes give 2 units, and the loop stops after i = 2.
    QString text(size / 2, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    const auto *in = reinterpret_cast<const unsigned char *>(data);
    for (qsizetype i = 0; i + 1 < size; i += 2)
        out[i / 2] = bigEndian ? char16_t(in[i] << 8 | in[i + 1]) : char16_t(in[i + 1] << 8 | in[i]);
    return text;
}

QByteArray EncodeUtf16(const QString &text, bool bigEndian)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        bytes[2 * i] = char(bigEndian ? u >> 8 : u & 0xFF);
        bytes[2 * i + 1] = char(bigEndian ? u & 0xFF : u >> 8);
    }
    return bytes;
}

} // namespace

int AnsiByteOf(char16_t unit)
{
    // U+0000 has byte 0, which in kEncode means no byte, so it is answered before the lookup.
    if (unit == 0)
        return 0;
    const unsigned char b = kEncode[unit];
    return b ? b : -1;
}

QByteArray AnsiEncode(const QString &text)
{
    const qsizetype size = text.size();
    const char16_t *in = reinterpret_cast<const char16_t *>(text.constData());
    // Each unit gives at most one byte, so the unit count is enough room; replaced pairs give
    // fewer and the tail is cut at the end.
    QByteArray bytes(size, Qt::Uninitialized);
    char *out = bytes.data();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = in[i];
        // This branch also keeps U+0000 from the table, where its 0 would turn it into '?'.
        if (u < 0x80) {
            *out++ = char(u);
            continue;
        }
        unsigned char b = kEncode[u];
        if (b == 0) {
            b = '?';
            if (IsHighSurrogate(u) && i + 1 < size && IsLowSurrogate(in[i + 1]))
                ++i; // one mark for the whole pair
        }
        *out++ = char(b);
    }
    bytes.truncate(out - bytes.constData());
    return bytes;
}

QString AnsiDecode(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.constData());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = kDecode[in[i]];
    return text;
}

QByteArray Preamble(TEncoding encoding)
{
    switch (encoding) {
    case TEncoding::UTF8: return QByteArray("\xEF\xBB\xBF", 3);
    case TEncoding::Unicode: return QByteArray("\xFF\xFE", 2);
    case TEncoding::BigEndianUnicode: return QByteArray("\xFE\xFF", 2);
    case TEncoding::ANSI: break;
    }
    return {};
}

bool DetectBOM(const QByteArray &bytes, TEncoding *encoding, int *bomLength)
{
    // No mark is the start of another, so the order of the trials does not affect the answer.
    for (TEncoding e : {TEncoding::UTF8, TEncoding::Unicode, TEncoding::BigEndianUnicode}) {
        const QByteArray bom = Preamble(e);
        if (bytes.startsWith(bom)) {
            if (encoding)
                *encoding = e;
            if (bomLength)
                *bomLength = int(bom.size());
            return true;
        }
    }
    // `encoding` keeps the caller's value when no mark is found; DecodeText relies on this for its
    // default.
    if (bomLength)
        *bomLength = 0;
    return false;
}

QString DecodeAs(const QByteArray &bytes, TEncoding encoding)
{
    const QByteArray bom = Preamble(encoding);
    // Only the mark of the requested encoding is skipped; another encoding's mark stays in the
    // data and is decoded with it.
    const qsizetype skip = (!bom.isEmpty() && bytes.startsWith(bom)) ? bom.size() : 0;
    const char *data = bytes.constData() + skip;
    const qsizetype size = bytes.size() - skip;
    switch (encoding) {
    case TEncoding::ANSI: return AnsiDecode(bytes);
    case TEncoding::UTF8: return QString::fromUtf8(data, size);
    case TEncoding::Unicode: return DecodeUtf16(data, size, false);
    case TEncoding::BigEndianUnicode: return DecodeUtf16(data, size, true);
    }
    return {};
}

QString DecodeText(const QByteArray &bytes, TEncoding defaultEncoding, TEncoding *found)
{
    TEncoding encoding = defaultEncoding;
    DetectBOM(bytes, &encoding);
    if (found)
        *found = encoding;
    return DecodeAs(bytes, encoding);
}

QByteArray EncodeText(const QString &text, TEncoding encoding, bool withBOM)
{
    QByteArray bytes = withBOM ? Preamble(encoding) : QByteArray();
    switch (encoding) {
    case TEncoding::ANSI: bytes += AnsiEncode(text); break;
    case TEncoding::UTF8: bytes += text.toUtf8(); break;
    case TEncoding::Unicode: bytes += EncodeUtf16(text, false); break;
    case TEncoding::BigEndianUnicode: bytes += EncodeUtf16(text, true); break;
    }
    return bytes;
}

} // namespace rtl
