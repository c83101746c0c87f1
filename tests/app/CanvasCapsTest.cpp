// Nine-slice caps: control rectangles, effective insets, drags of a cap line,
// validation after resizing and moving the origin, undo and shared caps.

#include "CanvasTestSupport.h"

#include "platform/UndoManager.h"

namespace {

using platform::Point;
using platform::Rect;

// Four numbers in one aggregate, read either as line positions in root-group coordinates or as
// insets from the control's edges; the call that fills it decides which. Equality compares the
// doubles exactly, and the stream operator lets a failed expectation print the values.
struct Caps {
    double left, right, top, bottom;
    friend bool operator==(const Caps&, const Caps&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Caps& c)
    {
        return os << "left " << c.left << " right " << c.right << " top " << c.top << " bottom " << c.bottom;
    }
};

Caps capsOf(const DLCanvas& canvas)
{
    // Caps is an aggregate, so these four must stay in its field order: left, right, top, bottom.
    return {canvas.capLeftPosition(), canvas.capRightPosition(), canvas.capTopPosition(), canvas.capBottomPosition()};
}

// Stores the lines one setter at a time, not as a unit. Tests that later undo something else close
// the step with endStep() right after this.
void setCaps(DLCanvas& canvas, const Caps& caps)
{
    canvas.setCapLeftPosition(caps.left);
    canvas.setCapRightPosition(caps.right);
    canvas.setCapTopPosition(caps.top);
    canvas.setCapBottomPosition(caps.bottom);
}

class CanvasCapsTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        canvas = document->allCanvases().front();
        // An ordinary canvas with its origin at the lower left, y up.
        canvas->setIsFlipped(false);
        canvas->setOrigin(Point{0, 0});
        // Closes the undo step of the setup, so that a test's first undo() does not take back the
        // orientation or the origin.
        endStep();
    }
    void endStep() { document->undoManager().endAutomaticGrouping(); }
    // A state canvas of a control-template desk, of the given size and origin.
    std::shared_ptr<DLCanvas> stateCanvas(const std::shared_ptr<DLDesk>& desk, Point origin, bool flipped = false)
    {
        auto state = DLCanvas::canvasWithDesk(desk);
        desk->addCanvas(state);
        // An origin at (10, 2) leaves a control of 80 by 40 here, since each margin comes off both
        // sides: 100 - 2 * 10 and 44 - 2 * 2.
        state->setBounds(Rect(0, 0, 100, 44));
        state->setIsFlipped(flipped);
        state->setOrigin(origin);
        return state;
    }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
};

TEST_F(CanvasCapsTest, EffectiveInsetsFollowTheScissorsModeAndTheOrigin)
{
    struct Case {
        Point origin;
        // Works as two bits in these cases: 1 lets the left and right insets count, 2 the top and
        // bottom ones, 3 both pairs and 0 neither.
        quint64 mode;
        Caps caps;
        Caps effective;  // left, right, top, bottom insets
        bool zero;
    };
    const std::vector<Case> cases = {
        {{0, 0}, 3, {10, 230, 110, 10}, {10, 10, 10, 10}, false},
        {{0, 0}, 1, {10, 230, 110, 10}, {10, 10, 0, 0}, false},
        {{0, 0}, 2, {10, 230, 110, 10}, {0, 0, 10, 10}, false},
        {{0, 0}, 0, {10, 230, 110, 10}, {0, 0, 0, 0}, true},
        {{0, 0}, 3, {0, 240, 120, 0}, {0, 0, 0, 0}, true},
        // Caps are root-group coordinates: the control rect is (-20, -30, 240, 120).
        {{20, 30}, 3, {10, 200, 60, 10}, {30, 20, 30, 40}, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << test.mode << " " << test.caps);
        // The origin has to go in before the caps, because moving it shifts caps that are already
        // set.
        canvas->setOrigin(test.origin);
        canvas->setScissorsMode(test.mode);
        setCaps(*canvas, test.caps);
        EXPECT_EQ(canvas->controlRectInRootGroupSpace(), Rect(-test.origin.x, -test.origin.y, 240, 120));
        // An inset is the distance from the control rect's edge. In the last case the rect spans x
        // -20 to 220 and y -30 to 90, so left is 10 + 20 = 30, right 220 - 200 = 20, top 90 - 60 =
        // 30 and bottom 10 + 30 = 40.
        EXPECT_EQ((Caps{canvas->capLeftEffectivePosition(), canvas->capRightEffectivePosition(),
                        canvas->capTopEffectivePosition(), canvas->capBottomEffectivePosition()}),
                  test.effective);
        // Zero caps come about in two ways: mode 0 ignores lines that are well inside, and lines
        // on the edges give no inset even in mode 3.
        EXPECT_EQ(canvas->hasZeroCaps(), test.zero);
    }
}

TEST_F(CanvasCapsTest, ControlRectsOfStateCanvasesKeepTheOriginsMargins)
{
    auto desk = DLDesk::deskWithDocument(document, 1);
    EXPECT_EQ(stateCanvas(desk, Point{10, 2})->controlRectInRootGroupSpace(), Rect(0, 0, 80, 40));
    // In a flipped canvas the margin is measured from the top, 44 - 42 = 2. Root-group y still
    // grows upwards, so the control hangs below the origin, from 0 down to -40.
    EXPECT_EQ(stateCanvas(desk, Point{10, 42}, true)->controlRectInRootGroupSpace(), Rect(0, -40, 80, 40));

    // Default positions put every inset at 0; effective setters measure from the edges.
    auto state = stateCanvas(desk, Point{10, 42}, true);
    state->setScissorsMode(3);
    state->setDefaultCapPositions();
    EXPECT_EQ(capsOf(*state), (Caps{0, 80, 0, -40}));
    EXPECT_TRUE(state->hasZeroCaps());
    state->setCapLeftEffectivePosition(5);
    state->setCapRightEffectivePosition(6);
    state->setCapTopEffectivePosition(7);
    state->setCapBottomEffectivePosition(8);
    // Each inset moves its line inwards from the edge: 0 + 5, 80 - 6, 0 - 7 and -40 + 8.
    EXPECT_EQ(capsOf(*state), (Caps{5, 74, -7, -32}));
    EXPECT_EQ((Caps{state->capLeftEffectivePosition(), state->capRightEffectivePosition(),
                    state->capTopEffectivePosition(), state->capBottomEffectivePosition()}),
              (Caps{5, 6, 7, 8}));
}

TEST_F(CanvasCapsTest, DraggingACapRoundsClampsAndKeepsTheLinesApart)
{
    auto desk = DLDesk::deskWithDocument(document, 1);
    auto state = stateCanvas(desk, Point{10, 2});  // control rect (0, 0, 80, 40)
    struct Case {
        bool vertical;
        // Neither value needs to be in range or whole. Lines that would meet are kept 1 apart by
        // moving the dragged one: 20.4 rounds to 20, meets the fixed line and goes to 21, while at
        // the far edge 80 there is no room above, so it goes to 79.
        double fixed, dragged;
        double lower, upper, answer;
    };
    const std::vector<Case> cases = {
        {true, 20, 20.4, 20, 21, 21},
        {true, 80, 80, 79, 80, 79},
        {true, 20, 5, 5, 20, 5},        // crossing: the lines swap roles
        {true, -3, 200, 0, 80, 80},     // clamped into the control
        {false, 10, 30.5, 10, 31, 31},  // halves round away from zero
        {false, 40, 40, 39, 40, 39},
        {false, 0, 0, 0, 1, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.fixed << " " << test.dragged);
        if (test.vertical) {
            // The return value is where the dragged line ended up, which may be either the left or
            // the right cap. The call sets both lines, so no row depends on the one before.
            EXPECT_EQ(state->setVerticalCap1(test.fixed, test.dragged), test.answer);
            EXPECT_EQ(state->capLeftPosition(), test.lower);
            EXPECT_EQ(state->capRightPosition(), test.upper);
        } else {
            EXPECT_EQ(state->setHorizontalCap1(test.fixed, test.dragged), test.answer);
            EXPECT_EQ(state->capBottomPosition(), test.lower);
            EXPECT_EQ(state->capTopPosition(), test.upper);
        }
    }
}

TEST_F(CanvasCapsTest, ADragOfALineIsOneUndoStep)
{
    setCaps(*canvas, {10, 230, 110, 10});
    // Without this the undo below could also take back the starting caps.
    endStep();
    {
        platform::UndoGroupScope group(document->undoManager());
        // Undo must lead from 70 straight back to 230 and not stop at 60, which shows that the
        // three moves share one step.
        for (double x : {50.0, 60.0, 70.0})
            canvas->setVerticalCap1(10, x);
    }
    EXPECT_EQ(capsOf(*canvas), (Caps{10, 70, 110, 10}));
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Change cap inset"));
    document->undoManager().undo();
    EXPECT_EQ(capsOf(*canvas), (Caps{10, 230, 110, 10}));
    document->undoManager().redo();
    EXPECT_EQ(capsOf(*canvas), (Caps{10, 70, 110, 10}));
}

TEST_F(CanvasCapsTest, CapsKeepTheirDistancesFromTheEdges)
{
    setCaps(*canvas, {10, 230, 110, 10});
    endStep();
    // Growing keeps every inset.
    canvas->setSize(platform::Size{300, 200});
    endStep();
    // The canvas was 240 by 120, so the right line goes to 300 - 10 and the top line to 200 - 10;
    // left and bottom lie at the fixed edges and stay.
    EXPECT_EQ(capsOf(*canvas), (Caps{10, 290, 190, 10}));
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Change Canvas Size"));
    document->undoManager().undo();
    EXPECT_EQ(capsOf(*canvas), (Caps{10, 230, 110, 10}));

    // Too narrow for both insets: the crossed pair becomes two adjacent lines.
    canvas->setWidth(15);
    endStep();
    // The left inset asks for 10 and the right one for 15 - 10 = 5. The crossed lines end on
    // either side of their middle, 7.5.
    EXPECT_EQ(capsOf(*canvas), (Caps{7, 8, 110, 10}));
    // Undo stores nothing through the validation: the caps' own records restore them.
    document->undoManager().undo();
    EXPECT_EQ(canvas->width(), 240);
    EXPECT_EQ(capsOf(*canvas), (Caps{10, 230, 110, 10}));
    document->undoManager().redo();
    EXPECT_EQ(capsOf(*canvas), (Caps{7, 8, 110, 10}));

    // Moving the origin keeps the caps on the same place of the picture.
    document->undoManager().undo();
    canvas->setOrigin(Point{20, 30});
    endStep();
    // The origin moved by (20, 30), so x positions drop by 20 and y positions by 30, as in 230 -
    // 20 = 210.
    EXPECT_EQ(capsOf(*canvas), (Caps{-10, 210, 80, -20}));
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Move Graphic"));

    // Disabled validation leaves them alone.
    canvas->setDisableValidationOfCapLines(true);
    canvas->setOrigin(Point{0, 0});
    // Switching validation on again does not catch up on the move made meanwhile; otherwise the
    // caps would be back at 10, 230, 110 and 10.
    canvas->setDisableValidationOfCapLines(false);
    EXPECT_EQ(capsOf(*canvas), (Caps{-10, 210, 80, -20}));
}

TEST_F(CanvasCapsTest, BoundedStateCanvasesShareTheirCaps)
{
    auto desk = DLDesk::deskWithDocument(document, 1);
    auto normal = stateCanvas(desk, Point{10, 2});
    auto pressed = stateCanvas(desk, Point{10, 2});
    auto other = stateCanvas(desk, Point{10, 2});
    // Taken before the set is bound, to show that a canvas on the same desk but outside the set is
    // not touched.
    const Caps otherCaps = capsOf(*other);
    desk->setSetsOfBoundedCanvases({DLDesk::CanvasSet{normal, pressed}});
    normal->setVerticalCap1(20, 30);
    EXPECT_EQ(capsOf(*pressed), capsOf(*normal));
    EXPECT_EQ(pressed->capLeftPosition(), 20);
    EXPECT_EQ(pressed->capRightPosition(), 30);
    EXPECT_EQ(capsOf(*other), otherCaps);
}

} // namespace
