#pragma once
// Conversion between canvas space ("model space", y up) and a view showing it
// at some zoom and scroll position. The canvas view, the desk view and the
// preview implement it; hit tests and interface drawing of graphics take one,
// so distances given in view points are measured at the current zoom.

#include "foundation/DLGeometry.h"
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
    // The inverse of viewRectForModelRect; by default through the two corners.
    virtual platform::Rect modelRectForViewRect(const platform::Rect& rect) const
    {
        const platform::Point a = modelPointForViewPoint(rect.origin);
        const platform::Point b =
            modelPointForViewPoint({rect.origin.x + rect.size.width, rect.origin.y + rect.size.height});
        return platform::Rect(a, platform::Size{b.x - a.x, b.y - a.y}).standardized();
    }
    // Both ends of the line in view space.
    virtual DLLine viewLineForModelLine(const DLLine& line) const
    {
        return DLLine{viewPointForModelPoint(line.start), viewPointForModelPoint(line.end)};
    }
    virtual DLLine modelLineForViewLine(const DLLine& line) const
    {
        return DLLine{modelPointForViewPoint(line.start), modelPointForViewPoint(line.end)};
    }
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
