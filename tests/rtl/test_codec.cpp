/*
 * Compares the Windows-1252 codec with glibc's iconv, first byte by byte and character by
 * character, then over one text holding every UTF-16 code unit. Small tables then pin down what
 * iconv cannot settle: question marks for unmapped characters, and the choice of a decoding from a
 * byte order mark. The iconv handles are opened and closed inside each helper or test, so the
 * tests share no state.
 */
#include "platform/rtl/Codec.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <iconv.h>

using namespace rtl;

namespace {

// glibc's converter, as the reference for the table: -1 when it refuses the input.
int IconvDecode(unsigned char byte)
{
    // Naming the byte order (UTF-16LE, not UTF-16) keeps iconv from writing a byte order mark
    // ahead of the character, which would take up the first two output bytes.
    iconv_t cd = iconv_open("UTF-16LE", "WINDOWS-1252");
    char in[1] = {char(byte)};
    unsigned char out[4] = {};
    char *ip = in, *op = reinterpret_cast<char *>(out);
    size_t il = 1, ol = sizeof out;
    const size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    // The low byte comes first: 0x80 yields AC 20, which is put together as 0x20AC, the euro sign.
    return r == size_t(-1) ? -1 : out[0] | out[1] << 8;
}

} // namespace

TEST(Codec, TableMatchesGlibcWindows1252)
{
    iconv_t encoder = iconv_open("WINDOWS-1252", "UTF-16LE");
    ASSERT_NE(encoder, iconv_t(-1));
    const QString all = [] {
        QString s(256, Qt::Uninitialized);
        for (int b = 0; b < 256; ++b)
            s[b] = AnsiDecode(QByteArray(1, char(b)))[0];
        return s;
    }();
    int undefined = 0;
    for (int b = 0; b < 256; ++b) {
        const int reference = IconvDecode(static_cast<unsigned char>(b));
        if (reference < 0) {
            // Bytes the code page leaves undefined decode to their C1 control.
            EXPECT_EQ(all[b].unicode(), b);
            ++undefined;
        } else {
            EXPECT_EQ(all[b].unicode(), reference) << b;
        }
    }
    EXPECT_EQ(undefined, 5);

    // Every BMP character: we map it exactly when glibc does, to the same byte.
    for (int u = 1; u < 0x10000; ++u) {
        // Surrogates are halves of a character, so they are left to the next test, where they
        // stand in a text. Zero is left out too and is covered by the round trip of all 256 bytes
        // below.
        if (u >= 0xD800 && u <= 0xDFFF)
            continue;
        const char16_t unit = char16_t(u);
        // The unit's own memory is passed as UTF-16LE, so the comparison relies on a little-endian
        // host.
        char *ip = const_cast<char *>(reinterpret_cast<const char *>(&unit));
        unsigned char out[2] = {};
        char *op = reinterpret_cast<char *>(out);
        size_t il = 2, ol = 2;
        const bool mapped = iconv(encoder, &ip, &il, &op, &ol) != size_t(-1);
        // Null buffers put the converter back in its initial state, so a refused character cannot
        // affect the next one.
        iconv(encoder, nullptr, nullptr, nullptr, nullptr);
        const int ours = AnsiByteOf(unit);
        // These are the five bytes counted above. glibc refuses them, while our codec maps each to
        // itself in both directions; without that, the final round trip would lose them.
        const bool c1Undefined = u == 0x81 || u == 0x8D || u == 0x8F || u == 0x90 || u == 0x9D;
        if (c1Undefined)
            EXPECT_EQ(ours, u);
        else if (mapped)
            EXPECT_EQ(ours, out[0]) << u;
        else
            EXPECT_EQ(ours, -1) << u;
    }
    iconv_close(encoder);

    QByteArray bytes(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        bytes[b] = char(b);
    EXPECT_EQ(AnsiEncode(AnsiDecode(bytes)), bytes);
}

TEST(Codec, EncoderMatchesGlibcOverEveryCodeUnit)
{
    // One text holding every UTF-16 code unit in order, encoded at once.
    QString all(0x10000, Qt::Uninitialized);
    for (int u = 0; u < 0x10000; ++u)
        all[u] = QChar(char16_t(u));
    QByteArray expected;
    iconv_t encoder = iconv_open("WINDOWS-1252", "UTF-16LE");
    ASSERT_NE(encoder, iconv_t(-1));
    for (int u = 0; u < 0x10000; ++u) {
        if (u == 0xD800) {
            // High surrogates each stand alone but the last, which pairs with U+DC00: one
            // mark for the pair, then one for each remaining low surrogate.
            expected += QByteArray(0x3FF + 1 + 0x3FF, '?');
            // The loop's own increment moves on to 0xE000, the first unit after the surrogates.
            u = 0xDFFF;
            continue;
        }
        const char16_t unit = char16_t(u);
        char *ip = const_cast<char *>(reinterpret_cast<const char *>(&unit));
        char out[2] = {};
        char *op = out;
        size_t il = 2, ol = 2;
        const bool mapped = iconv(encoder, &ip, &il, &op, &ol) != size_t(-1);
        iconv(encoder, nullptr, nullptr, nullptr, nullptr);
        const bool c1Undefined = u == 0x81 || u == 0x8D || u == 0x8F || u == 0x90 || u == 0x9D;
        expected += c1Undefined ? char(u) : mapped ? out[0] : '?';
    }
    iconv_close(encoder);
    const QByteArray ours = AnsiEncode(all);
    // Each of the 63,488 other units gives one byte and the surrogates give 2,047 marks, so 65,535
    // bytes are expected. Sizes are compared first because the loop indexes both arrays.
    ASSERT_EQ(ours.size(), expected.size());
    for (qsizetype i = 0; i < ours.size(); ++i)
        ASSERT_EQ(ours[i], expected[i]) << "at " << i;
}

TEST(Codec, UnmappedCharactersBecomeQuestionMarks)
{
    const struct {
        QString text;
        QByteArray bytes;
    } rows[] = {
        {"€uro ŒŸ", "\x80uro \x8C\x9F"},
        {"café", "caf\xE9"},
        {"日本", "??"},
        {QString::fromUtf8("a😀b"), "a?b"}, // one mark for the pair
        {QString(QChar(0xD800)) + "x", "?x"},
        {"Ā", "?"}, // no best fit
        {"", ""},
    };
    for (const auto &row : rows)
        EXPECT_EQ(AnsiEncode(row.text), row.bytes) << row.text.toStdString();
}

TEST(Codec, ByteOrderMarksChooseTheDecoding)
{
    // Rows with zero bytes give an explicit length, since QByteArray would otherwise stop at the
    // first zero. In the five-byte row, FE FF is the mark, 00 E9 the character and the last 00
    // half a unit.
    const struct {
        QByteArray bytes;
        TEncoding fallback;
        TEncoding found;
        QString text;
    } rows[] = {
        {QByteArray("\xEF\xBB\xBF\xC3\xA9", 5), TEncoding::ANSI, TEncoding::UTF8, "é"},
        {QByteArray("\xFF\xFE\xE9\0", 4), TEncoding::ANSI, TEncoding::Unicode, "é"},
        {QByteArray("\xFE\xFF\0\xE9\0", 5), TEncoding::ANSI, TEncoding::BigEndianUnicode, "é"}, // odd byte dropped
        {QByteArray("\xC3\xA9"), TEncoding::ANSI, TEncoding::ANSI, "Ã©"},
        {QByteArray("\xC3\xA9"), TEncoding::UTF8, TEncoding::UTF8, "é"},
        {QByteArray("\xEF\xBB"), TEncoding::ANSI, TEncoding::ANSI, "ï»"}, // a cut mark is no mark
        {QByteArray(), TEncoding::ANSI, TEncoding::ANSI, ""},
    };
    for (const auto &row : rows) {
        // Starts at a value no row expects, so a decoder that forgot to report the encoding would
        // fail.
        TEncoding found = TEncoding(-1);
        EXPECT_EQ(DecodeText(row.bytes, row.fallback, &found), row.text) << row.bytes.toHex().toStdString();
        EXPECT_EQ(found, row.found) << row.bytes.toHex().toStdString();
    }

    for (TEncoding e : {TEncoding::ANSI, TEncoding::UTF8, TEncoding::Unicode, TEncoding::BigEndianUnicode}) {
        const QString text = "Là €";
        const QByteArray marked = EncodeText(text, e, true);
        EXPECT_TRUE(marked.startsWith(Preamble(e)));
        EXPECT_EQ(EncodeText(text, e, false), marked.mid(Preamble(e).size()));
        // No encoding is passed: the mark, or the default fallback where there is none, has to be
        // enough.
        EXPECT_EQ(DecodeText(marked), text);
        EXPECT_EQ(DecodeAs(EncodeText(text, e), e), text);
    }
    EXPECT_EQ(EncodeText("a", TEncoding::Unicode), QByteArray("a\0", 2));
    EXPECT_EQ(EncodeText("a", TEncoding::BigEndianUnicode), QByteArray("\0a", 2));
}
