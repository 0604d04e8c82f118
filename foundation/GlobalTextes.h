#pragma once
// The library's stateless text routines: French accents, capitalising, byte-order marks,
// number and amount texts that take a comma as decimal separator whatever the locale
// (documents store numbers that way), the fixed date form "DD/MM/YYYY", and separated
// lists with quoted items. The locale is the process's format settings, read at each call.
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <QString>
#include <QStringList>

namespace rtl {
class TStrings;
}

// Texts and characters

// The accented letters À Â Ä Ç È É Ê Ë Î Ï Ô Ö Ù Û Ü Ÿ (and their lower-case twins)
// become plain letters; every other character stays.
QString SupprimerAccents(const QString &texte);
// The first letter of each word upper-cased, the others lower-cased; words are separated
// by blank, apostrophe, comma, hyphen and full stop. Only A-Z and Latin-1 letters change.
QString CapitaliserMots(const QString &texte);
// Drops one leading byte-order mark: U+FEFF, U+FFFE, or its UTF-8 bytes read as ANSI
// ("ï»¿") or as ASCII with replacement ("o;?").
QString SupprimerBOM(const QString &texte);
// Whether the text holds CR LF, after an optional trim of both ends or of its end.
bool ContientRetourLigne(const QString &texte, bool trim = false, bool trimRight = false);
// The text without any `caractere`; an empty text or "-" gives an empty text.
QString SupprimerCaractere(const QString &texte, QChar caractere);
QString SupprimerSeparateurMilliers(const QString &texte);

// Numbers and amounts. The readers replace the first `separateur` by the locale's decimal
// separator (when they differ) and read the result with the locale; they never raise.

double TexteVersReelSeparateur(const QString &texte, QChar separateur, double defaut);
double TexteVersReelDefaut(const QString &texte, double defaut);
// Tries "," then "."; true and the value when one of them reads.
bool TexteVersReel(const QString &texte, double &valeur);
rtl::Currency TexteVersMontantSeparateur(const QString &texte, QChar separateur, rtl::Currency defaut);
rtl::Currency TexteVersMontant(const QString &texte, rtl::Currency defaut);

// The general form (15 significant digits; up to four decimals for amounts, no thousand
// separator) with the locale's decimal separator replaced by `separateur`.
QString ReelVersTexteSeparateur(double valeur, QChar separateur);
QString ReelVersTexte(double valeur);
QString MontantVersTexteSeparateur(rtl::Currency valeur, QChar separateur);
QString MontantVersTexte(rtl::Currency valeur);

// "DD/MM/YYYY" (characters 3 and 6 may be anything); a text of another length gives the
// default. A ten-character text that is not a date raises EConvertError.
rtl::TDateTime TexteVersDate(const QString &texte, rtl::TDateTime defaut);

// Lists

// Items joined by the separator; an item holding the separator or a double quote is
// written between double quotes, its double quotes doubled.
void JoindreChaine(const QStringList &items, QString &texte, QChar separateur);
// The items of a separated text; a quoted item runs to the next single quote character
// (a doubled one stands for one). A final separator gives a final empty item.
void DecouperChaine(const QString &texte, QStringList &items, QChar separateur, QChar quote = u'"');
// The items joined by CR; empty items before the first non-empty text disappear.
QString DecouperChaineEnTexte(const QString &texte, QChar separateur);
// Replaces the list's lines by those items, within one update of the list.
void DecouperChaineLignes(const QString &texte, rtl::TStrings &lignes, QChar separateur);
