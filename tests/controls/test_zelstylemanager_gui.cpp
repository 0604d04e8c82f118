/*
 * Checks the style objects on their own, without a manager: the values they start with, what
 * Assign copies, when Change fires, and what AssignTo writes into a control. The button looks are
 * read back through GetAppearance and compared with a table that has one row per look. The copy
 * tests change a source, assign it to a fresh target, and then expect new values where the kind
 * copies them and creation values where it does not. AssignTo finds a control's colours by
 * published property name, so the test control has to be published before a style is assigned to
 * it.
 */
#include "controls/Didar.ZELStyleManager.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"

#include <QMetaProperty>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

constexpr TColor W = clWhite, N = clNone;

// Every colour of a look, in the order of the two look tables.
std::array<TColor, 16> Colours(const TZELDefaultAppearanceStyle &a)
{
    // Four groups (background, caption, border, picture) of four states (normal, hot, down,
    // disabled). A position is therefore 4 * group + state: the hot border colour is 4 * 2 + 1 =
    // 9, counting from zero. The table rows below must keep this order.
    return {a.Color(), a.ColorHot(), a.ColorDown(), a.ColorDisable(), a.CaptionColor(), a.CaptionColorHot(),
            a.CaptionColorDown(), a.CaptionColorDisable(), a.BorderColor(), a.BorderColorHot(), a.BorderColorDown(),
            a.BorderColorDisable(), a.PictureColor(), a.PictureColorHot(), a.PictureColorDown(),
            a.PictureColorDisable()};
}

// A control with a published text colour beside the platform's Color.
class TTextColorControl : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    TColor TextColor() const { return fTextColor; }
    void SetTextColor(TColor c) { fTextColor = c; }
    // An int on purpose, whereas TextColor is a TColor: AssignTo has to write a colour into both
    // property types.
    int BorderColor() const { return fBorder; }
    void SetBorderColor(int c) { fBorder = c; }

private:
    TColor fTextColor = clBlack;
    int fBorder = 0;
};

// Must run before a style is assigned to a TTextColorControl, since its colours are found through
// these published names. The static makes later calls harmless repeats.
void PublishTestControl()
{
    static bool done = [] {
        TPublish<TTextColorControl>("TTextColorControl")
            .Property("TextColor", &TTextColorControl::TextColor, &TTextColorControl::SetTextColor)
            .Property("BorderColor", &TTextColorControl::BorderColor, &TTextColorControl::SetBorderColor);
        return true;
    }();
    (void)done;
}

} // namespace

// Compares each look with a full row of expected values. What is the same for all sixteen looks is
// checked in the loop and has no column, so a new look that differs there needs one.
TEST(ButtonLooks, SixteenLooksByTheTables)
{
    const TColor P050 = ColorBrandPrimary050, P400 = ColorBrandPrimary400, P500 = ColorBrandPrimary500,
                 P600 = ColorBrandPrimary600, P700 = ColorBrandPrimary700, P900 = ColorBrandPrimary900,
                 S050 = ColorBrandSecondary050, S100 = ColorBrandSecondary100, S200 = ColorBrandSecondary200,
                 S500 = ColorBrandSecondary500, S700 = ColorBrandSecondary700, S800 = ColorBrandSecondary800,
                 S900 = ColorBrandSecondary900, G100 = ColorBrandGrey100, G600 = ColorBrandGrey600,
                 G700 = ColorBrandGrey700, G900 = ColorBrandGrey900, Pink = TColor(15263231), Red = TColor(2437337),
                 DRed = TColor(923798), Blood = TColor(67401);
    struct Row {
        TZELButtonLook look;
        const char *className;
        std::array<TColor, 16> colours;
        TZELButtonBorderType border;
        int captionMargin, pictureMargin, captionPictureMargin, radius;
        TAlignment alignment;
        TColor notification;
    };
    // Read the sixteen colours in fours. For blPrimary, P500, P700, P900 and G100 are the
    // background states, the next four the caption, then the border and the picture, so the G600
    // in eighth place is the disabled caption.
    const Row rows[] = {
        {blPrimary, "TZELDefaultAppearancePrimary", {P500, P700, P900, G100, W, W, W, G600, W, W, W, N, W, W, W, G600}, btNone, 16, 12, 4, 4, taLeftJustify, N},
        {blSecondary, "TZELDefaultAppearanceSecondary", {S500, S700, S900, G100, W, W, W, G600, W, W, W, N, W, W, W, G600}, btNone, 16, 12, 4, 4, taLeftJustify, N},
        {blOutlinedPrimary, "TZELDefaultAppearanceOutlinedPrimary", {W, P050, P050, G100, P500, P500, P900, G600, P500, P500, P900, N, P500, P500, P900, G600}, btSimple, 16, 12, 4, 4, taLeftJustify, N},
        {blOutlinedSecondary, "TZELDefaultAppearanceOutlinedSecondary", {W, S100, S100, G100, S500, S500, S900, G600, S500, S500, S900, N, S500, S500, S900, G600}, btSimple, 16, 12, 4, 4, taLeftJustify, N},
        {blGhost, "TZELDefaultAppearanceGhost", {N, P050, P050, N, P500, P600, P900, G600, N, N, N, N, P500, P600, P900, G600}, btNone, 16, 12, 4, 4, taLeftJustify, N},
        {blGhostSecondary, "TZELDefaultAppearanceGhostSecondary", {N, S050, S200, N, S500, S800, S900, G600, N, N, N, N, S500, S800, S900, G600}, btNone, 16, 12, 4, 4, taLeftJustify, N},
        {blUnderlined, "TZELDefaultAppearanceUnderlined", {N, N, N, N, P500, P700, P900, G600, N, N, N, N, P500, P700, P900, G600}, btNone, 12, 12, 4, 4, taLeftJustify, N},
        {blAlert, "TZELDefaultAppearanceAlert", {W, Pink, Pink, G100, Red, Red, DRed, G600, Red, Red, Blood, N, Red, Red, DRed, G600}, btSimple, 16, 12, 4, 4, taLeftJustify, N},
        {blGhostAlert, "TZELDefaultAppearanceGhostAlert", {W, Pink, Pink, G100, Red, Red, DRed, G600, N, N, N, N, Red, Red, DRed, G600}, btSimple, 16, 12, 4, 4, taLeftJustify, N},
        {blOutlinedIcon, "TZELDefaultAppearanceOutlinedIcon", {W, P050, P050, G100, P500, P500, P900, G600, P500, P500, P900, N, P500, P500, P900, G600}, btSimple, 16, 10, 4, 4, taLeftJustify, Red},
        {blMinimalIcon, "TZELDefaultAppearanceMinimalIcon", {N, P050, P050, N, G900, P500, P900, G600, N, N, N, N, G900, P500, P900, G600}, btNone, 16, 10, 4, 4, taLeftJustify, N},
        {blNavigation, "TZELDefaultAppearanceNavigation", {P500, P700, P400, W, W, W, W, W, N, N, N, N, W, W, W, W}, btNone, 0, 12, 0, 4, taCenter, N},
        {blStatusBar, "TZELDefaultAppearanceStatusBar", {G900, G900, G900, G900, W, W, W, W, G900, G900, G900, G900, W, W, W, W}, btNone, 12, 12, 4, 0, taLeftJustify, N},
        {blToolBar, "TZELDefaultAppearanceToolBar", {N, N, S050, G100, G900, G900, G900, G700, N, S700, S700, N, G900, G900, G900, G900}, btSimple, 12, 12, 4, 4, taLeftJustify, N},
        {blContentPrimary, "TZELDefaultAppearanceContentPrimary", {N, P050, P050, N, P500, P600, P900, G600, N, N, N, N, P500, P600, P900, G600}, btNone, 16, 12, 4, 0, taLeftJustify, N},
        {blContentSecondary, "TZELDefaultAppearanceContentSecondary", {N, S050, S200, N, S500, S800, S900, G600, N, N, N, N, S500, S800, S900, G600}, btNone, 16, 12, 4, 0, taLeftJustify, N},
    };
    // One untouched style object supplies all the rows, so what is compared are creation values.
    TZELDefaultButtonStyle button;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.className);
        const TZELDefaultAppearanceStyle *a = button.GetAppearance(r.look);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->ClassName(), r.className);
        // The arrays are compared as a whole. The trace above names the look, and the position in
        // the array tells which colour is wrong.
        EXPECT_EQ(Colours(*a), r.colours);
        EXPECT_EQ(a->BorderType(), r.border);
        EXPECT_EQ(a->CaptionMargin(), r.captionMargin);
        EXPECT_EQ(a->PictureMargin(), r.pictureMargin);
        EXPECT_EQ(a->CaptionPictureMargin(), r.captionPictureMargin);
        EXPECT_EQ(a->RoundRadius(), r.radius);
        EXPECT_EQ(a->CaptionAlignment(), r.alignment);
        EXPECT_EQ(a->NotificationColor(), r.notification);
        EXPECT_TRUE(a->Transparent());
        EXPECT_EQ(a->Opacity(), 100);
        EXPECT_FALSE(a->CaptionUpperCase());
        EXPECT_EQ(a->PictureIndex(), 0);
        EXPECT_EQ(a->PicturePosition(), ppLeft);
        EXPECT_FALSE(a->PictureStretch());
    }
    // The custom look has no stored appearance, so callers must expect null for it.
    EXPECT_EQ(button.GetAppearance(blCustom), nullptr);
    // The named accessor and the lookup return the same object, not two copies, so a change made
    // through one is seen through the other.
    EXPECT_EQ(button.Toolbar(), button.GetAppearance(blToolBar));
}

TEST(ButtonLooks, AssignCarriesEverythingButTheNotificationColour)
{
    TZELDefaultButtonStyle a, b;
    int changes = 0;
    // Listens on the target alone, so the setters called on the source below do not count.
    b.Change = [&](TZELDefaultStyle *) { ++changes; };
    a.Primary()->SetColorHot(clRed);
    a.Primary()->SetCaptionColor(clAqua);
    a.Primary()->SetCaptionUpperCase(true);
    a.Primary()->SetNotificationColor(clLime);
    b.Assign(&a);
    // Several values of the primary look differ, yet the whole copy is announced once.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(b.Primary()->ColorHot(), clRed);
    EXPECT_EQ(b.Primary()->CaptionColor(), clAqua);
    EXPECT_TRUE(b.Primary()->CaptionUpperCase());
    // The source has lime here, but the target keeps its creation value, because a notification
    // colour belongs to its own look.
    EXPECT_EQ(b.Primary()->NotificationColor(), clNone);
    EXPECT_EQ(b.OutlinedIcon()->NotificationColor(), TColor(2437337));

    // Copies one look's values into another look of the target. Ghost takes Alert's caption
    // colour, keeps its own notification colour, and the copy notifies once, from 1 to 2.
    b.SetAppearance(blGhost, a.Alert());
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(b.Ghost()->CaptionColor(), TColor(2437337));
    EXPECT_EQ(b.Ghost()->NotificationColor(), clNone);
    // another source is ignored, without notification
    TZELDefaultEditStyle edit;
    // An edit style has no button looks to give, so the target stays as it is and the count
    // remains 2.
    b.Assign(&edit);
    EXPECT_EQ(changes, 2);
}

// Creation values are checked on untouched objects first. The edit style then shows that a setter
// notifies when the value really changes and passes the style itself as the argument.
TEST(KindStyles, ValuesAtCreationAndNotifiedChanges)
{
    TZELDefaultEditStyle edit;
    EXPECT_EQ(edit.Color(), clWindow);
    EXPECT_EQ(edit.BorderFocusedColor(), ColorBrandSecondary500);
    EXPECT_EQ(edit.BorderFilledColor(), ColorBrandGrey400);
    EXPECT_EQ(edit.Height(), 32);
    EXPECT_EQ(edit.RoundCorners(), AllRoundCorners());
    EXPECT_EQ(edit.BorderStyle(), bsSingleBorder);
    int changes = 0;
    edit.Change = [&](TZELDefaultStyle *s) {
        EXPECT_EQ(s, &edit);
        ++changes;
    };
    // The same value as at creation, so no notification may follow.
    edit.SetBorderFocusedColor(ColorBrandSecondary500);
    EXPECT_EQ(changes, 0);
    edit.SetBorderFocusedColor(clRed);
    EXPECT_EQ(changes, 1);
    edit.SetColor(clWindow);
    EXPECT_EQ(changes, 1);

    TZELDefaultToggleSwitchStyle sw;
    EXPECT_EQ(sw.BorderColor(), clGray);
    EXPECT_EQ(sw.SwitchColor(), ColorBrandGrey600);
    EXPECT_EQ(sw.KnobColor(), ColorBrandGrey100);
    EXPECT_EQ(sw.SwitchHeight(), 20);
    TZELDefaultHotPointStyle hot;
    EXPECT_EQ(hot.Color(), TColor(16185078));
    EXPECT_EQ(hot.DownColor(), TColor(12508924));
    EXPECT_EQ(hot.OverColor(), TColor(15003644));
    TZELDefaultGridStyle grid;
    EXPECT_EQ(grid.Color(), clWindow);
    EXPECT_EQ(grid.GridColor(), TColor(15263976));
    // Even rows have no colour of their own while odd rows have one, so the two defaults must not
    // be swapped.
    EXPECT_EQ(grid.RowEvenColor(), clNone);
    EXPECT_EQ(grid.RowOddColor(), ColorBrandGrey050);
    EXPECT_EQ(grid.SummaryFontStyle(), TFontStyles(fsBold));
    TZELDefaultPopupTitleBarStyle title;
    EXPECT_EQ(title.FontName(), "Segoe UI");
    EXPECT_EQ(title.TitleColor(), clDefault);
    EXPECT_EQ(title.TitleHeight(), 72);
    EXPECT_EQ(title.ImageIndexHelp(), -1);
    TZELDefaultComboStyle combo;
    EXPECT_EQ(combo.DropDownCount(), 8);
}

// Assign does not copy everything, and the set of copied values differs from one kind to the next.
// Values left out are checked too, since copying them would change a target that is meant to keep
// its own.
TEST(KindStyles, AssignCopiesWhatEachKindCopies)
{
    TZELDefaultEditStyle source, target;
    source.SetBorderErrorColor(clRed);
    source.SetHeight(40);
    source.SetSymbolWidth(20);
    source.SetBorderHoverColor(clBlue);
    source.SetTextColor(clMaroon);
    int changes = 0;
    target.Change = [&](TZELDefaultStyle *) { ++changes; };
    target.Assign(&source);
    EXPECT_EQ(target.BorderErrorColor(), clRed);
    EXPECT_EQ(target.TextColor(), clMaroon);
    // The source has a height of 40 and a symbol width of 20, but the target stays at 32 and 12.
    // The hover border is likewise not taken over.
    EXPECT_EQ(target.Height(), 32);
    EXPECT_EQ(target.SymbolWidth(), 12);
    EXPECT_EQ(target.BorderHoverColor(), TColor(12758043));
    // Assigning an edit style changes values without calling Change, unlike the button and title
    // bar styles, which notify once.
    EXPECT_EQ(changes, 0);

    TZELDefaultComboStyle combo;
    TZELDefaultComboStyle other;
    other.SetDropDownCount(20);
    other.SetBorderErrorColor(clLime);
    combo.Assign(&other);
    EXPECT_EQ(combo.DropDownCount(), 20);
    EXPECT_EQ(combo.BorderErrorColor(), clLime);
    // The source is of the parent kind and has no drop-down count, so the 20 copied just before
    // must survive.
    combo.Assign(&source); // an edit style: no drop-down count
    EXPECT_EQ(combo.DropDownCount(), 20);

    TZELDefaultGridStyle grid, gridSource;
    gridSource.SetColor(clRed);
    gridSource.SetGridColor(clRed);
    gridSource.SetRoundRadius(9);
    gridSource.SetInfoColor(clBlue);
    // Between two grids the info colour is copied, while the background, the grid lines and the
    // corner radius stay with the target.
    grid.Assign(&gridSource);
    EXPECT_EQ(grid.InfoColor(), clBlue);
    EXPECT_EQ(grid.Color(), clWindow);
    EXPECT_EQ(grid.GridColor(), TColor(15263976));
    EXPECT_EQ(grid.RoundRadius(), 4);
    TZELDefaultListStyle list;
    list.SetColor(clTeal);
    list.SetGridColor(clTeal);
    // The source's class decides what is copied. From a list the grid takes the background it
    // refused from another grid, and still keeps its own line colour.
    grid.Assign(&list); // the list's copy: base colours only
    EXPECT_EQ(grid.Color(), clTeal);
    EXPECT_EQ(grid.GridColor(), TColor(15263976));

    TZELDefaultPopupTitleBarStyle title, titleSource;
    titleSource.SetTitleHeight(50);
    titleSource.SetFontName(QStringLiteral("Calibri"));
    int titleChanges = 0;
    title.Change = [&](TZELDefaultStyle *) { ++titleChanges; };
    title.Assign(&titleSource);
    EXPECT_EQ(title.TitleHeight(), 50);
    EXPECT_EQ(title.FontName(), "Calibri");
    // Two values changed in one assignment, and the listener hears of it once.
    EXPECT_EQ(titleChanges, 1);

    TZELDefaultToggleSwitchStyle sw, swSource;
    swSource.SetKnobShadow(true);
    swSource.SetSwitchWidth(50);
    sw.Assign(&swSource);
    EXPECT_TRUE(sw.KnobShadow());
    EXPECT_EQ(sw.SwitchWidth(), 50);
    // Reaching the end of the test is the check here: a null source must not be followed.
    sw.Assign(nullptr); // ignored
}

// Form files and AssignTo both work from published names, so a style must publish the properties
// its kind supports and no others. A check box style, for instance, offers no border colour.
TEST(KindStyles, PublishedPropertiesAndStoredFontName)
{
    TZELDefaultCheckBoxStyle check;
    QStringList names;
    for (const TPublishedProperty &p : PublishedProperties(&check))
        names << p.Name;
    EXPECT_TRUE(names.contains("Color"));
    EXPECT_TRUE(names.contains("TextColor"));
    EXPECT_FALSE(names.contains("BorderColor"));
    TZELDefaultPanelStyle panel;
    TPublishedProperty p;
    EXPECT_FALSE(FindPublishedProperty(&panel, u"TextColor", p));
    // The lookup ignores case, so "bordercolor" finds BorderColor. On success it fills p, which
    // then reads the value from the object it is given.
    ASSERT_TRUE(FindPublishedProperty(&panel, u"bordercolor", p));
    EXPECT_EQ(p.Get(&panel).value<TColor>(), clSilver);

    TZELDefaultButtonStyle button;
    ASSERT_TRUE(FindPublishedProperty(&button, u"Toolbar", p));
    // A look is published as a pointer to the nested style, so reading the property gives the live
    // object and not a copy.
    EXPECT_EQ(p.Get(&button).value<TZELDefaultAppearanceStyle *>(), button.Toolbar());

    TZELDefaultFormStyle form;
    // The creation name does not need storing. Once another name is set, it has to be kept.
    EXPECT_FALSE(form.IsFontNameStored());
    form.SetFontName(QStringLiteral("Calibri"));
    EXPECT_TRUE(form.IsFontNameStored());
}

// AssignTo writes the colours that the target publishes and passes over the rest without
// complaint. The targets here have fewer colours, an integer colour, no control at all, and a form
// that takes font values too.
TEST(KindStyles, AssignToWritesThePublishedColoursAControlHas)
{
    PublishTestControl();
    TZELDefaultStyle3 style;
    style.SetColor(clRed);
    style.SetTextColor(clBlue);
    style.SetBorderColor(clLime);

    // a panel has Color and no TextColor
    TPanel panel;
    // The missing TextColor must not stop the background colour from being written.
    style.AssignTo(&panel);
    EXPECT_EQ(panel.Color(), clRed);

    TTextColorControl control;
    style.AssignTo(&control);
    EXPECT_EQ(control.Color(), clRed);
    EXPECT_EQ(control.TextColor(), clBlue);
    EXPECT_EQ(control.BorderColor(), int(clLime)); // a plain integer property

    // not a control: nothing
    TZELDefaultStyle3 other;
    // Another style has colours as well, but it is not a control, so it keeps its creation
    // background.
    style.AssignTo(&other);
    EXPECT_EQ(other.Color(), clBtnFace);

    TForm form;
    TZELDefaultFormStyle formStyle;
    formStyle.SetColor(clYellow);
    formStyle.SetTextColor(clNavy);
    formStyle.SetFontName(QStringLiteral("Calibri"));
    formStyle.SetFontSize(12);
    // For a form the style's TextColor goes into the font's colour, and the font name and size are
    // written along with it.
    formStyle.AssignTo(&form);
    EXPECT_EQ(form.Color(), clYellow);
    EXPECT_EQ(form.Font().Name(), "Calibri");
    EXPECT_EQ(form.Font().Size(), 12);
    EXPECT_EQ(form.Font().Color(), clNavy);
}
