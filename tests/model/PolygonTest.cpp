// Polygons and stars: their vertices, the rect frames relate them to, the
// alignments they follow frames by, snapping, style transfer, mirroring,
// undo and the archive.

#include "PathGraphicTestSupport.h"

#include "model/document/DLUndoManager.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLPolygon.h"
#include "model/graphics/DLStar.h"
#include "model/library/DLVariable.h"
#include "model/providers/DLValueProvider.h"
#include "platform/KeyValue.h"
#include "model/editing/DLMagnet.h"

#include <cmath>

using platform::BezierPath;
using platform::PathElementType;
using platform::Point;
using platform::Rect;

namespace {

// The end points of the path's elements (closing elements excluded).
std::vector<Point> vertices(const BezierPath& path)
{
    // Curve elements are left out too, so the counts in these tests hold for outlines of straight
    // lines.
    std::vector<Point> points;
    for (const auto& e : path.elements())
        if (e.type == PathElementType::MoveTo || e.type == PathElementType::LineTo)
            points.push_back(e.points[0]);
    return points;
}

// The expected list may be shorter than the outline: it is compared with the first vertices, while
// count checks the total. It must not be longer than count, or the loop would read past the end. A
// failed ASSERT leaves this helper, not the calling test.
void expectVertices(const DLPolygon& shape, const std::vector<Point>& expected, std::size_t count)
{
    const auto path = shape.drawingPathInShape();
    ASSERT_TRUE(path);
    const auto points = vertices(*path);
    ASSERT_EQ(points.size(), count);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "vertex " << i);
        // The expected coordinates are written with three decimals, hence the tolerance.
        EXPECT_NEAR(points[i].x, expected[i].x, 1e-3);
        EXPECT_NEAR(points[i].y, expected[i].y, 1e-3);
    }
}

} // namespace

// Adds a maker for shapes to the common fixture. The tests can rely on a shape's creation being a
// finished event.
class PolygonTest : public PathGraphicTest {
protected:
    template <class T = DLPolygon>
    std::shared_ptr<T> shape(const Rect& rect = Rect(0, 0, 100, 100))
    {
        // The event is ended after the frame is set, so that undo steps counted or undone later in
        // a test do not include the creation.
        auto s = addGraphic<T>();
        s->setFrame(rect);
        endEvent();
        return s;
    }
};

TEST_F(PolygonTest, VerticesRunClockwiseFromTheTopOnTheInscribedEllipse)
{
    // Vertex i lies at 90° - 72° * i on a circle of radius 50 around (50, 50), with y growing
    // upwards. Vertex 1 at 18° gives 50 + 50 * 0.95106 = 97.553 and 50 + 50 * 0.30902 = 65.451.
    const std::vector<Point> pentagon = {{50, 100}, {97.553, 65.451}, {79.389, 9.549}, {20.611, 9.549}, {2.447, 65.451}};
    auto polygon = shape();
    EXPECT_EQ(polygon->numberOfSides(), 5);
    expectVertices(*polygon, pentagon, 5);
    EXPECT_EQ(polygon->drawingPathInShape()->elements().back().type, PathElementType::ClosePath);

    // The frame rect is the box of the vertices, moved by the anchor.
    polygon->setAnchor(Point{1000, 2000});
    // The box is smaller than the 100 by 100 shape rect, because a pentagon touches that rect only
    // at the top. The left edge is 1000 + 2.447 and the bottom 2000 + 9.549.
    const Rect frame = polygon->rectForFrameInGroupSpace();
    EXPECT_NEAR(frame.minX(), 1002.447, 1e-3);
    EXPECT_NEAR(frame.maxX(), 1097.553, 1e-3);
    EXPECT_NEAR(frame.minY(), 2009.549, 1e-3);
    EXPECT_NEAR(frame.maxY(), 2100, 1e-3);

    // A star of five sides has ten vertices, outer and inner in turn, 36° apart. The default of 60
    // percent puts the inner ones at radius 30: the first at 54° is 50 + 30 * 0.58779 = 67.634 and
    // 50 + 30 * 0.80902 = 74.271.
    auto star = shape<DLStar>();
    EXPECT_EQ(star->innerRadiusPercentage(), 60);
    expectVertices(*star, {{50, 100}, {67.634, 74.271}, {97.553, 65.451}, {78.532, 40.729}}, 10);
}

TEST_F(PolygonTest, MirroredAxesNegateTheOffsetsFromTheCentre)
{
    // The vertical axis flag turns x into 100 - x, so 97.553 becomes 2.447. The horizontal axis
    // flag turns y into 100 - y, so 65.451 becomes 34.549.
    struct Case {
        bool vertical, horizontal;
        Point first, second;
    } cases[] = {
        {false, true, {50, 0}, {97.553, 34.549}},
        {true, false, {50, 100}, {2.447, 65.451}},
        {true, true, {50, 0}, {2.447, 34.549}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "vertical " << c.vertical << " horizontal " << c.horizontal);
        auto polygon = shape();
        polygon->setIsFlippedByVerticalAxis(c.vertical);
        polygon->setIsFlippedByHorizontalAxis(c.horizontal);
        // Two vertices are enough: the first lies on the vertical axis and shows the turn of y
        // alone, the second shows both.
        expectVertices(*polygon, {c.first, c.second}, 5);

        // Mirroring the graphic toggles the flags: the shape rect stays, the
        // outline turns over inside it.
        auto mirrored = shape();
        const Rect before = mirrored->rectInCanvasSpace();
        // A new shape has both flags off, so toggling them must give the same outline as setting
        // them did above.
        mirrored->flipVertical(c.vertical, c.horizontal);
        EXPECT_EQ(mirrored->isFlippedByVerticalAxis(), c.vertical);
        EXPECT_EQ(mirrored->isFlippedByHorizontalAxis(), c.horizontal);
        const Rect after = mirrored->rectInCanvasSpace();
        EXPECT_NEAR(after.origin.x, before.origin.x, 1e-9);
        EXPECT_NEAR(after.origin.y, before.origin.y, 1e-9);
        EXPECT_NEAR(after.size.width, before.size.width, 1e-9);
        EXPECT_NEAR(after.size.height, before.size.height, 1e-9);
        expectVertices(*mirrored, {c.first, c.second}, 5);
    }
}

TEST_F(PolygonTest, FewOrCountlessSides)
{
    struct Case {
        qint64 sides;
        // The number of vertices drawn, which may differ from the stored count: zero and negative
        // counts draw none, and a huge count is cut to kMaximumDrawnSides so that the path stays
        // of a bounded size.
        std::size_t vertices;
    } cases[] = {{2, 2}, {1, 1}, {0, 0}, {-3, 0}, {1000000000000, DLPolygon::kMaximumDrawnSides}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sides << " sides");
        auto polygon = shape();
        polygon->setNumberOfSides(c.sides);
        EXPECT_EQ(polygon->numberOfSides(), c.sides); // stored as given
        const auto path = polygon->drawingPathInShape();
        ASSERT_TRUE(path);
        EXPECT_EQ(vertices(*path).size(), c.vertices);
        // Without vertices there is still a path object, but an empty one. Callers get no null for
        // these counts.
        if (c.vertices == 0) {
            EXPECT_TRUE(path->isEmpty());
        }
    }
    auto segment = shape();
    segment->setNumberOfSides(2);
    // Two sides are 180° apart, which leaves the top and the bottom of the rect.
    expectVertices(*segment, {{50, 100}, {50, 0}}, 2);
}

TEST_F(PolygonTest, InnerRadiusPercentage)
{
    auto ring = shape<DLStar>();
    // At 100 percent the inner vertices lie as far out as the outer ones.
    ring->setInnerRadiusPercentage(100);
    const auto points = vertices(*ring->drawingPathInShape());
    ASSERT_EQ(points.size(), 10u);
    for (std::size_t i = 0; i < points.size(); ++i) {
        // A regular decagon: every vertex on the circle, 36° apart.
        const double angle = M_PI / 2 - 2 * M_PI * double(i) / 10;
        EXPECT_NEAR(points[i].x, 50 + 50 * std::cos(angle), 1e-9);
        EXPECT_NEAR(points[i].y, 50 + 50 * std::sin(angle), 1e-9);
    }
    ring->setInnerRadiusPercentage(0);
    const auto pinched = vertices(*ring->drawingPathInShape());
    // The odd places hold the inner vertices. At 0 percent they all fall on the centre (50, 50),
    // while the outer ones are not checked here.
    for (std::size_t i = 1; i < pinched.size(); i += 2) {
        EXPECT_NEAR(pinched[i].x, 50, 1e-9);
        EXPECT_NEAR(pinched[i].y, 50, 1e-9);
    }
}

TEST_F(PolygonTest, StylePastesCarryTheCountAndTheInnerRadius)
{
    auto sevenPoints = shape<DLStar>();
    sevenPoints->setNumberOfSides(7);
    sevenPoints->setInnerRadiusPercentage(30);
    auto polygon = shape();
    polygon->setIsFlippedByVerticalAxis(true);
    // A plain polygon takes the side count from a star. The flip was set before the paste so that
    // the check below can tell whether it is overwritten.
    polygon->takeStyleFromGraphic(*sevenPoints);
    EXPECT_EQ(polygon->numberOfSides(), 7);
    EXPECT_TRUE(polygon->isFlippedByVerticalAxis()); // flips stay

    auto star = shape<DLStar>();
    auto hexagon = shape();
    hexagon->setNumberOfSides(6);
    // The source is no star and has no inner radius to give, so the target takes the 6 sides and
    // keeps its own 60 percent.
    star->takeStyleFromGraphic(*hexagon);
    EXPECT_EQ(star->numberOfSides(), 6);
    EXPECT_EQ(star->innerRadiusPercentage(), 60);
    star->takeStyleFromGraphic(*sevenPoints);
    EXPECT_EQ(star->innerRadiusPercentage(), 30);

    auto oval = addGraphic<DLOval>();
    // An oval has no side count. The 7 checked next is what the paste from the seven-pointed star
    // left behind.
    star->takeStyleFromGraphic(*oval);
    EXPECT_EQ(star->numberOfSides(), 7);
}

TEST_F(PolygonTest, AlignmentsFollowTheMarginSprings)
{
    auto polygon = shape();
    // The alignment comes from which margins are flexible: 1 for the upper one alone, 2 for both,
    // 0 for the lower one alone. The size counts as flexible just when both margins are.
    struct Case {
        bool minX, maxX;
        qint64 alignment;
        bool flexibleWidth;
    } cases[] = {{false, true, 1, false}, {true, true, 2, true}, {true, false, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minX << c.maxX);
        polygon->setFlexibleMinX(c.minX);
        polygon->setFlexibleMaxX(c.maxX);
        // The y margins get the same flags as the x margins, so one table serves both axes.
        polygon->setFlexibleMinY(c.minX);
        polygon->setFlexibleMaxY(c.maxX);
        EXPECT_EQ(polygon->xAlignment(), c.alignment);
        EXPECT_EQ(polygon->yAlignment(), c.alignment);
        EXPECT_EQ(polygon->flexibleWidth(), c.flexibleWidth);
        EXPECT_EQ(polygon->flexibleHeight(), c.flexibleWidth);
    }

    // Code generation sees 2 in a plain group, the polygon's own in a frame.
    auto frame = DLGraphic::graphicWithCanvas<DLFrame>(canvas);
    auto group = DLGroup::groupWithCanvas(canvas);
    // The last case of the loop left the polygon's own alignment at 0 on both axes. That makes the
    // 2 for the group distinct from the 0 for the frame.
    EXPECT_EQ(DLPolygon::effectiveXAlignmentOfPolygon(*polygon, *group), 2);
    EXPECT_EQ(DLPolygon::effectiveYAlignmentOfPolygon(*polygon, *group), 2);
    EXPECT_EQ(DLPolygon::effectiveXAlignmentOfPolygon(*polygon, *frame), 0);
    EXPECT_EQ(DLPolygon::effectiveYAlignmentOfPolygon(*polygon, *frame), 0);

    // Clearing one margin through the alias first makes the other flexible.
    polygon->setFlexibleMinX(true);
    polygon->setFlexibleMaxX(false);
    polygon->setFlexibleControlPointMinX(false);
    EXPECT_FALSE(polygon->flexibleControlPointMinX());
    EXPECT_TRUE(polygon->flexibleControlPointMaxX());
    polygon->setFlexibleControlPointMaxY(false);
    EXPECT_TRUE(polygon->flexibleControlPointMinY());
}

TEST_F(PolygonTest, MarginSettersAnnounceTheirAliases)
{
    auto polygon = shape();
    // The margin starts out fixed, so that setting it to flexible later is a real change.
    polygon->setFlexibleMinX(false);
    polygon->setFlexibleMaxX(true);
    canvas->setSelection({polygon}); // only selected graphics announce
    endEvent();
    int heard = 0;
    // The observer listens to the alias key while the setter called is that of the margin itself.
    // It is added after the event has ended, so the preparations above are not counted, and
    // exactly one notice is expected.
    auto token = platform::observe(polygon.get(), QStringLiteral("flexibleControlPointMinX"), 0,
                                   [&](platform::Object*, const platform::KeyValueChange&) { ++heard; });
    polygon->setFlexibleMinX(true);
    EXPECT_EQ(heard, 1);
}

TEST_F(PolygonTest, OnlyTheCentreSnaps)
{
    auto polygon = shape(Rect(0, 0, 40, 20));
    const auto magnets = polygon->staticMagnets();
    // The order matters to the casts below: the vertical centre line comes first, then the
    // horizontal one. There are no magnets for the edges.
    ASSERT_EQ(magnets.size(), 2u);
    auto vertical = std::dynamic_pointer_cast<DLStaticMagnetLineSide>(magnets[0]);
    auto horizontal = std::dynamic_pointer_cast<DLStaticMagnetLineSide>(magnets[1]);
    ASSERT_TRUE(vertical && horizontal);
    EXPECT_EQ(vertical->lineType(), DLMagnetLineTypeCenterVertical);
    EXPECT_EQ(horizontal->lineType(), DLMagnetLineTypeCenterHorizontal);
    // The magnet is made from the rect passed in, not from the polygon's frame: its centre is 10 +
    // 30 / 2 = 25 and 20 + 40 / 2 = 40.
    auto moving = std::dynamic_pointer_cast<DLDynamicMagnetPoint>(
        polygon->dynamicMagnetForModificationWithRect(Rect(10, 20, 30, 40)));
    ASSERT_TRUE(moving);
    EXPECT_EQ(moving->position(), (Point{25, 40}));

    // A hidden polygon gives nothing for other graphics to snap to.
    polygon->setIsHidden(true);
    EXPECT_TRUE(polygon->staticMagnets().empty());
}

TEST_F(PolygonTest, NeedsATransformationForBoundAnchorsButNotPositions)
{
    auto polygon = shape();
    EXPECT_FALSE(polygon->needsTransformation());
    auto v = DLVariable::variableWithName(QStringLiteral("v"), DLVariable::KindNumber);
    v->valueProvider()->setDoubleValue(0); // the polygon stays where it is
    library->addLibraryItem(v);
    // Both bindings use the same variable and the first one stays in place, so the change of the
    // answer comes from binding the anchor.
    polygon->useVariable(v, QStringLiteral("displayX"));
    EXPECT_FALSE(polygon->needsTransformation());
    polygon->useVariable(v, QStringLiteral("displayAnchorY"));
    EXPECT_TRUE(polygon->needsTransformation());
}

TEST_F(PolygonTest, SettersUndoAndTheInnerRadiusCoalesces)
{
    auto star = shape<DLStar>();
    auto& undo = document->undoManager();
    // Taken after shape() has ended its event, so the difference below counts the setter's step
    // alone.
    const int steps = undo.undoStepCount();
    star->setNumberOfSides(5); // an equal value still registers
    endEvent();
    EXPECT_EQ(undo.undoStepCount(), steps + 1);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Change Number of Polygon Sides"));

    // Three changes within one event. A single undo must pass over 50 and 40 and return to the
    // default of 60.
    star->setInnerRadiusPercentage(50);
    star->setInnerRadiusPercentage(40);
    star->setInnerRadiusPercentage(30);
    endEvent();
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Change Star Inner Radius"));
    undo.undo();
    EXPECT_EQ(star->innerRadiusPercentage(), 60);

    // The flag was off before, so one undo of the step named Flip must turn it off again.
    star->setIsFlippedByHorizontalAxis(true);
    endEvent();
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Flip"));
    undo.undo();
    EXPECT_FALSE(star->isFlippedByHorizontalAxis());
}

TEST_F(PolygonTest, Archive)
{
    auto star = shape<DLStar>();
    star->setNumberOfSides(8);
    star->setInnerRadiusPercentage(42.5);
    star->setIsFlippedByVerticalAxis(true);
    // The count, the radius and one flip differ from those of a new star, so a key that is not
    // written or not read shows up. The other flip is left off to tell the two flags apart.
    auto back = archivedAndRead(star);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->numberOfSides(), 8);
    EXPECT_EQ(back->innerRadiusPercentage(), 42.5);
    EXPECT_TRUE(back->isFlippedByVerticalAxis());
    EXPECT_FALSE(back->isFlippedByHorizontalAxis());

    // Absent keys read as 0 and NO (the defaults of new shapes do not apply).
    QString error;
    // An archived oval has none of the star's own keys. Reading its class name as DLStar below
    // gives a star from an archive in which they are absent.
    const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(addGraphic<DLOval>(), &error);
    platform::KeyedUnarchiver reader(data);
    reader.setClass(DLStar::staticClassInfo().name(), DLOval::staticClassInfo().name());
    auto bare = reader.decodeObjectOfClass<DLStar>(QStringLiteral("root"));
    ASSERT_TRUE(bare);
    // A new star has 5 sides and 60 percent. Reading gives 0 for both, and so an outline without
    // vertices.
    EXPECT_EQ(bare->numberOfSides(), 0);
    EXPECT_EQ(bare->innerRadiusPercentage(), 0);
    EXPECT_FALSE(bare->isFlippedByVerticalAxis());
    EXPECT_TRUE(vertices(*bare->drawingPathInShape()).empty());
}
