// Key-state, mouse, window and value helpers of the control library.
#include "richcontrols/Didar.Utils.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Keyboard.h"
#include "platform/vcl/WindowSystem.h"
#include "tests/support/FixedDpi.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The tests write the keyboard state that the helpers read, so it is cleared before and after each
// one. A key left down would change the shift state seen by a later test.
struct KeyStateFixture : ::testing::Test {
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear()
    {
        // One byte per virtual key code, all zero: no key down and none toggled.
        vcl::BYTE none[256] = {};
        vcl::SetKeyboardState(none);
    }
    // Replaces the whole state, so keys of an earlier call are released. The default 0x80 is the
    // bit for a key held down, while 0x01 means toggled.
    static void Down(std::initializer_list<int> keys, vcl::BYTE value = 0x80)
    {
        vcl::BYTE state[256] = {};
        for (int k : keys)
            state[k] = value;
        vcl::SetKeyboardState(state);
    }
};

// Records the mouse moves it is sent.
class MoveRecorder : public vcl::TCustomControl {
public:
    using vcl::TCustomControl::TCustomControl;
    // Copies of the messages in order of arrival, taken before the base class handles them.
    std::vector<rtl::TMessage> moves;
    void WndProc(rtl::TMessage &m) override
    {
        if (m.Msg == vcl::WM_MOUSEMOVE)
            moves.push_back(m);
        vcl::TCustomControl::WndProc(m);
    }
};

} // namespace

TEST_F(KeyStateFixture, ShiftStateFromTheKeyboardStateAndBackToMouseKeys)
{
    // `shift` serves twice, as the expected result of reading the keyboard and as the input for
    // the conversion to mouse keys. The last case checks that several keys combine and that Alt
    // drops out of the mix.
    struct Case {
        std::initializer_list<int> keys;
        vcl::TShiftState shift;
        std::uint16_t mouseKeys;
    } cases[] = {
        {{}, {}, 0},
        {{vcl::VK_SHIFT}, vcl::ssShift, vcl::MK_SHIFT},
        {{vcl::VK_CONTROL}, vcl::ssCtrl, vcl::MK_CONTROL},
        {{vcl::VK_MENU}, {}, 0}, // Alt is never reported
        {{vcl::VK_LBUTTON}, vcl::ssLeft, vcl::MK_LBUTTON},
        {{vcl::VK_RBUTTON}, vcl::ssRight, vcl::MK_RBUTTON},
        {{vcl::VK_MBUTTON}, vcl::ssMiddle, vcl::MK_MBUTTON},
        {{vcl::VK_SHIFT, vcl::VK_CONTROL, vcl::VK_LBUTTON, vcl::VK_MENU}, vcl::ssShift | vcl::ssCtrl | vcl::ssLeft,
         vcl::MK_SHIFT | vcl::MK_CONTROL | vcl::MK_LBUTTON},
    };
    for (const Case &c : cases) {
        Down(c.keys);
        EXPECT_EQ(KeyboardShiftState(), c.shift) << int(c.shift.toInt());
        EXPECT_EQ(ShiftStateToMouseKeys(c.shift), c.mouseKeys) << int(c.shift.toInt());
    }
    Down({vcl::VK_SHIFT, vcl::VK_CONTROL}, 0x01); // toggled, not down
    // Only the high bit counts, so a toggled key that is not held gives an empty shift state.
    EXPECT_EQ(KeyboardShiftState(), vcl::TShiftState());
}

TEST_F(KeyStateFixture, SendMouseMovePacksTheCursorsClientPositionAndTheMouseKeys)
{
    vcl::TForm form;
    form.SetBorderStyle(vcl::bsNone);
    form.SetBounds(100, 50, 200, 150);
    auto *target = new MoveRecorder(&form);
    target->SetParent(&form);
    target->SetBounds(10, 20, 100, 80);
    // Taken from the control itself, so the expected client coordinates do not depend on where the
    // form ends up on the screen.
    const vcl::TPoint origin = target->ClientToScreen(vcl::Point(0, 0));
    // 300 lies far below the control, which is 80 high. The position must be passed on as it is
    // and not limited to the client area.
    vcl::SetLastInput(vcl::Point(origin.X + 7, origin.Y + 300));
    Down({vcl::VK_SHIFT, vcl::VK_LBUTTON});
    SendMouseMove(target->Handle());
    // Checked without running the event loop, so the message has to be delivered before
    // SendMouseMove returns.
    ASSERT_EQ(target->moves.size(), 1u);
    EXPECT_EQ(target->moves[0].WParam, vcl::WPARAM(vcl::MK_SHIFT | vcl::MK_LBUTTON));
    // x sits in the low word and y in the high word: 300 is 0x012C, so the value is 0x012C0007.
    EXPECT_EQ(target->moves[0].LParam, vcl::LPARAM((300 << 16) | 7));
    vcl::SetLastInput(vcl::Point(origin.X - 3, origin.Y - 2)); // left of and above the control
    SendMouseMove(target->Handle());
    ASSERT_EQ(target->moves.size(), 2u);
    // Each coordinate must be cut to 16 bits before packing: -3 gives 0xFFFD and -2 gives 0xFFFE.
    // A sign-extended x would fill the high word with ones and destroy y.
    EXPECT_EQ(std::uint32_t(target->moves[1].LParam), (0xFFFEu << 16) | 0xFFFDu);
    SendMouseMove(0); // no window: nothing to send to
}

TEST(WindowHelpersTest, ScrollBoxParentsScrollBarsAndClientSize)
{
    vcl::TForm form;
    form.SetBounds(0, 0, 300, 200);
    auto *box = new vcl::TScrollBox(&form);
    box->SetParent(&form);
    auto *inner = new vcl::TPanel(&form);
    inner->SetParent(box);
    auto *outer = new vcl::TPanel(&form);
    outer->SetParent(&form);
    EXPECT_TRUE(IsInScrollBox(inner));
    // The search begins with the control itself, so a scroll box counts as being in one. Null
    // answers false.
    EXPECT_TRUE(IsInScrollBox(box));
    EXPECT_FALSE(IsInScrollBox(outer));
    EXPECT_FALSE(IsInScrollBox(nullptr));

    const vcl::HWND wnd = outer->Handle();
    EXPECT_FALSE(HasScrollBar(wnd, true));
    // Only the style bit is set and no scroll bar is created, which shows that HasScrollBar
    // answers from the window style. Its second argument selects the vertical bar when true.
    vcl::SetWindowLong(wnd, vcl::GWL_STYLE, vcl::GetWindowLong(wnd, vcl::GWL_STYLE) | vcl::WS_VSCROLL);
    EXPECT_TRUE(HasScrollBar(wnd, true));
    EXPECT_FALSE(HasScrollBar(wnd, false));
    EXPECT_FALSE(HasScrollBar(0, true)) << "no window";

    // The sizeable border comes first, so that SetClientSize has a frame to add to the requested
    // 220 x 130.
    form.SetBorderStyle(vcl::bsSizeable);
    SetClientSize(&form, 220, 130);
    EXPECT_EQ(form.ClientWidth(), 220);
    EXPECT_EQ(form.ClientHeight(), 130);
    EXPECT_GT(form.Width(), 220) << "the frame is added";
}

TEST(WindowHelpersTest, MainFormWorkAreaIsTheWorkAreaOfTheMainFormsMonitor)
{
    vcl::TScreen &screen = vcl::Screen();
    // The fallback to the screen's work area can be checked only while no main form is set, and
    // another test in the process may have left one.
    if (!vcl::MainForm()) {
        EXPECT_EQ(MainFormWorkArea(), screen.WorkAreaRect());
    }
    vcl::TForm form;
    form.SetBounds(10, 10, 100, 100);
    rtl::Application().SetMainForm(&form);
    const vcl::TMonitor *monitor = screen.MonitorFromRect(form.BoundsRect());
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(MainFormWorkArea(), monitor->WorkareaRect());
    // The form lives on the stack, so the application must let go of it before the scope ends.
    rtl::Application().SetMainForm(nullptr);
}

TEST(ValueHelpersTest, WrapIndexStylesRectsAndColours)
{
    // Both bounds belong to the range, and overshoot is carried on from the other end: in 1 to 12,
    // 12 + 3 = 15 is three past the end and gives 3, not 1. In 0 to 5, 0 - 1 gives 5.
    struct Wrap {
        int value, delta, low, high, expected;
    } wraps[] = {{3, 1, 0, 5, 4}, {5, 1, 0, 5, 0}, {0, -1, 0, 5, 5}, {1, -1, 1, 12, 12},
                 {12, 1, 1, 12, 1}, {12, 3, 1, 12, 3}, {0, 0, 0, 0, 0}};
    for (const Wrap &w : wraps)
        EXPECT_EQ(WrapIndex(w.value, w.delta, w.low, w.high), w.expected) << w.value << "+" << w.delta;

    // Four styles take four bits, so 0 to 15 covers each combination once.
    for (int bits = 0; bits < 16; ++bits)
        EXPECT_EQ(FontStylesToBits(BitsToFontStyles(bits)), bits);
    // Bold is bit 0 and strike-out bit 3: 1 + 8 = 9.
    EXPECT_EQ(FontStylesToBits(vcl::fsBold | vcl::fsStrikeOut), 9);
    // Bits above the fourth are ignored: 0x1F reads like 0x0F, and 0x30 holds no known style at
    // all.
    EXPECT_EQ(BitsToFontStyles(0x1F), vcl::fsBold | vcl::fsItalic | vcl::fsUnderline | vcl::fsStrikeOut);
    EXPECT_EQ(BitsToFontStyles(0x30), vcl::TFontStyles());

    // The enum is local to the test, so the helpers have to work with a type they were not written
    // for. Only the default value gives way to the fallback.
    enum Align { alDefault, alLeft, alRight };
    EXPECT_EQ(HorzAlignOr(alDefault, alRight), alRight);
    EXPECT_EQ(HorzAlignOr(alLeft, alRight), alLeft);
    EXPECT_EQ(VertAlignOr(alDefault, alLeft), alLeft);

    EXPECT_EQ(TRectHelper::UnionWith({}, vcl::Rect(1, 2, 3, 4)), vcl::Rect(1, 2, 3, 4));
    // Plain minimum and maximum would give (1, 2, 5, 9) here, since the empty rectangle has a
    // height. It must not stretch the result.
    EXPECT_EQ(TRectHelper::UnionWith(vcl::Rect(5, 5, 5, 9), vcl::Rect(1, 2, 3, 4)), vcl::Rect(1, 2, 3, 4))
        << "a rectangle without area counts as empty";
    EXPECT_EQ(TRectHelper::UnionWith(vcl::Rect(0, 0, 2, 2), vcl::Rect(5, 5, 6, 8)), vcl::Rect(0, 0, 6, 8));
    // Each side moves by the full amount, and a negative value shrinks: x goes from 5..10 to
    // 3..12, y from 5..10 to 6..9.
    EXPECT_EQ(TRectHelper::Inflated(vcl::Rect(5, 5, 10, 10), 2, -1), vcl::Rect(3, 6, 12, 9));

    EXPECT_EQ(TColorHelper::OrDefault(vcl::clDefault, vcl::clRed), vcl::clRed);
    // clNone is a choice of its own and is kept. Only clDefault asks for the fallback.
    EXPECT_EQ(TColorHelper::OrDefault(vcl::clNone, vcl::clRed), vcl::clNone);
    // Each channel is scaled by itself: 0x80, 0x40 and 0x20 become 0x40, 0x20 and 0x10.
    EXPECT_EQ(TColorHelper::Percent(vcl::TColor(0x804020), 50), vcl::TColor(0x402010));

    // The VCL's reading: "#RRGGBB" is a web colour, so "#0000FF" is blue ($FF0000 in BGR).
    struct ColourCase {
        const char *text;
        vcl::TColor expected;
    } colours[] = {{"clRed", vcl::clRed}, {"#0000FF", vcl::TColor(0xFF0000)}, {"#F00", vcl::TColor(0x0000FF)},
                   {"$00123456", vcl::TColor(0x123456)}, {"255", vcl::TColor(255)}, {"pas une couleur", vcl::clGray},
                   {"", vcl::clGray}};
    // "#F00" doubles each digit and is read as red first, giving 0x0000FF. "$" and plain decimal
    // numbers are taken directly as the colour value, without swapping. Text that is no colour,
    // the empty one included, gives the fallback.
    for (const ColourCase &c : colours)
        EXPECT_EQ(StringToColorDef(QString::fromUtf8(c.text), vcl::clGray), c.expected) << c.text;
}

TEST(ValueHelpersTest, FontsMadeAndMeasured)
{
    const auto font = NewFont(QStringLiteral("DejaVu Sans"), 10, vcl::fsBold);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->Name(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(font->Size(), 10);
    EXPECT_EQ(font->Style(), vcl::TFontStyles(vcl::fsBold));
    const int h10 = FontPixelHeight(*font);
    // The same font object is resized, so the second measurement must follow the change.
    font->SetSize(20);
    const int h20 = FontPixelHeight(*font);
    EXPECT_GE(h10, 13) << "a 10-point font has at least its 13-pixel em";
    // Double the size should give double the height. Two pixels either way allow for the rounding
    // of both measurements.
    EXPECT_GE(h20, 2 * h10 - 2);
    EXPECT_LE(h20, 2 * h10 + 2);
}

TEST(DpiStartUpTest, StartUpBringsTheStateToTheScreensDpi)
{
    ResetDpiMetrics();
    zeltest::FixedDpi dpi144(144);
    // The former provider is kept so that it can be put back before dpi144, a local object, is
    // destroyed.
    vcl::IDpiProvider *former = vcl::Screen().SetDpiProvider(&dpi144);
    InitialiserDpiMetrics();
    EXPECT_EQ(CurrentDpi(), 144);
    // 20 at 96 DPI, times 1.5.
    EXPECT_EQ(GlyphSize, 30);
    EXPECT_EQ(ScrollBarWidth, 26) << "17 at 144 DPI: 25.5, rounded half away from zero";
    InitialiserDpiMetrics(); // a second start-up call is the same change
    EXPECT_EQ(GlyphSize, 30);
    vcl::Screen().SetDpiProvider(former);
    ResetDpiMetrics();
}
