// The document's arrangement commands: align, distribute, z-order, group and
// ungroup, flip, inset or expand and select all, each one change and one
// undo step on the selected canvas.

#include "CanvasTestSupport.h"

#include "model/document/DLDocumentWindowSupport.h"
#include "model/graphics/DLBezier.h"
#include "platform/BezierPath.h"
#include "platform/Services.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using platform::Rect;

// Answers the code panel focus question from a flag owned by the test. The flag is read through
// the pointer at each call, so a test can change the answer after the document has been made. The
// pointer is not owned, so the flag must outlive this object.
class FocusStandIn : public DLDocumentWindowSupport {
public:
    explicit FocusStandIn(const bool* focus) : m_focus(focus) {}
    bool isCodePanelFirstResponder() const override { return *m_focus; }

private:
    const bool* m_focus;
};

// Gives each test a document with one canvas of known size and orientation, plus helpers to build
// graphics, select them and close undo steps. Table-driven tests call fresh() per case, so cases
// share no graphics, selection or undo history.
class ArrangementCommands : public DocumentTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because it installs the registered user defaults, which
        // should be in place before fresh() makes a document.
        DocumentTest::SetUp();
        registerBezierClasses();
        DLDocumentWindowSupport::setFactory(
            [this](DLDocument&) { return std::make_unique<FocusStandIn>(&codePanelHasFocus); });
        fresh();
    }
    void TearDown() override
    {
        // The modifier flags live outside the fixture. The last inset case ends with Shift set,
        // and without this reset the next test would start with Shift held.
        platform::currentModifierState().setModifierFlags(0);
        // The factory captures this fixture, so it has to go before the fixture is destroyed.
        DLDocumentWindowSupport::setFactory({});
        DocumentTest::TearDown();
    }
    // A new document whose one canvas is 200 × 100, unflipped (y up).
    void fresh()
    {
        // Restarting the count makes the names begin at S1 in each case, which the z-order table
        // relies on when it lists S1 to S4.
        m_made = 0;
        codePanelHasFocus = false;
        document = newDocument();
        canvas = document->allCanvases().front();
        // Expected values count y upwards: the canvas top is y 100 and a rectangle's top edge is
        // its origin plus its height.
        canvas->setIsFlipped(false);
        canvas->setOrigin({0, 0});
        canvas->setSize({200, 100});
        // Closes the set-up's undo group, so that a later undo takes back the command under test
        // and not the canvas geometry as well.
        endStep();
    }
    // A rectangle graphic at the rect in canvas space, frontmost in the parent.
    std::shared_ptr<DLRectangularGraphic> shape(const Rect& r, const std::shared_ptr<DLGroup>& parent = nullptr)
    {
        // The graphic is added at a provisional position under the next name, S1, S2 and so on,
        // and place() then gives it its real frame.
        auto graphic = addRect(canvas, QStringLiteral("S%1").arg(++m_made), 0, 0, parent);
        place(*graphic, r);
        return graphic;
    }
    // A straight Bézier line between the points: a zero width or height.
    std::shared_ptr<DLBezier> line(platform::Point from, platform::Point to)
    {
        // The path is built in canvas coordinates, so the line needs no place() call. It also
        // takes no number from m_made, so the names of later shapes don't shift.
        platform::BezierPath path;
        path.moveToPoint(from);
        path.lineToPoint(to);
        auto graphic = DLBezier::bezierWithBezierPath(path, canvas);
        EXPECT_TRUE(graphic);
        canvas->rootGroup()->addGraphic(graphic);
        return graphic;
    }
    void select(const std::vector<std::shared_ptr<DLGraphic>>& graphics)
    {
        // The selection is a set built from the vector, so a caller can't count on the order of
        // its arguments being kept. Closing the group afterwards keeps the selection change out of
        // the command's undo step.
        canvas->setSelection(DLCanvas::GraphicSet(graphics.begin(), graphics.end()));
        endStep();
    }
    // Ends the open automatic group. Tests call it after a command, before they read the action
    // name or undo, and after set-up, so that the two don't merge into one step.
    void endStep() { document->undoManager().endAutomaticGrouping(); }
    QString actionName() const { return document->undoManager().undoActionName(); }

    // Read live by each FocusStandIn through its pointer; fresh() puts it back to false.
    bool codePanelHasFocus = false;
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;

private:
    // Number of rectangles made by shape() since the last fresh(); it supplies the number in their
    // names.
    int m_made = 0;
};

// Within the model's smallest side (0.001): a line of zero width keeps that much.
void expectRect(const Rect& actual, const Rect& expected)
{
    // Slightly more than 0.001, so that a side held at the minimum still passes where the table
    // says 0, with room for floating-point error.
    const double tolerance = 0.0011;
    EXPECT_NEAR(actual.origin.x, expected.origin.x, tolerance);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, tolerance);
    EXPECT_NEAR(actual.size.width, expected.size.width, tolerance);
    EXPECT_NEAR(actual.size.height, expected.size.height, tolerance);
}

// One graphic aligns to the 200 × 100 canvas: with a width of 10 its right-aligned x is 200 - 10 =
// 190. Several align to the union of their rectangles: right edges at 25 and 50 give 50, so the 20
// wide one moves to x 30.
TEST_F(ArrangementCommands, AlignMovesEdgesAndCentresToTheReference)
{
    using Run = void (DLDocument::*)();
    struct Case {
        const char* what;
        // A pointer to the command, so one loop can run each alignment through the same checks.
        Run run;
        std::vector<Rect> before;
        std::vector<Rect> after;
        const char* action;
    };
    // Centres and edges round differently. The canvas centre is x 100: a graphic centred at 99.5
    // is off by 0.5, whose floor is 0, and one at 100.5 is off by -0.5, whose floor is -1, so x
    // 90.5 becomes 89.5. An edge at 10.5 aligned to 10 is also off by -0.5 and moves by -1, to
    // 9.5.
    const std::vector<Case> cases = {
        {"one graphic aligns to the canvas", &DLDocument::alignToLeft, {{30, 20, 10, 10}}, {{0, 20, 10, 10}},
         "Align to Canvas Left"},
        {"one graphic to the canvas top", &DLDocument::alignToTop, {{30, 20, 10, 10}}, {{30, 90, 10, 10}},
         "Align to Canvas Top"},
        {"one graphic to the canvas right", &DLDocument::alignToRight, {{30, 20, 10, 10}}, {{190, 20, 10, 10}},
         "Align to Canvas Right"},
        {"one graphic to the canvas bottom", &DLDocument::alignToBottom, {{30, 20, 10, 10}}, {{30, 0, 10, 10}},
         "Align to Canvas Bottom"},
        {"a zero-width line defines the left edge",
         &DLDocument::alignToLeft,
         {{5, 10, 0, 30}, {40, 20, 10, 10}},
         {{5, 10, 0, 30}, {5, 20, 10, 10}},
         "Align to Left"},
        {"right edges meet at the union's right",
         &DLDocument::alignToRight,
         {{5, 10, 20, 30}, {40, 20, 10, 10}},
         {{30, 10, 20, 30}, {40, 20, 10, 10}},
         "Align to Right"},
        {"top edges meet at the union's top",
         &DLDocument::alignToTop,
         {{5, 10, 20, 30}, {40, 20, 10, 10}},
         {{5, 10, 20, 30}, {40, 30, 10, 10}},
         "Align to Top"},
        {"a centre half a unit left of the reference moves by the floor, 0",
         &DLDocument::alignToCenterHorizontally,
         {{89.5, 0, 20, 10}},
         {{89.5, 0, 20, 10}},
         "Align to Canvas Center Horizontally"},
        {"a centre half a unit right of the reference moves by the floor, -1",
         &DLDocument::alignToCenterHorizontally,
         {{90.5, 0, 20, 10}},
         {{89.5, 0, 20, 10}},
         "Align to Canvas Center Horizontally"},
        {"vertical centres of several",
         &DLDocument::alignToCenterVertically,
         {{0, 0, 10, 40}, {20, 0, 10, 10}},
         {{0, 0, 10, 40}, {20, 15, 10, 10}},
         "Align to Center Vertically"},
        {"an edge half a unit off rounds away from zero",
         &DLDocument::alignToLeft,
         {{10, 0, 10, 10}, {10.5, 20, 10, 10}},
         {{10, 0, 10, 10}, {9.5, 20, 10, 10}},
         "Align to Left"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        fresh();
        std::vector<std::shared_ptr<DLGraphic>> graphics;
        // A width of 0 in the table asks for a vertical Bézier line from the origin up to maxY;
        // other entries become rectangles.
        for (const Rect& r : test.before)
            graphics.push_back(r.size.width == 0 ? std::shared_ptr<DLGraphic>(line(r.origin, {r.origin.x, r.maxY()}))
                                                 : shape(r));
        select(graphics);
        // Created after the selection has been made, so that the count covers the command alone.
        // One change is expected even in the case where nothing moves.
        ChangeRecorder recorder(document);
        (document.get()->*test.run)();
        endStep();
        EXPECT_EQ(recorder.count(), 1);
        EXPECT_EQ(actionName(), QString::fromLatin1(test.action));
        for (size_t i = 0; i < graphics.size(); ++i)
            expectRect(graphics[i]->rectInCanvasSpace(), test.after[i]);
        if (test.after == test.before)
            continue;  // nothing moved, so there is no step to undo
        document->undoManager().undo();
        for (size_t i = 0; i < graphics.size(); ++i)
            expectRect(graphics[i]->rectInCanvasSpace(), test.before[i]);
    }
}

// The frame lies outside the other rectangles, so counting it would show: in the first check the
// height would reach 160 instead of 100, in the second the width would be 190 instead of 60.
TEST_F(ArrangementCommands, ReferenceRectangleIgnoresFramesAndJoinsTheCanvasForOneGraphic)
{
    auto a = shape({-30, 10, 10, 10});
    auto frame = addFrame(canvas, QStringLiteral("F"));
    place(*frame, {150, 150, 10, 10});
    select({a, frame});
    // With one graphic besides the frame the canvas joins in: x runs from -30 to 200, which is 230
    // wide, and y from 0 to 100.
    expectRect(document->boundingRectOfSelection(), {-30, 0, 230, 100});
    auto b = line({20, 120}, {30, 120});
    // Establishes that the line is practically flat, so the next check shows that a graphic
    // without height still extends the union.
    ASSERT_LT(b->rectInCanvasSpace().size.height, 0.0011);
    select({a, b, frame});
    // Two graphics leave the canvas out: x runs from -30 to 30 and y from 10 up to the line at
    // 120, giving 60 by 110.
    expectRect(document->boundingRectOfSelection(), {-30, 10, 60, 110});
}

// The span 0 to 100 holds widths of 10, 20 and 10, which leaves 60 for two gaps of 30. The outer
// shapes stay and the middle one goes to 0 + 10 + 30 = 40.
TEST_F(ArrangementCommands, DistributeLeavesEqualGapsInCentreOrder)
{
    // Made (and so selected) in another order than their centres.
    auto b = shape({50, 0, 20, 10});
    auto a = shape({0, 30, 10, 10});
    auto c = shape({90, 60, 10, 10});
    select({c, b, a});
    ChangeRecorder recorder(document);
    document->distributeHorizontally();
    endStep();
    EXPECT_EQ(recorder.count(), 1);
    EXPECT_EQ(actionName(), QStringLiteral("Distribute Horizontally"));
    expectRect(a->rectInCanvasSpace(), {0, 30, 10, 10});
    expectRect(b->rectInCanvasSpace(), {40, 0, 20, 10});
    expectRect(c->rectInCanvasSpace(), {90, 60, 10, 10});

    // The same along y.
    place(*a, {0, 0, 10, 10});
    // Again a span of 100 with 40 taken up, now by heights, so b should go from y 50 to 40. The
    // endStep() that follows makes the placing a step of its own, so the undo below returns b to
    // 50 and not to its earlier place.
    place(*b, {20, 50, 10, 20});
    place(*c, {40, 90, 10, 10});
    endStep();
    document->distributeVertically();
    endStep();
    EXPECT_EQ(actionName(), QStringLiteral("Distribute Vertically"));
    EXPECT_NEAR(b->rectInCanvasSpace().origin.y, 40, 1e-9);
    EXPECT_NEAR(c->rectInCanvasSpace().origin.y, 90, 1e-9);
    document->undoManager().undo();
    EXPECT_NEAR(b->rectInCanvasSpace().origin.y, 50, 1e-9);
}

// A single shape has no gaps, so sharing the free space among count minus one gaps would divide by
// zero. The expected result is a plain move to the left edge instead.
TEST_F(ArrangementCommands, DistributeOfOneShapeWithAFrameMovesItToTheUnionsLeftEdge)
{
    auto s = shape({50, 20, 10, 10});
    auto frame = addFrame(canvas, QStringLiteral("F"));
    place(*frame, {0, 0, 30, 30});
    select({s, frame});
    document->distributeHorizontally();
    expectRect(s->rectInCanvasSpace(), {0, 20, 10, 10});
    // Now the shape itself is the leftmost thing, so the left edge is its own and it must stay at
    // -20.
    place(*s, {-20, 20, 10, 10});
    document->distributeHorizontally();
    expectRect(s->rectInCanvasSpace(), {-20, 20, 10, 10});
}

// The free space is 110.8 - 40 = 70.8, or 23.6 for each of three gaps. All four are 10 wide, so
// the left edges are 0, 33.6, 67.2 and 100.8 whichever of the near-equal shapes comes first.
TEST_F(ArrangementCommands, DistributeWithCentresLessThanOneApartAcceptsEitherOrder)
{
    // Centres 5, 5.4 and 5.8 are near-equal; the far one fixes the right edge.
    auto a = shape({0, 0, 10, 10});
    auto b = shape({0.4, 20, 10, 10});
    auto c = shape({0.8, 40, 10, 10});
    auto far = shape({100.8, 60, 10, 10});
    select({a, b, c, far});
    document->distributeHorizontally();
    // Span 0 to 110.8 holds 40 of widths: gaps of 23.6 between left edges 0, 33.6, 67.2 (rounded moves).
    std::vector<double> xs = {a->rectInCanvasSpace().origin.x, b->rectInCanvasSpace().origin.x,
                              c->rectInCanvasSpace().origin.x};
    // Sorting drops the question of which shape took which place, and the checks then look at the
    // positions alone.
    std::sort(xs.begin(), xs.end());
    EXPECT_NEAR(xs[0], 0, 0.5 + 1e-9);
    EXPECT_NEAR(xs[1], 33.6, 0.5 + 1e-9);
    EXPECT_NEAR(xs[2], 67.2, 0.5 + 1e-9);
    EXPECT_NEAR(far->rectInCanvasSpace().origin.x, 100.8, 0.5 + 1e-9);
}

// Compares the command with a separately computed layout for 60 generated selections, covering
// sizes and overlaps that the hand-written cases don't.
TEST_F(ArrangementCommands, DistributeOfRandomSelectionsLeavesEqualGapsUpToRounding)
{
    // A fixed seed repeats the same selections on each run, so a failing round can be reproduced
    // from the number in its trace.
    QRandomGenerator random(20261215);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        fresh();
        // Many centres within a unit of each other: a comparison that is not a
        // strict weak order would let the sort run off the array.
        const int count = 2 + int(random.bounded(40));
        // About half the rounds crowd the left edges into 3 units, giving many near-equal centres
        // and heavy overlap; the others spread them over 300.
        const double spread = random.bounded(2) ? 3.0 : 300.0;
        std::vector<std::shared_ptr<DLGraphic>> made;
        for (int i = 0; i < count; ++i)
            made.push_back(shape({random.bounded(spread), random.bounded(100.0), 1 + random.bounded(30.0),
                                  1 + random.bounded(30.0)}));
        std::vector<std::shared_ptr<DLGraphic>> selected;
        for (const auto& graphic : made)
            if (random.bounded(4) != 0)
                selected.push_back(graphic);
        // At least two shapes are needed, since the gap below is divided by the number selected
        // minus one. count is never below 2, so falling back to all of them is enough.
        if (selected.size() < 2)
            selected = made;

        // The expected order: by exact centre, equal centres in canvas order.
        std::vector<std::pair<double, size_t>> order;
        // The pairs sort by centre first and by index second. Shapes are created back to front, so
        // the index stands for canvas order when centres are equal.
        for (size_t i = 0; i < selected.size(); ++i) {
            const Rect r = selected[i]->rectInCanvasSpace();
            order.emplace_back(r.origin.x + r.size.width / 2, i);
        }
        std::sort(order.begin(), order.end());
        select(selected);
        // The bounds and widths are taken before the command runs, because the expected layout
        // follows from the original positions.
        const Rect bounds = document->boundingRectOfSelection();
        double widths = 0;
        for (const auto& graphic : selected)
            widths += graphic->rectInCanvasSpace().size.width;
        // Negative when the shapes overlap more than they leave free. Widths of 10 at x 0 and 3
        // span 13, so the gap is 13 - 20 = -7 and the second shape lands at 0 + 10 - 7 = 3, where
        // it was.
        const double gap = (bounds.size.width - widths) / double(selected.size() - 1);

        document->distributeHorizontally();
        double cursor = bounds.origin.x;
        for (size_t k = 0; k < order.size(); ++k) {
            const Rect r = selected[order[k].second]->rectInCanvasSpace();
            // Each move is rounded on its own, so each edge is within half a unit.
            EXPECT_NEAR(r.origin.x, cursor, 0.5 + 1e-9);
            // Advances by the exact gap, not from the rounded position just read, so rounding
            // errors don't add up along the row.
            cursor += r.size.width + gap;
        }
    }
}

// A mirrored origin is twice the centre minus the far edge. Shapes over x 0 to 40 mirror about 20,
// so the one at 0 with width 10 goes to 40 - 10 = 30. With the centre 10.3 snapped to 10.5, a
// width of 20.6 at 0 goes to 21 - 20.6 = 0.4.
TEST_F(ArrangementCommands, FlipMirrorsAboutTheSnappedCentreOfTheOutlines)
{
    struct Case {
        const char* what;
        // 0 mirrors x; the table uses 1 for the other direction, where y 0 to 50 mirrors about 25
        // and the shape at y 0 with height 10 goes to 40.
        qint64 tag;
        std::vector<Rect> before;
        std::vector<Rect> after;
        const char* action;
    };
    const std::vector<Case> cases = {
        {"tag 0 mirrors left to right and keeps y",
         0,
         {{0, 0, 10, 10}, {30, 5, 10, 20}},
         {{30, 0, 10, 10}, {0, 5, 10, 20}},
         "Flip Vertically"},
        {"a centre at x 10.3 mirrors about 10.5", 0, {{0, 7, 20.6, 10}}, {{0.4, 7, 20.6, 10}}, "Flip Vertically"},
        {"another tag mirrors top to bottom and keeps x",
         1,
         {{0, 0, 10, 10}, {30, 30, 10, 20}},
         {{0, 40, 10, 10}, {30, 0, 10, 20}},
         "Flip Horizontally"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        fresh();
        std::vector<std::shared_ptr<DLGraphic>> graphics;
        for (const Rect& r : test.before)
            graphics.push_back(shape(r));
        select(graphics);
        ChangeRecorder recorder(document);
        document->flip(test.tag);
        endStep();
        EXPECT_EQ(recorder.count(), 1);
        EXPECT_EQ(actionName(), QString::fromLatin1(test.action));
        for (size_t i = 0; i < graphics.size(); ++i)
            expectRect(graphics[i]->rectInCanvasSpace(), test.after[i]);
        document->undoManager().undo();
        for (size_t i = 0; i < graphics.size(); ++i)
            expectRect(graphics[i]->rectInCanvasSpace(), test.before[i]);
    }
}

// Each side moves by the step, so a dimension changes by twice as much: insetting 40 by 1 leaves
// 38, and expanding 10 by 10 gives 30 with the origin moved from 10 to 0.
TEST_F(ArrangementCommands, InsetOrExpandByOneOrTenWithShift)
{
    struct Case {
        const char* what;
        qint64 tag;
        bool shift;
        std::vector<Rect> before;
        std::vector<Rect> after;
        const char* action;
    };
    // A 15 x 30 rectangle inset by 10 would be -5 wide, so it keeps both dimensions although its
    // height could shrink to 10. The action name is plural by the number selected: that case says
    // "Inset Graphics" though one of the two changes.
    const std::vector<Case> cases = {
        {"inset one", 0, false, {{10, 10, 40, 40}}, {{11, 11, 38, 38}}, "Inset Graphic"},
        {"Shift insets by 10; a 15 x 30 rect would vanish and stays",
         0,
         true,
         {{10, 10, 100, 50}, {0, 0, 15, 30}},
         {{20, 20, 80, 30}, {0, 0, 15, 30}},
         "Inset Graphics"},
        {"expand three",
         1,
         false,
         {{10, 10, 10, 10}, {30, 10, 10, 10}, {50, 10, 10, 10}},
         {{9, 9, 12, 12}, {29, 9, 12, 12}, {49, 9, 12, 12}},
         "Expand Graphics"},
        {"expand one with Shift", 1, true, {{10, 10, 10, 10}}, {{0, 0, 30, 30}}, "Expand Graphic"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        fresh();
        std::vector<std::shared_ptr<DLGraphic>> graphics;
        for (const Rect& r : test.before)
            graphics.push_back(shape(r));
        select(graphics);
        // The command takes the Shift state from here and not from an argument, so it must be set
        // before the call. Cases without Shift write 0 to clear what an earlier case left.
        platform::currentModifierState().setModifierFlags(test.shift ? platform::ModifierFlag::Shift : 0);
        ChangeRecorder recorder(document);
        document->insetOrExpand(test.tag);
        endStep();
        EXPECT_EQ(recorder.count(), 1);
        EXPECT_EQ(actionName(), QString::fromLatin1(test.action));
        for (size_t i = 0; i < graphics.size(); ++i)
            expectRect(graphics[i]->rectInCanvasSpace(), test.after[i]);
        document->undoManager().undo();
        for (size_t i = 0; i < graphics.size(); ++i)
            expectRect(graphics[i]->rectInCanvasSpace(), test.before[i]);
    }
}

// S2 is the one selected among S1 to S4, and the lists run from back to front. Because S2 starts
// second from the back, "Send to Back" and "Send Backward" give the same order and the action name
// tells them apart.
TEST_F(ArrangementCommands, ChangeOrderDispatchesSegmentsToTheZOrderCommands)
{
    struct Case {
        qint64 segment;
        QStringList order;
        const char* action;  // null: nothing ran
    };
    const std::vector<Case> cases = {
        {0, {"S1", "S3", "S4", "S2"}, "Bring to Front"}, {1, {"S1", "S3", "S2", "S4"}, "Bring Forward"},
        {2, {"S2", "S1", "S3", "S4"}, "Send to Back"},   {3, {"S2", "S1", "S3", "S4"}, "Send Backward"},
        {4, {"S1", "S2", "S3", "S4"}, nullptr},          {-1, {"S1", "S2", "S3", "S4"}, nullptr},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.segment);
        fresh();
        std::vector<std::shared_ptr<DLGraphic>> graphics;
        for (int i = 0; i < 4; ++i)
            graphics.push_back(shape({10.0 * i, 0, 5, 5}));
        select({graphics[1]});
        // Read after selecting, so a segment outside 0 to 3 can be shown to leave the undo name as
        // it was.
        const QString before = actionName();
        ChangeRecorder recorder(document);
        document->changeOrder(test.segment);
        endStep();
        EXPECT_EQ(namesOf(canvas->rootGroup()->shapesAndGroups()), test.order);
        EXPECT_EQ(recorder.count(), test.action ? 1 : 0);
        EXPECT_EQ(actionName(), test.action ? QString::fromLatin1(test.action) : before);
    }
}

TEST_F(ArrangementCommands, GroupAndUngroup)
{
    auto a = shape({0, 0, 10, 10});
    auto b = shape({20, 0, 10, 10});
    auto frame = addFrame(canvas, QStringLiteral("F"));
    select({a, b});

    // Command-G typed into the code panel is not for the canvas.
    codePanelHasFocus = true;
    document->group();
    EXPECT_EQ(a->group(), canvas->rootGroup());
    codePanelHasFocus = false;

    ChangeRecorder recorder(document);
    document->group();
    endStep();
    EXPECT_EQ(recorder.count(), 1);
    EXPECT_EQ(actionName(), QStringLiteral("Group Selection"));
    auto group = a->group();
    // Stops the test if no new group was made, since the rest would otherwise select and ungroup
    // the root group.
    ASSERT_NE(group, canvas->rootGroup());
    EXPECT_EQ(b->group(), group);

    // Selected shapes and frames are left alone; only the group dissolves.
    auto c = shape({40, 0, 10, 10});
    select({group, c, frame});
    document->ungroup();
    endStep();
    EXPECT_EQ(actionName(), QStringLiteral("Ungroup Selection"));
    EXPECT_EQ(a->group(), canvas->rootGroup());
    EXPECT_EQ(c->group(), canvas->rootGroup());
    EXPECT_EQ(frame->group(), canvas->rootGroup());
    document->undoManager().undo();
    // Undo must bring back the same group object, not an equal new one; the comparison is by
    // pointer.
    EXPECT_EQ(a->group(), group);
}

// While a Bézier is being edited, selecting all picks its control points and leaves the canvas
// selection alone. Once editing ends, the same command selects the graphics and passes over the
// hidden one.
TEST_F(ArrangementCommands, SelectAllTakesThePointsOfAnEditedBezierElseTheActiveGroup)
{
    auto a = shape({0, 0, 10, 10});
    auto hidden = shape({20, 0, 10, 10});
    hidden->setIsHidden(true);
    auto bezier = DLBezier::bezierWithBezierPath(platform::BezierPath::bezierPathWithRect(Rect(40, 0, 20, 20)), canvas);
    canvas->rootGroup()->addGraphic(bezier);

    select({bezier});
    bezier->setIsBeingEdited(true);
    document->selectAll();
    EXPECT_EQ(bezier->selection().size(), bezier->controlPointGizmos().size());
    // Without this, the size comparison above would also hold for 0 points and 0 selected.
    EXPECT_FALSE(bezier->controlPointGizmos().empty());
    EXPECT_EQ(canvas->selection(), DLCanvas::GraphicSet({bezier}));

    bezier->setIsBeingEdited(false);
    document->selectAll();
    EXPECT_EQ(canvas->selection(), DLCanvas::GraphicSet({a, bezier}));
}

// The graphic is selected and off the left edge, so alignToLeft() would move it from x 30 to 0 if
// the command went ahead. Having two canvases selected is what must stop it and the other commands
// in the list.
TEST_F(ArrangementCommands, WithoutASingleSelectedCanvasNothingChanges)
{
    auto a = shape({30, 20, 10, 10});
    select({a});
    auto second = DLCanvas::canvasWithDesk(canvas->desk());
    canvas->desk()->addCanvas(second);
    canvas->desk()->setSelectedCanvases({canvas, second});
    endStep();
    const std::vector<std::function<void()>> commands = {
        [&] { document->alignToLeft(); },        [&] { document->distributeHorizontally(); },
        [&] { document->flip(0); },              [&] { document->insetOrExpand(0); },
        [&] { document->bringToFront(); },       [&] { document->group(); },
        [&] { document->ungroup(); },            [&] { document->selectAll(); },
    };
    // Starts recording once the second canvas has been added and selected, so those set-up changes
    // don't count against the expected 0.
    ChangeRecorder recorder(document);
    for (const auto& command : commands)
        command();
    EXPECT_EQ(recorder.count(), 0);
    expectRect(a->rectInCanvasSpace(), {30, 20, 10, 10});
}

} // namespace
