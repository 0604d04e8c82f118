/*
 * Fills the connector layer's factories and hooks by calling one installer after another, on the
 * calling thread. No result comes back, so an installer that cannot do its work has to report it
 * by its own means.
 */
#include "connectors/InstallationConnecteurs.h"

#include "connectors/DMConnexionPLugCOALA.h"
#include "connectors/DMConnexionPLugCegidOd.h"
#include "connectors/DMConnexionPLugPGI.h"
#include "connectors/DMConnexionPLugQuadraOd.h"
#include "connectors/DMConnexionPlugFULLL.h"
#include "connectors/DMConnexionPlugMyUnisoft.h"
#include "connectors/DMConnexionPlugPennylane.h"
#include "connectors/DMConnexionPlugQuadra.h"
#include "connectors/DMConnexionPlugdOdede.h"
#include "connectors/FicheParametrageConnecteur.h"
#include "connectors/GeneralACD.h"
#include "connectors/SelectionListeExclusion.h"

void InstallerConnecteurs()
{
    // This call only registers two dialog functions; the form is created later, when one of them
    // is called.
    InstallerSelectionListeExclusion();
    InstallerFichesParametrageConnecteurs();
    InstallerConnecteurQuadratus();
    InstallerConnecteurPGI();
    InstallerVerificationACD();
    InstallerConnecteurCOALA();
    InstallerConnecteurFULLL();
    InstallerConnecteurPennylane();
    InstallerConnecteurQuadraOd();
    InstallerConnecteurCegidOd();
    InstallerConnecteurMyUnisoft();
    InstallerConnecteurdOdede();
}
