/*
 * Walks a layer tree depth first and simplifies each group after its subgroups.
 * optimizeSubgroups() calls optimizeGroup() for each child group and puts the returned answer in
 * the child's place, while optimizeGroup() runs the enabled passes in a fixed order in which later
 * passes profit from earlier ones. During the descent, two stacks kept in step record the
 * enclosing groups and the combined extent of their clips, which the redundant clip test reads.
 * The passes change groups and layers in place, so the tree handed in is the tree that comes out.
 */
#include "import/DLPDFOptimizer.h"

#include "import/DLPDFLayer.h"

#include "foundation/BezierPathBoolean.h"
#include "foundation/BezierPathEquality.h"

#include "platform/StackSpace.h"

#include <algorithm>

namespace {

using Layers = DLPDFOptimizer::Layers;

// The one sublayer of a group (null entries do not count); null unless there is exactly one.
std::shared_ptr<DLPDFLayer> onlySublayer(const DLPDFGroupLayer& group)
{
    std::shared_ptr<DLPDFLayer> found;
    for (const std::shared_ptr<DLPDFLayer>& layer : group.sublayers()) {
        if (!layer)
            continue;
        if (found)
            return nullptr;
        found = layer;
    }
    return found;
}

// A list holding nothing but null entries counts as empty.
bool hasSublayers(const DLPDFGroupLayer& group)
{
    return std::any_of(group.sublayers().begin(), group.sublayers().end(),
                       [](const std::shared_ptr<DLPDFLayer>& layer) { return layer != nullptr; });
}

// A shadow without a colour, or with a fully transparent one, draws nothing and need not stop a
// pass.
bool shadowShows(const std::optional<platform::Shadow>& shadow)
{
    return shadow && shadow->shadowColor() && shadow->shadowColor()->alphaComponent() != 0;
}

} // namespace

// ---- The walk ----------------------------------------------------------------------------

bool DLPDFGroupLayer::optimizeForDocumentSize(platform::Size documentSize)
{
    DLPDFOptimizer optimizer(documentSize);
    return optimizer.optimizeRoot(*this);
}

// The root has no parent in which its answer could be placed, so the answer goes back into the
// root itself. An emptied root may still carry a clip or a mask, which is why the attributes are
// reset here.
bool DLPDFOptimizer::optimizeRoot(DLPDFGroupLayer& root)
{
    std::optional<Layers> answer = optimizeGroup(root);
    if (!answer)
        return false;
    root.setClip(nullptr);
    root.setMask(nullptr);
    root.setShadow(std::nullopt);
    root.setOpacity(1);
    root.setBlendMode(0);
    // The ungroup pass has emptied the root's own list by now, so the layers must be put back from
    // the answer.
    root.setSublayers(std::move(*answer));
    return true;
}

// The order of the passes matters. Dropping a redundant clip spares the merge an intersection;
// merging and removing invisible layers can leave a group empty, which the next test catches;
// folding a clip into a fill removes the clip that would block the blending pass; ungrouping comes
// last, when the others have stripped what attributes they can.
std::optional<Layers> DLPDFOptimizer::optimizeGroup(DLPDFGroupLayer& group)
{
    {
        // Children first, so that every pass below sees optimised children;
        // what they leave behind is released here, not at the end of the page.
        optimizeSubgroups(group);
    }
    if (should(RemoveRedundantClip))
        removeRedundantClip(group);
    if (should(MergeNestedGroups))
        mergeNestedGroups(group);
    if (should(RemoveInvisibleLayers))
        removeInvisibleLayers(group);
    if (should(RemoveEmptyGroup) && removeEmptyGroup(group))
        return Layers{};
    if (should(CombineClipAndFill))
        combineClipAndFill(group);
    if (should(ApplyBlendingToSublayer))
        applyBlendingToSublayer(group);
    if (should(UngroupWhenNoAttribute))
        return ungroupWhenNoAttribute(group);
    return std::nullopt;
}

void DLPDFOptimizer::optimizeSubgroups(DLPDFGroupLayer& group)
{
    // Trees deeper than the stack allows (built past the scan's bounds)
    // keep their deeper groups as they are.
    if (!platform::stackHasRoom()) {
        m_stoppedDeep = true;
        return;
    }
    // Pushed only after the stack test, so the early return above has nothing to pop.
    pushParent(&group);
    size_t index = 0;
    // The size is read again on each turn because replaceSublayer() changes the list during the
    // loop.
    while (index < group.sublayers().size()) {
        // Held here, so a replaced sublayer lives until this step is over.
        const std::shared_ptr<DLPDFLayer> sublayer = group.sublayers()[index];
        auto subgroup = std::dynamic_pointer_cast<DLPDFGroupLayer>(sublayer);
        if (!subgroup) {
            ++index;
            continue;
        }
        const std::optional<Layers> answer = optimizeGroup(*subgroup);
        if (!answer) {
            ++index;
            continue;
        }
        replaceSublayer(sublayer, *answer, group);
        // Steps over the inserted layers. An answer of three moves on by three; an empty answer
        // leaves the index where it is, since the next sibling has moved into that place.
        index += answer->size();
    }
    popParent(&group);
}

void DLPDFOptimizer::replaceSublayer(const std::shared_ptr<DLPDFLayer>& sublayer, const Layers& replacements,
                                     DLPDFGroupLayer& group)
{
    // A sublayer that would be replaced by itself alone needs no change.
    if (replacements.size() == 1 && replacements.front() == sublayer)
        return;
    std::vector<std::shared_ptr<DLPDFLayer>>& sublayers = group.mutableSublayers();
    auto found = std::find(sublayers.begin(), sublayers.end(), sublayer);
    if (found == sublayers.end())
        return;
    // erase() returns the place where the sublayer stood, so the replacements keep its position
    // among its siblings.
    const auto position = sublayers.erase(found);
    sublayers.insert(position, replacements.begin(), replacements.end());
}

// Each entry builds on the one before, so a single parent without a usable clip turns allClipped
// off for the levels below it. Clip frames spanning x 0 to 100 and 50 to 150 give an enclosing
// span of 0 to 150. The clip is read once, at the push; the walk runs a group's own passes only
// after its pop, so the entry still matches while its children are visited.
void DLPDFOptimizer::pushParent(DLPDFGroupLayer* group)
{
    ClipExtent extent;
    const bool outermost = m_parentClips.empty();
    const platform::Rect frame = group->clip() ? group->clip()->frame() : platform::Rect();
    if (group->clip() && !frame.isEmpty() && !frame.isNull() && (outermost || m_parentClips.back().allClipped)) {
        extent.allClipped = true;
        extent.enclosing = outermost ? frame.standardized() : m_parentClips.back().enclosing.united(frame);
    }
    m_parents.push_back(group);
    m_parentClips.push_back(extent);
}

void DLPDFOptimizer::popParent(DLPDFGroupLayer* group)
{
    auto found = std::find(m_parents.rbegin(), m_parents.rend(), group);
    if (found == m_parents.rend())
        return;
    // Turns the reverse position into a forward index: with three parents and a match on the
    // innermost, 3 - 1 gives 2. Both vectors lose the same index, which keeps them in step.
    const size_t index = size_t(m_parents.rend() - found) - 1;
    m_parents.erase(m_parents.begin() + std::ptrdiff_t(index));
    m_parentClips.erase(m_parentClips.begin() + std::ptrdiff_t(index));
}

// ---- Containment ----------------------------------------------------------------------------

bool DLPDFOptimizer::areParentsClippedWithin(const platform::Rect& rect) const
{
    // Every parent's clip frame lies inside the rectangle exactly when the
    // rectangle enclosing them all does; that is kept per level as the walk
    // goes down, so the test costs the same at any depth.
    if (m_parentClips.empty() || !m_parentClips.back().allClipped)
        return false;
    const platform::Rect& enclosing = m_parentClips.back().enclosing;
    // Shared edges count as inside, so a rectangle equal to the enclosing one passes; an empty
    // rectangle contains nothing.
    return !rect.isEmpty() && enclosing.minX() >= rect.minX() && enclosing.maxX() <= rect.maxX()
           && enclosing.minY() >= rect.minY() && enclosing.maxY() <= rect.maxY();
}

// Null entries are ignored, and an empty list counts as contained.
bool DLPDFOptimizer::areLayersContainedIn(const Layers& layers, const platform::Rect& rect)
{
    return std::all_of(layers.begin(), layers.end(), [&](const std::shared_ptr<DLPDFLayer>& layer) {
        return !layer || isLayerContainedIn(*layer, rect);
    });
}

bool DLPDFOptimizer::isLayerContainedIn(const DLPDFLayer& layer, const platform::Rect& rect)
{
    return rect.containsRect(layer.frame());
}

// The cases run from the cheapest to the most specific. Two rectangles spanning x 0 to 10 and 5 to
// 20 give a rectangle from 5 to 10. If both arguments are none, the answer is none as well.
std::optional<platform::BezierPath> DLPDFOptimizer::trivialIntersectionOfPath(
    const std::optional<platform::BezierPath>& path, const std::optional<platform::BezierPath>& other)
{
    if (!path)
        return other;
    if (!other)
        return path;
    if (path->isEmpty() || other->isEmpty())
        return platform::BezierPath();
    const platform::Rect a = path->bounds();
    const platform::Rect b = other->bounds();
    const platform::Rect both = a.intersected(b);
    // Bounds that do not overlap prove that the paths do not either. Overlapping bounds prove
    // nothing about the outlines, hence the further tests below.
    if (both.isNull() || both.isEmpty())
        return platform::BezierPath();
    const bool pathIsRectangle = foundation::isRectangle(*path);
    const bool otherIsRectangle = foundation::isRectangle(*other);
    if (pathIsRectangle && otherIsRectangle)
        return platform::BezierPath::bezierPathWithRect(both);
    // A rectangle fills its own bounds, so containing the other path's bounds means containing
    // that path, which is then the whole intersection.
    if (pathIsRectangle && a.containsRect(b))
        return other;
    if (otherIsRectangle && b.containsRect(a))
        return path;
    return std::nullopt;
}

// ---- Passes -----------------------------------------------------------------------------------

bool DLPDFOptimizer::removeEmptyGroup(DLPDFGroupLayer& group) const
{
    return !hasSublayers(group);
}

// Moves the sublayers out and empties the group, so that they are not held by both the dissolved
// group and its parent. Null entries are dropped on the way.
std::optional<Layers> DLPDFOptimizer::ungroupWhenNoAttribute(DLPDFGroupLayer& group) const
{
    if (!group.hasNoAttributes())
        return std::nullopt;
    Layers taken;
    for (const std::shared_ptr<DLPDFLayer>& layer : group.sublayers()) {
        if (layer)
            taken.push_back(layer);
    }
    group.setSublayers({});
    return taken;
}

bool DLPDFOptimizer::removeRedundantClip(DLPDFGroupLayer& group) const
{
    const DLPDFClipping* clipping = group.clipping();
    if (!clipping)
        return false;
    // A text clip has no path and always stays.
    const std::optional<platform::BezierPath> path = clipping->path();
    // Only a rectangle is fully described by its bounds, and the tests below rely on those bounds.
    if (!path || !foundation::isRectangle(*path))
        return false;
    const platform::Rect bounds = path->bounds();
    const platform::BezierPath document = platform::BezierPath::bezierPathWithRect(
        platform::Rect(0, 0, m_documentSize.width, m_documentSize.height));
    // One reason is enough: the clip is the document's own rectangle, the clips around the group
    // already lie inside it, or the sublayers' frames all do. For a 600 by 800 document, a clip of
    // (0, 0, 600, 800) goes by the first test.
    if (foundation::isEqualToBezierPath(*path, document, foundation::DLBezierPathEqualityOutline)
        || areParentsClippedWithin(bounds) || areLayersContainedIn(group.sublayers(), bounds)) {
        group.setClip(nullptr);
        return true;
    }
    return false;
}

// The group takes over its only child's attributes and sublayers. Each refusal comes before the
// first change, so an answer of false leaves both groups as they were.
bool DLPDFOptimizer::mergeNestedGroups(DLPDFGroupLayer& group) const
{
    auto child = std::dynamic_pointer_cast<DLPDFGroupLayer>(onlySublayer(group));
    if (!child)
        return false;
    // A group holds one blend mode, one shadow and one mask; where both groups carry the same
    // kind, neither can be dropped.
    if ((group.blendMode() != 0 && child->blendMode() != 0) || (group.shadow() && child->shadow())
        || (group.mask() && child->mask()))
        return false;
    if (group.clip() && child->clip()) {
        auto outer = std::dynamic_pointer_cast<DLPDFBezierLayer>(group.clip());
        auto inner = std::dynamic_pointer_cast<DLPDFBezierLayer>(child->clip());
        if (!outer || !inner)
            return false;
        std::optional<platform::BezierPath> both =
            trivialIntersectionOfPath(outer->bezierPath(), inner->bezierPath());
        if (!both)
            return false;
        if (both->isEmpty()) {
            // Nothing of the child can show.
            group.setSublayers({});
            // The group stays in the tree, without sublayers, until removeEmptyGroup() reports it.
            return true;
        }
        // A clip outlines; it is never stroked.
        both->setLineWidth(0);
        outer->setBezierPath(*both);
    } else if (child->clip()) {
        group.setClip(child->clip());
    }
    if (child->blendMode() != 0)
        group.setBlendMode(child->blendMode());
    if (child->mask())
        group.setMask(child->mask());
    if (child->shadow())
        group.setShadow(child->shadow());
    // Nested opacities multiply: 0.5 around 0.5 becomes 0.25.
    group.setOpacity(group.opacity() * child->opacity());
    group.setSublayers(child->sublayers());
    // The child gives up its list, so the layers belong to one group only.
    child->setSublayers({});
    return true;
}

// Null entries are dropped too, but do not count as a removal in the answer.
bool DLPDFOptimizer::removeInvisibleLayers(DLPDFGroupLayer& group) const
{
    Layers visible;
    bool removed = false;
    for (const std::shared_ptr<DLPDFLayer>& layer : group.sublayers()) {
        if (!layer)
            continue;
        if (layer->detectVisibility())
            visible.push_back(layer);
        else
            removed = true;
    }
    group.setSublayers(std::move(visible));
    return removed;
}

// Works only for a plain rectangular fill. A stroke would follow the new outline instead of the
// rectangle's edge, and a visible shadow would take its shape from the new path.
bool DLPDFOptimizer::combineClipAndFill(DLPDFGroupLayer& group) const
{
    auto clip = std::dynamic_pointer_cast<DLPDFBezierLayer>(group.clip());
    auto filled = std::dynamic_pointer_cast<DLPDFBezierLayer>(onlySublayer(group));
    if (!clip || !filled || !filled->fill() || filled->stroke() || shadowShows(filled->shadow()))
        return false;
    const platform::BezierPath& rectangle = filled->bezierPath();
    if (!foundation::isRectangle(rectangle))
        return false;
    const platform::BezierPath& outline = clip->bezierPath();
    // When the rectangle covers the clip's bounds, the visible part is the clip outline itself, so
    // the boolean operation can be skipped.
    if (rectangle.bounds().containsRect(outline.bounds())) {
        filled->setBezierPath(outline);
    } else {
        // Paths that do not overlap leave nothing to fill.
        filled->setBezierPath(
            foundation::bezierPathByApplyingOperation(rectangle, foundation::DLBooleanOperationIntersection, outline)
                .value_or(platform::BezierPath()));
    }
    // The fill's path now carries the clip's effect, so the clip is no longer needed.
    group.setClip(nullptr);
    return true;
}

// The sublayer must have no blend mode of its own, as the group's would overwrite it. Opacities
// multiply: a group at 0.5 over a sublayer at 0.8 leaves the sublayer at 0.4.
bool DLPDFOptimizer::applyBlendingToSublayer(DLPDFGroupLayer& group) const
{
    if (group.clip() || group.mask())
        return false;
    const std::shared_ptr<DLPDFLayer> sublayer = onlySublayer(group);
    if (!sublayer || (group.opacity() == 1 && group.blendMode() == 0) || sublayer->blendMode() != 0)
        return false;
    sublayer->setOpacity(sublayer->opacity() * group.opacity());
    sublayer->setBlendMode(group.blendMode());
    // With neutral values here, the ungroup pass can dissolve the group if nothing else is set on
    // it.
    group.setOpacity(1);
    group.setBlendMode(0);
    return true;
}
