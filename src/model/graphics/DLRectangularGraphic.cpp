#include "model/graphics/DLRectangularGraphic.h"

#include "app/DLCanvas.h"
#include "app/DLDocument.h"
#include "model/graphics/DLGroup.h"
#include "platform/Assert.h"
#include "platform/KeyedArchiver.h"

#include <cmath>

DL_DEFINE_CLASS(DLRectangularGraphic, [](auto& c) {
    c.property("x", &DLRectangularGraphic::x, &DLRectangularGraphic::setX);
    c.property("y", &DLRectangularGraphic::y, &DLRectangularGraphic::setY);
    c.property("width", &DLRectangularGraphic::width, &DLRectangularGraphic::setWidth);
    c.property("height", &DLRectangularGraphic::height, &DLRectangularGraphic::setHeight);
    c.property("anchorX", &DLRectangularGraphic::anchorX, &DLRectangularGraphic::setAnchorX);
    c.property("anchorY", &DLRectangularGraphic::anchorY, &DLRectangularGraphic::setAnchorY);
    c.property("rotation", &DLRectangularGraphic::rotation, &DLRectangularGraphic::setRotation);
    c.property("scaleX", &DLRectangularGraphic::scaleX, &DLRectangularGraphic::setScaleX);
    c.property("scaleY", &DLRectangularGraphic::scaleY, &DLRectangularGraphic::setScaleY);
})

using platform::AffineTransform;
using platform::Point;

DLRectangularGraphic::DLRectangularGraphic() = default;

QString DLRectangularGraphic::defaultName() const
{
    return QStringLiteral("Rectangular Graphic");
}

void DLRectangularGraphic::changeValue(double& field, double value, const char* key, const QString& actionName,
                                       const QString& coalescingIdentifier)
{
    const QString keyName = QString::fromLatin1(key);
    // The inverse goes through key-value coding so subclasses' setters run.
    registerUndo(actionName,
                 [keyName, old = field](DLGraphic& g) { g.setValueForKey(platform::Value(old), keyName); },
                 coalescingIdentifier);
    willChange();
    willChangeValueForKey(keyName);
    field = value;
    didChangeValueForKey(keyName);
    didChange();
}

void DLRectangularGraphic::setX(double v)
{
    changeValue(m_x, v, "x", QStringLiteral("Move Graphic"), QStringLiteral("x"));
}
void DLRectangularGraphic::setY(double v)
{
    changeValue(m_y, v, "y", QStringLiteral("Move Graphic"), QStringLiteral("y"));
}
void DLRectangularGraphic::setWidth(double v)
{
    changeValue(m_width, std::max(v, 1.0), "width", QStringLiteral("Resize Graphic"), QStringLiteral("width"));
}
void DLRectangularGraphic::setHeight(double v)
{
    changeValue(m_height, std::max(v, 1.0), "height", QStringLiteral("Resize Graphic"), QStringLiteral("height"));
}
void DLRectangularGraphic::setAnchorX(double v)
{
    changeValue(m_anchorX, v, "anchorX", QStringLiteral("Move Graphic"), QStringLiteral("anchorX"));
}
void DLRectangularGraphic::setAnchorY(double v)
{
    changeValue(m_anchorY, v, "anchorY", QStringLiteral("Move Graphic"), QStringLiteral("anchorY"));
}
void DLRectangularGraphic::setRotation(double v)
{
    changeValue(m_rotation, v, "rotation", QStringLiteral("Rotate Graphic"), QStringLiteral("rotation"));
}
void DLRectangularGraphic::setScaleX(double v)
{
    if (std::fabs(v) < 0.001)
        v = v < 0 ? -0.001 : 0.001;
    changeValue(m_scaleX, v, "scaleX", QStringLiteral("Scale Graphic"), QStringLiteral("scaleX"));
}
void DLRectangularGraphic::setScaleY(double v)
{
    if (std::fabs(v) < 0.001)
        v = v < 0 ? -0.001 : 0.001;
    changeValue(m_scaleY, v, "scaleY", QStringLiteral("Scale Graphic"), QStringLiteral("scaleY"));
}

AffineTransform DLRectangularGraphic::groupFromShapeTransform() const
{
    AffineTransform t;
    t.translate(m_anchorX, m_anchorY);
    t.rotate(m_rotation);
    t.scale(m_scaleX, m_scaleY);
    return t;
}

AffineTransform DLRectangularGraphic::shapeFromGroupTransform() const
{
    AffineTransform t;
    t.scale(1 / m_scaleX, 1 / m_scaleY);
    t.rotate(-m_rotation);
    t.translate(-m_anchorX, -m_anchorY);
    return t;
}

AffineTransform DLRectangularGraphic::canvasFromShapeTransform() const
{
    AffineTransform t = groupFromShapeTransform();
    for (auto g = group(); g; g = g->group())
        t.append(g->groupFromShapeTransform());
    return t;
}

AffineTransform DLRectangularGraphic::shapeFromCanvasTransform() const
{
    AffineTransform t = shapeFromGroupTransform();
    for (auto g = group(); g; g = g->group())
        t.prepend(g->shapeFromGroupTransform());
    return t;
}

AffineTransform DLRectangularGraphic::canvasFromGroupTransform() const
{
    auto g = group();
    return g ? g->canvasFromShapeTransform() : AffineTransform();
}

AffineTransform DLRectangularGraphic::groupFromCanvasTransform() const
{
    auto g = group();
    return g ? g->shapeFromCanvasTransform() : AffineTransform();
}

platform::Rect DLRectangularGraphic::rectInCanvasSpace() const
{
    return canvasFromShapeTransform().transformRect(rectInShapeSpace());
}

void DLRectangularGraphic::moveByOffset(const Point& offset)
{
    DLChangeBracket changes(document());
    setAnchorX(m_anchorX + offset.x);
    setAnchorY(m_anchorY + offset.y);
}

void DLRectangularGraphic::moveRelativeToAnchorByOffset(const Point& offset)
{
    DLChangeBracket changes(document());
    setX(x() + offset.x);
    setY(y() + offset.y);
}

void DLRectangularGraphic::setAnchorWithoutMovingCanvasShapeTo(const Point& p)
{
    const Point d = shapeFromCanvasTransform().transformPoint(canvasFromGroupTransform().transformPoint(p));
    const Point g = shapeFromGroupTransform().transformPoint(anchor());
    DLChangeBracket changes(document());
    setAnchorX(p.x);
    setAnchorY(p.y);
    moveRelativeToAnchorByOffset(Point{-(d.x - g.x), -(d.y - g.y)});
}

void DLRectangularGraphic::changeTransformationUsingCanvasFromOldGroupTransform(
    const AffineTransform& oldTransform, const std::shared_ptr<DLGroup>& newGroup)
{
    const AffineTransform toNew = newGroup ? newGroup->shapeFromCanvasTransform() : AffineTransform();
    const AffineTransform m = groupFromShapeTransform().appended(oldTransform).appended(toNew);
    const AffineTransform::Decomposition parts = m.decompose();
    const Point a = toNew.transformPoint(oldTransform.transformPoint(anchor()));
    setScaleX(parts.scaleX);
    setScaleY(parts.scaleY);
    setRotation(parts.rotation * 180.0 / M_PI);
    setAnchorX(a.x);
    setAnchorY(a.y);
}

void DLRectangularGraphic::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    DLGraphic::encodeWithCoder(coder);
    coder.encodeDouble(m_x, QStringLiteral("x"));
    coder.encodeDouble(m_y, QStringLiteral("y"));
    coder.encodeDouble(m_width, QStringLiteral("width"));
    coder.encodeDouble(m_height, QStringLiteral("height"));
    coder.encodeDouble(m_anchorX, QStringLiteral("anchorX"));
    coder.encodeDouble(m_anchorY, QStringLiteral("anchorY"));
    coder.encodeDouble(m_rotation, QStringLiteral("rotation"));
    coder.encodeDouble(m_scaleX, QStringLiteral("scaleX"));
    coder.encodeDouble(m_scaleY, QStringLiteral("scaleY"));
}

void DLRectangularGraphic::initWithCoder(platform::KeyedUnarchiver& coder)
{
    DLGraphic::initWithCoder(coder);
    auto read = [&](const char* key, double fallback) {
        const QString k = QString::fromLatin1(key);
        if (!coder.containsValueForKey(k))
            return fallback;
        const double v = coder.decodeDouble(k);
        return std::isfinite(v) ? v : fallback;
    };
    m_x = read("x", 0);
    m_y = read("y", 0);
    m_width = std::max(read("width", 100), 1.0);
    m_height = std::max(read("height", 100), 1.0);
    m_anchorX = read("anchorX", 0);
    m_anchorY = read("anchorY", 0);
    m_rotation = read("rotation", 0);
    m_scaleX = read("scaleX", 1);
    m_scaleY = read("scaleY", 1);
    if (std::fabs(m_scaleX) < 0.001)
        m_scaleX = 1;
    if (std::fabs(m_scaleY) < 0.001)
        m_scaleY = 1;
}
