/*
 * Covers the JSON helpers in both directions: picking a value out of a text by its path, and
 * converting between text and records or objects. Many tests read the same document, kReponse,
 * whose members are chosen to reach the different outcomes: value, default, empty text or
 * exception. Which argument types the writers take is settled at compile time by the
 * static_asserts. The last test runs the parser over a folder of sample files whose name prefix
 * gives the expected verdict.
 */
#include "tests/foundation/JsonTestTypes.h"

#include "platform/rtl/Exceptions.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace rtl;
using namespace Ventes;

namespace {

struct TJeton {
    QString access_token;
    std::int32_t expires_in = 0;
    ZEL_RECORD(TJeton, "Ventes", ZEL_FIELD(access_token), ZEL_FIELD(expires_in))
};

// The text must start directly with its brace, because tests put a blank in front to get it turned
// away. The last number, 2147483648, is one more than a signed 32-bit integer can hold.
const QString kReponse = QStringLiteral(
    "{\"access_token\":\"abc\",\"expires_in\":3600,\"vide\":null,\"objet\":{\"a\":1},\"texte\":\"3600\","
    "\"fraction\":3600.5,\"error\":{\"code\":\"E42\"},\"items\":[{\"id\":\"x\"},{\"id\":\"y\"}],\"grand\":2147483648}");

template <class T>
concept EcritParRecordVersJson = requires(QString &json, const T &v) { RecordVersJson(json, v); };
// Holds only if both calls compile, so a negated assertion below proves that at least one of them
// is refused. Nothing is executed.
template <class T> concept EcritParLeSerialiseur = requires(TJsonSerialiseur &s, const T &v) {
    s.ElementVersJSON(v);
    s.ElementVersJSONString(v);
};

// The address of a variable holding an object is not the object's.
static_assert(EcritParRecordVersJson<TJeton> && EcritParLeSerialiseur<TJeton>);
static_assert(EcritParRecordVersJson<TClient> && EcritParLeSerialiseur<TClient>);
// A vector of owning pointers is accepted although a single such pointer is refused.
static_assert(EcritParRecordVersJson<std::vector<std::unique_ptr<TClient>>>);
static_assert(!EcritParRecordVersJson<std::unique_ptr<TClient>> && !EcritParLeSerialiseur<std::unique_ptr<TClient>>);
static_assert(!EcritParRecordVersJson<std::shared_ptr<TClient>> && !EcritParLeSerialiseur<std::shared_ptr<TClient>>);
static_assert(!EcritParRecordVersJson<TClient *> && !EcritParLeSerialiseur<const TClient *>);

} // namespace

TEST(GlobalJson, LireChaineJson)
{
    // Dots go down into objects and [1] is the second element, counting from zero. Member names
    // are case-sensitive, so Access_Token gives the default. A null reads as the word null, and an
    // object as empty text rather than the default.
    const std::pair<const char *, const char *> rows[] = {
        {"access_token", "abc"}, {"expires_in", "3600"}, {"vide", "null"},      {"objet", ""},
        {"absent", "défaut"},    {"error.code", "E42"},  {"items[1].id", "y"},  {"Access_Token", "défaut"},
    };
    for (auto [path, expected] : rows)
        EXPECT_EQ(LireChaineJson(QString::fromUtf8(path), kReponse, QString::fromUtf8("défaut")), QString::fromUtf8(expected))
            << path;
    for (const QString &notAnObject : {QStringLiteral(" ") + kReponse, QStringLiteral("[{\"a\":1}]"), QStringLiteral("{cassé")})
        EXPECT_EQ(LireChaineJson(QStringLiteral("a"), notAnObject, QStringLiteral("d")), u"d");
}

TEST(GlobalJson, LireEntierJson)
{
    EXPECT_EQ(LireEntierJson(QStringLiteral("expires_in"), kReponse, -1), 3600);
    // A quoted number is not converted: the default comes back, as for a missing member.
    EXPECT_EQ(LireEntierJson(QStringLiteral("texte"), kReponse, -1), -1);
    EXPECT_EQ(LireEntierJson(QStringLiteral("absent"), kReponse, -1), -1);
    // The member exists and holds 3600, so getting -1 shows that the leading blank alone has the
    // text refused.
    EXPECT_EQ(LireEntierJson(QStringLiteral("expires_in"), QStringLiteral(" ") + kReponse, -1), -1);
    // A number that is not a 32-bit integer raises instead of giving the default: 3600.5 has a
    // fraction and 2147483648 is too large.
    for (const char *path : {"fraction", "grand"}) {
        try {
            LireEntierJson(QString::fromUtf8(path), kReponse, -1);
            ADD_FAILURE() << path;
        } catch (const EConvertError &e) {
            EXPECT_TRUE(e.Message().endsWith(u"' n'est pas une valeur entière correcte")) << e.what();
        }
    }
}

TEST(GlobalJson, TrouverValeur)
{
    const std::optional<TJSONValue> items = TrouverValeurTexteJson(QStringLiteral("items"), kReponse);
    ASSERT_TRUE(items);
    EXPECT_EQ(items->ToJSON(), u"[{\"id\":\"x\"},{\"id\":\"y\"}]");
    EXPECT_FALSE(TrouverValeurTexteJson(QStringLiteral("items"), QStringLiteral("[1]")));
    EXPECT_FALSE(TrouverValeurJson(QStringLiteral("a"), nullptr));
    const TJSONValue root = *TJSONValue::Parse(QStringView(kReponse));
    // An empty path designates the root itself.
    EXPECT_EQ(TrouverValeurJson(QString(), &root), root);
}

TEST(GlobalJson, RecordConversions)
{
    TJeton jeton;
    // The starting value differs from the 3600 in the text, so the check below can only pass if
    // the field was really written.
    jeton.expires_in = 5;
    EXPECT_TRUE(JsonVersRecord(kReponse, jeton));
    EXPECT_EQ(jeton.access_token, u"abc");
    EXPECT_EQ(jeton.expires_in, 3600);
    // Text that is not JSON leaves the record as it was; the result stays true.
    EXPECT_TRUE(JsonVersRecord(QStringLiteral("pas du json"), jeton));
    EXPECT_EQ(jeton.access_token, u"abc");
    EXPECT_FALSE(JsonVersRecord(kReponse, nullptr, TypeInfoOf<TJeton>()));
    // In contrast to text that is not JSON, a well-formed document with the wrong kind of value
    // for a field raises.
    EXPECT_THROW(JsonVersRecord(QStringLiteral("{\"expires_in\":\"x\"}"), jeton), EInvalidCast);

    QString text = QStringLiteral("inchangé");
    EXPECT_FALSE(RecordVersJson(text, TVideRecord{}));
    EXPECT_EQ(text, QString::fromUtf8("inchangé"));
    EXPECT_TRUE(RecordVersJson(text, jeton));
    EXPECT_EQ(text, u"{\"access_token\":\"abc\",\"expires_in\":3600}");

    TValeurs v;
    // The compact form ends at the seconds, 20240305140709, so the milliseconds are zero here to
    // let the date survive the round trip unchanged.
    v.Date = EncodeDateTime(2024, 3, 5, 14, 7, 9, 0);
    ASSERT_TRUE(RecordVersJson(text, v, TFormatDateJSON::Concatener));
    EXPECT_TRUE(text.contains(u"\"Date\":\"20240305140709\""));
    TValeurs back;
    JsonVersRecord(text, back, TFormatDateJSON::Concatener);
    EXPECT_EQ(back.Date, v.Date);
}

// The public JSON parsing suite: y_ accepted, n_ refused, i_ either; none may crash. Read
// through the library's own routines, which parse with the document model.
TEST(GlobalJson, ParsingSuite)
{
    const QDir dir(QStringLiteral(ZEL_FIXTURES "/JSONTestSuite/test_parsing"));
    const QStringList files = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    // A missing or empty folder would give an empty list and let the loop pass without testing
    // anything.
    ASSERT_GT(files.size(), 300);
    int accepted = 0, refused = 0;
    for (const QString &name : files) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = file.readAll();
        // The raw bytes are parsed, not the decoded text: QString::fromUtf8 replaces malformed
        // sequences, which would hide the very errors some files contain.
        const bool parsed = TJSONValue::Parse(QByteArrayView(bytes)).has_value();
        if (name.startsWith(u"y_")) {
            EXPECT_TRUE(parsed) << name.toStdString();
            ++accepted;
        } else if (name.startsWith(u"n_")) {
            EXPECT_FALSE(parsed) << name.toStdString();
            ++refused;
        }
        // The text routines never raise on any of them.
        const QString text = QString::fromUtf8(bytes);
        EXPECT_NO_THROW({
            LireChaineJson(QStringLiteral("a"), text, QString());
            TJSONDeSerialiseur().JsonVersObjet<TClient>(text);
        }) << name.toStdString();
        if (parsed) {
            // Parsed documents are written back to text that parses to the same tree.
            const TJSONValue value = *TJSONValue::Parse(QByteArrayView(bytes));
            // The left side is an optional, so output that fails to parse again compares unequal
            // and is reported too.
            EXPECT_EQ(TJSONValue::Parse(QStringView(value.ToJSON())), value) << name.toStdString();
        }
    }
    EXPECT_GT(accepted, 90);
    EXPECT_GT(refused, 180);
}
