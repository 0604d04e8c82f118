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

QString DecodeUtf16(const char *data, qsizetype size, bool bigEndian)
{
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
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return unit;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == unit)
            return 0x80 + i;
    return -1;
}

QByteArray AnsiEncode(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            bytes.append('?');
            ++i;
            continue;
        }
        const int b = AnsiByteOf(c.unicode());
        bytes.append(b < 0 ? '?' : char(b));
    }
    return bytes;
}

QString AnsiDecode(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : char16_t(b);
    }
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
    if (bomLength)
        *bomLength = 0;
    return false;
}

QString DecodeAs(const QByteArray &bytes, TEncoding encoding)
{
    const QByteArray bom = Preamble(encoding);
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
