#pragma once
// What fills or strokes a PDF path: a solid colour, a pattern (a recorded
// group of layers repeated as a tile) or a gradient (a shading with its
// geometry), always with the colour space in which content gives its colours
// and an opacity that every kind of paint carries.
//
// At most one kind is set at a time: setting a colour, a pattern layer or a
// gradient clears the other two. A paint is a value; copies share the
// pattern layer, which is not changed once its pattern was loaded.

#include "import/DLPDFColorSpace.h"
#include "import/DLPDFGradientEndpoint.h"

#include "platform/AffineTransform.h"
#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/Gradient.h"

#include <QString>

#include <memory>
#include <optional>

class DLPDFGroupLayer;
class DLPDFImageLayer;

class DLPDFPaint {
public:
    // Opaque black in device grey, a solid paint.
    DLPDFPaint();

    const std::optional<DLPDFColorSpace>& colorSpace() const { return m_colorSpace; }
    // A pattern space: the colour goes, the space becomes the pattern's base
    // (none for coloured patterns) and an empty group stands for the pattern
    // until one is loaded; the gradient stays. Any other space (or none): the
    // space's default colour becomes the solid colour (none: no colour).
    void setColorSpace(const std::optional<DLPDFColorSpace>& space);

    double opacity() const { return m_opacity; }
    // The colour takes it as alpha, the pattern layer as its opacity, the
    // gradient's stops as their alpha.
    void setOpacity(double opacity);

    const std::optional<DLPDFColor>& solidColor() const { return m_solidColor; }
    // A colour clears the pattern and the gradient. A colour of another space
    // than the paint's (a separation's target counts as its space) or none
    // gives the space's default colour instead; colours are never converted.
    // The stored colour carries the paint's opacity.
    void setSolidColor(const std::optional<DLPDFColor>& color);
    void clearSolidColor() { m_solidColor.reset(); }

    const std::shared_ptr<DLPDFGroupLayer>& patternLayer() const { return m_patternLayer; }
    // A layer clears the colour and the gradient and takes the paint's
    // opacity; its first sublayer, when an image layer, is the pattern image.
    void setPatternLayer(const std::shared_ptr<DLPDFGroupLayer>& layer);
    void clearPattern();
    const std::shared_ptr<DLPDFImageLayer>& patternImageLayer() const { return m_patternImageLayer; }
    const platform::Rect& patternFrame() const { return m_patternFrame; }
    void setPatternFrame(const platform::Rect& frame) { m_patternFrame = frame; }
    platform::Point patternStep() const { return m_patternStep; }
    void setPatternStep(platform::Point step) { m_patternStep = step; }
    const std::optional<platform::Color>& patternColor() const { return m_patternColor; }
    void setPatternColor(const std::optional<platform::Color>& color) { m_patternColor = color; }

    const std::optional<platform::Gradient>& gradient() const { return m_gradient; }
    // A gradient clears the colour and the pattern, is kept with the paint's
    // opacity on every stop, and the paint's space becomes the gradient's
    // (its device form). None only removes the gradient.
    void setGradient(const std::optional<platform::Gradient>& gradient);
    void clearGradient();
    const platform::Rect& gradientFrame() const { return m_gradientFrame; }
    void setGradientFrame(const platform::Rect& frame) { m_gradientFrame = frame; }
    const std::optional<platform::Color>& gradientBackground() const { return m_gradientBackground; }
    void setGradientBackground(const std::optional<platform::Color>& color) { m_gradientBackground = color; }
    const DLPDFGradientEndpoint& gradientStart() const { return m_gradientStart; }
    void setGradientStart(const DLPDFGradientEndpoint& end) { m_gradientStart = end; }
    const DLPDFGradientEndpoint& gradientEnd() const { return m_gradientEnd; }
    void setGradientEnd(const DLPDFGradientEndpoint& end) { m_gradientEnd = end; }

    bool isSolidColor() const { return m_solidColor.has_value(); }
    bool isPattern() const { return m_patternLayer != nullptr; }
    bool isGradient() const { return m_gradient.has_value(); }

    // Frames become the enclosing rectangles of their transformed corners
    // (a rotation is logged: the result is only an enclosure), the step moves
    // as a point, and both gradient ends are transformed.
    void transform(const platform::AffineTransform& transform);

    // The colour's plain name, "pattern", the gradient's colour names joined
    // by "|", or "empty".
    QString description() const;

    // The area a shading covers when none is given: everywhere.
    static platform::Rect infiniteRect();

private:
    std::optional<DLPDFColorSpace> m_colorSpace;
    double m_opacity = 1;
    std::optional<DLPDFColor> m_solidColor;
    std::shared_ptr<DLPDFGroupLayer> m_patternLayer;
    std::shared_ptr<DLPDFImageLayer> m_patternImageLayer;
    platform::Rect m_patternFrame = platform::Rect::null();
    platform::Point m_patternStep{0, 0};
    std::optional<platform::Color> m_patternColor;
    std::optional<platform::Gradient> m_gradient;
    platform::Rect m_gradientFrame = infiniteRect();
    std::optional<platform::Color> m_gradientBackground;
    DLPDFGradientEndpoint m_gradientStart;
    DLPDFGradientEndpoint m_gradientEnd;
};
