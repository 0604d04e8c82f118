// `TNodeTree` painting: the client paint walks only the rows meeting the update rectangle
// (found by binary search, then in display order) and fills what lies below them; the
// frame paint draws the outline and the caption, header and footer bands on the window DC.
// Each row paints its padding, selection, tree lines, glyphs, check box and content.
#include "richcontrols/Didar.ZELControls.h"

#include "controls/GDIPUtils.Bitmap.h"
#include "platform/vcl/DC.h"
#include "platform/vcl/Forms.h"
#include "richcontrols/Didar.Utils.Svg.h"
#include "richcontrols/Didar.Utils.h"
#include "richcontrols/Didar.ZELControls.ActionBar.h"
#include "richcontrols/Didar.ZELControls.Glyphs.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace vcl;

namespace {

// Turns system colour constants into real RGB values, which the fill functions need.
COLORREF Resolved(TColor color) { return COLORREF(ColorToRGB(color)); }

// The colours of the typed rows in cmIgnore mode (clDefault: no colour of its own).
TColor RowTypeColor(TZELRowType type)
{
    // rtTotal and rtSummary share a colour, as do rtCategory and rtCategoryDetail. A type not
    // listed gives clDefault, and RowColor then keeps the stripe colour.
    switch (type) {
    case rtInfo: return TColor(16769255);
    case rtTotal: return TColor(15464160);
    case rtError: return TColor(15263999);
    case rtSubTotal1: return TColor(16769511);
    case rtSubTotal2: return TColor(16708068);
    case rtSubTotalGray: return TColor(15592942);
    case rtHeader: return TColor(16775389);
    case rtSummary: return TColor(15464160);
    case rtCategory:
    case rtCategoryDetail: return TColor(14867148);
    default: return clDefault;
    }
}

constexpr TColor kOddRowDefault = TColor(16448250);
constexpr TColor kSelBorderDefault = TColor(13924352);
constexpr TColor kSelColorDefault = TColor(16771276);
constexpr TColor kCollapsedChevronTint = TColor(3158064);

bool Meets(const TRect &a, const TRect &b)
{
    // Edges are half-open, so rectangles that only touch do not meet: rows at 0..24 and 24..48
    // share no pixel.
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// The opaque fill of the rows' backgrounds and lines: the pixels of an empty opaque text
// output (what FillBoundsColor draws), without measuring a font for no text and without
// narrowing the painter's clip to each rectangle. An inverted or empty rectangle takes the
// ordinary path.
void RowFill(HDC dc, int x, int y, int w, int h, COLORREF color)
{
    if (!dc)
        return;
    if (w <= 0 || h <= 0) {
        FillBoundsColor(dc, x, y, w, h, color);
        return;
    }
    const QRect box = dc->ToDevice(Bounds(x, y, w, h)).toQRect();
    const QColor fill = ToQColor(TColor(std::int32_t(color)));
    dc->Paint(box, [&](QPainter &p) { p.fillRect(box, fill); }, TDC::phInsideArea | TDC::phKeepsClip);
}

// Raises a counter for the duration of a paint, also when a step throws.
struct TDepthGuard {
    // Holds a reference to the counter, so the counter must outlive the guard.
    explicit TDepthGuard(int &depth) : fDepth(depth) { ++fDepth; }
    ~TDepthGuard() { --fDepth; }
    int &fDepth;
};

} // namespace

// --- the colours

TColor TNodeTree::RowColor(const TNodeItem *item) const
{
    const TColor color = Color();
    if (!item)
        return color;
    // The colour is built in layers: the control's colour, then the odd or even stripe, then the
    // item's or the row type's colour according to the mode. For a stripe, clNone keeps the
    // control's colour, while clDefault gives odd rows the built-in tint and even rows the
    // control's colour.
    TColor result = color;
    const bool odd = item->Index() % 2 != 0;
    const TColor stripe = odd ? fRowOddColor : fRowEvenColor;
    if (stripe != clNone)
        result = stripe == clDefault ? (odd ? kOddRowDefault : color) : stripe;
    switch (fRowColorMode) {
    case cmBlend:
        if (item->Color() != clNone)
            result = BlendColors(result, item->Color(), 128);
        break;
    case cmReplace:
        if (item->Color() != clNone)
            result = item->Color();
        break;
    case cmIgnore:
        // In this mode the item's own colour is not used; a typed row takes the colour of its
        // type, and plain items and rtNormal rows keep the stripe.
        if (const auto *row = dynamic_cast<const TZELRow *>(item))
            if (row->RowType() != rtNormal) {
                const TColor typed = RowTypeColor(row->RowType());
                if (typed != clDefault)
                    result = typed;
            }
        break;
    }
    return result;
}

TColor TNodeTree::DimmedColor(const TNodeItem *item, TColor color) const
{
    // A null item is allowed and then the control's Enabled alone decides.
    if (!Enabled() || (item && !item->Enabled()))
        return BlendColors(color, Color(), 160);
    return color;
}

TColor TNodeTree::ItemColorOrControl(const TNodeItem *item) const
{
    return item && item->Color() != clNone ? item->Color() : Color();
}

// Returns the border first and the fill second. clNone for either setting falls back to the
// control's colour, and clDefault stands for the built-in one. The item's own colour is mixed into
// the fill for the current row only, so rows that are merely part of a selection keep the plain
// fill.
std::pair<TColor, TColor> TNodeTree::SelectionColors(const TNodeItem *item) const
{
    TColor border = Color();
    if (fSelBorder != clNone)
        border = DimmedColor(item, fSelBorder == clDefault ? kSelBorderDefault : fSelBorder);
    TColor fill = Color();
    if (fSelColor != clNone) {
        fill = fSelColor == clDefault ? kSelColorDefault : fSelColor;
        if (item && item->Index() == fItemIndex && item->Color() != clNone)
            fill = BlendColors(fill, item->Color(), 96);
        fill = DimmedColor(item, fill);
    }
    // Without focus a grid loses its selection fill altogether, while a tree keeps a blended one.
    // The border is not changed by focus.
    if (!fHasFocus)
        fill = fGridMode ? Color() : BlendColors(fill, Color(), 64);
    return {border, fill};
}

// Shared by the colour properties: the caller passes the field itself, which is changed in place.
// Only the client area is repainted, so a colour used in the frame needs its own redraw.
void TNodeTree::SetLook(TColor &field, TColor v)
{
    if (field == v)
        return;
    field = v;
    Invalidate();
}

void TNodeTree::SetRowColorMode(TZELColorMode v)
{
    if (v == fRowColorMode)
        return;
    fRowColorMode = v;
    Invalidate();
}

void TNodeTree::SetGridLines(TZELGridLines v)
{
    if (v == fGridLines)
        return;
    fGridLines = v;
    Invalidate();
    // Invalidate covers the client area; the margin, header and footer have to be asked for
    // separately.
    RedrawParts(TZELRedrawFlags{dfMARGIN, dfHEADER, dfFOOTER});
}

void TNodeTree::SetFolderMode(TFolderShowMode v)
{
    if (v == fFolderMode)
        return;
    fFolderMode = v;
    Invalidate();
}

void TNodeTree::SetFolderGlyphStyle(TFolderGlyphStyle v)
{
    if (v == fFolderGlyphStyle)
        return;
    fFolderGlyphStyle = v;
    Invalidate();
}

void TNodeTree::SetFolderRootLine(bool v)
{
    if (v == fFolderRootLine)
        return;
    fFolderRootLine = v;
    Invalidate();
}

void TNodeTree::SetRoundCorners(TGPRoundCorners v)
{
    if (v == fRoundCorners)
        return;
    fRoundCorners = v;
    // The corners belong to the frame, so the rows need no repaint.
    RedrawWindowFrame();
}

void TNodeTree::SetEmptyMsg(const QString &v)
{
    if (v == fEmptyMsg)
        return;
    fEmptyMsg = v;
    // The message is shown just when the tree has no items, so with items there is nothing to
    // repaint.
    if (Count() == 0)
        Invalidate();
}

void TNodeTree::SetFooterText(const QString &v)
{
    if (v == fFooterText)
        return;
    fFooterText = v;
    InvalidateFooter();
}

// Without a border the frame is still drawn, in the control's own colour, so it blends in.
TColor TNodeTree::FrameColor() const { return fBorderStyle != TNodeBorderStyle::bsNone ? fBorderColor : Color(); }

TColor TNodeTree::ParentColorOrFace() const { return Parent() ? Parent()->Color() : clBtnFace; }

void TNodeTree::RedrawWindowFrame()
{
    if (!HandleAllocated())
        return;
    const TRect window{0, 0, Width(), Height()};
    // RDW_FRAME makes Windows send WM_NCPAINT and has effect only together with RDW_INVALIDATE.
    // The rectangle spans the whole window, so the client area is invalidated too.
    RedrawWindow(Handle(), &window, RDW_FRAME | RDW_INVALIDATE);
}

void TNodeTree::ReportGutterGroup(TNodeItem *item, QString &group, float &volume)
{
    // Preset to full volume for the case that there is no handler or it leaves the value alone.
    // What a handler sets is clamped to 0..1, so 1.5 becomes 1.
    volume = 1;
    if (OnGutterGroup)
        OnGutterGroup(this, item, group, volume);
    volume = std::clamp(volume, 0.0f, 1.0f);
}

// For callers that need just the group; the volume is dropped.
QString TNodeTree::ReportGutterGroup(TNodeItem *item)
{
    QString group;
    float volume = 1;
    ReportGutterGroup(item, group, volume);
    return group;
}

// --- fills

void TNodeTree::FillColor(const TRect &r, TColor color)
{
    // Empty and inverted rectangles are dropped here, which lets callers compute bands without
    // checking them. RowFill would pass them on to FillBoundsColor.
    if (r.Left >= r.Right || r.Top >= r.Bottom)
        return;
    RowFill(Canvas().Handle(), r.Left, r.Top, r.Width(), r.Height(), Resolved(color));
}

void TNodeTree::FillBackground(const TRect &rect, const TNodeItem *item) { FillColor(rect, RowColor(item)); }

// --- the client paint

void TNodeTree::Paint()
{
    if (ClientHeight() < 1 || fCaptionStyle == csCollapsed)
        return;
    if (!fShowed) {
        // Set before the call, so a paint caused by UpdateScrollBars does not update the scroll
        // bars again.
        fShowed = true;
        UpdateScrollBars();
    }
    // At design time the whole client area counts as the update area, so all visible rows are
    // redrawn along with the column marks below.
    fUpdateRect = IsDesigning() ? ClientRect() : UpdateRect();
    if (fUpdateRect.IsEmpty())
        return;
    // Content coordinates: the rows' tops.
    const int top = fUpdateRect.Top + fTopPos;
    const int bottom = fUpdateRect.Bottom + fTopPos;
    int painted = top;
    // Each step continues at the bottom of the row just painted. With fTopPos 100 and an update
    // area of 10..60 the range is 110..160; rows at 96..120, 120..144 and 144..168 are painted and
    // the loop stops because 168 >= 160. The loop advances only if rows have a positive height.
    for (TNodeItem *item = ItemAtYPos(top); item; item = ItemAtYPos(painted)) {
        PaintItem(item);
        painted = item->Top() + item->Height();
        if (painted >= bottom)
            break;
    }
    // The rows ended above the bottom of the update area. The rest is converted back to client
    // coordinates and filled with the control's colour; with no rows at all that is the entire
    // update rectangle.
    if (painted < bottom) {
        const TRect rest{fUpdateRect.Left, painted - fTopPos, fUpdateRect.Right, fUpdateRect.Bottom};
        if (Meets(rest, fUpdateRect))
            FillBackground(rest, nullptr);
        if (Count() == 0)
            PaintEmptyMessage();
    }
    // Posted instead of done here, so the bar is placed after this paint has finished.
    if (fActionBar)
        PostToWindow(UM_ACTIONBARPLACE, 0, 0);
    TRect footer;
    if (fGridMode && GetFooterRect(footer) && Meets(footer, fUpdateRect))
        PaintFooter(*Canvas().Handle(), ClientRect());
    if (IsDesigning() && fGridMode) {
        // The designer sees which columns feed the totals.
        const COLORREF mark = Resolved(BlendColors(fFooterColor, clBlack, 32));
        const int px = std::max(1, ScaleToDpi(1));
        const int markBottom = ClientHeight() - fFooterHeight + 1;
        for (int k = 0; k < fColumns->Count(); ++k) {
            const TZELColumn *col = ColumnAt(k);
            if (!col->AffectsTotals() || !col->Visible())
                continue;
            const int left = ColumnLeft(k);
            const int width = ColumnWidth(k);
            // Draws px nested one-pixel frames, each inset by one more pixel on every side. For px
            // 2 and width 80, the second frame starts at left + 1 and is 78 wide.
            for (int t = 0; t < px; ++t)
                FrameRectColor(Canvas().Handle(), left + t, t, width - 2 * t, markBottom - 2 * t, mark);
        }
    }
    // The early returns above leave this flag set, so it is cleared by the first paint that gets
    // this far.
    iFlags.Exclude(efSizeEvent);
}

void TNodeTree::PaintEmptyMessage()
{
    if (fEmptyMsg.isEmpty())
        return;
    TCanvas &c = Canvas();
    c.Font().Assign(Font());
    const TSize size = c.TextExtent(fEmptyMsg);
    const int x = (ClientWidth() - size.cx) / 2;
    const int y = (GetViewHeight() - size.cy) / 2;
    // Keeps the text from painting a background box over the fill done just before.
    c.Brush().SetStyle(bsClear);
    c.TextOut(x, y, fEmptyMsg);
}

// --- one row

int TNodeTree::SelectedState(const TNodeItem *item) const
{
    // Returns 0 for not selected, 1 for the current item and 2 for another row of a multi-row
    // selection. Grid rows give 0 unless full-row selection is on. The current item is tested
    // first, so it gives 1 even when it is also in the selection.
    if (fGridMode && item->Grid() && !fSelFullRow)
        return 0;
    if (item->Index() == fItemIndex)
        return 1;
    if (fSelection->Mode() == msRow && fSelection->Has(item))
        return 2;
    return 0;
}

// Fills the row's background from left to right: indent (64), folder column (128), check box
// column (256) and the remaining area (512). The bits choose what is filled, but x advances past
// each column that exists either way, so later parts stay in place. At level 2 with a folder width
// of 20 and a check box width of 18, an unscrolled row at 0 has its indent at 0..40, folder at
// 40..60, check box at 60..78 and the rest from 78.
void TNodeTree::PaintItemPadding(TNodeItem *item, const TRect &rowRect, int parts)
{
    TRect r = rowRect;
    // Only the left side scrolls; the last area still ends at the unshifted rowRect.Right.
    r.Offset(-fLeftPos, 0);
    int x = r.Left + item->Level() * fFolderWidth;
    if (parts & 64)
        FillColor({r.Left, r.Top, x, r.Bottom}, Color());
    if (fFolders) {
        if (parts & 128)
            FillColor({x, r.Top, x + fFolderWidth, r.Bottom}, Color());
        x += fFolderWidth;
    }
    if (fCheckboxes) {
        if (parts & 256)
            FillColor({x, r.Top, x + fCheckboxWidth, r.Bottom}, Color());
        x += fCheckboxWidth;
    }
    if (!(parts & 512))
        return;
    TRect area{x, r.Top, rowRect.Right, r.Bottom};
    if (area.Left >= area.Right || area.Top >= area.Bottom)
        return;
    const int selected = SelectedState(item);
    if (selected) {
        if (fGridLines == glVertical || fGridLines == glBoth)
            area.Left += 1;
        if (fGridLines == glHorizontal || fGridLines == glBoth || item->BaseLine())
            area.Bottom -= 1;
        auto [border, fill] = SelectionColors(item);
        // A grid shows no separate selection border, so both fills get the same colour here.
        if (fGridMode)
            border = fill;
        if (selected == 2)
            border = BlendColors(border, Color(), 128);
        // The border is a full fill with the inner colour laid over it one pixel smaller, which
        // leaves a one-pixel frame. Rows of state 2 have both colours blended with the control's,
        // so the current row stands out.
        FillColor(area, border);
        if (fill != clNone) {
            if (selected == 2)
                fill = BlendColors(fill, Color(), 128);
            FillColor(area.Inflated(-1, -1), fill);
        }
        return;
    }
    if (fGridMode && item->Grid()) {
        const int total = TotalWidth();
        // The columns do not fill the client width, so the row colour stops at the last column.
        // With 300 pixels of columns in 500, 300..500 gets the control's colour. The max covers an
        // area that starts beyond the columns; its first fill is then inverted and FillColor drops
        // it.
        if (total < ClientWidth()) {
            FillBackground({area.Left, area.Top, total, area.Bottom}, item);
            FillColor({std::max(area.Left, total), area.Top, area.Right, area.Bottom}, Color());
            return;
        }
    }
    FillBackground(area, item);
}

// Order matters here: background, canvas font, OnItemPaint, tree lines, glyph, check box, content,
// and grid lines last. Each step draws over the ones before it, and the font must be set before
// OnItemPaint so that a handler can draw with it.
void TNodeTree::PaintItem(TNodeItem *item)
{
    // Nothing is painted between the start and end of an update, when the rows may not be laid out
    // yet.
    if (!item || UpdateCount() > 0)
        return;
    TDepthGuard guard(fItemPaintDepth);
    TRect rowRect;
    if (!GetRowRect(item, rowRect) || !Meets(rowRect, fUpdateRect))
        return;
    // 3040 is 2048 + 512 + 256 + 128 + 64 + 32, so all four parts that PaintItemPadding tests are
    // switched on.
    if (fFolderMode == fmEnclose && fFolderLineColor != clNone)
        PaintFolderLines(item, rowRect, 3040);
    else
        PaintItemPadding(item, rowRect, 3040);

    TCanvas &c = Canvas();
    // The current item's selection text colour wins over the item's own font colour, which wins
    // over the control's.
    TColor textColor = item->Index() == fItemIndex   ? fSelTextColor
                       : item->FontColor() != clDefault ? item->FontColor()
                                                        : Font().Color();
    textColor = DimmedColor(item, textColor);
    c.Font().Assign(Font());
    // An item with an empty style takes the control's, so an item cannot use it to switch off a
    // bold control font.
    TFontStyles style = item->FontStyle() ? item->FontStyle() : Font().Style();
    const TNodeDefaults &defaults = *fDefaults;
    if ((fCheckboxes && defaults.BoldOnChecked() && item->Checked())
        || (defaults.BoldOnCurrent() && item->Index() == fItemIndex)
        || (defaults.BoldOnModified() && item->Modified()))
        style |= fsBold;
    c.Font().SetStyle(style);
    c.Font().SetColor(textColor);

    bool handled = false;
    DoItemPaint(item, rowRect, handled);
    // A handler that sets handled replaces all that follows, grid lines and OnItemPainted
    // included. The background has already been drawn.
    if (handled)
        return;

    const TRect padd = item->GetPaddRect(rowRect);
    const bool hasFolderColumn = fFolderRootLine || item->Level() > 0;
    // No padding was reported for this row, so the connector, if one is due, goes into the first
    // folder-wide column of the row.
    if (padd.IsEmpty()) {
        if (hasFolderColumn && fFolders && (fFolderMode == fmLine || fFolderMode == fmRoundedLine))
            PaintFolderConnector(item, {rowRect.Left, rowRect.Top, rowRect.Left + fFolderWidth, rowRect.Bottom});
    } else if (Meets(padd, fUpdateRect))
        PaintTreeLines(item, padd);
    if (fFolders)
        PaintFolderGlyph(item, item == HotFolderItem(), rowRect);
    if (fCheckboxes)
        PaintCheckbox(item, item == HotCheckItem(), rowRect);

    TRect content = item->GetContentRect(rowRect);
    content.Right = std::min(content.Right, rowRect.Right);
    std::uint16_t atom = 0;
    TAtomPaintStates states;
    // Hover applies to the row under the mouse, and only when the mouse is over an atom; 0 means
    // none.
    if (overCell->Row() == item->Index()) {
        atom = overCell->AtomID();
        if (atom)
            states.Include(psHover);
    }
    item->Content().SetSingleLine(defaults.SingleLine());
    // The handler may still change the rectangle, the atom and the states, and the content is then
    // painted with those. The grid lines below use the changed rectangle too.
    DoItemPaintContent(item, content, atom, states);
    item->Content().Paint(c, content, fImages, fHighlightText, item, nullptr, atom, states);
    DoItemPainted(item, content);

    // Enclosed folders, and grid rows with neither a toggle nor a check box, get no lines from the
    // code below.
    if (fFolderMode == fmEnclose || (fGridMode && item->Grid() && !item->Toggle() && !item->Checkbox()))
        return;
    const TRect rc = content;
    const COLORREF grid = Resolved(fGridColor);
    HDC dc = c.Handle();
    if (fGridLines != glNone) {
        // The line sits one pixel left of the content. When scrolled it is drawn only if there are
        // fixed columns.
        if ((fGridLines == glVertical || fGridLines == glBoth) && fGridMode && item->Grid()
            && (fLeftPos == 0 || FixedCols() > 0))
            RowFill(dc, rc.Left - 1, rc.Top, 1, rc.Height(), grid);
        if (fGridLines == glHorizontal || fGridLines == glBoth) {
            int lineLeft = rc.Left + 1;
            // When the next row is at a shallower level, the line is extended left to close the
            // levels that end here. From level 3 to level 1 with a folder width of 20, it starts
            // 40 pixels further left.
            if (TNodeItem *next = ItemAtYPos(item->Top() + item->Height()); next && next->Level() < item->Level())
                lineLeft -= (item->Level() - next->Level()) * fFolderWidth;
            if (fGridMode) {
                // Fixed right columns reach the client's edge, so the lines do too; otherwise they
                // stop at the last column. Pixel column w - 1 is left to the vertical line that
                // follows.
                const int w = FixedRightCols() > 0 ? ClientWidth() : std::min(ClientWidth(), TotalWidth());
                RowFill(dc, lineLeft, rc.Bottom - 1, w - 1 - lineLeft, 1, grid);
                RowFill(dc, w - 1, rc.Top, 1, rc.Height(), grid);
            } else
                RowFill(dc, lineLeft, rc.Bottom - 1, rc.Right - lineLeft, 1, grid);
        }
    } else if (item->BaseLine() && (item->Next() || item->HasChild()))
        RowFill(dc, rc.Left, rc.Bottom - 1, rc.Width(), 1, grid);
}

void TNodeTree::PaintTreeLines(TNodeItem *item, const TRect &paddRect)
{
    if (!fFolders || (fFolderMode != fmLine && fFolderMode != fmRoundedLine))
        return;
    // The last folder-wide column of the padding, where the item's own connector belongs. Without
    // root lines it moves one column left, as the root level then has no column.
    TRect r{paddRect.Right - fFolderWidth, paddRect.Top, paddRect.Right, paddRect.Bottom};
    if (!fFolderRootLine)
        r.Offset(-fFolderWidth, 0);
    if (fFolderRootLine || item->Level() > 0)
        PaintFolderConnector(item, r);
    const COLORREF line = Resolved(fFolderLineColor);
    const int top = r.Top + (item->Top() % 2 != 0 ? 1 : 0);
    int x = (r.Left + r.Right - 1) / 2;
    // Walks up the ancestors, one column further left each time, and draws a vertical line where
    // that ancestor has a later sibling for the line to reach. With r at 40..60, x starts at 49,
    // so the parent's line is at 29 and the grandparent's at 9. Root ancestors get one only with
    // root lines.
    for (TNodeItem *a = item->Parent(); a; a = a->Parent()) {
        x -= fFolderWidth;
        if (a->Next() && (a->Parent() || fFolderRootLine))
            RowFill(Canvas().Handle(), x, top, 1, r.Bottom - top, line);
    }
}

void TNodeTree::PaintFolderConnector(TNodeItem *item, const TRect &r)
{
    HDC dc = Canvas().Handle();
    const COLORREF line = Resolved(fFolderLineColor);
    // The corner where the lines join. For r at 40..60 by 0..24 it is (49, 12), and the rounded
    // form curves from (49, 6) to (59, 12).
    const int cx = (r.Left + r.Right - 1) / 2;
    const int cy = (r.Top + r.Bottom) / 2;
    // The first row is drawn square, since nothing above it leads into a curve.
    const bool rounded = fFolderMode == fmRoundedLine && item->Index() > 0;
    if (rounded) {
        TGPGraphics g(dc);
        g.SetSmoothingMode(SmoothingModeAntiAlias);
        TGPPen pen(ColorToARGB(fFolderLineColor, 255), 1.0f);
        TGPGraphicsPath path;
        path.AddBezier({float(cx), float(cy + r.Top) / 2}, {float(cx), float(cy)}, {float(cx + r.Right) / 2, float(cy)},
                       {float(r.Right - 1), float(cy)});
        g.DrawPath(pen, path);
    } else {
        int a = fFolderRootLine ? 0 : fFolderWidth * item->Level();
        if (fCheckboxes && !item->Checkbox())
            a += fCheckboxWidth;
        RowFill(dc, cx, cy, a + 1, 1, line); // the line from cx to cx + a
    }
    if (item->Prev() || item->Parent()) {
        // A rounded last sibling stops halfway, where the curve begins (6 in a row of 0..24). With
        // a later sibling, or square lines, the line runs to the centre.
        const int end = item->Next() || fFolderMode == fmLine ? cy : (cy + r.Top) / 2;
        RowFill(dc, cx, r.Top, 1, end - r.Top, line);
    }
    // Continues below the centre down to the row's end, where the next row's line takes over. The
    // centre pixel itself belongs to the horizontal part.
    if (item->Next())
        RowFill(dc, cx, cy + 1, 1, r.Bottom - cy - 1, line);
}

void TNodeTree::PaintFolderGlyph(TNodeItem *item, bool hot, const TRect &rowRect)
{
    if (!item->Toggle() || !item->Folder())
        return;
    TRect r = item->GetFolderRect(rowRect);
    if (r.IsEmpty())
        return;
    HDC dc = Canvas().Handle();
    // Without root lines, an expanded item gets a line from the glyph's centre down to the row's
    // end, to meet its children's lines. It is drawn before the glyph, which covers its upper end.
    if (fFolderMode == fmEnclose)
        r.Left += ScaleToDpi(fEncloseRadius + fEncloseMargin);
    else if (!fFolderRootLine && item->Expanded()) {
        const int cx = (r.Left + r.Right) / 2;
        const int cy = (r.Top + r.Bottom) / 2;
        RowFill(dc, cx, cy, 1, rowRect.Bottom - cy, Resolved(fFolderLineColor));
    }
    const bool expanded = item->Expanded();
    // The Expand glyphs stand for the expanded state, not for the action a click would have.
    const TTreeGlyph glyph = fFolderGlyphStyle == fgPlusMinus ? (expanded ? tgZELExpand : tgZELCollapse)
                                                              : (expanded ? tgTreeNodeExpand : tgTreeNodeCollapse);
    TColor tint = hot ? clHighlight : clDefault;
    if (!hot && fFolderGlyphStyle == fgChevron && !expanded)
        tint = kCollapsedChevronTint;
    // clDefault is a marker and not a colour that can be blended, so black takes its place before
    // dimming. An enabled item that is not hot keeps clDefault.
    if (tint != clDefault || !Enabled() || !item->Enabled())
        tint = DimmedColor(item, tint == clDefault ? clBlack : tint);
    // In enclose mode the current row shows its selection fill behind the glyph, so the box filled
    // below matches it.
    const TColor back = fFolderMode == fmEnclose && item->Index() == fItemIndex ? SelectionColors(item).second
                        : fPaddColor == clDefault                            ? Color()
                                                                              : fPaddColor;
    TGPBitmap &bitmap = TreeGlyphBitmap(glyph);
    int x = r.Left + (r.Width() - bitmap.Width()) / 2;
    if (fFolderMode == fmEnclose)
        x -= ScaleToDpi(3);
    const int y = r.Top + (r.Height() - bitmap.Height()) / 2;
    // Covers the connector lines that run through this spot, so that they do not show through the
    // glyph.
    RowFill(dc, x, y, bitmap.Width(), bitmap.Height(), Resolved(back));
    bitmap.PaintTo(dc, x, y, tint, 255);
}

void TNodeTree::PaintCheckbox(TNodeItem *item, bool hot, const TRect &rowRect)
{
    const TRect r = item->GetCheckRect(rowRect);
    // An item without a visible check box has an empty rectangle and draws nothing.
    if (r.IsEmpty())
        return;
    const TTreeGlyph glyph = item->Checked() ? (item->RadioMode() ? tgTreeNodeRadioOn : tgTreeNodeCheckedBox)
                                             : (item->RadioMode() ? tgTreeNodeRadioOff : tgTreeNodeCheckBox);
    TColor tint = hot ? clHighlight : clDefault;
    if (tint != clDefault || !Enabled() || !item->Enabled())
        tint = DimmedColor(item, tint == clDefault ? clBlack : tint);
    // Unlike the folder glyph, the box stands on the item's own colour when it has one.
    const TColor back = fFolderMode == fmEnclose && item->Index() == fItemIndex ? SelectionColors(item).second
                                                                                : ItemColorOrControl(item);
    HDC dc = Canvas().Handle();
    TGPBitmap &bitmap = TreeGlyphBitmap(glyph);
    const int x = r.Left + (r.Width() - bitmap.Width()) / 2;
    const int y = r.Top + (r.Height() - bitmap.Height()) / 2;
    RowFill(dc, x, y, bitmap.Width(), bitmap.Height(), Resolved(back));
    bitmap.PaintTo(dc, x, y, tint, 255);
}

void TNodeTree::DoItemPaint(TNodeItem *item, const TRect &rc, bool &handled)
{
    if (OnItemPaint)
        OnItemPaint(this, item, rc, handled);
}

void TNodeTree::DoItemPaintContent(TNodeItem *item, TRect &rc, std::uint16_t &atomID, TAtomPaintStates &states)
{
    if (OnItemPaintContent)
        OnItemPaintContent(this, item, rc, atomID, states);
}

void TNodeTree::DoItemPainted(TNodeItem *item, const TRect &rc)
{
    if (OnItemPainted)
        OnItemPainted(this, item, rc);
}

// --- the frame

void TNodeTree::WMNCPaint(TMessage &m)
{
    // The default handling comes first, so the frame and bands are drawn over its result and not
    // the other way round.
    TCustomControl::Dispatch(m);
    if (!HandleAllocated())
        return;
    const TRect window{0, 0, Width(), Height()};
    if (window.IsEmpty())
        return;
    // Window coordinates: (0, 0) is the corner of the window, not of the client area. The DC is
    // released when the pointer goes out of scope, on early exit too.
    std::unique_ptr<TDC> dc = GetWindowDC(Handle());
    if (!dc)
        return;
    const bool collapsed = fCaptionStyle == csCollapsed;
    const int bw = GetBorderWidth();
    const int w = window.Width();
    // Collapsed, the frame encloses just the border and the caption.
    const int h = collapsed ? bw + fCaptionHeight : window.Height();
    const COLORREF frame = Resolved(FrameColor());
    if (fRoundRadius == 0) {
        FrameRectColor(dc.get(), 0, 0, w, h, frame);
        if (!collapsed && bw + fCaptionHeight + fHeaderHeight > 0) {
            constexpr std::uint16_t bottomLine = 1;
            if (fCaptionHeight > 0) {
                // The bands start inside the one-pixel outline and include the remaining bw - 1
                // border rows at the top. With bw 1, caption 24 and header 20, the caption fills
                // 1..25 and the header 25..45; with bw 3 the caption fills 1..27, again ending at
                // bw + fCaptionHeight.
                const TRect caption = Bounds(1, 1, w - 2, fCaptionHeight + bw - 1);
                FillRectPackedBorders(dc.get(), caption, bottomLine, Resolved(fCaptionColor), frame);
                if (fHeaderHeight > 0)
                    FillRectPackedBorders(dc.get(), Bounds(1, caption.Bottom, w - 2, fHeaderHeight), bottomLine,
                                          Resolved(fHeaderColor), frame);
            } else if (fHeaderHeight > 0)
                FillRectPackedBorders(dc.get(), Bounds(1, 1, w - 2, fHeaderHeight + bw - 1), bottomLine,
                                      Resolved(fHeaderColor), frame);
            else
                FillBoundsColor(dc.get(), 1, 1, w - 1, bw - 1, Resolved(Color()));
        }
    } else {
        TFramePaintInfo info;
        info.BorderSize = fBorderSize;
        info.BorderWidth = bw;
        info.Radius = fRoundRadius;
        info.Corners = fRoundCorners;
        info.CaptionHeight = fCaptionHeight;
        info.CaptionColor = fCaptionColor;
        info.HeaderHeight = collapsed ? 0 : fHeaderHeight;
        info.HeaderColor = fHeaderColor;
        // The footer part includes the horizontal scroll bar when there is one, with its height
        // taken for the control's DPI: a factor of 1.5 asks for 144.
        info.FooterHeight = collapsed ? 0 : fFooterHeight + (HorzScrollPresent() ? GetSystemMetricsForDpi(SM_CYHSCROLL, int(std::lround(96 * DpiFactor()))) : 0);
        info.FooterColor = fFooterColor;
        info.GridMode = fGridMode;
        info.Color = Color();
        info.BorderColor = fBorderColor;
        info.PenColor = FrameColor();
        info.OuterColor = ParentColorOrFace();
        DrawHeaderFrame(info, dc.get(), Rect(0, 0, w, h));
    }
    // The caption is painted in the collapsed state as well, where it is all that remains visible.
    PaintCaption(*dc, window);
    if (!collapsed) {
        PaintHeader(*dc, window);
        PaintFooter(*dc, window);
    }
}

void TNodeTree::PaintCaption(TDC &dc, const TRect &windowRect)
{
    if (fCaptionHeight <= 0)
        return;
    const int bw = GetBorderWidth();
    TRect bounds = Bounds(windowRect.Left, windowRect.Top, windowRect.Width(), bw + fCaptionHeight);
    // Keeps the content off the border: it spans bw..fCaptionHeight from the top of the window.
    bounds.Inflate(-bw, -bw);
    TMouseContent &content = *fCaption;
    content.SetBoundsRect(bounds);
    content.SetLocation({bounds.Left, bounds.Top});
    if (!content.IsEmpty()) {
        if (fCaptionColor != clNone)
            content.Buffer().Clear(ColorToARGB(fCaptionColor, 255));
        content.Buffer().SetFont(*fCaptionFont);
    }
    // LinkColor is shared by all rich contents, so it must be put back on both the normal path and
    // the exception path below; otherwise other controls would pick up this caption's colour.
    const TColor oldLink = TRichContent::LinkColor;
    // The caption is built once and reused while it counts as loaded, so a change of text, icon or
    // style shows only after it has been unloaded.
    if (!content.Loaded()) {
        if (fCaptionStyle == csText) {
            TAtomFont &root = content.RootFont();
            root.SetName(fCaptionFont->Name());
            // Maps the VCL font styles to the atom font's bits: bold 1, italic 2, underline 4,
            // strikeout 8. Bold with underline gives 5.
            root.SetStyle((fCaptionFont->Style() & fsBold ? 1 : 0) | (fCaptionFont->Style() & fsItalic ? 2 : 0)
                          | (fCaptionFont->Style() & fsUnderline ? 4 : 0) | (fCaptionFont->Style() & fsStrikeOut ? 8 : 0));
            root.SetSize(fCaptionFont->Size());
            root.SetColor(fCaptionFont->Color());
            content.SetHtmlText(Caption());
            if (!fCaptionIcon.isEmpty() && fImages)
                content.Insert().AddImage().SetSrc(fCaptionIcon);
        } else {
            const bool expanded = fCaptionStyle == csExpanded;
            content.Clear();
            content.SPC(ScaleToDpi(4));
            TAtomGlyph &glyph = content.AddGlyph();
            glyph.SetText(QString(QChar(expanded ? 0xE96D : 0xE96E)));
            glyph.SetSize(ScaleToDpi(19));
            glyph.SetLink(expanded ? 701 : 702, true);
            content.SPC(ScaleToDpi(4));
            content.AddAtom(atTEXT).SetText(Caption());
            TRichContent::LinkColor = TColor(11705371);
        }
    }
    content.SetEnabled(Enabled());
    try {
        content.PaintTo(&dc, fImages, -1, -1);
    } catch (...) {
        TRichContent::LinkColor = oldLink;
        throw;
    }
    TRichContent::LinkColor = oldLink;
    // After painting in window coordinates, the content is moved to a position above the client
    // area, hence the negative value. With bw 1, caption 24 and header 20 it is -43; collapsed,
    // the header does not count.
    content.SetTop(bw - fCaptionHeight - (fCaptionStyle == csCollapsed ? 0 : fHeaderHeight));
}

void TNodeTree::PaintFooter(TDC &dc, const TRect &windowRect)
{
    if (fFooterHeight <= 0 || fGridMode || fCaptionStyle == csCollapsed)
        return;
    const int bw = GetBorderWidth();
    const TRect band{windowRect.Left + bw, windowRect.Bottom - bw - fFooterHeight, windowRect.Right - bw,
                     windowRect.Bottom - bw};
    if (band.IsEmpty())
        return;
    // Icon and text are composed in a bitmap and copied in one step, so the half-drawn band is not
    // seen.
    TGPBitmap bitmap(band.Width(), band.Height());
    bitmap.Clear(ColorToARGB(fFooterColor, 255));
    bitmap.SetFont(*fFooterFont);
    int x = 2;
    const int side = bitmap.Height();
    // The text moves right only if the icon was really drawn: with a 20-pixel band it starts at
    // 26, otherwise at 2.
    if (!fFooterIcon.isEmpty() && fImages && DrawNamed(*fImages, bitmap.Canvas().Handle(), Bounds(2, 0, side, side), fFooterIcon, 1.0f))
        x = side + 6;
    const TSize text = bitmap.TextExtent(fFooterText);
    bitmap.TextOut(x, (bitmap.Height() - text.cy) / 2, fFooterText);
    bitmap.DrawTo(&dc, band.Left, band.Top);
}

void TNodeTree::PaintGutter(TDC &dc, const TRect &windowRect)
{
    if (fGutterWidth <= 0 || fCaptionStyle == csCollapsed)
        return;
    const int bw = GetBorderWidth();
    TRect band{bw, fCaptionHeight > 0 ? bw + fCaptionHeight : bw, windowRect.Right, windowRect.Bottom};
    if (fFooterHeight > 0)
        band.Bottom -= fFooterHeight;
    if (band.IsEmpty())
        return;
    // The first rectangle serves just for the empty test; the gutter then takes its own width and
    // the height of the view.
    band.Right = band.Left + fGutterWidth;
    band.Bottom = band.Top + GetViewHeight();
    FillBoundsColor(&dc, band.Left, band.Top, band.Width(), band.Height(), Resolved(Color()));
}

// --- the mark of a multi-row selection

void TCellSelection::DrawItem(const TRect &rc, TNodeItem *item)
{
    // Marks one row of the selected block. The rows together form one outline: the top line comes
    // from the first row, the bottom line from the last, and the sides from each row.
    if (!item || rc.IsEmpty())
        return;
    TNodeTree &tree = *fOwner;
    const TColor colour = tree.SelectionColors(item).first;
    HDC dc = tree.Canvas().Handle();
    {
        // The inner block destroys the graphics object before the lines are drawn on the same DC.
        // Alpha 32 of 255 tints the row lightly and leaves its content readable.
        TGPGraphics g(dc);
        TGPSolidBrush brush(ColorToARGB(colour, 32));
        g.FillRectangle(brush, float(rc.Left), float(rc.Top), float(rc.Width()), float(rc.Height()));
    }
    const COLORREF line = Resolved(colour);
    const bool top = item->Index() == Top();
    const bool bottom = item->Index() == Bottom();
    if (top)
        HLineColor(dc, rc.Left, rc.Top, rc.Right - 1, line);
    if (bottom)
        HLineColor(dc, rc.Left, rc.Bottom - 1, rc.Right - 1, line);
    // Both ends included: down to the bottom line, or to rc.Bottom on a middle row.
    const int sideBottom = bottom ? rc.Bottom - 1 : rc.Bottom;
    // The left side shows only when the view is not scrolled. For a row at 0..24, a middle row
    // draws 25 pixels, one into the next row so the side has no gap, and the last row 24.
    if (tree.LeftPos() == 0)
        FillBoundsColor(dc, rc.Left, rc.Top, 1, sideBottom - rc.Top + 1, line);
    // The right side shows only once the last column is in view. With a view of 400, LeftPos 100
    // and 50 of fixed columns, a total width of 550 just qualifies.
    if (tree.GetViewWidth() + tree.LeftPos() + tree.Columns()->FixedLeftWidth() >= tree.TotalWidth())
        FillBoundsColor(dc, rc.Right - 1, rc.Top, 1, sideBottom - rc.Top + 1, line);
}
