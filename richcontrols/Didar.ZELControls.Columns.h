#pragma once
// The columns of a node tree in grid mode: `TZELColumn` (header, footer, width rules, look,
// data type, drop-down list, editing) and the collection `TZELColumns` that lays them out
// (left edges, fixed bands, fill widths, the totals the tree scrolls with).
//
// A column talks to its tree only through `IZELColumnsOwner`, so the collection can be
// built and tested before the tree exists. Main thread only.
#include "platform/rtl/Component.h"
#include "platform/rtl/Messages.h"
#include "platform/vcl/Collections.h"
#include "platform/vcl/FormReader.h"
#include "richcontrols/Didar.Classes.h"
#include "richcontrols/Didar.Utils.RichContent.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class TZELColumn;
class TZELColumns;
namespace vcl {
class TPopupMenu;
}

// The parts of a node tree to repaint.
enum TZELRedrawFlag : std::uint8_t { dfCLIENT, dfFRAME, dfMARGIN, dfCAPTION, dfHEADER, dfFOOTER };
using TZELRedrawFlags = TByteSet<TZELRedrawFlag>;

enum TZELFooterType : std::uint8_t { ftNone, ftText, ftAvg, ftSum, ftCount };
enum TZELFixedSide : std::uint8_t { fsNone, fsLeft, fsTop, fsRight, fsBottom };
enum TZELColumnAutoFit : std::uint8_t { afNone, afFill, afHeader, afContent, afColumn };
enum TZELColorMode : std::uint8_t { cmIgnore, cmBlend, cmReplace };
enum TZELHeaderOption : std::uint8_t { hoSizeable, hoClickable, hoSortable, hoLiveResize };
using TZELHeaderOptions = TByteSet<TZELHeaderOption>;
enum TAllCheckboxState : std::uint8_t { acsChecked, acsUnchecked, acsIndeterminate };

enum TZELRowType : std::uint8_t {
    rtNormal, rtInfo, rtTotal, rtError, rtSubTotal1, rtSubTotal2, rtSubTotalGray, rtHeader, rtDetail, rtSummary,
    rtCategory, rtCategoryDetail,
};
// 16 bits, bit n for row type n.
struct TZELRowTypes {
    std::uint16_t Bits = 0;
    constexpr TZELRowTypes() = default;
    constexpr TZELRowTypes(std::initializer_list<TZELRowType> types)
    {
        for (TZELRowType t : types)
            Bits |= std::uint16_t(1u << t);
    }
    constexpr bool Contains(TZELRowType t) const { return Bits & (1u << t); }
    friend constexpr bool operator==(TZELRowTypes, TZELRowTypes) = default;
};

// VCL's alignment of the older `Alignment` properties.
enum TColumnAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };

// A grid message posted by a column after its footer type changed (wParam: column index).
constexpr rtl::UINT UM_FOOTERTYPECHANGED = 1686;

// What columns ask of the tree that owns their collection.
class IZELColumnsOwner {
public:
    virtual ~IZELColumnsOwner() = default;
    // The component that owns the drop-down lists the columns create.
    virtual rtl::TComponent *GridComponent() = 0;
    virtual bool IsLoading() const = 0;
    virtual bool IsDesigning() const = 0;
    // The tree's update counter is not zero.
    virtual bool InUpdate() const = 0;
    virtual bool HasWindow() const = 0;
    virtual void BeginUpdate(int index) = 0;
    virtual void EndUpdate(bool refresh) = 0;
    virtual void RedrawParts(TZELRedrawFlags parts) = 0;
    virtual void InvalidateControl() = 0;
    virtual void InvalidateHeaderStrip() = 0;
    // The current cell is rebuilt with the new column settings.
    virtual void ResetCurrentCell() = 0;
    virtual bool PostToWindow(rtl::UINT msg, rtl::WPARAM wParam, rtl::LPARAM lParam) = 0;

    // Layout.
    virtual int ClientWidth() const = 0;
    // The header text measured in the tree's header font.
    virtual int HeaderTextWidth(const QString &text) = 0;
    virtual void SetAutoFitPending(bool pending) = 0;
    virtual int LeftPos() const = 0;
    virtual void SetLeftCol(int index) = 0;
    // The column's width on screen (a live resize included).
    virtual int OnScreenWidth(const TZELColumn &column) const = 0;
    // The rows follow the columns: column count, key actions, scroll bars, bounds.
    virtual void UpdateAutoActive() = 0;

    // The main (tree) column and what it must hold.
    virtual int MainCol() const = 0;
    virtual int MainDepth() const = 0;
    virtual bool Folders() const = 0;
    virtual int FolderWidth() const = 0;
    virtual bool Checkboxes() const = 0;
    virtual int CheckboxWidth() const = 0;

    virtual int RowCount() const = 0;
    virtual void RefreshFooter(int col) = 0;
    virtual void DoColumnVisibleChanged(int col) = 0;
    virtual int SortCol() const = 0;
    virtual void SetSortCol(int col) = 0;
    virtual int CurCol() const = 0;
    virtual void SetCurCol(int col) = 0;
    // Two column definitions exchanged their places: the rows' values and cell records
    // of the two columns must follow them.
    virtual void ColumnsExchanged(int index1, int index2) = 0;
};

class TZELColumn : public vcl::TCollectionItem, public vcl::IDefineProperties {
public:
    TZELColumn();
    ~TZELColumn() override;
    QString ClassName() const override { return QStringLiteral("TZELColumn"); }

    IZELColumnsOwner *Grid() const { return fGrid; }
    TZELColumns *Owner() const;
    // The collection index, cached until the collection changes.
    int Index() const;
    void SetIndex(int index);

    // Every setting of another column (the fault of copying half of them would leave a
    // moved header over another column's look); anything else is ignored.
    void Assign(const rtl::TPersistent *source) override;
    QString GetDisplayName() const override;
    void DefineProperties(vcl::TFiler &filer) override;

    bool IsAllCheckbox() const { return fDataType == dtBool && fEditable && Clickable(); }
    TAllCheckboxState AllCheckboxState() const;
    // "Column not attached to a Grid" without a grid.
    void CreateDropDownList();
    // Swaps the column with its neighbour (wrapping at both ends), values included.
    void Shift(int aDirection);
    int Position() const { return fPosition; }
    // Moves a Moveable column to `a` one step at a time.
    void SetPosition(int a);
    int ColIndex() const { return fColIndex; }
    int DeltaCol() const { return fDeltaCol; }
    int Left() const { return fLeft; }
    TZELFixedSide FixedSide() const { return fFixedSide; }
    bool Fixed() const { return fFixedSide != fsNone; }
    void SetFixed(bool) {}

    void DoHeaderClick();
    void DoFooterClick();

    // --- change-and-notify properties
    QString Header() const { return fHeader; }
    void SetHeader(const QString &v);
    TContentHorzAlign HeaderAlign() const { return fHeaderAlign; }
    void SetHeaderAlign(TContentHorzAlign v);
    QChar HeaderGlyph() const { return fHeaderGlyph; }
    void SetHeaderGlyph(QChar v);
    QString HeaderImage() const { return fHeaderImage; }
    void SetHeaderImage(const QString &v);
    QString Title() const { return fTitle; }
    void SetTitle(const QString &v);
    TContentHorzAlign HorzAlign() const { return fHorzAlign; }
    void SetHorzAlign(TContentHorzAlign v);
    TContentVertAlign VertAlign() const { return fVertAlign; }
    void SetVertAlign(TContentVertAlign v);
    bool ShowColorValue() const { return fShowColorValue; }
    void SetShowColorValue(bool v);
    bool ShowDecimal() const { return fShowDecimal; }
    void SetShowDecimal(bool v);
    bool ShowZeroValue() const { return fShowZeroValue; }
    void SetShowZeroValue(bool v);
    vcl::TColor TextColor() const { return fTextColor; }
    void SetTextColor(vcl::TColor v);
    bool EndEllipsis() const { return fEndEllipsis; }
    void SetEndEllipsis(bool v);
    vcl::TColor BrushColor() const { return fBrushColor; }
    void SetBrushColor(vcl::TColor v);
    vcl::TColor Color() const { return fColor; }
    void SetColor(vcl::TColor v);
    TZELColorMode ColorMode() const { return fColorMode; }
    void SetColorMode(TZELColorMode v);
    TContentOutline Border() const { return fBorder; }
    void SetBorder(TContentOutline v);
    vcl::TColor BorderColor() const { return fBorderColor; }
    void SetBorderColor(vcl::TColor v);
    int BorderRadius() const { return fBorderRadius; }
    void SetBorderRadius(int v);
    TContentOutline Outline() const { return fOutline; }
    void SetOutline(TContentOutline v);
    vcl::TColor OutlineColor() const { return fOutlineColor; }
    void SetOutlineColor(vcl::TColor v);
    int OutlineRadius() const { return fOutlineRadius; }
    void SetOutlineRadius(int v);
    int HorzPadd() const { return fHorzPadd; }
    void SetHorzPadd(int v);
    int VertPadd() const { return fVertPadd; }
    void SetVertPadd(int v);
    QString PlaceHolder() const { return fPlaceHolder; }
    void SetPlaceHolder(const QString &v);
    TAtomDataType DataType() const { return fDataType; }
    void SetDataType(TAtomDataType v);
    QString DisplayFormat() const { return fDisplayFormat; }
    void SetDisplayFormat(const QString &v);
    bool Editable() const { return fEditable; }
    void SetEditable(bool v);
    bool ReadOnly() const { return !fEditable; }
    void SetReadOnly(bool v) { SetEditable(!v); }
    bool WordBreak() const { return fWordBreak; }
    void SetWordBreak(bool v);
    int DropDownCount() const { return fDropDownCount; }
    void SetDropDownCount(int v);
    int DropDownWidth() const { return fDropDownWidth; }
    void SetDropDownWidth(int v);
    // Not owned: the column forgets a list that is destroyed.
    TDropDownList *DropDownList() const { return fDropDownList; }
    void SetDropDownList(TDropDownList *v);

    // --- widths
    int Width() const { return fWidth; }
    void SetWidth(int a);
    // Stores the width without limits or layout (the tree re-applies it through SetWidth).
    void SetStoredWidth(int a) { fWidth = a; }
    int MinWidth() const { return fMinWidth; }
    void SetMinWidth(int v);
    int MaxWidth() const { return fMaxWidth; }
    void SetMaxWidth(int v);
    // Older names of the limits: plain stores.
    void SetAutoMinSize(int v) { fMinWidth = v; }
    void SetAutoMaxSize(int v) { fMaxWidth = v; }
    TZELColumnAutoFit AutoFit() const { return fAutoFit; }
    void SetAutoFit(TZELColumnAutoFit v);
    bool Visible() const { return fVisible; }
    void SetVisible(bool v);

    // --- header options
    bool Clickable() const { return fHeaderOptions.Contains(hoClickable); }
    void SetClickable(bool v) { SetHeaderOption(hoClickable, v); }
    bool Sizeable() const { return fHeaderOptions.Contains(hoSizeable); }
    void SetSizeable(bool v) { SetHeaderOption(hoSizeable, v); }
    bool Sortable() const { return fHeaderOptions.Contains(hoSortable); }
    void SetSortable(bool v) { SetHeaderOption(hoSortable, v); }
    TZELHeaderOptions HeaderOptions() const { return fHeaderOptions; }
    bool HeaderDown() const { return fHeaderDown; }
    void SetHeaderDown(bool v) { fHeaderDown = v; }

    // --- footer
    QString Footer() const { return fFooter; }
    void SetFooter(const QString &v);
    TContentHorzAlign FooterAlign() const { return fFooterAlign; }
    void SetFooterAlign(TContentHorzAlign v);
    QString FooterFormat() const { return fFooterFormat; }
    void SetFooterFormat(const QString &v);
    TZELFooterType FooterType() const { return fFooterType; }
    void SetFooterType(TZELFooterType v);
    bool AffectsTotals() const { return fAffectsTotals; }
    void SetAffectsTotals(bool v);
    TZELRowTypes FooterCalcRows() const { return fFooterCalcRows; }
    void SetFooterCalcRows(TZELRowTypes v) { fFooterCalcRows = v; }
    int FooterCalcRowsBits() const { return fFooterCalcRows.Bits; }
    void SetFooterCalcRowsBits(int v) { fFooterCalcRows.Bits = std::uint16_t(v); }
    double FooterValue() const { return fFooterValue; }
    void SetFooterValue(double v) { fFooterValue = v; }
    int FooterCounted() const { return fFooterCounted; }
    void SetFooterCounted(int v) { fFooterCounted = v; }
    bool FooterPending() const { return fFooterPending; }
    void SetFooterPending(bool v) { fFooterPending = v; }

    // --- older alignment names (not stored in forms)
    TColumnAlignment Alignment() const;
    void SetAlignment(TColumnAlignment v);
    TColumnAlignment HeaderAlignment() const;
    void SetHeaderAlignment(TColumnAlignment v);

    TEditorType Editor() const { return fEditorType; }
    void SetEditor(TEditorType v);

    // --- plain stores
    QString ID() const { return fID; }
    void SetID(const QString &v) { fID = v; }
    int Tag() const { return fTag; }
    void SetTag(int v) { fTag = v; }
    int EditLength() const { return fEditLength; }
    void SetEditLength(int v) { fEditLength = v; }
    TGlyphSet GlyphSet() const { return fGlyphSet; }
    void SetGlyphSet(TGlyphSet v) { fGlyphSet = v; }
    bool AutoDropDown() const { return fAutoDropDown; }
    void SetAutoDropDown(bool v) { fAutoDropDown = v; }
    bool NotNull() const { return fNotNull; }
    void SetNotNull(bool v) { fNotNull = v; }
    bool Moveable() const { return fMoveable; }
    void SetMoveable(bool v) { fMoveable = v; }
    bool ShowBands() const { return fShowBands; }
    void SetShowBands(bool v) { fShowBands = v; }
    bool HeaderButton() const { return fHeaderButton; }
    void SetHeaderButton(bool v) { fHeaderButton = v; }
    TAtomDropDownStyle DropDownStyle() const { return fDropDownStyle; }
    void SetDropDownStyle(TAtomDropDownStyle v) { fDropDownStyle = v; }
    TCellBorders Borders() const { return fBorders; }
    void SetBorders(TCellBorders v) { fBorders = v; }
    int ButtonWidth() const { return fButtonWidth; }
    void SetButtonWidth(int v) { fButtonWidth = v; }
    int ButtonHeight() const { return fButtonHeight; }
    void SetButtonHeight(int v) { fButtonHeight = v; }
    QString ButtonCaption() const { return fButtonCaption; }
    void SetButtonCaption(const QString &v) { fButtonCaption = v; }
    QString CheckTrue() const { return fCheckTrue; }
    void SetCheckTrue(const QString &v) { fCheckTrue = v; }
    QString CheckFalse() const { return fCheckFalse; }
    void SetCheckFalse(const QString &v) { fCheckFalse = v; }
    QString EditMask() const { return fEditMask; }
    void SetEditMask(const QString &v) { fEditMask = v; }
    // Not owned: forgotten when the menu is destroyed.
    vcl::TPopupMenu *ColumnPopup() const { return fColumnPopup; }
    void SetColumnPopup(vcl::TPopupMenu *v);
    TColumnPopupType ColumnPopupType() const { return fColumnPopupType; }
    void SetColumnPopupType(TColumnPopupType v) { fColumnPopupType = v; }
    QString FloatFormat() const { return fFloatFormat; }
    void SetFloatFormat(const QString &v) { fFloatFormat = v; }
    QString Name() const { return fName; }
    void SetName(const QString &v) { fName = v; }
    bool Password() const { return fPassword; }
    void SetPassword(bool v) { fPassword = v; }
    TCellBorders PrintBorders() const { return fPrintBorders; }
    void SetPrintBorders(TCellBorders v) { fPrintBorders = v; }
    vcl::TColor PrintColor() const { return fPrintColor; }
    void SetPrintColor(vcl::TColor v) { fPrintColor = v; }
    TSortStyle SortStyle() const { return fSortStyle; }
    void SetSortStyle(TSortStyle v) { fSortStyle = v; }
    QString SortPrefix() const { return fSortPrefix; }
    void SetSortPrefix(const QString &v) { fSortPrefix = v; }
    QString SortSuffix() const { return fSortSuffix; }
    void SetSortSuffix(const QString &v) { fSortSuffix = v; }
    int SpinMax() const { return fSpinMax; }
    void SetSpinMax(int v) { fSpinMax = v; }
    int SpinMin() const { return fSpinMin; }
    void SetSpinMin(int v) { fSpinMin = v; }
    int SpinStep() const { return fSpinStep; }
    void SetSpinStep(int v) { fSpinStep = v; }
    bool UserVisible() const { return fUserVisible; }
    void SetUserVisible(bool v) { fUserVisible = v; }

    std::function<void(TZELColumn *)> OnHeaderClick;
    std::function<void(TZELColumn *)> OnFooterClick;

private:
    friend class TZELColumns;
    class TRefWatch;

    // Compares, stores, runs the follow-up and asks the grid to repaint `redraw`; true
    // when the grid was told.
    template <class T> bool SetProp(T &field, const T &value, TZELRedrawFlags redraw, void (TZELColumn::*followUp)() = nullptr);
    void SetHeaderOption(TZELHeaderOption option, bool on);
    void ApplyLimit(bool isMax);
    void ApplyMinWidth();
    void ApplyMaxWidth();
    template <class T> void SetFooterPart(T &field, const T &value);
    void UpdateCollection();
    bool GridIdle() const { return fGrid && !fGrid->IsLoading() && !fGrid->InUpdate(); }
    void CopySettings(const TZELColumn &other);
    void Watch(rtl::TComponent *component);

    IZELColumnsOwner *fGrid = nullptr;
    QString fID;
    mutable int fCachedIndex = -1;
    int fEditLength = 0;
    TCellBorders fBorders;
    int fButtonWidth = 24;
    int fButtonHeight = 16;
    QString fButtonCaption;
    QString fCheckTrue = QStringLiteral("Y");
    QString fCheckFalse = QStringLiteral("N");
    QString fEditMask;
    TEditorType fEditorType = edNone;
    vcl::TPopupMenu *fColumnPopup = nullptr;
    TColumnPopupType fColumnPopupType = cpFixedCellsRClick;
    QString fFloatFormat;
    QString fName;
    bool fPassword = false;
    TCellBorders fPrintBorders;
    vcl::TColor fPrintColor = vcl::TColor(0);
    TSortStyle fSortStyle = ssAutomatic;
    QString fSortPrefix;
    QString fSortSuffix;
    int fSpinMax = 0;
    int fSpinMin = 0;
    int fSpinStep = 1;
    bool fAffectsTotals = false;
    QString fHeader;
    TContentHorzAlign fHeaderAlign = haCenter;
    QString fFooter;
    TContentHorzAlign fFooterAlign = haDefault;
    TZELRowTypes fFooterCalcRows{rtNormal, rtDetail, rtCategoryDetail};
    double fFooterValue = 0;
    int fFooterCounted = 0;
    bool fFooterPending = false;
    int fWidth = 64;
    TZELFooterType fFooterType = ftNone;
    bool fHeaderButton = true;
    QChar fHeaderGlyph = QChar(0);
    QString fHeaderImage;
    bool fHeaderDown = false;
    TZELHeaderOptions fHeaderOptions;
    vcl::TColor fColor = vcl::clDefault;
    TZELColorMode fColorMode = cmBlend;
    TGlyphSet fGlyphSet = gsDefault;
    TContentHorzAlign fHorzAlign = haDefault;
    TContentVertAlign fVertAlign = vaDefault;
    TAtomDataType fDataType = dtText;
    bool fVisible = true;
    int fLeft = 0;
    int fTag = 0;
    QString fTitle;
    bool fWordBreak = false;
    QString fFooterFormat;
    QString fDisplayFormat;
    bool fAutoDropDown = false;
    bool fShowColorValue = false;
    bool fMoveable = false;
    int fDeltaCol = 0;
    int fPosition = 0;
    int fColIndex = 0;
    bool fUserVisible = true;
    bool fShowDecimal = false;
    TAtomDropDownStyle fDropDownStyle = dsNone;
    int fDropDownWidth = 0;
    int fDropDownCount = 8;
    bool fNotNull = false;
    TDropDownList *fDropDownList = nullptr;
    // Clears fDropDownList and fColumnPopup when what they point to is destroyed.
    std::unique_ptr<TRefWatch> fWatch;
    bool fEditable = false;
    TContentOutline fBorder = coNone;
    vcl::TColor fBorderColor = vcl::clDefault;
    int fBorderRadius = -1;
    TContentOutline fOutline = coNone;
    vcl::TColor fOutlineColor = vcl::clDefault;
    int fOutlineRadius = -1;
    int fHorzPadd = 1;
    int fVertPadd = 1;
    bool fShowBands = true;
    bool fShowZeroValue = true;
    vcl::TColor fTextColor = vcl::clDefault;
    vcl::TColor fBrushColor = vcl::clWindow;
    QString fPlaceHolder;
    TZELFixedSide fFixedSide = fsNone;
    TZELColumnAutoFit fAutoFit = afNone;
    bool fEndEllipsis = false;
    int fMaxWidth = 0;
    int fMinWidth = 0;
};

class TZELColumns : public vcl::TCollection {
public:
    explicit TZELColumns(IZELColumnsOwner *aOwner, rtl::TPersistent *persistentOwner = nullptr);

    IZELColumnsOwner *GetOwner() const { return fOwner; }
    TZELColumn *Items(int index) const { return ItemAs<TZELColumn>(index); }
    TZELColumn *Add() { return static_cast<TZELColumn *>(vcl::TCollection::Add()); }
    TZELColumn *Insert(int index) { return static_cast<TZELColumn *>(vcl::TCollection::Insert(index)); }

    // The visible column whose span Left .. Left + Width (both ends) holds aX, or null.
    TZELColumn *GetColumn(int aX) const;
    int AutoFitCount(TZELColumnAutoFit aMode) const;
    int TitleCount() const;

    int VisibleCount() const { return fVisibleCount; }
    int VisibleWidth() const { return fVisibleWidth; }
    int LastVisible() const { return fLastVisible; }
    int FixedLeftCols() const { return fFixedLeftCols; }
    void SetFixedLeftCols(int v);
    int FixedLeftWidth() const { return fFixedLeftWidth; }
    int FixedRightCols() const { return fFixedRightCols; }
    void SetFixedRightCols(int v);
    int FixedRightLeft() const { return fFixedRightLeft; }
    int FixedRightWidth() const { return fFixedRightWidth; }
    int ScrollableWidth() const { return fScrollableWidth; }

    void LayoutColumns();
    void UpdateFixedWidths();
    // The collection's Update for one column (or all, for null).
    void UpdateColumn(TZELColumn *item) { Update(item); }

protected:
    void Notify(vcl::TCollectionItem *item, vcl::TCollectionNotification action) override;
    void Update(vcl::TCollectionItem *item) override;

public:
    void ClearCachedIndexes();

private:
    IZELColumnsOwner *fOwner;
    int fVisibleCount = 0;
    int fVisibleWidth = 0;
    int fLastVisible = -1;
    int fFixedLeftCols = 0;
    int fFixedLeftWidth = 0;
    int fFixedRightCols = 0;
    int fFixedRightLeft = 0;
    int fFixedRightWidth = 0;
    int fScrollableWidth = 0;
};

// Makes columns readable from form files, their older property names included. Idempotent.
void RegisterColumnClasses();
