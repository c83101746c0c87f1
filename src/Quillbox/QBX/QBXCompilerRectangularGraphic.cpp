// The rectangular-graphic visitor: the frame rectangle with its declaration
// and use, the anchor (following a frame for anchor-only graphics), rotation,
// scale, alpha and blend mode, and the transform into the graphic's own
// space as a value and on the context.

#include "Quillbox/QBX/QBXCompilerGraphicVisitors.h"

#include "Quillbox/QBX/QBXInstruction.h"
#include "model/document/DLCanvas.h"
#include "foundation/DLGeometry.h"
#include "model/graphics/DLDisplayKeys.h"
#include "model/graphics/DLDrawingPlan.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRectangularGraphic.h"
#include "model/library/DLVariable.h"
#include "Quillbox/QBX/QBXCompilerHelpers.h"

#include <cmath>
#include <numbers>

using namespace DLDisplayKeys;

namespace {

// Compiles the geometry and attributes of a rectangular graphic into bytecode: a property bound to
// a variable becomes that variable's expression, and an unbound one becomes a constant. The frame
// rectangle is either declared once under the graphic's identifier plus "Rect" and then used by
// name, or written out where it is needed, depending on whether the compiler recorded a request
// for it. Anchor, rotation and scale feed the transform, which can be stored as a value or applied
// to the context between a save and a restore. Methods often go through the visitor found for the
// graphic, so that a more specific visitor can supply the parts.
DLRectangularGraphic* rectangular(const std::shared_ptr<DLGraphic>& graphic)
{
    return dynamic_cast<DLRectangularGraphic*>(graphic.get());
}

using qbxcompile::number2;

// The multiplication is left to the running program because the angle may be a variable's
// expression. An angle of 90 is multiplied by about 0.01745 and gives about 1.5708.
QBXBytecodePtr degreesToRadians(const QBXBytecodePtr& degrees)
{
    return QBXBytecodeWithTwoOperands(QBXInstructionMul, degrees, QBXCompiler::fullPrettyFloat(std::numbers::pi / 180));
}

} // namespace

QSet<QString> QBXCompiler_RectangularGraphic::allIdentifierSuffixes() const
{
    // Has to match the suffix that rectDeclarationOfGraphic and
    // usageExpressionForFrameRectOfGraphic add to the identifier.
    return {QStringLiteral("Rect")};
}

QBXBytecodePtr QBXCompiler_RectangularGraphic::declarationsOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                     QBXCompiler& code)
{
    // usageExpressionForFrameRectOfGraphic makes the same test, so the name is declared exactly
    // when uses refer to it, provided the request is recorded before either of them runs. Without
    // a request the result is empty bytecode, not null.
    if (!graphic || !code.didGraphicRequestRect(*graphic))
        return QBXBytecode::bytecode();
    return QBXGraphicVisitorOf<QBXCompiler_RectangularGraphic>(*graphic, code).rectDeclarationOfGraphic(graphic, code);
}

// ---------------------------------------------------------------- the frame rectangle

QBXBytecodePtr QBXCompiler_RectangularGraphic::frameRectOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                  QBXCompiler& code)
{
    DLRectangularGraphic* r = rectangular(graphic);
    // The plan says for each of the four parts where it comes from: a constant, a bound property
    // or one of the anchors. Each part is compiled separately, so a bound width can stand beside a
    // constant height.
    const DLFrameRectPlan plan = DLFrameRectPlanOf(r);
    const auto part = [&](const DLFrameRectPart& p) -> QBXBytecodePtr {
        switch (p.source) {
        case DLFrameRectPart::Source::Value: break;
        case DLFrameRectPart::Source::Property: return usageExpressionForVariableProperty(p.property, *r, code);
        // The anchor is asked of the graphic's visitor and not read as a number, so an anchor that
        // is bound or follows a frame carries over into the rectangle.
        case DLFrameRectPart::Source::AnchorX:
            return QBXGraphicVisitorOf<QBXCompiler_RectangularGraphic>(*r, code)
                .usageExpressionForAnchorXOfGraphic(graphic, code);
        case DLFrameRectPart::Source::AnchorY:
            return QBXGraphicVisitorOf<QBXCompiler_RectangularGraphic>(*r, code)
                .usageExpressionForAnchorYOfGraphic(graphic, code);
        }
        return number2(p.value);
    };
    QBXBytecodePtr x = part(plan.x);
    QBXBytecodePtr y = part(plan.y);
    QBXBytecodePtr width = part(plan.width);
    QBXBytecodePtr height = part(plan.height);
    // The frame visitor places the graphic in its resized frame; without
    // one the graphic keeps its own rectangle.
    if (r && plan.resizesInFrame && code.frameOfGraphic(*r))
        if (auto* frames = dynamic_cast<QBXCompiler_RectangularGraphic*>(
                QBXCompiler::codeGenClassOfModelClassNamed(QStringLiteral("DLFrame"))))
            frames->getAutoresizingExpressions(&x, &y, &width, &height, graphic, code);
    return QBXBytecodeWithOperands(QBXInstructionMakeRect, {x, y, width, height});
}

bool QBXCompiler_RectangularGraphic::getAutoresizingExpressions(QBXBytecodePtr*, QBXBytecodePtr*, QBXBytecodePtr*,
                                                                QBXBytecodePtr*, const std::shared_ptr<DLGraphic>&,
                                                                QBXCompiler&)
{
    // This version resizes nothing: the four expressions stay as the caller passed them.
    return false;
}

QBXBytecodePtr QBXCompiler_RectangularGraphic::rectDeclarationOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                        QBXCompiler& code)
{
    if (!graphic)
        return QBXBytecode::bytecode();
    auto& target = QBXGraphicVisitorOf<QBXCompiler_RectangularGraphic>(*graphic, code);
    // The declared value comes from frameRectOfGraphic and not from the usage expression, which
    // would give back the very name being set here.
    return code.setOf(graphic->identifier() + QStringLiteral("Rect"), target.frameRectOfGraphic(graphic, code));
}

bool QBXCompiler_RectangularGraphic::hasGraphicFrameRectDeclared(const std::shared_ptr<DLGraphic>&, QBXCompiler&)
{
    // The answer does not depend on the graphic. Whether the "Rect" name exists is decided through
    // didGraphicRequestRect.
    return false;
}

bool QBXCompiler_RectangularGraphic::rectOfGraphicIsConnectedToSingleVariableWithoutOffset(
    const std::shared_ptr<DLGraphic>& graphic, QBXCompiler&)
{
    // True when one rectangle variable supplies the whole frame, so that the variable can be used
    // in place of a rectangle built from four parts.
    return DLSingleRectVariableOf(rectangular(graphic)) != nullptr;
}

QBXBytecodePtr QBXCompiler_RectangularGraphic::usageExpressionForFrameRectOfGraphic(
    const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code)
{
    // The cheapest form is tried first: the declared name, then the identifier of a single
    // rectangle variable, and last the full expression, which is written out again at each use.
    if (!graphic)
        return frameRectOfGraphic(graphic, code);
    if (code.didGraphicRequestRect(*graphic))
        return code.idOf(graphic->identifier() + QStringLiteral("Rect"));
    auto& target = QBXGraphicVisitorOf<QBXCompiler_RectangularGraphic>(*graphic, code);
    // One variable supplies all four parts in this case, so looking it up through the width is
    // enough. This relies on the width being bound whenever the test succeeds.
    if (target.rectOfGraphicIsConnectedToSingleVariableWithoutOffset(graphic, code))
        return code.idOf(graphic->variableForProperty(kDisplayWidth)->identifier());
    return target.frameRectOfGraphic(graphic, code);
}

// ---------------------------------------------------------------- attributes

QBXBytecodePtr QBXCompiler_RectangularGraphic::usageExpressionForRotationOfGraphic(
    const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code)
{
    DLRectangularGraphic* r = rectangular(graphic);
    if (r && isPropertyBound(*r, kDisplayRotation)) {
        const auto expression = usageExpressionForVariableProperty(kDisplayRotation, *r, code);
        // In a flipped program the sense of rotation is reversed. A bound angle has to be negated
        // by the running program, whereas a constant is negated below while compiling, so 30 is
        // written as -30.
        return code.isFlipped() ? QBXBytecodeWithOperand(QBXInstructionUnaryMinus, expression) : expression;
    }
    return number2((r ? r->rotation() : 0) * (code.isFlipped() ? -1.0 : 1.0));
}

QBXBytecodePtr QBXCompiler_RectangularGraphic::usageExpressionForScaleXOfGraphic(
    const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code)
{
    DLRectangularGraphic* r = rectangular(graphic);
    if (r && isPropertyBound(*r, kDisplayScaleX))
        return usageExpressionForVariableProperty(kDisplayScaleX, *r, code);
    // A graphic that is not rectangular gets 1, which leaves its size unchanged.
    return number2(r ? r->scaleX() : 1);
}

QBXBytecodePtr QBXCompiler_RectangularGraphic::usageExpressionForScaleYOfGraphic(
    const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code)
{
    DLRectangularGraphic* r = rectangular(graphic);
    if (r && isPropertyBound(*r, kDisplayScaleY))
        return usageExpressionForVariableProperty(kDisplayScaleY, *r, code);
    return number2(r ? r->scaleY() : 1);
}

QBXBytecodePtr QBXCompiler_RectangularGraphic::usageExpressionForAlphaOfGraphic(
    const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code)
{
    DLRectangularGraphic* r = rectangular(graphic);
    if (r && isPropertyBound(*r, kAlpha))
        return usageExpressionForVariableProperty(kAlpha, *r, code);
    // Falls back to 1, fully opaque, when the graphic is not rectangular.
    return number2(r ? r->alpha() : 1);
}

QBXBytecodePtr QBXCompiler_RectangularGraphic::expressionForBlendModeOfGraphic(
    const std::shared_ptr<DLGraphic>& graphic, QBXCompiler&)
{
    DLRectangularGraphic* r = rectangular(graphic);
    // The inline operand is one byte; a damaged document's out-of-range
    // mode is written as normal rather than cut to another mode.
    const qint32 mode = r ? r->blendMode() : 0;
    // Mode 255 still fits the byte. Mode 300 would be cut to 44, a different mode, so 0 is written
    // instead.
    return QBXBytecodeWithByte(QBXInstructionEnumBlendMode, mode >= 0 && mode <= 255 ? unsigned(mode) : 0u);
}

// ---------------------------------------------------------------- anchors

namespace {

// The anchor of one axis: bound; following its frame by its springs when
// the graphic keeps only its anchor in a frame; else the constant.
QBXBytecodePtr anchorExpression(QBXCompiler_RectangularGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                                bool horizontal, QBXCompiler& code)
{
    DLRectangularGraphic* r = rectangular(graphic);
    if (!r)
        return number2(0);
    const QString& key = horizontal ? kDisplayAnchorX : kDisplayAnchorY;
    // A binding takes precedence over the frame: a bound anchor is used as it is and is not moved
    // by any springs.
    if (QBXCompiler_Graphic::isPropertyBound(*r, key))
        return visitor.usageExpressionForVariableProperty(key, *r, code);
    const platform::Point anchor = r->originAwareAnchorInOutermostUntransformedGroup_ShapeSpace();
    const DLAnchorResizing resizing = DLAnchorResizingOf(*r, code.frameOfGraphic(*r), horizontal, code.isFlipped());
    // Without a frame to follow on this axis the anchor is a compile-time constant. The axes are
    // decided separately, so one may follow the frame while the other stays fixed.
    if (!resizing.frame)
        return number2(horizontal ? anchor.x : anchor.y);

    // The path visitor already has the arithmetic for moving a single point with a frame, and the
    // anchor is handled as such a point.
    auto& points = QBXGraphicVisitorOf<QBXCompiler_PathGraphic>(*r, code);
    // The old frame is the rectangle known while compiling, and the new frame is the value its
    // identifier holds when the program runs. The expression carries the anchor from the first to
    // the second.
    const platform::Rect oldFrame = resizing.frame->originAwareRectInOutermostUntransformedShapeSpace();
    const QBXBytecodePtr newFrame = code.idOf(resizing.frame->identifier());
    return horizontal
        ? points.autoresizingXExpressionForPoint(anchor, oldFrame, newFrame, resizing.alignment, code)
        : points.autoresizingYExpressionForPoint(anchor, oldFrame, newFrame, resizing.alignment, code);
}

} // namespace

QBXBytecodePtr QBXCompiler_RectangularGraphic::usageExpressionForAnchorXOfGraphic(
    const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code)
{
    return anchorExpression(*this, graphic, true, code);
}

QBXBytecodePtr QBXCompiler_RectangularGraphic::usageExpressionForAnchorYOfGraphic(
    const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code)
{
    return anchorExpression(*this, graphic, false, code);
}

// ---------------------------------------------------------------- the transform

std::vector<QBXCompiler_RectangularGraphic::TransformStep> QBXCompiler_RectangularGraphic::transformSteps(
    const DLGraphic& graphic)
{
    // The order is fixed as translate, rotate, scale, and both forms of the transform below walk
    // this list, so they agree. Rotation and scaling therefore act around the anchor; with another
    // order the anchor itself would be turned or scaled.
    std::vector<TransformStep> steps;
    const DLTransformSteps apply = DLTransformStepsOf(graphic);
    if (apply.translate)
        steps.push_back(TransformStep::Translate);
    if (apply.rotate)
        steps.push_back(TransformStep::Rotate);
    if (apply.scale)
        steps.push_back(TransformStep::Scale);
    return steps;
}

QBXBytecodePtr QBXCompiler_RectangularGraphic::declareAffineTransformForGraphic(
    const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code)
{
    // A null graphic gets the bare identity without a set, as there is no identifier to name it
    // by.
    QBXBytecodePtr t = QBXBytecodeWithInstruction(QBXInstructionMakeTransformIdentity);
    if (!graphic)
        return t;
    auto& target = QBXGraphicVisitorOf<QBXCompiler_RectangularGraphic>(*graphic, code);
    // Each step wraps the transform built so far as its first operand. With all three steps the
    // result is scale(rotate(translate(identity))).
    for (const TransformStep step : target.transformSteps(*graphic)) {
        switch (step) {
        case TransformStep::Translate:
            t = QBXBytecodeWithOperands(QBXInstructionTransformTranslate,
                                        {t, target.usageExpressionForAnchorXOfGraphic(graphic, code),
                                         target.usageExpressionForAnchorYOfGraphic(graphic, code)});
            break;
        case TransformStep::Rotate:
            t = QBXBytecodeWithTwoOperands(QBXInstructionTransformRotate, t,
                                           degreesToRadians(target.usageExpressionForRotationOfGraphic(graphic, code)));
            break;
        case TransformStep::Scale:
            t = QBXBytecodeWithOperands(QBXInstructionTransformScale,
                                        {t, target.usageExpressionForScaleXOfGraphic(graphic, code),
                                         target.usageExpressionForScaleYOfGraphic(graphic, code)});
            break;
        }
    }
    return code.setOf(graphic->identifier() + QStringLiteral("Transformation"), t);
}

QBXBytecodePtr QBXCompiler_RectangularGraphic::beginTransformOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                       QBXCompiler& code)
{
    // The save is written even for a null graphic or an empty list of steps, so that the restore
    // from endTransformInCode always has a partner.
    auto result = QBXBytecodeWithInstruction(QBXInstructionContextSave);
    if (!graphic)
        return result;
    auto& target = QBXGraphicVisitorOf<QBXCompiler_RectangularGraphic>(*graphic, code);
    // Here the steps are separate instructions run one after another on the context, not nested
    // operands as in declareAffineTransformForGraphic.
    for (const TransformStep step : target.transformSteps(*graphic)) {
        QBXBytecodePtr part;
        switch (step) {
        case TransformStep::Translate:
            part = QBXBytecodeWithTwoOperands(QBXInstructionContextTranslate,
                                              target.usageExpressionForAnchorXOfGraphic(graphic, code),
                                              target.usageExpressionForAnchorYOfGraphic(graphic, code));
            break;
        case TransformStep::Rotate:
            part = QBXBytecodeWithOperand(QBXInstructionContextRotate,
                                          degreesToRadians(target.usageExpressionForRotationOfGraphic(graphic, code)));
            break;
        case TransformStep::Scale:
            part = QBXBytecodeWithTwoOperands(QBXInstructionContextScale,
                                              target.usageExpressionForScaleXOfGraphic(graphic, code),
                                              target.usageExpressionForScaleYOfGraphic(graphic, code));
            break;
        }
        // Each kind of step needs a case above, because part starts out null and is dereferenced
        // here.
        result->appendData(*part);
    }
    return result;
}

QBXBytecodePtr QBXCompiler_RectangularGraphic::endTransformInCode(QBXCompiler&)
{
    // Must follow the code of each beginTransformOfGraphic once. It undoes the whole transform
    // through the saved state, so it needs to know neither the graphic nor its steps.
    return QBXBytecodeWithInstruction(QBXInstructionContextRestore);
}
