// On a screen of 120 DPI (an offscreen configuration) with the window system's own DPI:
// fonts made in code and forms take the screen's DPI, not 96.
#include "platform/vcl/Controls.h"
#include "platform/vcl/Font.h"
#include "platform/vcl/Forms.h"
#include "tests/support/FixedDpi.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

// Read by the test main before the application object exists.
const bool gScreen120 = [] {
    setenv("ZEL_TEST_QPA_PLATFORM", "offscreen:configfile=" ZEL_TEST_DATA "/screen_120.json", 1);
    return true;
}();

} // namespace

TEST(ScreenDpi, FontsMadeInCodeTakeTheScreensDpi)
{
    ASSERT_TRUE(gScreen120);
    ASSERT_EQ(Screen().PixelsPerInch(), 120);
    TFont font;
    EXPECT_EQ(font.PixelsPerInch(), 120);
    font.SetSize(9);
    EXPECT_EQ(font.Height(), -15);
    EXPECT_EQ(font.Size(), 9);

    // A test's provider wins while it is set; without it the screen's DPI is back.
    zeltest::FixedDpi dpi144(144);
    Screen().SetDpiProvider(&dpi144);
    EXPECT_EQ(TFont().PixelsPerInch(), 144);
    Screen().SetDpiProvider(nullptr);
    EXPECT_EQ(TFont().PixelsPerInch(), 120);

    auto *form = new TForm(&rtl::Application());
    form->SetPosition(poDesigned);
    form->SetBounds(100, 100, 316, 239);
    form->Show();
    EXPECT_EQ(form->PixelsPerInch(), 120);
    EXPECT_EQ(form->Font().PixelsPerInch(), 120);
    ResetForms();
}
