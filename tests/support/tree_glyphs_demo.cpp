// Shows the tree glyph set, the window button in its states, the colour swatch and a few
// icon-font glyphs at 96, 120 and 144 DPI, one row each, and saves what the screen shows
// to the PNG named by the first argument. A demo to look at: it checks nothing.
#include "controls/GDIPUtils.Bitmap.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "richcontrols/Didar.Glyphs.h"
#include "richcontrols/Didar.Utils.h"
#include "richcontrols/Didar.ZELControls.Glyphs.h"
#include "tests/support/demo_screenshot.h"
#include "tests/support/sandbox.h"

#include <QApplication>

using namespace vcl;

namespace {

constexpr int kWidth = 820, kHeight = 300;

// Paints one row per DPI, left to right: label, tree glyphs, window button states, swatches,
// icon-font glyphs. x is the running left edge, and cells are 32 pixels high at each DPI.
class Host : public TCustomControl {
public:
    using TCustomControl::TCustomControl;

protected:
    void Paint() override
    {
        TCanvas &c = Canvas();
        c.Brush().SetColor(clWhite);
        c.FillRect(ClientRect());
        c.Font().SetName(QStringLiteral("DejaVu Sans"));
        c.Font().SetSize(9);
        c.Font().SetColor(clBlack);
        int y = 10;
        // Rows start at y = 10, 100 and 190, so the last cells end at 222, inside kHeight.
        for (int dpi : {96, 120, 144}) {
            ResetDpiMetrics();
            UpdateDpiMetrics(dpi, 96, true);
            // The previous row left the brush in the swatch colour, so white is set again before
            // the label.
            c.Brush().SetColor(clWhite);
            c.TextOut(8, y + 8, QStringLiteral("%1 DPI").arg(dpi));
            int x = 70;
            for (int g = 0; g < kTreeGlyphCount; ++g) {
                TGPBitmap &bitmap = TreeGlyphBitmap(TTreeGlyph(g));
                // Centres the bitmap in the 32-pixel cell: one 20 high is drawn 6 pixels down.
                bitmap.PaintTo(c.Handle(), x, y + (32 - bitmap.Height()) / 2);
                x += bitmap.Width() + 10;
            }
            x += 10;
            // The first state has all flags off; each of the others turns on a single one.
            const bool states[][4] = {{false, false, false, false}, {true, false, false, false},
                                      {false, true, false, false},  {false, false, true, false},
                                      {false, false, false, true}};
            for (const auto &s : states) {
                DrawOpenWindowGlyph(c.Handle(), Bounds(x, y, 32, 32), s[0], s[1], s[2], s[3]);
                x += 34;
            }
            x += 10;
            c.Brush().SetColor(TColor(0x3080E0));
            DrawColorSwatch(c, Bounds(x, y, 32, 32), false, false, false, false);
            DrawColorSwatch(c, Bounds(x + 34, y, 32, 32), true, false, false, false);
            DrawColorSwatch(c, Bounds(x + 68, y, 32, 32), false, false, true, false);
            // The third swatch ends at x + 100, which leaves a gap of 12.
            x += 112;
            for (char16_t ch : {char16_t(0xE739), char16_t(0xE73A), char16_t(0xE70D), char16_t(0xEB9F)}) {
                TGlyph::Draw(c.Handle(), Bounds(x, y, 32, 32), QChar(ch), clBlack, 12, clNone);
                x += 34;
            }
            y += 90;
        }
        // The DPI metrics outlive this call, so the 144 DPI of the last row must not stay in
        // force.
        ResetDpiMetrics();
    }
};

} // namespace

int main(int argc, char **argv)
{
    // Comes before QApplication because Qt reads its environment while that object is constructed.
    zeltest::SetUpQtEnvironment();
    QApplication app(argc, argv);
    InitialiserGDIPBitmap();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("tree_glyphs_demo.png");

    auto *form = new TForm();
    form->SetBorderStyle(bsNone);
    form->SetBounds(40, 40, kWidth, kHeight);
    auto *host = new Host(form);
    host->SetBounds(0, 0, kWidth, kHeight);
    host->SetParent(form);
    form->Show();
    host->Invalidate();
    const bool saved = zeltest::SaveShownWindow("tree_glyphs_demo", out, kWidth, kHeight);
    // The form goes first, since its host paints with the tree glyph bitmaps freed next; the
    // bitmap layer set up before the form is shut down last.
    delete form;
    FreeTreeGlyphBitmaps();
    FinaliserGDIPBitmap();
    // The exit code tells only whether the picture was saved, not whether it looks right.
    return saved ? 0 : 1;
}
