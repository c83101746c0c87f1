#pragma once
// Conversion between canvas space ("model space", y up) and a view showing it
// at some zoom and scroll position. The canvas view, the desk view and the
// preview implement it; hit tests and interface drawing of graphics take one,
// so distances given in view points are measured at the current zoom.

#include "platform/BezierPath.h"
#include "platform/Geometry.h"

#include <memory>

class DLGraphic;

class DLModelViewTransformer {
public:
    virtual ~DLModelViewTransformer() = default;

    virtual platform::Point viewPointForModelPoint(platform::Point point) const = 0;
    virtual platform::Point modelPointForViewPoint(platform::Point point) const = 0;
    virtual platform::Rect viewRectForModelRect(const platform::Rect& rect) const = 0;
    virtual platform::BezierPath viewBezierPathForModelBezierPath(const platform::BezierPath& path) const = 0;
    virtual platform::BezierPath modelBezierPathForViewBezierPath(const platform::BezierPath& path) const = 0;
    virtual double viewLengthForModelLength(double length) const = 0;
    virtual double modelLengthForViewLength(double length) const = 0;

    // The mouse position in view space, as last seen by the view.
    virtual platform::Point viewPointForMouse() const = 0;
    // The visible rect in view coordinates.
    virtual platform::Rect viewBounds() const = 0;
    virtual platform::Rect visibleViewRect() const = 0;

    // The graphic under the mouse, or null.
    virtual std::shared_ptr<DLGraphic> hoveredGraphic() const = 0;
    // A drag that modifies graphics, respectively a creation by a tool, is running.
    virtual bool isModifyingGraphics() const = 0;
    virtual bool isCreatingGraphics() const = 0;
};
