#pragma once
// What the settings file needs of the process-wide connector list: the descriptor of a
// connector GUID. The list installs its look-up when it loads; until then no connector
// has a descriptor.
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

struct TDescripteurConnecteurFichier {
    QString Libelle;
    bool Actif = false;
};

using TRechercheConnecteur = std::function<std::optional<TDescripteurConnecteurFichier>(const QUuid &Guid)>;

// Installs Recherche (empty: none) and returns the former one.
TRechercheConnecteur DefinirRechercheConnecteur(TRechercheConnecteur Recherche);
// The descriptor of that GUID in the list, nothing when the list has none.
std::optional<TDescripteurConnecteurFichier> RechercherConnecteur(const QUuid &Guid);
