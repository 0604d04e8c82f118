// The look-and-feel data module read from its form file: its components in order, the
// stored stylers, the pictures of its lists, its creation event and its DPI scaling; a
// form styled by it and by the style manager, offscreen and on the window system (where
// what the window shows is saved as a PNG when ZEL_CONTROLS_SCREENSHOT names one).
#include "controls/DMParametrageInterfaceZEL.h"
#include "controls/Didar.ZELButton.h"
#include "controls/Didar.ZELStyleManager.h"
#include "controls/Outils.h"
#include "controls/VivuRivizo.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"
#include "tests/controls/controls_support.h"

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

// Expected class of each table row; the switch in IsOfKind needs a case for every value, since one
// without a case falls through to false and fails its row.
enum Kind { kFormStyler, kAppStyler, kPager, kTabSet, kImages, kStatusBar, kMenu, kToolBar, kButton };

// Each dynamic_cast gives a null pointer for another class, which converts to false. A class
// derived from the expected one also passes, so this checks compatibility, not the exact type.
bool IsOfKind(rtl::TComponent *c, Kind kind)
{
    switch (kind) {
    case kFormStyler: return dynamic_cast<TPersoFormStyler *>(c);
    case kAppStyler: return dynamic_cast<TPersoAppStyler *>(c);
    case kPager: return dynamic_cast<TPersoSousOngletStyler *>(c);
    case kTabSet: return dynamic_cast<TPersoTabSetStyler *>(c);
    case kImages: return dynamic_cast<TPngImageList *>(c);
    case kStatusBar: return dynamic_cast<TAdvOfficeStatusBarOfficeStyler *>(c);
    case kMenu: return dynamic_cast<TAdvMenuFantasyStyler *>(c);
    case kToolBar: return dynamic_cast<TAdvToolBarOfficeStyler *>(c);
    case kButton: return dynamic_cast<TPersoButtonStyler *>(c);
    }
    return false;
}

// Each test builds the module itself, so that it can check the state straight after construction;
// TearDown then destroys it whatever the outcome of the test.
class DataModule : public ::testing::Test {
protected:
    // Runs before the test body, so the classes are registered by the time the module's
    // constructor reads its components.
    void SetUp() override { RegisterControlsClasses(); }
    void TearDown() override
    {
        // Deleting is harmless if the test stopped before creating the module, as the pointer is
        // then still null. Afterwards the global accessor must be null again, otherwise the next
        // test would start with a pointer to a destroyed module.
        delete module;
        EXPECT_EQ(DataModuleParametrageInterfaceZEL(), nullptr);
        // The screen outlives the test, so the DPI provider is reset and pending events are run
        // here to keep either from carrying over into the next test.
        Screen().SetDpiProvider(nullptr);
        QCoreApplication::processEvents();
    }
    // Returns a reference into the styler owned by the module: later colour changes show through
    // it, and it is valid only while the module lives. The test must have set the module first.
    TPersoButtonAppearance &Appearance(const char *name)
    {
        return FormComponent<TPersoButtonStyler>(module, QString::fromLatin1(name))->Appearance();
    }
    TDataModuleParametrageInterfaceZEL *module = nullptr;
};

} // namespace

TEST_F(DataModule, ComponentsInOrderWithTheirPictures)
{
    struct Row {
        const char *name;
        Kind kind;
        int images; // -1: no image list
    };
    // Row i is compared with component i, so the table must follow the creation order of the
    // components. Inserting one in the middle shifts every row after it.
    const Row rows[] = {
        {"PersoFormStyler", kFormStyler, -1},
        {"StylerSousOnglet", kPager, -1},
        {"StylerSousOnglet2", kPager, -1},
        {"AppStylerZEL", kAppStyler, -1},
        {"StylerBouton", kButton, -1},
        {"StylerBoutonDouble", kButton, -1},
        {"StylerBoutonGenerique", kButton, -1},
        {"StylerBoutonOutil", kButton, -1},
        {"StylerBoutonOutilOnOff", kButton, -1},
        {"PngImageListBoutonDeBase", kImages, 90},
        {"PngImageListBoutonFichier", kImages, 0},
        {"PngImageListBoutonTableau", kImages, 0},
        {"PngImageListImportExport", kImages, 0},
        {"PngImageListNavigation", kImages, 0},
        {"PngImageListBoutonOutil", kImages, 0},
        {"PngImageListMission", kImages, 0},
        {"StylerSousOngletDetail", kPager, -1},
        {"StylerBoutonValider", kButton, -1},
        {"StylerBoutonAnnuler", kButton, -1},
        {"StylerBoutonNavAssistant", kButton, -1},
        {"AdvOfficeStatusBarOfficeStyler", kStatusBar, -1},
        {"MenuStyler", kMenu, -1},
        {"ToolMainMenuStyler", kToolBar, -1},
        {"PngImageListCloud", kImages, 0},
        {"StylerTabSetDetail", kTabSet, -1},
        {"StylerBoutonGeneriqueTop", kButton, -1},
        {"PngImageListDatabase", kImages, 0},
        {"StylerTabOngletPrincipal", kTabSet, -1},
        {"StylerBoutonDoubleErreur", kButton, -1},
        {"StylerBoutonInterface", kButton, -1},
        {"StylerBoutonDetail", kButton, -1},
        {"StylerBoutonOutilErreur", kButton, -1},
        {"PngImageListBoutonOnglet", kImages, 0},
        {"StylerTabSetSousOngletDetail", kTabSet, -1},
        {"StylerBoutonOutilImportant", kButton, -1},
        {"StylerTabSetSousSousOnglet", kTabSet, -1},
        {"PngImageListGrandBouton", kImages, 0},
        {"StylerBoutonHeaderGroupBoxBleuClair", kButton, -1},
        {"StylerBoutonOutilTitreFormulaire", kButton, -1},
        {"StylerSousSousOnglet", kPager, -1},
        {"PngImageListCategorieTableau", kImages, 0},
        {"StylerSousOngletDetailSansBordure", kPager, -1},
        {"StylerBoutonErreur", kButton, -1},
        {"StylerPagerNavigation", kPager, -1},
        {"StylerBoutonSurbrillance", kButton, -1},
        {"StylerBoutonClair", kButton, -1},
        {"StylerBoutonFonce", kButton, -1},
        {"StylerBoutonFonceActif", kButton, -1},
        {"StylerButtonFonceInactif", kButton, -1},
        {"StylerBoutonGraphIndicateur", kButton, -1},
        {"StylerBoutonDragDrop", kButton, -1},
    };
    module = new TDataModuleParametrageInterfaceZEL();
    EXPECT_EQ(DataModuleParametrageInterfaceZEL(), module);
    // A fatal check, because the loop below runs to ComponentCount() and indexes rows with the
    // same number; one extra component would read past the table.
    ASSERT_EQ(module->ComponentCount(), int(std::size(rows)));
    int buttons = 0;
    for (int i = 0; i < module->ComponentCount(); ++i) {
        rtl::TComponent *c = module->Components(i);
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(c->Name(), QString::fromLatin1(rows[i].name));
        EXPECT_TRUE(IsOfKind(c, rows[i].kind));
        // The comparison adds 1 or 0, so this counts the button rows of the table; the kind check
        // just above ties each of them to the real component.
        buttons += rows[i].kind == kButton;
        // Only the kImages rows hold a count of zero or more, so the static_cast below is reached
        // for image lists alone. Zero is a checked value too: those lists must be empty, unlike
        // -1, which skips the check.
        if (rows[i].images >= 0) {
            EXPECT_EQ(static_cast<TPngImageList *>(c)->Count(), rows[i].images);
        }
    }
    EXPECT_EQ(buttons, 24);
    // References between components must resolve to the module's own objects in both directions:
    // PersoFormStyler comes first and names AppStylerZEL, the fourth, while ToolMainMenuStyler
    // names MenuStyler, which is created just before it.
    EXPECT_EQ(module->PersoFormStyler->AppStyler(), module->AppStylerZEL);
    EXPECT_EQ(module->ToolMainMenuStyler->MenuStyler(), module->MenuStyler);
    EXPECT_EQ(module->AppStylerZEL->Couleur1(), TColor(1852151));
    EXPECT_EQ(module->AppStylerZEL->Couleur2(), TColor(7031808));
}

TEST_F(DataModule, StoredStylersAndTheApplicationColours)
{
    module = new TDataModuleParametrageInterfaceZEL();
    // A named type is needed because the loop below runs over a braced list, whose elements must
    // all have one type.
    struct PagerRow {
        const char *name;
        TPersoPagerLook look;
    };
    for (auto [name, look] : {PagerRow{"StylerSousOnglet", plNiv1}, PagerRow{"StylerSousOnglet2", plNiv2},
                              PagerRow{"StylerSousOngletDetail", plDetail}, PagerRow{"StylerSousSousOnglet", plCustom},
                              PagerRow{"StylerSousOngletDetailSansBordure", plDetail},
                              PagerRow{"StylerPagerNavigation", plNiv1}})
        EXPECT_EQ(FormComponent<TPersoSousOngletStyler>(module, QString::fromLatin1(name))->Look(), look) << name;

    // the navigation looks took the module's colour pair when the form styler was linked
    for (const char *name : {"StylerBouton", "StylerBoutonDouble", "StylerBoutonErreur", "StylerBoutonDragDrop"}) {
        SCOPED_TRACE(name);
        TPersoButtonAppearance &a = Appearance(name);
        EXPECT_EQ(a.Look(), lpbNavigation);
        // The pair is used crosswise: the hot colour is the application's second colour and the
        // pressed one its first. Changing Couleur2 therefore changes ColorHot, as the end of this
        // test relies on.
        EXPECT_EQ(a.ColorHot(), TColor(7031808));
        EXPECT_EQ(a.ColorDown(), TColor(1852151));
        // These compare two properties of the same appearance instead of fixed numbers: the
        // pictures must follow the caption, whatever colour the caption has.
        EXPECT_EQ(a.PictureColorHot(), a.CaptionColorHot());
        EXPECT_EQ(a.PictureLeftColor(), a.CaptionColor());
        EXPECT_EQ(a.Color(), TColor(9397760));
    }
    // the others keep what the file stores
    TPersoButtonAppearance &valider = Appearance("StylerBoutonValider");
    // Neither value belongs to the application's pair, which shows that linking the form styler
    // left this appearance alone.
    EXPECT_EQ(valider.ColorHot(), TColor(16644074));
    EXPECT_EQ(valider.ColorDown(), TColor(12508924));
    EXPECT_EQ(valider.ImageIndexLeft(), 0);
    EXPECT_TRUE(valider.CaptionUpperCase());
    EXPECT_EQ(valider.BorderColorDisable(), TColor(11316396));
    EXPECT_EQ(Appearance("StylerBoutonAnnuler").ImageIndexLeft(), 1);
    EXPECT_EQ(Appearance("StylerBoutonOutilOnOff").BorderType(), TBorderTypePersoButton::bt3D);
    EXPECT_EQ(Appearance("StylerBoutonOutilOnOff").Look(), lpbToolButtonOnOff);
    EXPECT_EQ(Appearance("StylerBoutonGeneriqueTop").PictureLeftPosition(), plpTop);
    EXPECT_TRUE(Appearance("StylerBoutonOutilImportant").ImportantTool());
    EXPECT_FALSE(Appearance("StylerBoutonFonce").Transparent());
    EXPECT_EQ(Appearance("StylerBoutonDoubleErreur").PictureRightColor(), clRed);
    EXPECT_EQ(Appearance("StylerBoutonSurbrillance").Look(), lpbCustom);
    EXPECT_EQ(Appearance("StylerBoutonSurbrillance").ColorHot(), TColor(2252017));

    // a change of the application colours reaches them again
    module->AppStylerZEL->SetCouleur2(clRed);
    // Appearance() is looked up again after the change, with no reload of the module in between.
    // The second check guards the other side: a styler with its own stored colours must not be
    // overwritten.
    EXPECT_EQ(Appearance("StylerBouton").ColorHot(), clRed);
    EXPECT_EQ(Appearance("StylerBoutonValider").ColorHot(), TColor(16644074));
}

TEST_F(DataModule, CreationEventSetsTheStatusBarAndScalesTheMenus)
{
    module = new TDataModuleParametrageInterfaceZEL();
    TAdvOfficeStatusBarOfficeStyler &bar = *module->AdvOfficeStatusBarOfficeStyler;
    // Nothing is called between the constructor and these checks, so the creation event has to run
    // during construction.
    EXPECT_EQ(bar.Style, psCustom);
    EXPECT_EQ(bar.BorderColor, TColor(8874517));
    EXPECT_EQ(bar.PanelAppearanceLight.BorderColorHot, clNone);
    EXPECT_EQ(bar.PanelAppearanceLight.ColorTo, TColor(8874517));
    // The light panels reuse the application's pair, 1852151 and 7031808, whereas the dark panels
    // below have colours of their own.
    EXPECT_EQ(bar.PanelAppearanceLight.ColorMirrorHotTo, TColor(1852151));
    EXPECT_EQ(bar.PanelAppearanceLight.ColorDown, TColor(7031808));
    EXPECT_EQ(bar.PanelAppearanceLight.TextColorDown, clSilver);
    EXPECT_EQ(bar.PanelAppearanceDark.BorderColor, TColor(14474202));
    EXPECT_EQ(bar.PanelAppearanceDark.BorderColorHot, TColor(16371364));
    EXPECT_EQ(bar.PanelAppearanceDark.BorderColorDown, TColor(14983778));
    EXPECT_EQ(bar.PanelAppearanceDark.ColorMirror, TColor(16250613));
    EXPECT_EQ(bar.PanelAppearanceDark.ColorHot, TColor(16248808));
    EXPECT_EQ(bar.PanelAppearanceDark.ColorMirrorDownTo, TColor(16244937));
    // An empty set means no bold, italic or other style.
    EXPECT_EQ(bar.PanelAppearanceDark.TextStyle, TFontStyles());

    // at 96 DPI the stored sizes stay; at 144 each grows by half (MulDiv rounding)
    TAdvMenuFantasyStyler &menu = *module->MenuStyler;
    EXPECT_EQ(menu.IconBarSize, 24);
    EXPECT_EQ(menu.SideBar.Size, 20);
    EXPECT_EQ(menu.NotesFont.Height(), -11);
    // The arguments are the new DPI, then the old one. Equal values must change nothing, which
    // also leaves the stored sizes as the base for the next call.
    module->MAJDPIApplication(96, 96);
    EXPECT_EQ(menu.IconBarSize, 24);
    module->MAJDPIApplication(144, 96);
    EXPECT_EQ(menu.IconBarSize, 36);
    EXPECT_EQ(menu.SideBar.Size, 30);
    // With a factor of 144/96 = 1.5, a margin of 6 comes from a stored 4, and a width of 2 from a
    // stored 1: 1.5 rounds up to 2, where truncation would leave the line at 1.
    EXPECT_EQ(menu.SeparatorMargin, 6);
    EXPECT_EQ(menu.SeparatorWidth, 2);
    // -11 × 1.5 is -16.5, rounded away from zero to -17. The sign must survive scaling, since a
    // negative font height measures the characters and a positive one the whole line cell.
    EXPECT_EQ(menu.NotesFont.Height(), -17);
}

TEST_F(DataModule, PicturesTheWindowsIndex)
{
    module = new TDataModuleParametrageInterfaceZEL();
    TPngImageList &list = *module->PngImageListBoutonDeBase;
    // sampled on the strokes the pictures draw: OK green, cancel red, information blue,
    // the password field's eye dark grey; an unused slot holds a grey dot
    struct Row {
        int index;
        QPoint at;
        QRgb colour;
    };
    const Row rows[] = {{0, {6, 12}, qRgb(0x2E, 0x9E, 0x4F)},
                        {1, {8, 8}, qRgb(0xD9, 0x30, 0x25)},
                        {55, {1, 8}, qRgb(0x38, 0x4A, 0xDA)},
                        {89, {8, 8}, qRgb(0x2C, 0x33, 0x3B)},
                        {30, {8, 8}, qRgb(0xB7, 0xBC, 0xC1)}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.index);
        const QImage image = list.Render(r.index).convertToFormat(QImage::Format_ARGB32);
        // Fatal, because an empty or smaller picture would make the pixel reads below fall outside
        // the image.
        ASSERT_EQ(image.size(), QSize(16, 16));
        // The alpha is compared as well, so the sampled stroke must be fully opaque, while the
        // bottom-left corner checked next must be fully transparent.
        EXPECT_EQ(image.pixel(r.at), r.colour | 0xFF000000);
        EXPECT_EQ(qAlpha(image.pixel(0, 15)), 0);
    }
    // The list holds 90 pictures, 0 to 89, so 90 is the first index past the end; it must give a
    // null image.
    EXPECT_TRUE(list.Render(90).isNull());
}

namespace {

// A form whose buttons and title band take the module's stylers and pictures, and whose
// style form applies the current manager when it is loaded.
class StyledForm : public controlstest::FormFixture {
protected:
    // The order matters: the style manager, the module and the active manager must all exist
    // before the form file is read, because the form takes its stylers and pictures from the
    // module and its style form applies the manager current at load time.
    void SetUp() override
    {
        FormFixture::SetUp();
        InitialiserStyleManager();
        module = new TDataModuleParametrageInterfaceZEL();
        manager = new TZELStyleManager();
        // The colour is set before the manager becomes active and before the form loads, so the
        // form can only pick up the final value.
        manager->Form()->SetColor(ColorBrandGrey100);
        manager->SetActive(true);
        // The base fixture already holds a form; it is replaced by a fresh one that is read with
        // the stylers in place.
        delete form;
        form = new TForm();
        QFile f(QStringLiteral(ZEL_TEST_DATA "/FicheStylee.dfm"));
        // A fatal failure here makes the framework skip the test body, but TearDown still runs and
        // releases what was created so far.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ReadFormText(form, QString::fromUtf8(f.readAll()));
        // The manager is applied through a queued message, not during reading, so without this the
        // tests would look at an unstyled form.
        QCoreApplication::processEvents(); // the style form's message
    }
    void TearDown() override
    {
        // The form goes first, as it uses the stylers and pictures of the module. Clearing the
        // pointer keeps the base TearDown from meeting a deleted form.
        delete form;
        form = nullptr;
        delete manager;
        delete module;
        FinaliserStyleManager();
        FormFixture::TearDown();
    }

public:
    // Pixels of `rect` within `tolerance` of `colour`.
    static int Count(const QImage &img, const QRect &rect, QRgb colour, int tolerance = 24)
    {
        // QRect's right() and bottom() are the last pixels inside, hence the inclusive loops:
        // QRect(24, 144, 40, 32) covers x 24 to 63 and y 144 to 175, 1280 pixels. The rectangle
        // must lie within the image.
        int n = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                n += controlstest::Near(img.pixel(x, y), colour, tolerance);
        return n;
    }

protected:
    TZELStyleManager *manager = nullptr;
    TDataModuleParametrageInterfaceZEL *module = nullptr;
};

} // namespace

// What a person sees of the module's and the manager's looks on the form.
static void ExpectTheLooks(const QImage &img)
{
    using controlstest::Near;
    using controlstest::Px;
    // the style form applied the current manager: the form's colour
    EXPECT_EQ(img.pixel(350, 120), Px(ColorBrandGrey100));
    // the title band runs from the application's first colour to its second
    EXPECT_TRUE(Near(img.pixel(1, 40), Px(TColor(1852151)), 16));
    // Sampled one pixel in from each side of the 360-pixel form, where the gradient has already
    // moved slightly off its end colours; the tolerance of 16 absorbs that.
    EXPECT_TRUE(Near(img.pixel(358, 40), Px(TColor(7031808)), 16));
    // the primary button's fill, and the OK and cancel pictures of the module's list
    EXPECT_TRUE(Near(img.pixel(28, 88), Px(ColorBrandPrimary500), 2));
    // More than 10 matching pixels prove a drawn stroke without depending on its exact position or
    // smoothing. The zero count of red on the next line catches the two pictures being swapped.
    EXPECT_GT(StyledForm::Count(img, QRect(24, 144, 40, 32), qRgb(0x2E, 0x9E, 0x4F)), 10);
    EXPECT_EQ(StyledForm::Count(img, QRect(24, 144, 130, 32), qRgb(0xD9, 0x30, 0x25)), 0);
    EXPECT_GT(StyledForm::Count(img, QRect(200, 144, 40, 32), qRgb(0xD9, 0x30, 0x25)), 10);
}

TEST_F(StyledForm, PaintsTheModulesLooks)
{
    EXPECT_EQ(form->Color(), ColorBrandGrey100);
    ExpectTheLooks(Shot());
}

TEST_F(StyledForm, WindowShowsTheStyledForm)
{
    ZEL_NEEDS_WINDOW_SYSTEM();
    const QImage shown = controlstest::ShownImage(form);
    // Fatal because ExpectTheLooks reads fixed positions, up to x = 358; an image of another size
    // would put them on other parts of the form or outside it.
    ASSERT_EQ(shown.size(), QSize(360, 200));
    ExpectTheLooks(shown);
}
