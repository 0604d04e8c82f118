#pragma once
// Form helpers. Until the form layer exists, the focus steps below have no control to act
// on and do nothing; the form layer gives them their behaviour.
namespace rtl { class TComponent; }

// Makes the active control commit what the user typed (nothing yet: no forms).
void ValiderControleActif(bool AvecParents);

// Gives the focus to `Controle` when it can take it (nothing yet: no forms).
void DonnerFocusControle(rtl::TComponent *Controle);

// Busy-cursor levels (main thread only). The first level shows the hourglass when
// AvecCurseur; closing the last one brings the normal cursor back when AvecCurseur.
// Levels are closed as often as they were opened: the balance is not checked.
void DebuterSablier(bool AvecCurseur = true);
void TerminerSablier(bool AvecCurseur = true);
// No busy-cursor level is open.
bool SablierInactif();

// Disabled-windows levels (main thread only): the first level disables every enabled
// top-level window (with a busy-cursor level when AvecCurseur); closing the last one
// enables again exactly the windows it disabled. Nothing to disable without a GUI.
void DesactiverFenetres(bool AvecCurseur = true);
void ReactiverFenetres(bool AvecCurseur = true);
