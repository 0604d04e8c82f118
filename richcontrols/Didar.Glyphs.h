#pragma once
// TGlyph: the one place that chooses the icon font of the control library, keeps one
// cached font for the whole process, measures a glyph and draws it on a device context,
// with an optional second glyph underneath in another colour.
//
// The Windows faces have Linux stand-ins. The icon font is the layer's own (registered
// under both Windows names); the icon code points it lacks are remapped to the installed
// Material Icons font; "Segoe UI Symbol" is Symbola and "Segoe UI Emoji" Noto Color
// Emoji (both registered as substitutes of those names).
//
// Main thread only: the state is shared by every caller and not locked.
#include "platform/vcl/DC.h"
#include "platform/vcl/Font.h"
#include "richcontrols/Didar.Classes.h"

#include <QChar>
#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>

// The library's current screen DPI, 96 at start; glyph point sizes convert to pixels with
// it. Only UpdateDpiMetrics (Didar.Utils) changes it.
int CurrentDpi();

// The icon font's Windows name: "Segoe Fluent Icons" from Windows 11 (major 10, build
// above 21999), else "Segoe MDL2 Assets".
QString IconFontNameFor(int majorVersion, int build);

// Where a glyph is drawn from on this system.
struct TGlyphFace {
    QString Family;
    char16_t Code = 0;
};

class TGlyph {
public:
    TGlyph() = delete;

    // The character's size at that point size and style (the style stays set); (0, 0)
    // when no font could be made.
    static vcl::TSize GetCharSize(QChar ch, int fontSize, vcl::TFontStyles style);
    static vcl::TSize GetCharSize(QChar ch, const vcl::TFont &font);

    // At (x, y), the top-left corner of the character cell, in `color`; a background of
    // clNone leaves what is under the glyph, any other fills the cell. The back glyph,
    // when given (not 0) and its colour is not clNone, is drawn first in its colour.
    static void Draw(vcl::HDC dc, int x, int y, QChar ch, vcl::TColor color, int size, vcl::TColor backColor);
    static void Draw(vcl::HDC dc, int x, int y, QChar ch, QChar chBack, vcl::TColor chColor,
                     vcl::TColor chBackColor, int size, vcl::TColor backColor);
    // Centred in rc, one pixel below the exact centre.
    static void Draw(vcl::HDC dc, const vcl::TRect &rc, QChar ch, vcl::TColor color, int size,
                     vcl::TColor backColor);

    // Point size: -MulDiv(height, 72, CurrentDpi). Setting another one sets the height to
    // -MulDiv(size, CurrentDpi, 72).
    static int Size();
    static void SetSize(int points);
    // In the sign convention of a font height: negative values are pixels of the em.
    static int Height();
    static void SetHeight(int height);
    static vcl::TFontStyles Style();
    static void SetStyle(vcl::TFontStyles style);
    static TGlyphSet GlyphSet();
    static void SetGlyphSet(TGlyphSet set);

    // The Windows face of the current set, and where `ch` is drawn from in it.
    static QString FaceName();
    static TGlyphFace FaceFor(QChar ch);
    // How many times the glyph font was made (each change of height, style or set drops it).
    static int FontCreations();
    // Height -12, no style, the default set, no font (tests).
    static void Reset();
};

// Library-wide glyph settings; a change drops the cached glyph font. Style bits: bold 1,
// italic 2, underline 4, strike-out 8.
void SelectGlyphStyle(int styleBits);
void SelectGlyphSet(TGlyphSet set);

// An SVG document of the program's resources, drawn through the layer's SVG renderer
// (the one the SVG image lists use).
class TSvgDocument {
public:
    explicit TSvgDocument(QString source);
    // False for a document the renderer does not read: it then draws nothing.
    bool IsValid() const { return fValid; }
    const QString &Source() const { return fSource; }
    // The document over `size` on transparent black, premultiplied; centred at its own
    // proportions, or stretched. Null for an invalid document or an empty size.
    QImage Render(QSize size, bool keepAspect = true) const;
    // Blended onto the DC over rect.
    void PaintTo(vcl::HDC dc, const vcl::TRect &rect, bool keepAspect = true) const;

private:
    QString fSource;
    bool fValid = false;
};
using ISVG = std::shared_ptr<const TSvgDocument>;

// The SVG document of the named resource (Resources.h), or null when there is none.
ISVG LoadSvgFromResource(const QString &resName);
