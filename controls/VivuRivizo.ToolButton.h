#pragma once
// The library's small icon button: a picture, or a short text drawn large, on a disc or a
// hexagon shown while the button is hot or pressed, with a one-line caption beside it; its
// look comes from its own appearance or from a styler shared by many buttons.
#include "controls/VivuRivizo.h"

enum TAppearanceShape : std::uint8_t { asNone, asCircle, asHexagon };

class TPersoToolButtonAppearance;
using TPersoToolAppearanceEvent = std::function<void(TPersoToolButtonAppearance *sender)>;

// Every setter stores a differing value and raises OnChange.
class TPersoToolButtonAppearance : public rtl::TPersistent {
public:
    explicit TPersoToolButtonAppearance(rtl::TComponent *owner) : fParent(owner) {}
    rtl::TComponent *Owner() const { return fParent; }

    // From another tool-button appearance: the shape and its colours, the hot and down
    // caption colours, the picture and its margin, stretch and index; then one change.
    // The caption's alignment, colour and margin and the three picture colours stay.
    void Assign(const rtl::TPersistent *source) override;

    ZEL_NOTIFYING_VALUE(TAppearanceShape, Shape, asHexagon)
    ZEL_NOTIFYING_VALUE(vcl::TColor, ShapeColorHot, vcl::TColor(5194467))
    ZEL_NOTIFYING_VALUE(vcl::TColor, ShapeColorDown, vcl::TColor(3351444))
    ZEL_NOTIFYING_VALUE(vcl::TAlignment, CaptionAlignment, vcl::taCenter)
    ZEL_NOTIFYING_VALUE(vcl::TColor, CaptionColor, vcl::TColor(10789024))
    ZEL_NOTIFYING_VALUE(vcl::TColor, CaptionColorHot, vcl::clWhite)
    ZEL_NOTIFYING_VALUE(vcl::TColor, CaptionColorDown, vcl::clWhite)
    ZEL_NOTIFYING_VALUE(int, CaptionMargin, 4)
    ZEL_NOTIFYING_VALUE(vcl::TColor, PictureColor, vcl::clBlack)
    ZEL_NOTIFYING_VALUE(vcl::TColor, PictureColorHot, vcl::clBlack)
    ZEL_NOTIFYING_VALUE(vcl::TColor, PictureColorDown, vcl::clBlack)
    ZEL_NOTIFYING_VALUE(int, PictureMargin, 1)
    ZEL_NOTIFYING_VALUE(bool, PictureStretch, false)
    ZEL_NOTIFYING_VALUE(int, ImageIndex, -1)

public:
    vcl::TPicture &Picture() { return fPicture; }
    const vcl::TPicture &Picture() const { return fPicture; }
    void SetPicture(const vcl::TPicture &picture);

    TPersoToolAppearanceEvent OnChange;
    void Changed();

private:
    rtl::TComponent *fParent;
    vcl::TPicture fPicture;
};

class TPersoToolButton;

class TPersoToolButtonStyler : public TButtonStylerOf<TPersoToolButtonAppearance, TPersoToolButton> {
public:
    explicit TPersoToolButtonStyler(rtl::TComponent *owner = nullptr);
    // Published, never raised.
    std::function<void(TPersoToolButtonStyler *sender)> OnChange;
};

class TPersoToolButton
    : public TStyledPersoButton<TPersoToolButton, TPersoToolButtonAppearance, TPersoToolButtonStyler> {
public:
    explicit TPersoToolButton(rtl::TComponent *owner = nullptr);
    ~TPersoToolButton() override;

    // Drawn in place of a picture when not empty.
    QString TexteIcone() const { return fTexteIcone; }
    void SetTexteIcone(const QString &v);

    // Width from the shape or picture, the margins and the caption; the icon text does not
    // count.
    void AdjustWidthSize();
    // The picture this paint shows: own picture, own index, styler's picture, styler's index.
    void ResolvePicture(vcl::TPicture &picture);

    void ChangeScale(int m, int d, bool isDpiChange) override;
    void Dispatch(vcl::TMessage &message) override;
    vcl::TPicture *ActionPicture() override { return &fAppearance->Picture(); }
    // The painting of Paint, on any canvas.
    void PaintOn(vcl::TCanvas &canvas);

protected:
    void Paint() override;

private:
    QString fTexteIcone;
};

// The six corners of the hexagon drawn in (x, y, w, h), divisions truncated.
std::array<vcl::TPoint, 6> HexagonPoints(int x, int y, int w, int h);

void RegisterToolButtonClasses();
