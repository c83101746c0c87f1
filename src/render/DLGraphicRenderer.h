#pragma once
// Render snapshots: immutable copies of what drawing a graphic needs, made on
// the main thread and then read from any thread. Each graphic class names its
// snapshot class (DLGraphic::rendererClass); the graphic caches its snapshot
// until its next change. A group's snapshot holds its children's cached
// snapshots, so a new snapshot after an edit is made only along the changed
// branch and every other one is reused.

#include "platform/AffineTransform.h"
#include "platform/BezierPath.h"
#include "platform/ClassRegistry.h"
#include "platform/Geometry.h"
#include "platform/Object.h"

#include <memory>
#include <optional>
#include <vector>

class DLGraphic;

namespace platform {
class Image;
}

class DLGraphicRenderer : public platform::Object {
    DL_OBJECT(DLGraphicRenderer, platform::Object)

public:
    // A new snapshot of the class (a DLGraphicRenderer subclass) of the graphic.
    static std::shared_ptr<const DLGraphicRenderer> rendererWithGraphic(const platform::ClassInfo& rendererClass,
                                                                        DLGraphic& graphic);
    static std::shared_ptr<const DLGraphicRenderer> rendererWithGraphic(DLGraphic& graphic);

    // Draws into the current context of the calling thread, whose transform
    // maps the snapshot's group space to device pixels; `rect` is the part of
    // the canvas drawn, in canvas points. The base draws nothing.
    virtual void renderInRect(const platform::Rect& rect, double displayScale) const;
    // A 16 × 16 point image standing for the graphic in lists; none here.
    virtual std::shared_ptr<platform::Image> miniThumbnail() const { return nullptr; }

    const std::optional<platform::BezierPath>& drawingPathInShape() const { return m_drawingPathInShape; }
    const platform::Rect& drawingRectInCanvasSpace() const { return m_drawingRectInCanvasSpace; }
    const platform::AffineTransform& groupFromShapeTransform() const { return m_groupFromShapeTransform; }
    platform::WindingRule windingRule() const { return m_windingRule; }
    bool isVisible() const { return m_isVisible; }
    double alpha() const { return m_alpha; }
    qint32 blendMode() const { return m_blendMode; }

protected:
    // Captures the graphic's fields; subclasses capture the superclass's first.
    virtual void initWithGraphic(DLGraphic& graphic);

private:
    std::optional<platform::BezierPath> m_drawingPathInShape;
    platform::Rect m_drawingRectInCanvasSpace;
    platform::AffineTransform m_groupFromShapeTransform;
    platform::WindingRule m_windingRule = platform::WindingRule::NonZero;
    bool m_isVisible = false;
    double m_alpha = 1;
    qint32 m_blendMode = 0;
};

using DLGraphicRendererPtr = std::shared_ptr<const DLGraphicRenderer>;

// Shapes with a style (fill, stroke, shadows, text); the painting comes with
// the path-style renderer.
class DLPathGraphicRenderer : public DLGraphicRenderer {
    DL_OBJECT(DLPathGraphicRenderer, DLGraphicRenderer)
};

// A group: its children's snapshots, back to front, frames last.
class DLGroupRenderer : public DLGraphicRenderer {
    DL_OBJECT(DLGroupRenderer, DLGraphicRenderer)

public:
    const std::vector<DLGraphicRendererPtr>& childRenderers() const { return m_childRenderers; }

protected:
    void initWithGraphic(DLGraphic& graphic) override;

private:
    std::vector<DLGraphicRendererPtr> m_childRenderers;
};

class DLFrameRenderer : public DLGraphicRenderer {
    DL_OBJECT(DLFrameRenderer, DLGraphicRenderer)
};
