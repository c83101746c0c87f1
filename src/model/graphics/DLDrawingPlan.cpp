/*
 * Reads a graphic's stored values and bindings and answers with small plan structs that a writer
 * of drawing code then walks. A bound property counts as one that may differ at drawing time, so
 * its step stays in the plan even when the present number would make it needless. The functions
 * keep nothing between calls, so a plan describes the graphic as it was when asked. Only the plan
 * of a group's children carries state from one step to the next, and it calls back to the writer
 * to learn which children are selected and which may share a block.
 */
#include "model/graphics/DLDrawingPlan.h"

#include "expressions/KXValueType.h"
#include "foundation/DLGeometry.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLDisplayKeys.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/graphics/DLPolygon.h"
#include "model/graphics/DLRectangularGraphic.h"
#include "model/document/DLCanvas.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLVariable.h"

#include <algorithm>

using namespace DLDisplayKeys;

namespace {

const QString kVisibilityModeKey = QStringLiteral("visibilityMode");

bool isPlainGroup(const DLGraphic& graphic)
{
    return graphic.isMemberOf(DLGroup::staticClassInfo().name());
}

// Modes 2 and 3 test opposite sides of scale 1, so exactly one of them holds at a given scale and
// the second can be written as the else of the first, in either order.
bool isScalePair(qint64 first, qint64 second)
{
    return (first == 2 && second == 3) || (first == 3 && second == 2);
}

DLFrameRectPart fromValue(double value)
{
    DLFrameRectPart part;
    part.value = value;
    return part;
}

// The stored number, unless `property` is bound; then `source` (the
// property itself, or the graphic's anchor).
DLFrameRectPart partOf(const DLRectangularGraphic& graphic, const QString& property, double value,
                       DLFrameRectPart::Source source = DLFrameRectPart::Source::Property)
{
    // The number is filled in for a bound part too; `source` tells which of the two counts. The
    // property name stays empty for the anchor sources.
    DLFrameRectPart part = fromValue(value);
    if (DLIsPropertyBound(graphic, property)) {
        part.source = source;
        if (source == DLFrameRectPart::Source::Property)
            part.property = property;
    }
    return part;
}

} // namespace

bool DLIsPropertyBound(const DLGraphic& graphic, const QString& property)
{
    return graphic.valueProviderForProperty(property) != nullptr;
}

// ---------------------------------------------------------------- a group's children

DLVisibilityTest DLVisibilityTestOf(const DLGraphic& child)
{
    // A binding outranks the stored mode: a bound child whose stored mode is 2 still answers
    // Binding.
    if (!DLIsPropertyBound(child, kVisibilityModeKey)) {
        if (child.visibilityMode() == 2)
            return DLVisibilityTest::AboveScaleOne;
        if (child.visibilityMode() == 3)
            return DLVisibilityTest::AtMostScaleOne;
    }
    // Unbound modes other than 2 and 3 end here as well, so the answer has a meaning only for a
    // child that needs a test.
    return DLVisibilityTest::Binding;
}

bool DLHasSameVisibility(const DLGraphic* graphic, const DLGraphic* other, bool scaleBlocks,
                         const std::function<bool(const DLGraphic&, const DLGraphic&)>& sameBinding)
{
    if (!graphic || !other)
        return !graphic && !other;
    // The stored modes are compared before the bindings, so with `scaleBlocks` two bound children
    // whose stored modes differ do not share a block.
    if (scaleBlocks && graphic->visibilityMode() != other->visibilityMode())
        return false;
    if (graphic->isHidden() != other->isHidden())
        return false;
    const bool bound = DLIsPropertyBound(*graphic, kVisibilityModeKey);
    if (bound != DLIsPropertyBound(*other, kVisibilityModeKey))
        return false;
    // The callback is reached only when both children are bound; two unbound ones have nothing
    // further to compare.
    return !bound || sameBinding(*graphic, *other);
}

DLGroupContentPlan DLGroupContentPlanOf(
    const DLGroup& group, const std::function<bool(const DLGraphic&)>& isSelected, bool scaleBlocks,
    const std::function<bool(const DLGraphic* child, const DLGraphic* previous)>& sameVisibility)
{
    DLGroupContentPlan plan;
    // The last child that got a step. Children that are skipped do not replace it, so visibility
    // is compared between neighbours in the plan, not in the group.
    std::shared_ptr<DLGraphic> previous;
    bool blockOpen = false;
    bool blockIsElse = false;
    for (const auto& child : group.shapesAndGroups()) {
        if (!child || child == group.clip())
            continue;
        const bool bound = DLIsPropertyBound(*child, kVisibilityModeKey);
        const qint64 mode = child->visibilityMode();
        // A mode outside 1 to 3 without a binding is never shown: it has no
        // condition to test and draws nothing.
        if (!bound && (mode < 1 || mode > 3))
            continue;
        DLGroupChildStep step;
        step.child = child;
        step.selected = isSelected(*child);
        step.plainGroup = isPlainGroup(*child);
        if (!step.selected && !step.plainGroup)
            continue;
        // Only selected children open or close blocks. For example, selected unbound children of
        // modes 2, 2, 3, 1 with `scaleBlocks`, and a callback that compares modes, give: a new
        // condition, a child inside it, a close with an else part, and a close with nothing
        // opened.
        if (step.selected) {
            if (blockOpen && !sameVisibility(child.get(), previous.get())) {
                step.closesBlock = true;
                blockOpen = false;
            }
            // An unbound mode 1 needs no test, so such a child is drawn outside a block once the
            // open one is closed.
            if (!blockOpen && (bound || (scaleBlocks && mode != 1))) {
                const bool previousBound = previous && DLIsPropertyBound(*previous, kVisibilityModeKey);
                const qint64 previousMode = previous ? previous->visibilityMode() : 1;
                // Only the block closed right here can take an else part.
                const bool elsePart = step.closesBlock && !blockIsElse && previous && !previousBound && !bound
                    && isScalePair(previousMode, mode);
                // An else part cannot take another else: modes 2, 3, 2 give a condition, its else,
                // and then a new condition.
                step.opens = elsePart ? DLGroupChildStep::Opens::Else : DLGroupChildStep::Opens::Condition;
                blockIsElse = elsePart;
                blockOpen = true;
            }
        }
        previous = child;
        plan.children.push_back(std::move(step));
    }
    plan.closesBlockAtEnd = blockOpen;
    return plan;
}

// ---------------------------------------------------------------- a frame's rectangle

DLFrameRectPlan DLFrameRectPlanOf(DLRectangularGraphic* graphic)
{
    DLFrameRectPlan plan;
    if (!graphic)
        return plan;
    // The rectangle supplies the stored x and y for both cases below; only the property that may
    // replace them differs.
    const platform::Rect rect = graphic->originAwareRectInOutermostUntransformedShapeSpace();
    plan.needsTransformation = graphic->needsTransformation();
    if (plan.needsTransformation) {
        plan.x = partOf(*graphic, kDisplayX, rect.origin.x);
        plan.y = partOf(*graphic, kDisplayY, rect.origin.y);
    } else {
        // Without a transformation a bound anchor is what moves the rectangle, so the part names
        // the anchor as its source and not a display property.
        plan.x = partOf(*graphic, kDisplayAnchorX, rect.origin.x, DLFrameRectPart::Source::AnchorX);
        plan.y = partOf(*graphic, kDisplayAnchorY, rect.origin.y, DLFrameRectPart::Source::AnchorY);
    }
    plan.width = partOf(*graphic, kDisplayWidth, graphic->width());
    plan.height = partOf(*graphic, kDisplayHeight, graphic->height());
    const qint64 compatibility = graphic->frameCompatibility();
    plan.resizesInFrame = compatibility == 2 || (compatibility == 1 && isPlainGroup(*graphic));
    return plan;
}

std::shared_ptr<DLVariable> DLSingleRectVariableOf(const DLRectangularGraphic* graphic)
{
    if (!graphic)
        return nullptr;
    auto variable = std::dynamic_pointer_cast<DLVariable>(graphic->variableForProperty(kDisplayWidth));
    // The type is checked on the width's variable alone, as the loop below requires the other keys
    // to have the very same variable.
    if (!variable || variable->type() != KXTypeRect || !graphic->hasDefaultOrigin())
        return nullptr;
    for (const QString& key : {kDisplayWidth, kDisplayHeight, kDisplayAnchorX, kDisplayAnchorY}) {
        // Compares the variable objects, not their values: two rectangle variables that happen to
        // be equal now do not count as one.
        if (graphic->variableForProperty(key) != variable)
            return nullptr;
        // With an offset of 10 on the width, say, the graphic would be wider than the variable's
        // rectangle, which then could not stand for it.
        if (!DLNearlyEqual(graphic->offsetOfVariableProperty(key), 0))
            return nullptr;
    }
    return variable;
}

// ---------------------------------------------------------------- the transform

DLTransformSteps DLTransformStepsOf(const DLGraphic& graphic)
{
    DLTransformSteps steps;
    const auto* r = dynamic_cast<const DLRectangularGraphic*>(&graphic);
    if (!r)
        return steps;
    const platform::Point anchor = r->originAwareAnchorInOutermostUntransformedGroup_ShapeSpace();
    // A bound anchor counts even if it lies at the origin now, since the test is on the binding
    // and not on its present result. The same holds for the rotation and scale below.
    steps.translate = !DLNearlyEqual(anchor.x, 0) || !DLNearlyEqual(anchor.y, 0)
        || DLIsPropertyBound(*r, kDisplayAnchorX) || DLIsPropertyBound(*r, kDisplayAnchorY) || r->hasFrame();
    steps.rotate = !DLNearlyEqual(r->rotation(), 0) || DLIsPropertyBound(*r, kDisplayRotation);
    steps.scale = !DLNearlyEqual(r->scaleX(), 1) || !DLNearlyEqual(r->scaleY(), 1)
        || DLIsPropertyBound(*r, kDisplayScaleX) || DLIsPropertyBound(*r, kDisplayScaleY);
    return steps;
}

DLAnchorResizing DLAnchorResizingOf(const DLRectangularGraphic& graphic, const std::shared_ptr<DLGraphic>& frame,
                                    bool horizontal, bool flipped)
{
    DLAnchorResizing result;
    const auto canvas = graphic.canvas();
    auto* rectangular = dynamic_cast<DLRectangularGraphic*>(frame.get());
    // The early return leaves the alignment at -1 and the frame null, which tells the caller that
    // the anchor follows nothing.
    if (!rectangular || (canvas && frame == canvas->rootGroup()) || graphic.frameCompatibility() != 1)
        return result;
    const bool flexibleMax = horizontal ? graphic.flexibleMaxX() : graphic.flexibleMaxY();
    const bool flexibleMin = horizontal ? graphic.flexibleMinX() : graphic.flexibleMinY();
    // A fixed maximum margin gives 0 whatever the minimum margin is; 2 needs both flexible, and a
    // flexible maximum alone gives 1.
    qint64 alignment = !flexibleMax ? 0 : flexibleMin ? 2 : 1;
    // Flipping y exchanges the minimum and maximum edges, so 0 becomes 1 and 1 becomes 0, while 2
    // favours neither edge and stays.
    if (!horizontal && flipped && (alignment == 0 || alignment == 1))
        alignment = 1 - alignment;
    // This comes after the flip on purpose of the result: a group of fixed size ends at 1 on a
    // flipped axis too.
    if (isPlainGroup(*frame)) {
        const auto* group = static_cast<const DLGroup*>(frame.get());
        if (!(horizontal ? group->flexibleWidth() : group->flexibleHeight()))
            alignment = 1;
    }
    result.alignment = alignment;
    // Borrowed from the caller's `frame`, which must outlive the result.
    result.frame = rectangular;
    return result;
}

// ---------------------------------------------------------------- frames that move points and fills

std::shared_ptr<DLGraphic> DLBezierFrameForPoint(const DLGraphic* graphic, qint64 index, qint64 contourIndex,
                                                 const std::vector<std::shared_ptr<DLGraphic>>& keptFrames)
{
    const auto* bezier = dynamic_cast<const DLBezier*>(graphic);
    std::shared_ptr<DLGraphic> group = graphic ? graphic->group() : nullptr;
    if (!bezier || !group)
        return group;
    const auto* path = bezier->path().get();
    // Without a usable contour there is no position to test, so the group stands in as the frame.
    if (!path || contourIndex < 0 || contourIndex >= path->numberOfContours()
        || path->numberOfPointsInContour(contourIndex) == 0)
        return group;
    // The point is taken from shape space to group space because the frames' rectangles are
    // compared there.
    const platform::Point position =
        bezier->groupFromShapeTransform().transformPoint(path->positionOfPointAtIndex(index, contourIndex));
    // Order decides where frames overlap: the first kept one that holds the point wins. Points on
    // an edge count as inside.
    for (const auto& frame : bezier->group()->orderedFrames()) {
        if (std::find(keptFrames.begin(), keptFrames.end(), frame) == keptFrames.end())
            continue;
        if (DLPointInRectInclusive(position, frame->rectInGroupSpace()))
            return frame;
    }
    return group;
}

qint64 DLPolygonPointAlignment(const DLGraphic* graphic, const std::shared_ptr<DLGraphic>& frame, bool horizontal,
                               bool flipped)
{
    const auto* polygon = dynamic_cast<const DLPolygon*>(graphic);
    // 2 is the proportional alignment, which favours neither edge and so needs no exchange on a
    // flipped axis.
    if (!polygon)
        return 2;
    if (horizontal)
        return frame ? DLPolygon::effectiveXAlignmentOfPolygon(*polygon, *frame) : polygon->xAlignment();
    const qint64 alignment = frame ? DLPolygon::effectiveYAlignmentOfPolygon(*polygon, *frame) : polygon->yAlignment();
    if (flipped && (alignment == 0 || alignment == 1))
        return 1 - alignment;
    return alignment;
}

bool DLHasDynamicFillGeometry(const DLPathGraphic& graphic, bool inFrame, bool placeOnly)
{
    if (inFrame)
        return true;
    for (const QString& key : {kDisplayAnchorX, kDisplayAnchorY, kDisplayX, kDisplayY})
        if (DLIsPropertyBound(graphic, key))
            return true;
    // Past this point only the size is left to ask about, which a caller interested in place alone
    // does not need.
    if (placeOnly)
        return false;
    return DLIsPropertyBound(graphic, kDisplayWidth) || DLIsPropertyBound(graphic, kDisplayHeight);
}

// ---------------------------------------------------------------- isolation and paint

DLIsolation DLIsolationOf(const DLRectangularGraphic& graphic)
{
    DLIsolation isolation;
    // A bound alpha isolates the graphic even when it is 1 at the moment.
    isolation.alpha = !DLNearlyEqual(graphic.alpha(), 1) || DLIsPropertyBound(graphic, DLDisplayKeys::kAlpha);
    isolation.blendMode = graphic.blendMode() != 0;
    // Reads the two flags set just above, so it must come after them. A graphic with plain alpha
    // and blending gets no layer.
    isolation.layer = isolation.isolated() && !graphic.hasSimpleTransparencyOrBlending();
    return isolation;
}

namespace {

// An attribute can be empty in two ways, as a missing pointer or as an item that says it is null;
// both count as unset.
bool isSetItem(const std::shared_ptr<DLLibraryItem>& item)
{
    return item && !item->isNull();
}

} // namespace

DLPathPaintPlan DLPathPaintPlanOf(const DLPathGraphic& graphic)
{
    DLPathPaintPlan plan;
    const auto& fill = graphic.fill();
    plan.fill = isSetItem(fill);
    if (plan.fill) {
        // Asked for every graphic drawn: the kind is read off the pointer,
        // without a counted copy of the item.
        if (dynamic_cast<const DLColor*>(fill.get()))
            plan.fillKind = DLPathPaintPlan::FillKind::Color;
        else if (dynamic_cast<const DLGradient*>(fill.get()))
            plan.fillKind = DLPathPaintPlan::FillKind::Gradient;
        else if (dynamic_cast<const DLImage*>(fill.get()))
            plan.fillKind = DLPathPaintPlan::FillKind::Image;
        // Asked only inside the fill branch, so a shadow left on a graphic without a fill stays
        // out of the plan.
        plan.fillOuterShadow = isSetItem(graphic.fillOuterShadow());
        plan.fillInnerShadow = isSetItem(graphic.fillInnerShadow());
    }
    plan.stroke = isSetItem(graphic.strokeColor());
    plan.strokeShadow = plan.stroke && isSetItem(graphic.strokeShadow());
    // Bound text counts even while it is empty, as its content may arrive at drawing time.
    plan.text = graphic.supportsText()
        && (graphic.hasTextContent() || DLIsPropertyBound(graphic, QStringLiteral("text")));
    if (plan.text) {
        plan.textOuterShadow = isSetItem(graphic.textOuterShadow());
        plan.textInnerShadow = isSetItem(graphic.textInnerShadow());
    }
    return plan;
}
