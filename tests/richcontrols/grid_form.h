#pragma once
// What the grid's window tests start from: the node tree's form (400 x 300, borderless)
// holding one TZELGrid of `cols` columns, its window created and its messages pumped;
// ShowForm puts it on screen for real mouse input.
#include "controls/GDIPUtils.Bitmap.h"
#include "platform/vcl/WidgetBackend.h"
#include "richcontrols/Didar.ZELGrid.h"
#include "tests/richcontrols/nodetree_form.h"

#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace gridtest {

using nodetreetest::Pump;

class GridFixture : public ::testing::Test {
protected:
    void MakeGrid(int cols, const vcl::TRect &bounds = vcl::Bounds(0, 0, 360, 260))
    {
        grid = nodetreetest::PlaceTreeOnForm<TZELGrid>(form, bounds);
        grid->SetColCount(cols);
        grid->HandleNeeded();
        Pump();
    }
    void SetUp() override { MakeGrid(4); }
    void TearDown() override
    {
        if (vcl::GetCaptureControl())
            vcl::ReleaseCapture();
        delete form;
        form = nullptr;
        Pump();
        TNodeTree::SetAnimationsTimed(true);
        FinaliserGDIPBitmap();
    }
    void ShowForm()
    {
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
        Pump();
    }
    QWindow *Window() const { return vcl::FrameWidgetOf(form)->windowHandle(); }
    // Grid client points to form points.
    QPoint F(QPoint p) const
    {
        const vcl::TPoint q = grid->ClientToParent({p.x(), p.y()});
        return {q.X, q.Y};
    }
    QPoint CellCentre(int col, int row) const
    {
        const vcl::TRect r = grid->CellRect(col, row);
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    void Click(QPoint p)
    {
        QTest::mousePress(Window(), Qt::LeftButton, {}, F(p));
        QTest::mouseRelease(Window(), Qt::LeftButton, {}, F(p));
        Pump();
    }

    vcl::TForm *form = nullptr;
    TZELGrid *grid = nullptr;
};

} // namespace gridtest
