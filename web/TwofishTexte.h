#pragma once
// The text cipher of the provider-parameter service: Twofish under a key taken from a
// password, an 8-byte clear nonce, CBC with the sender library's own ciphertext stealing
// (CFB-8 for bodies shorter than a block), Base64 text. No padding and no MAC: a wrong
// password is not detected, it gives other bytes.
#include <QByteArray>
#include <QString>
#include <optional>

// The Twofish key a password gives: up to 16 UTF-16 units their raw little-endian bytes,
// longer ones the SHA-1 of their Windows-1252 bytes; zero-padded to 16, 24 or 32 bytes.
// Empty for an empty password.
QByteArray CleTwofishDepuisMotDePasse(const QString &motDePasse);

// The Base64 text of nonce and body. Empty plain bytes give an empty text; the nonce must
// be 8 bytes (callers outside tests pass random ones). Nothing for an empty password or a
// nonce of another length.
std::optional<QString> ChiffrerTexteTwofish(const QString &motDePasse, const QByteArray &clair,
                                            const QByteArray &nonce);

// The plain bytes of a text made that way. An empty text gives empty bytes. Nothing for an
// empty password, text that is not Base64 (blanks around it are ignored) or fewer bytes
// than the nonce.
std::optional<QByteArray> DechiffrerOctetsTwofish(const QString &motDePasse, const QString &texte);
