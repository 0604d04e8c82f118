/*
 * Looks up named blocks of bytes, first among those registered in memory and then among the files
 * below the registered folders. Both public lookups go through Find, which holds gLock while it
 * reads the store and, if needed, builds the file index. Registering a folder drops the index, and
 * the next lookup that misses in memory builds it again.
 */
#include "platform/vcl/Resources.h"

#include "platform/vcl/GraphicsErrors.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStringList>
#include <optional>

namespace vcl {

namespace {

struct Store {
    QStringList folders{QStringLiteral(":/resources")};
    QHash<QString, QByteArray> memory; // lower-case name -> bytes
    std::optional<QHash<QString, QString>> files; // lower-case name -> path, built on demand
};

QMutex gLock;

Store &TheStore()
{
    static Store store;
    return store;
}

const QHash<QString, QString> &Files(Store &s)
{
    if (!s.files) {
        QHash<QString, QString> index;
        for (const QString &folder : s.folders) {
            QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                // completeBaseName cuts at the last dot only, so "logo.small.png" is found as
                // "logo.small".
                const QString key = QFileInfo(path).completeBaseName().toLower();
                if (!index.contains(key)) // the first folder wins
                    index.insert(key, path);
            }
        }
        s.files = std::move(index);
    }
    return *s.files;
}

std::optional<QByteArray> Find(const QString &name)
{
    // gLock is not recursive: nothing called below may register or look up a resource.
    QMutexLocker lock(&gLock);
    Store &s = TheStore();
    const QString key = name.toLower();
    if (auto it = s.memory.constFind(key); it != s.memory.constEnd())
        return *it;
    const auto &files = Files(s);
    auto it = files.constFind(key);
    if (it == files.constEnd())
        return std::nullopt;
    QFile f(*it);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

} // namespace

void RegisterResourceFolder(const QString &folder)
{
    QMutexLocker lock(&gLock);
    Store &s = TheStore();
    if (!s.folders.contains(folder))
        s.folders.append(folder);
    // Dropped even for a folder already listed, so a repeated call makes files added since the
    // last scan visible.
    s.files.reset();
}

void RegisterResource(const QString &name, const QByteArray &data)
{
    QMutexLocker lock(&gLock);
    TheStore().memory.insert(name.toLower(), data);
}

bool ResourceExists(const QString &name) { return Find(name).has_value(); }

QByteArray LoadResource(const QString &name)
{
    auto data = Find(name);
    if (!data)
        throw EResNotFound(texts::ResNotFound.arg(name));
    return *data;
}

} // namespace vcl
