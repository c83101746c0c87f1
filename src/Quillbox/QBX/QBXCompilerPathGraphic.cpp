// Outlines rebuilt point by point: the outline declaration that every shape
// visitor shares, the expressions of one point (constant, bound per
// coordinate, or moved by a resizing frame), the resizing of one coordinate
// (which the anchors of rectangular graphics use too), and the frames and
// alignments that Bézier points and polygon corners follow.

#include "Quillbox/QBX/QBXCompilerGraphicVisitors.h"

#include "Quillbox/QBX/QBXInstruction.h"
#include "codegen/DLCodeProceduralVisitors.h"
#include "model/providers/DLValueProvider.h"
#include "foundation/DLGeometry.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLDrawingPlan.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/graphics/DLPolygon.h"
#include "model/library/DLLibraryItem.h"
#include "model/library/DLVariable.h"
#include "model/paths/DLBezierPathPointData.h"
#include "model/paths/DLPath.h"
#include "platform/AffineTransform.h"
#include "Quillbox/QBX/QBXCompilerHelpers.h"

#include <algorithm>

namespace {

using qbxcompile::warning;

// One resized coordinate over the new rectangle's minimum, maximum and
// extent instructions of the axis.
QBXBytecodePtr resizedCoordinate(double value, double oldMin, double oldExtent, const QBXBytecodePtr& newFrameRect,
                                 qint64 alignment, unsigned getMin, unsigned getMax, unsigned getExtent)
{
    // A relative position in a frame without extent has no share to keep
    // (dividing by the extent would write NaN or infinity into the
    // program); like the model's own resizing it keeps the distance to the
    // minimum edge.
    if (alignment != 0 && alignment != 1 && QBXIsNegligibleExtent(oldExtent))
        alignment = 1;
    // The point keeps its distance to the minimum edge, so the offset is a constant taken from the
    // old frame. A value of 30 in a frame starting at 10 becomes the new minimum plus 20, whatever
    // the new extent is.
    if (alignment == 1)
        return QBXCompiler_Graphic::expressionPlusConstant(QBXBytecodeWithOperand(getMin, newFrameRect),
                                                          value - oldMin);
    // The same for the maximum edge, where the offset of an inner point is negative: a value of 90
    // in a frame from 10 to 110 becomes the new maximum plus -20.
    if (alignment == 0)
        return QBXCompiler_Graphic::expressionPlusConstant(QBXBytecodeWithOperand(getMax, newFrameRect),
                                                          value - (oldMin + oldExtent));
    // Every alignment other than 0 and 1 ends here and scales with the frame. A value of 35 in a
    // frame from 10 to 110 has the share 0.25, so a new frame from 0 to 200 puts it at 50. The
    // division relies on the check at the top, which has already turned a negligible extent into
    // alignment 1.
    const double share = (value - oldMin) / oldExtent;
    // The share is multiplied by the new extent when the program runs, which also multiplies its
    // rounding error. It therefore goes through float5 and not through the prettyFloat2 used for
    // plain coordinates.
    return QBXBytecodeWithTwoOperands(
        QBXInstructionAdd, QBXBytecodeWithOperand(getMin, newFrameRect),
        QBXBytecodeWithTwoOperands(QBXInstructionMul, QBXCompiler::float5(share),
                                   QBXBytecodeWithOperand(getExtent, newFrameRect)));
}

} // namespace

// Suffixes that are put behind a graphic's identifier to name its variables. The outline is stored
// under the identifier plus "Path", and a clip reads the identifier plus "Transformation", so a
// new suffix used in such a name belongs in this set as well.
QSet<QString> QBXCompiler_PathGraphic::allIdentifierSuffixes() const
{
    return {QStringLiteral("Style"),    QStringLiteral("FontAttributes"), QStringLiteral("Path"),
            QStringLiteral("Pattern"),  QStringLiteral("Bounds"),         QStringLiteral("ResizeRatio"),
            QStringLiteral("Transform"), QStringLiteral("Transformation"), QStringLiteral("RotatedPath"),
            QStringLiteral("Inset"),    QStringLiteral("Font"),           QStringLiteral("OpaqueShadow"),
            QStringLiteral("OpaqueTextShadow")};
}

// Appends the outline to the declarations that the rectangular base class makes. The outline comes
// from the visitor registered for the graphic's own class, so a Bézier graphic or a polygon
// supplies its own, even when this method runs on another visitor object.
QBXBytecodePtr QBXCompiler_PathGraphic::declarationsOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                              QBXCompiler& code)
{
    auto result = QBXCompiler_RectangularGraphic::declarationsOfGraphic(graphic, code);
    const auto* p = dynamic_cast<const DLPathGraphic*>(graphic.get());
    // A missing item and an item that reports itself null count alike as no paint. A graphic with
    // text but neither fill nor stroke therefore gets no outline here. The test also covers a
    // graphic of another class, since the cast then leaves p null.
    const bool nothingToDraw = !p || ((!p->fill() || p->fill()->isNull()) && (!p->strokeColor() || p->strokeColor()->isNull()));
    if (!nothingToDraw)
        result->appendData(
            *QBXGraphicVisitorOf<QBXCompiler_PathGraphic>(*graphic, code).bezierPathDeclarationOfGraphic(graphic, code));
    return result;
}

// Fallback for a shape whose visitor brings no outline of its own: it yields the result of a
// warning. The Bézier and polygon visitors replace it with outlineDeclaration.
QBXBytecodePtr QBXCompiler_PathGraphic::bezierPathDeclarationOfGraphic(const std::shared_ptr<DLGraphic>&, QBXCompiler&)
{
    return warning("BezierPathDeclarationCodeGenError");
}

// ---------------------------------------------------------------- the outline

QBXBytecodePtr QBXCompiler_PathGraphic::declarationOfBezierPathVariableWithIdentifier(const QString& identifier,
                                                                                      QBXCompiler& code)
{
    // Stores a newly made path under the name. The caller goes on appending to the returned
    // bytecode, so the points follow the declaration directly.
    return code.setOf(identifier, QBXBytecodeWithInstruction(QBXInstructionMakePath));
}

// Writes a program that makes the path, puts it on the stack and then adds one element after
// another, operands before each instruction. Positions come from the given path, while bindings
// come from the model's point data. The two are matched only by counting points and contours, so
// the counters below must advance exactly as the model numbers its points. A null graphic gives
// empty bytecode.
QBXBytecodePtr QBXCompiler_PathGraphic::declarationOfBezierPathForBezierPath(const platform::BezierPath& path,
                                                                             const std::shared_ptr<DLGraphic>& graphic,
                                                                             QBXCompiler& code)
{
    if (!graphic)
        return QBXBytecode::bytecode();
    auto& visitor = QBXGraphicVisitorOf<QBXCompiler_PathGraphic>(*graphic, code);
    // clipOfGraphic builds the same name to read the finished path back, so the two have to change
    // together.
    const QString identifier = graphic->identifier() + QStringLiteral("Path");
    auto result = visitor.declarationOfBezierPathVariableWithIdentifier(identifier, code);
    result->appendData(*code.idOf(identifier));

    // Bindings for single points are looked up in Bézier graphics only. For other shapes dataOf
    // yields null and the points count as unbound, although a resizing frame can still move them.
    const auto* bezier = dynamic_cast<const DLBezier*>(graphic.get());
    const bool flipped = code.isFlipped();
    // The lookups below return raw pointers to providers held by this data. Each case of the
    // switch therefore keeps the data in a local variable until its expressions are built.
    const auto dataOf = [bezier](qint64 index, qint64 contour) -> DLBezierPathPointDataPtr {
        return bezier ? bezier->pathPointDataForPointAtIndex(index, contour) : nullptr;
    };
    const auto central = [](const DLBezierPathPointDataPtr& data, bool horizontal) -> const DLValueProvider* {
        if (!data)
            return nullptr;
        return horizontal ? data->providerCentralX().get() : data->providerCentralY().get();
    };
    // A handle without a binding of its own follows its point's binding.
    const auto handle = [&central](const DLBezierPathPointDataPtr& data, bool exiting,
                                   bool horizontal) -> const DLValueProvider* {
        if (!data)
            return nullptr;
        // The choice is made per coordinate: a handle may have its own binding for x and still
        // follow the point's binding for y. With the point bound to a value of 100 and the handle
        // at 110, the handle is compiled as that binding plus 10.
        const auto& provider = exiting ? (horizontal ? data->providerExitingX() : data->providerExitingY())
                                       : (horizontal ? data->providerEnteringX() : data->providerEnteringY());
        return provider ? provider.get() : central(data, horizontal);
    };
    struct Coordinates {
        QBXBytecodePtr x;
        QBXBytecodePtr y;
        // An unbound point outside any resizing frame is two plain numbers:
        // written straight into the path's program, without a fragment each.
        platform::Point plain;
    };
    // Points move with a frame only through a frame the compiler kept.
    const bool resizesPoints = graphic->frameCompatibility() == 2 && !code.optimizedFrameForFrame().isEmpty();
    const auto pointExpressions = [&](platform::Point position, const DLValueProvider* x, const DLValueProvider* y,
                                      qint64 index, qint64 contour) {
        Coordinates c;
        // The position is converted to the program's orientation before anything is derived from
        // it. The frame rectangles it is compared with later are origin-aware too, and mixing the
        // two would mirror the distances to the edges.
        const platform::Point point = DLCode::originAwarePointForPoint(position, flipped);
        // Leaving x and y null marks the point as plain, which is what append tests. All three
        // conditions are needed: an unbound point still needs expressions when a frame can move
        // it.
        if (!x && !y && !resizesPoints) {
            c.plain = point;
            return c;
        }
        // Both results are set on every route through this call, so append can decide from x
        // alone.
        visitor.getPointExpressionsForPoint(point, x, y, index, contour, graphic, code, &c.x, &c.y);
        return c;
    };
    const auto append = [&result](const Coordinates& c) {
        if (!c.x) {
            QBXAppendRoundedNumber(*result, 2, c.plain.x);
            QBXAppendRoundedNumber(*result, 2, c.plain.y);
            return;
        }
        result->appendData(*c.x);
        result->appendData(*c.y);
    };

    // Both counters start before the first element, so the first move makes contour 0 and point 0.
    // A line advances to its end point before the lookup, while a curve needs both its ends and
    // advances afterwards. After a move, a line and a curve, the points used are 0, then 1, then 1
    // and 2.
    qint64 i = -1;
    qint64 k = -1;
    const int count = path.elementCount();
    for (int e = 0; e < count; ++e) {
        // Three places suffice for the largest element: a curve delivers its two control points
        // first and its end point last, while moves and lines use the first place only.
        platform::Point points[3];
        switch (path.elementAtIndex(e, points)) {
        case platform::PathElementType::MoveTo: {
            // A final move adds nothing to draw.
            if (e == count - 1)
                return result;
            ++k;
            i = 0;
            const auto data = dataOf(0, k);
            append(pointExpressions(points[0], central(data, true), central(data, false), 0, k));
            result->appendInstruction(QBXInstructionPathMoveTo);
            break;
        }
        case platform::PathElementType::LineTo: {
            ++i;
            const auto data = dataOf(i, k);
            append(pointExpressions(points[0], central(data, true), central(data, false), i, k));
            result->appendInstruction(QBXInstructionPathAddLineTo);
            break;
        }
        case platform::PathElementType::CurveTo: {
            // The curve that closes a contour ends on the point after the
            // last, which the cyclic lookup finds as the contour's first.
            const auto start = dataOf(i, k);
            // In a closed contour of four points the last curve starts at index 3 and asks for
            // index 4, which the lookup takes as point 0. The closing curve thereby gets the first
            // point's bindings and entering handle.
            const auto end = dataOf(i + 1, k);
            // Compiled end point first, so a name first met there gets its
            // index before the handles' names.
            const Coordinates endPoint =
                pointExpressions(points[2], central(end, true), central(end, false), i + 1, k);
            // The first control point leaves the start and the second enters the end. Each is
            // passed the index of the point it belongs to, so in a resizing frame it takes that
            // point's frame and alignment and the curve keeps its shape around the point.
            const Coordinates control1 =
                pointExpressions(points[0], handle(start, true, true), handle(start, true, false), i, k);
            const Coordinates control2 =
                pointExpressions(points[1], handle(end, false, true), handle(end, false, false), i + 1, k);
            // The path instruction takes its operands in this order, which differs from the order
            // of compiling above.
            append(control1);
            append(control2);
            append(endPoint);
            result->appendInstruction(QBXInstructionPathAddCurveTo);
            ++i;
            break;
        }
        // Closing adds no point, so the counters stay as they are; the next contour's move resets
        // the point index and advances the contour.
        case platform::PathElementType::ClosePath: result->appendInstruction(QBXInstructionPathClose); break;
        }
    }
    return result;
}

// ---------------------------------------------------------------- one point

void QBXCompiler_PathGraphic::getPointExpressionsForPoint(platform::Point point, const DLValueProvider* providerX,
                                                          const DLValueProvider* providerY, qint64 index,
                                                          qint64 contourIndex, const std::shared_ptr<DLGraphic>& graphic,
                                                          QBXCompiler& code, QBXBytecodePtr* resultX,
                                                          QBXBytecodePtr* resultY)
{
    // Three ways are tried in turn: a resizing frame, a single point variable for both
    // coordinates, and at last each coordinate by itself. The first that applies sets both
    // results. A kept frame thus takes precedence over the point's own bindings.
    auto& visitor = graphic ? QBXGraphicVisitorOf<QBXCompiler_PathGraphic>(*graphic, code) : *this;
    if (graphic && graphic->frameCompatibility() == 2) {
        // Having a frame is not enough; it must also be among the frames the compiler kept. If
        // either lookup fails, control falls through to the bindings and constants below.
        if (const auto frame = visitor.frameForPointAtIndex(index, contourIndex, graphic, code)) {
            if (const auto optimized = code.optimizedFrameForFrame().value(frame->key())) {
                const qint64 xAlignment = visitor.xOriginAwareAlignmentForPointAtIndex(index, contourIndex, graphic, code);
                const qint64 yAlignment = visitor.yOriginAwareAlignmentForPointAtIndex(index, contourIndex, graphic, code);
                // The old rectangle is given as numbers, the new one as the frame's variable. The
                // distances and shares are thus worked out now, and the edges are read when the
                // program runs.
                visitor.getAutoresizingPointExpressionsForPoint(point, optimized->originAwareRectForFrameInGroupSpace(),
                                                                code.idOf(optimized->identifier()), xAlignment,
                                                                yAlignment, code, resultX, resultY);
                return;
            }
        }
    }

    // What is left between the point and the present value of its binding. A point at 110 bound to
    // a value of 100 gives 10, which is added to the compiled expression, so the outline is
    // unchanged until the variable changes.
    const double dx = providerX ? point.x - providerX->doubleValue() : 0;
    const double dy = providerY ? point.y - providerY->doubleValue() : 0;
    // Reading x and y straight from one point variable has no room for an offset. This way is
    // therefore taken only when the point lies on both values and neither expression contains an
    // offset itself; otherwise that offset would be lost.
    if (providerX && providerY && DLNearlyEqual(dx, 0) && DLNearlyEqual(dy, 0)
        && DLNearlyEqual(DLGraphic::offsetOfValueProviderExpression(providerX), 0)
        && DLNearlyEqual(DLGraphic::offsetOfValueProviderExpression(providerY), 0)) {
        if (const DLVariable* variable = DLVariable::singlePointVariableOfProviders(*providerX, *providerY)) {
            auto* variables = dynamic_cast<QBXCompiler_Variable*>(code.codeGenClassOfObject(*variable));
            if (variables) {
                const auto usage = variables->usageExpressionOfVariable(*variable, code);
                *resultX = QBXBytecodeWithOperand(QBXInstructionPointAccessX, usage);
                *resultY = QBXBytecodeWithOperand(QBXInstructionPointAccessY, usage);
                return;
            }
        }
    }

    // Without a provider the coordinate is a constant. The same happens without a graphic, because
    // compiling a provider's expression needs one; the point then keeps its present position.
    const auto coordinate = [&](double value, const DLValueProvider* provider, double offset) {
        if (!provider || !graphic)
            return QBXCompiler::prettyFloat2(value);
        return expressionPlusConstant(visitor.usageExpressionForValueProvider(*provider, *graphic, code), offset);
    };
    *resultX = coordinate(point.x, providerX, dx);
    *resultY = coordinate(point.y, providerY, dy);
}

// The point and the old rectangle are plain numbers in one common orientation, while the new
// rectangle is an expression that is read when the program runs. The anchors of rectangular
// graphics rely on the same arithmetic.
QBXBytecodePtr QBXCompiler_PathGraphic::autoresizingXExpressionForPoint(platform::Point point,
                                                                        const platform::Rect& oldFrameRect,
                                                                        const QBXBytecodePtr& newFrameRect,
                                                                        qint64 xAlignment, QBXCompiler&)
{
    return resizedCoordinate(point.x, oldFrameRect.origin.x, oldFrameRect.size.width, newFrameRect, xAlignment,
                             QBXInstructionRectGetMinX, QBXInstructionRectGetMaxX, QBXInstructionRectGetWidth);
}

// Minimum and maximum are meant in the program's orientation. Which of them is the upper edge
// depends on whether y is flipped, so the alignment passed in must be origin-aware already.
QBXBytecodePtr QBXCompiler_PathGraphic::autoresizingYExpressionForPoint(platform::Point point,
                                                                        const platform::Rect& oldFrameRect,
                                                                        const QBXBytecodePtr& newFrameRect,
                                                                        qint64 yAlignment, QBXCompiler&)
{
    return resizedCoordinate(point.y, oldFrameRect.origin.y, oldFrameRect.size.height, newFrameRect, yAlignment,
                             QBXInstructionRectGetMinY, QBXInstructionRectGetMaxY, QBXInstructionRectGetHeight);
}

void QBXCompiler_PathGraphic::getAutoresizingPointExpressionsForPoint(platform::Point point,
                                                                      const platform::Rect& oldFrameRect,
                                                                      const QBXBytecodePtr& newFrameRect,
                                                                      qint64 xAlignment, qint64 yAlignment,
                                                                      QBXCompiler& code, QBXBytecodePtr* resultX,
                                                                      QBXBytecodePtr* resultY)
{
    *resultX = autoresizingXExpressionForPoint(point, oldFrameRect, newFrameRect, xAlignment, code);
    *resultY = autoresizingYExpressionForPoint(point, oldFrameRect, newFrameRect, yAlignment, code);
}

// By default all points of an outline follow the frame of the graphic as a whole. A null result
// sends getPointExpressionsForPoint on to the bindings.
std::shared_ptr<DLGraphic> QBXCompiler_PathGraphic::frameForPointAtIndex(qint64, qint64,
                                                                         const std::shared_ptr<DLGraphic>& graphic,
                                                                         QBXCompiler& code)
{
    return graphic ? code.frameOfGraphic(*graphic) : nullptr;
}

// 2 is neither of the edge alignments 1 and 0, so resizedCoordinate keeps the point's share of the
// frame: unless a visitor says otherwise, outlines stretch with their frame.
qint64 QBXCompiler_PathGraphic::xOriginAwareAlignmentForPointAtIndex(qint64, qint64, const std::shared_ptr<DLGraphic>&,
                                                                     QBXCompiler&)
{
    return 2;
}

qint64 QBXCompiler_PathGraphic::yOriginAwareAlignmentForPointAtIndex(qint64, qint64, const std::shared_ptr<DLGraphic>&,
                                                                     QBXCompiler&)
{
    return 2;
}

// ---------------------------------------------------------------- Bézier graphics

namespace {

// Shared by the Bézier and polygon visitors. The path is taken without the graphic's
// transformation, which is why clipOfGraphic has to apply it separately.
QBXBytecodePtr outlineDeclaration(QBXCompiler_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                                  QBXCompiler& code)
{
    if (!graphic)
        return QBXBytecode::bytecode();
    // A graphic without an outline declares an empty one, so the drawing
    // still finds a path on the stack.
    const platform::BezierPath path =
        graphic->drawingPathInOutermostUntransformedGraphicSpace().value_or(platform::BezierPath());
    return visitor.declarationOfBezierPathForBezierPath(path, graphic, code);
}

// Passes the flipped state along so that the answer refers to the program's minimum and maximum
// edges, as resizedCoordinate expects. A null graphic is passed on with a null frame.
qint64 bezierAlignment(qint64 index, qint64 contour, const std::shared_ptr<DLGraphic>& graphic, bool horizontal,
                       QBXCompiler& code)
{
    return DLBezierPointAlignment(index, contour, graphic.get(), graphic ? code.frameOfGraphic(*graphic) : nullptr,
                                  horizontal, code.isFlipped());
}

} // namespace

QBXBytecodePtr QBXCompiler_Bezier::bezierPathDeclarationOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                  QBXCompiler& code)
{
    return outlineDeclaration(*this, graphic, code);
}

// The frame is looked up for the single point among the compiler's frames, so points of one
// outline can follow different frames and others none at all.
std::shared_ptr<DLGraphic> QBXCompiler_Bezier::frameForPointAtIndex(qint64 index, qint64 contourIndex,
                                                                    const std::shared_ptr<DLGraphic>& graphic,
                                                                    QBXCompiler& code)
{
    return DLBezierFrameForPoint(graphic.get(), index, contourIndex, code.frames());
}

qint64 QBXCompiler_Bezier::xOriginAwareAlignmentForPointAtIndex(qint64 index, qint64 contourIndex,
                                                                const std::shared_ptr<DLGraphic>& graphic,
                                                                QBXCompiler& code)
{
    return bezierAlignment(index, contourIndex, graphic, true, code);
}

qint64 QBXCompiler_Bezier::yOriginAwareAlignmentForPointAtIndex(qint64 index, qint64 contourIndex,
                                                                const std::shared_ptr<DLGraphic>& graphic,
                                                                QBXCompiler& code)
{
    return bezierAlignment(index, contourIndex, graphic, false, code);
}

// ---------------------------------------------------------------- polygons and stars

QBXBytecodePtr QBXCompiler_Polygon::bezierPathDeclarationOfGraphic(const std::shared_ptr<DLGraphic>& graphic,
                                                                   QBXCompiler& code)
{
    return outlineDeclaration(*this, graphic, code);
}

// The indices are ignored: all corners share one alignment per axis, so a polygon is moved or
// stretched as a whole and its corners keep their arrangement.
qint64 QBXCompiler_Polygon::xOriginAwareAlignmentForPointAtIndex(qint64, qint64,
                                                                 const std::shared_ptr<DLGraphic>& graphic,
                                                                 QBXCompiler& code)
{
    return DLPolygonPointAlignment(graphic.get(), graphic ? code.frameOfGraphic(*graphic) : nullptr, true,
                                   code.isFlipped());
}

qint64 QBXCompiler_Polygon::yOriginAwareAlignmentForPointAtIndex(qint64, qint64,
                                                                 const std::shared_ptr<DLGraphic>& graphic,
                                                                 QBXCompiler& code)
{
    return DLPolygonPointAlignment(graphic.get(), graphic ? code.frameOfGraphic(*graphic) : nullptr, false,
                                   code.isFlipped());
}
