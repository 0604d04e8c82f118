// Geometry computed by the layer: alignment with margins and padding, anchors, constraints,
// auto size, the non-client frame; font and colour inheritance.
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WidgetBackend.h"
#include "tests/support/qstring_printer.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

// A control whose window styles a test can choose, which counts Resize calls and keeps the font
// and colour messages it receives. The members are public so that a test can take a starting count
// or clear the notes after its set-up.
class Panel : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // Read in CreateParams, so they must be set before the handle is created to show up in the
    // frame.
    DWORD style = 0, exStyle = 0;
    int resizes = 0;
    QList<UINT> notes;

protected:
    void CreateParams(TCreateParams &p) override
    {
        TCustomControl::CreateParams(p);
        p.Style |= style;
        p.ExStyle |= exStyle;
    }
    void Resize() override { ++resizes; }
    void Dispatch(TMessage &m) override
    {
        // The message is only noted here and still goes on to the base; keeping it back would cut
        // off the inherited handling.
        if (m.Msg == CM_FONTCHANGED || m.Msg == CM_COLORCHANGED || m.Msg == CM_PARENTFONTCHANGED)
            notes << m.Msg;
        TCustomControl::Dispatch(m);
    }
};

class Box : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    int wantedWidth = 0, wantedHeight = 0;

protected:
    // Stands in for measured content: returning true accepts the size written to w and h, so with
    // auto size on, the bounds a caller asks for give way to it.
    bool CanAutoSize(int &w, int &h) override
    {
        w = wantedWidth;
        h = wantedHeight;
        return true;
    }
};

template <class T>
T *Child(TWinControl *parent, int l, int t, int w, int h, TAlign align = alNone)
{
    auto *c = new T(parent);
    // Bounds and alignment are set before SetParent, so the parent's first layout already sees the
    // Top that orders aligned siblings. The parent is also the owner and frees the control.
    c->SetBounds(l, t, w, h);
    c->SetAlign(align);
    c->SetParent(parent);
    return c;
}

} // namespace

TEST(Geometry, AlignmentFillsTheClientAreaInTheVclOrder)
{
    Panel host;
    host.SetBounds(0, 0, 200, 100);
    host.Padding().SetBounds(2, 2, 2, 2);
    // Creation order differs from layout order: the bottom comes first and top2 before top1, so
    // the expected rectangles cannot come from creation order alone.
    auto *bottom = Child<Panel>(&host, 0, 0, 10, 10, alBottom);
    auto *top2 = Child<Panel>(&host, 0, 50, 10, 15, alTop);
    auto *top1 = Child<Panel>(&host, 0, 0, 10, 10, alTop);
    auto *left = Child<Panel>(&host, 0, 0, 30, 10, alLeft);
    left->SetAlignWithMargins(true);
    // Margins take room outside the control. Left starts at 2 + 1 = 3 and spans 27 + 2 = 29 to 88
    // - 4 = 84; the client then starts at 33 + 3 = 36.
    left->Margins().SetBounds(1, 2, 3, 4);
    auto *right = Child<Panel>(&host, 0, 0, 20, 10, alRight);
    auto *client = Child<Panel>(&host, 0, 0, 10, 10, alClient);

    // Tops in the order of their Top, then bottoms, lefts, rights, the client.
    EXPECT_EQ(top1->BoundsRect(), Rect(2, 2, 198, 12));
    EXPECT_EQ(top2->BoundsRect(), Rect(2, 12, 198, 27));
    EXPECT_EQ(bottom->BoundsRect(), Rect(2, 88, 198, 98));
    EXPECT_EQ(left->BoundsRect(), Rect(3, 29, 33, 84));
    EXPECT_EQ(right->BoundsRect(), Rect(178, 27, 198, 88));
    EXPECT_EQ(client->BoundsRect(), Rect(36, 27, 178, 88));

    host.SetBounds(0, 0, 300, 150);
    // The far edges follow the host: 300 - 2 - 20 = 278 and 150 - 2 - 10 = 138.
    EXPECT_EQ(client->BoundsRect(), Rect(36, 27, 278, 138));
    EXPECT_EQ(bottom->BoundsRect(), Rect(2, 138, 298, 148));

    // With alignment disabled nothing moves until it is enabled again.
    host.DisableAlign();
    host.SetBounds(0, 0, 400, 150);
    EXPECT_EQ(client->Width(), 242);
    host.EnableAlign();
    EXPECT_EQ(client->Width(), 342);

    // Constraints: the control keeps its size and the rest gets the difference back.
    top1->Constraints().SetMaxHeight(5);
    EXPECT_EQ(top1->Height(), 5);
    EXPECT_EQ(top2->Top(), 7);
}

TEST(Geometry, AnchorsKeepTheirDistancesAfterResizes)
{
    Panel host;
    host.SetBounds(0, 0, 200, 100);
    auto *right = Child<Panel>(&host, 150, 10, 40, 20);
    // The control ends at 190 in a host 200 wide, so it keeps 10 from the right edge: at 300 it
    // ends at 290 and its width of 40 puts Left at 250.
    right->SetAnchors(TAnchors(akTop | akRight));
    auto *stretch = Child<Panel>(&host, 10, 40, 180, 20);
    // Anchored on both sides, it keeps 10 at each and the width gives way: 180 becomes 280.
    stretch->SetAnchors(TAnchors(akLeft | akTop | akRight));
    auto *corner = Child<Panel>(&host, 150, 70, 40, 20);
    corner->SetAnchors(TAnchors(akRight | akBottom));
    auto *floating = Child<Panel>(&host, 80, 10, 40, 20);
    // With neither left nor right anchored, the centre is at 100 of 200, one half. At 300 it goes
    // to 150, so Left is 150 - 20 = 130.
    floating->SetAnchors(TAnchors(akTop));

    host.SetBounds(0, 0, 300, 160);
    EXPECT_EQ(right->BoundsRect(), Rect(250, 10, 290, 30));
    EXPECT_EQ(stretch->BoundsRect(), Rect(10, 40, 290, 60));
    EXPECT_EQ(corner->BoundsRect(), Rect(250, 130, 290, 150));
    EXPECT_EQ(floating->Left(), 130); // the centre keeps its proportion
    host.SetBounds(0, 0, 200, 100);
    EXPECT_EQ(right->Left(), 150);
    EXPECT_EQ(stretch->Width(), 180);
    // A move by the program takes new distances.
    right->SetLeft(100);
    // After the move the right edge is at 140, 60 from the host's edge. At 250 it ends at 190, so
    // Left is 150.
    host.SetBounds(0, 0, 250, 100);
    EXPECT_EQ(right->Left(), 150);
}

TEST(Geometry, AutoSizeFollowsContentAndChildren)
{
    Panel host;
    host.SetBounds(0, 0, 200, 100);
    auto *box = Child<Box>(&host, 5, 5, 10, 10);
    box->wantedWidth = 33;
    box->wantedHeight = 12;
    box->SetAutoSize(true);
    EXPECT_EQ(box->BoundsRect(), Bounds(5, 5, 33, 12));
    box->SetBounds(5, 5, 100, 100); // the content decides
    EXPECT_EQ(box->Width(), 33);

    auto *frame = Child<Panel>(&host, 0, 0, 10, 10);
    frame->style = WS_BORDER;
    frame->HandleNeeded();
    frame->Padding().SetRight(4);
    auto *inner = Child<Panel>(frame, 3, 2, 20, 30);
    frame->SetAutoSize(true);
    // Two borders of 1, the child's Left of 3, its width of 20 and the right padding of 4 make 29.
    // No bottom padding is set, so the height is 2 + 2 + 30 = 34.
    EXPECT_EQ(frame->Width(), 2 + 3 + 20 + 4);
    EXPECT_EQ(frame->Height(), 2 + 2 + 30);
    inner->SetWidth(40);
    EXPECT_EQ(frame->Width(), 2 + 3 + 40 + 4);
}

TEST(Geometry, TheNonClientFrameComesFromTheStyles)
{
    // Client rectangles expected in a 100 x 60 window. A border takes 1 on each side, a client
    // edge 2 and a scroll bar 17: with a border and both bars the client ends at 99 - 17 = 82 and
    // 59 - 17 = 42.
    struct Row {
        DWORD style, exStyle;
        TRect client;
    } rows[] = {
        {0, 0, Rect(0, 0, 100, 60)},
        {WS_BORDER, 0, Rect(1, 1, 99, 59)},
        {0, WS_EX_CLIENTEDGE, Rect(2, 2, 98, 58)},
        {WS_VSCROLL, 0, Rect(0, 0, 83, 60)},
        {WS_BORDER | WS_HSCROLL | WS_VSCROLL, 0, Rect(1, 1, 82, 42)},
    };
    Panel host;
    host.SetBounds(0, 0, 300, 300);
    for (const Row &r : rows) {
        Panel p;
        p.style = r.style;
        p.exStyle = r.exStyle;
        p.SetParent(&host);
        p.SetBounds(0, 0, 100, 60);
        p.HandleNeeded();
        EXPECT_EQ(p.ClientInWindow(), r.client) << r.style << " " << r.exStyle;
        EXPECT_EQ(p.ClientWidth(), r.client.Width());
        const QWidget *client = ClientWidgetOf(&p);
        EXPECT_EQ(client->geometry(), r.client.toQRect());
    }

    // Forms add Windows 10's fixed frame to their client area.
    struct FormRow {
        TFormBorderStyle style;
        int dw, dh;
    } forms[] = {{bsNone, 0, 0}, {bsSizeable, 16, 39}, {bsSingle, 6, 29}, {bsDialog, 6, 29}, {bsToolWindow, 6, 23}};
    for (const FormRow &f : forms) {
        TForm form;
        form.SetBorderStyle(f.style);
        form.SetClientSize(300, 200);
        EXPECT_EQ(form.Width(), 300 + f.dw) << int(f.style);
        EXPECT_EQ(form.Height(), 200 + f.dh) << int(f.style);
        TRect r = Bounds(0, 0, 300, 200);
        // The same frame worked out from the style bits alone must agree with the form's own
        // width, 316 for bsSizeable.
        AdjustWindowRectEx(r, form.Params().Style, false, form.Params().ExStyle);
        EXPECT_EQ(r.Width(), form.Width());
    }
}

TEST(Geometry, FontAndColourComeFromTheParentUntilSetOwn)
{
    TForm form;
    auto *panel = Child<Panel>(&form, 0, 0, 50, 50);
    auto *inner = Child<Panel>(panel, 0, 0, 10, 10);
    inner->SetParentColor(true);
    panel->notes.clear();
    inner->notes.clear();

    form.Font().SetName("DejaVu Sans");
    form.Font().SetHeight(-15);
    EXPECT_EQ(panel->Font().Height(), -15);
    EXPECT_EQ(inner->Font().Name(), "DejaVu Sans");
    EXPECT_TRUE(panel->ParentFont());
    EXPECT_TRUE(panel->notes.contains(CM_PARENTFONTCHANGED));
    EXPECT_TRUE(panel->notes.contains(CM_FONTCHANGED));

    // An own font stops the inheritance for the control and those that inherit from it.
    panel->Font().SetHeight(-20);
    // Changing the control's font object is enough to clear ParentFont; no separate call is
    // needed.
    EXPECT_FALSE(panel->ParentFont());
    EXPECT_EQ(inner->Font().Height(), -20);
    form.Font().SetHeight(-9);
    EXPECT_EQ(panel->Font().Height(), -20);
    // Inheriting again takes the form's present height of -9, not the -15 it had when the panel
    // left, and hands it on to inner.
    panel->SetParentFont(true);
    EXPECT_EQ(panel->Font().Height(), -9);
    EXPECT_EQ(inner->Font().Height(), -9);

    panel->SetColor(clYellow);
    EXPECT_EQ(inner->Color(), clYellow);
    EXPECT_TRUE(inner->ParentColor());
    inner->SetColor(clRed);
    EXPECT_FALSE(inner->ParentColor());
    panel->SetColor(clAqua);
    EXPECT_EQ(inner->Color(), clRed);
}

TEST(Geometry, SizeNotificationsComeOncePerChange)
{
    Panel host;
    host.SetBounds(0, 0, 100, 100);
    auto *p = Child<Panel>(&host, 0, 0, 10, 10, alClient);
    // Creation and the first alignment may already have counted, so only the difference is
    // checked.
    const int before = p->resizes;
    host.SetBounds(0, 0, 120, 100);
    EXPECT_EQ(p->resizes, before + 1);
    host.SetBounds(5, 5, 120, 100); // moved only
    EXPECT_EQ(p->resizes, before + 1);
}
