/*
 * Checks BezierPath and the cubic curve helpers against hand-worked shapes, brute-force sampling
 * and cairo. A shared table of named paths is rebuilt on request and fed to the comparisons of
 * bounds and containment, while single tests borrow one entry of it. Paths go to cairo through
 * appendToCairo and come back through fromCairoPath; cairo rounds coordinates, so those
 * comparisons allow a small distance. The local helpers measure signed area, which tells the
 * direction of travel, and distance to the outline, which tells whether a disagreement with cairo
 * is only rounding. Tests that swap the global log handler put the previous one back before they
 * end.
 */
#include "support/GeometryTestSupport.h"
#include "platform/AffineTransform.h"
#include "platform/Assert.h"
#include "platform/BezierPath.h"
#include "platform/CairoPath.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>

using namespace platform;

namespace {

using Type = PathElementType;

using testsupport::expectPointNear;

// Reduces a path to its sequence of element types, so that a test can compare structure apart from
// coordinates.
std::vector<Type> types(const BezierPath& p)
{
    std::vector<Type> t;
    for (const PathElement& e : p.elements())
        t.push_back(e.type);
    return t;
}

// Signed area of the flattened path (positive: counter-clockwise in y-up).
double signedArea(const BezierPath& path)
{
    const BezierPath f = path.flattened(0.001);
    double area = 0;
    Point start{}, cur{};
    for (const PathElement& e : f.elements()) {
        if (e.type == Type::MoveTo) {
            // Closes the previous subpath before a new one starts. On the first move both points
            // are still the origin, so the term is 0.
            area += cur.x * start.y - start.x * cur.y;
            start = cur = e.points[0];
            continue;
        }
        // A close passes through here as well as a line, so this relies on points[0] of a close
        // holding the start of its subpath.
        const Point next = e.points[0];
        area += cur.x * next.y - next.x * cur.y;
        cur = next;
    }
    // Closes the last subpath. If it was closed already, cur equals start and nothing is added.
    area += cur.x * start.y - start.x * cur.y;
    // The cross products add up to twice the area. For corners (1, 2), (11, 2), (11, 22), (1, 22)
    // they are -20, 220, 220 and -20, so 400 becomes an area of 200.
    return area / 2;
}

// Distance to the outline (open subpaths closed), through a fine flattening.
class OutlineDistance {
public:
    // Flattens once and keeps the segments, so that each later query is a plain loop. The flatness
    // of 0.0005 is far below the 0.02 that the containment test compares distances with.
    explicit OutlineDistance(const BezierPath& path)
    {
        Point start{}, cur{};
        // Tells the first move, which has no subpath before it to close, from later ones.
        bool any = false;
        const BezierPath flat = path.flattened(0.0005);
        for (const PathElement& e : flat.elements()) {
            if (e.type == PathElementType::MoveTo) {
                if (any)
                    m_segments.push_back({cur, start});
                start = cur = e.points[0];
                any = true;
            } else {
                m_segments.push_back({cur, e.points[0]});
                cur = e.points[0];
            }
        }
        if (any)
            m_segments.push_back({cur, start});
    }
    // Takes the smallest distance over the segments; with no segments the answer stays infinite.
    double operator()(Point p) const
    {
        double best = INFINITY;
        for (const auto& [a, b] : m_segments) {
            const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
            // Projects p onto the segment and clamps to its ends. For (0, 0) to (10, 0) and p =
            // (12, 3), t is 1.2, clamped to 1, so the distance is measured to (10, 0). A closing
            // segment can have zero length; it takes t = 0 instead of dividing 0 by 0.
            const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
            best = std::min(best, std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y));
        }
        return best;
    }

private:
    // End points of each straight piece, including the piece that closes each subpath.
    std::vector<std::pair<Point, Point>> m_segments;
};

// Owns a cairo context for path queries only. Nothing is drawn, and extents and fill tests ignore
// the surface size, so 4 by 4 pixels are enough. The surface is declared first because the context
// is created from it; the destructor releases them in reverse order.
struct CairoScratch {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 4, 4);
    cairo_t* cr = cairo_create(surface);
    ~CairoScratch()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
};

struct NamedPath {
    const char* name;
    BezierPath path;
};

// Paths covering lines, curves with extrema beyond their end points, arcs,
// holes and open subpaths.
std::vector<NamedPath> oracleTable()
{
    // Other tests fetch the curve path as entry 1, so a new path belongs at the end. The
    // containment test also needs more than 100 of its grid points inside each path, which rules
    // out tiny shapes.
    std::vector<NamedPath> table;
    {
        BezierPath p;
        p.moveToPoint({10, 10});
        p.lineToPoint({90, 20});
        p.lineToPoint({40, 80});
        p.closePath();
        table.push_back({"triangle", p});
    }
    {
        BezierPath p;
        p.moveToPoint({10, 50});
        // The end point comes first, then the two control points. Both ends lie at y = 50 while
        // the controls reach 120 and -30, so bounds taken from end points alone would be too
        // small.
        p.curveToPoint({90, 50}, {0, 120}, {100, -30});
        p.curveToPoint({10, 50}, {60, 110}, {30, -10});
        p.closePath();
        table.push_back({"curves with extrema", p});
    }
    {
        BezierPath p = BezierPath::bezierPathWithOvalInRect(Rect(5, 5, 90, 90));
        p.appendBezierPathWithOvalInRect(Rect(30, 30, 40, 40)); // same direction: a hole only under even-odd
        table.push_back({"ring same direction", p});
    }
    {
        BezierPath p = BezierPath::bezierPathWithRect(Rect(5, 5, 90, 90));
        // The rect winds +1 and the reversed oval -1, so the sum inside the oval is 0 and the hole
        // shows under both winding rules.
        p.appendBezierPath(BezierPath::bezierPathWithOvalInRect(Rect(20, 20, 50, 40)).bezierPathByReversingPath());
        table.push_back({"rect with reversed oval hole", p});
    }
    {
        BezierPath p;
        p.moveToPoint({20, 20});
        p.lineToPoint({80, 20});
        p.lineToPoint({80, 80}); // open: closes implicitly when filled
        p.moveToPoint({10, 60});
        p.curveToPoint({60, 95}, {10, 100}, {40, 120});
        table.push_back({"open subpaths", p});
    }
    {
        BezierPath p;
        p.appendBezierPathWithArcWithCenter({50, 50}, 40, 20, 250);
        // The path already has a current point, so a line joins the end of the outer arc to the
        // start of this one. It runs clockwise, from 300 back to 100 degrees.
        p.appendBezierPathWithArcWithCenter({50, 50}, 20, 300, 100, true);
        p.closePath();
        table.push_back({"arcs", p});
    }
    {
        BezierPath p;
        // Self-overlapping star: centre winds twice.
        const double r = 45;
        for (int i = 0; i < 5; ++i) {
            // Each step is 144 degrees, so the outline skips a corner every time and five steps
            // make 720 degrees, two full turns.
            const double a = M_PI / 2 + i * 4 * M_PI / 5;
            const Point q{50 + r * std::cos(a), 50 + r * std::sin(a)};
            if (i == 0)
                p.moveToPoint(q);
            else
                p.lineToPoint(q);
        }
        p.closePath();
        table.push_back({"pentagram", p});
    }
    {
        BezierPath p = BezierPath::bezierPathWithRoundedRect(Rect(10, 10, 80, 60), 30, 12);
        // Lies wholly within the first shape and runs the same way, so the overlap winds twice and
        // is empty only under even-odd.
        p.appendBezierPath(BezierPath::bezierPathWithRoundedRect(Rect(40, 30, 40, 30), 5, 5));
        table.push_back({"rounded rects", p});
    }
    return table;
}

} // namespace

// ---------------------------------------------------------------- elements

TEST(BezierPath, ElementsAndImplicitMoveAfterClose)
{
    BezierPath p;
    EXPECT_TRUE(p.isEmpty());
    EXPECT_FALSE(p.hasCurrentPoint());
    p.moveToPoint({0, 0});
    p.lineToPoint({10, 0});
    p.curveToPoint({10, 10}, {12, 3}, {12, 7});
    p.closePath();
    EXPECT_EQ(p.currentPoint(), (Point{0, 0}));
    // After a close the current point is the start of the closed subpath. Drawing on from there
    // has to insert an explicit move to (0, 0), which is element 4.
    p.lineToPoint({5, 5});
    p.closePath();
    p.curveToPoint({1, 1}, {2, 2}, {3, 3});

    EXPECT_EQ(types(p), (std::vector<Type>{Type::MoveTo, Type::LineTo, Type::CurveTo, Type::ClosePath, Type::MoveTo,
                                            Type::LineTo, Type::ClosePath, Type::MoveTo, Type::CurveTo}));
    Point pts[3];
    // The points are stored as first control, second control, end, which differs from the argument
    // order of curveToPoint.
    EXPECT_EQ(p.elementAtIndex(2, pts), Type::CurveTo);
    EXPECT_EQ(pts[0], (Point{12, 3}));
    EXPECT_EQ(pts[1], (Point{12, 7}));
    EXPECT_EQ(pts[2], (Point{10, 10}));
    EXPECT_EQ(p.elementAtIndex(3, pts), Type::ClosePath);
    EXPECT_EQ(pts[0], (Point{0, 0})); // a close reports its subpath's start
    EXPECT_EQ(p.elementAtIndex(4, pts), Type::MoveTo);
    EXPECT_EQ(pts[0], (Point{0, 0}));
    // The second subpath also began at (0, 0), so its close leads back there and the move inserted
    // for the curve repeats that point.
    EXPECT_EQ(p.elementAtIndex(7, pts), Type::MoveTo);
    EXPECT_EQ(pts[0], (Point{0, 0}));
    EXPECT_EQ(p.currentPoint(), (Point{1, 1}));

    // The nine elements split into 0 to 3, 4 to 6 and 7 to 8; a subpath counts its own move and
    // its close.
    const auto subs = p.subpaths();
    ASSERT_EQ(subs.size(), 3u);
    EXPECT_TRUE(subs[0].closed);
    EXPECT_EQ(subs[0].elementCount, 4);
    EXPECT_TRUE(subs[1].closed);
    EXPECT_FALSE(subs[2].closed);
    EXPECT_EQ(p.subpathAt(subs[1]).elementCount(), 3);

    // Moving a move-to moves the point its closes report.
    const Point moved{-1, -2};
    // Only element 0 is written. The close at index 3 must follow it, or closing would lead back
    // to a point that is no longer the start.
    p.setAssociatedPoints(&moved, 0);
    EXPECT_EQ(p.elementAtIndex(3, pts), Type::ClosePath);
    EXPECT_EQ(pts[0], moved);
    // An index past the end is a broken precondition and throws, rather than being logged and
    // passed over.
    EXPECT_THROW(p.elementAtIndex(99), PreconditionFailure);

    // A second close in a row adds nothing.
    BezierPath q = BezierPath::bezierPathWithRect(Rect(0, 0, 1, 1));
    // The rect already ends in a close, so the count stays at one move, three lines and one close.
    q.closePath();
    EXPECT_EQ(q.elementCount(), 5);
}

TEST(BezierPath, LineWithoutCurrentPointStartsSubpath)
{
    QStringList lines;
    auto previous = setLogHandler([&](const QString& l) { lines << l; });
    BezierPath p;
    // With no current point this line turns into a move and logs once. The next call then has a
    // current point and adds an ordinary line without a message, hence one log line for two calls.
    p.lineToPoint({3, 4});
    p.lineToPoint({5, 4});
    setLogHandler(previous);
    EXPECT_EQ(types(p), (std::vector<Type>{Type::MoveTo, Type::LineTo}));
    EXPECT_EQ(lines.size(), 1);
}

// ---------------------------------------------------------------- oracles

TEST(BezierPath, BoundsMatchCairoPathExtents)
{
    CairoScratch s;
    for (const NamedPath& np : oracleTable()) {
        SCOPED_TRACE(np.name);
        // The context is reused across the table, so the previous path must be dropped or the
        // extents would cover both.
        cairo_new_path(s.cr);
        appendToCairo(s.cr, np.path);
        double x0, y0, x1, y1;
        cairo_path_extents(s.cr, &x0, &y0, &x1, &y1);
        const Rect b = np.path.bounds();
        // cairo keeps 24.8 fixed point.
        EXPECT_NEAR(b.minX(), x0, 0.01);
        EXPECT_NEAR(b.minY(), y0, 0.01);
        EXPECT_NEAR(b.maxX(), x1, 0.01);
        EXPECT_NEAR(b.maxY(), y1, 0.01);
        // A cubic stays within the hull of its control points, so the control box must hold the
        // tight bounds. Shrinking those by 0.001 leaves room for rounding.
        const Rect cb = np.path.controlPointBounds();
        EXPECT_TRUE(cb.containsRect(b.insetBy(0.001, 0.001)) || cb == b);
    }
}

TEST(BezierPath, ContainmentMatchesCairoInFill)
{
    CairoScratch s;
    // Makes cairo flatten curves far more finely than the 0.02 cutoff below, so that its
    // flattening error does not count as a mismatch.
    cairo_set_tolerance(s.cr, 0.0001);
    for (const NamedPath& np : oracleTable()) {
        for (WindingRule rule : {WindingRule::NonZero, WindingRule::EvenOdd}) {
            SCOPED_TRACE(std::string(np.name) + (rule == WindingRule::EvenOdd ? " even-odd" : " non-zero"));
            cairo_new_path(s.cr);
            appendToCairo(s.cr, np.path);
            cairo_set_fill_rule(s.cr, rule == WindingRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
            const OutlineDistance distance(np.path);
            int mismatches = 0, inside = 0;
            // These offsets and steps never land on a whole number, which keeps samples off edges
            // and corners with whole coordinates. The grid starts below 0 so that points outside
            // the shapes are tested too.
            for (double y = -5.123; y < 125; y += 1.37) {
                for (double x = -5.311; x < 110; x += 1.29) {
                    const bool ours = np.path.containsPoint({x, y}, rule);
                    // cairo rounds to 1/256: points on the outline are ambiguous.
                    const bool theirs = cairo_in_fill(s.cr, x, y);
                    inside += ours;
                    // The distance is computed only when the answers differ, which keeps the slow
                    // loop rare. Points closer than 0.02 to the outline are forgiven; of the
                    // others every one is counted, but only the first three are printed.
                    if (ours != theirs && distance({x, y}) >= 0.02 && ++mismatches < 4)
                        ADD_FAILURE() << "at " << x << "," << y << " ours " << ours;
                }
            }
            EXPECT_EQ(mismatches, 0);
            // Without this the test would also pass if both sides called every point outside.
            EXPECT_GT(inside, 100);
        }
    }
}

TEST(BezierPath, HoleDependsOnWindingRule)
{
    BezierPath ring = BezierPath::bezierPathWithOvalInRect(Rect(0, 0, 100, 100));
    ring.appendBezierPathWithOvalInRect(Rect(25, 25, 50, 50));
    // With no rule given, the path's own rule applies, and a new path starts as non-zero. Both
    // ovals run the same way, so the centre winds twice: 2 is not zero, hence inside, but it is
    // even, hence outside once the rule changes.
    EXPECT_TRUE(ring.containsPoint({50, 50}));
    ring.setWindingRule(WindingRule::EvenOdd);
    EXPECT_FALSE(ring.containsPoint({50, 50}));
    EXPECT_TRUE(ring.containsPoint({10, 50}));
    // The winding number itself does not depend on the rule; only its reading does.
    EXPECT_EQ(ring.windingNumberAtPoint({50, 50}), 2);
    EXPECT_FALSE(ring.containsPoint({NAN, 50}));
    EXPECT_FALSE(BezierPath().containsPoint({0, 0}));
    EXPECT_EQ(BezierPath().bounds(), Rect());
}

TEST(BezierPath, CairoPathRoundTrip)
{
    BezierPath p = oracleTable()[1].path;
    p.lineToPoint({3, 4}); // after the close: implicit move
    CairoScratch s;
    appendToCairo(s.cr, p);
    cairo_path_t* cp = cairo_copy_path(s.cr);
    const BezierPath back = fromCairoPath(cp);
    // The copy belongs to the caller and is freed here, while back is still read below, so
    // fromCairoPath must not keep pointers into it.
    cairo_path_destroy(cp);
    // cairo places its own move-to after every close; ours is explicit already.
    ASSERT_EQ(back.elementCount(), p.elementCount());
    for (int i = 0; i < p.elementCount(); ++i) {
        EXPECT_EQ(back.element(i).type, p.element(i).type);
        // One step of cairo's fixed point is 1/256, about 0.0039, so 0.005 covers the rounding.
        expectPointNear(back.element(i).endPoint(), p.element(i).endPoint(), 0.005);
    }
    EXPECT_TRUE(fromCairoPath(nullptr).isEmpty());
}

// ---------------------------------------------------------------- construction

TEST(BezierPath, ArcTable)
{
    struct Case {
        double start, end;
        bool clockwise;
        bool fromCurrentPoint;
        // One curve for each started 90 degrees of sweep, with the sweep capped at a full circle.
        // Going from 10 to -100 is 110 degrees clockwise, so 2 curves, but 250 counter-clockwise,
        // so 3; 0 to 450 is capped at 4.
        int curves;
    };
    const Case cases[] = {
        {0, 90, false, false, 1},   {0, 90, true, false, 3},     {90, 0, true, false, 1},
        {90, 0, false, false, 3},   {0, 360, false, false, 4},   {0, 360, true, false, 4},
        {0, 720, false, false, 4},  {-10, 350, false, false, 4}, {0, 0, false, false, 0},
        {0, 180.5, false, false, 3}, {30, 45, false, true, 1},   {0, 450, false, false, 4},
        {180, 270, false, true, 1}, {10, -100, false, false, 3}, {10, -100, true, false, 2},
    };
    const Point c{20, -10};
    const double r = 7;
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.start << "→" << k.end << (k.clockwise ? " cw" : " ccw"));
        BezierPath p;
        if (k.fromCurrentPoint)
            p.moveToPoint({0, 0});
        p.appendBezierPathWithArcWithCenter(c, r, k.start, k.end, k.clockwise);
        // Elements before the first curve: a lone move to the start of the arc, or the earlier
        // move plus a line to that start.
        const int lead = k.fromCurrentPoint ? 2 : 1;
        ASSERT_EQ(p.elementCount(), lead + k.curves);
        EXPECT_EQ(p.element(lead - 1).type, k.fromCurrentPoint ? Type::LineTo : Type::MoveTo);
        const Point start{c.x + r * std::cos(k.start * M_PI / 180), c.y + r * std::sin(k.start * M_PI / 180)};
        expectPointNear(p.element(lead - 1).points[0], start, 1e-12);
        // A full circle ends where it began, even when the given end angle points elsewhere: 0 to
        // 450 finishes at 0, not at 90.
        const double endAngle = (k.curves == 0 || std::fabs(k.end - k.start) >= 360) ? k.start : k.end;
        expectPointNear(p.currentPoint(), {c.x + r * std::cos(endAngle * M_PI / 180), c.y + r * std::sin(endAngle * M_PI / 180)},
                        1e-12);
        // Every curve stays on the circle (the cubic approximation is within 3e-4·r).
        Point from = p.element(lead - 1).points[0];
        for (int i = lead; i < p.elementCount(); ++i) {
            const PathElement& e = p.element(i);
            ASSERT_EQ(e.type, Type::CurveTo);
            // A curve element does not store its start, so the end of the previous one is carried
            // along in from.
            const Point cv[4] = {from, e.points[0], e.points[1], e.points[2]};
            for (double t : {0.25, 0.5, 0.75})
                EXPECT_NEAR(std::hypot(cubicPointAt(cv, t).x - c.x, cubicPointAt(cv, t).y - c.y), r, 3e-4 * r);
            // Direction of travel.
            const double cross = (cv[0].x - c.x) * (cv[3].y - c.y) - (cv[0].y - c.y) * (cv[3].x - c.x);
            // The cross product of the radii to both ends is positive for a counter-clockwise
            // step. The sign is reliable because a single curve spans no more than 90 degrees.
            EXPECT_EQ(cross < 0, k.clockwise);
            from = e.points[2];
        }
    }
    // Exact quadrant points.
    BezierPath quarter;
    quarter.appendBezierPathWithArcWithCenter({0, 0}, 10, 0, 90);
    // Compared exactly: the cosine of a rounded π/2 is about 6e-17 rather than 0, so plain
    // trigonometry would miss this point.
    EXPECT_EQ(quarter.currentPoint(), (Point{0, 10}));
    // Non-finite input appends nothing.
    BezierPath none;
    none.appendBezierPathWithArcWithCenter({0, 0}, NAN, 0, 90);
    EXPECT_TRUE(none.isEmpty());
}

TEST(BezierPath, ArcFromPoint)
{
    BezierPath p;
    p.moveToPoint({0, 0});
    // For a right-angled corner the arc touches both legs one radius away from it: 2 back from
    // (10, 0) gives (8, 0), and 2 up gives (10, 2). The centre is (8, 2), which the midpoint check
    // below uses.
    p.appendBezierPathWithArcFromPoint({10, 0}, {10, 10}, 2);
    ASSERT_EQ(types(p), (std::vector<Type>{Type::MoveTo, Type::LineTo, Type::CurveTo}));
    expectPointNear(p.element(1).points[0], {8, 0});
    expectPointNear(p.currentPoint(), {10, 2});
    const Point cv[4] = {{8, 0}, p.element(2).points[0], p.element(2).points[1], p.element(2).points[2]};
    const Point mid = cubicPointAt(cv, 0.5);
    EXPECT_NEAR(std::hypot(mid.x - 8, mid.y - 2), 2, 1e-3);

    // Right turn: arc goes clockwise.
    BezierPath q;
    q.moveToPoint({0, 0});
    q.appendBezierPathWithArcFromPoint({10, 0}, {10, -10}, 3);
    expectPointNear(q.currentPoint(), {10, -3});

    // Collinear points: just a line to the corner.
    BezierPath l;
    l.moveToPoint({0, 0});
    l.appendBezierPathWithArcFromPoint({5, 0}, {10, 0}, 3);
    EXPECT_EQ(types(l), (std::vector<Type>{Type::MoveTo, Type::LineTo}));

    QStringList lines;
    auto previous = setLogHandler([&](const QString& s) { lines << s; });
    BezierPath empty;
    // Without a current point there is no first leg to be tangent to, so nothing is added, unlike
    // a line, which starts a subpath.
    empty.appendBezierPathWithArcFromPoint({5, 0}, {10, 0}, 3);
    setLogHandler(previous);
    EXPECT_TRUE(empty.isEmpty());
}

TEST(BezierPath, RectOvalRoundedRectShapes)
{
    const BezierPath rect = BezierPath::bezierPathWithRect(Rect(1, 2, 10, 20));
    EXPECT_EQ(types(rect), (std::vector<Type>{Type::MoveTo, Type::LineTo, Type::LineTo, Type::LineTo, Type::ClosePath}));
    EXPECT_EQ(rect.element(0).points[0], (Point{1, 2}));
    EXPECT_GT(signedArea(rect), 0);

    const BezierPath oval = BezierPath::bezierPathWithOvalInRect(Rect(0, 0, 20, 10));
    EXPECT_EQ(types(oval), (std::vector<Type>{Type::MoveTo, Type::CurveTo, Type::CurveTo, Type::CurveTo, Type::CurveTo,
                                               Type::ClosePath}));
    // The outline starts at the middle of the right side, so the first curve ends at the top.
    EXPECT_EQ(oval.element(0).points[0], (Point{20, 5}));
    EXPECT_EQ(oval.element(1).points[2], (Point{10, 10})); // counter-clockwise: top next
    EXPECT_GT(signedArea(oval), 0);
    // The exact area is 50π, about 157.08; the margin covers the cubic approximation and the
    // flattening.
    EXPECT_NEAR(signedArea(oval), M_PI * 10 * 5, 0.1);
    EXPECT_EQ(oval.bounds(), Rect(0, 0, 20, 10));

    const BezierPath rr = BezierPath::bezierPathWithRoundedRect(Rect(0, 0, 40, 20), 100, 4); // x radius clamps to 20
    // The count stays 10 although a radius of 20 on a width of 40 leaves the top and bottom edges
    // no length.
    EXPECT_EQ(rr.elementCount(), 10);
    EXPECT_EQ(rr.bounds(), Rect(0, 0, 40, 20));
    EXPECT_EQ(rr.element(0).points[0], (Point{20, 0}));
    EXPECT_GT(signedArea(rr), 0);
    // The corner ellipse has centre (20, 4) and radii 20 and 4. Here (19.5/20)² + (3.5/4)² is
    // about 1.72, above 1 and so outside; at (20, 0.5) it is about 0.77.
    EXPECT_FALSE(rr.containsPoint({0.5, 0.5}));  // corner cut off
    EXPECT_TRUE(rr.containsPoint({20, 0.5}));
    // One radius of 0 is enough to give a plain rect of five elements.
    EXPECT_EQ(BezierPath::bezierPathWithRoundedRect(Rect(0, 0, 40, 20), 0, 4).elementCount(), 5);
}

// ---------------------------------------------------------------- deriving

TEST(BezierPath, FlattenKeepsOnCurvePointsWithinFlatness)
{
    const BezierPath path = oracleTable()[1].path;
    for (double flatness : {1.0, 0.6, 0.1, 0.01}) {
        SCOPED_TRACE(flatness);
        const BezierPath f = path.flattened(flatness);
        for (const PathElement& e : f.elements())
            EXPECT_NE(e.type, Type::CurveTo);
        // Each original on-curve point appears, in order.
        size_t j = 0;
        for (const PathElement& e : path.elements()) {
            // j only moves forward, which enforces the order. It stays on a match, so the close,
            // which ends at the same point as the last curve, can match the same element.
            while (j < f.elements().size() && !(f.elements()[j].endPoint() == e.endPoint()))
                ++j;
            EXPECT_LT(j, f.elements().size());
        }
        // Every chord midpoint lies within flatness of the curve it replaces.
        Point cur{};
        size_t k = 0;
        for (const PathElement& e : path.elements()) {
            if (e.type == Type::CurveTo) {
                const Point cv[4] = {cur, e.points[0], e.points[1], e.points[2]};
                Point prev = cur;
                // Consumes the chords that replace this curve until one ends exactly at the
                // curve's end point. Flattening therefore has to copy end points unchanged; a
                // rounded one would let this loop run into later elements.
                while (k < f.elements().size()) {
                    const Point q = f.elements()[k].points[0];
                    const Point mid{(prev.x + q.x) / 2, (prev.y + q.y) / 2};
                    EXPECT_LE(nearestPointOnCubic(cv, mid).distance, flatness);
                    prev = q;
                    ++k;
                    if (q == cv[3])
                        break;
                }
            } else {
                // Elements other than curves pass through flattening one to one, so both walks
                // advance together.
                ++k;
            }
            cur = e.endPoint();
        }
    }
    EXPECT_EQ(path.bezierPathByFlatteningPath(), path.flattened(BezierPath::kDefaultFlatness));
}

TEST(BezierPath, ReversingTraversesBackwards)
{
    BezierPath p;
    p.moveToPoint({0, 0});
    p.lineToPoint({10, 0});
    p.curveToPoint({10, 10}, {15, 2}, {15, 8});
    p.closePath();
    p.moveToPoint({20, 20});
    p.lineToPoint({30, 25});
    // Each subpath is reversed in place, so their order stays. The closed one starts at its last
    // drawn point, (10, 10), and the curve's control points swap; the old closing edge from (10,
    // 10) to (0, 0) becomes the new one.
    const BezierPath r = p.bezierPathByReversingPath();
    EXPECT_EQ(types(r), (std::vector<Type>{Type::MoveTo, Type::CurveTo, Type::LineTo, Type::ClosePath, Type::MoveTo,
                                            Type::LineTo}));
    EXPECT_EQ(r.element(0).points[0], (Point{10, 10}));
    EXPECT_EQ(r.element(1).points[0], (Point{15, 8}));
    EXPECT_EQ(r.element(1).points[1], (Point{15, 2}));
    EXPECT_EQ(r.element(1).points[2], (Point{10, 0}));
    EXPECT_EQ(r.element(2).points[0], (Point{0, 0}));
    EXPECT_EQ(r.element(4).points[0], (Point{30, 25}));
    EXPECT_EQ(r.bezierPathByReversingPath(), p.bezierPathByReversingPath().bezierPathByReversingPath());
    const BezierPath oval = BezierPath::bezierPathWithOvalInRect(Rect(0, 0, 10, 10));
    // Reversal flips the direction of travel, so the area keeps its size and changes sign.
    EXPECT_NEAR(signedArea(oval.bezierPathByReversingPath()), -signedArea(oval), 1e-9);
    EXPECT_EQ(oval.bounds(), oval.bezierPathByReversingPath().bounds());
}

TEST(BezierPath, TransformMapsEveryPoint)
{
    const BezierPath p = oracleTable()[1].path;
    AffineTransform t = AffineTransform::translation(5, 6);
    t.rotate(30);
    t.scale(2, 0.5);
    const BezierPath q = p.transformedBy(t);
    ASSERT_EQ(q.elementCount(), p.elementCount());
    for (int i = 0; i < p.elementCount(); ++i)
        for (int j = 0; j < associatedPointCount(p.element(i).type); ++j)
            expectPointNear(q.element(i).points[j], t.transformPoint(p.element(i).points[j]), 1e-12);
    const Point inside{40, 50};
    // The matrix is invertible, so a point and its image must lie on the same side of the outline.
    EXPECT_EQ(p.containsPoint(inside), q.containsPoint(t.transformPoint(inside)));
}

// ---------------------------------------------------------------- nearest point

TEST(BezierPath, NearestPointMatchesBruteForce)
{
    // The fixed seed repeats the same 200 curves on each run, so a trial number in a failure can
    // be reproduced.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> coord(-50, 150);
    for (int trial = 0; trial < 200; ++trial) {
        const Point cv[4] = {{coord(rng), coord(rng)}, {coord(rng), coord(rng)}, {coord(rng), coord(rng)},
                             {coord(rng), coord(rng)}};
        const Point p{coord(rng), coord(rng)};
        double bestT = 0, best = INFINITY;
        const int n = 20000;
        for (int i = 0; i <= n; ++i) {
            const Point q = cubicPointAt(cv, double(i) / n);
            const double d = std::hypot(q.x - p.x, q.y - p.y);
            if (d < best)
                best = d, bestT = double(i) / n;
        }
        const CurveNearestPoint r = nearestPointOnCubic(cv, p);
        SCOPED_TRACE(trial);
        // The result may not be worse than the best of the 20001 samples, apart from rounding.
        EXPECT_LE(r.distance, best + 1e-9);
        // Control points lie in a square of side 200, so each leg is at most about 283 long and
        // the speed at most 849. Neighbouring samples are then no more than 849/20000, about
        // 0.042, apart, which bounds how far the sampled best can be off.
        EXPECT_GE(r.distance, best - 0.05); // the sampling is only so fine
        EXPECT_GE(r.t, 0);
        EXPECT_LE(r.t, 1);
        // The returned t and point must describe the same place on the curve.
        expectPointNear(r.point, cubicPointAt(cv, r.t), 1e-9);
        (void)bestT;
    }
}

TEST(BezierPath, CurveHitTest)
{
    const Point cv[4] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
    // Apex of the symmetric arch at t = 0.5, (50, 75).
    auto hit = hitTestCubic(cv, {50, 77}, 3, false);
    // At t = 0.5 the height is (3·100 + 3·100)/8 = 75, so (50, 77) is 2 away and within the radius
    // of 3, while (50, 80) is 5 away and misses.
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->t, 0.5, 1e-9);
    EXPECT_NEAR(hit->distance, 2, 1e-9);
    EXPECT_FALSE(hitTestCubic(cv, {50, 80}, 3, false).has_value());
    // Near an end point: a hit unless ends are rejected.
    EXPECT_TRUE(hitTestCubic(cv, {0.5, 1}, 3, false).has_value());
    // The query is about 1.12 from the start of the curve, well within the radius, so only the
    // last argument turns this hit into a miss.
    EXPECT_FALSE(hitTestCubic(cv, {0.5, 1}, 3, true).has_value());
    EXPECT_TRUE(hitTestCubic(cv, {50, 76}, 3, true).has_value());
    // A degenerate (point) curve and a straight one.
    const Point dot[4] = {{5, 5}, {5, 5}, {5, 5}, {5, 5}};
    // The curve never leaves (5, 5), so its derivative is zero everywhere; the distance must still
    // come out as that of a 3-4-5 triangle.
    EXPECT_NEAR(nearestPointOnCubic(dot, {8, 9}).distance, 5, 1e-12);
    const Point line[4] = {{0, 0}, {0, 0}, {10, 0}, {10, 0}};
    // The controls coincide with the ends, so the derivative vanishes there, yet the curve still
    // traces the straight segment. The nearest point to (4, 3) is its foot at (4, 0).
    const CurveNearestPoint r = nearestPointOnCubic(line, {4, 3});
    EXPECT_NEAR(r.distance, 3, 1e-9);
    EXPECT_NEAR(r.point.x, 4, 1e-9);
}
