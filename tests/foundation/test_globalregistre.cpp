/*
 * Checks typed registry settings that are written only when they differ from a default and read
 * back with a default for missing values. The fixture gives each test a new hive file in the
 * sandbox and an open key. Tests write through the typed methods and then look at the stored form
 * with the plain registry calls, or do the reverse. In the write calls the value comes before the
 * default, and a last argument of true on booleans selects storage as text.
 */
#include "foundation/GlobalRegistre.h"

#include "tests/support/sandbox.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <limits>

using os::ERegistryException;
using rtl::Currency;

namespace {

class PersoRegistry : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixture object is rebuilt for each test, so the counter is static: it numbers the
        // hive files and keeps values of one test out of the next. The variable must be set before
        // OpenKey, which would otherwise not work on this file.
        static int n = 0;
        qputenv("ZEL_REGISTRY_HKCU", (zeltest::SandboxRoot() + QStringLiteral("/perso-%1.reg").arg(++n)).toLocal8Bit());
        ASSERT_TRUE(reg.OpenKey("\\Software\\ZEL\\Test", true));
    }
    void TearDown() override { qunsetenv("ZEL_REGISTRY_HKCU"); }
    TPersoRegistry reg;
};

} // namespace

TEST_F(PersoRegistry, WritesOnlyWhatDiffersFromTheDefault)
{
    reg.EcrireEntier("Entier", 5, 5);
    reg.EcrireChaine("Texte", "ABC", "ABC");
    reg.EcrireSmallInt("Petit", std::int16_t(65535), -1);  // 65535 seen as -1
    reg.EcrireBoolean("Bool", true, true, true);
    reg.EcrireNombre("Montant", Currency::FromRaw(12345), Currency::FromRaw(12345));
    reg.EcrireDecimal("Decimal", 1.5, 1.5);
    EXPECT_TRUE(reg.GetValueNames().isEmpty());

    std::int32_t entier = 0;
    // Nothing was stored for this name, so the 5 comes from the default given to the read and
    // replaces the initial 0.
    reg.LireEntier("Entier", entier, 5);
    EXPECT_EQ(entier, 5);

    reg.EcrireChaine("Texte", "abc", "ABC");  // the comparison sees case
    QString texte;
    reg.LireChaine("Texte", texte, "ABC");
    EXPECT_EQ(texte, "abc");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN is unequal even to itself, so the value is written although value and default are the
    // same.
    reg.EcrireDate("Date", nan, nan);  // a not-a-number always counts as different
    EXPECT_TRUE(reg.ValueExists("Date"));
    double date = 0;
    reg.LireDate("Date", date, 0);
    EXPECT_TRUE(std::isnan(date));
}

// A write never deletes: the default written over a stored value leaves that value, and a
// caller resets a setting by deleting it.
TEST_F(PersoRegistry, WritingTheDefaultLeavesTheStoredValue)
{
    // One row per kind of value: a write that differs from the default, a write of the default, a
    // read, and the text expected while the value is stored and after it is deleted.
    struct Row {
        const char *name;
        std::function<void(TPersoRegistry &)> ecrireAutre, ecrireDefaut;
        std::function<QString(TPersoRegistry &)> lire; // read with the default as default
        QString autre, defaut;
    };
    const Row rows[] = {
        {"Entier", [](auto &r) { r.EcrireEntier("Entier", 9, 5); }, [](auto &r) { r.EcrireEntier("Entier", 5, 5); },
         [](auto &r) { std::int32_t v = 0; r.LireEntier("Entier", v, 5); return QString::number(v); }, "9", "5"},
        {"Petit", [](auto &r) { r.EcrireSmallInt("Petit", 7, -1); }, [](auto &r) { r.EcrireSmallInt("Petit", -1, -1); },
         [](auto &r) { std::int16_t v = 0; r.LireSmallInt("Petit", v, -1); return QString::number(v); }, "7", "-1"},
        {"Texte", [](auto &r) { r.EcrireChaine("Texte", "abc", "ABC"); }, [](auto &r) { r.EcrireChaine("Texte", "ABC", "ABC"); },
         [](auto &r) { QString v; r.LireChaine("Texte", v, "ABC"); return v; }, "abc", "ABC"},
        {"BoolTexte", [](auto &r) { r.EcrireBoolean("BoolTexte", true, false, true); },
         [](auto &r) { r.EcrireBoolean("BoolTexte", false, false, true); },
         [](auto &r) { bool v = false; r.LireBoolean("BoolTexte", v, false, true); return QString::number(v); }, "1", "0"},
        {"BoolDword", [](auto &r) { r.EcrireBoolean("BoolDword", false, true); },
         [](auto &r) { r.EcrireBoolean("BoolDword", true, true); },
         [](auto &r) { bool v = false; r.LireBoolean("BoolDword", v, true); return QString::number(v); }, "0", "1"},
        {"Montant", [](auto &r) { r.EcrireNombre("Montant", Currency::FromRaw(25000), Currency()); },
         [](auto &r) { r.EcrireNombre("Montant", Currency(), Currency()); },
         [](auto &r) { Currency v; r.LireNombre("Montant", v, Currency()); return QString::number(v.Raw); }, "25000", "0"},
        {"Quand", [](auto &r) { r.EcrireDateTime("Quand", 45292.75, 0); }, [](auto &r) { r.EcrireDateTime("Quand", 0, 0); },
         [](auto &r) { double v = -1; r.LireDateTime("Quand", v, 0); return QString::number(v, 'f', 2); }, "45292.75", "0.00"},
    };
    // For "Entier", 9 is stored against the default 5. Writing 5 is then skipped, so the read
    // still gives 9; only after DeleteValue does it give 5.
    for (const Row &row : rows) {
        row.ecrireAutre(reg);
        row.ecrireDefaut(reg);
        EXPECT_TRUE(reg.ValueExists(row.name)) << row.name;
        EXPECT_EQ(row.lire(reg), row.autre) << row.name;
        ASSERT_TRUE(reg.DeleteValue(row.name)) << row.name;
        EXPECT_EQ(row.lire(reg), row.defaut) << row.name;
    }
}

TEST_F(PersoRegistry, EveryKindRoundTripsInItsStoredForm)
{
    reg.EcrireBoolean("BoolTexte", true, false, true);
    reg.EcrireBoolean("BoolDword", true, false);
    reg.EcrireNombre("Montant", Currency::FromRaw(-1234567), Currency());
    reg.EcrireDateTime("Quand", 45292.75, 0);
    reg.EcrireSmallInt("Petit", -2, 0);
    reg.EcrireEntier("Entier", -100000, 0);

    // The same true is stored as the word "True" in text mode and as the integer 1 otherwise, so a
    // reader has to use the mode of the writer.
    EXPECT_EQ(reg.ReadString("BoolTexte"), "True");
    EXPECT_EQ(reg.ReadInteger("BoolDword"), 1);
    EXPECT_EQ(reg.GetDataSize("Montant"), 8);
    // The 16-bit -2 keeps its sign in the wider stored integer; it does not turn into 65534.
    EXPECT_EQ(reg.ReadInteger("Petit"), -2);

    bool b = false;
    reg.LireBoolean("BoolTexte", b, false, true);
    EXPECT_TRUE(b);
    reg.LireBoolean("BoolDword", b, false);
    EXPECT_TRUE(b);
    // For a missing value the default decides, so the same name reads as true and then as false.
    reg.LireBoolean("Absent", b, true, true);
    EXPECT_TRUE(b);
    reg.LireBoolean("Absent", b, false, true);
    EXPECT_FALSE(b);
    Currency montant;
    reg.LireNombre("Montant", montant, Currency());
    EXPECT_EQ(montant.Raw, -1234567);
    double quand = 0;
    reg.LireDateTime("Quand", quand, 0);
    EXPECT_EQ(quand, 45292.75);
    std::int16_t petit = 0;
    reg.LireSmallInt("Petit", petit, 0);
    EXPECT_EQ(petit, -2);
    reg.WriteInteger("Large", 0x12345678);
    reg.LireSmallInt("Large", petit, 0);
    EXPECT_EQ(petit, 0x5678);  // the low 16 bits
}

TEST_F(PersoRegistry, TextBooleansReadWordsAndNumbers)
{
    const std::pair<const char *, bool> rows[] = {{"true", true}, {"FALSE", false}, {"0", false},
                                                  {"1", true},    {"-3", true},     {"oui", false}};
    for (auto [stored, expected] : rows) {
        reg.WriteString("B", stored);
        // Both the variable and the default start as the opposite of the expected result, so a
        // pass can only come from the stored text. "-3" is true because it is not zero, and "oui"
        // gives false even though the default is true: an unknown word does not fall back to the
        // default.
        bool b = !expected;
        reg.LireBoolean("B", b, !expected, true);
        EXPECT_EQ(b, expected) << stored;
    }
}

TEST_F(PersoRegistry, MismatchedTypesRaiseInsteadOfFallingBack)
{
    reg.EcrireBoolean("B", true, false, true);  // text mode
    bool b = false;
    // The value exists as text but is read as an integer. The default serves missing values only,
    // so a wrong type raises.
    EXPECT_THROW(reg.LireBoolean("B", b, false, false), ERegistryException);
    reg.EcrireEntier("E", 3, 0);
    Currency c;
    EXPECT_THROW(reg.LireNombre("E", c, Currency()), ERegistryException);
    double d = 0;
    // Four bytes are too short for the eight of a double.
    reg.WriteBinaryData("Court", QByteArray(4, '\0'));
    EXPECT_THROW(reg.LireDecimal("Court", d, 0), ERegistryException);

    TPersoRegistry lecture(os::KEY_READ);
    ASSERT_TRUE(lecture.OpenKeyReadOnly("\\Software\\ZEL\\Test"));
    // The value differs from its default on purpose: an equal one would be skipped before the
    // read-only key could refuse the write. The same holds for "a" and "b" below, where no key is
    // open.
    EXPECT_THROW(lecture.EcrireEntier("E", 4, 0), ERegistryException);
    TPersoRegistry fermee;
    EXPECT_THROW(fermee.EcrireChaine("X", "a", "b"), ERegistryException);
}
