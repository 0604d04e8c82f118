#pragma once
// Document files of the suite: INI texts held in memory with typed values (TFichierApp),
// the file that owns one on disk with its checks and its save sequence (TFichierInfos), the
// thread class of descendants that read in the background, and the zlib stream routines.
//
// Text forms shared with the suite's other programs: numbers with "," as decimal separator
// whatever the locale, dates "DD/MM/YYYY" (and " HH:MM:SS"), scalar Booleans "1"/"0", list
// Booleans "-1"/empty item, Memo as the hexadecimal of the Windows-1252 bytes, Texte and
// Dessin as the hexadecimal of a zlib stream (level 1). Files are Windows-1252 without
// byte-order mark (files with a UTF-8 or UTF-16 mark read too), plain or one zlib stream.
#include "platform/rtl/Component.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Thread.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace rtl {
class TStrings;
}

// Raised by the stream routines for a stream that zlib refuses (damaged or cut short).
class EZCompressionError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EZCompressionError"); }
};
class EZDecompressionError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EZDecompressionError"); }
};

// Compresses the whole source, from its start, as one zlib stream written at the
// destination's position. Niveau: 0 none, 1 fastest (what the library always uses),
// 2 default, 3 best; anything else raises EArgumentOutOfRangeException.
void CompresserFlux(rtl::TStream &Source, rtl::TStream &Destination, int Niveau);
// Inflates the zlib stream that begins at the source's position and writes the result at
// the destination's position. The source is left just after the stream. Raises
// EZDecompressionError for data that is not a zlib stream or ends before the stream does;
// the destination may then hold part of the result. A stream that inflates beyond
// LimiteDecompression() bytes is refused the same way, with no more than that written.
void DecompresserFlux(rtl::TStream &Source, rtl::TStream &Destination);
// The bound of DecompresserFlux, process-wide: 1 GiB by default, far above any document.
std::int64_t LimiteDecompression();
void DefinirLimiteDecompression(std::int64_t Octets);

using ArraySmallInt = QList<std::int16_t>;
using ArrayCurrency = QList<rtl::Currency>;
using ArrayLongInt = QList<std::int32_t>;
using ArrayBoolean = QList<bool>;

// The document's content. Every family reads and writes in three shapes: with a section,
// with the current section (Section()), and indexed (key NomZone followed by Indice in
// decimal, NomZone alone for -1, on the current section).
//
// Scalar writers write only when ForcerEcritureValeur is set or the value differs from
// Defaut (texts exactly; rates, reals and dates also whenever one of the two is not a
// number); otherwise the key keeps what it held. EcrireTexte and EcrireGuid always write.
// Readers give Defaut for an absent key or a text that does not parse; they never raise,
// except LireTexte and LireDessin for a value that is not a zlib stream
// (EZDecompressionError, the value unchanged).
//
// Lists are one key whose items are joined by "," (an item holding "," or a double quote
// is quoted, its quotes doubled); zero elements become empty items, and a list of zeros
// writes nothing. Nb is the number of elements handled, -1 for the whole array; it is
// bounded by the array's length.
class TFichierApp : public rtl::TMemIniFile {
public:
    TFichierApp() = default;

    const QString &Section() const { return FSection; }
    void SetSection(const QString &Value) { FSection = Value; }
    bool ForcerEcritureValeur() const { return FForcerEcritureValeur; }
    void SetForcerEcritureValeur(bool Value) { FForcerEcritureValeur = Value; }

    // Sections and keys.
    void RazSection(const QString &SectionZone);
    bool VerifierSection(const QString &SectionZone);
    void LireSection(const QString &Section, rtl::TStrings &Liste);
    bool VerifierZone(const QString &NomZone);
    bool VerifierZone(const QString &SectionZone, const QString &NomZone);
    // "Extension" of section "Extension"; empty when absent.
    QString LireFichierExtension();

    // Chaine: the text as it is; a key present with an empty value reads as empty.
    void LireChaineSection(const QString &SectionZone, const QString &NomZone, QString &Value, const QString &Defaut);
    void LireChaine(const QString &NomZone, QString &Value, const QString &Defaut);
    void LireChaineTab(const QString &NomZone, int Indice, QString &Value, const QString &Defaut);
    void EcrireChaineSection(const QString &SectionZone, const QString &NomZone, const QString &Value,
                             const QString &Defaut);
    void EcrireChaine(const QString &NomZone, const QString &Value, const QString &Defaut);
    void EcrireChaineTab(const QString &NomZone, int Indice, const QString &Value, const QString &Defaut);

    // Guid: "{8-4-4-4-12}" in upper case; the null GUID when absent or not a GUID.
    void LireGuid(const QString &NomZone, QUuid &Value);
    void EcrireGuid(const QString &NomZone, const QUuid &Value);

    // Index: 16-bit, the low 16 bits of the integer read.
    void LireIndex(const QString &SectionZone, const QString &NomZone, std::int16_t &Value, std::int16_t Defaut);
    void LireIndex(const QString &NomZone, std::int16_t &Value, std::int16_t Defaut);
    void LireIndexTab(const QString &NomZone, int Indice, std::int16_t &Value, std::int16_t Defaut);
    void EcrireIndex(const QString &SectionZone, const QString &NomZone, std::int16_t Value, std::int16_t Defaut);
    void EcrireIndex(const QString &NomZone, std::int16_t Value, std::int16_t Defaut);
    void EcrireIndexTab(const QString &NomZone, int Indice, std::int16_t Value, std::int16_t Defaut);

    // Option: as Index, with a 32-bit default.
    void LireOption(const QString &SectionZone, const QString &NomZone, std::int16_t &Value, int Defaut);
    void LireOption(const QString &NomZone, std::int16_t &Value, int Defaut);
    void LireOptionTab(const QString &NomZone, int Indice, std::int16_t &Value, int Defaut);
    void EcrireOption(const QString &SectionZone, const QString &NomZone, std::int16_t Value, int Defaut);
    void EcrireOption(const QString &NomZone, std::int16_t Value, int Defaut);
    void EcrireOptionTab(const QString &NomZone, int Indice, std::int16_t Value, int Defaut);
    void LireOption(const QString &SectionZone, const QString &NomZone, std::span<std::int16_t> TabValue, int Nb);
    void LireOption(const QString &NomZone, std::span<std::int16_t> TabValue, int Nb);
    void LireOptionTab(const QString &NomZone, int Indice, std::span<std::int16_t> TabValue, int Nb);
    void EcrireOption(const QString &SectionZone, const QString &NomZone, std::span<const std::int16_t> TabValue,
                      int Nb);
    void EcrireOption(const QString &NomZone, std::span<const std::int16_t> TabValue, int Nb);
    void EcrireOptionTab(const QString &NomZone, int Indice, std::span<const std::int16_t> TabValue, int Nb);
    void LireOption(const QString &NomZone, ArraySmallInt &TabValue, int Nb, std::int16_t DefValue);

    // Montant: decimal-comma amount, at most four decimals.
    void LireMontant(const QString &SectionZone, const QString &NomZone, rtl::Currency &Value, rtl::Currency Defaut);
    void LireMontant(const QString &NomZone, rtl::Currency &Value, rtl::Currency Defaut);
    void LireMontantTab(const QString &NomZone, int Indice, rtl::Currency &Value, rtl::Currency Defaut);
    void EcrireMontant(const QString &SectionZone, const QString &NomZone, rtl::Currency Value, rtl::Currency Defaut);
    void EcrireMontant(const QString &NomZone, rtl::Currency Value, rtl::Currency Defaut);
    void EcrireMontantTab(const QString &NomZone, int Indice, rtl::Currency Value, rtl::Currency Defaut);
    void LireMontant(const QString &SectionZone, const QString &NomZone, std::span<rtl::Currency> TabValue, int Nb);
    void LireMontant(const QString &NomZone, std::span<rtl::Currency> TabValue, int Nb);
    void EcrireMontant(const QString &SectionZone, const QString &NomZone, std::span<const rtl::Currency> TabValue,
                       int Nb);
    void EcrireMontant(const QString &NomZone, std::span<const rtl::Currency> TabValue, int Nb);
    // AutoSize: the array takes as many elements as the value has items.
    void LireMontant(const QString &SectionZone, const QString &NomZone, ArrayCurrency &TabValue, int Nb,
                     rtl::Currency DefValue, bool AutoSize);
    void LireMontant(const QString &NomZone, ArrayCurrency &TabValue, int Nb, rtl::Currency DefValue, bool AutoSize);

    // Taux: decimal-comma real, 15 significant digits.
    void LireTaux(const QString &SectionZone, const QString &NomZone, double &Value, double Defaut);
    void LireTaux(const QString &NomZone, double &Value, double Defaut);
    void LireTauxTab(const QString &NomZone, int Indice, double &Value, double Defaut);
    void EcrireTaux(const QString &SectionZone, const QString &NomZone, double Value, double Defaut);
    void EcrireTaux(const QString &NomZone, double Value, double Defaut);
    void EcrireTauxTab(const QString &NomZone, int Indice, double Value, double Defaut);
    void LireTaux(const QString &SectionZone, const QString &NomZone, std::span<double> TabValue, int Nb);
    void LireTaux(const QString &NomZone, std::span<double> TabValue, int Nb);
    void EcrireTaux(const QString &SectionZone, const QString &NomZone, std::span<const double> TabValue, int Nb);
    void EcrireTaux(const QString &NomZone, std::span<const double> TabValue, int Nb);

    // Nombre: a 32-bit integer, or a real in the form of Taux.
    void LireNombre(const QString &SectionZone, const QString &NomZone, std::int32_t &Value, std::int32_t Defaut);
    void LireNombre(const QString &NomZone, std::int32_t &Value, std::int32_t Defaut);
    void LireNombreTab(const QString &NomZone, int Indice, std::int32_t &Value, std::int32_t Defaut);
    void EcrireNombre(const QString &SectionZone, const QString &NomZone, std::int32_t Value, std::int32_t Defaut);
    void EcrireNombre(const QString &NomZone, std::int32_t Value, std::int32_t Defaut);
    void EcrireNombreTab(const QString &NomZone, int Indice, std::int32_t Value, std::int32_t Defaut);
    void EcrireNombre(const QString &SectionZone, const QString &NomZone, std::span<const std::int32_t> TabValue,
                      int Nb);
    void EcrireNombre(const QString &NomZone, std::span<const std::int32_t> TabValue, int Nb);
    // Untouched when the key is absent or empty; otherwise Nb elements (-1: one per item).
    void LireTabNombre(const QString &SectionZone, const QString &NomZone, ArrayLongInt &TabValue, int Nb);
    void LireNombre(const QString &SectionZone, const QString &NomZone, double &Value, double Defaut);
    void LireNombre(const QString &NomZone, double &Value, double Defaut);
    void LireNombreTab(const QString &NomZone, int Indice, double &Value, double Defaut);
    void EcrireNombre(const QString &SectionZone, const QString &NomZone, double Value, double Defaut);
    void EcrireNombre(const QString &NomZone, double Value, double Defaut);
    void EcrireNombreTab(const QString &NomZone, int Indice, double Value, double Defaut);
    void LireNombre(const QString &SectionZone, const QString &NomZone, std::span<double> TabValue, int Nb);
    void LireNombre(const QString &NomZone, std::span<double> TabValue, int Nb);
    void EcrireNombre(const QString &SectionZone, const QString &NomZone, std::span<const double> TabValue, int Nb);
    void EcrireNombre(const QString &NomZone, std::span<const double> TabValue, int Nb);

    // Temps: a 32-bit integer.
    void LireTemps(const QString &SectionZone, const QString &NomZone, std::int32_t &Value, std::int32_t Defaut);
    void LireTemps(const QString &NomZone, std::int32_t &Value, std::int32_t Defaut);
    void LireTempsTab(const QString &NomZone, int Indice, std::int32_t &Value, std::int32_t Defaut);
    void EcrireTemps(const QString &SectionZone, const QString &NomZone, std::int32_t Value, std::int32_t Defaut);
    void EcrireTemps(const QString &NomZone, std::int32_t Value, std::int32_t Defaut);
    void EcrireTempsTab(const QString &NomZone, int Indice, std::int32_t Value, std::int32_t Defaut);
    void LireTemps(const QString &SectionZone, const QString &NomZone, std::span<std::int32_t> TabValue, int Nb);
    void LireTemps(const QString &NomZone, std::span<std::int32_t> TabValue, int Nb);
    void LireTempsTab(const QString &NomZone, int Indice, std::span<std::int32_t> TabValue, int Nb);
    void EcrireTemps(const QString &SectionZone, const QString &NomZone, std::span<const std::int32_t> TabValue,
                     int Nb);
    void EcrireTemps(const QString &NomZone, std::span<const std::int32_t> TabValue, int Nb);
    void EcrireTempsTab(const QString &NomZone, int Indice, std::span<const std::int32_t> TabValue, int Nb);

    // Coche and Etat: Booleans, "1"/"0" (any non-zero integer reads as true).
    void LireCoche(const QString &SectionZone, const QString &NomZone, bool &Value, bool Defaut);
    void LireCoche(const QString &NomZone, bool &Value, bool Defaut);
    void LireCocheTab(const QString &NomZone, int Indice, bool &Value, bool Defaut);
    void EcrireCoche(const QString &SectionZone, const QString &NomZone, bool Value, bool Defaut);
    void EcrireCoche(const QString &NomZone, bool Value, bool Defaut);
    void EcrireCocheTab(const QString &NomZone, int Indice, bool Value, bool Defaut);
    void LireCoche(const QString &SectionZone, const QString &NomZone, std::span<bool> TabValue, int Nb);
    void LireCoche(const QString &NomZone, std::span<bool> TabValue, int Nb);
    void LireCocheTab(const QString &NomZone, int Indice, std::span<bool> TabValue, int Nb);
    void EcrireCoche(const QString &SectionZone, const QString &NomZone, std::span<const bool> TabValue, int Nb);
    void EcrireCoche(const QString &NomZone, std::span<const bool> TabValue, int Nb);
    void EcrireCocheTab(const QString &NomZone, int Indice, std::span<const bool> TabValue, int Nb);
    void LireCoche(const QString &SectionZone, const QString &NomZone, ArrayBoolean &TabValue, int Nb, bool DefValue);
    void LireCoche(const QString &NomZone, ArrayBoolean &TabValue, int Nb, bool DefValue);
    void LireEtat(const QString &SectionZone, const QString &NomZone, bool &Value, bool Defaut);
    void LireEtat(const QString &NomZone, bool &Value, bool Defaut);
    void LireEtatTab(const QString &NomZone, int Indice, bool &Value, bool Defaut);
    void EcrireEtat(const QString &SectionZone, const QString &NomZone, bool Value, bool Defaut);
    void EcrireEtat(const QString &NomZone, bool Value, bool Defaut);
    void EcrireEtatTab(const QString &NomZone, int Indice, bool Value, bool Defaut);
    void LireEtat(const QString &SectionZone, const QString &NomZone, std::span<bool> TabValue, int Nb);
    void LireEtat(const QString &NomZone, std::span<bool> TabValue, int Nb);
    void EcrireEtat(const QString &SectionZone, const QString &NomZone, std::span<const bool> TabValue, int Nb);
    void EcrireEtat(const QString &NomZone, std::span<const bool> TabValue, int Nb);
    // A bool array would otherwise turn into the scalar writers' true through its pointer.
    template <std::size_t N>
    void EcrireCoche(const QString &SectionZone, const QString &NomZone, const bool (&TabValue)[N], int Nb)
    {
        EcrireCoche(SectionZone, NomZone, std::span<const bool>(TabValue), Nb);
    }
    template <std::size_t N>
    void EcrireCoche(const QString &NomZone, const bool (&TabValue)[N], int Nb)
    {
        EcrireCoche(NomZone, std::span<const bool>(TabValue), Nb);
    }
    template <std::size_t N>
    void EcrireCocheTab(const QString &NomZone, int Indice, const bool (&TabValue)[N], int Nb)
    {
        EcrireCocheTab(NomZone, Indice, std::span<const bool>(TabValue), Nb);
    }
    template <std::size_t N>
    void EcrireEtat(const QString &SectionZone, const QString &NomZone, const bool (&TabValue)[N], int Nb)
    {
        EcrireEtat(SectionZone, NomZone, std::span<const bool>(TabValue), Nb);
    }
    template <std::size_t N>
    void EcrireEtat(const QString &NomZone, const bool (&TabValue)[N], int Nb)
    {
        EcrireEtat(NomZone, std::span<const bool>(TabValue), Nb);
    }

    // Date "DD/MM/YYYY" and DateTime "DD/MM/YYYY HH:MM:SS", read with the locale's format
    // first, then with that fixed form.
    void LireDate(const QString &SectionZone, const QString &NomZone, rtl::TDateTime &Value, rtl::TDateTime Defaut);
    void LireDate(const QString &NomZone, rtl::TDateTime &Value, rtl::TDateTime Defaut);
    void LireDateTab(const QString &NomZone, int Indice, rtl::TDateTime &Value, rtl::TDateTime Defaut);
    void EcrireDate(const QString &SectionZone, const QString &NomZone, rtl::TDateTime Value, rtl::TDateTime Defaut);
    void EcrireDate(const QString &NomZone, rtl::TDateTime Value, rtl::TDateTime Defaut);
    void EcrireDateTab(const QString &NomZone, int Indice, rtl::TDateTime Value, rtl::TDateTime Defaut);
    void LireDateTime(const QString &SectionZone, const QString &NomZone, rtl::TDateTime &Value,
                      rtl::TDateTime Defaut);
    void LireDateTime(const QString &NomZone, rtl::TDateTime &Value, rtl::TDateTime Defaut);
    void EcrireDateTime(const QString &SectionZone, const QString &NomZone, rtl::TDateTime Value,
                        rtl::TDateTime Defaut);
    void EcrireDateTime(const QString &NomZone, rtl::TDateTime Value, rtl::TDateTime Defaut);

    // Couleur: a colour 0x00BBGGRR, negative for system colours, in decimal.
    void LireCouleur(const QString &SectionZone, const QString &NomZone, std::int32_t &Value, std::int32_t Defaut);
    void LireCouleur(const QString &NomZone, std::int32_t &Value, std::int32_t Defaut);
    void LireCouleurTab(const QString &NomZone, int Indice, std::int32_t &Value, std::int32_t Defaut);
    void EcrireCouleur(const QString &SectionZone, const QString &NomZone, std::int32_t Value, std::int32_t Defaut);
    void EcrireCouleur(const QString &NomZone, std::int32_t Value, std::int32_t Defaut);
    void EcrireCouleurTab(const QString &NomZone, int Indice, std::int32_t Value, std::int32_t Defaut);

    // Memo: multi-line text as the hexadecimal of its Windows-1252 bytes (characters the
    // code page lacks become "?"); an absent or empty value reads as Defaut.
    void LireMemoSection(const QString &SectionZone, const QString &NomZone, QString &Memo, const QString &Defaut);
    void LireMemo(const QString &NomZone, QString &Memo, const QString &Defaut);
    void LireMemoTab(const QString &NomZone, int Indice, QString &Memo, const QString &Defaut);
    void EcrireMemoSection(const QString &SectionZone, const QString &NomZone, const QString &Memo,
                           const QString &Defaut);
    void EcrireMemo(const QString &NomZone, const QString &Memo, const QString &Defaut);
    void EcrireMemoTab(const QString &NomZone, int Indice, const QString &Memo, const QString &Defaut);
    void LireMemoSection(const QString &SectionZone, const QString &NomZone, std::span<QString> TabValue, int Nb);
    void LireMemo(const QString &NomZone, std::span<QString> TabValue, int Nb);
    void EcrireMemoSection(const QString &SectionZone, const QString &NomZone, std::span<const QString> TabValue,
                           int Nb);
    void EcrireMemo(const QString &NomZone, std::span<const QString> TabValue, int Nb);

    // Texte: long text, Windows-1252 compressed, in hexadecimal; always written (the empty
    // text as an empty value); an absent or empty value reads as Defaut.
    void LireTexteSection(const QString &SectionZone, const QString &NomZone, QString &Value, const QString &Defaut);
    void LireTexte(const QString &NomZone, QString &Value, const QString &Defaut);
    void LireTexteTab(const QString &NomZone, int Indice, QString &Value, const QString &Defaut);
    void EcrireTexteSection(const QString &SectionZone, const QString &NomZone, const QString &Value,
                            const QString &Defaut);
    void EcrireTexte(const QString &NomZone, const QString &Value, const QString &Defaut);
    void EcrireTexteTab(const QString &NomZone, int Indice, const QString &Value, const QString &Defaut);

    // Dessin: picture bytes, compressed, in hexadecimal; nothing is written for a missing or
    // empty stream. Reading a key that holds bytes replaces the stream's content (a new
    // stream, owned by the caller, when it had none) and leaves its position at the end;
    // otherwise the stream is left as it was.
    void LireDessin(const QString &SectionZone, const QString &NomZone, std::unique_ptr<rtl::TMemoryStream> &Dessin);
    void LireDessin(const QString &NomZone, std::unique_ptr<rtl::TMemoryStream> &Dessin);
    void LireDessinTab(const QString &NomZone, int Indice, std::unique_ptr<rtl::TMemoryStream> &Dessin);
    void EcrireDessin(const QString &SectionZone, const QString &NomZone, rtl::TMemoryStream *Dessin);
    void EcrireDessin(const QString &NomZone, rtl::TMemoryStream *Dessin);
    void EcrireDessinTab(const QString &NomZone, int Indice, rtl::TMemoryStream *Dessin);

private:
    // The scalar writer's rule: writes Texte unless the value equals its default.
    void EcrireSi(const QString &SectionZone, const QString &NomZone, const QString &Texte, bool Different);

    QString FSection;
    bool FForcerEcritureValeur = false;
};

// The description of a client file that the suite's applications pass to
// RecupererNomFichier; only CodeDossier and RaisonSociale are used here.
struct StructDescription {
    QString CodeDossier;
    QString FormeJuridiqueComplet;
    QString RaisonSociale;
    QString Activite;
    QUuid GuidDossier;
    QString CodeNAF;
    std::int16_t FormeJuridique = 0;
    std::int16_t RegimeImposition = 0;
    std::int16_t SecteurActivite = 0;
    std::int16_t StatutDirigeant = 0;
    QString CiviliteResponsable;
    QString NomResponsable;
    QString PrenomResponsable;
    QString FonctionResponsable;
    QString EmailResponsable;
    QString CiviliteSecondResponsable;
    QString NomSecondResponsable;
    QString PrenomSecondResponsable;
    QString Adresse1;
    QString Adresse2;
    QString CodePostal;
    QString Ville;
    QString Telephone;
    QString Portable;
    QString Telecopie;
    QString Email;
    std::int16_t LiaisonCompta = 0;
    QString NomDossierGED;
    QString Siret;
    std::int32_t IdEntrepriseOrvane = 0;
    std::int32_t IdExerciceOrvane = 0;
    QString InformationsComplementaires;
    QString PortableResponsable;
};

// The password prompt that VerifierMotDePasse opens: the password dialog's entry point
// (TypeSaisie 0 set or change, 1 enter and check against MotDePasse; true when the user
// validated). The dialog's unit installs it; without one no password can be typed and the
// prompt answers false. Tests install a scripted one.
using TProcCtrlMotDePasse = std::function<bool(const QString &MotDePasse)>;
using TSaisieMotDePasse = std::function<bool(int TypeSaisie, QString &MotDePasse, int HelpContext, bool Obligatoire,
                                             const QString &LabelMDP, const TProcCtrlMotDePasse &ProcCtrlMotDePasse)>;
// Installs Saisie (empty: none) and returns the former one. Main thread only.
TSaisieMotDePasse DefinirSaisieMotDePasse(TSaisieMotDePasse Saisie);
// The password dialog through the installed prompt: true with MotDePasse when the user
// validated a right one; false (the dialog's cancel), MotDePasse unchanged, otherwise and
// when no prompt is installed.
bool SaisirMotDePasse(int TypeSaisie, QString &MotDePasse, int HelpContext, bool Obligatoire, const QString &LabelMDP,
                      const TProcCtrlMotDePasse &ProcCtrlMotDePasse);

// File open modes the documents use.
inline constexpr std::uint16_t ModeLectureEcriture = 34; // read-write, others may only read
inline constexpr std::uint16_t ModeLecture = 64;         // read, others may read and write
inline constexpr std::uint16_t ModeCreation = 65280;     // create or empty

class TFichierInfosThread;

// One document file on disk and its content. A descendant sets the extensions and versions
// in its constructor, reads its data from Fic() in LireFichierComplet and writes it in
// EcrireFichierComplet. While open, the file is held with mode 34 (others cannot write it),
// or 64 when read-only. Main thread only (it shows messages and the busy cursor).
//
// Saves replace the file's content as a whole: the new content is written beside the file,
// flushed and renamed over it, and the file is held again with its mode; a failed write
// leaves the former file as it was.
class TFichierInfos : public rtl::TComponent {
public:
    explicit TFichierInfos(rtl::TComponent *AOwner = nullptr);
    ~TFichierInfos() override;

    TFichierApp &Fic() { return *FFic; }
    const QString &NomFichierEnCours() const { return FNomFichierEnCours; }
    bool LectureSeule() const { return FLectureSeule; }
    void SetLectureSeule(bool Value) { FLectureSeule = Value; }
    // -1 unknown, 0 document (ExtDossier), 1 template (ExtModele or ExtAncienModele).
    int TypeFichier() const { return FTypeFichier; }
    void SetTypeFichier(int Value) { FTypeFichier = Value; }
    bool SauvegarderAvantEnregistrement() const { return FSauvegarderAvantEnregistrement; }
    void SetSauvegarderAvantEnregistrement(bool Value) { FSauvegarderAvantEnregistrement = Value; }
    bool SauvegarderAvantChangementVersionFichierApplication() const
    {
        return FSauvegarderAvantChangementVersionFichierApplication;
    }
    void SetSauvegarderAvantChangementVersionFichierApplication(bool Value)
    {
        FSauvegarderAvantChangementVersionFichierApplication = Value;
    }
    bool EcrireZIP() const { return FEcrireZIP; }
    void SetEcrireZIP(bool Value) { FEcrireZIP = Value; }
    const QString &ExtDossier() const { return FExtDossier; }
    const QString &ExtModele() const { return FExtModele; }
    const QString &ExtAncienModele() const { return FExtAncienModele; }

    void RazFichier();
    bool VerifierFichierOuvert() const { return FFicStream != nullptr; }
    bool VerifierFichierDossier() const { return FTypeFichier == 0; }

    // Deletes Fichier when it exists, creates it empty, and holds it with Mode.
    // Raises the file stream's errors.
    void CreerFichier(const QString &Fichier, std::uint16_t Mode);
    void CreerFichier(const QString &Fichier) { CreerFichier(Fichier, ModeLectureEcriture); }
    // False for a missing file. Opens, reads, then refuses (with the extension warning, the
    // file left open) a content whose recorded extension is not the file's own. Raises the
    // file stream's errors and, for a damaged compressed file, EZDecompressionError.
    bool OuvrirFichier(const QString &Fichier, std::uint16_t Mode);
    bool OuvrirFichier(const QString &Fichier);
    // The whole open file into Fic(): a first byte 'x' means one zlib stream.
    void LireFichier();
    // Replaces the open file's content with Fic()'s text, compressed when ForceZIP or
    // EcrireZIP. Raises EInvalidOperation without an open file and EWriteError (the file
    // unchanged) when it cannot be written.
    void EcrireFichier(bool ForceZIP);
    // When NouveauDossier or no file is open, and Fichier is missing or free for writing
    // (the in-use warning otherwise, silent for NomPrecedentFichier): closes the open file
    // and holds Fichier with mode 34, created empty when missing. An existing file keeps its
    // content until EcrireFichier replaces it.
    bool CreerFichierComplet(const QString &Fichier, bool NouveauDossier, const QString &NomPrecedentFichier);
    // Opens with the lock, kind, extension, version and password checks; the first that
    // fails gives false (with its warning) and closes the file. Then reads the document.
    bool OuvrirFichierComplet(const QString &Fichier, bool VerifMotDePasse, bool AffMessage,
                              bool InfosDeRecupUniquement);
    bool VerifierExtensionFichier();
    bool VerifierVersionFichier();
    // True when "MDP" of "Options" is empty, else what the password prompt answers.
    bool VerifierMotDePasse();

    virtual void FermerFichier();
    virtual void LireFichierComplet() {}
    // Keeps the copies, then rewrites the file with only what EcrireFichierComplet puts
    // into the emptied content. Stops before changing anything when Fichier is held by
    // another program.
    virtual void EnregistrerFichierComplet(const QString &Fichier, int ATypeFichier, bool NouveauDossier,
                                           const QString &NomPrecedentFichier);
    virtual void EcrireFichierComplet() {}
    virtual bool VerifierRepriseVersionPrecedente() { return true; }
    // CodeDossier, "-" when both are given, RaisonSociale.
    virtual QString RecupererNomFichier(const StructDescription &Description);

protected:
    virtual void LireInfosDeRecup() {}

    rtl::TFileStream *FicStream() const { return FFicStream.get(); }
    // Takes the stream (null closes the file); the former one is closed.
    void SetFicStream(std::unique_ptr<rtl::TFileStream> Stream);
    // Closes the open file, then holds Fichier with Mode; Vider first creates it empty
    // (mode 65280). NomFichierEnCours is not changed. Raises the file stream's errors.
    void TenirFichier(const QString &Fichier, std::uint16_t Mode, bool Vider);

    int FVersionFichierApplication = 1;
    int FVersionFichierNecessitantSauvegarde = 0;
    bool FSauvegarderAvantEnregistrement = true;
    bool FSauvegarderAvantChangementVersionFichierApplication = false;
    bool FEcrireZIP = false;
    QString FExtDossier;
    QString FExtModele;
    QString FExtAncienModele;
    // A reading thread made by a descendant whose LireFichierComplet sets
    // FFichierLuParThread: OuvrirFichierComplet starts it if it is still suspended, waits
    // for its end, frees it, and raises again an exception that ended it.
    std::unique_ptr<TFichierInfosThread> FFichierInfosThread;
    bool FFichierLuParThread = false;

private:
    void MemoriserNom(const QString &Fichier) { FNomFichierEnCours = Fichier; }
    void AttendreThreadLecture();
    void CopieMigration(const QString &Fichier);

    std::unique_ptr<TFichierApp> FFic;
    std::unique_ptr<rtl::TFileStream> FFicStream;
    QString FNomFichierEnCours;
    bool FLectureSeule = false;
    int FTypeFichier = -1;
};

// Thread class of descendants that read a document in the background. The descendant
// supplies Execute; the document's owner keeps the thread (it is not freed at its end).
// One created running is made with rtl::TThread::New<T>(false, document).
class TFichierInfosThread : public rtl::TThread {
public:
    TFichierInfosThread(bool CreateSuspended, TFichierInfos *FichierDossier)
        : rtl::TThread(CreateSuspended), fFichierDossier(FichierDossier)
    {
    }

protected:
    TFichierInfos *fFichierDossier; // not owned
};
