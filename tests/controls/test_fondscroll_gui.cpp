// Without controls_support.h: Outils.h and the rich content's headers name the same
// alignment enumerators, and this test opens an atom-editor drop-down.
#include "controls/Outils.FondScroll.h"
#include "platform/vcl/Caret.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WidgetBackend.h"
#include "richcontrols/Didar.Utils.AtomEditor.h"
#include "richcontrols/Didar.Utils.DropDownCalendar.h"
#include "richcontrols/Didar.Utils.DropDownListBox.h"
#include "tests/support/window_system.h"

#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

// Counts the Update calls and passes them on, so the panel still repaints as usual. Tests reset
// the counter themselves before the step they measure.
class CountingPanel : public TPanel {
public:
    using TPanel::TPanel;
    void Update() override
    {
        ++updates;
        TPanel::Update();
    }
    int updates = 0;
};

// A borderless 200 x 100 box holds a 400 x 400 child, so both directions have room to scroll. The
// handlers log both directions into one list, which lets tests check the order of vertical and
// horizontal events as well as their positions.
class FondScrollTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterFondScrollClasses();
        form = new TForm();
        form->SetBorderStyle(bsNone);
        form->SetBounds(40, 40, 300, 200);
        box = new TFondScroll(form);
        box->SetParent(form);
        box->SetBorderStyle(bsNoBorder);
        box->SetBounds(0, 0, 200, 100);
        child = new CountingPanel(form);
        child->SetParent(box);
        child->SetBounds(10, 10, 400, 400);
        box->OnVEndScrollEvent = [this](TFondScroll *, int p) { events.push_back({'V', p}); };
        box->OnHEndScrollEvent = [this](TFondScroll *, int p) { events.push_back({'H', p}); };
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FrameWidgetOf(form)->windowHandle()));
        zeltest::Settle();
        // Showing and sizing the form can already report positions, so the log is emptied once
        // things have settled.
        events.clear();
    }
    void TearDown() override
    {
        delete form;
        // These resets clear state that is not tied to the form, such as the static drop panel, so
        // that it does not reach the next test.
        TAtomEditor::ResetState();
        ResetForms();
        ResetCaret();
        QCoreApplication::processEvents();
    }
    // Packs the delta into the high word as the wheel message carries it. The 16-bit casts keep
    // the sign: -120 travels as 0xFF88.
    LRESULT Wheel(int delta) { return box->Perform(CM_MOUSEWHEEL, MAKEWPARAM(0, WORD(std::int16_t(delta))), 0); }
    TForm *form = nullptr;
    TFondScroll *box = nullptr;
    CountingPanel *child = nullptr;
    std::vector<std::pair<char, int>> events;
};

using Events = std::vector<std::pair<char, int>>;

TEST_F(FondScrollTest, ConstructionValues)
{
    EXPECT_FALSE(box->ParentBackground());
    EXPECT_TRUE(box->HorzScrollBar().Tracking());
    EXPECT_TRUE(box->VertScrollBar().Tracking());
    EXPECT_TRUE(box->AutoScrollFocus());
    EXPECT_FALSE(box->EnableMouseWheel());
    EXPECT_EQ(box->ColorStep(), 32);
    EXPECT_EQ(box->ColorTo(), clNone);
    EXPECT_TRUE(box->BackBitmap().Empty());
}

TEST_F(FondScrollTest, TheContentMovesWhenTheThumbIsReleasedNotWhileItIsDragged)
{
    // There is no real drag here, so the tracking position is filled in by hand before the
    // message.
    box->ScrollBar(SB_VERT).Info.nTrackPos = 120;
    box->Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 120));
    EXPECT_EQ(box->VertScrollBar().Position(), 0);
    EXPECT_EQ(child->Top(), 10);
    EXPECT_TRUE(events.empty());

    box->Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 120));
    EXPECT_EQ(box->VertScrollBar().Position(), 120);
    EXPECT_EQ(child->Top(), 10 - 120);
    EXPECT_EQ(events, (Events{{'V', 120}}));

    // the ends, the end of a scroll and codes out of range do nothing at all
    events.clear();
    for (int code : {int(SB_TOP), int(SB_BOTTOM), int(SB_ENDSCROLL), -1, 9})
        box->Perform(WM_VSCROLL, MAKEWPARAM(code, 0));
    EXPECT_EQ(box->VertScrollBar().Position(), 120);
    EXPECT_TRUE(events.empty());

    // line and page steps report the bar's position, each direction its own event
    box->Perform(WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0));
    // The bar stands at 120 from the thumb release, so one line up lands one increment below that.
    const int afterLine = 120 - box->VertScrollBar().Increment();
    box->Perform(WM_HSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0));
    // A page is the client width. The horizontal bar started at 0, so the position reported equals
    // one page.
    EXPECT_EQ(events, (Events{{'V', afterLine}, {'H', box->ClientWidth()}}));
    EXPECT_EQ(child->Left(), 10 - box->ClientWidth());
}

TEST_F(FondScrollTest, AVerticalEndOfScrollMakesTheChildrenRepaintAtOnce)
{
    auto *hidden = new CountingPanel(form);
    hidden->SetParent(box);
    hidden->SetVisible(false);
    // what scrolling itself repaints aside, the posted message makes the visible children
    // repaint once it arrives
    box->Perform(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0));
    // Both counters are cleared after the scroll, which may repaint by itself, and before the
    // event loop runs. What they count from here on comes from the posted message.
    child->updates = hidden->updates = 0;
    QTRY_VERIFY_WITH_TIMEOUT(child->updates > 0, 2000);
    EXPECT_EQ(hidden->updates, 0);
    // the horizontal end posts nothing
    box->Perform(WM_HSCROLL, MAKEWPARAM(SB_LINEDOWN, 0));
    child->updates = 0;
    // Lets pending messages arrive first; checking at once would pass even if one had been posted.
    zeltest::Settle();
    EXPECT_EQ(child->updates, 0);
}

TEST_F(FondScrollTest, TheWheelScrollsByItsRawDeltaUnlessAListHasTheFocus)
{
    // off: nothing moves and the message stays unanswered
    EXPECT_EQ(Wheel(-120), 0);
    EXPECT_EQ(box->VertScrollBar().Position(), 0);
    EXPECT_TRUE(events.empty());

    box->SetEnableMouseWheel(true);
    EXPECT_EQ(Wheel(-120), 1);
    // The position moves by the delta with its sign turned round, so -120 scrolls down by 120
    // pixels and not by a number of lines.
    EXPECT_EQ(box->VertScrollBar().Position(), 120);
    EXPECT_EQ(child->Top(), 10 - 120);
    EXPECT_EQ(events, (Events{{'V', 120}}));

    // a real wheel notch over the child comes to the box the same way
    QWidget *client = ClientWidgetOf(child);
    const QPointF at(5, 5);
    QWheelEvent wheel(at, client->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    // Sent to the child's own widget, so it has to find its way up to the box. It adds another 120
    // to the 120 reached above.
    QCoreApplication::sendEvent(client, &wheel);
    zeltest::Settle();
    EXPECT_EQ(events, (Events{{'V', 120}, {'V', 240}}));
    EXPECT_EQ(box->VertScrollBar().Position(), 240);

    // a list box with the focus keeps the wheel: the box does not move
    auto *list = new TListBox(form);
    list->SetParent(child);
    list->SetBounds(0, 0, 100, 60);
    list->SetFocus();
    zeltest::Settle();
    // The box decides by the active control, so the rest of the test means nothing unless the list
    // really got the focus.
    ASSERT_EQ(Screen().ActiveControl(), list);
    const int shown = box->VertScrollBar().Position(); // the list was scrolled into view
    events.clear();
    EXPECT_EQ(Wheel(-120), 0);
    EXPECT_EQ(box->VertScrollBar().Position(), shown);
    EXPECT_TRUE(events.empty());
}

TEST_F(FondScrollTest, AWheelTurnClosesAnOpenAtomDropDownEvenWhenTheWheelIsOff)
{
    auto *panel = new TDropDownListBox(form);
    panel->SetDropLocation({50, 50});
    panel->SetDropSize({80, 60});
    // The editor looks at this static pointer to tell whether a list is open, so the panel must be
    // registered here before it drops down.
    TAtomEditor::fDropPanel = panel;
    panel->DropDown();
    zeltest::Settle();
    ASSERT_TRUE(TAtomEditor::IsDropListVisible());
    Wheel(-120);
    EXPECT_FALSE(TAtomEditor::IsDropListVisible());
    EXPECT_EQ(box->VertScrollBar().Position(), 0);
    delete panel;
    // The static pointer must not outlast the panel it points to.
    TAtomEditor::fDropPanel = nullptr;
}

TEST_F(FondScrollTest, AResizeReportsBothPositionsAndCentresTheSingleChild)
{
    child->SetBounds(10, 10, 60, 40);
    box->SetAlignCenter(true);
    events.clear();
    box->SetBounds(0, 0, 220, 120);
    // One resize reports both directions, vertical first, although neither position changed.
    EXPECT_EQ(events, (Events{{'V', 0}, {'H', 0}}));
    EXPECT_EQ(child->Left(), (box->ClientWidth() - 60) / 2);
    EXPECT_EQ(child->Top(), (box->ClientHeight() - 40) / 2);
}

TEST_F(FondScrollTest, FocusScrollsIntoViewOnlyWithAutoScrollFocus)
{
    auto *edit = new TEdit(form);
    edit->SetParent(child);
    edit->SetBounds(10, 300, 80, 21);
    // With the child at 10 the edit lies 310 pixels down, far below the visible 100, so focusing
    // it has to scroll if scrolling is allowed.
    box->SetAutoScrollFocus(false);
    edit->SetFocus();
    zeltest::Settle();
    EXPECT_EQ(box->VertScrollBar().Position(), 0);
    // Takes the focus away from the edit; setting it again would otherwise be no change of focus
    // and would scroll nothing.
    form->SetFocus();
    box->SetAutoScrollFocus(true);
    edit->SetFocus();
    zeltest::Settle();
    EXPECT_GT(box->VertScrollBar().Position(), 0);
}

TEST_F(FondScrollTest, ColourSettingsRepaintButKeepTheBackgroundColour)
{
    const TColor before = box->Color();
    box->SetColorTo(clRed);
    TBitmap bitmap(4, 4);
    box->SetBackBitmap(bitmap);
    EXPECT_EQ(box->ColorTo(), clRed);
    EXPECT_EQ(box->BackBitmap().Width(), 4);
    EXPECT_EQ(box->Color(), before);
    TBitmap shot(box->Width(), box->Height());
    box->PaintTo(shot.DC(), 0, 0);
    const QImage img = shot.Image();
    // The box's colour may be a system colour, so it is resolved to plain RGB before its channels
    // are compared.
    const auto rgb = std::uint32_t(ColorToRGB(before));
    // Pixel (3, 3) lies outside the child, which starts at (10, 10), so it shows the box's own
    // background: neither the red ColorTo nor the bitmap.
    EXPECT_EQ(qRed(img.pixel(3, 3)), int(GetRValue(rgb)));
    EXPECT_EQ(qBlue(img.pixel(3, 3)), int(GetBValue(rgb)));
}

} // namespace
