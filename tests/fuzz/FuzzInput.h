#pragma once
// What the fuzz targets share: the input as bytes and as text, and a check that stops the
// run with a message (libFuzzer keeps the input that made it fail).
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace zelfuzz {

inline QByteArray Bytes(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// UTF-8 as the files and messages come; invalid sequences become replacement characters.
inline QString Text(const std::uint8_t *data, std::size_t size) { return QString::fromUtf8(Bytes(data, size)); }

inline void Check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

} // namespace zelfuzz
