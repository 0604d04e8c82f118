#pragma once
// The framed containers of the styled forms.
//
// TCustomPersoGroupBox paints its own frame in one of twenty styles with a caption that
// can be replaced by a check label or a toggle switch enabling or disabling the content,
// reacts to the mouse over its header, lays its children out with a layout grid and can
// size itself to them. TCustomPersoRadioGroup adds one radio label per item, laid out in
// columns below a top zone, and keeps ItemIndex checked.
#include "controls/Didar.ZELVirtualGrid.h"
#include "controls/GDIPUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/PackControls.h"
#include "platform/vcl/StdCtrls.h"

#include <QList>
#include <functional>
#include <memory>

class TPersoCheckLabel;
class TZELToggleSwitch;

enum TStyleFrame : std::uint8_t {
    sgNone, sgStandardRaised, sgStandardLowered, sgStandard, sgRound3DRaised, sgRound3DLowered, sgRound,
    sgTopRaised, sgTopLowered, sgTop, sgTopBottomRaised, sgTopBottomLowered, sgTopBottom, sgHeaderBottomLine,
    sgHeader, sgTopFlat, sgTopBottomFlat, sgTopLine, sgRoundFlat, sgRoundFlatBorder,
};
enum TCaptionAlign : std::uint8_t { caLeft, caCenter, caRight };

// The header band styles, and the flat top lines.
constexpr bool IsHeaderStyle(TStyleFrame s) { return s == sgHeaderBottomLine || s == sgHeader; }
constexpr bool IsFlatTopStyle(TStyleFrame s) { return s == sgTopFlat || s == sgTopBottomFlat; }

// May change (or veto, by giving back the former state) the caption check's new state.
using TOnAcceptCheckClick = std::function<void(vcl::TControl *sender, bool &checked)>;

class TCustomPersoGroupBox : public vcl::TCustomGroupBox {
public:
    // The band colour of a disabled header.
    static constexpr vcl::TColor kDisabledColor = vcl::TColor(11776430);

    explicit TCustomPersoGroupBox(rtl::TComponent *owner = nullptr);
    ~TCustomPersoGroupBox() override;

    // With CaptionCheckBox: the switch's caption, or the check label's text of the
    // current state.
    QString Caption() const;
    void SetCaption(const QString &v);
    bool CaptionCheckBox() const { return fCaptionCheckBox; }
    void SetCaptionCheckBox(bool v);
    bool CaptionChecked() const { return fCaptionChecked; }
    virtual void SetCaptionChecked(bool v);
    // The caption check leaves the children alone: they follow the box's Enabled only.
    bool CaptionCheckBoxSelf() const { return fCaptionCheckBoxSelf; }
    void SetCaptionCheckBoxSelf(bool v);
    TStyleFrame StyleFrame() const { return fStyleFrame; }
    // At run time only stored: the next paint shows it.
    virtual void SetStyleFrame(TStyleFrame v);
    TCaptionAlign CaptionAlign() const { return fCaptionAlign; }
    void SetCaptionAlign(TCaptionAlign v);
    bool CaptionBold() const { return fCaptionBold; }
    void SetCaptionBold(bool v);
    bool CaptionItalic() const { return fCaptionItalic; }
    void SetCaptionItalic(bool v);
    int CaptionIdent() const { return fCaptionIdent; }
    void SetCaptionIdent(int v);
    // 10..60.
    int FrameRadius() const { return fFrameRadius; }
    void SetFrameRadius(int v);
    vcl::TColor ColorLineFrame() const { return fColorLineFrame; }
    void SetColorLineFrame(vcl::TColor v);
    vcl::TColor ColorHeader() const { return fColorHeader; }
    void SetColorHeader(vcl::TColor v);
    vcl::TColor CaptionColor() const { return fCaptionColor; }
    void SetCaptionColor(vcl::TColor v);
    int HeaderHeight() const { return fHeaderHeight; }
    void SetHeaderHeight(int v);
    // Shows the header as active without the mouse.
    bool HeaderExternalActivation() const { return fHeaderExternalActivation; }
    void SetHeaderExternalActivation(bool v);
    bool UpperCase() const { return fUpperCase; }
    void SetUpperCase(bool v);
    QString CaptionHint() const { return fCaptionHint; }
    void SetCaptionHint(const QString &v) { fCaptionHint = v; }
    bool AutoSizeWidth() const { return fAutoSizeWidth; }
    void SetAutoSizeWidth(bool v);
    bool AutoSizeHeight() const { return fAutoSizeHeight; }
    void SetAutoSizeHeight(bool v);
    int HeaderRightMargin() const { return fHeaderRightMargin; }
    void SetHeaderRightMargin(int v);
    TZELVirtualGrid &VirtualGrid() { return *fVirtualGrid; }
    void SetVirtualGrid(const TZELVirtualGrid &grid);
    int CaptionOffset() const { return fCaptionOffset; }
    void SetCaptionOffset(int v);
    bool NouveauLook2024() const { return fNouveauLook2024; }
    void SetNouveauLook2024(bool v);
    int RoundRadius() const { return fRoundRadius; }
    void SetRoundRadius(int v);
    TGPRoundCorners RoundCorners() const { return fRoundCorners; }
    void SetRoundCorners(TGPRoundCorners v);
    vcl::TColor BorderColor() const { return fBorderColor; }
    void SetBorderColor(vcl::TColor v);
    vcl::TBorderStyle BorderStyle() const { return fBorderStyle; }
    void SetBorderStyle(vcl::TBorderStyle v);
    bool UseToggleSwitch() const { return fUseToggleSwitch; }
    void SetUseToggleSwitch(bool v);

    // The caption check control, while CaptionCheckBox (one of the two, or none).
    TPersoCheckLabel *CheckLabel() const { return fControlCheckBox; }
    TZELToggleSwitch *ToggleSwitch() const { return fToggleSwitch; }
    // The mouse is over the header.
    bool HeaderHovered() const { return fSurvolHeader; }
    // Enabled, and the caption check (when there is one) checked.
    bool IsContentEnabled() const;
    // `c` with its saturation doubled while the header is active and clickable.
    vcl::TColor HoverHeaderColor(vcl::TColor c) const;

    void AdjustHeightSize();
    void AdjustWidthSize();

    vcl::TNotifyEvent OnCheckClick;
    TOnAcceptCheckClick OnAcceptCheckClick;
    vcl::TNotifyEvent OnHeaderClick;
    vcl::TNotifyEvent OnHeaderMouseEnter;
    vcl::TNotifyEvent OnHeaderMouseLeave;

    void Loaded() override;
    void AdjustClientRect(vcl::TRect &rect) override;
    void AlignControls(vcl::TControl *control, vcl::TRect &rect) override;
    void AdjustSize() override;
    void ChangeScale(int m, int d, bool isDpiChange) override;
    // OnHeaderClick instead of OnClick while the header is hovered.
    void Click() override;
    void Dispatch(vcl::TMessage &message) override;
    // The painting of Paint, on any canvas.
    void PaintOn(vcl::TCanvas &canvas);

protected:
    void Paint() override;
    void Resize() override;
    void MouseMove(vcl::TShiftState shift, int x, int y) override;
    void MouseEnter() override;
    void MouseLeave() override;
    bool CanAutoSize(int &newWidth, int &newHeight) override;
    // Frees the caption check control and makes the right kind again.
    virtual void RebuildCaptionControl();
    void CreateCaptionControl();
    void EnableChildren(bool value);
    // Places the caption check control at the caption and gives it the header's colour;
    // also the header height it needs. Run whenever these change, never from a paint.
    void LayoutCaptionControl();
    // The caption's left edge in a frame `w` wide.
    int CaptionLeft(int w, int captionWidth) const;
    bool IsCaptionControl(const vcl::TControl *c) const;

private:
    void CaptionCheckClick(vcl::TControl *sender);
    void ApplyToggleSwitchLook();
    void ApplyCheckLabelLook();
    void ApplyCaptionFont(vcl::TFont &font) const;
    // Adds or removes a style on the caption control's fonts and tells it.
    void SetCaptionStyle(vcl::TFontStyle style, bool on);
    void SetHeaderHover(bool v);
    void FreeCaptionControl();
    // The box's font with the caption's bold and italic, for measuring and painting.
    void SetCaptionFont(vcl::TCanvas &canvas) const;
    QString PaintedCaption() const;
    void DrawCaption(vcl::TCanvas &canvas, vcl::TRect r, unsigned flags);
    void PaintFrame(vcl::TCanvas &canvas, const vcl::TRect &f, int lineY);
    // The caption background of a header style for the current state.
    vcl::TColor HeaderBandColor() const;
    template <class V> void StoreAndInvalidate(V &field, V v);
    // Parented by a scrolling background, which shows nothing behind rounded corners.
    bool InScrollingBackground() const;
    void FillWithParentColor(vcl::TCanvas &canvas);

    TPersoCheckLabel *fControlCheckBox = nullptr;
    TZELToggleSwitch *fToggleSwitch = nullptr;
    TStyleFrame fStyleFrame = sgRound3DLowered;
    TCaptionAlign fCaptionAlign = caLeft;
    bool fCaptionBold = true;
    bool fCaptionItalic = false;
    bool fCaptionCheckBox = false;
    bool fCaptionChecked = false;
    int fCaptionIdent = 5;
    int fFrameRadius = 14;
    vcl::TColor fColorLineFrame = vcl::TColor(10789024);
    vcl::TColor fColorHeader = vcl::TColor(7031808);
    vcl::TColor fCaptionColor;
    int fScaleValueM = 1, fScaleValueD = 1;
    int fHeaderHeight = 18;
    bool fSurvolHeader = false;
    bool fMouseInControl = false;
    bool fHeaderExternalActivation = false;
    bool fUpperCase = false;
    QString fCaptionHint;
    bool fAutoSizeWidth = false;
    bool fAutoSizeHeight = false;
    int fHeaderRightMargin = 0;
    std::unique_ptr<TZELVirtualGrid> fVirtualGrid;
    int fCaptionOffset = 0;
    bool fNouveauLook2024 = false;
    bool fCaptionCheckBoxSelf = false;
    int fRoundRadius = 0;
    TGPRoundCorners fRoundCorners = AllRoundCorners();
    vcl::TColor fBorderColor = vcl::TColor(13684944);
    vcl::TBorderStyle fBorderStyle = vcl::bsNoBorder;
    bool fUseToggleSwitch = false;
    bool fLayingOut = false;
};

class TPersoGroupBox : public TCustomPersoGroupBox {
public:
    using TCustomPersoGroupBox::TCustomPersoGroupBox;
};

class TCustomPersoRadioGroup;

template <class Base> class TRadioGroupItem;

class TCustomPersoRadioGroup : public TPersoGroupBox {
public:
    explicit TCustomPersoRadioGroup(rtl::TComponent *owner = nullptr);
    ~TCustomPersoRadioGroup() override;

    rtl::TStrings *Items() { return fItems.get(); }
    void SetItems(const rtl::TStrings &items);
    int ItemIndex() const { return fItemIndex; }
    // Clamped to -1 .. ButtonCount - 1; while the form is read, only stored.
    void SetItemIndex(int v);
    int Columns() const { return fColumns; }
    // Clamped to 1..16.
    void SetColumns(int v);
    // Rows share the height of the box equally (not the control's own auto size).
    bool AutoSize() const { return fItemsAutoSize; }
    void SetAutoSize(bool v) override;
    int TopZone() const { return fTopZone; }
    void SetTopZone(int v);
    int ItemsIdent() const { return fItemsIdent; }
    void SetItemsIdent(int v);
    int ItemsInterligne() const { return fItemsInterligne; }
    void SetItemsInterligne(int v);
    // Stored for form files; no behaviour.
    bool ItemsHotTrack() const { return fItemsHotTrack; }
    void SetItemsHotTrack(bool v) { fItemsHotTrack = v; }
    // The checked text of the selected button, empty without one.
    QString ItemCaption() const;
    int ButtonCount() const { return int(fButtons.size()); }
    // Null outside 0 .. ButtonCount - 1.
    vcl::TAdvGraphicCheckLabel *GetButtons(int index) const;
    // The height that fits the items: 2 x TopZone - 15 + the buttons' heights.
    int HeightByItems() const;
    virtual bool CanModify() { return true; }

    // The selection changed through a click.
    vcl::TNotifyEvent OnChangeItemValue;

    void SetStyleFrame(TStyleFrame v) override;
    void Loaded() override;
    void ChangeScale(int m, int d, bool isDpiChange) override;
    void Dispatch(vcl::TMessage &message) override;

protected:
    template <class Base> friend class TRadioGroupItem;
    void RebuildCaptionControl() override;
    void Resize() override;
    void ArrangeButtons();
    void UpdateButtons();
    // A button the user clicked (or chose by key).
    void ButtonClick(vcl::TAdvGraphicCheckLabel *button);
    // The keys an item did not take.
    void ButtonKeyPress(QChar &key) { KeyPress(key); }
    void ButtonKeyDown(vcl::TAdvGraphicCheckLabel *button, vcl::WORD &key, vcl::TShiftState shift);
    void AddButton(vcl::TAdvGraphicCheckLabel *button) { fButtons.append(button); }
    void RemoveButton(vcl::TAdvGraphicCheckLabel *button) { fButtons.removeOne(button); }

private:
    void ItemsChange();
    void SetButtonCount(int count);
    bool Reading() const { return HasState(rtl::csLoading); }

    int fTopZone = 15;
    int fItemsIdent = 2;
    int fItemsInterligne = 5;
    bool fItemsHotTrack = false;
    bool fItemsAutoSize = false;
    QList<vcl::TAdvGraphicCheckLabel *> fButtons;
    std::unique_ptr<rtl::TStringList> fItems;
    int fItemIndex = -1;
    int fColumns = 1;
    bool fUpdating = false;
    bool fDestroying = false;
};

class TPersoRadioGroup : public TCustomPersoRadioGroup {
public:
    using TCustomPersoRadioGroup::TCustomPersoRadioGroup;
};

// Registers the group boxes and radio groups with the form reader; again adds nothing.
void RegisterPersoGroupBoxClasses();
