// Shows a host window painting a rich content that holds every kind of atom, one edit in
// its editing look, and saves what the screen shows to the PNG named by the first argument.
// A demo to look at: it checks nothing.
#include "controls/GDIPUtils.Bitmap.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "richcontrols/Didar.Utils.AtomEditor.h"
#include "richcontrols/Didar.Utils.RichContent.h"
#include "richcontrols/Didar.Utils.h"
#include "tests/support/sandbox.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>

using namespace vcl;

namespace {

// Bare control that lends its canvas to a rich content. Main fills the public fields before the
// form is shown, and each paint reads them afresh.
class Host : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    TRichContent content;
    // Borrowed, not owned: the list must outlive the host.
    const TSvgImageList *images = nullptr;
    // Number of the link to draw as hovered. Main sets 7, the number it gives to ALink, so the
    // hovered look appears without a mouse.
    std::uint16_t hover = 0;

protected:
    // Sets the brush and font again on each paint rather than relying on what an earlier paint
    // left. The background goes first, since the atoms are drawn over it.
    void Paint() override
    {
        TCanvas &c = Canvas();
        c.Brush().SetColor(clWhite);
        c.FillRect(ClientRect());
        c.Font().SetName(QStringLiteral("Segoe UI"));
        c.Font().SetSize(10);
        c.Font().SetColor(clBlack);
        content.Paint(c, ClientRect(), images, QStringLiteral("lien"), this, nullptr, hover, {});
    }
};

// Plain ASCII, which is why reading it as Latin-1 in main loses nothing.
const char *kSvg = "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
                   "<circle cx='8' cy='8' r='7' fill='#2a7ad2'/><rect x='5' y='5' width='6' height='6' fill='white'/></svg>";

} // namespace

int main(int argc, char **argv)
{
    zeltest::SetUpQtEnvironment();
    QApplication app(argc, argv);
    InitialiserGDIPBitmap();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("rich_content_demo.png");

    // This list and the colours below are handed over by address. They live on main's stack, and
    // the form is deleted by hand before they go.
    TSvgImageList images;
    images.Add(QString::fromLatin1(kSvg), QStringLiteral("rond"));
    TDropDownList colours;
    colours.Add(1, QStringLiteral("Rouge"));
    colours.Add(2, QStringLiteral("Vert"));

    auto *form = new TForm();
    // Without a border the client area fills the window, so the 640 x 360 host and the saved area
    // of the same size coincide.
    form->SetBorderStyle(bsNone);
    form->SetBounds(40, 40, 640, 360);
    auto *host = new Host(form);
    host->SetBounds(0, 0, 640, 360);
    host->SetParent(form);
    host->images = &images;
    host->hover = 7;

    // Calls chain on one content, and modifiers such as ALink or AWidth follow the atom they are
    // meant for, so moving one changes which atom it touches.
    TRichContent &c = host->content;
    c.SetBackColor(clWhite);
    c.SetVertAlign(vaTop);
    c.Text(QStringLiteral("Texte simple, ")).Bold().Text(QStringLiteral("gras")).Font();
    c.Text(QStringLiteral(" et un ")).Text(QStringLiteral("lien survolé")).ALink(7, {});
    c.Right().Glyph(QChar(0xE73A), clGreen).Glyph(QChar(0xE71E)).BR();
    c.Left();
    c.AddLabel().SetText(QStringLiteral("Étiquette"));
    c.ABorder(coRounded).ARounded(true).ARadius(-1);
    // The cast holds only while the label is the last atom: adding even a space before this line
    // would make Last() return something else.
    static_cast<TAtomLabel &>(*c.Last()).BackColor = TColor(0xF5E6D6);
    c.Last()->SetBorder(true);
    c.Last()->SetFlag(afRounded, true);
    c.SPC(8).Button(9, QStringLiteral("Valider"));
    c.Button(QStringList{QStringLiteral("Jour"), QStringLiteral("Mois"), QStringLiteral("An")}, 1, nullptr);
    c.SPC(8).Check(11, true, QStringLiteral("Coché")).Check(12, false, QStringLiteral("Non coché")).BR();
    c.Edit(20, QStringLiteral("valeur éditée")).AWidth(160);
    // Taken at once, because Last() moves on with the next atom. The editor needs this pointer
    // further down, so the content must not be rebuilt in between.
    TAtomEdit *edited = static_cast<TAtomEdit *>(c.Last());
    c.SPC(6).Edit(21, QStringLiteral("secret")).ADataType(dtPassword).AWidth(90);
    c.SPC(6).Edit(22, QString()).APlaceHolder(QStringLiteral("Rechercher…")).AWidth(120);
    static_cast<TAtomEdit &>(*c.Last()).DropDownStyle = dsSearch;
    c.SPC(6).Edit(23, QStringLiteral("Rouge")).ACombo(&colours, dsDropDownList).AWidth(100).BR();
    c.Edit(24, QStringLiteral("clRed")).ADataType(dtColor).AWidth(110);
    c.SPC(6).Edit(25, QStringLiteral("erreur")).AWidth(90);
    c.Last()->SetError(true);
    c.SPC(6).Edit(26, QStringLiteral("inactif")).AEnabled(false).AWidth(90);
    c.SPC(6).Gauge(27, 65).ASize(120, 16).BR();
    // "rond" is the name the circle was added under. Its 16 x 16 drawing is asked for at 24 x 24,
    // which shows the scaling.
    c.Image(QStringLiteral("rond"), 24, 24).Image(QStringLiteral("#7"), 24, 24).SPC(6);
    // No image was added under this name, so the demo also shows the case of a picture that is not
    // found.
    c.Picture(QStringLiteral("absente"), 24, 24).SPC(6);
    c.P().Text(QStringLiteral("Paragraphe imbriqué")).BR().Text(QStringLiteral("sur deux lignes"))._P();
    c.BR().Text(QStringLiteral("Dernière ligne, avec le mot lien surligné."));

    form->Show();
    QApplication::processEvents();
    // Lays the atoms out now, because the editor is given the edit's bounds just below and they
    // mean nothing before a layout.
    c.Format(host->Font(), host->ClientRect(), &images);
    TAtomEditor::SetTagX(host);
    TAtomEditor::Init(host, &c, edited, host->ClientRect(), edited->BoundsRect(), edited->Text(), 0);
    // Start and length, counted from 0: in "valeur éditée" this selects "leu".
    TAtomEditor::Select(2, 3);
    TAtomEditor::ShowCursor();
    // Asks for a paint with the editor active. The half second of event handling in the save below
    // gives it time to happen.
    host->Invalidate();
    const bool saved = zeltest::SaveScreenOfWindow(out, 640, 360);
    std::printf("rich_content_demo: %s %s\n", saved ? "saved" : "could not save", qPrintable(out));
    // The editor was given the host and one of its atoms, so it is shut down before the form takes
    // both away.
    TAtomEditor::HideCursor();
    TAtomEditor::Done(false, false);
    TAtomEditor::ResetState();
    delete form;
    FinaliserGDIPBitmap();
    return saved ? 0 : 1;
}
