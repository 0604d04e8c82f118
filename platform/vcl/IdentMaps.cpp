/*
 * Keeps a process-wide list of conversion function pairs, each tied to a QMetaType, and searches
 * it from the newest entry back, so a later registration hides an earlier one of the same type
 * until it is removed. One mutex guards the list. A lookup only hands out the function pointer, so
 * the conversion itself runs after the lock is released. The two table searches share no state
 * with the list.
 */
#include "platform/vcl/IdentMaps.h"

#include "platform/vcl/Colors.h"

#include <QMutex>
#include <vector>

namespace vcl {

namespace {

struct Registration {
    QMetaType type;
    TIdentToInt identToInt;
    TIntToIdent intToIdent;
};

QMutex gLock;

// Hold gLock for as long as the returned reference is in use: a push_back can move the elements.
std::vector<Registration> &Registrations()
{
    // The platform's own names come first, whatever the order of static initialisation.
    static std::vector<Registration> list{{QMetaType::fromType<TColor>(), IdentToColor, ColorToIdent}};
    return list;
}

} // namespace

bool IdentToInt(const QString &ident, int &value, std::span<const TIdentMapEntry> map)
{
    for (const auto &e : map) {
        if (ident.compare(QLatin1String(e.Name), Qt::CaseInsensitive) == 0) {
            value = e.Value;
            return true;
        }
    }
    // `value` is left as it was, so callers must check the result before using it.
    return false;
}

bool IntToIdent(int value, QString &ident, std::span<const TIdentMapEntry> map)
{
    // When several names share one value, the earliest entry supplies the text, so the table's
    // order decides which spelling comes out.
    for (const auto &e : map) {
        if (e.Value == value) {
            ident = QLatin1String(e.Name);
            return true;
        }
    }
    return false;
}

void RegisterIntegerConsts(QMetaType type, TIdentToInt identToInt, TIntToIdent intToIdent)
{
    QMutexLocker lock(&gLock);
    Registrations().push_back({type, identToInt, intToIdent});
}

void UnregisterIntegerConsts(QMetaType type, TIdentToInt identToInt, TIntToIdent intToIdent)
{
    QMutexLocker lock(&gLock);
    auto &list = Registrations();
    // With A and then B registered for one type, removing B makes the lookups return A again.
    std::erase_if(list, [&](const Registration &r) {
        return r.type == type && r.identToInt == identToInt && r.intToIdent == intToIdent;
    });
}

TIdentToInt FindIdentToInt(QMetaType type)
{
    QMutexLocker lock(&gLock);
    const auto &list = Registrations();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->type == type)
            return it->identToInt;
    return nullptr;
}

TIntToIdent FindIntToIdent(QMetaType type)
{
    QMutexLocker lock(&gLock);
    const auto &list = Registrations();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->type == type)
            return it->intToIdent;
    return nullptr;
}

} // namespace vcl
