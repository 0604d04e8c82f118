// Grid columns through a stand-in tree: width limits and the tree column's minimum, the
// layout (fill, header fit, fixed bands, the binary-search hit test), the setters'
// notifications, the editor map, the header check box, titles and display names, the
// older form names read from a form file, and Assign / Shift / Position moving whole
// columns, values included.
#include "nodetree_support.h"

#include "platform/rtl/Exceptions.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Menus.h"
#include "richcontrols/Didar.Utils.h"

#include <gtest/gtest.h>

#include <QFile>
#include <random>

namespace {

// Each test gets its own fixture and so its own tree, which means that columns and flags set in
// one test never reach the next.
class ColumnsTest : public ::testing::Test {
protected:
    // The DPI metrics outlive a fixture, so they are put back first: the pixel numbers expected
    // below hold only at the default scale.
    void SetUp() override { ResetDpiMetrics(); }
    // The width goes in last, so the column already has its header and fit when SetWidth runs. The
    // returned pointer belongs to the collection and no test deletes it.
    TZELColumn *Add(int width, TZELColumnAutoFit fit = afNone, const QString &header = {})
    {
        TZELColumn *c = tree.columns.Add();
        c->SetHeader(header);
        c->SetAutoFit(fit);
        c->SetWidth(width);
        return c;
    }
    // Hidden columns are listed too, so the place in the vector is the column's index.
    std::vector<int> Lefts() const
    {
        std::vector<int> out;
        for (int k = 0; k < tree.columns.Count(); ++k)
            out.push_back(tree.columns.Items(k)->Left());
        return out;
    }
    std::vector<int> Widths() const
    {
        std::vector<int> out;
        for (int k = 0; k < tree.columns.Count(); ++k)
            out.push_back(tree.columns.Items(k)->Width());
        return out;
    }
    TestTree tree;
};

} // namespace

TEST_F(ColumnsTest, WidthLimits)
{
    struct Case {
        int minWidth, maxWidth, width, expected;
    };
    // The minimum lifts 10 to 20, the maximum cuts 500 to 300, and a width equal to a limit passes
    // unchanged. A limit of 0 means none, yet a negative width still ends at 0.
    const Case cases[] = {
        {20, 0, 10, 20}, {0, 300, 500, 300}, {0, 0, -5, 0}, {20, 300, 20, 20}, {20, 300, 300, 300}, {0, 0, 77, 77},
    };
    for (const Case &c : cases) {
        // This column has no grid, so the limits are shown to work without a layout.
        TZELColumn col;
        col.SetAutoMinSize(c.minWidth);
        col.SetAutoMaxSize(c.maxWidth);
        col.SetWidth(c.width);
        EXPECT_EQ(col.Width(), c.expected) << c.minWidth << " " << c.maxWidth << " " << c.width;
    }

    // A new limit applies at once, and the next column moves with it.
    TZELColumn *a = Add(150);
    TZELColumn *b = Add(50);
    // The width of 150 is cut to 100 and b slides from 150 to 100, although the test never calls
    // LayoutColumns itself.
    a->SetMaxWidth(100);
    EXPECT_EQ(a->Width(), 100);
    EXPECT_EQ(b->Left(), 100);
    // Raising the minimum above the present width of 50 widens the column to 80 straight away.
    b->SetMinWidth(80);
    EXPECT_EQ(b->Width(), 80);
    a->SetMinWidth(80);
    EXPECT_EQ(a->Width(), 100) << "already wide enough";
    a->SetMaxWidth(0);
    EXPECT_EQ(a->Width(), 100) << "no limit: only stored";
}

TEST_F(ColumnsTest, TheTreeColumnHoldsTheDeepestIndentation)
{
    // The row height and the folder width are both 20, so each level of indentation counts 20
    // pixels in the sums below.
    tree.defaults.SetRowHeight(20);
    // The first node sits at depth 0, and three nested AddNode calls bring the deepest one to 3.
    TNodeItem *item = tree.AddChildNode(nullptr);
    for (int level = 1; level <= 3; ++level)
        item = item->AddNode();
    ASSERT_EQ(tree.MainDepth(), 3);
    tree.folders = true;
    tree.folderWidth = 20;
    tree.checkboxes = true;
    tree.checkboxWidth = 24;
    TZELColumn *main = Add(64);
    TZELColumn *other = Add(64);
    // Only the column named by mainCol carries the indentation minimum. The other one accepts 50,
    // although the tree needs 104.
    tree.mainCol = 0;
    main->SetWidth(50);
    EXPECT_EQ(main->Width(), 104) << "20 x (3 + 1) + 24";
    main->SetWidth(200);
    EXPECT_EQ(main->Width(), 200);
    other->SetWidth(50);
    EXPECT_EQ(other->Width(), 50);
    // Without folders the extra level goes, and without check boxes the 24 pixels go, which leaves
    // 20 x 3 = 60 as the least width.
    tree.folders = false;
    tree.checkboxes = false;
    main->SetWidth(10);
    EXPECT_EQ(main->Width(), 60);
}

TEST_F(ColumnsTest, FillColumnsShareWhatIsLeft)
{
    // The fixed widths take 100 + 99 of 300. The 101 left divide into 50 and 50, and the odd pixel
    // goes to the last fill column, so the row ends exactly at 300.
    tree.clientWidth = 300;
    Add(100);
    Add(0, afFill);
    Add(0, afFill);
    Add(99);
    tree.columns.LayoutColumns();
    EXPECT_EQ(Widths(), (std::vector<int>{100, 50, 51, 99})) << "101 free pixels";
    EXPECT_EQ(Lefts(), (std::vector<int>{0, 100, 150, 201}));
    EXPECT_EQ(tree.columns.VisibleWidth(), 300);
    // The other columns need 199 of 150 pixels, so the share would be negative. It stops at 0, and
    // the columns that do not fill keep their widths even though they overflow the client area.
    tree.clientWidth = 150;
    tree.columns.LayoutColumns();
    EXPECT_EQ(Widths(), (std::vector<int>{100, 0, 0, 99})) << "nothing left";
    // Hiding the first column leaves 150 - 99 = 51 to share, as 25 and 26. The hidden column keeps
    // its own width of 100 for when it is shown again, and SetVisible lays out by itself.
    tree.columns.Items(0)->SetVisible(false);
    EXPECT_EQ(Widths(), (std::vector<int>{100, 25, 26, 99})) << "a hidden column takes no room";
    EXPECT_EQ(tree.columns.AutoFitCount(afFill), 2);
}

TEST_F(ColumnsTest, HeaderFitOnlyWidens)
{
    // Seven pixels a character, plus 4.
    TZELColumn *wide = Add(64, afHeader, QStringLiteral("Montant"));
    // "Montant" needs 7 x 7 + 4 = 53 pixels, so 30 grows to 53, while the column before it keeps
    // its 64 because a header fit never narrows.
    TZELColumn *narrow = Add(30, afHeader, QStringLiteral("Montant"));
    // Three characters give 3 x 7 + 4 = 25. The afColumn fit measures the header now and leaves
    // the contents for the pending pass.
    TZELColumn *both = Add(10, afColumn, QStringLiteral("Qté"));
    tree.columns.LayoutColumns();
    EXPECT_EQ(wide->Width(), 64);
    EXPECT_EQ(narrow->Width(), 53);
    EXPECT_EQ(both->Width(), 25);
    EXPECT_TRUE(tree.autoFitPending) << "afColumn also measures the contents later";
    // Once this column fits its header only, no column needs its contents measured and the pending
    // flag falls. Adding an afContent column raises it again.
    both->SetAutoFit(afHeader);
    EXPECT_FALSE(tree.autoFitPending);
    Add(10, afContent);
    EXPECT_TRUE(tree.autoFitPending);
    tree.loading = true;
    // The 25 characters would ask for 25 x 7 + 4 = 179 pixels, so a width still at 53 proves that
    // the fit was skipped.
    narrow->SetHeader(QStringLiteral("Un en-tête bien plus long"));
    tree.columns.LayoutColumns();
    EXPECT_EQ(narrow->Width(), 53) << "no fitting while the form loads";
}

TEST_F(ColumnsTest, FixedBandsAndEdges)
{
    for (int w : {10, 20, 30, 40, 50})
        Add(w);
    tree.columns.Items(2)->SetVisible(false);
    // The bands are counted by index from each end, and a hidden column inside a band would still
    // use up one of its places.
    tree.columns.SetFixedLeftCols(2);
    tree.columns.SetFixedRightCols(1);
    // This is a live view of the same collection, so the checks after the later SetVisible call
    // see the new layout.
    const TZELColumns &c = tree.columns;
    EXPECT_EQ(Lefts(), (std::vector<int>{0, 10, 30, 30, 70})) << "a hidden column has the next one's edge";
    const TZELFixedSide sides[] = {fsLeft, fsLeft, fsNone, fsNone, fsRight};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(c.Items(k)->FixedSide(), sides[k]) << k;
    EXPECT_TRUE(c.Items(0)->Fixed());
    EXPECT_EQ(c.FixedLeftWidth(), 30);
    // The visible widths add up to 10 + 20 + 40 + 50 = 120. Taking off the bands of 30 and 50
    // leaves 40 to scroll, and the right band starts at 120 - 50 = 70.
    EXPECT_EQ(c.FixedRightWidth(), 50);
    EXPECT_EQ(c.FixedRightLeft(), 70);
    EXPECT_EQ(c.ScrollableWidth(), 40);
    EXPECT_EQ(c.VisibleWidth(), 120);
    EXPECT_EQ(c.VisibleCount(), 4);
    EXPECT_EQ(c.LastVisible(), 4);
    // The right band holds only this column. With it hidden, both the width and the left edge of
    // the band read 0 rather than the end of the row.
    tree.columns.Items(4)->SetVisible(false);
    EXPECT_EQ(c.LastVisible(), 3);
    EXPECT_EQ(c.FixedRightWidth(), 0);
    EXPECT_EQ(c.FixedRightLeft(), 0);

    // Column 3 is the only visible one between the bands, so 35 resolves to it. A position beyond
    // all the columns falls back to 0.
    tree.leftPos = 35;
    tree.columns.LayoutColumns();
    EXPECT_EQ(tree.leftCol, 3) << "the first scrolled column from the tree's LeftPos";
    tree.leftPos = 1000;
    tree.columns.LayoutColumns();
    EXPECT_EQ(tree.leftCol, 0);
    // Computing the bands again by itself must give the same result: nothing is added on top of
    // the earlier sums.
    tree.columns.UpdateFixedWidths();
    EXPECT_EQ(c.FixedLeftWidth(), 30);
}

TEST_F(ColumnsTest, GetColumnBySearch)
{
    for (int w : {10, 20, 30, 40, 50})
        Add(w);
    tree.columns.Items(2)->SetVisible(false);
    // Edges 0, 10, 30, (30), 70; the last ends at 120.
    const std::pair<int, int> cases[] = {
        {-1, -1}, {0, 0}, {9, 0}, {10, 1}, {29, 1}, {30, 3}, {69, 3}, {70, 4}, {120, 4}, {121, -1},
    };
    // Where two columns share an edge, the right one wins: 10 belongs to column 1, and 30 to
    // column 3 because column 2 is hidden. The far end, 120, still counts as the last column.
    for (const auto &[x, expected] : cases) {
        const TZELColumn *c = tree.columns.GetColumn(x);
        // A null result stands for a point outside the columns and is compared as -1.
        EXPECT_EQ(c ? c->Index() : -1, expected) << "x = " << x;
    }

    // Against a plain walk over random layouts: the last visible column whose span (both
    // ends included) holds x.
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        TestTree t;
        const int n = 1 + int(rng() % 12);
        for (int k = 0; k < n; ++k) {
            TZELColumn *c = t.columns.Add();
            // At least a quarter of the columns get width 0 on average. Several of them may then
            // share one edge, which is the hard case for a binary search.
            c->SetWidth(int(rng() % 4) == 0 ? 0 : int(rng() % 60));
            c->SetVisible(rng() % 4 != 0);
        }
        // The walk starts two pixels before the row and ends two after it, so misses on both sides
        // are compared as well.
        for (int x = -2; x <= t.columns.VisibleWidth() + 2; ++x) {
            // Later matches overwrite earlier ones, which makes the last visible column win on a
            // shared edge, the rule that the search must follow.
            const TZELColumn *expected = nullptr;
            for (int k = 0; k < n; ++k) {
                const TZELColumn *c = t.columns.Items(k);
                if (c->Visible() && c->Left() <= x && x <= c->Left() + c->Width())
                    expected = c;
            }
            ASSERT_EQ(t.columns.GetColumn(x), expected) << "round " << round << ", x = " << x;
        }
    }
}

TEST_F(ColumnsTest, SettersNotifyTheGridOnce)
{
    TZELColumn *c = Add(64);
    // Adding the column has already notified the tree, so the log is emptied to count only what
    // the setters do.
    tree.ClearLog();
    c->SetHeader(QStringLiteral("A"));
    EXPECT_EQ(tree.redraws, (std::vector<int>{TZELRedrawFlags{dfHEADER}.Bits()}));
    EXPECT_EQ(tree.currentCellResets, 1);
    c->SetHeader(QStringLiteral("A"));
    EXPECT_EQ(tree.redraws.size(), 1u) << "unchanged: nothing";
    // An alignment changes the cells and not the header, so another part is redrawn. The current
    // cell is reset for the second time here, and for the third by the drop-down count.
    c->SetHorzAlign(haRight);
    EXPECT_EQ(tree.redraws.back(), TZELRedrawFlags{dfCLIENT}.Bits());
    c->SetDropDownCount(12);
    EXPECT_EQ(tree.redraws.size(), 2u) << "no repaint";
    EXPECT_EQ(tree.currentCellResets, 3) << "but the current cell is rebuilt";

    tree.ClearLog();
    // While loading, the setters store their values but neither redraw nor reset the current cell.
    tree.loading = true;
    c->SetHeader(QStringLiteral("B"));
    c->SetDataType(dtFloat);
    EXPECT_EQ(c->Header(), QStringLiteral("B"));
    EXPECT_TRUE(tree.redraws.empty());
    EXPECT_EQ(tree.currentCellResets, 0);
    tree.loading = false;
    // Inside a batch the values and the layout change at once, and only the redraws and the
    // visibility event are held back.
    tree.BeginUpdate(-1);
    c->SetTitle(QStringLiteral("T"));
    EXPECT_TRUE(tree.redraws.empty()) << "inside a batch";
    c->SetVisible(false);
    EXPECT_EQ(tree.visibleChanges, 0) << "no event inside a batch";
    EXPECT_EQ(tree.columns.VisibleCount(), 0) << "but the layout follows";
    tree.EndUpdate(false);
    // The same setter outside the batch raises the event. The count of 1 also shows that EndUpdate
    // did not replay the change made inside.
    c->SetVisible(true);
    EXPECT_EQ(tree.visibleChanges, 1);

    tree.ClearLog();
    c->SetFooterType(ftSum);
    ASSERT_EQ(tree.posted.size(), 1u);
    EXPECT_EQ(tree.posted[0], std::make_tuple(UM_FOOTERTYPECHANGED, rtl::WPARAM(0), rtl::LPARAM(0)));
    // The posted message needs a window to go to, while the footer refreshes below are logged even
    // without one.
    tree.hasWindow = false;
    c->SetFooterType(ftAvg);
    EXPECT_EQ(tree.posted.size(), 1u) << "no window: nothing posted";
    c->SetFooter(QStringLiteral("Total"));
    c->SetFooterFormat(QStringLiteral("0.00"));
    // Each of the two footer setters asks for one refresh, of column 0.
    EXPECT_EQ(tree.footerLog, (QStringList{"refresh 0", "refresh 0"}));
    c->SetAffectsTotals(true);
    EXPECT_EQ(tree.treeRepaints, 0);
    tree.designing = true;
    c->SetAffectsTotals(false);
    EXPECT_EQ(tree.treeRepaints, 1) << "only the designer repaints";
    c->SetClickable(true);
    EXPECT_EQ(tree.headerRepaints, 1);
    // ReadOnly is the reverse of Editable, so clearing the one must show in the other.
    c->SetReadOnly(false);
    EXPECT_TRUE(c->Editable());
    EXPECT_TRUE(c->IsAllCheckbox() == false) << "not a Boolean column";
    // Until now the column held dtFloat from the loading step above. Only the Boolean type gives
    // it a header check box.
    c->SetDataType(dtBool);
    EXPECT_TRUE(c->IsAllCheckbox());
}

// Setting an editor also sets the data type and, for some editors, the drop-down style. The rows
// that expect dsSearch are those where the style must be left as it was.
TEST_F(ColumnsTest, EditorKinds)
{
    struct Case {
        TEditorType editor;
        TAtomDataType dataType;
        TAtomDropDownStyle style;
    };
    // Every column starts as dtText with the dsSearch style, so that a style change shows.
    const Case cases[] = {
        {edNormal, dtText, dsSearch},         {edCapital, dtFloat, dsSearch},
        {edFloat, dtFloat, dsSearch},         {edPositiveFloat, dtFloat, dsSearch},
        {edComboList, dtText, dsDropDownList}, {edComboEdit, dtText, dsDropDown},
        {edSpinEdit, dtText, dsNone},         {edMaskEditBtn, dtText, dsNone},
        {edGridDropDown, dtText, dsEllipsis}, {edControlDropDown, dtText, dsEllipsis},
        {edCheckBox, dtBool, dsSearch},       {edNumeric, dtInteger, dsSearch},
        {edPositiveNumeric, dtInteger, dsSearch}, {edPassword, dtPassword, dsSearch},
        {edDateSpinEdit, dtDate, dsSearch},   {edRichEdit, dtText, dsSearch},
    };
    for (const Case &c : cases) {
        // A fresh column for each row keeps the effects of one editor from hiding what the next
        // one does.
        TZELColumn col;
        col.SetDropDownStyle(dsSearch);
        col.SetEditor(c.editor);
        // The editor has to be stored by itself: edCapital, edFloat and edPositiveFloat all give
        // dtFloat and leave the style alone, so it could not be worked out from those two.
        EXPECT_EQ(col.Editor(), c.editor);
        EXPECT_EQ(col.DataType(), c.dataType) << int(c.editor);
        EXPECT_EQ(col.DropDownStyle(), c.style) << int(c.editor);
    }
}

TEST_F(ColumnsTest, TheHeaderCheckBoxState)
{
    struct Case {
        int rows;
        double checked;
        int counted;
        TAllCheckboxState expected;
    };
    // A counted value of 0 means that the tree's rows are the total. Otherwise the counted value
    // is the total, so 5 checked of 7 is indeterminate in a tree of 5 rows, and 3 of 3 is checked
    // in an empty tree.
    const Case cases[] = {
        {5, 5, 0, acsChecked}, {5, 2, 0, acsIndeterminate}, {5, 0, 0, acsUnchecked},
        {5, 5, 7, acsIndeterminate}, {0, 3, 3, acsChecked}, {5, 4.5, 0, acsIndeterminate}, // 4.5 rounds to 4
        {0, 0, 0, acsUnchecked},
    };
    TZELColumn *col = Add(64);
    col->SetDataType(dtBool);
    for (const Case &c : cases) {
        // The rows are built anew for each case while the column stays, so both footer values must
        // be set again every time.
        tree.ClearItems();
        for (int k = 0; k < c.rows; ++k)
            tree.AddChildNode(nullptr);
        col->SetFooterValue(c.checked);
        col->SetFooterCounted(c.counted);
        EXPECT_EQ(col->AllCheckboxState(), c.expected) << c.rows << " " << c.checked << " " << c.counted;
    }
    // The value is not zero, but without a grid there is no total to compare it with, and the
    // state stays unchecked.
    TZELColumn alone;
    alone.SetFooterValue(3);
    EXPECT_EQ(alone.AllCheckboxState(), acsUnchecked) << "no grid";
}

TEST_F(ColumnsTest, TitlesAndDisplayNames)
{
    struct Case {
        QStringList titles;
        int expected;
    };
    // The result is one more than the number of title runs, or 0 when there is no title at all. A,
    // A, B has two runs and gives 3. An empty title does not break a run, so A, empty, A gives 2.
    const Case cases[] = {
        {{"A", "A", "B"}, 3}, {{"A"}, 2}, {{"", ""}, 0}, {{"A", "", "A"}, 2}, {{"A", "B", "A"}, 4}, {{}, 0},
    };
    for (const Case &c : cases) {
        TestTree t;
        for (const QString &title : c.titles)
            t.columns.Add()->SetTitle(title);
        EXPECT_EQ(t.columns.TitleCount(), c.expected) << c.titles.join(',').toStdString();
    }

    TZELColumn col;
    col.SetHeader(QStringLiteral("Montant"));
    col.SetID(QStringLiteral("mt"));
    col.SetDataType(dtCurrency);
    col.SetHorzAlign(haRight);
    col.SetVisible(false);
    // The name is built from the alignment mark, the header, the data type, the ID and a note for
    // a hidden column.
    EXPECT_EQ(col.GetDisplayName(), QStringLiteral("|>| Montant ( Currency )mt [not visible]"));
    TZELColumn plain;
    // With neither header nor ID, the class name takes the place of the header and nothing follows
    // the type.
    EXPECT_EQ(plain.GetDisplayName(), QStringLiteral("|<| TZELColumn ( Text )"));
    // The ID now stands in for the empty header and is still added at the end, which is why it
    // appears twice.
    plain.SetID(QStringLiteral("code"));
    plain.SetHorzAlign(haCenter);
    EXPECT_EQ(plain.GetDisplayName(), QStringLiteral("|\u2666| code ( Text )code"));
}

namespace {

class ColumnsHolder : public rtl::TComponent {
public:
    using rtl::TComponent::TComponent;
    TestTree tree;
};

} // namespace

TEST_F(ColumnsTest, OlderFormNamesAreReadAndConverted)
{
    RegisterColumnClasses();
    // Publishing is done once per process, so repeating the test in the same run does not register
    // the property twice.
    static bool published = false;
    if (!published) {
        published = true;
        // There is no setter, so the reader has to fill the collection that the getter returns
        // rather than put another in its place.
        vcl::TPublish<ColumnsHolder>("ColumnsHolder")
            .Property<TZELColumns *>("Columns", [](ColumnsHolder &h) { return &h.tree.columns; }, nullptr);
    }
    QFile file(QStringLiteral(ZEL_TEST_DATA "/old-columns.dfm"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ColumnsHolder holder;
    // The flag stays up for the whole read, as when a real form loads, so the setters store the
    // values without notifying or fitting.
    holder.tree.loading = true;
    vcl::ReadForm(&holder, vcl::ParseFormData(file.readAll()));
    holder.tree.loading = false;
    const TZELColumns &c = holder.tree.columns;
    // The checks below index the columns directly, so a short read has to stop the test here.
    ASSERT_EQ(c.Count(), 4);

    EXPECT_EQ(c.Items(0)->Header(), QStringLiteral("Libellé"));
    EXPECT_FALSE(c.Items(0)->ShowDecimal()) << "ShowFloatDecimal on a text column";
    EXPECT_EQ(c.Items(0)->AutoFit(), afHeader) << "EnsureTextWidth on anything but afContent";

    EXPECT_TRUE(c.Items(1)->ShowDecimal());
    EXPECT_EQ(c.Items(1)->AutoFit(), afColumn) << "EnsureTextWidth on afContent";
    EXPECT_EQ(c.Items(1)->MinWidth(), 40);
    EXPECT_EQ(c.Items(1)->Width(), 64);

    EXPECT_TRUE(c.Items(2)->ShowDecimal()) << "ShowRateDecimal on a rate column";
    EXPECT_EQ(c.Items(2)->DataType(), dtRate);
    EXPECT_EQ(c.Items(2)->DropDownStyle(), dsDropDownList);
    EXPECT_EQ(c.Items(2)->HorzAlign(), haRight);
    EXPECT_EQ(c.Items(2)->FooterType(), ftSum);
    EXPECT_EQ(c.Items(2)->FooterCalcRows(), (TZELRowTypes{rtNormal, rtDetail, rtCategoryDetail}));
    EXPECT_EQ(c.Items(2)->Width(), 120);
    EXPECT_EQ(c.Items(2)->Borders(), (TCellBorders{cbTop, cbBottom}));
    EXPECT_EQ(c.Items(2)->SortStyle(), ssNumeric);

    EXPECT_FALSE(c.Items(3)->ShowDecimal()) << "read before DataType: stream order decides";
    EXPECT_EQ(c.Items(3)->AutoFit(), afNone) << "EnsureTextWidth False changes nothing";
    // Nothing has been moved, so the index at which each column was added, its shown position and
    // its place in the collection are all the same.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(c.Items(k)->ColIndex(), k);
        EXPECT_EQ(c.Items(k)->Position(), k);
        EXPECT_EQ(c.Items(k)->Grid(), &holder.tree);
    }

    // A second holder keeps the failed read away from the columns checked above.
    ColumnsHolder other;
    EXPECT_THROW(vcl::ReadFormText(&other, QStringLiteral("object H: ColumnsHolder\n  Columns = <\n    item\n"
                                                          "      ShowFloatDecimal = 'oui'\n    end>\nend\n")),
                 rtl::EReadError)
        << "an older name still takes only a Boolean";
}

// A column with every setting away from its default.
namespace {
// AssignCopiesEverySetting relies on this list. A new setting belongs here with a value unlike its
// default, or the test cannot tell a copied value from one left alone.
void SetEverything(TZELColumn &c, TDropDownList *list)
{
    c.SetID(QStringLiteral("id"));
    c.SetEditLength(12);
    c.SetBorders({cbTop, cbBottom});
    c.SetButtonWidth(30);
    c.SetButtonHeight(20);
    c.SetButtonCaption(QStringLiteral("..."));
    c.SetCheckTrue(QStringLiteral("O"));
    c.SetCheckFalse(QStringLiteral("N!"));
    c.SetEditMask(QStringLiteral("99"));
    // SetEditor also changes the data type and the drop-down style. The later SetDataType call
    // replaces the type, so moving this line below it would lose dtCurrency.
    c.SetEditor(edGridDropDown);
    c.SetColumnPopupType(cpAllCellsLClick);
    c.SetFloatFormat(QStringLiteral("0.0"));
    c.SetName(QStringLiteral("Col"));
    c.SetPassword(true);
    c.SetPrintBorders({cbLeft});
    c.SetPrintColor(vcl::TColor(0x123456));
    c.SetSortStyle(ssNumeric);
    c.SetSortPrefix(QStringLiteral("<"));
    c.SetSortSuffix(QStringLiteral(">"));
    c.SetSpinMax(9);
    c.SetSpinMin(-9);
    c.SetSpinStep(3);
    c.SetAffectsTotals(true);
    c.SetHeader(QStringLiteral("H"));
    c.SetHeaderAlign(haLeft);
    c.SetFooter(QStringLiteral("F"));
    c.SetFooterAlign(haRight);
    c.SetFooterCalcRows({rtTotal});
    c.SetFooterValue(12.5);
    c.SetFooterCounted(4);
    c.SetFooterPending(true);
    // The limits go in before the width, and 90 lies between 10 and 400, so no clamping disturbs
    // it.
    c.SetAutoMinSize(10);
    c.SetAutoMaxSize(400);
    c.SetWidth(90);
    c.SetFooterType(ftAvg);
    c.SetHeaderButton(false);
    c.SetHeaderGlyph(QChar(0xE70F));
    c.SetHeaderImage(QStringLiteral("img"));
    c.SetClickable(true);
    c.SetSortable(true);
    c.SetColor(vcl::TColor(0xFF));
    c.SetColorMode(cmReplace);
    c.SetGlyphSet(gsEmoji);
    c.SetHorzAlign(haCenter);
    c.SetVertAlign(vaTop);
    c.SetDataType(dtCurrency);
    c.SetVisible(false);
    c.SetTag(5);
    c.SetTitle(QStringLiteral("band"));
    c.SetWordBreak(true);
    c.SetFooterFormat(QStringLiteral("#,##0"));
    c.SetDisplayFormat(QStringLiteral("0.00"));
    c.SetAutoDropDown(true);
    c.SetShowColorValue(true);
    c.SetMoveable(true);
    c.SetUserVisible(false);
    c.SetShowDecimal(true);
    c.SetDropDownWidth(200);
    c.SetDropDownCount(3);
    c.SetNotNull(true);
    // The column only refers to the list. The caller owns it.
    c.SetDropDownList(list);
    c.SetEditable(true);
    c.SetBorder(coRounded);
    c.SetBorderColor(vcl::TColor(0xAA));
    c.SetBorderRadius(6);
    c.SetOutline(coUnderline);
    c.SetOutlineColor(vcl::TColor(0xBB));
    c.SetOutlineRadius(3);
    c.SetHorzPadd(4);
    c.SetVertPadd(5);
    c.SetShowBands(false);
    c.SetShowZeroValue(false);
    c.SetTextColor(vcl::TColor(0xCC));
    c.SetBrushColor(vcl::TColor(0xDD));
    c.SetPlaceHolder(QStringLiteral("vide"));
    c.SetAutoFit(afHeader);
    c.SetEndEllipsis(true);
    // Empty handlers are enough, because the copy can only be tested for holding a handler, not
    // for holding the same one.
    c.OnHeaderClick = [](TZELColumn *) {};
    c.OnFooterClick = [](TZELColumn *) {};
}
} // namespace

TEST_F(ColumnsTest, AssignCopiesEverySetting)
{
    RegisterColumnClasses();
    // Declared before both columns, the list is destroyed after them, so neither column loses its
    // reference during the test.
    TDropDownList list;
    TZELColumn source;
    SetEverything(source, &list);
    TZELColumn target;
    target.Assign(&source);
    int compared = 0;
    // The loop walks the published properties instead of a list written by hand, so a property
    // published later is compared without any change here.
    for (const vcl::TPublishedProperty &p : vcl::PublishedProperties(&source)) {
        const QVariant a = p.Get(&source);
        const QVariant b = p.Get(&target);
        // Either test may succeed. QVariant::compare gives no order for some types, and plain
        // equality covers those.
        EXPECT_TRUE(QVariant::compare(a, b) == QPartialOrdering::Equivalent || a == b)
            << p.Name.toStdString() << " was not copied";
        ++compared;
    }
    // An empty or short property list would let the loop pass without comparing much, so the
    // number compared is checked too.
    EXPECT_GT(compared, 60);
    // What forms do not publish, and the settings the copy once left behind.
    EXPECT_EQ(target.Borders(), source.Borders());
    EXPECT_EQ(target.PrintBorders(), source.PrintBorders());
    EXPECT_EQ(target.SortStyle(), ssNumeric);
    EXPECT_EQ(target.MinWidth(), 10);
    EXPECT_EQ(target.MaxWidth(), 400);
    EXPECT_EQ(target.DropDownList(), &list);
    EXPECT_TRUE(target.AffectsTotals());
    EXPECT_EQ(target.FooterFormat(), QStringLiteral("#,##0"));
    EXPECT_EQ(target.GlyphSet(), gsEmoji);
    EXPECT_EQ(target.PlaceHolder(), QStringLiteral("vide"));
    EXPECT_EQ(target.Outline(), coUnderline);
    EXPECT_EQ(target.ColorMode(), cmReplace);
    EXPECT_EQ(target.HeaderOptions(), source.HeaderOptions());
    EXPECT_FALSE(target.UserVisible());
    EXPECT_EQ(target.FooterValue(), 12.5);
    EXPECT_EQ(target.FooterCounted(), 4);
    EXPECT_TRUE(target.OnFooterClick && target.OnHeaderClick);
    EXPECT_EQ(target.Editor(), edGridDropDown);

    TDropDownList notAColumn;
    EXPECT_NO_THROW(target.Assign(&notAColumn)) << "another class is ignored silently";
    EXPECT_EQ(target.Header(), QStringLiteral("H"));
}

TEST_F(ColumnsTest, ReferencesAreForgottenWhenTheirObjectGoes)
{
    TZELColumn standalone;
    // The message is checked along with the type, which is why the exception is caught by hand.
    try {
        standalone.CreateDropDownList();
        FAIL() << "no grid";
    } catch (const rtl::Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Column not attached to a Grid"));
    }
    TZELColumn *col = Add(64);
    // The new list is owned by the tree's component, and that owner is how a second call
    // recognises it and keeps it.
    col->CreateDropDownList();
    TDropDownList *own = col->DropDownList();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->Owner(), &tree.component);
    col->CreateDropDownList();
    EXPECT_EQ(col->DropDownList(), own) << "the grid's list is kept";

    auto *foreign = new TDropDownList();
    col->SetDropDownList(foreign);
    // The copy has no grid, yet it must hear of the list's destruction by itself.
    TZELColumn copy;
    copy.Assign(col);
    // The list set above has no owner, so it does not count as the grid's and a new one takes its
    // place. The old list is only let go, not deleted: the copy still refers to it.
    col->CreateDropDownList();
    EXPECT_NE(col->DropDownList(), foreign) << "a list of something else is replaced";
    EXPECT_EQ(copy.DropDownList(), foreign);
    delete foreign;
    EXPECT_EQ(copy.DropDownList(), nullptr) << "the copy forgets the destroyed list";

    TDropDownList *grids = col->DropDownList();
    // The grid's own list may also be deleted directly, and the column must then drop its pointer
    // as it does for a foreign one.
    delete grids;
    EXPECT_EQ(col->DropDownList(), nullptr);

    auto *menu = new vcl::TPopupMenu(nullptr);
    col->SetColumnPopup(menu);
    delete menu;
    EXPECT_EQ(col->ColumnPopup(), nullptr);
}

// Each cell carries its column's letter twice, in lower case in the value and in upper case in the
// comment, so a value that moves without its cell record shows up at once.
class ColumnMovesTest : public ColumnsTest {
protected:
    void SetUp() override
    {
        ColumnsTest::SetUp();
        tree.grid = true;
        tree.defaults.SetRowHeight(20);
        for (const char *h : {"A", "B", "C", "D"})
            Add(10, afNone, QString::fromLatin1(h));
        for (int r = 0; r < 2; ++r) {
            // The rows are created as TZELRow here, which is what makes the casts in this fixture
            // valid.
            auto *row = static_cast<TZELRow *>(tree.AddChildNode(nullptr, new TZELRow()));
            for (int k = 0; k < 4; ++k) {
                row->SetCell(k, TZELValue(QStringLiteral("%1%2").arg(QChar(u'a' + k)).arg(r)));
                row->getPCellDatas(k)->Comment = QString(QChar(u'A' + k));
            }
        }
        // Building the grid fills the log, so it is emptied to leave only the exchanges made by a
        // test.
        tree.ClearLog();
    }
    QString Headers() const
    {
        QString out;
        for (int k = 0; k < tree.columns.Count(); ++k)
            out += tree.columns.Items(k)->Header();
        return out;
    }
    // Each row's values, which must stay under their headers.
    QString Row(int r) const
    {
        auto *row = static_cast<TZELRow *>(tree.Items(r));
        QString out;
        // An untouched row reads AABBCCDD. A pair of unlike letters would mean that a value and
        // its record had parted.
        for (int k = 0; k < row->ColCount(); ++k)
            out += row->getPCell(k)->AsString().left(1).toUpper() + row->getPCellDatas(k)->Comment;
        return out;
    }
};

TEST_F(ColumnMovesTest, ShiftMovesTheWholeColumn)
{
    TZELColumns &c = tree.columns;
    // These settings mark column B, so the test can see that they arrive at index 2 and that C
    // brings its own defaults to index 1.
    c.Items(1)->SetMinWidth(7);
    c.Items(1)->SetFooterFormat(QStringLiteral("0.0"));
    c.Items(1)->SetAffectsTotals(true);
    tree.curCol = 1;
    tree.sortCol = 2;
    // Items(k) always means the column now at index k, so after this call Items(1) is C and
    // Items(2) is B.
    c.Items(1)->Shift(+1);
    EXPECT_EQ(Headers(), QStringLiteral("ACBD"));
    EXPECT_EQ(Row(0), QStringLiteral("AACCBBDD")) << "the values and cell records follow";
    EXPECT_EQ(Row(1), QStringLiteral("AACCBBDD"));
    EXPECT_EQ(c.Items(2)->MinWidth(), 7) << "every setting travels";
    EXPECT_EQ(c.Items(2)->FooterFormat(), QStringLiteral("0.0"));
    EXPECT_TRUE(c.Items(2)->AffectsTotals());
    EXPECT_EQ(c.Items(1)->MinWidth(), 0);
    EXPECT_FALSE(c.Items(1)->AffectsTotals());
    EXPECT_EQ(tree.exchanged, (std::vector<std::pair<int, int>>{{1, 2}}));
    EXPECT_EQ(tree.curCol, 2) << "the current column follows";
    EXPECT_EQ(tree.sortCol, 1) << "so does the sort column";
    // ColIndex and Position look in opposite directions. ColIndex tells where the definition shown
    // here was added, and Position tells where the definition added here is now shown.
    EXPECT_EQ(c.Items(2)->ColIndex(), 1) << "the index it was added at travels";
    EXPECT_EQ(c.Items(1)->Position(), 2) << "the slot where B was added tells where B is shown";
    EXPECT_EQ(c.Items(2)->Position(), 1);
    // A count of 0 shows that any batch opened by the move was closed again.
    EXPECT_EQ(tree.UpdateCount(), 0);

    // The first column one step to the left swaps with the last one.
    c.Items(0)->Shift(-5);
    // The -5 counts as a single step. ACBD becomes DCBA because only the two ends trade places,
    // while C and B stay where they were.
    EXPECT_EQ(Headers(), QStringLiteral("DCBA"));
    EXPECT_EQ(Row(0), QStringLiteral("DDCCBBAA"));
    EXPECT_EQ(c.Items(0)->Position(), 3) << "A, added at 0, now shows at 3";
    EXPECT_EQ(c.Items(3)->Position(), 0);
    // For D, C, B, A the differences are 3, 1, -1 and -3, so adding DeltaCol to the index gives
    // the place where the column was added.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(c.Items(k)->ColIndex() - k, c.Items(k)->DeltaCol()) << "each definition knows its origin";

    c.Items(0)->Shift(0);
    EXPECT_EQ(Headers(), QStringLiteral("DCBA")) << "no direction: nothing";
    TestTree single;
    single.columns.Add()->SetHeader(QStringLiteral("X"));
    single.columns.Items(0)->Shift(1);
    EXPECT_TRUE(single.exchanged.empty()) << "one column: nothing";
}

TEST_F(ColumnMovesTest, PositionMovesAMoveableColumnStepByStep)
{
    TZELColumns &c = tree.columns;
    // The column is not moveable yet, so the call is ignored without an error.
    c.Items(0)->SetPosition(2);
    EXPECT_EQ(Headers(), QStringLiteral("ABCD")) << "not Moveable";
    c.Items(0)->SetMoveable(true);
    c.Items(0)->SetPosition(2);
    EXPECT_EQ(Headers(), QStringLiteral("BCAD"));
    EXPECT_EQ(Row(1), QStringLiteral("BBCCAADD"));
    // The move is made of neighbouring exchanges, ABCD to BACD to BCAD, which keeps B and C in
    // their order. One direct swap of 0 and 2 would have given CBAD.
    EXPECT_EQ(tree.exchanged, (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}}));
    EXPECT_EQ(tree.redraws.back(), TZELRedrawFlags{dfHEADER}.Bits());
    // A is at index 2 now and has carried its Moveable setting along, so it can be moved again
    // without setting it anew.
    c.Items(2)->SetPosition(99);
    EXPECT_EQ(Headers(), QStringLiteral("BCDA")) << "clamped to the last index";
    // A negative target becomes 0, and three exchanges bring A back to the front with its values.
    c.Items(3)->SetPosition(-4);
    EXPECT_EQ(Headers(), QStringLiteral("ABCD"));
    EXPECT_EQ(Row(0), QStringLiteral("AABBCCDD"));

    TZELColumn standalone;
    standalone.SetMoveable(true);
    standalone.SetPosition(3);
    EXPECT_EQ(standalone.Position(), 0) << "no grid: ignored";
}
