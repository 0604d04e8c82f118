#pragma once
// The single-line edit of the newer forms: everything of the library's entry field, drawn
// differently. The window keeps a frame around the text (its non-client area) and paints
// it on a surface holding the parent's background: an anti-aliased rounded rectangle in a
// colour per state (normal, focused, error, warning, disabled), with a button or a suffix
// (image or symbol) inside it and a coloured corner mark. The text itself is the plain
// edit at the client rectangle the frame leaves. Start values come from the current style
// manager.
#include "controls/GDIPUtils.h"
#include "controls/Outils.h"
#include "controls/VivuRivizo.Edit.h"
#include "platform/vcl/GdiPlus.h"
#include "platform/vcl/ImgList.h"

#include <QFlags>
#include <memory>

class TGPBitmap;

enum TZELEditStyle : std::uint8_t { esNormal, esError, esWarning };
enum TAffichageSuffixe : std::uint8_t {
    asAucun, asConseverEspace, asSymboleLargeurImage, asImage, asCollerSaisieSymbole,
};
enum TNCMouseState : std::uint8_t { msHover = 1, msDown = 2, msIgnoreClick = 4, msIgnoreDblClick = 8 };
Q_DECLARE_FLAGS(TNCMouseStates, TNCMouseState)
Q_DECLARE_OPERATORS_FOR_FLAGS(TNCMouseStates)

// Posted to the edit when its button (or clickable image) is released inside.
inline constexpr vcl::UINT WM_ZELEDIT_BUTTONCLICK = 1312;
// Posted to the owner form when the edit takes the focus.
inline constexpr vcl::UINT WM_ZELEDIT_FOCUSED = 1314;

class TZELEdit : public TCustomPersoEdit {
public:
    explicit TZELEdit(rtl::TComponent *owner = nullptr);
    ~TZELEdit() override;

    TAffichageSuffixe AffichageSuffixe() const { return fAffichageSuffixe; }
    void SetAffichageSuffixe(TAffichageSuffixe v);
    TAlignmentV AlignmentV() const { return fAlignmentV; }
    void SetAlignmentV(TAlignmentV v);
    // clDefault: ColorBrandGrey400.
    vcl::TColor BorderColor() const { return fBorderColor; }
    void SetBorderColor(vcl::TColor v);
    // -1: automatic; lower values are taken as -1.
    int BorderSpacing() const { return fBorderSpacing; }
    void SetBorderSpacing(int v);
    // The frame's style (bsNoBorder: no frame line); the text itself never has a border.
    vcl::TBorderStyle BorderStyle() const { return fBorderStyle; }
    void SetBorderStyle(vcl::TBorderStyle v);
    // Clamped to 0 .. (smaller side - 1) / 2.
    int BorderWidth() const { return fBorderWidth; }
    void SetBorderWidth(int v);
    bool ButtonDisabled() const { return fButtonDisabled; }
    void SetButtonDisabled(bool v);
    bool ButtonTransparent() const { return fButtonTransparent; }
    void SetButtonTransparent(bool v);
    int ImageIndex() const { return fImageIndex; }
    void SetImageIndex(int v) { fImageIndex = v; }
    // Not owned; forgotten when it goes.
    vcl::TCustomImageList *Images() const { return fImages; }
    void SetImages(vcl::TCustomImageList *images);
    vcl::TColor PictureColor() const { return fPictureColor; }
    void SetPictureColor(vcl::TColor v);
    vcl::TColor PictureColorHot() const { return fPictureColorHot; }
    void SetPictureColorHot(vcl::TColor v);
    vcl::TColor PictureColorDown() const { return fPictureColorDown; }
    void SetPictureColorDown(vcl::TColor v);
    vcl::TColor PictureColorDisable() const { return fPictureColorDisable; }
    void SetPictureColorDisable(vcl::TColor v);
    // An SVG resource ("_SVG" added unless the name ends with it) as the suffix image.
    QString RessourceName() const { return fRessourceName; }
    void SetRessourceName(const QString &v);
    bool HasResourceImage() const { return fResourceImage != nullptr; }
    TGPRoundCorners RoundCorners() const { return fRoundCorners; }
    void SetRoundCorners(TGPRoundCorners v);
    TRoundSides RoundSides() const { return RoundCornersToSides(fRoundCorners); }
    void SetRoundSides(TRoundSides v) { SetRoundCorners(RoundSidesToCorners(v)); }
    // -1: half of the smaller side.
    int RoundRadius() const { return fRoundRadius; }
    void SetRoundRadius(int v);
    TZELEditStyle Style() const { return fStyle; }
    void SetStyle(TZELEditStyle v);
    QChar SymboleSuffixe() const { return fSymboleSuffixe; }
    void SetSymboleSuffixe(QChar v);
    int SymbolWidth() const { return fSymbolWidth; }
    void SetSymbolWidth(int v);
    // Set by the combo box: the text is painted in the frame, the client area is empty.
    bool ComboMode() const { return fComboMode; }
    void SetComboMode(bool v);
    vcl::TNotifyEvent OnImageClick;

    // --- the frame's geometry and state (window coordinates)
    int EffectiveRadius() const;
    vcl::TGPRectF FrameBounds() const;
    // Where the client area (the text line) lies.
    vcl::TRect TextRect() const { return fTextRect; }
    // The button's rectangle with a button, the suffix's without; empty for neither.
    vcl::TRect ButtonZone() const;
    TNCMouseStates MouseStates() const { return fMouseStates; }
    // The frame line's colour for the current state (clNone: none) and the text's.
    vcl::TColor FrameColor() const;
    vcl::TColor StateTextColor() const;
    // Paints the whole window (frame and what shows through it) into `dc`.
    void PaintFrame(vcl::HDC dc);

    void SetBounds(int left, int top, int width, int height) override;
    void Dispatch(vcl::TMessage &message) override;
    void Notification(rtl::TComponent *component, rtl::TOperation operation) override;
    void ChangeScale(int m, int d, bool isDpiChange) override;

protected:
    // The button's glyph in `rect` of the surface.
    virtual void DrawButton(TGPBitmap &surface, const vcl::TRect &rect, bool hovered, bool pressed);
    virtual void ChargerRessourcePicture() {}
    virtual void ButtonMouseDown() {}
    virtual void ButtonMouseUp() {}
    // Message 1312: the base's button action with a button, else OnImageClick.
    virtual void ButtonClick();

    // the button lives in the frame: the base's in-client button is not drawn or tracked
    void PaintButton(vcl::TCanvas &) override {}
    void PaintTextHint(vcl::TCanvas &canvas) override;
    void SetEditRect() override {}
    void StopTracking() override {}
    void UpdateButtonPressed(int, int) override {}
    void ButtonChanged() override { InvalidateFrame(); }
    void MouseClickChanged() override {}
    void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    void MouseMove(vcl::TShiftState shift, int x, int y) override;
    void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    void MouseLeave() override;
    void Paint() override;
    void InvalidateFrame();
    // Whether the button or the image reacts to the mouse.
    bool ButtonLive() const;
    // The mark a descendant sets when a press already did what the coming release would.
    bool IgnoreClick() const { return fMouseStates.testFlag(msIgnoreClick); }
    void SetIgnoreClick(bool v) { fMouseStates.setFlag(msIgnoreClick, v); }
    bool HasImageSource() const { return fImages || fResourceImage; }

private:
    void CalcFrame(vcl::NCCALCSIZE_PARAMS &params);
    void Regeometry();
    void UpdateStateColors();
    // A colour set from outside is what the enabled edit shows.
    void RememberColor();
    void PaintButtonZone(TGPBitmap &surface, vcl::TGPGraphics &graphics);
    void PaintSuffix(TGPBitmap &surface);
    void PaintCornerMark(vcl::TGPGraphics &graphics);
    vcl::TPoint WindowPoint(int x, int y) const;
    void PressButton();

    TAffichageSuffixe fAffichageSuffixe = asAucun;
    TAlignmentV fAlignmentV = avCenter;
    vcl::TColor fBorderColor = vcl::clDefault;
    int fBorderSpacing = -1;
    vcl::TBorderStyle fBorderStyle = vcl::bsSingleBorder;
    int fBorderWidth = 1;
    bool fButtonDisabled = false;
    bool fButtonTransparent = false;
    int fImageIndex = -1;
    vcl::TCustomImageList *fImages = nullptr;
    vcl::TColor fPictureColor = vcl::clDefault;
    vcl::TColor fPictureColorHot = vcl::TColor(14305848);
    vcl::TColor fPictureColorDown = vcl::TColor(14305848);
    vcl::TColor fPictureColorDisable = vcl::TColor(10131348);
    QString fRessourceName;
    std::unique_ptr<vcl::TSvgImageList> fResourceImage;
    TGPRoundCorners fRoundCorners = AllRoundCorners();
    int fRoundRadius = 0;
    TZELEditStyle fStyle = esNormal;
    QChar fSymboleSuffixe;
    int fSymbolWidth = 12;
    bool fComboMode = false;
    vcl::TColor fEnabledColor = vcl::clWindow;
    int fInternalChange = 0;
    vcl::TRect fTextRect;
    int fComboTextLeft = 0;
    TNCMouseStates fMouseStates;
    vcl::TPoint fMousePos;
    int fScaleM = 1;
    int fScaleD = 1;
};

// The edit's class and its published properties for form files; once.
void RegisterZELEditClasses();
