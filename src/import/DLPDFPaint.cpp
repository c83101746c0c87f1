/*
 * Holds a paint to one kind at a time, solid colour, pattern or gradient, by having the setter of
 * each kind reset the others. Choosing a colour space also sets its default colour, or an empty
 * group for a pattern space, and setSolidColor checks new colours against it. Opacity is written
 * into the current paint and again into one set later, so the order of the two does not matter.
 * Clearing a pattern or gradient resets its geometry as well.
 */
#include "import/DLPDFPaint.h"

#include "import/DLPDFColorNames.h"
#include "import/DLPDFImportLog.h"
#include "import/DLPDFLayer.h"

#include <QStringList>

#include <limits>

namespace {

// The gradient's stops with `alpha` in place of theirs, in its space.
platform::Gradient pdfGradientWithOpacity(const platform::Gradient& gradient, double alpha)
{
    // Alpha replaces the stop's own instead of multiplying it, so applying 0.5 twice still gives
    // 0.5.
    std::vector<platform::Color> colors;
    std::vector<double> locations;
    for (const platform::GradientStop& stop : gradient.stops()) {
        colors.push_back(stop.color.colorWithAlphaComponent(alpha));
        locations.push_back(stop.location);
    }
    return platform::Gradient(colors, locations, gradient.colorSpace());
}

// The content space a gradient's colours are in.
std::optional<DLPDFColorSpace> pdfColorSpaceOfGradient(const platform::Gradient& gradient)
{
    if (platform::isGrayColorSpace(gradient.colorSpace()))
        return DLPDFColorSpace::deviceGray();
    if (platform::isRGBColorSpace(gradient.colorSpace()))
        return DLPDFColorSpace::deviceRGB();
    return std::nullopt;
}

platform::Rect pdfPaintTransformedRect(const platform::AffineTransform& transform, const platform::Rect& rect)
{
    // An absent or infinite frame passes through untouched. The infinite one is max/2 wide, so
    // scaling it by 3 would overflow, and once changed it would no longer compare equal to
    // infiniteRect().
    if (rect.isNull() || rect == DLPDFPaint::infiniteRect())
        return rect;
    if (transform.rotation() != 0)
        DLPDFLogImportError(QStringLiteral("Rotating a rectangle may have unexpected result."));
    return transform.transformRect(rect);
}

} // namespace

platform::Rect DLPDFPaint::infiniteRect()
{
    // As large as a rectangle can be while its edges stay finite numbers.
    const double big = std::numeric_limits<double>::max() / 4;
    // The edges lie at -max/4 and max/4 and the size is max/2, so adding the size to the origin
    // cannot overflow.
    return platform::Rect(-big, -big, 2 * big, 2 * big);
}

DLPDFPaint::DLPDFPaint()
{
    setColorSpace(DLPDFColorSpace::deviceGray());
}

void DLPDFPaint::setColorSpace(const std::optional<DLPDFColorSpace>& space)
{
    if (space && space->model() == DLPDFColorSpace::Model::Pattern) {
        m_solidColor.reset();
        m_colorSpace = space->baseColorSpace();
        // The pattern is loaded later; until then the paint is an empty one.
        setPatternLayer(DLPDFGroupLayer::layer());
        return;
    }
    m_colorSpace = space;
    if (!space) {
        m_solidColor.reset();
        return;
    }
    // The space is already stored at this point, because setSolidColor compares the colour with
    // m_colorSpace.
    setSolidColor(space->defaultColor());
}

void DLPDFPaint::setOpacity(double opacity)
{
    m_opacity = opacity;
    if (m_solidColor)
        m_solidColor = m_solidColor->colorWithAlpha(opacity);
    if (m_patternLayer)
        m_patternLayer->setOpacity(opacity);
    if (m_gradient)
        m_gradient = pdfGradientWithOpacity(*m_gradient, opacity);
}

void DLPDFPaint::setSolidColor(const std::optional<DLPDFColor>& color)
{
    // For a separation the comparison is made with its target space, so a colour already given in
    // that target is accepted as it stands.
    std::optional<DLPDFColorSpace> comparison = m_colorSpace;
    if (m_colorSpace && m_colorSpace->isSeparation())
        comparison = m_colorSpace->separationTargetColorSpace();
    std::optional<DLPDFColor> chosen;
    if (color && comparison && color->colorSpace() == *comparison)
        chosen = color;
    else if (color && m_colorSpace && color->colorSpace() == *m_colorSpace)
        chosen = color; // a separation's own tints belong to it as well
    else if (m_colorSpace)
        chosen = m_colorSpace->defaultColor();
    // Without a space no colour is accepted, not even a given one; the pattern and gradient then
    // stay as they are.
    if (!chosen) {
        m_solidColor.reset();
        return;
    }
    // Whichever colour is stored, the paint is a solid one from now on.
    clearPattern();
    clearGradient();
    m_solidColor = chosen->colorWithAlpha(m_opacity);
}

void DLPDFPaint::setPatternLayer(const std::shared_ptr<DLPDFGroupLayer>& layer)
{
    if (!layer) {
        // Frame, step and pattern colour outlive the layer here; clearPattern resets those too.
        m_patternLayer.reset();
        m_patternImageLayer.reset();
        return;
    }
    m_solidColor.reset();
    clearGradient();
    layer->setOpacity(m_opacity);
    m_patternLayer = layer;
    m_patternImageLayer.reset();
    // front() needs a sublayer, and the cast gives null when the first one is not an image.
    if (!layer->sublayers().empty())
        m_patternImageLayer = std::dynamic_pointer_cast<DLPDFImageLayer>(layer->sublayers().front());
}

void DLPDFPaint::clearPattern()
{
    m_patternLayer.reset();
    m_patternImageLayer.reset();
    m_patternFrame = platform::Rect::null();
    m_patternStep = platform::Point{0, 0};
    m_patternColor.reset();
}

void DLPDFPaint::setGradient(const std::optional<platform::Gradient>& gradient)
{
    if (!gradient) {
        m_gradient.reset();
        return;
    }
    m_solidColor.reset();
    clearPattern();
    // The gradient's frame, ends and background are left alone, so they may be set before or after
    // this call.
    m_gradient = pdfGradientWithOpacity(*gradient, m_opacity);
    // A gradient in neither grey nor RGB leaves the paint's earlier colour space in place.
    if (std::optional<DLPDFColorSpace> space = pdfColorSpaceOfGradient(*gradient))
        m_colorSpace = space;
}

void DLPDFPaint::clearGradient()
{
    m_gradient.reset();
    m_gradientFrame = infiniteRect();
    m_gradientBackground.reset();
    m_gradientStart = DLPDFGradientEndpoint();
    m_gradientEnd = DLPDFGradientEndpoint();
}

void DLPDFPaint::transform(const platform::AffineTransform& transform)
{
    m_patternFrame = pdfPaintTransformedRect(transform, m_patternFrame);
    m_patternStep = transform.transformPoint(m_patternStep);
    m_gradientFrame = pdfPaintTransformedRect(transform, m_gradientFrame);
    m_gradientStart.transform(transform);
    m_gradientEnd.transform(transform);
}

QString DLPDFPaint::description() const
{
    if (m_solidColor)
        return DLPDFNaturalName(m_solidColor->color());
    if (m_patternLayer)
        return QStringLiteral("pattern");
    if (m_gradient) {
        QStringList names;
        for (const platform::GradientStop& stop : m_gradient->stops())
            names << DLPDFNaturalName(stop.color);
        return names.join(QLatin1Char('|'));
    }
    return QStringLiteral("empty");
}
