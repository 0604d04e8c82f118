/*
 * Arranges the children of an owner window in rows and columns, where a cell holds a control's
 * name and the control is looked up among the owner's children when needed. UpdateCellPositions
 * turns margins, sizes and spacing into the cached row tops and column lefts that GetCellRect
 * reads, so it has to run after such a change and before cells are used. In design mode the
 * owner's alignment leads through AfterOwnerAlign to ArrangeControls or, for a single child, to
 * AlignControls, which compares it with the snapshot in fMonitor. At run time, hiding a row or
 * column shifts the children instead of arranging them anew.
 */
#include "controls/Didar.ZELVirtualGrid.h"

#include "platform/vcl/FormReader.h"
#include "platform/vcl/StdCtrls.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

using namespace vcl;

// --- TZELPadding

void TZELPadding::Set(int &field, int v)
{
    // An unchanged side is not reported, which spares the grid a realign.
    if (field == v)
        return;
    field = v;
    Changed();
}

// Writes the four fields directly so that they lead to one notification instead of up to four.
void TZELPadding::SetAll(int v)
{
    fLeft = fTop = fRight = fBottom = v;
    Changed();
}

void TZELPadding::Assign(const rtl::TPersistent *source)
{
    auto *other = dynamic_cast<const TZELPadding *>(source);
    if (!other)
        return rtl::TPersistent::Assign(source);
    fLeft = other->fLeft;
    fTop = other->fTop;
    fRight = other->fRight;
    fBottom = other->fBottom;
    Changed();
}

// --- items

TZELVirtualGrid *TFondGridItem::Grid() const
{
    // Null for an item without a collection or in a collection owned by something else; the item
    // methods test for it before reaching the grid.
    return Collection() ? dynamic_cast<TZELVirtualGrid *>(Collection()->Owner()) : nullptr;
}

void TFondColItem::SetWidth(int v) { Set(fWidth, v); }

void TFondColItem::SetHorzAlign(TCellHAlign v) { Set(fHorzAlign, v); }

void TFondColItem::SetVertAlign(TCellVAlign v) { Set(fVertAlign, v); }

void TFondColItem::SetVisible(bool v)
{
    if (fVisible == v)
        return;
    // Stored before the call, since the grid reads Visible to decide the direction in which
    // children shift.
    fVisible = v;
    if (TZELVirtualGrid *grid = Grid())
        grid->ColumnVisibilityChanged(this);
}

void TFondColItem::Assign(const rtl::TPersistent *source)
{
    auto *other = dynamic_cast<const TFondColItem *>(source);
    if (!other)
        return TFondGridItem::Assign(source);
    fWidth = other->fWidth;
    fHorzAlign = other->fHorzAlign;
    fVertAlign = other->fVertAlign;
    fVisible = other->fVisible;
    // The fields above are copied without their setters, so the copy ends in one notification, and
    // taking over fVisible does not shift any children.
    Changed(false);
}


void TFondRowItem::SetColor(TColor v) { Set(fColor, v); }

void TFondRowItem::SetHeight(int v) { Set(fHeight, v); }

void TFondRowItem::SetFull(bool v) { Set(fFull, v); }

QString TFondRowItem::Controls() const { return fControlNames.join(QStringLiteral(" | ")); }

// Reads the list that Controls writes, and also accepts commas, semicolons and carriage returns.
// With four columns, "edA, ;edB" becomes edA, empty, edB, empty. Within a grid the list takes the
// column count, so surplus names are dropped; the columns therefore have to exist before this is
// set, or no name is kept.
void TFondRowItem::SetControls(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[,;|\r]"));
    QStringList parts = text.split(separators);
    for (QString &p : parts)
        p = p.trimmed();
    TZELVirtualGrid *grid = Grid();
    const int count = grid ? grid->ColCount() : int(parts.size());
    fControlNames.clear();
    for (int i = 0; i < count; ++i)
        fControlNames.append(i < parts.size() ? parts[i] : QString());
    if (grid) {
        if (auto *owner = dynamic_cast<TWinControl *>(grid->Owner()))
            owner->Realign();
    }
    Changed(false);
}

// Cuts or pads at the end, so the names of the remaining columns keep their places. Zero or a
// negative count empties the list.
void TFondRowItem::SetCount(int n)
{
    if (n <= 0) {
        fControlNames.clear();
        return;
    }
    while (fControlNames.size() > n)
        fControlNames.removeLast();
    while (fControlNames.size() < n)
        fControlNames.append(QString());
}

TControl *TFondRowItem::Control(int col) const
{
    TZELVirtualGrid *grid = Grid();
    if (!grid || col < 0 || col >= fControlNames.size())
        return nullptr;
    // The cell stores just a name, so this is null as well when the owner has no child of that
    // name.
    return grid->Child(col, Index());
}

// Brings the list to the column count first, so that the index is valid for any existing column. A
// null or unnamed control empties the cell. The control itself is not moved; SetChild of the grid
// does that.
void TFondRowItem::SetControl(int col, TControl *control)
{
    TZELVirtualGrid *grid = Grid();
    SetCount(grid ? grid->ColCount() : Count());
    if (col < 0 || col >= fControlNames.size())
        return;
    fControlNames[col] = control ? control->Name() : QString();
}

void TFondRowItem::SetVisible(bool v)
{
    if (fVisible == v)
        return;
    fVisible = v;
    if (TZELVirtualGrid *grid = Grid())
        grid->RowVisibilityChanged(this);
}

void TFondRowItem::Assign(const rtl::TPersistent *source)
{
    auto *other = dynamic_cast<const TFondRowItem *>(source);
    if (!other)
        return TFondGridItem::Assign(source);
    fColor = other->fColor;
    fHeight = other->fHeight;
    fFull = other->fFull;
    fControlNames = other->fControlNames;
    fVisible = other->fVisible;
    Changed(false);
}

// --- monitor

TZELDesignControlInfo *TZELDesignMonitor::Info(TControl *control) const
{
    // The returned pointer is borrowed: the stock shares ownership of the record, and removing the
    // control may free it.
    auto it = fStock.constFind(control);
    return it == fStock.constEnd() ? nullptr : it->get();
}

// Compares a control with its last snapshot and calls the action for what differs: added when
// unknown, else moved, resized or both in turn. The action may move the control and is expected to
// write the result into the record, as that is what the next comparison uses.
void TZELDesignMonitor::Check(TControl *control, const TAction &action)
{
    const TPoint position{control->Left(), control->Top()};
    const TSize size{control->Width(), control->Height()};
    auto it = fStock.find(control);
    if (it == fStock.end()) {
        auto info = std::make_shared<TZELDesignControlInfo>();
        info->Action = daAdded;
        info->Position = info->OldPosition = position;
        info->Size = info->OldSize = size;
        info->BResult = true;
        // Entered before the action runs, so the control counts as known during it. An action that
        // sets BResult to false has the entry taken out again, and the next Check reports the
        // control as added once more.
        fStock.insert(control, info);
        action(control, *info);
        if (!info->BResult)
            fStock.remove(control);
        return;
    }
    // held here: the action may take the control out of the stock
    std::shared_ptr<TZELDesignControlInfo> info = *it;
    // The previous bounds are kept for the action, which can use them to put the control back.
    info->OldPosition = info->Position;
    info->OldSize = info->Size;
    if (position != info->Position) {
        info->Action = daMoved;
        info->Position = position;
        info->BResult = true;
        action(control, *info);
    }
    // Read again because the move action may have resized the control. Having written that size
    // into the record, it causes no second report; a control it removed from the stock is skipped.
    const TSize now{control->Width(), control->Height()};
    if (fStock.contains(control) && now != info->Size) {
        info->Action = daResized;
        info->Size = now;
        info->BResult = true;
        action(control, *info);
    }
}

// Takes the present bounds as the known ones without calling an action. The grid uses it after
// placing a child itself, so that its own placement is not later taken for a move by the user.
void TZELDesignMonitor::Save(TControl *control)
{
    auto it = fStock.find(control);
    if (it == fStock.end()) {
        auto info = std::make_shared<TZELDesignControlInfo>();
        info->Action = daAdded;
        info->Position = info->OldPosition = {control->Left(), control->Top()};
        info->Size = info->OldSize = {control->Width(), control->Height()};
        info->BResult = true;
        fStock.insert(control, info);
        return;
    }
    TZELDesignControlInfo &info = **it;
    info.Action = daUpdated;
    info.OldPosition = info.Position;
    info.OldSize = info.Size;
    info.Position = {control->Left(), control->Top()};
    info.Size = {control->Width(), control->Height()};
}

void TZELDesignMonitor::Remove(const QString &name)
{
    for (auto it = fStock.begin(); it != fStock.end(); ++it)
        if (it.key()->Name().compare(name, Qt::CaseInsensitive) == 0) {
            // Leaves right after erasing, since the iterator is no longer valid for the loop. The
            // search reads names through the stored pointers, so the controls in the stock have to
            // be alive.
            fStock.erase(it);
            return;
        }
}

// --- grid

TZELVirtualGrid::TZELVirtualGrid(rtl::TComponent *owner)
    : fOwner(owner), fCellPadding([this] { PaddingChanged(); }), fFullPadding([this] { PaddingChanged(); }),
      fCols(this), fRows(this), fMargins([this] { PaddingChanged(); })
{
    // silently: the owner is still being built
    fMargins.fLeft = fMargins.fTop = fMargins.fRight = fMargins.fBottom = 0;
}

// The members are destroyed after this body; with the flag set, a notification coming from them
// finds no owner and ends there.
TZELVirtualGrid::~TZELVirtualGrid() { fDestroying = true; }

// The gate for work on the owner: null while the grid or its owner is being destroyed, or when the
// owner is not a windowed control. Callers take null as nothing to do.
TWinControl *TZELVirtualGrid::OwnerControl() const
{
    if (fDestroying)
        return nullptr;
    auto *owner = dynamic_cast<TWinControl *>(fOwner);
    if (!owner || owner->HasState(rtl::csDestroying))
        return nullptr;
    return owner;
}

void TZELVirtualGrid::PaddingChanged()
{
    Changed(false);
    if (TWinControl *owner = OwnerControl())
        owner->Realign();
}

void TZELVirtualGrid::Changed(bool realign)
{
    TWinControl *owner = OwnerControl();
    if (!owner)
        return;
    // Comes before realigning and repainting, because both rely on the cached positions.
    UpdateCellPositions();
    if (realign)
        owner->Realign();
    owner->Invalidate();
}

void TZELVirtualGrid::ItemsChanged()
{
    TWinControl *owner = OwnerControl();
    if (!owner)
        return;
    UpdateCellPositions();
    owner->Realign();
    owner->Invalidate();
}

void TZELVirtualGrid::SetEvenColor(TColor v)
{
    fEvenColor = v;
    Changed(false);
}

void TZELVirtualGrid::SetOddColor(TColor v)
{
    fOddColor = v;
    Changed(false);
}

void TZELVirtualGrid::SetActive(bool v)
{
    fActive = v;
    Changed(true);
}

void TZELVirtualGrid::SetRowHeight(int v)
{
    // Clamped before the comparison, so asking for 2 when the height is already 4 changes nothing.
    v = std::max(4, v);
    if (fRowHeight == v)
        return;
    TWinControl *owner = OwnerControl();
    // Holds back the owner's alignment until the cell positions match the new height; the realign
    // itself is requested by Changed at the end.
    if (owner)
        owner->DisableAlign();
    fRowHeight = v;
    UpdateCellPositions();
    if (owner)
        owner->EnableAlign();
    Changed(true);
}

void TZELVirtualGrid::SetRowWhole(bool v)
{
    fRowWhole = v;
    Changed(false);
}

void TZELVirtualGrid::SetCellPadding(const TZELPadding &p)
{
    // Copies the sides into the existing object, which keeps the callback to this grid it was
    // constructed with.
    fCellPadding.Assign(&p);
    if (fCellPadding.IsCustomized())
        Changed(true);
}

void TZELVirtualGrid::SetFullPadding(const TZELPadding &p)
{
    fFullPadding.Assign(&p);
    if (fFullPadding.IsCustomized())
        Changed(true);
}

void TZELVirtualGrid::SetMargins(const TZELPadding &p)
{
    fMargins.Assign(&p);
    if (fMargins.IsCustomized())
        Changed(true);
}

void TZELVirtualGrid::SetColSpacing(int v)
{
    fColSpacing = v;
    Changed(true);
}

void TZELVirtualGrid::SetDesignTabOrder(bool v)
{
    fDesignTabOrder = v;
    Changed(false);
}

QString TZELVirtualGrid::Cells(int col, int row)
{
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount())
        return {};
    TFondRowItem *r = fRows.Items(row);
    // Fits the row's list to the present column count, so a row filled before columns were added
    // reads as empty there, and names beyond the last column are dropped. An empty result can thus
    // mean an empty cell or one outside the grid.
    r->SetCount(ColCount());
    return r->fControlNames.value(col);
}

// Records the name and nothing else: the control is not moved, and an earlier cell with the same
// name is not cleared. A caller moving a child therefore removes its old name first, as
// AlignControls does.
void TZELVirtualGrid::SetCells(int col, int row, const QString &name)
{
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount())
        return;
    TFondRowItem *r = fRows.Items(row);
    r->SetCount(ColCount());
    r->fControlNames[col] = name;
}

TControl *TZELVirtualGrid::FindChild(const QString &name) const
{
    TWinControl *owner = OwnerControl();
    // An empty name has to be refused, since it would match the first child that has no name.
    if (!owner || name.isEmpty())
        return nullptr;
    for (int i = 0; i < owner->ControlCount(); ++i)
        if (owner->Controls(i)->Name().compare(name, Qt::CaseInsensitive) == 0)
            return owner->Controls(i);
    return nullptr;
}

TControl *TZELVirtualGrid::Child(int col, int row) { return FindChild(Cells(col, row)); }

void TZELVirtualGrid::SetChild(int col, int row, TControl *control)
{
    if (!control || control->Name().isEmpty())
        return;
    SetCells(col, row, control->Name());
    TRect cell;
    if (GetCellRect(cell, {col, row})) {
        AlignToCell(control, cell, col, row);
        // Saved after the placement, so the next check does not see the new position as a move.
        fMonitor.Save(control);
    }
}

// Searches row by row, ignoring case, and returns the first match, so a name entered twice is
// found in the upper cell. A miss is -1 in both parts.
TPoint TZELVirtualGrid::GetColRow(const QString &name) const
{
    if (name.isEmpty())
        return {-1, -1};
    for (int r = 0; r < RowCount(); ++r) {
        const QStringList &names = fRows.Items(r)->fControlNames;
        for (int c = 0; c < names.size(); ++c)
            if (names[c].compare(name, Qt::CaseInsensitive) == 0)
                return {c, r};
    }
    return {-1, -1};
}

TPoint TZELVirtualGrid::GetColRow(const TControl *control) const
{
    return control ? GetColRow(control->Name()) : TPoint{-1, -1};
}

bool TZELVirtualGrid::ControlExists(const QString &name) const { return GetColRow(name).X >= 0; }

TFondColRow TZELVirtualGrid::GetCellFromNames(const QString &name) const
{
    const TPoint p = GetColRow(name);
    TFondColRow result;
    // A name list can be longer than the column count until SetCount trims it, so the column found
    // is checked before it is used as an index.
    if (p.X >= 0 && p.X < ColCount() && p.Y < RowCount()) {
        result.Col = fCols.Items(p.X);
        result.Row = fRows.Items(p.Y);
    }
    return result;
}

bool TZELVirtualGrid::RemoveControlName(const QString &name)
{
    const TPoint p = GetColRow(name);
    if (p.X < 0)
        return false;
    // The name is emptied rather than taken out of the list, or the names to its right would slip
    // one column to the left.
    fRows.Items(p.Y)->fControlNames[p.X].clear();
    return true;
}

// The client area less the margins, and the origin of all cells. It is empty while the grid is
// inactive or ownerless, so PointToColRow then finds no cell.
TRect TZELVirtualGrid::GetFlowRect() const
{
    TWinControl *owner = OwnerControl();
    if (!fActive || !owner)
        return {};
    return Rect(fMargins.Left(), fMargins.Top(), owner->ClientWidth() - fMargins.Right(),
                owner->ClientHeight() - fMargins.Bottom());
}

int TZELVirtualGrid::GetRowHeight(int i) const
{
    if (i < 0 || i >= RowCount())
        return fRowHeight;
    const int h = fRows.Items(i)->Height();
    // A height of -1 means that the row uses the grid's common height; an index out of range gets
    // that height too.
    return h == -1 ? fRowHeight : h;
}

int TZELVirtualGrid::CalcTotalWidth() const
{
    int total = 0;
    // Spacing counts between columns only: widths 100, 80 and 60 with spacing 5 give 250.
    for (int c = 0; c < ColCount(); ++c)
        total += fCols.Items(c)->Width() + (c > 0 ? fColSpacing : 0);
    return total;
}

// With a left margin of 10, widths 100 and 80 and spacing 5, the columns start at 10 and 115.
// Hidden rows and columns keep their room here; the visibility handlers close the gap by moving
// the children.
void TZELVirtualGrid::UpdateCellPositions()
{
    const TRect flow = GetFlowRect();
    int y = flow.Top;
    for (int r = 0; r < RowCount(); ++r) {
        fRows.Items(r)->fTop = y;
        y += GetRowHeight(r);
    }
    int x = flow.Left;
    for (int c = 0; c < ColCount(); ++c) {
        fCols.Items(c)->fLeft = x;
        x += fCols.Items(c)->Width() + fColSpacing;
    }
}

bool TZELVirtualGrid::GetCellRect(TRect &rect, TPoint colRow) const
{
    if (colRow.X < 0 || colRow.Y < 0 || colRow.X >= ColCount() || colRow.Y >= RowCount())
        return false;
    return GetCellRect(rect, fCols.Items(colRow.X), fRows.Items(colRow.Y));
}

bool TZELVirtualGrid::GetCellRect(TRect &rect, const TFondColItem *col, const TFondRowItem *row) const
{
    if (!col || !row)
        return false;
    const TRect flow = GetFlowRect();
    const int h = GetRowHeight(row->Index());
    // A full row is a single cell as wide as the flow area, whichever column is asked for. The
    // tops and lefts used here are the cached ones.
    if (row->Full())
        rect = Bounds(flow.Left, row->Top(), flow.Width(), h);
    else
        rect = Bounds(col->Left(), row->Top(), col->Width(), h);
    return true;
}

// Walks the sizes instead of the cached positions. A point right of the last column or below the
// last row belongs to no cell.
TPoint TZELVirtualGrid::PointToColRow(TPoint p) const
{
    const TRect flow = GetFlowRect();
    if (!flow.Contains(p))
        return {-1, -1};
    int y = flow.Top;
    for (int r = 0; r < RowCount(); ++r) {
        const int h = GetRowHeight(r);
        if (p.Y < y + h) {
            int x = flow.Left;
            for (int c = 0; c < ColCount(); ++c) {
                const int w = fCols.Items(c)->Width();
                // The gap is shared between its neighbours. With a width of 100, spacing 6 and the
                // left edge at 0, x = 102 still belongs to the first column and 103 to the second.
                // DrawGrid puts its separator at the same place.
                if (p.X < x + w + fColSpacing / 2)
                    return {c, r};
                x += w + fColSpacing;
            }
            return {-1, -1};
        }
        y += h;
    }
    return {-1, -1};
}

// Empties the cells but leaves the controls where they are; the lists keep one entry per column.
void TZELVirtualGrid::Clear()
{
    for (int r = 0; r < RowCount(); ++r) {
        TFondRowItem *row = fRows.Items(r);
        row->SetCount(ColCount());
        for (QString &n : row->fControlNames)
            n.clear();
    }
}

void TZELVirtualGrid::AlignToCell(TControl *control, const TRect &cellRect, int col, int row)
{
    if (!control)
        return;
    // A full row overrides the columns: it has its own padding, and the child fills it in both
    // directions.
    const bool full = row >= 0 && row < RowCount() && fRows.Items(row)->Full();
    const TZELPadding &pad = full ? fFullPadding : fCellPadding;
    const TRect inner = Rect(cellRect.Left + pad.Left(), cellRect.Top + pad.Top(), cellRect.Right - pad.Right(),
                             cellRect.Bottom - pad.Bottom());
    // Centred is the fallback for a column index outside the grid.
    TCellHAlign h = haCenter;
    TCellVAlign v = vaCenter;
    if (full) {
        h = haFull;
        v = vaFull;
    } else if (col >= 0 && col < ColCount()) {
        h = fCols.Items(col)->HorzAlign();
        v = fCols.Items(col)->VertAlign();
    }
    int left = control->Left(), top = control->Top(), width = control->Width(), height = control->Height();
    switch (h) {
    case haLeft: left = inner.Left; break;
    case haRight: left = inner.Right - width; break;
    // For a cell from 10 to 110 with padding 2, the inner width is 96; a control 50 wide goes to
    // 12 + 46 / 2 = 35. A control wider than the cell gets a negative share and overhangs on both
    // sides.
    case haCenter: left = inner.Left + (inner.Width() - width) / 2; break;
    case haFull: left = inner.Left; width = inner.Width(); break;
    // An alignment not listed leaves this axis as it was.
    default: break;
    }
    switch (v) {
    case vaTop: top = inner.Top; break;
    case vaBottom: top = inner.Bottom - height; break;
    case vaCenter: top = inner.Top + (inner.Height() - height) / 2; break;
    case vaFull: top = inner.Top; height = inner.Height(); break;
    default: break;
    }
    control->SetBounds(left, top, width, height);
}

// Places all named children anew and rebuilds the monitor from them. It runs its own x and y along
// the rows and columns, with the same sums as UpdateCellPositions.
void TZELVirtualGrid::ArrangeControls()
{
    TWinControl *owner = OwnerControl();
    if (!owner)
        return;
    fMonitor.Clear();
    const TRect flow = GetFlowRect();
    int y = flow.Top;
    for (int r = 0; r < RowCount(); ++r) {
        TFondRowItem *row = fRows.Items(r);
        const int h = GetRowHeight(r);
        int x = flow.Left;
        // Names beyond the last column have no width to use and are passed over.
        const int n = std::min(int(row->fControlNames.size()), ColCount());
        for (int j = 0; j < n; ++j) {
            // A copy, because the cell may be cleared below while the name is still in use.
            const QString name = row->fControlNames[j];
            const int colWidth = fCols.Items(j)->Width();
            if (!name.isEmpty()) {
                if (TControl *child = FindChild(name)) {
                    const TRect cell = row->Full() ? Bounds(flow.Left, y, flow.Width(), h) : Bounds(x, y, colWidth, h);
                    AlignToCell(child, cell, j, r);
                    fMonitor.Save(child);
                    // The first child found takes the whole row, so the remaining names are not
                    // placed. The break leaves the inner loop alone, and y still advances.
                    if (row->Full())
                        break;
                } else {
                    fMonitor.Remove(name);
                    // The owner has no child of this name any more, so the cell becomes free for
                    // another control.
                    row->fControlNames[j].clear();
                }
            }
            x += colWidth + fColSpacing;
        }
        y += h;
    }
}

void TZELVirtualGrid::BeforeOwnerAlign(TControl *control)
{
    if (!fActive || !control)
        return;
    // A docked child would be placed by the owner's own alignment, against the position its cell
    // gives it.
    if (control->Align() != alNone)
        control->SetAlign(alNone);
    if (auto *edit = dynamic_cast<TCustomEdit *>(control))
        edit->SetAutoSize(false);
}

void TZELVirtualGrid::AfterOwnerAlign(TControl *control, TRect &rect)
{
    // Cells are enforced at design time; in the running program this step leaves the children at
    // the positions they have.
    if (!fActive || !fOwner->HasState(rtl::csDesigning))
        return;
    UpdateCellPositions();
    // One given control is checked against its snapshot; without one the complete grid is
    // arranged.
    if (control)
        AlignControls(control, rect);
    else
        ArrangeControls();
}

void TZELVirtualGrid::AlignControls(TControl *control, TRect &)
{
    TWinControl *owner = OwnerControl();
    if (!owner || !control || control->Name().isEmpty())
        return;
    // Puts a child into the cell that holds its name and writes the resulting bounds to the
    // record, so that the monitor does not report this adjustment as a further change. A child
    // without a cell stays untouched.
    const auto placeInOwnCell = [this](TControl *c, TZELDesignControlInfo &info) {
        const TPoint cr = GetColRow(c->Name());
        TRect cell;
        if (cr.X >= 0 && GetCellRect(cell, cr)) {
            AlignToCell(c, cell, cr.X, cr.Y);
            info.Size = {c->Width(), c->Height()};
            info.Position = {c->Left(), c->Top()};
        }
    };
    fMonitor.Check(control, [&](TControl *c, TZELDesignControlInfo &info) {
        const TRect b = c->BoundsRect();
        // The cell is chosen by the control's centre, so a child reaching over several cells goes
        // to the one under its middle.
        const TPoint centre{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2};
        switch (info.Action) {
        case daAdded: {
            const TPoint cr = PointToColRow(centre);
            if (cr.X < 0)
                return; // outside every cell: stays where it is, remembered
            if (!Cells(cr.X, cr.Y).isEmpty()) {
                // The cell is taken: the child stays where it was dropped, and the monitor forgets
                // it, so that a later check treats it as newly added.
                info.BResult = false;
                return;
            }
            SetCells(cr.X, cr.Y, c->Name());
            placeInOwnCell(c, info);
            return;
        }
        case daResized:
            // Applies the cell's alignment again. In a stretched cell this cancels the resizing;
            // otherwise the new size is kept and just the position corrected.
            placeInOwnCell(c, info);
            return;
        case daMoved: {
            // The old cell is noted before its name is removed, and the name is removed before the
            // target is tested. Otherwise a child moved within its own cell would find that cell
            // occupied by itself.
            const TPoint old = GetColRow(c->Name());
            RemoveControlName(c->Name());
            const TPoint cr = PointToColRow(centre);
            if (cr.X < 0 || !Cells(cr.X, cr.Y).isEmpty()) {
                // an occupied cell (or none): the child goes back to its old place and cell
                if (old.X >= 0)
                    SetCells(old.X, old.Y, c->Name());
                // The restored bounds go into the record as well, so the size comparison that
                // follows in the monitor finds no difference.
                c->SetBoundsRect(info.OldBoundsRect());
                info.Position = info.OldPosition;
                info.Size = info.OldSize;
                return;
            }
            SetCells(cr.X, cr.Y, c->Name());
            placeInOwnCell(c, info);
            return;
        }
        default:
            return;
        }
    });
}

void TZELVirtualGrid::ControlListChanging(TControl *child, bool inserting)
{
    if (inserting || !child)
        return;
    // the monitor forgets a leaving child even when inactive, so that no key outlives it
    fMonitor.Remove(child);
    if (fActive)
        RemoveControlName(child->Name());
}

// Moves children by the difference instead of arranging them, as AfterOwnerAlign does no arranging
// outside design mode. During loading it does nothing; Loaded repeats the change afterwards.
void TZELVirtualGrid::ColumnVisibilityChanged(TFondColItem *col)
{
    TWinControl *owner = OwnerControl();
    const int index = col->Index();
    if (!owner || index < 0 || index >= ColCount() || owner->HasState(rtl::csDesigning) ||
        owner->HasState(rtl::csLoading))
        return;
    // The column gives up its spacing along with its width: 100 wide with spacing 5, hiding moves
    // the children to the right by -105 and showing by +105.
    const int shift = col->Width() + fColSpacing;
    for (int r = 0; r < RowCount(); ++r) {
        TFondRowItem *row = fRows.Items(r);
        if (row->Full())
            continue;
        // A child shows just when its column and its row are both visible, so showing a column
        // does not reveal a hidden row's controls.
        if (TControl *child = FindChild(row->fControlNames.value(index)))
            child->SetVisible(col->Visible() && row->Visible());
        // Hidden children shift too, so that they are in the right place once they are shown.
        for (int c = index + 1; c < row->fControlNames.size(); ++c)
            if (TControl *child = FindChild(row->fControlNames[c]))
                child->SetLeft(child->Left() + (col->Visible() ? shift : -shift));
    }
}

void TZELVirtualGrid::RowVisibilityChanged(TFondRowItem *row)
{
    TWinControl *owner = OwnerControl();
    const int index = row->Index();
    if (!owner || !fActive || index < 0 || index >= RowCount() || owner->HasState(rtl::csDesigning) ||
        owner->HasState(rtl::csLoading))
        return;
    // The test for the column count lets names beyond the last column follow the row alone.
    if (!row->Full())
        for (int c = 0; c < row->fControlNames.size(); ++c)
            if (TControl *child = FindChild(row->fControlNames[c]))
                child->SetVisible(row->Visible() && (c >= ColCount() || fCols.Items(c)->Visible()));
    // A row 30 high moves children by -30 when hidden and +30 when shown, so the two cancel out.
    // Starting at the row itself moves its own children by the same amount both ways.
    const int shift = GetRowHeight(index);
    for (int r = index; r < RowCount(); ++r) {
        TFondRowItem *below = fRows.Items(r);
        if (below->Full())
            continue;
        for (const QString &name : below->fControlNames)
            if (TControl *child = FindChild(name))
                child->SetTop(child->Top() + (row->Visible() ? shift : -shift));
    }
    owner->Invalidate();
}

// Repeats the hiding that the visibility handlers ignored while loading, so it has to run once the
// owner's loading state has ended. The flag is first set back to true, because SetVisible returns
// early when the value does not change.
void TZELVirtualGrid::Loaded()
{
    UpdateCellPositions();
    for (int c = 0; c < ColCount(); ++c) {
        TFondColItem *col = fCols.Items(c);
        if (!col->Visible()) {
            col->fVisible = true;
            col->SetVisible(false);
        }
    }
    for (int r = 0; r < RowCount(); ++r) {
        TFondRowItem *row = fRows.Items(r);
        if (!row->Visible()) {
            row->fVisible = true;
            row->SetVisible(false);
        }
    }
}

void TZELVirtualGrid::ChangeScale(int m, int d)
{
    // MulDiv multiplies in 64 bits and rounds to nearest: 25 at 120 / 96 gives 31.25 and becomes
    // 31.
    fRowHeight = MulDiv(fRowHeight, m, d);
    // A height of -1 marks the common row height and has to stay as it is; scaled, it would turn
    // into a real height.
    for (int r = 0; r < RowCount(); ++r)
        if (fRows.Items(r)->fHeight != -1)
            fRows.Items(r)->fHeight = MulDiv(fRows.Items(r)->fHeight, m, d);
    for (int c = 0; c < ColCount(); ++c)
        fCols.Items(c)->fWidth = MulDiv(fCols.Items(c)->fWidth, m, d);
    // scaled in place: the owner realigns once its own scaling ends
    fMargins.fLeft = MulDiv(fMargins.fLeft, m, d);
    fMargins.fTop = MulDiv(fMargins.fTop, m, d);
    fMargins.fRight = MulDiv(fMargins.fRight, m, d);
    fMargins.fBottom = MulDiv(fMargins.fBottom, m, d);
    UpdateCellPositions();
}

void TZELVirtualGrid::Assign(const rtl::TPersistent *source)
{
    auto *other = dynamic_cast<const TZELVirtualGrid *>(source);
    if (!other)
        return rtl::TPersistent::Assign(source);
    fActive = other->fActive;
    fDesignTabOrder = other->fDesignTabOrder;
    fOddColor = other->fOddColor;
    fEvenColor = other->fEvenColor;
    fRowHeight = other->fRowHeight;
    fRowWhole = other->fRowWhole;
    fColSpacing = other->fColSpacing;
    fMargins.Assign(&other->fMargins);
    fCellPadding.Assign(&other->fCellPadding);
    fFullPadding.Assign(&other->fFullPadding);
    // Rows bring names, not controls: this grid then looks for children of those names in its own
    // owner.
    fCols.Assign(&other->fCols);
    fRows.Assign(&other->fRows);
    Changed(false);
}

void TZELVirtualGrid::DrawGrid(TCanvas &canvas, const TRect &rect, bool designPaint)
{
    // The caller's brush and pen settings are restored at the end; the brush colour also serves to
    // fill the area below the rows.
    const TColor entryColor = canvas.Brush().Color();
    const TBrushStyle entryBrush = canvas.Brush().Style();
    const TColor entryPenColor = canvas.Pen().Color();
    const TPenStyle entryPen = canvas.Pen().Style();
    const TRect flow = GetFlowRect();
    TRect band = flow;
    // Stripes then run from the left edge across the side margins to the right end of the given
    // rectangle.
    if (fRowWhole) {
        band.Left = 0;
        band.Right = rect.Right;
    }
    canvas.Pen().SetStyle(psClear);
    canvas.Brush().SetStyle(bsSolid);
    int y = band.Top;
    int shown = 0;
    for (int r = 0; r < RowCount(); ++r) {
        const TFondRowItem *row = fRows.Items(r);
        if (!row->Visible())
            continue;
        const int h = GetRowHeight(r);
        // Counts shown rows, not indexes, so the stripes keep alternating around a hidden one:
        // with the second of three rows hidden, the first gets the odd colour and the third the
        // even.
        TColor c = shown % 2 == 0 ? fOddColor : fEvenColor;
        // clDefault means that the row has no colour of its own.
        if (row->Color() != clDefault)
            c = row->Color();
        canvas.Brush().SetColor(c);
        canvas.FillRect(Rect(band.Left, y, band.Right, y + h));
        y += h;
        ++shown;
    }
    if (y < flow.Bottom) {
        canvas.Brush().SetColor(entryColor);
        canvas.FillRect(Rect(flow.Left, std::max(y, flow.Top), flow.Right, flow.Bottom));
    }
    if (designPaint) {
        canvas.Brush().SetStyle(bsClear);
        canvas.Pen().SetStyle(psDot);
        canvas.Pen().SetColor(clSilver);
        canvas.Rectangle(flow);
        // Row lines end with the last column, while the dotted frame covers the full flow area.
        const int total = CalcTotalWidth();
        int rowTop = flow.Top;
        // Hidden rows are drawn here as well, in line with the positions UpdateCellPositions gives
        // them.
        for (int r = 0; r < RowCount(); ++r) {
            TFondRowItem *row = fRows.Items(r);
            const int h = GetRowHeight(r);
            canvas.MoveTo(flow.Left, rowTop + h);
            canvas.LineTo(flow.Left + total, rowTop + h);
            if (!row->Full()) {
                canvas.Pen().SetStyle(psSolid);
                int left = flow.Left;
                for (int c = 0; c < ColCount(); ++c) {
                    TFondColItem *col = fCols.Items(c);
                    const int x = left + col->Width() + fColSpacing / 2;
                    // Painting also records where the separator was drawn, so the stored position
                    // is as recent as the last design paint.
                    col->SetSeparatorPos(x);
                    canvas.MoveTo(x, rowTop);
                    canvas.LineTo(x, rowTop + h);
                    left += col->Width() + fColSpacing;
                }
                // Back to dots for the next row's line; the solid style was meant for the column
                // separators.
                canvas.Pen().SetStyle(psDot);
            }
            rowTop += h;
        }
    }
    canvas.Brush().SetColor(entryColor);
    canvas.Brush().SetStyle(entryBrush);
    canvas.Pen().SetColor(entryPenColor);
    canvas.Pen().SetStyle(entryPen);
}

// Marks the owner's windowed children known to the monitor with a cut-corner frame and their tab
// order number. Children that are not windowed have no tab order and are skipped.
void TZELVirtualGrid::DrawTabOrder(TCanvas &canvas)
{
    TWinControl *owner = OwnerControl();
    if (!owner || !fDesignTabOrder)
        return;
    canvas.Brush().SetStyle(bsClear);
    canvas.Pen().SetStyle(psDot);
    canvas.Pen().SetColor(clHighlight);
    canvas.Font().SetName(QStringLiteral("Small fonts"));
    canvas.Font().SetSize(7);
    canvas.Font().SetColor(clBlue);
    for (int i = 0; i < owner->ControlCount(); ++i) {
        auto *child = dynamic_cast<TWinControl *>(owner->Controls(i));
        if (!child || !fMonitor.Exists(child))
            continue;
        TRect b = child->BoundsRect();
        // Right and bottom lie just outside the control, so the frame is drawn one pixel further
        // in.
        b.Right -= 1;
        b.Bottom -= 1;
        // The corners left open are a quarter of the shorter side. A 100 x 24 control gives 99 /
        // 4, rounded to 25, and 23 / 4, rounded to 6, so m is 6.
        const int m = std::min(int(std::lround(b.Width() / 4.0)), int(std::lround(b.Height() / 4.0)));
        canvas.MoveTo(b.Left + m, b.Top);
        canvas.LineTo(b.Right - m, b.Top);
        canvas.MoveTo(b.Left + m, b.Bottom);
        canvas.LineTo(b.Right - m, b.Bottom);
        canvas.MoveTo(b.Left, b.Top + m);
        canvas.LineTo(b.Left, b.Bottom - m);
        canvas.MoveTo(b.Right, b.Top + m);
        canvas.LineTo(b.Right, b.Bottom - m);
        const QString text = QString::number(child->TabOrder());
        const TSize size = canvas.TextExtent(text);
        // A solid background keeps the number readable over the control; the brush is cleared
        // again before the next child.
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(clWindow);
        canvas.TextOut((b.Left + b.Right - size.cx) / 2, (b.Top + b.Bottom - size.cy) / 2, text);
        canvas.Brush().SetStyle(bsClear);
    }
}

void RegisterVirtualGridClasses()
{
    // A second call returns at once, so the types are registered a single time.
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterAlignIdents();
    RegisterPointerType<TZELPadding>();
    RegisterPointerType<TZELVirtualGrid>();
    RegisterPointerType<TFondColItem>();
    RegisterPointerType<TFondRowItem>();
}
