#include "web/IdentiteMachine.h"
#include "foundation/GlobalFichiersDossiers.h"

#include <QFile>
#include <mutex>

namespace {

std::mutex gCacheLock;
QString gMachineGuid;
QString gUserIdentity;

// Computes outside the lock: two threads may both compute, the last write wins.
QString Cached(QString &cache, QString (*compute)())
{
    {
        std::lock_guard lock(gCacheLock);
        if (!cache.isEmpty())
            return cache;
    }
    const QString value = compute();
    if (!value.isEmpty()) {
        std::lock_guard lock(gCacheLock);
        cache = value;
    }
    return value;
}

} // namespace

QString LireMachineGuid()
{
    QString path = qEnvironmentVariable("ZEL_MACHINE_ID_FILE");
    if (path.isEmpty())
        path = QStringLiteral("/etc/machine-id");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(256)).trimmed();
}

QString MachineGuid() { return Cached(gMachineGuid, &LireMachineGuid); }

QString ConstruireCheminLDAP(const QString &domaine)
{
    return QStringLiteral("LDAP://DC=") + QString(domaine).replace(u'.', QStringLiteral(",DC="));
}

QString RecupererGUIDDomaine()
{
    // Without USERDNSDOMAIN there is no domain; with it, there is no directory service to
    // ask on this platform, which counts as a failed query: empty either way.
    return {};
}

QString ConstruireIdentiteUtilisateur()
{
    QString guid = RecupererGUIDDomaine();
    if (guid.isEmpty())
        guid = MachineGuid();
    return GetNomUtilisateur() + u'@' + guid;
}

QString UserIdentity() { return Cached(gUserIdentity, &ConstruireIdentiteUtilisateur); }

void ViderCacheIdentite()
{
    std::lock_guard lock(gCacheLock);
    gMachineGuid.clear();
    gUserIdentity.clear();
}
