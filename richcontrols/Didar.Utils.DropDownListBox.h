#pragma once
// The drop-down panel that offers an edit atom's value list: one row per entry, "<->"
// lines as half-height separators, a colour swatch before each entry of a colour list,
// paging and line keys, incremental search, and the choice written back into the atom
// through the atom editor.
#include "richcontrols/Didar.Utils.DropDown.h"

#include <functional>
#include <memory>
#include <vector>

class TDropDownItemList;

class TDropDownListBox : public TDropDownPanel {
public:
    explicit TDropDownListBox(rtl::TComponent *owner = nullptr);
    ~TDropDownListBox() override;

    // The inner list (owned, filling the panel).
    TDropDownItemList *List() const { return fList; }
    // The rows' default height (the editor sets it to the atom's height + 2).
    int RowHeight() const;
    void SetRowHeight(int value);
    // The value list shown: the atom's own, else the editor's shared one.
    TDropDownList *Values() const { return fValues; }
    int ItemIndex() const;
    void SetItemIndex(int index);

    bool IsMe(const vcl::TControl *control) const override;
    void DoFillDropList(TAtomEdit *atom) override;
    void DoGetPopupRect(int inset) override;
    void ReplaceValue() override;
    void Select(const QString &text) override;
    void KeyDown(vcl::WORD &key, vcl::TShiftState shift) override;

protected:
    // The swatch of a colour list's row, left of its text (which `rect` then starts after).
    void ListItemPaintContent(int index, vcl::TCanvas &canvas, vcl::TRect &rect);
    void ListMouseUp(vcl::TMouseButton button, int x, int y);

private:
    TDropDownItemList *fList = nullptr;
    TDropDownList *fValues = nullptr;
};

// The list inside the panel: rows with a tag, a rich content and a height; separators are
// never current. Only what the panel needs of a tree view.
class TDropDownItemList : public vcl::TCustomControl {
public:
    struct TItem {
        int Tag = 0;
        bool Separator = false;
        int Height = 0;
        std::unique_ptr<TRichContent> Content;
        QString Text() const;
    };
    using TPaintContentEvent = std::function<void(int index, vcl::TCanvas &canvas, vcl::TRect &rect)>;
    using TReleaseEvent = std::function<void(vcl::TMouseButton button, int x, int y)>;

    explicit TDropDownItemList(rtl::TComponent *owner = nullptr);
    ~TDropDownItemList() override;

    int Count() const { return int(fItems.size()); }
    const TItem &Item(int index) const { return fItems[std::size_t(index)]; }
    void Clear();
    // A row of the default height holding `text`, or a half-height separator.
    void AddItem(int tag, const QString &text, bool separator);
    int DefaultRowHeight() const { return fDefaultRowHeight; }
    void SetDefaultRowHeight(int value);
    // The sum of the rows' heights.
    int VisibleHeight() const;
    int ItemTop(int index) const;
    int ItemAtY(int y) const;
    int ItemIndex() const { return fItemIndex; }
    // -1, or a row that is not a separator; the row is scrolled into view.
    void SetItemIndex(int index);
    int TopPos() const { return fTopPos; }
    void SetTopPos(int value);

    vcl::TColor SelColor = vcl::clHighlight;
    vcl::TColor SelTextColor = vcl::clHighlightText;
    vcl::TColor BorderColor = vcl::clNone;
    TPaintContentEvent OnItemPaintContent;
    TReleaseEvent OnRelease;

protected:
    void Paint() override;
    void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    bool DoMouseWheel(vcl::TShiftState shift, int wheelDelta, vcl::TPoint mousePos) override;
    // The current row back in view once the list has its size.
    void Resize() override;

private:
    void ScrollIntoView(int index);
    std::vector<TItem> fItems;
    int fDefaultRowHeight = 20;
    int fItemIndex = -1;
    int fTopPos = 0;
};
