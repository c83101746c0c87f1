// How a group answers the canvas view for its children and for itself: what
// lies under the mouse, click-through to what lies below, what a rubber band
// touches, which handle is grabbed, and the outline and editing interface it
// draws. Nothing is stored: every answer comes from the current children,
// the canvas's selection and its active group. Hit tests walk the direct
// children only; nested groups answer through their own containsPoint.

#include "model/graphics/DLGroup.h"

#include "model/document/DLCanvas.h"
#include "foundation/BezierPathAdditions.h"
#include "foundation/DLGeometry.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLFrame.h"
#include "platform/Context.h"
#include "model/editing/DLGizmo.h"
#include "model/editing/DLMagnet.h"
#include "model/editing/DLModelViewTransformer.h"
#include "artwork/DLStyle.h"

#include <limits>

using platform::Point;
using platform::Rect;

namespace {

// A child's outline in canvas space, or none.
std::optional<platform::BezierPath> canvasOutline(const DLGraphic& graphic)
{
    auto rectangular = dynamic_cast<const DLRectangularGraphic*>(&graphic);
    if (!rectangular)
        return std::nullopt;
    auto outline = graphic.drawingPathInShape();
    if (outline)
        outline->transformUsingAffineTransform(rectangular->canvasFromShapeTransform());
    return outline;
}

std::optional<platform::BezierPath> viewOutline(const DLGraphic& graphic, const DLModelViewTransformer& transformer)
{
    auto outline = canvasOutline(graphic);
    if (!outline)
        return std::nullopt;
    return transformer.viewBezierPathForModelBezierPath(*outline);
}

bool isActiveGroup(const DLGroup& group)
{
    auto canvas = group.canvas();
    return canvas && canvas->activeGroup().get() == &group;
}

} // namespace

std::shared_ptr<DLGraphic> DLGroup::graphicAtPoint(const Point& point, bool favorSelection,
                                                   const DLModelViewTransformer& transformer,
                                                   bool selectedHandlesMissed)
{
    // A child is transitively visible exactly when it is visible itself and
    // this group is: asked once here instead of walking up per child.
    const bool shown = isTransitivelyVisible();
    // A graphic's containsPoint is its handles (while selected) or its
    // boundary; a group's adds its children. Where the caller already knows
    // that no visible selected child has a handle at the point, a selected
    // shape is asked for its boundary alone.
    const auto contains = [&](const DLGraphicPtr& child) {
        if (selectedHandlesMissed && !dynamic_cast<const DLGroup*>(child.get()) && child->isSelected())
            return child->boundaryContainsPoint(point, transformer);
        return child->containsPoint(point, transformer);
    };
    // 1. Selected children: frames first, then shapes from front to back.
    // Without favour a child must be grabbed by a handle: none to be found
    // when the caller found none.
    if (shown && (favorSelection || !selectedHandlesMissed)) {
        const auto selectedHit = [&](const DLGraphicPtr& child) {
            return child->isVisible() && child->isSelected() && contains(child) &&
                   (favorSelection || child->gizmoAtPoint(point, transformer));
        };
        for (auto it = m_frames.rbegin(); it != m_frames.rend(); ++it)
            if (selectedHit(*it))
                return *it;
        for (auto it = m_shapesAndGroups.rbegin(); it != m_shapesAndGroups.rend(); ++it)
            if (selectedHit(*it))
                return *it;
    }
    // 2. Frame outlines, grabbed within 5 view points.
    for (const auto& frame : m_frames) {
        auto outline = viewOutline(*frame, transformer);
        if (!outline)
            continue;
        outline->setLineWidth(10);
        if (foundation::bezierPathOfStroke(*outline).containsPoint(point, platform::WindingRule::NonZero))
            return frame;
    }
    // 3. Content from front to back.
    if (shown)
        for (auto it = m_shapesAndGroups.rbegin(); it != m_shapesAndGroups.rend(); ++it)
            if ((*it)->isVisible() && contains(*it))
                return *it;
    // 4. The group's own anchor.
    if (isAnchorPositionGizmo(gizmoAtPoint(point, transformer).get()))
        return selfGraphic();
    // 5. Selected frames by a handle.
    for (const auto& frame : m_frames)
        if (frame->isSelected() && frame->gizmoAtPoint(point, transformer))
            return frame;
    // 6. The smallest frame containing the point; the earlier one on a tie.
    DLGraphicPtr smallest;
    double smallestArea = std::numeric_limits<double>::infinity();
    for (const auto& frame : m_frames) {
        if (!frame->containsPoint(point, transformer))
            continue;
        const Rect r = frame->rectInShapeSpace();
        const double area = r.size.width * r.size.height;
        if (!smallest || area < smallestArea) {
            smallest = frame;
            smallestArea = area;
        }
    }
    return smallest;
}

std::shared_ptr<DLGraphic> DLGroup::nextGraphicAtPoint(const Point& point, const DLModelViewTransformer& transformer)
{
    auto canvas = this->canvas();
    if (!canvas || canvas->selection().count() != 1)
        return graphicAtPoint(point, false, transformer);
    const auto selected = canvas->selection().anyObject();
    const std::vector<DLGraphicPtr> list = visibleShapesAndGroupsAndFrames();
    // The list walked twice from the end: after the selected graphic, the
    // walk wraps around, and ends at the selected graphic itself.
    bool passed = false;
    for (int round = 0; round < 2; ++round)
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            if (!passed) {
                passed = *it == selected;
                continue;
            }
            if ((*it)->containsPoint(point, transformer))
                return *it;
        }
    return nullptr;
}

bool DLGroup::containsPoint(const Point& point, const DLModelViewTransformer& transformer)
{
    if (isSelected() && gizmoAtPoint(point, transformer))
        return true;
    if (m_clip && !isActiveGroup(*this) && !m_clip->containsPoint(point, transformer))
        return false;
    for (const auto& child : shapesAndGroupsAndFrames())
        if (child->containsPoint(point, transformer))
            return true;
    return false;
}

std::shared_ptr<DLGizmo> DLGroup::gizmoAtPoint(const Point& point, const DLModelViewTransformer& transformer)
{
    auto canvas = this->canvas();
    if (!canvas)
        return nullptr;
    const auto& selection = canvas->selection();
    if (selection.count() == 1 && !isActiveGroup(*this)) {
        auto handle = DLRectangularGraphic::gizmoAtPoint(point, transformer);
        if (handle && !(isEmpty() && isResizeGizmo(handle.get())))
            return handle;
    }
    const auto selected = selection.anyObject();
    if (selected && selected->group().get() == this && !isRootGroup()) {
        auto anchorGizmo = DLAnchorPositionGizmo::gizmoAtPosition({0, 0}, selfGraphic());
        if (anchorGizmo->containsPoint(point, transformer))
            return anchorGizmo;
    }
    return nullptr;
}

bool DLGroup::intersectsWithBezierPath(const platform::BezierPath& path, const DLModelViewTransformer& transformer)
{
    if (m_clip)
        return m_clip->intersectsWithBezierPath(path, transformer);
    for (const auto& child : visibleShapesAndGroupsAndFrames())
        if (child->intersectsWithBezierPath(path, transformer))
            return true;
    return false;
}

std::vector<DLGraphicPtr> DLGroup::graphicsIntersectingWithBezierPath(const platform::BezierPath& path,
                                                                      const DLModelViewTransformer& transformer)
{
    std::vector<DLGraphicPtr> touched;
    for (const auto& child : visibleShapesAndGroupsAndFrames())
        if (child->intersectsWithBezierPath(path, transformer))
            touched.push_back(child);
    return touched;
}

bool DLGroup::includeAnchorPositionInHitTesting() const
{
    auto canvas = this->canvas();
    if (!canvas || isRootGroup())
        return false;
    const auto selected = canvas->selection().anyObject();
    if (!selected)
        return false;
    auto parent = selected->group();
    if (!parent || parent->firstTransformedGraphicInHierarchy().get() != this)
        return false;
    auto bezier = std::dynamic_pointer_cast<DLBezier>(selected);
    return !(bezier && bezier->isBeingEdited());
}

void DLGroup::calculateBoundaries()
{
    setBoundaryInCanvasSpace(platform::BezierPath());
}

// ---- drawing ---------------------------------------------------------------------------

void DLGroup::drawOutlineWithTransformer(const DLModelViewTransformer& transformer)
{
    platform::Context* context = platform::Context::current();
    if (m_clip && context && !isActiveGroup(*this)) {
        if (auto clipPath = viewOutline(*m_clip, transformer)) {
            context->saveGState();
            context->clipToPath(*clipPath);
            for (const auto& child : shapesAndGroupsAndFrames())
                if (child != m_clip)
                    child->drawOutlineWithTransformer(transformer);
            context->restoreGState();
            m_clip->drawOutlineWithTransformer(transformer);
            return;
        }
    }
    for (const auto& child : shapesAndGroupsAndFrames())
        child->drawOutlineWithTransformer(transformer);
}

void DLGroup::drawInterfaceWithTransformer(const DLModelViewTransformer& transformer)
{
    DLRectangularGraphic::drawInterfaceWithTransformer(transformer);
    drawContentInterfaceWithTransformer(transformer);
}

void DLGroup::drawContentInterfaceWithTransformer(const DLModelViewTransformer& transformer)
{
    platform::Context* context = platform::Context::current();
    if (context && isActiveGroup(*this) && !isRootGroup()) {
        auto thinOutline = [&](platform::BezierPath path) {
            foundation::sharpen(path);
            context->setStrokeColor(DLStyle::selectedGraphicOutlineColor());
            context->setLineWidth(0.3);
            context->strokePath(path);
        };
        context->saveGState();
        if (m_clip) {
            auto clipPath = viewOutline(*m_clip, transformer);
            if (clipPath && !m_clip->isMemberOf(DLFrame::staticClassInfo().name())) {
                // Alternating black and white dashes of 4 view points.
                platform::BezierPath dashed = *clipPath;
                foundation::sharpen(dashed);
                context->setLineWidth(1);
                context->setLineDash(0, {4, 4});
                context->setStrokeColor(platform::Color::blackColor());
                context->strokePath(dashed);
                context->setLineDash(4, {4, 4});
                context->setStrokeColor(platform::Color::whiteColor());
                context->strokePath(dashed);
                context->setLineDash(0, {});
            }
            if (clipPath) {
                // What the clip hides, as thin outlines outside it.
                context->saveGState();
                platform::BezierPath outside =
                    platform::BezierPath::bezierPathWithRect(transformer.viewBounds()).bezierPathByReversingPath();
                outside.appendBezierPath(*clipPath);
                outside.setWindingRule(platform::WindingRule::EvenOdd);
                context->clipToPath(outside);
                for (const auto& child : m_shapesAndGroups)
                    if (child->isVisible() && !child->isSelected() && child != m_clip)
                        if (auto outline = viewOutline(*child, transformer))
                            thinOutline(*outline);
                context->restoreGState();
            }
        } else {
            thinOutline(transformer.viewBezierPathForModelBezierPath(
                platform::BezierPath::bezierPathWithRect(rectInShapeSpace()).transformedBy(canvasFromShapeTransform())));
        }
        context->restoreGState();
    }
    if (includeAnchorPositionInHitTesting())
        drawAnchorForRotation(false, transformer);
    for (const auto& child : m_shapesAndGroups)
        child->drawInterfaceWithTransformer(transformer);
    for (const auto& frame : m_frames)
        frame->drawInterfaceWithTransformer(transformer);
}

void DLGroup::drawResizeInterfaceWithTransformer(const DLModelViewTransformer& transformer)
{
    if (!isEmpty())
        DLRectangularGraphic::drawResizeInterfaceWithTransformer(transformer);
}

std::vector<DLStaticMagnetPtr> DLGroup::staticMagnetsForAnchorPositionWithContext(
    const platform::ValueDictionary& context)
{
    std::vector<DLStaticMagnetPtr> magnets = DLRectangularGraphic::staticMagnetsForAnchorPositionWithContext(context);
    for (const auto& graphic : allNonHiddenGraphicsRecursive()) {
        auto rectangular = std::dynamic_pointer_cast<DLRectangularGraphic>(graphic);
        if (!rectangular)
            continue;
        const Rect r = rectangular->rectInShapeSpace();
        magnets.push_back(DLStaticMagnetPoint::staticMagnetPointWithPosition(
            rectangular->canvasFromShapeTransform().transformPoint({r.midX(), r.midY()}), nullptr,
            platform::Value()));
    }
    return magnets;
}
