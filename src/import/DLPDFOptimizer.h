#pragma once
// Simplifies a page's layer tree before it becomes graphics. Content streams
// open a group for nearly every clip, blend mode, soft mask and opacity, and
// producers wrap everything in clips that cover the whole page; imported
// literally a page would be a deep stack of groups. The optimiser removes
// clips that clip nothing, empty groups and invisible layers, merges a group
// into its only child group, folds a rectangular fill and its clip into one
// path, moves a group's opacity and blend mode onto its only child, and
// dissolves groups that carry nothing any more.
//
// Each group is visited once, children first, and each pass looks only at
// the group, its direct sublayers and (for clips) the clips around it, so a
// run is linear in the size of the tree. A tree deeper than the stack allows
// keeps its deepest groups as they are.

#include "platform/BezierPath.h"
#include "platform/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class DLPDFGroupLayer;
class DLPDFLayer;

class DLPDFOptimizer {
public:
    // The passes, as bits of `optimizations`.
    enum Pass : std::uint64_t {
        RemoveEmptyGroup = 1,
        UngroupWhenNoAttribute = 2,
        RemoveRedundantClip = 4,
        MergeNestedGroups = 8,
        CombineClipAndFill = 16,
        RemoveInvisibleLayers = 32,
        ApplyBlendingToSublayer = 64,
    };
    static constexpr std::uint64_t kAllOptimizations = ~std::uint64_t(0);

    using Layers = std::vector<std::shared_ptr<DLPDFLayer>>;

    // Every pass; the document size zero.
    DLPDFOptimizer() = default;
    explicit DLPDFOptimizer(platform::Size documentSize, std::uint64_t optimizations = kAllOptimizations)
        : m_optimizations(optimizations), m_documentSize(documentSize)
    {
    }

    std::uint64_t optimizations() const { return m_optimizations; }
    platform::Size documentSize() const { return m_documentSize; }
    // Whether every bit of `passes` is set.
    bool should(std::uint64_t passes) const { return (m_optimizations & passes) == passes; }

    // Optimises the group in place and answers what should stand in its
    // parent in its place: none to keep the group, an empty list to remove
    // it, its former sublayers to replace it by them.
    std::optional<Layers> optimizeGroup(DLPDFGroupLayer& group);
    // Optimises the sublayers that are groups, putting their answers in
    // their places; inserted layers are not optimised again.
    void optimizeSubgroups(DLPDFGroupLayer& group);
    // Optimises a page's root group. When the answer lets the root go, the
    // root keeps only the layers that stand in its place (no clip, mask,
    // shadow, opacity or blend mode) and the answer is true: its sublayers
    // are then imported directly.
    bool optimizeRoot(DLPDFGroupLayer& root);
    // Puts the replacements where the sublayer was (found by identity).
    static void replaceSublayer(const std::shared_ptr<DLPDFLayer>& sublayer, const Layers& replacements,
                                DLPDFGroupLayer& group);

    // The passes; each answers whether it changed the group (the ungroup
    // pass answers the sublayers it took out, or none).
    bool removeEmptyGroup(DLPDFGroupLayer& group) const;
    std::optional<Layers> ungroupWhenNoAttribute(DLPDFGroupLayer& group) const;
    bool removeRedundantClip(DLPDFGroupLayer& group) const;
    bool mergeNestedGroups(DLPDFGroupLayer& group) const;
    bool removeInvisibleLayers(DLPDFGroupLayer& group) const;
    bool combineClipAndFill(DLPDFGroupLayer& group) const;
    bool applyBlendingToSublayer(DLPDFGroupLayer& group) const;

    // The intersection of two paths when it needs no real clipping: none
    // answers the other path, disjoint or empty paths an empty path,
    // rectangles and a path inside a rectangle the obvious answer; none when
    // the intersection would need path clipping.
    static std::optional<platform::BezierPath> trivialIntersectionOfPath(const std::optional<platform::BezierPath>& path,
                                                                        const std::optional<platform::BezierPath>& other);
    // Whether there are enclosing groups and every one's clip frame lies inside the rectangle.
    bool areParentsClippedWithin(const platform::Rect& rect) const;
    static bool areLayersContainedIn(const Layers& layers, const platform::Rect& rect);
    static bool isLayerContainedIn(const DLPDFLayer& layer, const platform::Rect& rect);

    // The groups enclosing the one whose children are being optimised, outermost first.
    const std::vector<DLPDFGroupLayer*>& parents() const { return m_parents; }
    // Whether the stack ran short and some groups were left as they are.
    bool stoppedDeep() const { return m_stoppedDeep; }

private:
    // What the enclosing groups' clips add up to, one entry per parent:
    // whether every parent so far has a clip with a frame of some area, and
    // the rectangle enclosing those frames.
    struct ClipExtent {
        bool allClipped = false;
        platform::Rect enclosing;
    };
    void pushParent(DLPDFGroupLayer* group);
    void popParent(DLPDFGroupLayer* group);

    std::uint64_t m_optimizations = kAllOptimizations;
    platform::Size m_documentSize{0, 0};
    std::vector<DLPDFGroupLayer*> m_parents;
    std::vector<ClipExtent> m_parentClips;
    bool m_stoppedDeep = false;
};
