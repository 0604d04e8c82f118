// The form a person looks at: every look of both buttons in each of their four states.
// With ZEL_SCREENSHOT_DIR set, the shown window is also saved there as the window system
// shows it.
#include "controls/Didar.ZELButton.h"
#include "controls/GlobalPolicesPrivees.h"
#include "platform/vcl/WidgetBackend.h"
#include "tests/controls/button_looks.h"
#include "tests/controls/controls_support.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace vcl;
using namespace controlstest;

namespace {

// The index is the state number used through the test: the column, the argument of SetState and
// the position in Styler's colour arrays.
const char *kStates[] = {"normal", "hot", "down", "disabled"};

// The settings of the program's stylers that its windows use.
struct Styler {
    const char *name;
    TLookPersoButton look;
    TBorderTypePersoButton border;
    // Normal, hot, down, disabled, in the order of kStates.
    TColor borders[4];
    TAlignment alignment;
    TColor captions[4];
    bool upper;
    int margin;
    // Normal, hot and down only. With no disabled fill, the pixel check expects a disabled button
    // to keep the normal one.
    TColor colors[3];
    // In percent. The pixel check blends only the normal fill with it and expects hot and down
    // fills to be opaque.
    int opacity;
    // Index into BasicPictures, 0 for the tick and 1 for the cross. Negative means no left
    // picture, and the test then puts the cross on the right.
    int imageLeft;
    TColor pictureLeft, pictureRight;
};
const Styler kStylers[] = {
    {"Valider", lpbNormal, TBorderTypePersoButton::btSimple,
     {TColor(13671936), TColor(2252017), TColor(2252017), TColor(11316396)}, taCenter,
     {TColor(13671936), TColor(13671936), TColor(13671936), TColor(11776430)}, true, 4,
     {clWhite, TColor(16644074), TColor(12508924)}, 100, 0, clNone, TColor(13214531)},
    {"Annuler", lpbNormal, TBorderTypePersoButton::btSimple,
     {TColor(13671936), TColor(2252017), TColor(2252017), TColor(11316396)}, taCenter,
     {TColor(13671936), TColor(13671936), TColor(13671936), TColor(11776430)}, true, 4,
     {clWhite, TColor(16644074), TColor(12508924)}, 100, 1, clNone, TColor(13214531)},
    {"Generique", lpbCustom, TBorderTypePersoButton::btSimple,
     {TColor(13671936), TColor(2252017), TColor(2252017), TColor(11316396)}, taCenter,
     {TColor(13671936), TColor(13671936), TColor(13671936), TColor(11776430)}, true, 4, {clNone, clNone, clNone}, 0,
     -1, clNone, clNone},
    {"Outil", lpbToolButton, TBorderTypePersoButton::btSimple, {clNone, TColor(2252017), TColor(2252017), clNone},
     taLeftJustify, {TColor(8684415), TColor(8684415), TColor(8684415), TColor(11776430)}, false, 4,
     {TColor(16053490), clNone, TColor(12508924)}, 0, -1, clNone, TColor(13214531)},
    {"Installer", lpbCustom, TBorderTypePersoButton::btNone,
     {TColor(13610551), TColor(16644074), TColor(12508924), clNone}, taCenter,
     {clWhite, TColor(13610551), TColor(2252017), clMedGray}, true, 10,
     {TColor(13610551), TColor(16644074), TColor(12508924)}, 80, -1, clSilver, clSilver},
    {"Proxy", lpbCustom, TBorderTypePersoButton::btNone, {clBlack, clBlack, clBlack, clBlack}, taCenter,
     {clSilver, clWhite, TColor(2252017), TColor(13606400)}, true, 10,
     {TColor(4406582), TColor(13610551), TColor(12508924)}, 55, -1, clSilver, clSilver},
};

// Copies one row of kStylers into a button's appearance. The array positions must match the state
// order, and the single margin serves both caption and picture.
void ApplyStyler(TPersoButtonAppearance &a, const Styler &s)
{
    // The look goes first, so that the explicit values set after it have the last word over
    // anything it changes.
    a.SetLook(s.look);
    a.SetBorderType(s.border);
    a.SetBorderColor(s.borders[0]);
    a.SetBorderColorHot(s.borders[1]);
    a.SetBorderColorDown(s.borders[2]);
    a.SetBorderColorDisable(s.borders[3]);
    a.SetCaptionAlignment(s.alignment);
    a.SetCaptionColor(s.captions[0]);
    a.SetCaptionColorHot(s.captions[1]);
    a.SetCaptionColorDown(s.captions[2]);
    a.SetCaptionColorDisable(s.captions[3]);
    a.SetCaptionUpperCase(s.upper);
    a.SetCaptionMargin(s.margin);
    a.SetPictureMargin(s.margin);
    a.SetColor(s.colors[0]);
    a.SetColorHot(s.colors[1]);
    a.SetColorDown(s.colors[2]);
    a.SetOpacity(s.opacity);
    a.SetImageIndexLeft(s.imageLeft);
    a.SetPictureLeftColor(s.pictureLeft);
    a.SetPictureRightColor(s.pictureRight);
}

// The OK tick and the cancel cross of the dialogs' button pictures.
TPngImageList *BasicPictures(rtl::TComponent *owner)
{
    // Belongs to the owner passed in, here the form, so the test does not delete it.
    auto *list = new TPngImageList(owner);
    list->SetSize(16, 16);
    for (int i = 0; i < 2; ++i) {
        QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, so it is cleared before the strokes are drawn.
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(i == 0 ? QColor(0, 150, 60) : QColor(200, 40, 40), 2.5));
        if (i == 0)
            p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
        else {
            p.drawLine(QPointF(4, 4), QPointF(12, 12));
            p.drawLine(QPointF(12, 4), QPointF(4, 12));
        }
        // The painter must let go of the image before the list takes it.
        p.end();
        list->AddImage(img);
    }
    return list;
}

const QString kSquare = QStringLiteral(
    "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'><rect x='1' y='1' width='14' height='14' rx='3' "
    "fill='#212121'/></svg>");

class ButtonLooksTest : public FormFixture {
protected:
    // The base class deletes the form and runs pending events first, so ResetForms runs when the
    // test's form is gone.
    void TearDown() override
    {
        FormFixture::TearDown();
        ResetForms();
    }
    // Puts a button in a state by sending it the messages directly, so no real pointer is needed.
    // State 0 only leaves it enabled. State 2 stays pressed until a WM_LBUTTONUP, which the test
    // sends at its end.
    static void SetState(TCustomPersoButton *b, int state)
    {
        b->SetEnabled(state != 3);
        if (state == 1)
            b->Perform(CM_MOUSEENTER);
        if (state == 2)
            b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    }
};

// The colour expected when a fill of the given opacity lies over an opaque background. Opacity is
// truncated to 0..255 and each channel is rounded to nearest: 55 % gives 140, so a channel of 54
// over 255 becomes (54*140 + 255*115 + 127) / 255 = 145.
QRgb Over(TColor color, int opacityPercent, QRgb under)
{
    const int a = int(std::trunc(opacityPercent / 100.0 * 255));
    const QRgb c = Px(color);
    auto mix = [&](int f, int u) { return (f * a + u * (255 - a) + 127) / 255; };
    return qRgb(mix(qRed(c), qRed(under)), mix(qGreen(c), qGreen(under)), mix(qBlue(c), qBlue(under)));
}

} // namespace

// Lays out one row per look or styler and one column per state, then checks twice: the offscreen
// painting against the colours each appearance reports, and the shown window against that
// painting.
TEST_F(ButtonLooksTest, AFormOfEveryLookInEveryState)
{
    InitialiserPolicesPrivees();
    form->SetColor(clWhite);
    const int columnWidth = 240, rowHeight = 40;
    const int zelRows = int(std::size(kLooks)), persoRows = int(std::size(kStylers));
    // Four columns and 16 + 6 rows with a 10-pixel edge all round: 980 x 900.
    form->SetBounds(0, 0, 4 * columnWidth + 20, (zelRows + persoRows) * rowHeight + 20);
    auto *glyphs = new TSvgImageList(form);
    glyphs->SetSize(16, 16);
    glyphs->Add(kSquare, QStringLiteral("carre"));
    TPngImageList *pictures = BasicPictures(form);

    // Each button is kept with its state number, because states are applied and checked in later
    // loops.
    std::vector<std::pair<TZELButton *, int>> zel;
    for (int row = 0; row < zelRows; ++row)
        for (int s = 0; s < 4; ++s) {
            auto *b = Place<TZELButton>(10 + columnWidth * s, 10 + rowHeight * row, columnWidth - 10, 32);
            b->Font().SetName(QStringLiteral("Calibri"));
            // kLooks has no blCustom, so passing through it makes the next call a real change of
            // look, even for the look a new button starts with.
            b->Appearance().SetLook(blCustom);
            b->Appearance().SetLook(kLooks[row]);
            b->SetImages(glyphs);
            b->SetActiverNotification(true);
            b->SetCaption(QStringLiteral("%1 %2").arg(QLatin1String(LookName(kLooks[row])), QLatin1String(kStates[s])));
            zel.emplace_back(b, s);
        }
    std::vector<std::pair<TPersoButton *, int>> perso;
    for (int row = 0; row < persoRows; ++row)
        for (int s = 0; s < 4; ++s) {
            // These rows continue below the sixteen TZELButton rows, the first one at 10 + 40 * 16
            // = 650.
            auto *b = Place<TPersoButton>(10 + columnWidth * s, 10 + rowHeight * (zelRows + row), columnWidth - 10, 29);
            b->SetParentFont(false);
            b->Font().SetName(QStringLiteral("Calibri"));
            b->Font().SetHeight(-14);
            b->SetImages(pictures);
            ApplyStyler(b->Appearance(), kStylers[row]);
            b->SetCaption(QStringLiteral("%1 %2").arg(QLatin1String(kStylers[row].name), QLatin1String(kStates[s])));
            // Reads back the index ApplyStyler has just set, so this must come after it. Valider
            // and Annuler keep their left picture and the other four stylers get the cross on the
            // right.
            if (b->Appearance().ImageIndexLeft() < 0)
                b->Appearance().SetImageIndexRight(1);
            perso.emplace_back(b, s);
        }
    // States are applied once the buttons are built and styled, so that one painting shows the
    // four columns together.
    for (auto &[b, s] : zel)
        SetState(b, s);
    for (auto &[b, s] : perso)
        SetState(b, s);

    // Painted offscreen before the form is shown. It serves as the reference for the window
    // comparison further down.
    const QImage shot = Shot();
    for (const auto &[b, s] : zel) {
        const TZELButtonAppearance &a = b->Appearance();
        // A fill of clNone means the button paints no background, so the form's white is expected
        // there.
        const TColor fill = s == 0 ? a.Color() : s == 1 ? a.ColorHot() : s == 2 ? a.ColorDown() : a.ColorDisable();
        // the background at the top, clear of caption and glyph
        EXPECT_TRUE(Near(shot.pixel(b->Left() + b->Width() / 2, b->Top() + 3), Px(fill == clNone ? clWhite : fill), 1))
            << LookName(a.Look()) << " " << kStates[s];
    }
    for (const auto &[b, s] : perso) {
        const TPersoButtonAppearance &a = b->Appearance();
        // With clNone the opacity is forced to 0, which gives the colour no weight and leaves
        // plain white.
        QRgb expected = Over(a.Color(), a.Color() == clNone ? 0 : a.Opacity(), qRgb(255, 255, 255));
        // Normal and disabled give clNone here and keep the blended fill. So does a hot or down
        // fill that is itself clNone: Outil when hot, at opacity 0, is expected white.
        const TColor stateFill = s == 1 ? a.ColorHot() : s == 2 ? a.ColorDown() : clNone;
        if (stateFill != clNone)
            expected = Px(stateFill);
        EXPECT_TRUE(Near(shot.pixel(b->Left() + b->Width() / 2, b->Top() + 3), expected, 2))
            << b->Caption().toStdString() << " " << std::hex << shot.pixel(b->Left() + b->Width() / 2, b->Top() + 3);
    }

    // the shown window paints what PaintTo painted: the parent's background under
    // transparent buttons comes from the erase of each button's own paint
    form->Show();
    // Grabbing and comparing make sense only once the window is on screen, so a timeout ends the
    // test here.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FrameWidgetOf(form)->windowHandle()));
    // The fixture's form has no border, so a point in the frame's image is the same point in the
    // client area painted by Shot.
    const QImage shown = FrameWidgetOf(form)->grab().toImage();
    // Compares three points near the edges: top middle, left middle and top right. The buttons sit
    // directly on the form, so Left and Top are already image coordinates.
    auto sameAsPainted = [&](TControl *b) {
        for (const QPoint p : {QPoint(b->Width() / 2, 3), QPoint(3, b->Height() / 2), QPoint(b->Width() - 3, 3)}) {
            const QPoint at(b->Left() + p.x(), b->Top() + p.y());
            EXPECT_TRUE(Near(shown.pixel(at), shot.pixel(at), 2))
                << b->Caption().toStdString() << " " << std::hex << shown.pixel(at) << " " << shot.pixel(at);
        }
    };
    for (const auto &[b, s] : zel)
        sameAsPainted(b);
    for (const auto &[b, s] : perso)
        sameAsPainted(b);

    if (const char *dir = std::getenv("ZEL_SCREENSHOT_DIR")) {
        shot.save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("button-looks-painted.png")));
        QTest::qWait(300); // the compositor's first frame
        QScreen *screen = QGuiApplication::primaryScreen();
        QWidget *frame = FrameWidgetOf(form);
        const QPoint at = frame->mapToGlobal(QPoint(0, 0));
        // Window 0 is the whole screen, hence the global coordinates. Unlike grab(), which has the
        // widget paint itself again, this takes what is really displayed.
        const QPixmap window = screen->grabWindow(0, at.x(), at.y(), frame->width(), frame->height());
        EXPECT_FALSE(window.isNull());
        window.save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("button-looks.png")));
    }
    // Releases the buttons SetState left pressed, at the same point inside them, before the
    // fixture deletes the form.
    for (auto &[b, s] : zel)
        if (s == 2)
            b->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    for (auto &[b, s] : perso)
        if (s == 2)
            b->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}
