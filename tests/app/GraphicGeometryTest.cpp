// Rectangular geometry: defaults on flipped canvases, the transforms between
// shape, group and canvas space, drawing rects, origin-aware conversions,
// hierarchy walks and the transformation predicates.

#include "CanvasTestSupport.h"

#include "model/providers/DLValueProvider.h"

#include <QTransform>

#include <cmath>
#include <random>

namespace {

// Creates a rect and puts it in the hierarchy at once, under `parent` or, when that is null, under
// the canvas's root group. Its default anchor and y depend on the canvas's flip state, so set that
// state before calling.
std::shared_ptr<DLRectangularGraphic> newRect(const std::shared_ptr<DLCanvas>& canvas,
                                              const std::shared_ptr<DLGroup>& parent = nullptr)
{
    auto graphic = DLGraphic::graphicWithCanvas<DLRectangularGraphic>(canvas);
    (parent ? parent : canvas->rootGroup())->addGraphic(graphic);
    return graphic;
}

// Unlike newRect there is no fallback to the root group: `parent` is dereferenced directly and
// must not be null.
std::shared_ptr<DLGroup> newGroup(const std::shared_ptr<DLCanvas>& canvas, const std::shared_ptr<DLGroup>& parent)
{
    auto group = DLGroup::groupWithCanvas(canvas);
    parent->addGraphic(group);
    return group;
}

// The document's first canvas, shown y-up.
std::shared_ptr<DLCanvas> ordinaryCanvas(const std::shared_ptr<DLDocument>& document)
{
    // front() requires the document to have at least one canvas already.
    auto canvas = document->allCanvases().front();
    canvas->setIsFlipped(false);
    return canvas;
}

// The tolerance is absolute and applies to each axis separately; callers with large coordinates
// scale it themselves.
void expectPoint(platform::Point p, double x, double y, double tolerance = 1e-9)
{
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
}

} // namespace

TEST_F(DocumentTest, NewGraphicDefaultsOnOrdinaryAndFlippedCanvases)
{
    auto document = newDocument();
    auto canvas = ordinaryCanvas(document);
    auto plain = newRect(canvas);
    expectPoint(plain->anchor(), 0, 0);
    EXPECT_EQ(plain->rectInShapeSpace(), platform::Rect(0, 0, 100, 100));
    EXPECT_EQ(plain->alpha(), 1.0);
    EXPECT_EQ(plain->blendMode(), 0);
    EXPECT_TRUE(plain->isKeepingAnchorAtDefaultPosition());
    EXPECT_TRUE(plain->flexibleMaxX());
    EXPECT_TRUE(plain->flexibleMinY());
    EXPECT_FALSE(plain->flexibleMinX());
    EXPECT_TRUE(plain->hasDefaultOrigin());

    canvas->setIsFlipped(true);
    auto flipped = newRect(canvas);
    // The flipped default covers the same group area as the plain one: the anchor sits at y 100
    // and the rect runs from -100 to 0 below it, which gives 0 to 100 again.
    expectPoint(flipped->anchor(), 0, 100);
    EXPECT_EQ(flipped->y(), -100);
    EXPECT_TRUE(flipped->hasDefaultOrigin());
    EXPECT_FALSE(flipped->isLocallyTransformed());
    // Zero is the default y on an unflipped canvas, but here it departs from -100, so the same
    // value now counts as a local transformation.
    flipped->setY(0);
    EXPECT_FALSE(flipped->hasDefaultOrigin());
    EXPECT_TRUE(flipped->isLocallyTransformed());
}

TEST_F(DocumentTest, RotationTurnsAboutTheAnchor)
{
    auto document = newDocument();
    auto graphic = newRect(ordinaryCanvas(document));
    graphic->setAnchorX(10);
    graphic->setAnchorY(10);
    graphic->setRotation(90);
    // A positive angle turns the x axis towards the y axis: (1, 0) becomes (0, 1), and adding the
    // anchor (10, 10) gives (10, 11).
    expectPoint(graphic->groupFromShapeTransform().transformPoint({1, 0}), 10, 11);
    expectPoint(graphic->shapeFromGroupTransform().transformPoint({10, 11}), 1, 0);
}

// Random chains of rotated, scaled and moved groups: the four transforms
// invert each other and agree with the chain composed by Qt.
TEST_F(DocumentTest, TransformsThroughNestedGroupsRoundTrip)
{
    auto document = newDocument();
    auto canvas = ordinaryCanvas(document);
    // A fixed seed keeps the generator's sequence the same on each run. All draws share it, so
    // adding or reordering one changes every later case.
    std::mt19937 random(1234);
    std::uniform_real_distribution<double> coordinate(-200, 200);
    std::uniform_real_distribution<double> angle(-360, 360);
    std::uniform_real_distribution<double> scale(0.2, 3);
    // Depth 0 is included, so some leaves sit directly in the root group.
    std::uniform_int_distribution<int> depth(0, 4);
    auto place = [&](DLRectangularGraphic& g) {
        g.setAnchorX(coordinate(random));
        g.setAnchorY(coordinate(random));
        g.setRotation(angle(random));
        // Scale magnitudes stay at 0.2 or more because a zero scale would leave no inverse to
        // test. The random sign mixes mirrored levels into the chain.
        g.setScaleX(random() % 2 ? scale(random) : -scale(random));
        g.setScaleY(scale(random));
    };
    for (int round = 0; round < 40; ++round) {
        auto parent = canvas->rootGroup();
        for (int i = depth(random); i > 0; --i) {
            auto g = newGroup(canvas, parent);
            place(*g);
            parent = g;
        }
        auto leaf = newRect(canvas, parent);
        place(*leaf);

        QTransform chain;
        // The walk follows group() until it is null, so the root group's own placement is part of
        // the expected chain.
        for (std::shared_ptr<DLRectangularGraphic> g = leaf; g; g = g->group()) {
            QTransform level;
            // QTransform applies the call made last to the point first: a point is scaled, then
            // rotated, then moved to the anchor. Reordering these three calls would change the
            // expected result.
            level.translate(g->anchorX(), g->anchorY());
            level.rotate(g->rotation());
            level.scale(g->scaleX(), g->scaleY());
            chain = chain * level;  // the leaf's own transform acts first
        }
        const auto toCanvas = leaf->canvasFromShapeTransform();
        const auto toShape = leaf->shapeFromCanvasTransform();
        const auto groupToCanvas = leaf->canvasFromGroupTransform();
        const auto canvasToGroup = leaf->groupFromCanvasTransform();
        for (int k = 0; k < 5; ++k) {
            const platform::Point p{coordinate(random), coordinate(random)};
            const QPointF q = chain.map(QPointF(p.x, p.y));
            const platform::Point c = toCanvas.transformPoint(p);
            // The tolerance grows with the coordinate, since five placed levels can scale a value
            // by up to 3^5 = 243. The floor of 1 keeps it from vanishing near zero.
            EXPECT_NEAR(c.x, q.x(), 1e-9 * std::max(1.0, std::fabs(q.x())));
            EXPECT_NEAR(c.y, q.y(), 1e-9 * std::max(1.0, std::fabs(q.y())));
            expectPoint(toShape.transformPoint(c), p.x, p.y, 1e-9 * std::max(1.0, std::hypot(p.x, p.y)));
            // Going from shape to group and then from group to canvas must land on the same point
            // as the direct transform.
            const platform::Point g = leaf->groupFromShapeTransform().transformPoint(p);
            const platform::Point viaGroup = groupToCanvas.transformPoint(g);
            expectPoint(viaGroup, c.x, c.y, 1e-9 * std::max(1.0, std::hypot(c.x, c.y)));
            expectPoint(canvasToGroup.transformPoint(c), g.x, g.y, 1e-9 * std::max(1.0, std::hypot(g.x, g.y)));
        }
    }
}

TEST_F(DocumentTest, TransformationsNameTheGroupOnesOnlyWithAGroup)
{
    auto document = newDocument();
    auto canvas = ordinaryCanvas(document);
    auto keysOf = [](const auto& list) {
        QStringList keys;
        for (const auto& [key, t] : list)
            keys.append(key);
        return keys;
    };
    // QStringList equality also compares positions, so the order of the entries is checked along
    // with their names.
    EXPECT_EQ(keysOf(newRect(canvas)->transformations()),
              (QStringList{QStringLiteral("canvasFromShapeTransform"), QStringLiteral("shapeFromCanvasTransform"),
                           QStringLiteral("canvasFromGroupTransform"), QStringLiteral("groupFromCanvasTransform")}));
    // The root group has no group of its own, so the two group entries drop out.
    EXPECT_EQ(keysOf(canvas->rootGroup()->transformations()),
              (QStringList{QStringLiteral("canvasFromShapeTransform"), QStringLiteral("shapeFromCanvasTransform")}));
}

TEST_F(DocumentTest, GlobalRotationAndPositioningBehaviour)
{
    auto document = newDocument();
    auto canvas = ordinaryCanvas(document);
    auto group = newGroup(canvas, canvas->rootGroup());
    auto graphic = newRect(canvas, group);
    struct Case {
        double groupRotation, ownRotation;
        qint64 behaviour;
    };
    // The sum of both rotations decides: totals near a multiple of 90 expect 0, others 1. So 45 +
    // 45 gives 0, 90.0005 is still close enough, and 89.9 is not.
    const Case cases[] = {{0, 0, 0}, {45, 45, 0}, {30, 60.0005, 0}, {100, -10, 0}, {-90, -180, 0}, {10, 0, 1},
                          {0, 89.9, 1}};
    for (const Case& c : cases) {
        group->setRotation(c.groupRotation);
        graphic->setRotation(c.ownRotation);
        // The sum is not wrapped into one turn: -90 and -180 must give -270, not 90.
        EXPECT_NEAR(graphic->globalRotation(), c.groupRotation + c.ownRotation, 1e-12);
        EXPECT_NEAR(graphic->globalRotationOfGroup(), c.groupRotation, 1e-12);
        // The inspector's resizing editor binds to it by key.
        EXPECT_NEAR(graphic->valueForKey(QStringLiteral("globalRotationOfGroup")).toDouble(), c.groupRotation, 1e-12);
        EXPECT_EQ(graphic->positioningBehavior(), c.behaviour) << c.groupRotation << " + " << c.ownRotation;
    }
}

TEST_F(DocumentTest, DrawingRectIsCachedAndInfiniteForWholeCanvasBlendModes)
{
    auto document = newDocument();
    auto graphic = newRect(ordinaryCanvas(document));
    graphic->setAnchorX(10);
    graphic->setRotation(90);
    const platform::Rect bounds = graphic->drawingRectInCanvasSpace();
    // Turning by 90 degrees maps the rect's y range 0 to 100 onto x from -100 to 0; the anchor's
    // 10 shifts that to -90 to 10.
    EXPECT_NEAR(bounds.origin.x, -90, 1e-9);
    EXPECT_NEAR(bounds.size.width, 100, 1e-9);
    // A finite rect has already been computed above, so setBlendMode must drop the cached one or
    // the first mode here would still see it.
    for (qint32 mode : {16, 17, 18, 19, 22, 24}) {
        graphic->setBlendMode(mode);
        const platform::Rect r = graphic->drawingRectInCanvasSpace();
        EXPECT_TRUE(std::isinf(r.size.width) && r.origin.x < 0 && std::isinf(r.origin.x)) << mode;
    }
    // Modes 20, 21 and 23 lie between infinite ones, so a plain range test would not do. The step
    // from 24 back to 0 also checks that an infinite rect is not kept.
    for (qint32 mode : {0, 1, 20, 21, 23, 25}) {
        graphic->setBlendMode(mode);
        EXPECT_FALSE(std::isinf(graphic->drawingRectInCanvasSpace().size.width)) << mode;
    }
}

TEST_F(DocumentTest, OriginAwareValuesOnFlippedCanvas)
{
    auto document = newDocument();
    auto canvas = ordinaryCanvas(document);
    canvas->setIsFlipped(true);
    auto graphic = newRect(canvas);
    auto root = canvas->rootGroup();
    expectPoint(root->originAwarePointForPoint({3, 4}), 3, -4);
    expectPoint(root->pointForOriginAwarePoint({3, -4}), 3, 4);
    // The origin-aware origin is the corner at the rect's largest y, negated: -(2 + 4) = -6, while
    // x stays 1.
    expectPoint(root->originAwareOriginOfRect(platform::Rect(1, 2, 3, 4)), 1, -6);
    // The default rect's visible top-left corner is the anchor: exactly 0.
    const platform::Rect r = graphic->originAwareRectInShapeSpace();
    EXPECT_EQ(r.origin.x, 0.0);
    EXPECT_EQ(r.origin.y, 0.0);
    // Negating -100 + 100 directly would yield -0.0, which compares equal to 0.0 and so passes the
    // check above; only the sign bit tells them apart.
    EXPECT_FALSE(std::signbit(r.origin.y));
    EXPECT_EQ(r.size, platform::Size(100, 100));

    // A graphic that was never given a canvas answers (0, 0) instead of converting the rect.
    auto loose = std::make_shared<DLRectangularGraphic>();
    expectPoint(loose->originAwareOriginOfRect(platform::Rect(5, 5, 1, 1)), 0, 0);
}

TEST_F(DocumentTest, HierarchyWalksStopAtTransformedGroupsAndTheRoot)
{
    // A group counts as transformed when its content does not start at its
    // anchor: fillers at (0, 0) keep the outer group and the root untransformed.
    auto document = newDocument();
    auto canvas = ordinaryCanvas(document);
    auto root = canvas->rootGroup();
    // An offset this large makes it obvious in the sums below whether the root's anchor was added.
    root->setAnchorX(1000);
    root->setAnchorY(0);
    newRect(canvas);
    auto outer = newGroup(canvas, root);
    outer->setAnchorX(100);
    outer->setRotation(30);
    newRect(canvas, outer);
    auto inner = newGroup(canvas, outer);
    inner->setAnchorX(10);
    inner->setAnchorY(20);
    auto leaf = newRect(canvas, inner);
    // These are preconditions: if either group counted as transformed, the walks would stop
    // elsewhere and the numbers below would mean nothing, so the test ends here.
    ASSERT_FALSE(inner->needsTransformation());
    ASSERT_FALSE(root->needsTransformation());

    // The untransformed inner group's anchor adds; the rotated outer one stops the walk.
    EXPECT_EQ(leaf->firstTransformedGraphicInHierarchy(), outer);
    expectPoint(leaf->anchorInOutermostUntransformedGroup_ShapeSpace(), 10, 20);
    expectPoint(leaf->rectInOutermostUntransformedGraphic_ShapeSpace().origin, 10, 20);
    expectPoint(leaf->rectForFrameInFirstTransformedGroup_ShapeSpace().origin, 10, 20);

    // Without transformed groups: the graphic walk never adds the root's
    // anchor, the frame walk adds it before it stops.
    outer->setRotation(0);
    // With no transformed group on the way up, the walk ends at the root and returns it, although
    // the root itself needs no transformation.
    EXPECT_EQ(leaf->firstTransformedGraphicInHierarchy(), root);
    // Inner (10, 20) plus outer (100, 0) gives (110, 20); the frame walk on the next line adds the
    // root's 1000 as well.
    expectPoint(leaf->rectInOutermostUntransformedGraphic_ShapeSpace().origin, 110, 20);
    expectPoint(leaf->rectForFrameInFirstTransformedGroup_ShapeSpace().origin, 1110, 20);

    // A transformed graphic answers itself and its own rect.
    leaf->setScaleX(2);
    EXPECT_EQ(leaf->firstTransformedGraphicInHierarchy(), leaf);
    expectPoint(leaf->rectInOutermostUntransformedGraphic_ShapeSpace().origin, 0, 0);
}

TEST_F(DocumentTest, IsTransformedCases)
{
    auto document = newDocument();
    auto canvas = ordinaryCanvas(document);
    // The root's transform counts for each graphic below it, so it has to be neutral or the cases
    // expecting false would fail.
    canvas->rootGroup()->setAnchorX(0);  // the canvas origin at (0, 0)
    canvas->rootGroup()->setAnchorY(0);
    auto graphic = newRect(canvas);
    struct Case {
        const char* what;
        std::function<void(DLRectangularGraphic&)> change;
        bool transformed;
    };
    // Moving the rect inside shape space does not count as a transform, while moving the anchor
    // does. A rotation of 0.0005 degrees falls within the tolerance.
    const std::vector<Case> cases = {
        {"untouched", [](auto&) {}, false},
        {"rect moved", [](auto& g) { g.setX(40); g.setY(-7); }, false},
        {"tiny rotation", [](auto& g) { g.setRotation(0.0005); }, false},
        {"rotated", [](auto& g) { g.setRotation(5); }, true},
        {"anchor moved", [](auto& g) { g.setAnchorX(3); }, true},
        {"scaled", [](auto& g) { g.setScaleY(2); }, true},
        {"flipped by scale", [](auto& g) { g.setScaleX(-1); }, true},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh rect so that changes do not add up from one case to the next.
        auto g = newRect(canvas);
        c.change(*g);
        EXPECT_EQ(g->isTransformed(), c.transformed) << c.what;
    }
    // The root group's own transform counts for every graphic.
    canvas->rootGroup()->setRotation(90);
    EXPECT_TRUE(graphic->isTransformed());
}
