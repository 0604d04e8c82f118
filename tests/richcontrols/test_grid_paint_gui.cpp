// The grid's painting, by sampled pixels offscreen: grid lines in the rows and the header,
// group titles, the sort mark and the all-rows check glyph, the footer band and its texts,
// cell colours by column colour mode, indicators, placeholders, fixed bands over a
// horizontal scroll, the multi-row selection mark and the footer's repaint requests.
#include "richcontrols/Didar.ZELGrid.h"

#include "controls/GDIPUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "richcontrols/Didar.Utils.h"
#include "tests/richcontrols/grid_form.h"
#include "tests/richcontrols/richcontrols_support.h"

#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

using gridtest::Pump;

// TColor keeps red in its low byte and blue in its third, the reverse of QRgb: TColor(0x000000FF)
// comes out as 0xFFFF0000. The opaque alpha that qRgb adds is what an RGB32 image returns from
// pixel(), so the two compare as whole values.
QRgb Q(TColor c)
{
    // ColorToRGB comes first so that a system colour is turned into plain channels before the
    // bytes are taken apart.
    const auto rgb = std::uint32_t(ColorToRGB(c));
    return qRgb(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// Counts the footer paints and where they were asked for.
class PaintGrid : public TZELGrid {
public:
    using TZELGrid::TZELGrid;
    // Runs on across paints. A test sets it back to 0 after its last unrelated paint and before
    // the request it wants to measure.
    int clientFooterPaints = 0;

protected:
    void PaintFooter(TDC &dc, const vcl::TRect &rect) override
    {
        // A footer painted through another device context is still drawn by the base call below,
        // but does not count as a paint of the client area.
        if (&dc == Canvas().Handle())
            ++clientFooterPaints;
        TZELGrid::PaintFooter(dc, rect);
    }
};

// A cell's lines lie on its own last pixels: column k covers x = 80k to 80k + 79 with its line at
// 80k + 79, and row k has its bottom line at y = 28k + 27. The sample points below are worked out
// from this.
constexpr int kColWidth = 80;
constexpr int kRowHeight = 28;
constexpr TColor kGrid = TColor(0x00C0C0C0);
constexpr TColor kBorder = TColor(0x00404040);

// Four columns of 80 pixels and three rows of 28 on a white grid, grid lines glBoth in a
// grey of their own, the border in a darker one.
class GridPaintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The columns take 4 x 80 = 320 pixels of the 360, which leaves a strip to the right where
        // tests can look past the last column.
        grid = nodetreetest::PlaceTreeOnForm<PaintGrid>(form, Bounds(0, 0, 360, 260));
        grid->SetColor(clWhite);
        // Without an odd-row colour the rows share the white background, so a single expected
        // value serves for whichever row is sampled.
        grid->SetRowOddColor(clNone);
        grid->SetGridColor(kGrid);
        grid->SetBorderColor(kBorder);
        grid->SetColCount(4);
        for (int k = 0; k < 4; ++k)
            grid->ColumnAt(k)->SetWidth(kColWidth);
        // Three values for four columns: column 3 stays empty, which gives the tests cells without
        // text to sample or to fill with Booleans.
        for (int k = 0; k < 3; ++k)
            grid->AddRow({QStringLiteral("r%1").arg(k), k + 1, 1.5 * (k + 1)});
        grid->HandleNeeded();
        form->Show();
        // A fatal failure here skips the test's body, but TearDown still runs and deletes the
        // form.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FrameWidgetOf(form)->windowHandle()));
        Pump();
    }
    void TearDown() override
    {
        // The form goes first and the grid with it, so the grid pointer must not be used from here
        // on. The pump then handles what the deletion left in the queue, before the shared drawing
        // state is released.
        delete form;
        Pump();
        // A static setting that outlives the form, so it is put back to true for whichever test
        // runs next in the process.
        TNodeTree::SetAnimationsTimed(true);
        FinaliserGDIPBitmap();
    }
    // Invalidates and pumps before grabbing, so the image shows the settings made just before the
    // call. As a side effect the footer is painted too, which matters to a test that counts footer
    // paints.
    QImage Client()
    {
        grid->Invalidate();
        Pump();
        return ClientWidgetOf(grid)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The header band, as the frame shows it (its rows top-down, x in client units).
    QImage Header()
    {
        grid->Invalidate();
        // Invalidate covers the client area, while the header is drawn in the frame around it;
        // RDW_FRAME asks for that part to be painted as well.
        RedrawWindow(grid->Handle(), nullptr, RDW_FRAME | RDW_INVALIDATE);
        Pump();
        QWidget *frame = FrameWidgetOf(grid);
        const QPoint origin = ClientWidgetOf(grid)->mapTo(frame, QPoint(0, 0));
        const QImage all = frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The header ends where the client area begins, so the cut starts one header height above
        // the client origin. Taking the client's x as its left edge lets the same column
        // arithmetic serve for both images.
        return all.copy(origin.x(), origin.y() - grid->HeaderHeight(), grid->ClientWidth(), grid->HeaderHeight());
    }
    vcl::TRect Cell(int col, int row) const { return grid->CellRect(col, row); }

    TForm *form = nullptr;
    PaintGrid *grid = nullptr;
};

TEST_F(GridPaintTest, GridLinesFollowTheSettingInRowsAndHeaderWhileTheFooterKeepsItsBorder)
{
    grid->SetFooterHeight(24);
    grid->ColumnAt(0)->SetFooterType(ftText);
    grid->ColumnAt(0)->SetFooter(QStringLiteral("Total"));
    QImage img = Client();
    QImage head = Header();
    // The last pixel of column 0, x = 79.
    const int lineX = kColWidth - 1;
    EXPECT_EQ(img.pixel(lineX, 10), Q(kGrid)) << "a column's right edge";
    EXPECT_EQ(img.pixel(40, kRowHeight - 1), Q(kGrid)) << "a row's bottom";
    EXPECT_EQ(img.pixel(40, 10), Q(clWhite));
    EXPECT_EQ(head.pixel(lineX, head.height() / 2), Q(kGrid)) << "the header's column line";
    // x = 319, the right edge of column 3: the header leaves out the line that would close the
    // last column.
    EXPECT_NE(head.pixel(4 * kColWidth - 1, head.height() / 2), Q(kGrid)) << "none after the last column";
    const int footerTop = grid->ClientHeight() - 24;
    EXPECT_EQ(img.pixel(40, footerTop), Q(kBorder)) << "the footer's top border";
    // x = 70, y = 12 below the border: still in column 0 but short of its edge at 79, to sample
    // the band's background.
    EXPECT_EQ(img.pixel(kColWidth / 2 + 30, footerTop + 12), Q(grid->FooterColor()));

    grid->SetGridLines(glNone);
    img = Client();
    head = Header();
    EXPECT_EQ(img.pixel(lineX, 10), Q(clWhite)) << "no vertical line in the rows";
    EXPECT_EQ(img.pixel(40, kRowHeight - 1), Q(clWhite)) << "no horizontal one";
    EXPECT_EQ(head.pixel(lineX, head.height() / 2), Q(grid->HeaderColor())) << "none in the header";
    EXPECT_EQ(img.pixel(40, footerTop), Q(kBorder)) << "the footer still has its top border";
}

TEST_F(GridPaintTest, ColumnsSharingATitleShowOneGroupOverThem)
{
    // The fifth column never gets a title, so one header holds a group of three, a group of one
    // and a plain column.
    grid->SetColCount(5);
    grid->ColumnAt(4)->SetWidth(kColWidth);
    for (int k = 0; k < 3; ++k)
        grid->ColumnAt(k)->SetTitle(QStringLiteral("Montants"));
    grid->ColumnAt(3)->SetTitle(QStringLiteral("Autre"));
    grid->SetHeaderHeight(40);
    const QImage head = Header();
    const int h = head.height();
    // With a header of 40 pixels the group's line is at y = 20, and the samples at 10 and 30 fall
    // in the middle of the title half and of the column half.
    const int upper = h / 4;
    const int lower = h * 3 / 4;
    // The line under the group, at half the height, from its first column on.
    EXPECT_EQ(head.pixel(5, h / 2), Q(kGrid));
    EXPECT_EQ(head.pixel(2 * kColWidth + 40, h / 2), Q(kGrid));
    // Inside the group the upper half has no column line; the lower half has.
    for (int x : {kColWidth - 1, 2 * kColWidth - 1}) {
        // x = 79 and 159, the two column edges inside the group. The same x is read in both
        // halves, so a line drawn through the whole height fails here and a missing one fails on
        // the next line.
        EXPECT_NE(head.pixel(x, upper), Q(kGrid)) << x;
        EXPECT_EQ(head.pixel(x, lower), Q(kGrid)) << x;
    }
    EXPECT_EQ(head.pixel(3 * kColWidth - 1, upper), Q(kGrid)) << "the group ends at its third column";
    EXPECT_EQ(head.pixel(4 * kColWidth - 1, upper), Q(kGrid)) << "the fourth column is a group of its own";
    // One title centred over the three columns: its text is dark around x = 120.
    const QRect title(0, 0, 3 * kColWidth, h / 2);
    // The smallest rectangle around the title's dark pixels. Its centre may be up to 5 pixels away
    // from 120, which leaves room for the uneven sides of the letters.
    const QRect dark = richtest::Box(head.copy(title), richtest::Dark);
    ASSERT_FALSE(dark.isEmpty());
    EXPECT_LT(std::abs(dark.center().x() - 3 * kColWidth / 2), 6) << dark.x() << "+" << dark.width();
    // A column without a title gets its header over the whole height.
    EXPECT_NE(head.pixel(4 * kColWidth + 5, h / 2), Q(kGrid));
}

TEST_F(GridPaintTest, TheSortedColumnShowsItsMarkAndTheCheckColumnItsState)
{
    auto blue = [](QRgb c) { return richtest::Bluish(c); };
    grid->SetSortCol(1);
    QImage head = Header();
    // At 96 DPI this is x = 145 to 157 in column 1, whose last pixel is 159: 13 pixels for the
    // mark, then 2 left free at the edge.
    const QRect markArea(2 * kColWidth - ScaleToDpi(13) - 2, 0, ScaleToDpi(13), head.height());
    EXPECT_EQ(richtest::Count(head, blue, markArea), 0) << "no mark without an order";
    grid->SetSortOrder(TNodeTree::soAsc);
    head = Header();
    const QImage asc = head.copy(markArea);
    EXPECT_GT(richtest::Count(asc, blue), 4) << "the ascending mark";
    // Covers x = 80 to 143, the rest of the column up to just before the mark's area.
    EXPECT_EQ(richtest::Count(head, blue, QRect(kColWidth, 0, kColWidth - 16, head.height())), 0)
        << "in the cell's right part only";
    grid->SetSortOrder(TNodeTree::soDesc);
    const QImage desc = Header().copy(markArea);
    EXPECT_GT(richtest::Count(desc, blue), 4);
    EXPECT_NE(asc, desc) << "each order its own glyph";

    // A clickable, editable Boolean column shows whether all, none or some rows are checked.
    TZELColumn *check = grid->ColumnAt(3);
    check->SetDataType(dtBool);
    check->SetEditable(true);
    check->SetClickable(true);
    ASSERT_TRUE(check->IsAllCheckbox());
    const QRect cell(3 * kColWidth, 0, kColWidth, grid->HeaderHeight());
    // Takes a new picture of the header at each call, so a glyph has to be fetched after the cells
    // are set and before they change again.
    auto glyph = [&] { return Header().copy(cell); };
    for (int r = 0; r < 3; ++r)
        grid->SetCells(3, r, TZELValue(false));
    const QImage none = glyph();
    grid->SetCells(3, 0, TZELValue(true));
    const QImage some = glyph();
    for (int r = 0; r < 3; ++r)
        grid->SetCells(3, r, TZELValue(true));
    const QImage all = glyph();
    EXPECT_GT(richtest::Count(none, richtest::Dark), 10);
    // Compares two glyphs in the same box and place, so the surplus of dark pixels comes from the
    // filling and not from the outline.
    EXPECT_GT(richtest::Count(some, richtest::Dark), richtest::Count(none, richtest::Dark)) << "the filled square";
    EXPECT_NE(all, none);
    EXPECT_NE(all, some);
}

TEST_F(GridPaintTest, FooterTextsFollowTheTypeTheFormatAndTheDataType)
{
    // The expected texts rest on the default-constructed settings: a comma before the decimals and
    // U+00A0 between the thousands.
    rtl::ScopedFormatSettings french(rtl::TFormatSettings{});
    TZELColumn *c = grid->ColumnAt(0);
    const QString nbsp(QChar(0x00A0));
    // An average is value divided by counted, so 10 over 4 gives 2.5, and a count of 0 gives "0"
    // instead of a division. The ftCount cases leave both at 0 and still expect 3, the fixture's
    // number of rows.
    struct Case {
        TZELFooterType type;
        TAtomDataType data;
        const char *format;
        double value;
        int counted;
        QString expected;
    } cases[] = {
        {ftAvg, dtFloat, "", 42.0, 0, QStringLiteral("0")},
        {ftAvg, dtInteger, "", 10.0, 4, QStringLiteral("2")},     // 2.5 rounds to even
        {ftAvg, dtInteger, "", 14.0, 4, QStringLiteral("4")},     // 3.5 too
        {ftSum, dtFloat, "", 1234567.8, 0, QStringLiteral("1") + nbsp + QStringLiteral("234") + nbsp + QStringLiteral("568")},
        {ftSum, dtRate, "", 12.4, 0, QStringLiteral("12")},
        {ftSum, dtCurrency, "", 1234.5, 0, QStringLiteral("1234,5")},
        {ftSum, dtFloat, "0.00", 3.14159, 0, QStringLiteral("3,14")},
        {ftCount, dtText, "%d lignes", 0, 0, QStringLiteral("3 lignes")},
        {ftCount, dtText, "#0, 'lignes'", 0, 0, QStringLiteral("3 lignes")},
        {ftCount, dtText, "#,##0", 0, 0, QStringLiteral("3")}, // no "0,": the count in decimal
        {ftCount, dtText, "", 0, 0, QStringLiteral("3")},
        // A directive of the wrong kind is copied as written, never passed to a C format.
        {ftCount, dtText, "%d %s %n", 0, 0, QStringLiteral("3 %s %n")},
        {ftNone, dtText, "", 5, 0, QString()},
    };
    for (const Case &k : cases) {
        // The type is set before the value because a new footer type makes the grid count its rows
        // again, which could replace a total set earlier. Nothing is pumped between these setters
        // and the check, so no posted count can step in.
        c->SetFooterType(k.type);
        c->SetDataType(k.data);
        c->SetFooterFormat(QString::fromUtf8(k.format));
        c->SetFooterValue(k.value);
        c->SetFooterCounted(k.counted);
        EXPECT_EQ(grid->FooterCellText(*c), k.expected) << int(k.type) << " " << k.format;
    }
    c->SetFooterType(ftText);
    c->SetFooter(QStringLiteral("Totaux"));
    EXPECT_EQ(grid->FooterCellText(*c), QStringLiteral("Totaux"));
    // Totals follow the separators the grid's cells use.
    grid->CustomSettings().SetThousandSeparator(QChar(u'.'));
    c->SetFooterType(ftSum);
    c->SetDataType(dtFloat);
    c->SetFooterFormat(QString());
    c->SetFooterValue(1234567.8);
    EXPECT_EQ(grid->FooterCellText(*c), QStringLiteral("1.234.568"));
}

TEST_F(GridPaintTest, ACellColourMixesWithTheColumnColourByItsMode)
{
    // Pure red and pure green share no channel, so a blend cannot be mistaken for either of them.
    const TColor cellColour = TColor(0x000000FF);
    const TColor columnColour = TColor(0x0000FF00);
    grid->SetColors(1, 0, cellColour);
    grid->ColumnAt(1)->SetColor(columnColour);
    struct Case {
        TZELColorMode mode;
        TColor expected;
    } cases[] = {{cmIgnore, cellColour},
                 {cmBlend, BlendColors(cellColour, columnColour, 128)},
                 {cmReplace, columnColour}};
    const vcl::TRect r = Cell(1, 0);
    for (const Case &k : cases) {
        grid->ColumnAt(1)->SetColorMode(k.mode);
        const QImage img = Client();
        // 6 pixels in from the cell's right edge, which keeps the sample off the grid line on its
        // last pixel.
        EXPECT_EQ(img.pixel(r.Right - 6, r.Top + 18), Q(k.expected)) << int(k.mode);
    }
    // Another row of that column has no cell colour: the row's colour, or the column's.
    const vcl::TRect other = Cell(1, 2);
    // The loop left the column at cmReplace, so this row shows the column's colour even though its
    // cell has none.
    EXPECT_EQ(Client().pixel(other.Right - 6, other.Top + 18), Q(columnColour));
    // With cmIgnore and no cell colour, neither source applies and the white row shows through.
    grid->ColumnAt(1)->SetColorMode(cmIgnore);
    EXPECT_EQ(Client().pixel(other.Right - 6, other.Top + 18), Q(clWhite));
}

TEST_F(GridPaintTest, IndicatorsDrawInTheirColourUnlessTheEventGivesOne)
{
    grid->SetIndicators(2, 1, TCellIndicator::ciError);
    grid->SetIndicators(0, 0, TCellIndicator::ciModified);
    const vcl::TRect err = Cell(2, 1);
    const vcl::TRect mod = Cell(0, 0);
    // Inside the triangle near its right-angle corner, and just outside its hypotenuse.
    const QPoint in(err.Right - 4, err.Top + 3);
    // For cell (2, 1) at 96 DPI the corner is at (237, 29) and the legs are 8 long. This point is
    // (228, 37), 9 left and 8 down, while the first one is (236, 31), 1 left and 2 down.
    const QPoint out(err.Right - 4 - ScaleToDpi(8), err.Top + 1 + ScaleToDpi(8));
    QImage img = Client();
    EXPECT_EQ(img.pixel(in), Q(TColor(255)));
    EXPECT_NE(img.pixel(out), Q(TColor(255)));
    // The triangle's corner is 2 pixels inside the cell less its vertical grid line.
    const QRgb outline = Q(ScaleColorPercent(TColor(255), 80));
    EXPECT_EQ(img.pixel(err.Right - 3, err.Top + 1), outline) << "the corner";
    EXPECT_EQ(img.pixel(err.Right - 3, err.Top + 1 + ScaleToDpi(8)), outline) << "the lower end";
    EXPECT_EQ(img.pixel(err.Right - 3 - ScaleToDpi(8), err.Top + 1), outline) << "the left end";
    EXPECT_EQ(img.pixel(err.Right - 2, err.Top + 1), Q(clWhite));
    EXPECT_EQ(img.pixel(mod.Right - 4, mod.Top + 3), Q(TColor(16711680)));
    // Leaves out the last 12 pixels of the cell: the area ends at x = 227, and the triangle's left
    // end is at 229.
    EXPECT_EQ(richtest::Count(img, richtest::Reddish, QRect(err.Left, err.Top, err.Width() - 12, err.Height())), 0)
        << "only in the top right corner";

    // The handler receives the cell's indicator and colour by reference and may change one alone.
    // Cell (2, 1) keeps its error indicator with a new colour; cell (3, 2) gets an indicator and
    // is drawn in that indicator's default colour.
    grid->OnCellIndicator = [](TControl *, int col, int row, TCellIndicator &indicator, TColor &clr) {
        if (col == 2 && row == 1)
            clr = TColor(0x0000FF00);
        if (col == 3 && row == 2)
            indicator = TCellIndicator::ciWarning;
    };
    img = Client();
    EXPECT_EQ(img.pixel(in), Q(TColor(0x0000FF00))) << "the event's colour";
    const vcl::TRect warn = Cell(3, 2);
    EXPECT_EQ(img.pixel(warn.Right - 4, warn.Top + 3), Q(TColor(36095))) << "an indicator the event adds";
}

TEST_F(GridPaintTest, AnEmptyEditCellShowsThePlaceholder)
{
    TZELColumn *c = grid->ColumnAt(0);
    c->SetEditable(true);
    c->SetPlaceHolder(QStringLiteral("Saisir un libellé"));
    grid->SetCells(0, 1, TZELValue(QString()));
    // A set, because the number of paints is not fixed: asking twice for the same cell leaves one
    // entry.
    QSet<QString> asked;
    QMap<int, QString> shown;
    // The text arrives already filled with the column's placeholder, as the recorded strings show,
    // and what the handler leaves in it is what the cell displays.
    grid->OnCellPlaceHolder = [&](TControl *, QString &text, int col, int row) {
        asked << QStringLiteral("%1,%2 %3").arg(col).arg(row).arg(text);
        if (row == 2)
            text = QStringLiteral("Autre");
    };
    grid->SetCells(0, 2, TZELValue(QString()));
    grid->OnCellPaintOver = [&](TControl *, TCanvas &, int col, int row, const TRichContent &content,
                                const vcl::TRect &) {
        // The cast is valid just for an edit atom, hence the tests for empty content and for the
        // atom's type before it.
        if (col == 0 && content.First() && content.First()->AType() == atEDIT)
            shown[row] = static_cast<const TAtomEdit *>(content.First())->PlaceHolder;
    };
    const QImage img = Client();
    EXPECT_EQ(asked, (QSet<QString>{"0,1 Saisir un libellé", "0,2 Saisir un libellé"})) << "only the empty cells";
    EXPECT_EQ(shown.value(1), QStringLiteral("Saisir un libellé"));
    EXPECT_EQ(shown.value(2), QStringLiteral("Autre"));
    // Its grey text runs well past the first letter's width.
    const vcl::TRect r = Cell(0, 1);
    // The crop drops the right-hand line and the rows' edges: the grid's grey of 192 is under the
    // limit of 220 and would be taken for text, stretching the box to the whole cell.
    const QRect text = richtest::Box(img.copy(r.Left, r.Top + 2, r.Width() - 1, r.Height() - 4),
                                     [](QRgb c) { return qGray(c) < 220; });
    EXPECT_GT(text.width(), 40);
}

TEST_F(GridPaintTest, FixedColumnsStayOverTheScrolledOnesAndTheRowEndsInTheControlColour)
{
    grid->SetColCount(6);
    for (int k = 4; k < 6; ++k)
        grid->ColumnAt(k)->SetWidth(kColWidth);
    TZELColumn *fixed = grid->ColumnAt(0);
    fixed->SetColor(TColor(0x00F0E0D0));
    fixed->SetColorMode(cmReplace);
    grid->ColumnsRef().SetFixedLeftCols(1);
    // Six columns need 480 pixels in a control of 360. The scroll range has to take in the new
    // columns before the position is set, and the assertion on LeftPos stops the test if 100 was
    // not reached.
    grid->UpdateScrollBars();
    grid->SetLeftPos(100);
    ASSERT_EQ(grid->LeftPos(), 100);
    QImage img = Client();
    EXPECT_EQ(img.pixel(40, 10), Q(fixed->Color())) << "the fixed column in place";
    EXPECT_EQ(img.pixel(kColWidth - 1, 10), Q(kBorder)) << "its band ends in the border colour";
    // Scrolled by 100, column 2 covers x = 60 to 139, so the fixed band hides its first 20 pixels
    // and x = 90 falls in its visible part.
    EXPECT_EQ(img.pixel(kColWidth + 10, 10), Q(clWhite)) << "a scrolled column beside it";

    // A grid narrower than its control: the rest of each row is the control's colour.
    grid->SetColCount(2);
    grid->ColumnsRef().SetFixedLeftCols(0);
    // No longer white, so the area past the columns can be told from a white cell.
    grid->SetColor(TColor(0x00E0FFE0));
    img = Client();
    EXPECT_EQ(img.pixel(2 * kColWidth + 40, 10), Q(grid->Color()));
    // x = 159 is the edge of column 1 only if the scroll has gone back to 0, now that the columns
    // fit.
    EXPECT_EQ(img.pixel(2 * kColWidth - 1, 10), Q(kBorder)) << "the last column's right edge";
}

TEST_F(GridPaintTest, AFullWidthRowIsFramedWhenCurrentAndEndsWithTheColumns)
{
    TZELRow *full = grid->Rows(1);
    full->SetFullRow(true);
    grid->SetSelBorder(TColor(0x000000FF));
    grid->SetColor(TColor(0x00F8F8F8));
    // Another row is made current first, to see the full-width row without its frame.
    grid->SetItemIndex(2);
    QImage img = Client();
    const int top = kRowHeight;
    EXPECT_EQ(img.pixel(40, top + 14), Q(grid->RowColor(full))) << "not current: its row colour";
    EXPECT_EQ(img.pixel(3 * kColWidth + 10, top + 14), Q(grid->RowColor(full))) << "no column line across it";
    // x = 340, beyond the columns' 320 pixels but still inside the control.
    EXPECT_EQ(img.pixel(4 * kColWidth + 20, top + 14), Q(grid->Color())) << "past the columns: the control colour";
    EXPECT_EQ(img.pixel(40, top + kRowHeight - 1), Q(kGrid)) << "its bottom line";

    grid->SetItemIndex(1);
    img = Client();
    const QRgb red = Q(TColor(0x000000FF));
    // One pixel in from the row's top edge, and on the next line one pixel in from its left: the
    // outermost pixel belongs to the selection outline.
    EXPECT_EQ(img.pixel(40, top + 1), red) << "the frame inside the selection outline";
    EXPECT_EQ(img.pixel(1, top + 14), red);
    EXPECT_EQ(img.pixel(40, top + 14), Q(grid->RowColor(full))) << "the inside keeps the row colour";
    EXPECT_NE(img.pixel(4 * kColWidth + 20, top + 14), red) << "the frame ends with the columns";
}

TEST_F(GridPaintTest, DesignTimeShowsTheColumnSettingsAndOnRequestTheLayoutProperties)
{
    // The design colours are oranges (anti-aliased: red well above blue).
    auto orange = [](QRgb c) { return qRed(c) > 200 && qRed(c) - qBlue(c) > 80; };
    const QRect header(0, 0, 4 * kColWidth, grid->HeaderHeight());
    const QRect overlay(0, 0, 200, 120);
    EXPECT_EQ(richtest::Count(Header(), orange, header), 0) << "not at run time";
    grid->SetDesigning(true);
    grid->SetDesignProperties(false);
    EXPECT_GT(richtest::Count(Header(), orange, header), 20) << "each column's alignment glyph";
    EXPECT_EQ(richtest::Count(Client(), orange, overlay), 0);
    grid->SetDesignProperties(true);
    EXPECT_GT(richtest::Count(Client(), orange, overlay), 50) << "the list of properties";
    // The request for the properties stays on here, so the overlay's absence shows that it depends
    // on both switches.
    grid->SetDesigning(false);
    EXPECT_EQ(richtest::Count(Client(), orange, overlay), 0) << "the overlay is for design time only";
}

TEST_F(GridPaintTest, OnlyASelectionOfSeveralRowsIsMarked)
{
    grid->SetMultiSelect(msRow);
    grid->SetSelBorder(TColor(0x00FF0000));
    grid->SetItemIndex(0);
    // Start and end are both included: 0 to 0 is a single row, and moving the end to 1 below
    // selects two.
    grid->Selection().SetSelStart(0);
    grid->Selection().SetSelEnd(0);
    // Column 3 holds no values, so no text can lie under the sampled points.
    const QPoint inRow0(3 * kColWidth + 40, 14), inRow1(3 * kColWidth + 40, kRowHeight + 14);
    QImage img = Client();
    EXPECT_EQ(img.pixel(inRow0), Q(clWhite)) << "one row: no mark";
    grid->Selection().SetSelEnd(1);
    img = Client();
    for (QPoint p : {inRow0, inRow1}) {
        const QRgb c = img.pixel(p);
        EXPECT_NE(c, Q(clWhite));
        // Checks for a blue tint and not an exact colour, so the strength of the mark over the
        // white row may change without breaking the test.
        EXPECT_TRUE(qBlue(c) > qRed(c)) << std::hex << c;
    }
    EXPECT_EQ(img.pixel(3 * kColWidth + 40, 2 * kRowHeight + 14), Q(clWhite)) << "outside the selection";
}

TEST_F(GridPaintTest, AFooterRepaintRequestRepaintsTheBandInTheClientArea)
{
    grid->SetFooterHeight(24);
    grid->ColumnAt(2)->SetFooterType(ftSum);
    grid->ColumnAt(2)->SetFooterValue(12);
    // Lets everything the setters asked for run out before counting starts. A paint still pending
    // would pass for the answer to InvalidateFooter, and a count still queued could overwrite the
    // 99 set below.
    Client();
    grid->clientFooterPaints = 0;
    grid->ColumnAt(2)->SetFooterValue(99);
    grid->InvalidateFooter();
    // Pumps without calling Client(), which would invalidate the whole grid and paint the footer
    // whether or not the request worked.
    Pump();
    EXPECT_GT(grid->clientFooterPaints, 0);
    const QImage img = Client();
    const int top = grid->ClientHeight() - 24;
    // Starts one pixel below the footer's top, so that the dark border line does not add to the
    // dark pixels of the text.
    const QRect cell(2 * kColWidth, top + 1, kColWidth, 23);
    EXPECT_GT(richtest::Count(img, richtest::Dark, cell), 10) << "the new total shows";
    EXPECT_EQ(grid->FooterCellText(*grid->ColumnAt(2)), QStringLiteral("99"));
}

} // namespace
