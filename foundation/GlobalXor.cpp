/*
 * XORs bytes with a repeating key and can decode the result as UTF-8 text.
 */
#include "foundation/GlobalXor.h"

#include "platform/rtl/Exceptions.h"

QByteArray AppliquerXor(const QByteArray &data, const QByteArray &key)
{
    // Checked first, because a zero key length would make the modulo below undefined.
    if (key.isEmpty())
        throw rtl::EArgumentException(QStringLiteral("La clé ne peut pas être vide."));
    QByteArray result(data.size(), Qt::Uninitialized);
    const qsizetype keyLength = key.size();
    for (qsizetype i = 0; i < data.size(); ++i)
        result[i] = char(data.at(i) ^ key.at(i % keyLength));
    return result;
}

QString DechiffrerXorEnTexte(const QByteArray &data, const QByteArray &key)
{
    return QString::fromUtf8(AppliquerXor(data, key));
}
