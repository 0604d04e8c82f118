// Document values and the zlib stream routines. Fixtures under data/documents were made
// with Python's zlib (levels 1, 6 and 9, and a 512-byte window) and by hand.
#include "foundation/GlobalFichierZEL.h"

#include "platform/rtl/Codec.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/StringList.h"
#include "tests/support/qstring_printer.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using rtl::Currency;
using rtl::TMemoryStream;

namespace {

// A file that cannot be opened is reported as a failure, but the function goes on and returns an
// empty array.
QByteArray fixture(const char *name)
{
    QFile f(QStringLiteral(ZEL_TEST_DATA "/documents/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

Currency montant(double v) { return Currency::FromDouble(v); }

// French settings with the two number separators swapped for point and comma; date and time
// formats stay French. Values written under these settings must look the same in the document.
rtl::TFormatSettings pointDecimal()
{
    rtl::TFormatSettings s = rtl::TFormatSettings::French();
    s.DecimalSeparator = u'.';
    s.ThousandSeparator = u',';
    return s;
}

// A document holding the given lines (as a file would give them).
void charger(TFichierApp &doc, const QString &texte) { doc.SetText(texte); }

// Gives the raw text of a key, bypassing the typed readers. The marker keeps a missing key apart
// from one holding empty text.
QString valeur(TFichierApp &doc, const QString &section, const QString &cle)
{
    return doc.ReadString(section, cle, QStringLiteral("<absent>"));
}

} // namespace

// ==================================================================== round trips

class AllerRetour : public ::testing::TestWithParam<bool> {
protected:
    // Installed when the fixture is built and lifted when it is destroyed, so a whole test body
    // runs under one separator. It comes before the document so that the document is also built
    // under it.
    rtl::ScopedFormatSettings reglages{GetParam() ? pointDecimal() : rtl::TFormatSettings::French()};
    TFichierApp doc;
};

// The suite runs twice, false for the French comma and true for the point, and the names show
// which run failed.
INSTANTIATE_TEST_SUITE_P(Separateurs, AllerRetour, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Point" : "Virgule"; });

// Every family writes the same text whatever the decimal separator, and reads it back.
TEST_P(AllerRetour, EveryFamilyWritesItsFileFormAndReadsItBack)
{
    doc.SetSection("S");
    const rtl::TDateTime jour = rtl::EncodeDate(2024, 11, 5);
    const rtl::TDateTime instant = rtl::EncodeDateTime(2024, 11, 5, 7, 8, 9, 0);
    const QUuid guid = QUuid::fromString(QStringLiteral("{6f9619ff-8b86-d011-b42d-00c04fc964ff}"));
    // The length is given because the data holds zero bytes: taken as a C string it would stop
    // after the first 8 of its 16 bytes.
    TMemoryStream image(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    // One row is a full cycle for one value family: write, compare the raw text, read back. The
    // lambdas capture by reference, so they share the document and the sample values above.
    struct Ligne {
        const char *cle;
        std::function<void()> ecrire;
        // The file form is fixed: amounts and rates take a comma, dates go day first, and a memo
        // is the hexadecimal of its code page bytes. The text é, CR, LF, € thus gives E9, 0D, 0A,
        // 80.
        QString texte; // empty: checked by the reader only
        // Compares with the original value. The variables mostly start from something else, so a
        // reader that does nothing fails.
        std::function<bool()> relire;
    } lignes[] = {
        {"Chaine", [&] { doc.EcrireChaine("Chaine", "a = b ; c", ""); }, "a = b ; c",
         [&] { QString v; doc.LireChaine("Chaine", v, "x"); return v == "a = b ; c"; }},
        {"Guid", [&] { doc.EcrireGuid("Guid", guid); }, "{6F9619FF-8B86-D011-B42D-00C04FC964FF}",
         [&] { QUuid v; doc.LireGuid("Guid", v); return v == guid; }},
        {"Index", [&] { doc.EcrireIndex("Index", std::int16_t(-32768), 0); }, "-32768",
         [&] { std::int16_t v = 0; doc.LireIndex("Index", v, 0); return v == -32768; }},
        {"Option", [&] { doc.EcrireOption("Option", std::int16_t(7), 0); }, "7",
         [&] { std::int16_t v = 0; doc.LireOption("Option", v, 0); return v == 7; }},
        {"Nombre", [&] { doc.EcrireNombre("Nombre", std::int32_t(-2147483647 - 1), 0); }, "-2147483648",
         [&] { std::int32_t v = 0; doc.LireNombre("Nombre", v, 0); return v == -2147483647 - 1; }},
        {"Reel", [&] { doc.EcrireNombre("Reel", 1e-7, 0.0); }, "1E-7",
         [&] { double v = 0; doc.LireNombre("Reel", v, 0.0); return v == 1e-7; }},
        {"Temps", [&] { doc.EcrireTemps("Temps", 3600, 0); }, "3600",
         [&] { std::int32_t v = 0; doc.LireTemps("Temps", v, 0); return v == 3600; }},
        {"Couleur", [&] { doc.EcrireCouleur("Couleur", -16777201, 0); }, "-16777201",
         [&] { std::int32_t v = 0; doc.LireCouleur("Couleur", v, 0); return v == -16777201; }},
        {"Montant", [&] { doc.EcrireMontant("Montant", montant(-1234.5678), Currency()); }, "-1234,5678",
         [&] { Currency v; doc.LireMontant("Montant", v, Currency()); return v == montant(-1234.5678); }},
        {"Taux", [&] { doc.EcrireTaux("Taux", 0.055, 0); }, "0,055",
         [&] { double v = 0; doc.LireTaux("Taux", v, 0); return v == 0.055; }},
        {"Grand", [&] { doc.EcrireTaux("Grand", 1.5e20, 0); }, "1,5E20",
         [&] { double v = 0; doc.LireTaux("Grand", v, 0); return v == 1.5e20; }},
        {"Coche", [&] { doc.EcrireCoche("Coche", true, false); }, "1",
         [&] { bool v = false; doc.LireCoche("Coche", v, false); return v; }},
        {"Etat", [&] { doc.EcrireEtat("Etat", false, true); }, "0",
         [&] { bool v = true; doc.LireEtat("Etat", v, true); return !v; }},
        {"Date", [&] { doc.EcrireDate("Date", jour, 0); }, "05/11/2024",
         [&] { rtl::TDateTime v = 0; doc.LireDate("Date", v, 0); return v == jour; }},
        {"DateTime", [&] { doc.EcrireDateTime("DateTime", instant, 0); }, "05/11/2024 07:08:09",
         [&] { rtl::TDateTime v = 0; doc.LireDateTime("DateTime", v, 0); return std::abs(v - instant) < 1e-9; }},
        {"Memo", [&] { doc.EcrireMemo("Memo", "é\r\n€", ""); }, "E90D0A80",
         [&] { QString v; doc.LireMemo("Memo", v, ""); return v == "é\r\n€"; }},
        {"Texte", [&] { doc.EcrireTexte("Texte", "Long, très long\r\ntexte", ""); }, "",
         [&] { QString v; doc.LireTexte("Texte", v, ""); return v == "Long, très long\r\ntexte"; }},
        {"Dessin", [&] { doc.EcrireDessin("Dessin", &image); }, "",
         [&] {
             std::unique_ptr<TMemoryStream> v;
             doc.LireDessin("Dessin", v);
             // The reader creates the stream, so the pointer is checked before its bytes are
             // compared.
             return v && v->Memory() == image.Memory();
         }},
    };
    for (const Ligne &l : lignes) {
        // Writing comes first, since the two checks below read the key that it leaves. The names
        // differ from row to row, so rows do not overwrite one another.
        l.ecrire();
        if (!l.texte.isEmpty()) {
            EXPECT_EQ(valeur(doc, "S", l.cle), l.texte) << l.cle;
        }
        EXPECT_TRUE(l.relire()) << l.cle;
    }
    // Texte and Dessin are a zlib stream of level 1, in upper-case hexadecimal.
    EXPECT_TRUE(valeur(doc, "S", "Texte").startsWith("7801")) << valeur(doc, "S", "Texte");
    EXPECT_TRUE(valeur(doc, "S", "Dessin").startsWith("7801"));
    // Equal to its own upper-case form, so it holds no lower-case hexadecimal digit.
    EXPECT_EQ(valeur(doc, "S", "Texte"), valeur(doc, "S", "Texte").toUpper());
}

TEST_P(AllerRetour, ListsRoundTripThroughTheirQuotedForm)
{
    doc.SetSection("L");
    // Covers the cases that matter in a list: a fraction, a zero, a negative whole number and
    // 0.0001, the smallest step of a Currency.
    const Currency montants[] = {montant(12.5), Currency(), montant(-3), montant(0.0001)};
    // A count of -1 stands for the whole array, here four elements.
    doc.EcrireMontant("Montants", montants, -1);
    // A comma separates the items, so a number with a decimal comma must be quoted. Zero becomes
    // an empty item and -3 needs no quotes.
    EXPECT_EQ(valeur(doc, "L", "Montants"), "\"12,5\",,-3,\"0,0001\"");
    // Filled with 9 so that the zero element proves that an empty item is really stored, not
    // skipped.
    Currency relus[4] = {montant(9), montant(9), montant(9), montant(9)};
    doc.LireMontant("Montants", relus, -1);
    EXPECT_TRUE(std::equal(std::begin(relus), std::end(relus), std::begin(montants)));

    const double taux[] = {1.5, 0, 2};
    doc.EcrireTaux("Taux", taux, -1);
    EXPECT_EQ(valeur(doc, "L", "Taux"), "\"1,5\",,2");
    double tauxLus[3] = {7, 7, 7};
    doc.LireTaux("Taux", tauxLus, -1);
    EXPECT_EQ(tauxLus[0], 1.5);
    EXPECT_EQ(tauxLus[1], 0);
    EXPECT_EQ(tauxLus[2], 2);

    // The separator, an empty text and the quote character itself are the contents that could
    // break the list form.
    const QString memos[] = {"a,b", "", "\"q\""};
    doc.EcrireMemo("Memos", memos, -1);
    QString memosLus[3];
    doc.LireMemo("Memos", memosLus, -1);
    EXPECT_TRUE(std::equal(std::begin(memosLus), std::end(memosLus), std::begin(memos)));

    const std::int32_t temps[] = {0, -5, 0x7FFFFFFF};
    doc.EcrireTempsTab("Temps", 2, temps, -1);
    // The index 2 is joined to the key name, and the zero in first place leaves the text starting
    // with a comma.
    EXPECT_EQ(valeur(doc, "L", "Temps2"), ",-5,2147483647");
    std::int32_t tempsLus[3] = {1, 1, 1};
    doc.LireTempsTab("Temps", 2, tempsLus, -1);
    EXPECT_TRUE(std::equal(std::begin(tempsLus), std::end(tempsLus), std::begin(temps)));
}

// ==================================================================== scalar rules

TEST(ValeursDocument, AValueEqualToItsDefaultIsWrittenOnlyWhenForced)
{
    TFichierApp doc;
    doc.SetSection("S");
    doc.EcrireChaine("Nom", "Dupont", "Dupont");
    // The value equals the default given by the caller, so no key is created at all.
    EXPECT_FALSE(doc.VerifierZone("Nom"));
    doc.EcrireChaine("Nom", "dupont", "Dupont"); // case counts
    EXPECT_EQ(valeur(doc, "S", "Nom"), "dupont");
    // A value set back to its default keeps what the key held...
    doc.EcrireChaine("Nom", "Dupont", "Dupont");
    EXPECT_EQ(valeur(doc, "S", "Nom"), "dupont");
    // ...unless the writer is forced.
    doc.SetForcerEcritureValeur(true);
    doc.EcrireChaine("Nom", "Dupont", "Dupont");
    EXPECT_EQ(valeur(doc, "S", "Nom"), "Dupont");
    // Back to normal, because the checks that follow rely on defaults being skipped.
    doc.SetForcerEcritureValeur(false);

    doc.EcrireMontant("M", montant(1.5), montant(1.5));
    doc.EcrireCoche("C", true, true);
    doc.EcrireDate("D", 45000, 45000);
    EXPECT_FALSE(doc.VerifierZone("M") || doc.VerifierZone("C") || doc.VerifierZone("D"));
    // A rate that is not a number never equals its default.
    doc.EcrireTaux("T", std::nan(""), std::nan(""));
    // NaN compares unequal even to itself, so the test against the default fails and the value is
    // written.
    EXPECT_EQ(valeur(doc, "S", "T"), "NAN");
    // Texte and Guid always write.
    doc.EcrireTexte("X", "", "");
    // Empty text rather than the marker: the key exists, although value and default are equal.
    EXPECT_EQ(valeur(doc, "S", "X"), "");
    doc.EcrireGuid("G", QUuid());
    EXPECT_EQ(valeur(doc, "S", "G"), "{00000000-0000-0000-0000-000000000000}");
}

TEST(ValeursDocument, EmptyAndUnreadableValuesGiveTheirDefaults)
{
    TFichierApp doc;
    // One key per difficulty: an empty value, a word, numbers in several notations, one too large
    // for 16 bits, and two malformed identifiers.
    charger(doc, "[S]\r\nVide=\r\nOui=oui\r\nMoins=-1\r\nUn=1\r\nHexa=0x10\r\nDollar=$1F\r\nZero=0\r\n"
                 "Grand=70000\r\nPasGuid={6F9619FF-8B86-D011-B42D}\r\nSansAccolades=6F9619FF-8B86-D011-B42D-00C04FC964FF\r\n");
    doc.SetSection("S");
    QString s;
    doc.LireChaine("Vide", s, "def");
    EXPECT_EQ(s, ""); // present: the empty text, not the default
    doc.LireChaine("Absent", s, "def");
    EXPECT_EQ(s, "def");
    std::int32_t n = 0;
    doc.LireNombre("Vide", n, 42);
    // For a number an empty value counts as unreadable and gives the default, unlike for a string.
    EXPECT_EQ(n, 42);
    doc.LireNombre("Dollar", n, 0);
    // The dollar sign marks hexadecimal: 1F is 16 + 15 = 31.
    EXPECT_EQ(n, 31);
    doc.LireMemo("Vide", s, "memo");
    // Memo and Texte fall back to the default on an empty value, while LireChaine above returned
    // the empty text.
    EXPECT_EQ(s, "memo");
    doc.LireTexte("Vide", s, "texte");
    EXPECT_EQ(s, "texte");
    Currency m;
    doc.LireMontant("Oui", m, montant(3));
    EXPECT_EQ(m, montant(3));
    std::int16_t i = 0;
    doc.LireIndex("Grand", i, 0);
    EXPECT_EQ(i, 4464); // the low 16 bits of 70000

    // A number other than zero is true, whatever its sign or notation. The word oui is no number,
    // so it gives the default, once true and once false.
    struct {
        const char *cle;
        bool defaut, attendu;
    } coches[] = {{"Moins", false, true}, {"Un", false, true},  {"Hexa", false, true},
                  {"Zero", true, false},  {"Oui", true, true},  {"Oui", false, false}};
    for (const auto &c : coches) {
        // Starts as the opposite of the expected result, so a reader that leaves the variable
        // alone fails.
        bool b = !c.attendu;
        doc.LireCoche(c.cle, b, c.defaut);
        EXPECT_EQ(b, c.attendu) << c.cle;
    }
    // Not null at first, so the first key shows that the reader clears the variable. Without its
    // braces even a complete identifier is refused.
    QUuid g = QUuid::createUuid();
    for (const char *cle : {"Vide", "Absent", "PasGuid", "SansAccolades"}) {
        doc.LireGuid(cle, g);
        EXPECT_TRUE(g.isNull()) << cle;
    }
}

TEST(ValeursDocument, AmountsAndDatesReadWhateverTheRegionalSettings)
{
    TFichierApp doc;
    charger(doc, "[S]\r\nVirgule=1234,5\r\nPoint=1234.5\r\nDate=31/12/2024\r\nInstant=31/12/2024 23:59:58\r\n"
                 "Ambigu=05/11/2024\r\n");
    doc.SetSection("S");
    Currency m;
    {
        // Limited to this block: the point settings end at the brace, and the reads after it run
        // under the settings in force before.
        rtl::ScopedFormatSettings point(pointDecimal());
        doc.EcrireMontant("Ecrit", montant(1234.5), Currency());
        doc.LireMontant("Virgule", m, Currency());
        // The comma form is read although the current decimal separator is a point, so a document
        // can move between machines.
        EXPECT_EQ(m, montant(1234.5));
        doc.LireMontant("Point", m, Currency());
        EXPECT_EQ(m, montant(1234.5));
    }
    EXPECT_EQ(valeur(doc, "S", "Ecrit"), "1234,5");
    doc.LireMontant("Point", m, montant(-1)); // the French settings do not read a full stop
    EXPECT_EQ(m, montant(-1));

    // A month-first locale and a locale with other separators.
    rtl::TFormatSettings us = rtl::TFormatSettings::Invariant();
    // French settings with dots in dates and times, so the slashes and colons of the file match
    // neither separator.
    rtl::TFormatSettings de = rtl::TFormatSettings::French();
    de.DateSeparator = u'.';
    de.ShortDateFormat = "dd.mm.yyyy";
    de.TimeSeparator = u'.';
    for (const auto &reglage : {us, de}) {
        rtl::ScopedFormatSettings scoped(reglage);
        rtl::TDateTime d = 0;
        doc.LireDate("Date", d, 0);
        // Read month first, 31 cannot be a month, so the reader has to fall back on the day-first
        // form of the file.
        EXPECT_EQ(d, rtl::EncodeDate(2024, 12, 31));
        doc.LireDateTime("Instant", d, 0);
        // The time is a fraction of a day held in a double, hence a tolerance instead of an exact
        // comparison.
        EXPECT_NEAR(d, rtl::EncodeDateTime(2024, 12, 31, 23, 59, 58, 0), 1e-9);
        doc.EcrireDateTime("Ecrit", rtl::EncodeDateTime(2024, 1, 2, 3, 4, 5, 0), 0);
        // Written day first with slashes and colons under both settings, unlike the regional
        // forms.
        EXPECT_EQ(valeur(doc, "S", "Ecrit"), "02/01/2024 03:04:05");
    }
    // The regional format is tried first: a month-first locale reads 05/11 as 11 May.
    rtl::ScopedFormatSettings scoped(us);
    rtl::TDateTime d = 0;
    doc.LireDate("Ambigu", d, 0);
    EXPECT_EQ(d, rtl::EncodeDate(2024, 5, 11));
    doc.LireDate("Absent", d, 12.0);
    // A missing key gives the caller's default, not zero.
    EXPECT_EQ(d, 12.0);
}

TEST(ValeursDocument, IndexedKeysAndSections)
{
    TFichierApp doc;
    doc.SetSection("S");
    doc.EcrireChaineTab("Nom", 3, "trois", "");
    // An index of -1 means no index: the key is used as it stands, while 3 gives Nom3.
    doc.EcrireChaineTab("Nom", -1, "seul", "");
    EXPECT_EQ(valeur(doc, "S", "Nom3"), "trois");
    EXPECT_EQ(valeur(doc, "S", "Nom"), "seul");
    QString s;
    doc.LireChaineTab("Nom", 3, s, "");
    EXPECT_EQ(s, "trois");
    doc.LireChaineTab("Nom", -1, s, "");
    EXPECT_EQ(s, "seul");

    doc.EcrireChaineSection("Extension", "Extension", "zel", "");
    // The current section is still S, so the extension is looked up in its own section whatever is
    // selected.
    EXPECT_EQ(doc.LireFichierExtension(), "zel");
    EXPECT_TRUE(doc.VerifierZone("S", "nom3")); // keys compared without regard to case
    rtl::TStringList liste;
    liste.Add("ancien");
    doc.LireSection("S", liste);
    // The earlier item is gone, so the list is replaced rather than extended, and the keys keep
    // the order of writing.
    EXPECT_EQ(liste.Text(), "Nom3=trois\r\nNom=seul\r\n");
    doc.RazSection("S");
    // The section itself disappears, not just its keys.
    EXPECT_FALSE(doc.VerifierSection("S"));
}

TEST(ValeursDocument, TextFormHasOneEmptyLineAfterEachSection)
{
    TFichierApp doc;
    doc.WriteString("A", "k", "v");
    // Reloads the document's own text with one more section. The blank line after the first must
    // not be doubled, and the second gets its own.
    charger(doc, doc.Text() + "[B]\r\n");
    EXPECT_EQ(doc.Text(), "[A]\r\nk=v\r\n\r\n[B]\r\n\r\n");
}

TEST(ValeursDocument, MemoKeepsOnlyWhatTheCodePageHolds)
{
    TFichierApp doc;
    doc.SetSection("S");
    doc.EcrireMemo("M", "Ω", "");
    // The code page has no Ω, so it is stored as a question mark, byte 3F. The loss happens when
    // writing, and reading back cannot undo it.
    EXPECT_EQ(valeur(doc, "S", "M"), "3F");
    QString s;
    doc.LireMemo("M", s, "");
    EXPECT_EQ(s, "?");
}

// ==================================================================== lists

TEST(ListesDocument, BooleanListsUseMinusOneAndEmptyItems)
{
    TFichierApp doc;
    doc.SetSection("S");
    const bool coches[] = {true, false, true};
    doc.EcrireCoche("C", coches, -1);
    // True is -1 in a list, whereas a single check box writes 1; false is an empty item.
    EXPECT_EQ(valeur(doc, "S", "C"), "-1,,-1");
    const bool faux[] = {false, false};
    doc.EcrireCoche("C", faux, -1); // all zero: nothing written, the key kept
    EXPECT_EQ(valeur(doc, "S", "C"), "-1,,-1");
    doc.EcrireCoche("Neuf", faux, -1);
    EXPECT_FALSE(doc.VerifierZone("Neuf"));
    doc.EcrireCoche("Deux", coches, 2);
    // A count of 2 takes just the first two elements, true and false, which gives -1 followed by
    // an empty item.
    EXPECT_EQ(valeur(doc, "S", "Deux"), "-1,");
    doc.EcrireCoche("Rien", coches, 0);
    // With a count of 0 there is nothing to write, so no key is created.
    EXPECT_FALSE(doc.VerifierZone("Rien"));
}

TEST(ListesDocument, FixedArraysReadTheirCountAndZeroWhatIsMissing)
{
    TFichierApp doc;
    // The fixture holds code page bytes, so it is decoded to text before being loaded.
    charger(doc, rtl::AnsiDecode(fixture("valeurs.ini")));
    doc.SetSection("Valeurs");

    // The last two start as true and the count is 5, so the fifth must be cleared while the sixth
    // must keep its value.
    bool coches[6] = {false, false, false, false, true, true};
    doc.LireCoche("Coches", coches, 5);
    const bool attendu[6] = {true, false, true, false, false, true}; // the 6th is past Nb
    EXPECT_TRUE(std::equal(std::begin(coches), std::end(coches), std::begin(attendu)));

    // Filled with 9, a value that is not expected in the result, so an element left untouched
    // shows up.
    std::int16_t options[5] = {9, 9, 9, 9, 9};
    doc.LireOption("Options", options, -1);
    const std::int16_t optionsAttendues[5] = {1, 0, 0, 4464, 0}; // unreadable and missing items are 0
    EXPECT_TRUE(std::equal(std::begin(options), std::end(options), std::begin(optionsAttendues)));

    double taux[2] = {5, 5};
    doc.LireTaux("Absent", taux, 1); // absent: every element zero, whatever Nb
    EXPECT_EQ(taux[0], 0);
    EXPECT_EQ(taux[1], 0);
    // This form takes the section as an argument. The first element gets the item that was read
    // and the second is set to zero.
    doc.LireNombre("Valeurs", "Taux3", taux, -1);
    EXPECT_EQ(taux[0], 1.5);
    EXPECT_EQ(taux[1], 0);
}

TEST(ListesDocument, GrowableArraysTakeTheirDefaultAndSize)
{
    TFichierApp doc;
    charger(doc, rtl::AnsiDecode(fixture("valeurs.ini")));
    doc.SetSection("Valeurs");

    ArraySmallInt options;
    doc.LireOption("Absent", options, 3, 7);
    // The empty array grows to the requested three elements, all holding the default 7.
    EXPECT_EQ(options, ArraySmallInt({7, 7, 7}));
    options = {1, 2, 3, 4, 5, 6};
    // The array already holds six elements and the count is 5, so the last one keeps its 6 and the
    // array is not shortened.
    doc.LireOption("Options", options, 5, 7);
    // An empty item is the writer's zero; "x" does not read; past the items, the default.
    EXPECT_EQ(options, ArraySmallInt({1, 0, 7, 4464, 7, 6}));

    ArrayCurrency montants{montant(1)};
    doc.LireMontant("Montants", montants, 2, montant(9), true);
    // With the last argument true, the four items of the key set the size although the count is 2.
    EXPECT_EQ(montants, ArrayCurrency({montant(12.5), Currency(), montant(-3), montant(0.0001)}));
    montants.clear();
    doc.LireMontant("Valeurs", "Montants", montants, 6, montant(9), false);
    // With it false the count decides: four items are read and the remaining two take the default
    // 9.
    EXPECT_EQ(montants, ArrayCurrency({montant(12.5), Currency(), montant(-3), montant(0.0001), montant(9), montant(9)}));

    ArrayBoolean coches{false, false};
    // A count of -1 keeps the size the array already has, two elements here.
    doc.LireCoche("Coches", coches, -1, true);
    EXPECT_EQ(coches, ArrayBoolean({true, false}));
    coches.clear();
    doc.LireCoche("Vide", coches, 2, true);
    // No items to read, so the requested two elements take the default, which is true.
    EXPECT_EQ(coches, ArrayBoolean({true, true}));

    // Written lists read back through the growable forms too.
    const bool ecrits[] = {true, false, true};
    doc.EcrireCoche("Ecrits", ecrits, -1);
    coches.clear();
    doc.LireCoche("Ecrits", coches, 3, true);
    // The empty middle item reads as false although the default is true: empty means a written
    // zero, not a missing value.
    EXPECT_EQ(coches, ArrayBoolean({true, false, true}));
}

TEST(ListesDocument, IntegerListResizesOnlyWhenTheKeyHoldsItems)
{
    TFichierApp doc;
    charger(doc, "[S]\r\nL=4,x,6\r\nVide=\r\n");
    ArrayLongInt tab{1, 2};
    doc.LireTabNombre("S", "Vide", tab, 5);
    // An empty key leaves the array alone, size and content, even though five elements are asked
    // for.
    EXPECT_EQ(tab, ArrayLongInt({1, 2}));
    doc.LireTabNombre("S", "L", tab, -1);
    // A count of -1 resizes to the three items found, and the unreadable x becomes 0.
    EXPECT_EQ(tab, ArrayLongInt({4, 0, 6}));
    tab = {1, 2, 3, 8, 9};
    doc.LireTabNombre("S", "L", tab, 4);
    // Cut from five elements to four. Just three items exist, so the fourth element keeps its
    // former 8 instead of being cleared.
    EXPECT_EQ(tab, ArrayLongInt({4, 0, 6, 8}));
    tab.clear();
    doc.LireTabNombre("S", "L", tab, 5);
    // Growing from empty to five leaves zeros after the three items.
    EXPECT_EQ(tab, ArrayLongInt({4, 0, 6, 0, 0}));
}

// ==================================================================== files of other programs

TEST(ValeursDocument, ReadsTheValuesOfAHandWrittenDocument)
{
    TFichierApp doc;
    charger(doc, rtl::AnsiDecode(fixture("valeurs.ini")));
    doc.SetSection("Valeurs");
    QString s;
    doc.LireChaine("Nom", s, "");
    EXPECT_EQ(s, "Société Générale");
    doc.LireMemo("Memo", s, "");
    EXPECT_EQ(s, "Ligne 1\r\nLigne 2 : été");
    doc.LireTexte("Texte", s, "");
    EXPECT_EQ(s, QString("Un long texte, avec des virgules ; et des accents : àéè €\r\n").repeated(3));
    // Starts null, so the reader has to create the stream itself.
    std::unique_ptr<TMemoryStream> dessin;
    doc.LireDessin("Dessin", dessin);
    ASSERT_TRUE(dessin);
    EXPECT_EQ(dessin->Size(), 1024);
    // The position is left at the end, so a caller that wants to read the picture must rewind
    // first.
    EXPECT_EQ(dessin->Position(), 1024);
    // Converted to unsigned because char may be signed, and the byte would then compare as -1.
    EXPECT_EQ(quint8(dessin->Memory()[255]), 255);
    std::int16_t o = 0;
    doc.LireOption("Option", o, 0);
    EXPECT_EQ(o, 31);
    rtl::TDateTime d = 0;
    doc.LireDate("Date", d, 0);
    EXPECT_EQ(d, rtl::EncodeDate(2024, 2, 29));
}

TEST(ValeursDocument, PicturesReplaceTheCallersStreamOnlyWhenThereAreBytes)
{
    TFichierApp doc;
    doc.SetSection("S");
    TMemoryStream vide;
    doc.EcrireDessin("Vide", &vide);
    doc.EcrireDessin("Null", nullptr);
    // A stream without bytes and a null pointer are treated alike: no key is written.
    EXPECT_FALSE(doc.VerifierZone("Vide") || doc.VerifierZone("Null"));

    TMemoryStream image(QByteArray(5000, 'p'));
    image.SetPosition(4000); // the whole stream is written, from its start
    doc.EcrireDessinTab("Image", 1, &image);
    std::unique_ptr<TMemoryStream> absent;
    doc.LireDessin("Absent", absent);
    // A missing key leaves the null pointer null, which lets callers test for the absence of a
    // picture.
    EXPECT_FALSE(absent);

    auto lu = std::make_unique<TMemoryStream>(QByteArray("ancien contenu plus long que rien"));
    // The raw address is kept to show that the caller's stream object is refilled, not exchanged
    // for a new one.
    TMemoryStream *meme = lu.get();
    doc.LireDessinTab("Image", 1, lu);
    EXPECT_EQ(lu.get(), meme);
    // The old content is fully replaced, and the 5000 bytes show that writing began at the start,
    // not at position 4000.
    EXPECT_EQ(lu->Memory(), QByteArray(5000, 'p'));
    EXPECT_EQ(lu->Position(), 5000);
    // ZZ is not hexadecimal, so decoding gives no bytes and the earlier picture must survive.
    doc.WriteString("S", "Hexa", "ZZ");
    doc.LireDessin("Hexa", lu); // no bytes: untouched
    EXPECT_EQ(lu->Size(), 5000);
}

TEST(ValeursDocument, DamagedCompressedValuesRaiseAndLeaveTheValue)
{
    TFichierApp doc;
    const QByteArray tronque = fixture("tronque.zel");
    // The first value breaks off before its end. The second has a valid zlib header, but the byte
    // FF after it announces a deflate block type that the format reserves.
    charger(doc, "[S]\r\nTexte=" + QString::fromLatin1(tronque.toHex()) + "\r\nDessin=7801FFFF\r\n");
    doc.SetSection("S");
    QString s = "avant";
    EXPECT_THROW(doc.LireTexte("Texte", s, ""), EZDecompressionError);
    // The exception must come before the assignment, so the caller still has the old value; the
    // same holds for the picture below.
    EXPECT_EQ(s, "avant");
    std::unique_ptr<TMemoryStream> dessin = std::make_unique<TMemoryStream>(QByteArray("avant"));
    EXPECT_THROW(doc.LireDessin("Dessin", dessin), EZDecompressionError);
    EXPECT_EQ(dessin->Memory(), "avant");
}

// ==================================================================== stream routines

TEST(FluxZlib, LevelsGiveTheirHeadersAndRoundTrip)
{
    QByteArray donnees;
    // The multiplication and the modulo vary the numbers, so the data is not one run repeated.
    for (int i = 0; i < 300000; ++i) // about 2.5 MB, so the 1 MiB buffer turns over
        donnees += QByteArray::number(qint64(i) * 7919 % 100003) + ';';
    // Indexed by level: 0 and 1 share a header, while 2 and 3 have their own. Comparing two bytes
    // is enough to tell which setting was used.
    const char *entetes[] = {"\x78\x01", "\x78\x01", "\x78\x9C", "\x78\xDA"};
    for (int niveau = 0; niveau <= 3; ++niveau) {
        TMemoryStream source(donnees), compresse;
        source.SetPosition(source.Size()); // compressed from the start whatever the position
        // Puts 5 bytes in front, so the output must be appended at the current position and its
        // header is found at offset 5.
        compresse.WriteBytes("AVANT");
        CompresserFlux(source, compresse, niveau);
        EXPECT_EQ(compresse.Memory().mid(5, 2), QByteArray(entetes[niveau], 2)) << niveau;
        // Bytes after the compressed data, to check that decompression stops at the end of the
        // stream and gives back what it read too far.
        compresse.WriteBytes("APRES");
        compresse.SetPosition(5);
        TMemoryStream resultat;
        // A mark already in the target: the decompressed data must follow it, not overwrite it.
        resultat.WriteBytes("<");
        DecompresserFlux(compresse, resultat);
        EXPECT_EQ(resultat.Memory(), "<" + donnees) << niveau;
        // The source is left just after the stream.
        EXPECT_EQ(compresse.ReadAll(), "APRES") << niveau;
    }
    TMemoryStream a, b;
    // Levels run from 0 to 3, and 4 is refused with an exception rather than brought back into
    // range.
    EXPECT_THROW(CompresserFlux(a, b, 4), rtl::EArgumentOutOfRangeException);
    CompresserFlux(a, b, 1); // an empty source is still one stream
    b.SetPosition(0);
    TMemoryStream c;
    DecompresserFlux(b, c);
    EXPECT_EQ(c.Size(), 0);
}

TEST(FluxZlib, AStreamInflatingBeyondTheBoundIsRefused)
{
    const QByteArray zeros(100000, '\0'); // about 100 bytes once compressed
    TMemoryStream source(zeros), compresse;
    CompresserFlux(source, compresse, 3);
    // The bound is global to the process, so the value in force is kept here and restored on the
    // last line.
    const std::int64_t avant = LimiteDecompression();
    EXPECT_GE(avant, std::int64_t(1) << 30);
    const struct {
        // The bound is inclusive: 100000 bytes pass under a limit of 100000 and fail under 99999.
        // A limit of 0 refuses any output and does not mean unlimited.
        std::int64_t limite;
        bool lu;
    } cas[] = {{100000, true}, {99999, false}, {4096, false}, {0, false}};
    for (const auto &c : cas) {
        DefinirLimiteDecompression(c.limite);
        // The same compressed stream serves all the cases, so it must be rewound after the
        // previous one.
        compresse.SetPosition(0);
        TMemoryStream resultat;
        if (c.lu) {
            DecompresserFlux(compresse, resultat);
            EXPECT_EQ(resultat.Memory(), zeros);
        } else {
            // Caught by hand rather than with EXPECT_THROW, because the message has to be compared
            // too.
            try {
                DecompresserFlux(compresse, resultat);
                ADD_FAILURE() << c.limite;
            } catch (const EZDecompressionError &e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Erreur de décompression : les données décompressées dépassent %1 octets")
                                           .arg(c.limite));
            }
            // What was written before the refusal stays within the limit, so the check comes
            // before the excess is stored.
            EXPECT_LE(resultat.Size(), c.limite);
        }
    }
    DefinirLimiteDecompression(avant);
}

TEST(FluxZlib, ReadsStreamsOfAnotherWriterAndRefusesDamagedOnes)
{
    // Encoded to the code page, since decompression gives back raw bytes and the accents and the
    // euro sign take one byte in the file.
    const QByteArray attendu = rtl::AnsiEncode("[Extension]\r\nExtension=zel\r\n\r\n[Client]\r\nNom=Société Générale\r\n"
                                               "Montant=1234,5\r\nNote=Prix en €\r\n\r\n");
    // Made at different levels and one with a smaller window, so the reader must follow the
    // stream's own header and not assume the writer's settings.
    for (const char *nom : {"niveau1.zel", "niveau6.zel", "niveau9.zel", "fenetre9.bin"}) {
        TMemoryStream source(fixture(nom)), resultat;
        DecompresserFlux(source, resultat);
        EXPECT_EQ(resultat.Memory(), attendu) << nom;
    }
    for (const char *nom : {"tronque.zel", "corrompu.zel", "x_en_clair.zel", "vide.zel"}) {
        TMemoryStream source(fixture(nom)), resultat;
        // The four inputs raise the same type, so a caller needs one handler for damaged data.
        EXPECT_THROW(DecompresserFlux(source, resultat), EZDecompressionError) << nom;
    }
}
