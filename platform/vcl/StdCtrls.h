#pragma once
// The standard controls that forms place and that the library's own controls derive
// from: labels, check boxes (multi-line captions), radio buttons (exclusive among the
// radio buttons of one parent), edits and masked edits, group boxes, minimal list boxes,
// combo boxes and memos, and push buttons. The model is the truth; painting shows it
// with the window colours. Setting a value by code raises the same event as the user's change,
// except while the control is being read from a form file.
#include "platform/rtl/StringList.h"
#include "platform/vcl/Controls.h"

#include <functional>

namespace vcl {

enum TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout : std::uint8_t { tlTop, tlCenter, tlBottom };
enum TCheckBoxState : std::uint8_t { cbUnchecked, cbChecked, cbGrayed };
enum TEditCharCase : std::uint8_t { ecNormal, ecUpperCase, ecLowerCase };
enum TBorderStyle : std::uint8_t { bsNoBorder, bsSingleBorder };

// DT_ flags of a caption in a rectangle.
unsigned AlignmentFlags(TAlignment alignment, TTextLayout layout, bool wordWrap, bool showAccelChar);

class TCustomLabel : public TGraphicControl {
public:
    explicit TCustomLabel(rtl::TComponent *owner = nullptr);

    TAlignment Alignment() const { return fAlignment; }
    void SetAlignment(TAlignment v);
    TTextLayout Layout() const { return fLayout; }
    void SetLayout(TTextLayout v);
    bool WordWrap() const { return fWordWrap; }
    void SetWordWrap(bool v);
    bool Transparent() const { return fTransparent; }
    void SetTransparent(bool v);
    bool ShowAccelChar() const { return fShowAccelChar; }
    void SetShowAccelChar(bool v);
    // The control that an "&" accelerator of the caption focuses.
    TWinControl *FocusControl() const { return fFocusControl; }
    void SetFocusControl(TWinControl *control) { fFocusControl = control; }

    void Dispatch(TMessage &message) override;
    void Loaded() override;
    // A right-aligned label keeps its right edge, a centred one its centre.
    void AdjustSize() override;

protected:
    void Paint() override;
    bool CanAutoSize(int &newWidth, int &newHeight) override;
    // The caption's rectangle for the current settings, measured with DT_CALCRECT.
    TRect TextBounds();

private:
    TAlignment fAlignment = taLeftJustify;
    TTextLayout fLayout = tlTop;
    bool fWordWrap = false;
    bool fTransparent = false;
    bool fShowAccelChar = true;
    TWinControl *fFocusControl = nullptr;
};

class TLabel : public TCustomLabel {
public:
    using TCustomLabel::TCustomLabel;
};

// Check boxes and radio buttons: a 13-pixel box (at 96 DPI) and the caption beside it,
// wrapped when WordWrap (the platform's multi-line style).
class TButtonControl : public TCustomControl {
public:
    explicit TButtonControl(rtl::TComponent *owner = nullptr);
    bool WordWrap() const { return fWordWrap; }
    void SetWordWrap(bool v);
    // taRightJustify: the box on the left (the default), taLeftJustify: on the right.
    TAlignment Alignment() const { return fAlignment; }
    void SetAlignment(TAlignment v);
    virtual bool Checked() const = 0;
    virtual void SetChecked(bool v) = 0;
    void Dispatch(TMessage &message) override;

protected:
    void Paint() override;
    void KeyPress(QChar &key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    // A left release inside toggles.
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    // What a click or the space bar does.
    virtual void Toggle() = 0;
    // Draws the box in r.
    virtual void PaintBox(TCanvas &canvas, const TRect &r) = 0;
    int BoxSize() const;

private:
    bool fWordWrap = false;
    TAlignment fAlignment = taRightJustify;
};

class TCustomCheckBox : public TButtonControl {
public:
    explicit TCustomCheckBox(rtl::TComponent *owner = nullptr);
    bool Checked() const override { return fState == cbChecked; }
    void SetChecked(bool v) override { SetState(v ? cbChecked : cbUnchecked); }
    TCheckBoxState State() const { return fState; }
    // Runs Click (OnClick) when the state changes, unless loading.
    void SetState(TCheckBoxState state);
    bool AllowGrayed() const { return fAllowGrayed; }
    void SetAllowGrayed(bool v) { fAllowGrayed = v; }
    void Click() override;

protected:
    // Unchecked, checked, then grayed when allowed, then unchecked.
    void Toggle() override;
    void PaintBox(TCanvas &canvas, const TRect &r) override;

private:
    TCheckBoxState fState = cbUnchecked;
    bool fAllowGrayed = false;
    bool fInClick = false;
};

class TCheckBox : public TCustomCheckBox {
public:
    using TCustomCheckBox::TCustomCheckBox;
};

class TRadioButton : public TButtonControl {
public:
    explicit TRadioButton(rtl::TComponent *owner = nullptr);
    bool Checked() const override { return fChecked; }
    // Checking unchecks the other radio buttons of the same parent, then runs Click.
    void SetChecked(bool v) override;

protected:
    // Only an unchecked button reacts: it becomes checked.
    void Toggle() override;
    void PaintBox(TCanvas &canvas, const TRect &r) override;

private:
    bool fChecked = false;
};

// A text field: typed characters go through KeyPress (a handler may change or swallow
// them), then the case, length and read-only rules. While focused it owns the system caret
// and keeps it in view; Shift with the arrows, Home and End, a mouse drag or a double click
// (a word) select; Ctrl+C, X, V and Z (and Ctrl+Insert, Shift+Insert, Shift+Delete) copy,
// cut, paste and undo the last change (one level, as the system's edit).
class TCustomEdit : public TCustomControl {
public:
    explicit TCustomEdit(rtl::TComponent *owner = nullptr);

    int MaxLength() const { return fMaxLength; }
    // 0: no limit. A shorter limit does not cut the current text.
    void SetMaxLength(int v) { fMaxLength = std::max(0, v); }
    bool ReadOnly() const { return fReadOnly; }
    void SetReadOnly(bool v);
    TEditCharCase CharCase() const { return fCharCase; }
    // Also converts the current text.
    void SetCharCase(TEditCharCase v);
    QChar PasswordChar() const { return fPasswordChar; }
    // #0 shows the text as it is; may change while shown.
    void SetPasswordChar(QChar c);
    QString TextHint() const { return fTextHint; }
    void SetTextHint(const QString &v);
    TBorderStyle BorderStyle() const { return fBorderStyle; }
    void SetBorderStyle(TBorderStyle v);
    bool Modified() const { return fModified; }
    void SetModified(bool v) { fModified = v; }
    // Whether the selection stays shown while another control has the focus.
    bool HideSelection() const { return fHideSelection; }
    void SetHideSelection(bool v);

    // 0-based caret position and selection length, clamped to the text.
    int SelStart() const { return std::min(fCaret, fAnchor); }
    // Moves the caret there and empties the selection.
    void SetSelStart(int v);
    int SelLength() const { return std::abs(fCaret - fAnchor); }
    void SetSelLength(int v);
    QString SelText() const { return Text().mid(SelStart(), SelLength()); }
    // Replaces the selection (read-only or not: code may always write).
    void SetSelText(const QString &v);
    void SelectAll();
    void Clear() { SetText(QString()); }
    // The caret's position (the moving end of the selection).
    int CaretPos() const { return fCaret; }
    // What the field shows: the text, or one PasswordChar per character.
    QString DisplayText() const;

    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    bool CanUndo() const { return fCanUndo; }
    void Undo();
    void ClearUndo() { fCanUndo = false; }

    // The rectangle the text is laid out in (client coordinates); EM_SETRECTNP sets it.
    TRect FormattingRect() const;
    // Pixels the text is scrolled by (left for one line, up for several).
    int ScrollOffset() const { return fScrollX; }
    int FirstVisibleLine() const { return fTopLine; }

    TNotifyEvent OnChange;
    void Dispatch(TMessage &message) override;

protected:
    // One row of the layout: `start` and `length` in the text.
    struct TTextLine {
        int start = 0;
        int length = 0;
    };
    virtual void Change();
    void Paint() override;
    void KeyDown(WORD &key, TShiftState shift) override;
    // OnKeyPress, then EditChar.
    void KeyPress(QChar &key) override;
    // What the field does with a typed character: the Ctrl codes, Backspace, or typing
    // (Ctrl+V and Shift+Insert paste through WM_PASTE, so a descendant sees every paste).
    void EditChar(QChar &key);
    // Whether the base painting draws the text hint (a descendant may draw its own).
    virtual bool PaintsTextHint() const { return true; }
    // Where a single line sits in its formatting rectangle while it fits.
    virtual TAlignment TextAlignment() const { return taLeftJustify; }
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void DoEnter() override;
    QString ApplyCase(const QString &text) const;
    // Where the text starts inside the control.
    TRect TextArea() const;
    virtual bool MultiLine() const { return false; }
    // The rows the text is shown in; one for a single-line field.
    virtual QList<TTextLine> LayoutLines();
    int LineHeight();
    int LineOfPos(const QList<TTextLine> &lines, int pos) const;
    // The text position nearest to a client point.
    int PosAtPoint(TPoint p);
    // The client point where the caret stands before `pos`.
    TPoint PointOfPos(int pos);
    // How far a single line that fits moves right for TextAlignment.
    int AlignShift(const QString &shown, const TRect &r);
    // Moves the caret; `extend` keeps the anchor (a selection grows), else both move.
    void MoveCaret(int pos, bool extend, bool scroll = true);
    // Scrolls so that the caret shows, then places the system caret.
    void ScrollCaret();
    // Replaces the selection by what the user typed or pasted, kept for Undo.
    void UserReplace(const QString &text);
    void PaintText(TCanvas &canvas);
    // What a focus change does to the field: the caret made or destroyed, the border repainted.
    void FocusGained();
    void FocusLost();
    // Whether the field paints as focused (a combo box's field: while the box is).
    virtual bool ShowsFocus() const { return Focused(); }

private:
    void Insert(const QString &text);
    void UpdateCaret();
    int fMaxLength = 0;
    bool fReadOnly = false;
    TEditCharCase fCharCase = ecNormal;
    QChar fPasswordChar;
    QString fTextHint;
    TBorderStyle fBorderStyle = bsSingleBorder;
    bool fModified = false;
    bool fHideSelection = true;
    int fCaret = 0;
    int fAnchor = 0;
    int fScrollX = 0;
    int fTopLine = 0;
    TRect fFormatRect;
    bool fHasFormatRect = false;
    QString fUndoText;
    int fUndoCaret = 0;
    bool fCanUndo = false;
    bool fOwnsCaret = false;
    bool fMouseSelecting = false;
    bool fUserEdit = false;
    bool fTypingRun = false;
    bool fAutoSelect = true;

public:
    // Tab into the field selects its whole text.
    bool AutoSelect() const { return fAutoSelect; }
    void SetAutoSelect(bool v) { fAutoSelect = v; }
};

class TEdit : public TCustomEdit {
public:
    using TCustomEdit::TCustomEdit;
};

// The masked edit's base. The mask is kept for the callers that read it; input is not
// formatted by it (the platform's mask alphabet differs from Qt's), so the text is the
// masked text.
class TCustomMaskEdit : public TCustomEdit {
public:
    using TCustomEdit::TCustomEdit;
    QString EditMask() const { return fEditMask; }
    void SetEditMask(const QString &mask) { fEditMask = mask; }
    bool IsMasked() const { return !fEditMask.isEmpty(); }
    QString EditText() const { return Text(); }

private:
    QString fEditMask;
};

class TMaskEdit : public TCustomMaskEdit {
public:
    using TCustomMaskEdit::TCustomMaskEdit;
};

// A framed box whose caption sits in its top border; children go below the caption.
class TCustomGroupBox : public TCustomControl {
public:
    explicit TCustomGroupBox(rtl::TComponent *owner = nullptr);
    void AdjustClientRect(TRect &rect) override;
    void Dispatch(TMessage &message) override;

protected:
    void Paint() override;
};

class TGroupBox : public TCustomGroupBox {
public:
    using TCustomGroupBox::TCustomGroupBox;
};

enum TListBoxStyle : std::uint8_t { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };
enum TOwnerDrawStateFlag : std::uint16_t {
    odSelected = 0x1, odGrayed = 0x2, odDisabled = 0x4, odChecked = 0x8, odFocused = 0x10, odDefault = 0x20,
    odComboBoxEdit = 0x1000,
};
Q_DECLARE_FLAGS(TOwnerDrawState, TOwnerDrawStateFlag)
// Paints item `index` in `rect` on the control's canvas (brush and font already set for
// the state).
using TDrawItemEvent = std::function<void(TWinControl *control, int index, TRect rect, TOwnerDrawState state)>;

// A list of strings, one row per item, in a sunken border with a vertical bar when the
// rows do not fit. A click or the keys select (the selected row is kept in view), the
// wheel scrolls three rows a notch, typing goes to the next item starting with the typed
// letters. Owner-drawn styles paint rows through OnDrawItem.
class TCustomListBox : public TCustomControl {
public:
    explicit TCustomListBox(rtl::TComponent *owner = nullptr);
    ~TCustomListBox() override;
    rtl::TStrings *Items() { return &fItems; }
    int ItemIndex() const { return fItemIndex; }
    // -1 for none; other values outside the items are refused as -1. Scrolls the row into view.
    void SetItemIndex(int index);
    int ItemHeight() const;
    void SetItemHeight(int v);
    // The item at a client point, -1 below the last one.
    int ItemAtPos(TPoint p) const;
    TRect ItemRect(int index) const;
    int TopIndex() const { return fTopIndex; }
    void SetTopIndex(int index);
    // Rows that show whole.
    int VisibleRows() const;
    TListBoxStyle Style() const { return fStyle; }
    void SetStyle(TListBoxStyle v);
    TBorderStyle BorderStyle() const { return fBorderStyle; }
    void SetBorderStyle(TBorderStyle v);
    TDrawItemEvent OnDrawItem;
    void Dispatch(TMessage &message) override;

protected:
    void CreateParams(TCreateParams &params) override;
    void CreateWnd() override;
    void Paint() override;
    // The default row: the item's text on the state's colours.
    virtual void DrawItem(int index, const TRect &rect, TOwnerDrawState state);
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(WORD &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;
    void Resize() override;
    // The user chose `index` (click or key): selects it and runs Click.
    virtual void UserSelect(int index);
    void UpdateScrollBar();
    // The item after the current one that starts with `prefix` (without case), or -1.
    int FindPrefix(const QString &prefix, int from) const;

private:
    rtl::TStringList fItems;
    int fItemIndex = -1;
    int fTopIndex = 0;
    int fItemHeight = 0;
    TListBoxStyle fStyle = lbStandard;
    TBorderStyle fBorderStyle = bsSingleBorder;
    QString fTyped;
    DWORD fTypedAt = 0;
    int fWheelRest = 0;
};

class TListBox : public TCustomListBox {
public:
    using TCustomListBox::TCustomListBox;
};

enum TComboBoxStyle : std::uint8_t { csDropDown, csSimple, csDropDownList };

class TComboListWindow;
class TComboEdit;

// Items, the item index and the text. Choosing an item sets the text; an edited text
// that names no item leaves the index at -1. csDropDown and csSimple edit their text in an
// edit field; csDropDown and csDropDownList drop down a list window below the box (a click
// on the box of a csDropDownList or on the arrow, Alt+Down or F4), closed by Enter or a
// click on an item (the item is chosen), Escape or a click elsewhere (nothing changes);
// csSimple shows its list always. Typed letters go to the first item they begin.
class TCustomComboBox : public TCustomControl {
public:
    explicit TCustomComboBox(rtl::TComponent *owner = nullptr);
    ~TCustomComboBox() override;
    rtl::TStrings *Items() { return &fItems; }
    int ItemIndex() const { return fItemIndex; }
    void SetItemIndex(int index);
    TComboBoxStyle Style() const { return fStyle; }
    void SetStyle(TComboBoxStyle style);
    // For csDropDownList, a text that is no item leaves the text and index unchanged.
    void SetComboText(const QString &text);
    int DropDownCount() const { return fDropDownCount; }
    void SetDropDownCount(int v) { fDropDownCount = std::max(1, v); }
    bool DroppedDown() const;
    void SetDroppedDown(bool v);
    // The list window while the box lives (a child for csSimple).
    TCustomListBox *ListWindow() const;
    // The edit field of csDropDown and csSimple, null for csDropDownList.
    TCustomEdit *EditField() const;
    bool Focused() const;
    void SetFocus() override;
    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;
    void Dispatch(TMessage &message) override;

protected:
    friend class TComboListWindow;
    friend class TComboEdit;
    void Paint() override;
    void KeyDown(WORD &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void BoundsChanged() override;
    // A closed box steps through its items, a dropped one scrolls its list.
    bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;
    // The keys a dropped or closed box handles itself; true when it took the key.
    bool ComboKey(WORD key, TShiftState shift);
    void CloseUp(bool accept);
    // The drop-down button's rectangle; styled boxes give their own width.
    virtual TRect ButtonRect() const;
    // The typing that follows OnKeyPress: the character goes into the edit field, and with
    // `complete` the box completes the typed beginning (or, without edit field, finds the
    // item the typed letters begin). Boxes with completion rules of their own pass false.
    void TypeKey(QChar &key, bool complete);

private:
    void Select(int index, bool notify);
    void LayoutParts();
    rtl::TStringList fItems;
    int fItemIndex = -1;
    TComboBoxStyle fStyle = csDropDown;
    int fDropDownCount = 8;
    bool fSyncing = false;
    QString fTyped;
    DWORD fTypedAt = 0;
    TComboListWindow *fList = nullptr;
    TComboEdit *fEdit = nullptr;
};

class TComboBox : public TCustomComboBox {
public:
    using TCustomComboBox::TCustomComboBox;
};

// A multi-line text whose lines are a string list kept in step with the text; rows wrap
// at the formatting rectangle's width when WordWrap. Up and Down move between rows, Enter
// starts a line (WantReturns), Tab types a tab when WantTabs.
class TCustomMemo : public TCustomEdit {
public:
    explicit TCustomMemo(rtl::TComponent *owner = nullptr);
    ~TCustomMemo() override;
    rtl::TStrings *Lines() { return &fLines; }
    bool WordWrap() const { return fWordWrap; }
    void SetWordWrap(bool v);
    bool WantReturns() const { return fWantReturns; }
    void SetWantReturns(bool v) { fWantReturns = v; }
    bool WantTabs() const { return fWantTabs; }
    void SetWantTabs(bool v) { fWantTabs = v; }
    void Dispatch(TMessage &message) override;

protected:
    void KeyDown(WORD &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    bool MultiLine() const override { return true; }
    QList<TTextLine> LayoutLines() override;

private:
    rtl::TStringList fLines;
    bool fWordWrap = true;
    bool fWantReturns = true;
    bool fWantTabs = false;
    bool fSyncing = false;
};

class TMemo : public TCustomMemo {
public:
    using TCustomMemo::TCustomMemo;
};

// A push button with Caption, Default, Cancel and ModalResult, painted by the layer;
// Enter and Escape reach the default and cancel buttons through CM_DIALOGKEY, "&"
// accelerators through CM_DIALOGCHAR.
class TButton : public TCustomControl {
public:
    explicit TButton(rtl::TComponent *owner = nullptr);

    bool Default() const { return fDefault; }
    void SetDefault(bool v);
    bool Cancel() const { return fCancel; }
    void SetCancel(bool v) { fCancel = v; }
    int ModalResult() const { return fModalResult; }
    void SetModalResult(int v) { fModalResult = v; }
    // Sets the form's ModalResult, then runs OnClick.
    void Click() override;
    // Whether Enter clicks this button now: the focused button, or the default one while
    // no other button has the focus.
    bool IsActiveDefault() const { return fActive; }

    void Dispatch(TMessage &message) override;

protected:
    void CreateParams(TCreateParams &params) override;
    void Paint() override;
    void KeyDown(WORD &key, TShiftState shift) override;
    void KeyUp(WORD &key, TShiftState shift) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    bool fDefault = false;
    bool fCancel = false;
    bool fActive = false;
    bool fSpaceDown = false;
    int fModalResult = 0;
};

} // namespace vcl

Q_DECLARE_OPERATORS_FOR_FLAGS(vcl::TOwnerDrawState)
