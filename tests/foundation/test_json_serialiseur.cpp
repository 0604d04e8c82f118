/*
 * Pins the exact JSON text that TJsonSerialiseur writes for records, objects, lists, enumerations,
 * dates and numbers, along with the key, skip, date and enumeration functions behind it. The
 * larger tests fill a fixture, pass it through Ecrire or EcrireObjet, and compare the returned
 * string with a literal. Both helpers run the string route and the document route and expect equal
 * texts, so a change to one route alone shows up here. Keys are compared in written order, so
 * reordering a fixture's fields changes the expected literals.
 */
#include "tests/foundation/JsonTestTypes.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>
#include <limits>

using namespace rtl;
using namespace Ventes;

namespace {


// The text, after checking that the document of the same value writes it too.
template <class T> QString Ecrire(const T &value)
{
    TJsonSerialiseur s;
    const QString text = s.ElementVersJSONString(value);
    const std::optional<TJSONValue> document = s.ElementVersJSON(value);
    // When no document comes back, the string route must have given an empty text: that is how
    // values without fields pass this check.
    EXPECT_EQ(document ? document->ToJSON() : QString(), text);
    return text;
}

// Takes the caller's serialiser, unlike Ecrire, so options set on it apply and one instance is
// used for several writes in a row.
template <class T> QString EcrireObjet(TJsonSerialiseur &s, const T *object)
{
    const QString text = s.ObjetVersJSONString(object);
    const std::optional<TJSONValue> document = s.ObjetVersJSON(object);
    EXPECT_EQ(document ? document->ToJSON() : QString(), text);
    return text;
}


// Throws on a name that no field bears, so a misspelt or renamed field ends the test instead of
// comparing some other field.
const TField &FieldNamed(const TTypeInfo *type, const char *name)
{
    for (const TFieldPath &p : AllFields(type))
        if (p.Field->Name == QLatin1String(name))
            return *p.Field;
    throw std::runtime_error(name);
}

} // namespace

TEST(JsonSerialiseur, KeysOfFields)
{
    // The leading F goes whatever follows it, hence Fichier gives "ichier". FCode shows a key that
    // cannot be derived from the field's name.
    const std::pair<const char *, const char *> classRows[] = {
        {"FNom", "Nom"}, {"Fichier", "ichier"}, {"FCode", "code_client"}, {"FAlias", "Alias"}};
    for (auto [field, key] : classRows)
        EXPECT_EQ(NomJSONChamp(FieldNamed(TypeInfoOf<TClient>(), field)), QLatin1String(key)) << field;
    // TAdresse keeps its F, unlike the class rows above; the nested Adresse in
    // ValueRulesOfEveryKind relies on the same rule.
    EXPECT_EQ(NomJSONChamp(FieldNamed(TypeInfoOf<TAdresse>(), "FRue")), u"FRue");
    EXPECT_EQ(NomJSONChamp(FieldNamed(TypeInfoOf<TEntite>(), "FLibelle")), u"libelle");
}

TEST(JsonSerialiseur, SkipRuleOfIdentityAndVersion)
{
    struct Row {
        const TTypeInfo *type;
        const char *field;
        bool id, version, skipped;
    };
    const TTypeInfo *table = TypeInfoOf<TTableIDClient>(), *entite = TypeInfoOf<TEntite>();
    // Each flag hides its own fields only: id covers FID and FIdent, version covers FVersion and
    // both FRevision fields. FMasque is skipped with both flags off, and FNom and FLibelle stay
    // with both on.
    const Row rows[] = {
        {table, "FID", true, false, true},          {table, "FID", false, true, false},
        {table, "FVersion", false, true, true},     {table, "FVersion", true, false, false},
        {table, "FNom", true, true, false},         {entite, "FIdent", true, false, true},
        {entite, "FIdent", false, true, false},     {entite, "FRevision", false, true, true},
        {entite, "FRevision", true, false, false},  {entite, "FRevision2", false, true, true},
        {entite, "FMasque", false, false, true},    {entite, "FLibelle", true, true, false},
    };
    for (const Row &r : rows)
        EXPECT_EQ(ChampAIgnorer(FieldNamed(r.type, r.field), r.id, r.version), r.skipped)
            << r.field << " id=" << r.id << " version=" << r.version;

    TTableIDClient t;
    t.FID = 4;
    t.FVersion = 2;
    t.FNom = "x";
    TJsonSerialiseur s;
    // No option has been set yet, so this also fixes the defaults: identity and version are both
    // left out.
    EXPECT_EQ(EcrireObjet(s, &t), u"{\"Nom\":\"x\"}");
    s.SetIgnorer_ID_Table_Aurelius(false);
    s.SetIgnorer_Version_Table_Aurelius(false);
    EXPECT_EQ(EcrireObjet(s, &t), u"{\"ID\":4,\"Version\":2,\"Nom\":\"x\"}");
}

TEST(JsonSerialiseur, ValueRulesOfEveryKind)
{
    TValeurs v;
    v.I8 = -8;
    v.U8 = 255;
    v.I16 = -16000;
    v.U16 = 65535;
    // Written as a subtraction because 2147483648 does not fit a 32-bit int, so the minimum cannot
    // be spelt as one int literal.
    v.I32 = -2147483647 - 1;
    v.U32 = 4294967295u;
    v.I64 = std::numeric_limits<std::int64_t>::min();
    v.U64 = std::numeric_limits<std::uint64_t>::max();
    v.Simple = 0.5f;
    v.Reel = 1;
    v.Etendu = 2.5L;
    // The raw value counts ten-thousandths: 123400 / 10000 is written as 12.34.
    v.Montant = Currency::FromRaw(123400);
    v.Texte = QString::fromUtf8("é\n\"/");
    v.Drapeau = true;
    v.Statut = TStatut::stSuspendu;
    v.Categorie = TCategorie::catB;
    v.Guid = QUuid::fromString(QStringLiteral("{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}"));
    v.Date = EncodeDateTime(2024, 3, 5, 14, 7, 9, 120);
    // Comes out as the plain number 45000.5, while Date just above is written as ISO text.
    v.MaDate = 45000.5;
    v.Compte = 7;
    v.Liste = {1, 2};
    v.Fixe = {4, 5, 6};
    v.Adresse = {"rue", 75001};
    v.Lettre = u'c';
    EXPECT_EQ(Ecrire(v), QString::fromUtf8(
                             "{\"I8\":-8,\"U8\":255,\"I16\":-16000,\"U16\":65535,\"I32\":-2147483648,\"U32\":4294967295,"
                             "\"I64\":-9223372036854775808,\"U64\":18446744073709551615,\"Simple\":0.5,\"Reel\":1.0,"
                             "\"Etendu\":2.5,\"Montant\":12.34,\"Texte\":\"\\u00E9\\n\\\"/\",\"Drapeau\":true,"
                             "\"Statut\":\"stSuspendu\",\"Categorie\":\"B\",\"Guid\":\"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9\","
                             "\"Date\":\"2024-03-05T14:07:09.120Z\",\"MaDate\":45000.5,\"Compte\":7,\"Liste\":[1,2],"
                             "\"Fixe\":[4,5,6],\"Adresse\":{\"FRue\":\"rue\",\"CodePostal\":75001},\"Lettre\":null,"
                             "\"Pointeur\":null}"));

    // Zero date, empty GUID, empty Nullable: null.
    TValeurs empty;
    const QString text = Ecrire(empty);
    // An empty list and an empty string keep their own forms, [] and "", and do not become null.
    for (const char *key : {"\"Date\":null", "\"Guid\":null", "\"Compte\":null", "\"Liste\":[]", "\"Texte\":\"\""})
        EXPECT_TRUE(text.contains(QLatin1String(key))) << key << " in " << text.toStdString();
}

TEST(JsonSerialiseur, FloatAndCurrencyTexts)
{
    // Numbers are cut to 15 significant digits, so 123456789012345678 ends in ...346E17. The
    // largest double needs all 17, since rounding it to 15 would give 1.79769313486232E308, which
    // is out of range. NaN and infinity have no JSON number and become null.
    const std::pair<double, const char *> floats[] = {
        {1, "1.0"},       {0.1, "0.1"},        {0, "0.0"},          {1E20, "1E20"},
        {1.5E-7, "1.5E-7"}, {-2.5, "-2.5"},     {123456789012345678.0, "1.23456789012346E17"},
        {1e15, "1E15"},   {0.0001, "0.0001"}, {std::numeric_limits<double>::max(), "1.7976931348623157E308"},
        {std::numeric_limits<double>::quiet_NaN(), "null"}, {std::numeric_limits<double>::infinity(), "null"},
    };
    TJsonSerialiseur s;
    for (auto [value, expected] : floats) {
        const std::optional<TJSONValue> json = s.ElementVersJSON(value);
        // Stops before an empty optional is dereferenced; NaN must still give a document, one that
        // holds null.
        ASSERT_TRUE(json);
        EXPECT_EQ(json->ToJSON(), QLatin1String(expected)) << value;
    }
    // Raw amounts are divided by 10000, so -1 gives -0.0001: the sign has to survive a whole part
    // of zero.
    const std::pair<qint64, const char *> amounts[] = {{50000, "5.0"}, {123400, "12.34"}, {-1, "-0.0001"}, {0, "0.0"}};
    for (auto [raw, expected] : amounts)
        EXPECT_EQ(s.ElementVersJSON(Currency::FromRaw(raw))->ToJSON(), QLatin1String(expected));
    EXPECT_EQ(s.ElementVersJSON(std::int32_t(5))->ToJSON(), u"5");
}

TEST(JsonSerialiseur, DateFormats)
{
    const TDateTime date = EncodeDateTime(2024, 3, 5, 14, 7, 9, 120);
    // The clock time is the same in each row: the zone format appends the offset without shifting
    // the hour, and the Unix row counts 14:07:09 as UTC.
    const std::pair<TFormatDateJSON, const char *> rows[] = {
        {TFormatDateJSON::ISO8601, "2024-03-05T14:07:09.120Z"},
        {TFormatDateJSON::ISO8601_AvecFuseauHoraire, "2024-03-05T14:07:09.120+01:00"},
        {TFormatDateJSON::Unix, "1709647629"},
        {TFormatDateJSON::Concatener, "20240305140709"},
    };
    for (auto [format, expected] : rows) {
        EXPECT_EQ(DateVersTexteJSON(date, format), QLatin1String(expected));
        const TDateTime back = TexteJSONVersDate(QLatin1String(expected), format);
        // Unix and Concatener carry no milliseconds, so the 120 ms are lost on the way back.
        // Dividing by 1000 compares whole seconds for these two, and the ISO formats must return
        // the exact millisecond.
        const qint64 precision = format == TFormatDateJSON::Unix || format == TFormatDateJSON::Concatener ? 1000 : 1;
        EXPECT_EQ(DateTimeToMilliseconds(back) / precision, DateTimeToMilliseconds(date) / precision) << expected;
    }
    // Summer time, and a date before 1970.
    EXPECT_EQ(DateVersTexteJSON(EncodeDateTime(2024, 7, 1, 0, 0, 0, 0), TFormatDateJSON::ISO8601_AvecFuseauHoraire),
              u"2024-07-01T00:00:00.000+02:00");
    EXPECT_EQ(DateVersTexteJSON(EncodeDateTime(1969, 12, 31, 23, 59, 59, 0), TFormatDateJSON::Unix), u"-1");

    TValeurs v;
    v.Date = date;
    TJsonSerialiseur s;
    s.SetFormatDateJSON(TFormatDateJSON::Unix);
    // The Unix form is still written as a quoted string, not as a JSON number.
    EXPECT_TRUE(s.ElementVersJSONString(v).contains(u"\"Date\":\"1709647629\""));
}

TEST(JsonSerialiseur, EnumerationTexts)
{
    struct Row {
        const TTypeInfo *type;
        int ordinal;
        const char *text;
    };
    // Ordinal -1 gives an empty text and is not read back. TCategorie uses mapped texts where it
    // has them, while TStatut and TCategorieNom use the identifiers.
    const Row rows[] = {
        {TypeInfoOf<TStatut>(), 1, "stInactif"},     {TypeInfoOf<TStatut>(), -1, ""},
        {TypeInfoOf<TCategorie>(), 0, "A"},          {TypeInfoOf<TCategorie>(), 2, "catC"},
        {TypeInfoOf<TCategorieAuto>(), 1, "D"},      {TypeInfoOf<TCategorieNom>(), 1, "cnDeux"},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(TexteEnumeration(r.type, r.ordinal), QLatin1String(r.text));
        if (r.ordinal >= 0) {
            // catC has no mapped text: it is written by its identifier, which the mapped list does not read.
            EXPECT_EQ(ValeurEnumeration(r.type, QLatin1String(r.text)), r.text == QLatin1String("catC") ? -1 : r.ordinal);
        }
    }
    // Reading is case-sensitive, and a mapped value is known only by its text: "A" is read, "catA"
    // is not.
    EXPECT_EQ(ValeurEnumeration(TypeInfoOf<TStatut>(), "STACTIF"), -1);
    EXPECT_EQ(ValeurEnumeration(TypeInfoOf<TCategorie>(), "catA"), -1);
}

TEST(JsonSerialiseur, ObjectsAndTheVisitedSet)
{
    TCommande c;
    c.FClient = std::make_shared<TClient>();
    c.FClient->FNom = "Dupont";
    // The second field to reach the same client is dropped with its key, so no "MemeClient"
    // appears below. SansClient, which points at nothing, keeps its key with null.
    c.FMemeClient = c.FClient;
    auto pro = std::make_unique<TClientPro>();
    pro->FSiret = "123";
    pro->FNom = "Pro";
    c.FPersonne = std::move(pro);
    c.FVide = std::make_unique<TVide>();
    c.FQuantite = 3;
    TJsonSerialiseur s;
    // EcrireObjet writes c twice with one serialiser and expects equal texts, so the visited set
    // must start empty on each call. FVide holds an object without fields and is written as null
    // under its key.
    EXPECT_EQ(EcrireObjet(s, &c),
              u"{\"Client\":{\"ichier\":\"\",\"code_client\":\"\",\"Alias\":\"\",\"Statut\":\"stActif\",\"Age\":18,"
              "\"Nom\":\"Dupont\"},\"SansClient\":null,\"Personne\":{\"Siret\":\"123\",\"ichier\":\"\",\"code_client\":\"\","
              "\"Alias\":\"\",\"Statut\":\"stActif\",\"Age\":18,\"Nom\":\"Pro\"},\"Vide\":null,\"Clients\":null,"
              "\"Proxy\":null,\"Quantite\":3}");

    // Objects without fields: nothing at the top level.
    TVide vide;
    EXPECT_EQ(EcrireObjet(s, &vide), u"");
    // The cast gives the template a type to deduce from a null pointer; the result is an empty
    // optional.
    EXPECT_FALSE(s.ObjetVersJSON(static_cast<const TClient *>(nullptr)));
    EXPECT_EQ(Ecrire(TVideRecord{}), u"");

    // A loaded proxy writes its object.
    c.FProxy.FLoaded = true;
    c.FProxy.FValue = std::make_unique<TClient>();
    EXPECT_TRUE(EcrireObjet(s, &c).contains(u"\"Proxy\":{\"ichier\""));
}

TEST(JsonSerialiseur, ListsAndTheirErrors)
{
    TCommande c;
    c.FClients = std::make_unique<TObjectList<TClient>>();
    for (const char *nom : {"A", "B"}) {
        auto *client = new TClient;
        client->FNom = nom;
        c.FClients->Add(client);
    }
    c.FClients->Add(nullptr); // left out
    TJsonSerialiseur s;
    const QString text = EcrireObjet(s, &c);
    EXPECT_TRUE(text.contains(u"\"Clients\":[{\"ichier\":\"\",\"code_client\":\"\",\"Alias\":\"\",\"Statut\":\"stActif\","
                              "\"Age\":18,\"Nom\":\"A\"},{"))
        << text.toStdString();
    // Two names for three entries: the null pointer adds no item, not even a null.
    EXPECT_EQ(text.count(u"\"Nom\":"), 2);

    // The same object twice in a list: items are always written.
    TClients clients;
    // The list must not delete its items here, because shared lives on the stack and is entered
    // twice.
    clients.SetOwnsObjects(false);
    TClient shared;
    clients.Add(&shared);
    clients.Add(&shared);
    EXPECT_EQ(EcrireObjet(s, &clients).count(u"\"Age\":18"), 2);

    TAvecEntiers entiers;
    // Even an empty list of integers is refused: the error depends on the item type, not on the
    // content.
    entiers.FEntiers = std::make_unique<TList<std::int32_t>>();
    try {
        EcrireObjet(s, &entiers);
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"TJSONSerialiseur : Type non gérer dans un TList ou TObjectList");
    }
    TListeInconnue inconnue;
    try {
        EcrireObjet(s, &inconnue);
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"TJSONSerialiseur : Type générique enfant non trouvé");
    }
}

TEST(JsonSerialiseur, CyclesEndEvenThroughLists)
{
    TNoeud racine;
    racine.FNom = "r";
    racine.FEnfants = std::make_unique<TObjectList<TNoeud>>();
    auto *enfant = new TNoeud;
    enfant->FNom = "e";
    enfant->FParent = &racine;
    enfant->FEnfants = std::make_unique<TObjectList<TNoeud>>();
    enfant->FEnfants->Add(&racine); // back to the top, through a list
    // racine is a local variable, so the child's list must not delete it. The child itself belongs
    // to racine.FEnfants.
    enfant->FEnfants->SetOwnsObjects(false);
    racine.FEnfants->Add(enfant);
    racine.FParent = &racine; // itself, through a field
    TJsonSerialiseur s;
    // The way back to racine is cut in three places: both FParent fields vanish with their keys,
    // and the child's list, whose one item is the root still being written, comes out as [].
    EXPECT_EQ(EcrireObjet(s, &racine), u"{\"Nom\":\"r\",\"Enfants\":[{\"Nom\":\"e\",\"Enfants\":[]}]}");
}

TEST(JsonSerialiseur, ArraysOfRecordsAndObjects)
{
    TLot lot;
    lot.FAdresses = {{"a", 1}, {"b", 2}};
    lot.FClients.push_back(std::make_unique<TClient>());
    // A null in this array keeps its place as null, unlike a null in a TObjectList, which is left
    // out.
    lot.FClients.push_back(nullptr);
    EXPECT_EQ(Ecrire(lot), u"{\"FAdresses\":[{\"FRue\":\"a\",\"CodePostal\":1},{\"FRue\":\"b\",\"CodePostal\":2}],"
                           "\"FClients\":[{\"ichier\":\"\",\"code_client\":\"\",\"Alias\":\"\",\"Statut\":\"stActif\","
                           "\"Age\":18,\"Nom\":\"\"},null],\"FProxy\":null,\"FComptes\":null}");
}
