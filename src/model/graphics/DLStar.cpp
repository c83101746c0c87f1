// The star: the polygon's outline with inner points, and its inner radius.

#include "model/graphics/DLStar.h"

#include "platform/KeyedArchiver.h"

DL_DEFINE_CLASS(DLStar, [](auto& c) {
    c.property("innerRadiusPercentage", &DLStar::innerRadiusPercentage, &DLStar::setInnerRadiusPercentage);
})

namespace {
const QString kInnerRadiusPercentage = QStringLiteral("innerRadiusPercentage");
} // namespace

void DLStar::initWithCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    DLPolygon::initWithCanvas(canvas);
    setInnerRadiusPercentage(60);
}

QStringList DLStar::inspectorProtocols() const
{
    return adoptingProtocols(DLPolygon::inspectorProtocols(), {"DLStarProtocol"});
}

void DLStar::setInnerRadiusPercentage(double percentage)
{
    // The setter's pointer is cast to a member of the base class because changeStyleValue is
    // handed that type. Calling it through that type is valid only on an object that really is a
    // DLStar, which holds here as it comes from this one.
    changeStyleValue(m_innerRadiusPercentage, percentage,
                     static_cast<void (DLPathGraphic::*)(double)>(&DLStar::setInnerRadiusPercentage),
                     "innerRadiusPercentage", QStringLiteral("Change Star Inner Radius"), QStringLiteral("DLStarInnerRadius"));
}

std::optional<platform::BezierPath> DLStar::drawingPathInShape() const
{
    return outline(m_innerRadiusPercentage);
}

void DLStar::takeStyleFromGraphic(const DLGraphic& source)
{
    DLPolygon::takeStyleFromGraphic(source);
    // A source that is not a star, a plain polygon for instance, has no inner radius to give, so
    // this star keeps its own.
    if (const auto* star = dynamic_cast<const DLStar*>(&source))
        setInnerRadiusPercentage(star->innerRadiusPercentage());
}

void DLStar::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    DLPolygon::encodeWithCoder(coder);
    coder.encodeDouble(m_innerRadiusPercentage, kInnerRadiusPercentage);
}

void DLStar::initWithCoder(platform::KeyedUnarchiver& coder)
{
    DLPolygon::initWithCoder(coder);
    // An archive without the key gives 0, not the 60 of a new star. The percentage scales the
    // inner points' half-extents, so 0 puts them at the centre.
    setInnerRadiusPercentage(coder.containsValueForKey(kInnerRadiusPercentage)
                                 ? coder.decodeDouble(kInnerRadiusPercentage)
                                 : 0);
}
