// Polybezier parsing, rejection rules, redundant vertices and ring queries.
#include "model/paths/GMArithmetics.h"
#include "model/paths/GMPolybezier.h"

#include "PathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::BezierPath;
using platform::Point;
using platform::Rect;

namespace {


std::vector<Point> positions(const GMPolybezier& polybezier)
{
    std::vector<Point> out;
    for (const GMVertex& v : polybezier.vertices())
        out.push_back(v.position());
    return out;
}

} // namespace

TEST(GMPolybezierTest, RectangleGivesItsCornersInPathOrder)
{
    // Counter-clockwise (y up): every corner 3π/2.
    auto ccw = GMPolybezier::polybezierFromNSBezierPath(polyline({{0, 0}, {100, 0}, {100, 50}, {0, 50}}));
    ASSERT_TRUE(ccw);
    EXPECT_EQ(positions(*ccw), (std::vector<Point>{{0, 0}, {100, 0}, {100, 50}, {0, 50}}));
    for (const GMVertex& v : ccw->vertices()) {
        // Straight sides carry zero controls even at corners away from the origin, so a zero
        // control does not mean a copy of the vertex position.
        EXPECT_EQ(v.precedingControl(), Point());
        EXPECT_EQ(v.succeedingControl(), Point());
        EXPECT_TRUE(v.isSucceededByLine());
        EXPECT_FALSE(v.isCurved());
        EXPECT_TRUE(v.isSharp());
        // The angle depends on the drawing direction: the same corner is 3π/2 counter-clockwise
        // and π/2 clockwise, as the second rectangle shows.
        EXPECT_NEAR(v.angle(), 3 * std::numbers::pi / 2, 1e-12);
    }
    EXPECT_FALSE(ccw->containsCurvedVertices());
    EXPECT_EQ(ccw->bounds(), Rect(0, 0, 100, 50));

    auto cw = GMPolybezier::polybezierFromNSBezierPath(polyline({{0, 0}, {0, 50}, {100, 50}, {100, 0}}));
    ASSERT_TRUE(cw);
    for (const GMVertex& v : cw->vertices())
        EXPECT_NEAR(v.angle(), std::numbers::pi / 2, 1e-12);

    // Drawn back to the start and then closed: the zero-length closing segment goes.
    auto again = GMPolybezier::polybezierFromNSBezierPath(polyline({{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}}));
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isEqual(*ccw));
}

TEST(GMPolybezierTest, PointsInsideStraightRunsAreRemoved)
{
    // {50, 0} lies inside the bottom side, and {60, 50} and {30, 50} follow each other inside the
    // top one, so removal must also cope with several such points in a row.
    auto p = GMPolybezier::polybezierFromNSBezierPath(
        polyline({{0, 0}, {50, 0}, {100, 0}, {100, 50}, {60, 50}, {30, 50}, {0, 50}}));
    ASSERT_TRUE(p);
    EXPECT_EQ(positions(*p), (std::vector<Point>{{0, 0}, {100, 0}, {100, 50}, {0, 50}}));
    // The start itself can be such a point.
    auto q = GMPolybezier::polybezierFromNSBezierPath(polyline({{50, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}}));
    ASSERT_TRUE(q);
    EXPECT_EQ(q->vertexCount(), 4u);
}

TEST(GMPolybezierTest, CircleOfFourCurvesIsSmoothAndCurved)
{
    const BezierPath circle = BezierPath::bezierPathWithOvalInRect(Rect(50, 50, 100, 100));
    auto p = GMPolybezier::polybezierFromNSBezierPath(circle);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->vertexCount(), 4u);
    // Neighbouring curves of an oval share their tangent, so the outline goes straight on through
    // each joint: the angle is π and the vertex is curved but not sharp.
    for (const GMVertex& v : p->vertices()) {
        EXPECT_NEAR(v.angle(), std::numbers::pi, 1e-9);
        EXPECT_FALSE(v.isSharp());
        EXPECT_TRUE(v.isCurved());
    }
    EXPECT_TRUE(p->containsCurvedVertices());
    EXPECT_NEAR(p->averagePoint().x, 100, 1e-9);
    EXPECT_NEAR(p->averagePoint().y, 100, 1e-9);
    // The ring drawn back: curves from vertex to vertex, no close element.
    const BezierPath back = p->bezierPath();
    // One move and four curves. The last curve ends on the first vertex, which closes the ring by
    // position.
    ASSERT_EQ(back.elementCount(), 5);
    EXPECT_EQ(back.element(4).endPoint(), p->vertexForIndex(0).position());
}

TEST(GMPolybezierTest, RefusedPaths)
{
    struct Case {
        const char* name;
        BezierPath path;
    };
    BezierPath twoContours = polyline({{0, 0}, {10, 0}, {10, 10}});
    twoContours.appendBezierPath(polyline({{20, 20}, {30, 20}, {30, 30}}));
    BezierPath openEnd = polyline({{0, 0}, {10, 0}, {10, 10}, {0.02, 0}}, false);
    // {10, 10} is both the second and the fifth point, so the contour touches itself at a vertex.
    BezierPath figureEight = polyline({{0, 0}, {10, 10}, {20, 0}, {20, 10}, {10, 10}, {0, 10}});
    // Lying far from the origin keeps this case apart from the next one: its bounds are nowhere
    // near the zero rect, so it is refused for its points, which differ by at most 0.01 in each
    // coordinate.
    BezierPath tinyFarAway = polyline({{1000, 1000}, {1000.01, 1000}, {1000.01, 1000.01}});
    // The bounds are {0.01, 0} with size 0.01 × 0.01, each number within 0.015 of zero. The same
    // rect is refused below when given directly.
    BezierPath tinyBounds = polyline({{0.01, 0}, {0.02, 0}, {0.02, 0.01}});
    const Case cases[] = {
        {"empty", BezierPath()},
        {"two contours", twoContours},
        {"ends 0.02 from its start", openEnd},
        {"passes a vertex twice", figureEight},
        {"all points within 0.015", tinyFarAway},
        {"bounds coincide with the zero rect", tinyBounds},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(GMPolybezier::polybezierFromNSBezierPath(c.path)) << c.name;
    EXPECT_FALSE(GMPolybezier::polybezierWithBounds(Rect::null()));
    EXPECT_FALSE(GMPolybezier::polybezierWithBounds(Rect(0.01, 0, 0.01, 0.01)));
}

TEST(GMPolybezierTest, AcceptedNearlyClosedAndTrailingMove)
{
    auto nearly = GMPolybezier::polybezierFromNSBezierPath(polyline({{0, 0}, {10, 0}, {10, 10}, {0.01, 0}}, false));
    ASSERT_TRUE(nearly);
    // The fourth point, 0.01 from the start, merges with it. The refused path that ends 0.02 away
    // is the other side of this limit.
    EXPECT_EQ(nearly->vertexCount(), 3u);
    BezierPath trailing = polyline({{0, 0}, {10, 0}, {10, 10}});
    // A move with nothing drawn after it does not count as a second contour.
    trailing.moveToPoint({50, 50});
    EXPECT_TRUE(GMPolybezier::polybezierFromNSBezierPath(trailing));
}

TEST(GMPolybezierTest, ParsedOnceAndStepsOutsideParsingFail)
{
    auto p = GMPolybezier::polybezierWithBounds(Rect(0, 0, 10, 10));
    ASSERT_TRUE(p);
    // The drawing steps work while parseSegmentCount is running; called from outside they are
    // refused.
    EXPECT_FALSE(p->moveTo({0, 0}));
    const Point square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // Five steps: one move, three lines and the close. parseSegmentCount calls this with the
    // step's index, and the call goes back into the same polybezier.
    const auto feed = [&](size_t i) { return i == 0 ? p->moveTo(square[0]) : i < 4 ? p->lineTo(square[i]) : p->close(); };
    EXPECT_TRUE(p->parseSegmentCount(5, feed));
    EXPECT_EQ(p->vertexCount(), 4u);
    // A second parse is refused and leaves the result of the first in place.
    EXPECT_FALSE(p->parseSegmentCount(5, feed));
    EXPECT_EQ(p->vertexCount(), 4u);
    // A failed parse leaves no vertices.
    auto q = GMPolybezier::polybezierWithBounds(Rect(0, 0, 10, 10));
    // The two steps end at {5, 5} without a close, so the contour stays open and the parse fails.
    EXPECT_FALSE(q->parseSegmentCount(2, [&](size_t i) { return i == 0 ? q->moveTo({0, 0}) : q->lineTo({5, 5}); }));
    EXPECT_TRUE(q->vertices().empty());
}

TEST(GMPolybezierTest, RingAccessAndCommonDistances)
{
    auto p = GMPolybezier::polybezierFromNSBezierPath(polyline({{0, 0}, {100, 0}, {100, 100}, {0, 100}}));
    ASSERT_TRUE(p);
    // Indices wrap in both directions: -1 is the last of the four vertices and 4 the first again.
    // Comparing addresses shows that the ring's own vertices are returned, not copies.
    EXPECT_EQ(&p->vertexForIndex(-1), &p->vertices().back());
    EXPECT_EQ(&(*p)[4], &p->vertices().front());
    EXPECT_EQ(p->indexOfVertex(p->vertices()[2]), 2);
    const GMVertex copy = p->vertices()[2];
    // A copy has another address but is still found at its index, and it still knows its
    // neighbours in the ring.
    EXPECT_EQ(p->indexOfVertex(copy), 2);
    EXPECT_EQ(copy.successor().position(), (Point{0, 100}));
    EXPECT_EQ(p->vertices()[0].predecessor().position(), (Point{0, 100}));
    EXPECT_DOUBLE_EQ(p->commonDistanceBetweenVertices(), 100);

    // Sides within 1.5 % of the first side are common; 2 % off is not.
    auto near = GMPolybezier::polybezierFromNSBezierPath(polyline({{0, 0}, {100, 0}, {100, 101.4}, {0, 101.4}}));
    auto far = GMPolybezier::polybezierFromNSBezierPath(polyline({{0, 0}, {100, 0}, {100, 101.6}, {0, 101.6}}));
    // The result is the length of the first side, not an average: 101.4 is 1.4 % longer and
    // accepted, while 101.6 is 1.6 % longer and makes the answer NaN.
    EXPECT_DOUBLE_EQ(near->commonDistanceBetweenVertices(), 100);
    EXPECT_TRUE(std::isnan(far->commonDistanceBetweenVertices()));
    std::vector<const GMVertex*> none;
    EXPECT_TRUE(std::isnan(GMVertex::commonDistanceOfVertices(none, {})));
    // Vertices without a ring suffice here, since the distances are measured from the given point
    // to their positions: 100, 100, 101.4 and 100, or 101.6 in place of the third.
    const GMVertex a(nullptr, {100, 0}, {}, {}), b(nullptr, {0, 100}, {}, {}), c(nullptr, {-101.4, 0}, {}, {}),
        d(nullptr, {0, -100}, {}, {}), e(nullptr, {-101.6, 0}, {}, {});
    EXPECT_DOUBLE_EQ(GMVertex::commonDistanceOfVertices({&a, &b, &c, &d}, {0, 0}), 100);
    EXPECT_TRUE(std::isnan(GMVertex::commonDistanceOfVertices({&a, &b, &e, &d}, {0, 0})));
}

TEST(GMPolybezierTest, FindOriginAndTexts)
{
    const GMVertex a(nullptr, {3, 4}, {}, {}), b(nullptr, {-4, 3}, {}, {}), c(nullptr, {10, 0}, {}, {});
    // Both {3, 4} and {-4, 3} are 5 from the origin. The farther vertex comes first in the list,
    // so the choice cannot rest on order.
    EXPECT_EQ(GMPolybezier::findOriginInVertices({&c, &a, &b}), &b); // equal distance: smaller x
    EXPECT_EQ(GMPolybezier::findOriginInVertices({&c}), &c);
    EXPECT_EQ(GMPolybezier::findOriginInVertices({}), nullptr);

    auto p = GMPolybezier::polybezierFromNSBezierPath(polyline({{0, 0}, {3, 0}, {3, 3}, {0, 3}}));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->description(), QStringLiteral("4 vertices, {0, 0} 3×3"));
    EXPECT_EQ(p->vertices()[0].description(), QStringLiteral("{0, 0} 270°"));
    EXPECT_TRUE(p->debugDescription().startsWith(QStringLiteral("<GMNSBezierPathPolybezier ")));
    // The debug text lists every vertex of the ring, hence four entries.
    EXPECT_EQ(p->debugDescription().count(QStringLiteral("<GMVertex")), 4);
}
