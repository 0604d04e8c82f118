#pragma once
// What the grid's window tests start from: the node tree's form (400 x 300, borderless)
// holding one TZELGrid of `cols` columns, its window created and its messages pumped.
#include "richcontrols/Didar.ZELGrid.h"
#include "tests/richcontrols/nodetree_form.h"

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
        delete form;
        form = nullptr;
        Pump();
        TNodeTree::SetAnimationsTimed(true);
    }

    vcl::TForm *form = nullptr;
    TZELGrid *grid = nullptr;
};

} // namespace gridtest
