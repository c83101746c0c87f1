// What generated code needs to know of a graphic's place and resizing: the
// outline in the outermost untransformed space, the rectangle code places a
// graphic at, the frame or group that governs its resizing, its springs in
// the code's orientation, and whether its position or size changes at run
// time. Every code generator (the code targets, the bytecode compiler and
// the rule engine's conversion) asks these, so each answer has one home.

#include "model/document/DLCanvas.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLPathGraphic.h"

#include <algorithm>

std::optional<platform::BezierPath> DLGraphic::drawingPathInOutermostUntransformedGraphicSpace() const
{
    std::optional<platform::BezierPath> path = drawingPathInShape();
    if (!path)
        return std::nullopt;
    const auto* rectangular = dynamic_cast<const DLRectangularGraphic*>(this);
    if (!rectangular || rectangular->needsTransformation())
        return path;
    const auto canvas = this->canvas();
    const DLGroup* root = canvas ? canvas->rootGroup().get() : nullptr;
    const DLRectangularGraphic* current = rectangular;
    std::shared_ptr<DLGroup> group;
    while (current && current != root) {
        path->transformUsingAffineTransform(current->groupFromShapeTransform());
        group = current->group();
        if (!group || group->needsTransformation())
            break;
        current = group.get();
    }
    return path;
}

std::shared_ptr<DLGraphic> DLGraphic::autoresizingGraphic() const
{
    // Walked as a loop: a group that adds nothing hands the question to its
    // own governor, with itself in the graphic's place.
    const DLGraphic* governed = this;
    std::shared_ptr<DLGraphic> frame = autoresizingFrameIgnoringAutoresizingInProgress();
    while (true) {
        const auto* group = dynamic_cast<const DLGroup*>(frame.get());
        if (!group)
            return frame;
        if (group->isRootGroup() || group->frameCompatibility() == 0)
            return nullptr;
        if (group->needsTransformation())
            return frame;
        const bool pinnedLeft = !group->flexibleMinX() && group->flexibleMaxX();
        const bool pinnedTop = group->flexibleMinY() && !group->flexibleMaxY();
        if (!pinnedLeft && !pinnedTop)
            return frame;
        if (governed->frameCompatibility() == 2 && (group->flexibleWidth() || group->flexibleHeight()))
            return frame;
        std::shared_ptr<DLGraphic> outer = group->autoresizingFrameIgnoringAutoresizingInProgress();
        if (!dynamic_cast<const DLGroup*>(outer.get()))
            return frame;
        governed = group;
        frame = std::move(outer);
    }
}

platform::Rect DLRectangularGraphic::rectangleForGeneratedCode() const
{
    if (needsTransformation())
        return platform::Rect(displayX(), displayY(), displayWidth(), displayHeight());
    return platform::Rect(displayAnchorX(), displayAnchorY(), displayWidth(), displayHeight());
}

DLRectangularGraphic::AxisSprings DLRectangularGraphic::autoresizingSprings() const
{
    AxisSprings springs;
    springs.x = {flexibleMinX(), flexibleWidth(), flexibleMaxX()};
    if (isOnFlippedCanvas())
        springs.y = {flexibleMaxY(), flexibleHeight(), flexibleMinY()};
    else
        springs.y = {flexibleMinY(), flexibleHeight(), flexibleMaxY()};
    return springs;
}

bool DLGroup::affectsResizing() const
{
    const DLGroup* group = this;
    while (true) {
        if (group->isRootGroup() || group->frameCompatibility() == 0)
            return false;
        const std::shared_ptr<DLGraphic> frame = group->autoresizingFrameIgnoringAutoresizingInProgress();
        if (!frame)
            return false;
        const auto* outer = dynamic_cast<const DLGroup*>(frame.get());
        if (!outer)
            return true;
        group = outer;
    }
}

bool DLPathGraphic::hasDynamicPosition() const
{
    return autoresizingGraphic() != nullptr || hasVariableValueForProperty(QStringLiteral("displayAnchorX"))
           || hasVariableValueForProperty(QStringLiteral("displayAnchorY"))
           || hasVariableValueForProperty(QStringLiteral("displayX"))
           || hasVariableValueForProperty(QStringLiteral("displayY"));
}

bool DLPathGraphic::isAutoresized() const
{
    if (frameCompatibility() != 2)
        return false;
    const std::shared_ptr<DLGraphic> governor = autoresizingGraphic();
    if (!governor)
        return false;
    return dynamic_cast<const DLGroup*>(governor.get()) != nullptr || flexibleWidth() || flexibleHeight();
}

bool DLPathGraphic::hasDynamicSize() const
{
    return isAutoresized() || hasVariableValueForProperty(QStringLiteral("displayWidth"))
           || hasVariableValueForProperty(QStringLiteral("displayHeight"));
}
