// The static magnets that are not lines: points, circles, the 45° cross,
// grids, the pixel grid and the crossing of a line with a grid.

#include "model/editing/DLMagnet.h"

#include "foundation/BezierPathAdditions.h"
#include "model/graphics/DLGraphic.h"
#include "platform/Assert.h"
#include "platform/KeyedArchiver.h"
#include "platform/NumberFormat.h"
#include "platform/Services.h"
#include "model/editing/DLMagnetController.h"
#include "model/editing/DLMagnetDrawing.h"
#include "model/editing/DLModelViewTransformer.h"
#include "model/editing/DLMagnetHelpers.h"

#include <cmath>
#include <limits>

// Supplies snap targets other than plain lines. Each one answers two questions for a dragged
// magnet, how far away it is and where it would land, and the two answers have to agree. Circles
// and the cross also compute crossings, and the cross turns its own into point magnets that
// remember their parents. Such derived magnets leave the drawing to those parents, so the parents
// must be set before a guide can appear. Grids accept whole rectangles as well as points; an
// infinite distance stands for no possible snap.
DL_DEFINE_CLASS(DLStaticMagnetPoint)
DL_DEFINE_CLASS(DLStaticMagnetCircle)
DL_DEFINE_CLASS(DLStaticMagnetCross)
DL_DEFINE_CLASS(DLStaticMagnetGrid)
DL_DEFINE_CLASS(DLStaticMagnetSharpeningGrid)
DL_DEFINE_CLASS(DLStaticMagnetLineGridIntersection)

using platform::Point;
using platform::Value;

namespace {

using dlmagnet::kInfinity;
using dlmagnet::distanceBetween;
using dlmagnet::graphicString;

// 45° in radians, the angle between neighbouring directions of the cross.
constexpr double kQuarterPi = 0.7853981633974483;

std::shared_ptr<DLDynamicMagnetPoint> pointMagnetOf(const DLDynamicMagnetPtr& magnet)
{
    return std::dynamic_pointer_cast<DLDynamicMagnetPoint>(magnet);
}

// Builds a fresh point at the new position with the dragged magnet's graphic and user info; the
// dragged magnet itself is not changed.
DLDynamicMagnetPtr pointLike(const DLDynamicMagnet& magnet, Point position)
{
    return DLDynamicMagnetPoint::dynamicMagnetPointWithPosition(position, magnet.graphic(), magnet.userInfo());
}

} // namespace

// ---- points ------------------------------------------------------------------------

std::shared_ptr<DLStaticMagnetPoint> DLStaticMagnetPoint::staticMagnetPointWithPosition(
    Point position, const std::shared_ptr<DLGraphic>& graphic, const Value& userInfo)
{
    auto magnet = std::make_shared<DLStaticMagnetPoint>();
    magnet->m_position = position;
    magnet->setUp(graphic, userInfo);
    return magnet;
}

double DLStaticMagnetPoint::distanceFromDynamicMagnet(const DLDynamicMagnet& magnet) const
{
    if (auto point = magnet.asPoint())
        return distanceBetween(point->position(), m_position);
    return DLStaticMagnet::distanceFromDynamicMagnet(magnet);
}

// Whatever the dragged point's position, it lands exactly on this one; how near it has to be is
// decided in attracts.
DLDynamicMagnetPtr DLStaticMagnetPoint::alignedDynamicMagnet(const DLDynamicMagnetPtr& magnet) const
{
    if (pointMagnetOf(magnet))
        return pointLike(*magnet, m_position);
    return DLStaticMagnet::alignedDynamicMagnet(magnet);
}

// For a rectangle the closest of its points counts. Measuring in view points makes the reach feel
// the same at each zoom: 3 canvas units at double zoom count as 6. Without a transformer the
// canvas distance is returned.
double DLStaticMagnetPoint::viewDistanceOfNearestPoint(Point position, const DLDynamicMagnet& magnet,
                                                       const DLModelViewTransformer* transformer)
{
    double nearest = kInfinity;
    if (auto point = magnet.asPoint()) {
        nearest = distanceBetween(point->position(), position);
    } else if (auto rectangle = magnet.asRectangle()) {
        for (const auto& p : rectangle->pointMagnets())
            nearest = std::min(nearest, distanceBetween(p->position(), position));
    } else {
        // Other kinds of magnets have no point to measure, so they count as being right at the
        // position and are not turned away for distance.
        return 0;
    }
    return transformer ? transformer->viewLengthForModelLength(nearest) : nearest;
}

bool DLStaticMagnetPoint::attracts(const DLDynamicMagnet& magnet, const DLModelViewTransformer* transformer) const
{
    // Being within reach is an extra condition in front of the base class's own test; both must
    // hold.
    if (!reaches(m_position, snapTolerance(), magnet, transformer))
        return false;
    return DLStaticMagnet::attracts(magnet, transformer);
}

void DLStaticMagnetPoint::drawWithTransformer(const DLModelViewTransformer* transformer, bool, bool)
{
    // Derived points do not draw; their parents do.
    if (!isUsed() || !parents().empty())
        return;
    platform::Context* context = platform::Context::current();
    if (context && transformer) {
        // The centre is converted first and the arms are added in view space, so the plus stays 10
        // points wide at any zoom.
        const Point c = transformer->viewPointForModelPoint(m_position);
        platform::BezierPath plus;
        plus.moveToPoint({c.x - 5, c.y});
        plus.lineToPoint({c.x + 5, c.y});
        plus.moveToPoint({c.x, c.y - 5});
        plus.lineToPoint({c.x, c.y + 5});
        dlmagnet::strokeGuidePath(*context, plus, platform::Color::colorWithRed(1, 0, 0, 0.8));
    }
    // The mark is good for one drawing pass and must be set again by the next snap. It is cleared
    // even when there was no context to draw into.
    setIsUsed(false);
}

QString DLStaticMagnetPoint::description() const
{
    return QStringLiteral("%1 (%2) p%3 (%4)")
        .arg(className(), graphicString(graphic()), platform::formatFixed(priority(), 6),
             platform::KeyedUnarchiver::stringFromPoint(m_position));
}

// ---- circles -----------------------------------------------------------------------

std::shared_ptr<DLStaticMagnetCircle> DLStaticMagnetCircle::staticMagnetCircleWithCenter(
    Point center, double radius, const std::shared_ptr<DLGraphic>& graphic, const Value& userInfo)
{
    auto magnet = std::make_shared<DLStaticMagnetCircle>();
    magnet->m_center = center;
    magnet->m_radius = radius;
    magnet->setUp(graphic, userInfo);
    return magnet;
}

// Measures to the outline, not to the centre, and works from both sides: with radius 10, a point 4
// from the centre is 6 away, and one 13 from the centre is 3 away.
double DLStaticMagnetCircle::distanceFromDynamicMagnet(const DLDynamicMagnet& magnet) const
{
    if (auto point = magnet.asPoint())
        return std::fabs(distanceBetween(point->position(), m_center) - m_radius);
    return DLStaticMagnet::distanceFromDynamicMagnet(magnet);
}

DLDynamicMagnetPtr DLStaticMagnetCircle::alignedDynamicMagnet(const DLDynamicMagnetPtr& magnet) const
{
    const auto point = pointMagnetOf(magnet);
    if (!point)
        return DLStaticMagnet::alignedDynamicMagnet(magnet);
    const Point p = point->position();
    const double d = distanceBetween(p, m_center);
    // At the centre there is no direction to project along.
    if (DLNearlyEqual(d, 0))
        return magnet;
    // Scales the offset from the centre until it is as long as the radius. With centre (0,0),
    // radius 10 and a point at (3,4), d is 5 and f is 2, which gives (6,8).
    const double f = m_radius / d;
    return pointLike(*magnet, {m_center.x + (p.x - m_center.x) * f, m_center.y + (p.y - m_center.y) * f});
}

// Drops a perpendicular from the centre to the line and steps from its foot to both sides. The
// result holds zero, one or two points; for a finite line, points beyond its ends are left out.
std::vector<Point> DLStaticMagnetCircle::intersectionWithMagnetLine(const DLStaticMagnetLine& magnetLine) const
{
    const DLLine& line = magnetLine.line();
    const double h = DLLineDistanceToPoint(m_center, line);
    const DLPoint foot = DLLineClosestPoint(m_center, line);
    if (m_radius < h)
        return {};
    auto onLine = [&](Point p) { return magnetLine.isInfinite() || DLSegmentContainsPoint(p, line.start, line.end); };
    // A touching line yields the foot once. Otherwise the general case would return two points
    // that are nearly the same.
    if (DLNearlyEqual(h, m_radius)) {
        if (!onLine(foot))
            return {};
        return {foot};
    }
    const DLPoint direction = DLVectorNormalize({line.end.x - line.start.x, line.end.y - line.start.y});
    // Half the chord, by Pythagoras: radius 5 and a distance of 3 give 4, so the crossings lie 4
    // to each side of the foot.
    const double half = std::sqrt(m_radius * m_radius - h * h);
    std::vector<Point> points;
    // Each crossing is tested on its own, so a segment that ends inside the circle gives one
    // point.
    for (const Point p : {Point{foot.x + direction.x * half, foot.y + direction.y * half},
                          Point{foot.x - direction.x * half, foot.y - direction.y * half}})
        if (onLine(p))
            points.push_back(p);
    return points;
}

// Handles the special positions first, then builds the two crossings from the line that joins the
// centres. Apart, nested and concentric circles give no points.
std::vector<Point> DLStaticMagnetCircle::intersectionWithMagnetCircle(const DLStaticMagnetCircle& other) const
{
    const Point c1 = m_center, c2 = other.m_center;
    const double r1 = m_radius, r2 = other.m_radius;
    const double d = distanceBetween(c1, c2);
    if (d > r1 + r2)
        return {};
    // Unit vector from this centre towards the other one; the touching point and the chord are
    // placed along it.
    const Point u{(c2.x - c1.x) / d, (c2.y - c1.y) / d};
    if (DLNearlyEqual(d, r1 + r2))
        return {{c1.x + u.x * r1, c1.y + u.y * r1}};
    // Concentric circles have no single crossings to offer, even when equal radii make them
    // coincide. Leaving here also keeps the division by d below away from zero.
    if (DLNearlyEqual(d, 0))
        return {};
    // One circle inside the other without touching: no common point.
    if (d < std::fabs(r1 - r2))
        return {};
    // The distance from this centre to the chord through both crossings. With radii 5 and 5 and
    // centres at (0,0) and (6,0), a is 36 / 12 = 3 and h is 4, so the crossings are (3,4) and
    // (3,-4).
    const double a = (r1 * r1 - r2 * r2 + d * d) / (2 * d);
    // When the circles barely touch, rounding can push the difference slightly below zero; the
    // clamp keeps the square root defined.
    const double h = std::sqrt(std::max(0.0, r1 * r1 - a * a));
    const Point m{c1.x + u.x * a, c1.y + u.y * a};
    // Catches circles that touch from the inside, where both crossings fall together.
    if (DLNearlyEqual(h, 0))
        return {m};
    return {{m.x - u.y * h, m.y + u.x * h}, {m.x + u.y * h, m.y - u.x * h}};
}

void DLStaticMagnetCircle::drawWithTransformer(const DLModelViewTransformer* transformer, bool usePixelGrid,
                                               bool useGuides)
{
    platform::Context* context = platform::Context::current();
    if (!context || !transformer || !shouldDrawGuide(usePixelGrid, useGuides, false))
        return;
    platform::BezierPath circle = transformer->viewBezierPathForModelBezierPath(
        foundation::bezierPathWithCircleAtCenter(m_center, m_radius));
    // Sharpening has to follow the conversion to view space, since it adjusts the path to the
    // coordinates in which it is stroked.
    foundation::sharpen(circle);
    dlmagnet::strokeGuidePath(*context, circle, dlmagnet::guideColor(0.8));
}

QString DLStaticMagnetCircle::description() const
{
    return QStringLiteral("%1 (%2) c=%3 r=%4 p%5")
        .arg(className(), graphicString(graphic()), platform::KeyedUnarchiver::stringFromPoint(m_center),
             platform::formatFixed(m_radius, 6), platform::formatFixed(priority(), 6));
}

// ---- the 45° cross -----------------------------------------------------------------

std::shared_ptr<DLStaticMagnetCross> DLStaticMagnetCross::staticMagnetCrossWithCenter(
    Point center, const std::shared_ptr<DLGraphic>& graphic, const Value& userInfo)
{
    auto magnet = std::make_shared<DLStaticMagnetCross>();
    magnet->m_center = center;
    magnet->setUp(graphic, userInfo);
    // Given after setUp so that it replaces the value left there. It puts the cross above the
    // grids, which get 0.
    magnet->setPriority(10);
    return magnet;
}

namespace {

// The point at the same distance from the centre in the nearest of the eight
// 45° directions.
Point alignedToCross(Point p, Point c)
{
    // Turns the point around the centre and keeps its distance, so it is not a perpendicular drop
    // onto the spoke. For centre (0,0) and point (4,3), r is 5 and the angle of about 37° is 0.82
    // steps, which rounds to one step of 45° and gives about (3.54,3.54). A point on the centre
    // has r = 0 and stays there.
    const double r = distanceBetween(p, c);
    const double angle = DLRoundHalfAwayFromZero(std::atan2(p.y - c.y, p.x - c.x) / kQuarterPi) * kQuarterPi;
    return {c.x + r * std::cos(angle), c.y + r * std::sin(angle)};
}

} // namespace

// The length of the move that alignedDynamicMagnet would make, taken from the same helper so that
// the two agree.
double DLStaticMagnetCross::distanceFromDynamicMagnet(const DLDynamicMagnet& magnet) const
{
    if (auto point = magnet.asPoint())
        return distanceBetween(point->position(), alignedToCross(point->position(), m_center));
    return DLStaticMagnet::distanceFromDynamicMagnet(magnet);
}

DLDynamicMagnetPtr DLStaticMagnetCross::alignedDynamicMagnet(const DLDynamicMagnetPtr& magnet) const
{
    if (const auto point = pointMagnetOf(magnet))
        return pointLike(*magnet, alignedToCross(point->position(), m_center));
    return DLStaticMagnet::alignedDynamicMagnet(magnet);
}

std::vector<DLStaticMagnetPtr> DLStaticMagnetCross::intersectionsWithMagnetLine(
    const std::shared_ptr<DLStaticMagnetLine>& line) const
{
    std::vector<DLStaticMagnetPtr> points;
    // A const method gets a const pointer to itself, while the parents list needs a non-const one.
    // The cross must already be owned by a shared pointer, as the factory ensures, or
    // shared_from_this fails.
    const auto self = std::static_pointer_cast<DLStaticMagnet>(std::const_pointer_cast<platform::Object>(
        shared_from_this()));
    // Four directions are enough, since a spoke and its opposite lie on one line. The length of 50
    // serves to give the line a second point and does not limit the crossings.
    for (int k = 0; k < 4; ++k) {
        const DLLine spoke{m_center, {m_center.x + 50 * std::cos(k * kQuarterPi),
                                      m_center.y + 50 * std::sin(k * kQuarterPi)}};
        // A parallel spoke has no crossing to offer. A horizontal line, for instance, skips the
        // spoke at 0° and gives three points, at 45°, 90° and 135°.
        if (DLLinesParallel(spoke, line->line()))
            continue;
        auto point = DLStaticMagnetPoint::staticMagnetPointWithPosition(
            DLLineIntersection(spoke.start, spoke.end, line->line().start, line->line().end), nullptr, Value());
        // With parents set, the point draws no plus of its own.
        point->setParents({line, self});
        // The crossing satisfies both parents at once, so it ranks above either: a line with
        // priority 0 and a cross with 10 give 12.
        point->setPriority(std::max(line->priority(), priority()) + 2);
        points.push_back(point);
    }
    return points;
}

void DLStaticMagnetCross::drawWithTransformer(const DLModelViewTransformer* transformer, bool usePixelGrid,
                                              bool useGuides)
{
    platform::Context* context = platform::Context::current();
    const auto aligned = std::dynamic_pointer_cast<DLDynamicMagnetPoint>(alignedDynamicMagnetForDrawing());
    // The guide needs a snapped point to connect to the centre, so nothing is drawn when the
    // aligned magnet is missing or is not a point.
    if (!context || !transformer || !isUsed() || !aligned ||
        DLMagnetController::shouldSuppressMagnet(*this, usePixelGrid, useGuides))
        return;
    const Point c = transformer->viewPointForModelPoint(m_center);
    dlmagnet::strokeGuidePath(
        *context, dlmagnet::sharpSegment(transformer->viewPointForModelPoint(aligned->position()), c),
        dlmagnet::guideColor(0.8));
    const platform::Rect bounds = transformer->viewBounds();
    const double length = std::max(bounds.width(), bounds.height());
    platform::BezierPath lines;
    for (int k = 0; k < 4; ++k) {
        // Each line runs from the centre both ways, so four of them show all eight directions.
        // They are faint, and the strong segment above marks the direction in use.
        const Point d{length * std::cos(k * kQuarterPi), length * std::sin(k * kQuarterPi)};
        const Point a = transformer->viewPointForModelPoint({m_center.x - d.x, m_center.y - d.y});
        const Point b = transformer->viewPointForModelPoint({m_center.x + d.x, m_center.y + d.y});
        lines.appendBezierPath(dlmagnet::sharpSegment(a, b));
    }
    dlmagnet::strokeGuidePath(*context, lines, dlmagnet::guideColor(0.2));
}

double DLStaticMagnetCross::snapTolerance() const
{
    // No finite distance exceeds this, so while the cross is active a drag can be held to its
    // directions from anywhere.
    return kInfinity;
}

QString DLStaticMagnetCross::description() const
{
    return QStringLiteral("%1 (%2) p%3 %4")
        .arg(className(), graphicString(graphic()), platform::formatFixed(priority(), 6), userInfo().toString());
}

// ---- grids -------------------------------------------------------------------------

void DLStaticMagnetGrid::setUpGrid(platform::Size size, Point offset, const std::shared_ptr<DLGraphic>& graphic,
                                   const Value& userInfo)
{
    // Distances and positions are divided by this size later, so zero must not get through.
    // Written as a negated test, it also stops values that are not numbers.
    if (!(size.width > 0 && size.height > 0))
        platform::preconditionFailed(QStringLiteral("size of grid has to be positive"));
    m_size = size;
    m_offset = offset;
    setUp(graphic, userInfo);
    // The lowest priority given in these set-up methods, assigned after setUp so that it is the
    // value that stays.
    setPriority(0);
}

std::shared_ptr<DLStaticMagnetGrid> DLStaticMagnetGrid::staticMagnetGridWithSize(
    platform::Size size, Point offset, const std::shared_ptr<DLGraphic>& graphic, const Value& userInfo)
{
    auto magnet = std::make_shared<DLStaticMagnetGrid>();
    magnet->setUpGrid(size, offset, graphic, userInfo);
    return magnet;
}

double DLStaticMagnetGrid::distanceFromDynamicMagnet(const DLDynamicMagnet& magnet) const
{
    const platform::Size s = size();
    if (auto point = magnet.asPoint()) {
        const Point q{point->position().x - m_offset.x, point->position().y - m_offset.y};
        // Removes the offset, rounds to whole cells and compares in the shifted coordinates. With
        // cells of 10 and an offset of 2, x = 14 becomes 12, the nearest node is 10, and the
        // distance along x is 2.
        const Point node{DLRoundHalfAwayFromZero(q.x / s.width) * s.width,
                         DLRoundHalfAwayFromZero(q.y / s.height) * s.height};
        return distanceBetween(q, node);
    }
    // A rectangle is as close as its closest compatible corner. If no corner is compatible, the
    // distance stays infinite.
    if (auto rectangle = magnet.asRectangle()) {
        double best = kInfinity;
        for (const auto& corner : rectangle->cornerMagnets())
            if (isCompatibleWith(*corner))
                best = std::min(best, distanceFromDynamicMagnet(*corner));
        return best;
    }
    return DLStaticMagnet::distanceFromDynamicMagnet(magnet);
}

DLDynamicMagnetPtr DLStaticMagnetGrid::alignedDynamicMagnet(const DLDynamicMagnetPtr& magnet) const
{
    if (const auto point = pointMagnetOf(magnet)) {
        const platform::Size s = size();
        // The nudge sends exact halves toward positive infinity.
        const Point q{point->position().x - m_offset.x + 0.000001, point->position().y - m_offset.y + 0.000001};
        // With cells of 10 and no offset, 5 goes to 10 and -5 goes to 0, where plain rounding
        // would send -5 to -10. A point dragged across zero thus keeps an even rhythm. The nudge
        // does not show up in the result, because whole cells are counted, and the distance needs
        // no nudge, since both neighbours are equally far at a half.
        return pointLike(*magnet, {DLRoundHalfAwayFromZero(q.x / s.width) * s.width + m_offset.x,
                                   DLRoundHalfAwayFromZero(q.y / s.height) * s.height + m_offset.y});
    }
    if (const auto rectangle = std::dynamic_pointer_cast<DLDynamicMagnetRectangle>(magnet)) {
        // The origin point alone decides where a rectangle goes. If it is missing or may not snap
        // here, the rectangle is returned unmoved.
        const auto origin = rectangle->originMagnet();
        if (!origin || !isCompatibleWith(*origin))
            return magnet;
        const auto aligned = alignedDynamicMagnet(origin);
        // The origin is snapped as a single point first, and the rectangle then follows it.
        return rectangle->magnetByMovingMagnetPoint(*origin, aligned->origin());
    }
    platform::softAssertionFailed(QStringLiteral(
        "alignedDynamicMagnet: is not implemented for this combination of dynamic & static magnets"));
    // An unsupported kind of magnet is reported and gives null, so callers have to check the
    // result.
    return nullptr;
}

// ---- the pixel grid ----------------------------------------------------------------

std::shared_ptr<DLStaticMagnetSharpeningGrid> DLStaticMagnetSharpeningGrid::staticMagnetGridWithSize(
    platform::Size size, Point offset, const std::shared_ptr<DLGraphic>& graphic, const Value& userInfo)
{
    auto magnet = std::make_shared<DLStaticMagnetSharpeningGrid>();
    magnet->setUpGrid(size, offset, graphic, userInfo);
    return magnet;
}

std::shared_ptr<DLStaticMagnetSharpeningGrid> DLStaticMagnetSharpeningGrid::staticMagnetSharpeningGridWithBorderWidth(
    double borderWidth, Point offset, const std::shared_ptr<DLGraphic>& graphic, const Value& userInfo)
{
    // A half-point border gets its own grid, with positions at 0.25, 0.75, 1.25 and so on. The
    // offset passed in is not used in this case.
    if (DLNearlyEqual(borderWidth, 0.5))
        return staticMagnetGridWithSize({0.5, 0.5}, {0.25, 0.25}, graphic, userInfo);
    // A zero offset counts as not given and is replaced by one that suits the border width;
    // another offset is kept as it is.
    if (DLPointNearlyEqual(offset, Point()))
        offset = DLPointAlignedForLineWidth(Point(), borderWidth);
    return staticMagnetGridWithSize({1, 1}, offset, graphic, userInfo);
}

// Holding Option halves the cells, from 1 to 0.5 or from 0.5 to 0.25. The key is read on each
// call, so the answer can change in the middle of a drag and must not be stored.
platform::Size DLStaticMagnetSharpeningGrid::size() const
{
    const platform::Size stored = DLStaticMagnetGrid::size();
    const double factor = platform::currentModifierState().isOptionDown() ? 0.5 : 1.0;
    return {stored.width * factor, stored.height * factor};
}

bool DLStaticMagnetSharpeningGrid::isCurrentlyCompatibleWith(const DLDynamicMagnet& magnet) const
{
    // The centre of a dragged rectangle is never rounded.
    if (auto side = magnet.asPointSide())
        if (side->pointType() & DLMagnetPointTypeCenter)
            return false;
    return DLStaticMagnetGrid::isCurrentlyCompatibleWith(magnet);
}

double DLStaticMagnetSharpeningGrid::snapTolerance() const
{
    // No finite distance exceeds this, so the grid's reach is not limited by tolerance.
    return kInfinity;
}

// ---- a line crossing a grid --------------------------------------------------------

std::shared_ptr<DLStaticMagnetLineGridIntersection> DLStaticMagnetLineGridIntersection::staticMagnetLine(
    const std::shared_ptr<DLStaticMagnetLine>& line, const std::shared_ptr<DLStaticMagnetGrid>& grid)
{
    // Both arguments are needed: the line supplies graphic and user info here, and the grid is
    // read when aligning. The parents are not set here, and until they are, this magnet draws
    // nothing.
    auto magnet = std::make_shared<DLStaticMagnetLineGridIntersection>();
    magnet->m_magnetLine = line;
    magnet->m_magnetGrid = grid;
    magnet->setUp(line->graphic(), line->userInfo());
    return magnet;
}

// Puts the point on the line first, then moves it along the line to the nearer border of the grid
// cell it is in. With cells of 10, an infinite line at y = 3 and a point at (14,5), the point on
// the line is (14,3), the line crosses that cell from (10,3) to (20,3), and (10,3) wins. The
// result lies on the line and on a cell border, not necessarily on a node.
DLDynamicMagnetPtr DLStaticMagnetLineGridIntersection::alignedDynamicMagnet(const DLDynamicMagnetPtr& magnet) const
{
    const auto point = pointMagnetOf(magnet);
    if (!point)
        return DLStaticMagnet::alignedDynamicMagnet(magnet);
    const DLDynamicMagnetPtr onLine = m_magnetLine->alignedDynamicMagnet(magnet);
    if (!onLine)
        return nullptr;
    // A point already on a node needs no further move.
    if (DLNearlyEqual(m_magnetGrid->distanceFromDynamicMagnet(*onLine), 0))
        return onLine;
    const Point r = onLine->origin();
    const platform::Size s = m_magnetGrid->size();
    const Point o = m_magnetGrid->offset();
    // Rounding down picks the cell that contains the point on negative coordinates too: with cells
    // of 10, x = -3 gives the cell from -10 to 0.
    const platform::Rect cell(std::floor((r.x - o.x) / s.width) * s.width + o.x,
                              std::floor((r.y - o.y) / s.height) * s.height + o.y, s.width, s.height);
    DLPoint a, b;
    // If the line cannot be cut to the cell, the point at least stays on the line.
    if (!DLLineClippedToRect(m_magnetLine->line(), cell, &a, &b))
        return onLine;
    const Point p = point->position();
    // The choice is made by distance from the dragged point itself, not from its projection.
    return pointLike(*magnet, distanceBetween(a, p) < distanceBetween(b, p) ? a : b);
}

double DLStaticMagnetLineGridIntersection::distanceFromDynamicMagnet(const DLDynamicMagnet& magnet) const
{
    auto point = magnet.asPoint();
    if (!point)
        return DLStaticMagnet::distanceFromDynamicMagnet(magnet);
    if (!isCompatibleWith(magnet))
        return kInfinity;
    // Aligning needs a shared pointer, but this method has a reference, so a plain point at the
    // same position takes its place.
    const DLDynamicMagnetPtr aligned = alignedDynamicMagnet(pointLike(magnet, point->position()));
    return aligned ? distanceBetween(point->position(), aligned->origin()) : kInfinity;
}

bool DLStaticMagnetLineGridIntersection::isCurrentlyCompatibleWith(const DLDynamicMagnet& magnet) const
{
    if (auto side = magnet.asPointSide()) {
        const quint64 t = side->pointType();
        // The crossing has no line type of its own, so the rules look at the parents. Those that
        // are not side lines place no limit here.
        for (const auto& parent : parents()) {
            auto line = std::dynamic_pointer_cast<DLStaticMagnetLineSide>(parent);
            if (!line)
                continue;
            const quint64 l = line->lineType();
            if (((t & DLMagnetPointTypeSideVertical) && (l & DLMagnetLineTypeEdgeHorizontal)) ||
                ((t & DLMagnetPointTypeSideHorizontal) && (l & DLMagnetLineTypeEdgeVertical)))
                return false;
        }
    }
    return DLStaticMagnet::isCurrentlyCompatibleWith(magnet);
}

void DLStaticMagnetLineGridIntersection::drawWithTransformer(const DLModelViewTransformer* transformer,
                                                             bool usePixelGrid, bool useGuides)
{
    if (!isUsed() || parents().empty())
        return;
    for (const auto& parent : parents()) {
        // The snap marked this magnet and not its parents. They are marked before drawing because
        // a magnet that is not in use, such as the cross, paints nothing.
        parent->setIsUsed(true);
        parent->drawWithTransformer(transformer, usePixelGrid, useGuides);
    }
}
