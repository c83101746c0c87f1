// Changing a rectangular graphic's stored geometry: equality, undo
// coalescing and action names, limits, display values on ordinary and
// flipped canvases, moving the graphic or its anchor, bound anchors that are
// limited, and the group's dimension bracket.

#include "PathTestSupport.h"
#include "RectangularTestSupport.h"

#include "support/TestSupport.h"

#include "expressions/DLLimit.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLStar.h"
#include "model/providers/DLValueProvider.h"
#include "platform/ArrayController.h"
#include "platform/Assert.h"
#include "platform/KeyValue.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

using Graphic = DLRectangularGraphic;
using Setter = std::function<void(Graphic&, double)>;
using Getter = std::function<double(const Graphic&)>;

// One stored value of a rectangular graphic, with its setter and getter wrapped as functions, so
// that a table row can name a property and a single loop can drive all of them.
struct Property {
    const char* name;
    Setter set;
    Getter get;
};

const Property kProperties[] = {
    {"x", [](Graphic& g, double v) { g.setX(v); }, [](const Graphic& g) { return g.x(); }},
    {"y", [](Graphic& g, double v) { g.setY(v); }, [](const Graphic& g) { return g.y(); }},
    {"width", [](Graphic& g, double v) { g.setWidth(v); }, [](const Graphic& g) { return g.width(); }},
    {"height", [](Graphic& g, double v) { g.setHeight(v); }, [](const Graphic& g) { return g.height(); }},
    {"anchorX", [](Graphic& g, double v) { g.setAnchorX(v); }, [](const Graphic& g) { return g.anchorX(); }},
    {"anchorY", [](Graphic& g, double v) { g.setAnchorY(v); }, [](const Graphic& g) { return g.anchorY(); }},
    {"rotation", [](Graphic& g, double v) { g.setRotation(v); }, [](const Graphic& g) { return g.rotation(); }},
    {"scaleX", [](Graphic& g, double v) { g.setScaleX(v); }, [](const Graphic& g) { return g.scaleX(); }},
    {"scaleY", [](Graphic& g, double v) { g.setScaleY(v); }, [](const Graphic& g) { return g.scaleY(); }},
    {"alpha", [](Graphic& g, double v) { g.setAlpha(v); }, [](const Graphic& g) { return g.alpha(); }},
};

// Finds the row by comparing text, because two equal string literals need not have the same
// address.
const Property& property(const char* name)
{
    for (const Property& p : kProperties)
        if (QLatin1String(p.name) == QLatin1String(name))
            return p;
    // A misspelt name in a test's table ends that test with an exception instead of quietly
    // exercising some other property.
    throw std::logic_error("no such property");
}

// A graphic that forgot to publish the limits its setters need.
class UnlimitedGraphic : public DLRectangularGraphic {
public:
    // The switch is read at every call, so one instance can publish the full list while it is
    // being set up and an empty one afterwards. Two instances of this class can also disagree at
    // the same moment, which the limit lookup test relies on.
    std::vector<std::pair<QString, DLLimitPtr>> propertyLimits() const override
    {
        return forgetful ? std::vector<std::pair<QString, DLLimitPtr>>{} : DLRectangularGraphic::propertyLimits();
    }
    bool forgetful = false;
};

} // namespace

// Each property is set to exactly what its getter has just returned. The undo step count and the
// recorder are taken anew for each property, so a failure points at the one setter that skipped
// its equality test.
TEST_F(RectangularTest, AnEqualValueRegistersAndAnnouncesNothing)
{
    auto g = newRect();
    g->setAlpha(0.5);
    step();
    for (const Property& p : kProperties) {
        if (QLatin1String(p.name) == QLatin1String("alpha"))
            continue;  // opacity has no equality test
        const int steps = document->undoManager().undoStepCount();
        ChangeRecorder recorder(document);
        p.set(*g, p.get(*g));
        step();
        EXPECT_EQ(document->undoManager().undoStepCount(), steps) << p.name;
        EXPECT_EQ(recorder.count(), 0) << p.name;
    }
}

// Two different values are set before the event ends and must merge into one undo step. The rows
// also pin down the coalescing key: x and y share one, as do width and height, while each anchor
// axis and each scale axis has its own.
TEST_F(RectangularTest, SettersUndoInOneStepPerGroupUnderTheirActionName)
{
    struct Case {
        const char* property;
        double first, second;
        const char* actionName;
        const char* coalescing;
    };
    const Case cases[] = {
        {"x", 5, 9, "Change Origin", "DLPosition"},
        {"y", 5, 9, "Change Origin", "DLPosition"},
        {"width", 50, 60, "Change Dimensions", "DLDimensions"},
        {"height", 50, 60, "Change Dimensions", "DLDimensions"},
        {"anchorX", 3, 4, "Move Graphic", "DLAnchorX"},
        {"anchorY", 3, 4, "Move Graphic", "DLAnchorY"},
        {"rotation", 10, 20, "Change Rotation", "DLRotation"},
        {"scaleX", 2, 3, "Change Scale", "DLScaleX"},
        {"scaleY", 2, 3, "Change Scale", "DLScaleY"},
        {"alpha", 0.5, 0.25, "Change Opacity", "DLRectangularGraphicAlpha"},
    };
    for (const Case& c : cases) {
        auto g = newRect();
        const Property& p = property(c.property);
        // Kept from before both changes, because one undo has to lead back here and not to the
        // first value. A width going 100, 50, 60 must return to 100; getting 50 would mean the two
        // changes were recorded separately.
        const double before = p.get(*g);
        const int steps = document->undoManager().undoStepCount();
        // No group is open: the first change opens the event's group, which
        // empties the coalescing table, and must still leave its mark there.
        p.set(*g, c.first);
        // Asked between the two changes, since this mark is what lets the second change join the
        // first.
        EXPECT_TRUE(document->undoManager().isCoalescingObject(*g, QString::fromLatin1(c.coalescing))) << c.property;
        p.set(*g, c.second);
        step();
        EXPECT_EQ(p.get(*g), c.second) << c.property;
        EXPECT_EQ(document->undoManager().undoStepCount(), steps + 1) << c.property;
        EXPECT_EQ(document->undoManager().undoActionName(), QString::fromLatin1(c.actionName)) << c.property;
        document->undoManager().undo();
        EXPECT_EQ(p.get(*g), before) << c.property;
        document->undoManager().redo();
        EXPECT_EQ(p.get(*g), c.second) << c.property;
    }
}

// Origin and size coalesce under different keys, yet all five changes come before the same step,
// so a single undo takes back both. The change of y between the two changes of x must not split
// them either.
TEST_F(RectangularTest, PositionAndSizeShareOneStepEach)
{
    auto g = newRect();
    g->setX(4);
    g->setY(6);
    g->setX(8);
    g->setWidth(30);
    g->setHeight(40);
    step();
    document->undoManager().undo();
    EXPECT_EQ(g->position(), (platform::Point{0, 0}));
    EXPECT_EQ(g->frame(), platform::Rect(0, 0, 100, 100));
}

TEST_F(RectangularTest, StoredValuesPassThroughTheLimits)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* property;
        double input, stored;
    };
    // Values below a minimum are raised to it. A scale keeps its sign, so -0.0001 becomes -0.001,
    // while zero goes to the positive side. NaN and infinity fall back to a finite value: the
    // minimum for width and scale, 0 for rotation, origin and anchor. Infinity is therefore not
    // treated as a very large scale; it is stored as 0.001.
    const Case cases[] = {
        {"width", 0.5, 1},       {"height", -3, 1},        {"width", nan, 1},      {"alpha", 1.5, 1},
        {"alpha", -0.5, 0},      {"scaleX", 0.0001, 0.001}, {"scaleX", -0.0001, -0.001},
        {"scaleY", 0, 0.001},    {"scaleY", nan, 0.001},    {"scaleX", inf, 0.001}, {"rotation", nan, 0},
        {"x", inf, 0},           {"y", nan, 0},             {"anchorX", nan, 0},    {"anchorY", -inf, 0},
    };
    for (const Case& c : cases) {
        auto g = newRect();
        const Property& p = property(c.property);
        p.set(*g, c.input);
        EXPECT_EQ(p.get(*g), c.stored) << c.property << " " << c.input;
        // No transform ever divides by a zero scale.
        EXPECT_TRUE(g->shapeFromCanvasTransform().isFinite()) << c.property;
    }
}

TEST_F(RectangularTest, DisplayValuesOnOrdinaryAndFlippedCanvases)
{
    auto g = newRect();
    // Display values are rounded to five decimals: 10.0000049 shows as 10, and 3.123456 below
    // shows as 3.12346.
    g->setWidth(10.0000049);
    EXPECT_EQ(g->displayWidth(), 10);
    g->setHeight(3.123456);
    EXPECT_EQ(g->displayHeight(), 3.12346);
    g->setY(7);
    EXPECT_EQ(g->displayY(), 7);

    flip();
    auto f = newRect();
    EXPECT_EQ(f->displayY(), 0);
    // The displayed anchor of an untransformed graphic is its visible
    // top-left corner, y pointing down; of a transformed one the anchor.
    EXPECT_EQ(f->displayAnchorY(), -100);
    // In the model y points up, so on a flipped canvas the displayed y is the top edge with its
    // sign reversed. Showing 5 needs y + height = -5, which for a height of 100 gives y = -105.
    f->setDisplayY(5);
    EXPECT_EQ(f->y(), -105);
    EXPECT_EQ(f->displayY(), 5);
    // The displayed y is measured from the anchor, so changing it leaves the displayed anchor
    // where it was.
    EXPECT_EQ(f->displayAnchorY(), -100);
    // Moving the anchor itself does show, with the sign reversed: 110 in the model reads as -110.
    f->setAnchorY(110);
    EXPECT_EQ(f->displayAnchorY(), -110);
}

// The edge that must stay depends on the canvas. Unflipped it is y itself, which stays 0. Flipped
// it is y + height, so going from 100 to 40 high has to move y from -100 to -40.
TEST_F(RectangularTest, DisplayHeightKeepsTheVisibleTopEdge)
{
    for (bool flipped : {false, true}) {
        canvas->setIsFlipped(flipped);
        step();
        auto g = newRect();
        g->setDisplayHeight(40);
        step();
        EXPECT_EQ(g->height(), 40) << flipped;
        if (flipped)
            EXPECT_NEAR(g->y() + g->height(), 0, 1e-9);  // the top edge in model space
        else
            EXPECT_NEAR(g->y(), 0, 1e-9);
        // The display setter may hold a lock and a change bracket while it corrects size and
        // position together; both must be closed again once it is done.
        EXPECT_FALSE(canvas->isAutoresizingInProgress());
        EXPECT_FALSE(document->isBeingChanged());
    }
}

TEST_F(RectangularTest, ADisplaySizeBelowTheMinimumKeepsTheVisibleEdgesToo)
{
    // A side stops at its minimum of 1; the kept edge is placed for the size
    // the graphic gets, not the one asked for (which moved a graphic on a
    // y-down canvas up by the difference at every such edit, and turned a
    // graphic given a negative width over its left edge). A group of two
    // 20 × 10 rectangles side by side, 50 wide, stops where its children stop:
    // as high as they are, and as wide as 2.5 (each child then 1 wide), which
    // the children, following in whole points, reach at 3.
    struct Case {
        // The value typed in, the side expected in the ordinary case, and the side expected when a
        // group's width is set. The last differs because the group's width is shared between two
        // children and a gap.
        double asked, size, groupWidth;
    };
    const Case cases[] = {{0, 1, 3}, {-5, 1, 3}, {0.5, 1, 3}, {1, 1, 3}, {7, 7, 7}};
    // Kind of graphic, side, canvas direction and typed value are combined in full, 40 runs in
    // all, because the edge to keep differs between them.
    for (bool group : {false, true})
        for (bool height : {true, false})
            for (bool flipped : {false, true})
                for (const Case& c : cases) {
                    SCOPED_TRACE(testing::Message() << (group ? "group" : "rectangle") << ", "
                                                    << (height ? "height" : "width") << ", flipped " << flipped
                                                    << ", asked " << c.asked);
                    // The group is put together on a y-up canvas, then shown either way.
                    canvas->setIsFlipped(flipped && !group);
                    step();
                    std::shared_ptr<DLRectangularGraphic> g;
                    if (group) {
                        auto gr = newGroup();
                        // The children cover 0 to 20 and 30 to 50, so the gap of 10 counts towards
                        // the group's width of 50. Scaling that to 2.5 makes each child 20 / 50 ×
                        // 2.5 = 1 wide.
                        for (double x : {0.0, 30.0}) {
                            auto r = newRect(gr);
                            r->setWidth(20);
                            r->setHeight(10);
                            r->setX(x);
                            r->setY(0);
                        }
                        g = gr;
                    } else {
                        g = newRect();
                        g->setWidth(20);
                        g->setHeight(10);
                    }
                    canvas->setIsFlipped(flipped);
                    step();
                    g->setDisplayX(10);
                    // A position away from zero makes a wrong sign or a shifted edge visible. For
                    // the plain rectangle on a flipped canvas, 83 with a height of 10 means y =
                    // -93; once the height stops at 1, y has to become -84 for the display to go
                    // on reading 83.
                    g->setDisplayY(83);
                    step();
                    // Kept as a function so that the same request can be made twice. The second
                    // call starts from a graphic already at its limit, where a correction based on
                    // the requested size would shift it again.
                    const auto setSize = [&] {
                        if (height)
                            g->setDisplayHeight(c.asked);
                        else
                            g->setDisplayWidth(c.asked);
                        step();
                    };
                    // The group's height follows the ordinary column, since its children are as
                    // high as the group itself and reach 1 together with it.
                    const double size = group && !height ? c.groupWidth : c.size;
                    setSize();
                    EXPECT_NEAR(height ? g->height() : g->width(), size, 1e-9);
                    EXPECT_NEAR(g->displayX(), 10, 1e-9);
                    EXPECT_NEAR(g->displayY(), 83, 1e-9);
                    setSize();  // again: nothing moves
                    EXPECT_NEAR(height ? g->height() : g->width(), size, 1e-9);
                    EXPECT_NEAR(g->displayX(), 10, 1e-9);
                    EXPECT_NEAR(g->displayY(), 83, 1e-9);
                }
}

TEST_F(RectangularTest, AGroupGetsTheSizeTypedAboveWhatItsContentAllows)
{
    // What a group's content allows counts only children that stop at a
    // least size: a path scales to any size (a straight line is 0.001
    // across), and a side the children reach in whole points that would fall
    // below their least one is raised, with the top edge kept for it.
    struct Case {
        const char* what;
        // When the flag is set, the rect's opposite corners are the ends of a line, so a rect
        // without height gives a horizontal line and one without width a vertical line.
        std::vector<std::pair<bool, Rect>> content;  // (a line through the rect's middle?, rect)
        bool height;
        double asked, size;
    };
    // In the first two rows the line has practically no extent across the side being changed;
    // holding it to a minimum of 1 would keep the group from shrinking from 50 to 40 or from 100
    // to 40. In the third, going down from 10.8 in whole points passes 1.8 and then 0.8, which is
    // below 1, so a request for 1.2 ends at 1.8.
    const Case cases[] = {
        {"a rectangle and a horizontal line", {{false, Rect(0, 0, 100, 50)}, {true, Rect(0, 25, 100, 0)}}, true, 40, 40},
        {"a rectangle and a vertical line", {{false, Rect(0, 0, 100, 50)}, {true, Rect(50, 0, 0, 50)}}, false, 40, 40},
        {"a child 10.8 high given 1.2", {{false, Rect(0, 0, 20, 10.8)}}, true, 1.2, 1.8},
    };
    for (bool flipped : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", flipped " << flipped);
            // The previous round may have left the canvas flipped. The content's coordinates are
            // meant for a y-up canvas, so the group is built there before the direction under test
            // is set.
            canvas->setIsFlipped(false);
            step();
            auto group = newGroup();
            for (const auto& [line, r] : c.content) {
                if (line) {
                    const Point a{r.origin.x, r.origin.y}, b{r.origin.x + r.size.width, r.origin.y + r.size.height};
                    auto path = DLBezier::bezierWithBezierPath(polyline({a, b}, false), canvas);
                    // Stops here on a missing path, as the group would otherwise be handed a null
                    // graphic.
                    ASSERT_TRUE(path);
                    group->addGraphic(path);
                } else {
                    auto rect = newRect(group);
                    rect->setWidth(r.size.width);
                    rect->setHeight(r.size.height);
                    rect->setX(r.origin.x);
                    rect->setY(r.origin.y);
                }
            }
            canvas->setIsFlipped(flipped);
            step();
            group->setDisplayX(10);
            group->setDisplayY(83);
            step();
            if (c.height)
                group->setDisplayHeight(c.asked);
            else
                group->setDisplayWidth(c.asked);
            step();
            EXPECT_NEAR(c.height ? group->height() : group->width(), c.size, 1e-9);
            EXPECT_NEAR(group->displayX(), 10, 1e-9);
            EXPECT_NEAR(group->displayY(), 83, 1e-9);
        }
}

// The anchor's share of the width is kept. It starts 50 from the left edge of 100, one half, so at
// a width of 200 it must be 100 from that edge and x becomes -100.
TEST_F(RectangularTest, DisplayWidthKeepsTheAnchorInPlaceProportionally)
{
    auto g = newRect();
    g->setX(-50);  // anchor at the centre of the rect horizontally
    step();
    g->setDisplayWidth(200);
    EXPECT_EQ(g->width(), 200);
    EXPECT_NEAR(g->x(), -100, 1e-9);
}

// Inside an untransformed group the child's displayed anchor is the group's anchor plus its own: 5
// + 0 and 7 + 0. Once the group is rotated such a sum would no longer be a plain offset, so the
// child's own 0 and 0 are shown.
TEST_F(RectangularTest, DisplayAnchorIncludesOnlyUntransformedGroups)
{
    auto group = newGroup();
    auto g = newRect(group);
    group->setAnchorX(5);
    group->setAnchorY(7);
    step();
    EXPECT_EQ(g->displayAnchorX(), 5);
    EXPECT_EQ(g->displayAnchorY(), 7);
    group->setRotation(30);
    EXPECT_EQ(g->displayAnchorX(), 0);
    EXPECT_EQ(g->displayAnchorY(), 0);
}

TEST_F(RectangularTest, SettingTheDisplayAnchorMovesTheShapeWithIt)
{
    auto g = newRect();
    g->setDisplayAnchorX(30);
    g->setDisplayAnchorY(40);
    step();
    expectPoint(g->anchor(), 30, 40);
    // The rect travelled by the same 30 and 40 as the anchor, so the shape still has its default
    // origin relative to it.
    expectRect(g->rectInGroupSpace(), 30, 40, 100, 100);
    EXPECT_TRUE(g->hasDefaultOrigin());
    // Both axes were set before the step, so one undo brings back both.
    document->undoManager().undo();
    expectPoint(g->anchor(), 0, 0);
}

// An offset of 10 takes the corner away from the anchor and clears the flag; returning to 0 sets
// it again without a separate call.
TEST_F(RectangularTest, DisplayXKeepsTheAnchorAtTheDefaultCornerOnlyAtZero)
{
    auto g = newRect();
    g->setDisplayX(10);
    EXPECT_FALSE(g->isKeepingAnchorAtDefaultPosition());
    g->setDisplayX(0);
    EXPECT_TRUE(g->isKeepingAnchorAtDefaultPosition());
}

TEST_F(RectangularTest, MovingRelativeToTheAnchorFollowsTheRotation)
{
    auto g = newRect();
    g->setAnchorX(10);
    g->setAnchorY(10);
    g->setRotation(90);
    const platform::Rect before = g->rectInCanvasSpace();
    // The offset is given along the graphic's own axes. Turned by 90 degrees, its x axis points
    // along the canvas's y axis, so (5, 0) raises the rect by 5 and leaves its x alone. The anchor
    // itself stays at (10, 10).
    g->moveRelativeToAnchorByOffset({5, 0});
    const platform::Rect after = g->rectInCanvasSpace();
    EXPECT_NEAR(after.origin.x, before.origin.x, 1e-9);
    EXPECT_NEAR(after.origin.y, before.origin.y + 5, 1e-9);
    expectPoint(g->anchor(), 10, 10);
}

TEST_F(RectangularTest, InsetKeepsTheCentreAndTheAnchorsRelativePlace)
{
    // Each side loses twice the amount: 10 turns 50 × 100 into 30 × 80, and -5 enlarges it to 60 ×
    // 110. At 24 a width of 2 is left and the inset is applied. At 25 the width would be 0 and at
    // 30 negative, so the graphic keeps its size.
    struct Case {
        double amount, width, height;
    } cases[] = {{10, 30, 80}, {-5, 60, 110}, {24, 2, 52}, {25, 50, 100}, {30, 50, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "inset " << c.amount);
        auto g = newRect();
        g->setFrame(platform::Rect(0, 0, 50, 100));
        g->setRotation(30);
        // The anchor at a fifth of the width and three tenths of the height.
        g->setAnchorWithoutMovingCanvasShapeTo(g->groupFromShapeTransform().transformPoint({10, 30}));
        step();
        // Recomputed at each call, because the inset changes both the rect and the transform. The
        // centre is compared in canvas space since the graphic is rotated: a correction made along
        // the wrong axes would leave the size right but move the centre.
        auto centre = [&] {
            const platform::Rect r = g->rectInShapeSpace();
            return g->canvasFromShapeTransform().transformPoint({r.midX(), r.midY()});
        };
        const platform::Point before = centre();
        g->insetByAmount(c.amount);
        step();
        const platform::Rect r = g->rectInShapeSpace();
        EXPECT_NEAR(r.size.width, c.width, 1e-9);
        EXPECT_NEAR(r.size.height, c.height, 1e-9);
        // The anchor is the origin of shape space, so the negated rect origin is its distance from
        // the edge. Before the inset that is 10 of 50; after an inset of 10 it must be 6 of 30,
        // again 0.2.
        EXPECT_NEAR(-r.origin.x / r.size.width, 0.2, 1e-9);
        EXPECT_NEAR(-r.origin.y / r.size.height, 0.3, 1e-9);
        expectPoint(centre(), before.x, before.y, 1e-9);
        EXPECT_NEAR(g->rotation(), 30, 1e-9);
    }
}

// Rotation and uneven scaling in the outer group make the child's path to the canvas more than a
// simple shift, so an anchor move that compensates in the wrong space shows up as a moved rect.
TEST_F(RectangularTest, MovingTheAnchorLeavesTheShapeOnTheCanvas)
{
    auto outer = newGroup();
    outer->setRotation(20);
    outer->setScaleX(1.5);
    step();
    // A fixed seed, so that a failing round can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> any(-200, 200);
    // Odd rounds place the rect in the transformed group, even ones pass no group.
    for (int i = 0; i < 20; ++i) {
        auto g = newRect(i % 2 ? outer : nullptr);
        g->setRotation(any(random));
        // Dividing by 50 gives scales between -4 and 4, so mirrored graphics are covered as well.
        g->setScaleX(any(random) / 50);
        g->setScaleY(any(random) / 50);
        g->setX(any(random));
        const platform::Rect before = g->rectInCanvasSpace();
        g->setAnchorWithoutMovingCanvasShapeTo({any(random), any(random)});
        expectRect(g->rectInCanvasSpace(), before.origin.x, before.origin.y, before.size.width, before.size.height,
                   1e-6);
        g->centerAnchor();
        expectRect(g->rectInCanvasSpace(), before.origin.x, before.origin.y, before.size.width, before.size.height,
                   1e-6);
        // With the anchor centred, the origin of shape space is the middle of the rect.
        const platform::Rect r = g->rectInShapeSpace();
        expectPoint({r.midX(), r.midY()}, 0, 0, 1e-6);
    }
}

TEST_F(RectangularTest, ALimitedBoundAnchorStaysAtItsLimitOnAFlippedCanvas)
{
    flip();
    auto g = newRect();
    auto top = variable(QStringLiteral("top"), 20);
    g->useVariable(top, QStringLiteral("displayAnchorY"));
    step();
    EXPECT_NEAR(g->displayAnchorY(), 20, 1e-9);
    // This limit belongs to the binding's provider and narrows what the bound anchor may show to 0
    // up to 50.
    g->valueProviderForProperty(QStringLiteral("displayAnchorY"))->setLimit(DLLimit::limitWithMin(0, 50));
    step();
    // Dragging the anchor down (y down on this canvas) past the limit.
    struct Drag {
        double by, shown;
    };
    // The rows run on the same graphic and build on each other: 20 + 20 shows 40, 40 + 30 would be
    // 70 and stops at 50, and a further 60 leaves it at 50. If the excess were stored, the shown
    // value would run past the limit.
    for (const Drag d : {Drag{20, 40}, Drag{30, 50}, Drag{60, 50}}) {
        // Down on the display is a decrease in the model, hence the subtraction.
        g->setAnchorY(g->anchorY() - d.by);
        EXPECT_NEAR(g->displayAnchorY(), d.shown, 1e-9) << d.by;
    }
    step();
    EXPECT_EQ(g->valueForKey(QStringLiteral("displayAnchorY__ISBEINGLIMITED")).toBool(), true);
}

TEST_F(RectangularTest, ABoundWidthShiftsItsOffsetAndStoresTheProvidersValue)
{
    auto g = newRect();
    auto w = variable(QStringLiteral("w"), 40);
    g->useVariable(w, QStringLiteral("displayWidth"));
    step();
    EXPECT_EQ(g->width(), 40);
    // Setting a bound width directly keeps the binding and adjusts its expression: the variable
    // gives 40, so 55 needs an offset of 15.
    g->setWidth(55);
    EXPECT_EQ(g->width(), 55);
    auto provider = std::dynamic_pointer_cast<DLValueProviderExpression>(
        g->valueProviderForProperty(QStringLiteral("displayWidth")));
    ASSERT_TRUE(provider);
    EXPECT_EQ(provider->expression(), QStringLiteral("w + 15"));
    // A bound size anchors nothing proportionally.
    EXPECT_TRUE(g->shouldIgnoreAnchorBecauseOfConnectedVariables());
}

// The anchor may be moved to the default corner as long as nothing depends on where it is. Each
// row after the first brings in one thing that does, on a fresh rectangle.
TEST_F(RectangularTest, WhenTheAnchorMovesToTheDefaultCorner)
{
    struct Case {
        const char* what;
        std::function<void(DLRectangularGraphic&)> change;
        bool moves;
    };
    const Case cases[] = {
        {"default", [](DLRectangularGraphic&) {}, true},
        {"scaled", [](DLRectangularGraphic& g) { g.setScaleX(2); }, false},
        {"rotated", [](DLRectangularGraphic& g) { g.setRotation(10); }, false},
        {"placed by the user", [](DLRectangularGraphic& g) { g.setIsKeepingAnchorAtDefaultPosition(false); }, false},
    };
    for (const Case& c : cases) {
        auto g = newRect();
        c.change(*g);
        EXPECT_EQ(g->shouldMoveAnchorToDefaultPosition(), c.moves) << c.what;
    }
    auto bound = newRect();
    // The variable is 0, so the graphic is not turned at all. The binding alone rules the move
    // out, since a later value could rotate the graphic about its anchor.
    bound->useVariable(variable(QStringLiteral("turn"), 0), QStringLiteral("displayRotation"));
    EXPECT_FALSE(bound->shouldMoveAnchorToDefaultPosition());
}

TEST_F(RectangularTest, TheDimensionBracketNestsAndClosesUpTheChain)
{
    auto outer = newGroup();
    auto inner = newGroup(outer);
    auto g = newRect(inner);
    // Opening the bracket on the inner group opens it on the outer one too, because a change of
    // the inner group's size can change the outer one's.
    inner->willChangeDimensions();
    EXPECT_EQ(inner->dimensionsChangeDepth(), 1);
    EXPECT_EQ(outer->dimensionsChangeDepth(), 1);
    // These setters run inside the open bracket. Whatever they open for themselves must be closed
    // on return, so both depths read 1 afterwards, as before.
    g->setX(3);
    g->setWidth(20);
    EXPECT_EQ(inner->dimensionsChangeDepth(), 1);
    EXPECT_EQ(outer->dimensionsChangeDepth(), 1);
    inner->didChangeDimensions();
    EXPECT_EQ(inner->dimensionsChangeDepth(), 0);
    EXPECT_EQ(outer->dimensionsChangeDepth(), 0);
    {
        // The inner scope limits the expected assertion to the single unmatched close. That close
        // must leave the depth at 0, as a negative count would upset the next proper pair.
        testsupport::ExpectSoftAssertions unpaired;
        inner->didChangeDimensions();
    }
    EXPECT_EQ(inner->dimensionsChangeDepth(), 0);
}

TEST_F(RectangularTest, AFailingSetterLeavesNoBracketOrLockOpen)
{
    auto group = newGroup();
    auto g = std::make_shared<UnlimitedGraphic>();
    g->initWithCanvas(canvas);
    group->addGraphic(g);
    step();
    // Switched on after the graphic is in its group, so that the setup still finds its limits and
    // the setters under test are what fails.
    g->forgetful = true;
    EXPECT_THROW(g->setWidth(5), platform::PreconditionFailure);
    EXPECT_EQ(group->dimensionsChangeDepth(), 0);
    // The display setter goes through more stages than the plain one, so after its exception the
    // group's bracket, the canvas lock, the document's change state and the graphic's own locked
    // context are checked one by one.
    EXPECT_THROW(g->setDisplayWidth(5), platform::PreconditionFailure);
    EXPECT_EQ(group->dimensionsChangeDepth(), 0);
    EXPECT_FALSE(canvas->isAutoresizingInProgress());
    EXPECT_FALSE(document->isBeingChanged());
    EXPECT_TRUE(g->lockedAutoresizingContext().isEmpty());
}

TEST_F(RectangularTest, ObserversOfDisplayValuesHearTheStoredValues)
{
    auto g = newRect();
    // A graphic tells its observers of changes while it is selected on its canvas, so without this
    // the list of heard keys would stay empty.
    canvas->setSelection({g});
    step();
    QStringList heard;
    std::vector<platform::ObservationToken> tokens;
    // Each callback copies its key, because the loop variable has moved on by the time a change is
    // announced.
    for (const char* key : {"displayWidth", "displayX", "displayAnchorX", "hasFrame"})
        tokens.push_back(platform::observe(g.get(), QString::fromLatin1(key), 0,
                                           [&heard, key](platform::Object*, const auto&) {
                                               heard.append(QString::fromLatin1(key));
                                           }));
    g->setWidth(20);
    // Sorting makes the order of the announcements irrelevant. Their number still counts, as a key
    // announced twice would make the lists differ.
    heard.sort();
    EXPECT_EQ(heard, (QStringList{QStringLiteral("displayWidth"), QStringLiteral("displayX"),
                                  QStringLiteral("hasFrame")}));
    heard.clear();
    g->setAnchorX(4);
    heard.sort();
    EXPECT_EQ(heard, (QStringList{QStringLiteral("displayAnchorX"), QStringLiteral("hasFrame")}));
}

// While a selection is announced, its bound controls share one read of each
// key path until something changes. A graphic that is not selected on its
// canvas tells no observer of its changes, yet the readers after such a
// change must read again.
TEST_F(RectangularTest, ReadsSharedWhileASelectionIsAnnouncedSeeChangesAGraphicWithholds)
{
    auto g = newRect();
    g->setWidth(10);
    canvas->setSelection({});
    step();
    auto list = std::make_shared<platform::ArrayController>();
    // Comes before the empty selection below, which the controller could otherwise replace with a
    // selection of its own.
    list->setAvoidsEmptySelection(false);
    list->setContent(platform::Value(platform::ValueArray{platform::Value(g)}));
    // Starting with nothing selected makes the later choice of index 0 a real change, which is
    // what sets off the announcement.
    list->setSelectionIndexes({});
    const auto read = [&] { return list->selection()->valueForKey(QStringLiteral("width")); };

    // Limits the changes to the first announcement, so that later calls of this observer just
    // read.
    bool changeOnce = true;
    QList<platform::Value> lastSaw;
    platform::ObservationToken first =
        platform::observe(list.get(), QStringLiteral("selection.width"), 0, [&](platform::Object*, const auto&) {
            read();
            if (!changeOnce)
                return;
            changeOnce = false;
            g->setWidth(20);
            EXPECT_EQ(read(), platform::Value(20.0));
            // Nothing reads after this second change here, so a shared value of 20 left from the
            // read above would reach the next observer, which has to see 30.
            g->setWidth(30);
        });
    platform::ObservationToken last = platform::observe(
        list.get(), QStringLiteral("selection.width"), 0,
        [&](platform::Object*, const auto&) { lastSaw.append(read()); });
    list->setSelectionIndexes(platform::IndexSet::fromRange(0, 1));
    ASSERT_FALSE(lastSaw.isEmpty());
    EXPECT_EQ(lastSaw.front(), platform::Value(30.0)) << "read by the first reader, changed since";
    EXPECT_EQ(read(), platform::Value(30.0));
}

TEST_F(RectangularTest, TheRootGroupsAnchorAnnouncesTheOriginType)
{
    int heard = 0;
    auto token = platform::observe(canvas.get(), QStringLiteral("originType"), 0,
                                   [&heard](platform::Object*, const auto&) { ++heard; });
    // Both coordinates change, yet the origin type is announced once. The anchor of an ordinary
    // graphic, set below, must leave the count as it is.
    canvas->rootGroup()->setAnchor({10, 10});
    EXPECT_EQ(heard, 1);
    newRect()->setAnchor({3, 3});
    EXPECT_EQ(heard, 1);
}

// Limits are looked up in a table kept per class: every key still gets the
// limit the class's list gives first, for each kind of graphic, and a class
// whose list differs between instances still reads its own instance's list.
TEST_F(RectangularTest, EachGraphicGetsTheLimitsItsListGivesFirst)
{
    const std::vector<std::pair<const char*, std::shared_ptr<DLGraphic>>> graphics = {
        {"rectangle", DLGraphic::graphicWithCanvas<DLRectangle>(canvas)},
        {"rounded rectangle", DLGraphic::graphicWithCanvas<DLRoundedRectangle>(canvas)},
        {"oval", DLGraphic::graphicWithCanvas<DLOval>(canvas)},
        {"bezier", DLGraphic::graphicWithCanvas<DLBezier>(canvas)},
        {"polygon", DLGraphic::graphicWithCanvas<DLPolygon>(canvas)},
        {"star", DLGraphic::graphicWithCanvas<DLStar>(canvas)},
        {"group", DLGroup::groupWithCanvas(canvas)},
    };
    // The values lie on both sides of bounds such as 0, 0.001 and 1, with very large ones at
    // either end, so that two different limits are likely to give different results. The limits
    // are compared by these results, not by identity.
    const double probes[] = {-1e9, -2, -0.0005, 0, 0.0005, 0.5, 2, 7, 1e9};
    for (const auto& [name, graphic] : graphics) {
        SCOPED_TRACE(name);
        const auto list = graphic->propertyLimits();
        ASSERT_FALSE(list.empty());
        for (int round = 0; round < 2; ++round) // the second round reads the kept table
            for (const auto& [key, entry] : list) {
                // Searches the published list from the front, independently of the lookup under
                // test, so that a key listed twice shows which entry won.
                DLLimitPtr first;
                for (const auto& [other, limit] : list)
                    if (other == key) {
                        first = limit;
                        break;
                    }
                const DLLimitPtr found = graphic->limitForProperty(key);
                ASSERT_TRUE(found) << key.toStdString();
                for (double probe : probes)
                    EXPECT_EQ(found->limitValue(platform::Value(probe)).toDouble(),
                              first->limitValue(platform::Value(probe)).toDouble())
                        << key.toStdString() << " at " << probe;
            }
        EXPECT_FALSE(graphic->limitForProperty(QStringLiteral("noSuchProperty")));
    }

    // The first instance is asked before the second, so a table kept for the whole class would
    // already hold a width limit. The second must still find none while its list is empty, and
    // find one as soon as the list is back.
    auto remembering = std::make_shared<UnlimitedGraphic>();
    remembering->initWithCanvas(canvas);
    auto forgetting = std::make_shared<UnlimitedGraphic>();
    forgetting->initWithCanvas(canvas);
    forgetting->forgetful = true;
    EXPECT_TRUE(remembering->limitForProperty(QStringLiteral("width")));
    EXPECT_FALSE(forgetting->limitForProperty(QStringLiteral("width")));
    forgetting->forgetful = false;
    EXPECT_TRUE(forgetting->limitForProperty(QStringLiteral("width")));
}

// Limits are shared by a class's table, but each binding keeps a limit of its
// own: the archive writes a shared object once, so two bindings sharing one
// would change what a saved document holds.
TEST_F(RectangularTest, EachBindingKeepsALimitOfItsOwn)
{
    // Two graphics of the same class, bound to the same variable through the same property, are
    // the case in which a limit would most easily be shared.
    std::shared_ptr<DLOval> ovals[2];
    for (auto& oval : ovals) {
        oval = DLGraphic::graphicWithCanvas<DLOval>(canvas);
        canvas->rootGroup()->addGraphic(oval);
        step();
    }
    auto w = variable(QStringLiteral("w"), 4);
    for (auto& oval : ovals)
        oval->useVariable(w, QStringLiteral("strokeWidth"));
    const auto a = ovals[0]->valueProviderForProperty(QStringLiteral("strokeWidth"));
    const auto b = ovals[1]->valueProviderForProperty(QStringLiteral("strokeWidth"));
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->limit() && b->limit());
    // Shared pointers compare by address, so these two checks demand separate objects even where
    // the limits behave alike: one per binding, and neither being the one the class's lookup
    // returns.
    EXPECT_NE(a->limit(), b->limit());
    EXPECT_NE(a->limit(), ovals[0]->limitForProperty(QStringLiteral("strokeWidth")));
}
