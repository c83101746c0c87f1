// The root graphic visitor: the fallbacks of a graphic without a drawing of
// its own, and bound attributes compiled to expression code.

#include "Quillbox/QBX/QBXCompilerGraphicVisitors.h"
#include "model/graphics/DLBoundItem.h"

#include "Quillbox/QBX/QBXInstruction.h"
#include "model/providers/DLValueProvider.h"
#include "expressions/KXNode.h"
#include "foundation/DLGeometry.h"
#include "model/library/DLVariable.h"
#include "Quillbox/QBX/QBXCompilerHelpers.h"

#include <cmath>

// Compiles an attribute bound to an expression into bytecode, and answers with warnings where a
// graphic's visitor has no drawing, declarations or clip of its own. The property's provider
// yields an expression node, a negligible literal is peeled off it, and a variable visitor turns
// the rest into a fragment. Item attributes also leave state behind: the compiled expression is
// recorded in the compiler object under the item, while the caller receives just the variable.
// Lookups go through the visitor of the graphic at hand, so overrides take part.
DL_DEFINE_CODE_VISITOR(QBXCompiler_Graphic)
DL_DEFINE_CODE_VISITOR(QBXCompiler_RectangularGraphic)
DL_DEFINE_CODE_VISITOR(QBXCompiler_PathGraphic)
DL_DEFINE_CODE_VISITOR(QBXCompiler_Oval)
DL_DEFINE_CODE_VISITOR(QBXCompiler_RoundedRectangle)
DL_DEFINE_CODE_VISITOR(QBXCompiler_Rectangle)
DL_DEFINE_CODE_VISITOR(QBXCompiler_Polygon)
DL_DEFINE_CODE_VISITOR(QBXCompiler_Star)
DL_DEFINE_CODE_VISITOR(QBXCompiler_Bezier)
DL_DEFINE_CODE_VISITOR(QBXCompiler_Group)
DL_DEFINE_CODE_VISITOR(QBXCompiler_Frame)
DL_DEFINE_CODE_VISITOR(QBXCompiler_Symbol)

void QBXRegisterGraphicCompilerVisitors()
{
    // The results are dropped because the calls are made for their side effect. A visitor added to
    // the definitions above needs its own call here too.
    QBXCompiler_Graphic::staticClassInfo();
    QBXCompiler_RectangularGraphic::staticClassInfo();
    QBXCompiler_PathGraphic::staticClassInfo();
    QBXCompiler_Oval::staticClassInfo();
    QBXCompiler_RoundedRectangle::staticClassInfo();
    QBXCompiler_Rectangle::staticClassInfo();
    QBXCompiler_Polygon::staticClassInfo();
    QBXCompiler_Star::staticClassInfo();
    QBXCompiler_Bezier::staticClassInfo();
    QBXCompiler_Group::staticClassInfo();
    QBXCompiler_Frame::staticClassInfo();
    QBXCompiler_Symbol::staticClassInfo();
}

namespace {

using qbxcompile::warning;

// Below this a literal added to a bound expression is taken for the "+ 0"
// that binding an attribute writes.
constexpr double kNegligibleLiteral = 0.0000001;

} // namespace

QBXBytecodePtr QBXCompiler_Graphic::drawingOfGraphic(const std::shared_ptr<DLGraphic>&, QBXCompiler&)
{
    return warning("Drawing code for graphic not yet implemented");
}

QBXBytecodePtr QBXCompiler_Graphic::declarationsOfGraphic(const std::shared_ptr<DLGraphic>&, QBXCompiler&)
{
    return warning("DrawingDeclarationsCodeGenError");
}

QBXBytecodePtr QBXCompiler_Graphic::clipOfGraphic(const std::shared_ptr<DLGraphic>&, QBXCompiler&)
{
    return warning("ClipCodeGenError");
}

bool QBXCompiler_Graphic::isPropertyBound(const DLGraphic& graphic, const QString& property)
{
    return graphic.hasVariableValueForProperty(property);
}

QBXBytecodePtr QBXCompiler_Graphic::usageExpressionForValueProvider(const DLValueProvider& provider, const DLGraphic&,
                                                                    QBXCompiler& code)
{
    const auto* expression = dynamic_cast<const DLValueProviderExpression*>(&provider);
    // A provider of another kind fails the cast, and an expression provider may hold no node. Both
    // stop here, so the node compiled below is never null.
    if (!expression || !expression->expressionNode())
        return warning("UsageExpressionForValueProviderCodeGenError");
    const KXNode* node = expression->expressionNode().get();
    if (node->nodeTag() == KXTagPlus || node->nodeTag() == KXTagMinus) {
        const auto& subnodes = node->subnodes();
        // A node with a single operand leaves this null and is compiled whole.
        const KXNode* second = subnodes.size() > 1 ? subnodes[1].get() : nullptr;
        // For "v - 0" the second operand is 0, below 1e-7, so v alone is compiled; "v - 5" stays
        // whole. The first operand is not tested, so "0 + v" stays whole too.
        if (second && subnodes[0] && second->nodeTag() == KXTagReal
            && std::abs(second->value().toDouble()) < kNegligibleLiteral)
            node = subnodes[0].get();
    }
    // Any one free variable stands for the expression; one that names none
    // ("2 + 3") is compiled by the plain variable visitor.
    const DLVariable* variable = nullptr;
    QBXCompiler_Variable* visitor = nullptr;
    for (const auto& item : expression->allFreeVariables()) {
        // A failed cast resets the variable to null, so it is null after the loop unless a match
        // ended it.
        if ((variable = dynamic_cast<const DLVariable*>(item.get()))) {
            visitor = dynamic_cast<QBXCompiler_Variable*>(code.codeGenClassOfObject(*variable));
            break;
        }
    }
    // Also reached when the variable was found but its visitor is of another kind; the variable is
    // then kept and passed on.
    if (!visitor)
        visitor = dynamic_cast<QBXCompiler_Variable*>(
            QBXCompiler::codeGenClassOfModelClassNamed(DLVariable::staticClassInfo().name()));
    if (!visitor)
        return warning("UsageExpressionForValueProviderCodeGenError");
    // The variable may be null here, for an expression without one.
    return visitor->nodeExpressionOfNode(node, nullptr, variable, code);
}

const DLVariable* QBXCompiler_Graphic::itemVariableForProperty(const DLGraphic& graphic, const QString& property,
                                                             QBXCompiler& code)
{
    // A library item an earlier attribute's expression chose is itself again.
    code.setUsageOfChosenItem(nullptr, nullptr);
    const DLBoundItem bound = DLBoundItemOfProperty(graphic, property);
    // With neither item set, nothing is compiled or recorded. The provider is dereferenced
    // unchecked, so it must be set whenever an item is.
    if (bound.madeItem || bound.chosenItem) {
        // A static method has no receiver to dispatch on, so the visitor is looked up to let an
        // override apply.
        auto usage = QBXGraphicVisitorOf<QBXCompiler_Graphic>(graphic, code)
                         .usageExpressionForValueProvider(*bound.provider, graphic, code);
        if (bound.madeItem)
            code.setUsageOfItemMadeByExpression(*bound.madeItem, usage);
        else
            code.setUsageOfChosenItem(bound.chosenItem.get(), usage);
    }
    return bound.variable;
}

QBXBytecodePtr QBXCompiler_Graphic::usageExpressionForVariableProperty(const QString& property,
                                                                       const DLGraphic& graphic, QBXCompiler& code)
{
    const auto provider = graphic.valueProviderForProperty(property);
    // An unbound property gives a warning, not its constant value, so callers must handle that
    // case first.
    if (!provider)
        return warning("UsageExpressionForValueProviderCodeGenError");
    return QBXGraphicVisitorOf<QBXCompiler_Graphic>(graphic, code)
        .usageExpressionForValueProvider(*provider, graphic, code);
}

QBXBytecodePtr QBXCompiler_Graphic::expressionPlusConstant(const QBXBytecodePtr& expression, double constant)
{
    // Tested before the sign, so that -0.0004 gives the bare expression and not a subtraction of
    // 0.
    if (DLNearlyEqual(constant, 0))
        return QBXBytecodeByJoining({expression});
    // The sign moves into the instruction: -12.5 becomes Sub(e, 12.5).
    if (constant < 0)
        return QBXBytecodeWithTwoOperands(QBXInstructionSub, expression, QBXCompiler::prettyFloat2(-constant));
    return QBXBytecodeWithTwoOperands(QBXInstructionAdd, expression, QBXCompiler::prettyFloat2(constant));
}
