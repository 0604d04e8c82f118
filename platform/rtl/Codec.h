#pragma once
// Text encodings of the files the suite shares: the "ANSI code page" (Windows-1252, with
// our own table so that no system locale is involved), UTF-8 and UTF-16 in both byte
// orders, with their byte-order marks.
#include <QByteArray>
#include <QString>

namespace rtl {

enum class TEncoding {
    ANSI,             // Windows-1252, never with a byte-order mark
    UTF8,
    Unicode,          // UTF-16 little endian
    BigEndianUnicode, // UTF-16 big endian
};

// Windows-1252. Characters the code page lacks become '?' (one per code point, a
// surrogate pair included); the five bytes the code page leaves undefined decode to
// the C1 control of the same value and encode back to that byte, so any byte sequence
// survives a decode/encode round trip.
QByteArray AnsiEncode(const QString &text);
QString AnsiDecode(const QByteArray &bytes);
// The Windows-1252 byte of one UTF-16 code unit, or -1 when the code page lacks it.
int AnsiByteOf(char16_t unit);

// The byte-order mark of an encoding (empty for ANSI).
QByteArray Preamble(TEncoding encoding);

// The encoding whose byte-order mark starts `bytes`; false when none does.
// `bomLength` receives the mark's length (0 when none).
bool DetectBOM(const QByteArray &bytes, TEncoding *encoding, int *bomLength = nullptr);

// Decodes a file's bytes: a byte-order mark selects its encoding and is dropped,
// otherwise `defaultEncoding` applies. `found` receives the encoding used.
QString DecodeText(const QByteArray &bytes, TEncoding defaultEncoding = TEncoding::ANSI,
                   TEncoding *found = nullptr);

// Decodes bytes known to be in `encoding`; a byte-order mark of that encoding at the
// start is dropped.
QString DecodeAs(const QByteArray &bytes, TEncoding encoding);

// Encodes text, preceded by the encoding's byte-order mark when `withBOM` is true.
QByteArray EncodeText(const QString &text, TEncoding encoding, bool withBOM = false);

} // namespace rtl
