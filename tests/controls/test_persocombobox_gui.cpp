/*
 * Drives a combo box through messages and setters and checks its starting look, its completion of
 * typed text, its keyboard list and its painting. The tests get a box with a given style and items
 * from one helper, send it characters and keys, then read back text, index and selection. Two
 * global settings are swapped on the way, the tick source and the screen's resolution provider;
 * both must be put back before the objects behind them go. Tests that loop over rows delete their
 * box at the end of a pass.
 */
#include "controls/VivuRivizo.ComboBox.h"
#include "tests/controls/controls_support.h"

#include <gtest/gtest.h>

using namespace vcl;
using namespace controlstest;

namespace {

class PersoComboTest : public FormFixture {
protected:
    void TearDown() override
    {
        // The tick source reads a member of this fixture, so it is removed here, which also
        // happens when an ASSERT has cut the test short.
        SetTickCountSource(nullptr);
        FormFixture::TearDown();
    }
    TPersoComboBox *Combo(TComboBoxStyle style, std::initializer_list<const char *> items)
    {
        auto *c = Place<TPersoComboBox>(10, 10, 150, 23);
        c->SetStyle(style);
        for (const char *item : items)
            c->Items()->Add(QString::fromUtf8(item));
        return c;
    }
    // A character as the keyboard delivers it: WM_CHAR through the key pipeline.
    static void Type(TPersoComboBox *c, QChar ch) { c->Perform(WM_CHAR, ch.unicode(), 0); }
    DWORD now = 0;
};

TEST_F(PersoComboTest, ANewBoxHasTheHouseLook)
{
    auto *c = Combo(csDropDown, {});
    EXPECT_EQ(c->Height(), 23);
    EXPECT_EQ(c->Button().Width, 17);
    EXPECT_EQ(c->ButtonRect().Width(), 17);
    EXPECT_EQ(c->BorderColor(), TColor(14277081));
    EXPECT_EQ(c->BorderHotColor(), TColor(14277081));
    EXPECT_EQ(c->SelectionColor(), TColor(13606400));
    EXPECT_EQ(c->SelectionTextColor(), clWhite);
    EXPECT_EQ(c->Button().ColorHotTo, TColor(12508924));
    EXPECT_EQ(c->AppearanceStyle(), esCustom);
    EXPECT_TRUE(c->AutoComplete());
    EXPECT_TRUE(c->AutoCompleteCaseSensitive());
    EXPECT_FALSE(c->DisplayRecentSelection());
    EXPECT_TRUE(c->ControlStyle().testFlag(csFixedHeight));
    // the edit field stops at the 17-pixel button
    ASSERT_NE(c->EditField(), nullptr);
    EXPECT_LE(c->EditField()->Left() + c->EditField()->Width(), c->ButtonRect().Left);
}

TEST_F(PersoComboTest, TypingCompletesWithTheFirstItemTheTextBegins)
{
    struct Row {
        bool caseSensitive;
        const char *typed;
        const char *text;
        int index;
    };
    // With case respected, `p` passes over Paris at 0 and takes paris at 1; without it the first
    // item wins. Nothing begins with `x`, so the text stays and the index is -1.
    const Row rows[] = {
        {true, "p", "paris", 1},
        {false, "p", "Paris", 0},
        {true, "P", "Paris", 0},
        {true, "pa", "paris", 1},
        {true, "x", "x", -1},
    };
    for (const Row &r : rows) {
        auto *c = Combo(csDropDown, {"Paris", "paris", "Lyon"});
        c->SetAutoCompleteCaseSensitive(r.caseSensitive);
        int clicks = 0;
        c->OnClick = [&](TControl *) { ++clicks; };
        for (QChar ch : QString::fromUtf8(r.typed))
            Type(c, ch);
        EXPECT_EQ(c->Text(), QString::fromUtf8(r.text)) << r.typed << " " << r.caseSensitive;
        EXPECT_EQ(c->ItemIndex(), r.index) << r.typed;
        // One click for `pa` although two characters were typed: the second one leaves the same
        // item chosen, so it is not reported again.
        EXPECT_EQ(clicks, r.index >= 0 ? 1 : 0) << r.typed;
        if (r.index >= 0) {
            // the caret after what was typed, the rest selected
            const int typed = int(qstrlen(r.typed));
            // For `p` completed to `paris` the caret stands at 1 with 4 characters selected, so
            // the next character typed replaces the suggested rest.
            EXPECT_EQ(c->EditField()->SelStart(), typed);
            EXPECT_EQ(c->EditField()->SelLength(), c->Text().size() - typed);
        }
        delete c;
    }
}

TEST_F(PersoComboTest, ListStylesForgetTheTypedTextAfterHalfASecond)
{
    SetTickCountSource([this] { return now; });
    struct Row {
        DWORD pause;
        const char *item;
    };
    // After 499 ms the search is still `Po` and finds Poitiers. At 500 the `P` is forgotten, and
    // `o` alone begins no item, so Paris stays.
    const Row rows[] = {{100, "Poitiers"}, {499, "Poitiers"}, {500, "Paris"}, {600, "Paris"}};
    for (const Row &r : rows) {
        auto *c = Combo(csDropDownList, {"Lyon", "Paris", "Poitiers"});
        now = 10000;
        Type(c, u'P');
        EXPECT_EQ(c->Text(), QStringLiteral("Paris"));
        EXPECT_EQ(c->Filter(), QStringLiteral("P"));
        now += r.pause;
        Type(c, u'o');
        EXPECT_EQ(c->Text(), QString::fromUtf8(r.item)) << r.pause;
        delete c;
    }
    // a search that starts again from nothing at once after the clock wrapped
    auto *c = Combo(csDropDownList, {"Lyon", "Paris"});
    // The clock goes over its upper end here: 0x10 minus 0xFFFFFF00 in 32 bits is 0x110, or 272,
    // which is below the 500 limit. `Pl` begins no item, so Paris stays.
    now = 0xFFFFFF00u;
    Type(c, u'P');
    now = 0x10; // 272 ms later
    Type(c, u'l');
    EXPECT_EQ(c->Text(), QStringLiteral("Paris"));
}

TEST_F(PersoComboTest, SelectItemClearsOnEmptyTextAndLeavesAReadOnlyBoxAlone)
{
    auto *c = Combo(csDropDownList, {"Lyon", "Paris"});
    EXPECT_TRUE(c->SelectItem(QStringLiteral("Pa")));
    EXPECT_EQ(c->ItemIndex(), 1);
    int changes = 0;
    c->OnChange = [&](TControl *) { ++changes; };
    // False means that no item is selected, not that nothing happened: the choice is dropped and
    // OnChange fires once.
    EXPECT_FALSE(c->SelectItem(QString()));
    EXPECT_EQ(c->ItemIndex(), -1);
    EXPECT_EQ(changes, 1);
    c->SetReadOnly(true);
    EXPECT_FALSE(c->SelectItem(QStringLiteral("Ly")));
    EXPECT_EQ(c->ItemIndex(), -1);

    c->SetReadOnly(false);
    c->SetItemIndex(0);
    c->Clear();
    EXPECT_EQ(c->Items()->Count(), 0);
    EXPECT_TRUE(c->Text().isEmpty());
}

TEST_F(PersoComboTest, TheListDropsDownAndTheKeysChooseInIt)
{
    auto *c = Combo(csDropDownList, {"Bordeaux", "Lyon", "Paris"});
    ShowForm();
    c->SetFocus();
    Pump();
    c->Perform(WM_KEYDOWN, VK_F4);
    ASSERT_TRUE(c->DroppedDown());
    EXPECT_EQ(c->ListWindow()->Items()->Count(), 3);
    // With nothing chosen at first, the two Downs go to index 0 and then 1; Enter takes that item
    // and closes the list.
    c->Perform(WM_KEYDOWN, VK_DOWN);
    c->Perform(WM_KEYDOWN, VK_DOWN);
    c->Perform(WM_KEYDOWN, VK_RETURN);
    EXPECT_FALSE(c->DroppedDown());
    EXPECT_EQ(c->ItemIndex(), 1);
    EXPECT_EQ(c->Text(), QStringLiteral("Lyon"));
    // a letter while closed goes to completion; Tab closes an open list
    Type(c, u'P');
    EXPECT_EQ(c->Text(), QStringLiteral("Paris"));
    c->SetDroppedDown(true);
    Type(c, QChar(9));
    EXPECT_FALSE(c->DroppedDown());
}

TEST_F(PersoComboTest, GlyphFollowsTheMonitorsResolution)
{
    struct Row {
        int dpi, size;
    };
    // Rows stand on both sides of the steps: 10 pixels up to 110 dpi, 12 from 120 to 143, 15 from
    // 144.
    for (const Row r : {Row{96, 10}, Row{110, 10}, Row{120, 12}, Row{143, 12}, Row{144, 15}, Row{192, 15}}) {
        zeltest::FixedDpi dpi(r.dpi);
        Screen().SetDpiProvider(&dpi);
        auto *c = Combo(csDropDown, {});
        c->ChargerGlyph();
        EXPECT_EQ(c->Button().Glyph.Width(), r.size) << r.dpi;
        EXPECT_EQ(c->Button().GlyphHot.Width(), r.size);
        EXPECT_EQ(c->Button().GlyphDown.Height(), r.size);
        // 32 bits with alpha: the corners are clear, the chevron is ink
        const QImage g = c->Button().Glyph.Image();
        EXPECT_EQ(qAlpha(g.pixel(0, 0)), 0);
        EXPECT_GT(qAlpha(g.pixel(r.size / 2, int(r.size * 0.66))), 128);
        // The provider is a local of this pass, so the screen must let go of it before the closing
        // brace.
        Screen().SetDpiProvider(nullptr);
        delete c;
    }
}

TEST_F(PersoComboTest, RescaleRaisesTheHeightToTheFontAndPaintsTheButtonInHouseColours)
{
    auto *c = Combo(csDropDownList, {"Lyon"});
    c->Font().SetName(QStringLiteral("DejaVu Sans"));
    c->Font().SetHeight(-24);
    c->ChangeScale(120, 96, true);
    TBitmap measure(4, 4);
    measure.Canvas().SetFont(c->Font());
    TTextMetric tm;
    GetTextMetricsW(measure.Canvas().Handle(), &tm);
    EXPECT_GE(c->Height(), tm.tmHeight + 8);

    c->SetHeight(23);
    c->ChargerGlyph();
    TBitmap shot(c->Width(), c->Height());
    c->PaintOn(shot.Canvas());
    const QImage img = shot.Image().convertToFormat(QImage::Format_RGB32);
    // the frame in the border colour, the button's top row white (its gradient's start)
    EXPECT_TRUE(Near(img.pixel(0, 10), Px(TColor(14277081))));
    const TRect b = c->ButtonRect();
    EXPECT_TRUE(Near(img.pixel(b.Left + 1, b.Top), qRgb(255, 255, 255), 3));
    // the chevron's ink in the middle of the button, its clear corners showing the button
    const QRgb face = img.pixel(b.Left + 1, b.Top + 2);
    EXPECT_FALSE(InkBox(img, face, QRect(b.Left + 3, 6, b.Width() - 6, 11)).isEmpty());
    const TBitmap &glyph = c->Button().Glyph;
    // The glyph sits centred: with a button width of 17 and a glyph of 10 it starts (17 - 10) / 2
    // = 3 pixels in. Its corner is compared with the neighbour in the same row because the face is
    // a gradient that changes from row to row.
    const int gx = b.Left + (b.Width() - glyph.Width()) / 2, gy = b.Top + (b.Height() - glyph.Height()) / 2;
    EXPECT_TRUE(Near(img.pixel(gx, gy), img.pixel(gx - 1, gy), 6)) << std::hex << img.pixel(gx, gy);
}

} // namespace
