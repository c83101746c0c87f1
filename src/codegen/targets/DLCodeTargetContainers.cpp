/*
 * Writes the statements that open and close a group, and those that clip to a frame's or a
 * symbol's rectangle, in the language the flavour selects. groupPrefix and groupSuffix test the
 * same conditions, so what the first opens the second closes in reverse: state or transformation
 * outside, transparency layer inside. The group and the set of merged groups must therefore not
 * change between the two calls. Both clips choose a rectangle expression and leave the statement
 * to clipToRectVariable.
 */
#include "codegen/targets/DLCodeTargetContainers.h"

#include "codegen/DLCodeProcedural.h"
#include "codegen/targets/DLCodeTargetPathGraphic.h"
#include "codegen/targets/DLCodeTargetShadow.h"
#include "model/graphics/DLGroup.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "codegen/targets/DLCodeTargetLines.h"

#include <algorithm>
#include <cmath>

namespace codegen {

namespace {

using codegen::targetlines::lineOf;

// Whether the group writes its own transformation (a group whose code is
// merged into its parent's does not).
bool keepsOwnTransformation(const DLGroup& group, const DLCodeProcedural& code)
{
    return group.needsTransformation() && !code.groupsOptimizedAway().contains(group.key());
}

} // namespace

QString groupPrefix(DLCodeProcedural_RectangularGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                    DLCodeProcedural& code, const TargetFlavor& flavor)
{
    // A null pointer or a graphic of another type casts to null and gives empty text.
    const auto* group = dynamic_cast<const DLGroup*>(graphic.get());
    if (!group)
        return QString();
    const bool simple = group->isSimpleGroup();
    QString text;
    // The transformation stands in for the plain save, so one of the two is written, never both. A
    // simple group without a transformation of its own writes nothing at all.
    if (keepsOwnTransformation(*group, code))
        text += visitor.beginTransformOfGraphic(graphic, code);
    else if (!simple)
        text += lineOf(code.saveGraphicsState(), code);
    if (simple)
        return text;

    code.requestCGContext();
    // Shadow, alpha and blend mode have to be set before the layer begins: Core Graphics resets
    // them inside the layer and applies the outer values once, to the finished group.
    if (const auto shadow = std::dynamic_pointer_cast<DLShadow>(group->shadow()); shadow && !shadow->isNull()) {
        const auto* variable =
            DLCodeProcedural_Graphic::itemVariableForProperty(*group, QStringLiteral("shadow"), code);
        text += visitorOf<DLCodeProcedural_Shadow>(*shadow, code).setShadow(shadow, variable, code);
    }
    // An alpha of 0.9995 counts as opaque and writes nothing, while 0.99 gets a statement. A bound
    // alpha is written whatever its present value, since it can change at run time.
    if (std::abs(group->alpha() - 1) >= 0.001 || DLCodeProcedural_Graphic::isPropertyBound(*group, QStringLiteral("alpha")))
        text += lineOf(setAlphaStatement(visitor.usageExpressionForAlphaOfGraphic(graphic, code), flavor), code);
    if (group->blendMode() != 0)
        text += lineOf(setBlendModeStatement(visitor.usageExpressionForBlendModeOfGraphic(graphic, code), flavor), code);
    text += lineOf(beginTransparencyLayerStatement(flavor), code);
    return text;
}

QString groupSuffix(DLCodeProcedural_RectangularGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                    DLCodeProcedural& code, const TargetFlavor& flavor)
{
    const auto* group = dynamic_cast<const DLGroup*>(graphic.get());
    if (!group)
        return QString();
    const bool simple = group->isSimpleGroup();
    QString text;
    // The layer must end before the state around it is restored.
    if (!simple) {
        code.requestCGContext();
        text += lineOf(endTransparencyLayerStatement(flavor), code);
    }
    // Returning here keeps a second restore from following the end of the transformation.
    if (keepsOwnTransformation(*group, code))
        return text + visitor.endTransformInCode(code);
    if (!simple)
        text += lineOf(code.restoreGraphicsState(), code);
    return text;
}

QString clipToRectVariable(const QString& rect, DLCodeProcedural& code, const TargetFlavor& flavor)
{
    if (flavor.iOS) {
        code.requestCGContext();
        if (flavor.csharp)
            return QStringLiteral("context.ClipToRect(%1);").arg(rect);
        return flavor.swift ? QStringLiteral("context.clip(to: %1)").arg(rect)
                            : QStringLiteral("CGContextClipToRect(context, %1);").arg(rect);
    }
    // The version is compared as a number: 32 gives NSRectClip(frame), 40 gives frame.clip().
    if (flavor.swift)
        return swiftVersionOfCode(code) < 40 ? QStringLiteral("NSRectClip(%1)").arg(rect)
                                             : QStringLiteral("%1.clip()").arg(rect);
    return QStringLiteral("NSRectClip(%1);").arg(rect);
}

QString frameClip(DLCodeProcedural_RectangularGraphic& visitor, const std::shared_ptr<DLGraphic>& frame,
                  DLCodeProcedural& code, const TargetFlavor& flavor)
{
    if (!frame)
        return QString();
    const auto& parameters = code.parameters();
    // The identifier may be named only if the frame is among the used frames or is a parameter.
    const bool declared = code.optimizedUsedFrames().contains(frame.get())
        || std::find(parameters.begin(), parameters.end(), frame) != parameters.end();
    const QString rect = declared ? frame->identifier() : visitor.frameRectOfGraphic(frame, code);
    return lineOf(clipToRectVariable(rect, code, flavor), code);
}

QString swiftFrameDeclaration(DLCodeProcedural_RectangularGraphic& visitor, const std::shared_ptr<DLGraphic>& frame,
                              DLCodeProcedural& code)
{
    if (!frame)
        return QString();
    return lineOf(code.declarationOfVariableWithIdentifier(frame->identifier(), QStringLiteral("let"),
                                                           visitor.frameRectOfGraphic(frame, code)),
                  code);
}

QString symbolClip(const std::shared_ptr<DLGraphic>& symbol, DLCodeProcedural& code, const TargetFlavor& flavor)
{
    if (!symbol)
        return QString();
    if (flavor.iOS)
        code.requestCGContext();
    // The base declares the rectangle this names.
    code.requestRectForGraphic(symbol);
    // A symbol identified as badge clips to badgeRect.
    return lineOf(clipToRectVariable(symbol->identifier() + QStringLiteral("Rect"), code, flavor), code);
}

} // namespace codegen
