// Shows a form with a rich panel (buttons, a button group, checks, edit atoms, one being
// edited, a hovered link), a rounded panel and three action bars, and saves what the
// screen shows to the PNG named by the first argument. A demo to look at: it checks nothing.
#include "controls/GDIPUtils.Bitmap.h"
#include "platform/vcl/Caret.h"
#include "platform/vcl/Forms.h"
#include "richcontrols/Didar.Utils.AtomEditor.h"
#include "richcontrols/Didar.Utils.h"
#include "richcontrols/Didar.ZELControls.ActionBar.h"
#include "tests/support/demo_screenshot.h"
#include "tests/support/sandbox.h"

#include <QApplication>
#include <QElapsedTimer>

using namespace vcl;

int main(int argc, char **argv)
{
    // The platform choice is read when the QApplication is built, so the environment comes first.
    zeltest::SetUpQtEnvironment();
    QApplication app(argc, argv);
    InitialiserGDIPBitmap();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("rich_panel_demo.png");

    // The combo edit is given this list's address. The list outlives the panel because the form is
    // deleted before main returns.
    TDropDownList months;
    months.Add(1, QStringLiteral("Janvier"));
    months.Add(2, QStringLiteral("Février"));

    auto *form = new TForm(&rtl::Application());
    form->SetBorderStyle(bsNone);
    // Keeps the position set by SetBounds instead of letting the form place itself.
    form->SetPosition(poDesigned);
    form->SetColor(TColor(0xF0F0F0));
    form->SetBounds(40, 40, 560, 330);
    form->Font().SetName(QStringLiteral("Segoe UI"));
    form->Font().SetSize(10);

    auto *panel = new TCustomRichPanel(form);
    panel->SetBounds(10, 10, 540, 130);
    panel->SetParent(form);
    panel->SetHorzAlign(haLeft);
    panel->SetVertAlign(vaTop);
    // A reference to the panel's own content, not a copy: atoms added here belong to the panel,
    // and the edit is looked up through it again once the form is shown.
    TRichContent &c = panel->RichContent();
    c.Bold().Text(QStringLiteral("Exercice 2025")).Font().SPC(12);
    c.Button(QStringList{QStringLiteral("Jour"), QStringLiteral("Mois"), QStringLiteral("An")}, 1, nullptr);
    c.SPC(12).Button(9, QStringLiteral("Valider")).SPC(12).Text(QStringLiteral("Aide")).ALink(7, QStringLiteral("Ouvre l'aide")).BR();
    c.Text(QStringLiteral("Client : ")).Edit(20, QStringLiteral("Dupont et fils")).AWidth(170);
    // AIdent(2) is the number "Février" was added under, so the text and the chosen entry agree.
    c.SPC(8).Text(QStringLiteral("Mois : ")).Edit(21, QStringLiteral("Février")).ACombo(&months, dsDropDownList).AIdent(2).AWidth(110).BR();
    c.Text(QStringLiteral("Montant : ")).Edit(22, 1250).AWidth(90).SPC(8).Edit(23, QStringLiteral("clRed")).ADataType(dtColor).AWidth(110);
    c.SPC(8).Check(24, true, QStringLiteral("Lettré")).SPC(8).Check(25, false, QStringLiteral("Clôturé"));

    auto *rounded = new TCustomRichPanel(form);
    rounded->SetBounds(10, 150, 540, 50);
    rounded->SetParent(form);
    rounded->SetRoundRadius(10);
    rounded->SetBorderColor(TColor(0xD77800));
    // This panel and the next are filled from markup, where the first one is built call by call,
    // so both ways in are on show.
    rounded->LoadMarkup(QStringLiteral("Panneau arrondi, désactivé ci-dessous : <a href=3>un lien</a>"));

    auto *disabled = new TCustomRichPanel(form);
    disabled->SetBounds(10, 206, 540, 30);
    disabled->SetParent(form);
    disabled->LoadMarkup(QStringLiteral("Panneau désactivé avec un <a href=3>lien</a>"));
    // Same kind of link as above, on a disabled panel, so the two looks can be compared.
    disabled->SetEnabled(false);

    const TZELActionType actions[] = {atAppend, atModify, atDelete};
    const char *texts[] = {"Ajouter", "Modifier la ligne", "Supprimer"};
    for (int i = 0; i < 3; ++i) {
        auto *bar = new TZELActionBar(form);
        // A step of 180 for a width of 175 leaves gaps of 5: the bars start at 10, 190 and 370,
        // and the last ends at 545, inside the 560 of the form.
        bar->SetBounds(10 + i * 180, 250, 175, 30);
        bar->SetParent(form);
        // The first bar gets a wider indent, to show its effect beside the two others.
        bar->SetIndent(i == 0 ? 80 : 10);
        bar->SetAction(actions[i]);
        bar->SetDescription(QString::fromUtf8(texts[i]));
    }
    auto *custom = new TZELActionBar(form);
    custom->SetBounds(10, 290, 540, 30);
    custom->SetParent(form);
    custom->SetAction(atCustom);
    custom->SetContent(QStringLiteral("<glyph href=5 src=#E70F> <a href=5>Markup <b>libre</b></a>"));

    form->Show();
    // The window system shows the window first; the first paint lays the atoms out.
    QElapsedTimer shown;
    // Handles events for 300 ms rather than once, since a window may take several rounds to
    // appear.
    shown.start();
    while (shown.elapsed() < 300)
        QApplication::processEvents();
    // Paints at once, so the atoms have their places before editing starts on one of them.
    panel->Repaint();
    // The client edit is being edited, its last word selected.
    panel->SetFocus();
    // Lets the focus change be handled before the edit begins.
    QApplication::processEvents();
    // The atom is found by the number given to Edit(20, ...) and travels as a pointer in the
    // message. Perform returns once the message is handled, so the selection below applies to an
    // editor already started.
    panel->Perform(UM_BEGINEDIT, WPARAM(c.GetAtom(std::uint16_t(20))));
    // Start and length: in "Dupont et fils", "fils" starts at 10 and has 4 letters.
    TAtomEditor::Select(10, 4);
    panel->Invalidate();
    const bool saved = zeltest::SaveShownWindow("rich_panel_demo", out, 560, 330);
    // Editor and caret are reset while the form and the application still exist, then the form
    // goes, and the bitmap support last.
    TAtomEditor::ResetState();
    ResetCaret();
    delete form;
    FinaliserGDIPBitmap();
    return saved ? 0 : 1;
}
