#pragma once
// Render snapshots: immutable copies of what drawing a graphic needs, made on
// the main thread and then read from any thread. Each graphic class names its
// snapshot class (DLGraphic::rendererClass); the graphic caches its snapshot
// until its next change. A group's snapshot holds its children's cached
// snapshots, so a new snapshot after an edit is made only along the changed
// branch and every other one is reused.
//
// Drawing conventions of every snapshot (renderInRect):
//  - nothing at all, not even a saved state, when the requested rect misses
//    drawingRectInCanvasSpace;
//  - the context's transform maps the snapshot's group space to device
//    pixels on entry; the snapshot concatenates groupFromShapeTransform;
//  - alpha only when not within 0.001 of 1, blend mode only when not 0;
//  - shadows act in device pixels, so they go through shadow() with the
//    display scale and the limit 100 (a blur beyond it is dropped);
//  - every layer and save is balanced before returning.
// Snapshots hold copies of paths and transforms and draw into the calling
// thread's current Context, so several threads may draw one snapshot at once.

#include "model/graphics/DLRenderSnapshot.h"
#include "platform/AffineTransform.h"
#include "platform/BezierPath.h"
#include "platform/ClassRegistry.h"
#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/Gradient.h"
#include "platform/Object.h"
#include "platform/Shadow.h"
#include "platform/TextLayout.h"

#include <memory>
#include <optional>
#include <variant>
#include <vector>

class DLGraphic;
class DLImageResource;

namespace platform {
class Context;
class Image;
} // namespace platform

class DLGraphicRenderer : public platform::Object, public DLRenderSnapshot {
    DL_OBJECT(DLGraphicRenderer, platform::Object)

public:
    // The blur limit every snapshot passes to shadow(), in device pixels.
    static constexpr double kShadowBlurRadiusLimit = 100.0;

    // The graphic's cached snapshot (made when there is none), as the
    // renderer it is.
    static std::shared_ptr<const DLGraphicRenderer> rendererOfGraphic(DLGraphic& graphic);

    // Draws into the current context of the calling thread, whose transform
    // maps the snapshot's group space to device pixels; `rect` is the part of
    // the canvas drawn, in canvas points. The base draws nothing.
    virtual void renderInRect(const platform::Rect& rect, double displayScale) const;
    // A 16 × 16 point image standing for the graphic in lists; none here.
    std::shared_ptr<platform::Image> miniThumbnail() const override { return nullptr; }

    // The shadow as drawn at a display scale: none when blur × scale passes
    // the limit, the shadow itself at scale 1 (within 0.001), else a copy
    // with offset and blur multiplied by the scale.
    static std::optional<platform::Shadow> shadow(const platform::Shadow& shadow, double displayScale,
                                                  double blurRadiusLimit);
    // Draws inside the path the shadow its outside would cast (no shadow:
    // nothing visible). The winding rule does not change the result. The
    // layers are bounded by `bounds`, by default the path's own bounds.
    static void drawInnerShadow(const std::optional<platform::Shadow>& shadow, const platform::BezierPath& path,
                                platform::WindingRule windingRule, platform::Context& context,
                                const std::optional<platform::Rect>& bounds = std::nullopt);

    const std::optional<platform::BezierPath>& drawingPathInShape() const { return m_drawingPathInShape; }
    const platform::Rect& drawingRectInCanvasSpace() const { return m_drawingRectInCanvasSpace; }
    const platform::AffineTransform& groupFromShapeTransform() const { return m_groupFromShapeTransform; }
    platform::WindingRule windingRule() const { return m_windingRule; }
    bool isVisible() const { return m_isVisible; }
    // The graphic is the clip of its own group (which clips with it instead).
    bool isClip() const { return m_isClip; }
    double alpha() const { return m_alpha; }
    qint32 blendMode() const { return m_blendMode; }

protected:
    // Captures the graphic's fields; subclasses capture the superclass's first.
    void initWithGraphic(DLGraphic& graphic) override;
    // Whether renderInRect draws at all for the rect.
    bool meetsRect(const platform::Rect& rect) const;
    // Alpha and blend mode on the context, each only when it is not neutral.
    void applyAlphaAndBlendMode(platform::Context& context) const;
    bool hasNeutralAlphaAndBlendMode() const;
    // `content` drawn as one transparency layer that receives the context's
    // current shadow, alpha and blend mode. Content within `contentBounds`
    // (user space) casts its shadow into the clip even from beyond the
    // context's own pixels (from the canvas next to a tile).
    static void drawLayerCastingShadow(platform::Context& context, const platform::Rect& contentBounds,
                                       const std::function<void(platform::Context&)>& content);
    // `draw` into a new 16 × 16 point image with the current context set.
    static std::shared_ptr<platform::Image> thumbnailImage(const std::function<void(platform::Context&)>& draw);

private:
    std::optional<platform::BezierPath> m_drawingPathInShape;
    platform::Rect m_drawingRectInCanvasSpace;
    platform::AffineTransform m_groupFromShapeTransform;
    platform::WindingRule m_windingRule = platform::WindingRule::NonZero;
    bool m_isVisible = false;
    bool m_isClip = false;
    double m_alpha = 1;
    qint32 m_blendMode = 0;
};

using DLGraphicRendererPtr = std::shared_ptr<const DLGraphicRenderer>;

// The image of an image fill: the resources of one library image, chosen
// from by display scale at drawing time.
class DLImageRenderer {
public:
    using Resources = std::vector<std::shared_ptr<DLImageResource>>;

    static std::shared_ptr<const DLImageRenderer> imageRendererWithResources(const Resources& resources);
    explicit DLImageRenderer(Resources resources) : m_imageResources(std::move(resources)) {}

    const Resources& imageResources() const { return m_imageResources; }
    // The best image for the scale (the library's placeholder when there is
    // none). The context and flag take no part.
    std::shared_ptr<platform::Image> NSImageWithContext(platform::Context* context, bool flipped,
                                                        double displayScale) const;
    // The density of that image; the display scale when there is no bitmap.
    double pixelDensityOfImageWithDisplayScale(double displayScale) const;

private:
    const Resources m_imageResources;
};

// Shapes with a style: fill with its outer and inner shadow, stroke with its
// shadow and dash, text with its two shadows, and the mini thumbnail.
class DLPathGraphicRenderer : public DLGraphicRenderer {
    DL_OBJECT(DLPathGraphicRenderer, DLGraphicRenderer)

public:
    // A colour, a gradient, an image, or nothing.
    using Fill = std::variant<std::monostate, platform::Color, platform::Gradient, std::shared_ptr<const DLImageRenderer>>;

    void renderInRect(const platform::Rect& rect, double displayScale) const override;
    std::shared_ptr<platform::Image> miniThumbnail() const override;

    const platform::Rect& rectInShapeSpace() const { return m_rectInShapeSpace; }
    const Fill& fill() const { return m_fill; }
    const std::optional<platform::Shadow>& fillOuterShadow() const { return m_fillOuterShadow; }
    const std::optional<platform::Shadow>& fillInnerShadow() const { return m_fillInnerShadow; }
    const std::optional<platform::Color>& strokeColor() const { return m_strokeColor; }
    const std::optional<platform::Shadow>& strokeShadow() const { return m_strokeShadow; }
    double strokeWidth() const { return m_strokeWidth; }
    qint64 fillGradientType() const { return m_fillGradientType; }
    double fillGradientAngle() const { return m_fillGradientAngle; }
    qint64 fillPatternType() const { return m_fillPatternType; }
    bool hasStrokePattern() const { return m_hasStrokePattern; }
    double strokePatternDash() const { return m_strokePatternDash; }
    double strokePatternGap() const { return m_strokePatternGap; }
    double strokePatternPhase() const { return m_strokePatternPhase; }
    bool supportsText() const { return m_supportsText; }
    bool hasTextContent() const { return m_hasTextContent; }
    bool isTextBeingEdited() const { return m_isTextBeingEdited; }
    bool isTextShown() const { return m_supportsText && m_hasTextContent && !m_isTextBeingEdited; }
    const std::optional<platform::AttributedString>& attributedString() const { return m_attributedString; }
    bool hasSimpleTransparencyOrBlending() const { return m_hasSimpleTransparencyOrBlending; }

protected:
    void initWithGraphic(DLGraphic& graphic) override;
    // Draws into `context` after the rect test (shared with subclasses).
    void drawPathGraphic(platform::Context& context, double displayScale) const;

private:
    void drawGradientOrImageFill(platform::Context& context, const platform::BezierPath& path,
                                 double displayScale) const;
    void drawGradient(platform::Context& context, const platform::Gradient& gradient,
                      const platform::BezierPath& path) const;
    void drawImage(platform::Context& context, const DLImageRenderer& imageFill, double displayScale) const;
    void drawStroke(platform::Context& context, const platform::BezierPath& path, double displayScale) const;
    void drawText(platform::Context& context, double displayScale) const;
    // The text laid out on the calling thread, kept for the snapshot's next
    // drawings there; valid until the thread's next call.
    const platform::TextLayout& textLayoutOnThisThread() const;

    platform::Rect m_rectInShapeSpace;
    std::optional<platform::Shadow> m_fillOuterShadow;
    std::optional<platform::Shadow> m_fillInnerShadow;
    Fill m_fill;
    std::optional<platform::Color> m_strokeColor;
    std::optional<platform::Shadow> m_strokeShadow;
    double m_strokeWidth = 0;
    qint64 m_fillGradientType = 0;
    double m_fillGradientAngle = 0;
    // What an angle gradient spans when it is not the drawn outline: a full
    // oval's gradient spans the oval that programs and generated code build
    // (the model's own oval starts elsewhere, and its control points, which
    // the span is measured by, lie outside the rectangle).
    std::optional<platform::BezierPath> m_angleGradientOutline;
    platform::Point m_fillGradientStartCenter;
    double m_fillGradientStartRadius = 0;
    platform::Point m_fillGradientEndCenter;
    double m_fillGradientEndRadius = 0;
    qint64 m_fillPatternType = 0;
    double m_fillPatternOffsetX = 0;
    double m_fillPatternOffsetY = 0;
    double m_x = 0;
    double m_y = 0;
    double m_canvasOriginX = 0;
    double m_canvasOriginY = 0;
    // Maps canvas points into shape space: where the canvas origin of a
    // background-fixed image lies.
    platform::AffineTransform m_shapeFromCanvasTransform;
    bool m_hasStrokePattern = false;
    double m_strokePatternDash = 0;
    double m_strokePatternGap = 0;
    double m_strokePatternPhase = 0;
    bool m_supportsText = false;
    bool m_hasTextContent = false;
    bool m_isTextBeingEdited = false;
    double m_textInsetHorizontal = 0;
    double m_textInsetVertical = 0;
    double m_verticalAlignmentOffset = 0;
    platform::Rect m_textRect;
    double m_textLayoutWidth = 0;
    std::optional<platform::AttributedString> m_attributedString;
    std::optional<platform::Shadow> m_textOuterShadow;
    std::optional<platform::Shadow> m_textInnerShadow;
    std::optional<platform::BezierPath> m_textBezierPathInShape;
    bool m_hasSimpleTransparencyOrBlending = true;
    // Names this snapshot in the drawing threads' caches (its text layouts,
    // its shadows' masks); no other snapshot takes it.
    const quint64 m_drawingSerial = nextDrawingSerial();
    static quint64 nextDrawingSerial();
};

// A group: its children's cached snapshots, back to front, drawn inside the
// group's transform, clip, shadow, alpha and blend mode.
class DLGroupRenderer : public DLGraphicRenderer {
    DL_OBJECT(DLGroupRenderer, DLGraphicRenderer)

public:
    void renderInRect(const platform::Rect& rect, double displayScale) const override;
    std::shared_ptr<platform::Image> miniThumbnail() const override;

    const std::optional<platform::Shadow>& shadow() const { return m_shadow; }
    using DLGraphicRenderer::shadow;
    bool isSimpleGroup() const { return m_isSimpleGroup; }
    const std::optional<platform::BezierPath>& clipPathInGroup() const { return m_clipPathInGroup; }
    platform::WindingRule clipWindingRule() const { return m_clipWindingRule; }
    const std::vector<DLGraphicRendererPtr>& shapesAndGroupsRenderers() const { return m_shapesAndGroupsRenderers; }

protected:
    void initWithGraphic(DLGraphic& graphic) override;

private:
    std::optional<platform::Shadow> m_shadow;
    bool m_isSimpleGroup = true;
    platform::WindingRule m_clipWindingRule = platform::WindingRule::NonZero;
    std::optional<platform::BezierPath> m_clipPathInGroup;
    // Bounds of what the group draws, in its shape space.
    platform::Rect m_drawingRectInShape;
    std::vector<DLGraphicRendererPtr> m_shapesAndGroupsRenderers;
};

// A frame draws nothing on the canvas; it has a mini thumbnail.
class DLFrameRenderer : public DLGraphicRenderer {
    DL_OBJECT(DLFrameRenderer, DLGraphicRenderer)

public:
    std::shared_ptr<platform::Image> miniThumbnail() const override;
};

// Registers every render snapshot class, so graphics find theirs by name.
void registerRendererClasses();
