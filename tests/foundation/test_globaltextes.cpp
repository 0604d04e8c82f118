/*
 * Runs tables of inputs through the text, number, date and list helpers, plus the month count
 * between two dates, and compares the results with literal values. Number conversions depend on
 * the current format settings, so tests install a French or full-stop locale with a
 * ScopedFormatSettings that lasts for one block or loop pass. Splitting and joining are checked
 * apart and then one after the other. Their output arguments start with old content, so a helper
 * that appends instead of replacing fails.
 */
#include "foundation/GlobalCalculDates.h"
#include "foundation/GlobalTextes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "tests/support/expect_raises.h"
#include "tests/support/qstring_printer.h"

#include <gtest/gtest.h>

using namespace rtl;

namespace {

TFormatSettings Comma() { return TFormatSettings::French(); }

// Sets both separators itself instead of relying on the defaults. The comma matters too: under
// these settings "1,234.5" loses it and becomes "1234.5".
TFormatSettings Dot()
{
    TFormatSettings fs;
    fs.DecimalSeparator = u'.';
    fs.ThousandSeparator = u',';
    return fs;
}

// Pairs the settings with a name for failure messages, because the same assertion runs once per
// locale and would otherwise not say which pass broke.
struct Locale {
    const char *name;
    TFormatSettings settings;
};

const Locale kLocales[] = {{"comma", Comma()}, {"dot", Dot()}};

QString U(const char *utf8) { return QString::fromUtf8(utf8); }

} // namespace

TEST(GlobalTextes, AccentsCaseAndMarks)
{
    EXPECT_EQ(SupprimerAccents(U("À Â Ä Ç È É Ê Ë Î Ï Ô Ö Ù Û Ü Ÿ")), "A A A C E E E E I I O O U U U Y");
    EXPECT_EQ(SupprimerAccents(U("à â ä ç è é ê ë î ï ô ö ù û ü ÿ")), "a a a c e e e e i i o o u u u y");
    // These accented letters and the ligature must come back untouched. A general Unicode
    // decomposition would strip them as well and fail here.
    EXPECT_EQ(SupprimerAccents(U("Á Ã Å Ì Í Ñ Ò Ó Õ Ú á ã å ì í ñ ò ó õ ú Œuvre")),
              U("Á Ã Å Ì Í Ñ Ò Ó Õ Ú á ã å ì í ñ ò ó õ ú Œuvre"));

    // A capital follows the start of the text, a space, hyphen, apostrophe, comma or full stop,
    // and the letters after it are lowered. A digit uses up the first position, so "1ER" gives
    // "1er"; the sign × does not start a new word, so the B after it is lowered.
    const std::pair<const char *, const char *> words[] = {
        {"jean-pierre o'neil", "Jean-Pierre O'Neil"},
        {"ÉLODIE", "Élodie"},
        {"DUPONT,MARTIN.SA", "Dupont,Martin.Sa"},
        {"  deux  blancs", "  Deux  Blancs"},
        {"1ER ÉTAGE", "1er Étage"},
        {"ÿves", "Ÿves"},       // ÿ's capital is U+0178, not ß
        {"STRAßE", "Straße"},   // ß has no lower-case twin to move to
        {"a×B ÷C", "A×b ÷c"},   // signs are not letters
        {"", ""},
    };
    for (auto [in, out] : words)
        EXPECT_EQ(CapitaliserMots(U(in)), U(out)) << in;

    // A single leading mark is removed, so a doubled one leaves one behind. The three characters
    // "o;?" count as a mark when they stand together; "o;abc" stays as it is.
    const std::pair<QString, QString> marks[] = {
        {QStringLiteral("\uFEFFabc"), "abc"},
        {QStringLiteral("\uFEFF\uFEFFabc"), QStringLiteral("\uFEFFabc")},
        {QStringLiteral("\uFFFEx"), "x"},
        {U("ï»¿abc"), "abc"},
        {"o;?abc", "abc"},
        {"o;abc", "o;abc"},
        {"abc", "abc"},
        {"", ""},
    };
    for (const auto &[in, out] : marks)
        EXPECT_EQ(SupprimerBOM(in), out) << in;
}

TEST(GlobalTextes, LineBreaksAndCharacters)
{
    // A line break here means the CR LF pair; a lone CR, a lone LF or LF CR does not count. With
    // trim, breaks at either end disappear before the search, while trimRight drops those at the
    // end and still finds a leading one.
    const struct {
        const char *text;
        bool trim, trimRight, result;
    } rows[] = {
        {"a\r\nb", false, false, true},  {"a\r\n", false, false, true}, {"a\r\n", true, false, false},
        {"a\r\n", false, true, false},   {"\r\na", true, false, false}, {"\r\na", false, true, true},
        {"a\nb", false, false, false},   {"a\rb", false, false, false}, {"a\n\rb", false, false, false},
    };
    // Failures print the text in hexadecimal, since CR and LF would be invisible in the message.
    for (const auto &r : rows)
        EXPECT_EQ(ContientRetourLigne(QString::fromLatin1(r.text), r.trim, r.trimRight), r.result)
            << QByteArray(r.text).toHex().constData() << " " << r.trim << r.trimRight;

    EXPECT_EQ(SupprimerCaractere("a-b", u'-'), "ab");
    EXPECT_EQ(SupprimerCaractere("-", u'-'), "");
    // A one-character text gives an empty result even when its character is not the one to remove.
    // The thousands helper does the same with "-" below.
    EXPECT_EQ(SupprimerCaractere("-", u'x'), "");
    EXPECT_EQ(SupprimerCaractere("--", u'-'), "");
    EXPECT_EQ(SupprimerCaractere("", u'x'), "");
    // Runs under the settings in force at the start, where the no-break space is the thousands
    // separator, so it has to stay ahead of the switch to Dot().
    EXPECT_EQ(SupprimerSeparateurMilliers(QStringLiteral("1\u00A0234\u00A0567")), "1234567");
    EXPECT_EQ(SupprimerSeparateurMilliers("-"), "");
    ScopedFormatSettings dot(Dot());
    EXPECT_EQ(SupprimerSeparateurMilliers("1,234.5"), "1234.5");
}

TEST(GlobalTextes, NumbersReadTheSameUnderEitherLocale)
{
    // TexteVersReel takes a comma or a full stop as the decimal mark and ignores blanks around the
    // number. A thousands separator makes the text unreadable, even the one that belongs to the
    // locale.
    const struct {
        const char *text;
        bool ok;
        double value;
    } reals[] = {
        {"1.5", true, 1.5},     {"1,5", true, 1.5},    {"-2,5e3", true, -2500},
        {" 7 ", true, 7},       {"1,234.5", false, 0}, {"1.234,5", false, 0},
        {"1 234,5", false, 0},  {"abc", false, 0},     {"", false, 0},
    };
    for (const Locale &locale : kLocales) {
        ScopedFormatSettings scoped(locale.settings);
        for (const auto &r : reals) {
            // The value -99 shows that a failed read leaves the output variable alone.
            double v = -99;
            EXPECT_EQ(TexteVersReel(r.text, v), r.ok) << locale.name << " " << r.text;
            EXPECT_EQ(v, r.ok ? r.value : -99) << locale.name << " " << r.text;
        }
        EXPECT_EQ(TexteVersReelDefaut("1,5", 9), 1.5) << locale.name;
        // A full stop is read only where it is the locale's own separator.
        EXPECT_EQ(TexteVersReelDefaut("1.5", 9), locale.settings.DecimalSeparator == u'.' ? 1.5 : 9) << locale.name;
        EXPECT_EQ(TexteVersReelSeparateur("1;5", u';', 9), 1.5) << locale.name;
        EXPECT_EQ(TexteVersReelDefaut("x", 9), 9) << locale.name;

        // Raw counts ten-thousandths, so 1234,5 gives 12345000.
        EXPECT_EQ(TexteVersMontant("1234,5", Currency()).Raw, 12345000) << locale.name;
        // Half steps go to the even neighbour in both of these rows: 1,23455 is 12345.5
        // ten-thousandths and becomes 12346, while -0,00005 is -0.5 and becomes 0.
        EXPECT_EQ(TexteVersMontant("1,23455", Currency()).Raw, 12346) << locale.name;
        EXPECT_EQ(TexteVersMontant("-0,00005", Currency()).Raw, 0) << locale.name;
        EXPECT_EQ(TexteVersMontant("x", Currency::FromInt(3)).Raw, 30000) << locale.name;
        EXPECT_EQ(TexteVersMontantSeparateur("12.34", u'.', Currency()).Raw, 123400) << locale.name;

        // Writing uses a comma under both locales unless a separator is passed. Exponents have no
        // plus sign or padding, and 1/3 stops at 15 significant digits.
        EXPECT_EQ(ReelVersTexte(2.5), "2,5") << locale.name;
        EXPECT_EQ(ReelVersTexte(1e20), "1E20") << locale.name;
        EXPECT_EQ(ReelVersTexte(-0.000015), "-1,5E-5") << locale.name;
        EXPECT_EQ(ReelVersTexte(1.0 / 3), "0,333333333333333") << locale.name;
        EXPECT_EQ(ReelVersTexteSeparateur(2.5, u'.'), "2.5") << locale.name;
        EXPECT_EQ(MontantVersTexte(Currency::FromDouble(1234.5)), "1234,5") << locale.name;
        EXPECT_EQ(MontantVersTexte(Currency::FromRaw(-1)), "-0,0001") << locale.name;
        EXPECT_EQ(MontantVersTexteSeparateur(Currency::FromDouble(12.34), u'.'), "12.34") << locale.name;

        // Values of up to 15 digits come back exactly from their text.
        for (double v : {0.1, -123456.789, 1.5e-7, 6.02e23})
            EXPECT_EQ(TexteVersReelDefaut(ReelVersTexte(v), 0), v) << locale.name << " " << v;
    }
    // The decimal point only reads where it is the locale's own separator.
    {
        ScopedFormatSettings comma(Comma());
        EXPECT_EQ(TexteVersReelDefaut("1.5", 9), 9);
        // The amount falls back to the default passed in, here zero, just as the real number above
        // falls back to 9.
        EXPECT_EQ(TexteVersMontant("1234.5", Currency()).Raw, 0);
    }
    ScopedFormatSettings dot(Dot());
    EXPECT_EQ(TexteVersReelDefaut("1.5", 9), 1.5);
    EXPECT_EQ(TexteVersMontant("1234.5", Currency()).Raw, 12345000);
}

TEST(GlobalTextes, FixedDateForm)
{
    // An arbitrary value that none of the dates below can produce, so a returned default is easy
    // to tell from a parsed date.
    const TDateTime defaut = 7;
    EXPECT_EQ(TexteVersDate("05/11/2024", defaut), EncodeDate(2024, 11, 5));
    // The separators are not checked, but the length is: the texts of 9, 11 and 0 characters below
    // return the default instead of raising.
    EXPECT_EQ(TexteVersDate("05-11.2024", defaut), EncodeDate(2024, 11, 5));
    EXPECT_EQ(TexteVersDate("5/11/2024", defaut), defaut);
    EXPECT_EQ(TexteVersDate("05/11/2024 ", defaut), defaut);
    EXPECT_EQ(TexteVersDate("", defaut), defaut);
    // These have the expected ten characters but hold an impossible day, month or year, or
    // letters. They raise, and the default is not used.
    for (const char *bad : {"31/02/2024", "00/11/2024", "ab/11/2024", "05/13/2024", "05/11/0000"}) {
        EXPECT_TRUE(RaisesWithMessage<EConvertError>([&] { TexteVersDate(bad, defaut); },
                                    QStringLiteral("Argument incorrect pour le codage de date"))) << bad;
    }
}

TEST(GlobalCalculDates, WholeMonthsBetween)
{
    // The rows fit the difference in calendar months, less one when the second day of the month is
    // the smaller. From 31 January to 29 February that is 1 - 1 = 0; from 10 March back to 20
    // January it stays -2.
    const struct {
        int y1, m1, d1, y2, m2, d2, months;
    } rows[] = {
        {2024, 1, 31, 2024, 2, 29, 0},  {2024, 1, 15, 2024, 3, 15, 2},  {2024, 3, 15, 2024, 1, 15, -2},
        {2024, 1, 15, 2024, 1, 15, 0},  {2023, 1, 1, 2023, 12, 31, 11}, {2024, 1, 15, 2025, 1, 14, 11},
        {2024, 1, 15, 2025, 1, 15, 12}, {2024, 3, 10, 2024, 1, 20, -2},
    };
    for (const auto &r : rows)
        EXPECT_EQ(NombreMoisEntre(EncodeDate(r.y1, r.m1, r.d1), EncodeDate(r.y2, r.m2, r.d2)), r.months)
            << r.d1 << "/" << r.m1 << "/" << r.y1 << " -> " << r.d2 << "/" << r.m2 << "/" << r.y2;
    EXPECT_EQ(NombreMoisEntre(EncodeDateTime(2024, 1, 31, 10, 0, 0, 0), EncodeDateTime(2024, 1, 31, 12, 0, 0, 0)), 0);
}

TEST(GlobalTextes, SplitAndJoinLists)
{
    // A quote opens a quoted item just at the item's start, so x"y keeps its quote. Inside, a
    // doubled quote stands for one, and a missing closing quote lets the item run to the end. Text
    // right after a closing quote becomes an item of its own. A trailing separator adds an empty
    // item, yet an empty text gives none.
    const struct {
        const char *text;
        QChar separator, quote;
        QStringList items;
    } rows[] = {
        {"a;\"b;c\";", u';', u'"', {"a", "b;c", ""}},
        {"a;;b", u';', u'"', {"a", "", "b"}},
        {";a", u';', u'"', {"", "a"}},
        {";", u';', u'"', {"", ""}},
        {"", u';', u'"', {}},
        {"\"a\"\"b\"", u';', u'"', {"a\"b"}},
        {"\"abc", u';', u'"', {"abc"}},
        {"\"a\"b;c", u';', u'"', {"a", "b", "c"}},
        {"x\"y;z", u';', u'"', {"x\"y", "z"}},
        {"a,b", u',', u'"', {"a", "b"}},
        {"'x;y';z", u';', u'\'', {"x;y", "z"}},
        {"\"a\";\"\"", u';', u'"', {"a", ""}},
    };
    for (const auto &r : rows) {
        QStringList items{"stale"};
        DecouperChaine(QString::fromLatin1(r.text), items, r.separator, r.quote);
        EXPECT_EQ(items, r.items) << r.text;
    }

    QString text = "stale";
    // Items that hold the separator or a quote are wrapped in quotes, with inner quotes doubled.
    JoindreChaine({"a", "b;c", "x\"y"}, text, u';');
    EXPECT_EQ(text, "a;\"b;c\";\"x\"\"y\"");
    JoindreChaine({}, text, u';');
    EXPECT_EQ(text, "");
    // Empty items in the middle and at the end must survive the round trip.
    const QStringList items{"a", "", "b;c", "q\"", ""};
    JoindreChaine(items, text, u';');
    QStringList back;
    DecouperChaine(text, back, u';');
    EXPECT_EQ(back, items);

    // Items are joined with a bare CR. Empty items before the first text leave no CR behind,
    // whereas an empty one between two texts does: "a;;b" gives two in a row.
    EXPECT_EQ(DecouperChaineEnTexte(";a", u';'), "a");
    EXPECT_EQ(DecouperChaineEnTexte(";;a;\"b;c\"", u';'), "a\rb;c");
    EXPECT_EQ(DecouperChaineEnTexte("a;;b", u';'), "a\r\rb");
}

TEST(GlobalTextes, SplitIntoAStringListInOneUpdate)
{
    TStringList lines;
    lines.Add("old");
    int changes = 0;
    // Installed after the first Add, so that the "old" line is not counted.
    lines.OnChange = [&](TStrings &) { ++changes; };
    DecouperChaineLignes("x;\"1;2\";;y", lines, u';');
    EXPECT_EQ(lines.ToStringList(), QStringList({"x", "1;2", "", "y"}));
    // Replacing the old line with four new ones notifies the list's owner once. The update count
    // back at zero shows that the batch was closed, without which later changes would stay silent.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(lines.UpdateCount(), 0);
    DecouperChaineLignes("", lines, u';');
    EXPECT_EQ(lines.Count(), 0);
}
