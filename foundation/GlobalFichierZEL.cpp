/*
 * Stores a document as an INI text, compressed with zlib or plain, and manages the file that holds
 * it. TFichierApp converts typed values to and from keys; its writers mostly skip a value equal to
 * its default, so reader and writer must be given the same default. TFichierInfos joins that text
 * to a held file stream: opening reads the file into FFic, checks it and then lets the document
 * load its fields, while saving clears FFic, has it refilled and replaces the file's content.
 * Single values can be compressed as well, inside the text, by the same two stream routines.
 */
#include "foundation/GlobalFichierZEL.h"

#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalFenetres.h"
#include "foundation/GlobalFichiersDossiers.h"
#include "foundation/GlobalTextes.h"
#include "platform/rtl/Codec.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/StringList.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>
#include <zlib.h>

using namespace rtl;

namespace {

const QString kMsgExtension = QStringLiteral("L'extension de ce fichier n'est pas compatible avec l'action demandée !");
const QString kMsgVersion = QStringLiteral(
    "Vous ne pouvez pas utiliser ce dossier avec cette version de l'application. Vous devez mettre à jour "
    "l'application pour l'utiliser !");

// ---------------------------------------------------------------- zlib

constexpr int kTamponCompression = 1 << 20;
// DecompresserFlux puts two arrays of this size on the stack, whereas the much larger compression
// buffers are vectors.
constexpr int kTamponDecompression = 4096;

// zlib leaves msg null for some errors; zError then supplies the general text of the code.
QString MessageZlib(const z_stream &z, int code)
{
    return z.msg ? QString::fromLatin1(z.msg) : QString::fromLatin1(zError(code));
}

// ---------------------------------------------------------------- value texts

QString Cle(const QString &NomZone, int Indice)
{
    // -1 means no index: Cle("Zone", 3) is "Zone3", Cle("Zone", 0) is "Zone0" and Cle("Zone", -1)
    // is "Zone".
    return Indice == -1 ? NomZone : NomZone + QString::number(Indice);
}

// Rates, reals and dates: a value that is not a number never equals its default.
bool Differents(double a, double b) { return std::isnan(a) || std::isnan(b) || a != b; }

// The fixed forms "DD/MM/YYYY" and "HH:MM:SS", whatever the user's settings.
const TFormatSettings &FormatFixe()
{
    // Built once, at the first call; later calls share the same constant settings.
    static const TFormatSettings settings = [] {
        TFormatSettings s = TFormatSettings::French();
        s.DateSeparator = u'/';
        s.TimeSeparator = u':';
        s.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
        s.LongTimeFormat = QStringLiteral("hh:nn:ss");
        return s;
    }();
    return settings;
}

QString DateVersTexte(TDateTime v) { return FormatDateTime(QStringLiteral("dd/mm/yyyy"), v, FormatFixe()); }
QString DateTimeVersTexte(TDateTime v)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), v, FormatFixe());
}

bool TexteVersDateLue(const QString &texte, bool avecHeure, TDateTime &valeur)
{
    // An empty text counts as unread, which makes the callers fall back on their default.
    if (texte.isEmpty())
        return false;
    // The settings in force are tried first, then the fixed form that DateVersTexte and
    // DateTimeVersTexte write.
    if (avecHeure)
        return TryStrToDateTime(texte, valeur) || TryStrToDateTime(texte, valeur, FormatFixe());
    return TryStrToDate(texte, valeur) || TryStrToDate(texte, valeur, FormatFixe());
}

QString OctetsVersHexa(const QByteArray &octets) { return QString::fromLatin1(octets.toHex().toUpper()); }

// Hexadecimal pairs keep line breaks, equals signs and commas out of the INI text, so a memo fits
// on one line and can be an item of a list. "AB" becomes "4142".
QString MemoVersTexte(const QString &memo) { return OctetsVersHexa(AnsiEncode(memo)); }
QString TexteVersMemo(const QString &hexa) { return AnsiDecode(HexPairsToBytes(hexa)); }

QByteArray Compresser(const QByteArray &octets)
{
    TMemoryStream source(octets), destination;
    // Level 1 selects zlib's fastest setting.
    CompresserFlux(source, destination, 1);
    return destination.Memory();
}

QByteArray Decompresser(const QByteArray &octets)
{
    TMemoryStream source(octets), destination;
    // Damaged or incomplete data throws from here, so callers that assign the result afterwards
    // keep their former value.
    DecompresserFlux(source, destination);
    return destination.Memory();
}

// List items: integers and amounts are zero when they do not read.
std::int32_t ItemEntier(const QString &item) { return StrToIntDef(item, 0); }

// A Boolean item: an integer (not 0 is true) or "True"/"False" in any case.
bool ItemBooleen(const QString &item, bool &valeur)
{
    int n = 0;
    // Covers the "-1" that lists hold for true as well as the "1" and "0" of single values.
    if (TryStrToInt(item, n)) {
        valeur = n != 0;
        return true;
    }
    if (item.compare(u"True", Qt::CaseInsensitive) == 0 || item.compare(u"False", Qt::CaseInsensitive) == 0) {
        // Just "True" and "False" reach this line, so a length of four characters means true.
        valeur = item.size() == 4;
        return true;
    }
    return false;
}

QStringList Items(const QString &valeur)
{
    QStringList items;
    DecouperChaine(valeur, items, u',');
    return items;
}

qsizetype Compte(int Nb, qsizetype longueur)
{
    // For a span of 5 elements, Nb = -1 gives 5, 12 gives 5 and -3 gives 0, so the loops stay
    // inside the span.
    return Nb == -1 ? longueur : std::clamp<qsizetype>(Nb, 0, longueur);
}

// Writes the joined items when at least one element is not zero.
template <class T, class VersTexte>
void EcrireListe(TMemIniFile &f, const QString &S, const QString &N, std::span<const T> tab, int Nb,
                 VersTexte versTexte)
{
    const qsizetype nb = Compte(Nb, qsizetype(tab.size()));
    QStringList items;
    items.reserve(nb);
    bool nonNul = false;
    for (qsizetype i = 0; i < nb; ++i) {
        // A zero element becomes an empty item and keeps its place: {0, 5, 0} is stored as ",5,".
        if (tab[i] == T{}) {
            items.append(QString());
        } else {
            items.append(versTexte(tab[i]));
            nonNul = true;
        }
    }
    // Nothing is written for a list of zeros, since LireListe reads a missing key as zeros. A
    // value already stored under the key would stay; EnregistrerFichierComplet clears the text
    // beforehand.
    if (!nonNul)
        return;
    QString texte;
    JoindreChaine(items, texte, u',');
    f.WriteString(S, N, texte);
}

// Absent or empty: every element zero. Otherwise the first Nb elements from the items,
// zero past the last item; the others stay.
template <class T, class Lire>
void LireListe(TMemIniFile &f, const QString &S, const QString &N, std::span<T> tab, int Nb, Lire lire)
{
    const QString valeur = f.ReadString(S, N, QString());
    if (valeur.isEmpty()) {
        // The whole span is zeroed here, even when Nb asks for fewer elements.
        std::fill(tab.begin(), tab.end(), T{});
        return;
    }
    const QStringList items = Items(valeur);
    const qsizetype nb = Compte(Nb, qsizetype(tab.size()));
    for (qsizetype i = 0; i < nb; ++i)
        tab[i] = i < items.size() ? lire(items[i]) : T{};
}

// Growable arrays with a default element. An empty item is the writer's form of zero
// and reads back as zero; an item that does not read gives `nonLu`.
template <class T, class Lire>
void LireListeDefaut(TMemIniFile &f, const QString &S, const QString &N, QList<T> &tab, int Nb, T defValue,
                     T nonLu, bool autoSize, Lire lire)
{
    const QString valeur = f.ReadString(S, N, QString());
    if (valeur.isEmpty()) {
        // The array grows to Nb but is not shortened; then each of its elements takes the default.
        if (Nb > tab.size())
            tab.resize(Nb);
        tab.fill(defValue);
        return;
    }
    const QStringList items = Items(valeur);
    qsizetype nb = 0;
    // With autoSize the stored list decides the length and Nb is ignored, so no element is
    // missing.
    if (autoSize) {
        tab.resize(items.size());
        nb = items.size();
    } else if (Nb == -1) {
        nb = tab.size();
    } else {
        // Elements from Nb onwards keep their values when the array is longer than Nb.
        if (Nb > tab.size())
            tab.resize(Nb);
        nb = std::max(Nb, 0);
    }
    // With Nb = 4 and a default of 9, the options "5,,x" give 5, then 0 for the empty item, then
    // nonLu for "x", then 9 for the item that is missing.
    for (qsizetype i = 0; i < nb; ++i) {
        if (i >= items.size()) {
            tab[i] = defValue;
        } else if (items[i].isEmpty()) {
            tab[i] = T{};
        } else {
            T lu{};
            tab[i] = lire(items[i], lu) ? lu : nonLu;
        }
    }
}

bool ItemOption(const QString &item, std::int16_t &valeur)
{
    int n = 0;
    if (!TryStrToInt(item, n))
        return false;
    valeur = std::int16_t(n);
    return true;
}

// A list amount that does not read is 0.
bool ItemMontant(const QString &item, Currency &valeur)
{
    // The zero fallback is applied here and the result is true, so LireListeDefaut does not use
    // its nonLu value for amounts.
    valeur = TexteVersMontant(item, Currency());
    return true;
}

QString TexteEntier(std::int32_t v) { return QString::number(v); }
// EcrireListe leaves false elements empty and calls this for true ones alone, which is why the
// argument is not looked at.
QString TexteBooleenListe(bool) { return QStringLiteral("-1"); }

// ---------------------------------------------------------------- password prompt

TSaisieMotDePasse &SaisieMotDePasse()
{
    // Created at the first call, so a prompt can be installed even while static objects are being
    // built.
    static TSaisieMotDePasse saisie;
    return saisie;
}

// One busy-cursor level for the lifetime of the object.
class Sablier {
public:
    // The destructor closes the level on a return and on an exception alike, which keeps the
    // counter balanced.
    Sablier() { DebuterSablier(true); }
    ~Sablier() { TerminerSablier(true); }
    Sablier(const Sablier &) = delete;
    Sablier &operator=(const Sablier &) = delete;
};

// False for a folder as well as for a path that does not exist.
bool EstFichier(const QString &Fichier) { return QFileInfo(Fichier).isFile(); }

} // namespace

// ==================================================================== stream routines

void CompresserFlux(TStream &Source, TStream &Destination, int Niveau)
{
    // Niveau is an index into this table: 0 stores without compression, 1 is fastest, 2 is zlib's
    // default and 3 is smallest.
    static const int kNiveaux[] = {Z_NO_COMPRESSION, Z_BEST_SPEED, Z_DEFAULT_COMPRESSION, Z_BEST_COMPRESSION};
    // Checked before the table is indexed and before zlib has any state to release.
    if (Niveau < 0 || Niveau > 3)
        throw EArgumentOutOfRangeException(QStringLiteral("Niveau de compression incorrect (%1)").arg(Niveau));
    // The zeroed structure also sets the allocator pointers to null, which makes zlib use its own.
    z_stream z{};
    // 15 window bits with a zlib header make the first byte 'x', the mark by which LireFichier
    // recognises compressed content.
    int code = deflateInit2(&z, kNiveaux[Niveau], Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
    if (code != Z_OK)
        throw EZCompressionError(QStringLiteral("Erreur de compression : %1").arg(MessageZlib(z, code)));
    // Releases the zlib state on each way out, including an exception thrown by a read or a write.
    // Declared after the successful initialisation, because there is nothing to release before it.
    struct Fin {
        z_stream &z;
        ~Fin() { deflateEnd(&z); }
    } fin{z};

    std::vector<unsigned char> entree(kTamponCompression), sortie(kTamponCompression);
    // The source is compressed from its beginning, wherever its position was.
    Source.SetPosition(0);
    int flush = Z_NO_FLUSH;
    do {
        const std::int64_t lus = Source.Read(entree.data(), kTamponCompression);
        if (lus < 0)
            throw EReadError(texts::ReadError);
        // A block shorter than the buffer is taken as the last one. A source of exactly 1 MiB
        // fills the first block, so a second read of 0 bytes brings Z_FINISH and the stream is
        // still ended properly.
        flush = lus < kTamponCompression ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = entree.data();
        z.avail_in = uInt(lus);
        // Repeats while the output buffer comes back full, because deflate may hold more output
        // for the same input. A buffer with room left shows that the block has been dealt with.
        do {
            z.next_out = sortie.data();
            z.avail_out = kTamponCompression;
            code = deflate(&z, flush);
            // Other codes do not stop the loop: Z_BUF_ERROR merely says that no progress was
            // possible, for instance when the previous pass had exactly filled the buffer.
            if (code == Z_STREAM_ERROR)
                throw EZCompressionError(QStringLiteral("Erreur de compression : %1").arg(MessageZlib(z, code)));
            Destination.WriteBuffer(sortie.data(), kTamponCompression - z.avail_out);
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
}

namespace {
// 1 << 30 is 1 GiB. Atomic, so that a thread can change the limit while another one decompresses.
std::atomic<std::int64_t> gLimiteDecompression{std::int64_t(1) << 30};
}

std::int64_t LimiteDecompression() { return gLimiteDecompression.load(); }
void DefinirLimiteDecompression(std::int64_t Octets) { gLimiteDecompression.store(Octets); }

void DecompresserFlux(TStream &Source, TStream &Destination)
{
    // Read once, so a change of the limit during the work applies from the next call.
    const std::int64_t limite = LimiteDecompression();
    std::int64_t ecrits = 0;
    z_stream z{};
    // The 15 window bits match those of CompresserFlux and also accept streams made with a smaller
    // window.
    int code = inflateInit2(&z, 15);
    if (code != Z_OK)
        throw EZDecompressionError(QStringLiteral("Erreur de décompression : %1").arg(MessageZlib(z, code)));
    // Ends the inflate state on each way out, since several errors below throw from inside the
    // loops.
    struct Fin {
        z_stream &z;
        ~Fin() { inflateEnd(&z); }
    } fin{z};

    unsigned char entree[kTamponDecompression];
    unsigned char sortie[kTamponDecompression];
    do {
        const std::int64_t lus = Source.Read(entree, kTamponDecompression);
        // The source ran out before the stream's end mark. An empty source ends here too, so
        // callers test for missing data beforehand.
        if (lus <= 0)
            throw EZDecompressionError(
                QStringLiteral("Erreur de décompression : les données compressées sont incomplètes"));
        z.next_in = entree;
        z.avail_in = uInt(lus);
        // Until the input is used up (room left in the output) or the stream ends.
        do {
            z.next_out = sortie;
            z.avail_out = kTamponDecompression;
            code = inflate(&z, Z_NO_FLUSH);
            // Z_BUF_ERROR is left out on purpose: after a pass that used up the input and exactly
            // filled the output, the next pass can return it with nothing produced. The buffer
            // then has room, and the outer loop reads more input.
            if (code == Z_NEED_DICT || code == Z_DATA_ERROR || code == Z_MEM_ERROR || code == Z_STREAM_ERROR)
                throw EZDecompressionError(QStringLiteral("Erreur de décompression : %1").arg(MessageZlib(z, code)));
            const std::int64_t produits = kTamponDecompression - z.avail_out;
            // Tested before the write, so the destination does not pass the limit. Subtracting
            // from the limit avoids a sum that could overflow. With a limit of 5000, a first block
            // of 4096 passes; a second one may add at most 904 bytes.
            if (produits > limite - ecrits)
                throw EZDecompressionError(
                    QStringLiteral("Erreur de décompression : les données décompressées dépassent %1 octets").arg(limite));
            Destination.WriteBuffer(sortie, produits);
            ecrits += produits;
        } while (z.avail_out == 0 && code != Z_STREAM_END);
    } while (code != Z_STREAM_END);
    // What was read past the stream's end goes back to the source.
    if (z.avail_in > 0)
        Source.Seek(-std::int64_t(z.avail_in), soCurrent);
}

// ==================================================================== TFichierApp

void TFichierApp::EcrireSi(const QString &SectionZone, const QString &NomZone, const QString &Texte, bool Different)
{
    // A skipped value leaves no key, and the reader then returns its own default. Nothing is
    // erased either: a value stored earlier under the key stays unless the text was cleared.
    // FForcerEcritureValeur writes values equal to their default too.
    if (FForcerEcritureValeur || Different)
        WriteString(SectionZone, NomZone, Texte);
}

void TFichierApp::RazSection(const QString &SectionZone) { EraseSection(SectionZone); }
bool TFichierApp::VerifierSection(const QString &SectionZone) { return SectionExists(SectionZone); }
void TFichierApp::LireSection(const QString &Section, TStrings &Liste) { ReadSectionValues(Section, Liste); }
// Looks in the current section, FSection; the other shape names the section itself.
bool TFichierApp::VerifierZone(const QString &NomZone) { return ValueExists(FSection, NomZone); }
bool TFichierApp::VerifierZone(const QString &SectionZone, const QString &NomZone)
{
    return ValueExists(SectionZone, NomZone);
}
QString TFichierApp::LireFichierExtension()
{
    // Empty when the document does not state its extension, which OuvrirFichier accepts.
    return ReadString(QStringLiteral("Extension"), QStringLiteral("Extension"), QString());
}

// The current-section and indexed shapes of a scalar family only name their key; the
// section shape (named Lire<Famille><SuffixeS>) does the work.
#define ZEL_FORMES_COURANTE_ET_TAB(Famille, SuffixeS, TypeLu, TypeEcrit, TypeDefaut)                      \
    void TFichierApp::Lire##Famille(const QString &NomZone, TypeLu &Value, TypeDefaut Defaut)               \
    {                                                                                                        \
        Lire##Famille##SuffixeS(FSection, NomZone, Value, Defaut);                                           \
    }                                                                                                        \
    void TFichierApp::Lire##Famille##Tab(const QString &NomZone, int Indice, TypeLu &Value, TypeDefaut Defaut) \
    {                                                                                                        \
        Lire##Famille##SuffixeS(FSection, Cle(NomZone, Indice), Value, Defaut);                              \
    }                                                                                                        \
    void TFichierApp::Ecrire##Famille(const QString &NomZone, TypeEcrit Value, TypeDefaut Defaut)           \
    {                                                                                                        \
        Ecrire##Famille##SuffixeS(FSection, NomZone, Value, Defaut);                                         \
    }                                                                                                        \
    void TFichierApp::Ecrire##Famille##Tab(const QString &NomZone, int Indice, TypeEcrit Value,             \
                                           TypeDefaut Defaut)                                                \
    {                                                                                                        \
        Ecrire##Famille##SuffixeS(FSection, Cle(NomZone, Indice), Value, Defaut);                            \
    }

// The current-section and indexed shapes of the list forms, likewise.
#define ZEL_LISTE_COURANTE(Famille, SuffixeS, Type)                                                        \
    void TFichierApp::Lire##Famille(const QString &NomZone, std::span<Type> TabValue, int Nb)              \
    {                                                                                                        \
        Lire##Famille##SuffixeS(FSection, NomZone, TabValue, Nb);                                            \
    }                                                                                                        \
    void TFichierApp::Ecrire##Famille(const QString &NomZone, std::span<const Type> TabValue, int Nb)      \
    {                                                                                                        \
        Ecrire##Famille##SuffixeS(FSection, NomZone, TabValue, Nb);                                          \
    }
// Separate from the previous macro because not each list family has indexed keys: here Option,
// Temps and Coche use it.
#define ZEL_LISTE_TAB(Famille, Type)                                                                         \
    void TFichierApp::Lire##Famille##Tab(const QString &NomZone, int Indice, std::span<Type> TabValue, int Nb) \
    {                                                                                                        \
        Lire##Famille(FSection, Cle(NomZone, Indice), TabValue, Nb);                                         \
    }                                                                                                        \
    void TFichierApp::Ecrire##Famille##Tab(const QString &NomZone, int Indice, std::span<const Type> TabValue, \
                                           int Nb)                                                           \
    {                                                                                                        \
        Ecrire##Famille(FSection, Cle(NomZone, Indice), TabValue, Nb);                                       \
    }

// A family stored exactly as another: its section shapes are the other's.
#define ZEL_SCALAIRE_COMME(Famille, Autre, Type)                                                             \
    void TFichierApp::Lire##Famille(const QString &SectionZone, const QString &NomZone, Type &Value, Type Defaut) \
    {                                                                                                        \
        Lire##Autre(SectionZone, NomZone, Value, Defaut);                                                    \
    }                                                                                                        \
    void TFichierApp::Ecrire##Famille(const QString &SectionZone, const QString &NomZone, Type Value,       \
                                      Type Defaut)                                                           \
    {                                                                                                        \
        Ecrire##Autre(SectionZone, NomZone, Value, Defaut);                                                  \
    }
// Adds the list shapes to the scalar ones. The calls are resolved by the type of the value or
// span, so the other family must have overloads for exactly that type.
#define ZEL_FAMILLE_COMME(Famille, Autre, Type)                                                              \
    ZEL_SCALAIRE_COMME(Famille, Autre, Type)                                                                 \
    void TFichierApp::Lire##Famille(const QString &SectionZone, const QString &NomZone, std::span<Type> TabValue, \
                                    int Nb)                                                                  \
    {                                                                                                        \
        Lire##Autre(SectionZone, NomZone, TabValue, Nb);                                                     \
    }                                                                                                        \
    void TFichierApp::Ecrire##Famille(const QString &SectionZone, const QString &NomZone,                   \
                                      std::span<const Type> TabValue, int Nb)                                \
    {                                                                                                        \
        Ecrire##Autre(SectionZone, NomZone, TabValue, Nb);                                                   \
    }

// ---------------------------------------------------------------- Chaine, Guid

void TFichierApp::LireChaineSection(const QString &SectionZone, const QString &NomZone, QString &Value,
                                    const QString &Defaut)
{
    Value = ReadString(SectionZone, NomZone, Defaut);
}

void TFichierApp::EcrireChaineSection(const QString &SectionZone, const QString &NomZone, const QString &Value,
                                      const QString &Defaut)
{
    // Compared as text, so a null and an empty string count as equal.
    EcrireSi(SectionZone, NomZone, Value, Value != Defaut);
}

// The suffix makes these shapes call LireChaineSection and EcrireChaineSection. Families that pass
// an empty suffix call the overload of the same name that takes a section.
ZEL_FORMES_COURANTE_ET_TAB(Chaine, Section, QString, const QString &, const QString &)

void TFichierApp::LireGuid(const QString &NomZone, QUuid &Value)
{
    // The text is checked before conversion: 36 characters of digits and hyphens plus two braces
    // make 38. Anything else, a missing key included, gives the null GUID, and so does a text of
    // the right shape that QUuid cannot read.
    QString texte;
    LireChaine(NomZone, texte, QString());
    // Only the braced form of 38 characters is a GUID here.
    const bool forme = texte.size() == 38 && texte.front() == u'{' && texte.back() == u'}';
    Value = forme ? QUuid::fromString(texte) : QUuid();
}

void TFichierApp::EcrireGuid(const QString &NomZone, const QUuid &Value)
{
    // Has no default to compare with, so it is written each time, the null GUID included, in the
    // braced form that LireGuid requires.
    WriteString(FSection, NomZone, Value.toString(QUuid::WithBraces).toUpper());
}

// ---------------------------------------------------------------- Index, Option

void TFichierApp::LireIndex(const QString &SectionZone, const QString &NomZone, std::int16_t &Value,
                            std::int16_t Defaut)
{
    Value = std::int16_t(ReadInteger(SectionZone, NomZone, Defaut));
}

void TFichierApp::EcrireIndex(const QString &SectionZone, const QString &NomZone, std::int16_t Value,
                              std::int16_t Defaut)
{
    EcrireSi(SectionZone, NomZone, QString::number(Value), Value != Defaut);
}

ZEL_FORMES_COURANTE_ET_TAB(Index, , std::int16_t, std::int16_t, std::int16_t)

void TFichierApp::LireOption(const QString &SectionZone, const QString &NomZone, std::int16_t &Value, int Defaut)
{
    Value = std::int16_t(ReadInteger(SectionZone, NomZone, Defaut));
}

void TFichierApp::EcrireOption(const QString &SectionZone, const QString &NomZone, std::int16_t Value, int Defaut)
{
    EcrireSi(SectionZone, NomZone, QString::number(Value), Value != Defaut);
}

ZEL_FORMES_COURANTE_ET_TAB(Option, , std::int16_t, std::int16_t, int)

void TFichierApp::LireOption(const QString &SectionZone, const QString &NomZone, std::span<std::int16_t> TabValue,
                             int Nb)
{
    // An item that is not an integer counts as 0 in this fixed-size shape, unlike the growable one
    // below, which uses its default.
    LireListe(*this, SectionZone, NomZone, TabValue, Nb, [](const QString &s) { return std::int16_t(ItemEntier(s)); });
}
void TFichierApp::EcrireOption(const QString &SectionZone, const QString &NomZone,
                               std::span<const std::int16_t> TabValue, int Nb)
{
    EcrireListe(*this, SectionZone, NomZone, TabValue, Nb, [](std::int16_t v) { return TexteEntier(v); });
}
ZEL_LISTE_COURANTE(Option, , std::int16_t)
ZEL_LISTE_TAB(Option, std::int16_t)
void TFichierApp::LireOption(const QString &NomZone, ArraySmallInt &TabValue, int Nb, std::int16_t DefValue)
{
    // DefValue is passed twice: for items missing at the end of the list and for items that do not
    // read. The array follows Nb, not the number of items.
    LireListeDefaut(*this, FSection, NomZone, TabValue, Nb, DefValue, DefValue, false, ItemOption);
}

// ---------------------------------------------------------------- Montant

void TFichierApp::LireMontant(const QString &SectionZone, const QString &NomZone, Currency &Value, Currency Defaut)
{
    // Read with an empty text as the default, so that a missing key and an amount that does not
    // read both end in Defaut through the conversion.
    Value = TexteVersMontant(ReadString(SectionZone, NomZone, QString()), Defaut);
}

void TFichierApp::EcrireMontant(const QString &SectionZone, const QString &NomZone, Currency Value, Currency Defaut)
{
    // Currency compares exactly, so this needs no test for values that are not numbers, as the
    // rates do.
    EcrireSi(SectionZone, NomZone, MontantVersTexte(Value), Value != Defaut);
}

ZEL_FORMES_COURANTE_ET_TAB(Montant, , Currency, Currency, Currency)

void TFichierApp::LireMontant(const QString &SectionZone, const QString &NomZone, std::span<Currency> TabValue,
                              int Nb)
{
    LireListe(*this, SectionZone, NomZone, TabValue, Nb, [](const QString &s) { return TexteVersMontant(s, Currency()); });
}
void TFichierApp::EcrireMontant(const QString &SectionZone, const QString &NomZone,
                                std::span<const Currency> TabValue, int Nb)
{
    EcrireListe(*this, SectionZone, NomZone, TabValue, Nb, [](Currency v) { return MontantVersTexte(v); });
}
ZEL_LISTE_COURANTE(Montant, , Currency)
void TFichierApp::LireMontant(const QString &SectionZone, const QString &NomZone, ArrayCurrency &TabValue, int Nb,
                              Currency DefValue, bool AutoSize)
{
    // Missing items take DefValue, but an item that does not read becomes zero, because
    // ItemMontant converts it that way.
    LireListeDefaut(*this, SectionZone, NomZone, TabValue, Nb, DefValue, Currency(), AutoSize, ItemMontant);
}
void TFichierApp::LireMontant(const QString &NomZone, ArrayCurrency &TabValue, int Nb, Currency DefValue,
                              bool AutoSize)
{
    LireMontant(FSection, NomZone, TabValue, Nb, DefValue, AutoSize);
}

// ---------------------------------------------------------------- Taux, Nombre

void TFichierApp::LireTaux(const QString &SectionZone, const QString &NomZone, double &Value, double Defaut)
{
    Value = TexteVersReelDefaut(ReadString(SectionZone, NomZone, QString()), Defaut);
}

void TFichierApp::EcrireTaux(const QString &SectionZone, const QString &NomZone, double Value, double Defaut)
{
    // Differents is used in place of !=, so that both sides being NaN is stated as a difference,
    // not left to the comparison.
    EcrireSi(SectionZone, NomZone, ReelVersTexte(Value), Differents(Value, Defaut));
}

ZEL_FORMES_COURANTE_ET_TAB(Taux, , double, double, double)

void TFichierApp::LireTaux(const QString &SectionZone, const QString &NomZone, std::span<double> TabValue, int Nb)
{
    LireListe(*this, SectionZone, NomZone, TabValue, Nb, [](const QString &s) { return TexteVersReelDefaut(s, 0); });
}
void TFichierApp::EcrireTaux(const QString &SectionZone, const QString &NomZone, std::span<const double> TabValue,
                             int Nb)
{
    // An element that is not a number differs from zero, so it is written as text and makes the
    // list count as not empty.
    EcrireListe(*this, SectionZone, NomZone, TabValue, Nb, [](double v) { return ReelVersTexte(v); });
}
ZEL_LISTE_COURANTE(Taux, , double)

void TFichierApp::LireNombre(const QString &SectionZone, const QString &NomZone, std::int32_t &Value,
                             std::int32_t Defaut)
{
    Value = ReadInteger(SectionZone, NomZone, Defaut);
}

void TFichierApp::EcrireNombre(const QString &SectionZone, const QString &NomZone, std::int32_t Value,
                               std::int32_t Defaut)
{
    EcrireSi(SectionZone, NomZone, TexteEntier(Value), Value != Defaut);
}

ZEL_FORMES_COURANTE_ET_TAB(Nombre, , std::int32_t, std::int32_t, std::int32_t)

void TFichierApp::EcrireNombre(const QString &SectionZone, const QString &NomZone,
                               std::span<const std::int32_t> TabValue, int Nb)
{
    // Integer lists share the general list form: zeros become empty items and a list of zeros is
    // not written.
    EcrireListe(*this, SectionZone, NomZone, TabValue, Nb, TexteEntier);
}
void TFichierApp::EcrireNombre(const QString &NomZone, std::span<const std::int32_t> TabValue, int Nb)
{
    EcrireNombre(FSection, NomZone, TabValue, Nb);
}

void TFichierApp::LireTabNombre(const QString &SectionZone, const QString &NomZone, ArrayLongInt &TabValue, int Nb)
{
    const QString valeur = ReadString(SectionZone, NomZone, QString());
    // Unlike the other list readers, a missing key leaves the caller's array as it is, neither
    // zeroed nor resized.
    if (valeur.isEmpty())
        return;
    const QStringList items = Items(valeur);
    // The array takes the number of items for -1, otherwise Nb, with other negative numbers
    // emptying it. The loop stops at the shorter of the two: with Nb = 5 and three items, elements
    // 3 and 4 are not assigned.
    TabValue.resize(Nb == -1 ? items.size() : std::max(Nb, 0));
    for (qsizetype i = 0; i < std::min(TabValue.size(), items.size()); ++i)
        TabValue[i] = ItemEntier(items[i]);
}

// Real numbers are stored as rates. The integer shapes above remain separate overloads, and the
// type of Value decides which of the two a call reaches.
ZEL_FAMILLE_COMME(Nombre, Taux, double)
ZEL_FORMES_COURANTE_ET_TAB(Nombre, , double, double, double)

ZEL_LISTE_COURANTE(Nombre, , double)

// ---------------------------------------------------------------- Temps, Couleur

ZEL_SCALAIRE_COMME(Temps, Nombre, std::int32_t)
ZEL_FORMES_COURANTE_ET_TAB(Temps, , std::int32_t, std::int32_t, std::int32_t)

void TFichierApp::LireTemps(const QString &SectionZone, const QString &NomZone, std::span<std::int32_t> TabValue,
                            int Nb)
{
    // Read as integers directly, since the integer Nombre family has no reader for a span.
    LireListe(*this, SectionZone, NomZone, TabValue, Nb, ItemEntier);
}
void TFichierApp::EcrireTemps(const QString &SectionZone, const QString &NomZone,
                              std::span<const std::int32_t> TabValue, int Nb)
{
    // The int32_t span selects the integer list of Nombre, not the real one.
    EcrireNombre(SectionZone, NomZone, TabValue, Nb);
}
ZEL_LISTE_COURANTE(Temps, , std::int32_t)
ZEL_LISTE_TAB(Temps, std::int32_t)

ZEL_SCALAIRE_COMME(Couleur, Nombre, std::int32_t)
ZEL_FORMES_COURANTE_ET_TAB(Couleur, , std::int32_t, std::int32_t, std::int32_t)

// ---------------------------------------------------------------- Coche, Etat

void TFichierApp::LireCoche(const QString &SectionZone, const QString &NomZone, bool &Value, bool Defaut)
{
    Value = ReadBool(SectionZone, NomZone, Defaut);
}

void TFichierApp::EcrireCoche(const QString &SectionZone, const QString &NomZone, bool Value, bool Defaut)
{
    // A single value is stored as "1" or "0", whereas lists store "-1" or nothing; ItemBooleen
    // understands both forms.
    EcrireSi(SectionZone, NomZone, Value ? QStringLiteral("1") : QStringLiteral("0"), Value != Defaut);
}

ZEL_FORMES_COURANTE_ET_TAB(Coche, , bool, bool, bool)

void TFichierApp::LireCoche(const QString &SectionZone, const QString &NomZone, std::span<bool> TabValue, int Nb)
{
    // An item that does not read counts as false here, because the fixed-size lists have no
    // default.
    LireListe(*this, SectionZone, NomZone, TabValue, Nb, [](const QString &s) {
        bool v = false;
        return ItemBooleen(s, v) && v;
    });
}
void TFichierApp::EcrireCoche(const QString &SectionZone, const QString &NomZone, std::span<const bool> TabValue,
                              int Nb)
{
    // {true, false, true} is stored as "-1,,-1"; a list without a true element is not written.
    EcrireListe(*this, SectionZone, NomZone, TabValue, Nb, TexteBooleenListe);
}
ZEL_LISTE_COURANTE(Coche, , bool)
ZEL_LISTE_TAB(Coche, bool)
void TFichierApp::LireCoche(const QString &SectionZone, const QString &NomZone, ArrayBoolean &TabValue, int Nb,
                            bool DefValue)
{
    // With a default of true, "-1,,x" gives true, false for the empty item, and true for "x".
    LireListeDefaut(*this, SectionZone, NomZone, TabValue, Nb, DefValue, DefValue, false, ItemBooleen);
}
void TFichierApp::LireCoche(const QString &NomZone, ArrayBoolean &TabValue, int Nb, bool DefValue)
{
    LireCoche(FSection, NomZone, TabValue, Nb, DefValue);
}

ZEL_FAMILLE_COMME(Etat, Coche, bool)
ZEL_FORMES_COURANTE_ET_TAB(Etat, , bool, bool, bool)

ZEL_LISTE_COURANTE(Etat, , bool)

// ---------------------------------------------------------------- Date, DateTime

void TFichierApp::LireDate(const QString &SectionZone, const QString &NomZone, TDateTime &Value, TDateTime Defaut)
{
    // The parse goes into a local, so Value receives either a complete date or Defaut.
    TDateTime lu = 0;
    Value = TexteVersDateLue(ReadString(SectionZone, NomZone, QString()), false, lu) ? lu : Defaut;
}

void TFichierApp::EcrireDate(const QString &SectionZone, const QString &NomZone, TDateTime Value, TDateTime Defaut)
{
    // The comparison includes the time of day but the text holds the date alone: a value on the
    // default's day at another hour is written, and reads back without its hour.
    EcrireSi(SectionZone, NomZone, DateVersTexte(Value), Differents(Value, Defaut));
}

ZEL_FORMES_COURANTE_ET_TAB(Date, , TDateTime, TDateTime, TDateTime)

void TFichierApp::LireDateTime(const QString &SectionZone, const QString &NomZone, TDateTime &Value,
                               TDateTime Defaut)
{
    TDateTime lu = 0;
    // Passing true makes the parse expect date and time; an empty or unreadable text gives Defaut.
    Value = TexteVersDateLue(ReadString(SectionZone, NomZone, QString()), true, lu) ? lu : Defaut;
}

void TFichierApp::LireDateTime(const QString &NomZone, TDateTime &Value, TDateTime Defaut)
{
    LireDateTime(FSection, NomZone, Value, Defaut);
}

void TFichierApp::EcrireDateTime(const QString &SectionZone, const QString &NomZone, TDateTime Value,
                                 TDateTime Defaut)
{
    // The written text stops at whole seconds, while the comparison uses the full value.
    EcrireSi(SectionZone, NomZone, DateTimeVersTexte(Value), Differents(Value, Defaut));
}

void TFichierApp::EcrireDateTime(const QString &NomZone, TDateTime Value, TDateTime Defaut)
{
    EcrireDateTime(FSection, NomZone, Value, Defaut);
}

// ---------------------------------------------------------------- Memo, Texte, Dessin

void TFichierApp::LireMemoSection(const QString &SectionZone, const QString &NomZone, QString &Memo,
                                  const QString &Defaut)
{
    // Defaut is not handed to ReadString, because it is plain text and would be decoded as
    // hexadecimal on the next line.
    const QString valeur = ReadString(SectionZone, NomZone, QString());
    Memo = valeur.isEmpty() ? Defaut : TexteVersMemo(valeur);
}

void TFichierApp::EcrireMemoSection(const QString &SectionZone, const QString &NomZone, const QString &Memo,
                                    const QString &Defaut)
{
    // The memo is compared in clear text and encoded for storage.
    EcrireSi(SectionZone, NomZone, MemoVersTexte(Memo), Memo != Defaut);
}

ZEL_FORMES_COURANTE_ET_TAB(Memo, Section, QString, const QString &, const QString &)

void TFichierApp::LireMemoSection(const QString &SectionZone, const QString &NomZone, std::span<QString> TabValue,
                                  int Nb)
{
    // The hexadecimal items contain no comma, so splitting the list cannot cut a memo in two.
    LireListe(*this, SectionZone, NomZone, TabValue, Nb, TexteVersMemo);
}
void TFichierApp::EcrireMemoSection(const QString &SectionZone, const QString &NomZone,
                                    std::span<const QString> TabValue, int Nb)
{
    EcrireListe(*this, SectionZone, NomZone, TabValue, Nb, MemoVersTexte);
}
ZEL_LISTE_COURANTE(Memo, Section, QString)

void TFichierApp::LireTexteSection(const QString &SectionZone, const QString &NomZone, QString &Value,
                                   const QString &Defaut)
{
    TMemoryStream octets;
    // No bytes means an absent or empty key; it must not reach Decompresser, which rejects empty
    // input.
    if (ReadBinaryStream(SectionZone, NomZone, octets) == 0) {
        Value = Defaut;
        return;
    }
    // Undoes EcrireTexteSection in reverse order: decompression first, then ANSI decoding.
    Value = AnsiDecode(Decompresser(octets.Memory()));
}

void TFichierApp::EcrireTexteSection(const QString &SectionZone, const QString &NomZone, const QString &Value,
                                     const QString &)
{
    // Even an empty text would compress to a few bytes, so it is stored as an empty value, which
    // also replaces a former text. The default is not consulted: a text is written whether or not
    // it equals it.
    if (Value.isEmpty()) {
        WriteString(SectionZone, NomZone, QString());
        return;
    }
    // The compressed bytes go through the stream form of the INI class because they are not text.
    TMemoryStream compresse(Compresser(AnsiEncode(Value)));
    WriteBinaryStream(SectionZone, NomZone, compresse);
}

ZEL_FORMES_COURANTE_ET_TAB(Texte, Section, QString, const QString &, const QString &)

void TFichierApp::LireDessin(const QString &SectionZone, const QString &NomZone, std::unique_ptr<TMemoryStream> &Dessin)
{
    TMemoryStream octets; // an absent key holds no bytes
    // A missing picture leaves Dessin as it was: a null pointer stays null and an existing stream
    // keeps its content.
    if (ReadBinaryStream(SectionZone, NomZone, octets) == 0)
        return;
    // Decompressed first, so that damaged data leaves the caller's stream as it was.
    const QByteArray image = Decompresser(octets.Memory());
    // An existing stream object is reused, so plain pointers to it stay valid; its former content
    // is cleared before the new bytes are written.
    if (!Dessin)
        Dessin = std::make_unique<TMemoryStream>();
    Dessin->Clear();
    Dessin->WriteBytes(image);
}

void TFichierApp::LireDessin(const QString &NomZone, std::unique_ptr<TMemoryStream> &Dessin)
{
    LireDessin(FSection, NomZone, Dessin);
}

void TFichierApp::LireDessinTab(const QString &NomZone, int Indice, std::unique_ptr<TMemoryStream> &Dessin)
{
    LireDessin(FSection, Cle(NomZone, Indice), Dessin);
}

void TFichierApp::EcrireDessin(const QString &SectionZone, const QString &NomZone, TMemoryStream *Dessin)
{
    // No picture means no write and no erasure: a picture already stored under the key stays until
    // the section or the whole text is cleared.
    if (!Dessin || Dessin->Size() == 0)
        return;
    TMemoryStream compresse(Compresser(Dessin->Memory()));
    WriteBinaryStream(SectionZone, NomZone, compresse);
}

void TFichierApp::EcrireDessin(const QString &NomZone, TMemoryStream *Dessin)
{
    EcrireDessin(FSection, NomZone, Dessin);
}

void TFichierApp::EcrireDessinTab(const QString &NomZone, int Indice, TMemoryStream *Dessin)
{
    EcrireDessin(FSection, Cle(NomZone, Indice), Dessin);
}

#undef ZEL_FORMES_COURANTE_ET_TAB
#undef ZEL_LISTE_COURANTE
#undef ZEL_LISTE_TAB
#undef ZEL_SCALAIRE_COMME
#undef ZEL_FAMILLE_COMME

// ==================================================================== password prompt

bool SaisirMotDePasse(int TypeSaisie, QString &MotDePasse, int HelpContext, bool Obligatoire, const QString &LabelMDP,
                      const TProcCtrlMotDePasse &ProcCtrlMotDePasse)
{
    // A copy, so that a prompt which installs another one through DefinirSaisieMotDePasse does not
    // destroy the function that is running.
    const TSaisieMotDePasse saisie = SaisieMotDePasse();
    // With no prompt installed the answer is a refusal, so VerifierMotDePasse refuses a document
    // that has a password.
    if (!saisie)
        return false;
    // The caller's text changes only when the user validated.
    QString saisi = MotDePasse;
    if (!saisie(TypeSaisie, saisi, HelpContext, Obligatoire, LabelMDP, ProcCtrlMotDePasse))
        return false;
    MotDePasse = saisi;
    return true;
}

TSaisieMotDePasse DefinirSaisieMotDePasse(TSaisieMotDePasse Saisie)
{
    // The former prompt is returned so that the caller can put it back later; the slot it was
    // moved from is assigned on the next line.
    TSaisieMotDePasse former = std::move(SaisieMotDePasse());
    SaisieMotDePasse() = std::move(Saisie);
    return former;
}

// ==================================================================== TFichierInfos

TFichierInfos::TFichierInfos(TComponent *AOwner) : TComponent(AOwner), FFic(std::make_unique<TFichierApp>()) {}

TFichierInfos::~TFichierInfos()
{
    // A reading thread works on this document: it ends before the document goes.
    FFichierInfosThread.reset();
    // In a destructor the call reaches this class's own FermerFichier, not an override of a
    // derived class.
    FermerFichier();
}

// Takes ownership. Replacing the pointer destroys the former stream; null simply closes the file.
void TFichierInfos::SetFicStream(std::unique_ptr<TFileStream> Stream) { FFicStream = std::move(Stream); }

void TFichierInfos::RazFichier() { FFic->Clear(); }

void TFichierInfos::TenirFichier(const QString &Fichier, std::uint16_t Mode, bool Vider)
{
    // Closed first: the same file may be open, and its share mode would refuse us.
    SetFicStream(nullptr);
    // The creating stream lives only inside this block and is closed before the file is opened
    // again below with the wanted mode.
    if (Vider) {
        // Creation empties an existing file once no other opener's share mode forbids it.
        TFileStream creation(Fichier, ModeCreation);
    }
    // If this opening throws, no file is held, and the callers have not yet recorded the new name.
    SetFicStream(std::make_unique<TFileStream>(Fichier, Mode));
}

void TFichierInfos::CreerFichier(const QString &Fichier, std::uint16_t Mode)
{
    TenirFichier(Fichier, Mode, true);
    // Recorded after TenirFichier has succeeded, so a failed creation does not change the current
    // name.
    MemoriserNom(Fichier);
}

bool TFichierInfos::OuvrirFichier(const QString &Fichier, std::uint16_t Mode)
{
    // Refused before TenirFichier, so the file held until now is not closed.
    if (!EstFichier(Fichier))
        return false;
    TenirFichier(Fichier, Mode, false);
    MemoriserNom(Fichier);
    LireFichier();
    const QString extension = FFic->LireFichierExtension();
    // A document that states no extension passes. On a mismatch the file stays open and its text
    // stays loaded although the result is false; OuvrirFichierComplet closes it in that case.
    if (!extension.isEmpty() && extension.compare(ExtensionMajuscule(Fichier), Qt::CaseInsensitive) != 0) {
        AfficherAvertissement(kMsgExtension);
        return false;
    }
    return true;
}

bool TFichierInfos::OuvrirFichier(const QString &Fichier)
{
    // FLectureSeule is set by OuvrirFichierComplet before it calls this shape.
    return OuvrirFichier(Fichier, FLectureSeule ? ModeLecture : ModeLectureEcriture);
}

void TFichierInfos::LireFichier()
{
    if (!FFicStream)
        throw EInvalidOperation(QStringLiteral("Aucun fichier n'est ouvert."));
    // Read from the start, since an earlier read or write may have moved the position.
    FFicStream->SetPosition(0);
    QByteArray octets = FFicStream->ReadAll();
    FFicStream->SetPosition(0);
    // 'x' opens every zlib stream with a 32 KiB window.
    if (!octets.isEmpty() && octets.front() == 'x')
        octets = Decompresser(octets);
    // Reached after a successful decompression, so damaged content throws before the text in
    // memory is replaced.
    FFic->SetText(DecodeText(octets, TEncoding::ANSI));
}

void TFichierInfos::EcrireFichier(bool ForceZIP)
{
    if (!FFicStream)
        throw EInvalidOperation(QStringLiteral("Aucun fichier n'est ouvert."));
    // The full content is built in memory first: an error while encoding or compressing leaves the
    // file untouched.
    QByteArray octets = AnsiEncode(FFic->Text());
    // FEcrireZIP is the document's own setting; ForceZIP can turn compression on for one write but
    // not off.
    if (ForceZIP || FEcrireZIP)
        octets = Compresser(octets);
    FFicStream->ReplaceContent(octets);
}

bool TFichierInfos::CreerFichierComplet(const QString &Fichier, bool NouveauDossier,
                                        const QString &NomPrecedentFichier)
{
    // A document already open is replaced only when a new one is asked for explicitly.
    if (!NouveauDossier && VerifierFichierOuvert())
        return false;
    const bool existe = EstFichier(Fichier);
    // This test comes before FermerFichier, so a refusal keeps the current document open.
    if (existe && !AvertirFichierUtilise(Fichier, true, NomPrecedentFichier))
        return false;
    FermerFichier();
    // Just a file that does not exist goes through CreerFichier, which would empty an existing
    // one.
    if (!existe) {
        CreerFichier(Fichier, ModeLectureEcriture);
        return true;
    }
    // The former content stays until EcrireFichier puts the new one in its place.
    TenirFichier(Fichier, ModeLectureEcriture, false);
    MemoriserNom(Fichier);
    return true;
}

bool TFichierInfos::OuvrirFichierComplet(const QString &Fichier, bool VerifMotDePasse, bool AffMessage,
                                         bool InfosDeRecupUniquement)
{
    // Decides the mode of the later opening: a locked document is read without write access, and
    // the test for use by others is then skipped.
    FLectureSeule = VerifierDossierVerrouille(Fichier, AffMessage);
    if (!FLectureSeule && !AvertirFichierUtilise(Fichier, true))
        return false;

    const QString extension = ExtensionMajuscule(Fichier);
    const auto est = [&](const QString &e) { return extension.compare(e, Qt::CaseInsensitive) == 0; };
    // 0 is the document's own extension, 1 either of the two model extensions, -1 anything else.
    // VerifierExtensionFichier depends on this value, so it is set before the file is opened.
    FTypeFichier = est(FExtDossier) ? 0 : est(FExtModele) || est(FExtAncienModele) ? 1 : -1;
    if (FTypeFichier == -1)
        return false;

    // Common exit for refusals once the opening has been tried: the file is closed so that a
    // refused document is not held. The message is empty where the failed step needs no warning
    // from here, as with OuvrirFichier, which shows its own.
    const auto refuser = [this](const QString &message) {
        if (!message.isEmpty())
            AfficherAvertissement(message);
        FermerFichier();
        return false;
    };
    if (!OuvrirFichier(Fichier))
        return refuser(QString());
    if (!VerifierExtensionFichier())
        return refuser(kMsgExtension);
    // The version is checked before the password, so nobody is asked for the password of a
    // document that cannot be used.
    if (!VerifierVersionFichier())
        return refuser(kMsgVersion);
    if (VerifMotDePasse && !VerifierMotDePasse())
        return refuser(QString());
    // Left out when only recovery information is wanted, as the document's full content is not
    // loaded then.
    if (!InfosDeRecupUniquement && !VerifierRepriseVersionPrecedente())
        return refuser(QString());

    // Opened after the steps that can show boxes, because an open busy level blocks the commit of
    // the active control. It closes by itself, even when the reading throws.
    Sablier sablier;
    if (InfosDeRecupUniquement) {
        LireInfosDeRecup();
    } else {
        LireFichierComplet();
        // Waiting here means that true is returned for a completely read document, whichever
        // thread read it.
        if (FFichierLuParThread)
            AttendreThreadLecture();
    }
    return true;
}

void TFichierInfos::AttendreThreadLecture()
{
    // Moved out of the member first, so the document no longer refers to the thread even if the
    // error is thrown again below.
    std::unique_ptr<TFichierInfosThread> thread = std::move(FFichierInfosThread);
    if (!thread)
        return;
    // Not asked to terminate first: a thread that had not yet begun would then skip its
    // reading, and the document would pass for read. One left suspended is started.
    if (!thread->Started())
        thread->Start();
    thread->WaitFor();
    // Taken after the wait, when the thread can no longer change it, and before the thread object
    // is destroyed; the exception_ptr keeps the exception alive.
    const std::exception_ptr erreur = thread->FatalException();
    thread.reset();
    // A reading that failed must not pass for a document read.
    if (erreur)
        std::rethrow_exception(erreur);
}

bool TFichierInfos::VerifierExtensionFichier()
{
    // Goes by the type found by OuvrirFichierComplet. The expected extension also serves as the
    // default below, so a document that states none passes.
    const QString attendue = FTypeFichier == 1 ? FExtModele : FTypeFichier == 0 ? FExtDossier : QString();
    return FFic->ReadString(QStringLiteral("Extension"), QStringLiteral("Extension"), attendue)
               .compare(attendue, Qt::CaseInsensitive)
           == 0;
}

bool TFichierInfos::VerifierVersionFichier()
{
    // A document without a version counts as version 1; missing slide show and report versions
    // count as 0 and pass.
    const int version = FFic->ReadInteger(QStringLiteral("Param"), QStringLiteral("VersionFichier"), 1);
    const int diaporama = FFic->ReadInteger(QStringLiteral("Diaporama"), QStringLiteral("VersionDiaporama"), 0);
    const int rapport = FFic->ReadInteger(QStringLiteral("Rapport"), QStringLiteral("VersionRapport"), 0);
    const bool versionLue = version <= FVersionFichierApplication;
    // With application version 12 and a threshold of 10, a document of version 8 opens and sets
    // the flag, version 11 opens without it, and version 13 is refused. The flag makes the next
    // save keep a migration copy.
    if (versionLue && version < FVersionFichierNecessitantSauvegarde)
        FSauvegarderAvantChangementVersionFichierApplication = true;
    // Slide shows up to version 13 and reports up to version 4 are accepted.
    return versionLue && diaporama < 14 && rapport < 5;
}

bool TFichierInfos::VerifierMotDePasse()
{
    // The password is kept in the clear where the suite's other programs read it.
    QString motDePasse = FFic->ReadString(QStringLiteral("Options"), QStringLiteral("MDP"), QString());
    // An empty or missing value means that the document has no password and needs no prompt.
    if (motDePasse.isEmpty())
        return true;
    // The prompt receives a local copy of the stored text, so whatever it writes back is dropped
    // and only its verdict counts.
    return SaisirMotDePasse(1, motDePasse, 0, false, QString(), TProcCtrlMotDePasse());
}

void TFichierInfos::FermerFichier()
{
    // Without an open stream the name is left alone; with one, the name and the stream go
    // together. TFichierInfosParams overrides this to keep the name.
    if (!FFicStream)
        return;
    FNomFichierEnCours.clear();
    SetFicStream(nullptr);
}

void TFichierInfos::CopieMigration(const QString &Fichier)
{
    const QString racine = RecupererRepertoireSauvegarde();
    // Without a private temporary folder the copy would land in the working folder.
    if (!QDir::isAbsolutePath(racine))
        return;
    // No separator is added after racine, so it must already end with one. Each application
    // version has its own folder: version 12 uses "MigrationVers12".
    const QString dossier = racine + QStringLiteral("SauvegardeMigration/MigrationVers")
                            + QString::number(FVersionFichierApplication) + u'/';
    // mkpath also succeeds when the folder exists; if it fails, the copy is skipped without an
    // error.
    if (QDir().mkpath(dossier)) {
        // The name comes from the open document, so this must run before the file is closed and
        // its name cleared. "essai" with the extension "lzel" gives "essai.lzelorigine".
        const QString nom = ExtraireNomSansExtension(QFileInfo(FNomFichierEnCours).fileName()) + u'.' + FExtDossier
                            + QStringLiteral("origine");
        CopierFichier(Fichier, dossier + nom);
    }
}

void TFichierInfos::EnregistrerFichierComplet(const QString &Fichier, int ATypeFichier, bool NouveauDossier,
                                              const QString &NomPrecedentFichier)
{
    // The open document is rewritten in place when it is the target (or no new file is
    // asked). Any other target that another program holds ends the save before anything
    // changes: the open document is neither written nor let go, and no copy is made.
    // Checking only that some file is open afterwards would write into the open document.
    const bool enPlace = VerifierFichierOuvert()
                         && (!NouveauDossier || QFileInfo(Fichier) == QFileInfo(FNomFichierEnCours));
    // Writing in place needs no such test, as the file is already held by this document.
    if (!enPlace && EstFichier(Fichier) && !AvertirFichierUtilise(Fichier, true, NomPrecedentFichier))
        return;
    // The copies report nothing: a copy that cannot be made does not stop the save.
    if (FSauvegarderAvantEnregistrement)
        SauvegarderFichierTilde(Fichier, false);
    // Done while the old content is still on disk, before CreerFichierComplet and EcrireFichier
    // touch the file. Resetting the flag limits the copy to the first save after the opening.
    if (FSauvegarderAvantChangementVersionFichierApplication) {
        CopieMigration(Fichier);
        FSauvegarderAvantChangementVersionFichierApplication = false;
    }
    // False is expected when the open document is saved without asking for a new one; enPlace
    // tells this case from a real refusal, and the save goes on with the held stream.
    if (!CreerFichierComplet(Fichier, NouveauDossier, NomPrecedentFichier) && !enPlace)
        return;
    Sablier sablier;
    FTypeFichier = ATypeFichier;
    // The text must be empty before it is filled: the writers skip default values, so an old key
    // would otherwise survive with its former value.
    RazFichier();
    FLectureSeule = VerifierDossierVerrouille(Fichier, false);
    // Fills the text in memory; the file itself changes with the next call, so an exception here
    // leaves its content as it was.
    EcrireFichierComplet();
    EcrireFichier(false);
}

QString TFichierInfos::RecupererNomFichier(const StructDescription &Description)
{
    // The hyphen appears when both parts are present: "C12" and "Atelier" give "C12-Atelier",
    // while "C12" alone stays "C12". Two empty parts give an empty name.
    const bool tiret = !Description.CodeDossier.isEmpty() && !Description.RaisonSociale.isEmpty();
    return Description.CodeDossier + (tiret ? QStringLiteral("-") : QString()) + Description.RaisonSociale;
}
