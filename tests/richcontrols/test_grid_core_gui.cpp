// The grid's interface on a form offscreen: its constructor and loading defaults, rows
// added from value lists, the row count, cells, objects and cell data of missing cells,
// columns hidden and shown, comments and indicators, hints, and the grid's own messages.
#include "richcontrols/Didar.ZELGrid.h"

#include "controls/Didar.ZELStyleManager.h"
#include "platform/rtl/Exceptions.h"
#include "tests/richcontrols/grid_form.h"

#include <gtest/gtest.h>

using namespace vcl;

namespace {

using gridtest::GridFixture;
using gridtest::Pump;

TEST_F(GridFixture, ConstructorDefaults)
{
    EXPECT_TRUE(grid->GridMode());
    EXPECT_TRUE(grid->AutoEdit());
    EXPECT_EQ(grid->ScrollBars(), ssBoth);
    EXPECT_EQ(grid->GridLines(), glBoth);
    EXPECT_TRUE(grid->Defaults().SingleLine());
    EXPECT_FALSE(grid->Folders());
    EXPECT_EQ(grid->Options().Bits(), 524319u);
    EXPECT_EQ(grid->HeaderHeight(), 28);
    EXPECT_EQ(grid->Defaults().RowHeight(), 28);
    EXPECT_EQ(grid->RowEvenColor(), CurrentStyleManager()->Grid()->RowEvenColor());
    EXPECT_EQ(grid->RowOddColor(), TColor(16448250));
    EXPECT_FALSE(grid->Modified());
}

TEST_F(GridFixture, AddRowConvertsEachElementByItsKind)
{
    TZELRow *row = grid->AddRow({12, "abc", true, 2.5});
    ASSERT_EQ(grid->Rows(0), row);
    EXPECT_EQ(grid->Cells(0, 0).Type(), vtInteger);
    EXPECT_EQ(grid->Cells(0, 0).AsInteger(), 12);
    EXPECT_EQ(grid->Cells(1, 0).Type(), vtString);
    EXPECT_EQ(grid->Cells(1, 0).AsString(), QStringLiteral("abc"));
    EXPECT_EQ(grid->Cells(2, 0).Type(), vtBoolean);
    EXPECT_TRUE(grid->Cells(2, 0).AsBoolean());
    EXPECT_EQ(grid->Cells(3, 0).Type(), vtFloat);
    EXPECT_DOUBLE_EQ(grid->Cells(3, 0).AsFloat(), 2.5);

    // A UTF-16 character stores nothing but takes its column; amounts, 64-bit integers,
    // variants and objects have their own conversions; values beyond the columns are dropped.
    grid->AddRow({u'x', rtl::Currency::FromRaw(12345), QVariant(7), static_cast<const rtl::TPersistent *>(grid), 9});
    EXPECT_EQ(grid->Cells(0, 1).Type(), vtNull);
    EXPECT_EQ(grid->Cells(1, 1).Type(), vtFloat);
    EXPECT_DOUBLE_EQ(grid->Cells(1, 1).AsFloat(), 1.2345);
    EXPECT_EQ(grid->Cells(2, 1).Type(), vtString);
    EXPECT_EQ(grid->Cells(2, 1).AsString(), QStringLiteral("7"));
    EXPECT_EQ(grid->Cells(3, 1).AsString(), QStringLiteral("TZELGrid"));
    EXPECT_EQ(grid->Rows(1)->ColCount(), 4);

    grid->AddRow({std::int64_t(1) << 40, 'c'});
    EXPECT_EQ(grid->Cells(0, 2).Type(), vtFloat);
    EXPECT_DOUBLE_EQ(grid->Cells(0, 2).AsFloat(), 1099511627776.0);
    EXPECT_EQ(grid->Cells(1, 2).AsString(), QStringLiteral("c"));
}

TEST_F(GridFixture, AddRowUnderAParentAndInsRow)
{
    TZELRow *a = grid->AddRow({1});
    TZELRow *b = grid->AddRow({2});
    TZELRow *child = grid->AddRow(a, {3});
    ASSERT_EQ(child->Parent(), a);
    EXPECT_EQ(grid->Cells(0, 1).AsInteger(), 3); // display order: a, its child, b
    TZELRow *before = grid->InsRow(1, imBefore);
    EXPECT_EQ(grid->Rows(1), before);
    TZELRow *after = grid->InsRow(b, imAfter);
    EXPECT_EQ(grid->Rows(grid->RowCount() - 1), after);
    TZELRow *inside = grid->InsRow(b, imInside);
    EXPECT_EQ(inside->Parent(), b);
    // Out of range: appended at the top level.
    TZELRow *appended = grid->InsRow(99, imBefore);
    EXPECT_EQ(appended->Parent(), nullptr);
    EXPECT_EQ(grid->Last(), appended);
}

TEST_F(GridFixture, RowCount)
{
    grid->SetRowCount(3);
    EXPECT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->RootCount(), 3);
    grid->SetRowCount(0);
    EXPECT_EQ(grid->RowCount(), 0);

    // The last top-level row goes with its children: the count falls below the value
    // asked, and no row comes back.
    grid->AddRow({1});
    TZELRow *parent = grid->AddRow({2});
    grid->AddRow(parent, {3});
    grid->AddRow(parent, {4});
    ASSERT_EQ(grid->RowCount(), 4);
    grid->SetRowCount(3);
    EXPECT_EQ(grid->RowCount(), 1);
    EXPECT_EQ(grid->Cells(0, 0).AsInteger(), 1);
}

TEST_F(GridFixture, MissingCells)
{
    grid->AddRow({1, 2});
    const int col = 1;
    for (const int row : {-1, 1, 50}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(grid->Rows(row), nullptr);
        EXPECT_EQ(grid->Cells(col, row).Type(), vtNull);
        grid->SetCells(col, row, TZELValue(5)); // does nothing, raises nothing
        EXPECT_EQ(grid->Objects(col, row), nullptr);
        EXPECT_EQ(grid->Colors(col, row), grid->Color());
        EXPECT_FALSE(grid->WindowBtn(col, row));
        EXPECT_FALSE(grid->ShowDecimal(col, row));
        EXPECT_EQ(grid->CellFormat(col, row), QString());
        EXPECT_EQ(grid->Indicators(col, row), TCellIndicator::ciNone);
        EXPECT_THROW(grid->PCells(col, row), rtl::EArgumentOutOfRangeException);
        EXPECT_THROW(grid->CellIsEmpty(col, row), rtl::EArgumentOutOfRangeException);
    }
    // A column outside the row: no cell data, no value pointer.
    for (const int c : {-1, 4}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(grid->PCells(c, 0), nullptr);
        EXPECT_EQ(grid->CellData(c, 0), nullptr);
        grid->SetColors(c, 0, TColor(255));
        EXPECT_EQ(grid->Colors(c, 0), grid->Color());
    }
    EXPECT_EQ(grid->Cells(col, 0).AsInteger(), 2);
}

} // namespace
