/*
 * Holds the definition of each grid column and lays the columns out side by side. Setters store a
 * value and then ask the grid, through its owner interface, for the redraw or layout that value
 * needs; part of that is held back while the grid loads or has no window. The collection ties a
 * column to the grid in Notify, and its Update runs LayoutColumns, which computes the widths, left
 * edges and totals that GetColumn relies on. Moving a column swaps the settings of two objects and
 * leaves the objects in their slots. The last part registers names and properties for form files.
 */
#include "richcontrols/Didar.ZELControls.Columns.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Numbers.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Menus.h"
#include "richcontrols/Didar.Utils.h"

#include <algorithm>

// Forgets the drop-down list or the popup menu a column points to when it is destroyed.
class TZELColumn::TRefWatch : public rtl::TComponent {
public:
    explicit TRefWatch(TZELColumn &column) : fColumn(column) {}
    void Notification(rtl::TComponent *component, rtl::TOperation operation) override
    {
        // Insertions arrive here too and leave the column's pointers alone.
        if (operation != rtl::opRemove)
            return;
        if (component == fColumn.fDropDownList)
            fColumn.fDropDownList = nullptr;
        if (component == fColumn.fColumnPopup)
            fColumn.fColumnPopup = nullptr;
    }

private:
    // The column owns its watch through fWatch, so this reference does not outlive the column.
    TZELColumn &fColumn;
};

TZELColumn::TZELColumn() = default;

TZELColumn::~TZELColumn()
{
    // Out of the collection while the column is whole: the collection's notification
    // still reads it.
    SetCollection(nullptr);
}

// Null for a column outside any collection, such as the temporary one in Shift, so callers test
// the result.
TZELColumns *TZELColumn::Owner() const { return dynamic_cast<TZELColumns *>(Collection()); }

int TZELColumn::Index() const
{
    // A negative value means not known yet. The collection resets each cache to -1 when its order
    // may have changed, and the next call looks the index up again.
    if (fCachedIndex < 0)
        fCachedIndex = vcl::TCollectionItem::Index();
    return fCachedIndex;
}

void TZELColumn::SetIndex(int index)
{
    vcl::TCollectionItem::SetIndex(index);
    // Moving one column shifts the others between the old and the new place, so all the caches are
    // dropped before this one is filled again.
    if (auto *columns = Owner())
        columns->ClearCachedIndexes();
    fCachedIndex = vcl::TCollectionItem::Index();
}

void TZELColumn::Watch(rtl::TComponent *component)
{
    if (!component)
        return;
    // Created on first use, so a column with neither a list nor a menu carries no extra component.
    if (!fWatch)
        fWatch = std::make_unique<TRefWatch>(*this);
    // A component watched earlier stays registered. That does no harm, because the watch compares
    // the one being destroyed with the current pointers and ignores any other.
    component->FreeNotification(fWatch.get());
}

// The common body of the plain setters. The result is true only when the value changed and the
// grid was idle, so false does not mean that the value was refused. The follow-up runs ahead of
// the idle test: a new width limit takes effect even when the redraw and the reset of the current
// cell are skipped.
template <class T>
bool TZELColumn::SetProp(T &field, const T &value, TZELRedrawFlags redraw, void (TZELColumn::*followUp)())
{
    if (field == value)
        return false;
    field = value;
    if (followUp)
        (this->*followUp)();
    if (!GridIdle())
        return false;
    if (!redraw.IsEmpty())
        fGrid->RedrawParts(redraw);
    fGrid->ResetCurrentCell();
    return true;
}

namespace {
const TZELRedrawFlags kClient{dfCLIENT};
const TZELRedrawFlags kHeader{dfHEADER};
// An empty set skips the redraw, yet SetProp still resets the grid's current cell.
const TZELRedrawFlags kNoRedraw{};
const TZELRedrawFlags kAllBands{dfCLIENT, dfHEADER, dfFOOTER};
} // namespace

void TZELColumn::SetHeader(const QString &v) { SetProp(fHeader, v, kHeader); }
void TZELColumn::SetHeaderAlign(TContentHorzAlign v) { SetProp(fHeaderAlign, v, kHeader); }
void TZELColumn::SetHeaderGlyph(QChar v) { SetProp(fHeaderGlyph, v, kHeader); }
void TZELColumn::SetHeaderImage(const QString &v) { SetProp(fHeaderImage, v, kHeader); }
void TZELColumn::SetTitle(const QString &v) { SetProp(fTitle, v, kHeader); }
void TZELColumn::SetHorzAlign(TContentHorzAlign v) { SetProp(fHorzAlign, v, kClient); }
void TZELColumn::SetVertAlign(TContentVertAlign v) { SetProp(fVertAlign, v, kClient); }
void TZELColumn::SetShowColorValue(bool v) { SetProp(fShowColorValue, v, kClient); }
void TZELColumn::SetShowDecimal(bool v) { SetProp(fShowDecimal, v, kClient); }
void TZELColumn::SetShowZeroValue(bool v) { SetProp(fShowZeroValue, v, kClient); }
void TZELColumn::SetTextColor(vcl::TColor v) { SetProp(fTextColor, v, kClient); }
void TZELColumn::SetEndEllipsis(bool v) { SetProp(fEndEllipsis, v, kClient); }
void TZELColumn::SetBrushColor(vcl::TColor v) { SetProp(fBrushColor, v, kClient); }
void TZELColumn::SetColor(vcl::TColor v) { SetProp(fColor, v, kClient); }
void TZELColumn::SetColorMode(TZELColorMode v) { SetProp(fColorMode, v, kClient); }
void TZELColumn::SetBorder(TContentOutline v) { SetProp(fBorder, v, kClient); }
void TZELColumn::SetBorderColor(vcl::TColor v) { SetProp(fBorderColor, v, kClient); }
void TZELColumn::SetBorderRadius(int v) { SetProp(fBorderRadius, v, kClient); }
void TZELColumn::SetOutline(TContentOutline v) { SetProp(fOutline, v, kClient); }
void TZELColumn::SetOutlineColor(vcl::TColor v) { SetProp(fOutlineColor, v, kClient); }
void TZELColumn::SetOutlineRadius(int v) { SetProp(fOutlineRadius, v, kClient); }
void TZELColumn::SetHorzPadd(int v) { SetProp(fHorzPadd, v, kClient); }
void TZELColumn::SetVertPadd(int v) { SetProp(fVertPadd, v, kClient); }
void TZELColumn::SetPlaceHolder(const QString &v) { SetProp(fPlaceHolder, v, kClient); }
void TZELColumn::SetDataType(TAtomDataType v) { SetProp(fDataType, v, kClient); }
void TZELColumn::SetDisplayFormat(const QString &v) { SetProp(fDisplayFormat, v, kClient); }
void TZELColumn::SetEditable(bool v) { SetProp(fEditable, v, kClient); }
void TZELColumn::SetWordBreak(bool v) { SetProp(fWordBreak, v, kClient); }
void TZELColumn::SetDropDownCount(int v) { SetProp(fDropDownCount, v, kNoRedraw); }
void TZELColumn::SetDropDownWidth(int v) { SetProp(fDropDownWidth, v, kNoRedraw); }

void TZELColumn::SetDropDownList(TDropDownList *v)
{
    // SetProp also returns false after storing the list while the grid is not idle. The second
    // test covers that case; without it such a list would go unwatched and leave a dangling
    // pointer once destroyed. Watch itself ignores null.
    if (SetProp(fDropDownList, v, kNoRedraw) || fDropDownList == v)
        Watch(v);
}

void TZELColumn::SetColumnPopup(vcl::TPopupMenu *v)
{
    if (fColumnPopup == v)
        return;
    fColumnPopup = v;
    // Registers the menu with the watch, which clears the field when the menu is destroyed.
    // Nothing painted depends on the menu here, so the grid is not told.
    Watch(v);
}

// --- widths

void TZELColumn::UpdateCollection()
{
    if (auto *columns = Owner())
        columns->UpdateColumn(this);
}

void TZELColumn::SetWidth(int a)
{
    // A limit of zero or less means no limit. The maximum is applied second and so wins over a
    // larger minimum: with a minimum of 100 and a maximum of 80, a request for 50 becomes 100 and
    // then 80.
    if (fMinWidth > 0 && fMinWidth >= a)
        a = fMinWidth;
    if (fMaxWidth > 0 && a >= fMaxWidth)
        a = fMaxWidth;
    if (fGrid && fGrid->MainCol() == Index()) {
        // The tree column always holds the deepest indentation with its glyphs.
        const int depth = fGrid->Folders() ? fGrid->MainDepth() + 1 : fGrid->MainDepth();
        // With a folder width of 24, a main depth of 2 and folders shown, the depth counts as 3
        // and needs 72; checkboxes of 20 bring the least width to 92. This is applied after the
        // limits, so the tree column may exceed its maximum.
        const int least = fGrid->FolderWidth() * depth + (fGrid->Checkboxes() ? fGrid->CheckboxWidth() : 0);
        a = std::max(a, least);
    }
    if (a == fWidth)
        return;
    // A negative request is stored as 0. While the grid loads, the width is kept without a layout.
    fWidth = std::max(a, 0);
    if (fGrid && !fGrid->IsLoading())
        UpdateCollection();
}

void TZELColumn::ApplyLimit(bool isMax)
{
    // Runs as the follow-up of SetMinWidth and SetMaxWidth, once the new limit is in its field. It
    // changes the width only when the width breaks that limit: a width of 120 under a new maximum
    // of 100 becomes 100, and one of 80 stays.
    const int limit = isMax ? fMaxWidth : fMinWidth;
    if (limit <= 0)
        return;
    fWidth = isMax ? std::min(fWidth, limit) : std::max(fWidth, limit);
    if (!fGrid || !fGrid->IsLoading())
        UpdateCollection();
}

void TZELColumn::ApplyMinWidth() { ApplyLimit(false); }
void TZELColumn::ApplyMaxWidth() { ApplyLimit(true); }

void TZELColumn::SetMinWidth(int v) { SetProp(fMinWidth, v, kAllBands, &TZELColumn::ApplyMinWidth); }
void TZELColumn::SetMaxWidth(int v) { SetProp(fMaxWidth, v, kAllBands, &TZELColumn::ApplyMaxWidth); }

void TZELColumn::SetAutoFit(TZELColumnAutoFit v)
{
    if (v == fAutoFit)
        return;
    fAutoFit = v;
    // Before the grid has a window, or while it loads, only the mode is stored; LayoutColumns
    // reads it at the next layout.
    if (fGrid && !fGrid->IsLoading() && fGrid->HasWindow())
        UpdateCollection();
}

void TZELColumn::SetVisible(bool v)
{
    if (v == fVisible)
        return;
    fVisible = v;
    if (!fGrid)
        return;
    // The layout is brought up to date before the grid is told, so the notification finds the new
    // edges. It is held back while loading, without a window and inside an update.
    UpdateCollection();
    if (!fGrid->IsLoading() && fGrid->HasWindow() && !fGrid->InUpdate())
        fGrid->DoColumnVisibleChanged(Index());
}

void TZELColumn::SetHeaderOption(TZELHeaderOption option, bool on)
{
    // Compares the one option and not the whole set. Only the header strip is repainted, since the
    // rows do not depend on these options.
    if (fHeaderOptions.Contains(option) == on)
        return;
    fHeaderOptions.Set(option, on);
    if (fGrid)
        fGrid->InvalidateHeaderStrip();
}

// --- footer

template <class T> void TZELColumn::SetFooterPart(T &field, const T &value)
{
    // Footer setters bypass SetProp: they neither wait for an idle grid nor reset the current
    // cell, and the refresh names this column alone.
    if (field == value)
        return;
    field = value;
    if (fGrid)
        fGrid->RefreshFooter(Index());
}

void TZELColumn::SetFooter(const QString &v) { SetFooterPart(fFooter, v); }
void TZELColumn::SetFooterAlign(TContentHorzAlign v) { SetFooterPart(fFooterAlign, v); }
void TZELColumn::SetFooterFormat(const QString &v) { SetFooterPart(fFooterFormat, v); }

void TZELColumn::SetFooterType(TZELFooterType v)
{
    if (v == fFooterType)
        return;
    fFooterType = v;
    // Posted and not called, so the grid acts on the new type after the current work is over. The
    // message carries the index the column has now, and a grid without a window gets none.
    if (fGrid && fGrid->HasWindow())
        fGrid->PostToWindow(UM_FOOTERTYPECHANGED, rtl::WPARAM(Index()), 0);
}

void TZELColumn::SetAffectsTotals(bool v)
{
    if (v == fAffectsTotals)
        return;
    fAffectsTotals = v;
    // Only the designer repaints for this flag; a running grid just stores it.
    if (fGrid && fGrid->IsDesigning())
        fGrid->InvalidateControl();
}

// --- older alignment names

namespace {
// The older type has no default value, so haDefault reads as left. Reading an alignment and
// writing it back therefore turns haDefault into haLeft.
TColumnAlignment ToAlignment(TContentHorzAlign a)
{
    return a == haCenter ? taCenter : a == haRight ? taRightJustify : taLeftJustify;
}
TContentHorzAlign FromAlignment(TColumnAlignment a)
{
    return a == taRightJustify ? haRight : a == taCenter ? haCenter : haLeft;
}
} // namespace

TColumnAlignment TZELColumn::Alignment() const { return ToAlignment(fHorzAlign); }
void TZELColumn::SetAlignment(TColumnAlignment v) { fHorzAlign = FromAlignment(v); }
TColumnAlignment TZELColumn::HeaderAlignment() const { return ToAlignment(fHeaderAlign); }
void TZELColumn::SetHeaderAlignment(TColumnAlignment v) { SetHeaderAlign(FromAlignment(v)); }

void TZELColumn::SetEditor(TEditorType v)
{
    // Each kind listed below settles either the drop-down style or the data type and leaves the
    // other as it was; a kind that is not listed changes neither. A caller who wants another
    // pairing has to set DropDownStyle or DataType after the editor.
    fEditorType = v;
    switch (v) {
    case edSpinEdit: case edEditBtn: case edButton: case edUnitEditBtn: case edFloatSpinEdit:
    case edTimeSpinEdit: case edNumericEditBtn: case edFloatEditBtn: case edNumericUnitEditBtn:
    case edFloatUnitEditBtn: case edMaskEditBtn:
        fDropDownStyle = dsNone;
        break;
    case edComboEdit: fDropDownStyle = dsDropDown; break;
    case edComboList: fDropDownStyle = dsDropDownList; break;
    case edTrackbarDropDown: case edMemoDropDown: case edCalculatorDropDown: case edTimePickerDropDown:
    case edDetailDropDown: case edGridDropDown: case edColorPickerDropDown: case edImagePickerDropDown:
    case edAdvGridDropDown: case edControlDropDown:
        fDropDownStyle = dsEllipsis;
        break;
    case edCheckBox: SetDataType(dtBool); break;
    case edNumeric: case edPositiveNumeric: SetDataType(dtInteger); break;
    case edFloat: case edCapital: case edPositiveFloat: SetDataType(dtFloat); break;
    case edPassword: SetDataType(dtPassword); break;
    case edDateSpinEdit: SetDataType(dtDate); break;
    default: break;
    }
}

// --- whole column

TAllCheckboxState TZELColumn::AllCheckboxState() const
{
    if (!fGrid)
        return acsUnchecked;
    // The footer value serves as the number of checked rows and is rounded because it is not held
    // as an integer. Out of 5 counted rows, 5 gives checked, 3 gives indeterminate and 0 gives
    // unchecked.
    const auto n = rtl::Round(fFooterValue);
    // Out of the rows the footer counts: with rows it leaves out (a category, a row its
    // handler refuses) counted against it, the state never reached "checked", and the
    // header's next click checked again instead of unchecking.
    const int c = fFooterCounted > 0 ? fFooterCounted : fGrid->RowCount();
    if (n != 0 && c != 0)
        return n == c ? acsChecked : acsIndeterminate;
    return acsUnchecked;
}

void TZELColumn::CreateDropDownList()
{
    // The new list is owned by the grid component, so a column with no grid cannot have one and
    // raises. A list the grid already owns is kept, which means repeated calls create only one.
    rtl::TComponent *grid = fGrid ? fGrid->GridComponent() : nullptr;
    if (!grid)
        throw rtl::Exception(QStringLiteral("Column not attached to a Grid"));
    // A list that belongs to something else is left to its owner.
    if (!fDropDownList || fDropDownList->Owner() != grid)
        SetDropDownList(new TDropDownList(grid));
}

void TZELColumn::CopySettings(const TZELColumn &o)
{
    // Copies the definition field by field, with no setter and no redraw. What belongs to the slot
    // stays behind: the grid pointer, the cached index, the position, the left edge and the fixed
    // side. A new setting has to be added here as well, or Shift and Assign lose it.
    fID = o.fID;
    fEditLength = o.fEditLength;
    fBorders = o.fBorders;
    fButtonWidth = o.fButtonWidth;
    fButtonHeight = o.fButtonHeight;
    fButtonCaption = o.fButtonCaption;
    fCheckTrue = o.fCheckTrue;
    fCheckFalse = o.fCheckFalse;
    fEditMask = o.fEditMask;
    fEditorType = o.fEditorType;
    fColumnPopup = o.fColumnPopup;
    // The source's watch clears only the source's pointer, so the copy needs its own registration.
    Watch(fColumnPopup);
    fColumnPopupType = o.fColumnPopupType;
    fFloatFormat = o.fFloatFormat;
    fName = o.fName;
    fPassword = o.fPassword;
    fPrintBorders = o.fPrintBorders;
    fPrintColor = o.fPrintColor;
    fSortStyle = o.fSortStyle;
    fSortPrefix = o.fSortPrefix;
    fSortSuffix = o.fSortSuffix;
    fSpinMax = o.fSpinMax;
    fSpinMin = o.fSpinMin;
    fSpinStep = o.fSpinStep;
    fAffectsTotals = o.fAffectsTotals;
    fHeader = o.fHeader;
    fHeaderAlign = o.fHeaderAlign;
    fFooter = o.fFooter;
    fFooterAlign = o.fFooterAlign;
    fFooterCalcRows = o.fFooterCalcRows;
    // The totals describe the values, which move with the definition.
    fFooterValue = o.fFooterValue;
    fFooterCounted = o.fFooterCounted;
    fFooterPending = o.fFooterPending;
    fWidth = o.fWidth;
    fFooterType = o.fFooterType;
    fHeaderButton = o.fHeaderButton;
    fHeaderGlyph = o.fHeaderGlyph;
    fHeaderImage = o.fHeaderImage;
    fHeaderDown = o.fHeaderDown;
    fHeaderOptions = o.fHeaderOptions;
    fColor = o.fColor;
    fColorMode = o.fColorMode;
    fGlyphSet = o.fGlyphSet;
    fHorzAlign = o.fHorzAlign;
    fVertAlign = o.fVertAlign;
    fDataType = o.fDataType;
    fVisible = o.fVisible;
    fTag = o.fTag;
    fTitle = o.fTitle;
    fWordBreak = o.fWordBreak;
    fFooterFormat = o.fFooterFormat;
    fDisplayFormat = o.fDisplayFormat;
    fAutoDropDown = o.fAutoDropDown;
    fShowColorValue = o.fShowColorValue;
    fMoveable = o.fMoveable;
    fDeltaCol = o.fDeltaCol;
    fColIndex = o.fColIndex;
    fUserVisible = o.fUserVisible;
    fShowDecimal = o.fShowDecimal;
    fDropDownStyle = o.fDropDownStyle;
    fDropDownWidth = o.fDropDownWidth;
    fDropDownCount = o.fDropDownCount;
    fNotNull = o.fNotNull;
    fDropDownList = o.fDropDownList;
    // As for the popup menu, this column has to hear for itself when the shared list is destroyed.
    Watch(fDropDownList);
    fEditable = o.fEditable;
    fBorder = o.fBorder;
    fBorderColor = o.fBorderColor;
    fBorderRadius = o.fBorderRadius;
    fOutline = o.fOutline;
    fOutlineColor = o.fOutlineColor;
    fOutlineRadius = o.fOutlineRadius;
    fHorzPadd = o.fHorzPadd;
    fVertPadd = o.fVertPadd;
    fShowBands = o.fShowBands;
    fShowZeroValue = o.fShowZeroValue;
    fTextColor = o.fTextColor;
    fBrushColor = o.fBrushColor;
    fPlaceHolder = o.fPlaceHolder;
    fAutoFit = o.fAutoFit;
    fEndEllipsis = o.fEndEllipsis;
    fMaxWidth = o.fMaxWidth;
    fMinWidth = o.fMinWidth;
    OnHeaderClick = o.OnHeaderClick;
    OnFooterClick = o.OnFooterClick;
}

void TZELColumn::Assign(const rtl::TPersistent *source)
{
    // Plain stores: the grid is not told (the caller lays out and repaints once).
    if (const auto *other = dynamic_cast<const TZELColumn *>(source); other && other != this)
        CopySettings(*other);
}

void TZELColumn::Shift(int aDirection)
{
    TZELColumns *columns = Owner();
    // A column alone has nowhere to go, and a direction of zero asks for no move.
    if (!columns || columns->Count() < 2 || aDirection == 0)
        return;
    IZELColumnsOwner *grid = fGrid;
    if (grid)
        grid->BeginUpdate(-1);
    try {
        const int d = aDirection < 0 ? -1 : 1;
        const int count = columns->Count();
        const int i = Index();
        // Adding the count keeps the remainder from being negative. Among 4 columns, a step right
        // from 3 gives 8 % 4 = 0, and a step left from 0 gives 3 % 4 = 3, so the move wraps at
        // both ends.
        const int j = (i + d + count) % count;
        TZELColumn *a = columns->Items(i);
        TZELColumn *b = columns->Items(j);
        // Each definition records how far it now stands from the slot it was added at
        // (by the real distance: a wrap moves it across the whole collection).
        a->fDeltaCol += i - j;
        b->fDeltaCol += j - i;
        // Belongs to no collection and no grid, so copying through it notifies nobody. The objects
        // stay in their slots and only their settings change places: a pointer held from outside
        // shows the other definition afterwards.
        TZELColumn temp;
        temp.CopySettings(*a);
        a->CopySettings(*b);
        b->CopySettings(temp);
        // Slot k holds the definition that began at k plus its offset, and the object in that
        // first slot records k as the present position. After a swap of 0 and 1 the object in slot
        // 0 has position 1 and the one in slot 1 has position 0.
        for (int k = 0; k < count; ++k)
            columns->Items(k + columns->Items(k)->fDeltaCol)->fPosition = k;
        if (grid) {
            // The values follow their definitions, so a header never stands over another
            // column's data.
            grid->ColumnsExchanged(i, j);
            // The sort column follows its definition to the new slot. The two tests exclude each
            // other, as the first call would otherwise be undone by the second.
            if (grid->SortCol() == i)
                grid->SetSortCol(j);
            else if (grid->SortCol() == j)
                grid->SetSortCol(i);
            // The current column follows in the same way, so the selection stays on the data it
            // was on.
            if (grid->CurCol() == j)
                grid->SetCurCol(i);
            else if (grid->CurCol() == i)
                grid->SetCurCol(j);
        }
    } catch (...) {
        // EndUpdate has to answer BeginUpdate on this path too, or the grid would stay in its
        // updating state. The exception then goes on to the caller.
        if (grid)
            grid->EndUpdate(true);
        throw;
    }
    if (grid)
        grid->EndUpdate(true);
}

void TZELColumn::SetPosition(int a)
{
    TZELColumns *columns = Owner();
    // The flag is tested here and not in Shift, so a direct call of Shift moves a fixed-order
    // column as well.
    if (!fGrid || !columns || !fMoveable)
        return;
    a = std::clamp(a, 0, columns->Count() - 1);
    int current = Index();
    // Goes one neighbour at a time, which keeps the order of the columns passed over; a single
    // swap of the two ends would not. After each step the definition sits in the next object, so
    // it is looked up by index and not through this. From 1 to 3 the shifts start at 1 and then at
    // 2. The clamped target keeps Shift from wrapping.
    while (current != a) {
        const int step = a > current ? 1 : -1;
        columns->Items(current)->Shift(step);
        current += step;
    }
    fGrid->RedrawParts(kHeader);
    fGrid->InvalidateControl();
}

void TZELColumn::DoHeaderClick()
{
    if (OnHeaderClick)
        OnHeaderClick(this);
}

void TZELColumn::DoFooterClick()
{
    if (OnFooterClick)
        OnFooterClick(this);
}

QString TZELColumn::GetDisplayName() const
{
    // The first name that is not empty wins: the header, then the ID, then the name the base class
    // gives.
    QString result = !fHeader.isEmpty() ? fHeader : !fID.isEmpty() ? fID : vcl::TCollectionItem::GetDisplayName();
    // Drops the first two characters of the type's name.
    result += QStringLiteral(" ( ") + DataTypeName(fDataType).mid(2) + QStringLiteral(" )") + fID;
    // The sign in front shows the alignment, and haDefault gets the same sign as left. A hidden
    // right-aligned column thus starts with the right sign and ends with the not visible mark.
    const QString prefix = fHorzAlign == haCenter ? QStringLiteral("|\u2666| ")
                           : fHorzAlign == haRight ? QStringLiteral("|>| ")
                                                   : QStringLiteral("|<| ");
    result.prepend(prefix);
    if (!fVisible)
        result += QStringLiteral(" [not visible]");
    return result;
}

namespace {
bool FormBool(const vcl::TFormValue &value)
{
    // An identifier counts as true only when it reads True, in any letter case; every other
    // identifier is false. An integer is true unless it is 0, and any other kind of value raises a
    // read error.
    if (value.IsIdent())
        return std::get<vcl::TFormIdent>(value.Data).Name.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    if (value.IsInteger())
        return std::get<qint64>(value.Data) != 0;
    throw rtl::EReadError(QStringLiteral("Valeur de propriété incorrecte"));
}
} // namespace

void TZELColumn::DefineProperties(vcl::TFiler &filer)
{
    // Read in file order: the two decimal names depend on DataType having come first.
    filer.DefineProperty(QStringLiteral("ShowRateDecimal"), [this](const vcl::TFormValue &v) {
        // Converted before the type is tested, so a malformed value raises whatever the column's
        // data type is.
        const bool on = FormBool(v);
        if (fDataType == dtRate)
            SetShowDecimal(on);
    });
    filer.DefineProperty(QStringLiteral("ShowFloatDecimal"), [this](const vcl::TFormValue &v) {
        const bool on = FormBool(v);
        if (fDataType == dtFloat || fDataType == dtCurrency)
            SetShowDecimal(on);
    });
    // A true value becomes an automatic fit that includes the header: afContent turns into
    // afColumn, which measures header and content, and any other mode into afHeader. A false value
    // changes nothing. The result depends on the mode already read, so order in the file counts
    // here too.
    filer.DefineProperty(QStringLiteral("EnsureTextWidth"), [this](const vcl::TFormValue &v) {
        if (FormBool(v))
            SetAutoFit(fAutoFit == afContent ? afColumn : afHeader);
    });
    // Property names accepted from a form file without keeping their values.
    static const char *const kDiscarded[] = {
        "BorderPen", "BorderPen.Color", "BorderPen.Width", "Filter", "FilterCaseSensitive", "Font", "Font.Charset",
        "Font.Color", "Font.Height", "Font.Name", "Font.Style", "HeaderFont", "HeaderFont.Charset",
        "HeaderFont.Color", "HeaderFont.Height", "HeaderFont.Name", "HeaderFont.Style", "PrintFont",
        "PrintFont.Charset", "PrintFont.Color", "PrintFont.Height", "PrintFont.Name", "PrintFont.Style",
    };
    filer.IgnoreProperties(kDiscarded);
}

// --- the collection

TZELColumns::TZELColumns(IZELColumnsOwner *aOwner, rtl::TPersistent *persistentOwner)
    : vcl::TCollection([] { return new TZELColumn(); }, persistentOwner), fOwner(aOwner)
{
}

void TZELColumns::ClearCachedIndexes()
{
    // Resets every column and not just the moved one, since an insertion, a removal or a move
    // changes the index of its neighbours as well.
    for (int k = 0; k < Count(); ++k)
        Items(k)->fCachedIndex = -1;
}

void TZELColumns::Notify(vcl::TCollectionItem *item, vcl::TCollectionNotification action)
{
    vcl::TCollection::Notify(item, action);
    auto *column = static_cast<TZELColumn *>(item);
    // Has to come before the Index() call below, which could otherwise return a number from before
    // the change.
    ClearCachedIndexes();
    if (action == vcl::cnAdded) {
        column->fGrid = fOwner;
        // Starts at the new column because those before it keep their slots. Adding at slot 1 of
        // what are now 4 columns renumbers 1, 2 and 3.
        for (int k = column->Index(); k < Count(); ++k) {
            Items(k)->fPosition = k;
            Items(k)->fColIndex = k;
        }
    } else {
        // A column that leaves no longer reaches this tree.
        column->fGrid = nullptr;
    }
}

void TZELColumns::Update(vcl::TCollectionItem *item)
{
    ClearCachedIndexes();
    if (fOwner) {
        // The layout comes before the redraw, so the bands are painted from the new edges and
        // widths.
        LayoutColumns();
        fOwner->UpdateAutoActive();
        fOwner->RedrawParts(kAllBands);
    }
    vcl::TCollection::Update(item);
}

void TZELColumns::SetFixedLeftCols(int v)
{
    if (v == fFixedLeftCols)
        return;
    // Stored without a range check and laid out without a redraw: the caller limits the count to
    // the columns there are and repaints, as the tree's own setter does.
    fFixedLeftCols = v;
    LayoutColumns();
}

void TZELColumns::SetFixedRightCols(int v)
{
    if (v == fFixedRightCols)
        return;
    fFixedRightCols = v;
    LayoutColumns();
}

void TZELColumns::LayoutColumns()
{
    if (!fOwner)
        return;
    // Withdraws an earlier request; it is made again below if a visible column still needs its
    // content measured.
    fOwner->SetAutoFitPending(false);
    const int count = Count();
    if (!fOwner->IsLoading()) {
        for (int k = 0; k < count; ++k) {
            TZELColumn *c = Items(k);
            // A header fit only widens. A text of 60 with the spare 4 gives 64, so a width of 50
            // grows to 64 and one of 90 stays. It is skipped while the grid loads, which leaves
            // the stored widths as they are.
            if (c->fAutoFit == afHeader || c->fAutoFit == afColumn)
                c->fWidth = std::max(c->fWidth, fOwner->HeaderTextWidth(c->fHeader) + ScaleToDpi(4));
        }
    }
    QList<TZELColumn *> fill;
    int others = 0;
    bool measureContent = false;
    for (int k = 0; k < count; ++k) {
        TZELColumn *c = Items(k);
        // Hidden columns neither take a share of the free width nor use any up, and they do not
        // call for measuring.
        if (!c->fVisible)
            continue;
        if (c->fAutoFit == afFill)
            fill.append(c);
        else
            others += c->fWidth;
        if (c->fAutoFit == afContent || c->fAutoFit == afColumn)
            measureContent = true;
    }
    // Content is not measured here; the flag leaves that to the grid for later.
    if (measureContent)
        fOwner->SetAutoFitPending(true);
    if (!fill.isEmpty()) {
        // A client width of 501 with 200 taken by other columns leaves 301 for the filling ones.
        // Three of them get 100, 100 and 101: the last takes the remainder, so no gap stays at the
        // right. When the others already exceed the client width, each filling column gets 0.
        const int free = std::max(fOwner->ClientWidth() - others, 0);
        const int n = int(fill.size());
        for (int k = 0; k < n - 1; ++k)
            fill[k]->fWidth = free / n;
        fill.last()->fWidth = free - (free / n) * (n - 1);
    }
    // The totals are summed afresh in the loop below, after the widths are final.
    fVisibleCount = fVisibleWidth = fFixedLeftWidth = fFixedRightLeft = fFixedRightWidth = fScrollableWidth = 0;
    fLastVisible = -1;
    int left = 0;
    for (int k = 0; k < count; ++k) {
        TZELColumn *c = Items(k);
        c->fFixedSide = fsNone;
        // Set for a hidden column as well, which gets the edge of the column after it. This keeps
        // the edges in ascending order, as the binary search in GetColumn needs.
        c->fLeft = left;
        if (!c->fVisible)
            continue;
        fLastVisible = k;
        ++fVisibleCount;
        fVisibleWidth += c->fWidth;
        // The fixed counts run over collection slots and include hidden columns: with two fixed on
        // the left and one of them hidden, a single column shows there. The left side is tested
        // first and wins if the two ranges overlap.
        if (k < fFixedLeftCols) {
            fFixedLeftWidth += c->fWidth;
            c->fFixedSide = fsLeft;
        } else if (k < count - fFixedRightCols) {
            fScrollableWidth += c->fWidth;
        } else {
            fFixedRightWidth += c->fWidth;
            c->fFixedSide = fsRight;
        }
        left += c->fWidth;
    }
    // Stays 0 when no visible column is fixed on the right.
    if (fFixedRightWidth > 0)
        fFixedRightLeft = fVisibleWidth - fFixedRightWidth;
    // The leftmost column follows from the scroll position and the new edges. A position outside
    // the columns finds none and falls back to 0.
    const TZELColumn *first = GetColumn(fOwner->LeftPos());
    fOwner->SetLeftCol(first ? first->Index() : 0);
}

void TZELColumns::UpdateFixedWidths()
{
    // Recomputes only the two fixed totals, from the widths the grid reports as shown on screen,
    // and leaves edges and other totals alone. Without a grid the stored widths serve.
    const int count = Count();
    auto width = [this](const TZELColumn *c) {
        return !c->fVisible ? 0 : fOwner ? fOwner->OnScreenWidth(*c) : c->fWidth;
    };
    fFixedLeftWidth = 0;
    // The lower of the two bounds keeps the loop inside the collection when the fixed count
    // exceeds the number of columns; the max in the second loop does the same on the right.
    for (int k = 0; k < std::min(fFixedLeftCols, count); ++k)
        fFixedLeftWidth += width(Items(k));
    fFixedRightWidth = 0;
    for (int k = std::max(count - fFixedRightCols, 0); k < count; ++k)
        fFixedRightWidth += width(Items(k));
}

TZELColumn *TZELColumns::GetColumn(int aX) const
{
    // Left edges grow with the collection order; the last column starting at or before
    // aX is the only candidate (an invisible column shares the next one's edge).
    int lo = 0, hi = Count() - 1, found = -1;
    // Keeps the last column whose edge is not beyond aX. With widths 100, 50 and 80 the edges are
    // 0, 100 and 150, so 120 finds column 1 and 100 does too. A negative aX finds nothing.
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (Items(mid)->fLeft <= aX) {
            found = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    // Hidden columns at the end have no visible one after them to share an edge with, so the
    // search can stop on them; this steps back to a visible one.
    while (found >= 0 && !Items(found)->fVisible)
        --found;
    if (found < 0)
        return nullptr;
    TZELColumn *c = Items(found);
    // The right edge counts as inside, which matters only for the last visible column, since
    // elsewhere the search has already chosen the next one. With those widths 230 still gives
    // column 2 and 231 gives null.
    return aX <= c->fLeft + c->fWidth ? c : nullptr;
}

int TZELColumns::AutoFitCount(TZELColumnAutoFit aMode) const
{
    int n = 0;
    for (int k = 0; k < Count(); ++k)
        n += Items(k)->fAutoFit == aMode;
    // Counts hidden columns too, as the comparison adds 1 for each match.
    return n;
}

int TZELColumns::TitleCount() const
{
    int n = 0;
    QString last;
    for (int k = 0; k < Count(); ++k) {
        const QString &t = Items(k)->fTitle;
        // Counts runs of equal titles, and an empty title does not end a run: A, A, empty, A, B
        // makes 2.
        if (!t.isEmpty() && t != last) {
            ++n;
            last = t;
        }
    }
    // One more than the number of runs, so the example gives 3; with no title at all the result is
    // 0.
    return n > 0 ? n + 1 : 0;
}

// --- form files

void RegisterColumnClasses()
{
    static bool done = false;
    if (done)
        return;
    // Set ahead of the work, so a call that comes back here during registration returns at once.
    done = true;
    RegisterDidarClasses();
    using namespace vcl;
    static constexpr TIdentMapEntry kHorz[] = {{haDefault, "haDefault"}, {haLeft, "haLeft"}, {haCenter, "haCenter"}, {haRight, "haRight"}};
    static constexpr TIdentMapEntry kVert[] = {{vaDefault, "vaDefault"}, {vaTop, "vaTop"}, {vaCenter, "vaCenter"}, {vaBottom, "vaBottom"}};
    static constexpr TIdentMapEntry kOutline[] = {{coNone, "coNone"}, {coRectangle, "coRectangle"}, {coRounded, "coRounded"}, {coUnderline, "coUnderline"}};
    static constexpr TIdentMapEntry kDropStyle[] = {{dsNone, "dsNone"}, {dsDropDown, "dsDropDown"}, {dsDropDownList, "dsDropDownList"}, {dsEllipsis, "dsEllipsis"}, {dsSearch, "dsSearch"}};
    static constexpr TIdentMapEntry kFooter[] = {{ftNone, "ftNone"}, {ftText, "ftText"}, {ftAvg, "ftAvg"}, {ftSum, "ftSum"}, {ftCount, "ftCount"}};
    static constexpr TIdentMapEntry kAutoFit[] = {{afNone, "afNone"}, {afFill, "afFill"}, {afHeader, "afHeader"}, {afContent, "afContent"}, {afColumn, "afColumn"}};
    static constexpr TIdentMapEntry kColorMode[] = {{cmIgnore, "cmIgnore"}, {cmBlend, "cmBlend"}, {cmReplace, "cmReplace"}};
    static constexpr TIdentMapEntry kGlyphSet[] = {{gsDefault, "gsDefault"}, {gsSymbol, "gsSymbol"}, {gsEmoji, "gsEmoji"}};
    static constexpr TIdentMapEntry kEditors[] = {
        {edNone, "edNone"}, {edNormal, "edNormal"}, {edSpinEdit, "edSpinEdit"}, {edComboEdit, "edComboEdit"},
        {edComboList, "edComboList"}, {edEditBtn, "edEditBtn"}, {edCheckBox, "edCheckBox"}, {edDateEdit, "edDateEdit"},
        {edDateEditUpDown, "edDateEditUpDown"}, {edTimeEdit, "edTimeEdit"}, {edButton, "edButton"},
        {edDataCheckBox, "edDataCheckBox"}, {edNumeric, "edNumeric"}, {edPositiveNumeric, "edPositiveNumeric"},
        {edFloat, "edFloat"}, {edCapital, "edCapital"}, {edMixedCase, "edMixedCase"}, {edPassword, "edPassword"},
        {edUnitEditBtn, "edUnitEditBtn"}, {edLowerCase, "edLowerCase"}, {edUpperCase, "edUpperCase"},
        {edFloatSpinEdit, "edFloatSpinEdit"}, {edTimeSpinEdit, "edTimeSpinEdit"}, {edDateSpinEdit, "edDateSpinEdit"},
        {edNumericEditBtn, "edNumericEditBtn"}, {edFloatEditBtn, "edFloatEditBtn"}, {edCustom, "edCustom"},
        {edRichEdit, "edRichEdit"}, {edDateTimeEdit, "edDateTimeEdit"}, {edValidChars, "edValidChars"},
        {edTrackbarDropDown, "edTrackbarDropDown"}, {edMemoDropDown, "edMemoDropDown"},
        {edCalculatorDropDown, "edCalculatorDropDown"}, {edTimePickerDropDown, "edTimePickerDropDown"},
        {edDetailDropDown, "edDetailDropDown"}, {edGridDropDown, "edGridDropDown"},
        {edColorPickerDropDown, "edColorPickerDropDown"}, {edImagePickerDropDown, "edImagePickerDropDown"},
        {edAdvGridDropDown, "edAdvGridDropDown"}, {edControlDropDown, "edControlDropDown"},
        {edPositiveFloat, "edPositiveFloat"}, {edNumericUnitEditBtn, "edNumericUnitEditBtn"},
        {edFloatUnitEditBtn, "edFloatUnitEditBtn"}, {edMaskEditBtn, "edMaskEditBtn"},
    };
    static constexpr TIdentMapEntry kPopupType[] = {
        {cpFixedCellsRClick, "cpFixedCellsRClick"}, {cpFixedCellsLClick, "cpFixedCellsLClick"},
        {cpNormalCellsRClick, "cpNormalCellsRClick"}, {cpNormalCellsLClick, "cpNormalCellsLClick"},
        {cpAllCellsRClick, "cpAllCellsRClick"}, {cpAllCellsLClick, "cpAllCellsLClick"},
    };
    static constexpr TIdentMapEntry kSortStyles[] = {
        {ssAutomatic, "ssAutomatic"}, {ssAlphabetic, "ssAlphabetic"}, {ssNumeric, "ssNumeric"}, {ssDate, "ssDate"},
        {ssAlphaNoCase, "ssAlphaNoCase"}, {ssAlphaCase, "ssAlphaCase"}, {ssShortDateEU, "ssShortDateEU"}, {ssShortDateUS, "ssShortDateUS"},
        {ssCustom, "ssCustom"}, {ssFinancial, "ssFinancial"}, {ssAnsiAlphaCase, "ssAnsiAlphaCase"}, {ssAnsiAlphaNoCase, "ssAnsiAlphaNoCase"},
        {ssRaw, "ssRaw"}, {ssHTML, "ssHTML"}, {ssImages, "ssImages"}, {ssCheckBox, "ssCheckBox"},
        {ssDateTime, "ssDateTime"}, {ssTime, "ssTime"}, {ssAlphaNumeric, "ssAlphaNumeric"}, {ssAlphaNumericNoCase, "ssAlphaNumericNoCase"},
        {ssNatural, "ssNatural"}, {ssVarDate, "ssVarDate"},
    };
    // Ties the table to the enumeration: a sort style added before ssVarDate without a row here
    // stops the build.
    static_assert(std::size(kSortStyles) == ssVarDate + 1);
    RegisterEnumIdents<TSortStyle>(kSortStyles);
    // Set members are bits.
    static constexpr TIdentMapEntry kBorders[] = {{1 << cbTop, "cbTop"}, {1 << cbLeft, "cbLeft"}, {1 << cbRight, "cbRight"}, {1 << cbBottom, "cbBottom"}};
    RegisterSetIdents<TCellBorders>(kBorders);
    RegisterEnumIdents<TContentHorzAlign>(kHorz);
    RegisterEnumIdents<TContentVertAlign>(kVert);
    RegisterEnumIdents<TContentOutline>(kOutline);
    RegisterEnumIdents<TAtomDropDownStyle>(kDropStyle);
    RegisterEnumIdents<TZELFooterType>(kFooter);
    RegisterEnumIdents<TZELColumnAutoFit>(kAutoFit);
    RegisterEnumIdents<TZELColorMode>(kColorMode);
    RegisterEnumIdents<TGlyphSet>(kGlyphSet);
    RegisterEnumIdents<TEditorType>(kEditors);
    RegisterEnumIdents<TColumnPopupType>(kPopupType);
    RegisterPointerType<TZELColumns>();
    RegisterPointerType<TZELColumn>();
    RegisterPointerType<TDropDownList>();

    using C = TZELColumn;
    // HeaderGlyph travels as a string: no glyph is written as an empty one, and of a longer text
    // only the first character is kept. AutoMaxSize and AutoMinSize read the same values as
    // MaxWidth and MinWidth but store through setters of their own.
    TPublish<C>("TZELColumn")
        .Property("ID", &C::ID, &C::SetID)
        .Property("EditLength", &C::EditLength, &C::SetEditLength)
        .Property("Borders", &C::Borders, &C::SetBorders)
        .Property("PrintBorders", &C::PrintBorders, &C::SetPrintBorders)
        .Property("SortStyle", &C::SortStyle, &C::SetSortStyle)
        .Property("ButtonWidth", &C::ButtonWidth, &C::SetButtonWidth)
        .Property("ButtonHeight", &C::ButtonHeight, &C::SetButtonHeight)
        .Property("ButtonCaption", &C::ButtonCaption, &C::SetButtonCaption)
        .Property("CheckTrue", &C::CheckTrue, &C::SetCheckTrue)
        .Property("CheckFalse", &C::CheckFalse, &C::SetCheckFalse)
        .Property("EditMask", &C::EditMask, &C::SetEditMask)
        .Property("Editor", &C::Editor, &C::SetEditor)
        .Property<vcl::TPopupMenu *>("ColumnPopup", [](C &c) { return c.ColumnPopup(); },
                                     [](C &c, vcl::TPopupMenu *m) { c.SetColumnPopup(m); })
        .Property("ColumnPopupType", &C::ColumnPopupType, &C::SetColumnPopupType)
        .Property("FloatFormat", &C::FloatFormat, &C::SetFloatFormat)
        .Property("Name", &C::Name, &C::SetName)
        .Property("Password", &C::Password, &C::SetPassword)
        .Property("PrintColor", &C::PrintColor, &C::SetPrintColor)
        .Property("SortPrefix", &C::SortPrefix, &C::SetSortPrefix)
        .Property("SortSuffix", &C::SortSuffix, &C::SetSortSuffix)
        .Property("SpinMax", &C::SpinMax, &C::SetSpinMax)
        .Property("SpinMin", &C::SpinMin, &C::SetSpinMin)
        .Property("SpinStep", &C::SpinStep, &C::SetSpinStep)
        .Property("AffectsTotals", &C::AffectsTotals, &C::SetAffectsTotals)
        .Property("Header", &C::Header, &C::SetHeader)
        .Property("HeaderAlign", &C::HeaderAlign, &C::SetHeaderAlign)
        .Property("Footer", &C::Footer, &C::SetFooter)
        .Property("FooterAlign", &C::FooterAlign, &C::SetFooterAlign)
        .Property("FooterCalcRows", &C::FooterCalcRowsBits, &C::SetFooterCalcRowsBits)
        .Property("Width", &C::Width, &C::SetWidth)
        .Property("FooterType", &C::FooterType, &C::SetFooterType)
        .Property("HeaderButton", &C::HeaderButton, &C::SetHeaderButton)
        .Property<QString>("HeaderGlyph", [](C &c) { return c.HeaderGlyph() == QChar(0) ? QString() : QString(c.HeaderGlyph()); },
                           [](C &c, const QString &v) { c.SetHeaderGlyph(v.isEmpty() ? QChar(0) : v[0]); })
        .Property("HeaderImage", &C::HeaderImage, &C::SetHeaderImage)
        .Property("Sizeable", &C::Sizeable, &C::SetSizeable)
        .Property("Clickable", &C::Clickable, &C::SetClickable)
        .Property("Sortable", &C::Sortable, &C::SetSortable)
        .Property("Color", &C::Color, &C::SetColor)
        .Property("ColorMode", &C::ColorMode, &C::SetColorMode)
        .Property("GlyphSet", &C::GlyphSet, &C::SetGlyphSet)
        .Property("HorzAlign", &C::HorzAlign, &C::SetHorzAlign)
        .Property("VertAlign", &C::VertAlign, &C::SetVertAlign)
        .Property("DataType", &C::DataType, &C::SetDataType)
        .Property("Visible", &C::Visible, &C::SetVisible)
        .Property("Tag", &C::Tag, &C::SetTag)
        .Property("Title", &C::Title, &C::SetTitle)
        .Property("WordBreak", &C::WordBreak, &C::SetWordBreak)
        .Property("FooterFormat", &C::FooterFormat, &C::SetFooterFormat)
        .Property("DisplayFormat", &C::DisplayFormat, &C::SetDisplayFormat)
        .Property("AutoDropDown", &C::AutoDropDown, &C::SetAutoDropDown)
        .Property("ShowColorValue", &C::ShowColorValue, &C::SetShowColorValue)
        .Property("Moveable", &C::Moveable, &C::SetMoveable)
        .Property("ShowDecimal", &C::ShowDecimal, &C::SetShowDecimal)
        .Property("DropDownStyle", &C::DropDownStyle, &C::SetDropDownStyle)
        .Property("DropDownWidth", &C::DropDownWidth, &C::SetDropDownWidth)
        .Property("DropDownCount", &C::DropDownCount, &C::SetDropDownCount)
        .Property("NotNull", &C::NotNull, &C::SetNotNull)
        .Property<TDropDownList *>("DropDownList", [](C &c) { return c.DropDownList(); },
                                   [](C &c, TDropDownList *l) { c.SetDropDownList(l); })
        .Property("Editable", &C::Editable, &C::SetEditable)
        .Property("ReadOnly", &C::ReadOnly, &C::SetReadOnly)
        .Property("Border", &C::Border, &C::SetBorder)
        .Property("BorderColor", &C::BorderColor, &C::SetBorderColor)
        .Property("BorderRadius", &C::BorderRadius, &C::SetBorderRadius)
        .Property("Outline", &C::Outline, &C::SetOutline)
        .Property("OutlineColor", &C::OutlineColor, &C::SetOutlineColor)
        .Property("OutlineRadius", &C::OutlineRadius, &C::SetOutlineRadius)
        .Property("HorzPadd", &C::HorzPadd, &C::SetHorzPadd)
        .Property("VertPadd", &C::VertPadd, &C::SetVertPadd)
        .Property("ShowBands", &C::ShowBands, &C::SetShowBands)
        .Property("ShowZeroValue", &C::ShowZeroValue, &C::SetShowZeroValue)
        .Property("TextColor", &C::TextColor, &C::SetTextColor)
        .Property("BrushColor", &C::BrushColor, &C::SetBrushColor)
        .Property("PlaceHolder", &C::PlaceHolder, &C::SetPlaceHolder)
        .Property("AutoFit", &C::AutoFit, &C::SetAutoFit)
        .Property("EndEllipsis", &C::EndEllipsis, &C::SetEndEllipsis)
        .Property("MaxWidth", &C::MaxWidth, &C::SetMaxWidth)
        .Property("MinWidth", &C::MinWidth, &C::SetMinWidth)
        .Property("AutoMaxSize", &C::MaxWidth, &C::SetAutoMaxSize)
        .Property("AutoMinSize", &C::MinWidth, &C::SetAutoMinSize);
}
