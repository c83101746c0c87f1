// The magnet model: dynamic magnets (what is dragged) and the static base
// class with compatibility, attraction and the rectangle rule every kind
// inherits.

#include "model/editing/DLMagnet.h"

#include "model/graphics/DLGraphic.h"
#include "model/graphics/DLGroup.h"
#include "platform/Assert.h"
#include "platform/KeyedArchiver.h"
#include "platform/NumberFormat.h"
#include "model/editing/DLGizmo.h"
#include "model/editing/DLMagnetController.h"
#include "model/editing/DLModelViewTransformer.h"
#include "model/editing/DLMagnetHelpers.h"

#include <cmath>
#include <limits>

// Settles whether something being dragged may snap to a fixed magnet, how far it is from it and
// where it lands. A dragged rectangle is broken into nine points; the static base class asks its
// own virtual distance and alignment about each compatible point, then shifts the whole rectangle
// by the best one. Attraction runs from compatibility through visibility to distance, and the
// guide test later repeats the compatibility and distance checks on the aligned result. Static
// magnets remember compatibility answers by the dynamic magnet's serial number, so changes to a
// graphic, user info or parent made after the first question are not seen while that answer is
// stored.
DL_DEFINE_CLASS(DLDynamicMagnet)
DL_DEFINE_CLASS(DLDynamicMagnetPoint)
DL_DEFINE_CLASS(DLDynamicMagnetPointSide)
DL_DEFINE_CLASS(DLDynamicMagnetPointWithOffset)
DL_DEFINE_CLASS(DLDynamicMagnetRectangle)
DL_DEFINE_CLASS(DLStaticMagnet)

using platform::Point;
using platform::Value;

namespace {

using dlmagnet::kInfinity;
using dlmagnet::graphicString;

QString pointString(Point p)
{
    return platform::KeyedUnarchiver::stringFromPoint(p);
}

// A tag both magnets carry (the same-tag rule needs a tag).
bool sameTag(const Value& a, const Value& b)
{
    return !a.isNull() && a.isEqual(b);
}

// Null stands for "not a handle", so callers can pass a tag, a key array or a dictionary without
// testing its type first.
std::shared_ptr<DLBezierControlPointGizmo> handleOf(const Value& userInfo)
{
    return userInfo.type() == Value::Type::Object ? userInfo.objectAs<DLBezierControlPointGizmo>() : nullptr;
}

// Compares what the handles stand for, not the objects: two separate gizmos for one control point
// match. If either value is not a handle the answer is false.
bool sameControlPoint(const Value& a, const Value& b)
{
    const auto ha = handleOf(a);
    const auto hb = handleOf(b);
    return ha && hb && ha->representsSameControlPointAsGizmo(*hb);
}

// A set of graphic keys (an array of integers) that holds the graphic's key.

// A set whose elements include a handle for the same control point.
bool setHoldsSameControlPoint(const Value& set, const Value& handle)
{
    // Without a handle to look for, the scan could not succeed. Elements that are not handles,
    // such as graphic keys, simply fail to match below.
    if (set.type() != Value::Type::Array || !handleOf(handle))
        return false;
    for (const Value& element : set.toArray())
        if (sameControlPoint(element, handle))
            return true;
    return false;
}

// The argument order matters: the possible container comes first. A null on either side, or a
// first graphic that is not a group, gives false, so callers need no null tests of their own.
bool enclosesTransitively(const std::shared_ptr<DLGraphic>& group, const std::shared_ptr<DLGraphic>& graphic)
{
    auto asGroup = std::dynamic_pointer_cast<DLGroup>(group);
    return asGroup && graphic && asGroup->isTransitiveParentGroupOf(*graphic);
}

} // namespace

// ---- dynamic magnets ---------------------------------------------------------------

QString DLDynamicMagnet::description() const
{
    return className();
}

// Common to the three point factories, which default-construct a magnet and then fill it in here.
void DLDynamicMagnetPoint::setUpPoint(Point position, const std::shared_ptr<DLGraphic>& graphic,
                                      const Value& userInfo)
{
    m_position = position;
    setGraphic(graphic);
    setUserInfo(userInfo);
}

std::shared_ptr<DLDynamicMagnetPoint> DLDynamicMagnetPoint::dynamicMagnetPointWithPosition(
    Point position, const std::shared_ptr<DLGraphic>& graphic, const Value& userInfo)
{
    auto magnet = std::make_shared<DLDynamicMagnetPoint>();
    magnet->setUpPoint(position, graphic, userInfo);
    return magnet;
}

QString DLDynamicMagnetPoint::description() const
{
    return QStringLiteral("DLDynamicMagnetPoint (%1)").arg(pointString(position()));
}

std::shared_ptr<DLDynamicMagnetPointSide> DLDynamicMagnetPointSide::dynamicMagnetPointWithPosition(
    Point position, quint64 type, const std::shared_ptr<DLGraphic>& graphic, const Value& userInfo)
{
    auto magnet = std::make_shared<DLDynamicMagnetPointSide>();
    magnet->setUpPoint(position, graphic, userInfo);
    magnet->setPointType(type);
    return magnet;
}

// Matches whole values, not single bits, so a combination without a case of its own reads
// "unknown".
QString DLDynamicMagnetPointSide::pointTypeWord(quint64 type)
{
    switch (type) {
    case DLMagnetPointTypeSideHorizontal:
        return QStringLiteral("SideHorizontal");
    case DLMagnetPointTypeSideVertical:
        return QStringLiteral("SideVertical");
    case DLMagnetPointTypeSide:
        return QStringLiteral("Side");
    case DLMagnetPointTypeCenter:
        return QStringLiteral("Center");
    case DLMagnetPointTypeCorner:
        return QStringLiteral("Corner");
    default:
        return QStringLiteral("unknown");
    }
}

QString DLDynamicMagnetPointSide::description() const
{
    return QStringLiteral("%1 (%2, %3)").arg(className(), pointString(position()), pointTypeWord(pointType()));
}

std::shared_ptr<DLDynamicMagnetPointWithOffset> DLDynamicMagnetPointWithOffset::dynamicMagnetPointWithPosition(
    Point position, qint64 xOffset, qint64 yOffset, const std::shared_ptr<DLGraphic>& graphic, const Value& userInfo)
{
    auto magnet = std::make_shared<DLDynamicMagnetPointWithOffset>();
    magnet->setUpPoint(position, graphic, userInfo);
    // Has to come before the offsets are stored: setPointType writes both of them, and run
    // afterwards it would reset a corner's (1, -1) to (0, 0).
    magnet->setPointType(DLMagnetPointTypeCenter);
    magnet->m_xOffset = xOffset;
    magnet->m_yOffset = yOffset;
    return magnet;
}

// The type is not stored but read from which offsets are zero: (0, 0) is a centre, (1, -1) a
// corner, (-1, 0) a horizontal side and (0, -1) a vertical side. The sign plays no part, and the
// plain Side type is never returned.
quint64 DLDynamicMagnetPointWithOffset::pointType() const
{
    if (m_xOffset == 0 && m_yOffset == 0)
        return DLMagnetPointTypeCenter;
    if (m_xOffset != 0 && m_yOffset != 0)
        return DLMagnetPointTypeCorner;
    return m_xOffset == 0 ? DLMagnetPointTypeSideVertical : DLMagnetPointTypeSideHorizontal;
}

// Chooses one offset pair to stand for the type, so the sign is lost: a point at (1, 1) set to
// Corner becomes (-1, -1). Side names no axis and is stored as (0, 0), which pointType() then
// reports as Center.
void DLDynamicMagnetPointWithOffset::setPointType(quint64 type)
{
    switch (type) {
    case DLMagnetPointTypeSideHorizontal:
        m_xOffset = -1, m_yOffset = 0;
        break;
    case DLMagnetPointTypeSideVertical:
        m_xOffset = 0, m_yOffset = -1;
        break;
    case DLMagnetPointTypeSide:
    case DLMagnetPointTypeCenter:
        m_xOffset = 0, m_yOffset = 0;
        break;
    case DLMagnetPointTypeCorner:
        m_xOffset = -1, m_yOffset = -1;
        break;
    // An unknown type leaves the offsets, and with them the current type, as they were.
    default:
        break;
    }
}

QString DLDynamicMagnetPointWithOffset::description() const
{
    return QStringLiteral("%1 (%2, (%3, %4))")
        .arg(className(), pointString(position()))
        .arg(m_xOffset)
        .arg(m_yOffset);
}

std::shared_ptr<DLDynamicMagnetRectangle> DLDynamicMagnetRectangle::dynamicMagnetRectangleWithRect(
    const platform::Rect& rect, const std::shared_ptr<DLGraphic>& graphic, const Value& userInfo)
{
    auto magnet = std::make_shared<DLDynamicMagnetRectangle>();
    magnet->setGraphic(graphic);
    magnet->setUserInfo(userInfo);
    const double minX = rect.minX(), maxX = rect.maxX(), minY = rect.minY(), maxY = rect.maxY();
    auto point = [&](Point p, qint64 x, qint64 y) {
        return DLDynamicMagnetPointWithOffset::dynamicMagnetPointWithPosition(p, x, y, graphic, userInfo);
    };
    // The order is relied on elsewhere: the first corner must be the minimum one, since origin()
    // and rect() start from it, and neighbours in the list must share an edge, since
    // pointMagnets() takes the midpoint of each successive pair.
    magnet->m_cornerMagnets = {point({minX, minY}, -1, -1), point({maxX, minY}, 1, -1), point({maxX, maxY}, 1, 1),
                               point({minX, maxY}, -1, 1)};
    magnet->m_size = {rect.width(), rect.height()};
    magnet->m_centerMagnet = point({(minX + maxX) / 2, (minY + maxY) / 2}, 0, 0);
    return magnet;
}

// Built on first use and then kept, so later calls hand out the same point objects and
// compatibility answers stored under their serial numbers can be found again. The order is
// corners, centre, edge midpoints; alignedRectangle() settles ties by it.
const std::vector<DLDynamicMagnetPointWithOffsetPtr>& DLDynamicMagnetRectangle::pointMagnets() const
{
    if (!m_pointMagnets.empty())
        return m_pointMagnets;
    std::vector<DLDynamicMagnetPointWithOffsetPtr> points = m_cornerMagnets;
    points.push_back(m_centerMagnet);
    for (size_t i = 0; i < m_cornerMagnets.size(); ++i) {
        const auto& a = m_cornerMagnets[i];
        // The remainder joins the last corner back to the first, which closes the fourth edge.
        const auto& b = m_cornerMagnets[(i + 1) % m_cornerMagnets.size()];
        // Averaging the offsets gives the side's direction: (-1, -1) and (1, -1) make (0, -1), a
        // vertical side, while (1, -1) and (1, 1) make (1, 0), a horizontal one. The sums are -2,
        // 0 or 2, so the integer division is exact.
        points.push_back(DLDynamicMagnetPointWithOffset::dynamicMagnetPointWithPosition(
            DLPointMidpoint(a->position(), b->position()), (a->xOffset() + b->xOffset()) / 2,
            (a->yOffset() + b->yOffset()) / 2, graphic(), userInfo()));
    }
    m_pointMagnets = std::move(points);
    return m_pointMagnets;
}

DLDynamicMagnetPointWithOffsetPtr DLDynamicMagnetRectangle::originMagnet() const
{
    const auto& points = pointMagnets();
    return points.empty() ? nullptr : points.front();
}

Point DLDynamicMagnetRectangle::origin() const
{
    const auto first = originMagnet();
    return first ? first->position() : Point();
}

platform::Rect DLDynamicMagnetRectangle::rect() const
{
    return platform::Rect(origin(), m_size);
}

// Indices 0 to 3 follow the factory's order, starting at the minimum corner. Anything beyond
// asserts softly and yields a default point.
Point DLDynamicMagnetRectangle::corner(size_t index) const
{
    if (index >= m_cornerMagnets.size()) {
        platform::softAssertionFailed(QStringLiteral("only 4 corners in rectanlge"));
        return {};
    }
    return m_cornerMagnets[index]->position();
}

// Shifts the rectangle without resizing it, by the step that takes the given point to the target:
// a point at (10, 20) with target (12, 20) moves everything by (2, 0). This magnet is left alone;
// the result is a new one with new points, carrying the same graphic and user info so that the tag
// and graphic rules still apply to it.
std::shared_ptr<DLDynamicMagnetRectangle> DLDynamicMagnetRectangle::magnetByMovingMagnetPoint(
    const DLDynamicMagnetPoint& point, Point target) const
{
    const Point from = point.position();
    const platform::Rect moved = rect().offsetBy(target.x - from.x, target.y - from.y);
    auto result = dynamicMagnetRectangleWithRect(moved, graphic(), userInfo());
    result->m_alignedMagnetForDrawing = DLDynamicMagnetPoint::dynamicMagnetPointWithPosition(target, graphic(), userInfo());
    return result;
}

QString DLDynamicMagnetRectangle::description() const
{
    return QStringLiteral("DLDynamicMagnetRectangle (%1)")
        .arg(m_centerMagnet ? pointString(m_centerMagnet->position()) : QString());
}

// ---- static magnets ----------------------------------------------------------------

void DLStaticMagnet::setIsUsed()
{
    // Parents are marked too, since shouldDrawGuide() refuses a magnet that is not used: a snap to
    // a derived magnet can then show the guides it was derived from. The recursion ends only if
    // the chain of parents has no cycle.
    for (const auto& parent : m_parents)
        parent->setIsUsed();
    m_isUsed = true;
}

// Only rectangles are handled here, by asking this same virtual method about their points. A kind
// of magnet must therefore override it for points, or each point ends in the assertion below.
double DLStaticMagnet::distanceFromDynamicMagnet(const DLDynamicMagnet& magnet) const
{
    if (auto rectangle = magnet.asRectangle())
        return distanceFromRectangle(*rectangle);
    platform::softAssertionFailed(
        QStringLiteral("distanceFromDynamicMagnet: is not implemented for this type of magnets"));
    // Infinity can't win a search for the nearest point.
    return kInfinity;
}

double DLStaticMagnet::viewDistanceFromDynamicMagnet(const DLDynamicMagnet& magnet,
                                                     const DLModelViewTransformer* transformer) const
{
    const double distance = distanceFromDynamicMagnet(magnet);
    // Without a view the model distance stands (zoom 1).
    return transformer ? transformer->viewLengthForModelLength(distance) : distance;
}

// Splits the work as distanceFromDynamicMagnet() does: rectangles here, points in the overriding
// class. A null result tells alignedRectangle() to leave the rectangle where it is.
DLDynamicMagnetPtr DLStaticMagnet::alignedDynamicMagnet(const DLDynamicMagnetPtr& magnet) const
{
    if (auto rectangle = std::dynamic_pointer_cast<DLDynamicMagnetRectangle>(magnet))
        return alignedRectangle(rectangle);
    platform::softAssertionFailed(QStringLiteral(
        "alignedDynamicMagnet: is not implemented for this combination of dynamic & static magnets"));
    return nullptr;
}

// The nearest compatible point speaks for the whole rectangle; with no compatible point the
// distance stays infinite.
double DLStaticMagnet::distanceFromRectangle(const DLDynamicMagnetRectangle& rectangle) const
{
    double best = kInfinity;
    // Through the cache: within one snap it answers what a fresh evaluation would.
    for (const auto& point : rectangle.pointMagnets())
        if (isCompatibleWith(*point))
            best = std::min(best, distanceFromDynamicMagnet(*point));
    return best;
}

DLDynamicMagnetPtr DLStaticMagnet::alignedRectangle(const std::shared_ptr<DLDynamicMagnetRectangle>& rectangle) const
{
    DLDynamicMagnetPointWithOffsetPtr best;
    double bestDistance = kInfinity;
    for (const auto& point : rectangle->pointMagnets()) {
        if (!isCompatibleWith(*point))
            continue;
        const double distance = distanceFromDynamicMagnet(*point);
        // The first compatible point is taken even at infinite distance. After that only a
        // strictly smaller distance wins, so on a tie the earlier point stays: a corner before the
        // centre, the centre before an edge midpoint.
        if (!best || distance < bestDistance) {
            best = point;
            bestDistance = distance;
        }
    }
    // With nothing to align, the caller gets back the very rectangle it passed in, not null and
    // not a copy.
    if (!best)
        return rectangle;
    const DLDynamicMagnetPtr aligned = alignedDynamicMagnet(best);
    if (!aligned)
        return rectangle;
    return rectangle->magnetByMovingMagnetPoint(*best, aligned->origin());
}

// Reads an array user info as a set of graphic keys. The keys are collected at the first question
// and looked up by hash from then on, which pays off when many targets ask about one large
// selection.
bool DLDynamicMagnet::userInfoHoldsKeyOf(const DLGraphic* graphic) const
{
    if (!graphic || m_userInfo.type() != Value::Type::Array)
        return false;
    if (!m_userInfoKeys) {
        std::unordered_set<platform::ObjectKey> keys;
        // Elements that are not integers are passed over, so an array of handles gives an empty
        // set; that too counts as built and is not collected again.
        for (const Value& element : m_userInfo.toArray())
            if (element.type() == Value::Type::Integer)
                keys.insert(platform::ObjectKey(element.toInteger()));
        m_userInfoKeys = std::move(keys);
    }
    return m_userInfoKeys->contains(graphic->key());
}

bool DLStaticMagnet::isCompatibleWith(const DLDynamicMagnet& magnet) const
{
    // Newest first: a rectangle's points are asked about right after they
    // are added, each one twice in a row by the distance of a side line, and
    // the lighting pass asks about the snapped rectangle, added last.
    const quint64 key = magnet.serialNumber();
    for (auto it = m_compatibleMagnets.rbegin(); it != m_compatibleMagnets.rend(); ++it)
        if (it->first == key)
            return it->second;
    // For a rectangle this call comes back into isCompatibleWith() for its points and appends
    // their answers to the same vector, so no iterator or reference into it may be held across the
    // call.
    const bool compatible = isCurrentlyCompatibleWith(magnet);
    m_compatibleMagnets.emplace_back(key, compatible);
    return compatible;
}

bool DLStaticMagnet::isCurrentlyCompatibleWith(const DLDynamicMagnet& magnet) const
{
    // Every test below must pass, so their order changes no answer. The
    // one that turns away the targets of the dragged graphics themselves
    // comes first: with a large selection dragged those are most of the
    // targets, and the others (a rectangle's points each asked in turn,
    // casts, the parents' own tests) would be made for each of them first.
    const auto ownGraphic = graphic();
    if (magnet.userInfoHoldsKeyOf(ownGraphic.get()))
        return false;
    const auto dynamicGraphic = magnet.graphic();
    const Value& dynamicInfo = magnet.userInfo();
    // A magnet derived from others is refused as soon as one of its parents would be, whether by
    // graphic, key, tag, control point or the parent's own full test.
    for (const auto& parent : m_parents) {
        const auto parentGraphic = parent->graphic();
        // The null test keeps a dragged magnet without a graphic from matching a parent that has
        // none either.
        if (dynamicGraphic && parentGraphic == dynamicGraphic)
            return false;
        if (magnet.userInfoHoldsKeyOf(parentGraphic.get()))
            return false;
        if (!parent->isCompatibleWith(magnet))
            return false;
        if (sameTag(dynamicInfo, parent->userInfo()))
            return false;
        if (sameControlPoint(dynamicInfo, parent->userInfo()))
            return false;
    }
    // A group's magnets do not catch a graphic that lies somewhere inside that group. The opposite
    // nesting, a target inside the dragged group, is turned away further down.
    if (enclosesTransitively(ownGraphic, dynamicGraphic))
        return false;
    if (auto rectangle = magnet.asRectangle()) {
        bool any = false;
        // One compatible point is enough. Asking through the cache leaves answers that the
        // distance and alignment searches over the same points reuse.
        for (const auto& point : rectangle->pointMagnets())
            if (isCompatibleWith(*point)) {
                any = true;
                break;
            }
        if (!any)
            return false;
    }
    if (dynamicGraphic && (dynamicGraphic == ownGraphic || enclosesTransitively(dynamicGraphic, ownGraphic)))
        return false;
    if (sameTag(dynamicInfo, userInfo()))
        return false;
    if (sameControlPoint(dynamicInfo, userInfo()))
        return false;
    // Covers several control points dragged together: the user info is then an array of handles,
    // and a target standing for one of them is refused.
    if (setHoldsSameControlPoint(dynamicInfo, userInfo()))
        return false;
    return true;
}

bool DLStaticMagnet::attracts(const DLDynamicMagnet& magnet, const DLModelViewTransformer* transformer) const
{
    if (!isCompatibleWith(magnet))
        return false;
    // A magnet with a graphic attracts only while that graphic can be seen; one without a graphic
    // skips this test.
    if (const auto ownGraphic = graphic()) {
        const platform::BezierPath& boundary = ownGraphic->boundaryInCanvasSpace();
        // Visibility can't be judged without a view, so here a missing transformer means no
        // attraction, although the distance below could be computed without one.
        if (boundary.isEmpty() || !transformer)
            return false;
        // Growing by one view unit on each side gives flat shapes an area to intersect: a
        // horizontal line with bounds of 100 by 0 becomes 102 by 2 and is not taken for invisible.
        const platform::Rect grown = transformer->viewRectForModelRect(boundary.bounds()).insetBy(-1, -1);
        const platform::Rect visible = grown.intersected(transformer->visibleViewRect());
        if (visible.isNull() || DLRectIsZero(visible))
            return false;
    }
    // Compared in view lengths, so the pull reaches equally far on screen at any zoom. A distance
    // exactly equal to the tolerance does not attract.
    return snapTolerance() > viewDistanceFromDynamicMagnet(magnet, transformer);
}

bool DLStaticMagnet::onlyForDynamicMagnetRectangle() const
{
    // The flag can only come from a dictionary; user info used as a tag, handle or key set counts
    // as not set.
    if (m_userInfo.type() != Value::Type::Dictionary)
        return false;
    const Value flag = m_userInfo.toDictionary().value(QStringLiteral("onlyForDynamicMagnetRectangle"));
    return !flag.isNull() && flag.toBool();
}

// Paints nothing in the base class, so a kind that is drawn this way has to override it.
void DLStaticMagnet::drawWithTransformer(const DLModelViewTransformer*, bool, bool)
{
    platform::softAssertionFailed(QStringLiteral("drawWithTransformer is not implemented"));
}

void DLStaticMagnet::draw()
{
    platform::softAssertionFailed(QStringLiteral("draw is not implemented"));
}

QString DLStaticMagnet::description() const
{
    return QStringLiteral("%1 (%2) p%3").arg(className(), graphicString(graphic()), platform::formatFixed(m_priority, 6));
}

// A guide is shown only for a used, unsuppressed magnet on which the aligned result really lies.
bool DLStaticMagnet::shouldDrawGuide(bool usePixelGrid, bool useGuides, bool requirePoint) const
{
    const DLDynamicMagnetPtr& aligned = m_alignedDynamicMagnetForDrawing;
    if (!aligned || !m_isUsed || DLMagnetController::shouldSuppressMagnet(*this, usePixelGrid, useGuides))
        return false;
    // Tested again because a later adjustment may have carried the result off this magnet. For a
    // rectangle the distance is that of its nearest compatible point, so one point on the guide is
    // enough. DLNearlyEqual leaves room for rounding in the move.
    if (!isCompatibleWith(*aligned) || !DLNearlyEqual(distanceFromDynamicMagnet(*aligned), 0))
        return false;
    // With requirePoint set, an aligned rectangle gets no guide even when it touches the magnet.
    return !requirePoint || aligned->asPoint() != nullptr;
}
