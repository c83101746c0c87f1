/*
 * Builds the statements that paint a path's gradient or image fill, in Objective-C, Swift or C# as
 * the flavour asks. Each entry point casts the graphic to a path graphic, gives empty text if that
 * fails, and then joins the expressions for path, fill and geometry into lines. Where the
 * functions work out geometry themselves, they write plain numbers if it is fixed and expressions
 * evaluated at run time if it is not. The context, rectangles and offsets that the text names are
 * requested from the code object on the way. The path variable is only named here, so it has to be
 * declared before the text runs.
 */
#include "codegen/targets/DLCodeTargetFills.h"

#include "codegen/DLCodeProcedural.h"
#include "codegen/targets/DLCodeTargetPathGraphic.h"
#include "codegen/targets/DLCodeTargetShadow.h"
#include "foundation/BezierPathAdditions.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLVariable.h"
#include "codegen/targets/DLCodeTargetLines.h"

#include <QStringBuilder>

#include <cmath>

namespace codegen {

namespace {

using codegen::targetlines::lineOf;

const DLVariable* fillVariable(const DLGraphic& graphic, DLCodeProcedural& code)
{
    return DLCodeProcedural_Graphic::itemVariableForProperty(graphic, QStringLiteral("fill"), code);
}

// A shadow object that reports itself null counts as no shadow. The macOS gradient frame and the
// image fill both choose their bracketing by this answer.
bool hasOuterShadow(const DLPathGraphic& p)
{
    return p.fillOuterShadow() && !p.fillOuterShadow()->isNull();
}

// A graphic identified as star is drawn through starPath, so the declaration of the path has to
// follow the same naming.
QString pathOf(const DLGraphic& graphic)
{
    return graphic.identifier() + QStringLiteral("Path");
}

// addClip narrows the clip already in force, and only restoring a saved state widens it again.
// That is why the callers put this line inside a saved state.
QString addClipLine(const QString& path, const TargetFlavor& flavor)
{
    if (flavor.csharp)
        return QStringLiteral("%1.AddClip();").arg(path);
    return flavor.swift ? QStringLiteral("%1.addClip()").arg(path) : QStringLiteral("[%1 addClip];").arg(path);
}

QString fillGradientExpression(const DLPathGraphic& p, DLCodeProcedural& code)
{
    // A fill that is not a gradient casts to null. The general procedural visitor then answers for
    // it, so the reference below is bound in either case.
    const auto gradient = std::dynamic_pointer_cast<DLGradient>(p.fill());
    auto& visitor = gradient ? visitorOf<DLCodeProcedural_Gradient>(*gradient, code)
                             : proceduralVisitor<DLCodeProcedural_Gradient>();
    return visitor.usageExpressionOfGradient(gradient, fillVariable(p, code), code);
}

// The options of a C# gradient that paints beyond both ends.
const QLatin1String kCSharpGradientExtends(
    "    CGGradientDrawingOptions.DrawsBeforeStartLocation | CGGradientDrawingOptions.DrawsAfterEndLocation);");

QString fillImageExpression(const DLPathGraphic& p, DLCodeProcedural& code)
{
    // Works like the gradient expression: a fill that is not an image gives a null pointer and
    // goes to the general visitor.
    const auto image = std::dynamic_pointer_cast<DLImage>(p.fill());
    auto& visitor = image ? visitorOf<DLCodeProcedural_Image>(*image, code) : proceduralVisitor<DLCodeProcedural_Image>();
    return visitor.usageExpressionOfImage(image, fillVariable(p, code), code);
}

// The macOS gradients keep their clip in a state of their own, unless the
// outer fill shadow's prefix and suffix already frame the whole fill.
QString macOSGradientFrame(const DLPathGraphic& p, const QStringList& drawing, DLCodeProcedural& code,
                           const TargetFlavor& flavor)
{
    // Without a shadow the text is save, clip, drawing, restore; with one it is clip and drawing
    // alone. The same flag guards both ends, so save and restore stay paired.
    const bool ownState = !hasOuterShadow(p);
    QString text;
    if (ownState)
        text += lineOf(code.saveGraphicsState(), code);
    text += lineOf(addClipLine(pathOf(p), flavor), code);
    for (const QString& line : drawing)
        text += lineOf(line, code);
    if (ownState)
        text += lineOf(code.restoreGraphicsState(), code);
    return text;
}

bool nearly(double a, double b)
{
    // Absorbs rounding in angles: 89.9995 counts as 90, 89.99 does not.
    return std::abs(a - b) < 0.001;
}

// "E + c" or "E - |c|" as the pattern offsets are written.
QString plusOffset(const QString& expression, double offset, const DLCodeProcedural& code)
{
    return code.expressionPlusConstant(expression, offset);
}

} // namespace

QString twoPointGradientDrawing(const QString& start, const QString& end, const QString& gradient,
                                const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code,
                                const TargetFlavor& flavor)
{
    // Start and end arrive as finished expressions and are only placed into the statement, so
    // nothing here checks or converts them.
    const auto* p = dynamic_cast<const DLPathGraphic*>(graphic.get());
    if (!p)
        return QString();
    if (!flavor.iOS) {
        // One statement is split over several entries, each of which becomes a line. The arg call
        // with several strings fills all places in one pass, so a percent sign and digit inside an
        // expression are not mistaken for a place.
        if (flavor.swift)
            return macOSGradientFrame(*p,
                                      {QStringLiteral("%1.draw(from: %2,").arg(gradient, start),
                                       QStringLiteral("    to: %1,").arg(end),
                                       QStringLiteral("    options: [.drawsBeforeStartingLocation, .drawsAfterEndingLocation])")},
                                      code, flavor);
        return macOSGradientFrame(
            *p,
            {QStringLiteral("[%1 drawFromPoint: %2").arg(gradient, start), QStringLiteral("    toPoint: %1").arg(end),
             QStringLiteral("    options: NSGradientDrawsBeforeStartingLocation | NSGradientDrawsAfterEndingLocation];")},
            code, flavor);
    }
    // No clip is written for iOS. The options paint beyond both ends and so fill the whole clip
    // region, which means the caller must already have clipped to the path.
    code.requestCGContext();
    if (flavor.csharp)
        return lineOf(QStringLiteral("context.DrawLinearGradient(%1,").arg(gradient), code)
            + lineOf(QStringLiteral("    %1,").arg(start), code) + lineOf(QStringLiteral("    %1,").arg(end), code)
            + lineOf(kCSharpGradientExtends, code);
    if (flavor.swift)
        return lineOf(QStringLiteral("context.drawLinearGradient(%1,").arg(gradient), code)
            + lineOf(QStringLiteral("    start: %1,").arg(start), code) + lineOf(QStringLiteral("    end: %1,").arg(end), code)
            + lineOf(QStringLiteral("    options: [.drawsBeforeStartLocation, .drawsAfterEndLocation])"), code);
    return lineOf(QStringLiteral("CGContextDrawLinearGradient(context, %1,").arg(gradient), code)
        + lineOf(QStringLiteral("    %1,").arg(start), code) + lineOf(QStringLiteral("    %1,").arg(end), code)
        + lineOf(QStringLiteral("    kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation);"), code);
}

QString radialGradientDrawing(const QString& start, const QString& startRadius, const QString& end,
                              const QString& endRadius, const QString& gradient,
                              const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code,
                              const TargetFlavor& flavor)
{
    const auto* p = dynamic_cast<const DLPathGraphic*>(graphic.get());
    if (!p)
        return QString();
    // macOS draws through the gradient object and gets its clip from the frame helper. The other
    // targets draw through the context and, as with two points, depend on a clip that is already
    // in force.
    if (!flavor.iOS) {
        if (flavor.swift)
            return macOSGradientFrame(
                *p,
                {QStringLiteral("%1.draw(fromCenter: %2, radius: %3,").arg(gradient, start, startRadius),
                 QStringLiteral("    toCenter: %1, radius: %2,").arg(end, endRadius),
                 QStringLiteral("    options: [.drawsBeforeStartingLocation, .drawsAfterEndingLocation])")},
                code, flavor);
        return macOSGradientFrame(
            *p,
            {QStringLiteral("[%1 drawFromCenter: %2 radius: %3").arg(gradient, start, startRadius),
             QStringLiteral("    toCenter: %1 radius: %2").arg(end, endRadius),
             QStringLiteral("    options: NSGradientDrawsBeforeStartingLocation | NSGradientDrawsAfterEndingLocation];")},
            code, flavor);
    }
    code.requestCGContext();
    // Each centre travels with its own radius on one line, start before end, because the C and C#
    // functions tell the arguments apart by position alone.
    if (flavor.csharp)
        return lineOf(QStringLiteral("context.DrawRadialGradient(%1,").arg(gradient), code)
            + lineOf(QStringLiteral("    %1, %2,").arg(start, startRadius), code)
            + lineOf(QStringLiteral("    %1, %2,").arg(end, endRadius), code) + lineOf(kCSharpGradientExtends, code);
    if (flavor.swift)
        return lineOf(QStringLiteral("context.drawRadialGradient(%1,").arg(gradient), code)
            + lineOf(QStringLiteral("    startCenter: %1, startRadius: %2,").arg(start, startRadius), code)
            + lineOf(QStringLiteral("    endCenter: %1, endRadius: %2,").arg(end, endRadius), code)
            + lineOf(QStringLiteral("    options: [.drawsBeforeStartLocation, .drawsAfterEndLocation])"), code);
    return lineOf(QStringLiteral("CGContextDrawRadialGradient(context, %1,").arg(gradient), code)
        + lineOf(QStringLiteral("    %1, %2,").arg(start, startRadius), code)
        + lineOf(QStringLiteral("    %1, %2,").arg(end, endRadius), code)
        + lineOf(QStringLiteral("    kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation);"), code);
}

QString angleGradientDrawing(DLCodeProcedural_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                             DLCodeProcedural& code, const TargetFlavor& flavor)
{
    const auto* p = dynamic_cast<const DLPathGraphic*>(graphic.get());
    if (!p)
        return QString();
    const QString g = fillGradientExpression(*p, code);
    const QString path = pathOf(*p);
    // This adjusted angle serves the written text and the choice of case below. The branch with
    // fixed points uses the model's own angle instead, because it converts the finished points;
    // converting both would flip twice.
    const double a = DLCode::flipAwareSmallAngle(p->fillGradientAngle(), code.isFlipped());
    // Joined, not filled in with arg(): a line for every gradient drawn.
    if (!flavor.iOS) {
        // With path starPath and angle 45, Objective-C gets [gradient drawInBezierPath: starPath
        // angle: 45]; and Swift gets gradient.draw(in: starPath, angle: 45). The AppKit method
        // clips to the path itself, so no clip or saved state is written.
        const QString angle = code.prettyFloat2(a);
        return lineOf(flavor.swift ? QString(g % QLatin1String(".draw(in: ") % path % QLatin1String(", angle: ") % angle
                                             % QLatin1Char(')'))
                                   : QString(QLatin1Char('[') % g % QLatin1String(" drawInBezierPath: ") % path
                                             % QLatin1String(" angle: ") % angle % QLatin1String("];")),
                      code);
    }

    // Core Graphics takes points, not an angle.
    code.requestCGContext();
    // Any of these bindings can alter the outline at run time, so points worked out now would no
    // longer fit it.
    const bool shapeBound = DLCodeProcedural_Graphic::isPropertyBound(*p, QStringLiteral("startAngle"))
        || DLCodeProcedural_Graphic::isPropertyBound(*p, QStringLiteral("endAngle"))
        || DLCodeProcedural_Graphic::isPropertyBound(*p, QStringLiteral("cornerRadius"));
    // With a fixed shape the two points are found now, from the outline and the model's angle, and
    // written as numbers. The drawn code then needs no bounds, rectangle or transformation.
    if (!DLCodeProcedural_PathGraphic::hasDynamicFillGeometry(*p, false, code) && !shapeBound) {
        const auto outline = p->drawingPathInOutermostUntransformedGraphicSpace();
        platform::Point left;
        platform::Point right;
        if (outline)
            foundation::getLeftMostPoint(*outline, p->fillGradientAngle(), &left, &right);
        const auto written = [&](platform::Point point) {
            // The conversion to the origin in use comes before formatting, while the point is
            // still a pair of numbers.
            point = DLCode::originAwarePointForPoint(point, code.isFlipped());
            return code.pointFromExpressionX(code.prettyFloat2(point.x), code.prettyFloat2(point.y));
        };
        const QString start = written(left);
        const QString end = written(right);
        QString drawing;
        if (flavor.csharp)
            drawing = QLatin1String("context.DrawLinearGradient(") % g % QLatin1String(", ") % start
                % QLatin1String(", ") % end % QLatin1String(", 0);");
        else if (flavor.swift)
            drawing = QLatin1String("context.drawLinearGradient(") % g % QLatin1String(", start: ") % start
                % QLatin1String(", end: ") % end % QLatin1String(", options: [])");
        else
            drawing = QLatin1String("CGContextDrawLinearGradient(context, ") % g % QLatin1String(", ") % start
                % QLatin1String(", ") % end % QLatin1String(", kNilOptions);");
        return lineOf(drawing, code);
    }

    QString text;
    QString start;
    QString end;
    const QString identifier = p->identifier();
    // Along an axis the points are side midpoints of an upright rectangle, which spares the drawn
    // code a turned copy of the path. Both 180 and -180 are listed because either may come out of
    // the angle adjustment.
    const bool axisAligned = nearly(a, 0) || nearly(a, 90) || nearly(a, -90) || nearly(a, 180) || nearly(a, -180);
    // Swift and C# infer the type from the value, while Objective-C has to name it.
    const QString letOrRect = flavor.swift ? QStringLiteral("let") : flavor.csharp ? QStringLiteral("var") : code.rectType();
    if (axisAligned) {
        QString f;
        // The rectangle has two sources. Based on path bounds, a new variable such as starBounds
        // is declared from starPath; otherwise the graphic's own rectangle is named, and the
        // request is what gets it declared.
        if (p->isGradientBasedOnPathBounds()) {
            f = identifier + QStringLiteral("Bounds");
            text += lineOf(code.declarationOfVariableWithIdentifier(f, letOrRect, code.boundsFromExpression(path)), code);
        } else {
            code.requestRectForGraphic(graphic);
            f = visitor.usageExpressionForFrameRectOfGraphic(graphic, code);
        }
        const QString minX = code.minXFromExpression(f);
        const QString maxX = code.maxXFromExpression(f);
        const QString midX = code.midXFromExpression(f);
        const QString minY = code.minYFromExpression(f);
        const QString maxY = code.maxYFromExpression(f);
        const QString midY = code.midYFromExpression(f);
        // For a rectangle at 0, 0 that is 100 wide and 40 high, angle 0 runs from (0, 20) to (100,
        // 20) and 90 from (50, 0) to (50, 40). Angle -90 is the reverse of 90, and the last
        // branch, for 180 and -180, is the reverse of 0.
        if (nearly(a, 0)) {
            start = code.pointFromExpressionX(minX, midY);
            end = code.pointFromExpressionX(maxX, midY);
        } else if (nearly(a, 90)) {
            start = code.pointFromExpressionX(midX, minY);
            end = code.pointFromExpressionX(midX, maxY);
        } else if (nearly(a, -90)) {
            start = code.pointFromExpressionX(midX, maxY);
            end = code.pointFromExpressionX(midX, minY);
        } else {
            start = code.pointFromExpressionX(maxX, midY);
            end = code.pointFromExpressionX(minX, midY);
        }
    } else {
        // The outline turned so that the gradient runs along x; its bounds'
        // side midpoints turned back are the points.
        const QString rotated = identifier + QStringLiteral("RotatedPath");
        // For star the three variables are starRotatedPath, starTransform and starBounds. The
        // axis-aligned branch may also declare starBounds, but only one of the branches is taken
        // for a graphic.
        const QString transform = identifier + QStringLiteral("Transform");
        const QString bounds = identifier + QStringLiteral("Bounds");
        const QString angle = code.prettyFloat2(a);
        // The same six statements in each language.
        const auto spelt = [&](const char* csharp, const char* swift, const char* objectiveC) {
            return QString::fromLatin1(flavor.csharp ? csharp : flavor.swift ? swift : objectiveC);
        };
        // Objective-C takes the other arm wherever its spelling is left empty below, so the empty
        // strings never reach the text. The path is copied or appended to a new one because
        // turning the original would also turn what is drawn with it later.
        const bool objectiveC = !flavor.csharp && !flavor.swift;
        // Objective-C copies the path; the others append it to a new one.
        text += lineOf(code.declarationOfVariableWithIdentifier(
                           rotated,
                           objectiveC ? code.pointerTypeFromType(QStringLiteral("UIBezierPath")) : spelt("var", "let", ""),
                           objectiveC ? QStringLiteral("[%1 copy]").arg(path) : spelt("new UIBezierPath()", "UIBezierPath()", "")),
                       code);
        if (!objectiveC)
            text += lineOf(spelt("%1.AppendPath(%2);", "%1.append(%2)", "").arg(rotated, path), code);
        // The turn is by the negative angle, in radians: 45 is written as 45 * -CGFloat.pi/180,
        // about -0.785. Swift needs var here, not let, because the same variable is inverted
        // further down.
        text += lineOf(code.declarationOfVariableWithIdentifier(
                           transform, spelt("var", "var", "CGAffineTransform"),
                           spelt("CGAffineTransform.MakeRotation((nfloat)(%1*(-NMath.PI/180)))",
                                 "CGAffineTransform(rotationAngle: %1 * -CGFloat.pi/180)",
                                 "CGAffineTransformMakeRotation(%1*(-M_PI/180))")
                               .arg(angle)),
                       code);
        text += lineOf(spelt("%1.ApplyTransform(%2);", "%1.apply(%2)", "[%1 applyTransform: %2];").arg(rotated, transform),
                       code);
        // The bounds have to be taken after the copy is turned, since they are measured along the
        // gradient's direction.
        text += lineOf(code.declarationOfVariableWithIdentifier(bounds, spelt("var", "let", "CGRect"),
                                                                code.boundsFromExpression(rotated)),
                       code);
        // The inverse overwrites the transformation, so this line must follow the one that turns
        // the path and precede the points that use it.
        text += lineOf(spelt("%1 = CGAffineTransform.CGAffineTransformInvert(%1);", "%1 = %1.inverted()",
                             "%1 = CGAffineTransformInvert(%1);")
                           .arg(transform),
                       code);
        const auto turnedBack = [&](const QString& point) {
            if (flavor.csharp)
                return QStringLiteral("%1.TransformPoint(%2)").arg(transform, point);
            return flavor.swift ? QStringLiteral("%1.applying(%2)").arg(point, transform)
                                : QStringLiteral("CGPointApplyAffineTransform(%1, %2)").arg(point, transform);
        };
        // Take a square from (0, 0) to (100, 100) and angle 45. Turned by -45 its bounds run from
        // x 0 to 141.4 and from y -70.7 to 70.7, so the side midpoints are (0, 0) and (141.4, 0).
        // Turned back they become (0, 0) and (100, 100), the square's diagonal. The bounds enclose
        // the whole turned outline, so the gradient covers it without painting beyond its ends.
        start = turnedBack(code.pointFromExpressionX(code.minXFromExpression(bounds), code.midYFromExpression(bounds)));
        end = turnedBack(code.pointFromExpressionX(code.maxXFromExpression(bounds), code.midYFromExpression(bounds)));
    }
    // The drawing comes after the declarations gathered in text, because start and end name those
    // variables.
    if (flavor.csharp) {
        text += lineOf(QStringLiteral("context.DrawLinearGradient(%1,").arg(g), code);
        text += lineOf(QStringLiteral("    %1,").arg(start), code);
        text += lineOf(QStringLiteral("    %1,").arg(end), code);
        text += lineOf(QStringLiteral("    0);"), code);
    } else if (flavor.swift) {
        text += lineOf(QStringLiteral("context.drawLinearGradient(%1,").arg(g), code);
        text += lineOf(QStringLiteral("    start: %1,").arg(start), code);
        text += lineOf(QStringLiteral("    end: %1,").arg(end), code);
        text += lineOf(QStringLiteral("    options: [])"), code);
    } else {
        text += lineOf(QStringLiteral("CGContextDrawLinearGradient(context, %1,").arg(g), code);
        text += lineOf(QStringLiteral("    %1,").arg(start), code);
        text += lineOf(QStringLiteral("    %1,").arg(end), code);
        text += lineOf(QStringLiteral("    kNilOptions);"), code);
        // The copy was made with copy: manual counting gives it back.
        if (!axisAligned && releasesManually(code))
            text += lineOf(QStringLiteral("[%1 release];").arg(identifier + QStringLiteral("RotatedPath")), code);
    }
    return text;
}

QString imageFillFixedToShape(DLCodeProcedural_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                              DLCodeProcedural& code, const TargetFlavor& flavor)
{
    auto* p = dynamic_cast<DLPathGraphic*>(graphic.get());
    if (!p)
        return QString();
    // The same image expression gives the tile its size and the drawing statement its image.
    const QString m = fillImageExpression(*p, code);
    const double ox = p->displayFillPatternOffsetX();
    const double oy = p->displayFillPatternOffsetY();
    QString x;
    QString y;
    // The tile's origin is the shape's corner plus the pattern offset, which keeps the pattern
    // attached to the shape when it moves. If the geometry can change, the corner is read from the
    // rectangle at run time.
    if (DLCodeProcedural_PathGraphic::hasDynamicFillGeometry(*p, false, code)) {
        code.requestRectForGraphic(graphic);
        const QString f = visitor.usageExpressionForFrameRectOfGraphic(graphic, code);
        x = plusOffset(code.minXFromExpression(f), ox, code);
        if (code.isFlipped())
            // The minus reaches the first term only: -minY - oy.
            y = QLatin1Char('-') + code.expressionMinusConstant(code.minYFromExpression(f), oy);
        else
            y = plusOffset(code.minYFromExpression(f), oy, code);
    } else {
        const platform::Rect rect = p->originAwareRectInOutermostUntransformedShapeSpace();
        // Adding 0.5 and taking the floor rounds to whole units: a corner at 10.3 with offset 2.4
        // gives 13. The sign is applied after rounding, so a y of 2.5 becomes 3 unflipped and -3
        // flipped, exact mirror images.
        const double sign = code.isFlipped() ? -1 : 1;
        x = code.prettyFloat2(std::floor(ox + rect.origin.x + 0.5));
        y = code.prettyFloat2(sign * std::floor(oy + rect.origin.y + 0.5));
    }
    // C# reads the image's width and height through calls of their own, the other languages
    // through its size member.
    const QString tile = flavor.csharp
        ? code.rectFromExpressionsX(x, y, code.codeForWidthOfImage(m), code.codeForHeightOfImage(m))
        : code.rectFromExpressionsX(x, y, code.widthFromExpression(m + QStringLiteral(".size")),
                                    code.heightFromExpression(m + QStringLiteral(".size")));

    // The layer gathers the tiles so that the shadow is cast once by the whole fill. It is begun
    // before the clip is added; the clip then ends with the layer and does not cut off the shadow
    // outside the path.
    const bool macOSLayer = !flavor.iOS && hasOuterShadow(*p);
    // This state holds both the clip and the scaling, so neither reaches what is drawn after the
    // fill.
    QString text = lineOf(code.saveGraphicsState(), code);
    code.requestCGContext();
    if (macOSLayer)
        text += lineOf(beginTransparencyLayerStatement(flavor), code);
    text += lineOf(addClipLine(pathOf(*p), flavor), code);
    // Core Graphics draws images upside down in a flipped context, and mirroring y sets them
    // upright. The clip must already be in place, because the path is given in unmirrored
    // coordinates; the tile's y was negated to suit the mirrored ones.
    if (code.isFlipped()) {
        if (flavor.csharp)
            text += lineOf(code.scaleContextByX(code.prettyFloat2(1), code.prettyFloat2(-1)), code);
        else
            text += lineOf(flavor.swift ? QStringLiteral("context.scaleBy(x: 1, y: -1)")
                                        : QStringLiteral("CGContextScaleCTM(context, 1, -1);"),
                           code);
    }
    if (flavor.csharp) {
        text += lineOf(QStringLiteral("context.DrawTiledImage(%1, %2.CGImage);").arg(tile, m), code);
    } else if (!flavor.swift && !flavor.iOS) {
        text += lineOf(QStringLiteral("CGContextDrawTiledImage(context,"), code);
        text += lineOf(QStringLiteral("    %1,").arg(tile), code);
        text += lineOf(QStringLiteral("    [%1 CGImageForProposedRect: NULL context: NSGraphicsContext.currentContext hints: nil]);")
                           .arg(m),
                       code);
    } else if (!flavor.swift) {
        text += lineOf(QStringLiteral("CGContextDrawTiledImage(context, %1, %2.CGImage);").arg(tile, m), code);
    } else if (!flavor.iOS) {
        text += lineOf(QStringLiteral("context.draw("), code);
        // Below 40 the current context is spelt as a call, current(), and from 40 on as a
        // property, current.
        text += lineOf(QStringLiteral("    %1.cgImage(forProposedRect: nil, context: NSGraphicsContext.%2!, hints: nil)!,")
                           .arg(m, swiftVersionOfCode(code) < 40 ? QStringLiteral("current()") : QStringLiteral("current")),
                       code);
        text += lineOf(QStringLiteral("    in: %1,").arg(tile), code);
        text += lineOf(QStringLiteral("    byTiling: true)"), code);
    } else {
        text += lineOf(QStringLiteral("context.draw(%1.cgImage!, in: %2, byTiling: true)").arg(m, tile), code);
    }
    // The layer was begun inside the saved state, so it has to end before that state is restored.
    if (macOSLayer)
        text += lineOf(endTransparencyLayerStatement(flavor), code);
    text += lineOf(code.restoreGraphicsState(), code);
    return text;
}

QString imageFillFixedToBackground(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code,
                                   const TargetFlavor& flavor)
{
    auto* p = dynamic_cast<DLPathGraphic*>(graphic.get());
    if (!p)
        return QString();
    // Any fill other than an image gives empty text here, before anything is requested from the
    // code object.
    const auto image = std::dynamic_pointer_cast<DLImage>(p->fill());
    if (!image)
        return QString();
    // The image as its visitor names it: a shared image through the style
    // class, a fill bound to a variable through the variable. It declares
    // what it names.
    const QString n = fillImageExpression(*p, code);
    // Both offsets are rounded to whole units before any sign is applied, so 4.6 becomes 5 or -5.
    const double ax = std::floor(p->displayFillPatternOffsetX() + 0.5);
    double ay = std::floor(p->displayFillPatternOffsetY() + 0.5);
    code.requestCGContext();
    QString phase;
    // The two platforms negate y in opposite cases. An offset of 5 becomes -5 on macOS when
    // flipped and on iOS when not flipped, and stays 5 otherwise.
    if (!flavor.iOS) {
        if (code.isFlipped())
            ay = -ay;
        // The pattern phase does not follow the current transformation, so its translation is
        // added by hand. Offsets 12 and 5 in flipped code give affineTransform.tx + 12 and
        // affineTransform.ty - 5. The request is needed because the text names that variable.
        code.requestCGAffineTransform();
        phase = code.sizeFromExpressionX(plusOffset(QStringLiteral("affineTransform.tx"), ax, code),
                                         plusOffset(QStringLiteral("affineTransform.ty"), ay, code));
    } else {
        if (!code.isFlipped())
            ay = -ay;
        // Flipped iOS code writes the phase as plain numbers. Unflipped code adds the user space
        // offset at run time: offsets 3 and 5 give 3 + userSpaceOffset.x and -5 +
        // userSpaceOffset.y.
        if (code.isFlipped()) {
            phase = code.sizeFromExpressionX(code.prettyFloat2(ax), code.prettyFloat2(ay));
        } else {
            code.requestUserSpaceOffset();
            // The offset's members: C# capitalises them.
            const QString x = flavor.csharp ? QStringLiteral("X") : QStringLiteral("x");
            const QString y = flavor.csharp ? QStringLiteral("Y") : QStringLiteral("y");
            phase = code.sizeFromExpressionX(QStringLiteral("%1 + userSpaceOffset.%2").arg(code.prettyFloat2(ax), x),
                                             QStringLiteral("%1 + userSpaceOffset.%2").arg(code.prettyFloat2(ay), y));
        }
    }
    const QString colorClass = flavor.iOS ? QStringLiteral("UIColor") : QStringLiteral("NSColor");
    // The phase and the fill colour belong to the graphics state, and without this bracket later
    // fills would inherit them. The phase is set before the fill because the pattern is laid out
    // when the path is painted.
    QString text = lineOf(code.saveGraphicsState(), code);
    if (flavor.csharp) {
        text += lineOf(QStringLiteral("context.SetPatternPhase(%1);").arg(phase), code);
        text += lineOf(QStringLiteral("UIColor.FromPatternImage(%1).SetFill();").arg(n), code);
        text += lineOf(QStringLiteral("%1.Fill();").arg(pathOf(*p)), code);
    } else if (flavor.swift) {
        text += lineOf(QStringLiteral("context.setPatternPhase(%1)").arg(phase), code);
        text += lineOf(QStringLiteral("%1(patternImage: %2).setFill()").arg(colorClass, n), code);
        text += lineOf(QStringLiteral("%1.fill()").arg(pathOf(*p)), code);
    } else {
        text += lineOf(QStringLiteral("CGContextSetPatternPhase(context, %1);").arg(phase), code);
        text += lineOf(QStringLiteral("[[%1 colorWithPatternImage: %2] setFill];").arg(colorClass, n), code);
        text += lineOf(QStringLiteral("[%1 fill];").arg(pathOf(*p)), code);
    }
    text += lineOf(code.restoreGraphicsState(), code);
    return text;
}

} // namespace codegen
