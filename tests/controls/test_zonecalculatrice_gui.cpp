// The calculator popup worked through its modal seam: the result as the zone shows it for
// both roundings, a refused formula that keeps the last good result (also on validation),
// Enter, cancelling, the real modal loop, and F7 on an amount field opening it.
#include "controls/Outils.h"
#include "controls/ValeursControles.h"
#include "controls/VivuRivizo.Edit.h"
#include "controls/VivuRivizo.h"
#include "controls/ZoneCalculatrice.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Numbers.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WidgetBackend.h"
#include "tests/controls/controls_support.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/window_system.h"

#include <QMetaObject>
#include <QWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>

using namespace vcl;
using namespace controlstest;

namespace {

// Compared character for character with the recorded boxes, line break included.
const QString kWarning = QStringLiteral("La formule de calcul est incorrecte !\r\nMerci de vérifier votre saisie.");
// Thousand separator of the displayed result under the French settings. The formula field holds
// the amount without it.
const QChar kNbsp(0x00A0);

rtl::Currency Amount(double v) { return rtl::Currency::FromDouble(v); }

// Runs the calculator without a blocking loop: the replaced modal function shows the form, lets
// the test's script act on it and returns the ModalResult the script left. A test must set script
// before calling AfficherCalculatrice, because calling an empty std::function throws.
// RealModalLoop needs none, as it removes the replacement.
class CalculatriceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        formerModal = SetCalculatriceModale([this](TFicheZoneCalculatrice &f) {
            f.Show();
            Pump();
            // Read before the script runs, so it holds what the form computed by itself on being
            // shown.
            shownAtStart = f.Resultat->Caption();
            script(f);
            return f.ModalResult();
        });
    }
    void TearDown() override
    {
        SetCalculatriceModale(formerModal);
        ResetForms();
        zeltest::Settle();
    }
    // Only fills the field. The result follows from CalculerResultat, Enter or Valider, which a
    // script has to trigger itself.
    static void Formula(TFicheZoneCalculatrice &f, const char *text)
    {
        EcrireValeurControle(f.FormuleCalcul, QString::fromUtf8(text));
    }
    QStringList Warnings() const
    {
        QStringList texts;
        for (const auto &c : ui.Boxes())
            texts << c.text;
        return texts;
    }
    rtl::ScopedFormatSettings french{rtl::TFormatSettings::French()};
    // Declared before scopedUi, which refers to it; members are destroyed in reverse order, so the
    // recorder outlives its registration.
    zeltest::RecordingUiServices ui;
    rtl::ScopedUiServices scopedUi{ui};
    TCalculatriceModale formerModal;
    std::function<void(TFicheZoneCalculatrice &)> script;
    QString shownAtStart;
};

} // namespace

TEST_F(CalculatriceTest, ReadsItsFormAsStored)
{
    script = [](TFicheZoneCalculatrice &f) {
        EXPECT_EQ(f.Caption(), QStringLiteral("Calculatrice"));
        EXPECT_EQ(f.ClientWidth(), 240);
        EXPECT_EQ(f.ClientHeight(), 106);
        EXPECT_EQ(f.FormuleCalcul->BoundsRect(), Rect(4, 24, 235, 47));
        EXPECT_EQ(f.Resultat->Alignment(), taRightJustify);
        EXPECT_EQ(f.Resultat->Color(), TColor(12515809));
        EXPECT_TRUE(f.Annuler->Cancel());
        EXPECT_EQ(f.Annuler->ModalResult(), mrCancel);
        EXPECT_EQ(f.Valider->Caption(), QStringLiteral("Valider"));
        f.Annuler->Click();
    };
    rtl::Currency m;
    EXPECT_FALSE(AfficherCalculatrice(m, true, 0));
}

// The returned amount must equal the displayed one, not the exact quotient: 10/3 without rounding
// to units shows 3,33 and returns 3.33, although Currency could hold 3.3333.
TEST_F(CalculatriceTest, ValidatedResultIsWhatTheZoneShows)
{
    struct Case {
        const char *name;
        double start;
        bool arrondi;
        const char *formula; // null: validate at once
        QString shown;
        double returned;
    };
    const Case cases[] = {
        {"start rounded", 1234.56, true, nullptr, QStringLiteral("1") + kNbsp + QStringLiteral("235"), 1235},
        {"start exact", 1234.56, false, nullptr, QStringLiteral("1") + kNbsp + QStringLiteral("234,56"), 1234.56},
        {"third rounded", 0, true, "10/3", QStringLiteral("3"), 3},
        {"third two decimals", 0, false, "10/3", QStringLiteral("3,33"), 3.33},
        {"empty", 7, true, "", QStringLiteral("0"), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString shown;
        // The caption is copied out inside the script, while the form is certain to exist. The
        // captures by reference are sound because AfficherCalculatrice runs the script before it
        // returns.
        script = [&](TFicheZoneCalculatrice &f) {
            EXPECT_EQ(f.FormuleCalcul->Text(), rtl::CurrToStr(Amount(c.start))) << "no thousand separator";
            // Null leaves the starting amount in the field, whereas an empty string clears it and
            // evaluates to 0.
            if (c.formula)
                Formula(f, c.formula);
            f.Valider->Click();
            shown = f.Resultat->Caption();
        };
        rtl::Currency m = Amount(c.start);
        EXPECT_TRUE(AfficherCalculatrice(m, c.arrondi, 0));
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(m, Amount(c.returned));
    }
    EXPECT_TRUE(Warnings().isEmpty());
}

TEST_F(CalculatriceTest, RefusedFormulaKeepsTheLastGoodResultAndValidatingStillCloses)
{
    script = [&](TFicheZoneCalculatrice &f) {
        Formula(f, "2*21");
        QChar enter(u'\r');
        // The handler is called directly with a modifiable character; setting it to null is how it
        // swallows the key.
        f.FormuleCalcul->OnKeyPress(f.FormuleCalcul, enter);
        EXPECT_TRUE(enter.isNull()) << "Enter is swallowed";
        EXPECT_EQ(f.Resultat->Caption(), QStringLiteral("42"));
        EXPECT_EQ(f.ModalResult(), mrNone) << "Enter does not close";
        // This formula is refused, though (1+2)*4 without spaces is accepted in RealModalLoop. The
        // call returns 0 while the caption keeps 42, and 42 is what validation hands back.
        Formula(f, "1 + 2");
        EXPECT_EQ(f.CalculerResultat(), rtl::Currency());
        EXPECT_EQ(f.Resultat->Caption(), QStringLiteral("42"));
        EXPECT_EQ(Screen().ActiveControl(), f.FormuleCalcul) << "the warning is given on the field";
        f.Valider->Click();
    };
    rtl::Currency m = Amount(5);
    EXPECT_TRUE(AfficherCalculatrice(m, true, 0));
    EXPECT_EQ(m, Amount(42));
    EXPECT_EQ(shownAtStart, QStringLiteral("5")) << "evaluated on showing";
    // One warning comes from the explicit CalculerResultat, the other from Valider, which
    // evaluates the field again.
    EXPECT_EQ(Warnings(), QStringList({kWarning, kWarning}));
}

TEST_F(CalculatriceTest, CancelLeavesTheAmount)
{
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Annuler");
        script = [&](TFicheZoneCalculatrice &f) {
            Formula(f, "999");
            // Computing 999 first gives the form a good result, so the test shows that cancelling
            // discards it and does not merely lack one.
            f.CalculerResultat();
            if (escape) {
                f.FormuleCalcul->SetFocus();
                QTest::keyClick(FrameWidgetOf(&f)->windowHandle(), Qt::Key_Escape);
                Pump();
                if (f.ModalResult() == mrNone) // the field's own Escape first restores its text
                    QTest::keyClick(FrameWidgetOf(&f)->windowHandle(), Qt::Key_Escape);
                Pump();
            } else {
                f.Annuler->Click();
            }
        };
        rtl::Currency m = Amount(12.5);
        EXPECT_FALSE(AfficherCalculatrice(m, true, 0));
        EXPECT_EQ(m, Amount(12.5));
    }
}

TEST_F(CalculatriceTest, RealModalLoop)
{
    SetCalculatriceModale({});
    // Queued before the call below, which blocks until the form closes. The modal loop then
    // delivers this function, and clicking Valider ends the loop.
    QMetaObject::invokeMethod(
        qApp,
        [] {
            auto *f = dynamic_cast<TFicheZoneCalculatrice *>(Screen().ActiveForm());
            ASSERT_NE(f, nullptr);
            EcrireValeurControle(f->FormuleCalcul, QStringLiteral("(1+2)*4"));
            f->Valider->Click();
        },
        Qt::QueuedConnection);
    rtl::Currency m = Amount(1);
    EXPECT_TRUE(AfficherCalculatrice(m, false, 0));
    EXPECT_EQ(m, Amount(12));
}

TEST_F(CalculatriceTest, F7OnAnAmountFieldOpensIt)
{
    RegisterControlsClasses();
    auto *form = new TForm();
    form->SetBounds(0, 0, 300, 100);
    auto *edit = new TPersoEdit(form);
    edit->SetParent(form);
    edit->SetBounds(10, 10, 200, 24);
    edit->SetCharCase(ccValue);
    edit->SetAsCurrency(Amount(4));
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FrameWidgetOf(form)->windowHandle()));
    edit->SetFocus();
    // Starts false, so the check below also fails if F7 opened nothing and the script did not run.
    bool rounded = false;
    script = [&](TFicheZoneCalculatrice &f) {
        rounded = f.Arrondi();
        // The comma is the decimal separator under the French settings: 4 x 2.5 = 10.
        Formula(f, "4*2,5");
        f.Valider->Click();
    };
    WORD key = VK_F7;
    edit->Perform(WM_KEYDOWN, key);
    EXPECT_TRUE(rounded) << "the edit asks for rounding";
    EXPECT_EQ(edit->AsCurrency(), Amount(10));
    delete form;
}

TEST_F(CalculatriceTest, ShownOnTheWindowSystem)
{
    // Skipped before the calculator opens, so no script is needed on that path.
    if (!zeltest::OnWindowSystem())
        GTEST_SKIP() << "what the window shows needs the window system";
    script = [](TFicheZoneCalculatrice &f) {
        Formula(f, "1234,5*2");
        f.CalculerResultat();
        QWidget *frame = FrameWidgetOf(&f);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame->windowHandle()));
        zeltest::Settle();
        const QImage shown = frame->grab().toImage();
        EXPECT_EQ(shown.width(), f.ClientWidth());
        // Saving the picture is optional: without the environment variable the test checks just
        // the width.
        if (const QByteArray path = qgetenv("ZEL_CONTROLS_SCREENSHOT"); !path.isEmpty()) {
            EXPECT_TRUE(shown.save(QString::fromLocal8Bit(path)));
        }
        // Closes with a cancel, so the call returns false even though a result was computed.
        f.Annuler->Click();
    };
    rtl::Currency m = Amount(3);
    EXPECT_FALSE(AfficherCalculatrice(m, true, 0));
}
