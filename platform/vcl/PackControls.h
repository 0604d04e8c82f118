#pragma once
// Stand-ins of the component pack's pieces that the library's forms stand on: the
// graphic check label (a picture per state beside a text per state, a toggle and a check
// notification that descendants override) and the GDI+ fill (a rounded rectangle with
// an optional gradient, mirror half, border and opacity).
#include "platform/vcl/Controls.h"
#include "platform/vcl/GdiPlus.h"
#include "platform/vcl/Pictures.h"
#include "platform/vcl/StdCtrls.h"

namespace vcl {

enum TCheckKind : std::uint8_t { ckCheck, ckLike, ckAvailable, ckWish, ckBookmark, ckFavorite, ckInCart, ckFollowing, ckCustom };

// What the check label shows in one state.
class TLabelSettings : public rtl::TPersistent {
    Q_GADGET
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(vcl::TFont *Font READ FontPtr)
    Q_PROPERTY(vcl::TPicture *Picture READ PicturePtr)
    Q_PROPERTY(vcl::TPicture *DisabledPicture READ DisabledPicturePtr)
    Q_PROPERTY(vcl::TPicture *HoverPicture READ HoverPicturePtr)
    Q_PROPERTY(vcl::TFontStyles HoverFontStyle READ HoverFontStyle WRITE SetHoverFontStyle)
    Q_PROPERTY(vcl::TColor PictureColor READ PictureColor WRITE SetPictureColor)
    ZEL_PUBLISHED_CLASS
public:
    TLabelSettings();
    QString Text() const { return fText; }
    void SetText(const QString &v);
    TFont &Font() { return fFont; }
    TPicture &Picture() { return fPicture; }
    TPicture &DisabledPicture() { return fDisabledPicture; }
    TPicture &HoverPicture() { return fHoverPicture; }
    TFontStyles HoverFontStyle() const { return fHoverFontStyle; }
    void SetHoverFontStyle(TFontStyles v);
    TColor PictureColor() const { return fPictureColor; }
    void SetPictureColor(TColor v);
    void Assign(const rtl::TPersistent *source) override;
    std::function<void()> OnChange;

private:
    TFont *FontPtr() { return &fFont; }
    TPicture *PicturePtr() { return &fPicture; }
    TPicture *DisabledPicturePtr() { return &fDisabledPicture; }
    TPicture *HoverPicturePtr() { return &fHoverPicture; }
    void Changed();
    QString fText;
    TFont fFont;
    TPicture fPicture;
    TPicture fDisabledPicture;
    TPicture fHoverPicture;
    TFontStyles fHoverFontStyle;
    TColor fPictureColor = clNone;
};

class TAdvGraphicCheckLabel : public TCustomControl {
public:
    explicit TAdvGraphicCheckLabel(rtl::TComponent *owner = nullptr);
    ~TAdvGraphicCheckLabel() override;

    bool Checked() const { return fChecked; }
    // Every change runs CheckClicked.
    void SetChecked(bool v);
    TCheckKind Kind() const { return fKind; }
    void SetKind(TCheckKind kind);
    TLabelSettings &StateChecked() { return fStateChecked; }
    TLabelSettings &StateUnChecked() { return fStateUnChecked; }
    // The settings painted now.
    TLabelSettings &CurrentState() { return fChecked ? fStateChecked : fStateUnChecked; }
    bool Transparent() const { return fTransparent; }
    void SetTransparent(bool v);
    TAlignment Alignment() const { return fAlignment; }
    void SetAlignment(TAlignment v);
    bool ReturnIsTab() const { return fReturnIsTab; }
    void SetReturnIsTab(bool v) { fReturnIsTab = v; }
    bool ShowFocus() const { return fShowFocus; }
    void SetShowFocus(bool v);
    bool Hovered() const { return fHovered; }
    // The text wraps at the control's width; an auto-sized label then keeps its width and
    // fits its height.
    bool MultiLine() const { return fMultiLine; }
    void SetMultiLine(bool v);
    // The text is shown (and measured) in upper case; the states keep their own texts.
    bool UpperCase() const { return fUpperCase; }
    void SetUpperCase(bool v);
    // The picture's place: at the left, vertically centred (13 pixels at 96 DPI when the
    // state has no picture).
    TRect BoxRect();

    TNotifyEvent OnCheckClick;

    // Pictures for a kind: "GC_<name>" unchecked and "GC_<name>_ACTIVE" checked, when the
    // program holds them (the box is drawn otherwise); then the texts given.
    virtual void LoadStatePictures(const QString &name, const QString *uncheckedText = nullptr,
                                   const QString *checkedText = nullptr);
    // Copies the unchecked text to the checked state when that is empty.
    void Loaded() override;
    void Dispatch(TMessage &message) override;
    void ChangeScale(int m, int d, bool isDpiChange) override;

protected:
    // Run by a left release inside the box, and by Space or Enter.
    virtual void ToggleChecked();
    // Run by every change of Checked; calls OnCheckClick.
    virtual void CheckClicked();
    void Paint() override;
    bool CanAutoSize(int &newWidth, int &newHeight) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void KeyPress(QChar &key) override;

private:
    void SettingsChanged();
    TPicture &ShownPicture();
    QString ShownText();
    unsigned TextFlags() const;
    bool fChecked = false;
    TCheckKind fKind = ckCheck;
    TLabelSettings fStateChecked;
    TLabelSettings fStateUnChecked;
    bool fTransparent = true;
    TAlignment fAlignment = taLeftJustify;
    bool fReturnIsTab = false;
    bool fShowFocus = true;
    bool fHovered = false;
    bool fMultiLine = false;
    bool fUpperCase = false;
};

enum TGDIPGradient : std::uint8_t { gtSolid, gtVertical, gtHorizontal, gtForwardDiagonal, gtBackwardDiagonal };
enum TFillRoundingType : std::uint8_t { rtNone, rtTop, rtBottom, rtBoth, rtLeft, rtRight };

// Colours are TColor (clNone: nothing of that part); opacities 0-255.
class TGDIPFill {
public:
    TColor Color = clWhite;
    TColor ColorTo = clNone;
    TColor ColorMirror = clNone;
    TColor ColorMirrorTo = clNone;
    TGDIPGradient GradientType = gtVertical;
    TGDIPGradient GradientMirrorType = gtSolid;
    int Opacity = 255;
    int OpacityTo = 255;
    int OpacityMirror = 255;
    int OpacityMirrorTo = 255;
    TColor BorderColor = clSilver;
    int BorderWidth = 1;
    int BorderOpacity = 255;
    int Rounding = 0;
    TFillRoundingType RoundingType = rtBoth;

    // Fills r (its upper half only when a mirror colour is set; the mirror colours the
    // lower half), then draws the border inside r. The graphics' clip is left alone.
    void Fill(TGPGraphics &graphics, const TGPRectF &r) const;
    // The outline of r with this fill's rounding.
    TGPGraphicsPath Outline(const TGPRectF &r) const;
};

} // namespace vcl
