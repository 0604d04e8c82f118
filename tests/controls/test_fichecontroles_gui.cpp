// A form file placing a panel with a text zone, a layout grid and check labels: it reads,
// lays out and paints, offscreen at 96 and 144 DPI and on the window system (the xcb pass),
// where what the window shows is also saved as a PNG when ZEL_CONTROLS_SCREENSHOT names one.
#include "controls/Outils.h"
#include "controls/VivuRivizo.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/WidgetBackend.h"
#include "tests/controls/controls_support.h"
#include "tests/support/window_system.h"

#include <QFile>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace vcl;
using namespace controlstest;

namespace {

QString FormText()
{
    QFile f(QStringLiteral(ZEL_TEST_DATA "/FicheControles.dfm"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QString::fromLatin1(f.readAll());
}

class FicheControlesTest : public FormFixture {
protected:
    void Read(int dpi)
    {
        provider = std::make_unique<zeltest::FixedDpi>(dpi);
        Screen().SetDpiProvider(provider.get());
        delete form;
        form = new TForm();
        ReadFormText(form, FormText());
    }
    template <class T> T *Get(const char *name) { return FormComponent<T>(form, QString::fromLatin1(name)); }
    std::unique_ptr<zeltest::FixedDpi> provider;
    rtl::ScopedFormatSettings french{rtl::TFormatSettings::French()};
};

} // namespace

TEST_F(FicheControlesTest, ReadsTheControlsAndTheirProperties)
{
    Read(96);
    auto *principal = Get<TFond>("FondPrincipal");
    EXPECT_EQ(principal->Styler(), Get<TFondStyler>("Styler"));
    EXPECT_EQ(principal->Color(), TColor(16448250)) << "the styler's colours";
    EXPECT_EQ(principal->ColorTo(), clWhite);
    EXPECT_EQ(principal->ColorDirection(), fdTopToBottom);
    EXPECT_EQ(principal->BoundsRect(), Rect(0, 0, 420, 300));
    auto *titre = Get<TFond>("FondTitre");
    EXPECT_TRUE(titre->AlignCenter());
    EXPECT_EQ(titre->AlignCenterType(), acVert);
    EXPECT_EQ(titre->BorderWidth(), 0) << "omitted: the constructor's value";
    EXPECT_EQ(titre->Opacite(), 100);
    auto *zoneTitre = Get<TZoneTexte>("ZoneTitre");
    EXPECT_EQ(zoneTitre->BoundsRect(), Rect(0, 8, 400, 42)) << "centred vertically at full width";
    EXPECT_TRUE(zoneTitre->Transparent());
    EXPECT_EQ(zoneTitre->Font().Style(), TFontStyles(fsBold));

    auto *taille = Get<TZoneTexte>("ZoneTaille");
    EXPECT_EQ(taille->AsInteger(), 1234567);
    EXPECT_EQ(taille->FormatValue(), QStringLiteral(",0"));
    EXPECT_EQ(taille->Alignment(), taRightJustify);
    EXPECT_EQ(Get<TZoneTexte>("ZoneDossier")->BorderStyle(), bsSingleBorder);

    TZELVirtualGrid &grid = Get<TFond>("FondGrille")->VirtualGrid();
    EXPECT_TRUE(grid.Active());
    EXPECT_FALSE(grid.RowWhole());
    EXPECT_EQ(grid.ColCount(), 2);
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.Cols().Items(1)->HorzAlign(), haRight);
    EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("ZoneTaille"));
    EXPECT_EQ(grid.Child(0, 2), Get<TPersoCheckLabel>("CocheRaccourci"));
    EXPECT_EQ(grid.PointToColRow({200, 50}), (TPoint{1, 1}));
    EXPECT_FALSE(Get<TZoneTexte>("LibelleCache")->Visible()) << "a row stored hidden hides its children";
    EXPECT_FALSE(Get<TZoneTexte>("ZoneCache")->Visible());

    auto *lancer = Get<TPersoCheckLabel>("CocheLancer");
    EXPECT_TRUE(lancer->Checked());
    EXPECT_EQ(lancer->StateChecked().Text(), QStringLiteral("Lancer la suite à la fin"));
    EXPECT_EQ(lancer->StateUnChecked().Picture().Width(), 12);
    EXPECT_TRUE(Get<TPersoRadioLabel>("RadioTous")->Checked());
    EXPECT_FALSE(Get<TPersoRadioLabel>("RadioMoi")->Checked());
    Get<TPersoRadioLabel>("RadioMoi")->SetChecked(true);
    EXPECT_FALSE(Get<TPersoRadioLabel>("RadioTous")->Checked());
}

TEST_F(FicheControlesTest, PaintsTheFormAt96And144)
{
    for (const int dpi : {96, 144}) {
        Read(dpi);
        if (dpi == 144)
            ScaleTo144(); // the form moved to a 144-DPI monitor
        const double k = dpi / 96.0;
        EXPECT_EQ(form->ClientWidth(), int(420 * k)) << dpi;
        const auto at = [&](int x, int y) { return QPoint(int(x * k), int(y * k)); };
        const QImage img = Shot();
        // the title band, its corner square in the white corner colour, the bold white title
        EXPECT_EQ(img.pixel(at(200, 14)), Px(TColor(7031808))) << dpi;
        EXPECT_EQ(img.pixel(at(10, 10)), qRgb(255, 255, 255)) << dpi;
        const QRect title = InkBox(img, Px(TColor(7031808)), QRect(at(12, 22), at(300, 48)));
        ASSERT_FALSE(title.isNull()) << dpi;
        EXPECT_GE(title.left(), int(10 * k) + 10 + 1) << "the zone's inset, which scaling leaves alone " << dpi;
        // the grid's bands: white, then 16448250, under the transparent zones
        EXPECT_EQ(img.pixel(at(100, 78)), qRgb(255, 255, 255)) << dpi;
        EXPECT_EQ(img.pixel(at(100, 110)), qRgb(250, 250, 250)) << dpi;
        // the right-aligned amount ends near the zone's right edge
        const QRect amount = InkBox(img, qRgb(250, 250, 250), QRect(at(193, 114), at(371, 134)));
        ASSERT_FALSE(amount.isNull()) << dpi;
        EXPECT_GE(amount.right(), int(360 * k)) << dpi;
        // the checked box of CocheLancer and the gradient behind it
        EXPECT_EQ(img.pixel(at(21, 231 + 9)), qRgb(0x1B, 0x9C, 0xB2)) << dpi;
        EXPECT_EQ(Get<TPersoCheckLabel>("CocheLancer")->StateChecked().Picture().Width(), dpi == 144 ? 18 : 12);
        EXPECT_GT(qRed(img.pixel(at(400, 290))), qRed(img.pixel(at(400, 5)))) << "lighter toward the bottom " << dpi;
    }
}

TEST_F(FicheControlesTest, WindowShowsWhatThePanelsPaint)
{
    ZEL_NEEDS_WINDOW_SYSTEM();
    Read(96);
    const QImage shown = ShownImage(form);
    ASSERT_FALSE(shown.isNull());
    const QImage painted = Shot();
    ASSERT_EQ(shown.size(), painted.size());
    // the window's paint events and a paint into an image give the same pixels
    int differ = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            differ += shown.pixel(x, y) != painted.pixel(x, y);
    EXPECT_EQ(differ, 0);
}
