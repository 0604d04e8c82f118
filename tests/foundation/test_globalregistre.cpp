#include "foundation/GlobalRegistre.h"

#include "tests/support/sandbox.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using os::ERegistryException;
using rtl::Currency;

namespace {

class PersoRegistry : public ::testing::Test {
protected:
    void SetUp() override
    {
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
    reg.LireEntier("Entier", entier, 5);
    EXPECT_EQ(entier, 5);

    reg.EcrireChaine("Texte", "abc", "ABC");  // the comparison sees case
    QString texte;
    reg.LireChaine("Texte", texte, "ABC");
    EXPECT_EQ(texte, "abc");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    reg.EcrireDate("Date", nan, nan);  // a not-a-number always counts as different
    EXPECT_TRUE(reg.ValueExists("Date"));
    double date = 0;
    reg.LireDate("Date", date, 0);
    EXPECT_TRUE(std::isnan(date));
}

TEST_F(PersoRegistry, SettingBackToTheDefaultReadsBackAsTheDefault)
{
    reg.EcrireEntier("Entier", 9, 5);
    reg.EcrireEntier("Entier", 5, 5);
    std::int32_t entier = 0;
    reg.LireEntier("Entier", entier, 5);
    EXPECT_EQ(entier, 5);
    EXPECT_FALSE(reg.ValueExists("Entier"));
}

TEST_F(PersoRegistry, EveryKindRoundTripsInItsStoredForm)
{
    reg.EcrireBoolean("BoolTexte", true, false, true);
    reg.EcrireBoolean("BoolDword", true, false);
    reg.EcrireNombre("Montant", Currency::FromRaw(-1234567), Currency());
    reg.EcrireDateTime("Quand", 45292.75, 0);
    reg.EcrireSmallInt("Petit", -2, 0);
    reg.EcrireEntier("Entier", -100000, 0);

    EXPECT_EQ(reg.ReadString("BoolTexte"), "True");
    EXPECT_EQ(reg.ReadInteger("BoolDword"), 1);
    EXPECT_EQ(reg.GetDataSize("Montant"), 8);
    EXPECT_EQ(reg.ReadInteger("Petit"), -2);

    bool b = false;
    reg.LireBoolean("BoolTexte", b, false, true);
    EXPECT_TRUE(b);
    reg.LireBoolean("BoolDword", b, false);
    EXPECT_TRUE(b);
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
        bool b = !expected;
        reg.LireBoolean("B", b, !expected, true);
        EXPECT_EQ(b, expected) << stored;
    }
}

TEST_F(PersoRegistry, MismatchedTypesRaiseInsteadOfFallingBack)
{
    reg.EcrireBoolean("B", true, false, true);  // text mode
    bool b = false;
    EXPECT_THROW(reg.LireBoolean("B", b, false, false), ERegistryException);
    reg.EcrireEntier("E", 3, 0);
    Currency c;
    EXPECT_THROW(reg.LireNombre("E", c, Currency()), ERegistryException);
    double d = 0;
    reg.WriteBinaryData("Court", QByteArray(4, '\0'));
    EXPECT_THROW(reg.LireDecimal("Court", d, 0), ERegistryException);

    TPersoRegistry lecture(os::KEY_READ);
    ASSERT_TRUE(lecture.OpenKeyReadOnly("\\Software\\ZEL\\Test"));
    EXPECT_THROW(lecture.EcrireEntier("E", 4, 0), ERegistryException);
    TPersoRegistry fermee;
    EXPECT_THROW(fermee.EcrireChaine("X", "a", "b"), ERegistryException);
}
