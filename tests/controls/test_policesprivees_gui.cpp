/*
 * Checks how a private Calibri is supplied from embedded faces: TPolicesPrivees loads nothing when
 * the screen's list already holds the family, and otherwise loads four faces and adds one name to
 * that list. The fake base counts both calls but hands the bytes to vcl::AddPrivateFont, so the
 * checks on Carlito run against fonts that Qt really knows. The last test covers
 * ProposerClearType, whose answer depends on a replaceable reader of the smoothing setting and on
 * scripted answers to its question.
 */
#include "controls/GlobalPolicesPrivees.h"
#include "platform/vcl/Font.h"
#include "platform/vcl/GraphicsErrors.h"
#include "platform/vcl/Resources.h"
#include "tests/support/RecordingUiServices.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <gtest/gtest.h>

namespace {

// The screen's font list and the loader, recorded; loading goes to the real font database.
class FakeBase : public IBasePolices {
public:
    explicit FakeBase(QStringList known) : fKnown(std::move(known)) {}
    // Case is ignored, so the entry "calibri" of the first test counts as an installed Calibri.
    bool Connue(const QString &famille) const override { return fKnown.contains(famille, Qt::CaseInsensitive); }
    void AjouterALaListe(const QString &famille) override
    {
        fKnown.append(famille);
        ++added;
    }
    QString Charger(const QByteArray &donnees) override
    {
        // Counted before the load, so a face that fails to load is counted too.
        ++loaded;
        return vcl::AddPrivateFont(donnees);
    }
    int loaded = 0;
    int added = 0;

private:
    QStringList fKnown;
};

} // namespace

TEST(PolicesPrivees, NothingLoadedWhereCalibriIsInstalled)
{
    FakeBase base({QStringLiteral("Arial"), QStringLiteral("calibri")});
    TPolicesPrivees polices(nullptr, &base);
    EXPECT_EQ(base.loaded, 0);
    EXPECT_TRUE(polices.Familles().isEmpty());
    EXPECT_FALSE(polices.EstPolicesPrivees(QStringLiteral("Calibri")));
    EXPECT_TRUE(polices.RecuperePolice_GDIPlus(QStringLiteral("Calibri")).isEmpty());
}

TEST(PolicesPrivees, TheFourFacesMakeOnePrivateCalibri)
{
    FakeBase base({QStringLiteral("DejaVu Sans")});
    TPolicesPrivees polices(nullptr, &base);
    EXPECT_EQ(base.loaded, 4);
    EXPECT_EQ(base.added, 1);
    EXPECT_EQ(polices.Familles(), QStringList{QStringLiteral("Calibri")});
    EXPECT_TRUE(polices.EstPolicesPrivees(QStringLiteral("CALIBRI")));
    EXPECT_FALSE(polices.EstPolicesPrivees(QStringLiteral("Carlito")));
    // the family that draws it is a real one with Calibri's metrics
    const QString family = polices.RecuperePolice_GDIPlus(QStringLiteral("Calibri"));
    EXPECT_EQ(family, "Carlito");
    // This lookup is exact about case, unlike EstPolicesPrivees above: "Calibri" gives "Carlito",
    // "calibri" gives an empty string.
    EXPECT_TRUE(polices.RecuperePolice_GDIPlus(QStringLiteral("calibri")).isEmpty());
    EXPECT_TRUE(polices.RecuperePolice_GDIPlus(QStringLiteral("Arial")).isEmpty());
    EXPECT_EQ(vcl::SubstituteFontFamily(QStringLiteral("Calibri")), "Carlito");
    QFont bold(family);
    bold.setBold(true);
    bold.setItalic(true);
    // QFontInfo describes the font that was matched, not the one asked for, so a fallback family
    // or a missing italic face would show here.
    EXPECT_EQ(QFontInfo(bold).family(), "Carlito");
    EXPECT_TRUE(QFontInfo(bold).italic());
}

TEST(PolicesPrivees, AMissingFaceRaisesTheResourceError)
{
    // the resources are the program's own; a name that is not one of them fails as a resource
    EXPECT_TRUE(vcl::ResourceExists(QStringLiteral("calibri_bold_italic")));
    EXPECT_THROW(vcl::LoadResource(QStringLiteral("Calibri_Light")), vcl::EResNotFound);
}

TEST(PolicesPrivees, TheSmoothingOfferAsksOnlyWhenSmoothingIsOff)
{
    zeltest::RecordingUiServices ui;
    rtl::ScopedUiServices scoped(ui);
    // ours answers ClearType: never asked
    EXPECT_FALSE(ProposerClearType(32, false));
    DefinirLectureLissage([] { return 1; });
    EXPECT_FALSE(ProposerClearType(16, false));
    EXPECT_FALSE(ProposerClearType(32, true));
    EXPECT_TRUE(ui.Boxes().isEmpty());
    ui.QueueAnswer(6); // Yes: nothing of the desktop changes here
    EXPECT_TRUE(ProposerClearType(24, false));
    ASSERT_EQ(ui.Boxes().size(), 1);
    EXPECT_EQ(ui.Boxes().first().text,
              QString::fromUtf8("L'affichage des polices du syst\u00e8me d'exploitation n'est pas en mode "
                                "\"ClearType\".\r\nPour un meilleur rendu d'affichage, nous conseillons d'activer "
                                "cette fonctionalit\u00e9.\r\n\r\nSouhaitez-vous l'activer maintenant ?"));
    // The reader outlives the test, so the lambda must be withdrawn; with null the answer is again
    // the one from before it was set.
    DefinirLectureLissage(nullptr);
    EXPECT_FALSE(ProposerClearType(32, false));
    ChargerTraductionWPTools(); // nothing holds the pack
}
