// Outlines made by one instruction from the graphic's rectangle: ovals and
// arcs, rectangles and rounded rectangles. The shape of arcs and corners is
// the interpreter's; the compiler fixes the operands.

#include "Quillbox/QBX/QBXCompilerGraphicVisitors.h"

#include "Quillbox/QBX/QBXInstruction.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLRoundedRectangle.h"

namespace {

// Turns ovals and rounded rectangles into code that builds their outline with a single path
// instruction, picked by what the shape needs: a full oval, an arc, a plain rectangle, or a
// rectangle with all or some corners rounded. The operands are expressions placed ahead of that
// instruction and come from the visitor looked up for the graphic. Both kinds end in one helper
// that stores the outline and reads it back. A graphic of another class is handed to
// QBXCompiler_PathGraphic.
const QString kStartAngle = QStringLiteral("startAngle");
const QString kEndAngle = QStringLiteral("endAngle");
const QString kCornerRadius = QStringLiteral("cornerRadius");

// Corner flags of EnumCorners.
constexpr unsigned kTopLeft = 1;
constexpr unsigned kTopRight = 2;
constexpr unsigned kBottomRight = 4;
constexpr unsigned kBottomLeft = 8;

// The outline stored in {id}Path and left on the stack.
QBXBytecodePtr storedAndPushed(const QBXBytecodePtr& outline, const DLGraphic& graphic, QBXCompiler& code)
{
    const QString identifier = graphic.identifier() + QStringLiteral("Path");
    auto result = code.setOf(identifier, outline);
    // Reading the variable right after the Set is what leaves the outline on the stack; without
    // this Id the outline would be stored but not there for the code that follows.
    result->appendData(*code.idOf(identifier));
    return result;
}

QBXBytecodePtr boolean(bool value)
{
    return QBXBytecodeWithInstruction(value ? QBXInstructionYes : QBXInstructionNo);
}

} // namespace

// ---------------------------------------------------------------- ovals

QSet<QString> QBXCompiler_Oval::allIdentifierSuffixes() const
{
    return {QStringLiteral("Rect"), QStringLiteral("Transform")};
}

QBXBytecodePtr QBXCompiler_Oval::bezierPathDeclarationOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                QBXCompiler& code)
{
    const auto* oval = dynamic_cast<const DLOval*>(graphic.get());
    // The cast also yields null for a null graphic, so both cases take the general path route.
    if (!oval)
        return QBXCompiler_PathGraphic::bezierPathDeclarationOfGraphic(graphic, code);
    auto& visitor = QBXGraphicVisitorOf<QBXCompiler_Oval>(*oval, code);
    const QBXBytecodePtr rect = visitor.usageExpressionForFrameRectOfGraphic(graphic, code);
    QBXBytecodePtr outline;
    // A full oval needs the rectangle alone. Otherwise five operands go in a fixed order:
    // rectangle, start angle, end angle, a direction flag that is Yes on an unflipped canvas, and
    // whether the arc is closed.
    if (oval->isFullOval())
        outline = QBXBytecodeWithOperand(QBXInstructionMakePathOval, rect);
    else
        outline = QBXBytecodeWithOperands(QBXInstructionMakePathArc,
                                          {rect, visitor.usageExpressionForStartAngleOfGraphic(graphic, code),
                                           visitor.usageExpressionForEndAngleOfGraphic(graphic, code),
                                           boolean(!code.isFlipped()), boolean(oval->isClosed())});
    return storedAndPushed(outline, *oval, code);
}

namespace {

QBXBytecodePtr ovalAngle(QBXCompiler_Oval& visitor, const std::shared_ptr<DLGraphic>& graphic, bool start,
                         QBXCompiler& code)
{
    const auto* oval = dynamic_cast<const DLOval*>(graphic.get());
    if (!oval)
        return QBXCompiler::prettyFloat2(0);
    const QString& property = start ? kStartAngle : kEndAngle;
    // A bound angle is known only when the program runs, so on a flipped canvas its sign is turned
    // by an instruction: a variable holding 30 is read and then negated to -30. A stored angle is
    // adjusted here, at compile time, and costs no instruction.
    if (QBXCompiler_Graphic::isPropertyBound(*oval, property)) {
        const auto expression = visitor.usageExpressionForVariableProperty(property, *oval, code);
        return code.isFlipped() ? QBXBytecodeWithOperand(QBXInstructionUnaryMinus, expression) : expression;
    }
    return QBXCompiler::prettyFloat2(
        DLCode::flipAwareAngle(start ? oval->startAngle() : oval->endAngle(), code.isFlipped()));
}

} // namespace

QBXBytecodePtr QBXCompiler_Oval::usageExpressionForStartAngleOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                       QBXCompiler& code)
{
    return ovalAngle(*this, graphic, true, code);
}

QBXBytecodePtr QBXCompiler_Oval::usageExpressionForEndAngleOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                     QBXCompiler& code)
{
    return ovalAngle(*this, graphic, false, code);
}

// ---------------------------------------------------------------- rounded rectangles

QSet<QString> QBXCompiler_RoundedRectangle::allIdentifierSuffixes() const
{
    return {QStringLiteral("Rect"), QStringLiteral("InnerRect")};
}

QBXBytecodePtr QBXCompiler_RoundedRectangle::bezierPathDeclarationOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                            QBXCompiler& code)
{
    const auto* shape = dynamic_cast<const DLRoundedRectangle*>(graphic.get());
    if (!shape)
        return QBXCompiler_PathGraphic::bezierPathDeclarationOfGraphic(graphic, code);
    auto& visitor = QBXGraphicVisitorOf<QBXCompiler_RoundedRectangle>(*shape, code);
    const QBXBytecodePtr rect = visitor.usageExpressionForFrameRectOfGraphic(graphic, code);

    // The flags are separate bits, so a set of corners fits one operand: top left and bottom right
    // give 1 | 4 = 5, all four give 15.
    unsigned corners = 0;
    if (shape->isTopLeftCornerRounded())
        corners |= kTopLeft;
    if (shape->isTopRightCornerRounded())
        corners |= kTopRight;
    if (shape->isBottomRightCornerRounded())
        corners |= kBottomRight;
    if (shape->isBottomLeftCornerRounded())
        corners |= kBottomLeft;
    // A bound radius counts as rounded even when the stored radius is 0, because the variable may
    // hold another value at run time. A stored radius must be nonzero and have at least one
    // rounded corner; failing that, the plain rectangle instruction is enough.
    const bool bound = isPropertyBound(*shape, kCornerRadius);
    const bool rounded = bound || (shape->cornerRadius() != 0 && corners != 0);

    QBXBytecodePtr outline;
    if (!rounded) {
        outline = QBXBytecodeWithOperand(QBXInstructionMakePathRect, rect);
    } else {
        const QBXBytecodePtr radius = visitor.usageExpressionForCornerRadiusOfGraphic(graphic, code);
        const unsigned all = kTopLeft | kTopRight | kBottomRight | kBottomLeft;
        // With the full mask of 15 the corner operand is dropped and the shorter instruction is
        // used. Any other mask, including 0 with a bound radius, is passed between rectangle and
        // radius.
        if (corners == all)
            outline = QBXBytecodeWithTwoOperands(QBXInstructionMakePathRoundedRect, rect, radius);
        else
            outline = QBXBytecodeWithOperands(QBXInstructionMakePathRoundedRectCorners,
                                              {rect, QBXBytecodeWithByte(QBXInstructionEnumCorners, corners), radius});
    }
    return storedAndPushed(outline, *shape, code);
}

QBXBytecodePtr QBXCompiler_RoundedRectangle::usageExpressionForCornerRadiusOfGraphic(
    const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code)
{
    const auto* shape = dynamic_cast<const DLRoundedRectangle*>(graphic.get());
    if (!shape)
        return QBXCompiler::prettyFloat2(0);
    // This is the same test that bezierPathDeclarationOfGraphic uses to choose its instruction;
    // the two must agree, or a bound radius would be compiled as its stored number.
    if (isPropertyBound(*shape, kCornerRadius))
        return usageExpressionForVariableProperty(kCornerRadius, *shape, code);
    return QBXCompiler::prettyFloat2(shape->cornerRadius());
}
