#pragma once
// The one set of horizontal and vertical alignments of the two control libraries: the
// rich content's (haDefault..haRight, vaDefault..vaBottom) and the layout grid's cells,
// which add the placements beside or around a text and the full cell. One definition,
// so a unit may use both libraries; form files name the values, never their numbers.
#include <QMetaType>
#include <cstdint>

enum TContentHorzAlign : std::uint8_t { haDefault, haLeft, haCenter, haRight, haBeforeText, haAfterText, haFull };
enum TContentVertAlign : std::uint8_t { vaDefault, vaTop, vaCenter, vaBottom, vaUnderText, vaAboveText, vaFull };
using TCellHAlign = TContentHorzAlign;
using TCellVAlign = TContentVertAlign;
Q_DECLARE_METATYPE(TContentHorzAlign)
Q_DECLARE_METATYPE(TContentVertAlign)

// Makes every alignment's identifier known to the form reader. Idempotent.
void RegisterAlignIdents();
