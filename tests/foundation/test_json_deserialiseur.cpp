/*
 * Checks how TJSONDeSerialiseur fills records, objects, lists and wrappers from JSON, and what it
 * raises when a value does not fit. Most tests go through Lire, which first proves that the text
 * parses, and through MessageOf, which turns a raised exception into text to compare. Reading
 * works on an existing target, so many tests preset fields to see which are replaced and which
 * stay. The last test writes values with the serialiser and reads them back.
 */
#include "tests/foundation/JsonTestTypes.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>
#include <limits>

using namespace rtl;
using namespace Ventes;

namespace {

// The parse check is needed because JsonVersElement answers unparsable text with false and no
// exception, so a typo in a test's JSON would look like fields left unread. The assertion leaves
// this helper alone; the calling test goes on.
template <class T> void Lire(const QString &json, T &target, TJSONDeSerialiseur &reader)
{
    ASSERT_TRUE(TJSONValue::Parse(QStringView(json))) << json.toStdString();
    reader.JsonVersElement(json, target);
}

template <class T> void Lire(const QString &json, T &target)
{
    TJSONDeSerialiseur reader;
    Lire(json, target, reader);
}

// Runs `read` and returns the message of the exception it raised ("" when none).
template <class F> QString MessageOf(F read)
{
    // Catches rtl exceptions; any other type goes through and fails the test. An exception with an
    // empty message would look like none.
    try {
        read();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

} // namespace

TEST(JsonDeSerialiseur, KeysMatchWithoutCaseAndOthersAreIgnored)
{
    // TClient's keys come without the leading F of the field name, even where that F belongs to
    // the word: "ichier" fills Fichier.
    auto client = TJSONDeSerialiseur().JsonVersObjet<TClient>(
        QStringLiteral("{\"nom\":\"Dupont\",\"inconnu\":1,\"CODE_CLIENT\":\"C1\",\"alias\":\"Al\",\"ichier\":\"f\"}"));
    ASSERT_TRUE(client);
    EXPECT_EQ(client->FNom, u"Dupont");
    EXPECT_EQ(client->FCode, u"C1");
    EXPECT_EQ(client->FAlias, u"Al");
    EXPECT_EQ(client->Fichier, u"f");
    EXPECT_EQ(client->FAge, 18); // absent: the constructor's value

    // Here the key keeps its F, "frue" for FRue. The postal code is absent from the JSON and must
    // keep its 1.
    TAdresse adresse{"avant", 1};
    Lire(QStringLiteral("{\"frue\":\"après\",\"autre\":[1,2]}"), adresse);
    EXPECT_EQ(adresse.FRue, QString::fromUtf8("après"));
    EXPECT_EQ(adresse.CodePostal, 1);
}

TEST(JsonDeSerialiseur, NumbersIntoEveryKind)
{
    // Mostly the limits of each integer type. A fraction going into a whole number is cut towards
    // zero, so 12.9 gives 12 and -12.9 gives -12. Montant holds ten-thousandths, and a number read
    // into a text field keeps its digits as text.
    TValeurs v;
    Lire(QStringLiteral("{\"I8\":-128,\"U8\":255,\"I16\":12.9,\"U16\":65535,\"I32\":-12.9,\"U32\":4294967295,"
                        "\"I64\":-9223372036854775808,\"U64\":18446744073709551615,\"Simple\":0.5,\"Reel\":1.5E-3,"
                        "\"Etendu\":1.5E3,\"Montant\":12.3456,\"Texte\":42,\"Date\":45000,\"MaDate\":2.5}"),
         v);
    EXPECT_EQ(v.I8, -128);
    EXPECT_EQ(v.U8, 255);
    EXPECT_EQ(v.I16, 12);
    EXPECT_EQ(v.U16, 65535);
    EXPECT_EQ(v.I32, -12);
    EXPECT_EQ(v.U32, 4294967295u);
    EXPECT_EQ(v.I64, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(v.U64, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(v.Simple, 0.5f);
    EXPECT_DOUBLE_EQ(v.Reel, 0.0015);
    EXPECT_EQ(v.Etendu, 1500.0L);
    EXPECT_EQ(v.Montant.Raw, 123456);
    EXPECT_EQ(v.Texte, u"42");
    EXPECT_EQ(v.Date, 45000.0);
    EXPECT_EQ(v.MaDate, 2.5);

    // Extended with a negative, lower-case or no exponent.
    const std::pair<const char *, long double> etendus[] = {{"1.5E-3", 0.0015L}, {"2e2", 200.0L}, {"-7", -7.0L}};
    for (auto [text, expected] : etendus) {
        Lire(QStringLiteral("{\"Etendu\":%1}").arg(QLatin1String(text)), v);
        // Compared with a tolerance, since a decimal fraction has no exact binary form and the
        // last bits may differ.
        EXPECT_NEAR(double(v.Etendu), double(expected), 1e-12) << text;
    }
}

TEST(JsonDeSerialiseur, WholeNumbersOutOfRangeRaise)
{
    // Mostly values just outside a type's range. "1e3" is refused for I32 although 1000 would fit,
    // so whole numbers do not accept an exponent. The message quotes the number as it was written
    // in the JSON, fraction included.
    const std::pair<const char *, const char *> rows[] = {
        {"I8", "128"},        {"U8", "-1"},         {"U8", "256"},    {"I16", "40000.5"},
        {"I32", "2147483648"}, {"I32", "1e3"},       {"U32", "4294967296"}, {"I64", "9223372036854775808"},
        {"I64", "1e30"},      {"U64", "-1"},        {"I32", "-2147483649.5"},
    };
    for (const auto &row : rows) {
        const char *field = row.first;
        const char *number = row.second;
        TValeurs v;
        v.I32 = 77;
        const QString message = MessageOf([&] { Lire(QStringLiteral("{\"%1\":%2}").arg(field, number), v); });
        EXPECT_EQ(message, QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(number)) << field << number;
    }
}

TEST(JsonDeSerialiseur, StringsLiteralsAndNull)
{
    TValeurs v;
    // Preset so that an empty text or a null that overwrote the field would show.
    v.Statut = TStatut::stInactif;
    v.Date = 12;
    v.Guid = QUuid::createUuid();
    // The text "TRUE" counts as true whatever its case, and a GUID may come without braces. The
    // enumeration value is found by the text "B", not by its identifier; "catA" is refused in the
    // next test.
    Lire(QStringLiteral("{\"Drapeau\":\"TRUE\",\"Statut\":\"\",\"Date\":null,\"Texte\":true,"
                        "\"Guid\":\"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9\",\"Categorie\":\"B\",\"Lettre\":\"z\"}"),
         v);
    EXPECT_TRUE(v.Drapeau);
    EXPECT_EQ(v.Statut, TStatut::stInactif); // empty text: unchanged
    EXPECT_EQ(v.Date, 12.0);                 // null: unchanged
    EXPECT_EQ(v.Texte, u"true");
    EXPECT_EQ(v.Guid, QUuid::fromString(QStringLiteral("{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}")));
    EXPECT_EQ(v.Categorie, TCategorie::catB);
    EXPECT_EQ(v.Lettre, u'z');

    // Reads into the same record, where Drapeau is true from before, so "oui" has to set it to
    // false and does not raise.
    Lire(QStringLiteral("{\"Drapeau\":\"oui\",\"Statut\":\"stSuspendu\",\"Guid\":\"{00000000-0000-0000-0000-000000000001}\","
                        "\"Date\":\"2024-03-05T14:07:09.120Z\"}"),
         v);
    EXPECT_FALSE(v.Drapeau);
    EXPECT_EQ(v.Statut, TStatut::stSuspendu);
    EXPECT_EQ(v.Guid.toString(), u"{00000000-0000-0000-0000-000000000001}");
    // The time marked Z is kept as written, milliseconds included: a default reader does not shift
    // it to local time.
    EXPECT_EQ(v.Date, EncodeDateTime(2024, 3, 5, 14, 7, 9, 120));
}

TEST(JsonDeSerialiseur, MismatchesRaiseTheirMessages)
{
    const QString invalidCast = QStringLiteral("Transtypage de classe incorrect");
    // A text is not converted to a number, nor a number to a Boolean. Enumeration names are
    // matched with their case, and Lettre takes exactly one character. A GUID gets its braces
    // before it is checked, which is why the messages show them even where the JSON had none.
    const std::pair<const char *, QString> rows[] = {
        {"{\"I32\":\"12\"}", invalidCast},
        {"{\"Drapeau\":1}", invalidCast},
        {"{\"Reel\":\"1.5\"}", invalidCast},
        {"{\"Statut\":\"STACTIF\"}", QStringLiteral("TJSONDeSerialiseur : La valeur de l'énuméré n'a pas été trouvé.")},
        {"{\"Categorie\":\"catA\"}", QStringLiteral("TJSONDeSerialiseur : La valeur de l'énuméré n'a pas été trouvé.")},
        {"{\"Guid\":\"pas-un-guid\"}", QStringLiteral("'{pas-un-guid}' n'est pas une valeur GUID correcte")},
        {"{\"Guid\":\"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8FG\"}",
         QStringLiteral("'{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8FG}' n'est pas une valeur GUID correcte")},
        {"{\"Guid\":\"{0A1B2C3D-4E5F-6071-8293+A4B5C6D7E8F9}\"}",
         QStringLiteral("'{0A1B2C3D-4E5F-6071-8293+A4B5C6D7E8F9}' n'est pas une valeur GUID correcte")},
        {"{\"Date\":\"hier\"}", QStringLiteral("'hier' n'est pas une date et heure correcte")},
        {"{\"Lettre\":\"deux\"}", invalidCast},
        {"{\"Adresse\":7}", invalidCast},
    };
    for (const auto &row : rows) {
        const auto &json = row.first;
        const auto &expected = row.second;
        TValeurs v;
        EXPECT_EQ(MessageOf([&] { Lire(QString::fromUtf8(json), v); }), expected) << json;
    }
    TClient client;
    EXPECT_EQ(MessageOf([&] { TJSONDeSerialiseur().JsonVersObjet<TSansCreate>(QStringLiteral("{\"nom\":\"x\"}")); }),
              u"TJSONDeSerialiseur : La classe TSansCreate n'a pas de méthode \"Create\" sans paramètre");
    EXPECT_EQ(MessageOf([&] { TJSONDeSerialiseur().JsonVersObjet<TMaListe>(QStringLiteral("[{}]")); }),
              u"Ce type générique n'est pas gérer par le serialiseur JSON");
}

TEST(JsonDeSerialiseur, DatesInEachFormat)
{
    const TDateTime date = EncodeDateTime(2024, 3, 5, 14, 7, 9, 0);
    // Four texts for the same date value, 14:07:09. ISO8601 converts to UTC, so 15:07:09+01:00
    // loses an hour; the variant with a time zone converts to local time, so 13:07:09Z gains one,
    // which needs a test zone one hour ahead of UTC in March. Unix seconds count in UTC, and the
    // concatenated digits are taken as they stand.
    const std::pair<TFormatDateJSON, const char *> rows[] = {
        {TFormatDateJSON::ISO8601, "2024-03-05T15:07:09+01:00"},
        {TFormatDateJSON::ISO8601_AvecFuseauHoraire, "2024-03-05T13:07:09Z"},
        {TFormatDateJSON::Unix, "1709647629"},
        {TFormatDateJSON::Concatener, "20240305140709"},
    };
    for (auto [format, text] : rows) {
        TJSONDeSerialiseur reader;
        reader.SetFormatDateJSON(format);
        TValeurs v;
        Lire(QStringLiteral("{\"Date\":\"%1\"}").arg(QLatin1String(text)), v, reader);
        // Compared in whole milliseconds, because a TDateTime is a floating-point number and two
        // ways of computing it may differ in the last bits.
        EXPECT_EQ(DateTimeToMilliseconds(v.Date), DateTimeToMilliseconds(date)) << text;
    }
    TJSONDeSerialiseur unix;
    unix.SetFormatDateJSON(TFormatDateJSON::Unix);
    TValeurs v;
    // 4294967296 is one more than an unsigned 32-bit integer can hold, so seconds of that size
    // raise instead of wrapping round.
    EXPECT_EQ(MessageOf([&] { Lire(QStringLiteral("{\"Date\":\"4294967296\"}"), v, unix); }),
              u"'4294967296' n'est pas une valeur entière correcte");
}

TEST(JsonDeSerialiseur, ArraysAndLists)
{
    TLot lot;
    // Present before the read to show that the array is replaced, not extended: three elements
    // come out, not four.
    lot.FAdresses = {{"ancienne", 9}};
    Lire(QStringLiteral("{\"FAdresses\":[{\"FRue\":\"a\"},{\"CodePostal\":2},null],\"FClients\":[{\"nom\":\"x\"},null]}"),
         lot);
    ASSERT_EQ(lot.FAdresses.size(), 3u);
    EXPECT_EQ(lot.FAdresses[0], (TAdresse{"a", 0}));
    EXPECT_EQ(lot.FAdresses[1], (TAdresse{"", 2}));
    // A null leaves a default record in its place, while in the array of objects below it becomes
    // a null pointer. Positions are kept in both cases.
    EXPECT_EQ(lot.FAdresses[2], TAdresse{});
    ASSERT_EQ(lot.FClients.size(), 2u);
    EXPECT_EQ(lot.FClients[0]->FNom, u"x");
    EXPECT_EQ(lot.FClients[1], nullptr);

    std::vector<TAdresse> vide{{"x", 1}};
    TJSONDeSerialiseur reader;
    // False means that no element was read, not that the target was left alone: the old entry is
    // gone.
    EXPECT_FALSE(reader.JsonVersElement(QStringLiteral("[]"), vide));
    EXPECT_TRUE(vide.empty());
    EXPECT_EQ(MessageOf([&] { reader.JsonVersElement(QStringLiteral("3"), vide); }), u"Transtypage de classe incorrect");

    auto clients = reader.JsonVersObjet<TClients>(QStringLiteral("[{\"nom\":\"a\"},{\"nom\":\"b\"},null,{\"nom\":\"c\"}]"));
    ASSERT_TRUE(clients);
    EXPECT_TRUE(clients->OwnsObjects());
    // Unlike the array above, a list object skips null: four JSON entries give three objects, and
    // "c" moves up to index 2.
    ASSERT_EQ(clients->Count(), 3);
    EXPECT_EQ((*clients)[2]->FNom, u"c");

    auto entiers = reader.JsonVersObjet<TAvecEntiers>(QStringLiteral("{\"entiers\":[1,2,3]}"));
    ASSERT_TRUE(entiers && entiers->FEntiers);
    EXPECT_EQ(entiers->FEntiers->Count(), 3);
    EXPECT_EQ((*entiers->FEntiers)[2], 3);

    // A list type whose element type is unknown gives nothing.
    EXPECT_FALSE(reader.JsonVersObjet<TListeInconnue>(QStringLiteral("[{}]")));
    // Static arrays are left unread.
    TValeurs v;
    v.Fixe = {1, 2, 3};
    Lire(QStringLiteral("{\"Fixe\":[7,8,9]}"), v);
    EXPECT_EQ(v.Fixe[0], 1);
}

TEST(JsonDeSerialiseur, ObjectsWrappersAndOwnership)
{
    TJSONDeSerialiseur reader;
    auto c = reader.JsonVersObjet<TCommande>(
        QStringLiteral("{\"client\":{\"nom\":\"A\"},\"personne\":{\"nom\":\"P\"},\"clients\":[{\"nom\":\"L\"}],"
                       "\"proxy\":{\"nom\":\"X\"},\"quantite\":5,\"sansclient\":null}"));
    // Stops the test here if a part is missing, since the lines below dereference each of these
    // pointers.
    ASSERT_TRUE(c && c->FClient && c->FPersonne && c->FClients && c->FProxy.FValue);
    EXPECT_EQ(c->FClient->FNom, u"A");
    EXPECT_EQ(typeid(*c->FPersonne), typeid(TPersonne)); // the declared class, whatever was written
    EXPECT_EQ((*c->FClients)[0]->FNom, u"L");
    EXPECT_TRUE(c->FProxy.FLoaded);
    EXPECT_EQ(c->FProxy.FValue->FNom, u"X");
    EXPECT_TRUE(c->FQuantite.HasValue());
    EXPECT_EQ(c->FQuantite.Value(), 5);

    // null empties a wrapper, as the writer writes an empty one as null.
    TValeurs v;
    v.Compte = 3;
    TLot lot;
    // Set beforehand, so that the null read below has something to clear.
    lot.FProxy.FLoaded = true;
    Lire(QStringLiteral("{\"Compte\":null}"), v);
    Lire(QStringLiteral("{\"FProxy\":null}"), lot);
    EXPECT_FALSE(v.Compte.HasValue());
    EXPECT_FALSE(lot.FProxy.FLoaded);

    // A reference owned elsewhere is never replaced: the object read for it is freed.
    ASSERT_EQ(TCompte::Vivants, 0);
    Lire(QStringLiteral("{\"FComptes\":[{\"nom\":\"a\",\"autre\":{\"nom\":\"b\"}}]}"), lot);
    ASSERT_TRUE(lot.FComptes);
    EXPECT_EQ((*lot.FComptes)[0]->FAutre, nullptr);
    // Two objects were read, "a" and the "b" under "autre". FAutre does not own its target, so "b"
    // is freed and just "a" remains.
    EXPECT_EQ(TCompte::Vivants, 1);
    // Frees the list and its object, so that the failing read below starts again from a count of
    // zero.
    lot.FComptes.reset();

    // A failure half-way frees what was created.
    EXPECT_FALSE(MessageOf([&] {
                     Lire(QStringLiteral("{\"FComptes\":[{\"nom\":\"a\"},{\"statut\":\"x\"}]}"), lot);
                 }).isEmpty());
    EXPECT_FALSE(lot.FComptes);
    EXPECT_EQ(TCompte::Vivants, 0);
}

TEST(JsonDeSerialiseur, TopLevelTargetsAndResults)
{
    TJSONDeSerialiseur reader;
    std::unique_ptr<TClient> client = std::make_unique<TClient>();
    // The result tells whether an object is there afterwards. A null frees the current one and
    // gives false, as does an empty text, whereas other scalars raise.
    EXPECT_TRUE(reader.JsonVersElement(QStringLiteral("{\"nom\":\"a\"}"), client));
    EXPECT_EQ(client->FNom, u"a");
    EXPECT_FALSE(reader.JsonVersElement(QStringLiteral("null"), client));
    EXPECT_FALSE(client);
    EXPECT_FALSE(reader.JsonVersElement(QStringLiteral("\"\""), client));
    for (const char *scalar : {"42", "\"x\"", "true"})
        EXPECT_EQ(MessageOf([&] { reader.JsonVersElement(QString::fromUtf8(scalar), client); }),
                  u"Transtypage de classe incorrect")
            << scalar;
    EXPECT_FALSE(reader.JsonVersElement(QStringLiteral("{pas du json"), client));

    // With JsonVersObjet, a scalar gives an empty pointer instead of the exception seen above.
    EXPECT_FALSE(reader.JsonVersObjet<TClient>(QStringLiteral("42")));
    EXPECT_FALSE(reader.JsonVersObjet<TClient>(QStringLiteral("pas du json")));

    // TTableID classes take ID and Version by default; the identity flag leaves ID out.
    const QString table = QStringLiteral("{\"ID\":4,\"Version\":2,\"Nom\":\"t\"}");
    auto t = reader.JsonVersObjet<TTableIDClient>(table);
    EXPECT_EQ(t->FID, 4);
    EXPECT_EQ(t->FVersion, 2);
    // The flag stays on the reader and applies to later reads. The second read makes a new object,
    // so the ID of 0 is not left over from the first, and Version is still filled.
    reader.SetIgnorer_ID_Table_Aurelius(true);
    t = reader.JsonVersObjet<TTableIDClient>(table);
    EXPECT_EQ(t->FID, 0);
    EXPECT_EQ(t->FVersion, 2);
}

TEST(JsonDeSerialiseur, RoundTripsThroughEveryRule)
{
    // The values press on weak spots: the largest unsigned 64-bit integer, a tiny long double, a
    // negative amount, and a text with a quote, a backslash, a line feed, a control character and
    // non-ASCII letters. The date ends in 999 milliseconds, so both formats must carry the
    // fraction.
    TValeurs v;
    v.I8 = -8;
    v.U64 = 18446744073709551615ull;
    v.Simple = 0.25f;
    v.Reel = 0.1;
    v.Etendu = 1e-20L;
    v.Montant = Currency::FromRaw(-123456789);
    v.Texte = QString::fromUtf8("é\"\\\n\x01/€");
    v.Drapeau = true;
    v.Statut = TStatut::stSuspendu;
    v.Categorie = TCategorie::catB;
    v.Guid = QUuid::createUuid();
    v.Date = EncodeDateTime(2023, 8, 1, 23, 59, 58, 999);
    v.MaDate = 3.75;
    v.Compte = -1;
    v.Liste = {3, -4};
    v.Adresse = {"r", 5};
    for (TFormatDateJSON format : {TFormatDateJSON::ISO8601, TFormatDateJSON::ISO8601_AvecFuseauHoraire}) {
        QString json;
        // Writer and reader get the same format. They have to agree, since one form stands for UTC
        // and the other for local time.
        ASSERT_TRUE(RecordVersJson(json, v, format));
        TValeurs back;
        ASSERT_TRUE(JsonVersRecord(json, back, format));
        EXPECT_EQ(back.I8, v.I8);
        EXPECT_EQ(back.U64, v.U64);
        EXPECT_EQ(back.Simple, v.Simple);
        EXPECT_EQ(back.Reel, v.Reel);
        // Allows a relative error of about 1e-14 on this value, where the double above must come
        // back exactly.
        EXPECT_NEAR(double(back.Etendu), 1e-20, 1e-34);
        EXPECT_EQ(back.Montant, v.Montant);
        EXPECT_EQ(back.Texte, v.Texte);
        EXPECT_EQ(back.Drapeau, v.Drapeau);
        EXPECT_EQ(back.Statut, v.Statut);
        EXPECT_EQ(back.Categorie, v.Categorie);
        EXPECT_EQ(back.Guid, v.Guid);
        EXPECT_EQ(DateTimeToMilliseconds(back.Date), DateTimeToMilliseconds(v.Date));
        EXPECT_EQ(back.MaDate, v.MaDate);
        EXPECT_EQ(back.Compte, v.Compte);
        EXPECT_EQ(back.Liste, v.Liste);
        EXPECT_EQ(back.Adresse, v.Adresse);
    }

    TCommande c;
    c.FClient = std::make_shared<TClient>();
    c.FClient->FNom = "n";
    c.FClient->FStatut = TStatut::stInactif;
    c.FClients = std::make_unique<TObjectList<TClient>>();
    c.FClients->Add(new TClient);
    (*c.FClients)[0]->FCode = "k";
    // Marks the proxy as loaded, the same state the reader leaves after filling one.
    c.FProxy.FLoaded = true;
    c.FProxy.FValue = std::make_unique<TClient>();
    TJsonSerialiseur writer;
    const QString json = writer.ObjetVersJSONString(&c);
    auto back = TJSONDeSerialiseur().JsonVersObjet<TCommande>(json);
    ASSERT_TRUE(back);
    // Writing the object again and comparing the texts covers whatever the writer emits, without
    // listing fields: something lost in reading would change the second text.
    EXPECT_EQ(TJsonSerialiseur().ObjetVersJSONString(back.get()), json);
}
