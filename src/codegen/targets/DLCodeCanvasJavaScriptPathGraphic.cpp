// The JavaScript text of path graphics: fills (colour, gradients placed by
// numbers or by expressions on the graphic's rectangle, image patterns and a
// single image), strokes, the clip of a masking graphic, and text drawn one
// fillText per line as the editor's layout breaks it.

#include "codegen/targets/DLCodeCanvasJavaScriptVisitors.h"

#include "codegen/DLCodeProcedural.h"
#include "codegen/targets/DLCodeCanvasJavaScript.h"
#include "foundation/BezierPathAdditions.h"
#include "foundation/StringAdditions.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLDrawingPlan.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/graphics/DLPolygon.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "model/paths/DLPath.h"
#include "platform/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace codegen::javascript {

namespace {

QString pLine(const QString& text, const DLCodeProcedural& code)
{
    return DLCodeProcedural_Graphic::line(text, code);
}

// An absolute tolerance, used alike for degrees, for insets in points and for a line count less
// one.
bool nearZero(double value)
{
    return std::abs(value) < 0.001;
}

// The canvas fills and clips by the non-zero rule unless told otherwise: an
// even-odd graphic (a ring drawn as two circles turning the same way) names
// its rule, or its hole is painted.
QString fillRuleArgument(const DLGraphic* graphic)
{
    // The cast gives null for a null graphic or one that is not a path graphic; the argument is
    // then empty and the statement reads "context.fill();", the non-zero rule.
    const auto* p = dynamic_cast<const DLPathGraphic*>(graphic);
    return p && p->windingRule() == 1 ? QStringLiteral("'evenodd'") : QString();
}

const DLVariable* boundItem(const DLGraphic& graphic, const char* property, DLCodeProcedural& code)
{
    // The property is found by its name as text, so the strings passed in this file have to match
    // the model's property names; the compiler does not notice a misspelt one.
    return DLCodeProcedural_Graphic::itemVariableForProperty(graphic, QLatin1String(property), code);
}

bool bound(const DLGraphic& graphic, const char* property)
{
    return DLCodeProcedural_Graphic::isPropertyBound(graphic, QLatin1String(property));
}

void warnAbout(const std::shared_ptr<DLGraphic>& graphic, const QString& message, DLCodeProcedural& code)
{
    // Without a graphic the warning is still added, with an empty set of affected objects.
    DLCodeWarning::Objects affected;
    if (graphic)
        affected.insert(graphic);
    code.addWarningWithMessage(message, affected, true);
}

// One of the graphic's shadows with the visitor that writes it.
struct PathShadow {
    // Null when the property's item is not a shadow; the visitor is still set then.
    std::shared_ptr<DLShadow> shadow;
    // Not owned. pathShadow sets it in both cases, and begin and end use it without a test, so a
    // PathShadow should come from there.
    DLCodeProcedural_Shadow* visitor = nullptr;
    const DLVariable* variable = nullptr;

    QString begin(DLCodeProcedural& code) const
    {
        // Prefix first, then the shadow's setting. The drawing it applies to must follow, and end
        // must come after that drawing with the same object, so that the prefix and suffix match.
        return visitor->usagePrefixOfShadow(shadow, code) + visitor->setShadow(shadow, variable, code);
    }
    QString end(DLCodeProcedural& code) const { return visitor->usageSuffixOfShadow(shadow, code); }
};

PathShadow pathShadow(const DLGraphic& graphic, const std::shared_ptr<DLLibraryItem>& item, const char* property,
                      DLCodeProcedural& code)
{
    PathShadow s;
    s.shadow = std::dynamic_pointer_cast<DLShadow>(item);
    // The shadow's own visitor if there is one, otherwise the general shadow visitor, so that
    // callers need not test for null.
    s.visitor = s.shadow ? &visitorOf<DLCodeProcedural_Shadow>(*s.shadow, code)
                         : &proceduralVisitor<DLCodeProcedural_Shadow>();
    s.variable = boundItem(graphic, property, code);
    return s;
}

QString setColor(const std::shared_ptr<DLLibraryItem>& item, const DLGraphic& graphic, const char* property,
                 bool fill, DLCodeProcedural& code)
{
    // Null for a missing item and for one that is not a colour.
    const auto color = std::dynamic_pointer_cast<DLColor>(item);
    // Without a colour (a gradient or an image set as a stroke or text
    // colour) the target's own colour visitor writes the missing colour, as
    // the canvas draws it.
    auto* targetVisitor = color ? &visitorOf<DLCodeProcedural_Color>(*color, code)
                                : dynamic_cast<DLCodeProcedural_Color*>(
                                      code.codeGenClassOfModelClassNamed(DLColor::staticClassInfo().name()));
    // The last resort when the target has no colour visitor either, so a visitor is there in any
    // case.
    auto& visitor = targetVisitor ? *targetVisitor : proceduralVisitor<DLCodeProcedural_Color>();
    const DLVariable* variable = boundItem(graphic, property, code);
    // Text goes through the fill branch as well, because fillText paints with the fill style.
    return fill ? visitor.setFillOfColor(color, variable, code) : visitor.setStrokeOfColor(color, variable, code);
}

QString gradientFill(const DLPathGraphic& p, DLCodeProcedural& code)
{
    const auto gradient = std::dynamic_pointer_cast<DLGradient>(p.fill());
    auto& visitor = gradient ? visitorOf<DLCodeProcedural_Gradient>(*gradient, code)
                             : proceduralVisitor<DLCodeProcedural_Gradient>();
    // The text returned stands for a function: the gradient statements call it with the newly
    // created canvas gradient.
    return visitor.usageExpressionOfGradient(gradient, boundItem(p, "fill", code), code);
}

QString imageOfFill(const DLPathGraphic& p, DLCodeProcedural& code)
{
    const auto image = std::dynamic_pointer_cast<DLImage>(p.fill());
    auto& visitor = image ? visitorOf<DLCodeProcedural_Image>(*image, code) : proceduralVisitor<DLCodeProcedural_Image>();
    // The expression names the image itself; it is used as an argument of createPattern and
    // drawImage and as the object whose width is read.
    return visitor.usageExpressionOfImage(image, boundItem(p, "fill", code), code);
}

QString pointList(const QString& x, const QString& y)
{
    // A point in this file is mostly this text, without brackets, so that it can be put straight
    // into the argument list of a canvas call.
    return QStringLiteral("%1, %2").arg(x, y);
}

// "extent / design extent", or 1 when the design extent is too small to
// divide by (within 0.001 of 0, or printed as 0): a coordinate or a ratio
// must stay finite, or the canvas's gradient constructors throw and end the
// drawing.
QString extentRatio(const QString& extent, double designExtent, const DLCodeProcedural& code)
{
    // The printed number is tested besides the value itself, since a small extent above the
    // tolerance can still be rounded to "0" in the text.
    const QString written = code.prettyFloat2(designExtent);
    if (std::abs(designExtent) <= 0.001 || written == QLatin1String("0"))
        return QStringLiteral("1");
    // Left without brackets: in "30 * w / 120" the product comes first and the result is the same
    // as 30 * (w / 120). An extent that is itself a sum would need brackets of its own.
    return QStringLiteral("%1 / %2").arg(extent, written);
}

// The centre of the graphic's rectangle in its outermost untransformed
// shape space (y up), where gradient offsets and outlines are measured.
platform::Point fillCentre(DLPathGraphic& p)
{
    // The start and end centres of a gradient are stored as offsets from this point, so they are
    // added to it for fixed numbers and used as they are on a rectangle variable.
    const platform::Rect rect = p.rectInOutermostUntransformedGraphic_ShapeSpace();
    return {rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2};
}

QString staticPoint(platform::Point point, DLCodeProcedural& code)
{
    // For geometry that is known when the code is generated: the point is converted to the
    // target's direction of y and printed as numbers.
    const platform::Point placed = DLCode::originAwarePointForPoint(point, code.isFlipped());
    return pointList(code.prettyFloat2(placed.x), code.prettyFloat2(placed.y));
}

// The rectangle variable of a graphic whose fill moves at drawing time.
QString fillReference(DLCodeProcedural_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                      DLCodeProcedural& code)
{
    // The request and the expression belong together: the text returned refers to a rectangle that
    // the drawing code has to provide.
    code.requestRectForGraphic(graphic);
    return visitor.usageExpressionForFrameRectOfGraphic(graphic, code);
}

// A point given as an offset from the centre (y up) on the rectangle R,
// each axis scaled by its own factor.
QString offsetOnRect(const QString& r, platform::Point offset, const QString& xFactor, const QString& yFactor,
                     const DLCodeProcedural& code)
{
    // The y offset changes its sign because offsets are measured upwards and the canvas counts
    // down. An offset of 30 on a graphic designed 120 wide becomes the middle + 30 * width / 120:
    // at the design width it is 30 from the centre, at 240 it is 60.
    return pointList(QStringLiteral("%1 + %2 * %3").arg(code.midXFromExpression(r), code.prettyFloat2(offset.x), xFactor),
                     QStringLiteral("%1 + %2 * %3").arg(code.midYFromExpression(r), code.prettyFloat2(-offset.y), yFactor));
}

// Whether gradient ends follow the graphic's frame as its points do: a
// Bézier graphic inside a resizing frame that the generator declared.
bool followsFrameAsBezier(const DLPathGraphic& p, DLCodeProcedural& code)
{
    // Other kinds of graphic are placed by their rectangle instead.
    if (!dynamic_cast<const DLBezier*>(&p))
        return false;
    const auto frame = code.frameOfGraphic(p);
    // radialGradient repeats this lookup and uses the result without a test for null, so it
    // depends on this function having returned true.
    return frame && code.optimizedFrameForFrame().value(frame->key());
}

// Whether the angle gradient's geometry moves at drawing time.
bool angleGradientIsDynamic(const DLPathGraphic& p, DLCodeProcedural& code)
{
    // The gradient runs between extreme points of the outline, so besides the rectangle anything
    // that reshapes the outline counts: a bound start or end angle, or a bound corner radius.
    return DLCodeProcedural_PathGraphic::hasDynamicFillGeometry(p, false, code) || bound(p, "startAngle")
        || bound(p, "endAngle") || bound(p, "cornerRadius");
}


// ---------------------------------------------------------------- fill and stroke

QString fillSection(DLCodeProcedural_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                    DLPathGraphic& p, const DLPathPaintPlan& plan, DLCodeProcedural& code)
{
    using FillKind = DLPathPaintPlan::FillKind;
    // Built even if the plan has no outer shadow; nothing of it is written unless the plan's flag
    // is set.
    const PathShadow outer = pathShadow(p, p.fillOuterShadow(), "fillOuterShadow", code);
    QString text;
    if (plan.fillOuterShadow)
        text += outer.begin(code);
    // Each branch writes its own fill or draw statement; the current path must already have been
    // set by the code written before this section. Any other fill kind writes nothing here.
    if (plan.fillKind == FillKind::Color) {
        text += setColor(p.fill(), p, "fill", true, code);
        text += pLine(fillStatement(&p), code);
    } else if (plan.fillKind == FillKind::Gradient) {
        // 1 is the radial gradient, 0 the gradient along an angle and 2 the one between two
        // points; an unknown type writes no fill. The calls go through the visitor and not
        // directly to the functions below.
        switch (p.fillGradientType()) {
        case 1: text += visitor.drawingCodeForRadialGradientOfGraphic(graphic, code); break;
        case 0: text += visitor.drawingCodeForAngleGradientOfGraphic(graphic, code); break;
        case 2: text += visitor.drawingCodeForTwoPointGradientOfGraphic(graphic, code); break;
        default: break;
        }
    } else if (plan.fillKind == FillKind::Image) {
        // Pattern type 0 draws the image once; the other types tile it.
        if (p.fillPatternType() == 0) {
            // The drawImage call takes its rectangle as four values.
            const RectAsObjectSwitch off(code, false);
            text += visitor.drawingCodeForSingleImageOfGraphic(graphic, code);
        } else {
            text += imagePattern(visitor, graphic, code);
        }
    }
    // Written after the fill so that it lies on top of it, and before the suffix of the outer
    // shadow.
    if (plan.fillInnerShadow) {
        const PathShadow inner = pathShadow(p, p.fillInnerShadow(), "fillInnerShadow", code);
        text += inner.visitor->usageOfShadowAsInnerShadowForGraphic(inner.shadow, inner.variable, graphic, code);
    }
    if (plan.fillOuterShadow)
        text += outer.end(code) + QLatin1Char('\n');
    return text;
}

QString strokeSection(DLCodeProcedural_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                      DLPathGraphic& p, const DLPathPaintPlan& plan, DLCodeProcedural& code)
{
    // As in the fill, the shadow surrounds the whole section: its prefix comes before the stroke
    // settings and its suffix after the stroke.
    const PathShadow shadow = pathShadow(p, p.strokeShadow(), "strokeShadow", code);
    QString text;
    if (plan.strokeShadow)
        text += shadow.begin(code);
    text += setColor(p.strokeColor(), p, "strokeColor", false, code);
    // Written for every stroke, while the miter limit, cap and join below are left out when they
    // have the canvas's default.
    text += pLine(QStringLiteral("context.lineWidth = %1;").arg(visitor.usageExpressionForStrokeWidthOfGraphic(graphic, code)),
                  code);
    // 10 is the canvas's default; any other value, not a number too, is set.
    if (!(p.miterLimit() == 10))
        text += pLine(QStringLiteral("context.miterLimit = %1;").arg(code.prettyFloat2(p.miterLimit())), code);
    // 1 is round and 2 is square; for other values nothing is written and the context keeps its
    // setting, which is butt by default.
    if (p.lineCapStyle() == 1 || p.lineCapStyle() == 2)
        text += pLine(QStringLiteral("context.lineCap = %1;")
                          .arg(p.lineCapStyle() == 1 ? QStringLiteral("'round'") : QStringLiteral("'square'")),
                      code);
    // 1 is round and 2 is bevel; for other values the context keeps its join, a miter by default.
    if (p.lineJoinStyle() == 1 || p.lineJoinStyle() == 2)
        text += pLine(QStringLiteral("context.lineJoin = %1;")
                          .arg(p.lineJoinStyle() == 1 ? QStringLiteral("'round'") : QStringLiteral("'bevel'")),
                      code);
    // The pattern is reported only; the stroke that follows is drawn as a solid line.
    if (p.hasStrokePattern())
        warnAbout(graphic, QStringLiteral("HTML Canvas does not support dashed strokes"), code);
    // Strokes the current path, the same one the fill used; no new path is begun in between.
    text += pLine(QStringLiteral("context.stroke();"), code);
    if (plan.strokeShadow)
        text += shadow.end(code);
    return text;
}

QString textSection(DLCodeProcedural_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                    DLPathGraphic& p, const DLPathPaintPlan& plan, DLCodeProcedural& code)
{
    // The positions that textLines writes refer to this rectangle.
    code.requestRectForGraphic(graphic);
    const PathShadow outer = pathShadow(p, p.textOuterShadow(), "textOuterShadow", code);
    QString text;
    if (plan.textOuterShadow)
        text += outer.begin(code);
    text += setColor(p.fontColor(), p, "fontColor", true, code);
    text += pLine(QStringLiteral("context.font = %1;").arg(visitor.usageExpressionForFontOfGraphic(graphic, code)), code);
    // The canvas stretches no line: justified and natural text is drawn
    // where the layout put each line, from its left end.
    const quint64 alignment = p.horizontalAlignment();
    // Has to agree with the x that textLines chooses: the right edge for 1, the middle for 2 and
    // the left end of the line otherwise.
    const char* align = alignment == 1 ? "right" : alignment == 2 ? "center" : "left";
    text += pLine(QStringLiteral("context.textAlign = '%1';").arg(QLatin1String(align)), code);
    // Justified text is drawn from the left like natural text, so the difference is reported.
    if (alignment == 3)
        warnAbout(graphic, QStringLiteral("HTML Canvas does not support justified text"), code);
    text += textLines(visitor, graphic, code);
    // The text is still drawn; only its inner shadow is left out.
    if (plan.textInnerShadow)
        warnAbout(graphic, QStringLiteral("HTML Canvas does not support inner shadows of texts"), code);
    if (plan.textOuterShadow)
        text += outer.end(code) + QLatin1Char('\n');
    return text;
}

} // namespace

QString pathGraphicDrawing(DLCodeProcedural_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                           DLCodeProcedural& code)
{
    // The cast also gives null for a null pointer, so an empty or foreign graphic yields an empty
    // string. The other entry points below start with the same test.
    auto* p = dynamic_cast<DLPathGraphic*>(graphic.get());
    if (!p)
        return QString();
    code.requestCGContext();
    // Worked out once and handed to the sections, so that they agree on what is painted.
    const DLPathPaintPlan plan = DLPathPaintPlanOf(*p);
    QString text;
    // The order is the painting order: the stroke covers the fill where the two overlap, and the
    // text lies on top of both.
    if (plan.fill)
        text += fillSection(visitor, graphic, *p, plan, code);
    if (plan.stroke)
        text += strokeSection(visitor, graphic, *p, plan, code);
    if (plan.text)
        text += textSection(visitor, graphic, *p, plan, code);
    return text;
}

// ---------------------------------------------------------------- gradients

QString fillStatement(const DLGraphic* graphic)
{
    // Gives "context.fill();" or "context.fill('evenodd');". The colour, gradient and pattern
    // fills share it, so that a shape has the same holes whatever fills it.
    return QStringLiteral("context.fill(%1);").arg(fillRuleArgument(graphic));
}

QString clipStatement(const DLGraphic* graphic)
{
    // Uses the same rule as the fill, so a clip covers exactly the area that a fill would paint.
    // The clip stays in force until the context is restored.
    return QStringLiteral("context.clip(%1);").arg(fillRuleArgument(graphic));
}

QString twoPointGradientStatements(const QString& start, const QString& end, const QString& fill,
                                   const DLGraphic* graphic, DLCodeProcedural& code)
{
    // The start and end each hold "x, y", so two placeholders supply the four arguments of
    // createLinearGradient. The fill function receives the new gradient, adds its stops and
    // returns it for fillStyle.
    return pLine(QStringLiteral("context.fillStyle = %1(context.createLinearGradient(%2, %3));").arg(fill, start, end),
                 code)
        + pLine(fillStatement(graphic), code);
}

QString radialGradientStatements(const QString& start, const QString& startRadius, const QString& end,
                                 const QString& endRadius, const QString& fill, const DLGraphic* graphic,
                                 DLCodeProcedural& code)
{
    // The arguments come out in the canvas's order: x, y and radius of the start circle, then x, y
    // and radius of the end circle.
    return pLine(QStringLiteral("context.fillStyle = %1(context.createRadialGradient(%2, %3, %4, %5));")
                     .arg(fill, start, startRadius, end, endRadius),
                 code)
        + pLine(fillStatement(graphic), code);
}

QString twoPointGradient(DLCodeProcedural_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                         DLCodeProcedural& code)
{
    auto* p = dynamic_cast<DLPathGraphic*>(graphic.get());
    if (!p)
        return QString();
    auto& own = visitorOf<DLCodeProcedural_PathGraphic>(*graphic, code, visitor);
    const QString fill = gradientFill(*p, code);
    const platform::Point c = fillCentre(*p);
    const platform::Point a = p->fillGradientStartCenter();
    const platform::Point b = p->fillGradientEndCenter();
    // The stored offset is added to the centre: with the centre at (60, 40) an offset of (-50, 0)
    // gives the point (10, 40).
    const platform::Point absoluteA{c.x + a.x, c.y + a.y};
    const platform::Point absoluteB{c.x + b.x, c.y + b.y};
    QString start;
    QString end;
    // Three ways to place the ends: plain numbers when the geometry is fixed, the alignment in the
    // frame for a Bézier graphic in a declared frame, and otherwise offsets scaled on the
    // rectangle variable.
    if (!DLCodeProcedural_PathGraphic::hasDynamicFillGeometry(*p, false, code)) {
        start = staticPoint(absoluteA, code);
        end = staticPoint(absoluteB, code);
    } else if (followsFrameAsBezier(*p, code)) {
        start = pointFollowingFrame(own, absoluteA, graphic, nullptr, code);
        end = pointFollowingFrame(own, absoluteB, graphic, nullptr, code);
    } else {
        const QString r = fillReference(own, graphic, code);
        // Each axis has its own factor, so the line between the two points is stretched together
        // with the rectangle.
        const QString xFactor = extentRatio(code.widthRectAccessorFromExpression(r), p->width(), code);
        const QString yFactor = extentRatio(code.heightRectAccessorFromExpression(r), p->height(), code);
        start = offsetOnRect(r, a, xFactor, yFactor, code);
        end = offsetOnRect(r, b, xFactor, yFactor, code);
    }
    return own.drawingCodeForTwoPointGradientStartCenter(start, end, fill, graphic, code);
}

QString radialGradient(DLCodeProcedural_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                       DLCodeProcedural& code)
{
    auto* p = dynamic_cast<DLPathGraphic*>(graphic.get());
    if (!p)
        return QString();
    auto& own = visitorOf<DLCodeProcedural_PathGraphic>(*graphic, code, visitor);
    const QString fill = gradientFill(*p, code);
    const platform::Point c = fillCentre(*p);
    const platform::Point a = p->fillGradientStartCenter();
    const platform::Point b = p->fillGradientEndCenter();
    QString start;
    QString end;
    // The radii start as design numbers; in the cases that resize, the ratio is added to the text
    // as a factor.
    QString startRadius = code.prettyFloat2(p->fillGradientStartRadius());
    QString endRadius = code.prettyFloat2(p->fillGradientEndRadius());
    QString text;
    // Prefixed with the graphic's identifier to tell the ratios of different graphics apart.
    const QString ratio = p->identifier() + QStringLiteral("ResizeRatio");
    // The smaller of the two factors is used, so the circles stay circles: a graphic designed 100
    // x 50 and drawn at 300 x 100 has the factors 3 and 2 and gets the ratio 2. The declaration
    // goes into text, which is returned ahead of the gradient statement that uses it.
    const auto declareRatio = [&](const QString& reference, double width, double height) {
        text += pLine(code.declarationOfVariableWithIdentifier(
                          ratio, QStringLiteral("var"),
                          code.minFromExpression1(extentRatio(code.widthRectAccessorFromExpression(reference), width, code),
                                                  extentRatio(code.heightRectAccessorFromExpression(reference), height,
                                                              code))),
                      code);
    };
    // With fixed geometry the ratio is neither declared nor used.
    if (!DLCodeProcedural_PathGraphic::hasDynamicFillGeometry(*p, false, code)) {
        start = staticPoint({c.x + a.x, c.y + a.y}, code);
        end = staticPoint({c.x + b.x, c.y + b.y}, code);
    } else if (followsFrameAsBezier(*p, code)) {
        bool startFlexible = false;
        bool endFlexible = false;
        start = pointFollowingFrame(own, {c.x + a.x, c.y + a.y}, graphic, &startFlexible, code);
        end = pointFollowingFrame(own, {c.x + b.x, c.y + b.y}, graphic, &endFlexible, code);
        // Declared only if a radius uses it, so that no unused variable is written.
        if (startFlexible || endFlexible) {
            const auto frame = code.optimizedFrameForFrame().value(code.frameOfGraphic(*p)->key());
            const platform::Rect old = frame->originAwareRectForFrameInGroupSpace();
            // In this case the ratio compares the frame's size with its design size, and not the
            // graphic's.
            declareRatio(frame->identifier(), old.size.width, old.size.height);
            // The two circles are judged separately: one may be pinned in the frame and keep its
            // radius while the other grows.
            if (startFlexible)
                startRadius = QStringLiteral("%1 * %2").arg(startRadius, ratio);
            if (endFlexible)
                endRadius = QStringLiteral("%1 * %2").arg(endRadius, ratio);
        }
    } else {
        const QString r = fillReference(own, graphic, code);
        declareRatio(r, p->width(), p->height());
        // The single ratio is used on both axes here, unlike in the two-point gradient, so the
        // distance between the centres grows in step with the radii.
        start = offsetOnRect(r, a, ratio, ratio, code);
        end = offsetOnRect(r, b, ratio, ratio, code);
        startRadius = QStringLiteral("%1 * %2").arg(startRadius, ratio);
        endRadius = QStringLiteral("%1 * %2").arg(endRadius, ratio);
    }
    return text + own.drawingCodeForRadialGradientStartCenter(start, startRadius, end, endRadius, fill, graphic, code);
}

QString angleGradient(DLCodeProcedural_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                      DLCodeProcedural& code)
{
    auto* p = dynamic_cast<DLPathGraphic*>(graphic.get());
    if (!p)
        return QString();
    auto& own = visitorOf<DLCodeProcedural_PathGraphic>(*graphic, code, visitor);
    const QString fill = gradientFill(*p, code);
    // The outline's extreme points along the gradient's direction.
    platform::Point left;
    // If the graphic has no outline, both points keep their initial values.
    platform::Point right;
    // Called only in the branches that need the outline; for the horizontal and vertical
    // directions the rectangle's edges are enough. One call sets both points.
    const auto extremes = [&] {
        if (const auto outline = p->drawingPathInOutermostUntransformedGraphicSpace())
            foundation::getLeftMostPoint(*outline, p->fillGradientAngle(), &left, &right);
    };
    QString start;
    QString end;
    if (!angleGradientIsDynamic(*p, code)) {
        extremes();
        start = staticPoint(left, code);
        end = staticPoint(right, code);
    } else if (followsFrameAsBezier(*p, code)) {
        extremes();
        start = pointFollowingFrame(own, left, graphic, nullptr, code);
        end = pointFollowingFrame(own, right, graphic, nullptr, code);
    } else {
        // The angle is converted to the target's direction of y first, so the comparisons below
        // are made in the space in which the rectangle expressions are written.
        const double angle = DLCode::flipAwareSmallAngle(p->fillGradientAngle(), code.isFlipped());
        const QString r = fillReference(own, graphic, code);
        const QString minX = code.minXFromExpression(r);
        const QString minY = code.minYFromExpression(r);
        const QString maxX = code.maxXFromExpression(r);
        const QString maxY = code.maxYFromExpression(r);
        // A linear gradient does not change across its direction, so for a horizontal one any
        // common y will do, and for a vertical one any common x; the rectangle's minimum is used
        // for both ends.
        if (nearZero(angle)) {
            start = pointList(minX, minY);
            end = pointList(maxX, minY);
        } else if (nearZero(angle - 180) || nearZero(angle + 180)) {
            start = pointList(maxX, minY);
            end = pointList(minX, minY);
        } else if (nearZero(angle - 90)) {
            start = pointList(minX, minY);
            end = pointList(minX, maxY);
        } else if (nearZero(angle + 90)) {
            start = pointList(minX, maxY);
            end = pointList(minX, minY);
        } else {
            // For slanting directions the extreme points are found at the design size, turned into
            // offsets from the centre and scaled per axis, rather than found again at the size
            // drawn.
            extremes();
            const platform::Point c = fillCentre(*p);
            const QString xFactor = extentRatio(code.widthRectAccessorFromExpression(r), p->width(), code);
            const QString yFactor = extentRatio(code.heightRectAccessorFromExpression(r), p->height(), code);
            start = offsetOnRect(r, {left.x - c.x, left.y - c.y}, xFactor, yFactor, code);
            end = offsetOnRect(r, {right.x - c.x, right.y - c.y}, xFactor, yFactor, code);
        }
    }
    // With its ends known the angle gradient is an ordinary linear one, so it is written by the
    // same visitor method as the two-point gradient.
    return own.drawingCodeForTwoPointGradientStartCenter(start, end, fill, graphic, code);
}

QString pointFollowingFrame(DLCodeProcedural_PathGraphic& visitor, platform::Point point,
                            const std::shared_ptr<DLGraphic>& graphic, bool* flexible, DLCodeProcedural& code)
{
    // Set at once so that the early return below leaves a defined result; callers that do not need
    // the answer pass null.
    if (flexible)
        *flexible = false;
    const auto* bezier = dynamic_cast<const DLBezier*>(graphic.get());
    const auto frame = bezier ? code.frameOfGraphic(*bezier) : nullptr;
    const auto entry = frame ? code.optimizedFrameForFrame().value(frame->key()) : nullptr;
    // Without a declared frame there is nothing to follow: the point becomes fixed numbers and
    // flexible stays false.
    if (!entry) {
        const platform::Point placed = DLCode::originAwarePointForPoint(point, code.isFlipped());
        return pointList(code.prettyFloat2(placed.x), code.prettyFloat2(placed.y));
    }
    auto& own = visitorOf<DLCodeProcedural_PathGraphic>(*graphic, code, visitor);
    // These values are used as they are when the graphic has no path: the first point of the first
    // contour.
    qint64 index = 0;
    qint64 contour = 0;
    if (bezier->path())
        bezier->path()->getIndex(&index, &contour, point);
    // The point takes the alignments of the outline's point at the index found, so a gradient end
    // moves in the frame as that point does.
    const qint64 xAlignment = own.xOriginAwareAlignmentForPointAtIndex(index, contour, graphic, code);
    const qint64 yAlignment = own.yOriginAwareAlignmentForPointAtIndex(index, contour, graphic, code);
    // Alignment 2 on either axis counts as flexible; radialGradient then scales the circle's
    // radius as well.
    if (flexible)
        *flexible = xAlignment == 2 || yAlignment == 2;
    // The frame's rectangle is given in the group's space, so the point is moved there before both
    // are combined, and only then converted to the target's direction of y.
    const platform::Point inGroup = bezier->groupFromShapeTransform().transformPoint(point);
    return own.autoresizingPointExpressionForPoint(DLCode::originAwarePointForPoint(inGroup, code.isFlipped()),
                                                   entry->originAwareRectForFrameInGroupSpace(), entry->identifier(),
                                                   xAlignment, yAlignment, code);
}

// ---------------------------------------------------------------- images

namespace {

// The pattern or image origin on a rectangle expression: floor(min + offset
// + 0.5), the offset written as an addition or a subtraction and left out
// when it is 0.
QString snappedOrigin(const QString& minimum, double offset, const DLCodeProcedural& code)
{
    // Adding 0.5 before the floor rounds to the nearest whole number, halves upwards: a minimum of
    // 10.3 with an offset of 2.4 gives floor(13.2) = 13.
    return code.floorFromExpression(
        QStringLiteral("%1 + %2").arg(code.expressionPlusConstant(minimum, offset), code.prettyFloat2(0.5)));
}

} // namespace

QString imagePattern(DLCodeProcedural_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                     DLCodeProcedural& code)
{
    auto* p = dynamic_cast<DLPathGraphic*>(graphic.get());
    if (!p)
        return QString();
    const auto image = std::dynamic_pointer_cast<DLImage>(p->fill());
    // A fill that is not an image has nothing to declare, though its expression is still requested
    // below.
    if (image)
        code.setImageNeedsDeclaration(image);
    const QString pattern = QStringLiteral("context.createPattern(%1, 'repeat')").arg(imageOfFill(*p, code));
    const double ox = p->displayFillPatternOffsetX();
    const double oy = p->displayFillPatternOffsetY();
    QString x;
    QString y;
    // Type 2 counts the offset from the origin of the drawing's coordinates, so the tiles do not
    // move with the graphic; otherwise the offset is counted from the rectangle's corner.
    if (p->fillPatternType() == 2) {
        x = code.prettyFloat2(std::floor(ox + 0.5));
        y = code.prettyFloat2(std::floor(oy + 0.5));
    } else if (DLCodeProcedural_PathGraphic::hasDynamicFillGeometry(*p, false, code)) {
        const QString r = fillReference(visitorOf<DLCodeProcedural_PathGraphic>(*graphic, code, visitor), graphic, code);
        x = snappedOrigin(code.minXFromExpression(r), ox, code);
        y = snappedOrigin(code.minYFromExpression(r), oy, code);
    } else {
        const platform::Rect rect = p->originAwareRectInOutermostUntransformedShapeSpace();
        // The same rounding as snappedOrigin, done here on numbers, so that fixed and moving
        // graphics place their tiles by one rule.
        x = code.prettyFloat2(std::floor(ox + rect.origin.x + 0.5));
        y = code.prettyFloat2(std::floor(oy + rect.origin.y + 0.5));
    }
    // Saving and restoring keeps the translation, the scale and the fill style from reaching
    // whatever is drawn next.
    QString text = pLine(code.saveGraphicsState(), code);
    text += pLine(QStringLiteral("context.fillStyle = %1;").arg(pattern), code);
    // Moves the origin of the tiles to (x, y). The path was built before, so it stays in place.
    text += pLine(QStringLiteral("context.translate(%1);").arg(pointList(x, y)), code);
    // A pattern tiles the file at its pixel size; an image that may load
    // its 2x file is scaled back to its size in points (the path is fixed
    // already, so only the pattern scales).
    if (image && image->hasImageWithScale(2) && isResolutionIndependent(code)) {
        const QString expression = imageOfFill(*p, code);
        // A file 200 pixels wide that is shown at a width of 100 gives 100 / 200 = 0.5, so each
        // tile is drawn at its size in points. It has to come after the translation, or the offset
        // would be scaled too.
        text += pLine(QStringLiteral("context.scale(%1.width / %1.naturalWidth, %1.height / %1.naturalHeight);")
                          .arg(expression),
                      code);
    }
    // Must come before the restore, which takes away the pattern and its placement.
    text += pLine(fillStatement(graphic.get()), code);
    text += pLine(code.restoreGraphicsState(), code);
    return text;
}

QString singleImage(DLCodeProcedural_PathGraphic&, const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code)
{
    auto* p = dynamic_cast<DLPathGraphic*>(graphic.get());
    if (!p)
        return QString();
    const QString image = imageOfFill(*p, code);
    const double ox = p->displayFillPatternOffsetX();
    const double oy = p->displayFillPatternOffsetY();
    QString x;
    QString y;
    // A graphic in a frame is placed by its rectangle variable, others by numbers worked out here.
    if (code.frameOfGraphic(*p)) {
        code.requestRectForGraphic(graphic);
        // The name is put together here and not asked of the visitor, so it has to stay the same
        // as the name under which the rectangle is declared.
        const QString r = p->identifier() + QStringLiteral("Rect");
        x = snappedOrigin(code.minXFromExpression(r), ox, code);
        y = snappedOrigin(code.minYFromExpression(r), oy, code);
    } else {
        const platform::Rect rect = p->originAwareRectInOutermostUntransformedShapeSpace();
        x = code.prettyFloat2(std::floor(ox + rect.origin.x + 0.5));
        y = code.prettyFloat2(std::floor(oy + rect.origin.y + 0.5));
    }
    QString text = pLine(code.saveGraphicsState(), code);
    // The image is cut to the current path; the restore below removes the clip again, so later
    // drawing is not cut.
    text += pLine(clipStatement(graphic.get()), code);
    // The image keeps its own width and height; it is not stretched to the graphic's rectangle.
    text += pLine(QStringLiteral("context.drawImage(%1, %2, %3, %4, %5);")
                      .arg(image, x, y, code.codeForWidthOfImage(image), code.codeForHeightOfImage(image)),
                  code);
    text += pLine(code.restoreGraphicsState(), code);
    return text;
}

// ---------------------------------------------------------------- clip

QString unsafeNegate(const QString& expression)
{
    // Works on the text alone: "-30" becomes "30" and "angle" becomes "-angle". This negates a
    // single term or a product; in a sum only the first term would change its sign.
    if (expression.startsWith(QLatin1Char('-')))
        return expression.mid(1);
    return QLatin1Char('-') + expression;
}

QString pathGraphicClip(DLCodeProcedural_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                        DLCodeProcedural& code)
{
    auto* p = dynamic_cast<DLPathGraphic*>(graphic.get());
    if (!p)
        return QString();
    code.requestCGContext();
    auto& own = visitorOf<DLCodeProcedural_PathGraphic>(*graphic, code, visitor);
    // The graphic's own transform, as its drawing would apply it, and undone
    // step by step afterwards: the clip stays, the transform does not.
    auto steps = DLCodeProcedural_RectangularGraphic::transformStepsOfGraphic(*p);
    // A Bézier graphic's or a polygon's outline is written in its group's
    // space, as its drawing writes it, unless it is turned or scaled about
    // its anchor: moved to the anchor as well, the clip would lie off by it.
    const bool outlineInGroupSpace = dynamic_cast<const DLBezier*>(p) || dynamic_cast<const DLPolygon*>(p);
    // Clears all three steps, so neither the transform nor its undoing is written for such an
    // outline.
    if (outlineInGroupSpace && !p->needsTransformation())
        steps = {};
    // A graphic in a frame is moved to its anchor even if it has no transform of its own, except
    // for the outlines written in the group's space.
    const bool translate = steps.translate || (code.frameOfGraphic(*p) && !outlineInGroupSpace);
    // The expressions are kept so that the undoing below uses the very same text as the step it
    // reverses.
    QString anchorX;
    QString anchorY;
    QString rotation;
    QString scaleX;
    QString scaleY;
    QString text;
    if (translate) {
        anchorX = own.usageExpressionForAnchorXOfGraphic(graphic, code);
        anchorY = own.usageExpressionForAnchorYOfGraphic(graphic, code);
        text += pLine(QStringLiteral("context.translate(%1, %2);").arg(anchorX, anchorY), code);
    }
    if (steps.rotate) {
        rotation = own.usageExpressionForRotationOfGraphic(graphic, code);
        // The rotation is in degrees, while the canvas expects radians.
        text += pLine(QStringLiteral("context.rotate(%1 * Math.PI / 180);").arg(rotation), code);
    }
    if (steps.scale) {
        scaleX = own.usageExpressionForScaleXOfGraphic(graphic, code);
        scaleY = own.usageExpressionForScaleYOfGraphic(graphic, code);
        text += pLine(QStringLiteral("context.scale(%1, %2);").arg(scaleX, scaleY), code);
    }
    text += QLatin1Char('\n');
    // The path is written while the transform is in force, and the canvas fixes its points as they
    // are added, so undoing the transform later does not move it.
    text += own.bezierPathDeclarationOfGraphic(graphic, code);
    text += pLine(clipStatement(graphic.get()), code);
    text += QLatin1Char('\n');
    // The inverse steps run in the opposite order, scale, rotation, translation, because each must
    // cancel the step applied last. Save and restore cannot be used here, as a restore would
    // remove the clip too.
    if (steps.scale)
        text += pLine(QStringLiteral("context.scale(1 / %1, 1 / %2);").arg(scaleX, scaleY), code);
    if (steps.rotate)
        text += pLine(QStringLiteral("context.rotate(%1 * Math.PI / 180);").arg(unsafeNegate(rotation)), code);
    if (translate)
        text += pLine(QStringLiteral("context.translate(%1, %2);").arg(unsafeNegate(anchorX), unsafeNegate(anchorY)),
                      code);
    return text;
}

// ---------------------------------------------------------------- text

QString textExpression(DLCodeProcedural_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                       DLCodeProcedural& code)
{
    const auto* p = dynamic_cast<const DLPathGraphic*>(graphic.get());
    // Something that is not a path graphic still yields an expression for an empty string, so the
    // caller can put the result into a statement.
    if (!p)
        return code.sanitizedStringExpressionForString(QString());
    // Bound text is read from its variable at drawing time; otherwise the design text is written
    // as a literal.
    if (bound(*p, "text"))
        return visitor.usageExpressionForVariableProperty(QStringLiteral("text"), *p, code);
    return visitorOf<DLCodeProcedural_PathGraphic>(*p, code, visitor).sanitizedStringOfText(p->text(), code);
}

QString textLines(DLCodeProcedural_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                  DLCodeProcedural& code)
{
    auto* p = dynamic_cast<DLPathGraphic*>(graphic.get());
    if (!p)
        return QString();
    auto& own = visitorOf<DLCodeProcedural_PathGraphic>(*graphic, code, visitor);
    const QString identifier = p->identifier();
    const QString whole = p->text();
    // The editor's layout: no padding, as wide as the rectangle less both
    // insets, unlimited in height.
    const platform::TextLayout layout = p->textLayout();
    // Lines that hold characters; an empty text has none (the layout still
    // gives it one empty line, as tall as the font).
    std::vector<platform::LineFragment> lines;
    for (const platform::LineFragment& fragment : layout.lineFragments()) {
        const platform::Range range = fragment.characterRange;
        // Skips fragments without characters and those whose range begins outside the text, so the
        // cutting below starts inside it.
        if (range.length <= 0 || range.location < 0 || range.location >= whole.size())
            continue;
        lines.push_back(fragment);
    }

    // The full rectangle is kept beside r, which may become the inset one.
    const QString frameRect = own.usageExpressionForFrameRectOfGraphic(graphic, code);
    QString r = frameRect;
    QString text;
    const double insetX = p->textInsetHorizontal();
    const double insetY = p->textInsetVertical();
    // One inset different from zero is enough. Without insets no extra variable is written and r
    // stays the full rectangle.
    if (!nearZero(insetX) || !nearZero(insetY)) {
        if (auto* js = javaScriptGenerator(code))
            js->requestInsetRectFunction();
        const QString inset = identifier + QStringLiteral("RectInset");
        text += pLine(QStringLiteral("var %1 = insetRect(%2, %3, %4);")
                          .arg(inset, frameRect, code.prettyFloat2(insetX), code.prettyFloat2(insetY)),
                      code);
        code.registerIdentifier(inset);
        r = inset;
    }

    const qint64 vertical = p->verticalAlignment();
    const QString totalHeight = identifier + QStringLiteral("TotalHeight");
    // Text aligned to the top does not need the height of the block, so the variable is left out.
    if (vertical != 0) {
        // An expression and not a number, so that the block's height follows a font size that
        // changes at drawing time.
        const QString size = own.usageExpressionForFontSizeOfGraphic(graphic, code);
        const double count = double(lines.size());
        const QString height =
            nearZero(count - 1) ? size : QStringLiteral("%1 * %2").arg(size, code.prettyFloat2(count));
        // The block is as tall as the layout's lines, a share of the font
        // size each that depends on the font (its ascent, descent and line
        // gap): the editor places the block by that height.
        const double fontSize = p->fontSize();
        // For a font size of 10, three lines and a used height of 36 the share is 36 / (10 * 3) =
        // 1.2, and the variable becomes size * 3 * 1.2. Without lines or with a font size of 0 the
        // division is avoided and 1.3 is used. The share is printed rounded to four decimals.
        const double perLine = count > 0 && fontSize > 0 ? layout.usedRect().size.height / (fontSize * count) : 1.3;
        text += pLine(QStringLiteral("var %1 = %2 * %3;")
                          .arg(totalHeight, height, QString::number(std::round(perLine * 10000) / 10000, 'g', 6)),
                      code);
        code.registerIdentifier(totalHeight);
    }

    const quint64 alignment = p->horizontalAlignment();
    for (const platform::LineFragment& fragment : lines) {
        const platform::Range range = fragment.characterRange;
        // The fragment includes the blanks or line break that end the line. They are cut off
        // because the canvas would count them in the width and shift centred or right-aligned
        // text. The length is limited to what is left of the text.
        const QString characters = foundation::stringByTrimmingTrailingWhitespaceAndNewlineCharacters(
            whole.mid(qsizetype(range.location), qsizetype(std::min<qint64>(range.length, whole.size() - range.location))));
        // If one line holds the whole text, the text's own expression is written, so a bound
        // variable is used. Otherwise each line is a literal piece of the design text.
        const QString string = characters == whole ? own.usageExpressionForTextOfGraphic(graphic, code)
                                                   : own.sanitizedStringOfText(characters, code);
        QString x;
        // The right edge comes from the inset rectangle. The middle can come from the full one,
        // since equal insets on both sides leave the middle where it is.
        if (alignment == 1)
            x = code.maxXFromExpression(r);
        else if (alignment == 2)
            x = code.midXFromExpression(frameRect);
        else
            // The fragment's x plus its first glyph's offset in it: where the
            // used part of the line starts.
            x = code.expressionPlusConstant(code.minXFromExpression(r), fragment.usedRect.origin.x);
        // The canvas places text by its baseline unless told otherwise, so the layout's baseline
        // is added to the top without any change.
        QString y = code.expressionPlusConstant(code.minYFromExpression(r), fragment.baseline);
        // Whole points from the top, as the editor rounds the free room.
        if (vertical == 1)
            y = QStringLiteral("%1 + Math.floor((%2 - %3) / 2)").arg(y, code.heightRectAccessorFromExpression(r), totalHeight);
        else if (vertical == 2)
            y = QStringLiteral("%1 + %2 - %3").arg(y, code.heightRectAccessorFromExpression(r), totalHeight);
        // Lines left out above write nothing, but the others keep their place, since each baseline
        // comes from the layout and not from a running count.
        text += pLine(QStringLiteral("context.fillText(%1, %2, %3);").arg(string, x, y), code);
    }
    return text;
}

} // namespace codegen::javascript
