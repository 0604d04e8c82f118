/*
 * Evaluates formula text by recursive descent, computing values as it reads instead of building a
 * tree. Exec works on doubles and ExecDetail on arrays of amounts; both prepare the text, then
 * Evaluate checks the parentheses, appends a null end mark and starts the levels Expression, Term
 * and Factor. These share FParseText, the 1-based FCurPos and FCurSign, so an argument of a user
 * function is evaluated with that state set aside. Names come from three sorted lists that must be
 * filled before the formula runs, and a variable's value is asked for by its index.
 */
#include "foundation/GlobalParser.h"

#include "platform/rtl/Numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <type_traits>

namespace {

const QString NameError = QStringLiteral("Erreur de syntaxe");
const QString SyntaxErrorAt = QStringLiteral("Erreur de syntaxe Caractère %1");
const QString InvalidOperation = QStringLiteral("Opération incorrecte");
const QString DivisionByZero = QStringLiteral("Division par zéro");
const QString TooFewArguments = QStringLiteral("La fonction \"%1\" doit avoir %2 paramètre(s) au minimum !");
const QString TooManyArguments = QStringLiteral("La fonction \"%1\" doit avoir %2 paramètre(s) au maximum !");

using rtl::Currency;
using Array = TArrayParserValue;

bool IsWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_';
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool IsExpressionEnd(QChar c)
{
    // 0 is the end mark that Evaluate appends. A comparison sign ends the expression without being
    // evaluated: "5=3" gives 5.
    switch (c.unicode()) {
    case 0: case u')': case u',': case u'<': case u'=': case u'>':
        return true;
    default:
        return false;
    }
}

// What may follow a number, E or PI. The expression ends are accepted too: without them 5=3
// could not end at the "=".
bool IsNumberEnd(QChar c)
{
    switch (c.unicode()) {
    case u')': case u'*': case u'+': case u'-': case u'/': case u'^':
    case u',': case u'<': case u'=': case u'>':
        return true;
    default:
        return c.unicode() <= 0x20;
    }
}

bool IsStrictDelimiter(QChar c)
{
    switch (c.unicode()) {
    case u'"': case u'\'': case u'(': case u')': case u'*': case u'+': case u'-': case u'/': case u'^':
        return true;
    default:
        return c.unicode() <= 0x20;
    }
}

// Folds a to z alone, exactly as Prepare does, so that an upper-cased name can be found in the
// prepared text; accented letters keep their case.
QString AsciiUpper(const QString &text)
{
    QString result = text;
    for (QChar &c : result)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return result;
}

// Tests the first character alone: "A1" is accepted, "1A" and an empty name are not.
bool IsValidName(const QString &name) { return !name.isEmpty() && IsWordChar(name.front()); }

// Floating-point results are checked where the original's FPU raised.
double Checked(double value)
{
    if (std::isfinite(value))
        return value;
    if (std::isnan(value))
        throw rtl::EInvalidOp(rtl::texts::InvalidOp);
    throw rtl::EOverflow(rtl::texts::Overflow);
}

double Power(double base, double exponent)
{
    // std::pow would return infinity here and Checked would report an overflow; 0^-1 has to raise
    // the division error instead.
    if (base == 0 && exponent < 0)
        throw rtl::EZeroDivide(rtl::texts::ZeroDivide);
    return Checked(std::pow(base, exponent));
}

// x / y where y is 0 raises, as the FPU did.
double Quotient(double x, double y)
{
    if (y == 0)
        throw rtl::EZeroDivide(rtl::texts::ZeroDivide);
    return Checked(x / y);
}

// Reads the literal that ReadNumber collected: [sign] digits [. digits] [E [sign] digits].
bool ParseDecimal(const std::string &literal, double &value)
{
    const char *p = literal.data();
    const char *end = p + literal.size();
    const char *q = p;
    if (q < end && (*q == '+' || *q == '-'))
        ++q;
    // Moves q past a run of digits and tells whether there was at least one. The grammar is
    // checked by hand because from_chars would also accept forms such as "inf" or stop early on
    // "1.5.2".
    auto digits = [&q, end] {
        const char *from = q;
        while (q < end && *q >= '0' && *q <= '9')
            ++q;
        return q > from;
    };
    if (!digits())
        return false;
    if (q < end && *q == '.' && !(++q, digits()))
        return false;
    if (q < end && *q == 'E') {
        ++q;
        if (q < end && (*q == '+' || *q == '-'))
            ++q;
        if (!digits())
            return false;
    }
    if (q != end)
        return false;
    // std::from_chars takes a leading minus but refuses a plus.
    if (*p == '+')
        ++p;
    const auto [ptr, ec] = std::from_chars(p, end, value);
    if (ec == std::errc())
        return ptr == end;
    if (ec != std::errc::result_out_of_range)
        return false;
    // Out of range: an underflow reads as its tiny value, an overflow is no number.
    value = std::strtod(std::string(p, end).c_str(), nullptr);
    return std::isfinite(value);
}

struct Builtin {
    QLatin1StringView Name;
    double (*Apply)(double);
};

// The arcsine through the arctangent: 0.5 gives atan(0.5 / sqrt(0.75)), about 0.5236. Beyond 1 in
// size the root is NaN and Checked raises. The table answers x = 1 itself, because the divisor
// would be 0 there.
double ArcSinOf(double x) { return std::atan(Quotient(x, Checked(std::sqrt(1 - x * x)))); }

// The order of the entries is free, since MatchBuiltin wants "(" right after the name and so tells
// SQR from SQRT. NOT is the bitwise complement of the truncated value: NOT(5) gives -6.
const Builtin Builtins[] = {
    {QLatin1StringView("ARCTAN"), [](double x) { return std::atan(x); }},
    {QLatin1StringView("COS"), [](double x) { return std::cos(x); }},
    {QLatin1StringView("SIN"), [](double x) { return std::sin(x); }},
    {QLatin1StringView("TAN"),
     [](double x) {
         const double c = std::cos(x);
         if (c == 0)
             throw EPersoParserErrorDiv0(DivisionByZero);
         return std::sin(x) / c;
     }},
    {QLatin1StringView("ABS"), [](double x) { return std::fabs(x); }},
    {QLatin1StringView("EXP"), [](double x) { return std::exp(x); }},
    {QLatin1StringView("LN"),
     [](double x) {
         // Refused as a parser error, which Guarded lets through unchanged. std::log would return
         // -infinity for 0 and NaN below it, and these would come out as "Opération incorrecte".
         if (x <= 0)
             throw EPersoParserError(QString());
         return std::log(x);
     }},
    {QLatin1StringView("LOG"),
     [](double x) {
         if (x <= 0)
             throw EPersoParserError(QString());
         return std::log10(x);
     }},
    {QLatin1StringView("SQRT"),
     [](double x) {
         if (x < 0)
             throw EPersoParserError(QString());
         return std::sqrt(x);
     }},
    {QLatin1StringView("SQR"), [](double x) { return x * x; }},
    {QLatin1StringView("INT"), [](double x) { return static_cast<double>(rtl::Round(x)); }},
    {QLatin1StringView("FRAC"), [](double x) { return rtl::Frac(x); }},
    {QLatin1StringView("TRUNC"), [](double x) { return static_cast<double>(rtl::Trunc(x)); }},
    {QLatin1StringView("ROUND"), [](double x) { return static_cast<double>(rtl::Round(x)); }},
    {QLatin1StringView("ARCSIN"), [](double x) { return x == 1 ? std::numbers::pi / 2 : ArcSinOf(x); }},
    {QLatin1StringView("ARCCOS"), [](double x) { return x == 1 ? 0.0 : std::numbers::pi / 2 - ArcSinOf(x); }},
    {QLatin1StringView("SIGN"), [](double x) { return x > 0 ? 1.0 : x < 0 ? -1.0 : x; }},
    {QLatin1StringView("NOT"), [](double x) { return static_cast<double>(~rtl::Trunc(x)); }},
};

// The built-in at `text` when its name is followed at once by "(".
const Builtin *MatchBuiltin(QStringView text)
{
    // The length is compared first, so that the character after the name exists when it is read.
    for (const Builtin &b : Builtins)
        if (text.size() > b.Name.size() && text[b.Name.size()] == u'(' &&
            text.startsWith(b.Name, Qt::CaseInsensitive))
            return &b;
    return nullptr;
}

// Parser errors pass; any other failure of a built-in becomes "Opération incorrecte".
template <class F> auto Guarded(F &&compute)
{
    try {
        return compute();
    } catch (const EPersoParserError &) {
        throw;
    } catch (const std::exception &) {
        throw EPersoParserError(InvalidOperation);
    }
}

double Apply(const Builtin &b, double x)
{
    return Guarded([&] { return Checked(b.Apply(x)); });
}

Array Apply(const Builtin &b, Array values)
{
    return Guarded([&] {
        // One element that fails makes the whole call fail; no partly converted array is returned.
        for (Currency &v : values)
            v = Currency::FromDouble(Checked(b.Apply(v.ToDouble())));
        return values;
    });
}

// Named lists: sorted, names compared without regard to case.
bool NameLess(const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; }

template <class List> auto Find(List &list, const QString &name)
{
    // lower_bound stops at the first entry not less than the name, which may be the next name up,
    // hence the equality test after it. The binary search holds only while the list keeps the
    // order of NameLess.
    auto it = std::lower_bound(list.begin(), list.end(), name,
                               [](const auto &entry, const QString &n) { return NameLess(entry.Name, n); });
    if (it != list.end() && QString::compare(it->Name, name, Qt::CaseInsensitive) == 0)
        return it;
    return list.end();
}

template <class List, class T> void Put(List &list, const QString &name, T value)
{
    if (!IsValidName(name))
        throw EPersoParserError(NameError);
    auto found = Find(list, name);
    // Adding "Tva" when "TVA" exists changes the value alone; the entry keeps its first spelling
    // and its place.
    if (found != list.end()) {
        found->Value = std::move(value);
        return;
    }
    // Inserting at this point keeps the order that Find relies on.
    auto at = std::lower_bound(list.begin(), list.end(), name,
                               [](const auto &entry, const QString &n) { return NameLess(entry.Name, n); });
    list.insert(at, {name, std::move(value)});
}

template <class List> void Remove(List &list, const QString &name)
{
    auto found = Find(list, name);
    if (found != list.end())
        list.erase(found);
    // Swapping with a fresh list hands the old storage to a temporary, which releases it at once.
    if (list.empty())
        List().swap(list);
}

template <class List> QStringList Names(const List &list)
{
    QStringList names;
    names.reserve(static_cast<qsizetype>(list.size()));
    for (const auto &entry : list)
        names << entry.Name;
    return names;
}

// The first entry, in list order, whose name begins `text`; `next` further tests the
// character that follows the name.
template <class List, class Next> auto MatchPrefix(const List &list, QStringView text, Next next)
    -> decltype(&list.front())
{
    for (const auto &entry : list)
        if (text.startsWith(entry.Name, Qt::CaseInsensitive) && next(text.mid(entry.Name.size())))
            return &entry;
    return nullptr;
}

// In the array mode a plain number becomes a one-element array, which Combine then repeats against
// a longer operand.
template <class V> V Lift(double value)
{
    if constexpr (std::is_same_v<V, double>)
        return value;
    else
        return Array{Currency::FromDouble(value)};
}

// Both arrays brought to one length: a single element repeats, a shorter array gets zeros.
template <class Op> Array Combine(Array a, Array b, Op op)
{
    // {5} + {1, 2, 3} gives {6, 7, 8}, but {1, 2} + {1, 2, 3} gives {2, 4, 3}. An empty array does
    // not repeat: it is filled with zeros to the other's length.
    if (a.size() == 1 && b.size() > 1)
        a.resize(b.size(), a.front());
    else if (b.size() == 1 && a.size() > 1)
        b.resize(a.size(), b.front());
    const std::size_t n = std::max(a.size(), b.size());
    a.resize(n);
    b.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        a[i] = op(a[i], b[i]);
    return a;
}

// Errors raised by the number operators reach the caller of Exec as rtl errors, because Guarded
// wraps only the built-ins.
double Plus(double a, double b) { return Checked(a + b); }
double Minus(double a, double b) { return Checked(a - b); }
double Times(double a, double b) { return Checked(a * b); }
double Raise(double a, double b) { return Power(a, b); }

Array Plus(Array a, Array b) { return Combine(std::move(a), std::move(b), std::plus<>()); }
Array Minus(Array a, Array b) { return Combine(std::move(a), std::move(b), std::minus<>()); }
Array Times(Array a, Array b) { return Combine(std::move(a), std::move(b), std::multiplies<>()); }
Array Raise(Array a, Array b)
{
    return Combine(std::move(a), std::move(b),
                   [](Currency x, Currency y) { return Currency::FromDouble(Power(x.ToDouble(), y.ToDouble())); });
}

// Keeps the nesting of expressions bounded, whatever the formula.
class DepthGuard {
public:
    // The level is counted before it is tested, so the destructor takes it back even when the
    // level is refused by an exception. A copy would take it back twice, hence the deleted copy
    // operations.
    explicit DepthGuard(int &depth) : fDepth(++depth) {}
    ~DepthGuard() { --fDepth; }
    DepthGuard(const DepthGuard &) = delete;
    DepthGuard &operator=(const DepthGuard &) = delete;
    bool TooDeep() const { return fDepth > TPersoParser::MaxDepth; }

private:
    int &fDepth;
};

} // namespace

TPersoParser::~TPersoParser() { TPersoParser::Vider(); }

// Forgets the names together with the text: constants, variables and functions must be added again
// before a formula can use them.
void TPersoParser::Vider()
{
    FCurPos = 0;
    FParseText.clear();
    FUserConstList = {};
    FUserVarList = {};
    FUserFuncList = {};
}

// The position counts from 1 in the prepared text: "5*" fails at character 3, on the end mark.
// Control characters are already gone, a leading sign has a 0 put before it, and an argument of a
// user function has its own count.
void TPersoParser::RaiseSyntaxError() const { throw EPersoParserError(SyntaxErrorAt.arg(FCurPos)); }

void TPersoParser::AddConstant(const QString &name, double value) { Put(FUserConstList, name, value); }
void TPersoParser::DeleteConstant(const QString &name) { Remove(FUserConstList, name); }
QStringList TPersoParser::ListOfConstant() const { return Names(FUserConstList); }

// No value is stored. During evaluation the index goes to GetCalcVariable or, in the array mode
// and with a mother name, to GetCalcVariableDetail.
void TPersoParser::AddVariable(const QString &name, std::int32_t index, const QString &nomVariableMere)
{
    Put(FUserVarList, name, StructUserVariable{index, nomVariableMere});
}
void TPersoParser::DeleteVariable(const QString &name) { Remove(FUserVarList, name); }
QStringList TPersoParser::ListOfVariable() const { return Names(FUserVarList); }

// Here a variable is worth 0, and in the detail form an empty array, which Combine treats as
// zeros.
double TPersoParser::GetCalcVariable(std::int32_t) { return 0; }
TArrayParserValue TPersoParser::GetCalcVariableDetail(std::int32_t) { return {}; }

void TPersoParser::AddFunction(const QString &name, TUserFunctionProc proc, std::int32_t paramCountMin,
                               std::int32_t paramCountMax, const QString &nomFonctionMere,
                               TUserFunctionDetailProc procDetail)
{
    // Put makes the same test, but a missing function leads to a deletion and never gets there; an
    // invalid name must raise in both cases.
    if (!IsValidName(name))
        throw EPersoParserError(NameError);
    if (!proc) {
        DeleteFunction(name);
        return;
    }
    Put(FUserFuncList, name,
        StructUserFunction{std::move(proc), std::move(procDetail), paramCountMin, paramCountMax, nomFonctionMere});
}
void TPersoParser::DeleteFunction(const QString &name) { Remove(FUserFuncList, name); }
QStringList TPersoParser::ListOfFunction() const { return Names(FUserFuncList); }

QChar TPersoParser::Char(std::uint32_t pos) const
{
    // Any position outside the text reads as a null character, so looking one or two places ahead
    // needs no test by the caller.
    return pos >= 1 && pos <= static_cast<std::uint32_t>(FParseText.size()) ? FParseText[pos - 1] : QChar();
}

void TPersoParser::Prepare(const QString &formula)
{
    FParseText.resize(0);
    FParseText.reserve(formula.size() + 2);
    for (QChar c : formula) {
        // Dropping everything below 0x20 removes nulls as well, so that none in the formula can
        // pass for the end mark. The two extra places reserved above are for that mark and for a
        // leading 0.
        if (c.unicode() < 0x20)
            continue;
        FParseText += c >= u'a' && c <= u'z' ? QChar(c.unicode() - (u'a' - u'A')) : c;
    }
}

double TPersoParser::Exec(const QString &formula)
{
    Prepare(formula);
    return Evaluate<double>();
}

TArrayParserValue TPersoParser::ExecDetail(const QString &formula)
{
    Prepare(formula);
    // Must follow Prepare, since the search compares with upper-case text.
    SubstituteMotherNames();
    return Evaluate<Array>();
}

void TPersoParser::SubstituteMotherNames()
{
    auto replaceWholeWords = [this](const QString &name, const QString &mother) {
        const QString from = AsciiUpper(name);
        const QString to = AsciiUpper(mother);
        qsizetype at = 0;
        // Put refuses empty names, so each match has a length and the search moves forward.
        while ((at = FParseText.indexOf(from, at)) >= 0) {
            const qsizetype end = at + from.size();
            // With TVA replaced by TAXE, "TVA+TVABASE" becomes "TAXE+TVABASE": the second match is
            // followed by a letter and is left alone.
            const bool whole = (at == 0 || !IsWordChar(FParseText[at - 1])) &&
                               (end >= FParseText.size() || !IsWordChar(FParseText[end]));
            if (!whole) {
                ++at;
                continue;
            }
            FParseText.replace(at, from.size(), to);
            // Past the replacement: a mother name holding the name must not be replaced again.
            at += to.size();
        }
    };
    // Variables go first and each name gets one pass, so a mother name put in early can itself be
    // replaced by a later entry of the same name.
    for (const auto &v : FUserVarList)
        if (!v.Value.NomVariableMere.isEmpty())
            replaceWholeWords(v.Name, v.Value.NomVariableMere);
    for (const auto &f : FUserFuncList)
        if (!f.Value.NomFonctionMere.isEmpty())
            replaceWholeWords(f.Name, f.Value.NomFonctionMere);
}

template <class V> V TPersoParser::Evaluate()
{
    int balance = 0;
    for (QChar c : std::as_const(FParseText)) {
        if (c == u'(')
            ++balance;
        else if (c == u')')
            --balance;
    }
    if (balance != 0)
        throw EPersoParserError(QString());
    FCurPos = 1;
    // The mark goes on before front() is read, so that even an empty formula has a first
    // character.
    FParseText += QChar();
    // Factor accepts a sign only as part of a number, so "-A" is read as "0-A". It also sets the
    // precedence: "-2^2" becomes 0-2^2 = -4.
    if (FParseText.front() == u'+' || FParseText.front() == u'-')
        FParseText.prepend(u'0');
    return NextExpression<V>();
}

// An argument of a user function, evaluated on its own over the same names.
template <class V> V TPersoParser::EvaluateArgument(const QString &text)
{
    // Evaluate overwrites the text, the position and the sign, which the outer formula still
    // needs. When it throws, they are not put back: the error ends the outer formula too, and Exec
    // prepares new text.
    const QString savedText = FParseText;
    const std::uint32_t savedPos = FCurPos;
    const QChar savedSign = FCurSign;
    FParseText = text;
    V value = Evaluate<V>();
    FParseText = savedText;
    FCurPos = savedPos;
    FCurSign = savedSign;
    return value;
}

// The number mode goes through the virtual levels, so that descendants take part.
template <class V> V TPersoParser::NextExpression()
{
    if constexpr (std::is_same_v<V, double>)
        return CalculerExpression();
    else
        return Expression<V>();
}

template <class V> V TPersoParser::NextTerm()
{
    if constexpr (std::is_same_v<V, double>)
        return CalculerTerme();
    else
        return Term<V>();
}

template <class V> V TPersoParser::NextFactor()
{
    if constexpr (std::is_same_v<V, double>)
        return CalculerFacteur();
    else
        return Factor<V>();
}

double TPersoParser::CalculerExpression() { return Expression<double>(); }
double TPersoParser::CalculerTerme() { return Term<double>(); }
double TPersoParser::CalculerFacteur() { return Factor<double>(); }

template <class V> V TPersoParser::Expression()
{
    // Parentheses, built-in calls and arguments all come back through this level, so counting here
    // bounds the recursion before the stack runs out.
    DepthGuard depth(FDepth);
    if (depth.TooDeep())
        RaiseSyntaxError();
    V value = NextTerm<V>();
    // Applies from left to right: 8-3-2 is (8-3)-2 = 3.
    for (;;) {
        const QChar c = Current();
        if (c == u'+') {
            ++FCurPos;
            value = Plus(std::move(value), NextTerm<V>());
        } else if (c == u'-') {
            ++FCurPos;
            value = Minus(std::move(value), NextTerm<V>());
        } else {
            break;
        }
    }
    // Whatever stopped the loop must be able to end an expression: in "(1)(2)" the second "(" is
    // refused here, at character 4.
    if (!IsExpressionEnd(Current()))
        RaiseSyntaxError();
    return value;
}

template <class V> V TPersoParser::Term()
{
    // Keeps the character before the term for user functions, which get it as their first
    // argument. In "5-2*F(1)" the term begins at position 3, so F receives "-"; at the start of
    // the text the sign is "+".
    FCurSign = FCurPos > 1 ? Char(FCurPos - 1) : QChar(u'+');
    V value = NextFactor<V>();
    // The three operators share one level and apply from left to right: 2*3^2 is computed as
    // (2*3)^2 = 36.
    for (;;) {
        const QChar c = Current();
        if (c == u'*') {
            ++FCurPos;
            value = Times(std::move(value), NextFactor<V>());
        } else if (c == u'/') {
            ++FCurPos;
            value = Divide(std::move(value), NextFactor<V>());
        } else if (c == u'^') {
            ++FCurPos;
            value = Raise(std::move(value), NextFactor<V>());
        } else {
            break;
        }
    }
    return value;
}

double TPersoParser::Divide(double x, double y) const
{
    if (y != 0)
        return Checked(x / y);
    // FNoDiv0Error turns the error into a result of 0, and the rest of the formula is still
    // computed.
    if (FNoDiv0Error)
        return 0;
    throw EPersoParserErrorDiv0(DivisionByZero);
}

// Amounts divided by zero give zero, without error.
TArrayParserValue TPersoParser::Divide(TArrayParserValue x, TArrayParserValue y) const
{
    // This also covers divisors that Combine filled in: {6, 4, 9} / {2, 2} gives {3, 2, 0}.
    return Combine(std::move(x), std::move(y), [](Currency a, Currency b) { return b.Raw == 0 ? Currency() : a / b; });
}

template <class V> V TPersoParser::Factor()
{
    // The order of the attempts decides between equal names: number, E, PI, constant, variable,
    // user function, built-in. A user function named SIN thus replaces the built-in one.
    const QChar c = Current();
    if (c == u'(') {
        ++FCurPos;
        V value = NextExpression<V>();
        // The inner expression may also have stopped at a comparison sign, as in "(1<2)", which is
        // refused here.
        if (Current() != u')')
            throw EPersoParserError(QString());
        ++FCurPos;
        return value;
    }
    double number;
    // A signed literal is accepted after an operator, so "2*-3" gives -6. On failure FCurPos has
    // not moved and the next attempts start from the same character.
    if (ReadNumber(number))
        return Lift<V>(number);
    // The character after it is tested so that EXP or a longer name beginning with E is not cut
    // short.
    if (c == u'E' && IsNumberEnd(Char(FCurPos + 1))) {
        ++FCurPos;
        return Lift<V>(std::numbers::e);
    }
    if (c == u'P' && Char(FCurPos + 1) == u'I' && IsNumberEnd(Char(FCurPos + 2))) {
        FCurPos += 2;
        return Lift<V>(std::numbers::pi);
    }
    if (IsWordChar(c)) {
        const QStringView rest = QStringView(FParseText).mid(FCurPos - 1);
        auto any = [](QStringView) { return true; };
        if (const auto *constant = MatchPrefix(FUserConstList, rest, any)) {
            FCurPos += constant->Name.size();
            return Lift<V>(Checked(constant->Value));
        }
        const Named<StructUserVariable> *variable = nullptr;
        // Strict mode cuts the whole word at the next delimiter and looks for exactly that name:
        // with A as the sole variable, "AB" finds nothing. Otherwise A matches as a prefix and the
        // reading goes on at B.
        if (FStrictParser) {
            qsizetype length = 0;
            while (length < rest.size() && !IsStrictDelimiter(rest[length]))
                ++length;
            auto found = Find(FUserVarList, rest.first(length).toString());
            if (found != FUserVarList.end())
                variable = &*found;
        } else {
            variable = MatchPrefix(FUserVarList, rest, any);
        }
        if (variable) {
            FCurPos += variable->Name.size();
            const StructUserVariable v = variable->Value;
            // Amounts in detail are asked for only when the variable has a mother name; otherwise
            // its single number is lifted to one element.
            if constexpr (!std::is_same_v<V, double>)
                if (!v.NomVariableMere.isEmpty())
                    return GetCalcVariableDetail(v.Index);
            return Lift<V>(Checked(GetCalcVariable(v.Index)));
        }
        auto openingParenthesis = [](QStringView after) { return !after.isEmpty() && after.front() == u'('; };
        if (const auto *function = MatchPrefix(FUserFuncList, rest, openingParenthesis))
            return CallUserFunction<V>(*function);
        if (const Builtin *builtin = MatchBuiltin(rest)) {
            // The extra 1 passes the "(" that MatchBuiltin has already seen.
            FCurPos += builtin->Name.size() + 1;
            V value = Apply(*builtin, NextExpression<V>());
            if (Current() != u')')
                throw EPersoParserError(QString());
            ++FCurPos;
            return value;
        }
    }
    RaiseSyntaxError();
}

template <class V> V TPersoParser::CallUserFunction(const Named<StructUserFunction> &entry)
{
    // A copy: the function may change the parser's lists while it runs.
    const QString name = entry.Name;
    const StructUserFunction function = entry.Value;
    const QChar sign = FCurSign;
    FCurPos += name.size() + 1;

    // The sign takes the first place, so the arguments proper begin at index 1 and the counts
    // below leave it out.
    QVariantList args{QString(sign)};
    auto addArgument = [&](const QString &text) {
        const QChar first = text.isEmpty() ? QChar() : text.front();
        // The outer quotes go and a doubled quote becomes a single one: 'L''AN' is passed as L'AN.
        if (text.size() >= 2 && (first == u'"' || first == u'\'') && text.back() == first) {
            QString unquoted = text.mid(1, text.size() - 2);
            args << unquoted.replace(QString(2, first), QString(first));
        } else if (text.isEmpty()) {
            // An argument left empty still counts: F(1;;2) passes three, the second being an
            // invalid QVariant.
            args << QVariant();
        } else {
            args << QVariant::fromValue(EvaluateArgument<V>(text));
        }
    };
    // Quoted texts are taken whole: their commas and parentheses are characters.
    QString text;
    int depth = 1;
    QChar quote;
    for (;;) {
        const QChar c = Current();
        // The end mark came before the closing parenthesis, as with the unclosed quote in F('A).
        if (c.isNull())
            throw EPersoParserError(QString());
        ++FCurPos;
        if (!quote.isNull()) {
            // A doubled quote closes the text and the next character reopens it, so the scan stays
            // inside the same argument.
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')' && --depth == 0) {
            // F() has no argument, but F(1;) has two, the last one empty.
            if (!text.isEmpty() || args.size() > 1)
                addArgument(text);
            break;
        } else if ((c == u',' || c == u';') && depth == 1) {
            // At this depth a comma separates, although elsewhere it is a decimal sign: F(1,5)
            // passes 1 and 5, F((1,5)) passes 1.5.
            addArgument(text);
            text.clear();
            continue;
        }
        text += c;
    }

    const qsizetype given = args.size() - 1;
    if (given < function.ParamCountMin)
        throw EPersoParserError(TooFewArguments.arg(name).arg(function.ParamCountMin));
    if (given > function.ParamCountMax)
        throw EPersoParserError(TooManyArguments.arg(name).arg(function.ParamCountMax));
    // Without both a mother name and a detail function, the plain function also serves the array
    // mode: it receives arguments evaluated as arrays, and its number becomes one element.
    if constexpr (!std::is_same_v<V, double>)
        if (!function.NomFonctionMere.isEmpty() && function.ProcDetail)
            return function.ProcDetail(args);
    return Lift<V>(Checked(function.Proc(args)));
}

// Returns true and moves FCurPos only when a whole number was read; on false, `value` must not be
// used.
bool TPersoParser::ReadNumber(double &value)
{
    if (FCurPos < 1 || FCurPos > static_cast<std::uint32_t>(FParseText.size()))
        return false;
    // The text is null-terminated beyond its end mark, so every look-ahead stops there.
    const QChar *p = FParseText.constData() + (FCurPos - 1);
    std::uint32_t i = 0;
    if (p[0] == u'$') {
        std::uint32_t bits = 0;
        int digits = 0;
        for (i = 1;; ++i) {
            const char16_t c = p[i].unicode();
            int d;
            if (IsDigit(c))
                d = c - u'0';
            else if (c >= u'A' && c <= u'F')
                d = c - u'A' + 10;
            else if (c >= u'a' && c <= u'f')
                d = c - u'a' + 10;
            else
                break;
            // $1F goes from 1 to 1 * 16 + 15 = 31. A ninth digit would push bits out, which the
            // count below refuses.
            bits = bits << 4 | static_cast<std::uint32_t>(d);
            ++digits;
        }
        if (digits < 1 || digits > 8 || !IsNumberEnd(p[i]))
            return false;
        // The 32 bits are read as signed: $FFFFFFFF is -1.
        value = static_cast<std::int32_t>(bits);
        FCurPos += i;
        return true;
    }

    // The literal is collected with "." for both separators; the locale's own separator
    // would read the same.
    FLiteral.clear();
    const char16_t first = p[0].unicode();
    if (first == u'+' || first == u'-') {
        FLiteral += static_cast<char>(first);
        i = 1;
        // ParseDecimal wants a digit before the point: "-,5" is collected as "-0.5". The separator
        // itself is added by the loop.
        if (p[1] == u',' || p[1] == u'.')
            FLiteral += '0';
    } else if (first == u',' || first == u'.') {
        FLiteral += '0';
    } else if (!IsDigit(first)) {
        return false;
    }
    bool exponent = false;
    for (;; ++i) {
        const char16_t c = p[i].unicode();
        if (IsDigit(c)) {
            FLiteral += static_cast<char>(c);
        } else if (c == u',' || c == u'.') {
            FLiteral += '.';
        } else if (c == u'E') {
            // "5.E3" becomes "5.0E3", since a digit must follow the point as well.
            if (FLiteral.back() == '.')
                FLiteral += '0';
            FLiteral += 'E';
            exponent = true;
            // A sign right after E belongs to the exponent, as in 2E-3; anywhere else it ends the
            // number and is left to Expression.
            if (p[i + 1] == u'+' || p[i + 1] == u'-')
                FLiteral += static_cast<char>(p[++i].unicode());
        } else {
            break;
        }
    }
    if (!exponent && FLiteral.back() == '.')
        FLiteral += '0';
    // "5A" fails on the character that follows and "1.2.3" on the second point.
    if (!IsNumberEnd(p[i]) || !ParseDecimal(FLiteral, value))
        return false;
    FCurPos += i;
    return true;
}

double EvaluerFormule(const QString &formula)
{
    // Exec would raise a syntax error on an empty text; here it is worth 0. The parser is new for
    // each call, so a formula can use numbers, E, PI and the built-ins but no added names.
    if (formula.isEmpty())
        return 0;
    TPersoParser parser;
    return parser.Exec(formula);
}
