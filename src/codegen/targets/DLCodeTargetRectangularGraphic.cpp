/*
 * Builds, as text, the statements that put a framed graphic in place in a generated drawing
 * method: its transform, alpha, blend mode and transparency layer, in Objective-C, Swift or C#.
 * Value expressions come from the visitor passed in, syntax from the flavour record, and the
 * generator is asked for the context where written lines use it. The begin functions write a save
 * line whose matching restore must follow later in the generated method. The two transparency
 * functions derive the layer decision separately from the same graphic, so the graphic must not
 * change between them.
 */
#include "codegen/targets/DLCodeTargetRectangularGraphic.h"

#include "codegen/DLCodeProcedural.h"
#include "foundation/DLGeometry.h"
#include "model/graphics/DLDisplayKeys.h"
#include "model/graphics/DLDrawingPlan.h"
#include "codegen/targets/DLCodeTargetLines.h"

namespace codegen {

namespace {

using Steps = DLCodeProcedural_RectangularGraphic::TransformSteps;

using codegen::targetlines::lineOf;

// The steps on a C# transform value. Its methods append to the transform
// (the new step acts after the old ones), so the steps go in the opposite
// order of the context's, which prepend.
QString csharpTransformSteps(DLCodeProcedural_RectangularGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                             const QString& t, const Steps& steps, DLCodeProcedural& code)
{
    // With all three steps present the lines come out as Scale, Rotate, Translate, so a point is
    // scaled first and moved last. With scale 2 and translation 10, x = 3 maps to 3 * 2 + 10 = 16,
    // as it does under the context calls; the reverse order would give (3 + 10) * 2 = 26.
    QString text;
    if (steps.scale)
        text += lineOf(QStringLiteral("%1.Scale(%2, %3);")
                           .arg(t, visitor.usageExpressionForScaleXOfGraphic(graphic, code),
                                visitor.usageExpressionForScaleYOfGraphic(graphic, code)),
                       code);
    // The angle expression is in degrees and Rotate takes radians, so the conversion is written
    // into the generated line: 90 becomes half of pi.
    if (steps.rotate)
        text += lineOf(QStringLiteral("%1.Rotate((nfloat)(%2 * NMath.PI / 180));")
                           .arg(t, visitor.usageExpressionForRotationOfGraphic(graphic, code)),
                       code);
    if (steps.translate)
        text += lineOf(QStringLiteral("%1.Translate(%2, %3);")
                           .arg(t, visitor.usageExpressionForAnchorXOfGraphic(graphic, code),
                                visitor.usageExpressionForAnchorYOfGraphic(graphic, code)),
                       code);
    return text;
}

} // namespace

QString swiftBlendModeName(qint64 blendMode)
{
    // The exclusive-or mode is the one whose constant name does not lower-case
    // into the Swift member by its first letter.
    if (blendMode == 25)
        return QStringLiteral(".xor");
    // The name is cut from the Core Graphics constant: "kCGBlendModeColorDodge" loses its
    // 12-character prefix, "ColorDodge" gets a small first letter, and the leading dot makes it
    // ".colorDodge".
    QString name = DLCodeProcedural_RectangularGraphic::blendModeName(blendMode);
    const QLatin1String prefix("kCGBlendMode");
    // A name without the prefix is the marker for an unknown mode and must reach the output
    // unchanged, without a dot.
    if (!name.startsWith(prefix))
        return name;
    name.remove(0, prefix.size());
    // Guards the index below against a name that was nothing but the prefix.
    if (!name.isEmpty())
        name[0] = name[0].toLower();
    return QLatin1Char('.') + name;
}

QString swiftRectDeclaration(DLCodeProcedural_RectangularGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                             DLCodeProcedural& code)
{
    // Without a graphic there is no identifier to name the rectangle by, so nothing is declared.
    if (!graphic)
        return QString();
    auto& own = visitorOf<DLCodeProcedural_RectangularGraphic>(*graphic, code, visitor);
    // The keyword "let" goes in where other languages pass a type, which leaves the type to
    // Swift's inference.
    return code.declarationOfVariableWithIdentifier(graphic->identifier() + QStringLiteral("Rect"),
                                                    QStringLiteral("let"), own.frameRectOfGraphic(graphic, code));
}

QString csharpBlendModeName(qint64 blendMode)
{
    // C# members keep the capital after the prefix, so no mode needs a case of its own here,
    // unlike in Swift.
    QString name = DLCodeProcedural_RectangularGraphic::blendModeName(blendMode);
    const QLatin1String prefix("kCGBlendMode");
    if (!name.startsWith(prefix))
        return name;
    return QStringLiteral("CGBlendMode.") + name.mid(prefix.size());
}

QString contextBeginTransform(DLCodeProcedural_RectangularGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                              DLCodeProcedural& code, const TargetFlavor& flavor)
{
    // The save line is written even for a null graphic or one without steps, so the caller can
    // write the restore without checking.
    QString text = lineOf(code.saveGraphicsState(), code);
    if (graphic) {
        // The steps are written as translate, rotate, scale. A context call acts on coordinates
        // before the earlier ones do, so drawing is scaled and rotated about the anchor and moved
        // there last.
        const Steps steps = DLCodeProcedural_RectangularGraphic::transformStepsOfGraphic(*graphic);
        if (steps.translate) {
            // The context is requested inside the step, so a graphic without any step does not ask
            // for it through this function's own calls.
            code.requestCGContext();
            const QString x = visitor.usageExpressionForAnchorXOfGraphic(graphic, code);
            const QString y = visitor.usageExpressionForAnchorYOfGraphic(graphic, code);
            // C# can take the generator's common call; Swift's labelled arguments are spelled out
            // here.
            text += lineOf(flavor.csharp ? code.translateContextByX(x, y)
                                         : QStringLiteral("context.translateBy(x: %1, y: %2)").arg(x, y),
                           code);
        }
        if (steps.rotate) {
            code.requestCGContext();
            const QString angle = visitor.usageExpressionForRotationOfGraphic(graphic, code);
            // Both languages expect radians, so the degrees are converted in the generated line
            // rather than here, which also works when the angle is a variable's name.
            text += lineOf(flavor.csharp ? QStringLiteral("context.RotateCTM(%1 * NMath.PI / %2);").arg(angle, code.prettyFloat2(180))
                                         : QStringLiteral("context.rotate(by: %1 * CGFloat.pi/180)").arg(angle),
                           code);
        }
        if (steps.scale) {
            code.requestCGContext();
            const QString x = visitor.usageExpressionForScaleXOfGraphic(graphic, code);
            const QString y = visitor.usageExpressionForScaleYOfGraphic(graphic, code);
            text += lineOf(flavor.csharp ? code.scaleContextByX(x, y)
                                         : QStringLiteral("context.scaleBy(x: %1, y: %2)").arg(x, y),
                           code);
        }
    }
    return text + QLatin1Char('\n');
}

QString affineTransformDeclaration(DLCodeProcedural_RectangularGraphic& visitor,
                                   const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code,
                                   const TargetFlavor& flavor)
{
    if (!graphic)
        return QString();
    // Code that transforms a path has to refer to this same name, so the suffix must stay in step
    // with it.
    const QString t = graphic->identifier() + QStringLiteral("Transformation");
    QString type;
    QString value;
    // C# has to be tested first: its flavour also has iOS set, and would otherwise fall through to
    // the Objective-C declaration.
    if (flavor.csharp) {
        type = QStringLiteral("var");
        value = QStringLiteral("CGAffineTransform.MakeIdentity()");
    } else if (flavor.swift) {
        // It must be "var" and not "let", because the steps below reassign or mutate the
        // transform.
        type = QStringLiteral("var");
        value = flavor.iOS ? QStringLiteral("CGAffineTransform.identity") : QStringLiteral("AffineTransform()");
    } else if (flavor.iOS) {
        type = QStringLiteral("CGAffineTransform");
        value = QStringLiteral("CGAffineTransformIdentity");
    } else {
        type = code.pointerTypeFromType(QStringLiteral("NSAffineTransform"));
        value = QStringLiteral("[NSAffineTransform transform]");
    }
    // The declaration is written even when no step applies; the name then stands for the identity
    // transform.
    QString text = lineOf(code.declarationOfVariableWithIdentifier(t, type, value), code);

    const Steps steps = DLCodeProcedural_RectangularGraphic::transformStepsOfGraphic(*graphic);
    if (flavor.csharp)
        return text + csharpTransformSteps(visitor, graphic, t, steps, code);
    // As with the context, the step added last acts first on a point, so the order translate,
    // rotate, scale must be kept.
    if (steps.translate) {
        const QString x = visitor.usageExpressionForAnchorXOfGraphic(graphic, code);
        const QString y = visitor.usageExpressionForAnchorYOfGraphic(graphic, code);
        // The iOS functions return a new transform, so their result is assigned back to the
        // variable. The macOS forms change the transform in place.
        if (flavor.swift && flavor.iOS)
            text += lineOf(QStringLiteral("%1 = %1.translatedBy(x: %2, y: %3)").arg(t, x, y), code);
        else if (flavor.swift)
            text += lineOf(QStringLiteral("%1.translate(x: %2, y: %3)").arg(t, x, y), code);
        else if (flavor.iOS)
            text += lineOf(QStringLiteral("%1 = CGAffineTransformTranslate(%1, %2, %3);").arg(t, x, y), code);
        else
            text += lineOf(QStringLiteral("[%1 translateXBy: %2 yBy: %3];").arg(t, x, y), code);
    }
    // The macOS methods take degrees directly; the iOS ones take radians and get the conversion
    // written in.
    if (steps.rotate) {
        const QString angle = visitor.usageExpressionForRotationOfGraphic(graphic, code);
        if (flavor.swift && flavor.iOS)
            text += lineOf(QStringLiteral("%1 = %1.rotated(by: %2 * CGFloat.pi/180)").arg(t, angle), code);
        else if (flavor.swift)
            text += lineOf(QStringLiteral("%1.rotate(byDegrees: %2)").arg(t, angle), code);
        else if (flavor.iOS)
            text += lineOf(QStringLiteral("%1 = CGAffineTransformRotate(%1, %2 * M_PI/180);").arg(t, angle), code);
        else
            text += lineOf(QStringLiteral("[%1 rotateByDegrees: %2];").arg(t, angle), code);
    }
    if (steps.scale) {
        const QString x = visitor.usageExpressionForScaleXOfGraphic(graphic, code);
        const QString y = visitor.usageExpressionForScaleYOfGraphic(graphic, code);
        if (flavor.swift && flavor.iOS)
            text += lineOf(QStringLiteral("%1 = %1.scaledBy(x: %2, y: %3)").arg(t, x, y), code);
        else if (flavor.swift)
            text += lineOf(QStringLiteral("%1.scale(x: %2, y: %3)").arg(t, x, y), code);
        else if (flavor.iOS)
            text += lineOf(QStringLiteral("%1 = CGAffineTransformScale(%1, %2, %3);").arg(t, x, y), code);
        else
            text += lineOf(QStringLiteral("[%1 scaleXBy: %2 yBy: %3];").arg(t, x, y), code);
    }
    return text;
}

QString setAlphaStatement(const QString& alpha, const TargetFlavor& flavor)
{
    // C# is tested before the rest because it is neither Swift nor plain C: the last form serves
    // both Objective-C platforms. The caller must already have asked for the context.
    if (flavor.csharp)
        return QStringLiteral("context.SetAlpha(%1);").arg(alpha);
    return flavor.swift ? QStringLiteral("context.setAlpha(%1)").arg(alpha)
                        : QStringLiteral("CGContextSetAlpha(context, %1);").arg(alpha);
}

QString setBlendModeStatement(const QString& mode, const TargetFlavor& flavor)
{
    if (flavor.csharp)
        return QStringLiteral("context.SetBlendMode(%1);").arg(mode);
    return flavor.swift ? QStringLiteral("context.setBlendMode(%1)").arg(mode)
                        : QStringLiteral("CGContextSetBlendMode(context, %1);").arg(mode);
}

QString beginTransparencyLayerStatement(const TargetFlavor& flavor)
{
    if (flavor.csharp)
        return QStringLiteral("context.BeginTransparencyLayer();");
    return flavor.swift ? QStringLiteral("context.beginTransparencyLayer(auxiliaryInfo: nil)")
                        : QStringLiteral("CGContextBeginTransparencyLayer(context, NULL);");
}

QString endTransparencyLayerStatement(const TargetFlavor& flavor)
{
    if (flavor.csharp)
        return QStringLiteral("context.EndTransparencyLayer();");
    return flavor.swift ? QStringLiteral("context.endTransparencyLayer()")
                        : QStringLiteral("CGContextEndTransparencyLayer(context);");
}

QString beginTransparencyLayer(DLCodeProcedural_RectangularGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                               DLCodeProcedural& code, const TargetFlavor& flavor)
{
    // The save comes before alpha and blend mode so that the restore in endTransparencyLayer
    // undoes both.
    QString text = lineOf(code.saveGraphicsState(), code);
    // macOS Objective-C saves the state without the context but writes
    // context calls below; macOS Swift asks per statement; on iOS the save
    // line has asked already.
    if (!flavor.swift && !flavor.iOS)
        code.requestCGContext();
    // On macOS Swift the context is asked for only once a line really uses it, so a graphic
    // without isolation gets just the save line.
    const auto statement = [&](const QString& line) {
        if (flavor.swift && !flavor.iOS)
            code.requestCGContext();
        text += lineOf(line, code);
    };
    // A null graphic, or one without a frame rectangle, passes through with the save line and the
    // empty line.
    if (const auto* r = dynamic_cast<const DLRectangularGraphic*>(graphic.get())) {
        const DLIsolation isolation = DLIsolationOf(*r);
        // Alpha and blend mode must be set before the layer opens. Core Graphics resets them
        // inside a layer and applies the outer values once, when the finished layer is composited,
        // so overlapping parts do not show through each other.
        if (isolation.alpha) {
            const QString alpha = visitor.usageExpressionForAlphaOfGraphic(graphic, code);
            statement(setAlphaStatement(alpha, flavor));
        }
        if (isolation.blendMode) {
            const QString mode = visitor.usageExpressionForBlendModeOfGraphic(graphic, code);
            statement(setBlendModeStatement(mode, flavor));
        }
        if (isolation.layer)
            statement(beginTransparencyLayerStatement(flavor));
    }
    return text + QLatin1Char('\n');
}

QString endTransparencyLayer(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code,
                             const TargetFlavor& flavor)
{
    // Mirrors the empty line at the end of the begin text, so the drawing between them stands
    // apart.
    QString text(QLatin1Char('\n'));
    const auto* r = dynamic_cast<const DLRectangularGraphic*>(graphic.get());
    // The same test as at the beginning keeps the layer calls paired; without a layer only the
    // restore is written.
    if (r && DLIsolationOf(*r).layer) {
        if (flavor.swift && !flavor.iOS)
            code.requestCGContext();
        text += lineOf(endTransparencyLayerStatement(flavor), code);
    }
    // The layer was opened after the save, so it has to close before the restore.
    return text + lineOf(code.restoreGraphicsState(), code);
}

} // namespace codegen
