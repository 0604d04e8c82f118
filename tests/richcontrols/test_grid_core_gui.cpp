// The grid's interface on a form offscreen: its constructor and loading defaults, rows
// added from value lists, the row count, cells, objects and cell data of missing cells,
// columns hidden and shown, comments and indicators, hints, and the grid's own messages.
#include "richcontrols/Didar.ZELGrid.h"

#include "controls/Didar.ZELStyleManager.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/WinApi.h"
#include "richcontrols/Didar.ZELControls.ActionBar.h"
#include "tests/richcontrols/grid_form.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace vcl;

namespace {

using gridtest::GridFixture;
using gridtest::Pump;

// Drives a grid of four columns through its public methods, by messages sent with Perform, and by
// mouse clicks on a shown form. Handlers append what they receive to local lists, which are then
// compared with the exact expected sequence, so an extra, missing or misplaced event fails.
// Changes that the grid posts to itself arrive only when Pump runs the queue. The two loading
// tests build their own form from text instead of using the fixture, and delete it at the end.
TEST_F(GridFixture, ConstructorDefaults)
{
    EXPECT_TRUE(grid->GridMode());
    EXPECT_TRUE(grid->AutoEdit());
    EXPECT_EQ(grid->ScrollBars(), ssBoth);
    EXPECT_EQ(grid->GridLines(), glBoth);
    EXPECT_TRUE(grid->Defaults().SingleLine());
    EXPECT_FALSE(grid->Folders());
    // Comparing the whole mask catches an option added to the defaults as well as one lost.
    EXPECT_EQ(grid->Options().Bits(), 524319u);
    EXPECT_EQ(grid->HeaderHeight(), 28);
    EXPECT_EQ(grid->Defaults().RowHeight(), 28);
    // The even colour is taken from the current style manager, while the odd colour is a constant
    // of the grid.
    EXPECT_EQ(grid->RowEvenColor(), CurrentStyleManager()->Grid()->RowEvenColor());
    EXPECT_EQ(grid->RowOddColor(), TColor(16448250));
    EXPECT_FALSE(grid->Modified());
}

TEST_F(GridFixture, AddRowConvertsEachElementByItsKind)
{
    // Elements fill the columns from the left, and the C++ type of each decides the type of the
    // stored value.
    TZELRow *row = grid->AddRow({12, "abc", true, 2.5});
    ASSERT_EQ(grid->Rows(0), row);
    EXPECT_FALSE(row->FullRow());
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

    // 2^40 does not fit a 32-bit integer and is stored as a float, which holds it exactly. A
    // narrow character becomes text, unlike the UTF-16 one above, and a wide string leaves its
    // column null.
    grid->AddRow({std::int64_t(1) << 40, 'c', std::wstring(L"w"), 3});
    EXPECT_EQ(grid->Cells(0, 2).Type(), vtFloat);
    EXPECT_DOUBLE_EQ(grid->Cells(0, 2).AsFloat(), 1099511627776.0);
    EXPECT_EQ(grid->Cells(1, 2).AsString(), QStringLiteral("c"));
    EXPECT_EQ(grid->Cells(2, 2).Type(), vtNull);
    EXPECT_EQ(grid->Cells(3, 2).AsInteger(), 3);
}

TEST_F(GridFixture, AddRowUnderAParentAndInsRow)
{
    TZELRow *a = grid->AddRow({1});
    TZELRow *b = grid->AddRow({2});
    TZELRow *child = grid->AddRow(a, {3});
    ASSERT_EQ(child->Parent(), a);
    EXPECT_EQ(grid->Cells(0, 1).AsInteger(), 3); // display order: a, its child, b
    // Index 1 counts in display order, so it names the child of a; the new row takes that index
    // and pushes the child to 2.
    TZELRow *before = grid->InsRow(1, imBefore);
    EXPECT_EQ(grid->Rows(1), before);
    TZELRow *after = grid->InsRow(b, imAfter);
    // Checked before anything is put inside b, though b's children would be displayed ahead of
    // this row anyway.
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
    // RootCount takes in top-level rows only; the two agree here because no row has children yet.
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
    // Four rows are displayed but only two are top-level. Removing the last of these takes its two
    // children along, 4 - 3 = 1, so a caller cannot rely on getting the count asked for.
    grid->SetRowCount(3);
    EXPECT_EQ(grid->RowCount(), 1);
    EXPECT_EQ(grid->Cells(0, 0).AsInteger(), 1);
}

TEST_F(GridFixture, MissingCells)
{
    grid->AddRow({1, 2});
    const int col = 1;
    // Only row 0 exists, so these are one below, the first index past the end, and one far beyond.
    for (const int row : {-1, 1, 50}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(grid->Rows(row), nullptr);
        EXPECT_EQ(grid->Cells(col, row).Type(), vtNull);
        grid->SetCells(col, row, TZELValue(5)); // does nothing, raises nothing
        EXPECT_EQ(grid->Objects(col, row), nullptr);
        // A missing cell reads the grid's own colour, so painting code needs no special case for
        // it.
        EXPECT_EQ(grid->Colors(col, row), grid->Color());
        EXPECT_FALSE(grid->WindowBtn(col, row));
        EXPECT_FALSE(grid->ShowDecimal(col, row));
        EXPECT_EQ(grid->CellFormat(col, row), QString());
        EXPECT_EQ(grid->Indicators(col, row), TCellIndicator::ciNone);
        // These two raise where the other accessors return a neutral value, so the row has to be
        // checked before they are called.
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
    // The value is still the one given to AddRow, so none of the writes aimed outside landed on a
    // neighbour.
    EXPECT_EQ(grid->Cells(col, 0).AsInteger(), 2);
}


TEST(GridLoading, LoadedImposesTheGridLookOverTheForm)
{
    // The reader creates objects from the class names in the text, so the classes have to be
    // registered first.
    RegisterZELGridClasses();
    auto *root = new TForm();
    std::vector<std::pair<int, int>> clicks;
    TMethodTable methods;
    // The text names its handlers, so the table has to hold them under those names, each with the
    // event's type, before the form is read.
    methods.Add<TCellDefaultEvent>(QStringLiteral("GrilleCellClick"),
                                   [&](TControl *, int c, int r) { clicks.emplace_back(c, r); });
    methods.Add<TCellDefaultEvent>(QStringLiteral("GrilleCellEnter"), [](TControl *, int, int) {});
    // Mixes properties that loading overrides, such as the header colour and the radius, with
    // others that must keep the form's value. Each is set to something other than the expected
    // result, so an override that stops working shows up.
    ReadFormText(root, QStringLiteral("object Fiche: TForm\n"
                                      "  object Grille: TZELGrid\n"
                                      "    Width = 300\n"
                                      "    Height = 200\n"
                                      "    Columns = <\n"
                                      "      item\n"
                                      "        Header = 'Compte'\n"
                                      "        Width = 80\n"
                                      "      end\n"
                                      "      item\n"
                                      "        Header = 'Montant'\n"
                                      "        DataType = dtCurrency\n"
                                      "      end\n"
                                      "      item\n"
                                      "        Visible = False\n"
                                      "      end>\n"
                                      "    Defaults.RowHeight = 30\n"
                                      "    RowCount = 2\n"
                                      "    HeaderColor = clRed\n"
                                      "    FooterColor = 255\n"
                                      "    GridColor = 255\n"
                                      "    RoundRadius = 2\n"
                                      "    SelBorder = 255\n"
                                      "    RowOddColor = 255\n"
                                      "    FolderLine = flRounded\n"
                                      "    Options = [goEditing, goTabs]\n"
                                      "    OnCellClick = GrilleCellClick\n"
                                      "    OnCellEnter = GrilleCellEnter\n"
                                      "  end\n"
                                      "end\n"),
                 methods);
    auto *grid = dynamic_cast<TZELGrid *>(root->FindComponent(QStringLiteral("Grille")));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->HeaderColor(), TColor(16119285));
    EXPECT_EQ(grid->FooterColor(), TColor(15464160));
    EXPECT_EQ(grid->GridColor(), TColor(15592942));
    // The form asks for 2, but the value imposed after reading wins.
    EXPECT_EQ(grid->RoundRadius(), 8);
    EXPECT_EQ(grid->SelBorder(), TColor(16759429));
    // What Loaded does not impose is read from the form.
    EXPECT_EQ(grid->RowOddColor(), TColor(255));
    ASSERT_EQ(grid->ColCount(), 3);
    EXPECT_EQ(grid->ColumnAt(0)->Header(), QStringLiteral("Compte"));
    EXPECT_EQ(grid->ColumnAt(0)->Width(), 80);
    EXPECT_EQ(grid->ColumnAt(1)->DataType(), dtCurrency);
    EXPECT_FALSE(grid->ColumnAt(2)->Visible());
    EXPECT_EQ(grid->Defaults().RowHeight(), 30);
    EXPECT_EQ(grid->RowCount(), 2);
    // The rows made by RowCount have a cell for each of the three columns, the hidden one
    // included.
    EXPECT_EQ(grid->Rows(1)->ColCount(), 3);
    EXPECT_EQ(grid->FolderLine(), flRounded);
    // FolderLine keeps no state apart from the mode: setting it in the form also changes
    // FolderMode.
    EXPECT_EQ(grid->FolderMode(), fmRoundedLine);
    EXPECT_EQ(grid->Options(), (TZELGridOptions{goEditing, goTabs}));
    // The grid's events and the tree's bind to the form's methods.
    EXPECT_TRUE(grid->OnCellEnter);
    // The column travels in wParam and the row in lParam, so this reports column 1, row 1.
    grid->Perform(UM_CELLCLICK, TGridCoords::Init(1, 0, 0).WParam(), 1);
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{1, 1}}));
    delete root;
}

// The grid publishes some of the tree's events under other names: OnCellButton ends up in
// OnButtonClick and OnCellLink in OnLinkClick. Descendants and forms use the first name, code that
// raises the event the second.
TEST(GridLoading, TheLookEventsAndReferencesOfTheTreeAreReadUnderTheGridsNames)
{
    RegisterZELGridClasses();
    auto *root = new TForm();
    std::vector<QString> calls;
    TMethodTable methods;
    methods.Add<TNodeTree::TCellLinkEvent>(QStringLiteral("GrilleBouton"), [&](TControl *, int c, int r, int id) {
        calls.push_back(QStringLiteral("bouton %1 %2 %3").arg(c).arg(r).arg(id));
    });
    methods.Add<TNodeTree::TCellLinkClickEvent>(
        QStringLiteral("GrilleLien"), [&](TControl *, int c, int r, int id, const QString &text, const QString &) {
            calls.push_back(QStringLiteral("lien %1 %2 %3 %4").arg(c).arg(r).arg(id).arg(text));
        });
    methods.Add<TNodeTree::TZELColumnEvent>(QStringLiteral("GrilleColonne"), [&](TControl *, int c) {
        calls.push_back(QStringLiteral("colonne %1").arg(c));
    });
    // Taking the type from the member itself keeps the registered handler in step with the event's
    // declaration.
    methods.Add<decltype(TNodeTree::OnLinkHint)>(
        QStringLiteral("GrilleBulle"),
        [&](TControl *, const QString &text, TRichContent &) { calls.push_back(QStringLiteral("bulle ") + text); });
    // Icones and Barre come before the grid that refers to them. MenuAbsent, GrilleDeposer and
    // GrilleContraindre match no object or method given here, and reading has to get past them.
    ReadFormText(root, QStringLiteral("object Fiche: TForm\n"
                                      "  object Icones: TSVGIconImageList\n"
                                      "  end\n"
                                      "  object Barre: TZELActionBar\n"
                                      "  end\n"
                                      "  object Grille: TZELGrid\n"
                                      "    Width = 300\n"
                                      "    Height = 200\n"
                                      "    BevelEdges = [beLeft]\n"
                                      "    BiDiMode = bdRightToLeft\n"
                                      "    ParentBiDiMode = False\n"
                                      "    DragCursor = crDrag\n"
                                      "    PopupMenu = MenuAbsent\n"
                                      "    Columns = <\n"
                                      "      item\n"
                                      "      end\n"
                                      "      item\n"
                                      "      end\n"
                                      "      item\n"
                                      "      end>\n"
                                      "    FixedCols = 1\n"
                                      "    FixedRightCols = 5\n"
                                      "    FixedFooters = 2\n"
                                      "    CheckboxWidth = 22\n"
                                      "    CheckedColor = clRed\n"
                                      "    HeaderGridColor = 255\n"
                                      "    InputOptions = [ioAutoDateDrop]\n"
                                      "    LeftCol = 2\n"
                                      "    FolderWidth = 30\n"
                                      "    FooterIcon = 'somme'\n"
                                      "    FooterGridLine = True\n"
                                      "    Images = Icones\n"
                                      "    ActionBar = Barre\n"
                                      "    OnCellButton = GrilleBouton\n"
                                      "    OnCellLink = GrilleLien\n"
                                      "    OnColumnVisibleChanged = GrilleColonne\n"
                                      "    OnLinkHint = GrilleBulle\n"
                                      "    OnDropFiles = GrilleDeposer\n"
                                      "    OnConstrainedResize = GrilleContraindre\n"
                                      "  end\n"
                                      "end\n"),
                 methods);
    auto *grid = dynamic_cast<TZELGrid *>(root->FindComponent(QStringLiteral("Grille")));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->FixedCols(), 1);
    // Of three columns, one is fixed on the left, so the 5 asked for is cut to 3 - 1 = 2.
    EXPECT_EQ(grid->FixedRightCols(), 2) << "clamped to the columns left of the fixed ones";
    // The form gives no footer height: it follows from FixedFooters, at one default row height for
    // each.
    EXPECT_EQ(grid->FooterHeight(), 2 * grid->Defaults().RowHeight());
    EXPECT_EQ(grid->FixedFooters(), 2);
    EXPECT_EQ(grid->CheckboxWidth(), 22);
    EXPECT_EQ(grid->CheckedColor(), TColor(255));
    EXPECT_EQ(grid->HeaderGridColor(), TColor(255));
    EXPECT_EQ(grid->InputOptions(), TNodeTree::TNodeInputOptions{TNodeTree::ioAutoDateDrop});
    EXPECT_EQ(grid->LeftCol(), 0) << "written only by scrolling";
    EXPECT_EQ(grid->FolderWidth(), 30);
    EXPECT_EQ(grid->FooterIcon(), QStringLiteral("somme"));
    EXPECT_TRUE(grid->FooterGridLine());
    EXPECT_EQ(grid->Images(), root->FindComponent(QStringLiteral("Icones")));
    auto *bar = dynamic_cast<TZELActionBar *>(root->FindComponent(QStringLiteral("Barre")));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(grid->ActionBar(), bar);
    // Assigning the bar to the grid also sets the link back, so the two references have to be kept
    // together.
    EXPECT_EQ(bar->AttachedCtrl(), grid);

    // The handlers went to the tree's own events, which the tree raises.
    ASSERT_TRUE(grid->OnButtonClick);
    ASSERT_TRUE(grid->OnLinkClick);
    grid->OnButtonClick(grid, 1, 0, 3);
    grid->OnLinkClick(grid, 2, 1, 4, QStringLiteral("voir"), QString());
    TRichContent hint;
    grid->DoLinkHint(QStringLiteral("aide"), hint);
    grid->HandleNeeded();
    // Hiding the column adds the last entry, with the column's index. The exact list also shows
    // that creating the handle just before reports nothing.
    grid->HideColumn(1);
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("bouton 1 0 3"), QStringLiteral("lien 2 1 4 voir"),
                                           QStringLiteral("bulle aide"), QStringLiteral("colonne 1")}));
    delete root;
}

TEST_F(GridFixture, GridModeHoldsBeforeEachFrameCalculation)
{
    // Switching grid mode off lasts only until the next frame calculation, which turns it on
    // again.
    grid->SetGridMode(false);
    grid->SetBounds(0, 0, 300, 220); // a new size: the frame is calculated again
    EXPECT_TRUE(grid->GridMode());
}

TEST_F(GridFixture, FolderLineMapsTheFolderMode)
{
    const std::vector<std::pair<TFolderLine, TFolderShowMode>> rows = {
        {flLine, fmLine}, {flRounded, fmRoundedLine}, {flNone, fmNone}};
    for (const auto &[line, mode] : rows) {
        grid->SetFolderLine(line);
        EXPECT_EQ(grid->FolderMode(), mode);
        EXPECT_EQ(grid->FolderLine(), line);
    }
    // The tree has modes without a matching line style. They read as flNone, so flNone does not
    // prove that the mode is fmNone.
    grid->SetFolderMode(fmEnclose);
    EXPECT_EQ(grid->FolderLine(), flNone);
}

TEST_F(GridFixture, CellDataWrites)
{
    grid->AddRow({1, 2, 3, 4});
    grid->SetColors(1, 0, TColor(255));
    // The pointer is to the cell's live data, so the checks below see later writes without
    // fetching it again.
    TZELCellData *data = grid->CellData(1, 0);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->HasCellColor());
    // clNone takes the colour off the cell, which reads the stored colour still.
    grid->SetColors(1, 0, clNone);
    EXPECT_FALSE(data->HasCellColor());
    EXPECT_EQ(grid->Colors(1, 0), TColor(255));
    // A second colour is stored first, so the read after clDefault shows this value and not the
    // 255 left from before. Whether a cell has its own colour is told by HasCellColor, not by
    // Colors.
    grid->SetColors(1, 0, TColor(65280));
    grid->SetColors(1, 0, clDefault);
    EXPECT_FALSE(data->HasCellColor());
    EXPECT_EQ(grid->Colors(1, 0), TColor(65280));

    grid->SetWindowBtn(2, 0, true);
    grid->SetShowDecimal(3, 0, true);
    grid->SetCellFormat(0, 0, QStringLiteral("0.00"));
    EXPECT_TRUE(grid->WindowBtn(2, 0));
    // Column 3 only shows decimals, which proves that the two flags are stored apart.
    EXPECT_FALSE(grid->WindowBtn(3, 0));
    EXPECT_TRUE(grid->ShowDecimal(3, 0));
    EXPECT_EQ(grid->CellFormat(0, 0), QStringLiteral("0.00"));
    grid->SetWindowBtn(2, 0, false);
    EXPECT_FALSE(grid->WindowBtn(2, 0));

    // Ownership passes to the row with SetObjects, so the block comes from malloc and is not freed
    // here; doing so would release it twice.
    void *block = std::malloc(16);
    grid->SetObjects(2, 0, block);
    EXPECT_EQ(grid->Objects(2, 0), block); // the row frees it
    // Both give the same address: PCells hands out the stored value itself, not a copy, and
    // writing through it changes the cell.
    EXPECT_EQ(grid->PCells(3, 0), grid->Rows(0)->getPCell(3));
    EXPECT_EQ(grid->PCells(3, 0)->AsInteger(), 4);
}

TEST_F(GridFixture, CellIsEmptyFollowsTheValueRule)
{
    // Zero, the empty string and false count as empty although a value was written. The 0.5 shows
    // that a fraction is not rounded down to zero first.
    grid->AddRow({0, "", false, 0.5});
    EXPECT_TRUE(grid->CellIsEmpty(0, 0));
    EXPECT_TRUE(grid->CellIsEmpty(1, 0));
    EXPECT_TRUE(grid->CellIsEmpty(2, 0));
    EXPECT_FALSE(grid->CellIsEmpty(3, 0));
    grid->SetCells(2, 0, TZELValue(true));
    EXPECT_FALSE(grid->CellIsEmpty(2, 0));
}

TEST_F(GridFixture, CurLocationAndCurrentEditable)
{
    grid->SetRowCount(3);
    // ColCount() is one past the last column. An invalid column alone is enough to leave no
    // current row; the column is compared with itself, so only the -1 is really checked.
    grid->SetCurLocation({grid->ColCount(), 0});
    EXPECT_EQ(grid->CurLocation(), (TPoint{grid->CurCol(), -1}));
    // Row 3 is one past the last of three rows, with a valid column this time.
    grid->SetCurLocation({0, 3});
    EXPECT_EQ(grid->CurRow(), -1);
    grid->SetCurLocation({2, 1});
    EXPECT_EQ(grid->CurLocation(), (TPoint{2, 1}));

    TZELColumn *column = grid->ColumnAt(2);
    column->SetEditable(true);
    struct Row {
        TAtomDataType type;
        bool visible;
        bool editable;
        bool expected;
    };
    // A cell is editable only when type, visibility and the column's flag all allow it. Each
    // refused case breaks a single condition, so the failing one can be read off.
    const std::vector<Row> rows = {{dtText, true, true, true},    {dtInteger, true, true, true},
                                   {dtHtml, true, true, false},   {dtRowNumber, true, true, false},
                                   {dtText, false, true, false},  {dtText, true, false, false}};
    for (const Row &r : rows) {
        column->SetDataType(r.type);
        column->SetVisible(r.visible);
        column->SetEditable(r.editable);
        EXPECT_EQ(grid->CurrentEditable(), r.expected) << int(r.type) << r.visible << r.editable;
    }
}

TEST_F(GridFixture, ColumnsHiddenAndShown)
{
    grid->SetColCount(6);
    // One digit per column from the left, so "100011" means that columns 1 to 3 are hidden.
    auto visible = [&] {
        std::string s;
        for (int c = 0; c < grid->ColCount(); ++c)
            s += grid->ColumnAt(c)->Visible() ? '1' : '0';
        return s;
    };
    // Both ends of the range are included.
    grid->HideColumns(1, 3);
    EXPECT_EQ(visible(), "100011");
    grid->HideColumns(5, 4); // reversed: nothing
    EXPECT_EQ(visible(), "100011");
    // Of -2 to 0 only column 0 exists, and it is hidden; the single index 9 does nothing.
    grid->HideColumns(-2, 0); // the indices outside are skipped
    grid->HideColumn(9);
    EXPECT_EQ(visible(), "000011");
    // Runs past the end: columns 2 to 5 are shown, and 6 to 8 are skipped.
    grid->ShowColumns(2, 8, true);
    EXPECT_EQ(visible(), "001111");
    // With false the call hides, so column 5 goes while column 1 comes back.
    grid->ShowColumn(5, false);
    grid->UnHideColumn(1);
    EXPECT_EQ(visible(), "011110");
    grid->UnHideColumnsAll();
    EXPECT_EQ(visible(), "111111");
    // Calls that did nothing, such as the reversed range, must also leave the update count
    // balanced, or the grid would stay locked.
    EXPECT_EQ(grid->UpdateCount(), 0);
}

TEST_F(GridFixture, CommentsAndTheColourTable)
{
    grid->AddRow({1, 2});
    grid->AddRow({3, 4});
    // The indicator is derived from the exact colour. The last two entries are not in the grid's
    // table and give ciNone, so a comment can exist without an indicator.
    const std::vector<std::pair<int, TCellIndicator>> table = {
        {255, TCellIndicator::ciError},         {42495, TCellIndicator::ciWarning},
        {7031808, TCellIndicator::ciComment},   {4210687, TCellIndicator::ciComment2},
        {4502407, TCellIndicator::ciComment3},  {16711680, TCellIndicator::ciModified},
        {32896, TCellIndicator::ciValidated},   {36095, TCellIndicator::ciNone},
        {0, TCellIndicator::ciNone}};
    for (const auto &[colour, indicator] : table) {
        // The same cell is written each time, so a new colour has to replace the indicator left by
        // the previous one, down to ciNone.
        grid->AddColorComment(1, 0, QStringLiteral("note"), TColor(colour));
        EXPECT_EQ(grid->Indicators(1, 0), indicator) << colour;
    }
    // The text is an output: it is overwritten when a comment is found and emptied when there is
    // none, so an old value cannot pass for a comment.
    QString comment = QStringLiteral("stale");
    EXPECT_TRUE(grid->IsComment(1, 0, comment));
    EXPECT_EQ(comment, QStringLiteral("note"));
    EXPECT_FALSE(grid->IsAllComment(0, 0, comment));
    EXPECT_EQ(comment, QString());

    // Without a colour the indicator is the plain comment one, and removing the comment clears it
    // together with the text.
    grid->AddComment(0, 1, QStringLiteral("à revoir"));
    EXPECT_EQ(grid->Indicators(0, 1), TCellIndicator::ciComment);
    EXPECT_EQ(grid->GetComment(0, 1), QStringLiteral("à revoir"));
    grid->RemoveComment(0, 1);
    EXPECT_EQ(grid->GetComment(0, 1), QString());
    EXPECT_EQ(grid->Indicators(0, 1), TCellIndicator::ciNone);

    // A cell without cell data takes nothing.
    grid->SetComment(7, 0, QStringLiteral("x"), TCellIndicator::ciError);
    grid->SetComment(0, 9, QStringLiteral("x"), TCellIndicator::ciError);
    EXPECT_EQ(grid->GetComment(7, 0), QString());

    grid->SetComment(0, 0, QStringLiteral("a"), TCellIndicator::ciWarning);
    // This cell has an indicator but no comment. RemoveAllComments clears it too, so markers such
    // as ciModified do not outlive the call.
    grid->SetIndicators(1, 1, TCellIndicator::ciModified);
    grid->RemoveAllComments();
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(grid->GetComment(c, r), QString());
            EXPECT_EQ(grid->Indicators(c, r), TCellIndicator::ciNone);
        }
}

TEST_F(GridFixture, IndicatorEventSeesEveryRead)
{
    grid->AddRow({1});
    grid->SetIndicators(0, 0, TCellIndicator::ciWarning);
    std::vector<std::pair<TCellIndicator, TColor>> seen;
    // Indicator and colour come by reference, already filled from the cell, and what the handler
    // leaves in them is what the caller gets.
    grid->OnCellIndicator = [&](TControl *, int col, int row, TCellIndicator &ind, TColor &clr) {
        seen.emplace_back(ind, clr);
        if (col == 1 && row == 0) {
            ind = TCellIndicator::ciError;
            clr = TColor(255);
        }
    };
    // The 7 must not reach the handler: the colour is set to clDefault before the event is raised.
    TColor clr = TColor(7);
    EXPECT_EQ(grid->GetCellIndicator(0, 0, clr), TCellIndicator::ciWarning);
    EXPECT_EQ(clr, clDefault);
    EXPECT_EQ(grid->GetCellIndicator(1, 0, clr), TCellIndicator::ciError);
    EXPECT_EQ(clr, TColor(255));
    // The plain accessor asks the event as well. Nothing is stored for this cell, so ciError can
    // only come from the handler.
    EXPECT_EQ(grid->Indicators(1, 0), TCellIndicator::ciError);
    // A missing row still asks the event, with no indicator.
    EXPECT_EQ(grid->Indicators(0, 5), TCellIndicator::ciNone);
    // Two calls to GetCellIndicator and two to Indicators make four reads, with one event for
    // each.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], std::make_pair(TCellIndicator::ciWarning, clDefault));
    EXPECT_EQ(seen[3], std::make_pair(TCellIndicator::ciNone, clDefault));
    // The handler refers to a local list, while the grid belongs to the fixture and outlives it.
    grid->OnCellIndicator = nullptr;
}

TEST_F(GridFixture, HintHoldsTheHandlersContentThenTheComment)
{
    grid->AddRow({1, 2});
    grid->AddComment(1, 0, QStringLiteral("Montant contrôlé"));
    TRichContent content;
    // Filled beforehand to show that DoCellHint empties the content before the handler runs.
    content.Text(QStringLiteral("cell text"));
    std::vector<QString> atHandler;
    grid->OnCellHint = [&](TControl *, int col, int row, TRichContent &c) {
        atHandler.push_back(c.ToString());
        c.Text(QStringLiteral("[%1,%2]").arg(col).arg(row));
    };
    // The handler writes first and the comment is added after it, as a line of its own.
    grid->DoCellHint(1, 0, content);
    ASSERT_EQ(atHandler.size(), 1u);
    EXPECT_EQ(atHandler[0], QString()) << "the handler starts from an empty content";
    EXPECT_EQ(content.ToText(QStringLiteral("|")), QStringLiteral("[1,0]|Montant contrôlé"));
    // No comment: only what the handler put.
    grid->DoCellHint(0, 0, content);
    EXPECT_EQ(content.ToText(QStringLiteral("|")), QStringLiteral("[0,0]"));
    grid->OnCellHint = nullptr;
}

TEST_F(GridFixture, FooterColourAndHeight)
{
    grid->SetFooterHeight(30);
    EXPECT_EQ(grid->FooterHeight(), 30);
    // A negative height is stored as zero, so layout sums never shrink because of the footer.
    grid->SetFooterHeight(-5);
    EXPECT_EQ(grid->FooterHeight(), 0);
    grid->SetFooterColor(TColor(255));
    EXPECT_EQ(grid->FooterColor(), TColor(255));
}

TEST_F(GridFixture, HideRowAndClear)
{
    grid->SetRowCount(3);
    // Taken before hiding, since a hidden row reports zero.
    const int height = grid->Rows(1)->Height();
    ASSERT_GT(height, 0);
    grid->HideRow(1);
    // There is no row 7, and the call must pass without raising.
    grid->HideRow(7);
    EXPECT_EQ(grid->Rows(1)->Height(), 0);
    // A hidden row keeps its place and index but adds nothing to the total, leaving two of the
    // three heights.
    EXPECT_EQ(grid->TotalHeight(), 2 * height);
    // A current row is set first, as the -1 after Clear would prove nothing otherwise.
    grid->SetCurRow(2);
    grid->Clear();
    EXPECT_EQ(grid->RowCount(), 0);
    EXPECT_EQ(grid->CurRow(), -1);
}

TEST_F(GridFixture, DialogCodeWantsEveryKeyAndTabWithTabNavigation)
{
    // The replies are masked with these bits and the Tab bit, so other flags in the answer do not
    // matter, while a Tab bit left on without tab navigation does.
    const rtl::LRESULT all = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTALLKEYS;
    grid->SetTabNavigation(true);
    EXPECT_EQ(grid->Perform(WM_GETDLGCODE) & (all | DLGC_WANTTAB), all | DLGC_WANTTAB);
    grid->SetTabNavigation(false);
    EXPECT_EQ(grid->Perform(WM_GETDLGCODE) & (all | DLGC_WANTTAB), all);
}

// The messages as the tree and the rows post them: TGridCoords with the column in the low
// 16 bits of wParam (sign-extended), the atom ID above it.
rtl::WPARAM Coords(int col, int id) { return TGridCoords::Init(std::int16_t(col), 0, std::uint16_t(id)).WParam(); }

TEST_F(GridFixture, CellMessagesRaiseTheirEvents)
{
    // Column 2 holds true in the first row and false in the second, which is what tells "on" from
    // "off" in the log.
    grid->AddRow({1, 2, true});
    grid->AddRow({3, 4, false});
    grid->ColumnAt(2)->SetDataType(dtBool);
    std::vector<std::string> log;
    auto at = [](const char *what, int c, int r) { return std::string(what) + std::to_string(c) + "," + std::to_string(r); };
    grid->OnCellClick = [&](TControl *, int c, int r) { log.push_back(at("click", c, r)); };
    grid->OnCellDblClick = [&](TControl *, int c, int r) { log.push_back(at("dbl", c, r)); };
    grid->OnCheckBoxClick = [&](TControl *, int c, int r, bool state) { log.push_back(at(state ? "on" : "off", c, r)); };
    grid->OnCellWinBtn = [&](TControl *, int c, int r, int id) { log.push_back(at("btn", c, r) + "#" + std::to_string(id)); };
    grid->OnFooterClick = [&](TControl *, int c) { log.push_back(at("footer", c, 0)); };
    grid->ColumnAt(1)->OnFooterClick = [&](TZELColumn *c) { log.push_back(at("colfooter", c->Index(), 0)); };

    // A nonzero ID marks a press, so the cell click is followed by the check-box event, which
    // carries the value of the cell.
    grid->Perform(UM_CELLCLICK, Coords(2, 3), 0);  // a press on the Boolean cell
    grid->Perform(UM_CELLCLICK, Coords(2, 0), 1);  // a keyboard move: no check-box event
    grid->Perform(UM_CELLCLICK, Coords(-1, 4), 1); // sign-extended column
    grid->Perform(UM_CELLCLICK, Coords(2, 3), 1);
    grid->Perform(UM_CELLDBLCLICK, Coords(-2, 0), 1);
    grid->Perform(UM_TREEWINBTNCLICK, Coords(1, 7), 0);
    // The grid's event comes before the column's. Column 9 does not exist, so the next message
    // reaches the grid's event only.
    grid->Perform(UM_FOOTERCLICK, 1, 0);
    grid->Perform(UM_FOOTERCLICK, 9, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"click2,0", "on2,0", "click2,1", "click-1,1", "click2,1", "off2,1",
                                             "dbl-2,1", "btn1,0#7", "footer1,0", "colfooter1,0", "footer9,0"}));
    grid->ColumnAt(1)->OnFooterClick = nullptr;
}

TEST_F(GridFixture, CellChangeRaisedOnceAfterAWriteOutsideAnEdit)
{
    grid->AddRow({1, 2});
    // Has to run before the handler is attached, or the changes posted by AddRow would be counted
    // as well.
    Pump(); // the changes of the new row's values
    std::vector<std::pair<int, int>> changes;
    grid->OnCellChange = [&](TControl *, int c, int r) {
        changes.emplace_back(c, r);
        // A write from the handler posts nothing: no loop.
        grid->SetCells(0, 0, TZELValue(c * 100));
    };
    grid->SetCells(1, 0, TZELValue(5));
    grid->SetCells(1, 0, TZELValue(5)); // equal: nothing posted
    EXPECT_TRUE(changes.empty()) << "the change is posted, not raised at once";
    Pump();
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{1, 0}}));
    EXPECT_EQ(grid->Cells(0, 0).AsInteger(), 100);
    // The flag must be off again after the handler returns.
    EXPECT_FALSE(grid->EventFlags().Has(efEditEvent));
    // A change posted by the handler's own write would arrive in this second round.
    Pump();
    EXPECT_EQ(changes.size(), 1u);
    grid->OnCellChange = nullptr;
}

TEST_F(GridFixture, CellRefreshRebuildsTheCurrentCell)
{
    grid->AddRow({1, "avant"});
    grid->SetCurLocation({1, 0});
    ASSERT_TRUE(grid->CurCell().Active());
    // The current cell works on its own content, built from the stored value, and this message
    // builds it anew. Code that writes through PCells has to send it, or the cell goes on showing
    // the old text.
    grid->Perform(UM_CELLREFRESH);
    EXPECT_EQ(grid->CurCell().ToString(), QStringLiteral("avant"));
    *grid->PCells(1, 0) = TZELValue("après"); // behind the row's back: nothing follows
    EXPECT_EQ(grid->CurCell().ToString(), QStringLiteral("avant"));
    grid->Perform(UM_CELLREFRESH);
    EXPECT_EQ(grid->CurCell().ToString(), QStringLiteral("après"));
}

TEST_F(GridFixture, RowUpdateFollowsTheCurrentRow)
{
    grid->SetRowCount(3);
    std::vector<std::pair<int, int>> updates;
    grid->OnRowUpdate = [&](TControl *, int oldRow, int newRow) { updates.emplace_back(oldRow, newRow); };
    grid->SetCurRow(1);
    grid->SetCurRow(2);
    // New rows do not make one of them current, so the first move starts from -1; after that each
    // old row is the new row of the move before.
    EXPECT_EQ(updates, (std::vector<std::pair<int, int>>{{-1, 1}, {1, 2}}));
    grid->OnRowUpdate = nullptr;
}

TEST_F(GridFixture, MouseToCellAndCellRect)
{
    grid->SetRowCount(3);
    // Column first, then row, as in the other cell methods.
    const TRect r = grid->CellRect(1, 2);
    ASSERT_FALSE(r.IsEmpty());
    EXPECT_EQ(grid->CellRect(9, 0), (TRect{0, 0, 0, 0}));
    EXPECT_EQ(grid->CellRect(0, 9), (TRect{0, 0, 0, 0}));
    // Values that no cell can have, so the checks below can tell an output left alone from one
    // that was written.
    int col = -7, row = -7;
    // The centre of the rectangle must lead back to the same cell, which ties the two conversions
    // together.
    EXPECT_TRUE(grid->MouseToCell((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2, col, row));
    EXPECT_EQ(col, 1);
    EXPECT_EQ(row, 2);
    col = row = -7;
    EXPECT_FALSE(grid->MouseToCell(5, grid->ClientHeight() - 2, col, row)); // below the rows
    EXPECT_EQ(col, -7);
    EXPECT_EQ(row, -7);
}

TEST_F(GridFixture, ClicksReportTheRowOnlyWhenThePressMovedIt)
{
    grid->SetRowCount(3);
    // The clicks go through the mouse path and need the form on show, unlike the tests that send
    // the messages themselves.
    ShowForm();
    std::vector<std::string> log;
    grid->OnRowClick = [&](TControl *, int r) { log.push_back("row" + std::to_string(r)); };
    grid->OnCellClick = [&](TControl *, int c, int r) { log.push_back("cell" + std::to_string(c) + "," + std::to_string(r)); };
    // No row is current at first, so the press moves to row 1, and the row event comes before the
    // cell event.
    Click(CellCentre(1, 1));
    Click(CellCentre(2, 1)); // same row: no row click
    Click(CellCentre(0, 2));
    EXPECT_EQ(log, (std::vector<std::string>{"row1", "cell1,1", "cell2,1", "row2", "cell0,2"}));
    log.clear();
    // A keyboard cell move (ID 0) does not report the last press again.
    grid->Perform(UM_CELLCLICK, Coords(0, 0), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"cell0,1"}));
}

TEST_F(GridFixture, DoubleClickOnTheCurrentCell)
{
    grid->SetRowCount(2);
    // The double-click method is given only the row, so the column in the event has to come from
    // the current cell.
    grid->SetCurLocation({1, 1});
    std::vector<std::pair<int, int>> seen;
    grid->OnCellDblClick = [&](TControl *, int c, int r) { seen.emplace_back(c, r); };
    int treeEvents = 0;
    grid->OnDblClick = [&](TControl *, TNodeItem *) { ++treeEvents; };
    grid->DoItemDblClick(grid->Rows(1));
    // The grid adds its cell event to the tree's own; neither replaces the other, and each is
    // raised once.
    EXPECT_EQ(treeEvents, 1);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 1}}));
}

} // namespace
