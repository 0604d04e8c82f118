// The system caret: one per process, the cumulative hide count, position, ownership, the
// inverted rectangle over the window's painting, and the blink.
#include "platform/vcl/Caret.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WidgetBackend.h"

#include <QGuiApplication>
#include <QImage>
#include <QStyleHints>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

// A plain white surface: the caret inverts what lies under it, so on this control it shows as
// black.
class Sheet : public TCustomControl {
public:
    using TCustomControl::TCustomControl;

protected:
    void Paint() override
    {
        Canvas().Brush().SetColor(clWhite);
        Canvas().FillRect(ClientRect());
    }
};

// Two sheets of 100 x 100 stand side by side in one form, so that a test can tell the window
// owning the caret from its neighbour.
class CaretTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = new TForm(&rtl::Application());
        form->SetClientSize(200, 100);
        a = new Sheet(form);
        a->SetBounds(0, 0, 100, 100);
        a->SetParent(form);
        b = new Sheet(form);
        b->SetBounds(100, 0, 100, 100);
        b->SetParent(form);
        form->Show();
    }
    void TearDown() override { ResetForms(); }
    QImage Shot(TWinControl *c) { return ClientWidgetOf(c)->grab().toImage(); }
    // The alpha byte is masked off, so the test looks at the colour alone.
    bool Black(const QImage &img, int x, int y) { return (img.pixel(x, y) & 0xFFFFFF) == 0; }

    TForm *form = nullptr;
    Sheet *a = nullptr;
    Sheet *b = nullptr;
};

} // namespace

TEST_F(CaretTest, HideCountOwnershipAndOneCaretPerProcess)
{
    TPoint p;
    EXPECT_FALSE(ShowCaret(0)) << "no caret yet";
    EXPECT_FALSE(GetCaretPos(&p));
    // The value is not the handle of a window, so no caret may come of it.
    EXPECT_FALSE(CreateCaret(0xDEAD, 0, 2, 10));

    ASSERT_TRUE(CreateCaret(a->Handle(), 0, 2, 10));
    EXPECT_FALSE(CaretVisibleNow()) << "a new caret starts hidden";
    EXPECT_FALSE(ShowCaret(b->Handle())) << "not the owner";
    EXPECT_TRUE(ShowCaret(a->Handle()));
    EXPECT_TRUE(CaretVisibleNow());

    // Each entry: hide (+1) or show (-1), and whether the caret shows after it.
    const struct {
        int step;
        bool shows;
    } steps[] = {{+1, false}, {+1, false}, {-1, false}, {-1, true}, {-1, true}, {+1, false}, {-1, true}};
    // Starting from a shown caret, the hide count goes 1, 2, 1, 0, 0, 1, 0, and the caret shows at
    // 0. The fifth step tells most: a show at 0 must not take the count to -1, or the hide after
    // it would only bring it back to 0 and leave the caret visible.
    for (const auto &s : steps) {
        EXPECT_TRUE(s.step > 0 ? HideCaret(0) : ShowCaret(0));
        EXPECT_EQ(CaretVisibleNow(), s.shows);
    }

    EXPECT_TRUE(SetCaretPos(7, 9));
    ASSERT_TRUE(GetCaretPos(&p));
    EXPECT_EQ(p, (TPoint{7, 9}));
    EXPECT_EQ(CaretRect(), Bounds(7, 9, 2, 10));

    // A second caret replaces the first; its window then owns the only one.
    ASSERT_TRUE(CreateCaret(b->Handle(), 0, 0, 12));
    // A width of 0 asks for the system's border width, taken at the DPI of the owning control.
    EXPECT_EQ(CaretRect().Width(), GetSystemMetricsForDpi(SM_CXBORDER, b->CurrentPPI()));
    EXPECT_FALSE(ShowCaret(a->Handle()));
    EXPECT_TRUE(ShowCaret(b->Handle()));
    ASSERT_TRUE(GetCaretPos(&p));
    // The new caret starts at the origin and does not inherit the 7, 9 of the one it replaced.
    EXPECT_EQ(p, (TPoint{0, 0}));

    EXPECT_TRUE(DestroyCaret());
    // The first call removed the caret, so there is nothing left to destroy, nor to move on the
    // next line.
    EXPECT_FALSE(DestroyCaret());
    EXPECT_FALSE(SetCaretPos(1, 1));

    // The caret goes with its window.
    ASSERT_TRUE(CreateCaret(a->Handle(), 0, 2, 10));
    delete a;
    a = nullptr;
    EXPECT_FALSE(ShowCaret(0));
    EXPECT_EQ(CaretWindow(), HWND(0));
}

TEST_F(CaretTest, TheCaretInvertsWhatTheWindowPainted)
{
    // Blinking is turned off first; otherwise a grab could fall in the hidden phase and find no
    // caret.
    SetCaretBlinkTime(INFINITE);
    ASSERT_TRUE(CreateCaret(a->Handle(), 0, 2, 10));
    SetCaretPos(5, 5);
    EXPECT_FALSE(Black(Shot(a), 5, 5)) << "hidden";
    ShowCaret(0);
    QImage img = Shot(a);
    // A caret of 2 x 10 at 5, 5 covers x 5 to 6 and y 5 to 14. The four checks take its first and
    // last pixels and the ones just past its right and bottom edges.
    EXPECT_TRUE(Black(img, 5, 5));
    EXPECT_TRUE(Black(img, 6, 14));
    EXPECT_FALSE(Black(img, 7, 5));
    EXPECT_FALSE(Black(img, 5, 15));
    EXPECT_FALSE(Black(Shot(b), 5, 5)) << "only in its own window";

    SetCaretPos(40, 20);
    img = Shot(a);
    // Moving the caret must give the old place its white back as well as invert the new one.
    EXPECT_FALSE(Black(img, 5, 5));
    EXPECT_TRUE(Black(img, 40, 20));
    HideCaret(0);
    EXPECT_FALSE(Black(Shot(a), 40, 20));

    // The gray caret inverts every other pixel.
    ASSERT_TRUE(CreateCaret(a->Handle(), 1, 4, 4));
    ShowCaret(0);
    img = Shot(a);
    // The inverted pixels form a checkerboard: those where x + y is even turn black and the others
    // stay white.
    EXPECT_TRUE(Black(img, 0, 0));
    EXPECT_FALSE(Black(img, 1, 0));
    EXPECT_TRUE(Black(img, 1, 1));
    EXPECT_FALSE(Black(img, 0, 1));
}

TEST_F(CaretTest, TheCaretBlinksAtTheBlinkTime)
{
    // Qt's flash time counts a full cycle, shown and hidden, while the blink time is one phase,
    // hence the half. The previous test sets INFINITE, so that value must no longer stand here.
    EXPECT_EQ(GetCaretBlinkTime(), unsigned(QGuiApplication::styleHints()->cursorFlashTime() / 2));
    SetCaretBlinkTime(25);
    EXPECT_EQ(GetCaretBlinkTime(), 25u);
    ASSERT_TRUE(CreateCaret(a->Handle(), 0, 2, 10));
    ShowCaret(0);
    ASSERT_TRUE(CaretVisibleNow());
    // Waits for the state to change instead of sleeping a fixed time; 2000 ms leaves ample room
    // for a 25 ms phase on a slow machine.
    ASSERT_TRUE(QTest::qWaitFor([] { return !CaretVisibleNow(); }, 2000));
    EXPECT_FALSE(Black(Shot(a), 0, 0)) << "the hidden phase paints nothing";
    ASSERT_TRUE(QTest::qWaitFor([] { return CaretVisibleNow(); }, 2000));
    EXPECT_TRUE(Black(Shot(a), 0, 0));

    // A hidden caret does not blink, and shows at once when shown again.
    HideCaret(0);
    ShowCaret(0);
    EXPECT_TRUE(CaretVisibleNow());
    SetCaretBlinkTime(INFINITE);
    QTest::qWait(60);
    EXPECT_TRUE(CaretVisibleNow()) << "no blinking";
}
