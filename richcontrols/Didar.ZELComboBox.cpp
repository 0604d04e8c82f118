/*
 * Drives a styled edit that drops down a list of its items, and the floating list window itself.
 * Opening saves the edit's round corners, refills the list with one row per item in item order,
 * places it against the edit and starts a timer that closes it when the edit shifts away. Row
 * number and item index therefore mean the same thing as long as the items have not changed since.
 * Keys set two one-shot flags, which Change consumes to pass the change on and to post a look-up;
 * the look-up then completes the text and selects the added part. Closing stops the timer, hides
 * the list and gives the saved corners back.
 */
#include "richcontrols/Didar.ZELComboBox.h"

#include "controls/Didar.ZELStyleManager.h"
#include "controls/GDIPUtils.Bitmap.h"
#include "controls/ValeursControles.h"
#include "platform/rtl/Messages.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/WinApi.h"
#include "richcontrols/Didar.Utils.DropDown.h"
#include "richcontrols/Didar.Utils.RichContent.h"
#include "richcontrols/Didar.Utils.h"
#include "richcontrols/Didar.ZELControls.Glyphs.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr rtl::UINT_PTR kWatchTimer = 1;
constexpr vcl::DWORD kTypeAheadPause = 500;

// The two arrows, rendered at the combo-arrow size; made again when that size changes.
struct TArrowGlyphs {
    std::unique_ptr<TGPBitmap> down, up;
    int size = 0;
};

TArrowGlyphs &Arrows()
{
    static TArrowGlyphs arrows;
    return arrows;
}

TGPBitmap &ArrowGlyph(bool up)
{
    TArrowGlyphs &a = Arrows();
    // Both pictures are made and freed together, so testing one is enough. A freed pair is
    // rendered again even at an unchanged size.
    if (!a.down || a.size != ComboArrowSize) {
        a.size = ComboArrowSize;
        a.down = std::make_unique<TGPBitmap>();
        a.up = std::make_unique<TGPBitmap>();
        RenderSvgResource(*a.down, QStringLiteral("ZELComboDown"), a.size);
        RenderSvgResource(*a.up, QStringLiteral("ZELComboUp"), a.size);
    }
    return up ? *a.up : *a.down;
}

void FreeArrowGlyphs()
{
    Arrows().down.reset();
    Arrows().up.reset();
}

bool SameText(const QString &a, const QString &b)
{
    // Texts of different lengths are rejected before any case folding.
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

QString RowText(const TNodeItem *row) { return row ? row->Content().ToString() : QString(); }

// The style manager and the forms' value routines tell the combo from the edit it derives
// from; known once the first combo exists, or the classes are registered.
void RegisterKindsOnce()
{
    // The initialiser of a static local runs once, so later calls cost a check and register
    // nothing twice.
    static const bool done = [] {
        RegisterStyledKind<TZELComboBox>(skComboBox);
        TValueKindAccess combo = ValueKindTests<TZELComboBox>();
        combo.Items = [](vcl::TControl *c) -> rtl::TStrings * { return &static_cast<TZELComboBox *>(c)->Items(); };
        combo.ItemIndex = [](const vcl::TControl *c) { return static_cast<const TZELComboBox *>(c)->ItemIndex(); };
        combo.SetItemIndex = [](vcl::TControl *c, int i) { static_cast<TZELComboBox *>(c)->SetItemIndex(i); };
        combo.Text = [](const vcl::TControl *c) { return static_cast<const TZELComboBox *>(c)->Text(); };
        combo.SetText = [](vcl::TControl *c, const QString &v) { static_cast<TZELComboBox *>(c)->SetText(v); };
        RegisterValueKind(vkZELComboBox, combo);
        return true;
    }();
    (void)done;
}

// The combo's window top-left on the screen.
vcl::TPoint WindowOnScreen(const vcl::TControl &c)
{
    // The combo's own position is relative to its parent, so the parent converts it. Without a
    // parent the client origin stands in for it.
    if (vcl::TWinControl *parent = c.Parent())
        return parent->ClientToScreen({c.Left(), c.Top()});
    return c.ClientOrigin();
}

} // namespace

// --- the popup list

TZELPopuplist::TZELPopuplist(TZELComboBox *combo)
    : TNodeTree(nullptr), TPopupFrameOptions(0, AllRoundCorners()), fCombo(combo)
{
    // Stays hidden until ShowAt has given it bounds and a shadow.
    SetVisible(false);
    // rows fill the width: a horizontal bar would only steal a row's room
    SetScrollBars(ssVertical);
}

TZELPopuplist::~TZELPopuplist() { DestroyShadow(); }

int TZELPopuplist::ShadowInset() const { return PopupShadowInset(fShadowRadius); }

void TZELPopuplist::CreateParams(vcl::TCreateParams &params)
{
    TNodeTree::CreateParams(params);
    // A child window would be clipped to its parent, so the list becomes a popup window.
    // WS_EX_NOACTIVATE keeps a click on it from activating it, which leaves the keyboard focus
    // with the combo.
    params.Style = (params.Style & ~vcl::WS_CHILD) | vcl::WS_POPUP;
    params.ExStyle |= vcl::WS_EX_TOOLWINDOW | vcl::WS_EX_TOPMOST | vcl::WS_EX_NOACTIVATE;
    params.WndParent = 0;
}

void TZELPopuplist::DestroyWnd()
{
    // The shadow is a separate window and has to go along with the list's own.
    DestroyShadow();
    TNodeTree::DestroyWnd();
}

void TZELPopuplist::DestroyShadow() { fWndShadow.reset(); }

// Sums the real row heights, which may differ from row to row. With 3 rows of 25, an inset of 2
// and no caption or footer, the result is 75 + 4 = 79.
int TZELPopuplist::PopupHeight() const
{
    int h = 0;
    const int rows = std::min(Count(), fDropDownCount);
    for (int i = 0; i < rows; ++i)
        h += Items(i)->Height();
    h += 2 * ShadowInset() + CaptionHeight() + FooterHeight();
    return std::max(h, ScaleToDpi(21));
}

// Works out position and corners for the default place below the combo, then corrects them for the
// right edge and last for the bottom edge. The last correction replaces the corner choice of the
// earlier ones. The combo's corners change here, so OpenList must have saved them beforehand.
void TZELPopuplist::Popup()
{
    TZELComboBox &combo = *fCombo;
    vcl::TPoint a = WindowOnScreen(combo);
    if (!combo.Parent()) {
        a.X -= fShadowRadius;
        a.Y -= fShadowRadius;
    }
    // For a combo at Y 100 with height 25 the list starts at 124, the combo's last pixel row, so
    // the two borders overlap.
    vcl::TPoint p{a.X, a.Y + combo.Height() - 1}; // over the combo's bottom border
    const int w = fDropDownWidth;
    const int h = PopupHeight();

    constexpr TGPRoundCorners top(rcTopLeft | rcTopRight), bottom(rcBottomLeft | rcBottomRight);
    const TGPRoundCorners saved = combo.RoundCorners();
    // Where the two windows touch, corners are square: the list keeps the bottom ones and the
    // combo the top ones. A wider list sticks out on the right, so its top right corner is
    // rounded; a narrower one leaves the combo's bottom right corner exposed, which then keeps its
    // rounding.
    TGPRoundCorners shape = saved & ~top;
    TGPRoundCorners kept = saved & top;
    if (w > combo.Width())
        shape |= rcTopRight;
    else if (w < combo.Width())
        kept |= saved & rcBottomRight;

    const vcl::TRect work = MainFormWorkArea();
    if (p.X + w >= work.Right) {
        // Lines up the right edges instead: a combo at X 1800 with width 100 and a list 200 wide
        // gives 1700. The right edges now meet, so the list's top right corner is square.
        p.X = a.X + combo.Width() - w;
        shape = saved & ~TGPRoundCorners(rcTopRight);
    }
    if (p.Y + h >= work.Bottom) {
        // Opens upwards, again sharing one pixel row: a combo at Y 900 and a height of 200 give
        // 701, so the list ends on row 900. The corner roles swap, with the combo keeping its
        // bottom ones and the list its top ones.
        p.Y = a.Y - h + 1;
        kept = saved & ~top;
        shape = saved & ~bottom;
    }
    combo.SetRoundCorners(kept);
    fShadowCorners = shape;
    ShowAt(p.X, p.Y, w, h);
    if (ItemIndex() >= 0)
        ViewItem(ItemIndex());
}

// The given rectangle includes the shadow. ShowPopupShadow fills in the inner rectangle relative
// to it, and the list takes that part. Any earlier shadow window is dropped first, while the
// bitmap is kept and reused between openings.
void TZELPopuplist::ShowAt(int x, int y, int w, int h)
{
    DestroyShadow();
    if (!fShadowBmp)
        fShadowBmp = std::make_unique<TGPBitmap>();
    const int s = ScaleToDpi(fShadowSize);
    const TPopupShadowLook look{fShadowRadius, fShadowCorners, s,           Px1, Color(),
                                false,         fCombo->FrameColor(), 0xFF000000u, 200};
    vcl::TRect inner;
    fWndShadow = ShowPopupShadow(*fShadowBmp, {x, y}, {w, h}, look, inner);
    SetBounds(x + inner.Left, y + inner.Top, inner.Width(), inner.Height());
    SetVisible(true);
    if (VertScrollPresent())
        UpdateScrollBars();
    Update();
}

// Sent straight to the list as a message, so the list needs no focus. The list moves its own
// current row, and KeyDown copies that row's index back to the combo.
void TZELPopuplist::PageUp() { Perform(vcl::WM_KEYDOWN, vcl::VK_PRIOR, 0); }

void TZELPopuplist::PageDown() { Perform(vcl::WM_KEYDOWN, vcl::VK_NEXT, 0); }

void TZELPopuplist::MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y)
{
    // The tree handles the release first. A release outside the client area, or of another button,
    // is not taken as a choice.
    TNodeTree::MouseUp(button, shift, x, y);
    if (button == vcl::mbLeft && ClientRect().Contains({x, y}))
        fCombo->SelectListItem(true);
}

void TZELPopuplist::Dispatch(vcl::TMessage &message)
{
    switch (message.Msg) {
    case vcl::WM_CANCELMODE: {
        TNodeTree::Dispatch(message);
        const auto *other = reinterpret_cast<const vcl::TControl *>(message.LParam);
        if (other != this && other != fCombo)
            fCombo->CloseList();
        return;
    }
    case vcl::CM_VISIBLECHANGED:
        TNodeTree::Dispatch(message);
        // Tied to the visibility message, so the shadow goes however the list gets hidden.
        if (message.WParam == 0)
            DestroyShadow();
        return;
    default:
        TNodeTree::Dispatch(message);
    }
}

// --- the combo box

TZELComboBox::TZELComboBox(rtl::TComponent *owner) : TZELEdit(owner)
{
    RegisterKindsOnce();
    // Item changes merely mark the search index stale. FindItem rebuilds it on the next search, so
    // adding many items in a row costs one rebuild.
    fItems.OnItemsChanged = [this] { fSearchIndexValid = false; };
    const TZELStyleManager &manager = *CurrentStyleManager();
    fDropDownCount = std::clamp(manager.ComboBox()->DropDownCount(), 1, 512);
    fGridLineColor = manager.Grid()->GridColor();
    fSelectionColor = manager.SelectionColor();
    fSelectionTextColor = manager.SelectionTextColor();
    SetShowButton(true);
    SetButtonTransparent(true);
}

TZELComboBox::~TZELComboBox()
{
    // The timer and the list go while the combo is still whole, since the list holds a plain
    // pointer back to it.
    StopWatch();
    fPopuplist.reset();
}

void TZELComboBox::CreateParams(vcl::TCreateParams &params)
{
    TZELEdit::CreateParams(params);
    if (fStyle == csDropDownList)
        params.Style = (params.Style | vcl::ES_READONLY) & ~(vcl::ES_AUTOHSCROLL | vcl::ES_NOHIDESEL);
}

// --- properties

void TZELComboBox::SetDropDownCount(int v) { fDropDownCount = std::clamp(v, 1, 512); }

void TZELComboBox::SetStyle(TZELComboStyle v)
{
    if (v == fStyle)
        return;
    fStyle = v;
    SetComboMode(v == csDropDownList);
    // the layer's edit reads no window styles: the read-only window is its flag
    SetReadOnly(v == csDropDownList);
    SetHideSelection(true);
    // CreateParams applies the style when a window is made, so an existing window has to be made
    // again. Without one, the next creation picks the style up.
    if (HandleAllocated())
        RecreateWnd();
}

// Writes the text past the combo's own SetText, so the list's current row is not searched for
// again. An index outside the items, such as -1, blanks the text and raises no OnSelect.
void TZELComboBox::ShowItemText(int index)
{
    const QString text = index >= 0 && index < fItems.Count() ? fItems.Strings(index) : QString();
    vcl::TControl::SetText(text);
    SetSelStart(int(text.size()));
    if (index >= 0 && index < fItems.Count())
        DoSelect();
    if (fStyle == csDropDownList)
        lookupText = text;
}

// With 5 items, 9 becomes 4; with no items every value becomes -1. An unchanged index raises no
// OnSelect and leaves the text alone, but the list's current row is still brought in line.
void TZELComboBox::SetItemIndex(int value)
{
    if (!HasState(rtl::csDesigning))
        value = std::clamp(value, -1, fItems.Count() - 1);
    if (value != fItemIndex) {
        fItemIndex = value;
        // While the list is open over an editable combo, moving through it leaves the typed text
        // as it is.
        if (fStyle == csDropDownList || !PopupVisible())
            ShowItemText(value);
    }
    if (fPopuplist) {
        fPopuplist->SetItemIndex(value);
        if (PopupVisible() && value >= 0 && value < fPopuplist->Count())
            fPopuplist->ViewItem(value);
    }
}

void TZELComboBox::SetText(const QString &value)
{
    vcl::TControl::SetText(value);
    lookupText = value;
    if (fStyle != csDropDownList || !fPopuplist)
        return;
    // FindItem searches the items, not the rows. A list filled earlier may have fewer rows, so a
    // row beyond its end becomes -1.
    const int row = FindItem(value);
    fPopuplist->SetItemIndex(row < fPopuplist->Count() ? row : -1);
    if (row >= 0 && row < fPopuplist->Count()) {
        // An OnDropItem handler may have given the row a text other than its item's, and the edit
        // shows what the row shows.
        const QString shown = ListRowText(row);
        if (shown != Text())
            vcl::TControl::SetText(shown);
    }
}

void TZELComboBox::Clear()
{
    vcl::TControl::SetText(QString());
    CloseList();
    fItems.Clear();
    // Rows and cached row texts are emptied together, because ListRowText tells a usable cache by
    // their equal counts.
    if (fPopuplist)
        fPopuplist->Clear();
    fRowTexts.clear();
    fItemIndex = -1;
}

bool TZELComboBox::PopupVisible() const { return fPopuplist && fPopuplist->Visible(); }

// --- finding items

void TZELComboBox::BuildSearchIndex() const
{
    // Groups item indexes by text length. For "Ab", "Cde", "Xy" the entry for 2 holds 0 and 2, and
    // the entry for 3 holds 1. Ascending order within an entry makes the first equal item win.
    fByLength.clear();
    const int count = fItems.Count();
    for (int i = 0; i < count; ++i) {
        const auto length = std::size_t(fItems.Strings(i).size());
        if (length >= fByLength.size())
            fByLength.resize(length + 1);
        fByLength[length].push_back(i);
    }
    fSearchIndexValid = true;
    // Every text starts with the empty prefix, so the next prefix search begins at item 0.
    fLastPrefix = QString();
    fLastPrefixItem = 0;
}

// With "Apple", "Apricot", "Banana": "ap" finds 0, then "apr" scans from 0 and finds 1. "aprx"
// scans from 1 and finds none, after which "aprxy" returns -1 without a scan. A text that does not
// extend the last one starts again at 0. An equal item returns early and leaves the remembered
// prefix untouched, which stays valid because the items are the same.
int TZELComboBox::FindItem(const QString &s) const
{
    // An equal item wins over an earlier one that only starts with s: only items of s's
    // length can be equal, so the scan for the first that starts with it may stop there.
    if (!fSearchIndexValid)
        BuildSearchIndex();
    if (const auto length = std::size_t(s.size()); length < fByLength.size())
        for (int i : fByLength[length])
            if (fItems.Strings(i).compare(s, Qt::CaseInsensitive) == 0)
                return i;
    int from = 0;
    if (s.startsWith(fLastPrefix, Qt::CaseInsensitive)) {
        if (fLastPrefixItem < 0)
            return -1;
        from = fLastPrefixItem;
    }
    fLastPrefix = s;
    fLastPrefixItem = -1;
    const int count = fItems.Count();
    for (int i = from; i < count; ++i)
        if (fItems.Strings(i).startsWith(s, Qt::CaseInsensitive)) {
            fLastPrefixItem = i;
            break;
        }
    return fLastPrefixItem;
}

QString TZELComboBox::ListRowText(int row) const
{
    if (!fPopuplist || row < 0 || row >= fPopuplist->Count())
        return QString();
    // reading the rows' contents again at every key would cost a layout walk per row
    if (fRowTexts.size() == std::size_t(fPopuplist->Count()))
        return fRowTexts[std::size_t(row)];
    // Reached while OpenList is still filling, when the new row exists but its text is not cached
    // yet.
    return RowText(fPopuplist->Items(row));
}

int TZELComboBox::FindInList(bool exact)
{
    if (!fPopuplist || fPopuplist->Count() == 0)
        return -1;
    TZELPopuplist &list = *fPopuplist;
    const QString match = fStyle == csDropDown ? Text() : lookupText;
    const int n = list.Count();
    // A list without a current row starts at row 0. With 5 rows and row 3 current the order is 3,
    // 4, 0, 1, 2.
    const int start = std::max(list.ItemIndex(), 0) % n;
    auto scan = [&](auto accepts) {
        for (int k = 0; k < n; ++k) {
            const int i = (start + k) % n;
            if (accepts(ListRowText(i))) {
                list.SetItemIndex(i);
                return i;
            }
        }
        return -1;
    };
    // The exact pass goes through all the rows before the prefix pass begins, so an equal row
    // further on beats a nearer one that merely starts with the text.
    if (exact)
        if (const int i = scan([&](const QString &t) { return SameText(t, match); }); i >= 0)
            return i;
    return scan([&](const QString &t) { return t.startsWith(match, Qt::CaseInsensitive); });
}

// --- opening and closing

void TZELComboBox::OpenList(bool show)
{
    // Taken before Popup squares some of the corners; CloseList restores from this copy.
    fBakCorners = RoundCorners();
    if (!fPopuplist) {
        fPopuplist = std::make_unique<TZELPopuplist>(this);
        TZELPopuplist &list = *fPopuplist;
        list.SetBorderStyle(bsNone);
        list.SetBorderColor(BorderColor());
        list.SetFolders(false);
        list.SetFolderMode(fmNone);
        list.SetRoundRadius(0);
        list.SetKeepFocusEffect(true);
        list.SetTabStop(false);
    }
    TZELPopuplist &list = *fPopuplist;
    list.Font().Assign(Font());
    list.Font().SetStyle(list.Font().Style() & ~vcl::TFontStyles(vcl::fsBold));
    list.Canvas().SetFont(list.Font());
    list.SetDropDownCount(fDropDownCount);
    list.SetShadowRadius(RoundRadius());
    list.SetGridColor(fGridLineColor);
    list.SetPopupMenu(PopupMenu());
    list.SetSelColor(fSelectionColor);
    list.SetSelTextColor(fSelectionTextColor);

    // Widths close to the combo's snap to it, which avoids a small step at the edge. Where
    // ScaleToDpi(20) is 20 and the combo is 200 wide, 215 becomes 200 and 220 stays.
    int w = fDropDownWidth < 1 ? Width() : fDropDownWidth;
    if (std::abs(w - Width()) < ScaleToDpi(20))
        w = Width();
    list.SetDropDownWidth(w);

    list.BeginUpdate();
    list.Clear();
    fRowTexts.clear();
    fRowTexts.reserve(std::size_t(fItems.Count()));
    list.Defaults().SetRowHeight(fItemHeight < 0 ? ClientHeight() + 4 : fItemHeight);
    // During type-ahead the read-only combo still shows the previous choice, so the typed prefix
    // is matched instead of the text.
    const QString match = fStyle == csDropDownList && iFlags.Contains(cfLookup) ? lookupText : Text();
    const int count = fItems.Count();
    // Rows are measured at the width they will really have: without the shadow inset on both
    // sides, and without the scroll bar when there are more items than visible rows. A wider
    // measure could miss a line wrap and make the row too low.
    int measureWidth = w - 2 * list.ShadowInset();
    if (count > fDropDownCount)
        measureWidth -= ScrollBarWidth;
    const vcl::TRect measure = vcl::Rect(0, 0, std::max(measureWidth, 1), fDropDownCount * 21);

    if (OnBeforeDropDown)
        OnBeforeDropDown(this);

    vcl::TCanvas &canvas = list.Canvas();
    bool equal = false;
    for (int i = 0; i < count; ++i) {
        const QString item = fItems.Strings(i);
        TNodeItem *row = list.AddChildNode(nullptr);
        row->Content().Text(item);
        // The handler runs before the text is cached and the height measured, so both reflect what
        // it put into the row.
        DoDropItem(row);
        fRowTexts.push_back(RowText(row));
        // An empty item is given the height of one line of text.
        const int measured =
            item.isEmpty() ? canvas.TextHeight(QStringLiteral("H")) : row->Content().CalcSize(canvas, measure, nullptr).cy;
        // The item height acts as a minimum. With a measured 16 and a margin of 4 the row gets 20,
        // or 30 if the item height is 30; the default of -1 has no effect here.
        row->SetHeight(std::max(measured + ScaleToDpi(4), fItemHeight));
        row->SetBaseLine(fGridLine);
        if (SameText(item, match)) {
            // the last equal item wins
            list.SetItemIndex(i);
            // Set directly rather than through SetItemIndex, so opening the list neither rewrites
            // the text nor raises OnSelect.
            fItemIndex = i;
            equal = true;
        }
    }
    // Without an equal item the first row starting with the text becomes current in the list. The
    // combo's own index does not follow it.
    if (!equal)
        FindInList(false);
    list.EndUpdate(true);

    if (show) {
        list.Popup();
        if (list.ItemIndex() >= 0)
            list.ViewItem(list.ItemIndex());
    }
    // Measured once the list has its final place, as the reference for WatchTick.
    popupDistance = ListTopDistance();
    StartWatch();
}

void TZELComboBox::CloseList()
{
    StopWatch();
    // only a shown list hands the corners back: saved ones may be older than the combo's
    if (!PopupVisible() || fInCloseList)
        return;
    // Hiding the list sends messages that may lead back here; the flag turns such a nested call
    // away. It is cleared before OnCloseUp, so the handler finds the combo fully closed and may
    // open it again.
    fInCloseList = true;
    fPopuplist->SetVisible(false);
    SetRoundCorners(fBakCorners);
    InvalidateFrame();
    fInCloseList = false;
    if (OnCloseUp)
        OnCloseUp(this);
}

int TZELComboBox::ListTopDistance() const
{
    // Compares the two tops only. With the combo at 100 and the list at 126 the distance is 26;
    // after the form moves up by 40 it is 66, and WatchTick closes the list.
    return fPopuplist ? std::abs(WindowOnScreen(*this).Y - fPopuplist->Top()) : 0;
}

void TZELComboBox::StartWatch()
{
    if (popupTimerOn)
        return;
    // SetTimer returns 0 on failure. The flag then stays false, so StopWatch does not kill a timer
    // that was never made.
    popupTimerOn = rtl::SetTimer(Handle(), kWatchTimer, 100) != 0;
}

void TZELComboBox::StopWatch()
{
    if (!popupTimerOn)
        return;
    popupTimerOn = false;
    // A timer belongs to its window, so without a window there is nothing left to kill.
    if (HandleAllocated())
        rtl::KillTimer(Handle(), kWatchTimer);
}

void TZELComboBox::WatchTick()
{
    // the form moved or scrolled under the open list
    if (ListTopDistance() != popupDistance)
        CloseList();
}

// --- choosing

void TZELComboBox::SelectListItem(bool selectAll)
{
    if (fPopuplist && fPopuplist->Current()) {
        const int index = fPopuplist->ItemIndex();
        // The list may have been filled before items were removed, so its row can lie beyond them.
        // In that case nothing is chosen and the list just closes.
        if (index < fItems.Count()) {
            fItemIndex = index;
            // Must precede SetText, because Change passes a change on to the edit only while this
            // flag is set.
            iFlags.Include(cfChange);
            SetText(fItems.Strings(index));
            if (selectAll)
                SelectAll();
            DoSelect();
        }
    }
    CloseList();
}

void TZELComboBox::DoDropItem(TNodeItem *row)
{
    if (OnDropItem)
        OnDropItem(this, row);
}

void TZELComboBox::DoSelect()
{
    if (OnSelect)
        OnSelect(this);
}

// --- button and mouse

void TZELComboBox::ButtonMouseDown()
{
    // The press that opens the list marks its own release to be ignored; otherwise DoButtonRelease
    // would close the list at once. A press on an open list leaves the mark off, so its release
    // closes it.
    if (!PopupVisible()) {
        OpenList(true);
        SetIgnoreClick(true);
    }
    InvalidateFrame();
    if (PopupVisible() && !Focused() && CanFocus())
        SetFocus();
}

void TZELComboBox::DoButtonRelease()
{
    if (IgnoreClick())
        SetIgnoreClick(false);
    else if (PopupVisible())
        CloseList();
}

void TZELComboBox::MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y)
{
    if (fStyle == csDropDown || button != vcl::mbLeft) {
        TZELEdit::MouseDown(button, shift, x, y);
        return;
    }
    // the whole read-only edit acts as the button
    if (PopupVisible()) {
        // Cleared so that DoButtonRelease closes the list instead of merely using up the mark.
        SetIgnoreClick(false);
        DoButtonRelease();
    } else {
        SetIgnoreClick(true);
        ButtonMouseDown();
    }
    InvalidateFrame();
}

void TZELComboBox::DrawButton(TGPBitmap &surface, const vcl::TRect &rect, bool, bool pressed)
{
    const TGPBitmap &glyph = ArrowGlyph(PopupVisible());
    const int size = glyph.Width();
    // Centres the glyph: 12 pixels in a width of 20 leave 4 on the left. A pressed button shifts
    // it slightly down and right.
    int x = rect.Left + (rect.Width() - size) / 2;
    int y = rect.Top + (rect.Height() - size) / 2;
    if (pressed) {
        x += ScaleToDpi(1);
        y += ScaleToDpi(1);
    }
    surface.Draw(x, y, &glyph, 255);
}

// --- keys

void TZELComboBox::KeyDown(vcl::WORD &key, vcl::TShiftState shift)
{
    const bool alt = shift & vcl::ssAlt;
    const bool list = fStyle == csDropDownList;
    const int count = fItems.Count();
    // Up and Page Up stop at the first item of a read-only list: -1 would blank the choice.
    auto target = [&](int index) { return list && count > 0 ? std::max(index, 0) : index; };
    auto lookup = [&] {
        iFlags.Include(cfLookup);
        iFlags.Include(cfChange);
    };
    switch (key) {
    case vcl::VK_RETURN:
        if (list)
            SelectListItem(true);
        key = 0;
        break;
    case vcl::VK_ESCAPE:
        CloseList();
        key = 0;
        break;
    case vcl::VK_SPACE:
        if (list) {
            if (PopupVisible()) {
                CloseList();
            } else {
                OpenList(true);
                InvalidateFrame();
            }
        }
        break;
    case vcl::VK_PRIOR:
    case vcl::VK_NEXT: {
        const bool up = key == vcl::VK_PRIOR;
        if (PopupVisible()) {
            // The open list pages by its own rules, and the combo then takes over the row it
            // landed on.
            up ? fPopuplist->PageUp() : fPopuplist->PageDown();
            iFlags.Include(cfChange);
            SetItemIndex(fPopuplist->ItemIndex());
        } else {
            lookup();
            // Page Up from index 3 with 8 visible rows gives -5, which becomes 0 in a read-only
            // combo and -1 in an editable one.
            SetItemIndex(up ? target(fItemIndex - fDropDownCount) : fItemIndex + fDropDownCount);
            SelectAll();
            DoSelect();
        }
        key = 0;
        break;
    }
    case vcl::VK_END:
        if (list) {
            lookup();
            SetItemIndex(count - 1);
        }
        break;
    case vcl::VK_HOME:
        if (list) {
            lookup();
            SetItemIndex(0);
        }
        break;
    case vcl::VK_UP:
    case vcl::VK_DOWN:
        // A plain arrow steps through the items whether the list is open or not. With Alt it opens
        // the list, or takes the current row and closes it.
        if (!alt) {
            lookup();
            SetItemIndex(key == vcl::VK_UP ? target(fItemIndex - 1) : fItemIndex + 1);
            SelectAll();
        } else if (PopupVisible()) {
            SelectListItem(true);
        } else {
            OpenList(true);
        }
        key = 0;
        break;
    case vcl::VK_F4:
        if (PopupVisible()) {
            SetIgnoreClick(false);
            DoButtonRelease();
        } else {
            OpenList(true);
        }
        key = 0;
        break;
    default: break;
    }
    if (key != 0)
        TZELEdit::KeyDown(key, shift);
    // Decides whether the following change is completed. Backspace, other codes below 32, Delete
    // and keys already set to 0 switch it off; completing after a deletion would put the removed
    // text straight back.
    iFlags.Set(cfLookup, !(key < 32 || key == vcl::VK_DELETE));
}

void TZELComboBox::KeyPress(QChar &key)
{
    const vcl::DWORD now = vcl::GetTickCount();
    // A key at 1400 after one at 1000 extends the prefix, while one at 1600 starts a new one. The
    // unsigned difference stays right when the tick count wraps round.
    if (fStyle == csDropDownList && now - lastPressTime > kTypeAheadPause)
        lookupText.clear();
    iFlags.Include(cfChange);
    TZELEdit::KeyPress(key);
    // the read-only edit does not change by itself: the typed prefix is the change
    if (fStyle == csDropDownList && iFlags.Contains(cfLookup)) {
        // Control characters are kept out of the prefix, but the change is still reported.
        if (key.unicode() >= 32)
            lookupText += key;
        Change();
    }
    // Read again, so the time spent handling this key does not count towards the pause.
    lastPressTime = vcl::GetTickCount();
}

void TZELComboBox::Change()
{
    // Both flags are used up here, so one key yields at most one notification and one look-up. The
    // look-up is posted, not called, and runs after the current message has been dealt with.
    if (iFlags.Contains(cfChange))
        TZELEdit::Change();
    iFlags.Exclude(cfChange);
    if (iFlags.Contains(cfLookup)) {
        iFlags.Exclude(cfLookup);
        rtl::PostMessage(Handle(), UM_COMBOLOOKUP);
    }
}

void TZELComboBox::DeferredLookup()
{
    // In a read-only combo SetItemIndex overwrites the look-up text with the whole item. Putting
    // the typed prefix back at the end lets the next key extend it.
    const QString saved = lookupText;
    if (fStyle == csDropDown)
        lookupText = Text();
    // an emptied text completes to nothing (not to the first item)
    if (!lookupText.isEmpty()) {
        const int n = int(lookupText.size());
        // a list built before the items changed is not searched: its rows may run past them
        const bool listCurrent = fPopuplist && fPopuplist->Count() > 0 && fPopuplist->Count() == fItems.Count();
        // The list is searched from its current row round, the items from the prefix found last.
        // Both prefer an equal text to one that only starts with the prefix.
        const int index = listCurrent ? FindInList(true) : FindItem(lookupText);
        if (index >= 0 && index < fItems.Count()) {
            SetItemIndex(index);
            if (fPopuplist && index < fPopuplist->Count())
                fPopuplist->SetItemIndex(index);
            const QString item = fItems.Strings(index);
            // Needed although SetItemIndex came first, as that leaves the text alone for an
            // unchanged index or an open editable combo. For "ap" and "Apple" the caret goes to 2
            // and the remaining 3 characters are selected, so the next typed character replaces
            // them.
            vcl::TControl::SetText(item);
            SetSelStart(n);
            SetSelLength(int(item.size()) - n);
        }
    }
    lookupText = saved;
}

// --- messages

void TZELComboBox::Dispatch(vcl::TMessage &message)
{
    switch (message.Msg) {
    case UM_COMBOLOOKUP:
        DeferredLookup();
        return;
    case vcl::CM_CANCELMODE: {
        TZELEdit::Dispatch(message);
        // The pointer is compared and never followed. Anything but the combo or its list, null
        // included, closes the list.
        const auto *other = reinterpret_cast<const vcl::TControl *>(message.LParam);
        if (other != this && !(fPopuplist && other == fPopuplist.get()))
            CloseList();
        return;
    }
    case vcl::WM_KILLFOCUS:
        TZELEdit::Dispatch(message);
        CloseList();
        return;
    // Covers a move of the combo inside its parent; a move of the parent itself is noticed by the
    // timer.
    case vcl::WM_MOVE:
        TZELEdit::Dispatch(message);
        CloseList();
        return;
    case vcl::WM_TIMER:
        // Timers with another id belong to the edit and are passed on.
        if (message.WParam == kWatchTimer) {
            WatchTick();
            return;
        }
        break;
    default: break;
    }
    TZELEdit::Dispatch(message);
}

void TZELComboBox::ChangeScale(int m, int d, bool isDpiChange)
{
    TZELEdit::ChangeScale(m, d, isDpiChange);
    UpdateDpiMetrics(m, d, isDpiChange);
    // The glyphs are shared by all combos, and the next DrawButton renders them again.
    if (isDpiChange && m != d)
        FreeArrowGlyphs();
}

// --- form files

void RegisterZELComboBoxClasses()
{
    static bool done = false;
    if (done)
        return;
    // Calls after the first return above, so the classes and properties are registered once.
    done = true;
    RegisterKindsOnce();
    RegisterZELEditClasses();
    static constexpr vcl::TIdentMapEntry kStyles[] = {{csDropDown, "csDropDown"}, {csDropDownList, "csDropDownList"}};
    vcl::RegisterEnumIdents<TZELComboStyle>(kStyles);
    using C = TZELComboBox;
    // Items has no setter: its getter hands out the combo's own list, which is edited in place.
    // Text goes through the combo's SetText, so the look-up text follows a loaded value.
    vcl::TPublish<C>("TZELComboBox")
        .Property("DropDownWidth", &C::DropDownWidth, &C::SetDropDownWidth)
        .Property("DropDownCount", &C::DropDownCount, &C::SetDropDownCount)
        .Property("GridLine", &C::GridLine, &C::SetGridLine)
        .Property("GridLineColor", &C::GridLineColor, &C::SetGridLineColor)
        .Property("ItemHeight", &C::ItemHeight, &C::SetItemHeight)
        .Property<rtl::TStrings *>("Items", [](C &c) { return &c.Items(); }, nullptr)
        .Property("ItemIndex", &C::ItemIndex, &C::SetItemIndex)
        .Property("Style", &C::Style, &C::SetStyle)
        .Property("SelectionColor", &C::SelectionColor, &C::SetSelectionColor)
        .Property("SelectionTextColor", &C::SelectionTextColor, &C::SetSelectionTextColor)
        .Property<QString>("Text", [](C &c) { return c.Text(); }, [](C &c, QString v) { c.SetText(v); })
        .Event("OnBeforeDropDown", &C::OnBeforeDropDown)
        .Event("OnCloseUp", &C::OnCloseUp)
        .Event("OnSelect", &C::OnSelect)
        .Property<TNodeClickEvent>("OnDropItem", [](C &c) { return c.OnDropItem; },
                                   [](C &c, TNodeClickEvent e) { c.OnDropItem = std::move(e); });
    vcl::RegisterClass<C>(QStringLiteral("TZELComboBox"));
}
