#pragma once
// `TZELComboBox`: the styled edit whose button opens a list of its items, either editable
// with completion as the user types (csDropDown) or read-only with type-ahead search
// (csDropDownList). The list, `TZELPopuplist`, is a node tree in a topmost tool window that
// never takes the focus, attached under (or above) the combo with a click-through shadow;
// the keys stay with the combo, which drives the list.
//
// Main thread only. Look-ups run through message 1537 posted to the combo itself, the
// closing watch through its timer 1; the 500 ms type-ahead pause reads vcl::GetTickCount,
// which tests replace.
#include "controls/Didar.ZELEdit.h"
#include "platform/rtl/StringList.h"
#include "richcontrols/Didar.Utils.DropDown.h"
#include "richcontrols/Didar.ZELControls.h"

#include <functional>
#include <memory>
#include <vector>

class TGPBitmap;
class TZELComboBox;

enum : vcl::UINT {
    UM_COMBOLOOKUP = 1537, // the look-up after a change, posted to the combo
};

enum TZELComboStyle : std::uint8_t { csDropDown, csDropDownList };
enum TZELComboFlag : std::uint8_t { cfLookup, cfChange };
using TZELComboFlags = TByteSet<TZELComboFlag>;

class TZELPopuplist : public TNodeTree, public TPopupFrameOptions {
public:
    // Owned by its combo, which it reports to; it has no window parent, so that it floats
    // above every window.
    explicit TZELPopuplist(TZELComboBox *combo);
    ~TZELPopuplist() override;

    TZELComboBox *Combo() const { return fCombo; }
    int DropDownCount() const { return fDropDownCount; }
    void SetDropDownCount(int v) { fDropDownCount = v; }
    int DropDownWidth() const { return fDropDownWidth; }
    void SetDropDownWidth(int v) { fDropDownWidth = v; }
    // max(2, ShadowRadius / 1.6 rounded half to even).
    int ShadowInset() const;

    // The height the rows ask for: the first DropDownCount rows, the inset twice, the
    // caption and footer; at least ScaleToDpi(21).
    int PopupHeight() const;
    // Places the list under the combo (above it, right-aligned, near the work area's
    // edges), hands the corners over between them, and shows it.
    void Popup();
    // Shows the shadow in the outer rectangle of (x, y, w, h) and the list inside it.
    void ShowAt(int x, int y, int w, int h);
    // A Page Up or Page Down key-down to the list's own keyboard handling.
    void PageUp();
    void PageDown();
    // The shadow's window while the list shows, else null, and its last picture.
    vcl::TWinControl *ShadowWindow() const { return fWndShadow.get(); }
    const TGPBitmap *ShadowBitmap() const { return fShadowBmp.get(); }

    void Dispatch(vcl::TMessage &message) override;

protected:
    void CreateParams(vcl::TCreateParams &params) override;
    void DestroyWnd() override;
    void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;

private:
    void DestroyShadow();
    TZELComboBox *fCombo;
    std::unique_ptr<vcl::TWinControl> fWndShadow;
    std::unique_ptr<TGPBitmap> fShadowBmp;
    int fDropDownWidth = 0;
    int fDropDownCount = 8;
};

// The combo's items: a string list that tells the combo of every change (its look-up
// index is then made again on the next search).
class TZELComboItems final : public rtl::TStringList {
public:
    std::function<void()> OnItemsChanged;

protected:
    void Changed() override
    {
        if (OnItemsChanged)
            OnItemsChanged();
        rtl::TStringList::Changed();
    }
};

class TZELComboBox : public TZELEdit {
public:
    explicit TZELComboBox(rtl::TComponent *owner = nullptr);
    ~TZELComboBox() override;

    // Below 1: the combo's width.
    int DropDownWidth() const { return fDropDownWidth; }
    void SetDropDownWidth(int v) { fDropDownWidth = v; }
    // Clamped to 1..512.
    int DropDownCount() const { return fDropDownCount; }
    void SetDropDownCount(int v);
    bool GridLine() const { return fGridLine; }
    void SetGridLine(bool v) { fGridLine = v; }
    vcl::TColor GridLineColor() const { return fGridLineColor; }
    void SetGridLineColor(vcl::TColor v) { fGridLineColor = v; }
    // -1: the combo's client height + 4.
    int ItemHeight() const { return fItemHeight; }
    void SetItemHeight(int v) { fItemHeight = v; }
    int ItemIndex() const { return fItemIndex; }
    // Clamped to -1 .. Count - 1 outside design mode.
    void SetItemIndex(int value);
    rtl::TStrings &Items() { return fItems; }
    const rtl::TStrings &Items() const { return fItems; }
    void SetItems(const rtl::TStrings &items) { fItems.Assign(items); }
    TZELComboStyle Style() const { return fStyle; }
    void SetStyle(TZELComboStyle v);
    // The edit's error and warning looks (Style of the styled edit).
    TZELEditStyle EditStyle() const { return TZELEdit::Style(); }
    void SetEditStyle(TZELEditStyle v) { TZELEdit::SetStyle(v); }
    vcl::TColor SelectionColor() const { return fSelectionColor; }
    void SetSelectionColor(vcl::TColor v) { fSelectionColor = v; }
    vcl::TColor SelectionTextColor() const { return fSelectionTextColor; }
    void SetSelectionTextColor(vcl::TColor v) { fSelectionTextColor = v; }
    // The text that look-ups match in csDropDownList (the typed prefix).
    QString LookupText() const { return lookupText; }
    TZELComboFlags Flags() const { return iFlags; }

    QString Text() const { return vcl::TControl::Text(); }
    // Also the look-up text; in csDropDownList the list's current row follows and the
    // edit shows the row's own spelling. ItemIndex is left alone.
    void SetText(const QString &value);
    // Text, list and items emptied, no item selected, no event.
    void Clear();

    // The list exists and shows.
    bool PopupVisible() const;
    // Null before the first opening.
    TZELPopuplist *Popuplist() const { return fPopuplist.get(); }
    // The first item equal to s ignoring case, else the first that starts with it; -1.
    int FindItem(const QString &s) const;
    // In the list's rows from its current row round once (the look-up text in
    // csDropDownList, else Text): the row equal to it when `exact`, else (or failing that)
    // the first that starts with it. It becomes the list's current row; -1 for none.
    int FindInList(bool exact);
    // Fills the list from the items and, with `show`, pops it up.
    void OpenList(bool show);
    void CloseList();
    // The list's current row becomes the choice; the list closes in any case.
    virtual void SelectListItem(bool selectAll);
    virtual void DoDropItem(TNodeItem *row);
    virtual void DoSelect();
    // The button's release (message 1312): closes the list unless the press opened it.
    virtual void DoButtonRelease();

    TNodeClickEvent OnDropItem;
    vcl::TNotifyEvent OnSelect, OnBeforeDropDown, OnCloseUp;

    void Dispatch(vcl::TMessage &message) override;
    void ChangeScale(int m, int d, bool isDpiChange) override;

protected:
    void CreateParams(vcl::TCreateParams &params) override;
    void DrawButton(TGPBitmap &surface, const vcl::TRect &rect, bool hovered, bool pressed) override;
    void ButtonMouseDown() override;
    void ButtonClick() override { DoButtonRelease(); }
    void Change() override;
    void KeyDown(vcl::WORD &key, vcl::TShiftState shift) override;
    void KeyPress(QChar &key) override;
    void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;

private:
    void DeferredLookup();
    void StartWatch();
    void StopWatch();
    void WatchTick();
    int ListTopDistance() const;
    void ShowItemText(int index);
    void BuildSearchIndex() const;

    int fDropDownWidth = 0;
    int fDropDownCount = 8;
    std::unique_ptr<TZELPopuplist> fPopuplist;
    TZELComboItems fItems;
    // The items' indexes by text length, in order: only items as long as a text can equal
    // it. Made on demand.
    mutable std::vector<std::vector<int>> fByLength;
    mutable bool fSearchIndexValid = false;
    // The last text searched and the first item that starts with it (-1: none): a longer
    // text typed after it can only start an item from there on.
    mutable QString fLastPrefix;
    mutable int fLastPrefixItem = -1;
    // What each row of the list showed when it was made (its content's plain text).
    std::vector<QString> fRowTexts;
    QString ListRowText(int row) const;
    int fItemIndex = -1;
    int fItemHeight = -1;
    TZELComboStyle fStyle = csDropDown;
    bool fGridLine = false;
    vcl::TColor fGridLineColor = vcl::TColor(15263976);
    vcl::TColor fSelectionTextColor = vcl::TColor(16777215);
    vcl::TColor fSelectionColor = vcl::TColor(13606400);
    TGPRoundCorners fBakCorners = AllRoundCorners();
    TZELComboFlags iFlags;
    QString lookupText;
    vcl::DWORD lastPressTime = 0;
    bool popupTimerOn = false;
    int popupDistance = 0;
    bool fInCloseList = false;
};

// The combo's class and its published properties for form files; once.
void RegisterZELComboBoxClasses();
