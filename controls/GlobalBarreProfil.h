#pragma once
// The thin banner at the top of a form that names the settings profile the application
// runs under, or says that its parameter file is redirected, with an information button
// whose tooltip gives the file concerned.
#include "platform/vcl/Controls.h"

#include <QString>

// The active settings profile, as the application describes it.
struct StructInfosConfiguration {
    QString Titre;                       // the profile's name
    QString FichierParametrage;          // the file named in the tooltip
    QString RepertoireParametrage;       // named instead when the file is empty
    bool RedirectionParametrage = false; // the parameter file is redirected
    bool AfficherBandeau = false;        // a banner is wanted
};

// Adds the banner "BarreProfil" (a top-aligned panel holding "BoutonInfo" and
// "LabelInfo") to the first form among the control's parents and returns its height for
// the caller to grow by; 0, adding nothing, without a profile, without AfficherBandeau or
// without such a form.
int AjouterBarreProfil(vcl::TControl *Controle, const StructInfosConfiguration *Profil);
