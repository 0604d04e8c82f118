/*
 * Fills, measures, paints and drives the row list offered for an edit atom, then writes the chosen
 * row back through the atom editor. DoFillDropList has to run first: it picks the value list that
 * ReplaceValue reads later, builds the rows and preselects the one matching the atom, and
 * DoGetPopupRect then sizes the panel from those rows. A mouse press only moves the current row;
 * the release comes back to the panel through OnRelease and commits that row. Paging keys, line
 * keys and Select move the same current row without touching the atom.
 */
#include "richcontrols/Didar.Utils.DropDownListBox.h"

#include "controls/Didar.ZELStyleManager.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/WinApi.h"
#include "richcontrols/Didar.Classes.h"
#include "richcontrols/Didar.Utils.AtomEditor.h"
#include "richcontrols/Didar.Utils.RichContent.h"
#include "richcontrols/Didar.Utils.h"

#include <algorithm>

namespace {

// Only a-z change: accented letters keep their case, as the search has always done.
QString AsciiUpper(const QString &s)
{
    // Works on a copy, so the caller's string keeps its case. Subtracting 32 turns 'a' (97) into
    // 'A' (65); "été" becomes "éTé", so an accented letter is only found in the case it was typed
    // in.
    QString out = s;
    for (QChar &c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return out;
}

} // namespace

// --- the inner list

QString TDropDownItemList::TItem::Text() const { return Content ? Content->ToString() : QString(); }

TDropDownItemList::TDropDownItemList(rtl::TComponent *owner) : vcl::TCustomControl(owner) { SetTabStop(false); }

TDropDownItemList::~TDropDownItemList() = default;

void TDropDownItemList::Clear()
{
    // The current row and the scroll position go with the rows, since either could point past the
    // end of the emptied list.
    fItems.clear();
    fItemIndex = -1;
    fTopPos = 0;
    Invalidate();
}

void TDropDownItemList::AddItem(int tag, const QString &text, bool separator)
{
    TItem item;
    item.Tag = tag;
    item.Separator = separator;
    // Integer halving: a default height of 20 gives a separator of 10, and so does 21.
    item.Height = separator ? fDefaultRowHeight / 2 : fDefaultRowHeight;
    // A separator gets a content too, left empty, so a row added here has no null Content.
    item.Content = std::make_unique<TRichContent>();
    if (!separator)
        item.Content->Text(text);
    // The row owns its content through a unique_ptr, so it can only be moved into the vector.
    fItems.push_back(std::move(item));
    Invalidate();
}

void TDropDownItemList::SetDefaultRowHeight(int value)
{
    if (value < 1 || value == fDefaultRowHeight)
        return;
    fDefaultRowHeight = value;
    // Rows already in the list are resized as well, so the height may be set before or after
    // filling.
    for (TItem &item : fItems)
        item.Height = item.Separator ? value / 2 : value;
    Invalidate();
}

int TDropDownItemList::VisibleHeight() const
{
    int sum = 0;
    for (const TItem &item : fItems)
        sum += item.Height;
    return sum;
}

// Offset from the top of the first row, scrolling not included. An index past the end gives the
// full height, a negative one gives 0.
int TDropDownItemList::ItemTop(int index) const
{
    int y = 0;
    for (int i = 0; i < index && i < Count(); ++i)
        y += fItems[std::size_t(i)].Height;
    return y;
}

int TDropDownItemList::ItemAtY(int y) const
{
    // From view to list coordinates. With rows of 20, 10 and 20 scrolled by 15, y = 10 becomes 25
    // and falls in row 1, which covers 20 to 29. A point below the last row gives -1.
    y += fTopPos;
    if (y < 0)
        return -1;
    int top = 0;
    for (int i = 0; i < Count(); ++i) {
        top += fItems[std::size_t(i)].Height;
        if (y < top)
            return i;
    }
    return -1;
}

void TDropDownItemList::SetItemIndex(int index)
{
    // An index out of range or on a separator clears the current row; it does not keep the former
    // one.
    if (index < 0 || index >= Count() || fItems[std::size_t(index)].Separator)
        index = -1;
    if (index == fItemIndex)
        return;
    fItemIndex = index;
    ScrollIntoView(index);
    Invalidate();
}

void TDropDownItemList::ScrollIntoView(int index)
{
    // Before the list has a size there is no view to keep it in.
    if (index < 0 || index >= Count() || ClientHeight() <= 0)
        return;
    // Scrolls by the least amount: a row above the view is aligned to its top, one below to its
    // bottom. In a view 100 high at position 0, a row covering 120 to 140 moves the position to
    // 40.
    const int top = ItemTop(index), bottom = top + fItems[std::size_t(index)].Height;
    if (top < fTopPos)
        SetTopPos(top);
    else if (bottom > fTopPos + ClientHeight())
        SetTopPos(bottom - ClientHeight());
}

void TDropDownItemList::Resize()
{
    vcl::TCustomControl::Resize();
    // The position is clamped first because a taller view shortens the scroll range. The second
    // call then shows a row that was made current before the list had a size.
    SetTopPos(fTopPos);
    ScrollIntoView(fItemIndex);
}

void TDropDownItemList::SetTopPos(int value)
{
    // The inner max keeps the upper bound at 0 when the rows are shorter than the view; std::clamp
    // needs its low bound no greater than its high one.
    value = std::clamp(value, 0, std::max(VisibleHeight() - ClientHeight(), 0));
    if (value == fTopPos)
        return;
    fTopPos = value;
    Invalidate();
}

void TDropDownItemList::Paint()
{
    vcl::TCanvas &canvas = Canvas();
    canvas.Brush().SetStyle(vcl::bsSolid);
    canvas.Brush().SetColor(Color());
    canvas.FillRect(ClientRect());
    int y = -fTopPos;
    for (int i = 0; i < Count() && y < ClientHeight(); ++i) {
        const TItem &item = fItems[std::size_t(i)];
        const vcl::TRect row = vcl::Bounds(0, y, ClientWidth(), item.Height);
        // Advanced before the test below, so rows scrolled off the top still count towards the
        // position of the next ones.
        y += item.Height;
        if (row.Bottom <= 0)
            continue;
        if (item.Separator) {
            canvas.Pen().SetColor(vcl::clSilver);
            canvas.Pen().SetStyle(vcl::psSolid);
            canvas.MoveTo(row.Left + Px4, (row.Top + row.Bottom) / 2);
            canvas.LineTo(row.Right - Px4, (row.Top + row.Bottom) / 2);
            continue;
        }
        const bool current = i == fItemIndex;
        canvas.Brush().SetStyle(vcl::bsSolid);
        canvas.Brush().SetColor(current ? SelColor : Color());
        canvas.FillRect(row);
        // A copy the handler may narrow: the swatch of a colour list moves Left, and the text then
        // starts after it.
        vcl::TRect content = row;
        content.Left += Px2;
        if (OnItemPaintContent)
            OnItemPaintContent(i, canvas, content);
        canvas.Font().Assign(Font());
        canvas.Font().SetColor(current ? SelTextColor : Font().Color());
        // The handler may have left its own solid brush on the shared canvas. With a clear brush
        // the row's background stays visible behind the text.
        canvas.Brush().SetStyle(vcl::bsClear);
        const QString text = item.Text();
        const int textY = row.Top + (row.Height() - canvas.TextHeight(text)) / 2;
        canvas.TextRect(content, content.Left + Px2, textY, text);
    }
}

void TDropDownItemList::MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y)
{
    vcl::TCustomControl::MouseDown(button, shift, x, y);
    if (button == vcl::mbLeft) {
        const int index = ItemAtY(y);
        // A press on a separator or below the rows leaves the current row alone; passing it on to
        // SetItemIndex would clear it.
        if (index >= 0 && !fItems[std::size_t(index)].Separator)
            SetItemIndex(index);
    }
}

void TDropDownItemList::MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y)
{
    vcl::TCustomControl::MouseUp(button, shift, x, y);
    if (OnRelease)
        OnRelease(button, x, y);
}

bool TDropDownItemList::DoMouseWheel(vcl::TShiftState, int wheelDelta, vcl::TPoint)
{
    // The usual wheel notch of 120 moves three default rows, 60 pixels at a height of 20. The
    // division drops the remainder, so a delta under 40 moves nothing.
    SetTopPos(fTopPos - wheelDelta / 40 * fDefaultRowHeight);
    return true;
}

// --- the panel

TDropDownListBox::TDropDownListBox(rtl::TComponent *owner) : TDropDownPanel(owner)
{
    fList = new TDropDownItemList(this);
    fList->SetParent(this);
    fList->SetAlign(vcl::alClient);
    const TZELStyleManager *style = CurrentStyleManager();
    fList->BorderColor = style->Edit()->BorderColor();
    fList->SetColor(style->Edit()->Color());
    fList->SelColor = style->SelectionColor();
    fList->SelTextColor = style->SelectionTextColor();
    fList->OnItemPaintContent = [this](int index, vcl::TCanvas &canvas, vcl::TRect &rect) {
        ListItemPaintContent(index, canvas, rect);
    };
    fList->OnRelease = [this](vcl::TMouseButton button, int x, int y) { ListMouseUp(button, x, y); };
}

TDropDownListBox::~TDropDownListBox() = default;

int TDropDownListBox::RowHeight() const { return fList->DefaultRowHeight(); }

void TDropDownListBox::SetRowHeight(int value) { fList->SetDefaultRowHeight(value); }

int TDropDownListBox::ItemIndex() const { return fList->ItemIndex(); }

void TDropDownListBox::SetItemIndex(int index) { fList->SetItemIndex(index); }

bool TDropDownListBox::IsMe(const vcl::TControl *control) const { return control && control == fList; }

void TDropDownListBox::DoFillDropList(TAtomEdit *atom)
{
    // Borrowed, not owned. ReplaceValue reads this pointer again, so the value list must live as
    // long as the panel shows it.
    fValues = atom && atom->DropList ? atom->DropList : &TAtomEditor::DropList();
    fList->Clear();
    for (int i = 0; i < fValues->Count(); ++i) {
        // A separator takes up a row as well, so row numbers and value list indexes stay equal.
        if (fValues->Items().Strings(i) == QStringLiteral("<->"))
            fList->AddItem(-1, QString(), true);
        else
            fList->AddItem(fValues->GetIdent(i), fValues->getDesc(i), false);
    }
    if (!atom)
        return;
    for (int i = 0; i < fList->Count(); ++i) {
        const TDropDownItemList::TItem &item = fList->Item(i);
        if (item.Separator)
            continue;
        // A negative Ident means the atom has only its text to go by, compared without regard to
        // case. The first match wins; with none, the list keeps the -1 set by Clear.
        const bool match = atom->Ident < 0 ? item.Text().compare(atom->Text(), Qt::CaseInsensitive) == 0
                                           : item.Tag == atom->Ident;
        if (match) {
            fList->SetItemIndex(i);
            break;
        }
    }
}

void TDropDownListBox::DoGetPopupRect(int inset)
{
    TDropDownPanel::DoGetPopupRect(inset);
    const int n = fList->Count();
    const int c = std::min(CurrentStyleManager()->ComboBox()->DropDownCount(), n);
    const int b = inset + 3;
    // With a limit of 8, 12 rows of 20 and an inset of 1, b is 4 and the height 8 * 20 + 8 = 168.
    // When all rows fit, their true heights are summed, so half-height separators leave no gap.
    fDropSize.cy = (c < n ? c * fList->DefaultRowHeight() : fList->VisibleHeight()) + 2 * b;
    int measured = 0;
    const vcl::TRect limit = vcl::Rect(0, 0, vcl::Screen().Width() / 2, fDropSize.cy);
    for (int i = 0; i < n; ++i)
        if (const TDropDownItemList::TItem &item = fList->Item(i); !item.Separator)
            measured = std::max(measured, item.Content->CalcSize(Canvas(), limit, nullptr).cx);
    // The width computed by the base class is a minimum; longer entries widen the panel, measured
    // within half the screen.
    fDropSize.cx = std::max(fDropSize.cx, measured + ScaleToDpi(2 * (2 + b)));
}

void TDropDownListBox::ListItemPaintContent(int index, vcl::TCanvas &canvas, vcl::TRect &rect)
{
    const TAtomEdit *atom = Atom();
    if (!atom || atom->DataType != dtColor)
        return;
    const int g = ScaleToDpi(18);
    const int p = Px2;
    // At 18 pixels the square holds a black frame of 16, a one-pixel gap showing the row's
    // background and a fill of 12.
    const vcl::TRect square = vcl::Bounds(p, (rect.Top + rect.Bottom - g - Px1) / 2, g, g);
    vcl::TRect frame = square;
    frame.Inflate(-1, -1);
    canvas.Brush().SetStyle(vcl::bsSolid);
    canvas.Brush().SetColor(vcl::clBlack);
    canvas.FrameRect(frame);
    vcl::TRect fill = square;
    fill.Inflate(-3, -3);
    canvas.Brush().SetColor(vcl::TColor(fList->Item(index).Tag));
    canvas.FillRect(fill);
    rect.Left = fill.Right + p;
}

void TDropDownListBox::ListMouseUp(vcl::TMouseButton button, int x, int y)
{
    TAtomEdit *atom = Atom();
    if (button != vcl::mbLeft || !atom || !fList->ClientRect().Contains({x, y}))
        return;
    // The choice counts only while the editor still targets this atom at the remembered column and
    // row. The row committed is the one the press made current, not the one under the pointer at
    // release.
    if (!TAtomEditor::IsTarget(fTargetCol, fTargetRow, atom->ID()) || fList->ItemIndex() < 0)
        return;
    ReplaceValue();
}

void TDropDownListBox::ReplaceValue()
{
    TAtomEdit *atom = Atom();
    const int index = fList->ItemIndex();
    if (!atom || index < 0)
        return;
    const TDropDownItemList::TItem &item = fList->Item(index);
    // Where free text is allowed, the text is written first and Ident follows from it. For a
    // closed list Ident comes from the row's tag and the text is derived from that.
    if (atom->DropDownStyle == dsDropDown || atom->DataType == dtText) {
        TAtomEditor::SetText(item.Text());
        if (atom->DataType == dtColor)
            // A description that names no colour ("Rouge") keeps the entry's own colour.
            atom->Ident = vcl::StringToColorDef(TAtomEditor::Text(), vcl::TColor(item.Tag));
        else if (atom->DataType == dtInteger)
            atom->Ident = item.Tag;
    } else {
        atom->Ident = item.Tag;
        const int at = fValues ? fValues->GetIndex(item.Tag) : -1;
        // The text is the description if there is one. Otherwise a colour becomes "$" and eight
        // hex digits, 255 giving "$000000FF", and any other type the decimal tag. The unsigned
        // cast keeps a negative tag at eight digits.
        QString text;
        if (at >= 0 && !fValues->getDesc(at).isEmpty())
            text = fValues->getDesc(at);
        else if (atom->DataType == dtColor)
            text = QStringLiteral("$") + QStringLiteral("%1").arg(quint32(item.Tag), 8, 16, QLatin1Char('0')).toUpper();
        else
            text = QString::number(item.Tag);
        TAtomEditor::SetText(text);
    }
    TAtomEditor::SelectAll(true);
    // Sent once both Ident and the editor's text are set, so the owner finds the new value in
    // place.
    if (vcl::TWinControl *owner = OwnerControl())
        owner->Perform(WM_DROPPANEL_REPLACED, 0, 0);
    CloseUp();
}

void TDropDownListBox::Select(const QString &text)
{
    const int n = fList->Count();
    if (n == 0)
        return;
    const QString wanted = AsciiUpper(text);
    // Starts on the current row itself, so typing more letters stays there while it still matches.
    // With 5 rows and row 3 current, the order is 3, 4, 0, 1, 2. Without a match the current row
    // is kept.
    const int start = std::max(fList->ItemIndex(), 0);
    for (int k = 0; k < n; ++k) {
        const int i = (start + k) % n;
        const TDropDownItemList::TItem &item = fList->Item(i);
        if (!item.Separator && AsciiUpper(item.Text()).contains(wanted)) {
            fList->SetItemIndex(i);
            return;
        }
    }
}

void TDropDownListBox::KeyDown(vcl::WORD &key, vcl::TShiftState shift)
{
    const int n = fList->Count();
    const int current = fList->ItemIndex();
    auto visibleStep = [&](int direction) {
        if (fList->VisibleHeight() < 1 || n == 0)
            return;
        int i = std::max(current, 0);
        // The starting row counts towards the page. In a view of 100 with rows of 20, paging down
        // from row 0 stops at row 4, when the sum reaches exactly 100.
        int sum = fList->Item(i).Height;
        int reached = i;
        for (int j = i + direction; j >= 0 && j < n; j += direction) {
            sum += fList->Item(j).Height;
            if (sum > fList->ClientHeight())
                break;
            reached = j;
        }
        // A separator is never current: the nearest row before it in the walk.
        while (reached != i && fList->Item(reached).Separator)
            reached -= direction;
        fList->SetItemIndex(reached);
    };
    auto lineStep = [&](int direction) {
        // Steps over separators and stops at the ends without wrapping. With no current row, down
        // begins at row 0 and up does nothing.
        for (int j = current + direction; j >= 0 && j < n; j += direction)
            if (!fList->Item(j).Separator) {
                fList->SetItemIndex(j);
                return;
            }
    };
    switch (key) {
    case vcl::VK_PRIOR:
        visibleStep(-1);
        break;
    case vcl::VK_NEXT:
        visibleStep(+1);
        break;
    case vcl::VK_UP:
        lineStep(-1);
        break;
    case vcl::VK_DOWN:
        lineStep(+1);
        break;
    default:
        TDropDownPanel::KeyDown(key, shift);
    }
}
