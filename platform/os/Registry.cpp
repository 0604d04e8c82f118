/*
 * Keeps registry keys and values in one text file per root key and lets TRegistry objects read and
 * change them. Reads go through loadHive, which shares an unchanging Hive and parses the file
 * again only when its Stamp differs; changes go through modifyHive, which bypasses that cache and
 * works on a fresh copy under the lock. An open TRegistry holds a path, not a key, so each call
 * looks the key up again and must cope with its having gone. Paths are normalised, then folded,
 * before a lookup. Classes keys live apart, in a process-wide set with its own mutex.
 */
#include "platform/os/Registry.h"

#include "platform/os/SpecialFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace os {

namespace {

const QString kInvalidType = QStringLiteral("Type de données incorrect pour '%1'");
const QString kSetDataFailed = QStringLiteral("Impossible de définir les données de '%1'");
const QString kCreateFailed = QStringLiteral("Impossible de créer la clé %1");
// Written as the first line of a hive. parse does not check it: the line starts with neither a
// bracket nor a quote, so it is passed over.
const QByteArray kHeader = "ZELREG 1";

// An rdInteger must hold four bytes, since serialise copies that many without testing the size.
struct Value {
    QString name;
    TRegDataType type = rdUnknown;
    QByteArray data;  // strings as UTF-8, integers as 4 little-endian bytes
};

// Values stay in the order they were added. No two names differ only by case, because parse and
// writeValue look for an old entry before they append.
struct Key {
    QString path;  // as first created, "\"-separated, no leading "\"
    std::vector<Value> values;

    // The result points into the vector, so it holds only until a value is added or removed.
    Value *find(const QString &name)
    {
        for (Value &v : values)
            if (v.name.compare(name, Qt::CaseInsensitive) == 0)
                return &v;
        return nullptr;
    }
};

// Keys by their case-folded path; the root key is "".
using Hive = std::map<QString, Key>;

// "Software\Zel" and "SOFTWARE\ZEL" must meet at one map entry; a lookup with an unfolded path
// would miss.
QString fold(const QString &path) { return path.toCaseFolded(); }

// "A\B\C" gives "A\B", and "A" gives the root "". The root is its own parent, so a climb has to
// stop there.
QString parentOf(const QString &path)
{
    const qsizetype cut = path.lastIndexOf(u'\\');
    return cut < 0 ? QString() : path.left(cut);
}

// ---- text form of a hive -------------------------------------------------------------

QByteArray escape(const QString &text)
{
    QByteArray out;
    for (char c : text.toUtf8()) {
        // Bytes from 0x80 up belong to multi-byte UTF-8 characters and pass unchanged; as a signed
        // char they would be negative and be taken for control characters. A line feed becomes
        // \x0a, which keeps an entry on one line for parse to split.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"')
            out += '\\', out += c;
        else if (u < 0x20)
            out += "\\x" + QByteArray::number(u, 16).rightJustified(2, '0');
        else
            out += c;
    }
    return out;
}

// Reads a quoted text starting at `pos` (on the opening quote); advances past the closing one.
bool unescape(const QByteArray &line, qsizetype &pos, QString &text)
{
    if (pos >= line.size() || line[pos] != '"')
        return false;
    QByteArray raw;
    for (++pos; pos < line.size(); ++pos) {
        const char c = line[pos];
        if (c == '"') {
            ++pos;
            text = QString::fromUtf8(raw);
            return true;
        }
        if (c == '\\' && pos + 1 < line.size()) {
            const char n = line[++pos];
            // In \x41 the two digits add the byte 0x41, and the extra step of 2 passes them.
            // escape doubles a real backslash, so \\x41 comes back as a backslash followed by the
            // plain text x41.
            if (n == 'x' && pos + 2 < line.size()) {
                bool ok = false;
                raw += static_cast<char>(line.mid(pos + 1, 2).toInt(&ok, 16));
                if (!ok)
                    return false;
                pos += 2;
            } else {
                raw += n;
            }
        } else {
            raw += c;
        }
    }
    // The line ended before a closing quote. The text is untouched, but pos has moved.
    return false;
}

// The map sorts by folded path, so the root is written first and a parent before its children.
QByteArray serialise(const Hive &hive)
{
    QByteArray out = kHeader + '\n';
    for (const auto &[folded, key] : hive) {
        out += "\n[\"" + escape(key.path) + "\"]\n";
        for (const Value &v : key.values) {
            out += '"' + escape(v.name) + "\"=";
            switch (v.type) {
            case rdString: out += "sz:\"" + escape(QString::fromUtf8(v.data)) + "\"\n"; break;
            case rdExpandString: out += "expand_sz:\"" + escape(QString::fromUtf8(v.data)) + "\"\n"; break;
            // 255 becomes dword:000000ff and -1 becomes dword:ffffffff; the number is written
            // unsigned, so the sign lives in the top bit.
            case rdInteger: {
                quint32 n = 0;
                std::memcpy(&n, v.data.constData(), sizeof n);
                out += "dword:" + QByteArray::number(n, 16).rightJustified(8, '0') + '\n';
                break;
            }
            // Whatever type lands here is read back as rdBinary, the type parse gives to hex data.
            default: out += "hex:" + v.data.toHex() + '\n'; break;
            }
        }
    }
    return out;
}

// Creates the missing parents first, by recursion, so that every level of a path can be opened and
// listed. "A\B" adds "", "A" and "A\B" as needed. A key that exists is left alone and keeps its
// first spelling and its values.
void ensureKey(Hive &hive, const QString &path)
{
    if (hive.count(fold(path)))
        return;
    if (!path.isEmpty())
        ensureKey(hive, parentOf(path));
    hive[fold(path)].path = path;
}

// Lines that do not parse are skipped: one damaged line must not cost the whole hive.
Hive parse(const QByteArray &text)
{
    Hive hive;
    // The root exists even in an empty hive, so opening "\" succeeds before anything was stored.
    hive[QString()].path = QString();
    Key *current = nullptr;
    for (const QByteArray &line : text.split('\n')) {
        if (line.startsWith("[")) {
            qsizetype pos = 1;
            QString path;
            // Cleared before the header is read: after a damaged header the values below it are
            // dropped instead of joining the previous key.
            current = nullptr;
            if (unescape(line, pos, path) && pos < line.size() && line[pos] == ']') {
                ensureKey(hive, path);
                // A path that appears twice leads to the same entry, so the values of both
                // sections are merged.
                current = &hive[fold(path)];
            }
            continue;
        }
        if (!current || !line.startsWith('"'))
            continue;
        qsizetype pos = 0;
        Value v;
        if (!unescape(line, pos, v.name) || pos >= line.size() || line[pos] != '=')
            continue;
        const QByteArray rest = line.mid(pos + 1);
        if (rest.startsWith("sz:") || rest.startsWith("expand_sz:")) {
            v.type = rest.startsWith("sz:") ? rdString : rdExpandString;
            qsizetype p = rest.indexOf(':') + 1;
            QString s;
            if (!unescape(rest, p, s))
                continue;
            v.data = s.toUtf8();
        } else if (rest.startsWith("dword:")) {
            bool ok = false;
            // For dword:000000ff, the six characters of the prefix are cut off and the rest is
            // read in base 16, giving 255.
            const quint32 n = rest.mid(6).toUInt(&ok, 16);
            if (!ok)
                continue;
            v.type = rdInteger;
            v.data = QByteArray(reinterpret_cast<const char *>(&n), sizeof n);
        } else if (rest.startsWith("hex:")) {
            v.type = rdBinary;
            v.data = QByteArray::fromHex(rest.mid(4));
        } else {
            continue;
        }
        // When a name occurs twice in a key, the later line wins but takes the place of the
        // earlier one.
        if (Value *old = current->find(v.name))
            *old = v;
        else
            current->values.push_back(v);
    }
    return hive;
}

// ---- hive files ----------------------------------------------------------------------

struct Stamp {
    // Identifies one state of a hive file. modifyHive puts a new file in place of the old one, so
    // device and inode help to tell two states apart even where size and time agree.
    dev_t dev = 0;
    ino_t ino = 0;
    // No real file has this size, so the stamp of a missing file does not match that of an
    // existing one.
    off_t size = -1;
    timespec mtime{};
    bool operator==(const Stamp &o) const
    {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

// Guards gCache only. The cached hives are const and held by shared_ptr, so a reader goes on using
// its copy without the lock while a newer one takes its place in the map.
std::mutex gCacheMutex;
std::map<QString, std::pair<Stamp, std::shared_ptr<const Hive>>> gCache;

bool readWhole(const QString &file, QByteArray &content, Stamp &stamp)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Taken from the open descriptor, not from the name, so the stamp belongs to the very file
    // that is read even if a rename replaces it meanwhile.
    struct stat st {};
    if (fstat(fd, &st) == 0)
        stamp = {st.st_dev, st.st_ino, st.st_size, st.st_mtim};
    char buffer[16384];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            content.append(buffer, n);
    ::close(fd);
    // 0 is the end of the file; a negative value is a read error, and content may then hold a part
    // of the file.
    return n == 0;
}

// The hive as it is on disk now; a missing file is an empty hive.
std::shared_ptr<const Hive> loadHive(const QString &file)
{
    struct stat st {};
    const bool exists = ::stat(QFile::encodeName(file).constData(), &st) == 0;
    const Stamp now = exists ? Stamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim} : Stamp{};
    {
        // Held for the lookup only. Reading and parsing run unlocked, so two threads may both load
        // the same hive; the one that stores last stays in the cache.
        std::lock_guard lock(gCacheMutex);
        auto it = gCache.find(file);
        if (it != gCache.end() && it->second.first == now)
            return it->second.second;
    }
    QByteArray content;
    Stamp stamp;
    const bool read = exists && readWhole(file, content, stamp);
    if (!read)
        content.clear();  // an unreadable hive reads as empty, and is tried again next time
    auto hive = std::make_shared<const Hive>(parse(content));
    if (read) {
        std::lock_guard lock(gCacheMutex);
        // Stores the stamp taken by readWhole, not the earlier one: if the file was replaced
        // between the two, the earlier stamp would label the new content as the old file.
        gCache[file] = {stamp, hive};
    }
    return hive;
}

bool makePrivateFolder(const QString &folder)
{
    // Ends the recursion at the first folder that exists, whose mode is left as it is; the ones
    // created below it get 0700.
    if (QFileInfo(folder).isDir())
        return true;
    if (!makePrivateFolder(QFileInfo(folder).absolutePath()))
        return false;
    // EEXIST means that another process made the folder after the test above, which serves just as
    // well.
    return ::mkdir(QFile::encodeName(folder).constData(), 0700) == 0 || errno == EEXIST;
}

bool writeAll(int fd, const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // write may take fewer bytes than asked for, so the loop goes on from done until the rest
        // is out; zero counts as failure, or it could loop forever.
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Runs `change` on the hive's current content under the hive's lock and stores the result.
// `change` returns false to leave the file alone. Returns false when the hive could not be
// locked, read or replaced.
template <typename Change>
bool modifyHive(const QString &file, Change change)
{
    const QString folder = QFileInfo(file).absolutePath();
    if (!makePrivateFolder(folder))
        return rtl::SetLastErrorFromErrno(errno), false;
    const QByteArray lockName = QFile::encodeName(file + QStringLiteral(".lock"));
    // The hive itself is replaced by rename, so the lock lives in a file of its own.
    const int lockFd = ::open(lockName.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0)
        return rtl::SetLastErrorFromErrno(errno), false;
    // Blocks until the other holder lets go. A signal can interrupt the wait, which is then simply
    // resumed.
    while (::flock(lockFd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            rtl::SetLastErrorFromErrno(errno);
            ::close(lockFd);
            return false;
        }
    }
    bool ok = false;
    QByteArray content;
    Stamp stamp;
    const QByteArray native = QFile::encodeName(file);
    // A hive that does not exist starts out empty, but one that exists and cannot be read is an
    // error: treating it as empty would replace all its keys with the change alone.
    if (::access(native.constData(), F_OK) != 0 || readWhole(file, content, stamp)) {
        Hive hive = parse(content);
        if (!change(hive)) {
            // Nothing to store counts as success. Callers that must know whether something changed
            // carry a flag out of their lambda.
            ok = true;
        } else {
            // The temporary file sits beside the hive, hence on the same file system, which rename
            // needs to replace the hive in one step.
            QByteArray tmpName = native + ".XXXXXX";
            const int fd = ::mkostemp(tmpName.data(), O_CLOEXEC);
            if (fd >= 0) {
                // The data must reach the disk before the rename; otherwise a crash could leave
                // the hive's name on an incomplete file.
                const bool written = ::fchmod(fd, 0600) == 0 && writeAll(fd, serialise(hive)) && ::fsync(fd) == 0;
                // Saved here because close may overwrite errno.
                const int savedErrno = errno;
                ::close(fd);
                if (written && ::rename(tmpName.constData(), native.constData()) == 0) {
                    ok = true;
                    // The rename is an entry in the folder, so the folder is synced too to make it
                    // last through a crash. The change already counts as done by then.
                    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                    if (dirFd >= 0) {
                        ::fsync(dirFd);
                        ::close(dirFd);
                    }
                } else {
                    rtl::SetLastErrorFromErrno(written ? errno : savedErrno);
                    ::unlink(tmpName.constData());
                }
            } else {
                rtl::SetLastErrorFromErrno(errno);
            }
        }
    } else {
        rtl::SetLastErrorFromErrno(errno);
    }
    ::flock(lockFd, LOCK_UN);
    ::close(lockFd);
    return ok;
}

QString normalise(const QString &path)
{
    // "\Software\\Zel\" becomes "Software\Zel": empty parts are dropped, so leading, doubled and
    // trailing separators make no difference.
    QStringList parts;
    for (const QString &part : path.split(u'\\', Qt::SkipEmptyParts))
        parts << part;
    return parts.join(u'\\');
}

// Below the root no separator is put in front, as stored paths have no leading one.
QString childPath(const QString &parent, const QString &name)
{
    return parent.isEmpty() ? name : parent + u'\\' + name;
}

} // namespace

namespace {

std::mutex gClassesMutex;
std::set<QString> gClassesKeys; // folded paths

// Folds but does not normalise; callers pass a path that went through resolve.
bool classesKeyExists(const QString &path)
{
    std::lock_guard lock(gClassesMutex);
    return gClassesKeys.count(fold(path)) != 0;
}

} // namespace

void RegisterClassesRootKey(const QString &path)
{
    std::lock_guard lock(gClassesMutex);
    // Must be normalised and folded exactly as in UnregisterClassesRootKey, or a key could not be
    // removed again. A set keeps no count: after two registrations one removal is enough.
    gClassesKeys.insert(fold(normalise(path)));
}

bool UnregisterClassesRootKey(const QString &path)
{
    std::lock_guard lock(gClassesMutex);
    return gClassesKeys.erase(fold(normalise(path))) != 0;
}

QString HiveFile(HKEY root)
{
    switch (root) {
    case HKEY_CURRENT_USER: {
        // A variable that is set but empty counts as not set.
        const QString over = qEnvironmentVariable("ZEL_REGISTRY_HKCU");
        return over.isEmpty() ? SpecialFolder(TSpecialFolder::AppData) + QStringLiteral("/zel/registry/HKCU.reg") : over;
    }
    case HKEY_LOCAL_MACHINE: {
        const QString over = qEnvironmentVariable("ZEL_REGISTRY_HKLM");
        return over.isEmpty() ? SystemRoot() + QStringLiteral("/etc/zel/registry/HKLM.reg") : over;
    }
    // HKEY_CLASSES_ROOT ends here as well, so its callers either branch off first or take the
    // empty name as "no hive".
    default: return QString();
    }
}

TRegistry::TRegistry(DWORD access) : fAccess(access) {}

void TRegistry::SetRootKey(HKEY root)
{
    if (root == fRootKey)
        return;
    // The current path belongs to the old root and would mean another key, or none, under the new
    // one.
    CloseKey();
    fRootKey = root;
}

QString TRegistry::resolve(const QString &key) const
{
    // With "A\B" open, "C" gives "A\B\C" and "\C" gives "C". With no key open, both give "C".
    if (key.startsWith(u'\\') || !fOpen)
        return normalise(key);
    return normalise(childPath(fCurrentPath, key));
}

// Either bit is enough. KEY_READ (0x20019) has neither, KEY_WRITE (0x20006) has both.
bool TRegistry::canWrite() const { return (fAccess & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) != 0; }

bool TRegistry::openClassesKey(const QString &key)
{
    const QString path = resolve(key);
    if (!classesKeyExists(path))
        return rtl::SetLastError(rtl::ERROR_FILE_NOT_FOUND), false;
    fOpen = true;
    fReadOnly = true;
    // The spelling is the caller's, since the set keeps folded paths only.
    fCurrentPath = path;
    return true;
}

// The object changes only once everything has worked, so a failed call leaves the earlier key
// open.
bool TRegistry::OpenKey(const QString &key, bool canCreate)
{
    if (fRootKey == HKEY_CLASSES_ROOT)
        return openClassesKey(key);
    const QString file = HiveFile(fRootKey);
    if (file.isEmpty())
        return rtl::SetLastError(rtl::ERROR_INVALID_HANDLE), false;
    const QString path = resolve(key);
    auto hive = loadHive(file);
    auto it = hive->find(fold(path));
    QString actual;
    if (it != hive->end()) {
        // Takes the stored spelling, so CurrentPath shows the case the key was created with and
        // not the one asked for.
        actual = it->second.path;
    } else {
        if (!canCreate || !canWrite())
            return rtl::SetLastError(rtl::ERROR_FILE_NOT_FOUND), false;
        // Runs on a fresh copy of the hive, where another process may have added the key since
        // loadHive. ensureKey then keeps it, and the path is read back for its spelling.
        if (!modifyHive(file, [&](Hive &h) {
                ensureKey(h, path);
                actual = h[fold(path)].path;
                return true;
            }))
            return false;
    }
    fOpen = true;
    // Fixed at opening: a later SetAccess does not change what may be done with the values of the
    // key already open.
    fReadOnly = !canWrite();
    fCurrentPath = actual;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString &key)
{
    if (fRootKey == HKEY_CLASSES_ROOT)
        return openClassesKey(key);
    const QString file = HiveFile(fRootKey);
    if (file.isEmpty())
        return false;
    const QString path = resolve(key);
    auto hive = loadHive(file);
    auto it = hive->find(fold(path));
    if (it == hive->end())
        return rtl::SetLastError(rtl::ERROR_FILE_NOT_FOUND), false;
    fOpen = true;
    fReadOnly = true;
    fCurrentPath = it->second.path;
    return true;
}

// Creates the key without opening it. A key that already exists is a success too, since the
// lambda's false makes modifyHive leave the file alone and return true.
bool TRegistry::CreateKey(const QString &key)
{
    const QString file = HiveFile(fRootKey);
    const QString path = resolve(key);
    if (file.isEmpty() || !canWrite() || !modifyHive(file, [&](Hive &h) {
            if (h.count(fold(path)))
                return false;
            ensureKey(h, path);
            return true;
        }))
        throw ERegistryException(kCreateFailed.arg(key));
    return true;
}

bool TRegistry::KeyExists(const QString &key)
{
    if (fRootKey == HKEY_CLASSES_ROOT)
        return classesKeyExists(resolve(key));
    const QString file = HiveFile(fRootKey);
    if (file.isEmpty())
        return false;
    auto hive = loadHive(file);
    return hive->count(fold(resolve(key))) != 0;
}

bool TRegistry::DeleteKey(const QString &key)
{
    const QString file = HiveFile(fRootKey);
    const QString path = fold(resolve(key));
    // The root resolves to an empty path and cannot be deleted.
    if (file.isEmpty() || path.isEmpty() || !canWrite())
        return false;
    bool found = false;
    const bool ok = modifyHive(file, [&](Hive &h) {
        // The separator limits the match to real descendants: deleting "a" removes "a\b" but not
        // "ab".
        const QString prefix = path + u'\\';
        for (auto it = h.begin(); it != h.end();) {
            if (it->first == path || it->first.startsWith(prefix)) {
                it = h.erase(it);
                found = true;
            } else {
                ++it;
            }
        }
        return found;
    });
    // modifyHive also returns true when nothing matched, so found decides whether a key was there.
    return ok && found;
}

void TRegistry::CloseKey()
{
    fOpen = false;
    fReadOnly = false;
    fCurrentPath.clear();
}

QStringList TRegistry::GetKeyNames()
{
    QStringList names;
    if (!fOpen)
        return names;
    // For a classes key the file name is empty and loadHive gives a hive holding just the root, so
    // the list comes out empty.
    auto hive = loadHive(HiveFile(fRootKey));
    const QString base = fold(fCurrentPath);
    for (const auto &[folded, key] : *hive) {
        // Keeps direct children only. With "Software" open, "Software\Zel" is listed but
        // "Software\Zel\UI" is not, its parent being "Software\Zel". The root is skipped because
        // it would count as its own child.
        if (folded.isEmpty() || fold(parentOf(key.path)) != base)
            continue;
        names << key.path.mid(key.path.lastIndexOf(u'\\') + 1);
    }
    return names;
}

bool TRegistry::HasSubKeys() { return !GetKeyNames().isEmpty(); }

QStringList TRegistry::GetValueNames()
{
    QStringList names;
    if (!fOpen)
        return names;
    auto hive = loadHive(HiveFile(fRootKey));
    auto it = hive->find(fold(fCurrentPath));
    if (it != hive->end())
        for (const Value &v : it->second.values)
            names << v.name;
    return names;
}

// Common path of all readers. A false result covers no open key, a key deleted meanwhile and a
// missing value alike, and leaves type and data as they were.
bool TRegistry::readValue(const QString &name, TRegDataType &type, QByteArray &data)
{
    if (!fOpen)
        return false;
    auto hive = loadHive(HiveFile(fRootKey));
    auto it = hive->find(fold(fCurrentPath));
    if (it == hive->end())
        return false;
    for (const Value &v : it->second.values) {
        if (v.name.compare(name, Qt::CaseInsensitive) == 0) {
            type = v.type;
            data = v.data;
            return true;
        }
    }
    return false;
}

bool TRegistry::ValueExists(const QString &name)
{
    TRegDataType type;
    QByteArray data;
    return readValue(name, type, data);
}

TRegDataType TRegistry::GetDataType(const QString &name)
{
    TRegDataType type = rdUnknown;
    QByteArray data;
    return readValue(name, type, data) ? type : rdUnknown;
}

int TRegistry::GetDataSize(const QString &name)
{
    TRegDataType type = rdUnknown;
    QByteArray data;
    if (!readValue(name, type, data))
        return -1;
    // "abc" is stored as 3 bytes of UTF-8 but reported as (3 + 1) * 2 = 8.
    if (type == rdString || type == rdExpandString)
        return int(QString::fromUtf8(data).size() + 1) * 2;
    return int(data.size());
}

bool TRegistry::DeleteValue(const QString &name)
{
    if (!fOpen || fReadOnly)
        return false;
    bool found = false;
    const QString key = fold(fCurrentPath);
    const bool ok = modifyHive(HiveFile(fRootKey), [&](Hive &h) {
        auto it = h.find(key);
        if (it == h.end())
            return false;
        auto &values = it->second.values;
        for (auto v = values.begin(); v != values.end(); ++v) {
            if (v->name.compare(name, Qt::CaseInsensitive) == 0) {
                values.erase(v);
                found = true;
                // Leaves at once, because erase has made the iterator invalid; names are unique,
                // so there is no second match to look for.
                return true;
            }
        }
        return false;
    });
    return ok && found;
}

// Common path of all writers. An existing value takes the new type along with the data but keeps
// the spelling of its name.
void TRegistry::writeValue(const QString &name, TRegDataType type, const QByteArray &data)
{
    if (!fOpen || fReadOnly)
        throw ERegistryException(kSetDataFailed.arg(name));
    const QString key = fold(fCurrentPath);
    bool keyGone = false;
    const bool ok = modifyHive(HiveFile(fRootKey), [&](Hive &h) {
        auto it = h.find(key);
        if (it == h.end()) {
            keyGone = true;  // deleted by someone else since we opened it
            return false;
        }
        if (Value *v = it->second.find(name)) {
            v->type = type;
            v->data = data;
        } else {
            it->second.values.push_back({name, type, data});
        }
        return true;
    });
    // A vanished key is not created anew. modifyHive reports it as success with nothing to store,
    // hence the separate flag.
    if (!ok || keyGone)
        throw ERegistryException(kSetDataFailed.arg(name));
}

QString TRegistry::ReadString(const QString &name)
{
    TRegDataType type = rdUnknown;
    QByteArray data;
    if (!readValue(name, type, data))
        return QString();
    if (type != rdString && type != rdExpandString)
        throw ERegistryException(kInvalidType.arg(name));
    return QString::fromUtf8(data);
}

qint32 TRegistry::ReadInteger(const QString &name)
{
    TRegDataType type = rdUnknown;
    QByteArray data;
    // Unlike ReadString, a missing value raises here, as no number could stand for it. The size
    // test comes before the copy of four bytes below.
    if (!readValue(name, type, data) || type != rdInteger || data.size() != 4)
        throw ERegistryException(kInvalidType.arg(name));
    qint32 n = 0;
    std::memcpy(&n, data.constData(), sizeof n);
    return n;
}

bool TRegistry::ReadBool(const QString &name) { return ReadInteger(name) != 0; }

// Demands the exact size, so that callers can copy the bytes straight into a fixed-size type, as
// ReadFloat does with 8.
QByteArray TRegistry::ReadFixedBinary(const QString &name, int size)
{
    TRegDataType type = rdUnknown;
    QByteArray data;
    if (!readValue(name, type, data) || type != rdBinary || data.size() != size)
        throw ERegistryException(kInvalidType.arg(name));
    return data;
}

double TRegistry::ReadFloat(const QString &name)
{
    const QByteArray data = ReadFixedBinary(name, sizeof(double));
    double d = 0;
    std::memcpy(&d, data.constData(), sizeof d);
    return d;
}

QByteArray TRegistry::ReadBinaryData(const QString &name)
{
    TRegDataType type = rdUnknown;
    QByteArray data;
    // A missing value gives an empty array; only a value of another type raises.
    if (!readValue(name, type, data))
        return QByteArray();
    if (type != rdBinary)
        throw ERegistryException(kInvalidType.arg(name));
    return data;
}

void TRegistry::WriteString(const QString &name, const QString &value) { writeValue(name, rdString, value.toUtf8()); }

void TRegistry::WriteExpandString(const QString &name, const QString &value)
{
    writeValue(name, rdExpandString, value.toUtf8());
}

void TRegistry::WriteInteger(const QString &name, qint32 value)
{
    writeValue(name, rdInteger, QByteArray(reinterpret_cast<const char *>(&value), sizeof value));
}

// Stored as an integer, so ReadInteger can read it too, and ReadBool takes any number but 0 as
// true.
void TRegistry::WriteBool(const QString &name, bool value) { WriteInteger(name, value ? 1 : 0); }

void TRegistry::WriteFloat(const QString &name, double value)
{
    // There is no type for floating-point numbers: the eight raw bytes are stored as binary, and
    // GetDataType reports rdBinary.
    writeValue(name, rdBinary, QByteArray(reinterpret_cast<const char *>(&value), sizeof value));
}

void TRegistry::WriteBinaryData(const QString &name, const QByteArray &value) { writeValue(name, rdBinary, value); }

} // namespace os
