// Shows a column grid with every kind of cell (texts, check boxes, a data check box column,
// a merged cell, a comment, cell buttons, bands, a highlighted search, the floating footer)
// and the in-place editor open on one cell, then saves what the screen shows to the PNG
// named by the first argument. A demo to look at: it checks nothing.
#include "platform/tms/AdvGrid.h"
#include "platform/vcl/Forms.h"
#include "tests/support/sandbox.h"
#include "tests/support/demo_screenshot.h"

#include <QApplication>
#include <QWidget>
#include <cstdio>

using namespace vcl;
using namespace tms;

int main(int argc, char **argv)
{
    // Comes before QApplication, because Qt chooses its platform plugin while that object is
    // built.
    zeltest::SetUpQtEnvironment();
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("advgrid_demo.png");

    auto *form = new TForm();
    form->SetBorderStyle(bsNone);
    form->SetBounds(40, 40, 640, 320);
    auto *grid = new TAdvColumnGrid(form);
    grid->SetParent(form);
    grid->SetAlign(alClient);
    grid->SetColCount(6);
    grid->SetRowCount(40);
    grid->SetDefaultRowHeight(24);
    grid->SetColWidths(0, 36);
    grid->SetColWidths(1, 60);
    grid->SetColWidths(2, 180);
    grid->SetColWidths(3, 110);
    grid->SetColWidths(4, 110);
    grid->SetColWidths(5, 80);
    // Added to the options already set, so that the grid's other defaults stay.
    grid->SetOptions(grid->Options() | goEditing);
    grid->Appearance().Bands.Active = true;
    grid->Appearance().Bands.PrimaryColor = TColor(0xF2F2F2);
    grid->Appearance().Bands.SecondaryColor = clWhite;
    grid->Appearance().SelectionRectangle = true;
    grid->Appearance().SelectionRectangleColor = TColor(9397760);
    grid->Appearance().SelectionColor = TColor(0xF7E4CC);
    grid->Appearance().SelectionTextColor = clBlack;
    const QStringList headers{"", "Actif", "Libellé", "Montant", "Date", "Valide"};
    for (int c = 0; c < headers.size(); ++c)
        grid->SetCells(c, 0, headers[c]);
    grid->Columns(3).Alignment = taRightJustify;
    grid->Columns(3).ColumnCalc = acSUM;
    grid->Columns(3).EditorType = edFloat;
    grid->Columns(5).EditorType = edDataCheckBox;
    // These two texts must match what the loop below writes in column 5, "O" on odd rows and "N"
    // on even ones.
    grid->Columns(5).CheckTrue = QStringLiteral("O");
    grid->Columns(5).CheckFalse = QStringLiteral("N");
    grid->SetFloatFormat(QStringLiteral("%.2f"));
    // Row 0 holds the headers, so the data fills rows 1 to 39.
    for (int r = 1; r < grid->RowCount(); ++r) {
        grid->SetCells(0, r, QString::number(r));
        grid->AddCheckBox(1, r, r % 3 != 0);
        grid->SetCells(2, r, QStringLiteral("Écriture de banque %1").arg(r));
        // The decimals are padded to two digits: row 7 gives "259,07", and row 28 gives "36,28"
        // since 28 * 37 = 1036 wraps at 1000.
        grid->SetCells(3, r, QStringLiteral("%1,%2").arg(r * 37 % 1000).arg(r % 100, 2, 10, QChar(u'0')));
        // The day stays within 01 and 28: row 27 gives "28/12/2026" and row 28 starts again at
        // "01/12/2026".
        grid->SetCells(4, r, QStringLiteral("%1/12/2026").arg(r % 28 + 1, 2, 10, QChar(u'0')));
        grid->SetCells(5, r, r % 2 ? QStringLiteral("O") : QStringLiteral("N"));
    }
    grid->MergeCells(2, 4, 2, 1);
    // Has to follow the loop, which would otherwise write its own text over this one in row 4.
    grid->SetCells(2, 4, QStringLiteral("Catégorie : frais bancaires (cellule fusionnée)"));
    grid->SetColors(2, 4, TColor(0xE6D8AD));
    grid->SetComment(4, 2, QStringLiteral("Date à vérifier"));
    grid->AddButton(4, 6, {22, 18, QStringLiteral("..."), TButtonHAlign::Right, TButtonVAlign::Center});
    grid->SetFontColors(3, 3, clRed);
    // Also after the loop, when the texts exist: "banque 1" occurs in rows 1 and 10 to 19.
    grid->HilightInGrid(QStringLiteral("banque 1"), false);
    grid->SetFloatingFooterVisible(true);
    grid->SetCells(2, grid->FooterRow(), QStringLiteral("Total"));

    form->Show();
    // Lets the pending show events run before the grid takes the focus and opens its editor.
    QApplication::processEvents();
    grid->SetFocus();
    grid->GotoCell(2, 7);
    grid->ShowInplaceEdit();
    // The editor pointer may be null. The caret goes after the last character.
    if (TEdit *edit = grid->InplaceEditor())
        edit->SetSelStart(int(edit->Text().size()));

    // The size is the one given to SetBounds, so the picture covers the whole borderless form.
    const bool saved = zeltest::SaveShownWindow("advgrid_demo", out, 640, 320);
    grid->CancelInplaceEdit();
    ResetForms();
    return saved ? 0 : 1;
}
