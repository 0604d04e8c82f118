// The node tree's look setters (which band each one repaints, their clamps), the caption's
// collapse and expand, the action bar's attachment, removal notifications, loading, the
// window messages of the group and the rich hint of rows, links and cells.
#include "richcontrols/Didar.ZELControls.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/WidgetBackend.h"
#include "richcontrols/Didar.Classes.h"
#include "richcontrols/Didar.Utils.h"
#include "richcontrols/Didar.ZELControls.ActionBar.h"
#include "tests/richcontrols/nodetree_form.h"
#include "tests/support/RecordingUiServices.h"

#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

using namespace vcl;
using nodetreetest::Pump;

namespace {

// Records the frame bands asked to repaint.
class BandTree : public TNodeTree {
public:
    using TNodeTree::TNodeTree;
    // One mask per call, in call order, so back() is the latest request. Tests clear the list just
    // before the change they measure.
    std::vector<int> bands;
    // The mask is stored before the call is passed on, so it is kept whatever the base class
    // answers, and the tree still repaints as usual.
    bool InvalidateFrameParts(int mask) override
    {
        bands.push_back(mask);
        return TNodeTree::InvalidateFrameParts(mask);
    }
};

class NodeTreeAppearanceTest : public ::testing::Test {
protected:
    // The form is left unshown here. Tests that need real mouse input or a laid out window call
    // Show() themselves.
    void SetUp() override
    {
        tree = nodetreetest::PlaceTreeOnForm<BandTree>(form, {0, 0, 200, 150});
        // The name matters: the action bar's refusal message quotes it as [Arbre1].
        tree->SetName(QStringLiteral("Arbre1"));
        tree->HandleNeeded();
        Pump();
    }
    void Show() { ASSERT_TRUE(nodetreetest::ShowAndWait(form)); }
    // The form goes first and the messages it leaves are pumped afterwards. Timed animations are a
    // static setting shared by the trees, so it is put back to true for the tests that follow.
    void TearDown() override
    {
        delete form;
        Pump();
        TNodeTree::SetAnimationsTimed(true);
    }

    zeltest::RecordingUiServices ui;
    // Declared after ui because it holds a reference to it: members are destroyed in reverse
    // order, so the scope ends while ui still exists.
    rtl::ScopedUiServices scoped{ui};
    TForm *form = nullptr;
    BandTree *tree = nullptr;
};

// One row of the table below. The change is applied twice with the same value: the first call must
// ask for the band, and evenUnchanged tells whether the second one asks again.
struct BandCase {
    const char *what;
    std::function<void(TNodeTree &)> change;
    // Bit mask as given to InvalidateFrameParts. The cases use 2 for the caption, 4 for the
    // header, 8 for the footer and 16 for the gutter; the highlighted text expects 14 = 2 + 4 + 8,
    // three bands in one request.
    int band;
    bool evenUnchanged; // redrawn again when given the same value
};

} // namespace

TEST_F(NodeTreeAppearanceTest, EachLookSetterRepaintsItsOwnBand)
{
    // Captured by reference in the font cases, so it has to outlive the table.
    TFont font;
    font.SetName(QStringLiteral("DejaVu Sans"));
    const BandCase cases[] = {
        {"CaptionColor", [](TNodeTree &t) { t.SetCaptionColor(clRed); }, 2, false},
        {"CaptionIcon", [](TNodeTree &t) { t.SetCaptionIcon(QStringLiteral("home")); }, 2, false},
        {"CaptionGridColor", [](TNodeTree &t) { t.SetCaptionGridColor(clRed); }, 2, true},
        {"CaptionFont", [&](TNodeTree &t) { t.SetCaptionFont(font); }, 2, true},
        {"Caption text", [](TNodeTree &t) { t.SetCaption(QStringLiteral("Comptes")); }, 2, false},
        {"HeaderColor", [](TNodeTree &t) { t.SetHeaderColor(clRed); }, 4, false},
        {"HeaderGridColor", [](TNodeTree &t) { t.SetHeaderGridColor(clRed); }, 4, false},
        {"HeaderFont", [&](TNodeTree &t) { t.SetHeaderFont(font); }, 4, true},
        {"SortCol", [](TNodeTree &t) { t.SetSortCol(2); }, 4, false},
        {"SortOrder", [](TNodeTree &t) { t.SetSortOrder(TNodeTree::soDesc); }, 4, false},
        {"FooterColor", [](TNodeTree &t) { t.SetFooterColor(clRed); }, 8, false},
        {"FooterGridLine", [](TNodeTree &t) { t.SetFooterGridLine(true); }, 8, false},
        {"FooterIcon", [](TNodeTree &t) { t.SetFooterIcon(QStringLiteral("sum")); }, 8, false},
        {"FooterText", [](TNodeTree &t) { t.SetFooterText(QStringLiteral("Total")); }, 8, false},
        {"FooterFont", [&](TNodeTree &t) { t.SetFooterFont(font); }, 8, true},
        {"GutterColor", [](TNodeTree &t) { t.SetGutterColor(clRed); }, 16, false},
        {"GutterFont", [&](TNodeTree &t) { t.SetGutterFont(font); }, 16, true},
        {"HighlightText", [](TNodeTree &t) { t.SetHighlightText(QStringLiteral("an")); }, 14, false},
    };
    // Set before the loop, so anything this call records is dropped by the first clear.
    tree->SetGutterWidth(10);
    // The cases share one tree and their settings add up, so each one needs a value that differs
    // from what the tree holds at that point.
    for (const BandCase &c : cases) {
        tree->bands.clear();
        c.change(*tree);
        ASSERT_FALSE(tree->bands.empty()) << c.what;
        // Just the last request is compared; a setter may ask for something else before it.
        EXPECT_EQ(tree->bands.back(), c.band) << c.what;
        tree->bands.clear();
        c.change(*tree);
        // With HeaderColor the second clRed must leave the list empty, while HeaderFont given the
        // same font must record a request again.
        EXPECT_EQ(!tree->bands.empty(), c.evenUnchanged) << c.what << " given again";
    }
    // The colour of the whole window is not a band's.
    tree->bands.clear();
    tree->SetBorderColor(clRed);
    tree->SetGridColor(clRed);
    EXPECT_TRUE(tree->bands.empty());
}

TEST_F(NodeTreeAppearanceTest, SizesAndFixedBlocksAreClamped)
{
    tree->SetCaptionHeight(-5);
    EXPECT_EQ(tree->CaptionHeight(), 0);
    tree->SetHeaderHeight(-1);
    tree->SetFooterHeight(-3);
    tree->SetGutterWidth(-7);
    EXPECT_EQ(tree->HeaderHeight(), 0);
    EXPECT_EQ(tree->FooterHeight(), 0);
    EXPECT_EQ(tree->GutterWidth(), 0);

    tree->SetColCount(5);
    tree->SetFixedRightCols(-2);
    EXPECT_EQ(tree->FixedRightCols(), 0);
    tree->SetFixedRightCols(1);
    // Each limit is worked out from the other block's current size, so the order of these calls
    // decides the results. With 5 columns and 1 fixed on the right, 9 becomes 5 - 1 = 4; then 3 on
    // the right becomes 5 - 4 = 1.
    tree->SetFixedCols(9);
    EXPECT_EQ(tree->FixedCols(), 4) << "ColCount - FixedRightCols";
    tree->SetFixedRightCols(3);
    EXPECT_EQ(tree->FixedRightCols(), 1) << "ColCount - FixedCols";
    EXPECT_TRUE(tree->RedrawFlags().Contains(dfHEADER));
}

TEST_F(NodeTreeAppearanceTest, GridLinesAskForTheMarginAndBandsAndKeptFocusLooksFocused)
{
    // The flag has to be clear beforehand, or finding it set below would prove nothing about
    // SetGridLines.
    ASSERT_FALSE(tree->RedrawFlags().Contains(dfMARGIN));
    tree->SetGridLines(glBoth);
    for (TZELRedrawFlag f : {dfMARGIN, dfHEADER, dfFOOTER})
        EXPECT_TRUE(tree->RedrawFlags().Contains(f)) << int(f);
    // The form is not shown and the tree has no focus, so a true answer afterwards comes from the
    // setting alone.
    ASSERT_FALSE(tree->HasFocus());
    tree->SetKeepFocusEffect(true);
    EXPECT_TRUE(tree->HasFocus()) << "the focused look without the focus";
}

TEST_F(NodeTreeAppearanceTest, ACaptionStyleRefusesAnAlignmentThatFixesTheHeight)
{
    tree->SetCaptionHeight(24);
    for (TAlign al : {alClient, alLeft, alRight}) {
        // Cleared in each round so that exactly one warning belongs to the alignment under test.
        // The refused style stays csText, which lets the next round start from the same state.
        ui.Clear();
        tree->SetAlign(al);
        tree->SetCaptionStyle(csCollapsed);
        EXPECT_EQ(tree->CaptionStyle(), csText);
        ASSERT_EQ(ui.BoxTexts().size(), 1);
        EXPECT_EQ(ui.BoxTexts().front(),
                  QStringLiteral("CaptionStyle is not compatible with Align set to :\r\n    [alLeft], [alRight], or [alClient]"));
        EXPECT_TRUE(ui.Boxes().front().flags & rtl::MB_ICONWARNING);
    }
    // Top alignment leaves the height to the control, so the same setter now accepts the style and
    // shows no message.
    tree->SetAlign(alTop);
    ui.Clear();
    tree->SetCaptionStyle(csExpanded);
    EXPECT_EQ(tree->CaptionStyle(), csExpanded);
    EXPECT_TRUE(ui.BoxTexts().isEmpty());
}

TEST_F(NodeTreeAppearanceTest, CollapsingKeepsTheCaptionAndExpandingGivesTheHeightBack)
{
    tree->SetCaptionHeight(24);
    tree->SetCaptionStyle(csExpanded);
    // 170 is the height the tree must remember through the collapse. It differs from the 150 of
    // SetUp, so restoring an older height would be noticed.
    tree->SetBounds(0, 0, 200, 170);
    Pump();
    tree->SetCaptionStyle(csCollapsed);
    // Collapsed, the height is the caption plus one border width; the automatic height further
    // down counts the border twice.
    EXPECT_EQ(tree->Height(), 24 + tree->GetBorderWidth());
    tree->SetCaptionStyle(csExpanded);
    EXPECT_EQ(tree->Height(), 170);

    // With an automatic height the rows decide.
    for (int k = 0; k < 3; ++k)
        tree->AddNode()->SetHeight(20);
    tree->SetAutoBounds({abHeight});
    Pump();
    const int automatic = tree->Height();
    // The caption's 24 and three rows of 20 make 84, plus the border at top and bottom.
    EXPECT_EQ(automatic, 24 + 3 * 20 + 2 * tree->GetBorderWidth());
    tree->SetCaptionStyle(csCollapsed);
    EXPECT_EQ(tree->Height(), 24 + tree->GetBorderWidth());
    tree->SetCaptionStyle(csExpanded);
    // With a fixed height the old value was back at once; here the result is checked after the
    // messages have run.
    Pump();
    EXPECT_EQ(tree->Height(), automatic);
}

TEST_F(NodeTreeAppearanceTest, AnActionBarServesOneTreeAtATime)
{
    auto *bar = new TZELActionBar(form);
    bar->SetParent(form);
    auto *second = new TNodeTree(form);
    second->SetName(QStringLiteral("Arbre2"));
    second->SetParent(form);

    tree->SetActionBar(bar);
    EXPECT_EQ(bar->AttachedCtrl(), tree);
    // Refused because the bar already serves the first tree. The message names that tree, the
    // second one keeps a null bar, and the existing attachment is not disturbed.
    second->SetActionBar(bar);
    EXPECT_EQ(ui.BoxTexts(), QStringList{QStringLiteral("ActionBar is already used by [Arbre1].")});
    EXPECT_TRUE(ui.Boxes().front().flags & rtl::MB_ICONERROR);
    EXPECT_EQ(second->ActionBar(), nullptr);
    EXPECT_EQ(bar->AttachedCtrl(), tree) << "the bar stays with the first tree";

    // Replaced, the former bar is free for another tree.
    auto *other = new TZELActionBar(form);
    other->SetParent(form);
    // Giving the tree another bar must also clear the old bar's AttachedCtrl; otherwise the next
    // call would be refused as above.
    tree->SetActionBar(other);
    EXPECT_EQ(bar->AttachedCtrl(), nullptr);
    second->SetActionBar(bar);
    EXPECT_EQ(second->ActionBar(), bar);
    EXPECT_EQ(bar->AttachedCtrl(), second);

    // Hidden with its tree.
    second->SetVisible(false);
    EXPECT_FALSE(bar->Visible());
    // Deleting the bar while a tree still uses it must reset the tree's pointer, or the tree would
    // be left with a dangling one.
    delete bar;
    EXPECT_EQ(second->ActionBar(), nullptr);
}

TEST_F(NodeTreeAppearanceTest, RemovedComponentsAreForgotten)
{
    auto *images = new TSvgImageList(form);
    tree->SetImages(images);
    auto *list = new TDropDownList(form);
    // Two columns share one list and the third has none. A single deletion therefore has to clear
    // every column that holds the list, not stop at the first match.
    for (int k = 0; k < 2; ++k)
        tree->ColumnsRef().Add()->SetDropDownList(list);
    tree->ColumnsRef().Add();
    EXPECT_EQ(tree->ColumnAt(1)->DropDownList(), list);
    delete images;
    EXPECT_EQ(tree->Images(), nullptr);
    delete list;
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(tree->ColumnAt(k)->DropDownList(), nullptr) << k;
}

TEST_F(NodeTreeAppearanceTest, LoadingTakesTheCompositedStyleFromTheParent)
{
    // The window styles are read and written through the handle, so the form's must exist first.
    form->HandleNeeded();
    const DWORD ex = GetWindowLong(form->Handle(), GWL_EXSTYLE);
    SetWindowLong(form->Handle(), GWL_EXSTYLE, ex | WS_EX_COMPOSITED);
    // Called directly, as at the end of loading. The tree must remove WS_EX_COMPOSITED from the
    // parent's window; the bit was set just above so that its absence can be seen.
    tree->Loaded();
    EXPECT_FALSE(GetWindowLong(form->Handle(), GWL_EXSTYLE) & WS_EX_COMPOSITED);
    // A non-zero result tells the system that no background erasing is needed.
    EXPECT_EQ(rtl::SendMessage(tree->Handle(), WM_ERASEBKGND, 0, 0), 1) << "the paint covers everything";
}

TEST_F(NodeTreeAppearanceTest, LeavingTheTreeForgetsTheHoveredRowAndTheCaptionsAtom)
{
    for (int k = 0; k < 3; ++k)
        tree->AddNode()->SetHeight(20);
    tree->SetCaptionHeight(26);
    tree->SetCaptionStyle(csExpanded);
    std::vector<TNodeItem *> left;
    tree->OnItemLeave = [&](TControl *, TNodeItem *item) { left.push_back(item); };
    Show();
    // Rows are 20 high, so y = 30 lies in the second one (20 to 39): client coordinates do not
    // count the caption's 26. The mouse event goes to the form's window, hence the conversion to
    // the parent.
    const TPoint at = tree->ClientToParent({100, 30});
    QTest::mouseMove(FrameWidgetOf(form)->windowHandle(), QPoint(at.X, at.Y));
    Pump();
    ASSERT_EQ(tree->LastHoverRow(), tree->Items(1));
    // Stands in for the hand cursor shown over a link; leaving the tree has to set it back to the
    // default.
    Screen().SetCursor(crHandPoint);

    tree->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(left, std::vector<TNodeItem *>{tree->Items(1)});
    EXPECT_EQ(tree->LastHoverRow(), nullptr);
    EXPECT_EQ(Screen().Cursor(), crDefault);
    // A child's leave (LParam) is not the tree's.
    left.clear();
    tree->Perform(CM_MOUSELEAVE, 0, LPARAM(tree));
    EXPECT_TRUE(left.empty());
}

TEST_F(NodeTreeAppearanceTest, ARowHintIsRichContentOnWhite)
{
    for (int k = 0; k < 3; ++k)
        tree->AddNode()->SetHeight(20);
    tree->Items(1)->Content().Text(QStringLiteral("Banque"));
    // Each question starts from a blank info, which the tree fills in through the pointer in
    // LPARAM. A result of 0 means the hint is shown, 1 that it is suppressed.
    auto ask = [&](TPoint at, THintInfo &info) {
        info = {};
        info.HintControl = tree;
        info.CursorPos = at;
        return rtl::SendMessage(tree->Handle(), CM_HINTSHOW, 0, LPARAM(&info));
    };
    THintInfo info;
    // Nothing to say: no hint.
    EXPECT_EQ(ask({100, 30}, info), 1);

    TNodeItem *asked = nullptr;
    tree->OnItemHint = [&](TControl *, TNodeItem *item, TRichContent &content) {
        asked = item;
        content.Text(QStringLiteral("Compte 512"));
    };
    EXPECT_EQ(ask({100, 30}, info), 0);
    EXPECT_EQ(asked, tree->Items(1));
    // The string is just a non-empty mark, since the VCL shows no hint for an empty one. The real
    // content travels through HintData.
    EXPECT_EQ(info.HintStr, QStringLiteral("*"));
    EXPECT_EQ(info.HintColor, TColor(16777215));
    EXPECT_EQ(info.HintData, &tree->HintData());
    EXPECT_EQ(tree->HintData().Content->ToString(), QStringLiteral("Compte 512"));
    EXPECT_EQ(info.CursorRect, tree->ClientRect());
    const TPoint screen = tree->ClientToScreen({100, 30});
    // The hint is placed in screen coordinates, 20 pixels below the cursor.
    EXPECT_EQ(info.HintPos, (TPoint{screen.X, screen.Y + 20}));

    // A link tells its own hint, and its handler may change it.
    TNodeItem *linked = tree->Items(2);
    linked->Content().Button(7, QStringLiteral("Ouvrir"));
    linked->Content().GetAtom(7)->SetHint(QStringLiteral("Ouvre le compte"));
    Show();
    QString linkText;
    tree->OnLinkHint = [&](TControl *, const QString &text, TRichContent &) { linkText = text; };
    // Reset so that a call of the row's handler during the link question would show.
    asked = nullptr;
    const TRect link = linked->Content().GetAtom(7)->BoundsRect();
    vcl::TRect content;
    ASSERT_TRUE(tree->GetRowRect(linked, content));
    // The atom's rectangle is relative to the row's content area, so the two offsets are added to
    // get a client position; the extra 2 pixels put it inside the button.
    content = linked->GetContentRect(content);
    EXPECT_EQ(ask({content.Left + link.Left + 2, content.Top + link.Top + 2}, info), 0);
    EXPECT_EQ(linkText, QStringLiteral("Ouvre le compte"));
    EXPECT_EQ(asked, nullptr) << "a link's hint is not the row's";
}

TEST_F(NodeTreeAppearanceTest, AHintOverAnEmptyCellIsNotShown)
{
    tree->SetGridMode(true);
    tree->SetFolders(false);
    for (int k = 0; k < 2; ++k)
        tree->ColumnsRef().Add()->SetWidth(80);
    tree->setMainCol(-1);
    auto *row = new TZELRow;
    tree->AddNode(nullptr, row)->SetHeight(24);
    row->SetGrid(true);
    row->SetColCount(2);
    // Cell 0 stays empty on purpose. With columns 80 wide, x = 20 falls in cell 0 and x = 100 in
    // cell 1.
    row->SetCell(1, TZELValue(QStringLiteral("Caisse")));
    Show();
    int hinted = -1;
    tree->OnCellHint = [&](TControl *, int col, int, TRichContent &) { hinted = col; };
    THintInfo info;
    info.HintControl = tree;
    info.CursorPos = {20, 10};
    // The handler is asked even for the empty cell, but as it adds nothing the content stays empty
    // and the hint is suppressed.
    EXPECT_EQ(rtl::SendMessage(tree->Handle(), CM_HINTSHOW, 0, LPARAM(&info)), 1);
    EXPECT_EQ(hinted, 0) << "asked, with nothing to show";
    info = {};
    info.HintControl = tree;
    info.CursorPos = {100, 10};
    EXPECT_EQ(rtl::SendMessage(tree->Handle(), CM_HINTSHOW, 0, LPARAM(&info)), 0);
    EXPECT_EQ(hinted, 1);
    // This handler adds nothing either, so the text comes from the cell itself.
    EXPECT_TRUE(tree->HintData().Content->ToString().contains(QStringLiteral("Caisse")));
}

TEST_F(NodeTreeAppearanceTest, AFillColumnFollowsTheWidthOfTheTree)
{
    tree->SetGridMode(true);
    // Without scroll bars the client width equals the tree's full width, which makes the final
    // figures exact: 300 - 50 = 250.
    tree->SetScrollBars(ssNone);
    tree->ColumnsRef().Add()->SetWidth(50);
    TZELColumn *fill = tree->ColumnsRef().Add();
    fill->SetAutoFit(afFill);
    Pump();
    EXPECT_EQ(fill->Width(), tree->ClientWidth() - 50);
    tree->SetBounds(0, 0, 300, 150);
    Pump();
    EXPECT_EQ(tree->ClientWidth(), 300);
    EXPECT_EQ(fill->Width(), 250);
}

TEST_F(NodeTreeAppearanceTest, TheFooterFontIsScaledOnceToANewDpi)
{
    // A destructor does the reset because a failed ASSERT returns from the test early, and the
    // default font resolution would otherwise leak into later tests.
    struct Restore {
        ~Restore()
        {
            SetDefaultFontPixelsPerInch(0);
            ResetDpiMetrics();
        }
    } restore;
    for (int createdAt : {96, 144}) {
        SetDefaultFontPixelsPerInch(createdAt);
        auto *t = new TNodeTree(form);
        t->SetParent(form);
        // Ten points are 10 * 96 / 72 = 13.3 pixels at 96 dpi and 20 at 144, stored as the
        // negative heights -13 and -20.
        ASSERT_EQ(t->FooterFont().Height(), -MulDiv(10, createdAt, 72));
        // Scales from 96 to 144. The font made at 96 grows from -13 to -20; the one made at 144 is
        // already at -20 and must stay there, since scaling it again would give -30.
        t->ChangeScale(144, 96, true);
        EXPECT_EQ(t->FooterFont().Height(), -20) << "made at " << createdAt;
        EXPECT_EQ(t->FooterFont().Size(), 10);
        t->ChangeScale(96, 144, true);
        EXPECT_EQ(t->FooterFont().Height(), -13) << "back at 96, made at " << createdAt;
        ResetDpiMetrics();
        delete t;
    }
}
