/*
 * Runs a drag of one control over others, with a translucent picture of the dragged item following
 * the pointer in a layered popup. BeginDrag only arms the drag; MoveDrag starts it once the
 * pointer has gone far enough, then moves the picture and looks up the target; EndDrag drops and
 * CancelDrag gives up. fState steers all of these, and a hook in the source window's WindowProc
 * turns Escape or lost capture into a cancel. A timer animates scale and opacity, and Redraw
 * pushes the result to the popup. Event handlers may free the controller, so fAlive is checked
 * before members are used after OnGetDragData and OnDrop.
 */
#include "richcontrols/Didar.ZELDrag.h"

#include "platform/rtl/Numbers.h"
#include "platform/vcl/DC.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "richcontrols/Didar.Utils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

using namespace vcl;

namespace {

// Stored as single precision after a double-precision sum, as the animation keeps them.
float Add(float value, double delta)
{
    return float(double(value) + delta);
}

int RoundInt(double value)
{
    return int(rtl::Round(value));
}

// a + b - c
TPoint Place(TPoint a, TPoint b, TPoint c)
{
    return {a.X + b.X - c.X, a.Y + b.Y - c.Y};
}

} // namespace

// --- soft edges

void FadeImageEdges(TGPBitmap &aBitmap)
{
    const int w = aBitmap.Width(), h = aBitmap.Height();
    // Below 8 pixels on the shorter side r would be 0, and the table below would divide by it.
    if (aBitmap.Empty() || std::min(w, h) <= 7)
        return;
    const int r = std::min(w, h) / 8;
    std::vector<int> fade(std::size_t(r) + 1);
    // A quarter cosine from 0 at the rim to 256 (unchanged) at depth r. With r = 8, depth 4 gives
    // (1 - cos 45°) * 256, rounded to 75.
    for (int i = 0; i <= r; ++i)
        fade[std::size_t(i)] = RoundInt((1 - std::cos(double(i) / r * std::numbers::pi / 2)) * 256);
    // 65536 / a in fixed point, so that the pixel loop multiplies instead of dividing; entry 0
    // stays unused because fully transparent pixels are skipped.
    std::uint32_t reciprocal[256] = {};
    for (int a = 1; a <= 255; ++a)
        reciprocal[a] = std::uint32_t(RoundInt(65536.0 / a));

    const auto fadePixel = [&](int x, int y, int i) {
        if (i < 0 || i >= r || fade[std::size_t(i)] >= 256)
            return;
        std::uint32_t *p = aBitmap.GetPixelPtr(x, y);
        const std::uint32_t a = *p >> 24;
        if (a == 0)
            return;
        // Alpha 255 with factor 75 becomes 19125 >> 8 = 74.
        const std::uint32_t na = (a * std::uint32_t(fade[std::size_t(i)])) >> 8;
        if (na == a)
            return;
        if (na == 0) {
            *p = 0;
            return;
        }
        // New alpha over old, scaled to 256. The colours are premultiplied, so they must shrink
        // with the alpha: 74 * 257 >> 8 = 74, and a channel of 255 becomes 73. Capping each
        // channel at na below keeps colour from exceeding alpha.
        const std::uint32_t k = (na * reciprocal[a]) >> 8;
        const std::uint32_t b = ((*p & 0xFF) * k) >> 8;
        const std::uint32_t g = (((*p >> 8) & 0xFF) * k) >> 8;
        const std::uint32_t rd = (((*p >> 16) & 0xFF) * k) >> 8;
        *p = (na << 24) | (std::min(rd, na) << 16) | (std::min(g, na) << 8) | std::min(b, na);
    };

    for (int y = 0; y < r; ++y)
        for (int x = 0; x < w; ++x) {
            fadePixel(x, y, y);
            fadePixel(x, h - 1 - y, y);
        }
    // Starts below the top band and stops above the bottom one, so the side pixels here are not
    // faded twice.
    for (int y = r; y < h - r; ++y)
        for (int x = 0; x < r; ++x) {
            fadePixel(x, y, x);
            fadePixel(w - 1 - x, y, x);
        }
    // The corner squares have already had the row fade; this radial fade multiplies on top of it
    // and rounds the corners. Distance is measured from the inner corner of the square, and
    // whatever lies at radius r or beyond is cleared.
    for (int y = 0; y < r; ++y)
        for (int x = 0; x < r; ++x) {
            const double dx = r - x, dy = r - y;
            const double d2 = dx * dx + dy * dy;
            const int corners[4][2] = {{x, y}, {w - 1 - x, y}, {x, h - 1 - y}, {w - 1 - x, h - 1 - y}};
            for (const auto &c : corners) {
                if (d2 < double(r) * r)
                    fadePixel(c[0], c[1], r - RoundInt(std::sqrt(d2)));
                else
                    *aBitmap.GetPixelPtr(c[0], c[1]) = 0;
            }
        }
}

// --- the popup, the watcher and the source's hook

// A popup of no parent that never takes the activation or the mouse and has no taskbar
// button; its whole content comes from UpdateLayeredWindow.
class TZELDragController::TImageWindow : public TWinControl {
public:
    TImageWindow() : TWinControl(nullptr)
    {
        // Size and visibility are left to StartDragging, which places the popup and shows it once
        // it has content.
        SetVisible(false);
        SetBounds(0, 0, 1, 1);
    }

protected:
    void CreateParams(TCreateParams &params) override
    {
        TWinControl::CreateParams(params);
        params.Caption.clear();
        params.Style = WS_POPUP;
        // WS_EX_LAYERED is what UpdateLayeredWindow requires. WS_EX_TRANSPARENT lets hit tests
        // pass through to the control under the pointer.
        params.ExStyle = WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT;
        params.WndParent = 0;
    }
};

// Hears of the destruction of the source, its window and the target.
class TZELDragController::TWatch : public rtl::TComponent {
public:
    explicit TWatch(TZELDragController *owner) : rtl::TComponent(nullptr), fController(owner) {}
    void Notification(rtl::TComponent *component, rtl::TOperation operation) override
    {
        rtl::TComponent::Notification(component, operation);
        if (operation == rtl::opRemove)
            fController->ControlGone(component);
    }

private:
    // Not owned. The controller owns this watch and destroys it in its own destructor, so the
    // pointer outlives its use.
    TZELDragController *fController;
};

// Shared by the hook installed in the source window's WindowProc and the controller: the
// former procedure stays alive while a message runs through it, even when the hook is
// taken out (or the controller goes) during that message.
struct TZELDragController::THookState {
    TZELDragController *Controller = nullptr; // null: the hook only forwards
    TWndMethod Prev;
    // A counter rather than a flag, so nested releases balance.
    int ButtonUp = 0; // inside WM_LBUTTONUP: the capture goes with the release
};

namespace {

// A named type, not a lambda, so that WindowProc.target<DragHook>() can tell whether our hook is
// still the outermost one.
struct DragHook {
    std::shared_ptr<void> State;
    void (*Call)(const std::shared_ptr<void> &, TMessage &);
    void operator()(TMessage &m) const
    {
        // Handling the message may assign a new WindowProc and so destroy this very object; the
        // local copy keeps the state alive until the call returns.
        const std::shared_ptr<void> keep = State;
        Call(keep, m);
    }
};

} // namespace

void TZELDragController::Hooked(const std::shared_ptr<THookState> &state, TMessage &m)
{
    if (state->Controller)
        state->Controller->HookMessage(*state, m);
    else if (state->Prev)
        state->Prev(m);
}

// Decides which messages end the drag, then passes them on. CancelDrag can run an OnDrag handler
// that frees the controller, so after it only locals and state are read, never members.
void TZELDragController::HookMessage(THookState &state, TMessage &m)
{
    // Taken first because CancelDrag resets fState, and Escape is swallowed only if a real drag
    // was running; a pending one is cancelled but the key still goes on.
    const TDragDropState before = fState;
    switch (m.Msg) {
    case CN_KEYDOWN:
        if (m.WParam == VK_ESCAPE && before != ddsNone) {
            CancelDrag();
            if (before == ddsDragging) {
                m.Result = 1; // Escape ended the drag and goes no further
                return;
            }
        }
        break;
    case WM_CANCELMODE:
        CancelDrag();
        break;
    case CM_CANCELMODE:
        // Input went to another control; a press on the source itself changes nothing.
        if (m.LParam != LPARAM(fSource) && m.LParam != LPARAM(fHooked))
            CancelDrag();
        break;
    case WM_CAPTURECHANGED:
        if (state.ButtonUp == 0)
            CancelDrag();
        break;
    case WM_LBUTTONUP:
        // Releasing the button normally releases the capture too, which sends WM_CAPTURECHANGED
        // from inside this call. The raised counter stops that from cancelling the drag before
        // EndDrag can drop it.
        ++state.ButtonUp;
        state.Prev(m);
        --state.ButtonUp;
        return;
    }
    state.Prev(m);
}

// Makes source the watched control and moves the hook to its window. Calling it again with the
// same source and window leaves the hook in place.
void TZELDragController::Watch(TControl *source)
{
    if (!fWatch)
        fWatch = std::make_unique<TWatch>(this);
    // One component can be source, target and hooked window at once, so its notification is
    // withdrawn only when no other role still needs it.
    if (fSource && fSource != source && fSource != fTarget && fSource != fHooked)
        fWatch->RemoveFreeNotification(fSource);
    fSource = source;
    if (!source)
        return;
    fWatch->FreeNotification(source);
    TWinControl *window = source->WindowedSelf();
    if (window == fHooked)
        return;
    if (fHooked) {
        // Moving to another window: the former one gets its procedure back.
        TWinControl *former = fHooked;
        std::shared_ptr<THookState> hook = std::move(fHook);
        fHooked = nullptr;
        // If another hook was installed over ours, ours cannot be taken out; with no controller it
        // merely forwards to Prev.
        hook->Controller = nullptr;
        if (const auto *h = former->WindowProc.target<DragHook>(); h && h->State == hook)
            former->WindowProc = hook->Prev;
        if (former != fTarget && former != fSource)
            fWatch->RemoveFreeNotification(former);
    }
    if (!window)
        return;
    fHooked = window;
    fWatch->FreeNotification(window);
    // A fresh state for each installation: an older one may still sit in some window's chain and
    // needs its own Prev.
    fHook = std::make_shared<THookState>();
    fHook->Controller = this;
    // Must be read before WindowProc is overwritten, or the hook would forward to itself.
    fHook->Prev = window->WindowProc;
    window->WindowProc = DragHook{fHook, [](const std::shared_ptr<void> &s, TMessage &m) {
                                      Hooked(std::static_pointer_cast<THookState>(s), m);
                                  }};
}

// Expects fWatch to exist, which holds because BeginDrag calls Watch before any drag can run.
void TZELDragController::WatchTarget(TControl *target)
{
    if (target == fTarget)
        return;
    if (fTarget && fTarget != fSource && fTarget != fHooked)
        fWatch->RemoveFreeNotification(fTarget);
    fTarget = target;
    if (target)
        fWatch->FreeNotification(target);
}

// Drops the hook and the notifications and clears fSource and fTarget, so callers that still need
// those copy them first. A second call finds nothing to do.
void TZELDragController::Unwatch()
{
    if (fHooked) {
        TWinControl *window = fHooked;
        fHooked = nullptr;
        fHook->Controller = nullptr;
        // Taken out only when it is still on top; under another hook it just forwards.
        if (const auto *h = window->WindowProc.target<DragHook>(); h && h->State == fHook)
            window->WindowProc = fHook->Prev;
        fHook.reset();
        if (fWatch)
            fWatch->RemoveFreeNotification(window);
    }
    if (fWatch) {
        if (fSource)
            fWatch->RemoveFreeNotification(fSource);
        if (fTarget)
            fWatch->RemoveFreeNotification(fTarget);
    }
    fSource = nullptr;
    fTarget = nullptr;
}

// Losing the target only clears it and the drag goes on. Losing the source or its hooked window
// ends the drag without raising OnDrag or OnDrop.
void TZELDragController::ControlGone(rtl::TComponent *component)
{
    // Only the component part is left: pointers are compared, never followed.
    if (component == static_cast<rtl::TComponent *>(fTarget))
        fTarget = nullptr;
    const bool sourceGone = component == static_cast<rtl::TComponent *>(fSource);
    if (fHooked && component == static_cast<rtl::TComponent *>(fHooked)) {
        // Its WindowProc went with it, our hook included.
        fHooked = nullptr;
        fHook->Controller = nullptr;
        fHook.reset();
        if (fSource && !sourceGone)
            fWatch->RemoveFreeNotification(fSource);
        fSource = nullptr;
    }
    if (sourceGone)
        fSource = nullptr;
    if ((sourceGone || !fSource) && fState != ddsNone) {
        // Nobody is left to tell: the drag just ends.
        const bool dragging = fState == ddsDragging;
        Unwatch();
        fState = ddsNone;
        if (dragging) {
            StartFadeOut();
            RestoreCursor();
        }
    }
}

// --- the controller

TZELDragController::TZELDragController() = default;

// The flag goes down first so that a method waiting on an event handler sees it. Unwatch needs
// fWatch, and the timer goes before the bitmaps and popup that its callback uses.
TZELDragController::~TZELDragController()
{
    *fAlive = false;
    if (fCursorSet)
        RestoreCursor();
    Unwatch();
    fWatch.reset();
    fTimer.reset();
    fBmp.reset();
    fBmpEx.reset();
    fWnd.reset();
}

HWND TZELDragController::Window() const
{
    // Asking for Handle() would create the window, so an unallocated one is reported as 0.
    return fWnd && fWnd->HandleAllocated() ? fWnd->Handle() : 0;
}

bool TZELDragController::Animating() const
{
    return fTimer && fTimer->Enabled();
}

void TZELDragController::BeginDrag(TControl *aSource, const TPoint &aStartPos)
{
    if (!aSource)
        return;
    // fOffset stays in the source's client coordinates and marks where the item was grabbed;
    // fStartPos is the same point on screen.
    fOffset = aStartPos;
    fStartPos = aSource->ClientToScreen(aStartPos);
    Watch(aSource);
    fState = ddsPending;
}

void TZELDragController::MoveDrag(TControl *aSource, TShiftState, const TPoint &aPos)
{
    if (!aSource)
        return;
    if (fState == ddsPending) {
        // The drag stays pending while both axes are within Px4; exceeding it on one axis is
        // enough.
        if (std::abs(aPos.X - fOffset.X) <= Px4 && std::abs(aPos.Y - fOffset.Y) <= Px4)
            return;
        // The source may sit in another window since the press, so the hook follows it.
        Watch(aSource);
        fPos = aSource->ClientToScreen(aPos);
        fBmp.reset();
        fBmpEx.reset();
        if (!OnGetDragData)
            return;
        const std::shared_ptr<bool> alive = fAlive;
        TDragDropData data = OnGetDragData();
        // The flag is tested first, since fState may no longer exist. A missing or empty bitmap
        // leaves the drag pending, and the next move asks again.
        if (!*alive || fState != ddsPending || !fSource)
            return; // the handler ended the drag (or freed the controller)
        if (data.Bitmap && !data.Bitmap->Empty())
            StartDragging(data);
        return;
    }
    if (fState != ddsDragging)
        return;
    fPos = aSource->ClientToScreen(aPos);
    Redraw();
    WatchTarget(FindDragTarget(GetCursorPos(), false));
    if (OnDrag)
        OnDrag(fSource, fTarget, fTarget ? aPos : fPos);
}

void TZELDragController::StartDragging(TDragDropData &data)
{
    fBmp = std::move(data.Bitmap);
    fSourcePos = data.Origin;
    fState = ddsDragging;
    if (fRounded)
        FadeImageEdges(*fBmp);
    fAlpha = 0;
    fScale = 1.0f;
    // Restarts the animation even if the popup is still fading out from an earlier drag.
    fAnimStep = 0;
    if (!fWnd)
        fWnd = std::make_unique<TImageWindow>();
    if (!fTimer) {
        fTimer = std::make_unique<TTimer>(nullptr);
        fTimer->SetEnabled(false);
        fTimer->SetInterval(15);
        fTimer->SetOnTimer([this](TTimer *) { AnimationStep(); });
    }
    // Keeps the grabbed point under the pointer: pointer (500, 300), origin (0, 0) and offset (20,
    // 10) put the image at (480, 290).
    const TPoint at = Place(fPos, fSourcePos, fOffset);
    SetWindowPos(fWnd->Handle(), HWND_TOPMOST, at.X, at.Y, fBmp->Width(), fBmp->Height(), SWP_NOACTIVATE);
    fTimer->SetEnabled(true);
    // A layered window shows nothing before its first content; ours would show its
    // background, so the (still transparent) image goes in before the window shows.
    Redraw();
    ShowWindow(fWnd->Handle(), SW_SHOWNOACTIVATE);
    // Saved once only, so that crDrag itself is never stored as the cursor to return to.
    if (!fCursorSet) {
        fOldCursor = Screen().Cursor();
        fCursorSet = true;
    }
    Screen().SetCursor(crDrag);
}

void TZELDragController::EndDrag()
{
    // Fade and cursor are dealt with before OnDrop, so a slow handler does not run with the drag
    // cursor showing.
    StartFadeOut();
    RestoreCursor();
    TControl *source = fSource, *target = fTarget;
    const bool dragging = fState == ddsDragging;
    Unwatch();
    if (dragging) {
        // While the handler runs, this state makes CancelDrag return at once.
        fState = ddsDrop;
        if (OnDrop) {
            const std::shared_ptr<bool> alive = fAlive;
            // Kept as a copy: the handler may replace the event or free the controller.
            const TZELDragProc drop = OnDrop;
            drop(source, target, GetCursorPos());
            if (!*alive)
                return;
        }
    }
    fState = ddsNone;
}

void TZELDragController::CancelDrag()
{
    if (fState == ddsNone || fState == ddsDrop)
        return;
    const bool dragging = fState == ddsDragging;
    TControl *source = fSource;
    Unwatch();
    // Set before OnDrag is raised, so a nested CancelDrag does nothing.
    fState = ddsNone;
    if (!dragging)
        return;
    StartFadeOut();
    RestoreCursor();
    if (OnDrag) {
        const TZELDragProc drag = OnDrag;
        // A null target with a screen position, the same form MoveDrag reports when nothing is
        // under the pointer.
        drag(source, nullptr, GetCursorPos());
    }
}

void TZELDragController::StartFadeOut()
{
    // Steps from 100 up are the fade-out, so this jumps there from whatever phase is running.
    // Without a timer no image was ever shown.
    fAnimStep = 100;
    if (fTimer)
        fTimer->SetEnabled(true);
}

void TZELDragController::RestoreCursor()
{
    // Only what the drag set is put back: a click without a drag leaves the cursor alone.
    if (!fCursorSet)
        return;
    fCursorSet = false;
    Screen().SetCursor(fOldCursor);
}

// Steps 0 to 4 bring the scale from 1 to 0.95 and alpha to 0.4; steps 5 to 24 bring them to about
// 1.15 and 0.6. Step 25 stops the timer and the image rests. From 100 on, alpha loses 0.03 a tick,
// about 20 ticks from 0.6, until the popup is hidden.
void TZELDragController::AnimationStep()
{
    if (fAnimStep <= 4) {
        fScale = Add(fScale, -0.01);
        fAlpha = Add(fAlpha, 0.08);
        ++fAnimStep;
    } else if (fAnimStep <= 24) {
        fAlpha = Add(fAlpha, 0.01);
        fScale = Add(fScale, 0.01);
        ++fAnimStep;
    } else if (fAnimStep <= 99) {
        fTimer->SetEnabled(false);
        return;
    } else {
        fAlpha = Add(fAlpha, -0.03);
        fScale = Add(fScale, -0.01);
        ++fAnimStep;
        if (fAlpha <= 0) {
            if (fWnd && fWnd->HandleAllocated())
                ShowWindow(fWnd->Handle(), SW_HIDE);
            fTimer->SetEnabled(false);
            return;
        }
    }
    Redraw();
}

TPoint TZELDragController::ImagePos() const
{
    TPoint at = Place(fPos, fSourcePos, fOffset);
    if (fBmp && fBmpEx && !fBmpEx->Empty()) {
        // Keeps the scaled image centred on the unscaled one: 100 pixels grown to 115 shift left
        // by 7, shrunk to 95 shift right by 2.
        at.X -= (fBmpEx->Width() - fBmp->Width()) / 2;
        at.Y -= (fBmpEx->Height() - fBmp->Height()) / 2;
    }
    return at;
}

void TZELDragController::Redraw()
{
    if (!fBmp || fBmp->Empty() || !fWnd)
        return;
    if (!fBmpEx)
        fBmpEx = std::make_unique<TGPBitmap>();
    const int w = fBmp->Width(), h = fBmp->Height();
    if (Animating()) {
        // Nearest pixel, plain copy: the copy is made only while the animation runs.
        const int sw = std::max(RoundInt(double(w) * fScale), 1), sh = std::max(RoundInt(double(h) * fScale), 1);
        fBmpEx->SetSize(sw, sh);
        const std::uint32_t *src = fBmp->Bits();
        std::uint32_t *dst = fBmpEx->Bits();
        for (int y = 0; y < sh; ++y) {
            // Rounds down, so the index stays inside the source: with h = 100 and sh = 115, the
            // last row 114 maps to 99. The 64-bit product cannot overflow.
            const std::uint32_t *row = src + std::size_t(std::int64_t(y) * h / sh) * std::size_t(w);
            for (int x = 0; x < sw; ++x)
                *dst++ = row[std::int64_t(x) * w / sw];
        }
    }
    // Reached with an empty copy only when no animation has filled it; otherwise the last scaled
    // copy is reused.
    if (fBmpEx->Empty())
        fBmpEx->Assign(fBmp.get());
    // Must follow the resizing above, because ImagePos reads the size of fBmpEx.
    const TPoint at = ImagePos();
    const TSize size{fBmpEx->Width(), fBmpEx->Height()};
    const TPoint origin{0, 0};
    BLENDFUNCTION blend;
    blend.AlphaFormat = AC_SRC_ALPHA;
    // Multiplies the alpha of each pixel, so the soft edges remain; an fAlpha of 0.6 gives 153.
    blend.SourceConstantAlpha = std::uint8_t(std::clamp(RoundInt(double(fAlpha) * 255), 0, 255));
    // Position, size and content change in one call, so moving the popup needs no separate step.
    UpdateLayeredWindow(fWnd->Handle(), &at, &size, fBmpEx->Handle(), &origin, &blend, ULW_ALPHA);
}
