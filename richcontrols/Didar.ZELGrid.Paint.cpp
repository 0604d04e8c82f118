// `TZELGrid` painting: the header composed off screen in three passes (scrolling columns,
// then the fixed ones over them), the footer band in the client area, the rows as three
// bands of cells, the indicator triangles and the design-time overlays.
#include "richcontrols/Didar.ZELGrid.h"

#include "controls/Didar.ZELStyleManager.h"
#include "controls/GDIPUtils.Bitmap.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Numbers.h"
#include "platform/vcl/DC.h"
#include "richcontrols/Didar.Glyphs.h"
#include "richcontrols/Didar.Utils.Canvas.h"
#include "richcontrols/Didar.Utils.h"

#include <algorithm>
#include <array>
#include <optional>
#include <tuple>

using namespace vcl;

namespace {

// A TColor may name a system colour such as clHighlight instead of holding channel values;
// ColorToRGB looks that up, so GDI gets a real COLORREF.
COLORREF Resolved(TColor color) { return COLORREF(ColorToRGB(color)); }

// Right and Bottom are exclusive, so rectangles that merely touch do not meet: one ending at 100
// and one starting at 100 give false, and a cell next to the update area is not repainted.
bool Meets(const TRect &a, const TRect &b)
{
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

constexpr TColor kDisabledText = TColor(13684944);
// TColor keeps blue in the high byte and red in the low one: 16711680 is 0xFF0000, which is pure
// blue here, not red.
constexpr TColor kSortMarkColor = TColor(16711680);
constexpr TColor kResizeLine = TColor(15745088);
// The colour of kResizeLine in the other byte order: 15745088 is 0xF04040 as blue, green, red, and
// this is 0xFF4040F0 as alpha, red, green, blue. The header uses this one and the cells use
// kResizeLine, so both have to change together or the guide line changes colour where the header
// ends.
constexpr std::uint32_t kResizeLineARGB = 4282401008u;
constexpr TColor kDesignAccent = TColor(17919);
constexpr TColor kDesignCentred = TColor(36095);
constexpr TColor kDesignIndex = TColor(10526880);
constexpr TColor kSelBorderDefault = TColor(13924352);
constexpr TColor kHotTrackDefault = TColor(16771276);

// These code points lie in Unicode's private use area, so they show a picture only with the icon
// font they were chosen for; in a text font they have no standard meaning.
constexpr QChar kGlyphAllChecked = QChar(59194);
constexpr QChar kGlyphNoneChecked = QChar(59193);
constexpr QChar kGlyphSomeChecked = QChar(61806);
constexpr QChar kGlyphSortAsc = QChar(61613);
constexpr QChar kGlyphSortDesc = QChar(61614);
constexpr QChar kGlyphCentred = QChar(59150);
constexpr QChar kGlyphRight = QChar(59244);
constexpr QChar kGlyphLeft = QChar(59243);
constexpr QChar kGlyphDropDown = QChar(59645);
constexpr QChar kGlyphEditable = QChar(59151);

bool VertLines(TZELGridLines lines) { return lines == glVertical || lines == glBoth; }
bool HorzLines(TZELGridLines lines) { return lines == glHorizontal || lines == glBoth; }

// The column ranges of the three passes: scrolling, fixed left, fixed right.
struct TPassRange {
    // Both ends are inclusive, and from > to means an empty pass: with no fixed left columns the
    // second pass is 0 to -1 and its loop does not run.
    int from;
    int to;
};
using TPasses = std::array<TPassRange, 3>;

TPasses Passes(int leftCol, int count, int fixedLeft, int fixedRight)
{
    return {TPassRange{std::max(leftCol, fixedLeft), count - fixedRight - 1}, TPassRange{0, fixedLeft - 1},
            TPassRange{count - fixedRight, count - 1}};
}

// Clears the clip the scope set, back to what the paint had before.
class TClipScope {
public:
    // The state is saved before the clip is narrowed, as the destructor has to return to the wider
    // one. IntersectClipRect can only shrink the current clip, so a clip already in force, such as
    // the update region, still holds inside the scope.
    TClipScope(HDC dc, const TRect &r) : fDC(dc), fSaved(SaveDC(dc))
    {
        IntersectClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
    }
    // RestoreDC brings back the whole saved state, not just the clip: fonts, brushes or colours
    // selected into the DC while the scope lived are undone too.
    ~TClipScope() { RestoreDC(fDC, fSaved); }
    // A copy would call RestoreDC a second time with the same saved level.
    TClipScope(const TClipScope &) = delete;
    TClipScope &operator=(const TClipScope &) = delete;

private:
    HDC fDC;
    int fSaved;
};

// Raw pixel lines and fills on the header surface, kept inside the pass's clip.
struct TSurfacePen {
    TGPBitmap &surface;
    TRect clip;
    // The rectangle is cut to the clip, with Right and Bottom exclusive, and dropped when nothing
    // is left. With a clip starting at 60, a fill from 40 to 70 paints 60 to 69.
    void Fill(TRect r, std::uint32_t argb) const
    {
        r = {std::max(r.Left, clip.Left), std::max(r.Top, clip.Top), std::min(r.Right, clip.Right),
             std::min(r.Bottom, clip.Bottom)};
        if (r.Left < r.Right && r.Top < r.Bottom)
            surface.FillRect(r.Left, r.Top, r.Right, r.Bottom, argb);
    }
    // The end points of both line helpers are inclusive, hence the + 1: VLine(5, 0, 27) covers 28
    // pixels. Callers therefore pass h - 1 and not h.
    void VLine(int x, int y1, int y2, std::uint32_t argb) const { Fill({x, y1, x + 1, y2 + 1}, argb); }
    void HLine(int x1, int y, int x2, std::uint32_t argb) const { Fill({x1, y, x2 + 1, y + 1}, argb); }
};

// An alignment set on the column wins. Otherwise it follows from the data type, so a currency
// column gets haRight, and a type without a case here keeps haDefault.
TContentHorzAlign FooterAlignment(const TZELColumn &column)
{
    if (column.FooterAlign() != haDefault)
        return column.FooterAlign();
    switch (column.DataType()) {
    case dtText:
    case dtHtml:
    case dtUrl: return haLeft;
    case dtImage:
    case dtPicture:
    case dtGlyph:
    case dtRate:
    case dtBool:
    case dtRowNumber: return haCenter;
    case dtInteger:
    case dtFloat:
    case dtCurrency: return haRight;
    default: return haDefault;
    }
}

// Bit k is paired with the k-th name, so the list has to follow the order of the enum's values.
// Bits 5 with four names give the first and the third in brackets; no bits give "[]", the text the
// design overlay compares with as its default.
template <class E> QString SetNames(std::uint32_t bits, std::initializer_list<const char *> names)
{
    QStringList out;
    int k = 0;
    for (const char *name : names) {
        if (bits & (1u << k))
            out << QString::fromLatin1(name);
        ++k;
    }
    return QLatin1Char('[') + out.join(QLatin1Char(',')) + QLatin1Char(']');
}

} // namespace

// --- public entry points

void TZELGrid::Paint()
{
    // The inherited paint comes first, so that the design-time text lands on top of the rows.
    TNodeTree::Paint();
    if (IsDesigning() && DesignProperties())
        PaintDesignProperties();
}

bool TZELGrid::InvalidateFrameParts(int mask)
{
    // Bit 8 is taken out of the mask before the rest goes to the base class. A mask of 9
    // invalidates the footer here and passes 1 on; a mask of 8 leaves 0, and the method returns
    // true without asking the base.
    if (mask & 8) {
        // The footer lies in the client area: the whole band is painted again there.
        mask &= ~8;
        TRect footer;
        if (HandleAllocated() && GetFooterRect(footer))
            InvalidateRect(footer);
    }
    return mask == 0 || TNodeTree::InvalidateFrameParts(mask);
}

void TZELGrid::PaintGutter(TDC &, const TRect &) {}

// --- the header

void TZELGrid::PaintHeader(TDC &dc, const TRect &rect)
{
    TZELColumns &columns = ColumnsRef();
    if (IsLoading() || HeaderHeight() <= 0 || columns.Count() == 0)
        return;
    const int b = GetBorderWidth();
    // Example with a border of 1, no caption, a HeaderHeight of 28 and a rect of 300 by 200 at
    // 0,0: Bounds gives top 1 to 29, and the Inflate takes one pixel off every side, leaving
    // 1..299 by 2..28. The surface is then 298 by 26, so the code below uses its own w and h and
    // not HeaderHeight().
    TRect headerRect = Bounds(rect.Left, rect.Top + b + CaptionHeight(), rect.Width(), HeaderHeight());
    headerRect.Inflate(-b, -b);
    if (headerRect.IsEmpty())
        return;
    const std::uint32_t grid = ColorToARGB(GridColor(), 255);
    const std::uint32_t border = ColorToARGB(BorderColor(), 255);
    std::shared_ptr<TGPBitmap> surfaceHolder = TGPBitmap::SmartCreate(headerRect.Width(), headerRect.Height());
    TGPBitmap &surface = *surfaceHolder;
    if (surface.Empty())
        return;
    TFont font;
    // This copy stays unchanged and is the reference that the canvas font is reset to below, after
    // content or hooks have altered it.
    font.Assign(HeaderFont());
    if (!Enabled())
        font.SetColor(kDisabledText);
    surface.Clear(ColorToARGB(HeaderColor(), 255));
    surface.SetFont(font);
    TCanvas &canvas = surface.Canvas();
    canvas.Font().Assign(font);
    canvas.Brush().SetStyle(bsClear);

    const int w = surface.Width();
    const int h = surface.Height();
    const int count = columns.Count();
    const int fixedLeft = FixedCols();
    const int fixedRight = FixedRightCols();
    const int fixedLeftWidth = columns.FixedLeftWidth();
    const int fixedRightWidth = columns.FixedRightWidth();
    const bool vlines = VertLines(GridLines());
    // Zero or one pixel, used to stop the line under a group title short of the column's vertical
    // line.
    const int vlineWidth = vlines ? 1 : 0;
    const int inset = ScaleToDpi(2);
    const bool design = IsDesigning();

    // The group title waiting to be painted (its rectangle grows while the Title repeats).
    QString pendingTitle;
    TRect pendingRect;
    TSurfacePen pen{surface, surface.BoundsRect()};
    // A group title is centred over its whole run of columns, and that width is known only when
    // the run ends, so painting is put off until then. The title is cleared afterwards, which
    // makes a further call do nothing until a new run starts.
    auto paintPending = [&] {
        if (pendingTitle.isEmpty())
            return;
        canvas.Font().Assign(font);
        TCanvasHelper::TextCentered(canvas, pendingRect, pendingTitle);
        if (vlines)
            pen.VLine(pendingRect.Right - 1, pendingRect.Top, pendingRect.Bottom - 1, grid);
        pendingTitle.clear();
    };

    const TPasses passes = Passes(LeftCol(), count, fixedLeft, fixedRight);
    for (int pass = 0; pass < 3; ++pass) {
        const TPassRange range = passes[std::size_t(pass)];
        // The left edge of the fixed right band; scrolling columns must not draw at or beyond it.
        const int limit = ClientWidth() - fixedRightWidth;
        if (pass == 0) {
            // The clip is set twice because the pen cuts its own fills against pen.clip, while
            // text and images go through the surface's canvas. Without both, a half-scrolled
            // column would show through under the fixed bands.
            pen.clip = {fixedLeftWidth, 0, limit, h};
            surface.SetClip(fixedLeftWidth, 0, limit, h);
        } else {
            pen.clip = surface.BoundsRect();
        }
        // The fixed left pass is not clipped and may reach into this band when the grid is narrow,
        // so the band is wiped before its own columns are drawn.
        if (pass == 2 && fixedRightWidth > 0)
            surface.FillRect(ClientWidth() - fixedRightWidth, 0, w, h, ColorToARGB(HeaderColor(), 255));
        for (int k = range.from; k <= range.to; ++k) {
            TZELColumn *column = ColumnAt(k);
            if (!column)
                break;
            // Hidden columns are skipped before the title is looked at, so a hidden column does
            // not split a run of equal group titles.
            if (!column->Visible())
                continue;
            const int x = ColumnLeft(k);
            // Scrolling columns follow one another to the right, so once one starts at or past the
            // limit the rest cannot show either.
            if (pass == 0 && x >= limit)
                break;
            const int cw = ColumnWidth(k);
            TRect cell = Bounds(x, 0, cw, h);
            if (!column->Title().isEmpty()) {
                // Neighbours with equal titles share one rectangle. Two columns 80 and 60 wide,
                // starting at 100 with the same title, give a pending rectangle that grows from
                // 100..180 to 100..240. A different title first flushes the old run.
                if (column->Title() != pendingTitle) {
                    paintPending();
                    pendingTitle = column->Title();
                    pendingRect = Bounds(x, 0, cw, h / 2);
                } else {
                    pendingRect.Right = x + cw;
                }
                // From here on the cell is the lower half: the header content, the sort mark and
                // the vertical line all start below the group title.
                cell.Top = h / 2;
                pen.HLine(x, h / 2, x + cw - 1 - vlineWidth, grid);
            } else {
                // A column without a group title also ends the run, so equal titles on both sides
                // of it are painted as two groups.
                paintPending();
            }
            // The pressed look needs both pointers to name this column: the one the button went
            // down on and the one now held as the mouse's header.
            if (MouseStates().Has(msCOLDOWN) && MouseInfo().downCol == column && MouseInfo().header == column)
                pen.Fill(cell, BlendARGB(ColorToARGB(CaptionColor(), 255), ColorToARGB(clHighlight, 255), 32));

            // One content per cell: a font atom must not carry over to the next column.
            TRichContent content;
            content.SetVertAlign(vaCenter);
            content.SetSingleLine(true);
            content.SetHorzAlign(column->HeaderAlign());
            // Such a column shows its check state in place of image, glyph and text. A state that
            // is neither checked nor unchecked gets the glyph for a partly checked column.
            if (column->IsAllCheckbox()) {
                TColor glyphColor = Enabled() ? column->TextColor() : kDisabledText;
                const TAllCheckboxState state = column->AllCheckboxState();
                const QChar glyph = state == acsChecked     ? kGlyphAllChecked
                                    : state == acsUnchecked ? kGlyphNoneChecked
                                                            : kGlyphSomeChecked;
                content.Font(12).Glyph(glyph, glyphColor);
            } else {
                if (!column->HeaderImage().isEmpty())
                    content.Image(column->HeaderImage());
                if (!column->HeaderGlyph().isNull())
                    content.Glyph(column->HeaderGlyph());
                if (!column->Header().isEmpty())
                    content.Text(column->Header());
            }
            // The inset narrows the cell for the content and for what follows, so the lines
            // further down are placed from x and cw instead.
            cell.Left += inset;
            cell.Right -= inset;
            // A content's font atoms leave their font on the canvas.
            canvas.Font().Assign(font);
            canvas.Brush().SetStyle(bsClear);
            bool handled = false;
            // A handler that sets handled replaces only the content; the sort mark, the design
            // marks and the grid lines are still drawn over its work.
            DoHeaderPaint(canvas, column, content, cell, handled);
            if (!handled)
                content.Paint(canvas, cell, nullptr, QString(), column, nullptr, 0, {});

            if (k == SortCol() && SortOrder() != soNone) {
                // The mark takes the rightmost 13 scaled pixels of the cell and is drawn after the
                // content, so a long header text runs beneath it.
                const TRect mark{cell.Right - ScaleToDpi(13), cell.Top, cell.Right, cell.Bottom};
                TGlyph::Draw(surface.Handle(), mark, SortOrder() == soAsc ? kGlyphSortAsc : kGlyphSortDesc,
                             kSortMarkColor, 8, clNone);
            }
            if (design)
                PaintHeaderDesign(surface, *column, cell);

            if (vlines) {
                // The fixed right band is set off by a border line on the left edge of its first
                // column, whereas the left band gets its line on the right edge of its last one.
                if (pass == 2 && k == range.from)
                    pen.VLine(x, 0, h - 1, border);
                // The last column of the grid gets no line of its own. For the others the line
                // starts at cell.Top, which leaves the group title above it unbroken; paintPending
                // draws the line of the title row once per group.
                if (k != count - 1) {
                    const bool bandEnd = column->Fixed() && k == range.to;
                    pen.VLine(x + cw - 1, cell.Top, h - 1, bandEnd ? border : grid);
                }
            }
        }
        // A run does not cross from one pass into the next. The flush has to come before
        // ResetClip, since a title of half-scrolled columns would otherwise be drawn over the
        // fixed left band.
        paintPending();
        if (pass == 0)
            surface.ResetClip();
    }

    // The guide lines come after the three passes and without a clip, so that no column covers
    // them. A column at 100 that is 80 wide gets lines at 100 and 179.
    if (MouseStates().Has(msCOLSIZING))
        if (const TZELColumn *sizing = ColumnAt(MouseInfo().colSizing); sizing && sizing->Visible()) {
            const int left = ColumnLeft(sizing->Index());
            const int width = ColumnWidth(sizing->Index());
            surface.VLine(left, 0, h - 1, kResizeLineARGB);
            surface.VLine(left + width - 1, 0, h - 1, kResizeLineARGB);
            if (design) {
                canvas.Font().SetName(QStringLiteral("Segoe UI"));
                canvas.Font().SetSize(8);
                canvas.Font().SetStyle({});
                canvas.Font().SetColor(clBlack);
                const QString text = QString::number(width);
                const TSize size = canvas.TextExtent(text);
                // The width label sits just inside the right guide line: with that column and a
                // text 20 pixels wide it starts at 158 and ends short of the line at 179. The
                // solid yellow brush hides the header content behind it.
                const int tx = left + width - 2 - size.cx;
                canvas.Brush().SetColor(clYellow);
                canvas.Brush().SetStyle(bsSolid);
                canvas.TextOut(tx, 0, text);
                canvas.Brush().SetStyle(bsClear);
            }
        }

    // The target sees the header in this one copy, so the half-painted stages of the passes do not
    // flicker on screen.
    surface.DrawTo(&dc, headerRect.Left, headerRect.Top);
    // Kept in client coordinates, where the header lies above the origin; hence the negative top.
    fHeaderRect = Bounds(0, -h, ClientWidth(), HeaderHeight());
}

// Expects the cell as PaintHeader leaves it: inset on both sides and, under a group title, reduced
// to the lower half. It draws onto the same surface after the header content and gives the canvas
// its font back before it returns.
void TZELGrid::PaintHeaderDesign(TGPBitmap &surface, const TZELColumn &column, const TRect &cell)
{
    HDC dc = surface.Handle();
    const int size = 9;
    // The size of this one glyph is used as the step for the whole row of marks and for centring
    // them vertically.
    const TSize glyph = TGlyph::GetCharSize(kGlyphCentred, size, {});
    int x = cell.Left;
    const int y = cell.Top + (cell.Height() - glyph.cy) / 2;
    const TContentHorzAlign align = column.HorzAlign();
    // An alignment other than centre or right, haDefault included, shows the left glyph in the
    // accent colour; the other two have their own colour.
    const QChar alignGlyph = align == haCenter ? kGlyphCentred : align == haRight ? kGlyphRight : kGlyphLeft;
    TGlyph::Draw(dc, x, y, alignGlyph, align == haCenter || align == haRight ? kDesignCentred : kDesignAccent, size,
                 clNone);
    x += glyph.cx;
    if (column.DropDownList()) {
        TGlyph::Draw(dc, x, y, kGlyphDropDown, kDesignAccent, size, clNone);
        x += glyph.cx;
    }
    if (column.Editable())
        TGlyph::Draw(dc, x, y, kGlyphEditable, kDesignAccent, size, clNone);

    // The index between two ticks, just above the cell's top.
    TCanvas &canvas = surface.Canvas();
    TFont saved;
    saved.Assign(canvas.Font());
    canvas.Font().SetName(QStringLiteral("Tahoma"));
    canvas.Font().SetSize(8);
    canvas.Font().SetStyle({});
    canvas.Font().SetColor(kDesignIndex);
    const QString index = QString::number(column.Index());
    const TSize extent = canvas.TextExtent(index);
    const int cx = (cell.Left + cell.Right) / 2;
    // Without a group title cell.Top is 0 and the result would be negative, so it is held at 0.
    // With a top of 13, a text height of 13 and no scaling it is 13 - 2 - 13 + 6 = 4, so the
    // number straddles the line between title and header.
    const int ty = std::max(0, cell.Top - ScaleToDpi(2) - extent.cy + extent.cy / 2);
    canvas.TextOut(cx - extent.cx / 2, ty, index);
    const int tick = ScaleToDpi(8);
    const std::uint32_t tickColor = ColorToARGB(kDesignIndex, 255);
    const int tickY = ty + extent.cy / 2;
    // The ticks keep two pixels away from the number. With cx 100, a text 12 wide and a tick of 8
    // they run from 84 to 92 and from 108 to 116.
    surface.HLine(cx - extent.cx / 2 - 2 - tick, tickY, cx - extent.cx / 2 - 2, tickColor);
    surface.HLine(cx + extent.cx / 2 + 2, tickY, cx + extent.cx / 2 + 2 + tick, tickColor);
    canvas.Font().Assign(saved);

    if (MouseInfo().header == &column)
        surface.RoundRect(cell.Left, cell.Top + 1, cell.Right - 1, cell.Bottom - 2, ColorToARGB(clHighlight, 255));
}

// --- the footer

QString TZELGrid::FooterCellText(const TZELColumn &column)
{
    // The settings the grid's cells are formatted with.
    const rtl::TFormatSettings &settings = CustomSettings().Values();
    QString text;
    try {
        switch (column.FooterType()) {
        case ftText: text = column.Footer(); break;
        case ftSum:
        case ftAvg: {
            // FooterValue is used as the sum; an average divides it by the number of values
            // counted, so 90 over 4 gives 22.5. A count of zero gives 0 instead of a division by
            // zero.
            double value = column.FooterValue();
            if (column.FooterType() == ftAvg)
                value = column.FooterCounted() != 0 ? value / column.FooterCounted() : 0;
            // The column's own format comes first, then a default by data type. The "0," format
            // shows thousands separators and no decimals, and a type other than float, rate or
            // currency is rounded to a whole number.
            if (!column.FooterFormat().isEmpty())
                text = rtl::FormatFloat(column.FooterFormat(), value, settings);
            else if (column.DataType() == dtFloat || column.DataType() == dtRate)
                text = rtl::FormatFloat(QStringLiteral("0,"), value, settings);
            else if (column.DataType() == dtCurrency)
                text = rtl::CurrToStr(rtl::Currency::FromDouble(value), settings);
            else
                text = QString::number(rtl::Round(value));
            break;
        }
        case ftCount: {
            const int n = Count();
            const QString format = column.FooterFormat();
            // The count accepts two kinds of format: one with %d goes through Format, one with
            // "0," through FormatFloat. With some other format, or none, the bare number is shown
            // and the format is ignored.
            if (format.contains(QLatin1String("%d")))
                text = rtl::Format(format, {n}, settings);
            else if (format.contains(QLatin1String("0,")))
                text = rtl::FormatFloat(format, n, settings);
            else
                text = QString::number(n);
            break;
        }
        // Footer types without a case give an empty text; the cell's background is still painted.
        default: break;
        }
    } catch (const std::exception &) {
        // A value the format cannot show leaves the text as far as it was built.
    }
    return text;
}

void TZELGrid::PaintFooter(TDC &dc, const TRect &rect)
{
    // The frame paint asks too; the footer is the client paint's.
    if (&dc != Canvas().Handle())
        return;
    TRect footer;
    if (IsLoading() || !GetFooterRect(footer) || footer.IsEmpty() || CaptionStyle() == csCollapsed)
        return;
    TRect area = rect;
    // An empty update rectangle is taken as no restriction, so the whole of rect is painted.
    const TRect &update = PaintUpdateRect();
    if (!update.IsEmpty())
        area = {std::max(area.Left, update.Left), std::max(area.Top, update.Top), std::min(area.Right, update.Right),
                std::min(area.Bottom, update.Bottom)};
    TZELColumns &columns = ColumnsRef();
    TCanvas &canvas = Canvas();
    HDC hdc = canvas.Handle();
    const int count = columns.Count();
    const int fixedLeft = FixedCols();
    const int fixedRight = FixedRightCols();
    const int fixedLeftWidth = columns.FixedLeftWidth();
    const int fixedRightWidth = columns.FixedRightWidth();
    const int limit = ClientWidth() - fixedRightWidth;
    const bool vlines = VertLines(GridLines());
    const int vlineWidth = vlines ? 1 : 0;
    const int padding = ScaleToDpi(2);
    const COLORREF border = Resolved(BorderColor());
    const COLORREF gridColor = Resolved(GridColor());
    const COLORREF fill = Resolved(FooterColor());

    TRichContent content;
    content.SetVertAlign(vaCenter);
    content.SetSingleLine(true);
    const TPasses passes = Passes(LeftCol(), count, fixedLeft, fixedRight);
    // Tracks where the scrolling columns end. It starts at the edge of the fixed left band, so
    // that with no scrolling column the filler below begins right there.
    int scrollRight = fixedLeftWidth;
    for (int pass = 0; pass < 3; ++pass) {
        const TPassRange range = passes[std::size_t(pass)];
        std::optional<TClipScope> clip;
        // The clip lives until the end of this turn of the loop, so it also holds for the filler
        // at the end of pass 0. The two fixed passes run without it.
        if (pass == 0)
            clip.emplace(hdc, TRect{fixedLeftWidth, footer.Top, limit, footer.Bottom});
        for (int k = range.from; k <= range.to; ++k) {
            TZELColumn *column = ColumnAt(k);
            if (!column)
                break;
            if (!column->Visible())
                continue;
            TRect cell = footer;
            // The first pixel row of the footer is left to the border line along its top.
            cell.Top += 1;
            cell.Left = ColumnLeft(k);
            cell.Right = cell.Left + ColumnWidth(k);
            if (cell.Left >= footer.Right)
                break;
            // Noted before the update test, because a column that needs no repaint still counts
            // for where the filler starts.
            if (pass == 0)
                scrollRight = cell.Right;
            // The top line drawn at the end of pass 0 is clipped to the scrolling area, so the
            // fixed columns draw their own piece of it.
            if (pass > 0)
                FillBoundsColor(hdc, cell.Left, footer.Top, cell.Width(), 1, border);
            if (!Meets(cell, area))
                continue;
            // One content object serves all the columns, so what the previous one put in must go
            // first.
            content.Clear();
            content.SetSingleLine(true);
            content.SetHorzAlign(FooterAlignment(*column));
            content.Text(FooterCellText(*column)).AAlign(FooterAlignment(*column)).AFullSize(true);

            canvas.Font().Assign(Font());
            canvas.Font().SetStyle(Font().Style() | fsBold);
            canvas.Brush().SetStyle(bsClear);
            FillBoundsColor(hdc, cell.Left, cell.Top, cell.Width(), cell.Height(), fill);
            if (pass == 2 && k == range.from)
                FillBoundsColor(hdc, cell.Left, cell.Top, 1, cell.Height(), border);
            const int lineX = cell.Right - 1;
            TRect inner = cell;
            // Example: a cell from 100 to 180 with padding 2, HorzPadd 3 and vertical lines gives
            // an inner area of 105 to 173, since the right side also gives up the line's pixel and
            // one more.
            inner.Left += padding + column->HorzPadd();
            inner.Right -= padding + column->HorzPadd() + vlineWidth + 1;
            bool handled = false;
            DoFooterPaint(canvas, column, content, inner, handled);
            if (!handled)
                content.Paint(canvas, inner, nullptr, QString(), column, nullptr, 0, {});
            // A cell that ends at the fixed right band or the client edge draws no line here: the
            // band has a border on its own left side. The columns inside that band lie beyond the
            // limit and so get none either.
            if (vlines && cell.Right < limit - 1) {
                if (pass < 2 && k == range.to && (pass == 1 || column->Fixed()))
                    FillBoundsColor(hdc, lineX, cell.Top, 1, cell.Height(), border);
                else if (FooterGridLine())
                    FillBoundsColor(hdc, lineX, cell.Top, 1, cell.Height(), gridColor);
            }
        }
        if (pass == 0) {
            // Both fills run under the pass's clip, so the wide rectangles are cut to the
            // scrolling area and do not touch the fixed bands, which are painted in the next two
            // passes.
            FillBoundsColor(hdc, 0, footer.Top, footer.Right, 1, border);
            if (scrollRight < ClientWidth())
                FillBoundsColor(hdc, scrollRight, footer.Top + 1, ClientWidth() - scrollRight, footer.Height() - 1, fill);
        }
    }
}

// --- rows

void TZELGrid::PaintItem(TNodeItem *item)
{
    // While updates are being batched the row is not painted at all.
    if (!item || UpdateCount() > 0)
        return;
    // Only a grid row has cells; any other item paints as a full-width row.
    if (!item->Grid() || !dynamic_cast<TZELRow *>(item)) {
        TNodeTree::PaintItem(item);
        return;
    }
    TRect rowRect;
    if (!GetRowRect(item, rowRect) || !Meets(rowRect, PaintUpdateRect()))
        return;
    TItemPaintScope scope(*this);

    const TNodeDefaults &defaults = Defaults();
    const bool current = item->Index() == ItemIndex();
    // Worked out once per row and kept in members that PaintCells reads, so PaintCells depends on
    // this method having run for the same item just before.
    fRowBold = (Checkboxes() && defaults.BoldOnChecked() && item->Checked()) || (defaults.BoldOnCurrent() && current)
               || (defaults.BoldOnModified() && item->Modified());
    // On the current row the selection's text colour is the base, provided a selection colour is
    // set; otherwise it is the grid's font colour passed through DimmedColor. A cell, column or
    // item colour still overrides it in PaintCells.
    fRowTextColor = current && SelColor() != clDefault ? SelTextColor() : DimmedColor(item, Font().Color());

    TZELColumns &columns = ColumnsRef();
    const int count = columns.Count();
    const int fixedLeftWidth = columns.FixedLeftWidth();
    const int rightLeft = ClientWidth() - columns.FixedRightWidth();
    const TRect left{0, rowRect.Top, fixedLeftWidth, rowRect.Bottom};
    const TRect middle{fixedLeftWidth, rowRect.Top, rightLeft, rowRect.Bottom};
    const TRect right{rightLeft, rowRect.Top, ClientWidth(), rowRect.Bottom};
    HDC dc = Canvas().Handle();
    {
        // The braces around this scope end the clip before the fixed columns are painted; left in
        // force, it would cut both bands away.
        TClipScope clip(dc, middle);
        // Where the scrolling columns end before the right band, the row shows the control's colour.
        int end = fixedLeftWidth;
        // The widest right edge among the visible scrolling columns, starting from the band's left
        // edge. When there are none, the whole middle band is filled with the control's colour.
        for (int k = std::max(LeftCol(), FixedCols()); k < count - FixedRightCols(); ++k)
            if (const TZELColumn *c = ColumnAt(k); c && c->Visible())
                end = std::max(end, ColumnLeft(k) + ColumnWidth(k));
        if (end < rightLeft)
            FillBoundsColor(dc, end, middle.Top, rightLeft - end, middle.Height(), Resolved(Color()));
        // The first index may still be a fixed column when the grid is not scrolled; the clip
        // keeps its cells out of the fixed band, which is painted next.
        PaintCells(item, middle, LeftCol(), count - FixedRightCols() - 1);
    }
    if (FixedCols() > 0)
        PaintCells(item, left, 0, FixedCols() - 1);
    if (FixedRightCols() > 0)
        PaintCells(item, right, count - FixedRightCols(), count - 1);

    TCellSelection &selection = Selection();
    // The extra marking is for row mode with more than one row selected. It comes after the three
    // bands because it is drawn across them.
    if (selection.Mode() == msRow && ((current && item->Selectable()) || selection.Has(item)) && SelColor() != clNone
        && !MouseStates().Has(msDRAGGING) && selection.Count() > 1) {
        TRect mark = rowRect;
        // TotalWidth() - LeftPos() is where the columns end in client coordinates: 500 in total,
        // scrolled by 120, gives 380, so the mark does not run into the empty space behind them.
        mark.Right = std::min(mark.Right, TotalWidth() - LeftPos());
        if (HorzLines(GridLines()))
            mark.Bottom -= 1;
        selection.DrawItem(mark, item);
    }
}

// Paints the strip at the left of the main column that holds indent, folder glyph and checkbox.
// Full-width rows pass withLines as false because PaintItemPadding draws the horizontal line
// itself.
void TZELGrid::PaintFolderBand(TNodeItem *item, const TRect &cell, bool withLines)
{
    const TRect &update = PaintUpdateRect();
    HDC dc = Canvas().Handle();
    const int fw = FolderWidth();
    // With a folder width of 20, level 2 and checkboxes 18 wide the strip is 20 + 40 + 18 = 78
    // pixels. FolderBandWidth computes the same sum and has to stay equal to it, as the cell's
    // content starts where this strip ends.
    const TRect band{cell.Left, cell.Top,
                     cell.Left + (Folders() ? fw : 0) + item->Level() * fw + (Checkboxes() ? CheckboxWidth() : 0),
                     cell.Bottom};
    if (band.Left >= band.Right)
        return;
    if (Meets(band, update))
        FillBoundsColor(dc, band.Left, band.Top, band.Width(), band.Height(),
                        Resolved(PaddColor() == clDefault ? Color() : PaddColor()));
    if (VertLines(GridLines()))
        FillBoundsColor(dc, band.Right - 1, band.Top, 1, band.Height(), Resolved(GridColor()));
    if (withLines && HorzLines(GridLines())) {
        int lineLeft = band.Left;
        // When the next row in view lies at a shallower level, the line starts one folder width
        // further right per level of difference: from level 3 to level 1 at 20 pixels it starts 40
        // in. If there is no next grid row, it starts at the strip's left edge.
        if (const TNodeItem *next = NextInView(item); next && next->Grid() && next->Level() < item->Level())
            lineLeft += (item->Level() - next->Level()) * fw;
        if (lineLeft < band.Right)
            FillBoundsColor(dc, lineLeft, band.Bottom - 1, band.Right - lineLeft, 1, Resolved(GridColor()));
    }
}

// Tells PaintCells and PaintItemPadding how far the strip drawn by PaintFolderBand reaches into
// the main column.
int TZELGrid::FolderBandWidth(const TNodeItem *item) const
{
    const int fw = FolderWidth();
    return (Folders() ? fw : 0) + item->Level() * fw + (Checkboxes() ? CheckboxWidth() : 0);
}

// Paints one row's cells for one of the three bands. The band only limits which cells are
// considered; cutting a half-hidden scrolling cell is left to the clip that PaintItem sets around
// the middle band.
void TZELGrid::PaintCells(TNodeItem *item, const TRect &band, int firstCol, int lastCol)
{
    TRect update = PaintUpdateRect();
    update = {std::max(update.Left, band.Left), std::max(update.Top, band.Top), std::min(update.Right, band.Right),
              std::min(update.Bottom, band.Bottom)};
    if (update.Left >= update.Right || update.Top >= update.Bottom)
        return;
    auto *row = dynamic_cast<TZELRow *>(item);
    if (!row)
        return;
    // Made on first use and then refilled for one cell after another, so its content is good only
    // until the next cell is formatted.
    if (!fScratch)
        fScratch = std::make_unique<TCellContent>(this, false);
    TZELColumns &columns = ColumnsRef();
    TCanvas &canvas = Canvas();
    HDC dc = canvas.Handle();
    const int rowIndex = item->Index();
    const int fixedLeftWidth = columns.FixedLeftWidth();
    const int rightLimit = ClientWidth() - columns.FixedRightWidth() - 1;
    const bool vlines = VertLines(GridLines());
    const bool hlines = HorzLines(GridLines());
    const COLORREF border = Resolved(BorderColor());
    const COLORREF gridColor = Resolved(GridColor());
    const int lastVisible = columns.LastVisible();
    const TZELDefaultGridStyle *gridStyle = CurrentStyleManager()->Grid();

    for (int k = std::max(firstCol, 0); k <= lastCol; ++k) {
        TZELColumn *column = ColumnAt(k);
        if (!column)
            break;
        if (!column->Visible())
            continue;
        TRect cell = Bounds(ColumnLeft(k), band.Top, ColumnWidth(k), band.Height());
        // A scrolling column that ends at or before the fixed left band is hidden behind it and is
        // skipped without being formatted.
        if (!Meets(cell, update) || (!column->Fixed() && cell.Right <= fixedLeftWidth))
            continue;
        const bool isCurrent = IsCurrentCell(k, rowIndex);
        // The current cell keeps its own content object and is not formatted again here; the
        // others share the scratch one, which FormatCellAt fills below.
        TCellContent &content = isCurrent ? CurCell() : *fScratch;
        content.SetVertAlign(vaCenter);

        // The strip's fill comes first, then tree lines, folder glyph and checkbox on top of it.
        // After that the cell is moved past the strip, and if nothing remains of it the content is
        // skipped.
        if (k == MainCol()) {
            PaintFolderBand(item, cell, true);
            if (Folders()) {
                if ((FolderRootLine() || item->Level() > 0)
                    && (FolderMode() == fmLine || FolderMode() == fmRoundedLine))
                    PaintTreeLines(item, item->GetPaddRect(cell));
                if (item->Folder())
                    PaintFolderGlyph(item, item == HotFolderItem(), cell);
            }
            if (Checkboxes() && item->Checkbox())
                PaintCheckbox(item, item == HotCheckItem(), cell);
            cell.Left += FolderBandWidth(item);
            if (cell.Left >= cell.Right)
                continue;
        }

        if (!isCurrent && !FormatCellAt(k, rowIndex, content))
            continue;

        TZELCellData *data = row->getPCellDatas(k);
        TColor fill;
        TColor frame = clNone;
        if (isCurrent) {
            std::tie(frame, fill) = SelectionColors(item);
        } else {
            // A colour stored for the cell beats the row's colour. The column's colour then acts
            // on the result: cmBlend mixes the two half and half, cmReplace overrides even the
            // cell's own colour.
            fill = data && data->HasCellColor() ? data->fColor : RowColor(item);
            if (column->Color() != clDefault) {
                if (column->ColorMode() == cmBlend)
                    fill = BlendColors(fill, column->Color(), 128);
                else if (column->ColorMode() == cmReplace)
                    fill = column->Color();
            }
            FillBoundsColor(dc, cell.Left, cell.Top, cell.Width(), cell.Height(), Resolved(fill));
        }
        canvas.Brush().SetStyle(bsClear);

        // The cell shrinks below as the grid lines take their pixels, while the resize guide and
        // the horizontal line still need the full right edge.
        const int originalRight = cell.Right;
        if (vlines) {
            if (column->FixedSide() == fsRight && k == firstCol) {
                FillBoundsColor(dc, cell.Left, cell.Top, 1, cell.Height(), border);
                cell.Left += 1;
            }
            cell.Right -= 1;
            if (k == lastVisible) {
                // The last visible column closes the grid with a border line, but only when it
                // ends short of the fixed right band or client edge.
                if (originalRight < rightLimit)
                    FillBoundsColor(dc, cell.Right, cell.Top, 1, cell.Height(), border);
            } else {
                const bool bandEnd = column->FixedSide() == fsLeft && k == lastCol;
                FillBoundsColor(dc, cell.Right, cell.Top, 1, cell.Height(), bandEnd ? border : gridColor);
            }
        }
        if (MouseStates().Has(msCOLSIZING) && MouseInfo().colSizing == k) {
            // ColumnLeft(k) is used because in the main column cell.Left has already moved past
            // the folder strip, and the guide must stand at the column's real edge to meet the one
            // in the header.
            FillBoundsColor(dc, ColumnLeft(k), cell.Top, 1, cell.Height(), Resolved(kResizeLine));
            FillBoundsColor(dc, originalRight - 1, cell.Top, 1, cell.Height(), Resolved(kResizeLine));
        }
        // A row whose bottom reaches the footer or the end of the client area gives up no pixel
        // for a line there.
        if (hlines && cell.Bottom < ClientHeight() - FooterHeight()) {
            cell.Bottom -= 1;
            // Drawn up to the original right edge, so the line also crosses the pixel of the
            // vertical line and the rows join without gaps.
            FillBoundsColor(dc, cell.Left, cell.Bottom, originalRight - cell.Left, 1, gridColor);
        }
        // The frame is drawn after the lines have taken their pixels, so it encloses just what is
        // left of the cell and does not cover the grid.
        if (isCurrent)
            TCanvasHelper::FillRectFramed(canvas, cell, fill, frame);

        canvas.Font().Assign(Font());
        // A style set on the item replaces the grid's style; bold and the styles for info, total
        // and summary rows are then added to whichever one was taken.
        TFontStyles style = item->FontStyle() ? item->FontStyle() : Font().Style();
        if (fRowBold)
            style |= fsBold;
        switch (row->RowType()) {
        case rtInfo: style |= gridStyle->InfoFontStyle(); break;
        case rtTotal: style |= gridStyle->TotalFontStyle(); break;
        case rtSummary: style |= gridStyle->SummaryFontStyle(); break;
        default: break;
        }
        canvas.Font().SetStyle(style);
        // The order of precedence is cell, column, item, then the row colour prepared by
        // PaintItem. It is the same on the current row, so a coloured column keeps its text colour
        // there.
        TColor textColor = fRowTextColor;
        if (data && data->Flags.Contains(cfCellFontColor))
            textColor = data->fFontColor;
        else if (column->TextColor() != clDefault)
            textColor = column->TextColor();
        else if (item->FontColor() != clDefault)
            textColor = item->FontColor();
        canvas.Font().SetColor(textColor);
        canvas.Pen().SetColor(column->BorderColor() == clDefault ? BorderColor() : column->BorderColor());
        canvas.Brush().SetColor(column->BrushColor());
        canvas.Brush().SetStyle(bsClear);

        // The placeholder applies when the content starts with an edit and the row has no value in
        // this cell. The edit's own text comes before the column's, and the event may change
        // either one.
        if (TAtomItem *first = content.First(); first && first->AType() == atEDIT && row->GetCell(k).IsEmpty()) {
            auto *edit = static_cast<TAtomEdit *>(first);
            QString text = edit->PlaceHolder.isEmpty() ? column->PlaceHolder() : edit->PlaceHolder;
            if (OnCellPlaceHolder)
                OnCellPlaceHolder(this, text, k, rowIndex);
            edit->PlaceHolder = text;
            // An empty edit is measured as one letter wide: the placeholder gets the cell.
            if (!text.isEmpty() && edit->Text().isEmpty())
                edit->SetFullSize(true);
        }

        TAtomPaintStates states;
        if (!Enabled())
            states.Include(psDisabled);
        if (item->Dimmed())
            states.Include(psDimmed);
        std::uint16_t atom = 0;
        const TCellContent &over = OverCell();
        if (over.Col() == k && over.Row() == rowIndex) {
            atom = over.AtomID();
            if (atom)
                states.Include(psHover);
            // While the button is held on one part of the cell, that part shows as pressed only
            // when the pointer is over it. Over another part the atom number is reset, so neither
            // looks hovered or pressed.
            if (over.AtomDown()) {
                if (over.AtomDown() == atom)
                    states.Include(psPressed);
                else {
                    atom = 0;
                    states = {};
                }
            }
        }
        if (MouseInfo().row == item && MouseInfo().ColIndex() == k) {
            const TNodeItemParts parts = LastParts();
            if (parts.Has(nipLinkCombo) || parts.Has(nipEllipsis))
                states.Include(psComboHover);
            if (parts.Has(nipLinkWinBtn)) {
                states.Include(psWinBtnHover);
                if (MouseStates().Has(msISDOWN) && over.AtomDown() != 0 && over.AtomDown() == atom)
                    states.Include(psWinBtnDown);
            }
        }

        // The content is told the fill that was really used, after cell, row, column and selection
        // colours have been combined.
        content.SetBackColor(fill);
        bool handled = false;
        DoCellPaint(canvas, k, rowIndex, content, cell, handled);
        if (handled)
            FillBoundsColor(dc, cell.Left, cell.Top, cell.Width(), cell.Height(), Resolved(fill));
        else
            content.Paint(canvas, cell, nullptr, HighlightText(), column, item, atom, states);
        // Runs after the content has been painted, so a handler can draw over it; the indicator
        // still comes on top of that.
        if (OnCellPaintOver)
            OnCellPaintOver(this, canvas, k, rowIndex, content, cell);

        TColor indicatorColor = clDefault;
        const TCellIndicator indicator = GetCellIndicator(k, rowIndex, indicatorColor);
        PaintIndicator(cell, indicator, indicatorColor, false);
        // A column's Border has no painter of its own.
    }
}

void TZELGrid::PaintIndicator(const TRect &rect, TCellIndicator indicator, TColor colour, bool leftCorner)
{
    if (indicator == TCellIndicator::ciNone)
        return;
    // The table is for callers that leave the colour open. A kind without an entry is then not
    // painted, whereas a colour given by the caller is used as it is for every kind but ciNone.
    if (colour == clDefault) {
        switch (indicator) {
        case TCellIndicator::ciError: colour = TColor(255); break;
        case TCellIndicator::ciWarning: colour = TColor(36095); break;
        case TCellIndicator::ciComment: colour = TColor(16554297); break;
        case TCellIndicator::ciComment2: colour = TColor(2239469); break;
        case TCellIndicator::ciComment3: colour = TColor(7316287); break;
        case TCellIndicator::ciModified: colour = TColor(16711680); break;
        case TCellIndicator::ciValidated: colour = TColor(32896); break;
        default: return;
        }
    }
    const int s = ScaleToDpi(8);
    std::array<TPoint, 3> points;
    // The right angle sits in the chosen corner, one pixel inside the cell. For a right edge of
    // 200, a top of 50 and a size of 8 the corners are 198,51, 190,51 and 198,59.
    if (leftCorner)
        points = {TPoint{rect.Left + 1, rect.Top + 1}, TPoint{rect.Left + 1 + s, rect.Top + 1},
                  TPoint{rect.Left + 1, rect.Top + 1 + s}};
    else
        points = {TPoint{rect.Right - 2, rect.Top + 1}, TPoint{rect.Right - 2 - s, rect.Top + 1},
                  TPoint{rect.Right - 2, rect.Top + 1 + s}};
    TCanvas &canvas = Canvas();
    canvas.Brush().SetColor(colour);
    canvas.Brush().SetStyle(bsSolid);
    canvas.Pen().SetColor(ScaleColorPercent(colour, 80));
    canvas.Polygon(points);
    // Set back to clear, so that text drawn later does not get a box in the indicator's colour.
    canvas.Brush().SetStyle(bsClear);
}

// --- full-width rows

void TZELGrid::PaintItemPadding(TNodeItem *item, const TRect &rect, int)
{
    HDC dc = Canvas().Handle();
    const bool hline = HorzLines(GridLines()) || item->BaseLine();
    const bool vline = VertLines(GridLines());
    const int total = TotalWidth();
    // The row ends where the columns end if they fit and nothing is fixed on the right; otherwise
    // it spans the client width. The rest is filled with the control's colour further down.
    const int right = FixedRightCols() == 0 && total <= ClientWidth() ? total : ClientWidth();
    TRect r = rect;
    r.Right = right;
    if (!r.IsEmpty()) {
        // 0 is a plain background, 1 the current row, 2 another selected row in row mode. A grid
        // item falls back to 0 unless whole rows are shown as selected, since its cells carry the
        // selection.
        int state = 0;
        if (item->Index() == ItemIndex())
            state = 1;
        else if (Selection().Mode() == msRow && Selection().Has(item))
            state = 2;
        if (item->Grid() && !SelFullRow())
            state = 0;
        if (state) {
            TRect s = r;
            if (vline)
                s.Right -= 1;
            if (hline)
                s.Bottom -= 1;
            auto [border, fill] = SelectionColors(item);
            // With equal colours the frame blends into the fill, so in grid mode no outline shows.
            if (GridMode())
                border = fill;
            if (border != clNone) {
                // A selected row that is not the current one gets the colours mixed half and half
                // with the control's colour, which sets the two apart.
                TCanvasHelper::SetBackColor(Canvas(), state == 2 ? BlendColors(border, Color(), 128) : border);
                TCanvasHelper::FrameChamfered(Canvas(), s.Left, s.Top, s.Width(), s.Height());
            }
            // The fill goes one pixel inside the frame. Items outside the grid keep their row
            // colour and show the selection through an inner border instead.
            if (fill != clNone) {
                s.Inflate(-1, -1);
                if (item->Grid())
                    TCanvasHelper::FillRectFramed(Canvas(), s, state == 2 ? BlendColors(fill, Color(), 128) : fill,
                                                  clNone);
                else
                    TCanvasHelper::FillRectFramed(Canvas(), s, RowColor(item),
                                                  DimmedColor(item, ColorOrDefault(SelBorder(), kSelBorderDefault)));
            }
        } else {
            FillBackground(r, item);
        }
    }
    if (r.Right < ClientWidth() && FixedRightCols() == 0)
        FillBoundsColor(dc, r.Right, rect.Top, ClientWidth() - r.Right, rect.Height(), Resolved(Color()));
    if (item->Grid() && vline) {
        const TRect &update = PaintUpdateRect();
        for (int k = LeftCol(); k < ColumnsRef().Count(); ++k)
            if (const TZELColumn *c = ColumnAt(k); c && c->Visible()) {
                const int x = ColumnLeft(k) + ColumnWidth(k) - 1;
                // Vertical lines outside the update area are skipped; the later fills of the
                // folder strip and the horizontal line go over the ones that are drawn.
                if (x >= update.Left && x < update.Right)
                    FillBoundsColor(dc, x, rect.Top, 1, rect.Height(), Resolved(GridColor()));
            }
        if (FixedCols() > 0)
            FillBoundsColor(dc, ColumnsRef().FixedLeftWidth() - 1, rect.Top, 1, rect.Height(),
                            Resolved(FolderLineColor()));
    }
    TRect mainCell;
    const bool hasMain = ColumnAt(MainCol()) && ColumnAt(MainCol())->Visible();
    if (hasMain) {
        mainCell = Bounds(ColumnLeft(MainCol()), rect.Top, ColumnWidth(MainCol()), rect.Height());
        // No horizontal line from the strip here: it is drawn below in up to three pieces that
        // have to fit together.
        PaintFolderBand(item, mainCell, false);
    }
    if (hline) {
        int from = rect.Left;
        // An inclusive end, hence the + 1 where the width is computed.
        const int to = right - 1;
        if (hasMain) {
            // Under the folder band the line starts where the band's own line would.
            const int bandRight = mainCell.Left + FolderBandWidth(item);
            int bandLineLeft = mainCell.Left;
            if (const TNodeItem *next = NextInView(item); next && next->Grid() && next->Level() < item->Level())
                bandLineLeft += (item->Level() - next->Level()) * FolderWidth();
            // The three pieces run up to the main column, under the folder strip, and on from the
            // strip's right edge. With the column at 0, a strip of 78 and a level step of 40 the
            // line covers 40 to the row's end and leaves 0 to 39 open.
            if (from < mainCell.Left)
                FillBoundsColor(dc, from, rect.Bottom - 1, mainCell.Left - from, 1, Resolved(GridColor()));
            if (bandLineLeft < bandRight)
                FillBoundsColor(dc, bandLineLeft, rect.Bottom - 1, bandRight - bandLineLeft, 1, Resolved(GridColor()));
            // When the main column is scrolled off to the left, bandRight can lie before the row's
            // start; the maximum keeps the line from beginning outside rect.
            from = std::max(from, bandRight);
        }
        if (from <= to)
            FillBoundsColor(dc, from, rect.Bottom - 1, to - from + 1, 1, Resolved(GridColor()));
    }
    // Laid over the finished row at an alpha of 64, about a quarter, so text and lines below stay
    // readable. Grid items are left out.
    if (HotTrack() && !item->Grid() && item == HoverItem() && SelColor() != clNone)
        TCanvasHelper::FillAlpha(Canvas(), r, ColorOrDefault(SelColor(), kHotTrackDefault), 64);
}

// --- design time

void TZELGrid::PaintDesignProperties()
{
    TRichContent content;
    content.Font(10, TFontStyles(), kDesignAccent);
    // Writes one property per line and sets the value in bold when it differs from its default.
    // The comparison is on text, so a default has to be spelled just as the value prints, "28" for
    // a number.
    auto line = [&](const QString &label, const QString &value, const QString &defaultValue) {
        content.Title(label).AWidth(120);
        content.Text(QStringLiteral(" : "));
        if (value != defaultValue)
            content.Bold().Text(value).Font();
        else
            content.Text(value);
        content.BR();
    };
    const QString none = QStringLiteral("[]");
    line(QStringLiteral("AutoBounds"),
         SetNames<TAutoBound>(AutoBounds().Bits(), {"abWidth", "abHeight", "abParentWidth", "abParentHeight"}), none);
    // Indexed with the CaptionStyle value itself, so the names must follow the enum's order and a
    // new style needs an entry here.
    static const char *const captionStyles[] = {"csText", "csExpanded", "csCollapsed"};
    line(QStringLiteral("CaptionStyle"), QString::fromLatin1(captionStyles[CaptionStyle()]), QStringLiteral("csText"));
    line(QStringLiteral("CaptionHeight"), QString::number(CaptionHeight()), QStringLiteral("0"));
    line(QStringLiteral("HeaderHeight"), QString::number(HeaderHeight()), QStringLiteral("28"));
    line(QStringLiteral("HeaderOptions"),
         SetNames<TZELHeaderOption>(HeaderOptions().Bits(), {"hoSizeable", "hoClickable", "hoSortable", "hoLiveResize"}),
         none);
    line(QStringLiteral("FooterHeight"), QString::number(FooterHeight()), QStringLiteral("0"));
    line(QStringLiteral("DefaultRowHeight"), QString::number(Defaults().RowHeight()), QStringLiteral("28"));
    line(QStringLiteral("MainCol"), QString::number(MainCol()), QStringLiteral("0"));
    line(QStringLiteral("FixedCols"), QString::number(FixedCols()), QStringLiteral("0"));
    line(QStringLiteral("FixedRightCols"), QString::number(FixedRightCols()), QStringLiteral("0"));
    TCanvas &canvas = Canvas();
    canvas.Font().Assign(Font());
    canvas.Brush().SetStyle(bsClear);
    // Measured first, because the paint rectangle is built from the size the text needs and placed
    // at 4,4.
    const TSize size = content.CalcSize(canvas, ClientRect(), nullptr);
    content.Paint(canvas, Bounds(4, 4, size.cx, size.cy), nullptr, QString(), this, nullptr, 0, {});
}
