#pragma once
// Drag handles of graphics. A handle knows its graphic and its position in
// that graphic's shape space; it is hit when a view point lies closer than its
// radius (in view points) to the position mapped shape → canvas → view.

#include "platform/ClassRegistry.h"
#include "platform/Geometry.h"
#include "platform/Object.h"
#include "platform/Services.h"

#include <memory>

class DLGraphic;
class DLModelViewTransformer;

class DLGizmo : public platform::Object {
    DL_OBJECT(DLGizmo, platform::Object)

public:
    DLGizmo() = default;

    // Non-owning: the graphic owns its dragged handle, the canvas its hovered one.
    std::shared_ptr<DLGraphic> graphic() const { return m_graphic.lock(); }
    void setGraphic(const std::shared_ptr<DLGraphic>& graphic) { m_graphic = graphic; }
    platform::Point position() const { return m_position; }
    void setPosition(platform::Point position) { m_position = position; }

    // The hit radius in view points.
    virtual double hitRadius() const { return 5; }
    // The view point lies closer than the radius to the handle (none without
    // a graphic that has a shape space).
    virtual bool containsPoint(platform::Point viewPoint, const DLModelViewTransformer& transformer) const;
    virtual platform::Cursor hoverCursorForPoint(platform::Point viewPoint,
                                                 const DLModelViewTransformer& transformer) const;
    virtual platform::Cursor dragCursorForPoint(platform::Point viewPoint,
                                                const DLModelViewTransformer& transformer) const;

    // ---- handle drawing into the current context, in view space
    // A square resize handle on the pixel grid, filled in the selection
    // colour when hovered.
    static void drawSquareGizmoAtPoint(platform::Point viewPoint, bool hovered);
    // A round handle of control-point radius: filled in the selection colour
    // when selected, outlined thicker when hovered, faded as a ghost.
    static void drawCircularGizmoAtPoint(platform::Point viewPoint, bool selected, bool hovered, bool ghost = false);
    // ---- end of handle drawing

protected:
    // The position mapped into view space through the graphic's canvas transform.
    bool viewPosition(const DLModelViewTransformer& transformer, platform::Point* result) const;
    void setUp(platform::Point position, const std::shared_ptr<DLGraphic>& graphic);

private:
    std::weak_ptr<DLGraphic> m_graphic;
    platform::Point m_position;
};

using DLGizmoPtr = std::shared_ptr<DLGizmo>;

class DLAnchorPositionGizmo : public DLGizmo {
    DL_OBJECT(DLAnchorPositionGizmo, DLGizmo)

public:
    static std::shared_ptr<DLAnchorPositionGizmo> gizmoAtPosition(platform::Point position,
                                                                  const std::shared_ptr<DLGraphic>& graphic);
    double hitRadius() const override { return 10; }
};

class DLRotationGizmo : public DLGizmo {
    DL_OBJECT(DLRotationGizmo, DLGizmo)

public:
    static std::shared_ptr<DLRotationGizmo> gizmoAtPosition(platform::Point position,
                                                            const std::shared_ptr<DLGraphic>& graphic);
    static double rotationRadius() { return 15; }
    static double rotationRadiusClickTolerance() { return 3; }
    double hitRadius() const override { return rotationRadius() + rotationRadiusClickTolerance(); }
};

// Sits on a side or corner of the frame: each offset is -1, 0 or 1 per axis.
class DLResizeGizmo : public DLGizmo {
    DL_OBJECT(DLResizeGizmo, DLGizmo)

public:
    static std::shared_ptr<DLResizeGizmo> gizmoAtPosition(platform::Point position, qint64 xOffset, qint64 yOffset,
                                                          const std::shared_ptr<DLGraphic>& graphic);
    qint64 xOffset() const { return m_xOffset; }
    qint64 yOffset() const { return m_yOffset; }

private:
    qint64 m_xOffset = 0;
    qint64 m_yOffset = 0;
};

// The centre handle of a gradient's start or end.
class DLGradientEndpointGizmo : public DLGizmo {
    DL_OBJECT(DLGradientEndpointGizmo, DLGizmo)

public:
    static std::shared_ptr<DLGradientEndpointGizmo> gizmoAtPosition(platform::Point position, bool start,
                                                                    const std::shared_ptr<DLGraphic>& graphic);
    bool isStart() const { return m_isStart; }

private:
    bool m_isStart = false;
};

// The radius circle of a radial gradient's start or end: hit on the circle's
// outline (in view space) stroked 10 view points wide.
class DLGradientEndpointRadiusGizmo : public DLGizmo {
    DL_OBJECT(DLGradientEndpointRadiusGizmo, DLGizmo)

public:
    static std::shared_ptr<DLGradientEndpointRadiusGizmo>
    gizmoAtPosition(platform::Point position, double radius, bool start, const std::shared_ptr<DLGraphic>& graphic);
    double radius() const { return m_radius; }
    bool isStart() const { return m_isStart; }
    bool containsPoint(platform::Point viewPoint, const DLModelViewTransformer& transformer) const override;

private:
    double m_radius = 0;
    bool m_isStart = false;
};

// One control point of a Bézier path: the point itself (type 0), its
// entering (1) or exiting (2) handle; the position is the point's or the
// handle's absolute position in the Bézier's shape space.
class DLBezierControlPointGizmo : public DLGizmo {
    DL_OBJECT(DLBezierControlPointGizmo, DLGizmo)

public:
    static std::shared_ptr<DLBezierControlPointGizmo> gizmoAtPosition(platform::Point position, qint64 index,
                                                                      qint64 contourIndex, qint64 type,
                                                                      const std::shared_ptr<DLGraphic>& graphic);
    qint64 index() const { return m_index; }
    qint64 contourIndex() const { return m_contourIndex; }
    qint64 type() const { return m_type; }
    bool representsSameControlPointAsGizmo(const DLBezierControlPointGizmo& other) const;

    static double radius() { return 5; }
    // The pen, hovered and dragged alike.
    platform::Cursor hoverCursorForPoint(platform::Point viewPoint,
                                         const DLModelViewTransformer& transformer) const override;
    platform::Cursor dragCursorForPoint(platform::Point viewPoint,
                                        const DLModelViewTransformer& transformer) const override;
    // The larger of the point magnets' snap tolerance (10·√2 view points) and
    // the view length of half a model unit.
    static double radiusWithTransformer(const DLModelViewTransformer& transformer);

private:
    qint64 m_index = 0;
    qint64 m_contourIndex = 0;
    qint64 m_type = 0;
};
