#pragma once
// How the drawing-API targets write what the expression language
// computes: modulo, text concatenation, the named constants, equality by
// value type, the built-in functions (angles converted between degrees and
// radians), user functions as global functions, and the Swift type names.
// The tree walk and the parentheses are the procedural variable visitor's;
// this layer gives only the spellings, shaped by a syntax record.

#include "codegen/targets/DLCodeTargetVisitorFamily.h"

#include <QStringList>

#include <vector>

namespace codegen {

enum class SwiftPlatform { macOS, iOS };

// The Swift type of a value type (2 number, 3 text, 4 boolean, 5 colour,
// 6 gradient, 7 shadow, 8 image, 9 point, 10 rectangle, 11 size); the
// platform's marker for any other.
QString swiftTypeExpressionForVariableType(int type, SwiftPlatform platform);

struct VariableSyntax {
    bool swift;
    bool iOS;
    // The C# bindings of the iOS frameworks (iOS, not Swift).
    bool csharp = false;
};

inline constexpr VariableSyntax kOSXObjectiveCVariables{false, false};
inline constexpr VariableSyntax kIOSObjectiveCVariables{false, true};
inline constexpr VariableSyntax kOSXSwiftVariables{true, false};
inline constexpr VariableSyntax kIOSSwiftVariables{true, true};
inline constexpr VariableSyntax kIOSCSharpVariables{false, true, true};

QString variableModulo(const QString& left, const QString& right);
QString variableConcatenation(const QString& string1, const QString& string2, const VariableSyntax& syntax);
QString variableConcatenationWithNumber(const QString& string, const QString& number, const VariableSyntax& syntax);
QString variableConstant(const QString& constant, DLCodeProcedural& code, const VariableSyntax& syntax);
// The same for any target, given its spelling of pi.
QString variableConstant(const QString& constant, DLCodeProcedural& code, const QString& pi);
QString variableEquality(const QString& left, const QString& right, int type, bool negate,
                         const VariableSyntax& syntax);
// A built-in function of the language, or a call of a user function.
QString variableFunctionCall(DLCodeProcedural_Variable& visitor, const QString& function, const QStringList& arguments,
                             const std::vector<int>& argumentPriorities, DLCodeProcedural& code,
                             const VariableSyntax& syntax);
// The function variable as a global function: header, body returning the
// translated expression, and an empty line.
QString variableGlobalFunction(DLCodeProcedural_Variable& visitor, const DLVariable& variable, DLCodeProcedural& code,
                               const VariableSyntax& syntax);
// iOS Swift annotates numbers as CGFloat and lets Swift infer the rest.
QString iosSwiftTypeExpressionOfVariable(const DLVariable& variable);

} // namespace codegen

// What the Swift variable visitors answer besides the procedural variable
// visitor: the type names of variables, which the Swift method headers use
// for their parameters too.
class DLCodeSwiftVariableTypes {
public:
    virtual ~DLCodeSwiftVariableTypes() = default;
    virtual QString typeExpressionForVariableType(int type) const = 0;
};

template <class Base, const codegen::VariableSyntax& Syntax>
class DLCodeTargetVariableLayer : public Base {
public:
    QString moduloExpressionForLeft(const QString& left, const QString& right, const DLVariable*) override
    {
        return codegen::variableModulo(left, right);
    }
    QString expressionOfConcatenationOfString1(const QString& string1, const QString& string2,
                                               const DLVariable*) override
    {
        return codegen::variableConcatenation(string1, string2, Syntax);
    }
    QString expressionOfConcatenationOfString(const QString& string, const QString& number,
                                              const DLVariable*) override
    {
        return codegen::variableConcatenationWithNumber(string, number, Syntax);
    }
    QString expressionOfNodeConstant(const QString& constant, const DLVariable*, DLCodeProcedural& code) override
    {
        return codegen::variableConstant(constant, code, Syntax);
    }
    QString equalityExpressionForLeft(const QString& left, const QString& right, int type, bool negate,
                                      const DLVariable*, DLCodeProcedural&) override
    {
        return codegen::variableEquality(left, right, type, negate, Syntax);
    }
    QString functionExpressionForFunctionIdentifier(const QString& function, const QStringList& arguments,
                                                    const std::vector<int>& argumentPriorities, const DLVariable*,
                                                    DLCodeProcedural& code) override
    {
        return codegen::variableFunctionCall(*this, function, arguments, argumentPriorities, code, Syntax);
    }
    QString globalFunctionDeclarationOfVariable(const DLVariable& variable, DLCodeProcedural& code) override
    {
        return codegen::variableGlobalFunction(*this, variable, code, Syntax);
    }
};

class DLCodeOSXObjectiveC;
class DLCodeIOSObjectiveC;
class DLCodeOSXSwift;
class DLCodeIOSSwift;

template <class Base>
class DLCodeVariableLayer<DLCodeOSXObjectiveC, Base>
    : public DLCodeTargetVariableLayer<Base, codegen::kOSXObjectiveCVariables> {};
template <class Base>
class DLCodeVariableLayer<DLCodeIOSObjectiveC, Base>
    : public DLCodeTargetVariableLayer<Base, codegen::kIOSObjectiveCVariables> {};

template <class Base>
class DLCodeVariableLayer<DLCodeOSXSwift, Base> : public DLCodeTargetVariableLayer<Base, codegen::kOSXSwiftVariables>,
                                                  public DLCodeSwiftVariableTypes {
public:
    QString typeExpressionForVariableType(int type) const override
    {
        return codegen::swiftTypeExpressionForVariableType(type, codegen::SwiftPlatform::macOS);
    }
};

template <class Base>
class DLCodeVariableLayer<DLCodeIOSSwift, Base> : public DLCodeTargetVariableLayer<Base, codegen::kIOSSwiftVariables>,
                                                  public DLCodeSwiftVariableTypes {
public:
    QString typeExpressionForVariableType(int type) const override
    {
        return codegen::swiftTypeExpressionForVariableType(type, codegen::SwiftPlatform::iOS);
    }
    QString typeExpressionOfVariable(const DLVariable& variable, DLCodeProcedural&) override
    {
        return codegen::iosSwiftTypeExpressionOfVariable(variable);
    }
};
