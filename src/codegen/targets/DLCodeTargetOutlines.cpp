/*
 * Writes the statements that declare a shape's path variable, named after the graphic's identifier
 * with "Path" appended. Each outline function takes the shape's visitor for the expressions that
 * may depend on variables, the generator for declarations and coordinate accessors, and a flavor
 * that selects language and platform. One platform constructor is used where it can describe the
 * shape; otherwise the path starts empty or masked and is built up by further statements. The text
 * is returned in the order the generated code must run, with variables ahead of their uses.
 */
#include "codegen/targets/DLCodeTargetOutlines.h"

#include "codegen/DLCodeCasts.h"
#include "codegen/DLCodeProcedural.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "codegen/targets/DLCodeTargetLines.h"

#include <QStringBuilder>

namespace codegen {

namespace {

using codegen::targetlines::lineOf;

// Used both for the declared type and inside the constructor expressions, so the two cannot name
// different classes.
QString pathClass(const TargetFlavor& flavor)
{
    return flavor.iOS ? QStringLiteral("UIBezierPath") : QStringLiteral("NSBezierPath");
}

// The type the outline variable is declared with.
QString pathType(DLCodeProcedural& code, const TargetFlavor& flavor)
{
    return flavor.swift ? QStringLiteral("let") : code.pointerTypeFromType(pathClass(flavor));
}

// C# is tested first because its constructor call needs "new"; the Swift form is a bare call and
// the Objective-C form a message to the class.
QString emptyPath(const TargetFlavor& flavor)
{
    if (flavor.csharp)
        return QStringLiteral("new UIBezierPath()");
    return flavor.swift ? pathClass(flavor) + QStringLiteral("()") : QStringLiteral("[%1 bezierPath]").arg(pathClass(flavor));
}

QString rectType(const TargetFlavor& flavor)
{
    // Swift infers the type from the value, so the keyword stands where the other languages write
    // the struct name.
    if (flavor.swift)
        return QStringLiteral("let");
    return flavor.iOS ? QStringLiteral("CGRect") : QStringLiteral("NSRect");
}

// The corner mask of the rounded corners, in the order top left, top
// right, bottom left, bottom right. No corner at all (a bound radius) is
// the empty mask, which the platform takes.
QString cornerMask(const DLRoundedRectangle& r, const TargetFlavor& flavor)
{
    QStringList corners;
    // The flags and the three name tables below share one order, because the loop pairs them by
    // index alone.
    const bool flags[] = {r.isTopLeftCornerRounded(), r.isTopRightCornerRounded(), r.isBottomLeftCornerRounded(),
                          r.isBottomRightCornerRounded()};
    static const char* const objectiveC[] = {"UIRectCornerTopLeft", "UIRectCornerTopRight", "UIRectCornerBottomLeft",
                                             "UIRectCornerBottomRight"};
    static const char* const swift[] = {".topLeft", ".topRight", ".bottomLeft", ".bottomRight"};
    static const char* const csharp[] = {"UIRectCorner.TopLeft", "UIRectCorner.TopRight", "UIRectCorner.BottomLeft",
                                         "UIRectCorner.BottomRight"};
    for (int i = 0; i < 4; ++i)
        if (flags[i])
            corners << QLatin1String(flavor.swift ? swift[i] : flavor.csharp ? csharp[i] : objectiveC[i]);
    // Rounded top left and bottom right corners give "UIRectCornerTopLeft |
    // UIRectCornerBottomRight" in Objective-C.
    if (!flavor.swift)
        return corners.isEmpty() ? QStringLiteral("0") : corners.join(QStringLiteral(" | "));
    // A Swift option set takes one member bare and needs brackets for none or several: no corner
    // gives "[]", two give "[.topLeft, .bottomRight]".
    if (corners.size() == 1)
        return corners.front();
    return QStringLiteral("[%1]").arg(corners.join(QStringLiteral(", ")));
}

// The partly rounded rectangle of the macOS targets, corner by corner.
QString linesAndArcs(const DLRoundedRectangle& r, const QString& frame, const QString& radius, DLCodeProcedural& code,
                     const TargetFlavor& flavor)
{
    const QString identifier = r.identifier();
    const QString path = identifier + QStringLiteral("Path");
    const QString c = identifier + QStringLiteral("CornerRadius");
    const QString rect = identifier + QStringLiteral("Rect");
    const QString inner = identifier + QStringLiteral("InnerRect");
    // The radius gets a variable of its own because the inset and each arc below refer to it.
    QString text = lineOf(code.declarationOfVariableWithIdentifier(c, QStringLiteral("CGFloat"), radius), code);
    // The rectangle is declared here only when the generator has no request for it on record; a
    // second declaration of the same name would not compile. The lines below use the name in both
    // cases.
    if (!code.didGraphicRequestRect(r))
        text += lineOf(code.declarationOfVariableWithIdentifier(rect, rectType(flavor), frame), code);
    // The corners of the inner rectangle are the centres of the arcs. A rectangle at (0, 0) of 100
    // by 60 with radius 10 gives an inner one at (10, 10) of 80 by 40, so the first arc turns
    // about (10, 10).
    text += lineOf(code.declarationOfVariableWithIdentifier(
                       inner, rectType(flavor),
                       flavor.swift ? QStringLiteral("%1.insetBy(dx: %2, dy: %2)").arg(rect, c)
                                    : QStringLiteral("NSInsetRect(%1, %2, %2)").arg(rect, c)),
                   code);
    text += lineOf(code.declarationOfVariableWithIdentifier(path, pathType(code, flavor), emptyPath(flavor)), code);

    // The corners at (min x, min y), (max x, min y), (max x, max y), (min x,
    // max y); which model corner each is depends on the y axis.
    const bool flipped = code.isFlipped();
    // With a flipped y axis the smallest y is the top edge, so the first entry is the top left
    // corner; without it the smallest y is the bottom edge and the first entry is the bottom left
    // one.
    const bool rounded[] = {
        flipped ? r.isTopLeftCornerRounded() : r.isBottomLeftCornerRounded(),
        flipped ? r.isTopRightCornerRounded() : r.isBottomRightCornerRounded(),
        flipped ? r.isBottomRightCornerRounded() : r.isTopRightCornerRounded(),
        flipped ? r.isBottomLeftCornerRounded() : r.isTopLeftCornerRounded(),
    };
    // Start and end angle in degrees for each corner in the same order. With the inner corner (10,
    // 10) and radius 10, 180 to 270 runs from (0, 10) to (10, 0), and the next arc goes on from
    // the bottom of its own corner, so the outline is walked in one direction.
    static const char* const angles[][2] = {{"180", "270"}, {"270", "360"}, {"0", "90"}, {"90", "180"}};
    // Steps 0 to 3 visit (min, min), (max, min), (max, max) and (min, max). Rounded corners ask
    // for the corner of the inner rectangle, square ones for that of the full rectangle.
    const auto corner = [&](const QString& of, int step) {
        const bool maxX = step == 1 || step == 2;
        const bool maxY = step >= 2;
        return code.pointFromExpressionX(maxX ? code.maxXFromExpression(of) : code.minXFromExpression(of),
                                         maxY ? code.maxYFromExpression(of) : code.minYFromExpression(of));
    };
    for (int step = 0; step < 4; ++step) {
        // Appending an arc to a path that has a current point also draws a straight line to the
        // start of the arc, so the sides between corners need no statement of their own.
        if (rounded[step]) {
            const QString format =
                flavor.swift ? QStringLiteral("%1.appendArc(withCenter: %2, radius: %3, startAngle: %4, endAngle: %5)")
                             : QStringLiteral("[%1 appendBezierPathWithArcWithCenter: %2 radius: %3 startAngle: %4 "
                                              "endAngle: %5];");
            text += lineOf(format.arg(path, corner(inner, step), c, QLatin1String(angles[step][0]),
                                      QLatin1String(angles[step][1])),
                           code);
        } else if (step == 0) {
            // A square first corner needs a move, because a line cannot start in an empty path. A
            // rounded first corner needs none, as the arc sets the current point itself.
            text += lineOf(moveToStatement(corner(rect, step), path, flavor), code);
        } else {
            text += lineOf(lineToStatement(corner(rect, step), path, flavor), code);
        }
    }
    // Closing draws the last side, from the fourth corner back to the start of the first.
    return text + lineOf(closePathStatement(path, flavor), code);
}

} // namespace

// Picks the simplest form that is right for the shape: a plain rectangle, one constructor with a
// single radius, a corner mask on iOS, or lines and arcs on macOS. A graphic that is not a rounded
// rectangle gives an empty string.
QString roundedRectangleOutline(DLCodeProcedural_RoundedRectangle& visitor, const std::shared_ptr<DLGraphic>& graphic,
                                DLCodeProcedural& code, const TargetFlavor& flavor)
{
    const auto* r = DLMemoizedDowncast<const DLRoundedRectangle>(graphic.get());
    if (!r)
        return QString();
    // Joined in one allocation of its final size: a name for every rectangle.
    const QString path = r->identifier() % QLatin1String("Path");
    const QString frame = visitor.usageExpressionForFrameRectOfGraphic(graphic, code);
    // A bound radius gets its value when the generated code runs, so a model value of 0 must not
    // turn the shape into a plain rectangle.
    const bool bound = DLCodeProcedural_Graphic::isPropertyBound(*r, QStringLiteral("cornerRadius"));
    const bool all = r->isTopLeftCornerRounded() && r->isTopRightCornerRounded() && r->isBottomLeftCornerRounded()
        && r->isBottomRightCornerRounded();
    const bool any = r->isTopLeftCornerRounded() || r->isTopRightCornerRounded() || r->isBottomLeftCornerRounded()
        || r->isBottomRightCornerRounded();
    const QString className = pathClass(flavor);
    const auto declare = [&](const QString& value) {
        return lineOf(code.declarationOfVariableWithIdentifier(path, pathType(code, flavor), value), code);
    };
    // C# has no empty corner mask: a bound radius with no corner to round
    // draws the plain rectangle, as an unbound one does.
    const bool plain = !((r->cornerRadius() != 0 && any) || bound) || (flavor.csharp && !any);
    // Joined, not filled in with arg(): a line for every rectangle drawn.
    if (plain) {
        if (flavor.csharp)
            return declare(QLatin1String("UIBezierPath.FromRect(") % frame % QLatin1Char(')'));
        if (flavor.swift)
            return declare(className % QLatin1String("(rect: ") % frame % QLatin1Char(')'));
        return declare(QLatin1Char('[') % className % QLatin1String(" bezierPathWithRect: ") % frame % QLatin1Char(']'));
    }
    // The radius expression is asked for only past the plain case, which has no use for it.
    const QString radius = visitor.usageExpressionForCornerRadiusOfGraphic(graphic, code);
    // With all four corners rounded one radius describes the shape. The macOS constructors take a
    // radius for each axis, so the same expression is written twice.
    if (all) {
        if (flavor.csharp)
            return declare(QStringLiteral("UIBezierPath.FromRoundedRect(%1, %2)").arg(frame, radius));
        if (flavor.swift)
            return declare(flavor.iOS ? QStringLiteral("UIBezierPath(roundedRect: %1, cornerRadius: %2)").arg(frame, radius)
                                      : QStringLiteral("NSBezierPath(roundedRect: %1, xRadius: %2, yRadius: %2)")
                                            .arg(frame, radius));
        return declare(flavor.iOS
                           ? QStringLiteral("[UIBezierPath bezierPathWithRoundedRect: %1 cornerRadius: %2]").arg(frame, radius)
                           : QStringLiteral("[NSBezierPath bezierPathWithRoundedRect: %1 xRadius: %2 yRadius: %2]")
                                 .arg(frame, radius));
    }
    // NSBezierPath has no constructor with a corner mask, so macOS goes corner by corner. A bound
    // radius with no rounded corner comes here as well and gets four straight sides.
    if (!flavor.iOS)
        return linesAndArcs(*r, frame, radius, code, flavor);
    // The masked constructor wants the radius as a size, so the same expression serves as width
    // and height.
    const QString radii = code.sizeFromExpressionX(radius, radius);
    const QString mask = cornerMask(*r, flavor);
    QString text = declare(
        flavor.csharp ? QStringLiteral("UIBezierPath.FromRoundedRect(%1, %2, %3)").arg(frame, mask, radii) :
        flavor.swift ? QStringLiteral("UIBezierPath(roundedRect: %1, byRoundingCorners: %2, cornerRadii: %3)").arg(frame, mask, radii)
                     : QStringLiteral("[UIBezierPath bezierPathWithRoundedRect: %1 byRoundingCorners: %2 cornerRadii: %3]")
                           .arg(frame, mask, radii));
    return text + lineOf(closePathStatement(path, flavor), code);
}

// A full oval is one constructor call. Anything less is an arc, drawn as a circle of half the
// frame's width: in place when it is circular, otherwise about the origin and then scaled
// vertically and moved into the frame by a transform.
QString ovalOutline(DLCodeProcedural_Oval& visitor, const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code,
                    const TargetFlavor& flavor)
{
    const auto* oval = DLMemoizedDowncast<const DLOval>(graphic.get());
    // A graphic of another type has no oval outline and gives an empty string.
    if (!oval)
        return QString();
    const QString identifier = oval->identifier();
    const QString path = identifier % QLatin1String("Path");
    const QString frame = visitor.usageExpressionForFrameRectOfGraphic(graphic, code);
    const QString className = pathClass(flavor);
    if (oval->isFullOval()) {
        // Joined, not filled in with arg(): a line for every oval drawn.
        QString value;
        if (flavor.csharp)
            value = QLatin1String("UIBezierPath.FromOval(") % frame % QLatin1Char(')');
        else if (flavor.swift)
            value = className % QLatin1String("(ovalIn: ") % frame % QLatin1Char(')');
        else
            value = QLatin1Char('[') % className % QLatin1String(" bezierPathWithOvalInRect: ") % frame % QLatin1Char(']');
        return lineOf(code.declarationOfVariableWithIdentifier(path, pathType(code, flavor), value), code);
    }

    const QString rect = identifier + QStringLiteral("Rect");
    QString text;
    // Declared only when no request for the rectangle is on record, so that it does not appear
    // twice; the centre, the radius and the transform below refer to it by name.
    if (!code.didGraphicRequestRect(*oval))
        text += lineOf(code.declarationOfVariableWithIdentifier(rect, rectType(flavor), frame), code);
    text += lineOf(code.declarationOfVariableWithIdentifier(path, pathType(code, flavor), emptyPath(flavor)), code);

    // macOS stretches every arc whose frame may change; iOS draws a
    // circle in place whatever moves it.
    bool circular = oval->isCircular();
    if (!flavor.iOS)
        circular = circular && !oval->hasFrame()
            && !DLCodeProcedural_Graphic::isPropertyBound(*oval, QStringLiteral("displayWidth"))
            && !DLCodeProcedural_Graphic::isPropertyBound(*oval, QStringLiteral("displayHeight"));
    // A circular arc goes straight to the middle of the frame. A stretched one is drawn about the
    // origin, since scaling keeps only the origin in place and would shift any other centre.
    QString centre;
    if (circular)
        centre = code.pointFromExpressionX(code.midXFromExpression(rect), code.midYFromExpression(rect));
    else if (flavor.swift && flavor.iOS)
        centre = QStringLiteral("CGPoint.zero");
    else if (flavor.csharp)
        centre = code.pointFromExpressionX(code.prettyFloat2(0), code.prettyFloat2(0));
    else
        centre = code.pointFromExpressionX(QStringLiteral("0"), QStringLiteral("0"));

    // Half the width is the radius even for a frame that is not square; the height comes in
    // through the transform. A frame of 100 by 50 gives radius 50, and the ratio 50 / 100 brings
    // the vertical reach down to 25.
    const QString radius = QStringLiteral("%1 / %2").arg(code.widthRectAccessorFromExpression(rect),
                                                         flavor.csharp ? code.prettyFloat2(2) : QStringLiteral("2"));
    const QString start = visitor.usageExpressionForStartAngleOfGraphic(graphic, code);
    const QString end = visitor.usageExpressionForEndAngleOfGraphic(graphic, code);
    // The y axis decides the direction; iOS turns the other way round.
    const bool clockwise = code.isFlipped() == flavor.iOS;
    // A flipped drawing gives true or YES on iOS and false or NO on macOS, and an unflipped one
    // the reverse.
    const QString direction = flavor.swift || flavor.csharp ? (clockwise ? QStringLiteral("true") : QStringLiteral("false"))
                                           : (clockwise ? QStringLiteral("YES") : QStringLiteral("NO"));
    // UIBezierPath measures angles in radians and NSBezierPath in degrees, so only the iOS forms
    // carry the factor pi/180; there 90 becomes pi/2.
    QString arc;
    if (flavor.csharp)
        arc = QStringLiteral("%1.AddArc(%2, %3, (nfloat)(%4 * NMath.PI/180), (nfloat)(%5 * NMath.PI/180.0f), %6);");
    else if (flavor.swift && flavor.iOS)
        arc = QStringLiteral("%1.addArc(withCenter: %2, radius: %3, startAngle: %4 * CGFloat.pi/180, endAngle: %5 * "
                             "CGFloat.pi/180, clockwise: %6)");
    else if (flavor.swift)
        arc = QStringLiteral("%1.appendArc(withCenter: %2, radius: %3, startAngle: %4, endAngle: %5, clockwise: %6)");
    else if (flavor.iOS)
        arc = QStringLiteral("[%1 addArcWithCenter: %2 radius: %3 startAngle: %4 * M_PI/180 endAngle: %5 * M_PI/180 "
                             "clockwise: %6];");
    else
        arc = QStringLiteral("[%1 appendBezierPathWithArcWithCenter: %2 radius: %3 startAngle: %4 endAngle: %5 "
                             "clockwise: %6];");
    text += lineOf(arc.arg(path, centre, radius, start, end, direction), code);
    // The line to the centre turns the arc into a pie slice, and closing draws the second straight
    // edge back to where the arc began. It has to come before the transform so that the edges are
    // stretched along with the arc.
    if (oval->isClosed()) {
        text += lineOf(lineToStatement(centre, path, flavor), code);
        text += lineOf(closePathStatement(path, flavor), code);
    }
    // iOS gets its blank line here. macOS gets one in the circular return or ahead of the
    // transform, so one blank line follows the outline in each case.
    if (flavor.iOS)
        text += QLatin1Char('\n');
    if (circular)
        return flavor.iOS ? text : text + QLatin1Char('\n');

    // Moved to the centre of the frame and stretched to its height.
    const QString transform = identifier + QStringLiteral("Transform");
    const QString midX = code.midXFromExpression(rect);
    const QString midY = code.midYFromExpression(rect);
    // The arc already has the frame's width, so only the vertical scale differs from 1.
    const QString ratio = QStringLiteral("%1 / %2").arg(code.heightRectAccessorFromExpression(rect),
                                                        code.widthRectAccessorFromExpression(rect));
    if (!flavor.iOS)
        text += QLatin1Char('\n');
    if (flavor.csharp) {
        // Scaled about the origin, where the arc was drawn, then moved.
        text += lineOf(code.declarationOfVariableWithIdentifier(
                           transform, QStringLiteral("var"),
                           QStringLiteral("CGAffineTransform.MakeScale(%1, %2)").arg(code.prettyFloat2(1), ratio)),
                       code);
        text += lineOf(QStringLiteral("%1.Translate(%2, %3);").arg(transform, midX, midY), code);
        text += lineOf(QStringLiteral("%1.ApplyTransform(%2);").arg(path, transform), code);
    } else if (flavor.swift && flavor.iOS) {
        // A scale added to an existing Core Graphics transform acts on points before the earlier
        // move, so the arc is stretched about the origin first and then moved. For a frame at (20,
        // 30) of 100 by 50 the point (0, 50) becomes (0, 25) and then (70, 80), which lies on the
        // frame's edge.
        text += lineOf(code.declarationOfVariableWithIdentifier(
                           transform, QStringLiteral("var"),
                           QStringLiteral("CGAffineTransform(translationX: %1.midX, y: %1.midY)").arg(rect)),
                       code);
        text += lineOf(QStringLiteral("%1 = %1.scaledBy(x: 1, y: %2)").arg(transform, ratio), code);
        text += lineOf(QStringLiteral("%1.apply(%2)").arg(path, transform), code);
    } else if (flavor.swift) {
        // AffineTransform changes in place and puts later steps ahead of earlier ones, hence the
        // move is written before the scale here too.
        text += lineOf(code.declarationOfVariableWithIdentifier(transform, QStringLiteral("var"),
                                                                QStringLiteral("AffineTransform()")),
                       code);
        text += lineOf(QStringLiteral("%1.translate(x: %2, y: %3)").arg(transform, midX, midY), code);
        text += lineOf(QStringLiteral("%1.scale(x: 1, y: %2)").arg(transform, ratio), code);
        text += lineOf(QStringLiteral("%1.transform(using: %2)").arg(path, transform), code);
    } else if (flavor.iOS) {
        text += lineOf(code.declarationOfVariableWithIdentifier(
                           transform, QStringLiteral("CGAffineTransform"),
                           QStringLiteral("CGAffineTransformMakeTranslation(%1, %2)").arg(midX, midY)),
                       code);
        text += lineOf(QStringLiteral("%1 = CGAffineTransformScale(%1, 1, %2);").arg(transform, ratio), code);
        text += lineOf(QStringLiteral("[%1 applyTransform: %2];").arg(path, transform), code);
    } else {
        // NSAffineTransform is an object and needs a pointer type; its steps combine in the same
        // order, so the move is again written first.
        text += lineOf(code.declarationOfVariableWithIdentifier(
                           transform, code.pointerTypeFromType(QStringLiteral("NSAffineTransform")),
                           QStringLiteral("[NSAffineTransform transform]")),
                       code);
        text += lineOf(QStringLiteral("[%1 translateXBy: %2 yBy: %3];").arg(transform, midX, midY), code);
        text += lineOf(QStringLiteral("[%1 scaleXBy: 1 yBy: %2];").arg(transform, ratio), code);
        text += lineOf(QStringLiteral("[%1 transformUsingAffineTransform: %2];").arg(path, transform), code);
    }
    return text + QLatin1Char('\n');
}

// Hands the graphic's own path to the visitor, which writes the declaration. A null graphic gives
// an empty string, while a graphic without a drawing path still goes to the visitor, with an empty
// path.
QString pointByPointOutline(DLCodeProcedural_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                            DLCodeProcedural& code)
{
    if (!graphic)
        return QString();
    const auto path = graphic->drawingPathInOutermostUntransformedGraphicSpace();
    return visitor.declarationOfBezierPathForBezierPath(path.value_or(platform::BezierPath()), graphic, code);
}

} // namespace codegen
