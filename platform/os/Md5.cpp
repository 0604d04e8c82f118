/*
 * Sums data piece by piece with Botan's MD5 and hands the result out as text; construction throws
 * if Botan offers no MD5.
 */
#include "platform/os/Md5.h"

#include <botan/hash.h>

namespace os {

TMd5::TMd5() : fHash(Botan::HashFunction::create_or_throw("MD5")) {}
TMd5::~TMd5() = default;

void TMd5::Update(const char *data, qsizetype size)
{
    fHash->update(reinterpret_cast<const uint8_t *>(data), size_t(size));
}

QString TMd5::HexDigest()
{
    const auto digest = fHash->final();
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest.data()), qsizetype(digest.size())).toHex());
}

} // namespace os
