#pragma once
// The one in-place editor of edit atoms. It owns no window: it borrows the host control's
// window for the caret and its canvas for measuring, keeps the caret, the selection and an
// undo text, scrolls the atom's text to keep the caret in view and opens the atom's
// drop-down panel. Only one edit runs in the whole program, so the editor is a class of
// static members and is never instantiated.
//
// The host calls Init when an edit starts, then ShowCursor; it forwards its key-down and
// key-press handling (KeyDown, KeyPress) and mouse positions (MoveCursorToX), and calls
// Done when the edit ends. The editor answers through the messages below, sent at once to
// the host's window, and through the change callback fOnNotify.
//
// The editor forgets what dies under it: a host that is freed, the atom (its content
// cleared, the atom removed, the content freed) and the drop panel. Freeing the atom or
// its content ends the edit first, with message WM_ATOMEDIT_DONE.
//
// Main thread only.
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Controls.h"
#include "richcontrols/Didar.Utils.RichContent.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class TDropDownPanel;
class TDropDownList;
class TCursorBlinkTimer;

// Messages from the editor to its host (SendMessage).
enum : vcl::UINT {
    WM_ATOMEDIT_DONE = 1799,      // wParam atom ID: the edit ended, the host forgets its atom
    WM_ATOMEDIT_DROPTYPE = 1810,  // wParam the atom: answer the drop-down's data type
    WM_ATOMEDIT_DROPPANEL = 1811, // wParam the panel: give it its font and LocOffset
    WM_ATOMEDIT_DROPLIST = 1812,  // wParam the editor's value list, lParam atom ID: fill it
    WM_ATOMEDIT_SEARCH = 1820,    // wParam atom ID: the search button was pressed
    WM_ATOMEDIT_ELLIPSIS = 1821,  // wParam atom ID: the ellipsis button was pressed
};

// Kinds of fOnNotify.
enum : std::uint8_t {
    anTextChanged = 0, // also sets fModified
    anCaretMoved = 1,  // the caret or the selection
    anCopied = 2,
    anCut = 3,
    anPasted = 4,
};
using TAtomEditNotify = std::function<void(TAtomItem *atom, std::uint8_t kind)>;

class TAtomEditor {
public:
    TAtomEditor() = delete;

    // An unset selection end or protected range.
    static constexpr int NoPos = -999999;

    enum TDatePart : std::uint8_t { dpSeparator, dpDay, dpMonth, dpYear };
    struct TDatePartItem {
        TDatePart Part = dpSeparator;
        int Start = 0; // 1-based
        int Len = 0;
        int Offset = 0; // filled by FindDatePart only
        bool Found = false;
    };

    // --- what hosts read and write directly
    static inline void *fTagX = nullptr; // host's first tag (tree and grid: the column)
    static inline void *fTagY = nullptr; // second tag (the row item, or the atom)
    static inline TAtomItem *fAtom = nullptr;
    static inline TAtomDataType fDataType = dtText;
    static inline bool fAllowDecimals = true;
    static inline vcl::TRect fEditRect;
    static inline int fCaretPos = 0;
    static inline std::uint8_t fExtendSel = 0; // non-zero: caret moves extend the selection
    static inline bool fModified = false;
    static inline TAtomEditNotify fOnNotify;
    static inline TDropDownPanel *fDropPanel = nullptr; // cleared by the panel's destructor
    static inline QChar fPasswordChar = u'$';

    // --- life cycle
    // Starts editing aAtom of aContent in ctrl; rcBounds is the content's rectangle and
    // rcEdit the atom's box, both in ctrl's client coordinates. aPos: the caret (>= 0),
    // NoPos: everything selected, another negative value: the caret at the end.
    static void Init(vcl::TCustomControl *ctrl, TRichContent *aContent, TAtomItem *aAtom, const vcl::TRect &rcBounds,
                     const vcl::TRect &rcEdit, const QString &aText, int aPos);
    // Ends the edit; with aRefresh the host hears WM_ATOMEDIT_DONE and the atom's box is
    // repainted (at once with aUpdate).
    static void Done(bool aRefresh, bool aUpdate);
    static void ResetContent() { fContent = nullptr; }
    static void ResetModified() { fModified = false; }
    static void SetTagX(void *x);
    static void SetTagY(void *y);
    static void SetBounds(const vcl::TRect &r);
    static void SetOrigin(const vcl::TPoint &p);

    // --- caret
    static void ShowCursor();
    static void HideCursor();
    // Restarts the caret's blink (the blink timer calls it).
    static void UpdateCursor();
    static int CursorX();
    static int CursorY();
    static bool CursorVisible() { return fCaretCreated; }

    // --- text
    static QString Text();
    static void SetText(const QString &s);
    static int TextLength() { return int(fCharPos.size()); }
    static int TextWidth() { return fCharPos.empty() ? 0 : fCharPos.back(); }
    // 1-based; #0 outside the text. Writing replaces in place without notification.
    static QChar getChars(int index);
    static void setChars(int index, QChar ch);
    // The atom's MaxLength, 0 for no limit.
    static int EditMaxLength();
    static void InsertText(const QString &s);
    static QString SelectedText();
    static void Undo();
    static void Refresh();
    static void Invalidate(bool aEditorOnly);

    // --- selection
    static TAtomEditSelection Selection();
    static int SelLength() { return Selection().len; }
    static void Select(int start, int len);
    static void SelectAll(bool aUpdate);
    static void SelectWord();
    static bool IsAllSelected();
    static void ResetSelection();
    static void ProtectSelection();
    static void UnprotectSelection() { fProtStart = NoPos; }
    static bool IsSelectionProtected() { return fProtStart != NoPos; }
    static void SetSelStart(int p);
    static void SetSelStop(int p);
    static void SelectFrom(int n);

    // --- caret movement
    static void MoveCursor(int p);
    // x relative to the edit's left, in host pixels.
    static void MoveCursorToX(int x);
    // Scrolls the text so that the caret stays visible; true when the offsets changed.
    static bool AdjustAtomOffset();
    static int VisibleWidth();

    // --- queries
    // Also true while any edit shows its caret: hosts check IsOwner as well.
    static bool IsActive(const vcl::TWinControl *aOwner);
    static bool IsOwner(const vcl::TWinControl *aOwner) { return aOwner == fOwner; }
    static bool IsAtom(const TAtomItem *aAtom) { return aAtom == fAtom; }
    static bool IsTarget(const void *aTagX, const void *aTagY, std::uint16_t aAtomID);
    static bool IsOverwrite() { return fOverwrite || fDataType == dtDate; }

    // --- drop-down
    static void DropDown(vcl::TWinControl *aOwner, const vcl::TRect &aTagRect);
    static void CloseUp();
    static void ReplaceValue(bool aClose, bool aSelectAll);
    static bool IsDropListVisible(const vcl::TWinControl *aControl);
    static bool IsDropListVisible();
    static bool IsPopupControl(const vcl::TControl *ctl);

    // --- keyboard
    static void KeyPress(QChar &key);
    static void KeyDown(vcl::WORD &key, vcl::TShiftState shift);
    static void KeyUp(vcl::WORD &, vcl::TShiftState) {}
    static void WordLeft();
    static void WordRight();

    // --- dates
    static void SetDateMask(const QString &mask);
    // 0 also for a text whose parts form no date (month 13, a blank day): hosts that must
    // tell that from no date at all ask TryDateValue.
    static rtl::TDateTime DateValue();
    static bool TryDateValue(rtl::TDateTime &value);
    static void SetDateValue(rtl::TDateTime d);
    static TDatePartItem FindDatePart(int index);
    static int DatePartValue(TDatePart part);
    static void WriteDatePart(TDatePart part, int value);
    static const std::vector<TDatePartItem> &DateParts() { return fDateParts; }
    static QChar DateSeparator() { return fDateSeparator; }

    // --- state that only the editor writes
    static vcl::TWinControl *Owner() { return fOwner; }
    static TRichContent *Content() { return fContent; }
    static const vcl::TRect &Bounds() { return fBounds; }
    static const vcl::TPoint &Origin() { return fOrigin; }
    static const std::vector<int> &CharPos() { return fCharPos; }
    static int SelStart() { return fSelStart; }
    static int SelStop() { return fSelStop; }
    static int ProtStart() { return fProtStart; }
    static int ProtStop() { return fProtStop; }
    static const QString &UndoText() { return fUndoText; }
    static int CaretWidth() { return fCaretWidth; }
    static int CaretHeight() { return fCaretHeight; }
    static bool Overwrite() { return fOverwrite; }
    static const vcl::TSize &TextSize() { return fTextSize; }
    // The scratch value list that hosts fill for atoms without a list of their own.
    static TDropDownList &DropList();
    static TCursorBlinkTimer &BlinkTimer();

    // Ends any edit without telling the host, frees the panel, the list and the timer and
    // brings every variable back to its start value (between tests, and at shut-down).
    static void ResetState();

    // Called by atoms and contents as they die.
    static void AtomDestroyed(const TAtomItem *atom);
    static void ContentCleared(const TRichContent *content);
    static void ContentDestroyed(const TRichContent *content);

private:
    static void ClassCreate();
    static void WatchOwner(vcl::TWinControl *owner);
    static void OwnerDestroyed();
    static void Measure();
    static void ClampCaret();
    static void Notify(std::uint8_t kind);
    static vcl::HWND OwnerHandle();
    static TAtomEdit *Edit();
    static bool IsDate() { return fDataType == dtDate; }
    // The atom's box moved by fBounds' top-left corner.
    static vcl::TRect AtomBox();
    static bool DateKeyPress(QChar &key);
    static void InsertKey(QChar &key);
    // The key as the data type takes it at position p of t (the text without the
    // selection), or #0 when refused.
    static QChar FilterKey(QChar key, const QString &t, int p);
    static void Paste();
    static void StepDate(int direction);
    static void Copy(bool cut);

    static inline vcl::TWinControl *fOwner = nullptr;
    static inline TRichContent *fContent = nullptr;
    static inline vcl::TRect fBounds;
    static inline TPadd fPadding;
    static inline bool fCaretCreated = false;
    static inline int fCaretWidth = 1;
    static inline int fCaretHeight = 12;
    static inline std::vector<int> fCharPos;
    static inline int fSelStart = NoPos;
    static inline int fSelStop = NoPos;
    static inline int fProtStart = NoPos;
    static inline int fProtStop = NoPos;
    static inline QString fUndoText;
    static inline vcl::TSize fTextSize;
    static inline vcl::TPoint fOrigin;
    static inline bool fOverwrite = false;
    static inline std::vector<TDatePartItem> fDateParts;
    static inline QChar fDateSeparator = u'/';
    static inline bool fCreated = false;
};
