#pragma once
// The drop-down panels that the atom editor opens under an edit atom: a borderless
// top-level tool window with a soft shadow, placed under the atom, closed when the input
// goes elsewhere. The panel is abstract in what it shows; TDropDownListBox offers the
// atom's value list and TDropDownCalendar a month calendar.
#include "controls/GDIPUtils.Bitmap.h"
#include "controls/GDIPUtils.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Controls.h"

#include <QString>
#include <memory>

class TRichContent;
class TAtomItem;
class TAtomEdit;
class TDropDownList;

enum : vcl::UINT {
    WM_DROPPANEL_DROPDOWN = 1816, // posted or sent to the panel: show it
    WM_DROPPANEL_CLOSEUP = 1817,  // hide it
    WM_DROPPANEL_REPLACED = 1818, // sent to the owner: the atom took the chosen value
};

// How a popup's frame and shadow look: radius, rounded corners, shadow width (scaled),
// the shadow's left offset, the body colour, and whether the shadow is anti-aliased; then
// the outline (clDefault: the edit style's focus colour, clNone: none), the shadow's
// darkest colour and the window's constant alpha.
struct TPopupShadowLook {
    int radius;
    TGPRoundCorners corners;
    int shadowSize;
    int leftOffset;
    vcl::TColor bodyColor;
    bool smoothShadow;
    vcl::TColor borderColor = vcl::clDefault;
    std::uint32_t shadowColor = 0xFF282828u;
    std::uint8_t constantAlpha = 255;
};
// max(2, radius / 1.6 rounded half to even): the room between the frame's edge and the popup.
int PopupShadowInset(int radius);
// Paints the frame and shadow of a popup of outer `size` at `at` (screen) into `bmp` and
// shows them in a click-through layered window that never activates; `inner` receives the
// popup's own rectangle relative to `at`.
std::unique_ptr<vcl::TWinControl> ShowPopupShadow(TGPBitmap &bmp, vcl::TPoint at, vcl::TSize size,
                                                  const TPopupShadowLook &look, vcl::TRect &inner);

// The frame settings that shadowed popups share.
class TPopupFrameOptions {
public:
    TPopupFrameOptions(int radius, TGPRoundCorners corners) : fShadowRadius(radius), fShadowCorners(corners) {}
    int FrameWidth() const { return fFrameWidth; }
    void SetFrameWidth(int value) { fFrameWidth = value; }
    int ShadowRadius() const { return fShadowRadius; }
    void SetShadowRadius(int value) { fShadowRadius = value; }
    TGPRoundCorners ShadowCorners() const { return fShadowCorners; }
    void SetShadowCorners(TGPRoundCorners value) { fShadowCorners = value; }
    // Shadow width at 96 DPI.
    int ShadowSize() const { return fShadowSize; }
    void SetShadowSize(int value) { fShadowSize = value; }

protected:
    int fShadowRadius;
    TGPRoundCorners fShadowCorners;
    int fShadowSize = 7;
    int fFrameWidth = 0;
};

// Drop-down panel, drop-down list box and calendar
class TDropDownPanel : public vcl::TCustomControl, public TPopupFrameOptions {
public:
    // The owner is the control whose atom is edited (the panel keeps no window parent, so
    // it shows as a top-level popup).
    explicit TDropDownPanel(rtl::TComponent *owner = nullptr);
    // Destroys the shadow and clears the editor's reference when it still names this panel.
    ~TDropDownPanel() override;

    // The top-left corner of the panel's outer rectangle (shadow room included) on the screen.
    vcl::TPoint DropLocation() const { return fDropLocation; }
    void SetDropLocation(vcl::TPoint value) { fDropLocation = value; }
    // Moves the panel from the atom; hosts set it when the editor asks them (message 1811).
    vcl::TPoint LocOffset() const { return fLocOffset; }
    void SetLocOffset(vcl::TPoint value) { fLocOffset = value; }
    vcl::TSize DropSize() const { return fDropSize; }
    void SetDropSize(vcl::TSize value) { fDropSize = value; }
    vcl::TSize ItemSize() const { return fItemSize; }
    void SetItemSize(vcl::TSize value) { fItemSize = value; }

    // max(2, ShadowRadius / 1.6 rounded half to even): the room between the outer
    // rectangle and the panel window.
    int ShadowInset() const;

    // The content and atom edited, and the host's column and row tags (null outside a grid).
    virtual void SetOwnerInfo(TRichContent *content, TAtomItem *atom, void *tagX, void *tagY);
    // Draws the shadow window, then shows the panel inside it.
    virtual void DropDown();
    // Hides the panel and its shadow.
    virtual void CloseUp();
    // The panel itself or one of its own controls.
    virtual bool IsMe(const vcl::TControl *control) const;
    virtual void DoFillDropList(TAtomEdit *atom) {}
    // DropSize 200 x 200, as wide as the atom and under it; a value list with a
    // DropDownWidth above 0 gives that width, right-aligned on the atom.
    virtual void DoGetPopupRect(int inset);
    // Writes the chosen value into the atom.
    virtual void ReplaceValue() {}
    // Incremental search on `text`.
    virtual void Select(const QString &text) {}

    TRichContent *Content() const { return fTargetContent; }
    TAtomItem *TargetAtom() const { return fTargetAtom; }
    // The target atom when it is an edit atom.
    TAtomEdit *Atom() const;
    void *TagX() const { return fTargetCol; }
    void *TagY() const { return fTargetRow; }
    // The shadow's window while the panel shows, else null.
    vcl::TWinControl *ShadowWindow() const { return fWndShadow.get(); }
    // The picture the shadow window shows (kept for tests and the next drop-down).
    const TGPBitmap *ShadowBitmap() const { return fShadowBmp.get(); }

    // The editor's panel reference: the destructor of the panel it names sets it to null.
    static void WatchReference(TDropDownPanel **reference);

    void Dispatch(vcl::TMessage &message) override;
    void KeyDown(vcl::WORD &key, vcl::TShiftState shift) override;

protected:
    void CreateParams(vcl::TCreateParams &params) override;
    void DestroyWnd() override;
    void DestroyShadow();
    // The owner as a windowed control.
    vcl::TWinControl *OwnerControl() const;

    std::unique_ptr<vcl::TWinControl> fWndShadow;
    std::unique_ptr<TGPBitmap> fShadowBmp;
    vcl::TPoint fDropLocation;
    vcl::TPoint fLocOffset;
    vcl::TSize fDropSize;
    vcl::TSize fItemSize;
    TRichContent *fTargetContent = nullptr;
    TAtomItem *fTargetAtom = nullptr;
    void *fTargetCol = nullptr;
    void *fTargetRow = nullptr;
};
