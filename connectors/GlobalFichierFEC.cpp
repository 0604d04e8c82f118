/*
 * Keeps accounting entry lines in memory and trims, orders, pages and copies them, exchanges them
 * as JSON, and counts the lines of a flat file on disk. A file owns its lines through pointers, so
 * a sort moves the pointers while the lines stay where they are. Avant supplies the order used by
 * TrierLignes, and TaillePageFEC the page size used by NbPages. NbLignes works apart from the
 * loaded lines: it streams the file in blocks and stores none of it.
 */
#include "connectors/GlobalFichierFEC.h"

#include "foundation/GlobalAppQuorlin.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Blanks and control characters, as the runtime's Trim removes them.
QString Rogner(const QString &texte)
{
    // For a text made of blanks only, debut reaches fin, the second loop stops at once and the
    // result is empty.
    qsizetype debut = 0, fin = texte.size();
    while (debut < fin && texte[debut].unicode() <= 0x20)
        ++debut;
    while (fin > debut && texte[fin - 1].unicode() <= 0x20)
        --fin;
    return debut == 0 && fin == texte.size() ? texte : texte.mid(debut, fin - debut);
}

int EntierDecimal(const QString &texte)
{
    // The digits are checked first because toInt alone would also take a sign or surrounding
    // spaces.
    bool ok = !texte.isEmpty();
    for (QChar c : texte)
        ok = ok && c >= u'0' && c <= u'9';
    if (!ok)
        throw rtl::EConvertError(rtl::texts::InvalidInteger.arg(texte));
    return texte.toInt();
}

// A TDateTime counts days, so 0.5 gives 43200000. Rounding to whole milliseconds keeps
// floating-point noise out of the comparison.
std::int64_t Millisecondes(rtl::TDateTime date) { return std::llround(date * 86400000.0); }

} // namespace

void TLigneFEC::Copier(const TLigneFEC &S)
{
    FJournalCode = S.FJournalCode;
    FJournalLib = S.FJournalLib;
    FEcritureNum = S.FEcritureNum;
    FEcritureDate = S.FEcritureDate;
    FCompteNum = S.FCompteNum;
    FCompteLib = S.FCompteLib;
    FCompAuxNum = S.FCompAuxNum;
    FCompAuxLib = S.FCompAuxLib;
    FPieceRef = S.FPieceRef;
    FPieceDate = S.FPieceDate;
    FEcritureLib = S.FEcritureLib;
    FDebit = S.FDebit;
    FCredit = S.FCredit;
    FEcritureLet = S.FEcritureLet;
    FDateLet = S.FDateLet;
    FValidDate = S.FValidDate;
    FMontantdevise = S.FMontantdevise;
    FIdevise = S.FIdevise;
}

QString TLigneFEC::ToJson() const { return rtl::RestObjectToJsonString(this); }

void TLigneFEC::TrimColonnes()
{
    // EcritureDate is absent because it is a date, not a text. A new text column has to be added
    // to this list by hand.
    for (QString *colonne : {&FJournalCode, &FJournalLib, &FEcritureNum, &FCompteNum, &FCompteLib, &FCompAuxNum,
                             &FCompAuxLib, &FPieceRef, &FPieceDate, &FEcritureLib, &FDebit, &FCredit, &FEcritureLet,
                             &FDateLet, &FValidDate, &FMontantdevise, &FIdevise})
        *colonne = Rogner(*colonne);
}

bool TLigneFEC::Avant(const TLigneFEC &A, const TLigneFEC &B)
{
    // Case counts here: "411A" comes before "411a", whereas the balance lists treat them as one
    // account.
    const int c = A.FCompteNum.compare(B.FCompteNum, Qt::CaseSensitive);
    if (c != 0)
        return c < 0;
    return Millisecondes(A.FEcritureDate) < Millisecondes(B.FEcritureDate);
}

QString TFichierFEC::FichierPlat() const
{
    // lastIndexOf gives -1 for an absent separator, so with neither present the cut starts at 0
    // and the whole name is returned.
    const qsizetype separateur = std::max(FFichierCompletPlat.lastIndexOf(u'/'), FFichierCompletPlat.lastIndexOf(u'\\'));
    return FFichierCompletPlat.mid(separateur + 1);
}

std::int32_t TFichierFEC::NbPages() const
{
    // Division rounded up: 25000 lines at 10000 a page give 2 + 1 = 3 pages, while 20000 give
    // exactly 2.
    const std::int64_t n = std::int64_t(FLignes.size()), p = TaillePageFEC();
    return std::int32_t(n / p + (n % p != 0 ? 1 : 0));
}

TLigneFEC &TFichierFEC::AjouterLigne(std::unique_ptr<TLigneFEC> Ligne)
{
    // Ligne must not be null, since it is dereferenced on return. The reference stays valid
    // through later additions and sorts, until the line itself is released.
    FLignes.push_back(std::move(Ligne));
    return *FLignes.back();
}

void TFichierFEC::TrierLignes()
{
    std::stable_sort(FLignes.begin(), FLignes.end(),
                     [](const auto &a, const auto &b) { return TLigneFEC::Avant(*a, *b); });
}

void TFichierFEC::Vider()
{
    // Swapping with an empty temporary frees the capacity, which clear() would keep.
    TListeLignesFEC().swap(FLignes);
    Flu = false;
}

void TFichierFEC::CopierLignes(const TListeLignesFEC &ATabLigneSource)
{
    // The source must not be this file's own list, which is emptied before it is read.
    FLignes.clear();
    FLignes.reserve(ATabLigneSource.size());
    for (const auto &source : ATabLigneSource) {
        auto ligne = std::make_unique<TLigneFEC>();
        // A null source still yields a blank line, so positions match those of the source.
        if (source)
            ligne->Copier(*source);
        FLignes.push_back(std::move(ligne));
    }
}

void TFichierFEC::TrimLignes()
{
    for (auto &ligne : FLignes)
        if (ligne)
            ligne->TrimColonnes();
}

QString TFichierFEC::ToJson() const { return rtl::RestObjectToJsonString(this); }

std::unique_ptr<TFichierFEC> TFichierFEC::FromJson(const QString &Value)
{
    return rtl::RestJsonToObject<TFichierFEC>(Value);
}

std::int32_t TFichierFEC::NbLignes(const QString &AFilename)
{
    rtl::TFileStream flux(AFilename, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    // A line ends at CR, LF or CR LF; a last line without an end counts too. Only the width
    // of a character matters for counting, so the ANSI page and UTF-8 read alike.
    char tampon[4096];
    std::int64_t lus = flux.Read(tampon, 3);
    int largeur = 1;
    bool grosBoutiste = false;
    std::int64_t debut = 0;
    if (lus >= 2 && uchar(tampon[0]) == 0xFF && uchar(tampon[1]) == 0xFE) {
        largeur = 2;
        debut = 2;
    } else if (lus >= 2 && uchar(tampon[0]) == 0xFE && uchar(tampon[1]) == 0xFF) {
        largeur = 2;
        grosBoutiste = true;
        debut = 2;
    } else if (lus == 3 && uchar(tampon[0]) == 0xEF && uchar(tampon[1]) == 0xBB && uchar(tampon[2]) == 0xBF) {
        debut = 3;
    }
    // Back to just after the mark, or to the start without one, so that text bytes read for the
    // test are counted.
    flux.Seek(debut, rtl::soBeginning);

    std::int64_t lignes = 0;
    // Both flags outlive a block, so a CR LF cut between two reads still counts once.
    bool ligneOuverte = false, apresCR = false;
    int octetEnAttente = -1; // first byte of a UTF-16 unit cut by the buffer
    for (;;) {
        lus = flux.Read(tampon, sizeof tampon);
        if (lus <= 0)
            break;
        for (std::int64_t i = 0; i < lus; ++i) {
            unsigned unite;
            if (largeur == 1) {
                unite = uchar(tampon[i]);
            } else {
                if (octetEnAttente < 0) {
                    octetEnAttente = uchar(tampon[i]);
                    continue;
                }
                const unsigned b = uchar(tampon[i]);
                unite = grosBoutiste ? (unsigned(octetEnAttente) << 8) | b : (b << 8) | unsigned(octetEnAttente);
                octetEnAttente = -1;
            }
            if (unite == '\n') {
                // The CR before this LF has already counted the line: "a", CR, LF, "b" gives 1 at
                // the CR, nothing at the LF and 1 more at the end.
                if (!apresCR)
                    ++lignes;
                apresCR = false;
                ligneOuverte = false;
            } else if (unite == '\r') {
                ++lignes;
                apresCR = true;
                ligneOuverte = false;
            } else {
                apresCR = false;
                ligneOuverte = true;
            }
        }
    }
    if (ligneOuverte || octetEnAttente >= 0)
        ++lignes;
    const std::int64_t sansEntete = lignes >= 1 ? lignes - 1 : 0;
    return std::int32_t(std::min<std::int64_t>(sansEntete, std::numeric_limits<std::int32_t>::max()));
}

std::int32_t TaillePageFEC()
{
    // The largest integer stands for no paging: NbPages then answers 1 for a file with lines.
    return RecupererIndiceApplicationCourante() == 0 ? 10000 : std::numeric_limits<std::int32_t>::max();
}

rtl::TDateTime DateFECVersDateTime(const QString &Texte)
{
    // "20240131" splits into 2024, 1 and 31. A text of six characters leaves the day empty, which
    // EntierDecimal refuses.
    const int annee = EntierDecimal(Texte.mid(0, 4));
    const int mois = EntierDecimal(Texte.mid(4, 2));
    const int jour = EntierDecimal(Texte.mid(6, 2));
    return rtl::EncodeDate(annee, mois, jour);
}
