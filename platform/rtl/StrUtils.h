#pragma once
// The runtime's Trim family: it strips blanks and control characters (codes up to 32),
// not every Unicode space, so a no-break space in a value survives.
#include <QByteArray>
#include <QString>

namespace rtl {

QString Trim(const QString &s);
QString TrimLeft(const QString &s);
QString TrimRight(const QString &s);
// The same on a view, without copying.
QStringView TrimView(QStringView s);

// Equal texts when only the letters A to Z are folded to lower case (the runtime's
// SameText); every other character must match exactly.
bool SameText(QStringView a, QStringView b);

// The value of a hexadecimal digit (either case), -1 for any other character.
int HexDigitValue(QChar c);

// Pairs of hexadecimal digits read up to the first pair that is not one; a lone last
// digit is dropped.
QByteArray HexPairsToBytes(QStringView text);

} // namespace rtl
