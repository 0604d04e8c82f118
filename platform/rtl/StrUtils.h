#pragma once
// The runtime's Trim family: it strips blanks and control characters (codes up to 32),
// not every Unicode space, so a no-break space in a value survives.
#include <QString>

namespace rtl {

QString Trim(const QString &s);
QString TrimLeft(const QString &s);
QString TrimRight(const QString &s);

} // namespace rtl
