#pragma once
// The library's text zone and background panels.
//
// TZoneTexte shows its caption aligned, optionally wrapped, over an optional fill and
// inside an inset, sizes itself to it, and reads and writes it as a number.
// TFond fills itself with a colour or a two-colour gradient, rounded on chosen corners,
// with a border, partly transparent, shows a caption, grows to its children, centres a
// single child and carries a layout grid. TFondImage adds a tiled bitmap and a picture
// with eleven alignments; TFondStyler shares colours among the panels that name it.
#include "controls/Didar.ZELVirtualGrid.h"
#include "controls/GDIPUtils.h"
#include "platform/rtl/Currency.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Pictures.h"
#include "platform/vcl/StdCtrls.h"

#include <QList>
#include <functional>
#include <algorithm>

// Non-client bevel settings kept for form files; the layer draws no bevel.
enum TBevelKind : std::uint8_t { bkNone, bkTile, bkSoft, bkFlat };
enum TBevelEdge : std::uint8_t { beLeft = 1, beTop = 2, beRight = 4, beBottom = 8 };
Q_DECLARE_FLAGS(TBevelEdges, TBevelEdge)
Q_DECLARE_OPERATORS_FOR_FLAGS(TBevelEdges)
constexpr TBevelEdges AllBevelEdges() { return TBevelEdges(15); }

class TZoneTexte : public vcl::TCustomControl {
public:
    explicit TZoneTexte(rtl::TComponent *owner = nullptr);

    vcl::TAlignment Alignment() const { return fAlignment; }
    void SetAlignment(vcl::TAlignment v);
    int BorderWidth() const { return fBorderWidth; }
    // The text's inset on every side; repaints even when equal.
    void SetBorderWidth(int v);
    vcl::TBorderStyle BorderStyle() const { return fBorderStyle; }
    void SetBorderStyle(vcl::TBorderStyle v);
    QString FormatValue() const { return fFormatValue; }
    void SetFormatValue(const QString &v) { fFormatValue = v; }
    vcl::TTextLayout Layout() const { return fLayout; }
    void SetLayout(vcl::TTextLayout v);
    bool Sign() const { return fSign; }
    void SetSign(bool v);
    bool Transparent() const { return fTransparent; }
    void SetTransparent(bool v);
    bool WordWrap() const { return fWordWrap; }
    void SetWordWrap(bool v);
    bool Ctl3D() const { return fCtl3D; }
    void SetCtl3D(bool v);
    TBevelKind BevelKind() const { return fBevelKind; }
    void SetBevelKind(TBevelKind v) { fBevelKind = v; }
    vcl::TBevelCut BevelInner() const { return fBevelInner; }
    void SetBevelInner(vcl::TBevelCut v) { fBevelInner = v; }
    vcl::TBevelCut BevelOuter() const { return fBevelOuter; }
    void SetBevelOuter(vcl::TBevelCut v) { fBevelOuter = v; }
    TBevelEdges BevelEdges() const { return fBevelEdges; }
    void SetBevelEdges(TBevelEdges v) { fBevelEdges = v; }
    int BevelWidth() const { return fBevelWidth; }
    void SetBevelWidth(int v) { fBevelWidth = v; }
    // Kept for form files; composition is Qt's.
    bool DoubleBuffered() const { return fDoubleBuffered; }
    void SetDoubleBuffered(bool v) { fDoubleBuffered = v; }
    bool ParentCtl3D() const { return fParentCtl3D; }
    void SetParentCtl3D(bool v) { fParentCtl3D = v; }

    // The caption without thousand separators read with the process's format settings
    // (0 when it is no number); written through FormatValue, "+" before a positive value
    // when Sign is set.
    rtl::Currency AsCurrency() const;
    void SetAsCurrency(rtl::Currency v);
    double AsFloat() const;
    void SetAsFloat(double v);
    int AsInteger() const;
    void SetAsInteger(int v);

    void Loaded() override;
    void Dispatch(vcl::TMessage &message) override;
    void AdjustSize() override;
    // The painting of Paint, on any canvas (tests paint into images).
    void PaintOn(vcl::TCanvas &canvas);

protected:
    void CreateParams(vcl::TCreateParams &params) override;
    void Paint() override;
    void Resize() override;
    // Sizes the control to its caption, keeping the right edge when right-aligned.
    void AdjustBounds();
    // The bounds AdjustBounds sets; false when it sets none (reading, or no auto size).
    bool AutoSizeBounds(vcl::TRect &bounds);

private:
    QString Signed(const QString &text, bool positive) const;
    vcl::TAlignment fAlignment = vcl::taCenter;
    int fBorderWidth = 0;
    vcl::TBorderStyle fBorderStyle = vcl::bsNoBorder;
    QString fFormatValue;
    vcl::TTextLayout fLayout = vcl::tlCenter;
    bool fSign = false;
    bool fTransparent = false;
    bool fWordWrap = false;
    vcl::TColor fOldFondColor = vcl::clWindowText;
    bool fCtl3D = true;
    TBevelKind fBevelKind = bkNone;
    vcl::TBevelCut fBevelInner = vcl::bvRaised;
    vcl::TBevelCut fBevelOuter = vcl::bvLowered;
    TBevelEdges fBevelEdges = AllBevelEdges();
    int fBevelWidth = 1;
    bool fDoubleBuffered = true;
    bool fParentCtl3D = true;
};

enum TAlignCenter : std::uint8_t { acBoth, acVert, acHorz };
enum TAlignmentV : std::uint8_t { avTop, avCenter, avBottom };
enum TFillDirection : std::uint8_t { fdTopToBottom, fdBottomToTop, fdLeftToRight, fdRightToLeft };
enum TRoundSides : std::uint8_t { rsNone, rsTop, rsBottom, rsBoth, rsLeft, rsRight };
enum TPictureAlign : std::uint8_t {
    paTopLeft, paTopRight, paBottomLeft, paBottomRight, paCenter, paTiled, paStretched,
    paStretchedWithAspectRatio, paShrink, paShrinkWithAspectRatio, paFullWithAspectRatio,
};

TRoundSides RoundCornersToSides(TGPRoundCorners corners);
TGPRoundCorners RoundSidesToCorners(TRoundSides sides);
// Copies the bitmap from (0, 0) across and down while inside width x height; an empty
// bitmap copies nothing.
void TileBitmap(vcl::HDC dc, int width, int height, const vcl::TBitmap &bitmap);

// One side of an auto size: `canAutoSize` (the control's own, protected) proposes the size,
// the width or the height is taken, and the parent aligns its children again.
void AppliquerTailleAuto(vcl::TControl &control, bool largeur, const std::function<bool(int &, int &)> &canAutoSize);

class TFondStyler;

class TFond : public vcl::TCustomControl, public vcl::IDefineProperties {
public:
    explicit TFond(rtl::TComponent *owner = nullptr);
    ~TFond() override;

    int Adjust(int index) const { return fAdjust[index & 3]; }
    void SetAdjust(int index, int v);
    bool AlignCenter() const { return fAlignCenter; }
    void SetAlignCenter(bool v) { fAlignCenter = v; }
    TAlignCenter AlignCenterType() const { return fAlignCenterType; }
    void SetAlignCenterType(TAlignCenter v) { fAlignCenterType = v; }
    vcl::TAlignment Alignment() const { return fAlignment; }
    void SetAlignment(vcl::TAlignment v);
    TAlignmentV AlignmentV() const { return fAlignmentV; }
    void SetAlignmentV(TAlignmentV v);
    bool AutoSizeHeight() const { return fAutoSizeHeight; }
    void SetAutoSizeHeight(bool v);
    bool AutoSizeWidth() const { return fAutoSizeWidth; }
    void SetAutoSizeWidth(bool v);
    vcl::TColor BorderColor() const { return fBorderColor; }
    void SetBorderColor(vcl::TColor v);
    TBevelEdges BorderEdges() const { return fBorderEdges; }
    void SetBorderEdges(TBevelEdges v);
    // The border pen's width; also the inset of the client area.
    int BorderWidth() const { return fBorderWidth; }
    void SetBorderWidth(int v);
    bool ColorCenter() const { return fColorCenter; }
    void SetColorCenter(bool v);
    int ColorStep() const { return fColorStep; }
    void SetColorStep(int v);
    TFillDirection ColorDirection() const { return fColorDirection; }
    void SetColorDirection(TFillDirection v);
    vcl::TColor ColorTo() const { return fColorTo; }
    void SetColorTo(vcl::TColor v);
    // 0-100; below 100 the parent shows through.
    int Opacite() const { return fOpacite; }
    void SetOpacite(int v);
    TFondStyler *Styler() const { return fStyler; }
    void SetStyler(TFondStyler *styler);
    bool WordWrap() const { return fWordWrap; }
    void SetWordWrap(bool v);
    int RoundRadius() const { return fRoundRadius; }
    void SetRoundRadius(int v);
    int BorderDashStyle() const { return fBorderDashStyle; }
    void SetBorderDashStyle(int v);
    vcl::TColor ColorCoinArrondi() const { return fColorCoinArrondi; }
    void SetColorCoinArrondi(vcl::TColor v);
    TZELVirtualGrid &VirtualGrid() { return *fVirtualGrid; }
    void SetVirtualGrid(const TZELVirtualGrid &grid);
    TGPRoundCorners RoundCorners() const { return fRoundCorners; }
    void SetRoundCorners(TGPRoundCorners v);
    TRoundSides RoundSides() const { return RoundCornersToSides(fRoundCorners); }
    void SetRoundSides(TRoundSides v) { SetRoundCorners(RoundSidesToCorners(v)); }

    // Kept for form files; composition is Qt's, the frame has no 3D edge.
    bool DoubleBuffered() const { return fDoubleBuffered; }
    void SetDoubleBuffered(bool v) { fDoubleBuffered = v; }
    bool ParentDoubleBuffered() const { return fParentDoubleBuffered; }
    void SetParentDoubleBuffered(bool v) { fParentDoubleBuffered = v; }
    bool Ctl3D() const { return fCtl3D; }
    void SetCtl3D(bool v) { fCtl3D = v; }
    bool ParentCtl3D() const { return fParentCtl3D; }
    void SetParentCtl3D(bool v) { fParentCtl3D = v; }

    void AdjustHeightSize();
    void AdjustWidthSize();
    void AdjustClientRect(vcl::TRect &rect) override;
    void AlignControls(vcl::TControl *control, vcl::TRect &rect) override;
    void AdjustSize() override;
    void ChangeScale(int m, int d, bool isDpiChange) override;
    void Loaded() override;
    void Dispatch(vcl::TMessage &message) override;
    // "AlignCenter" of older form files is an alignment identifier.
    void DefineProperties(vcl::TFiler &filer) override;
    // The painting of Paint, on any canvas (tests paint into images).
    virtual void PaintOn(vcl::TCanvas &canvas);

protected:
    void CreateParams(vcl::TCreateParams &params) override;
    void Paint() override;
    void Resize() override;
    virtual void PaintCaption(vcl::TCanvas &canvas);
    void CenterSingleChild();

private:
    friend class TFondStyler;
    void PaintSurface(vcl::TCanvas &canvas, TGPPanelPainter &painter);

    int fAdjust[4] = {0, 0, 0, 0};
    bool fAlignCenter = false;
    TAlignCenter fAlignCenterType = acBoth;
    vcl::TAlignment fAlignment = vcl::taCenter;
    TAlignmentV fAlignmentV = avCenter;
    bool fAutoSizeHeight = false;
    bool fAutoSizeWidth = false;
    vcl::TColor fBorderColor = vcl::clNone;
    TBevelEdges fBorderEdges = AllBevelEdges();
    int fBorderWidth = 0;
    bool fColorCenter = false;
    int fColorStep = 32;
    TFillDirection fColorDirection = fdLeftToRight;
    vcl::TColor fColorTo = vcl::clNone;
    int fOpacite = 100;
    TFondStyler *fStyler = nullptr;
    bool fWordWrap = false;
    int fRoundRadius = 0;
    int fBorderDashStyle = vcl::DashStyleSolid;
    vcl::TColor fColorCoinArrondi = vcl::clNone;
    std::unique_ptr<TZELVirtualGrid> fVirtualGrid;
    TGPRoundCorners fRoundCorners = AllRoundCorners();
    bool fDoubleBuffered = true;
    bool fParentDoubleBuffered = false;
    bool fCtl3D = true;
    bool fParentCtl3D = true;
};

class TFondImage : public TFond {
public:
    explicit TFondImage(rtl::TComponent *owner = nullptr);
    vcl::TBitmap &Bitmap() { return fBitmap; }
    void SetBitmap(const vcl::TBitmap &bitmap);
    vcl::TPicture &Picture() { return fPicture; }
    void SetPicture(const vcl::TPicture &picture);
    TPictureAlign PictureAlign() const { return fPictureAlign; }
    void SetPictureAlign(TPictureAlign v);
    void Dispatch(vcl::TMessage &message) override;
    void PaintOn(vcl::TCanvas &canvas) override;

private:
    void PictureChanged();
    vcl::TBitmap fBitmap;
    vcl::TPicture fPicture;
    TPictureAlign fPictureAlign = paTopLeft;
};

// Colours shared by the panels that name it; it never owns them.
class TFondStyler : public rtl::TComponent {
public:
    explicit TFondStyler(rtl::TComponent *owner = nullptr);
    // The panels still listed forget it.
    ~TFondStyler() override;

    void AddFond(TFond *fond);
    void RemoveFond(TFond *fond);
    const QList<TFond *> &Fonds() const { return fFondList; }
    // OnChange, then Color, ColorTo, ColorCenter, ColorDirection and Opacite to every panel.
    void Changed();

    vcl::TColor BorderColor() const { return fBorderColor; }
    void SetBorderColor(vcl::TColor v) { Set(fBorderColor, v); }
    TBevelEdges BorderEdges() const { return fBorderEdges; }
    void SetBorderEdges(TBevelEdges v) { Set(fBorderEdges, v); }
    int BorderWidth() const { return fBorderWidth; }
    void SetBorderWidth(int v) { Set(fBorderWidth, v); }
    vcl::TPenStyle BorderPenStyle() const { return fBorderPenStyle; }
    void SetBorderPenStyle(vcl::TPenStyle v) { Set(fBorderPenStyle, v); }
    vcl::TColor Color() const { return fColor; }
    void SetColor(vcl::TColor v) { Set(fColor, v); }
    vcl::TColor ColorTo() const { return fColorTo; }
    void SetColorTo(vcl::TColor v) { Set(fColorTo, v); }
    bool ColorCenter() const { return fColorCenter; }
    void SetColorCenter(bool v) { Set(fColorCenter, v); }
    TFillDirection ColorDirection() const { return fColorDirection; }
    void SetColorDirection(TFillDirection v) { Set(fColorDirection, v); }
    int ColorStep() const { return fColorStep; }
    void SetColorStep(int v) { Set(fColorStep, v); }
    int Opacite() const { return fOpacite; }
    void SetOpacite(int v) { Set(fOpacite, std::clamp(v, 0, 100)); }
    std::function<void(TFondStyler *sender)> OnChange;
    // Where the designer showed it; form files keep it.
    vcl::TPoint DesignPosition;

private:
    template <class V> void Set(V &field, V v)
    {
        if (field == v)
            return;
        field = v;
        Changed();
    }
    QList<TFond *> fFondList;
    vcl::TColor fBorderColor = vcl::clNone;
    TBevelEdges fBorderEdges = AllBevelEdges();
    int fBorderWidth = 0;
    vcl::TPenStyle fBorderPenStyle = vcl::psSolid;
    vcl::TColor fColor = vcl::clBtnFace;
    vcl::TColor fColorTo = vcl::clNone;
    bool fColorCenter = false;
    TFillDirection fColorDirection = fdLeftToRight;
    int fColorStep = 32;
    int fOpacite = 100;
};

// Registers the text zone, the panels, the layout grid and the check labels with the
// form reader; calling it again adds nothing.
void RegisterControlsClasses();
