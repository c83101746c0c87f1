// The inspectors' sliders and steppers: the unbounded angle of the circular
// slider and its tracking (Shift rounding), tick-mark snapping by the Option
// key and the pointer, the dial drawn at the negated value, the stepper's
// modifier steps and its half highlighting while the pointer leaves.

#include "artwork/DLLooksmith.h"
#include "foundation/NRVNotificationCenter.h"
#include "platform/Services.h"
#include "platform/ui/Application.h"
#include "platform/ui/EventTracker.h"
#include "platform/ui/Slider.h"
#include "ui/chrome/DLSliderCell.h"
#include "ui/chrome/DLStepper.h"
#include "support/ArtworkProbeSupport.h"
#include "support/PixelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

using platform::Point;
using platform::Rect;
using platform::Value;
using platform::ui::Event;
using platform::ui::EventType;
using platform::ui::Slider;
using platform::ui::SliderType;
namespace Modifier = platform::ModifierFlag;

// The flags go into one shared modifier state that the code under test reads back. The destructor
// sets them to 0 rather than to their earlier value, so scopes must not overlap: an inner one that
// ends also clears the outer one's flags.
struct ModifierScope {
    explicit ModifierScope(quint64 flags) { platform::currentModifierState().setModifierFlags(flags); }
    ~ModifierScope() { platform::currentModifierState().setModifierFlags(0); }
};

TEST(ChromeSliders, TheUnboundedAngleStaysNextToTheOldOne)
{
    // The result is the new angle plus or minus whole turns, whichever lies nearest the old one.
    // From −400, 300 becomes 300 − 720 = −420, only 20 away. From 180 to 0 the choices 0 and 360
    // are equally near, and 0 is expected.
    const struct {
        double oldAngle, newAngle, expected;
    } cases[] = {
        {350, 10, 370}, {10, 350, -10}, {725, 5, 725}, {180, 0, 0}, {0, -90, -90}, {-400, 300, -420}, {90, 90, 90},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DLInfiniteSliderCell::infiniteAngleForOldAngle(c.oldAngle, c.newAngle), c.expected)
            << c.oldAngle << " → " << c.newAngle;
}

TEST(ChromeSliders, DraggingTheDialTurnsTheValueWithoutJumps)
{
    // A 40 × 40 dial: the centre is (20, 20) of its space.
    Slider dial(SliderType::Circular, Rect(0, 0, 40, 40));
    dial.setCell(std::make_unique<DLInfiniteSliderCell>());
    // Offsets that put a point at 22.5 degrees off an axis.
    const double t = 10 * std::tan(std::numbers::pi / 8);
    // The expected angle is atan2 of the offset from the centre plus 90, then moved by whole turns
    // next to the starting value. For (35, 20) atan2 is 0, so the angle is 90; from 350 the nearer
    // equivalent is 450, 100 away instead of 260. Shift rounds to steps of 45, which makes 22.5
    // exactly half a step.
    const struct {
        double value;
        Point point;
        quint64 flags;
        double expected;
    } cases[] = {
        {0, {35, 20}, 0, 90},                   // along +x
        {200, {5, 20}, 0, 270},                 // along −x
        {300, {10, 10}, 0, 315},                // atan2 −135° → −45, taken as 315
        {0, {10, 10}, 0, -45},                  // … and as −45 next to 0
        {350, {35, 20}, 0, 450},                // keeps counting past a turn
        {0, {20 + t, 10}, Modifier::Shift, 45},   // 22.5 rounds up to 45
        {0, {30, 20 + t}, Modifier::Shift, 135},  // 112.5 rounds away from zero
        {0, {20 - t, 10}, Modifier::Shift, -45},  // −22.5 to −45
        {0, {20 - t, 10}, 0, -22.5},
    };
    for (const auto& c : cases) {
        const ModifierScope modifiers(c.flags);
        // The starting value serves as the old angle, so it is set anew for each row; otherwise
        // the turns counted in one row would carry into the next.
        dial.cell()->setObjectValue(Value(c.value));
        dial.cell()->continueTracking(c.point, c.point, dial);
        EXPECT_NEAR(dial.doubleValue(), c.expected, 1e-9) << c.value << " (" << c.point.x << ", " << c.point.y << ")";
    }
    // The press itself already sets the angle.
    dial.cell()->setObjectValue(Value(720.0));
    // Straight up from the centre is 180. Seen from 720, both 540 and 900 are half a turn away,
    // and the tie is expected to go to 900.
    EXPECT_TRUE(dial.cell()->startTrackingAt(Point{20, 35}, dial));
    EXPECT_NEAR(dial.doubleValue(), 720 + 180, 1e-9);
}

TEST(ChromeSliders, TickMarksSnapWhileDraggingWithoutOption)
{
    // The pointer position is shared by the whole process, so the test starts from a known place
    // and resets it at the end.
    platform::ui::setPointerGlobalPosition(Point{100, 100});
    // Three marks up to a maximum of 10 put the middle one at 5, the nearest to 4.2. An expected
    // 4.2 therefore means the value passed through unsnapped.
    const struct {
        bool disallowOption;
        quint64 flags;
        bool pointerMoved;
        double expected;
    } cases[] = {
        {false, 0, true, 5},                    // a drag snaps
        {false, Modifier::Option, true, 4.2},   // Option moves freely
        {false, 0, false, 4.2},                 // the pointer stood still: the keyboard
        {true, Modifier::Option, true, 5},      // the interface file insists
        {true, 0, false, 5},
    };
    for (const auto& c : cases) {
        // The cell remembers a pointer position between calls, so each row needs a new one.
        DLTickmarkSliderCell cell;
        cell.setMaxValue(10);
        cell.setNumberOfTickMarks(3);
        cell.setDisallowOptionTickmarks(c.disallowOption);
        // The first unsnapped evaluation remembers where the pointer is.
        {
            // This scope has to close before the row's own flags are set, because its destructor
            // clears the shared state.
            const ModifierScope option(Modifier::Option);
            cell.closestTickMarkValueToValue(1);
        }
        // The target differs from the current position in each row that moves: 100 goes to 106,
        // then to 105.2, and later back to 106. A repeated position would count as a pointer
        // standing still.
        if (c.pointerMoved)
            platform::ui::setPointerGlobalPosition(Point{101 + c.expected, 100});
        const ModifierScope modifiers(c.flags);
        EXPECT_DOUBLE_EQ(cell.closestTickMarkValueToValue(4.2), c.expected)
            << c.disallowOption << " " << c.flags << " " << c.pointerMoved;
    }
    platform::ui::resetPointerGlobalPosition();
}

TEST(ChromeSliders, TheDialFaceTurnsToTheNegatedValue)
{
    Slider dial(SliderType::Circular, Rect(0, 0, 40, 40));
    dial.setCell(std::make_unique<DLInfiniteSliderCell>());
    dial.setObjectValue(Value(30.0));
    const Rect frame(0, 0, 40, 40);
    const auto drawn = testsupport::renderArtwork(frame.size, 1, [&] { dial.cell()->drawWithFrame(frame, dial); });
    const auto expected = testsupport::renderArtwork(
        frame.size, 1, [&] { DLLooksmith::drawCircularSliderWithFrame(frame.offsetBy(5, 4), false, -30); });
    // The same face at +30 guards against a drawing that ignores the angle, which would match the
    // expected picture just as well.
    const auto other = testsupport::renderArtwork(
        frame.size, 1, [&] { DLLooksmith::drawCircularSliderWithFrame(frame.offsetBy(5, 4), false, 30); });
    EXPECT_EQ(testsupport::maxChannelDifference(drawn.bitmap, expected.bitmap), 0);
    EXPECT_GT(testsupport::maxChannelDifference(drawn.bitmap, other.bitmap), 0);
}

TEST(ChromeSteppers, ModifierKeysScaleTheDefaultIncrement)
{
    // Increments of 0 and 0.0005 are too small to use and give 1. Shift multiplies by ten (0.5 to
    // 5), Option takes 2 to 1, and both together give 2 × 10 / 2 = 10. Command changes nothing.
    const struct {
        double defaultIncrement;
        quint64 flags;
        double step;
    } cases[] = {
        {0, 0, 1},
        {0.0005, 0, 1},
        {0.5, Modifier::Shift, 5},
        {2, Modifier::Option | Modifier::Shift, 10},
        {2, Modifier::Option, 1},
        {3, Modifier::Command, 3},
    };
    for (const auto& c : cases) {
        DLStepperCell cell;
        cell.setDefaultIncrement(c.defaultIncrement);
        const ModifierScope modifiers(c.flags);
        EXPECT_DOUBLE_EQ(cell.increment(), c.step) << c.defaultIncrement << " " << c.flags;
    }
}

TEST(ChromeSteppers, ThePressedHalfStaysHighlightedWhileThePointerLeavesIt)
{
    DLStepper stepper(Rect(0, 0, 13, 22));
    DLStepperCell& cell = *stepper.dlStepperCell();
    cell.setMaxValue(100);
    // The stepper is 22 high with y running up, so 16 lies in the upper half. The press itself
    // makes the first step, hence the value of 1 before any release.
    cell.startTrackingAt(Point{6, 16}, stepper);
    EXPECT_TRUE(cell.topHighlighted());
    EXPECT_TRUE(cell.topOn());
    EXPECT_FALSE(cell.bottomHighlighted());
    EXPECT_EQ(stepper.doubleValue(), 1);

    // Highlighted records which half was pressed, while on tells whether the pointer is over that
    // half now. (6, 4) is in the lower half and (30, 16) is beyond the width of 13; both turn the
    // top off without handing the press to the bottom. (6, 12), just above the middle at 11, turns
    // it on again.
    const struct {
        Point point;
        bool topOn;
    } moves[] = {{{6, 4}, false}, {{30, 16}, false}, {{6, 12}, true}};
    for (const auto& m : moves) {
        cell.continueTracking(Point{}, m.point, stepper);
        EXPECT_TRUE(cell.topHighlighted());
        EXPECT_FALSE(cell.bottomHighlighted());
        EXPECT_EQ(cell.topOn(), m.topOn) << m.point.x << ", " << m.point.y;
    }
    cell.stopTracking(Point{}, Point{6, 12}, stepper, true);
    EXPECT_FALSE(cell.topHighlighted() || cell.topOn() || cell.bottomHighlighted() || cell.bottomOn());
}

TEST(ChromeSteppers, APressStepsAndAsksPopoversToClose)
{
    DLStepper stepper(Rect(0, 0, 13, 22));
    stepper.awakeFromNib();
    EXPECT_TRUE(stepper.isHidden());
    EXPECT_FALSE(stepper.acceptsFirstResponder());
    stepper.dlStepperCell()->setObjectValue(Value(4.0));
    stepper.dlStepperCell()->setDefaultIncrement(0.5);
    // Declared before the observer, so that the counter captured by reference outlives it.
    int closes = 0;
    NRVObserver observer;
    NRVNotificationCenter::addGlobalObserver(observer, QStringLiteral("DLClosePopoversNotification"),
                                             [&](const NRVNotification&) { ++closes; });
    // The release must be queued before mouseDown is called, since the tracking started there
    // takes its further events from the script.
    platform::ui::EventScript script({Event::mouse(EventType::LeftMouseUp, Point{6, 3})});
    Event down = Event::mouse(EventType::LeftMouseDown, Point{6, 3});
    stepper.mouseDown(down);
    // y = 3 is in the lower half, so one default increment is subtracted: 4 − 0.5 = 3.5.
    EXPECT_EQ(stepper.doubleValue(), 3.5);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(stepper.dlStepperCell()->bottomHighlighted());
}

} // namespace
