#pragma once
// The procedural visitor of library variables: a variable's type and value in
// the target language, whether and how a drawing method declares it, how
// code refers to it, and the translation of expression trees with the fewest
// parentheses that keep their meaning.
//
// The tree walk, the priority table and the parenthesising rule live here
// and are shared by every target. A target changes the output only through
// the hooks below (its own variable visitor overrides them) and through the
// generator's builders; the walk always asks the generator for the target's
// visitor (codeGenClassOfObject) before calling a hook, so a call made on
// this class directly still reaches the target's hooks. The base hooks
// answer error markers.

#include "codegen/DLCodeProceduralLibraryVisitors.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

class KXNode;

class DLCodeProcedural_Variable : public DLCodeProcedural_LibraryItem {
    DL_OBJECT(DLCodeProcedural_Variable, DLCodeProcedural_LibraryItem)

public:
    // A variable reserves no derived identifiers.
    QSet<QString> allIdentifierSuffixes() const override { return {}; }

    // ---- types, values, declarations
    // The generator's type name for a value type (2 to 11), else
    // "!UnknownVariableTypeCodeGenError!".
    virtual QString typeExpressionOfType(int type, DLCodeProcedural& code);
    virtual QString typeExpressionOfVariable(const DLVariable& variable, DLCodeProcedural& code);
    // The literal or expression that gives the variable its value.
    QString valueExpressionOfVariable(const DLVariable& variable, DLCodeProcedural& code);
    // One indented declaration line, or "" when the target declares nothing.
    QString localDeclarationOfVariable(const DLVariable& variable, DLCodeProcedural& code);
    // What a drawing method declares for a variable it uses: a function's
    // global declaration, a local's line, a parameter's line only on a
    // control-state canvas (its method has no parameters), else "".
    virtual QString declarationOfVariable(const DLVariable& variable, DLCodeProcedural& code);

    // ---- usage
    // A function by its identifier (first letter upper case when its name
    // starts with one); locals and parameters by identifier; style-class
    // members as "<style class>.<identifier>".
    virtual QString usageExpressionOfVariable(const DLVariable& variable, DLCodeProcedural& code);
    // The usage expression of the target's visitor for the variable.
    QString usageExpressionOfLibraryItem(const std::shared_ptr<DLLibraryItem>& item, DLCodeProcedural& code) override;

    // ---- expressions
    // The translation of the variable's expression tree (no parent).
    virtual QString nodeExpressionOfVariable(const DLVariable& variable, DLCodeProcedural& code);
    // The translation of one node. The variable (may be none) finds the
    // target's visitor and is passed on to the hooks.
    virtual QString nodeExpressionOfNode(const KXNode& node, const KXNode* parentNode, const DLVariable* variable,
                                         DLCodeProcedural& code);
    // Priorities in generated code: 80 names, calls and literals; 70
    // accessors; 60 negation and not; 50 products; 40 sums; 30 comparisons
    // and equality; 20 and; 10 or; 0 the conditional and unknown tags.
    virtual int priorityOfNodeTag(int tag, DLCodeProcedural& code);

    // ---- hooks: each target answers these in its own syntax
    virtual QString expressionOfNodeConstant(const QString& constant, const DLVariable* variable,
                                             DLCodeProcedural& code);
    // Full number format; inside a division always with a fraction part, so
    // C-family targets divide in floating point.
    virtual QString expressionOfRealNode(const KXNode& node, const KXNode* parentNode, const DLVariable* variable,
                                         DLCodeProcedural& code);
    virtual QString equalityExpressionForLeft(const QString& left, const QString& right, int type, bool negate,
                                              const DLVariable* variable, DLCodeProcedural& code);
    virtual QString moduloExpressionForLeft(const QString& left, const QString& right, const DLVariable* variable);
    virtual QString expressionOfConcatenationOfString1(const QString& string1, const QString& string2,
                                                       const DLVariable* variable);
    virtual QString expressionOfConcatenationOfString(const QString& string, const QString& number,
                                                      const DLVariable* variable);
    // The function's name (or a function variable's usage expression), the
    // arguments' code and their priorities, both in argument order.
    virtual QString functionExpressionForFunctionIdentifier(const QString& function, const QStringList& arguments,
                                                            const std::vector<int>& argumentPriorities,
                                                            const DLVariable* variable, DLCodeProcedural& code);
    virtual QString globalFunctionDeclarationOfVariable(const DLVariable& variable, DLCodeProcedural& code);
    virtual QString xAccessExpressionWithExpression(const QString& expression, DLCodeProcedural& code);
    virtual QString yAccessExpressionWithExpression(const QString& expression, DLCodeProcedural& code);
    virtual QString widthAccessExpressionWithExpression(const QString& expression, DLCodeProcedural& code);
    virtual QString heightAccessExpressionWithExpression(const QString& expression, DLCodeProcedural& code);

    // Whether an operand's code is wrapped in parentheses under its parent:
    // a left operand when the parent binds tighter, a right operand (and
    // every part of a conditional) also at equal priority, the operand of a
    // unary operator or accessor when the parent binds tighter. A comparison
    // or equality under another is always wrapped: the C family binds "<"
    // tighter than "==" and Swift refuses chained comparisons.
    enum class Side { Left, Right, Unary };
    bool operandNeedsParentheses(int parentTag, int operandTag, Side side, DLCodeProcedural& code);
};
