// A grid of ten thousand entries with a fixed number column, group titles, a column sorted
// ascending (its sort mark), the all-rows check box, a footer of totals and a count,
// indicators and comments, a placeholder, a coloured column and a cell being edited;
// saves what the screen shows to the PNG named by the first argument. Run it at 144 DPI
// (QT_FONT_DPI=144 under an X server started with -dpi 144) to see the scaled look.
// A demo to look at: it checks nothing.
#include "controls/GDIPUtils.Bitmap.h"
#include "platform/vcl/Forms.h"
#include "richcontrols/Didar.Utils.AtomEditor.h"
#include "richcontrols/Didar.Utils.h"
#include "richcontrols/Didar.ZELControls.Glyphs.h"
#include "richcontrols/Didar.ZELGrid.h"
#include "tests/support/demo_screenshot.h"
#include "tests/support/sandbox.h"

#include <QApplication>
#include <QElapsedTimer>

using namespace vcl;

namespace {
constexpr int kWidth = 760, kHeight = 480;
constexpr int kRows = 10000;
} // namespace

int main(int argc, char **argv)
{
    zeltest::SetUpQtEnvironment();
    QApplication app(argc, argv);
    InitialiserGDIPBitmap();
    InitialiserDpiMetrics();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("grid_paint_demo.png");
    // Laid out at 96 DPI: the layer scales the form to the screen's DPI.
    const auto scaled = [](int v) { return v; };

    auto *form = new TForm();
    form->SetBorderStyle(vcl::bsNone);
    form->SetBounds(40, 40, scaled(kWidth), scaled(kHeight));
    auto *grid = new TZELGrid(form);
    grid->SetBounds(scaled(10), scaled(10), scaled(kWidth - 20), scaled(kHeight - 20));
    grid->SetParent(form);
    grid->SetHeaderHeight(scaled(44));
    grid->SetFooterHeight(scaled(26));
    grid->SetHeaderOptions(TZELHeaderOptions{hoClickable, hoSortable, hoSizeable});
    grid->SetRowOddColor(TColor(16448250));
    // What Loaded gives a grid read from a form.
    grid->SetHeaderColor(TColor(16119285));
    grid->SetGridColor(TColor(15592942));
    grid->SetRoundRadius(8);
    grid->SetSelBorder(TColor(16759429));

    struct Def {
        const char *header;
        const char *title;
        TAtomDataType type;
        int width;
    } defs[] = {{"N°", "", dtInteger, 100},         {"Compte", "Écriture", dtText, 90},
                {"Libellé", "Écriture", dtText, 130}, {"Débit", "Montants", dtCurrency, 100},
                {"Crédit", "Montants", dtCurrency, 100}, {"", "", dtBool, 40},
                {"Note", "", dtText, 120}};
    for (const Def &d : defs) {
        TZELColumn *c = grid->ColumnsRef().Add();
        c->SetHeader(QString::fromUtf8(d.header));
        c->SetTitle(QString::fromUtf8(d.title));
        c->SetDataType(d.type);
        c->SetWidth(scaled(d.width));
    }
    TZELColumns &cols = grid->ColumnsRef();
    cols.Items(0)->SetFooterType(ftCount);
    cols.Items(0)->SetFooterFormat(QStringLiteral("%d lignes"));
    cols.Items(0)->SetColor(TColor(15790320));
    cols.Items(0)->SetColorMode(cmReplace);
    cols.SetFixedLeftCols(1);
    cols.Items(2)->SetFooterType(ftText);
    cols.Items(2)->SetFooter(QStringLiteral("Totaux"));
    cols.Items(3)->SetFooterType(ftSum);
    cols.Items(4)->SetFooterType(ftSum);
    cols.Items(5)->SetEditable(true);
    cols.Items(5)->SetClickable(true);
    cols.Items(6)->SetEditable(true);
    cols.Items(6)->SetPlaceHolder(QStringLiteral("Ajouter une note"));

    grid->BeginUpdate();
    double debit = 0, credit = 0;
    for (int n = 0; n < kRows; ++n) {
        TZELRow *row = grid->AddRow();
        row->SetCell(0, TZELValue(n + 1));
        row->SetCell(1, TZELValue(QStringLiteral("%1").arg(401000 + n / 7 * 10)));
        row->SetCell(2, TZELValue(QStringLiteral("Facture fournisseur %1").arg(n + 1)));
        const double amount = (n * 37 % 1000) * 1.25;
        row->SetCell(n % 3 ? 3 : 4, TZELValue(amount));
        (n % 3 ? debit : credit) += amount;
        row->SetCell(5, TZELValue(n % 4 == 0));
        if (n % 11 == 0)
            row->SetCell(6, TZELValue(QStringLiteral("À vérifier")));
        if (TZELCellData *d = row->getPCellDatas(3); d && n % 13 == 0) {
            d->Indicator = TCellIndicator::ciComment;
            d->Comment = QStringLiteral("Montant saisi à la main");
        }
        if (TZELCellData *d = row->getPCellDatas(4); d && n % 17 == 0)
            d->Indicator = TCellIndicator::ciError;
        if (TZELCellData *d = row->getPCellDatas(1); d && n % 19 == 0)
            d->Indicator = TCellIndicator::ciWarning;
        row->SetModified(false);
    }
    cols.Items(3)->SetFooterValue(debit);
    cols.Items(4)->SetFooterValue(credit);
    grid->EndUpdate(true);
    grid->SetSortCol(1);
    grid->SetSortOrder(TNodeTree::soAsc);
    grid->HandleNeeded();
    form->Show();
    // The first paint settles the scroll bars (which ends any edit): edit after it.
    QElapsedTimer shown;
    shown.start();
    while (shown.elapsed() < 400)
        QApplication::processEvents();
    grid->SetTopRow(5000);
    grid->SetFocus();
    grid->SetItemIndex(5004);
    grid->BeginEdit(6, 5004, 0, eoEnd);
    grid->Invalidate();
    const bool saved = zeltest::SaveShownWindow("grid_paint_demo", out, form->ClientWidth(), form->ClientHeight());
    TAtomEditor::Done(false, false);
    delete form;
    FreeTreeGlyphBitmaps();
    FinaliserGDIPBitmap();
    return saved ? 0 : 1;
}
