/*
 * Tests a button painted from an appearance: colours for the normal, hot, down and disabled
 * states, plus margins, a glyph and a caption. SetLook fills the appearance from a table, a style
 * object can write its own table into a button, and a linked styler's appearance replaces the
 * button's own while the link lasts. The paint tests set the state with mouse and hover messages,
 * take a screenshot and compare pixels with the colours read from the appearance. Where two
 * resolutions are covered, the same buttons are checked at 96 DPI first and then scaled to 144, so
 * the order of the passes matters.
 */
#include "platform/rtl/Exceptions.h"
#include "controls/Didar.ZELButton.h"
#include "controls/Didar.ZELStyleManager.h"
#include "controls/GlobalPolicesPrivees.h"
#include "platform/vcl/WidgetBackend.h"
#include "tests/controls/button_looks.h"
#include "tests/controls/controls_support.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace vcl;
using namespace controlstest;

namespace {

// A square glyph in the list's default ink, which the button recolours.
const QString kSquare = QStringLiteral(
    "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'><rect width='16' height='16' fill='#212121'/></svg>");

class ZELButtonTest : public FormFixture {
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        // TColor keeps red in its low byte, so 0x00C0FF is red 255, green 192, blue 0.
        form->SetColor(TColor(0x00C0FF)); // orange, unlike any look's colour
    }
    TZELButton *Button(int left, int top, int width = 100, int height = 32)
    {
        auto *b = Place<TZELButton>(left, top, width, height);
        // A fixed font keeps caption widths independent of the machine's default.
        b->Font().SetName(QStringLiteral("DejaVu Sans"));
        return b;
    }
    TSvgImageList *Glyphs()
    {
        // The form owns the list and frees it at the end, unless a test deletes it earlier.
        auto *list = new TSvgImageList(form);
        list->SetSize(16, 16);
        list->Add(kSquare, QStringLiteral("carre"));
        return list;
    }
    // The state by the base button's own messages.
    static void Press(TZELButton *b) { b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)); }
    // Ends the press begun by Press, at the same point inside the button.
    static void Release(TZELButton *b) { b->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5)); }
    // Hovering is simulated by the enter and leave messages, so the real pointer plays no part.
    static void Hover(TZELButton *b, bool in) { b->Perform(in ? CM_MOUSEENTER : CM_MOUSELEAVE); }
};

// clNone as a fill means nothing is painted, so the parent's colour is what the screenshot shows.
QRgb Expected(TColor fill, TColor background) { return Px(fill == clNone ? background : fill); }

} // namespace

TEST_F(ZELButtonTest, EveryLookMatchesTheDefaultStylesButWhereItDiffersOnPurpose)
{
    // two tables written apart: the button's own and the style manager's
    TZELDefaultButtonStyle style;
    for (TZELButtonLook look : kLooks) {
        TZELButtonAppearance a(nullptr);
        // Setting the look an appearance already has does nothing at run time, and a new one
        // starts at blPrimary. Going through another look first makes sure the table is really
        // written.
        a.SetLook(look == blPrimary ? blSecondary : blPrimary);
        a.SetLook(look);
        const TZELDefaultAppearanceStyle *s = style.GetAppearance(look);
        ASSERT_NE(s, nullptr);
        // The order matters to the loop below: four border colours, four fills, four caption
        // colours, four picture colours. Index 4 is therefore the normal fill.
        const std::pair<TColor, TColor> colours[] = {
            {a.BorderColor(), s->BorderColor()}, {a.BorderColorHot(), s->BorderColorHot()},
            {a.BorderColorDown(), s->BorderColorDown()}, {a.BorderColorDisable(), s->BorderColorDisable()},
            {a.Color(), s->Color()}, {a.ColorHot(), s->ColorHot()}, {a.ColorDown(), s->ColorDown()},
            {a.ColorDisable(), s->ColorDisable()}, {a.CaptionColor(), s->CaptionColor()},
            {a.CaptionColorHot(), s->CaptionColorHot()}, {a.CaptionColorDown(), s->CaptionColorDown()},
            {a.CaptionColorDisable(), s->CaptionColorDisable()}, {a.PictureColor(), s->PictureColor()},
            {a.PictureColorHot(), s->PictureColorHot()}, {a.PictureColorDown(), s->PictureColorDown()},
            {a.PictureColorDisable(), s->PictureColorDisable()}};
        for (std::size_t i = 0; i < std::size(colours); ++i) {
            if (look == blGhostAlert && i == 4) {
                // the button's ghost alert has no normal fill; the style's is white
                EXPECT_EQ(colours[i].first, clNone);
                EXPECT_EQ(colours[i].second, clWhite);
                continue;
            }
            EXPECT_EQ(colours[i].first, colours[i].second) << LookName(look) << " colour " << i;
        }
        EXPECT_EQ(a.BorderType(), s->BorderType()) << LookName(look);
        EXPECT_EQ(a.CaptionMargin(), s->CaptionMargin()) << LookName(look);
        EXPECT_EQ(a.CaptionPictureMargin(), s->CaptionPictureMargin()) << LookName(look);
        EXPECT_EQ(a.RoundRadius(), s->RoundRadius()) << LookName(look);
        // The toolbar's picture margin and, on the next line, the outlined primary's notification
        // colour are the other two places where the tables are meant to differ.
        EXPECT_EQ(a.PictureMargin(), look == blToolBar ? 4 : s->PictureMargin()) << LookName(look);
        EXPECT_EQ(a.NotificationColor(), look == blOutlinedPrimary ? TColor(2437337) : s->NotificationColor())
            << LookName(look);
        EXPECT_EQ(a.Opacity(), 100);
        EXPECT_TRUE(a.Transparent());
    }
}

TEST_F(ZELButtonTest, SettingALookAgainKeepsColoursExceptInDesignMode)
{
    auto *b = Button(0, 0);
    TZELButtonAppearance &a = b->Appearance();
    int changes = 0;
    a.OnChange = [&](TZELButtonAppearance *) { ++changes; };
    a.SetColor(clRed);
    EXPECT_EQ(changes, 1);
    a.SetLook(blPrimary);
    EXPECT_EQ(a.Color(), clRed) << "the same look at run time";
    EXPECT_EQ(changes, 1);
    a.SetLook(blCustom);
    EXPECT_EQ(a.Color(), clRed) << "blCustom changes nothing";
    EXPECT_EQ(changes, 2) << "but notifies";
    EXPECT_EQ(a.Look(), blCustom);
    // Design mode changes the rule for the same look: instead of being ignored it is written
    // again, so the red set below gives way to the look's own colour.
    b->SetDesigning(true);
    a.SetLook(blCustom);
    a.SetLook(blPrimary);
    a.SetColor(clRed);
    a.SetLook(blPrimary);
    EXPECT_EQ(a.Color(), ColorBrandPrimary500) << "designing: the look resets";
    // setters: clamped opacity, upper case stored silently
    changes = 0;
    // 250 is held to 100, the value already there, so no change is reported.
    a.SetOpacity(250);
    EXPECT_EQ(a.Opacity(), 100);
    EXPECT_EQ(changes, 0);
    a.SetOpacity(-1);
    EXPECT_EQ(a.Opacity(), 0);
    a.SetCaptionUpperCase(true);
    // The one change counted comes from the opacity going to 0; the upper case setting adds none.
    EXPECT_EQ(changes, 1);
}

TEST_F(ZELButtonTest, AssignCopiesFromBothAppearancesAndRefusesOthers)
{
    TZELButtonAppearance target(nullptr);
    // These two values are set on the target first, to show that Assign leaves them alone.
    target.SetNotificationColor(clLime);
    target.SetHideCaption(true);
    TZELButtonAppearance source(nullptr);
    source.SetLook(blAlert);
    source.SetImageIndex(3);
    int changes = 0;
    target.OnChange = [&](TZELButtonAppearance *) { ++changes; };
    target.Assign(&source);
    // Many properties are copied, but the listener hears of it once.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(target.Look(), blAlert);
    EXPECT_EQ(target.Color(), clWhite);
    EXPECT_EQ(target.ImageIndex(), 3);
    EXPECT_EQ(target.NotificationColor(), clLime) << "kept";
    EXPECT_TRUE(target.HideCaption()) << "kept";

    // A different class with its own set of properties; Assign copies those that have a
    // counterpart in the target.
    TPersoButtonAppearance older(nullptr);
    older.SetOpacity(40);
    older.SetCaptionMargin(9);
    older.SetPictureColorDown(clYellow);
    // Fuchsia must not turn up as the target's plain picture colour, which is checked below.
    older.SetPictureLeftColor(clFuchsia);
    target.Assign(&older);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(target.Opacity(), 40);
    EXPECT_EQ(target.CaptionMargin(), 9);
    EXPECT_EQ(target.BorderColor(), TColor(15263976));
    EXPECT_EQ(target.PictureColorDown(), clYellow);
    EXPECT_EQ(target.PictureColor(), TColor(2437337)) << "the older appearance has no plain picture colour";
    EXPECT_EQ(target.ColorDisable(), ColorBrandGrey100) << "nor a disabled fill";

    TFont font;
    // An object of an unrelated class raises a conversion error before anything is written or
    // notified.
    EXPECT_THROW(target.Assign(&font), rtl::EConvertError);
    EXPECT_EQ(target.Opacity(), 40) << "unchanged";
    EXPECT_EQ(changes, 2);
}

TEST_F(ZELButtonTest, EachLookPaintsItsStatesAt96And144Dpi)
{
    const TColor background = form->Color();
    std::vector<TZELButton *> buttons;
    int left = 0;
    for (TZELButtonLook look : kLooks) {
        // Four buttons fit in a row of 300, 75 apart, with rows 40 apart: the fifth has left = 300
        // and lands at (0, 40).
        auto *b = Button(left % 300, 40 * (left / 300), 70, 32);
        // Passing through blCustom makes the next call a real change, even for the look a new
        // button starts with.
        b->Appearance().SetLook(blCustom);
        b->Appearance().SetLook(look);
        buttons.push_back(b);
        left += 75;
    }
    // The form is made tall enough for the last row, since the screenshot has to contain the
    // buttons that are read.
    form->SetBounds(0, 0, 300, 40 * (left / 300 + 1));
    for (int dpi : {96, 144}) {
        if (dpi == 144)
            ScaleTo144();
        for (const char *state : {"up", "hot", "down", "disabled"}) {
            for (TZELButton *b : buttons) {
                const QString s = QString::fromLatin1(state);
                // Enabled and hover are set afresh in each state, so nothing carries over from the
                // state before.
                b->SetEnabled(s != QLatin1String("disabled"));
                Hover(b, s == QLatin1String("hot"));
                if (s == QLatin1String("down"))
                    Press(b);
            }
            // One screenshot serves all the buttons, which are in the same state by now.
            const QImage shot = Shot();
            for (TZELButton *b : buttons) {
                const TZELButtonAppearance &a = b->Appearance();
                const QString s = QString::fromLatin1(state);
                TColor fill = a.Color(), border = a.BorderColor();
                if (s == QLatin1String("hot"))
                    fill = a.ColorHot(), border = a.BorderColorHot();
                else if (s == QLatin1String("down"))
                    fill = a.ColorDown(), border = a.BorderColorDown();
                else if (s == QLatin1String("disabled"))
                    fill = a.ColorDisable(), border = a.BorderColorDisable();
                const int x = b->Left(), y = b->Top(), w = b->Width(), h = b->Height();
                EXPECT_EQ(w, dpi == 96 ? 70 : 105);
                // No caption or glyph was set, so the centre shows the plain fill.
                const QRgb centre = shot.pixel(x + w / 2, y + h / 2);
                EXPECT_TRUE(Near(centre, Expected(fill, background), 1))
                    << dpi << " " << LookName(a.Look()) << " " << state << " centre " << std::hex << centre;
                // the fill's anti-aliased left edge covers half of column 0 and all of column 1;
                // a border pulls column 0 towards its colour
                const QRgb inner = shot.pixel(x + 1, y + h / 2), edge = shot.pixel(x, y + h / 2);
                // A border colour of clNone counts as no border, even when the border type is
                // btSimple.
                const bool bordered = a.BorderType() == btSimple && border != clNone;
                if (!bordered || fill == border) {
                    EXPECT_TRUE(Near(inner, Expected(fill, background), 1))
                        << dpi << " " << LookName(a.Look()) << " " << state << " inner " << std::hex << inner;
                }
                const QRgb f = Expected(fill, background), bg = Px(background);
                // Half fill and half background, channel by channel: the colour expected in column
                // 0 when the edge is smoothed and has no border.
                const QRgb halfFill = qRgb((qRed(f) + qRed(bg)) / 2, (qGreen(f) + qGreen(bg)) / 2,
                                           (qBlue(f) + qBlue(bg)) / 2);
                // The sum of the three channel differences; it serves to compare which of two
                // colours is nearer.
                auto distance = [](QRgb p, QRgb q) {
                    return std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
                };
                if (!bordered) {
                    // square looks are drawn by GDI, which covers column 0 whole
                    EXPECT_TRUE(Near(edge, a.RoundRadius() == 0 ? f : halfFill, 3))
                        << dpi << " " << LookName(a.Look()) << " " << state << " edge " << std::hex << edge;
                } else if (Px(border) != f) {
                    // The exact mix at a smoothed border is not fixed here. It is enough that the
                    // edge lies closer to the border colour than a plain half fill would.
                    EXPECT_LT(distance(edge, Px(border)), distance(halfFill, Px(border)))
                        << dpi << " " << LookName(a.Look()) << " " << state << " bordered edge " << std::hex << edge;
                }
                // the corners are rounded away, except for the square looks
                const QRgb corner = shot.pixel(x, y);
                if (a.RoundRadius() > 0 && fill != clNone) {
                    EXPECT_FALSE(Near(corner, Px(fill), 8)) << LookName(a.Look()) << " corner";
                }
            }
            // Pressed buttons stay down for the screenshot and are let go here, so that the next
            // state starts clean.
            for (TZELButton *b : buttons)
                if (QLatin1String(state) == "down")
                    Release(b);
        }
    }
}

TEST_F(ZELButtonTest, OpacityLetsTheParentShowButTheCaptionAndGlyphStayWhole)
{
    auto *b = Button(10, 10, 120, 32);
    b->SetImages(Glyphs());
    b->Appearance().SetImageIndex(0);
    // Black caption and glyph differ from both fill and parent, so any fading of them would show.
    b->Appearance().SetCaptionColor(clBlack);
    b->Appearance().SetPictureColor(clBlack);
    b->SetCaption(QStringLiteral("IIIIII"));
    // At 50 the opacity counts twice: 255 * 0.5 * 0.5 is 63.75, cut to 63.
    struct Row {
        int opacity;
        int alpha; // of Primary500 over the form
    } rows[] = {{100, 255}, {50, 63}, {0, 0}};
    for (const Row &r : rows) {
        b->Appearance().SetOpacity(r.opacity);
        const QImage shot = Shot();
        const QRgb fill = Px(ColorBrandPrimary500), under = Px(form->Color());
        // Ordinary blending of fill over parent; adding 127 before the division rounds to the
        // nearest value. Alpha 255 returns the fill and alpha 0 the parent.
        auto mix = [&](int f, int u) { return (f * r.alpha + u * (255 - r.alpha) + 127) / 255; };
        const QRgb expected = qRgb(mix(qRed(fill), qRed(under)), mix(qGreen(fill), qGreen(under)),
                                   mix(qBlue(fill), qBlue(under)));
        // the GDI+ fill takes Opacity once, the blend back once more: about Opacity squared
        EXPECT_TRUE(Near(shot.pixel(125, 14), expected, 2)) << r.opacity << " " << std::hex << shot.pixel(125, 14);
        // The centre of the 16 pixel glyph: the button's left, the picture margin and half the
        // glyph across; the button's top and half its height of 32 down.
        const int gx = 10 + b->Appearance().PictureMargin() + 8, gy = 10 + 16;
        EXPECT_EQ(shot.pixel(gx, gy), qRgb(0, 0, 0)) << r.opacity << " glyph at full strength";
    }
}

TEST_F(ZELButtonTest, TheGlyphTakesTheStateColourAndTheDotSitsOnItsCorner)
{
    auto *b = Button(10, 10, 120, 32);
    TSvgImageList *list = Glyphs();
    b->SetImages(list);
    TZELButtonAppearance &a = b->Appearance();
    a.SetLook(blOutlinedIcon);
    b->SetActiverNotification(true);
    for (int dpi : {96, 144}) {
        if (dpi == 144)
            ScaleTo144();
        // The glyph grows from 16 to 24 with the scale, as the margin does from 10 to 15.
        const int g = dpi == 96 ? 16 : 24;
        const int pm = a.PictureMargin();
        EXPECT_EQ(pm, dpi == 96 ? 10 : 15);
        struct Row {
            // With a caption the glyph starts at the picture margin. Without one it is centred:
            // (120 - 16) / 2 = 52 at 96 DPI and (180 - 24) / 2 = 78 at 144.
            const char *caption;
            int glyphLeft; // relative to the button
        } rows[] = {{"Annuler", pm}, {"", (b->Width() - g) / 2}};
        for (const Row &r : rows) {
            b->SetCaption(QString::fromLatin1(r.caption));
            Hover(b, false);
            QImage shot = Shot();
            const int gx = b->Left() + r.glyphLeft, gy = b->Top() + (b->Height() - g) / 2;
            // The bottom left of the glyph is read, well away from the dot in the top right
            // corner.
            EXPECT_EQ(shot.pixel(gx + 2, gy + g - 3), Px(a.PictureColor())) << dpi << r.caption;
            EXPECT_TRUE(Near(shot.pixel(gx + g - 3, gy + 2), Px(a.NotificationColor()), 2))
                << dpi << r.caption << " the dot " << std::hex << shot.pixel(gx + g - 3, gy + 2);
            EXPECT_EQ(shot.pixel(gx + 2, gy + 2), Px(a.PictureColor())) << "the dot covers a quarter";
            EXPECT_NE(shot.pixel(gx - 2, gy + 2), Px(a.PictureColor())) << "nothing left of the glyph";
            // The glyph is recoloured for the hot state, so the same point is read again from a
            // new screenshot.
            Hover(b, true);
            shot = Shot();
            EXPECT_EQ(shot.pixel(gx + 2, gy + g - 3), Px(a.PictureColorHot())) << dpi;
            Hover(b, false);
        }
    }
    // no valid glyph: no glyph, no dot, and the caption keeps its margin
    for (int index : {1, -1, 99}) {
        // The list holds a single glyph, so 1 is just past its end, -1 stands for none and 99 is
        // far outside.
        a.SetImageIndex(index);
        b->SetCaption(QString());
        // The search starts 4 pixels inside the button to keep clear of its border; a null box
        // means nothing but fill was found, although the notification is still on.
        EXPECT_TRUE(InkBox(Shot(), Px(a.Color()), QRect(b->Left() + 4, b->Top() + 4, b->Width() - 8,
                                                          b->Height() - 8))
                        .isNull())
            << index;
    }
    // The index is valid again but there is no list; painting has to cope with that. The button is
    // also detached before the list is deleted below.
    b->SetImages(nullptr);
    a.SetImageIndex(0);
    EXPECT_FALSE(Shot().isNull());
    delete list;
}

TEST_F(ZELButtonTest, AdjustWidthSizeFollowsTheFormula)
{
    // The private fonts are loaded before the button is given Calibri, because the check on the
    // width of "Annuler" counts on known letter widths.
    InitialiserPolicesPrivees();
    auto *b = Button(0, 0);
    b->Font().SetName(QStringLiteral("Calibri"));
    TSvgImageList *list = Glyphs();
    TBitmap measure(1, 1);
    auto text = [&](const QString &s) {
        // The font is taken from the button at each call, so the same helper gives the right
        // widths after scaling to 144 DPI.
        measure.Canvas().SetFont(b->Font());
        return measure.Canvas().TextWidth(s);
    };
    // Carlito's advances at 14 px: "Annuler" is about 42 px
    EXPECT_NEAR(text(QStringLiteral("Annuler")), 42, 3);
    TZELButtonAppearance &a = b->Appearance(); // blPrimary: margins 16, 12, 4
    // A caption alone gets 16 on both sides. A glyph alone gets 12 on both sides, 12 + 16 + 12 =
    // 40, and so does a glyph with its caption hidden. Side by side they need 12 + 16 + 4 + text +
    // 16. With the glyph on top, the caption alone decides the width.
    struct Row {
        const char *caption;
        bool glyph;
        TZELPicturePosition position;
        bool upper, hide;
        int expected; // -1: the text's width is added
    } rows[] = {
        {"", false, ppLeft, false, false, 8},
        {"Annuler", false, ppLeft, false, false, 16 + 16},
        {"Annuler", false, ppLeft, true, false, 16 + 16},
        {"", true, ppLeft, false, false, 12 + 16 + 12},
        {"Annuler", true, ppRight, false, false, 12 + 16 + 4 + 16},
        {"Annuler", true, ppTop, false, false, 16 + 16},
        {"Annuler", true, ppLeft, false, true, 12 + 16 + 12},
    };
    for (const Row &r : rows) {
        b->SetCaption(QString::fromLatin1(r.caption));
        // Each pass sets the glyph, position, case and hiding again, so no case depends on the one
        // before.
        b->SetImages(r.glyph ? list : nullptr);
        a.SetPicturePosition(r.position);
        a.SetCaptionUpperCase(r.upper);
        a.SetHideCaption(r.hide);
        b->AdjustWidthSize();
        // Capitals are wider, so the text has to be measured as it is shown and not as it was set.
        const QString shown = r.upper ? QString::fromLatin1(r.caption).toUpper() : QString::fromLatin1(r.caption);
        const int t = *r.caption && !r.hide ? text(shown) : 0;
        EXPECT_EQ(b->Width(), r.expected + t) << r.caption << r.glyph << r.position << r.upper << r.hide;
    }
    // at 144 DPI the glyph grows with the scale factor and the margins by MulDiv
    a.SetHideCaption(false);
    // The last case left the caption hidden; these calls go back to a plain caption beside the
    // glyph.
    a.SetCaptionUpperCase(false);
    a.SetPicturePosition(ppLeft);
    b->SetImages(list);
    b->SetCaption(QStringLiteral("Annuler"));
    b->SetAutoSizeWidth(true);
    ScaleTo144();
    // Each part is scaled by 1.5: 12 becomes 18, the glyph 24, the gap 6 and the caption margin
    // 24. Automatic width was turned on before scaling, so AdjustWidthSize is not called here.
    EXPECT_EQ(b->Width(), 18 + 24 + text(QStringLiteral("Annuler")) + 6 + 24);
    b->SetCaption(QStringLiteral("Valider"));
    EXPECT_EQ(b->Width(), 18 + 24 + text(QStringLiteral("Valider")) + 6 + 24) << "a caption change re-fits";
    delete list;
}

TEST_F(ZELButtonTest, StylerLinksOneButtonAtATimeAndUnlinksWhenItGoes)
{
    auto *first = new TZELButtonStyler(form);
    auto *second = new TZELButtonStyler(form);
    auto *b = Button(0, 0);
    b->SetAutoSizeWidth(true);
    b->SetCaption(QStringLiteral("OK"));
    b->SetStyler(first);
    // Linking to the second styler has to take the button off the first one's list.
    b->SetStyler(second);
    EXPECT_TRUE(first->Buttons().isEmpty());
    EXPECT_EQ(second->Buttons(), QList<TZELButton *>{b});
    // The addresses are compared: a linked button reads the styler's appearance itself, which is
    // why later changes to it take effect at once.
    EXPECT_EQ(&b->CurrentAppearance(), &second->Appearance());
    const int before = b->Width();
    second->Appearance().SetCaptionMargin(30);
    // The margin counts on both sides, so going from 16 to 30 widens the button by 28.
    EXPECT_EQ(b->Width(), before + 2 * (30 - 16)) << "the styler's change re-fits";
    second->Appearance().SetImageIndex(4);
    EXPECT_EQ(b->CurrentImageIndex(), 0) << "the own index wins";
    // -1 on the button means it has no index of its own, which lets the styler's 4 through.
    b->Appearance().SetImageIndex(-1);
    EXPECT_EQ(b->CurrentImageIndex(), 4);
    second->Appearance().SetColor(clRed);
    // Read 3 pixels from the top, above the caption, where the fill is bare.
    EXPECT_EQ(Shot().pixel(b->Width() / 2, 3), Px(clRed)) << "painted with the styler's colours";
    // The button outlives its styler: deleting the styler must clear the link, and the button goes
    // back to its own appearance.
    delete second;
    EXPECT_EQ(b->Styler(), nullptr);
    EXPECT_EQ(&b->CurrentAppearance(), &b->Appearance());
    EXPECT_EQ(Shot().pixel(b->Width() / 2, 3), Px(ColorBrandPrimary500)) << "its own look again";
    b->SetStyler(first);
    // The other direction: a deleted button has to leave the styler's list, or the styler would go
    // on pointing at it.
    delete b;
    EXPECT_TRUE(first->Buttons().isEmpty());
}

TEST_F(ZELButtonTest, TheButtonStyleWritesItsLookIntoAButton)
{
    TZELDefaultButtonStyle style;
    // GetAppearance hands out the style's own entry, so editing it changes what AssignTo writes
    // later.
    style.GetAppearance(blGhost)->SetColorOnly(clRed);
    style.GetAppearance(blGhost)->SetCaptionMargin(21);
    auto *b = Button(0, 0);
    // The button's look decides which entry of the style is written into it.
    b->Appearance().SetLook(blGhost);
    b->Appearance().SetNotificationColor(clLime);
    b->Appearance().SetImageIndex(7);
    style.AssignTo(b);
    EXPECT_EQ(b->Appearance().Color(), clRed);
    EXPECT_EQ(b->Appearance().CaptionMargin(), 21);
    // The button's index of 7 is overwritten by the style's value, unlike its notification colour.
    EXPECT_EQ(b->Appearance().ImageIndex(), 0) << "from PictureIndex";
    EXPECT_EQ(b->Appearance().NotificationColor(), clLime) << "not written";
    auto *custom = Button(0, 40);
    // A blCustom button keeps what was set by hand; assigning a style leaves it untouched.
    custom->Appearance().SetLook(blCustom);
    custom->Appearance().SetColor(clBlue);
    style.AssignTo(custom);
    EXPECT_EQ(custom->Appearance().Color(), clBlue);
    style.AssignTo(form); // another kind: nothing, no error
}

TEST_F(ZELButtonTest, HotCaptionsBoldOrUnderlinedByLook)
{
    auto inkWidth = [&](TZELButtonLook look, bool hot) {
        // A new button is made for each measurement and deleted afterwards, so that the next one
        // at the same place is not drawn over it.
        auto *b = Button(0, 0, 200, 32);
        b->Appearance().SetLook(look);
        // Both states get the same white fill and black caption, so a difference between them can
        // come only from how the text is drawn.
        b->Appearance().SetColor(clWhite);
        b->Appearance().SetColorHot(clWhite);
        b->Appearance().SetCaptionColor(clBlack);
        b->Appearance().SetCaptionColorHot(clBlack);
        b->SetCaption(QStringLiteral("mmmm"));
        Hover(b, hot);
        // The search stays 2 pixels inside the button, so a border is not taken for text.
        const QRect box = InkBox(Shot(), qRgb(255, 255, 255), QRect(2, 2, 196, 28));
        delete b;
        return box;
    };
    const QRect plain = inkWidth(blContentPrimary, false);
    const QRect bold = inkWidth(blContentPrimary, true);
    // Width is compared for bold and the lowest inked line for the underline, because an underline
    // need not make the text wider.
    EXPECT_GT(bold.width(), plain.width()) << "hot content looks are bold";
    const QRect status = inkWidth(blStatusBar, false);
    const QRect underlined = inkWidth(blStatusBar, true);
    EXPECT_GT(underlined.bottom(), status.bottom()) << "a hot status-bar button underlines its caption";
}
