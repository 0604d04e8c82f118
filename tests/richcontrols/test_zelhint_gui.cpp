// Rich-content hints through the layer's hint manager: measured from their content, kept
// on the monitor's work area, painted on clInfoBk, and plain text hints without data.
#include "richcontrols/Didar.ZELHint.h"

#include "platform/vcl/Colors.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WidgetBackend.h"
#include "richcontrols/Didar.Utils.h"
#include "tests/richcontrols/richcontrols_support.h"
#include "tests/support/window_system.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

// Answers CM_HINTSHOW with its rich hint when it has one, as the library's controls do.
class HintHost : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // Dispatch hands out the address of this record, not a copy, and the tests check that the
    // window's Content() is the very object held here.
    THintWindowData data;
    // When false, the host keeps its content but answers without data, so the window has only the
    // text given to SetHint.
    bool rich = true;
    int asked = 0;

protected:
    void Dispatch(TMessage &m) override
    {
        if (m.Msg == CM_HINTSHOW) {
            ++asked;
            // LParam carries a pointer to the THintInfo, so the answer is given by filling it in
            // place. Window class and data are set together or both left as they came.
            auto *info = reinterpret_cast<THintInfo *>(m.LParam);
            if (rich && data.Content) {
                info->HintWindowClass = &TZELHintWindow::Make;
                info->HintData = &data;
            }
            // A zero result lets the hint show, as in the VCL. It is returned for plain hints too,
            // and the base class does not see the message.
            m.Result = 0;
            return;
        }
        TCustomControl::Dispatch(m);
    }
};

void Pump()
{
    // The second pass can pick up events that handlers posted during the first.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

QImage Shot(TWinControl *window)
{
    // In RGB32 pixel() reports full alpha, so its values compare directly with those of
    // QColor::rgb().
    return FrameWidgetOf(window)->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

class ZELHintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application object owns the form and the form owns the host, so no test has to
        // delete the form.
        form = new TForm(&rtl::Application());
        form->SetBorderStyle(bsNone);
        form->SetPosition(poDesigned);
        form->SetBounds(40, 40, 300, 200);
        host = new HintHost(form);
        host->SetBounds(10, 10, 120, 60);
        host->SetParent(form);
        host->SetHint(QStringLiteral("Aide en texte"));
        host->SetShowHint(true);
        form->Show();
        // A fatal failure in SetUp makes googletest skip the test body, so the tests can count on
        // an exposed form.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FrameWidgetOf(form)->windowHandle()));
    }
    // The DPI reset undoes the 144 DPI set by one test, which would otherwise change the margins
    // expected by the next ones.
    void TearDown() override
    {
        ResetForms();
        ResetDpiMetrics();
        Pump();
    }
    // Goes through the host on each call, so it follows the form when a test moves it. From
    // SetUp's bounds it is 40 + 10 + 20, that is (70, 70).
    TPoint Inside() const { return host->ClientToScreen({20, 20}); }
    // Null when there is no hint window and also when the window is of another class, so a
    // non-null result checks both.
    TZELHintWindow *Shown() const { return dynamic_cast<TZELHintWindow *>(HintManager().HintWindow()); }

    TForm *form = nullptr;
    HintHost *host = nullptr;
};

} // namespace

TEST_F(ZELHintTest, ARichHintIsSizedFromItsContentPaintedAndHidden)
{
    host->data.Reset(nullptr).Bold().Text(QStringLiteral("Total")).Font().Text(QStringLiteral(" : 1 250,00 €"));
    HintManager().ActivateHint(Inside());
    ASSERT_TRUE(HintManager().HintActive());
    TZELHintWindow *w = Shown();
    ASSERT_NE(w, nullptr) << "the class named for this hint";
    EXPECT_EQ(w->Content(), host->data.Content.get());
    const TRichContent &c = *host->data.Content;
    // Guards the two size checks below, which a body left unmeasured at zero width could also
    // satisfy.
    ASSERT_GT(c.BodyWidth(), 40);
    // The margins add 8 pixels in all to each dimension at 96 DPI: a body 100 wide gives a window
    // 108 wide.
    EXPECT_EQ(w->Width(), c.BodyWidth() + 8);
    EXPECT_EQ(w->Height(), c.BodyHeight() + 8);
    // Below the cursor, as the manager places hints.
    EXPECT_EQ(w->Left(), Inside().X);
    EXPECT_GE(w->Top(), Inside().Y);

    Pump();
    const QImage img = Shot(w);
    richtest::SaveForViewing(img, QStringLiteral("zelhint-rich"));
    const QRgb back = ToQColor(clInfoBk).rgb();
    // Both sampled points lie in the margins, where no text reaches. A frame would show in the
    // last pixel.
    EXPECT_EQ(img.pixel(1, 1), back) << "the whole window on clInfoBk, no frame";
    EXPECT_EQ(img.pixel(img.width() - 1, img.height() - 1), back);
    EXPECT_GT(richtest::Count(img, richtest::Dark), 20) << "the text is painted";

    // A longer content gives a wider hint.
    const int narrow = w->Width();
    // Cancelled before Reset, because the open window still refers to the content that Reset
    // replaces.
    HintManager().CancelHint();
    EXPECT_FALSE(HintManager().HintActive());
    host->data.Reset(nullptr).Text(QStringLiteral("Total général de l'exercice : 1 250,00 €"));
    HintManager().ActivateHint(Inside());
    ASSERT_NE(Shown(), nullptr);
    EXPECT_GT(Shown()->Width(), narrow);
    HintManager().CancelHint();
    EXPECT_EQ(HintManager().HintWindow(), nullptr);
    EXPECT_NE(host->data.Content, nullptr) << "the content stays with its control";
}

TEST_F(ZELHintTest, MarginsFollowTheLibrarysDpi)
{
    // 144 against 96 is a factor of 1.5, so the total margin of 8 pixels becomes 12.
    UpdateDpiMetrics(144, 96, true);
    host->data.Reset(nullptr).Text(QStringLiteral("Écart"));
    HintManager().ActivateHint(Inside());
    ASSERT_NE(Shown(), nullptr);
    // BodyWidth is read after the hint was measured at the new DPI, so only the margin is tested
    // here, not the scaling of the text.
    EXPECT_EQ(Shown()->Width(), host->data.Content->BodyWidth() + 12);
    EXPECT_EQ(Shown()->Height(), host->data.Content->BodyHeight() + 12);
}

TEST_F(ZELHintTest, HintsStayInsideTheMonitorsWorkArea)
{
    // Read before the form moves, while the host is still where SetUp put it. The corner used
    // below belongs to this same area.
    const TRect area = Screen().MonitorFromPoint(Inside())->WorkareaRect();
    struct Case {
        const char *name;
        QString text;
    };
    const Case cases[] = {
        {"one word", QStringLiteral("Solde")},
        // Wider than the screen: measured against its width, its left edge on the area's.
        {"wider than the screen", QString(QStringLiteral("débit crédit ")).repeated(200)},
    };
    // The form in the bottom-right corner: the hint would go off both edges.
    form->SetBounds(area.Right - 150, area.Bottom - 80, 150, 80);
    // The host fills the form, so its point (140, 70) lies 10 pixels from the right and bottom
    // edges of the work area, too close for either hint to fit without being moved.
    host->SetBounds(0, 0, 150, 80);
    Pump();
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        host->data.Reset(nullptr).Text(k.text);
        HintManager().ActivateHint(host->ClientToScreen({140, 70}));
        TZELHintWindow *w = Shown();
        ASSERT_NE(w, nullptr);
        // The limit on the screen's width applies to the body. The margins come on top, so the
        // window may be up to 8 pixels wider than the screen.
        EXPECT_LE(w->Width(), Screen().Width() + 8);
        const TRect r = w->BoundsRect();
        EXPECT_GE(r.Left, area.Left);
        EXPECT_GE(r.Top, area.Top);
        // A hint wider than the area may pass its right edge, but only with its left edge on the
        // area's. With an area from 0 to 1920 and a hint 1928 wide, Right may be 1928 and Left
        // must then be 0.
        EXPECT_LE(r.Right, std::max(area.Right, area.Left + r.Width()));
        EXPECT_LE(r.Bottom, area.Bottom);
        if (r.Width() <= area.Width()) {
            EXPECT_EQ(r.Right, area.Right) << "moved left just enough";
        }
        HintManager().CancelHint();
    }
}

TEST_F(ZELHintTest, WithoutHintDataTheWindowIsAPlainTextHint)
{
    // The manager makes this window class for every hint here, rich or not.
    HintManager().HintWindowClass = &TZELHintWindow::Make;
    host->rich = false;
    HintManager().ActivateHint(Inside());
    TZELHintWindow *w = Shown();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Content(), nullptr);
    EXPECT_EQ(w->Caption(), "Aide en texte");
    EXPECT_GE(w->Width(), 40);
    EXPECT_GE(w->Height(), 20);
    // A window of the base class gives the reference width for the same text and limit. A text of
    // 75 pixels must give 75, one of 25 must give the minimum of 40.
    THintWindow plain;
    const TRect text = plain.CalcHintRect(Screen().Width(), QStringLiteral("Aide en texte"), nullptr);
    EXPECT_EQ(w->Width(), std::max(text.Width(), 40)) << "the text is not cut to 40 pixels";
    Pump();
    const QImage img = Shot(w);
    richtest::SaveForViewing(img, QStringLiteral("zelhint-plain"));
    // The outermost pixel tells the two ways of painting apart: here it belongs to the frame, in a
    // rich hint to the background.
    EXPECT_NE(img.pixel(0, 0), ToQColor(clInfoBk).rgb()) << "the plain hint's frame";
    EXPECT_GT(richtest::Count(img, richtest::Dark), 20);

    // An empty text still gets the minimum box.
    TZELHintWindow alone;
    EXPECT_EQ(alone.CalcHintRect(500, QString(), nullptr), Rect(0, 0, 40, 20));

    // The same window, having shown a rich hint, forgets its content for a text hint.
    host->data.Reset(nullptr).Text(QStringLiteral("Riche"));
    // CalcHintRect does more than measure: it also sets the content the window refers to. A later
    // call with null data therefore has to clear it.
    alone.CalcHintRect(500, QString(), &host->data);
    EXPECT_EQ(alone.Content(), host->data.Content.get());
    alone.CalcHintRect(500, QStringLiteral("Texte"), nullptr);
    EXPECT_EQ(alone.Content(), nullptr);
}

TEST_F(ZELHintTest, AControlDestroyedUnderItsHintTakesTheHintAlong)
{
    host->data.Reset(nullptr).Text(QStringLiteral("Disparaît"));
    HintManager().ActivateHint(Inside());
    ASSERT_TRUE(HintManager().HintActive());
    delete host; // its content goes; the window must not paint it afterwards
    // Inside() goes through host, so it must not be called from here on.
    host = nullptr;
    EXPECT_FALSE(HintManager().HintActive());
    // Runs any repaint still queued for the hint, so that painting from the destroyed content
    // would surface within this test.
    Pump();
}

TEST_F(ZELHintTest, EachHintResetsTheRecord)
{
    THintWindowData data;
    EXPECT_EQ(data.Content, nullptr);
    EXPECT_EQ(data.Images, nullptr);
    TSVGIconImageCollection images;
    TRichContent &first = data.Reset(&images);
    first.Text(QStringLiteral("un"));
    EXPECT_EQ(data.Images, &images);
    // Both fields are replaced: the text added through first is gone, and passing null drops the
    // collection given before.
    TRichContent &second = data.Reset(nullptr);
    EXPECT_EQ(second.AtomCount(), 0) << "a new, empty content";
    EXPECT_EQ(data.Images, nullptr);
}

TEST_F(ZELHintTest, OnTheScreenTheHintShowsAboveItsFormWithoutTakingTheActivation)
{
    ZEL_NEEDS_WINDOW_SYSTEM();
    form->SetColor(clBtnFace);
    host->data.Reset(nullptr).Glyph(QChar(0xE73D)).Bold().Text(QStringLiteral(" Écriture validée")).Font().BR().Text(
        QStringLiteral("Journal VE, pièce 1024"));
    HintManager().ActivateHint(Inside());
    TZELHintWindow *w = Shown();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FrameWidgetOf(w)->windowHandle()));
    // An exposed window is not yet sure to be visible on the screen, so the test leaves it time
    // before the grab.
    zeltest::Settle();
    QTest::qWait(200);
    // Grabs the whole screen rather than the widget, so the picture shows what the stacking order
    // leaves visible. A hint hidden under its form would fail the checks below.
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const TRect r = w->BoundsRect();
    richtest::SaveForViewing(screen.copy(form->Left(), form->Top(), r.Right - form->Left() + 10, r.Bottom - form->Top() + 10),
                             QStringLiteral("zelhint-screen"));
    EXPECT_EQ(screen.pixel(r.Right - 2, r.Bottom - 2), ToQColor(clInfoBk).rgb());
    EXPECT_GT(richtest::Count(screen, richtest::Dark, QRect(r.Left, r.Top, r.Width(), r.Height())), 40);
    EXPECT_EQ(Screen().ActiveForm(), form);
}
