// The node tree's mouse input through the window (QTest events on the form): the parts a
// hit test reports, folder and check-box clicks, the event order of a double click, item
// clicks and edit requests, hover, atom clicks, the wheel handed to an enclosing scroll
// box, the automatic scroll while the button is held outside the rows, column sizing in
// the header, and the drag of selected rows with its image.
#include "richcontrols/Didar.ZELControls.h"

#include "controls/GDIPUtils.Bitmap.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WidgetBackend.h"
#include "richcontrols/Didar.Utils.h"
#include "tests/richcontrols/nodetree_form.h"
#include "tests/richcontrols/richcontrols_support.h"
#include "tests/support/window_system.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

using nodetreetest::Pump;

// A shown form with one tree, driven by mouse events sent to the form's window, so that finding
// the control and capturing the mouse take part in the tests. Tests give points in the tree's
// client coordinates and F converts them. Click and DoubleClick pump the messages afterwards;
// Press, Release and Move do not, so a test that relies on posted work after them pumps by itself.
class NodeTreeMouseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tree is 200 by 150 pixels, so six rows of 24 fit and take up 144.
        const nodetreetest::TTreeForm f = nodetreetest::MakeTreeForm({10, 10, 210, 160});
        form = f.form;
        tree = f.tree;
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
        Pump();
    }
    void TearDown() override
    {
        // A test that stops between a press and its release leaves the mouse captured. The capture
        // is given back before the form and its controls are deleted.
        if (GetCaptureControl())
            ReleaseCapture();
        delete form;
        Pump();
        // The cursor belongs to the screen object that the whole program shares, so a change made
        // by hovering must not reach the next test.
        Screen().SetCursor(crDefault);
        TNodeTree::SetAnimationsTimed(true);
        FinaliserGDIPBitmap();
    }
    QWindow *Window() const { return FrameWidgetOf(form)->windowHandle(); }
    // Tree client points to form points.
    QPoint F(QPoint p) const
    {
        // This goes up one level, from the tree to its parent. The result is a point of the form
        // only while the tree sits directly on it.
        const TPoint q = tree->ClientToParent({p.x(), p.y()});
        return {q.X, q.Y};
    }
    void Press(QPoint p, Qt::KeyboardModifiers m = {}) { QTest::mousePress(Window(), Qt::LeftButton, m, F(p)); }
    void Release(QPoint p, Qt::KeyboardModifiers m = {}) { QTest::mouseRelease(Window(), Qt::LeftButton, m, F(p)); }
    void Move(QPoint p) { QTest::mouseMove(Window(), F(p)); }
    void Click(QPoint p, Qt::KeyboardModifiers m = {})
    {
        Press(p, m);
        Release(p, m);
        Pump();
    }
    void DoubleClick(QPoint p)
    {
        // A whole double click, made of two presses and two releases, not just the second half of
        // one.
        QTest::mouseDClick(Window(), Qt::LeftButton, {}, F(p));
        Pump();
    }
    // n top-level rows of 24 pixels whose content is one text.
    void AddRows(int n)
    {
        for (int k = 0; k < n; ++k) {
            TNodeItem *item = tree->AddNode();
            item->SetHeight(24);
            item->Content().Text(QStringLiteral("ligne %1").arg(k));
        }
    }
    // A parent at row 0 with two children, collapsed.
    TNodeItem *Parent()
    {
        TNodeItem *p = tree->AddNode();
        p->SetHeight(24);
        tree->AddNode(p)->SetHeight(24);
        tree->AddNode(p)->SetHeight(24);
        // Collapsed, so the tree shows one row and rows added afterwards follow directly below it.
        // A test that needs the children as rows 1 and 2 expands the parent first.
        p->SetExpanded(false);
        return p;
    }
    // Lays a row's content out where the hit test looks for its atoms.
    void Layout(TNodeItem *item)
    {
        TRect r;
        ASSERT_TRUE(tree->GetRowRect(item, r));
        // The same offset as in ContentLeft. The content gets the width that remains to the right
        // of it.
        const int left = (item->Level() + (tree->Folders() ? 1 : 0)) * tree->FolderWidth() +
                         (tree->Checkboxes() ? tree->CheckboxWidth() : 0);
        // The content is laid out from its own origin 0, 0. Atom bounds are therefore relative to
        // the content, and AtomPoint has to add the row's position again.
        item->Content().Format(tree->Font(), {0, 0, r.Width() - left, r.Height()}, nullptr);
    }
    int ContentLeft(const TNodeItem *item) const
    {
        // Indentation, folder column and check box come before the content. A child at level 1
        // with folders of 24 pixels and a check box of 20 starts at (1 + 1) * 24 + 20 = 68; a
        // top-level row without check boxes starts at 24.
        return (item->Level() + (tree->Folders() ? 1 : 0)) * tree->FolderWidth() +
               (tree->Checkboxes() ? tree->CheckboxWidth() : 0);
    }
    QPoint AtomPoint(TNodeItem *item, std::uint16_t id)
    {
        // The bounds come from the last layout, so Layout has to run after the content was changed
        // and before this is called.
        const TRect b = item->Content().GetAtom(id)->BoundsRect();
        TRect r;
        tree->GetRowRect(item, r);
        // The middle of the atom, moved by the content's left edge and the row's top into the
        // tree's client coordinates.
        return {ContentLeft(item) + (b.Left + b.Right) / 2, r.Top + (b.Top + b.Bottom) / 2};
    }

    TScopedTextMetrics metrics{fixed};
    static inline const TFixedTextMetrics fixed{8};
    TForm *form = nullptr;
    TNodeTree *tree = nullptr;
};

// --- hit test

TEST_F(NodeTreeMouseTest, TheHitTestNamesEachPartOfARow)
{
    tree->SetCheckboxes(true);
    TNodeItem *p = Parent();
    p->SetExpanded(true);
    TNodeItem *child = tree->Items(1);
    // The parent and its two children take up 72 pixels, so this row lies at 72 to 96. That makes
    // y 84 its middle, and 140 is below the last row.
    TNodeItem *off = tree->AddNode();
    off->SetHeight(24);
    off->SetSelectable(false);
    // A child (level 1) at y 24..48: indentation 0..24, folder 24..48 (no glyph: no
    // children), check box 48..68, content from 68.
    const int rowY = 36;
    struct Case {
        int x, y;
        TNodeItemParts parts;
        const char *what;
    } cases[] = {
        {10, 12, {nipItem, nipFolder, nipRowChanged}, "the parent's folder glyph"},
        {10, rowY, {nipItem, nipPadd, nipRowChanged}, "the child's indentation"},
        {36, rowY, {nipItem}, "the child's folder column without a glyph"},
        {58, rowY, {nipItem, nipCheck}, "the child's check box"},
        {120, rowY, {nipItem, nipContent}, "the child's content"},
        {120, 84, {}, "a row that cannot be selected"},
        {120, 140, {nipOutside, nipRowChanged}, "below the rows"},
    };
    // The hit test both reads and writes this record: it compares the new row with the one found
    // before and then stores the new one. It is kept across the cases, as the tree would do
    // between two mouse moves.
    TMouseItemInfo r;
    r.row = tree->Items(0);
    for (const Case &c : cases) {
        TMouseItemInfo before = r;
        const TNodeItemParts got = tree->MouseToItem(c.x, c.y, r);
        TNodeItemParts expected = c.parts;
        // Whether the row changed depends on the previous hit: compare the rest.
        TNodeItemParts cmp = got;
        cmp.Exclude(nipRowChanged);
        expected.Exclude(nipRowChanged);
        EXPECT_EQ(cmp.Bits(), expected.Bits()) << c.what;
        (void)before;
    }
    // An empty record names no row, so the first hit counts as a change. The second one, ten
    // pixels further on in the same row, does not.
    TMouseItemInfo q;
    EXPECT_EQ(tree->MouseToItem(120, rowY, q).Has(nipRowChanged), true);
    EXPECT_EQ(q.row, child);
    EXPECT_EQ(tree->MouseToItem(130, rowY, q).Has(nipRowChanged), false) << "the same row again";
    // Emptied again, so that the row found below cannot be left over from the hit before.
    q = {};
    tree->MouseToItem(120, 84, q);
    EXPECT_EQ(q.row, off) << "the row stays named without nipItem";
}

TEST_F(NodeTreeMouseTest, AClickInTheIndentationDoesNotClickTheContent)
{
    TNodeItem *p = Parent();
    p->SetExpanded(true);
    int clicks = 0;
    tree->OnClick = [&](TControl *, TNodeItem *) { ++clicks; };
    Click({10, 36}); // the child's indentation
    EXPECT_EQ(tree->ItemIndex(), 1) << "the row is current";
    // The first click makes the row current, which may raise clicks of its own. Counting starts
    // after it, so that the later clicks are measured alone.
    const int afterSelect = clicks;
    Click({10, 36});
    EXPECT_EQ(clicks, afterSelect) << "no item click from the indentation";
    // The same row at x 120, in its content: now the click is raised, exactly once.
    Click({120, 36});
    EXPECT_EQ(clicks, afterSelect + 1);
}

// --- folders, double clicks, event order

TEST_F(NodeTreeMouseTest, TheFolderGlyphTogglesWithItsEventsAndCanBeRefused)
{
    TNodeItem *p = Parent();
    std::vector<QString> log;
    bool allow = true;
    tree->OnItemExpanding = [&](TControl *, TNodeItem *, bool &a) {
        log.push_back("expanding");
        // The handler decides through the reference, so changing the local variable is enough to
        // refuse later on.
        a = allow;
    };
    tree->OnItemCollapsing = [&](TControl *, TNodeItem *, bool &a) {
        log.push_back("collapsing");
        a = allow;
    };
    tree->OnFolderStateChanged = [&](TControl *, TNodeItem *) { log.push_back("changed"); };
    // The middle of the folder column, which covers 0 to 24 for a top-level row.
    const QPoint glyph{12, 12};
    Click(glyph);
    EXPECT_TRUE(p->Expanded());
    Click(glyph);
    EXPECT_FALSE(p->Expanded());
    // The question comes before the change and the report after it. When the answer is no, the
    // report is missing as well.
    EXPECT_EQ(log, (std::vector<QString>{"expanding", "changed", "collapsing", "changed"}));
    allow = false;
    log.clear();
    Click(glyph);
    EXPECT_FALSE(p->Expanded()) << "refused";
    EXPECT_EQ(log, (std::vector<QString>{"expanding"}));
}

TEST_F(NodeTreeMouseTest, ADoubleClickOnTheBodyTogglesWithoutEventsInTheVclOrder)
{
    TNodeItem *p = Parent();
    std::vector<QString> log;
    // Connected to show that it is not raised: a double click on the body expands the folder
    // without asking.
    tree->OnItemExpanding = [&](TControl *, TNodeItem *, bool &) { log.push_back("expanding"); };
    tree->OnMouseDown = [&](TControl *, TMouseButton, TShiftState s, int, int) {
        log.push_back(s.testFlag(ssDouble) ? "down double" : "down");
    };
    tree->OnMouseUp = [&](TControl *, TMouseButton, TShiftState, int, int) { log.push_back("up"); };
    tree->OnClick = [&](TControl *, TNodeItem *) { log.push_back("click"); };
    tree->OnDblClick = [&](TControl *, TNodeItem *item) { log.push_back(item == p ? "dblclick" : "dblclick?"); };
    // At x 120 the point is in the row's content, away from the folder glyph, which has its own
    // way of toggling.
    DoubleClick({120, 12});
    EXPECT_TRUE(p->Expanded()) << "toggled at the second release";
    // The first press and release give the click. The double click is raised before the second
    // press is reported, and the second release adds no further click.
    EXPECT_EQ(log, (std::vector<QString>{"down", "up", "click", "dblclick", "down double", "up"}))
        << "the item click follows the inherited release";
    // Both flags must be gone after the last release, or the next press would be taken for a part
    // of this one.
    EXPECT_FALSE(tree->MouseStates().Has(msDBLCLICK));
    EXPECT_FALSE(tree->MouseStates().Has(msISDOWN));
    DoubleClick({120, 12});
    EXPECT_FALSE(p->Expanded());
}

TEST_F(NodeTreeMouseTest, ASecondClickOnTheCurrentItemRequestsAnEdit)
{
    AddRows(3);
    std::vector<int> requests;
    tree->OnEditRequest = [&](TControl *, TNodeItem *item) { requests.push_back(item->Index()); };
    // With rows of 24 pixels y 30 is in row 1, at 24 to 48, and y 54 is in row 2, at 48 to 72.
    Click({100, 30});
    EXPECT_EQ(tree->ItemIndex(), 1);
    EXPECT_TRUE(requests.empty()) << "the first click only makes it current";
    Click({100, 30});
    EXPECT_EQ(requests, (std::vector<int>{1}));
    // Row 2 only becomes current here. The request depends on the row having been current before
    // the click, not on the number of clicks.
    Click({100, 54});
    EXPECT_EQ(requests, (std::vector<int>{1})) << "another row";
}

// --- check boxes

TEST_F(NodeTreeMouseTest, TheCheckBoxTogglesAtReleaseAndTheSelectionFollows)
{
    tree->SetCheckboxes(true);
    tree->SetMultiSelect(msRow);
    AddRows(5);
    std::vector<int> clicks;
    tree->OnCheckClick = [&](TControl *, TNodeItem *item) { clicks.push_back(item->Index()); };
    // The folder column ends at 24 and the check box column is 20 pixels wide, so 34 is its
    // middle.
    const QPoint box{24 + 10, 12};
    Press(box);
    EXPECT_FALSE(tree->Items(0)->Checked()) << "not at the press";
    Release(box);
    Pump();
    EXPECT_TRUE(tree->Items(0)->Checked());
    EXPECT_EQ(clicks, (std::vector<int>{0}));

    tree->Selection().SetSelStart(1);
    tree->Selection().SetSelEnd(3);
    // Row 2 already has the state that the click will give to row 1. It should therefore be passed
    // over without an event.
    tree->Items(2)->SetChecked(true);
    // Cleared after the preparation, so that the list holds the events of the next click alone.
    clicks.clear();
    Click({24 + 4, 24 + 12}); // row 1, near the column's left edge
    EXPECT_TRUE(tree->Items(1)->Checked());
    EXPECT_TRUE(tree->Items(2)->Checked()) << "already in that state: untouched";
    EXPECT_TRUE(tree->Items(3)->Checked());
    EXPECT_FALSE(tree->Items(4)->Checked()) << "outside the selection";
    // The new state of the clicked row goes to the whole selection 1 to 3, and an event is raised
    // for the rows that really changed, 1 and 3.
    EXPECT_EQ(clicks, (std::vector<int>{1, 3}));
}

// --- hover

TEST_F(NodeTreeMouseTest, HoverEntersAndLeavesRows)
{
    AddRows(3);
    std::vector<QString> log;
    tree->OnItemEnter = [&](TControl *, TNodeItem *i) { log.push_back(QStringLiteral("enter %1").arg(i->Index())); };
    tree->OnItemLeave = [&](TControl *, TNodeItem *i) { log.push_back(QStringLiteral("leave %1").arg(i->Index())); };
    Move({100, 10});
    // Still inside row 0, so this move raises nothing. The next one leaves row 0 before it enters
    // row 1.
    Move({110, 12});
    Move({100, 30});
    Pump();
    EXPECT_EQ(log, (std::vector<QString>{"enter 0", "leave 0", "enter 1"}));
    EXPECT_EQ(tree->HoverItem(), tree->Items(1));
    EXPECT_EQ(tree->LastHoverRow(), tree->Items(1));
    tree->SetHotTrack(false);
    Move({100, 54});
    // Row 2 would have added a leave and an enter, so the log would hold five entries.
    EXPECT_EQ(log.size(), 3u) << "no tracking without HotTrack";
}

TEST_F(NodeTreeMouseTest, RowsThatGoAreForgottenByTheHover)
{
    tree->SetCheckboxes(true);
    AddRows(3);
    Move({100, 30});
    // At x 34 the pointer is over the check box, so the tree has a hot check box to forget as well
    // as a hovered row.
    Move({34, 12}); // row 0's check box: hot
    Click({100, 54});
    // These two make sure that there is something to forget. Otherwise the null checks after Clear
    // would prove nothing.
    ASSERT_NE(tree->LastHoverRow(), nullptr);
    ASSERT_NE(tree->HoverItem(), nullptr);
    tree->Clear();
    EXPECT_EQ(tree->LastHoverRow(), nullptr);
    EXPECT_EQ(tree->HoverItem(), nullptr);
    EXPECT_EQ(tree->HotCheckItem(), nullptr);
    AddRows(2);
    std::vector<int> entered;
    tree->OnItemEnter = [&](TControl *, TNodeItem *i) { entered.push_back(i->Index()); };
    // The new rows have to be entered from scratch: row 0 is reported although the pointer was
    // over a row 0 before the tree was cleared. The click on row 1 adds no second enter.
    Move({100, 12});
    Move({100, 30});
    Click({100, 30});
    EXPECT_EQ(entered, (std::vector<int>{0, 1}));
}

// --- atoms

TEST_F(NodeTreeMouseTest, AtomClicksRaiseTheirEventsOnce)
{
    AddRows(1);
    TNodeItem *row = tree->Items(0);
    // The text set by AddRows is removed, so the row holds just the three atoms that follow.
    row->Content().Clear();
    row->Content().Check(7, false, QStringLiteral("coche")).Text(QStringLiteral("  ")).Button(8, QStringLiteral("Ok"));
    // The atoms have no usable bounds before this, and both AtomPoint and the hit test need them.
    Layout(row);
    std::vector<QString> log;
    tree->OnLinkClick = [&](TControl *, int col, int r, int id, const QString &, const QString &) {
        log.push_back(QStringLiteral("link %1 %2 %3").arg(id).arg(col).arg(r));
    };
    tree->OnButtonClick = [&](TControl *, int, int, int id) { log.push_back(QStringLiteral("button %1").arg(id)); };
    Click(AtomPoint(row, 7));
    Pump();
    // The event gives atom 7, column -1 as the tree has no columns, and row 0.
    EXPECT_EQ(log, (std::vector<QString>{"link 7 -1 0"}));
    log.clear();
    Click(AtomPoint(row, 8));
    Pump();
    // A button raises two events, its own one first and then the general link event.
    EXPECT_EQ(log, (std::vector<QString>{"button 8", "link 8 -1 0"}));
    log.clear();
    // Pressed on one atom, released on the other: no click.
    Press(AtomPoint(row, 7));
    Move(AtomPoint(row, 8));
    Release(AtomPoint(row, 8));
    Pump();
    EXPECT_TRUE(log.empty());
}

TEST_F(NodeTreeMouseTest, EditAtomButtonsAreHitByTheirWidths)
{
    AddRows(1);
    TNodeItem *row = tree->Items(0);
    row->Content().Clear();
    row->Content().Edit(3, "valeur").AWidth(120);
    Layout(row);
    // The cast holds because atom 3 was made by Edit just above.
    auto *edit = static_cast<TAtomEdit *>(row->Content().GetAtom(3));
    const TRect b = edit->BoundsRect();
    const int left = ContentLeft(row) + b.Left;
    const int right = ContentLeft(row) + b.Right;
    // Row 0 starts at y 0, so the atom's bounds can be used without adding a row position.
    const int y = (b.Top + b.Bottom) / 2;
    // Each button is tested on its last pixel and on the one next to it. The combo button covers
    // the 24 pixels from right - 24 on, so right - 25 is text. The window button covers left to
    // left + 17, so left + 18 is outside it.
    struct Case {
        TAtomDropDownStyle style;
        bool winBtn;
        int x;
        TNodeItemParts expected;
        const char *what;
    } cases[] = {
        {dsDropDown, false, right - 24, {nipLinkCombo}, "24 pixels from the right: the combo button"},
        {dsDropDown, false, right - 25, {}, "one further left: the text"},
        {dsDropDownList, false, left + 2, {nipDropDownList}, "a list anywhere"},
        {dsEllipsis, false, right - 3, {nipEllipsis}, "the ellipsis"},
        {dsNone, true, left + 17, {nipLinkWinBtn}, "the window button's 18 pixels"},
        {dsNone, true, left + 18, {}, "past the window button"},
    };
    for (const Case &c : cases) {
        edit->DropDownStyle = c.style;
        edit->SetWinBtn(c.winBtn);
        TMouseItemInfo r;
        const TNodeItemParts got = tree->MouseToItem(c.x, y, r);
        EXPECT_TRUE(got.Has(nipLink) && got.Has(nipEdit)) << c.what;
        EXPECT_EQ(r.atom, edit) << c.what;
        // The four button parts are compared one by one, so a part that is reported in addition to
        // the right one fails the case too.
        for (TNodeItemPart part : {nipLinkCombo, nipDropDownList, nipEllipsis, nipLinkWinBtn})
            EXPECT_EQ(got.Has(part), c.expected.Has(part)) << c.what << " part " << int(part);
    }

    std::vector<int> ellipsis;
    tree->OnEllipsisClick = [&](TControl *, int id) { ellipsis.push_back(id); };
    edit->DropDownStyle = dsEllipsis;
    edit->SetWinBtn(false);
    Click({right - 3, y});
    Pump();
    EXPECT_EQ(ellipsis, (std::vector<int>{3})) << "pressed and released on the ellipsis";
    // The press is on the ellipsis but the release is at the other end of the atom. The count
    // stays at one, so both have to hit the button.
    Press({right - 3, y});
    Release({left + 4, y});
    Pump();
    EXPECT_EQ(ellipsis.size(), 1u) << "released on the text";

    // A press opens a list: anywhere on a list atom, on the button of a drop-down one.
    std::vector<std::pair<UINT, std::uint16_t>> opened;
    const TWndMethod old = tree->WindowProc;
    // The handler notes the message and passes it on to the old one, so the tree goes on working
    // as before.
    tree->WindowProc = [&](TMessage &m) {
        if (m.Msg == 1814)
            opened.emplace_back(m.Msg, TGridCoords::FromMessage(m).ID);
        old(m);
    };
    edit->DropDownStyle = dsDropDownList;
    // Three clicks but two messages: a list opens from its left end, whereas the drop-down style
    // ignores the same point and opens from the button at the right.
    Click({left + 4, y});
    edit->DropDownStyle = dsDropDown;
    Click({left + 4, y});
    Click({right - 2, y});
    EXPECT_EQ(opened, (std::vector<std::pair<UINT, std::uint16_t>>{{1814, 3}, {1814, 3}}));
    // The handler refers to local variables of this test, so it has to be taken out before they
    // go.
    tree->WindowProc = old;
}

// Records the edits the tree asks for.
class EditRecordingTree : public TNodeTree {
public:
    using TNodeTree::TNodeTree;
    // The call is noted and false is returned, so no editor is opened here and the next click
    // reaches the tree just as the first did.
    bool BeginEdit(int aCol, int aRow, std::uint16_t aID, TAtomEditOption aOpt) override
    {
        edits.push_back({aCol, aRow, aID, aOpt});
        return false;
    }
    struct Edit {
        int col, row;
        std::uint16_t id;
        TAtomEditOption opt;
        // Lets EXPECT_EQ compare whole lists of recorded edits.
        bool operator==(const Edit &) const = default;
    };
    std::vector<Edit> edits;
};

TEST_F(NodeTreeMouseTest, WithAutoEditAndTheFocusAClickOnTheCurrentItemEditsItAllSelected)
{
    // The fixture's tree is replaced by one that records. It takes the same place and size, and
    // the member tree is set to it so that Click, AddRows and TearDown go on working.
    delete tree;
    auto *t = new EditRecordingTree(form);
    tree = t;
    tree->SetBorderStyle(TNodeBorderStyle::bsNone);
    tree->SetBounds(10, 10, 200, 150);
    tree->SetParent(form);
    AddRows(3);
    Pump();
    tree->SetAutoEdit(true);
    // The tree has no focus of its own making yet. The press gives it the focus and makes row 1
    // current, and so the very first click already leads to an edit.
    Click({100, 30});
    Pump();
    ASSERT_TRUE(tree->HasFocus()) << "the press gives the tree the focus";
    using E = EditRecordingTree::Edit;
    // Column -1 as there are no columns, row 1, atom 0, and the option that selects the whole
    // text.
    EXPECT_EQ(t->edits, (std::vector<E>{{-1, 1, 0, eoSelectAll}}));
    Click({100, 30});
    EXPECT_EQ(t->edits, (std::vector<E>{{-1, 1, 0, eoSelectAll}, {-1, 1, 0, eoSelectAll}}));
    tree->SetAutoEdit(false);
    Click({100, 54});
    EXPECT_EQ(t->edits.size(), 2u) << "no edit without AutoEdit";
    // The option of the tree is still off, so the third edit comes from the flag of row 2 alone.
    tree->Items(2)->SetAutoEditor(true);
    Click({100, 54});
    EXPECT_EQ(t->edits.size(), 3u) << "the item's own flag";
}

// --- wheel

TEST_F(NodeTreeMouseTest, AWheelAtTheEndGoesToTheEnclosingScrollBox)
{
    auto *box = new TScrollBox(form);
    box->SetBounds(0, 0, 300, 250);
    box->SetParent(form);
    // The tree is now one level further down, so F no longer gives points of the form. The wheel
    // messages below are sent straight to the tree with screen coordinates instead.
    tree->SetParent(box);
    AddRows(10); // 240 pixels in 150
    Pump();
    std::vector<WPARAM> boxWheels;
    const TWndMethod old = box->WindowProc;
    // Notes the wheel messages that the tree hands on, and lets the box handle them as usual.
    box->WindowProc = [&](TMessage &m) {
        if (m.Msg == WM_MOUSEWHEEL)
            boxWheels.push_back(m.WParam);
        old(m);
    };
    auto wheel = [&](int delta) {
        const TPoint s = tree->ClientToScreen({50, 50});
        // The delta is in the upper 16 bits of the first parameter. The cast to 16 bits keeps a
        // negative one out of the remaining bits: -120 becomes 65416 and reads as -120 again when
        // taken as signed.
        rtl::SendMessage(tree->Handle(), WM_MOUSEWHEEL, WPARAM(std::uint16_t(delta)) << 16,
                         LPARAM((s.X & 0xFFFF) | ((s.Y & 0xFFFF) << 16)));
        Pump();
    };
    wheel(120); // up at the top: nothing to scroll
    ASSERT_EQ(boxWheels.size(), 1u);
    EXPECT_EQ(std::int16_t(boxWheels[0] >> 16), 120);
    EXPECT_FALSE(tree->WheelTimer().IsRunning());
    wheel(-120); // down: the tree scrolls itself
    EXPECT_EQ(boxWheels.size(), 1u);
    EXPECT_TRUE(tree->WheelTimer().IsRunning());
    // Stopped so that the running scroll cannot change the position that is set next.
    tree->WheelTimer().Stop();
    // 240 pixels of rows in a view of 150 leave 90 to scroll, so this is the very end.
    tree->SetTopPos(90);
    wheel(-120); // at the bottom
    EXPECT_EQ(boxWheels.size(), 2u);
    box->WindowProc = old;
}

// --- automatic scroll

TEST_F(NodeTreeMouseTest, HoldingTheButtonOutsideTheRowsScrollsEachTick)
{
    AddRows(40);
    // Forty rows make 960 pixels. Starting at 300 leaves room above and below, so the steps are
    // not cut short at an end.
    tree->SetTopPos(300);
    const int v = tree->GetViewHeight();
    Press({100, 30});
    ASSERT_TRUE(tree->MouseStates().Has(msISDOWN));
    // The step is the distance of the pointer from the nearest row pixel. Below the view that is y
    // - (v - 1), so v + 29 gives 30 and v gives 1. Above it, it is y itself, so -5 gives -5.
    // Inside, up to v - 1, nothing moves.
    struct Case {
        int y, step;
    } cases[] = {{v + 29, 30}, {-5, -5}, {v / 2, 0}, {v - 1, 0}, {v, 1}};
    for (const Case &c : cases) {
        Move({100, c.y});
        EXPECT_TRUE(tree->ScrollerTimer().IsRunning() || c.step == 0 || c.y >= 0) << c.y;
        const int before = tree->TopPos();
        // The tick is sent by hand, right between the two readings of the position, so exactly one
        // step is measured and no real time has to pass.
        rtl::SendMessage(tree->Handle(), WM_TIMER, 101, 0);
        EXPECT_EQ(tree->TopPos() - before, c.step) << c.y;
    }
    Release({100, v / 2});
    Pump();
    EXPECT_FALSE(tree->ScrollerTimer().IsRunning());
    const int before = tree->TopPos();
    // The pointer is outside again and a tick arrives, but without the button neither may scroll.
    Move({100, v + 29});
    rtl::SendMessage(tree->Handle(), WM_TIMER, 101, 0);
    EXPECT_EQ(tree->TopPos(), before) << "only while the button is held";
}

// --- column sizing

class NodeTreeMouseGridTest : public NodeTreeMouseTest {
protected:
    void SetUp() override
    {
        // The base class makes the tree that the lines below set up, so it has to come first.
        NodeTreeMouseTest::SetUp();
        tree->SetGridMode(true);
        // The client origin stays at the top of the rows, so the header has negative coordinates.
        // The tests use y -10 to point into its 24 pixels.
        tree->SetHeaderHeight(24);
        tree->SetHeaderOptions({hoSizeable});
        // Two columns of 80 pixels, at 0 to 80 and 80 to 160.
        for (int k = 0; k < 2; ++k) {
            TZELColumn *c = tree->ColumnsRef().Add();
            c->SetWidth(80);
            c->SetSizeable(true);
        }
        tree->setMainCol(-1);
        Pump();
    }
};

TEST_F(NodeTreeMouseGridTest, ResizingAColumnKeepsFivePixelsLiveAndItsMinimumAtRelease)
{
    TZELColumn *c0 = tree->ColumnAt(0);
    // Larger than the 5 pixels that hold during the drag, so that the two limits can be told
    // apart.
    c0->SetMinWidth(30);
    std::vector<int> resized;
    tree->OnColumnResize = [&](TControl *, int col) { resized.push_back(col); };
    // Pixel 79 is the last one of column 0, at its separator. The move comes first, as with a real
    // mouse, so that the tree knows what is under the pointer when the button goes down.
    Move({79, -10});
    Press({79, -10});
    ASSERT_TRUE(tree->MouseStates().Has(msCOLSIZING));
    // Twenty pixels to the right of the press, so the live width is 80 + 20 = 100.
    Move({99, -10});
    EXPECT_EQ(tree->ColumnWidth(0), 100);
    EXPECT_EQ(tree->ColumnLeft(1), 100) << "the next column follows the live width";
    EXPECT_EQ(c0->Width(), 80) << "stored only at the release";
    Move({-150, -10});
    EXPECT_EQ(tree->ColumnWidth(0), 5) << "never below 5 while dragging";
    // One event for each of the two moves, both naming column 0.
    EXPECT_EQ(resized, (std::vector<int>{0, 0}));
    Release({-150, -10});
    Pump();
    EXPECT_FALSE(tree->MouseStates().Has(msCOLSIZING));
    // The live width of 5 is raised to the minimum of 30 before it is stored, and the next column
    // moves to 30 with it.
    EXPECT_EQ(c0->Width(), 30) << "the minimum at the release";
    EXPECT_EQ(tree->ColumnWidth(0), 30);
    EXPECT_EQ(tree->ColumnLeft(1), 30);
}

TEST_F(NodeTreeMouseGridTest, AStalePressOnTheSeparatorDoesNotSizeFromTheRows)
{
    for (int k = 0; k < 3; ++k)
        tree->AddNode(nullptr, new TZELRow())->SetHeight(24);
    // The pointer passes the separator and then goes down into the rows at the same x. The press
    // must go by where it happens and not by the separator that was seen last.
    Move({79, -10}); // over the separator
    Move({79, 30});  // into the rows
    Press({79, 30});
    EXPECT_FALSE(tree->MouseStates().Has(msCOLSIZING));
    Release({79, 30});
}

TEST_F(NodeTreeMouseGridTest, HeaderClicksPostTheirMessageAndSortingTogglesTheOrder)
{
    // This replaces the sizing option from SetUp. Column 0 can then be clicked but not sorted, and
    // column 1 sorted but not clicked, so that each effect is seen without the other.
    tree->SetHeaderOptions({hoClickable, hoSortable});
    tree->ColumnAt(0)->SetClickable(true);
    tree->ColumnAt(1)->SetSortable(true);
    std::vector<WPARAM> clicks;
    const TWndMethod old = tree->WindowProc;
    tree->WindowProc = [&](TMessage &m) {
        // The message carries the column in its first parameter, so a click on column 0 is noted
        // as 0.
        if (m.Msg == 1825)
            clicks.push_back(m.WParam);
        old(m);
    };
    Move({40, -10});
    Click({40, -10});
    EXPECT_EQ(clicks, (std::vector<WPARAM>{0}));
    EXPECT_EQ(tree->SortOrder(), TNodeTree::soNone) << "column 0 does not sort";
    struct Step {
        int x;
        // The first click on column 1 sorts upwards, and each further one turns the order round.
        // It does not go back to soNone.
        TNodeTree::TSortOrder order;
    } steps[] = {{120, TNodeTree::soAsc}, {120, TNodeTree::soDesc}, {120, TNodeTree::soAsc}};
    for (const Step &s : steps) {
        Move({s.x, -10});
        Click({s.x, -10});
        EXPECT_EQ(tree->SortCol(), 1);
        EXPECT_EQ(tree->SortOrder(), s.order);
    }
    EXPECT_EQ(clicks.size(), 1u) << "column 1 is sortable, not clickable";
    // Pressed on one header, released on the other: nothing.
    Move({40, -10});
    // As with the atoms, a header click needs the press and the release on the same column.
    Press({40, -10});
    Move({120, -10});
    Release({120, -10});
    Pump();
    EXPECT_EQ(clicks.size(), 1u);
    tree->WindowProc = old;
}

// --- drag

TEST_F(NodeTreeMouseTest, FiveSelectedRowsGiveAnImageFourPixelsPerRowLarger)
{
    tree->SetMultiSelect(msRow);
    AddRows(6);
    tree->Selection().SetSelStart(0);
    tree->Selection().SetSelEnd(4);
    tree->ClipboardOptions().SetMove(true);
    // Row 4 is at 96 to 120, so the press is on its middle, inside the selection.
    Press({100, 4 * 24 + 12}, Qt::ShiftModifier);
    TDragDropData d = tree->DragImage();
    ASSERT_TRUE(d.Bitmap);
    // Five rows are drawn one behind the other, each 4 pixels further right and up than the one
    // before. That is 4 * 4 = 16 pixels more in both directions than a single row.
    EXPECT_EQ(d.Bitmap->Width(), tree->ClientWidth() + 16);
    EXPECT_EQ(d.Bitmap->Height(), 24 + 16);
    EXPECT_EQ(d.Origin, (TPoint{0, 4 * 24}));
    // The rows step up and right from the first one at the bottom left: the top-left and
    // bottom-right corners stay transparent, the other two are covered.
    {
        const int w = d.Bitmap->Width(), h = d.Bitmap->Height();
        // The pixels are stored line by line with the alpha value in the top byte.
        auto alpha = [&](int x, int y) { return d.Bitmap->Bits()[y * w + x] >> 24; };
        EXPECT_EQ(alpha(0, 0), 0u);
        EXPECT_EQ(alpha(w - 1, h - 1), 0u);
        EXPECT_EQ(alpha(0, h - 1), 255u) << "the first row";
        EXPECT_EQ(alpha(w - 1, 0), 255u) << "the fifth row";
        EXPECT_EQ(alpha(3, h - 25), 0u) << "above the first row, left of the second";
        EXPECT_EQ(alpha(4, h - 25), 255u) << "the second row";
    }
    // The image is saved for viewing when the variable holds a file name. The checks do not depend
    // on it.
    if (const QByteArray png = qgetenv("ZEL_CONTROLS_SCREENSHOT"); !png.isEmpty())
        d.Bitmap->Image().save(QString::fromLocal8Bit(png));
    Release({100, 4 * 24 + 12});
    Pump();
    // The old range is dropped before the new one of a single row is set.
    tree->Selection().Hide();
    tree->Selection().SetSelStart(2);
    tree->Selection().SetSelEnd(2);
    Press({100, 2 * 24 + 12}, Qt::ShiftModifier);
    d = tree->DragImage();
    ASSERT_TRUE(d.Bitmap);
    EXPECT_EQ(d.Bitmap->Width(), tree->ClientWidth()) << "one row: its own capture";
    EXPECT_EQ(d.Bitmap->Height(), 24);
    Release({100, 2 * 24 + 12});
}

TEST_F(NodeTreeMouseTest, ApressOnTheSelectionWithoutADragClicksAtTheRelease)
{
    tree->SetMultiSelect(msRow);
    AddRows(4);
    tree->ClipboardOptions().SetMove(true);
    tree->Selection().SetSelStart(1);
    tree->Selection().SetSelEnd(2);
    int downs = 0;
    // Counts the presses the tree reports, which tells a press that was put off from one that was
    // handled at once.
    tree->OnMouseDown = [&](TControl *, TMouseButton, TShiftState, int, int) { ++downs; };
    // Row 2 is part of the selection 1 to 2, so this press could be the start of a drag. The tree
    // waits for the next event to decide.
    Press({100, 2 * 24 + 12});
    EXPECT_EQ(tree->DragController().State(), ddsPending);
    EXPECT_NE(tree->ItemIndex(), 2) << "a pending drag does not select yet";
    Release({100, 2 * 24 + 12});
    Pump();
    EXPECT_EQ(tree->ItemIndex(), 2) << "made current at the release, as a plain click";
    // Reported once at the press and once more when the release shows that no drag came of it.
    EXPECT_EQ(downs, 2) << "the press is handled again at the release";
    EXPECT_EQ(tree->DragController().State(), ddsNone);

    // Moved past the threshold: a real drag, which neither selects nor clicks.
    tree->Selection().Hide();
    tree->Selection().SetSelStart(0);
    tree->Selection().SetSelEnd(1);
    int clicks = 0;
    tree->OnClick = [&](TControl *, TNodeItem *) { ++clicks; };
    downs = 0;
    Press({100, 12});
    // Ten pixels across and 28 down from the press, followed by a second move further on.
    Move({110, 40});
    Move({120, 70});
    EXPECT_EQ(tree->DragController().State(), ddsDragging);
    EXPECT_EQ(tree->ItemIndex(), 2) << "moves while dragging leave the rows alone";
    Release({120, 70});
    Pump();
    // The drag used up the press, so the release does not repeat it as it did above.
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(tree->ItemIndex(), 2);
    EXPECT_NE(tree->DragController().State(), ddsDragging);
}

// --- real pointer input (the xcb pass)

TEST_F(NodeTreeMouseTest, ARealDoubleClickTogglesAndAHeldButtonScrollsFromOutsideTheWindow)
{
    ZEL_NEEDS_WINDOW_SYSTEM();
    TNodeItem *p = Parent();
    AddRows(20);
    QWidget *client = ClientWidgetOf(tree);
    // Moves the real pointer. The point is converted to screen coordinates, as the pointer does
    // not know the tree's, and the result says whether the command worked.
    auto moveTo = [&](QPoint c) {
        const QPoint s = client->mapToGlobal(c);
        return zeltest::XDo({QStringLiteral("mousemove"), QString::number(s.x()), QString::number(s.y())});
    };
    ASSERT_TRUE(moveTo({120, 12}));
    zeltest::Settle();
    ASSERT_TRUE(zeltest::XDo({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                              QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("1")}));
    // The events arrive through the window system at a time of its own, so the test waits in up to
    // 40 short rounds and goes on as soon as the folder is open.
    for (int k = 0; k < 40 && !p->Expanded(); ++k)
        zeltest::Settle();
    EXPECT_TRUE(p->Expanded()) << "the window system's double click on the body";

    // The position must start at 0, since the loop and the check below take any other value as
    // proof of scrolling.
    ASSERT_EQ(tree->TopPos(), 0);
    ASSERT_TRUE(moveTo({100, 30}));
    zeltest::Settle();
    ASSERT_TRUE(zeltest::XDo({QStringLiteral("mousedown"), QStringLiteral("1")}));
    zeltest::Settle();
    // Below the form's window: the captured tree still hears the moves.
    ASSERT_TRUE(moveTo({100, form->ClientHeight() + 40}));
    for (int k = 0; k < 40 && tree->TopPos() == 0; ++k)
        zeltest::Settle();
    EXPECT_GT(tree->TopPos(), 0);
    EXPECT_TRUE(tree->ScrollerTimer().IsRunning());
    ASSERT_TRUE(zeltest::XDo({QStringLiteral("mouseup"), QStringLiteral("1")}));
    for (int k = 0; k < 40 && tree->ScrollerTimer().IsRunning(); ++k)
        zeltest::Settle();
    // The release also happens outside the window. The tree has to receive it there as well, or
    // the timer would go on scrolling.
    EXPECT_FALSE(tree->ScrollerTimer().IsRunning());
    EXPECT_FALSE(tree->MouseStates().Has(msISDOWN));
}

} // namespace
