/*
 * Checks how a Control passes clicks to its Cell: how the state steps on, when the action is sent,
 * how a press is tracked, and when a first click in an inactive window counts. It also checks that
 * a RotatedView draws and maps clicks about its centre. Tracking takes the drags and the release
 * that follow a press from an EventScript, so a test sets up the script before it calls press.
 * What the script still holds afterwards tells whether tracking ran.
 */
#include "platform/ui/Control.h"

#include "platform/Context.h"
#include "platform/ui/EventTracker.h"

#include "SendEvents.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include <optional>

using namespace platform;
using namespace platform::ui;
using uitest::press;

namespace {

// Records the tracking calls it gets.
class TrackingCell : public Cell {
public:
    std::vector<std::string> calls;
    // The answer continueTracking gives; false would ask for tracking to end.
    bool keepTracking = true;
    std::unique_ptr<Cell> copy() const override { return std::make_unique<TrackingCell>(*this); }
    bool startTrackingAt(Point, View&) override
    {
        calls.push_back("start");
        return true;
    }
    bool continueTracking(Point, Point, View&) override
    {
        calls.push_back("continue");
        return keepTracking;
    }
    // The two strings keep apart an end by releasing the button and an end for another reason,
    // such as leaving the frame.
    void stopTracking(Point, Point, View&, bool mouseIsUp) override
    {
        calls.push_back(mouseIsUp ? "stop up" : "stop");
    }
};

} // namespace

TEST(Cells, StatesAdvanceOffOnMixed)
{
    struct Case {
        bool allowsMixed;
        int from;
        int next;
    };
    // Two states simply alternate. With mixed allowed the cycle is off, on, mixed and back to off.
    const Case cases[] = {
        {false, ControlState::Off, ControlState::On},   {false, ControlState::On, ControlState::Off},
        {true, ControlState::On, ControlState::Mixed},  {true, ControlState::Mixed, ControlState::Off},
        {true, ControlState::Off, ControlState::On},
    };
    for (const Case& c : cases) {
        Cell cell;
        cell.setAllowsMixedState(c.allowsMixed);
        cell.setState(c.from);
        EXPECT_EQ(cell.nextState(), c.next) << c.allowsMixed << " " << c.from;
    }
    Cell noMixed;
    noMixed.setState(ControlState::Mixed);  // not allowed: reads as on
    EXPECT_EQ(noMixed.state(), ControlState::On);
    // A number outside the known states also reads as on.
    noMixed.setState(5);
    EXPECT_EQ(noMixed.state(), ControlState::On);
}

TEST(Cells, PerformClickAdvancesTheStateAndSendsTheActionUnlessDisabled)
{
    Control control(Rect(0, 0, 50, 20));
    // The check for the On state below depends on this setting; the action is counted separately.
    control.cell()->setChangesStateOnClick(true);
    int sent = 0;
    Control* sender = nullptr;
    control.setAction([&](Control& c) {
        ++sent;
        sender = &c;
    });
    control.performClick();
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(sender, &control);
    EXPECT_EQ(control.state(), ControlState::On);
    // The highlight must not outlast the click.
    EXPECT_FALSE(control.cell()->isHighlighted());
    control.setEnabled(false);
    // The control is on and one action was sent. A disabled control must leave both as they are.
    control.performClick();
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(control.state(), ControlState::On);
}

TEST(Cells, TrackingAPressEndsInsideOrOutsideTheControl)
{
    struct Case {
        const char* name;
        // True keeps tracking alive outside the frame until the button is released; false ends it
        // as soon as the pointer leaves.
        bool untilMouseUp;
        std::vector<Event> script;
        int expectedActions;
        std::vector<std::string> expectedCalls;
    };
    // The control is 50 wide, so x = 10 is inside and x = 90 outside. A release outside still
    // reaches the cell as "stop up" but sends no action. The third script has no release at all:
    // the drag to 90 must end tracking by itself, and the cell gets no "continue" for it.
    const Case cases[] = {
        {"release inside", true,
         {Event::mouse(EventType::LeftMouseDragged, Point{10, 10}), Event::mouse(EventType::LeftMouseUp, Point{10, 10})},
         1, {"start", "continue", "stop up"}},
        {"release outside cancels", true,
         {Event::mouse(EventType::LeftMouseDragged, Point{90, 10}), Event::mouse(EventType::LeftMouseUp, Point{90, 10})},
         0, {"start", "continue", "stop up"}},
        {"leaving the frame ends tracking", false,
         {Event::mouse(EventType::LeftMouseDragged, Point{90, 10})}, 0, {"start", "stop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Control control(Rect(0, 0, 50, 20));
        control.show();
        auto cell = std::make_unique<TrackingCell>();
        // Taken before the move, since the control owns the cell afterwards. The pointer may be
        // used only while the control keeps this cell.
        TrackingCell* tracking = cell.get();
        control.setCell(std::move(cell));
        control.setTracksUntilMouseUp(c.untilMouseUp);
        int actions = 0;
        control.setAction([&](Control&) { ++actions; });
        {
            // The inner block limits the script's lifetime to this one press.
            EventScript script(c.script);
            press(&control, QPointF(10, 10));
            // An event left over would mean that tracking stopped earlier than the case expects.
            EXPECT_TRUE(script.isEmpty());
        }
        EXPECT_EQ(actions, c.expectedActions);
        EXPECT_EQ(tracking->calls, c.expectedCalls);
        EXPECT_FALSE(tracking->isHighlighted());
    }
}

TEST(Cells, ContinuousCellsSendWhileDraggingAndRightClickActionsReplaceTheMenu)
{
    Control control(Rect(0, 0, 50, 20));
    control.show();
    control.cell()->setContinuous(true);
    int actions = 0;
    control.setAction([&](Control&) { ++actions; });
    {
        EventScript script({Event::mouse(EventType::LeftMouseDragged, Point{5, 10}),
                            Event::mouse(EventType::LeftMouseDragged, Point{6, 10}),
                            Event::mouse(EventType::LeftMouseUp, Point{6, 10})});
        press(&control, QPointF(5, 10));
    }
    EXPECT_EQ(actions, 3);  // two drags and the click

    int rightClicks = 0;
    control.cell()->setRightClickAction([&](Cell&) { ++rightClicks; });
    press(&control, QPointF(5, 10), Qt::RightButton);
    // The right press runs its own action once, and the count of 3 below shows that the ordinary
    // action was not sent as well.
    EXPECT_EQ(rightClicks, 1);
    EXPECT_EQ(actions, 3);
}

TEST(Cells, TheFirstClickInAnInactiveWindowIsTakenOnlyWhenTheCellAcceptsIt)
{
    Control control(Rect(0, 0, 50, 20));
    // The answer depends on the cell's setting, so the position in the event can stay at its
    // default.
    Event e = Event::mouse(EventType::LeftMouseDown, Point{});
    EXPECT_FALSE(control.acceptsFirstMouse(e));
    control.cell()->setAcceptsFirstMouse(true);
    EXPECT_TRUE(control.acceptsFirstMouse(e));
}

namespace {
class RotatedProbe : public RotatedView {
public:
    using RotatedView::RotatedView;
    // Empty until a press arrives, which keeps "no press" apart from a press at the origin.
    std::optional<Point> pressed;
    void drawContent(const Rect&) override
    {
        // A bar along the bottom edge of the unrotated content.
        Context::current()->setFillColor(Color::colorWithSRGBRed(1, 0, 0));
        // In content coordinates y grows upwards, so y from 0 to 10 is the bottom edge.
        Context::current()->fillRect(Rect(0, 0, 100, 10));
    }
    void contentMouseDown(Event&, Point p) override { pressed = p; }
};
} // namespace

TEST(RotatedViews, PaintAboutTheCentreAndMapClicksBack)
{
    RotatedProbe view(Rect(0, 0, 100, 100));
    view.setAngle(90);  // counter-clockwise: the bottom bar goes to the right edge
    view.show();
    const QImage image = view.renderedImage();
    // Image rows count from the top, so (95, 50) lies at the right edge and (50, 95) at the
    // bottom. The bar must have left the bottom, where the image stays nearly transparent. The
    // loose limits allow for blended edges.
    EXPECT_GT(qRed(image.pixel(95, 50)), 200);
    EXPECT_LT(qAlpha(image.pixel(50, 95)), 50);

    // A press near the right edge (view space (95, 50)) is the content's
    // bottom edge (50, 5).
    press(&view, QPointF(95, 50));
    ASSERT_TRUE(view.pressed.has_value());
    // Seen from the centre (50, 50), the press is at (45, 0). Turning it back by 90 degrees gives
    // (0, -45), which is (50, 5) in the content. The tolerance covers rounding in the rotation.
    EXPECT_NEAR(view.pressed->x, 50, 1e-9);
    EXPECT_NEAR(view.pressed->y, 5, 1e-9);
}

TEST(Cells, AClickThatBringsAnotherWindowForwardActsOnlyWhenTheCellAcceptsIt)
{
    Control front(Rect(0, 0, 50, 20));
    Control back(Rect(0, 0, 50, 20));
    front.show();
    back.show();
    QApplication::setActiveWindow(&front);
    // The case needs front to be active, so that the press on back arrives in an inactive window.
    // Where activation has no effect, the test is skipped instead of failing.
    if (QApplication::activeWindow() != &front)
        GTEST_SKIP() << "the window system does not activate windows here";
    int actions = 0;
    back.setAction([&](Control&) { ++actions; });
    {
        // The release alone is enough for a full click, so with tracking the script would end up
        // empty.
        EventScript script({Event::mouse(EventType::LeftMouseUp, Point{5, 10})});
        press(&back, QPointF(5, 10));
        EXPECT_EQ(script.remaining(), 1u);  // only activated: no tracking
    }
    EXPECT_EQ(actions, 0);
    // The first press may have brought back forward, so front is made active again to give the
    // second press the same starting point.
    QApplication::setActiveWindow(&front);
    back.cell()->setAcceptsFirstMouse(true);
    {
        EventScript script({Event::mouse(EventType::LeftMouseUp, Point{5, 10})});
        press(&back, QPointF(5, 10));
    }
    // With the setting on, the same press is tracked to its release and sends the action once.
    EXPECT_EQ(actions, 1);
}
