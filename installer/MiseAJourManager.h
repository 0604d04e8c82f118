#pragma once
// The installer's update manager: its products are the products selected for installation,
// its settings come from the command line, and each refresh drives the installer's own
// progress and end of installation. One per process at a time, reached through
// GetMAJManager. Main thread only.
#include "installer/GlobalMiseAJourManager.h"

class TMAJManager : public TGlobalMAJManager {
public:
    ~TMAJManager() override;

    // Empties the products, then one per installable selected product in install order;
    // the common files get their configuration in the installation's "Commun" folder.
    // Raises for a ClasseID that is not a GUID text.
    void ChargerProduits() override;
    // The command line's channel and access code; deploys as soon as the download is
    // ready, shows no toast, asks no password.
    void ChargerParametres() override;
    void ActualiserAffichage() override;
    void ApresRecherche() override;

protected:
    // A self-update replaces this program and reports nothing back: without a window to
    // close, the silent installer journals the hand-over and ends.
    void FermerFichePrincipale() override;
    friend class TGlobalMAJManager;
    TMAJManager();
};

// The singleton, created on first use (which loads products and settings, then takes the
// command line's offline folder).
TMAJManager *GetMAJManager();
// Frees the singleton, if any; the next GetMAJManager creates a new one.
void LibererMAJManager();
// The singleton when it exists, else null; never creates one.
TMAJManager *MAJManagerExistant();
