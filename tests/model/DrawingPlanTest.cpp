// The drawing decisions both code writers share: which of a group's children
// are drawn and how conditional blocks open, join as else parts and close
// around them; where a frame rectangle's parts come from; what moves a fill;
// what a path graphic paints and how it is set apart from what lies under it.

#include "RectangularTestSupport.h"

#include "model/graphics/DLDrawingPlan.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/graphics/DLPolygon.h"
#include "model/graphics/DLBezier.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"

#include <cmath>
#include <functional>
#include <set>
#include <utility>

using platform::Rect;

namespace {

class DrawingPlanTest : public RectangularTest {
protected:
    // Each step as text: "x" when it closes the open block first, then "C"
    // (opens a condition), "E" (opens an else part) or "-"; "end" last when
    // a block stays open.
    static std::vector<std::string> describe(const DLGroupContentPlan& plan)
    {
        std::vector<std::string> steps;
        for (const DLGroupChildStep& step : plan.children) {
            std::string s = step.closesBlock ? "x" : "";
            s += step.opens == DLGroupChildStep::Opens::Condition ? "C"
                : step.opens == DLGroupChildStep::Opens::Else     ? "E"
                                                                  : "-";
            steps.push_back(s);
        }
        if (plan.closesBlockAtEnd)
            steps.push_back("end");
        return steps;
    }
};

TEST_F(DrawingPlanTest, GroupChildrenShareJoinAndCloseConditionalBlocks)
{
    struct Case {
        const char* name;
        std::vector<qint64> modes;
        bool scaleBlocks;
        std::vector<std::string> steps;
    } const cases[] = {
        // Two above scale 1 share a block, the one below joins as its else
        // part, the next opens again (an else part takes no else), and a
        // child always shown closes it.
        {"scale pair", {2, 2, 3, 2, 1}, true, {"C", "-", "xE", "xC", "x-"}},
        {"always shown", {1, 1}, true, {"-", "-"}},
        {"open at the end", {1, 3}, true, {"-", "C", "end"}},
        // Children never shown have no test and are left out.
        {"never shown", {2, 0, 4, 2}, true, {"C", "-", "end"}},
        // A writer that tests no scale draws every mode in no block.
        {"no scale blocks", {2, 3, 1}, false, {"-", "-", "-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto group = newGroup();
        for (qint64 mode : c.modes)
            newRect(group)->setVisibilityMode(mode);
        const auto same = [&c](const DLGraphic* child, const DLGraphic* previous) {
            return DLHasSameVisibility(child, previous, c.scaleBlocks,
                                       [](const DLGraphic&, const DLGraphic&) { return false; });
        };
        const auto plan = DLGroupContentPlanOf(
            *group, [](const DLGraphic&) { return true; }, c.scaleBlocks, same);
        EXPECT_EQ(describe(plan), c.steps);
    }
}

// Unselected children are walked into only when they are plain groups, and
// then open no block; the clip is never a child to draw.
TEST_F(DrawingPlanTest, UnselectedChildrenAndTheClip)
{
    auto group = newGroup();
    auto clip = newRect(group);
    auto hidden = newRect(group);
    auto inner = newGroup(group);
    auto shown = newRect(group);
    hidden->setVisibilityMode(2);
    inner->setVisibilityMode(2);
    shown->setVisibilityMode(2);
    group->setClip(clip);
    step();
    const std::set<const DLGraphic*> selected = {clip.get(), shown.get()};
    const auto plan = DLGroupContentPlanOf(
        *group, [&](const DLGraphic& g) { return selected.count(&g) > 0; }, true,
        [](const DLGraphic*, const DLGraphic*) { return false; });
    ASSERT_EQ(plan.children.size(), 2u);
    EXPECT_EQ(plan.children[0].child, inner);
    EXPECT_TRUE(plan.children[0].plainGroup);
    EXPECT_FALSE(plan.children[0].selected);
    EXPECT_EQ(plan.children[0].opens, DLGroupChildStep::Opens::Nothing);
    EXPECT_EQ(plan.children[1].child, shown);
    EXPECT_EQ(plan.children[1].opens, DLGroupChildStep::Opens::Condition);
    EXPECT_TRUE(plan.closesBlockAtEnd);
}

TEST_F(DrawingPlanTest, VisibilityTestsAndSameVisibility)
{
    auto a = newRect();
    auto b = newRect();
    a->setVisibilityMode(2);
    b->setVisibilityMode(3);
    EXPECT_EQ(DLVisibilityTestOf(*a), DLVisibilityTest::AboveScaleOne);
    EXPECT_EQ(DLVisibilityTestOf(*b), DLVisibilityTest::AtMostScaleOne);
    const auto never = [](const DLGraphic&, const DLGraphic&) { return false; };
    EXPECT_TRUE(DLHasSameVisibility(nullptr, nullptr, true, never));
    EXPECT_FALSE(DLHasSameVisibility(a.get(), nullptr, true, never));
    EXPECT_FALSE(DLHasSameVisibility(a.get(), b.get(), true, never));
    EXPECT_TRUE(DLHasSameVisibility(a.get(), b.get(), false, never));
    b->setIsHidden(true);
    EXPECT_FALSE(DLHasSameVisibility(a.get(), b.get(), false, never));
}

TEST_F(DrawingPlanTest, FrameRectPartsAreStoredNumbersUnlessBound)
{
    const DLFrameRectPlan none = DLFrameRectPlanOf(nullptr);
    EXPECT_EQ(none.width.source, DLFrameRectPart::Source::Value);
    EXPECT_EQ(none.width.value, 0);
    EXPECT_FALSE(none.resizesInFrame);

    auto r = newRect();
    r->setFrame(Rect(5, 6, 30, 40));
    step();
    const DLFrameRectPlan plan = DLFrameRectPlanOf(r.get());
    const Rect rect = r->originAwareRectInOutermostUntransformedShapeSpace();
    for (const auto& [part, value] : {std::pair{plan.x, rect.origin.x}, std::pair{plan.y, rect.origin.y},
                                      std::pair{plan.width, 30.0}, std::pair{plan.height, 40.0}}) {
        EXPECT_EQ(part.source, DLFrameRectPart::Source::Value);
        EXPECT_DOUBLE_EQ(part.value, value);
    }
}

// The frame rectangle's place is found in one walk up the hierarchy: it must
// agree with the rectangle the graphic walk adds up and the origin the first
// transformed graphic gives it, wherever the walk stops.
TEST_F(DrawingPlanTest, OutermostUntransformedRectAgreesWithItsTwoWalks)
{
    struct Case {
        const char* name;
        double outerRotation;
        double leafScale;
        bool flipped;
    } const cases[] = {
        {"untransformed up to the root", 0, 1, false},
        {"a rotated group stops the walk", 30, 1, false},
        {"a transformed graphic answers itself", 0, 2, false},
        {"flipped canvas", 0, 1, true},
        {"flipped canvas, rotated group", 30, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas->setIsFlipped(c.flipped);
        canvas->rootGroup()->setAnchorX(1000);
        auto beside = newRect();
        beside->setWidth(7);
        beside->setHeight(9);
        beside->setAnchorX(3);
        beside->setAnchorY(4);
        auto outer = newGroup();
        outer->setAnchorX(100);
        outer->setAnchorY(7);
        outer->setRotation(c.outerRotation);
        newRect(outer);
        auto inner = newGroup(outer);
        inner->setAnchorX(10);
        inner->setAnchorY(20);
        auto leaf = newRect(inner);
        leaf->setWidth(30);
        leaf->setHeight(40);
        leaf->setY(c.flipped ? -40 : 0); // the default place, so the leaf is untransformed
        leaf->setAnchorX(5);
        leaf->setAnchorY(6);
        leaf->setScaleX(c.leafScale);
        step();
        for (const std::shared_ptr<DLRectangularGraphic>& graphic :
             {leaf, std::static_pointer_cast<DLRectangularGraphic>(inner),
              std::static_pointer_cast<DLRectangularGraphic>(outer), beside}) {
            Rect expected = graphic->rectInOutermostUntransformedGraphic_ShapeSpace();
            const auto first = graphic->firstTransformedGraphicInHierarchy();
            if (const auto group = std::dynamic_pointer_cast<DLGroup>(first))
                expected.origin = group->originAwareOriginOfRect(expected);
            else
                expected.origin = first ? first->originAwareOriginOfRect(expected) : platform::Point{0, 0};
            const Rect rect = graphic->originAwareRectInOutermostUntransformedShapeSpace();
            // Exactly, sign of zero included: -0 and 0 print differently in code.
            for (const auto& [got, want] : {std::pair{rect.origin.x, expected.origin.x},
                                            std::pair{rect.origin.y, expected.origin.y},
                                            std::pair{rect.size.width, expected.size.width},
                                            std::pair{rect.size.height, expected.size.height}}) {
                EXPECT_EQ(got, want);
                EXPECT_EQ(std::signbit(got), std::signbit(want));
            }
        }
        // The untransformed leaf is placed by both groups' anchors; the
        // rotated group stops the walk at the inner group's. A flipped
        // canvas moves only y, so x tells that the flipped rows walk too.
        if (c.leafScale == 1) {
            const Rect rect = leaf->originAwareRectInOutermostUntransformedShapeSpace();
            EXPECT_DOUBLE_EQ(rect.origin.x, c.outerRotation == 0 ? 115 : 15);
        }
    }
}

// Each step applies on its own: a rotation alone needs no translation.
TEST_F(DrawingPlanTest, TransformStepsApplyOneByOne)
{
    struct Case {
        const char* name;
        std::function<void(DLRectangularGraphic&)> set;
        bool translate, rotate, scale;
    } const cases[] = {
        {"identity", [](DLRectangularGraphic&) {}, false, false, false},
        {"anchor", [](DLRectangularGraphic& g) { g.setAnchor(platform::Point(5, 0)); }, true, false, false},
        {"rotation", [](DLRectangularGraphic& g) { g.setRotation(30); }, false, true, false},
        {"scale", [](DLRectangularGraphic& g) { g.setScaleX(2); }, false, false, true},
        {"nearly identity", [](DLRectangularGraphic& g) { g.setRotation(0.0001); }, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = newRect();
        r->setAnchor(platform::Point(0, 0));
        c.set(*r);
        step();
        const DLTransformSteps steps = DLTransformStepsOf(*r);
        EXPECT_EQ(steps.translate, c.translate);
        EXPECT_EQ(steps.rotate, c.rotate);
        EXPECT_EQ(steps.scale, c.scale);
    }
    EXPECT_FALSE(DLTransformStepsOf(*DLGraphic::graphicWithCanvas<DLPathGraphic>(canvas)).translate);
}

// An anchor follows no frame outside one, nor the canvas's root group.
TEST_F(DrawingPlanTest, AnchorFollowsOnlyAFrame)
{
    auto r = newRect();
    EXPECT_EQ(DLAnchorResizingOf(*r, nullptr, true, false).frame, nullptr);
    EXPECT_EQ(DLAnchorResizingOf(*r, canvas->rootGroup(), true, false).frame, nullptr);
    EXPECT_EQ(DLSingleRectVariableOf(r.get()), nullptr);
    EXPECT_EQ(DLSingleRectVariableOf(nullptr), nullptr);
}

TEST_F(DrawingPlanTest, FramesMoveFillsAndPoints)
{
    auto path = DLGraphic::graphicWithCanvas<DLPathGraphic>(canvas);
    EXPECT_TRUE(DLHasDynamicFillGeometry(*path, true, true));
    EXPECT_FALSE(DLHasDynamicFillGeometry(*path, false, false));
    // A graphic in no group follows no frame; one that is no Bézier, its group.
    EXPECT_EQ(DLBezierFrameForPoint(path.get(), 0, 0, {}), nullptr);
    auto group = newGroup();
    auto rect = newRect(group);
    EXPECT_EQ(DLBezierFrameForPoint(rect.get(), 0, 0, {}), group);

    // A polygon's y alignment turns over on a flipped canvas, its x never.
    auto polygon = DLGraphic::graphicWithCanvas<DLPolygon>(canvas);
    EXPECT_EQ(DLPolygonPointAlignment(rect.get(), nullptr, true, false), 2);
    EXPECT_EQ(DLPolygonPointAlignment(polygon.get(), nullptr, true, true), polygon->xAlignment());
    const qint64 y = polygon->yAlignment();
    EXPECT_EQ(DLPolygonPointAlignment(polygon.get(), nullptr, false, true), y == 0 || y == 1 ? 1 - y : y);
}

TEST_F(DrawingPlanTest, PathPaintFollowsTheItemsThatAreSet)
{
    using Kind = DLPathPaintPlan::FillKind;
    const auto library = document->library();
    const auto shadow = DLShadow::shadowWithName(QStringLiteral("s"), nullptr, 1, 1, 1, 1, library);
    const auto gradient = library->addGradientWithName(QStringLiteral("g"), library->blackColor(), library->grayColor());
    const std::shared_ptr<DLLibraryItem> none = DLNullItem::nullItem();
    struct Case {
        const char* name;
        std::shared_ptr<DLLibraryItem> fill, stroke, shadow;
        QString text;
        bool bezier;
        DLPathPaintPlan expected;
    } const cases[] = {
        {"nothing set", none, none, shadow, {}, false, {}},
        {"colour fill with its shadows", library->grayColor(), none, shadow, {}, false,
         {true, Kind::Color, true, true, false, false, false, false, false}},
        {"gradient fill, no shadows", gradient, none, none, {}, false, {true, Kind::Gradient}},
        {"stroke with its shadow", none, library->blackColor(), shadow, {}, false,
         {false, Kind::Other, false, false, true, true}},
        {"text with its shadows", none, none, shadow, QStringLiteral("Hi"), false,
         {false, Kind::Other, false, false, false, false, true, true, true}},
        {"no text where none is supported", none, none, shadow, QStringLiteral("Hi"), true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<DLPathGraphic> g = c.bezier ? std::shared_ptr<DLPathGraphic>(DLGraphic::graphicWithCanvas<DLBezier>(canvas))
                                                    : DLGraphic::graphicWithCanvas<DLPathGraphic>(canvas);
        g->setFill(c.fill);
        g->setStrokeColor(c.stroke);
        for (auto set : {&DLPathGraphic::setFillOuterShadow, &DLPathGraphic::setFillInnerShadow,
                         &DLPathGraphic::setStrokeShadow, &DLPathGraphic::setTextOuterShadow,
                         &DLPathGraphic::setTextInnerShadow})
            ((*g).*set)(c.shadow);
        if (!c.text.isEmpty())
            g->setText(c.text);
        const DLPathPaintPlan plan = DLPathPaintPlanOf(*g);
        const DLPathPaintPlan& e = c.expected;
        EXPECT_EQ(plan.fill, e.fill);
        EXPECT_EQ(plan.fillKind, e.fillKind);
        EXPECT_EQ(plan.fillOuterShadow, e.fillOuterShadow);
        EXPECT_EQ(plan.fillInnerShadow, e.fillInnerShadow);
        EXPECT_EQ(plan.stroke, e.stroke);
        EXPECT_EQ(plan.strokeShadow, e.strokeShadow);
        EXPECT_EQ(plan.text, e.text);
        EXPECT_EQ(plan.textOuterShadow, e.textOuterShadow);
        EXPECT_EQ(plan.textInnerShadow, e.textInnerShadow);
    }
}

TEST_F(DrawingPlanTest, IsolationByAlphaAndBlendModeTakesALayerOnlyForSeveralPaints)
{
    const auto library = document->library();
    struct Case {
        const char* name;
        double alpha;
        qint32 blendMode;
        bool stroke; // a second paint besides the fill
        DLIsolation expected;
    } const cases[] = {
        {"opaque", 1, 0, true, {}},
        {"nearly opaque", 1 - 1e-4, 0, true, {}},
        {"translucent, one paint", 0.5, 0, false, {true, false, false}},
        {"translucent, two paints", 0.5, 0, true, {true, false, true}},
        {"blend mode, two paints", 1, 1, true, {false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = DLGraphic::graphicWithCanvas<DLPathGraphic>(canvas);
        g->setFill(library->grayColor());
        g->setStrokeColor(c.stroke ? std::shared_ptr<DLLibraryItem>(library->blackColor()) : DLNullItem::nullItem());
        g->setAlpha(c.alpha);
        g->setBlendMode(c.blendMode);
        const DLIsolation isolation = DLIsolationOf(*g);
        EXPECT_EQ(isolation.alpha, c.expected.alpha);
        EXPECT_EQ(isolation.blendMode, c.expected.blendMode);
        EXPECT_EQ(isolation.layer, c.expected.layer);
        EXPECT_EQ(isolation.isolated(), c.expected.alpha || c.expected.blendMode);
    }
}

} // namespace
