#pragma once
// Evaluator of the arithmetic formulas that users type in amount fields.
//
// Formulas are read character by character, without blanks: decimal numbers with "," or "."
// as separator, "$" hexadecimal integers, + - * / ^ (the last three on one level, left to
// right), parentheses, E and PI, eighteen built-in functions, and what an application
// registers: named constants, variables that a descendant supplies, user functions. The
// text ends at the first top-level "<", "=", ">", "," or stray ")": what follows is ignored
// (5=3 gives 5). A second mode computes the formula over arrays of amounts.
//
// Every failure is an exception: EPersoParserError with the French text of the case (or an
// empty text for unbalanced parentheses and an invalid argument of LN, LOG or SQRT),
// EPersoParserErrorDiv0 for a division by zero, and the runtime's EOverflow, EZeroDivide
// and EInvalidOp where an operator leaves the range of numbers. No infinity or NaN is ever
// returned.
#include "platform/rtl/Currency.h"
#include "platform/rtl/Exceptions.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class EPersoParserError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EPersoParserError"); }
};

class EPersoParserErrorDiv0 : public EPersoParserError {
public:
    using EPersoParserError::EPersoParserError;
    QString ClassName() const override { return QStringLiteral("EPersoParserErrorDiv0"); }
};

// Amounts of the array mode, element by element.
using TArrayParserValue = std::vector<rtl::Currency>;
Q_DECLARE_METATYPE(TArrayParserValue)

// A user function. args[0] is the sign just before the term that calls it ("+" or "-", or
// the operator "*", "/", "^", "(" ...), as a one-character text; then one element per
// argument given: a double, a QString for an argument written between quotes (quotes
// removed, doubled quotes undone, ASCII letters upper-cased like the whole formula), a
// TArrayParserValue in the array mode, or an invalid QVariant for an empty argument (as in
// F(1,,2)). F() has no argument. "," and ";" separate arguments, except inside quotes.
using TUserFunctionProc = std::function<double(const QVariantList &args)>;
// The same function over arrays, called in the array mode when a mother name is set; without
// it, the number that Proc returns becomes a one-element array.
using TUserFunctionDetailProc = std::function<TArrayParserValue(const QVariantList &args)>;

struct StructUserVariable {
    std::int32_t Index = 0;  // passed to GetCalcVariable / GetCalcVariableDetail
    QString NomVariableMere; // replaces the variable's name in the array mode
};

struct StructUserFunction {
    TUserFunctionProc Proc;
    TUserFunctionDetailProc ProcDetail;
    std::int32_t ParamCountMin = 0;
    std::int32_t ParamCountMax = 0;
    QString NomFonctionMere; // replaces the function's name in the array mode
};

class TPersoParser {
public:
    TPersoParser() = default;
    virtual ~TPersoParser();
    TPersoParser(const TPersoParser &) = delete;
    TPersoParser &operator=(const TPersoParser &) = delete;

    // Forgets the text, the position and every constant, variable and function.
    virtual void Vider();

    double Exec(const QString &formula);
    TArrayParserValue ExecDetail(const QString &formula);

    // Names must begin with a letter A-Z, a-z or "_" (else EPersoParserError "Erreur de
    // syntaxe"); they compare without regard to case and an existing name is updated. In a
    // formula, the first name in alphabetical order that begins the text there is taken
    // (constants, then variables, then functions followed by "(").
    void AddConstant(const QString &name, double value);
    void DeleteConstant(const QString &name);
    QStringList ListOfConstant() const;

    void AddVariable(const QString &name, std::int32_t index, const QString &nomVariableMere = {});
    void DeleteVariable(const QString &name);
    QStringList ListOfVariable() const;
    virtual double GetCalcVariable(std::int32_t index);
    virtual TArrayParserValue GetCalcVariableDetail(std::int32_t index);

    // An empty proc deletes the function of that name.
    void AddFunction(const QString &name, TUserFunctionProc proc, std::int32_t paramCountMin,
                     std::int32_t paramCountMax, const QString &nomFonctionMere = {},
                     TUserFunctionDetailProc procDetail = {});
    void DeleteFunction(const QString &name);
    QStringList ListOfFunction() const;

    // 1-based position in the prepared text.
    std::uint32_t CurPos() const { return FCurPos; }
    void SetCurPos(std::uint32_t pos) { FCurPos = pos; }
    const QString &ParseText() const { return FParseText; }
    void SetParseText(const QString &text) { FParseText = text; }
    QChar CurSign() const { return FCurSign; }
    void SetCurSign(QChar sign) { FCurSign = sign; }

    // Deepest nesting of parentheses and function calls; deeper raises the syntax error.
    static constexpr int MaxDepth = 128;

protected:
    // The grammar's three levels at FCurPos; descendants may extend them.
    virtual double CalculerFacteur();
    virtual double CalculerTerme();
    virtual double CalculerExpression();

    [[noreturn]] void RaiseSyntaxError() const;

    QChar FCurSign = u'+';
    std::uint32_t FCurPos = 0;
    QString FParseText;
    bool FStrictParser = false; // variables match on their whole name, not on a prefix
    bool FNoDiv0Error = false;  // x/0 gives 0

private:
    template <class T> struct Named {
        QString Name;
        T Value;
    };
    template <class T> using NamedList = std::vector<Named<T>>;

    template <class V> V Expression();
    template <class V> V NextExpression();
    template <class V> V NextTerm();
    template <class V> V NextFactor();
    double Divide(double x, double y) const;
    TArrayParserValue Divide(TArrayParserValue x, TArrayParserValue y) const;
    template <class V> V Term();
    template <class V> V Factor();
    template <class V> V CallUserFunction(const Named<StructUserFunction> &function);
    template <class V> V Evaluate();
    template <class V> V EvaluateArgument(const QString &text);

    void Prepare(const QString &formula);
    void SubstituteMotherNames();
    bool ReadNumber(double &value);
    QChar Char(std::uint32_t pos) const; // U+0000 outside the text
    QChar Current() const { return Char(FCurPos); }

    NamedList<double> FUserConstList;
    NamedList<StructUserVariable> FUserVarList;
    NamedList<StructUserFunction> FUserFuncList;
    std::string FLiteral; // reused by ReadNumber
    int FDepth = 0;
};

// Value of a formula on a fresh parser; 0 for an empty text. Errors pass to the caller.
double EvaluerFormule(const QString &formula);
