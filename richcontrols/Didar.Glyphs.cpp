/*
 * Measures and draws single characters of an icon, symbol or emoji font on a device context, and
 * loads and paints SVG documents. Height, style, glyph set and two cached fonts sit in one
 * process-wide state without a lock, so what one caller sets stays in force for the next. A change
 * of height, style or set drops both fonts, and FontFor makes the one it needs at the next
 * measuring or drawing. Each character first passes through FaceFor, which may exchange both its
 * family and its code point. The SVG part uses none of that state.
 */
#include "richcontrols/Didar.Glyphs.h"

#include "platform/vcl/Geometry.h"
#include "platform/vcl/GraphicsErrors.h"
#include "platform/vcl/IconFont.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Resources.h"
#include "richcontrols/Didar.Glyphs_p.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSvgRenderer>
#include <map>
#include <optional>

namespace {

const QString kSymbolFace = QStringLiteral("Segoe UI Symbol");
const QString kEmojiFace = QStringLiteral("Segoe UI Emoji");
// FontFor also compares against this name to tell a remapped character from one in the set's own
// face.
const QString kRemapFamily = QStringLiteral("Material Icons");

// Icon code points that callers use and the layer's icon font does not draw, and the
// Material Icons character that shows the same thing.
const std::map<char16_t, char16_t> &CodeRemap()
{
    static const std::map<char16_t, char16_t> table = {
        {0xE73D, 0xE834}, // check box, checked (composite)
        {0xF16E, 0xE909}, // check box, indeterminate
        {0xF0AD, 0xE5D8}, // ascending sort
        {0xF0AE, 0xE5DB}, // descending sort
        {0xE76B, 0xE236}, // aligned left
        {0xE76C, 0xE237}, // aligned right
        {0xE8FD, 0xE896}, // bulleted list (a column with a value list)
        {0xE8B9, 0xE3F4}, // picture
    };
    return table;
}

// A point size is held as a negative height: -12 at 96 dpi is 9 points. An empty font slot means
// that the font is made at its next use.
struct GlyphState {
    int dpi = 96;
    int height = -12;
    vcl::TFontStyles style;
    TGlyphSet set = gsDefault;
    QString iconFontName = IconFontNameFor(10, 22000);
    std::optional<vcl::TFont> font;      // the set's face
    std::optional<vcl::TFont> remapFont; // the remapped icon code points
    int creations = 0;
    bool facesRegistered = false;
};

GlyphState &State()
{
    static GlyphState state;
    return state;
}

// Ends the life of the fonts that FontFor's pointers refer to, so size, style and set must be
// settled before a font is asked for.
void DropFont()
{
    State().font.reset();
    State().remapFont.reset();
}

void RegisterFaces()
{
    GlyphState &s = State();
    // Without a GUI application the flag stays false, so a call made too early does nothing and a
    // later one still registers the faces.
    if (s.facesRegistered || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    s.facesRegistered = true;
    vcl::RegisterIconFonts();
    vcl::RegisterFontSubstitute(kSymbolFace, QStringLiteral("Symbola"));
    vcl::RegisterFontSubstitute(kEmojiFace, QStringLiteral("Noto Color Emoji"));
}

vcl::TFont MakeFont(const QString &face)
{
    const GlyphState &s = State();
    vcl::TFont f;
    f.SetPixelsPerInch(s.dpi);
    f.SetName(face);
    f.SetHeight(-s.height); // a point size becomes a positive cell height
    vcl::TFontStyles style;
    if (s.style & vcl::fsBold)
        style |= vcl::fsBold;
    if (s.style & vcl::fsUnderline)
        style |= vcl::fsUnderline;
    if (s.style & vcl::fsStrikeOut)
        style |= vcl::fsStrikeOut; // italic is never asked of the glyph font
    f.SetStyle(style);
    f.SetQuality(vcl::fqClearType);
    return f;
}

// The font that draws `ch`, made when missing; null when none can be made.
const vcl::TFont *FontFor(QChar ch, char16_t &code)
{
    GlyphState &s = State();
    RegisterFaces();
    const TGlyphFace face = TGlyph::FaceFor(ch);
    code = face.Code;
    const bool remapped = face.Family == kRemapFamily;
    std::optional<vcl::TFont> &slot = remapped ? s.remapFont : s.font;
    if (!slot) {
        slot = MakeFont(remapped ? kRemapFamily : TGlyph::FaceName());
        // Worked out once here, the Qt font and its metrics key go with every copy that
        // measuring and drawing select into a DC.
        slot->MetricsKey();
        ++s.creations;
    }
    return &*slot;
}

// Leaves its font and text colour selected in the DC; the drawing methods hold a BackgroundScope
// around the call to put both back.
void TextOutChar(vcl::HDC dc, int x, int y, QChar ch, vcl::TColor color)
{
    char16_t code = 0;
    const vcl::TFont *font = FontFor(ch, code);
    vcl::SelectFont(dc, *font);
    vcl::SetTextColor(dc, vcl::COLORREF(vcl::ColorToRGB(color)));
    const QChar c(code);
    vcl::ExtTextOutW(dc, x, y, 0, nullptr, QStringView(&c, 1));
}

// Steps 2 and 4 of drawing: the background mode and colour set, then put back.
struct BackgroundScope {
    vcl::HDC dc;
    vcl::TFont font;
    int mode;
    vcl::COLORREF text;
    std::optional<vcl::COLORREF> back;
    // The old font, mode and text colour are read before the body changes anything, so the scope
    // must be opened before a glyph font is selected. With clNone the background colour is not
    // touched and `back` stays empty, which tells the destructor to leave it alone.
    BackgroundScope(vcl::HDC d, vcl::TColor backColor)
        : dc(d), font(d->State().Font), mode(vcl::GetBkMode(d)), text(vcl::GetTextColor(d))
    {
        if (backColor == vcl::clNone) {
            vcl::SetBkMode(dc, vcl::TRANSPARENT);
        } else {
            vcl::SetBkMode(dc, vcl::OPAQUE);
            back = vcl::SetBkColor(dc, vcl::COLORREF(vcl::ColorToRGB(backColor)));
        }
    }
    ~BackgroundScope()
    {
        vcl::SelectFont(dc, font);
        vcl::SetBkMode(dc, mode);
        vcl::SetTextColor(dc, text);
        if (back)
            vcl::SetBkColor(dc, *back);
    }
};

} // namespace

int CurrentDpi() { return State().dpi; }

void SetGlyphUnitDpi(int dpi) { State().dpi = dpi; }

QString IconFontNameFor(int majorVersion, int build)
{
    // Both conditions must hold: (10, 22000) gives the Fluent family, (10, 21999) the other one.
    return majorVersion >= 10 && build > 21999 ? QString::fromLatin1(vcl::kFluentIconFontFamily)
                                               : QString::fromLatin1(vcl::kIconFontFamily);
}

QString TGlyph::FaceName()
{
    switch (State().set) {
    case gsSymbol: return kSymbolFace;
    case gsEmoji: return kEmojiFace;
    default: return State().iconFontName;
    }
}

TGlyphFace TGlyph::FaceFor(QChar ch)
{
    // The table applies to the default set only; in the symbol and emoji sets the same code points
    // are passed on unchanged.
    if (State().set == gsDefault)
        if (auto it = CodeRemap().find(ch.unicode()); it != CodeRemap().end())
            return {kRemapFamily, it->second};
    return {vcl::SubstituteFontFamily(FaceName()), ch.unicode()};
}

int TGlyph::Size() { return -vcl::MulDiv(State().height, 72, State().dpi); }

void TGlyph::SetSize(int points)
{
    // Compares in points, so a height that already rounds to the asked size is kept along with its
    // font. At 192 dpi a height of -25 reads as 9 points, and SetSize(9) leaves it instead of
    // making it -24.
    if (points != Size())
        SetHeight(-vcl::MulDiv(points, State().dpi, 72));
}

int TGlyph::Height() { return State().height; }

void TGlyph::SetHeight(int height)
{
    if (height == State().height)
        return;
    State().height = height;
    DropFont();
}

vcl::TFontStyles TGlyph::Style() { return State().style; }

// Italic is stored and reported by Style, though MakeFont leaves it out of the font.
void TGlyph::SetStyle(vcl::TFontStyles style)
{
    if (style == State().style)
        return;
    State().style = style;
    DropFont();
}

TGlyphSet TGlyph::GlyphSet() { return State().set; }

void TGlyph::SetGlyphSet(TGlyphSet set)
{
    if (set == State().set)
        return;
    State().set = set;
    DropFont();
}

int TGlyph::FontCreations() { return State().creations; }

// The dpi, the icon font name, the creation count and the record of registered faces survive a
// reset.
void TGlyph::Reset()
{
    GlyphState &s = State();
    s.height = -12;
    s.style = {};
    s.set = gsDefault;
    DropFont();
}

// The style and size given here remain set afterwards, and Draw, which takes no style, uses the
// style left behind. A failed measurement gives an empty size.
vcl::TSize TGlyph::GetCharSize(QChar ch, int fontSize, vcl::TFontStyles style)
{
    SetStyle(style);
    SetSize(fontSize);
    char16_t code = 0;
    const vcl::TFont *font = FontFor(ch, code);
    vcl::TInfoDC dc;
    vcl::SelectFont(&dc, *font);
    vcl::TSize size;
    const QChar c(code);
    if (!vcl::GetTextExtentPoint32W(&dc, QStringView(&c, 1), &size))
        return {};
    return size;
}

// Only the size and style of `font` count; its face is ignored in favour of the current glyph set.
vcl::TSize TGlyph::GetCharSize(QChar ch, const vcl::TFont &font) { return GetCharSize(ch, font.Size(), font.Style()); }

void TGlyph::Draw(vcl::HDC dc, int x, int y, QChar ch, vcl::TColor color, int size, vcl::TColor backColor)
{
    Draw(dc, x, y, ch, QChar(), color, vcl::clNone, size, backColor);
}

void TGlyph::Draw(vcl::HDC dc, int x, int y, QChar ch, QChar chBack, vcl::TColor chColor, vcl::TColor chBackColor,
                  int size, vcl::TColor backColor)
{
    if (!dc)
        return;
    SetSize(size);
    BackgroundScope scope(dc, backColor);
    // The backing character goes first so that `ch` lies over it; a null character or clNone as
    // its colour leaves it out.
    if (!chBack.isNull() && chBackColor != vcl::clNone)
        TextOutChar(dc, x, y, chBack, chBackColor);
    TextOutChar(dc, x, y, ch, chColor);
}

void TGlyph::Draw(vcl::HDC dc, const vcl::TRect &rc, QChar ch, vcl::TColor color, int size, vcl::TColor backColor)
{
    if (!dc)
        return;
    SetSize(size);
    BackgroundScope scope(dc, backColor);
    char16_t code = 0;
    vcl::SelectFont(dc, *FontFor(ch, code));
    vcl::TSize extent;
    const QChar c(code);
    vcl::GetTextExtentPoint32W(dc, QStringView(&c, 1), &extent);
    // Centred, then moved one pixel down: a 12 x 12 glyph in a 20 x 20 rectangle at the origin
    // lands at (4, 5). A glyph larger than the rectangle sticks out, as no clipping is asked for.
    TextOutChar(dc, (rc.Left + rc.Right - extent.cx) / 2, (rc.Top + rc.Bottom - extent.cy) / 2 + 1, ch, color);
}

void SelectGlyphStyle(int styleBits) { TGlyph::SetStyle(vcl::TFontStyles::fromInt(styleBits & 15)); }

void SelectGlyphSet(TGlyphSet set) { TGlyph::SetGlyphSet(set); }

TSvgDocument::TSvgDocument(QString source) : fSource(std::move(source))
{
    // Parsed once here just to learn whether the source is usable; Render then returns a null
    // image for an invalid one. It must read fSource, since `source` has been moved from.
    fValid = QSvgRenderer(fSource.toUtf8()).isValid();
}

QImage TSvgDocument::Render(QSize size, bool keepAspect) const
{
    if (!fValid)
        return {};
    return vcl::RenderSvg(fSource, size, keepAspect ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio);
}

void TSvgDocument::PaintTo(vcl::HDC dc, const vcl::TRect &rect, bool keepAspect) const
{
    if (!dc || rect.IsEmpty())
        return;
    const QImage image = Render(QSize(rect.Width(), rect.Height()), keepAspect);
    if (!image.isNull())
        vcl::DrawImage(dc, rect, image, image.rect());
}

// Null means an empty name or a resource that was not found. A resource that loads but is no valid
// SVG still gives a document, one that paints nothing.
ISVG LoadSvgFromResource(const QString &resName)
{
    if (resName.isEmpty())
        return nullptr;
    try {
        return std::make_shared<const TSvgDocument>(QString::fromUtf8(vcl::LoadResource(resName)));
    } catch (const vcl::EResNotFound &) {
        return nullptr;
    }
}
