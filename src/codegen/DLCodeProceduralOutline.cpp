// Outlines in generated code: the path variable built element by element,
// each point an expression that follows its bound values or its resizing
// frame; how the points of Bézier graphics and polygons follow a frame and
// which frame; the angles of ovals and the corner radius of rounded
// rectangles.

#include "codegen/DLCodeProceduralVisitors.h"
#include "model/graphics/DLDrawingPlan.h"

#include "codegen/DLCodeProcedural.h"
#include "model/providers/DLValueProvider.h"
#include "foundation/DLGeometry.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLPolygon.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/paths/DLBezierPathPointData.h"
#include "model/library/DLVariable.h"
#include "platform/AffineTransform.h"
#include "codegen/DLCodeNumbers.h"

#include <algorithm>
#include <cmath>

using codegen::marker;

namespace {

using dlcode::nearlyZero;

} // namespace

// ---------------------------------------------------------------- the outline

QString DLCodeProcedural_PathGraphic::declarationOfBezierPathForBezierPath(const platform::BezierPath& path,
                                                                           const std::shared_ptr<DLGraphic>& graphic,
                                                                           DLCodeProcedural& code)
{
    // A null graphic gives empty text. The check has to come first, because the visitor and the
    // identifier are both taken from the dereferenced graphic.
    if (!graphic)
        return QString();
    // The statements are written by the graphic's own visitor, not by the one the call came in on,
    // so its overrides decide the syntax and the frame each point follows.
    auto& visitor = pathVisitor(*graphic, code);
    // The gradient bounds and the image clip build the same name, identifier plus "Path", on their
    // own. A new suffix has to be changed there as well, or the generated code refers to a
    // variable that was never declared.
    const QString identifier = graphic->identifier() + QStringLiteral("Path");
    QString text = line(visitor.declarationOfBezierPathVariableWithIdentifier(identifier, code), code);

    // The result is null for graphics that aren't Bézier graphics. Their points then have no data
    // and no bound values, and their indices are counted on without wrapping.
    const auto* bezier = dynamic_cast<const DLBezier*>(graphic.get());
    const bool flipped = code.isFlipped();
    // The data of a point, its index taken round the contour: the curve
    // that closes a contour ends on the contour's first point.
    const auto dataOf = [bezier](qint64 index, qint64 contour) -> DLBezierPathPointDataPtr {
        return bezier ? bezier->pathPointDataForPointAtIndex(index, contour) : nullptr;
    };
    // In a contour of 4 points the closing curve runs from point 3 to index 4, and 4 % 4 gives
    // point 0. An unknown contour or an empty one leaves the index as it is, which also keeps the
    // modulo from dividing by zero.
    const auto wrapped = [bezier](qint64 index, qint64 contour) {
        if (!bezier || !bezier->path() || contour < 0 || contour >= bezier->path()->numberOfContours())
            return index;
        const qint64 count = bezier->path()->numberOfPointsInContour(contour);
        return count > 0 ? index % count : index;
    };
    // The pointer is only borrowed from the point's data. The callers keep that data in a local
    // variable until the expression has been built.
    const auto central = [](const DLBezierPathPointDataPtr& data, bool horizontal) -> const DLValueProvider* {
        if (!data)
            return nullptr;
        return horizontal ? data->providerCentralX().get() : data->providerCentralY().get();
    };
    // The position is converted to the target's origin here, once, for moves, lines and curves
    // alike. What pointExpressionForPoint receives is already origin-aware and must not be
    // converted again.
    const auto point = [&](platform::Point position, const DLValueProvider* x, const DLValueProvider* y,
                           qint64 index, qint64 contour) {
        return visitor.pointExpressionForPoint(DLCode::originAwarePointForPoint(position, flipped), x, y, index,
                                               contour, graphic, code);
    };

    // Here p is the index of the last point reached in the current contour and c is the contour's
    // index. Both start at -1, as the first MoveTo raises c to 0 and sets p to 0.
    qint64 p = -1;
    qint64 c = -1;
    const int count = path.elementCount();
    for (int i = 0; i < count; ++i) {
        // A path of many points makes a long text: room for all of it is
        // made once, from the length of the first lines, not by growing it
        // again and again.
        if (i == 16 && count > 1024)
            text.reserve(qsizetype(double(text.size()) / i * (count + 1) * 1.125));
        // A curve fills all three entries: the two control points first, then the end point. Moves
        // and lines use only the first entry.
        platform::Point points[3];
        switch (path.elementAtIndex(i, points)) {
        case platform::PathElementType::MoveTo: {
            // A MoveTo as the last element starts a contour that draws nothing, so no line is
            // written for it. Since it is the last element, returning here skips nothing else.
            if (i == count - 1)
                return text;
            ++c;
            const auto data = dataOf(0, c);
            text += line(visitor.expressionMoveToPoint(point(points[0], central(data, true), central(data, false), 0, c),
                                                       identifier, code),
                         code);
            p = 0;
            break;
        }
        case platform::PathElementType::LineTo: {
            // Only the index used for looking up data is wrapped. The counter p itself runs on, so
            // a line back to the start of a 4-point contour looks up point 0 while p becomes 4.
            const qint64 index = wrapped(p + 1, c);
            const auto data = dataOf(index, c);
            text += line(visitor.expressionLineToPoint(
                             point(points[0], central(data, true), central(data, false), index, c), identifier, code),
                         code);
            ++p;
            break;
        }
        case platform::PathElementType::CurveTo: {
            const qint64 startIndex = wrapped(p, c);
            const qint64 endIndex = wrapped(p + 1, c);
            const auto a = dataOf(startIndex, c);
            const auto b = dataOf(endIndex, c);
            // A control point without a provider of its own falls back to the provider of its
            // central point and so moves along with it. With the central value at 10 and the
            // control point at 14, pointExpressionForPoint finds an offset of 4 and writes the
            // central expression plus 4.
            const auto handle = [&](const DLBezierPathPointDataPtr& data, bool exiting, bool horizontal) {
                if (!data)
                    return static_cast<const DLValueProvider*>(nullptr);
                const auto& provider = exiting ? (horizontal ? data->providerExitingX() : data->providerExitingY())
                                               : (horizontal ? data->providerEnteringX() : data->providerEnteringY());
                return provider ? static_cast<const DLValueProvider*>(provider.get()) : central(data, horizontal);
            };
            // The builder takes the end point first, while the path element stores it last. All
            // three are plain strings, so a swapped pair would compile and draw a wrong curve. The
            // first control point goes with the start point's index and the second with the end
            // point's, so each handle follows the same frame as the point it belongs to.
            const QString end = point(points[2], central(b, true), central(b, false), endIndex, c);
            const QString control1 = point(points[0], handle(a, true, true), handle(a, true, false), startIndex, c);
            const QString control2 = point(points[1], handle(b, false, true), handle(b, false, false), endIndex, c);
            text += line(visitor.expressionCurveToPoint(end, control1, control2, identifier, code), code);
            ++p;
            break;
        }
        // Closing changes neither p nor c. The counters are set anew only by the MoveTo that opens
        // the next contour.
        case platform::PathElementType::ClosePath:
            text += line(visitor.expressionClosePathIdentifier(identifier, code), code);
            break;
        }
    }
    return text;
}

QString DLCodeProcedural_PathGraphic::declarationOfBezierPathVariableWithIdentifier(const QString&, DLCodeProcedural&)
{
    // The general visitor has no target syntax, so this and the four statement builders below
    // return markers. Each marker names the step for which an override is needed, and it ends up
    // in the generated text where the statement would be.
    return marker("BezierPathVariableDeclarationCodeGenError");
}

QString DLCodeProcedural_PathGraphic::expressionMoveToPoint(const QString&, const QString&, DLCodeProcedural&)
{
    return marker("MoveToExpressionCodeGenError");
}

QString DLCodeProcedural_PathGraphic::expressionLineToPoint(const QString&, const QString&, DLCodeProcedural&)
{
    return marker("LineToExpressionCodeGenError");
}

QString DLCodeProcedural_PathGraphic::expressionCurveToPoint(const QString&, const QString&, const QString&,
                                                             const QString&, DLCodeProcedural&)
{
    return marker("CurveToExpressionCodeGenError");
}

QString DLCodeProcedural_PathGraphic::expressionClosePathIdentifier(const QString&, DLCodeProcedural&)
{
    return marker("ClosePathExpressionCodeGenError");
}

// ---------------------------------------------------------------- one point

QString DLCodeProcedural_PathGraphic::pointExpressionForPoint(platform::Point point, const DLValueProvider* providerX,
                                                              const DLValueProvider* providerY, qint64 index,
                                                              qint64 contourIndex,
                                                              const std::shared_ptr<DLGraphic>& graphic,
                                                              DLCodeProcedural& code)
{
    // The questions about frame and alignment go to the graphic's own visitor, so the per-point
    // answers of Bézier graphics and polygons are used even when the call arrives on a general
    // visitor. Without a graphic this visitor answers itself.
    auto& visitor = graphic ? pathVisitor(*graphic, code) : *this;
    // Only a frameCompatibility of 2 leads to the frame route. If the graphic has another value,
    // no frame is found, or the frame has no entry in the table, control falls through to the
    // bound values below.
    if (graphic && graphic->frameCompatibility() == 2) {
        if (const auto frame = visitor.frameForPointAtIndex(index, contourIndex, graphic, code)) {
            const auto entry = code.optimizedFrameForFrame().value(frame->key());
            if (entry) {
                // The old frame is origin-aware, as is the point passed in, so the two can be
                // compared directly. Mixing in an unconverted rectangle would misplace points
                // vertically on flipped targets.
                const platform::Rect oldFrame = entry->originAwareRectForFrameInGroupSpace();
                const qint64 xAlignment = visitor.xOriginAwareAlignmentForPointAtIndex(index, contourIndex, graphic, code);
                const qint64 yAlignment = visitor.yOriginAwareAlignmentForPointAtIndex(index, contourIndex, graphic, code);
                // Alignments 0 and 1 are exempt from the extent check; any other value counts as
                // proportional, including the default of 2. A frame of width 0 therefore warns for
                // an x alignment of 2 but not for 1. The warning doesn't stop the point, whose
                // expression is still built below.
                const bool proportionalX = xAlignment != 0 && xAlignment != 1;
                const bool proportionalY = yAlignment != 0 && yAlignment != 1;
                if ((proportionalX && nearlyZero(oldFrame.size.width))
                    || (proportionalY && nearlyZero(oldFrame.size.height))) {
                    DLCodeWarning::Objects objects;
                    objects.insert(graphic);
                    code.addWarningWithMessage(
                        QStringLiteral("%1 has no extent to share its frame's resizing by; that share is 0.")
                            .arg(graphic->description()),
                        objects, true);
                }
                // A point that follows a frame is finished here. Its providers are not consulted,
                // so the frame takes precedence over bound values.
                return visitor.autoresizingPointExpressionForPoint(point, oldFrame, entry->identifier(), xAlignment,
                                                                   yAlignment, code);
            }
        }
    }

    // This is how far the drawn point lies from its bound value. A point at 14 bound to a value of
    // 10 gives 4, which is added to the expression later, so the outline keeps its drawn shape
    // while the variable moves it.
    const double dx = providerX ? point.x - providerX->doubleValue() : 0;
    const double dy = providerY ? point.y - providerY->doubleValue() : 0;
    // A single reference to a point variable has no place for an offset. It is used only when both
    // coordinates are bound, the point lies on the bound values, and neither provider's expression
    // carries an offset of its own. Otherwise the point is put together from two coordinates.
    if (code.wantsVariablePointInBezierAsSingleVariableReference() && providerX && providerY && nearlyZero(dx)
        && nearlyZero(dy) && nearlyZero(DLGraphic::offsetOfValueProviderExpression(providerX))
        && nearlyZero(DLGraphic::offsetOfValueProviderExpression(providerY))) {
        if (const DLVariable* variable = DLVariable::singlePointVariableOfProviders(*providerX, *providerY)) {
            // If the object registered for the variable isn't a variable visitor, the cast yields
            // null and the shared procedural one is used.
            auto* variableVisitor = dynamic_cast<DLCodeProcedural_Variable*>(code.codeGenClassOfObject(*variable));
            return (variableVisitor ? *variableVisitor : proceduralVisitor<DLCodeProcedural_Variable>())
                .usageExpressionOfVariable(*variable, code);
        }
    }

    // Each coordinate is decided by itself, so a point with a bound x and a free y becomes an
    // expression beside a plain number. A provider without a graphic also gives a number, because
    // the usage expression needs the graphic it is used in.
    const auto coordinate = [&](double value, const DLValueProvider* provider, double offset) {
        if (!provider || !graphic)
            return code.prettyFloat2(value);
        return code.expressionPlusConstant(visitor.usageExpressionForValueProvider(*provider, *graphic, code), offset);
    };
    return code.pointFromExpressionX(coordinate(point.x, providerX, dx), coordinate(point.y, providerY, dy));
}

QString DLCodeProcedural_PathGraphic::autoresizingPointExpressionForPoint(platform::Point point,
                                                                          const platform::Rect& oldFrameRect,
                                                                          const QString& newFrameRect,
                                                                          qint64 xAlignment, qint64 yAlignment,
                                                                          DLCodeProcedural& code)
{
    // The axes are resized independently, each with its own alignment, so a point can keep one
    // kind of alignment across and another one down.
    return code.pointFromExpressionX(autoresizingXExpressionForPoint(point, oldFrameRect, newFrameRect, xAlignment, code),
                                     autoresizingYExpressionForPoint(point, oldFrameRect, newFrameRect, yAlignment, code));
}

qint64 DLCodeProcedural_PathGraphic::xOriginAwareAlignmentForPointAtIndex(qint64, qint64,
                                                                          const std::shared_ptr<DLGraphic>&,
                                                                          DLCodeProcedural&)
{
    // In pointExpressionForPoint 2 counts as proportional, so graphics without their own rule are
    // scaled with their frame in both directions.
    return 2;
}

qint64 DLCodeProcedural_PathGraphic::yOriginAwareAlignmentForPointAtIndex(qint64, qint64,
                                                                          const std::shared_ptr<DLGraphic>&,
                                                                          DLCodeProcedural&)
{
    return 2;
}

std::shared_ptr<DLGraphic> DLCodeProcedural_PathGraphic::frameForPointAtIndex(qint64, qint64,
                                                                              const std::shared_ptr<DLGraphic>& graphic,
                                                                              DLCodeProcedural& code)
{
    // By default the index is ignored and all points follow the one frame of the graphic. Bézier
    // graphics override this to choose a frame for each point.
    return graphic ? code.frameOfGraphic(*graphic) : nullptr;
}

// ---------------------------------------------------------------- Bézier graphics

QString DLCodeProcedural_Bezier::bezierPathDeclarationOfGraphic(const std::shared_ptr<DLGraphic>&, DLCodeProcedural&)
{
    return marker("BezierPathDeclarationOfBezierCodeGenError");
}

// The alignment is settled in three steps whose order matters: the point's alignment, the flip for
// the target's origin, then the override by a group that can't stretch. Without any point data the
// starting value remains, 1 across and 0 down.
qint64 DLBezierPointAlignment(qint64 index, qint64 contour, const DLGraphic* graphic,
                              const std::shared_ptr<DLGraphic>& frame, bool horizontal, bool flipped)
{
    const auto* bezier = dynamic_cast<const DLBezier*>(graphic);
    qint64 alignment = horizontal ? 1 : 0;
    if (bezier && frame && bezier->path()) {
        alignment = bezier->effectiveAlignmentOfPointAtIndex(index, contour, *bezier->path(), horizontal, *frame);
    } else if (const auto data = bezier ? bezier->pathPointDataForPointAtIndex(index, contour) : nullptr) {
        // No frame to ask: the point's own alignment.
        alignment = horizontal ? data->xAlignment() : data->yAlignment();
    }
    // Only the vertical direction depends on where the origin lies. Flipping comes before the
    // group's rule, so the 1 set there reaches the caller unchanged.
    if (!horizontal && flipped)
        alignment = DLFlippedAlignment(alignment);
    // When the frame is a group that isn't flexible in this direction, the result is 1 whatever
    // the point itself asks for. Other frames, and a null one, fail the cast and leave the
    // alignment alone.
    if (const auto* group = dynamic_cast<const DLGroup*>(frame.get()))
        if (!(horizontal ? group->flexibleWidth() : group->flexibleHeight()))
            alignment = 1;
    return alignment;
}

namespace {

// Both axes go through this helper, so they ask with the same frame and the same flip setting. A
// null graphic is allowed and is passed on with a null frame.
qint64 bezierAlignment(qint64 index, qint64 contour, const std::shared_ptr<DLGraphic>& graphic, bool horizontal,
                       DLCodeProcedural& code)
{
    return DLBezierPointAlignment(index, contour, graphic.get(), graphic ? code.frameOfGraphic(*graphic) : nullptr,
                                  horizontal, code.isFlipped());
}

} // namespace

qint64 DLCodeProcedural_Bezier::xOriginAwareAlignmentForPointAtIndex(qint64 index, qint64 contourIndex,
                                                                     const std::shared_ptr<DLGraphic>& graphic,
                                                                     DLCodeProcedural& code)
{
    return bezierAlignment(index, contourIndex, graphic, true, code);
}

qint64 DLCodeProcedural_Bezier::yOriginAwareAlignmentForPointAtIndex(qint64 index, qint64 contourIndex,
                                                                     const std::shared_ptr<DLGraphic>& graphic,
                                                                     DLCodeProcedural& code)
{
    return bezierAlignment(index, contourIndex, graphic, false, code);
}

std::shared_ptr<DLGraphic> DLCodeProcedural_Bezier::frameForPointAtIndex(qint64 index, qint64 contourIndex,
                                                                         const std::shared_ptr<DLGraphic>& graphic,
                                                                         DLCodeProcedural& code)
{
    // The frame is looked up by point and contour among the frames of the drawing, so points of
    // one path can follow different frames.
    return DLBezierFrameForPoint(graphic.get(), index, contourIndex, code.frames());
}

// ---------------------------------------------------------------- polygons and stars

QString DLCodeProcedural_Polygon::bezierPathDeclarationOfGraphic(const std::shared_ptr<DLGraphic>&, DLCodeProcedural&)
{
    return marker("PolygonBezierPathDeclarationOfGraphicCodeGenError");
}

// The point and contour indices are ignored: all corners of a polygon share one alignment per
// axis, so the shape is resized as a whole and its corners don't drift apart.
qint64 DLCodeProcedural_Polygon::xOriginAwareAlignmentForPointAtIndex(qint64, qint64,
                                                                      const std::shared_ptr<DLGraphic>& graphic,
                                                                      DLCodeProcedural& code)
{
    return DLPolygonPointAlignment(graphic.get(), graphic ? code.frameOfGraphic(*graphic) : nullptr, true,
                                   code.isFlipped());
}

qint64 DLCodeProcedural_Polygon::yOriginAwareAlignmentForPointAtIndex(qint64, qint64,
                                                                      const std::shared_ptr<DLGraphic>& graphic,
                                                                      DLCodeProcedural& code)
{
    return DLPolygonPointAlignment(graphic.get(), graphic ? code.frameOfGraphic(*graphic) : nullptr, false,
                                   code.isFlipped());
}

// ---------------------------------------------------------------- ovals

QString DLCodeProcedural_Oval::bezierPathDeclarationOfGraphic(const std::shared_ptr<DLGraphic>&, DLCodeProcedural&)
{
    return marker("BezierPathDeclarationOfGraphicCodeGenError");
}

namespace {

// The property name and the flag have to mean the same end of the arc. A bound angle is found by
// the name, an unbound one by the flag, so a mismatch would show only in one of the two cases.
QString ovalAngle(DLCodeProcedural_Oval& visitor, const std::shared_ptr<DLGraphic>& graphic, const QString& property,
                  bool start, DLCodeProcedural& code)
{
    const auto* oval = dynamic_cast<const DLOval*>(graphic.get());
    if (!oval)
        return code.prettyFloat2(0);
    // The value of a bound angle is known only when the generated code runs, so on flipped targets
    // the minus sign is written into the expression. An unbound angle is converted now and comes
    // out as a finished number.
    if (DLCodeProcedural_Graphic::isPropertyBound(*oval, property))
        return (code.isFlipped() ? QStringLiteral("-") : QString())
            + visitor.usageExpressionForVariableProperty(property, *oval, code);
    return code.prettyFloat2(DLCode::flipAwareAngle(start ? oval->startAngle() : oval->endAngle(), code.isFlipped()));
}

} // namespace

QString DLCodeProcedural_Oval::usageExpressionForStartAngleOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                     DLCodeProcedural& code)
{
    return ovalAngle(*this, graphic, QStringLiteral("startAngle"), true, code);
}

QString DLCodeProcedural_Oval::usageExpressionForEndAngleOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                   DLCodeProcedural& code)
{
    return ovalAngle(*this, graphic, QStringLiteral("endAngle"), false, code);
}

// ---------------------------------------------------------------- rounded rectangles

QString DLCodeProcedural_RoundedRectangle::bezierPathDeclarationOfGraphic(const std::shared_ptr<DLGraphic>&,
                                                                          DLCodeProcedural&)
{
    return marker("BezierPathRoundedRectCodeGenError");
}

QString DLCodeProcedural_RoundedRectangle::usageExpressionForCornerRadiusOfGraphic(
    const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code)
{
    const auto* rectangle = dynamic_cast<const DLRoundedRectangle*>(graphic.get());
    // For a graphic of another type the radius is written as 0, so the caller still gets a valid
    // number expression.
    if (!rectangle)
        return code.prettyFloat2(0);
    const QString property = QStringLiteral("cornerRadius");
    if (isPropertyBound(*rectangle, property))
        return usageExpressionForVariableProperty(property, *rectangle, code);
    // An unbound radius is written in its clamped form, not as it was entered. The clamping
    // concerns this number only; a bound radius has already been returned as an expression.
    return code.prettyFloat2(rectangle->clampedCornerRadius());
}
