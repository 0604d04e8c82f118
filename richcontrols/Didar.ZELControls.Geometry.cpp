// TNodeTree: geometry and scrolling, item placement, selection and the current item.
#include "richcontrols/Didar.ZELControls.h"

#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Forms.h"
#include "richcontrols/Didar.Utils.AtomEditor.h"
#include "richcontrols/Didar.Utils.h"
#include "richcontrols/Didar.ZELControls.ActionBar.h"

#include <algorithm>
#include <cmath>

using namespace vcl;

namespace {
// When false no timer is started, and ShiftRowsBelow runs its whole animation before it returns.
bool gAnimationsTimed = true;
constexpr int GapTimerId = 103;
constexpr int GapSteps = 20;
} // namespace

// --- sizes

int TNodeTree::GetBorderWidth() const
{
    // The inset at which a square corner still fits inside the rounded border: the inner arc has
    // radius fRoundRadius - fBorderSize, and its 45 degree point lies this far from both edges.
    // Radius 8 with border 1 gives 8 - 7 / 1.414 = 3.05, rounded up to 4.
    const int rounded = int(std::ceil(fRoundRadius - (fRoundRadius - fBorderSize) / 1.4142135623731));
    return std::max(fBorderSize, rounded);
}

// Height left for rows. The footer is subtracted in grid mode only, because there it lies inside
// the client area; otherwise WMNCCalcSize has already cut it off.
int TNodeTree::GetViewHeight() const
{
    int h = ClientHeight();
    if (fGridMode)
        h -= fFooterHeight;
    if (fActionBar)
        h -= fActionBar->Height();
    return h;
}

int TNodeTree::GetViewWidth() const
{
    return ClientWidth() - fColumns->FixedLeftWidth() - fColumns->FixedRightWidth();
}

int TNodeTree::TotalWidth() const
{
    int total = fColumns->VisibleWidth();
    // The stored width is not changed while the user drags, so the difference to the live width is
    // added here.
    if (fMouseStates.Has(msCOLSIZING))
        if (const TZELColumn *c = ColumnAt(mii.colSizing); c && c->Visible())
            total += ColumnWidth(c->Index()) - c->Width();
    return total;
}

int TNodeTree::ColumnLeft(int col) const
{
    const TZELColumn *c = ColumnAt(col);
    // A hidden or unknown column also yields 0, which is a valid position too, so callers that
    // care check visibility first.
    if (!c || !c->Visible())
        return 0;
    // A column being sized moves the columns right of it with its live width.
    const int live = fMouseStates.Has(msCOLSIZING) && mii.colSizing < col ? ColumnSizingDelta(mii.colSizing) : 0;
    switch (c->FixedSide()) {
    case fsLeft: return c->Left() + live;
    case fsRight:
        // Moves the right block from its place in the column layout to the client's right edge.
        // With FixedRightLeft 900, FixedRightWidth 100 and a client 500 wide, a column at 950
        // lands at 450, wherever fLeftPos stands.
        return c->Left() - fColumns->FixedRightLeft() + ClientWidth() - fColumns->FixedRightWidth() + live;
    default: return c->Left() - fLeftPos + live;
    }
}

int TNodeTree::ColumnWidth(int col) const
{
    const TZELColumn *c = ColumnAt(col);
    if (!c || !c->Visible())
        return 0;
    return c->Width() + ColumnSizingDelta(col);
}

// --- rectangles

bool TNodeTree::GetRowRect(const TNodeItem *item, vcl::TRect &rect) const
{
    // A hidden or foreign item leaves rect untouched. A row merely scrolled out of view also
    // returns false, but its rect has been filled.
    if (!item || item->Owner() != this || !item->IsVisible())
        return false;
    const int top = item->Top() - fTopPos;
    rect = {0, top, ClientWidth(), top + item->Height()};
    return rect.Top < GetViewHeight() && rect.Bottom > 0;
}

bool TNodeTree::GetRowRect(int index, vcl::TRect &rect) const
{
    // A negative index is the complement of a remembered row: -1 stands for row 0 and -4 for row
    // 3.
    if (index < 0)
        index = ~index;
    return GetRowRect(Items(index), rect);
}

bool TNodeTree::GetCellRect(int col, int row, vcl::TRect &rect) const
{
    if (!fGridMode || !GetRowRect(Items(row), rect))
        return false;
    const TZELColumn *c = ColumnAt(col);
    if (!c || !c->Visible())
        return false;
    rect.Left = ColumnLeft(col);
    rect.Right = rect.Left + c->Width();
    return rect.Left < rect.Right && rect.Left < ClientWidth() && rect.Right > 0;
}

bool TNodeTree::GetCellRect(const TZELColumn *col, const TNodeItem *row, vcl::TRect &rect) const
{
    return col && row && GetCellRect(col->Index(), row->Index(), rect);
}

bool TNodeTree::GetPaddRect(const TNodeItem *row, vcl::TRect &rect) const
{
    // A grid row is measured by its main column's cell, a full-width row by the whole row.
    if (fGridMode && row && row->Grid())
        return GetCellRect(fMainCol, row->Index(), rect);
    return GetRowRect(row, rect);
}

bool TNodeTree::GetCellContentRect(int col, int row, vcl::TRect &rect) const
{
    if (!GetCellRect(col, row, rect))
        return false;
    // Only the main column carries the tree indent. At level 2, with fFolderWidth 16, folders on
    // and check boxes 18 wide, the content starts 16 + 32 + 18 = 66 to the right.
    if (col == fMainCol)
        if (const TNodeItem *item = Items(row)) {
            if (fFolders)
                rect.Left += fFolderWidth;
            rect.Left += item->Level() * fFolderWidth;
            if (fCheckboxes)
                rect.Left += fCheckboxWidth;
        }
    return true;
}

// Takes in the children's height, so a parent scrolled off the top still counts as long as its
// children reach into the view. Unlike GetRowRect it does not ask whether the item is visible.
bool TNodeTree::GetViewRect(const TNodeItem *item, vcl::TRect &rect) const
{
    if (!item || item->Owner() != this)
        return false;
    const int top = item->Top() - fTopPos;
    rect = {0, top, ClientWidth(), top + item->Height()};
    if (item->HasChild())
        rect.Bottom += item->ChildrenHeight();
    return rect.Top < GetViewHeight() && rect.Bottom > 0;
}

bool TNodeTree::GetFooterRect(vcl::TRect &rect) const
{
    if (fFooterHeight <= 0)
        return false;
    rect = {0, ClientHeight() - fFooterHeight, ClientWidth(), ClientHeight()};
    return true;
}

// Binary search in list coordinates: y counts from the top of the first row, so callers with a
// client position add fTopPos. Returns -1 above, below or in an empty list.
int TNodeTree::ItemIndexAtY(int y) const
{
    // Tops never decrease along the list; a hidden item's band is empty.
    int lo = 0, hi = Count() - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const TNodeItem *item = Items(mid);
        const int top = item->Top();
        // Both ends belong to the row: top 40 and height 20 cover 40 to 59. A hidden item ends
        // above its own top, so it never matches and the search moves past it.
        const int bottom = item->IsVisible() ? top + item->Height() - 1 : top - 1;
        if (y >= top && y <= bottom)
            return mid;
        if (y < top)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}

TNodeItem *TNodeTree::NextInView(TNodeItem *item) const
{
    if (!item)
        return nullptr;
    // The first y below the item, which skips hidden items because their bands are empty.
    TNodeItem *next = ItemAtYPos(item->Top() + item->Height());
    return next && next->Top() - fTopPos < GetViewHeight() ? next : nullptr;
}

bool TNodeTree::InView(int index) const
{
    vcl::TRect r;
    return index >= 0 && GetRowRect(Items(index), r);
}

bool TNodeTree::ViewItem(int index)
{
    const TNodeItem *item = Items(index);
    if (!item)
        return false;
    // A hidden item keeps this empty rectangle, which asks for no scrolling; the call still
    // returns true.
    vcl::TRect r{0, 0, 0, 0};
    if (item->IsVisible()) {
        const int top = item->Top() - fTopPos;
        r = {0, top, ClientWidth(), top + item->Height()};
    }
    // Scrolls by the least amount that helps. With a view of 300 and fTopPos 100, a row whose
    // bottom is at 320 moves fTopPos to 120.
    if (r.Top < 0)
        SetTopPos(fTopPos + r.Top);
    else if (r.Bottom > GetViewHeight())
        SetTopPos(fTopPos + r.Bottom - GetViewHeight());
    return true;
}

bool TNodeTree::ViewColumn(int col)
{
    const TZELColumn *c = ColumnAt(col);
    if (!c)
        return false;
    // Fixed columns do not scroll, so they need no move.
    if (c->FixedSide() == fsLeft || c->FixedSide() == fsRight)
        return true;
    // The column's place measured from the end of the left fixed block, which makes it comparable
    // with fLeftPos.
    const int x = c->Left() - fColumns->FixedLeftWidth();
    const int w = c->Width();
    // Goes 32 scaled units further than needed, so that part of the neighbour shows. At scale 1, x
    // 50 gives position 18; x 10 gives -22, which SetLeftPos clamps to 0.
    if (x < fLeftPos)
        SetLeftPos(x - ScaleToDpi(32));
    else if (fLeftPos + GetViewWidth() < x + w)
        SetLeftPos(x + w + ScaleToDpi(32) - GetViewWidth());
    return true;
}

bool TNodeTree::ViewCell(int col, int row)
{
    if (!ViewItem(row))
        return false;
    return col >= FixedCols() ? ViewColumn(col) : true;
}

int TNodeTree::TopRow() const { return ItemIndexAtY(fTopPos); }

void TNodeTree::SetTopRow(int index)
{
    if (const TNodeItem *item = Items(index))
        SetTopPos(item->Top());
}

int TNodeTree::BottomRow() const
{
    // The minimum serves lists shorter than the view: 200 of rows in a view of 300 looks up y 199,
    // the last row. An empty list looks up -1 and finds nothing.
    return ItemIndexAtY(std::min(VisibleHeight(), fTopPos + GetViewHeight()) - 1);
}

void TNodeTree::SetBottomRow(int index)
{
    // May be negative for a row near the start; SetTopPos clamps it.
    if (const TNodeItem *item = Items(index))
        SetTopPos(item->Top() + item->Height() - GetViewHeight());
}

// Finds the window's outer corner by taking the client area's offset in the window from its screen
// origin, then steps in past border, gutter and caption. The header's height is not added.
vcl::TPoint TNodeTree::GetScreenPos()
{
    const vcl::TPoint client = ClientOrigin();
    const vcl::TRect ciw = ClientInWindow();
    const vcl::TPoint outer{client.X - ciw.Left, client.Y - ciw.Top};
    return {outer.X + GetBorderWidth() + fGutterWidth, outer.Y + GetBorderWidth() + fCaptionHeight};
}

bool TNodeTree::GetCurColumn(TZELColumn *&column) const
{
    // Cleared first, so the caller gets null whenever the result is false.
    column = nullptr;
    const int col = CurCol();
    if (!fGridMode || col < 0 || col >= fColumns->Count())
        return false;
    column = ColumnAt(col);
    return true;
}

bool TNodeTree::InvalidateRow(int index)
{
    vcl::TRect r;
    if (!GetRowRect(index, r))
        return false;
    InvalidateRect(r);
    return true;
}

void TNodeTree::InvalidateCell(int col, int row)
{
    vcl::TRect r;
    // Does nothing during an update, whereas InvalidateRow has no such test.
    if (fGridMode && UpdateCount() == 0 && GetCellRect(col, row, r))
        InvalidateRect(r);
}

// --- scrolling

void TNodeTree::ScrollRows(int dy)
{
    // Leaves out the footer and the action bar's strip, so those pixels stay. Child windows that
    // touch the area move with the rows.
    const vcl::TRect area{0, 0, ClientWidth(), GetViewHeight()};
    ScrollWindowEx(Handle(), 0, dy, &area, &area, SW_INVALIDATE | SW_SCROLLCHILDREN);
}

namespace {
// A scroll position that keeps the view inside the extent, and never negative.
int ClampScroll(int value, int view, int extent)
{
    // Value 90 with view 50 and extent 120 gives 70. When everything fits, the difference turns
    // negative and the last line makes it 0, so that step must come second.
    if (value + view >= extent)
        value = extent - view;
    return std::max(value, 0);
}

void SetBarPos(HWND window, int bar, int pos)
{
    SCROLLINFO si;
    si.fMask = SIF_POS;
    si.nPos = pos;
    SetScrollInfo(window, bar, si, true);
}
} // namespace

void TNodeTree::SetTopPos(int value) { SetTopPos(value, true); }

void TNodeTree::SetTopPos(int value, bool scroll)
{
    if (value == fTopPos)
        return;
    // Clamping can lead back to the present position, as with a line down at the end of the list,
    // hence the second comparison.
    value = ClampScroll(value, GetViewHeight(), VisibleHeight());
    if (value == fTopPos)
        return;
    // During an update, without a window or on request only the number is stored: no pixels move,
    // no bar is set and DoTopPosChanged is not called.
    if (!scroll || UpdateCount() > 0 || !HandleAllocated()) {
        fTopPos = value;
        return;
    }
    // A running gap animation scrolls a band fixed in client coordinates, so it has to end before
    // the rows under it move.
    FinishAnimation();
    const int old = fTopPos;
    fTopPos = value;
    DoTopPosChanged();
    if (iFlags.Has(efVertScrollPresent))
        SetBarPos(Handle(), SB_VERT, fTopPos);
    // Content moves against the position: going from 100 to 130 scrolls the pixels by -30.
    ScrollRows(old - fTopPos);
    if (fForceRepaint)
        UpdateWindow(Handle());
    // The open list would stay where its cell used to be.
    if (TAtomEditor::IsDropListVisible(this))
        TAtomEditor::CloseUp();
    if (fGutterWidth > 0)
        InvalidateGutter();
    RepositionEditor();
}

// Moves the scrolling columns sideways. Neighbouring grid rows are joined into one band and
// scrolled together; a full-width row ends the band, since it does not follow fLeftPos.
void TNodeTree::ScrollGridBands(int dx)
{
    // The bands lie between the fixed columns, whose pixels must not move.
    const int left = fColumns->FixedLeftWidth();
    const int right = left + GetViewWidth();
    const int clientHeight = ClientHeight();
    int bandTop = -1;
    int y = 0;
    auto flush = [&](int bottom) {
        if (bandTop >= 0 && bottom > bandTop) {
            const vcl::TRect band{left, bandTop, right, bottom};
            ScrollWindowEx(Handle(), dx, 0, &band, &band, SW_INVALIDATE);
        }
        // Marks that no band is open, so the next grid row starts a new one.
        bandTop = -1;
    };
    for (TNodeItem *item = FirstInView(); item; item = ItemAtYPos(item->Top() + item->Height())) {
        y = item->Top() - fTopPos;
        if (y >= clientHeight)
            break;
        if (item->Grid()) {
            if (bandTop < 0)
                bandTop = std::max(y, 0);
        } else {
            // A full-width row stays where it is.
            flush(y);
        }
        // With no height the next lookup would use the same y again and the loop would not
        // advance.
        if (item->Height() <= 0)
            break;
    }
    // The last band runs down to the client's bottom and not just the view's, so it covers the
    // grid footer below the rows.
    if (bandTop >= 0)
        flush(clientHeight);
}

void TNodeTree::SetLeftPos(int value)
{
    if (value == fLeftPos)
        return;
    // Both sides include the fixed columns, so their widths cancel out.
    value = ClampScroll(value, ClientWidth(), TotalWidth());
    if (value == fLeftPos)
        return;
    const int old = fLeftPos;
    fLeftPos = value;
    // Unlike in SetTopPos, this call and the fLeftCol lookup also happen during an update or
    // without a window; only the painting below is left out.
    DoLeftPosChanged();
    if (fGridMode) {
        // WMNCHitTest starts its scan of the scrolling columns at fLeftCol, so it has to follow
        // each change of fLeftPos.
        const TZELColumn *c = fColumns->GetColumn(fLeftPos);
        fLeftCol = c ? c->Index() : 0;
    }
    if (UpdateCount() > 0 || !HandleAllocated())
        return;
    if (iFlags.Has(efHorzScrollPresent))
        SetBarPos(Handle(), SB_HORZ, fLeftPos);
    ScrollGridBands(old - fLeftPos);
    // The header lies above the client area, where scrolling the client's pixels does not reach,
    // so it is repainted.
    InvalidateHeader();
    if (fForceRepaint)
        UpdateWindow(Handle());
    RepositionEditor();
}

// Keeps an open editor on its cell or item after a scroll. If that place is no longer in view the
// edit is ended; a partly visible one keeps its editor.
void TNodeTree::RepositionEditor()
{
    if (!iFlags.Has(efEditing) || !EditorActive())
        return;
    vcl::TRect r;
    bool visible = false;
    if (fGridMode && fCurCell->Active())
        visible = GetCellContentRect(fCurCell->Col(), fCurCell->Row(), r);
    else if (const TNodeItem *item = Current(); item && GetRowRect(item, r))
        visible = true, r = item->GetContentRect(r);
    if (visible) {
        TAtomEditor::SetBounds(r);
        if (TAtomEditor::IsDropListVisible(this))
            TAtomEditor::CloseUp();
    } else {
        EndEdit(false);
    }
}

void TNodeTree::UpdateScrollBars()
{
    // Showing or hiding a bar resizes the client area, which sends WM_SIZE at once, and WMSize
    // calls this method again. The flag stops that inner call.
    if (UpdateCount() > 0 || !HandleAllocated() || iFlags.Has(efUpdateScroll))
        return;
    iFlags.Include(efUpdateScroll);
    // Clears the flag on each way out, the early return for a collapsed tree included.
    struct Guard {
        TEventFlags &f;
        ~Guard() { f.Exclude(efUpdateScroll); }
    } guard{iFlags};
    const bool hadH = iFlags.Has(efHorzScrollPresent);
    const bool hadV = iFlags.Has(efVertScrollPresent);
    HWND h = Handle();
    const auto SetBar = [h](int bar, int extent, int page, int pos) {
        SCROLLINFO si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMin = 0;
        // The range is inclusive: an extent of 500 gives 0 to 499, and with a page of 200 the
        // furthest position is 300.
        si.nMax = extent - 1;
        si.nPage = unsigned(std::max(page, 0));
        si.nPos = pos;
        SetScrollInfo(h, bar, si, true);
    };
    // A collapsed tree shows no bars, but both scroll positions are kept.
    if (fCaptionStyle == csCollapsed) {
        ShowScrollBar(h, SB_BOTH, false);
        iFlags.Exclude(efHorzScrollPresent);
        iFlags.Exclude(efVertScrollPresent);
        return;
    }
    const int barW = GetSystemMetricsForDpi(SM_CXVSCROLL, int(std::lround(96 * DpiFactor())));
    const int barH = GetSystemMetricsForDpi(SM_CYHSCROLL, int(std::lround(96 * DpiFactor())));
    // The sizes without bars.
    int w = ClientWidth() + (hadV ? barW : 0);
    int vh = GetViewHeight() + (hadH ? barH : 0);
    const int total = TotalWidth();
    bool needH = w < total;
    bool needV = vh < VisibleHeight();
    // Each bar takes room from the other direction, so the need is tested again afterwards. With
    // 17 wide bars, a 500 by 300 area and content of 490 by 400, only the vertical bar is needed
    // at first; it leaves 483, and then the horizontal one is needed too.
    if (needV)
        w -= barW;
    if (needH)
        vh -= barH;
    needH = w < total;
    needV = vh < VisibleHeight();
    bool showH = false, showV = false;
    if (needH && (fScrollBars == ssHorizontal || fScrollBars == ssBoth)) {
        // When the area has grown past the end of the content, the position is pulled back, so
        // that the bar receives a valid one.
        if (total < fLeftPos + w)
            fLeftPos = std::max(total - w, 0);
        SetBar(SB_HORZ, total, w, fLeftPos);
        if (!hadH) {
            iFlags.Include(efHorzScrollPresent);
            showH = true;
        }
    } else if (hadH) {
        fLeftPos = 0;
        ShowScrollBar(h, SB_HORZ, false);
        iFlags.Exclude(efHorzScrollPresent);
    }
    if (needV && (fScrollBars == ssVertical || fScrollBars == ssBoth)) {
        if (VisibleHeight() < fTopPos + vh)
            fTopPos = std::max(VisibleHeight() - vh, 0);
        SetBar(SB_VERT, VisibleHeight(), vh, fTopPos);
        if (!hadV) {
            iFlags.Include(efVertScrollPresent);
            showV = true;
        }
    } else if (hadV) {
        ShowScrollBar(h, SB_VERT, false);
        iFlags.Exclude(efVertScrollPresent);
    }
    // Shown only after range and position are set, and both in one call when both are new.
    if (showH && showV)
        ShowScrollBar(h, SB_BOTH, true);
    else if (showH)
        ShowScrollBar(h, SB_HORZ, true);
    else if (showV)
        ShowScrollBar(h, SB_VERT, true);
    // Only a bar that came or went changes the client area, so the columns are not updated for a
    // mere change of range.
    const bool changed = hadH != iFlags.Has(efHorzScrollPresent) || hadV != iFlags.Has(efVertScrollPresent);
    if (changed && fGridMode)
        fColumns->UpdateColumn(nullptr);
}

namespace {
// Where the user drags the thumb; 0 when the bar tells nothing.
int TrackPosOf(HWND window, int bar)
{
    SCROLLINFO si;
    // The position in the scroll message has only 16 bits; this one has the full range, so lists
    // taller than 65535 pixels can be tracked.
    si.fMask = SIF_TRACKPOS;
    return GetScrollInfo(window, bar, si) ? si.nTrackPos : 0;
}
} // namespace

// Turns each scroll code into a target position. The targets may lie outside the range, as
// SB_BOTTOM shows by passing the full height: SetTopPos and SetLeftPos clamp them.
void TNodeTree::WMScroll(TMessage &m, bool vertical)
{
    const auto TrackPos = [this](int bar) { return TrackPosOf(Handle(), bar); };
    const int code = int(m.WParam & 0xFFFF);
    if (vertical) {
        switch (code) {
        case SB_LINEUP: SetTopPos(fTopPos - fDefaults->RowHeight()); break;
        case SB_LINEDOWN: SetTopPos(fTopPos + fDefaults->RowHeight()); break;
        case SB_PAGEUP: SetTopPos(fTopPos - GetViewHeight()); break;
        case SB_PAGEDOWN: SetTopPos(fTopPos + GetViewHeight()); break;
        case SB_THUMBTRACK: SetTopPos(TrackPos(SB_VERT)); break;
        case SB_TOP: SetTopPos(0); break;
        case SB_BOTTOM: SetTopPos(VisibleHeight()); break;
        default: break;
        }
    } else {
        switch (code) {
        // A step is a sixteenth of the client width: 50 for a width of 800.
        case SB_LINELEFT: SetLeftPos(fLeftPos - ClientWidth() / 16); break;
        case SB_LINERIGHT: SetLeftPos(fLeftPos + ClientWidth() / 16); break;
        case SB_PAGELEFT: SetLeftPos(fLeftPos - ClientWidth()); break;
        case SB_PAGERIGHT: SetLeftPos(fLeftPos + ClientWidth()); break;
        case SB_THUMBTRACK: SetLeftPos(TrackPos(SB_HORZ)); break;
        case SB_LEFT: SetLeftPos(0); break;
        case SB_RIGHT: SetLeftPos(fColumns->VisibleWidth()); break;
        default: break;
        }
    }
    // Raised after the scrolling and for every code, those without a case included, so the handler
    // sees the new position.
    if (OnScrollEvent)
        OnScrollEvent(this, vertical ? TNodeScrollBar::sbVertical : TNodeScrollBar::sbHorizontal, m);
}

void TNodeTree::WheelScroll(int wheelDelta)
{
    // A new turn first lands where the running one was going.
    if (tmWheel->IsRunning())
        SetTopPos(tmWheel->Tag());
    // The timer's tag holds the target and may lie out of range until WheelScrollStep clamps it. A
    // positive delta moves up: 120 at scale 1 from position 300 aims at 180, and SetTime gets 120
    // / 16 + 2 = 9.
    tmWheel->SetTag(fTopPos - ScaleToDpi(wheelDelta));
    tmWheel->SetTime(std::uint32_t(std::abs(wheelDelta) / 16 + 2));
    fMouseStates.Include(msWHEELED);
    tmWheel->Start();
}

void TNodeTree::WheelScrollStep()
{
    // The step can end the run itself, so the state is asked for again before anything scrolls.
    tmWheel->Step();
    if (!tmWheel->IsRunning())
        return;
    int target = tmWheel->Tag();
    // The same limits as in SetTopPos. Without them a target beyond the end would never equal
    // fTopPos, and the stop below would not be reached.
    if (target < 0)
        target = 0;
    const int last = VisibleHeight() - GetViewHeight();
    if (target > last)
        target = std::max(last, 0);
    if (fTopPos == target) {
        tmWheel->Stop();
        return;
    }
    const int step = ScaleToDpi(20);
    // At most one step of 20 scaled units, and never past the target: from 100 to 55 the positions
    // are 80, 60 and 55.
    SetTopPos(target < fTopPos ? std::max(target, fTopPos - step) : std::min(target, fTopPos + step));
}

void TNodeTree::WheelStopped()
{
    // Cleared before the mouse message below, so its handler no longer sees a turning wheel.
    fMouseStates.Exclude(msWHEELED);
    if (EditorActive())
        TAtomEditor::UpdateCursor();
    if (HandleAllocated()) {
        const vcl::TPoint p = ScreenToClient(GetCursorPos());
        // The rows have moved under a resting pointer, which sends no message of its own. This one
        // reports the pointer's place again, x in the low and y in the high 16 bits.
        rtl::SendMessage(Handle(), WM_MOUSEMOVE, 0, rtl::LPARAM((p.X & 0xFFFF) | ((p.Y & 0xFFFF) << 16)));
    }
}

// --- non-client area

void TNodeTree::WMNCCalcSize(TMessage &m)
{
    auto *params = reinterpret_cast<NCCALCSIZE_PARAMS *>(m.LParam);
    // The first rectangle comes in as the window's and goes out as the client's. It is the right
    // one for both forms of the message, since the short form passes just a single rectangle at
    // this address.
    vcl::TRect &r = params->rgrc[0];
    r.Top += fCaptionHeight;
    if (fCaptionStyle != csCollapsed) {
        r.Top += fHeaderHeight;
        // In grid mode the footer stays inside the client area, and GetViewHeight subtracts it
        // there.
        if (!fGridMode)
            r.Bottom -= fFooterHeight;
    }
    r.Left += fGutterWidth;
    // Only the part that rounded corners need beyond the plain border: radius 8 with border 1
    // gives 4 - 1 = 3 on each side.
    const int extra = GetBorderWidth() - fBorderSize;
    r.Left += extra;
    r.Top += extra;
    r.Right -= extra;
    r.Bottom -= extra;
    // The inherited handler runs last, so that it takes its own share, such as the scroll bars,
    // from the reduced rectangle.
    TCustomControl::Dispatch(m);
    winClientRect = r;
}

void TNodeTree::WMNCHitTest(TMessage &m)
{
    TCustomControl::Dispatch(m);
    // Caption, header and gutter lie outside the client area. Reporting them as client makes their
    // mouse input arrive as ordinary client messages.
    if (m.Result == HTNOWHERE || m.Result == HTBORDER)
        m.Result = HTCLIENT;
    // The casts keep the sign: screen coordinates are negative on a monitor left of or above the
    // main one.
    const vcl::TPoint screen{std::int16_t(m.LParam & 0xFFFF), std::int16_t((m.LParam >> 16) & 0xFFFF)};
    const vcl::TPoint p = ScreenToClient(screen);
    mii.hitTest = p;
    mii.header = nullptr;
    mii.hitSep = -1;
    mii.hitCaption = false;
    if (fCaptionHeight > 0 && fCaption->BoundsRect().Contains(p)) {
        mii.hitCaption = true;
        return;
    }
    if (!fGridMode || fHeaderHeight <= 0)
        return;
    // Client coordinates start below the header, so the header has negative y values.
    const vcl::TRect header{0, -fHeaderHeight, ClientWidth(), 0};
    if (!header.Contains(p))
        return;
    const bool design = IsDesigning();
    if (!design && !fHeaderOptions.Contains(hoSizeable) && !fHeaderOptions.Contains(hoClickable))
        return;
    const int count = fColumns->Count();
    const int fixedLeft = FixedCols();
    const int fixedRight = FixedRightCols();
    auto scan = [&](int from, int to) {
        for (int k = from; k <= to; ++k) {
            const TZELColumn *c = ColumnAt(k);
            if (!c || !c->Visible())
                continue;
            const int L = ColumnLeft(k);
            const int R = L + ColumnWidth(k);
            if (L <= p.X && p.X <= R)
                mii.header = const_cast<TZELColumn *>(c);
            // The grip reaches from 4 left of the edge to 2 right of it: with the edge at 100,
            // from 96 to 102. A column that is not sizeable ends the scan too, but with no
            // separator hit.
            if ((design || fHeaderOptions.Contains(hoSizeable)) && R - 4 <= p.X && p.X <= R + 2) {
                mii.hitSep = (c->Sizeable() || design) ? k : -1;
                return;
            }
        }
    };
    // The fixed columns lie over the scrolling ones: a later group wins.
    scan(fLeftCol, count - fixedRight - 1);
    scan(0, fixedLeft - 1);
    scan(count - fixedRight, count - 1);
}

void TNodeTree::WMSize(TMessage &)
{
    if (iFlags.Has(efCreateWnd))
        return;
    if (Current())
        EndEdit(false);
    UpdateScrollBars();
    if (!IsLoading())
        Invalidate();
    // Posted and not sent, so the bar is placed after this size message has been handled.
    PostToWindow(UM_ACTIONBARPLACE, 0, 0);
    if (fActionBar)
        winClientRect.Right = winClientRect.Left + GetViewWidth();
    if (!IsLoading() && !iFlags.Has(efSizeEvent))
        RequestAutoBounds();
    // Remembered only while expanded; otherwise the collapsed height would overwrite the one to
    // return to.
    if (fCaptionStyle != csCollapsed)
        fExpandedHeight = Height();
}

void TNodeTree::ChangeScale(int m, int d, bool isDpiChange)
{
    TCustomControl::ChangeScale(m, d, isDpiChange);
    // Must come before DpiRatio is read, and the ratio applies to every size below.
    UpdateDpiMetrics(m, d, isDpiChange);
    const float r = DpiRatio();
    if (r == 1.0f)
        return;
    auto scaled = [r](int v) { return int(std::lround(v * r)); };
    fFolderWidth = scaled(fFolderWidth);
    fCheckboxWidth = scaled(fCheckboxWidth);
    fDefaults->SetRowHeight(scaled(fDefaults->RowHeight()));
    fCaptionHeight = scaled(fCaptionHeight);
    fHeaderHeight = scaled(fHeaderHeight);
    fFooterHeight = scaled(fFooterHeight);
    if (fAutoBoundsMargin > 0)
        fAutoBoundsMargin = scaled(fAutoBoundsMargin);
    if (!fGridMode && m != d)
        fFooterFont->SetHeight(vcl::MulDiv(fFooterFont->Height(), m, d));
    for (int k = 0; k < fColumns->Count(); ++k) {
        TZELColumn *c = ColumnAt(k);
        c->SetStoredWidth(scaled(c->Width()));
        c->SetMinWidth(scaled(c->MinWidth()));
        c->SetMaxWidth(scaled(c->MaxWidth()));
        c->SetDropDownWidth(scaled(c->DropDownWidth()));
        c->SetHorzPadd(scaled(c->HorzPadd()));
        c->SetVertPadd(scaled(c->VertPadd()));
    }
    // The layout is done once, after all columns have their new widths.
    if (fGridMode)
        fColumns->LayoutColumns();
    // Under the update count ItemHeightChanged returns at once, so the rows are not laid out one
    // by one; RecalcRowPositions then does it for all.
    BeginUpdate(0);
    for (int k = 0; k < Count(); ++k)
        Items(k)->SetHeight(scaled(Items(k)->Height()));
    EndUpdate(false);
    RecalcRowPositions(0, 0);
    // The position scales with the rows, so the same row stays on top: at ratio 1.5, 200 becomes
    // 300.
    const int top = scaled(fTopPos);
    // Caption, header and a list's footer are cut from the window's frame, so with one of them the
    // window is recreated by a posted message that carries the new position. If posting fails the
    // position is just stored.
    if (fCaptionHeight == 0 && fHeaderHeight == 0 && (fGridMode || fFooterHeight == 0))
        SetTopPos(top);
    else if (!PostToWindow(UM_RECREATEWND, rtl::WPARAM(top), 0))
        fTopPos = top;
}

// --- placement

TNodeItem *TNodeTree::InsertItemAt(TNodeItem *parent, TNodeItem *item, int index, int height)
{
    CheckStructureUnlocked();
    FinishAnimation();
    // A negative height asks for the default row height; 0 is taken as given.
    if (height < 0)
        height = fDefaults->RowHeight();
    if (index > Count())
        index = Count();
    if (index < Count()) {
        // Keeps the same item current: with item 5 current, an insert at 3 makes it 6. The active
        // cell's row follows in the same way, and no leave or enter event is raised.
        if (fItemIndex >= index)
            ++fItemIndex;
        if (fGridMode && fCurCell->Active() && fCurCell->Row() >= index)
            fCurCell->SetRow(fCurCell->Row() + 1);
    }
    item = TNodeList::InsertItemAt(parent, item, index, height);
    TContentStates states;
    states.Set(csSingleLine, fDefaults->SingleLine());
    states.Set(csWordBreak, fDefaults->WordBreak());
    item->Content().SetStates(states);
    if (fAutoBounds.Contains(abHeight) || fAutoBounds.Contains(abParentHeight)) {
        if (HandleAllocated())
            rtl::SendMessage(Handle(), UM_AUTOBOUNDS, 0, 0);
        RequestAutoBounds();
    }
    return item;
}

// Places aItem inside, before or after aRef; without a reference it is added at the root.
TNodeItem *TNodeTree::InsertNode(TNodeItem *aRef, TNodeItem *aItem, TNodeInsertMode aMode)
{
    if (!aRef)
        return AddNode(nullptr, aItem);
    if (aMode == imInside)
        return AddNode(aRef, aItem);
    TNodeItem *x;
    if (aMode == imBefore) {
        x = TNodeList::InsertBeforeNode(aRef, aItem);
    } else if (aRef->Next()) {
        // After a node means before its next sibling, which also puts the new one below the whole
        // subtree of aRef. The last sibling has no such neighbour, so the item is added to the
        // same parent.
        TNodeItem *after = aRef->Next();
        x = TNodeList::InsertBeforeNode(after, aItem);
    } else {
        return AddNode(aRef->Parent(), aItem);
    }
    if (UpdateCount() == 0) {
        vcl::TRect r;
        // A new row in view repaints everything from it downwards. One above the view moves
        // fTopPos by its height instead, 200 to 220 for a row of 20, so the rows on screen stay
        // still.
        if (GetRowRect(x, r))
            InvalidateRect({0, r.Top, ClientWidth(), ClientHeight()});
        else if (x->IsVisible() && x->Top() < fTopPos)
            fTopPos += x->Height();
        UpdateScrollBars();
    }
    return x;
}

bool TNodeTree::ExchangeRows(int index1, int index2)
{
    if (index1 == index2)
        return false;
    int i = std::min(index1, index2), j = std::max(index1, index2);
    // Equal indexes have already returned false above, so they do not raise even when out of
    // range.
    if (i < 0 || j >= Count())
        throw rtl::Exception(QStringLiteral("DoExchange Index Error(%1, %2)").arg(i).arg(j));
    CheckStructureUnlocked();
    FinishAnimation();
    TNodeItem *a = Items(i);
    TNodeItem *b = Items(j);
    // Only siblings without children are exchanged; any other pair is refused before anything has
    // changed.
    if (a->Parent() != b->Parent() || a->HasChild() || b->HasChild())
        return false;
    // Held as a pointer, because the index to restore after the swap is the one the item has then.
    const TNodeItem *current = Current();
    // The current cell stays on its row too: on the old index it would name the other
    // row, and an edit in progress would be saved there.
    const TNodeItem *cellRow = fGridMode && fCurCell->Active() ? Items(fCurCell->Row()) : nullptr;
    SwapItems(a, b);
    // Written directly and not through SetItemIndex: the current item has not changed, so no exit
    // event or row check may run.
    if (current == a || current == b)
        fItemIndex = current->Index();
    if (cellRow == a || cellRow == b)
        fCurCell->SetRow(cellRow->Index());
    return true;
}

// Moves the item one visible neighbour at a time, up for a negative direction, and reports each
// exchange. It returns true if at least one step succeeded, even when the walk ended early.
bool TNodeTree::MoveNode(TNodeItem *aItem, int aDirection)
{
    if (!aItem || aDirection == 0)
        return false;
    FinishAnimation();
    TNodeItem *last = nullptr;
    bool moved = false;
    for (int k = std::abs(aDirection); k > 0; --k) {
        TNodeItem *n = aDirection < 0 ? aItem->PrevVisible() : aItem->NextVisible();
        if (!n)
            break;
        // A refused pair would only be tried again: the walk ends there.
        if (!ExchangeRows(aItem->Index(), n->Index()))
            break;
        moved = true;
        last = n;
        InvalidateGutter();
        DoItemExchange(aItem, n);
    }
    if (moved) {
        InvalidateRow(aItem->Index());
        InvalidateRow(last->Index());
    }
    return moved;
}

bool TNodeTree::Indent(TNodeItem *item)
{
    if (!item || !item->Prev())
        return false;
    // The previous sibling becomes the new parent; a first child has none and is refused above.
    TNodeItem *v = item->Prev();
    CheckStructureUnlocked();
    FinishAnimation();
    IndentUnder(item, v);
    vcl::TRect r;
    if (GetRowRect(v, r))
        InvalidateRect({0, r.Top, ClientWidth(), GetViewHeight()});
    DoItemIndented(item, 1);
    return true;
}

bool TNodeTree::UnIndent(TNodeItem *item)
{
    if (!item || !item->Parent())
        return false;
    CheckStructureUnlocked();
    FinishAnimation();
    // The move can change the indexes of other rows too, so the current item is held by pointer
    // and its index read again afterwards.
    const TNodeItem *current = Current();
    if (item->Next())
        // The middle child goes below its parent's subtree, as its parent's next sibling.
        OutdentMiddle(item);
    else
        OutdentLast(item);
    if (current)
        fItemIndex = current->Index();
    Invalidate();
    DoItemIndented(item, -1);
    return true;
}

// Applies to all trees of the process, since the flag is not part of an instance.
void TNodeTree::SetAnimationsTimed(bool timed) { gAnimationsTimed = timed; }

void TNodeTree::ShiftRowsBelow(int y, int delta)
{
    if (delta == 0)
        return;
    // There is one animation record only, so the earlier run must be finished before it is filled
    // again.
    FinishAnimation();
    if (!HandleAllocated())
        return;
    // When rows move down, the bar is placed and painted before the pixels move; when they move
    // up, it is placed afterwards by a posted message.
    if (delta > 0 && fActionBar && fActionBar->Visible()) {
        rtl::SendMessage(Handle(), UM_ACTIONBARPLACE, 0, 0);
        UpdateWindow(Handle());
    }
    const vcl::TRect area{0, y, ClientWidth(), GetViewHeight()};
    if (fSmoothExpand && SmoothMode() > 0) {
        fGapAnim.running = true;
        fGapAnim.area = area;
        fGapAnim.ease.SetKind(ekQuartic);
        // Runs from y to y + delta in GapSteps steps; GapStep scrolls by the difference between
        // two steps.
        fGapAnim.ease.Init(y, y + delta, GapSteps, true);
        fGapAnim.value = y;
        iFlags.Include(efVScrolling);
        if (gAnimationsTimed)
            fGapAnim.timerId = int(rtl::SetTimer(Handle(), GapTimerId, 8));
        // With timing switched off, or when no timer could be had, the steps run here at once.
        if (!fGapAnim.timerId)
            FinishAnimation();
    } else {
        ScrollWindowEx(Handle(), 0, delta, &area, &area, SW_INVALIDATE | SW_SCROLLCHILDREN);
    }
    if (delta < 0 && fActionBar && fActionBar->Visible())
        PostToWindow(UM_ACTIONBARPLACE, 0, 0);
}

void TNodeTree::GapStep()
{
    if (!fGapAnim.running)
        return;
    int d = 0;
    vcl::TRect &a = fGapAnim.area;
    // Ends the run when the window is gone, the easing has no further step, or the band has shrunk
    // to nothing.
    if (!HandleAllocated() || !fGapAnim.ease.EaseDelta(d) || a.IsEmpty()) {
        if (fGapAnim.timerId && HandleAllocated())
            rtl::KillTimer(Handle(), GapTimerId);
        // Resetting the record clears running, which also ends the loop in FinishAnimation.
        fGapAnim = {};
        iFlags.Exclude(efVScrolling);
        return;
    }
    if (d != 0) {
        ScrollWindowEx(Handle(), 0, d, &a, &a, SW_INVALIDATE);
        UpdateWindow(Handle());
        // The band gives up the strip just uncovered and repainted, so that it is not moved again.
        // From 100 to 400, a step of 30 leaves 130 to 400, and a step of -30 leaves 100 to 370.
        if (d > 0)
            a.Top = std::min(a.Top + d, a.Bottom);
        else
            a.Bottom = std::max(a.Bottom + d, a.Top);
    }
}

// Runs the remaining steps without waiting for the timer. Callers use it before they change rows
// or positions that the moving band depends on.
void TNodeTree::FinishAnimation()
{
    while (fGapAnim.running)
        GapStep();
}

void TNodeTree::ItemHeightChanged(TNodeItem *item)
{
    if (UpdateCount() > 0)
        return;
    UpdateScrollBars();
    const int top = fTopPos;
    // An impossible position gets past the equality test in SetTopPos, so the old one is clamped
    // again to the changed total height. Passing false stores it without scrolling.
    fTopPos = -1;
    SetTopPos(top, false);
    vcl::TRect r;
    if (HandleAllocated() && GetRowRect(item, r)) {
        InvalidateRect({0, r.Top, ClientWidth(), GetViewHeight()});
        UpdateWindow(Handle());
    }
}

// --- selection and the current item

TNodeItem *TNodeTree::Current() const { return fItemIndex >= 0 ? Items(fItemIndex) : nullptr; }

void TNodeTree::SetCurrent(TNodeItem *item)
{
    if (item == Current())
        return;
    if ((fAutoEdit || (item && item->AutoEditor())) && iFlags.Has(efEditing))
        EndEdit(false);
    if (!item) {
        SetItemIndex(-1);
        return;
    }
    if (item->Index() != fItemIndex) {
        SetItemIndex(item->Index());
        // SetItemIndex refuses hidden rows, so the click is reported only if the index was really
        // taken.
        if (UpdateCount() == 0 && fItemIndex == item->Index())
            DoItemClick(item);
    }
}

// Accepts a complement index as GetRowRect does. Full-width rows are repainted whole even in cell
// mode.
void TNodeTree::InvalidatePlace(int index, bool cellMode)
{
    const TNodeItem *item = Items(index < 0 ? ~index : index);
    if (!item)
        return;
    if (cellMode && item->Grid())
        InvalidateCell(CurCol(), item->Index());
    else
        InvalidateRow(item->Index());
}

TValidRow TNodeTree::ValidateRow(int index)
{
    TNodeItem *row = Items(index);
    if (!row)
        return vrNextInput;
    TValidRow op = vrNextInput;
    if (OnValidRow)
        OnValidRow(this, row, op);
    // A row sent back for retry stays modified, so it is checked again the next time it is left.
    // Without a handler the row is accepted.
    if (op != vrRetryInput)
        row->SetModified(false);
    return op;
}

// Moves the current item. The old row's edit is ended and its changes checked first, while it is
// still current; then the index changes, and exit event, repaint, current cell and scrolling
// follow.
void TNodeTree::SetItemIndex(int v)
{
    if (v == fItemIndex)
        return;
    if (TAtomEditor::IsDropListVisible(this))
        TAtomEditor::CloseUp();
    const bool cellMode = fGridMode && !fSelFullRow;
    const int old = fItemIndex;
    const bool hadNone = old < 0;
    if (UpdateCount() == 0) {
        if (EditorActive()) {
            EndEdit(false);
            if (cellMode)
                fCurCell->Leave();
            else
                ItemLeave(Current());
        }
        if (old >= 0)
            if (const TNodeItem *row = Items(old); row && row->Modified())
                ValidateRow(old);
    }
    if (v < 0) {
        // A negative value means no current item but remembers a place: -3 leaves a mark on row 2.
        // Values beyond the list are refused.
        if (v >= -Count())
            fItemIndex = v;
    } else if (v < Count() && Items(v)->IsVisible()) {
        fItemIndex = v;
    }
    // A refused index, such as that of a hidden row, has left fItemIndex alone, so nothing is
    // reported.
    if (fItemIndex == old)
        return;
    if (fItemIndex >= 0)
        InvalidatePlace(fItemIndex, cellMode);
    TNodeItem *newItem = Current();
    if (old >= 0) {
        if (OnItemExit) {
            // The handler sees the row being left as the current one.
            const int now = fItemIndex;
            fItemIndex = old;
            OnItemExit(this, Items(old), newItem);
            fItemIndex = now;
        }
        RowUpdated(old, fItemIndex);
        InvalidatePlace(old, cellMode);
    } else if (hadNone) {
        // No item was current, but with the focus the remembered row may carry a mark, which has
        // to be repainted.
        if (fHasFocus && Items(~old))
            InvalidatePlace(~old, cellMode);
        RowUpdated(-1, fItemIndex);
    }
    fCurCell->SetRow(fItemIndex);
    if (fGridMode)
        fCurCell->SetToCell(fCurCell->Col(), fItemIndex, false);
    ViewItem(fItemIndex);
    if (UpdateCount() == 0 && HandleAllocated())
        UpdateWindow(Handle());
}

int TNodeTree::CurCol() const { return fCurCell->Col(); }

void TNodeTree::SetCurCol(int col)
{
    if (col == fCurCell->Col())
        return;
    // Leave must run while the cell still has its old column, and Enter only once column and row
    // are both new.
    fCurCell->Leave();
    fCurCell->SetCol(col);
    fCurCell->SetRow(fItemIndex);
    fCurCell->Enter();
    if (fGridMode)
        fCurCell->SetToCell(col, fItemIndex, true);
}

bool TNodeTree::GetSelected(TNodeItem *&item) const
{
    item = Current();
    return item != nullptr;
}

bool TNodeTree::GetNode(TNodeItem *&item, int index) const
{
    item = Items(index);
    return item != nullptr;
}

int TNodeTree::SelectedCount() const
{
    // Without a selected range the current item alone counts.
    if (fSelection->SelStart() < 0 || fSelection->SelEnd() < 0)
        return fItemIndex >= 0 ? 1 : 0;
    return fSelection->Count();
}

void TNodeTree::SetMultiSelect(TMultiSelectMode v)
{
    if (v != fSelection->Mode())
        fSelection->SetMode(v);
}

void TNodeTree::SetAllChecks(bool on)
{
    // One update spans the loop and covers all items, those without a check box too, unlike
    // ToggleAllChecks.
    BeginUpdate(-1);
    for (int k = 0; k < Count(); ++k)
        Items(k)->SetChecked(on);
    EndUpdate(true);
}

void TNodeTree::ToggleAllChecks()
{
    if (Count() == 0)
        return;
    bool state = false;
    bool fixed = false;
    for (int k = 0; k < Count(); ++k) {
        TNodeItem *item = Items(k);
        if (!item->Checkbox())
            continue;
        // The first item with a check box decides for all: on, off, off becomes all off, and not
        // each one reversed.
        if (!fixed) {
            state = !item->Checked();
            fixed = true;
        }
        item->SetChecked(state);
    }
}

int TNodeTree::CheckedCount() const
{
    int n = 0;
    for (int k = 0; k < Count(); ++k)
        n += Items(k)->Checked() ? 1 : 0;
    return n;
}

void TNodeTree::SetKeepFocusEffect(bool v)
{
    fKeepFocusEffect = v;
    // Switching it on shows the focus look from then on. Switching it off leaves fHasFocus as it
    // is until the next focus message sets it.
    if (v)
        fHasFocus = true;
}

void TNodeTree::SetSelFullRow(bool v)
{
    if (v == fSelFullRow)
        return;
    fSelFullRow = v;
    if (fItemIndex >= 0)
        InvalidateRow(fItemIndex);
}

// Shared by the colour setters, which pass the field to change; a new colour repaints the current
// row only.
void TNodeTree::SetSelLook(vcl::TColor &field, vcl::TColor v)
{
    if (v == field)
        return;
    field = v;
    if (fItemIndex >= 0)
        InvalidateRow(fItemIndex);
}

void TNodeTree::FocusRepaint()
{
    if (UpdateCount() > 0)
        return;
    // In msRow mode the selection repaints itself. Otherwise one row is enough: the current one,
    // or the one remembered by a negative index, which InvalidateRow resolves.
    if (fSelection->Mode() == msRow)
        fSelection->Refresh();
    else if (fItemIndex >= 0)
        InvalidateRow(fItemIndex);
    else if (Items(~fItemIndex))
        InvalidateRow(fItemIndex);
}

void TNodeTree::WMFocus(TMessage &m, bool gained)
{
    // Set before the inherited handler, so that whatever it triggers sees the new state.
    fHasFocus = gained || fKeepFocusEffect;
    TCustomControl::Dispatch(m);
    if (!gained) {
        if (TAtomEditor::IsDropListVisible(this))
            TAtomEditor::CloseUp();
        if (Current())
            EndEdit(false);
        if (GetCaptureControl() == this) {
            // The button state goes first, because releasing the capture sends a message at once.
            fMouseStates.Exclude(msISDOWN);
            ReleaseCapture();
        }
    }
    FocusRepaint();
}

void TNodeTree::SetFocus()
{
    TCustomControl::SetFocus();
    // Losing the focus ended the edit in WMFocus, so with automatic editing it is opened again,
    // after the window has the focus.
    if (fAutoEdit && fCurCell->Active())
        BeginEdit(fCurCell->Col(), fCurCell->Row(), 0, eoNone);
}
