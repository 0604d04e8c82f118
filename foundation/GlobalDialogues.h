#pragma once
// Every message that the library shows goes through AfficherMessage, captioned with the
// application's title, and through the process's UI services (silent in VERYSILENT,
// scripted in tests). Also the folder and file pickers and the application-wide exception
// handler. Called from a worker thread, a box or picker is shown by the main thread while
// the worker waits for the answer.
#include "platform/rtl/Component.h"

#include <QString>
#include <exception>

// The box with the system's flags; returns the button code (IDYES 6, IDNO 7, IDCANCEL 2, IDOK 1).
int AfficherMessage(const QString &Texte, const QString &Titre, unsigned Options);

void AfficherErreur(const QString &Texte);
// Captioned with the title, " [", Detail and "]".
void AfficherErreurDetail(const QString &Texte, const QString &Detail);
void AfficherAvertissement(const QString &Texte);
void AfficherAvertissementTitre(const QString &Titre, const QString &Texte);
// Gives the focus to the control when it can take it, then the warning.
void AvertirSurControle(rtl::TComponent *Controle, const QString &Texte);
void AfficherInformation(const QString &Texte);
void AfficherInformationTitre(const QString &Titre, const QString &Texte);
// Yes and No, plus Cancel with AvecAnnuler; ValiderAvant first commits the active control.
int PoserQuestion(const QString &Texte, bool ValiderAvant = false, bool AvecAnnuler = false);
int PoserQuestionTitre(const QString &Titre, const QString &Texte, bool ValiderAvant = false, bool AvecAnnuler = false);

// Folder picker opened on Dossier; true with the chosen folder in Dossier when confirmed.
bool ChoisirRepertoire(QString &Dossier, const QString &Titre);
// Open dialog ("Ouvrir un fichier" when Titre is empty); Filtre is "Caption|mask|...".
bool ChoisirFichier(const QString &DossierInitial, QString &Fichier, const QString &ExtensionDefaut,
                    const QString &Filtre, const QString &Titre);

// The application-wide exception handler: shows the exception's message, or the message of
// its innermost cause when that one is not empty, in an error box captioned
// "<title> [Exception]". Installed on the application object by InstallerGestionnaireExceptions.
class TPersoExceptionCatcher : public rtl::TComponent {
public:
    using rtl::TComponent::TComponent;
    void GererException(const std::exception &E);
    // The text the handler shows for E.
    static QString TexteException(const std::exception &E);
};

// Creates the catcher, owned by the application, as the application's exception event.
// Idempotent.
void InstallerGestionnaireExceptions();
