#pragma once
// Form helpers. Until the form layer exists, the focus steps below have no control to act
// on and do nothing; the form layer gives them their behaviour.
namespace rtl { class TComponent; }

// Makes the active control commit what the user typed (nothing yet: no forms).
void ValiderControleActif(bool AvecParents);

// Gives the focus to `Controle` when it can take it (nothing yet: no forms).
void DonnerFocusControle(rtl::TComponent *Controle);
