#pragma once
// Parameter files of the suite (".lzel"): document files always written compressed, never
// copied before a save, opened and read by the document file's own operations.
#include "foundation/GlobalFichierZEL.h"

class TFichierInfosParams : public TFichierInfos {
public:
    explicit TFichierInfosParams(rtl::TComponent *AOwner = nullptr);

    // Creates Fichier empty (an existing file is emptied) and holds it with Mode. Unlike
    // the document file's, NomFichierEnCours is left as it was.
    void CreerFichier(const QString &Fichier, std::uint16_t Mode);
    void CreerFichier(const QString &Fichier) { CreerFichier(Fichier, ModeLectureEcriture); }
    // Creates Fichier when it does not exist (and NouveauDossier or no file is open); an
    // existing file is never re-created: false, and OuvrirFichier then merges into it.
    bool CreerFichierComplet(const QString &Fichier, bool NouveauDossier);
    // Closes the file; NomFichierEnCours keeps its value.
    void FermerFichier() override;
};
