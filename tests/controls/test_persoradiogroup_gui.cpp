// The styled radio group: its items laid out in columns at 96 and 144 DPI, the selection
// kept by clicks, keys and code, its events, the items rebuilt, and the group read from a
// form file.
#include "controls/VivuRivizo.GroupBox.h"
#include "controls/VivuRivizo.h"
#include "platform/vcl/FormReader.h"
#include "richcontrols/Didar.ZELRadioCheckLabel.h"
#include "tests/controls/controls_support.h"

#include <gtest/gtest.h>

using namespace vcl;
using namespace controlstest;

namespace {

class RadioGroupTest : public FormFixture {
protected:
    // The items go in before the handlers are attached, so filling the group leaves nothing in the
    // log. Both events write to the same list, which lets the tests check their order as well as
    // their number. The group's name is the prefix of its buttons' names.
    TPersoRadioGroup *Group(const QStringList &items, int width = 300, int height = 150)
    {
        auto *g = Place<TPersoRadioGroup>(10, 10, width, height);
        g->SetName(QStringLiteral("ParamProxy"));
        g->Items()->AddStrings(items);
        g->OnChangeItemValue = [this](TControl *) { log << QStringLiteral("change"); };
        g->OnClick = [this](TControl *) { log << QStringLiteral("click"); };
        return g;
    }
    void Click(TControl *c, TPoint p = {30, 5})
    {
        c->Perform(WM_LBUTTONDOWN, 0, PointToLParam(p));
        c->Perform(WM_LBUTTONUP, 0, PointToLParam(p));
    }
    void ClickBox(TAdvGraphicCheckLabel *b)
    {
        const TRect box = b->BoxRect();
        Click(b, {box.Left + 2, box.Top + 2});
    }
    // The index of every checked button.
    static QList<int> Checked(TCustomPersoRadioGroup *g)
    {
        // Returns a list instead of a single index, so two buttons checked at once, or none, make
        // a comparison fail even when ItemIndex() looks right.
        QList<int> out;
        for (int i = 0; i < g->ButtonCount(); ++i)
            if (g->GetButtons(i)->Checked())
                out << i;
        return out;
    }
    QStringList log;
};

// The second text is long enough to wrap in the 150-pixel group of
// LongItemsWrapAndSharedRowsWithAutoSize; a shorter one would defeat that test.
const QStringList kProxy{QStringLiteral("Aucun proxy"),
                         QStringLiteral("Détecter automatiquement les réglages (recommandé)"),
                         QStringLiteral("Configurer manuellement :")};

} // namespace

TEST_F(RadioGroupTest, ItemsFillTheColumnsTopDownAtEachDpi)
{
    // Uneven counts matter here: 7 items in 3 columns give columns of 3, 3 and 1, and 3 items in 2
    // columns give 2 and 1.
    struct Row {
        int dpi;
        int columns;
        int items;
    } rows[] = {{96, 1, 3}, {96, 2, 3}, {96, 3, 7}, {144, 2, 3}, {144, 1, 3}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.items << " items, " << row.columns << " columns at " << row.dpi);
        QStringList items;
        for (int i = 0; i < row.items; ++i)
            items << QStringLiteral("Choix %1").arg(i);
        auto *g = Group(items);
        g->SetColumns(row.columns);
        // Read before scaling, as the 96 DPI height that the scaled fonts are compared with.
        const int textHeight = g->GetButtons(0)->StateUnChecked().Font().Height();
        if (row.dpi != 96)
            g->ChangeScale(row.dpi, 96, true);
        // MulDiv rounds halves up, so at 144 DPI these become 23, 3 and 8 instead of 22, 3 and 7.
        const int topZone = MulDiv(15, row.dpi, 96), ident = MulDiv(2, row.dpi, 96),
                  interligne = MulDiv(5, row.dpi, 96);
        EXPECT_EQ(g->TopZone(), topZone);
        // The 16 is a margin of 8 on each side. A 300-pixel group with 2 columns at 96 DPI gives
        // (300 - 2 - 16) / 2 = 141, so the columns start at 10 and 151.
        const int cw = (g->Width() - ident - 16) / row.columns;
        // Division rounded up: 3 items in 2 columns give (3 + 2 - 1) / 2 = 2, so item 2 opens the
        // second column.
        const int perColumn = (row.items + row.columns - 1) / row.columns;
        int y = topZone;
        for (int i = 0; i < row.items; ++i) {
            TAdvGraphicCheckLabel *b = g->GetButtons(i);
            // the item's text grows with the group
            EXPECT_EQ(b->StateUnChecked().Font().Height(), MulDiv(textHeight, row.dpi, 96)) << "item " << i;
            EXPECT_EQ(b->StateChecked().Font().Height(), MulDiv(textHeight, row.dpi, 96)) << "item " << i;
            // A new column starts again at the top zone. Within a column the rows differ in height
            // with their text, so y is summed up and not computed from the index.
            if (i % perColumn == 0)
                y = topZone;
            const int h = b->Height();
            EXPECT_EQ(b->BoundsRect(), Rect(ident + cw * (i / perColumn) + 8, y, ident + cw * (i / perColumn) + 8 + cw, y + h))
                << "item " << i;
            // the row holds the wrapped text and the extra space under it
            b->SetAutoSize(true);
            // Switching the button's own AutoSize on for a moment gives the height its text needs.
            // That changes the button, so h and the bounds are taken before, and y moves on by h.
            const int fitted = b->Height();
            b->SetAutoSize(false);
            EXPECT_EQ(h, fitted + interligne) << "item " << i;
            y += h;
        }
        delete g;
    }
}

TEST_F(RadioGroupTest, LongItemsWrapAndSharedRowsWithAutoSize)
{
    auto *g = Group(kProxy, 150, 200);
    TAdvGraphicCheckLabel *longItem = g->GetButtons(1);
    TAdvGraphicCheckLabel *shortItem = g->GetButtons(0);
    EXPECT_GT(longItem->Height(), shortItem->Height()) << "the long text wraps on several lines";
    // The first part comes to 15, the top zone at 96 DPI. The rest is the height of the three rows
    // in the single column, which already includes the space under each text.
    EXPECT_EQ(g->HeightByItems(), 2 * 15 - 15 + shortItem->Height() + longItem->Height() + g->GetButtons(2)->Height());

    g->SetAutoSize(true);
    // With AutoSize the rows share the height equally, whatever their text: (200 - 15 - 8) / 3 =
    // 59, so they start at 15, 74 and 133 and the last ends at 192, 8 pixels above the bottom.
    const int rh = (200 - 15 - 8) / 3;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(g->GetButtons(i)->BoundsRect(), Rect(2 + 8, 15 + i * rh, 2 + 8 + (150 - 2 - 16), 15 + (i + 1) * rh));
}

TEST_F(RadioGroupTest, ColumnsAndItemIndexAreClamped)
{
    auto *g = Group(kProxy);
    struct {
        int in, out;
    } columns[] = {{0, 1}, {40, 16}, {-3, 1}, {3, 3}, {16, 16}};
    for (auto c : columns) {
        g->SetColumns(c.in);
        EXPECT_EQ(g->Columns(), c.out) << c.in;
    }
    // With three items, 5 falls back to the last index and -7 to -1, which means no selection. The
    // valid index comes last because the check after the loop expects item 1 to be selected.
    struct {
        int in, out;
    } indexes[] = {{5, 2}, {-7, -1}, {1, 1}};
    for (auto i : indexes) {
        g->SetItemIndex(i.in);
        EXPECT_EQ(g->ItemIndex(), i.out) << i.in;
    }
    EXPECT_EQ(Checked(g), QList<int>{1});
    EXPECT_EQ(g->GetButtons(3), nullptr);
    EXPECT_EQ(g->GetButtons(-1), nullptr);
    EXPECT_TRUE(log.isEmpty()) << "code changes raise no event";
}

TEST_F(RadioGroupTest, ClicksAndKeysChooseAnItem)
{
    auto *g = Group(kProxy);
    g->SetItemIndex(0);
    TAdvGraphicCheckLabel *b2 = g->GetButtons(2);

    // The change event comes before the click event, so a click handler already finds the new
    // selection.
    ClickBox(b2);
    EXPECT_EQ(g->ItemIndex(), 2);
    EXPECT_EQ(Checked(g), QList<int>{2});
    EXPECT_EQ(g->ItemCaption(), QStringLiteral("Configurer manuellement :"));
    EXPECT_EQ(log, (QStringList{"change", "click"}));

    // on the text, away from the box, too
    log.clear();
    // Five pixels from the button's right edge, far from the check square on the left.
    Click(g->GetButtons(1), {g->GetButtons(1)->Width() - 5, 5});
    EXPECT_EQ(g->ItemIndex(), 1);
    EXPECT_EQ(log, (QStringList{"change", "click"}));

    // the selected item again: the group's click only
    log.clear();
    ClickBox(g->GetButtons(1));
    EXPECT_EQ(g->ItemIndex(), 1);
    EXPECT_EQ(Checked(g), QList<int>{1});
    EXPECT_EQ(log, QStringList{"click"});

    // space chooses the item that has the keys, the arrows the next and previous one
    log.clear();
    // The key goes straight to the button, so no focus is needed. Item 1 is selected at this
    // point, which makes choosing item 0 a real change with both events.
    g->GetButtons(0)->Perform(WM_CHAR, ' ');
    EXPECT_EQ(g->ItemIndex(), 0);
    EXPECT_EQ(log, (QStringList{"change", "click"}));
    // Each arrow key is sent to the button selected at that moment, as it would be with the focus
    // on it.
    g->GetButtons(0)->Perform(WM_KEYDOWN, VK_DOWN);
    EXPECT_EQ(g->ItemIndex(), 1);
    g->GetButtons(1)->Perform(WM_KEYDOWN, VK_UP);
    EXPECT_EQ(g->ItemIndex(), 0);
    g->GetButtons(0)->Perform(WM_KEYDOWN, VK_UP);
    EXPECT_EQ(g->ItemIndex(), 0) << "nothing before the first";
    EXPECT_EQ(Checked(g), QList<int>{0});
}

TEST_F(RadioGroupTest, ItemListChangesRebuildTheButtons)
{
    auto *g = Group(kProxy);
    g->SetItemIndex(2);
    EXPECT_EQ(g->GetButtons(1)->Name(), QStringLiteral("ParamProxy1"));
    // Index 2 no longer exists after this, so the selection falls back to 1, without raising an
    // event.
    g->Items()->Delete(2);
    EXPECT_EQ(g->ButtonCount(), 2);
    EXPECT_EQ(g->ItemIndex(), 1) << "the selected last item went: the new last one";
    EXPECT_EQ(Checked(g), QList<int>{1});
    EXPECT_TRUE(log.isEmpty());

    g->Items()->SetStrings(0, QStringLiteral("Pas de proxy"));
    EXPECT_EQ(g->GetButtons(0)->StateUnChecked().Text(), QStringLiteral("Pas de proxy"));

    // the newer look: other buttons, same texts and selection
    g->SetNouveauLook2024(true);
    ASSERT_EQ(g->ButtonCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(dynamic_cast<TZELRadioLabel *>(g->GetButtons(i)), nullptr);
        EXPECT_EQ(g->GetButtons(i)->StateChecked().Text(), g->Items()->Strings(i));
    }
    EXPECT_EQ(Checked(g), QList<int>{1});
    EXPECT_TRUE(log.isEmpty()) << "checking the selection again is no click";
    g->SetNouveauLook2024(false);
    EXPECT_EQ(dynamic_cast<TZELRadioLabel *>(g->GetButtons(0)), nullptr);

    // a header style raises the top zone
    g->SetStyleFrame(sgHeaderBottomLine);
    // Equal to the usual 15 plus the 18 pixels of a header at 96 DPI.
    EXPECT_EQ(g->TopZone(), 33);
    EXPECT_EQ(g->GetButtons(0)->Top(), 33);
}

TEST_F(RadioGroupTest, UnnamedGroupGivesUnnamedButtons)
{
    // Placed without the Group helper, which would give it a name. With an empty prefix the
    // buttons would be called "0" and "1", which are not valid component names.
    auto *g = Place<TPersoRadioGroup>(0, 0, 200, 100);
    g->Items()->AddStrings({QStringLiteral("a"), QStringLiteral("b")});
    ASSERT_EQ(g->ButtonCount(), 2);
    EXPECT_TRUE(g->GetButtons(0)->Name().isEmpty());
    EXPECT_TRUE(g->GetButtons(1)->Name().isEmpty());
}

TEST_F(RadioGroupTest, DisablingTheGroupDisablesEveryItem)
{
    auto *g = Group(kProxy);
    g->SetEnabled(false);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(g->GetButtons(i)->Enabled());
    g->SetEnabled(true);
    EXPECT_TRUE(g->GetButtons(1)->Enabled());
}

TEST_F(RadioGroupTest, ReadFromAFormFileWithoutEvents)
{
    delete form;
    form = new TForm();
    int changes = 0, clicks = 0;
    // Links the handler names in the form text to these lambdas, so it must be filled before the
    // text is read.
    TMethodTable methods;
    methods.Add<TNotifyEvent>(QStringLiteral("ProxyClick"), [&](TControl *) { ++clicks; });
    methods.Add<TNotifyEvent>(QStringLiteral("ProxyChange"), [&](TControl *) { ++changes; });
    // ItemIndex stands before the items in the text, so 1 is read while the group is still empty.
    // It has to be kept until the items arrive and not be clamped to -1 on the spot.
    ReadFormText(form,
                 QStringLiteral("object F: TForm\n"
                                "  object ParamProxy: TPersoRadioGroup\n"
                                "    Left = 8\n    Top = 8\n    Width = 400\n    Height = 130\n"
                                "    Caption = 'PARAM\u00c8TRES PROXY'\n"
                                "    StyleFrame = sgHeaderBottomLine\n"
                                "    ItemIndex = 1\n"
                                "    TopZone = 33\n"
                                "    Items.Strings = (\n      'Aucun proxy'\n      'D\u00e9tecter'\n      'Configurer manuellement :')\n"
                                "    OnClick = ProxyClick\n"
                                "    OnChangeItemValue = ProxyChange\n"
                                "  end\n"
                                "end\n"),
                 methods);
    auto *g = FormComponent<TPersoRadioGroup>(form, QStringLiteral("ParamProxy"));
    ASSERT_EQ(g->ButtonCount(), 3);
    EXPECT_EQ(g->ItemIndex(), 1);
    EXPECT_EQ(Checked(g), QList<int>{1});
    EXPECT_EQ(g->GetButtons(2)->Name(), QStringLiteral("ParamProxy2"));
    // The header style and the explicit TopZone of 33 do not add up: the first button is at 33,
    // not lower.
    EXPECT_EQ(g->GetButtons(0)->Top(), 33);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(clicks, 0);
    // Shows that both handlers are really connected, so the zero counts above mean that loading
    // raised no event.
    ClickBox(g->GetButtons(2));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(clicks, 1);
}
