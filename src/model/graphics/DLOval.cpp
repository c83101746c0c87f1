// The oval: its three values, the outline of the full ellipse or the arc, and
// how mirroring moves the arc.

#include "model/graphics/DLOval.h"

#include "foundation/DLGeometry.h"
#include "platform/KeyedArchiver.h"
#include "expressions/KXValueType.h"

#include <cmath>

// An oval is kept as two angles and a closed flag, and everything else is worked out from them
// when asked. drawingPathInShape asks isFullOval whether to draw the whole ellipse or an arc.
// Mirroring and decoding go through the same setters as user edits, so their values take the same
// route into the fields. The key constants serve as attribute, limit, binding and archive names at
// once, so changing one also changes what is read from stored documents.
DL_DEFINE_CLASS(DLOval, [](auto& c) {
    c.property("startAngle", &DLOval::startAngle, &DLOval::setStartAngle);
    c.property("endAngle", &DLOval::endAngle, &DLOval::setEndAngle);
    c.property("isClosed", &DLOval::isClosed, &DLOval::setIsClosed);
    c.property("isFullOval", &DLOval::isFullOval);
    c.property("isCircular", &DLOval::isCircular);
})

namespace {
const QString kStartAngle = QStringLiteral("startAngle");
const QString kEndAngle = QStringLiteral("endAngle");
const QString kIsClosed = QStringLiteral("isClosed");
} // namespace

void DLOval::initWithCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    DLPathGraphic::initWithCanvas(canvas);
    setStartAngle(0);
    setEndAngle(0);
    setIsClosed(true);
}

void DLOval::setStartAngle(double degrees)
{
    // The helper takes a setter of the base class, hence the cast; it holds because the object it
    // is called on is a DLOval.
    changeLimitedValue(m_startAngle, degrees, static_cast<void (DLPathGraphic::*)(double)>(&DLOval::setStartAngle),
                       "startAngle", QStringLiteral("Change Start Angle"), QStringLiteral("DLStartAngle"));
}

void DLOval::setEndAngle(double degrees)
{
    changeLimitedValue(m_endAngle, degrees, static_cast<void (DLPathGraphic::*)(double)>(&DLOval::setEndAngle),
                       "endAngle", QStringLiteral("Change End Angle"), QStringLiteral("DLEndAngle"));
}

void DLOval::setIsClosed(bool closed)
{
    changeStyleValue(m_isClosed, closed, static_cast<void (DLPathGraphic::*)(bool)>(&DLOval::setIsClosed),
                     "isClosed", QStringLiteral("Change Arc Closing"), QString());
}

bool DLOval::isFullOval() const
{
    // Single precision on purpose: angles that differ only in the last bits
    // of a double still make a full oval.
    const float start = std::fmod(float(m_startAngle), 360.0f);
    const float end = std::fmod(float(m_endAngle), 360.0f);
    // 10 and 370 both reduce to 10 and make a full oval. -90 and 270 stay -90 and 270, so they
    // count as an arc although they point the same way.
    return DLNearlyEqual(start, end) && !hasVariableValueForProperty(kStartAngle)
        && !hasVariableValueForProperty(kEndAngle);
}

bool DLOval::isCircular() const
{
    return DLNearlyEqual(width(), height());
}

std::optional<platform::BezierPath> DLOval::drawingPathInShape() const
{
    using platform::AffineTransform;
    const platform::Rect r = rectInShapeSpace();
    platform::BezierPath path;
    if (isFullOval()) {
        // The unit oval starts at its rightmost point and runs counter-clockwise;
        // turned by 45° and reversed, the ellipse starts at its upper right and
        // runs clockwise.
        path = platform::BezierPath::bezierPathWithOvalInRect(platform::Rect(-0.5, -0.5, 1, 1));
        // The turn comes first, while the circle is centred on the origin; after the scaling it
        // would tilt the ellipse. In a 100 by 50 rect the point (0.5, 0) goes to about (0.354,
        // 0.354), then (0.854, 0.854), then 85.4 across and 42.7 up.
        AffineTransform t = AffineTransform::rotationByDegrees(45);
        t.append(AffineTransform::translation(0.5, 0.5));
        t.append(AffineTransform::scaling(r.size.width, r.size.height));
        t.append(AffineTransform::translation(r.origin.x, r.origin.y));
        path = path.transformedBy(t).bezierPathByReversingPath();
    } else {
        const double w = r.size.width;
        // The arc is drawn on a circle as wide as the rect and squeezed afterwards. At 100 by 50,
        // angle 90 gives (0, 50), which the factor 0.5 brings to (0, 25) above the centre.
        path.appendBezierPathWithArcWithCenter(platform::Point{0, 0}, w / 2, m_startAngle, m_endAngle, true);
        if (m_isClosed) {
            // Without this line closePath would join the arc's ends by a chord. The centre is
            // still the origin here, as the path has not been moved yet.
            path.lineToPoint(platform::Point{0, 0});
            path.closePath();
        }
        // The shape rect is at least 1 wide, so the squeeze is defined.
        AffineTransform t = AffineTransform::scaling(1, w != 0 ? r.size.height / w : 1);
        t.append(AffineTransform::translation(r.midX(), r.midY()));
        path.transformUsingAffineTransform(t);
    }
    // Applied last, because the full-oval branch replaces the path object.
    applyLineSettingsToBezierPath(path);
    return path;
}

void DLOval::flipVertical(bool vertical, bool horizontal)
{
    DLPathGraphic::flipVertical(vertical, horizontal);
    if (horizontal) {
        // Both angles are copied first, since setEndAngle overwrites the value the start angle
        // needs. 30 to 120 becomes 240 to 330.
        const double s = m_startAngle, e = m_endAngle;
        setEndAngle(360 - s);
        setStartAngle(360 - e);
    }
    // Reads the angles afresh, so with both flips it works on the result of the first. 30 to 120
    // becomes 60 to 150; the 540 keeps angles from 180 to 360 in that range, as 200 becomes 340.
    if (vertical) {
        const double s = m_startAngle, e = m_endAngle;
        setEndAngle(s < 180 ? 180 - s : 540 - s);
        setStartAngle(e < 180 ? 180 - e : 540 - e);
    }
}

DLGraphicAttributeList DLOval::attributes() const
{
    using A = DLGraphicAttribute;
    DLGraphicAttributeList list = DLPathGraphic::attributes();
    list.push_back(A::graphicAttributeWithName(kStartAngle, QStringLiteral("Arc Start Angle"), KXTypeNumber));
    list.push_back(A::graphicAttributeWithName(kEndAngle, QStringLiteral("Arc End Angle"), KXTypeNumber));
    return list;
}

std::vector<std::pair<QString, DLLimitPtr>> DLOval::propertyLimits() const
{
    auto limits = DLPathGraphic::propertyLimits();
    limits.emplace_back(kStartAngle, DLLimit::limitReal());
    limits.emplace_back(kEndAngle, DLLimit::limitReal());
    return limits;
}

QStringList DLOval::inspectorProtocols() const
{
    return adoptingProtocols(DLPathGraphic::inspectorProtocols(),
                             {"DLPositionProtocol", "DLOvalProtocol", "DLTransformationProtocol"});
}

void DLOval::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    DLPathGraphic::encodeWithCoder(coder);
    coder.encodeDouble(m_startAngle, kStartAngle);
    coder.encodeDouble(m_endAngle, kEndAngle);
    coder.encodeBool(m_isClosed, kIsClosed);
}

void DLOval::initWithCoder(platform::KeyedUnarchiver& coder)
{
    DLPathGraphic::initWithCoder(coder);
    // Missing keys give the same full, closed oval that initWithCanvas sets up.
    setStartAngle(coder.containsValueForKey(kStartAngle) ? coder.decodeDouble(kStartAngle) : 0);
    setEndAngle(coder.containsValueForKey(kEndAngle) ? coder.decodeDouble(kEndAngle) : 0);
    setIsClosed(coder.containsValueForKey(kIsClosed) ? coder.decodeBool(kIsClosed) : true);
}
