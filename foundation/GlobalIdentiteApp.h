#pragma once
// The application name worked out from the program file's name and the catalogue, and the
// start-up switches. Computed once at start-up, before the main block can set a title (a
// static initialiser calls InitialiserInfosApplication); read-only afterwards. The name
// names the debug-trace files and the application's INI in its data folder; it is not the
// declared `IdentiteApplication().NomApplication`.
#include <QString>

// The application's title in the catalogue's spelling when a catalogue row's internal name
// matches it (without regard to case); computed on each call.
QString RecupererTitreApplication();
// The name cached at start-up, never recomputed.
QString RecupererNomApplication();

QString DateFichierExe();          // the program file's date, short date format; empty when missing
bool ParamAdmin();                 // -ADMIN or /ADMIN
bool ParamPerso();                 // -PERSO or /PERSO
bool ParamComparaisonRefCalcul();  // -COMPARAISONREFCALCUL or /COMPARAISONREFCALCUL
bool ParamPreprod();               // -PREPROD or /PREPROD

// Caches the name, then the program file's date, then the four switches. Runs at start-up;
// calling it again recomputes everything from the application object (tests).
void InitialiserInfosApplication();
// Clears the cached texts.
void FinaliserInfosApplication();
