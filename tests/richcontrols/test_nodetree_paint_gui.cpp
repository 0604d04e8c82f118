// The node tree's painting, by sampled pixels offscreen: row colours and stripes, the
// selection with and without the focus, the rows a paint walks, the fill and message of an
// empty tree, bold and handled rows, base and tree lines, check boxes, the frame outline,
// caption and footer bands, and the caption's chevron links.
#include "richcontrols/Didar.ZELControls.h"

#include "controls/GDIPUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/WidgetBackend.h"
#include "richcontrols/Didar.Utils.h"
#include "tests/richcontrols/richcontrols_support.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

// One pass can post further events, such as a paint requested while a resize is handled, so the
// queue is run three times before a test looks at the result.
void Pump()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Converts a VCL colour to the value QImage::pixel returns. TColor keeps red in the low byte and
// blue in the third, so 0x0000FF becomes qRgb(255, 0, 0) and 0xFF0000 is blue. ColorToRGB first
// resolves system colours such as clHighlight. qRgb sets alpha to 255, which is also what a
// Format_RGB32 image reports, so the two compare with ==.
QRgb Q(TColor c)
{
    const auto rgb = std::uint32_t(ColorToRGB(c));
    return qRgb(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// Records the rows it paints.
class WalkTree : public TNodeTree {
public:
    using TNodeTree::TNodeTree;
    // Item indices in paint order, added before the base class draws. Nothing here empties the
    // list, so a test clears it just before the paint it wants to observe.
    std::vector<int> painted;

protected:
    void PaintItem(TNodeItem *item) override
    {
        painted.push_back(item->Index());
        TNodeTree::PaintItem(item);
    }
};

class NodeTreePaintTest : public ::testing::Test {
protected:
    // The form has no border and the tree sits at its origin, so a point in the tree's client area
    // is the same point in the form's window. The handle is created after the parent is set, and
    // the tree's widgets exist before a test asks for them. The form owns the tree and whatever
    // else a test creates with it as owner.
    void SetUp() override
    {
        // A static switch shared by all trees, so TearDown has to turn it back on for tests that
        // run later in the same process.
        TNodeTree::SetAnimationsTimed(false);
        form = new TForm(&rtl::Application());
        form->SetBorderStyle(vcl::bsNone);
        form->SetPosition(poDesigned);
        form->SetBounds(40, 40, 400, 300);
        tree = new WalkTree(form);
        tree->SetBorderStyle(TNodeBorderStyle::bsNone);
        tree->SetColor(clWhite);
        tree->SetBounds(0, 0, 200, 150);
        tree->SetParent(form);
        tree->HandleNeeded();
        Pump();
    }
    void TearDown() override
    {
        delete form;
        Pump();
        TNodeTree::SetAnimationsTimed(true);
    }
    // With the default height, row k covers y = 24k to 24k + 23. The tests therefore sample 24k +
    // 12 for a row's middle and 24k for its first pixel line.
    void AddRows(int n, int height = 24)
    {
        for (int k = 0; k < n; ++k)
            tree->AddNode()->SetHeight(height);
    }
    void Show()
    {
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FrameWidgetOf(form)->windowHandle()));
        Pump();
    }
    // Grabbing renders the client widget into a pixmap, so nothing has to be read from a screen;
    // it also means that a call paints the rows again. The events are pumped first so that pending
    // changes are in the picture. The conversion to RGB32 makes the pixels opaque and comparable
    // with Q().
    QImage Client()
    {
        Pump();
        return ClientWidgetOf(tree)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Like Client(), but of the outer widget: the origin is the corner of the frame, and the
    // caption, header and footer bands are included.
    QImage Frame()
    {
        Pump();
        return FrameWidgetOf(tree)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    TForm *form = nullptr;
    WalkTree *tree = nullptr;
};

TEST_F(NodeTreePaintTest, RowColoursFollowTheStripesAndTheColourMode)
{
    AddRows(4);
    // The typed row is created by the test and then handed to the tree. It becomes row 4, at y =
    // 96 to 119.
    auto *row = new TZELRow;
    tree->AddNode(nullptr, row);
    row->SetHeight(24);
    row->SetRowType(rtTotal);

    EXPECT_EQ(tree->RowColor(nullptr), clWhite);
    EXPECT_EQ(tree->RowColor(tree->Items(1)), clWhite) << "no stripes by default";
    // clDefault asks for the built-in stripes: even rows keep the tree's white, odd rows get
    // 16448250, which is 0xFAFAFA.
    tree->SetRowOddColor(clDefault);
    tree->SetRowEvenColor(clDefault);
    EXPECT_EQ(tree->RowColor(tree->Items(0)), clWhite);
    EXPECT_EQ(tree->RowColor(tree->Items(1)), TColor(16448250));
    tree->SetRowEvenColor(TColor(0x00FF00));
    EXPECT_EQ(tree->RowColor(tree->Items(2)), TColor(0x00FF00));

    // Row 3 is odd, so its own red is mixed with the stripe colour 0xFAFAFA and not with the
    // tree's white.
    tree->Items(3)->SetColor(TColor(0x0000FF));
    EXPECT_EQ(tree->RowColor(tree->Items(3)), BlendColors(TColor(16448250), TColor(0x0000FF), 128)) << "cmBlend";
    tree->SetRowColorMode(cmReplace);
    EXPECT_EQ(tree->RowColor(tree->Items(3)), TColor(0x0000FF));
    tree->SetRowColorMode(cmIgnore);
    EXPECT_EQ(tree->RowColor(tree->Items(3)), TColor(16448250)) << "cmIgnore: an item's own colour is not used";
    // The colour of a row type is separate from an item's own colour: it still applies under
    // cmIgnore, and it wins over the even stripe set above.
    EXPECT_EQ(tree->RowColor(row), TColor(15464160)) << "an rtTotal row";

    // What the screen shows: the stripe of an odd row, the typed row's colour.
    Show();
    // x = 150 lies well to the right of the folder column, so the samples meet background only.
    const QImage img = Client();
    EXPECT_EQ(img.pixel(150, 24 + 12), Q(TColor(16448250)));
    EXPECT_EQ(img.pixel(150, 4 * 24 + 12), Q(TColor(15464160)));
    EXPECT_EQ(img.pixel(150, 2 * 24 + 12), Q(TColor(0x00FF00)));
}

TEST_F(NodeTreePaintTest, TheCurrentRowIsFramedAndLosesItsFillWithoutTheFocus)
{
    AddRows(4);
    tree->SetFolders(false);
    Show();
    // Row 1 becomes current, at y = 24 to 47. The fill is only at full strength with the focus,
    // which is why HasFocus is asserted before sampling.
    tree->SetItemIndex(1);
    tree->SetFocus();
    Pump();
    ASSERT_TRUE(tree->HasFocus());
    QImage img = Client();
    const TColor fill = TColor(16771276);
    EXPECT_EQ(img.pixel(100, 24 + 12), Q(fill)) << "the selection fill";
    EXPECT_EQ(img.pixel(100, 24), Q(TColor(13924352))) << "its one-pixel border, top";
    EXPECT_EQ(img.pixel(0, 24 + 12), Q(TColor(13924352))) << "left";
    // One pixel below the top border the fill has already begun, which pins the border's thickness
    // to a single pixel.
    EXPECT_EQ(img.pixel(100, 24 + 1), Q(fill));
    EXPECT_EQ(img.pixel(100, 2 * 24 + 12), Q(clWhite)) << "the next row";

    EXPECT_EQ(tree->SelectionColors(tree->Items(1)).second, fill);
    // A second tree to take the focus. It starts at x = 250, clear of the first one's 200 pixels,
    // so it can't cover the sampled points.
    auto *other = new TNodeTree(form);
    other->SetBounds(250, 0, 100, 100);
    other->SetParent(form);
    other->HandleNeeded();
    other->SetFocus();
    Pump();
    // Moving the focus depends on the window platform, so a run where it stays put is skipped
    // instead of failed.
    if (tree->HasFocus())
        GTEST_SKIP() << "the focus could not be taken away";
    img = Client();
    EXPECT_EQ(img.pixel(100, 24 + 12), Q(BlendColors(fill, clWhite, 64))) << "without the focus, toward Color";
    EXPECT_EQ(img.pixel(100, 24), Q(TColor(13924352))) << "the border stays";

    // A grid loses the fill entirely.
    tree->SetGridMode(true);
    // SelectionColors returns the border colour first and the fill second. In grid mode without
    // the focus, the fill equals the tree's own white.
    EXPECT_EQ(tree->SelectionColors(tree->Items(1)).second, clWhite);
}

TEST_F(NodeTreePaintTest, RowsOfAMultipleSelectionAreHalfTone)
{
    AddRows(5);
    tree->SetFolders(false);
    tree->SetMultiSelect(msRow);
    Show();
    // Row 1 is the current row and also the start of the range. The samples come from row 2, which
    // is selected but not current, so the current row's look doesn't interfere.
    tree->SetItemIndex(1);
    tree->Selection().SetSelStart(1);
    tree->Selection().SetSelEnd(3);
    tree->Invalidate();
    const QImage img = Client();
    const auto [border, fill] = tree->SelectionColors(tree->Items(2));
    // Fill and border are both mixed with the white background at 128, so the test derives the
    // expected values from SelectionColors and not from fixed numbers.
    EXPECT_EQ(img.pixel(100, 2 * 24 + 12), Q(BlendColors(fill, clWhite, 128)));
    EXPECT_EQ(img.pixel(100, 2 * 24), Q(BlendColors(border, clWhite, 128)));
    EXPECT_EQ(img.pixel(100, 4 * 24 + 12), Q(clWhite)) << "outside the range";
}

TEST_F(NodeTreePaintTest, APaintWalksOnlyTheRowsOfItsUpdateRectangle)
{
    // 200 rows of 20 pixels make 4000 pixels in a view of 150, so a walk over all the rows would
    // show up at once in the recorded list.
    AddRows(200, 20);
    Show();
    tree->painted.clear();
    vcl::TRect r;
    ASSERT_TRUE(tree->GetRowRect(3, r));
    // Row 3 covers y = 60 to 79 and the rectangle's bottom, 80, is exclusive, so row 4 must not be
    // painted. Update delivers the paint immediately, before anything else can enlarge the region.
    tree->InvalidateRect(r);
    tree->Update();
    EXPECT_EQ(tree->painted, std::vector<int>{3});

    // Far down, the walk starts at the row found at the rectangle's top.
    tree->SetTopPos(150 * 20 + 5);
    Pump();
    tree->painted.clear();
    ASSERT_TRUE(tree->GetRowRect(152, r));
    // One pixel more than row 152 reaches into row 153, which is enough for that row to be painted
    // as well. The narrow width of 50 doesn't change which rows are walked.
    tree->InvalidateRect({0, r.Top, 50, r.Bottom + 1});
    tree->Update();
    EXPECT_EQ(tree->painted, (std::vector<int>{152, 153}));

    // Collapsed rows are skipped: the walk goes from one shown row to the next.
    TNodeItem *p = tree->Items(150);
    for (int k = 0; k < 3; ++k)
        tree->AddNode(p)->SetHeight(20);
    p->SetExpanded(false);
    tree->SetTopPos(149 * 20);
    tree->Invalidate();
    Pump();
    tree->painted.clear();
    tree->Repaint();
    ASSERT_FALSE(tree->painted.empty());
    EXPECT_EQ(tree->painted.front(), 149);
    EXPECT_EQ(tree->painted[1], 150);
    EXPECT_GT(tree->painted[2], 153) << "the hidden children are not painted";
}

TEST_F(NodeTreePaintTest, AnEmptyTreeIsFilledAndCentresItsMessage)
{
    tree->SetColor(TColor(0xE0FFE0));
    tree->Font().SetColor(clBlack);
    tree->SetEmptyMsg(QStringLiteral("Aucune ligne"));
    Show();
    const QImage img = Client();
    EXPECT_EQ(img.pixel(3, 3), Q(TColor(0xE0FFE0)));
    // Box gives the bounding rectangle of the pixels that match, here the dark text on a light
    // ground. Its centre is compared with a few pixels of tolerance because the ink of a line of
    // text is not exactly centred in its line box.
    const QRect text = richtest::Box(img, richtest::Dark);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_NEAR(text.center().x(), img.width() / 2, 2);
    EXPECT_NEAR(text.center().y(), tree->GetViewHeight() / 2, 3);

    // Rows end inside the view: the rest below them is filled.
    AddRows(1);
    tree->Repaint();
    const QImage rows = Client();
    EXPECT_EQ(rows.pixel(100, 100), Q(TColor(0xE0FFE0)));
    // Dark pixels may still come from row 0 itself, so the check accepts them above y = 24 and
    // rejects them further down, where the message was.
    EXPECT_TRUE(richtest::Box(rows, richtest::Dark).isEmpty() || richtest::Box(rows, richtest::Dark).bottom() < 24)
        << "no message once there are rows";
}

TEST_F(NodeTreePaintTest, TheItemsLookFollowsItsStateAndTheHandlerMayTakeTheRow)
{
    AddRows(3);
    tree->SetFolders(false);
    for (int k = 0; k < 3; ++k)
        tree->Items(k)->Content().SetHtmlText(QStringLiteral("Ligne numéro %1").arg(k));
    tree->Font().SetColor(clBlack);
    tree->Defaults().SetBoldOnCurrent(true);
    tree->SetItemIndex(0);
    std::map<int, TFontStyles> styles;
    std::map<int, TColor> colours;
    bool take = false;
    // The handler runs when the canvas font has been set for the item but before its text is
    // drawn, so it can record style and colour. It captures take by reference: turning that on
    // later makes the same handler claim row 2 and suppress its text.
    tree->OnItemPaint = [&](TControl *, TNodeItem *item, const vcl::TRect &, bool &handled) {
        styles[item->Index()] = tree->Canvas().Font().Style();
        colours[item->Index()] = tree->Canvas().Font().Color();
        handled = take && item->Index() == 2;
    };
    tree->Items(1)->SetEnabled(false);
    Show();
    tree->Repaint();
    EXPECT_TRUE(styles[0] & fsBold) << "the current row";
    EXPECT_FALSE(styles[1] & fsBold);
    EXPECT_EQ(colours[0], tree->SelTextColor());
    EXPECT_EQ(colours[1], BlendColors(clBlack, clWhite, 160)) << "a disabled item's text is dimmed";
    EXPECT_EQ(colours[2], clBlack);
    // QRect takes a width and a height, so this is row 2 at y = 48 to 71. The TRect values
    // elsewhere take right and bottom instead.
    const QRect row2(0, 48, 200, 24);
    EXPECT_GT(richtest::Count(Client(), richtest::Dark, row2), 0);

    take = true;
    tree->Repaint();
    EXPECT_EQ(richtest::Count(Client(), richtest::Dark, row2), 0) << "a handled row keeps its background only";
}

TEST_F(NodeTreePaintTest, LinesGlyphsAndCheckBoxes)
{
    AddRows(2);
    TNodeItem *parent = tree->Items(0);
    TNodeItem *a = tree->AddNode(parent);
    TNodeItem *b = tree->AddNode(parent);
    a->SetHeight(24);
    b->SetHeight(24);
    parent->SetExpanded(true);
    tree->SetCheckboxes(true);
    a->SetChecked(true);
    tree->SetFolderLineColor(TColor(0x0000FF));
    Show();
    QImage img = Client();
    // Rows: parent 0, a 24, b 48, the second top-level row 72.
    const int fw = tree->FolderWidth();
    // Half the folder column, rounded down: a FolderWidth of 16 would give (0 + 16 - 1) / 2 = 7.
    const int cx = (0 + fw - 1) / 2; // the child level's connector column
    EXPECT_TRUE(richtest::Reddish(img.pixel(cx, 24 + 2))) << "the line down the first child";
    EXPECT_TRUE(richtest::Reddish(img.pixel(cx + 4, 24 + 12))) << "its connector";
    EXPECT_TRUE(richtest::Reddish(img.pixel(cx, 48 + 4))) << "the last child's line ends at its middle";
    // Row b spans y = 48 to 71 with its middle at 60. The line is present at 52 and must be gone
    // at 68, since no sibling follows.
    EXPECT_FALSE(richtest::Reddish(img.pixel(cx, 48 + 20)));

    // The folder glyph of the parent, the check boxes of the children.
    const vcl::TRect folder = parent->GetFolderRect({0, 0, 200, 24});
    // 0xFFFFFFFF is opaque white in an RGB32 image, so this counts whatever was drawn over the
    // background.
    EXPECT_GT(richtest::Count(img, [](QRgb c) { return c != 0xFFFFFFFF; },
                              QRect(folder.Left, folder.Top, folder.Width(), folder.Height())),
              10);
    const vcl::TRect checkA = a->GetCheckRect({0, 24, 200, 48});
    const vcl::TRect checkB = b->GetCheckRect({0, 48, 200, 72});
    const QRect qa(checkA.Left, checkA.Top, checkA.Width(), checkA.Height());
    const QRect qb(checkB.Left, checkB.Top, checkB.Width(), checkB.Height());
    const int inkA = richtest::Count(img, [](QRgb c) { return c != 0xFFFFFFFF; }, qa);
    const int inkB = richtest::Count(img, [](QRgb c) { return c != 0xFFFFFFFF; }, qb);
    EXPECT_GT(inkB, 0) << "an unchecked box";
    EXPECT_NE(inkA, inkB) << "the checked one differs";

    // glNone: a base line under an item with children, in GridColor.
    parent->SetBaseLine(true);
    tree->SetGridColor(TColor(0xFF0000));
    tree->Repaint();
    img = Client();
    // Lines lie on a row's last pixel line: 23 for the parent, 47 for its first child.
    EXPECT_TRUE(richtest::Bluish(img.pixel(150, 23)));
    EXPECT_FALSE(richtest::Bluish(img.pixel(150, 47))) << "not under a childless row";
    tree->SetGridLines(glHorizontal);
    tree->Repaint();
    img = Client();
    EXPECT_TRUE(richtest::Bluish(img.pixel(150, 47))) << "horizontal grid lines under every row";
}

TEST_F(NodeTreePaintTest, TheFrameOutlineAndItsBands)
{
    tree->SetBorderStyle(TNodeBorderStyle::bsSingle);
    tree->SetBorderColor(TColor(0x0000FF));
    AddRows(2);
    Show();
    QImage img = Frame();
    EXPECT_EQ(img.pixel(0, 0), Q(TColor(0x0000FF)));
    // The tree measures 200 by 150, so 199, 149 is the last pixel of the frame, in the corner
    // opposite the first sample.
    EXPECT_EQ(img.pixel(199, 149), Q(TColor(0x0000FF)));
    EXPECT_EQ(img.pixel(100, 0), Q(TColor(0x0000FF)));

    tree->SetCaptionHeight(24);
    tree->SetCaptionColor(TColor(0x00FF00));
    tree->SetHeaderHeight(10);
    tree->SetHeaderColor(TColor(0xFF0000));
    tree->SetFooterHeight(16);
    tree->SetFooterColor(TColor(0x00FFFF));
    tree->SetFooterText(QStringLiteral("Total"));
    tree->FooterFont().SetColor(clBlack);
    Pump();
    tree->Repaint();
    img = Frame();
    // The bands stack inside the one-pixel frame. A caption of 24 ends with its line at y = 24,
    // the header's 10 pixels follow from 25, and the footer's 16 end at 148, just above the bottom
    // frame line.
    EXPECT_EQ(img.pixel(180, 5), Q(TColor(0x00FF00))) << "the caption band";
    EXPECT_EQ(img.pixel(100, 24), Q(TColor(0x0000FF))) << "its bottom line in the frame colour";
    EXPECT_EQ(img.pixel(100, 29), Q(TColor(0xFF0000))) << "the header band";
    EXPECT_EQ(img.pixel(190, 149 - 8), Q(TColor(0x00FFFF))) << "the footer band";
    // The copy starts inside the left frame line and spans y = 133 to 148, so the frame can't be
    // taken for text. Coordinates in it count from x = 1 of the frame.
    const QRect footerText = richtest::Box(img.copy(1, 150 - 17, 198, 16), richtest::Dark);
    ASSERT_FALSE(footerText.isEmpty());
    EXPECT_LE(footerText.left(), 4) << "the text at x = 2 without icon";

    // Collapsed: only the caption band is outlined; the client area is not painted.
    tree->SetCaptionStyle(csCollapsed);
    Pump();
    tree->painted.clear();
    tree->Repaint();
    EXPECT_TRUE(tree->painted.empty());
}

TEST_F(NodeTreePaintTest, TheCaptionChevronIsALinkToggling)
{
    tree->SetCaption(QStringLiteral("Comptes"));
    tree->SetCaptionHeight(26);
    tree->SetCaptionStyle(csExpanded);
    Show();
    tree->Repaint();
    // A wParam of 1 stands for the whole frame. SendMessage returns after the message is handled,
    // so the caption's content can be inspected right away.
    rtl::SendMessage(tree->Handle(), WM_NCPAINT, 1, 0);
    // Returns the first glyph atom of the caption, or null if it has none. It is called again
    // after the style changes instead of keeping the earlier pointer.
    auto glyphOf = [&]() -> const TAtomItem * {
        for (const TAtomItem *a : tree->CaptionContent().GetAllAtoms())
            if (a->AType() == atGLYPH)
                return a;
        return nullptr;
    };
    const TAtomItem *g = glyphOf();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Text().at(0), QChar(0xE96D));
    // The link's ID changes with the state along with the glyph: 701 while expanded, 702 while
    // collapsed.
    EXPECT_EQ(g->ID(), 701);
    EXPECT_TRUE(g->IsALink());
    // LinkColor is shared by all rich content, so a value left over from the caption paint would
    // recolour links elsewhere.
    EXPECT_EQ(TRichContent::LinkColor, TColor(0xFF0000)) << "the chevron's link colour is for that paint only";
    richtest::SaveForViewing(Frame(), QStringLiteral("nodetree-chevron"));

    tree->SetCaptionStyle(csCollapsed);
    rtl::SendMessage(tree->Handle(), WM_NCPAINT, 1, 0);
    g = glyphOf();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Text().at(0), QChar(0xE96E));
    EXPECT_EQ(g->ID(), 702);
}

TEST_F(NodeTreePaintTest, AMultiRowSelectionMarkIsOneOutlinedTranslucentBlock)
{
    // Six rows of 24 take 144 of the 150 pixels, so the whole block, y = 24 to 95, and the row
    // below it are in view without scrolling.
    AddRows(6);
    tree->SetFolders(false);
    tree->SetMultiSelect(msRow);
    tree->SetSelBorder(TColor(0xFF0000));
    tree->Selection().SetSelStart(1);
    tree->Selection().SetSelEnd(3);
    // The handler draws the mark after the item, row by row. DrawItem must therefore put the top
    // line on the first selected row only and the bottom line on the last, or lines would appear
    // inside the block.
    tree->OnItemPainted = [&](TControl *, TNodeItem *item, const vcl::TRect &) {
        vcl::TRect r;
        if (tree->Selection().Has(item) && tree->GetRowRect(item, r))
            tree->Selection().DrawItem(r, item);
    };
    Show();
    const QImage img = Client();
    const QRgb blue = Q(TColor(0xFF0000));
    const int w = img.width();
    EXPECT_EQ(img.pixel(100, 24), blue) << "the block's top";
    EXPECT_EQ(img.pixel(100, 4 * 24 - 1), blue) << "its bottom";
    EXPECT_NE(img.pixel(100, 2 * 24), blue) << "no line between its rows";
    EXPECT_EQ(img.pixel(0, 2 * 24 + 5), blue) << "the left side";
    EXPECT_EQ(img.pixel(w - 1, 2 * 24 + 5), blue) << "the right side: the columns' end is in view";
    const QRgb tint = img.pixel(100, 2 * 24 + 5);
    // More blue than red shows the tint, and red above 150 shows that the white beneath still
    // comes through.
    EXPECT_TRUE(qBlue(tint) > qRed(tint) && qRed(tint) > 150) << "a light translucent tint";
    EXPECT_EQ(img.pixel(100, 5 * 24 + 5), Q(clWhite)) << "outside the block";
}

TEST_F(NodeTreePaintTest, AtDesignTimeTheTotalledColumnsAreOutlined)
{
    tree->SetGridMode(true);
    for (int k = 0; k < 2; ++k)
        tree->ColumnsRef().Add()->SetWidth(80);
    // Only column 1 takes part in totals, so column 0 serves as the counterexample. The tree has
    // no rows, and the outline is expected at y = 30 all the same.
    tree->ColumnsRef().Items(1)->SetAffectsTotals(true);
    tree->SetDesigning(true);
    Show();
    tree->Repaint();
    const QImage img = Client();
    const QRgb mark = Q(BlendColors(tree->FooterColor(), clBlack, 32));
    const int left = tree->ColumnLeft(1);
    EXPECT_EQ(img.pixel(left, 30), mark);
    // The outline lies inside the column: with a width of 80, its right side is at left + 79.
    EXPECT_EQ(img.pixel(left + tree->ColumnWidth(1) - 1, 30), mark);
    EXPECT_EQ(img.pixel(left + 10, 0), mark);
    EXPECT_NE(img.pixel(tree->ColumnLeft(0), 30), mark) << "a column without totals";
    tree->SetDesigning(false);
    tree->Repaint();
    EXPECT_NE(Client().pixel(left, 30), mark) << "not at run time";
}

TEST_F(NodeTreePaintTest, TheFolderGlyphUnderTheMouseIsTintedInTheHighlightColour)
{
    AddRows(2);
    TNodeItem *parent = tree->Items(0);
    // The child is what gives the parent a folder glyph to tint.
    tree->AddNode(parent)->SetHeight(24);
    Show();
    const vcl::TRect f = parent->GetFolderRect({0, 0, 200, 24});
    const QRect area(f.Left, f.Top, f.Width(), f.Height());
    const QRgb highlight = Q(clHighlight);
    // Near the highlight colour (the glyph's edges are blended).
    auto tinted = [&](const QImage &img) {
        return richtest::Count(img, [&](QRgb c) {
            return std::abs(qRed(c) - qRed(highlight)) + std::abs(qGreen(c) - qGreen(highlight))
                       + std::abs(qBlue(c) - qBlue(highlight)) < 60;
        }, area);
    };
    // Finding no such pixels first proves that the later ones come from the hot state and not from
    // the glyph's usual colours.
    EXPECT_EQ(tinted(Client()), 0);
    tree->SetHotFolderItem(parent);
    tree->Repaint();
    EXPECT_GT(tinted(Client()), 3) << "hot";
}

} // namespace

namespace {

// Near a colour: anti-aliased edges and tints are blended.
bool Near(QRgb a, QRgb b, int tolerance = 40)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) < tolerance;
}

// The footer's text, not its red icon.
bool DarkText(QRgb c) { return richtest::Dark(c) && !richtest::Reddish(c); }

// The rectangle fills the whole view box, so the red area found in a picture is exactly the square
// the icon was drawn into.
const QString kRedSquare = QStringLiteral(
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><rect width=\"10\" height=\"10\" fill=\"#ff0000\"/></svg>");

} // namespace

TEST_F(NodeTreePaintTest, EncloseFramesOpenOnAFolderRunDownItsChildrenAndCloseAfterTheLast)
{
    AddRows(2);
    TNodeItem *folder = tree->Items(0);
    tree->AddNode(folder)->SetHeight(24);
    tree->AddNode(folder)->SetHeight(24);
    if (!folder->Expanded())
        folder->ToggleExpand();
    // Indices count children too: the first folder's two take 1 and 2, which moves the second
    // top-level row to 3 and to y = 72.
    TNodeItem *closed = tree->Items(3);
    tree->AddNode(closed)->SetHeight(24);
    if (closed->Expanded())
        closed->ToggleExpand();
    ASSERT_EQ(tree->Items(1)->Parent(), folder);
    ASSERT_EQ(closed->Top(), 72);
    const TColor line = TColor(0x0000FF);
    tree->SetFolderMode(fmEnclose);
    tree->SetFolderLineColor(line);
    tree->SetEncloseRadius(4);
    // With a margin of 1 in a width of 200, the sides run at x = 1 and x = 198. The open frame
    // goes from y = 1 to 70 across three rows, the collapsed one from 73 to 94 within its own.
    tree->SetEncloseMargin(1);
    Show();
    const QImage img = Client();
    richtest::SaveForViewing(img, QStringLiteral("nodetree-enclose"));
    const QRgb red = Q(line), white = Q(clWhite);
    struct Probe {
        int x, y;
        bool onLine;
        const char *what;
    } probes[] = {
        {100, 0, false, "the margin above the open top"},
        {100, 1, true, "the folder's open top"},
        {1, 12, true, "the folder's left side"},
        {198, 12, true, "the folder's right side"},
        {1, 36, true, "the side passes the first child"},
        {198, 36, true, "on both sides"},
        {100, 36, false, "inside the frame"},
        {1, 60, true, "the last child: the side down to the rounded corner"},
        {100, 70, true, "the frame closes after the last child"},
        {100, 71, false, "the margin below it"},
        {100, 73, true, "a collapsed folder: one whole frame, its top"},
        {100, 94, true, "its bottom"},
        {100, 95, false, "and the margin"},
    };
    // Line pixels may be blended by anti-aliasing and are compared with a tolerance; points off
    // the line must be exactly white.
    for (const Probe &p : probes)
        EXPECT_TRUE(p.onLine ? Near(img.pixel(p.x, p.y), red) : img.pixel(p.x, p.y) == white)
            << p.what << " at " << p.x << "," << p.y;
    EXPECT_EQ(img.pixel(0, 36), white) << "the frames keep the margin on the left";
}

TEST_F(NodeTreePaintTest, ACheckBoxUnderTheMouseOrPressedIsTintedInTheHighlightColour)
{
    AddRows(2);
    tree->SetFolders(false);
    tree->SetCheckboxes(true);
    Show();
    TNodeItem *item = tree->Items(1);
    vcl::TRect rr;
    ASSERT_TRUE(tree->GetRowRect(item, rr));
    const vcl::TRect c = item->GetCheckRect(rr);
    const QRect area(c.Left, c.Top, c.Width(), c.Height());
    const QRgb highlight = Q(clHighlight);
    // The tolerance is wider than the default because the box is small and much of its outline is
    // blended.
    auto tinted = [&](const QImage &img) { return richtest::Count(img, [&](QRgb p) { return Near(p, highlight, 60); }, area); };
    EXPECT_EQ(tinted(Client()), 0);
    tree->SetHotCheckItem(item);
    EXPECT_GT(tinted(Client()), 3) << "hot, also after the row repaints";
    tree->SetHotCheckItem(nullptr);
    EXPECT_EQ(tinted(Client()), 0) << "cold again";

    // Pressed with the mouse: hot while held, toggled at the release.
    const QPoint at((c.Left + c.Right) / 2, (c.Top + c.Bottom) / 2);
    QWindow *window = FrameWidgetOf(form)->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    Pump();
    EXPECT_EQ(tree->HotCheckItem(), item);
    EXPECT_GT(tinted(Client()), 3) << "pressed";
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    Pump();
    // The item is read after the release, since holding the button only makes the box hot.
    EXPECT_TRUE(item->Checked());
    EXPECT_GT(tinted(Client()), 3) << "still under the mouse";
}

TEST_F(NodeTreePaintTest, TheCaptionAndFooterShowTheirIconsFromTheImageCollection)
{
    auto *images = new TSvgImageList(form);
    images->Add(kRedSquare, QStringLiteral("carre"));
    tree->SetCaptionHeight(24);
    tree->SetCaption(QStringLiteral("Comptes"));
    tree->SetCaptionIcon(QStringLiteral("carre"));
    tree->SetFooterHeight(20);
    tree->SetFooterText(QStringLiteral("Total"));
    tree->SetFooterIcon(QStringLiteral("carre"));
    tree->FooterFont().SetColor(clBlack);
    AddRows(2);
    Show();
    // Without a border the footer's 20 pixels end at the tree's bottom edge, so the band starts at
    // 150 - 20 = 130.
    const QRect caption(0, 0, 200, 24), footer(0, 130, 200, 20);
    QImage img = Frame();
    // The icon names are already set here, but without an image list they draw nothing and reserve
    // no space: the footer's text still starts at the left.
    EXPECT_EQ(richtest::Count(img, richtest::Reddish, caption), 0) << "no collection, no icon";
    EXPECT_EQ(richtest::Count(img, richtest::Reddish, footer), 0);
    QRect text = richtest::Box(img.copy(footer), DarkText);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_LE(text.left(), 4);

    tree->SetImages(images);
    tree->Repaint();
    img = Frame();
    richtest::SaveForViewing(img, QStringLiteral("nodetree-icons"));
    EXPECT_GT(richtest::Count(img, richtest::Reddish, caption), 30) << "the caption's icon before its text";
    const QRect icon = richtest::Box(img.copy(footer), richtest::Reddish);
    EXPECT_EQ(icon, QRect(2, 0, 20, 20)) << "a square of the footer's height at x = 2";
    text = richtest::Box(img.copy(footer), DarkText);
    // The icon covers x = 2 to 21, so a start at 26 or later leaves a gap of at least four pixels.
    EXPECT_GE(text.left(), 20 + 6) << "the text after it";

    // An icon the collection does not hold leaves the text at x = 2.
    tree->SetFooterIcon(QStringLiteral("absent"));
    tree->Repaint();
    text = richtest::Box(Frame().copy(footer), DarkText);
    EXPECT_LE(text.left(), 4);
}
