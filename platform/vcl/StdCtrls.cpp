/*
 * Implements labels, check boxes, radio buttons, edits, memos, group boxes, list boxes, combo
 * boxes and push buttons, all painted through their own canvas. Setters store a value and repaint
 * only if it changed; text, font and focus changes arrive as messages in Dispatch, which brings
 * dependent state back in line. Edits and memos share caret, selection and undo code and differ
 * mainly in LayoutLines, whose rows serve painting, scrolling and hit-testing alike. A combo box
 * combines a list and an edit field, but keeps the focus itself and forwards the keys.
 */
#include "platform/vcl/StdCtrls.h"

#include "platform/vcl/Canvas.h"
#include "platform/vcl/ControlHelpers_p.h"
#include "platform/vcl/DC.h"
#include "platform/vcl/DrawText.h"
#include "platform/vcl/Caret.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Keyboard.h"
#include "platform/vcl/Forms.h"

#include <QRegularExpression>
#include <algorithm>
#include <utility>

namespace vcl {

using namespace detail;

// Vertical alignment needs DT_SINGLELINE, so the layout has no effect on wrapped text, and a label
// laid out at the top keeps its line breaks. Centred both ways, without wrapping and with
// accelerators shown, the result is DT_CENTER, DT_SINGLELINE, DT_VCENTER and DT_EXPANDTABS.
unsigned AlignmentFlags(TAlignment alignment, TTextLayout layout, bool wordWrap, bool showAccelChar)
{
    unsigned f = alignment == taRightJustify ? DT_RIGHT : alignment == taCenter ? DT_CENTER : DT_LEFT;
    if (wordWrap)
        f |= DT_WORDBREAK;
    else if (layout != tlTop)
        f |= DT_SINGLELINE | (layout == tlCenter ? DT_VCENTER : DT_BOTTOM);
    if (!showAccelChar)
        f |= DT_NOPREFIX;
    return f | DT_EXPANDTABS;
}

// --- labels

TCustomLabel::TCustomLabel(rtl::TComponent *owner) : TGraphicControl(owner)
{
    SetControlStyle(ControlStyle() | csReplicatable);
    SetBounds(0, 0, 65, 17);
    SetAutoSize(true);
    // a label shows its parent's colour unless given its own
    SetParentColor(true);
}

// Builds a setter that does nothing for an unchanged value, as Store tells whether the field
// changed. The size is fitted before the repaint, because these properties can change the room the
// text needs.
#define ZEL_SETTER(Class, Name, Type, field)                                                                 \
    void Class::Set##Name(Type v)                                                                            \
    {                                                                                                        \
        if (!Store(field, v))                                                                                \
            return;                                                                                          \
        AdjustSize();                                                                                        \
        Invalidate();                                                                                        \
    }

ZEL_SETTER(TCustomLabel, Alignment, TAlignment, fAlignment)
ZEL_SETTER(TCustomLabel, Layout, TTextLayout, fLayout)
ZEL_SETTER(TCustomLabel, WordWrap, bool, fWordWrap)
ZEL_SETTER(TCustomLabel, Transparent, bool, fTransparent)
ZEL_SETTER(TCustomLabel, ShowAccelChar, bool, fShowAccelChar)

void TCustomLabel::Dispatch(TMessage &message)
{
    switch (message.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
        AdjustSize();
        Invalidate();
        break;
    case CM_DIALOGCHAR:
        // the accelerator moves the focus to the labelled control
        if (fFocusControl && fShowAccelChar && Enabled() && IsAccel(QChar(char16_t(message.WParam)), Caption()) &&
            fFocusControl->CanFocus()) {
            // The result of 1 reports the character as used, and the early return keeps it from
            // the inherited handler. A label without a focus control, or whose control cannot take
            // the focus, lets the character pass on.
            fFocusControl->SetFocus();
            message.Result = 1;
            return;
        }
        break;
    default:
        break;
    }
    TGraphicControl::Dispatch(message);
}

// AdjustSize does nothing while csLoading is set, so the changes made during loading are settled
// here with a single fit, after the inherited call.
void TCustomLabel::Loaded()
{
    TGraphicControl::Loaded();
    AdjustSize();
}

// DT_CALCRECT makes TextRect write the measured size into r instead of drawing. A wrapped label
// passes its present width as the limit; otherwise the width starts at 0 and comes from the text.
// Alignment is left out because it does not affect the size.
TRect TCustomLabel::TextBounds()
{
    TRect r = Rect(0, 0, fWordWrap ? Width() : 0, 0);
    Canvas().SetFont(Font());
    QString text = Caption();
    if (text.isEmpty())
        text = QStringLiteral(" "); // an empty caption keeps one line's height
    Canvas().TextRect(r, text, AlignmentFlags(taLeftJustify, tlTop, fWordWrap, fShowAccelChar) | DT_CALCRECT);
    return r;
}

// A wrapped label keeps its width and grows in height only; an unwrapped one takes both from the
// text.
bool TCustomLabel::CanAutoSize(int &newWidth, int &newHeight)
{
    const TRect r = TextBounds();
    if (!fWordWrap)
        newWidth = r.Width();
    newHeight = r.Height();
    return true;
}

void TCustomLabel::AdjustSize()
{
    if (!AutoSize() || HasState(rtl::csLoading))
        return;
    int w = Width(), h = Height();
    if (!CanAutoSize(w, h))
        return;
    // Keeps the edge or centre that the text is aligned to in place. For a label at 100 that
    // shrinks from 65 to 45 wide, right alignment moves it to 120, so the right edge stays at 165,
    // and centring moves it to 110.
    int left = Left();
    if (fAlignment == taRightJustify)
        left += Width() - w;
    else if (fAlignment == taCenter)
        left += (Width() - w) / 2;
    SetBounds(left, Top(), w, h);
}

void TCustomLabel::Paint()
{
    TCanvas &c = Canvas();
    const TRect all = ClientRect();
    if (!fTransparent) {
        FillSolid(c, all, Color());
    }
    // A clear brush stops the text from painting a background of its own, which would show on a
    // transparent label.
    c.Brush().SetStyle(bsClear);
    c.SetFont(Font());
    c.Font().SetColor(PaintedTextColor(*this));
    TRect r = all;
    c.TextRect(r, Caption(), AlignmentFlags(fAlignment, fLayout, fWordWrap, fShowAccelChar));
}

// --- check boxes and radio buttons

TButtonControl::TButtonControl(rtl::TComponent *owner) : TCustomControl(owner)
{
    SetBounds(0, 0, 97, 17);
    SetTabStop(true);
    // no click events of the layer: the toggle raises Click itself
    SetControlStyle(TControlStyle(csCaptureMouse | csSetCaption | csDoubleClicks));
    SetParentColor(true);
}

// The focus is taken before the inherited call, so handlers run from there already see this
// control focused.
void TButtonControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft && CanFocus() && !Focused())
        SetFocus();
    TCustomControl::MouseDown(button, shift, x, y);
}

// The toggle waits for the release and requires it inside the control, so a press can be abandoned
// by dragging the mouse away.
void TButtonControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    if (button == mbLeft && Enabled() && ClientRect().Contains({x, y}))
        Toggle();
}

void TButtonControl::SetWordWrap(bool v)
{
    StoreAndRepaint(*this, fWordWrap, v);
}

void TButtonControl::SetAlignment(TAlignment v)
{
    StoreAndRepaint(*this, fAlignment, v);
}

// The box is 13 pixels at 96 pixels per inch and scales with the screen: 26 at 192.
int TButtonControl::BoxSize() const
{
    return MulDiv(13, CurrentPPI(), 96);
}

void TButtonControl::Dispatch(TMessage &message)
{
    switch (message.Msg) {
    case WM_GETDLGCODE:
        // Radio buttons are recognised by their type here, so the two kinds of button can share
        // this handler.
        message.Result = DLGC_BUTTON | (dynamic_cast<TRadioButton *>(this) ? DLGC_RADIOBUTTON : 0);
        return;
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
    case CM_ENABLEDCHANGED:
        Invalidate();
        break;
    case CM_DIALOGCHAR:
        if (Enabled() && IsAccel(QChar(char16_t(message.WParam)), Caption()) && CanFocus()) {
            SetFocus();
            Toggle();
            message.Result = 1;
            return;
        }
        break;
    default:
        break;
    }
    TCustomControl::Dispatch(message);
}

// The inherited call comes first, so a handler may replace or clear the key. A space that gets
// this far toggles the control and is then cleared to mark it as used.
void TButtonControl::KeyPress(QChar &key)
{
    TCustomControl::KeyPress(key);
    if (key == u' ') {
        Toggle();
        key = QChar();
    }
}

void TButtonControl::Paint()
{
    TCanvas &c = Canvas();
    const TRect all = ClientRect();
    FillSolid(c, all, Color());
    const int box = BoxSize();
    const int gap = MulDiv(4, CurrentPPI(), 96);
    // The alignment describes the text, not the box: taLeftJustify puts the text on the left and
    // the box at the right edge, and any other value puts the box on the left. In a client area 97
    // wide at 96 pixels per inch, the right-hand box starts at 84 and the text ends at 80.
    const bool boxLeft = fAlignment != taLeftJustify;
    // With wrapping the box stays beside the first line; without it the box is centred, at y = 2
    // for a height of 17.
    TRect boxRect = Bounds(boxLeft ? 0 : all.Right - box, fWordWrap ? 1 : (all.Height() - box) / 2, box, box);
    PaintBox(c, boxRect);
    TRect text = all;
    if (boxLeft)
        text.Left = box + gap;
    else
        text.Right = all.Right - box - gap;
    c.Brush().SetStyle(bsClear);
    c.SetFont(Font());
    c.Font().SetColor(PaintedTextColor(*this));
    c.TextRect(text, Caption(), fWordWrap ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER);
}

TCustomCheckBox::TCustomCheckBox(rtl::TComponent *owner) : TButtonControl(owner) {}

// A change made by code raises Click just as a user's toggle does, except while the form is
// loading. Setting the state it already has raises nothing.
void TCustomCheckBox::SetState(TCheckBoxState state)
{
    if (!Store(fState, state))
        return;
    Invalidate();
    if (!HasState(rtl::csLoading))
        Click();
}

void TCustomCheckBox::Click()
{
    // a handler that sets Checked again must not loop
    if (fInClick)
        return;
    // Only the nested event is dropped: a state set from inside the handler is still stored and
    // painted. The flag is put back when the handler throws as well, since the box would otherwise
    // stay silent from then on.
    fInClick = true;
    try {
        TButtonControl::Click();
    } catch (...) {
        fInClick = false;
        throw;
    }
    fInClick = false;
}

// With AllowGrayed the order is unchecked, grayed, checked and back to unchecked. Without it the
// grayed step is skipped, but a grayed state set by code still moves on to checked.
void TCustomCheckBox::Toggle()
{
    switch (fState) {
    case cbUnchecked: SetState(fAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
    }
}

void TCustomCheckBox::PaintBox(TCanvas &c, const TRect &r)
{
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(IsEnabledChain() ? clWindow : clBtnFace);
    c.Pen().SetStyle(psSolid);
    c.Pen().SetColor(clWindowText);
    c.Pen().SetWidth(1);
    c.Rectangle(r);
    if (fState == cbGrayed) {
        c.Brush().SetColor(clGrayText);
        c.FillRect(Rect(r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 3));
    } else if (fState == cbChecked) {
        // The stroke grows with the box: 13 / 7 gives 1 pixel and 26 / 7 gives 3. The width is set
        // back afterwards because the pen belongs to the canvas and keeps its settings.
        c.Pen().SetWidth(std::max(1, r.Width() / 7));
        DrawCheckMark(c, r);
        c.Pen().SetWidth(1);
    }
}

TRadioButton::TRadioButton(rtl::TComponent *owner) : TButtonControl(owner) {}

// The group is formed by the radio buttons that share a parent. Clearing the others calls this
// same setter with false, which returns before the loop, so the recursion goes one level deep. The
// buttons being cleared raise no Click; the newly checked one does so last, when the group is
// already consistent.
void TRadioButton::SetChecked(bool v)
{
    if (!Store(fChecked, v))
        return;
    Invalidate();
    if (!v)
        return;
    if (TWinControl *parent = Parent())
        for (int i = 0; i < parent->ControlCount(); ++i)
            if (auto *other = dynamic_cast<TRadioButton *>(parent->Controls(i)); other && other != this)
                other->SetChecked(false);
    if (!HasState(rtl::csLoading))
        Click();
}

// A click on a button that is already checked changes nothing; only checking another one clears
// it.
void TRadioButton::Toggle()
{
    if (!fChecked)
        SetChecked(true);
}

void TRadioButton::PaintBox(TCanvas &c, const TRect &r)
{
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(IsEnabledChain() ? clWindow : clBtnFace);
    c.Pen().SetStyle(psSolid);
    c.Pen().SetColor(clWindowText);
    c.Ellipse(r);
    if (fChecked) {
        c.Brush().SetColor(clWindowText);
        // For a 13-pixel box the inset is 4, which leaves a dot 5 pixels across.
        const int inset = r.Width() / 4 + 1;
        c.Ellipse(Rect(r.Left + inset, r.Top + inset, r.Right - inset, r.Bottom - inset));
    }
}

// --- edits

TCustomEdit::TCustomEdit(rtl::TComponent *owner) : TCustomControl(owner)
{
    SetBounds(0, 0, 121, 21);
    SetTabStop(true);
    SetColor(clWindow);
    SetCursor(crIBeam);
    SetControlStyle(TControlStyle(csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks | csFixedHeight));
}

void TCustomEdit::SetReadOnly(bool v)
{
    StoreAndRepaint(*this, fReadOnly, v);
}

void TCustomEdit::SetHideSelection(bool v)
{
    StoreAndRepaint(*this, fHideSelection, v);
}

void TCustomEdit::SetCharCase(TEditCharCase v)
{
    if (!Store(fCharCase, v))
        return;
    // Converts the text already present. Texts that arrive later are converted in Insert or in the
    // CM_TEXTCHANGED handler.
    SetText(ApplyCase(Text()));
}

void TCustomEdit::SetPasswordChar(QChar c)
{
    if (!Store(fPasswordChar, c))
        return;
    // Masked and plain characters differ in width, so the scroll position has to be worked out
    // again.
    ScrollCaret();
    Invalidate();
}

void TCustomEdit::SetTextHint(const QString &v)
{
    StoreAndRepaint(*this, fTextHint, v);
}

void TCustomEdit::SetBorderStyle(TBorderStyle v)
{
    StoreAndRepaint(*this, fBorderStyle, v);
}

// The common way to move the caret. fAnchor is the fixed end of the selection and fCaret the
// moving end; without extend both coincide and nothing is selected. Positions are clamped, which
// lets callers pass fCaret - 1 or fCaret + 1 unchecked. A move also ends the typing run, so the
// next typed character starts a new undo step.
void TCustomEdit::MoveCaret(int pos, bool extend, bool scroll)
{
    fCaret = std::clamp(pos, 0, int(Text().size()));
    if (!extend)
        fAnchor = fCaret;
    fTypingRun = false;
    if (scroll)
        ScrollCaret();
    else
        UpdateCaret();
    Invalidate();
}

void TCustomEdit::SetSelStart(int v)
{
    MoveCaret(v, false, false);
}

void TCustomEdit::SetSelLength(int v)
{
    // SelStart depends on both ends of the selection, so it is read before either of them changes.
    // The length is cut to the text: with 10 characters and a start of 7, a length of 5 selects 3.
    // The view does not scroll.
    const int start = SelStart();
    fAnchor = start;
    fCaret = start + std::clamp(v, 0, int(Text().size()) - start);
    UpdateCaret();
    Invalidate();
}

// Replaces the selection and leaves the caret behind the inserted text with nothing selected. User
// edits reach it through UserReplace, which first records the undo state.
void TCustomEdit::SetSelText(const QString &v)
{
    QString text = Text();
    const int start = SelStart();
    text.replace(start, SelLength(), v);
    const int caret = start + int(v.size());
    // fUserEdit tells the CM_TEXTCHANGED handler, which runs inside SetText, that this change must
    // not empty the undo buffer. The former value is restored rather than false, so nested edits
    // keep their mark.
    const bool wasUser = std::exchange(fUserEdit, true);
    SetText(text);
    fUserEdit = wasUser;
    // The text may have come out shorter than expected, for instance after a change handler has
    // set another one, so the caret is limited to what is there now.
    fCaret = fAnchor = std::min(caret, int(Text().size()));
    ScrollCaret();
    Invalidate();
}

void TCustomEdit::SelectAll()
{
    fAnchor = 0;
    fCaret = int(Text().size());
    fTypingRun = false;
    UpdateCaret();
    Invalidate();
}

// A mask has as many characters as the text, so positions in one are valid in the other. Caret
// placement and hit-testing measure this string and depend on that.
QString TCustomEdit::DisplayText() const
{
    return fPasswordChar.isNull() ? Text() : QString(Text().size(), fPasswordChar);
}

QString TCustomEdit::ApplyCase(const QString &text) const
{
    switch (fCharCase) {
    case ecUpperCase: return text.toUpper();
    case ecLowerCase: return text.toLower();
    default: return text;
    }
}

// Takes the undo snapshot only outside a typing run, which makes a run one step: after typing
// "abc" in one go, Undo removes all three letters. Callers that want a step of their own clear
// fTypingRun beforehand.
void TCustomEdit::UserReplace(const QString &text)
{
    if (!fTypingRun) {
        fUndoText = Text();
        fUndoCaret = SelStart();
        fCanUndo = true;
    }
    fModified = true;
    SetSelText(text);
}

void TCustomEdit::CopyToClipboard()
{
    // a password field never gives its text away
    if (SelLength() > 0 && fPasswordChar.isNull())
        Clipboard().SetAsText(SelText());
}

// The password test is repeated here because CopyToClipboard would silently skip the copy, and the
// text would then be deleted without having been kept anywhere.
void TCustomEdit::CutToClipboard()
{
    if (fReadOnly || !fPasswordChar.isNull() || SelLength() == 0)
        return;
    CopyToClipboard();
    UserReplace(QString());
}

void TCustomEdit::PasteFromClipboard()
{
    if (fReadOnly || !Clipboard().HasFormat(CF_TEXT))
        return;
    QString text = Clipboard().AsText();
    // The order of the replacements matters. Pairs are first reduced to a single line feed, so
    // that they do not count as two breaks; then lone carriage returns follow, and finally every
    // break becomes a pair. "a\rb\r\nc" ends up as "a\r\nb\r\nc".
    if (MultiLine()) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
        text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    } else if (const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]"))); end >= 0) {
        text.truncate(end); // one line takes the clipboard's first line
    }
    // Gives the paste an undo step of its own; Insert then applies the case rule and the length
    // limit.
    fTypingRun = false;
    Insert(text);
}

void TCustomEdit::Undo()
{
    if (!fCanUndo)
        return;
    // Text and caret are saved before SetText replaces them, as they become the next undo state.
    // fUserEdit has the same purpose as in SetSelText: without it the handler would clear
    // fCanUndo, and a second Undo could not bring the change back.
    const QString current = Text();
    const int caret = SelStart();
    const bool wasUser = std::exchange(fUserEdit, true);
    SetText(fUndoText);
    fUserEdit = wasUser;
    // undoing twice gives the change back, as the system's edit does
    fUndoText = current;
    const int restored = fUndoCaret;
    fUndoCaret = caret;
    fModified = true;
    MoveCaret(restored, false);
}

void TCustomEdit::Dispatch(TMessage &message)
{
    switch (message.Msg) {
    // Text that breaks the case rule is set again in converted form, and that nested message does
    // the remaining work, hence the early return. Converted text no longer differs, which ends the
    // recursion. The caret and anchor are then cut to the new length before anything measures with
    // them. Scrolling happens here only for text set by code; user edits scroll after they have
    // placed the caret.
    case CM_TEXTCHANGED: {
        // the window keeps its case rule for text set by code too
        if (const QString cased = ApplyCase(Text()); cased != Text()) {
            SetText(cased);
            return;
        }
        const int length = int(Text().size());
        fCaret = std::min(fCaret, length);
        fAnchor = std::min(fAnchor, length);
        if (!fUserEdit) {
            fCanUndo = false; // text set by code empties the undo buffer
            fTypingRun = false;
            ScrollCaret();
        }
        Invalidate();
        if (!HasState(rtl::csLoading))
            Change();
        break;
    }
    case CM_FONTCHANGED:
    case CM_ENABLEDCHANGED:
        Invalidate();
        break;
    // The inherited handling comes first on gaining the focus, and the caret is created
    // afterwards. On losing it the order is reversed: the caret goes first and the inherited
    // handling follows.
    case WM_SETFOCUS:
        TCustomControl::Dispatch(message);
        FocusGained();
        return;
    case WM_KILLFOCUS:
        FocusLost();
        break;
    case WM_GETDLGCODE:
        message.Result = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
        return;
    case WM_COPY: CopyToClipboard(); return;
    case WM_CUT: CutToClipboard(); return;
    case WM_PASTE: PasteFromClipboard(); return;
    case WM_CLEAR:
        if (!fReadOnly && SelLength() > 0)
            UserReplace(QString());
        return;
    case WM_UNDO:
    case EM_UNDO:
        message.Result = fCanUndo ? 1 : 0;
        Undo();
        return;
    case EM_CANUNDO: message.Result = fCanUndo ? 1 : 0; return;
    case EM_EMPTYUNDOBUFFER: fCanUndo = false; return;
    case EM_GETSEL:
        // The start goes into the low word and the end into the high word: a selection from 2 to 5
        // returns 0x00050002.
        message.Result = LRESULT(DWORD(SelStart()) | (DWORD(SelStart() + SelLength()) << 16));
        return;
    // A negative start drops the selection and leaves the caret where it is; a negative end stands
    // for the end of the text, so 0 and -1 select everything. The caret goes to the end position
    // even if that lies before the start. The view does not follow, which is left to
    // EM_SCROLLCARET.
    case EM_SETSEL: {
        const int length = int(Text().size());
        const int start = int(message.WParam), end = int(message.LParam);
        if (start < 0) {
            MoveCaret(fCaret, false, false);
            return;
        }
        fAnchor = std::clamp(start, 0, length);
        fCaret = end < 0 ? length : std::clamp(end, 0, length);
        fTypingRun = false;
        UpdateCaret();
        Invalidate();
        return;
    }
    case EM_SCROLLCARET:
        ScrollCaret();
        Invalidate();
        message.Result = 1;
        return;
    case EM_GETRECT:
        if (message.LParam)
            *reinterpret_cast<TRect *>(message.LParam) = FormattingRect();
        return;
    // A null rectangle returns to the area computed by TextArea. The two messages differ only in
    // that EM_SETRECTNP does not ask for a repaint.
    case EM_SETRECT:
    case EM_SETRECTNP:
        fHasFormatRect = message.LParam != 0;
        if (fHasFormatRect)
            fFormatRect = *reinterpret_cast<const TRect *>(message.LParam);
        ScrollCaret();
        if (message.Msg == EM_SETRECT)
            Invalidate();
        return;
    case EM_LIMITTEXT: SetMaxLength(int(message.WParam)); return;
    case EM_SETREADONLY:
        SetReadOnly(message.WParam != 0);
        message.Result = 1;
        return;
    case EM_SETPASSWORDCHAR: SetPasswordChar(QChar(char16_t(message.WParam))); return;
    case EM_GETMODIFY: message.Result = fModified ? 1 : 0; return;
    case EM_SETMODIFY: fModified = message.WParam != 0; return;
    case EM_GETFIRSTVISIBLELINE: message.Result = fTopLine; return;
    case EM_LINEFROMCHAR: {
        // A negative position, usually -1, asks for the line that holds the caret.
        const int pos = int(message.WParam) < 0 ? fCaret : int(message.WParam);
        message.Result = LineOfPos(LayoutLines(), pos);
        return;
    }
    default:
        break;
    }
    TCustomControl::Dispatch(message);
}

// fOwnsCaret has to be set before UpdateCaret, which ignores the call otherwise, and the caret is
// shown only once it stands in the right place. Without a window handle, or if CreateCaret fails,
// the edit simply has no caret.
void TCustomEdit::FocusGained()
{
    if (HandleAllocated() && CreateCaret(Handle(), 0, MulDiv(1, CurrentPPI(), 96), LineHeight())) {
        fOwnsCaret = true;
        UpdateCaret();
        ShowCaret(Handle());
    }
    Invalidate();
}

// The caret is destroyed only if it still belongs to this window, because the control that takes
// the focus may already have created its own. A mouse selection in progress ends too, as the
// release may go elsewhere.
void TCustomEdit::FocusLost()
{
    if (fOwnsCaret) {
        fOwnsCaret = false;
        if (CaretWindow() == HandleIfAllocated())
            DestroyCaret();
    }
    fMouseSelecting = false;
    Invalidate();
}

void TCustomEdit::Change()
{
    if (OnChange)
        OnChange(this);
}

// GetKeyState is negative while the button is held, which tells a click from entry by keyboard. A
// memo is left out and keeps its caret and selection.
void TCustomEdit::DoEnter()
{
    // entering by the keyboard selects the whole field; a click places the caret
    if (fAutoSelect && !MultiLine() && GetKeyState(VK_LBUTTON) >= 0)
        SelectAll();
    TCustomControl::DoEnter();
}

void TCustomEdit::Insert(const QString &typed)
{
    if (fReadOnly)
        return;
    QString s = ApplyCase(typed);
    if (fMaxLength > 0) {
        // The selection counts as free room because it is about to be replaced. With a limit of
        // 10, a full field and 3 characters selected, 3 more fit. A limit of 0 means no limit.
        const int room = fMaxLength - (int(Text().size()) - SelLength());
        if (room <= 0)
            return;
        s.truncate(room);
    }
    // Without this test an empty insertion with nothing selected would still overwrite the undo
    // state. With a selection, an empty text goes through and deletes it.
    if (s.isEmpty() && SelLength() == 0)
        return;
    UserReplace(s);
}

namespace {

bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// The start of the word before `pos` (Ctrl+Left) or after it (Ctrl+Right).
int WordBoundary(const QString &text, int pos, bool forward)
{
    // In "foo bar", going forward from 1 skips the rest of the word and then the space, and stops
    // at 4. Going back from 4 skips the space and then the word, and stops at 0.
    const int n = int(text.size());
    if (forward) {
        while (pos < n && IsWordChar(text[pos]))
            ++pos;
        while (pos < n && !IsWordChar(text[pos]))
            ++pos;
        return pos;
    }
    while (pos > 0 && !IsWordChar(text[pos - 1]))
        --pos;
    while (pos > 0 && IsWordChar(text[pos - 1]))
        --pos;
    return pos;
}

} // namespace

// A handler run by the inherited call may set the key to 0, which falls to the default case and
// does nothing. Keys used here are cleared at the end; those not used return early and stay as
// they are.
void TCustomEdit::KeyDown(WORD &key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    const int length = int(Text().size());
    const bool extend = shift & ssShift;
    const bool ctrl = shift & ssCtrl;
    const QList<TTextLine> lines = LayoutLines();
    const TTextLine line = lines.value(LineOfPos(lines, fCaret));
    switch (key) {
    case VK_LEFT:
        // Without Shift or Ctrl, an arrow key collapses a selection to the edge it points to
        // instead of moving the caret by one.
        if (!extend && SelLength() > 0 && !ctrl)
            MoveCaret(SelStart(), false);
        else
            MoveCaret(ctrl ? WordBoundary(Text(), fCaret, false) : fCaret - 1, extend);
        break;
    case VK_RIGHT:
        if (!extend && SelLength() > 0 && !ctrl)
            MoveCaret(SelStart() + SelLength(), false);
        else
            MoveCaret(ctrl ? WordBoundary(Text(), fCaret, true) : fCaret + 1, extend);
        break;
    // In a single-line edit Home and End span the whole text; in a memo they stay within the
    // caret's row unless Ctrl is held.
    case VK_HOME: MoveCaret(ctrl || !MultiLine() ? 0 : line.start, extend); break;
    case VK_END: MoveCaret(ctrl || !MultiLine() ? length : line.start + line.length, extend); break;
    case VK_DELETE:
        if (extend) {
            CutToClipboard();
            break;
        }
        if (fReadOnly)
            break;
        if (SelLength() == 0 && fCaret < length) {
            int end = ctrl ? WordBoundary(Text(), fCaret, true) : fCaret + 1;
            // A CR LF pair goes as a whole, so that no half of a line break is left behind.
            // Deleting works by selecting the range first: the anchor is put at its end and the
            // selection is then replaced with nothing.
            if (Text().mid(fCaret, 2) == QStringLiteral("\r\n"))
                end = std::max(end, fCaret + 2);
            fAnchor = end;
        }
        // Each deletion becomes an undo step of its own.
        fTypingRun = false;
        if (SelLength() > 0)
            UserReplace(QString());
        break;
    case VK_INSERT:
        if (ctrl)
            CopyToClipboard();
        else if (extend)
            Perform(WM_PASTE);
        else
            return;
        break;
    default: return;
    }
    key = 0;
}

void TCustomEdit::KeyPress(QChar &key)
{
    TCustomControl::KeyPress(key);
    EditChar(key);
}

// Ctrl with a letter arrives as that letter's number in the alphabet, so 1 is Ctrl+A and 26 is
// Ctrl+Z. Commands that were carried out clear the key.
void TCustomEdit::EditChar(QChar &key)
{
    if (key.isNull())
        return;
    switch (key.unicode()) {
    case 1: SelectAll(); break;              // Ctrl+A
    case 3: CopyToClipboard(); break;        // Ctrl+C
    case 22: Perform(WM_PASTE); break;       // Ctrl+V
    case 24: CutToClipboard(); break;        // Ctrl+X
    case 26: Undo(); break;                  // Ctrl+Z
    case 8:
        if (fReadOnly)
            return;
        if (SelLength() == 0 && fCaret > 0) {
            // Backspace selects the character before the caret, or both halves of a CR LF pair,
            // and then deletes the selection. With the caret at 1, mid starts at -1 and yields at
            // most one character, so the pair test fails as it should.
            fAnchor = fCaret - (Text().mid(fCaret - 2, 2) == QStringLiteral("\r\n") ? 2 : 1);
            fTypingRun = false;
        }
        if (SelLength() > 0)
            UserReplace(QString());
        break;
    default:
        if (key.unicode() >= 32) {
            // Typing over a selection starts a new undo step, so that Undo can bring the replaced
            // text back on its own.
            const bool run = fTypingRun && SelLength() == 0;
            fTypingRun = run;
            Insert(QString(key));
            fTypingRun = true; // the next typed character joins this undo step
            return;
        }
        return;
    }
    key = QChar();
}

void TCustomEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    if (CanFocus() && !Focused())
        SetFocus();
    // Found only after the focus has been taken, so the caret placed below is not disturbed by
    // what entering the control does to the selection.
    const int pos = PosAtPoint({x, y});
    if (shift & ssDouble) {
        // a double click takes the word under the mouse
        const QString text = Text();
        // Both ends grow outwards from the click. In "foo bar" a double click at position 5 gives
        // 4 and 7. The anchor is placed first, and MoveCaret with extend leaves it there.
        int a = pos, b = pos;
        while (a > 0 && IsWordChar(text[a - 1]))
            --a;
        while (b < text.size() && IsWordChar(text[b]))
            ++b;
        fAnchor = a;
        MoveCaret(b, true);
        fMouseSelecting = false;
        return;
    }
    MoveCaret(pos, shift & ssShift);
    fMouseSelecting = true;
}

// The button state is tested as well as the flag, so moves without the button pressed do not
// stretch the selection.
void TCustomEdit::MouseMove(TShiftState shift, int x, int y)
{
    TCustomControl::MouseMove(shift, x, y);
    if (fMouseSelecting && (shift & ssLeft))
        MoveCaret(PosAtPoint({x, y}), true);
}

void TCustomEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft)
        fMouseSelecting = false;
    TCustomControl::MouseUp(button, shift, x, y);
}

// With a border, a client area of 121 by 21 leaves the rectangle from (3, 2) to (118, 19): 2
// pixels for the border on each side and one more to the left and right.
TRect TCustomEdit::TextArea() const
{
    TRect r = ClientRect();
    const int inset = fBorderStyle == bsSingleBorder ? 2 : 0;
    return Rect(r.Left + inset + 1, r.Top + inset, r.Right - inset - 1, r.Bottom - inset);
}

TRect TCustomEdit::FormattingRect() const
{
    return fHasFormatRect ? fFormatRect : TextArea();
}

// The sample has an ascender and a descender. The result is at least 1 because callers divide by
// it.
int TCustomEdit::LineHeight()
{
    Canvas().SetFont(Font());
    return std::max(1, Canvas().TextHeight(QStringLiteral("Ag")));
}

// An edit is one row over the whole text, and the memo overrides this. An implementation has to
// return at least one row, since PosAtPoint clamps its index to the range from 0 to the last row.
QList<TCustomEdit::TTextLine> TCustomEdit::LayoutLines()
{
    return {TTextLine{0, int(Text().size())}};
}

// Returns the last row that starts at or before the position, which relies on rows sorted by
// start. A position where a row wraps therefore belongs to the row below.
int TCustomEdit::LineOfPos(const QList<TTextLine> &lines, int pos) const
{
    int line = 0;
    for (int i = 1; i < lines.size(); ++i)
        if (lines[i].start <= pos)
            line = i;
    return line;
}

int TCustomEdit::PosAtPoint(TPoint p)
{
    const QList<TTextLine> lines = LayoutLines();
    const TRect r = FormattingRect();
    int index = 0;
    if (MultiLine()) {
        const int lh = LineHeight();
        const int dy = p.Y - r.Top;
        // Points above the text must round away from zero, which plain division does not do. With
        // 16-pixel rows, dy = -1 gives row -1 and dy = -17 gives row -2, so dragging above the top
        // reaches earlier rows.
        index = std::clamp(fTopLine + (dy < 0 ? -1 - (-dy - 1) / lh : dy / lh), 0, int(lines.size()) - 1);
    }
    const TTextLine line = lines.value(index);
    const QString shown = DisplayText().mid(line.start, line.length);
    Canvas().SetFont(Font());
    // Must use the same scroll and alignment shift as PointOfPos, or clicks would land beside the
    // characters drawn.
    const int origin = r.Left - (MultiLine() ? 0 : fScrollX - AlignShift(shown, r));
    int best = 0, bestDistance = std::abs(origin - p.X);
    // Compares the distance to the edge after each character and keeps the nearest. With edges at
    // 0, 8 and 16, a click at 5 gives position 1. On equal distance the earlier edge stays.
    for (int i = 1; i <= shown.size(); ++i) {
        const int d = std::abs(origin + Canvas().TextWidth(shown.left(i)) - p.X);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return line.start + best;
}

// The counterpart of PosAtPoint: the top left corner of the caret at a position. The clamp keeps a
// position inside a line break at the end of its row. A single line is centred in the height, a
// memo counts rows from fTopLine.
TPoint TCustomEdit::PointOfPos(int pos)
{
    const QList<TTextLine> lines = LayoutLines();
    const int index = LineOfPos(lines, pos);
    const TTextLine line = lines.value(index);
    const TRect r = FormattingRect();
    const int lh = LineHeight();
    Canvas().SetFont(Font());
    const int x = Canvas().TextWidth(DisplayText().mid(line.start, std::clamp(pos - line.start, 0, line.length)));
    if (MultiLine())
        return {r.Left + x, r.Top + (index - fTopLine) * lh};
    return {r.Left + x - fScrollX + AlignShift(DisplayText(), r), r.Top + (r.Height() - lh) / 2};
}

// One pixel is kept free for the caret at the right edge. With a width of 100 and a text of 39
// there are 60 pixels to spare: 60 for right alignment, 30 for centring. Text that fills the width
// gets no shift and scrolls instead.
int TCustomEdit::AlignShift(const QString &shown, const TRect &r)
{
    const TAlignment alignment = TextAlignment();
    if (alignment == taLeftJustify)
        return 0;
    Canvas().SetFont(Font());
    const int room = r.Width() - 1 - Canvas().TextWidth(shown);
    if (room <= 0)
        return 0;
    return alignment == taRightJustify ? room : room / 2;
}

void TCustomEdit::ScrollCaret()
{
    const TRect r = FormattingRect();
    if (MultiLine()) {
        // Moves the view just far enough: with 5 visible rows from row 0, a caret in row 7 makes
        // row 3 the first. The final clamp also draws the view back when the text has become
        // shorter.
        const int visible = std::max(1, r.Height() / LineHeight());
        const QList<TTextLine> lines = LayoutLines();
        const int line = LineOfPos(lines, fCaret);
        if (line < fTopLine)
            fTopLine = line;
        else if (line >= fTopLine + visible)
            fTopLine = line - visible + 1;
        fTopLine = std::clamp(fTopLine, 0, std::max(0, int(lines.size()) - visible));
    } else {
        Canvas().SetFont(Font());
        const QString shown = DisplayText();
        const int caretX = Canvas().TextWidth(shown.left(fCaret));
        const int total = Canvas().TextWidth(shown);
        const int width = std::max(1, r.Width() - 1);
        // Scrolls past the caret by up to a quarter of the width, so that some of the following
        // text can be seen. With a width of 100, a caret at 130 and a text of 200, the scroll
        // becomes 55. The opposite direction leaves the same quarter before the caret.
        if (caretX - fScrollX > width)
            fScrollX = caretX - width + std::min(width / 4, total - caretX);
        if (caretX < fScrollX)
            fScrollX = std::max(0, caretX - width / 4);
        // no empty room past the end while the text could fill it
        fScrollX = std::clamp(fScrollX, 0, std::max(0, std::max(total - width, caretX - width)));
    }
    UpdateCaret();
}

// The system has one caret, so it is moved only while this window still holds it.
void TCustomEdit::UpdateCaret()
{
    if (!fOwnsCaret || CaretWindow() != HandleIfAllocated())
        return;
    const TPoint p = PointOfPos(fCaret);
    SetCaretPos(p.X, p.Y);
}

void TCustomEdit::Paint()
{
    TCanvas &c = Canvas();
    const TRect all = ClientRect();
    FillSolid(c, all, IsEnabledChain() && !fReadOnly ? Color() : clBtnFace);
    if (fBorderStyle == bsSingleBorder) {
        c.Brush().SetColor(ShowsFocus() ? clHighlight : clBtnShadow);
        c.FrameRect(all);
    }
    PaintText(c);
}

void TCustomEdit::PaintText(TCanvas &c)
{
    const TRect area = FormattingRect();
    c.SetFont(Font());
    c.Brush().SetStyle(bsClear);
    const QString shown = DisplayText();
    // The hint gives way as soon as the edit has the focus, even while it is still empty.
    if (shown.isEmpty() && !fTextHint.isEmpty() && !ShowsFocus()) {
        if (!PaintsTextHint())
            return;
        c.Font().SetColor(clGrayText);
        TRect hint = area;
        c.TextRect(hint, fTextHint, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        return;
    }
    const QList<TTextLine> lines = LayoutLines();
    const int lh = LineHeight();
    const int selStart = SelStart(), selEnd = SelStart() + SelLength();
    const bool showSel = selEnd > selStart && (ShowsFocus() || !fHideSelection);
    const TColor textColor = PaintedTextColor(*this);
    const int first = MultiLine() ? fTopLine : 0;
    for (int i = first; i < lines.size(); ++i) {
        const TPoint origin = PointOfPos(lines[i].start);
        if (origin.Y >= area.Bottom)
            break;
        const QString row = shown.mid(lines[i].start, lines[i].length);
        c.Brush().SetStyle(bsClear);
        c.Font().SetColor(textColor);
        // The row is drawn from its scrolled origin, which may lie left of the area, and clipped
        // to the area.
        c.TextRect(area, origin.X, origin.Y, row);
        // a and b are the part of the selection that falls in this row. Where they are equal the
        // row is skipped, unless the selection runs on across its end. With "ab", an empty row and
        // "cd", a selection from 1 to 7 leaves a = b = 4 for the empty row, which is then marked
        // by the width of a space.
        const int a = std::max(selStart, lines[i].start), b = std::min(selEnd, lines[i].start + lines[i].length);
        if (!showSel || a > b || (a == b && !(selStart <= lines[i].start + lines[i].length && selEnd > lines[i].start + lines[i].length)))
            continue;
        const int x0 = origin.X + c.TextWidth(row.left(a - lines[i].start));
        // a selected line break shows as a little room after the row
        const bool breakSelected = selEnd > lines[i].start + lines[i].length && i + 1 < lines.size();
        const int x1 = origin.X + c.TextWidth(row.left(b - lines[i].start)) + (breakSelected ? c.TextWidth(QStringLiteral(" ")) : 0);
        TRect sel = Rect(std::max(x0, area.Left), std::max(origin.Y, area.Top), std::min(x1, area.Right),
                         std::min(origin.Y + lh, area.Bottom));
        if (sel.Right <= sel.Left || sel.Bottom <= sel.Top)
            continue;
        FillSolid(c, sel, clHighlight);
        c.Brush().SetStyle(bsClear);
        c.Font().SetColor(clHighlightText);
        // The whole row is drawn again in the highlight colours and clipped to the selection.
        // Drawing just the selected piece could shift its letters against the text underneath.
        c.TextRect(sel, origin.X, origin.Y, row);
    }
}

// --- group boxes

TCustomGroupBox::TCustomGroupBox(rtl::TComponent *owner) : TCustomControl(owner)
{
    SetBounds(0, 0, 185, 105);
    SetControlStyle(ControlStyle() | csAcceptsControls);
    SetColor(clBtnFace);
}

// Children start below the caption: for a caption 15 pixels high the top moves down by 17, and the
// other sides move in by 2. The height is measured with the same "0" as in Paint, so the frame and
// the children agree.
void TCustomGroupBox::AdjustClientRect(TRect &rect)
{
    TCustomControl::AdjustClientRect(rect);
    Canvas().SetFont(Font());
    const int captionHeight = Canvas().TextHeight(QStringLiteral("0"));
    rect.Top += captionHeight;
    rect.Left += 2;
    rect.Right -= 2;
    rect.Bottom -= 2;
    rect.Top += 2;
}

void TCustomGroupBox::Dispatch(TMessage &message)
{
    if (message.Msg == CM_TEXTCHANGED || message.Msg == CM_FONTCHANGED) {
        Invalidate();
        // The caption's font decides where the children may start, so they have to be laid out
        // again.
        Realign();
    }
    TCustomControl::Dispatch(message);
}

void TCustomGroupBox::Paint()
{
    TCanvas &c = Canvas();
    const TRect all = ClientRect();
    FillSolid(c, all, Color());
    c.SetFont(Font());
    const int h = c.TextHeight(QStringLiteral("0"));
    c.Brush().SetColor(clBtnShadow);
    // The frame starts at half the caption's height, so its top line would run through the middle
    // of the text. The caption is measured first and then drawn with the control's own colour as
    // background, which covers the line behind it.
    c.FrameRect(Rect(all.Left, all.Top + h / 2, all.Right, all.Bottom));
    if (Caption().isEmpty())
        return;
    TRect text = Rect(8, 0, 0, h);
    c.TextRect(text, Caption(), DT_SINGLELINE | DT_CALCRECT);
    c.Brush().SetColor(Color());
    c.Font().SetColor(PaintedTextColor(*this));
    c.TextRect(text, Caption(), DT_SINGLELINE);
}

// --- list boxes

TCustomListBox::TCustomListBox(rtl::TComponent *owner) : TCustomControl(owner)
{
    SetBounds(0, 0, 121, 97);
    SetTabStop(true);
    SetColor(clWindow);
    // Runs on each change of the items. An index past the end becomes -1, so a shortened list has
    // no selection rather than another item.
    fItems.OnChange = [this](rtl::TStrings &) {
        if (fItemIndex >= fItems.Count())
            fItemIndex = -1;
        UpdateScrollBar();
        Invalidate();
    };
}

TCustomListBox::~TCustomListBox()
{
    // Keeps a change raised while the members are destroyed from calling into a control that is
    // already partly gone. The combo box and the memo do the same.
    fItems.OnChange = nullptr;
}

void TCustomListBox::CreateParams(TCreateParams &params)
{
    TCustomControl::CreateParams(params);
    if (fBorderStyle == bsSingleBorder)
        params.ExStyle |= WS_EX_CLIENTEDGE;
}

// Before the window exists, UpdateScrollBar can only correct fTopIndex, so the scroll range is
// handed over here.
void TCustomListBox::CreateWnd()
{
    TCustomControl::CreateWnd();
    UpdateScrollBar();
}

// The border comes from an extended style that CreateParams sets, so an existing window has to be
// created anew. Without one, the next creation picks up the stored value.
void TCustomListBox::SetBorderStyle(TBorderStyle v)
{
    if (Store(fBorderStyle, v) && HandleAllocated())
        RecreateWnd();
}

void TCustomListBox::SetStyle(TListBoxStyle v)
{
    StoreAndRepaint(*this, fStyle, v);
}

// An index out of range means no selection. With 6 whole rows visible from row 0, choosing index 7
// scrolls to 2. No Click is raised here; choices by the user go through UserSelect, which does
// that.
void TCustomListBox::SetItemIndex(int index)
{
    if (index < -1 || index >= fItems.Count())
        index = -1;
    if (index >= 0) {
        // the selected row is kept in view
        if (index < fTopIndex)
            SetTopIndex(index);
        else if (index >= fTopIndex + VisibleRows())
            SetTopIndex(index - VisibleRows() + 1);
    }
    StoreAndRepaint(*this, fItemIndex, index);
}

// A stored height of 0 means automatic: 13 scaled pixels plus 2, which is 15 at 96 pixels per
// inch.
int TCustomListBox::ItemHeight() const
{
    return fItemHeight > 0 ? fItemHeight : MulDiv(13, CurrentPPI(), 96) + 2;
}

void TCustomListBox::SetItemHeight(int v)
{
    if (!Store(fItemHeight, std::max(0, v)))
        return;
    UpdateScrollBar();
    Invalidate();
}

// Counts whole rows: a client height of 97 with rows of 15 gives 6. At least one is returned, so
// paging and clamping still work in a list lower than a row.
int TCustomListBox::VisibleRows() const
{
    return std::max(1, ClientHeight() / ItemHeight());
}

void TCustomListBox::SetTopIndex(int index)
{
    // Keeps the last page full: with 20 items and 6 visible rows the highest top index is 14.
    // Scrolling code can pass any number and relies on this clamp.
    const int top = std::clamp(index, 0, std::max(0, int(fItems.Count()) - VisibleRows()));
    if (!Store(fTopIndex, top))
        return;
    UpdateScrollBar();
    Invalidate();
}

void TCustomListBox::UpdateScrollBar()
{
    fTopIndex = std::clamp(fTopIndex, 0, std::max(0, int(fItems.Count()) - VisibleRows()));
    if (!HandleAllocated())
        return;
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    // nMax is the last item's index, not the count. Together with the page size, the thumb can
    // then reach 19 - 6 + 1 = 14 for 20 items and 6 rows, the same limit as in SetTopIndex.
    info.nMax = std::max(0, int(fItems.Count()) - 1);
    info.nPage = UINT(VisibleRows());
    info.nPos = fTopIndex;
    SetScrollInfo(Handle(), SB_VERT, info, true);
}

void TCustomListBox::Resize()
{
    UpdateScrollBar();
    TCustomControl::Resize();
}

int TCustomListBox::ItemAtPos(TPoint p) const
{
    // Tested before the division, which would round a small negative height to row 0.
    if (p.Y < 0)
        return -1;
    const int row = fTopIndex + p.Y / ItemHeight();
    return row < fItems.Count() ? row : -1;
}

TRect TCustomListBox::ItemRect(int index) const
{
    const int h = ItemHeight();
    return Rect(0, (index - fTopIndex) * h, ClientWidth(), (index - fTopIndex + 1) * h);
}

// A click below the last item arrives as -1 and leaves the selection alone. Click is raised only
// for a real change, after the new index is in place.
void TCustomListBox::UserSelect(int index)
{
    if (index < 0 || index >= fItems.Count())
        return;
    const bool changed = index != fItemIndex;
    SetItemIndex(index);
    if (changed)
        Click();
}

void TCustomListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (CanFocus() && !Focused())
        SetFocus();
    // The row is chosen before the inherited call, so its handlers see the new index.
    if (button == mbLeft)
        UserSelect(ItemAtPos({x, y}));
    TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomListBox::KeyDown(WORD &key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    const int last = int(fItems.Count()) - 1;
    if (last < 0)
        return;
    int next = fItemIndex;
    switch (key) {
    case VK_DOWN: next = fItemIndex + 1; break;
    case VK_UP: next = std::max(0, fItemIndex - 1); break;
    // Paging keeps one row in common: from index 2 with 6 visible rows, Page Down goes to 7. With
    // nothing selected it counts from the first row. The clamp below brings results past either
    // end back into the list.
    case VK_NEXT: next = std::max(fItemIndex, 0) + VisibleRows() - 1; break;
    case VK_PRIOR: next = std::max(fItemIndex, 0) - VisibleRows() + 1; break;
    case VK_HOME: next = 0; break;
    case VK_END: next = last; break;
    default: return;
    }
    UserSelect(std::clamp(next, 0, last));
    key = 0;
}

namespace {

// The first item from `from` on (around the end) that begins with `prefix`, without case.
int FindItemPrefix(const rtl::TStrings &items, const QString &prefix, int from)
{
    const int n = int(items.Count());
    for (int k = 0; k < n; ++k) {
        // The second remainder keeps the index positive if `from` is negative. An empty list does
        // not enter the loop, so there is no division by zero.
        const int i = ((from + k) % n + n) % n;
        if (items.Get(i).startsWith(prefix, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

// Letters typed within this time of each other make one search text.
constexpr DWORD kTypeAheadDelay = 1000;

// The next item for a typed letter: the typed text so far when an item begins with it,
// else the next item beginning with the letter alone.
template <class FindFn>
int TypeAhead(QString &typed, DWORD &typedAt, QChar key, int current, FindFn find)
{
    // The unsigned difference stays right when the tick counter wraps round to 0.
    const DWORD now = GetTickCount();
    if (now - typedAt > kTypeAheadDelay)
        typed.clear();
    typedAt = now;
    typed += key;
    // The search includes the current item, so that it stays chosen while the longer text still
    // fits it.
    int found = find(typed, std::max(current, 0));
    // With "Ada", "Anna" and "Bob" and the first one current, "a" steps to "Anna", and a quick "n"
    // makes "an" and stays there. A second "a" instead of the "n" would step on, past the end, to
    // "Ada". If the whole text fits nothing, the last letter is searched for alone.
    if (found < 0 || typed.size() == 1 || (typed.size() > 1 && typed.count(typed[0]) == typed.size())) {
        // one letter, or the same letter again: step through the items it begins
        const int single = find(QString(key), current + 1);
        if (typed.count(typed[0]) == typed.size())
            found = single;
        else if (found < 0)
            found = single;
    }
    return found;
}

} // namespace

int TCustomListBox::FindPrefix(const QString &prefix, int from) const
{
    return FindItemPrefix(fItems, prefix, from);
}

void TCustomListBox::KeyPress(QChar &key)
{
    TCustomControl::KeyPress(key);
    if (key.isNull() || key.unicode() < 32)
        return;
    const int found = TypeAhead(fTyped, fTypedAt, key, fItemIndex,
                                [this](const QString &p, int from) { return FindPrefix(p, from); });
    if (found >= 0)
        UserSelect(found);
    key = QChar();
}

bool TCustomListBox::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos)
{
    if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos))
        return true;
    // three rows a notch; parts of a notch add up
    fWheelRest += wheelDelta;
    // A full notch of 120 gives 3 rows. Steps of 30 give 0 rows at first and keep 30; the next
    // makes 60, which gives 1 row worth 40 and keeps 20. A positive delta scrolls up, hence the
    // subtraction.
    const int rows = fWheelRest * 3 / 120;
    fWheelRest -= rows * 120 / 3;
    SetTopIndex(fTopIndex - rows);
    return true;
}

void TCustomListBox::Dispatch(TMessage &message)
{
    switch (message.Msg) {
    case WM_GETDLGCODE:
        message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
        return;
    case WM_VSCROLL: {
        const int rows = VisibleRows();
        switch (LOWORD(message.WParam)) {
        case SB_LINEUP: SetTopIndex(fTopIndex - 1); break;
        case SB_LINEDOWN: SetTopIndex(fTopIndex + 1); break;
        case SB_PAGEUP: SetTopIndex(fTopIndex - rows); break;
        case SB_PAGEDOWN: SetTopIndex(fTopIndex + rows); break;
        case SB_TOP: SetTopIndex(0); break;
        // The count lies past the highest top index, and SetTopIndex brings it down to the last
        // page.
        case SB_BOTTOM: SetTopIndex(int(fItems.Count())); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            SCROLLINFO info;
            // The thumb's position is fetched from the scroll bar because the message itself
            // carries only 16 bits of it.
            info.fMask = SIF_TRACKPOS;
            GetScrollInfo(Handle(), SB_VERT, info);
            SetTopIndex(info.nTrackPos);
            break;
        }
        default: break;
        }
        message.Result = 0;
        return;
    }
    case LB_GETTOPINDEX: message.Result = fTopIndex; return;
    case LB_SETTOPINDEX: SetTopIndex(int(message.WParam)); return;
    case WM_SIZE:
        TCustomControl::Dispatch(message);
        UpdateScrollBar();
        return;
    case CM_FONTCHANGED:
    case CM_ENTER:
    case CM_EXIT:
        Invalidate();
        break;
    default:
        break;
    }
    TCustomControl::Dispatch(message);
}

void TCustomListBox::DrawItem(int index, const TRect &rect, TOwnerDrawState state)
{
    TCanvas &c = Canvas();
    // A handler in an owner-draw style takes over the whole row, including its background. It
    // finds the brush and font that Paint has just prepared for the row's state.
    if (fStyle != lbStandard && OnDrawItem) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    c.FillRect(rect);
    TRect text = rect;
    text.Left += 2;
    c.Brush().SetStyle(bsClear);
    c.TextRect(text, fItems.Get(index), DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

void TCustomListBox::Paint()
{
    TCanvas &c = Canvas();
    FillSolid(c, ClientRect(), Color());
    const int h = ItemHeight();
    // A row cut off at the bottom is painted too, although VisibleRows does not count it.
    for (int i = fTopIndex; i < fItems.Count() && (i - fTopIndex) * h < ClientHeight(); ++i) {
        const TRect row = ItemRect(i);
        TOwnerDrawState state;
        if (i == fItemIndex)
            state |= odSelected;
        if (!IsEnabledChain())
            state |= odDisabled;
        // With nothing selected, the focus frame is shown on the first row.
        if (Focused() && i == std::max(fItemIndex, 0))
            state |= odFocused;
        // Font and brush are set anew for each row, because DrawItem leaves the brush clear and a
        // handler may change either of them.
        c.SetFont(Font());
        c.Brush().SetStyle(bsSolid);
        c.Brush().SetColor(state & odSelected ? clHighlight : Color());
        c.Font().SetColor(state & odSelected ? clHighlightText : PaintedTextColor(*this));
        DrawItem(i, row, state);
        if (state & odFocused)
            c.DrawFocusRect(row);
    }
}

// --- combo boxes

// The list of a combo box: a popup window below the box, or the box's own child for csSimple.
class TComboListWindow : public TCustomListBox {
public:
    // A popup list starts hidden and has no client edge, as its frame comes from WS_BORDER in
    // CreateParams. A csSimple list is visible from the start.
    TComboListWindow(TCustomComboBox *combo, bool popup) : TCustomListBox(combo), fCombo(combo), fPopup(popup)
    {
        SetTabStop(false);
        SetVisible(!popup);
        if (popup)
            SetBorderStyle(bsNoBorder);
    }
    // The focus stays with the combo box, which receives the keys for both.
    bool CanFocus() const override { return false; }
    bool Popup() const { return fPopup; }

protected:
    // The popup's styles are assigned, not added, which drops those of a child window.
    // WS_EX_NOACTIVATE keeps the form active while the list is in use.
    void CreateParams(TCreateParams &params) override
    {
        TCustomListBox::CreateParams(params);
        if (fPopup) {
            params.Style = WS_POPUP | WS_BORDER;
            params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
        }
    }
    // Goes past TCustomListBox::MouseDown on purpose: that would select a row without the combo
    // box knowing. In a popup the press does nothing by itself, since the choice is made on
    // release.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override
    {
        if (!fPopup) {
            fCombo->SetFocus();
            if (button == mbLeft && ItemAtPos({x, y}) >= 0)
                fCombo->Select(ItemAtPos({x, y}), true);
        }
        TCustomControl::MouseDown(button, shift, x, y);
    }
    void MouseMove(TShiftState shift, int x, int y) override
    {
        // the dropped list follows the mouse, as the system's does
        if (fPopup && ItemAtPos({x, y}) >= 0)
            SetItemIndex(ItemAtPos({x, y}));
        TCustomListBox::MouseMove(shift, x, y);
    }
    // A release inside the list accepts the row under the mouse, or the highlighted one when there
    // is none under it. A release outside leaves the list open.
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override
    {
        TCustomListBox::MouseUp(button, shift, x, y);
        if (fPopup && button == mbLeft && ClientRect().Contains({x, y})) {
            if (ItemAtPos({x, y}) >= 0)
                SetItemIndex(ItemAtPos({x, y}));
            fCombo->CloseUp(true);
        }
    }
    void Dispatch(TMessage &message) override
    {
        if (message.Msg == WM_CANCELMODE && fPopup) {
            fCombo->CloseUp(false);
            message.Result = 0;
        }
        TCustomListBox::Dispatch(message);
    }

private:
    TCustomComboBox *fCombo;
    bool fPopup;
};

// The edit field of csDropDown and csSimple. The box holds the focus and hands the field
// its keys, characters and focus changes, so the field shows the caret and selection
// while the box is focused.
class TComboEdit : public TCustomEdit {
public:
    // Selecting everything on entry is switched off here, because the combo box does it itself on
    // CM_ENTER.
    explicit TComboEdit(TCustomComboBox *combo) : TCustomEdit(combo), fCombo(combo)
    {
        SetTabStop(false);
        SetBorderStyle(bsNoBorder);
        SetAutoSelect(false);
    }
    // A click in the field asks for the focus, and the request is passed on to the box.
    void SetFocus() override { fCombo->SetFocus(); }
    void ComboFocus(bool gained) { gained ? FocusGained() : FocusLost(); }
    void ComboKeyDown(WORD &key, TShiftState shift) { KeyDown(key, shift); }
    void ComboKeyPress(QChar &key) { KeyPress(key); }

protected:
    bool ShowsFocus() const override { return fCombo->Focused(); }
    // The comparison ends the exchange: the box sets the field's text in return, and once both
    // agree neither calls the other again.
    void Change() override
    {
        if (fCombo->Text() != Text())
            fCombo->SetText(Text());
    }

private:
    TCustomComboBox *fCombo;
};

TCustomComboBox::TCustomComboBox(rtl::TComponent *owner) : TCustomControl(owner)
{
    SetBounds(0, 0, 145, 23);
    SetTabStop(true);
    SetColor(clWindow);
    fItems.OnChange = [this](rtl::TStrings &) {
        if (fItemIndex >= fItems.Count())
            Select(-1, false);
        // The list window keeps its own copy of the items, so it is brought up to date with each
        // change.
        if (TCustomListBox *list = ListWindow())
            list->Items()->Assign(fItems);
        Invalidate();
    };
    fList = new TComboListWindow(this, true);
    LayoutParts();
}

TCustomComboBox::~TCustomComboBox()
{
    fItems.OnChange = nullptr;
    // The pointer is set to null before the part is deleted, so anything that runs during the
    // deletion finds no part instead of a dying one.
    delete std::exchange(fEdit, nullptr);
    delete std::exchange(fList, nullptr);
}

void TCustomComboBox::SetStyle(TComboBoxStyle style)
{
    if (!Store(fStyle, style))
        return;
    // An open list is closed before it can be replaced below.
    CloseUp(false);
    const bool simple = style == csSimple;
    // The equality means that the list is of the wrong kind: csSimple needs a child, the other
    // styles a popup. The kind is fixed at construction, so a new list is made and filled from the
    // items. Changing between csDropDown and csDropDownList keeps the list and only removes or
    // adds the edit field.
    if (fList->Popup() == simple) {
        delete std::exchange(fList, nullptr);
        fList = new TComboListWindow(this, !simple);
        fList->Items()->Assign(fItems);
    }
    if (style == csDropDownList)
        delete std::exchange(fEdit, nullptr);
    LayoutParts();
    Invalidate();
}

TCustomListBox *TCustomComboBox::ListWindow() const
{
    return fList;
}

TCustomEdit *TCustomComboBox::EditField() const
{
    return fEdit;
}

TRect TCustomComboBox::ButtonRect() const
{
    if (fStyle == csSimple)
        return {};
    const int w = GetSystemMetricsForDpi(SM_CXVSCROLL, CurrentPPI());
    return Rect(Width() - w - 1, 1, Width() - 1, Height() - 1);
}

// Can run at any time: it creates the edit field if the style needs one and it is missing, and
// otherwise just places the parts. A popup list is not placed here but each time it opens.
void TCustomComboBox::LayoutParts()
{
    if (fStyle != csDropDownList && !fEdit) {
        fEdit = new TComboEdit(this);
        fEdit->SetParent(this);
        fEdit->SetText(Text());
    }
    // In csSimple the field takes the first 23 scaled pixels and the list the rest: with a height
    // of 120 at 96 pixels per inch, the list is 97 high.
    const int editHeight = fStyle == csSimple ? std::min(Height(), MulDiv(23, CurrentPPI(), 96)) : Height();
    if (fEdit) {
        const int right = fStyle == csSimple ? Width() - 2 : ButtonRect().Left;
        fEdit->SetBounds(2, 2, std::max(0, right - 2), std::max(0, editHeight - 4));
    }
    if (fStyle == csSimple) {
        fList->SetParent(this);
        fList->SetBounds(0, editHeight, Width(), std::max(0, Height() - editHeight));
        fList->SetVisible(true);
    }
}

void TCustomComboBox::BoundsChanged()
{
    TCustomControl::BoundsChanged();
    LayoutParts();
}

bool TCustomComboBox::Focused() const
{
    return TWinControl::Focused();
}

void TCustomComboBox::SetFocus()
{
    TCustomControl::SetFocus();
}

// The list's visibility is the only record of the state. A csSimple list is permanently shown but
// is no popup, so it does not count as dropped down.
bool TCustomComboBox::DroppedDown() const
{
    return fList && fList->Popup() && fList->Visible();
}

void TCustomComboBox::SetDroppedDown(bool v)
{
    if (v == DroppedDown() || fStyle == csSimple)
        return;
    if (!v) {
        CloseUp(false);
        return;
    }
    // Called before the items are copied, so a handler may fill them at the last moment.
    if (OnDropDown)
        OnDropDown(this);
    fList->Items()->Assign(fItems);
    fList->Font().Assign(Font());
    // An empty list still opens one row high. The clamp requires fDropDownCount to be at least 1.
    // With 20 items, a count of 8 and rows of 15 pixels, the height is 8 * 15 + 2 = 122, where the
    // 2 makes room for the border.
    const int rows = std::clamp(int(fItems.Count()), 1, fDropDownCount);
    const TPoint below = ClientToScreen({0, Height()});
    fList->SetBounds(below.X, below.Y, Width(), rows * fList->ItemHeight() + 2);
    fList->SetItemIndex(fItemIndex);
    fList->SetVisible(true);
    Invalidate();
}

// Does nothing when the list is closed, so the focus and cancel handlers can call it freely. The
// list is hidden before Select runs, so handlers already find the box closed, and OnCloseUp comes
// last.
void TCustomComboBox::CloseUp(bool accept)
{
    if (!DroppedDown())
        return;
    const int chosen = fList->ItemIndex();
    fList->SetVisible(false);
    Invalidate();
    if (accept && chosen >= 0)
        Select(chosen, true);
    if (fEdit && Focused())
        fEdit->SelectAll();
    if (OnCloseUp)
        OnCloseUp(this);
}

// Every change of the index by the user or by code comes through here; notify tells the two apart
// and lets OnSelect and OnChange run, in that order, only if the index has changed. With no item,
// csDropDownList shows an empty text, while the other styles keep what is in the field.
void TCustomComboBox::Select(int index, bool notify)
{
    if (index < -1 || index >= fItems.Count())
        index = -1;
    const bool changed = Store(fItemIndex, index);
    // While this is set, the CM_TEXTCHANGED handler leaves the index alone. Otherwise it would
    // look the text up again, and of two equal items the first would win whichever was chosen.
    fSyncing = true;
    SetText(index >= 0 ? fItems.Get(index) : (fStyle == csDropDownList ? QString() : Text()));
    fSyncing = false;
    if (DroppedDown() || fStyle == csSimple)
        fList->SetItemIndex(index);
    Invalidate();
    if (changed && notify) {
        if (OnSelect)
            OnSelect(this);
        if (OnChange)
            OnChange(this);
    }
}

void TCustomComboBox::SetItemIndex(int index)
{
    Select(index, false);
}

void TCustomComboBox::SetComboText(const QString &text)
{
    const int index = fItems.IndexOf(text);
    // Without an edit field the text can only be that of an item, so an unknown text is ignored
    // and the present choice stays.
    if (fStyle == csDropDownList) {
        if (index >= 0)
            Select(index, false);
        return;
    }
    SetText(text);
}

void TCustomComboBox::Dispatch(TMessage &message)
{
    switch (message.Msg) {
    // Text that came from the field is equal already and is not sent back, which would disturb its
    // caret.
    case CM_TEXTCHANGED:
        if (fEdit && fEdit->Text() != Text())
            fEdit->SetText(Text());
        if (!fSyncing) {
            // typed or written text: the index follows the item it names exactly
            fItemIndex = fItems.IndexOf(Text());
            Invalidate();
            if (!HasState(rtl::csLoading) && OnChange)
                OnChange(this);
        }
        break;
    case WM_GETDLGCODE:
        // While the list is open, Enter and Escape have to come here to close it, instead of
        // reaching the form's default or cancel button.
        message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | (DroppedDown() ? DLGC_WANTALLKEYS : 0);
        return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (message.Msg == WM_KILLFOCUS)
            CloseUp(false);
        TCustomControl::Dispatch(message);
        if (fEdit)
            fEdit->ComboFocus(message.Msg == WM_SETFOCUS);
        Invalidate();
        return;
    case CM_ENTER:
        if (fEdit && GetKeyState(VK_LBUTTON) >= 0)
            fEdit->SelectAll();
        break;
    // The box's own list is exempt, since closing at the press would hide it before the release
    // can choose a row.
    case CM_CANCELMODE:
        // input went to another control: the dropped list closes without choosing
        if (reinterpret_cast<TControl *>(message.LParam) != this &&
            reinterpret_cast<TControl *>(message.LParam) != fList)
            CloseUp(false);
        break;
    case WM_CANCELMODE:
        CloseUp(false);
        break;
    case CB_SHOWDROPDOWN: SetDroppedDown(message.WParam != 0); message.Result = 1; return;
    case CB_GETDROPPEDSTATE: message.Result = DroppedDown() ? 1 : 0; return;
    case CM_FONTCHANGED:
        if (fEdit)
            fEdit->Font().Assign(Font());
        Invalidate();
        break;
    default:
        break;
    }
    TCustomControl::Dispatch(message);
}

// Returns true for a key that the box has used, which KeyDown then clears; other keys go on to the
// edit field.
bool TCustomComboBox::ComboKey(WORD key, TShiftState shift)
{
    const bool alt = shift & ssAlt;
    if (key == VK_F4 || ((key == VK_DOWN || key == VK_UP) && alt)) {
        SetDroppedDown(!DroppedDown());
        return true;
    }
    if (DroppedDown()) {
        switch (key) {
        case VK_ESCAPE: CloseUp(false); return true;
        case VK_RETURN: CloseUp(true); return true;
        case VK_DOWN:
        case VK_UP:
        case VK_NEXT:
        case VK_PRIOR:
        case VK_HOME:
        case VK_END: {
            // the dropped list moves; the box follows it as the system's does
            const int last = int(fItems.Count()) - 1;
            const int rows = std::min(fDropDownCount, int(fItems.Count()));
            int i = fList->ItemIndex();
            switch (key) {
            case VK_DOWN: i += 1; break;
            case VK_UP: i = std::max(0, i - 1); break;
            case VK_NEXT: i = std::max(i, 0) + rows - 1; break;
            case VK_PRIOR: i -= rows - 1; break;
            case VK_HOME: i = 0; break;
            default: i = last; break;
            }
            // Each step in the open list is a full choice with events, so Escape afterwards closes
            // the list without going back to the earlier item. The clamp catches steps past either
            // end.
            if (last >= 0)
                Select(std::clamp(i, 0, last), true);
            return true;
        }
        default: return false;
        }
    }
    if ((key == VK_DOWN || key == VK_UP) && fItems.Count() > 0) {
        // With nothing chosen the index is -1; Down leads to 0, and Up would give -2, which the
        // clamp also turns into 0.
        Select(std::clamp(fItemIndex + (key == VK_DOWN ? 1 : -1), 0, int(fItems.Count()) - 1), true);
        return true;
    }
    return false;
}

void TCustomComboBox::KeyDown(WORD &key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    if (key == 0)
        return;
    if (ComboKey(key, shift)) {
        key = 0;
        return;
    }
    if (fEdit)
        fEdit->ComboKeyDown(key, shift);
}

void TCustomComboBox::KeyPress(QChar &key)
{
    TCustomControl::KeyPress(key);
    TypeKey(key, true);
}

void TCustomComboBox::TypeKey(QChar &key, bool complete)
{
    if (key.isNull())
        return;
    if (key == u'\r' || key == QChar(27)) {
        key = QChar(); // Enter and Escape closed the list in KeyDown
        return;
    }
    if (!fEdit) {
        if (key.unicode() < 32)
            return;
        // With complete set to false, neither the search by letter nor the completion further down
        // takes place.
        if (!complete) {
            key = QChar();
            return;
        }
        const int found = TypeAhead(fTyped, fTypedAt, key, fItemIndex, [this](const QString &p, int from) {
            return FindItemPrefix(fItems, p, from);
        });
        if (found >= 0)
            Select(found, true);
        key = QChar();
        return;
    }
    // Noted beforehand, because the field may clear the key while handling it.
    const bool typed = key.unicode() >= 32;
    fEdit->ComboKeyPress(key);
    // Completion needs a printable character typed at the very end of the text. Backspace is thus
    // left out, which would otherwise bring back at once what it had removed.
    if (!complete || !typed || fEdit->SelLength() != 0 || fEdit->CaretPos() != fEdit->Text().size())
        return;
    // completes the typed beginning with the first item it starts
    const QString begun = fEdit->Text();
    // If "Paris" is the first item to fit, typing "pa" sets the whole "Paris" and selects "ris",
    // so that the next letter replaces the suggestion. Items no longer than the typed text are
    // passed over, as they have nothing to add.
    for (int i = 0; i < fItems.Count(); ++i)
        if (fItems.Get(i).startsWith(begun, Qt::CaseInsensitive) && fItems.Get(i).size() > begun.size()) {
            Select(i, true);
            fEdit->SetSelStart(int(begun.size()));
            fEdit->SetSelLength(int(fItems.Get(i).size() - begun.size()));
            break;
        }
}

bool TCustomComboBox::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos)
{
    if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos))
        return true;
    // The delta travels in the high word as 16 bits that keep the sign: -120 becomes 0xFF88.
    if (DroppedDown())
        return fList->Perform(CM_MOUSEWHEEL, MAKEWPARAM(0, WORD(std::int16_t(wheelDelta))),
                              MAKELPARAM(mousePos.X, mousePos.Y)) != 0;
    // With the list closed, each message moves the choice by one item, whatever the size of the
    // delta.
    if (fItems.Count() > 0 && wheelDelta != 0)
        Select(std::clamp(fItemIndex + (wheelDelta < 0 ? 1 : -1), 0, int(fItems.Count()) - 1), true);
    return true;
}

void TCustomComboBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft) {
        if (CanFocus() && !Focused())
            SetFocus();
        // Without an edit field the whole box opens the list; with one, only the arrow does.
        if (fStyle == csDropDownList || ButtonRect().Contains({x, y}))
            SetDroppedDown(!DroppedDown());
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomComboBox::Paint()
{
    TCanvas &c = Canvas();
    const TRect all = ClientRect();
    FillSolid(c, all, IsEnabledChain() ? Color() : clBtnFace);
    c.Brush().SetColor(Focused() || DroppedDown() ? clHighlight : clBtnShadow);
    // In csSimple the frame surrounds just the row of the edit field, since the list below draws
    // itself.
    c.FrameRect(fStyle == csSimple ? Rect(0, 0, all.Right, std::min(all.Bottom, MulDiv(23, CurrentPPI(), 96))) : all);
    if (fStyle == csSimple)
        return;
    const TRect button = ButtonRect();
    if (!fEdit) {
        TRect text = Rect(all.Left + 2, all.Top + 2, button.Left - 1, all.Bottom - 2);
        c.SetFont(Font());
        if (Focused() && !DroppedDown()) {
            FillSolid(c, text, clHighlight);
            c.Font().SetColor(clHighlightText);
        } else {
            c.Font().SetColor(PaintedTextColor(*this));
        }
        c.Brush().SetStyle(bsClear);
        text.Left += 1;
        c.TextRect(text, Text(), DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    // the drop-down arrow
    const int cx = (button.Left + button.Right) / 2, cy = all.Height() / 2;
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(clWindowText);
    c.Pen().SetColor(clWindowText);
    const TPoint arrow[] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}};
    c.Polygon(arrow);
}

// --- memos

TCustomMemo::TCustomMemo(rtl::TComponent *owner) : TCustomEdit(owner)
{
    SetBounds(0, 0, 185, 89);
    SetControlStyle(ControlStyle() & ~TControlStyle(csFixedHeight));
    // Carries changes of Lines over to Text, while the Dispatch handler does the reverse; fSyncing
    // stops either from setting off the other. The break after the last line is cut off, because
    // "a" and "b" should give a text of two lines and not a third, empty one.
    fLines.OnChange = [this](rtl::TStrings &) {
        if (fSyncing)
            return;
        fSyncing = true;
        QString text = fLines.Text();
        if (text.endsWith(fLines.LineBreak))
            text.chop(fLines.LineBreak.size());
        SetText(text);
        fSyncing = false;
    };
}

TCustomMemo::~TCustomMemo()
{
    fLines.OnChange = nullptr;
}

void TCustomMemo::SetWordWrap(bool v)
{
    if (!Store(fWordWrap, v))
        return;
    ScrollCaret();
    Invalidate();
}

void TCustomMemo::Dispatch(TMessage &message)
{
    // The lines are updated before the inherited handler raises OnChange, so a handler that reads
    // Lines finds the new text.
    if (message.Msg == CM_TEXTCHANGED && !fSyncing) {
        fSyncing = true;
        fLines.SetText(Text());
        fSyncing = false;
    }
    // Starts from the edit's answer. DLGC_WANTALLKEYS is what brings Enter to the memo, so it is
    // taken away again when Enter should work the form's default button.
    if (message.Msg == WM_GETDLGCODE) {
        TCustomEdit::Dispatch(message);
        message.Result |= DLGC_WANTALLKEYS;
        if (fWantTabs)
            message.Result |= DLGC_WANTTAB;
        if (!fWantReturns)
            message.Result &= ~LRESULT(DLGC_WANTALLKEYS);
        return;
    }
    TCustomEdit::Dispatch(message);
}

// Row starts are positions in the text, and line breaks belong to no row: "a\r\nb" gives rows
// starting at 0 and 3, each of length 1.
QList<TCustomEdit::TTextLine> TCustomMemo::LayoutLines()
{
    const QString text = DisplayText();
    const int width = FormattingRect().Width();
    Canvas().SetFont(Font());
    QList<TTextLine> lines;
    int start = 0;
    const int n = int(text.size());
    while (true) {
        int end = start;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        // the hard line [start, end), wrapped at spaces into rows that fit
        int rowStart = start;
        while (fWordWrap && width > 0 && rowStart < end &&
               Canvas().TextWidth(text.mid(rowStart, end - rowStart)) > width) {
            // Starts one character in, so each row takes at least one even if the width is too
            // small for it. That guarantees progress and ends the loop.
            int fit = rowStart + 1;
            while (fit < end && Canvas().TextWidth(text.mid(rowStart, fit + 1 - rowStart)) <= width)
                ++fit;
            int cut = fit;
            // Looks back for the last space that fits and cuts behind it. If "one two t" of "one
            // two three" fits, fit is 9 and the cut falls at 8: the row keeps its trailing space
            // and the next begins with "three". A word without a space is cut where the width
            // ends.
            for (int k = fit; k > rowStart; --k)
                if (text[k - 1] == u' ') {
                    cut = k;
                    break;
                }
            lines << TTextLine{rowStart, cut - rowStart};
            rowStart = cut;
        }
        // Also adds empty lines, including the one after a final break, where the caret needs a
        // row to stand in.
        lines << TTextLine{rowStart, end - rowStart};
        if (end >= n)
            break;
        start = end + (text.mid(end, 2) == QStringLiteral("\r\n") ? 2 : 1);
    }
    return lines;
}

void TCustomMemo::KeyDown(WORD &key, TShiftState shift)
{
    if (key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT) {
        // These four keys do not reach the inherited KeyDown, so the event is raised here. A
        // handler that clears the key stops the move.
        if (OnKeyDown)
            OnKeyDown(this, key, shift);
        if (key == 0)
            return;
        const int lh = LineHeight();
        const int rows = std::max(1, FormattingRect().Height() / lh);
        const int step = (key == VK_UP ? -1 : key == VK_DOWN ? 1 : key == VK_PRIOR ? -rows : rows) * lh;
        const TPoint p = PointOfPos(CaretPos());
        // Moves by geometry rather than by character count, so the caret stays near the same
        // horizontal place. The half row aims at the middle of the target: with 16-pixel rows,
        // Down from y = 32 looks at y = 56, inside the row that starts at 48.
        MoveCaret(PosAtPoint({p.X, p.Y + step + lh / 2}), shift & ssShift);
        key = 0;
        return;
    }
    TCustomEdit::KeyDown(key, shift);
}

void TCustomMemo::KeyPress(QChar &key)
{
    if ((key == u'\r' && fWantReturns) || (key == u'\t' && fWantTabs)) {
        if (OnKeyPress)
            OnKeyPress(this, key); // the handler may swallow the key
        if (key.isNull() || ReadOnly())
            return;
        // Goes to UserReplace without ending the typing run, so Enter pressed in the middle of
        // typing belongs to the same undo step.
        UserReplace(key == u'\r' ? QStringLiteral("\r\n") : QStringLiteral("\t"));
        key = QChar();
        return;
    }
    TCustomEdit::KeyPress(key);
}

// --- push buttons
TButton::TButton(rtl::TComponent *owner) : TCustomControl(owner)
{
    SetControlStyle(TControlStyle(csSetCaption | csDoubleClicks | csCaptureMouse | csClickEvents | csOpaque));
    SetTabStop(true);
    SetColor(clBtnFace);
    SetBounds(0, 0, 75, 25);
}

// fDefault is the stored property, fActive tells whether the button answers Enter at the moment.
// Another button that has the focus keeps that role, and a button that is itself focused is active
// in either case.
void TButton::SetDefault(bool v)
{
    if (v == fDefault)
        return;
    fDefault = v;
    TCustomForm *form = GetParentForm(this);
    fActive = v && !(form && dynamic_cast<TButton *>(form->ActiveControl()) && form->ActiveControl() != this);
    if (form && Focused())
        fActive = true;
    Invalidate();
}

void TButton::CreateParams(TCreateParams &params)
{
    TCustomControl::CreateParams(params);
    params.Style |= fActive ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void TButton::Click()
{
    // Set before the inherited Click runs the handler, so the handler can still change the form's
    // result, for instance to keep the form open.
    if (TCustomForm *form = GetParentForm(this))
        form->SetModalResult(fModalResult);
    TCustomControl::Click();
}

void TButton::Dispatch(TMessage &m)
{
    switch (m.Msg) {
    // Enter goes to the active button and Escape to the one marked Cancel, in both cases only
    // without Shift, Ctrl or Alt. A result of 0 leaves the key to others.
    case CM_DIALOGKEY:
        if (((m.WParam == VK_RETURN && fActive) || (m.WParam == VK_ESCAPE && fCancel)) &&
            (KeyDataToShiftState(m.LParam) & TShiftState(ssShift | ssCtrl | ssAlt)) == TShiftState() && CanFocus()) {
            Click();
            m.Result = 1;
            return;
        }
        m.Result = 0;
        return;
    case CM_DIALOGCHAR:
        if (IsAccel(QChar(char16_t(m.WParam)), Caption()) && CanFocus()) {
            SetFocus();
            Click();
            m.Result = 1;
            return;
        }
        m.Result = 0;
        return;
    case CM_FOCUSCHANGED: {
        auto *focused = reinterpret_cast<TWinControl *>(m.LParam);
        // When the focus moves to a button, that button alone is active. When it moves to anything
        // else, or to nothing, the default button takes over again: with OK as default, focusing
        // Cancel makes Cancel active, and focusing an edit gives the role back to OK.
        const bool active = dynamic_cast<TButton *>(focused) ? focused == this : fDefault;
        if (active != fActive) {
            fActive = active;
            Invalidate();
        }
        m.Result = 0;
        return;
    }
    case WM_GETDLGCODE:
        m.Result = DLGC_BUTTON | (fActive ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
        return;
    // Reports the background as done, since Paint fills the whole client area; erasing it first
    // would only make the button flicker.
    case WM_ERASEBKGND:
        m.Result = 1;
        return;
    case CM_TEXTCHANGED:
    case CM_ENTER:
    case CM_EXIT:
        Invalidate();
        TCustomControl::Dispatch(m);
        return;
    default:
        TCustomControl::Dispatch(m);
    }
}

void TButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // A push button takes the focus when pressed, as the system's does.
    if (button == mbLeft && CanFocus() && !Focused())
        SetFocus();
    TCustomControl::MouseDown(button, shift, x, y);
}

void TButton::KeyDown(WORD &key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    // The click waits for the key's release. The flag makes sure that the press was seen by this
    // button too, so a space held down while the focus arrives from elsewhere does not click it.
    if (key == VK_SPACE)
        fSpaceDown = true;
}

void TButton::KeyUp(WORD &key, TShiftState shift)
{
    TCustomControl::KeyUp(key, shift);
    if (key == VK_SPACE && fSpaceDown) {
        fSpaceDown = false;
        Click();
    }
}

void TButton::Paint()
{
    TCanvas &c = Canvas();
    TRect r = ClientRect();
    c.Brush().SetColor(clBtnFace);
    c.Brush().SetStyle(bsSolid);
    c.FillRect(r);
    // The frame's colour shows which button Enter would press.
    c.Brush().SetColor(fActive ? clHighlight : clBtnShadow);
    c.FrameRect(r);
    c.SetFont(Font());
    c.Brush().SetStyle(bsClear);
    c.TextRect(r, Caption(), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (Focused()) {
        r.Inflate(-3, -3);
        c.DrawFocusRect(r);
    }
}

} // namespace vcl
