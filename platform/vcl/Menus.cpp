/*
 * Implements a tree of menu items and a popup menu that shows its top-level items as rows of an
 * owner-drawn list box. Popup lets OnPopup adjust the items, copies the visible ones into the
 * window, sizes it and shows it; releasing the mouse on a usable row closes the menu and then
 * clicks the item. The window is created on first use and afterwards only hidden, until its menu
 * is destroyed. A global list of live menus lets ClosePopupMenus dismiss the shown ones.
 */
#include "platform/vcl/Menus.h"

#include "platform/vcl/Canvas.h"
#include "platform/vcl/StdCtrls.h"

namespace vcl {

TMenuItem::TMenuItem(rtl::TComponent *owner) : rtl::TComponent(owner) {}

// Unlinks in both directions so that neither the parent nor the children keep a pointer to this
// item. The children are detached here, not deleted.
TMenuItem::~TMenuItem()
{
    if (fParent)
        fParent->fItems.removeOne(this);
    for (TMenuItem *child : fItems)
        child->fParent = nullptr;
}

void TMenuItem::Add(TMenuItem *item)
{
    if (!item || item == this)
        return;
    // Must come before fParent is set, because Remove resets it to null. Adding an item again to
    // its own parent moves it to the end.
    if (item->fParent)
        item->fParent->Remove(item);
    item->fParent = this;
    fItems << item;
}

void TMenuItem::Remove(TMenuItem *item)
{
    if (item && fItems.removeOne(item))
        item->fParent = nullptr;
}

void TMenuItem::Click()
{
    if (fEnabled && OnClick)
        OnClick(this);
}

// The shown menu: a list of the items in a popup window.
class TPopupMenuWindow : public TCustomListBox {
public:
    explicit TPopupMenuWindow(TPopupMenu *menu) : fMenu(menu)
    {
        SetTabStop(false);
        SetVisible(false);
        SetBorderStyle(bsNoBorder);
        SetColor(clMenu);
    }
    bool CanFocus() const override { return false; }
    // Row i of the list box is entry i here, so both are filled from the same loop in Popup. The
    // items are not owned.
    QList<TMenuItem *> items;

protected:
    void CreateParams(TCreateParams &params) override
    {
        // The base fills in the parameters first; both style words are then replaced outright, so
        // none of its style bits remain.
        TCustomListBox::CreateParams(params);
        params.Style = WS_POPUP | WS_BORDER;
        params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    }
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override
    {
        // Calls TCustomControl directly, passing over the list box's own press handling;
        // highlighting is done in MouseMove and choosing in MouseUp.
        TCustomControl::MouseDown(button, shift, x, y);
    }
    void MouseMove(TShiftState shift, int x, int y) override
    {
        const int i = ItemAtPos({x, y});
        // Over a separator the previous highlight stays. Disabled items can be highlighted, though
        // MouseUp won't choose them.
        if (i >= 0 && !items[i]->IsLine())
            SetItemIndex(i);
        TCustomListBox::MouseMove(shift, x, y);
    }
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override
    {
        TCustomListBox::MouseUp(button, shift, x, y);
        const int i = ItemAtPos({x, y});
        if (i < 0 || items[i]->IsLine() || !items[i]->Enabled())
            return;
        // Fetched before closing, and closed before the click, so the handler runs with the menu
        // hidden and may call Popup again, which refills `items`.
        TMenuItem *chosen = items[i];
        fMenu->CloseMenu();
        chosen->Click();
    }
    void DrawItem(int index, const TRect &rect, TOwnerDrawState state) override
    {
        TCanvas &c = Canvas();
        // value() gives null for an index out of range, so a row without an item draws nothing.
        TMenuItem *item = items.value(index);
        if (!item)
            return;
        if (item->IsLine()) {
            c.Brush().SetColor(Color());
            c.FillRect(rect);
            c.Brush().SetColor(clBtnShadow);
            // A line one pixel high across the middle: a row from 22 to 44 gets it at 33.
            c.FillRect(Rect(rect.Left + 2, (rect.Top + rect.Bottom) / 2, rect.Right - 2, (rect.Top + rect.Bottom) / 2 + 1));
            return;
        }
        c.FillRect(rect);
        if (!item->Enabled())
            c.Font().SetColor(clGrayText);
        TRect text = rect;
        // Leaves a column for the check mark: 20 pixels at 96 DPI, 30 at 144.
        text.Left += MulDiv(20, CurrentPPI(), 96);
        c.Brush().SetStyle(bsClear);
        c.TextRect(text, item->Caption(), DT_SINGLELINE | DT_VCENTER);
        if (item->Checked())
            c.TextOut(rect.Left + 4, rect.Top, QStringLiteral("✓"));
        (void)state;
    }
    void Dispatch(TMessage &message) override
    {
        if (message.Msg == WM_CANCELMODE)
            fMenu->CloseMenu();
        TCustomListBox::Dispatch(message);
    }

private:
    // Stays valid for the window's whole life, since the menu deletes the window in its
    // destructor.
    TPopupMenu *fMenu;
};

namespace {

QList<TPopupMenu *> gMenus;

} // namespace

TPopupMenu::TPopupMenu(rtl::TComponent *owner) : rtl::TComponent(owner)
{
    gMenus << this;
}

TPopupMenu::~TPopupMenu()
{
    gMenus.removeOne(this);
    // fWindow is cleared before the delete starts, so a call back into the menu during destruction
    // finds no window.
    delete std::exchange(fWindow, nullptr);
}

void ClosePopupMenus(const TControl *sender)
{
    // Walks a copy, so a menu registered or removed while another closes doesn't disturb the loop.
    // A sender that is a menu's own window keeps that menu open; a null sender closes every shown
    // one.
    for (TPopupMenu *menu : QList<TPopupMenu *>(gMenus))
        if (menu->IsShown() && sender != menu->fWindow)
            menu->CloseMenu();
}

QList<TMenuItem *> TPopupMenu::ShownItems() const
{
    // The window keeps its last items while hidden, hence the visibility test.
    return fWindow && fWindow->Visible() ? fWindow->items : QList<TMenuItem *>();
}

TWinControl *TPopupMenu::MenuWindow() const
{
    return fWindow;
}

bool TPopupMenu::IsShown() const
{
    return fWindow && fWindow->Visible();
}

void TPopupMenu::Popup(int x, int y)
{
    // Runs before the items are read, so the handler can still change captions and visibility.
    if (OnPopup)
        OnPopup(this);
    if (!fWindow)
        fWindow = new TPopupMenuWindow(this);
    fWindow->items.clear();
    QStringList captions;
    for (int i = 0; i < fItems.Count(); ++i)
        if (fItems.Items(i)->Visible()) {
            fWindow->items << fItems.Items(i);
            captions << QString(fItems.Items(i)->Caption()).remove(u'&');
        }
    if (fWindow->items.isEmpty())
        return;
    fWindow->Items()->Clear();
    fWindow->Items()->AddStrings(captions);
    // No row is highlighted until the mouse moves over one.
    fWindow->SetItemIndex(-1);
    fWindow->SetStyle(lbOwnerDrawFixed);
    fWindow->SetItemHeight(MulDiv(22, fWindow->CurrentPPI(), 96));
    int width = MulDiv(120, fWindow->CurrentPPI(), 96);
    // The font has to be set before TextWidth measures with it.
    fWindow->Canvas().SetFont(fWindow->Font());
    // At 96 DPI a 100 pixel caption gives a width of 140, while a 60 pixel one gives 100 and the
    // minimum of 120 stands.
    for (const QString &c : captions)
        width = std::max(width, fWindow->Canvas().TextWidth(c) + MulDiv(40, fWindow->CurrentPPI(), 96));
    fWindow->SetBounds(x, y, width, int(captions.size()) * fWindow->ItemHeight() + 2);
    fWindow->SetVisible(true);
}

void TPopupMenu::CloseMenu()
{
    if (fWindow)
        fWindow->SetVisible(false);
}

} // namespace vcl
