/*
 * Converts texts to and from numbers, amounts, dates and lists. A number reader turns the given
 * separator into the locale's and lets the rtl parser work; a writer formats with the locale and
 * then makes the opposite change. The versions without a separator argument pass a comma to those
 * that take one. For lists, one routine does the splitting, and the text and line versions build
 * on its items.
 */
#include "foundation/GlobalTextes.h"

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/StringList.h"

#include <cmath>
#include <limits>

using namespace rtl;

namespace {


// Each accented letter of the first row becomes the plain letter below it.
const QString kAccents = QStringLiteral("ÀÂÄÇÈÉÊËÎÏÔÖÙÛÜŸàâäçèéêëîïôöùûüÿ");
// The position found in kAccents is used as an index here, so both texts must keep the same length
// and order.
const QString kPlain = QStringLiteral("AAACEEEEIIOOUUUYaaaceeeeiioouuuy");

// Latin-1 case moves by 32, except for the signs × and ÷ and for ß and ÿ, whose
// partners lie elsewhere (ÿ upper-cases to Ÿ, ß stays).
char16_t UpperLetter(char16_t c)
{
    // For example é, 0xE9, becomes É, 0xC9.
    if ((c >= u'a' && c <= u'z') || (c >= 0x00E0 && c <= 0x00FE && c != 0x00F7))
        return c - 32;
    if (c == 0x00FF)
        return 0x0178;
    return c;
}

char16_t LowerLetter(char16_t c)
{
    if ((c >= u'A' && c <= u'Z') || (c >= 0x00C0 && c <= 0x00DE && c != 0x00D7))
        return c + 32;
    return c;
}

// The text with its first `separateur` turned into the locale's decimal separator.
QString WithLocaleSeparator(const QString &texte, QChar separateur)
{
    const QChar locale = FormatSettings().DecimalSeparator;
    QString t = texte;
    if (separateur != locale) {
        // Only the first separator changes: with a full stop as the locale's separator, "1,5,2"
        // becomes "1.5,2" and the rest is left to the parser. A text without the separator passes
        // unchanged, so one already in the locale's form can be read too.
        const qsizetype at = t.indexOf(separateur);
        if (at >= 0)
            t[at] = locale;
    }
    return t;
}

QString ReplaceDecimalSeparator(QString texte, QChar separateur)
{
    return texte.replace(FormatSettings().DecimalSeparator, separateur);
}

} // namespace

QString SupprimerAccents(const QString &texte)
{
    QString result = texte;
    for (QChar &c : result) {
        const qsizetype at = kAccents.indexOf(c);
        if (at >= 0)
            c = kPlain[at];
    }
    return result;
}

// "jean-PAUL d'arc" becomes "Jean-Paul D'Arc": the hyphen, blank and apostrophe each set debutMot
// again. A digit also uses up the start of a word, so "3D" becomes "3d".
QString CapitaliserMots(const QString &texte)
{
    QString result = texte;
    bool debutMot = true;
    for (QChar &c : result) {
        const char16_t u = c.unicode();
        if (u == u' ' || u == u'\'' || u == u',' || u == u'-' || u == u'.') {
            debutMot = true;
        } else if (debutMot) {
            c = QChar(UpperLetter(u));
            debutMot = false;
        } else {
            c = QChar(LowerLetter(u));
        }
    }
    return result;
}

QString SupprimerBOM(const QString &texte)
{
    if (texte.startsWith(QChar(0xFEFF)) || texte.startsWith(QChar(0xFFFE)))
        return texte.mid(1);
    if (texte.startsWith(QStringLiteral("ï»¿")) || texte.startsWith(QStringLiteral("o;?")))
        return texte.mid(3);
    return texte;
}

// A line end at the very end counts only without trimming: "abc\r\n" gives true as it stands and
// false once trimmed. A lone CR or LF does not count.
bool ContientRetourLigne(const QString &texte, bool trim, bool trimRight)
{
    QString t = texte;
    if (trim)
        t = Trim(t);
    if (trimRight)
        t = TrimRight(t);
    return t.contains(QStringLiteral("\r\n"));
}

QString SupprimerCaractere(const QString &texte, QChar caractere)
{
    // The hyphen is special only when it is the whole text; in "-5" it stays, unless it is the
    // character to remove.
    if (texte.isEmpty() || texte == QStringLiteral("-"))
        return QString();
    QString result = texte;
    return result.remove(caractere);
}

QString SupprimerSeparateurMilliers(const QString &texte)
{
    return SupprimerCaractere(texte, FormatSettings().ThousandSeparator);
}

double TexteVersReelSeparateur(const QString &texte, QChar separateur, double defaut)
{
    return StrToFloatDef(WithLocaleSeparator(texte, separateur), defaut);
}

double TexteVersReelDefaut(const QString &texte, double defaut) { return TexteVersReelSeparateur(texte, u',', defaut); }

bool TexteVersReel(const QString &texte, double &valeur)
{
    // The infinities serve as failure marks, since a number read from ordinary text is finite.
    // Where the locale uses a comma, "12.5" fails the first attempt, then its full stop becomes a
    // comma and 12.5 is read. When both attempts fail, valeur is left untouched.
    constexpr double inf = std::numeric_limits<double>::infinity();
    double v = TexteVersReelSeparateur(texte, u',', -inf);
    if (v == -inf) {
        v = TexteVersReelSeparateur(texte, u'.', inf);
        if (v == inf)
            return false;
    }
    valeur = v;
    return true;
}

Currency TexteVersMontantSeparateur(const QString &texte, QChar separateur, Currency defaut)
{
    // The text is read straight into an amount, without passing through a double.
    return StrToCurrDef(WithLocaleSeparator(texte, separateur), defaut);
}

Currency TexteVersMontant(const QString &texte, Currency defaut)
{
    return TexteVersMontantSeparateur(texte, u',', defaut);
}

QString ReelVersTexteSeparateur(double valeur, QChar separateur)
{
    return ReplaceDecimalSeparator(FloatToStr(valeur), separateur);
}

QString ReelVersTexte(double valeur) { return ReelVersTexteSeparateur(valeur, u','); }

QString MontantVersTexteSeparateur(Currency valeur, QChar separateur)
{
    return ReplaceDecimalSeparator(CurrToStr(valeur), separateur);
}

QString MontantVersTexte(Currency valeur) { return MontantVersTexteSeparateur(valeur, u','); }

TDateTime TexteVersDate(const QString &texte, TDateTime defaut)
{
    // The default answers only for a wrong length. Within ten characters, a part that is not a
    // number becomes 0, which EncodeDate then refuses as a day or a month.
    if (texte.size() != 10)
        return defaut;
    const int jour = StrToIntDef(texte.mid(0, 2), 0);
    const int mois = StrToIntDef(texte.mid(3, 2), 0);
    const int annee = StrToIntDef(texte.mid(6, 4), 0);
    return EncodeDate(annee, mois, jour);
}

void JoindreChaine(const QStringList &items, QString &texte, QChar separateur)
{
    texte.clear();
    // With a semicolon as separator, the items a;b and c"d give "a;b";"c""d". An empty list and a
    // list of one empty item both give an empty text.
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            texte += separateur;
        const QString &item = items[i];
        if (item.contains(separateur) || item.contains(u'"')) {
            QString quoted = item;
            texte += u'"' + quoted.replace(u'"', QStringLiteral("\"\"")) + u'"';
        } else {
            texte += item;
        }
    }
}

void DecouperChaine(const QString &texte, QStringList &items, QChar separateur, QChar quote)
{
    // A string list's strict delimited text follows the same rules.
    TStringList list;
    // Without this, blanks would separate items too: "a b;c" must give "a b" and "c".
    list.StrictDelimiter = true;
    list.Delimiter = separateur;
    list.QuoteChar = quote;
    list.SetDelimitedText(texte);
    items = list.ToStringList();
}

QString DecouperChaineEnTexte(const QString &texte, QChar separateur)
{
    QStringList items;
    DecouperChaine(texte, items, separateur, u'"');
    QString result;
    for (const QString &item : items) {
        // The test looks at the text built so far, not at the position: with a semicolon, ";a;;b"
        // gives "a", CR, CR, "b". The first empty item is lost while the middle one stays as an
        // empty line.
        if (!result.isEmpty())
            result += u'\r';
        result += item;
    }
    return result;
}

void DecouperChaineLignes(const QString &texte, TStrings &lignes, QChar separateur)
{
    // The text is built before the update begins, so a failure here leaves the list as it was.
    const QString text = DecouperChaineEnTexte(texte, separateur);
    lignes.BeginUpdate();
    try {
        lignes.SetText(text);
    } catch (...) {
        // The update must be closed on this path as well, or the list would stay in its updating
        // state; the exception then goes on to the caller.
        lignes.EndUpdate();
        throw;
    }
    lignes.EndUpdate();
}
