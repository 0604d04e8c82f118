#include "platform/vcl/StdCtrls.h"

#include "platform/vcl/Canvas.h"
#include "platform/vcl/Caret.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/ControlHelpers_p.h"
#include "platform/vcl/DC.h"
#include "platform/vcl/DrawText.h"
#include "platform/vcl/Forms.h"

#include <algorithm>

namespace vcl {

using namespace detail;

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
}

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

void TCustomLabel::Loaded()
{
    TGraphicControl::Loaded();
    AdjustSize();
}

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
}

void TButtonControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft && CanFocus() && !Focused())
        SetFocus();
    TCustomControl::MouseDown(button, shift, x, y);
}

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

int TButtonControl::BoxSize() const
{
    return MulDiv(13, CurrentPPI(), 96);
}

void TButtonControl::Dispatch(TMessage &message)
{
    switch (message.Msg) {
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
    const bool boxLeft = fAlignment != taLeftJustify;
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
    fInClick = true;
    try {
        TButtonControl::Click();
    } catch (...) {
        fInClick = false;
        throw;
    }
    fInClick = false;
}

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
        c.Pen().SetWidth(std::max(1, r.Width() / 7));
        DrawCheckMark(c, r);
        c.Pen().SetWidth(1);
    }
}

TRadioButton::TRadioButton(rtl::TComponent *owner) : TButtonControl(owner) {}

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
    SetControlStyle(TControlStyle(csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks | csFixedHeight));
}

void TCustomEdit::SetCharCase(TEditCharCase v)
{
    if (!Store(fCharCase, v))
        return;
    SetText(ApplyCase(Text()));
}

void TCustomEdit::SetPasswordChar(QChar c)
{
    StoreAndRepaint(*this, fPasswordChar, c);
}

void TCustomEdit::SetTextHint(const QString &v)
{
    StoreAndRepaint(*this, fTextHint, v);
}

void TCustomEdit::SetBorderStyle(TBorderStyle v)
{
    StoreAndRepaint(*this, fBorderStyle, v);
}

void TCustomEdit::SetSelStart(int v)
{
    fSelStart = std::clamp(v, 0, int(Text().size()));
    fSelLength = 0;
    Invalidate();
    UpdateCaret();
}

void TCustomEdit::SetSelLength(int v)
{
    fSelLength = std::clamp(v, 0, int(Text().size()) - fSelStart);
    Invalidate();
    UpdateCaret();
}

void TCustomEdit::SetSelText(const QString &v)
{
    QString text = Text();
    text.replace(fSelStart, fSelLength, v);
    const int caret = fSelStart + int(v.size());
    SetText(text);
    fSelStart = std::min(caret, int(Text().size()));
    fSelLength = 0;
    UpdateCaret();
}

void TCustomEdit::SelectAll()
{
    fSelStart = 0;
    fSelLength = int(Text().size());
    Invalidate();
    UpdateCaret();
}

void TCustomEdit::UpdateCaret()
{
    if (!Focused() || !LineCaret() || CaretWindow() != HandleIfAllocated())
        return;
    Canvas().SetFont(Font());
    const TRect area = TextArea();
    const int height = Canvas().TextHeight(QStringLiteral("Ag"));
    const int x = area.Left + Canvas().TextWidth(DisplayText().left(fSelStart + fSelLength));
    SetCaretPos(std::min(x, area.Right - 1), area.Top + (area.Height() - height) / 2);
}

void TCustomEdit::CopyToClipboard()
{
    // A password is never given away.
    if (fSelLength > 0 && fPasswordChar.isNull())
        Clipboard().SetAsText(SelText());
}

void TCustomEdit::PasteFromClipboard()
{
    if (fReadOnly || !Clipboard().HasFormat(CF_UNICODETEXT))
        return;
    QString text = Clipboard().AsText();
    // A line of text takes the clipboard's first line.
    if (LineCaret())
        for (qsizetype k = 0; k < text.size(); ++k)
            if (text[k] == u'\r' || text[k] == u'\n') {
                text.truncate(k);
                break;
            }
    if (!text.isEmpty())
        Insert(text);
}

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

void TCustomEdit::Dispatch(TMessage &message)
{
    switch (message.Msg) {
    case WM_SETFOCUS:
        TCustomControl::Dispatch(message);
        if (LineCaret() && HandleAllocated()) {
            Canvas().SetFont(Font());
            CreateCaret(Handle(), 0, 1, Canvas().TextHeight(QStringLiteral("Ag")));
            UpdateCaret();
            ShowCaret(Handle());
        }
        return;
    case WM_KILLFOCUS:
        if (CaretWindow() != 0 && CaretWindow() == HandleIfAllocated())
            DestroyCaret();
        TCustomControl::Dispatch(message);
        return;
    case WM_COPY:
        CopyToClipboard();
        return;
    case WM_CUT:
        if (!fReadOnly && fPasswordChar.isNull() && fSelLength > 0) {
            CopyToClipboard();
            fModified = true;
            SetSelText(QString());
        }
        return;
    case WM_PASTE:
        PasteFromClipboard();
        return;
    default:
        break;
    }
    if (message.Msg == CM_TEXTCHANGED) {
        // the window keeps its case rule for text set by code too
        if (const QString cased = ApplyCase(Text()); cased != Text()) {
            SetText(cased);
            return;
        }
        fSelStart = std::min(fSelStart, int(Text().size()));
        fSelLength = std::min(fSelLength, int(Text().size()) - fSelStart);
        Invalidate();
        UpdateCaret();
        if (!HasState(rtl::csLoading))
            Change();
    } else if (message.Msg == CM_FONTCHANGED || message.Msg == CM_ENABLEDCHANGED) {
        Invalidate();
    }
    TCustomControl::Dispatch(message);
}

void TCustomEdit::Change()
{
    if (OnChange)
        OnChange(this);
}

void TCustomEdit::Insert(const QString &typed)
{
    if (fReadOnly)
        return;
    QString s = ApplyCase(typed);
    if (fMaxLength > 0) {
        const int room = fMaxLength - (int(Text().size()) - fSelLength);
        if (room <= 0)
            return;
        s.truncate(room);
    }
    fModified = true;
    SetSelText(s);
}

void TCustomEdit::KeyDown(WORD &key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    const int length = int(Text().size());
    switch (key) {
    case VK_LEFT: SetSelStart(fSelStart - (fSelLength ? 0 : 1)); break;
    case VK_RIGHT: SetSelStart(fSelStart + (fSelLength ? fSelLength : 1)); break;
    case VK_HOME: SetSelStart(0); break;
    case VK_END: SetSelStart(length); break;
    case VK_INSERT:
        if (shift & ssShift)
            Perform(WM_PASTE);
        else if (shift & ssCtrl)
            Perform(WM_COPY);
        break;
    case VK_DELETE:
        if (shift & ssShift) {
            Perform(WM_CUT);
            break;
        }
        if (fReadOnly)
            break;
        if (!fSelLength && fSelStart < length)
            fSelLength = 1;
        fModified = true;
        SetSelText(QString());
        break;
    default: return;
    }
    key = 0;
}

void TCustomEdit::KeyPress(QChar &key)
{
    TCustomControl::KeyPress(key);
    if (key.isNull())
        return;
    if (key == QChar(1)) { // Ctrl+A
        SelectAll();
    } else if (key == QChar(3)) { // Ctrl+C, Ctrl+X, Ctrl+V
        Perform(WM_COPY);
    } else if (key == QChar(24)) {
        Perform(WM_CUT);
    } else if (key == QChar(22)) {
        Perform(WM_PASTE);
    } else if (key == QChar(8)) {
        if (fReadOnly)
            return;
        if (!fSelLength && fSelStart > 0) {
            --fSelStart;
            fSelLength = 1;
        }
        fModified = true;
        SetSelText(QString());
    } else if (key.unicode() >= 32) {
        Insert(QString(key));
    }
}

void TCustomEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    if (CanFocus() && !Focused())
        SetFocus();
    // the caret goes to the nearest character boundary
    Canvas().SetFont(Font());
    const QString shown = DisplayText();
    const int left = TextArea().Left;
    int best = 0;
    for (int i = 1; i <= shown.size(); ++i)
        if (Canvas().TextWidth(shown.left(i)) + left <= x + Canvas().TextWidth(shown.mid(i - 1, 1)) / 2)
            best = i;
    SetSelStart(best);
}

TRect TCustomEdit::TextArea() const
{
    TRect r = ClientRect();
    const int inset = fBorderStyle == bsSingleBorder ? 2 : 0;
    return Rect(r.Left + inset + 1, r.Top + inset, r.Right - inset - 1, r.Bottom - inset);
}

void TCustomEdit::Paint()
{
    TCanvas &c = Canvas();
    const TRect all = ClientRect();
    FillSolid(c, all, IsEnabledChain() && !fReadOnly ? Color() : clBtnFace);
    if (fBorderStyle == bsSingleBorder) {
        c.Brush().SetColor(Focused() ? clHighlight : clBtnShadow);
        c.FrameRect(all);
    }
    TRect text = TextArea();
    c.SetFont(Font());
    c.Brush().SetStyle(bsClear);
    const QString shown = DisplayText();
    if (shown.isEmpty() && !fTextHint.isEmpty() && !Focused()) {
        c.Font().SetColor(clGrayText);
        c.TextRect(text, fTextHint, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        return;
    }
    if (fSelLength > 0 && Focused()) {
        const int x0 = text.Left + c.TextWidth(shown.left(fSelStart));
        const int x1 = text.Left + c.TextWidth(shown.left(fSelStart + fSelLength));
        FillSolid(c, Rect(x0, text.Top + 1, x1, text.Bottom - 1), clHighlight);
        c.Brush().SetStyle(bsClear);
    }
    c.Font().SetColor(PaintedTextColor(*this));
    c.TextRect(text, shown, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

// --- group boxes

TCustomGroupBox::TCustomGroupBox(rtl::TComponent *owner) : TCustomControl(owner)
{
    SetBounds(0, 0, 185, 105);
    SetControlStyle(ControlStyle() | csAcceptsControls);
    SetColor(clBtnFace);
}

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
    fItems.OnChange = [this](rtl::TStrings &) {
        if (fItemIndex >= fItems.Count())
            fItemIndex = -1;
        Invalidate();
    };
}

TCustomListBox::~TCustomListBox()
{
    fItems.OnChange = nullptr;
}

void TCustomListBox::SetItemIndex(int index)
{
    if (index < -1 || index >= fItems.Count())
        index = -1;
    StoreAndRepaint(*this, fItemIndex, index);
}

int TCustomListBox::ItemHeight() const
{
    return MulDiv(13, CurrentPPI(), 96) + 2;
}

int TCustomListBox::ItemAtPos(TPoint p) const
{
    const int row = p.Y / ItemHeight();
    return p.Y >= 0 && row < fItems.Count() ? row : -1;
}

void TCustomListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (CanFocus() && !Focused())
        SetFocus();
    const int row = ItemAtPos({x, y});
    if (row >= 0)
        SetItemIndex(row);
    TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomListBox::KeyDown(WORD &key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    if (key == VK_DOWN || key == VK_UP) {
        const int next = std::clamp(fItemIndex + (key == VK_DOWN ? 1 : -1), 0, int(fItems.Count()) - 1);
        SetItemIndex(next);
        if (OnClick)
            OnClick(this);
        key = 0;
    }
}

void TCustomListBox::Paint()
{
    TCanvas &c = Canvas();
    FillSolid(c, ClientRect(), Color());
    c.SetFont(Font());
    const int h = ItemHeight();
    for (int i = 0; i < fItems.Count(); ++i) {
        TRect row = Rect(0, i * h, ClientWidth(), (i + 1) * h);
        c.Brush().SetColor(i == fItemIndex ? clHighlight : Color());
        c.FillRect(row);
        c.Font().SetColor(i == fItemIndex ? clHighlightText : PaintedTextColor(*this));
        row.Left += 2;
        c.Brush().SetStyle(bsClear);
        c.TextRect(row, fItems.Get(i), DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        c.Brush().SetStyle(bsSolid);
    }
}

// --- combo boxes

TCustomComboBox::TCustomComboBox(rtl::TComponent *owner) : TCustomControl(owner)
{
    SetBounds(0, 0, 145, 23);
    SetTabStop(true);
    SetColor(clWindow);
    fItems.OnChange = [this](rtl::TStrings &) {
        if (fItemIndex >= fItems.Count())
            Select(-1, false);
        Invalidate();
    };
}

TCustomComboBox::~TCustomComboBox()
{
    fItems.OnChange = nullptr;
}

void TCustomComboBox::Select(int index, bool notify)
{
    if (index < -1 || index >= fItems.Count())
        index = -1;
    const bool changed = Store(fItemIndex, index);
    fSyncing = true;
    SetText(index >= 0 ? fItems.Get(index) : (fStyle == csDropDownList ? QString() : Text()));
    fSyncing = false;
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
    if (fStyle == csDropDownList) {
        if (index >= 0)
            Select(index, false);
        return;
    }
    SetText(text);
}

void TCustomComboBox::Dispatch(TMessage &message)
{
    if (message.Msg == CM_TEXTCHANGED && !fSyncing) {
        // typed or written text: the index follows the item it names exactly
        fItemIndex = fItems.IndexOf(Text());
        Invalidate();
        if (!HasState(rtl::csLoading) && OnChange)
            OnChange(this);
    }
    TCustomControl::Dispatch(message);
}

void TCustomComboBox::KeyDown(WORD &key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    if ((key == VK_DOWN || key == VK_UP) && fItems.Count() > 0) {
        Select(std::clamp(fItemIndex + (key == VK_DOWN ? 1 : -1), 0, int(fItems.Count()) - 1), true);
        key = 0;
    }
}

void TCustomComboBox::Paint()
{
    TCanvas &c = Canvas();
    const TRect all = ClientRect();
    FillSolid(c, all, Color());
    c.Brush().SetColor(clBtnShadow);
    c.FrameRect(all);
    c.SetFont(Font());
    c.Brush().SetStyle(bsClear);
    c.Font().SetColor(PaintedTextColor(*this));
    TRect text = Rect(all.Left + 3, all.Top, all.Right - all.Height(), all.Bottom);
    c.TextRect(text, Text(), DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // the drop-down arrow
    const int cx = all.Right - all.Height() / 2, cy = all.Height() / 2;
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
    StoreAndRepaint(*this, fWordWrap, v);
}

void TCustomMemo::Dispatch(TMessage &message)
{
    if (message.Msg == CM_TEXTCHANGED && !fSyncing) {
        fSyncing = true;
        fLines.SetText(Text());
        fSyncing = false;
    }
    TCustomEdit::Dispatch(message);
}

void TCustomMemo::KeyPress(QChar &key)
{
    if (key == u'\r' && !ReadOnly()) {
        TCustomControl::KeyPress(key); // the handler may swallow Enter
        if (key.isNull())
            return;
        SetSelText(QStringLiteral("\r\n"));
        key = QChar();
        return;
    }
    TCustomEdit::KeyPress(key);
}

void TCustomMemo::Paint()
{
    TCanvas &c = Canvas();
    const TRect all = ClientRect();
    FillSolid(c, all, IsEnabledChain() ? Color() : clBtnFace);
    if (BorderStyle() == bsSingleBorder) {
        c.Brush().SetColor(clBtnShadow);
        c.FrameRect(all);
    }
    c.SetFont(Font());
    c.Brush().SetStyle(bsClear);
    c.Font().SetColor(PaintedTextColor(*this));
    TRect text = TextArea();
    c.TextRect(text, Text(), DT_NOPREFIX | DT_EXPANDTABS | (fWordWrap ? DT_WORDBREAK | DT_EDITCONTROL : 0));
}

// --- push buttons
TButton::TButton(rtl::TComponent *owner) : TCustomControl(owner)
{
    SetControlStyle(TControlStyle(csSetCaption | csDoubleClicks | csCaptureMouse | csClickEvents | csOpaque));
    SetTabStop(true);
    SetColor(clBtnFace);
    SetBounds(0, 0, 75, 25);
}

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
    if (TCustomForm *form = GetParentForm(this))
        form->SetModalResult(fModalResult);
    TCustomControl::Click();
}

void TButton::Dispatch(TMessage &m)
{
    switch (m.Msg) {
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
