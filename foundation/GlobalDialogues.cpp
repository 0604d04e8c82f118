/*
 * Shows the library's boxes, questions and pickers, and turns uncaught exceptions into error
 * boxes. The shorthand functions add a title and flags and end in AfficherMessage, which, like the
 * pickers, goes through surFilPrincipal to reach the UI services on the main thread. An exception
 * takes the same path: the application's event calls the catcher, which chooses a text and shows
 * it as an error. InstallerGestionnaireExceptions has to run once before that event is connected.
 */
#include "foundation/GlobalDialogues.h"

#include "foundation/GlobalFenetres.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MainThread.h"
#include "platform/rtl/UiServices.h"

#include <QDir>

namespace {

QString titreApplication() { return rtl::Application().Title(); }

QString messageDe(const std::exception &e)
{
    // rtl exceptions carry their text as a QString; for other types what() is read as UTF-8.
    if (auto *r = dynamic_cast<const rtl::Exception *>(&e))
        return r->Message();
    return QString::fromUtf8(e.what());
}

// The end of the chain of inner exceptions (std::throw_with_nested), or nothing when the
// exception has no inner one.
std::exception_ptr causeInterne(const std::exception &e)
{
    std::exception_ptr cause;
    const std::nested_exception *nested = dynamic_cast<const std::nested_exception *>(&e);
    // With A wrapping B wrapping C, cause becomes B, then C. C is no nested_exception, so the
    // catch-all swallows it and the break leaves C as the result.
    while (nested && nested->nested_ptr()) {
        cause = nested->nested_ptr();
        try {
            std::rethrow_exception(cause);
        } catch (const std::nested_exception &inner) {
            nested = &inner;
            continue;
        } catch (...) {
        }
        break;
    }
    return cause;
}

const QString kNomCatcher = QStringLiteral("PersoExceptionCatcher");

// A worker (the connectors' splash worker) waits while the main thread shows the dialog.
template <class F>
auto surFilPrincipal(F &&dialogue)
{
    // Lets calls nest: the inner AfficherMessage of PoserQuestionTitre finds itself on the main
    // thread and runs directly.
    if (rtl::IsMainThread())
        return dialogue();
    // The result type must be default-constructible. Capturing it by reference works because this
    // frame waits until the main thread has assigned it.
    decltype(dialogue()) resultat{};
    rtl::RunOnMainThreadAndWait([&] { resultat = dialogue(); });
    return resultat;
}

} // namespace

int AfficherMessage(const QString &Texte, const QString &Titre, unsigned Options)
{
    // Owner, disabled windows, top-most state and focus are the UI service's part.
    return surFilPrincipal([&] { return rtl::UiServices().MessageBox(Texte, Titre, Options); });
}

void AfficherErreur(const QString &Texte) { AfficherMessage(Texte, titreApplication(), rtl::MB_ICONERROR | rtl::MB_OK); }

void AfficherErreurDetail(const QString &Texte, const QString &Detail)
{
    AfficherMessage(Texte, titreApplication() + QStringLiteral(" [") + Detail + u']', rtl::MB_ICONERROR | rtl::MB_OK);
}

void AfficherAvertissement(const QString &Texte) { AfficherAvertissementTitre(titreApplication(), Texte); }

void AfficherAvertissementTitre(const QString &Titre, const QString &Texte)
{
    AfficherMessage(Texte, Titre, rtl::MB_ICONWARNING | rtl::MB_OK);
}

void AvertirSurControle(rtl::TComponent *Controle, const QString &Texte)
{
    // The focus moves before the box opens, so that the control is the active one when the box
    // appears.
    DonnerFocusControle(Controle);
    AfficherAvertissement(Texte);
}

void AfficherInformation(const QString &Texte) { AfficherInformationTitre(titreApplication(), Texte); }

void AfficherInformationTitre(const QString &Titre, const QString &Texte)
{
    AfficherMessage(Texte, Titre, rtl::MB_ICONINFORMATION | rtl::MB_OK);
}

int PoserQuestion(const QString &Texte, bool ValiderAvant, bool AvecAnnuler)
{
    return PoserQuestionTitre(titreApplication(), Texte, ValiderAvant, AvecAnnuler);
}

int PoserQuestionTitre(const QString &Titre, const QString &Texte, bool ValiderAvant, bool AvecAnnuler)
{
    return surFilPrincipal([&] {
        // The commit touches controls, so it shares the main-thread call with the question and
        // comes before it.
        if (ValiderAvant)
            ValiderControleActif(true);
        return AfficherMessage(Texte, Titre, rtl::MB_ICONQUESTION | (AvecAnnuler ? rtl::MB_YESNOCANCEL : rtl::MB_YESNO));
    });
}

bool ChoisirRepertoire(QString &Dossier, const QString &Titre)
{
    // The picker works on a copy, so a cancelled choice leaves Dossier unchanged.
    QString choisi = Dossier;
    if (!surFilPrincipal([&] { return rtl::UiServices().PickFolder(choisi, Titre); }))
        return false;
    Dossier = choisi;
    return true;
}

bool ChoisirFichier(const QString &DossierInitial, QString &Fichier, const QString &ExtensionDefaut,
                    const QString &Filtre, const QString &Titre)
{
    rtl::TOpenFileRequest demande;
    demande.Title = Titre.isEmpty() ? QStringLiteral("Ouvrir un fichier") : Titre;
    // An empty folder stays empty, because QDir would turn it into the current directory.
    demande.InitialDir = DossierInitial.isEmpty() ? QString() : QDir(DossierInitial).absolutePath();
    demande.FileName = Fichier;
    demande.DefaultExt = ExtensionDefaut;
    demande.Filter = Filtre;
    QString choisi = Fichier;
    if (!surFilPrincipal([&] { return rtl::UiServices().PickOpenFile(demande, choisi); }))
        return false;
    Fichier = choisi;
    return true;
}

QString TPersoExceptionCatcher::TexteException(const std::exception &E)
{
    QString texte = messageDe(E);
    if (std::exception_ptr cause = causeInterne(E)) {
        try {
            std::rethrow_exception(cause);
        } catch (const std::exception &interne) {
            // An empty inner message is ignored and the outer exception's text stays.
            const QString message = messageDe(interne);
            if (!message.isEmpty())
                texte = message;
        } catch (...) {
        }
    }
    return texte;
}

void TPersoExceptionCatcher::GererException(const std::exception &E)
{
    AfficherErreurDetail(TexteException(E), QStringLiteral("Exception"));
}

void InstallerGestionnaireExceptions()
{
    rtl::TApplication &application = rtl::Application();
    // The catcher is found again by its name, so a second call creates no other one; the cast of a
    // null result stays null.
    auto *catcher = dynamic_cast<TPersoExceptionCatcher *>(application.FindComponent(kNomCatcher));
    if (!catcher) {
        catcher = new TPersoExceptionCatcher(&application);
        catcher->SetName(kNomCatcher);
    }
    // The lambda keeps a bare pointer; the application owns both the catcher and this event.
    application.OnException = [catcher](const std::exception &E) { catcher->GererException(E); };
}
