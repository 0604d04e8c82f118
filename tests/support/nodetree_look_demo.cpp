// Two node trees showing their looks: on the left a tree view with enclosing folder
// frames, an expandable caption with its chevron, a footer with its icon and a hot check
// box; on the right rounded tree lines under a caption with an icon, in a rounded frame.
// Scaled to the DPI of the second argument (96 by default); saves what the screen shows to
// the PNG named by the first. A demo to look at: it checks nothing.
#include "controls/GDIPUtils.Bitmap.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "richcontrols/Didar.ZELControls.Glyphs.h"
#include "richcontrols/Didar.ZELTreeView.h"
#include "tests/support/FixedDpi.h"
#include "tests/support/demo_screenshot.h"
#include "tests/support/sandbox.h"

#include <QApplication>

using namespace vcl;

namespace {

constexpr int kWidth = 600, kHeight = 330;

const QString kBook = QStringLiteral(
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\"><rect x=\"2\" y=\"1\" width=\"12\" height=\"14\" "
    "rx=\"2\" fill=\"#2b6cb0\"/><rect x=\"5\" y=\"4\" width=\"6\" height=\"2\" fill=\"#ffffff\"/></svg>");
const QString kSum = QStringLiteral(
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\"><path d=\"M3 2h10v3h-2V4H6.5l4 4-4 4H11v-1h2v3H3v-1l5-5-5-5z\" "
    "fill=\"#c05621\"/></svg>");

void Fill(TNodeTree &tree, const QStringList &folders, int children)
{
    tree.BeginUpdate();
    for (const QString &name : folders) {
        TNodeItem *folder = tree.AddNode();
        folder->Content().SetHtmlText(QStringLiteral("<b>%1</b>").arg(name));
        for (int k = 0; k < children; ++k) {
            TNodeItem *child = tree.AddNode(folder);
            child->Content().SetHtmlText(QStringLiteral("Compte %1%2").arg(name.left(1)).arg(k + 1, 3, 10, QChar('0')));
            child->SetChecked(k % 2 == 0);
        }
    }
    tree.EndUpdate(true);
}

} // namespace

int main(int argc, char **argv)
{
    zeltest::SetUpQtEnvironment();
    QApplication app(argc, argv);
    InitialiserGDIPBitmap();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("nodetree_look_demo.png");
    const int dpi = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 96;
    zeltest::FixedDpi provider(dpi);
    Screen().SetDpiProvider(&provider);

    auto *form = new TForm();
    form->SetBorderStyle(vcl::bsNone);
    form->SetBounds(40, 40, kWidth, kHeight);
    form->SetColor(TColor(0xF4F4F4));
    auto *images = new TSvgImageList(form);
    images->Add(kBook, QStringLiteral("livre"));
    images->Add(kSum, QStringLiteral("somme"));

    auto *left = new TZELTreeView(form);
    left->SetName(QStringLiteral("Enclose"));
    left->SetBounds(10, 10, 285, 310);
    left->SetParent(form);
    left->SetImages(images);
    left->SetCaption(QStringLiteral("Plan comptable"));
    left->SetCaptionHeight(28);
    left->SetCaptionStyle(csExpanded);
    left->SetFooterHeight(24);
    left->SetFooterIcon(QStringLiteral("somme"));
    left->SetFooterText(QStringLiteral("3 classes, 9 comptes"));
    left->SetFolderMode(fmEnclose);
    left->SetFolderGlyphStyle(fgChevron);
    left->SetFolderLineColor(TColor(0xC08040));
    left->SetCheckboxes(true);
    Fill(*left, {QStringLiteral("Capitaux"), QStringLiteral("Immobilisations"), QStringLiteral("Tiers")}, 3);
    left->Items(8)->ToggleExpand();

    auto *right = new TNodeTree(form);
    right->SetBounds(305, 10, 285, 310);
    right->SetParent(form);
    right->SetImages(images);
    right->SetRoundRadius(8);
    right->SetBorderColor(TColor(0xC0C0C0));
    right->SetCaption(QStringLiteral("<b>Journaux</b>"));
    right->SetCaptionIcon(QStringLiteral("livre"));
    right->SetCaptionHeight(28);
    right->SetFolderMode(fmRoundedLine);
    right->SetRowOddColor(clDefault);
    Fill(*right, {QStringLiteral("Achats"), QStringLiteral("Ventes"), QStringLiteral("Banque")}, 3);

    if (dpi != 96)
        form->ScaleForPPI(dpi);
    form->Show();
    left->SetItemIndex(2);
    left->SetFocus();
    left->SetHotCheckItem(left->Items(3));
    right->SetItemIndex(5);
    const bool saved =
        zeltest::SaveShownWindow("nodetree_look_demo", out, kWidth * dpi / 96, kHeight * dpi / 96);
    delete form;
    Screen().SetDpiProvider(nullptr);
    FreeTreeGlyphBitmaps();
    FinaliserGDIPBitmap();
    return saved ? 0 : 1;
}
