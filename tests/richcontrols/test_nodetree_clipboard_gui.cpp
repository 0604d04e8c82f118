// The node tree's clipboard offscreen: copy, cut and paste as text through the desktop's
// clipboard, the permission events, the Ctrl shortcuts, masked passwords, a refused copy
// that keeps the rows, and pasted text that is kept whole.
#include "richcontrols/Didar.ZELControls.h"

#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Keyboard.h"
#include "platform/vcl/WidgetBackend.h"
#include "richcontrols/Didar.Utils.AtomEditor.h"
#include "tests/richcontrols/nodetree_form.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/window_system.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

class NodeClipboardTest : public ::testing::Test {
protected:
    // The clipboard starts with "before", a marker that tells an untouched clipboard from one
    // overwritten with an empty text.
    void SetUp() override
    {
        tree = nodetreetest::PlaceTreeOnForm(form, vcl::Bounds(0, 0, 300, 200));
        tree->HandleNeeded();
        nodetreetest::Pump();
        Clipboard().SetAsText(QStringLiteral("before"));
    }
    // Key state and clipboard outlive the fixture, so both are reset to keep one test from
    // influencing the next.
    void TearDown() override
    {
        ReleaseAllKeys();
        delete form;
        Clipboard().SetAsText(QString());
    }

    // A null parent makes a top-level row. The text is a single text atom, so the row's ToString()
    // gives it back unchanged.
    TNodeItem *Add(const QString &text, TNodeItem *parent = nullptr)
    {
        TNodeItem *item = tree->AddNode(parent);
        item->Content().AddAtom(atTEXT).SetText(text);
        return item;
    }
    // Five top-level rows "r0".."r4".
    void AddRows()
    {
        for (int i = 0; i < 5; ++i)
            Add(QStringLiteral("r%1").arg(i));
    }
    // Both ends are included, and start may be greater than end, as after selecting upward. Row
    // selection has to be switched on for the range to count.
    void SelectRows(int start, int end)
    {
        tree->SetMultiSelect(msRow);
        tree->Selection().SetSelStart(start);
        tree->Selection().SetSelEnd(end);
    }
    // The shortcut as the key pipeline hands it over first; its message result.
    LRESULT Shortcut(WORD key, bool ctrl = true)
    {
        // CN_KEYDOWN is sent with the key alone, so the Ctrl state is recorded beforehand and
        // released right after. A result of 1 means the tree used the key, 0 that it goes on.
        RecordKey(VK_CONTROL, ctrl);
        const LRESULT r = tree->Perform(CN_KEYDOWN, key, 0);
        RecordKey(VK_CONTROL, false);
        return r;
    }
    // Goes through the rows by index, children of collapsed rows included, so hidden rows are
    // listed too.
    QStringList Texts() const
    {
        QStringList out;
        for (int i = 0; i < tree->Count(); ++i)
            out << tree->Items(i)->Content().ToString();
        return out;
    }

    TForm *form = nullptr;
    TNodeTree *tree = nullptr;
};

TEST_F(NodeClipboardTest, CopiesRangeInOrderSkippingHiddenRowsAndReachesTheDesktop)
{
    TNodeItem *r0 = Add(QStringLiteral("r0"));
    Add(QStringLiteral("r1"));
    TNodeItem *r2 = Add(QStringLiteral("r2"));
    Add(QStringLiteral("hidden"), r2); // index 3
    Add(QStringLiteral("r4"));         // index 4
    // Collapsing r2 hides its child but leaves it at index 3, in the middle of the range selected
    // below.
    r2->SetExpanded(false);
    ASSERT_FALSE(tree->Items(3)->IsVisible());
    (void)r0;

    // The range covers rows 1 to 4 whichever end comes first. Row 3 is hidden and left out, and
    // each copied row ends with a line break, the last one included.
    SelectRows(4, 1); // selected upward
    ASSERT_TRUE(tree->CopyToClipboard());
    EXPECT_EQ(Clipboard().AsText(), QStringLiteral("r1\r\nr2\r\nr4\r\n"));
    // The desktop holds it with plain line feeds.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("r1\nr2\nr4\n"));
}

TEST_F(NodeClipboardTest, CopiesCurrentItemAloneOrEmptyWithoutRange)
{
    AddRows();
    // Without a range the current row is copied alone and gets no line break, unlike a range of
    // one row.
    tree->SetCurrent(tree->Items(2));
    ASSERT_TRUE(tree->CopyToClipboard());
    EXPECT_EQ(Clipboard().AsText(), QStringLiteral("r2"));

    tree->SetCurrent(nullptr);
    // With nothing to copy the call still succeeds and writes an empty text: the "r2" of the
    // previous copy is gone.
    ASSERT_TRUE(tree->CopyToClipboard());
    EXPECT_EQ(Clipboard().AsText(), QString());
}

TEST_F(NodeClipboardTest, PasswordEditsAreCopiedMasked)
{
    TNodeItem *item = Add(QStringLiteral("Code"));
    // The reference points at the atom inside the row, so changing DataType further down affects
    // the next copy without touching the text.
    TAtomEdit &edit = item->Content().AddEdit();
    edit.DataType = dtPassword;
    edit.SetText(QStringLiteral("s3cret"));
    tree->SetCurrent(item);

    ASSERT_TRUE(tree->CopyToClipboard());
    const QString copied = Clipboard().AsText();
    EXPECT_FALSE(copied.contains(QStringLiteral("s3cret"))) << copied.toStdString();
    // One mask character for each of the six characters of the edit, after the caption and the
    // space that separates the two atoms.
    EXPECT_EQ(copied, QStringLiteral("Code ") + QString(6, TAtomEditor::fPasswordChar));

    // An ordinary edit is copied as it reads.
    edit.DataType = dtText;
    ASSERT_TRUE(tree->CopyToClipboard());
    EXPECT_EQ(Clipboard().AsText(), QStringLiteral("Code s3cret"));
}

TEST_F(NodeClipboardTest, RefusalsLeaveClipboardAndItemsUntouched)
{
    AddRows();
    tree->SetCurrent(tree->Items(0));
    // Both a current row and a range exist, so the refusal is the one reason for nothing being
    // copied.
    SelectRows(1, 3);
    int asked = 0;
    // The handler receives allow as true and has to clear it to refuse; CopyToClipboard then
    // returns false without writing.
    tree->OnClipboardCopy = [&](TControl *sender, bool &allow) {
        EXPECT_EQ(sender, tree);
        EXPECT_TRUE(allow);
        ++asked;
        allow = false;
    };
    EXPECT_FALSE(tree->CopyToClipboard());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Clipboard().AsText(), QStringLiteral("before"));

    // Cut and paste are off by default: their events are not even asked.
    bool cutAsked = false, pasteAsked = false;
    tree->OnClipboardCut = [&](TControl *, bool &) { cutAsked = true; };
    tree->OnClipboardPaste = [&](TControl *, bool &) { pasteAsked = true; };
    EXPECT_FALSE(tree->CutToClipboard());
    EXPECT_FALSE(tree->PasteFromClipboard());
    EXPECT_FALSE(cutAsked);
    EXPECT_FALSE(pasteAsked);
    EXPECT_EQ(tree->Count(), 5);
    EXPECT_EQ(Clipboard().AsText(), QStringLiteral("before"));
}

TEST_F(NodeClipboardTest, CutDeletesOnlyWhatWasCopied)
{
    AddRows();
    tree->ClipboardOptions().SetCut(true);
    // Selected upward, yet the rows are copied from top to bottom before being deleted.
    SelectRows(3, 1);
    ASSERT_TRUE(tree->CutToClipboard());
    EXPECT_EQ(Clipboard().AsText(), QStringLiteral("r1\r\nr2\r\nr3\r\n"));
    EXPECT_EQ(Texts(), (QStringList{QStringLiteral("r0"), QStringLiteral("r4")}));

    // With copying off the rows would be lost: they stay.
    tree->ClipboardOptions().SetCopy(false);
    Clipboard().SetAsText(QStringLiteral("before"));
    // Covers both remaining rows, so a count of 2 afterwards shows that neither was deleted. The
    // call still returns true: the result does not tell whether rows were removed.
    SelectRows(0, 1);
    EXPECT_TRUE(tree->CutToClipboard());
    EXPECT_EQ(tree->Count(), 2);
    EXPECT_EQ(Clipboard().AsText(), QStringLiteral("before"));

    // And likewise when the copy event refuses.
    tree->ClipboardOptions().SetCopy(true);
    tree->OnClipboardCopy = [](TControl *, bool &allow) { allow = false; };
    EXPECT_TRUE(tree->CutToClipboard());
    EXPECT_EQ(tree->Count(), 2);
}

TEST_F(NodeClipboardTest, CutOfParentAndChildInRangeDeletesBoth)
{
    TNodeItem *p = Add(QStringLiteral("p"));
    Add(QStringLiteral("c1"), p);
    Add(QStringLiteral("c2"), p);
    Add(QStringLiteral("after"));
    tree->ClipboardOptions().SetCut(true);
    SelectRows(0, 1); // the parent and its first child; the second child goes with the parent
    // Deleting the parent also deletes its children, so c1, selected as well, must not be deleted
    // a second time, and c2 goes although it is outside the range.
    ASSERT_TRUE(tree->CutToClipboard());
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("after")});
}

TEST_F(NodeClipboardTest, PasteOverwritesOrInsertsTextWhole)
{
    AddRows();
    tree->ClipboardOptions().SetPaste(true);
    // A line break, even an unbalanced quote, is kept: the text is one atom of one item.
    const QString text = QStringLiteral("\"first\r\nsecond\t3,5,,x");
    Clipboard().SetAsText(text);

    // Overwriting replaces the content of the current row, so the count stays at 5.
    tree->SetCurrent(tree->Items(1));
    ASSERT_TRUE(tree->PasteFromClipboard());
    EXPECT_EQ(tree->Count(), 5);
    EXPECT_EQ(tree->Items(1)->Content().AtomCount(), 1);
    EXPECT_EQ(tree->Items(1)->Content().ToString(), text);

    std::vector<int> inserted;
    tree->OnRowInserted = [&](TControl *, int index) { inserted.push_back(index); };
    // Inserting makes the text a child of the current row: the parent is at 2, so the new row
    // lands at 3 and OnRowInserted reports that index.
    tree->ClipboardOptions().SetPasteMode(pmInsert);
    tree->SetCurrent(tree->Items(2));
    ASSERT_TRUE(tree->PasteFromClipboard());
    ASSERT_EQ(tree->Count(), 6);
    TNodeItem *child = tree->Items(3);
    EXPECT_EQ(child->Parent(), tree->Items(2));
    EXPECT_EQ(child->Content().ToString(), text);
    EXPECT_EQ(inserted, std::vector<int>{3});

    // Without a current item the overwrite mode adds a last top-level item.
    tree->ClipboardOptions().SetPasteMode(pmOverwrite);
    tree->SetCurrent(nullptr);
    // The new row is the last of seven, index 6, and it is reported like an inserted one although
    // the mode is pmOverwrite.
    ASSERT_TRUE(tree->PasteFromClipboard());
    ASSERT_EQ(tree->Count(), 7);
    EXPECT_EQ(tree->Items(6)->Parent(), nullptr);
    EXPECT_EQ(inserted, (std::vector<int>{3, 6}));
}

TEST_F(NodeClipboardTest, PasteWithoutTextReturnsFalse)
{
    AddRows();
    tree->ClipboardOptions().SetPaste(true);
    tree->SetCurrent(tree->Items(0));
    // Clear removes the text format altogether. The paste then returns false and must not blank
    // the current row.
    Clipboard().Clear();
    EXPECT_FALSE(tree->PasteFromClipboard());
    EXPECT_EQ(Texts().front(), QStringLiteral("r0"));
}

TEST_F(NodeClipboardTest, CopyPasteRoundTripThroughDesktopClipboard)
{
    AddRows();
    tree->ClipboardOptions().SetPaste(true);
    tree->ClipboardOptions().SetPasteMode(pmInsert);
    SelectRows(0, 1);
    ASSERT_TRUE(tree->CopyToClipboard());
    tree->SetMultiSelect(msNone);
    // With no current row, insert mode also adds a top-level row at the end, here index 5. The two
    // copied rows come back as one item, and the line feeds held by the desktop are read as CR LF
    // again.
    tree->SetCurrent(nullptr);
    ASSERT_TRUE(tree->PasteFromClipboard());
    EXPECT_EQ(tree->Items(5)->Content().ToString(), QStringLiteral("r0\r\nr1\r\n"));
}

TEST_F(NodeClipboardTest, ShortcutsOnKeyDownMessage)
{
    AddRows();
    tree->SetCurrent(tree->Items(2));
    // The odd keys guard against mixing up letters and key codes: keypad 3 is 0x60 + 3 = 0x63, the
    // code of a lower-case c, and F7 and F9 share theirs with v and x. None of them may act as a
    // shortcut.
    struct Case {
        WORD key;
        bool ctrl;
        LRESULT result;
        const char *clipboard;
    };
    // With the defaults only Ctrl+C acts; plain C, keypad 3, F7 and F9 do nothing here.
    const Case cases[] = {
        {'C', true, 1, "r2"}, {'V', true, 0, "before"}, {'X', true, 0, "before"},
        {'C', false, 0, "before"}, {WORD(VK_NUMPAD0 + 3), true, 0, "before"}, {VK_F7, true, 0, "before"},
        {VK_F9, true, 0, "before"}, {'c', true, 0, "before"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " ctrl " << c.ctrl);
        // Written again for each case, so a copy made by the previous one cannot pass for the next
        // one's result.
        Clipboard().SetAsText(QStringLiteral("before"));
        EXPECT_EQ(Shortcut(c.key, c.ctrl), c.result);
        EXPECT_EQ(Clipboard().AsText(), QString::fromLatin1(c.clipboard));
        EXPECT_EQ(tree->Count(), 5);
    }

    // A refused copy lets the key go on.
    tree->OnClipboardCopy = [](TControl *, bool &allow) { allow = false; };
    EXPECT_EQ(Shortcut('C'), 0);
    tree->OnClipboardCopy = nullptr;

    tree->ClipboardOptions().SetPaste(true);
    tree->ClipboardOptions().SetCut(true);
    Clipboard().SetAsText(QStringLiteral("pasted"));
    EXPECT_EQ(Shortcut('V'), 1);
    EXPECT_EQ(tree->Items(2)->Content().ToString(), QStringLiteral("pasted"));
    // A range of a single row still counts as a range, so the copied text ends with a line break;
    // one of the five rows is then gone.
    SelectRows(0, 0);
    EXPECT_EQ(Shortcut('X'), 1);
    EXPECT_EQ(Clipboard().AsText(), QStringLiteral("r0\r\n"));
    EXPECT_EQ(tree->Count(), 4);
}

TEST_F(NodeClipboardTest, ShortcutsLeftToTheEditorWhileItEdits)
{
    form->Show();
    nodetreetest::Pump();
    TNodeItem *row = tree->AddNode();
    row->SetHeight(24);
    row->Content().Text(QStringLiteral("Nom")).Edit(6, "hello");
    tree->SetCurrent(row);
    tree->ClipboardOptions().SetPaste(true);
    ASSERT_TRUE(tree->BeginEdit(-1, 0, 6, eoNone));
    // The test depends on this: with paste switched on and no active editor, Ctrl+V would
    // overwrite the current row.
    ASSERT_TRUE(tree->EditorActive());

    // A result of 0 leaves the key to the editor. Neither the clipboard nor the row may change
    // through the tree's own copy and paste.
    EXPECT_EQ(Shortcut('C'), 0);
    EXPECT_EQ(Shortcut('V'), 0);
    EXPECT_EQ(Clipboard().AsText(), QStringLiteral("before"));
    EXPECT_EQ(row->Content().ToString(), QStringLiteral("Nom hello"));
    tree->EndEdit(false);
}

TEST_F(NodeClipboardTest, RealKeysReachKeyDownUnlessCopied)
{
    AddRows();
    tree->SetCurrent(tree->Items(1));
    form->Show();
    QWindow *window = FrameWidgetOf(form)->windowHandle();
    // Key events are sent to the form's window, so it has to be on screen and the tree focused
    // before the first click.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    zeltest::Settle();
    tree->SetFocus();
    nodetreetest::Pump();
    std::vector<WORD> keys;
    tree->OnKeyDown = [&](TControl *, WORD &key, TShiftState) { keys.push_back(key); };

    QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard().AsText(), QStringLiteral("r1"));
    QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
    // The letters are counted instead of comparing the whole list, so other recorded keys, such as
    // Ctrl itself, do not matter. C was used up by the copy; V reaches the handler once because
    // pasting is off by default.
    EXPECT_EQ(std::count(keys.begin(), keys.end(), WORD('C')), 0);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), WORD('V')), 1);
    EXPECT_EQ(tree->Count(), 5);
}

} // namespace
