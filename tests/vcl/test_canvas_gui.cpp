/*
 * Draws into in-memory bitmaps and reads the pixels back to check canvas calls, bitmap drawing,
 * picture loading, SVG rendering, resource lookup and text decoration. The tests built on the
 * CanvasTest fixture start from a white 40 x 20 bitmap with fixed text metrics, so their expected
 * boxes can be worked out by hand. The picture tests encode a QImage to bytes, load those bytes
 * and check the class of graphic that comes out, its size, its alpha and the exception raised for
 * bad input. The SVG and resource tests first write files under the sandbox root and then load
 * them by path or by name.
 */
#include "tests/support/sandbox.h"
#include "tests/vcl/canvas_support.h"

#include "platform/vcl/Canvas.h"
#include "platform/vcl/GraphicsErrors.h"
#include "platform/vcl/Pictures.h"
#include "platform/vcl/Resources.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace vcl;
using namespace canvastest;

namespace {
// The fixture gives text a width of 5 pixels per character, so "abc" measures 15 and "abcd" 20.
// The bitmap is painted white before the test body runs, because the pixel checks take white as
// the untouched background.
struct CanvasTest : ::testing::Test {
    TFixedTextMetrics fake{5};
    // Members are built in the order they are declared and destroyed in reverse, so the metrics
    // object must stand before the scope that refers to it.
    TScopedTextMetrics use{fake};
    TBitmap bmp{40, 20};
    void SetUp() override
    {
        bmp.Canvas().Font().SetHeight(-12);
        bmp.Canvas().Brush().SetColor(clWhite);
        bmp.Canvas().FillRect(Rect(0, 0, 40, 20));
    }
};

// Writes the image through Qt's encoder for the given format into a byte array, which lets the
// picture tests load data that has no file name to give its format away.
QByteArray Encoded(const QImage &image, const char *format)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return out;
}
} // namespace

TEST_F(CanvasTest, TheBrushGivesTextItsBackground)
{
    TCanvas &c = bmp.Canvas();
    c.Font().SetColor(clBlack);
    c.Brush().SetColor(clRed);
    c.TextOut(2, 1, "abc");
    // The background covers the whole text cell, not just the glyphs: three characters of 5 pixels
    // give a width of 15 from x = 2, and the cell is 15 high from y = 1.
    EXPECT_EQ(BoxOf(bmp.Image(), 0xFFFF0000), QRect(2, 1, 15, 15));
    // TextOut leaves the pen at the right end of the text, here 2 + 15 = 17, on the same y.
    EXPECT_EQ(c.PenPos(), (TPoint{17, 1}));

    // A clear brush draws the glyphs alone.
    c.Brush().SetColor(clWhite);
    // Wipes the red cell, so that the count of red pixels below speaks for the clear brush alone.
    c.FillRect(Rect(0, 0, 40, 20));
    c.Brush().SetStyle(bsClear);
    c.TextOut(2, 1, "abc");
    EXPECT_EQ(CountOf(bmp.Image(), 0xFFFF0000), 0);
    // Some of the 800 pixels must no longer be white. Without this check, a TextOut that drew
    // nothing would pass too.
    EXPECT_LT(CountOf(bmp.Image(), 0xFFFFFFFF), 40 * 20);

    // TextRect fills its whole rectangle with a solid brush and keeps the text in it.
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(clBlue);
    // The text starts at x = 18, left of the rectangle, and is 20 wide, so it would run from 18 to
    // 38 and past both sides. The blue box must still be x 20 to 29 and y 2 to 17: Rect takes
    // right and bottom edges, while QRect takes a width and a height.
    c.TextRect(Rect(20, 2, 30, 18), 18, 2, "WWWW");
    EXPECT_EQ(BoxOf(bmp.Image(), 0xFF0000FF), QRect(20, 2, 10, 16));
    EXPECT_EQ(c.TextWidth("abcd"), 20);
    EXPECT_EQ(c.TextHeight("x"), 15);
}

TEST_F(CanvasTest, ObjectsArePushedOnlyWhenTheyChange)
{
    TCanvas &c = bmp.Canvas();
    c.Brush().SetColor(clRed);
    // This fill makes the canvas push the red brush to the handle. Were the brush still waiting to
    // be pushed, the next TextOut would send it and overwrite the colour set directly on the
    // handle.
    c.FillRect(Rect(0, 0, 1, 1));
    // A GDI call on the handle keeps its effect until the brush changes, as with the VCL.
    SetBkColor(c.Handle(), kBlue);
    c.TextOut(0, 2, "a");
    EXPECT_EQ(bmp.Image().pixel(0, 2), 0xFF0000FFu);
    c.Brush().SetColor(clLime);
    // The new brush colour is pushed before this text, so the cell is lime and the blue set on the
    // handle is gone.
    c.TextOut(10, 2, "a");
    EXPECT_EQ(bmp.Image().pixel(10, 2), 0xFF00FF00u);

    // Pens: colour, width and the clear style.
    c.Pen().SetColor(clRed);
    c.MoveTo(0, 19);
    c.LineTo(5, 19);
    // LineTo stops short of its end point: x 0 to 4 turn red and x = 5 keeps the background. The
    // text cells above cover rows 2 to 16, so rows 18 and 19 were still white.
    EXPECT_EQ(Art(bmp.Image(), QRect(0, 19, 6, 1)), "rrrrr.");
    c.Pen().SetStyle(psClear);
    c.MoveTo(0, 18);
    c.LineTo(5, 18);
    EXPECT_EQ(Art(bmp.Image(), QRect(0, 18, 6, 1)), "......");
    // Handles replaced push everything again.
    TBitmap other(4, 4);
    // The pen colour was set to red before the handle changed and is not set again. The border
    // pixels below can be red only if the canvas sends its whole pen to the new handle.
    c.SetHandle(other.DC());
    c.Pen().SetStyle(psSolid);
    c.Brush().SetColor(clRed);
    c.Rectangle(0, 0, 4, 4);
    // The outer ring comes from the pen and the inner 2 x 2 from the brush. Right and bottom are
    // exclusive, so a rectangle to 4, 4 exactly fills the bitmap.
    EXPECT_EQ(Art(other.Image()), Lines({"rrrr", "rrrr", "rrrr", "rrrr"}));
}

TEST_F(CanvasTest, BitmapsResizeDrawAndKeyOutTheirTransparentColour)
{
    TBitmap small(3, 2);
    small.Canvas().Brush().SetColor(clRed);
    small.Canvas().FillRect(Rect(0, 0, 3, 2));
    small.Canvas().SetPixel(0, 1, clBlue); // bottom-left: the transparent colour
    // Growing keeps the pixels; the new ones are transparent black.
    small.SetSize(4, 2);
    EXPECT_EQ(small.Image().pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(small.Image().pixel(3, 0), 0u);
    EXPECT_EQ(small.ScanLine(1)[0], 0xFF0000FFu);
    // With a height of 2 the valid rows are 0 and 1; the row equal to the height is already out of
    // range.
    EXPECT_THROW(small.ScanLine(2), rtl::ERangeError);
    // Going back to 3 x 2 cuts off the transparent column added above, so the drawings below show
    // the red and blue pixels alone.
    small.SetSize(3, 2);

    bmp.Canvas().Draw(1, 1, small);
    EXPECT_EQ(Art(bmp.Image(), QRect(0, 0, 5, 4)), Lines({".....", ".rrr.", ".brr.", "....."}));
    small.SetTransparent(true);
    // The same bitmap as before, but its blue bottom-left pixel is now skipped and the white
    // underneath shows through.
    bmp.Canvas().Draw(10, 1, small);
    EXPECT_EQ(Art(bmp.Image(), QRect(9, 0, 5, 4)), Lines({".....", ".rrr.", "..rr.", "....."}));
    bmp.Canvas().StretchDraw(Rect(20, 0, 26, 4), small);
    // Stretching 3 x 2 to 6 x 4 doubles both directions. Pixel (25, 3) is the last one inside and
    // comes from source pixel (2, 1), since (25 - 20) / 2 = 2 and 3 / 2 = 1.
    EXPECT_EQ(bmp.Image().pixel(25, 3), 0xFFFF0000u);

    try {
        small.SetSize(40000, 2);
        ADD_FAILURE();
    } catch (const EInvalidGraphicOperation &e) {
        EXPECT_EQ(e.Message(), "Image trop grande (40000 x 2)");
    }
    // The refused size must leave the bitmap as it was, still 3 wide.
    EXPECT_EQ(small.Width(), 3);
}

TEST(Pictures, LoadByContentOrExtensionAndKeepAlpha)
{
    QImage source(4, 3, QImage::Format_ARGB32);
    source.fill(qRgba(0, 0, 255, 128));
    struct Row {
        const char *format;
        const char *kind;
    };
    for (const Row r : {Row{"PNG", "TPngImage"}, Row{"BMP", "TBitmap"}, Row{"ICO", "TIcon"}}) {
        TPicture pic;
        int changes = 0;
        // The counter is attached before the load, so it catches each notification the load sends;
        // one load must give exactly one.
        pic.OnChange = [&](TPicture &) { ++changes; };
        pic.LoadFromData(Encoded(source, r.format));
        ASSERT_FALSE(pic.Empty()) << r.format;
        EXPECT_EQ(pic.Width(), 4);
        EXPECT_EQ(pic.Height(), 3);
        EXPECT_EQ(changes, 1);
        // No name or extension was passed in, so the class of the graphic can come only from the
        // bytes.
        const bool kindMatches = (QString(r.kind) == "TPngImage" && dynamic_cast<TPngImage *>(pic.Graphic())) ||
                                 (QString(r.kind) == "TBitmap" && dynamic_cast<TBitmap *>(pic.Graphic())) ||
                                 (QString(r.kind) == "TIcon" && dynamic_cast<TIcon *>(pic.Graphic()));
        EXPECT_TRUE(kindMatches) << r.format;
    }
    // PNG keeps alpha through a save and a load; drawn, it blends.
    TPngImage png;
    png.LoadFromData(Encoded(source, "PNG"));
    TPngImage again;
    again.LoadFromData(png.SaveToData());
    EXPECT_EQ(qAlpha(again.Image().pixel(1, 1)), 128);
    TBitmap target(4, 3);
    target.Canvas().Brush().SetColor(clWhite);
    target.Canvas().FillRect(Rect(0, 0, 4, 3));
    target.Canvas().Draw(0, 0, again);
    EXPECT_EQ(qBlue(target.Image().pixel(2, 2)), 255);
    // Blue with alpha 128 over white leaves red at 255 * (255 - 128) / 255 = 127, while blue stays
    // 255. The tolerance of 1 allows for rounding in the blend.
    EXPECT_NEAR(qRed(target.Image().pixel(2, 2)), 127, 1);

    TPicture pic;
    try {
        pic.LoadFromData("pas une image");
        ADD_FAILURE();
    } catch (const EInvalidGraphic &e) {
        EXPECT_EQ(e.Message(), "Image incorrecte");
    }
    // The data opens like a PNG but has no valid body, so it gets past a look at the first bytes
    // and must fail in decoding, with the same exception class.
    EXPECT_THROW(pic.LoadFromData(QByteArray("\x89PNG broken")), EInvalidGraphic);
    try {
        // The test creates no such file. The expected message is about the extension, so the name
        // has to be judged before the file is opened.
        pic.LoadFromFile("logo.tiff");
        ADD_FAILURE();
    } catch (const EInvalidGraphic &e) {
        EXPECT_EQ(e.Message(), "Extension de fichier image inconnue (.tiff)");
    }
    EXPECT_TRUE(pic.Empty());
    // Asking for the bitmap of a PNG picture replaces it, as the VCL does.
    pic.LoadFromData(Encoded(source, "PNG"));
    // The copy is made before Bitmap() is called, because that call swaps the graphic inside pic
    // for an empty bitmap of width 0. The copy must keep its own 4-pixel graphic.
    TPicture copy(pic);
    EXPECT_EQ(copy.Width(), 4);
    EXPECT_EQ(pic.Bitmap().Width(), 0);
    EXPECT_EQ(copy.Width(), 4);
}

TEST(Pictures, SvgDocumentsAreVectorPicturesDrawnSharpAtAnySize)
{
    // a red left half on a transparent right half, 10 x 4 by its own size
    const QByteArray svg = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
                           "width=\"10\" height=\"4\" viewBox=\"0 0 10 4\"><rect x=\"0\" y=\"0\" width=\"5\" "
                           "height=\"4\" fill=\"#FF0000\"/></svg>";
    TPicture pic;
    // The bytes start with a UTF-8 byte order mark and an XML declaration, so telling the format
    // by content has to look past both to reach the svg element.
    pic.LoadFromData(svg);
    auto *graphic = dynamic_cast<TSvgGraphic *>(pic.Graphic());
    ASSERT_NE(graphic, nullptr) << "told apart by its content";
    EXPECT_EQ(pic.Width(), 10);
    EXPECT_EQ(pic.Height(), 4);
    EXPECT_TRUE(graphic->Transparent());
    EXPECT_EQ(graphic->Image().pixel(4, 2), 0xFFFF0000u);
    EXPECT_EQ(qAlpha(graphic->Image().pixel(5, 2)), 0);

    // drawn four times larger, the edge stays one clean step: the document is rendered
    // again, not its pixels stretched
    TBitmap target(40, 16);
    target.MutableImage().fill(0xFFFFFFFF);
    // The drawing is 4 times the document's own size, so the edge at x = 5 moves to x = 20: pixel
    // 19 is red and pixel 20 is still the white of the target.
    graphic->Draw(target.Canvas(), Rect(0, 0, 40, 16), 255);
    EXPECT_EQ(target.Image().pixel(19, 8), 0xFFFF0000u);
    EXPECT_EQ(target.Image().pixel(20, 8), 0xFFFFFFFFu);

    // a set size renders again; copies keep the document
    graphic->SetSize(20, 8);
    // The size was set on the graphic, and the picture reports it at once because that pointer is
    // the picture's own object. At twice the width the edge lies at x = 10.
    EXPECT_EQ(pic.Width(), 20);
    EXPECT_EQ(graphic->Image().pixel(9, 4), 0xFFFF0000u);
    EXPECT_EQ(qAlpha(graphic->Image().pixel(10, 4)), 0);
    const TPicture copy(pic);
    auto *copied = dynamic_cast<TSvgGraphic *>(copy.Graphic());
    ASSERT_NE(copied, nullptr);
    // The copy holds the document byte for byte, mark included, and saving returns the same bytes
    // although the size was changed to 20 x 8.
    EXPECT_EQ(copied->Source(), svg);
    EXPECT_EQ(copy.Width(), 20);
    EXPECT_EQ(copied->SaveToData(), svg);

    // a file by its extension; an SVG that does not parse is refused like any bad image
    const QString file = zeltest::SandboxRoot() + "/carre.svg";
    {
        // The file object lives in its own block, so it is flushed and closed before LoadFromFile
        // opens the path.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(svg);
    }
    TPicture fromFile;
    fromFile.LoadFromFile(file);
    EXPECT_NE(dynamic_cast<TSvgGraphic *>(fromFile.Graphic()), nullptr);
    EXPECT_THROW(pic.LoadFromData("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect"), EInvalidGraphic);
    EXPECT_EQ(pic.Width(), 20) << "a refused document leaves the picture as it was";
}

TEST(Resources, FoundWithoutRegardToCaseAndMissingOnesRaise)
{
    const QString folder = zeltest::SandboxRoot() + "/res";
    QDir().mkpath(folder + "/sub");
    QImage img(2, 2, QImage::Format_ARGB32);
    img.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(img.save(folder + "/sub/Coche_Plein96_BMP.bmp"));
    RegisterResourceFolder(folder);
    RegisterResource("GenereEnMemoire", "octets");

    // A file is found by its base name, without folder or extension and in either case:
    // sub/Coche_Plein96_BMP.bmp answers to COCHE_PLEIN96_BMP.
    EXPECT_TRUE(ResourceExists("COCHE_PLEIN96_BMP"));
    EXPECT_EQ(LoadResource("genereenmemoire"), "octets");
    TBitmap bmp;
    bmp.LoadFromResourceName("coche_plein96_bmp");
    EXPECT_EQ(bmp.Width(), 2);
    EXPECT_EQ(bmp.Image().pixel(1, 1), 0xFFFF0000u);
    try {
        LoadResource("Absente");
        ADD_FAILURE();
    } catch (const EResNotFound &e) {
        EXPECT_EQ(e.Message(), "Ressource Absente introuvable");
    }
    TPicture pic;
    EXPECT_THROW(pic.LoadFromResourceName("Absente"), EResNotFound);
}

TEST(CanvasText, UnderlineAndStrikeOutSpanTheWholeText)
{
    auto draw = [](TFontStyles style) {
        TBitmap bmp(80, 30);
        TCanvas &c = bmp.Canvas();
        c.Brush().SetColor(clWhite);
        c.FillRect(Rect(0, 0, 80, 30));
        c.Font().SetName(QStringLiteral("DejaVu Sans"));
        c.Font().SetHeight(-16);
        c.Font().SetColor(clBlack);
        c.Font().SetStyle(style);
        // Set after the white fill, which needs a solid brush. Text drawn with a clear brush
        // leaves the blanks untouched, so a dark pixel there must belong to a line.
        c.Brush().SetStyle(bsClear);
        c.TextOut(4, 4, QStringLiteral("a   b"));
        return bmp.Image().convertToFormat(QImage::Format_RGB32);
    };
    // dark pixels of one column between the two letters, where only a line can be
    auto darkRows = [](const QImage &img, int x) {
        // Rows are gathered from top to bottom, so first() is the highest dark row and last() the
        // lowest.
        QList<int> rows;
        for (int y = 0; y < img.height(); ++y)
            if (qGray(img.pixel(x, y)) < 128)
                rows << y;
        return rows;
    };
    TBitmap probe(1, 1);
    probe.Canvas().Font().SetName(QStringLiteral("DejaVu Sans"));
    probe.Canvas().Font().SetHeight(-16);
    // The text starts at x = 4 and has three blanks between its letters. Two pixels past the end
    // of "a " falls in the second blank, clear of both glyphs.
    const int gap = 4 + probe.Canvas().TextWidth(QStringLiteral("a ")) + 2;
    // Takes three quarters of the cell height as an estimate of the baseline, which is why the
    // underline check below allows 2 pixels of slack.
    const int ascent = 4 + probe.Canvas().TextHeight(QStringLiteral("a")) * 3 / 4;
    // Plain text must leave this column empty, or the dark rows found below would prove nothing
    // about the lines.
    EXPECT_TRUE(darkRows(draw({}), gap).isEmpty());
    const QList<int> under = darkRows(draw(TFontStyles(fsUnderline)), gap);
    ASSERT_FALSE(under.isEmpty()) << "the underline runs under the blanks";
    EXPECT_GT(under.first(), ascent - 2) << "below the baseline";
    const QList<int> strike = darkRows(draw(TFontStyles(fsStrikeOut)), gap);
    ASSERT_FALSE(strike.isEmpty());
    EXPECT_LT(strike.last(), under.first()) << "strike-out above the underline";
    EXPECT_GT(strike.first(), 4) << "and below the top of the cell";
}
