// The entry grid: its row operations with scripted answers to their questions and the
// events in order, objects released with the rows that go, moves, the shortcuts, the
// checked paste of French numbers through the clipboard, the calculator on amount cells,
// search and highlight, row records, the house look's glyphs per DPI and the cell bubbles.
// A form with categories, check cells, badges and a footer is shown for a screenshot
// (ZEL_CONTROLS_SCREENSHOT names the PNG).
#include "controls/OutilsTableau.h"
#include "controls/ValeursControles.h"
#include "controls/VivuRivizo.Edit.h"
#include "controls/VivuRivizo.h"
#include "controls/ZoneCalculatrice.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Resources.h"
#include "platform/vcl/WidgetBackend.h"
#include "tests/controls/controls_support.h"
#include "tests/controls/grid_support.h"
#include "tests/support/FixedDpi.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/window_system.h"

#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

using namespace controlstest;
using tms::TCellObject;
using vcl::TColor;

namespace {

// The no-break space that groups thousands in French amounts. It is named because in a literal it
// could not be told from a plain space.
const QChar kNbsp(0x00A0);

using gridtest::Tracked;

// Gives each test a form with a grid of one fixed row and four data rows, r1 to r4 in column 1.
// The handlers write their name and row number into events, so a test can compare both the calls
// and their order. Questions go to the recording UI services, which answer from a queue.
class TableauSaisieTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The calculator hook is global. The former one is kept here and put back in TearDown, so
        // a hook set by one test does not reach the next.
        formerModal = SetCalculatriceModale({});
        form = new vcl::TForm();
        form->SetBorderStyle(zeltest::OnWindowSystem() ? vcl::bsSizeable : vcl::bsNone);
        form->SetBounds(40, 40, 520, 320);
        form->SetColor(vcl::clWhite);
        grid = new TTableauSaisie(form);
        grid->SetParent(form);
        grid->SetBounds(0, 0, 500, 300);
        grid->SetScrollBars(tms::ssNone);
        grid->SetColCount(4);
        Rows(4);
        grid->OnAfficherLigneParDefaut = [this](TTableauSaisie *, int row) { Log("defaut", row); };
        grid->OnAfficherLigneCategeorieParDefaut = [this](TTableauSaisie *, int row) { Log("categorie", row); };
        grid->OnInsererLigne = [this](TTableauSaisie *, int row) { Log("inserer", row); };
        grid->OnSupprimerLigne = [this](TTableauSaisie *, int row) { Log("supprimer", row); };
        // Copies column 1 from the row above, so duplicating row 2 must leave a second r2 in row
        // 3.
        grid->OnDupliquerLigne = [this](TTableauSaisie *g, int row) {
            Log("dupliquer", row);
            g->SetCells(1, row, g->Cells(1, row - 1));
        };
        grid->OnModifierLigne = [this](TTableauSaisie *) { ++modified; };
    }
    void TearDown() override
    {
        SetCalculatriceModale(formerModal);
        vcl::Screen().SetDpiProvider(nullptr);
        vcl::ResetForms();
        zeltest::Settle();
    }
    // Refills the grid with n data rows and puts the focus on the first of them. Tests call it
    // again midway to start the next part from a known state.
    void Rows(int n)
    {
        gridtest::Rows(*grid, n);
        grid->FocusCell(1, 1);
    }
    QStringList Column1() const { return gridtest::Column1(*grid); }
    void Log(const char *what, int row) { events << QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(row); }
    // The texts of the boxes shown since the last Clear, in order. Comparing the whole list also
    // catches a question asked twice or one that should not have come.
    QStringList BoxTexts() const
    {
        QStringList texts;
        for (const auto &c : ui.Boxes())
            texts << c.text;
        return texts;
    }
    void ShowForm()
    {
        ShowActive(form);
        grid->SetFocus();
        Pump();
    }
    // The native window behind the form, to which keys and mouse moves are sent. Qt gives a null
    // handle until the widget has a window, so ShowForm must come first.
    QWindow *Window() { return vcl::FrameWidgetOf(form)->windowHandle(); }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = {})
    {
        QTest::keyClick(Window(), key, mods);
        Pump();
    }
    // French settings apply for the whole test: the comma is the decimal mark in the cells, in
    // pasted text and in the calculator.
    rtl::ScopedFormatSettings french{rtl::TFormatSettings::French()};
    zeltest::RecordingUiServices ui;
    // Declared after ui so that it is destroyed first: the recorder is taken out of service while
    // it still exists.
    rtl::ScopedUiServices scopedUi{ui};
    TCalculatriceModale formerModal;
    vcl::TForm *form = nullptr;
    TTableauSaisie *grid = nullptr;
    QStringList events;
    int modified = 0;
};

} // namespace

TEST_F(TableauSaisieTest, RowOperationsAskAndFireTheirEventsInOrder)
{
    struct Case {
        const char *name;
        std::function<bool(TTableauSaisie &)> run;
        QString question;
        QStringList column1;
        QStringList events;
        int current;
    };
    // Each case starts with the focus on row 2 of four. "add" appends rows 5 and 6 and stops on
    // the first of them. "insert after" puts two rows under row 2, so 3 and 4, and fires both
    // "inserer" events before the first "defaut". A category fires its own event and no "inserer".
    // "empty" keeps one row and hands it to the default handler.
    const Case cases[] = {
        {"add", [](TTableauSaisie &g) { return g.AjouterLigne(2, true, 2); },
         QStringLiteral("Voulez-vous ajouter une nouvelle ligne ?"), {"r1", "r2", "r3", "r4", "", ""},
         {"defaut 5", "defaut 6"}, 5},
        {"insert before", [](TTableauSaisie &g) { return g.InsererLigne(-1, true, 1, false); },
         QStringLiteral("Voulez-vous insérer une nouvelle ligne ?"), {"r1", "", "r2", "r3", "r4"},
         {"inserer 2", "defaut 2"}, 2},
        {"insert after", [](TTableauSaisie &g) { return g.InsererLigne(-1, true, 2, true); },
         QStringLiteral("Voulez-vous insérer une nouvelle ligne ?"), {"r1", "r2", "", "", "r3", "r4"},
         {"inserer 3", "inserer 4", "defaut 3", "defaut 4"}, 3},
        {"category", [](TTableauSaisie &g) { return g.InsererCategorie(-1, true, 1, false); },
         QStringLiteral("Voulez-vous insérer une nouvelle catégorie ?"), {"r1", "", "r2", "r3", "r4"},
         {"categorie 2"}, 2},
        {"duplicate", [](TTableauSaisie &g) { return g.DupliquerLigne(-1, true); },
         QStringLiteral("Voulez-vous dupliquer cette ligne ?"), {"r1", "r2", "r2", "r3", "r4"}, {"dupliquer 3"}, 3},
        {"empty", [](TTableauSaisie &g) { return g.ViderTableau(1, true); },
         QStringLiteral("Vous allez vider toutes les lignes de ce tableau.\r\nVoulez-vous continuer ?"), {"r1"},
         {"defaut 1"}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cancel must behave like No: the call returns false, no event fires and the rows stay as
        // they were. The grid is refilled on each turn, so the order of the answers does not
        // matter.
        for (int answer : {rtl::IDNO, rtl::IDCANCEL, rtl::IDYES}) {
            Rows(4);
            grid->FocusCell(1, 2);
            // Cleared after the refill and the focus change, so what is counted below comes from
            // the operation alone.
            grid->SetModified(false);
            events.clear();
            modified = 0;
            ui.Clear();
            ui.QueueAnswer(answer);
            const bool done = c.run(*grid);
            EXPECT_EQ(BoxTexts(), QStringList{c.question});
            if (answer != rtl::IDYES) {
                EXPECT_FALSE(done);
                EXPECT_EQ(Column1(), QStringList({"r1", "r2", "r3", "r4"}));
                EXPECT_TRUE(events.isEmpty());
                EXPECT_FALSE(grid->Modified());
                continue;
            }
            EXPECT_TRUE(done);
            EXPECT_EQ(Column1(), c.column1);
            EXPECT_EQ(events, c.events);
            EXPECT_EQ(grid->Row(), c.current);
            // One notification for each operation, not for each row: "add" creates two rows and
            // still gives 1.
            EXPECT_EQ(modified, 1);
            EXPECT_TRUE(grid->Modified());
        }
    }
}

TEST_F(TableauSaisieTest, DeletingRowsKeepsTheFirstAndReleasesOnlyWhatGoes)
{
    int deaths = 0;
    // Puts an object owned by the grid in column 2 of every row, the fixed row 0 included. Each
    // one adds to deaths when it is destroyed, which shows whose objects were released.
    const auto attach = [&] {
        for (int r = 0; r < grid->RowCount(); ++r)
            grid->SetObjects(2, r, TCellObject::Owned(std::make_unique<Tracked>(deaths)));
    };
    // nothing selected
    grid->ClearRowSelect();
    EXPECT_FALSE(grid->SupprimerLigne(true));
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Aucune ligne sélectionnée !")});

    // every data row selected: the first stays, with its object and the fixed row's
    attach();
    // The arguments are the first row and the number of rows: (1, 4) selects rows 1 to 4, and (3,
    // 1) further down selects row 3 alone.
    grid->SelectRows(1, 4);
    ui.Clear();
    ui.QueueAnswer(rtl::IDYES);
    EXPECT_TRUE(grid->SupprimerLigne(true));
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Vous allez supprimer ces 4 lignes.\r\nVoulez-vous continuer ?")});
    // Row 1 stays, so it gets no "supprimer"; it is reset through "defaut 1" once the others have
    // been announced.
    EXPECT_EQ(events, QStringList({"supprimer 2", "supprimer 3", "supprimer 4", "defaut 1"}));
    EXPECT_EQ(Column1(), QStringList({"r1"}));
    // Five objects were attached, to rows 0 to 4. Those of rows 2, 3 and 4 go with their rows, and
    // the two others must survive.
    EXPECT_EQ(deaths, 3);
    EXPECT_NE(grid->Objects(2, 1), nullptr);
    EXPECT_NE(grid->Objects(2, 0), nullptr);

    // the only data row stays, emptied by the handlers
    events.clear();
    grid->SelectRows(1, 1);
    // With false no question is asked, so no answer is queued here.
    EXPECT_TRUE(grid->SupprimerLigne(false));
    EXPECT_EQ(events, QStringList({"supprimer 1", "defaut 1"}));
    EXPECT_EQ(grid->DataRowCount(), 1);

    // some rows: their objects go with them
    Rows(5);
    attach();
    // Zeroed after attach, because refilling the grid and replacing the objects of the rows that
    // stayed may already have released some.
    deaths = 0;
    events.clear();
    grid->ClearRowSelect();
    grid->SetRowSelect(2, true);
    grid->SetRowSelect(4, true);
    ui.Clear();
    ui.QueueAnswer(rtl::IDYES);
    EXPECT_TRUE(grid->SupprimerLigne(true));
    // The events carry the row numbers from before the deletion: the second one says 4, although
    // r4 would stand in row 3 once row 2 had gone.
    EXPECT_EQ(events, QStringList({"supprimer 2", "supprimer 4"}));
    EXPECT_EQ(Column1(), QStringList({"r1", "r3", "r5"}));
    EXPECT_EQ(deaths, 2);
    // The focus ends where the first deleted row was, on r3, which has moved up to row 2.
    EXPECT_EQ(grid->Row(), 2);

    grid->SelectRows(3, 1);
    ui.Clear();
    ui.QueueAnswer(rtl::IDYES);
    EXPECT_TRUE(grid->SupprimerLigne(true));
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Vous allez supprimer cette ligne.\r\nVoulez-vous continuer ?")});
    EXPECT_EQ(grid->Row(), 2) << "the new last row";
}

TEST_F(TableauSaisieTest, DeletingUncheckedRows)
{
    for (int r = 1; r <= 4; ++r)
        grid->AddCheckBox(3, r, true);
    // With each box ticked there is nothing to delete, so a notice is shown in place of the
    // question and the call returns false.
    EXPECT_FALSE(grid->SupprimerLigneNonActif(3));
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Vous devez décocher au moins une ligne !")});
    EXPECT_EQ(grid->DataRowCount(), 4);

    grid->SetCheckBoxState(3, 2, false);
    grid->SetCheckBoxState(3, 4, false);
    ui.Clear();
    ui.QueueAnswer(rtl::IDYES);
    EXPECT_TRUE(grid->SupprimerLigneNonActif(3));
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Vous allez supprimer les lignes non actives.\r\nVoulez-vous continuer ?")});
    EXPECT_EQ(Column1(), QStringList({"r1", "r3"}));
    // Rows 2 and 4 are gone, so the focus lands on r3, now the last data row.
    EXPECT_EQ(grid->Row(), grid->LastDataRow());

    // the last unchecked row left is emptied, not removed
    Rows(1);
    grid->AddCheckBox(3, 1, false);
    events.clear();
    ui.QueueAnswer(rtl::IDYES);
    EXPECT_TRUE(grid->SupprimerLigneNonActif(3));
    EXPECT_EQ(grid->DataRowCount(), 1);
    // Only the default handler runs here, whereas SupprimerLigne fires "supprimer 1" before it for
    // a lone row.
    EXPECT_EQ(events, QStringList({"defaut 1"}));
}

TEST_F(TableauSaisieTest, MovingRows)
{
    // Column 0 holds the row numbers, which a move has to write again.
    grid->SetIndexAutoNumberCol(0);
    EXPECT_FALSE(grid->DeplacerLigne(1)) << "row moving is off";
    grid->SetOptions(grid->Options() | tms::goRowMoving);
    grid->FocusCell(1, 1);
    EXPECT_FALSE(grid->DeplacerLigne(-1)) << "above the first data row";
    EXPECT_EQ(Column1(), QStringList({"r1", "r2", "r3", "r4"}));
    grid->SetModified(false);
    EXPECT_TRUE(grid->DeplacerLigne(1));
    EXPECT_EQ(Column1(), QStringList({"r2", "r1", "r3", "r4"}));
    // The focus follows the moved row: r1 went from row 1 to row 2.
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->Cells(0, 2), QStringLiteral("2")) << "renumbered";
    // The counter has not been reset since the start of the test, so 1 also shows that the two
    // refused moves notified nobody.
    EXPECT_EQ(modified, 1);
    EXPECT_TRUE(grid->Modified());
    grid->FocusCell(1, 4);
    EXPECT_FALSE(grid->DeplacerLigne(1)) << "below the last data row";
}

TEST_F(TableauSaisieTest, Shortcuts)
{
    // Ctrl+Down goes through row moving, which the preceding test shows to be refused while this
    // option is off. The two hot key properties turn on adding and deleting from the keyboard.
    grid->SetOptions(grid->Options() | tms::goRowMoving);
    grid->SetHotKeyAddRow(true);
    grid->SetHotKeyDeleteRow(true);
    ShowForm();
    grid->FocusCell(1, 1);
    Key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Column1(), QStringList({"r2", "r1", "r3", "r4"}));

    ui.QueueAnswer(rtl::IDYES);
    // The new row goes above the focused one. The focus followed r1 to row 2, so the empty row
    // takes row 2 and pushes r1 down to 3.
    Key(Qt::Key_Insert);
    EXPECT_EQ(BoxTexts().last(), QStringLiteral("Voulez-vous insérer une nouvelle ligne ?"));
    EXPECT_EQ(Column1(), QStringList({"r2", "", "r1", "r3", "r4"}));

    grid->FocusCell(1, grid->LastDataRow());
    ui.QueueAnswer(rtl::IDYES);
    // Down without Ctrl, pressed on the last data row, offers to add a row in place of moving the
    // focus.
    Key(Qt::Key_Down);
    EXPECT_EQ(BoxTexts().last(), QStringLiteral("Voulez-vous ajouter une nouvelle ligne ?"));
    EXPECT_EQ(grid->DataRowCount(), 6);
    EXPECT_EQ(grid->Row(), 6);

    ui.QueueAnswer(rtl::IDNO);
    // The question alone shows that the key was taken; the answer No must leave the six rows
    // alone.
    Key(Qt::Key_Delete);
    EXPECT_EQ(BoxTexts().last(), QStringLiteral("Vous allez supprimer cette ligne.\r\nVoulez-vous continuer ?"));
    EXPECT_EQ(grid->DataRowCount(), 6);

    // a frozen grid: column 0 hidden
    grid->HideColumn(0);
    ui.Clear();
    Key(Qt::Key_Insert);
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Impossible : le tableau est figé !")});
    EXPECT_EQ(grid->DataRowCount(), 6);

    grid->SetInternalMessage(false);
    ui.Clear();
    // The grid is still frozen, but with internal messages off not even the refusal is shown.
    Key(Qt::Key_Insert);
    EXPECT_TRUE(BoxTexts().isEmpty()) << "shortcuts off";
}

TEST_F(TableauSaisieTest, CheckedPasteOfFrenchNumbers)
{
    struct Case {
        tms::TEditorType editor;
        QString text;
        bool pasted;
    };
    // A plain numeric editor takes a sign and a decimal comma. The positive one refuses 0 as well
    // as -3. "2.5.1" is no number under the French settings, and the combo list refuses the text
    // "x".
    const Case cases[] = {
        {tms::edNormal, QStringLiteral("abc"), true},
        {tms::edUpperCase, QStringLiteral("abc"), true},
        {tms::edNumeric, QStringLiteral("abc"), false},
        {tms::edNumeric, QStringLiteral("-2,5"), true},
        {tms::edNumeric, QStringLiteral("  12  "), true},
        {tms::edPositiveNumeric, QStringLiteral("12"), true},
        {tms::edPositiveNumeric, QStringLiteral("0"), false},
        {tms::edPositiveNumeric, QStringLiteral("-3"), false},
        {tms::edPositiveNumeric, QStringLiteral("-2,5"), false},
        {tms::edFloat, QStringLiteral("-2,5"), true},
        {tms::edFloat, QStringLiteral("2.5.1"), false},
        {tms::edPositiveFloat, QStringLiteral("2,5"), true},
        {tms::edPositiveFloat, QStringLiteral("-2,5"), false},
        {tms::edComboList, QStringLiteral("x"), false},
    };
    ShowForm();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " into editor " + std::to_string(int(c.editor)));
        grid->Columns(2).EditorType = c.editor;
        // A known value in the cell: a refused paste must leave "avant" in place, not an empty
        // cell.
        grid->SetCells(2, 1, QStringLiteral("avant"));
        grid->FocusCell(2, 1);
        grid->SetModified(false);
        vcl::Clipboard().SetAsText(c.text);
        Key(Qt::Key_V, Qt::ControlModifier);
        // Accepted text arrives trimmed, so "  12  " is stored as "12". The modified flag must
        // follow the outcome as well.
        EXPECT_EQ(grid->Cells(2, 1), c.pasted ? rtl::Trim(c.text) : QStringLiteral("avant"));
        EXPECT_EQ(grid->Modified(), c.pasted);
    }

    // several lines: each cell against its own column, refused whole
    grid->Columns(1).EditorType = tms::edNormal;
    grid->Columns(2).EditorType = tms::edPositiveNumeric;
    grid->FocusCell(1, 1);
    // The first line would fit, but -2,5 in the second is refused by the positive column. Nothing
    // at all is written then, not even the "a" of the first line.
    vcl::Clipboard().SetAsText(QStringLiteral("a\t5\r\nb\t-2,5\r\n"));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Column1(), QStringList({"r1", "r2", "r3", "r4"}));
    // The line break at the end does not count as a third line: r3 stays as it was.
    vcl::Clipboard().SetAsText(QStringLiteral("a\t5\r\nb\t7\r\n"));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Column1(), QStringList({"a", "b", "r3", "r4"}));
    EXPECT_EQ(grid->Cells(2, 2), QStringLiteral("7"));

    // a cell with special content or a column with a mask takes nothing
    grid->AddCheckBox(1, 3, false);
    grid->FocusCell(1, 3);
    // "z" suits the plain editor of column 1, so only the check box can be the reason for the
    // refusal. The same text serves for the mask further down.
    vcl::Clipboard().SetAsText(QStringLiteral("z"));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(grid->Cells(1, 3), QStringLiteral("r3"));
    grid->Columns(1).EditMask = QStringLiteral("99");
    grid->FocusCell(1, 4);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(grid->Cells(1, 4), QStringLiteral("r4"));
}

TEST_F(TableauSaisieTest, CalculatorOnAmountCells)
{
    grid->SetOptions(grid->Options() | tms::goEditing);
    grid->Columns(2).EditorType = tms::edFloat;
    grid->Columns(3).EditorType = tms::edNormal;
    // Written before OnCellsChanged is set, so this first amount is not among the recorded
    // changes.
    EcrireMontantCellule(grid, 2, 1, rtl::Currency::FromInt(1200), false);
    int opened = 0;
    QString formula;
    // Stands in for the person at the dialog: it types the formula, clicks Valider and returns the
    // result. formula is captured by reference, so giving it a new value changes what the next F7
    // enters.
    SetCalculatriceModale([&](TFicheZoneCalculatrice &f) {
        ++opened;
        EXPECT_TRUE(f.Arrondi());
        EcrireValeurControle(f.FormuleCalcul, formula);
        f.Valider->Click();
        return f.ModalResult();
    });
    std::vector<vcl::TRect> changed;
    grid->OnCellsChanged = [&](tms::TAdvStringGrid *, vcl::TRect r) { changed.push_back(r); };
    ShowForm();
    grid->FocusCell(2, 1);
    grid->SetModified(false);
    formula = QStringLiteral("1200*2");
    Key(Qt::Key_F7);
    EXPECT_EQ(opened, 1);
    // 1200 * 2 = 2400, written back with a no-break space between the thousands and without
    // decimals.
    EXPECT_EQ(grid->Cells(2, 1), QStringLiteral("2") + kNbsp + QStringLiteral("400"));
    EXPECT_TRUE(grid->Modified());
    ASSERT_EQ(changed.size(), 1u);
    // The corners of the changed area are inclusive: left equals right and top equals bottom for a
    // single cell.
    EXPECT_EQ(changed[0], (vcl::TRect{2, 1, 2, 1}));

    // the same amount changes nothing
    grid->SetModified(false);
    // The cell already holds 2400. The calculator opens and is confirmed, yet there must be no new
    // change event and no modified flag.
    formula = QStringLiteral("2400");
    Key(Qt::Key_F7);
    EXPECT_EQ(opened, 2);
    EXPECT_FALSE(grid->Modified());
    EXPECT_EQ(changed.size(), 1u);

    grid->FocusCell(3, 1);
    Key(Qt::Key_F7);
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Ce champ n'est pas calculable !")});
    grid->Columns(2).ReadOnly = true;
    grid->FocusCell(2, 1);
    ui.Clear();
    Key(Qt::Key_F7);
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Ce champ n'est pas modifiable !")});
    // Both refusals came before the calculator was opened, so the count stays at the two earlier
    // runs.
    EXPECT_EQ(opened, 2);
}

TEST_F(TableauSaisieTest, SearchAndHighlight)
{
    // Three spellings of one word, placed so that the order of the search shows: (3, 1) is in a
    // later column than (2, 3) but in an earlier row.
    grid->SetCells(2, 3, QStringLiteral("Dépôt"));
    grid->SetCells(3, 1, QStringLiteral("depot"));
    grid->SetCells(2, 4, QStringLiteral("DEPOT"));
    grid->FocusCell(1, 1);
    // Case is free and accents are ignored here, so "depot" matches all three cells. The word
    // stays in SearchCache, and the next and previous searches need no text.
    EXPECT_TRUE(grid->Rechercher(QStringLiteral("depot"), false, true, true));
    EXPECT_EQ(grid->SearchCache(), QStringLiteral("depot"));
    EXPECT_TRUE(grid->SearchParams().testFlag(tms::fnIgnoreAccents));
    EXPECT_FALSE(grid->SearchParams().testFlag(tms::fnMatchCase));
    EXPECT_EQ(grid->HilightText(), QStringLiteral("depot"));
    EXPECT_EQ((vcl::TPoint{grid->Col(), grid->Row()}), (vcl::TPoint{3, 1})) << "left to right, row by row";
    EXPECT_TRUE(grid->RechercherSuivant());
    EXPECT_EQ((vcl::TPoint{grid->Col(), grid->Row()}), (vcl::TPoint{2, 3}));
    EXPECT_TRUE(grid->RechercherSuivant());
    EXPECT_EQ((vcl::TPoint{grid->Col(), grid->Row()}), (vcl::TPoint{2, 4}));
    EXPECT_TRUE(grid->RechercherPrecedent());
    EXPECT_EQ((vcl::TPoint{grid->Col(), grid->Row()}), (vcl::TPoint{2, 3}));
    grid->SupprimerSurlignage();
    EXPECT_TRUE(grid->HilightText().isEmpty());

    grid->FocusCell(1, 1);
    // With case and accents respected the search passes over "depot" and "Dépôt" and stops at the
    // one exact match, in row 4.
    EXPECT_TRUE(grid->Rechercher(QStringLiteral("DEPOT"), true, false, false));
    EXPECT_EQ((vcl::TPoint{grid->Col(), grid->Row()}), (vcl::TPoint{2, 4})) << "case and accents kept";
    EXPECT_TRUE(grid->HilightText().isEmpty());
    EXPECT_FALSE(grid->Rechercher(QStringLiteral("absent"), false, false, false));
}

TEST_F(TableauSaisieTest, RowRecordsAndCategories)
{
    // 70000 is 65536 + 4464, so an index cut to 16 bits would read back as 4464.
    StructSaisieLigne *record = grid->CreerStructSaisieLigne(2, 70000);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(sizeof(StructSaisieLigne), 8u);
    EXPECT_EQ(grid->RecupererIndexSaisieLigne(2), 70000) << "the whole index, not its low 16 bits";
    EXPECT_EQ(grid->CreerStructSaisieLigne(2, 5), record) << "the record is reused";
    // A row that never got a record answers 0, not an error.
    EXPECT_EQ(grid->RecupererIndexSaisieLigne(3), 0);
    EXPECT_EQ(grid->AjouterCompteurIndex(), 0);
    EXPECT_EQ(grid->AjouterCompteurIndex(), 1);
    // Counting back after 0 and 1 gives 1 again.
    EXPECT_EQ(grid->SoustraireCompteurIndex(), 1);

    EXPECT_EQ(grid->GetTypeLigneCategorie(1), tlHorsCategorie);
    grid->SetTypeLigneCategorie(1, tlCategorie);
    EXPECT_EQ(grid->GetTypeLigneCategorie(1), tlCategorie);
    for (int r = 1; r <= 4; ++r)
        grid->AddCheckBox(3, r, false);
    EXPECT_TRUE(grid->ActiverTableauTout(3, true));
    // The variable starts at the opposite of the expected value, so a read that failed to set it
    // would be noticed.
    bool state = true;
    grid->GetCheckBoxState(3, 1, state);
    EXPECT_FALSE(state) << "a category row keeps its box";
    grid->GetCheckBoxState(3, 2, state);
    EXPECT_TRUE(state);
    // The result says whether any box changed; the second call finds each box already where it
    // should be.
    EXPECT_FALSE(grid->ActiverTableauTout(3, true)) << "nothing changed";

    TTypeLigneCategorie stored = tlHorsCategorie;
    // Once this handler is set, the row types come from it and not from the records: row 1,
    // recorded as a category above, now reads as outside any.
    grid->OnGetRowType = [](TTableauSaisie *, int row, TTypeLigneCategorie &t) { t = row == 4 ? tlDetail : tlHorsCategorie; };
    grid->OnChangeRowType = [&](TTableauSaisie *, int, TTypeLigneCategorie t) { stored = t; };
    EXPECT_EQ(grid->GetTypeLigneCategorie(4), tlDetail);
    EXPECT_EQ(grid->GetTypeLigneCategorie(1), tlHorsCategorie) << "the event, not the record";
    // Writing goes the same way: the new type is handed to OnChangeRowType, which keeps it in
    // stored.
    grid->SetTypeLigneCategorie(3, tlDetailMasque);
    EXPECT_EQ(stored, tlDetailMasque);

    // The records are kept as objects of column 0. Row 2 got its record from
    // CreerStructSaisieLigne and row 1 from the category type; both must be gone.
    grid->LibererStructSaisieLigne();
    EXPECT_EQ(grid->Objects(0, 1), nullptr);
    EXPECT_EQ(grid->Objects(0, 2), nullptr);

    // An inactive row is greyed in its data columns. Making it active again sets the normal window
    // text colour.
    grid->InitialiserLigneActif(2, false);
    EXPECT_EQ(grid->FontColors(1, 2), TColor(0xA4A0A0));
    EXPECT_EQ(grid->FontColors(0, 2), vcl::clNone) << "fixed columns keep theirs";
    grid->ActiverLigne(2, true);
    EXPECT_EQ(grid->FontColors(3, 2), vcl::clWindowText);
}

TEST_F(TableauSaisieTest, UntouchedGridAndFocusHelpers)
{
    for (int r = 1; r <= 4; ++r)
        grid->SetCells(1, r, QString());
    // An amount of zero and a ticked box do not count as entries, so the grid still passes for
    // untouched. "0,5" is the first real entry.
    grid->SetCells(2, 2, QStringLiteral("0,00"));
    grid->AddCheckBox(3, 1, true);
    EXPECT_TRUE(grid->TableauSansMouvement());
    grid->SetCells(2, 3, QStringLiteral("0,5"));
    EXPECT_FALSE(grid->TableauSansMouvement());

    grid->Columns(1).ReadOnly = true;
    grid->SetReadOnly(2, 1, true);
    // Finds the first cell that can be edited: column 1 is read-only as a whole and cell (2, 1) on
    // its own, which leaves (3, 1).
    grid->InitialiserColonneFocus();
    EXPECT_EQ((vcl::TPoint{grid->Col(), grid->Row()}), (vcl::TPoint{3, 1}));

    // Holds the grid that has the focus and is passed by reference: activating stores the grid in
    // it, deactivating sets it back to null. The result says whether something changed.
    TTableauSaisie *current = nullptr;
    EXPECT_TRUE(grid->ActiverTableauFocus(current));
    EXPECT_EQ(current, grid);
    EXPECT_TRUE(grid->Appearance().ActiveCellShow);
    EXPECT_FALSE(grid->ActiverTableauFocus(current)) << "already current";
    EXPECT_TRUE(grid->DesactiverTableauFocus(current));
    EXPECT_EQ(current, nullptr);
    EXPECT_FALSE(grid->Appearance().ShowSelection);

    grid->RedimentionnerColonne(2, 100);
    EXPECT_EQ(grid->ColWidths(2), 100);
}

TEST_F(TableauSaisieTest, HouseLookLoadsTheGlyphsForTheDpi)
{
    for (int dpi : {96, 120, 144}) {
        SCOPED_TRACE(dpi);
        zeltest::FixedDpi provider(dpi);
        vcl::Screen().SetDpiProvider(&provider);
        // The glyphs are chosen when the look is applied, so the DPI provider has to be in place
        // before this call.
        grid->SetLook(glPerso);
        const QString suffix = QString::number(dpi);
        vcl::TBitmap expected;
        // The resource name carries the DPI: "Coche_plein96_BMP" at 96.
        expected.LoadFromData(vcl::LoadResource(QStringLiteral("Coche_plein") + suffix + QStringLiteral("_BMP")));
        const tms::TControlLook &look = grid->Appearance().ControlLook;
        EXPECT_EQ(look.ControlStyle, tms::csGlyph);
        EXPECT_EQ(look.CheckedGlyph.Image(), expected.Image());
        EXPECT_FALSE(look.NodeClosedGlyph.Empty());
        EXPECT_FALSE(look.NodeOpenGlyph.Empty());
        EXPECT_FALSE(look.RadioOnGlyph.Empty());
        EXPECT_EQ(qAlpha(look.RadioOnGlyph.Image().pixel(0, 0)), 0) << "the radio glyph's corner is transparent";
        // The provider lives for one turn of the loop only, so the screen must let go of it before
        // the turn ends.
        vcl::Screen().SetDpiProvider(nullptr);
    }
    EXPECT_EQ(grid->Look(), glPerso);
    grid->SetLook(glSoft);
    EXPECT_EQ(grid->Look(), glSoft);
    // The class has a Look of its own that hides the inherited one. The qualified call reads the
    // base class and shows that the value was passed on to it.
    EXPECT_EQ(grid->tms::TAdvStringGrid::Look(), tms::glSoft);
}

TEST_F(TableauSaisieTest, BubblesFollowTheMouse)
{
    auto *bulle = new TInfoBulle(form);
    bulle->SetBounds(0, 0, 150, 100);
    grid->AfficherInfoBulle(bulle, 2, 2);
    ShowForm();
    const vcl::TRect cell = grid->CellRect(2, 2);
    // The grid sits at (0, 0) in the form, so its cell coordinates serve as window coordinates.
    // Three pixels in keeps the pointer clear of the cell's edge.
    QTest::mouseMove(Window(), QPoint(cell.Left + 3, cell.Top + 3));
    Pump();
    EXPECT_TRUE(bulle->Affichee());
    EXPECT_TRUE(bulle->Visible());
    // The bubble opens just under the cell, aligned with its left side, and keeps its height of
    // 100.
    const vcl::TPoint below = grid->ClientToScreen(vcl::TPoint{cell.Left, cell.Bottom + 1});
    EXPECT_EQ(bulle->BoundsRect().TopLeft(), below);
    EXPECT_EQ(bulle->Height(), 100);
    const vcl::TRect other = grid->CellRect(1, 3);
    QTest::mouseMove(Window(), QPoint(other.Left + 3, other.Top + 3));
    Pump();
    EXPECT_FALSE(bulle->Affichee());
    EXPECT_FALSE(bulle->Visible());
    delete bulle;
    EXPECT_EQ(grid->ListInfoBulleCellule().Count(), 0) << "a bubble that goes is forgotten";
    // Goes back over the cell whose bubble was deleted: the grid must no longer reach for it.
    QTest::mouseMove(Window(), QPoint(cell.Left + 4, cell.Top + 4));
    Pump();
}

TEST_F(TableauSaisieTest, FormWithCategoriesChecksBadgesAndFooter)
{
    grid->SetColCount(5);
    Rows(7);
    grid->SetLook(glPerso);
    grid->Font().SetName(QStringLiteral("Carlito"));
    grid->Font().SetHeight(-13);
    grid->SetDefaultColWidth(110);
    grid->SetColWidths(0, 24);
    grid->Appearance().Bands.Active = true;
    grid->Appearance().Bands.PrimaryColor = TColor(16053490);
    grid->Appearance().Bands.SecondaryColor = vcl::clWhite;
    grid->Appearance().FixedColor = TColor(13290441);
    const QStringList headers = {"", "Libellé", "Montant", "Actif", "Statut"};
    for (int c = 0; c < 5; ++c)
        grid->SetCells(c, 0, headers[c]);
    grid->Columns(2).EditorType = tms::edFloat;
    grid->Columns(2).Alignment = vcl::taRightJustify;
    // The footer adds up column 2: 120.5 + 900 + 2500 + 40 + 12 = 3572.5. The amounts listed for
    // the categories in rows 1 and 4 are never written.
    grid->Columns(2).ColumnCalc = tms::acSUM;
    const QStringList labels = {"Achats", "Fournitures", "Loyer", "Ventes", "Prestations", "Produits divers", "Frais"};
    const double amounts[] = {0, 120.5, 900, 0, 2500, 40, 12};
    for (int r = 1; r <= 7; ++r) {
        grid->SetCells(1, r, labels[r - 1]);
        const bool category = r == 1 || r == 4;
        grid->SetTypeLigneCategorie(r, category ? tlCategorie : tlDetail);
        if (category) {
            grid->SetCellProperties(1, r, tms::TCellProperties{TColor(4406582), TColor(15000804), vcl::TFontStyles(vcl::fsBold)});
            // Category rows get a label and their own colours but no amount, box or status. Their
            // empty status cell is what keeps the badge handler from drawing one there.
            continue;
        }
        grid->SetCells(2, r, MontantEnTexteFormat(rtl::Currency::FromDouble(amounts[r - 1]), QStringLiteral(",0.00"), false));
        // Each detail row is ticked except row 3.
        grid->AddCheckBox(3, r, r != 3);
        grid->SetCells(4, r, r % 2 ? QStringLiteral("Validé") : QStringLiteral("À revoir"));
    }
    // Asks for a badge on each filled status cell below the header. The colours are changed only
    // when the status is not "Validé", so the others keep those the grid passes in.
    grid->OnIsPastille = [](TTableauSaisie *g, int col, int row, bool &is, QString &, TColor &text, TColor &border) {
        is = col == 4 && row > 0 && !g->Cells(col, row).isEmpty();
        if (is && g->Cells(col, row) != QStringLiteral("Validé")) {
            text = TColor(0x2050C0);
            border = TColor(0x2050C0);
        }
    };
    grid->SetFloatingFooterVisible(true);
    grid->CalcAllFooters();
    grid->FocusCell(2, 2);
    ASSERT_FALSE(grid->Cells(2, grid->FooterRow()).isEmpty()) << "the footer shows the sum";

    if (!zeltest::OnWindowSystem()) {
        // offscreen: the badge is a white pill inside a banded cell
        vcl::TBitmap shot(grid->ClientWidth(), grid->ClientHeight());
        grid->PaintTo(shot.DC(), 0, 0);
        const QImage img = shot.Image();
        const vcl::TRect badge = grid->CellRect(4, 2);
        const int cy = (badge.Top + badge.Bottom) / 2;
        // Two pixels from the left edge is still outside the pill, so the colour there is that of
        // the row's band, which may be either of the two.
        EXPECT_TRUE(Near(img.pixel(badge.Left + 2, cy), Px(grid->Appearance().Bands.PrimaryColor), 2) ||
                    Near(img.pixel(badge.Left + 2, cy), Px(vcl::clWhite), 2));
        EXPECT_TRUE(Near(img.pixel(badge.Left + 12, badge.Top + 6), Px(vcl::clWhite), 8)) << "inside the pill";
        return;
    }
    form->SetBounds(40, 40, 600, 330);
    grid->SetBounds(0, 0, form->ClientWidth(), form->ClientHeight());
    const QImage shown = ShownImage(form);
    ASSERT_FALSE(shown.isNull());
}

TEST_F(TableauSaisieTest, ReadFromAFormFileWithTheHouseLook)
{
    // The reader creates objects from the class names in the text, so the classes must be
    // registered before the text is read.
    RegisterTableauSaisieClasses();
    auto *placed = new vcl::TForm();
    int defaults = 0;
    vcl::TMethodTable methods;
    // Links the handler name used in the text to this function; the call further down shows that
    // the event was connected.
    methods.Add<TOnAfficherLigneParDefaut>(QStringLiteral("GrilleDefaut"),
                                           [&](TTableauSaisie *, int) { ++defaults; });
    vcl::ReadFormText(placed, QStringLiteral(R"(object F: TForm
  object Grille: TTableauSaisie
    Left = 0
    Top = 0
    Width = 300
    Height = 200
    IndexAutoNumberCol = 0
    Look = glPerso
    LookBitButton = lbGhostPrimary
    HotKeyAddRow = True
    OnAfficherLigneParDefaut = GrilleDefaut
  end
end
)"),
                      methods);
    auto *g = vcl::FormComponent<TTableauSaisie>(placed, QStringLiteral("Grille"));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Look(), glPerso);
    EXPECT_EQ(g->LookBitButton(), lbGhostPrimary);
    EXPECT_TRUE(g->HotKeyAddRow());
    EXPECT_FALSE(g->HotKeyDeleteRow()) << "omitted: the constructor's value";
    EXPECT_TRUE(g->ShowEmptyCornerFixedCells());
    EXPECT_EQ(g->DefaultRowHeight(), 24);
    EXPECT_FALSE(g->Appearance().ControlLook.CheckedGlyph.Empty()) << "the look applied again once loaded";
    g->SetColCount(3);
    // One fixed row and one data row, so the row added next is row 2 and column 0 must number it
    // "2".
    g->SetRowCount(2);
    EXPECT_TRUE(g->AjouterLigne(-1, false));
    EXPECT_EQ(defaults, 1);
    EXPECT_EQ(g->Cells(0, 2), QStringLiteral("2")) << "renumbered";
    delete placed;
}

TEST_F(TableauSaisieTest, CopyOfTheGrid)
{
    grid->SetLook(glPerso);
    grid->HideColumn(3);
    grid->SetColWidths(2, 140);
    grid->SetComment(2, 2, tms::TCellComment{QStringLiteral("à vérifier"), vcl::clYellow, vcl::clBlack});
    grid->SetFontColors(1, 3, vcl::clRed);
    grid->SetFloatingFooterVisible(true);
    TTableauSaisie *copie = grid->DupliquerTableauSaisie(form, true);
    ASSERT_NE(copie, nullptr);
    // The copy is shown in the form but owned by the application, so deleting the form would not
    // be its owner's clean-up; the test deletes it itself.
    EXPECT_EQ(copie->Owner(), &rtl::Application());
    EXPECT_EQ(copie->Parent(), form);
    EXPECT_EQ(copie->ColCount(), grid->ColCount());
    EXPECT_EQ(copie->RowCount(), grid->RowCount());
    EXPECT_EQ(gridtest::Column1(*copie), Column1());
    EXPECT_TRUE(copie->IsHiddenColumn(3));
    EXPECT_EQ(copie->ColWidths(2), 140);
    EXPECT_EQ(copie->Comment(2, 2), grid->Comment(2, 2));
    // The comment belongs to cell (2, 2) alone and must not have spread to others.
    EXPECT_FALSE(copie->HasComment(1, 1));
    EXPECT_EQ(copie->FontColors(1, 3), vcl::clRed);
    EXPECT_TRUE(copie->FloatingFooter().Visible);
    EXPECT_EQ(copie->Look(), glPerso);
    EXPECT_FALSE(copie->HasState(rtl::csDesigning)) << "design mode left";
    EXPECT_EQ(copie->Appearance().Bands.PrimaryColor, TColor(16053490)) << "the design-time look was applied";
    delete copie;
}

TEST_F(TableauSaisieTest, ScrollPositionsAndLeftButtonAreReported)
{
    // Each message's parameter packs two values: the scroll code in the low 16 bits and the
    // position in the bits above.
    std::vector<std::pair<TScrollBarKind, vcl::WPARAM>> scrolls;
    int presses = 0;
    grid->OnScrollEvent = [&](TTableauSaisie *, TScrollBarKind kind, const vcl::TMessage &m) {
        scrolls.emplace_back(kind, m.WParam);
    };
    grid->OnLeftButtonDown = [&](TTableauSaisie *, const vcl::TMessage &) { ++presses; };
    grid->SetScrollBars(tms::ssVertical);
    Rows(30);
    ShowForm();
    // Filling and showing the grid may already have reported positions, so only what follows is
    // looked at.
    scrolls.clear();
    grid->GotoCell(1, 20);
    grid->FocusCell(2, 20);
    ASSERT_FALSE(scrolls.empty());
    for (const auto &[kind, wparam] : scrolls) {
        EXPECT_EQ(kind, sbVertical) << "only the bar the grid shows";
        EXPECT_EQ(wparam & 0xFFFF, vcl::WPARAM(vcl::SB_THUMBTRACK));
    }
    // The last message must carry the row that ended up at the top of the view.
    EXPECT_EQ(scrolls.back().second >> 16, vcl::WPARAM(grid->TopRow()));
    // After the scrolling the top row is certain to be in view, so the click does land on a cell.
    const vcl::TRect cell = grid->CellRect(2, grid->TopRow());
    QTest::mouseClick(Window(), Qt::LeftButton, {}, QPoint(cell.Left + 3, cell.Top + 3));
    Pump();
    EXPECT_EQ(presses, 1);
}

TEST_F(TableauSaisieTest, HouseLookPaintsButtonsAndFixedCells)
{
    grid->SetLook(glPerso);
    grid->SetColor(vcl::clWhite);
    grid->SetDefaultColWidth(90);
    grid->Appearance().FixedColor = TColor(13290441);
    grid->Appearance().Bands.Active = false;
    grid->Appearance().Bands.PrimaryColor = TColor(16053490);
    // The button is 40 by 18 and centred, so the middle of its cell lies on its face. One enabled
    // and one disabled button stand side by side in row 2.
    tms::TCellButton button;
    button.Width = 40;
    button.Height = 18;
    button.HAlign = tms::TButtonHAlign::Center;
    grid->AddButton(2, 2, button);
    button.Enabled = false;
    grid->AddButton(3, 2, button);
    struct Case {
        TLookBitButtonTableauSaisie look;
        TColor normal, disabled;
    };
    // The disabled face has one colour in three of the looks. The transparent look is the
    // exception: its face stays white either way.
    const Case cases[] = {
        {lbBleu, TColor(13606400), TColor(11316396)},
        {lbClassic, vcl::clWhite, TColor(11316396)},
        {lbGhostPrimary, vcl::clWhite, TColor(11316396)},
        {lbTransparent, vcl::clWhite, vcl::clWhite},
    };
    const auto centre = [&](const QImage &img, int col) {
        const vcl::TRect r = grid->CellRect(col, 2);
        return img.pixel((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.look));
        grid->SetLookBitButton(c.look);
        vcl::TBitmap shot(grid->ClientWidth(), grid->ClientHeight());
        grid->PaintTo(shot.DC(), 0, 0);
        const QImage img = shot.Image();
        EXPECT_TRUE(Near(centre(img, 2), Px(c.normal), 2)) << std::hex << centre(img, 2);
        EXPECT_TRUE(Near(centre(img, 3), Px(c.disabled), 2)) << std::hex << centre(img, 3);
        if (c.look == lbClassic) {
            const vcl::TRect r = grid->CellRect(2, 2);
            bool pen = false;
            // Walks along the middle of the cell until the outline's colour turns up, so the test
            // does not depend on where exactly the button's edge falls.
            for (int x = r.Left; x < r.Right && !pen; ++x)
                pen = Near(img.pixel(x, (r.Top + r.Bottom) / 2), Px(TColor(13027014)), 2);
            EXPECT_TRUE(pen) << "its pen";
        }
    }

    // the empty corner cell: the grid's background unless told to show it
    const auto corner = [&] {
        vcl::TBitmap shot(grid->ClientWidth(), grid->ClientHeight());
        grid->PaintTo(shot.DC(), 0, 0);
        return shot.Image().pixel(3, 3);
    };
    EXPECT_TRUE(Near(corner(), Px(vcl::clWhite), 2));
    // With the property on, the corner was painted in the grid's own white; turned off, it takes
    // the fixed colour.
    grid->SetShowEmptyCornerFixedCells(false);
    EXPECT_TRUE(Near(corner(), Px(TColor(13290441)), 2));
    // a fixed cell of a data row without bands: the bands' primary colour
    vcl::TBitmap shot(grid->ClientWidth(), grid->ClientHeight());
    grid->PaintTo(shot.DC(), 0, 0);
    const vcl::TRect fixed = grid->CellRect(0, 3);
    EXPECT_TRUE(Near(shot.Image().pixel(fixed.Left + 3, fixed.Top + 3), Px(TColor(16053490)), 2));
}
