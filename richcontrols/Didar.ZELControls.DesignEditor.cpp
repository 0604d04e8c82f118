// TNodeTree at design time: the designer asks, for each mouse message, whether the tree
// takes it itself. A press on a column header opens a property popup for that column; a
// press on a separator sizes the column, and its release tells the designer that the form
// changed. The frame paint also draws the gutter, which the run-time frame paint leaves to
// the gutter's own refresh.
#include "richcontrols/Didar.ZELControls.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/WinApi.h"
#include "richcontrols/Didar.Utils.h"
#include "richcontrols/Didar.ZELControls.PopupDialog.h"

using namespace vcl;

namespace {
constexpr int DesignLabelWidth = 100;
constexpr int DesignButtonRowHeight = 32;
constexpr int DesignDialogWidth = 240;

// The button of a column alignment in the "<", "Centré", ">" group; none for the others.
int AlignButton(TContentHorzAlign align)
{
    switch (align) {
    case haLeft: return 0;
    case haCenter: return 1;
    case haRight: return 2;
    default: return -1;
    }
}

TContentHorzAlign AlignOfButton(const TAtomButton &button)
{
    if (!button.Checked())
        return haDefault;
    switch (button.CheckedIndex()) {
    case 0: return haLeft;
    case 1: return haCenter;
    default: return haRight;
    }
}

// The chosen ordinal of an enumeration field, or -1 outside the type's `count` values.
int ChosenOrdinal(const TAtomEdit &atom, int count)
{
    const int v = atom.AsInteger();
    return v >= 0 && v < count ? v : -1;
}
} // namespace

bool TNodeTree::DesignDispatch(TMessage &m)
{
    switch (m.Msg) {
    case CM_DESIGNHITTEST: CMDesignHitTest(m); return true;
    case WM_NCPAINT:
        if (!IsDesigning())
            return false;
        WMNCPaint(m);
        // The designer sees the gutter with every frame paint.
        if (HandleAllocated() && fCaptionStyle != csCollapsed)
            if (std::unique_ptr<TDC> dc = GetWindowDC(Handle()))
                PaintGutter(*dc, Rect(0, 0, Width(), Height()));
        return true;
    default: return false;
    }
}

void TNodeTree::CMDesignHitTest(TMessage &m)
{
    TCustomControl::Dispatch(m);
    const TPoint p = PointFromLParam(m.LParam);
    if (m.WParam & MK_LBUTTON) {
        if (fDesignMseDown) {
            // The drag stays with the tree.
            m.Result = 1;
            return;
        }
        if (p.Y >= 0)
            return;
        // The window system hit-tests each mouse message: the header column and the
        // separator under this one.
        if (HandleAllocated())
            Perform(WM_NCHITTEST, 0, PointToLParam(ClientToScreen(p)));
        m.Result = 1;
        fDesignMseDown = true;
        if (mii.header && mii.hitSep < 0 && HoldsColumn(mii.header))
            EditColumnAtDesign(mii.header);
        return;
    }
    if (!fDesignMseDown)
        return;
    fDesignMseDown = false;
    if (fMouseStates.Has(msCOLSIZING))
        EndColumnSizing();
    // The designer takes the release, which the tree's own release would have ended.
    fMouseStates.Exclude(msCOLDOWN);
    mii.downCol = nullptr;
    if (GetCaptureControl() == this)
        ReleaseCapture();
    NotifyDesigner();
}

void TNodeTree::NotifyDesigner()
{
    if (!IsDesigning() || !HandleAllocated() || HasState(rtl::csDestroying))
        return;
    if (TWinControl *form = GetParentFormWindow(this))
        if (IDesigner *designer = form->Designer())
            designer->Modified();
}

bool TNodeTree::HoldsColumn(const TZELColumn *column) const
{
    for (int k = 0; k < fColumns->Count(); ++k)
        if (ColumnAt(k) == column)
            return true;
    return false;
}

void TNodeTree::EditColumnAtDesign(TZELColumn *column)
{
    // Each handler reaches its column only while the tree and the column both remain.
    const std::weak_ptr<TNodeTree *> token = fDesignToken;
    auto onColumn = [token, column](auto &&change) {
        return [token, column, change](auto &atom) {
            const std::shared_ptr<TNodeTree *> tree = token.lock();
            if (tree && (*tree)->HoldsColumn(column))
                change(*column, atom);
        };
    };
    auto *dialog = new TPopupDialog(nullptr);
    // Rows are given at 96 DPI: the dialog scales its tree with the monitor when shown.
    dialog->SetLabelWidth(ScaleToDpi(DesignLabelWidth));
    const QStringList aligns{QStringLiteral("<"), QStringLiteral("Centré"), QStringLiteral(">")};
    auto alignRow = [&](const QString &label, TContentHorzAlign value, void (TZELColumn::*setter)(TContentHorzAlign)) {
        TNodeItem *row = dialog->Button(label, aligns, AlignButton(value),
                                        onColumn([setter](TZELColumn &c, TAtomButton &b) { (c.*setter)(AlignOfButton(b)); }));
        row->SetHeight(DesignButtonRowHeight);
    };
    auto boolField = [&](const QString &label, bool value, void (TZELColumn::*setter)(bool)) {
        dialog->AddField(label, value, onColumn([setter](TZELColumn &c, TAtomEdit &a) { (c.*setter)(a.Checked()); }));
    };
    auto textField = [&](const QString &label, const QString &value, void (TZELColumn::*setter)(const QString &)) {
        dialog->AddField(label, value, onColumn([setter](TZELColumn &c, TAtomEdit &a) { (c.*setter)(a.Text()); }));
    };
    auto enumField = [&](const QString &label, auto value, auto setter) {
        using T = decltype(value);
        const int count = int(TPopupEnum<T>::Idents().size());
        dialog->AddField(label, value, onColumn([setter, count](TZELColumn &c, TAtomEdit &a) {
                             if (const int v = ChosenOrdinal(a, count); v >= 0)
                                 (c.*setter)(T(v));
                         }));
    };

    textField(QStringLiteral("Header"), column->Header(), &TZELColumn::SetHeader);
    alignRow(QStringLiteral("HeaderAlign"), column->HeaderAlign(), &TZELColumn::SetHeaderAlign);
    alignRow(QStringLiteral("HorzAlign"), column->HorzAlign(), &TZELColumn::SetHorzAlign);
    boolField(QStringLiteral("Editable"), column->Editable(), &TZELColumn::SetEditable);
    enumField(QStringLiteral("AutoFit"), column->AutoFit(), &TZELColumn::SetAutoFit);
    enumField(QStringLiteral("DataType"), column->DataType(), &TZELColumn::SetDataType);
    // The style is only stored: no layout follows.
    enumField(QStringLiteral("DropDownStyle"), column->DropDownStyle(), &TZELColumn::SetDropDownStyle);
    textField(QStringLiteral("DisplayFormat"), QString(), &TZELColumn::SetDisplayFormat);
    enumField(QStringLiteral("FooterType"), column->FooterType(), &TZELColumn::SetFooterType);
    boolField(QStringLiteral("AffectsTotals"), column->AffectsTotals(), &TZELColumn::SetAffectsTotals);
    boolField(QStringLiteral("ShowDecimal"), column->ShowDecimal(), &TZELColumn::SetShowDecimal);
    boolField(QStringLiteral("ShowZeroValue"), column->ShowZeroValue(), &TZELColumn::SetShowZeroValue);
    boolField(QStringLiteral("Sizeable"), column->Sizeable(), &TZELColumn::SetSizeable);

    // Wide enough for the label column and the three alignment buttons at any DPI.
    dialog->SetDialogSize({ScaleToDpi(DesignDialogWidth), 0});
    const TPoint at = ClientToScreen({ColumnLeft(column->Index()), 0});
    if (TCustomForm *form = GetParentForm(this)) {
        dialog->SetPopupParent(form);
        dialog->SetPopupMode(pmExplicit);
    }
    dialog->Popup(at.X, at.Y);
}
