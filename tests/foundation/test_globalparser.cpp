/*
 * Pins down the formula parser in its two modes: Exec gives one double, ExecDetail a list of
 * Currency amounts combined element by element. Formulas that may fail are run through Attempt,
 * which turns an exception into an Outcome, so that tables can compare error class and message.
 * TestParser supplies variable values and reaches the protected options. Names added to a parser
 * stay until deleted, so within a test the later checks depend on the earlier additions.
 */
#include "foundation/GlobalParser.h"

#include "platform/rtl/FormatSettings.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using rtl::Currency;

namespace {

// What an evaluation gave: a value, or the class and message of its error.
struct Outcome {
    // Tells which of the other fields count: value when true, error and message when false.
    bool ok = false;
    double value = 0;
    QString error;
    QString message;
};

// Only rtl::Exception is caught; another kind of exception escapes and fails the test. The flag is
// set after the evaluation, so a throw leaves it false.
template <class F> Outcome Attempt(F &&evaluate)
{
    Outcome o;
    try {
        o.value = evaluate();
        o.ok = true;
    } catch (const rtl::Exception &e) {
        o.error = e.ClassName();
        o.message = e.Message();
    }
    return o;
}

// Keeps the caller's parser, with its constants, variables and functions, from one formula to the
// next.
Outcome Eval(TPersoParser &parser, const QString &formula)
{
    return Attempt([&] { return parser.Exec(formula); });
}

// Uses a new parser for each formula, so rows of a table cannot influence one another.
Outcome Eval(const QString &formula)
{
    TPersoParser parser;
    return Eval(parser, formula);
}

// Raw is the amount in ten-thousandths, 2 being 20000, which lets the tests compare whole numbers
// instead of doubles.
std::vector<std::int64_t> Raws(const TArrayParserValue &values)
{
    std::vector<std::int64_t> raws;
    for (Currency c : values)
        raws.push_back(c.Raw);
    return raws;
}

TArrayParserValue Amounts(std::initializer_list<double> values)
{
    TArrayParserValue result;
    for (double v : values)
        result.push_back(Currency::FromDouble(v));
    return result;
}

// The argument is the position of the offending character, counted from 1.
const QString Syntax = QStringLiteral("Erreur de syntaxe Caractère %1");

} // namespace

TEST(GlobalParser, LiteralsAndOperators)
{
    // A leading sign is handled as if a 0 stood before it: -2^2 becomes 0-2^2, hence -4. Powers
    // run left to right, so 2^3^2 is 8^2 = 64. Eight hexadecimal digits fill 32 bits, which makes
    // $FFFFFFFF -1. In $10,5 the comma cannot continue a hexadecimal literal and ends the
    // evaluation at 16.
    const struct {
        const char *formula;
        double value;
    } rows[] = {
        // separators: both marks, leading, trailing, with exponent
        {"1,5+2.5", 4}, {",5", 0.5}, {"5.", 5}, {"-.5", -0.5}, {"+,25", 0.25}, {"1.E3", 1000},
        {"1,5E-2", 0.015}, {"2E+2", 200}, {"0001,50", 1.5}, {"1,2*3", 3.6},
        // hexadecimal, as 32-bit signed
        {"$FF", 255}, {"$ff", 255}, {"$7FFFFFFF", 2147483647}, {"$FFFFFFFF", -1}, {"$0+1", 1},
        // one level for * / ^, left to right
        {"2*3^2", 36}, {"2^3^2", 64}, {"10-2-3", 5}, {"8/2/2", 2}, {"1+2*3", 7}, {"(1+2)*3", 9},
        // signs belong to literals or to the start of the text
        {"-2^2", -4}, {"2*-3", -6}, {"2^-1", 0.5}, {"1--2", 3}, {"-(2+3)", -5}, {"+5", 5},
        // constants
        {"E", std::numbers::e}, {"pi", std::numbers::pi}, {"2*PI", 2 * std::numbers::pi},
        // control characters dropped
        {"1\t+\n2", 3},
        // evaluation stops at a top-level end character
        {"5=3", 5}, {"7<2", 7}, {"7>2", 7}, {"(1)+(2)=9", 3}, {"1)+(2", 1}, {"$10,5", 16},
        // underflow is a tiny value, not an error
        {"1E-400", 0},
    };
    for (const auto &r : rows) {
        const Outcome o = Eval(QString::fromUtf8(r.formula));
        ASSERT_TRUE(o.ok) << r.formula << ": " << o.message.toStdString();
        EXPECT_DOUBLE_EQ(o.value, r.value) << r.formula;
    }
}

TEST(GlobalParser, NumbersDoNotDependOnTheLocale)
{
    // The invariant settings use a point as decimal mark, yet the comma must still be read as one.
    // They are put back when this object goes out of scope.
    rtl::ScopedFormatSettings invariant(rtl::TFormatSettings::Invariant());
    EXPECT_DOUBLE_EQ(Eval("1,5+2.5").value, 4);
    EXPECT_DOUBLE_EQ(Eval(",5").value, 0.5);
}

TEST(GlobalParser, BuiltinFunctions)
{
    const double pi = std::numbers::pi;
    // NOT complements the bits of the truncated integer: 5,9 becomes 5, then -6, where rounding
    // first would give -7. The expected FRAC(-2.7) is written as a subtraction because the double
    // result is not exactly -0.7.
    const struct {
        const char *formula;
        double value;
    } rows[] = {
        {"ARCTAN(1)", pi / 4}, {"COS(0)", 1}, {"SIN(PI/2)", 1}, {"TAN(PI/4)", 1}, {"ABS(-2,5)", 2.5},
        {"EXP(1)", std::numbers::e}, {"LN(E)", 1}, {"LOG(1000)", 3}, {"SQRT(16)", 4}, {"sqrt(16)", 4},
        {"SQR(-3)", 9},
        // INT rounds like ROUND, halves to even
        {"INT(2.5)", 2}, {"INT(3.5)", 4}, {"ROUND(2.5)", 2}, {"ROUND(-2.5)", -2}, {"ROUND(2.51)", 3},
        {"TRUNC(-2.7)", -2}, {"TRUNC(2.7)", 2}, {"FRAC(-2.7)", -2.7 - -2.0}, {"FRAC(3)", 0},
        {"ARCSIN(1)", pi / 2}, {"ARCSIN(0,5)", pi / 6}, {"ARCCOS(1)", 0}, {"ARCCOS(0)", pi / 2},
        {"SIGN(-3)", -1}, {"SIGN(0)", 0}, {"SIGN(0,1)", 1},
        {"NOT(0)", -1}, {"NOT(5)", -6}, {"NOT(-1)", 0}, {"NOT(5,9)", -6},
        // arguments are whole expressions
        {"SQRT(SQR(3)+16)+1", 6}, {"ABS(-2)", 2},
    };
    for (const auto &r : rows) {
        const Outcome o = Eval(QString::fromUtf8(r.formula));
        ASSERT_TRUE(o.ok) << r.formula << ": " << o.message.toStdString();
        // A tolerance is needed because PI is itself rounded: TAN(PI/4) need not come out as
        // exactly 1.
        EXPECT_NEAR(o.value, r.value, 1e-12) << r.formula;
    }
}

TEST(GlobalParser, ErrorsAndTheirPositions)
{
    const QString parser = QStringLiteral("EPersoParserError");
    const QString div0 = QStringLiteral("EPersoParserErrorDiv0");
    const QString none;
    const QString invalid = QStringLiteral("Opération incorrecte");
    const QString deep = QString(200, u'(') + u'1' + QString(200, u')');
    // Positions can be checked by hand: -X is read as 0-X, so X is character 3, while the tabs in
    // the fourth such row are dropped and leave 1*X, again 3. In ABS(-(2)) the sign is neither
    // part of a literal nor at the start of the text, so it is refused at 5. A division by zero
    // has its own error class, distinct from the EZeroDivide raised by a zero base with a negative
    // power. The very long row must stop at the depth limit instead of exhausting the stack.
    const struct {
        QString formula;
        QString error;
        QString message;
    } rows[] = {
        // blanks are never skipped
        {"1 + 2", parser, Syntax.arg(2)},
        {"SQRT (16)", parser, Syntax.arg(1)},
        // a literal that fails goes back to its first character
        {"50%", parser, Syntax.arg(1)},
        {"$123456789", parser, Syntax.arg(1)},
        {"$", parser, Syntax.arg(1)},
        {"1,2,3", parser, Syntax.arg(1)},
        {"1E", parser, Syntax.arg(1)},
        {"1E400", parser, Syntax.arg(1)},
        {"2*-(3)", parser, Syntax.arg(3)},
        {"2*E3", parser, Syntax.arg(3)},
        // positions count the "0" put before a leading sign, not the control characters
        {"-X", parser, Syntax.arg(3)},
        {"\t1\t*X", parser, Syntax.arg(3)},
        {"", parser, Syntax.arg(1)},
        {"2(3)", parser, Syntax.arg(1)},
        {"ABS(-(2))", parser, Syntax.arg(5)},
        {"UNKNOWN(1)", parser, Syntax.arg(1)},
        // unbalanced or unclosed parentheses: no text
        {"(1+2", parser, none},
        {"1+2)", parser, none},
        {"(1=2)", parser, none},
        {"ABS(1=2)", parser, none},
        {"LN(0)", parser, none},
        {"LOG(-1)", parser, none},
        {"SQRT(-1)", parser, none},
        // other failures of a built-in
        {"ARCSIN(2)", parser, invalid},
        {"ARCSIN(-1)", parser, invalid},
        {"ARCCOS(-1)", parser, invalid},
        {"EXP(1000)", parser, invalid},
        {"SQR(1E200)", parser, invalid},
        {"NOT(1E300)", parser, invalid},
        {"ROUND(1E300)", parser, invalid},
        // division by zero, also inside a function's argument
        {"1/0", div0, "Division par zéro"},
        {"0/0", div0, "Division par zéro"},
        {"SQRT(1/0)", div0, "Division par zéro"},
        // operators leaving the range raise the runtime's errors, never inf or NaN
        {"1E308*10", "EOverflow", rtl::texts::Overflow},
        {"1E308+1E308", "EOverflow", rtl::texts::Overflow},
        {"1E300/1E-300", "EOverflow", rtl::texts::Overflow},
        {"10^400", "EOverflow", rtl::texts::Overflow},
        {"0^-1", "EZeroDivide", rtl::texts::ZeroDivide},
        {"(0-8)^0,5", "EInvalidOp", rtl::texts::InvalidOp},
        // nesting is bounded
        {deep, parser, Syntax.arg(TPersoParser::MaxDepth + 1)},
        {QString(100000, u'(') + QString(100000, u')'), parser, Syntax.arg(TPersoParser::MaxDepth + 1)},
    };
    for (const auto &r : rows) {
        const Outcome o = Eval(r.formula);
        EXPECT_FALSE(o.ok) << r.formula.left(40).toStdString() << " gave " << o.value;
        EXPECT_EQ(o.error, r.error) << r.formula.left(40).toStdString();
        EXPECT_EQ(o.message, r.message) << r.formula.left(40).toStdString();
    }

    // The accepted side of the limit: MaxDepth - 1 nested pairs still evaluate.
    const QString nested = QString(TPersoParser::MaxDepth - 1, u'(') + u'1' + QString(TPersoParser::MaxDepth - 1, u')');
    EXPECT_DOUBLE_EQ(Eval(nested).value, 1);
}

TEST(GlobalParser, EvaluerFormule)
{
    // An empty formula is worth 0 here, whereas Exec reports a syntax error at character 1 for it.
    // A single blank is not empty and raises.
    EXPECT_EQ(EvaluerFormule(QString()), 0);
    EXPECT_DOUBLE_EQ(EvaluerFormule("1250,50*1,2"), 1500.6);
    EXPECT_THROW(EvaluerFormule("1/0"), EPersoParserErrorDiv0);
    EXPECT_THROW(EvaluerFormule(" "), EPersoParserError);
}

namespace {

// A parser that supplies variable values and can switch its two options.
class TestParser : public TPersoParser {
public:
    void SetStrict(bool on) { FStrictParser = on; }
    void SetNoDiv0Error(bool on) { FNoDiv0Error = on; }
    // The number given to AddVariable is an index, not a value: index 1 reads as 10 and index 9 as
    // 90.
    double GetCalcVariable(std::int32_t index) override { return index * 10; }
    // Throws std::out_of_range for an index without an entry, so a lookup under an unexpected
    // index fails the test instead of yielding an empty list.
    TArrayParserValue GetCalcVariableDetail(std::int32_t index) override { return details.at(index); }
    // Keyed by variable index; an entry has to be filled before ExecDetail asks for it.
    std::map<std::int32_t, TArrayParserValue> details;

protected:
    // "#" reads as 100, to show that the grammar goes through the overrides.
    double CalculerFacteur() override
    {
        if (Current() == u'#') {
            // Steps over the character; without this the parser would meet the same sign again
            // after the value.
            ++FCurPos;
            return 100;
        }
        return TPersoParser::CalculerFacteur();
    }

private:
    // FCurPos counts from 1, hence the shift by one. Past the end of the text a null character is
    // returned, which matches nothing.
    QChar Current() const { return FCurPos <= ParseText().size() ? ParseText()[FCurPos - 1] : QChar(); }
};

} // namespace

TEST(GlobalParser, ConstantsMatchOnPrefixWithoutCase)
{
    TPersoParser p;
    p.AddConstant("TVA", 0.2);
    p.AddConstant("Remise", 5);
    EXPECT_DOUBLE_EQ(Eval(p, "100*tva").value, 20);
    // The later spelling changes the value but the list keeps the first one. With the new value,
    // 1000 * 0.055 - 5 gives 50.
    p.AddConstant("tva", 0.055); // the same entry, updated
    EXPECT_DOUBLE_EQ(Eval(p, "1000*TVA-remise").value, 50);
    EXPECT_EQ(p.ListOfConstant(), QStringList({"Remise", "TVA"}));
    // The name is a prefix: what follows it is the next token.
    EXPECT_EQ(Eval(p, "TVAX").message, Syntax.arg(4));

    p.DeleteConstant("TVA");
    // Deleting a name that was not added has no effect.
    p.DeleteConstant("absent");
    EXPECT_EQ(p.ListOfConstant(), QStringList({"Remise"}));
    p.Vider();
    EXPECT_TRUE(p.ListOfConstant().isEmpty());
    EXPECT_EQ(Eval(p, "REMISE").message, Syntax.arg(1));
}

TEST(GlobalParser, NamesMustBeginWithALetterOrUnderscore)
{
    TPersoParser p;
    // The accented letter is refused as well, so being a letter in some alphabet is not enough.
    for (const char *name : {"", "1A", "-X", "é"}) {
        // The lambda returns a number only because Attempt stores one; what matters is whether the
        // addition raises.
        const Outcome c = Attempt([&] { p.AddConstant(name, 1); return 0.0; });
        EXPECT_EQ(c.message, "Erreur de syntaxe") << name;
        EXPECT_EQ(c.error, "EPersoParserError");
        EXPECT_EQ(Attempt([&] { p.AddVariable(name, 1); return 0.0; }).message, "Erreur de syntaxe");
        EXPECT_EQ(Attempt([&] { p.AddFunction(name, [](const QVariantList &) { return 0.0; }, 0, 1); return 0.0; }).message,
                  "Erreur de syntaxe");
    }
    p.AddConstant("_x1", 1);
    p.AddVariable("z", 1);
    EXPECT_EQ(p.ListOfConstant(), QStringList({"_x1"}));
    EXPECT_EQ(p.ListOfVariable(), QStringList({"z"}));
    // The refused additions above left no entry behind.
    EXPECT_TRUE(p.ListOfFunction().isEmpty());
}

TEST(GlobalParser, VariablesPrefixOrStrict)
{
    TestParser p;
    p.AddVariable("A", 1);
    p.AddVariable("AB", 2);
    EXPECT_DOUBLE_EQ(Eval(p, "A*2").value, 20);
    // On a prefix, "A" comes first in the list and leaves "B" behind.
    EXPECT_EQ(Eval(p, "AB").message, Syntax.arg(2));
    // Strict matching takes the whole name: AB is now found as index 2, worth 20, and A adds 10.
    // ABC matches neither and fails at its first character instead of after a prefix.
    p.SetStrict(true);
    EXPECT_DOUBLE_EQ(Eval(p, "AB+A").value, 30);
    EXPECT_DOUBLE_EQ(Eval(p, "(ab)*#").value, 2000);
    EXPECT_EQ(Eval(p, "ABC").message, Syntax.arg(1));

    p.DeleteVariable("ab");
    EXPECT_EQ(p.ListOfVariable(), QStringList({"A"}));
    TPersoParser base; // its variables are worth 0
    base.AddVariable("Y", 7);
    EXPECT_DOUBLE_EQ(Eval(base, "Y+1").value, 1);
}

TEST(GlobalParser, NoDiv0ErrorGivesZero)
{
    TestParser p;
    p.SetNoDiv0Error(true);
    // The failed quotient becomes 0 and the rest of the formula is still worked out: 1 + 0 here, 0
    // * 2 + 3 in the next line.
    EXPECT_DOUBLE_EQ(Eval(p, "1+5/0").value, 1);
    EXPECT_DOUBLE_EQ(Eval(p, "0/0*2+3").value, 3);
}

TEST(GlobalParser, UserFunctions)
{
    TPersoParser p;
    QVariantList seen;
    // The first argument passed is the sign or parenthesis before the call, so the values start at
    // index 1 and the limits of 0 and 3 count only those.
    p.AddFunction("SOMME", [&](const QVariantList &args) {
        seen = args;
        double total = 0;
        for (qsizetype i = 1; i < args.size(); ++i)
            total += args[i].toDouble();
        return total;
    }, 0, 3);
    p.AddConstant("K", 4);

    // Inside the parentheses "," separates arguments like ";".
    EXPECT_DOUBLE_EQ(Eval(p, "Somme(1;2.5,K*2)").value, 11.5);
    EXPECT_EQ(seen, QVariantList({"+", 1.0, 2.5, 8.0}));
    // The inner call gives 1 + 1 = 2, the outer one receives 2 + 1 = 3, and 10 - 3 leaves 7. The
    // outer call runs last, so its arguments are the ones kept in seen.
    EXPECT_DOUBLE_EQ(Eval(p, "10-SOMME(SOMME(1;1)+1)").value, 7);
    EXPECT_EQ(seen.front(), "-"); // the sign before the outer term, restored after the argument
    EXPECT_DOUBLE_EQ(Eval(p, "(SOMME(-2))").value, -2);
    EXPECT_EQ(seen, QVariantList({"(", -2.0}));

    // Quoted arguments are texts; their separators and parentheses are characters.
    Eval(p, "SOMME('a,b';\"x\"\"(y;)\";'')");
    EXPECT_EQ(seen, QVariantList({"+", "A,B", "X\"(Y;)", ""}));
    // Empty parentheses give no argument; an empty argument is an invalid value.
    Eval(p, "SOMME()");
    EXPECT_EQ(seen, QVariantList({"+"}));
    Eval(p, "SOMME(1;;2)");
    ASSERT_EQ(seen.size(), 4);
    EXPECT_FALSE(seen[2].isValid());

    const Outcome tooMany = Eval(p, "SOMME(1;2;3;4)");
    EXPECT_EQ(tooMany.message, "La fonction \"SOMME\" doit avoir 3 paramètre(s) au maximum !");
    p.AddFunction("moyenne", [](const QVariantList &) { return 0.0; }, 2, 9);
    // The message shows the name as it was registered, not as the formula spells it.
    EXPECT_EQ(Eval(p, "MOYENNE(1)").message, "La fonction \"moyenne\" doit avoir 2 paramètre(s) au minimum !");
    // The name must be followed by "(" at once; errors inside an argument count in it.
    EXPECT_EQ(Eval(p, "SOMME (1)").message, Syntax.arg(1));
    // The blank is character 2 of the argument "2 ", although it stands much further on in the
    // whole formula.
    EXPECT_EQ(Eval(p, "SOMME(1;2 )").message, Syntax.arg(2));
    EXPECT_EQ(Eval(p, "SOMME('1)").message, QString());
    // Builds 300 nested calls. Nesting through functions is bounded too, but only the start of the
    // message is compared because the position is relative to an argument.
    const Outcome deep = Eval(p, QString(300, u'S').replace("S", "SOMME(") + u'1' + QString(300, u')'));
    EXPECT_EQ(deep.error, "EPersoParserError");
    EXPECT_TRUE(deep.message.startsWith("Erreur de syntaxe Caractère ")) << deep.message.toStdString();

    p.AddFunction("NAN", [](const QVariantList &) { return std::nan(""); }, 0, 0);
    // A NaN returned by a user function is not passed on as a result; it raises like an invalid
    // operation.
    EXPECT_EQ(Eval(p, "NAN()").error, "EInvalidOp");
    EXPECT_EQ(p.ListOfFunction(), QStringList({"moyenne", "NAN", "SOMME"}));
    p.AddFunction("somme", {}, 0, 0); // an empty procedure deletes
    EXPECT_EQ(p.ListOfFunction(), QStringList({"moyenne", "NAN"}));
    EXPECT_EQ(Eval(p, "SOMME(1)").message, Syntax.arg(1));
}

TEST(GlobalParser, ArrayModeCombinesElementByElement)
{
    TestParser p;
    // These lists are found through the index given to AddVariable, and their different lengths
    // are what the combinations below rely on.
    p.details[1] = Amounts({1, 2, 3});
    p.details[2] = Amounts({10, 20});
    p.details[3] = Amounts({0, 4, 0});
    p.AddVariable("TROIS", 1, "TROIS");
    p.AddVariable("DEUX", 2, "DEUX");
    p.AddVariable("ZEROS", 3, "ZEROS");
    // Index 5 reads as 50, so adding TROIS gives 51, 52 and 53.
    p.AddVariable("UN", 5); // no mother name: one element from GetCalcVariable

    const auto detail = [&](const QString &formula) { return Raws(p.ExecDetail(formula)); };
    using R = std::vector<std::int64_t>;
    EXPECT_EQ(detail("TROIS*2"), R({20000, 40000, 60000}));         // one element repeats
    EXPECT_EQ(detail("UN+TROIS"), R({510000, 520000, 530000}));
    EXPECT_EQ(detail("DEUX+TROIS"), R({110000, 220000, 30000}));    // missing element is 0
    EXPECT_EQ(detail("DEUX-TROIS"), R({90000, 180000, -30000}));
    // No option is needed for this in array mode: 1/0 and 3/0 give 0 without an error, and 2/4
    // gives 0.5, or 5000 raw.
    EXPECT_EQ(detail("TROIS/ZEROS"), R({0, 5000, 0}));              // zero divisor gives 0
    EXPECT_EQ(detail("SQR(TROIS)"), R({10000, 40000, 90000}));
    EXPECT_EQ(detail("-TROIS"), R({-10000, -20000, -30000}));
    EXPECT_EQ(detail("(TROIS+1)^2"), R({40000, 90000, 160000}));
    EXPECT_EQ(detail("5"), R({50000}));
    EXPECT_THROW(p.ExecDetail("(TROIS"), EPersoParserError);
    EXPECT_THROW(p.ExecDetail("TROIS+"), EPersoParserError);
    // An empty list is not the same as a single element: nothing is repeated, and its missing
    // elements count as 0 when added to TROIS.
    p.details[4] = {};
    p.AddVariable("VIDE", 4, "VIDE");
    EXPECT_EQ(detail("VIDE"), R());
    EXPECT_EQ(detail("VIDE+TROIS"), R({10000, 20000, 30000}));
}

TEST(GlobalParser, ArrayModeRoundsToFourDecimalsAtEachStep)
{
    TPersoParser p;
    // Rounding happens after each operation: 1/3 becomes 0.3333, and times 3 that is 0.9999, not
    // 1. Halves go to the even neighbour: 0,0005*0,5 is 2.5 ten-thousandths and gives 2, while
    // 0,0003*0,5 is 1.5 and also gives 2.
    const struct {
        const char *formula;
        std::int64_t raw;
    } rows[] = {
        {"1/3", 3333},         {"2/3", 6667},         {"1/3*3", 9999},      {"0,0003*0,5", 2},
        {"0,0001*0,5", 0},     {"0,0005*0,5", 2},     {"2^0,5", 14142},     
        {"SQRT(2)*100", 1414200}, {"ROUND(2,5)", 20000}, {"1,23456", 12346},    {"1,23455", 12346},   {"PI", 31416},
        {"E*1", 27183},        {"1/0", 0},            {"100/7*7", 999999}, {"-1/3", -3333},
    };
    for (const auto &r : rows) {
        const TArrayParserValue v = p.ExecDetail(r.formula);
        ASSERT_EQ(v.size(), 1u) << r.formula;
        EXPECT_EQ(v.front().Raw, r.raw) << r.formula;
    }
    // Where every step is exact in four decimals, both modes agree.
    for (const char *formula : {"1250,5*1,2-3,75", "(100+250,75)*0,196", "1E3*1,055", "-2^2+8/4"}) {
        // The plain mode is rounded once, at the end, so agreement holds only for formulas whose
        // intermediate results lose nothing beyond four decimals.
        const Currency scalar = Currency::FromDouble(p.Exec(formula));
        EXPECT_EQ(p.ExecDetail(formula).front().Raw, scalar.Raw) << formula;
    }
    // Currency holds its ten-thousandths in 64 bits, and 1E20 is far beyond that range.
    EXPECT_THROW(p.ExecDetail("1E20*1"), rtl::EOverflow);
    EXPECT_EQ(Attempt([&] { return p.ExecDetail("ARCSIN(2)").front().ToDouble(); }).message, "Opération incorrecte");
}

TEST(GlobalParser, ArrayModeReplacesNamesByTheirMotherNames)
{
    TestParser p;
    p.SetStrict(true);
    p.details[1] = Amounts({1, 2});
    p.AddVariable("CA", 1, "CA");
    // Index 9 has no entry in details, so ExecDetail succeeds only if the name is replaced by CA
    // before the lookup; it then reads the amounts of index 1.
    p.AddVariable("CA_N1", 9, "CA"); // whole words only: "CA_N1" is replaced, "XCA_N1" is not
    p.AddConstant("XCA_N1", 100);
    p.AddVariable("A", 1, "A+A"); // a mother name that holds the name is not expanded again

    using R = std::vector<std::int64_t>;
    EXPECT_EQ(Raws(p.ExecDetail("ca_n1*2")), R({20000, 40000}));
    EXPECT_EQ(Raws(p.ExecDetail("XCA_N1")), R({1000000}));
    // The replacement is textual and adds no parentheses, so the product binds first: 1 + 1*2 = 3
    // and 2 + 2*2 = 6.
    EXPECT_EQ(Raws(p.ExecDetail("A*2")), R({30000, 60000})); // A+A*2
    // The plain mode keeps the names.
    EXPECT_DOUBLE_EQ(p.Exec("CA_N1"), 90);

    QVariantList seen;
    p.AddFunction("TOTAL", [](const QVariantList &) { return 1.0; }, 1, 1, "TOTAL",
                  [&](const QVariantList &args) {
                      seen = args;
                      // In array mode a value argument arrives as a whole list inside the
                      // QVariant, after the sign at index 0.
                      TArrayParserValue sum = args[1].value<TArrayParserValue>();
                      for (Currency &c : sum)
                          c += Currency::FromInt(1);
                      return sum;
                  });
    // Has no array procedure of its own. ExecDetail replaces its name by TOTAL and runs the one
    // above, which turns 1 and 2 into 2 and 3.
    p.AddFunction("TOTAL_N1", [](const QVariantList &) { return 2.0; }, 1, 1, "TOTAL");
    p.AddFunction("UN", [](const QVariantList &args) { return args.size() - 1.0; }, 0, 2);
    EXPECT_EQ(Raws(p.ExecDetail("TOTAL_N1(CA)")), R({20000, 30000}));
    EXPECT_EQ(seen.size(), 2);
    EXPECT_EQ(Raws(seen[1].value<TArrayParserValue>()), R({10000, 20000}));
    // UN has only a plain procedure, which counts its two arguments. That single result is
    // repeated over CA: 2 + 1 = 3 and 2 + 2 = 4.
    EXPECT_EQ(Raws(p.ExecDetail("UN('x';CA)+CA")), R({30000, 40000}));
    // Exec does not replace the name, so the function's own procedure answers with 2, not the 1 of
    // TOTAL.
    EXPECT_DOUBLE_EQ(p.Exec("TOTAL_N1(1)"), 2);
}
