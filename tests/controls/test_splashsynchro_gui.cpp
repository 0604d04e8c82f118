/*
 * Exercises ExecuterAvecSplash, which runs a procedure on a worker thread under a modal splash and
 * returns once the splash has gone. Because that call blocks the test, anything to be done
 * meanwhile is armed beforehand with WhenShown, whose timer fires inside the modal loop. A Gate
 * holds the worker until the test has looked at the window. The layout tests leave the worker out
 * and drive TFicheSplashSynchro directly through Lancer and Arreter.
 */
#include "controls/SplashSynchro.h"
#include "platform/rtl/Exceptions.h"
#include "tests/controls/controls_support.h"
#include "tests/web/debug_trace.h"

#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

using namespace vcl;
using namespace controlstest;

namespace {

// A gate a worker waits at until the test opens it; shared, so that it outlives whichever
// side ends first.
struct Gate {
    void Open()
    {
        std::lock_guard lock(mutex);
        // Set under the mutex, so a waiter that has just read false cannot go to sleep after the
        // notification and miss it.
        open = true;
        cv.notify_all();
    }
    void Wait()
    {
        std::unique_lock lock(mutex);
        // The predicate lets a late waiter through at once when the gate is already open, and
        // sends a spurious wake-up back to sleep.
        cv.wait(lock, [this] { return open; });
    }
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;
};

// Gives the first visible splash in the screen's form list, or null; the tests use the null to
// check that the splash has closed.
TFicheSplashSynchro *ShownSplash()
{
    for (int i = 0; i < Screen().FormCount(); ++i)
        if (auto *f = dynamic_cast<TFicheSplashSynchro *>(Screen().Forms(i)); f && f->Visible())
            return f;
    return nullptr;
}

// Runs `step` on the splash once it shows and has started its worker (from the modal loop).
void WhenShown(std::function<void(TFicheSplashSynchro *)> step)
{
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, step] {
        if (TFicheSplashSynchro *f = ShownSplash(); f && f->ThreadLance()) {
            // Stopped before the step runs: a step may spin the event loop itself, as the cancel
            // test does with qWaitFor, and the timer would then start it a second time.
            // deleteLater is used because this code runs inside the timer's own signal.
            poll->stop();
            poll->deleteLater();
            step(f);
        }
    });
    poll->start();
}

class SplashTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterControlsClasses(); }
    void TearDown() override
    {
        // Waits for the workers first, so no procedure is still running while the forms are torn
        // down.
        AttendreTachesSplash();
        // The layout test installs a provider that lives on its own stack, so the pointer is
        // withdrawn before the forms are reset.
        Screen().SetDpiProvider(nullptr);
        ResetForms();
        QCoreApplication::processEvents();
    }
};

TEST_F(SplashTest, TheProcedureRunsInAWorkerUnderTheModalSplashWhichClosesWhenItEnds)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto gate = std::make_shared<Gate>();
    QString seenCaption;
    bool seenModal = false, seenAnimating = false;
    WhenShown([&, gate](TFicheSplashSynchro *f) {
        seenCaption = f->Caption();
        seenModal = f->FormState().testFlag(fsModal);
        // The frame count matters as well: a picture with a single frame would stand still even
        // with Animate on.
        seenAnimating = f->ImageSplashRecuperation->Animate() && f->ImageSplashRecuperation->FrameCount() > 1;
        gate->Open();
    });
    const auto mainThread = std::this_thread::get_id();
    std::thread::id ranOn;
    ExecuterAvecSplash(
        [done, gate, &ranOn] {
            ranOn = std::this_thread::get_id();
            // Keeps the procedure from ending, and the splash from closing, before the timer has
            // found the window and read it.
            gate->Wait();
            *done = true;
        },
        SplashRecuperation, Serveur, false);
    EXPECT_TRUE(*done);
    EXPECT_TRUE(ranOn != mainThread);
    EXPECT_EQ(seenCaption, QStringLiteral("Récupération en cours ..."));
    EXPECT_TRUE(seenModal);
    EXPECT_TRUE(seenAnimating);
    EXPECT_EQ(ShownSplash(), nullptr);
    // The call may return a little before the worker is struck off the count, so zero is awaited
    // for up to five seconds.
    QTRY_COMPARE_WITH_TIMEOUT(TachesSplashEnCours(), 0, 5000);

    // one that returns at once closes the splash right after it showed
    bool ran = false;
    ExecuterAvecSplash([&ran] { ran = true; }, SplashEnvoi, PDF, false);
    EXPECT_TRUE(ran);
    EXPECT_EQ(ShownSplash(), nullptr);
}

TEST_F(SplashTest, ARaisedObjectIsTracedAndGoesNoFurther)
{
    ScopedDebugTrace trace(QStringLiteral("ZELSplash"));
    auto succes = std::make_shared<std::atomic<bool>>(false);
    EXPECT_NO_THROW(ExecuterAvecSplash(
        [succes] {
            // The line after the throw is never reached, so the flag staying false shows that the
            // exception did leave the procedure.
            throw rtl::Exception(QStringLiteral("Échec de la lecture des dossiers"));
            *succes = true;
        },
        SplashRecuperation, Serveur, false));
    EXPECT_FALSE(*succes);
    // An int carries no text, so it is traced as "Erreur inconnue"; the std::runtime_error below
    // is traced with its own message. With the first exception that makes three headers in the
    // trace.
    EXPECT_NO_THROW(ExecuterAvecSplash([] { throw 42; }, SplashGeneration, Serveur, false));
    EXPECT_NO_THROW(ExecuterAvecSplash([] { throw std::runtime_error("disque plein"); }, SplashWeb, Serveur, false));
    const QString text = ScopedDebugTrace::AllTraces();
    EXPECT_EQ(text.count(QStringLiteral("======= TSPLASHTHREAD =======")), 3) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("TSplashThread : Échec de la lecture des dossiers"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("TSplashThread : Erreur inconnue")));
    EXPECT_TRUE(text.contains(QStringLiteral("TSplashThread : disque plein")));
}

TEST_F(SplashTest, CancelReturnsAtOnceWhileTheProcedureGoesOnWithWhatItOwns)
{
    struct State {
        Gate gate;
        std::atomic<bool> started{false};
        std::atomic<bool> finished{false};
        std::vector<int> written;
    };
    auto state = std::make_shared<State>();
    // A weak pointer does not keep the state alive, so it tells when the last owner has let go.
    std::weak_ptr<State> watch = state;
    int height = 0, bottom = 0, left = 0;
    WhenShown([&](TFicheSplashSynchro *f) {
        height = f->ClientHeight();
        bottom = f->BtnAnnulationProcess->Top() + f->BtnAnnulationProcess->Height();
        left = f->BtnAnnulationProcess->Left();
        EXPECT_TRUE(f->BtnAnnulationProcess->Visible());
        // a cancel before the worker began would leave nothing running to wait for
        EXPECT_TRUE(QTest::qWaitFor([&] { return state->started.load(); }, 5000));
        f->BtnAnnulationProcess->Click();
    });
    ExecuterAvecSplash(
        [state] {
            state->started = true;
            state->gate.Wait();
            for (int i = 0; i < 1000; ++i)
                state->written.push_back(i);
            state->finished = true;
        },
        SplashRecuperation, Serveur, true);
    EXPECT_EQ(height, bottom + 8);
    // A width of 100 centred in 150 leaves 25 on each side, so the button starts at 130 + 25 =
    // 155.
    EXPECT_EQ(left, 130 + (150 - 100) / 2);
    EXPECT_EQ(ShownSplash(), nullptr);
    // the caller goes on while the procedure still runs; its state is its own
    EXPECT_EQ(TachesSplashEnCours(), 1);
    EXPECT_FALSE(state->finished);
    state->gate.Open();
    // The test drops its reference while the worker's lambda still holds one, so the state must
    // not have expired yet. It goes only when the finished task releases the lambda.
    state.reset();
    EXPECT_FALSE(watch.expired());
    // the program's end waits for it
    AttendreTachesSplash();
    EXPECT_EQ(TachesSplashEnCours(), 0);
    EXPECT_TRUE(watch.expired());
}

TEST_F(SplashTest, LayoutFollowsTheModeTheDestinationAndTheCancelButton)
{
    struct Row {
        TModeSplashSynchro mode;
        const char *caption;
    };
    const Row rows[] = {{SplashWeb, "Synchronisation ..."},
                        {SplashGeneration, "Génération en cours ..."},
                        {SplashRecuperation, "Récupération en cours ..."},
                        {SplashEnvoi, "Envoi en cours ..."}};
    for (const Row &r : rows) {
        auto *f = new TFicheSplashSynchro(&rtl::Application());
        // A new form is made for each mode, so the pictures shown by one mode cannot hide a fault
        // in the next.
        f->Lancer(r.mode, Serveur, true);
        EXPECT_EQ(f->Caption(), QString::fromUtf8(r.caption));
        EXPECT_EQ(f->ImageSplashWeb->Visible(), r.mode == SplashWeb);
        EXPECT_EQ(f->FondSplashCompose->Visible(), r.mode != SplashWeb);
        EXPECT_EQ(f->ImageSplashGeneration->Visible(), r.mode == SplashGeneration);
        EXPECT_EQ(f->ImageSplashRecuperation->Visible(), r.mode == SplashRecuperation);
        EXPECT_EQ(f->ImageSplashEnvoi->Visible(), r.mode == SplashEnvoi);
        EXPECT_TRUE(f->ImageAnimee()->Animate());
        EXPECT_GT(f->ImageAnimee()->FrameCount(), 1);
        EXPECT_EQ(f->ClientWidth(), r.mode == SplashWeb ? 300 : 410);
        // without the cancel button the window ends with the composed area
        EXPECT_EQ(f->ClientHeight(), f->FondSplashCompose->Top() + f->FondSplashCompose->Height());
        EXPECT_FALSE(f->ImageSplash1->Picture()->Empty());
        delete f;
    }

    // the destination picture: the red PDF one; past the last item, the first one
    auto pictureOf = [](TTypeImageDest type) {
        auto *f = new TFicheSplashSynchro(&rtl::Application());
        f->Lancer(SplashRecuperation, type, true);
        // QImage shares its pixels by reference count, so this copy stays valid after the form and
        // its picture are deleted.
        QImage img = f->ImageSplash2->Picture()->Graphic()->Image();
        delete f;
        return img;
    };
    const QImage serveur = pictureOf(Serveur), pdf = pictureOf(PDF);
    ASSERT_FALSE(pdf.isNull());
    int red = 0;
    for (int y = 0; y < pdf.height(); ++y)
        for (int x = 0; x < pdf.width(); ++x) {
            const QColor c = QColor::fromRgba(pdf.pixel(x, y));
            // Counts opaque, clearly red pixels; they must make up more than a tenth of the
            // picture.
            if (c.alpha() > 200 && c.red() > 180 && c.green() < 90 && c.blue() < 90)
                ++red;
        }
    EXPECT_GT(red, pdf.width() * pdf.height() / 10);
    // 7 lies past the last destination and falls back to the picture of Serveur.
    EXPECT_EQ(pictureOf(TTypeImageDest(7)), serveur);
    EXPECT_NE(serveur, pdf);

    // with the cancel button: 8 pixels of the active DPI under it
    zeltest::FixedDpi dpi(144);
    Screen().SetDpiProvider(&dpi);
    auto *f = new TFicheSplashSynchro(&rtl::Application());
    // The button is made visible before Lancer, which takes it into account when it sets the
    // height.
    f->BtnAnnulationProcess->SetVisible(true);
    f->Lancer(SplashRecuperation, Serveur, true);
    // 8 pixels at 96 DPI become 8 * 144 / 96 = 12 at 144 DPI.
    EXPECT_EQ(f->ClientHeight(), f->BtnAnnulationProcess->Top() + f->BtnAnnulationProcess->Height() + 12);
    delete f;
}

TEST_F(SplashTest, LancerCanShowTheWindowAloneAndArreterTakesItAway)
{
    auto *f = new TFicheSplashSynchro(&rtl::Application());
    f->Lancer(SplashGeneration, Orvane, false);
    EXPECT_TRUE(f->Visible());
    EXPECT_EQ(ShownSplash(), f);
    f->Arreter();
    EXPECT_FALSE(f->Visible());
    QTRY_COMPARE_WITH_TIMEOUT(ShownSplash(), static_cast<TFicheSplashSynchro *>(nullptr), 2000);
}

} // namespace

namespace {

TEST_F(SplashTest, TheSplashAsTheWindowShowsIt)
{
    auto *f = new TFicheSplashSynchro(&rtl::Application());
    f->BtnAnnulationProcess->SetVisible(true);
    f->Lancer(SplashRecuperation, PDF, true);
    const QImage shown = ShownImage(f);
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.width(), 410);
    EXPECT_EQ(shown.height(), f->ClientHeight());
    // white under the pictures, the logo at the left, the red PDF picture at the right
    EXPECT_TRUE(Near(shown.pixel(5, 100), qRgb(255, 255, 255), 2));
    // The captured image covers the whole form, so a point inside the logo is first converted to
    // the form's coordinates.
    const TPoint logo = f->ImageSplash1->ClientToParent({12, 25}, f);
    EXPECT_FALSE(Near(shown.pixel(logo.X, logo.Y), qRgb(255, 255, 255), 40));
    int red = 0;
    const TPoint dest = f->ImageSplash2->ClientToParent({0, 0}, f);
    for (int y = dest.Y; y < dest.Y + f->ImageSplash2->Height(); ++y)
        for (int x = dest.X; x < dest.X + f->ImageSplash2->Width(); ++x)
            if (qRed(shown.pixel(x, y)) > 180 && qGreen(shown.pixel(x, y)) < 90)
                ++red;
    EXPECT_GT(red, 200);
    delete f;
}

} // namespace
