/*
 * Drives a toggle switch through code, keys, mouse and timer ticks, then checks its state, its
 * notifications and its pixels. ToggleSwitchTest gives a test a form and two counters, and
 * Switch() places a control wired to them. Animation is followed either by setting FakeClock and
 * then sending Tick(), or on the real clock while Qt's event loop runs. A change made before the
 * window exists moves the knob at once and is not reported, so tests that count changes or watch
 * movement create the window first. Paint tests read form coordinates from Shot(), hence the
 * recurring offset of 10.
 */
#include "controls/Didar.Utils.h"
#include "controls/Didar.ZELStyleManager.h"
#include "controls/Didar.ZELToggleSwitch.h"
#include "tests/controls/controls_support.h"

#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

using namespace vcl;
using namespace controlstest;

namespace {

// A clock the test moves by hand.
class FakeClock {
public:
    explicit FakeClock(DWORD start) : fNow(start)
    {
        // The lambda reads fNow through this, so the clock must stay at one address while
        // installed. The source it replaces is kept for the destructor, which puts it back even
        // when an ASSERT leaves the test early.
        fFormer = SetTickCountSource([this] { return fNow; });
    }
    ~FakeClock() { SetTickCountSource(fFormer); }
    void Set(DWORD now) { fNow = now; }

private:
    DWORD fNow;
    TTickSource fFormer;
};

class ToggleSwitchTest : public FormFixture {
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        form->SetBounds(40, 40, 300, 200);
    }
    void TearDown() override
    {
        FormFixture::TearDown();
        ResetForms();
        // The DPI ratio is read through a free function, not from the form, so the 1.5 reached in
        // the monitor test has to be reset here or later tests could measure a scaled switch.
        ResetDpiMetrics();
    }
    // The control is 150 x 24 and its default track 36 x 20, which leaves 2 pixels above and below
    // the track. The font is fixed because the caption's width decides where clicks and hovering
    // count. Switches placed in one test share the same two counters.
    TZELToggleSwitch *Switch(int left = 10, int top = 10, const QString &caption = {})
    {
        auto *s = Place<TZELToggleSwitch>(left, top, 150, 24);
        s->Font().SetName(QStringLiteral("DejaVu Sans"));
        s->Font().SetHeight(-12);
        s->SetCaption(caption);
        s->OnChange = [this](TControl *) { ++changes; };
        s->OnClick = [this](TControl *) { ++clicks; };
        return s;
    }
    // One tick of the animation's window timer.
    static void Tick(TZELToggleSwitch *s) { s->Perform(WM_TIMER, TZELToggleSwitch::kAnimationTimer); }
    int changes = 0;
    int clicks = 0;
};

} // namespace

TEST_F(ToggleSwitchTest, ANewSwitchTakesTheCurrentStyle)
{
    TZELDefaultToggleSwitchStyle &style = *CurrentStyleManager()->ToggleSwitch();
    // Despite its name this is a freshly built style, the reference for default values. The copy
    // that restores the shared style is kept.
    const TZELDefaultToggleSwitchStyle saved(nullptr);
    TZELDefaultToggleSwitchStyle kept(nullptr);
    kept.Assign(&style);
    style.SetSwitchHeight(26);
    style.SetKnobColor(clRed);
    style.SetSpacing(5);
    auto *s = new TZELToggleSwitch(form);
    // The shared style goes back before the first check, so a failed check cannot leak it into
    // other tests. It also proves that the switch holds its own values: SwitchHeight stays 26
    // although the manager's style has changed back.
    style.Assign(&kept);
    EXPECT_EQ(s->Width(), 100);
    EXPECT_EQ(s->Height(), 30); // SwitchHeight + 4
    EXPECT_EQ(s->SwitchHeight(), 26);
    EXPECT_EQ(s->KnobColor(), clRed);
    EXPECT_EQ(s->Spacing(), 5);
    EXPECT_EQ(s->SwitchWidth(), saved.SwitchWidth());
    EXPECT_EQ(s->SwitchCheckedColor(), saved.SwitchCheckedColor());
    EXPECT_EQ(s->BorderColor(), clGray);
    EXPECT_FALSE(s->Checked());
    EXPECT_TRUE(s->TabStop());
    EXPECT_TRUE(s->ParentBackground());
    EXPECT_TRUE(s->ParentColor());
    EXPECT_FALSE(s->ControlStyle().testFlag(csDoubleClicks));
}

TEST_F(ToggleSwitchTest, ClampsKeepTheKnobInsideTheTrack)
{
    auto *s = Switch();
    struct Row {
        int knobSpacing, expectedSpacing, borderWidth, expectedBorder;
    } rows[] = {
        {50, 9, 50, 12}, // SwitchHeight 20: at most 9; height 24: at most 12
        {-3, 0, -1, 0},
        {4, 4, 2, 2},
    };
    // One switch goes through the rows in order, so the last row also shows that clamping leaves
    // no trace: after both values were forced to 0, spacing 4 and border 2 are taken as given.
    for (const Row &r : rows) {
        s->SetKnobSpacing(r.knobSpacing);
        s->SetBorderWidth(r.borderWidth);
        EXPECT_EQ(s->KnobSpacing(), r.expectedSpacing) << r.knobSpacing;
        EXPECT_EQ(s->BorderWidth(), r.expectedBorder) << r.borderWidth;
    }
    // the switch's own outline, not the window's border: the client area stays whole
    EXPECT_EQ(s->ClientWidth(), s->Width());
}

TEST_F(ToggleSwitchTest, BeforeTheWindowExistsTheKnobJumpsAndNothingIsReported)
{
    auto *s = Switch();
    ASSERT_FALSE(s->HandleAllocated());
    s->SetChecked(true);
    // The knob travels SwitchWidth minus SwitchHeight, 36 - 20 = 16 pixels.
    EXPECT_EQ(s->KnobPosition(), 16);
    EXPECT_FALSE(s->Animating());
    s->SetChecked(false);
    EXPECT_EQ(s->KnobPosition(), 0);
    EXPECT_EQ(changes, 0);
    s->HandleNeeded();
    s->SetChecked(true);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(s->Animating());
}

TEST_F(ToggleSwitchTest, TheKnobEasesAcrossTheTrackUnderAFakeClock)
{
    // SwitchWidth 36, SwitchHeight 20: the knob travels 16 pixels in 200 ms
    struct Step {
        DWORD at;      // ms after the change
        int position;  // expected after the tick
        bool running;
    };
    // The positions fit a cubic ease in and out. With t = ms / 200, the first half is 4t³: at 75
    // ms 4 x 0.375³ x 16 = 3.4, so 3. The second half mirrors it. At 185 ms the value is 15.97,
    // which rounds to 16, and the animation ends there, before the full 200 ms.
    const Step on[] = {{0, 0, true},    {15, 0, true},   {50, 1, true},    {75, 3, true},
                       {100, 8, true},  {125, 13, true}, {150, 15, true},  {185, 16, false}};
    const Step off[] = {{0, 16, true}, {50, 15, true}, {100, 8, true}, {150, 1, true}, {200, 0, false}};
    // The last case starts 16 ms before the 32-bit tick count wraps. At step 50 the clock reads
    // 34, and 34 - 0xFFFFFFF0 in unsigned arithmetic is still 50.
    struct Case {
        const char *name;
        DWORD start; // the tick count when the change is made
        bool checked;
        std::span<const Step> steps;
    } cases[] = {
        {"on", 1000, true, on},
        {"off", 5000, false, off},
        {"on across the tick count's wrap", 0xFFFFFFF0u, true, on},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock(c.start - 1000);
        auto *s = Switch();
        // Start from the opposite state, so that the change under test is a real one. Doing it
        // before the window exists makes the knob jump there.
        s->SetChecked(!c.checked);
        s->HandleNeeded();
        clock.Set(c.start - 500); // long enough for the knob to get to that end
        if (s->Animating())
            Tick(s);
        ASSERT_FALSE(s->Animating());
        clock.Set(c.start);
        s->SetChecked(c.checked);
        ASSERT_TRUE(s->Animating());
        for (const Step &step : c.steps) {
            // The clock moves before the tick, because a tick places the knob by elapsed time and
            // not by a fixed step.
            clock.Set(c.start + step.at);
            Tick(s);
            EXPECT_EQ(s->KnobPosition(), step.position) << step.at << " ms";
            EXPECT_EQ(s->Animating(), step.running) << step.at << " ms";
        }
        // arrived: the window timer is gone too
        EXPECT_FALSE(rtl::KillTimer(s->Handle(), TZELToggleSwitch::kAnimationTimer));
        delete s;
    }
}

TEST_F(ToggleSwitchTest, TurningBackWhileMovingKeepsTheStartTick)
{
    auto *s = Switch();
    s->HandleNeeded();
    FakeClock clock(1000);
    s->SetChecked(true);
    // Half of the 200 ms is the one moment where both directions put the knob at 8, so the
    // reversal below causes no jump.
    clock.Set(1100);
    Tick(s);
    ASSERT_EQ(s->KnobPosition(), 8);
    s->SetChecked(false);
    // The reversal is reported as a change of its own, although the first movement had not
    // finished.
    EXPECT_EQ(changes, 2);
    clock.Set(1150);
    Tick(s);
    // 150 ms into the one animation: 16 - Round(0.9375 x 16); a fresh start would give 15
    EXPECT_EQ(s->KnobPosition(), 1);
    clock.Set(1200);
    Tick(s);
    EXPECT_EQ(s->KnobPosition(), 0);
    EXPECT_FALSE(s->Animating());
}

TEST_F(ToggleSwitchTest, TheWindowTimerCarriesTheKnobOnTheRealClock)
{
    auto *s = Switch();
    ShowForm();
    s->SetChecked(true);
    EXPECT_TRUE(s->Animating());
    // No FakeClock here, since a frozen clock would keep the animation from ending. The 3000 ms
    // are an upper limit for slow machines; the movement itself takes 200.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !s->Animating(); }, 3000));
    EXPECT_EQ(s->KnobPosition(), 16);
}

TEST_F(ToggleSwitchTest, SpaceAndEnterToggleTheFocusedSwitchAndNoOtherKeyDoes)
{
    auto *s = Switch();
    QList<WORD> keysDown;
    s->OnKeyDown = [&](TControl *, WORD &key, TShiftState) { keysDown.append(key); };
    ShowForm();
    s->SetFocus();
    Pump();
    ASSERT_TRUE(s->Focused());
    struct Row {
        Qt::Key key;
        bool checked;
        int changes;
    } rows[] = {{Qt::Key_Space, true, 1}, {Qt::Key_Return, false, 2}, {Qt::Key_A, false, 2}, {Qt::Key_Space, true, 3}};
    // The rows build on one another: the state and the counter carry over, so the A row must leave
    // both as Enter left them.
    for (const Row &r : rows) {
        QTest::keyClick(Window(), r.key);
        Pump();
        EXPECT_EQ(s->Checked(), r.checked) << int(r.key);
        EXPECT_EQ(changes, r.changes) << int(r.key);
    }
    // Space and Enter never reach OnKeyDown
    EXPECT_EQ(keysDown, QList<WORD>{WORD('A')});
}

// OnClick and toggling are decided separately. A press on the track released at x 150 is still on
// the control, which ends at 160, so OnClick fires, but the caption has ended by then and the
// state stays.
TEST_F(ToggleSwitchTest, ClicksToggleOnlyWhenPressAndReleaseFallOnTrackOrCaption)
{
    // the switch at (10, 10), 150 x 24: track x 10..46, caption from 59
    struct Row {
        const char *name;
        QPoint press, release;
        int clicks;
        bool checked;
    } rows[] = {
        {"on the track", {20, 22}, {22, 22}, 1, true},
        {"on the caption", {65, 22}, {70, 22}, 1, true},
        {"pressed outside, released inside", {150, 22}, {20, 22}, 0, false},
        {"pressed inside, released on the control outside the caption", {20, 22}, {150, 22}, 1, false},
        {"released off the control", {20, 22}, {250, 150}, 0, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        auto *s = Switch(10, 10, QStringLiteral("Actif"));
        // The counters belong to the fixture and would otherwise carry over from the previous row.
        clicks = changes = 0;
        ShowForm();
        QTest::mouseMove(Window(), {280, 180}); // the mouse comes from elsewhere on the form
        QTest::mouseMove(Window(), r.press);
        QTest::mousePress(Window(), Qt::LeftButton, {}, r.press);
        QTest::mouseMove(Window(), r.release);
        QTest::mouseRelease(Window(), Qt::LeftButton, {}, r.release);
        Pump();
        EXPECT_EQ(clicks, r.clicks);
        EXPECT_EQ(s->Checked(), r.checked);
        // A new switch starts unchecked, so ending checked must mean exactly one change. A toggle
        // made and undone would show up here as 2.
        EXPECT_EQ(changes, r.checked ? 1 : 0);
        EXPECT_TRUE(s->Focused()) << "a press gives the focus";
        delete s;
        form->Hide();
        Pump();
    }
}

// The control style lacks csDoubleClicks, so the second press counts as an ordinary one and the
// switch ends where it began.
TEST_F(ToggleSwitchTest, ADoubleClickTogglesTwice)
{
    auto *s = Switch(10, 10, QStringLiteral("Actif"));
    ShowForm();
    QTest::mouseMove(Window(), {20, 22});
    QTest::mouseDClick(Window(), Qt::LeftButton, {}, {20, 22});
    Pump();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(s->Checked());
}

TEST_F(ToggleSwitchTest, HoveringTrackOrCaptionColoursTheOutlines)
{
    auto *s = Switch(10, 10, QStringLiteral("Actif"));
    s->SetSwitchHoverColor(clRed);
    s->SetBorderWidth(2);
    ShowForm();
    // Middle of the 36 pixel track, on its first row: the track starts 2 pixels below the
    // control's top. The border is 2 wide so that this pixel lies within it.
    const QPoint outline(10 + 18, 10 + 2); // top edge of the track
    struct Row {
        QPoint mouse;
        bool hovered;
    } rows[] = {{{70, 22}, true}, {{150, 22}, false}, {{20, 22}, true}, {{280, 180}, false}};
    for (const Row &r : rows) {
        QTest::mouseMove(Window(), r.mouse);
        Pump();
        EXPECT_EQ(s->Hovered(), r.hovered) << r.mouse.x();
        const QRgb px = Shot().pixel(outline);
        // The normal outline is grey, with red equal to green, so a large surplus of red can come
        // only from the hover colour.
        EXPECT_EQ(qRed(px) - qGreen(px) > 100, r.hovered) << r.mouse.x() << " " << std::hex << px;
    }
}

TEST_F(ToggleSwitchTest, PaintsTrackKnobAndCaptionAndFadesWhenDisabled)
{
    TZELToggleSwitch *on = Switch(10, 10, QStringLiteral("Actif"));
    // Set before the window exists, so the picture shows the knob at rest and not on its way.
    on->SetChecked(true);
    TZELToggleSwitch *off = Switch(10, 50, QStringLiteral("Actif"));
    TZELToggleSwitch *disabled = Switch(10, 90, QStringLiteral("Actif"));
    disabled->SetChecked(true);
    disabled->SetEnabled(false);
    const QImage shot = Shot();
    // track middles, left of the knob (on) and right of it (off)
    const QRgb checked = Px(on->SwitchCheckedColor());
    // The checked knob occupies x 26 to 46, so 14 is bare track; the unchecked one occupies 10 to
    // 30, so 42 is.
    EXPECT_TRUE(Near(shot.pixel(14, 22), checked, 6)) << std::hex << shot.pixel(14, 22);
    EXPECT_TRUE(Near(shot.pixel(42, 62), Px(off->SwitchColor()), 6)) << std::hex << shot.pixel(42, 62);
    // the knob: its own colour, at the end for its state
    EXPECT_TRUE(Near(shot.pixel(10 + 16 + 10, 22), Px(on->KnobColor()), 6));
    EXPECT_TRUE(Near(shot.pixel(10 + 10, 62), Px(off->KnobColor()), 6));
    // disabled: the checked colour at alpha 70 over the white form
    const auto blend = [](int c, int a) { return (c * a + 255 * (255 - a)) / 255; };
    // A channel of 0 becomes 255 x 185 / 255 = 185, while a channel of 255 stays 255.
    const QRgb faded = qRgb(blend(qRed(checked), 70), blend(qGreen(checked), 70), blend(qBlue(checked), 70));
    EXPECT_TRUE(Near(shot.pixel(14, 102), faded, 6)) << std::hex << shot.pixel(14, 102) << " " << faded;
    // captions right of the track; silver when disabled
    const QRect enabledInk = InkBox(shot, qRgb(255, 255, 255), QRect(50, 10, 100, 24));
    EXPECT_GE(enabledInk.left(), 10 + 36 + 12 + 1);
    const QRect disabledInk = InkBox(shot, qRgb(255, 255, 255), QRect(50, 90, 100, 24));
    // With an empty box the loops below would not run, and the check for darker pixels would pass
    // without having looked at anything.
    ASSERT_FALSE(disabledInk.isEmpty());
    bool silver = false, darker = false;
    for (int y = disabledInk.top(); y <= disabledInk.bottom(); ++y)
        for (int x = disabledInk.left(); x <= disabledInk.right(); ++x) {
            const QRgb p = shot.pixel(x + 0, y);
            silver |= Near(p, Px(clSilver), 8);
            darker |= qGray(p) < 150;
        }
    EXPECT_TRUE(silver);
    EXPECT_FALSE(darker);
    // The bitmap serves only to provide a canvas for measuring the caption in the switch's own
    // font.
    TBitmap measure(1, 1);
    TCanvas &c = measure.Canvas();
    c.SetFont(on->Font());
    EXPECT_EQ(on->SensitiveRect().Right, 36 + 12 + c.TextWidth(QStringLiteral("Actif")) + 1);
    // a disabled switch still toggles from code
    disabled->SetChecked(false);
    EXPECT_FALSE(disabled->Checked());
}

TEST_F(ToggleSwitchTest, TheParentsBackgroundShowsAroundTheTrack)
{
    form->SetColor(TColor(0x00C0FF));
    auto *s = Switch();
    QImage shot = Shot();
    EXPECT_EQ(shot.pixel(10 + 1, 10 + 1), Px(TColor(0x00C0FF))) << "corner outside the round track";
    EXPECT_EQ(shot.pixel(10 + 140, 10 + 12), Px(TColor(0x00C0FF)));
    // From here on the control fills its surroundings with its own colour, so the same corner
    // pixel must turn from the form's colour to lime.
    s->SetParentBackground(false);
    s->SetColor(clLime);
    shot = Shot();
    EXPECT_EQ(shot.pixel(10 + 1, 10 + 1), Px(clLime));
}

TEST_F(ToggleSwitchTest, AKnobShadowDarkensAroundTheKnob)
{
    auto *s = Switch();
    // The spacing leaves track visible around the knob, where a shadow can show.
    s->SetKnobSpacing(3);
    const QImage plain = Shot();
    s->SetKnobShadow(true);
    const QImage shadowed = Shot();
    int darker = 0;
    // Scans the control's full height and the track with 2 pixels beyond it. The margin of 2 grey
    // levels keeps rounding differences from counting as shadow.
    for (int y = 10; y < 34; ++y)
        for (int x = 10; x < 48; ++x)
            darker += qGray(shadowed.pixel(x, y)) + 2 < qGray(plain.pixel(x, y));
    EXPECT_GT(darker, 0);
}

TEST_F(ToggleSwitchTest, AMonitorChangeScalesTheSwitchByTheLibrarysRatio)
{
    auto *s = Switch();
    s->SetChecked(true);
    // Sizes grow by 144 / 96 = 1.5: 36 to 54, 20 to 30, 12 to 18. The checked knob must follow to
    // the new end, 54 - 30 = 24, without a new change of state.
    ScaleTo144();
    EXPECT_FLOAT_EQ(DpiRatio(), 1.5f);
    EXPECT_EQ(s->SwitchWidth(), 54);
    EXPECT_EQ(s->SwitchHeight(), 30);
    EXPECT_EQ(s->Spacing(), 18);
    EXPECT_EQ(s->BorderWidth(), 2); // Round(1.5), ties to even
    EXPECT_EQ(s->KnobSpacing(), 2);
    EXPECT_EQ(s->KnobPosition(), 24);
    EXPECT_EQ(s->Height(), 36);
}

TEST_F(ToggleSwitchTest, AFocusRectangleFramesTheCaptionOnlyWhenAskedForAndFocused)
{
    auto *s = Switch(10, 10, QStringLiteral("Actif"));
    ShowForm();
    s->SetFocus();
    Pump();
    ASSERT_TRUE(s->Focused());
    // the dotted frame lies 2 pixels outside the caption's box, left of the text
    const int frameX = 10 + 36 + 12 + 1 - 2;
    // Looks down column 57 over 20 rows. A dotted line inks just part of them, so more than 3 dark
    // pixels are taken as a frame.
    auto framed = [&] {
        const QImage shot = Shot();
        int ink = 0;
        for (int y = 10 + 2; y < 10 + 22; ++y)
            ink += qGray(shot.pixel(frameX, y)) < 200;
        return ink > 3;
    };
    struct Row {
        bool showFocusRect, tabStop, focused, framed;
    } rows[] = {{false, true, true, false}, {true, true, true, true}, {true, false, true, false}, {true, true, false, false}};
    // The second row is the one with a frame; the other three each drop one condition: the option,
    // the tab stop or the focus.
    for (const Row &row : rows) {
        s->SetShowFocusRect(row.showFocusRect);
        s->SetTabStop(row.tabStop);
        if (row.focused)
            s->SetFocus();
        else
            form->DefocusControl(s, false);
        Pump();
        EXPECT_EQ(framed(), row.framed) << row.showFocusRect << row.tabStop << row.focused;
    }
}
