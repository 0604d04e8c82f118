#pragma once
// Incremental MD5, for the size-and-sum checks of delivered files.
#include <QByteArray>
#include <QString>
#include <memory>

namespace Botan { class HashFunction; }

namespace os {

class TMd5 {
public:
    TMd5();
    ~TMd5();
    void Update(const char *data, qsizetype size);
    void Update(const QByteArray &data) { Update(data.constData(), data.size()); }
    // 32 lower-case hexadecimal digits; the object starts again afterwards.
    QString HexDigest();

private:
    std::unique_ptr<Botan::HashFunction> fHash;
};

} // namespace os
