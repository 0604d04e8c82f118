#include "connectors/GlobalListeConnecteurs.h"

namespace {
TRechercheConnecteur &Recherche()
{
    static TRechercheConnecteur recherche;
    return recherche;
}
} // namespace

TRechercheConnecteur DefinirRechercheConnecteur(TRechercheConnecteur Nouvelle)
{
    TRechercheConnecteur ancienne = std::move(Recherche());
    Recherche() = std::move(Nouvelle);
    return ancienne;
}

std::optional<TDescripteurConnecteurFichier> RechercherConnecteur(const QUuid &Guid)
{
    const TRechercheConnecteur recherche = Recherche();
    return recherche ? recherche(Guid) : std::nullopt;
}
