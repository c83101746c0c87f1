/*
 * Stands in for a canvas view at scale 1 with no offset: every conversion returns its argument, so
 * a benchmark measures the code that calls it and hardly the conversion. The other queries report
 * nothing hovered and no creation, selection or editing; the drag flag is the only state.
 */
#pragma once
// The identity between canvas and view for the benchmarks: a 2000-point
// square view, everything visible.

#include "model/editing/DLCanvasTransformer.h"

class IdentityTransformer : public DLCanvasTransformer {
public:
    platform::Point viewPointForModelPoint(platform::Point p) const override { return p; }
    platform::Point modelPointForViewPoint(platform::Point p) const override { return p; }
    platform::Rect viewRectForModelRect(const platform::Rect& r) const override { return r; }
    platform::BezierPath viewBezierPathForModelBezierPath(const platform::BezierPath& p) const override { return p; }
    platform::BezierPath modelBezierPathForViewBezierPath(const platform::BezierPath& p) const override { return p; }
    double viewLengthForModelLength(double length) const override { return length; }
    double modelLengthForViewLength(double length) const override { return length; }
    platform::Point viewPointForMouse() const override { return {}; }
    platform::Rect viewBounds() const override { return platform::Rect(0, 0, 2000, 2000); }
    // Follows viewBounds, so changing the size there keeps the whole view visible.
    platform::Rect visibleViewRect() const override { return viewBounds(); }
    std::shared_ptr<DLGraphic> hoveredGraphic() const override { return nullptr; }
    // Reads the public flag on every call, so a benchmark can switch the drag state on the same
    // object between steps.
    bool isModifyingGraphics() const override { return modifying; }
    bool isCreatingGraphics() const override { return false; }
    bool isSelectingGraphics() const override { return false; }
    bool isEditingGraphicsOrCreatingBezier() const override { return false; }
    std::shared_ptr<DLStaticMagnet> hoveredMagnet() const override { return nullptr; }
    // A drag is running (the canvas view's state during a drag step).
    bool modifying = false;
};
