#pragma once
// The layer's own icon fonts, drawn as simple outlines: the private-use code points of
// the library's icon font (chevrons, cancel, accept, add, edit, delete, search, check
// boxes, today, picture placeholder) registered as "Segoe MDL2 Assets" and "Segoe Fluent
// Icons", and the window-button characters of "Marlett" ("r" close, "0" minimise,
// "1" maximise, "2" restore). Text drawn with those face names then uses them like any
// font, measured and drawn by the canvas.
#include <QByteArray>
#include <QList>
#include <QString>

namespace vcl {

// Family names the fonts answer to.
inline constexpr const char *kIconFontFamily = "Segoe MDL2 Assets";
inline constexpr const char *kFluentIconFontFamily = "Segoe Fluent Icons";
inline constexpr const char *kMarlettFamily = "Marlett";

// Adds the three fonts to the process once (needs the GUI application); false when the
// font database refused one.
bool RegisterIconFonts();

// A TrueType font of the icon glyphs (or of Marlett's) under `family`.
QByteArray BuildIconFont(const QString &family, bool marlett);
// The characters each font draws.
QList<char32_t> IconFontCharacters(bool marlett);

} // namespace vcl
