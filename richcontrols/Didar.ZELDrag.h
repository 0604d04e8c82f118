#pragma once
// The drag controller: an image of the dragged thing follows the mouse in a layered,
// click-through popup, grows and fades in when the drag starts and fades out when it ends.
// The owning control decides what is dragged: it drives the controller from its mouse
// handlers (BeginDrag at the press, MoveDrag on each move, EndDrag at the release),
// supplies the image through OnGetDragData and hears of the movement and the drop through
// OnDrag and OnDrop.
//
// Between BeginDrag and the end the controller also watches the source's window: Escape,
// the capture taken by another window and a cancel-mode message end the drag without a
// drop (CancelDrag). A source or target that is destroyed during the drag is forgotten at
// once and never called again.
//
// Main thread only; the animation runs on a 15 ms platform timer.
#include "controls/GDIPUtils.Bitmap.h"
#include "platform/vcl/Controls.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace vcl {
class TTimer;
}

enum TDragDropState : std::uint8_t { ddsNone, ddsPending, ddsDragging, ddsDrop };

// What OnGetDragData answers: the image (null: nothing to drag yet) and its top-left
// corner in the source's client coordinates.
struct TDragDropData {
    std::unique_ptr<TGPBitmap> Bitmap;
    vcl::TPoint Origin;
};

using TZELDragProc = std::function<void(vcl::TControl *aSource, vcl::TControl *aTarget, const vcl::TPoint &aPos)>;
using TZELGetDragData = std::function<TDragDropData()>;

// Fades the edges of a premultiplied image over min(width, height) div 8 pixels along a
// cosine, corners rounded; images of 7 pixels or less across are left alone.
void FadeImageEdges(TGPBitmap &aBitmap);

class TZELDragController {
public:
    TZELDragController();
    ~TZELDragController();
    TZELDragController(const TZELDragController &) = delete;
    TZELDragController &operator=(const TZELDragController &) = delete;

    bool Rounded() const { return fRounded; }
    void SetRounded(bool value) { fRounded = value; }
    TDragDropState State() const { return fState; }

    TZELGetDragData OnGetDragData;
    // Each move of a drag: the control under the mouse (null: none) and the point, in the
    // source's client coordinates over a target, on the screen over none.
    TZELDragProc OnDrag;
    // The release of a drag: the target and the mouse's screen position.
    TZELDragProc OnDrop;

    // aStartPos in aSource's client coordinates. Only from ddsNone.
    void BeginDrag(vcl::TControl *aSource, const vcl::TPoint &aStartPos);
    // aPos in aSource's client coordinates.
    void MoveDrag(vcl::TControl *aSource, vcl::TShiftState Shift, const vcl::TPoint &aPos);
    void EndDrag();
    // Ends the drag without a drop: the image fades out, the cursor comes back, and a
    // drag that was showing tells OnDrag once more that it is over no target (screen
    // position), so that the owner takes its drop mark away. A pending drag just ends.
    void CancelDrag();

    // --- inspection
    vcl::HWND Window() const; // 0 until the first drag showed it
    const TGPBitmap *Image() const { return fBmp.get(); }
    const TGPBitmap *ShownImage() const { return fBmpEx.get(); }
    vcl::TControl *Source() const { return fSource; }
    vcl::TControl *Target() const { return fTarget; }
    float Alpha() const { return fAlpha; }
    float Scale() const { return fScale; }
    int AnimStep() const { return fAnimStep; }
    bool Animating() const;
    // The window's top-left corner (screen) for the image shown now.
    vcl::TPoint ImagePos() const;

private:
    class TWatch;
    class TImageWindow;
    struct THookState;

    void StartDragging(TDragDropData &data);
    void Redraw();
    void AnimationStep();
    void StartFadeOut();
    void RestoreCursor();
    // Listens to the source's window and to the source and target lifetimes.
    void Watch(vcl::TControl *source);
    void WatchTarget(vcl::TControl *target);
    void Unwatch();
    void ControlGone(rtl::TComponent *component);
    static void Hooked(const std::shared_ptr<THookState> &state, vcl::TMessage &m);
    void HookMessage(THookState &state, vcl::TMessage &m);

    std::unique_ptr<TImageWindow> fWnd;
    std::unique_ptr<TGPBitmap> fBmp;
    std::unique_ptr<TGPBitmap> fBmpEx;
    vcl::TPoint fStartPos;
    vcl::TPoint fPos;
    vcl::TPoint fOffset;
    float fAlpha = 0;
    float fScale = 1;
    int fAnimStep = 0;
    vcl::TCursor fOldCursor = vcl::crDefault;
    bool fCursorSet = false;
    TDragDropState fState = ddsNone;
    std::unique_ptr<vcl::TTimer> fTimer;
    vcl::TControl *fSource = nullptr;
    vcl::TControl *fTarget = nullptr;
    vcl::TPoint fSourcePos;
    bool fRounded = false;

    std::unique_ptr<TWatch> fWatch;
    vcl::TWinControl *fHooked = nullptr;
    std::shared_ptr<THookState> fHook;
    // Cleared by the destructor, so that a handler that frees the controller ends the call.
    std::shared_ptr<bool> fAlive = std::make_shared<bool>(true);
};
