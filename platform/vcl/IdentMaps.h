#pragma once
// Identifiers of integer-valued property types (colours, cursors): the chained look-ups
// that form files and colour texts go through. Several pairs may be registered for one
// type; the most recent one is asked first and may pass on to the one it replaced.
#include <QMetaType>
#include <QString>
#include <span>

namespace vcl {

using TIdentToInt = bool (*)(const QString &ident, int &value);
using TIntToIdent = bool (*)(int value, QString &ident);

struct TIdentMapEntry {
    int Value;
    const char *Name;
};

// Table look-ups: identifiers compared without regard to ASCII case, first match wins.
bool IdentToInt(const QString &ident, int &value, std::span<const TIdentMapEntry> map);
bool IntToIdent(int value, QString &ident, std::span<const TIdentMapEntry> map);

void RegisterIntegerConsts(QMetaType type, TIdentToInt identToInt, TIntToIdent intToIdent);
// Removes every registration of the type made with exactly these two look-ups.
void UnregisterIntegerConsts(QMetaType type, TIdentToInt identToInt, TIntToIdent intToIdent);
// The most recently registered look-ups of the type, or null.
TIdentToInt FindIdentToInt(QMetaType type);
TIntToIdent FindIntToIdent(QMetaType type);

} // namespace vcl
