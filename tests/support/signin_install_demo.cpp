// The window asking for the embedded browser's installation, with the interface data
// module's look, saved as a screenshot to look at.
#include "controls/DMParametrageInterfaceZEL.h"
#include "controls/GDIPUtils.Bitmap.h"
#include "controls/Outils.h"
#include "platform/vcl/Forms.h"
#include "tests/support/demo_screenshot.h"
#include "tests/support/sandbox.h"
#include "web/GlobalWeb.OAuth.h"

#include <QTimer>

int main(int argc, char **argv)
{
    zeltest::SetUpQtEnvironment();
    QApplication app(argc, argv);
    InitialiserGDIPBitmap();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("signin_install_demo.png");
    RegisterControlsClasses();
    // Held by pointer so that it can be released before the bitmap support is shut down.
    auto module = std::make_unique<TDataModuleParametrageInterfaceZEL>();

    TWebAuthent auth;
    auth.LienFichePratique = QStringLiteral("https://aide.exemple.fr/fiches/navigateur-integre");
    bool saved = false;
    // Queued before the window opens, because the call below returns only once it is closed. The
    // timer fires in the event loop running meanwhile, while the captured locals are still alive.
    QTimer::singleShot(0, [&] {
        saved = zeltest::SaveShownWindow("signin_install_demo", out, 800, 350);
        // Closing the open forms is what lets that call return.
        for (int i = 0; i < vcl::Screen().FormCount(); ++i)
            vcl::Screen().Forms(i)->Close();
    });
    auth.AfficherInstallationEdge();
    module.reset();
    FinaliserGDIPBitmap();
    return saved ? 0 : 1;
}
