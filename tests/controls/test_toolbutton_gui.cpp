/*
 * Checks how a tool button paints its icon, sizes itself to its caption and settles where its
 * picture comes from. Each test places a button on the fixture's form, changes its appearance,
 * then either paints it into a bitmap and samples pixels or reads back its width and properties.
 * Appearance settings come from the button itself or from a linked styler, and several tests move
 * between the two. Expected widths are built from margins plus text measured at run time, so
 * caption lengths are not hard-coded in pixels.
 */
#include "controls/GlobalStyle.h"
#include "controls/VivuRivizo.ToolButton.h"
#include "tests/controls/controls_support.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace vcl;
using namespace controlstest;

namespace {

TPicture Solid(int w, int h, QRgb color) { return SolidPicture(w, h, color); }

class ToolButtonTest : public FormFixture {
protected:
    // The font is fixed so that painted and measured text agree. The negative height gives the
    // character height in pixels, VCL style.
    TPersoToolButton *Button(int width, int height)
    {
        auto *b = Place<TPersoToolButton>(10, 10, width, height);
        b->Font().SetName(QStringLiteral("DejaVu Sans"));
        b->Font().SetHeight(-12);
        return b;
    }
    // The button painted alone over white.
    static QImage Paint(TPersoToolButton *b)
    {
        // The bitmap has exactly the button's size, so pixel coordinates in the tests are button
        // coordinates. The white fill makes unpainted pixels read as white, and RGB32 leaves no
        // alpha to upset the comparisons.
        TBitmap shot(b->Width(), b->Height());
        shot.MutableImage().fill(Qt::white);
        b->PaintOn(shot.Canvas());
        return shot.Image().convertToFormat(QImage::Format_RGB32);
    }
};

TEST_F(ToolButtonTest, PictureIsASilhouetteThatGetsItsShapeWhenHotOrPressed)
{
    TPersoToolButton *b = Button(32, 32);
    // The source is red on purpose: black at the centre then proves that the picture is recoloured
    // and not simply copied.
    b->Appearance().SetPicture(Solid(16, 16, qRgb(255, 0, 0)));
    // normal: a black square in the middle of the 32 x 32 icon box, no shape around it
    QImage img = Paint(b);
    EXPECT_TRUE(Near(img.pixel(1 + 16, 16), qRgb(0, 0, 0))) << std::hex << img.pixel(17, 16);
    // A 16-pixel picture centred in 32 leaves about 8 pixels on each side, so x = 4 lies outside
    // it and would show a shape if one were painted.
    EXPECT_TRUE(Near(img.pixel(4, 16), qRgb(255, 255, 255)));

    // hot: the hexagon in 5194467 round the silhouette
    b->Perform(CM_MOUSEENTER);
    img = Paint(b);
    EXPECT_TRUE(Near(img.pixel(17, 16), qRgb(0, 0, 0)));
    // x = 6 is inside the hexagon but left of the picture, so this pixel gives the shape's own
    // fill.
    EXPECT_TRUE(Near(img.pixel(6, 16), Px(TColor(5194467)), 2)) << std::hex << img.pixel(6, 16);
    // the hexagon's top corner is at the middle of its top edge: the corners stay white
    EXPECT_TRUE(Near(img.pixel(2, 1), qRgb(255, 255, 255)));

    // pressed: the same shape in 3351444
    b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(b->State(), bsDown);
    img = Paint(b);
    EXPECT_TRUE(Near(img.pixel(6, 16), Px(TColor(3351444)), 2));
}

TEST_F(ToolButtonTest, DisabledCircleIsTheCaptionColourDarkened)
{
    TPersoToolButton *b = Button(32, 32);
    b->Appearance().SetPicture(Solid(16, 16, qRgb(0, 0, 255)));
    b->Appearance().SetShape(asCircle);
    b->SetEnabled(false);
    const QImage img = Paint(b);
    EXPECT_EQ(b->State(), bsDisabled);
    // The expected colour goes through the same darkening function, so the test fixes the base
    // colour and the amount of 10, not the arithmetic. The base is the default caption colour,
    // which the Assign test also finds.
    const TColor disc = AssombrirCouleur(TColor(10789024), 10);
    EXPECT_TRUE(Near(img.pixel(5, 16), Px(disc), 2)) << std::hex << img.pixel(5, 16);
    // the icon in PictureColorHot (black)
    EXPECT_TRUE(Near(img.pixel(17, 16), qRgb(0, 0, 0)));
}

TEST_F(ToolButtonTest, IconTextIsDrawnFourPointsLargerCentredInTheIconSquare)
{
    TPersoToolButton *b = Button(40, 40);
    b->Font().SetSize(9);
    b->Appearance().SetShape(asNone);
    b->SetTexteIcone(QStringLiteral("AB"));
    // asNone without picture gives an icon size of 0: nothing to show
    QImage img = Paint(b);
    EXPECT_TRUE(InkBox(img, qRgb(255, 255, 255)).isEmpty());

    // The button is neither hot nor pressed, so the circle gives the icon its size without being
    // painted. The ink measured below is therefore the text alone; a painted circle would make it
    // far wider.
    b->Appearance().SetShape(asCircle);
    img = Paint(b);
    const QRect ink = InkBox(img, qRgb(255, 255, 255));
    ASSERT_FALSE(ink.isEmpty());
    // A separate font object takes size 13 (9 + 4), leaving the button's font at 9 for the second
    // measurement.
    TFont larger(b->Font());
    larger.SetSize(13);
    TBitmap measure(10, 10);
    measure.Canvas().SetFont(larger);
    const int width13 = measure.Canvas().TextWidth(QStringLiteral("AB"));
    measure.Canvas().SetFont(b->Font());
    const int width9 = measure.Canvas().TextWidth(QStringLiteral("AB"));
    // The tolerance of 3 below might also accept text at size 9 if the two widths were close; this
    // strict comparison rules that out.
    EXPECT_GT(ink.width(), width9);
    EXPECT_NEAR(ink.width(), width13, 3);
    // centred on the square (0, 0, 38, 38), which the shape's margin moves by nothing here
    EXPECT_NEAR(ink.center().x(), 19, 2);
}

TEST_F(ToolButtonTest, AdjustWidthSizeCountsShapeOrPictureMarginsAndCaption)
{
    struct Row {
        TAppearanceShape shape;
        int pictureWidth; // 0: none
        const char *caption;
        int base; // expected without the caption's width
    };
    // The two 4s are the default caption margin on either side. With a shape the icon counts as
    // 32, the button's height, whatever the picture's width: the circle with a 16-pixel picture
    // gives 43, like the bare hexagon. Without a shape the picture's own 16 counts, giving 28, and
    // with neither the width is 10.
    const Row rows[] = {
        {asHexagon, 0, "", 32 + 1 + 4 + 4 + 2},
        {asCircle, 16, "", 32 + 1 + 4 + 4 + 2},
        {asNone, 16, "", 16 + 2 + 4 + 4 + 2},
        {asNone, 0, "", 4 + 4 + 2},
        {asHexagon, 0, "Outils", 32 + 1 + 4 + 4 + 2},
    };
    for (const Row &r : rows) {
        TPersoToolButton *b = Button(160, 32);
        b->Appearance().SetShape(r.shape);
        if (r.pictureWidth)
            b->Appearance().SetPicture(Solid(r.pictureWidth, 16, qRgb(0, 0, 0)));
        b->SetCaption(QString::fromLatin1(r.caption));
        b->SetTexteIcone(QStringLiteral("XY")); // never counted
        b->AdjustWidthSize();
        int expected = r.base;
        if (*r.caption) {
            // TextWidth measures with the canvas's current font, so the button's font has to be
            // selected first.
            b->Canvas().SetFont(b->Font());
            expected += b->Canvas().TextWidth(QString::fromLatin1(r.caption));
        }
        EXPECT_EQ(b->Width(), expected) << int(r.shape) << " " << r.caption;
        delete b;
    }
}

TEST_F(ToolButtonTest, AutoSizeWidthFollowsCaptionAndStyler)
{
    TPersoToolButton *b = Button(160, 32);
    b->Appearance().SetShape(asNone);
    b->SetAutoSizeWidth(true);
    // Turning the option on re-fits at once, from 160 to 4 + 4 + 2 = 10.
    EXPECT_EQ(b->Width(), 10);
    b->SetCaption(QStringLiteral("Aide"));
    b->Canvas().SetFont(b->Font());
    EXPECT_EQ(b->Width(), 10 + b->Canvas().TextWidth(QStringLiteral("Aide")));

    // a styler's appearance takes over, and its changes re-fit the linked buttons
    auto *styler = new TPersoToolButtonStyler(form);
    styler->Appearance().SetShape(asNone);
    b->SetStyler(styler);
    styler->Appearance().SetCaptionMargin(10);
    // Nothing is called on the button after the margin changes: 10 + 10 + 2 = 22 shows that the
    // styler reached it.
    EXPECT_EQ(b->Width(), 22 + b->Canvas().TextWidth(QStringLiteral("Aide")));
    delete styler;
    // Deleting the styler must clear the button's link, or the next re-fit would read a destroyed
    // object. The base of 10 afterwards shows the button's own margins back in use.
    EXPECT_EQ(b->Styler(), nullptr);
    b->SetCaption(QStringLiteral("Aide!"));
    EXPECT_EQ(b->Width(), 10 + b->Canvas().TextWidth(QStringLiteral("Aide!")));
}

TEST_F(ToolButtonTest, AssignCopiesTheShapeAndPictureButKeepsTheTargetsColoursAndMargin)
{
    TPersoToolButtonAppearance from(nullptr), into(nullptr);
    from.SetShape(asCircle);
    from.SetShapeColorHot(TColor(1));
    from.SetShapeColorDown(TColor(2));
    from.SetCaptionColorHot(TColor(3));
    from.SetCaptionColorDown(TColor(4));
    from.SetPicture(Solid(8, 8, qRgb(0, 0, 0)));
    from.SetPictureMargin(7);
    from.SetPictureStretch(true);
    from.SetImageIndex(5);
    from.SetCaptionColor(TColor(9));
    from.SetCaptionMargin(9);
    from.SetCaptionAlignment(taLeftJustify);
    from.SetPictureColor(TColor(9));
    from.SetPictureColorHot(TColor(9));
    from.SetPictureColorDown(TColor(9));
    int changes = 0;
    // The handler is attached before Assign, which must report one change for the whole copy and
    // not one for each property.
    into.OnChange = [&](TPersoToolButtonAppearance *) { ++changes; };
    into.Assign(&from);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(into.Shape(), asCircle);
    EXPECT_EQ(into.ShapeColorHot(), TColor(1));
    EXPECT_EQ(into.ShapeColorDown(), TColor(2));
    EXPECT_EQ(into.CaptionColorHot(), TColor(3));
    EXPECT_EQ(into.CaptionColorDown(), TColor(4));
    EXPECT_EQ(into.Picture().Width(), 8);
    EXPECT_EQ(into.PictureMargin(), 7);
    EXPECT_TRUE(into.PictureStretch());
    EXPECT_EQ(into.ImageIndex(), 5);
    // From here on the source held 9, left alignment or another colour, so the values expected are
    // the target's own defaults, untouched by the copy.
    EXPECT_EQ(into.CaptionColor(), TColor(10789024));
    EXPECT_EQ(into.CaptionMargin(), 4);
    EXPECT_EQ(into.CaptionAlignment(), taCenter);
    EXPECT_EQ(into.PictureColor(), clBlack);
    EXPECT_EQ(into.PictureColorHot(), clBlack);
    EXPECT_EQ(into.PictureColorDown(), clBlack);
}

TEST_F(ToolButtonTest, HexagonCornersAndRescaledMargins)
{
    const auto p = HexagonPoints(2, 0, 28, 28);
    // The order of the points matters as well: clockwise on screen from the upper left. The top
    // and bottom corners sit at x = 16, halfway between 4 and 28, and the side corners at y = 7
    // and 21, a quarter and three quarters of 28.
    const TPoint expected[] = {{4, 7}, {16, 0}, {28, 7}, {28, 21}, {16, 28}, {4, 21}};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(p[i], expected[i]) << i;

    TPersoToolButton *b = Button(32, 32);
    b->Appearance().SetCaptionMargin(4);
    b->Appearance().SetPictureMargin(2);
    ScaleTo144();
    // Going from 96 to 144 dots per inch multiplies by 1.5, so 4 becomes 6 and 2 becomes 3.
    EXPECT_EQ(b->Appearance().CaptionMargin(), 6);
    EXPECT_EQ(b->Appearance().PictureMargin(), 3);
}

TEST_F(ToolButtonTest, ImageListPictureAndStylerPictureWhenTheOwnIsEmpty)
{
    auto *list = new TPngImageList(form);
    list->SetWidth(12);
    list->SetHeight(12);
    QImage black(12, 12, QImage::Format_ARGB32);
    black.fill(qRgb(0, 0, 0));
    QByteArray data;
    // The list takes encoded PNG bytes, so the image is written through this buffer into the byte
    // array without touching the disk.
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    black.save(&buffer, "PNG");
    list->AddPng(data);
    TPersoToolButton *b = Button(32, 32);
    b->SetImages(list);
    TPicture resolved;
    b->ResolvePicture(resolved);
    // A list that holds an image is not enough: until an image index is set, the result stays
    // empty.
    EXPECT_TRUE(resolved.Empty());
    b->Appearance().SetImageIndex(0);
    b->ResolvePicture(resolved);
    EXPECT_EQ(resolved.Width(), 12);
    b->Appearance().SetImageIndex(3); // outside the list
    auto *styler = new TPersoToolButtonStyler(form);
    styler->Appearance().SetPicture(Solid(20, 20, qRgb(0, 0, 0)));
    b->SetStyler(styler);
    b->ResolvePicture(resolved);
    // The widths tell the sources apart: 12 is the list, 20 the styler. The variable still held
    // the 12-pixel image, so 20 also shows that the earlier result is replaced.
    EXPECT_EQ(resolved.Width(), 20);
}

} // namespace
