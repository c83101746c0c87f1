// The path-graphic visitor: gradient and image fill geometry, declarations,
// the outline walk with its per-point bindings, point expressions, resizing
// of points in frames and the frame a Bézier point follows.

#include "GraphicVisitorsTestSupport.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLOval.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLNullItem.h"
#include "model/paths/DLBezierPathPointData.h"
#include "platform/BezierPath.h"

#include <gtest/gtest.h>

namespace {

using platform::Point;
using platform::Rect;

// Each test builds a small canvas through the helpers below, has make() prepare a generator for a
// chosen list of graphics, and compares the text or answers of the visitor with what the model
// should give. The library and canvas come from the base fixture, and names given to graphics
// reappear in generated identifiers, as "Oval" does in ovalPath and ovalRect. Canvas settings such
// as flipping are changed before make() is called, and a new generator is made after such a
// change.
class PathGraphicVisitor : public VisitorTest {
protected:
    // The anchor is the corner with the smallest coordinates, so an oval at 10, 20 sized 100 by 50
    // has its centre at 60, 45. The gradient tests rely on this when they turn centre offsets into
    // canvas points.
    std::shared_ptr<DLOval> addOval(const QString& name, double x, double y, double width, double height)
    {
        auto oval = DLGraphic::graphicWithCanvas<DLOval>(canvas);
        oval->setName(name);
        oval->setAnchorX(x);
        oval->setAnchorY(y);
        oval->setWidth(width);
        oval->setHeight(height);
        canvas->rootGroup()->addGraphic(oval);
        return oval;
    }

    // Builds an open or closed outline of straight segments. The list must hold at least one
    // point, because the first is read unconditionally for the opening move. Without a parent the
    // graphic goes into the root group of the canvas.
    std::shared_ptr<DLBezier> addBezier(const QString& name, const std::vector<Point>& points, bool closed,
                                        const std::shared_ptr<DLGroup>& parent = nullptr)
    {
        platform::BezierPath path;
        path.moveToPoint(points.front());
        for (std::size_t i = 1; i < points.size(); ++i)
            path.lineToPoint(points[i]);
        if (closed)
            path.closePath();
        auto bezier = DLBezier::bezierWithBezierPath(path, canvas);
        bezier->setName(name);
        (parent ? parent : canvas->rootGroup())->addGraphic(bezier);
        return bezier;
    }

    // Adds the gradient and its two colours to the library on each call, so a test that needs the
    // gradient on several graphics calls this once and shares the result.
    std::shared_ptr<DLGradient> fade()
    {
        return library->addGradientWithName(QStringLiteral("Fade"),
                                            library->addColorWithName(QStringLiteral("A"), platform::Color::colorWithSRGBRed(1, 0, 0)),
                                            library->addColorWithName(QStringLiteral("B"), platform::Color::colorWithSRGBRed(0, 0, 1)));
    }

    // Parses the expression with the graphic as its context. A parse failure is recorded without
    // stopping the test and a null pointer is returned, so the message names the expression that
    // failed.
    std::shared_ptr<DLValueProviderExpression> provider(const std::shared_ptr<DLGraphic>& graphic,
                                                        const QString& expression)
    {
        KXError error;
        auto p = DLValueProviderExpression::providerWithExpression(expression, graphic.get(), &error);
        EXPECT_TRUE(p) << expression.toStdString() << ": " << error.message().toStdString();
        return p;
    }

    // The type of the variable follows from its expression, so despite the name this also serves
    // for a point variable, as with makePoint(7, 20) below. The cast is to a reference and throws
    // if the new variable's provider is not an expression.
    std::shared_ptr<DLVariable> numberVariable(const QString& name, const QString& expression)
    {
        auto variable = library->addVariableWithName(name, DLVariable::KindExpression);
        KXError error;
        EXPECT_TRUE(dynamic_cast<DLValueProviderExpression&>(*variable->valueProvider()).setExpression(expression, {}, &error))
            << error.message().toStdString();
        return variable;
    }

    // Asks the generator which visitor handles the graphic, so the test exercises the same
    // dispatch as real generation. If that visitor is not a path visitor, the failure is recorded
    // and a visitor of the right type is returned, which keeps the reference valid for the rest of
    // the test.
    static DLCodeProcedural_PathGraphic& pathVisitor(DLCodeProcedural& code, const DLGraphic& graphic)
    {
        auto* visitor = dynamic_cast<DLCodeProcedural_PathGraphic*>(code.codeGenClassOfObject(graphic));
        EXPECT_TRUE(visitor) << graphic.className().toStdString();
        return visitor ? *visitor : proceduralVisitor<DLCodeProcedural_PathGraphic>();
    }
};

TEST_F(PathGraphicVisitor, StaticGradientCentresAreNumbersFlippedWithTheCanvas)
{
    auto oval = addOval(QStringLiteral("Oval"), 10, 20, 100, 50);
    oval->setFill(fade());
    oval->setFillGradientType(2);
    // Gradient centres are offsets from the middle of the graphic. With the middle at 60, 45, the
    // offset -50, 0 gives 10, 45 and the offset 50, 10 gives 110, 55.
    oval->setFillGradientStartCenter({-50, 0});
    oval->setFillGradientEndCenter({50, 10});
    {
        auto code = make({oval});
        EXPECT_TEXT(pathVisitor(*code, *oval).drawingCodeForTwoPointGradientOfGraphic(oval, *code),
                    "DLDrawLinearGradient(context, fade, DLPointMake(10, 45), DLPointMake(110, 55));\n");
        // With plain numbers in the output there is nothing to read from a rectangle variable, so
        // none may be requested; a request here would mean a needless declaration in the generated
        // code.
        EXPECT_FALSE(code->didGraphicRequestRect(*oval));
    }
    // Flipping negates y and leaves x alone, so the check looks for the same 10 and 110 followed
    // by a minus sign.
    canvas->setIsFlipped(true);
    auto code = make({oval});
    const QString flipped = pathVisitor(*code, *oval).drawingCodeForTwoPointGradientOfGraphic(oval, *code);
    EXPECT_TRUE(flipped.contains(QStringLiteral("DLPointMake(10, -"))) << flipped.toStdString();
    EXPECT_TRUE(flipped.contains(QStringLiteral("DLPointMake(110, -"))) << flipped.toStdString();
}

// Inside a frame the gradient has to move with the graphic, so its centres are written relative to
// something known at run time. An outline has no rectangle of its own and measures its path, while
// an oval already has one and uses that.
TEST_F(PathGraphicVisitor, GradientInAFrameUsesTheOutlineBoundsOrTheRectangle)
{
    auto frame = addFrameAt(canvas, QStringLiteral("panel"), 0, 0, 300, 200);
    auto bezier = addBezier(QStringLiteral("Wave"), {{10, 10}, {110, 10}, {110, 60}}, true);
    auto oval = addOval(QStringLiteral("Oval"), 150, 20, 100, 50);
    const auto gradient = fade();
    for (const auto& g : {std::static_pointer_cast<DLPathGraphic>(bezier), std::static_pointer_cast<DLPathGraphic>(oval)}) {
        g->setFill(gradient);
        g->setFillGradientType(2);
    }
    auto code = make({frame, bezier, oval});
    const QString onBezier = pathVisitor(*code, *bezier).drawingCodeForTwoPointGradientOfGraphic(bezier, *code);
    // The bounds variable has to come first in the text, since the centre expressions after it
    // refer to it.
    EXPECT_TRUE(onBezier.startsWith(QStringLiteral("DLRect waveBounds = DLPathGetBounds(wavePath);\n")))
        << onBezier.toStdString();
    EXPECT_TRUE(onBezier.contains(QStringLiteral("DLRectGetMidX(waveBounds) + ")));
    EXPECT_FALSE(code->didGraphicRequestRect(*bezier));

    const QString onOval = pathVisitor(*code, *oval).drawingCodeForTwoPointGradientOfGraphic(oval, *code);
    EXPECT_FALSE(onOval.contains(QStringLiteral("Bounds"))) << onOval.toStdString();
    EXPECT_TRUE(code->didGraphicRequestRect(*oval));
    // Offsets are scaled by the current width over the designed width of 100. An offset of 5
    // therefore becomes 10 when the oval is drawn 200 wide.
    EXPECT_TRUE(onOval.contains(QStringLiteral("DLRectGetMidX(ovalRect) + 5 * ovalRect.size.width / 100")))
        << onOval.toStdString();
}

// Radii have no direction, so one ratio serves both of them. If the oval is drawn at 200 by 75,
// the ratios are 2 and 1.5; the smaller one turns the radii 5 and 40 into 7.5 and 60.
TEST_F(PathGraphicVisitor, RadialGradientInAFrameScalesRadiiByTheSmallerRatio)
{
    auto frame = addFrameAt(canvas, QStringLiteral("panel"), 0, 0, 300, 200);
    auto oval = addOval(QStringLiteral("Oval"), 150, 20, 100, 50);
    oval->setFill(fade());
    oval->setFillGradientType(1);
    oval->setFillGradientStartRadius(5);
    oval->setFillGradientEndRadius(40);
    auto code = make({frame, oval});
    const QString text = pathVisitor(*code, *oval).drawingCodeForRadialGradientOfGraphic(oval, *code);
    EXPECT_TRUE(text.startsWith(QStringLiteral("double ovalResizeRatio = fmin(ovalRect.size.width / 100, "
                                               "ovalRect.size.height / 50);\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("5 * ovalResizeRatio, ")));
    EXPECT_TRUE(text.contains(QStringLiteral("40 * ovalResizeRatio);")));
}

TEST_F(PathGraphicVisitor, ImageFillSnapsItsOffsetPosition)
{
    auto frame = addFrameAt(canvas, QStringLiteral("panel"), 0, 0, 300, 200);
    auto oval = addOval(QStringLiteral("Oval"), 150, 20, 100, 50);
    oval->setFill(library->addImageWithName(QStringLiteral("photoFrame")));
    struct Case {
        double offset;
        const char* x;
        const char* y;
    };
    // The two axes round halves in opposite directions: floor(v + 0.5) takes 20.5 to 21, while
    // ceil(v - 0.5) takes it to 20. The offset is added before rounding, so the sum is what lands
    // on a whole unit. A zero offset must leave no "+ 0" term behind.
    const Case cases[] = {
        {0, "floor(DLRectGetMinX(ovalRect) + 0.5)", "ceil(DLRectGetMinY(ovalRect) - 0.5)"},
        {-3, "floor(DLRectGetMinX(ovalRect) - 3 + 0.5)", "ceil(DLRectGetMinY(ovalRect) - 3 - 0.5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        oval->setFillPatternOffset({c.offset, c.offset});
        // A new generator for each case keeps the image request checked at the end from being
        // satisfied by the case before.
        auto code = make({frame, oval});
        const QString text = pathVisitor(*code, *oval).drawingCodeForSingleImageOfGraphic(oval, *code);
        EXPECT_TRUE(text.contains(QStringLiteral("DLImageDrawInRect(photoFrame, DLRectMake(%1, %2, ").arg(
            QLatin1String(c.x), QLatin1String(c.y))))
            << text.toStdString();
        // The image is drawn into a rectangle, so the outline must be set as the clip for the fill
        // to keep the oval's shape.
        EXPECT_TRUE(text.contains(QStringLiteral("DLPathAddClip(ovalPath);")));
        EXPECT_TRUE(code->imageDeclarationRequests().contains(static_cast<const DLImage*>(oval->fill().get())));
    }
}

TEST_F(PathGraphicVisitor, NoOutlineWithoutFillAndStroke)
{
    auto oval = addOval(QStringLiteral("Oval"), 10, 20, 100, 50);
    oval->setFill(DLNullItem::nullItem());
    oval->setStrokeColor(DLNullItem::nullItem());
    auto code = make({oval});
    EXPECT_TEXT(pathVisitor(*code, *oval).declarationsOfGraphic(oval, *code), "");
    // The same generator is asked again after the stroke is set, so the declarations must be
    // worked out from the graphic's state at the time of the call. One visible paint is enough to
    // need the path.
    oval->setStrokeColor(library->addColorWithName(QStringLiteral("Ink"), platform::Color::colorWithSRGBRed(0, 0, 0)));
    EXPECT_TRUE(pathVisitor(*code, *oval).declarationsOfGraphic(oval, *code).contains(QStringLiteral("ovalPath")));
}

TEST_F(PathGraphicVisitor, OutlineWalkWritesEachElementAndSkipsAFinalMove)
{
    // The graphic supplies the name and any bindings, while the elements come from the path passed
    // in, which is why the two may differ in length here.
    auto bezier = addBezier(QStringLiteral("Line"), {{0, 0}, {10, 0}}, false);
    platform::BezierPath path;
    path.moveToPoint({0, 0});
    path.lineToPoint({10, 0});
    // The arguments are the end point, then the control point leaving the previous point, then the
    // one entering the end point. The generated DLCurveTo keeps this order.
    path.curveToPoint({20, 10}, {12, 0}, {20, 5});
    path.closePath();
    // A move with nothing drawn after it adds no segment, so the expected text ends at
    // DLClosePath.
    path.moveToPoint({50, 50});
    auto code = make({bezier});
    EXPECT_TEXT(pathVisitor(*code, *bezier).declarationOfBezierPathForBezierPath(path, bezier, *code),
                "DLPath* linePath = DLPathCreate(\"linePath\");\n"
                "DLMoveTo(linePath, DLPointMake(0, 0));\n"
                "DLLineTo(linePath, DLPointMake(10, 0));\n"
                "DLCurveTo(linePath, DLPointMake(20, 10), DLPointMake(12, 0), DLPointMake(20, 5));\n"
                "DLClosePath(linePath);\n");
}

// Each curve takes bindings from two points: its first control point belongs to the point it
// leaves, its second control point and its end belong to the point it reaches. The closing curve
// reaches point 0 again under index 3, so the lookup has to wrap.
TEST_F(PathGraphicVisitor, CurveControlPointsFallBackToTheCentralBindingAndWrapAtTheContourEnd)
{
    auto bezier = addBezier(QStringLiteral("Loop"), {{0, 0}, {100, 0}, {100, 100}}, true);
    // The variables evaluate to the coordinates they are bound to: 0, 0 for the centre and x = -20
    // for the entering handle. Any difference would appear in the output as an added number.
    numberVariable(QStringLiteral("startX"), QStringLiteral("0"));
    numberVariable(QStringLiteral("startY"), QStringLiteral("0"));
    numberVariable(QStringLiteral("pullX"), QStringLiteral("-20"));
    // Point 0 is bound at its centre and at its entering handle only.
    const qint64 first = bezier->path()->identifierOfPointAtIndex(0, 0);
    auto data = DLBezierPathPointData::bezierPathPointData()
                    ->dataWithProviderCentralX(provider(bezier, QStringLiteral("startX")),
                                               provider(bezier, QStringLiteral("startY")))
                    ->dataWithProviderEnteringX(provider(bezier, QStringLiteral("pullX")),
                                                provider(bezier, QStringLiteral("startY")));
    bezier->setPathPointData({{first, data}});
    ASSERT_TRUE(bezier->pathPointDataForPointAtIndex(3, 0)) << "the index goes round the contour";

    // A curve out of point 0 and the curve closing the contour into it.
    platform::BezierPath path;
    path.moveToPoint({0, 0});
    path.curveToPoint({100, 0}, {30, 0}, {70, 0});
    path.lineToPoint({100, 100});
    path.curveToPoint({0, 0}, {80, 80}, {-20, 0});
    path.closePath();
    auto code = make({bezier});
    // The first control point is at x = 30 and startX evaluates to 0, so it is written as startX +
    // 30. The other handle, at 70, 0, belongs to point 1, which has no binding and stays a number.
    const QString text = pathVisitor(*code, *bezier).declarationOfBezierPathForBezierPath(path, bezier, *code);
    // The exiting handle is not bound: the first control point follows the centre.
    EXPECT_TRUE(text.contains(QStringLiteral("DLCurveTo(loopPath, DLPointMake(100, 0), DLPointMake(startX + 30, startY), "
                                             "DLPointMake(70, 0));")))
        << text.toStdString();
    // The closing curve ends on point 0 and takes its bindings.
    EXPECT_TRUE(text.contains(QStringLiteral("DLCurveTo(loopPath, DLPointMake(startX, startY), DLPointMake(80, 80), "
                                             "DLPointMake(pullX, startY));")))
        << text.toStdString();
}

// A bound coordinate is written as the binding plus the distance left between its value and the
// point. With w = 10, a point at x = 7 becomes w - 3, and one at x = 10 becomes w alone.
TEST_F(PathGraphicVisitor, PointExpressionsFromBindings)
{
    auto bezier = addBezier(QStringLiteral("Spot"), {{0, 0}, {10, 0}}, false);
    numberVariable(QStringLiteral("w"), QStringLiteral("10"));
    auto spot = numberVariable(QStringLiteral("place"), QStringLiteral("makePoint(7, 20)"));
    // The last two cases depend on the variable having been recognised as a point, so the test
    // stops here if it was not.
    ASSERT_EQ(spot->type(), 9);
    auto code = make({bezier});
    auto& visitor = pathVisitor(*code, *bezier);
    // The table below holds raw pointers, so these owners must outlive the loop.
    const auto w = provider(bezier, QStringLiteral("w"));
    const auto placeX = provider(bezier, QStringLiteral("place.x"));
    const auto placeY = provider(bezier, QStringLiteral("place.y"));
    struct Case {
        const char* what;
        Point point;
        const DLValueProvider* x;
        const DLValueProvider* y;
        const char* expected;
    };
    // The short form "place" needs both coordinates bound to the same point variable and both on
    // its value. At x = 8 there is 1 left over, so the point is written by its coordinates again.
    const Case cases[] = {
        {"numbers", {1.5, -2}, nullptr, nullptr, "DLPointMake(1.5, -2)"},
        {"3 left of its bound value", {7, 4}, w.get(), nullptr, "DLPointMake(w - 3, 4)"},
        {"on its bound value", {10, 4}, w.get(), nullptr, "DLPointMake(w, 4)"},
        {"one point variable for the whole point", {7, 20}, placeX.get(), placeY.get(), "place"},
        {"off the point variable", {8, 20}, placeX.get(), placeY.get(), "DLPointMake(place.x + 1, place.y)"},
    };
    for (const Case& c : cases)
        EXPECT_TEXT(visitor.pointExpressionForPoint(c.point, c.x, c.y, 0, 0, bezier, *code), QLatin1String(c.expected))
            << c.what;
}

// Alignment 0 keeps the distance to the maximum edge, 1 keeps the distance to the minimum edge,
// and 2 keeps the share of the extent.
TEST_F(PathGraphicVisitor, PointsFollowTheirFrameByAlignment)
{
    auto code = make({});
    auto& visitor = proceduralVisitor<DLCodeProcedural_PathGraphic>();
    // The old frame runs from x = 100 to 300. A point at 290 lies 10 before the maximum edge, and
    // one at 150 lies (150 - 100) / 200 = 0.25 of the way across.
    const Rect old(100, 0, 200, 100);
    struct Case {
        Point point;
        qint64 alignment;
        const char* expected;
    };
    const Case cases[] = {
        {{300, 0}, 0, "DLRectGetMaxX(f)"},
        {{290, 0}, 0, "DLRectGetMaxX(f) - 10"},
        {{310, 0}, 0, "DLRectGetMaxX(f) + 10"},
        {{100, 0}, 1, "DLRectGetMinX(f)"},
        {{95, 0}, 1, "DLRectGetMinX(f) - 5"},
        {{150, 0}, 2, "DLRectGetMinX(f) + 0.25000 * f.size.width"},
    };
    for (const Case& c : cases)
        EXPECT_TEXT(visitor.autoresizingXExpressionForPoint(c.point, old, QStringLiteral("f"), c.alignment, *code),
                    QLatin1String(c.expected));
    // The axes are aligned independently: x takes the share and y keeps its distance of 25 from
    // the minimum edge.
    EXPECT_TEXT(visitor.autoresizingPointExpressionForPoint({150, 25}, old, QStringLiteral("f"), 2, 1, *code),
                "DLPointMake(DLRectGetMinX(f) + 0.25000 * f.size.width, DLRectGetMinY(f) + 25)");
}

// A Bézier without a path has no point alignments of its own: x follows
// the minimum edge (1), y the default (0), exchanged on a flipped canvas as
// every point's y is; the program compiler answers the same.
TEST_F(PathGraphicVisitor, ABezierWithoutAPathAlignsItsPointsByTheDefaults)
{
    for (const bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "flipped" : "unflipped");
        canvas->setIsFlipped(flipped);
        auto bezier = addBezier(QStringLiteral("Gone"), {{0, 0}, {10, 10}}, false);
        auto code = make({bezier});
        // The path is removed after the generator is made, so the visitor itself meets the missing
        // path and must answer without reading it.
        bezier->setPath(nullptr);
        auto& visitor = pathVisitor(*code, *bezier);
        EXPECT_EQ(visitor.xOriginAwareAlignmentForPointAtIndex(0, 0, bezier, *code), 1);
        EXPECT_EQ(visitor.yOriginAwareAlignmentForPointAtIndex(0, 0, bezier, *code), flipped ? 1 : 0);
        // Both rounds share one canvas, so the graphic is taken out before the next round adds
        // another of the same name.
        canvas->rootGroup()->removeGraphics(DLObjectSet<DLGraphic>{bezier});
    }
}

TEST_F(PathGraphicVisitor, ABezierPointFollowsTheFirstKeptFrameThatHoldsIt)
{
    auto first = addFrameAt(canvas, QStringLiteral("first"), 0, 0, 200, 200);
    auto second = addFrameAt(canvas, QStringLiteral("second"), 50, 50, 200, 200);
    // The frames cover 0 to 200 and 50 to 250 on both axes, so the three points lie in both, in
    // the second alone, and in neither. The last case falls back to the root group.
    auto bezier = addBezier(QStringLiteral("Shape"), {{100, 100}, {240, 240}, {400, 400}}, false);
    auto code = make({first, second, bezier});
    auto& visitor = pathVisitor(*code, *bezier);
    // In both: the first in the group's order; only in the second; in none.
    EXPECT_EQ(visitor.frameForPointAtIndex(0, 0, bezier, *code), first);
    EXPECT_EQ(visitor.frameForPointAtIndex(1, 0, bezier, *code), second);
    EXPECT_EQ(visitor.frameForPointAtIndex(2, 0, bezier, *code), canvas->rootGroup());
    // A frame the generator does not keep is passed over.
    auto without = make({second, bezier});
    EXPECT_EQ(pathVisitor(*without, *bezier).frameForPointAtIndex(0, 0, bezier, *without), second);
}

// A share of a zero width would be a division by zero, giving nan for a point on the edge and inf
// for another, and either would end up in the generated text. The visitor is expected to fall back
// to the edge alone and to warn.
TEST_F(PathGraphicVisitor, AFrameWithoutExtentSharesNothingAndWarns)
{
    // A resizing group around a vertical line has no width to share by.
    auto outer = addFrameAt(canvas, QStringLiteral("outer"), -50, 0, 300, 200);
    auto column = addGroup(canvas, QStringLiteral("Column"));
    // These flags make the group resize with the outer frame, so the point is written relative to
    // the group's frame, which is the path under test.
    column->setFlexibleWidth(true);
    column->setFlexibleHeight(true);
    column->setFlexibleMaxX(true);
    auto bezier = addBezier(QStringLiteral("Tick"), {{0, 10}, {0, 90}}, false, column);
    auto code = make({outer, column, bezier});
    // Both preconditions are asserted because without them the point could be written as plain
    // numbers, and the checks for nan and inf would pass without testing anything.
    ASSERT_EQ(pathVisitor(*code, *bezier).frameForPointAtIndex(0, 0, bezier, *code), column);
    ASSERT_TRUE(code->optimizedFrameForFrame().value(column->key())) << "the group resizes in code";
    const QString text =
        pathVisitor(*code, *bezier).pointExpressionForPoint({0, 10}, nullptr, nullptr, 0, 0, bezier, *code);
    EXPECT_FALSE(text.contains(QStringLiteral("nan"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("inf"))) << text.toStdString();
    // The line is 80 high, so only the width lacks an extent and a single warning is due. This is
    // counted before the direct call below, which uses the same generator.
    EXPECT_EQ(code->warnings().size(), 1u) << text.toStdString();
    // The same at the level of one coordinate.
    EXPECT_TEXT(proceduralVisitor<DLCodeProcedural_PathGraphic>().autoresizingXExpressionForPoint(
                    {5, 0}, Rect(5, 0, 0, 10), QStringLiteral("f"), 2, *code),
                "DLRectGetMinX(f)");
}

// Flipping the canvas reverses the sense of rotation, so angles change sign: 30 becomes -30 and a
// bound angle is negated as an expression, giving -sweep.
TEST_F(PathGraphicVisitor, OvalAnglesAndCornerRadius)
{
    auto oval = addOval(QStringLiteral("Oval"), 10, 20, 100, 50);
    oval->setStartAngle(30);
    oval->setEndAngle(270);
    auto code = make({oval});
    auto& ovals = proceduralVisitor<DLCodeProcedural_Oval>();
    EXPECT_TEXT(ovals.usageExpressionForStartAngleOfGraphic(oval, *code), "30");
    numberVariable(QStringLiteral("sweep"), QStringLiteral("90"));
    bind(oval, QStringLiteral("endAngle"), QStringLiteral("sweep"));
    EXPECT_TEXT(ovals.usageExpressionForEndAngleOfGraphic(oval, *code), "sweep");
    canvas->setIsFlipped(true);
    auto flipped = make({oval});
    EXPECT_TEXT(ovals.usageExpressionForStartAngleOfGraphic(oval, *flipped), "-30");
    EXPECT_TEXT(ovals.usageExpressionForEndAngleOfGraphic(oval, *flipped), "-sweep");
}

} // namespace

namespace {

// The binding sits in the point data rather than on a property of the graphic. The variable has to
// be found there and passed on as a declaration request, or the generated code would use a name it
// never declares.
TEST_F(PathGraphicVisitor, AVariableBoundOnlyToAPointIsDeclared)
{
    auto bezier = addBezier(QStringLiteral("Hook"), {{0, 0}, {10, 0}}, false);
    auto pin = numberVariable(QStringLiteral("pin"), QStringLiteral("4"));
    // Only x is given a provider; the null second argument leaves y unbound.
    bezier->setPathPointData({{bezier->path()->identifierOfPointAtIndex(0, 0),
                               DLBezierPathPointData::bezierPathPointData()->dataWithProviderCentralX(
                                   provider(bezier, QStringLiteral("pin")), nullptr)}});
    EXPECT_TRUE(bezier->usedLibraryItems().contains(pin.get()));
    auto code = make({bezier});
    EXPECT_TRUE(code->variableDeclarationRequests().contains(pin.get()));
}

} // namespace
