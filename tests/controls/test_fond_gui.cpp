/*
 * Places panels on a real form, changes their properties and compares either a rendered shot of
 * the form or the resulting bounds with worked-out values. A shot is a plain image that does not
 * follow later changes, so the tests take a new one after the property changes they want to see.
 * Tests that look at several settings in a loop delete the panel after each pass, which leaves the
 * white form bare for the next one. Panels start out red, so tests that search for text or for
 * another colour set their own background first.
 */
#include "controls/Outils.h"
#include "tests/controls/controls_support.h"
#include "tests/vcl/canvas_support.h"

#include <gtest/gtest.h>

using namespace vcl;
using namespace controlstest;

namespace {

class FondTest : public FormFixture {
protected:
    // The fixed font name and size keep the caption measurements from depending on a default font.
    // Red on a white form makes blending visible in green and blue alone, since both colours have
    // full red.
    TFond *Panel(int left, int top, int width, int height, TWinControl *parent = nullptr)
    {
        auto *f = Place<TFond>(left, top, width, height, parent);
        f->SetColor(clRed);
        f->Font().SetName(QStringLiteral("DejaVu Sans"));
        f->Font().SetSize(10);
        f->Font().SetColor(clBlack);
        return f;
    }
};

// A picture of w x h pixels in one colour.
TPicture Picture(int w, int h, QRgb color)
{
    TBitmap bitmap(w, h);
    bitmap.MutableImage().fill(color);
    TPicture p;
    p.SetGraphic(&bitmap);
    return p;
}

} // namespace

TEST_F(FondTest, OpacityBlendsOverTheParentWithTheConstantAlpha)
{
    struct Row {
        int opacite;
        // The alpha is opacity x 255 / 100 with the fraction cut off: 55 gives 140.25, so 140, and
        // 1 gives 2.55, so 2.
        int alpha; // of the panel's red over the white form
    } rows[] = {{100, 255}, {55, 140}, {99, 252}, {1, 2}, {0, 0}};
    for (const Row &r : rows) {
        auto *f = Panel(10, 10, 60, 40);
        f->SetOpacite(r.opacite);
        // Setting the opacity also switches the parent's background on as soon as the panel is not
        // fully opaque.
        EXPECT_EQ(f->ParentBackground(), r.opacite < 100);
        // The pixel read below is the middle of the panel, where a centred caption could leave
        // ink, so only the invisible panel gets a text.
        f->SetCaption(r.opacite == 0 ? QStringLiteral("WWWW") : QString());
        const QImage img = Shot();
        // For opacity 55 this is 255 - 140 = 115, so the expected pixel is (255, 115, 115).
        const int under = 255 - r.alpha; // green and blue: white weighted by what shows through
        EXPECT_TRUE(Near(img.pixel(40, 30), qRgb(255, under, under))) << r.opacite << " " << std::hex << img.pixel(40, 30);
        if (r.opacite == 0) {
            EXPECT_TRUE(InkBox(img, qRgb(255, 255, 255)).isNull()) << "nothing at all, not even the caption";
        }
        // Without this the next panel would blend over the old one instead of over the white form.
        delete f;
    }
    auto *f = Panel(0, 0, 10, 10);
    // Values outside 0 to 100 are pulled to the nearer end and not rejected.
    f->SetOpacite(150);
    EXPECT_EQ(f->Opacite(), 100);
    f->SetOpacite(-3);
    EXPECT_EQ(f->Opacite(), 0);
}

TEST_F(FondTest, GradientFollowsTheDirectionAndEqualColoursFillSolid)
{
    struct Row {
        TFillDirection direction;
        // Form coordinates. The panel covers x 10 to 99 and y 10 to 59, so the samples lie two
        // pixels inside the ends of the gradient. There the level is not quite pure: on the
        // 50-pixel side about 255 x 2.5 / 50 = 13, which the limits of 30 and 225 allow for.
        QPoint dark, light;
    } rows[] = {{fdLeftToRight, {12, 30}, {97, 30}},
                {fdRightToLeft, {97, 30}, {12, 30}},
                {fdTopToBottom, {50, 12}, {50, 57}},
                {fdBottomToTop, {50, 57}, {50, 12}}};
    for (const Row &r : rows) {
        auto *f = Panel(10, 10, 90, 50);
        f->SetColor(clBlack);
        f->SetColorTo(clWhite);
        f->SetColorDirection(r.direction);
        const QImage img = Shot();
        EXPECT_LT(qRed(img.pixel(r.dark)), 30) << int(r.direction);
        EXPECT_GT(qRed(img.pixel(r.light)), 225) << int(r.direction);
        f->SetColorTo(clBlack);
        const QImage solid = Shot();
        // Read at the end that was white a moment ago, so a gradient left over from the first
        // colours would show.
        EXPECT_EQ(solid.pixel(r.light), qRgb(0, 0, 0)) << "ColorTo equal to Color";
        delete f;
    }
}

TEST_F(FondTest, RoundCornersBorderAndCornerColour)
{
    auto *f = Panel(10, 10, 80, 60);
    f->SetRoundRadius(10);
    // The panel covers (10, 10) to (89, 69). Only two opposite corners are rounded, so (89, 10)
    // can serve as the square corner to compare with.
    f->SetRoundCorners(rcTopLeft | rcBottomRight);
    f->SetBorderColor(clBlue);
    f->SetBorderWidth(2);
    QImage img = Shot();
    EXPECT_EQ(img.pixel(10, 10), qRgb(255, 0, 0)) << "rounded: the panel's own erase shows";
    f->SetParentBackground(true);
    img = Shot();
    EXPECT_EQ(img.pixel(10, 10), qRgb(255, 255, 255)) << "rounded over its parent: the form shows";
    EXPECT_EQ(img.pixel(89, 10), qRgb(0, 0, 255)) << "square corner: the border";
    // The second row of the 2-pixel border; the next check reads the fill well inside it.
    EXPECT_EQ(img.pixel(50, 11), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(50, 40), qRgb(255, 0, 0));
    // The corner colour takes precedence over the parent's background, in both rounded corners.
    f->SetColorCoinArrondi(clLime);
    img = Shot();
    EXPECT_EQ(img.pixel(10, 10), qRgb(0, 255, 0));
    EXPECT_EQ(img.pixel(89, 69), qRgb(0, 255, 0));

    f->SetRoundRadius(-4);
    EXPECT_EQ(f->RoundRadius(), 0);
    EXPECT_EQ(f->RoundSides(), rsNone);
    // Sides and corners are two views of one setting. Choosing a side stores its two corners even
    // while the radius is 0.
    f->SetRoundSides(rsLeft);
    EXPECT_EQ(f->RoundCorners(), rcTopLeft | rcBottomLeft);
    EXPECT_EQ(RoundCornersToSides(AllRoundCorners()), rsBoth);
    EXPECT_EQ(RoundCornersToSides(rcTopLeft | rcTopRight), rsTop);
    EXPECT_EQ(RoundCornersToSides(rcBottomLeft | rcBottomRight), rsBottom);
    EXPECT_EQ(RoundCornersToSides(rcTopRight | rcBottomRight), rsRight);
    f->SetRoundSides(rsNone);
    EXPECT_EQ(f->RoundCorners(), TGPRoundCorners());
}

TEST_F(FondTest, CaptionPlacesTwoPixelsFromItsEdgeAt96And144)
{
    for (const int dpi : {96, 144}) {
        if (dpi == 144) {
            // The second pass needs a fresh form, because the first one already holds panels at 96
            // DPI.
            TearDown();
            SetUp();
        }
        auto *right = Panel(0, 0, 150, 100);
        right->SetColor(clWhite);
        right->SetWordWrap(true);
        right->SetAlignment(taRightJustify);
        right->SetAlignmentV(avTop);
        right->SetCaption(QStringLiteral("Un titre assez long pour deux lignes"));
        auto *centred = Panel(150, 0, 150, 100);
        centred->SetColor(clWhite);
        centred->SetBorderWidth(6);
        // Captions and sizes are set before ScaleTo144, so the scaling applies to finished panels.
        centred->SetCaption(QStringLiteral("Titre"));
        if (dpi == 144)
            ScaleTo144();
        const QImage img = Shot();
        const QRect a = InkBox(img, qRgb(255, 255, 255), right->BoundsRect().toQRect());
        ASSERT_FALSE(a.isNull());
        // The number of blank columns between the ink and the right edge: at least the 2-pixel
        // margin, and up to 2 more for the blank space beside the last glyph.
        EXPECT_LE(right->Width() - 1 - a.right(), 2 + 2) << dpi;
        EXPECT_GE(right->Width() - 1 - a.right(), 2) << dpi;
        EXPECT_GE(a.top(), 2);
        EXPECT_LE(a.top(), 2 + 4 * dpi / 96);
        // single line, centred on the whole client area, borders ignored
        const TRect cb = centred->BoundsRect();
        // The search area is drawn in by the border width, or the border would count as ink.
        const QRect b = InkBox(img, qRgb(255, 255, 255), cb.toQRect().adjusted(6, 6, -6, -6));
        ASSERT_FALSE(b.isNull());
        // Compares the blank space on both sides; centred text leaves them equal but for rounding.
        // The tolerance grows with the DPI, from 2 to 3 pixels here and from 3 to 4 below.
        EXPECT_LE(std::abs((b.left() - cb.Left) - (cb.Right - 1 - b.right())), 2 * dpi / 96) << dpi;
        EXPECT_LE(std::abs((b.top() - cb.Top) - (cb.Bottom - 1 - b.bottom())), 3 * dpi / 96) << dpi;
    }
}

TEST_F(FondTest, ClientRectShrinksByBorderAndAdjustValues)
{
    auto *f = Panel(0, 0, 100, 80);
    f->SetBorderWidth(3);
    // The adjustment is subtracted from its edge after the border. Index 0 is the left edge, 3 -
    // (-5) = 8, and index 3 the bottom, 80 - 3 - 7 = 70. Top and right keep just the border, 3 and
    // 97.
    f->SetAdjust(0, -5);
    f->SetAdjust(3, 7);
    TRect r;
    f->AdjustClientRect(r);
    EXPECT_EQ(r, Rect(8, 3, 97, 70));
    // An aligned child must fill the same rectangle that AdjustClientRect reports.
    auto *child = Place<TFond>(0, 0, 10, 10, f);
    child->SetAlign(alClient);
    f->Realign();
    EXPECT_EQ(child->BoundsRect(), Rect(8, 3, 97, 70));
}

TEST_F(FondTest, AlignCenterCentresTheOneVisibleChildAgainWhenASiblingHides)
{
    auto *f = Panel(0, 0, 200, 100);
    f->SetAlignCenter(true);
    auto *a = Place<TFond>(0, 0, 40, 20, f);
    auto *b = Place<TFond>(10, 50, 40, 20, f);
    // The second child is already there, so this position holds: centring needs exactly one
    // visible child.
    a->SetBounds(0, 0, 40, 20); // centred while it was alone
    f->Realign();
    EXPECT_EQ(a->Left(), 0) << "two visible children: nothing moves";
    EXPECT_EQ(b->Left(), 10);
    b->Hide();
    // Hiding the sibling is enough to centre again, without Realign: (200 - 40) / 2 = 80 and (100
    // - 20) / 2 = 40.
    EXPECT_EQ(a->BoundsRect(), Rect(80, 40, 120, 60));
    f->SetAlignCenterType(acVert);
    // Showing and hiding the sibling triggers the alignment with the new type. acVert centres
    // vertically only and stretches the child over the full width.
    b->Show();
    b->Hide();
    EXPECT_EQ(a->BoundsRect(), Rect(0, 40, 200, 60));
    // a child larger than the client area starts at 0
    a->SetBounds(0, 0, 300, 30);
    f->SetAlignCenterType(acBoth);
    f->Realign();
    // Plain centring would give (200 - 300) / 2 = -50.
    EXPECT_EQ(a->Left(), 0);
}

TEST_F(FondTest, AutoSizeHeightFollowsTheChildren)
{
    auto *f = Panel(0, 0, 200, 100);
    auto *child = Place<TFond>(5, 10, 40, 30, f);
    f->SetAutoSizeHeight(true);
    // The lower edge of the child, 10 + 30. Growing the child to 60 then gives 70 with no call on
    // the panel.
    EXPECT_EQ(f->Height(), 40);
    child->SetHeight(60);
    EXPECT_EQ(f->Height(), 70);
    EXPECT_EQ(f->Width(), 200) << "only the height follows";
}

TEST_F(FondTest, StylerColoursEveryLinkedPanelAndMayGoFirst)
{
    auto *styler = new TFondStyler(form);
    styler->SetColor(clBlue);
    auto *a = Panel(0, 0, 50, 50);
    auto *b = Panel(60, 0, 50, 50);
    a->SetStyler(styler);
    EXPECT_EQ(a->Color(), clBlue) << "linked while the styler is set: its colours at once";
    b->SetStyler(styler);
    int changes = 0;
    // Attached after the links are made, so the count covers only the two setters that follow.
    styler->OnChange = [&](TFondStyler *) { ++changes; };
    styler->SetColorTo(clWhite);
    styler->SetOpacite(140); // clamped to 100: no change
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(a->ColorTo(), clWhite);
    EXPECT_EQ(b->Opacite(), 100);
    styler->SetOpacite(50);
    EXPECT_EQ(b->Opacite(), 50);
    EXPECT_EQ(styler->Fonds().size(), 2);

    delete b;
    EXPECT_EQ(styler->Fonds().size(), 1) << "a destroyed panel leaves the list";
    delete styler;
    EXPECT_EQ(a->Styler(), nullptr) << "the panel forgets a styler destroyed before it";
    a->SetColor(clLime);
    // The panel keeps the values it took from the styler, including opacity 50, so lime comes out
    // half mixed with white. Without clNone the white ColorTo would still give a gradient.
    a->SetColorTo(clNone);
    const QImage img = Shot();
    EXPECT_TRUE(Near(img.pixel(25, 25), qRgb(127, 255, 127), 2)) << std::hex << img.pixel(25, 25);
}

TEST_F(FondTest, PictureAlignmentsPlaceThePicture)
{
    const QRgb blue = qRgb(0, 0, 255);
    struct Row {
        TPictureAlign align;
        int w, h;
        // Centring 20 x 10 gives (100 - 20) / 2 = 40 and (60 - 10) / 2 = 25. Stretching with the
        // aspect ratio stops at the tighter side, factor 5, so 100 x 50. Shrinking 200 x 50 takes
        // factor 1/2, but a smaller picture is not enlarged. The full variant covers the panel and
        // is cut: 20 x 20 becomes 100 x 100, of which 60 rows show.
        QRect expected; // the picture's pixels within the 100 x 60 panel
    } rows[] = {
        {paTopLeft, 20, 10, {0, 0, 20, 10}},
        {paTopRight, 20, 10, {80, 0, 20, 10}},
        {paBottomLeft, 20, 10, {0, 50, 20, 10}},
        {paBottomRight, 20, 10, {80, 50, 20, 10}},
        {paCenter, 20, 10, {40, 25, 20, 10}},
        {paCenter, 150, 90, {0, 0, 100, 60}},
        {paStretched, 20, 10, {0, 0, 100, 60}},
        {paStretchedWithAspectRatio, 20, 10, {0, 0, 100, 50}},
        {paShrink, 150, 30, {0, 0, 100, 30}},
        {paShrinkWithAspectRatio, 20, 10, {0, 0, 20, 10}},
        {paShrinkWithAspectRatio, 200, 50, {0, 0, 100, 25}},
        {paFullWithAspectRatio, 20, 20, {0, 0, 100, 60}},
        {paTiled, 30, 20, {0, 0, 100, 60}},
    };
    for (const Row &r : rows) {
        auto *f = Place<TFondImage>(0, 0, 100, 60);
        f->SetColor(clWhite);
        f->SetPicture(Picture(r.w, r.h, blue));
        f->SetPictureAlign(r.align);
        const QImage img = Shot();
        EXPECT_EQ(canvastest::BoxOf(img, blue), r.expected) << int(r.align) << " " << r.w << "x" << r.h;
        delete f;
    }
}

TEST_F(FondTest, DegeneratePicturesAndPanelsStayDrawable)
{
    // a picture one pixel high tiles row after row and ends
    auto *tiled = Place<TFondImage>(0, 0, 50, 30);
    tiled->SetColor(clWhite);
    tiled->SetPicture(Picture(7, 1, qRgb(0, 0, 255)));
    tiled->SetPictureAlign(paTiled);
    QImage img = Shot();
    EXPECT_EQ(canvastest::BoxOf(img, qRgb(0, 0, 255)), QRect(0, 0, 50, 30));

    // zero-sized panels and empty pictures paint nothing and raise nothing
    for (const TPictureAlign align : {paStretchedWithAspectRatio, paFullWithAspectRatio, paShrinkWithAspectRatio, paTiled}) {
        auto *zero = Place<TFondImage>(60, 0, 0, 0);
        zero->SetPicture(Picture(10, 10, qRgb(0, 0, 255)));
        zero->SetPictureAlign(align);
        auto *empty = Place<TFondImage>(60, 40, 40, 30);
        empty->SetColor(clLime);
        empty->SetPictureAlign(align);
        EXPECT_NO_THROW(img = Shot());
        // The middle of the panel without a picture: its background must still be painted.
        EXPECT_EQ(img.pixel(80, 55), qRgb(0, 255, 0));
        delete zero;
        delete empty;
    }
    // a tiled empty bitmap copies nothing; a real one covers the panel
    TBitmap none;
    TileBitmap(nullptr, 100, 100, none);
    auto *withBitmap = Place<TFondImage>(0, 100, 40, 30);
    TBitmap tile(3, 2);
    tile.MutableImage().fill(qRgb(255, 0, 0));
    withBitmap->SetBitmap(tile);
    img = Shot();
    // The 3 x 2 tile does not fit 40 columns evenly, so the last column of tiles is cut at the
    // panel's edge.
    EXPECT_EQ(canvastest::BoxOf(img, qRgb(255, 0, 0)), QRect(0, 100, 40, 30));
    EXPECT_EQ(withBitmap->Perform(WM_ERASEBKGND), 0) << "a bitmap panel erases nothing";
}
