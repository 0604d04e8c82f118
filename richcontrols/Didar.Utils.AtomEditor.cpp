/*
 * Edits one atom of rich content in place, with a single edit for the whole process because the
 * state is static. The text stays in the atom; kept here are the caret, the selection and the
 * measured character ends. Init binds owner, content and atom, ShowCursor then creates the caret,
 * and Done or the end of the owner, atom or content unbinds them. Keys come in through KeyDown and
 * KeyPress and reach the atom by InsertText or, for dates, setChars and SetText, followed by
 * measuring, repainting and a notification. Caret positions count from 0, character indexes in
 * getChars, setChars and FindDatePart from 1.
 */
#include "richcontrols/Didar.Utils.AtomEditor.h"

#include "platform/rtl/Messages.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/UiServices.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Caret.h"
#include "platform/vcl/DC.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Forms.h"
#include "richcontrols/Didar.Classes.Timers.h"
#include "richcontrols/Didar.Classes.h"
#include "richcontrols/Didar.Utils.DropDownCalendar.h"
#include "richcontrols/Didar.Utils.DropDownListBox.h"
#include "richcontrols/Didar.Utils.h"

#include <QCoreApplication>
#include <algorithm>
#include <memory>

namespace {

// Tells the editor when its host goes, before the host's window is gone.
class TOwnerWatch : public rtl::TComponent {
public:
    std::function<void(rtl::TComponent *)> OnRemove;
    // The base class handles the notification first. The callback set in ClassCreate then compares
    // the component with fOwner, so the removal of some other component changes nothing here.
    void Notification(rtl::TComponent *component, rtl::TOperation operation) override
    {
        rtl::TComponent::Notification(component, operation);
        if (operation == rtl::opRemove && OnRemove)
            OnRemove(component);
    }
};

// These three are made together by ClassCreate and released together by ResetState. The drop list
// is lent to the host in a message but stays owned here. Code that can run after a reset tests the
// timer and the watch for null.
std::unique_ptr<TDropDownList> gDropList;
std::unique_ptr<TCursorBlinkTimer> gBlinkTimer;
std::unique_ptr<TOwnerWatch> gWatch;

void Beep(unsigned type) { rtl::UiServices().Beep(type); }

// What the painters read of the edit in progress.
class TEditorView final : public IAtomEditorView {
public:
    bool IsTarget(const void *tagX, const void *tagY, std::uint16_t atomID) const override
    {
        return TAtomEditor::IsTarget(tagX, tagY, atomID);
    }
    bool IsAtom(const TAtomItem *atom) const override { return atom && TAtomEditor::IsAtom(atom); }
    TAtomEditSelection Selection() const override { return TAtomEditor::Selection(); }
    // Moves the right edge and keeps the left one. VisibleWidth is computed from this rectangle,
    // so a painter that changes the width also changes when AdjustAtomOffset starts to scroll.
    void SetEditWidth(int width) override { TAtomEditor::fEditRect.Right = TAtomEditor::fEditRect.Left + width; }
    bool AdjustAtomOffset() override { return TAtomEditor::AdjustAtomOffset(); }
    bool IsDropListVisible() const override { return TAtomEditor::IsDropListVisible(); }
    bool CursorVisible() const override { return TAtomEditor::CursorVisible(); }
    QChar PasswordChar() const override { return TAtomEditor::fPasswordChar; }
};

TEditorView gView;

} // namespace

// --- class construction

void TAtomEditor::ClassCreate()
{
    if (fCreated)
        return;
    fCreated = true;
    fPadding = TPadd::Create(EditPaddingX, EditPaddingY, EditPaddingX, EditPaddingY);
    gDropList = std::make_unique<TDropDownList>();
    gBlinkTimer = std::make_unique<TCursorBlinkTimer>();
    gBlinkTimer->SetCallback([] {
        // The timer can tick while no caret exists, for instance when CreateCaret failed in
        // ShowCursor, so the flag is tested on each tick.
        if (fCaretCreated)
            UpdateCursor();
    });
    gWatch = std::make_unique<TOwnerWatch>();
    gWatch->OnRemove = [](rtl::TComponent *component) {
        if (component == fOwner)
            OwnerDestroyed();
    };
    TDropDownPanel::WatchReference(&fDropPanel);
    SetAtomEditorView(&gView);
    // The timer and the panel are Qt objects: they go before the application does.
    static bool routineAdded = false;
    // The flag is static and outlives ResetState, so building the class again after a reset does
    // not register the exit routine a second time. Without an application object there is nothing
    // to attach the routine to.
    if (!routineAdded && QCoreApplication::instance()) {
        routineAdded = true;
        qAddPostRoutine([] { ResetState(); });
    }
}

void TAtomEditor::ResetState()
{
    // The owner goes first, while gWatch still exists: WatchOwner needs it to take the free
    // notification back.
    if (fOwner)
        WatchOwner(nullptr);
    // The pointer is emptied before the panel is deleted, so code that runs during the destruction
    // finds no panel instead of a half-destroyed one. Init does the same.
    delete std::exchange(fDropPanel, nullptr);
    if (fCaretCreated && vcl::CaretWindow() != 0)
        vcl::DestroyCaret();
    TDropDownPanel::WatchReference(nullptr);
    // The view is withdrawn just when it is still this one; a view installed by someone else in
    // the meantime stays.
    if (AtomEditorView() == &gView)
        SetAtomEditorView(nullptr);
    gBlinkTimer.reset();
    gDropList.reset();
    gWatch.reset();
    fCreated = false;
    fTagX = fTagY = nullptr;
    fAtom = nullptr;
    fDataType = dtText;
    fAllowDecimals = true;
    fEditRect = {};
    fCaretPos = 0;
    fExtendSel = 0;
    fModified = false;
    fOnNotify = nullptr;
    fPasswordChar = u'$';
    fOwner = nullptr;
    fContent = nullptr;
    fBounds = {};
    fPadding = {};
    fCaretCreated = false;
    fCaretWidth = 1;
    fCaretHeight = 12;
    fCharPos.clear();
    fSelStart = fSelStop = NoPos;
    fProtStart = fProtStop = NoPos;
    fUndoText.clear();
    fTextSize = {};
    fOrigin = {};
    fOverwrite = false;
    fDateParts.clear();
    fDateSeparator = u'/';
}

TDropDownList &TAtomEditor::DropList()
{
    // Builds the list when it is not there yet, also after ResetState, so the dereference below
    // has an object. BlinkTimer works the same way.
    ClassCreate();
    return *gDropList;
}

TCursorBlinkTimer &TAtomEditor::BlinkTimer()
{
    ClassCreate();
    return *gBlinkTimer;
}

void TAtomEditor::WatchOwner(vcl::TWinControl *owner)
{
    if (owner == fOwner)
        return;
    // The former owner forgets the watch before the new one is recorded. Otherwise a later end of
    // the former owner would still be reported here.
    if (fOwner && gWatch)
        fOwner->RemoveFreeNotification(gWatch.get());
    fOwner = owner;
    if (fOwner) {
        // After a reset there is no watch object, so it has to be made before it can be handed to
        // the owner.
        ClassCreate();
        fOwner->FreeNotification(gWatch.get());
    }
}

// The host's window and caret are going: nothing can be sent to it any more.
void TAtomEditor::OwnerDestroyed()
{
    // Cleared directly and not through WatchOwner, which would call RemoveFreeNotification on the
    // component that is just being removed. The caret is only marked as gone; no caret call is
    // made for a window that is disappearing.
    fOwner = nullptr;
    fCaretCreated = false;
    if (gBlinkTimer)
        gBlinkTimer->SetEnabled(false);
    if (fDropPanel)
        fDropPanel->SetOwnerInfo(nullptr, nullptr, nullptr, nullptr);
    fAtom = nullptr;
    fTagX = fTagY = nullptr;
    fOnNotify = nullptr;
    fCharPos.clear();
}

void TAtomEditor::AtomDestroyed(const TAtomItem *atom)
{
    // Must be called while the atom is still intact, because Done reads its ID and bounds for the
    // last message and repaint. Atoms other than the edited one are ignored.
    if (!atom || atom != fAtom)
        return;
    Done(true, false);
    fAtom = nullptr;
}

void TAtomEditor::ContentCleared(const TRichContent *content)
{
    // An atom of this content (or of a paragraph inside it) being edited: the edit ends
    // while the atom is still whole.
    for (const TRichContent *c = fAtom ? fAtom->Owner() : nullptr; c; c = c->Parent())
        if (c == content) {
            Done(true, false);
            return;
        }
}

void TAtomEditor::ContentDestroyed(const TRichContent *content)
{
    if (!content)
        return;
    ContentCleared(content);
    // Done leaves fContent set, so ending the edit is not enough: the editor and the panel could
    // both keep a pointer to the content that goes away.
    if (fContent == content)
        ResetContent();
    if (fDropPanel && fDropPanel->Content() == content)
        fDropPanel->SetOwnerInfo(nullptr, nullptr, nullptr, nullptr);
}

// --- helpers

// Never makes the window: a host being built or freed has none to give.
vcl::HWND TAtomEditor::OwnerHandle() { return fOwner ? fOwner->HandleIfAllocated() : 0; }

// The type tag is what makes the static cast valid. Null stands for both no atom and an atom of
// another type, and callers then fall back to plain text behaviour.
TAtomEdit *TAtomEditor::Edit() { return fAtom && fAtom->AType() == atEDIT ? static_cast<TAtomEdit *>(fAtom) : nullptr; }

vcl::TRect TAtomEditor::AtomBox()
{
    if (!fAtom)
        return {};
    // Atom bounds are relative to the content's rectangle. An atom at (10, 4) in bounds that start
    // at (100, 50) gives a box starting at (110, 54) in the owner's window.
    return fAtom->BoundsRect().Offsetted(fBounds.Left, fBounds.Top);
}

void TAtomEditor::Notify(std::uint8_t kind)
{
    // The flag is set before the callback runs, so a host that asks for it inside the callback
    // already sees the change.
    if (kind == anTextChanged)
        fModified = true;
    if (fOnNotify) {
        // The callback may end the edit and clear fOnNotify while it runs.
        const TAtomEditNotify callback = fOnNotify;
        callback(fAtom, kind);
    }
}

void TAtomEditor::Measure()
{
    // Without an owner there is no font to measure with, and fCharPos keeps its former content. It
    // can then differ in length from the text, which is why getChars, setChars and SelectWord
    // check both lengths.
    if (!fOwner)
        return;
    const QString text = Text();
    if (text.isEmpty()) {
        fCharPos.clear();
        fTextSize = {};
        fCaretPos = 0;
        return;
    }
    const TAtomEdit *edit = Edit();
    // A password is measured as a row of the password character, the same number of characters
    // long, so that caret positions match what is shown and not the widths of the hidden letters.
    const QString measured = edit && edit->DataType == dtPassword ? QString(text.size(), fPasswordChar) : text;
    // One entry for each character, holding the x where that character ends, counted from the
    // start of the text. Three characters six pixels wide give 6, 12, 18. CursorX, MoveCursorToX
    // and AdjustAtomOffset all index this array.
    fCharPos.assign(measured.size(), 0);
    auto *custom = dynamic_cast<vcl::TCustomControl *>(fOwner);
    if (custom) {
        vcl::TCanvas &canvas = custom->Canvas();
        // fAtom cannot be null here: Text() is empty without an atom, and an empty text has
        // already returned above.
        if (fAtom->Font())
            fAtom->Font()->AssignTo(canvas.Font());
        int fit = 0;
        vcl::GetTextExtentExPointW(canvas.Handle(), measured, 32768, &fit, fCharPos.data(), &fTextSize);
    } else {
        vcl::TFont font;
        font.Assign(fOwner->Font());
        if (fAtom->Font())
            fAtom->Font()->AssignTo(font);
        fCharPos = vcl::TextMetrics().CharEnds(font, measured);
        fTextSize = vcl::TextMetrics().TextExtent(font, measured);
    }
}

// After a text change: the caret and both selection ends inside the text.
void TAtomEditor::ClampCaret()
{
    const int n = TextLength();
    // One position past the end collapses the whole selection. With the text cut to 5 characters,
    // the caret at 3 and a selection 3 to 7, the caret stays at 3 and the selection becomes 3 to
    // 3. Overwrite then puts its one-character selection back.
    if (n < fCaretPos || n < fSelStart || n < fSelStop) {
        fCaretPos = std::min(fCaretPos, n);
        fSelStart = fSelStop = fCaretPos;
        if (IsOverwrite())
            fSelStop = fCaretPos + 1;
        vcl::SetCaretPos(CursorX(), CursorY());
    }
}

// --- life cycle

void TAtomEditor::Init(vcl::TCustomControl *ctrl, TRichContent *aContent, TAtomItem *aAtom, const vcl::TRect &rcBounds,
                       const vcl::TRect &rcEdit, const QString &aText, int aPos)
{
    ClassCreate();
    // An edit with a live caret in another control is ended first, without the refresh message. An
    // edit in the same control is replaced in place, and its caret is kept.
    if (fOwner && fOwner != ctrl && fCaretCreated)
        Done(false, true);
    // The panel's kind depends on the data type the host reports in DropDown, so each edit starts
    // without one and makes its own on demand.
    delete std::exchange(fDropPanel, nullptr);
    ResetContent();

    WatchOwner(ctrl);
    fCharPos.clear();
    fContent = aContent;
    fAtom = aAtom;
    const TAtomEdit *edit = Edit();
    fDataType = edit ? edit->DataType : dtText;
    fAllowDecimals = true;
    fOnNotify = nullptr;
    fBounds = rcBounds;
    fEditRect = aAtom ? aAtom->ClientRect() : vcl::TRect{};
    // SetOrigin shifts fEditRect by the difference to the previous origin. Starting from (0, 0)
    // makes the first call shift the atom's own client rectangle by the full rcEdit corner.
    fOrigin = {};
    SetOrigin(rcEdit.TopLeft());
    fProtStart = fProtStop = NoPos;

    // Taken before aText is written, so Undo returns to what the atom held when the edit began,
    // even when aText was a first typed character.
    fUndoText = Text();
    fCaretWidth = Px1;
    fCaretHeight = (ctrl ? FontPixelHeight(ctrl->Font()) : 0) + Px1;

    SetText(aText);
    // SetText returns early when the text is unchanged and has then measured nothing, so the
    // measuring is repeated here. The caret placement below depends on it.
    Measure();

    const int n = TextLength();
    // Three cases, shown for a text of 6 characters: 3 puts the caret at 3 and 99 puts it at 6;
    // NoPos selects everything with the caret at the end; another negative value puts the caret at
    // the end with nothing selected.
    if (aPos >= 0) {
        fCaretPos = std::min(aPos, n);
        fSelStart = fSelStop = fCaretPos;
    } else if (aPos == NoPos) {
        fCaretPos = n;
        fSelStart = 0;
        fSelStop = n;
    } else {
        fCaretPos = n;
        fSelStart = fSelStop = n;
    }
    // Comes last because SetText above has gone through Notify, which sets the flag. The callback
    // was not reached, as fOnNotify had been cleared before. A host has to set its callback after
    // Init.
    fModified = false;
}

void TAtomEditor::Done(bool aRefresh, bool aUpdate)
{
    // The caret and the panel go while fOwner and fAtom are still set; HideCursor needs the
    // owner's window to hide the caret.
    HideCursor();
    CloseUp();
    fSelStart = fSelStop = 0;
    if (fDropPanel)
        fDropPanel->SetOwnerInfo(nullptr, nullptr, nullptr, nullptr);
    if (aRefresh && fAtom && fOwner) {
        const vcl::TRect box = AtomBox();
        const std::uint16_t id = fAtom->ID();
        // The box and the ID are read first, then the atom is dropped before the message is sent,
        // so the host's handler already finds no edit in progress. The clearing further down runs
        // after the message, so an edit begun inside that handler does not last.
        fAtom = nullptr;
        const vcl::HWND wnd = OwnerHandle();
        rtl::SendMessage(wnd, WM_ATOMEDIT_DONE, id, 0);
        vcl::InvalidateRect(wnd, &box, false);
        if (aUpdate)
            vcl::UpdateWindow(wnd);
    }
    WatchOwner(nullptr);
    fAtom = nullptr;
    fTagX = fTagY = nullptr;
    fOnNotify = nullptr;
    // No atom, so nothing measured: positions read afterwards stay inside an empty text.
    fCharPos.clear();
}

void TAtomEditor::SetTagX(void *x)
{
    // The two tags and the atom's ID together tell IsTarget which cell is being edited. A new tag
    // means a new target, so earlier changes no longer count as modifications.
    fTagX = x;
    fModified = false;
}

void TAtomEditor::SetTagY(void *y)
{
    fTagY = y;
    fModified = false;
}

void TAtomEditor::SetBounds(const vcl::TRect &r)
{
    if (r == fBounds)
        return;
    fBounds = r;
    // The atom box is derived from fBounds, so moving the bounds has to carry the edit rectangle
    // along.
    if (fAtom)
        SetOrigin(AtomBox().TopLeft());
}

void TAtomEditor::SetOrigin(const vcl::TPoint &p)
{
    if (p == fOrigin)
        return;
    // Shifting by the difference, not rebuilding the rectangle, keeps a width that SetEditWidth
    // has set. From origin (10, 10) to (30, 15) the rectangle moves by 20 and 5.
    fEditRect.Offset(p.X - fOrigin.X, p.Y - fOrigin.Y);
    fOrigin = p;
}

// --- caret

void TAtomEditor::ShowCursor()
{
    if (!fOwner || !fOwner->HandleAllocated())
        return;
    const vcl::HWND wnd = fOwner->Handle();
    if (!fCaretCreated)
        fCaretCreated = vcl::CreateCaret(wnd, 0, fCaretWidth, fCaretHeight);
    vcl::SetCaretPos(CursorX(), CursorY());
    // The caret is created and placed in each case but shown only for an edit atom that accepts
    // typing; a dsDropDownList field keeps it hidden. The blink timer runs either way.
    if (const TAtomEdit *edit = Edit(); edit && edit->DropDownStyle != dsDropDownList)
        vcl::ShowCaret(wnd);
    BlinkTimer().SetEnabled(true);
}

void TAtomEditor::HideCursor()
{
    // IsActive is also true while just the blink timer runs, so a timer that ShowCursor started
    // without getting a caret is stopped here too.
    if (!IsActive(fOwner))
        return;
    if (gBlinkTimer)
        gBlinkTimer->SetEnabled(false);
    if (fOwner && fOwner->HandleAllocated() && fCaretCreated) {
        vcl::HideCaret(fOwner->Handle());
        vcl::DestroyCaret();
        fCaretCreated = false;
    }
}

void TAtomEditor::UpdateCursor()
{
    vcl::TPoint p;
    if (fOwner && fCaretCreated && vcl::GetCaretPos(&p)) {
        // One pixel down and back leaves the position as it was, but gives the caret two real
        // moves on each tick.
        vcl::SetCaretPos(p.X, p.Y + 1);
        vcl::SetCaretPos(p.X, p.Y);
    }
}

int TAtomEditor::CursorX()
{
    const int n = TextLength();
    const int index = std::min(fCaretPos, n);
    // The caret stands where the character before it ends. With ends 6, 12, 18 position 2 gives 12
    // and position 0 gives 0. The edge of the rectangle and the scroll and alignment offsets are
    // then added.
    int x = index > 0 ? fCharPos[index - 1] : 0;
    x += fEditRect.Left;
    if (const TAtomEdit *edit = Edit())
        x += edit->BoundsOffset + edit->AlignOffset;
    return x;
}

// Centres the caret in the edit rectangle: top 10, bottom 30 and height 14 give 13, which leaves 3
// pixels above and below.
int TAtomEditor::CursorY() { return (fEditRect.Top + fEditRect.Bottom - fCaretHeight) / 2; }

// --- text

QString TAtomEditor::Text() { return fAtom ? fAtom->Text() : QString(); }

void TAtomEditor::SetText(const QString &s)
{
    if (!fAtom || s == fAtom->Text())
        return;
    // The field itself: the atom's own setter would hand the text back to the editor.
    fAtom->TAtomItem::SetText(s);
    // The order matters: ClampCaret compares with the new length and places the caret by the new
    // character ends, and the notification goes out when everything already agrees with the text.
    Measure();
    ClampCaret();
    Invalidate(false);
    Notify(anTextChanged);
}

QChar TAtomEditor::getChars(int index)
{
    const QString text = Text();
    if (index < 1 || index > TextLength() || index > text.size())
        return QChar(0);
    return text.at(index - 1);
}

void TAtomEditor::setChars(int index, QChar ch)
{
    QString text = Text();
    if (!fAtom || index < 1 || index > TextLength() || index > text.size())
        return;
    // Unlike SetText this sends no notification. Date entry writes several characters for one key
    // and calls Notify once when it is done.
    text[index - 1] = ch;
    fAtom->TAtomItem::SetText(text);
    Measure();
    ClampCaret();
    Invalidate(false);
}

int TAtomEditor::EditMaxLength()
{
    const TAtomEdit *edit = Edit();
    return edit && edit->MaxLength >= 0 ? edit->MaxLength : 0;
}

void TAtomEditor::InsertText(const QString &s)
{
    if (!fAtom)
        return;
    QString insert = s;
    const TAtomEditSelection sel = Selection();
    const int x0 = CursorX();
    const QString text = Text();
    const int remaining = int(text.size()) - sel.len;

    if (const int maxLength = EditMaxLength(); maxLength > 0) {
        // Room is what the limit leaves after the selection is removed. With a limit of 10, 8
        // characters and no selection, 2 of 5 inserted characters fit and the rest is cut with a
        // beep. When there is no room, an insertion no longer than the selection still passes,
        // since it does not lengthen the text.
        int room = maxLength - remaining;
        if (room <= 0) {
            if (insert.size() > sel.len) {
                Beep(rtl::MB_ICONHAND);
                return;
            }
            room = int(insert.size());
        }
        if (insert.size() > room) {
            insert.truncate(room);
            Beep(rtl::MB_ICONHAND);
        }
    }

    // Overwriting replaces as many characters as are inserted and ignores the end of the
    // selection: X at position 2 of abcd gives abXd. Otherwise the selection is what gets
    // replaced.
    const QString newText = fOverwrite ? text.left(sel.Start) + insert + text.mid(sel.Start + insert.size())
                                       : text.left(sel.Start) + insert + text.mid(sel.Stop);

    if (TAtomEdit *edit = Edit(); edit && edit->DataType == dtColor) {
        // The text before the insertion decides how the colour is read. A leading $ means a
        // number, and an unreadable one becomes 0. Otherwise Ident changes just when the list's
        // TryGet accepts the new text, so a half-typed name keeps the former colour.
        if (text.startsWith(u'$')) {
            edit->Ident = rtl::StrToIntDef(newText, 0);
        } else {
            TDropDownList *list = edit->DropList ? edit->DropList : &ColorDropDownList();
            int ident = 0;
            if (list->TryGet(ident, newText))
                edit->Ident = ident;
        }
    }

    // This goes through the atom's own setter, unlike SetText and setChars, so its change handling
    // runs and may call back into the editor. That is why the text is measured and the caret
    // clamped again afterwards.
    fAtom->SetText(newText);
    if (!fAtom) // the atom's change handler ended the edit
        return;
    Measure();
    ClampCaret();

    fExtendSel = 0;
    const vcl::HWND wnd = OwnerHandle();
    if (wnd)
        vcl::HideCaret(wnd);
    fCaretPos = std::clamp(sel.Start + int(insert.size()), 0, TextLength());
    fSelStart = fSelStop = fCaretPos;
    // Overwrite keeps the character after the caret highlighted, as the moves do.
    if (IsOverwrite())
        fSelStop = fCaretPos + 1;
    Invalidate(false);
    Notify(anTextChanged);

    if (wnd) {
        // When the caret would land on the same x as before, it first steps one pixel aside, so
        // that the call below is a real move.
        if (CursorX() == x0)
            vcl::SetCaretPos(CursorX() + 1, CursorY());
        vcl::SetCaretPos(CursorX(), CursorY());
        vcl::ShowCaret(wnd);
    }
}

QString TAtomEditor::SelectedText()
{
    const TAtomEditSelection sel = Selection();
    return sel.len > 0 ? Text().mid(sel.Start, sel.len) : QString();
}

void TAtomEditor::Undo()
{
    if (!fOwner)
        return;
    const QString current = Text();
    const int caret = fCaretPos;
    SetText(fUndoText);
    Invalidate(true);
    MoveCursor(std::min(caret, TextLength()));
    // The two texts change places, so a second Undo brings the undone text back. There is one
    // step, and it covers all changes since Init or since the last Undo.
    fUndoText = current;
    Notify(anTextChanged);
}

void TAtomEditor::Refresh()
{
    if (!fAtom || !fOwner)
        return;
    const vcl::HWND wnd = OwnerHandle();
    vcl::InvalidateRect(wnd, &fBounds, false);
    vcl::UpdateWindow(wnd);
    Measure();
}

void TAtomEditor::Invalidate(bool aEditorOnly)
{
    if (!fOwner || !fAtom)
        return;
    const vcl::HWND wnd = OwnerHandle();
    const vcl::TRect box = AtomBox();
    // An atom of fixed size cannot push its neighbours, so its own box is enough. One that sizes
    // itself may change the layout, and then the whole content rectangle is repainted.
    if (aEditorOnly || fAtom->FixedSize())
        vcl::InvalidateRect(wnd, &box, false);
    else
        vcl::InvalidateRect(wnd, &fBounds, false);
    vcl::UpdateWindow(wnd);
    // A new layout may have moved an atom that sizes itself.
    if (fAtom && !fAtom->FixedSize())
        SetOrigin(AtomBox().TopLeft());
}

// --- selection

TAtomEditSelection TAtomEditor::Selection()
{
    const int n = TextLength();
    TAtomEditSelection s;
    // The raw ends may be reversed after a leftward selection, lie past the text, or be NoPos;
    // they come out ordered and inside the text. Callers use this result and not the fields when
    // they cut text.
    s.Start = std::clamp(std::min(fSelStart, fSelStop), 0, n);
    s.Stop = std::clamp(std::max(fSelStart, fSelStop), 0, n);
    // A protected range is joined to the selection: protected 2 to 4 with the caret at 5 gives 2
    // to 5. It stays in force until ResetSelection or a new Init.
    if (fProtStart != NoPos) {
        s.Start = std::min(s.Start, fProtStart);
        s.Stop = std::max(s.Stop, fProtStop);
    }
    s.len = s.Stop - s.Start;
    return s;
}

void TAtomEditor::Select(int start, int len)
{
    // The ends may be reversed on purpose. Select(5, -3) in a text of 8 leaves the start at 5 and
    // puts the stop and the caret at 2.
    const int oldStart = fSelStart, oldStop = fSelStop;
    const int n = TextLength();
    fSelStart = std::clamp(start, 0, n);
    // The moving end follows, the caret with it.
    fSelStop = std::clamp(start + len, 0, n);
    fCaretPos = fSelStop;
    if (fOwner) {
        vcl::SetCaretPos(CursorX(), CursorY());
        Invalidate(true);
    }
    if (oldStart != fSelStart || oldStop != fSelStop)
        Notify(anCaretMoved);
}

void TAtomEditor::SelectAll(bool)
{
    // In a date the selection marks the single character under the caret, so selecting everything
    // is refused.
    if (IsDate())
        return;
    fSelStart = 0;
    fSelStop = TextLength();
    if (fOwner) {
        fCaretPos = TextLength();
        vcl::SetCaretPos(CursorX(), CursorY());
        Invalidate(true);
        Notify(anCaretMoved);
    }
}

void TAtomEditor::SelectWord()
{
    if (!fOwner)
        return;
    const QString text = Text();
    const int n = std::min(TextLength(), int(text.size()));
    // Words are bounded by spaces alone. In "one two" with the caret at 5 the start goes back to 4
    // and the stop on to 7, which selects "two" and leaves the caret behind it. Between two spaces
    // the selection is empty.
    int start = std::min(fCaretPos, n);
    while (start > 0 && text.at(start - 1) != u' ')
        --start;
    int stop = std::min(fCaretPos, n);
    while (stop < n && text.at(stop) != u' ')
        ++stop;
    Select(start, stop - start);
}

bool TAtomEditor::IsAllSelected() { return fOwner && TextLength() > 0 && fSelStart == 0 && fSelStop == TextLength(); }

void TAtomEditor::ResetSelection()
{
    const bool hadSelection = SelLength() > 0;
    fProtStart = fProtStop = NoPos;
    fSelStart = fSelStop = NoPos;
    if (hadSelection)
        Invalidate(true);
}

void TAtomEditor::ProtectSelection()
{
    fProtStart = std::min(fSelStart, fSelStop);
    fProtStop = std::max(fSelStart, fSelStop);
}

void TAtomEditor::SetSelStart(int p)
{
    // A reversed selection is put in order before one end is replaced. With start 6 and stop 2,
    // setting the start to 1 gives 1 to 6. SetSelStop does the mirror image.
    fSelStop = std::max(fSelStop, fSelStart);
    fSelStart = std::clamp(p, 0, TextLength());
}

void TAtomEditor::SetSelStop(int p)
{
    fSelStart = std::min(fSelStart, fSelStop);
    if (IsDate())
        p = fSelStart + 1;
    fSelStop = std::clamp(p, 0, TextLength());
}

void TAtomEditor::SelectFrom(int n)
{
    fSelStart = Selection().Start;
    fSelStop = fSelStart + (IsDate() ? 1 : n);
}

// --- caret movement

void TAtomEditor::MoveCursor(int p)
{
    const int n = TextLength();
    // In a date the caret stands on a character and not between two, so the last position is the
    // last character: 9 for the ten characters of 01/02/2024. Other texts allow the position
    // behind the end.
    p = std::clamp(p, 0, std::max(IsDate() ? n - 1 : n, 0));
    if (p == fCaretPos && (SelLength() == 0 || fSelStart == fSelStop))
        return;
    if (!fOwner) {
        Beep(rtl::MB_OK);
        return;
    }
    const vcl::HWND wnd = OwnerHandle();
    if (wnd)
        vcl::HideCaret(wnd);
    const int direction = p > fCaretPos ? 1 : (p < fCaretPos ? -1 : 0);
    fCaretPos = p;
    bool repaint;
    // While extending, the stop end follows the caret and the start end stays as the anchor;
    // otherwise both collapse onto the caret. Overwrite mode replaces either result further down
    // with the one character at the caret.
    if (fExtendSel) {
        fSelStop = p;
        repaint = true;
    } else {
        repaint = SelLength() != 0;
        fSelStart = fSelStop = p;
    }
    if (IsOverwrite()) {
        if (IsDate()) {
            const TDatePartItem part = FindDatePart(fCaretPos + 1);
            // The caret does not rest on a separator but goes one further in the direction of
            // travel. In 01/02/2024 a move from 1 to 2 ends at 3, and one from 3 to 2 ends at 1.
            if (part.Found && part.Part == dpSeparator)
                fCaretPos = std::clamp(fCaretPos + direction, 0, std::max(n - 1, 0));
        }
        fSelStart = fCaretPos;
        fSelStop = fCaretPos + 1;
        repaint = true;
    }
    const bool scrolled = AdjustAtomOffset();
    if (repaint || scrolled)
        Invalidate(true);
    if (fOwner) {
        // Placed after the repaint, because Invalidate can shift the edit rectangle when the atom
        // has moved. The owner is tested again since painting and messages have run in between.
        vcl::SetCaretPos(CursorX(), CursorY());
        if (wnd)
            vcl::ShowCaret(wnd);
    }
    Notify(anCaretMoved);
}

void TAtomEditor::MoveCursorToX(int x)
{
    if (!fTagY)
        return;
    // Takes off the offsets that CursorX adds, so x can be compared with the measured ends. The
    // padding is the atom's own when it is an edit, the editor's otherwise.
    if (const TAtomEdit *edit = Edit())
        x -= edit->Padding.Left + edit->BoundsOffset + edit->AlignOffset;
    else
        x -= fPadding.Left;
    const int n = TextLength();
    auto left = [](int d) { return d > 0 ? fCharPos[d - 1] : 0; };
    auto middle = [&](int d) { return int((unsigned(left(d)) + unsigned(fCharPos[d])) >> 1); };
    int pos = -1;
    for (int d = 0; d < n; ++d)
        if (fCharPos[d] > x) {
            // A click in the left half of a character puts the caret before it, one in the right
            // half behind it. With ends 6, 12, 18 the middle of the second character is 9, so x 8
            // gives 1 and x 10 gives 2. Overwrite takes the character that was hit.
            pos = IsOverwrite() || x < middle(d) ? d : d + 1;
            break;
        }
    if (pos < 0)
        pos = IsDate() ? std::max(n - 1, 0) : n;
    if (IsDate()) {
        SelectFrom(1);
        const TDatePartItem part = FindDatePart(pos + 1);
        // A click on a separator goes to the neighbour on the side that was hit.
        if (part.Found && part.Part == dpSeparator && pos < n)
            pos += x < middle(pos) ? -1 : 1;
    }
    MoveCursor(pos);
}

bool TAtomEditor::AdjustAtomOffset()
{
    TAtomEdit *edit = Edit();
    if (!edit)
        return false;
    const int visible = VisibleWidth();
    if (TextWidth() > visible) {
        // Alignment has no meaning once the text is wider than the field, and it has to be cleared
        // before CursorX is read, which adds it.
        edit->AlignOffset = 0;
        const int pad = ScaleToDpi(fPadding.Left + fPadding.Right);
        const int x = CursorX();
        if (x >= fOrigin.X) {
            if (x < fOrigin.X + visible - pad)
                return false;
            // Past the right edge the text scrolls until the second character after the caret is
            // visible. With 100 visible pixels, a padding of 8 and that character ending at 150,
            // the offset is -58 and the character ends at 92.
            const int i = std::min(fCaretPos + 2, TextLength()) - 1;
            edit->BoundsOffset = visible - fCharPos[i] - pad;
            return true;
        }
        // Past the left edge two characters before the caret come into view. For position 5 the
        // offset is minus the end of the third character, so the text shows from the fourth on.
        const int i = std::max(fCaretPos - 2, 0);
        edit->BoundsOffset = i == 0 ? 0 : -fCharPos[i - 1];
        return true;
    }
    // The text fits again, after a deletion for example, so the scroll offset is taken back. True
    // tells the caller that a repaint is needed.
    if (edit->BoundsOffset != 0) {
        edit->BoundsOffset = 0;
        return true;
    }
    return false;
}

int TAtomEditor::VisibleWidth()
{
    int w = fEditRect.Width();
    if (const TAtomEdit *edit = Edit()) {
        if (edit->DropDownStyle != dsNone)
            w -= DropBtnWidth;
        if (edit->WinBtn())
            w -= WinBtnWidth;
    }
    return w;
}

// --- queries

bool TAtomEditor::IsActive(const vcl::TWinControl *aOwner)
{
    // The timer counts as active on its own, whichever control asks.
    return (aOwner == fOwner && fCaretCreated) || (gBlinkTimer && gBlinkTimer->Enabled());
}

bool TAtomEditor::IsTarget(const void *aTagX, const void *aTagY, std::uint16_t aAtomID)
{
    return aTagX == fTagX && aTagY == fTagY && fAtom && fAtom->ID() == aAtomID;
}

// --- drop-down

void TAtomEditor::DropDown(vcl::TWinControl *aOwner, const vcl::TRect &)
{
    WatchOwner(aOwner);
    if (!fAtom || !fContent || !aOwner)
        return;
    TAtomEdit *edit = nullptr;
    // The atom is looked up again by its ID in the content; if no edit atom is found there,
    // nothing opens.
    if (!fContent->FindEditAtom(edit, fAtom->ID()))
        return;
    const vcl::HWND wnd = aOwner->Handle();
    const std::uint16_t id = edit->ID();
    // These two styles have no panel of their own. The host gets a message with the atom's ID and
    // does the rest.
    if (edit->DropDownStyle == dsSearch || edit->DropDownStyle == dsEllipsis) {
        rtl::SendMessage(wnd, edit->DropDownStyle == dsSearch ? WM_ATOMEDIT_SEARCH : WM_ATOMEDIT_ELLIPSIS, id, 0);
        return;
    }
    const auto dataType = TAtomDataType(rtl::SendMessage(wnd, WM_ATOMEDIT_DROPTYPE, rtl::WPARAM(edit), 0));
    // The host decides the data type, and a date gets a calendar instead of a list. The panel is
    // kept for later drops in the same edit, until Init deletes it.
    if (!fDropPanel) {
        if (dataType == dtDate)
            fDropPanel = new TDropDownCalendar(aOwner);
        else
            fDropPanel = new TDropDownListBox(aOwner);
    }
    TDropDownPanel *panel = fDropPanel;
    panel->SetItemSize(vcl::TSize{0, edit->clientHeight + Px2});
    panel->SetLocOffset({0, 0});
    rtl::SendMessage(wnd, WM_ATOMEDIT_DROPPANEL, rtl::WPARAM(panel), 0);
    // The host's answers may have ended the edit or freed the panel.
    if (fDropPanel != panel || fAtom != edit)
        return;
    if (auto *list = dynamic_cast<TDropDownListBox *>(panel))
        list->SetRowHeight(panel->ItemSize().cy);
    rtl::SendMessage(wnd, WM_ATOMEDIT_DROPLIST, rtl::WPARAM(&DropList()), id);
    if (fDropPanel != panel || fAtom != edit)
        return;
    // The panel learns which atom and cell it serves after the host has configured it, and before
    // it is filled.
    panel->SetOwnerInfo(fContent, edit, fTagX, fTagY);
    panel->DoFillDropList(edit);

    const int radius = panel->ShadowRadius();
    vcl::TPoint p;
    if (aOwner->Parent()) {
        p = aOwner->Parent()->ClientToScreen({aOwner->Left(), aOwner->Top()});
    } else {
        p = aOwner->ClientToScreen({0, 0});
        p.X -= radius;
        p.Y -= radius;
    }
    const int e = radius ? ScaleToDpi(int(rtl::Round(radius / 4.0))) : 0;
    p.X += panel->LocOffset().X + e + fBounds.Left;
    p.Y += panel->LocOffset().Y + e + fBounds.Top;
    panel->Canvas().Font().Assign(aOwner->Font());
    panel->SetDropLocation(p);
    panel->DoGetPopupRect(e);
    // The panel places itself under the atom (or its grid cell) from there.
    p = panel->DropLocation();
    const vcl::TRect atomBox = edit->BoundsRect();

    panel->SetShadowRadius(6);
    TGPRoundCorners corners = rcBottomLeft | rcBottomRight;

    const vcl::TMonitor *monitor = vcl::Screen().MonitorFromPoint(vcl::GetCursorPos());
    const vcl::TRect work = monitor ? monitor->WorkareaRect() : vcl::Screen().WorkAreaRect();
    const vcl::TSize size = panel->DropSize();
    p.X = std::max(p.X, work.Left);
    if (p.X + size.cx > work.Right) {
        // Right-aligned on the atom.
        p.X -= size.cx - atomBox.Width();
        corners = rcTopLeft | rcTopRight;
    }
    if (p.Y + size.cy > work.Bottom) {
        // Above the atom.
        p.Y -= atomBox.Height() + size.cy;
        corners = rcTopLeft | rcTopRight;
    }
    // A flip may pass the other edge: the panel stays on the work area.
    p.X = std::max(std::min(p.X, work.Right - size.cx), work.Left);
    // The lower bound is applied last, so a panel larger than the work area keeps its top and left
    // edge in view.
    p.Y = std::max(std::min(p.Y, work.Bottom - size.cy), work.Top);
    panel->SetShadowCorners(corners);
    panel->SetDropLocation(p);
    panel->DropDown();
}

void TAtomEditor::CloseUp()
{
    if (fDropPanel)
        fDropPanel->CloseUp();
}

void TAtomEditor::ReplaceValue(bool aClose, bool aSelectAll)
{
    // The value is taken over while the panel is still open, and the text is selected after that
    // so the selection covers the new text.
    if (fDropPanel)
        fDropPanel->ReplaceValue();
    if (aClose)
        CloseUp();
    if (aSelectAll)
        SelectAll(true);
}

bool TAtomEditor::IsDropListVisible(const vcl::TWinControl *aControl)
{
    return aControl && aControl == fOwner && IsDropListVisible();
}

bool TAtomEditor::IsDropListVisible() { return fDropPanel && fDropPanel->Visible(); }

bool TAtomEditor::IsPopupControl(const vcl::TControl *ctl) { return fDropPanel && fDropPanel->IsMe(ctl); }

// --- keyboard

namespace {

bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool IsSign(QChar c) { return c == u'+' || c == u'-'; }
bool IsHex(QChar c)
{
    const QChar u = c.toUpper();
    return IsAsciiDigit(c) || (u >= u'A' && u <= u'F');
}
bool IsDateSeparatorKey(QChar c) { return c == u'-' || c == u'.' || c == u'/' || c == u':'; }

} // namespace

// Here t is the text without the selection and p the place the character would go. The result is
// the character to insert, which can differ from the one typed, or a null character when it is
// refused.
QChar TAtomEditor::FilterKey(QChar key, const QString &t, int p)
{
    const TAtomEdit *edit = Edit();
    const TAtomDataType type = edit ? edit->DataType : dtText;
    // A sign is accepted at the very start and when there is none yet.
    auto signAllowed = [&] { return p == 0 && !(t.startsWith(u'+') || t.startsWith(u'-')); };
    switch (type) {
    case dtInteger:
        if (IsAsciiDigit(key) || (IsSign(key) && signAllowed()))
            return key;
        return QChar(0);
    case dtColor: {
        const QString text = Text();
        // A colour written as a number takes hexadecimal digits only. Otherwise it is a name, and
        // each character passes.
        if (text.startsWith(u'$') || text.startsWith(u'#'))
            return IsHex(key) ? key : QChar(0);
        return key;
    }
    case dtFloat:
    case dtCurrency:
    case dtRate: {
        if (IsAsciiDigit(key) || (IsSign(key) && signAllowed()))
            return key;
        const QChar decimal = rtl::FormatSettings().DecimalSeparator;
        // Comma and point both stand for the system's decimal separator. Where that is a comma, a
        // point typed after 3 gives "3," and a second one in "3,5" is refused.
        if (key == decimal || key == u',' || key == u'.') {
            if (!fAllowDecimals || t.contains(decimal))
                return QChar(0);
            return decimal;
        }
        if (key == u'%' && type == dtRate && !t.contains(u'%'))
            return key;
        return QChar(0);
    }
    default:
        return key;
    }
}

void TAtomEditor::InsertKey(QChar &key)
{
    InsertText(QString(key));
    // An open list follows the typed text. Dates are left out because DateKeyPress moves the
    // calendar itself.
    if (!IsDate() && IsDropListVisible())
        fDropPanel->Select(Text());
    key = QChar(0);
}

void TAtomEditor::KeyPress(QChar &key)
{
    // Control characters such as Backspace and Enter are handled in KeyDown and stay with the host
    // here.
    if (key.unicode() < 32 || !Edit())
        return;
    fExtendSel = 0;
    if (IsDate()) {
        DateKeyPress(key);
        return;
    }
    const TAtomEditSelection sel = Selection();
    QString t = Text();
    t.remove(sel.Start, sel.len);
    // The caret is clamped to the shortened text. With all of "12" selected and the caret at 2, t
    // is empty and p becomes 0, so a minus sign is accepted as the first character.
    const int p = std::clamp(fCaretPos, 0, int(t.size()));
    key = FilterKey(key, t, p);
    if (key.isNull())
        return;
    InsertKey(key);
}

// False when the key was left for the host (no date part under the caret).
bool TAtomEditor::DateKeyPress(QChar &key)
{
    const TDatePartItem part = FindDatePart(fCaretPos + 1);
    if (!part.Found)
        return false;
    if (IsAsciiDigit(key)) {
        if (part.Part == dpDay || part.Part == dpMonth) {
            const QChar limit = part.Part == dpDay ? u'3' : u'1';
            if (part.Offset == 0) {
                // The first digit decides the pair. A 5 for the day can only mean 05, so both
                // digits are written and the caret goes on to the next part. A 2 becomes 20, and
                // the caret waits on the second digit.
                if (key > limit) {
                    setChars(part.Start, u'0');
                    setChars(part.Start + 1, key);
                    MoveCursor(fCaretPos + 2);
                } else {
                    setChars(part.Start, key);
                    setChars(part.Start + 1, u'0');
                    MoveCursor(fCaretPos + 1);
                }
            } else {
                setChars(part.Start + 1, key);
                MoveCursor(fCaretPos + 2);
            }
        } else if (part.Part == dpYear) {
            // The first digit of a year blanks the whole year, so 1 typed on 2024 leaves a 1 and
            // three spaces and no old digit mixes with the new ones.
            if (part.Offset == 0)
                for (int i = 0; i < part.Len; ++i)
                    setChars(part.Start + i, u' ');
            setChars(fCaretPos + 1, key);
            MoveCursor(fCaretPos + 1);
        }
        if (auto *calendar = dynamic_cast<TDropDownCalendar *>(fDropPanel); calendar && calendar->Visible())
            calendar->FollowDate(DateValue());
        key = QChar(0);
        Notify(anTextChanged);
        return true;
    }
    if (IsDateSeparatorKey(key)) {
        // To the first character after the next separator. (Stepping one character at a
        // time would skip the separator twice, the moves skipping it themselves.)
        int i = fCaretPos + 1;
        while (i <= TextLength() && getChars(i) != fDateSeparator)
            ++i;
        if (i <= TextLength()) {
            MoveCursor(i);
            key = QChar(0);
        } else {
            MoveCursor(TextLength());
        }
        if (key.isNull())
            Notify(anTextChanged);
        else
            InsertKey(key);
        return true;
    }
    InsertKey(key);
    return true;
}

void TAtomEditor::Copy(bool cut)
{
    // A password never leaves the field: neither copied nor cut.
    if (const TAtomEdit *edit = Edit(); edit && edit->DataType == dtPassword)
        return;
    vcl::Clipboard().SetAsText(SelectedText());
    if (cut) {
        InsertText(QString());
        Notify(anCut);
    } else {
        Notify(anCopied);
    }
}

void TAtomEditor::Paste()
{
    const QString pasted = vcl::Clipboard().AsText();
    if (IsDate()) {
        // Only a whole date that keeps the mask's separators replaces the text.
        const QString text = Text();
        bool fits = pasted.size() == text.size();
        for (int i = 0; fits && i < int(pasted.size()); ++i) {
            const TDatePartItem part = FindDatePart(i + 1);
            const QChar c = pasted.at(i);
            // A pasted 01.02.2024 is refused where the text has slashes. Spaces pass in the other
            // parts, since date entry itself leaves them in an unfinished year.
            fits = part.Found && (part.Part == dpSeparator ? c == text.at(i) : IsAsciiDigit(c) || c == u' ');
        }
        if (!fits) {
            Beep(rtl::MB_ICONHAND);
            return;
        }
        SetText(pasted);
        MoveCursor(0);
        Notify(anPasted);
        return;
    }
    // Each character as typing would take it; one refused refuses the whole text.
    const TAtomEditSelection sel = Selection();
    QString t = Text();
    t.remove(sel.Start, sel.len);
    // Position and text grow with each accepted character, so the filter sees what typing would
    // have built up. In a float field a second decimal separator in the pasted text refuses all of
    // it, and the old text stays.
    int p = sel.Start;
    QString accepted;
    for (QChar c : pasted) {
        const QChar k = FilterKey(c, t, p);
        if (k.isNull()) {
            Beep(rtl::MB_ICONHAND);
            return;
        }
        accepted += k;
        t.insert(p++, k);
    }
    InsertText(accepted);
    Notify(anPasted);
}

void TAtomEditor::StepDate(int direction)
{
    const TDatePartItem part = FindDatePart(fCaretPos + 1);
    if (!part.Found || part.Part == dpSeparator)
        return;
    rtl::TDateTime date = DateValue();
    // An empty or impossible date steps from today, not from 30/12/1899.
    if (date == 0)
        date = rtl::Date();
    // A date is a count of days, so adding 1 to 31 January gives 1 February. Months and years go
    // through IncMonth, a year as twelve months.
    if (part.Part == dpDay)
        date += direction;
    else
        date = rtl::IncMonth(date, part.Part == dpMonth ? direction : 12 * direction);
    SetDateValue(date);
}

void TAtomEditor::KeyDown(vcl::WORD &key, vcl::TShiftState shift)
{
    // A key set to 0 counts as handled; one left alone is the host's to act on. So Enter, Escape
    // and the page keys reach the host while no panel is open.
    const bool panel = IsDropListVisible(fOwner);
    const bool ctrl = shift.testFlag(vcl::ssCtrl);
    const bool alt = shift.testFlag(vcl::ssAlt);
    const bool shifted = shift.testFlag(vcl::ssShift);
    TAtomEdit *edit = Edit();
    auto forward = [&] {
        if (fDropPanel)
            fDropPanel->KeyDown(key, shift);
    };
    auto consumed = [&] { key = 0; };

    switch (key) {
    case vcl::VK_BACK:
        if (IsDate()) {
            const TDatePartItem part = FindDatePart(fCaretPos + 1);
            if (!part.Found)
                return;
            if (part.Part != dpSeparator) {
                // Backspace in a date clears a character without removing it, so the mask keeps
                // its length: a blank in the year, 0 in day and month. On a separator nothing
                // changes, but the key is still consumed.
                setChars(fCaretPos + 1, part.Part == dpYear ? u' ' : u'0');
                MoveCursor(fCaretPos - 1);
                // The host stores only a modified value.
                Notify(anTextChanged);
            }
        } else {
            // Without a selection the character before the caret is selected first, so that
            // deleting is the same empty insertion in both cases. At position 0 nothing is
            // selected and nothing happens.
            if (SelLength() == 0 && fCaretPos > 0) {
                fSelStart = fCaretPos - 1;
                fSelStop = fCaretPos;
            }
            if (SelLength() > 0)
                InsertText(QString());
        }
        consumed();
        return;
    case vcl::VK_RETURN:
        if (panel) {
            ReplaceValue(true, true);
            consumed();
        }
        return;
    case vcl::VK_ESCAPE:
        if (panel) {
            CloseUp();
            consumed();
        }
        return;
    case vcl::VK_PRIOR:
    case vcl::VK_NEXT:
        if (panel) {
            forward();
            consumed();
        }
        return;
    case vcl::VK_HOME:
    case vcl::VK_END:
        // The field of a drop-down list takes no typing, so Home and End move in its open list. In
        // other fields they move the caret even with the panel open.
        if (panel && edit && edit->DropDownStyle == dsDropDownList) {
            forward();
        } else {
            fExtendSel = shifted ? 1 : 0;
            MoveCursor(key == vcl::VK_HOME ? 0 : TextLength());
        }
        consumed();
        return;
    case vcl::VK_LEFT:
    case vcl::VK_RIGHT:
        if (panel) {
            forward();
        } else {
            fExtendSel = shifted ? 1 : 0;
            if (ctrl)
                key == vcl::VK_LEFT ? WordLeft() : WordRight();
            else
                MoveCursor(fCaretPos + (key == vcl::VK_LEFT ? -1 : 1));
        }
        consumed();
        return;
    case vcl::VK_UP:
    case vcl::VK_DOWN: {
        const bool up = key == vcl::VK_UP;
        if (panel) {
            if (alt) {
                ReplaceValue(true, true);
                if (!up)
                    consumed();
            } else {
                forward();
                // After the list has moved, the text is selected whole, so that the next typed
                // character replaces it.
                SelectAll(true);
                consumed();
            }
            return;
        }
        if (alt && edit) {
            if (edit->DropDownStyle != dsNone) {
                DropDown(fOwner, {});
                consumed();
            }
            return;
        }
        if (IsDate()) {
            StepDate(up ? 1 : -1);
            consumed();
        }
        return;
    }
    case vcl::VK_INSERT: {
        fOverwrite = !fOverwrite;
        const int caret = fCaretPos;
        // Going to the start and back makes MoveCursor rebuild the selection for the new mode: one
        // highlighted character when overwriting, none when inserting. A single call with the
        // unchanged position could return early.
        MoveCursor(0);
        MoveCursor(caret);
        Refresh();
        consumed();
        return;
    }
    case vcl::VK_DELETE:
        if (SelLength() > 0) {
            // Ctrl+Delete cuts: the text goes to the clipboard before it is deleted. Passwords are
            // deleted without being copied.
            if (ctrl && !(edit && edit->DataType == dtPassword))
                vcl::Clipboard().SetAsText(SelectedText());
        } else {
            fSelStart = fCaretPos;
            fSelStop = fCaretPos + 1;
        }
        if (SelLength() > 0)
            InsertText(QString());
        consumed();
        return;
    case vcl::VK_F4:
        if (panel) {
            CloseUp();
            consumed();
        } else if (edit && edit->DropDownStyle != dsNone) {
            DropDown(fOwner, {});
            consumed();
        }
        return;
    default:
        break;
    }
    if (!ctrl)
        return;
    switch (key) {
    case 'A':
        SelectAll(true);
        consumed();
        break;
    case 'C':
        Copy(false);
        consumed();
        break;
    case 'X':
        Copy(true);
        consumed();
        break;
    case 'V':
        // When the clipboard holds no text the key is left for the host.
        if (vcl::Clipboard().HasFormat(vcl::CF_TEXT)) {
            Paste();
            consumed();
        }
        break;
    case 'Z':
        Undo();
        consumed();
        break;
    default:
        break;
    }
}

void TAtomEditor::WordLeft()
{
    const QString text = Text();
    if (!fOwner || text.isEmpty() || fCaretPos <= 0)
        return;
    // Skips the spaces before the caret, then the word before them. In "one two" it goes from 7 to
    // 4 and from there to 0.
    int i = std::min(fCaretPos, int(text.size())) - 1;
    while (i > 0 && text.at(i - 1) == u' ')
        --i;
    while (i > 0 && text.at(i - 1) != u' ')
        --i;
    MoveCursor(i);
}

void TAtomEditor::WordRight()
{
    const QString text = Text();
    const int n = std::min(TextLength(), int(text.size()));
    if (!fOwner || text.isEmpty())
        return;
    // Here a is one ahead of the position it tests. In "one two three" it passes the first word
    // and the space and stops at 5, and taking one off gives 4, the start of "two". From the last
    // word it runs to the end of the text.
    int a = fCaretPos + 1;
    while (a < n && text.at(a - 1) != u' ')
        ++a;
    while (a < n && text.at(a - 1).unicode() <= 32)
        ++a;
    if (a < n)
        --a;
    MoveCursor(std::min(a, n));
}

// --- dates

void TAtomEditor::SetDateMask(const QString &mask)
{
    fDateParts.clear();
    int i = 0;
    const int n = int(mask.size());
    while (i < n) {
        const QChar c = mask.at(i).toLower();
        if (c == u'd' || c == u'm' || c == u'y') {
            int j = i;
            while (j < n && mask.at(j).toLower() == c)
                ++j;
            // Starts count from 1. The mask dd/mm/yyyy gives a day at 1, a month at 4 and a year
            // at 7 with lengths 2, 2 and 4, and separators at 3 and 6. The last separator found
            // becomes fDateSeparator.
            fDateParts.push_back({c == u'd' ? dpDay : c == u'm' ? dpMonth : dpYear, i + 1, j - i});
            i = j;
        } else {
            if (IsDateSeparatorKey(c)) {
                fDateParts.push_back({dpSeparator, i + 1, 1});
                fDateSeparator = c;
            }
            ++i;
        }
    }
}

TAtomEditor::TDatePartItem TAtomEditor::FindDatePart(int index)
{
    for (const TDatePartItem &part : fDateParts)
        if (index >= part.Start && index <= part.Start + part.Len - 1) {
            TDatePartItem found = part;
            // Offset counts from 0 within the part: with dd/mm/yyyy, index 5 is the month with
            // offset 1. The copy leaves the stored parts unchanged.
            found.Offset = index - part.Start;
            found.Found = true;
            return found;
        }
    return {};
}

int TAtomEditor::DatePartValue(TDatePart part)
{
    for (const TDatePartItem &item : fDateParts)
        if (item.Part == part)
            return ParseIntLoose(Text().mid(item.Start - 1, item.Len).trimmed());
    // A part missing from the mask gives 0, and no valid date has a month or day of 0.
    return 0;
}

void TAtomEditor::WriteDatePart(TDatePart part, int value)
{
    for (const TDatePartItem &item : fDateParts)
        if (item.Part == part) {
            // Pads with zeros and keeps the last digits that fit: 7 in a two-digit part gives 07,
            // and the year 2024 gives 24 there.
            const QString digits = (QStringLiteral("000") + QString::number(value)).right(item.Len);
            SetText(OverwriteChars(Text(), digits, item.Start));
            return;
        }
}

bool TAtomEditor::TryDateValue(rtl::TDateTime &value)
{
    value = 0;
    if (!IsDate())
        return false;
    int year = DatePartValue(dpYear);
    // Years of one or two digits belong to this century: 24 is read as 2024 and 99 as 2099.
    if (year < 100)
        year += 2000;
    return rtl::TryEncodeDate(year, DatePartValue(dpMonth), DatePartValue(dpDay), value);
}

rtl::TDateTime TAtomEditor::DateValue()
{
    rtl::TDateTime value = 0;
    // Zero stands for no valid date, and StepDate relies on it to begin from today.
    return TryDateValue(value) ? value : 0;
}

void TAtomEditor::SetDateValue(rtl::TDateTime d)
{
    rtl::Word year = 0, month = 0, day = 0;
    rtl::DecodeDate(d, year, month, day);
    // Each part is a text change of its own, so the host can be notified up to three times and see
    // mixed dates in between. From 31/12/2024 to 01/01/2025 it passes 31/12/2025 and 31/01/2025.
    WriteDatePart(dpYear, year);
    WriteDatePart(dpMonth, month);
    WriteDatePart(dpDay, day);
}
