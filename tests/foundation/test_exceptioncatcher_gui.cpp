// The catcher must sit around Qt's own event dispatch, so this program builds the
// program's application object itself and has its own main (the shared test main, which
// makes a plain QApplication, is then not linked in).
#include "foundation/GlobalDialogues.h"

#include "platform/rtl/Application.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/QtUiServices.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/sandbox.h"

#include <QEvent>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class Lanceur : public QObject {
public:
    int recus = 0;
    bool event(QEvent *e) override
    {
        // Other event types leave before the counter, so recus counts user events alone.
        if (e->type() != QEvent::User)
            return QObject::event(e);
        ++recus;
        // The count rises before the throw, so it reaches 2 only if the second event arrives after
        // the first one failed.
        if (recus == 1)
            throw rtl::EConvertError("'abc' n'est pas une valeur entière correcte");
        return true;
    }
};

} // namespace

TEST(ExceptionCatcher, AnExceptionFromAnEventHandlerIsShownAndTheProgramGoesOn)
{
    zeltest::RecordingUiServices ui;
    rtl::ScopedUiServices scoped(ui);
    rtl::Application().SetTitle("ZEL Suite Install");
    InstallerGestionnaireExceptions();

    Lanceur lanceur;
    // The queue takes ownership of posted events, so they must be allocated with new. Both are
    // waiting before the loop below starts.
    QCoreApplication::postEvent(&lanceur, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&lanceur, new QEvent(QEvent::User));
    bool timerRan = false;
    QTimer::singleShot(0, [&] {
        timerRan = true;
        throw std::runtime_error("depuis un minuteur");
    });
    // The limit of 100 passes turns a lost event or timer into a failed expectation instead of an
    // endless wait.
    for (int i = 0; i < 100 && (lanceur.recus < 2 || !timerRan); ++i)
        QCoreApplication::processEvents();

    EXPECT_EQ(lanceur.recus, 2) << "the event after the failing one is still delivered";
    const auto boxes = ui.Boxes();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0].text, "'abc' n'est pas une valeur entière correcte");
    EXPECT_EQ(boxes[0].caption, "ZEL Suite Install [Exception]");
    EXPECT_EQ(boxes[0].flags, unsigned(rtl::MB_ICONERROR));
    EXPECT_EQ(boxes[1].text, "depuis un minuteur");
    rtl::Application().Reset();
}

int main(int argc, char **argv)
{
    // The environment is prepared first because Qt reads its environment variables while the
    // application object is being built.
    zeltest::SetUpQtEnvironment();
    zeltest::SetUpSandbox();
    vcl::TZelApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // The result is kept so that the sandbox can be removed before the program returns it.
    const int result = RUN_ALL_TESTS();
    zeltest::TearDownSandbox();
    return result;
}
