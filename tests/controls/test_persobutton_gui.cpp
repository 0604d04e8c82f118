/*
 * Exercises the two button controls, TPersoButton and TZELButton, with the appearance objects and
 * stylers that feed them. Most tests place controls on the fixture's form, show it or grab an
 * image of it, and then compare button states, click logs, measured widths or single pixels. Input
 * goes through Qt's test events to the window, so mouse positions are form coordinates and not
 * button coordinates. Handlers and colours are set up before the input or the grab they are meant
 * to affect. The state and group tests run once for each of the two button classes.
 */
#include "platform/rtl/Exceptions.h"
#include "controls/Didar.ZELButton.h"
#include "controls/GlobalPolicesPrivees.h"
#include "controls/VivuRivizo.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/WidgetBackend.h"
#include "tests/controls/controls_support.h"

#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace vcl;
using namespace controlstest;

namespace {

class PersoButtonTest : public FormFixture {
protected:
    void TearDown() override
    {
        FormFixture::TearDown();
        ResetForms();
    }
    // Fixes the size before showing, because the tests use absolute positions: at 300 by 200,
    // points such as (200, 150) or (280, 180) are still on the form but clear of the buttons.
    void ShowForm()
    {
        form->SetBounds(40, 40, 300, 200);
        FormFixture::ShowForm();
    }
    // Pins the font, so that measured widths and painted captions do not depend on the default
    // font. The negative height is the VCL form for a character height in pixels.
    TPersoButton *Button(int left, int top, int width = 80, int height = 30, TWinControl *parent = nullptr)
    {
        auto *b = Place<TPersoButton>(left, top, width, height, parent);
        b->Font().SetName(QStringLiteral("DejaVu Sans"));
        b->Font().SetHeight(-12);
        return b;
    }
};

TPicture Solid(int w, int h, QRgb color) { return SolidPicture(w, h, color); }

// Real mouse input on the shown form, then the button's state and the clicks so far.
enum Act { Move, Press, Release, Enable, Disable };
// One action and what must hold after it. The position is in form coordinates and is ignored by
// Enable and Disable; the click count is the running total of the test, not the clicks of this
// step.
struct Step {
    Act act;
    int x, y;
    TButtonState state;
    bool hot;
    int clicks;
};

// Takes the counter by reference because the test's OnClick handler increments it while the steps
// run; a copy would stay at its first value. Steps are numbered from 1 in the failure messages,
// and a failed step does not stop the following ones.
void RunSteps(QWindow *window, TCustomPersoButton *button, const int &clicks, std::initializer_list<Step> steps)
{
    int n = 0;
    for (const Step &s : steps) {
        ++n;
        switch (s.act) {
        case Move: QTest::mouseMove(window, QPoint(s.x, s.y)); break;
        case Press: QTest::mousePress(window, Qt::LeftButton, {}, QPoint(s.x, s.y)); break;
        case Release: QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(s.x, s.y)); break;
        case Enable: button->SetEnabled(true); break;
        case Disable: button->SetEnabled(false); break;
        }
        Pump();
        button->Repaint(); // the paint settles the enabled state
        Pump();
        EXPECT_EQ(button->State(), s.state) << "step " << n;
        EXPECT_EQ(button->MouseInControl(), s.hot) << "step " << n;
        EXPECT_EQ(clicks, s.clicks) << "step " << n;
    }
}

} // namespace

TEST_F(PersoButtonTest, ANewButtonHasTheBaseAndOwnDefaults)
{
    auto *b = new TPersoButton(form);
    EXPECT_EQ(b->Width(), 110);
    EXPECT_EQ(b->Height(), 22);
    EXPECT_TRUE(b->RightActionVisible());
    EXPECT_FALSE(b->AutoSizeWidth());
    EXPECT_FALSE(b->TabStop());
    EXPECT_TRUE(b->ParentBackground());
    EXPECT_TRUE(b->ParentFont());
    EXPECT_EQ(b->Color(), clBtnFace);
    // The size is shared with the other class, while the font height and the look are this class's
    // own.
    auto *z = new TZELButton(form);
    EXPECT_EQ(z->Width(), 110);
    EXPECT_EQ(z->Font().Height(), -14);
    EXPECT_EQ(z->Appearance().Look(), blPrimary);
}

// The same state machine for both descendants of the base button.
class ButtonStatesTest : public PersoButtonTest, public ::testing::WithParamInterface<bool> {
protected:
    // Both classes get the same 80 by 30 rectangle, so one table of positions fits either. The
    // result has the base type, which is all the shared tests need.
    TCustomPersoButton *Make(int left, int top)
    {
        if (GetParam())
            return Place<TZELButton>(left, top, 80, 30);
        return Button(left, top);
    }
};

TEST_P(ButtonStatesTest, MouseDrivesTheStatesAndClicksOnlyOnAReleaseInside)
{
    // Covers x 20 to 99 and y 20 to 49 on the form: (50, 30) and (60, 35) are inside, (200, 150)
    // and (250, 150) outside.
    TCustomPersoButton *b = Make(20, 20);
    int clicks = 0;
    b->OnClick = [&](TControl *) { ++clicks; };
    ShowForm();
    // State and hover are tracked apart. Dragging out with the button held gives bsUp and coming
    // back gives bsDown again, so the press is remembered until the release. Disabling leaves the
    // hover flag true, as the pointer has not moved, and enabling therefore returns to a hot
    // button without any new mouse move.
    RunSteps(Window(), b, clicks,
             {
                 {Move, 200, 150, bsUp, false, 0},
                 {Move, 50, 30, bsUp, true, 0},      // hover
                 {Press, 50, 30, bsDown, true, 0},
                 {Move, 200, 150, bsUp, false, 0},   // dragged out
                 {Move, 60, 35, bsDown, true, 0},    // and back
                 {Release, 60, 35, bsUp, true, 1},   // released inside: one click, hot again
                 {Press, 50, 30, bsDown, true, 1},
                 {Move, 250, 150, bsUp, false, 1},
                 {Release, 250, 150, bsUp, false, 1}, // released outside: no click
                 {Move, 50, 30, bsUp, true, 1},
                 {Disable, 0, 0, bsDisabled, true, 1},
                 {Press, 50, 30, bsDisabled, true, 1}, // a disabled button ignores the mouse
                 {Release, 50, 30, bsDisabled, true, 1},
                 {Enable, 0, 0, bsUp, true, 1},
             });
}

TEST_P(ButtonStatesTest, AGroupKeepsOneButtonDown)
{
    TCustomPersoButton *a = Make(10, 10);
    TCustomPersoButton *b = Make(100, 10);
    // A second parent on the same form, holding a button with the same group index that is already
    // down. The presses below must not raise it, since a group is made of the buttons under one
    // parent.
    auto *elsewhere = new TFond(form);
    elsewhere->SetParent(form);
    elsewhere->SetBounds(10, 100, 200, 60);
    auto *other = new TPersoButton(form);
    other->SetParent(elsewhere);
    other->SetBounds(0, 0, 80, 30);
    a->SetGroupIndex(1);
    b->SetGroupIndex(1);
    other->SetGroupIndex(1);
    other->SetDown(true);
    int clicks = 0;
    // Counts the clicks of b alone, which is why the steps on a expect 0. Pressing b while it is
    // already down still counts, taking the total from 1 to 2, although its state stays
    // bsExclusive throughout.
    b->OnClick = [&](TControl *) { ++clicks; };
    ShowForm();
    RunSteps(Window(), a, clicks, {{Press, 30, 20, bsDown, true, 0}, {Release, 30, 20, bsExclusive, true, 0}});
    EXPECT_TRUE(a->Down());
    // Taking b down is what raises a; nothing in the test sets a up itself.
    RunSteps(Window(), b, clicks, {{Press, 120, 20, bsDown, true, 0}, {Release, 120, 20, bsExclusive, true, 1}});
    EXPECT_TRUE(b->Down());
    EXPECT_FALSE(a->Down());
    EXPECT_EQ(a->State(), bsUp);
    // the last one down stays down, pressed again or set up by code
    RunSteps(Window(), b, clicks, {{Press, 120, 20, bsExclusive, true, 1}, {Release, 120, 20, bsExclusive, true, 2}});
    // Refused because AllowAllUp is still false and b is the group's last button down. The same
    // call succeeds further on, once SetAllowAllUp(true) has been made.
    b->SetDown(false);
    EXPECT_TRUE(b->Down());
    // released outside, a down button stays exclusive
    RunSteps(Window(), b, clicks,
             {{Press, 120, 20, bsExclusive, true, 2}, {Move, 280, 180, bsExclusive, false, 2},
              {Release, 280, 180, bsExclusive, false, 2}});
    EXPECT_TRUE(other->Down()) << "another parent's group is another group";
    b->SetAllowAllUp(true);
    EXPECT_TRUE(a->AllowAllUp()) << "the group takes the sender's AllowAllUp";
    b->SetDown(false);
    EXPECT_FALSE(b->Down());
}

INSTANTIATE_TEST_SUITE_P(Buttons, ButtonStatesTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "TZELButton" : "TPersoButton"; });

TEST_F(PersoButtonTest, DownIsRefusedOutsideAGroup)
{
    // No group index is set yet, and without one the request to go down is dropped: neither Down
    // nor the state changes. The same call works once the index is 3.
    auto *b = Button(10, 10);
    b->SetDown(true);
    EXPECT_FALSE(b->Down());
    EXPECT_EQ(b->State(), bsUp);
    b->SetGroupIndex(3);
    b->SetDown(true);
    EXPECT_TRUE(b->Down());
    EXPECT_EQ(b->State(), bsExclusive);
    b->Click(); // a click cannot release the last one down
    EXPECT_TRUE(b->Down());
}

TEST_F(PersoButtonTest, EnterAndEscapeClickTheDefaultAndCancelButtons)
{
    auto *edit = Place<TEdit>(10, 150, 100, 24);
    auto *ok = Button(10, 10);
    auto *cancel = Button(100, 10);
    // Disabled rather than invisible. It claims both the Enter and the Escape role, so a search
    // that stopped at the first claimant without looking at Enabled could log "disabled".
    auto *hidden = Button(190, 10);
    ok->SetDefault(true);
    cancel->SetCancel(true);
    hidden->SetCancel(true);
    hidden->SetDefault(true);
    hidden->SetEnabled(false);
    QStringList log;
    ok->OnClick = [&](TControl *) { log << "ok"; };
    cancel->OnClick = [&](TControl *) { log << "cancel"; };
    hidden->OnClick = [&](TControl *) { log << "disabled"; };
    ShowForm();
    // Focus goes to the edit, so the keys reach a control that is not a button and the form has to
    // find the default or cancel button.
    edit->SetFocus();
    Pump();
    struct Row {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QStringList expected;
    } rows[] = {
        {Qt::Key_Return, {}, {"ok"}},
        {Qt::Key_Escape, {}, {"cancel"}},
        {Qt::Key_Escape, Qt::ShiftModifier, {}}, // a shift key held: not the cancel key
        {Qt::Key_A, {}, {}},
    };
    for (const Row &r : rows) {
        // Cleared for each row, as the expected list holds the clicks of one key press only.
        log.clear();
        QTest::keyClick(Window(), r.key, r.mods);
        Pump();
        EXPECT_EQ(log, r.expected) << int(r.key);
    }
    // a focused button takes Enter itself
    ok->SetDefault(false);
    // This button has the Cancel role but not Default, and the previous default button has just
    // given its role up, so an Enter that clicks it can only have come through the focus.
    cancel->SetTabStop(true);
    cancel->SetFocus();
    Pump();
    log.clear();
    QTest::keyClick(Window(), Qt::Key_Return);
    Pump();
    EXPECT_EQ(log, QStringList{"cancel"});
}

TEST_F(PersoButtonTest, TheAcceleratorClicks)
{
    auto *b = Button(10, 10);
    // The ampersand marks V as the accelerator, so Alt+V clicks the button without its having been
    // given the focus.
    b->SetCaption(QStringLiteral("&Valider"));
    int clicks = 0;
    b->OnClick = [&](TControl *) { ++clicks; };
    ShowForm();
    QTest::keyClick(Window(), Qt::Key_V, Qt::AltModifier);
    Pump();
    EXPECT_EQ(clicks, 1);
}

TEST_F(PersoButtonTest, ModalResultEndsTheModalFormThatOwnsTheButton)
{
    struct Row {
        bool zel;
        int modalResult;
        Qt::Key key; // how the button is pressed: the mouse when 0
    } rows[] = {{false, mrOk, Qt::Key(0)}, {true, mrRetry, Qt::Key(0)}, {false, mrCancel, Qt::Key_Escape},
                {true, mrCancel, Qt::Key_Escape}};
    // Builds a fresh dialog for each row, since its modal result and its button belong to one run.
    // The Escape rows reach the button through its Cancel role, the others through a click at (30,
    // 20), inside its 80 by 30 rectangle at (10, 10).
    for (const Row &r : rows) {
        auto *dialog = new TForm(&rtl::Application());
        dialog->SetBorderStyle(bsNone);
        dialog->SetBounds(60, 60, 200, 100);
        TCustomPersoButton *b = r.zel ? static_cast<TCustomPersoButton *>(new TZELButton(dialog))
                                      : new TPersoButton(dialog);
        b->SetParent(dialog);
        b->SetBounds(10, 10, 80, 30);
        b->SetModalResult(r.modalResult);
        b->SetCancel(true);
        int clicks = 0;
        b->OnClick = [&](TControl *) { ++clicks; };
        // ShowModal blocks until the dialog ends, so the input has to be queued beforehand; the
        // zero timer fires once the modal loop runs. Capturing by reference works because the
        // locals live until ShowModal has returned.
        QTimer::singleShot(0, [&] {
            // Fetched inside the callback, because a widget has no native window handle before it
            // has been created for showing.
            QWindow *w = FrameWidgetOf(dialog)->windowHandle();
            if (r.key)
                QTest::keyClick(w, r.key);
            else
                QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(30, 20));
        });
        EXPECT_EQ(dialog->ShowModal(), r.modalResult) << r.zel << " " << int(r.key);
        EXPECT_EQ(clicks, 1);
        delete dialog;
        Pump();
    }
    // a button owned by something else than a form leaves the form alone
    auto *b = new TPersoButton(nullptr);
    // Gives the button a form as parent while its owner stays null. The modal result goes to the
    // owner, so the parent's result has to remain mrNone. With no owner to free it, the test
    // deletes the button itself.
    b->SetParent(form);
    b->SetModalResult(mrOk);
    b->Click();
    EXPECT_EQ(form->ModalResult(), mrNone);
    delete b;
}

TEST_F(PersoButtonTest, TheRightZoneHasItsOwnClickAndHint)
{
    auto *b = Button(10, 10, 120, 30);
    b->Appearance().SetRightSeparator(true);
    b->Appearance().SetPictureMargin(4);
    b->Appearance().SetPictureRight(Solid(16, 16, qRgb(0, 0, 200)));
    b->SetHint(QStringLiteral("Principal"));
    b->SetRightHint(QStringLiteral("Options"));
    // Makes the two kinds of click distinguishable on the form: the main click passes mrOk on, the
    // right click leaves the form's result as it was.
    b->SetModalResult(mrOk);
    QStringList log;
    b->OnClick = [&](TControl *) { log << "click"; };
    b->OnRightClick = [&](TControl *) { log << "right"; };
    ShowForm();
    // The button is at x 10 and 120 wide, with a 16 pixel picture and a margin of 4 on both sides
    // of it: 10 + 120 - 16 - 8 = 106. RightButtonPosition gives the same limit within the button,
    // 96. The rows click at 96 for the main part and at 110 for the zone.
    const int zone = 10 + 120 - 16 - 2 * 4; // the zone starts past this x (form coordinates)
    EXPECT_EQ(b->RightButtonPosition(), 120 - 2 * 4 - 16);
    // Asks for the hint by message, without waiting for a hint window. No position is put in the
    // structure, so the answer depends on where the mouse was last moved.
    auto hintAt = [&] {
        THintInfo info;
        info.HintControl = b;
        b->Perform(CM_HINTSHOW, 0, LPARAM(&info));
        return info.HintStr;
    };
    struct Row {
        bool visible;
        int x;
        const char *click;
        const char *hint;
    } rows[] = {{true, zone - 10, "click", "Principal"}, {true, zone + 4, "right", "Options"},
                // an invisible zone still takes its clicks, with the main hint
                {false, zone + 4, "right", "Principal"}, {false, zone - 10, "click", "Principal"}};
    for (const Row &r : rows) {
        b->SetRightActionVisible(r.visible);
        log.clear();
        // Without this reset, the mrOk of an earlier row would still be there when a right click
        // is checked.
        form->SetModalResult(mrNone);
        QTest::mouseMove(Window(), QPoint(r.x, 25));
        Pump();
        EXPECT_EQ(hintAt(), QString::fromLatin1(r.hint)) << r.x;
        QTest::mouseClick(Window(), Qt::LeftButton, {}, QPoint(r.x, 25));
        Pump();
        EXPECT_EQ(log, QStringList{QString::fromLatin1(r.click)}) << r.visible << " " << r.x;
        EXPECT_EQ(form->ModalResult(), QLatin1String(r.click) == "click" ? mrOk : mrNone) << "the zone ends nothing";
    }
}

TEST_F(PersoButtonTest, AppearanceSettersClampCopyAndNotify)
{
    // Has no owning button, so the setters are tested on their own, with OnChange as the one
    // visible effect.
    TPersoButtonAppearance a(nullptr);
    int changes = 0;
    a.OnChange = [&](TPersoButtonAppearance *) { ++changes; };
    struct Row {
        int set, stored, changes;
    } rows[] = {{150, 100, 1}, {100, 100, 1}, {-5, 0, 2}, {0, 0, 2}, {55, 55, 3}};
    // Opacity is kept within 0 to 100, and the change is judged on the clamped value: 150 stores
    // 100 and raises a change, then 100 raises none; -5 stores 0 and raises one, then 0 raises
    // none.
    for (const Row &r : rows) {
        a.SetOpacity(r.set);
        EXPECT_EQ(a.Opacity(), r.stored);
        EXPECT_EQ(changes, r.changes) << r.set;
    }
    a.SetLeftOverBandWidth(7);
    EXPECT_EQ(a.LeftOverBandWidth(), 7);
    EXPECT_EQ(changes, 3) << "the band width raises nothing";
    a.SetCaptionUpperCase(true);
    EXPECT_EQ(changes, 4);
    a.SetColor(a.Color());
    EXPECT_EQ(changes, 4);

    TPersoButtonAppearance source(nullptr);
    // Differs on purpose from the target, which keeps its own True after the copy; with equal
    // values the check would prove nothing.
    source.SetTransparent(false);
    source.SetColor(TColor(123));
    source.SetImageIndexLeft(5);
    source.SetPictureLeft(Solid(8, 6, qRgb(1, 2, 3)));
    a.Assign(&source);
    EXPECT_EQ(changes, 5) << "one change for the whole copy";
    EXPECT_TRUE(a.Transparent()) << "Transparent is not copied";
    EXPECT_TRUE(a.CaptionUpperCase()) << "nor CaptionUpperCase";
    EXPECT_EQ(a.Color(), TColor(123));
    EXPECT_EQ(a.ImageIndexLeft(), 5);
    EXPECT_EQ(a.PictureLeft().Width(), 8);
    EXPECT_NE(a.PictureLeft().Graphic(), source.PictureLeft().Graphic()) << "the picture is copied";
    TZELButtonAppearance other(nullptr);
    // Another appearance class is not accepted as a source, even though both describe a button; it
    // is refused with an exception instead of a partial copy.
    EXPECT_THROW(a.Assign(&other), rtl::EConvertError);
}

TEST_F(PersoButtonTest, LooksApplyTheirPaletteOnlyInDesignMode)
{
    auto *b = Button(0, 0);
    TPersoButtonAppearance &a = b->Appearance();
    a.SetColor(TColor(111));
    a.SetLook(lpbNavigation);
    EXPECT_EQ(a.Look(), lpbNavigation);
    EXPECT_EQ(a.Color(), TColor(111)) << "at run time the form file holds the colours";

    // From here on a change of look writes its colours, border, opacity and band width, where
    // before it recorded only the look.
    b->SetDesigning(true);
    a.SetLook(lpbToolButtonOnOff);
    EXPECT_EQ(a.BorderType(), TBorderTypePersoButton::bt3D);
    EXPECT_EQ(a.ColorDown(), clWhite);
    // Seeds the hot caption colour that the next look is expected to show as its down colour, in
    // place of the clWhite left by the tool look. The hot colour is then worked out from the same
    // value.
    a.SetCaptionColorHot(TColor(3351444));
    int changes = 0;
    // Attached after the seeding, so it counts looks alone: one each for lpbAccueil, lpbNavigation
    // and lpbCustom, which makes 3. A whole palette therefore raises a single change.
    a.OnChange = [&](TPersoButtonAppearance *) { ++changes; };
    a.SetLook(lpbAccueil);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(a.ColorDown(), TColor(3351444));
    EXPECT_EQ(a.ColorHot(), AssombrirCouleur(TColor(3351444), 20));
    EXPECT_EQ(a.Color(), TColor(4406582));
    EXPECT_EQ(a.Opacity(), 80);
    EXPECT_EQ(a.LeftOverBandWidth(), 2);
    a.SetLook(lpbNavigation);
    EXPECT_EQ(a.Color(), TColor(9397760));
    EXPECT_EQ(a.ColorDown(), TColor(3351444)) << "carried from the previous look's own down colour";
    EXPECT_EQ(a.CaptionColorDisable(), TColor(8684415));
    a.SetLook(lpbCustom);
    EXPECT_EQ(changes, 3) << "the custom look changes nothing but still raises the change";
    EXPECT_EQ(a.Color(), TColor(9397760));
    b->SetDesigning(false);

    // ImportantTool recolours the caption of the tool looks only, at run time too
    TPersoButtonAppearance tool(nullptr), custom(nullptr);
    tool.SetLook(lpbToolButton);
    tool.SetImportantTool(true);
    EXPECT_EQ(tool.CaptionColor(), TColor(13606400));
    tool.SetImportantTool(false);
    EXPECT_EQ(tool.CaptionColor(), TColor(8684415));
    custom.SetLook(lpbCustom);
    custom.SetImportantTool(true);
    EXPECT_EQ(custom.CaptionColor(), TColor(8684415));
}

TEST_F(PersoButtonTest, AStylerSharesItsAppearanceAndItsButtonsForgetItWhenItGoes)
{
    auto *styler = new TPersoButtonStyler(form);
    auto *a = Button(10, 10);
    auto *b = Button(10, 50);
    a->SetCaption(QStringLiteral("Valider"));
    b->SetCaption(QStringLiteral("Valider"));
    a->SetStyler(styler);
    b->SetStyler(styler);
    b->SetAutoSizeWidth(true);
    EXPECT_EQ(styler->Buttons(), (QList<TPersoButton *>{a, b}));
    // Taken after auto-sizing, as the base of the next check. The margin goes from its initial 4
    // to 20 and counts on both sides, so the width must grow by 2 * 16 = 32; the other button is
    // not auto-sized and stays at 80.
    const int before = b->Width();
    styler->Appearance().SetCaptionMargin(20);
    EXPECT_EQ(b->Width(), before + 2 * (20 - 4)) << "auto-sized buttons re-measure";
    EXPECT_EQ(a->Width(), 80);
    styler->Appearance().SetColorHot(clRed);
    // Full opacity is needed for the exact pixel comparison below, since a partly transparent fill
    // would mix red with the background.
    styler->Appearance().SetOpacity(100);
    // Puts the button in its hot look without moving the mouse, so ColorHot is what gets painted.
    a->SetExternalActivation(true);
    EXPECT_EQ(Shot().pixel(12, 25), Px(clRed)) << "the styler's colours paint";
    // The button is still linked when it is destroyed, so it has to take itself out of the
    // styler's list; a pointer left there would be used at the next appearance change.
    delete a;
    EXPECT_EQ(styler->Buttons(), QList<TPersoButton *>{b}) << "a button that goes leaves the list";
    delete styler;
    EXPECT_EQ(b->Styler(), nullptr);
    b->SetCaption(QStringLiteral("Annuler")); // re-measures with its own appearance, no styler left
    // Back to the button's own margin of 4: the styler's 20 was shared while linked and never
    // written into the button.
    EXPECT_EQ(b->EffectiveAppearance().CaptionMargin(), 4);
    EXPECT_FALSE(Shot().isNull());
}

TEST_F(PersoButtonTest, PicturesComeFromTheOwnPictureThenIndexThenTheStyler)
{
    auto *images = new TPngImageList(form);
    // The list holds one image of 10 by 10, so 0 is its only valid index. It is given to the
    // button alone, which means that the styler's index is also looked up in the button's list.
    images->SetSize(10, 10);
    QImage img(10, 10, QImage::Format_ARGB32);
    img.fill(Qt::green);
    images->AddImage(img);
    auto *styler = new TPersoButtonStyler(form);
    auto *b = Button(0, 0);
    b->SetImages(images);
    // Each source has its own width, so the result names it: 6 for the button's picture, 10 for
    // the list, 4 for the styler's picture. In the second row the styler has a picture too, so 10
    // proves that the button's index wins over it. Indexes 5 and 7 lie outside the list and give
    // no picture.
    struct Row {
        bool ownPicture;
        int ownIndex;
        bool stylerPicture;
        int stylerIndex;
        int width; // of the left picture, 0 for none
    } rows[] = {{true, 0, true, 0, 6}, {false, 0, true, 0, 10}, {false, -1, true, 0, 4},
                {false, -1, false, 0, 10}, {false, 5, false, 7, 0}, {false, -1, false, -1, 0}};
    for (const Row &r : rows) {
        // Unlinked while both appearances change and linked again afterwards, so ResolvePictures
        // is tested on the complete row.
        b->SetStyler(nullptr);
        b->Appearance().SetPictureLeft(r.ownPicture ? Solid(6, 6, qRgb(255, 0, 0)) : TPicture());
        b->Appearance().SetImageIndexLeft(r.ownIndex);
        styler->Appearance().SetPictureLeft(r.stylerPicture ? Solid(4, 4, qRgb(0, 0, 255)) : TPicture());
        styler->Appearance().SetImageIndexLeft(r.stylerIndex);
        b->SetStyler(styler);
        TPicture left, right;
        b->ResolvePictures(left, right);
        EXPECT_EQ(left.Width(), r.width) << r.ownPicture << r.ownIndex << r.stylerPicture << r.stylerIndex;
        EXPECT_TRUE(right.Empty());
    }
    delete images;
    EXPECT_EQ(b->Images(), nullptr) << "a list that goes is forgotten";
}

TEST_F(PersoButtonTest, BackgroundsByStateAndOpacity)
{
    form->SetColor(clWhite);
    // TColor keeps red in the low byte, the reverse of QRgb, so 0xFF0000 below is blue. For
    // opacity 55 the alpha is 55 * 255 / 100, about 140; over white this leaves 255 - 140 = 115 in
    // red and blue, while green stays at 255. The pixel (60, 25) is in the middle of the button.
    struct Row {
        bool transparent;
        int opacity;
        const char *state; // "up", "hot", "down"
        QRgb main;         // a pixel of the main area
    } rows[] = {
        {true, 0, "up", qRgb(255, 255, 255)},   // the parent shows
        {true, 0, "hot", qRgb(0, 0, 255)},      // only the hot fill (TColor red 0, blue 255)
        {false, 0, "up", qRgb(0, 255, 0)},      // solid Color
        {true, 100, "up", qRgb(0, 255, 0)},
        {true, 55, "up", qRgb(115, 255, 115)},  // green at alpha 140 over white
        {true, 100, "down", qRgb(255, 0, 0)},
    };
    for (const Row &r : rows) {
        auto *b = Button(10, 10, 100, 30);
        TPersoButtonAppearance &a = b->Appearance();
        a.SetBorderType(TBorderTypePersoButton::btNone);
        a.SetTransparent(r.transparent);
        a.SetOpacity(r.opacity);
        a.SetColor(TColor(0x00FF00));
        a.SetColorHot(TColor(0xFF0000));
        a.SetColorDown(TColor(0x0000FF));
        if (QLatin1String(r.state) == "hot")
            b->SetExternalActivation(true);
        if (QLatin1String(r.state) == "down") {
            // Going down by code needs a group index, otherwise SetDown would be ignored and the
            // row would sample an unpressed button.
            b->SetGroupIndex(1);
            b->SetDown(true);
        }
        const QImage shot = Shot();
        EXPECT_TRUE(Near(shot.pixel(60, 25), r.main, 2))
            << r.transparent << " " << r.opacity << " " << r.state << " " << std::hex << shot.pixel(60, 25);
        // Each row places its button in the same spot, so the previous one has to go or it would
        // share the sampled pixel and the group.
        delete b;
    }
}

TEST_F(PersoButtonTest, PaintsBorderBandSeparatorAndPicturesAt96And144Dpi)
{
    form->SetColor(clWhite);
    auto *b = Button(10, 10, 120, 30);
    TPersoButtonAppearance &a = b->Appearance();
    // With no fill of its own the button lets the white form through, so a border, band or picture
    // pixel cannot be confused with the background. The hot colour is clNone for the same reason.
    a.SetOpacity(0);
    a.SetBorderColor(TColor(0x0000FF));      // red
    a.SetBorderColorHot(TColor(0x00FF00));   // green
    a.SetLeftOverBandWidth(3);
    a.SetColorDown(TColor(0xFF0000));        // blue band
    a.SetColorHot(clNone);
    a.SetPictureLeft(Solid(10, 10, qRgb(0, 0, 0)));
    a.SetPictureLeftColor(TColor(0x00FFFF)); // tinted yellow
    a.SetPictureRight(Solid(8, 8, qRgb(0, 0, 0)));
    a.SetRightSeparator(true);
    a.SetRightSeparatorColor(TColor(0x808080));
    a.SetRightSeparatorColor2(clBlack);
    b->SetCaption(QStringLiteral("Ok")); // with a caption the left picture sits at PictureMargin
    b->Font().SetColor(clWhite);
    a.SetCaptionColor(clWhite);
    a.SetCaptionColorHot(clWhite);
    // The order matters: the form is scaled once, on the way into the second pass, so 96 dpi has
    // to be measured first.
    for (int dpi : {96, 144}) {
        if (dpi == 144)
            ScaleTo144();
        // Read again in each pass because scaling changes them; the margin of 4 becomes 6. The
        // sampled positions are computed from these values.
        const int pm = a.PictureMargin(), W = b->Width(), H = b->Height(), x0 = b->Left(), y0 = b->Top();
        EXPECT_EQ(pm, dpi == 96 ? 4 : 6);
        b->SetExternalActivation(false);
        QImage shot = Shot();
        EXPECT_EQ(shot.pixel(x0, y0 + H / 2), Px(TColor(0x0000FF))) << dpi << " border";
        EXPECT_EQ(shot.pixel(x0 + W - 1, y0 + H - 1), Px(TColor(0x0000FF))) << dpi << " border's far corner";
        EXPECT_EQ(shot.pixel(x0 + pm + 5, y0 + H / 2), Px(TColor(0x00FFFF))) << dpi << " tinted left picture";
        // Where the right zone starts, counted from the button's left edge. At 96 dpi it is 120 -
        // 8 - 8 = 104, so the separator's first line is at 103 and its second at 104. The picture
        // counts as 8 pixels in both passes.
        const int s = W - 2 * pm - 8;
        EXPECT_EQ(shot.pixel(x0 + s - 1, y0 + H / 2), Px(TColor(0x808080))) << dpi << " separator";
        EXPECT_EQ(shot.pixel(x0 + s, y0 + H / 2), Px(clBlack)) << dpi << " separator's second line";
        EXPECT_EQ(shot.pixel(x0 + W - pm - 4, y0 + H / 2), qRgb(0, 0, 0)) << dpi << " right picture as it is";
        b->SetExternalActivation(true);
        shot = Shot();
        EXPECT_EQ(shot.pixel(x0, y0 + H / 2), Px(TColor(0x00FF00))) << dpi << " hot border";
        // The band scales from 3 to 4.5 and is stored as 5. Sampling its last column and the one
        // after it pins the width exactly.
        const int band = a.LeftOverBandWidth();
        EXPECT_EQ(band, dpi == 96 ? 3 : 5);
        EXPECT_EQ(shot.pixel(x0 + band - 1, y0 + 3), Px(TColor(0xFF0000))) << dpi << " left band";
        EXPECT_EQ(shot.pixel(x0 + band, y0 + 3), qRgb(255, 255, 255)) << dpi << " past the band";
        EXPECT_EQ(shot.pixel(x0 + s - 1, y0 + H / 2), qRgb(255, 255, 255)) << dpi << " no separator when hot";
    }
    b->SetExternalActivation(false);
    b->SetEnabled(false);
    // The black picture was tinted yellow until now; black here shows that the disabled lpbNormal
    // drawing greys the original picture and leaves PictureLeftColor out. Red is tried next,
    // because black alone could not prove the greying.
    a.SetLook(lpbNormal); // run time: only the look, which greys the pictures of a disabled button
    const QImage shot = Shot();
    const QRgb grey = shot.pixel(b->Left() + a.PictureMargin() + 5, b->Top() + b->Height() / 2);
    EXPECT_EQ(grey, qRgb(0, 0, 0)) << "black stays black in grey";
    a.SetPictureLeft(Solid(10, 10, qRgb(255, 0, 0)));
    const QRgb red = Shot().pixel(b->Left() + a.PictureMargin() + 5, b->Top() + b->Height() / 2);
    EXPECT_EQ(qRed(red), qGreen(red));
    EXPECT_EQ(qGreen(red), qBlue(red)) << "a disabled lpbNormal picture is grey";
    a.SetLook(lpbCustom);
    a.SetCaptionColorDisable(TColor(0xFF00FF));
    EXPECT_EQ(Shot().pixel(b->Left() + a.PictureMargin() + 5, b->Top() + b->Height() / 2), Px(TColor(0xFF00FF)))
        << "other looks draw it in CaptionColorDisable";
}

TEST_F(PersoButtonTest, AdjustWidthSizeFromTheCalibriMetrics)
{
    // Comes before the text is measured, since the expected widths need the font that stands in
    // for Calibri.
    InitialiserPolicesPrivees();
    auto *b = Place<TPersoButton>(0, 0, 50, 29);
    b->Font().SetName(QStringLiteral("Calibri"));
    b->Font().SetHeight(-16);
    b->SetCaption(QStringLiteral("Modifier"));
    // A one pixel bitmap is enough, as only its canvas is used, to measure with the button's own
    // font. The expected widths are built on this measure and so follow the text engine in use.
    TBitmap measure(1, 1);
    measure.Canvas().SetFont(b->Font());
    const int text = measure.Canvas().TextWidth(QStringLiteral("Modifier"));
    const int upper = measure.Canvas().TextWidth(QStringLiteral("MODIFIER"));
    // Carlito has Calibri's advances: "Modifier" at 16 px is about 55 px (DejaVu would give 68)
    EXPECT_NEAR(text, 55, 3);
    TPersoButtonAppearance &a = b->Appearance();
    a.SetCaptionMargin(15);
    // With a text of 55 the rows give 87 for the plain button (55 + 2 * 15 + 2), 91 with the 3D
    // border, 93 with the separator and 103 with the 12 pixel picture and its gap of 4. The upper
    // case row uses the wider text.
    struct Row {
        TBorderTypePersoButton border;
        bool upperCase;
        bool separator;
        int picture; // left picture width, 0 for none
        int expected;
    } rows[] = {
        {TBorderTypePersoButton::btSimple, false, false, 0, text + 2 * 15 + 2},
        {TBorderTypePersoButton::bt3D, false, false, 0, text + 2 * 15 + 2 + 4},
        {TBorderTypePersoButton::btSimple, true, false, 0, upper + 2 * 15 + 2},
        {TBorderTypePersoButton::btSimple, false, true, 0, text + 2 * 15 + 4 + 2 + 2},
        {TBorderTypePersoButton::btSimple, false, false, 12, 12 + 4 + text + 2 * 15 + 2},
    };
    for (const Row &r : rows) {
        a.SetBorderType(r.border);
        a.SetCaptionUpperCase(r.upperCase);
        a.SetRightSeparator(r.separator);
        a.SetPictureLeft(r.picture ? Solid(r.picture, 8, qRgb(0, 0, 0)) : TPicture());
        b->AdjustWidthSize();
        EXPECT_EQ(b->Width(), r.expected) << int(r.border) << r.upperCase << r.separator << r.picture;
    }
    EXPECT_EQ(b->Caption(), QStringLiteral("Modifier")) << "upper case is for painting only";
    b->SetAutoSizeWidth(true);
    // The last row's settings are still in force: a 12 pixel picture, its gap of 4, two margins of
    // 15 and 2 more give 48, with an empty caption adding nothing.
    b->SetCaption(QString());
    EXPECT_EQ(b->Width(), 12 + 4 + 2 * 15 + 2) << "a text change re-measures";
}

TEST_F(PersoButtonTest, FormFilesSetTheButtonsAndTheirStylers)
{
    const QString text = QStringLiteral(
        "object Fiche: TForm\n"
        "  object StylerBoutonValider: TPersoButtonStyler\n"
        "    Appearance.BorderColor = 13671936\n"
        "    Appearance.CaptionUpperCase = True\n"
        "    Appearance.Look = lpbNormal\n"
        "    Appearance.BorderType = bt3D\n"
        "    Appearance.ImageIndexLeft = 0\n"
        "  end\n"
        "  object BoutonValider: TPersoButton\n"
        "    Left = 0\n"
        "    Top = 0\n"
        "    Width = 95\n"
        "    Height = 29\n"
        "    Caption = 'Valider'\n"
        "    Default = True\n"
        "    ModalResult = 1\n"
        "    Styler = StylerBoutonValider\n"
        "    Appearance.PictureLeftPosition = plpTop\n"
        "  end\n"
        "  object ZButton: TZELButton\n"
        "    Appearance.Look = blGhost\n"
        "    Appearance.PicturePosition = ppRight\n"
        "  end\n"
        "end\n");
    auto *root = new TForm();
    // The styler comes before the button in the text, and the button names it, so the reader has
    // to turn that name into a link to the component.
    ReadFormText(root, text);
    auto *styler = FormComponent<TPersoButtonStyler>(root, QStringLiteral("StylerBoutonValider"));
    auto *button = FormComponent<TPersoButton>(root, QStringLiteral("BoutonValider"));
    auto *zel = FormComponent<TZELButton>(root, QStringLiteral("ZButton"));
    EXPECT_EQ(button->Styler(), styler);
    EXPECT_EQ(styler->Buttons(), QList<TPersoButton *>{button});
    EXPECT_EQ(styler->Appearance().BorderColor(), TColor(13671936));
    EXPECT_EQ(styler->Appearance().BorderType(), TBorderTypePersoButton::bt3D);
    EXPECT_TRUE(button->Default());
    EXPECT_EQ(button->ModalResult(), mrOk);
    EXPECT_EQ(button->Appearance().PictureLeftPosition(), plpTop);
    EXPECT_EQ(button->Appearance().CaptionMargin(), 4) << "an omitted value keeps the initial one, not 15";
    // The button's own border colour, not the 13671936 of its styler: linking does not copy the
    // styler's values into the button.
    EXPECT_EQ(button->Appearance().BorderColor(), TColor(15263976));
    EXPECT_EQ(zel->Appearance().Look(), blGhost);
    EXPECT_EQ(zel->Appearance().Color(), clNone) << "a new look applies when it differs";
    EXPECT_EQ(zel->Appearance().PicturePosition(), ppRight);
    // The form was created without an owner, so the test frees it, and with it the components it
    // owns.
    delete root;
}

TEST_F(PersoButtonTest, ALinkedActionGivesItsImageGroupAndCheckedState)
{
    auto *images = new TPngImageList(form);
    images->SetSize(8, 8);
    for (QRgb c : {qRgb(255, 0, 0), qRgb(0, 255, 0)}) {
        QImage img(8, 8, QImage::Format_ARGB32);
        img.fill(c);
        images->AddImage(img);
    }
    auto *list = new TActionList(form);
    list->SetImages(images);
    auto *action = new TAction(form);
    action->SetActionList(list);
    action->SetImageIndex(0);
    // The button has no group index yet, so it takes this 2 when the action is linked.
    action->SetGroupIndex(2);
    auto *b = Button(0, 0);
    b->SetAllowAllUp(true);
    int executed = 0;
    action->OnExecute = [&](TBasicAction *) { ++executed; };
    b->SetAction(action);
    EXPECT_EQ(b->GroupIndex(), 2) << "taken while the button had none";
    // Stops the test when there is no picture, because the next line dereferences its graphic.
    ASSERT_FALSE(b->Appearance().PictureLeft().Empty());
    EXPECT_EQ(b->Appearance().PictureLeft().Graphic()->Image().pixel(4, 4), qRgb(255, 0, 0));
    action->SetImageIndex(1);
    EXPECT_EQ(b->Appearance().PictureLeft().Graphic()->Image().pixel(4, 4), qRgb(0, 255, 0))
        << "a picture that came from the action follows it";
    // The list holds the indexes 0 and 1, so 7 matches no image; the button must then lose the
    // green picture rather than keep a stale one.
    action->SetImageIndex(7);
    EXPECT_TRUE(b->Appearance().PictureLeft().Empty()) << "an index outside the list empties it";
    // Button and action were both off until now, and that agreement is the condition for the
    // button to follow the change.
    action->SetChecked(true);
    EXPECT_TRUE(b->Down()) << "the button showed the action's state, so it follows it";
    b->Click();
    EXPECT_EQ(executed, 1) << "a click without OnClick runs the action";
    // a picture of the button's own stays
    b->Appearance().SetPictureLeft(Solid(8, 8, qRgb(0, 0, 255)));
    // Index 0 is the red image, so a picture that still followed the action would turn red; the
    // blue one set by hand has ended that link.
    action->SetImageIndex(0);
    EXPECT_EQ(b->Appearance().PictureLeft().Graphic()->Image().pixel(4, 4), qRgb(0, 0, 255));
}
