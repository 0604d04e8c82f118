/*
 * Checks a 32-bit premultiplied surface by drawing into it and reading its pixels back, as text
 * pictures for shapes and as exact or nearly exact words for colours. The same buffer is written
 * by raw pixel routines, a GDI canvas and path fills, and several tests depend on its address
 * staying put while they do so. Raw routines take ARGB words, while the GDI-style calls take
 * colours with red in the low byte. Setting a new size gives new pixels and a new device context,
 * so what was selected before has to be selected again.
 */
#include "controls/GDIPUtils.Bitmap.h"
#include "controls/GDIPUtils.h"
#include "platform/rtl/Exceptions.h"
#include "tests/vcl/canvas_support.h"

#include <gtest/gtest.h>

using namespace vcl;
using canvastest::Surface;

namespace {

// Opaque, so premultiplying leaves it as it is, and with three different channels, so swapped
// channels would show as '?'.
constexpr std::uint32_t kInk = 0xFF112233;

// The pixels as rows of '.' (zero), '#' (kInk) and '?' (anything else).
QString Rows(const TGPBitmap &b)
{
    QStringList rows;
    for (int y = 0; y < b.Height(); ++y) {
        QString row;
        for (int x = 0; x < b.Width(); ++x)
            row += b.GetPixel(x, y) == 0 ? u'.' : b.GetPixel(x, y) == kInk ? u'#' : u'?';
        rows << row;
    }
    return rows.join(u'\n');
}

// Compares the four channels one by one, alpha included. Comparing whole words would turn a
// difference of one level in red into a huge number.
bool Within(std::uint32_t a, std::uint32_t b, int tolerance = 1)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

} // namespace

TEST(GPBitmapSize, SizesLimitsAndEmptiness)
{
    TGPBitmap b(4, 3);
    EXPECT_FALSE(b.Empty());
    EXPECT_EQ(b.BoundsRect(), Rect(0, 0, 4, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(b.GetPixel(x, y), 0u); // transparent black when fresh

    // The result says whether the size changed, so the same call repeated returns false. Negative
    // sizes count as 0. One zero dimension makes the surface empty with no buffer, yet the other
    // dimension is kept.
    EXPECT_TRUE(b.SetSize(0, 5));
    EXPECT_EQ(b.Width(), 0);
    EXPECT_EQ(b.Height(), 5);
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(b.Bits(), nullptr);
    EXPECT_EQ(b.Handle(), nullptr);
    EXPECT_FALSE(b.SetSize(0, 5));
    EXPECT_TRUE(b.SetSize(-3, 10));
    EXPECT_EQ(b.Width(), 0);
    EXPECT_EQ(b.Height(), 10);

    b.SetSize(6, 6);
    // A marker pixel: the failed calls below must throw before they give up the old buffer.
    b.SetPixel(2, 2, kInk);
    try {
        b.SetSize(8193, 10);
        ADD_FAILURE() << "no exception";
    } catch (const rtl::Exception &e) {
        EXPECT_EQ(e.Message(), "Bitmap.SetSize(8193 x 10) -> Size too big in SetSize !");
    }
    EXPECT_THROW(b.SetHeight(9000), rtl::Exception);
    // unchanged and still usable
    EXPECT_EQ(b.Width(), 6);
    EXPECT_EQ(b.GetPixel(2, 2), kInk);
    b.FillRect(0, 0, 1, 1, kInk);
    EXPECT_EQ(b.GetPixel(0, 0), kInk);
    // The largest size allowed, 8192 a side. At 4 bytes a pixel that is 256 MiB, held only until
    // the surface is emptied two lines on.
    EXPECT_TRUE(b.SetSize(8192, 8192));
    EXPECT_EQ(b.GetPixel(8191, 8191), 0u);
    b.SetSize(0, 0);

    TGPBitmap empty;
    empty.Clear(kInk); // nothing, and nothing raised
    empty.FillRect(0, 0, 5, 5, kInk);
    empty.HLine(0, 0, 5, kInk);
    empty.GrayScale();
    EXPECT_TRUE(empty.Empty());
}

TEST(GPBitmapPixels, AccessorsOutsideTheSurfaceTouchNothing)
{
    TGPBitmap b(3, 2);
    b.Clear(kInk);
    // The bounds must be tested before an index is computed. On this 3-pixel-wide surface (3, 0)
    // would land on the first pixel of the next row, and 2^30 x 3 + 2^30 is 2^32, which wraps to 0
    // in 32 bits.
    for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, 2}, {0, -1}, {1 << 30, 1 << 30}, {-7, 1}}) {
        EXPECT_EQ(b.GetPixel(x, y), 0u);
        EXPECT_EQ(b.GetPixelPtr(x, y), nullptr);
        b.SetPixel(x, y, 0);
    }
    EXPECT_EQ(Rows(b), "###\n###");
    // Rows run from the top without padding: 1 x 3 + 2 = 5.
    EXPECT_EQ(b.GetPixelPtr(2, 1), b.Bits() + 5);
}

TEST(GPBitmapPixels, RawOperationsByTheEdgeCases)
{
    struct Row {
        const char *name;
        // The four-number FillRect leaves out its right and bottom, whereas lines and outlines
        // include their end. So HLine from 8 to 2 is put in order, cut at column 4 and paints
        // columns 2 to 4, and the outline to 4 reaches the last column of a 5-pixel surface.
        std::function<void(TGPBitmap &)> draw;
        const char *expected;
    };
    const Row rows[] = {
        {"empty span", [](TGPBitmap &b) { b.FillRect(2, 2, 2, 9, kInk); }, ".....\n.....\n.....\n.....\n....."},
        {"clipped top-left", [](TGPBitmap &b) { b.FillRect(-5, -5, 3, 3, kInk); },
         "###..\n###..\n###..\n.....\n....."},
        {"clipped bottom-right", [](TGPBitmap &b) { b.FillRect(3, 3, 50, 50, kInk); },
         ".....\n.....\n.....\n...##\n...##"},
        {"beyond", [](TGPBitmap &b) { b.FillRect(5, 0, 9, 9, kInk); }, ".....\n.....\n.....\n.....\n....."},
        // one pixel short of the rectangle's right and bottom
        {"rectangle form", [](TGPBitmap &b) { b.FillRect(Rect(0, 0, 5, 5), kInk); },
         "####.\n####.\n####.\n####.\n....."},
        {"line reversed and clamped", [](TGPBitmap &b) { b.HLine(8, 0, 2, kInk); },
         "..###\n.....\n.....\n.....\n....."},
        {"line outside", [](TGPBitmap &b) { b.HLine(0, 5, 4, kInk); b.VLine(-1, 0, 4, kInk); },
         ".....\n.....\n.....\n.....\n....."},
        {"column", [](TGPBitmap &b) { b.VLine(1, 9, -9, kInk); }, ".#...\n.#...\n.#...\n.#...\n.#..."},
        {"outline without corners", [](TGPBitmap &b) { b.RoundRect(0, 0, 4, 4, kInk); },
         ".###.\n#...#\n#...#\n#...#\n.###."},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // A fresh, fully transparent surface for each case, so '.' means the operation left the
        // pixel alone.
        TGPBitmap b(5, 5);
        r.draw(b);
        EXPECT_EQ(Rows(b), r.expected);
    }

    // the rectangle form on (0, 0, 10, 10) leaves column 9 and row 9
    TGPBitmap ten(10, 10);
    ten.FillRect(Rect(0, 0, 10, 10), kInk);
    EXPECT_EQ(ten.GetPixel(8, 8), kInk);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(ten.GetPixel(9, i), 0u);
        EXPECT_EQ(ten.GetPixel(i, 9), 0u);
    }

    // stepped corners; the middle block leaves row y2 - 4 out
    TGPBitmap r(12, 12);
    // The rounding comes from fixed insets of 4, 2, 1 and 1 pixels at the top and the same in
    // reverse at the bottom.
    r.RFillRect(0, 0, 11, 11, kInk);
    EXPECT_EQ(Rows(r), "....####....\n"
                       "..########..\n"
                       ".##########.\n"
                       ".##########.\n"
                       "###########.\n"
                       "###########.\n"
                       "###########.\n"
                       "............\n"
                       ".##########.\n"
                       ".##########.\n"
                       "..########..\n"
                       "....####....");
}

TEST(GPBitmapPixels, TintAndGreyScale)
{
    std::uint32_t px[] = {0xFF000000u, 0x00000000u, 0xFFFFFFFFu, 0x80000000u, 0xFF808080u, 0x00FFFFFFu};
    // The tint is added in proportion to alpha and darkness: black takes the full colour, white
    // stays white, and alpha itself does not change. The results stay premultiplied, which is why
    // red at alpha 128 is stored as 0x80.
    ColorizePixels(px, 0xFFFF0000u, 6);
    EXPECT_EQ(px[0], 0xFFFF0000u); // opaque black tinted red
    EXPECT_EQ(px[1], 0u);          // fully transparent: kept
    EXPECT_EQ(px[2], 0xFFFFFFFFu); // white: kept
    EXPECT_EQ(px[3], 0x80800000u); // alpha 128: the colour scaled by 128 / 255
    // v = (0.11 + 0.59 + 0.30) x 128 / 2 + 255 = 319 -> saturated
    EXPECT_EQ(px[4], 0xFFFF0000u);
    EXPECT_EQ(px[5], 0x00FFFFFFu); // alpha 0: kept
    // A count of 0 or a null pointer is accepted and does nothing, so the red from the first call
    // must still be there.
    ColorizePixels(px, 0xFF00FF00u, 0);
    ColorizePixels(nullptr, 0, 3);
    EXPECT_EQ(px[0], 0xFFFF0000u);

    TGPBitmap g(3, 1);
    g.SetPixel(0, 0, 0xFFFF0000u); // 0.30 x 255 = 76.5 -> 76 (ties to even)
    g.SetPixel(1, 0, 0x80001000u); // 0.59 x 16 = 9.44 -> 9, alpha kept
    g.SetPixel(2, 0, 0xFF0000FFu); // 0.11 x 255 = 28.05 -> 28
    // The weights apply to the stored values without dividing by alpha first, so the 16 in the
    // half-transparent pixel counts as 16.
    g.GrayScale();
    EXPECT_EQ(g.GetPixel(0, 0), 0xFF4C4C4Cu);
    EXPECT_EQ(g.GetPixel(1, 0), 0x80090909u);
    EXPECT_EQ(g.GetPixel(2, 0), 0xFF1C1C1Cu);
}

TEST(GPBitmapOutput, BlendsWithinOneLevelAndLeavesTheSourceAsItWas)
{
    TGPBitmap src(4, 4);
    src.Clear(0x80800000u); // red at half alpha, premultiplied
    Surface white(6, 6);

    src.PaintTo(&white.dc, 1, 1);
    // Source plus what shows through: red 128 + 127 = 255, green and blue 0 + 127 = 0x7F. Rounding
    // may differ by one level.
    EXPECT_TRUE(Within(white.At(2, 2), 0xFFFF7F7Fu)) << std::hex << white.At(2, 2);
    EXPECT_EQ(white.At(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(white.At(5, 5), 0xFFFFFFFFu);

    // with a constant alpha as well
    Surface w2(4, 4);
    src.PaintTo(&w2.dc, 0, 0, clDefault, 128);
    // The constant alpha scales the source once more: 128 x 128 / 255 is about 64, so 191 of the
    // white shows through and green and blue become 0xBF.
    EXPECT_TRUE(Within(w2.At(0, 0), 0xFFFFBFBFu)) << std::hex << w2.At(0, 0);

    // tinted: a copy is tinted, the surface stays
    TGPBitmap glyph(2, 1);
    glyph.SetPixel(0, 0, 0xFF000000u);
    Surface w3(2, 1);
    glyph.PaintTo(&w3.dc, 0, 0, clBlue, 255);
    EXPECT_EQ(w3.At(0, 0), 0xFF0000FFu);
    // Tinting must not give a transparent pixel any colour; the white below stays.
    EXPECT_EQ(w3.At(1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(glyph.GetPixel(0, 0), 0xFF000000u);
    EXPECT_EQ(src.GetPixel(3, 3), 0x80800000u);

    // surface onto surface
    TGPBitmap dest(4, 4);
    dest.Clear(0xFF0000FFu);
    dest.Draw(0, 0, &src, 255);
    // Over opaque blue the source leaves 127 of the blue and adds its own 128 red.
    EXPECT_TRUE(Within(dest.GetPixel(1, 1), 0xFF80007Fu)) << std::hex << dest.GetPixel(1, 1);
    // A null source is accepted and draws nothing.
    dest.Draw(0, 0, nullptr, 255);

    // a plain copy ignores alpha: the words arrive as they are
    Surface w4(5, 5);
    src.DrawTo(&w4.dc, 1, 1);
    EXPECT_EQ(w4.At(1, 1), 0x80800000u);
    EXPECT_EQ(w4.At(0, 0), 0xFFFFFFFFu);
}

TEST(GPBitmapOutput, AssignCopiesPixelsAndAnEmptySourceEmpties)
{
    TGPBitmap a(3, 2);
    a.Clear(kInk);
    TGPBitmap b;
    b.Assign(&a);
    EXPECT_EQ(b.Width(), 3);
    EXPECT_EQ(Rows(b), "###\n###");
    // Assign copies into a buffer of its own, so later drawing on one surface cannot show on the
    // other.
    EXPECT_NE(b.Bits(), a.Bits());

    TGPBitmap zeroWide(5, 5);
    // A surface that is 0 wide but 5 high counts as empty, and assigning it must drop the six
    // pixels b already holds.
    zeroWide.SetSize(0, 5);
    b.Assign(&zeroWide);
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(b.Width(), 0);

    TBitmap bitmap(2, 2);
    bitmap.MutableImage().fill(0xFF00FF00u);
    b.Assign(bitmap);
    EXPECT_EQ(b.Width(), 2);
    EXPECT_EQ(b.GetPixel(1, 1), 0xFF00FF00u);
}

TEST(GPBitmapDrawing, GdiAndGdiPlusDrawIntoTheSameWords)
{
    TGPBitmap b(20, 10);
    // Kept to prove that the drawing calls write into this buffer. QImage copies its data when a
    // shared image is written to, and after that the canvas and the raw routines would work on
    // different pixels.
    std::uint32_t *const bits = b.Bits();
    b.Clear(0xFFFFFFFFu);
    b.Canvas().Brush().SetColor(clRed);
    b.Canvas().FillRect(Rect(0, 0, 5, 5));
    EXPECT_EQ(b.Bits(), bits); // never detached
    // Read with constBits, because the non-const bits() could itself detach the image.
    EXPECT_EQ(b.Image().constBits(), reinterpret_cast<const uchar *>(bits));
    EXPECT_EQ(bits[0], 0xFFFF0000u);
    b.FillRect(0, 0, 20, 10, 0xFF000000u);
    // Row 3 is left out, as the checks on rows 1 and 3 confirm.
    b.FillRect(0, 2, 20, 3, kInk); // whole rows
    EXPECT_EQ(b.Image().constBits(), reinterpret_cast<const uchar *>(bits));
    EXPECT_EQ(b.GetPixel(19, 2), kInk);
    EXPECT_EQ(b.GetPixel(0, 3), 0xFF000000u);
    EXPECT_EQ(b.GetPixel(19, 1), 0xFF000000u);
    b.Clear(0xFFFFFFFFu);

    b.SetBrushColor(clBlue);
    auto path = CreateRoundRectPath(Rect(10, 0, 20, 10), 0, TGPRoundCorners());
    b.FillPath(*path);
    EXPECT_EQ(b.GetPixel(15, 5), 0xFF0000FFu);
    b.SetBrushColor(clBlue); // same colour: the cached brush stays
    // A new colour has to replace the cached brush; a stale one would paint the path blue again.
    b.SetBrushColor(clLime);
    b.FillPath(*path);
    EXPECT_EQ(b.GetPixel(15, 5), 0xFF00FF00u);

    b.Clear(0xFFFFFFFFu);
    // In a GDI colour red is the low byte, so 0x000000FF comes out as 0xFFFF0000. Read as ARGB the
    // same number would be blue.
    b.FillRoundRect(Rect(0, 0, 20, 10), 0x000000FFu, 0); // a GDI colour: red
    EXPECT_EQ(b.GetPixel(10, 5), 0xFFFF0000u);
}

TEST(GPBitmapDrawing, TextColourAndFontAcrossASizeChange)
{
    TGPBitmap b(50, 20);
    const TColor first = b.SetTextColor(clRed);
    // The setter returns the colour it replaces. The returned clRed is compared in its resolved
    // RGB form.
    EXPECT_EQ(b.SetTextColor(first), TColor(ColorToRGB(clRed)));
    EXPECT_EQ(b.SetTextColor(first), first);

    const TSize plain = b.TextExtent(QStringLiteral("Texte"));
    b.SetFont(QStringLiteral("DejaVu Sans"), fsBold, 20);
    const TSize big = b.TextExtent(QStringLiteral("Texte"));
    EXPECT_GT(big.cy, plain.cy);
    EXPECT_EQ(b.BackMode(), TRANSPARENT);
    b.SetBackColor(clBtnFace);
    EXPECT_EQ(b.BackColor(), TColor(GetSysColor(COLOR_BTNFACE)));

    // a new size is a new DC: its default font until SetFont again
    b.SetSize(60, 20);
    EXPECT_EQ(b.TextExtent(QStringLiteral("Texte")), plain);
    // The surface remembers the font across the size change, but the new context does not have it
    // selected; passing the remembered font back restores the old extent.
    b.SetFont(b.Font());
    EXPECT_EQ(b.TextExtent(QStringLiteral("Texte")), big);

    b.Clear(0xFFFFFFFFu);
    // Returns the top left point where the text was placed, so right and bottom alignment subtract
    // the text's extent from 60 and 20.
    const TPoint at = b.TextOut(Rect(0, 0, 60, 20), QStringLiteral("Te"), taRightJustify, taAlignBottom);
    const TSize te = b.TextExtent(QStringLiteral("Te"));
    EXPECT_EQ(at.X, 60 - te.cx);
    EXPECT_EQ(at.Y, 20 - te.cy);
}

TEST(GPBitmapShared, TheFillSurfaceLivesFromTheFirstInitToTheLast)
{
    EXPECT_EQ(SharedFillBitmap(), nullptr);
    // The calls are counted. Two starts need two ends: the surface survives the first end and goes
    // with the second.
    InitialiserGDIPBitmap();
    InitialiserGDIPBitmap();
    ASSERT_NE(SharedFillBitmap(), nullptr);
    EXPECT_EQ(SharedFillBitmap()->Width(), 4);
    FinaliserGDIPBitmap();
    EXPECT_NE(SharedFillBitmap(), nullptr);
    FinaliserGDIPBitmap();
    EXPECT_EQ(SharedFillBitmap(), nullptr);

    auto smart = TGPBitmap::SmartCreate(3, 3);
    EXPECT_EQ(smart->Width(), 3);
    // An empty area yields an empty surface, not a null pointer, so the result can be used without
    // a check.
    EXPECT_TRUE(TGPBitmap::CaptureScreen(0, Rect(0, 0, 0, 0))->Empty());
}
