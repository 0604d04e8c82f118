#pragma once
// The library-wide glyph bitmaps of the node tree and of the edit atoms: folder signs,
// check boxes, radio buttons and the open-in-a-window button, rendered once per screen
// resolution from the program's SVG resources and then only blended. Also the window
// button and colour swatch painters of the edit atoms.
//
// Main thread only: one set shared by every control, not locked.
#include "platform/vcl/Canvas.h"
#include "platform/vcl/DC.h"

#include <QString>

class TGPBitmap;

// In the order the set is built; each is a square of side E (the expander metric),
// E + 2, or C (the check-box column metric).
enum TTreeGlyph {
    tgTreeNodeExpand,     // E: chevron down (expanded, chevron style), made black
    tgTreeNodeCollapse,   // E: chevron right
    tgZELExpand,          // E + 2: white box with a teal minus (plus-minus style)
    tgZELCollapse,        // E + 2: the same with a plus
    tgTreeNodeCheckBox,   // C
    tgTreeNodeCheckedBox, // C
    tgTreeNodeRadioOn,    // C
    tgTreeNodeRadioOff,   // C
    tgOpenWindow,         // C: the window button of edit atoms
    kTreeGlyphCount
};

// The resource that glyph is drawn from ("TreeNodeExpand" ...).
QString TreeGlyphResourceName(TTreeGlyph glyph);

// Builds the nine bitmaps at the sizes the metrics give now (made when missing, else
// rendered again in place). A tree rescaled for a new resolution frees and builds them
// again after the metrics moved.
void TreeGlyphBitmaps();
void FreeTreeGlyphBitmaps();
// One glyph of the set. The set is built on first use, and again when the library's DPI
// is no longer the one it was built at, so painters never blend glyphs of another scale.
TGPBitmap &TreeGlyphBitmap(TTreeGlyph glyph);
// How many times the set was built (tests).
int TreeGlyphBuildCount();

// `size` x `size`, cleared to transparent, with the SVG resource drawn over it at its own
// proportions. A missing or unreadable resource leaves it transparent.
void RenderSvgResource(TGPBitmap &bitmap, const QString &name, int size);

// The open-window glyph centred in rect (one metric pixel right and down while pressed),
// blended at full opacity: blue when hot, else $D0D0D0 when disabled, else $B8B8B8 when
// dimmed, else in its own colours.
void DrawOpenWindowGlyph(vcl::HDC dc, const vcl::TRect &rect, bool hot, bool pressed, bool disabled, bool dimmed);
// The colour square of a colour edit atom, in the canvas's brush colour: a one-pixel
// frame around a square of the check-glyph metric centred in rect and shrunk by one, the
// fill two pixels further in.
void DrawColorSwatch(vcl::TCanvas &canvas, const vcl::TRect &rect, bool hot, bool pressed, bool disabled, bool dimmed);
