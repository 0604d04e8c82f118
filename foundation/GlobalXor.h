#pragma once
// XOR of bytes with a repeated key; applying it twice with the same key gives the data
// back.
#include <QByteArray>
#include <QString>

// Byte i of the result is byte i of `data` XOR byte (i mod key length) of `key`.
// EArgumentException "La clé ne peut pas être vide." for an empty key, even with no data.
QByteArray AppliquerXor(const QByteArray &data, const QByteArray &key);

// AppliquerXor, then the bytes read as UTF-8 (invalid sequences become U+FFFD).
QString DechiffrerXorEnTexte(const QByteArray &data, const QByteArray &key);
