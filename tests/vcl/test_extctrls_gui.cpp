// Scroll boxes and progress bars.
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/WidgetBackend.h"
#include "tests/support/window_system.h"

#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

// The four fields run down a diagonal, field i at (10 + 90i, 10 + 120i). The last one ends at 360
// across and 393 down, well past the 200 by 150 box, so both bars are needed.
class ScrollBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = new TForm();
        form->SetBorderStyle(bsNone);
        form->SetBounds(60, 60, 400, 320);
        box = new TScrollBox(form);
        box->SetParent(form);
        box->SetBounds(10, 10, 200, 150);
        for (int i = 0; i < 4; ++i) {
            auto *e = new TEdit(form);
            e->SetParent(box);
            e->SetBounds(10 + i * 90, 10 + i * 120, 80, 23);
            fields << e;
        }
    }
    void TearDown() override
    {
        ResetForms();
        zeltest::Settle();
    }
    // An ASSERT here returns only from this helper, so the calling test goes on even when the
    // window was never exposed.
    void ShowForm()
    {
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FrameWidgetOf(form)->windowHandle()));
        zeltest::Settle();
    }
    // Whether the field lies whole inside the box's client area.
    bool InView(TControl *c) const
    {
        // A child's Left and Top shift as the box scrolls, so they can be compared with the client
        // size directly; the scroll position must not be subtracted again.
        return c->Left() >= 0 && c->Top() >= 0 && c->Left() + c->Width() <= box->ClientWidth() &&
               c->Top() + c->Height() <= box->ClientHeight();
    }
    TForm *form = nullptr;
    TScrollBox *box = nullptr;
    QList<TEdit *> fields;
};

} // namespace

TEST_F(ScrollBoxTest, RangesAndBarsFollowTheChildrenAndTheBorderIsOutside)
{
    ShowForm();
    // The range ends exactly at the far edge of the furthest child, 393 down and 360 across, with
    // no margin added.
    EXPECT_EQ(box->VertScrollBar().Range(), 10 + 3 * 120 + 23);
    EXPECT_EQ(box->HorzScrollBar().Range(), 10 + 3 * 90 + 80);
    EXPECT_TRUE(box->ScrollBar(SB_VERT).Visible);
    EXPECT_TRUE(box->ScrollBar(SB_HORZ).Visible);
    const int bar = GetSystemMetricsForDpi(SM_CXVSCROLL, 96);
    // The border takes 2 pixels on each side, and the bars take their width from the right and
    // bottom edges only.
    EXPECT_EQ(box->ClientInWindow(), Rect(2, 2, 200 - 2 - bar, 150 - 2 - bar));
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    ASSERT_TRUE(GetScrollInfo(box->Handle(), SB_VERT, info));
    // nMax is the last position, not a count: a range of 393 gives 392.
    EXPECT_EQ(info.nMax, box->VertScrollBar().Range() - 1);
    EXPECT_EQ(int(info.nPage), box->ClientHeight());

    // a child moved in: the bar goes
    for (TEdit *e : fields.mid(1))
        e->SetVisible(false);
    // Hidden children do not count. The field left ends at 90 by 33, which fits the 196 by 146
    // client area.
    EXPECT_FALSE(box->ScrollBar(SB_VERT).Visible);
    EXPECT_FALSE(box->ScrollBar(SB_HORZ).Visible);
    EXPECT_EQ(box->ClientInWindow(), Rect(2, 2, 198, 148));
}

TEST_F(ScrollBoxTest, EveryChildIsReachedByBarWheelAndFocus)
{
    ShowForm();
    // the bar's steps
    box->Perform(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0));
    EXPECT_EQ(box->VertScrollBar().Position(), box->VertScrollBar().Increment());
    EXPECT_EQ(fields[0]->Top(), 10 - box->VertScrollBar().Increment());
    box->Perform(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0));
    // The box has not moved sideways, so field 3 still starts at 280 and InView is false; the
    // check on its bottom edge decides.
    EXPECT_TRUE(InView(fields[3]) || fields[3]->Top() + fields[3]->Height() <= box->ClientHeight());
    EXPECT_EQ(box->VertScrollBar().Position(), box->VertScrollBar().Range() - box->ClientHeight());
    box->Perform(WM_VSCROLL, MAKEWPARAM(SB_TOP, 0));
    EXPECT_EQ(fields[0]->Top(), 10);

    // the thumb: live only when tracking
    box->ScrollBar(SB_VERT).Info.nTrackPos = 100;
    box->Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 100));
    EXPECT_EQ(box->VertScrollBar().Position(), 0);
    box->Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 100));
    EXPECT_EQ(box->VertScrollBar().Position(), 100);
    box->VertScrollBar().SetTracking(true);
    box->ScrollBar(SB_VERT).Info.nTrackPos = 150;
    box->Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 150));
    EXPECT_EQ(box->VertScrollBar().Position(), 150);
    EXPECT_EQ(fields[0]->Top(), 10 - 150);

    // the wheel, over a child: the child does not take it, the box scrolls
    box->VertScrollBar().SetPosition(0);
    QWidget *client = ClientWidgetOf(fields[0]);
    const QPointF at(5, 5);
    // An angle of -120 is one wheel notch downwards, and one notch is worth three increments.
    QWheelEvent wheel(at, client->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(client, &wheel);
    zeltest::Settle();
    EXPECT_EQ(box->VertScrollBar().Position(), 3 * box->VertScrollBar().Increment());

    // focus: each field in turn is scrolled into view
    for (TEdit *e : fields) {
        e->SetFocus();
        zeltest::Settle();
        // InView checks both axes, so focus has to scroll sideways as well as down.
        EXPECT_TRUE(InView(e)) << e->Left() << "," << e->Top();
    }
    fields[0]->SetFocus();
    // Coming back from below, the box stops as soon as the field's top edge shows. That is
    // position 10, not 0, so Top reads 0 instead of 10.
    EXPECT_EQ(fields[0]->Top(), 0); // the least scroll that shows it

    box->SetAutoScroll(false); // the ranges stay; focus no longer scrolls
    fields[3]->SetFocus();
    EXPECT_FALSE(InView(fields[3]));
}

// The first bar has no parent or window and checks the arithmetic alone; the second is shown to
// check the painting.
TEST(ProgressBarTest, PositionStaysInRangeAndFillsItsShare)
{
    TProgressBar bar;
    bar.SetPosition(150);
    EXPECT_EQ(bar.Position(), 100);
    bar.SetRange(10, 20);
    // A new range pulls the old position in: 100 becomes 20.
    EXPECT_EQ(bar.Position(), 20);
    bar.SetPosition(5);
    EXPECT_EQ(bar.Position(), 10);
    bar.SetStep(4);
    bar.StepIt();
    bar.StepIt();
    EXPECT_EQ(bar.Position(), 18);
    bar.StepIt(); // past the end: starts again
    // The overshoot is carried over: 18 + 4 = 22 is 2 past the maximum of 20, so the bar goes on
    // at 10 + 2 = 12.
    EXPECT_EQ(bar.Position(), 12);
    bar.SetMax(5); // a maximum below the minimum takes it along
    EXPECT_EQ(bar.Min(), 5);
    EXPECT_EQ(bar.Position(), 5);

    auto *form = new TForm();
    form->SetBorderStyle(bsNone);
    form->SetBounds(60, 60, 200, 100);
    auto *shown = new TProgressBar(form);
    shown->SetParent(form);
    // A width of 102 less a 1-pixel border on each side leaves 100 pixels, so one percent is one
    // pixel.
    shown->SetBounds(10, 10, 102, 20);
    shown->SetPosition(25);
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FrameWidgetOf(form)->windowHandle()));
    zeltest::Settle();
    const QImage shot = FrameWidgetOf(form)->grab().toImage();
    // ColorToRGB keeps red in the lowest byte, so the channels are taken apart by hand for Qt.
    const QColor fill = QColor::fromRgb(ColorToRGB(clHighlight) & 0xFF, (ColorToRGB(clHighlight) >> 8) & 0xFF,
                                        (ColorToRGB(clHighlight) >> 16) & 0xFF);
    // At 25 percent, offsets 0 to 24 inside the border are filled. Offset 24 must have the fill
    // colour and offset 26, just past the edge, must not.
    EXPECT_EQ(shot.pixelColor(10 + 1 + 24, 20), fill);
    EXPECT_NE(shot.pixelColor(10 + 1 + 26, 20), fill);
    ResetForms();
}
