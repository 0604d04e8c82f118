/*
 * Draws and runs a framed group box whose caption can be plain text, a check label or a toggle
 * switch, and builds on it a radio group with one generated button per item. Most setters store a
 * value, re-lay the caption control and ask for a repaint, and PaintOn later draws background,
 * frame and caption from the same fields. A user's change of the caption control goes through
 * CaptionCheckClick to SetCaptionChecked, which enables or disables the content. In the radio
 * group, changes to the item list create or delete buttons, and the buttons report clicks and keys
 * back to the group. Flags such as fLayingOut, fUpdating and fDestroying stop these paths from
 * re-entering each other.
 */
#include "controls/VivuRivizo.GroupBox.h"

#include "controls/Didar.ZELToggleSwitch.h"
#include "controls/GlobalStyle.h"
#include "controls/Outils.h"
#include "controls/VivuRivizo.h"
#include "platform/rtl/Application.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/PackControls.h"
#include "richcontrols/Didar.ZELRadioCheckLabel.h"

#include <algorithm>

using namespace vcl;

namespace {

bool Designing(const rtl::TComponent *c) { return c->HasState(rtl::csDesigning); }

// Changes one style bit and keeps the others: an italic font given fsBold and true ends up bold
// and italic. The set is edited in a local copy, so the font changes only through its own setter.
void SetStyleFlag(TFont &font, TFontStyle style, bool on)
{
    TFontStyles s = font.Style();
    s.setFlag(style, on);
    font.SetStyle(s);
}

} // namespace

// The radio group's item: a radio label that reports the user's choice to its group.
// A mouse click reaches the group through OnClick; Space and Enter click the item.
template <class Base> class TRadioGroupItem : public Base {
public:
    // The item hands itself to the group through AddButton, so SetButtonCount can ignore the
    // pointer that new returns. The index must be a valid position in the group's items, because
    // the text is read from there.
    TRadioGroupItem(TCustomPersoRadioGroup *group, int index) : Base(group), fGroup(group)
    {
        group->AddButton(this);
        // An unnamed group leaves its items unnamed. Otherwise the name is the group's followed by
        // the index: group Choix and index 2 give Choix2.
        if (!group->Name().isEmpty())
            this->SetName(group->Name() + QString::number(index));
        this->SetParent(group);
        this->SetVisible(true);
        this->SetParentShowHint(false);
        this->SetChecked(false);
        this->SetAutoSize(false);
        this->SetMultiLine(true);
        // Both states get the same font and text, so checking an item does not change how its
        // caption reads.
        for (TLabelSettings *s : {&this->StateUnChecked(), &this->StateChecked()}) {
            s->Font().Assign(group->Font());
            s->SetText(group->Items()->Strings(index));
        }
        this->OnClick = [group](TControl *sender) { group->ButtonClick(static_cast<TAdvGraphicCheckLabel *>(sender)); };
        this->SendToBack();
    }
    // SetButtonCount depends on this call: deleting an item shortens the group's list, which is
    // what ends its shrinking loop. After Forget the destructor leaves the group alone.
    ~TRadioGroupItem() override
    {
        if (fGroup)
            fGroup->RemoveButton(this);
    }
    void Click() override
    {
        // a click handler that clicks again does not come back here
        if (fInClick)
            return;
        // The flag is lowered on both ways out, so a handler that throws does not leave the item
        // deaf to later clicks. The exception goes to the common handler and no further, so
        // callers such as the group's arrow-key code carry on as after a normal click.
        fInClick = true;
        try {
            if (fGroup->CanModify())
                Base::Click();
        } catch (...) {
            fInClick = false;
            rtl::HandleCurrentException();
            return;
        }
        fInClick = false;
    }
    // Cuts the link so that the destructor no longer calls into the group. The click and key
    // methods use fGroup without a test, so the item must receive no more input after this.
    void Forget() { fGroup = nullptr; }

protected:
    // Replaces the base's own toggling: the item never flips its check here. The check changes
    // when the click reaches the group's ButtonClick and SetItemIndex moves the selection, which
    // keeps a checked item from being unchecked by a second click on it.
    void ToggleChecked() override
    {
        // the mouse's click follows through OnClick; a key is the click itself
        if (fFromKey)
            Click();
    }
    void KeyPress(QChar &key) override
    {
        if ((key == u' ' || key == u'\b') && !fGroup->CanModify()) {
            key = QChar();
            return;
        }
        // The flag is up only while the base handles the character, so a ToggleChecked that
        // arrives meanwhile is known to come from the keyboard and not from the mouse.
        fFromKey = true;
        Base::KeyPress(key);
        fFromKey = false;
        if (!key.isNull())
            fGroup->ButtonKeyPress(key);
    }
    // The base sees the key first, and the group is told only of a key that the base did not
    // consume by zeroing it. ButtonKeyDown then turns the arrows into moves between items.
    void KeyDown(WORD &key, TShiftState shift) override
    {
        Base::KeyDown(key, shift);
        if (key)
            fGroup->ButtonKeyDown(this, key, shift);
    }

private:
    TCustomPersoRadioGroup *fGroup;
    bool fInClick = false;
    bool fFromKey = false;
};

// Made by SetButtonCount while NouveauLook2024 is off. The class is fixed when the button is
// created, so a change of look has to delete the buttons and make new ones, as
// RebuildCaptionControl does.
class TPersoRadioGroupButton : public TRadioGroupItem<TPersoRadioLabel> {
public:
    using TRadioGroupItem::TRadioGroupItem;
};

// The counterpart made while NouveauLook2024 is on. Both classes share the click and key behaviour
// of the template and differ only in the label they are built on.
class TZELRadioGroupButton : public TRadioGroupItem<TZELRadioLabel> {
public:
    using TRadioGroupItem::TRadioGroupItem;
};

// --- TCustomPersoGroupBox

TCustomPersoGroupBox::TCustomPersoGroupBox(rtl::TComponent *owner)
    : TCustomGroupBox(owner), fVirtualGrid(std::make_unique<TZELVirtualGrid>(this))
{
    SetControlStyle(ControlStyle() & ~TControlStyle(csOpaque));
    // the parent shows outside rounded frames and borders
    SetParentBackground(true);
    SetParentColor(true);
    // The colour is copied once. A later font change, as handled in Dispatch, lays out the caption
    // control again but leaves this field as it was; SetCaptionColor is the way to change it.
    fCaptionColor = Font().Color();
    fVirtualGrid->SetRowWhole(false);
    fVirtualGrid->Margins().SetLeft(10);
    fVirtualGrid->Margins().SetTop(20);
    fVirtualGrid->Margins().SetRight(10);
    fVirtualGrid->Margins().SetBottom(10);
}

TCustomPersoGroupBox::~TCustomPersoGroupBox()
{
    // Raises the destroying state before anything is freed, so a layout triggered by the deletions
    // returns at once in LayoutCaptionControl. The grid goes after the caption control, and
    // AlignControls tests for its absence because an alignment can still come later.
    Destroying();
    FreeCaptionControl();
    fVirtualGrid.reset();
}

// Shared body of the simple setters. An equal value costs nothing; a new one is stored first,
// because the layout and the later painting both read the field. It does not realign by itself, so
// a property that moves the client area needs its own setter, as HeaderHeight has.
template <class V> void TCustomPersoGroupBox::StoreAndInvalidate(V &field, V v)
{
    if (field == v)
        return;
    field = v;
    LayoutCaptionControl();
    Invalidate();
}

// While a caption control exists it holds the current text, so the text is read from it, for the
// label from the state that fCaptionChecked selects. With the option on but no control yet, the
// box's own text is returned.
QString TCustomPersoGroupBox::Caption() const
{
    if (fCaptionCheckBox) {
        if (fToggleSwitch)
            return fToggleSwitch->Caption();
        if (fControlCheckBox)
            return fCaptionChecked ? fControlCheckBox->StateChecked().Text() : fControlCheckBox->StateUnChecked().Text();
    }
    return TCustomGroupBox::Caption();
}

// With a check label, only the text of the state now shown is written and the other state keeps
// its own, so the two states can carry different captions.
void TCustomPersoGroupBox::SetCaption(const QString &v)
{
    if (!fCaptionCheckBox)
        TCustomGroupBox::SetCaption(v);
    else {
        if (fToggleSwitch)
            fToggleSwitch->SetCaption(v);
        if (fControlCheckBox)
            (fControlCheckBox->Checked() ? fControlCheckBox->StateChecked() : fControlCheckBox->StateUnChecked())
                .SetText(v);
    }
    LayoutCaptionControl();
    Invalidate();
}

bool TCustomPersoGroupBox::IsCaptionControl(const TControl *c) const
{
    return c && (c == fControlCheckBox || c == fToggleSwitch);
}

// The pointers are nulled because CreateCaptionControl builds nothing while either is set, and
// because layout and painting use them to tell whether a control is there. Deleting a null pointer
// does nothing, so the call may be repeated.
void TCustomPersoGroupBox::FreeCaptionControl()
{
    delete fControlCheckBox;
    fControlCheckBox = nullptr;
    delete fToggleSwitch;
    fToggleSwitch = nullptr;
}

void TCustomPersoGroupBox::SetCaptionCheckBox(bool v)
{
    if (v)
        CreateCaptionControl();
    else if (fControlCheckBox || fToggleSwitch) {
        // The text has to be read before the control that holds it is freed.
        const QString caption = fToggleSwitch ? fToggleSwitch->Caption() : fControlCheckBox->StateUnChecked().Text();
        FreeCaptionControl();
        // The base setter is called directly: fCaptionCheckBox is still true at this point, so the
        // class's own SetCaption would look for a control that is now gone and the text would be
        // lost.
        TCustomGroupBox::SetCaption(caption);
    }
    fCaptionCheckBox = v;
    LayoutCaptionControl();
    Invalidate();
}

// Makes at most one control. The toggle switch needs both NouveauLook2024 and UseToggleSwitch;
// with the first alone a TZELCheckLabel is made, and without it a TPersoCheckLabel, whatever
// UseToggleSwitch says.
void TCustomPersoGroupBox::CreateCaptionControl()
{
    if (fControlCheckBox || fToggleSwitch)
        return;
    // the caption moves into the control: the box's own text is what the control shows
    const QString caption = TCustomGroupBox::Caption();
    if (fNouveauLook2024 && fUseToggleSwitch) {
        auto *sw = new TZELToggleSwitch(this);
        fToggleSwitch = sw;
        if (!Name().isEmpty())
            sw->SetName(Name() + QStringLiteral("_ToggleSwitch"));
        sw->SetParent(this);
        sw->SetTop(fCaptionOffset);
        // Set while OnChange is still empty, so giving the switch its first state is not reported
        // as a user's change. The check label below follows the same order with OnCheckClick.
        sw->SetChecked(fCaptionChecked);
        sw->SetCaption(caption);
        sw->SetEnabled(Enabled());
        ApplyToggleSwitchLook();
        sw->SetTabStop(false);
        sw->OnChange = [this](TControl *sender) { CaptionCheckClick(sender); };
        return;
    }
    TPersoCheckLabel *label = fNouveauLook2024 ? new TZELCheckLabel(this) : new TPersoCheckLabel(this);
    fControlCheckBox = label;
    if (!Name().isEmpty())
        label->SetName(Name() + QStringLiteral("_CheckBox"));
    label->SetParent(this);
    label->SetTop(fCaptionOffset);
    label->SetChecked(fCaptionChecked);
    label->StateUnChecked().SetText(caption);
    label->StateChecked().SetText(caption);
    label->SetUpperCase(fUpperCase);
    label->SetEnabled(Enabled());
    ApplyCheckLabelLook();
    label->SetMultiLine(false);
    label->SetAutoSize(true);
    label->SetTabStop(false);
    label->OnCheckClick = [this](TControl *sender) { CaptionCheckClick(sender); };
}

// Prepares the font for the toggle switch, undoing the last scaling of the box. With M 144 and D
// 96 a box font height of -18 becomes -12, which the control's own scaling by 144/96 brings back
// to -18.
void TCustomPersoGroupBox::ApplyCaptionFont(TFont &font) const
{
    font.Assign(Font());
    // the box's font is already scaled: the control scales its own again
    font.SetHeight(MulDiv(Font().Height(), fScaleValueD, fScaleValueM));
    font.SetColor(fCaptionColor);
    SetStyleFlag(font, fsBold, fCaptionBold);
    SetStyleFlag(font, fsItalic, fCaptionItalic);
}

// The switch takes the header colour as its background when the frame style has a header and that
// colour is not clNone, otherwise the colour of the box. Does nothing without a switch, so callers
// need not test.
void TCustomPersoGroupBox::ApplyToggleSwitchLook()
{
    if (!fToggleSwitch)
        return;
    TFont font;
    ApplyCaptionFont(font);
    fToggleSwitch->SetFont(font);
    fToggleSwitch->SetColor(IsHeaderStyle(fStyleFrame) && fColorHeader != clNone ? fColorHeader : Color());
}

void TCustomPersoGroupBox::ApplyCheckLabelLook()
{
    if (!fControlCheckBox)
        return;
    for (TLabelSettings *s : {&fControlCheckBox->StateUnChecked(), &fControlCheckBox->StateChecked()}) {
        s->Font().Assign(Font());
        s->Font().SetColor(fCaptionColor);
        SetStyleFlag(s->Font(), fsBold, fCaptionBold);
        SetStyleFlag(s->Font(), fsItalic, fCaptionItalic);
        // The hover style copies the normal one, so the caption does not change weight or slant
        // under the mouse.
        s->SetHoverFontStyle(s->Font().Style());
    }
    fControlCheckBox->SetColor(IsHeaderStyle(fStyleFrame) && fColorHeader != clNone ? fColorHeader : Color());
}

// Brings the caption control in line with the current look options. The caption is read while the
// old control still exists, the control is freed because creation is skipped when one is present,
// and the text is parked in the box for CreateCaptionControl to pick up. The last SetCaption
// writes it again to whichever holder is now in use.
void TCustomPersoGroupBox::RebuildCaptionControl()
{
    const bool had = fCaptionCheckBox;
    const QString caption = Caption();
    fCaptionCheckBox = false;
    FreeCaptionControl();
    TCustomGroupBox::SetCaption(caption);
    SetCaptionCheckBox(had);
    SetCaption(caption);
    Invalidate();
}

void TCustomPersoGroupBox::SetUseToggleSwitch(bool v)
{
    fUseToggleSwitch = v;
    RebuildCaptionControl();
    if (fCaptionCheckBox) {
        CreateCaptionControl();
        Invalidate();
    }
}

void TCustomPersoGroupBox::SetNouveauLook2024(bool v)
{
    fNouveauLook2024 = v;
    RebuildCaptionControl();
    // the client area starts under the header in the newer look
    Realign();
}

// A box without a caption check counts as checked. An enabled box with the check off gives false;
// the same box without the option gives true.
bool TCustomPersoGroupBox::IsContentEnabled() const { return Enabled() && (!fCaptionCheckBox || fCaptionChecked); }

// Gives one value to the whole tree of descendants, overwriting states that were set on them one
// by one. CaptionCheckClick therefore notes the disabled ones beforehand in the case where they
// must survive.
void TCustomPersoGroupBox::EnableChildren(bool value)
{
    // With CaptionCheckBoxSelf the check does not govern the content: the argument is ignored and
    // the children follow the box's own Enabled.
    const bool own = fCaptionCheckBoxSelf ? Enabled() : value;
    std::function<void(TWinControl *)> walk = [&](TWinControl *parent) {
        for (int i = 0; i < parent->ControlCount(); ++i) {
            TControl *c = parent->Controls(i);
            // The box's caption control is left out; otherwise unchecking it would disable the
            // very control needed to check it again.
            if (IsCaptionControl(c))
                continue;
            c->SetEnabled(own);
            if (auto *w = dynamic_cast<TWinControl *>(c); w && w->ControlCount() > 0)
                walk(w);
        }
    };
    walk(this);
}

void TCustomPersoGroupBox::SetCaptionChecked(bool v)
{
    if (v != fCaptionChecked) {
        // The field must change before the control does. The control's SetChecked can come back
        // through CaptionCheckClick, which then finds the control's state equal to the field and
        // returns, so no user event is raised for a change made by code.
        fCaptionChecked = v;
        if (fCaptionCheckBox) {
            if (fControlCheckBox)
                fControlCheckBox->SetChecked(v);
            if (fToggleSwitch)
                fToggleSwitch->SetChecked(v);
        }
    }
    // Runs even when the value did not change, so setting the same value again reapplies the
    // enabled state to children added since.
    EnableChildren(IsContentEnabled());
    Invalidate();
}

void TCustomPersoGroupBox::SetCaptionCheckBoxSelf(bool v)
{
    fCaptionCheckBoxSelf = v;
    EnableChildren(fCaptionChecked);
}

void TCustomPersoGroupBox::CaptionCheckClick(TControl *)
{
    // our own SetChecked on the control comes back here: only the user's change counts
    if (fLayingOut)
        return;
    const bool state = fToggleSwitch ? fToggleSwitch->Checked() : fControlCheckBox ? fControlCheckBox->Checked() : false;
    if (state == fCaptionChecked)
        return;
    // SetCaptionChecked re-enables all descendants when CaptionCheckBoxSelf is on and the box is
    // enabled. In the newer look, the controls that were disabled before the click are collected
    // here and disabled again afterwards, so a click on the caption does not wake them.
    QList<TControl *> keptDisabled;
    if (fNouveauLook2024 && fCaptionCheckBoxSelf) {
        std::function<void(TWinControl *)> walk = [&](TWinControl *parent) {
            for (int i = 0; i < parent->ControlCount(); ++i) {
                TControl *c = parent->Controls(i);
                if (IsCaptionControl(c))
                    continue;
                if (!c->Enabled())
                    keptDisabled.append(c);
                if (auto *w = dynamic_cast<TWinControl *>(c))
                    walk(w);
            }
        };
        walk(this);
    }
    bool accepted = state;
    // The handler may overrule the user by changing its second argument. If the user checks the
    // box and the handler answers false, the control is put back to unchecked, fCaptionChecked
    // stays false, and OnCheckClick is still raised at the end.
    if (OnAcceptCheckClick) {
        OnAcceptCheckClick(this, accepted);
        if (accepted != state) {
            // Raised so that the echo of the correction returns at the top of this method instead
            // of being taken for a second click.
            fLayingOut = true;
            if (fToggleSwitch)
                fToggleSwitch->SetChecked(accepted);
            if (fControlCheckBox)
                fControlCheckBox->SetChecked(accepted);
            fLayingOut = false;
        }
    }
    SetCaptionChecked(accepted);
    for (TControl *c : keptDisabled)
        c->SetEnabled(false);
    if (fControlCheckBox || fToggleSwitch)
        Invalidate();
    if (OnCheckClick)
        OnCheckClick(this);
}

void TCustomPersoGroupBox::SetStyleFrame(TStyleFrame v)
{
    fStyleFrame = v;
    // Only a style picked in the designer brings its matching colours and weight. While a form
    // loads, and at run time, the caption and header properties keep their own values.
    if (Designing(this) && !HasState(rtl::csLoading)) {
        if (IsHeaderStyle(v)) {
            // White replaces the caption colour only if it is still the default window text, so a
            // colour chosen by hand survives.
            if (fCaptionColor == clWindowText)
                fCaptionColor = clWhite;
            fColorHeader = TColor(7031808);
            fCaptionBold = false;
        } else if (IsFlatTopStyle(v)) {
            fCaptionBold = false;
        } else {
            fColorHeader = Color();
            fCaptionBold = true;
            fCaptionColor = clWindowText;
        }
        Invalidate();
    }
    // the caption control and the client area follow the style; nothing is repainted
    LayoutCaptionControl();
    Realign();
}

void TCustomPersoGroupBox::SetCaptionAlign(TCaptionAlign v) { StoreAndInvalidate(fCaptionAlign, v); }
void TCustomPersoGroupBox::SetCaptionIdent(int v) { StoreAndInvalidate(fCaptionIdent, v); }
// The radius is held between 10 and 60: 4 is stored as 10 and 80 as 60. The comparison uses the
// limited value, so giving 4 to a box already at 10 changes nothing.
void TCustomPersoGroupBox::SetFrameRadius(int v) { StoreAndInvalidate(fFrameRadius, std::clamp(v, 10, 60)); }
void TCustomPersoGroupBox::SetColorLineFrame(TColor v) { StoreAndInvalidate(fColorLineFrame, v); }
void TCustomPersoGroupBox::SetHeaderExternalActivation(bool v) { StoreAndInvalidate(fHeaderExternalActivation, v); }
void TCustomPersoGroupBox::SetHeaderRightMargin(int v) { StoreAndInvalidate(fHeaderRightMargin, v); }
void TCustomPersoGroupBox::SetRoundRadius(int v) { StoreAndInvalidate(fRoundRadius, v); }
void TCustomPersoGroupBox::SetRoundCorners(TGPRoundCorners v) { StoreAndInvalidate(fRoundCorners, v); }
void TCustomPersoGroupBox::SetBorderColor(TColor v) { StoreAndInvalidate(fBorderColor, v); }
void TCustomPersoGroupBox::SetBorderStyle(TBorderStyle v) { StoreAndInvalidate(fBorderStyle, v); }

// The caption control paints its own background, so it has to be recoloured along with the band.
// LayoutCaptionControl comes last because it settles the final colour, which may be the hover or
// the disabled one.
void TCustomPersoGroupBox::SetColorHeader(TColor v)
{
    if (v == fColorHeader)
        return;
    fColorHeader = v;
    ApplyCheckLabelLook();
    ApplyToggleSwitchLook();
    LayoutCaptionControl();
    Invalidate();
}

// A caller that raises fLayingOut first takes over the duty to realign, as ChangeScale and
// LayoutCaptionControl do. This gives one alignment at the end instead of one in the middle of
// their work.
void TCustomPersoGroupBox::SetHeaderHeight(int v)
{
    if (v == fHeaderHeight)
        return;
    fHeaderHeight = v;
    Invalidate();
    // the client area hangs from the header
    if (!fLayingOut)
        Realign();
}

// The fonts are edited in place, so the control is sent the font-change message explicitly to take
// notice. The layout follows because bold or italic text has a different width.
void TCustomPersoGroupBox::SetCaptionStyle(TFontStyle style, bool on)
{
    if (fToggleSwitch) {
        SetStyleFlag(fToggleSwitch->Font(), style, on);
        fToggleSwitch->Perform(CM_FONTCHANGED);
    }
    if (fControlCheckBox) {
        SetStyleFlag(fControlCheckBox->StateUnChecked().Font(), style, on);
        SetStyleFlag(fControlCheckBox->StateChecked().Font(), style, on);
        fControlCheckBox->Perform(CM_FONTCHANGED);
    }
    LayoutCaptionControl();
    Invalidate();
}

void TCustomPersoGroupBox::SetCaptionBold(bool v)
{
    fCaptionBold = v;
    SetCaptionStyle(fsBold, v);
}

void TCustomPersoGroupBox::SetCaptionItalic(bool v)
{
    fCaptionItalic = v;
    SetCaptionStyle(fsItalic, v);
}

void TCustomPersoGroupBox::SetCaptionColor(TColor v)
{
    fCaptionColor = v;
    if (fToggleSwitch)
        fToggleSwitch->Font().SetColor(v);
    if (fControlCheckBox) {
        fControlCheckBox->StateUnChecked().Font().SetColor(v);
        fControlCheckBox->StateChecked().Font().SetColor(v);
    }
    Invalidate();
}

// Moves the control by the difference rather than to the offset itself, which keeps the position
// the layout gave it. Going from 4 to 10 takes a control at 7 to 13.
void TCustomPersoGroupBox::SetCaptionOffset(int v)
{
    const int delta = v - fCaptionOffset;
    if (fToggleSwitch)
        fToggleSwitch->SetTop(fToggleSwitch->Top() + delta);
    if (fControlCheckBox)
        fControlCheckBox->SetTop(fControlCheckBox->Top() + delta);
    fCaptionOffset = v;
    Invalidate();
}

// The stored text keeps its case: PaintedCaption converts a copy when drawing, so turning the
// option off shows the original again. Setting the caption to itself is there to run the layout.
void TCustomPersoGroupBox::SetUpperCase(bool v)
{
    fUpperCase = v;
    SetCaption(Caption());
    if (fControlCheckBox)
        fControlCheckBox->SetUpperCase(v);
    Invalidate();
}

void TCustomPersoGroupBox::SetVirtualGrid(const TZELVirtualGrid &grid)
{
    fVirtualGrid->Assign(&grid);
    Realign();
}

void TCustomPersoGroupBox::SetAutoSizeHeight(bool v)
{
    fAutoSizeHeight = v;
    if (v)
        AdjustHeightSize();
}

void TCustomPersoGroupBox::SetAutoSizeWidth(bool v)
{
    fAutoSizeWidth = v;
    if (v)
        AdjustWidthSize();
}

// With an active grid the height is the header plus the visible rows, where a row height of -1
// stands for the grid's default. A header of 20, a default of 30 and rows of -1, -1 and 40 give 20
// + 30 + 30 + 40 = 120. Without a grid the height comes from the children through CanAutoSize.
void TCustomPersoGroupBox::AdjustHeightSize()
{
    if (fVirtualGrid->Active()) {
        int h = fHeaderHeight;
        for (int i = 0; i < fVirtualGrid->RowCount(); ++i) {
            const TFondRowItem *row = fVirtualGrid->Rows().Items(i);
            if (row->Visible())
                h += row->Height() == -1 ? fVirtualGrid->RowHeight() : row->Height();
        }
        SetHeight(h);
        // The box's neighbours may be placed relative to it, so the parent aligns again after the
        // height is set.
        if (Parent())
            Parent()->Realign();
    } else {
        AppliquerTailleAuto(*this, false, [this](int &w, int &h) { return CanAutoSize(w, h); });
    }
}

void TCustomPersoGroupBox::AdjustWidthSize()
{
    AppliquerTailleAuto(*this, true, [this](int &w, int &h) { return CanAutoSize(w, h); });
}

// Returns false, leaving both sizes untouched, when no visible child other than the caption
// control exists; an empty box thus offers no size to shrink to.
bool TCustomPersoGroupBox::CanAutoSize(int &newWidth, int &newHeight)
{
    // the extents of the content, the caption controls left out: the client area's
    // margins around the children that are visible
    TRect extent;
    bool any = false;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl *c = Controls(i);
        if (IsCaptionControl(c) || !c->Visible())
            continue;
        extent = any ? extent.United(c->BoundsRect()) : c->BoundsRect();
        any = true;
    }
    if (!any)
        return false;
    // the margins of the adjusted client area and the frame stay around the children
    TRect adjusted = ClientRect();
    AdjustClientRect(adjusted);
    // The space now lying between the client area and the outer edge is added to the extent. With
    // a width of 200, a client right of 190 and children reaching 150, the result is 160, which
    // keeps the margin of 10.
    newWidth = extent.Right + Width() - adjusted.Right;
    newHeight = extent.Bottom + Height() - adjusted.Bottom;
    return true;
}

void TCustomPersoGroupBox::AdjustSize()
{
    TCustomGroupBox::AdjustSize();
    if (fAutoSizeHeight)
        AdjustHeightSize();
    if (fAutoSizeWidth)
        AdjustWidthSize();
}

void TCustomPersoGroupBox::AdjustClientRect(TRect &rect)
{
    TCustomGroupBox::AdjustClientRect(rect);
    Canvas().SetFont(Font());
    // Measures the bottom of the header band: a text height of 16 and a header of 24 give 8 + 24 +
    // 1 = 33. The font is put on the canvas first because the measure depends on it. Header styles
    // only push the top down to this value, while the newer look sets the top to the header height
    // outright.
    const int a = Canvas().TextHeight(QStringLiteral("0")) / 2 + fHeaderHeight + 1;
    if (IsHeaderStyle(fStyleFrame)) {
        if (rect.Top < a)
            rect.Top = a;
    } else if (fNouveauLook2024) {
        rect.Top = fHeaderHeight;
    }
}

// The grid is called on both sides of the platform's alignment, the second time with the rectangle
// as that alignment left it.
void TCustomPersoGroupBox::AlignControls(TControl *control, TRect &rect)
{
    // the grid goes first when the control is destroyed
    if (fVirtualGrid)
        fVirtualGrid->BeforeOwnerAlign(control);
    TCustomGroupBox::AlignControls(control, rect);
    if (fVirtualGrid)
        fVirtualGrid->AfterOwnerAlign(control, rect);
}

void TCustomPersoGroupBox::Loaded()
{
    TCustomGroupBox::Loaded();
    // At design time the grid's own loading step is left out, although PaintOn draws it there.
    if (!Designing(this) && fVirtualGrid->Active())
        fVirtualGrid->Loaded();
    // Reapplies the check to the whole content, since children read after the CaptionChecked
    // property were not there when it was set. With CaptionCheckBoxSelf the children keep the
    // Enabled values they were read with.
    if (!fCaptionCheckBoxSelf)
        EnableChildren(IsContentEnabled());
    LayoutCaptionControl();
}

void TCustomPersoGroupBox::ChangeScale(int m, int d, bool isDpiChange)
{
    // Kept for ApplyCaptionFont, and stored before the base scales so that anything it triggers
    // sees the new ratio. M over D is the factor: a header of 20 at 144/96 becomes 30.
    fScaleValueM = m;
    fScaleValueD = d;
    TCustomGroupBox::ChangeScale(m, d, isDpiChange);
    fLayingOut = true;
    SetHeaderHeight(MulDiv(fHeaderHeight, m, d));
    fLayingOut = false;
    if (fVirtualGrid->Active())
        fVirtualGrid->ChangeScale(m, d);
    LayoutCaptionControl();
    Realign();
}

void TCustomPersoGroupBox::Resize()
{
    TCustomGroupBox::Resize();
    LayoutCaptionControl();
}

void TCustomPersoGroupBox::SetCaptionFont(TCanvas &canvas) const
{
    canvas.SetFont(Font());
    SetStyleFlag(canvas.Font(), fsBold, fCaptionBold);
    SetStyleFlag(canvas.Font(), fsItalic, fCaptionItalic);
}

QString TCustomPersoGroupBox::PaintedCaption() const
{
    const QString text = TCustomGroupBox::Caption();
    return fUpperCase ? text.toUpper() : text;
}

// Half the frame radius is kept free of text. For w 300, a caption of 80, a radius of 20 and an
// indent of 5, the left edge is 15 when left-aligned, 300 - 95 = 205 when right-aligned and 110 -
// 10 = 100 when centred. The indent plays no part in centring, and a caption wider than the box
// gives a negative result there.
int TCustomPersoGroupBox::CaptionLeft(int w, int captionWidth) const
{
    const int r = fFrameRadius / 2;
    switch (fCaptionAlign) {
    case caCenter:
        return (w - captionWidth) / 2 - r;
    case caRight:
        return w - (captionWidth + r + fCaptionIdent);
    default:
        return r + fCaptionIdent;
    }
}

// The header lights up only if a click on it would do something, that is with OnHeaderClick
// assigned. HeaderExternalActivation keeps it lit without the mouse, under the same condition.
TColor TCustomPersoGroupBox::HoverHeaderColor(TColor c) const
{
    if ((fSurvolHeader || fHeaderExternalActivation) && OnHeaderClick)
        return SaturerCouleur(c);
    return c;
}

// The band turns to the disabled colour both when the box is disabled and when its caption check
// is off.
TColor TCustomPersoGroupBox::HeaderBandColor() const
{
    return IsContentEnabled() ? HoverHeaderColor(fColorHeader) : kDisabledColor;
}

// Places and colours the caption control; without one it does nothing. The bounds, text and font
// changes made here can send messages that lead back to this method, and fLayingOut cuts that
// loop.
void TCustomPersoGroupBox::LayoutCaptionControl()
{
    if (fLayingOut || HasState(rtl::csDestroying) || (!fControlCheckBox && !fToggleSwitch))
        return;
    fLayingOut = true;
    SetCaptionFont(Canvas());
    const int h = Canvas().TextHeight(QStringLiteral("jl"));
    const int captionWidth = Canvas().TextWidth(Caption());
    const TRect f = Rect(1, h / 2 + 1, Width(), Height());
    TControl *control = fControlCheckBox ? static_cast<TControl *>(fControlCheckBox) : fToggleSwitch;
    int x = CaptionLeft(f.Right, captionWidth);
    const int height = std::max(control->Height(), h);
    // Kept to find out at the end whether the header grew, because SetHeaderHeight does not
    // realign while fLayingOut is up. The header only grows here: 20 with a control of 24 becomes
    // 24, while 30 stays 30.
    const int previousHeader = fHeaderHeight;
    SetHeaderHeight(std::max(fHeaderHeight, height));
    int top = control->Top();
    // Centres the control in the band using the header height from before any growth. A text
    // height of 16 puts f.Top at 9, so a header of 30 and a control of 20 give (9 + 30 - 20) / 2 =
    // 9.
    if (IsHeaderStyle(fStyleFrame))
        top = (f.Top + previousHeader - height) / 2;
    if (IsFlatTopStyle(fStyleFrame))
        x = 0;
    // A switch stretches over the box up to the right margin, while a check label keeps the width
    // it sized itself to.
    const int width = fToggleSwitch ? Width() - fHeaderRightMargin : control->Width();
    control->SetBounds(x, top, width, height);
    const TColor band = IsHeaderStyle(fStyleFrame) ? HeaderBandColor() : Color();
    control->SetColor(band);
    if (fControlCheckBox)
        for (TLabelSettings *s : {&fControlCheckBox->StateUnChecked(), &fControlCheckBox->StateChecked()})
            s->Font().SetColor(fCaptionColor);
    else
        fToggleSwitch->Font().SetColor(fCaptionColor);
    fLayingOut = false;
    if (previousHeader != fHeaderHeight)
        Realign();
}

void TCustomPersoGroupBox::SetHeaderHover(bool v)
{
    if (v == fSurvolHeader)
        return;
    fSurvolHeader = v;
    // The handlers called below may change HeaderExternalActivation, so its former value is kept
    // for comparison. A repaint is needed if the header has a click handler, since its colour
    // depends on the hover, or if a handler switched that property.
    const bool activation = fHeaderExternalActivation;
    if (v) {
        if (OnHeaderMouseEnter)
            OnHeaderMouseEnter(this);
    } else if (OnHeaderMouseLeave) {
        OnHeaderMouseLeave(this);
    }
    if (Enabled() && (OnHeaderClick || activation != fHeaderExternalActivation)) {
        LayoutCaptionControl();
        Invalidate();
    }
}

void TCustomPersoGroupBox::MouseMove(TShiftState shift, int x, int y)
{
    TCustomGroupBox::MouseMove(shift, x, y);
    if (Designing(this))
        return;
    // a move over the box proves the mouse is inside, whatever enter was missed
    if (!fMouseInControl)
        fMouseInControl = true;
    // The hover zone is the full width of the box above the header height. SetHeaderHover ignores
    // an unchanged state, so the enter and leave events come once per crossing and not on every
    // move.
    SetHeaderHover(y < fHeaderHeight && fMouseInControl);
}

void TCustomPersoGroupBox::MouseEnter()
{
    fMouseInControl = true;
    TCustomGroupBox::MouseEnter();
}

void TCustomPersoGroupBox::MouseLeave()
{
    fMouseInControl = false;
    SetHeaderHover(false);
    TCustomGroupBox::MouseLeave();
}

// A click on the header replaces the ordinary click when OnHeaderClick is assigned; the box's
// OnClick is then not reached from here. Which case applies was settled by the last mouse move.
void TCustomPersoGroupBox::Click()
{
    if (fSurvolHeader && OnHeaderClick)
        OnHeaderClick(this);
    else
        TCustomGroupBox::Click();
}

void TCustomPersoGroupBox::Dispatch(TMessage &m)
{
    switch (m.Msg) {
    case WM_ERASEBKGND:
        // the parent's painting goes under a parent-background box; otherwise Paint fills
        // the whole box
        if (ParentBackground() && Parent())
            TCustomGroupBox::Dispatch(m);
        // Set after the base call, whose own result is overridden: a non-zero answer tells the
        // window system that the background has been dealt with.
        m.Result = 1;
        return;
    case CM_ENABLEDCHANGED:
        TCustomGroupBox::Dispatch(m);
        // The caption control follows the box alone and not the check, so it stays usable while
        // the content is off.
        if (fControlCheckBox)
            fControlCheckBox->SetEnabled(Enabled());
        if (fToggleSwitch)
            fToggleSwitch->SetEnabled(Enabled());
        EnableChildren(IsContentEnabled());
        LayoutCaptionControl();
        Invalidate();
        return;
    case CM_HINTSHOW: {
        TCustomGroupBox::Dispatch(m);
        auto *info = reinterpret_cast<THintInfo *>(m.LParam);
        // Only a hint asked for by the box itself is rewritten; one for a child passes as it is.
        // An empty CaptionHint falls back to the ordinary hint over the header too.
        if (info && info->HintControl == this)
            info->HintStr = fSurvolHeader && !fCaptionHint.isEmpty() ? fCaptionHint : Hint();
        return;
    }
    case CM_FONTCHANGED:
    case CM_TEXTCHANGED:
        TCustomGroupBox::Dispatch(m);
        LayoutCaptionControl();
        return;
    default:
        TCustomGroupBox::Dispatch(m);
    }
}

void TCustomPersoGroupBox::Paint() { PaintOn(Canvas()); }

void TCustomPersoGroupBox::DrawCaption(TCanvas &c, TRect r, unsigned flags)
{
    const QString text = PaintedCaption();
    const bool header = IsHeaderStyle(fStyleFrame);
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(header ? (Enabled() ? HoverHeaderColor(fColorHeader) : kDisabledColor) : Color());
    // Outside the header styles a disabled caption is embossed: a light copy one pixel right and
    // down, then a dark one on top. The brush is cleared between the two, otherwise the background
    // of the second text would wipe out the first.
    if (!Enabled() && !header) {
        TRect shifted = r;
        shifted.Offset(1, 1);
        c.Font().SetColor(clBtnHighlight);
        c.TextRect(shifted, text, flags);
        c.Brush().SetStyle(bsClear);
        c.Font().SetColor(clBtnShadow);
        c.TextRect(r, text, flags);
        return;
    }
    c.Font().SetColor(HoverHeaderColor(fCaptionColor));
    c.TextRect(r, text, flags);
}

// Draws the frame for the current style. The rectangle starts half a text line down so that the
// line runs level with the middle of the caption, and l is the caption's height less one, used by
// the flat styles. Raised and lowered variants use the same strokes with the light and dark
// colours exchanged.
void TCustomPersoGroupBox::PaintFrame(TCanvas &c, const TRect &frame, int l)
{
    const TColor s = clBtnShadow, w = clBtnHighlight, line = fColorLineFrame;
    TRect f = frame;
    // The right margin shortens the lines at the top only; those at the bottom run the full width.
    const int right = f.Right - fHeaderRightMargin;
    auto topLine = [&](int y, TColor color) {
        c.Pen().SetColor(color);
        c.MoveTo(f.Left, y);
        c.LineTo(right, y);
    };
    auto bottomLine = [&](int y, TColor color) {
        c.Pen().SetColor(color);
        c.MoveTo(f.Left, y);
        c.LineTo(f.Right, y);
    };
    // Paints two frames, the second one pixel up and to the left, which gives the engraved look.
    // FrameRect draws with the brush while RoundRect draws with the pen, hence the different
    // set-up in the next helper.
    auto frameRect = [&](TColor first, TColor second) {
        c.Brush().SetStyle(bsSolid);
        c.Brush().SetColor(first);
        c.FrameRect(f);
        TRect g = f;
        g.Offset(-1, -1);
        c.Brush().SetColor(second);
        c.FrameRect(g);
        c.Brush().SetStyle(bsClear);
    };
    auto roundRect = [&](TColor first, TColor second) {
        c.Brush().SetStyle(bsClear);
        c.Pen().SetColor(first);
        c.RoundRect(f.Left, f.Top, f.Right, f.Bottom, fFrameRadius, fFrameRadius);
        c.Pen().SetColor(second);
        c.RoundRect(f.Left - 1, f.Top - 1, f.Right - 1, f.Bottom - 1, fFrameRadius, fFrameRadius);
    };
    const TColor flatPen = Enabled() ? line : kDisabledColor;
    switch (fStyleFrame) {
    // Nothing to draw: for sgRoundFlat the rounded shape was already painted as the background in
    // PaintOn.
    case sgNone:
    case sgRoundFlat:
        break;
    case sgStandardRaised:
        frameRect(s, w);
        break;
    case sgStandardLowered:
        frameRect(w, s);
        break;
    case sgStandard:
        c.Brush().SetStyle(bsSolid);
        c.Brush().SetColor(line);
        c.FrameRect(f);
        c.Brush().SetStyle(bsClear);
        break;
    case sgRound3DRaised:
        roundRect(s, w);
        break;
    case sgRound3DLowered:
        roundRect(w, s);
        break;
    case sgRound:
        c.Brush().SetStyle(bsSolid);
        c.Brush().SetColor(Color());
        c.Pen().SetColor(line);
        c.RoundRect(f.Left + 2, f.Top, f.Right - 2, f.Bottom - 2, fFrameRadius, fFrameRadius);
        c.Brush().SetStyle(bsClear);
        break;
    case sgTopRaised:
        topLine(f.Top, s);
        topLine(f.Top - 1, w);
        break;
    case sgTopLowered:
        topLine(f.Top, w);
        topLine(f.Top - 1, s);
        break;
    case sgTop:
        topLine(f.Top, line);
        break;
    case sgTopBottomRaised:
    case sgTopBottomLowered: {
        const bool raised = fStyleFrame == sgTopBottomRaised;
        const TColor first = raised ? s : w, second = raised ? w : s;
        topLine(f.Top, first);
        bottomLine(f.Bottom - 1, first);
        topLine(f.Top - 1, second);
        bottomLine(f.Bottom - 2, second);
        break;
    }
    case sgTopBottom:
        topLine(f.Top, line);
        bottomLine(f.Bottom - 1, line);
        break;
    case sgHeaderBottomLine:
    case sgHeader:
        c.Brush().SetStyle(bsSolid);
        c.Brush().SetColor(HeaderBandColor());
        // The lower edge matches the client top computed in AdjustClientRect: a text height of 16
        // and a header of 24 give 9 + 24 = 33 in both. Changing one sum without the other would
        // leave a gap or let children overlap the band.
        c.FillRect(Rect(f.Left, -2, f.Right, f.Top + fHeaderHeight));
        c.Brush().SetStyle(bsClear);
        if (fStyleFrame == sgHeaderBottomLine)
            bottomLine(f.Bottom - 1, line);
        break;
    case sgTopFlat:
    case sgTopBottomFlat: {
        // The line starts three pixels after the caption, or after the caption control when there
        // is one, so it does not cross the text: a caption of 80 makes it start at 83.
        int x0 = c.TextWidth(PaintedCaption()) + 3;
        if (fCaptionCheckBox && fControlCheckBox)
            x0 = fControlCheckBox->Width() + 3;
        else if (fCaptionCheckBox && fToggleSwitch)
            x0 = fToggleSwitch->Width() + 3;
        c.Pen().SetColor(flatPen);
        c.MoveTo(x0, l - 1);
        c.LineTo(right, l - 1);
        if (fStyleFrame == sgTopBottomFlat)
            bottomLine(f.Bottom - 1, flatPen);
        break;
    }
    case sgTopLine:
        c.Pen().SetColor(flatPen);
        c.MoveTo(0, fHeaderHeight);
        c.LineTo(right, fHeaderHeight);
        break;
    case sgRoundFlatBorder:
        if (fBorderStyle == bsSingleBorder) {
            c.Pen().SetColor(fBorderColor);
            // The width is at least one pixel and is put back to 1 afterwards, since the canvas
            // goes on being used for the caption.
            c.Pen().SetWidth(std::max(1, BorderWidth()));
            c.MoveTo(0, fHeaderHeight);
            c.LineTo(f.Right, fHeaderHeight);
            c.Pen().SetWidth(1);
        }
        break;
    }
}

bool TCustomPersoGroupBox::InScrollingBackground() const
{
    // the scrolling background paints no background behind its children
    return dynamic_cast<const TScrollBox *>(Parent()) != nullptr;
}

// Uses the parent without a test, so it may be called only after InScrollingBackground returned
// true; that cast yields false for a box without a parent.
void TCustomPersoGroupBox::FillWithParentColor(TCanvas &c)
{
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(Parent()->Color());
    c.FillRect(ClientRect());
}

// Paints from back to front: outer background, box background, frame, caption, grid and outer
// border. The border comes last because the fill of the box background covers the whole rectangle
// and would hide it.
void TCustomPersoGroupBox::PaintOn(TCanvas &c)
{
    TGPPanelPainter painter;
    const bool outer = fBorderStyle == bsSingleBorder && fBorderColor != clNone;
    if (outer) {
        if (InScrollingBackground() && fRoundCorners.toInt() != 0)
            FillWithParentColor(c);
        painter.Init();
        painter.Radius = float(fRoundRadius);
        painter.Corners = fRoundCorners;
        painter.BorderWidth = 1;
        painter.BorderColor = fBorderColor;
        painter.Color = clNone;
        painter.Start(c, ClientRect());
        painter.FillBackground();
    }
    // background
    if (fStyleFrame != sgRoundFlat && fStyleFrame != sgRoundFlatBorder) {
        c.Brush().SetStyle(bsSolid);
        c.Brush().SetColor(Color());
        c.FillRect(Rect(0, 0, Width(), Height()));
    } else {
        if (InScrollingBackground())
            FillWithParentColor(c);
        DessinerFondControle(*this, TGPRectF{0, 0, float(Width() - 1), float(Height() - 1)}, Color(), clNone, clNone,
                             clNone, clNone, 0, rtBoth, fFrameRadius / 2, SmoothingModeAntiAlias);
    }
    // canvas set-up
    c.Brush().SetStyle(bsClear);
    c.Pen().SetStyle(psSolid);
    c.Pen().SetWidth(1);
    SetCaptionFont(c);
    const int h = c.TextHeight(QStringLiteral("jl"));
    // The font height can be negative, so its absolute value is used: -13 gives 12.
    const int l = std::abs(c.Font().Height()) - 1;
    const TRect f = Rect(1, h / 2 + 1, Width(), Height());
    PaintFrame(c, f, l);
    // caption (the caption controls paint themselves)
    if (!fCaptionCheckBox || (!fControlCheckBox && !fToggleSwitch)) {
        const QString text = PaintedCaption();
        if (!text.isEmpty()) {
            SetCaptionFont(c);
            const int width = c.TextWidth(text);
            const int right = f.Right - (fCaptionIdent + fFrameRadius / 2);
            TRect r;
            if (IsHeaderStyle(fStyleFrame) || fStyleFrame == sgTopLine)
                r = Rect(CaptionLeft(f.Right, width), 5, right, f.Bottom);
            else if (IsFlatTopStyle(fStyleFrame))
                r = Rect(f.Left, 0, right, f.Bottom);
            else
                r = Rect(CaptionLeft(f.Right, width), 0, right, f.Bottom);
            r.Top += fCaptionOffset;
            DrawCaption(c, r, DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX | DT_END_ELLIPSIS);
        }
    }
    // The grid lines are a design aid and are not drawn at run time.
    if (fVirtualGrid->Active() && Designing(this))
        fVirtualGrid->DrawGrid(c, ClientRect(), true);
    if (outer)
        painter.DrawBorder();
}

// --- TCustomPersoRadioGroup

TCustomPersoRadioGroup::TCustomPersoRadioGroup(rtl::TComponent *owner)
    : TPersoGroupBox(owner), fItems(std::make_unique<rtl::TStringList>())
{
    fTopZone = IsHeaderStyle(StyleFrame()) ? 33 : 15;
    // Any change to the list, including the Assign in SetItems, reaches the buttons through this
    // one callback, so code that edits the items does not have to refresh the group.
    fItems->OnChange = [this](rtl::TStrings &) { ItemsChange(); };
}

TCustomPersoRadioGroup::~TCustomPersoRadioGroup()
{
    // Raised first so that ItemsChange and ArrangeButtons do nothing while the buttons go. Each
    // button is taken off the list before it is deleted, and the list's callback is cleared before
    // the list itself is destroyed.
    fDestroying = true;
    while (!fButtons.isEmpty())
        delete fButtons.takeLast();
    fItems->OnChange = nullptr;
}

void TCustomPersoRadioGroup::SetItems(const rtl::TStrings &items) { fItems->Assign(items); }

QString TCustomPersoRadioGroup::ItemCaption() const
{
    TAdvGraphicCheckLabel *b = GetButtons(fItemIndex);
    return b ? b->StateChecked().Text() : QString();
}

// Returns null for an index outside the list, which lets callers pass -1 for no selection, or a
// position past either end, without testing it first.
TAdvGraphicCheckLabel *TCustomPersoRadioGroup::GetButtons(int index) const
{
    return index >= 0 && index < fButtons.size() ? fButtons.at(index) : nullptr;
}

// Adds up the heights of all buttons as if they stood in one column. With a top zone of 15 and
// three buttons of 20 the result is 30 - 15 + 60 = 75.
int TCustomPersoRadioGroup::HeightByItems() const
{
    int h = 2 * fTopZone - 15;
    for (const TAdvGraphicCheckLabel *b : fButtons)
        h += b->Height();
    return h;
}

void TCustomPersoRadioGroup::SetItemIndex(int v)
{
    // While the form is being read the items may not be there yet, so the value is stored as it
    // comes and limited later in Loaded.
    if (Reading()) {
        fItemIndex = v;
        return;
    }
    // With three buttons 7 becomes 2 and -5 becomes -1; with none the only possible value is -1.
    // The former item is unchecked before the new one is checked. OnChangeItemValue is not raised
    // here: it belongs to the user's choice in ButtonClick.
    v = std::clamp(v, -1, ButtonCount() - 1);
    if (v == fItemIndex)
        return;
    if (TAdvGraphicCheckLabel *old = GetButtons(fItemIndex))
        old->SetChecked(false);
    fItemIndex = v;
    if (TAdvGraphicCheckLabel *now = GetButtons(fItemIndex))
        now->SetChecked(true);
}

void TCustomPersoRadioGroup::SetColumns(int v)
{
    // The lower limit of 1 also protects the divisions by the column count in ArrangeButtons.
    v = std::clamp(v, 1, 16);
    if (v == fColumns)
        return;
    fColumns = v;
    ArrangeButtons();
    Invalidate();
}

void TCustomPersoRadioGroup::SetAutoSize(bool v)
{
    if (v == fItemsAutoSize)
        return;
    fItemsAutoSize = v;
    ArrangeButtons();
}

void TCustomPersoRadioGroup::SetTopZone(int v)
{
    if (v == fTopZone)
        return;
    fTopZone = v;
    ArrangeButtons();
}

void TCustomPersoRadioGroup::SetItemsIdent(int v)
{
    if (v == fItemsIdent)
        return;
    fItemsIdent = v;
    ArrangeButtons();
}

void TCustomPersoRadioGroup::SetItemsInterligne(int v)
{
    if (v == fItemsInterligne)
        return;
    fItemsInterligne = v;
    ArrangeButtons();
}

void TCustomPersoRadioGroup::ItemsChange()
{
    if (Reading() || fDestroying)
        return;
    // The selection is pulled back to the last item when the list gets shorter: index 4 with two
    // items left becomes 1, and an emptied list gives -1. The field is set directly because the
    // buttons do not match the items until UpdateButtons has run.
    if (fItemIndex >= fItems->Count())
        fItemIndex = fItems->Count() - 1;
    UpdateButtons();
}

// Adds or removes buttons at the end only, so the existing ones keep their places and states. The
// constructor enters the new button in the list, which is what makes the first loop advance.
void TCustomPersoRadioGroup::SetButtonCount(int count)
{
    while (ButtonCount() < count) {
        const int index = ButtonCount();
        if (NouveauLook2024())
            new TZELRadioGroupButton(this, index);
        else
            new TPersoRadioGroupButton(this, index);
    }
    while (ButtonCount() > count)
        delete fButtons.last(); // its destructor takes it off the list
}

void TCustomPersoRadioGroup::UpdateButtons()
{
    SetButtonCount(fItems->Count());
    for (int i = 0; i < ButtonCount(); ++i) {
        // All texts are written again, because an item inserted or removed in the middle shifts
        // the ones after it while buttons come and go only at the end.
        fButtons[i]->StateUnChecked().SetText(fItems->Strings(i));
        fButtons[i]->StateChecked().SetText(fItems->Strings(i));
    }
    if (TAdvGraphicCheckLabel *b = GetButtons(fItemIndex)) {
        // Keeps a click report caused by this SetChecked from being taken by ButtonClick for the
        // user's choice.
        fUpdating = true;
        b->SetChecked(true);
        fUpdating = false;
    }
    ArrangeButtons();
    Invalidate();
}

// Fills the columns from top to bottom, then left to right. Five items in two columns make (5 + 1)
// / 2 = 3 rows, so items 0 to 2 stand in the first column and 3 and 4 in the second. A width of
// 216 without indent gives columns of 100, starting at 8 and 108. The empty list leaves early, as
// it would make the row count zero.
void TCustomPersoRadioGroup::ArrangeButtons()
{
    if (Reading() || fButtons.isEmpty() || fDestroying)
        return;
    const int count = ButtonCount();
    const int cw = (Width() - fItemsIdent - 16) / fColumns;
    const int rows = (count + fColumns - 1) / fColumns;
    // With AutoSize the height below the top zone is shared equally: 150 high with a zone of 15
    // and three rows gives 127 / 3 = 42. Otherwise the height is found per button in the loop.
    int rh = fItemsAutoSize ? (Height() - fTopZone - 8) / rows : 0;
    int y = fTopZone;
    for (int i = 0; i < count; ++i) {
        TAdvGraphicCheckLabel *b = fButtons[i];
        const int column = i / rows;
        if (i % rows == 0)
            y = fTopZone;
        const int x = fItemsIdent + cw * column + 8;
        b->SetWidth(cw);
        // the button fits its height to its wrapped text at that width
        b->SetAutoSize(true);
        AdjustSize();
        b->SetAutoSize(false);
        // The spacing between lines becomes part of the button's own height, so the next button
        // starts right below it and HeightByItems counts the spacing too.
        if (!fItemsAutoSize)
            rh = b->Height() + fItemsInterligne;
        b->SetBounds(x, y, cw, rh);
        b->SetVisible(true);
        y += rh;
    }
}

void TCustomPersoRadioGroup::ButtonClick(TAdvGraphicCheckLabel *button)
{
    if (fUpdating)
        return;
    const int former = fItemIndex;
    const int index = int(fButtons.indexOf(button));
    // The selection moves before the event is raised, so a handler reads the new ItemIndex.
    // OnChangeItemValue comes only if the index changed, whereas the group's Click follows every
    // choice, including one of the item already selected.
    SetItemIndex(index);
    if (index != former && OnChangeItemValue)
        OnChangeItemValue(this);
    Click();
}

void TCustomPersoRadioGroup::ButtonKeyDown(TAdvGraphicCheckLabel *button, WORD &key, TShiftState shift)
{
    // The group's own key handling goes first and may consume the key by zeroing it. Arrows
    // pressed with Shift, Ctrl or Alt are left alone.
    KeyDown(key, shift);
    if (!key || shift)
        return;
    // the arrows choose the next or previous item, as the system's radio groups do
    int step = 0;
    if (key == VK_DOWN || key == VK_RIGHT)
        step = 1;
    else if (key == VK_UP || key == VK_LEFT)
        step = -1;
    if (!step)
        return;
    // The arrow is consumed even when there is nowhere to go. The selection does not wrap round at
    // the ends, and a disabled neighbour stops the move instead of being skipped.
    key = 0;
    const int index = int(fButtons.indexOf(button)) + step;
    if (TAdvGraphicCheckLabel *next = GetButtons(index); next && next->Enabled()) {
        if (next->CanFocus())
            next->SetFocus();
        // Focus may move in a group that cannot be modified, but the selection does not. The click
        // takes the same road as the mouse and so raises the same events.
        if (CanModify())
            next->Click();
    }
}

// A header style places the first item at 33, below the band, whatever TopZone was before. Other
// styles leave TopZone as it is.
void TCustomPersoRadioGroup::SetStyleFrame(TStyleFrame v)
{
    TPersoGroupBox::SetStyleFrame(v);
    if (IsHeaderStyle(v)) {
        fTopZone = 33;
        ArrangeButtons();
    }
}

void TCustomPersoRadioGroup::RebuildCaptionControl()
{
    TPersoGroupBox::RebuildCaptionControl();
    // The class of the buttons depends on the look, so they are all deleted and UpdateButtons
    // makes new ones, restoring the texts and the check from the items and fItemIndex.
    while (!fButtons.isEmpty())
        delete fButtons.takeLast();
    UpdateButtons();
}

void TCustomPersoRadioGroup::Loaded()
{
    // what the form read: the buttons, the selection's check, then their places
    {
        // ItemIndex was stored as read; clamp it now that the items are known
        const int index = std::clamp(fItemIndex, -1, fItems->Count() - 1);
        fItemIndex = index;
    }
    TPersoGroupBox::Loaded();
    // ItemsChange returned early while the form was being read, so the buttons for the items it
    // held are brought up to date here.
    UpdateButtons();
    ArrangeButtons();
}

void TCustomPersoRadioGroup::ChangeScale(int m, int d, bool isDpiChange)
{
    TPersoGroupBox::ChangeScale(m, d, isDpiChange);
    // The group's distances are scaled along with the box before the buttons are placed. MulDiv
    // rounds to the nearest: 15 at 144/96 is 22.5 and becomes 23.
    fTopZone = MulDiv(fTopZone, m, d);
    fItemsIdent = MulDiv(fItemsIdent, m, d);
    fItemsInterligne = MulDiv(fItemsInterligne, m, d);
    ArrangeButtons();
}

void TCustomPersoRadioGroup::Resize()
{
    TPersoGroupBox::Resize();
    ArrangeButtons();
}

void TCustomPersoRadioGroup::Dispatch(TMessage &m)
{
    switch (m.Msg) {
    case CM_FONTCHANGED:
        TPersoGroupBox::Dispatch(m);
        // A new font changes the wrapped height of the texts, so the buttons are measured and
        // placed again.
        ArrangeButtons();
        return;
    case CM_ENABLEDCHANGED:
        TPersoGroupBox::Dispatch(m);
        for (int i = 0; i < ControlCount(); ++i)
            Controls(i)->SetEnabled(Enabled());
        Invalidate();
        return;
    default:
        TPersoGroupBox::Dispatch(m);
    }
}

// --- form files

void RegisterPersoGroupBoxClasses()
{
    // The flag makes later calls return at once, so different units may call this without
    // registering anything twice.
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterZELRadioCheckLabelClasses();
    // Ties the enum values to the names used for them in form files. A style added to the enum
    // needs an entry here to be read or written by name.
    static constexpr TIdentMapEntry kStyles[] = {
        {sgNone, "sgNone"}, {sgStandardRaised, "sgStandardRaised"}, {sgStandardLowered, "sgStandardLowered"},
        {sgStandard, "sgStandard"}, {sgRound3DRaised, "sgRound3DRaised"}, {sgRound3DLowered, "sgRound3DLowered"},
        {sgRound, "sgRound"}, {sgTopRaised, "sgTopRaised"}, {sgTopLowered, "sgTopLowered"}, {sgTop, "sgTop"},
        {sgTopBottomRaised, "sgTopBottomRaised"}, {sgTopBottomLowered, "sgTopBottomLowered"},
        {sgTopBottom, "sgTopBottom"}, {sgHeaderBottomLine, "sgHeaderBottomLine"}, {sgHeader, "sgHeader"},
        {sgTopFlat, "sgTopFlat"}, {sgTopBottomFlat, "sgTopBottomFlat"}, {sgTopLine, "sgTopLine"},
        {sgRoundFlat, "sgRoundFlat"}, {sgRoundFlatBorder, "sgRoundFlatBorder"}};
    static constexpr TIdentMapEntry kAligns[] = {{caLeft, "caLeft"}, {caCenter, "caCenter"}, {caRight, "caRight"}};
    RegisterEnumIdents<TStyleFrame>(kStyles);
    RegisterEnumIdents<TCaptionAlign>(kAligns);

    RegisterEventType<TOnAcceptCheckClick>();
    RegisterEventType<TNotifyEvent>();
    using G = TPersoGroupBox;
    // Properties are published under the names used in form files. VirtualGrid has a getter and no
    // setter: the getter gives the address of the box's own grid, which cannot be replaced through
    // the property.
    TPublish<G>("TPersoGroupBox")
        .Property<QString>("Caption", [](G &g) { return g.Caption(); }, [](G &g, QString v) { g.SetCaption(v); })
        .Property("AutoSizeHeight", &G::AutoSizeHeight, &G::SetAutoSizeHeight)
        .Property("AutoSizeWidth", &G::AutoSizeWidth, &G::SetAutoSizeWidth)
        .Property("BorderColor", &G::BorderColor, &G::SetBorderColor)
        .Property("BorderStyle", &G::BorderStyle, &G::SetBorderStyle)
        .Property("CaptionAlign", &G::CaptionAlign, &G::SetCaptionAlign)
        .Property("CaptionBold", &G::CaptionBold, &G::SetCaptionBold)
        .Property("CaptionColor", &G::CaptionColor, &G::SetCaptionColor)
        .Property("CaptionItalic", &G::CaptionItalic, &G::SetCaptionItalic)
        .Property("CaptionCheckBox", &G::CaptionCheckBox, &G::SetCaptionCheckBox)
        .Property("CaptionCheckBoxSelf", &G::CaptionCheckBoxSelf, &G::SetCaptionCheckBoxSelf)
        .Property<bool>("CaptionChecked", [](G &g) { return g.CaptionChecked(); },
                        [](G &g, bool v) { g.SetCaptionChecked(v); })
        .Property("CaptionIdent", &G::CaptionIdent, &G::SetCaptionIdent)
        .Property("ColorLineFrame", &G::ColorLineFrame, &G::SetColorLineFrame)
        .Property("FrameRadius", &G::FrameRadius, &G::SetFrameRadius)
        .Property<TStyleFrame>("StyleFrame", [](G &g) { return g.StyleFrame(); },
                               [](G &g, TStyleFrame v) { g.SetStyleFrame(v); })
        .Property("ColorHeader", &G::ColorHeader, &G::SetColorHeader)
        .Property("HeaderHeight", &G::HeaderHeight, &G::SetHeaderHeight)
        .Property<TZELVirtualGrid *>("VirtualGrid", [](G &g) { return &g.VirtualGrid(); }, nullptr)
        .Property("RoundCorners", &G::RoundCorners, &G::SetRoundCorners)
        .Property("RoundRadius", &G::RoundRadius, &G::SetRoundRadius)
        .Property("UpperCase", &G::UpperCase, &G::SetUpperCase)
        .Property("CaptionHint", &G::CaptionHint, &G::SetCaptionHint)
        .Property("HeaderRightMargin", &G::HeaderRightMargin, &G::SetHeaderRightMargin)
        .Property("CaptionOffset", &G::CaptionOffset, &G::SetCaptionOffset)
        .Property("NouveauLook2024", &G::NouveauLook2024, &G::SetNouveauLook2024)
        .Property("UseToggleSwitch", &G::UseToggleSwitch, &G::SetUseToggleSwitch)
        .Property("ParentBackground", &TWinControl::ParentBackground, &TWinControl::SetParentBackground)
        .Property<decltype(G::OnAcceptCheckClick)>("OnAcceptCheckClick", [](G &g) { return g.OnAcceptCheckClick; }, [](G &g, decltype(G::OnAcceptCheckClick) e) { g.OnAcceptCheckClick = std::move(e); })
        .Property<decltype(G::OnCheckClick)>("OnCheckClick", [](G &g) { return g.OnCheckClick; }, [](G &g, decltype(G::OnCheckClick) e) { g.OnCheckClick = std::move(e); })
        .Property<decltype(G::OnHeaderClick)>("OnHeaderClick", [](G &g) { return g.OnHeaderClick; }, [](G &g, decltype(G::OnHeaderClick) e) { g.OnHeaderClick = std::move(e); })
        .Property<decltype(G::OnHeaderMouseEnter)>("OnHeaderMouseEnter", [](G &g) { return g.OnHeaderMouseEnter; }, [](G &g, decltype(G::OnHeaderMouseEnter) e) { g.OnHeaderMouseEnter = std::move(e); })
        .Property<decltype(G::OnHeaderMouseLeave)>("OnHeaderMouseLeave", [](G &g) { return g.OnHeaderMouseLeave; }, [](G &g, decltype(G::OnHeaderMouseLeave) e) { g.OnHeaderMouseLeave = std::move(e); });

    using R = TPersoRadioGroup;
    // Items follows the same pattern as VirtualGrid: the list itself is handed out without a
    // setter. Edits made through it still reach the buttons, because the list's OnChange calls
    // ItemsChange.
    TPublish<R>("TPersoRadioGroup")
        .Property<bool>("AutoSize", [](R &r) { return r.AutoSize(); }, [](R &r, bool v) { r.SetAutoSize(v); })
        .Property("ItemsHotTrack", &R::ItemsHotTrack, &R::SetItemsHotTrack)
        .Property("ItemsIdent", &R::ItemsIdent, &R::SetItemsIdent)
        .Property("ItemsInterligne", &R::ItemsInterligne, &R::SetItemsInterligne)
        .Property("TopZone", &R::TopZone, &R::SetTopZone)
        .Property("Columns", &R::Columns, &R::SetColumns)
        .Property("ItemIndex", &R::ItemIndex, &R::SetItemIndex)
        .Property<TNotifyEvent>("OnChangeItemValue", [](R &r) { return r.OnChangeItemValue; }, [](R &r, TNotifyEvent e) { r.OnChangeItemValue = std::move(e); })
        .Property<rtl::TStrings *>("Items", [](R &r) { return r.Items(); }, nullptr);

    RegisterClass<TPersoGroupBox>(QStringLiteral("TPersoGroupBox"));
    RegisterClass<TPersoRadioGroup>(QStringLiteral("TPersoRadioGroup"));
}
