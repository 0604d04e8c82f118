// In-place editing in the node tree, offscreen: starting an edit on rows and grid cells,
// the refusal of a disabled atom, the editing events and their order, date edits and
// their stored serial, the drop-down and colour-button messages, the atom look-ups, and
// the footer totals kept cell by cell.
#include "richcontrols/Didar.ZELControls.h"

#include "platform/rtl/FormatSettings.h"
#include "platform/vcl/Caret.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "richcontrols/Didar.Utils.AtomEditor.h"
#include "richcontrols/Didar.Utils.DropDownListBox.h"
#include "platform/vcl/WidgetBackend.h"
#include "tests/richcontrols/richcontrols_support.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/window_system.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

// Runs several passes because handling one event can post another, which a single pass might leave
// waiting.
void Pump()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Feeds the keys straight to the shared editor, without window events, so they go to whichever
// edit is open. KeyPress() takes its key by reference, hence the copy of each character.
void Type(const QString &text)
{
    for (QChar c : text) {
        QChar key = c;
        TAtomEditor::KeyPress(key);
    }
}

// Gives each test a form with one empty tree and four handlers that write to `log`, which lets a
// test compare the exact order of the editing events. The editor behind the tree is static and
// shared by all trees, so its state is reset both before and after a test.
class NodeEditingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the tree is created, and undone in TearDown(), since the switch belongs to
        // the class and not to one tree.
        TNodeTree::SetAnimationsTimed(false);
        TAtomEditor::ResetState();
        form = new TForm(&rtl::Application());
        form->SetBorderStyle(vcl::bsNone);
        form->SetPosition(poDesigned);
        form->SetBounds(40, 40, 400, 300);
        tree = new TNodeTree(form);
        tree->SetBorderStyle(TNodeBorderStyle::bsNone);
        tree->SetBounds(0, 0, 300, 200);
        tree->SetParent(form);
        // Several tests send messages to the tree's handle, so the handle is made to exist here.
        tree->HandleNeeded();
        form->Show();
        Pump();
        tree->OnEditBegin = [this](TControl *, TNodeItem *item, TAtomEdit *e) { Log("begin", item, e); };
        tree->OnEditChange = [this](TControl *, TNodeItem *item, TAtomEdit *e) { Log("change", item, e); };
        tree->OnEditChanged = [this](TControl *, TNodeItem *item, TAtomEdit *e) { Log("changed", item, e); };
        tree->OnEditEnd = [this](TControl *, TNodeItem *item, TAtomEdit *e) { Log("end", item, e); };
    }
    void TearDown() override
    {
        // The static editor keeps pointers to the row and column being edited, so it is reset
        // before the form and its tree are deleted.
        TAtomEditor::ResetState();
        delete form;
        ResetCaret();
        Pump();
        TNodeTree::SetAnimationsTimed(true);
    }
    // Each event with its row, atom, the atom's text and whether the event flag was set.
    void Log(const char *what, TNodeItem *item, TAtomEdit *e)
    {
        // A line reads "begin 0 6 hello": event, row index, atom identifier and text. A missing
        // row is written as -1 and a missing atom as 0. " (no flag)" is added when InEditEvent()
        // is false during the call, so an event raised outside the flag fails a plain comparison.
        log << QStringLiteral("%1 %2 %3 %4%5")
                   .arg(QLatin1String(what))
                   .arg(item ? item->Index() : -1)
                   .arg(e ? e->ID() : 0)
                   .arg(e ? e->Text() : QString())
                   .arg(tree->InEditEvent() ? QString() : QStringLiteral(" (no flag)"));
    }
    TNodeItem *AddRow(int height = 24)
    {
        TNodeItem *row = tree->AddNode();
        row->SetHeight(height);
        row->SetModified(false); // a new row is a modified one
        return row;
    }

    // Records message boxes so that tests can examine them and no box waits for an answer. It is
    // declared before `scopedUi` so that it is destroyed after the scope that refers to it.
    zeltest::RecordingUiServices ui;
    rtl::ScopedUiServices scopedUi{ui};
    TForm *form = nullptr;
    TNodeTree *tree = nullptr;
    QStringList log;
};

TEST_F(NodeEditingTest, IdZeroStartsOnTheFirstEnabledEditWithItsTextSelected)
{
    TNodeItem *row = AddRow();
    // AEnabled(false) applies to the atom added just before it. Edit 5 is therefore disabled, and
    // identifier 0 must skip it and stop at 6 without reaching 8.
    row->Content().Text(QStringLiteral("Nom")).Edit(5, "off").AEnabled(false).Edit(6, "hello").Edit(8, "later");
    // Column -1 stands for a row's own content outside grid mode; the next two arguments are the
    // row index and the atom identifier.
    ASSERT_TRUE(tree->BeginEdit(-1, 0, 0, eoNone));
    ASSERT_NE(tree->CurEdit(), nullptr);
    EXPECT_EQ(tree->CurEdit()->ID(), 6);
    EXPECT_TRUE(tree->EventFlags().Has(efEditing));
    EXPECT_TRUE(tree->EditorActive());
    EXPECT_TRUE(tree->IsEditing(row));
    EXPECT_TRUE(TAtomEditor::IsAllSelected());
    EXPECT_EQ(log, QStringList{"begin 0 6 hello"});
    EXPECT_TRUE(ui.Boxes().isEmpty());
    EXPECT_FALSE(tree->InEditEvent()) << "the flag is set only while the event runs";

    // An explicit identifier keeps the caret where the option puts it.
    struct Case {
        // "hello" has five characters, so a caret at the end is position 5. A caret of -1 means
        // that the position is not checked. Note that eoNone selects everything when identifier 0
        // found the atom, but places the caret at the end when the identifier was given.
        TAtomEditOption opt;
        int caret;
        bool all;
    } cases[] = {{eoBeginning, 0, false}, {eoEnd, 5, false}, {eoNone, 5, false}, {eoSelectAll, -1, true}};
    for (const Case &k : cases) {
        // No EndEdit() comes between the cases: each call starts again on an atom that is already
        // being edited.
        ASSERT_TRUE(tree->BeginEdit(-1, 0, 6, k.opt)) << int(k.opt);
        EXPECT_EQ(TAtomEditor::IsAllSelected(), k.all) << int(k.opt);
        if (k.caret >= 0)
            EXPECT_EQ(TAtomEditor::fCaretPos, k.caret) << int(k.opt);
    }
}

TEST_F(NodeEditingTest, WhatCannotBeEditedIsRefused)
{
    AddRow()->Content().Edit(7, "locked").AEnabled(false).Edit(9, "free");
    AddRow()->Content().Text(QStringLiteral("rien à éditer"));

    // Naming a disabled atom is an error shown to the user. The search does not move on to the
    // enabled edit 9 as identifier 0 would.
    EXPECT_FALSE(tree->BeginEdit(-1, 0, 7, eoNone));
    // Fatal, because the checks below read the first recorded box.
    ASSERT_EQ(ui.Boxes().size(), 1);
    EXPECT_EQ(ui.Boxes()[0].text, QStringLiteral("Contrôle [7] n'est activé pour edtion."));
    EXPECT_EQ(ui.Boxes()[0].flags & rtl::MB_ICONMASK, unsigned(rtl::MB_ICONERROR));
    EXPECT_FALSE(tree->EventFlags().Has(efEditing));
    EXPECT_EQ(tree->CurEdit(), nullptr);

    // No edit atom, an unknown identifier: refused without a box.
    EXPECT_FALSE(tree->BeginEdit(-1, 1, 0, eoNone));
    EXPECT_FALSE(tree->BeginEdit(-1, 0, 42, eoNone));
    EXPECT_EQ(ui.Boxes().size(), 1);
    // A refused start raises no event at all, not even the one for the beginning.
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(NodeEditingTest, AnEditRunsThroughItsEventsAndMarksItsRow)
{
    TNodeItem *row0 = AddRow();
    row0->Content().Edit(3, "ab");
    TNodeItem *row1 = AddRow();
    row1->Content().Edit(4, "xy");

    ASSERT_TRUE(tree->BeginEdit(-1, 0, 3, eoEnd));
    Type(QStringLiteral("c"));
    EXPECT_TRUE(row0->Modified()) << "the first change marks the row";
    EXPECT_TRUE(TAtomEditor::fModified);
    // Saving raises "changed" and clears the modified flag but leaves the edit open, which is why
    // typing goes on below without a new BeginEdit().
    tree->SaveEdit();
    EXPECT_FALSE(TAtomEditor::fModified);
    tree->SaveEdit(); // nothing new: no event
    Type(QStringLiteral("d"));
    EXPECT_TRUE(tree->EventFlags().Has(efEditing));

    // A new edit ends the open one, saving it.
    ASSERT_TRUE(tree->BeginEdit(-1, 1, 4, eoEnd));
    // "ab" with "c" and "d" typed at its end. The "d" was not saved by hand; starting on row 1
    // saved it, which gives the second "changed" and the "end" of row 0 before the "begin" of row
    // 1.
    EXPECT_EQ(row0->Content().GetAtom(3)->Text(), QStringLiteral("abcd"));
    EXPECT_FALSE(row1->Modified());
    tree->EndEdit(true); // unchanged: ends without a save
    EXPECT_EQ(tree->CurEdit(), nullptr);
    EXPECT_FALSE(tree->EventFlags().Has(efEditing));
    EXPECT_FALSE(tree->EditorActive());
    tree->EndEdit(true); // closed: nothing
    // The editor tells of each typed key twice: its text changed, then the insertion.
    EXPECT_EQ(log, (QStringList{"begin 0 3 ab", "change 0 3 abc", "change 0 3 abc", "changed 0 3 abc",
                                "change 0 3 abcd", "change 0 3 abcd", "changed 0 3 abcd", "end 0 3 abcd",
                                "begin 1 4 xy", "end 1 4 xy"}))
        << log.join(QStringLiteral(" | ")).toStdString();

    // An edit that the editor left for another control is not ended here.
    log.clear();
    ASSERT_TRUE(tree->BeginEdit(-1, 0, 3, eoEnd));
    Type(QStringLiteral("e"));
    // Closes the editor directly, without going through the tree. The EndEdit() that follows finds
    // nothing of its own to finish: it clears efEditing but raises neither "changed" nor "end",
    // although "e" was typed.
    TAtomEditor::Done(false, false);
    tree->EndEdit(true);
    EXPECT_EQ(log, (QStringList{"begin 0 3 abcd", "change 0 3 abcde", "change 0 3 abcde"}));
    EXPECT_FALSE(tree->EventFlags().Has(efEditing));
}

TEST_F(NodeEditingTest, TheEditAtomLookUpsGoDepthFirstAndSkipMarkup)
{
    TRichContent content;
    // AddPara() sets this pointer to the nested content, which the next calls fill.
    TRichContent *para = nullptr;
    content.Text(QStringLiteral("a"));
    content.AddPara(para);
    para->Button(3, QStringLiteral("bouton"));
    para->Edit(3, "dans le paragraphe");
    content.Edit(3, "dehors");
    content.Edit(4, "quatre");

    // Identifier 3 occurs three times: on a button and an edit inside the paragraph, and on an
    // edit after it. The plain look-up stops at the button, while the edit look-up passes over it
    // and takes the inner edit before the outer one.
    TAtomItem *first = TNodeTree::TryGetAtom(content, 3);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->AType(), atBUTTON) << "the button comes first, inside the paragraph";
    TAtomEdit *edit = TNodeTree::TryGetEditAtom(content, 3);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Text(), QStringLiteral("dans le paragraphe"));
    EXPECT_EQ(TNodeTree::TryGetEditAtom(content, 4)->Text(), QStringLiteral("quatre"));
    EXPECT_EQ(TNodeTree::TryGetAtom(content, 5), nullptr);
    EXPECT_EQ(TNodeTree::TryGetEditAtom(content, 0), nullptr) << "plain text has no identifier to match";
}

TEST_F(NodeEditingTest, TheColourButtonPicksThroughTheDialog)
{
    TNodeItem *row = AddRow();
    row->Content().Edit(2, "clBlue");
    // FindEditAtom() fills the pointer by reference and returns whether it found one. On a miss
    // the pointer becomes null and the assertion below stops the test.
    TAtomEdit *atom = row->Content().FindEditAtom(atom, 2) ? atom : nullptr;
    ASSERT_NE(atom, nullptr);
    atom->DataType = dtColor;
    ASSERT_TRUE(tree->BeginEdit(-1, 0, 2, eoNone));

    TColor offered = clNone;
    bool confirm = false;
    const TColorPicker former = SetColorPicker([&](TColor &c, TWinControl *) {
        offered = c;
        c = clRed;
        return confirm;
    });
    rtl::SendMessage(tree->Handle(), UM_TREECOLORBTN, WPARAM(row), LPARAM(atom));
    EXPECT_EQ(offered, clBlue);
    EXPECT_EQ(TAtomEditor::Text(), QStringLiteral("clBlue")) << "cancelled: unchanged";
    confirm = true;
    rtl::SendMessage(tree->Handle(), UM_TREECOLORBTN, WPARAM(row), LPARAM(atom));
    EXPECT_EQ(TAtomEditor::Text(), QStringLiteral("clRed"));
    // The picker is global and the lambda refers to local variables, so the former one is put back
    // before the test ends.
    SetColorPicker(former);
    // The filter keeps only lines containing "changed"; plain "change" lines do not match. One
    // line remains for the two messages, so the cancelled pick raised none. Its suffix shows that
    // this event runs without the editing flag.
    EXPECT_EQ(log.filter(QStringLiteral("changed")), QStringList{"changed 0 2 clRed (no flag)"});
}

// Turns the tree into a grid of two editable 120-pixel columns and three rows. Column 0 holds
// "valeur0" to "valeur2", while column 1 stays empty; the date, footer and drop-down tests build
// on that.
class GridEditingTest : public NodeEditingTest {
protected:
    void SetUp() override
    {
        NodeEditingTest::SetUp();
        tree->SetGridMode(true);
        for (int k = 0; k < 2; ++k) {
            TZELColumn *c = tree->ColumnsRef().Add();
            c->SetWidth(120);
            c->SetEditable(true);
        }
        for (int k = 0; k < 3; ++k) {
            auto *row = static_cast<TZELRow *>(tree->AddNode(nullptr, new TZELRow()));
            row->SetFullRow(false);
            row->SetCell(0, TZELValue(QStringLiteral("valeur%1").arg(k)));
            // Cleared last, since filling the cell counts as a change and the tests look at this
            // flag to see whether an edit marked the row.
            row->SetModified(false);
        }
    }
    TZELColumn *Col(int k) { return tree->ColumnAt(k); }
    TZELRow *Row(int k) { return static_cast<TZELRow *>(tree->Items(k)); }
};

TEST_F(GridEditingTest, ACellEditMovesTheCurrentCellAndTheCaretFollowsX)
{
    ASSERT_TRUE(tree->BeginEdit(0, 1, 0, eoNone));
    // The cell's location is written with the column as X and the row as Y, so {0, 1} is the cell
    // of BeginEdit(0, 1, ...).
    EXPECT_EQ(tree->CurCell().Location(), (TPoint{0, 1}));
    EXPECT_EQ(tree->ItemIndex(), 1);
    // While a grid cell is edited, the shared editor identifies it by the column object and the
    // row object, not by their indexes.
    EXPECT_EQ(TAtomEditor::fTagX, Col(0));
    EXPECT_EQ(TAtomEditor::fTagY, Row(1));
    EXPECT_EQ(TAtomEditor::Text(), QStringLiteral("valeur1"));
    Pump();
    richtest::SaveForViewing(FrameWidgetOf(form)->grab().toImage(), QStringLiteral("nodetree-cell-edit"));

    // Where position 3 is on screen, then a start there by X.
    TAtomEditor::MoveCursor(3);
    // Reads back where position 3 is drawn, so the test needs no assumption about the font's
    // widths.
    const int x3 = TAtomEditor::CursorX();
    vcl::TRect cell;
    ASSERT_TRUE(tree->GetCellContentRect(0, 1, cell));
    const std::uint16_t id = tree->CurEdit()->ID();
    // Only an x that falls on the text sets the caret. The cell's right edge, beyond the short
    // text, and a point 50 pixels left of the cell both select everything instead.
    struct Case {
        int x;
        bool all;
    } cases[] = {{x3, false}, {cell.Right - 1, true}, {cell.Left - 50, true}};
    // Each case is copied because BeginEdit() takes a pointer to a non-const x.
    for (Case k : cases) {
        ASSERT_TRUE(tree->BeginEdit(0, 1, id, eoNone, &k.x)) << k.x;
        EXPECT_EQ(TAtomEditor::IsAllSelected(), k.all) << k.x;
        if (!k.all)
            EXPECT_EQ(TAtomEditor::fCaretPos, 3);
    }
}

TEST_F(GridEditingTest, ADateEditStoresItsSerialAndRefusesADayThatDoesNotExist)
{
    // The column's mask differs from the short date format in its order.
    rtl::TFormatSettings settings;
    // Year first here and day first in the column's format, so the first date part tells which of
    // the two the editor used.
    settings.ShortDateFormat = QStringLiteral("yyyy/mm/dd");
    rtl::ScopedFormatSettings scoped(settings);
    Col(1)->SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    // The handler turns the text column's cell into a date edit.
    tree->OnCellData = [](TControl *, int col, int, TZELValue &, TCellParams &params) {
        // Only column 1 is changed, and only through the cell's parameters; the column keeps its
        // own data type.
        if (col == 1)
            params.DataType = dtDate;
    };
    QString stored;
    // Replaces the logging handler for this test and keeps the atom's text as it stands when the
    // event is raised.
    tree->OnEditChanged = [&](TControl *, TNodeItem *, TAtomEdit *e) { stored = e->Text(); };

    ASSERT_TRUE(tree->BeginEdit(1, 0, 0, eoNone));
    EXPECT_EQ(tree->CurEdit()->DataType, dtDate);
    // "dd/mm/yyyy" is split into five parts: day, month and year with the two separators between
    // them.
    ASSERT_EQ(TAtomEditor::DateParts().size(), 5u);
    EXPECT_EQ(TAtomEditor::DateParts()[0].Part, TAtomEditor::dpDay) << "the column's format is the mask";
    EXPECT_EQ(TAtomEditor::Text(), QStringLiteral("  /  /    "));
    // Only the digits are typed; the caret passes over the separators, so eight keys fill "  /  /
    // " to "01/01/2024".
    Type(QStringLiteral("01012024"));
    EXPECT_EQ(TAtomEditor::Text(), QStringLiteral("01/01/2024"));
    tree->EndEdit(true);
    // The atom stores the date as a day number and not as the text shown. Counting from 30
    // December 1899, the first of January 2024 is day 45292.
    EXPECT_EQ(stored, QStringLiteral("45292"));
    EXPECT_TRUE(Row(0)->Modified());

    // 31 February: the edit ends without a save and the text is the one before.
    stored.clear();
    ASSERT_TRUE(tree->BeginEdit(1, 1, 0, eoNone));
    const QString before = TAtomEditor::Text();
    EXPECT_EQ(before, QStringLiteral("  /  /    "));
    // Kept in a variable because CurEdit() no longer gives the atom once the edit has ended.
    TAtomEdit *atom = tree->CurEdit();
    Type(QStringLiteral("31022024"));
    // The mask accepts any digits, so the impossible day is visible while typing and is refused
    // only when the edit ends.
    EXPECT_EQ(TAtomEditor::Text(), QStringLiteral("31/02/2024"));
    tree->EndEdit(true);
    EXPECT_TRUE(stored.isEmpty()) << "nothing saved";
    EXPECT_EQ(atom->Text(), before);
    // Rules out a failed conversion being stored as day zero.
    EXPECT_NE(atom->Text(), QStringLiteral("0"));
}

TEST_F(GridEditingTest, ThePanelMessagesAnswerForTheEditedCell)
{
    // The column will refer to this local list without owning it, so it is detached at the end,
    // before the list goes out of scope.
    TDropDownList own;
    own.Items().Add(QStringLiteral("gardé"));
    // The edited cell is in column 0. The integer type of column 1 and the date type put on the
    // atom are both there to be ignored: the answer dtText can come only from column 0.
    Col(1)->SetDataType(dtInteger);
    ASSERT_TRUE(tree->BeginEdit(0, 2, 0, eoNone));
    TAtomEdit *atom = tree->CurEdit();
    atom->DataType = dtDate;
    EXPECT_EQ(rtl::SendMessage(tree->Handle(), WM_ATOMEDIT_DROPTYPE, WPARAM(atom), 0), LRESULT(dtText))
        << "the column's type chooses the panel";

    // One record per handler call. The item count is taken on entry, before the handler adds its
    // own item, to show whether the list was emptied first.
    struct Load {
        rtl::TComponent *sender;
        TDropDownList *list;
        int col, row, id, countOnEntry;
    };
    std::vector<Load> loads;
    TDropDownList &shared = TAtomEditor::DropList();
    shared.Items().Add(QStringLiteral("ancien"));
    // With no OnLoadDropList handler the list is not even cleared, so "ancien" is still there
    // afterwards.
    rtl::SendMessage(tree->Handle(), WM_ATOMEDIT_DROPLIST, WPARAM(&shared), 1);
    EXPECT_TRUE(loads.empty()) << "no handler, nothing done";
    EXPECT_EQ(shared.Items().Count(), 1);
    tree->OnLoadDropList = [&](rtl::TComponent *sender, TDropDownList &list, int col, int row, std::uint16_t id) {
        loads.push_back({sender, &list, col, row, id, list.Items().Count()});
        list.Items().Add(QStringLiteral("nouveau"));
    };
    rtl::SendMessage(tree->Handle(), WM_ATOMEDIT_DROPLIST, WPARAM(&shared), 1);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].sender, form) << "the tree's owner";
    EXPECT_EQ(loads[0].list, &shared);
    EXPECT_EQ(loads[0].countOnEntry, 0) << "the shared list is emptied first";
    // The handler is told the cell being edited, column 0 and row 2, and the identifier 1.
    EXPECT_EQ((std::vector<int>{loads[0].col, loads[0].row, loads[0].id}), (std::vector<int>{0, 2, 1}));

    // A new list rebuilds the cell, which ends the edit: a new one starts.
    Col(0)->SetDropDownList(&own);
    ASSERT_TRUE(tree->BeginEdit(0, 2, 0, eoNone));
    // The message still names the shared list, but the handler receives the column's list, with
    // its item "gardé" in place.
    rtl::SendMessage(tree->Handle(), WM_ATOMEDIT_DROPLIST, WPARAM(&shared), 1);
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[1].list, &own) << "the column's own list replaces the shared one";
    EXPECT_EQ(loads[1].countOnEntry, 1) << "and keeps its items";
    Col(0)->SetDropDownList(nullptr);
}

TEST_F(GridEditingTest, APickRaisesTheChangedEventOncePerSaveItMakes)
{
    ASSERT_TRUE(tree->BeginEdit(0, 0, 0, eoEnd));
    // The edit was not modified, so there is nothing to save and the pick raises its single event.
    rtl::SendMessage(tree->Handle(), UM_TREEVALUEPICKED, 0, 0);
    EXPECT_EQ(log.filter(QStringLiteral("changed")).size(), 1) << "no change: only the pick's own event";
    log.clear();
    Type(QStringLiteral("z"));
    rtl::SendMessage(tree->Handle(), UM_TREEVALUEPICKED, 0, 0);
    // The typed "z" leaves the edit modified, so it is saved first with one "changed", and the
    // pick adds its own.
    EXPECT_EQ(log.filter(QStringLiteral("changed")).size(), 2) << "the save's and the pick's";
    EXPECT_FALSE(TAtomEditor::fModified);

    // Another control's edit: the message does nothing.
    tree->EndEdit(false);
    log.clear();
    rtl::SendMessage(tree->Handle(), UM_TREEVALUEPICKED, 0, 0);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(GridEditingTest, TheDropDownPartAndTheWindowButtonSaveThroughTheTree)
{
    int opened = 0;
    // A static hook takes the place of opening a real panel. It applies to every tree and refers
    // to a local counter, so it is removed right after the message.
    TNodeTree::OpenDropDownHook = [&](TNodeTree *t) {
        EXPECT_EQ(t, tree);
        ++opened;
    };
    // Carries the pressed cell in the message: column 1, row 2. No edit is open beforehand, so the
    // tree has to start one there itself.
    TGridCoords::Init(1, 2, 2).SendMsg(tree->Handle(), UM_TREEDROPDOWN);
    TNodeTree::OpenDropDownHook = nullptr;
    EXPECT_EQ(opened, 1);
    ASSERT_NE(tree->CurEdit(), nullptr);
    EXPECT_EQ(tree->CurCell().Location(), (TPoint{1, 2})) << "the press's cell is edited";
    EXPECT_EQ(TAtomEditor::fTagY, Row(2));

    // The window button saves a modified edit of the current cell.
    Type(QStringLiteral("k"));
    log.clear();
    rtl::SendMessage(tree->Handle(), UM_TREEWINBTNCLICK, 0, 0);
    // The cell was empty, so the saved text is only "k"; the first number is the row and the
    // second the atom's identifier.
    EXPECT_EQ(log, QStringList{"changed 2 2 k"});
    EXPECT_FALSE(TAtomEditor::fModified);
    rtl::SendMessage(tree->Handle(), UM_TREEWINBTNCLICK, 0, 0);
    EXPECT_EQ(log.size(), 1) << "nothing new to save";
}

TEST_F(GridEditingTest, CancelModeClosesTheDropDownUnlessItComesFromItOrFromTheCellsContent)
{
    TDropDownList values;
    values.Add(1, QStringLiteral("Un"));
    values.Add(2, QStringLiteral("Deux"));
    Col(0)->SetDropDownList(&values);
    Col(0)->SetDropDownStyle(dsDropDown);
    // Starts an edit and drops its list for each part of the test, since the previous part has
    // closed it. An assertion that fails in here leaves only the lambda.
    auto open = [&] {
        ASSERT_TRUE(tree->BeginEdit(0, 0, 0, eoEnd));
        vcl::TRect cell;
        ASSERT_TRUE(tree->GetCellRect(0, 0, cell));
        TAtomEditor::DropDown(tree, cell);
        ASSERT_TRUE(TAtomEditor::IsDropListVisible(tree));
    };
    auto *other = new TNodeTree(form);
    other->SetParent(form);

    open();
    // Sent for the drop-down's own list: it stays.
    auto *panel = dynamic_cast<TDropDownListBox *>(TAtomEditor::fDropPanel);
    ASSERT_NE(panel, nullptr);
    // The last argument names the control for which the mode is cancelled. The panel's inner list
    // belongs to the drop-down, so a press on it must not close the panel.
    tree->Perform(CM_CANCELMODE, 0, LPARAM(panel->List()));
    EXPECT_TRUE(TAtomEditor::IsDropListVisible(tree));
    // For another control: it closes.
    tree->Perform(CM_CANCELMODE, 0, LPARAM(other));
    EXPECT_FALSE(TAtomEditor::IsDropListVisible(tree));

    // For the tree itself: it closes unless the press was on the row's content.
    open();
    tree->Perform(CM_CANCELMODE, 0, LPARAM(tree));
    EXPECT_FALSE(TAtomEditor::IsDropListVisible(tree));
    // `values` is a local list that the column only refers to, so it is detached before it goes
    // out of scope.
    Col(0)->SetDropDownList(nullptr);
}

class FooterTest : public GridEditingTest {
protected:
    double Sum(int col) { return Col(col)->FooterValue(); }
    int Counted(int col) { return Col(col)->FooterCounted(); }
    // The cfTotaled flag on a cell records that its value is in the column's total; it keeps the
    // cell from being added or removed twice.
    bool Totaled(int col, int row) { return Row(row)->getPCellDatas(col)->Flags.Contains(cfTotaled); }
};

TEST_F(FooterTest, EachColumnKindCountsItsOwnWay)
{
    // `sum` and `counted` are the raw totals, not the figure displayed: the average case keeps 4 -
    // 1 + 7 = 10 and a count of 3 undivided. Booleans add one for each true value, even with
    // ftNone, and texts one for each that is not empty. A plain ftCount or ftNone column of
    // integers keeps no total.
    struct Case {
        TAtomDataType type;
        TZELFooterType footer;
        TZELValue a, b, c;
        double sum;
        int counted;
    } cases[] = {
        {dtCurrency, ftSum, TZELValue(10.5), TZELValue(2.25), TZELValue(0.0), 12.75, 3},
        {dtInteger, ftAvg, TZELValue(4), TZELValue(-1), TZELValue(7), 10, 3},
        {dtBool, ftNone, TZELValue(true), TZELValue(false), TZELValue(true), 2, 3},
        {dtText, ftSum, TZELValue(QStringLiteral("x")), TZELValue(QString()), TZELValue(QStringLiteral("y")), 2, 3},
        {dtInteger, ftCount, TZELValue(4), TZELValue(5), TZELValue(6), 0, 0},
        {dtInteger, ftNone, TZELValue(4), TZELValue(5), TZELValue(6), 0, 0},
    };
    for (const Case &k : cases) {
        TZELColumn *c = Col(1);
        c->SetDataType(k.type);
        c->SetFooterType(k.footer);
        c->SetFooterValue(0);
        c->SetFooterCounted(0);
        for (int r = 0; r < 3; ++r) {
            // Empties the cells left by the previous case and clears their flags, so the new
            // values are not preceded by the removal of old ones. This clearing can itself move
            // the totals, which is why they are set to zero again after the loop.
            Row(r)->SetCell(1, TZELValue());
            Row(r)->getPCellDatas(1)->Flags.Exclude(cfTotaled);
        }
        c->SetFooterValue(0);
        c->SetFooterCounted(0);
        Row(0)->SetCell(1, k.a);
        Row(1)->SetCell(1, k.b);
        Row(2)->SetCell(1, k.c);
        EXPECT_DOUBLE_EQ(Sum(1), k.sum) << int(k.type) << " " << int(k.footer);
        EXPECT_EQ(Counted(1), k.counted) << int(k.type) << " " << int(k.footer);
    }
}

TEST_F(FooterTest, TotalsFollowChangesAndCountACellOnce)
{
    Col(1)->SetDataType(dtFloat);
    Col(1)->SetFooterType(ftSum);
    Row(0)->SetCell(1, TZELValue(3.0));
    Row(1)->SetCell(1, TZELValue(4.0));
    EXPECT_DOUBLE_EQ(Sum(1), 7);
    // 7 - 3 + 10 = 14, with the count still 2: the replacement neither adds to the old value nor
    // counts the cell again.
    Row(0)->SetCell(1, TZELValue(10.0)); // the old value goes out, the new one in
    EXPECT_DOUBLE_EQ(Sum(1), 14);
    EXPECT_EQ(Counted(1), 2);

    tree->IncludeFooter(1, Row(1));
    EXPECT_DOUBLE_EQ(Sum(1), 14) << "a cell already in the total is not counted twice";
    EXPECT_EQ(Counted(1), 2);
    // The first call takes 4 from 14 and clears the cell's flag; the second finds the flag clear
    // and does nothing.
    tree->ExcludeFooter(1, Row(1));
    tree->ExcludeFooter(1, Row(1));
    EXPECT_DOUBLE_EQ(Sum(1), 10) << "taken out once";
    EXPECT_EQ(Counted(1), 1);
    EXPECT_FALSE(Totaled(1, 1));

    // Takes the row out of its columns' totals and later puts it back with the value the cell
    // still holds, 10.
    tree->ExcludeRowFromFooters(Row(0));
    EXPECT_DOUBLE_EQ(Sum(1), 0);
    EXPECT_EQ(Counted(1), 0);
    tree->IncludeRowInFooters(Row(0));
    EXPECT_DOUBLE_EQ(Sum(1), 10);

    // Rows of a type outside FooterCalcRows, and rows the handler refuses, stay out.
    Row(2)->SetRowType(rtTotal);
    Row(2)->SetCell(1, TZELValue(100.0));
    EXPECT_FALSE(Totaled(1, 2));
    // The handler decides per row: it refuses row 1 and accepts the others. `accept` is passed by
    // reference, and its value on return is what counts.
    tree->OnFooterCalc = [this](TControl *, int col, TZELRow *row, bool &accept) {
        EXPECT_EQ(col, 1);
        accept = row != Row(1);
    };
    Row(1)->SetCell(1, TZELValue(50.0));
    // Row 1 was already out of the total, so its refused 50 leaves the 10 of row 0 alone.
    EXPECT_DOUBLE_EQ(Sum(1), 10);
    EXPECT_FALSE(Totaled(1, 1));
    Row(2)->SetRowType(rtNormal);
    // Changing the row's type is followed by an explicit include here; the 100 already in the cell
    // then joins the total, 10 + 100 = 110.
    tree->IncludeFooter(1, Row(2));
    EXPECT_DOUBLE_EQ(Sum(1), 110) << "the handler may also accept";
}

TEST_F(FooterTest, AFooterRefreshNeedsItsBandAndClearsOnceRun)
{
    Col(1)->SetDataType(dtFloat);
    Col(1)->SetFooterType(ftSum);
    Row(0)->SetCell(1, TZELValue(1.0));
    EXPECT_FALSE(Col(1)->FooterPending()) << "no footer band: nothing to repaint";
    tree->SetFooterHeight(20);
    // With a footer band the change marks the column as pending and the repaint is posted, not
    // done at once. The total itself is already up to date.
    Row(0)->SetCell(1, TZELValue(2.0));
    EXPECT_TRUE(Col(1)->FooterPending());
    // A second change arrives while the refresh is still pending; pumping the queue clears the
    // mark, and the total is 2 + 3 = 5.
    Row(1)->SetCell(1, TZELValue(3.0));
    Pump();
    EXPECT_FALSE(Col(1)->FooterPending()) << "the posted refresh ran";
    EXPECT_DOUBLE_EQ(Sum(1), 5);
}

} // namespace
