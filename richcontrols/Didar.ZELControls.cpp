/*
 * Keeps the window, frame and automatic sizing of a tree and grid control, and passes events on to
 * handlers when they are assigned. Property setters store a value and then repaint, rebuild the
 * window, or post a UM_ message to the control itself, so that heavier work runs after the current
 * call has returned. Dispatch receives those messages, first offering them to the specialised
 * dispatchers. Automatic sizing runs from RequestAutoBounds to HandleAutoBounds and, when the
 * parent must follow, on to HandleParentBounds. fPendingFlags records work that is waiting, while
 * iFlags marks what is running, so that a resize or an event does not start itself again.
 */
#include "richcontrols/Didar.ZELControls.h"

#include "controls/Outils.h"
#include "foundation/GlobalDialogues.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/DC.h"
#include "platform/vcl/ExtCtrls.h"
#include "richcontrols/Didar.Utils.AtomEditor.h"
#include "richcontrols/Didar.Utils.h"
#include "richcontrols/Didar.ZELControls.ActionBar.h"

#include <algorithm>
#include <climits>
#include <cmath>

using namespace vcl;

namespace {
bool InsideScrollBox(const TWinControl *c);
} // namespace

TNodeTree::TNodeTree(rtl::TComponent *owner) : TCustomControl(owner)
{
    SetBounds(Left(), Top(), 120, 100);
    SetControlStyle(TControlStyle(csCaptureMouse | csClickEvents | csOpaque | csDoubleClicks | csNeedsBorderPaint));
    fDefaults = std::make_unique<TNodeDefaults>(this);
    fCustomSettings = std::make_unique<TCustomSettings>();
    fCustomSettings->SetOwner(this);
    SetColor(clWindow);
    fColumns = std::make_unique<TZELColumns>(this, this);
    fClipboardOptions = std::make_unique<TClipboardOptions>();
    fCurCell = std::make_unique<TCellContent>(this, true);
    overCell = std::make_unique<TCellContent>(this, false);
    fCaption = std::make_unique<TMouseContent>(this);
    fCaption->OnPaint = [this] { InvalidateCaption(); };
    fCaption->SetClickMSG(UM_CAPTIONCLICK);
    fCaptionFont = NewFont(QStringLiteral("Segoe UI"), 10, TFontStyles(fsBold));
    fHeaderFont = NewFont(QStringLiteral("Segoe UI"), 10, TFontStyles(fsBold));
    fFooterFont = NewFont(QStringLiteral("Segoe UI"), 10, TFontStyles(fsBold));
    fGutterFont = std::make_unique<TFont>();
    fGutterFont->Assign(Font());
    tmScroller = std::make_unique<TWndTimer>(this, 101);
    tmWheel = std::make_unique<TWndTimer>(this, 102);
    tmWheel->OnTerminate = [this](TControl *) { WheelStopped(); };
    fSelection = std::make_unique<TCellSelection>(this);
    // The widths are stored unscaled, so the DPI-scaled constants are converted back here.
    fCheckboxWidth = UnscaleFromDpi(TreeCheckWidth);
    fFolderWidth = UnscaleFromDpi(TreeFolderWidth);
    fKeysAction = std::make_unique<TKeysAction>();
    // -1 means that no separator is concerned: WM_SETCURSOR shows the split cursor from index 0
    // upwards, so a zero here would stand for the first separator.
    mii.hitSep = -1;
    mii.colSizing = -1;
    SetShowHint(true);
    SetTabStop(true);
}

TNodeTree::~TNodeTree()
{
    // The editor is reached through static members shared by all trees, so it is closed here only
    // if this tree owns it.
    if (TAtomEditor::IsOwner(this))
        TAtomEditor::Done(false, true);
    FinishAnimation();
    // The cells go without their leave events: the form's handlers may be gone already.
    fCurCell->SetLocation({-1, -1});
    Clear();
    // The columns call back while they go: everything they may ask about still exists.
    fColumns->Clear();
}

TZELColumn *TNodeTree::ColumnAt(int index) const
{
    // An index out of range gives null instead of an exception. FormatCellAt and setMainCol rely
    // on that, whereas loops bounded by Count() use the result unchecked.
    return index >= 0 && index < fColumns->Count() ? fColumns->Items(index) : nullptr;
}

TNodeItem *TNodeTree::ItemAt(int index) const
{
    // Unlike ColumnAt, a bad index throws here, so callers get a valid index or an exception and
    // need no test of their own.
    if (index < 0 || index >= Count())
        throw rtl::EArgumentOutOfRangeException(QStringLiteral("Argument hors limites"));
    return Items(index);
}

// --- update batches and repaint

void TNodeTree::UpdateEnded(bool aRefresh)
{
    FinishAnimation();
    if (fPendingFlags.Contains(pfAutoFit))
        PostToWindow(UM_AUTOFITCOLUMNS, 0, 0);
    // RequestAutoBounds refuses while UpdateCount() is above zero, so requests made during a batch
    // leave no trace. This call stands in for all of them once the batch is over.
    RequestAutoBounds();
    // Rows may have changed under the current cell during the batch, so its content is rebuilt
    // before it is drawn again.
    if (fCurCell->Active()) {
        fCurCell->ResetToCell();
        fCurCell->Invalidate();
    }
    if (aRefresh) {
        // The scroll bars are brought up to date first, because ViewItem may have to scroll within
        // the new extent.
        UpdateScrollBars();
        if (fItemIndex >= 0)
            ViewItem(fItemIndex);
        Invalidate();
    }
}

void TNodeTree::RedrawParts(TZELRedrawFlags parts)
{
    // The flags accumulate: a later call repaints every band asked for before.
    fRedrawFlags = TZELRedrawFlags::FromBits(std::uint8_t(fRedrawFlags.Bits() | parts.Bits()));
    // Without a window the flags are only remembered. With one they become the bit mask of
    // InvalidateFrameParts: caption 2, header 4, footer 8, so caption and footer together give 10.
    if (!HandleAllocated())
        return;
    int mask = 0;
    if (fRedrawFlags.Contains(dfCAPTION))
        mask |= 2;
    if (fRedrawFlags.Contains(dfHEADER))
        mask |= 4;
    if (fRedrawFlags.Contains(dfFOOTER))
        mask |= 8;
    if (mask)
        InvalidateFrameParts(mask);
    // The client area goes through the normal paint queue, unlike the frame bands, and is left
    // alone while the component is still loading.
    if (fRedrawFlags.Contains(dfCLIENT) && !IsLoading())
        Invalidate();
}

// Despite the name, the bands are painted at once and not queued. The result is false when nothing
// could be drawn: no window, a control not yet shown outside the designer, or no device context.
bool TNodeTree::InvalidateFrameParts(int mask)
{
    if (!HandleAllocated() || (!fShowed && !IsDesigning()))
        return false;
    std::unique_ptr<TDC> dc = GetWindowDC(Handle());
    if (!dc)
        return false;
    // A window DC has its origin at the corner of the whole window, not of the client area, so the
    // rectangle starts at 0,0 and spans the full width and height.
    const vcl::TRect r{0, 0, Width(), Height()};
    if (mask & 2)
        PaintCaption(*dc, r);
    if (mask & 4)
        PaintHeader(*dc, r);
    if (mask & 8)
        PaintFooter(*dc, r);
    if (mask & 16)
        PaintGutter(*dc, r);
    return true;
}

void TNodeTree::InvalidateGutter()
{
    if (fGutterWidth > 0)
        InvalidateFrameParts(16);
}

// While fItemPaintDepth is above zero a request is dropped, not postponed; passing it on would
// make painting a row ask for another paint.
void TNodeTree::InvalidateRect(const vcl::TRect &rect)
{
    // What a row's painting invalidates is being painted now.
    if (fItemPaintDepth == 0)
        TCustomControl::InvalidateRect(rect);
}

// --- window life cycle

void TNodeTree::CreateParams(TCreateParams &params)
{
    TCustomControl::CreateParams(params);
    params.Style |= WS_TABSTOP;
    // Each scroll bar style is set or removed explicitly, so bits left by the base class cannot
    // contradict fScrollBars.
    const bool vert = fScrollBars == ssVertical || fScrollBars == ssBoth;
    const bool horz = fScrollBars == ssHorizontal || fScrollBars == ssBoth;
    params.Style = vert ? params.Style | WS_VSCROLL : params.Style & ~DWORD(WS_VSCROLL);
    params.Style = horz ? params.Style | WS_HSCROLL : params.Style & ~DWORD(WS_HSCROLL);
    // This assignment replaces the class style of the base class and does not add to it:
    // CS_DBLCLKS is the one bit that remains.
    params.ClassStyle = CS_DBLCLKS;
    params.Style = fBorderStyle == TNodeBorderStyle::bsSingle ? params.Style | WS_BORDER : params.Style & ~DWORD(WS_BORDER);
    // The sunken edge is removed whatever the border style, since the border is expressed by
    // WS_BORDER alone and counted as one pixel in fBorderSize.
    params.ExStyle &= ~DWORD(WS_EX_CLIENTEDGE);
    fBorderSize = fBorderStyle != TNodeBorderStyle::bsNone ? 1 : 0;
}

void TNodeTree::CreateWnd()
{
    FinishAnimation();
    iFlags.Include(efCreateWnd);
    TCustomControl::CreateWnd();
    // Both bars start hidden and the two presence flags are cleared to match, so the recorded
    // state agrees with the new window.
    if (Parent())
        ShowScrollBar(Handle(), SB_BOTH, false);
    iFlags.Exclude(efHorzScrollPresent);
    iFlags.Exclude(efVertScrollPresent);
    // What was asked before the window existed runs now, in this order.
    if (fPendingFlags.Contains(pfAutoFit))
        PostToWindow(UM_AUTOFITCOLUMNS, 0, 0);
    if (fPendingFlags.Contains(pfParentBounds))
        PostToWindow(UM_PARENTBOUNDS, 0, 0);
    // A new window starts unscrolled, so the stored position travels in the message and
    // UM_SCROLLPOS writes it back and updates the bars. Position 0,0 needs no message.
    if (fLeftPos != 0 || fTopPos != 0)
        PostToWindow(UM_SCROLLPOS, rtl::WPARAM(fLeftPos), rtl::LPARAM(fTopPos));
    for (int k = 0; k < fColumns->Count(); ++k)
        if (ColumnAt(k)->FooterPending())
            PostToWindow(UM_FOOTERREFRESH, rtl::WPARAM(k), 0);
    // A flag left set from an earlier window would block later work: RequestAutoBounds returns
    // early when pfClientBounds is set, and HandleAutoBounds posts no parent resize while
    // pfParentBounds is.
    fPendingFlags.Exclude(pfClientBounds);
    fPendingFlags.Exclude(pfParentBounds);
    iFlags.Exclude(efCreateWnd);
}

void TNodeTree::RecreateFrame()
{
    // Before the window exists there is nothing to rebuild; CreateParams reads the current fields
    // when it is created.
    if (HandleAllocated())
        RecreateWnd();
}

void TNodeTree::SetFrameSize(int &field, int v)
{
    // Negative sizes become 0 before the comparison, so -5 on a field that is already 0 does not
    // rebuild the window.
    v = std::max(v, 0);
    if (v == field)
        return;
    field = v;
    RecreateFrame();
}

void TNodeTree::SetBounds(int left, int top, int width, int height)
{
    TCustomControl::SetBounds(left, top, width, height);
    // The bar is placed from this control's bounds, so it must follow every move or resize.
    // Posting lets the current resize finish first.
    if (fActionBar)
        PostToWindow(UM_ACTIONBARPLACE, 0, 0);
}

bool TNodeTree::PostToWindow(rtl::UINT msg, rtl::WPARAM wParam, rtl::LPARAM lParam)
{
    // False covers both a missing window and a failed post. Callers that set a pending flag do so
    // only on true, otherwise the flag would wait for a message that never comes.
    return HandleAllocated() && rtl::PostMessage(Handle(), msg, wParam, lParam);
}

bool TNodeTree::IsLoading() const { return ComponentState() & rtl::csLoading; }
bool TNodeTree::IsDesigning() const { return ComponentState() & rtl::csDesigning; }

// --- frame sizes

void TNodeTree::SetCaptionHeight(int v)
{
    // SetFrameSize may clamp or ignore the value, so the change is detected by comparing the field
    // before and after, not by looking at the argument.
    const int old = fCaptionHeight;
    SetFrameSize(fCaptionHeight, v);
    if (fCaptionHeight != old)
        UpdateScrollBars();
}

void TNodeTree::SetHeaderHeight(int v)
{
    const int old = fHeaderHeight;
    SetFrameSize(fHeaderHeight, v);
    if (fHeaderHeight != old)
        UpdateScrollBars();
}

void TNodeTree::SetFooterHeight(int v)
{
    v = std::max(v, 0);
    if (v == fFooterHeight)
        return;
    fFooterHeight = v;
    if (fGridMode)
        Invalidate();
    // While collapsed only the height is stored. Expanding rebuilds the frame in SetCaptionStyle,
    // and the new footer height is taken up then.
    if (fCaptionStyle != csCollapsed) {
        RecreateFrame();
        UpdateScrollBars();
    }
}

void TNodeTree::SetGutterWidth(int v) { SetFrameSize(fGutterWidth, v); }

void TNodeTree::SetCaptionStyle(TCaptionStyle v)
{
    const TAlign al = Align();
    // Collapsing works by setting the height, which these alignments take from the parent, so any
    // style other than csText is refused with a warning and the old style stays.
    if (v != csText && (al == alLeft || al == alRight || al == alClient)) {
        AfficherAvertissement(QStringLiteral("CaptionStyle is not compatible with Align set to :\r\n    [alLeft], "
                                             "[alRight], or [alClient]"));
        return;
    }
    if (v == fCaptionStyle)
        return;
    const TCaptionStyle old = fCaptionStyle;
    fCaptionStyle = v;
    // Built again with the new toggle glyph.
    fCaption->Clear();
    // Leaving csCollapsed for csText restores the height as for csExpanded.
    if (old != csCollapsed && v != csCollapsed) {
        InvalidateCaption();
        return;
    }
    // During loading the style is stored without touching the bounds, which may not have been read
    // yet.
    if (IsLoading())
        return;
    if (v == csCollapsed) {
        // The height it was last given while expanded, also before any WM_SIZE.
        fExpandedHeight = Height();
        // Collapsed, the control keeps its caption plus one border width: a caption of 24 with a
        // border width of 1 gives a height of 25.
        SetBounds(Left(), Top(), Width(), fCaptionHeight + GetBorderWidth());
    }
    else if (fAutoBounds.Contains(abHeight))
        RequestAutoBounds();
    else if (fExpandedHeight > 0)
        SetBounds(Left(), Top(), Width(), fExpandedHeight);
    RecreateFrame();
    UpdateScrollBars();
    // A true result also proves that Parent() is not null. The message goes to the direct parent,
    // even when the scroll box is further up, so that it reacts to the changed height.
    if (InsideScrollBox(this))
        rtl::PostMessage(Parent()->Handle(), WM_SIZE, SIZE_RESTORED, 0);
}

void TNodeTree::SetBorderStyle(TNodeBorderStyle v)
{
    if (v == fBorderStyle)
        return;
    fBorderStyle = v;
    fBorderSize = v != TNodeBorderStyle::bsNone ? 1 : 0;
    RecreateFrame();
}

void TNodeTree::SetRoundRadius(int v)
{
    v = std::clamp(v, 0, 16);
    if (v == fRoundRadius)
        return;
    fRoundRadius = v;
    RecreateFrame();
}

void TNodeTree::SetScrollBars(TNodeScrollStyle v)
{
    if (v == fScrollBars)
        return;
    fScrollBars = v;
    RecreateFrame();
    UpdateScrollBars();
}

int TNodeTree::FixedFooters() const
{
    // The fallback of 20 scaled pixels avoids a division by zero when no default row height is
    // set.
    const int rowHeight = fDefaults->RowHeight() != 0 ? fDefaults->RowHeight() : ScaleToDpi(20);
    // Rounds to the nearest whole row, with exact halves going to the even number in the default
    // rounding mode: 50 over 20 is 2.5 and gives 2, while 70 over 20 is 3.5 and gives 4.
    return int(std::nearbyint(double(fFooterHeight) / rowHeight));
}

void TNodeTree::SetFixedFooters(int n)
{
    const int rowHeight = fDefaults->RowHeight() != 0 ? fDefaults->RowHeight() : ScaleToDpi(20);
    // The footer may take at most half the client height, so the count read back can differ from
    // n: 5 rows of 20 in a client height of 150 are cut from 100 to 75, which FixedFooters reports
    // as 4.
    SetFooterHeight(std::min(std::max(n, 0) * rowHeight, ClientHeight() / 2));
}

void TNodeTree::SetActionBar(TZELActionBar *bar)
{
    if (bar == fActionBar)
        return;
    // A bar serves one tree at a time. A bar attached elsewhere is refused before anything
    // changes, so the present bar stays attached.
    if (bar && bar->AttachedCtrl() && bar->AttachedCtrl() != this) {
        AfficherErreur(QStringLiteral("ActionBar is already used by [") + bar->AttachedCtrl()->Name() +
                       QStringLiteral("]."));
        return;
    }
    // The link runs both ways, so the old bar loses its notification and its back reference before
    // the field is overwritten; afterwards it could no longer be reached from here.
    if (fActionBar) {
        fActionBar->RemoveFreeNotification(this);
        fActionBar->SetAttachedCtrl(nullptr);
    }
    fActionBar = bar;
    if (bar) {
        bar->FreeNotification(this);
        bar->SetAttachedCtrl(this);
    }
    PostToWindow(UM_ACTIONBARPLACE, 0, 0);
    if (!(ComponentState() & (rtl::csDestroying | rtl::csFreeNotification)))
        Invalidate();
}

void TNodeTree::SetFolders(bool v)
{
    if (v == fFolders)
        return;
    fFolders = v;
    Invalidate();
}

void TNodeTree::SetCheckboxes(bool v)
{
    if (v == fCheckboxes)
        return;
    fCheckboxes = v;
    Invalidate();
}

void TNodeTree::setMainCol(int v)
{
    if (v == fMainCol)
        return;
    fMainCol = v;
    // An index without a column is still stored as the main column; only the width step is
    // skipped.
    if (TZELColumn *col = ColumnAt(v)) {
        const int w = col->Width();
        col->SetStoredWidth(0);
        col->SetWidth(w);
    }
    Invalidate();
}

// --- automatic bounds

void TNodeTree::SetAutoBounds(TAutoBounds v)
{
    if (v == fAutoBounds)
        return;
    fAutoBounds = v;
    RequestAutoBounds();
}

int TNodeTree::EffectiveMargin() const
{
    // Two negative values are codes and not sizes: -2 repeats the top offset and -1 the left one.
    // With Left() at 8, -1 leaves 8 pixels on the far side too.
    if (fAutoBoundsMargin == -2)
        return Top();
    if (fAutoBoundsMargin == -1)
        return Left();
    return fAutoBoundsMargin;
}

// Gives the client size a parent needs to hold this control, without resizing anything. A border
// width of 1, columns of 200, a left offset of 8 and a margin of 8 make 2 + 200 + 16 = 218.
vcl::TSize TNodeTree::AutoBoundsSize()
{
    int w = Width();
    int h = Height();
    if (fAutoBounds.Contains(abWidth) && Align() != alTop)
        w = 2 * GetBorderWidth() + fColumns->VisibleWidth();
    if (fAutoBounds.Contains(abHeight) && Align() != alLeft)
        h = 2 * GetBorderWidth() + fCaptionHeight + fHeaderHeight + VisibleHeight() + fFooterHeight;
    const int m = EffectiveMargin();
    return {w + Left() + m, h + Top() + m};
}

void TNodeTree::RequestAutoBounds()
{
    // Many changes end in one resize: once a message is under way, further requests return here
    // until HandleAutoBounds clears the flag. A collapsed control keeps its caption height and is
    // not measured.
    if (UpdateCount() > 0 || iFlags.Has(efSizeEvent) || fAutoBounds.IsEmpty() ||
        fPendingFlags.Contains(pfClientBounds) || fCaptionStyle == csCollapsed)
        return;
    if (PostToWindow(UM_AUTOBOUNDS, 0, 0))
        fPendingFlags.Include(pfClientBounds);
}

bool TNodeTree::CanResizeParent() const
{
    TWinControl *p = Parent();
    // A parent aligned to alClient gets its size from its own parent, so changing it from inside
    // would have no lasting effect.
    if (!p || p->Align() == alClient)
        return false;
    // A background panel that sizes or centres itself is not resized from inside.
    if (const auto *fond = dynamic_cast<const TFond *>(p))
        return !(fond->AlignCenter() || fond->AutoSize() || fond->AutoSizeWidth() || fond->AutoSizeHeight());
    return true;
}

namespace {
bool InsideScrollBox(const TWinControl *c)
{
    // The search starts at the parent, so a control does not count as being inside itself, and a
    // null control gives false.
    for (const TWinControl *p = c ? c->Parent() : nullptr; p; p = p->Parent())
        if (dynamic_cast<const TScrollBox *>(p))
            return true;
    return false;
}
} // namespace

void TNodeTree::HandleAutoBounds()
{
    // Cleared before the early returns below; if it stayed set after one of them,
    // RequestAutoBounds would never post again for this window.
    fPendingFlags.Exclude(pfClientBounds);
    const TAlign al = Align();
    if (fCaptionStyle == csCollapsed || iFlags.Has(efSizeEvent) || fAutoBounds.IsEmpty() || al == alBottom ||
        al == alRight || al == alClient)
        return;
    TWinControl *parent = Parent();
    // W and H stand for resizing this control, PW and PH for resizing the parent. A direction that
    // an alignment already dictates is dropped, as the width is under alTop.
    const bool W = fAutoBounds.Contains(abWidth) && al != alTop && al != alBottom;
    const bool H = fAutoBounds.Contains(abHeight) && al != alLeft && al != alRight;
    bool PW = false, PH = false;
    if (parent) {
        const TAlign pa = parent->Align();
        PW = fAutoBounds.Contains(abParentWidth) && pa != alTop && pa != alBottom && pa != alClient;
        PH = fAutoBounds.Contains(abParentHeight) && pa != alLeft && pa != alRight && pa != alClient;
    }
    int cx = Width(), cy = Height();
    // The content size is needed even when only the parent is to be resized, because the parent is
    // fitted around it.
    if (W || PW)
        cx = 2 * GetBorderWidth() + fColumns->VisibleWidth();
    if (H || PH) {
        cy = 2 * GetBorderWidth() + fCaptionHeight + fHeaderHeight + VisibleHeight() + fFooterHeight;
        if (fActionBar && fActionBar->Visible())
            cy += fActionBar->Height();
    }
    const int wantedCx = cx, wantedCy = cy;
    const int m = EffectiveMargin();
    // INT_MAX means no limit. Inside a scroll box the height stays unlimited, since the box can
    // scroll to whatever does not fit.
    int maxW = INT_MAX, maxH = INT_MAX;
    if (parent) {
        maxW = parent->ClientWidth() - Left() - m;
        if (H && !InsideScrollBox(this))
            maxH = parent->ClientHeight() - Top() - m;
    }
    if (PW || PH) {
        if (!CanResizeParent()) {
            // When the parent must keep its size, the limits taken from its client area above stay
            // in force.
            PW = PH = false;
        } else if (TWinControl *grand = parent->Parent()) {
            // A parent that can grow moves the limit out to the grandparent. Take cx 300, Left()
            // 8, mm 16 and a parent at 100: a grandparent 1000 wide gives min(324, 876) = 324, so
            // the content fits; one 400 wide gives 276 and the width overflows.
            if (PW) {
                const int mm = std::max(m, ScrollBarWidth - Px1);
                maxW = std::min(cx + Left() + mm, grand->ClientWidth() - parent->Left() - Left() - mm);
            }
            if (PH) {
                const int mm = std::max(m, ScrollBarHeight - Px1);
                int margins = 0;
                if (parent->AlignWithMargins())
                    margins = parent->Margins().Top() + parent->Margins().Bottom();
                maxH = std::min(cy + Top() + mm, grand->ClientHeight() - parent->Top() - Top() - mm - margins);
            }
        }
    }
    const bool NW = W || PW, NH = H || PH;
    bool overW = NW && maxW < cx;
    bool overH = NH && maxH < cy;
    // Cutting one direction brings a scroll bar that takes room from the other. With bars of 17,
    // content of 300 by 500 and limits of 310 by 400, the cut height widens cx to 317, which is
    // then cut to 310; that adds 17 to cy, which is cut to 400.
    if (NW) {
        if (NH && maxH < cy)
            cx += ScrollBarWidth;
        overW = maxW < cx;
        if (overW)
            cx = maxW;
    }
    if (NH) {
        if (overW)
            cy += ScrollBarHeight;
        overH = maxH < cy;
        if (overH)
            cy = maxH;
    }
    if (NW && NH) {
        if (overW && !overH && maxH < wantedCy + ScrollBarHeight) {
            overH = true;
            if (W)
                cx = std::min(wantedCx + ScrollBarWidth, maxW);
        }
        if (overH && !overW && maxW < wantedCx + ScrollBarWidth) {
            overW = true;
            if (H)
                cy = std::min(wantedCy + ScrollBarHeight, maxH);
        }
    }
    if (PW && !W && InsideScrollBox(parent))
        cx += ScrollBarWidth;
    // Rounded up to whole pixels, so a DPI factor of 1.25 adds 2. It is added after the cut, so
    // the result may pass maxW or maxH by that amount.
    const int scaleUp = int(std::ceil(DpiFactor()));
    if (overH && NW)
        cx += scaleUp;
    if (overW && NH)
        cy += scaleUp;
    cx = std::max(cx, 16);
    cy = std::max(cy, 16);
    // A direction nobody asked to fit goes back to the present size, which also undoes the
    // additions above. The parent message below therefore carries a usable value for both
    // directions.
    if (!NW)
        cx = Width();
    if (!NH)
        cy = Height();
    if ((PW || PH) && !fPendingFlags.Contains(pfParentBounds))
        if (PostToWindow(UM_PARENTBOUNDS, rtl::WPARAM(cx), rtl::LPARAM(cy)))
            fPendingFlags.Include(pfParentBounds);
    if ((W && cx != Width()) || (H && cy != Height())) {
        // The flag makes RequestAutoBounds and HandleAutoBounds return at once, so the resize made
        // here does not set off another round.
        iFlags.Include(efSizeEvent);
        const int nw = W ? cx : Width();
        const int nh = H ? cy : Height();
        // A difference of a single pixel in both directions is not applied, although
        // UM_BOUNDSCHANGED is still posted.
        if (std::abs(nw - Width()) > 1 || std::abs(nh - Height()) > 1)
            SetBounds(Left(), Top(), nw, nh);
        iFlags.Exclude(efSizeEvent);
        PostToWindow(UM_BOUNDSCHANGED, 0, 0);
    }
}

void TNodeTree::HandleParentBounds(int w, int h)
{
    fPendingFlags.Exclude(pfParentBounds);
    TWinControl *parent = Parent();
    if (!parent || fCaptionStyle == csCollapsed || parent->Align() == alClient)
        return;
    vcl::TSize size{parent->ClientWidth(), parent->ClientHeight()};
    // Zero stands for the present size. CreateWnd posts 0,0 because it has no computed size to
    // hand over.
    if (w == 0)
        w = Width();
    if (h == 0)
        h = Height();
    const int m = EffectiveMargin();
    if (fAutoBounds.Contains(abParentWidth))
        size.cx = Left() + w + m;
    if (fAutoBounds.Contains(abParentHeight))
        size.cy = Top() + h + m;
    if (OnBoundsOfParent) {
        // Only the call that set efEvent clears it. If this runs inside another handler, the outer
        // mark must survive, or HandleBoundsChanged could raise its event in the middle of that
        // handler.
        const bool had = iFlags.Has(efEvent);
        iFlags.Include(efEvent);
        OnBoundsOfParent(this, size);
        if (!had)
            iFlags.Exclude(efEvent);
    }
    if (size.cx == parent->ClientWidth() && size.cy == parent->ClientHeight())
        return;
    // Resizing the parent can resize this control through its alignment; the flag keeps that echo
    // from queuing a new automatic resize.
    iFlags.Include(efSizeEvent);
    parent->SetClientSize(size.cx, size.cy);
    iFlags.Exclude(efSizeEvent);
}

void TNodeTree::HandleBoundsChanged()
{
    fPendingFlags.Exclude(pfClientBounds);
    iFlags.Exclude(efSizeEvent);
    // A handler that changes the bounds can lead back here, and efEvent then stops the event from
    // nesting.
    if (OnBoundsChanged && !iFlags.Has(efEvent)) {
        iFlags.Include(efEvent);
        OnBoundsChanged(this);
        iFlags.Exclude(efEvent);
    }
}

void TNodeTree::PlaceActionBar()
{
    if (!fActionBar)
        return;
    if (fCaptionStyle == csCollapsed)
        return;
    fActionBar->SetVisible(true);
    const int b = GetBorderWidth();
    // BoundsRect() is in the parent's coordinates, and so is everything derived from it, including
    // the place given to the bar.
    vcl::TRect inner = BoundsRect();
    inner.Top += fCaptionHeight + fHeaderHeight + b;
    if (!fGridMode)
        inner.Bottom -= fFooterHeight;
    inner.Left += fGutterWidth + b;
    inner.Right -= b;
    inner.Bottom -= b;
    // The client size excludes the scroll bars, so this keeps the action bar from covering them.
    inner.Right = std::min(inner.Right, inner.Left + ClientWidth());
    inner.Bottom = std::min(inner.Bottom, inner.Top + ClientHeight());
    const int barHeight = fActionBar->Height();
    int y = inner.Top + VisibleHeight();
    const int limit = inner.Bottom - fFooterHeight - barHeight;
    TBorderWidths &bw = fActionBar->BorderWidths();
    bw.SetLeft(0);
    bw.SetRight(0);
    // The bar follows the last row while there is room and is otherwise held at the limit. With no
    // footer, a top of 50, a bottom of 400 and a bar of 30, the limit is 370: rows of 120 put it
    // at 170, rows of 500 at 370. Its border line changes sides, lying below when it follows the
    // rows and on top when rows run behind it.
    if (y < limit) {
        bw.SetTop(0);
        bw.SetBottom(1);
    } else {
        bw.SetTop(1);
        bw.SetBottom(0);
        y = limit;
    }
    if (fActionBar->Left() != inner.Left || fActionBar->Top() != y || fActionBar->Width() != inner.Width())
        fActionBar->SetBounds(inner.Left, y, inner.Width(), barHeight);
}

// --- the messages

void TNodeTree::Dispatch(TMessage &m)
{
    // The order matters: the first dispatcher to return true ends the handling, so the cases below
    // see only messages that all six declined.
    if (DesignDispatch(m) || DispatchEditing(m) || MouseDispatch(m) || ClipboardDispatch(m) || KeyDispatch(m) ||
        AppearanceDispatch(m))
        return;
    switch (m.Msg) {
    case UM_AUTOBOUNDS: HandleAutoBounds(); return;
    case UM_PARENTBOUNDS: HandleParentBounds(int(m.WParam), int(m.LParam)); return;
    case UM_BOUNDSCHANGED: HandleBoundsChanged(); return;
    case UM_BOUNDARYREACHED:
        if (OnBoundaryReached)
            OnBoundaryReached(this, m.WParam == 0 ? bdTop : bdBottom);
        return;
    case UM_SCROLLPOS:
        if (HandleAllocated()) {
            // Both fields are written directly and drawn once, without going through SetTopPos or
            // raising a position event here.
            fLeftPos = int(m.WParam);
            fTopPos = int(m.LParam);
            Invalidate();
            UpdateScrollBars();
        }
        return;
    case UM_CAPTIONCLICK:
        // The click toggles between collapsed and expanded; with csText neither branch applies and
        // it does nothing.
        if (fCaptionStyle == csCollapsed)
            SetCaptionStyle(csExpanded);
        else if (fCaptionStyle == csExpanded)
            SetCaptionStyle(csCollapsed);
        return;
    case UM_TREEELLIPSISCLICK:
        if (OnEllipsisClick)
            OnEllipsisClick(this, TGridCoords::FromMessage(m).ID);
        return;
    case UM_ACTIONBARPLACE: PlaceActionBar(); return;
    case UM_RECREATEWND: {
        // The wanted top position travels in WParam and is applied last, once the new window and
        // its scroll range exist.
        const int top = int(m.WParam);
        RecreateFrame();
        UpdateScrollBars();
        SetTopPos(top);
        return;
    }
    case WM_NCCALCSIZE: WMNCCalcSize(m); return;
    case WM_NCPAINT: WMNCPaint(m); return;
    case WM_NCHITTEST: WMNCHitTest(m); return;
    case WM_SETCURSOR:
        if (mii.hitSep >= 0) {
            Screen().SetCursor(crHSplit);
            m.Result = 1;
            return;
        }
        break;
    case WM_VSCROLL: WMScroll(m, true); return;
    case WM_HSCROLL: WMScroll(m, false); return;
    case WM_TIMER:
        // 102 is the identifier given to tmWheel in the constructor. Identifiers not handled here,
        // such as the 101 of tmScroller, go on to the base class.
        if (m.WParam == 102) {
            WheelScrollStep();
            return;
        }
        if (m.WParam == 103) {
            GapStep();
            return;
        }
        break;
    case WM_SIZE:
        // The base class handles the new size first, so WMSize works with bounds that are already
        // current.
        TCustomControl::Dispatch(m);
        WMSize(m);
        return;
    case WM_SETFOCUS: WMFocus(m, true); return;
    case WM_KILLFOCUS: WMFocus(m, false); return;
    case CM_EXIT:
        TCustomControl::Dispatch(m);
        EndEdit(false);
        return;
    default: break;
    }
    TCustomControl::Dispatch(m);
}

// --- answers to the items and columns

void TNodeTree::DoItemCreate(TNodeItem *item)
{
    if (OnItemCreate)
        OnItemCreate(item);
}

void TNodeTree::DoItemDestroy(TNodeItem *item)
{
    // Mouse state that refers to the item is dropped before the handler runs, so nothing keeps
    // pointing at an item about to disappear.
    ForgetMouseItem(item);
    if (OnItemDestroy)
        OnItemDestroy(item);
}

void TNodeTree::DoItemExchange(TNodeItem *a, TNodeItem *b)
{
    if (OnItemExchange)
        OnItemExchange(this, a, b);
}

void TNodeTree::DoItemIndented(TNodeItem *item, int delta)
{
    if (OnItemIndented)
        OnItemIndented(this, item, delta);
}

void TNodeTree::DoBoundaryReached(TBoundaryDirection direction)
{
    // Posted, not raised directly, so the handler runs after the scrolling code has returned.
    // Dispatch turns 0 back into bdTop and anything else into bdBottom.
    PostToWindow(UM_BOUNDARYREACHED, direction == bdTop ? 0 : 1, 0);
}

void TNodeTree::DoTopPosChanged()
{
    if (OnTopPosChanged)
        OnTopPosChanged(this);
}

void TNodeTree::DoLeftPosChanged()
{
    if (OnLeftPosChanged)
        OnLeftPosChanged(this);
}

bool TNodeTree::HasCurrentCell() const { return fCurCell->Active(); }

bool TNodeTree::IsCurrentCell(int col, int row) const
{
    return fCurCell->Active() && fCurCell->Col() == col && fCurCell->Row() == row;
}

void TNodeTree::SetCurrentCellRow(int row) { fCurCell->SetRow(row); }

void TNodeTree::ResetCurrentCell()
{
    if (fGridMode)
        fCurCell->ResetToCell();
}

void TNodeTree::FormatCellContent()
{
    if (fCurCell->Active())
        fCurCell->ResetToCell();
}

void TNodeTree::DoCellData(int col, int row, TZELValue &value, TCellParams &params)
{
    // One call per cell at a time: a handler that reads the same cell gets the stored value.
    if (!OnCellData || !inEventCell.CanRaise(col, row))
        return;
    // The mark on this cell lasts until the function is left, and its destructor removes it even
    // if the handler throws.
    TCellDataGuard::Scope scope(inEventCell, col, row);
    OnCellData(this, col, row, value, params);
}

bool TNodeTree::FormatCellAt(int col, int row, TCellContent &content)
{
    // A plain tree item is not a TZELRow and has no cells, so the cast gives null and the caller
    // gets false with the content untouched. The row index itself is not checked here.
    const auto *line = dynamic_cast<const TZELRow *>(Items(row));
    const TZELColumn *column = ColumnAt(col);
    if (!line || !column)
        return false;
    TCellFormatContext context;
    context.ControlEnabled = Enabled();
    context.SingleLine = fDefaults->SingleLine();
    // Compared by address: only the control's own current and hovered cell objects count, not
    // another content object holding the same column and row.
    context.CurrentOrHovered = &content == fCurCell.get() || &content == overCell.get();
    context.FontSize = Font().Size();
    context.Settings = &fCustomSettings->Values();
    TZELValue value;
    {
        // The stored value without the event: it is raised once, with the cell's parameters.
        TCellDataGuard::Scope quiet(inEventCell, col, row);
        value = line->GetCell(col);
    }
    // By now the quiet scope has ended, which it must, or CanRaise would refuse the event. The
    // handler receives the default parameters and the stored value, and what it changes in them is
    // what gets formatted.
    TCellParams params = InitCellParams(*column, *line, context.ControlEnabled);
    DoCellData(col, row, value, params);
    BuildCellContent(content, *column, *line, value, params, context);
    return true;
}

void TNodeTree::DoCellPaint(TCanvas &canvas, int col, int row, TCellContent &content, const vcl::TRect &rect,
                            bool &handled)
{
    if (OnCellPaint)
        OnCellPaint(this, canvas, col, row, content, rect, handled);
}

int TNodeTree::HeaderTextWidth(const QString &text)
{
    return TextMetrics().TextWidth(*fHeaderFont, text);
}

int TNodeTree::OnScreenWidth(const TZELColumn &column) const { return ColumnWidth(column.Index()); }

void TNodeTree::UpdateAutoActive()
{
    // One visible, editable column is enough to activate the keys automatically; a row number
    // column does not count, even if marked editable.
    bool editable = false;
    for (int k = 0; k < fColumns->Count(); ++k) {
        const TZELColumn *c = ColumnAt(k);
        editable = editable || (c->Visible() && c->Editable() && c->DataType() != dtRowNumber);
    }
    fKeysAction->SetAutoActived(editable);
    // In grid mode each row must hold as many cells as there are columns, so adding or removing a
    // column is carried over to the rows here.
    if (fGridMode)
        for (int k = 0; k < Count(); ++k)
            if (auto *row = dynamic_cast<TZELRow *>(Items(k)))
                row->SetColCount(fColumns->Count());
    UpdateScrollBars();
    RequestAutoBounds();
}

void TNodeTree::DoColumnVisibleChanged(int col)
{
    UpdateScrollBars();
    if (OnColumnVisibleChanged)
        OnColumnVisibleChanged(this, col);
}

void TNodeTree::ApplyDefaultRowHeight()
{
    // Outside the designer existing rows keep their heights. In it, the batch joins the height
    // changes into one refresh at the end.
    if (!IsDesigning())
        return;
    BeginUpdate(0);
    for (int k = 0; k < Count(); ++k)
        Items(k)->SetHeight(fDefaults->RowHeight());
    EndUpdate(true);
}

// --- editing: the editor's state (starting and ending edits is the editing unit's)

bool TNodeTree::EditorActive() const { return TAtomEditor::IsActive(this); }

bool TNodeTree::IsEditing(const TNodeItem *item) const
{
    // fTagY is shared by all trees, so it says something about this one only while the editor is
    // active here; that test has to come first.
    return EditorActive() && TAtomEditor::fTagY == item;
}

void TNodeTree::CloseEditor()
{
    if (EditorActive())
        TAtomEditor::Done(true, true);
    // Cleared even if no editor was active, so the flag cannot outlast an edit that ended some
    // other way.
    iFlags.Exclude(efEditing);
}


