#pragma once
// The text zone of the rich-content library: a TZoneTexte drawn as a rounded label or
// "tag" with a border, optional image zones at its left and right that report their own
// clicks, and twelve preset looks in three variants that set its colours and left image
// in one step.
#include "controls/Outils.h"
#include "platform/vcl/ImgList.h"

#include <cstdint>

enum TStyleZoneTexte : std::uint8_t {
    sztCustom,
    sztNotificationInfo,
    sztNotificationWarning,
    sztNotificationAlert,
    sztNotificationSuccess,
    sztTagDefault,
    sztTagInfo,
    sztTagWarning,
    sztTagError,
    sztTagSuccess,
    sztTagNew,
    sztTagAI,
};
enum TStyleTypeZoneTexte : std::uint8_t { stztOutlined, stztLight, stztFilled };

class TZELZoneTexte : public TZoneTexte {
public:
    explicit TZELZoneTexte(rtl::TComponent *owner = nullptr);

    // The corner radius; -1 is half the height.
    int Rounding() const { return fRounding; }
    void SetRounding(int v);
    TStyleZoneTexte Style() const { return fStyle; }
    // Applies the look of the new style in the current variant.
    void SetStyle(TStyleZoneTexte v);
    TStyleTypeZoneTexte StyleType() const { return fStyleType; }
    void SetStyleType(TStyleTypeZoneTexte v);
    // While set with a preset style, the left image, the border colour and the left
    // image's fill keep the style's values. Setting it applies the current look.
    bool StyleLocked() const { return fStyleLocked; }
    void SetStyleLocked(bool v);
    // True when a write of a style-held setting is ignored now.
    bool IsStyleLocked() const { return fStyleLocked && fStyle != sztCustom; }

    vcl::TColor CustomCouleurBordure() const { return fCustomCouleurBordure; }
    void SetCustomCouleurBordure(vcl::TColor v);
    // The text's colour: the font takes it when the zone paints.
    vcl::TColor CustomCouleurTexte() const { return fCustomCouleurTexte; }
    void SetCustomCouleurTexte(vcl::TColor v);
    vcl::TColor CustomCouleurImageLeftFill() const { return fCustomCouleurImageLeftFill; }
    void SetCustomCouleurImageLeftFill(vcl::TColor v);
    vcl::TColor CustomCouleurImageRightFill() const { return fCustomCouleurImageRightFill; }
    void SetCustomCouleurImageRightFill(vcl::TColor v);

    // Sizes and margins in 96-DPI pixels.
    int ImageHeight() const { return fImageHeight; }
    void SetImageHeight(int v);
    int ImageWidth() const { return fImageWidth; }
    void SetImageWidth(int v);
    int ImageMarginBorder() const { return fImageMarginBorder; }
    void SetImageMarginBorder(int v);
    int ImageMarginText() const { return fImageMarginText; }
    void SetImageMarginText(int v);
    // Not owned; a list that goes is forgotten. Stored without a repaint.
    vcl::TCustomImageList *Images() const { return fImages; }
    void SetImages(vcl::TCustomImageList *images);
    int ImageLeftIndex() const { return fImageLeftIndex; }
    void SetImageLeftIndex(int v);
    int ImageRightIndex() const { return fImageRightIndex; }
    void SetImageRightIndex(int v);
    // Reserve the image zone at that side (drawn when it has an image).
    bool ConserverZoneImageLeft() const { return fConserverZoneImageLeft; }
    void SetConserverZoneImageLeft(bool v);
    bool ConserverZoneImageRight() const { return fConserverZoneImageRight; }
    void SetConserverZoneImageRight(bool v);
    // Whether the rounded border is drawn (the window border stays off).
    vcl::TBorderStyle BorderStyle() const { return fBorderStyle; }
    void SetBorderStyle(vcl::TBorderStyle v);
    // Both text margins; -1 computes them from the border and the rounding.
    int BorderSpacing() const { return fBorderSpacing; }
    void SetBorderSpacing(int v);

    // The image zones of the last painting (empty before it, or when not reserved).
    vcl::TRect ImageLeftRect() const { return fRectImgLeft; }
    vcl::TRect ImageRightRect() const { return fRectImgRight; }

    vcl::TNotifyEvent OnImageLeftClick;
    vcl::TNotifyEvent OnImageRightClick;

    // Sets the colours, left image, rounding and border of a preset look; sztCustom
    // changes nothing. The lock is the same afterwards.
    void ApplyStyle(TStyleZoneTexte style, TStyleTypeZoneTexte type);

    // OnClick, then the image click of the zone under the mouse.
    void Click() override;
    void AdjustSize() override;
    void Loaded() override;
    void Dispatch(vcl::TMessage &message) override;
    void Notification(rtl::TComponent *component, rtl::TOperation operation) override;

protected:
    void Paint() override;
    // The text zone's auto size, 7 pixels wider, and at least twice the rounding high.
    void AdjustAutoSize();

private:
    template <class T> void StoreAndRepaint(T &field, T value);
    // Sets the bounds without the auto size that their realignment asks for.
    void SetBoundsAdjusting(const vcl::TRect &bounds);
    int fRounding = 12;
    TStyleZoneTexte fStyle = sztCustom;
    TStyleTypeZoneTexte fStyleType = stztOutlined;
    vcl::TColor fCustomCouleurBordure = vcl::clBlack;
    vcl::TColor fCustomCouleurTexte = vcl::clBlack;
    bool fStyleLocked = true;
    int fImageHeight = 16;
    int fImageWidth = 16;
    int fImageMarginBorder = 4;
    int fImageMarginText = 4;
    vcl::TCustomImageList *fImages = nullptr;
    int fImageLeftIndex = -1;
    bool fConserverZoneImageLeft = false;
    vcl::TColor fCustomCouleurImageLeftFill = vcl::clBlack;
    int fImageRightIndex = -1;
    bool fConserverZoneImageRight = false;
    vcl::TColor fCustomCouleurImageRightFill = vcl::clBlack;
    vcl::TBorderStyle fBorderStyle = vcl::bsSingleBorder;
    vcl::TRect fRectImgLeft{};
    vcl::TRect fRectImgRight{};
    int fBorderSpacing = -1;
    bool fAdjusting = false;
};

void RegisterZELZoneTexteClasses();
