#pragma once
// Drag handles: short-lived values made for each hit test. A graphic's
// handle knows its graphic and its position in that graphic's shape space;
// it is hit when a view point lies closer than its radius (in view points) to
// the position mapped shape → canvas → view. A canvas's handles (title
// strip, resize handles, cap lines, user guides, variables) keep their
// canvas and work in its space. Every zone is in view space, so a handle is
// as large on screen at every zoom; hover and drag cursors are asked with
// the mouse point.

#include "platform/BezierPath.h"
#include "platform/ClassRegistry.h"
#include "platform/Geometry.h"
#include "platform/Object.h"
#include "platform/Services.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform {
class TextLayout;
}

class DLCanvas;
class DLGraphic;
class DLModelViewTransformer;
class DLStaticMagnetLineCustom;
class DLVariable;

class DLGizmo : public platform::Object {
    DL_OBJECT(DLGizmo, platform::Object)

public:
    DLGizmo() = default;

    // Non-owning: the graphic owns its dragged handle, the canvas its hovered one.
    std::shared_ptr<DLGraphic> graphic() const { return m_graphic.lock(); }
    void setGraphic(const std::shared_ptr<DLGraphic>& graphic) { m_graphic = graphic; }
    virtual platform::Point position() const { return m_position; }
    void setPosition(platform::Point position) { m_position = position; }
    // The graphic's canvas; the canvas handles keep their own.
    virtual std::shared_ptr<DLCanvas> canvas() const;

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

    // Square handles gathered and drawn a few composites at a time (one fill
    // and the two strokes per colour) instead of three each, with the same
    // pixels as drawSquareGizmoAtPoint called for each in turn: a handle
    // whose pixels could touch a gathered one draws what was gathered
    // first, so the later handle still covers the earlier. Draws what is
    // left when destroyed; nothing else may draw into the context meanwhile.
    class SquareBatch {
    public:
        SquareBatch() = default;
        ~SquareBatch() { flush(); }
        SquareBatch(const SquareBatch&) = delete;
        SquareBatch& operator=(const SquareBatch&) = delete;
        void add(platform::Point viewPoint, bool hovered);
        void flush();

    private:
        platform::BezierPath m_squares[2];  // plain, hovered
        std::vector<platform::Rect> m_reach;  // every gathered handle's pixels, with antialiasing
        // The stroked edges and the insides of the gathered squares, in view
        // space, while each lies on whole device pixels: their pixels are
        // then set as two fills of boxes instead of a fill and two strokes.
        platform::BezierPath m_edges[2];
        platform::BezierPath m_insides[2];
        bool m_onWholePixels = true;
    };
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

// The double-arrow cursor of a resize handle at `xOffset`, `yOffset` of a
// rectangle of `size` around `centre`: it points from the centre toward the
// mirror image of the handle (across either centre line) whose view point
// `toView` puts nearest to `viewPoint`, turned by `rotation` degrees.
platform::Cursor DLGizmoResizeCursorToward(platform::Point centre, platform::Size size, qint64 xOffset,
                                           qint64 yOffset, const std::function<platform::Point(platform::Point)>& toView,
                                           platform::Point viewPoint, double rotation);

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
    // The rotate arrow turned toward the mouse, hovered and dragged alike.
    platform::Cursor hoverCursorForPoint(platform::Point viewPoint,
                                         const DLModelViewTransformer& transformer) const override;
    platform::Cursor dragCursorForPoint(platform::Point viewPoint,
                                        const DLModelViewTransformer& transformer) const override;
};

// Sits on a side or corner of the frame: each offset is -1, 0 or 1 per axis.
class DLResizeGizmo : public DLGizmo {
    DL_OBJECT(DLResizeGizmo, DLGizmo)

public:
    static std::shared_ptr<DLResizeGizmo> gizmoAtPosition(platform::Point position, qint64 xOffset, qint64 yOffset,
                                                          const std::shared_ptr<DLGraphic>& graphic);
    qint64 xOffset() const { return m_xOffset; }
    qint64 yOffset() const { return m_yOffset; }
    static double radius() { return 5; }
    // The double arrow from the graphic's centre toward whichever mirror
    // image of the handle lies nearest the mouse, in shape space, turned by
    // the graphic's rotation: a corner always shows a diagonal.
    platform::Cursor hoverCursorForPoint(platform::Point viewPoint,
                                         const DLModelViewTransformer& transformer) const override;
    platform::Cursor dragCursorForPoint(platform::Point viewPoint,
                                        const DLModelViewTransformer& transformer) const override;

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
    static double radiusClickTolerance() { return 10; }
    bool containsPoint(platform::Point viewPoint, const DLModelViewTransformer& transformer) const override;
    // The double arrow along the line from the centre to the mouse.
    platform::Cursor hoverCursorForPoint(platform::Point viewPoint,
                                         const DLModelViewTransformer& transformer) const override;
    platform::Cursor dragCursorForPoint(platform::Point viewPoint,
                                        const DLModelViewTransformer& transformer) const override;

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

// ---- handles of a canvas (no graphic): model space is the canvas's own

// The strip 14 view points high along the canvas's top edge.
class DLMoveCanvasGizmo : public DLGizmo {
    DL_OBJECT(DLMoveCanvasGizmo, DLGizmo)

public:
    static std::shared_ptr<DLMoveCanvasGizmo> gizmoWithCanvas(const std::shared_ptr<DLCanvas>& canvas);
    std::shared_ptr<DLCanvas> canvas() const override { return m_canvas.lock(); }
    void setCanvas(const std::shared_ptr<DLCanvas>& canvas) { m_canvas = canvas; }
    static double radius() { return 5; }
    bool containsPoint(platform::Point viewPoint, const DLModelViewTransformer& transformer) const override;

private:
    std::weak_ptr<DLCanvas> m_canvas;
};

// A corner or side midpoint of the canvas rectangle: corners are 10 × 10
// view squares, sides strips 10 view points thick along the whole side.
class DLResizeCanvasGizmo : public DLGizmo {
    DL_OBJECT(DLResizeCanvasGizmo, DLGizmo)

public:
    static std::shared_ptr<DLResizeCanvasGizmo> gizmoAtPosition(platform::Point position, qint64 xOffset,
                                                                qint64 yOffset, const std::shared_ptr<DLCanvas>& canvas);
    std::shared_ptr<DLCanvas> canvas() const override { return m_canvas.lock(); }
    qint64 xOffset() const { return m_xOffset; }
    qint64 yOffset() const { return m_yOffset; }
    static double radius() { return 5; }
    bool containsPoint(platform::Point viewPoint, const DLModelViewTransformer& transformer) const override;
    platform::Cursor hoverCursorForPoint(platform::Point viewPoint,
                                         const DLModelViewTransformer& transformer) const override;
    platform::Cursor dragCursorForPoint(platform::Point viewPoint,
                                        const DLModelViewTransformer& transformer) const override;

private:
    std::weak_ptr<DLCanvas> m_canvas;
    qint64 m_xOffset = 0;
    qint64 m_yOffset = 0;
};

// One nine-slice cap line, grabbed only where it sticks out of the canvas
// (a vertical line 25 view points below and 20 above, a horizontal one 20
// to either side).
class DLMoveCapInsetGizmo : public DLGizmo {
    DL_OBJECT(DLMoveCapInsetGizmo, DLGizmo)

public:
    static std::shared_ptr<DLMoveCapInsetGizmo> gizmoWithCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                                                bool isVertical, double distanceFromOrigin);
    std::shared_ptr<DLCanvas> canvas() const override { return m_canvas.lock(); }
    void setCanvas(const std::shared_ptr<DLCanvas>& canvas) { m_canvas = canvas; }
    bool isVertical() const { return m_isVertical; }
    void setIsVertical(bool value) { m_isVertical = value; }
    // The cap's position measured from the canvas origin; the canvas view
    // updates it while dragging.
    double positionFromOrigin() const { return m_positionFromOrigin; }
    void setPositionFromOrigin(double value) { m_positionFromOrigin = value; }
    bool containsPoint(platform::Point viewPoint, const DLModelViewTransformer& transformer) const override;
    platform::Cursor hoverCursorForPoint(platform::Point viewPoint,
                                         const DLModelViewTransformer& transformer) const override;
    platform::Cursor dragCursorForPoint(platform::Point viewPoint,
                                        const DLModelViewTransformer& transformer) const override;

private:
    std::weak_ptr<DLCanvas> m_canvas;
    bool m_isVertical = false;
    double m_positionFromOrigin = 0;
};

// A user guide: a band of ±5 view points around its infinite line.
class DLMoveCustomLineMagnetGizmo : public DLGizmo {
    DL_OBJECT(DLMoveCustomLineMagnetGizmo, DLGizmo)

public:
    static std::shared_ptr<DLMoveCustomLineMagnetGizmo>
    gizmoWithMagnet(const std::shared_ptr<DLStaticMagnetLineCustom>& magnet, const std::shared_ptr<DLCanvas>& canvas);
    std::shared_ptr<DLCanvas> canvas() const override { return m_canvas.lock(); }
    std::shared_ptr<DLStaticMagnetLineCustom> magnet() const { return m_magnet.lock(); }
    // A drag replaces the guide by a moved one at each step.
    void setMagnet(const std::shared_ptr<DLStaticMagnetLineCustom>& magnet) { m_magnet = magnet; }
    bool containsPoint(platform::Point viewPoint, const DLModelViewTransformer& transformer) const override;
    // The up-down arrow along the guide.
    platform::Cursor hoverCursorForPoint(platform::Point viewPoint,
                                         const DLModelViewTransformer& transformer) const override;
    // The disappearing item once the guide no longer crosses its canvas
    // (letting go removes it), else the hover cursor.
    platform::Cursor dragCursorForPoint(platform::Point viewPoint,
                                        const DLModelViewTransformer& transformer) const override;

private:
    std::weak_ptr<DLCanvas> m_canvas;
    std::weak_ptr<DLStaticMagnetLineCustom> m_magnet;
};

// A point variable's handle: a disc of radius 5 around its point or the name
// label drawn above it.
class DLMovePointVariableGizmo : public DLGizmo {
    DL_OBJECT(DLMovePointVariableGizmo, DLGizmo)

public:
    // Makes a handle of the class T (this class or one derived from it).
    template <class T = DLMovePointVariableGizmo>
    static std::shared_ptr<T> gizmoWithVariable(const std::shared_ptr<DLVariable>& variable,
                                                const std::shared_ptr<DLCanvas>& canvas)
    {
        auto gizmo = std::make_shared<T>();
        gizmo->setUpVariable(variable, canvas);
        return gizmo;
    }
    std::shared_ptr<DLCanvas> canvas() const override { return m_canvas.lock(); }
    std::shared_ptr<DLVariable> variable() const { return m_variable.lock(); }
    // The variable's point in canvas space (y negated on a flipped canvas);
    // the stored position is not used.
    platform::Point position() const override;
    bool containsPoint(platform::Point viewPoint, const DLModelViewTransformer& transformer) const override;
    // The size of the variable's name drawn with the label attributes.
    platform::Size labelSize() const;
    // A variable's name laid out with the label attributes: the small label
    // font in the connection colour, left-aligned (the overlay draws it).
    static platform::TextLayout labelLayoutForName(const QString& name);

protected:
    void setUpVariable(const std::shared_ptr<DLVariable>& variable, const std::shared_ptr<DLCanvas>& canvas);
    // The label area above the view point `anchor`.
    bool labelContainsPoint(platform::Point viewPoint, platform::Point anchor) const;

private:
    std::weak_ptr<DLCanvas> m_canvas;
    std::weak_ptr<DLVariable> m_variable;
};

// A rectangle variable: grabbed by its name label only, never its body.
class DLMoveRectVariableGizmo : public DLMovePointVariableGizmo {
    DL_OBJECT(DLMoveRectVariableGizmo, DLMovePointVariableGizmo)

public:
    // The rectangle in canvas space (y mirrored on a flipped canvas).
    platform::Rect originAwareRect() const;
    bool containsPoint(platform::Point viewPoint, const DLModelViewTransformer& transformer) const override;
};

// A corner or side of a rectangle variable, zoned like the canvas's own.
class DLResizeRectVariableGizmo : public DLMoveRectVariableGizmo {
    DL_OBJECT(DLResizeRectVariableGizmo, DLMoveRectVariableGizmo)

public:
    static std::shared_ptr<DLResizeRectVariableGizmo> gizmoWithVariable(const std::shared_ptr<DLVariable>& variable,
                                                                        qint64 xOffset, qint64 yOffset,
                                                                        const std::shared_ptr<DLCanvas>& canvas);
    qint64 xOffset() const { return m_xOffset; }
    qint64 yOffset() const { return m_yOffset; }
    void setXOffset(qint64 value) { m_xOffset = value; }
    void setYOffset(qint64 value) { m_yOffset = value; }
    bool containsPoint(platform::Point viewPoint, const DLModelViewTransformer& transformer) const override;
    platform::Cursor hoverCursorForPoint(platform::Point viewPoint,
                                         const DLModelViewTransformer& transformer) const override;
    // The base closed hand.
    platform::Cursor dragCursorForPoint(platform::Point viewPoint,
                                        const DLModelViewTransformer& transformer) const override
    {
        return DLGizmo::dragCursorForPoint(viewPoint, transformer);
    }

private:
    qint64 m_xOffset = 0;
    qint64 m_yOffset = 0;
};
