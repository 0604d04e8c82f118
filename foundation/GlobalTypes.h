#pragma once
// The suite's application catalogue (27 rows, in the maker's fixed order), the install
// order, and the running application's declared identity. The catalogue is build data that
// the update server of the demo reads too: it is kept in this one table.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

struct TInfosApplication {
    QString Code;              // short code: look-ups, selection, product switches
    QString NomInterne;        // registry key and program file name
    QString Libelle;           // product name shown and written to the uninstall entry
    std::uint8_t Options[2];   // two flag bytes (not read by this program)
    QString LienMAJ;           // "URLUpdateInfo" of the uninstall entry
    QString LienAide;          // "HelpLink" of the uninstall entry
    QString LienSupport;       // third link (not read by this program)
    QString LienProduit;       // "URLInfoAbout"; opened by a click on the installer's logo
    QString GUIDProduit;       // identifier on the update server, registry form with braces
    QString ExtensionDossier;  // document extension without its dot
    int Entiers[2];            // two integers (not read by this program)
    std::uint8_t Drapeaux[4];  // four flag bytes (not read by this program)
    std::uint32_t Couleurs[2]; // two colours 0x00BBGGRR (not read by this program)
    QString Etiquette;         // short tag (not read by this program)
    QString LienFormation;     // fifth link (not read by this program)
};

inline constexpr int NombreApplications = 27;
inline constexpr int IndiceLanceurZEL = 14;
inline constexpr int IndiceZELSuite = 20;
inline constexpr int IndiceZELUpdater = 21;

// The catalogue, rows 0 to 26.
const std::array<TInfosApplication, NombreApplications> &ListeApplications();

// The 14 codes of the install order: "ZELS", "CZEL" (the common files, no catalogue row),
// then twelve product codes of the catalogue.
const std::array<QString, 14> &OrdreInstallation();

// Index of the row whose code equals `code` exactly; -1 when none.
int RecupererIndiceApplication(const QString &code);
// Same, without regard to case; 65535 when none.
std::uint16_t RecupererIndiceCodeApplication(const QString &code);

// The running application's declared identity, set by the main block before anything else.
struct TIdentiteApplication {
    QString CodeApplication;
    QString NomApplication;
};
TIdentiteApplication &IdentiteApplication();
