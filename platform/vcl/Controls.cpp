/*
 * Models windows and controls in the manner of Windows on top of a back-end window object that
 * each windowed control owns. Input and state changes travel as messages: WindowProc leads to
 * WndProc, then Dispatch, then DefaultHandler, and graphic controls get their mouse and paint
 * messages from the parent window. Bounds changes update anchors and frame, then ask the parent to
 * align its children. The Windows-style functions at the end find their control through the handle
 * map. Capture, focus, hovered control and handles are file-wide records that destructors and
 * DestroyHandle clear of dying controls.
 */
#include "platform/vcl/Controls.h"

#include "platform/vcl/ActnList.h"
#include "platform/vcl/Menus.h"

#include "platform/rtl/Application.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Caret.h"
#include "platform/vcl/DC.h"
#include "platform/vcl/Keyboard.h"
#include "platform/vcl/WindowSystem.h"

#include <QElapsedTimer>
#include <algorithm>
#include <unordered_map>

namespace vcl {

// The window's message target: the HWND that posted messages and timers reach, dropped
// with the handle.
class TWindowTarget : public rtl::TMessageTarget {
public:
    explicit TWindowTarget(TWinControl *control) : fControl(control) {}
    void WndProc(TMessage &m) override
    {
        // A copy: the handler may free the control, and this procedure with it.
        const TWndMethod proc = fControl->WindowProc;
        proc(m);
    }

private:
    TWinControl *fControl;
};

// The canvas of a control: a window DC taken when it is first drawn on outside a paint
// event (graphic controls use their parent's window).
class TControlCanvas : public TCanvas {
public:
    explicit TControlCanvas(TControl *control) : fControl(control) {}
    ~TControlCanvas() override { FreeHandle(); }
    // Takes the canvas off the window DC before that DC is destroyed. A handle that someone else
    // gave the canvas, as PaintOnCanvas does, is left alone.
    void FreeHandle()
    {
        if (fOwnDC && HandleAllocated() && Handle() == fOwnDC.get())
            SetHandle(nullptr);
        fOwnDC.reset();
    }

protected:
    // Without a window to draw on, the canvas stays without a handle. For a graphic control the
    // parent's DC is shifted to the control's corner and clipped to its size, so 0, 0 is its own
    // top left and it cannot draw outside its bounds.
    void CreateHandle() override
    {
        TWinControl *window = fControl->WindowedSelf();
        if (!window)
            return;
        fOwnDC = window->PlatformWindow()->CreateDC(false);
        if (!fControl->IsWindowed()) {
            MoveWindowOrg(fOwnDC.get(), fControl->Left(), fControl->Top());
            IntersectClipRect(fOwnDC.get(), 0, 0, fControl->Width(), fControl->Height());
        }
        SetHandle(fOwnDC.get());
    }

private:
    TControl *fControl;
    std::unique_ptr<TDC> fOwnDC;
};

namespace {

// The one record of the mouse capture, and the one of the keyboard focus (the window that
// Windows' GetFocus names).
TControl *gCaptureControl = nullptr;
TWinControl *gFocus = nullptr;
TTickSource gTickSource;
// Holds a window from CreateWnd until DestroyHandle. Code that has just run a message handler
// looks a handle up here again to learn whether its window is still alive.
std::unordered_map<HWND, TWinControl *> gHandles;
TControl *gMouseControl = nullptr;
TPoint gCursorPos;
THintMouseHook gHintMouse = nullptr;
TCancelHintHook gCancelHint = nullptr;
TDestroyedHook gDestroyed = nullptr;

void HintMouseMessage(TControl *control, TMessage &m)
{
    if (gHintMouse)
        gHintMouse(control, m);
}

int Scale(int v, int m, int d) { return MulDiv(v, m, d); }

// Gives `dc` to the canvas for the length of `paint`, as the VCL's paint handlers do.
template <class F>
void PaintOnCanvas(TCanvas &canvas, HDC dc, F &&paint)
{
    // The Release object below undoes both steps even when paint throws; otherwise the canvas
    // would stay locked and keep the caller's DC.
    canvas.Lock();
    canvas.SetHandle(dc);
    struct Release {
        TCanvas &c;
        ~Release()
        {
            c.SetHandle(nullptr);
            c.Unlock();
        }
    } release{canvas};
    paint();
}

// Stores a property's new value; false when it was already that.
template <class T>
bool Change(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// Frame widths that the window styles add around the client area, at `dpi`.
TRect FrameInsets(DWORD style, DWORD exStyle, int dpi)
{
    // The three border styles exclude each other in this order, thick frame first, while the two
    // edge styles add to whichever was found. At 96 dpi a sizable window with a caption gets 4 + 4
    // = 8 on each side and 23 more on top: {8, 31, 8, 8}.
    int edge = 0;
    if (style & WS_THICKFRAME)
        edge = GetSystemMetricsForDpi(SM_CXFRAME, dpi) + GetSystemMetricsForDpi(SM_CXPADDEDBORDER, dpi);
    else if (style & WS_DLGFRAME)
        edge = GetSystemMetricsForDpi(SM_CXDLGFRAME, dpi);
    else if (style & WS_BORDER)
        edge = GetSystemMetricsForDpi(SM_CXBORDER, dpi);
    if (exStyle & WS_EX_CLIENTEDGE)
        edge += GetSystemMetricsForDpi(SM_CXEDGE, dpi);
    if (exStyle & WS_EX_STATICEDGE)
        edge += GetSystemMetricsForDpi(SM_CXBORDER, dpi);
    int caption = 0;
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both have to be present;
    // testing for either one would give a plain bordered window a caption.
    if ((style & WS_CAPTION) == WS_CAPTION)
        caption = GetSystemMetricsForDpi((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION, dpi);
    return {edge, edge + caption, edge, edge};
}

} // namespace

// --- small helpers ------------------------------------------------------------------------

int GetSystemMetricsForDpi(int index, int dpi)
{
    // The base sizes are pixels at 96 dpi, scaled to the dpi asked for: a scroll bar is 17 wide at
    // 96 and 34 at 192. An index not listed gives 0.
    int base = 0;
    switch (index) {
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL: base = 17; break;
    case SM_CYVTHUMB: case SM_CXHTHUMB: base = 17; break;
    case SM_CYCAPTION: base = 23; break;
    case SM_CYSMCAPTION: base = 17; break;
    case SM_CXBORDER: case SM_CYBORDER: return 1; // never scaled
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: base = 3; break;
    case SM_CXFRAME: case SM_CYFRAME: base = 4; break;
    case SM_CXPADDEDBORDER: base = 4; break;
    case SM_CXEDGE: case SM_CYEDGE: base = 2; break;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: base = 4; break;
    case SM_CXDRAG: case SM_CYDRAG: base = 4; break;
    default: return 0;
    }
    return MulDiv(base, dpi, 96);
}

DWORD GetTickCount()
{
    if (gTickSource)
        return gTickSource();
    // Without an installed source the clock starts at the first call, so that call gives about 0.
    // The cast keeps the low 32 bits: the count wraps after some 49.7 days, and differences
    // between two values are what callers should use.
    static QElapsedTimer timer = [] { QElapsedTimer t; t.start(); return t; }();
    return DWORD(std::uint64_t(timer.elapsed()));
}

TTickSource SetTickCountSource(TTickSource source)
{
    TTickSource former = std::move(gTickSource);
    gTickSource = std::move(source);
    return former;
}

void TMargins::SetBounds(int left, int top, int right, int bottom)
{
    // One notice covers all four sides, so an align pass started by OnChange sees the finished
    // margins, and equal values start none.
    if (left == fLeft && top == fTop && right == fRight && bottom == fBottom)
        return;
    fLeft = left, fTop = top, fRight = right, fBottom = bottom;
    if (OnChange)
        OnChange();
}

void TMargins::ChangeScale(int m, int d)
{
    SetBounds(Scale(fLeft, m, d), Scale(fTop, m, d), Scale(fRight, m, d), Scale(fBottom, m, d));
}

void TSizeConstraints::Set(int &field, int v)
{
    if (field == v)
        return;
    field = v;
    if (OnChange)
        OnChange();
}

void TSizeConstraints::Apply(int &width, int &height) const
{
    // A limit of 0 means none. The minimum is applied after the maximum and so wins when they
    // conflict: with a maximum of 50 and a minimum of 80, a width of 60 becomes 50 and then 80.
    if (fMaxWidth > 0 && width > fMaxWidth)
        width = fMaxWidth;
    if (fMinWidth > 0 && width < fMinWidth)
        width = fMinWidth;
    if (fMaxHeight > 0 && height > fMaxHeight)
        height = fMaxHeight;
    if (fMinHeight > 0 && height < fMinHeight)
        height = fMinHeight;
}

void TSizeConstraints::ChangeScale(int m, int d)
{
    fMinWidth = Scale(fMinWidth, m, d);
    fMinHeight = Scale(fMinHeight, m, d);
    fMaxWidth = Scale(fMaxWidth, m, d);
    fMaxHeight = Scale(fMaxHeight, m, d);
    if (OnChange)
        OnChange();
}

// --- TControl -------------------------------------------------------------------------------

TControl::TControl(rtl::TComponent *owner) : rtl::TComponent(owner)
{
    WindowProc = [this](TMessage &m) { WndProc(m); };
    // The control stands at its own DPI until its form scales it: a point size set now
    // must be taken at that DPI, not the screen's, or the scaling enlarges it again.
    // Set before the handler, so it is no font change of the control's own.
    fFont.SetPixelsPerInch(fCurrentPPI);
    fFont.OnChange = [this](TFont &) { FontChanged(); };
    fMargins.OnChange = [this] { if (fAlignWithMargins) RequestAlign(); };
    // Setting the same bounds again runs them through the new limits.
    fConstraints.OnChange = [this] { SetBounds(fLeft, fTop, fWidth, fHeight); };
}

TControl::~TControl()
{
    // From here on a font change must not reach FontChanged, which would send messages to a
    // control being destroyed.
    fFont.OnChange = nullptr;
    if (gMouseControl == this)
        gMouseControl = nullptr;
    if (gDestroyed)
        gDestroyed(this);
    if (gCaptureControl == this)
        gCaptureControl = nullptr; // a dying control hears of nothing
    if (fParent)
        fParent->RemoveControl(this);
}

TWinControl *TControl::WindowedSelf()
{
    return IsWindowed() ? static_cast<TWinControl *>(this) : fParent;
}

void TControl::SetParent(TWinControl *parent)
{
    if (parent == fParent)
        return;
    if (parent == this)
        throw rtl::EInvalidOperation(QStringLiteral("Un contrôle ne peut pas être son propre parent"));
    // RemoveControl clears fParent and InsertControl sets it. Between the two the control has no
    // parent, and a window has lost its handle.
    if (fParent)
        fParent->RemoveControl(this);
    if (parent)
        parent->InsertControl(this);
}

TWinControl *TControl::TopLevel() const
{
    const TControl *c = this;
    while (c->fParent)
        c = c->fParent;
    // A chain that ends in a graphic control has no top-level window, so the answer is null then.
    return c->IsWindowed() ? static_cast<TWinControl *>(const_cast<TControl *>(c)) : nullptr;
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    // The order matters: auto size proposes a size, the constraints limit it, and negative sizes
    // end at 0. The early return below compares these final values, which stops the circle that
    // aligning and size messages would otherwise run in.
    if (fAutoSize && !HasState(rtl::csLoading)) {
        int w = width, h = height;
        if (CanAutoSize(w, h)) {
            width = w;
            height = h;
        }
    }
    fConstraints.Apply(width, height);
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (left == fLeft && top == fTop && width == fWidth && height == fHeight)
        return;
    const bool sized = width != fWidth || height != fHeight;
    const bool moved = left != fLeft || top != fTop;
    // A graphic control has no surface of its own: the area it leaves must be repainted by the
    // parent, and is asked for while the old bounds still stand. The new area follows with
    // Invalidate at the end.
    if (!IsWindowed() && fParent && fVisible)
        fParent->InvalidateRect(BoundsRect());
    fLeft = left;
    fTop = top;
    fWidth = width;
    fHeight = height;
    // The anchors take the new distances as their starting point, unless the move came from
    // ApplyAnchors or an align pass, which set fAnchorMove.
    UpdateAnchorRules();
    BoundsChanged();
    // BoundsChanged has already updated the frame, so WM_SIZE carries the new client size.
    if (IsWindowed()) {
        if (moved)
            Perform(WM_MOVE, 0, MAKELPARAM(fLeft, fTop));
        if (sized)
            Perform(WM_SIZE, static_cast<TWinControl *>(this)->SizeKind(), MAKELPARAM(ClientWidth(), ClientHeight()));
    }
    RequestAlign();
    if (sized && !IsWindowed() && !HasState(rtl::csLoading))
        Resize(); // windows resize on WM_SIZE
    Invalidate();
}

TRect TControl::ClientRect() const
{
    return Rect(0, 0, fWidth, fHeight);
}

void TControl::SetClientSize(int width, int height)
{
    // What lies between the full size and the client area is kept: with a width of 204 and a
    // client width of 200, asking for 300 sets 304.
    const TRect r = ClientRect();
    SetBounds(fLeft, fTop, fWidth - r.Width() + width, fHeight - r.Height() + height);
}

TPoint TControl::ClientOrigin() const
{
    if (!fParent)
        return {fLeft, fTop};
    const TPoint p = fParent->ClientOrigin();
    return {p.X + fLeft, p.Y + fTop};
}

TPoint TControl::ClientToScreen(TPoint p) const
{
    const TPoint o = ClientOrigin();
    return {p.X + o.X, p.Y + o.Y};
}

TPoint TControl::ScreenToClient(TPoint p) const
{
    const TPoint o = ClientOrigin();
    return {p.X - o.X, p.Y - o.Y};
}

TPoint TControl::ClientToParent(TPoint p, const TWinControl *ancestor) const
{
    // Without an ancestor or a parent the point comes back unchanged. The way through screen
    // coordinates lets the ancestor be several levels up.
    if (!ancestor)
        ancestor = fParent;
    if (!ancestor)
        return p;
    return ancestor->ScreenToClient(ClientToScreen(p));
}

void TControl::SetAlign(TAlign align)
{
    if (align == fAlign)
        return;
    const TAlign old = fAlign;
    fAlign = align;
    // Aligned controls take the anchors that their side implies.
    static const TAnchors implied[] = {
        TAnchors(akLeft | akTop), TAnchors(akLeft | akTop | akRight), TAnchors(akLeft | akRight | akBottom),
        TAnchors(akLeft | akTop | akBottom), TAnchors(akRight | akTop | akBottom),
        TAnchors(akLeft | akTop | akRight | akBottom), TAnchors(akLeft | akTop)};
    // Anchors chosen by hand survive a change from one alignment to another; only those that still
    // match the old side are replaced. Leaving alNone always replaces them. The table is indexed
    // by the value of TAlign, so its order has to follow that type's.
    if (old == alNone || fAnchors == implied[old])
        fAnchors = implied[align];
    RequestAlign();
}

void TControl::SetAnchors(TAnchors anchors)
{
    if (Change(fAnchors, anchors))
        UpdateAnchorRules();
}

void TControl::SetAlignWithMargins(bool v)
{
    if (Change(fAlignWithMargins, v))
        RequestAlign();
}

void TControl::SetAutoSize(bool v)
{
    if (Change(fAutoSize, v) && v)
        AdjustSize();
}

void TControl::AdjustSize()
{
    if (!fAutoSize || HasState(rtl::csLoading))
        return;
    int w = fWidth, h = fHeight;
    if (CanAutoSize(w, h))
        SetBounds(fLeft, fTop, w, h);
}

bool TControl::CanAutoSize(int &, int &)
{
    return false;
}

void TControl::UpdateAnchorRules()
{
    // During an anchored move or an align pass the old rules stay, so that repeated resizing of
    // the parent is computed from the original layout and rounding does not add up.
    if (fAnchorMove || HasState(rtl::csLoading))
        return;
    fAnchorRules = {};
    // Anchored left and top needs no correction when the parent resizes; the rules then stay
    // invalid and ApplyAnchors returns at once.
    if (fAnchors == AnchorsLeftTop() || !fParent)
        return;
    const TRect pr = fParent->ClientRect();
    fAnchorRules.valid = pr.Width() > 0 || pr.Height() > 0;
    fAnchorRules.parentWidth = pr.Width();
    fAnchorRules.parentHeight = pr.Height();
    fAnchorRules.left = fLeft;
    fAnchorRules.top = fTop;
    fAnchorRules.width = fWidth;
    fAnchorRules.height = fHeight;
    fAnchorRules.right = pr.Width() - (fLeft + fWidth);
    fAnchorRules.bottom = pr.Height() - (fTop + fHeight);
}

void TControl::ApplyAnchors(int parentWidth, int parentHeight)
{
    if (!fAnchorRules.valid)
        return;
    const AnchorRules &r = fAnchorRules;
    int left = fLeft, top = fTop, width = fWidth, height = fHeight;
    // Take a parent width of 200 and a control at left 150 with width 40, so 10 remain on the
    // right. When the parent grows to 300, the right anchor alone gives left 300 - 10 - 40 = 250;
    // left and right together give width 300 - 10 - 150 = 140.
    if (fAnchors & akRight) {
        if (fAnchors & akLeft)
            width = parentWidth - r.right - left;
        else
            left = parentWidth - r.right - width;
    } else if (!(fAnchors & akLeft) && r.parentWidth > 0) {
        // Without either anchor the centre keeps its relative place. In the same example the
        // centre 150 + 20 = 170 of 200 becomes 255 of 300, so left is 255 - 20 = 235.
        left = MulDiv(r.left + r.width / 2, parentWidth, r.parentWidth) - width / 2;
    }
    if (fAnchors & akBottom) {
        if (fAnchors & akTop)
            height = parentHeight - r.bottom - top;
        else
            top = parentHeight - r.bottom - height;
    } else if (!(fAnchors & akTop) && r.parentHeight > 0) {
        top = MulDiv(r.top + r.height / 2, parentHeight, r.parentHeight) - height / 2;
    }
    // Set so that SetBounds leaves the anchor rules alone. It must be reset on an exception too,
    // or the control would record no new distances from then on.
    fAnchorMove = true;
    try {
        SetBounds(left, top, width, height);
    } catch (...) {
        fAnchorMove = false;
        throw;
    }
    fAnchorMove = false;
}

void TControl::RequestAlign()
{
    if (fParent)
        fParent->AlignControl(this);
}

bool TControl::Showing() const
{
    for (const TControl *c = this; c; c = c->fParent)
        if (!c->fVisible)
            return false;
    return true;
}

void TControl::SetVisible(bool v)
{
    if (v == fVisible)
        return;
    // Called while fVisible still has its old value: a window that is about to hide uses this to
    // give up the focus.
    VisibleChanging();
    // The control's own InvalidateRect ignores hidden controls, so the parent is asked directly,
    // which works for both showing and hiding.
    if (!IsWindowed() && fParent)
        fParent->InvalidateRect(BoundsRect());
    fVisible = v;
    Perform(CM_VISIBLECHANGED, v ? 1 : 0);
    RequestAlign();
}

void TControl::Show()
{
    SetVisible(true);
    // SetVisible returns early for a window already marked visible, though it may have no handle
    // yet. A parentless window gets its handle here.
    if (IsWindowed() && !fParent)
        static_cast<TWinControl *>(this)->UpdateShowing();
}

void TControl::SetEnabled(bool v)
{
    if (Change(fEnabled, v))
        Perform(CM_ENABLEDCHANGED);
}

bool TControl::IsEnabledChain() const
{
    for (const TControl *c = this; c; c = c->fParent)
        if (!c->fEnabled)
            return false;
    return true;
}

void TControl::SetText(const QString &v)
{
    if (Change(fText, v))
        Perform(CM_TEXTCHANGED);
}

void TControl::SetShowHint(bool v)
{
    // Setting the value it already has still matters while it follows the parent: it turns the
    // following off. SetColor works the same way.
    if (v == fShowHint && !fParentShowHint)
        return;
    fShowHint = v;
    fParentShowHint = false;
    Perform(CM_SHOWHINTCHANGED);
}

void TControl::SetParentShowHint(bool v)
{
    if (Change(fParentShowHint, v) && v && fParent)
        Perform(CM_PARENTSHOWHINTCHANGED);
}

void TControl::SetCursor(TCursor cursor)
{
    if (Change(fCursor, cursor))
        Perform(CM_CURSORCHANGED);
}

void TControl::SetColor(TColor color)
{
    if (color == fColor && !fParentColor)
        return;
    fColor = color;
    fParentColor = false;
    Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool v)
{
    if (Change(fParentColor, v) && v)
        ParentColorChanged();
}

void TControl::SetParentFont(bool v)
{
    if (Change(fParentFont, v) && v)
        ParentFontChanged();
}

void TControl::FontChanged()
{
    // A change that the program makes to this font ends following the parent's. fFontFromParent
    // marks the changes that come from the parent or from a new dpi, which must not end it.
    if (!fFontFromParent)
        fParentFont = false;
    Perform(CM_FONTCHANGED);
}

void TControl::ParentFontChanged()
{
    if (!fParentFont || !fParent)
        return;
    // Assign calls FontChanged through the font's OnChange, so the flag has to be up during the
    // copy and down again even if it throws.
    fFontFromParent = true;
    try {
        fFont.Assign(fParent->Font());
    } catch (...) {
        fFontFromParent = false;
        throw;
    }
    fFontFromParent = false;
}

void TControl::ParentColorChanged()
{
    if (!fParentColor || !fParent)
        return;
    // The comparison ends the cascade early: children hear of a colour change only when this
    // colour changed.
    if (fColor != fParent->Color()) {
        fColor = fParent->Color();
        Perform(CM_COLORCHANGED);
    }
}

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Calls WindowProc directly, without a handle or a queue, so it also works for graphic
    // controls and for windows not yet created. Exceptions reach the caller, unlike with
    // MainWndProc.
    TMessage m{msg, wParam, lParam, 0};
    WindowProc(m);
    return m.Result;
}

void TControl::WndProc(TMessage &m)
{
    // At design time the form's designer sees the message first and may keep it from the control.
    if (HasState(rtl::csDesigning))
        if (TWinControl *form = GetParentFormWindow(this))
            if (IDesigner *designer = form->Designer(); designer && designer->IsDesignMsg(this, m))
                return;
    if (m.Msg >= WM_MOUSEFIRST && m.Msg <= WM_MOUSELAST) {
        if (!fControlStyle.testFlag(csDoubleClicks)) {
            // In Windows' numbering each of these double-click messages is 2 above its button-down
            // message, so one offset serves all three: 0x206 for the right button becomes 0x204.
            // The control then sees two ordinary presses.
            if (m.Msg == WM_LBUTTONDBLCLK || m.Msg == WM_RBUTTONDBLCLK || m.Msg == WM_MBUTTONDBLCLK)
                m.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
        }
        switch (m.Msg) {
        case WM_MOUSEMOVE:
            HintMouseMessage(this, m);
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            CancelHintOnInput();
            fControlState |= csLButtonDown;
            break;
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            CancelHintOnInput();
            break;
        case WM_LBUTTONUP:
            fControlState &= ~TControlState(csLButtonDown);
            break;
        }
    }
    Dispatch(m);
}

void TControl::Dispatch(TMessage &m)
{
    switch (m.Msg) {
    case WM_LBUTTONDOWN: HandleButtonDown(m, mbLeft, false); return;
    case WM_RBUTTONDOWN: HandleButtonDown(m, mbRight, false); return;
    case WM_MBUTTONDOWN: HandleButtonDown(m, mbMiddle, false); return;
    case WM_LBUTTONDBLCLK: HandleButtonDown(m, mbLeft, true); return;
    case WM_RBUTTONDBLCLK: HandleButtonDown(m, mbRight, true); return;
    case WM_MBUTTONDBLCLK: HandleButtonDown(m, mbMiddle, true); return;
    case WM_LBUTTONUP: HandleButtonUp(m, mbLeft); return;
    case WM_RBUTTONUP: HandleButtonUp(m, mbRight); return;
    case WM_MBUTTONUP: HandleButtonUp(m, mbMiddle); return;
    case WM_MOUSEMOVE: {
        if (!fControlStyle.testFlag(csNoStdEvents)) {
            const TPoint p = PointFromLParam(m.LParam);
            MouseMove(KeysToShiftState(m.WParam), p.X, p.Y);
        }
        return;
    }
    case WM_MOUSEWHEEL:
        m.Result = Perform(CM_MOUSEWHEEL, m.WParam, m.LParam);
        return;
    case CM_MOUSEWHEEL: {
        const TShiftState shift = KeysToShiftState(LOWORD(m.WParam));
        // The high word is signed: 0xFF88 is -120, one notch towards the user. A turn that no
        // handler takes goes to the parent with the same parameters, up to the top window.
        const int delta = std::int16_t(HIWORD(m.WParam));
        if (DoMouseWheel(shift, delta, PointFromLParam(m.LParam)))
            m.Result = 1;
        else if (fParent)
            m.Result = fParent->Perform(CM_MOUSEWHEEL, m.WParam, m.LParam);
        return;
    }
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
        // Parents hear of it with the child in LParam; the control itself with 0.
        if (fParent)
            fParent->Perform(m.Msg, 0, m.LParam ? m.LParam : LPARAM(this));
        // Just the control that the mouse itself entered or left runs MouseEnter or MouseLeave;
        // for the parents, a non-zero LParam marks the message as passed up.
        if (m.LParam == 0) {
            if (m.Msg == CM_MOUSEENTER)
                MouseEnter();
            else
                MouseLeave();
        }
        return;
    case CM_HITTEST:
        m.Result = HTCLIENT;
        return;
    case CM_ENABLEDCHANGED:
    case CM_COLORCHANGED:
    case CM_TEXTCHANGED:
        Invalidate();
        return;
    case CM_FONTCHANGED:
        Invalidate();
        AdjustSize();
        return;
    case CM_VISIBLECHANGED:
        return;
    case CM_PARENTFONTCHANGED:
        ParentFontChanged();
        return;
    case CM_PARENTCOLORCHANGED:
        ParentColorChanged();
        return;
    case CM_PARENTSHOWHINTCHANGED:
        if (fParentShowHint && fParent && fShowHint != fParent->ShowHint()) {
            fShowHint = fParent->ShowHint();
            Perform(CM_SHOWHINTCHANGED);
        }
        return;
    default:
        DefaultHandler(m);
    }
}

void TControl::DefaultHandler(TMessage &m)
{
    m.Result = 0;
}

void TControl::HandleButtonDown(TMessage &m, TMouseButton button, bool dbl)
{
    // Open menus close and active modes of the windows up the chain end before this control reacts
    // to the press.
    ClosePopupMenus(this);
    SendCancelMode(this);
    if (button == mbLeft) {
        if (fControlStyle.testFlag(csCaptureMouse))
            SetMouseCapture(true);
        // Only a single press arms the click. The release after a double click gives no second
        // Click, because csClicked was not set again.
        if (!dbl && fControlStyle.testFlag(csClickEvents))
            fControlState |= csClicked;
        if (dbl && fControlStyle.testFlag(csClickEvents))
            DblClick();
    }
    DoMouseDown(m, button, dbl ? TShiftState(ssDouble) : TShiftState());
}

void TControl::HandleButtonUp(TMessage &m, TMouseButton button)
{
    if (button == mbLeft) {
        // The capture goes first and csClicked is cleared before Click, so a handler that opens a
        // window or runs messages starts from a released mouse.
        if (fControlStyle.testFlag(csCaptureMouse))
            SetMouseCapture(false);
        if (fControlState.testFlag(csClicked)) {
            fControlState &= ~TControlState(csClicked);
            // Releasing outside the control cancels the click. With the mouse captured the release
            // still arrives here, with coordinates that can be negative or beyond the size.
            if (ClientRect().Contains(PointFromLParam(m.LParam)))
                Click();
        }
    }
    DoMouseUp(m, button);
    if (button == mbRight && fPopupMenu && fPopupMenu->AutoPopup() && ClientRect().Contains(PointFromLParam(m.LParam))) {
        // the context menu opens where the button went up
        const TPoint at = ClientToScreen(PointFromLParam(m.LParam));
        fPopupMenu->SetPopupComponent(this);
        fPopupMenu->Popup(at.X, at.Y);
    }
}

void TControl::DoMouseDown(TMessage &m, TMouseButton button, TShiftState extra)
{
    if (fControlStyle.testFlag(csNoStdEvents))
        return;
    const TPoint p = PointFromLParam(m.LParam);
    MouseDown(button, KeysToShiftState(m.WParam) | extra, p.X, p.Y);
}

void TControl::DoMouseUp(TMessage &m, TMouseButton button)
{
    if (fControlStyle.testFlag(csNoStdEvents))
        return;
    const TPoint p = PointFromLParam(m.LParam);
    MouseUp(button, KeysToShiftState(m.WParam), p.X, p.Y);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y)
{
    if (OnMouseMove)
        OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
}

bool TControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos)
{
    bool handled = false;
    if (OnMouseWheel)
        OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
    return handled;
}

void TControl::Click()
{
    // An OnClick handler replaces the linked action; the action runs only when there is no
    // handler.
    if (OnClick)
        OnClick(this);
    else if (fActionLink)
        fActionLink->Execute();
}

TBasicAction *TControl::Action() const
{
    return fActionLink ? fActionLink->Action() : nullptr;
}

void TControl::SetAction(TBasicAction *action)
{
    if (!action) {
        fActionLink.reset();
        return;
    }
    if (!fActionLink)
        fActionLink = CreateActionLink();
    fActionLink->SetAction(action);
    // Later changes of the action overwrite the control's properties unconditionally, while the
    // first copy during loading spares those that already differ from their defaults.
    fActionLink->OnChange = [this](TBasicAction *sender) {
        if (sender)
            ActionChange(sender, false);
    };
    ActionChange(action, HasState(rtl::csLoading));
}

void TControl::SetPopupMenu(TPopupMenu *menu)
{
    if (menu == fPopupMenu)
        return;
    // Registering for the menu's destruction lets Notification clear the pointer; otherwise a
    // freed menu would be used at the next right click.
    if (fPopupMenu)
        fPopupMenu->RemoveFreeNotification(this);
    fPopupMenu = menu;
    if (fPopupMenu)
        fPopupMenu->FreeNotification(this);
}

void TControl::Notification(rtl::TComponent *component, rtl::TOperation operation)
{
    rtl::TComponent::Notification(component, operation);
    if (operation == rtl::opRemove && component && component == fPopupMenu)
        fPopupMenu = nullptr;
}

std::unique_ptr<TControlActionLink> TControl::CreateActionLink()
{
    return std::make_unique<TControlActionLink>(this);
}

void TControl::ActionChange(TBasicAction *sender, bool checkDefaults)
{
    auto *action = dynamic_cast<TCustomAction *>(sender);
    if (!action)
        return;
    // With checkDefaults, a property that differs from its default is taken as set on purpose and
    // kept. A caption counts as default when it is empty or equals the control's name.
    if (!checkDefaults || Caption().isEmpty() || Caption() == Name())
        SetCaption(action->Caption());
    if (!checkDefaults || Enabled())
        SetEnabled(action->Enabled());
    if (!checkDefaults || Hint().isEmpty())
        SetHint(action->Hint());
    if (!checkDefaults || Visible())
        SetVisible(action->Visible());
}

void TControl::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TControl::SendCancelMode(TControl *sender)
{
    for (TControl *c = this; c; c = c->Parent())
        if (c->IsWindowed())
            static_cast<TWinControl *>(c)->CancelActiveMode(sender);
}

bool TControl::MouseCapture() const
{
    return gCaptureControl == this;
}

void TControl::SetMouseCapture(bool v)
{
    // Releasing does nothing while another control holds the capture, so a control cannot take it
    // away from its present holder that way.
    if (v == MouseCapture())
        return;
    SetCaptureControl(v ? this : nullptr);
}

void TControl::Invalidate()
{
    InvalidateRect(ClientRect());
}

void TControl::InvalidateRect(const TRect &r)
{
    // Shifts the area into the parent's coordinates and cuts it to the control. At 10, 20 with
    // size 30 x 30, the area 5, 5 to 50, 10 becomes 15, 25 to 40, 30.
    if (fParent && fVisible)
        fParent->InvalidateRect(r.Offsetted(fLeft, fTop).Intersected(BoundsRect()));
}

void TControl::Update()
{
    if (fParent)
        fParent->Update();
}

void TControl::Repaint()
{
    Invalidate();
    Update();
}

void TControl::BringToFront()
{
    if (!fParent) {
        if (IsWindowed())
            static_cast<TWinControl *>(this)->PlatformWindow()->Raise();
        return;
    }
    // The end of fControls is the front: ControlAtPos searches from there, and PaintControls
    // paints it last.
    auto &list = fParent->fControls;
    list.removeOne(this);
    list.append(this);
    if (IsWindowed()) {
        static_cast<TWinControl *>(this)->PlatformWindow()->Raise();
    }
    Invalidate();
}

void TControl::SendToBack()
{
    if (!fParent)
        return;
    auto &list = fParent->fControls;
    list.removeOne(this);
    list.prepend(this);
    if (IsWindowed()) {
        static_cast<TWinControl *>(this)->PlatformWindow()->Lower();
    }
    Invalidate();
}

void TControl::ChangeScale(int m, int d, bool isDpiChange)
{
    if (m == d)
        return;
    // Margins, limits and font come before the bounds, so that ScaleBounds is checked against
    // limits already scaled.
    fMargins.ChangeScale(m, d);
    fConstraints.ChangeScale(m, d);
    if (!fParentFont) {
        fFont.SetHeight(Scale(fFont.Height(), m, d));
    }
    // For a change of dpi, m is the new dpi and d the old one, not just a ratio: m is stored as
    // the control's dpi. The flag around the font keeps ParentFont from being cleared.
    if (isDpiChange) {
        fCurrentPPI = m;
        fFontFromParent = true;
        fFont.SetPixelsPerInch(m);
        fFontFromParent = false;
    }
    ScaleBounds(m, d);
}

void TControl::SetCurrentPPI(int ppi)
{
    if (ppi <= 0 || ppi == fCurrentPPI)
        return;
    fCurrentPPI = ppi;
    fFontFromParent = true;
    try {
        // The height is in pixels and has to grow with the dpi: -12 at 96 becomes -18 at 144. A
        // font that follows the parent's gets its height from there.
        if (!fParentFont && fFont.PixelsPerInch() != ppi)
            fFont.SetHeight(MulDiv(fFont.Height(), ppi, fFont.PixelsPerInch()));
        fFont.SetPixelsPerInch(ppi);
    } catch (...) {
        fFontFromParent = false;
        throw;
    }
    fFontFromParent = false;
    if (IsWindowed())
        for (TControl *c : QList<TControl *>(static_cast<TWinControl *>(this)->fControls))
            c->SetCurrentPPI(ppi);
}

void TControl::ScaleBounds(int m, int d)
{
    const int left = Scale(fLeft, m, d);
    const int top = Scale(fTop, m, d);
    // Scales the right edge and subtracts, instead of scaling the width: two controls that meet at
    // one position still meet afterwards, whatever the rounding.
    const int width = Scale(fLeft + fWidth, m, d) - left;
    const int height = Scale(fTop + fHeight, m, d) - top;
    SetBounds(left, top, width, height);
    UpdateAnchorRules();
}

void TControl::Loaded()
{
    rtl::TComponent::Loaded();
    if (fParent && fParentFont)
        ParentFontChanged();
    if (fParent && fParentColor)
        ParentColorChanged();
    // During loading, SetBounds recorded no anchor distances and AdjustSize did nothing; both are
    // made up for here.
    UpdateAnchorRules();
    AdjustSize();
    RequestAlign();
}

// --- TGraphicControl -----------------------------------------------------------------------

TGraphicControl::TGraphicControl(rtl::TComponent *owner)
    : TControl(owner), fCanvas(std::make_unique<TControlCanvas>(this))
{
}

TGraphicControl::~TGraphicControl() = default;

TCanvas &TGraphicControl::Canvas()
{
    return *fCanvas;
}

void TGraphicControl::Dispatch(TMessage &m)
{
    if (m.Msg == WM_PAINT) {
        PaintOnCanvas(*fCanvas, reinterpret_cast<HDC>(m.WParam), [this] { Paint(); });
        return;
    }
    TControl::Dispatch(m);
}

// --- TWinControl ---------------------------------------------------------------------------

TWinControl::TWinControl(rtl::TComponent *owner)
    : TControl(owner), fTarget(std::make_unique<TWindowTarget>(this)), fWindow(WindowSystem().CreateWindow(this))
{
    fPadding.OnChange = [this] { Realign(); };
    // Gives the window its frame before a handle exists, so the client size can be used while the
    // form is still being built.
    UpdateFrame();
}

TWinControl::~TWinControl()
{
    // The base destructor takes the control out of its parent, but runs when the window part is
    // already gone; the tab list holds window pointers and has to lose this one first.
    if (fParent)
        fParent->fTabList.removeOne(this);
    // Children go with their parent, as the VCL frees them.
    while (!fControls.isEmpty()) {
        // Each child is taken out before it is deleted, so the loop advances and the child's
        // destructor finds no parent to call.
        TControl *c = fControls.last();
        RemoveControl(c);
        delete c;
    }
    // The handle goes before the platform window and the target, since DestroyHandle uses both.
    DestroyHandle();
    fWindow.reset();
    fTarget.reset();
}

bool TWinControl::ContainsControl(const TControl *c) const
{
    for (; c; c = c->Parent())
        if (c == this)
            return true;
    return false;
}

void TWinControl::InsertControl(TControl *c)
{
    // The child is linked in first, then takes dpi, font, colour and hint setting from this
    // window, and only then is shown and aligned. Its size and looks are thus settled before it
    // appears.
    Perform(CM_CONTROLLISTCHANGING, WPARAM(c), 1);
    fControls.append(c);
    c->fParent = this;
    if (c->IsWindowed()) {
        auto *w = static_cast<TWinControl *>(c);
        fTabList.append(w);
        w->fWindow->SetParentWindow(fWindow.get());
        w->BoundsChanged();
    }
    // A control made after its parent scaled is laid out in the parent's pixels: it takes
    // the parent's DPI, so that point sizes set on it are not taken at another.
    c->SetCurrentPPI(fCurrentPPI);
    c->ParentFontChanged();
    c->ParentColorChanged();
    if (c->fParentShowHint)
        c->Perform(CM_PARENTSHOWHINTCHANGED);
    c->UpdateAnchorRules();
    Perform(CM_CONTROLCHANGE, WPARAM(c), 1);
    Perform(CM_CONTROLLISTCHANGE, WPARAM(c), 1);
    if (c->IsWindowed())
        static_cast<TWinControl *>(c)->UpdateShowing();
    else
        c->Invalidate();
    AlignControl(c);
}

void TWinControl::RemoveControl(TControl *c)
{
    Perform(CM_CONTROLLISTCHANGING, WPARAM(c), 0);
    // Invalidated while the bounds and the link still stand; afterwards nobody would know which
    // area to repaint.
    if (!c->IsWindowed())
        InvalidateRect(c->BoundsRect());
    if (c->IsWindowed()) {
        auto *w = static_cast<TWinControl *>(c);
        // The focus leaves while the window still has its handle, because Focused answers false
        // without one.
        if (w->Focused())
            if (TWinControl *form = GetParentFormWindow(this))
                form->SetFocusedControl(nullptr);
        fTabList.removeOne(w);
        // A removed window loses its handle, and so do its windowed children; UpdateShowing makes
        // a new one when it is visible under a parent with a handle.
        w->DestroyHandle();
        w->fWindow->SetParentWindow(nullptr);
        w->fWindow->SetVisible(false);
    }
    fControls.removeOne(c);
    c->fParent = nullptr;
    Perform(CM_CONTROLCHANGE, WPARAM(c), 0);
    Perform(CM_CONTROLLISTCHANGE, WPARAM(c), 0);
    if (!HasState(rtl::csDestroying))
        Realign();
}

void TWinControl::SetParent(TWinControl *parent)
{
    TControl::SetParent(parent);
    if (!parent)
        BoundsChanged();
}

TControl *TWinControl::ControlAtPos(TPoint p, bool allowDisabled, bool allowWinControls) const
{
    auto hits = [&](TControl *c) {
        // Hidden controls never match. A control may also refuse a point inside its bounds by
        // answering 0 to CM_HITTEST, whose point is in its own coordinates; the search then goes
        // on behind it.
        if (!c->Visible() || !(allowDisabled || c->Enabled()) || !c->BoundsRect().Contains(p))
            return false;
        return c->Perform(CM_HITTEST, 0, PointToLParam({p.X - c->Left(), p.Y - c->Top()})) != 0;
    };
    // Windowed children lie above graphic ones, so they are searched first; in both groups the
    // last in the list is the front one.
    if (allowWinControls)
        for (qsizetype i = fControls.size() - 1; i >= 0; --i)
            if (fControls[i]->IsWindowed() && hits(fControls[i]))
                return fControls[i];
    for (qsizetype i = fControls.size() - 1; i >= 0; --i)
        if (!fControls[i]->IsWindowed() && hits(fControls[i]))
            return fControls[i];
    return nullptr;
}

void TWinControl::Broadcast(TMessage &m)
{
    // A non-zero result ends the round: that child has dealt with the message. The loop reads the
    // size anew each time, so a handler may shorten the list.
    for (qsizetype i = 0; i < fControls.size(); ++i) {
        fControls[i]->WindowProc(m);
        if (m.Result != 0)
            return;
    }
}

void TWinControl::NotifyControls(UINT msg)
{
    TMessage m{msg, 0, 0, 0};
    // Unlike Broadcast, this goes on to the next child whatever the last one answered, over a copy
    // of the list.
    const QList<TControl *> children = fControls;
    for (TControl *c : children)
        c->WindowProc(m);
}

// --- window life cycle

HWND TWinControl::Handle()
{
    HandleNeeded();
    return HandleIfAllocated();
}

bool TWinControl::HandleAllocated() const
{
    return fTarget && fTarget->HandleAllocated();
}

HWND TWinControl::HandleIfAllocated() const
{
    return fTarget ? fTarget->HandleIfAllocated() : 0;
}

void TWinControl::HandleNeeded()
{
    if (HandleAllocated())
        return;
    // Parents come first: CreateParams stores the parent's handle, which has to exist by then.
    if (fParent)
        fParent->HandleNeeded();
    CreateHandle();
}

void TWinControl::CreateHandle()
{
    if (HandleAllocated())
        return;
    fControlState |= csCreating;
    try {
        CreateWnd();
    } catch (...) {
        fControlState &= ~TControlState(csCreating);
        throw;
    }
    fControlState &= ~TControlState(csCreating);
    // Visible children that waited for this handle get theirs now. The window itself is shown
    // last, so it appears with its children in place.
    for (TControl *c : QList<TControl *>(fControls))
        if (c->IsWindowed())
            static_cast<TWinControl *>(c)->UpdateShowing();
    fWindow->SetVisible(fVisible);
}

void TWinControl::CreateParams(TCreateParams &params)
{
    params = {};
    params.Caption = Text();
    params.Style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    if (fTabStop)
        params.Style |= WS_TABSTOP;
    if (!fEnabled)
        params.Style |= WS_DISABLED;
    if (fParent)
        params.WndParent = fParent->HandleIfAllocated();
    else
        params.Style = WS_POPUP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    params.X = Left();
    params.Y = Top();
    params.Width = Width();
    params.Height = Height();
    params.ClassStyle = CS_VREDRAW | CS_HREDRAW;
    if (ControlStyle().testFlag(csDoubleClicks))
        params.ClassStyle |= CS_DBLCLKS;
}

void TWinControl::CreateWnd()
{
    // RecreateWnd also comes here with the handle still allocated; the map entry and the handle
    // are then kept.
    if (!fTarget->HandleAllocated()) {
        gHandles[fTarget->AllocateHandle()] = this;
        fWindow->HandleChanged();
    }
    // Read before CreateParams, which starts from an empty record and would lose the bars that
    // ShowScrollBar has shown since.
    const bool hadV = fVScroll.Visible, hadH = fHScroll.Visible;
    CreateParams(fParams);
    // Bars a window was made with; bars shown later keep their style bit.
    if (hadV)
        fParams.Style |= WS_VSCROLL;
    if (hadH)
        fParams.Style |= WS_HSCROLL;
    fVScroll.Visible = fParams.Style & WS_VSCROLL;
    fHScroll.Visible = fParams.Style & WS_HSCROLL;
    ApplyTopLevelStyle();
    fWindow->SetTitle(fParams.Caption);
    fWindow->SetEnabled(fEnabled);
    fWindow->SetAcceptFiles(fParams.ExStyle & WS_EX_ACCEPTFILES);
    UpdateFrame();
    fWindow->SyncScrollBar(SB_HORZ);
    fWindow->SyncScrollBar(SB_VERT);
}

void TWinControl::DestroyWnd()
{
}

void TWinControl::ApplyTopLevelStyle()
{
    if (fParent)
        return;
    TWinControl *owner = FindControl(fParams.WndParent);
    fWindow->SetTopLevelStyle(fParams.Style, fParams.ExStyle, owner && owner != this ? owner->PlatformWindow() : nullptr);
}

void TWinControl::SetWindowStyles(DWORD style, DWORD exStyle)
{
    // Visibility and the enabled state belong to the control's own properties: the two bits are
    // dropped here, and GetWindowLong adds them from those properties.
    fParams.Style = style & ~(WS_VISIBLE | WS_DISABLED);
    fParams.ExStyle = exStyle;
    if (!HandleAllocated())
        return;
    ApplyTopLevelStyle();
    fWindow->SetAcceptFiles(fParams.ExStyle & WS_EX_ACCEPTFILES);
    const TRect before = fClientInWindow;
    UpdateFrame();
    fWindow->InvalidateFrame();
    if (before.Width() != fClientInWindow.Width() || before.Height() != fClientInWindow.Height())
        Perform(WM_SIZE, SizeKind(), MAKELPARAM(ClientWidth(), ClientHeight()));
}

void TWinControl::DestroyHandle()
{
    if (!HandleAllocated())
        return;
    fControlState |= csDestroyingHandle;
    // Handles go from the inside out. The platform objects stay, so a handle can be made again
    // later.
    for (TControl *c : QList<TControl *>(fControls))
        if (c->IsWindowed())
            static_cast<TWinControl *>(c)->DestroyHandle();
    try {
        // An exception in DestroyWnd is reported and not passed on, so that the capture, the focus
        // and the map are still cleared below.
        DestroyWnd();
    } catch (...) {
        rtl::HandleCurrentException();
    }
    // Covers a graphic child that holds the capture too. Cleared directly, without
    // WM_CAPTURECHANGED, since the window that would hear of it is going.
    if (gCaptureControl && ContainsControl(gCaptureControl))
        gCaptureControl = nullptr;
    if (gFocus == this)
        gFocus = nullptr;
    // The caret dies with its window.
    if (CaretWindow() != 0 && CaretWindow() == fTarget->HandleIfAllocated())
        DestroyCaret();
    // The map entry has to go while the target still knows the handle that is its key.
    gHandles.erase(fTarget->HandleIfAllocated());
    fTarget->DestroyHandle();
    fWindow->HandleChanged();
    fWindow->SetVisible(false);
    fControlState &= ~TControlState(csDestroyingHandle);
}

void TWinControl::RecreateWnd()
{
    if (!HandleAllocated())
        return;
    // Same widgets, same handle: timers, capture and children survive.
    fControlState |= csRecreating;
    try {
        // With both bars reset, CreateWnd takes them from the styles of CreateParams alone instead
        // of keeping those shown now.
        fVScroll.Visible = false;
        fHScroll.Visible = false;
        CreateWnd();
    } catch (...) {
        fControlState &= ~TControlState(csRecreating);
        throw;
    }
    fControlState &= ~TControlState(csRecreating);
    fWindow->SetVisible(fVisible);
    Invalidate();
}

void TWinControl::UpdateShowing()
{
    // A handle is made only for a visible window that is top-level or whose parent has one; others
    // wait for the parent's CreateHandle or a call to Handle.
    if (fVisible && (!fParent || fParent->HandleAllocated()))
        HandleNeeded();
    if (HandleAllocated())
        fWindow->SetVisible(fVisible);
}

void TWinControl::VisibleChanging()
{
    if (fVisible && Focused())
        if (TWinControl *form = GetParentFormWindow(this))
            if (form != this)
                form->SetFocusedControl(nullptr);
}

// --- geometry

TRect TWinControl::ClientRect() const
{
    return Rect(0, 0, fClientInWindow.Width(), fClientInWindow.Height());
}

TPoint TWinControl::ClientOrigin() const
{
    // The frame is added on every level, since a child's position counts from its parent's client
    // area, not from the parent's outer corner.
    TPoint p = fParent ? fParent->ClientOrigin() : TPoint{0, 0};
    return {p.X + Left() + fClientInWindow.Left, p.Y + Top() + fClientInWindow.Top};
}

void TWinControl::SetClientSize(int width, int height)
{
    SetBounds(Left(), Top(), Width() - fClientInWindow.Width() + width, Height() - fClientInWindow.Height() + height);
}

void TWinControl::UpdateFrame()
{
    if (!HandleAllocated() && fWindow) {
        // The frame a window will get: its styles are known before it exists.
        CreateParams(fParams);
        fVScroll.Visible = fParams.Style & WS_VSCROLL;
        fHScroll.Visible = fParams.Style & WS_HSCROLL;
    }
    NCCALCSIZE_PARAMS params;
    // The message gets the window's bounds in the parent's coordinates and shrinks them to the
    // client area; the result is then moved so that it counts from the window's corner. Bounds
    // 100, 50 to 300, 150 with an edge of 2 give 102, 52 to 298, 148 and so 2, 2 to 198, 98.
    params.rgrc[0] = BoundsRect();
    params.rgrc[1] = params.rgrc[0];
    params.rgrc[2] = params.rgrc[0];
    Perform(WM_NCCALCSIZE, 0, LPARAM(&params));
    TRect c = params.rgrc[0].Offsetted(-Left(), -Top());
    c.Right = std::max(c.Right, c.Left);
    c.Bottom = std::max(c.Bottom, c.Top);
    fClientInWindow = c;
    if (fWindow)
        fWindow->SetGeometry(BoundsRect(), fClientInWindow);
}

void TWinControl::BoundsChanged()
{
    const TRect before = fClientInWindow;
    UpdateFrame();
    if (before.Width() != fClientInWindow.Width() || before.Height() != fClientInWindow.Height())
        Realign();
}

void TWinControl::SetParentBackground(bool v)
{
    if (v == ParentBackground())
        return;
    SetControlStyle(v ? ControlStyle() | csParentBackground : ControlStyle() & ~TControlStyle(csParentBackground));
    Perform(CM_PARENTBACKGROUNDCHANGED, v ? 1 : 0);
    Invalidate();
}

void TWinControl::SetBorderWidth(int v)
{
    if (v == fBorderWidth)
        return;
    fBorderWidth = v;
    UpdateFrame();
    Realign();
    Perform(CM_BORDERCHANGED);
}

void TWinControl::AdjustClientRect(TRect &rect)
{
    rect = ClientRect();
}

void TWinControl::EnableAlign()
{
    // A request made while aligning was off is not lost: it left csAlignmentNeeded, and the
    // outermost EnableAlign carries it out.
    if (fAlignLevel > 0 && --fAlignLevel == 0 && fControlState.testFlag(csAlignmentNeeded))
        Realign();
}

void TWinControl::Realign()
{
    AlignControl(nullptr);
}

void TWinControl::AlignControl(TControl *control)
{
    if (HasState(rtl::csDestroying))
        return;
    if (fAlignLevel != 0) {
        fControlState |= csAlignmentNeeded;
        return;
    }
    DisableAlign();
    try {
        TRect r = ClientRect();
        AlignControls(control, r);
    } catch (...) {
        fControlState &= ~TControlState(csAlignmentNeeded);
        --fAlignLevel;
        throw;
    }
    // Requests that the pass itself caused, through the SetBounds of the children, are dropped;
    // acting on them would start it over without end.
    fControlState &= ~TControlState(csAlignmentNeeded);
    --fAlignLevel;
    // Sizing to the contents comes after the pass, as it may change this window's bounds and so
    // start a new one.
    if (fAutoSize)
        AdjustSize();
}

void TWinControl::AlignControls(TControl *control, TRect &rect)
{
    // `rect` is the space still free, and each aligned control takes its strip from it. Top and
    // bottom go first and so span the full width, left and right share the height between them,
    // and client controls get what remains.
    AdjustClientRect(rect);
    rect.Left += fPadding.Left();
    rect.Top += fPadding.Top();
    rect.Right -= fPadding.Right();
    rect.Bottom -= fPadding.Bottom();
    const int parentWidth = ClientWidth();
    const int parentHeight = ClientHeight();

    // Tells whether a goes nearer to its edge than b. On equal positions a later child comes after
    // for top and left, but before for bottom and right, because those comparisons include
    // equality.
    auto before = [](TControl *a, TControl *b, TAlign align) {
        switch (align) {
        case alTop: return a->Top() < b->Top();
        case alBottom: return a->Top() + a->Height() >= b->Top() + b->Height();
        case alLeft: return a->Left() < b->Left();
        case alRight: return a->Left() + a->Width() >= b->Left() + b->Width();
        default: return false;
        }
    };

    auto doAlign = [&](TAlign align) {
        QList<TControl *> list;
        if (control && control->Align() == align && control->Visible())
            list.append(control);
        for (TControl *c : fControls) {
            if (c->Align() != align || !c->Visible() || c == control)
                continue;
            qsizetype j = 0;
            while (j < list.size() && !before(c, list[j], align))
                ++j;
            list.insert(j, c);
        }
        for (TControl *c : list) {
            if (align == alCustom)
                continue; // placed by overrides of AlignControls
            const bool withMargins = c->AlignWithMargins();
            const int ml = withMargins ? c->Margins().Left() : 0, mt = withMargins ? c->Margins().Top() : 0;
            const int mr = withMargins ? c->Margins().Right() : 0, mb = withMargins ? c->Margins().Bottom() : 0;
            int width = rect.Width() - ml - mr;
            int height = rect.Height() - mt - mb;
            // Across its strip a control keeps its own size, as it does when the margins leave
            // less than nothing; along the strip it fills the free space.
            if (width < 0 || align == alLeft || align == alRight)
                width = c->Width();
            if (height < 0 || align == alTop || align == alBottom)
                height = c->Height();
            int left = rect.Left + ml, top = rect.Top + mt;
            switch (align) {
            case alTop: rect.Top += height + mt + mb; break;
            // With rect.Bottom at 200, a height of 20 and margins of 3, the strip takes 26:
            // rect.Bottom becomes 174 and the control stands at top 177.
            case alBottom: rect.Bottom -= height + mt + mb; top = rect.Bottom + mt; break;
            case alLeft: rect.Left += width + ml + mr; break;
            case alRight: rect.Right -= width + ml + mr; left = rect.Right + ml; break;
            default: break;
            }
            c->fAnchorMove = true;
            try {
                c->SetBounds(left, top, width, height);
            } catch (...) {
                c->fAnchorMove = false;
                throw;
            }
            c->fAnchorMove = false;
            // A control that kept another size (constraints) gives the difference back.
            const int dw = width - c->Width(), dh = height - c->Height();
            switch (align) {
            // If a height of 20 was asked for and a minimum made it 30, dh is -10 and rect.Top
            // moves 10 further down.
            case alTop: rect.Top -= dh; break;
            case alBottom: rect.Bottom += dh; break;
            case alLeft: rect.Left -= dw; break;
            case alRight: rect.Right += dw; break;
            default: break;
            }
        }
    };
    doAlign(alTop);
    doAlign(alBottom);
    doAlign(alLeft);
    doAlign(alRight);
    doAlign(alClient);
    doAlign(alCustom);
    // Anchored controls without alignment come last and are measured against the whole client
    // area, not the space left over.
    for (TControl *c : QList<TControl *>(fControls))
        if (c->Align() == alNone && c->Anchors() != AnchorsLeftTop())
            c->ApplyAnchors(parentWidth, parentHeight);
    ControlsAligned();
}

bool TWinControl::CanAutoSize(int &newWidth, int &newHeight)
{
    bool any = false;
    TRect extents;
    // Finds the box around the visible children, margins included. Only its right and bottom are
    // used: the gap to the left and above stays part of the size.
    for (TControl *c : fControls) {
        if (!c->Visible())
            continue;
        TRect r = c->BoundsRect();
        if (c->AlignWithMargins())
            r = {r.Left - c->Margins().Left(), r.Top - c->Margins().Top(), r.Right + c->Margins().Right(),
                 r.Bottom + c->Margins().Bottom()};
        extents = any ? extents.United(r) : r;
        any = true;
    }
    if (!any)
        return false;
    TRect adjusted;
    AdjustClientRect(adjusted);
    // The part of the window not open to children: the frame plus what AdjustClientRect keeps
    // back. With a frame of 4 in all, nothing kept back, children reaching to 96 and no padding,
    // the new width is 100.
    const int frameW = Width() - ClientWidth() + (ClientWidth() - adjusted.Width());
    const int frameH = Height() - ClientHeight() + (ClientHeight() - adjusted.Height());
    newWidth = frameW + extents.Right + fPadding.Right();
    newHeight = frameH + extents.Bottom + fPadding.Bottom();
    return true;
}

void TWinControl::ChangeScale(int m, int d, bool isDpiChange)
{
    if (m == d)
        return;
    // Aligning waits until the children and this window are scaled; a pass in between would mix
    // old and new sizes.
    DisableAlign();
    try {
        for (TControl *c : QList<TControl *>(fControls))
            c->ChangeScale(m, d, isDpiChange);
        fPadding.ChangeScale(m, d);
        TControl::ChangeScale(m, d, isDpiChange);
        UpdateFrame();
        // The children were scaled before this window: their anchors keep the distances
        // they now have from the scaled edges.
        for (TControl *c : QList<TControl *>(fControls))
            c->UpdateAnchorRules();
    } catch (...) {
        EnableAlign();
        throw;
    }
    // Marks the work even if no child asked for it, so that the outermost EnableAlign realigns in
    // any case.
    fControlState |= csAlignmentNeeded;
    EnableAlign();
}

// --- focus and keyboard

int TWinControl::TabOrder() const
{
    return fParent ? int(fParent->fTabList.indexOf(const_cast<TWinControl *>(this))) : -1;
}

void TWinControl::SetTabOrder(int order)
{
    if (!fParent)
        return;
    auto &list = fParent->fTabList;
    const qsizetype current = list.indexOf(this);
    if (current < 0)
        return;
    // Tab order is a list of its own, apart from fControls. An index outside it is clamped: 9 in a
    // list of 3 becomes 2.
    order = std::clamp(order, 0, int(list.size()) - 1);
    list.move(current, order);
}

void TWinControl::SetTabStop(bool v)
{
    if (Change(fTabStop, v))
        Perform(CM_TABSTOPCHANGED);
}

bool TWinControl::CanFocus() const
{
    TWinControl *form = GetParentFormWindow(this);
    if (!form)
        return false;
    for (const TControl *c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled())
            return false;
    return true;
}

bool TWinControl::Focused() const
{
    return HandleAllocated() && gFocus == this;
}

void TWinControl::SetFocus()
{
    TWinControl *form = GetParentFormWindow(this);
    if (!form)
        throw rtl::EInvalidOperation(
            QStringLiteral("Le contrôle '%1' n'a pas de fenêtre parente").arg(Name()));
    if (!CanFocus())
        throw rtl::EInvalidOperation(QStringLiteral("Impossible de focaliser une fenêtre désactivée ou invisible"));
    form->SetFocusedControl(this);
}

bool TWinControl::SetFocusedControl(TWinControl *control)
{
    TWinControl *form = GetParentFormWindow(this);
    // This version hands the request to the form, and answers false when there is none or when
    // this window is its own form.
    return form && form != this ? form->SetFocusedControl(control) : false;
}

void TWinControl::GetTabOrderList(QList<TWinControl *> &list) const
{
    // Each window is followed at once by its own descendants, so the flat list is the order in
    // which a walk goes through nested windows.
    for (TWinControl *c : fTabList) {
        list.append(c);
        c->GetTabOrderList(list);
    }
}

TWinControl *TWinControl::FindNextControl(TWinControl *current, bool goForward, bool checkTabStop,
                                          bool checkParent) const
{
    QList<TWinControl *> list;
    GetTabOrderList(list);
    if (list.isEmpty())
        return nullptr;
    qsizetype start = list.indexOf(current);
    // An unknown or null `current` starts from the far end, so that the first step wraps to the
    // first window going forward and to the last going back.
    if (start < 0)
        start = goForward ? list.size() - 1 : 0;
    qsizetype i = start;
    do {
        if (goForward) {
            if (++i == list.size())
                i = 0;
        } else {
            if (i == 0)
                i = list.size();
            --i;
        }
        // The step comes before the test, so `current` is tried last, after a full circle, and is
        // returned when it is the only one that fits.
        TWinControl *c = list[i];
        if (c->CanFocus() && (!checkTabStop || c->TabStop()) && (!checkParent || c->Parent() == this))
            return c;
    } while (i != start);
    return nullptr;
}

void TWinControl::SelectNext(TWinControl *current, bool goForward, bool checkTabStop)
{
    // Moving without regard to tab stops stays among this window's direct children, while moving
    // by tab stops searches all levels.
    if (TWinControl *next = FindNextControl(current, goForward, checkTabStop, !checkTabStop))
        next->SetFocus();
}

bool TWinControl::DoKey(TMessage &m, UINT kind)
{
    // The form sees the key first when it previews keys; a zeroed key is consumed.
    TWinControl *form = GetParentFormWindow(this);
    // The form works on the same message: if its handler turns a into A, WParam carries A on to
    // this control.
    if (form && form != this && form->KeyPreviewOn() && form->DoKey(m, kind))
        return true;
    if (fControlStyle.testFlag(csNoStdEvents))
        return false;
    if (kind == WM_CHAR) {
        QChar key(char16_t(m.WParam));
        KeyPress(key);
        // The handler may have changed the key; the default handling after this must see the new
        // one.
        m.WParam = key.unicode();
        return key.unicode() == 0;
    }
    WORD key = WORD(m.WParam);
    if (kind == WM_KEYDOWN)
        KeyDown(key, KeyDataToShiftState(m.LParam));
    else
        KeyUp(key, KeyDataToShiftState(m.LParam));
    m.WParam = key;
    return key == 0;
}

void TWinControl::CNKeyDown(TMessage &m)
{
    // Result 1 means that the key was used up; it goes back to 0 at the end when nobody took it.
    m.Result = 1;
    if (HasState(rtl::csDesigning)) {
        m.Result = 0;
        return;
    }
    if (Perform(CM_CHILDKEY, m.WParam, LPARAM(this)) != 0)
        return;
    LRESULT mask = 0;
    switch (m.WParam) {
    case VK_TAB: mask = DLGC_WANTTAB; break;
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: mask = DLGC_WANTARROWS; break;
    case VK_RETURN: case VK_EXECUTE: case VK_ESCAPE: case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
    }
    // The control may claim a navigation key through CM_WANTSPECIALKEY or its dialog code;
    // otherwise the form is offered it as a dialog key. Other keys have mask 0 and skip the form.
    if (mask != 0 && Perform(CM_WANTSPECIALKEY, m.WParam, m.LParam) == 0 && (Perform(WM_GETDLGCODE) & mask) == 0) {
        if (TWinControl *form = GetParentFormWindow(this))
            if (form->Perform(CM_DIALOGKEY, m.WParam, m.LParam) != 0)
                return;
    }
    m.Result = 0;
}

void TWinControl::CNChar(TMessage &m)
{
    m.Result = 1;
    if (!HasState(rtl::csDesigning) && (Perform(WM_GETDLGCODE) & DLGC_WANTCHARS) == 0) {
        if (TWinControl *form = GetParentFormWindow(this))
            if (form->Perform(CM_DIALOGCHAR, m.WParam, m.LParam) != 0)
                return;
    }
    m.Result = 0;
}

// --- messages

void TWinControl::MainWndProc(TMessage &m)
{
    // An exception from a handler is reported and goes no further, so SetFocus and
    // SetCaptureControl can finish their work after a failing handler.
    try {
        WindowProc(m);
    } catch (...) {
        rtl::HandleCurrentException();
    }
}

void TWinControl::WndProc(TMessage &m)
{
    // Mouse messages are offered to graphic children first. Wheel messages are left out: in
    // Windows their point is in screen coordinates, not the client coordinates used for the
    // lookup.
    if (m.Msg >= WM_MOUSEFIRST && m.Msg <= WM_MOUSELAST && m.Msg != WM_MOUSEWHEEL && m.Msg != WM_MOUSEHWHEEL) {
        if (IsControlMouseMsg(m))
            return;
    }
    TControl::WndProc(m);
}

bool TWinControl::IsControlMouseMsg(TMessage &m)
{
    TControl *target = nullptr;
    const TPoint p = PointFromLParam(m.LParam);
    // With the capture on a graphic child of this window, that child gets the message wherever the
    // mouse is. With the capture on this window or on another one, no child gets it.
    if (GetCapture() == HandleIfAllocated() && gCaptureControl) {
        if (gCaptureControl != this && gCaptureControl->Parent() == this && !gCaptureControl->IsWindowed())
            target = gCaptureControl;
    } else if (!gCaptureControl) {
        target = ControlAtPos(p, false);
    }
    if (!target)
        return false;
    // The point is moved into the child's own coordinates. The message counts as taken even if the
    // child does nothing with it.
    m.Result = target->Perform(m.Msg, m.WParam, PointToLParam({p.X - target->Left(), p.Y - target->Top()}));
    return true;
}

void TWinControl::Dispatch(TMessage &m)
{
    switch (m.Msg) {
    case WM_PAINT: WMPaint(m); return;
    case WM_PRINTCLIENT:
        if (m.LParam & PRF_ERASEBKGND)
            Perform(WM_ERASEBKGND, m.WParam, 0);
        if (m.WParam)
            PaintHandler(reinterpret_cast<HDC>(m.WParam));
        return;
    case WM_ERASEBKGND: WMEraseBkgnd(m); return;
    case WM_WINDOWPOSCHANGED: WMWindowPosChanged(m); return;
    case WM_SIZE:
        Realign();
        // The children are laid out before Resize, so its handler sees them in their new places.
        if (!HasState(rtl::csLoading))
            Resize();
        return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (!DoKey(m, WM_KEYDOWN))
            DefaultHandler(m);
        return;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (!DoKey(m, WM_KEYUP))
            DefaultHandler(m);
        return;
    case WM_CHAR:
        if (!DoKey(m, WM_CHAR))
            DefaultHandler(m);
        return;
    case WM_SETFOCUS:
        if (TWinControl *form = GetParentFormWindow(this))
            if (!form->SetFocusedControl(this))
                return;
        DefaultHandler(m);
        return;
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN:
        CNKeyDown(m);
        return;
    case CN_CHAR:
        CNChar(m);
        return;
    case CN_SYSCHAR:
        m.Result = 0;
        if (TWinControl *form = GetParentFormWindow(this))
            m.Result = form->Perform(CM_DIALOGCHAR, m.WParam, m.LParam);
        return;
    case CM_ENTER: DoEnter(); return;
    case CM_EXIT: DoExit(); return;
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
    case CM_FOCUSCHANGED:
        Broadcast(m);
        return;
    case CM_FONTCHANGED:
        TControl::Dispatch(m);
        // The window changes first and then tells its children, which copy its font if they follow
        // it.
        NotifyControls(CM_PARENTFONTCHANGED);
        return;
    case CM_COLORCHANGED:
        TControl::Dispatch(m);
        NotifyControls(CM_PARENTCOLORCHANGED);
        return;
    case CM_SHOWHINTCHANGED:
        NotifyControls(CM_PARENTSHOWHINTCHANGED);
        return;
    case CM_VISIBLECHANGED:
        UpdateShowing();
        return;
    case CM_ENABLEDCHANGED:
        // A window disabled while it (or a child) holds the capture ends its mode.
        if (!fEnabled && gCaptureControl && ContainsControl(gCaptureControl))
            if (TWinControl *w = FindControl(GetCapture()))
                w->Perform(WM_CANCELMODE);
        if (!fEnabled && Focused())
            if (TWinControl *form = GetParentFormWindow(this))
                if (form != this)
                    form->SetFocusedControl(nullptr);
        fWindow->SetEnabled(fEnabled);
        Invalidate();
        return;
    case CM_TEXTCHANGED:
        if (!fParent)
            fWindow->SetTitle(Text());
        Invalidate();
        return;
    case CM_CURSORCHANGED:
        fWindow->SetCursorShape(Cursor());
        return;
    case CM_RECREATEWND:
        RecreateWnd();
        return;
    case CM_INVALIDATE:
        Invalidate();
        return;
    default:
        TControl::Dispatch(m);
    }
}

void TWinControl::DefaultHandler(TMessage &m)
{
    // What the window system's default procedure does for a window.
    switch (m.Msg) {
    case WM_CANCELMODE:
        if (GetCapture() != 0 && GetCapture() == HandleIfAllocated())
            ReleaseCapture();
        return;
    case WM_NCCALCSIZE: WMNCCalcSize(m); return;
    case WM_NCHITTEST: WMNCHitTest(m); return;
    case WM_NCPAINT: {
        const TRect window = Rect(0, 0, Width(), Height());
        const TRect client = fClientInWindow;
        if (client == window)
            return;
        std::unique_ptr<TDC> dc = GetWindowDC(HandleIfAllocated());
        if (!dc)
            return;
        // The client area is cut out, so that frame and filling never paint over what the client
        // shows.
        ExcludeClipRect(dc.get(), client.Left, client.Top, client.Right, client.Bottom);
        TRect r = window;
        if (fParams.ExStyle & WS_EX_CLIENTEDGE)
            DrawEdge(dc.get(), r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        else if (fParams.Style & WS_BORDER) {
            FrameRect(dc.get(), r, SolidBrush(COLORREF(GetSysColor(COLOR_WINDOWFRAME))));
            r.Inflate(-1, -1);
        }
        FillRect(dc.get(), r, SolidBrush(COLORREF(ColorToRGB(clBtnFace))));
        return;
    }
    case WM_SETCURSOR: {
        TCursor cursor = Cursor();
        if (LOWORD(m.LParam) == HTCLIENT) {
            const TPoint p = ScreenToClient(GetCursorPos());
            // A graphic child has no window to hold a cursor, so this window shows the child's
            // while the mouse is over it; crDefault means the window's own.
            if (TControl *c = ControlAtPos(p, false))
                if (c->Cursor() != crDefault)
                    cursor = c->Cursor();
        }
        fWindow->SetCursorShape(cursor);
        m.Result = 1;
        return;
    }
    case WM_GETDLGCODE:
        m.Result = 0;
        return;
    case WM_SYSCOMMAND:
        WMSysCommand(m);
        return;
    case WM_CLOSE:
        DestroyHandle();
        return;
    default:
        m.Result = 0;
    }
}

void TWinControl::WMNCCalcSize(TMessage &m)
{
    auto *params = reinterpret_cast<NCCALCSIZE_PARAMS *>(m.LParam);
    TRect &r = params->rgrc[0];
    // Takes frame, border width and visible bars from the bounds in place, so the Visible flags of
    // the bars must be right before UpdateFrame sends the message.
    const TRect insets = FrameInsets(fParams.Style, fParams.ExStyle, CurrentPPI());
    r.Left += insets.Left + fBorderWidth;
    r.Top += insets.Top + fBorderWidth;
    r.Right -= insets.Right + fBorderWidth;
    r.Bottom -= insets.Bottom + fBorderWidth;
    if (fVScroll.Visible)
        r.Right -= GetSystemMetricsForDpi(SM_CXVSCROLL, CurrentPPI());
    if (fHScroll.Visible)
        r.Bottom -= GetSystemMetricsForDpi(SM_CYHSCROLL, CurrentPPI());
    // A window smaller than its frame gets an empty client area, not a negative one.
    r.Right = std::max(r.Right, r.Left);
    r.Bottom = std::max(r.Bottom, r.Top);
}

void TWinControl::WMNCHitTest(TMessage &m)
{
    const TPoint screen = PointFromLParam(m.LParam);
    const TPoint origin = ClientOrigin();
    // Turns the screen point into one counted from the window's outer corner. With the client
    // origin at 108, 131 and the client area at 8, 31 in the window, the screen point 110, 135
    // gives 10, 35.
    const TPoint w{screen.X - (origin.X - fClientInWindow.Left), screen.Y - (origin.Y - fClientInWindow.Top)};
    if (fClientInWindow.Contains(w)) {
        m.Result = HTCLIENT;
        return;
    }
    if (!Rect(0, 0, Width(), Height()).Contains(w)) {
        m.Result = HTNOWHERE;
        return;
    }
    const int bar = GetSystemMetricsForDpi(SM_CXVSCROLL, CurrentPPI());
    if (fVScroll.Visible && w.X >= fClientInWindow.Right && w.X < fClientInWindow.Right + bar &&
        w.Y >= fClientInWindow.Top && w.Y < fClientInWindow.Bottom) {
        m.Result = HTVSCROLL;
        return;
    }
    if (fHScroll.Visible && w.Y >= fClientInWindow.Bottom && w.Y < fClientInWindow.Bottom + bar &&
        w.X >= fClientInWindow.Left && w.X < fClientInWindow.Right) {
        m.Result = HTHSCROLL;
        return;
    }
    // Left over are the frame, the caption and the corner where both bars meet.
    m.Result = HTBORDER;
}

// --- painting

void TWinControl::WMPaint(TMessage &m)
{
    HDC dc = reinterpret_cast<HDC>(m.WParam);
    if (dc) {
        PaintHandler(dc);
        return;
    }
    // A paint asked for without a DC: paint what is invalid through the window's widgets.
    fWindow->PaintNow();
}

void TWinControl::WMEraseBkgnd(TMessage &m)
{
    HDC dc = reinterpret_cast<HDC>(m.WParam);
    if (!dc) {
        m.Result = 1;
        return;
    }
    // Client widgets paint opaque: what shows through a parent-background window is the
    // parent's painting, made here under the window's own (not for csOpaque windows, which
    // cover their whole client area).
    if (ParentBackground() && fParent && !ControlStyle().testFlag(csOpaque)) {
        // Shifted so that the parent's painting falls in register: with this client area at 10, 20
        // in the parent, the parent's point 10, 20 lands on 0, 0. PRF_ERASEBKGND lets a parent
        // that shows its own parent through ask that one in turn.
        const int saved = SaveDC(dc);
        const TPoint at = ClientToParent({0, 0});
        MoveWindowOrg(dc, -at.X, -at.Y);
        try {
            fParent->Perform(WM_PRINTCLIENT, WPARAM(dc), PRF_CLIENT | PRF_ERASEBKGND);
        } catch (...) {
            RestoreDC(dc, saved);
            throw;
        }
        RestoreDC(dc, saved);
    } else {
        FillRect(dc, ClientRect(), SolidBrush(COLORREF(ColorToRGB(Color()))));
    }
    m.Result = 1;
}

void TWinControl::WMWindowPosChanged(TMessage &m)
{
    // The window system moved or sized the window: the model follows, sending WM_MOVE and
    // WM_SIZE and realigning; the widgets are already there, so nothing is pushed back.
    const auto *pos = reinterpret_cast<const WINDOWPOS *>(m.LParam);
    if (!pos)
        return;
    // What a flag declares unchanged is taken from the control, because the record's fields need
    // not hold valid values then.
    int left = Left(), top = Top(), width = Width(), height = Height();
    if (!(pos->flags & SWP_NOMOVE)) {
        left = pos->x;
        top = pos->y;
    }
    if (!(pos->flags & SWP_NOSIZE)) {
        width = pos->cx;
        height = pos->cy;
    }
    SetBounds(left, top, width, height);
}

void TWinControl::WMSysCommand(TMessage &m)
{
    // Windows uses the low four bits of the command itself, so they are masked off: 0xF012 counts
    // as SC_MOVE, 0xF010.
    switch (m.WParam & 0xFFF0) {
    case SC_MOVE:
        // The window system moves the window with the mouse; the move comes back as
        // WM_WINDOWPOSCHANGED.
        if (!fParent)
            fWindow->StartSystemMove();
        return;
    case SC_MINIMIZE:
        fWindow->SetShowState(TShowState::Minimized);
        return;
    case SC_MAXIMIZE:
        fWindow->SetShowState(TShowState::Maximized);
        return;
    case SC_RESTORE:
        fWindow->SetShowState(TShowState::Normal);
        return;
    case SC_CLOSE:
        Perform(WM_CLOSE);
        return;
    default:
        m.Result = 0;
    }
}

void TWinControl::PaintHandler(HDC dc)
{
    // The window's own surface comes first and its graphic children over it; windowed children are
    // not painted here.
    PaintWindow(dc);
    PaintControls(dc, nullptr);
}

void TWinControl::PaintWindow(HDC dc)
{
    // Goes straight to DefaultHandler: sending WM_PAINT through WindowProc would lead to WMPaint
    // and PaintHandler again, without end.
    TMessage m{WM_PAINT, WPARAM(dc), 0, 0};
    DefaultHandler(m);
}

void TWinControl::PaintControls(HDC dc, TControl *first)
{
    qsizetype start = first ? fControls.indexOf(first) : 0;
    if (start < 0)
        start = 0;
    for (qsizetype i = start; i < fControls.size(); ++i) {
        TControl *c = fControls[i];
        if (c->IsWindowed() || !c->Visible())
            continue;
        // Each child gets the DC with origin and clip set to its bounds; both are undone before
        // the next one, also when its paint throws.
        const int saved = SaveDC(dc);
        MoveWindowOrg(dc, c->Left(), c->Top());
        IntersectClipRect(dc, 0, 0, c->Width(), c->Height());
        try {
            c->Perform(WM_PAINT, WPARAM(dc), 0);
        } catch (...) {
            RestoreDC(dc, saved);
            throw;
        }
        RestoreDC(dc, saved);
    }
}

void TWinControl::PaintTo(HDC dc, int x, int y)
{
    // Draws the window into any DC: border, background, own painting, then the windowed children
    // at their places in the client area, each in the same way.
    const int saved = SaveDC(dc);
    MoveWindowOrg(dc, x, y);
    IntersectClipRect(dc, 0, 0, Width(), Height());
    if (fParams.ExStyle & WS_EX_CLIENTEDGE) {
        TRect r = Rect(0, 0, Width(), Height());
        DrawEdge(dc, r, EDGE_SUNKEN, BF_RECT);
    } else if (fParams.Style & WS_BORDER) {
        FrameRect(dc, Rect(0, 0, Width(), Height()), SolidBrush(COLORREF(GetSysColor(COLOR_WINDOWFRAME))));
    }
    MoveWindowOrg(dc, fClientInWindow.Left, fClientInWindow.Top);
    IntersectClipRect(dc, 0, 0, fClientInWindow.Width(), fClientInWindow.Height());
    Perform(WM_ERASEBKGND, WPARAM(dc), 0);
    Perform(WM_PAINT, WPARAM(dc), 0);
    for (TControl *c : fControls)
        if (c->IsWindowed() && c->Visible())
            static_cast<TWinControl *>(c)->PaintTo(dc, c->Left(), c->Top());
    RestoreDC(dc, saved);
}

void TWinControl::AddUpdateRect(const TRect &r)
{
    const TRect clipped = r.Intersected(ClientRect());
    if (clipped.IsEmpty())
        return;
    // One rectangle stands for all pending areas, so it can cover more than was asked: 0, 0 to 10,
    // 10 and 50, 50 to 60, 60 become 0, 0 to 60, 60.
    fUpdateRect = fUpdateRect.IsEmpty() ? clipped : fUpdateRect.United(clipped);
}

void TWinControl::InvalidateRect(const TRect &r)
{
    if (!HandleAllocated())
        return;
    AddUpdateRect(r);
    fWindow->Invalidate(r);
}

TRect TWinControl::UpdateRect() const
{
    if (!fPainting || fPaintRect.IsEmpty())
        return fUpdateRect;
    // What was invalidated while painting joins what is being painted.
    return fUpdateRect.IsEmpty() ? fPaintRect : fPaintRect.United(fUpdateRect);
}

void TWinControl::BeginPaintArea(const TRect &area)
{
    // The pending area becomes the painted one. Starting again from empty lets what is invalidated
    // during the paint stay pending after EndPaintArea.
    fUpdateRect = {};
    fPaintRect = area.Intersected(ClientRect());
    fPainting = true;
}

void TWinControl::EndPaintArea()
{
    fPainting = false;
    fPaintRect = {};
}

void TWinControl::Invalidate()
{
    InvalidateRect(ClientRect());
}

void TWinControl::Update()
{
    if (HandleAllocated())
        fWindow->PaintNow();
}

// --- TCustomControl ------------------------------------------------------------------------

TCustomControl::TCustomControl(rtl::TComponent *owner)
    : TWinControl(owner), fCanvas(std::make_unique<TControlCanvas>(this))
{
}

TCustomControl::~TCustomControl() = default;

TCanvas &TCustomControl::Canvas()
{
    return *fCanvas;
}

void TCustomControl::PaintWindow(HDC dc)
{
    PaintOnCanvas(*fCanvas, dc, [this] { Paint(); });
}

// --- Windows' functions --------------------------------------------------------------------

TWinControl *FindControl(HWND window)
{
    if (window == 0)
        return nullptr;
    auto it = gHandles.find(window);
    return it == gHandles.end() ? nullptr : it->second;
}

std::unique_ptr<TDC> GetDC(HWND window)
{
    TWinControl *c = FindControl(window);
    return c ? c->PlatformWindow()->CreateDC(false) : nullptr;
}

std::unique_ptr<TDC> GetWindowDC(HWND window)
{
    TWinControl *c = FindControl(window);
    return c ? c->PlatformWindow()->CreateDC(true) : nullptr;
}

TShiftState GetShiftState()
{
    // The key record is the truth for keys and buttons alike.
    TShiftState s;
    if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
    if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
    if (GetKeyState(VK_LBUTTON) < 0) s |= ssLeft;
    if (GetKeyState(VK_RBUTTON) < 0) s |= ssRight;
    if (GetKeyState(VK_MBUTTON) < 0) s |= ssMiddle;
    return s;
}

TPoint GetCursorPos()
{
    return gCursorPos;
}

void SetLastInput(TPoint screenPos)
{
    gCursorPos = screenPos;
}

void UpdateMouseControl(TPoint screenPos)
{
    TControl *now = FindDragTarget(screenPos, true);
    if (now == gMouseControl)
        return;
    TControl *old = gMouseControl;
    // The record changes before the messages go out, so a handler that asks again finds the new
    // state.
    gMouseControl = now;
    if (old)
        old->Perform(CM_MOUSELEAVE);
    // The leave handler may have destroyed the new control, whose destructor clears gMouseControl,
    // or moved the mouse on; then no enter is sent.
    if (now && gMouseControl == now)
        now->Perform(CM_MOUSEENTER);
}

void CancelHintOnInput()
{
    if (gCancelHint)
        gCancelHint();
}

void SetHintHooks(THintMouseHook mouse, TCancelHintHook cancel)
{
    gHintMouse = mouse;
    gCancelHint = cancel;
}

void SetDestroyedHook(TDestroyedHook hook)
{
    gDestroyed = hook;
}

void SetCaptureControl(TControl *control)
{
    if (control == gCaptureControl)
        return;
    TControl *old = gCaptureControl;
    TWinControl *oldWindow = old ? old->WindowedSelf() : nullptr;
    // The old window's handle is read before the switch, as GetCapture answers for the new control
    // afterwards.
    const HWND oldHandle = oldWindow ? oldWindow->HandleIfAllocated() : 0;
    gCaptureControl = control;
    // The window that loses the capture hears of it, as the window system tells it.
    const HWND newHandle = GetCapture();
    // Passing the capture between graphic controls of one window keeps the handle, so no message
    // is sent. A window destroyed meanwhile is no longer in the map.
    if (oldHandle != 0 && oldHandle != newHandle && FindControl(oldHandle) == oldWindow) {
        TMessage m{WM_CAPTURECHANGED, 0, LPARAM(newHandle), 0};
        oldWindow->MainWndProc(m);
    }
}

HWND GetFocus()
{
    return gFocus ? gFocus->HandleIfAllocated() : 0;
}

HWND SetFocus(HWND window)
{
    TWinControl *next = window ? FindControl(window) : nullptr;
    // An unknown handle changes nothing; 0 is allowed and takes the focus away.
    if (window && !next)
        return 0;
    TWinControl *old = gFocus;
    const HWND oldHandle = GetFocus();
    if (next == old) {
        if (next)
            next->PlatformWindow()->SetFocus();
        return oldHandle;
    }
    // Set before the messages, so that GetFocus already gives the new window inside the
    // WM_KILLFOCUS handler.
    gFocus = next;
    if (old && FindControl(oldHandle) == old) {
        TMessage kill{WM_KILLFOCUS, WPARAM(window), 0, 0};
        old->MainWndProc(kill);
        if (gFocus != next)
            return oldHandle; // the handler moved the focus on
    }
    // The handle is looked up again, since the old window's handler may have destroyed this one.
    if (next && FindControl(window) == next) {
        next->PlatformWindow()->SetFocus();
        TMessage set{WM_SETFOCUS, WPARAM(oldHandle), 0, 0};
        next->MainWndProc(set);
    }
    return oldHandle;
}

void SendCancelModeToPopups(const TControl *except)
{
    const TWinControl *top = except ? except->TopLevel() : nullptr;
    QList<HWND> popups;
    // The handles are gathered first: a WM_CANCELMODE handler may close windows, which would break
    // a loop over the map. Looking each one up again skips those already gone.
    for (const auto &[handle, c] : gHandles)
        if (!c->Parent() && c != top && !c->IsForm() && (c->Params().Style & WS_POPUP) && c->Visible())
            popups << handle;
    for (HWND h : popups)
        if (TWinControl *c = FindControl(h))
            c->Perform(WM_CANCELMODE);
}

TControl *GetCaptureControl()
{
    return gCaptureControl;
}

HWND GetCapture()
{
    if (!gCaptureControl)
        return 0;
    TWinControl *w = gCaptureControl->WindowedSelf();
    return w ? w->HandleIfAllocated() : 0;
}

bool ReleaseCapture()
{
    SetCaptureControl(nullptr);
    return true;
}

bool InvalidateRect(HWND window, const TRect *rect, bool)
{
    TWinControl *c = FindControl(window);
    if (!c)
        return false;
    c->InvalidateRect(rect ? *rect : c->ClientRect());
    return true;
}

int ScrollWindowEx(HWND window, int dx, int dy, const TRect *scroll, const TRect *clip, UINT flags, TRect *update)
{
    TWinControl *c = FindControl(window);
    if (!c)
        return 0;
    if (update)
        *update = {};
    if (flags & SW_SCROLLCHILDREN) {
        const TRect area = scroll ? *scroll : c->ClientRect();
        for (int i = 0; i < c->ControlCount(); ++i) {
            TControl *child = c->Controls(i);
            // Only children that touch the given area move; without such an area, all of them do.
            if (!scroll || area.Intersected(child->BoundsRect()) != TRect{})
                child->SetBounds(child->Left() + dx, child->Top() + dy, child->Width(), child->Height());
        }
    }
    TRect r = (scroll ? *scroll : c->ClientRect()).Intersected(c->ClientRect());
    if (clip)
        r = r.Intersected(*clip);
    if (r.IsEmpty() || (dx == 0 && dy == 0))
        return NULLREGION;
    // What was waiting to be painted moves with the pixels.
    const TRect pending = c->UpdateRect().Intersected(r);
    // When the platform cannot shift the pixels, the whole area is painted anew instead.
    if (!c->HandleAllocated() || !c->PlatformWindow()->ScrollClient(r, dx, dy)) {
        c->InvalidateRect(r);
        if (update)
            *update = r;
        return SIMPLEREGION;
    }
    // The strip that the shift uncovers: moving an area 100 high by dy = -10 leaves its lowest 10
    // rows without valid pixels.
    const QRegion band = UncoveredBand(r.toQRect(), dx, dy);
    for (const QRect &b : band)
        c->AddUpdateRect(TRect::fromQRect(b));
    if (!pending.IsEmpty())
        c->InvalidateRect(pending.Offsetted(dx, dy).Intersected(r));
    if (update)
        *update = TRect::fromQRect(band.boundingRect());
    return band.isEmpty() ? NULLREGION : band.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool RedrawWindow(HWND window, const TRect *rect, UINT flags)
{
    TWinControl *c = FindControl(window);
    if (!c)
        return false;
    if (flags & RDW_FRAME)
        c->PlatformWindow()->InvalidateFrame();
    if (flags & (RDW_INVALIDATE | RDW_FRAME))
        c->InvalidateRect(rect ? *rect : c->ClientRect());
    // Children are only marked here; painting at once is left to the outer call, after all of them
    // are marked.
    if (flags & RDW_ALLCHILDREN)
        for (int i = 0; i < c->ControlCount(); ++i)
            if (c->Controls(i)->IsWindowed())
                RedrawWindow(static_cast<TWinControl *>(c->Controls(i))->Handle(), nullptr, flags & ~RDW_UPDATENOW);
    if (flags & RDW_UPDATENOW)
        c->Update();
    return true;
}

bool GetUpdateRect(HWND window, TRect *rect, bool)
{
    TWinControl *c = FindControl(window);
    if (!c)
        return false;
    if (rect)
        *rect = c->UpdateRect();
    return !c->UpdateRect().IsEmpty();
}

bool UpdateWindow(HWND window)
{
    TWinControl *c = FindControl(window);
    if (!c)
        return false;
    c->Update();
    return true;
}

namespace {

bool BarVisibleFor(const SCROLLINFO &i)
{
    // Positions run from nMin to nMax, both included. With 0 to 99 there are 100: a page of 100
    // shows everything and needs no bar, a page of 10 needs one. The wide type keeps extreme
    // limits from overflowing.
    const long long range = (long long)i.nMax - i.nMin + 1;
    return i.nMax > i.nMin && (i.nPage == 0 || range > (long long)i.nPage);
}

void ClampPos(SCROLLINFO &i)
{
    // The last position shows the final page: 0 to 99 with a page of 10 ends at 90. A page larger
    // than the range gives nMin.
    const int maxPos = i.nPage > 0 ? std::max(i.nMin, int(i.nMax - int(i.nPage) + 1)) : i.nMax;
    i.nPos = std::clamp(i.nPos, i.nMin, std::max(i.nMin, maxPos));
}

} // namespace

int SetScrollInfo(HWND window, int bar, const SCROLLINFO &info, bool redraw)
{
    TWinControl *c = FindControl(window);
    if (!c || (bar != SB_HORZ && bar != SB_VERT))
        return 0;
    TScrollBarState &s = c->ScrollBar(bar);
    if (info.fMask & SIF_RANGE) {
        s.Info.nMin = info.nMin;
        s.Info.nMax = info.nMax;
    }
    if (info.fMask & SIF_PAGE)
        s.Info.nPage = info.nPage;
    if (info.fMask & SIF_POS)
        s.Info.nPos = info.nPos;
    ClampPos(s.Info);
    // During a drag of the thumb nTrackPos belongs to the drag and must not jump to the set
    // position.
    if (!s.Tracking)
        s.Info.nTrackPos = s.Info.nPos;
    const bool visible = BarVisibleFor(s.Info) || (info.fMask & SIF_DISABLENOSCROLL);
    // A new position alone never shows or hides the bar. ShowScrollBar may change the client area
    // and send WM_SIZE, whose handler can set the scroll data again before this call goes on.
    if (info.fMask & (SIF_RANGE | SIF_PAGE))
        ShowScrollBar(window, bar, visible);
    c->PlatformWindow()->SyncScrollBar(bar);
    return s.Info.nPos;
}

bool GetScrollInfo(HWND window, int bar, SCROLLINFO &info)
{
    TWinControl *c = FindControl(window);
    if (!c || (bar != SB_HORZ && bar != SB_VERT))
        return false;
    const SCROLLINFO &s = c->ScrollBar(bar).Info;
    if (info.fMask & SIF_RANGE) {
        info.nMin = s.nMin;
        info.nMax = s.nMax;
    }
    if (info.fMask & SIF_PAGE)
        info.nPage = s.nPage;
    if (info.fMask & SIF_POS)
        info.nPos = s.nPos;
    if (info.fMask & SIF_TRACKPOS)
        info.nTrackPos = s.nTrackPos;
    return true;
}

bool ShowScrollBar(HWND window, int bar, bool show)
{
    TWinControl *c = FindControl(window);
    if (!c)
        return false;
    bool changed = false;
    auto apply = [&](int b, DWORD bit) {
        TScrollBarState &s = c->ScrollBar(b);
        if (s.Visible != show) {
            s.Visible = show;
            changed = true;
        }
        // The style bit is set even if the bar's state is unchanged, so that style and state
        // cannot drift apart.
        c->SetStyleBits(bit, show);
        c->PlatformWindow()->SyncScrollBar(b);
    };
    if (bar == SB_HORZ || bar == SB_BOTH)
        apply(SB_HORZ, WS_HSCROLL);
    if (bar == SB_VERT || bar == SB_BOTH)
        apply(SB_VERT, WS_VSCROLL);
    // The bar takes its room from the client area, so the frame is worked out again; WM_SIZE goes
    // out only if the client size really changed.
    if (changed) {
        const TRect before = c->ClientInWindow();
        c->UpdateFrame();
        if (before.Width() != c->ClientInWindow().Width() || before.Height() != c->ClientInWindow().Height())
            c->Perform(WM_SIZE, SIZE_RESTORED, MAKELPARAM(c->ClientWidth(), c->ClientHeight()));
    }
    return true;
}

bool EnableScrollBar(HWND window, int bar, bool enable)
{
    TWinControl *c = FindControl(window);
    if (!c)
        return false;
    for (int b : {SB_HORZ, SB_VERT})
        if (bar == b || bar == SB_BOTH) {
            c->ScrollBar(b).Enabled = enable;
            c->PlatformWindow()->SyncScrollBar(b);
        }
    return true;
}

bool AdjustWindowRectEx(TRect &rect, DWORD style, bool, DWORD exStyle, int dpi)
{
    // The reverse of the frame step in WMNCCalcSize: from a wished client area to the window
    // around it. A sizable, captioned window at 96 dpi turns 0, 0 to 200, 100 into -8, -31 to 208,
    // 108.
    const TRect insets = FrameInsets(style, exStyle, dpi);
    rect.Left -= insets.Left;
    rect.Top -= insets.Top;
    rect.Right += insets.Right;
    rect.Bottom += insets.Bottom;
    return true;
}

DWORD GetWindowLong(HWND window, int index)
{
    TWinControl *c = FindControl(window);
    if (!c)
        return 0;
    DWORD style = c->Params().Style;
    if (c->Visible())
        style |= WS_VISIBLE;
    if (!c->Enabled())
        style |= WS_DISABLED;
    return index == GWL_STYLE ? style : index == GWL_EXSTYLE ? c->Params().ExStyle : 0;
}

DWORD SetWindowLong(HWND window, int index, DWORD value)
{
    TWinControl *c = FindControl(window);
    if (!c || (index != GWL_STYLE && index != GWL_EXSTYLE))
        return 0;
    const DWORD former = GetWindowLong(window, index);
    if (index == GWL_STYLE)
        c->SetWindowStyles(value, c->Params().ExStyle);
    else
        c->SetWindowStyles(c->Params().Style, value);
    return former;
}

namespace {

void ShowWithActivation(TWinControl *c, bool activate)
{
    IWindow *w = c->PlatformWindow();
    // Applies to this one showing; the flag must be true again afterwards, also after an
    // exception, or later showings would not activate the window.
    w->SetActivateOnShow(activate);
    try {
        c->Show();
    } catch (...) {
        w->SetActivateOnShow(true);
        throw;
    }
    w->SetActivateOnShow(true);
}

} // namespace

bool ShowWindow(HWND window, int command)
{
    TWinControl *c = FindControl(window);
    if (!c)
        return false;
    // The result is whether the window was showing before, its parents counted, and not whether
    // the call worked.
    const bool wasVisible = c->Showing();
    switch (command) {
    case SW_HIDE:
        c->SetVisible(false);
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        ShowWithActivation(c, false);
        c->PlatformWindow()->SetShowState(TShowState::Minimized);
        break;
    case SW_SHOWMAXIMIZED:
        ShowWithActivation(c, true);
        c->PlatformWindow()->SetShowState(TShowState::Maximized);
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        ShowWithActivation(c, true);
        c->PlatformWindow()->SetShowState(TShowState::Normal);
        break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
        ShowWithActivation(c, false);
        break;
    default:
        ShowWithActivation(c, true);
        break;
    }
    return wasVisible;
}

bool SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    TWinControl *c = FindControl(window);
    if (!c)
        return false;
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
            const DWORD ex = c->Params().ExStyle;
            c->SetWindowStyles(c->Params().Style, insertAfter == HWND_TOPMOST ? ex | WS_EX_TOPMOST : ex & ~DWORD(WS_EX_TOPMOST));
        } else if (insertAfter == HWND_BOTTOM) {
            c->SendToBack();
        } else if (insertAfter == HWND_TOP) {
            c->BringToFront();
        }
    }
    // One SetBounds serves moving and sizing together, so the contents are not laid out twice.
    // What a flag excludes keeps its present value.
    if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
        const bool move = !(flags & SWP_NOMOVE), size = !(flags & SWP_NOSIZE);
        c->SetBounds(move ? x : c->Left(), move ? y : c->Top(), size ? cx : c->Width(), size ? cy : c->Height());
    }
    // Setting the same styles again makes the frame be worked out anew.
    if (flags & SWP_FRAMECHANGED)
        c->SetWindowStyles(c->Params().Style, c->Params().ExStyle);
    if (flags & SWP_SHOWWINDOW)
        ShowWithActivation(c, !(flags & SWP_NOACTIVATE));
    else if (flags & SWP_HIDEWINDOW)
        c->SetVisible(false);
    return true;
}

bool SetLayeredWindowAttributes(HWND window, DWORD, std::uint8_t alpha, DWORD flags)
{
    TWinControl *c = FindControl(window);
    if (!c || !(c->Params().ExStyle & WS_EX_LAYERED))
        return false;
    if (flags & LWA_ALPHA)
        c->PlatformWindow()->SetAlpha(alpha);
    return true;
}

bool UpdateLayeredWindow(HWND window, const TPoint *position, const TSize *size, HDC source, const TPoint *sourcePos,
                         const BLENDFUNCTION *blend, DWORD)
{
    TWinControl *c = FindControl(window);
    if (!c || !(c->Params().ExStyle & WS_EX_LAYERED))
        return false;
    // Position and size come before the content, whose default size is the window's, read after
    // the change.
    if (position || size)
        c->SetBounds(position ? position->X : c->Left(), position ? position->Y : c->Top(),
                     size ? size->cx : c->Width(), size ? size->cy : c->Height());
    if (source)
        c->PlatformWindow()->SetLayeredContent(source, sourcePos ? *sourcePos : TPoint{0, 0},
                                               size ? *size : TSize{c->Width(), c->Height()},
                                               blend ? blend->SourceConstantAlpha : 255);
    return true;
}

bool IsWindowVisible(HWND window)
{
    TWinControl *c = FindControl(window);
    return c && c->Showing();
}

bool IsWindowEnabled(HWND window)
{
    TWinControl *c = FindControl(window);
    return c && c->Enabled();
}

bool EnableWindow(HWND window, bool enable)
{
    TWinControl *c = FindControl(window);
    if (!c)
        return false;
    // As in Windows, true means that the window was disabled before, not that the call succeeded.
    const bool wasDisabled = !c->Enabled();
    c->SetEnabled(enable);
    return wasDisabled;
}

TShiftState KeysToShiftState(WPARAM keys)
{
    TShiftState s;
    if (keys & MK_SHIFT) s |= ssShift;
    if (keys & MK_CONTROL) s |= ssCtrl;
    if (keys & MK_LBUTTON) s |= ssLeft;
    if (keys & MK_RBUTTON) s |= ssRight;
    if (keys & MK_MBUTTON) s |= ssMiddle;
    // The MK_ flags have no bit for Alt, so it is taken from the key record.
    if (GetShiftState() & ssAlt) s |= ssAlt;
    return s;
}

TShiftState KeyDataToShiftState(LPARAM keyData)
{
    // Mouse buttons held down are left out of a key event's state, and Alt comes from the message
    // itself rather than from the record.
    TShiftState s = GetShiftState() & TShiftState(ssShift | ssCtrl);
    if (keyData & KF_ALTDOWN_BIT)
        s |= ssAlt;
    return s;
}

TWinControl *GetParentFormWindow(const TControl *control)
{
    // The nearest form wins, also when it lies inside another; without any form the top-level
    // window stands in, which is null for a chain that ends in a graphic control.
    for (const TControl *c = control; c; c = c->Parent())
        if (c->IsWindowed() && static_cast<const TWinControl *>(c)->IsForm())
            return const_cast<TWinControl *>(static_cast<const TWinControl *>(c));
    return control ? control->TopLevel() : nullptr;
}

TWinControl *FindVCLWindow(TPoint p)
{
    TWinControl *w = WindowSystem().TopLevelAt(p);
    while (w) {
        const TPoint local = w->ScreenToClient(p);
        TWinControl *next = nullptr;
        // Goes down one level per round, to the front child under the point, and ends at the
        // window with no windowed child there. Disabled windows are found too.
        for (int i = w->ControlCount() - 1; i >= 0; --i) {
            TControl *c = w->Controls(i);
            if (c->IsWindowed() && c->Visible() && c->BoundsRect().Contains(local)) {
                next = static_cast<TWinControl *>(c);
                break;
            }
        }
        if (!next)
            return w;
        w = next;
    }
    return nullptr;
}

TControl *FindDragTarget(TPoint p, bool allowDisabled)
{
    TWinControl *w = FindVCLWindow(p);
    if (!w)
        return nullptr;
    if (TControl *c = w->ControlAtPos(w->ScreenToClient(p), allowDisabled))
        return c;
    return w;
}

bool IsAccel(QChar key, const QString &caption)
{
    // Only the first single ampersand counts. In Save && E&xit the pair is skipped as a literal
    // character and x is compared, without regard to case. An ampersand at the very end has no
    // letter and is ignored.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] == u'&') {
            ++i;
            continue;
        }
        return caption[i + 1].toUpper() == key.toUpper();
    }
    return false;
}

} // namespace vcl
