/*
 * Turns the way a graphic, or one point of a Bézier graphic, follows its governing frame or group
 * into an Autoresizing tree. Both routes end in dgAutoresizingNode, which pairs the governor's
 * identity and rectangle with a Springs tree of two axes. For a graphic, the compatibility numbers
 * decide whether there is a node and whether it only moves; for a point, the node is move-only and
 * its springs come from the point's alignments. An empty DGTreeRef means that nothing governs.
 * DGPointAutoresizing holds a plain pointer to its Bézier graphic, which must outlive it.
 */
#include "rulegraft/conversion/DGAutoresizingConversion.h"

#include "model/graphics/DLBezier.h"
#include "model/graphics/DLGroup.h"

namespace {

// Keys and node classes are interned once: interning takes a lock.
struct DGResizingVocabulary {
    DGKey identifier{"identifier"};
    DGKey name{"name"};
    DGKey rectangle{"rectangle"};
    DGKey onlyMoves{"onlyMoves"};
    DGKey flexibles{"flexibles"};
    DGKey x{"x"};
    DGKey y{"y"};
    DGKey position{"position"};
    DGKey dimension{"dimension"};
    DGKey remainder{"remainder"};
    const DGTreeClass* autoresizing = DGNode_classForType(u"Autoresizing");
    const DGTreeClass* springs = DGNode_classForType(u"Springs");
    const DGTreeClass* springAxis = DGNode_classForType(u"SpringAxis");
};

const DGResizingVocabulary& dgResizingVocabulary()
{
    // Built on the first call, not at program start, so the class lookups wait until a conversion
    // needs them; C++ guarantees that concurrent first calls construct it once.
    static const DGResizingVocabulary vocabulary;
    return vocabulary;
}

// The axis; `dimension` only when the graphic may be resized.
DGTreeRef dgSpringAxisTree(const DLRectangularGraphic::SpringAxis& axis, bool onlyMoves)
{
    const DGResizingVocabulary& v = dgResizingVocabulary();
    // The empty reference for `dimension` is passed bare on purpose: wrapped in DGConvertToTree it
    // would become a null leaf instead of a missing child.
    return DGNode::createWithChildren(v.springAxis,
                                      {{v.position, DGBooleanWithBool(axis.position)},
                                       {v.dimension, onlyMoves ? DGTreeRef() : DGBooleanWithBool(axis.dimension)},
                                       {v.remainder, DGBooleanWithBool(axis.remainder)}});
}

DGTreeRef dgSpringsTree(const DLRectangularGraphic::AxisSprings& springs, bool onlyMoves)
{
    const DGResizingVocabulary& v = dgResizingVocabulary();
    return DGNode::createWithChildren(
        v.springs, {{v.x, dgSpringAxisTree(springs.x, onlyMoves)}, {v.y, dgSpringAxisTree(springs.y, onlyMoves)}});
}

DGTreeRef dgAutoresizingNode(const DLRectangularGraphic& governor, bool onlyMoves, DGTreeRef springs)
{
    const DGResizingVocabulary& v = dgResizingVocabulary();
    const platform::Rect r = governor.rectangleForGeneratedCode();
    return DGNode::createWithChildren(
        v.autoresizing, {{v.identifier, DGConvertToTree(governor.identifier())},
                         {v.name, DGConvertToTree(governor.name())},
                         {v.rectangle, DGRectangleTree(r.origin.x, r.origin.y, r.size.width, r.size.height)},
                         {v.onlyMoves, DGBooleanWithBool(onlyMoves)},
                         {v.flexibles, DGConvertToTree(std::move(springs))}});
}

} // namespace

DGTreeRef DGAutoresizingTree(const DLRectangularGraphic& graphic)
{
    // 0 gives no node, 1 gives a node that only moves, and other values leave resizing open,
    // subject to the governor's own number below.
    const qint64 compatibility = graphic.frameCompatibility();
    if (compatibility == 0)
        return DGTreeRef();
    const std::shared_ptr<DLGraphic> governing = graphic.autoresizingGraphic();
    // The raw pointer is borrowed from `governing`, which has to stay in scope until the node is
    // built.
    const auto* governor = dynamic_cast<const DLRectangularGraphic*>(governing.get());
    if (!governor)
        return DGTreeRef();
    const auto* group = dynamic_cast<const DLGroup*>(governor);
    const qint64 governorCompatibility = governor->frameCompatibility();
    // With a group of compatibility 2, a graphic of 1 gets no node while a graphic of 2 gets one
    // that may resize. With a group of 1, both get a move-only node.
    if (group && (!group->affectsResizing() || (governorCompatibility == 2 && compatibility == 1)))
        return DGTreeRef();
    if (!group && governorCompatibility == 1)
        return DGTreeRef();
    // A plain frame of compatibility 1 has already returned, so the governor's number matters here
    // for groups alone.
    const bool onlyMoves = compatibility == 1 || (group && governorCompatibility == 1);
    return dgAutoresizingNode(*governor, onlyMoves, DGSpringsTree(graphic, *governor, onlyMoves));
}

DGTreeRef DGSpringsTree(const DLRectangularGraphic& graphic, const DLRectangularGraphic& governor, bool onlyMoves)
{
    const bool governedByGroup = dynamic_cast<const DLGroup*>(&governor) != nullptr;
    DLRectangularGraphic::AxisSprings springs;
    if (governedByGroup) {
        // A group stretches its content as a whole: the content keeps its
        // top-left margins when it only moves, and follows in every way otherwise.
        if (onlyMoves) {
            // True marks a margin that may change. Unflipped, y is {false, false, true}: position
            // is fixed and remainder gives way. A flipped canvas swaps the two, y becoming {true,
            // false, false}; x is the same in both cases.
            const bool flipped = graphic.isOnFlippedCanvas();
            springs.x = {false, false, true};
            springs.y = {flipped, false, !flipped};
        } else {
            springs.x = springs.y = {true, true, true};
        }
    } else {
        springs = graphic.autoresizingSprings();
    }
    return dgSpringsTree(springs, onlyMoves);
}

DGTreeRef DGPointAutoresizingTree(const DLBezier* bezier, qint64 index, qint64 contour)
{
    // The helper lives for this one call, so the group's frames are ordered again each time; to
    // convert many points, keep one DGPointAutoresizing instead.
    return DGPointAutoresizing(bezier).treeOfPoint(index, contour);
}

DGPointAutoresizing::DGPointAutoresizing(const DLBezier* bezier) : m_bezier(bezier)
{
    if (const auto group = bezier ? bezier->group() : nullptr)
        m_orderedFrames = group->orderedFrames();
}

DGTreeRef DGPointAutoresizing::treeOfPoint(qint64 index, qint64 contour)
{
    if (!m_bezier)
        return DGTreeRef();
    const std::shared_ptr<DLGraphic> framing = m_bezier->frameForPointAtIndex(index, contour, m_orderedFrames);
    const auto* frame = dynamic_cast<const DLRectangularGraphic*>(framing.get());
    if (!frame)
        return DGTreeRef();
    // Under a group both alignments stay at 2, so all points held by the same group match one
    // entry, with springs {true, false, true} on each axis.
    qint64 horizontal = 2;
    qint64 vertical = 2;
    const auto* group = dynamic_cast<const DLGroup*>(frame);
    if (!group) {
        horizontal = m_bezier->alignmentOfPointAtIndex(index, contour, true);
        vertical = m_bezier->alignmentOfPointAtIndex(index, contour, false);
    }
    // An empty tree is remembered too: for a group that resizing does not reach, later points stop
    // here and return the stored empty reference.
    for (const Entry& made : m_made)
        if (made.frame == frame && made.horizontal == horizontal && made.vertical == vertical)
            return made.tree;
    DGTreeRef tree;
    // Resizing reaches the points through a group only when it reaches the group.
    if (!group || group->affectsResizing()) {
        // Alignment 0 keeps the distance to the maximum edge, 1 to the
        // minimum edge, 2 scales: the margin on the kept side is the fixed one.
        DLRectangularGraphic::AxisSprings springs;
        // Horizontal 0 gives {true, false, false}, 1 gives {false, false, true} and 2 gives {true,
        // false, true}. On a flipped canvas the y axis exchanges the results of 0 and 1.
        springs.x = {horizontal != 1, false, horizontal != 0};
        if (m_bezier->isOnFlippedCanvas())
            springs.y = {vertical != 0, false, vertical != 1};
        else
            springs.y = {vertical != 1, false, vertical != 0};
        tree = dgAutoresizingNode(*frame, true, dgSpringsTree(springs, true));
    }
    m_made.push_back({frame, horizontal, vertical, tree});
    return tree;
}
