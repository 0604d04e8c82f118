/*
 * Clicks on shown windows drive a popup menu attached to a list box. A right click on the list
 * opens it, a click on an enabled row runs the item's OnClick and closes it, and a click on the
 * form closes it too. The steps build on each other, with Settle letting events through before the
 * menu's state is read. At the end a second menu is deleted while still attached.
 */
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/WidgetBackend.h"
#include "tests/support/window_system.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

using namespace vcl;

TEST(PopupMenuTest, ARightClickShowsTheMenuAClickRunsAnItemInputElsewhereClosesIt)
{
    auto *form = new TForm();
    form->SetBorderStyle(bsNone);
    form->SetBounds(60, 60, 300, 200);
    auto *list = new TListBox(form);
    list->SetParent(form);
    list->SetBounds(10, 10, 150, 100);
    auto &menu = *new TPopupMenu(form);
    QStringList ran;
    for (const char *caption : {"&Copier", "-", "Caché", "Supprimer"}) {
        auto *item = new TMenuItem(&menu);
        item->SetCaption(QString::fromUtf8(caption));
        item->OnClick = [&ran](TMenuItem *sender) { ran << sender->Caption(); };
        menu.Items()->Add(item);
    }
    menu.Items()->Items(2)->SetVisible(false);
    menu.Items()->Items(3)->SetEnabled(false);
    int popups = 0;
    menu.OnPopup = [&](TPopupMenu *) { ++popups; };
    list->SetPopupMenu(&menu);
    form->Show();
    QWindow *window = FrameWidgetOf(form)->windowHandle();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    // The form has no border, so window coordinates are the form's own: (30, 30) lies in the list,
    // which starts at (10, 10).
    QTest::mouseClick(window, Qt::RightButton, {}, QPoint(30, 30));
    zeltest::Settle();
    ASSERT_TRUE(menu.IsShown());
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(menu.PopupComponent(), list);
    ASSERT_EQ(menu.ShownItems().size(), 3); // the hidden item is not listed
    EXPECT_EQ(menu.ShownItems()[2]->Caption(), QStringLiteral("Supprimer"));

    // the window sits at the mouse
    TWinControl *popup = menu.MenuWindow();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->BoundsRect().TopLeft(), form->ClientToScreen({30, 30}));
    QWidget *popupWidget = FrameWidgetOf(popup);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popupWidget->windowHandle()));
    // Takes the three shown rows, separator included, as equally high. With a client height of 60,
    // row is 20, and the click at 50 falls in the middle of the third, disabled row.
    const int row = popup->ClientHeight() / 3;
    QTest::mouseClick(popupWidget->windowHandle(), Qt::LeftButton, {}, QPoint(20, row * 2 + row / 2));
    zeltest::Settle();
    EXPECT_TRUE(menu.IsShown()); // a disabled item does nothing
    QTest::mouseClick(popupWidget->windowHandle(), Qt::LeftButton, {}, QPoint(20, row / 2));
    zeltest::Settle();
    EXPECT_FALSE(menu.IsShown());
    EXPECT_EQ(ran, QStringList({"&Copier"}));

    menu.Popup(100, 100);
    ASSERT_TRUE(menu.IsShown());
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(250, 150)); // the form: cancel mode
    zeltest::Settle();
    EXPECT_FALSE(menu.IsShown());

    // a menu that goes is forgotten by the control that showed it
    auto *loose = new TPopupMenu();
    list->SetPopupMenu(loose);
    delete loose;
    EXPECT_EQ(list->PopupMenu(), nullptr);
    // With no menu attached any more, this click must not reach for the deleted one.
    QTest::mouseClick(window, Qt::RightButton, {}, QPoint(30, 30));
    ResetForms();
}
