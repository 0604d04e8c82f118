// Layout and painting of rich content, and the painters and click behaviour of the atoms.
#include "richcontrols/Didar.Utils.RichContent.h"

#include "controls/Didar.ZELStyleManager.h"
#include "controls/GDIPUtils.Bitmap.h"
#include "controls/GDIPUtils.Highlight.h"
#include "richcontrols/Didar.Glyphs.h"
#include "richcontrols/Didar.Utils.Canvas.h"
#include "richcontrols/Didar.Utils.h"
#include "richcontrols/Didar.ZELControls.Glyphs.h"
#include "richcontrols/Didar.ZELPictureStock.h"
#include "platform/vcl/TextMetrics.h"

#include <algorithm>
#include <cmath>

using vcl::TCanvas;
using vcl::TColor;
using vcl::TRect;
using vcl::TSize;

namespace {

constexpr TColor kDisabledColor = TColor(0xD0D0D0);
constexpr TColor kDimmedColor = TColor(0xB8B8B8);
constexpr TColor kBorderGrey = TColor(0xD6D3CF);
constexpr TColor kOutlineGrey = TColor(0xD8D8D8);
constexpr TColor kFrameGrey = TColor(0xC0C0C0);
constexpr TColor kPlaceholderGrey = TColor(0x808080);
// TColor keeps red in its low byte and blue in its high one, so 0x0000FF is pure red and the
// 0xFF0000 used further down is pure blue.
constexpr TColor kErrorRed = TColor(0x0000FF);
constexpr std::uint8_t kHoverAlpha = 64;
constexpr std::uint8_t kPressedAlpha = 32;

// One editor view shared by the whole program. It is null until SetAtomEditorView is called, so
// the painters test it before use, and nothing here deletes it.
IAtomEditorView *gEditorView = nullptr;

// GDI calls need real colour values, so system colours such as clWindow are resolved here first.
vcl::COLORREF Rgb(TColor c) { return vcl::COLORREF(vcl::ColorToRGB(c)); }

// The canvas's DC with the canvas font (and its colour) selected, for the GDI text calls
// that read the DC rather than the canvas.
vcl::HDC FontDC(TCanvas &canvas)
{
    // The canvas may have no DC. The null is passed on, and the text painters stop on it before
    // they draw.
    vcl::HDC dc = canvas.Handle();
    if (dc) {
        vcl::SelectFont(dc, canvas.Font());
        vcl::SetTextColor(dc, Rgb(canvas.Font().Color()));
    }
    return dc;
}

// In the default rounding mode a tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(double v) { return int(std::nearbyint(v)); }
// Turns a corner radius into the distance that keeps content clear of the curve: a radius of 10
// gives 7.
int OverSqrt2(int r) { return RoundHalfEven(double(r) / std::sqrt(2.0)); }

// An atom counts as disabled or dimmed through its own setting or through the state handed down
// from its content, so both must be off for normal colours.
bool Disabled(const TAtomItem &a, TAtomPaintStates s) { return !a.Enabled() || s.Has(psDisabled); }
bool Dimmed(const TAtomItem &a, TAtomPaintStates s) { return a.Flags().Has(afDimmed) || s.Has(psDimmed); }

TColor OwnerBack(const TAtomItem &a) { return a.Owner() ? a.Owner()->BackColor() : vcl::clWindow; }

// The link hover fill, with the pressed fill over it.
void LinkFills(TCanvas &canvas, const TRect &rect, bool hover, bool pressed)
{
    if (hover)
        TCanvasHelper::FillAlphaChamfered(canvas, rect, TRichContent::LinkColor, kHoverAlpha);
    if (pressed)
        TCanvasHelper::FillAlphaChamfered(canvas, rect, TRichContent::LinkColor, kPressedAlpha);
}

// The text height of "H": the font's cell height, as for any text.
int HeightOfH(TCanvas &canvas) { return vcl::TextMetrics().GetTextMetrics(canvas.Font()).tmHeight; }

// Text extent of a caption, or (0, height of "H") without one.
TSize CaptionSize(TCanvas &canvas, const QString &text)
{
    return text.isEmpty() ? TSize{0, HeightOfH(canvas)} : canvas.TextExtent(text);
}

// Label and button: the caption, the gap and the glyph or image.
TSize GlyphCaptionSize(TCanvas &canvas, const TAtomGlyphItem &a)
{
    // Only the width grows with the glyph. The height stays that of the caption, so a glyph taller
    // than the text does not raise the atom.
    TSize cs = CaptionSize(canvas, a.Text());
    if (!a.Image.isEmpty()) {
        if (cs.cx > 0)
            cs.cx += GlyphSpacing;
        cs.cx += a.IsGlyphString() ? TGlyph::GetCharSize(a.Glyph(), canvas.Font()).cx : GlyphSize;
    }
    return cs;
}

int ContentWidth(int glyphWidth, int textWidth)
{
    // The gap counts only when it separates two things. A glyph of 16 and a text of 40 need 56
    // plus GlyphSpacing, while either one alone needs just its own width.
    if (glyphWidth > 0 && textWidth > 0)
        return glyphWidth + GlyphSpacing + textWidth;
    return glyphWidth > 0 ? glyphWidth : textWidth;
}

void RoundRect(TCanvas &canvas, const TRect &r, int radius, TGPRoundCorners corners, TColor pen, TColor fill)
{
    TCanvasHelper::DrawRoundRect(canvas, r, radius, corners, pen, fill, 1.0f);
}

} // namespace

IAtomEditorView *AtomEditorView() { return gEditorView; }
void SetAtomEditorView(IAtomEditorView *view) { gEditorView = view; }

// --- layout

struct TRichContent::TLayout {
    int W = 0;
    int H = 0;
    // False in a measuring pass. Full-size labels and edits then report their natural size and not
    // the box that was offered.
    bool realPaint = false;
    // The part of the row that receives the next atom: 0 left, 1 centre, 2 right. PaintPass also
    // uses it as an index into its three start positions.
    int section = 0;
    // The innermost open font atom, or the root font when none is open. Back links between the
    // font atoms make this a stack.
    TAtomFont *font = nullptr;
    std::vector<TContentRow> rows;
    // Atoms whose minimum and maximum width are both -1. Their widths are settled after the loop,
    // when the space taken by the others is known.
    std::vector<TAtomItem *> stretching;
    // Set when a break ends single-line content. The height of that row has been added by then and
    // must not be added again.
    bool singleLineEnded = false;

    // Needs at least one row, which LayoutPass provides before the first atom. A push to rows may
    // move them, so do not hold this reference across a line break.
    TContentRow &Row() { return rows.back(); }
    int &SectionWidth()
    {
        // Returns a reference, so a caller can add an atom's width straight to the right section
        // of the current row.
        TContentRow &r = Row();
        return section == 1 ? r.centerWidth : section == 2 ? r.rightWidth : r.leftWidth;
    }
    // Nothing clamps this at zero, so callers must expect a negative result on an overfull row.
    int FreeWidth() { return W - Row().TotalWidth(); }

    void Place(TRichContent &content, TAtomItem &a, TSize cs, int left, int top, int right)
    {
        // The root font stands as null: a plain atom keeps no block for it.
        a.SetBackFont(font == content.fRootFont.get() ? nullptr : font);
        a.AdjustSize(cs);
        a.clientX = left;
        a.clientY = top;
        // The client box is the bare content and fWidth and fHeight are the outer box. A text of
        // 40 by 16 with margins of 1 gets a client size of 40 by 16 and an outer size of 42 by 18.
        // The top margin is used below the content as well.
        a.clientHeight = cs.cy;
        a.fHeight = cs.cy + 2 * top;
        // This is just the top of the row. PaintPass replaces it once the final row height is
        // known and the atom can be centred in it.
        a.fTop = content.fBodyHeight;
        if (a.fMinWidth == -1 && a.fMaxWidth == -1) {
            stretching.push_back(&a);
            // Until LayoutPass shares out the free width, clientWidth holds the sum of the two
            // margins. The atom adds nothing to its section, so the free width is still whole when
            // it is divided.
            a.clientWidth = left + right;
            a.fWidth = 0;
        } else {
            a.clientWidth = cs.cx;
            a.fWidth = left + cs.cx + right;
            SectionWidth() += a.fWidth;
        }
    }
};

// Runs once over the atoms, measures each in the font open at that point and puts it on the
// current row. It leaves the body size in fBodyWidth and fBodyHeight and the rows in lay, from
// which PaintPass works out positions. The canvas font may be a different one afterwards, so
// callers that go on using the canvas must restore it.
void TRichContent::LayoutPass(TCanvas &canvas, TLayout &lay, const TSVGIconImageCollection *images)
{
    (void)images; // nested contents are measured without images, atoms by their own sizes
    lay.section = 0;
    lay.font = &RootFont();
    lay.rows.assign(1, TContentRow{});
    lay.stretching.clear();
    lay.singleLineEnded = false;
    fBodyWidth = fBodyHeight = 0;
    const bool singleLine = fStates.Has(csSingleLine);
    const TAtomList list = AtomList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        TAtomItem &a = *list[i];
        a.fIndex = std::uint16_t(i);
        if (a.fAType == atBR) {
            // A break closes the row: the body keeps the widest row and the sum of the heights. An
            // empty row still counts as one line of text, so after a row of 18 and an empty one
            // with an "H" of 15 the next row starts at 33.
            fBodyWidth = std::max(fBodyWidth, lay.Row().TotalWidth());
            fBodyHeight += lay.Row().height > 0 ? lay.Row().height : HeightOfH(canvas);
            // Single-line content stops at its first break. The atoms after it are not laid out,
            // and PaintPass stops at the same place.
            if (singleLine) {
                lay.singleLineEnded = true;
                break;
            }
            TContentRow next;
            next.top = fBodyHeight;
            lay.rows.push_back(next);
            continue;
        }
        LayoutAtom(canvas, lay, a);
        // The tallest atom sets the row height, which is later used to centre the lower ones.
        lay.Row().height = std::max(lay.Row().height, a.fHeight);
    }
    if (!lay.stretching.empty()) {
        // The free width less both margins is split evenly, and the division drops any remainder.
        // With 196 left and two atoms each gets 98, and an atom that held 6 for its margins ends
        // with a client width of 92. These shares are not added to the section widths, so
        // fBodyWidth does not include them.
        const int share = (lay.FreeWidth() - 2 * ContentMarginX) / int(lay.stretching.size());
        for (TAtomItem *a : lay.stretching) {
            a->clientWidth = share - a->clientWidth; // it held its two margins
            a->fWidth = share;
        }
    }
    fBodyWidth = std::max(fBodyWidth, lay.Row().TotalWidth());
    if (!lay.singleLineEnded)
        fBodyHeight += lay.Row().height;
    fStates.Include(csFormatted);
}

// Measures one atom and hands its size and margins to Place. Alignment and font atoms take no
// room: they change the section or the font for the atoms after them. PaintPass replays the same
// changes, so a new kind of atom that alters either needs a case in both methods.
void TRichContent::LayoutAtom(TCanvas &canvas, TLayout &lay, TAtomItem &a)
{
    const int MX = ContentMarginX, MY = ContentMarginY;
    // A width of zero means the atom may use whatever the row has left.
    auto fixedOrFree = [&] { return a.Width() != 0 ? a.Width() : lay.FreeWidth(); };
    switch (a.fAType) {
    case atPARAGRAPH: {
        const int w = fixedOrFree();
        // The nested content measures in the canvas font it finds and may leave another:
        // the font of this content's following atoms is put back.
        const vcl::TFont kept = canvas.Font();
        TSize cs = static_cast<TAtomParagraph &>(a).Content().CalcSize(canvas, vcl::Rect(0, 0, w - 1, lay.H), nullptr);
        canvas.Font().Assign(kept);
        // For left and top alignment the nested content paints itself inset by these margins, so
        // its box has to include them on both sides.
        cs.cx += 2 * MX;
        cs.cy += 2 * MY;
        const int l = a.IsALink() ? 1 : 0;
        lay.Place(*this, a, cs, l, l, l);
        break;
    }
    case atALIGN:
        // An alignment atom carries its section number in clientWidth. The clamp keeps it inside
        // the three sections, as it is used as an array index while painting.
        lay.section = std::clamp(a.clientWidth, 0, 2);
        break;
    case atFONT: {
        auto &font = static_cast<TAtomFont &>(a);
        // Links the new font to the one it replaces, with null standing for the root. If A opens
        // and then B, B points to A and A to null, so two end atoms lead back to A and then to the
        // root.
        font.SetBackFont(lay.font == fRootFont.get() ? nullptr : lay.font);
        lay.font = &font;
        font.AssignTo(canvas.Font());
        break;
    }
    case atENDFONT:
        // A surplus end atom finds the root font in place and changes nothing.
        if (lay.font != fRootFont.get()) {
            lay.font = lay.font->BackFont() ? lay.font->BackFont() : fRootFont.get();
            lay.font->AssignTo(canvas.Font());
        }
        break;
    case atTEXT: {
        const int w = fixedOrFree();
        TSize cs{0, 0};
        if (!a.Text().isEmpty()) {
            unsigned flags = DTH_CALCRECT;
            if (fStates.Has(csEndEllipsis))
                flags |= DTH_END_ELLIPSIS;
            if (fStates.Has(csSingleLine))
                flags |= DTH_SINGLELINE;
            // With DTH_CALCRECT the call draws nothing and returns the text's box in r. No
            // highlight text is passed, as only the size is wanted.
            TRect r = vcl::Rect(0, 0, w - 1, lay.H);
            DrawTextHighlight(FontDC(canvas), a.Text(), QString(), r, flags);
            cs = {r.Width(), r.Height()};
        }
        // Clearing the limits also keeps text atoms out of the stretching list, which takes atoms
        // whose two width limits are -1.
        a.fMinWidth = a.fMaxWidth = a.fMinHeight = a.fMaxHeight = 0;
        const int l = a.IsALink() || a.Border() ? 1 : 0;
        lay.Place(*this, a, cs, l, l, l);
        break;
    }
    case atLABEL:
        // Only a real paint lets the label fill the content box. A measuring pass falls through to
        // the natural size, so an enclosing paragraph does not grow to the space it offered.
        if (a.FullSize() && lay.realPaint)
            lay.Place(*this, a, {lay.W - 2 * MX, lay.H - 2 * MY}, 0, 0, 0);
        else
            lay.Place(*this, a, GlyphCaptionSize(canvas, static_cast<TAtomLabel &>(a)), Px1, Px1, Px1);
        break;
    case atGLYPH: {
        auto &g = static_cast<TAtomGlyph &>(a);
        // A glyph smaller than the surrounding font still reserves room at the font's size: 8 in a
        // font of 12 is measured as 12. The painter then aligns the smaller glyph inside that box.
        const TSize cs = TGlyph::GetCharSize(g.Src(), std::max(canvas.Font().Size(), g.Size()), canvas.Font().Style());
        lay.Place(*this, a, cs, GlyphPadding, GlyphPadding, GlyphPadding);
        break;
    }
    case atIMAGE: {
        // An image without a usable size becomes a GlyphSize square. Place stores that as its
        // client size, so TAtomImage::Paint creates its bitmap with the same dimensions.
        const TSize cs = a.clientWidth >= 1 && a.clientHeight >= 1 ? TSize{a.clientWidth, a.clientHeight}
                                                                   : TSize{GlyphSize, GlyphSize};
        lay.Place(*this, a, cs, GlyphSpacing, GlyphSpacing, GlyphSpacing);
        break;
    }
    case atPICTURE: {
        const int m = a.Border() ? Px1 : 0;
        lay.Place(*this, a, {a.clientWidth, a.clientHeight}, m, m, m);
        break;
    }
    case atBUTTON:
        lay.Place(*this, a, GlyphCaptionSize(canvas, static_cast<TAtomButton &>(a)), 2 * ButtonPadding, ButtonPadding,
                  2 * ButtonPadding);
        break;
    case atCHECK: {
        TSize cs{CheckSize, CheckSize};
        if (!a.Text().isEmpty()) {
            const TSize ts = canvas.TextExtent(a.Text());
            // The painter starts the text at CheckSize plus twice EditPaddingX from the left edge,
            // so the Px4 counted here ends up as spare room behind the text.
            cs.cx += Px4 + ts.cx;
            cs.cy = std::max(CheckSize, ts.cy);
        }
        lay.Place(*this, a, cs, EditPaddingX, EditPaddingY, EditPaddingX);
        break;
    }
    case atEDIT: {
        auto &e = static_cast<TAtomEdit &>(a);
        // A drop-down list is brought in line with its entries before it is measured, because the
        // text shown decides the width. Text edits look up Ident from the text, and integer and
        // colour edits look up the text from Ident.
        if (e.DropDownStyle == dsDropDownList && e.DropList) {
            const TDropDownList &list = *e.DropList;
            if (e.DataType == dtText) {
                int found = -1;
                // The search ignores case and stops at the first match, so of two equal
                // descriptions the one with the lower index wins.
                for (int k = 0; k < list.Count() && found < 0; ++k)
                    if (list.getDesc(k).compare(e.Text(), Qt::CaseInsensitive) == 0)
                        found = k;
                if (found >= 0)
                    e.Ident = found;
                else
                    e.TAtomItem::SetText(list.NullText());
            } else if (e.DataType == dtInteger || e.DataType == dtColor) {
                QString desc;
                if (e.Ident < 0) {
                    // The qualified call runs the base setter directly and bypasses any override
                    // in TAtomEdit.
                    e.TAtomItem::SetText(list.NullText());
                } else if (list.TryGet(desc, e.Ident)) {
                    e.TAtomItem::SetText(desc);
                } else {
                    // An Ident that the list does not know is reset to -1, the value for no
                    // choice, and the null text is shown.
                    e.Ident = -1;
                    e.TAtomItem::SetText(list.NullText());
                }
            }
        }
        if (e.FullSize() && lay.realPaint) {
            lay.Place(*this, a, {lay.W - 2 * MX, lay.H - 2 * MY}, 0, 0, 0);
            break;
        }
        // An empty edit is measured as "H" so that it keeps the height of a text line and some
        // width.
        TSize cs = canvas.TextExtent(e.Text().isEmpty() ? QStringLiteral("H") : e.Text());
        // A bordered edit needs enough padding to keep its text off the rounded corners: a radius
        // of 10 asks for 7, unless EditPaddingX is larger.
        e.Padding.Left = e.Border() ? std::max(int(EditPaddingX), OverSqrt2(e.Radius)) : 0;
        // The right side is copied before the image width is added, so an image widens only the
        // left padding. Edits with a drop-down button keep the right padding they were given.
        if (e.DropDownStyle == dsNone)
            e.Padding.Right = e.Padding.Left;
        if (!e.Image.isEmpty())
            e.Padding.Left += EditGlyphWidth;
        const int extra = e.Padding.Left + e.Padding.Right + 14;
        const TContentRow &row = lay.Row();
        // Cuts the text width to what lies between the left and right sections. With W 200, left
        // 50, right 30 and extra 24, a text of 120 is cut to 96, while one of 60 stays as it is.
        if (row.leftWidth + cs.cx + extra >= lay.W - row.rightWidth)
            cs.cx = lay.W - row.rightWidth - row.leftWidth - extra;
        lay.Place(*this, a, cs, e.Padding.Left, e.Padding.Top, e.Padding.Right);
        break;
    }
    case atGAUGE: {
        TSize cs{a.Width(), a.Height()};
        // A gauge under 2 pixels in either direction counts as unsized and takes the extent of a
        // sample text, so it follows the font.
        if (cs.cx < 2 || cs.cy < 2)
            cs = canvas.TextExtent(QStringLiteral("(====)"));
        lay.Place(*this, a, cs, Px2, Px1, Px2);
        break;
    }
    case atSPACE:
        // A space widens its section but has no height, so it cannot raise the row.
        lay.SectionWidth() += a.Width();
        a.fWidth = a.Width();
        a.fHeight = 0;
        break;
    default:
        break;
    }
}

// --- painting

void TRichContent::Paint(TCanvas &canvas, const TRect &rc, const TSVGIconImageCollection *images,
                         const QString &highlightText, const void *tagX, const void *tagY, std::uint16_t atomID,
                         TAtomPaintStates paintStates)
{
    const int W = rc.Width(), H = rc.Height();
    // A box that its own margins use up is left alone: no layout runs and no state of the content
    // changes.
    if (W <= 2 * ContentMarginX || H <= 2 * ContentMarginY)
        return;
    // The layout pass switches the canvas font as it meets font atoms. This copy becomes the root
    // font and is put back before painting, so both passes start from the same font.
    const vcl::TFont kept = canvas.Font();
    TGlyph::SetGlyphSet(gsDefault);
    fCurrent = -1;
    fLocation = rc.TopLeft();
    TAtomFont &root = RootFont();
    root.Assign(kept);
    root.fID = 0;
    root.fFlags = {};

    TLayout lay;
    lay.W = W;
    lay.H = H;
    lay.realPaint = !paintStates.Has(psCalcSize);
    LayoutPass(canvas, lay, images);
    // A measuring call ends here with the body size set and nothing drawn.
    if (paintStates.Has(psCalcSize))
        return;

    // The content's own flags join the states passed in, and nested paragraphs receive the result.
    // A disabled content therefore hands that state to the contents inside it.
    if (fStates.Has(csDisabled))
        paintStates.Include(psDisabled);
    if (fStates.Has(csDimmed))
        paintStates.Include(psDimmed);
    canvas.Font().Assign(kept);
    PaintPass(canvas, rc, lay, images, highlightText, tagX, tagY, atomID, paintStates);
}

// Goes through the atoms in the same order as LayoutPass and replays its row, section and font
// changes, so each atom meets the state it was measured in. It turns the stored widths into final
// positions and then lets the atom paint itself if it can be seen.
void TRichContent::PaintPass(TCanvas &canvas, const TRect &rc, TLayout &lay, const TSVGIconImageCollection *images,
                             const QString &highlightText, const void *tagX, const void *tagY, std::uint16_t atomID,
                             TAtomPaintStates states)
{
    const int MX = ContentMarginX, MY = ContentMarginY;
    const int W = lay.W, H = lay.H;
    // Shifts all rows together by the widest one: in a box of 200 a centred body of 120 starts at
    // 40.
    int originX = fHorzAlign == haCenter ? (W - fBodyWidth) / 2 : fHorzAlign == haRight ? W - fBodyWidth - MX : MX;
    const int originY =
        fVertAlign == vaTop ? MY : fVertAlign == vaBottom ? H - fBodyHeight - MY : (H - fBodyHeight) / 2;
    vcl::HDC dc = canvas.Handle();
    // Content wider than the box is clipped to it and starts at the left edge whatever its
    // alignment, so the beginning stays visible. Only the width decides this. The DC is saved
    // first so that the narrower clip can be undone.
    const bool clipped = W < fBodyWidth && dc;
    int saved = 0;
    if (clipped) {
        saved = vcl::SaveDC(dc);
        vcl::IntersectClipRect(dc, rc.Left, rc.Top, rc.Right, rc.Bottom);
        originX = 0;
    }
    const vcl::TFont kept = canvas.Font();
    TAtomFont *font = &RootFont();
    font->Assign(kept);
    if (dc) {
        vcl::SetTextColor(dc, Rgb(kept.Color()));
        vcl::SetBkMode(dc, vcl::TRANSPARENT);
    }

    std::size_t rowIndex = 0;
    int starts[3] = {};
    auto rowStarts = [&] {
        const TContentRow &row = lay.rows[rowIndex];
        starts[0] = 0;
        // The right section ends at the right margin once originX is added. The centre section
        // sits in the middle of the gap between the other two and not of the box: with W 200,
        // margins of 2, left 40, right 30 and centre 50, right starts at 166 and centre at 78.
        starts[2] = W - row.rightWidth - 2 * MX;
        starts[1] = (starts[0] + row.leftWidth + starts[2]) / 2 - row.centerWidth / 2;
    };
    // The section carries over line breaks, as in the layout pass.
    lay.section = 0;
    rowStarts();
    // Moves its section on by the atom's width and centres the atom in the row: one of 20 in a row
    // of 30 sits 5 lower. fLeft and fTop stay relative to the content's box, while the returned
    // rectangle is in canvas coordinates.
    auto place = [&](TAtomItem &a) {
        const TContentRow &row = lay.rows[rowIndex];
        const int x = starts[lay.section];
        starts[lay.section] += a.fWidth;
        a.fLeft = x + originX;
        a.fTop = row.top + originY + (row.height - a.fHeight) / 2;
        return vcl::Bounds(a.fLeft + rc.Left, a.fTop + rc.Top, a.fWidth, a.fHeight);
    };
    const bool enabled = !fStates.Has(csDisabled);
    const bool singleLine = fStates.Has(csSingleLine);
    // Atoms wholly outside the DC's clip would draw nothing: they are placed, not painted.
    TRect visible;
    // GetClipBox returns 0 on failure, and then nothing is culled. An empty clip is a success with
    // an empty rectangle, which hides all atoms.
    const bool culled = dc && vcl::GetClipBox(dc, &visible) != 0;
    auto shows = [&](const TRect &box) {
        if (!dc)
            return false; // a canvas without a DC draws nothing
        return !culled || (box.Right > visible.Left && box.Left < visible.Right && box.Bottom > visible.Top &&
                           box.Top < visible.Bottom);
    };

    for (const auto &item : AtomList()) {
        TAtomItem &a = *item;
        switch (a.fAType) {
        case atBR:
            if (singleLine || rowIndex + 1 >= lay.rows.size())
                goto done;
            ++rowIndex;
            rowStarts();
            break;
        case atPARAGRAPH: {
            const TRect box = place(a);
            TRect nested = a.ClientRect();
            nested.Offset(box.Left, box.Top);
            // A paragraph that begins above the content box is painted from the top of that box.
            nested.Top = std::max(nested.Top, rc.Top);
            const vcl::TFont before = canvas.Font();
            static_cast<TAtomParagraph &>(a).Content().Paint(canvas, nested, images, highlightText, tagX, tagY,
                                                             atomID, states);
            canvas.Font().Assign(before);
            break;
        }
        case atALIGN:
            lay.section = std::clamp(a.clientWidth, 0, 2);
            break;
        case atFONT:
            // The same back links as in the layout pass, followed here a second time from the root
            // font.
            a.SetBackFont(font == fRootFont.get() ? nullptr : font);
            font = static_cast<TAtomFont *>(&a);
            font->AssignTo(canvas.Font(), BackColor(), enabled);
            break;
        case atENDFONT:
            if (font != fRootFont.get()) {
                font = font->BackFont() ? font->BackFont() : fRootFont.get();
                font->AssignTo(canvas.Font(), BackColor(), enabled);
            }
            break;
        case atTEXT: {
            const TRect box = place(a);
            if (!shows(box))
                break;
            // Works on a copy, so the mark for this atom does not reach the next one. An atomID of
            // 0 means that no atom is current.
            TAtomPaintStates s = states;
            s.Set(psCurrent, a.fID == atomID && atomID != 0);
            const TColor colour = canvas.Font().Color();
            // For a link this leaves the canvas font in the link colour, which is why the old
            // colour is put back afterwards.
            a.PaintText(canvas, box, s, images, highlightText);
            if (a.IsALink())
                canvas.Font().SetColor(colour);
            break;
        }
        case atEDIT: {
            states.Exclude(psHover);
            // The edit that holds the editor is not marked as hovered as well, so its frame shows
            // one state at a time.
            if (gEditorView && gEditorView->IsTarget(tagX, tagY, a.fID))
                states.Include(psEditing);
            else if (a.fID == atomID && atomID != 0)
                states.Include(psHover);
            const TRect box = place(a);
            // The edited atom paints even out of sight: its painter keeps the editor's rectangle.
            if (shows(box) || (dc && states.Has(psEditing)))
                a.PaintText(canvas, box, states, images, highlightText);
            break;
        }
        case atSPACE:
            // Nothing is drawn, but the call moves the section on so that the following atoms land
            // after the gap.
            place(a);
            break;
        default: {
            const TRect box = place(a);
            if (!shows(box))
                break;
            TAtomPaintStates s = states;
            // These atoms learn that they are under the pointer through psHover, whereas text
            // atoms get psCurrent.
            s.Set(psHover, a.fID == atomID && atomID != 0);
            a.Paint(canvas, box, s, images);
            break;
        }
        }
    }
done:
    fStates.Include(csPainted);
    if (clipped)
        vcl::RestoreDC(dc, saved);
}

// Runs Paint as a measuring pass and returns the body size it leaves behind. The size has no
// content margins, so a caller that wants a box adds them, as the paragraph case does.
TSize TRichContent::CalcSize(TCanvas &canvas, const TRect &rc, const TSVGIconImageCollection *images)
{
    Paint(canvas, rc, images, QString(), nullptr, nullptr, 0, TAtomPaintStates{psCalcSize});
    return {fBodyWidth, fBodyHeight};
}

void TRichContent::Format(const vcl::TFont &aFont, const TRect &rc, const TSVGIconImageCollection *images)
{
    // The tiny bitmap only supplies a canvas to measure and paint on. It is a full paint and not a
    // measuring one, so the atoms also get their final positions and full-size atoms take the
    // whole box. Atoms outside the bitmap's clip are placed but not drawn.
    TGPBitmap surface(4, 4);
    TCanvas &canvas = surface.Canvas();
    canvas.Font().Assign(aFont);
    Paint(canvas, rc, images, QString(), nullptr, nullptr, 0, {});
}

// --- atoms

void TAtomItem::Paint(TCanvas &canvas, const TRect &rect, TAtomPaintStates paintStates,
                      const TSVGIconImageCollection *images)
{
    // The default for atoms that have only a text painter. Callers that need highlighting call
    // PaintText directly.
    PaintText(canvas, rect, paintStates, images, QString());
}

void TAtomItem::PaintText(TCanvas &canvas, const TRect &rect, TAtomPaintStates paintStates,
                          const TSVGIconImageCollection *, const QString &highlightText)
{
    canvas.Brush().SetStyle(vcl::bsClear);
    const bool disabled = Disabled(*this, paintStates);
    // Changes the canvas font itself, so a frame drawn below takes the link colour too. PaintPass
    // restores the colour after the atom.
    if (IsALink() && !disabled) {
        canvas.Font().SetColor(TRichContent::LinkColor);
        if (paintStates.Has(psCurrent))
            LinkFills(canvas, rect, paintStates.Has(psHover), paintStates.Has(psPressed));
    }
    TRect client = ClientRect();
    client.Offset(rect.Left, rect.Top);
    // A text atom with no text has an empty client box and ends here.
    if (client.IsEmpty())
        return;
    const TRichContent *owner = fOwner;
    unsigned flags = 0;
    if (owner && owner->SingleLine())
        flags |= DTH_SINGLELINE;
    if (fFlags.Has(afEndEllipsis) || (owner && owner->EndEllipsis()))
        flags |= DTH_END_ELLIPSIS;
    if (owner && owner->HorzAlign() == haCenter)
        flags |= DTH_CENTER;
    else if (owner && owner->HorzAlign() == haRight)
        flags |= DTH_RIGHT;
    if (owner && owner->VertAlign() == vaCenter)
        flags |= DTH_VCENTER;
    else if (owner && owner->VertAlign() == vaBottom)
        flags |= DTH_BOTTOM;

    if (fFlags.Has(afBorder) || fFlags.Has(afOutline)) {
        const int d = ScaleToDpi(FocusInset);
        TRect o = rect;
        o.Top += 1;
        o.Inflate(2 * d, d);
        if (fFlags.Has(afOutline))
            o.Inflate(Px3, 0);
        // The radius is half the height less one, which gives round ends. For a height of 21 it is
        // 10, and a border then grows the box by 7 at each side and 2 above and below. It is drawn
        // before the text because its fill would cover it.
        if (fFlags.Has(afRounded)) {
            const double r = (o.Height() - 1) / 2.0;
            if (fFlags.Has(afBorder))
                o.Inflate(std::max(1, RoundHalfEven(r / std::sqrt(2.0))), 2);
            RoundRect(canvas, o, RoundHalfEven(r), AllRoundCorners(), canvas.Font().Color(), canvas.Brush().Color());
        } else {
            FrameRectColor(canvas.Handle(), o.Left, o.Top, o.Width(), o.Height(), Rgb(canvas.Font().Color()));
        }
    }
    // Disabled wins over dimmed and dimmed over the atom's own colour. clNone and clDefault both
    // mean that the atom has none, and the canvas colour stays.
    TColor colour = canvas.Font().Color();
    if (disabled)
        colour = kDisabledColor;
    else if (fFlags.Has(afDimmed))
        colour = kDimmedColor;
    else if (Color() != vcl::clNone && Color() != vcl::clDefault)
        colour = Color();
    vcl::HDC dc = FontDC(canvas);
    if (!dc)
        return;
    const vcl::COLORREF previous = vcl::SetTextColor(dc, Rgb(colour));
    DrawTextHighlight(dc, fText, highlightText, client, flags);
    vcl::SetTextColor(dc, previous);
}

void TAtomItem::Invalidate(vcl::HWND aWnd) const
{
    // Without an owner there is no position to work from and nothing happens. The owner's location
    // is the corner of the box it was last painted in.
    if (fOwner)
        fOwner->Invalidate(aWnd, this, fOwner->Location().X, fOwner->Location().Y);
}

void TAtomItem::Invalidate(vcl::TControl *aCtl) const
{
    auto *win = dynamic_cast<vcl::TWinControl *>(aCtl);
    // HandleAllocated is asked first because reading Handle would create the window. A control
    // without a window, or a null one, fails the cast and is skipped.
    if (win && win->HandleAllocated())
        Invalidate(win->Handle());
}

// Gives the size of the glyph or image and prepares what PaintGlyph needs. A named image is
// rendered into bitmap, while a glyph character leaves it null, and that tells PaintGlyph which of
// the two to draw. The result is false when there is nothing to show.
bool TAtomGlyphItem::MeasureGlyph(TCanvas &canvas, std::unique_ptr<TGPBitmap> &bitmap, TSize &size,
                                  const TSVGIconImageCollection *images) const
{
    bitmap.reset();
    size = {0, 0};
    if (Image.isEmpty())
        return false;
    if (IsGlyphString()) {
        // The font size plus one has to match the size used in PaintGlyph, or the glyph would be
        // centred by the wrong extent.
        size = TGlyph::GetCharSize(Glyph(), canvas.Font().Size() + 1, canvas.Font().Style());
        // Rounds the height down to an even number: 17 becomes 16.
        size.cy &= ~1;
    } else {
        bitmap = std::make_unique<TGPBitmap>(GlyphSize, GlyphSize);
        bitmap->Clear(0);
        // Without a collection the bitmap stays blank, but its size still counts, so the caption
        // keeps its place.
        if (images)
            DrawNamed(*images, bitmap->Handle(), bitmap->BoundsRect(), Image, 1.0f);
        size = {GlyphSize, GlyphSize};
    }
    return size.cx != 0 || size.cy != 0;
}

void TAtomGlyphItem::PaintGlyph(TCanvas &canvas, int x, int y, TGPBitmap *bitmap) const
{
    vcl::HDC dc = canvas.Handle();
    if (!dc)
        return;
    if (bitmap) {
        bitmap->PaintTo(dc, x, y, vcl::clDefault, 255);
        return;
    }
    if (!IsGlyphString() || Glyph().isNull())
        return;
    TColor colour = TColorHelper::OrDefault(GlyphColor, canvas.Font().Color());
    if (!Enabled())
        colour = BlendColors(colour, OwnerBack(*this), 64);
    // The glyph set is shared by all painters and TAtomGlyph::Paint switches it, so it is set
    // again before drawing.
    TGlyph::SetGlyphSet(gsDefault);
    const int size = canvas.Font().Size() + 1;
    const QChar back = GlyphBack();
    const bool hasBack = Image.front().unicode() >= 2 && !back.isNull() && back != u' ';
    TGlyph::Draw(dc, x, y, Glyph(), hasBack ? back : QChar(0), colour,
                 TColorHelper::OrDefault(GlyphBackColor, canvas.Font().Color()), size, vcl::clNone);
}

// Measures the caption and glyph as the layout did, draws the border or background, and then puts
// the glyph and caption side by side. Align moves the two as one block.
void TAtomLabel::PaintText(TCanvas &canvas, const TRect &rect, TAtomPaintStates paintStates,
                           const TSVGIconImageCollection *images, const QString &highlightText)
{
    const TSize ts = CaptionSize(canvas, Text());
    int glyphWidth = 0;
    std::unique_ptr<TGPBitmap> bitmap;
    if (IsGlyphString()) {
        glyphWidth = TGlyph::GetCharSize(Glyph(), canvas.Font()).cx;
    } else if (!Image.isEmpty()) {
        glyphWidth = GlyphSize;
        bitmap = std::make_unique<TGPBitmap>(GlyphSize, GlyphSize);
        bitmap->Clear(0);
        if (images)
            DrawNamed(*images, bitmap->Handle(), bitmap->BoundsRect(), Image, 1.0f);
    }
    const int contentWidth = ContentWidth(glyphWidth, Text().isEmpty() ? 0 : ts.cx);
    int x = Align == haCenter ? (rect.Left + rect.Right - contentWidth) / 2
          : Align == haRight  ? rect.Right - contentWidth - Padding.Right
                              : rect.Left + Padding.Left;
    // Content wider than the label starts at its left edge: centring 120 in a label from 0 to 100
    // would give -10, which becomes 0.
    x = std::max(x, rect.Left);

    if (Border()) {
        TColor border = BorderColor;
        // A default border colour is looked up in the label's font first and falls back to grey if
        // that has none either.
        if (border == vcl::clDefault)
            border = Font() ? Font()->Color() : vcl::clDefault;
        if (border == vcl::clDefault)
            border = kBorderGrey;
        if (Flags().Has(afRounded)) {
            // A radius of -1 asks for round ends. The box then grows outwards to keep the curve
            // off the content: a height of 21 gives a radius of 10 and 7 more at each side.
            const int radius = Radius == -1 ? (rect.Height() - 1) / 2 : Radius;
            TRect r = rect;
            r.Inflate(std::max(1, OverSqrt2(radius)), 2);
            RoundRect(canvas, r, radius, AllRoundCorners(), border, BackColor);
        } else {
            const TRect r = rect.Inflated(1, 1);
            FrameRectColor(canvas.Handle(), r.Left, r.Top, r.Width(), r.Height(), Rgb(border));
        }
    } else if (BackColor != vcl::clNone) {
        FillBoundsColor(canvas.Handle(), rect.Left, rect.Top, rect.Width(), rect.Height(), Rgb(BackColor));
    }
    vcl::HDC dc = FontDC(canvas);
    if (!dc)
        return;
    vcl::SetBkMode(dc, vcl::TRANSPARENT);
    TColor colour = canvas.Font().Color();
    if (Disabled(*this, paintStates))
        colour = kDisabledColor;
    else if (Dimmed(*this, paintStates))
        colour = kDimmedColor;
    else if (Color() != vcl::clDefault && Color() != vcl::clNone)
        colour = Color();
    const vcl::COLORREF previous = vcl::SetTextColor(dc, Rgb(colour));
    if (glyphWidth > 0) {
        if (bitmap) {
            bitmap->PaintTo(dc, x, (rect.Top + rect.Bottom - GlyphSize) / 2, vcl::clDefault, 255);
        } else if (!Glyph().isNull()) {
            TGlyph::SetGlyphSet(gsDefault);
            TGlyph::Draw(dc, vcl::Bounds(x, rect.Top, glyphWidth, rect.Height()), Glyph(), canvas.Font().Color(),
                         canvas.Font().Size(), vcl::clNone);
        }
        x += glyphWidth + GlyphSpacing;
    }
    const int y = (rect.Top + rect.Bottom - ts.cy) / 2;
    TextOutHighlight(dc, x, y, rect, Text(), highlightText, Owner() && Owner()->EndEllipsis());
    vcl::SetTextColor(dc, previous);
}

// Paints the edit from back to front: frame, glyph, buttons and text. It relies on the paddings
// set in LayoutAtom, stores AlignOffset while aligning the text, and exchanges data with the
// editor view when this atom is being edited.
void TAtomEdit::PaintText(TCanvas &canvas, const TRect &rect, TAtomPaintStates paintStates,
                          const TSVGIconImageCollection *images, const QString &highlightText)
{
    IAtomEditorView *editor = AtomEditorView();
    // A true value implies that editor is not null, which the later uses under editing rely on.
    const bool editing = editor && editor->IsAtom(this);
    const bool disabled = Disabled(*this, paintStates);
    const bool dimmed = Dimmed(*this, paintStates);
    const TColor ownerBack = OwnerBack(*this);
    // A border colour of clNone draws the frame in the edit's background colour, and clDefault
    // means grey.
    TColor frame = BorderColor == vcl::clNone ? BackColor : BorderColor == vcl::clDefault ? kBorderGrey : BorderColor;

    // 1-2. frame
    if (!disabled && Border()) {
        TColor pen = frame;
        TZELStyleManager *styles = CurrentStyleManager();
        // An error outranks focus and focus outranks hover. Without a style manager the last two
        // keep the normal frame colour.
        if (Error())
            pen = kErrorRed;
        else if (editing && styles)
            pen = styles->Edit()->BorderFocusedColor();
        else if (paintStates.Has(psHover) && styles)
            pen = styles->Edit()->BorderHoverColor();
        TGPRoundCorners corners = AllRoundCorners();
        // While the drop list is open only the top corners are rounded, so the lower edge stays
        // straight.
        if (editing && editor->IsDropListVisible())
            corners = TGPRoundCorners(rcTopLeft) | rcTopRight;
        RoundRect(canvas, rect, Radius, corners, pen, ownerBack);
    }
    // 3. glyph
    if (!Image.isEmpty()) {
        std::unique_ptr<TGPBitmap> bitmap;
        TSize gs;
        if (MeasureGlyph(canvas, bitmap, gs, images)) {
            // With the plain padding of EditPaddingX and no drop-down button this centres the
            // glyph in the strip of EditGlyphWidth added by the layout: a glyph of 16 in a strip
            // of 20 starts 2 from the left edge.
            const int gx = rect.Left + (Padding.Left + Padding.Right - gs.cx) / 2 - EditPaddingX;
            PaintGlyph(canvas, gx, rect.Top + (rect.Height() - gs.cy) / 2, bitmap.get());
        }
    }
    // 4. text rectangle
    TRect tr = rect;
    if (WinBtn())
        tr.Left += WinBtnWidth;
    // 5. drop-down button
    if (DropDownStyle != dsNone) {
        TRect btn = vcl::Rect(rect.Right - DropBtnWidth - Px2, rect.Top, rect.Right, rect.Bottom);
        btn.Inflate(-Px2, -Px2);
        // The inset applies to three sides only, as the button reaches the right edge of the edit.
        btn.Right = rect.Right;
        TColor hot = vcl::TColor(15003644);
        // The literal colour serves only when no style manager is present.
        if (TZELStyleManager *styles = CurrentStyleManager())
            hot = styles->HotPoint()->OverColor();
        if (paintStates.Has(psComboHover) && paintStates.Has(psPressed))
            hot = ScaleColorPercent(hot, 80);
        if (paintStates.Has(psComboHover)) {
            if (paintStates.Has(psRounded)) {
                TRect r = btn.Inflated(Px2, Px2);
                r.Right = rect.Right;
                RoundRect(canvas, r, Radius, TGPRoundCorners(rcTopRight) | rcBottomRight, ScaleColorPercent(hot, 60),
                          hot);
            } else {
                const TRect r = btn.Inflated(Px1, Px1);
                FillBoundsColor(canvas.Handle(), r.Left, r.Top, r.Width(), r.Height(), Rgb(hot));
                FrameRectColor(canvas.Handle(), r.Left, r.Top, r.Width(), r.Height(), Rgb(ScaleColorPercent(hot, 60)));
            }
        }
        canvas.Brush().SetStyle(vcl::bsClear);
        const int size = canvas.Font().Size();
        // Limits the button glyph to size 13: a font of 20 draws it at 13 and one of 11 at 11. The
        // old size must come back afterwards, as the text below uses the same font.
        canvas.Font().SetSize(std::min(size, 13));
        TColor glyphColour = canvas.Font().Color();
        if (disabled)
            glyphColour = kDisabledColor;
        else if (dimmed)
            glyphColour = kDimmedColor;
        TGlyph::SetGlyphSet(gsDefault);
        const QChar ch = DropDownStyle == dsEllipsis ? QChar(0x2026)
                       : DropDownStyle == dsSearch   ? QChar(0xE71E)
                                                     : QChar(0xE70D);
        TGlyph::Draw(canvas.Handle(), btn, ch, glyphColour, canvas.Font().Size(), vcl::clNone);
        canvas.Font().SetSize(size);
        tr.Right -= DropBtnWidth;
    }
    // 6. window button
    if (WinBtn()) {
        TRect wb = vcl::Bounds(rect.Left, rect.Top, WinBtnWidth + Padding.Left - Px2, rect.Height());
        const bool hover = paintStates.Has(psWinBtnHover), down = paintStates.Has(psWinBtnDown);
        if (DataType == dtColor) {
            wb.Offset(Px1, 0);
            // The brush is borrowed for the swatch, so its colour and style are kept and put back.
            const TColor brush = canvas.Brush().Color();
            const vcl::TBrushStyle style = canvas.Brush().Style();
            canvas.Brush().SetStyle(vcl::bsSolid);
            canvas.Brush().SetColor(AsColor());
            DrawColorSwatch(canvas, wb, hover, down, disabled, dimmed);
            canvas.Brush().SetColor(brush);
            canvas.Brush().SetStyle(style);
        } else if (!WinBtnGlyph.isNull()) {
            TColor c = canvas.Font().Color();
            if (hover)
                c = TColor(0xFF0000);
            if (disabled)
                c = kDisabledColor;
            else if (dimmed)
                c = kDimmedColor;
            if (down)
                wb.Offset(Px1, Px1);
            TGlyph::SetGlyphSet(gsDefault);
            TGlyph::Draw(canvas.Handle(), wb, WinBtnGlyph, c, canvas.Font().Size(), vcl::clNone);
        } else {
            DrawOpenWindowGlyph(canvas.Handle(), wb, hover, down, disabled, dimmed);
        }
    }
    // 7. the editor's rectangle follows the box
    if (editing) {
        // Done on each paint while editing, so the editor follows when the layout changes. A
        // maximum width of 0 or less sets no limit.
        int w = ClientRect().Width();
        if (fMaxWidth > 0)
            w = std::min(w, fMaxWidth);
        editor->SetEditWidth(w);
        editor->AdjustAtomOffset();
    }
    // 8. display text
    QString display = Text();
    // Keeps one mask character for each character of the text, so "abc" shows as three. From here
    // on display is used and the real text is not drawn.
    if (DataType == dtPassword)
        display = QString(Text().size(), editor ? editor->PasswordChar() : QChar(u'$'));
    const bool placeholder = display.isEmpty();
    if (placeholder)
        display = PlaceHolder;
    // 9. alignment
    Padding.AssignTo(tr);
    vcl::HDC dc = FontDC(canvas);
    if (!dc)
        return;
    const TSize ts = canvas.TextExtent(display);
    int x = tr.Left + BoundsOffset;
    int y = tr.Top;
    AlignOffset = 0;
    // Alignment applies only when the text is narrower than its rectangle. In one from 10 to 110 a
    // text of 40 aligned right starts at 70 with an AlignOffset of 59, and centred it has an
    // AlignOffset of 30. Longer text starts at the left and at the top, whatever VertAlign says.
    if ((HorzAlign != haLeft || VertAlign != vaTop) && ts.cx < tr.Width()) {
        if (HorzAlign == haRight) {
            x = tr.Right - ts.cx;
            AlignOffset = x - tr.Left - 1;
        } else if (HorzAlign == haCenter) {
            AlignOffset = (tr.Width() - ts.cx) / 2;
            x += AlignOffset;
        }
        if (VertAlign == vaBottom)
            y = tr.Bottom - ts.cy - Padding.Bottom;
        else if (VertAlign == vaCenter || VertAlign == vaDefault)
            y = tr.Top + (tr.Height() - ts.cy) / 2;
    }
    // 10. placeholder
    if (placeholder) {
        if (!display.isEmpty()) {
            vcl::SetBkMode(dc, vcl::TRANSPARENT);
            const TColor grey = BlendColors(kPlaceholderGrey, BackColor, 128);
            TextOutColor(dc, x, tr.Top + (tr.Height() - ts.cy) / 2, vcl::ETO_CLIPPED, &tr, display, grey);
        }
        canvas.Brush().SetStyle(vcl::bsClear);
        return;
    }
    // 11. outline
    if (Flags().Has(afOutline)) {
        // The outline hugs the text and not the edit, but is cut where it would leave the edit's
        // rectangle.
        TRect o = vcl::Rect(x, y, x + ts.cx, y + ts.cy + 1).Inflated(Px1, Px1).Intersected(rect);
        const TColor pen = BorderColor == vcl::clDefault ? kOutlineGrey : BorderColor;
        if (Flags().Has(afRounded)) {
            int radius = Radius;
            if (Radius == -1) {
                radius = (o.Height() - 1) / 2;
                o.Inflate(std::max(1, OverSqrt2(radius)), 2);
            }
            RoundRect(canvas, o, radius, AllRoundCorners(), pen, vcl::clWindow);
        } else {
            FrameRectColor(dc, o.Left, o.Top, o.Width(), o.Height(), Rgb(pen));
        }
        vcl::SetBkMode(dc, vcl::TRANSPARENT);
    } else {
        vcl::SetBkColor(dc, Rgb(ownerBack));
    }
    tr.Top += Padding.Top;
    tr.Bottom -= Padding.Bottom;
    // 12. owner's painter
    if (fOnPaint) {
        bool handled = false;
        // The owner's painter receives the text as displayed, so a password arrives masked. If it
        // reports the text as handled, nothing more is drawn.
        fOnPaint(canvas, tr, images, display, highlightText, handled);
        if (handled) {
            canvas.Brush().SetStyle(vcl::bsClear);
            return;
        }
        // The owner's painter may have changed the DC or the canvas font, so both are fetched and
        // selected again.
        dc = FontDC(canvas);
    }
    // 13. text
    TColor colour = canvas.Font().Color();
    if (disabled)
        colour = kDisabledColor;
    else if (dimmed)
        colour = kDimmedColor;
    else if (Color() != vcl::clDefault && Color() != vcl::clNone)
        colour = Color();
    const vcl::COLORREF previous = vcl::SetTextColor(dc, Rgb(colour));
    const TRect clip = tr.Inflated(0, Padding.Top + Padding.Bottom);
    if (editing && DropDownStyle != dsDropDownList) {
        const TAtomEditSelection sel = editor->Selection();
        // The selection is fitted to the text: 3 to 9 in a text of 5 becomes 3 to 5. A stop before
        // the start gives an empty selection and plain output.
        const int start = std::clamp(sel.Start, 0, int(display.size()));
        const int stop = std::clamp(sel.Stop, start, int(display.size()));
        if (stop == start) {
            TextOutHighlight(dc, x, y, clip, display, highlightText, false);
        } else {
            // The text is drawn in three pieces, and "hello" with 1 to 3 selected becomes "h",
            // "el" and "lo". Opaque mode lets each piece fill its own background. The selected
            // piece comes last, so its highlight lies over the edges of its neighbours.
            const int mode = vcl::SetBkMode(dc, vcl::OPAQUE);
            const vcl::COLORREF bk = vcl::SetBkColor(dc, Rgb(ownerBack));
            const QString before = display.left(start), middle = display.mid(start, stop - start),
                          after = display.mid(stop);
            const int wBefore = canvas.TextWidth(before), wMiddle = canvas.TextWidth(middle);
            vcl::ExtTextOutW(dc, x, y, vcl::ETO_CLIPPED, &clip, before);
            vcl::ExtTextOutW(dc, x + wBefore + wMiddle, y, vcl::ETO_CLIPPED, &clip, after);
            vcl::SetTextColor(dc, Rgb(vcl::clHighlightText));
            vcl::SetBkColor(dc, Rgb(vcl::clHighlight));
            vcl::ExtTextOutW(dc, x + wBefore, y, vcl::ETO_CLIPPED, &clip, middle);
            vcl::SetBkColor(dc, bk);
            vcl::SetBkMode(dc, mode);
        }
    } else {
        TextOutHighlight(dc, x, y, clip, display, highlightText, Owner() && Owner()->EndEllipsis());
    }
    vcl::SetTextColor(dc, previous);
    // 14. the focus frame of an edited drop-down list
    if (editing && DropDownStyle == dsDropDownList && editor->CursorVisible()) {
        const TColor c = BlendColors(kPlaceholderGrey, BackColor, 128);
        FrameRectColor(dc, tr.Left, tr.Top, tr.Width(), tr.Height(), Rgb(c));
    }
    canvas.Brush().SetStyle(vcl::bsClear);
}

// --- buttons, glyphs, images, pictures, checks, gauges

void TAtomButton::Click()
{
    if (fOnClick)
        fOnClick(*this);
}

void TAtomButton::Paint(TCanvas &canvas, const TRect &rect, TAtomPaintStates paintStates,
                        const TSVGIconImageCollection *images)
{
    const TSize ts = CaptionSize(canvas, Text());
    std::unique_ptr<TGPBitmap> bitmap;
    TSize gs;
    MeasureGlyph(canvas, bitmap, gs, images);
    const int contentWidth = ContentWidth(gs.cx, Text().isEmpty() ? 0 : ts.cx);
    // The pressed look needs the pointer over the button, so it goes away when the pointer is
    // dragged off with the button held. A checked button keeps it.
    const bool pressedLook = (paintStates.Has(psPressed) && paintStates.Has(psHover)) || Checked();
    const bool own = Enabled(); // the content's disabled state does not grey buttons
    int percent = paintStates.Has(psCurrent) || paintStates.Has(psHover) ? 130 : 100;
    TColor border = BorderColor;
    if (pressedLook && own) {
        percent = 80;
        border = vcl::clHighlight;
    }
    RoundRect(canvas, rect, Radius, Corners, border, ScaleColorPercent(Color(), percent));
    TRect content = rect;
    // The content moves with the pressed look while the button's box stays in place.
    if (pressedLook && own)
        content.Offset(Px1, Px1);
    // A caption too wide for the button begins just inside its left edge and is cut at the right.
    int x = std::max((content.Left + content.Right - contentWidth) / 2, rect.Left + Px1);
    if (gs.cx > 0) {
        PaintGlyph(canvas, x, content.Top + (content.Height() - gs.cy) / 2, bitmap.get());
        x += gs.cx + GlyphSpacing;
    }
    if (Text().isEmpty())
        return;
    const int y = content.Top + (content.Height() - ts.cy) / 2;
    // The clip rectangle starts at the text, so the caption cannot run back over the glyph.
    content.Left = std::max(x, content.Left);
    canvas.Brush().SetStyle(vcl::bsClear);
    vcl::HDC dc = FontDC(canvas);
    if (!dc)
        return;
    TColor colour = canvas.Font().Color();
    if (!own)
        colour = BlendColors(colour, OwnerBack(*this), 160);
    else if (TextColor != vcl::clDefault)
        colour = TextColor;
    TextOutColor(dc, content.Left, y, vcl::ETO_CLIPPED, &content, Text(), colour);
}

void TAtomGlyph::Paint(TCanvas &canvas, const TRect &rect, TAtomPaintStates paintStates,
                       const TSVGIconImageCollection *)
{
    const bool disabled = Disabled(*this, paintStates), dimmed = Dimmed(*this, paintStates);
    // At this point clDefault still means that no colour was chosen. The link test below depends
    // on that, so the canvas colour is filled in only after it.
    TColor colour = disabled ? kDisabledColor : dimmed ? kDimmedColor : Color();
    if (!disabled && !dimmed && Readonly())
        colour = BlendColors(TColorHelper::OrDefault(colour, canvas.Font().Color()), kFrameGrey, 128);
    // A size below 1 means the glyph follows the canvas font.
    const int size = fSize >= 1 ? fSize : canvas.Font().Size();
    const TSize gs = TGlyph::GetCharSize(Src(), size, canvas.Font().Style());
    const int x = fAlign == haCenter  ? rect.Left + (rect.Width() - gs.cx) / 2
                : fAlign == haRight   ? rect.Right - gs.cx - GlyphPadding
                                      : rect.Left + GlyphPadding;
    const int y = fVAlign == vaCenter || fVAlign == vaDefault ? rect.Top + (rect.Height() - gs.cy) / 2
                : fVAlign == vaBottom                         ? rect.Bottom - gs.cy - GlyphPadding
                                                              : rect.Top + GlyphPadding;
    if (IsALink() && !disabled) {
        if (!dimmed && colour == vcl::clDefault)
            colour = TRichContent::LinkColor;
        // Either flag brings the hover fill, as PaintPass marks glyph atoms with psHover and other
        // callers may use psCurrent.
        LinkFills(canvas, rect, paintStates.Has(psHover) || paintStates.Has(psCurrent), paintStates.Has(psPressed));
    }
    colour = TColorHelper::OrDefault(colour, canvas.Font().Color());
    TGlyph::SetGlyphSet(fGlyphSet);
    vcl::HDC dc = canvas.Handle();
    if (!dc)
        return;
    // The back glyph goes first at the same position and size, so the main glyph lies on top of
    // it.
    if (!Back().isNull())
        TGlyph::Draw(dc, x, y, Back(), TColorHelper::OrDefault(fColor2, canvas.Font().Color()), size, vcl::clNone);
    TGlyph::Draw(dc, x, y, Src(), colour, size, vcl::clNone);
}

void TAtomImage::Paint(TCanvas &canvas, const TRect &rect, TAtomPaintStates paintStates,
                       const TSVGIconImageCollection *images)
{
    if (clientWidth < 1 || clientHeight < 1)
        return;
    TGPBitmap bitmap(clientWidth, clientHeight);
    bitmap.Clear(0);
    const QString src = Src();
    if (images && !src.isEmpty()) {
        int index;
        // A name that starts with # or @ gives the index itself, so "#12" is entry 12. If the rest
        // is not a number the index becomes -1 and ends in the placeholder frame.
        if (src.front() == u'#' || src.front() == u'@') {
            bool ok = false;
            index = src.mid(1).toInt(&ok);
            if (!ok)
                index = -1;
        } else {
            index = images->IndexOf(src);
        }
        // An unknown name or an index out of range draws an empty rounded frame of the image's
        // size. With no collection or no name the bitmap stays blank.
        if (index < 0 || index >= images->Count()) {
            vcl::TGPGraphics g(bitmap.Handle());
            g.SetSmoothingMode(vcl::SmoothingModeAntiAlias);
            DrawRoundRectGP(g, vcl::Rect(1, 1, clientWidth - 1, clientHeight - 1), Px4, AllRoundCorners(),
                            kPlaceholderGrey, vcl::clNone, 1.0f);
        } else {
            const QImage image = images->RenderStretched(index, QSize(clientWidth, clientHeight));
            if (!image.isNull())
                vcl::DrawImage(bitmap.Handle(), bitmap.BoundsRect(), image, image.rect());
        }
    }
    const bool disabled = Disabled(*this, paintStates), dimmed = Dimmed(*this, paintStates);
    TColor tint = disabled ? kDisabledColor : dimmed ? kDimmedColor : Color();
    if (IsALink() && !disabled) {
        // The link colour replaces only a tint that is already set. An image without one is not
        // coloured just because it is a link.
        if (tint != vcl::clDefault && tint != vcl::clNone)
            tint = dimmed ? kDimmedColor : TRichContent::LinkColor;
        LinkFills(canvas, rect, paintStates.Has(psHover), paintStates.Has(psPressed));
    }
    if (tint == vcl::clNone)
        tint = vcl::clDefault;
    if (vcl::HDC dc = canvas.Handle())
        bitmap.PaintTo(dc, rect.Left + clientX, rect.Top + clientY, tint, 255);
}

void TAtomPicture::Paint(TCanvas &canvas, const TRect &rect, TAtomPaintStates paintStates,
                         const TSVGIconImageCollection *)
{
    TRect r = rect;
    // The layout added this margin for the border. It is taken off to find the picture's own area
    // and added back when the frame is drawn.
    if (Border())
        r.Inflate(-Px1, -Px1);
    const bool disabled = Disabled(*this, paintStates);
    if (IsALink() && paintStates.Has(psCurrent) && !disabled) {
        // A picture without a colour of its own takes the link colour for its fill.
        const TColor fill = Color() == vcl::clNone || Color() == vcl::clDefault ? TRichContent::LinkColor : Color();
        TCanvasHelper::FillAlpha(canvas, r, fill, 64);
        // The shift changes r itself, so the picture and its frame move together while pressed.
        if (paintStates.Has(psPressed))
            r.Offset(ScaleToDpi(1), ScaleToDpi(1));
    }
    const TColor tint = disabled ? kDisabledColor : Dimmed(*this, paintStates) ? kDimmedColor : vcl::clDefault;
    // A name that the stock does not know shows a focus rectangle in place of the picture.
    if (GetStockPicture(Src()))
        DrawStockPicture(&canvas, r, Src(), tint);
    else
        canvas.DrawFocusRect(r);
    if (Border()) {
        const TRect b = r.Inflated(Px1, Px1);
        FrameRectColor(canvas.Handle(), b.Left, b.Top, b.Width(), b.Height(), Rgb(kFrameGrey));
    }
}

void TAtomCheck::Change()
{
    if (!fOnChange)
        return;
    // The handler expects an edit, so the new state travels in a temporary one. It exists only
    // during the call, and changes the handler makes to it do not come back to the check.
    TAtomEdit temporary;
    temporary.SetChecked(Checked());
    fOnChange(temporary);
}

void TAtomCheck::Paint(TCanvas &canvas, const TRect &rect, TAtomPaintStates paintStates,
                       const TSVGIconImageCollection *)
{
    TRect glyphRect = rect;
    // With a caption the box gets a cell of its own at the left and the text starts where that
    // cell ends. Without one the box uses the whole rectangle.
    if (!Text().isEmpty())
        glyphRect.Right = glyphRect.Left + CheckSize + 2 * EditPaddingX;
    if (paintStates.Has(psCurrent) || paintStates.Has(psHover))
        TCanvasHelper::FillAlphaChamfered(canvas, rect.Inflated(-1, -1), vcl::clHighlight,
                                          paintStates.Has(psPressed) ? 104 : 64);
    TColor colour = Color() == vcl::clNone || Color() == vcl::clDefault ? canvas.Font().Color() : Color();
    if (Disabled(*this, paintStates))
        colour = kDisabledColor;
    else if (Dimmed(*this, paintStates))
        colour = kDimmedColor;
    vcl::HDC dc = canvas.Handle();
    if (!dc)
        return;
    TGlyph::SetGlyphSet(gsDefault);
    TGlyph::Draw(dc, glyphRect, Checked() ? fGlyphChecked : fGlyphUnchecked, colour, canvas.Font().Size(), vcl::clNone);
    if (!Text().isEmpty()) {
        // Centres by the height of "H" and not by the caption's own extent.
        const int y = rect.Top + (rect.Height() - HeightOfH(canvas)) / 2;
        vcl::HDC fdc = FontDC(canvas);
        vcl::SetBkMode(fdc, vcl::TRANSPARENT);
        TextOutColor(fdc, glyphRect.Right, y, 0, nullptr, Text(), colour);
    }
}

// Draws in layers: the background, the bar, the percentage and finally the outline, which covers
// the rough edges of the layers below.
void TAtomProgressBar::Paint(TCanvas &canvas, const TRect &rect, TAtomPaintStates, const TSVGIconImageCollection *)
{
    vcl::HDC dc = canvas.Handle();
    if (!dc || rect.IsEmpty())
        return;
    vcl::TGPGraphics g(dc);
    g.SetSmoothingMode(vcl::SmoothingModeAntiAlias);
    const auto path = CreateRoundRectPath(rect, rect.Height() / 2, AllRoundCorners());
    g.FillPath(vcl::TGPSolidBrush(ColorToARGB(canvas.Brush().Color(), 255)), *path);
    const int percent = Percent();
    if (percent > 0) {
        // The division drops the fraction: 33 percent of 150 is 49. A small percentage of a narrow
        // gauge can give 0, and then no bar is drawn.
        const int w = rect.Width() * percent / 100;
        const vcl::TGPSolidBrush bar(ColorToARGB(Color(), 255));
        const int radius = rect.Height() / 2;
        // For a gauge of 100 by 20 the radius is 10, so widths from 10 to 90 are drawn directly. A
        // bar of 5 or 95 ends inside a rounded cap and needs the clip to follow the curve.
        if (w >= radius && w <= rect.Width() - radius) {
            // Between the two caps the bar is the box's left end with a straight right
            // edge: the same shape as the clipped fill, without a clip path.
            const TRect part = vcl::Rect(rect.Left, rect.Top, rect.Left + w, rect.Bottom);
            g.FillPath(bar, *CreateRoundRectPath(part, radius, TGPRoundCorners(rcTopLeft) | rcBottomLeft));
        } else if (w > 0) {
            g.SetClip(*path);
            g.FillRectangle(bar, float(rect.Left), float(rect.Top), float(w), float(rect.Height()));
            // The clip must go before the outline is drawn, or the outer half of its line would be
            // cut off.
            g.ResetClip();
        }
    }
    vcl::HDC fdc = FontDC(canvas);
    vcl::SetBkMode(fdc, vcl::TRANSPARENT);
    const QString text = QString::number(percent) + u'%';
    const TSize ts = canvas.TextExtent(text);
    TextOutColor(fdc, rect.Left + (rect.Width() - ts.cx) / 2, rect.Top + (rect.Height() - ts.cy) / 2, 0, nullptr, text,
                 canvas.Font().Color());
    g.DrawPath(vcl::TGPPen(ColorToARGB(fBorderColor, 255), 1.0f), *path);
}
