#pragma once
// Picture drawing helpers of the owner-drawn buttons (a silhouette in one colour; grey,
// unchanged or over-saturated), the library's check and radio labels, whose state
// pictures follow the monitor's resolution, and its owner-drawn push buttons with their
// per-state appearance and the stylers that share one appearance among many buttons.
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/PackControls.h"
#include "platform/vcl/Pictures.h"
#include "platform/vcl/StdCtrls.h"

#include <QList>
#include <utility>

// The whole picture stretched to `rect`, every pixel in `color` with its own alpha. An
// empty picture draws nothing.
void DrawPictureTinted(vcl::TCanvas &canvas, const vcl::TPicture &picture, vcl::TColor color, const vcl::TRect &rect);
// Mode 0 grey (luminance), 1 unchanged, 2 over-saturated; any other mode is 0.
void DrawPictureSaturated(vcl::TCanvas &canvas, const vcl::TPicture &picture, const vcl::TRect &rect, std::uint8_t mode);

// "96" below 120 pixels per inch, "144" from 144 up, "120" otherwise.
QString ResolutionSuffix(int pixelsPerInch);

class TPersoCheckLabel : public vcl::TAdvGraphicCheckLabel {
public:
    explicit TPersoCheckLabel(rtl::TComponent *owner = nullptr);
    // "CHECK": "Coche_vide" and "Coche_plein" for the monitor's resolution.
    void LoadStatePictures(const QString &name, const QString *uncheckedText = nullptr,
                           const QString *checkedText = nullptr) override;
    // Pictures stored in a form file give way to the ones of the current resolution.
    void Loaded() override;

protected:
    // No hover tracking inside the box and no OnMouseMove.
    void MouseMove(vcl::TShiftState, int, int) override {}
    void LoadPictures(const QString &unchecked, const QString &checked, const QString *uncheckedText,
                      const QString *checkedText);
};

class TPersoRadioLabel : public TPersoCheckLabel {
public:
    explicit TPersoRadioLabel(rtl::TComponent *owner = nullptr);
    // "CHECK": "Radio_off" and "Radio_on" for the monitor's resolution.
    void LoadStatePictures(const QString &name, const QString *uncheckedText = nullptr,
                           const QString *checkedText = nullptr) override;

protected:
    // A checked label ignores clicks, Space and Enter.
    void ToggleChecked() override;
    // Checking unchecks the radio buttons and radio labels of the same parent first.
    void CheckClicked() override;
};

// --- owner-drawn push buttons

class TCustomPersoButton;

// Keeps Down and GroupIndex in step with a linked custom action, and the action's image in
// the button's picture.
class TCustomPersoButtonActionLink : public vcl::TControlActionLink {
public:
    explicit TCustomPersoButtonActionLink(vcl::TControl *client);
    bool IsCheckedLinked() const override;
    bool IsGroupIndexLinked() const override;
    bool IsImageIndexLinked() const override;
    void SetChecked(bool v) override;
    void SetGroupIndex(int v) override;
    void SetImageIndex(int v) override;
    // The picture holds the action list's image `index` (same size, same pixels).
    virtual bool IsPictureLinked(int index) const;
    int ImageIndex() const { return fImageIndex; }
    void SetLinkedImageIndex(int v) { fImageIndex = v; }

protected:
    void AssignClient(vcl::TControl *client) override;

private:
    TCustomPersoButton *fClient = nullptr;
    int fImageIndex = -1;
};

// The base of the library's push buttons: the four states of a speed button, groups of
// buttons of one parent (one down at a time), Default and Cancel keys, a ModalResult
// handed to the owning form, hot tracking and an action link. Its own paint is a plain
// button face; descendants paint themselves.
class TCustomPersoButton : public vcl::TCustomControl {
public:
    explicit TCustomPersoButton(rtl::TComponent *owner = nullptr);
    ~TCustomPersoButton() override;

    bool AllowAllUp() const { return fAllowAllUp; }
    void SetAllowAllUp(bool v);
    bool Default() const { return fDefault; }
    void SetDefault(bool v) { fDefault = v; }
    bool Cancel() const { return fCancel; }
    void SetCancel(bool v) { fCancel = v; }
    // Always up outside a group; a down button of a group without AllowAllUp is released
    // only by another member going down.
    bool Down() const { return fDown; }
    void SetDown(bool v);
    int GroupIndex() const { return fGroupIndex; }
    void SetGroupIndex(int v);
    int ModalResult() const { return fModalResult; }
    void SetModalResult(int v) { fModalResult = v; }
    // Not owned; a list that goes is forgotten.
    vcl::TPngImageList *Images() const { return fImages; }
    void SetImages(vcl::TPngImageList *images);

    vcl::TButtonState State() const { return fState; }
    // Hot: the mouse is over the button.
    bool MouseInControl() const { return fMouseInControl; }
    bool Dragging() const { return fDragging; }

    // A grouped button toggles Down, then OnClick (or the action) runs, then a non-zero
    // ModalResult goes to the owner when it is a form.
    void Click() override;
    void Dispatch(vcl::TMessage &message) override;
    void Notification(rtl::TComponent *component, rtl::TOperation operation) override;

    // The picture that a linked action's image goes into; none at this level.
    virtual vcl::TPicture *ActionPicture() { return nullptr; }

protected:
    friend class TCustomPersoButtonActionLink;
    void CreateParams(vcl::TCreateParams &params) override;
    void Paint() override;
    void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    void MouseMove(vcl::TShiftState shift, int x, int y) override;
    void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    void MouseEnter() override;
    void MouseLeave() override;
    std::unique_ptr<vcl::TControlActionLink> CreateActionLink() override;
    void ActionChange(vcl::TBasicAction *sender, bool checkDefaults) override;
    // Asks the layer which control is under the cursor and sends itself the enter or
    // leave notification that matches.
    void RefreshHotState();
    // The release point lies on the button (its bottom row included).
    bool IsInside(int x, int y) const { return x >= 0 && x < ClientWidth() && y >= 0 && y <= ClientHeight(); }
    // Enabled state at paint time: bsDisabled while disabled, back to up (or exclusive)
    // once enabled.
    void UpdateEnabledState();
    // Down in a group.
    bool Pressed() const { return fState == vcl::bsDown || fState == vcl::bsExclusive; }
    void ImagesChanged()
    {
        if (!fImageChangeLink.Sender())
            fImages = nullptr; // the list is going
        if (HandleAllocated())
            Invalidate();
    }

    int fGroupIndex = 0;
    bool fDown = false;
    bool fDragging = false;
    bool fAllowAllUp = false;
    bool fMouseInControl = false;
    bool fDefault = false;
    bool fCancel = false;
    int fModalResult = 0;
    vcl::TPngImageList *fImages = nullptr;
    vcl::TChangeLink fImageChangeLink;
    vcl::TButtonState fState = vcl::bsUp;

private:
    void NotifyGroup();
    void ButtonPressed(vcl::TMessage &message);
};

enum TLookPersoButton : std::uint8_t { lpbAccueil, lpbNavigation, lpbNormal, lpbToolButton, lpbToolButtonOnOff, lpbCustom };
// Scoped: the newer button's border types take the plain names.
enum class TBorderTypePersoButton : std::uint8_t { btNone, btSimple, bt3D };
enum TPicturePosition : std::uint8_t { plpLeft, plpTop };

class TPersoButtonAppearance;
using TPersoAppearanceEvent = std::function<void(TPersoButtonAppearance *sender)>;

// Stores a differing value; true when it changed.
template <class V> bool StoreChanged(V &field, const V &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// A setting with its getter and a setter that stores a differing value and then calls
// the class's Changed; the field starts at `Initial`.
#define ZEL_NOTIFYING_VALUE(Type, Name, Initial)                                           \
public:                                                                                    \
    Type Name() const { return f##Name; }                                                  \
    void Set##Name(Type v)                                                                 \
    {                                                                                      \
        if (StoreChanged(f##Name, v))                                                      \
            Changed();                                                                     \
    }                                                                                      \
                                                                                           \
private:                                                                                   \
    Type f##Name = Initial;

// Copies `from` into `into` unless they are the same picture; true when it copied.
bool CopyPicture(vcl::TPicture &into, const vcl::TPicture &from);

// Every visual setting of a TPersoButton. A setter stores a differing value and raises
// OnChange; Opacity is clamped to 0..100; LeftOverBandWidth raises nothing. Look applies
// its palette only while the owner is designed (at run time the form file holds the
// colours).
class TPersoButtonAppearance : public rtl::TPersistent {
public:
    // `owner`: the button or the styler; its design state decides whether Look applies a
    // palette.
    explicit TPersoButtonAppearance(rtl::TComponent *owner);
    rtl::TComponent *Owner() const { return fParent; }

    // Every property but CaptionUpperCase, Transparent and OnChange (pictures by content),
    // then one change; other sources raise the platform's assignment error.
    void Assign(const rtl::TPersistent *source) override;

    ZEL_NOTIFYING_VALUE(vcl::TColor, BorderColor, vcl::TColor(15263976))
    ZEL_NOTIFYING_VALUE(vcl::TColor, BorderColorHot, vcl::clBlack)
    ZEL_NOTIFYING_VALUE(vcl::TColor, BorderColorDown, vcl::clBlack)
    ZEL_NOTIFYING_VALUE(vcl::TColor, BorderColorDisable, vcl::clBlack)
    ZEL_NOTIFYING_VALUE(int, BorderRoundOffset, 0)
    ZEL_NOTIFYING_VALUE(TBorderTypePersoButton, BorderType, TBorderTypePersoButton::btSimple)
    ZEL_NOTIFYING_VALUE(vcl::TAlignment, CaptionAlignment, vcl::taCenter)
    ZEL_NOTIFYING_VALUE(vcl::TColor, CaptionColor, vcl::TColor(8684415))
    ZEL_NOTIFYING_VALUE(vcl::TColor, CaptionColorHot, vcl::TColor(3351444))
    ZEL_NOTIFYING_VALUE(vcl::TColor, CaptionColorDown, vcl::TColor(5194467))
    ZEL_NOTIFYING_VALUE(vcl::TColor, CaptionColorDisable, vcl::clBlack)
    ZEL_NOTIFYING_VALUE(int, CaptionMargin, 4)
    ZEL_NOTIFYING_VALUE(bool, CaptionUpperCase, false)
    ZEL_NOTIFYING_VALUE(vcl::TColor, Color, vcl::TColor(16053490))
    ZEL_NOTIFYING_VALUE(vcl::TColor, ColorHot, vcl::clNone)
    ZEL_NOTIFYING_VALUE(vcl::TColor, ColorDown, vcl::TColor(16053490))
    ZEL_NOTIFYING_VALUE(TPicturePosition, PictureLeftPosition, plpLeft)
    ZEL_NOTIFYING_VALUE(int, PictureMargin, 4)
    ZEL_NOTIFYING_VALUE(bool, PictureStretch, false)
    ZEL_NOTIFYING_VALUE(bool, RightSeparator, false)
    ZEL_NOTIFYING_VALUE(vcl::TColor, PictureLeftColor, vcl::clNone)
    ZEL_NOTIFYING_VALUE(vcl::TColor, PictureColorHot, vcl::clNone)
    ZEL_NOTIFYING_VALUE(vcl::TColor, PictureColorDown, vcl::clNone)
    ZEL_NOTIFYING_VALUE(vcl::TColor, PictureRightColor, vcl::clNone)
    ZEL_NOTIFYING_VALUE(vcl::TColor, RightSeparatorColor, vcl::clBlack)
    ZEL_NOTIFYING_VALUE(vcl::TColor, RightSeparatorColor2, vcl::clBlack)
    ZEL_NOTIFYING_VALUE(bool, Transparent, true)
    ZEL_NOTIFYING_VALUE(int, ImageIndexLeft, -1)
    ZEL_NOTIFYING_VALUE(int, ImageIndexRight, -1)

public:
    // Stored without a change: the next paint shows it.
    int LeftOverBandWidth() const { return fLeftOverBandWidth; }
    void SetLeftOverBandWidth(int v) { fLeftOverBandWidth = v; }
    TLookPersoButton Look() const { return fLook; }
    void SetLook(TLookPersoButton v);
    // Recolours the caption of the two tool looks.
    bool ImportantTool() const { return fImportantTool; }
    void SetImportantTool(bool v);
    int Opacity() const { return fOpacity; }
    void SetOpacity(int v);
    vcl::TPicture &PictureLeft() { return fPictureLeft; }
    const vcl::TPicture &PictureLeft() const { return fPictureLeft; }
    void SetPictureLeft(const vcl::TPicture &picture);
    vcl::TPicture &PictureRight() { return fPictureRight; }
    const vcl::TPicture &PictureRight() const { return fPictureRight; }
    void SetPictureRight(const vcl::TPicture &picture);

    TPersoAppearanceEvent OnChange;
    void Changed();

private:
    rtl::TComponent *fParent;
    int fLeftOverBandWidth = 0;
    TLookPersoButton fLook = lpbNormal;
    bool fImportantTool = false;
    int fOpacity = 0;
    vcl::TPicture fPictureLeft;
    vcl::TPicture fPictureRight;
};

// The buttons that name a styler (not owned): told of its changes, and made to forget it
// when it goes first.
template <class Button> class TStyledButtons {
public:
    void RegisterButton(Button *button) { fToolButtonList.append(button); }
    void UnregisterButton(Button *button) { fToolButtonList.removeOne(button); }
    const QList<Button *> &Buttons() const { return fToolButtonList; }
    // Each button in list order re-fits its width when auto-sized, then repaints.
    void NotifyButtons()
    {
        for (Button *button : QList<Button *>(fToolButtonList)) {
            if (button->AutoSizeWidth())
                button->AdjustWidthSize();
            button->Invalidate();
        }
    }

protected:
    ~TStyledButtons() = default;
    // Buttons that outlive their styler keep painting with their own appearance.
    void ReleaseButtons()
    {
        for (Button *button : std::exchange(fToolButtonList, {}))
            button->StylerDestroyed();
    }

private:
    QList<Button *> fToolButtonList;
};

// Moves `button` from the styler in `field` to `styler`; false when it was there already.
template <class Styler, class Button> bool RelinkStyler(Styler *&field, Styler *styler, Button *button)
{
    if (styler == field)
        return false;
    if (field)
        field->UnregisterButton(button);
    field = styler;
    if (field)
        field->RegisterButton(button);
    return true;
}

// One appearance (of class A, made with the styler as owner) shared by every button that
// names the styler; each change of it reaches the buttons.
template <class A, class Button> class TButtonStylerOf : public rtl::TComponent, public TStyledButtons<Button> {
public:
    explicit TButtonStylerOf(rtl::TComponent *owner) : TComponent(owner), fAppearance(std::make_unique<A>(this))
    {
        fAppearance->OnChange = [this](A *) {
            if (!HasState(rtl::csDestroying))
                this->NotifyButtons();
        };
    }
    ~TButtonStylerOf() override { this->ReleaseButtons(); }

    A &Appearance() { return *fAppearance; }
    // Copies it, then tells the buttons.
    void SetAppearance(const A &appearance)
    {
        fAppearance->Assign(&appearance);
        this->NotifyButtons();
    }

private:
    std::unique_ptr<A> fAppearance;
};

class TPersoButton;

class TPersoButtonStyler : public TButtonStylerOf<TPersoButtonAppearance, TPersoButton> {
public:
    explicit TPersoButtonStyler(rtl::TComponent *owner = nullptr);
    // Published, never raised.
    std::function<void(TPersoButtonStyler *sender)> OnChange;
};

// What the library's styled buttons share: an own appearance of class A (made with the
// button as owner), an optional styler S whose appearance takes its place, and a width that
// can follow the content (Self::AdjustWidthSize).
template <class Self, class A, class S> class TStyledPersoButton : public TCustomPersoButton {
public:
    explicit TStyledPersoButton(rtl::TComponent *owner) : TCustomPersoButton(owner), fAppearance(std::make_unique<A>(this))
    {
        SetWidth(5 * Height());
        fAppearance->OnChange = [this](A *) { AppearanceChanged(); };
    }
    ~TStyledPersoButton() override { fAppearance->OnChange = nullptr; }

    A &Appearance() { return *fAppearance; }
    // Copies it into the own appearance.
    void SetAppearance(const A &appearance)
    {
        fAppearance->Assign(&appearance);
        Invalidate();
    }
    // The styler's appearance when there is a styler, else the own one.
    A &EffectiveAppearance() { return fStyler ? fStyler->Appearance() : *fAppearance; }
    S *Styler() const { return fStyler; }
    void SetStyler(S *styler)
    {
        if (!RelinkStyler(fStyler, styler, static_cast<Self *>(this)) || HasState(rtl::csDestroying))
            return;
        if (fAutoSizeWidth)
            static_cast<Self *>(this)->AdjustWidthSize();
        Invalidate();
    }
    bool AutoSizeWidth() const { return fAutoSizeWidth; }
    void SetAutoSizeWidth(bool v)
    {
        if (v == fAutoSizeWidth)
            return;
        fAutoSizeWidth = v;
        if (v)
            static_cast<Self *>(this)->AdjustWidthSize();
    }
    // Its styler went first: the own appearance paints again.
    void StylerDestroyed()
    {
        fStyler = nullptr;
        Invalidate();
    }

protected:
    void AppearanceChanged()
    {
        if (HasState(rtl::csDestroying))
            return;
        if (fAutoSizeWidth)
            static_cast<Self *>(this)->AdjustWidthSize();
        Invalidate();
    }

    std::unique_ptr<A> fAppearance;
    S *fStyler = nullptr;
    bool fAutoSizeWidth = false;
};

// The owner-drawn push button of the forms: a caption and up to two pictures in per-state
// colours from its own appearance or its styler's, an optional right action zone with
// its own click and hint, a background blended over the parent's at an opacity, and a
// width that can follow its content.
class TPersoButton : public TStyledPersoButton<TPersoButton, TPersoButtonAppearance, TPersoButtonStyler> {
public:
    explicit TPersoButton(rtl::TComponent *owner = nullptr);
    ~TPersoButton() override;

    bool RightActionVisible() const { return fRightActionVisible; }
    void SetRightActionVisible(bool v);
    QString RightHint() const { return fRightHint; }
    void SetRightHint(const QString &v) { fRightHint = v; }
    // Shows the hot look whatever the mouse does.
    bool ExternalActivation() const { return fExternalActivation; }
    void SetExternalActivation(bool v);
    // The mouse is over the right action zone.
    bool OverRightButton() const { return fOverRightButton; }
    vcl::TNotifyEvent OnRightClick;

    // Width from the content: edge, left picture, caption, separator, right picture.
    void AdjustWidthSize();
    // The right zone's left edge.
    int RightButtonPosition();
    // The two pictures this paint shows: own picture, own index, styler's picture,
    // styler's index, in that order.
    void ResolvePictures(vcl::TPicture &left, vcl::TPicture &right);

    // On the right zone (with a separator): OnRightClick or the action, no group toggle
    // and no ModalResult; elsewhere the base's click.
    void Click() override;
    void ChangeScale(int m, int d, bool isDpiChange) override;
    void Dispatch(vcl::TMessage &message) override;
    vcl::TPicture *ActionPicture() override { return &fAppearance->PictureLeft(); }
    // The painting of Paint, on any canvas.
    void PaintOn(vcl::TCanvas &canvas);

protected:
    void Paint() override;
    void MouseMove(vcl::TShiftState shift, int x, int y) override;

private:
    void OpacityFill(vcl::TCanvas &canvas, const vcl::TRect &r, const TPersoButtonAppearance &a);
    void FillZone(vcl::TCanvas &canvas, const vcl::TRect &r, vcl::TColor color);
    // Width of the left (right) picture for the width formula; 0 without one.
    int PictureWidthFor(bool left);
    QString PaintedCaption();

    bool fRightActionVisible = true;
    QString fRightHint;
    bool fExternalActivation = false;
    bool fOverRightButton = false;
};

void RegisterVivuRivizoClasses();
