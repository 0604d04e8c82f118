#pragma once
// The check of the ACD Compta Expert link library ("acdliaisonzel.dll"): it must exist and
// carry version 1 (major 1, minor 0) in its version resource.
#include "connectors/GlobalLiaisonPlugs.h"

#include <QString>

// The folder of the link library, set by the calling application.
extern QString RepertoireDllACD;
// False after a check found a library of another version.
extern bool VersionDllACDValide;
// Emptied at start and at the end; not used otherwise.
extern ArrayStructLiaisonComptaDossier TabDossiersACD;

QString CheminDllACDParDefaut();
// An empty path checks the default one; the path checked goes to ParamsPlug.CheminDllPlugACD.
// A library of another version answers false, with a warning when AfficherMessage is set.
bool VerifierVersionDllACD(const QString &Chemin, bool AfficherMessage);

// Registers the check that the common layer runs when ACD becomes the active connector;
// idempotent. The calling application runs it at start-up.
void InstallerVerificationACD();
