/*
 * Keeps one shared set of glyph bitmaps and paints two edit-atom decorations. A painter asks
 * TreeGlyphBitmap for a glyph; it compares the DPI stored in the set with the current one and has
 * the whole set rendered when they differ. The open-window painter takes that path, while the
 * swatch painter uses only frame and fill calls. Freeing the bitmaps also zeroes the stored DPI,
 * which is what makes the next request build them again.
 */
#include "richcontrols/Didar.ZELControls.Glyphs.h"

#include "controls/GDIPUtils.Bitmap.h"
#include "controls/GDIPUtils.h"
#include "richcontrols/Didar.Glyphs.h"
#include "richcontrols/Didar.Utils.h"

#include <array>
#include <memory>

namespace {

// TColor holds blue in its high byte, so 16711680, or $FF0000, is pure blue and not red.
constexpr vcl::TColor kHotColor = vcl::TColor(16711680);      // blue
constexpr vcl::TColor kDisabledColor = vcl::TColor(13684944); // $D0D0D0
constexpr vcl::TColor kDimmedColor = vcl::TColor(12105912);   // $B8B8B8

// Indexed by TTreeGlyph, so the names must stay in the order of the enum.
const char *const kResourceNames[kTreeGlyphCount] = {
    "TreeNodeExpand",     "TreeNodeCollapse",  "ZELExpand",        "ZELCollapse", "TreeNodeCheckBox",
    "TreeNodeCheckedBox", "TreeNodeRadioOn",   "TreeNodeRadioOff", "OpenWindow",
};

struct GlyphSet {
    std::array<std::unique_ptr<TGPBitmap>, kTreeGlyphCount> bitmaps;
    int dpi = 0; // the library DPI the set was built at; 0 while there is none
    int builds = 0;
};

GlyphSet &TheSet()
{
    static GlyphSet set;
    return set;
}

int SideOf(TTreeGlyph glyph)
{
    switch (glyph) {
    case tgTreeNodeExpand:
    case tgTreeNodeCollapse: return ExpanderGlyphSize;
    case tgZELExpand:
    case tgZELCollapse: return ExpanderGlyphSize + 2;
    default: return TreeCheckWidth;
    }
}

// Resolves system colours such as clHighlight to real RGB values, which the frame and fill calls
// take.
vcl::COLORREF Rgb(vcl::TColor color) { return vcl::COLORREF(vcl::ColorToRGB(color)); }

} // namespace

QString TreeGlyphResourceName(TTreeGlyph glyph)
{
    return glyph >= 0 && glyph < kTreeGlyphCount ? QString::fromLatin1(kResourceNames[glyph]) : QString();
}

void RenderSvgResource(TGPBitmap &bitmap, const QString &name, int size)
{
    bitmap.SetSize(size, size);
    // The bitmaps are reused from build to build, so the ground is cleared before the SVG is
    // blended over it.
    bitmap.Clear(0);
    if (const ISVG svg = LoadSvgFromResource(name))
        svg->PaintTo(bitmap.Handle(), bitmap.BoundsRect(), true);
}

// Destroys the bitmap objects, so a reference obtained earlier from TreeGlyphBitmap dangles
// afterwards. The build count is kept.
void FreeTreeGlyphBitmaps()
{
    GlyphSet &set = TheSet();
    for (auto &bitmap : set.bitmaps)
        bitmap.reset();
    set.dpi = 0;
}

void TreeGlyphBitmaps()
{
    GlyphSet &set = TheSet();
    for (auto &bitmap : set.bitmaps)
        if (!bitmap)
            bitmap = std::make_unique<TGPBitmap>();
    for (int i = 0; i < kTreeGlyphCount; ++i) {
        const auto glyph = TTreeGlyph(i);
        RenderSvgResource(*set.bitmaps[i], TreeGlyphResourceName(glyph), SideOf(glyph));
        // Repeated on every build, because each render starts again from the resource's own
        // colours.
        if (glyph == tgTreeNodeExpand)
            set.bitmaps[i]->ColorScale(0xFF000000u);
    }
    set.dpi = CurrentDpi();
    ++set.builds;
}

TGPBitmap &TreeGlyphBitmap(TTreeGlyph glyph)
{
    GlyphSet &set = TheSet();
    // Rendered again in place: a painter holding a glyph across a DPI change keeps a live one.
    if (set.dpi != CurrentDpi())
        TreeGlyphBitmaps();
    // An index outside the enum falls back to the open-window glyph instead of reading past the
    // array.
    return *set.bitmaps[glyph >= 0 && glyph < kTreeGlyphCount ? glyph : tgOpenWindow];
}

int TreeGlyphBuildCount() { return TheSet().builds; }

void DrawOpenWindowGlyph(vcl::HDC dc, const vcl::TRect &rect, bool hot, bool pressed, bool disabled, bool dimmed)
{
    if (!dc)
        return;
    TGPBitmap &glyph = TreeGlyphBitmap(tgOpenWindow);
    int x = rect.Left + (rect.Width() - glyph.Width()) / 2;
    int y = rect.Top + (rect.Height() - glyph.Height()) / 2;
    if (pressed) {
        x += Px1;
        y += Px1;
    }
    // A disabled or dimmed button keeps its state colour under the mouse: it cannot be used.
    const vcl::TColor tint = disabled ? kDisabledColor : dimmed ? kDimmedColor : hot ? kHotColor : vcl::clDefault;
    glyph.PaintTo(dc, x, y, tint, 255);
}

void DrawColorSwatch(vcl::TCanvas &canvas, const vcl::TRect &rect, bool hot, bool pressed, bool disabled, bool dimmed)
{
    vcl::HDC dc = canvas.Handle();
    if (!dc)
        return;
    const int side = CheckGlyphBox;
    vcl::TRect square =
        vcl::Bounds(rect.Left + (rect.Width() - side) / 2, rect.Top + (rect.Height() - side) / 2, side, side);
    // With a side of 13, this leaves an 11-pixel frame; the later shrink by two gives a 7-pixel
    // fill, with a one-pixel ring between them left unpainted.
    square.Inflate(-1, -1);
    if (pressed)
        square.Offset(Px1, Px1);
    const vcl::TColor frame = disabled ? kDisabledColor : dimmed ? kDimmedColor : hot ? vcl::clHighlight : vcl::clBlack;
    // Hot changes only the frame, so the user still sees the real colour under the mouse.
    const vcl::TColor fill = disabled ? kDisabledColor : dimmed ? kDimmedColor : canvas.Brush().Color();
    FrameRectColor(dc, square.Left, square.Top, square.Width(), square.Height(), Rgb(frame));
    square.Inflate(-2, -2);
    FillBoundsColor(dc, square.Left, square.Top, square.Width(), square.Height(), Rgb(fill));
}
