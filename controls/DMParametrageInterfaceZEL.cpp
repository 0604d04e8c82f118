/*
 * Holds the stylers and picture lists read from a form resource, fills the lists from numbered
 * picture resources and scales the menu styler to the screen resolution. The constructor looks up
 * the components before DoCreate runs DataModuleCreate, which dereferences them. While a module
 * lives it also provides the password dialog, and the destructor puts the earlier prompt back.
 */
#include "controls/DMParametrageInterfaceZEL.h"

#include "controls/MotDePasse.h"
#include "foundation/GlobalFenetres.h"
#include "foundation/GlobalProcessus.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Geometry.h"
#include "platform/vcl/Resources.h"

using namespace vcl;

namespace {

TDataModuleParametrageInterfaceZEL *gModule = nullptr;
// The password prompt that was in place before the module put its dialog there.
TSaisieMotDePasse gSaisieAvant;
// The instance that installed the dialog. Only that one restores the former prompt, so a second
// module cannot save the dialog itself as the former prompt.
const TDataModuleParametrageInterfaceZEL *gSaisiePar = nullptr;

// Pads the index to at least two digits: list "Images" gives "Images_03" for 3 and "Images_100"
// for 100.
QString PictureName(const QString &listName, int index)
{
    return QStringLiteral("%1_%2").arg(listName).arg(index, 2, 10, QLatin1Char('0'));
}

// Loading stops at the first missing number: with 00, 01 and 03 present, only the first two are
// loaded. Numbers must therefore start at 00 and have no gap.
void FillFromResources(TPngImageList &list)
{
    list.BeginUpdate();
    for (int i = 0; ResourceExists(PictureName(list.Name(), i)); ++i)
        list.AddPng(LoadResource(PictureName(list.Name(), i)), PictureName(list.Name(), i));
    list.EndUpdate();
}

// Gives the four gradient colours of each state the same value, so panels are painted flat.
void SetPanels(TStatusPanelAppearance &p, TColor border, TColor borderHot, TColor borderDown, TColor color,
               TColor hot, TColor down)
{
    p.BorderColor = border;
    p.BorderColorHot = borderHot;
    p.BorderColorDown = borderDown;
    p.Color = p.ColorTo = p.ColorMirror = p.ColorMirrorTo = color;
    p.ColorHot = p.ColorHotTo = p.ColorMirrorHot = p.ColorMirrorHotTo = hot;
    p.ColorDown = p.ColorDownTo = p.ColorMirrorDown = p.ColorMirrorDownTo = down;
    p.TextColor = p.TextColorHot = p.TextColorDown = clSilver;
    p.TextStyle = {};
}

} // namespace

// Stops at the first gap just as FillFromResources does, so it gives the number of pictures that
// function adds for the same name.
int PngResourceCount(const QString &listName)
{
    int n = 0;
    while (ResourceExists(PictureName(listName, n)))
        ++n;
    return n;
}

TDataModuleParametrageInterfaceZEL::TDataModuleParametrageInterfaceZEL(rtl::TComponent *owner) : TDataModule(owner)
{
    RegisterAppStylerClasses();
    TMethodTable methods;
    methods.Add<std::function<void(TDataModule *)>>(QStringLiteral("DataModuleCreate"),
                                                    [this](TDataModule *) { DataModuleCreate(); });
    ReadFormResource(this, QStringLiteral("DMParametrageInterfaceZEL"), methods);
    PersoFormStyler = FormComponent<TPersoFormStyler>(this, QStringLiteral("PersoFormStyler"));
    AppStylerZEL = FormComponent<TPersoAppStyler>(this, QStringLiteral("AppStylerZEL"));
    PngImageListBoutonDeBase = FormComponent<TPngImageList>(this, QStringLiteral("PngImageListBoutonDeBase"));
    AdvOfficeStatusBarOfficeStyler =
        FormComponent<TAdvOfficeStatusBarOfficeStyler>(this, QStringLiteral("AdvOfficeStatusBarOfficeStyler"));
    MenuStyler = FormComponent<TAdvMenuFantasyStyler>(this, QStringLiteral("MenuStyler"));
    ToolMainMenuStyler = FormComponent<TAdvToolBarOfficeStyler>(this, QStringLiteral("ToolMainMenuStyler"));
    // Covers each picture list the module owns, including those without a member here; the
    // component's name selects its resources.
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto *list = dynamic_cast<TPngImageList *>(Components(i)))
            FillFromResources(*list);
    if (!gSaisiePar) {
        // the dialog needs the module's pictures and stylers: it can ask while the module lives
        gSaisieAvant = InstallerSaisieMotDePasse();
        gSaisiePar = this;
    }
    // The latest module created becomes the one the accessor returns.
    gModule = this;
    DoCreate();
}

TDataModuleParametrageInterfaceZEL::~TDataModuleParametrageInterfaceZEL()
{
    // Destroying an older module must not clear the pointer to a newer one.
    if (gModule == this)
        gModule = nullptr;
    if (gSaisiePar == this) {
        gSaisiePar = nullptr;
        DefinirSaisieMotDePasse(std::move(gSaisieAvant));
        // A moved-from std::function has an unspecified value, so it is emptied explicitly.
        gSaisieAvant = nullptr;
    }
}

void TDataModuleParametrageInterfaceZEL::DataModuleCreate()
{
    // The sizes in the form resource are taken as drawn for 96 DPI: at 144, a size of 20 becomes
    // 30.
    MAJDPIApplication(RecupererResolution(), 96);
    if (EcranPeuDeCouleurs()) {
        MenuStyler->Background.Color = clBtnFace;
        MenuStyler->RootItem.Color = clBtnFace;
        MenuStyler->RootItem.ColorTo = clBtnFace;
    }
    TAdvOfficeStatusBarOfficeStyler &bar = *AdvOfficeStatusBarOfficeStyler;
    bar.Style = psCustom;
    bar.BorderColor = TColor(8874517);
    SetPanels(bar.PanelAppearanceLight, clNone, clNone, clNone, TColor(8874517), TColor(1852151), TColor(7031808));
    SetPanels(bar.PanelAppearanceDark, TColor(14474202), TColor(16371364), TColor(14983778), TColor(16250613),
              TColor(16248808), TColor(16244937));
}

// Scales the current values in place, so calls add up: going from 96 to 144 twice gives 2.25 times
// the size. oldDPI must be the resolution the values are at now. Negative font heights keep their
// sign, -12 becoming -18 at 144.
void TDataModuleParametrageInterfaceZEL::MAJDPIApplication(int newDPI, int oldDPI)
{
    TAdvMenuFantasyStyler &m = *MenuStyler;
    m.IconBarSize = MulDiv(m.IconBarSize, newDPI, oldDPI);
    m.NotesFont.SetHeight(MulDiv(m.NotesFont.Height(), newDPI, oldDPI));
    m.SeparatorMargin = MulDiv(m.SeparatorMargin, newDPI, oldDPI);
    m.SeparatorWidth = MulDiv(m.SeparatorWidth, newDPI, oldDPI);
    m.SideBar.Size = MulDiv(m.SideBar.Size, newDPI, oldDPI);
}

// Null before a module is constructed and after the registered one is destroyed.
TDataModuleParametrageInterfaceZEL *DataModuleParametrageInterfaceZEL() { return gModule; }
