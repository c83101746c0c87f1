// The rounded rectangle and the rectangle: corner radius and flags, the
// outline in either corner style, inset, style transfer and mirroring.

#include "model/graphics/DLRoundedRectangle.h"

#include "model/document/DLDocument.h"
#include "foundation/IosRoundedRect.h"
#include "platform/KeyedArchiver.h"
#include "expressions/KXValueType.h"

#include <algorithm>

// Keeps one radius and four corner flags, and builds the outline from them each time it is asked
// for. Changes go through setters that hand the field, its key and an undo name to DLPathGraphic;
// creation, unarchiving, inset and mirroring use the same setters. The stored radius may be larger
// than the shape can take and is only clamped when it is read for drawing. DLRectangle is the same
// shape starting with radius 0. Each override extends the inherited result, so the DLPathGraphic
// call comes first.
DL_DEFINE_CLASS(DLRoundedRectangle, [](auto& c) {
    using G = DLRoundedRectangle;
    c.property("cornerRadius", &G::cornerRadius, &G::setCornerRadius);
    c.property("isTopRightCornerRounded", &G::isTopRightCornerRounded, &G::setIsTopRightCornerRounded);
    c.property("isTopLeftCornerRounded", &G::isTopLeftCornerRounded, &G::setIsTopLeftCornerRounded);
    c.property("isBottomRightCornerRounded", &G::isBottomRightCornerRounded, &G::setIsBottomRightCornerRounded);
    c.property("isBottomLeftCornerRounded", &G::isBottomLeftCornerRounded, &G::setIsBottomLeftCornerRounded);
    // Registered without a setter because it is computed from the radius and the size.
    c.property("clampedCornerRadius", &G::clampedCornerRadius);
})

DL_DEFINE_CLASS(DLRectangle)

namespace {
// These strings are also the archive keys, so changing one would leave the value in existing
// archives unread.
const QString kCornerRadius = QStringLiteral("cornerRadius");
const QString kTopLeft = QStringLiteral("isTopLeftCornerRounded");
const QString kTopRight = QStringLiteral("isTopRightCornerRounded");
const QString kBottomLeft = QStringLiteral("isBottomLeftCornerRounded");
const QString kBottomRight = QStringLiteral("isBottomRightCornerRounded");
} // namespace

void DLRoundedRectangle::initWithCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    DLPathGraphic::initWithCanvas(canvas);
    setCornerRadius(4);
    setIsTopLeftCornerRounded(true);
    setIsTopRightCornerRounded(true);
    setIsBottomLeftCornerRounded(true);
    setIsBottomRightCornerRounded(true);
}

void DLRectangle::initWithCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    DLRoundedRectangle::initWithCanvas(canvas);
    // Runs after the inherited set-up, which sets 4. The four flags stay true, so all corners
    // round as soon as a radius is given.
    setCornerRadius(0);
}

void DLRoundedRectangle::setCornerRadius(double radius)
{
    // The cast to a DLPathGraphic member pointer holds only as long as it is called on a
    // DLRoundedRectangle. The limit for this key is listed in propertyLimits.
    changeLimitedValue(m_cornerRadius, radius,
                       static_cast<void (DLPathGraphic::*)(double)>(&DLRoundedRectangle::setCornerRadius),
                       "cornerRadius", QStringLiteral("Change Corner Radius"), QStringLiteral("DLCornerRadius"));
}

// Common path of the four flag setters. The field is passed by reference together with its own
// public setter, so the two must belong to the same corner.
void DLRoundedRectangle::setCorner(bool& field, bool rounded, void (DLRoundedRectangle::*setter)(bool),
                                   const char* key, const char* actionName)
{
    changeStyleValue(field, rounded, static_cast<void (DLPathGraphic::*)(bool)>(setter), key,
                     QString::fromLatin1(actionName), QString());
}

void DLRoundedRectangle::setIsTopRightCornerRounded(bool rounded)
{
    setCorner(m_isTopRightCornerRounded, rounded, &DLRoundedRectangle::setIsTopRightCornerRounded,
              "isTopRightCornerRounded", "Change Top Right Corner");
}

void DLRoundedRectangle::setIsTopLeftCornerRounded(bool rounded)
{
    setCorner(m_isTopLeftCornerRounded, rounded, &DLRoundedRectangle::setIsTopLeftCornerRounded,
              "isTopLeftCornerRounded", "Change Top Left Corner");
}

void DLRoundedRectangle::setIsBottomRightCornerRounded(bool rounded)
{
    setCorner(m_isBottomRightCornerRounded, rounded, &DLRoundedRectangle::setIsBottomRightCornerRounded,
              "isBottomRightCornerRounded", "Change Bottom Right Corner");
}

void DLRoundedRectangle::setIsBottomLeftCornerRounded(bool rounded)
{
    setCorner(m_isBottomLeftCornerRounded, rounded, &DLRoundedRectangle::setIsBottomLeftCornerRounded,
              "isBottomLeftCornerRounded", "Change Bottom Left Corner");
}

double DLRoundedRectangle::clampedCornerRadius() const
{
    // At most half the shorter side, so two neighbouring arcs never overlap: radius 20 on a 100 ×
    // 30 shape gives 15. The stored 20 is untouched and takes effect again when the shape grows.
    return std::min(m_cornerRadius, std::min(width(), height()) * 0.5);
}

std::optional<platform::BezierPath> DLRoundedRectangle::drawingPathInShape() const
{
    // Needs this-> because the local variable hides the method of the same name. Without a
    // document the corners are circular.
    const auto document = this->document();
    return pathInShape(document && document->isIOS7());
}

std::optional<platform::BezierPath> DLRoundedRectangle::circularCornersPathInShape() const
{
    // Circular arcs whatever the document's setting.
    return pathInShape(false);
}

platform::BezierPath DLRoundedRectangle::pathInShape(bool continuousCorners) const
{
    using platform::Point;
    const platform::Rect r = rectInShapeSpace();
    const double radius = clampedCornerRadius();
    platform::BezierPath path;
    // Written as a negation so that a radius that is not a number also ends up here.
    if (!(radius > 0) || !isClipOrHasFillOrStroke()) {
        // A shape that only carries text is outlined and hit as its rect.
        path = platform::BezierPath::bezierPathWithRect(r);
    } else if (continuousCorners) {
        // Takes the stored radius, not the clamped one. The flags go clockwise from the top right,
        // unlike the order used elsewhere here, and the compiler would not notice two of them
        // swapped.
        path = foundation::bezierPathWithIosRoundedRect(r, m_cornerRadius, m_isTopRightCornerRounded,
                                                        m_isBottomRightCornerRounded, m_isBottomLeftCornerRounded,
                                                        m_isTopLeftCornerRounded);
    } else {
        // Centres of the corner arcs. A 100 × 40 rect at the origin with radius 10 has them at x =
        // 10 and 90, y = 10 and 30.
        const double minX = r.origin.x + radius, maxX = r.origin.x + r.size.width - radius;
        const double minY = r.origin.y + radius, maxY = r.origin.y + r.size.height - radius;
        // The outline runs counterclockwise from the bottom left, the minimum y. This first corner
        // has to start the path, hence moveToPoint here and lineToPoint in the others. Its arc
        // goes from (0, 10) to (10, 0) in the example, and each following arc is joined to it by a
        // straight edge.
        if (m_isBottomLeftCornerRounded)
            path.appendBezierPathWithArcWithCenter(Point{minX, minY}, radius, 180, 270);
        else
            path.moveToPoint(Point{r.origin.x, r.origin.y});
        if (m_isBottomRightCornerRounded)
            path.appendBezierPathWithArcWithCenter(Point{maxX, minY}, radius, 270, 360);
        else
            path.lineToPoint(Point{r.origin.x + r.size.width, r.origin.y});
        if (m_isTopRightCornerRounded)
            path.appendBezierPathWithArcWithCenter(Point{maxX, maxY}, radius, 0, 90);
        else
            path.lineToPoint(Point{r.origin.x + r.size.width, r.origin.y + r.size.height});
        if (m_isTopLeftCornerRounded)
            path.appendBezierPathWithArcWithCenter(Point{minX, maxY}, radius, 90, 180);
        else
            path.lineToPoint(Point{r.origin.x, r.origin.y + r.size.height});
        path.closePath();
    }
    applyLineSettingsToBezierPath(path);
    return path;
}

void DLRoundedRectangle::documentDidChangeCodeGenSetting()
{
    DLPathGraphic::documentDidChangeCodeGenSetting();
    // The corner style depends on the document, so a boundary worked out before the change may no
    // longer fit.
    invalidateBoundaryInCanvasSpace();
}

void DLRoundedRectangle::insetByAmount(double amount)
{
    DLPathGraphic::insetByAmount(amount);
    // Keeps the corners concentric: radius 10 inset by 4 becomes 6, and by 12 stops at 0. Square
    // corners stay square even when a negative amount enlarges the shape.
    if (m_cornerRadius > 0)
        setCornerRadius(std::max(m_cornerRadius - amount, 0.0));
}

void DLRoundedRectangle::takeStyleFromGraphic(const DLGraphic& source)
{
    DLPathGraphic::takeStyleFromGraphic(source);
    // Requires exactly the same class, which also makes the cast below valid; a rectangle and a
    // rounded rectangle do not exchange radii.
    if (&source.classInfo() != &classInfo())
        return;
    const auto& s = static_cast<const DLRoundedRectangle&>(source);
    // Only the radius is taken over; the corner flags stay as they are.
    if (hasFillOrStroke() && s.hasFillOrStroke())
        setCornerRadius(s.m_cornerRadius);
}

void DLRoundedRectangle::flipVertical(bool vertical, bool horizontal)
{
    DLPathGraphic::flipVertical(vertical, horizontal);
    DLChangeBracket changes(document());
    if (vertical) {
        // All four flags are read before the first setter overwrites one. This case exchanges left
        // and right.
        const bool bl = m_isBottomLeftCornerRounded, br = m_isBottomRightCornerRounded;
        const bool tl = m_isTopLeftCornerRounded, tr = m_isTopRightCornerRounded;
        setIsBottomLeftCornerRounded(br);
        setIsBottomRightCornerRounded(bl);
        setIsTopLeftCornerRounded(tr);
        setIsTopRightCornerRounded(tl);
    }
    if (horizontal) {
        // Read again, because the first case may have swapped them. With both flips a lone rounded
        // bottom left corner goes to the bottom right and then to the top right, as in a half
        // turn.
        const bool bl = m_isBottomLeftCornerRounded, br = m_isBottomRightCornerRounded;
        const bool tl = m_isTopLeftCornerRounded, tr = m_isTopRightCornerRounded;
        setIsBottomLeftCornerRounded(tl);
        setIsTopLeftCornerRounded(bl);
        setIsBottomRightCornerRounded(tr);
        setIsTopRightCornerRounded(br);
    }
}

DLGraphicAttributeList DLRoundedRectangle::attributes() const
{
    DLGraphicAttributeList list = DLPathGraphic::attributes();
    list.push_back(DLGraphicAttribute::graphicAttributeWithName(kCornerRadius, QStringLiteral("Corner Radius"),
                                                                KXTypeNumber));
    return list;
}

std::vector<std::pair<QString, DLLimitPtr>> DLRoundedRectangle::propertyLimits() const
{
    auto limits = DLPathGraphic::propertyLimits();
    limits.emplace_back(kCornerRadius, DLLimit::positiveLimit());
    return limits;
}

QStringList DLRoundedRectangle::styleProperties() const
{
    QStringList properties = DLPathGraphic::styleProperties();
    // The same condition under which takeStyleFromGraphic copies the radius.
    if (hasFillOrStroke())
        properties.append(kCornerRadius);
    return properties;
}

QStringList DLRoundedRectangle::inspectorProtocols() const
{
    return adoptingProtocols(DLPathGraphic::inspectorProtocols(),
                             {"DLCornersProtocol", "DLPositionProtocol", "DLTransformationProtocol"});
}

void DLRoundedRectangle::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    DLPathGraphic::encodeWithCoder(coder);
    // Writes the stored radius, so one larger than the present size allows survives saving.
    coder.encodeDouble(m_cornerRadius, kCornerRadius);
    coder.encodeBool(m_isTopLeftCornerRounded, kTopLeft);
    coder.encodeBool(m_isTopRightCornerRounded, kTopRight);
    coder.encodeBool(m_isBottomLeftCornerRounded, kBottomLeft);
    coder.encodeBool(m_isBottomRightCornerRounded, kBottomRight);
}

void DLRoundedRectangle::initWithCoder(platform::KeyedUnarchiver& coder)
{
    DLPathGraphic::initWithCoder(coder);
    // Archives without a radius (old text objects among them) are plain
    // rectangles whose corners round once a radius is given.
    const bool hasRadius = coder.containsValueForKey(kCornerRadius);
    auto flag = [&](const QString& key) {
        // With a radius in the archive, an absent flag means a square corner; without one, all
        // four are rounded.
        return hasRadius ? coder.containsValueForKey(key) && coder.decodeBool(key) : true;
    };
    setCornerRadius(hasRadius ? coder.decodeDouble(kCornerRadius) : 0);
    setIsTopLeftCornerRounded(flag(kTopLeft));
    setIsTopRightCornerRounded(flag(kTopRight));
    setIsBottomLeftCornerRounded(flag(kBottomLeft));
    setIsBottomRightCornerRounded(flag(kBottomRight));
}
