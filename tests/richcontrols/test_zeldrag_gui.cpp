// The drag controller driven by a test control's mouse handlers, with real mouse and key
// events: the threshold, the events in order, the animation on a driven clock, the soft
// edges, and the endings by release, Escape, a lost capture and a destroyed control.
#include "richcontrols/Didar.ZELDrag.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WidgetBackend.h"
#include "richcontrols/Didar.Utils.h"
#include "tests/richcontrols/richcontrols_support.h"
#include "tests/support/window_system.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace vcl;

namespace {

// The handlers and the key handler all write to this one list, so the order of its entries is the
// order in which things happened. SetUp empties it for each test.
QStringList gLog;

// A null control is a normal case here: the controller reports no target when the mouse is off the
// form or the drag is cancelled.
QString NameOf(const TControl *c)
{
    return c ? c->Name() : QStringLiteral("none");
}

// Drives the controller as the node tree does: press, moves, release.
class DragSource : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // The controller is not owned. The mouse handlers test the pointer, so it must be cleared when
    // the controller goes before the control.
    TZELDragController *drag = nullptr;

protected:
    void MouseDown(TMouseButton button, TShiftState, int x, int y) override
    {
        // A press starts a drag only from the idle state, so a second press cannot restart one in
        // progress.
        if (button == mbLeft && drag && drag->State() == ddsNone)
            drag->BeginDrag(this, {x, y});
    }
    void MouseMove(TShiftState shift, int x, int y) override
    {
        // Moves are passed on in every state, and the controller itself decides whether they
        // count.
        if (drag)
            drag->MoveDrag(this, shift, {x, y});
    }
    void MouseUp(TMouseButton button, TShiftState, int, int) override
    {
        // A plain click ends here as well, so EndDrag has to cope with a drag that is still
        // pending or already cancelled.
        if (button == mbLeft && drag)
            drag->EndDrag();
    }
    // An entry here proves that the key reached the control and was not taken by the drag.
    void KeyDown(WORD &key, TShiftState) override { gLog << QStringLiteral("key %1").arg(key); }
    void Paint() override
    {
        Canvas().Brush().SetColor(clWhite);
        Canvas().FillRect(ClientRect());
    }
};

// This control ignores the mouse and only serves as a target. The screen test relies on its blue.
class Plain : public TCustomControl {
public:
    using TCustomControl::TCustomControl;

protected:
    void Paint() override
    {
        Canvas().Brush().SetColor(clBlue);
        Canvas().FillRect(ClientRect());
    }
};

// An opaque red image with a green square in the middle.
std::unique_ptr<TGPBitmap> Picture(int w, int h)
{
    // Both colours are fully opaque, so any transparency measured later comes from the controller
    // and not from the picture.
    auto bmp = std::make_unique<TGPBitmap>(w, h);
    bmp->Clear(0xFFFF0000);
    bmp->FillRect(w / 3, h / 3, 2 * w / 3, 2 * h / 3, 0xFF00A000);
    return bmp;
}

// The second pass handles events that were posted while the first one ran.
void Pump()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

class ZELDragTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gLog.clear();
        // The driven clock goes in before any control or controller exists, so every timer made by
        // the test runs on it and moves only when Advance is called.
        former = SetTimerScheduler(&clock);
        form = new TForm(&rtl::Application());
        form->SetName("form");
        // Without a border or automatic placement, the bounds below hold as given and the points
        // of the tests are the form's own.
        form->SetBorderStyle(bsNone);
        form->SetPosition(poDesigned);
        form->SetBounds(60, 60, 420, 220);
        source = new DragSource(form);
        source->SetName("source");
        // The source starts at (20, 20), so a press at form point (70, 70) is (50, 50) in the
        // source.
        source->SetBounds(20, 20, 120, 120);
        source->SetTabStop(true);
        source->SetParent(form);
        target = new Plain(form);
        target->SetName("target");
        target->SetBounds(260, 20, 120, 120);
        target->SetParent(form);
        drag = std::make_unique<TZELDragController>();
        source->drag = drag.get();
        // The counter shows how often the controller asks, and an empty result stands for a source
        // that has no image to give.
        drag->OnGetDragData = [this] {
            ++asked;
            TDragDropData d;
            if (giveImage)
                d.Bitmap = Picture(40, 20);
            // With the origin at (30, 40), the press falls 20 across and 10 down, the centre of
            // the 40 x 20 image.
            d.Origin = {30, 40}; // the press point (50, 50) falls inside the image
            return d;
        };
        drag->OnDrag = [](TControl *s, TControl *t, const TPoint &p) {
            gLog << QStringLiteral("drag %1 %2 %3,%4").arg(NameOf(s), NameOf(t)).arg(p.X).arg(p.Y);
        };
        drag->OnDrop = [this](TControl *s, TControl *t, const TPoint &p) {
            // The state is logged from inside the handler, because the drag is over by the time a
            // test could look.
            gLog << QStringLiteral("drop %1 %2 %3,%4 %5").arg(NameOf(s), NameOf(t)).arg(p.X).arg(p.Y).arg(int(drag->State()));
        };
        form->Show();
        // Real events and grabs need an exposed window, so no test goes on without one.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
        // Keys go to the focused control, and the Escape tests expect them at the source.
        source->SetFocus();
        Pump();
    }
    void TearDown() override
    {
        // The controller goes first, while its source still exists, and the forms follow. The
        // former scheduler comes back only after the users of the driven clock are gone.
        drag.reset();
        ResetForms();
        ResetDpiMetrics();
        SetTimerScheduler(former);
        Pump();
    }
    // Events are sent to the form's native window, so Qt finds the control under the mouse as it
    // does for real input.
    QWindow *Window() const { return FrameWidgetOf(form)->windowHandle(); }
    // Points in the form's client coordinates.
    void Press(QPoint p) { QTest::mousePress(Window(), Qt::LeftButton, {}, p); }
    void Move(QPoint p) { QTest::mouseMove(Window(), p); }
    void Release(QPoint p) { QTest::mouseRelease(Window(), Qt::LeftButton, {}, p); }
    // Press at (50, 50) of the source, then past the threshold: the drag shows.
    void StartDrag()
    {
        Press({70, 70});
        // A move of 20 and 10 pixels is well past the threshold. It only starts the drag and adds
        // nothing to the log.
        Move({90, 80});
        ASSERT_EQ(drag->State(), ddsDragging);
    }
    // The controller makes its window only when a drag shows, so this is null before that.
    QWidget *Popup() const { return drag->Window() ? FrameWidgetOf(FindControl(drag->Window())) : nullptr; }
    bool PopupShown() const { return Popup() && Popup()->isVisible(); }
    TPoint Screen(QPoint p) const { return form->ClientToScreen({p.x(), p.y()}); }
    // Ticks until the fade-out hid the window, at most `limit`; -1 when it did not.
    int TicksToHide(int limit)
    {
        // One animation step lasts 15 milliseconds, so each Advance runs a single step and the
        // result is a count of steps.
        for (int i = 1; i <= limit; ++i) {
            clock.Advance(15);
            if (!PopupShown())
                return i;
        }
        return -1;
    }

    ITimerScheduler *former = nullptr;
    TDrivenTimerScheduler clock;
    TForm *form = nullptr;
    DragSource *source = nullptr;
    Plain *target = nullptr;
    std::unique_ptr<TZELDragController> drag;
    int asked = 0;
    bool giveImage = true;
};

} // namespace

TEST_F(ZELDragTest, ADragFromOneControlToAnotherRaisesItsEventsInOrder)
{
    // A cursor other than the default makes it visible that the drag restores the saved one.
    vcl::Screen().SetCursor(crHandPoint);
    Press({70, 70}); // (50, 50) in the source
    EXPECT_EQ(drag->State(), ddsPending);
    // The diagonal is about 5.7 pixels long and still does not start the drag, so each axis is
    // compared by itself.
    Move({74, 74}); // 4 pixels: not yet
    EXPECT_EQ(drag->State(), ddsPending);
    EXPECT_EQ(asked, 0);
    Move({75, 70}); // 5 pixels one way is enough
    ASSERT_EQ(drag->State(), ddsDragging);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(vcl::Screen().Cursor(), crDrag);
    ASSERT_TRUE(PopupShown());
    // The image keeps the press point under the mouse: screen of (55, 50) + (30, 40) - (50, 50).
    const TPoint mouse = Screen({75, 70});
    // The origin minus the press point is (30 - 50, 40 - 50), so the image sits 20 left of the
    // mouse and 10 above it.
    EXPECT_EQ(drag->ImagePos(), (TPoint{mouse.X - 20, mouse.Y - 10}));
    EXPECT_EQ(Popup()->geometry().topLeft(), QPoint(mouse.X - 20, mouse.Y - 10));
    // The image lies under the mouse, so without this flag it would receive the input itself and
    // hide the controls below.
    EXPECT_TRUE(Popup()->windowFlags() & Qt::WindowTransparentForInput);
    EXPECT_TRUE(gLog.isEmpty()) << "the move that starts the drag reports nothing";

    // Form points lose the source's offset of 20 each way: (100, 90) is reported as 80,70 and
    // (300, 90) as 280,70.
    Move({100, 90});  // still over the source (under the image, which the mouse goes through)
    Move({300, 90});  // over the target: the point stays in the source's coordinates
    Move({200, 200}); // over the form
    Move({600, 90});  // off the form: screen coordinates
    // The release point differs from the last move, so a move is reported first. The drop itself
    // then gives screen coordinates, even though it has a target.
    Release({320, 100});
    const TPoint off = Screen({600, 90}), drop = Screen({320, 100});
    EXPECT_EQ(gLog, QStringList({"drag source source 80,70", "drag source target 280,70", "drag source form 180,180",
                                 QStringLiteral("drag source none %1,%2").arg(off.X).arg(off.Y),
                                 // the release comes after a move there; ddsDrop while the drop runs
                                 "drag source target 300,80",
                                 QStringLiteral("drop source target %1,%2 3").arg(drop.X).arg(drop.Y)}));
    EXPECT_EQ(drag->State(), ddsNone);
    EXPECT_EQ(vcl::Screen().Cursor(), crHandPoint) << "the cursor saved at the start";
    EXPECT_EQ(GetCaptureControl(), nullptr);
}

TEST_F(ZELDragTest, TheDropNamesTheTargetUnderTheLastMove)
{
    StartDrag();
    Move({300, 90});
    Release({300, 90});
    // Releasing where the mouse already is adds no further move, so the log holds one drag and one
    // drop.
    ASSERT_EQ(gLog.size(), 2);
    EXPECT_TRUE(gLog[1].startsWith("drop source target")) << gLog.join(" | ").toStdString();
    EXPECT_EQ(drag->Target(), nullptr) << "forgotten once the drag is over";
}

TEST_F(ZELDragTest, APressAndReleaseWithoutMovingRaisesNothing)
{
    vcl::Screen().SetCursor(crHourGlass);
    Press({70, 70});
    // The moves are 3 and 4 pixels, both within the threshold, so not even the image is asked for.
    Move({73, 66});
    Release({73, 66});
    EXPECT_EQ(drag->State(), ddsNone);
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(gLog.isEmpty());
    EXPECT_EQ(drag->Window(), HWND(0)) << "no window made";
    EXPECT_EQ(vcl::Screen().Cursor(), crHourGlass) << "a click leaves the cursor alone";
    // A timer left running by the click would fire here, with no drag to serve.
    clock.Advance(1000);
}

TEST_F(ZELDragTest, NoImageKeepsTheDragPendingUntilOneComes)
{
    // Without an image the drag cannot show, so it stays pending and starts at the first move that
    // gets one.
    giveImage = false;
    Press({70, 70});
    Move({90, 70});
    EXPECT_EQ(drag->State(), ddsPending);
    Move({95, 70});
    EXPECT_EQ(drag->State(), ddsPending);
    EXPECT_EQ(asked, 2) << "each move past the threshold asks again";
    EXPECT_FALSE(PopupShown());
    giveImage = true;
    // No new press is needed: the pending drag still knows where it began.
    Move({100, 70});
    EXPECT_EQ(drag->State(), ddsDragging);
    EXPECT_TRUE(PopupShown());
    Release({100, 70});
    EXPECT_EQ(gLog.filter("drop").size(), 1);
}

TEST_F(ZELDragTest, TheImageGrowsAndFadesInThenFadesOut)
{
    StartDrag();
    EXPECT_TRUE(drag->Animating());
    struct Step {
        int ticks;   // since the start
        float alpha, scale;
        int width, height; // of the image shown
    };
    // For five steps alpha gains 0.08 and the scale loses 0.01, reaching 0.40 and 0.95. After that
    // both gain 0.01 a step, so step 25 has 0.60 and 1.15, and 40 x 20 becomes 46 x 23.
    const Step steps[] = {{1, 0.08f, 0.99f, 40, 20}, {5, 0.40f, 0.95f, 38, 19}, {10, 0.45f, 1.00f, 40, 20},
                          {25, 0.60f, 1.15f, 46, 23}};
    int done = 0;
    for (const Step &s : steps) {
        // The ticks in the table count from the start, so only the difference to the previous row
        // is advanced.
        clock.Advance(15 * (s.ticks - done));
        done = s.ticks;
        SCOPED_TRACE(s.ticks);
        EXPECT_EQ(drag->AnimStep(), s.ticks);
        EXPECT_NEAR(drag->Alpha(), s.alpha, 1e-5);
        EXPECT_NEAR(drag->Scale(), s.scale, 1e-5);
        ASSERT_NE(drag->ShownImage(), nullptr);
        EXPECT_EQ(drag->ShownImage()->Width(), s.width);
        EXPECT_EQ(drag->ShownImage()->Height(), s.height);
    }
    // Grown about its centre.
    const TPoint mouse = Screen({90, 80});
    // The image grew by 6 and 3 pixels. Half of that, 3 and 1 in whole pixels, moves it left and
    // up.
    EXPECT_EQ(drag->ImagePos(), (TPoint{mouse.X - 20 - 3, mouse.Y - 10 - 1}));
    Pump();
    const QImage shot = Popup()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shot.size(), QSize(46, 23));
    EXPECT_NEAR(qAlpha(shot.pixel(2, 2)), 153, 2) << "the constant alpha 0.6 over an opaque image";
    EXPECT_GT(qRed(shot.pixel(2, 2)), 100);
    EXPECT_GT(qGreen(shot.pixel(23, 11)), 60) << "the image itself, stretched";

    // Step 25 still belongs to the intro, and the tick after it stops the timer.
    clock.Advance(15);
    EXPECT_FALSE(drag->Animating()) << "the intro ends after 25 steps";
    // Later moves show the same copy without making it again.
    const TGPBitmap *shown = drag->ShownImage();
    // Comparing the pointers shows that a move only shifts the window, with no new stretching of
    // the image.
    Move({120, 100});
    EXPECT_EQ(drag->ShownImage(), shown);
    EXPECT_EQ(shown->Width(), 46);

    Release({120, 100});
    EXPECT_TRUE(drag->Animating());
    // The fade-out counts from 100, which keeps its steps apart from the intro's 1 to 25.
    EXPECT_EQ(drag->AnimStep(), 100);
    // 0.60 down by 0.03 a step: hidden at the twentieth (or the next, by rounding).
    const int ticks = TicksToHide(30);
    EXPECT_GE(ticks, 20);
    EXPECT_LE(ticks, 21);
    EXPECT_FALSE(drag->Animating());
    EXPECT_LE(drag->Alpha(), 0.0f);
}

TEST_F(ZELDragTest, ADragEndedDuringTheIntroFadesOutFromWhereItWas)
{
    StartDrag();
    // Three steps give 3 x 0.08 = 0.24, and the first step out takes off 0.03. The 0.21 left needs
    // about seven more, or eight by rounding.
    clock.Advance(15 * 3);
    EXPECT_NEAR(drag->Alpha(), 0.24f, 1e-5);
    Release({90, 80});
    clock.Advance(15);
    EXPECT_NEAR(drag->Alpha(), 0.21f, 1e-5) << "no jump back to 0.6";
    EXPECT_TRUE(PopupShown());
    const int ticks = TicksToHide(20);
    EXPECT_GE(ticks, 7);
    EXPECT_LE(ticks, 8);
}

TEST_F(ZELDragTest, EscapeALostCaptureOrCancelModeEndTheDragWithoutADrop)
{
    struct Case {
        const char *name;
        std::function<void()> cancel;
    };
    const Case cases[] = {
        {"Escape", [this] { QTest::keyClick(Window(), Qt::Key_Escape); }},
        {"capture taken", [this] { SetCaptureControl(target); }},
        {"capture released", [] { ReleaseCapture(); }},
        {"cancel mode", [this] { source->Perform(WM_CANCELMODE); }},
        {"input to another control", [this] { source->Perform(CM_CANCELMODE, 0, LPARAM(target)); }},
    };
    // All cases share one controller, so each of them also shows that the one before left it ready
    // for use.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gLog.clear();
        vcl::Screen().SetCursor(crDefault);
        StartDrag();
        Move({300, 90});
        c.cancel();
        EXPECT_EQ(drag->State(), ddsNone);
        EXPECT_EQ(vcl::Screen().Cursor(), crDefault);
        // The log holds the move over the target and the farewell without one. In the Escape case
        // no key entry appears, so a running drag keeps that key to itself.
        ASSERT_EQ(gLog.size(), 2) << gLog.join(" | ").toStdString();
        EXPECT_TRUE(gLog[1].startsWith("drag source none")) << "told it is over no target";
        EXPECT_TRUE(drag->Animating()) << "fading out";
        // The button is still down after a cancel. Its release must not turn into a drop.
        Release({300, 90});
        EXPECT_EQ(gLog.filter("drop").size(), 0);
        EXPECT_GT(TicksToHide(30), 0);

        // The source's window is its own again: keys reach it, a new drag works.
        gLog.clear();
        QTest::keyClick(Window(), Qt::Key_Escape);
        EXPECT_EQ(gLog, QStringList({"key 27"}));
        StartDrag();
        // The fade-out of this drag is still running when the next case presses, so a new drag
        // must be able to begin during it.
        Release({95, 85});
        EXPECT_EQ(gLog.filter("drop").size(), 1);
    }
}

TEST_F(ZELDragTest, EscapeDuringAPendingDragEndsItAndStillReachesTheControl)
{
    Press({70, 70});
    ASSERT_EQ(drag->State(), ddsPending);
    // A pending drag has shown nothing yet, so Escape ends it but still goes on to the control,
    // unlike during a running drag.
    QTest::keyClick(Window(), Qt::Key_Escape);
    EXPECT_EQ(drag->State(), ddsNone);
    EXPECT_EQ(gLog, QStringList({"key 27"}));
    Move({120, 120});
    Release({120, 120});
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(drag->Window(), HWND(0));
}

TEST_F(ZELDragTest, ATargetDestroyedDuringTheDragIsForgotten)
{
    StartDrag();
    Move({300, 90});
    EXPECT_EQ(drag->Target(), target);
    // The target is deleted directly during the drag, and the controller must drop its pointer
    // without waiting for the next move.
    delete target;
    target = nullptr;
    EXPECT_EQ(drag->Target(), nullptr);
    EXPECT_EQ(drag->State(), ddsDragging) << "the drag goes on";
    Release({300, 90});
    ASSERT_EQ(gLog.size(), 2);
    // The mouse has not moved since, so no new target is looked up, and the drop names none
    // instead of the form below.
    EXPECT_TRUE(gLog[1].startsWith("drop source none")) << gLog[1].toStdString();
}

TEST_F(ZELDragTest, ASourceDestroyedDuringTheDragEndsItQuietly)
{
    vcl::Screen().SetCursor(crHandPoint);
    StartDrag();
    Move({300, 90});
    // Emptied just before the source goes, the log would show any handler called because of its
    // destruction.
    gLog.clear();
    delete source;
    source = nullptr;
    EXPECT_EQ(drag->State(), ddsNone);
    EXPECT_EQ(drag->Source(), nullptr);
    EXPECT_EQ(drag->Target(), nullptr);
    EXPECT_EQ(vcl::Screen().Cursor(), crHandPoint);
    EXPECT_TRUE(gLog.isEmpty()) << "nobody is called with a dead source";
    // The fade-out needs only the image and the clock, so it runs to its end without a source.
    EXPECT_GT(TicksToHide(30), 0);
    // Input after it reaches nothing of the dead control.
    Move({320, 100});
    Release({320, 100});
    QTest::keyClick(Window(), Qt::Key_Escape);
    // Ending a drag when none is running must have no effect.
    drag->EndDrag();
    EXPECT_TRUE(gLog.isEmpty());
}

TEST_F(ZELDragTest, AControllerFreedDuringADragGivesTheSourceBack)
{
    StartDrag();
    drag.reset();
    // The control still holds the plain pointer, so it is cleared before any further mouse event
    // can use it.
    source->drag = nullptr;
    EXPECT_EQ(vcl::Screen().Cursor(), crDefault);
    gLog.clear();
    // The key arriving at the source shows that the freed controller no longer stands between the
    // window and its control.
    QTest::keyClick(Window(), Qt::Key_Escape);
    EXPECT_EQ(gLog, QStringList({"key 27"}));
    Release({95, 85});
}

TEST_F(ZELDragTest, RoundedImagesGetTheirSoftEdgeWhenTheDragStarts)
{
    // The edge is made when the drag starts, so the setting must be in place before StartDrag.
    drag->SetRounded(true);
    drag->OnGetDragData = [] {
        TDragDropData d;
        d.Bitmap = std::make_unique<TGPBitmap>(60, 60);
        d.Bitmap->Clear(0xFFFFFFFF);
        return d;
    };
    StartDrag();
    ASSERT_NE(drag->Image(), nullptr);
    EXPECT_EQ(drag->Image()->GetPixel(0, 30), 0u);
    // The 60 pixel side gives a band of 60 div 8 = 7 pixels, at 0 to 6, so 7 is the first column
    // left as it was.
    EXPECT_EQ(drag->Image()->GetPixel(7, 30), 0xFFFFFFFFu);
    EXPECT_EQ(drag->Image()->GetPixel(30, 30), 0xFFFFFFFFu);
    Release({95, 85});
}

TEST(FadeImageEdges, FadesAlongACosineWithRoundedCorners)
{
    // r = 60 div 8 = 7; fade 0, 6, 25, 56, 94, 137, 199 for i = 0 .. 6 (of 256).
    TGPBitmap img(60, 60);
    img.Clear(0xFFFFFFFF);
    // The pixel lies in column 3, where the factor is 56, and shows that a colour already reduced
    // by its alpha shrinks together with it.
    img.SetPixel(3, 40, 0x80800000); // red at half alpha, premultiplied
    FadeImageEdges(img);
    struct Px {
        int x, y;
        std::uint32_t argb;
    };
    // The far side mirrors the near one at 59 - x, so 53 pairs with 6, 52 with 7 and 56 with 3.
    const Px expected[] = {
        {0, 30, 0x00000000},  // the outer column: cleared
        {1, 30, 0x05040404},  // 255 * 6 >> 8 = 5; colours by the reciprocal 257
        {3, 30, 0x37363636},  // 255 * 56 >> 8 = 55
        {6, 30, 0xC6C5C5C5},  // 255 * 199 >> 8 = 198
        {7, 30, 0xFFFFFFFF},  // inside: untouched
        {52, 30, 0xFFFFFFFF}, {53, 30, 0xC6C5C5C5}, {59, 30, 0x00000000},
        {30, 0, 0x00000000},  {30, 3, 0x37363636},  {30, 56, 0x37363636}, {30, 59, 0x00000000},
        {3, 40, 0x1C1C0000},  // 128 * 56 >> 8 = 28, red 128 * 56 >> 8 = 28
        {0, 0, 0x00000000},   // corners beyond the radius are cleared
        // the band (198), then the corner at index 7 - round(1.41) = 6: 153, colours by the
        // reciprocal 331 of 198
        {6, 6, 0x99979797},
        {53, 53, 0x99979797}, {6, 53, 0x99979797}, {53, 6, 0x99979797},
    };
    for (const Px &p : expected) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        const std::uint32_t got = img.GetPixel(p.x, p.y);
        EXPECT_EQ(got, p.argb) << std::hex << got;
    }
}

TEST(FadeImageEdges, SmallImagesAreLeftAlone)
{
    struct Size {
        int w, h;
        bool changed;
    };
    // The smaller side decides: 7 div 8 is 0, so a 7 x 100 image has no band at all, while 8 x 8
    // has one of 1 pixel. An empty image must be accepted too.
    const Size sizes[] = {{7, 100, false}, {100, 7, false}, {7, 7, false}, {8, 8, true}, {0, 0, false}};
    for (const Size &s : sizes) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
        TGPBitmap img(s.w, s.h);
        img.Clear(0xFFFFFFFF);
        FadeImageEdges(img);
        // Every pixel that is no longer opaque white counts, whatever it became.
        int cleared = 0;
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x)
                cleared += img.GetPixel(x, y) != 0xFFFFFFFF;
        EXPECT_EQ(cleared > 0, s.changed);
    }
    // 8 x 8: r = 1, only the outer ring goes.
    TGPBitmap ring(8, 8);
    ring.Clear(0xFFFFFFFF);
    FadeImageEdges(ring);
    EXPECT_EQ(ring.GetPixel(0, 4), 0u);
    EXPECT_EQ(ring.GetPixel(1, 4), 0xFFFFFFFFu);
    EXPECT_EQ(ring.GetPixel(7, 7), 0u);
}

TEST_F(ZELDragTest, TheThresholdFollowsTheLibrarysDpi)
{
    // At one and a half times the scale, 6 pixels still count as a click and the seventh starts
    // the drag. TearDown puts the metrics back.
    UpdateDpiMetrics(144, 96, true); // 4 pixels become 6
    Press({70, 70});
    Move({76, 70});
    EXPECT_EQ(drag->State(), ddsPending);
    Move({77, 70});
    EXPECT_EQ(drag->State(), ddsDragging);
    Release({77, 70});
}

TEST_F(ZELDragTest, OnTheScreenTheImageComposesOverWhatLiesBelow)
{
    ZEL_NEEDS_WINDOW_SYSTEM();
    drag->SetRounded(true);
    drag->OnGetDragData = [] {
        TDragDropData d;
        d.Bitmap = Picture(80, 60);
        d.Origin = {30, 40};
        return d;
    };
    StartDrag();
    // The mouse holds the image 20 pixels from its left edge, so before growing it covers form x
    // 250 to 330 and the target begins at 260.
    Move({270, 90}); // the image half over the blue target
    // The 25 steps of the intro and the tick that ends it leave the image at its final size, with
    // nothing moving during the grab.
    clock.Advance(15 * 26); // grown, at alpha 0.6, still
    zeltest::Settle();
    // The driven clock does not move the desktop, so real time has to pass before the screen shows
    // the window.
    QTest::qWait(200);
    const TPoint at = drag->ImagePos();
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    // This picture is for looking at only, and no check depends on it.
    richtest::SaveForViewing(screen.copy(form->Left() - 10, form->Top() - 10, form->Width() + 20, form->Height() + 20)
                                 .scaled(form->Width() / 3 + 7, form->Height() / 3 + 7),
                             QStringLiteral("zeldrag-screen"));
    // Red at 0.6 over the blue target (form x 290): 0.6 red, 0.4 blue.
    const QRgb seen = screen.pixel(form->ClientToScreen({290, 0}).X, at.Y + 15);
    EXPECT_NEAR(qRed(seen), 153, 12) << std::hex << seen;
    EXPECT_LT(qGreen(seen), 20) << std::hex << seen;
    EXPECT_NEAR(qBlue(seen), 102, 12) << std::hex << seen;
    // The soft edge: the outer column shows what lies below.
    const QRgb edge = screen.pixel(at.X, at.Y + 30);
    EXPECT_GT(qGreen(edge), 200) << std::hex << edge << " (the form's grey)";
    Release({270, 90});
}
