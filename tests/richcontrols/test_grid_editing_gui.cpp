// The grid's editing, keys and clipboard on a shown form: the can-edit check, the edit's
// text by data type, typed saves with validation, the Tab, Enter, Space and Escape keys,
// cell moves, Insert and Delete, and tab-separated copy, cut and paste through the
// desktop's clipboard, with the parser's table of awkward texts.
#include "richcontrols/Didar.ZELGrid.h"

#include "platform/rtl/FormatSettings.h"
#include "platform/vcl/Caret.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Keyboard.h"
#include "platform/vcl/WidgetBackend.h"
#include "richcontrols/Didar.Utils.AtomEditor.h"
#include "richcontrols/Didar.ZELControls.Format.h"
#include "tests/richcontrols/grid_form.h"
#include "tests/richcontrols/richcontrols_support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

using gridtest::Pump;

// Feeds characters one at a time to TAtomEditor::KeyPress, without a Qt key event. The date test
// needs this: the digits 31022024 typed this way read back as 31/02/2024, so the editor itself
// puts the separators in. Key below goes through the window instead.
void Type(const QString &text)
{
    for (QChar c : text) {
        QChar key = c;
        TAtomEditor::KeyPress(key);
    }
}

// Four editable text columns of 80 pixels, five rows "a0".."d4", the form shown and the
// grid focused.
class GridEditTest : public gridtest::GridFixture {
protected:
    void SetUp() override
    {
        // The editor is driven through static calls, so its state outlives a test. It is reset
        // here, before the grid is built, and again in TearDown.
        TAtomEditor::ResetState();
        MakeGrid(4);
        for (int k = 0; k < 4; ++k) {
            Col(k)->SetWidth(80);
            Col(k)->SetEditable(true);
            Col(k)->SetHeader(QStringLiteral("H%1").arg(k));
        }
        for (int r = 0; r < 5; ++r)
            grid->AddRow({QStringLiteral("a%1").arg(r), QStringLiteral("b%1").arg(r), QStringLiteral("c%1").arg(r),
                          QStringLiteral("d%1").arg(r)});
        // These two handlers append to the fixture's vectors. At empties both, so what a test
        // finds there comes from the key it sent after placing the cell.
        grid->OnBoundaryReached = [this](TControl *, TBoundaryDirection d) { boundaries.push_back(d); };
        grid->OnCellClick = [this](TControl *, int c, int r) { clicks.push_back({c, r}); };
        form->Show();
        // The key tests send their events to this window, so it must be on screen first. A fatal
        // failure in SetUp makes GoogleTest skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
        grid->SetFocus();
        Pump();
        // A known text lets a test prove that the clipboard was left alone: the refused cut
        // expects to read "before" again.
        Clipboard().SetAsText(QStringLiteral("before"));
    }
    // The editor is reset and the keys are released while the form still exists, and the base
    // fixture is torn down after that. The clipboard belongs to the desktop, not to the test, so
    // its text is emptied here to keep it from reaching the next test.
    void TearDown() override
    {
        TAtomEditor::ResetState();
        ReleaseAllKeys();
        Clipboard().SetAsText(QString());
        GridFixture::TearDown();
        ResetCaret();
    }
    QWindow *Window() const { return FrameWidgetOf(form)->windowHandle(); }
    TZELColumn *Col(int k) const { return grid->ColumnAt(k); }
    // Sends the key to the form's window, so it takes the same route as a user's key, and pumps
    // before returning so that the caller can check the grid at once.
    void Key(Qt::Key k, Qt::KeyboardModifiers m = {})
    {
        QTest::keyClick(Window(), k, m);
        Pump();
    }
    // Makes a cell current without opening the editor. The records are cleared last, after the
    // pump, so clicks or boundaries raised by the move itself are not counted against the key
    // under test.
    void At(int col, int row)
    {
        grid->SetCurRow(row);
        grid->SetCurCol(col);
        Pump();
        clicks.clear();
        boundaries.clear();
    }
    TPoint Loc() const { return grid->CurLocation(); }
    // Opens the editor on the cell and types the text over everything.
    void EditTo(int col, int row, const QString &text)
    {
        // A failed ASSERT_TRUE leaves this helper but not the test that called it, which then goes
        // on with no editor open.
        ASSERT_TRUE(grid->BeginEdit(col, row, 0, eoSelectAll, nullptr));
        TAtomEditor::SetText(text);
    }
    // Reads one column from top to bottom as raw strings. An empty cell gives an empty string,
    // which is how the tests see inserted or appended rows.
    QStringList Column(int col) const
    {
        QStringList out;
        for (int r = 0; r < grid->RowCount(); ++r)
            out << grid->Cells(col, r).AsRawString();
        return out;
    }

    std::vector<TBoundaryDirection> boundaries;
    std::vector<TPoint> clicks;
};

// --- starting an edit and the edit's text

TEST_F(GridEditTest, BeginEditAsksTheColumnThenOnCellCanEditThenAnnouncesTheEdit)
{
    // Both handlers write to one list, so the final comparison checks the order of the calls as
    // well as their arguments.
    QStringList log;
    grid->OnCellCanEdit = [&](TControl *, int c, int r, bool &can) {
        log << QStringLiteral("can %1 %2 %3").arg(c).arg(r).arg(can);
        if (c == 2)
            can = false;
        if (c == 3)
            can = true;
    };
    grid->OnCellBeginEdit = [&](TControl *, int c, int r) { log << QStringLiteral("begin %1 %2").arg(c).arg(r); };
    // The column's own answer is what the handler receives in its last argument: column 3 arrives
    // as 0, the others as 1.
    Col(3)->SetEditable(false);

    // The columns run from 0 to 3, so -1 and 4 lie just outside on either side. Both are turned
    // down before the handler is asked, which is why the log is still empty afterwards.
    EXPECT_FALSE(grid->BeginEdit(-1, 0, 0, eoNone, nullptr)) << "no column";
    EXPECT_FALSE(grid->BeginEdit(4, 0, 0, eoNone, nullptr));
    EXPECT_TRUE(log.isEmpty());

    EXPECT_TRUE(grid->BeginEdit(1, 2, 0, eoNone, nullptr));
    EXPECT_EQ(TAtomEditor::Text(), QStringLiteral("b2"));
    EXPECT_FALSE(grid->BeginEdit(2, 2, 0, eoNone, nullptr)) << "refused by the handler";
    // The handler may allow what the column does not: the cell content still decides.
    grid->BeginEdit(3, 1, 0, eoNone, nullptr);
    // Column 2 has a "can" entry with no "begin" after it, because the handler refused. Column 3
    // comes in as 0 and still gets its "begin", because the handler's answer replaces the
    // column's.
    EXPECT_EQ(log, (QStringList{"can 1 2 1", "begin 1 2", "can 2 2 1", "can 3 1 0", "begin 3 1"}));
}

// Calls DoFormatEdit directly on an edit atom built on the stack, so the text is checked without
// opening an editor.
TEST_F(GridEditTest, TheEditTextFollowsTheCellValueByDataType)
{
    TDropDownList list;
    list.Add(3, QStringLiteral("trois"));
    list.Add(7, QStringLiteral("sept"));
    struct Case {
        TAtomDataType type;
        TAtomDropDownStyle style;
        TZELValue value;
        QString text; // the atom's text before: kept when the type gives none
        QString expected;
        // For an integer the identifier is the cell's value, even when the list has no such entry:
        // 5 leaves the text at "x" but still sets Ident to 5. The other types expect -1.
        int ident;
    } cases[] = {
        {dtInteger, dsNone, TZELValue(42), "x", "42", 42},
        {dtInteger, dsDropDownList, TZELValue(7), "x", "sept", 7},
        {dtInteger, dsDropDownList, TZELValue(5), "x", "x", 5}, // not in the list
        {dtColor, dsNone, TZELValue(255), "x", "clRed", -1},
        {dtColor, dsNone, TZELValue(0x123456), "x", "$00123456", -1},
        {dtFloat, dsNone, TZELValue(2.5), "x", "2,5", -1},
        {dtCurrency, dsNone, TZELValue(1234.5), "x", "1234,5", -1},
        {dtText, dsNone, TZELValue(QStringLiteral("v")), "x", "x", -1},
    };
    // A colour with a known name is shown by it, so 255 gives clRed. Other colours are written as
    // a dollar sign and eight hexadecimal digits, so 0x123456 gives $00123456. Floats and currency
    // use a decimal comma and no thousands separator.
    for (const Case &c : cases) {
        SCOPED_TRACE(DataTypeName(c.type).toStdString() + " " + c.expected.toStdString());
        Col(0)->SetDataType(c.type);
        grid->SetCells(0, 0, c.value);
        TAtomEdit edit;
        edit.DataType = c.type;
        edit.DropDownStyle = c.style;
        edit.DropList = &list;
        // The qualified name calls the base class's SetText, so the starting text is set without
        // going through a version of its own that TAtomEdit may have.
        edit.TAtomItem::SetText(c.text);
        grid->DoFormatEdit(&edit, Col(0), grid->Rows(0));
        EXPECT_EQ(edit.Text(), c.expected);
        EXPECT_EQ(edit.Ident, c.ident);
    }

    // OnCellEdit comes first and may change the type the text is made for.
    std::vector<TPoint> asked;
    // The type is passed by reference and read back after the handler returns. Here a float edit
    // becomes an integer one, so 9.75 is shown as "9" and the edit's DataType has changed too.
    grid->OnCellEdit = [&](TControl *, int col, int row, TAtomDataType &type) {
        asked.push_back({col, row});
        type = dtInteger;
    };
    grid->SetCells(0, 1, TZELValue(9.75));
    TAtomEdit edit;
    edit.DataType = dtFloat;
    grid->DoFormatEdit(&edit, Col(0), grid->Rows(1));
    EXPECT_EQ(edit.DataType, dtInteger);
    EXPECT_EQ(edit.Text(), QStringLiteral("9")) << "the integer of the value, not its float text";
    // With neither column nor row the event is still raised, with -1 for both coordinates.
    grid->DoFormatEdit(&edit, nullptr, nullptr);
    EXPECT_EQ(asked, (std::vector<TPoint>{{0, 1}, {-1, -1}}));
}

// --- the save

TEST_F(GridEditTest, ASaveStoresTheTypedValueOfTheEditedText)
{
    TDropDownList list;
    list.Add(3, QStringLiteral("trois"));
    struct Case {
        TAtomDataType type;
        QString typed;
        TZELValue expected;
        TAtomDropDownStyle style = dsNone;
    } cases[] = {
        {dtText, "bonjour", TZELValue(QStringLiteral("bonjour"))},
        {dtInteger, "1 234", TZELValue(1234)},
        {dtInteger, "douze", TZELValue(0)},
        {dtFloat, "1 234,5", TZELValue(1234.5)},
        {dtFloat, "3.25", TZELValue(3.25)},
        {dtRate, "0,05", TZELValue(0.05)},
        {dtCurrency, "1 234,50 €", TZELValue(1234.5)},
        {dtColor, "clRed", TZELValue(255)},
        {dtColor, "#FF0000", TZELValue(255)},
        {dtColor, "#00f", TZELValue(0xFF0000)},
        {dtColor, "$FF00", TZELValue(0xFF00)},
        {dtColor, "4210752", TZELValue(4210752)},
        {dtColor, "rouge vif", TZELValue(0)},
    };
    // The cell starts each round as the string "avant", so a save that did nothing would fail on
    // the type. Text that is no number is stored as 0 of the column's type, not refused. Colours
    // keep red in the low byte: #FF0000 becomes 255, and #00f, short for #0000FF, becomes
    // 0xFF0000, while $FF00 is taken as the number itself.
    for (const Case &c : cases) {
        SCOPED_TRACE(DataTypeName(c.type).toStdString() + " " + c.typed.toStdString());
        Col(1)->SetDataType(c.type);
        grid->SetCells(1, 2, TZELValue(QStringLiteral("avant")));
        EditTo(1, 2, c.typed);
        grid->EndEdit(true);
        EXPECT_EQ(grid->Cells(1, 2).Type(), c.expected.Type());
        EXPECT_TRUE(grid->Cells(1, 2) == c.expected) << grid->Cells(1, 2).AsString().toStdString();
        EXPECT_FALSE(grid->EditorActive());
    }

    // A list-only integer keeps the identifier of the picked item, not its text.
    Col(1)->SetDataType(dtInteger);
    Col(1)->SetDropDownStyle(dsDropDownList);
    Col(1)->SetDropDownList(&list);
    grid->SetCells(1, 2, TZELValue(3));
    ASSERT_TRUE(grid->BeginEdit(1, 2, 0, eoNone, nullptr));
    // Stands in for picking the item in the list. The text set next matches no item, so a save
    // that parsed it would not give 3; as "douze" shows above, it would give 0.
    grid->CurEdit()->Ident = 3;
    TAtomEditor::SetText(QStringLiteral("autre chose"));
    grid->EndEdit(true);
    EXPECT_TRUE(grid->Cells(1, 2) == TZELValue(3)) << grid->Cells(1, 2).AsString().toStdString() << " type " << int(grid->Cells(1, 2).Type());
}

TEST_F(GridEditTest, OnCellValidateMayRewriteOrRefuseAndOnCellEditedFollowsOnce)
{
    QStringList log;
    // The value is passed by reference, so what the handler leaves in it is what gets stored:
    // "oui" ends up in the cell as "OUI". Setting valid to false drops the save and the cell keeps
    // its old value.
    grid->OnCellValidate = [&](TControl *, int c, int r, QString &value, bool &valid) {
        log << QStringLiteral("validate %1 %2 %3").arg(c).arg(r).arg(value);
        if (value == QStringLiteral("non"))
            valid = false;
        else
            value = value.toUpper();
    };
    grid->OnCellEdited = [&](TControl *, int c, int r) {
        log << QStringLiteral("edited %1 %2 = %3").arg(c).arg(r).arg(grid->Cells(c, r).AsString());
        // A save asked from inside the event does not run again.
        grid->CurCell().SaveEdit();
    };
    grid->OnCellEndEdit = [&](TControl *, int c, int r) { log << QStringLiteral("end %1 %2").arg(c).arg(r); };

    EditTo(2, 1, QStringLiteral("oui"));
    grid->EndEdit(true);
    EXPECT_EQ(grid->Cells(2, 1).AsString(), QStringLiteral("OUI"));
    EditTo(2, 3, QStringLiteral("non"));
    grid->EndEdit(true);
    EXPECT_EQ(grid->Cells(2, 3).AsString(), QStringLiteral("c3")) << "refused: unchanged";
    // Nothing typed: no save at all.
    ASSERT_TRUE(grid->BeginEdit(0, 0, 0, eoNone, nullptr));
    grid->EndEdit(true);
    // The three edits leave different traces. An accepted one gives validate, edited and end; a
    // refused one lacks "edited"; an untouched one gives just "end". OnCellEndEdit thus fires
    // however the edit went, and after the save. A save run again from inside OnCellEdited would
    // show up as extra entries.
    EXPECT_EQ(log, (QStringList{"validate 2 1 oui", "edited 2 1 = OUI", "end 2 1", "validate 2 3 non", "end 2 3",
                                "end 0 0"}));
    // The cell shows the stored value once the edit is over.
    EXPECT_EQ(grid->CurCell().ToString(), QStringLiteral("a0"));
}

TEST_F(GridEditTest, ASaveForAnotherCellOrWithoutAChangeDoesNothing)
{
    int edited = 0;
    grid->OnCellEdited = [&](TControl *, int, int) { ++edited; };
    EditTo(1, 1, QStringLiteral("nouveau"));
    // The save message carries a column, a row and an ID, and all three must match the cell being
    // edited. The loop changes one of them at a time, so a check that forgot one would let a wrong
    // save through.
    const TGridCoords here = grid->CurCell().GridCoords();
    for (TGridCoords other : {TGridCoords::Init(2, 1, here.ID), TGridCoords::Init(1, 2, here.ID),
                              TGridCoords::Init(1, 1, std::uint16_t(here.ID + 1))})
        other.SendMsg(grid->Handle(), UM_CELLSAVEEDIT);
    EXPECT_EQ(edited, 0);
    EXPECT_EQ(grid->Cells(1, 1).AsString(), QStringLiteral("b1"));
    here.SendMsg(grid->Handle(), UM_CELLSAVEEDIT);
    EXPECT_EQ(edited, 1);
    EXPECT_EQ(grid->Cells(1, 1).AsString(), QStringLiteral("nouveau"));
    // The editor stays open on its atom after a save made while editing.
    EXPECT_TRUE(grid->EditorActive());
    EXPECT_EQ(TAtomEditor::Text(), QStringLiteral("nouveau"));
    // With the modified flag cleared, the same message for the right cell saves nothing, and the
    // count stays at 1.
    TAtomEditor::ResetModified();
    here.SendMsg(grid->Handle(), UM_CELLSAVEEDIT);
    EXPECT_EQ(edited, 1);
}

TEST_F(GridEditTest, OnCellChangeReportsCommittedChangesOnlyWhileEditing)
{
    std::vector<TPoint> changes;
    bool flagged = true;
    grid->OnCellChange = [&](TControl *, int c, int r) {
        changes.push_back({c, r});
        // The flag is combined over the calls, so a single call made outside the edit event turns
        // it false for good. After the edit InEditEvent must be false again.
        flagged = flagged && grid->InEditEvent();
    };
    grid->DoEditChanged(nullptr, nullptr);
    EXPECT_TRUE(changes.empty()) << "no edit open";
    EditTo(3, 2, QStringLiteral("x"));
    EXPECT_TRUE(changes.empty()) << "keystrokes raise nothing";
    grid->EndEdit(true);
    Pump();
    // How many changes are reported is left open and just the first is compared. The assertion has
    // to come before it, because front on an empty vector is undefined.
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.front(), (TPoint{3, 2}));
    EXPECT_TRUE(flagged);
    EXPECT_FALSE(grid->InEditEvent());
}

// --- keys

TEST_F(GridEditTest, TabWalksTheVisibleCellsRowByRowAndWraps)
{
    // Leaves columns 0, 1 and 3 to walk through, so the last cell of a row is in column 3 and the
    // step from column 1 goes straight there.
    Col(2)->SetVisible(false);
    struct Case {
        TPoint from;
        bool back;
        TPoint to;
        int boundary; // -1 none
    } cases[] = {
        {{0, 0}, false, {1, 0}, -1},
        {{1, 0}, false, {3, 0}, -1}, // over the hidden column
        {{3, 0}, false, {0, 1}, -1},
        {{3, 4}, false, {0, 0}, bdBottom},
        {{0, 0}, true, {3, 4}, bdTop},
        {{3, 2}, true, {1, 2}, -1},
        {{0, 2}, true, {3, 1}, -1},
    };
    // Tab on the last cell, column 3 of row 4, goes round to 0,0 and reports the bottom edge;
    // Shift+Tab on 0,0 goes the other way and reports the top. Moving from one row to the next
    // inside the grid reports no boundary.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.X << "," << c.from.Y << (c.back ? " back" : ""));
        At(c.from.X, c.from.Y);
        Key(Qt::Key_Tab, c.back ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(Loc(), c.to);
        EXPECT_FALSE(grid->EditorActive());
        EXPECT_EQ(clicks, std::vector<TPoint>{c.to}) << "the cell reached is reported once";
        if (c.boundary < 0)
            EXPECT_TRUE(boundaries.empty());
        else
            EXPECT_EQ(boundaries, std::vector<TBoundaryDirection>{TBoundaryDirection(c.boundary)});
    }
}

TEST_F(GridEditTest, TabWhileEditingSavesOpensTheNextEditableCellAndAsksTheRow)
{
    Col(1)->SetEditable(false);
    std::vector<TValidRow> answers;
    std::vector<int> asked;
    // Takes the next prepared answer from the queue. When the queue is empty the operation keeps
    // the value the grid passed in, and the last Tab of this test relies on that to go on to the
    // next row.
    grid->OnValidRow = [&](TControl *, TNodeItem *row, TValidRow &op) {
        asked.push_back(row->Index());
        if (!answers.empty()) {
            op = answers.front();
            answers.erase(answers.begin());
        }
    };
    EditTo(0, 1, QStringLiteral("premier"));
    Key(Qt::Key_Tab);
    EXPECT_EQ(grid->Cells(0, 1).AsString(), QStringLiteral("premier"));
    EXPECT_EQ(Loc(), (TPoint{2, 1})) << "the read-only column is passed over";
    EXPECT_TRUE(grid->EditorActive());
    TAtomEditor::SetText(QStringLiteral("deux"));
    Pump();
    // Saves a picture for a person to look at; nothing is compared with it.
    richtest::SaveForViewing(FrameWidgetOf(form)->grab().toImage(), QStringLiteral("grid-tab-edit"));
    Key(Qt::Key_Tab);
    EXPECT_EQ(Loc(), (TPoint{3, 1}));
    EXPECT_EQ(grid->Cells(2, 1).AsString(), QStringLiteral("deux"));

    // The end of a modified row asks OnValidRow: retry keeps the cell and its editor ...
    TAtomEditor::SetText(QStringLiteral("fin"));
    answers = {vrRetryInput};
    Key(Qt::Key_Tab);
    // The two earlier Tabs stayed inside row 1 and did not ask. The question comes when Tab would
    // leave the row, after the cell has been saved.
    EXPECT_EQ(asked, std::vector<int>{1});
    EXPECT_EQ(Loc(), (TPoint{3, 1}));
    EXPECT_TRUE(grid->EditorActive());
    EXPECT_EQ(grid->Cells(3, 1).AsString(), QStringLiteral("fin")) << "saved before the row is asked";
    // ... stop ends the edit where it is ...
    TAtomEditor::SetText(QStringLiteral("stop"));
    answers = {vrStopInput};
    Key(Qt::Key_Tab);
    EXPECT_EQ(Loc(), (TPoint{3, 1}));
    EXPECT_FALSE(grid->EditorActive());
    EXPECT_EQ(grid->Cells(3, 1).AsString(), QStringLiteral("stop"));
    // ... and the next input goes on to the next row.
    EditTo(3, 1, QStringLiteral("suite"));
    Key(Qt::Key_Tab);
    EXPECT_EQ(Loc(), (TPoint{0, 2}));
    EXPECT_TRUE(grid->EditorActive());
    // Retry, stop and continue each asked once, and each time about row 1, the row being left.
    EXPECT_EQ(asked, (std::vector<int>{1, 1, 1}));
}

TEST_F(GridEditTest, TabPastTheRowStoresTheTypedDateAndRefusesADayThatDoesNotExist)
{
    // The typed digits are read in the order day, month, year, so the short date format is fixed
    // for this test instead of being taken from the current settings.
    rtl::TFormatSettings settings = rtl::FormatSettings();
    settings.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    rtl::ScopedFormatSettings scoped(settings);
    Col(3)->SetDataType(dtDate);
    grid->SetCells(3, 0, TZELValue(0.0));
    // A non-zero start value makes a refused date, which leaves 45000, distinguishable from a bad
    // date stored as 0.
    grid->SetCells(3, 1, TZELValue(45000.0));

    ASSERT_TRUE(grid->BeginEdit(3, 0, 0, eoNone, nullptr));
    // Six digits make 15/03/24, which must be stored as 15 March 2024. Column 3 is the last one,
    // so Tab also moves to the first cell of the next row.
    Type(QStringLiteral("150324"));
    Key(Qt::Key_Tab);
    EXPECT_EQ(Loc(), (TPoint{0, 1}));
    rtl::TDateTime expected = 0;
    ASSERT_TRUE(rtl::TryEncodeDate(2024, 3, 15, expected));
    EXPECT_DOUBLE_EQ(grid->Cells(3, 0).AsFloat(), expected) << "a two-digit year is in this century";

    ASSERT_TRUE(grid->BeginEdit(3, 1, 0, eoNone, nullptr));
    // The editor accepts the digits of 31 February and shows them; it is the save that turns the
    // date down. The refusal does not hold the user back, as Tab still goes on to row 2.
    Type(QStringLiteral("31022024"));
    EXPECT_EQ(TAtomEditor::Text(), QStringLiteral("31/02/2024"));
    Key(Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(grid->Cells(3, 1).AsFloat(), 45000.0) << "refused, not stored as 0";
    EXPECT_EQ(Loc(), (TPoint{0, 2}));

    // Enter that keeps the edit open (kaEnter) stores a date as its day too.
    grid->KeysAction().SetEnter(kaEnter);
    ASSERT_TRUE(grid->BeginEdit(3, 2, 0, eoNone, nullptr));
    Type(QStringLiteral("150324"));
    Key(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(grid->Cells(3, 2).AsFloat(), expected);
}

TEST_F(GridEditTest, SpaceTogglesEditableBooleansAndOpensOtherCellsWithoutTypingASpace)
{
    Col(1)->SetDataType(dtBool);
    grid->SetCells(1, 0, TZELValue(false));
    grid->SetCells(1, 1, TZELValue(false));
    // Read-only is set on this one cell while its column stays editable, so the cell's own flag
    // must be enough to stop the toggle.
    grid->CellData(1, 1)->SetReadOnly(true);
    std::vector<std::pair<TPoint, bool>> checks;
    grid->OnCheckBoxClick = [&](TControl *, int c, int r, bool v) { checks.push_back({{c, r}, v}); };

    At(1, 0);
    Key(Qt::Key_Space);
    EXPECT_TRUE(grid->Cells(1, 0).AsBoolean());
    Key(Qt::Key_Space);
    EXPECT_FALSE(grid->Cells(1, 0).AsBoolean());
    // The event carries the new value, not the old one: true after the first Space and false after
    // the second.
    EXPECT_EQ(checks, (std::vector<std::pair<TPoint, bool>>{{{1, 0}, true}, {{1, 0}, false}}));
    At(1, 1);
    Key(Qt::Key_Space);
    EXPECT_FALSE(grid->Cells(1, 1).AsBoolean()) << "read-only";
    EXPECT_EQ(checks.size(), 2u);
    EXPECT_FALSE(grid->EditorActive());

    At(2, 3);
    Key(Qt::Key_Space);
    ASSERT_TRUE(grid->EditorActive());
    EXPECT_EQ(TAtomEditor::Text(), QStringLiteral("c3")) << "no space typed into the editor";
    // The Space that opens the editor must not leave this flag behind, or the next character would
    // be swallowed. The following Space shows that it does get through, and that it replaces the
    // whole of "c3".
    EXPECT_FALSE(grid->EventFlags().Has(efIgnoreKeyPress));
    Key(Qt::Key_Space);
    EXPECT_EQ(TAtomEditor::Text(), QStringLiteral(" ")) << "inside the editor a space is typed";
    grid->EndEdit(false);

    // A link cell: Space clicks its link.
    Col(0)->SetDataType(dtUrl);
    std::vector<std::pair<TPoint, QString>> links;
    grid->OnLinkClick = [&](TControl *, int c, int r, int, const QString &text, const QString &) {
        links.push_back({{c, r}, text});
    };
    At(0, 4);
    Key(Qt::Key_Space);
    EXPECT_FALSE(grid->EditorActive());
    EXPECT_EQ(links, (std::vector<std::pair<TPoint, QString>>{{{0, 4}, "a4"}}));
}

TEST_F(GridEditTest, TheMouseToggleOfABooleanCellIsAnEdit)
{
    Col(0)->SetDataType(dtBool);
    Col(1)->SetDataType(dtBool);
    Col(1)->SetEditable(false);
    grid->SetCells(0, 0, TZELValue(true));
    grid->SetCells(0, 1, TZELValue(true));
    grid->SetCells(1, 0, TZELValue(true));
    grid->CellData(0, 1)->SetReadOnly(true);
    int edited = 0;
    grid->OnCellEdited = [&](TControl *, int, int) { ++edited; };
    // Calls the grid's click method directly, with no mouse event.
    grid->CellClicked(0, 0);
    EXPECT_FALSE(grid->Cells(0, 0).AsBoolean());
    EXPECT_TRUE(grid->MouseStates().Has(msNONDBLCLICK));
    // Five cells that must not toggle: a read-only cell, a cell in a column that is not editable,
    // a text cell, a row past the end and a column before the first. The edit count of 1 comes
    // from the first click alone.
    for (TPoint untouched : {TPoint{0, 1}, TPoint{1, 0}, TPoint{2, 0}, TPoint{0, 9}, TPoint{-1, 0}})
        grid->CellClicked(untouched.X, untouched.Y);
    EXPECT_TRUE(grid->Cells(0, 1).AsBoolean());
    EXPECT_TRUE(grid->Cells(1, 0).AsBoolean());
    EXPECT_EQ(edited, 1);
}

TEST_F(GridEditTest, EnterEscapeAndTypingOpenAndCloseTheEditor)
{
    QStringList ends;
    grid->OnCellEndEdit = [&](TControl *, int c, int r) { ends << QStringLiteral("%1,%2").arg(c).arg(r); };
    At(1, 2);
    Key(Qt::Key_Return);
    ASSERT_TRUE(grid->EditorActive());
    EXPECT_TRUE(TAtomEditor::IsAllSelected());
    TAtomEditor::SetText(QStringLiteral("abandon"));
    Key(Qt::Key_Escape);
    EXPECT_FALSE(grid->EditorActive());
    EXPECT_EQ(grid->Cells(1, 2).AsString(), QStringLiteral("b2")) << "Escape saves nothing";
    // OnCellEndEdit is raised for an abandoned edit as well, so a handler cannot take it as a sign
    // that something was saved.
    EXPECT_EQ(ends, QStringList{"1,2"});

    // A character starts the edit (AutoEdit) and replaces the text, as in a spreadsheet.
    Key(Qt::Key_Z);
    ASSERT_TRUE(grid->EditorActive());
    EXPECT_EQ(TAtomEditor::Text(), QStringLiteral("z"));
    // Enter (KeysAction.Enter = kaTab) saves and moves like Tab, without wrapping.
    Key(Qt::Key_Return);
    EXPECT_EQ(grid->Cells(1, 2).AsString(), QStringLiteral("z"));
    EXPECT_EQ(Loc(), (TPoint{2, 2}));
    EXPECT_TRUE(grid->EditorActive());
    grid->EndEdit(true);
    // This is the last cell of the last row. The first Enter opens it and the second moves to
    // column 0 of the same row, whereas Tab from here goes round to row 0.
    At(3, 4);
    Key(Qt::Key_Return);
    ASSERT_TRUE(grid->EditorActive());
    Key(Qt::Key_Return);
    EXPECT_EQ(Loc(), (TPoint{0, 4})) << "the last row is not left";

    // kaEnter: the tree's Enter keeps the edit open; the typed text is in the cell.
    grid->KeysAction().SetEnter(kaEnter);
    EditTo(2, 0, QStringLiteral("gardé"));
    Key(Qt::Key_Return);
    EXPECT_EQ(grid->Cells(2, 0).AsString(), QStringLiteral("gardé"));
    // A cleared flag means that the text has been saved, so a later save without new typing has
    // nothing to do.
    EXPECT_FALSE(TAtomEditor::fModified);
    // kaDblClick: Enter ends the edit.
    grid->KeysAction().SetEnter(kaDblClick);
    TAtomEditor::SetText(QStringLiteral("fini"));
    Key(Qt::Key_Return);
    EXPECT_FALSE(grid->EditorActive());
    EXPECT_EQ(grid->Cells(2, 0).AsString(), QStringLiteral("fini"));
}

TEST_F(GridEditTest, DropDownKeysOpenTheListOfTheCurrentCell)
{
    TDropDownList list;
    list.Add(1, QStringLiteral("un"));
    list.Add(2, QStringLiteral("deux"));
    Col(2)->SetDataType(dtInteger);
    Col(2)->SetDropDownStyle(dsDropDownList);
    Col(2)->SetDropDownList(&list);
    Col(3)->SetDataType(dtDate);
    // Alt+Down opens both the list and the date, but Alt+Up opens the list alone.
    struct Case {
        TPoint at;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool opens;
    } cases[] = {
        {{2, 1}, Qt::Key_F4, Qt::NoModifier, true},
        {{2, 1}, Qt::Key_Space, Qt::NoModifier, true}, // a list-only cell: Space is F4
        {{2, 1}, Qt::Key_Down, Qt::AltModifier, true},
        {{2, 1}, Qt::Key_Up, Qt::AltModifier, true},
        {{3, 1}, Qt::Key_Down, Qt::AltModifier, true}, // a date
        {{3, 1}, Qt::Key_Up, Qt::AltModifier, false},
        {{0, 1}, Qt::Key_F4, Qt::NoModifier, false},   // no list
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.X << " key " << c.key);
        // Drops an edit left open by the previous case without saving it, so that the key reaches
        // the grid's cell and not an open editor.
        grid->EndEdit(false);
        At(c.at.X, c.at.Y);
        Key(c.key, c.mods);
        EXPECT_EQ(TAtomEditor::IsDropListVisible(grid), c.opens);
        EXPECT_EQ(Loc(), c.at);
        // A list left open would make the next case read as open whatever its key did.
        if (TAtomEditor::IsDropListVisible(grid))
            grid->CloseUp();
    }
}

TEST_F(GridEditTest, ArrowsMoveTheCurrentCellAndReportTheEdges)
{
    // With column 1 hidden, Right from column 0 must land on 2 and Left from 2 on 0.
    Col(1)->SetVisible(false);
    struct Case {
        TPoint from;
        Qt::Key key;
        TPoint to;
        int boundary;
    } cases[] = {
        {{0, 0}, Qt::Key_Right, {2, 0}, -1}, {{2, 0}, Qt::Key_Left, {0, 0}, -1},
        {{3, 0}, Qt::Key_Right, {3, 0}, -1}, {{0, 0}, Qt::Key_Left, {0, 0}, -1},
        {{2, 1}, Qt::Key_Down, {2, 2}, -1},  {{2, 1}, Qt::Key_Up, {2, 0}, -1},
        {{2, 0}, Qt::Key_Up, {2, 0}, bdTop}, {{2, 4}, Qt::Key_Down, {2, 4}, bdBottom},
    };
    // The top and bottom edges are reported, while the left and right edges just stop the move. A
    // key that moves nothing raises no click either.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.X << "," << c.from.Y << " key " << c.key);
        At(c.from.X, c.from.Y);
        Key(c.key);
        EXPECT_EQ(Loc(), c.to);
        EXPECT_EQ(clicks, c.to == c.from ? std::vector<TPoint>{} : std::vector<TPoint>{c.to});
        if (c.boundary < 0)
            EXPECT_TRUE(boundaries.empty());
        else
            EXPECT_EQ(boundaries, std::vector<TBoundaryDirection>{TBoundaryDirection(c.boundary)});
    }
}

TEST_F(GridEditTest, PageKeysMoveByAViewOfRows)
{
    for (int r = 5; r < 30; ++r)
        grid->AddRow({QStringLiteral("a%1").arg(r)});
    // Whole rows per view, as the integer division drops a row that is partly visible. If ten rows
    // fit, Page Down goes from row 0 to row 10 and Page Up comes back. The boundary is reported by
    // the second Page Up, which has nowhere left to go.
    const int perView = grid->GetViewHeight() / grid->Defaults().RowHeight();
    ASSERT_GT(perView, 2);
    At(2, 0);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(Loc(), (TPoint{2, perView}));
    EXPECT_TRUE(boundaries.empty());
    Key(Qt::Key_PageUp);
    EXPECT_EQ(Loc(), (TPoint{2, 0}));
    Key(Qt::Key_PageUp);
    EXPECT_EQ(Loc(), (TPoint{2, 0}));
    EXPECT_EQ(boundaries, std::vector<TBoundaryDirection>{bdTop});
}

TEST_F(GridEditTest, InsertAddsARowBeforeTheCurrentOneAndDeleteKeepsTheColumn)
{
    // Switches on the key actions and has Insert add a row, which the Insert presses below depend
    // on.
    grid->KeysAction().SetActive(kaTrue);
    grid->KeysAction().SetInsert(kaInsertRow);
    std::vector<int> inserted;
    grid->OnRowInserted = [&](TControl *, int row) { inserted.push_back(row); };
    At(2, 3);
    Key(Qt::Key_Insert);
    ASSERT_EQ(grid->RowCount(), 6);
    EXPECT_EQ(inserted, std::vector<int>{3});
    EXPECT_EQ(grid->ItemIndex(), 3) << "the new row is current";
    EXPECT_TRUE(grid->Cells(0, 3).IsEmpty());
    EXPECT_EQ(grid->Cells(0, 4).AsString(), QStringLiteral("a3"));

    bool refuse = true;
    // The handler gets the current cell as column and row. Clearing allow stops the insertion, so
    // the count stays at 6.
    grid->OnKeyInsert = [&](TControl *, const TPoint &p, bool &allow) {
        EXPECT_EQ(p, (TPoint{2, 3}));
        allow = !refuse;
    };
    Key(Qt::Key_Insert);
    EXPECT_EQ(grid->RowCount(), 6);

    grid->SetMultiSelect(msRow);
    At(2, 1);
    // The rows are now a0, a1, a2, the new empty one, a3 and a4. Deleting rows 1 to 2 takes a1 and
    // a2, so the empty row moves up to index 1 and becomes current.
    grid->Selection().SetSelStart(1);
    grid->Selection().SetSelEnd(2);
    Key(Qt::Key_Delete);
    ASSERT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(Column(0), (QStringList{"a0", "", "a3", "a4"}));
    EXPECT_EQ(Loc(), (TPoint{2, 1})) << "the column stays, the row is the first left after the range";
}

// --- clipboard

TEST(GridClipboardText, ParsesQuotedFieldsRaggedLinesAndUnbalancedQuotes)
{
    using Lines = std::vector<QStringList>;
    // CR, LF and CRLF all end a line, blank lines are skipped, and a tab at the end adds an empty
    // last field. Text between a closing quote and the next tab is dropped. A quoted empty field
    // makes a line of its own, while an empty text gives no lines at all.
    struct Case {
        QString text;
        Lines lines;
    } cases[] = {
        {"a\tb\r\nc\td\r\n", {{"a", "b"}, {"c", "d"}}},
        {"a\nb\rc", {{"a"}, {"b"}, {"c"}}},
        {"\r\n\r\na\r\n\r\n", {{"a"}}},
        {"a\t\tb\t", {{"a", "", "b", ""}}},
        {"\"x\ty\"\t\"say \"\"hi\"\"\"", {{"x\ty", "say \"hi\""}}},
        {"\"two\r\nlines\"\tz\r\nnext", {{"two\r\nlines", "z"}, {"next"}}},
        {"\"kept\"dropped\tb", {{"kept", "b"}}},
        {"\"\"", {{""}}},
        {"\"open\tb\r\nc", {{"\"open", "b"}, {"c"}}},      // never closed: an ordinary character
        {"\"\"\"\tx", {{"\"\"\"", "x"}}},                  // an odd run that nothing closes
        {"5\" screen\t\"q\"", {{"5\" screen", "q"}}},      // a quote inside a field is plain
        {"1 234,56\t-1,2,3\t1e999", {{"1 234,56", "-1,2,3", "1e999"}}},
        {"", {}},
        {"\t", {{"", ""}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(TZELGrid::ParseClipboardText(c.text), c.lines);
    }
    // A field without a tab, a quote or a line break is returned unchanged, and a space is no
    // reason to quote. Otherwise the field is put in quotes and the quotes inside are doubled.
    for (const QString &plain : {QString("abc"), QString(), QString("a b")})
        EXPECT_EQ(TZELGrid::QuoteClipboardField(plain), plain);
    EXPECT_EQ(TZELGrid::QuoteClipboardField("a\"b"), QStringLiteral("\"a\"\"b\""));
    EXPECT_EQ(TZELGrid::QuoteClipboardField("a\tb"), QStringLiteral("\"a\tb\""));
    EXPECT_EQ(TZELGrid::QuoteClipboardField("a\nb"), QStringLiteral("\"a\nb\""));
}

TEST_F(GridEditTest, CopiedCellsComeBackWholeThroughTheDesktopClipboard)
{
    const QString awkward[] = {"tab\there", "say \"hi\"", "two\r\nlines", "plain"};
    for (int k = 0; k < 4; ++k)
        grid->SetCells(k, 1, TZELValue(awkward[k]));
    At(0, 1);
    ASSERT_TRUE(grid->CopyToClipboard());
    EXPECT_EQ(Clipboard().AsText(), QStringLiteral("\"tab\there\"\t\"say \"\"hi\"\"\"\t\"two\r\nlines\"\tplain\r\n"));
    // Reads through Qt as well, so the test proves that the text reached the desktop's clipboard
    // and not just the wrapper.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("\"tab\there\"")));

    grid->ClipboardOptions().SetPaste(true);
    grid->ClipboardOptions().SetPasteMode(pmOverwrite);
    At(0, 3);
    ASSERT_TRUE(grid->PasteFromClipboard());
    // The copied line holds a line break inside quotes. Taken as a row end it would spill over
    // into row 4; the four cells of row 3 must come back exactly as they were copied.
    ASSERT_EQ(grid->RowCount(), 5) << "one line, one row";
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(grid->Cells(k, 3).AsString(), awkward[k]) << k;
}

TEST_F(GridEditTest, CopyWritesEachTypeAsTheClipboardWantsIt)
{
    rtl::TFormatSettings french = rtl::FormatSettings();
    // The separator is set to a comma to show that the copy ignores it: 2.5 is written with a
    // point.
    french.DecimalSeparator = u',';
    rtl::ScopedFormatSettings scoped(french);
    Col(0)->SetDataType(dtFloat);
    Col(1)->SetDataType(dtPassword);
    Col(2)->SetDataType(dtInteger);
    Col(3)->SetDataType(dtHtml);
    TZELRow *shown = grid->AddRow({2.5, "s3cret", 42, QStringLiteral("x")});
    grid->SetCells(3, 5, TZELValue(THtml{QStringLiteral("<b>gras</b>")}));
    grid->AddRow(shown, {9.0, "caché", 1, ""}); // index 6, hidden under its collapsed parent
    grid->AddRow({0.0, "", 0, ""});
    shown->SetExpanded(false);
    ASSERT_FALSE(grid->Rows(6)->IsVisible());
    Col(2)->SetVisible(false);
    grid->SetMultiSelect(msRow);
    // The selection is made backwards, from 7 to 5, and is still copied from top to bottom. Row 6
    // lies inside it but is hidden, so its 9 must not appear. Row 7 holds 0.0 and an empty
    // password, and comes out as empty fields.
    grid->Selection().SetSelStart(7);
    grid->Selection().SetSelEnd(5);
    ASSERT_TRUE(grid->CopyWithHeaders(true));
    // The mask has one character for each of the six in "s3cret", so the copy gives away the
    // length but not the text.
    const QString masked(6, PasswordMaskChar);
    EXPECT_EQ(Clipboard().AsText(), "H0\tH1\tH3\r\n2.5\t" + masked + "\t<b>gras</b>\r\n\t\t\r\n");
    EXPECT_FALSE(QGuiApplication::clipboard()->text().contains(QStringLiteral("s3cret")));
    EXPECT_FALSE(QGuiApplication::clipboard()->text().contains(QStringLiteral("9")));

    // Without headers the first line is a row.
    ASSERT_TRUE(grid->CopyToClipboard());
    EXPECT_TRUE(Clipboard().AsText().startsWith(QStringLiteral("2.5\t")));
}

TEST_F(GridEditTest, CutDeletesOnlyRowsThatReachedTheClipboard)
{
    grid->SetMultiSelect(msRow);
    grid->ClipboardOptions().SetCut(true);
    At(0, 1);
    grid->Selection().SetSelStart(1);
    grid->Selection().SetSelEnd(3);
    // Refusing the copy makes the cut return false before a row is deleted, so rows cannot be lost
    // without being on the clipboard.
    grid->OnClipboardCopy = [](TControl *, bool &allow) { allow = false; };
    EXPECT_FALSE(grid->CutToClipboard());
    EXPECT_EQ(grid->RowCount(), 5) << "the copy was refused: nothing is deleted";
    EXPECT_EQ(Clipboard().AsText(), QStringLiteral("before"));

    grid->OnClipboardCopy = nullptr;
    ASSERT_TRUE(grid->CutToClipboard());
    EXPECT_EQ(Clipboard().AsText(), QStringLiteral("a1\tb1\tc1\td1\r\na2\tb2\tc2\td2\r\na3\tb3\tc3\td3\r\n"));
    EXPECT_EQ(Column(0), (QStringList{"a0", "a4"}));
    // The selected rows are gone, so neither the selection nor the current cell may go on pointing
    // at them.
    EXPECT_FALSE(grid->Selection().Progressing());
    EXPECT_FALSE(grid->CurCell().Active());

    // No current row and no selection: nothing to copy, nothing cut.
    grid->SetItemIndex(-1);
    Clipboard().SetAsText(QStringLiteral("before"));
    EXPECT_FALSE(grid->CutToClipboard());
    EXPECT_FALSE(grid->CopyToClipboard());
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(Clipboard().AsText(), QStringLiteral("before"));
}

TEST_F(GridEditTest, PasteInsertsLinesInOrderBeforeTheCurrentRowAndSelectsThem)
{
    grid->SetMultiSelect(msRow);
    grid->ClipboardOptions().SetPaste(true);
    grid->ClipboardOptions().SetPasteMode(pmInsert);
    for (int r = 5; r < 8; ++r)
        grid->AddRow({QStringLiteral("a%1").arg(r)});
    std::vector<vcl::TRect> changed;
    grid->OnCellsChanged = [&](TControl *, const vcl::TRect &r) { changed.push_back(r); };
    At(0, 5);
    // The blank line is skipped, so three lines go in before row 5 and the 8 rows become 11. The
    // line "z" has one field and the last line has four, one for each column.
    Clipboard().SetAsText(QStringLiteral("x\ty\r\n\r\nz\r\nw\t<b>v</b>\textra\textra\r\n"));
    ASSERT_TRUE(grid->PasteFromClipboard());
    ASSERT_EQ(grid->RowCount(), 11);
    EXPECT_EQ(Column(0).mid(4, 5), (QStringList{"a4", "x", "z", "w", "a5"}));
    EXPECT_EQ(Column(1).mid(5, 3), (QStringList{"y", "", "<b>v</b>"}));
    EXPECT_EQ(grid->Cells(1, 7).Type(), vtHtml) << "markup in a text column";
    EXPECT_EQ(grid->Cells(2, 7).AsString(), QStringLiteral("extra"));
    EXPECT_TRUE(grid->Cells(1, 6).IsEmpty()) << "missing fields leave the new cells empty";
    EXPECT_EQ(grid->Selection().Top(), 5);
    EXPECT_EQ(grid->Selection().Bottom(), 7);
    // One report for each field pasted, 2 for the first line, 1 for the second and 4 for the
    // third, each a rectangle of a single cell.
    EXPECT_EQ(changed.size(), 2u + 1u + 4u);
    EXPECT_EQ(changed.front(), (vcl::TRect{0, 5, 0, 5}));
}

TEST_F(GridEditTest, PasteOverwritesVisibleCellsButNotReadOnlyOnesAndAppendsTheRest)
{
    grid->ClipboardOptions().SetPaste(true);
    grid->ClipboardOptions().SetPasteMode(pmOverwrite);
    // Fields go to the visible columns in order, here 0, 2 and 3. In the first line q therefore
    // lands in column 2 and the number in column 3, and the fourth field has no column left and is
    // dropped.
    Col(1)->SetVisible(false);
    Col(3)->SetDataType(dtFloat);
    grid->CellData(2, 4)->SetReadOnly(true);
    At(0, 3);
    // Ragged lines, French and malformed numbers, more lines than rows.
    Clipboard().SetAsText(QStringLiteral("p\tq\t1 234,5\tde trop\r\nr\r\ns\tt\t-1,2,3\r\n\"jamais fermé\tu"));
    ASSERT_TRUE(grid->PasteFromClipboard());
    // Four lines starting at row 3 need rows 3 to 6. Two of them exist, so two are appended to the
    // five.
    ASSERT_EQ(grid->RowCount(), 7);
    // The quote in the last line is never closed, so it stays in the text as an ordinary character
    // and the tab after it still separates fields.
    EXPECT_EQ(Column(0), (QStringList{"a0", "a1", "a2", "p", "r", "s", "\"jamais fermé"}));
    EXPECT_EQ(Column(1), (QStringList{"b0", "b1", "b2", "b3", "b4", "", ""})) << "hidden: untouched";
    EXPECT_EQ(Column(2), (QStringList{"c0", "c1", "c2", "q", "c4", "t", "u"})) << "read-only and missing stay";
    EXPECT_EQ(Column(3), (QStringList{"d0", "d1", "d2", "1 234,5", "d4", "-1,2,3", ""}));
    EXPECT_EQ(grid->Cells(3, 3).Type(), vtString) << "pasted text is not validated";
    // The last row written becomes current.
    EXPECT_EQ(grid->ItemIndex(), 6);

    // Refused or without text: nothing changes.
    grid->ClipboardOptions().SetPaste(false);
    EXPECT_FALSE(grid->PasteFromClipboard());
    EXPECT_EQ(grid->RowCount(), 7);
}

TEST_F(GridEditTest, AnEllipsisClickMayRewriteTheCell)
{
    // The text is passed by reference and written back to the cell after the call: column 1 turns
    // from b2 into "b2 de 2", while column 0 is left as it was.
    grid->OnCellEllipsis = [](TControl *, int c, int r, QString &s) {
        if (c == 1)
            s = QStringLiteral("%1 de %2").arg(s).arg(r);
    };
    bool treeEvent = false;
    // The grid answers the message with its own cell event, and the tree's event must not fire as
    // well.
    grid->OnEllipsisClick = [&](TControl *, int) { treeEvent = true; };
    TGridCoords::Init(1, 2, 2).SendMsg(grid->Handle(), UM_TREEELLIPSISCLICK);
    TGridCoords::Init(0, 2, 1).SendMsg(grid->Handle(), UM_TREEELLIPSISCLICK);
    EXPECT_EQ(grid->Cells(1, 2).AsString(), QStringLiteral("b2 de 2"));
    EXPECT_EQ(grid->Cells(0, 2).AsString(), QStringLiteral("a2"));
    EXPECT_FALSE(treeEvent);
}

} // namespace
