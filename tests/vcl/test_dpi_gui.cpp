// A form moving between a 96-DPI and a 144-DPI screen (an offscreen configuration with
// two screens) scales once per change, fonts and children included, whether the program
// or the window system moved it.
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WidgetBackend.h"
#include "tests/support/qstring_printer.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

// Read by the test main before the application object exists.
const bool gTwoScreens = [] {
    // The two literals and ZEL_TEST_DATA join into one string at compile time, so that macro must
    // itself be a string literal. The final 1 replaces a value already set in the environment.
    setenv("ZEL_TEST_QPA_PLATFORM", "offscreen:configfile=" ZEL_TEST_DATA "/two_screens.json", 1);
    return true;
}();

using Counting = TCustomControl;

class CountingForm : public TForm {
public:
    using TForm::TForm;
    // Counts messages, not scalings: it goes up before TForm handles the message, and also for a
    // form that keeps its size.
    int dpiChanges = 0;
    void Dispatch(TMessage &m) override
    {
        if (m.Msg == WM_DPICHANGED)
            ++dpiChanges;
        TForm::Dispatch(m);
    }
};

class HalfDpi : public IDpiProvider {
public:
    // 120 differs from both configured densities, so a result based on it can only come from this
    // provider.
    int MonitorDpi(int index) const override { return index == 1 ? 120 : 96; }
};

} // namespace

TEST(Dpi, TheConfiguredScreensGiveTheMonitorsAndTheirDpi)
{
    ASSERT_TRUE(gTwoScreens);
    ASSERT_EQ(Screen().MonitorCount(), 2);
    EXPECT_EQ(Screen().Monitors(0)->PixelsPerInch(), 96);
    EXPECT_EQ(Screen().Monitors(1)->PixelsPerInch(), 144);
    // Bounds takes left, top, width and height: 1600 + 2400 gives the right edge 4000 of the
    // desktop below.
    EXPECT_EQ(Screen().Monitors(1)->BoundsRect(), Bounds(1600, 0, 2400, 1350));
    EXPECT_EQ(Screen().MonitorFromPoint({1700, 10})->MonitorNum(), 1);
    EXPECT_EQ(Screen().DesktopRect(), Rect(0, 0, 4000, 1350));
    EXPECT_EQ(GetSystemMetricsForDpi(SM_CXVSCROLL, 144), 26);
}

TEST(Dpi, AFormMovedToThe144Screen_ScalesOnceAndBack)
{
    auto *form = new CountingForm(&rtl::Application());
    form->SetBorderStyle(bsSizeable);
    form->SetPosition(poDesigned);
    // At 96 DPI the frame takes 16 of the 316 pixels of width, which leaves a client width of 300.
    form->SetBounds(100, 100, 316, 239);
    form->Font().SetHeight(-11);
    auto *child = new Counting(form);
    child->SetBounds(10, 20, 100, 40);
    child->SetParent(form);
    auto *own = new Counting(form);
    own->SetBounds(0, 0, 10, 10);
    // Setting a height here gives this control a font of its own, while the first child keeps
    // following the form's.
    own->Font().SetHeight(-12);
    own->SetParent(form);
    form->Show();
    EXPECT_EQ(form->PixelsPerInch(), 96);
    EXPECT_EQ(form->dpiChanges, 0);
    ASSERT_EQ(form->ClientWidth(), 300);

    // The checks follow without running the event loop, so the whole change must be finished when
    // SetLeft returns.
    form->SetLeft(2000);
    EXPECT_EQ(form->dpiChanges, 1);
    EXPECT_EQ(form->PixelsPerInch(), 144);
    EXPECT_EQ(form->Left(), 2000);
    EXPECT_EQ(form->ClientWidth(), 450);
    EXPECT_EQ(form->ClientHeight(), 300);
    EXPECT_EQ(form->Width(), 450 + MulDiv(16, 144, 96)); // the frame at 144 DPI
    EXPECT_EQ(child->BoundsRect(), Rect(15, 30, 165, 90));
    // -11 * 144 / 96 is -16.5, rounded away from zero. On the way back -17 * 96 / 144 is -11.33,
    // which gives -11 again.
    EXPECT_EQ(form->Font().Height(), -17);
    EXPECT_EQ(child->Font().Height(), -17); // from its parent, not scaled twice
    EXPECT_EQ(own->Font().Height(), -18);
    EXPECT_EQ(child->CurrentPPI(), 144);

    form->SetTop(150); // still on the same screen
    EXPECT_EQ(form->dpiChanges, 1);
    EXPECT_EQ(form->ClientWidth(), 450);

    form->SetLeft(200);
    EXPECT_EQ(form->dpiChanges, 2);
    EXPECT_EQ(form->ClientWidth(), 300);
    EXPECT_EQ(child->BoundsRect(), Rect(10, 20, 110, 60));
    EXPECT_EQ(form->Font().Height(), -11);
    ResetForms();
}

TEST(Dpi, ATestProviderReplacesTheScreensDpiAndAnUnscaledFormStays)
{
    HalfDpi provider;
    Screen().SetDpiProvider(&provider);
    auto *form = new CountingForm(&rtl::Application());
    form->SetPosition(poDesigned);
    form->SetBounds(1700, 100, 316, 239);
    form->Show();
    EXPECT_EQ(form->PixelsPerInch(), 120);
    // 300 * 120 / 96 = 375.
    EXPECT_EQ(form->ClientWidth(), 375);

    auto *fixed = new CountingForm(&rtl::Application());
    fixed->SetScaled(false);
    fixed->SetPosition(poDesigned);
    fixed->SetBounds(1700, 100, 316, 239);
    fixed->Show();
    // An unscaled form still receives the message, but keeps its 96 DPI and its client width.
    EXPECT_EQ(fixed->dpiChanges, 1);
    EXPECT_EQ(fixed->PixelsPerInch(), 96);
    EXPECT_EQ(fixed->ClientWidth(), 300);
    ResetForms();
}

TEST(Dpi, AFormTheWindowSystemMovesToThe144Screen_ReceivesWM_DPICHANGED)
{
    auto *form = new CountingForm(&rtl::Application());
    form->SetPosition(poDesigned);
    form->SetBounds(100, 100, 316, 239);
    form->Show();
    ASSERT_EQ(form->PixelsPerInch(), 96);
    // Qt has a window handle only once the native window exists, so the form is shown first.
    QWindow *window = FrameWidgetOf(form)->windowHandle();
    ASSERT_NE(window, nullptr);

    // This goes past the form's own setters, so the form learns of the move only through events,
    // which qWaitFor processes for up to five seconds.
    window->setPosition(2000, 100); // the user dragged it there
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->dpiChanges >= 1; }, 5000)) << "no WM_DPICHANGED";
    EXPECT_EQ(form->dpiChanges, 1);
    EXPECT_EQ(form->PixelsPerInch(), 144);
    EXPECT_EQ(form->ClientWidth(), 450);
    // Compared with the widget's actual geometry, because the window system may settle on another
    // position than the one requested.
    EXPECT_EQ(form->ClientOrigin().X, FrameWidgetOf(form)->geometry().x());

    window->setPosition(200, 100);
    // The counter runs on from the first move, so the return is seen at 2.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->dpiChanges >= 2; }, 5000)) << "no WM_DPICHANGED";
    EXPECT_EQ(form->dpiChanges, 2);
    EXPECT_EQ(form->PixelsPerInch(), 96);
    EXPECT_EQ(form->ClientWidth(), 300);
    ResetForms();
}
