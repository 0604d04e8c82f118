// `TNodeTree` appearance: the look setters and what each one repaints or recalculates, the
// stream defaults, the component and window notifications of the group (loading, removal,
// cancel mode, mouse leave, enabled, visible, text, colour) and the rich hint of a row, a
// cell or a link.
#include "richcontrols/Didar.ZELControls.h"

#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"
#include "richcontrols/Didar.Classes.h"
#include "richcontrols/Didar.Utils.AtomEditor.h"
#include "richcontrols/Didar.Utils.h"
#include "richcontrols/Didar.ZELControls.ActionBar.h"

#include <algorithm>

using namespace vcl;

namespace {

// Stores a new value; false when it is the same.
template <class T> bool Changed(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// The bands' font when a form file leaves it out.
bool IsBandDefaultFont(const TFont &font)
{
    // Name, size and style must all match, and the style must be exactly bold: bold italic already
    // counts as a changed font and is written to the form file.
    return font.Name() == QLatin1String("Segoe UI") && font.Size() == 10 && font.Style() == TFontStyles(fsBold);
}

} // namespace

// --- setters that repaint one frame band

void TNodeTree::SetBorderColor(TColor v)
{
    if (Changed(fBorderColor, v))
        RedrawWindowFrame();
}

void TNodeTree::SetCaptionColor(TColor v)
{
    if (Changed(fCaptionColor, v))
        InvalidateCaption();
}

void TNodeTree::SetCaptionIcon(const QString &v)
{
    if (v == fCaptionIcon)
        return;
    fCaptionIcon = v;
    // The icon is an atom of the caption's content: it is built again with the new one.
    fCaption->Clear();
    // The repaint comes after the clearing, so the painting code finds an empty caption content
    // and not the one holding the former icon.
    InvalidateCaption();
}

void TNodeTree::SetCaptionGridColor(TColor v)
{
    fCaptionGridColor = v;
    InvalidateCaption();
}

void TNodeTree::SetHeaderColor(TColor v)
{
    if (Changed(fHeaderColor, v))
        InvalidateHeader();
}

void TNodeTree::SetHeaderGridColor(TColor v)
{
    if (Changed(fHeaderGridColor, v))
        InvalidateHeader();
}

void TNodeTree::SetSortCol(int col)
{
    if (col == fSortCol)
        return;
    fSortCol = col;
    InvalidateHeader();
}

void TNodeTree::SetSortOrder(TSortOrder v)
{
    if (Changed(fSortOrder, v))
        InvalidateHeader();
}

void TNodeTree::SetFooterColor(TColor v)
{
    if (Changed(fFooterColor, v))
        InvalidateFooter();
}

void TNodeTree::SetFooterGridLine(bool v)
{
    if (Changed(fFooterGridLine, v))
        InvalidateFooter();
}

void TNodeTree::SetFooterIcon(const QString &v)
{
    if (v == fFooterIcon)
        return;
    fFooterIcon = v;
    InvalidateFooter();
}

void TNodeTree::SetGutterColor(TColor v)
{
    if (Changed(fGutterColor, v))
        InvalidateGutter();
}

void TNodeTree::SetBandFont(TFont &field, const TFont &font, int band)
{
    // Copies the font's settings into the object the tree owns, so the caller keeps its own font.
    // The band argument is one bit of the mask InvalidateFrameParts takes: 2 for the caption, 4
    // for the header, 8 for the footer and 16 for the gutter.
    field.Assign(font);
    // The caption's text content took the former font when it was read.
    if (band == 2)
        fCaption->Clear();
    InvalidateFrameParts(band);
}

void TNodeTree::SetCaptionFont(const TFont &font) { SetBandFont(*fCaptionFont, font, 2); }
void TNodeTree::SetHeaderFont(const TFont &font) { SetBandFont(*fHeaderFont, font, 4); }
void TNodeTree::SetFooterFont(const TFont &font) { SetBandFont(*fFooterFont, font, 8); }
void TNodeTree::SetGutterFont(const TFont &font) { SetBandFont(*fGutterFont, font, 16); }

void TNodeTree::SetHighlightText(const QString &v)
{
    if (v == fHighlightText)
        return;
    fHighlightText = v;
    // 14 is 2 + 4 + 8, so caption, header and footer are repainted together and the gutter (16) is
    // left out. The rows are not part of that mask and need the separate Invalidate.
    InvalidateFrameParts(14);
    Invalidate();
}

// --- setters that repaint the rows

void TNodeTree::SetImages(TSVGIconImageCollection *v)
{
    if (v == fImages)
        return;
    // The tree asks to be told when its collection is destroyed. The former collection is released
    // from that first, and the new one is registered below; without the registration fImages would
    // keep pointing to a destroyed object, as Notification would not hear of it.
    if (fImages)
        fImages->RemoveFreeNotification(this);
    fImages = v;
    if (fImages)
        fImages->FreeNotification(this);
    // A hint on screen paints with the former collection.
    fHintData.Reset(fImages);
    // The caption's icon atom is there only with a collection.
    fCaption->Clear();
    Invalidate();
}

void TNodeTree::SetEncloseRadius(int v)
{
    if (Changed(fEncloseRadius, v))
        Invalidate();
}

void TNodeTree::SetEncloseMargin(int v)
{
    if (Changed(fEncloseMargin, v))
        Invalidate();
}

void TNodeTree::SetCheckboxWidth(int v)
{
    if (Changed(fCheckboxWidth, v))
        Invalidate();
}

void TNodeTree::SetFolderWidth(int v)
{
    if (Changed(fFolderWidth, v))
        Invalidate();
}

void TNodeTree::SetAutoEdit(bool v)
{
    if (Changed(fAutoEdit, v))
        Invalidate();
}

void TNodeTree::SetHotTrack(bool v)
{
    if (Changed(fHotTrack, v))
        Invalidate();
}

void TNodeTree::SetAutoSize(bool v)
{
    if (Changed(fNodeAutoSize, v))
        Invalidate();
}

void TNodeTree::SetDesignProperties(bool v)
{
    if (v == fDesignProperties)
        return;
    fDesignProperties = v;
    // The flag shows only in the form designer, so a running program stores it without a repaint.
    if (IsDesigning())
        Invalidate();
}

void TNodeTree::SetAutoBoundsMargin(int v)
{
    if (v == fAutoBoundsMargin)
        return;
    fAutoBoundsMargin = v;
    // The margin counts in the automatic bounds, so these are requested again in a running program
    // too; only the repaint is limited to the designer.
    RequestAutoBounds();
    if (IsDesigning())
        Invalidate();
}

void TNodeTree::SetFixedCols(int v)
{
    // With 5 columns and 1 fixed on the right, the value is held within 0 to 4. The inner max
    // keeps the upper bound from going negative when there are fewer columns than fixed right
    // ones, as std::clamp requires a lower bound no greater than the upper one.
    v = std::clamp(v, 0, std::max(0, ColCount() - FixedRightCols()));
    if (v == FixedCols())
        return;
    // The collection lays the columns out inside this call, so the redraw that follows already
    // paints with the new edges.
    fColumns->SetFixedLeftCols(v);
    RedrawParts(TZELRedrawFlags{dfCLIENT, dfHEADER, dfFOOTER});
}

void TNodeTree::SetFixedRightCols(int v)
{
    // The counterpart of SetFixedCols, limited by the left columns in turn: with 5 columns and 2
    // fixed on the left, at most 3 can be fixed on the right, so the two groups do not overlap.
    v = std::clamp(v, 0, std::max(0, ColCount() - FixedCols()));
    if (v == FixedRightCols())
        return;
    fColumns->SetFixedRightCols(v);
    RedrawParts(TZELRedrawFlags{dfCLIENT, dfHEADER, dfFOOTER});
}

// --- stream defaults

bool TNodeTree::IsCaptionFontStored() const { return !IsBandDefaultFont(*fCaptionFont); }
bool TNodeTree::IsHeaderFontStored() const { return !IsBandDefaultFont(*fHeaderFont); }
bool TNodeTree::IsFooterFontStored() const { return !IsBandDefaultFont(*fFooterFont); }
// The default depends on the mode, 28 for a grid and 0 for a plain tree. A height of 28 is
// therefore left out of the form file in grid mode and written otherwise.
bool TNodeTree::IsHeaderHeightStored() const { return fHeaderHeight != (fGridMode ? 28 : 0); }
// Compared with the default as scaled to the current DPI, since the field holds pixels of the
// screen: at one and a half times the base DPI a width of 30 still counts as the default 20.
bool TNodeTree::IsCheckboxWidthStored() const { return fCheckboxWidth != ScaleToDpi(20); }
bool TNodeTree::IsFolderWidthStored() const { return fFolderWidth != ScaleToDpi(24); }

// --- component notifications

void TNodeTree::Notification(rtl::TComponent *component, rtl::TOperation operation)
{
    TCustomControl::Notification(component, operation);
    // Insertions are reported here as well; only a removal can leave a pointer behind.
    if (operation != rtl::opRemove)
        return;
    // The collection is also held outside the field, by the hint data and by the caption's icon
    // atom, so each of them lets go of it before the repaint.
    if (component == fImages) {
        fImages = nullptr;
        fHintData.Reset(nullptr);
        fCaption->Clear();
        Invalidate();
    }
    if (component == fActionBar)
        fActionBar = nullptr;
    // Several columns may share one list, so the search goes on after the first match.
    if (const auto *list = dynamic_cast<const TDropDownList *>(component))
        for (int k = 0; k < fColumns->Count(); ++k)
            if (ColumnAt(k)->DropDownList() == list)
                ColumnAt(k)->SetDropDownList(nullptr);
}

void TNodeTree::Loaded()
{
    TCustomControl::Loaded();
    RequestAutoBounds();
    // A composited parent would paint this control's frame bands late or not at all.
    TWinControl *parent = Parent();
    if (parent && parent->HandleAllocated()) {
        const DWORD ex = GetWindowLong(parent->Handle(), GWL_EXSTYLE);
        if (ex & WS_EX_COMPOSITED) {
            // Windows keeps cached frame data after a style change; SWP_FRAMECHANGED makes it
            // apply the new style. The other flags make it ignore the zero position and size, so
            // the parent does not move.
            SetWindowLong(parent->Handle(), GWL_EXSTYLE, ex & ~DWORD(WS_EX_COMPOSITED));
            SetWindowPos(parent->Handle(), 0, 0, 0, 0, 0,
                         SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
        }
    }
}

void TNodeTree::AlignControls(TControl *control, TRect &rect)
{
    TCustomControl::AlignControls(control, rect);
    // Also called while the constructor sizes the control, before the columns exist.
    if (!fColumns || IsLoading())
        return;
    for (int k = 0; k < fColumns->Count(); ++k)
        if (ColumnAt(k)->AutoFit() == afFill) {
            // One filling column is reason enough: the layout shares the client width among all of
            // them in a single pass, so the loop ends here.
            fColumns->LayoutColumns();
            return;
        }
}

// --- window messages

bool TNodeTree::AppearanceDispatch(TMessage &m)
{
    // True tells the caller that the message is dealt with. Cases that still want the inherited
    // handling therefore call the base Dispatch themselves, and those that repaint do so after it,
    // when the new state is in place.
    switch (m.Msg) {
    case WM_ERASEBKGND:
        // The paint covers every row and the area below them: no fill underneath first.
        m.Result = 1;
        return true;
    case CM_ENABLEDCHANGED:
        TCustomControl::Dispatch(m);
        RedrawWindowFrame();
        Invalidate();
        return true;
    case CM_COLORCHANGED:
        TCustomControl::Dispatch(m);
        Invalidate();
        if (fRoundRadius != 0)
            RedrawWindowFrame();
        return true;
    case CM_TEXTCHANGED:
        // Drops the caption content built from the former text before the band is repainted.
        fCaption->Clear();
        InvalidateCaption();
        return true;
    case CM_VISIBLECHANGED:
        TCustomControl::Dispatch(m);
        // The bar is a control of its own, so hiding the tree has to be passed on to it.
        if (fActionBar)
            fActionBar->SetVisible(Visible());
        return true;
    case CM_MOUSELEAVE:
        TCustomControl::Dispatch(m);
        // LParam names a child that the mouse left; 0 is this control.
        if (m.LParam == 0)
            MouseLeaveMessage();
        return true;
    case CM_CANCELMODE: CancelModeMessage(m); return true;
    case CM_HINTSHOW: {
        auto *info = reinterpret_cast<THintInfo *>(m.LParam);
        // A request made for another control is left unhandled and goes on to the caller.
        if (info && info->HintControl == this) {
            const bool show = HintShow(*info);
            TCustomControl::Dispatch(m);
            // For this message 0 lets the hint appear and any other value cancels it. It is
            // written after the base dispatch so that the inherited handling cannot replace it.
            m.Result = show ? 0 : 1;
            return true;
        }
        return false;
    }
    default: return false;
    }
}

void TNodeTree::MouseLeaveMessage()
{
    // A plain text caption has no atoms to reset, and with both values at zero nothing in it is
    // hot or pressed, so the repaint is spared.
    if (fCaptionStyle != csText && (fCaption->AtomID() != 0 || fCaption->AtomDown() != 0)) {
        fCaption->MouseLeave();
        fCaption->ResetAtoms();
        fCaption->Invalidate();
    }
    if (fGridMode) {
        // No row stays recorded as the one under the mouse. The cell is told to leave only while
        // it is active; a plain tree has no cells and releases its last hovered row instead.
        mii.row = nullptr;
        if (overCell->Active())
            overCell->Leave();
    } else
        ItemLeave(lastHoverRow);
    Screen().SetCursor(crDefault);
}

void TNodeTree::CancelModeMessage(TMessage &m)
{
    // With no list open there is nothing to keep or close, and the message takes its inherited
    // course.
    if (!TAtomEditor::IsDropListVisible(this)) {
        TCustomControl::Dispatch(m);
        return;
    }
    auto *sender = reinterpret_cast<TControl *>(m.LParam);
    // LParam names the control that caused the message. A press elsewhere closes the list, unless
    // it fell in the drop-down itself.
    if (sender != this) {
        // A press in the drop-down itself keeps it open.
        if (!TAtomEditor::IsPopupControl(sender))
            TAtomEditor::CloseUp();
        return;
    }
    // A press on this tree's content or on a combo link gets the inherited handling; one on any
    // other part of the tree closes the list below.
    if (nip.Has(nipContent) || nip.Has(nipLinkCombo)) {
        TCustomControl::Dispatch(m);
        return;
    }
    CloseUp();
}

// --- the rich hint

bool TNodeTree::HintShow(THintInfo &info)
{
    info.HintWindowClass = &TZELHintWindow::Make;
    info.HintColor = TColor(16777215);
    info.CursorRect = ClientRect();
    info.HintData = &fHintData;
    // The hint window reads this content through HintData after the method has returned, so it
    // lives in a field of the tree. It is emptied for each request, or the last hint's atoms would
    // show again.
    TRichContent &hint = fHintData.Reset(fImages);

    // Works on a copy, so looking up the hint position does not change the mouse state kept in
    // mii.
    TMouseItemInfo r = mii;
    const TNodeItemParts parts = MouseToItem(info.CursorPos.X, info.CursorPos.Y, r);
    const TPoint at = ClientToScreen(info.CursorPos);
    info.HintPos = {at.X, at.Y + 20};

    bool editAtom = false;
    if (fGridMode && parts.Has(nipCell) && r.column && r.row) {
        const int col = r.column->Index();
        const int row = r.row->Index();
        // The cell's formatted text is the starting content; DoCellHint then receives the same
        // object and can work on it.
        TCellContent cell(this, false);
        if (FormatCellAt(col, row, cell))
            hint.SetHtmlText(cell.ToString());
        DoCellHint(col, row, hint);
        // A link inside an edit atom adds no text of its own, since the cell's text is already in
        // the hint.
        editAtom = dynamic_cast<TAtomEdit *>(r.atom) != nullptr;
    }
    if (parts.Has(nipLink) && r.atom && !editAtom) {
        // The first text that is not empty wins: the atom's own hint, then its font's hint, then
        // the atom's visible text. The handler gets that text along with the content.
        QString text = r.atom->Hint();
        if (text.isEmpty() && r.atom->Font())
            text = r.atom->Font()->Hint();
        if (text.isEmpty())
            text = r.atom->Text();
        hint.AddAtom(atTEXT).SetText(text);
        DoLinkHint(text, hint);
    } else if (parts.Has(nipContent) && r.row)
        DoItemHint(r.row, hint);

    // VCL shows no hint for an empty string, so any visible text serves here; what is painted
    // comes from HintData. Content made of blanks alone leaves the string as it was.
    if (hint.AtomCount() > 0 && !hint.ToString().trimmed().isEmpty())
        info.HintStr = QStringLiteral("*");
    return hint.AtomCount() > 0;
}

void TNodeTree::DoLinkHint(const QString &text, TRichContent &content)
{
    if (OnLinkHint)
        OnLinkHint(this, text, content);
}

void TNodeTree::DoItemHint(TNodeItem *item, TRichContent &content)
{
    if (OnItemHint)
        OnItemHint(this, item, content);
}

// --- form files

void RegisterNodeTreeIdents()
{
    using namespace vcl;
    static constexpr TIdentMapEntry kCaption[] = {{csText, "csText"}, {csExpanded, "csExpanded"}, {csCollapsed, "csCollapsed"}};
    static constexpr TIdentMapEntry kBorder[] = {{TNodeBorderStyle::bsNone, "bsNone"}, {TNodeBorderStyle::bsSingle, "bsSingle"}};
    static constexpr TIdentMapEntry kScroll[] = {
        {ssNone, "ssNone"}, {ssHorizontal, "ssHorizontal"}, {ssVertical, "ssVertical"}, {ssBoth, "ssBoth"}};
    static constexpr TIdentMapEntry kLines[] = {
        {glNone, "glNone"}, {glHorizontal, "glHorizontal"}, {glVertical, "glVertical"}, {glBoth, "glBoth"}};
    static constexpr TIdentMapEntry kFolderMode[] = {
        {fmNone, "fmNone"}, {fmLine, "fmLine"}, {fmRoundedLine, "fmRoundedLine"}, {fmEnclose, "fmEnclose"}};
    static constexpr TIdentMapEntry kGlyph[] = {{fgChevron, "fgChevron"}, {fgPlusMinus, "fgPlusMinus"}};
    static constexpr TIdentMapEntry kMulti[] = {{msNone, "msNone"}, {msRow, "msRow"}, {msCell, "msCell"}};
    static constexpr TIdentMapEntry kTab[] = {{taDefault, "taDefault"}, {taInternal, "taInternal"}, {taIndentation, "taIndentation"}};
    // A set is registered by bits and not by ordinals: a member of ordinal 2 is entered as 1
    // shifted by 2, which is 4. The enumeration tables above hold the ordinals themselves.
    static constexpr TIdentMapEntry kBounds[] = {{1 << abWidth, "abWidth"},
                                                 {1 << abHeight, "abHeight"},
                                                 {1 << abParentWidth, "abParentWidth"},
                                                 {1 << abParentHeight, "abParentHeight"}};
    RegisterEnumIdents<TCaptionStyle>(kCaption);
    RegisterEnumIdents<TNodeBorderStyle>(kBorder);
    RegisterEnumIdents<TNodeScrollStyle>(kScroll);
    RegisterEnumIdents<TZELGridLines>(kLines);
    RegisterEnumIdents<TFolderShowMode>(kFolderMode);
    RegisterEnumIdents<TFolderGlyphStyle>(kGlyph);
    RegisterEnumIdents<TMultiSelectMode>(kMulti);
    RegisterEnumIdents<TNodeTabAction>(kTab);
    RegisterSetIdents<TAutoBounds>(kBounds);
    static constexpr TIdentMapEntry kInput[] = {{1 << TNodeTree::ioAutoComboDrop, "ioAutoComboDrop"},
                                                {1 << TNodeTree::ioAutoDateDrop, "ioAutoDateDrop"}};
    RegisterSetIdents<TNodeTree::TNodeInputOptions>(kInput);
}
