// A form with an open combo list, as a person sees it, at 96 and at 144 DPI: the list
// hangs under its combo with the current row in the selection colour and a shadow below
// and right of it; a plain edit, a styled edit and a combo showing text of one size. On
// the X server the whole screen is taken; offscreen the form, the shadow and the list are
// put together where they stand. ZEL_SAVE_PNG names a folder to save the pictures in
// (combobox-open-96.png, combobox-open-144.png, edits-96.png, edits-144.png).
#include "richcontrols/Didar.ZELComboBox.h"

#include "controls/Didar.ZELStyleManager.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WidgetBackend.h"
#include "richcontrols/Didar.Utils.h"
#include "tests/controls/controls_support.h"
#include "tests/support/window_system.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <gtest/gtest.h>
#include <cstdlib>
#include <optional>

using namespace vcl;

namespace {

QImage WhatTheScreenShows(const QList<TWinControl *> &windows)
{
    if (zeltest::OnWindowSystem())
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    QImage img(QGuiApplication::primaryScreen()->geometry().size(), QImage::Format_RGB32);
    img.fill(QColor(0x40, 0x40, 0x40));
    QPainter p(&img);
    for (TWinControl *window : windows) {
        QWidget *frame = FrameWidgetOf(window);
        p.drawPixmap(frame->geometry().topLeft(), frame->grab());
    }
    return img;
}

// The screen at the test's DPI, and the style manager made at it.
class ComboScreenTest : public controlstest::FormFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        screen.emplace(GetParam());
        InitialiserStyleManager();
        RegisterZELComboBoxClasses();
    }
    void TearDown() override
    {
        delete form;
        form = nullptr;
        controlstest::Pump();
        ResetDpiMetrics();
        FinaliserStyleManager();
        screen.reset();
    }
    std::optional<zeltest::ScreenAtDpi> screen;
};

} // namespace

TEST_P(ComboScreenTest, AnOpenListHangsUnderItsComboWithItsChoiceAndShadow)
{
    const int dpi = GetParam();
    form->SetBounds(120, 100, 420, 300);
    auto *label = Place<TZELEdit>(20, 20, 240, 30);
    label->SetText(QStringLiteral("Cabinet Martin & Associés"));
    auto *combo = Place<TZELComboBox>(20, 70, 240, 30);
    combo->SetStyle(::csDropDownList);
    for (const char *item : {"Balance générale", "Balance auxiliaire clients", "Balance auxiliaire fournisseurs",
                             "Grand livre", "Journal des écritures", "Fichier des écritures comptables (FEC)",
                             "Bilan", "Compte de résultat", "Annexe", "Liasse fiscale"})
        combo->Items().Add(QString::fromUtf8(item));
    combo->SetItemIndex(3);
    auto *below = Place<TZELEdit>(20, 120, 240, 30);
    below->SetText(QStringLiteral("31/12/2025"));
    controlstest::ShowActive(form);
    combo->SetFocus();
    combo->Perform(WM_KEYDOWN, VK_F4, 0);
    controlstest::Pump();
    TZELPopuplist *list = combo->Popuplist();
    ASSERT_TRUE(combo->PopupVisible());
    ASSERT_NE(list->ShadowWindow(), nullptr);
    zeltest::Settle();

    const QImage shown = WhatTheScreenShows({form, list->ShadowWindow(), list});
    if (const char *dir = std::getenv("ZEL_SAVE_PNG"))
        shown.copy(QRect(QPoint(form->Left() - 20, form->Top() - 20), QSize(form->Width() + 40, form->Height() + 260)))
            .save(QString::fromLocal8Bit(dir) + QStringLiteral("/combobox-open-%1.png").arg(dpi));

    // The list starts on the combo's bottom border, its rows as tall as the DPI asks.
    const TPoint comboOnScreen = form->ClientToScreen({combo->Left(), combo->Top()});
    EXPECT_EQ(list->Top(), comboOnScreen.Y + combo->Height() - 1 + list->ShadowInset());
    EXPECT_GE(list->ItemAt(0)->Height(), combo->ClientHeight() + 4);
    // The current row in the selection colour.
    TRect row;
    ASSERT_TRUE(list->GetRowRect(3, row));
    const TPoint rowOnScreen = list->ClientToScreen({row.Right - ScaleToDpi(6), row.Top + row.Height() / 2});
    EXPECT_TRUE(controlstest::Near(shown.pixel(rowOnScreen.X, rowOnScreen.Y), controlstest::Px(combo->SelectionColor()), 24))
        << std::hex << shown.pixel(rowOnScreen.X, rowOnScreen.Y);
    // Text in the row after it, dark on the list's colour.
    ASSERT_TRUE(list->GetRowRect(4, row));
    const TPoint first = list->ClientToScreen({row.Left, row.Top});
    int ink = 0;
    for (int y = first.Y; y < first.Y + row.Height(); ++y)
        for (int x = first.X; x < first.X + row.Width(); ++x)
            ink += qGray(shown.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_GT(ink, 20);
    // Below the list, over the white form, the shadow darkens; far right of it nothing does.
    const TRect outer = list->ShadowWindow()->BoundsRect();
    const QRgb shade = shown.pixel(outer.Left + outer.Width() / 2, outer.Bottom - ScaleToDpi(3));
    EXPECT_LT(qGray(shade), 250) << std::hex << shade;
    EXPECT_EQ(shown.pixel(outer.Right + 20, outer.Top + 20), qRgb(255, 255, 255));
    // The combo shows its choice in its frame.
    const TPoint textOnScreen = form->ClientToScreen({combo->Left(), combo->Top()});
    int comboInk = 0;
    for (int y = textOnScreen.Y + 4; y < textOnScreen.Y + combo->Height() - 4; ++y)
        for (int x = textOnScreen.X + 4; x < textOnScreen.X + combo->Width() / 2; ++x)
            comboInk += qGray(shown.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_GT(comboInk, 20) << "the combo's text";
    combo->CloseList();
}

namespace {

// The height of the dark ink in `r` of the picture (0 for none).
int InkHeight(const QImage &shown, const QRect &r)
{
    int top = -1, bottom = -1;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(shown.pixel(x, y)) < 128) {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
    return top < 0 ? 0 : bottom - top + 1;
}

} // namespace

// The styled edit and the combo show their text as large as a plain edit in the same
// face and size does: the form's scaling grows them once.
TEST_P(ComboScreenTest, StyledTextIsAsLargeAsAPlainEditsAtEachDpi)
{
    const int dpi = GetParam();
    form->SetBounds(120, 100, 420, 200);
    auto *plain = Place<TEdit>(20, 20, 240, 30);
    plain->Font().Assign(CurrentStyleManager()->Font());
    plain->Font().SetPixelsPerInch(form->CurrentPPI());
    plain->Font().SetSize(CurrentStyleManager()->Font().Size());
    auto *styled = Place<TZELEdit>(20, 60, 240, 30);
    auto *combo = Place<TZELComboBox>(20, 100, 240, 30);
    combo->SetStyle(::csDropDownList);
    combo->Items().Add(QStringLiteral("Hygiène"));
    combo->SetItemIndex(0);
    for (TCustomEdit *e : {static_cast<TCustomEdit *>(plain), static_cast<TCustomEdit *>(styled)})
        e->SetText(QStringLiteral("Hygiène"));
    // the focus, its caret and its selection stay away from the measured text
    auto *focus = Place<TEdit>(20, 140, 240, 30);
    controlstest::ShowActive(form);
    focus->SetFocus();
    zeltest::Settle();
    ASSERT_EQ(form->CurrentPPI(), dpi);

    const QImage shown = WhatTheScreenShows({form});
    if (const char *dir = std::getenv("ZEL_SAVE_PNG"))
        shown.copy(QRect(QPoint(form->Left() - 20, form->Top() - 20), QSize(form->Width() + 40, form->Height() + 40)))
            .save(QString::fromLocal8Bit(dir) + QStringLiteral("/edits-%1.png").arg(dpi));
    EXPECT_EQ(styled->Font().Height(), plain->Font().Height());
    EXPECT_EQ(combo->Font().Height(), plain->Font().Height());
    const auto inkOf = [&](TControl *c) {
        const TPoint at = form->ClientToScreen({c->Left(), c->Top()});
        return InkHeight(shown, QRect(at.X + 2, at.Y + 2, c->Width() / 2, c->Height() - 4));
    };
    const int plainInk = inkOf(plain);
    EXPECT_GT(plainInk, MulDiv(8, dpi, 96));
    EXPECT_NEAR(inkOf(styled), plainInk, 1);
    EXPECT_NEAR(inkOf(combo), plainInk, 1);
}

INSTANTIATE_TEST_SUITE_P(Dpi, ComboScreenTest, ::testing::Values(96, 144));
