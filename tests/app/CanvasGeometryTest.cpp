// Canvas bounds, origin, origin type and y-axis orientation.

#include "CanvasTestSupport.h"

#include "model/editing/DLStaticMagnetLineCustom.h"

namespace {

using platform::Point;
using platform::Rect;
using platform::Size;

// Starts each test on the first canvas of a new document, 240 by 120. Orientation and origin are
// left as the document made them, so a test that depends on either sets it first.
class CanvasGeometryTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        canvas = document->allCanvases().front();
    }
    void endStep() { document->undoManager().endAutomaticGrouping(); }
    QString lastActionName() const { return document->undoManager().undoActionName(); }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
};

// Positions are rounded with halves going away from zero (-0.5 to -1), fractional sizes go up
// (100.2 to 101), and sizes are held between 1 and 20000. Zero, negative and NaN sizes all end as
// 1.
TEST_F(CanvasGeometryTest, SetBoundsNormalises)
{
    struct Case {
        Rect in;
        Rect stored;
    };
    const std::vector<Case> cases = {
        {Rect(10.4, 20.6, 100.2, 0.5), Rect(10, 21, 101, 1)},
        {Rect(-0.5, 0.5, 0, -3), Rect(-1, 1, 1, 1)},
        {Rect(0, 0, 30000, 50), Rect(0, 0, 20000, 50)},
        {Rect(0, 0, std::nan(""), 10), Rect(0, 0, 1, 10)},
    };
    for (const Case& test : cases) {
        canvas->setBounds(test.in);
        EXPECT_EQ(canvas->bounds(), test.stored);
    }
    endStep();
    EXPECT_EQ(lastActionName(), QStringLiteral("Change Canvas Bounds"));
    canvas->setSize(Size{30000, 50});
    endStep();
    EXPECT_EQ(canvas->size(), (Size{20000, 50}));
    EXPECT_EQ(lastActionName(), QStringLiteral("Change Canvas Size"));
    canvas->setPosition(Point{3, 4});
    endStep();
    EXPECT_EQ(lastActionName(), QStringLiteral("Change Canvas Position"));
    // An unchanged rectangle is still an undo step.
    const int steps = document->undoManager().undoStepCount();
    canvas->setBounds(canvas->bounds());
    endStep();
    EXPECT_EQ(document->undoManager().undoStepCount(), steps + 1);
}

TEST_F(CanvasGeometryTest, ResizingAFlippedCanvasKeepsItsContentAtTheTop)
{
    struct Case {
        bool flipped;
        // How far content moves up in canvas space, where y starts at the bottom: the added
        // height, 200 - 120 = 80, when flipped, and nothing otherwise.
        double dy;
    };
    for (const Case& test : {Case{true, 80}, Case{false, 0}}) {
        SCOPED_TRACE(test.flipped);
        // A new document for each orientation keeps the first pass's undo history and guide out of
        // the second.
        document = newDocument();
        canvas = document->allCanvases().front();
        canvas->setOrigin(test.flipped ? Point{0, 120} : Point{0, 0});
        canvas->setIsFlipped(test.flipped);
        auto shape = addRect(canvas, QStringLiteral("S"), 10, -30);
        auto guide = canvas->addCustomLineMagnetAtPosition(Point{0, 100}, true);
        endStep();
        const Rect before = shape->rectInCanvasSpace();
        canvas->setSize(Size{240, 200});
        endStep();
        // The flipped origin sits on the top edge and has to rise with it from 120 to 200, or the
        // content would no longer hang from the top.
        EXPECT_EQ(canvas->origin(), (Point{0, test.flipped ? 200.0 : 0.0}));
        EXPECT_EQ(shape->rectInCanvasSpace(), before.offsetBy(0, test.dy));
        EXPECT_EQ(guide->line().start.y, 100 + test.dy);
        // One undo must bring back the size, the shape, the guide and the origin together, as they
        // all changed through the one setSize() call.
        document->undoManager().undo();
        EXPECT_EQ(canvas->size(), (Size{240, 120}));
        EXPECT_EQ(shape->rectInCanvasSpace(), before);
        EXPECT_EQ(guide->line().start.y, 100);
        EXPECT_EQ(canvas->origin(), (Point{0, test.flipped ? 120.0 : 0.0}));
    }
}

TEST_F(CanvasGeometryTest, OriginMovesWithoutMovingGraphicsAndCoalesces)
{
    auto shape = addRect(canvas, QStringLiteral("S"), 10, 10);
    endStep();
    const Rect before = shape->rectInCanvasSpace();
    const Point start = canvas->origin();
    {
        platform::UndoGroupScope group(document->undoManager());
        // An intermediate position of the drag. The scope joins it with the next one, so undo
        // skips it and returns to the start.
        canvas->setOrigin(Point{5.4, 6.6});
        canvas->setOrigin(Point{20, 30});
    }
    EXPECT_EQ(canvas->origin(), (Point{20, 30}));
    EXPECT_EQ(shape->rectInCanvasSpace(), before);
    EXPECT_EQ(lastActionName(), QStringLiteral("Move Graphic"));
    document->undoManager().undo();
    EXPECT_EQ(canvas->origin(), start);
    EXPECT_EQ(shape->rectInCanvasSpace(), before);
}

TEST_F(CanvasGeometryTest, OriginTypeDependsOnTheTargetsNativeCorner)
{
    struct Case {
        quint64 target;
        Point origin;
        bool flipped;
        // 1 stands for the target's native corner with matching orientation, lower left for OS X
        // and upper left for iOS; 2 is the opposite corner. An origin off the corners, or on a
        // corner with the wrong orientation, gives 0.
        qint64 type;
    };
    const std::vector<Case> cases = {
        {DLDocument::TargetOSXObjectiveC, {0, 0}, false, 1},
        {DLDocument::TargetOSXSwift, {0, 120}, true, 2},
        {DLDocument::TargetIOSObjectiveC, {0, 0}, false, 2},
        {DLDocument::TargetIOSSwift, {0, 120}, true, 1},
        {DLDocument::TargetIOSSwift, {5, 5}, false, 0},
        {DLDocument::TargetOSXObjectiveC, {0, 120}, false, 0},
    };
    for (const Case& test : cases) {
        auto doc = newDocument();
        doc->setOperatingSystem(test.target);
        auto c = doc->allCanvases().front();
        c->setOrigin(test.origin);
        c->setIsFlipped(test.flipped);
        EXPECT_EQ(c->originType(), test.type) << test.target << " " << test.origin.x << "," << test.origin.y;
    }
}

TEST_F(CanvasGeometryTest, SetOriginTypeMovesAndFlipsAsOneStep)
{
    document->setOperatingSystem(DLDocument::TargetOSXObjectiveC);
    // Puts the canvas in a known state as a step of its own, so that the undo below has type 1 to
    // return to.
    canvas->setOriginType(1);
    endStep();
    ASSERT_EQ(canvas->originType(), 1);
    canvas->setOriginType(2);
    endStep();
    // For an OS X target type 2 means the top-left corner, so y becomes the canvas height, 120,
    // and the axis flips with it.
    EXPECT_EQ(canvas->origin(), (Point{0, 120}));
    EXPECT_TRUE(canvas->isFlipped());
    EXPECT_EQ(lastActionName(), QStringLiteral("Change Origin"));
    document->undoManager().undo();
    EXPECT_EQ(canvas->originType(), 1);
    EXPECT_FALSE(canvas->isFlipped());
    // Other types change nothing but still name the step.
    canvas->setOriginType(7);
    endStep();
    EXPECT_EQ(canvas->originType(), 1);
}

TEST_F(CanvasGeometryTest, FlippingKeepsGraphicsAndRegistersOnlyRealChanges)
{
    auto shape = addRect(canvas, QStringLiteral("S"), 10, 10);
    endStep();
    const Rect before = shape->rectInCanvasSpace();
    const int steps = document->undoManager().undoStepCount();
    // Setting the orientation it already has must leave no undo step, unlike setBounds(), which
    // records one even for an unchanged rectangle.
    canvas->setIsFlipped(canvas->isFlipped());
    endStep();
    EXPECT_EQ(document->undoManager().undoStepCount(), steps);
    const bool was = canvas->isFlipped();
    canvas->setIsFlipped(!was);
    endStep();
    EXPECT_EQ(lastActionName(), QStringLiteral("Change Y Axis Orientation"));
    // The default anchor moves to the other default corner; the shape stays.
    EXPECT_EQ(shape->rectInCanvasSpace(), before);
    document->undoManager().undo();
    EXPECT_EQ(canvas->isFlipped(), was);
    EXPECT_EQ(shape->rectInCanvasSpace(), before);
}

TEST_F(CanvasGeometryTest, FlippingMovesDefaultAnchorsToTheOtherCorner)
{
    canvas->setIsFlipped(false);
    auto shape = addRect(canvas, QStringLiteral("S"), 10, 10);  // anchor on its lower-left corner
    canvas->setIsFlipped(true);
    EXPECT_EQ(shape->anchor(), (Point{10, 20}));  // now on its top-left corner
    // Measured from the anchor: the shape's lower edge lies at 10 and the new anchor at 20, so y
    // goes from 0 to -10 though the shape has not moved.
    EXPECT_EQ(shape->y(), -10);
    canvas->setIsFlipped(false);
    EXPECT_EQ(shape->anchor(), (Point{10, 10}));
    EXPECT_EQ(shape->y(), 0);
}

TEST_F(CanvasGeometryTest, CreateFromPointsUsesTheDrag)
{
    struct Case {
        Point from;
        Point to;
        // The y of the starting point counts one higher in both directions: dragging from 10 to 40
        // covers 11 to 40, a height of 29, and from 40 to 10 covers 10 to 41, a height of 31. The
        // x values are taken as they are.
        Rect bounds;
    };
    const std::vector<Case> cases = {
        {{10, 10}, {50, 40}, Rect(10, 11, 40, 29)},
        {{50, 40}, {10, 10}, Rect(10, 10, 40, 31)},
    };
    for (const Case& test : cases) {
        canvas->createFromPoint(test.from, test.to, true);
        EXPECT_EQ(canvas->bounds(), test.bounds);
    }
}

TEST_F(CanvasGeometryTest, WidthAndHeightKeepAtLeastOne)
{
    // A negative width and a fraction below 1 both end at the lower limit that setBounds() applies
    // too.
    canvas->setWidth(-5);
    canvas->setHeight(0.2);
    EXPECT_EQ(canvas->size(), (Size{1, 1}));
}

} // namespace
