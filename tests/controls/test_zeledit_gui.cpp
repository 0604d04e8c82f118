// The styled edit: its frame geometry, state colours, the frame painted over the parent's
// background, the non-client mouse states and the posted click, the colour kept while
// disabled, and the style manager restyling it. A form with every look is shown for a
// screenshot (ZEL_CONTROLS_SCREENSHOT names the PNG).
#include "controls/Didar.ZELEdit.h"
#include "controls/Didar.ZELStyleManager.h"
#include "controls/GlobalStyle.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Resources.h"
#include "platform/vcl/WidgetBackend.h"
#include "tests/controls/controls_support.h"
#include "tests/support/window_system.h"

#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <functional>

using namespace vcl;
using namespace controlstest;

namespace {

// The rectangle fills the whole view box, so the image leaves ink wherever it is drawn.
const QByteArray kSquareSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">)"
                              R"(<rect x="0" y="0" width="16" height="16" fill="#212121"/></svg>)";

// Each test gets a fresh form and its own start and end of the style manager, so a style set in
// one test does not reach the next.
class ZELEditTest : public FormFixture {
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        // This must come before the first edit is made, because a new TZELEdit takes its starting
        // values from the current style manager.
        InitialiserStyleManager();
        RegisterZELEditClasses();
        // The tests ask for this image as "carre"; the edit's lookup has to arrive at this
        // upper-case name with its _SVG ending.
        RegisterResource(QStringLiteral("CARRE_SVG"), kSquareSvg);
        form->SetBorderStyle(zeltest::OnWindowSystem() ? bsSizeable : bsNone);
        form->SetBounds(60, 60, 420, 330);
    }
    void TearDown() override
    {
        // The forms go first, then pending events are drained, and only then is the style manager
        // shut down, so edits and late messages still find it. The form pointer is cleared because
        // the fixture's form no longer exists after the reset.
        ResetForms();
        form = nullptr;
        zeltest::Settle();
        FinaliserStyleManager();
    }
    // The font is fixed here so that measured line heights do not depend on the manager's font. A
    // height of -12 is 9 points at 96 DPI (12 * 72 / 96).
    TZELEdit *Edit(int left, int top, int width = 200, int height = 32)
    {
        auto *e = Place<TZELEdit>(left, top, width, height);
        e->Font().SetName(QStringLiteral("DejaVu Sans"));
        e->Font().SetHeight(-12);
        return e;
    }
    void Show() { ShowActive(form); }
    // Mouse events go to the native window rather than to a widget, so they take the normal route
    // to the control under the pointer. The handle can be null until the form has been shown.
    QWindow *Window() { return FrameWidgetOf(form)->windowHandle(); }
    // The edit's whole window as its frame paint gives it, over the form's background.
    QImage Frame(TZELEdit *e)
    {
        TBitmap shot(e->Width(), e->Height());
        e->PaintFrame(shot.DC());
        // The 32-bit format without alpha lets the tests compare plain opaque colours with
        // pixel().
        return shot.Image().convertToFormat(QImage::Format_RGB32);
    }
    // Turns a point in the edit's own window into one on the form by adding the edit's position.
    // It is used as a position in Window(), so the edit has to sit directly on the form.
    QPoint At(TZELEdit *e, TPoint windowPoint) { return QPoint(e->Left() + windowPoint.X, e->Top() + windowPoint.Y); }
    QPoint Middle(TZELEdit *e, const TRect &r) { return At(e, {r.Left + r.Width() / 2, r.Top + r.Height() / 2}); }
};

// The first fields are what is set on the edit, the rest what must come back. The stored values
// differ from the set ones when a setter clamps them, and right is an inset measured from the
// right edge, not a coordinate.
struct GeometryCase {
    const char *name;
    int width, height;
    int borderWidth, radius, spacing;
    std::function<void(TZELEdit &)> extra;
    int storedBorderWidth, storedSpacing, effectiveRadius;
    // client insets in the window: left, top, right
    int left, top, right;
};

// Traces the insets from the frame settings. Radius -1 on a 100 by 32 edit gives an effective
// radius of 15, so c is 8: left is 7 + 1 + 2 = 10, top 1 + 2 = 3 and right 8 + 1 + 2 = 11. A
// radius of 40 is cut to the same 15. A fixed spacing replaces the automatic parts, so width 2
// with spacing 3 gives 5 on all three sides.
TEST_F(ZELEditTest, FrameGeometry)
{
    const auto none = [](TZELEdit &) {};
    const auto button = [](TZELEdit &e) { e.SetShowButton(true); };
    // A button on the left takes its room from the left inset, 23 pixels in the table, and leaves
    // the right inset as it is without a button. On the right it takes 22.
    const auto leftButton = [](TZELEdit &e) { e.SetShowButton(true); e.SetButtonLeft(true); };
    // Both settings are needed for the image to take room: the last table row sets only the suffix
    // kind and expects the plain insets.
    const auto suffix = [](TZELEdit &e) {
        e.SetRessourceName(QStringLiteral("carre"));
        e.SetAffichageSuffixe(asImage);
    };
    // c = Round(radius / 2), ties to even (15 gives 8); automatic spacing: left max(c - 1, 2) + bw + 2, top bw + 2,
    // right max(c, 4) + bw + 2
    const GeometryCase cases[] = {
        {"radius -1 is half the smaller side", 100, 32, 1, -1, -1, none, 1, -1, 15, 10, 3, 11},
        {"radius 4", 100, 32, 1, 4, -1, none, 1, -1, 4, 5, 3, 7},
        {"radius above the half", 100, 32, 1, 40, -1, none, 1, -1, 15, 10, 3, 11},
        {"border width 40 is stored as 15", 100, 32, 40, 0, -1, none, 15, -1, 0, 19, 17, 21},
        {"negative border width", 100, 32, -3, 0, -1, none, 0, -1, 0, 4, 2, 6},
        {"spacing -5 is stored as -1", 100, 32, 1, 0, -5, none, 1, -1, 0, 5, 3, 7},
        {"fixed spacing", 100, 32, 2, 0, 3, none, 2, 3, 0, 5, 5, 5},
        {"right button", 100, 32, 1, 0, -1, button, 1, -1, 0, 5, 3, 7 + 22},
        {"left button", 100, 32, 1, 0, -1, leftButton, 1, -1, 0, 5 + 23, 3, 7},
        {"suffix image", 100, 32, 1, 0, -1, suffix, 1, -1, 0, 5, 3, 7 + 11},
        {"suffix without image source", 100, 32, 1, 0, -1, [](TZELEdit &e) { e.SetAffichageSuffixe(asImage); }, 1, -1,
         0, 5, 3, 7},
    };
    for (const GeometryCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new edit for each row, deleted at the end of the loop, keeps one row's button or image
        // out of the next.
        TZELEdit *e = Edit(10, 10, c.width, c.height);
        e->SetRoundRadius(c.radius);
        e->SetBorderWidth(c.borderWidth);
        e->SetBorderSpacing(c.spacing);
        // Runs after the frame settings, so the button or suffix is added to an edit whose border
        // and spacing are already in place.
        c.extra(*e);
        EXPECT_EQ(e->BorderWidth(), c.storedBorderWidth);
        EXPECT_EQ(e->BorderSpacing(), c.storedSpacing);
        EXPECT_EQ(e->EffectiveRadius(), c.effectiveRadius);
        const TRect client = e->ClientInWindow();
        EXPECT_EQ(client.Left, c.left);
        EXPECT_EQ(c.width - client.Right, c.right);
        // one text line, centred in what the insets leave
        e->Canvas().SetFont(e->Font());
        const int line = e->Canvas().TextHeight(QStringLiteral("Hg"));
        // The automatic bottom inset is the border width + 3, one more than the top. A plain 32
        // pixel edit leaves 32 - 3 - 4 = 25. With the border stored as 15 it is 32 - 17 - 18 = -3,
        // which is why the expected height is held at zero or above.
        const int room = c.height - c.top - (c.storedBorderWidth + (c.storedSpacing < 0 ? 3 : c.storedSpacing));
        EXPECT_EQ(client.Height(), std::max(0, std::min(line, room)));
        // The centred place is only defined when the line fits. The extra pixel sets the text just
        // below the exact middle: a line of 15 in a room of 25 starts at 3 + 5 + 1 = 9.
        if (line < room) {
            EXPECT_EQ(client.Top, c.top + (room - line) / 2 + 1);
        }
        EXPECT_EQ(e->TextRect(), client);
        delete e;
    }
}

TEST_F(ZELEditTest, VerticalPlaceOfTheTextLine)
{
    TZELEdit *e = Edit(10, 10, 120, 60);
    e->SetRoundRadius(0);
    e->Canvas().SetFont(e->Font());
    const int line = e->Canvas().TextHeight(QStringLiteral("Hg"));
    // These numbers count on a new edit having border width 1 and automatic spacing: 1 + 2 above
    // and 1 + 3 below, leaving 53 of the 60 pixels.
    const int top = 3, room = 60 - 3 - 4;
    // Only the centred line gets the extra pixel; the top and bottom places touch the limits of
    // the room exactly.
    const std::pair<TAlignmentV, int> cases[] = {
        {avTop, top}, {avCenter, top + (room - line) / 2 + 1}, {avBottom, top + room - line}};
    for (auto [alignment, expected] : cases) {
        e->SetAlignmentV(alignment);
        EXPECT_EQ(e->ClientInWindow().Top, expected) << int(alignment);
        EXPECT_EQ(e->ClientInWindow().Height(), line);
    }
}

// A frame of clNone means that no line is painted, and the pixel check then looks for the edit's
// own fill at the edge.
struct StateCase {
    const char *name;
    TZELEditStyle style;
    bool focused;
    bool enabled;
    TColor frame;
    TColor text;
};

// Fixes the order of precedence: disabled beats everything, then error or warning, then the focus,
// then the normal colour. The same edit goes through all rows, so each change must also undo the
// colours of the row before.
TEST_F(ZELEditTest, FrameAndTextColoursPerState)
{
    const TColor text = TColor(3879724);
    const StateCase cases[] = {
        {"normal", esNormal, false, true, ColorBrandGrey400, text},
        {"focused", esNormal, true, true, TColor(11705371), text},
        {"error", esError, false, true, TColor(2437337), text},
        {"error wins over the focus", esError, true, true, TColor(2437337), text},
        {"warning", esWarning, true, true, TColor(2133998), text},
        {"disabled shows no frame line", esError, false, false, clNone, clGrayText},
    };
    TZELEdit *e = Edit(10, 10);
    // With clDefault the edit has no border colour of its own, so the frame colour comes from its
    // state alone.
    e->SetBorderColor(clDefault);
    // A second edit is needed to take the focus away from the first in the rows that are not
    // focused.
    TZELEdit *other = Edit(10, 60);
    // The form has to be shown and active before SetFocus can move the focus between the edits.
    Show();
    for (const StateCase &c : cases) {
        SCOPED_TRACE(c.name);
        e->SetStyle(c.style);
        e->SetEnabled(c.enabled);
        (c.focused ? static_cast<TWinControl *>(e) : other)->SetFocus();
        zeltest::Settle();
        EXPECT_EQ(e->FrameColor(), c.frame);
        EXPECT_EQ(e->Font().Color(), c.text);
        // the frame line on the left edge, half-way down
        const QImage img = Frame(e);
        // Row 16 is half-way down the 32 pixel edit, clear of the corners. The painted line gets a
        // wider tolerance than the flat fill.
        if (c.frame != clNone)
            EXPECT_TRUE(Near(img.pixel(0, 16), Px(c.frame), 40)) << std::hex << img.pixel(0, 16);
        else
            EXPECT_TRUE(Near(img.pixel(0, 16), Px(e->Color()), 8)) << std::hex << img.pixel(0, 16);
    }
    e->SetEnabled(true);
    e->SetStyle(esNormal);
    other->SetFocus();
    // The edit is back to enabled, normal and unfocused here, so the red can only come from the
    // border colour just set.
    e->SetBorderColor(clRed);
    EXPECT_EQ(e->FrameColor(), clRed) << "a border colour of its own";
}

TEST_F(ZELEditTest, TheFrameShowsTheParentsBackgroundOutsideItsCorners)
{
    // Lime differs strongly from both the white fill and the grey line, so a corner that was left
    // unpainted or filled with the edit's colour would show.
    form->SetColor(clLime);
    TZELEdit *e = Edit(10, 10, 100, 32);
    e->SetRoundRadius(-1);
    e->SetColor(clWhite);
    // The three points are the outermost corner, which the rounding cuts off, a spot between the
    // frame and the text (which starts at x = 10), and the top line half-way along, between the
    // two corners.
    const QImage img = Frame(e);
    EXPECT_TRUE(Near(img.pixel(0, 0), Px(clLime), 2)) << "outside the rounding";
    EXPECT_TRUE(Near(img.pixel(6, 16), Px(clWhite), 2)) << "inside the frame";
    EXPECT_TRUE(Near(img.pixel(50, 0), Px(ColorBrandGrey400), 40)) << "the frame line";
}

// Color() gives the colour shown, not the one remembered. A colour set while disabled is stored
// without being shown, and enabling the edit brings back that latest value rather than the white
// it had before.
TEST_F(ZELEditTest, DisabledEditShowsGreyAndKeepsTheColourSetMeanwhile)
{
    TZELEdit *e = Edit(10, 10);
    e->SetColor(clWhite);
    e->SetEnabled(false);
    EXPECT_EQ(e->Color(), TColor(16119285));
    e->SetColor(clYellow);
    EXPECT_EQ(e->Color(), TColor(16119285)) << "shown grey while disabled";
    e->SetEnabled(true);
    EXPECT_EQ(e->Color(), clYellow);
}

// The base name ignores case but the _SVG ending must be in upper case. One edit is used for all
// names, so a name that is not found must also drop the image left by the one before.
TEST_F(ZELEditTest, ResourceImageNames)
{
    TZELEdit *e = Edit(10, 10);
    const std::pair<const char *, bool> cases[] = {
        {"carre", true}, {"CARRE", true}, {"carre_SVG", true}, {"carre_svg", false}, {"absent", false}, {"", false}};
    for (auto [name, found] : cases) {
        e->SetRessourceName(QString::fromLatin1(name));
        EXPECT_EQ(e->HasResourceImage(), found) << name;
    }
}

// The first round is a full click inside the button, the second a press inside with the release
// elsewhere. The count staying at 1 shows that the release position decides.
TEST_F(ZELEditTest, AReleaseOutsideTheButtonAfterPressingInsidePostsNothing)
{
    TZELEdit *e = Edit(10, 10);
    e->SetShowButton(true);
    int clicks = 0;
    e->OnButtonClick = [&](TControl *) { ++clicks; };
    Show();
    const TRect zone = e->ButtonZone();
    ASSERT_FALSE(zone.IsEmpty());
    QTest::mouseMove(Window(), Middle(e, zone));
    zeltest::Settle();
    // The states are compared as a whole, so hovering must set this flag and no other.
    EXPECT_EQ(e->MouseStates(), TNCMouseStates(msHover));
    QTest::mousePress(Window(), Qt::LeftButton, {}, Middle(e, zone));
    // The press adds to the hover state and takes the mouse capture, which keeps later moves and
    // the release coming to this edit even outside the button.
    EXPECT_EQ(e->MouseStates(), msHover | msDown | msIgnoreDblClick);
    EXPECT_EQ(GetCaptureControl(), e);
    QTest::mouseRelease(Window(), Qt::LeftButton, {}, Middle(e, zone));
    // The click is posted, not called from the mouse handler, so the count is right only once the
    // message queue has been emptied.
    zeltest::Settle();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(GetCaptureControl(), nullptr);

    QTest::mousePress(Window(), Qt::LeftButton, {}, Middle(e, zone));
    // The button is at the right end of a 200 pixel edit, so (5, 5) is still inside the edit but
    // well outside the button. The move must clear the hover flag while the button is held.
    QTest::mouseMove(Window(), At(e, {5, 5}));
    zeltest::Settle();
    EXPECT_FALSE(e->MouseStates().testFlag(msHover));
    QTest::mouseRelease(Window(), Qt::LeftButton, {}, At(e, {5, 5}));
    zeltest::Settle();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(e->MouseStates().testFlag(msDown));
}

// Hovering and clicking are expected separately, because a suffix can react to the pointer without
// giving an image click.
struct ImageClickCase {
    const char *name;
    TAffichageSuffixe suffix;
    bool disabled;
    bool hovers;
    int clicks;
};

TEST_F(ZELEditTest, TheSuffixImageClicksOnlyAsAnImage)
{
    const ImageClickCase cases[] = {
        {"image", asImage, false, true, 1},
        {"image filling the suffix", asSymboleLargeurImage, false, true, 0},
        {"disabled button", asImage, true, false, 0},
    };
    Show();
    for (const ImageClickCase &c : cases) {
        SCOPED_TRACE(c.name);
        TZELEdit *e = Edit(10, 10);
        e->SetRessourceName(QStringLiteral("carre"));
        e->SetAffichageSuffixe(c.suffix);
        e->SetButtonDisabled(c.disabled);
        int clicks = 0;
        e->OnImageClick = [&](TControl *) { ++clicks; };
        zeltest::Settle();
        // The suffix image is reached through ButtonZone(), the same rectangle that the button
        // uses.
        const QPoint p = Middle(e, e->ButtonZone());
        QTest::mouseMove(Window(), p);
        zeltest::Settle();
        EXPECT_EQ(e->MouseStates().testFlag(msHover), c.hovers);
        QTest::mouseClick(Window(), Qt::LeftButton, {}, p);
        zeltest::Settle();
        EXPECT_EQ(clicks, c.clicks);
        // Takes the pointer off the edit before it is deleted. The next edit stands at the same
        // place and so sees the pointer arrive afresh.
        QTest::mouseMove(Window(), QPoint(300, 300));
        zeltest::Settle();
        delete e;
    }
}

TEST_F(ZELEditTest, AnEditDestroyedWithItsClickPostedDropsTheClick)
{
    TZELEdit *e = Edit(10, 10);
    e->SetShowButton(true);
    int clicks = 0;
    e->OnButtonClick = [&](TControl *) { ++clicks; };
    // Posts the click message directly, without the mouse. The assertion makes sure it was really
    // queued, since otherwise the zero below would prove nothing.
    ASSERT_TRUE(rtl::PostMessage(e->Handle(), WM_ZELEDIT_BUTTONCLICK));
    delete e;
    zeltest::Settle();
    EXPECT_EQ(clicks, 0);
    // a live one does click
    e = Edit(10, 10);
    e->SetShowButton(true);
    e->OnButtonClick = [&](TControl *) { ++clicks; };
    // The same message with the same setup gives a click here, so the zero above comes from the
    // destruction and not from a message without effect.
    ASSERT_TRUE(rtl::PostMessage(e->Handle(), WM_ZELEDIT_BUTTONCLICK));
    zeltest::Settle();
    EXPECT_EQ(clicks, 1);
}

TEST_F(ZELEditTest, EnteringPostsTheFocusMessageToTheOwnerForm)
{
    TZELEdit *e = Edit(10, 10);
    TZELEdit *other = Edit(10, 60);
    int focusMessages = 0;
    TWndMethod former = form->WindowProc;
    // Every message is still passed on to the former procedure, so the form keeps working while
    // the focus messages are counted.
    form->WindowProc = [&](TMessage &m) {
        if (m.Msg == WM_ZELEDIT_FOCUSED)
            ++focusMessages;
        former(m);
    };
    Show();
    other->SetFocus();
    zeltest::Settle();
    // Showing the form and focusing the other edit may already have posted such messages, so only
    // the difference from here on is checked.
    const int before = focusMessages;
    e->SetFocus();
    zeltest::Settle();
    EXPECT_EQ(focusMessages, before + 1);
    // The replacement refers to local variables of this test, so it must be taken off before they
    // go out of scope.
    form->WindowProc = former;
}

TEST_F(ZELEditTest, TheStyleManagerRestylesTheEdit)
{
    // Made before the new manager becomes current, so the values checked after ApplyTo come from
    // restyling an existing edit.
    TZELEdit *e = Edit(10, 10, 120, 40);
    auto *manager = new TZELStyleManager();
    TZELDefaultEditStyle &style = *manager->Edit();
    style.SetBorderWidth(3);
    style.SetRoundRadius(7);
    style.SetSymbolWidth(20);
    style.SetRoundCorners(TGPRoundCorners(rcTopLeft | rcBottomRight));
    style.SetColor(clYellow);
    style.SetBorderColor(clRed);
    manager->Font().SetName(QStringLiteral("DejaVu Serif"));
    manager->SetActive(true);
    ASSERT_EQ(CurrentStyleManager(), manager);
    EXPECT_EQ(StyledKindOf(e), skEdit);
    manager->ApplyTo(form);
    EXPECT_EQ(e->BorderWidth(), 3);
    EXPECT_EQ(e->RoundRadius(), 7);
    EXPECT_EQ(e->SymbolWidth(), 20);
    EXPECT_EQ(e->RoundCorners(), TGPRoundCorners(rcTopLeft | rcBottomRight));
    EXPECT_EQ(e->Color(), clYellow);
    EXPECT_EQ(e->BorderColor(), clRed);
    EXPECT_EQ(e->Font().Name(), QStringLiteral("DejaVu Serif"));
    // a new edit starts from the current manager
    TZELEdit fresh(form);
    // ApplyTo was not called for this edit, so its values come from its construction.
    EXPECT_EQ(fresh.BorderWidth(), 3);
    EXPECT_EQ(fresh.Color(), clYellow);
    delete manager;
}

// On a screen above 96 DPI the manager's font is worked out at the screen's DPI, while a
// new edit stands on a form still at 96: the form's scaling must enlarge the edit's text
// once, as it does a plain edit's.
TEST_F(ZELEditTest, TheManagersFontGrowsOnceWithTheForm)
{
    for (const int screenDpi : {96, 120, 144}) {
        SCOPED_TRACE(testing::Message() << screenDpi << " DPI");
        // Declared first, so it is destroyed last in each round: the page and then the manager go
        // while the simulated screen DPI still holds.
        zeltest::ScreenAtDpi screen(screenDpi);
        auto manager = std::make_unique<TZELStyleManager>();
        manager->SetActive(true);
        // The manager's default is 9 points at the screen's DPI, giving -12 at 96, -15 at 120 and
        // -18 at 144.
        ASSERT_EQ(manager->Font().Height(), -MulDiv(9, screenDpi, 72));
        auto page = std::make_unique<TForm>();
        ASSERT_EQ(page->CurrentPPI(), 96);
        auto *plain = new TEdit(page.get());
        plain->SetParent(page.get());
        auto *styled = new TZELEdit(page.get());
        styled->SetParent(page.get());
        styled->SetBounds(0, 0, 200, 40);
        // The height must already be converted to the form's 96 DPI. Taking over -18 from a 144
        // DPI screen unchanged would make the later scaling enlarge it a second time, to -27.
        EXPECT_EQ(styled->Font().Height(), -12);
        EXPECT_EQ(styled->Font().Size(), 9);
        const int plainAt96 = plain->Font().Height();

        page->ScaleForPPI(screenDpi);
        EXPECT_EQ(plain->Font().Height(), MulDiv(plainAt96, screenDpi, 96));
        EXPECT_EQ(styled->Font().Height(), MulDiv(-12, screenDpi, 96));
        // The point size stays at 9 because the height and the font's DPI grow together.
        EXPECT_EQ(styled->Font().Size(), 9);
        // the text line is as high as the scaled font's "Hg"
        TBitmap probe(1, 1);
        probe.Canvas().SetFont(manager->Font());
        EXPECT_EQ(styled->TextRect().Height(), probe.Canvas().TextHeight(QStringLiteral("Hg")));
    }
}

// Applied to a form later, the manager's font lands at each edit's DPI, whatever DPI the
// font was made at.
TEST_F(ZELEditTest, TheManagersFontAppliedLaterTakesTheEditsDpi)
{
    // The expected height is fontHeight * editDpi / managerDpi, rounded: -20 made at 144 gives -13
    // at 96 (13.33). The sign is kept, so 20 at 120 becomes 24 at 144.
    struct Row {
        int managerDpi, fontHeight, editDpi, expected;
    } rows[] = {
        {96, -12, 144, -18}, {144, -18, 144, -18}, {144, -18, 96, -12}, {144, -20, 96, -13}, {120, 20, 144, 24},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.fontHeight << " px at " << row.managerDpi << " onto an edit at "
                                        << row.editDpi);
        // The simulated screen lasts only while the manager is built, so the manager's font keeps
        // that DPI while the rest of the row runs on the usual screen.
        auto manager = [&] {
            zeltest::ScreenAtDpi screen(row.managerDpi);
            return std::make_unique<TZELStyleManager>();
        }();
        manager->Font().SetHeight(row.fontHeight);
        manager->SetActive(true);
        auto page = std::make_unique<TForm>();
        auto *e = new TZELEdit(page.get());
        e->SetParent(page.get());
        page->ScaleForPPI(row.editDpi);
        // A height that none of the rows expects, so the result can only come from ApplyTo and not
        // from what the edit got when it was made.
        e->Font().SetHeight(-40);
        manager->ApplyTo(page.get());
        EXPECT_EQ(e->Font().Height(), row.expected);
        EXPECT_EQ(e->Font().PixelsPerInch(), row.editDpi);
        // a later DPI change still scales it once
        page->ScaleForPPI(192);
        // The scaling starts from the height already rounded: the row with -20 at 144 stands at
        // -13 on a 96 DPI edit and goes to -26 at 192, not to the -27 that a direct conversion
        // would give.
        EXPECT_EQ(e->Font().Height(), MulDiv(row.expected, 192, row.editDpi));
    }
}

// Every look on one form, shown by the window system.
TEST_F(ZELEditTest, FormWithEveryLook)
{
    auto *pe = Place<TPersoEdit>(10, 10, 190, 24);
    pe->SetText(QStringLiteral("Saisie simple"));
    auto *peButton = Place<TPersoEdit>(10, 44, 190, 24);
    peButton->SetShowButton(true);
    peButton->SetText(QStringLiteral("Avec bouton"));
    auto *pePassword = Place<TPersoEdit>(10, 78, 190, 24);
    pePassword->SetPasswordChar(u'*');
    pePassword->SetShowButton(true);
    pePassword->SetText(QStringLiteral("secret"));
    auto *normal = Edit(200, 10, 190, 32);
    // The hint is visible only in an edit without text, so this one is left empty; its ink is
    // measured further down.
    normal->SetTextHint(QStringLiteral("Normal"));
    auto *focused = Edit(200, 50, 190, 32);
    focused->SetText(QStringLiteral("Focus"));
    auto *error = Edit(200, 90, 190, 32);
    error->SetText(QStringLiteral("Erreur"));
    error->SetStyle(esError);
    auto *warning = Edit(200, 130, 190, 32);
    warning->SetText(QStringLiteral("Avertissement"));
    warning->SetStyle(esWarning);
    auto *disabled = Edit(200, 170, 190, 32);
    disabled->SetText(QStringLiteral("Désactivé"));
    disabled->SetEnabled(false);
    auto *button = Edit(200, 210, 190, 32);
    button->SetText(QStringLiteral("Avec bouton"));
    button->SetShowButton(true);
    button->SetButtonMark(true);
    auto *suffix = Edit(200, 250, 190, 32);
    suffix->SetText(QStringLiteral("1 234,50"));
    suffix->SetRessourceName(QStringLiteral("carre"));
    suffix->SetAffichageSuffixe(asImage);
    suffix->SetPictureColor(TColor(0x00A000));
    auto *symbol = Edit(10, 250, 190, 32);
    symbol->SetRessourceName(QStringLiteral("carre"));
    symbol->SetAffichageSuffixe(asCollerSaisieSymbole);
    symbol->SetSymboleSuffixe(QChar(0x20AC));
    symbol->SetText(QStringLiteral("12,00"));
    form->SetColor(clWhite);
    form->SetPosition(poScreenCenter);
    Show();
    focused->SetFocus();
    zeltest::Settle();
    QWidget *frame = FrameWidgetOf(form);
    QImage shown = frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The picture is written only when the variable is set; the pixel checks below run either way.
    if (const QByteArray path = qgetenv("ZEL_CONTROLS_SCREENSHOT"); !path.isEmpty()) {
        EXPECT_TRUE(shown.save(QString::fromLocal8Bit(path)));
    }
    // the client widget's origin in the frame widget: the form's own frame, if any
    const QPoint origin = ClientWidgetOf(form)->mapTo(frame, QPoint(0, 0));
    // Turns a point in an edit into one in the grabbed picture, which includes the form's frame,
    // by adding the client origin and the edit's position.
    const auto pixel = [&](TZELEdit *e, int x, int y) { return shown.pixel(origin + QPoint(e->Left() + x, e->Top() + y)); };
    EXPECT_TRUE(Near(pixel(error, 0, 16), Px(TColor(2437337)), 40));
    EXPECT_TRUE(Near(pixel(warning, 0, 16), Px(TColor(2133998)), 40));
    EXPECT_TRUE(Near(pixel(focused, 0, 16), Px(TColor(11705371)), 40));
    // Compared with the manager's border colour instead of a literal, since this edit kept the one
    // it was given at construction.
    EXPECT_TRUE(Near(pixel(normal, 0, 16), Px(CurrentStyleManager()->Edit()->BorderColor()), 40));
    EXPECT_TRUE(Near(pixel(disabled, 0, 16), Px(TColor(16119285)), 8));
    EXPECT_TRUE(Near(pixel(normal, 0, 0), Px(clWhite), 8)) << "the form shows outside the corner";
    // the hint's darkest ink is its grey
    const TRect hint = normal->TextRect();
    // Smoothed glyph edges are blends lighter than the text colour, so the lowest grey in the
    // hint's rectangle comes closest to the true ink colour.
    int darkest = 255;
    for (int y = hint.Top; y < hint.Bottom; ++y)
        for (int x = hint.Left; x < hint.Right; ++x)
            darkest = std::min(darkest, qGray(pixel(normal, x, y)));
    EXPECT_NEAR(darkest, 128, 24);
    const TRect zone = button->ButtonZone();
    EXPECT_TRUE(Near(pixel(button, zone.Left + 3, zone.Top + 3), Px(TColor(16185078)), 8));
    const TRect s = suffix->ButtonZone();
    // A box that is not empty means some pixel in the suffix zone differs from the edit's fill, so
    // the image was drawn.
    EXPECT_FALSE(InkBox(shown, Px(suffix->Color()),
                        QRect(origin + QPoint(suffix->Left() + s.Left, suffix->Top() + s.Top), QSize(s.Width(), s.Height())))
                     .isEmpty());
}

} // namespace

namespace {

TEST_F(ZELEditTest, FormFilesSetTheFieldsAndKeepTheConstructorValuesOfOmittedOnes)
{
    // Height is left out for both edits, and IgnoreFormatageValeurOnExit for the second, to show
    // that reading leaves constructor values alone. RessourceName comes after AffichageSuffixe, so
    // the image must be found in that order too.
    const QString text = QStringLiteral(
        "object Fiche: TForm\n"
        "  object Port: TPersoEdit\n"
        "    CharCase = ccNumeric\n"
        "    ShowButton = True\n"
        "    ButtonWidth = 30\n"
        "    CheckInput = ciNone\n"
        "    NoChar = '/'\n"
        "    EditMask = '00/00'\n"
        "  end\n"
        "  object Chemin: TZELEdit\n"
        "    AffichageSuffixe = asImage\n"
        "    Style = esWarning\n"
        "    BorderSpacing = -5\n"
        "    RessourceName = 'carre'\n"
        "  end\n"
        "end\n");
    auto *root = new TForm();
    ReadFormText(root, text);
    auto *port = dynamic_cast<TPersoEdit *>(root->FindComponent(QStringLiteral("Port")));
    auto *chemin = dynamic_cast<TZELEdit *>(root->FindComponent(QStringLiteral("Chemin")));
    ASSERT_TRUE(port && chemin);
    EXPECT_EQ(port->CharCase(), ccNumeric);
    EXPECT_TRUE(port->ShowButton());
    EXPECT_EQ(port->ButtonWidth(), 30);
    EXPECT_EQ(port->NoChar(), QStringLiteral("/"));
    EXPECT_EQ(port->EditMask(), QStringLiteral("00/00")) << "kept as stored";
    EXPECT_EQ(port->Height(), 21);
    EXPECT_EQ(chemin->AffichageSuffixe(), asImage);
    EXPECT_EQ(chemin->Style(), esWarning);
    // The -5 in the text comes back as -1, so a value read from a form file is clamped as one set
    // in code is.
    EXPECT_EQ(chemin->BorderSpacing(), -1);
    EXPECT_TRUE(chemin->HasResourceImage());
    EXPECT_TRUE(chemin->IgnoreFormatageValeurOnExit()) << "the constructor's value";
    EXPECT_EQ(chemin->Height(), CurrentStyleManager()->Edit()->Height());
    // The edits belong to the root form and are destroyed with it.
    delete root;
}

} // namespace
