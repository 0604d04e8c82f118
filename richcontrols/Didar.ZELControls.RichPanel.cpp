/*
 * Shows a block of rich content inside a bordered window and lets the user click its atoms, edit
 * its fields and see hints for them. Mouse handlers run a hit test, store its result in shared
 * state and mostly post messages; Dispatch turns those into edits and events after the input
 * handler has returned. One atom at a time is edited, through the static TAtomEditor, which may
 * belong to another control, so its ownership is checked before use. Atom pointers that outlive a
 * call are looked up in the present content again before they are followed.
 */
#include "richcontrols/Didar.ZELControls.RichPanel.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Messages.h"
#include "platform/rtl/Numbers.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/DC.h"
#include "platform/vcl/Forms.h"
#include "richcontrols/Didar.Utils.AtomEditor.h"
#include "richcontrols/Didar.Utils.Canvas.h"
#include "richcontrols/Didar.Utils.DropDown.h"
#include "richcontrols/Didar.Utils.h"

#include <algorithm>
#include <cmath>

using namespace vcl;

// The panel owns its content, border widths and key actions. The callback on the widths means that
// a change made directly on that object also moves the content rectangle and repaints.
TCustomRichPanel::TCustomRichPanel(rtl::TComponent *owner)
    : TCustomControl(owner), fContent(std::make_unique<TRichContent>()),
      fBorderWidths(std::make_unique<TBorderWidths>()), fKeysAction(std::make_unique<TKeysAction>())
{
    fContent->SetHorzAlign(haCenter);
    fContent->SetVertAlign(vaCenter);
    fBorderWidths->OnChange = [this](TBorderWidths *) { BorderWidthsChanged(); };
    // The panel captures the mouse itself, and only over an atom.
    SetControlStyle(ControlStyle() & ~TControlStyle(csCaptureMouse));
    SetColor(clWindow);
    SetTabStop(true);
    SetParentBackground(false);
    SetParentColor(false);
    SetShowHint(true);
}

TCustomRichPanel::~TCustomRichPanel()
{
    // An edit of this panel's content ends before the content goes.
    if (TAtomEditor::IsOwner(this))
        TAtomEditor::Done(false, false);
    // The images, drop-down lists and attached control are only borrowed. Their free notifications
    // are withdrawn below so that none of them calls back into a destroyed panel.
    ForgetHint();
    for (TDropDownList *list : std::as_const(fDropDownList))
        if (list)
            list->RemoveFreeNotification(this);
    if (fImages)
        fImages->RemoveFreeNotification(this);
    if (fAttachedCtrl)
        fAttachedCtrl->RemoveFreeNotification(this);
}

void TCustomRichPanel::CreateParams(TCreateParams &params)
{
    TCustomControl::CreateParams(params);
    // The system border is removed because PaintBorder draws one in the client area. CS_DBLCLKS is
    // what makes Windows send WM_LBUTTONDBLCLK, which Dispatch and the double-click branch of
    // MouseDown rely on.
    params.Style = (params.Style | WS_TABSTOP) & ~DWORD(WS_BORDER);
    params.ClassStyle = CS_DBLCLKS;
}

// --- content

void TCustomRichPanel::LoadMarkup(const QString &aText)
{
    // Perform runs at once, so the edit is finished while its atom still exists. SetHtmlText below
    // replaces the atoms, and an edit still open then would be left pointing at a removed one.
    Perform(UM_ENDEDIT);
    fHtmlText = aText;
    // What pointed into the old atoms goes with them.
    fAtomOver = fAtomDown = nullptr;
    mii.atom = nullptr;
    lastCaptureRect = {};
    ForgetHint();
    fContent->SetHtmlText(aText);
    InvalidateContent();
}

// Simulates a click from code. The message is posted, so the event handler runs after the caller
// has returned; an id that neither lookup knows posts nothing.
void TCustomRichPanel::Click(int id)
{
    if (FindAtom(id) || fContent->GetAtom(std::uint16_t(id)))
        rtl::PostMessage(Handle(), UM_ATOMCLICK, WPARAM(id), 0);
}

TAtomItem *TCustomRichPanel::Live(const void *atom) const
{
    if (!atom)
        return nullptr;
    // Only addresses are compared and the argument is never dereferenced, so a pointer to an atom
    // that has since been destroyed may be passed in. The price is a walk over the atoms on each
    // call.
    for (TAtomItem *a : fContent->GetAllAtoms())
        if (a == atom)
            return a;
    return nullptr;
}

// Returns the first atom in content order that has this id and counts as a control, or null. Most
// of the accessors by id at the end build on it, so with duplicate ids they reach the first match.
TAtomItem *TCustomRichPanel::FindAtom(int id) const
{
    for (TAtomItem *a : fContent->GetAllAtoms())
        if (a->ID() == id && a->IsControl())
            return a;
    return nullptr;
}

TAtomEdit *TCustomRichPanel::FindEdit(int id) const
{
    TAtomEdit *edit = nullptr;
    return fContent->FindEditAtom(edit, std::uint16_t(id)) ? edit : nullptr;
}

// Converts an atom's bounds to client coordinates. With the content rectangle at (3, 3), the root
// located at (5, 5) and a nested paragraph at (20, 40), an atom in that paragraph is shifted by 3
// + 15 = 18 across and 3 + 35 = 38 down. A null atom gives an empty rectangle.
TRect TCustomRichPanel::AtomClientRect(const TAtomItem *atom) const
{
    if (!atom)
        return {};
    // Nested paragraphs are placed from their own location; the root from its last paint.
    TPoint at = fContentRect.TopLeft();
    if (const TRichContent *owner = atom->Owner(); owner && owner != fContent.get()) {
        at.X += owner->Location().X - fContent->Location().X;
        at.Y += owner->Location().Y - fContent->Location().Y;
    }
    return atom->BoundsRect().Offsetted(at.X, at.Y);
}

void TCustomRichPanel::InvalidateContent()
{
    if (HandleAllocated())
        InvalidateRect(fContentRect);
}

void TCustomRichPanel::InvalidateAtom(const TAtomItem *atom)
{
    // Null is accepted so that callers can pass the result of Live directly.
    if (atom && HandleAllocated())
        InvalidateRect(AtomClientRect(atom));
}

void TCustomRichPanel::ForgetHint()
{
    if (HintManager().HintControl() == this)
        HintManager().CancelHint();
}

// --- properties

void TCustomRichPanel::SetBorderColor(TColor value)
{
    if (value == fBorderColor)
        return;
    fBorderColor = value;
    Invalidate();
}

void TCustomRichPanel::SetBorderWidths(const TBorderWidths &value)
{
    fBorderWidths->Assign(&value);
    UpdateContentRect();
    Invalidate();
}

void TCustomRichPanel::BorderWidthsChanged()
{
    // The widths are validated against the present size before the content rectangle is derived
    // from them.
    fBorderWidths->Validate(Width(), Height());
    if (!HandleAllocated())
        return;
    UpdateContentRect();
    Invalidate();
    if (fCurEdit && TAtomEditor::IsOwner(this)) {
        // Update paints at once, so the content has been drawn in the new rectangle before the
        // open editor is given that rectangle as its bounds.
        Update();
        if (TAtomEditor::IsAtom(fCurEdit))
            TAtomEditor::SetBounds(fContentRect);
    }
}

void TCustomRichPanel::SetLinkColor(TColor value)
{
    if (value == fLinkColor)
        return;
    fLinkColor = value;
    InvalidateContent();
}

void TCustomRichPanel::SetHighlightText(const QString &value)
{
    if (value == fHighlightText)
        return;
    fHighlightText = value;
    InvalidateContent();
}

void TCustomRichPanel::SetHorzAlign(TContentHorzAlign value)
{
    if (value == fContent->HorzAlign())
        return;
    fContent->SetHorzAlign(value);
    InvalidateContent();
}

void TCustomRichPanel::SetVertAlign(TContentVertAlign value)
{
    if (value == fContent->VertAlign())
        return;
    fContent->SetVertAlign(value);
    InvalidateContent();
}

void TCustomRichPanel::SetImages(TSVGIconImageCollection *value)
{
    // Setting the same collection again returns here, so the free notification is neither
    // withdrawn nor requested twice.
    if (value == fImages)
        return;
    if (fImages)
        fImages->RemoveFreeNotification(this);
    fImages = value;
    if (fImages)
        fImages->FreeNotification(this);
    // A hint on screen paints with the former collection.
    ForgetHint();
    fHintData.Reset(fImages);
    InvalidateContent();
}

void TCustomRichPanel::SetRoundCorners(TGPRoundCorners value)
{
    if (value == fRoundCorners)
        return;
    fRoundCorners = value;
    UpdateContentRect();
    Invalidate();
}

void TCustomRichPanel::SetRoundRadius(int value)
{
    // Clamped to 0 to 16 before the comparison, so asking for 40 twice repaints once: the second
    // call finds 16 already stored. Zero means square corners, which PaintBorder draws by a
    // separate path.
    value = ClampInt(0, value, 16);
    if (value == fRoundRadius)
        return;
    fRoundRadius = value;
    UpdateContentRect();
    Invalidate();
}

void TCustomRichPanel::SetOptions(TDrawTextOptions value)
{
    if (value == fOptions)
        return;
    fOptions = value;
    InvalidateContent();
}

void TCustomRichPanel::SetAttachedCtrl(TWinControl *value)
{
    if (value == fAttachedCtrl)
        return;
    if (fAttachedCtrl)
        fAttachedCtrl->RemoveFreeNotification(this);
    fAttachedCtrl = value;
    if (fAttachedCtrl)
        fAttachedCtrl->FreeNotification(this);
    AttachedCtrlChanged();
}

void TCustomRichPanel::Notification(rtl::TComponent *component, rtl::TOperation operation)
{
    TCustomControl::Notification(component, operation);
    if (operation != rtl::opRemove)
        return;
    if (component == fImages) {
        fImages = nullptr;
        SetImages(nullptr);
    }
    if (component == fAttachedCtrl) {
        // Cleared directly, so no call is made on the component that is being destroyed.
        fAttachedCtrl = nullptr;
        AttachedCtrlChanged();
    }
    // The walk goes on after a match because one list can be registered under several ids. erase
    // returns the next entry, so the iterator is advanced by hand only when nothing was removed.
    for (auto it = fDropDownList.begin(); it != fDropDownList.end();) {
        if (it.value() == component) {
            // The atoms that borrowed the list lose it too.
            for (TAtomItem *a : fContent->GetAllAtoms())
                if (a->AType() == atEDIT && static_cast<TAtomEdit *>(a)->DropList == component)
                    static_cast<TAtomEdit *>(a)->DropList = nullptr;
            it = fDropDownList.erase(it);
        } else {
            ++it;
        }
    }
}

// --- geometry and painting

void TCustomRichPanel::UpdateContentRect()
{
    // Without a border the content fills the client area. With round corners it is inset equally
    // on all sides: an arc of radius r comes within r(1 - 1/√2) of each edge at 45 degrees, so a
    // rectangle inset that far keeps its corners inside the arc. One pixel is added for the line.
    // Radius 8 gives 2.34, rounded to 2, plus 1, so 3 pixels; radius 16 gives 4.69, so 6. With
    // square corners each side is inset by its own width.
    TRect r = ClientRect();
    if (fBorderWidths->HasBorder()) {
        if (fRoundRadius > 0) {
            const int d = int(rtl::Round(fRoundRadius * (1.0 - 1.0 / std::sqrt(2.0)))) + 1;
            r.Inflate(-d, -d);
        } else {
            r = {r.Left + fBorderWidths->Left(), r.Top + fBorderWidths->Top(), r.Right - fBorderWidths->Right(),
                 r.Bottom - fBorderWidths->Bottom()};
        }
    }
    fContentRect = r;
}

void TCustomRichPanel::BoundsChanged()
{
    TCustomControl::BoundsChanged();
    UpdateContentRect();
    Invalidate();
}

void TCustomRichPanel::PaintBorder()
{
    TCanvas &c = Canvas();
    const TRect client = ClientRect();
    if (fRoundRadius == 0) {
        DrawBorderWidths(c.Handle(), client, std::uint32_t(ColorToRGB(fBorderColor)), *fBorderWidths);
        return;
    }
    HDC dc = c.Handle();
    const int saved = SaveDC(dc);
    // The content area is clipped out, so filling the whole client rectangle touches the frame
    // alone and does not wipe what Paint draws inside. The parent's colour fills the corners that
    // lie outside the arcs. RestoreDC removes the clip again.
    ExcludeClipRect(dc, fContentRect.Left, fContentRect.Top, fContentRect.Right, fContentRect.Bottom);
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(Parent() ? Parent()->Color() : clBtnFace);
    c.FillRect(client);
    DrawRoundRectDC(dc, client, 1, fRoundRadius, fRoundCorners, fBorderColor, Color());
    RestoreDC(dc, saved);
}

void TCustomRichPanel::Paint()
{
    TCanvas &c = Canvas();
    const TRect update = UpdateRect();
    // The border is drawn when the update area is empty or reaches beyond the content rectangle.
    // With content from 3 to 97, an atom repainted at 10 to 50 leaves the frame alone.
    if (fBorderWidths->HasBorder() && (update.IsEmpty() || update.Left < fContentRect.Left || update.Top < fContentRect.Top ||
                                       update.Right > fContentRect.Right || update.Bottom > fContentRect.Bottom))
        PaintBorder();

    TAtomItem *down = Live(fAtomDown);
    TAtomItem *over = Live(fAtomOver);
    // A pressed atom takes precedence over the one under the mouse, so that nothing else lights up
    // while a button is held.
    TAtomItem *hot = down ? down : over;
    std::uint16_t hotID = hot ? hot->ID() : 0;
    TAtomPaintStates states{psRounded};
    if (hot && hotID > 0) {
        if (nip.Has(nipLinkCombo) || nip.Has(nipEllipsis))
            states.Include(psComboHover);
        if (nip.Has(nipLinkWinBtn))
            states.Include(psWinBtnHover);
        if (!down) {
            // Three cases follow: nothing pressed shows plain hover; pressed with the mouse still
            // over the atom shows it pushed; pressed but dragged off shows nothing as hot, which
            // tells the user that a release there will not click. An id of 0 never gets this far,
            // since 0 stands for no hot atom.
            states.Include(psHover);
        } else if (down == over) {
            states.Include(psHover);
            states.Include(psPressed);
            if (nip.Has(nipLinkWinBtn))
                states.Include(psWinBtnDown);
        } else {
            states = {};
            hotID = 0;
        }
    }

    if (!fContentRect.IsEmpty()) {
        // The panel's text options are copied into the content states before each paint, so
        // SetOptions needs only to store the value and invalidate.
        TContentStates cs = fContent->States();
        cs.Set(csSingleLine, fOptions.Has(toSingleLine));
        cs.Set(csWordBreak, fOptions.Has(toWordBreak));
        cs.Set(csEndEllipsis, fOptions.Has(toEndEllipsis));
        fContent->SetStates(cs);
        c.SetFont(Font());
        c.Brush().SetStyle(bsSolid);
        c.Brush().SetColor(Color());
        c.FillRect(fContentRect);
        HDC dc = c.Handle();
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, fContentRect.Left, fContentRect.Top, fContentRect.Right, fContentRect.Bottom);
        fContent->SetEnabled(Enabled());
        fContent->SetBackColor(Color());
        // LinkColor is a static member shared by every TRichContent, so the panel's colour is put
        // in for this paint and the former one is restored afterwards.
        const TColor linkColor = TRichContent::LinkColor;
        TRichContent::LinkColor = fLinkColor;
        fContent->Paint(c, fContentRect, fImages, fHighlightText, nullptr, this, hotID, states);
        TRichContent::LinkColor = linkColor;
        RestoreDC(dc, saved);
    }

    // FocusGained asks for this. The edit starts by message after a paint because atom rectangles
    // depend on where the content was last painted. The flag is cleared whether or not the message
    // was posted, so one request leads to one attempt.
    if (fPaintCurEdit && fActiveAtom != 0 && Focused())
        rtl::PostMessage(Handle(), UM_PAINTCUREDIT, fActiveAtom, 0);
    fPaintCurEdit = false;

    if (HasState(rtl::csDesigning))
        c.DrawFocusRect(ClientRect());
    // Drawn last so that the veil of background colour covers the finished content.
    if (!Enabled())
        TCanvasHelper::FillAlpha(c, fContentRect, Color(), 160);
}

// --- hit test and mouse

TNodeItemParts TCustomRichPanel::HitTestAtom(int x, int y)
{
    // Fills mii with the atom and the part of it under the point, and returns the part flags. The
    // flags are compared with nip, which is still the previous result here because callers assign
    // the return value to it afterwards. A disabled atom is treated like empty space: mii.atom
    // stays null and at most nipLinkChanged is returned.
    const TAtomItem *previous = mii.atom;
    const TNodeItemParts before = nip;
    TNodeItemParts parts;
    mii.x = x;
    mii.y = y;
    mii.atom = nullptr;
    mii.rect = {};
    TAtomItem *atom = AtomAt(x, y);
    if (atom != previous)
        parts.Include(nipLinkChanged);
    if (!atom || !atom->Enabled())
        return parts;
    mii.atom = atom;
    // Labels are remembered in mii but get no nipLink, so presses and clicks pass them by.
    if (atom->AType() != atLABEL)
        parts.Include(nipLink);
    TRect r = AtomClientRect(atom);
    if (atom->AType() == atEDIT) {
        const auto *edit = static_cast<const TAtomEdit *>(atom);
        const int W = WinBtnWidth, D = DropBtnWidth;
        // The window button's hit zone also covers the left padding, while the rectangle reported
        // is the button alone. With the atom at 100, W of 20 and padding of 4, any x below 124
        // hits and the rectangle runs from 100 to 120.
        if (edit->WinBtn() && x < r.Left + W + edit->Padding.Left) {
            parts.Include(nipLinkWinBtn);
            r.Right = r.Left + W;
        } else if (edit->DropDownStyle != dsNone) {
            // With the right edge at 200, D of 18 and Px2 of 2, x from 181 on is the drop button,
            // and the rectangle reported starts at 184.
            if (x > r.Right - D - Px2) {
                parts.Include(nipLinkCombo);
                r.Left = r.Right - (D - Px2);
            } else {
                if (edit->DataType != dtColor)
                    r.Right -= D;
                if (edit->WinBtn())
                    r.Left += W;
            }
        }
    }
    // MouseDown keeps this rectangle as the capture area and HintShow uses it as the area in which
    // a hint stays valid.
    mii.rect = r;
    // Tells MouseMove that the mouse crossed between the text and a button of the same edit, where
    // the atom itself does not change but its highlight does.
    if (parts.Has(nipLinkWinBtn) != before.Has(nipLinkWinBtn) || parts.Has(nipLinkCombo) != before.Has(nipLinkCombo))
        parts.Include(nipPartChanged);
    return parts;
}

// A link first; else an atom that has an id of its own (a glyph given "id=1" answers
// for the link beside it), never a plain text without one.
TAtomItem *TCustomRichPanel::AtomAt(int x, int y) const
{
    // GetAtom takes coordinates relative to the content's corner: with the content starting at 3,
    // a mouse x of 15 becomes 12. The loop below works in client coordinates instead, through
    // AtomClientRect.
    if (TAtomItem *link = fContent->GetAtom(x - fContentRect.Left, y - fContentRect.Top))
        return link;
    for (TAtomItem *a : fContent->GetAllAtoms())
        if (a->ID() != 0 && a->IsControl() && AtomClientRect(a).Contains({x, y}))
            return a;
    return nullptr;
}

// Reads the flags saved at the press, not nip, which every later mouse move overwrites. BeginEdit
// needs the press because it usually runs from a posted message.
bool TCustomRichPanel::PressOnDropButton() const { return lastNip.Has(nipLinkCombo); }

// Where the text part of an edit begins: after its window button when it has one. The
// caret is placed from there whether or not the hit rectangle was already narrowed.
int TCustomRichPanel::TextLeft(const TAtomEdit *edit) const
{
    return AtomClientRect(edit).Left + (edit->WinBtn() ? WinBtnWidth : 0);
}

void TCustomRichPanel::PlaceCaret(int x, TShiftState shift)
{
    if (!fCurEdit || !TAtomEditor::IsAtom(fCurEdit))
        return;
    // fExtendSel is shared editor state that applies to the next caret move: 1 extends the
    // selection, as Shift does. It is set back to 0 at once so that later moves do not extend it
    // too.
    TAtomEditor::fExtendSel = shift.testFlag(ssShift) ? 1 : 0;
    // The editor wants x relative to the text: a click at 150 in an edit at 100 with a window
    // button of 20 becomes 30.
    TAtomEditor::MoveCursorToX(x - TextLeft(fCurEdit));
    TAtomEditor::fExtendSel = 0;
}

void TCustomRichPanel::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    // A button other than the left one matters only when there is a popup menu.
    if (button != mbLeft && !PopupMenu())
        return;
    // Set before the focus is taken below: FocusGained sees it and leaves the choice of edit to
    // this press instead of activating the default one.
    fMouseStates.Include(msISDOWN);
    // The button and position are kept for BeginEdit, which places the caret from them when the
    // posted message arrives.
    mii.downBtn = button;
    mii.downPos = {x, y};
    lastCaptureRect = {};
    nip = HitTestAtom(x, y);
    // Saved before nip is tested again or cleared, so it keeps describing the press until the next
    // one.
    lastNip = nip;

    // A double click on the text of the open edit selects everything and ends here. Elsewhere it
    // goes on as an ordinary press, but with msISDOWN cleared, so a BeginEdit that follows does
    // not place the caret by the mouse.
    if (shift.testFlag(ssDouble)) {
        fMouseStates.Exclude(msISDOWN);
        SetMouseCapture(false);
        if (nip.Has(nipLink) && mii.atom == fCurEdit && fCurEdit && !nip.Has(nipLinkWinBtn) &&
            !nip.Has(nipLinkCombo) && TAtomEditor::IsAtom(fCurEdit)) {
            TAtomEditor::SelectAll(true);
            return;
        }
        fMouseStates.Exclude(msNONDBLCLICK);
    } else {
        fMouseStates.Exclude(msDBLCLICK);
    }

    if (Visible() && CanFocus() && TabStop() && !HasState(rtl::csDesigning) && !Focused())
        SetFocus();
    // Taking the focus may have run handlers that changed the content.
    if (!Live(mii.atom))
        nip = HitTestAtom(x, y);
    // A right press takes the focus but must not act on an atom; with the flags cleared it falls
    // through to the last branch and takes no capture.
    if (button == mbRight)
        nip.Clear();

    if (nip.Has(nipLink)) {
        TAtomItem *atom = mii.atom;
        fAtomDown = atom;
        // A non-empty rectangle is also the sign to MouseMove that a drag may be selecting text;
        // MouseUp and LoadMarkup empty it.
        lastCaptureRect = mii.rect;
        if (nip.Has(nipLinkCombo)) {
            rtl::PostMessage(Handle(), UM_DROPDOWN, WPARAM(atom), 0);
        } else if (nip.Has(nipLinkWinBtn)) {
            rtl::PostMessage(Handle(), UM_WINBTNDOWN, WPARAM(atom), 0);
            InvalidateRect(lastCaptureRect);
        } else if (atom->AType() == atBUTTON && static_cast<TAtomButton *>(atom)->Group() != 0) {
            // In this block the name button means the atom and hides the mouse button parameter.
            auto *button = static_cast<TAtomButton *>(atom);
            const std::vector<TAtomButton *> group = fContent->GetGroup(button->Group());
            // A button alone in its group toggles like a check box. In a larger group it behaves
            // like a radio button: pressing an unchecked one checks it and the whole group is
            // repainted, while pressing the checked one changes nothing.
            if (group.size() == 1) {
                button->SetChecked(!button->Checked());
                InvalidateAtom(button);
            } else if (!button->Checked()) {
                button->SetChecked(true);
                for (TAtomButton *b : group)
                    InvalidateAtom(b);
            }
        } else if (atom == fCurEdit && TAtomEditor::IsAtom(fCurEdit)) {
            // A press on the atom already being edited moves the caret. A dsDropDownList atom has
            // no caret to place, so the press closes its list and ends the edit. Both checks are
            // needed, as the list may already have been closed by this same press.
            if (fCurEdit->DropDownStyle != dsDropDownList) {
                PlaceCaret(x, shift);
            } else if (fListOpenAtPress || TAtomEditor::IsDropListVisible(this)) {
                TAtomEditor::CloseUp();
                Perform(UM_ENDEDIT);
            }
        } else {
            // The old edit is ended at once and the new one is posted, so the new edit begins
            // after this handler has finished with the focus and the capture.
            if (fCurEdit)
                Perform(UM_ENDEDIT);
            if (atom->AType() == atEDIT) {
                rtl::PostMessage(Handle(), UM_BEGINEDIT, WPARAM(atom), atom->ID());
                Screen().SetCursor(static_cast<TAtomEdit *>(atom)->DropDownStyle == dsDropDownList ? crHandPoint
                                                                                                  : crIBeam);
            }
            InvalidateAtom(atom);
        }
    } else {
        // nip may still hold nipLinkChanged here. Emptying it keeps the test below from capturing
        // the mouse for a press beside the atoms or on a label.
        nip.Clear();
    }
    if (!nip.Empty() && button == mbLeft)
        SetMouseCapture(true);
}

void TCustomRichPanel::MouseMove(TShiftState shift, int x, int y)
{
    TCustomControl::MouseMove(shift, x, y);
    // While the mouse is dragged from the text of the open edit, moves extend the selection. The
    // early return leaves the hover state and the cursor as they are, even when the mouse is
    // outside the edit.
    if (!lastCaptureRect.IsEmpty() && fCurEdit && fAtomDown == fCurEdit && TAtomEditor::IsOwner(this) &&
        TAtomEditor::IsAtom(fCurEdit) && !lastNip.Has(nipLinkWinBtn) && !lastNip.Has(nipLinkCombo)) {
        TAtomEditor::fExtendSel = 1;
        TAtomEditor::MoveCursorToX(x - TextLeft(fCurEdit));
        TAtomEditor::fExtendSel = 0;
        return;
    }
    nip = HitTestAtom(x, y);
    TCursor cursor = crDefault;
    TAtomItem *over = Live(fAtomOver);
    if (TAtomItem *atom = mii.atom) {
        // Both the atom left and the atom entered are repainted. For a move within one edit they
        // are the same atom, and nipPartChanged is what gets it redrawn.
        if (atom != over || nip.Has(nipPartChanged)) {
            InvalidateAtom(over);
            InvalidateAtom(atom);
            fAtomOver = atom;
        }
        if (atom->AType() == atEDIT) {
            const auto *edit = static_cast<const TAtomEdit *>(atom);
            if (nip.Has(nipLinkWinBtn) || nip.Has(nipLinkCombo))
                cursor = crDefault;
            else
                cursor = edit->DropDownStyle == dsDropDownList ? crHandPoint : crIBeam;
        } else {
            cursor = crHandPoint;
        }
    } else if (over || fAtomOver) {
        InvalidateAtom(over);
        fAtomOver = nullptr;
        HintManager().CancelHint();
    }
    Screen().SetCursor(cursor);
}

void TCustomRichPanel::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    if (button != mbLeft)
        return;
    SetMouseCapture(false);
    lastCaptureRect = {};
    const TNodeItemParts parts = HitTestAtom(x, y);
    nip = parts;
    fMouseStates.Exclude(msDBLCLICK);
    fMouseStates.Exclude(msISDOWN);
    // The content may have been replaced between press and release. Matching is by id, not by
    // pointer, so a press on a glyph with id 1 released over link 1 is a click.
    TAtomItem *down = Live(fAtomDown);
    TAtomItem *atom = mii.atom;
    // A release needs a press on an atom of the same id: a press beside every atom and a
    // release on an atom of id 0 is no click.
    if (parts.Has(nipLink) && down && atom->ID() == down->ID()) {
        fMouseStates.Include(msNONDBLCLICK);
        const std::uint16_t id = atom->ID();
        if (atom->AType() != atEDIT) {
            if (atom->AType() == atCHECK) {
                auto *check = static_cast<TAtomCheck *>(atom);
                // Toggled before the click is posted, so OnCheckClick receives the new state.
                // Change may run a handler, which is why the id was copied earlier and the atom is
                // looked up again before the repaint below.
                check->SetChecked(!check->Checked());
                check->Change();
            }
            rtl::PostMessage(Handle(), UM_ATOMCLICK, id, 0);
        } else if (parts.Has(nipLinkWinBtn)) {
            const bool colour = static_cast<TAtomEdit *>(atom)->DataType == dtColor;
            // Compared with the drop button, which acts on the press, the window button acts on
            // the release. The press has already posted UM_WINBTNDOWN, so the edit has been asked
            // to begin before this message is handled.
            rtl::PostMessage(Handle(), colour ? UM_COLORBTNCLICK : UM_WINBTNCLICK, id, 0);
        } else if (parts.Has(nipLinkCombo) && lastNip.Has(nipLinkCombo)) {
            rtl::PostMessage(Handle(), UM_COMBOCLICK, id, 0);
        }
        InvalidateAtom(Live(atom));
    }
    InvalidateAtom(down);
    fAtomDown = nullptr;
    fMouseStates.Exclude(msEXTITEMCLICK);
}

void TCustomRichPanel::MouseEnter()
{
    TCustomControl::MouseEnter();
    // MouseMove and MouseDown change the cursor of the whole screen, so the one in use on entry is
    // kept and MouseLeave puts it back.
    screenCursor = Screen().Cursor();
}

void TCustomRichPanel::MouseLeave()
{
    TCustomControl::MouseLeave();
    InvalidateAtom(Live(fAtomOver));
    fAtomOver = nullptr;
    Screen().SetCursor(screenCursor);
}

// --- clicks

void TCustomRichPanel::DoAtomClick(int id)
{
    // The click was posted, so the atom may be gone by now; then nothing is reported.
    TAtomItem *atom = fContent->GetAtom(std::uint16_t(id));
    if (!atom)
        return;
    if (atom->AType() == atBUTTON) {
        // The handler may reload the content: only the id is used afterwards.
        static_cast<TAtomButton *>(atom)->Click();
        if (OnButtonClick)
            OnButtonClick(this, id);
    } else if (atom->AType() == atCHECK) {
        if (OnCheckClick)
            OnCheckClick(this, id, atom->Checked());
    } else if (OnLinkClick) {
        // Copied out of the atom first, so a handler that reloads the content still holds valid
        // strings.
        const QString text = atom->Text();
        const QString hint = atom->Hint();
        OnLinkClick(this, id, text, hint);
    }
}

// --- editing

void TCustomRichPanel::EndEdit()
{
    if (!fCurEdit)
        return;
    // The editor is told to finish only while it still holds this panel's atom; if it has moved to
    // another control, that edit is left alone and just the pointer here is dropped.
    if (TAtomEditor::IsOwner(this) && TAtomEditor::IsAtom(fCurEdit))
        TAtomEditor::Done(true, true);
    fCurEdit = nullptr;
}

// Opens the editor on an atom. It does nothing when the panel lacks the focus or the atom is
// already being edited here, so repeated UM_BEGINEDIT messages are harmless.
void TCustomRichPanel::BeginEdit(TAtomEdit *atom)
{
    // An edit the editor left for another control is no edit here any more.
    if (!Focused() || !atom || (atom == fCurEdit && TAtomEditor::IsOwner(this) && TAtomEditor::IsAtom(atom)))
        return;
    // Comes before the two fields are set, because the WM_ATOMEDIT_DONE handler clears both of
    // them.
    EndEdit();
    fCurEdit = atom;
    fActiveAtom = atom->ID();

    // The text area is the atom less its buttons: 100 to 200 with a window button of 20 and a drop
    // button of 18 leaves 120 to 182.
    TRect edit = AtomClientRect(atom);
    if (atom->WinBtn())
        edit.Left += WinBtnWidth;
    if (atom->DropDownStyle != dsNone)
        edit.Right -= DropBtnWidth;
    // The editor works in the coordinates of the atom's own paragraph, so for a nested one the
    // bounds are shifted by the same distance as in AtomClientRect.
    TRect bounds = fContentRect;
    if (const TRichContent *owner = atom->Owner(); owner && owner != fContent.get())
        bounds.Offset(owner->Location().X - fContent->Location().X, owner->Location().Y - fContent->Location().Y);

    TAtomEditor::Init(this, fContent.get(), atom, bounds, edit, atom->Text(), -1);
    // Init closes an edit elsewhere, which forgets the tags: they are set after it.
    TAtomEditor::SetTagX(nullptr);
    TAtomEditor::SetTagY(this);
    TAtomEditor::fOnNotify = [this](TAtomItem *, std::uint8_t kind) {
        if (kind == anTextChanged && fCurEdit && OnEditChange)
            OnEditChange(this, fCurEdit->ID(), fCurEdit->Text());
    };
    // Applies when the left button is still down and the press was not on the drop button, that
    // is, when a click on the text started this edit. An edit started by Tab or by gaining the
    // focus skips it.
    if (fMouseStates.Has(msISDOWN) && !PressOnDropButton() && mii.downBtn == mbLeft) {
        PlaceCaret(mii.downPos.X, GetShiftState());
        if (TAtomEditor::AdjustAtomOffset())
            TAtomEditor::Invalidate(true);
    }
    if (atom->DataType == dtDate) {
        TAtomEditor::MoveCursor(0);
        // The mask follows the same ShortDateFormat setting that ADate and SetADate use through
        // FormatSettings.
        TAtomEditor::SetDateMask(rtl::FormatSettings().ShortDateFormat);
    }
    TAtomEditor::ShowCursor();
    TAtomEditor::SelectAll(true);
    // The UM_DROPDOWN handler performs UM_BEGINEDIT in turn. That does not recurse, because this
    // atom is now the current edit and the nested call returns at the first test.
    if (atom->DropDownStyle == dsDropDownList)
        Perform(UM_DROPDOWN, WPARAM(atom));
}

// Starts editing the nearest enabled edit before or after aFrom in content order. With a label,
// edit A, a label and edit B, going forward from A checks index 2 and then takes 3. It does not
// wrap round: false at either end lets KeyDown pass the focus to another control.
bool TCustomRichPanel::MoveToEditAtom(TAtomItem *aFrom, bool aForward)
{
    if (TAtomEditor::IsDropListVisible(this))
        TAtomEditor::CloseUp();
    const std::vector<TAtomItem *> all = fContent->GetAllAtoms();
    const auto at = std::find(all.begin(), all.end(), aFrom);
    if (!aFrom || at == all.end())
        return false;
    const int from = int(at - all.begin());
    const int step = aForward ? 1 : -1;
    for (int i = from + step; i >= 0 && i < int(all.size()); i += step) {
        TAtomItem *a = all[std::size_t(i)];
        if (a->AType() == atEDIT && a->Enabled()) {
            Perform(UM_BEGINEDIT, WPARAM(a));
            return true;
        }
    }
    return false;
}

void TCustomRichPanel::FocusGained()
{
    // A mouse press decides for itself which atom to edit.
    if (fMouseStates.Has(msISDOWN))
        return;
    if (fActiveAtom == 0 && fDefaultFocus == dfFirst) {
        // The top-level list only: edits inside paragraphs are not chosen.
        for (const auto &a : fContent->AtomList())
            if (a->AType() == atEDIT && a->Enabled()) {
                fActiveAtom = a->ID();
                break;
            }
    }
    if (fActiveAtom != 0) {
        // The edit is not started here but by a chain: the next Paint posts UM_PAINTCUREDIT, whose
        // handler finds the atom by id and posts UM_BEGINEDIT.
        fPaintCurEdit = true;
        InvalidateContent();
    }
}

void TCustomRichPanel::SetFocus()
{
    // Through the form, which records its active control; the window gets the focus.
    TCustomControl::SetFocus();
}

void TCustomRichPanel::KeyDown(WORD &key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    // The inherited call comes first, and a key of 0 means that it consumed the key.
    if (key == 0 || !TAtomEditor::IsActive(this) || !TAtomEditor::IsOwner(this))
        return;
    // Taken before the moves below, which change the atom the editor holds.
    TAtomItem *edited = TAtomEditor::fAtom;
    if (key == VK_TAB && (fTabAction == taDefault || fTabAction == taInternal)) {
        const bool forward = !shift.testFlag(ssShift);
        key = 0;
        if (MoveToEditAtom(edited, forward)) {
            TAtomEditor::SelectAll(true);
        } else if (TWinControl *form = GetParentFormWindow(this)) {
            // No further edit in this direction, so the focus goes on to the form's next or
            // previous control.
            form->SelectNext(this, forward, true);
        }
        return;
    }
    TAtomEditor::KeyDown(key, shift);
    // The editor has had the key by reference first, so Enter gets to the panel's own action only
    // if the editor left it unchanged.
    if (key != VK_RETURN)
        return;
    switch (fKeysAction->Enter()) {
    case kaDblClick:
        TAtomEditor::SelectAll(true);
        key = 0;
        break;
    case kaTab:
        key = 0;
        if (MoveToEditAtom(edited, true))
            TAtomEditor::SelectAll(true);
        break;
    // The key is left as it is for whatever handles it next.
    case kaEnter:
        break;
    }
}

void TCustomRichPanel::KeyPress(QChar &key)
{
    TCustomControl::KeyPress(key);
    if (key != QChar(0) && TAtomEditor::IsActive(this) && TAtomEditor::IsOwner(this))
        TAtomEditor::KeyPress(key);
}

// --- hints

void TCustomRichPanel::HintShow(THintInfo &info)
{
    info.HintWindowClass = &TZELHintWindow::Make;
    info.HintColor = clWhite;
    info.CursorRect = ClientRect();
    // The hint window paints from this member, not from a copy. That is why ForgetHint must run
    // before the content or images behind it change.
    info.HintData = &fHintData;
    // Reset hands back the hint's content for filling anew, drawing from the present image
    // collection.
    TRichContent &hint = fHintData.Reset(fImages);
    const TNodeItemParts parts = HitTestAtom(info.CursorPos.X, info.CursorPos.Y);
    if (parts.Has(nipLink) && mii.atom) {
        TAtomItem *atom = mii.atom;
        const TPoint at = ClientToScreen(info.CursorPos);
        info.HintPos = {at.X, at.Y + ScaleToDpi(24)};
        // The hint follows the atom: leaving it asks again.
        info.CursorRect = mii.rect;
        // An atom without a hint of its own shows its text instead. OnHint runs afterwards and may
        // add to the content or change it.
        const QString text = atom->Hint().isEmpty() ? atom->Text() : atom->Hint();
        if (!text.isEmpty())
            hint.Text(text);
        if (OnHint)
            OnHint(this, atom->ID(), hint);
    } else {
        if (!Hint().isEmpty())
            hint.Text(Hint());
        // Over no atom the panel's own hint is offered, and the handler is given id 0.
        if (OnHint)
            OnHint(this, 0, hint);
    }
    // The string only says whether there is something to show; the real content travels in
    // HintData. An empty string makes CM_HINTSHOW answer 1, which suppresses the hint.
    if (hint.AtomCount() > 0 && !hint.ToString().trimmed().isEmpty())
        info.HintStr = QStringLiteral("*");
    else
        info.HintStr.clear();
}

// --- messages

void TCustomRichPanel::Dispatch(TMessage &m)
{
    switch (m.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // The press closes the popups before MouseDown runs: whether the list was open
        // decides what a press on its atom does.
        fListOpenAtPress = TAtomEditor::IsDropListVisible(this);
        // MouseDown runs inside this call, so the flag has a meaning only until it returns.
        TCustomControl::Dispatch(m);
        fListOpenAtPress = false;
        return;
    case UM_ATOMCLICK:
        DoAtomClick(int(m.WParam));
        return;
    // These are swallowed here and do not go on to the inherited handler.
    case UM_ELLIPSISCLICK:
    case UM_COMBOUP:
    case UM_COLORBTNCLICK:
    case UM_COMBOCLICK:
    case UM_VALUEREPLACED:
        return;
    case UM_PAINTCUREDIT:
        // Looked up by id, since the content may have been reloaded after the paint that posted
        // this.
        if (TAtomEdit *edit = FindEdit(int(m.WParam)))
            rtl::PostMessage(Handle(), UM_BEGINEDIT, WPARAM(edit), edit->ID());
        return;
    case WM_ATOMEDIT_DONE:
        fActiveAtom = 0;
        fAtomOver = nullptr;
        // The editor's edit here is over, whoever ended it (a cleared content included).
        fCurEdit = nullptr;
        return;
    case UM_BEGINEDIT: {
        // Posted pointers are checked: the content may have been reloaded since.
        TAtomItem *atom = Live(reinterpret_cast<const void *>(m.WParam));
        if (atom && atom->AType() == atEDIT)
            BeginEdit(static_cast<TAtomEdit *>(atom));
        return;
    }
    case UM_ENDEDIT:
        EndEdit();
        return;
    case UM_WINBTNDOWN: {
        TAtomItem *atom = Live(reinterpret_cast<const void *>(m.WParam));
        // Opens the edit under the pressed window button unless it is open already, because the
        // click that follows is reported only for the atom being edited.
        if (atom && !(TAtomEditor::IsOwner(this) && TAtomEditor::IsAtom(atom)))
            Perform(UM_BEGINEDIT, WPARAM(atom));
        return;
    }
    case UM_WINBTNCLICK:
        // The handler receives the editor's current text, which may be ahead of what the atom
        // holds.
        if (OnEditWinBtn && TAtomEditor::IsOwner(this) && TAtomEditor::fAtom &&
            TAtomEditor::fAtom->ID() == m.WParam)
            OnEditWinBtn(this, int(m.WParam), TAtomEditor::Text());
        return;
    case WM_ATOMEDIT_DROPTYPE: {
        TAtomItem *atom = Live(reinterpret_cast<const void *>(m.WParam));
        // Answers the editor's question about the data type of an edit; 0 is returned when the
        // atom is gone or is no edit.
        m.Result = atom && atom->AType() == atEDIT ? LRESULT(static_cast<TAtomEdit *>(atom)->DataType) : 0;
        return;
    }
    case WM_ATOMEDIT_DROPPANEL:
        if (auto *panel = reinterpret_cast<TCustomControl *>(m.WParam)) {
            // The drop panel draws with the panel's font.
            panel->Canvas().Font().Assign(Font());
            if (auto *drop = dynamic_cast<TDropDownPanel *>(panel))
                drop->SetLocOffset({-Px2, -Px3});
        }
        return;
    case WM_ATOMEDIT_DROPLIST:
        if (auto *list = reinterpret_cast<TDropDownList *>(m.WParam); list && OnLoadDropList) {
            list->Items().BeginUpdate();
            // The editor's own list is shared between edits and may hold another atom's items, so
            // it is emptied before filling. A list that belongs to someone else keeps its items,
            // and the handler adds to them or changes them.
            if (list == &TAtomEditor::DropList())
                list->Clear();
            try {
                OnLoadDropList(this, int(m.LParam), list);
            } catch (...) {
                // EndUpdate must match BeginUpdate even when the handler throws; otherwise the
                // list would stay locked for updates. The exception is passed on.
                list->Items().EndUpdate();
                throw;
            }
            list->Items().EndUpdate();
        }
        return;
    case UM_DROPDOWN: {
        TAtomItem *atom = Live(reinterpret_cast<const void *>(m.WParam));
        // The message toggles: an open list is closed and nothing more happens.
        if (TAtomEditor::IsDropListVisible(this)) {
            TAtomEditor::CloseUp();
        } else if (atom) {
            Perform(UM_BEGINEDIT, WPARAM(atom));
            // BeginEdit may have declined, for instance without the focus, so the list drops only
            // if this atom really is being edited.
            if (TAtomEditor::IsOwner(this) && TAtomEditor::IsAtom(atom))
                TAtomEditor::DropDown(this, fContentRect);
        }
        return;
    }
    case WM_ATOMEDIT_SEARCH:
        if (FindEdit(int(m.WParam)) && OnSearchClick)
            OnSearchClick(this, int(m.WParam));
        return;
    case WM_ATOMEDIT_ELLIPSIS:
        if (FindEdit(int(m.WParam)) && OnEllipsisClick)
            OnEllipsisClick(this, int(m.WParam));
        return;
    case WM_SETFOCUS:
        // The inherited handling comes first, so the focus change is complete before an edit is
        // chosen.
        TCustomControl::Dispatch(m);
        FocusGained();
        return;
    case WM_KILLFOCUS:
        TCustomControl::Dispatch(m);
        Perform(UM_ENDEDIT);
        return;
    case WM_GETDLGCODE:
        m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
        // Tab is claimed only during an edit, where KeyDown uses it to move between fields. At
        // other times it leaves the panel as in an ordinary dialog.
        if (fCurEdit && TAtomEditor::IsOwner(this))
            m.Result |= DLGC_WANTTAB;
        return;
    case CM_CANCELMODE:
        if (TAtomEditor::IsDropListVisible(this)) {
            // A press inside the popup itself must not close it.
            if (TAtomEditor::IsPopupControl(reinterpret_cast<TControl *>(m.LParam)))
                return;
            // With the mouse on the drop button the list is left open here, because the press also
            // posts UM_DROPDOWN, which closes it. Closing it now would make that message open it
            // again.
            if (!nip.Has(nipLinkCombo)) {
                TAtomEditor::CloseUp();
                InvalidateAtom(Live(fCurEdit));
            }
            return;
        }
        TCustomControl::Dispatch(m);
        return;
    case CM_HINTSHOW: {
        auto *info = reinterpret_cast<THintInfo *>(m.LParam);
        if (info && info->HintControl == this) {
            HintShow(*info);
            m.Result = info->HintStr.isEmpty() ? 1 : 0;
            return;
        }
        TCustomControl::Dispatch(m);
        return;
    }
    default:
        TCustomControl::Dispatch(m);
    }
}

// --- atoms by id

// The atom being edited here takes the text through the editor (caret kept, OnEditChange
// follows); any other atom directly. A fixed-size atom repaints alone, else the content.
void TCustomRichPanel::WriteText(TAtomItem *atom, const QString &text)
{
    if (TAtomEditor::IsOwner(this) && TAtomEditor::IsAtom(atom))
        TAtomEditor::SetText(text);
    else
        atom->SetText(text);
    if (atom->FixedSize())
        InvalidateAtom(atom);
    else
        InvalidateContent();
}

TDropDownList *TCustomRichPanel::DropDownList(int id) const { return fDropDownList.value(id, nullptr); }

// Registers a borrowed list for an id; null removes the entry. The panel does not own the list and
// drops it in Notification when it is freed.
void TCustomRichPanel::SetDropDownList(int id, TDropDownList *list)
{
    TDropDownList *old = fDropDownList.value(id, nullptr);
    if (old == list)
        return;
    // The count includes the entry about to be replaced, so 1 means its last use. A list under ids
    // 3 and 7 counts 2 when id 3 changes, and its notification stays for id 7.
    if (old && std::count(fDropDownList.cbegin(), fDropDownList.cend(), old) == 1)
        old->RemoveFreeNotification(this);
    if (list) {
        fDropDownList.insert(id, list);
        list->FreeNotification(this);
    } else {
        fDropDownList.remove(id);
    }
}

QString TCustomRichPanel::AText(int id) const
{
    const TAtomItem *a = FindAtom(id);
    return a ? a->Text() : QString();
}

void TCustomRichPanel::SetAText(int id, const QString &value)
{
    TAtomItem *a = FindAtom(id);
    if (!a)
        return;
    WriteText(a, value);
}

bool TCustomRichPanel::AEnabled(int id) const
{
    const TAtomItem *a = FindAtom(id);
    return a && a->Enabled();
}

void TCustomRichPanel::SetAEnabled(int id, bool value)
{
    if (TAtomItem *a = FindAtom(id)) {
        a->SetEnabled(value);
        InvalidateAtom(a);
    }
}

QString TCustomRichPanel::AHint(int id) const
{
    const TAtomItem *a = FindAtom(id);
    return a ? a->Hint() : QString();
}

void TCustomRichPanel::SetAHint(int id, const QString &value)
{
    if (TAtomItem *a = FindAtom(id))
        a->SetHint(value);
}

// For a dsDropDownList edit the value is the chosen ident, not the text on display. Other atoms
// convert themselves through Int, and an unknown id gives 0.
int TCustomRichPanel::AValue(int id) const
{
    const TAtomItem *a = FindAtom(id);
    if (!a)
        return 0;
    if (a->AType() == atEDIT && static_cast<const TAtomEdit *>(a)->DropDownStyle == dsDropDownList)
        return static_cast<const TAtomEdit *>(a)->Ident;
    return a->Int();
}

void TCustomRichPanel::SetAValue(int id, int value)
{
    TAtomItem *a = FindAtom(id);
    if (!a)
        return;
    switch (a->AType()) {
    case atLABEL:
        // The qualified name calls TAtomItem's own SetText and bypasses any override.
        a->TAtomItem::SetText(QString::number(value));
        InvalidateAtom(a);
        return;
    case atGAUGE:
        static_cast<TAtomProgressBar *>(a)->SetPercent(value);
        InvalidateAtom(a);
        return;
    case atEDIT: {
        auto *edit = static_cast<TAtomEdit *>(a);
        edit->Ident = value;
        QString text = edit->Text();
        if ((edit->DataType == dtInteger || edit->DataType == dtColor) && edit->DropDownStyle == dsDropDownList) {
            // The list registered for the id is borrowed on first use, and Notification takes it
            // away again when the list is freed.
            if (!edit->DropList)
                edit->DropList = DropDownList(id);
            if (edit->DropList) {
                // Emptied before the lookup, so the caption of the former value is not carried
                // over. With an entry 2=Blue, setting 2 shows Blue and keeps 2 in Ident. Without
                // any list the text stays as it was.
                text.clear();
                edit->DropList->TryGet(text, value);
            }
        } else {
            // Other edits show the number itself: 7 becomes the text 7.
            text = QString::number(value);
        }
        WriteText(edit, text);
        return;
    }
    default:
        return;
    }
}

// Parses the atom's text by the current format settings. It returns 0 for a missing atom or text
// that is no date; 0 is also a valid TDateTime, so the caller cannot tell these apart.
rtl::TDateTime TCustomRichPanel::ADate(int id) const
{
    const TAtomItem *a = fContent->GetAtom(std::uint16_t(id));
    rtl::TDateTime d = 0;
    if (!a || !rtl::TryStrToDate(a->Text(), d, rtl::FormatSettings()))
        return 0;
    return d;
}

void TCustomRichPanel::SetADate(int id, rtl::TDateTime value)
{
    if (TAtomItem *a = fContent->GetAtom(std::uint16_t(id))) {
        a->SetText(rtl::DateToStr(value, rtl::FormatSettings()));
        InvalidateAtom(a);
    }
}

QString TCustomRichPanel::AData(int id) const { return fContent->GetData(std::uint16_t(id)); }

void TCustomRichPanel::SetAData(int id, const QString &value)
{
    // Stores through TAtomItem's own SetText, bypassing any override, and requests no repaint.
    if (TAtomItem *a = fContent->GetAtom(std::uint16_t(id)))
        a->TAtomItem::SetText(value);
}

// clNone is the answer both for an unknown id and for a kind of atom that has no border colour.
TColor TCustomRichPanel::ABorderColor(int id) const
{
    const TAtomItem *a = FindAtom(id);
    if (!a)
        return clNone;
    switch (a->AType()) {
    case atEDIT: return static_cast<const TAtomEdit *>(a)->BorderColor;
    case atBUTTON: return static_cast<const TAtomButton *>(a)->BorderColor;
    case atGAUGE: return static_cast<const TAtomProgressBar *>(a)->BorderColor();
    default: return clNone;
    }
}

void TCustomRichPanel::SetABorderColor(int id, TColor value)
{
    TAtomItem *a = FindAtom(id);
    if (!a)
        return;
    switch (a->AType()) {
    case atEDIT: static_cast<TAtomEdit *>(a)->BorderColor = value; break;
    case atBUTTON: static_cast<TAtomButton *>(a)->BorderColor = value; break;
    case atGAUGE: static_cast<TAtomProgressBar *>(a)->SetBorderColor(value); break;
    default: break;
    }
}

bool TCustomRichPanel::AChecked(int id) const
{
    const TAtomItem *a = FindAtom(id);
    return a && a->Checked();
}

void TCustomRichPanel::SetAChecked(int id, bool value)
{
    if (TAtomItem *a = FindAtom(id)) {
        a->SetChecked(value);
        InvalidateAtom(a);
    }
}

// A null character stands for an unknown id or an atom that is not a button.
QChar TCustomRichPanel::AGlyph(int id) const
{
    const TAtomItem *a = FindAtom(id);
    return a && a->AType() == atBUTTON ? static_cast<const TAtomButton *>(a)->Glyph() : QChar(0);
}

void TCustomRichPanel::SetAGlyph(int id, QChar value)
{
    TAtomItem *a = FindAtom(id);
    if (a && a->AType() == atBUTTON) {
        static_cast<TAtomButton *>(a)->SetGlyph(value);
        InvalidateAtom(a);
    }
}
