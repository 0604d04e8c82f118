/*
 * Checks the title bar that a borderless popup form draws for itself, together with the toggle
 * switches found on such forms. The fixture puts a bar on a 400 pixel wide form and installs a
 * command sink, so what the bar would send to the window system is recorded and partly acted out.
 * The tests then read the button layout, send mouse events, compare painted pixels, scale the
 * form, apply a style manager and load a form file. One test gives the sink up and works against
 * the real window system.
 */
#include "controls/Didar.Utils.h"
#include "controls/Didar.ZELPopupTitleBar.h"
#include "controls/Didar.ZELStyleManager.h"
#include "controls/Didar.ZELToggleSwitch.h"
#include "controls/GlobalPolicesPrivees.h"
#include "platform/vcl/FormReader.h"
#include "tests/controls/controls_support.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <vector>

using namespace vcl;
using namespace controlstest;

namespace {

using B = TZELPopupTitleBar;

class PopupTitleBarTest : public FormFixture {
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        // The form gets a border, icons and a caption before the bar exists, so that the tests can
        // see the bar take the first two away.
        form->SetBorderStyle(bsSizeable);
        form->SetBorderIcons(TBorderIcons(biSystemMenu | biMinimize | biMaximize));
        form->SetCaption(QStringLiteral("Paramètres du connecteur"));
        form->Font().SetName(QStringLiteral("DejaVu Sans"));
        // The form is passed as the owner and not only as the parent: it is the owner that the bar
        // restyles and builds its buttons for.
        bar = new B(form);
        bar->SetParent(form);
        form->SetBounds(40, 40, 400, 300); // borderless now: the client area is the window
        // Maximise and restore are applied to the form, because the bar's button depends on the
        // resulting window state. Other commands, such as minimise or a drag, are only recorded.
        former = SetTitleBarCommandSink([this](TCustomForm *f, WPARAM command) {
            commands.push_back(command);
            // what the window system would make of them
            if (command == SC_MAXIMIZE)
                f->SetWindowState(wsMaximized);
            else if (command == SC_RESTORE)
                f->SetWindowState(wsNormal);
        });
    }
    void TearDown() override
    {
        // The sink refers to this fixture, so it must be gone before the fixture is torn down,
        // when a late command could still reach it.
        SetTitleBarCommandSink(former);
        FormFixture::TearDown();
        ResetForms();
        // One test changes the scale to 144 dpi. Resetting it here keeps the pixel values of the
        // following tests valid.
        ResetDpiMetrics();
    }
    // Clicks with real mouse events on the window, so the hit test, the hover and the capture take
    // part, unlike a direct call of Click().
    void ClickButton(B::TTitleButton which)
    {
        TZELButton *b = bar->Button(which);
        // A failed ASSERT leaves only this helper and not the calling test, which then goes on
        // without the click.
        ASSERT_NE(b, nullptr);
        // The events are sent to the form's window, so the centre is converted from the button's
        // coordinates to those of the form.
        const TPoint centre = b->ClientToParent({b->Width() / 2, b->Height() / 2}, form);
        QTest::mouseMove(Window(), QPoint(centre.X, centre.Y));
        QTest::mouseClick(Window(), Qt::LeftButton, {}, QPoint(centre.X, centre.Y));
        Pump();
    }
    B *bar = nullptr;
    std::vector<WPARAM> commands;
    TTitleBarCommandSink former;
};

} // namespace

TEST_F(PopupTitleBarTest, TheBarTakesTheFormsBorderAndSitsOnTop)
{
    EXPECT_EQ(form->BorderStyle(), bsNone);
    EXPECT_EQ(form->BorderIcons(), TBorderIcons());
    EXPECT_EQ(bar->Align(), alTop);
    EXPECT_EQ(bar->Height(), 72);
    EXPECT_EQ(bar->Width(), form->ClientWidth());
    EXPECT_EQ(bar->Color(), clWhite);
    // The bar does not take over the form's three icons: it starts with the system menu alone,
    // which means a close button only.
    EXPECT_EQ(bar->BorderIcons(), TBorderIcons(biSystemMenu));
    EXPECT_EQ(bar->TitleFontColor(), TColor(3879724));
    // restyled once: a border given back later stays
    form->SetBorderStyle(bsSingle);
    // Makes the bar lay itself out again, the moment at which it could wrongly take the border a
    // second time.
    bar->SetButtonSize(36);
    EXPECT_EQ(form->BorderStyle(), bsSingle);

    // without a form as owner nothing is set up, and painting still works
    auto *loose = new B(nullptr);
    loose->SetParent(form);
    // These icons would give two buttons on a bar that has a form as its owner.
    loose->SetBorderIcons(TBorderIcons(biSystemMenu | biMaximize));
    for (int i = B::tbClose; i <= B::tbHelp; ++i)
        EXPECT_EQ(loose->Button(B::TTitleButton(i)), nullptr);
    EXPECT_FALSE(Shot().isNull());
    // Nothing owns this bar, so the test has to delete it.
    delete loose;
}

TEST_F(PopupTitleBarTest, ButtonsAreLaidOutFromTheRightPerBorderIconsSet)
{
    // 400 wide, 72 high, buttons of 40: y = 16, the close button at 400 - 40 - 16
    constexpr int none = -1;
    struct Row {
        TBorderIcons icons;
        // Places are filled from the right in the order close, maximise, minimise, help, each 40
        // further left, and an absent icon leaves no gap: help is at 224 after three buttons but
        // at 304 after the close button alone. Without biSystemMenu there are no buttons at all,
        // whatever else is set.
        int close, maximize, minimize, help; // left edges
    } rows[] = {
        {TBorderIcons(biSystemMenu | biMaximize | biMinimize | biHelp), 344, 304, 264, 224},
        {TBorderIcons(biSystemMenu), 344, none, none, none},
        {TBorderIcons(biSystemMenu | biMaximize), 344, 304, none, none},
        {TBorderIcons(biSystemMenu | biMinimize), 344, none, 304, none},
        {TBorderIcons(biSystemMenu | biMaximize | biMinimize), 344, 304, 264, none},
        {TBorderIcons(biSystemMenu | biHelp), 344, none, none, 304},
        {TBorderIcons(biHelp), none, none, none, none},
        {TBorderIcons(biMaximize | biMinimize), none, none, none, none},
        {TBorderIcons(biSystemMenu | biMinimize | biHelp), 344, none, 304, 264},
    };
    // In the order of TTitleButton, since the loop uses the same index for the buttons, the left
    // edges and the characters. The help character has code 0, so its caption is one character
    // long and not empty.
    const QString characters[] = {QStringLiteral("r"), QStringLiteral("1"), QStringLiteral("0"), QString(QChar(0))};
    for (const Row &r : rows) {
        SCOPED_TRACE(int(r.icons));
        bar->SetBorderIcons(r.icons);
        const int lefts[] = {r.close, r.maximize, r.minimize, r.help};
        int leftmost = none;
        for (int i = B::tbClose; i <= B::tbHelp; ++i) {
            TZELButton *b = bar->Button(B::TTitleButton(i));
            if (lefts[i] == none) {
                EXPECT_EQ(b, nullptr) << "button " << i;
                continue;
            }
            ASSERT_NE(b, nullptr) << "button " << i;
            EXPECT_EQ(b->BoundsRect(), Bounds(lefts[i], 16, 40, 40)) << "button " << i;
            EXPECT_EQ(b->Parent(), bar);
            EXPECT_EQ(b->Owner(), bar);
            EXPECT_EQ(b->Caption(), characters[i]) << "button " << i;
            // Keeps the smallest left edge seen so far, which is where the caption has to stop.
            leftmost = leftmost == none ? lefts[i] : std::min(leftmost, lefts[i]);
        }
        // The caption ends 2 pixels before the leftmost button, at 224 - 2 = 222 with all four, or
        // 8 pixels before the bar's edge, at 392, when there is none.
        EXPECT_EQ(bar->CaptionRect(), TRect(16, 4, leftmost == none ? 400 - 8 : leftmost - 2, 68));
    }
}

TEST_F(PopupTitleBarTest, ButtonsFollowTheRightEdgeAndTheirSize)
{
    bar->SetBorderIcons(TBorderIcons(biSystemMenu | biMinimize));
    // The close button keeps its margin of 16 on the right: 500 - 40 - 16 = 444, and minimise
    // stands 40 further left at 404.
    form->SetClientWidth(500);
    EXPECT_EQ(bar->Button(B::tbClose)->Left(), 444);
    EXPECT_EQ(bar->Button(B::tbMinimize)->Left(), 404);
    // The margin is half of the height left over, (72 - 30) / 2 = 21, and it serves for the top
    // and for the right side alike.
    bar->SetButtonSize(30); // y = 21
    EXPECT_EQ(bar->Button(B::tbClose)->BoundsRect(), Bounds(500 - 30 - 21, 21, 30, 30));
    EXPECT_EQ(bar->Button(B::tbMinimize)->BoundsRect(), Bounds(500 - 60 - 21, 21, 30, 30));
    // With the lower bar the same rule gives (50 - 30) / 2 = 10.
    bar->SetTitleHeight(50);
    EXPECT_EQ(bar->Height(), 50);
    EXPECT_EQ(bar->Button(B::tbClose)->Top(), 10);
}

TEST_F(PopupTitleBarTest, ButtonsAreToolBarButtonsShowingTheWindowButtonCharacters)
{
    bar->SetBorderIcons(TBorderIcons(biSystemMenu | biMaximize));
    for (TZELButton *b : {bar->Button(B::tbClose), bar->Button(B::tbMaximize)}) {
        const TZELButtonAppearance &a = b->Appearance();
        EXPECT_EQ(a.Look(), blToolBar);
        EXPECT_EQ(a.Opacity(), 100);
        EXPECT_EQ(a.PictureMargin(), 10);
        EXPECT_TRUE(a.PictureStretch());
        EXPECT_EQ(a.CaptionAlignment(), taCenter);
        EXPECT_EQ(a.CaptionMargin(), 0);
        EXPECT_EQ(b->Font().Name(), QStringLiteral("Marlett"));
        EXPECT_EQ(b->Font().Size(), 12);
        EXPECT_EQ(b->Font().Style(), TFontStyles());
        EXPECT_EQ(b->Anchors(), TAnchors(akTop | akRight));
    }
    // The new size must reach the buttons that already exist, not just those created later.
    bar->SetIconFontSize(20);
    EXPECT_EQ(bar->Button(B::tbClose)->Font().Size(), 20);
    EXPECT_EQ(bar->Button(B::tbMaximize)->Font().Size(), 20);
    // the close character is drawn: ink in the middle of the button
    ShowForm();
    const QImage shot = Shot();
    const TRect r = bar->Button(B::tbClose)->BoundsRect();
    // Only the inner 30 by 30 pixels are searched, so that something drawn along the button's edge
    // cannot pass for the character.
    EXPECT_FALSE(InkBox(shot, qRgb(255, 255, 255), QRect(r.Left + 5, r.Top + 5, 30, 30)).isEmpty());
}

TEST_F(PopupTitleBarTest, GlyphsTakeThePlaceOfCharactersWhenTheListHasThem)
{
    auto *list = new TSvgImageList(form);
    list->SetSize(16, 16);
    list->Add(QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
                             "<rect width='16' height='16' fill='#212121'/></svg>"),
              QStringLiteral("fermer"));
    bar->SetBorderIcons(TBorderIcons(biSystemMenu | biHelp));
    bar->SetImages(list);
    bar->SetImageIndex(B::tbClose, 0);
    // The pointer is used again after the list is deleted and the bar is set up anew, so
    // SetupTitleBar has to keep a button whose icon is still wanted and not replace it.
    TZELButton *close = bar->Button(B::tbClose);
    EXPECT_EQ(close->Images(), list);
    EXPECT_EQ(close->Appearance().ImageIndex(), 0);
    // The caption is cleared while a glyph is there, or both would be drawn over each other.
    EXPECT_EQ(close->Caption(), QString());
    // help has no glyph of its own: its character stays
    EXPECT_EQ(bar->Button(B::tbHelp)->Caption(), QString(QChar(0)));
    // the list goes: back to the character
    delete list;
    // The bar must drop its reference when the list dies, since any later set-up would read a
    // deleted object.
    EXPECT_EQ(bar->Images(), nullptr);
    bar->SetupTitleBar();
    EXPECT_EQ(close->Images(), nullptr);
    EXPECT_EQ(close->Caption(), QStringLiteral("r"));
}

TEST_F(PopupTitleBarTest, WindowButtonsSendTheirSystemCommands)
{
    bar->SetBorderIcons(TBorderIcons(biSystemMenu | biMaximize | biMinimize | biHelp));
    TControl *helpSender = nullptr;
    bar->OnHelpClick = [&](TControl *sender) { helpSender = sender; };
    ShowForm();
    // The rows form one sequence: each click starts from the window state the row before it left.
    // The maximise button thus alternates between the two commands, and its character between "1"
    // for a normal window and "2" for a maximised one.
    struct Row {
        B::TTitleButton button;
        std::vector<WPARAM> commands;
        TWindowState state;
        QString maximizeCaption;
    } rows[] = {
        {B::tbMaximize, {SC_MAXIMIZE}, wsMaximized, QStringLiteral("2")},
        {B::tbMaximize, {SC_RESTORE}, wsNormal, QStringLiteral("1")},
        {B::tbMaximize, {SC_MAXIMIZE}, wsMaximized, QStringLiteral("2")},
        {B::tbMaximize, {SC_RESTORE}, wsNormal, QStringLiteral("1")},
        {B::tbMinimize, {SC_MINIMIZE}, wsNormal, QStringLiteral("1")},
        {B::tbHelp, {}, wsNormal, QStringLiteral("1")},
    };
    // Serves only to number the rows in a failure message, since the same button appears in
    // several of them.
    int n = 0;
    for (const Row &r : rows) {
        SCOPED_TRACE(n++);
        commands.clear();
        ClickButton(r.button);
        EXPECT_EQ(commands, r.commands);
        // After a minimise the state is still normal, because the sink records that command
        // without applying it.
        EXPECT_EQ(form->WindowState(), r.state);
        EXPECT_EQ(bar->Button(B::tbMaximize)->Caption(), r.maximizeCaption);
    }
    // The handler receives the button that was clicked as its sender, not the bar.
    EXPECT_EQ(helpSender, bar->Button(B::tbHelp));

    bool closed = false;
    form->OnClose = [&](TCustomForm *, TCloseAction &) { closed = true; };
    commands.clear();
    ClickButton(B::tbClose);
    // Closing takes the form's own way, with OnClose and without a system command. The form is
    // only hidden by it, so it can still be read here.
    EXPECT_TRUE(closed);
    EXPECT_FALSE(form->Visible());
    EXPECT_TRUE(commands.empty());
}

// A press on the free part of the bar sends the drag command at once, without waiting for the
// pointer to move, and the right button does the same as the left.
TEST_F(PopupTitleBarTest, PressingTheBarHandsTheMoveToTheWindowSystem)
{
    ShowForm();
    struct Row {
        Qt::MouseButton button;
        QPoint at, release;
        // The point 364, 36 is the centre of the close button, 344 + 20 and 16 + 20. A press there
        // belongs to the button and must not start a drag. At y = 150 the pointer is past the
        // bar's 72 pixels and on the form itself.
        std::vector<WPARAM> commands;
    } rows[] = {
        {Qt::LeftButton, {100, 30}, {100, 30}, {SC_DRAGMOVE}},
        {Qt::RightButton, {200, 50}, {200, 50}, {SC_DRAGMOVE}},
        {Qt::LeftButton, {364, 36}, {100, 150}, {}}, // on the close button, let go elsewhere
        {Qt::LeftButton, {100, 150}, {100, 150}, {}}, // below the bar
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.at.x());
        commands.clear();
        QTest::mouseMove(Window(), r.at);
        QTest::mousePress(Window(), r.button, {}, r.at);
        Pump();
        EXPECT_EQ(commands, r.commands);
        if (r.button == Qt::LeftButton && !r.commands.empty()) {
            EXPECT_EQ(GetCaptureControl(), nullptr) << "the capture goes before the move";
        }
        // For the close button the release lies outside it, so the press never becomes a click.
        // The release also leaves no button held down for the next row.
        QTest::mouseMove(Window(), r.release);
        QTest::mouseRelease(Window(), r.button, {}, r.release);
        Pump();
    }
    // a press on the close button alone closes nothing
    EXPECT_TRUE(form->Visible());
}

TEST_F(PopupTitleBarTest, PaintsTheCaptionTheBaseLineAndTheTitleColour)
{
    bar->SetBorderIcons(TBorderIcons(biSystemMenu | biMaximize | biMinimize));
    QImage shot = Shot();
    const QRgb white = qRgb(255, 255, 255);
    EXPECT_EQ(shot.pixel(5, 5), white) << "clDefault paints white";
    EXPECT_EQ(shot.pixel(5, 71), Px(clSilver)) << "the base line on the last row";
    EXPECT_EQ(shot.pixel(390, 71), Px(clSilver));
    // The area stops at row 70, because row 71 holds the base line and would stretch the box over
    // the full width.
    const QRect ink = InkBox(shot, white, QRect(0, 0, 400, 71));
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 16);
    // a bold caption in the title colour, vertically centred
    bool titleInk = false;
    for (int y = ink.top(); y <= ink.bottom(); ++y)
        for (int x = ink.left(); x < 250; ++x)
            titleInk |= Near(shot.pixel(x, y), Px(TColor(3879724)), 10);
    EXPECT_TRUE(titleInk);
    // The middle of a bar 72 high is 36. The tolerance of 4 allows for letters that are not
    // equally tall above and below their middle.
    EXPECT_NEAR((ink.top() + ink.bottom()) / 2, 36, 4);

    // a caption too long for the bar ends before the buttons
    form->SetCaption(QString(60, QChar(u'W')));
    shot = Shot();
    // up to the minimise button, whose own character lies beyond
    const QRect captionInk = InkBox(shot, white, QRect(0, 0, bar->Button(B::tbMinimize)->Left(), 71));
    // The minimise button starts at 264, so the caption has to end by 262. The next check asks for
    // ink within 40 pixels of that limit, which rules out a text cut off much too early.
    EXPECT_LE(captionInk.right(), bar->CaptionRect().Right);
    EXPECT_GT(captionInk.right(), bar->CaptionRect().Right - 40) << "the text fills the rectangle up to the ellipsis";

    bar->SetTitleColor(clLime);
    bar->SetBaseLine(false);
    bar->SetShowCaption(false);
    shot = Shot();
    EXPECT_EQ(bar->Color(), clLime);
    // With the caption and the base line switched off, the three points, which were background,
    // line and caption area before, must all show the title colour.
    EXPECT_EQ(shot.pixel(5, 5), Px(clLime));
    EXPECT_EQ(shot.pixel(5, 71), Px(clLime));
    EXPECT_EQ(shot.pixel(100, 36), Px(clLime));
    bar->SetTitleColor(clDefault);
    // Setting clDefault again brings white back, so the lime does not stick.
    EXPECT_EQ(bar->Color(), clWhite);
}

TEST_F(PopupTitleBarTest, AMonitorChangeScalesTheButtonsAndKeepsTheScaledHeight)
{
    bar->SetBorderIcons(TBorderIcons(biSystemMenu | biMaximize));
    ScaleTo144();
    EXPECT_FLOAT_EQ(DpiRatio(), 1.5f);
    // Everything grows by 1.5: the button from 40 to 60, the bar from 72 to 108. The margin
    // follows from the new sizes, (108 - 60) / 2 = 24.
    EXPECT_EQ(bar->ButtonSize(), 60);
    EXPECT_EQ(bar->Height(), 108);
    EXPECT_EQ(bar->TitleHeight(), 108);
    // Read from the bar and not assumed, since the buttons are to be placed from whatever width
    // the scaled form has.
    const int w = bar->Width();
    EXPECT_EQ(bar->Button(B::tbClose)->BoundsRect(), Bounds(w - 60 - 24, 24, 60, 60));
    EXPECT_EQ(bar->Button(B::tbMaximize)->BoundsRect(), Bounds(w - 120 - 24, 24, 60, 60));
}

TEST_F(PopupTitleBarTest, ApplyToRestylesTitleBarsAndSwitches)
{
    auto *panel = Place<TFond>(0, 100, 300, 80);
    // The switch sits on a panel, not directly on the form, so ApplyTo has to go down through the
    // child controls to reach it.
    auto *sw = Place<TZELToggleSwitch>(10, 10, 120, 24, panel);
    TZELStyleManager manager;
    manager.PopupTitleBar()->SetColor(clYellow);
    manager.ToggleSwitch()->SetBorderColor(clRed);
    manager.ToggleSwitch()->SetColor(clAqua);
    manager.ToggleSwitch()->SetSwitchWidth(50); // not carried by AssignTo
    EXPECT_EQ(StyledKindOf(bar), int(skPopupTitleBar));
    EXPECT_EQ(StyledKindOf(sw), int(skToggleSwitch));
    manager.ApplyTo(form);
    EXPECT_EQ(bar->Color(), clYellow);
    EXPECT_EQ(sw->BorderColor(), clRed);
    EXPECT_EQ(sw->Color(), clAqua);
    // Still 36 although the manager's switch was set to 50: this property is left as each switch
    // has it.
    EXPECT_EQ(sw->SwitchWidth(), 36);
    // what a switch paints follows: the outline in the new border colour
    sw->SetParentBackground(false);
    const QImage shot = Shot();
    // The switch is at 10, 110 on the form. Adding 18 gives the middle of its 36 wide track, away
    // from the rounded ends, and adding 2 gives the row of the outline.
    const QRgb outline = shot.pixel(10 + 18, 100 + 10 + 2);
    // Compares the two channels instead of asking for pure red, so smoothing of the edge does not
    // fail the test.
    EXPECT_GT(qRed(outline) - qGreen(outline), 60) << std::hex << outline;
}

TEST_F(PopupTitleBarTest, APopupFormWithItsTitleBarAndSwitchesAsShown)
{
    InitialiserPolicesPrivees();
    form->Font().SetName(QStringLiteral("Calibri"));
    form->Font().SetHeight(-14);
    form->SetBounds(60, 60, 460, 330);
    bar->SetBorderIcons(TBorderIcons(biSystemMenu | biMaximize | biMinimize | biHelp));
    struct Row {
        const char *caption;
        bool checked, enabled, hovered;
    } rows[] = {
        {"", false, true, false},           {"", true, true, false},
        {"Actif", false, true, false},      {"Actif", true, true, false},
        {"Désactivé", true, false, false},  {"Survolé", false, true, true},
    };
    std::vector<TZELToggleSwitch *> switches;
    for (int i = 0; i < int(std::size(rows)); ++i) {
        // Two columns 200 apart and rows 40 apart: the switch with i = 3 lands at 224, 136.
        auto *s = Place<TZELToggleSwitch>(24 + (i % 2) * 200, 96 + (i / 2) * 40, 180, 24);
        s->SetCaption(QString::fromUtf8(rows[i].caption));
        s->SetChecked(rows[i].checked); // no window yet: at its end at once
        s->SetEnabled(rows[i].enabled);
        switches.push_back(s);
    }
    ShowForm();
    for (int i = 0; i < int(std::size(rows)); ++i)
        if (rows[i].hovered) {
            const TPoint at = switches[i]->ClientToParent({20, 12}, form);
            // The pointer first goes to a point outside the track, so the second move is a real
            // entry and sets the hover state.
            QTest::mouseMove(Window(), QPoint(at.X - 30, at.Y + 30));
            QTest::mouseMove(Window(), QPoint(at.X, at.Y));
            Pump();
            EXPECT_TRUE(switches[i]->Hovered());
        }
    // Both pictures must show the same finished state, so pending work is left to end before
    // either is taken.
    zeltest::Settle();
    const QImage painted = Shot();
    // Grabbed from the window widget, while painted comes from the controls. Both are read without
    // transparency, so the pixels can be compared directly.
    const QImage shown = FrameWidgetOf(form)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // what the window shows is what the controls paint: the track of every switch, the
    // knob, the title's buttons
    for (TZELToggleSwitch *s : switches)
        for (const QPoint p : {QPoint(4, 12), QPoint(18, 12), QPoint(32, 12), QPoint(1, 1)}) {
            const TPoint at = s->ClientToParent({p.x(), p.y()}, form);
            EXPECT_TRUE(Near(shown.pixel(at.X, at.Y), painted.pixel(at.X, at.Y), 2))
                << s->Caption().toStdString() << " " << p.x() << "," << p.y();
        }
    EXPECT_TRUE(Near(shown.pixel(5, 71), Px(clSilver), 2));
    EXPECT_TRUE(Near(shown.pixel(5, 5), qRgb(255, 255, 255), 2));
    // Without this variable the pictures are not written and the screen is not read. The
    // comparisons above run in either case.
    if (const char *dir = std::getenv("ZEL_SCREENSHOT_DIR")) {
        painted.save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("popup-switches-painted.png")));
        QTest::qWait(300); // the compositor's first frame
        QWidget *frame = FrameWidgetOf(form);
        // The picture is cut out of the whole screen, so the position of the frame has to be in
        // screen coordinates.
        const QPoint at = frame->mapToGlobal(QPoint(0, 0));
        const QPixmap screen =
            QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), frame->width(), frame->height());
        EXPECT_FALSE(screen.isNull());
        screen.save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("popup-switches.png")));
    }
}

TEST_F(PopupTitleBarTest, OnTheWindowSystemTheButtonsMaximiseAndRestoreAndTheBarDragsTheWindow)
{
    ZEL_NEEDS_WINDOW_SYSTEM();
    // With the recording sink in place, the window would neither move nor change its size on the
    // screen.
    SetTitleBarCommandSink(nullptr); // the form's own WM_SYSCOMMAND
    bar->SetBorderIcons(TBorderIcons(biSystemMenu | biMaximize));
    ShowForm();
    zeltest::Settle();

    // This point is on the bar and far left of the buttons, so the press there starts a drag.
    const TPoint start = form->ClientToScreen({100, 30});
    const TPoint origin = form->ClientOrigin();
    ASSERT_TRUE(zeltest::XDo({"mousemove", "--sync", QString::number(start.X), QString::number(start.Y)}));
    ASSERT_TRUE(zeltest::XDo({"mousedown", "1"}));
    // The press has to be handled, and the move handed over, before the pointer travels. Otherwise
    // the window system could miss part of the way.
    zeltest::Settle();
    ASSERT_TRUE(zeltest::XDo({"mousemove", QString::number(start.X + 30), QString::number(start.Y + 20)}));
    ASSERT_TRUE(zeltest::XDo({"mousemove", QString::number(start.X + 60), QString::number(start.Y + 40)}));
    zeltest::Settle();
    ASSERT_TRUE(zeltest::XDo({"mouseup", "1"}));
    // The pointer travels 60 to the right and 40 down in two steps, and the window must have
    // followed by the same amount.
    const TPoint moved{origin.X + 60, origin.Y + 40};
    // The window system answers in its own time, so the position is polled for up to 5 seconds
    // instead of being read once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->ClientOrigin() == moved; }, 5000))
        << form->ClientOrigin().X << "," << form->ClientOrigin().Y;

    ClickButton(B::tbMaximize);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->WindowState() == wsMaximized; }, 5000));
    EXPECT_EQ(bar->Button(B::tbMaximize)->Caption(), QStringLiteral("2"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->Width() > 460; }, 5000)) << form->Width();
    // the buttons followed the right edge
    EXPECT_EQ(bar->Button(B::tbClose)->Left(), bar->Width() - 40 - 16);
    zeltest::Settle();
    ClickButton(B::tbMaximize);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->WindowState() == wsNormal; }, 5000));
    EXPECT_EQ(bar->Button(B::tbMaximize)->Caption(), QStringLiteral("1"));
    // The state can change before the size does, so the width gets a wait of its own. It must be
    // back at the 400 the fixture set.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->Width() == 400; }, 5000)) << form->Width();
}

TEST_F(PopupTitleBarTest, AConnectorSettingsFormFileGivesTheBarAndTheSwitchTheirValues)
{
    QFile file(QStringLiteral(ZEL_TEST_DATA "/FicheParametresConnecteur.dfm"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The fixture's form is replaced by an empty one for the file to fill. The old bar goes with
    // it, so bar must not be used from here on, and titleBar takes its place.
    delete form;
    form = new TForm();
    int changes = 0, helps = 0;
    TMethodTable methods;
    // The handlers are entered under the names the file uses, and before the reading, which binds
    // events by name.
    methods.Add<TNotifyEvent>(QStringLiteral("ActifChange"), [&](TControl *) { ++changes; });
    methods.Add<TNotifyEvent>(QStringLiteral("titleBarHelpClick"), [&](TControl *) { ++helps; });
    ReadFormText(form, QString::fromLatin1(file.readAll()), methods);
    auto *titleBar = FormComponent<B>(form, QStringLiteral("titleBar"));
    auto *actif = FormComponent<TZELToggleSwitch>(form, QStringLiteral("Actif"));
    ASSERT_NE(titleBar, nullptr);
    ASSERT_NE(actif, nullptr);

    EXPECT_EQ(form->BorderStyle(), bsNone) << "the bar restyles its form after loading too";
    EXPECT_EQ(titleBar->Height(), 60);
    EXPECT_EQ(titleBar->ButtonSize(), 32);
    EXPECT_EQ(titleBar->TitleFontSize(), 14);
    EXPECT_EQ(titleBar->ImageIndex(B::tbClose), 0);
    EXPECT_EQ(titleBar->ImageIndex(B::tbHelp), -1) << "omitted: the constructor's value";
    // no image list on the form: the close button shows its character
    ASSERT_NE(titleBar->Button(B::tbClose), nullptr);
    EXPECT_EQ(titleBar->Button(B::tbClose)->Caption(), QStringLiteral("r"));
    // The form is 420 wide, and the margin is (60 - 32) / 2 = 14, so the close button is at 374.
    // Minimise follows at 342 and help at 310, as there is no maximise button to take a place
    // between them.
    EXPECT_EQ(titleBar->Button(B::tbClose)->BoundsRect(), Bounds(420 - 32 - 14, 14, 32, 32));
    EXPECT_EQ(titleBar->Button(B::tbMinimize)->Left(), 420 - 64 - 14);
    EXPECT_EQ(titleBar->Button(B::tbMaximize), nullptr);
    EXPECT_EQ(titleBar->Button(B::tbHelp)->Left(), 420 - 96 - 14);
    titleBar->Button(B::tbHelp)->Click();
    EXPECT_EQ(helps, 1);

    EXPECT_TRUE(actif->Checked());
    EXPECT_EQ(actif->KnobPosition(), 40 - 20);
    EXPECT_EQ(actif->KnobSpacing(), 9);
    EXPECT_EQ(actif->BorderWidth(), 2);
    EXPECT_EQ(actif->SwitchHeight(), 20) << "omitted: the style's value";
    // The switch is loaded as checked, yet its change event must stay silent, or opening the form
    // would look like an action of the user.
    EXPECT_EQ(changes, 0) << "nothing reported while the file was read";
    // The window is created first, so the change below happens on a live control. It must then be
    // reported exactly once.
    actif->HandleNeeded();
    actif->SetChecked(false);
    EXPECT_EQ(changes, 1);
}
