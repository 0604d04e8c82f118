#pragma once
// Data protected for the current user: AES-256-GCM under a key of the user's own, kept in
// a private key file (0600 in a 0700 folder) made on first use. A protected value starts
// with a fixed tag, so values written before protection existed (plain bytes) are told
// apart and can still be read by the caller.
//
// Key file: ZEL_PROTECTED_DATA_KEY, else <XDG config>/zel/protected-data.key.
#include "platform/rtl/Exceptions.h"

#include <QByteArray>
#include <QString>

namespace os {

class EProtectedDataException : public rtl::Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EProtectedDataException"); }
};

// The key file's path.
QString ProtectedDataKeyFile();

// Tag, nonce, cipher text and authentication tag. Raises EProtectedDataException when the
// key cannot be read or made.
QByteArray ProtectData(const QByteArray &plain);

// True when the bytes carry the tag of a protected value.
bool IsProtectedData(const QByteArray &data);

// False, plain left empty, when the bytes are not a protected value, were altered, or were
// protected under another key; never raises for such input. Raises EProtectedDataException
// when the key file cannot be read.
bool UnprotectData(const QByteArray &data, QByteArray &plain);

// The stored text form of a protected value: Base64 of the protected UTF-8 bytes; an empty
// text stays empty.
QString ProtectText(const QString &plain);

} // namespace os
