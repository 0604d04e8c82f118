// A node tree of ten thousand rows in three levels, with check boxes, stripes, grid lines,
// a caption, a footer and a selection, scrolled into its middle; saves what the screen
// shows to the PNG named by the first argument. A demo to look at: it checks nothing.
#include "controls/GDIPUtils.Bitmap.h"
#include "platform/vcl/Forms.h"
#include "richcontrols/Didar.ZELControls.Glyphs.h"
#include "richcontrols/Didar.ZELControls.h"
#include "tests/support/demo_screenshot.h"
#include "tests/support/sandbox.h"

#include <QApplication>

using namespace vcl;

namespace {
// Used for the form's bounds and again for the saved picture, so that the two agree.
constexpr int kWidth = 520, kHeight = 460;
}

int main(int argc, char **argv)
{
    zeltest::SetUpQtEnvironment();
    QApplication app(argc, argv);
    InitialiserGDIPBitmap();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("nodetree_paint_demo.png");

    auto *form = new TForm();
    form->SetBorderStyle(vcl::bsNone);
    form->SetBounds(40, 40, kWidth, kHeight);
    auto *tree = new TNodeTree(form);
    tree->SetBounds(10, 10, kWidth - 20, kHeight - 20);
    tree->SetParent(form);
    tree->SetCaption(QStringLiteral("<b>Plan comptable</b> (10 000 lignes)"));
    tree->SetCaptionHeight(28);
    tree->SetFooterHeight(22);
    tree->SetFooterText(QStringLiteral("Total des soldes : 1 234 567,89 €"));
    tree->SetCheckboxes(true);
    tree->SetRowOddColor(clDefault);
    tree->SetGridLines(glHorizontal);
    tree->SetMultiSelect(msRow);
    tree->Defaults().SetBoldOnCurrent(true);
    tree->BeginUpdate();
    // Counts the rows of all three levels, and each loop tests it, so the total is exactly 10000.
    // A full class takes 1 + 10 × (1 + 9) = 101 rows; 99 classes make 9999, and the hundredth is a
    // lone class row.
    int n = 0;
    for (int c = 0; n < 10000; ++c) {
        TNodeItem *cls = tree->AddNode();
        cls->Content().SetHtmlText(QStringLiteral("<b>Classe %1</b>").arg(c + 1));
        ++n;
        for (int a = 0; a < 10 && n < 10000; ++a) {
            TNodeItem *acc = tree->AddNode(cls);
            // The account number is padded to two digits: c = 0 and a = 3 give "Compte 103".
            acc->Content().SetHtmlText(QStringLiteral("Compte %1%2").arg(c + 1).arg(a, 2, 10, QChar('0')));
            ++n;
            // n goes up in the loop header, after the body, so inside it n is the row's place in
            // creation order from 0. The first detail row has n = 2 and the amount 14,00.
            for (int d = 0; d < 9 && n < 10000; ++d, ++n) {
                TNodeItem *det = tree->AddNode(acc);
                det->Content().SetHtmlText(QStringLiteral("Écriture %1 — <i>%2,00 €</i>").arg(n).arg(n * 7 % 1000));
                det->SetChecked(n % 3 == 0);
                if (n % 17 == 0)
                    det->SetColor(TColor(0x80C0FF));
            }
        }
    }
    tree->EndUpdate(true);
    tree->HandleNeeded();
    form->Show();
    // The current row lies within the selection, 5010 to 5016, and both start shortly below the
    // top row, 5000.
    tree->SetItemIndex(5012);
    tree->Selection().SetSelStart(5010);
    tree->Selection().SetSelEnd(5016);
    tree->SetTopRow(5000);
    tree->SetFocus();
    tree->Invalidate();
    const bool saved = zeltest::SaveShownWindow("nodetree_paint_demo", out, kWidth, kHeight);
    // The form goes first, and the tree created with it as owner, before the glyph bitmaps and the
    // bitmap support are released.
    delete form;
    FreeTreeGlyphBitmaps();
    FinaliserGDIPBitmap();
    // The exit code tells only whether the picture was saved.
    return saved ? 0 : 1;
}
