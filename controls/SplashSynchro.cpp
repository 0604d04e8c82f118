/*
 * Runs a procedure on a worker thread while a modal window shows an animation and, on request, a
 * cancel button. ExecuterAvecSplash creates the thread suspended and prepares the window; FormShow
 * starts the thread, whose termination handler closes the window. A cancel only detaches the two:
 * the procedure goes on and the thread frees itself at its end. Window and handler share a small
 * record whose pointer is cleared once the window must no longer be reached, and a count of living
 * threads lets the program wait for them at its end.
 */
#include "controls/SplashSynchro.h"

#include "controls/GlobalStyle.h"
#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalFenetres.h"
#include "foundation/GlobalTraces.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MainThread.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Resources.h"

#include <QCoreApplication>
#include <atomic>
#include <exception>

using namespace vcl;

namespace {

// Splash threads alive: counted from their creation to their destruction, so that the
// program can wait for the ones a cancel left running.
std::atomic<int> gTaches{0};

// Qt runs the post routine when the application object is destroyed. Without such an object
// nothing is recorded as installed, so a later call tries again.
void InstallerAttenteFinale()
{
    static bool installee = false;
    if (installee || !QCoreApplication::instance())
        return;
    installee = true;
    qAddPostRoutine(AttendreTachesSplash);
}

QString MessageDe(std::exception_ptr erreur)
{
    try {
        std::rethrow_exception(erreur);
    } catch (const rtl::Exception &e) {
        return e.Message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erreur inconnue");
    }
}

} // namespace

// --- the worker

TSplashThread::TSplashThread(TProc proc) : TThread(true), FProc(std::move(proc))
{
    ++gTaches;
}

TSplashThread::~TSplashThread()
{
    // Execute uses FProc, so the thread must have ended before this object's members go.
    TerminateAndWait();
    // what the procedure captured goes before the count says it has ended
    FProc = nullptr;
    // The count falls before the wake-up, so that a waiter testing it again sees the new value.
    --gTaches;
    rtl::WakeWaiters();
}

void TSplashThread::Execute()
{
    NameThreadForDebugging(QStringLiteral("TSplashThread"));
    // The component model's apartment of the original platform has no counterpart here.
    try {
        if (FProc)
            FProc();
    } catch (...) {
        // Every raised object stops here: it is traced and goes no further.
        const QString message = MessageDe(std::current_exception());
        // The trace is written on the main thread. The caller of ExecuterAvecSplash learns nothing
        // of the failure: the thread ends normally and the window closes as after a success.
        Synchronize([message] { EcrireLogSection(QStringLiteral("TSplashThread"), message); });
    }
}

int TachesSplashEnCours() { return gTaches.load(); }

void AttendreTachesSplash()
{
    // There is no time limit: a cancelled procedure that needs another minute holds the wait for
    // that minute.
    rtl::WaitUntil([] { return gTaches.load() == 0; });
}

// --- the window

// What the termination handler still watches; a cancel or the window's end stops it.
struct TFicheSplashSynchro::TVeille {
    TFicheSplashSynchro *Fiche = nullptr;
};

TFicheSplashSynchro::TFicheSplashSynchro(rtl::TComponent *owner) : TForm(owner)
{
    // The classes must be registered before ReadFormResource, which creates the controls by class
    // name.
    RegisterControlsClasses();
    RegisterSplashSynchroClasses();
    TMethodTable methods;
    methods.Add<TNotifyEvent>(QStringLiteral("FormCreate"), [this](TControl *) { FormCreate(); });
    methods.Add<TNotifyEvent>(QStringLiteral("FormShow"), [this](TControl *) { FormShow(); });
    methods.Add<TNotifyEvent>(QStringLiteral("BtnAnnulationProcessClick"),
                              [this](TControl *) { BtnAnnulationProcessClick(); });
    ReadFormResource(this, QStringLiteral("SplashSynchro"), methods);
    ImageSplashWeb = FormComponent<TImage>(this, QStringLiteral("ImageSplashWeb"));
    FondSplashCompose = FormComponent<TFond>(this, QStringLiteral("FondSplashCompose"));
    ImageSplash1 = FormComponent<TImage>(this, QStringLiteral("ImageSplash1"));
    ImageSplashEnvoi = FormComponent<TImage>(this, QStringLiteral("ImageSplashEnvoi"));
    ImageSplashGeneration = FormComponent<TImage>(this, QStringLiteral("ImageSplashGeneration"));
    ImageSplashRecuperation = FormComponent<TImage>(this, QStringLiteral("ImageSplashRecuperation"));
    ImageSplash2 = FormComponent<TImage>(this, QStringLiteral("ImageSplash2"));
    SvgImageDest = FormComponent<TSvgImageList>(this, QStringLiteral("SvgImageDest"));
    BtnAnnulationProcess = FormComponent<TZELButton>(this, QStringLiteral("BtnAnnulationProcess"));
    PopupTitleBar = FormComponent<TZELPopupTitleBar>(this, QStringLiteral("PopupTitleBar"));
    // the collection's items name their documents; the documents are resources
    for (int i = 0; i < SvgImageDest->Count(); ++i) {
        TSvgImageItem *item = SvgImageDest->Item(i);
        if (item->Svg().isEmpty() && ResourceExists(item->Name()))
            item->SetSvg(QString::fromUtf8(LoadResource(item->Name())));
    }
    DoCreate();
}

TFicheSplashSynchro::~TFicheSplashSynchro()
{
    // a worker still running finds nobody to tell
    if (FVeille)
        FVeille->Fiche = nullptr;
}

void TFicheSplashSynchro::FormCreate()
{
    FThread = nullptr;
    FThreadTerminateEvent = nullptr;
}

// To be called after construction, since FormCreate clears FThread, and before the window shows,
// since FormShow starts the thread.
void TFicheSplashSynchro::Surveiller(rtl::TThread *thread) { FThread = thread; }

void TFicheSplashSynchro::FormShow()
{
    if (!FThread || FThread->Started())
        return;
    // The thread's own handler is set aside here and called by ThreadTermine. The replacement is
    // in place before Start, so even a procedure that ends at once closes the window.
    FThreadTerminateEvent = FThread->OnTerminate;
    FVeille = std::make_shared<TVeille>();
    FVeille->Fiche = this;
    FThread->OnTerminate = [veille = FVeille](rtl::TThread *thread) {
        if (veille->Fiche)
            veille->Fiche->ThreadTermine(thread);
    };
    FThread->Start();
}

void TFicheSplashSynchro::ThreadTermine(rtl::TThread *thread)
{
    // Everything is forgotten before the kept handler runs, so a cancel coming from inside it
    // finds no thread to touch.
    const auto kept = std::exchange(FThreadTerminateEvent, nullptr);
    FThread = nullptr;
    FVeille->Fiche = nullptr;
    if (kept)
        kept(thread);
    Close();
}

void TFicheSplashSynchro::BtnAnnulationProcessClick()
{
    if (FThread) {
        // The procedure is not interrupted: it goes on with what it owns, unwatched.
        FVeille->Fiche = nullptr;
        // After a cancel the thread's original handler is not called either.
        FThreadTerminateEvent = nullptr;
        FThread->Terminate();
        FThread = nullptr;
    }
    Close();
}

void ChargerImageApplication(TImage *image, int index)
{
    if (!image)
        return;
    const QString propre = QStringLiteral("LogoApplication%1_SVG").arg(index);
    // Index 3 looks for LogoApplication3_SVG, then for LogoApplication_SVG; with neither, the
    // picture stays as it was.
    const QString nom = ResourceExists(propre) ? propre : QStringLiteral("LogoApplication_SVG");
    if (!ResourceExists(nom))
        return;
    TSvgImageList logos;
    logos.Add(QString::fromUtf8(LoadResource(nom)), nom);
    ChargerImageSVG(image->Picture(), &logos, 0);
}

void TFicheSplashSynchro::Lancer(TModeSplashSynchro mode, TTypeImageDest typeImageDest, bool initSeulement)
{
    ImageSplashWeb->SetVisible(mode == SplashWeb);
    FondSplashCompose->SetVisible(mode != SplashWeb);
    ImageSplashGeneration->SetVisible(mode == SplashGeneration);
    ImageSplashRecuperation->SetVisible(mode == SplashRecuperation);
    ImageSplashEnvoi->SetVisible(mode == SplashEnvoi);
    if (mode == SplashWeb)
        SetClientWidth(ImageSplashWeb->Width());

    // A new mode needs its case here, because FImageAnimee is used right after the switch.
    switch (mode) {
    case SplashWeb:
        SetCaption(QStringLiteral("Synchronisation ..."));
        FImageAnimee = ImageSplashWeb;
        break;
    case SplashGeneration:
        SetCaption(QStringLiteral("Génération en cours ..."));
        FImageAnimee = ImageSplashGeneration;
        break;
    case SplashRecuperation:
        SetCaption(QStringLiteral("Récupération en cours ..."));
        FImageAnimee = ImageSplashRecuperation;
        break;
    case SplashEnvoi:
        SetCaption(QStringLiteral("Envoi en cours ..."));
        FImageAnimee = ImageSplashEnvoi;
        break;
    }
    FImageAnimee->SetAnimate(true);

    if (ImageSplash1->Picture()->Empty())
        ChargerImageApplication(ImageSplash1, RecupererIndiceApplicationCourante());
    // A type beyond the collection falls back to the first image: with 5 images, 7 gives 0.
    const int index = typeImageDest < SvgImageDest->Count() ? int(typeImageDest) : 0;
    ChargerImageSVG(ImageSplash2->Picture(), SvgImageDest, index);
    ImageSplash2->Invalidate();

    // Centres the button under the animation: left 100, width 200 and a button of 80 give 160.
    BtnAnnulationProcess->SetLeft(int(FImageAnimee->Left() + (FImageAnimee->Width() - BtnAnnulationProcess->Width()) / 2.0));
    // The height depends on the button's visibility, which must therefore be set before this call.
    // The margin follows the resolution: 8 at 96, 12 at 144.
    if (BtnAnnulationProcess->Visible())
        SetClientHeight(BtnAnnulationProcess->Top() + BtnAnnulationProcess->Height() + MulDiv(8, RecupererResolution(), 96));
    else
        SetClientHeight(FondSplashCompose->Top() + FondSplashCompose->Height());

    if (TCustomForm *active = RecupererFicheActive(); active && active != this)
        CentrerFiche(this, active);

    if (!initSeulement) {
        Show();
        Repaint();
    }
}

void TFicheSplashSynchro::Arreter()
{
    // Release frees the window, so this must not be used on the one ExecuterAvecSplash holds in a
    // unique_ptr.
    Hide();
    Release();
}

void ExecuterAvecSplash(TProc AProc, TModeSplashSynchro Mode, TTypeImageDest TypeImageDest, bool AfficherAnnulation)
{
    InstallerAttenteFinale();
    auto *thread = new TSplashThread(std::move(AProc));
    // Once started, the thread frees itself; the deletes below are only for one that never ran.
    thread->SetFreeOnTerminate(true);
    std::unique_ptr<TFicheSplashSynchro> fiche;
    try {
        fiche = std::make_unique<TFicheSplashSynchro>(&rtl::Application());
        fiche->BtnAnnulationProcess->SetVisible(AfficherAnnulation);
        fiche->Lancer(Mode, TypeImageDest, true);
        fiche->Surveiller(thread);
        fiche->BtnAnnulationProcess->SetVisible(AfficherAnnulation);
    } catch (...) {
        // a window that cannot be built leaves a thread that never started
        delete thread;
        throw;
    }
    try {
        fiche->ShowModal();
    } catch (...) {
        // ThreadLance has to stay true after a normal end or a cancel, when FThread is already
        // null, or the thread would be freed twice.
        if (!fiche->ThreadLance())
            delete thread;
        throw;
    }
    // a window closed before it showed never started the thread
    if (!fiche->ThreadLance())
        delete thread;
}

void RegisterSplashSynchroClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterClass<TFicheSplashSynchro>(QStringLiteral("TFicheSplashSynchro"));
}
