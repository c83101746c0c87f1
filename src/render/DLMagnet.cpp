/*
 * Builds the magnets used for snapping and decides which side points may meet which side lines.
 * Each factory creates a shared object, stores its geometry and attaches the graphic and user
 * info; the graphic is held weakly, so a magnet never keeps it alive. Static kinds go through the
 * protected setUp, with lines passing setUpLine first, while dynamic kinds use their public
 * setters. The type bits given to the side point and side line factories come together in the side
 * line's compatibility test.
 */
#include "render/DLMagnet.h"

DL_DEFINE_CLASS(DLDynamicMagnet)
DL_DEFINE_CLASS(DLDynamicMagnetPoint)
DL_DEFINE_CLASS(DLDynamicMagnetPointSide)
DL_DEFINE_CLASS(DLDynamicMagnetRectangle)
DL_DEFINE_CLASS(DLStaticMagnet)
DL_DEFINE_CLASS(DLStaticMagnetPoint)
DL_DEFINE_CLASS(DLStaticMagnetLine)
DL_DEFINE_CLASS(DLStaticMagnetLineSide)
DL_DEFINE_CLASS(DLStaticMagnetLineProportional)
DL_DEFINE_CLASS(DLStaticMagnetCross)
DL_DEFINE_CLASS(DLStaticMagnetSharpeningGrid)

using platform::Point;
using platform::Value;

std::shared_ptr<DLDynamicMagnetPoint> DLDynamicMagnetPoint::dynamicMagnetPointWithPosition(
    Point position, const std::shared_ptr<DLGraphic>& graphic, const Value& userInfo)
{
    auto magnet = std::make_shared<DLDynamicMagnetPoint>();
    magnet->m_position = position;
    magnet->setGraphic(graphic);
    magnet->setUserInfo(userInfo);
    return magnet;
}

std::shared_ptr<DLDynamicMagnetPointSide> DLDynamicMagnetPointSide::dynamicMagnetPointWithPosition(
    Point position, quint64 type, const std::shared_ptr<DLGraphic>& graphic, const Value& userInfo)
{
    auto magnet = std::make_shared<DLDynamicMagnetPointSide>();
    // Goes through the setter because the position is private to the base class; the type bits
    // below are this class's own field.
    magnet->setPosition(position);
    magnet->m_pointType = type;
    magnet->setGraphic(graphic);
    magnet->setUserInfo(userInfo);
    return magnet;
}

std::shared_ptr<DLDynamicMagnetRectangle> DLDynamicMagnetRectangle::dynamicMagnetRectangleWithRect(
    const platform::Rect& rect, const std::shared_ptr<DLGraphic>& graphic, const Value& userInfo)
{
    auto magnet = std::make_shared<DLDynamicMagnetRectangle>();
    // The origin of this rectangle is also what origin() reports, so the two cannot drift apart.
    magnet->m_rect = rect;
    magnet->setGraphic(graphic);
    magnet->setUserInfo(userInfo);
    return magnet;
}

std::shared_ptr<DLStaticMagnetPoint> DLStaticMagnetPoint::staticMagnetPointWithPosition(
    Point position, const std::shared_ptr<DLGraphic>& graphic, const Value& userInfo)
{
    auto magnet = std::make_shared<DLStaticMagnetPoint>();
    magnet->m_position = position;
    magnet->setUp(graphic, userInfo);
    return magnet;
}

// Shared by the plain, side and proportional line factories, so that the geometry and the common
// fields are filled in one place. The line is stored as given: two equal end points are not
// rejected here.
void DLStaticMagnetLine::setUpLine(const DLLine& line, bool infinite, const std::shared_ptr<DLGraphic>& graphic,
                                   const Value& userInfo)
{
    m_line = line;
    m_infinite = infinite;
    setUp(graphic, userInfo);
}

std::shared_ptr<DLStaticMagnetLine> DLStaticMagnetLine::staticMagnetLineWithLine(
    const DLLine& line, bool infinite, const std::shared_ptr<DLGraphic>& graphic, const Value& userInfo)
{
    auto magnet = std::make_shared<DLStaticMagnetLine>();
    magnet->setUpLine(line, infinite, graphic, userInfo);
    return magnet;
}

std::shared_ptr<DLStaticMagnetLineSide> DLStaticMagnetLineSide::staticMagnetLineWithLine(
    const DLLine& line, bool infinite, quint64 type, const std::shared_ptr<DLGraphic>& graphic, const Value& userInfo)
{
    auto magnet = std::make_shared<DLStaticMagnetLineSide>();
    magnet->setUpLine(line, infinite, graphic, userInfo);
    // Until this is set the type is 0, which none of the exclusions in isCurrentlyCompatibleWith
    // match, so the line would accept every point.
    magnet->m_lineType = type;
    return magnet;
}

// Works by exclusion: each test turns down a pair of kinds, and whatever is left goes to the base
// class, which accepts it.
bool DLStaticMagnetLineSide::isCurrentlyCompatibleWith(const DLDynamicMagnet& magnet) const
{
    // A plain point or a rectangle carries no type bits, so there is nothing to compare and the
    // base class answers.
    auto side = dynamic_cast<const DLDynamicMagnetPointSide*>(&magnet);
    if (!side)
        return DLStaticMagnetLine::isCurrentlyCompatibleWith(magnet);
    const quint64 t = side->pointType();
    const quint64 l = m_lineType;
    // The two enums reuse the same numbers, so each mask must be tested with its own names: 8 is a
    // corner in t but a vertical centre line in l. A corner therefore fails against 4 or 8 and
    // passes a horizontal edge, 1.
    if ((t & DLMagnetPointTypeCorner) && (l & (DLMagnetLineTypeCenterHorizontal | DLMagnetLineTypeCenterVertical)))
        return false;
    if ((t & DLMagnetPointTypeSideVertical) &&
        ((l & DLMagnetLineTypeCenterHorizontal) || l == DLMagnetLineTypeEdgeVertical))
        return false;
    if ((t & DLMagnetPointTypeSideHorizontal) &&
        ((l & DLMagnetLineTypeCenterVertical) || l == DLMagnetLineTypeEdgeHorizontal))
        return false;
    // A centre point is refused by lines with bit 1 or 2; centre lines, 4 and 8, get through.
    if ((t & DLMagnetPointTypeCenter) && (l & (DLMagnetLineTypeEdgeHorizontal | DLMagnetLineTypeEdgeVertical)))
        return false;
    return DLStaticMagnetLine::isCurrentlyCompatibleWith(magnet);
}

std::shared_ptr<DLStaticMagnetLineProportional> DLStaticMagnetLineProportional::staticMagnetLineWithLine(
    const DLLine& line, bool infinite, const std::shared_ptr<DLGraphic>& graphic, const Value& userInfo)
{
    auto magnet = std::make_shared<DLStaticMagnetLineProportional>();
    magnet->setUpLine(line, infinite, graphic, userInfo);
    // Above the default of 1, so sortMagnets places this line ahead of ordinary magnets.
    magnet->setPriority(10);
    return magnet;
}

std::shared_ptr<DLStaticMagnetCross> DLStaticMagnetCross::staticMagnetCrossWithCenter(
    Point center, const std::shared_ptr<DLGraphic>& graphic, const Value& userInfo)
{
    auto magnet = std::make_shared<DLStaticMagnetCross>();
    magnet->m_center = center;
    magnet->setUp(graphic, userInfo);
    // Ties with the proportional line; between equals, sortMagnets keeps the order of the list.
    magnet->setPriority(10);
    return magnet;
}

std::shared_ptr<DLStaticMagnetSharpeningGrid> DLStaticMagnetSharpeningGrid::staticMagnetSharpeningGridWithBorderWidth(
    double borderWidth, Point offset, const std::shared_ptr<DLGraphic>& graphic, const Value& userInfo)
{
    auto magnet = std::make_shared<DLStaticMagnetSharpeningGrid>();
    magnet->m_borderWidth = borderWidth;
    magnet->m_offset = offset;
    magnet->setUp(graphic, userInfo);
    return magnet;
}
