// The polygon: its outline (shared with the star), snapping, the rect and
// alignments frames relate it to, style transfer, mirroring and archive.

#include "model/graphics/DLPolygon.h"

#include "model/graphics/DLGroup.h"
#include "platform/Assert.h"
#include "platform/KeyValue.h"
#include "platform/KeyedArchiver.h"
#include "model/editing/DLMagnet.h"

#include <algorithm>
#include <cmath>

// The alignments are registered with a getter only: they are derived from the margin flags and
// change through those.
DL_DEFINE_CLASS(DLPolygon, [](auto& c) {
    c.property("numberOfSides", &DLPolygon::numberOfSides, &DLPolygon::setNumberOfSides);
    c.property("isFlippedByHorizontalAxis", &DLPolygon::isFlippedByHorizontalAxis,
               &DLPolygon::setIsFlippedByHorizontalAxis);
    c.property("isFlippedByVerticalAxis", &DLPolygon::isFlippedByVerticalAxis, &DLPolygon::setIsFlippedByVerticalAxis);
    c.property("flexibleControlPointMinX", &DLPolygon::flexibleControlPointMinX,
               &DLPolygon::setFlexibleControlPointMinX);
    c.property("flexibleControlPointMaxX", &DLPolygon::flexibleControlPointMaxX,
               &DLPolygon::setFlexibleControlPointMaxX);
    c.property("flexibleControlPointMinY", &DLPolygon::flexibleControlPointMinY,
               &DLPolygon::setFlexibleControlPointMinY);
    c.property("flexibleControlPointMaxY", &DLPolygon::flexibleControlPointMaxY,
               &DLPolygon::setFlexibleControlPointMaxY);
    c.property("xAlignment", &DLPolygon::xAlignment);
    c.property("yAlignment", &DLPolygon::yAlignment);
})

using platform::Point;
using platform::Rect;

namespace {
// Used for both writing and reading the archive. A changed string would make initWithCoder miss
// the value in existing archives and fall back to its default.
const QString kNumberOfSides = QStringLiteral("numberOfSides");
const QString kIsFlippedByVerticalAxis = QStringLiteral("isFlippedByVerticalAxis");
const QString kIsFlippedByHorizontalAxis = QStringLiteral("isFlippedByHorizontalAxis");
} // namespace

void DLPolygon::initWithCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    DLPathGraphic::initWithCanvas(canvas);
    setNumberOfSides(5);
}

QStringList DLPolygon::inspectorProtocols() const
{
    // The style box follows the path graphic's rule (not for a clip).
    return adoptingProtocols(DLPathGraphic::inspectorProtocols(),
                             {"DLPolygonProtocol", "DLBezierPositionProtocol", "DLTransformationProtocol"});
}

void DLPolygon::setNumberOfSides(qint64 sides)
{
    // Only logs: a count of 20000 is stored as 20000, while drawnNumberOfSides() limits the
    // outline to 10000.
    if (sides > kMaximumDrawnSides)
        platform::logLine(QStringLiteral("Polygon '%1' gets %2 sides; it is drawn with %3")
                              .arg(name())
                              .arg(sides)
                              .arg(kMaximumDrawnSides));
    // The setter is handed over as a member of DLPathGraphic, hence the cast. Calling it through
    // that type is valid only on an object that really is a DLPolygon, as this one is.
    changeStyleValue(m_numberOfSides, sides, static_cast<void (DLPathGraphic::*)(qint64)>(&DLPolygon::setNumberOfSides),
                     "numberOfSides", QStringLiteral("Change Number of Polygon Sides"), QString());
}

void DLPolygon::setIsFlippedByHorizontalAxis(bool flipped)
{
    // Stores the flag only; outline() turns it into the sign of the vertical radius.
    changeStyleValue(m_isFlippedByHorizontalAxis, flipped,
                     static_cast<void (DLPathGraphic::*)(bool)>(&DLPolygon::setIsFlippedByHorizontalAxis),
                     "isFlippedByHorizontalAxis", QStringLiteral("Flip"), QString());
}

void DLPolygon::setIsFlippedByVerticalAxis(bool flipped)
{
    changeStyleValue(m_isFlippedByVerticalAxis, flipped,
                     static_cast<void (DLPathGraphic::*)(bool)>(&DLPolygon::setIsFlippedByVerticalAxis),
                     "isFlippedByVerticalAxis", QStringLiteral("Flip"), QString());
}

// ---- outline ----------------------------------------------------------------------------

qint64 DLPolygon::drawnNumberOfSides() const
{
    // The lower bound matters as well: a negative count becomes 0 and gives an empty path instead
    // of reaching the reserve and the angle division.
    return std::clamp<qint64>(m_numberOfSides, 0, kMaximumDrawnSides);
}

platform::BezierPath DLPolygon::outline(std::optional<double> innerPercentage) const
{
    const Rect r = rectInShapeSpace();
    const double cx = r.midX(), cy = r.midY();
    // A negative radius mirrors the vertices about the centre: flipping by the vertical axis
    // reverses x, by the horizontal axis y. With an odd number of sides and ry negative, the first
    // vertex lies at the minimum y edge.
    const double rx = (m_isFlippedByVerticalAxis ? -1 : 1) * width() * 0.5;
    const double ry = (m_isFlippedByHorizontalAxis ? -1 : 1) * height() * 0.5;
    const qint64 n = drawnNumberOfSides();
    platform::BezierPath path;
    // Sized once: grown by doubling, every outline would leave a trail of
    // small freed blocks behind it (a star's eleven elements take five).
    if (n > 0)
        path.reserve(int(n * (innerPercentage ? 2 : 1) + 1));
    for (qint64 i = 0; i < n; ++i) {
        // Starts at 90 degrees and goes down by 360 / n. Four sides in a rect from (0, 0) to (100,
        // 100) give (50, 100), (100, 50), (50, 0) and (0, 50).
        const double theta = M_PI / 2 - 2 * M_PI * double(i) / double(n);
        const Point vertex{cx + std::cos(theta) * rx, cy + std::sin(theta) * ry};
        if (i == 0)
            path.moveToPoint(vertex);
        else
            path.lineToPoint(vertex);
        // The inner vertex lies half a step after the outer one, on radii scaled by the
        // percentage. With five sides the outer step is 72 degrees, so it comes 36 degrees later;
        // 50 percent halves both radii.
        if (innerPercentage) {
            const double phi = M_PI / 2 - 2 * M_PI * (double(i) + 0.5) / double(n);
            const double k = *innerPercentage / 100;
            path.lineToPoint(Point{cx + std::cos(phi) * rx * k, cy + std::sin(phi) * ry * k});
        }
    }
    // Without sides no point was added, so there is no subpath to close.
    if (n > 0)
        path.closePath();
    applyLineSettingsToBezierPath(path);
    return path;
}

std::optional<platform::BezierPath> DLPolygon::drawingPathInShape() const
{
    return outline(std::nullopt);
}

Rect DLPolygon::rectForFrameInGroupSpace() const
{
    // The box follows the vertices, not the shape rect. An unflipped triangle in a rect from (0,
    // 0) to (100, 100) has its lower vertices at y 25, so its box is 75 high and about 86.6 wide.
    const auto path = drawingPathInShape();
    const Rect bounds = path ? path->bounds() : Rect();
    return bounds.offsetBy(anchorX(), anchorY());
}

// ---- snapping ---------------------------------------------------------------------------

std::vector<std::shared_ptr<DLStaticMagnet>> DLPolygon::staticMagnets()
{
    if (!isTransitivelyVisible())
        return {};
    // The lines run through the middle of the shape rect, not of the vertices' box: for a triangle
    // in a 100 by 100 rect the horizontal one is at half the height, 50, not at 62.5.
    const Rect r = rectInCanvasSpace();
    auto self = std::static_pointer_cast<DLGraphic>(shared_from_this());
    return {DLStaticMagnetLineSide::staticMagnetLineWithLine(DLLine{{r.midX(), r.minY()}, {r.midX(), r.maxY()}}, true,
                                                             DLMagnetLineTypeCenterVertical, self, platform::Value()),
            DLStaticMagnetLineSide::staticMagnetLineWithLine(DLLine{{r.maxX(), r.midY()}, {r.minX(), r.midY()}}, true,
                                                             DLMagnetLineTypeCenterHorizontal, self,
                                                             platform::Value())};
}

std::shared_ptr<DLDynamicMagnet> DLPolygon::dynamicMagnetForModificationWithRect(const Rect& rect)
{
    // The point comes from the rect passed in, not from the polygon's current one.
    return DLDynamicMagnetPoint::dynamicMagnetPointWithPosition(
        Point{rect.midX(), rect.midY()}, std::static_pointer_cast<DLGraphic>(shared_from_this()), platform::Value());
}

// ---- following frames -------------------------------------------------------------------

qint64 DLPolygon::xAlignment() const
{
    // A fixed min margin decides alone, whatever the max margin is. Min flexible and max fixed
    // gives 0, both flexible gives 2.
    if (!flexibleMinX())
        return 1;
    return flexibleMaxX() ? 2 : 0;
}

qint64 DLPolygon::yAlignment() const
{
    // Same rule as xAlignment(), with min y taking the place of min x.
    if (!flexibleMinY())
        return 1;
    return flexibleMaxY() ? 2 : 0;
}

qint64 DLPolygon::effectiveXAlignmentOfPolygon(const DLPolygon& polygon, const DLGraphic& frame)
{
    // In such a group the polygon's own margin flags are not consulted.
    return frame.isMemberOf(DLGroup::staticClassInfo().name()) ? 2 : polygon.xAlignment();
}

qint64 DLPolygon::effectiveYAlignmentOfPolygon(const DLPolygon& polygon, const DLGraphic& frame)
{
    return frame.isMemberOf(DLGroup::staticClassInfo().name()) ? 2 : polygon.yAlignment();
}

void DLPolygon::setFlexibleControlPointMinX(bool value)
{
    // The opposite margin is freed before this one is fixed, so the pair is not fixed on both
    // sides even for a moment. Going from max fixed to min fixed, the alignment passes from 0
    // through 2 to 1. Setting true leaves the other margin alone, which can make both flexible.
    if (!value)
        setFlexibleMaxX(true);
    setFlexibleMinX(value);
}

void DLPolygon::setFlexibleControlPointMaxX(bool value)
{
    if (!value)
        setFlexibleMinX(true);
    setFlexibleMaxX(value);
}

void DLPolygon::setFlexibleControlPointMinY(bool value)
{
    // Frees max y first, for the same reason as on the x axis.
    if (!value)
        setFlexibleMaxY(true);
    setFlexibleMinY(value);
}

void DLPolygon::setFlexibleControlPointMaxY(bool value)
{
    if (!value)
        setFlexibleMinY(true);
    setFlexibleMaxY(value);
}

void DLPolygon::setFlexibleMinX(bool value)
{
    // The same flag is known under two names. The scope announces the inspector's name around the
    // base setter, so a change made through either setter reaches observers of
    // flexibleControlPointMinX.
    platform::KeyValueChangeScope alias(this, QStringLiteral("flexibleControlPointMinX"));
    DLPathGraphic::setFlexibleMinX(value);
}

void DLPolygon::setFlexibleMaxX(bool value)
{
    platform::KeyValueChangeScope alias(this, QStringLiteral("flexibleControlPointMaxX"));
    DLPathGraphic::setFlexibleMaxX(value);
}

void DLPolygon::setFlexibleMinY(bool value)
{
    platform::KeyValueChangeScope alias(this, QStringLiteral("flexibleControlPointMinY"));
    DLPathGraphic::setFlexibleMinY(value);
}

void DLPolygon::setFlexibleMaxY(bool value)
{
    platform::KeyValueChangeScope alias(this, QStringLiteral("flexibleControlPointMaxY"));
    DLPathGraphic::setFlexibleMaxY(value);
}

// ---- transformation, style, mirroring, archive --------------------------------------------

bool DLPolygon::needsTransformation() const
{
    // Bindings of rotation, scale and anchor count here; a binding of displayX or displayY alone
    // does not, unlike in DLRectangularGraphic.
    return isTransformedAboutAnchor();
}

void DLPolygon::takeStyleFromGraphic(const DLGraphic& source)
{
    DLPathGraphic::takeStyleFromGraphic(source);
    // The cast also accepts subclasses of the polygon. Any other source leaves the number of sides
    // as it is.
    if (const auto* polygon = dynamic_cast<const DLPolygon*>(&source))
        setNumberOfSides(polygon->numberOfSides());
}

void DLPolygon::flipVertical(bool vertical, bool horizontal)
{
    DLPathGraphic::flipVertical(vertical, horizontal);
    // The flags are toggled, not set, so mirroring twice about the same axis restores them.
    if (vertical)
        setIsFlippedByVerticalAxis(!m_isFlippedByVerticalAxis);
    if (horizontal)
        setIsFlippedByHorizontalAxis(!m_isFlippedByHorizontalAxis);
}

void DLPolygon::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    DLPathGraphic::encodeWithCoder(coder);
    coder.encodeInteger(m_numberOfSides, kNumberOfSides);
    coder.encodeBool(m_isFlippedByVerticalAxis, kIsFlippedByVerticalAxis);
    coder.encodeBool(m_isFlippedByHorizontalAxis, kIsFlippedByHorizontalAxis);
}

void DLPolygon::initWithCoder(platform::KeyedUnarchiver& coder)
{
    DLPathGraphic::initWithCoder(coder);
    // A missing key gives 0 sides, not the 5 of a new polygon, and so an empty outline. The flip
    // flags fall back to false.
    setNumberOfSides(coder.containsValueForKey(kNumberOfSides) ? coder.decodeInteger(kNumberOfSides) : 0);
    setIsFlippedByVerticalAxis(coder.containsValueForKey(kIsFlippedByVerticalAxis) &&
                               coder.decodeBool(kIsFlippedByVerticalAxis));
    setIsFlippedByHorizontalAxis(coder.containsValueForKey(kIsFlippedByHorizontalAxis) &&
                                 coder.decodeBool(kIsFlippedByHorizontalAxis));
}
