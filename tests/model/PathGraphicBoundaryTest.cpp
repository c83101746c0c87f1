// The extent of a path graphic as the canvas sees it: hit tests against the
// outline and the stroke area (checked point by point against cairo's own
// fill and stroke tests), rubber bands, the drawing rect with stroke, miter
// and outer shadows, and the paths of the conversion commands.

#include "DragTestSupport.h"

#include "model/graphics/DLBezier.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"
#include "platform/CairoPath.h"

#include <cairo.h>

using platform::Point;
using platform::Rect;

namespace {

class PathBoundary : public DragTest {
protected:
    void SetUp() override
    {
        DragTest::SetUp();
        transformer.scroll = {-20, -20};
        transformer.zoom = 2;
    }

    template <class T>
    std::shared_ptr<T> add(const std::shared_ptr<T>& graphic)
    {
        canvas->rootGroup()->addGraphic(graphic);
        step();
        return graphic;
    }

    template <class T>
    std::shared_ptr<T> add()
    {
        return add(DLGraphic::graphicWithCanvas<T>(canvas));
    }

    // Compares boundaryContainsPoint with cairo on a grid of view points,
    // each taken back into the graphic's shape space: inside the outline
    // (cairo_in_fill) or, unless outlines only, inside its stroke one point
    // wider (cairo_in_stroke). Points whose answer flips within 0.3 units
    // (flattening) are left out. The grid reaches `margin` stroke widths
    // beyond the outline; `afresh` asks each point of an outline just
    // rebuilt, as after a move, before any other point was asked.
    void compareWithCairo(DLPathGraphic& graphic, bool outlinesOnly, double margin = 3, bool afresh = false)
    {
        auto outline = graphic.drawingPathInShape();
        ASSERT_TRUE(outline);
        const platform::AffineTransform toShape = graphic.shapeFromCanvasTransform();
        const bool stroked = graphic.strokeColor() && !graphic.strokeColor()->isNull();
        const double width = graphic.strokeWidth() + 1;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cairo_t* cr = cairo_create(surface);
        platform::appendToCairo(cr, *outline);
        cairo_set_fill_rule(cr, outline->windingRule() == platform::WindingRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                                                          : CAIRO_FILL_RULE_WINDING);
        cairo_set_line_cap(cr, cairo_line_cap_t(int(outline->lineCapStyle())));
        cairo_set_line_join(cr, cairo_line_join_t(int(outline->lineJoinStyle())));
        cairo_set_miter_limit(cr, outline->miterLimit());
        auto inStroke = [&](Point q, double w) {
            cairo_set_line_width(cr, w);
            return bool(cairo_in_stroke(cr, q.x, q.y));
        };
        const Rect bounds = transformer
                                .viewBezierPathForModelBezierPath(
                                    outline->transformedBy(graphic.canvasFromShapeTransform()))
                                .bounds()
                                .insetBy(-margin * width * transformer.zoom, -margin * width * transformer.zoom);
        int compared = 0;
        for (double y = bounds.minY(); y <= bounds.maxY(); y += 1.5)
            for (double x = bounds.minX(); x <= bounds.maxX(); x += 1.5) {
                const Point q = toShape.transformPoint(transformer.modelPointForViewPoint({x, y}));
                if (inStroke(q, 0.6))
                    continue; // on the outline itself
                if (stroked && inStroke(q, width - 0.6) != inStroke(q, width + 0.6))
                    continue; // on the stroke's edge
                const bool expected = cairo_in_fill(cr, q.x, q.y) || (stroked && !outlinesOnly && inStroke(q, width));
                if (afresh)
                    graphic.invalidateBoundaryInCanvasSpace();
                EXPECT_EQ(graphic.boundaryContainsPoint({x, y}, transformer), expected) << x << ", " << y;
                ++compared;
            }
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        EXPECT_GT(compared, 100);
    }
};

TEST_F(PathBoundary, HitTestsMatchCairoFillAndStroke)
{
    auto oval = add<DLOval>();
    oval->setFrame(Rect(0, 0, 60, 30));
    oval->setRotation(30);
    oval->setStrokeWidth(6);
    oval->setStrokeColor(document->library()->blackColor());

    auto rect = add<DLRectangle>();
    rect->setFrame(Rect(0, 0, 40, 40));
    rect->setAnchorX(80);
    rect->setScaleX(1.5);
    rect->setStrokeWidth(3);
    rect->setLineJoinStyle(0);
    rect->setStrokeColor(document->library()->blackColor());

    // A square with a square hole, even-odd; no stroke.
    platform::BezierPath ring = platform::BezierPath::bezierPathWithRect(Rect(0, 0, 40, 40));
    ring.appendBezierPathWithRect(Rect(10, 10, 20, 20));
    auto holed = add(DLBezier::bezierWithBezierPath(ring, canvas));
    holed->setWindingRule(1);
    holed->setStrokeColor(document->library()->nullItem());
    holed->setAnchorX(holed->anchorX() + 10);
    holed->setAnchorY(holed->anchorY() + 60);
    step();

    for (bool outlinesOnly : {false, true}) {
        document->setDrawOutlinesOnly(outlinesOnly);
        for (DLPathGraphic* g : {static_cast<DLPathGraphic*>(oval.get()), static_cast<DLPathGraphic*>(rect.get()),
                                 static_cast<DLPathGraphic*>(holed.get())}) {
            SCOPED_TRACE(g->className().toStdString() + (outlinesOnly ? " outlines only" : ""));
            compareWithCairo(*g, outlinesOnly);
        }
    }
}

TEST_F(PathBoundary, FarMiterTipsHitBeforeAndAfterAMove)
{
    // A thin closed spike with mitred joins: the tip's miter reaches about
    // 30 units beyond the point (8.6 half widths), the blunt end's corners
    // past the scaled sides.
    platform::BezierPath spike;
    spike.moveToPoint({0, 0});
    spike.lineToPoint({60, 7});
    spike.lineToPoint({0, 14});
    spike.closePath();
    auto bezier = add(DLBezier::bezierWithBezierPath(spike, canvas));
    bezier->setStrokeWidth(6);
    bezier->setLineJoinStyle(0);
    bezier->setStrokeColor(document->library()->blackColor());
    step();
    for (const double dx : {0.0, 7.0}) {
        SCOPED_TRACE(dx);
        bezier->setAnchorX(bezier->anchorX() + dx);
        bezier->setScaleY(dx == 0 ? 1 : 2);
        step();
        compareWithCairo(*bezier, false, 5, true);
    }
}

TEST_F(PathBoundary, HandleOfASelectedGraphicIsAHitOutsideItsOutline)
{
    auto rect = add<DLRectangle>();
    rect->setStrokeColor(document->library()->nullItem());
    step();
    // 3 view points beyond the upper-right corner handle.
    const Point corner = viewPoint(*rect, {100, 100});
    const Point outside{corner.x + 3, corner.y + 3};
    EXPECT_FALSE(rect->containsPoint(outside, transformer));
    canvas->selectGraphic(rect);
    EXPECT_TRUE(rect->containsPoint(outside, transformer));
}

TEST_F(PathBoundary, RubberBandTouchesTheOutlineOrTheStroke)
{
    auto rect = add<DLRectangle>();
    rect->setStrokeWidth(10);
    rect->setStrokeColor(document->library()->blackColor());
    step();
    // A rect of the root group's space as a view-space band.
    auto band = [&](const Rect& r) {
        return platform::BezierPath::bezierPathWithRect(
            transformer.viewRectForModelRect(canvas->rootGroup()->canvasFromShapeTransform().transformRect(r)));
    };
    struct Case {
        Rect modelRect;
        bool outlinesOnly;
        bool expected;
    };
    for (const Case& c : {Case{Rect(50, 50, 10, 10), false, true}, Case{Rect(102, 40, 4, 4), false, true},
                          Case{Rect(102, 40, 4, 4), true, false}, Case{Rect(200, 200, 10, 10), false, false}}) {
        document->setDrawOutlinesOnly(c.outlinesOnly);
        EXPECT_EQ(rect->intersectsWithBezierPath(band(c.modelRect), transformer), c.expected)
            << c.modelRect.origin.x << " " << c.outlinesOnly;
    }
}

TEST_F(PathBoundary, DrawingRectGrowsByStrokeMiterAndOuterShadows)
{
    auto rect = add<DLRectangle>();
    const Rect base = rect->rectInCanvasSpace();
    struct Case {
        double strokeWidth;
        quint64 join;
        bool shadow;
        double minGrow, maxGrow; // on the minimum and maximum sides
        double yMinGrow, yMaxGrow;
    };
    for (const Case& c : {Case{4, 0, false, 22, 22, 22, 22}, Case{4, 1, false, 2, 2, 2, 2},
                          Case{0, 1, true, 0, 8, 8, 0}}) {
        rect->setStrokeWidth(c.strokeWidth);
        rect->setLineJoinStyle(c.join);
        rect->setMiterLimit(10);
        // Stroked or not, the rect grows the same.
        rect->setStrokeColor(document->library()->nullItem());
        const DLPathGraphic::ItemPtr none = document->library()->nullItem();
        rect->setFillOuterShadow(c.shadow ? DLShadow::shadowWithName(QStringLiteral("s"), document->library()->blackColor(),
                                                                     5, -5, 3, 1, document->library())
                                          : none);
        step();
        const Rect r = rect->drawingRectInCanvasSpace();
        EXPECT_NEAR(r.minX(), base.minX() - c.minGrow, 1e-9) << c.strokeWidth << c.join;
        EXPECT_NEAR(r.maxX(), base.maxX() + c.maxGrow, 1e-9) << c.strokeWidth << c.join;
        EXPECT_NEAR(r.minY(), base.minY() - c.yMinGrow, 1e-9) << c.strokeWidth << c.join;
        EXPECT_NEAR(r.maxY(), base.maxY() + c.yMaxGrow, 1e-9) << c.strokeWidth << c.join;
    }
}

TEST_F(PathBoundary, ConversionPathsInGroupSpace)
{
    auto rect = add<DLRectangle>();
    rect->setAnchorX(rect->anchorX() + 7);
    rect->setStrokeWidth(4);
    rect->setStrokePatternDash(10);
    rect->setStrokePatternGap(10);
    step();
    auto outline = rect->bezierPathForConversion();
    ASSERT_TRUE(outline);
    EXPECT_DOUBLE_EQ(outline->lineWidth(), 4);
    expectRect(outline->bounds(), rect->rectInGroupSpace().origin.x, rect->rectInGroupSpace().origin.y, 100, 100);

    auto solid = rect->strokeBezierPathForConversion();
    ASSERT_TRUE(solid);
    expectRect(solid->bounds(), rect->rectInGroupSpace().origin.x - 2, rect->rectInGroupSpace().origin.y - 2, 104,
               104, 1e-6);

    // "Convert Stroke to Bezier" on a dashed stroke: one closed outline per
    // dash (a perimeter of 400 in dashes of 10 and gaps of 10).
    rect->setHasStrokePattern(true);
    auto dashed = rect->strokeBezierPathForConversion();
    ASSERT_TRUE(dashed);
    const auto subpaths = dashed->subpaths();
    EXPECT_EQ(subpaths.size(), 20u);
    for (const auto& s : subpaths)
        EXPECT_TRUE(s.closed);
}

} // namespace
