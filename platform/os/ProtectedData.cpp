/*
 * Encrypts and decrypts byte strings with AES-256-GCM under a per-user key kept in a file.
 * Protecting creates that file if it is missing; unprotecting never does, since a new key could
 * not open older values. The key is read from disk and checked again on every call, and no state
 * is kept between calls. A protected value is laid out as tag, nonce, cipher text and MAC, and
 * both directions must agree on that order and on the sizes below.
 */
#include "platform/os/ProtectedData.h"

#include "platform/os/SpecialFolders.h"

#include <botan/aead.h>
#include <botan/system_rng.h>

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace {

// The brace list, unlike a string literal, adds no terminator, so sizeof gives exactly 5. These
// bytes also go into the MAC as associated data: changing them makes every stored value
// unreadable.
constexpr char kTag[] = {'Z', 'E', 'L', 'P', '\x01'};
constexpr int kTagSize = int(sizeof(kTag));
constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kMacSize = 16;

QByteArray tagBytes() { return QByteArray(kTag, kTagSize); }

[[noreturn]] void fail(const QString &text)
{
    throw EProtectedDataException(text);
}

// False means only that the file does not exist, which lets the caller make one. Every other
// trouble raises, so a damaged or unreadable key is never taken for a missing one. O_NOFOLLOW
// makes the open fail when the file itself is a symbolic link.
bool readKey(const QByteArray &path, QByteArray &key)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return false;
        fail(QStringLiteral("La clé de protection des données \"%1\" ne peut être lue : %2")
                 .arg(QString::fromLocal8Bit(path), QString::fromLocal8Bit(strerror(errno))));
    }
    // The checks use the open descriptor, so they concern the very file that is then read. Mode
    // 0640 & 077 leaves 040 and is refused; 0600 leaves 0.
    struct stat st {};
    // A key that others may read or that another user planted protects nothing.
    const bool sound = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
                       && (st.st_mode & 077) == 0 && st.st_size == kKeySize;
    QByteArray bytes(kKeySize, '\0');
    const bool complete = sound && ::read(fd, bytes.data(), kKeySize) == kKeySize;
    ::close(fd);
    if (!complete)
        fail(QStringLiteral("La clé de protection des données \"%1\" n'est pas sûre ou est endommagée.")
                 .arg(QString::fromLocal8Bit(path)));
    key = bytes;
    return true;
}

void makeKey(const QString &file)
{
    const QString folder = QFileInfo(file).absolutePath();
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder))
            fail(QStringLiteral("Le dossier \"%1\" ne peut être créé.").arg(folder));
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    }
    // mkstemp writes the chosen name over the X's in this buffer. The temporary file lies beside
    // the final one because link() cannot cross file systems.
    QByteArray temporary = QFile::encodeName(file) + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        fail(QStringLiteral("La clé de protection des données \"%1\" ne peut être créée.").arg(file));
    Botan::System_RNG rng;
    QByteArray key(kKeySize, '\0');
    rng.randomize(reinterpret_cast<uint8_t *>(key.data()), size_t(kKeySize));
    // The key is complete and flushed before it gets its final name, so another program never
    // finds a partly written key there.
    const bool written = ::fchmod(fd, 0600) == 0 && ::write(fd, key.constData(), kKeySize) == kKeySize
                         && ::fsync(fd) == 0;
    ::close(fd);
    // link() never replaces: when two programs make a key at once, the first one stays.
    const bool linked = written
                        && (::link(temporary.constData(), QFile::encodeName(file).constData()) == 0 || errno == EEXIST);
    ::unlink(temporary.constData());
    if (!linked)
        fail(QStringLiteral("La clé de protection des données \"%1\" ne peut être créée.").arg(file));
}

QByteArray userKey(bool create)
{
    const QString file = ProtectedDataKeyFile();
    const QByteArray path = QFile::encodeName(file);
    QByteArray key;
    if (readKey(path, key))
        return key;
    if (!create)
        return {};
    makeKey(file);
    // The key is read back rather than returned by makeKey: if another program linked its key
    // first, that one is in the file and must be used here too.
    if (!readKey(path, key))
        fail(QStringLiteral("La clé de protection des données \"%1\" ne peut être lue.").arg(file));
    return key;
}

} // namespace

QString ProtectedDataKeyFile()
{
    const QString configured = qEnvironmentVariable("ZEL_PROTECTED_DATA_KEY");
    if (!configured.isEmpty())
        return configured;
    return SpecialFolder(TSpecialFolder::AppData) + QStringLiteral("/zel/protected-data.key");
}

// Tests the form only: at least 5 + 12 + 16 = 33 bytes, the size of a protected empty value, and
// the leading tag. Whether the content is genuine shows only on decryption.
bool IsProtectedData(const QByteArray &data)
{
    return data.size() >= kTagSize + kNonceSize + kMacSize && data.startsWith(tagBytes());
}

QByteArray ProtectData(const QByteArray &plain)
{
    const QByteArray key = userKey(true);
    Botan::System_RNG rng;
    // GCM loses its protection when a nonce is used twice under one key, so each call draws a new
    // one; the same plain bytes therefore give different results each time.
    QByteArray nonce(kNonceSize, '\0');
    rng.randomize(reinterpret_cast<uint8_t *>(nonce.data()), size_t(kNonceSize));

    auto cipher = Botan::AEAD_Mode::create_or_throw("AES-256/GCM", Botan::ENCRYPTION);
    cipher->set_key(reinterpret_cast<const uint8_t *>(key.constData()), size_t(key.size()));
    const QByteArray tag = tagBytes();
    cipher->set_associated_data(reinterpret_cast<const uint8_t *>(tag.constData()), size_t(tag.size()));
    cipher->start(reinterpret_cast<const uint8_t *>(nonce.constData()), size_t(nonce.size()));
    Botan::secure_vector<uint8_t> buffer(plain.begin(), plain.end());
    // Encrypts in place and appends the MAC: 10 plain bytes become 26 here and 43 with tag and
    // nonce.
    cipher->finish(buffer);
    return tag + nonce + QByteArray(reinterpret_cast<const char *>(buffer.data()), qsizetype(buffer.size()));
}

bool UnprotectData(const QByteArray &data, QByteArray &plain)
{
    // Clearing first leaves plain empty on every failing path. It must not be the same object as
    // data, which would be emptied too.
    plain.clear();
    if (!IsProtectedData(data))
        return false;
    const QByteArray key = userKey(false);
    if (key.isEmpty())
        return false;
    auto cipher = Botan::AEAD_Mode::create_or_throw("AES-256/GCM", Botan::DECRYPTION);
    cipher->set_key(reinterpret_cast<const uint8_t *>(key.constData()), size_t(key.size()));
    const QByteArray tag = tagBytes();
    cipher->set_associated_data(reinterpret_cast<const uint8_t *>(tag.constData()), size_t(tag.size()));
    // The nonce is at bytes 5 to 16; cipher text and MAC follow from 17.
    cipher->start(reinterpret_cast<const uint8_t *>(data.constData() + kTagSize), size_t(kNonceSize));
    Botan::secure_vector<uint8_t> buffer(data.begin() + kTagSize + kNonceSize, data.end());
    try {
        // Checks the MAC and removes it from the buffer. A protected empty value ends with true
        // and an empty plain, so callers must look at the result, not at the length.
        cipher->finish(buffer);
    } catch (const Botan::Exception &) {
        // Altered bytes or another key: the value is not ours to read.
        return false;
    }
    plain = QByteArray(reinterpret_cast<const char *>(buffer.data()), qsizetype(buffer.size()));
    return true;
}

QString ProtectText(const QString &plain)
{
    if (plain.isEmpty())
        return {};
    return QString::fromLatin1(ProtectData(plain.toUtf8()).toBase64());
}

} // namespace os
