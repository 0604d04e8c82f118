// The styled group box: its client area per style and DPI, the caption check label and
// toggle switch enabling the content, the header's hover, click and hint, and what it
// paints.
#include "controls/Didar.ZELToggleSwitch.h"
#include "controls/GlobalStyle.h"
#include "controls/VivuRivizo.GroupBox.h"
#include "controls/VivuRivizo.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/FormReader.h"
#include "richcontrols/Didar.ZELRadioCheckLabel.h"
#include "tests/controls/controls_support.h"

#include <gtest/gtest.h>

using namespace vcl;
using namespace controlstest;

namespace {

// Measures with the given font on a throwaway bitmap, so no window is needed and the expected
// positions follow the font really in use instead of fixed numbers.
int TextHeightOf(const TFont &font, const QString &text)
{
    TBitmap b(4, 4);
    b.Canvas().SetFont(font);
    return b.Canvas().TextHeight(text);
}

class GroupBoxTest : public FormFixture {
protected:
    // The box sits at (10, 10) and measures 240 by 150, which is why the pixel checks add 10 to a
    // box coordinate. Its name shows up again as the prefix of the check label's and the switch's
    // names.
    TPersoGroupBox *Box(TStyleFrame style = sgRound3DLowered)
    {
        auto *box = Place<TPersoGroupBox>(10, 10, 240, 150);
        box->SetName(QStringLiteral("Box"));
        box->SetStyleFrame(style);
        return box;
    }
    // Sends the press and the release straight to the control, without a shown form or a real
    // mouse. The point is in the control's own coordinates.
    void Click(TControl *c, TPoint p)
    {
        c->Perform(WM_LBUTTONDOWN, 0, PointToLParam(p));
        c->Perform(WM_LBUTTONUP, 0, PointToLParam(p));
    }
    // Aims 2 pixels inside the top left corner of the check square, taken from the label's current
    // layout, so it still hits after the look or the caption changes.
    void ClickBox(TAdvGraphicCheckLabel *label)
    {
        const TRect box = label->BoxRect();
        Click(label, {box.Left + 2, box.Top + 2});
    }
};

} // namespace

TEST_F(GroupBoxTest, ClientAreaPerStyleAndDpi)
{
    // the inherited group box: the caption's "0" height on top and 2 pixels all round;
    // header styles keep the header (and half a caption line) clear; the newer look starts
    // right under the header
    struct Row {
        TStyleFrame style;
        bool newLook;
        int dpi;
    } rows[] = {
        {sgRound3DLowered, false, 96}, {sgHeaderBottomLine, false, 96}, {sgHeader, true, 96},
        {sgTopFlat, true, 96},         {sgRound3DLowered, false, 144}, {sgHeaderBottomLine, false, 144},
        {sgTopFlat, true, 144},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "style " << int(row.style) << " new look " << row.newLook << " at " << row.dpi);
        auto *box = Box(row.style);
        box->SetNouveauLook2024(row.newLook);
        auto *child = Place<TPanel>(0, 0, 10, 10, box);
        // Aligned to fill its parent, the panel takes exactly the area the box leaves to its
        // children, so its bounds can be compared with the expected client area.
        child->SetAlign(alClient);
        if (row.dpi != 96)
            box->ChangeScale(row.dpi, 96, true);
        // 18 pixels at 96 DPI and 27 at 144.
        const int header = MulDiv(18, row.dpi, 96);
        EXPECT_EQ(box->HeaderHeight(), header);
        EXPECT_EQ(box->Width(), MulDiv(240, row.dpi, 96));
        // Measured after the scaling, because the box's font may have grown with it and the top
        // edge depends on that height.
        const int zero = TextHeightOf(box->Font(), QStringLiteral("0"));
        int top = zero + 2;
        // With a "0" 13 pixels high at 96 DPI, the plain style starts at 13 + 2 = 15 and a header
        // style at max(15, 6 + 18 + 1) = 25. The header test comes first, so the newer look moves
        // the top edge of the other styles alone, to 18.
        if (IsHeaderStyle(row.style))
            top = std::max(top, zero / 2 + header + 1);
        else if (row.newLook)
            top = header;
        EXPECT_EQ(child->BoundsRect(), Rect(2, top, box->ClientWidth() - 2, box->ClientHeight() - 2));
        delete box;
    }
}

TEST_F(GroupBoxTest, ChildrenFollowTheCaptionCheck)
{
    // In the fourth row the caption check is off but concerns itself alone, so the content stays
    // enabled although IsContentEnabled() answers false. The last row shows that this setting does
    // not protect the children from a disabled box.
    struct Row {
        bool captionCheckBox, checked, self, boxEnabled;
        bool contentEnabled;
    } rows[] = {
        {false, false, false, true, true}, {true, false, false, true, false}, {true, true, false, true, true},
        {true, false, true, true, true},   {true, true, false, false, false}, {true, false, true, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.captionCheckBox << row.checked << row.self << row.boxEnabled);
        auto *box = Box();
        auto *panel = Place<TPanel>(10, 30, 100, 60, box);
        auto *nested = Place<TEdit>(5, 5, 50, 20, panel);
        auto *label = Place<TLabel>(120, 30, 50, 20, box);
        box->SetCaption(QStringLiteral("Identifiants"));
        box->SetCaptionCheckBox(row.captionCheckBox);
        box->SetCaptionCheckBoxSelf(row.self);
        box->SetCaptionChecked(row.checked);
        box->SetEnabled(row.boxEnabled);
        EXPECT_EQ(box->IsContentEnabled(), row.boxEnabled && (!row.captionCheckBox || row.checked));
        // The edit lies inside the panel, so the state has to reach grandchildren as well as
        // direct children, and the label stands for controls that have no window.
        for (TControl *c : {static_cast<TControl *>(panel), static_cast<TControl *>(nested), static_cast<TControl *>(label)})
            EXPECT_EQ(c->Enabled(), row.contentEnabled) << c->ClassName().toStdString();
        if (row.captionCheckBox) {
            ASSERT_NE(box->CheckLabel(), nullptr);
            EXPECT_EQ(box->CheckLabel()->Enabled(), row.boxEnabled) << "the check control follows the box only";
            EXPECT_EQ(box->Caption(), QStringLiteral("Identifiants"));
        }
        delete box;
    }
}

TEST_F(GroupBoxTest, ClickingTheCaptionCheckEnablesTheContent)
{
    auto *box = Box();
    auto *edit = Place<TEdit>(10, 40, 100, 20, box);
    box->SetCaption(QStringLiteral("Proxy"));
    box->SetCaptionCheckBox(true);
    box->SetCaptionChecked(false); // the content follows the check from its first change
    ASSERT_FALSE(edit->Enabled());
    TPersoCheckLabel *check = box->CheckLabel();
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->Name(), QStringLiteral("Box_CheckBox"));
    EXPECT_FALSE(check->TabStop());
    int checkClicks = 0;
    // Attached after the state was set from code, so the count covers the user's click and not the
    // preparation.
    box->OnCheckClick = [&](TControl *) { ++checkClicks; };

    ClickBox(check);
    EXPECT_TRUE(box->CaptionChecked());
    EXPECT_TRUE(edit->Enabled());
    EXPECT_EQ(checkClicks, 1);

    // a handler may refuse: the check goes back and nothing changes
    box->OnAcceptCheckClick = [](TControl *, bool &checked) { checked = true; };
    // The box is checked, so this click asks for unchecked. The handler receives the proposed
    // state by reference and writes true over it, which leaves the label, the box and the edit as
    // they were.
    ClickBox(check);
    EXPECT_TRUE(check->Checked());
    EXPECT_TRUE(box->CaptionChecked());
    EXPECT_TRUE(edit->Enabled());

    // giving the caption back to the box keeps its text
    box->SetCaptionCheckBox(false);
    EXPECT_EQ(box->CheckLabel(), nullptr);
    EXPECT_EQ(box->Caption(), QStringLiteral("Proxy"));
}

TEST_F(GroupBoxTest, NewLookKindsAndTheDisabledChildThatStaysDisabled)
{
    auto *box = Box(sgHeaderBottomLine);
    auto *kept = Place<TPanel>(10, 40, 100, 20, box);
    auto *other = Place<TPanel>(10, 70, 100, 20, box);
    box->SetCaption(QStringLiteral("Options"));
    box->SetNouveauLook2024(true);
    box->SetCaptionCheckBox(true);
    // With this on, the children stay enabled while the caption is unchecked, so the one disabled
    // child below is the one disabled by hand.
    box->SetCaptionCheckBoxSelf(true);
    EXPECT_NE(dynamic_cast<TZELCheckLabel *>(box->CheckLabel()), nullptr) << "the newer look's label";
    kept->SetEnabled(false);
    ClickBox(box->CheckLabel());
    EXPECT_TRUE(box->CaptionChecked());
    EXPECT_FALSE(kept->Enabled()) << "disabled before the click, disabled after";
    EXPECT_TRUE(other->Enabled());

    // the switch replaces the label, with the same caption and state
    box->SetUseToggleSwitch(true);
    EXPECT_EQ(box->CheckLabel(), nullptr);
    TZELToggleSwitch *sw = box->ToggleSwitch();
    ASSERT_NE(sw, nullptr);
    EXPECT_EQ(sw->Name(), QStringLiteral("Box_ToggleSwitch"));
    EXPECT_EQ(box->Caption(), QStringLiteral("Options"));
    EXPECT_TRUE(sw->Checked());
    EXPECT_EQ(sw->Width(), box->Width() - box->HeaderRightMargin());
    EXPECT_EQ(sw->Color(), box->ColorHeader()) << "the header's colour under a header style";

    // From here the content follows the check. The box is checked at this point, so turning the
    // switch off is a real change that must reach the children.
    box->SetCaptionCheckBoxSelf(false);
    ShowForm(); // the switch reports changes once its window exists
    sw->SetChecked(false);
    EXPECT_FALSE(box->CaptionChecked());
    EXPECT_FALSE(other->Enabled());
    EXPECT_FALSE(kept->Enabled());
    sw->SetChecked(true);
    EXPECT_TRUE(other->Enabled());
}

TEST_F(GroupBoxTest, HeaderHoverClickAndHint)
{
    auto *box = Box(sgHeader);
    box->SetHint(QStringLiteral("boîte"));
    box->SetCaptionHint(QStringLiteral("en-tête"));
    int clicks = 0, headerClicks = 0, enters = 0, leaves = 0;
    box->OnClick = [&](TControl *) { ++clicks; };
    box->OnHeaderMouseEnter = [&](TControl *) { ++enters; };
    box->OnHeaderMouseLeave = [&](TControl *) { ++leaves; };
    // Asks the box for its hint as the application would. The text starts as the box's own hint
    // and comes back unchanged unless the box rewrites it in the structure, and the answer depends
    // on the last mouse message sent. Perform returns after the message is handled, so the local
    // structure lives long enough.
    auto hint = [&] {
        THintInfo info;
        info.HintControl = box;
        info.HintStr = box->Hint();
        box->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
        return info.HintStr;
    };
    const TColor band = box->ColorHeader();

    // The header is 18 pixels high at 96 DPI, so a point at y = 5 lies in it and one at y = 60
    // lies below it.
    box->Perform(CM_MOUSEENTER);
    box->Perform(WM_MOUSEMOVE, 0, PointToLParam({20, 5}));
    EXPECT_TRUE(box->HeaderHovered());
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(hint(), QStringLiteral("en-tête"));
    EXPECT_EQ(box->HoverHeaderColor(band), band) << "no header click: no hover colour";
    Click(box, {20, 5});
    EXPECT_EQ(clicks, 1) << "without OnHeaderClick the header clicks as the box";

    // The pointer has not moved since the last check: giving the header a handler is enough to
    // make the hover colour appear. The next click then goes to the header's event and no longer
    // to the box's, so clicks stays at 1.
    box->OnHeaderClick = [&](TControl *) { ++headerClicks; };
    EXPECT_EQ(box->HoverHeaderColor(band), SaturerCouleur(band));
    Click(box, {20, 5});
    EXPECT_EQ(headerClicks, 1);
    EXPECT_EQ(clicks, 1);

    box->Perform(WM_MOUSEMOVE, 0, PointToLParam({20, 60}));
    EXPECT_FALSE(box->HeaderHovered());
    EXPECT_EQ(leaves, 1);
    EXPECT_EQ(hint(), QStringLiteral("boîte"));
    Click(box, {20, 60});
    EXPECT_EQ(clicks, 2);

    // Goes back into the header first, so that the leave message arrives while the header is
    // hovered and has to raise the header's leave event itself, with no mouse move outside.
    box->Perform(WM_MOUSEMOVE, 0, PointToLParam({20, 5}));
    box->Perform(CM_MOUSELEAVE);
    EXPECT_FALSE(box->HeaderHovered()) << "leaving the box leaves the header";
    EXPECT_EQ(leaves, 2);
    // The pointer has already left, so the hover colour asked for here comes without any hovering.
    box->SetHeaderExternalActivation(true);
    EXPECT_EQ(box->HoverHeaderColor(band), SaturerCouleur(band));
}

TEST_F(GroupBoxTest, PaintsTheHeaderBandAndTheFrame)
{
    auto *box = Box(sgHeaderBottomLine);
    box->SetColor(clWhite);
    box->SetCaption(QStringLiteral("Identifiants ZEL"));
    // In box coordinates, (230, 12) is inside the 18-pixel header near its right end, (120, 149)
    // is on the last row of the 150-pixel box, and (120, 100) is in the body.
    QImage shot = Shot();
    // the band across the top (away from the caption's text), the bottom line in the line colour
    EXPECT_EQ(shot.pixel(10 + 230, 10 + 12), Px(box->ColorHeader()));
    EXPECT_EQ(shot.pixel(10 + 120, 10 + 149), Px(box->ColorLineFrame()));
    EXPECT_EQ(shot.pixel(10 + 120, 10 + 100), Px(clWhite));

    box->SetEnabled(false);
    shot = Shot();
    EXPECT_EQ(shot.pixel(10 + 230, 10 + 12), Px(TCustomPersoGroupBox::kDisabledColor));
    // no emboss under a header style: no highlight-coloured ink anywhere in the caption
    const QRect caption(10 + 10, 10 + 3, 150, 16);
    bool highlight = false;
    for (int y = caption.top(); y <= caption.bottom(); ++y)
        for (int x = caption.left(); x <= caption.right(); ++x)
            highlight |= shot.pixel(x, y) == Px(clBtnHighlight);
    EXPECT_FALSE(highlight);

    // a plain frame: the standard style's rectangle in the line colour
    box->SetEnabled(true);
    // An empty caption leaves no text over the top line, which is sampled at x = 100 below.
    box->SetCaption(QString());
    box->SetStyleFrame(sgStandard);
    // Needed because a style set at run time does not ask for a repaint by itself, as
    // StyleSetAtRunTimeWaitsForTheNextPaint shows.
    box->Invalidate();
    shot = Shot();
    // The top line runs through the middle of the caption's height, not along the box's edge. For
    // text 13 pixels high it is at 10 + 6 + 1 = 17, and two pixels higher the box's own colour
    // still shows.
    const int top = 10 + TextHeightOf(box->Font(), QStringLiteral("jl")) / 2 + 1;
    EXPECT_EQ(shot.pixel(10 + 1, top + 20), Px(box->ColorLineFrame()));
    EXPECT_EQ(shot.pixel(10 + 100, top), Px(box->ColorLineFrame()));
    EXPECT_EQ(shot.pixel(10 + 100, top - 2), Px(clWhite));
}

TEST_F(GroupBoxTest, StyleSetAtRunTimeWaitsForTheNextPaint)
{
    auto *box = Box();
    ShowForm();
    // Paints whatever is pending, so the update rectangle is empty before the style changes and
    // anything found in it afterwards would come from that change.
    box->Update();
    ASSERT_TRUE(box->UpdateRect().IsEmpty());
    box->SetStyleFrame(sgTop);
    EXPECT_TRUE(box->UpdateRect().IsEmpty());
    EXPECT_EQ(box->CaptionBold(), true) << "the designer's defaults stay out of run time";
}

TEST_F(GroupBoxTest, AutoSizeFromTheGridAndFromTheChildren)
{
    auto *box = Box();
    box->VirtualGrid().SetActive(true);
    box->VirtualGrid().SetRowHeight(30);
    // The row with -1 takes the grid's 30, the second keeps its own 40, and the third is hidden
    // below, so its 25 does not count: 18 + 30 + 40 = 88.
    for (int h : {-1, 40, 25})
        box->VirtualGrid().Rows().Add()->SetHeight(h);
    box->VirtualGrid().Rows().Items(2)->SetVisible(false);
    box->SetAutoSizeHeight(true);
    EXPECT_EQ(box->Height(), 18 + 30 + 40) << "header and the visible rows";

    auto *other = Place<TPersoGroupBox>(10, 200, 100, 100);
    auto *child = Place<TPanel>(20, 40, 150, 30, other);
    other->SetAutoSizeWidth(true);
    // AdjustClientRect shrinks the rectangle it is given, so the box's width less client.Right is
    // the margin on the right. The child ends at 20 + 150 = 170, and the width is that plus the
    // margin.
    TRect client = other->ClientRect();
    other->AdjustClientRect(client);
    EXPECT_EQ(other->Width(), 170 + (other->Width() - client.Right));
    EXPECT_EQ(other->Height(), 100) << "only the width follows";
    child->SetWidth(60);
    // Called directly, so the check does not depend on the child's resize reaching the box. The
    // child now ends at 20 + 60 = 80, and the 2-pixel margin makes 82.
    other->AdjustSize();
    EXPECT_EQ(other->Width(), 80 + 2);
}

TEST_F(GroupBoxTest, FormFileKeepsTheConstructorValues)
{
    // The loaded form takes the place of the fixture's, so the reader starts from a form without
    // components.
    delete form;
    form = new TForm();
    ReadFormText(form, QStringLiteral("object F: TForm\n"
                                      "  object Login: TPersoGroupBox\n"
                                      "    Left = 8\n    Top = 8\n    Width = 300\n    Height = 120\n"
                                      "    Caption = 'Identifiants ZEL'\n"
                                      "    StyleFrame = sgHeaderBottomLine\n"
                                      "    UpperCase = True\n"
                                      "    CaptionCheckBox = True\n"
                                      "    object Code: TEdit\n      Left = 10\n      Top = 40\n    end\n"
                                      "  end\n"
                                      "end\n"));
    auto *box = FormComponent<TPersoGroupBox>(form, QStringLiteral("Login"));
    EXPECT_EQ(box->ColorHeader(), TColor(7031808)) << "omitted: the constructor's value";
    EXPECT_EQ(box->FrameRadius(), 14);
    EXPECT_EQ(box->StyleFrame(), sgHeaderBottomLine);
    ASSERT_NE(box->CheckLabel(), nullptr);
    EXPECT_EQ(box->Caption(), QStringLiteral("Identifiants ZEL"));
    // The upper case is passed on to the label, while Caption() still returns the text as written
    // in the form file.
    EXPECT_TRUE(box->CheckLabel()->UpperCase());
    // The form text sets neither the check nor the edit's Enabled, so the disabled state comes
    // from loading a box whose caption check is off.
    EXPECT_FALSE(FormComponent<TEdit>(form, QStringLiteral("Code"))->Enabled()) << "unchecked after loading";
}

TEST_F(GroupBoxTest, RoundedCornersShowWhatIsBehind)
{
    // a panel's own painting shows through; a scroll box, which paints nothing behind its
    // children, lends its colour
    auto *panel = Place<TPanel>(0, 0, 150, 100);
    panel->SetColor(clRed);
    panel->SetBevelOuter(bvNone);
    auto *scroll = Place<TScrollBox>(150, 0, 150, 100);
    scroll->SetColor(clBlue);
    for (TWinControl *parent : {static_cast<TWinControl *>(panel), static_cast<TWinControl *>(scroll)}) {
        // Both boxes sit at (10, 10) in their parents, so on the form their corners are at (10,
        // 10) and (160, 10) and their middles at (70, 45) and (220, 45). The corner pixel lies
        // outside the rounded frame.
        auto *box = new TPersoGroupBox(form);
        box->SetParent(parent);
        box->SetBounds(10, 10, 120, 70);
        box->SetStyleFrame(sgRoundFlat);
        // The box must keep a colour of its own: with the parent's, the middle and the corner
        // would look the same and the checks would tell nothing.
        box->SetParentColor(false);
        box->SetColor(clWhite);
    }
    const QImage shot = Shot();
    EXPECT_EQ(shot.pixel(10, 10), Px(clRed));
    EXPECT_EQ(shot.pixel(70, 45), Px(clWhite));
    EXPECT_EQ(shot.pixel(160, 10), Px(clBlue));
    EXPECT_EQ(shot.pixel(220, 45), Px(clWhite));
}
