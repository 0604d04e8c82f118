// The routines with which forms fill and read grids: row counts, rows added above the
// footer, the deletion of selected rows with its question and minimum, amounts and check
// states in French, cell objects by ownership, and the glyph loader.
#include "controls/OutilsTableau.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Resources.h"
#include "tests/controls/controls_support.h"
#include "tests/controls/grid_support.h"
#include "tests/support/RecordingUiServices.h"

#include <gtest/gtest.h>
#include <memory>

using namespace controlstest;
using tms::TCellObject;

namespace {

// The thousands separator expected in French amounts. A plain space in its place would make the
// comparisons fail.
const QChar kNbsp(0x00A0);

using gridtest::Tracked;

// Each test starts with a four-column grid whose entry rows 1 to 5 hold "r1" to "r5" in column 1,
// under a header row 0. French formats and a message box recorder are in force for as long as the
// fixture lives.
class OutilsTableauTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = new vcl::TForm();
        // The form is the grid's owner, so the grid is not deleted separately. TearDown leaves
        // both to ResetForms.
        grid = new tms::TAdvColumnGrid(form);
        grid->SetParent(form);
        grid->SetBounds(0, 0, 400, 300);
        grid->SetColCount(4);
        Rows(5);
    }
    void TearDown() override
    {
        vcl::ResetForms();
        Pump();
    }
    void Rows(int n)
    {
        gridtest::Rows(*grid, n);
    }
    QStringList Column1() const { return gridtest::Column1(*grid); }
    rtl::ScopedFormatSettings french{rtl::TFormatSettings::French()};
    zeltest::RecordingUiServices ui;
    // Declared after ui, so the scope that refers to the recorder ends before the recorder does.
    rtl::ScopedUiServices scopedUi{ui};
    vcl::TForm *form = nullptr;
    tms::TAdvColumnGrid *grid = nullptr;
};

} // namespace

TEST_F(OutilsTableauTest, DefinirNombreLignesCounts)
{
    struct Case {
        const char *name;
        bool footer;
        int count;
        bool clear;
        QStringList column1;
    };
    // The count covers entry rows only, without header or footer. Going from 5 to 7 keeps the five
    // texts and adds two blank rows, while the clear flag also empties the rows that remain.
    const Case cases[] = {
        {"fewer", false, 3, false, {"r1", "r2", "r3"}},
        {"more", false, 7, false, {"r1", "r2", "r3", "r4", "r5", "", ""}},
        {"same", false, 5, false, {"r1", "r2", "r3", "r4", "r5"}},
        {"none", false, 0, false, {}},
        {"cleared", false, 2, true, {"", ""}},
        {"more above the footer", true, 6, false, {"r1", "r2", "r3", "r4", "r5", ""}},
        {"fewer above the footer", true, 2, false, {"r1", "r2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The footer of the previous case is hidden first, so that the five rows are rebuilt from
        // the same starting point each time.
        grid->SetFloatingFooterVisible(false);
        Rows(5);
        if (c.footer) {
            grid->SetFloatingFooterVisible(true);
            grid->SetCells(1, grid->FooterRow(), QStringLiteral("total"));
        }
        DefinirNombreLignes(grid, c.count, c.clear);
        EXPECT_EQ(NombreLignesSaisie(grid), c.count);
        EXPECT_EQ(Column1(), c.column1);
        if (c.footer) {
            EXPECT_EQ(grid->Cells(1, grid->RowCount() - 1), QStringLiteral("total")) << "the footer stays last";
        }
    }
    // A null grid is accepted: setting its count does nothing, and its count reads 0.
    DefinirNombreLignes(nullptr, 3, true);
    EXPECT_EQ(NombreLignesSaisie(nullptr), 0);
}

TEST_F(OutilsTableauTest, RowsAddedAtTheEndGoAboveTheFloatingFooter)
{
    grid->SetFloatingFooterVisible(true);
    // With the header at 0 and entries at 1 to 5, the footer is row 6. The two new rows take 6 and
    // 7 and push it to 8, so the first new row gets the footer's former index.
    const int footer = grid->FooterRow();
    grid->SetCells(1, footer, QStringLiteral("total"));
    // Cleared so that the later check proves the addition itself marks the grid as modified.
    grid->SetModified(false);
    const int first = AjouterLignesGrille(grid, 2, 2, true);
    EXPECT_EQ(first, footer);
    EXPECT_EQ(grid->Cells(1, grid->FooterRow()), QStringLiteral("total"));
    EXPECT_EQ(NombreLignesSaisie(grid), 7);
    EXPECT_EQ(grid->Row(), first);
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_TRUE(grid->Modified());
    EXPECT_EQ(grid->Cells(0, 7), QStringLiteral("7")) << "renumbered";
    EXPECT_EQ(AjouterLigneGrille(nullptr, false), -1);

    // Resetting leaves one blank entry row rather than none, keeps the footer's text and returns
    // the current cell to the first entry.
    ReinitialiserGrille(grid, false);
    EXPECT_EQ(NombreLignesSaisie(grid), 1);
    EXPECT_EQ(grid->Cells(1, 1), QString());
    EXPECT_EQ(grid->Cells(1, grid->FooterRow()), QStringLiteral("total"));
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(grid->Col(), 1);
}

TEST_F(OutilsTableauTest, SupprimerLignesSelectionneesAsksAndKeepsTheMinimum)
{
    int deaths = 0;
    int lent = 0;
    // Each entry row owns an object in column 2, the column given to the deletion, and deaths
    // counts the objects destroyed.
    for (int r = 1; r <= 5; ++r)
        grid->SetObjects(2, r, TCellObject::Owned(std::make_unique<Tracked>(deaths)));
    // Row 2 also holds a borrowed pointer to a local variable. Deleting the row must drop that
    // link without touching what it points to.
    grid->SetObjects(3, 2, TCellObject::Borrowed(&lent));

    grid->SetRowSelect(1, false);
    // The arguments are first row and count: rows 2 and 3, hence "Ces 2 lignes" in the question.
    grid->SelectRows(2, 2);
    // The question is asked inside the call, so its answer has to be queued beforehand.
    ui.QueueAnswer(rtl::IDNO);
    EXPECT_FALSE(SupprimerLignesSelectionnees(grid, 2, false, 0));
    ASSERT_EQ(ui.Boxes().size(), 1);
    EXPECT_EQ(ui.Boxes()[0].text, QStringLiteral("Ces 2 lignes vont être supprimées.\r\nVoulez-vous continuer ?"));
    // The mask keeps only the bits that choose the buttons, which leaves the icon and default
    // button out of the comparison.
    EXPECT_EQ(ui.Boxes()[0].flags & rtl::MB_TYPEMASK, unsigned(rtl::MB_YESNOCANCEL));
    EXPECT_EQ(NombreLignesSaisie(grid), 5);

    ui.QueueAnswer(rtl::IDYES);
    EXPECT_TRUE(SupprimerLignesSelectionnees(grid, 2, false, 0));
    EXPECT_EQ(Column1(), QStringList({"r1", "r4", "r5"}));
    EXPECT_EQ(deaths, 2) << "the object column's objects of the rows removed";
    EXPECT_EQ(grid->Row(), 2) << "the row that took the top's place";

    // the last rows: the new last row becomes current
    grid->SelectRows(3, 1);
    ui.QueueAnswer(rtl::IDYES);
    EXPECT_TRUE(SupprimerLignesSelectionnees(grid, 2, false, 0));
    EXPECT_EQ(ui.Boxes().last().text, QStringLiteral("Cette ligne va être supprimée.\r\nVoulez-vous continuer ?"));
    EXPECT_EQ(Column1(), QStringList({"r1", "r4"}));
    EXPECT_EQ(grid->Row(), 2);

    // fewer than the minimum would be left: emptied instead
    grid->SelectRows(1, 2);
    ui.QueueAnswer(rtl::IDYES);
    // The minimum is 2 and deleting both rows would leave 0, so they stay as blank rows. The call
    // still returns true, because the user agreed and the contents are gone.
    EXPECT_TRUE(SupprimerLignesSelectionnees(grid, 2, false, 2));
    EXPECT_EQ(Column1(), QStringList({"", ""}));

    DefinirNombreLignes(grid, 1, false);
    grid->SetCells(1, 1, QStringLiteral("seule"));
    grid->SelectRows(1, 1);
    ui.QueueAnswer(rtl::IDYES);
    EXPECT_TRUE(SupprimerLignesSelectionnees(grid, 2, false, 1));
    EXPECT_EQ(NombreLignesSaisie(grid), 1);
    EXPECT_EQ(grid->Cells(1, 1), QString());
    EXPECT_EQ(lent, 0);
    EXPECT_FALSE(SupprimerLignesSelectionnees(nullptr, 2, false, 0));
}

TEST_F(OutilsTableauTest, AmountsInFrenchAndCheckCells)
{
    // Amounts are rounded to whole units, and the flag puts a plus sign before positive ones:
    // 1234.56 gives "+1 235" with a no-break space. Zero takes no sign.
    EXPECT_EQ(MontantEnTexte(rtl::Currency::FromDouble(1234.56), true), QStringLiteral("+1") + kNbsp + QStringLiteral("235"));
    EXPECT_EQ(MontantEnTexte(rtl::Currency::FromInt(-5), true), QStringLiteral("-5"));
    EXPECT_EQ(MontantEnTexte(rtl::Currency(), true), QStringLiteral("0"));
    // The pattern always uses a comma and a point as symbols. The output takes the French
    // separators instead, a no-break space and a decimal comma.
    EXPECT_EQ(MontantEnTexteFormat(rtl::Currency::FromDouble(1234.5), QStringLiteral(",0.00"), false),
              QStringLiteral("1") + kNbsp + QStringLiteral("234,50"));
    EXPECT_EQ(DateEnTexte(rtl::EncodeDate(2026, 3, 7)), QStringLiteral("07/03/2026"));

    EcrireMontantCellule(grid, 2, 1, rtl::Currency::FromInt(1234567), false);
    EXPECT_EQ(LireCellule(grid, 2, 1), QStringLiteral("1") + kNbsp + QStringLiteral("234") + kNbsp + QStringLiteral("567"));
    EXPECT_EQ(LireMontantCellule(grid, 2, 1), rtl::Currency::FromInt(1234567));
    EcrireCellule(grid, 2, 2, QStringLiteral("1") + kNbsp + QStringLiteral("234,56"));
    EXPECT_EQ(LireMontantCellule(grid, 2, 2), rtl::Currency::FromDouble(1234.56));
    EcrireCellule(grid, 2, 3, QStringLiteral("douze"));
    // Text that is not a number reads as zero instead of raising an exception.
    EXPECT_EQ(LireMontantCellule(grid, 2, 3), rtl::Currency());

    // Here the column itself is a check box column, and the state is stored as the cell's text,
    // CheckTrue or CheckFalse.
    grid->Columns(3).EditorType = tms::edDataCheckBox;
    grid->Columns(3).CheckTrue = QStringLiteral("Y");
    grid->Columns(3).CheckFalse = QStringLiteral("N");
    EcrireCocheCellule(grid, 3, 1, true);
    EXPECT_EQ(grid->Cells(3, 1), QStringLiteral("Y"));
    EXPECT_TRUE(LireCocheCellule(grid, 3, 1));
    EcrireCocheCellule(grid, 3, 1, false);
    EXPECT_EQ(grid->Cells(3, 1), QStringLiteral("N"));
    grid->SetCells(3, 2, QStringLiteral("y"));
    EXPECT_FALSE(LireCocheCellule(grid, 3, 2)) << "the text is compared case and all";

    // The other way to hold a check: a box placed in one cell of an ordinary column. The same two
    // routines then go through the box's state instead of the text.
    grid->AddCheckBox(2, 4, false);
    EcrireCocheCellule(grid, 2, 4, true);
    bool state = false;
    EXPECT_TRUE(grid->GetCheckBoxState(2, 4, state));
    EXPECT_TRUE(state);
    EXPECT_TRUE(LireCocheCellule(grid, 2, 4));
    EXPECT_FALSE(LireCocheCellule(grid, 2, 5)) << "no box reads unchecked";
}

TEST_F(OutilsTableauTest, ObjectsAreReleasedByOwnership)
{
    int deaths = 0;
    int lent = 7;
    EcrireObjetCellule(grid, 0, 0, TCellObject::Owned(std::make_unique<Tracked>(deaths)));
    EcrireObjetCellule(grid, 1, 2, TCellObject::Owned(std::make_unique<Tracked>(deaths)));
    EcrireObjetCellule(grid, 3, 2, TCellObject::Borrowed(&lent));
    EXPECT_EQ(LireObjetCellule(grid, 3, 2), &lent);
    // Row 2 holds one owned and one borrowed object. Both links are cleared but only the owned one
    // is destroyed, so deaths is 1. The return value tells whether there was anything to release,
    // which is why the second call answers false.
    EXPECT_TRUE(LibererObjetsLigne(grid, 2));
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(LireObjetCellule(grid, 3, 2), nullptr) << "the link is cleared";
    EXPECT_EQ(lent, 7);
    EXPECT_FALSE(LibererObjetsLigne(grid, 2));
    // Only the object in header cell (0, 0) is left by now, and its release brings deaths to 2.
    EXPECT_TRUE(LibererObjetsGrille(grid)) << "fixed rows included";
    EXPECT_EQ(deaths, 2);
    EXPECT_FALSE(LibererObjetCellule(nullptr, 0, 0));
}

TEST_F(OutilsTableauTest, GlyphsComeFromTheirResource)
{
    const QByteArray data = vcl::LoadResource(QStringLiteral("Coche_plein120_BMP"));
    // Both spellings must load the same picture: the ending is added when it is missing and not
    // doubled when it is there.
    for (const char *name : {"Coche_plein120", "Coche_plein120_BMP"}) {
        SCOPED_TRACE(name);
        vcl::TBitmap bitmap;
        ChargerGlyphe(QString::fromLatin1(name), &bitmap);
        vcl::TBitmap direct;
        direct.LoadFromData(data);
        EXPECT_EQ(bitmap.Width(), direct.Width());
        EXPECT_EQ(bitmap.Image(), direct.Image());
    }
    vcl::TBitmap bitmap;
    EXPECT_THROW(ChargerGlyphe(QStringLiteral("Coche_plein120_bmp"), &bitmap), rtl::Exception)
        << "only an exact _BMP ending is kept";
    // A null bitmap is ignored: an exception here would fail the test.
    ChargerGlyphe(QStringLiteral("Coche_plein120"), nullptr);
}

TEST_F(OutilsTableauTest, HeightsAndRenumbering)
{
    grid->SetDefaultRowHeight(20);
    grid->SetRowHeights(0, 30);
    EXPECT_EQ(HauteurLignes(grid, 0), 30);
    // Heights are summed from row 0 through the given row: 30 + 20 + 20 = 70. A row of -1 means
    // the whole grid, 30 + 5 * 20 = 130.
    EXPECT_EQ(HauteurLignes(grid, 2), 70);
    EXPECT_EQ(HauteurLignes(grid, -1), 130);
    NumeroterLignes(grid, 3);
    EXPECT_EQ(grid->Cells(3, 5), QStringLiteral("5"));
    // The column comes before the row in the arguments, so this selects row 4 with the current
    // cell in column 2.
    SelectionnerLigne(grid, 2, 4, true);
    EXPECT_EQ(grid->Row(), 4);
    EXPECT_EQ(grid->Col(), 2);
}
