#pragma once
// A procedure run in a worker thread under a modal splash window with an animated
// picture, the running application's logo, a destination picture and an optional cancel
// button. The caller learns the outcome from what its procedure stores: no result and no
// exception come back.
//
// The procedure is copied into the thread, which owns it: after a cancel it goes on
// running on what it captured while the caller carries on, so it captures by value (or
// through shared pointers), never the caller's stack. The program waits for such
// procedures before it ends (AttendreTachesSplash).
#include "controls/Didar.ZELButton.h"
#include "controls/Didar.ZELPopupTitleBar.h"
#include "controls/Outils.h"
#include "platform/rtl/Thread.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"

#include <functional>
#include <memory>

enum TModeSplashSynchro : std::uint8_t { SplashWeb, SplashGeneration, SplashRecuperation, SplashEnvoi };
enum TTypeImageDest : std::uint8_t { Serveur, PDF, Orvane };

using TProc = std::function<void()>;

// Runs its procedure once. An exception it raises, of whatever kind, is written to the
// debug trace from the main thread ("======= TSPLASHTHREAD =======", then the message) and
// goes no further.
class TSplashThread : public rtl::TThread {
public:
    explicit TSplashThread(TProc proc);
    ~TSplashThread() override;

protected:
    void Execute() override;

private:
    TProc FProc;
};

class TFicheSplashSynchro : public vcl::TForm {
public:
    explicit TFicheSplashSynchro(rtl::TComponent *owner = nullptr);
    ~TFicheSplashSynchro() override;

    vcl::TImage *ImageSplashWeb = nullptr;
    TFond *FondSplashCompose = nullptr;
    vcl::TImage *ImageSplash1 = nullptr;
    vcl::TImage *ImageSplashEnvoi = nullptr;
    vcl::TImage *ImageSplashGeneration = nullptr;
    vcl::TImage *ImageSplashRecuperation = nullptr;
    vcl::TImage *ImageSplash2 = nullptr;
    vcl::TSvgImageList *SvgImageDest = nullptr;
    TZELButton *BtnAnnulationProcess = nullptr;
    TZELPopupTitleBar *PopupTitleBar = nullptr;

    // Lays the window out for the mode and destination; shows it at once unless
    // initSeulement.
    void Lancer(TModeSplashSynchro mode, TTypeImageDest typeImageDest, bool initSeulement);
    // Hides and frees a window that Lancer showed.
    void Arreter();
    // The worker this window watches: it starts on FormShow and closes the window when it
    // ends.
    void Surveiller(rtl::TThread *thread);
    // The animated picture of the mode Lancer chose.
    vcl::TImage *ImageAnimee() const { return FImageAnimee; }
    // Whether FormShow started the watched worker (it then frees itself).
    bool ThreadLance() const { return FVeille != nullptr; }

    void FormCreate();
    void FormShow();
    void BtnAnnulationProcessClick();

private:
    struct TVeille;
    void ThreadTermine(rtl::TThread *thread);
    rtl::TThread *FThread = nullptr;
    std::function<void(rtl::TThread *)> FThreadTerminateEvent;
    std::shared_ptr<TVeille> FVeille;
    vcl::TImage *FImageAnimee = nullptr;
};

// Main thread only. Returns when the procedure has ended, or at once after a cancel.
void ExecuterAvecSplash(TProc AProc, TModeSplashSynchro Mode, TTypeImageDest TypeImageDest, bool AfficherAnnulation);

// Waits until every procedure left running by a cancel has ended (the program calls it
// before it ends; installed to run when the application object goes). Main thread.
void AttendreTachesSplash();
// How many splash procedures run now.
int TachesSplashEnCours();

// The running application's logo into the picture of `image`: the SVG resource
// "LogoApplication<index>_SVG" of the catalogue index, else the suite's "LogoApplication_SVG".
void ChargerImageApplication(vcl::TImage *image, int index);

void RegisterSplashSynchroClasses();
