#pragma once
// Menu items and the pop-up menu that a control shows on a right click (its PopupMenu,
// when AutoPopup): a list of the visible items in a popup window at the mouse, closed by a
// click on an item (which runs it), Escape, or input elsewhere.
#include "platform/rtl/Component.h"
#include "platform/vcl/Geometry.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace vcl {

class TControl;
class TWinControl;
class TPopupMenuWindow;

class TMenuItem : public rtl::TComponent {
public:
    explicit TMenuItem(rtl::TComponent *owner = nullptr);
    ~TMenuItem() override;
    QString Caption() const { return fCaption; }
    void SetCaption(const QString &v) { fCaption = v; }
    bool Enabled() const { return fEnabled; }
    void SetEnabled(bool v) { fEnabled = v; }
    bool Visible() const { return fVisible; }
    void SetVisible(bool v) { fVisible = v; }
    bool Checked() const { return fChecked; }
    void SetChecked(bool v) { fChecked = v; }
    // A caption of "-" makes a separator.
    bool IsLine() const { return fCaption == QStringLiteral("-"); }
    int Count() const { return int(fItems.size()); }
    TMenuItem *Items(int index) const { return fItems.at(index); }
    // Takes `item` as the last child (it stays owned by its owner).
    void Add(TMenuItem *item);
    void Remove(TMenuItem *item);
    TMenuItem *Parent() const { return fParent; }
    // Runs OnClick when enabled.
    virtual void Click();
    std::function<void(TMenuItem *sender)> OnClick;

private:
    QString fCaption;
    bool fEnabled = true;
    bool fVisible = true;
    bool fChecked = false;
    QList<TMenuItem *> fItems;
    TMenuItem *fParent = nullptr;
};

class TPopupMenu : public rtl::TComponent {
public:
    explicit TPopupMenu(rtl::TComponent *owner = nullptr);
    ~TPopupMenu() override;
    TMenuItem *Items() { return &fItems; }
    bool AutoPopup() const { return fAutoPopup; }
    void SetAutoPopup(bool v) { fAutoPopup = v; }
    // The control that showed the menu last.
    TControl *PopupComponent() const { return fPopupComponent; }
    void SetPopupComponent(TControl *c) { fPopupComponent = c; }
    // Shows the menu with its top-left corner at a screen point; OnPopup runs first.
    virtual void Popup(int x, int y);
    // Whether the menu's window shows now.
    bool IsShown() const;
    void CloseMenu();
    // The menu's window once it was shown, else null.
    TWinControl *MenuWindow() const;
    // The items that the shown menu lists (visible ones, in order).
    QList<TMenuItem *> ShownItems() const;
    std::function<void(TPopupMenu *sender)> OnPopup;

private:
    friend class TPopupMenuWindow;
    friend void ClosePopupMenus(const TControl *sender);
    TMenuItem fItems;
    bool fAutoPopup = true;
    TControl *fPopupComponent = nullptr;
    TPopupMenuWindow *fWindow = nullptr;
};

// A button went down on `sender`: a shown pop-up menu other than the one holding it closes.
void ClosePopupMenus(const TControl *sender);

} // namespace vcl
