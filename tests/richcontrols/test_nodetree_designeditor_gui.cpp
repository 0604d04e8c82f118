// The node tree in a form being designed: a recording designer asks the tree about each
// mouse message as a form designer does. A press on a column header opens the column's
// property popup with its values and its changes reach the column; a press on a separator
// sizes the column and its release marks the form modified; presses elsewhere, and every
// press at run time, open nothing. The frame paint shows the gutter while designing.
#include "richcontrols/Didar.ZELControls.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/WidgetBackend.h"
#include "platform/vcl/WinApi.h"
#include "richcontrols/Didar.Utils.h"
#include "richcontrols/Didar.ZELControls.PopupDialog.h"
#include "tests/richcontrols/nodetree_form.h"
#include "tests/richcontrols/richcontrols_support.h"
#include "tests/support/FixedDpi.h"
#include "tests/support/window_system.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

using nodetreetest::Pump;

// Takes every mouse message that the control does not claim through CM_DESIGNHITTEST.
class TRecordingDesigner : public IDesigner {
public:
    // Returning false lets the message go on to the control; returning true keeps it for the
    // designer. The control answers CM_DESIGNHITTEST with a nonzero result to claim the message,
    // so `taken` holds just the mouse messages it left alone.
    bool IsDesignMsg(TControl *sender, TMessage &m) override
    {
        if (m.Msg < WM_MOUSEFIRST || m.Msg > WM_MOUSELAST || m.Msg == WM_MOUSEWHEEL)
            return false;
        // Counted before the control is asked, so `asked` also grows for messages that the tree
        // claims. A count of zero therefore means the designer saw no mouse message at all.
        ++asked;
        if (sender->Perform(CM_DESIGNHITTEST, m.WParam, m.LParam) != 0)
            return false;
        taken.push_back(m.Msg);
        return true;
    }
    void Modified() override { ++modified; }
    bool Took(UINT msg) const { return std::find(taken.begin(), taken.end(), msg) != taken.end(); }

    int asked = 0;
    int modified = 0;
    std::vector<UINT> taken;
};

// Finds the popup by walking the screen's form list, because the tree opens it itself and hands no
// pointer back to the test. A hidden popup that is still waiting to be freed is passed over.
TPopupDialog *OpenPopup()
{
    for (int i = 0; i < Screen().FormCount(); ++i)
        if (auto *d = dynamic_cast<TPopupDialog *>(Screen().Forms(i)); d && d->Visible())
            return d;
    return nullptr;
}

// Closes one popup per pass and pumps the queue before looking again, so a closed dialog can be
// freed before the next search. The loop relies on CloseUp() hiding the dialog; a popup that
// stayed visible would be found again.
void ClosePopups()
{
    while (TPopupDialog *d = OpenPopup()) {
        d->CloseUp();
        Pump();
    }
}

// The labels stand in the popup's row order. A row's index, its label's index and its Field value
// are one and the same number, so these two lists must change together.
const QStringList FieldLabels{"Header",   "HeaderAlign",   "HorzAlign",  "Editable",      "AutoFit",
                              "DataType", "DropDownStyle", "DisplayFormat", "FooterType", "AffectsTotals",
                              "ShowDecimal", "ShowZeroValue", "Sizeable"};
// Each value is a row index in the popup's tree, from fHeader = 0 to fSizeable = 12, which matches
// the 13 labels above. The helpers pass it straight to ItemAt() and GetRowRect().
enum Field { fHeader, fHeaderAlign, fHorzAlign, fEditable, fAutoFit, fDataType, fDropDownStyle, fDisplayFormat,
             fFooterType, fAffectsTotals, fShowDecimal, fShowZeroValue, fSizeable };

class NodeTreeDesignTest : public ::testing::Test {
protected:
    // Building is kept apart from SetUp() so that the derived fixture can install its DPI before
    // the form exists.
    void SetUp() override { Build(); }
    // Builds two 80-pixel columns under a 24-pixel header, then three rows of 24. In client
    // coordinates column 0 covers x 0 to 79 and column 1 covers 80 to 159; the header lies at
    // negative y and the rows start at 0. The fixed points in the tests, such as {120, -10},
    // depend on these numbers.
    void Build()
    {
        const nodetreetest::TTreeForm f = nodetreetest::MakeTreeForm({10, 10, 250, 200});
        form = f.form;
        tree = f.tree;
        form->SetDesigner(&designer);
        tree->SetGridMode(true);
        tree->SetHeaderHeight(24);
        for (int k = 0; k < 2; ++k) {
            TZELColumn *c = tree->ColumnsRef().Add();
            c->SetWidth(80);
            c->SetHeader(QStringLiteral("Colonne %1").arg(k));
        }
        tree->setMainCol(-1);
        for (int k = 0; k < 3; ++k)
            tree->AddNode(nullptr, new TZELRow())->SetHeight(24);
        // Design mode comes on after the columns and rows are in place and before the form is
        // shown, so the first paint is already a design-time one.
        tree->SetDesigning(true);
        form->Show();
        // The simulated mouse events go to the native window, so it has to be exposed before a
        // test sends any.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
        Pump();
    }
    void TearDown() override
    {
        // Popups go first, since their popup parent is the form deleted below.
        ClosePopups();
        // A test that stops at a failed assertion between a press and its release leaves the mouse
        // captured; letting go here keeps that from reaching the next test.
        if (GetCaptureControl())
            ReleaseCapture();
        // `form` is null after the test that deletes it itself. Otherwise the designer, a member
        // of this fixture, is detached before the form is destroyed.
        if (form)
            form->SetDesigner(nullptr);
        delete form;
        Pump();
        // The cursor and the animation switch are shared by the whole program, so they are put
        // back for the tests that follow.
        Screen().SetCursor(crDefault);
        TNodeTree::SetAnimationsTimed(true);
    }
    QWindow *Window() const { return FrameWidgetOf(form)->windowHandle(); }
    // Turns a point in the tree's client coordinates into one in the form, whose window receives
    // the events. A negative y is valid input: it names a point in the header band above the rows.
    QPoint F(QPoint p) const
    {
        const TPoint q = tree->ClientToParent({p.x(), p.y()});
        return {q.X, q.Y};
    }
    // Press, Release and Move leave the queue alone, so a test can look at the state between two
    // steps; it calls Pump() itself when posted work has to run.
    void Press(QPoint p) { QTest::mousePress(Window(), Qt::LeftButton, {}, F(p)); }
    void Release(QPoint p) { QTest::mouseRelease(Window(), Qt::LeftButton, {}, F(p)); }
    void Move(QPoint p) { QTest::mouseMove(Window(), F(p)); }
    void Click(QPoint p)
    {
        Move(p);
        Press(p);
        Release(p);
        Pump();
    }
    // The popup of column 1, opened by a click on its header.
    TPopupDialog *EditColumn1()
    {
        // Aims at the middle of the header cell. With the widths from Build() that is x = 80 + 80
        // / 2 = 120 and y = -24 / 2 = -12, well away from the separators.
        Click({tree->ColumnLeft(1) + tree->ColumnWidth(1) / 2, -tree->HeaderHeight() / 2});
        return OpenPopup();
    }
    // The field's input: the last atom of its row, or its `k`-th button.
    static TAtomItem *Input(TPopupDialog *d, Field f) { return d->Tree()->ItemAt(f)->Content().Last(); }
    // Counts only the atoms that are buttons, so the label at the start of the row does not shift
    // the index. `seen` advances only when the cast succeeds: k = 1 returns the second button, and
    // a row with too few buttons gives null.
    static TAtomButton *AlignButton(TPopupDialog *d, Field f, int k)
    {
        TRichContent &content = d->Tree()->ItemAt(f)->Content();
        int seen = 0;
        for (const auto &a : content)
            if (auto *b = dynamic_cast<TAtomButton *>(a.get()); b && seen++ == k)
                return b;
        return nullptr;
    }
    // Returns the first checked button among indexes 0 to 2, or -1 when none is checked. The tests
    // read the indexes as left, centre and right.
    static int CheckedButton(TPopupDialog *d, Field f)
    {
        for (int k = 0; k < 3; ++k)
            if (TAtomButton *b = AlignButton(d, f, k); b && b->Checked())
                return k;
        return -1;
    }
    // A real click on the k-th button of an alignment row.
    static void ClickButton(TPopupDialog *d, Field f, int k)
    {
        QWindow *w = FrameWidgetOf(d)->windowHandle();
        // The buttons have their places once the rows are painted.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        // The button is looked up and its bounds read only after this, once painting has placed
        // it.
        zeltest::Settle();
        TAtomButton *b = AlignButton(d, f, k);
        ASSERT_NE(b, nullptr);
        TRect row;
        ASSERT_TRUE(d->Tree()->GetRowRect(f, row));
        const TRect r = b->BoundsRect();
        // The button's bounds are relative to its row, so row.Top is added to the vertical middle.
        // The sum is a client point of the popup's tree, which is then moved into the dialog's
        // coordinates.
        const TPoint at = d->Tree()->ClientToParent({(r.Left + r.Right) / 2, row.Top + (r.Top + r.Bottom) / 2});
        QTest::mouseMove(w, {at.X, at.Y});
        QTest::mouseClick(w, Qt::LeftButton, {}, {at.X, at.Y});
        Pump();
    }

    TRecordingDesigner designer;
    TForm *form = nullptr;
    TNodeTree *tree = nullptr;
};

// --- the popup

TEST_F(NodeTreeDesignTest, AHeaderClickOpensThePopupWithTheColumnsValues)
{
    // Column 1 gets a distinct value in most fields before the popup opens, so a field that showed
    // a default or another field's value would be noticed.
    TZELColumn *c = tree->ColumnAt(1);
    c->SetHeader(QStringLiteral("Montant"));
    c->SetHeaderAlign(haRight);
    // haDefault is set on purpose: it has no button of its own, so the row must show none checked.
    c->SetHorzAlign(haDefault);
    c->SetEditable(true);
    c->SetAutoFit(afContent);
    c->SetDataType(dtCurrency);
    c->SetDropDownStyle(dsEllipsis);
    c->SetDisplayFormat(QStringLiteral("#,##0.00"));
    c->SetFooterType(ftSum);
    c->SetAffectsTotals(true);
    c->SetShowDecimal(true);
    c->SetShowZeroValue(false);
    c->SetSizeable(true);
    Pump();
    // The press is left without its release so that the state in between can be examined: the
    // popup is already open while DesignMouseDown() is still true.
    Move({120, -10});
    Press({120, -10});
    Pump();
    TPopupDialog *d = OpenPopup();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(tree->DesignMouseDown());
    EXPECT_FALSE(designer.Took(WM_LBUTTONDOWN)) << "the tree takes the press";

    // Fatal on a mismatch, since the loop below and every later Field lookup index into these
    // rows.
    ASSERT_EQ(d->Tree()->Count(), FieldLabels.size());
    for (int i = 0; i < FieldLabels.size(); ++i)
        EXPECT_EQ(d->Tree()->ItemAt(i)->Content().First()->Text(), FieldLabels[i]) << i;
    EXPECT_EQ(d->Tree()->ItemAt(0)->Content().First()->Width(), ScaleToDpi(100));
    EXPECT_EQ(d->Tree()->ItemAt(fHeaderAlign)->Height(), ScaleToDpi(32));

    EXPECT_EQ(Input(d, fHeader)->Text(), QStringLiteral("Montant"));
    EXPECT_EQ(CheckedButton(d, fHeaderAlign), 2);
    EXPECT_EQ(AlignButton(d, fHeaderAlign, 1)->Text(), QStringLiteral("Centré"));
    EXPECT_EQ(CheckedButton(d, fHorzAlign), -1) << "no button for haDefault";
    EXPECT_TRUE(Input(d, fEditable)->Checked());
    // Each enumerated field is an edit that holds the value's ordinal and offers a drop-down list.
    // The list must be the very object the dialog returns for that type name, so the pointers are
    // compared and not the contents.
    struct Enum {
        Field field;
        int ordinal;
        const char *list;
    } enums[] = {{fAutoFit, 3, "TZELColumnAutoFit"}, {fDataType, 11, "TAtomDataType"},
                 {fDropDownStyle, 3, "TAtomDropDownStyle"}, {fFooterType, 3, "TZELFooterType"}};
    for (const Enum &e : enums) {
        auto *edit = dynamic_cast<TAtomEdit *>(Input(d, e.field));
        ASSERT_NE(edit, nullptr) << e.list;
        EXPECT_EQ(edit->AsInteger(), e.ordinal) << e.list;
        EXPECT_EQ(edit->DropList, d->FindDropDownList(QString::fromLatin1(e.list)));
    }
    EXPECT_EQ(Input(d, fDisplayFormat)->Text(), QString()) << "starts empty whatever the column's format";
    EXPECT_TRUE(Input(d, fAffectsTotals)->Checked());
    EXPECT_TRUE(Input(d, fShowDecimal)->Checked());
    EXPECT_FALSE(Input(d, fShowZeroValue)->Checked());
    EXPECT_TRUE(Input(d, fSizeable)->Checked());

    // At the column's left edge, on the top of the client area.
    EXPECT_EQ(d->DialogLocation(), tree->ClientToScreen({tree->ColumnLeft(1), 0}));
    // The popup is tied explicitly to the designed form, which is why the form's destruction
    // matters to the teardown and to the test that deletes it early.
    EXPECT_EQ(d->PopupParent(), form);
    EXPECT_EQ(d->PopupMode(), pmExplicit);

    Release({120, -10});
    Pump();
    EXPECT_FALSE(tree->DesignMouseDown());
    // The press was the tree's, but the release reaches the designer: the tree clears its pressed
    // state and still leaves the message unclaimed.
    EXPECT_TRUE(designer.Took(WM_LBUTTONUP));
    // The release alone reports the form as modified, even though no field was touched.
    EXPECT_EQ(designer.modified, 1);
    EXPECT_EQ(c->DisplayFormat(), QStringLiteral("#,##0.00")) << "opening changes nothing";
}

TEST_F(NodeTreeDesignTest, EachFieldChangesItsColumn)
{
    TPopupDialog *d = EditColumn1();
    ASSERT_NE(d, nullptr);
    TZELColumn *c = tree->ColumnAt(1);
    // These shortcuts cast without a check, so each must be given a field whose row ends in that
    // kind of atom: an edit for `edit` and `pick`, a check box for `check`.
    auto edit = [&](Field f) { return static_cast<TAtomEdit *>(Input(d, f)); };
    // Sets the state and then calls Change() to raise the atom's change event, as a user's click
    // would. The text fields below need no such call: the column follows SetText() directly.
    auto check = [&](Field f, bool on) {
        auto *atom = static_cast<TAtomCheck *>(Input(d, f));
        atom->SetChecked(on);
        atom->Change();
    };
    // The drop-down fields carry their choice in Ident and not in the text, so the ordinal is
    // written there before the event is raised.
    auto pick = [&](Field f, int ordinal) {
        edit(f)->Ident = ordinal;
        edit(f)->Change();
    };
    d->Tree()->EndEdit(false); // the popup starts editing its first field
    edit(fHeader)->SetText(QStringLiteral("Libellé"));
    EXPECT_EQ(c->Header(), QStringLiteral("Libellé"));
    edit(fDisplayFormat)->SetText(QStringLiteral("0.0 %"));
    EXPECT_EQ(c->DisplayFormat(), QStringLiteral("0.0 %"));

    // Pairs each check box with the column getter it should drive. A handler wired to the wrong
    // property leaves its own getter unchanged and fails.
    struct Flag {
        Field field;
        bool (TZELColumn::*get)() const;
    } flags[] = {{fEditable, &TZELColumn::Editable},       {fAffectsTotals, &TZELColumn::AffectsTotals},
                 {fShowDecimal, &TZELColumn::ShowDecimal}, {fShowZeroValue, &TZELColumn::ShowZeroValue},
                 {fSizeable, &TZELColumn::Sizeable}};
    for (const Flag &f : flags) {
        // Flips the flag and then flips it back, so the test does not depend on the column's
        // starting values and sees both directions written.
        const bool was = (c->*f.get)();
        check(f.field, !was);
        EXPECT_EQ((c->*f.get)(), !was) << FieldLabels[f.field].toStdString();
        check(f.field, was);
        EXPECT_EQ((c->*f.get)(), was) << FieldLabels[f.field].toStdString();
    }

    pick(fAutoFit, afHeader);
    EXPECT_EQ(c->AutoFit(), afHeader);
    pick(fDataType, dtDate);
    EXPECT_EQ(c->DataType(), dtDate);
    pick(fDropDownStyle, dsSearch);
    EXPECT_EQ(c->DropDownStyle(), dsSearch);
    pick(fFooterType, ftCount);
    EXPECT_EQ(c->FooterType(), ftCount);
    // An ordinal outside the type (a stale ident) leaves the column alone.
    for (int bad : {-1, 5, 99}) {
        // ftCount was picked just before, so an ordinal that was cast without a range check would
        // show up as a different footer type.
        pick(fFooterType, bad);
        EXPECT_EQ(c->FooterType(), ftCount) << bad;
    }
    EXPECT_EQ(tree->ColumnAt(0)->Header(), QStringLiteral("Colonne 0")) << "the other column is untouched";
}

TEST_F(NodeTreeDesignTest, AlignmentButtonsSetTheirValueAndUncheckingGivesTheDefault)
{
    TPopupDialog *d = EditColumn1();
    ASSERT_NE(d, nullptr);
    TZELColumn *c = tree->ColumnAt(1);
    // The clicks below rely on this start: with no button checked, the first click checks one and
    // does not clear it.
    ASSERT_EQ(c->HorzAlign(), haDefault);
    ClickButton(d, fHorzAlign, 1);
    ASSERT_EQ(OpenPopup(), d) << "a click inside keeps the popup";
    EXPECT_EQ(c->HorzAlign(), haCenter) << "Centré";
    ClickButton(d, fHorzAlign, 2);
    EXPECT_EQ(c->HorzAlign(), haRight);
    EXPECT_EQ(CheckedButton(d, fHorzAlign), 2) << "one button of the group checked";
    // Clicking the button that is already checked clears it, and the column goes back to
    // haDefault, not to haLeft.
    ClickButton(d, fHorzAlign, 2);
    EXPECT_EQ(c->HorzAlign(), haDefault) << "unchecking";
    EXPECT_EQ(c->HeaderAlign(), haCenter) << "the header's own row is another group";
    ClickButton(d, fHeaderAlign, 0);
    EXPECT_EQ(c->HeaderAlign(), haLeft);
}

TEST_F(NodeTreeDesignTest, HandlersOfAColumnOrTreeThatWentChangeNothing)
{
    TPopupDialog *d = EditColumn1();
    ASSERT_NE(d, nullptr);
    d->Tree()->EndEdit(false);
    // The atom belongs to the popup and not to the column, so the pointer stays usable after the
    // column is removed below.
    auto *header = static_cast<TAtomEdit *>(Input(d, fHeader));
    header->SetText(QStringLiteral("vivant"));
    ASSERT_EQ(tree->ColumnAt(1)->Header(), QStringLiteral("vivant"));
    // Removes column 1 while its popup is open. The next SetText() still raises the handler, which
    // must notice that its column no longer exists and must not fall back on column 0.
    tree->SetColCount(1);
    header->SetText(QStringLiteral("perdu")); // the column is gone: nothing is written
    EXPECT_EQ(tree->ColumnAt(0)->Header(), QStringLiteral("Colonne 0"));

    // The second column comes back so that there is a header to click, and the old popup is closed
    // and pumped away so that OpenPopup() can only find the new one.
    tree->SetColCount(2);
    d->CloseUp();
    Pump();
    d = EditColumn1();
    ASSERT_NE(d, nullptr);
    auto *sizeable = static_cast<TAtomCheck *>(Input(d, fSizeable));
    form->SetDesigner(nullptr);
    delete form; // the popup, freed only once the queue is pumped, outlives the tree
    // Cleared so that TearDown() neither detaches the designer from a deleted form nor deletes it
    // twice.
    form = nullptr;
    tree = nullptr;
    // Looks for the dialog by comparing addresses, without touching `d`. Only once it is known to
    // be in the screen's list may its atom be used below.
    bool alive = false;
    for (int i = 0; i < Screen().FormCount(); ++i)
        alive = alive || Screen().Forms(i) == d;
    ASSERT_TRUE(alive);
    sizeable->SetChecked(true);
    sizeable->Change(); // under the sanitizers, a handler that reached the freed tree fails here
    Pump();
}

// --- sizing, and what the designer keeps

TEST_F(NodeTreeDesignTest, ASeparatorSizesTheColumnAndItsReleaseMarksTheFormModified)
{
    TZELColumn *c0 = tree->ColumnAt(0);
    ASSERT_FALSE(c0->Sizeable()) << "at design time every separator sizes";
    // x = 79 is the last pixel of column 0, so the press lands on the separator between the two
    // columns.
    Move({79, -10});
    Press({79, -10});
    Pump();
    EXPECT_EQ(OpenPopup(), nullptr) << "no popup on a separator";
    ASSERT_TRUE(tree->MouseStates().Has(msCOLSIZING));
    // Dragging from 79 to 119 adds 40 pixels, and 80 + 40 = 120. Until the release only the tree's
    // live ColumnWidth() shows this; the column's own Width() stays at 80.
    Move({119, 40}); // the drag may leave the header band
    EXPECT_EQ(tree->ColumnWidth(0), 120) << "live";
    EXPECT_EQ(c0->Width(), 80);
    EXPECT_EQ(designer.modified, 0);
    Release({119, 40});
    Pump();
    EXPECT_FALSE(tree->MouseStates().Has(msCOLSIZING));
    EXPECT_EQ(c0->Width(), 120) << "stored at the release";
    // Column 1 starts where column 0 now ends, so the layout has followed the stored width.
    EXPECT_EQ(tree->ColumnLeft(1), 120);
    EXPECT_EQ(designer.modified, 1);
    EXPECT_TRUE(designer.Took(WM_LBUTTONUP));
    EXPECT_FALSE(tree->DesignMouseDown());
    EXPECT_EQ(GetCaptureControl(), nullptr) << "the press's capture ends with it";
}

TEST_F(NodeTreeDesignTest, PressesOnTheRowsGoToTheDesigner)
{
    // The current row is remembered because the click at y = 30 falls on row 1 (24 to 47), which
    // an ordinary click could select.
    const int index = tree->ItemIndex();
    Click({40, 30});
    EXPECT_TRUE(designer.Took(WM_LBUTTONDOWN));
    EXPECT_TRUE(designer.Took(WM_LBUTTONUP));
    EXPECT_EQ(tree->ItemIndex(), index) << "the tree saw no click";
    EXPECT_EQ(OpenPopup(), nullptr);
    EXPECT_FALSE(tree->DesignMouseDown());
    EXPECT_EQ(designer.modified, 0);
    // A press in the header band right of the last column is the tree's, but edits nothing.
    Click({200, -10});
    EXPECT_EQ(OpenPopup(), nullptr);
    // x = 200 is past the last column's edge at 160. The tree still claims the press, so its
    // release counts as a modification, where the earlier click on the rows left the count at 0.
    EXPECT_EQ(designer.modified, 1);
}

TEST_F(NodeTreeDesignTest, AtRunTimeTheDesignerIsNeverAskedAndNoPopupOpens)
{
    // The designer stays attached to the form, so only the tree's own design flag separates this
    // test from the others.
    tree->SetDesigning(false);
    // Header clicks are allowed but sizing is not: without hoSizeable the 20-pixel drag below must
    // leave the width at 80.
    tree->SetHeaderOptions({hoClickable});
    Click({120, -10});
    Move({79, -10});
    Press({79, -10});
    Move({99, -10});
    Release({99, -10});
    Pump();
    EXPECT_EQ(designer.asked, 0);
    EXPECT_EQ(OpenPopup(), nullptr);
    EXPECT_EQ(tree->ColumnAt(0)->Width(), 80) << "no sizing without hoSizeable";
    EXPECT_EQ(designer.modified, 0);
}

// --- painting

TEST_F(NodeTreeDesignTest, TheFramePaintShowsTheGutterWhileDesigning)
{
    // TColor keeps red in its lowest byte and blue in its third, so 0x00FFFF has red 255, green
    // 255 and blue 0, the qRgb(255, 255, 0) expected below.
    tree->SetColor(TColor(0x00FFFF)); // yellow
    tree->SetGutterWidth(16);
    Pump();
    // Samples the middle of the 16-pixel gutter, 8 pixels inside the border and 40 below the
    // header, where row 1 lies. The image is converted to RGB32 so that its pixels compare
    // directly with qRgb().
    auto gutterPixel = [&] {
        QWidget *frame = FrameWidgetOf(tree);
        frame->repaint();
        const QImage img = frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
        return img.pixel(tree->GetBorderWidth() + 8, tree->HeaderHeight() + 40);
    };
    EXPECT_EQ(gutterPixel(), qRgb(255, 255, 0));
}

// --- on the screen

struct TDpiCase {
    // `name` becomes both the test's suffix and part of the screenshot's file name, so it must
    // stay within letters, digits and underscores, as GoogleTest requires.
    int dpi;
    const char *name;
};

class NodeTreeDesignScreenTest : public NodeTreeDesignTest, public ::testing::WithParamInterface<TDpiCase> {
protected:
    void SetUp() override
    {
        // The order matters: the provider is installed, the metrics are computed from it, and only
        // then are the form and tree built with them.
        dpi = std::make_unique<zeltest::FixedDpi>(GetParam().dpi);
        Screen().SetDpiProvider(dpi.get());
        InitialiserDpiMetrics();
        Build();
    }
    void TearDown() override
    {
        // The form and popups go while the fixed DPI still applies. The screen then drops its
        // pointer to the provider before the metrics are reset, because `dpi` is destroyed with
        // the fixture.
        NodeTreeDesignTest::TearDown();
        Screen().SetDpiProvider(nullptr);
        ResetDpiMetrics();
    }
    std::unique_ptr<zeltest::FixedDpi> dpi;
};

TEST_P(NodeTreeDesignScreenTest, TheOpenEditorStandsUnderItsHeader)
{
    TZELColumn *c = tree->ColumnAt(1);
    c->SetHeaderAlign(haCenter);
    c->SetAffectsTotals(true);
    c->SetFooterType(ftSum);
    TPopupDialog *d = EditColumn1();
    ASSERT_NE(d, nullptr);
    zeltest::Settle();
    // Expected sizes go through ScaleToDpi(), so the same checks hold at both resolutions; the
    // alignment rows are taller than the plain ones.
    EXPECT_EQ(d->Tree()->ItemAt(fHorzAlign)->Height(), ScaleToDpi(32));
    EXPECT_EQ(d->Tree()->ItemAt(fEditable)->Height(), ScaleToDpi(21));
    EXPECT_EQ(d->Tree()->ItemAt(fEditable)->Content().First()->Width(), ScaleToDpi(100));
    // The shadow window frames the dialog from the header's left edge down.
    ASSERT_NE(d->ShadowWindow(), nullptr);
    const TPoint top = tree->ClientToScreen({tree->ColumnLeft(1), 0});
    // The shadow window, not the dialog, has its corner at the column's left edge and the top of
    // the client area. The dialog sits inside that frame, so its own top is lower.
    EXPECT_EQ(d->ShadowWindow()->BoundsRect().TopLeft(), top);
    EXPECT_GT(d->Top(), top.Y);
    // Every label is drawn inside the rows (dark text in the label column of each row).
    const QImage rows = ClientWidgetOf(d->Tree())->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int i = 0; i < FieldLabels.size(); ++i) {
        TRect r;
        ASSERT_TRUE(d->Tree()->GetRowRect(i, r));
        // Only the 100-unit label column is searched, so dark text in a field's input cannot stand
        // in for a missing label.
        EXPECT_GT(richtest::Count(rows, richtest::Dark, QRect(r.Left, r.Top, ScaleToDpi(100), r.Height())), 0)
            << FieldLabels[i].toStdString();
    }
    // Writes a picture of the whole primary screen only when the environment variable names a
    // folder; nothing is checked on it.
    if (const char *dir = std::getenv("ZEL_SAVE_PNG"))
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QString::fromLocal8Bit(dir) + QStringLiteral("/screen-column-editor-%1.png").arg(GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(Dpi, NodeTreeDesignScreenTest, ::testing::Values(TDpiCase{96, "96"}, TDpiCase{144, "144"}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
