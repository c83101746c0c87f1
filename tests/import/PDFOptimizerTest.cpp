// The layer optimiser on hand-built trees: each pass where it applies and
// where it must not, the root's dissolving, and a tree far deeper than any
// scan builds.
#include "import/DLPDFLayer.h"
#include "import/DLPDFOptimizer.h"

#include "foundation/BezierPathEquality.h"

#include <gtest/gtest.h>

#include <functional>

namespace pdfoptimizertest {

using Layers = DLPDFOptimizer::Layers;

// Filled layers serve as content and unfilled ones as clip shapes; a default-constructed paint is
// enough where a test needs just the presence of a fill.
std::shared_ptr<DLPDFBezierLayer> pathLayer(const platform::BezierPath& path, bool filled = true)
{
    auto layer = DLPDFBezierLayer::layer();
    layer->setBezierPath(path);
    if (filled)
        layer->setFill(DLPDFPaint());
    return layer;
}

// Pass false for a rectangle that is to be a clip, as the clips in these tests have no fill.
std::shared_ptr<DLPDFBezierLayer> rectLayer(double x, double y, double w, double h, bool filled = true)
{
    return pathLayer(platform::BezierPath::bezierPathWithRect(platform::Rect(x, y, w, h)), filled);
}

// Width and height define the box around the shape, so it is round only when they are equal.
platform::BezierPath circle(double x, double y, double w, double h)
{
    return platform::BezierPath::bezierPathWithOvalInRect(platform::Rect(x, y, w, h));
}

// The vector is taken by value but its elements are shared pointers, so a test can keep the same
// layers and later see both where they ended up and how they were changed.
std::shared_ptr<DLPDFGroupLayer> group(Layers sublayers, std::shared_ptr<DLPDFLayer> clip = nullptr,
                                       double opacity = 1)
{
    auto g = DLPDFGroupLayer::layer();
    g->setSublayers(std::move(sublayers));
    g->setClip(clip);
    g->setOpacity(opacity);
    return g;
}

// Gives null for an index past the end as well as for a sublayer that is not a group, so callers
// can assert on the result.
std::shared_ptr<DLPDFGroupLayer> groupAt(const std::shared_ptr<DLPDFGroupLayer>& parent, size_t index)
{
    return index < parent->sublayers().size() ? std::dynamic_pointer_cast<DLPDFGroupLayer>(parent->sublayers()[index])
                                              : nullptr;
}

// A missing clip or one that is not a path counts as a mismatch. The tolerance of 0 asks for
// exactly the expected outline.
bool clipIs(const DLPDFGroupLayer& g, const platform::BezierPath& path)
{
    auto clip = std::dynamic_pointer_cast<DLPDFBezierLayer>(g.clip());
    return clip && foundation::isEqualToBezierPath(clip->bezierPath(), path, 0);
}

// Put on groups that must keep their own level, since two nested groups with shadows are not
// merged.
platform::Shadow visibleShadow()
{
    return platform::Shadow(platform::Color::blackColor(), platform::Size{2, -2}, 3);
}

// Releases a tree level by level, so that a very deep one does not unwind
// through one destructor per level.
void dismantle(std::shared_ptr<DLPDFGroupLayer> root)
{
    // The vector takes the place of the call stack: a layer waits here until its children have
    // been taken out, so destroying it can't start a chain of nested destructors.
    std::vector<std::shared_ptr<DLPDFLayer>> pending{std::move(root)};
    while (!pending.empty()) {
        // Moved out before the pop, so the layer stays alive through this round and is released at
        // its end, by then without sublayers or mask.
        std::shared_ptr<DLPDFLayer> layer = std::move(pending.back());
        pending.pop_back();
        if (auto g = std::dynamic_pointer_cast<DLPDFGroupLayer>(layer)) {
            // Moving leaves null pointers behind in the group, which the setSublayers call below
            // then clears away.
            for (auto& sublayer : g->mutableSublayers())
                pending.push_back(std::move(sublayer));
            g->setSublayers({});
            // A mask may be the head of a subtree too, so it is queued before the group lets go of
            // it. Clips are not queued; those built here are single paths.
            if (g->mask())
                pending.push_back(g->mask());
            g->setMask(nullptr);
        }
    }
}

TEST(PDFOptimizer, PassesOnHandBuiltTrees)
{
    // The size handed to the optimiser; a clip of (0, 0, 200, 100) covers it exactly and so cuts
    // nothing.
    const platform::Size page{200, 100};
    struct Case {
        const char* name;
        // Returns the root and stores in keep the layers that the check expects to meet again, by
        // identity and not by equal content.
        std::function<std::shared_ptr<DLPDFGroupLayer>(Layers& keep)> build;
        std::uint64_t optimizations;
        // The expected result of optimizeRoot. It is true wherever the passes run in this table
        // and false where none are enabled.
        bool dissolvesRoot;
        std::function<void(const std::shared_ptr<DLPDFGroupLayer>& root, const Layers& keep)> check;
    };
    const Case cases[] = {
        {"a root clipped to the whole document loses the clip and dissolves",
         [](Layers& keep) {
             keep = {rectLayer(10, 10, 20, 20), rectLayer(50, 10, 20, 20)};
             return group(keep, rectLayer(0, 0, 200, 100, false));
         },
         DLPDFOptimizer::kAllOptimizations, true,
         [](const auto& root, const Layers& keep) {
             EXPECT_FALSE(root->clip());
             // Compares pointers, so the same layer objects must still be there in the same order.
             EXPECT_EQ(root->sublayers(), keep);
         }},
        {"nested rectangle clips become their intersection",
         [](Layers& keep) {
             // Two layers on purpose: a clip around a single filled path may be turned into the
             // fill's outline, as a later case shows, and no clip would be left to look at.
             keep = {rectLayer(0, 0, 20, 20), rectLayer(4, 4, 20, 20)};
             auto inner = group(keep, rectLayer(5, 5, 10, 10, false));
             return group({group({inner}, rectLayer(0, 0, 10, 10, false)), rectLayer(100, 50, 5, 5)});
         },
         DLPDFOptimizer::kAllOptimizations, true,
         [](const auto& root, const Layers& keep) {
             auto merged = groupAt(root, 0);
             ASSERT_TRUE(merged);
             // The outer clip spans 0 to 10 on both axes and the inner one 5 to 15, which leaves 5
             // to 10, a rectangle of size 5 by 5.
             EXPECT_TRUE(clipIs(*merged, platform::BezierPath::bezierPathWithRect(platform::Rect(5, 5, 5, 5))));
             // The layers hang directly under the merged group, so one of the two levels is gone.
             EXPECT_EQ(merged->sublayers(), keep);
         }},
        {"disjoint clips leave nothing, and the emptied group leaves its parent",
         [](Layers& keep) {
             keep = {rectLayer(100, 50, 5, 5)};
             // This clip spans 20 to 30 and the one around it 0 to 10, so they share no area and
             // nothing inside can show.
             auto inner = group({rectLayer(0, 0, 40, 40), rectLayer(4, 4, 30, 30)}, rectLayer(20, 20, 10, 10, false));
             return group({group({inner}, rectLayer(0, 0, 10, 10, false)), keep[0]});
         },
         DLPDFOptimizer::kAllOptimizations, true,
         [](const auto& root, const Layers& keep) { EXPECT_EQ(root->sublayers(), keep); }},
        {"a rectangle around a circle keeps the circle",
         [](Layers& keep) {
             keep = {rectLayer(0, 0, 200, 200), rectLayer(5, 5, 100, 100)};
             // The circle spans 10 to 60 and lies wholly within the surrounding 0 to 100, so the
             // rectangle cuts nothing off it.
             auto inner = group(keep, pathLayer(circle(10, 10, 50, 50), false));
             return group({group({inner}, rectLayer(0, 0, 100, 100, false)), rectLayer(150, 50, 5, 5)});
         },
         DLPDFOptimizer::kAllOptimizations, true,
         [](const auto& root, const Layers& keep) {
             auto merged = groupAt(root, 0);
             ASSERT_TRUE(merged);
             EXPECT_TRUE(clipIs(*merged, circle(10, 10, 50, 50)));
             EXPECT_EQ(merged->sublayers(), keep);
         }},
        // Only a rectangle around the other path makes a trivial
        // intersection: a rectangle inside a circle's bounds may still reach
        // out of the circle, so the two stay apart.
        {"a rectangle inside a circle's bounds stays a group of its own",
         [](Layers& keep) {
             keep = {rectLayer(0, 0, 200, 200), rectLayer(5, 5, 100, 100)};
             // The corner (0, 0) is about 35 from the circle's centre at (25, 25), whose radius is
             // 25. Keeping just this rectangle as the clip would therefore show too much.
             auto inner = group(keep, rectLayer(0, 0, 20, 20, false));
             return group({group({inner}, pathLayer(circle(0, 0, 50, 50), false)), rectLayer(150, 50, 5, 5)});
         },
         DLPDFOptimizer::kAllOptimizations, true,
         [](const auto& root, const Layers& keep) {
             auto outer = groupAt(root, 0);
             ASSERT_TRUE(outer);
             EXPECT_TRUE(clipIs(*outer, circle(0, 0, 50, 50)));
             auto inner = groupAt(outer, 0);
             ASSERT_TRUE(inner);
             EXPECT_EQ(inner->sublayers(), keep);
         }},
        {"two nested groups of opacity 0.5 become one of 0.25",
         [](Layers& keep) {
             keep = {rectLayer(0, 0, 10, 10), rectLayer(20, 0, 10, 10)};
             // Nested opacities multiply: 0.5 * 0.5 = 0.25.
             return group({group({group(keep, nullptr, 0.5)}, nullptr, 0.5), rectLayer(150, 50, 5, 5)});
         },
         DLPDFOptimizer::kAllOptimizations, true,
         [](const auto& root, const Layers& keep) {
             auto merged = groupAt(root, 0);
             ASSERT_TRUE(merged);
             EXPECT_DOUBLE_EQ(merged->opacity(), 0.25);
             EXPECT_EQ(merged->sublayers(), keep);
         }},
        {"two nested groups with shadows stay apart",
         [](Layers& keep) {
             auto inner = group({rectLayer(0, 0, 10, 10), rectLayer(20, 0, 10, 10)});
             // A group has room for one shadow, so merging these two would lose one of them.
             inner->setShadow(visibleShadow());
             auto outer = group({inner});
             outer->setShadow(visibleShadow());
             keep = {inner};
             return group({outer, rectLayer(150, 50, 5, 5)});
         },
         DLPDFOptimizer::kAllOptimizations, true,
         [](const auto& root, const Layers& keep) {
             auto outer = groupAt(root, 0);
             ASSERT_TRUE(outer);
             // The outer group must still hold the inner group itself, not the inner group's
             // paths.
             EXPECT_EQ(outer->sublayers(), keep);
         }},
        {"a clip around one larger filled rectangle becomes the fill's outline",
         [](Layers& keep) {
             // The rectangle covers the whole circle, which spans 10 to 30, so filling the circle
             // paints the same area as filling the rectangle under the clip.
             keep = {rectLayer(0, 0, 100, 100), rectLayer(150, 50, 5, 5)};
             return group({group({keep[0]}, pathLayer(circle(10, 10, 20, 20), false)), keep[1]});
         },
         DLPDFOptimizer::kAllOptimizations, true,
         [](const auto& root, const Layers& keep) {
             // The first layer now sits directly under the root, so its group has been dissolved.
             EXPECT_EQ(root->sublayers(), keep);
             auto filled = std::dynamic_pointer_cast<DLPDFBezierLayer>(keep[0]);
             // The layer was changed in place: keep[0] is the same object as before, with the
             // circle as its path.
             EXPECT_TRUE(foundation::isEqualToBezierPath(filled->bezierPath(), circle(10, 10, 20, 20), 0));
         }},
        {"a translucent group gives its opacity to its only text and dissolves",
         [](Layers& keep) {
             auto text = DLPDFTextLayer::layer();
             platform::TextAttributes attributes;
             attributes.font = platform::Font::systemFont(20);
             text->setText(platform::AttributedString(QStringLiteral("Text"), attributes));
             text->setOpacity(0.8);
             keep = {text, rectLayer(150, 50, 5, 5)};
             // Handing the opacity down is exact because the text is the sole sublayer. With
             // several overlapping ones, fading each by itself would let the lower ones show
             // through.
             return group({group({text}, nullptr, 0.5), keep[1]});
         },
         DLPDFOptimizer::kAllOptimizations, true,
         [](const auto& root, const Layers& keep) {
             EXPECT_EQ(root->sublayers(), keep);
             // The group's 0.5 times the text's own 0.8.
             EXPECT_DOUBLE_EQ(keep[0]->opacity(), 0.4);
         }},
        {"an invisible layer goes, and the group it leaves empty with it",
         [](Layers& keep) {
             auto hidden = rectLayer(0, 0, 10, 10);
             hidden->setOpacity(0);
             keep = {rectLayer(150, 50, 5, 5)};
             auto clipped = group({hidden}, rectLayer(0, 0, 5, 5, false));
             // The shadow must not save the group: once its one sublayer is gone, nothing is left
             // to cast it.
             clipped->setShadow(visibleShadow());
             return group({clipped, keep[0]});
         },
         DLPDFOptimizer::kAllOptimizations, true,
         [](const auto& root, const Layers& keep) { EXPECT_EQ(root->sublayers(), keep); }},
        {"no passes change nothing",
         [](Layers& keep) {
             // Material that the passes would act on if enabled: a clip around one larger fill, an
             // opacity on a lone path, an empty group and, below, a root clip that covers the
             // page.
             auto inner = group({rectLayer(0, 0, 20, 20)}, rectLayer(5, 5, 10, 10, false), 0.5);
             keep = {inner, group({})};
             return group(keep, rectLayer(0, 0, 200, 100, false));
         },
         0, false,
         [](const auto& root, const Layers& keep) {
             // With the passes switched off even the page-sized clip stays, which is why the root
             // doesn't dissolve.
             EXPECT_TRUE(clipIs(*root, platform::BezierPath::bezierPathWithRect(platform::Rect(0, 0, 200, 100))));
             EXPECT_EQ(root->sublayers(), keep);
             auto inner = groupAt(root, 0);
             EXPECT_TRUE(inner->clip());
             EXPECT_DOUBLE_EQ(inner->opacity(), 0.5);
             EXPECT_EQ(inner->sublayers().size(), 1u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layers keep;
        std::shared_ptr<DLPDFGroupLayer> root = c.build(keep);
        DLPDFOptimizer optimizer(page, c.optimizations);
        EXPECT_EQ(optimizer.optimizeRoot(*root), c.dissolvesRoot);
        // The optimiser's record of parents has to be unwound by the end of the run, whichever
        // groups were removed on the way.
        EXPECT_TRUE(optimizer.parents().empty());
        c.check(root, keep);
    }
}

TEST(PDFOptimizer, TrivialIntersections)
{
    const platform::BezierPath square = platform::BezierPath::bezierPathWithRect(platform::Rect(0, 0, 10, 10));
    const platform::BezierPath inside = circle(2, 2, 4, 4);
    const struct {
        const char* name;
        // The two kinds of nothing differ: nullopt is no path at all and restricts nothing, while
        // an empty path encloses nothing and so makes the intersection empty.
        std::optional<platform::BezierPath> path, other;
        // For the two rectangles, x 0 to 10 meets 5 to 15 and y 0 to 10 meets -5 to 5, which
        // leaves x 5 to 10 and y 0 to 5.
        std::optional<platform::BezierPath> expected; // none: no trivial answer
    } cases[] = {
        {"no path gives the other", std::nullopt, inside, inside},
        {"an empty path gives an empty path", platform::BezierPath(), square, platform::BezierPath()},
        {"apart gives an empty path", square, circle(20, 20, 4, 4), platform::BezierPath()},
        {"two rectangles", square, platform::BezierPath::bezierPathWithRect(platform::Rect(5, -5, 10, 10)),
         platform::BezierPath::bezierPathWithRect(platform::Rect(5, 0, 5, 5))},
        {"a path inside a rectangle", square, inside, inside},
        {"a rectangle around a path", inside, square, inside},
        {"overlapping curves need clipping", circle(0, 0, 10, 10), circle(5, 5, 10, 10), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<platform::BezierPath> got = DLPDFOptimizer::trivialIntersectionOfPath(c.path, c.other);
        // An ASSERT, because the comparison below dereferences both values: once this has passed,
        // a result implies an expected path.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got)
            EXPECT_TRUE(foundation::isEqualToBezierPath(*got, *c.expected, 0));
    }
}

TEST(PDFOptimizer, ClipsInsideOuterClipsAreRedundant)
{
    // The outer clip already cuts more than the inner one, whose content
    // reaches beyond it: the inner clip goes, the outer stays.
    auto inner = group({rectLayer(0, 0, 100, 100), rectLayer(10, 10, 100, 100)}, rectLayer(0, 0, 50, 50, false));
    // Keeps the inner group from merging into the outer one, so the loss of its clip can be seen
    // by itself.
    inner->setShadow(visibleShadow());
    // This clip spans 10 to 30, inside both the inner clip's 0 to 50 and the root's 0 to 40, so it
    // is the one that decides what shows.
    auto outer = group({inner, rectLayer(5, 5, 100, 100)}, rectLayer(10, 10, 20, 20, false));
    auto root = group({outer, rectLayer(150, 50, 5, 5)}, rectLayer(0, 0, 40, 40, false));
    DLPDFOptimizer optimizer(platform::Size{200, 100});
    optimizer.optimizeRoot(*root);
    // The test's own pointer still refers to the group in the tree, so the change is visible
    // without searching for it.
    EXPECT_FALSE(inner->clip());
    EXPECT_TRUE(clipIs(*outer, platform::BezierPath::bezierPathWithRect(platform::Rect(10, 10, 20, 20))));
}

TEST(PDFOptimizer, TreesDeeperThanTheStackEndWithoutACrash)
{
    // Each level: a clip, a shadow (so levels do not merge) and a path.
    std::shared_ptr<DLPDFGroupLayer> root = group({rectLayer(0, 0, 10, 10)});
    // Points at the deepest group so far; the loop appends to it and moves on, so building needs
    // no recursion either.
    std::shared_ptr<DLPDFGroupLayer> level = root;
    for (int i = 0; i < 10000; ++i) {
        // The fill is larger than the clip, so the clip does cut something. The remainder shifts
        // the clip by 0 to 6, so neighbouring levels have different clips.
        auto next = group({rectLayer(0, 0, 300, 300)}, rectLayer(i % 7, 0, 100, 100, false));
        next->setShadow(visibleShadow());
        level->mutableSublayers().push_back(next);
        level = next;
    }
    DLPDFOptimizer optimizer(platform::Size{200, 100});
    // The root has no clip, opacity or shadow of its own and may dissolve. These checks are
    // EXPECTs so that a failure still reaches dismantle; an early return would drop the deep tree
    // through nested destructors.
    EXPECT_TRUE(optimizer.optimizeRoot(*root));
    EXPECT_TRUE(optimizer.parents().empty());
    EXPECT_FALSE(root->sublayers().empty());
    // The root is passed as a copy of the pointer, so the group outlives the call, but it is empty
    // by then and cheap to release at the end of the test.
    dismantle(root);
}

} // namespace pdfoptimizertest
